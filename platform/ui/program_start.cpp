#include "platform/ui/program_start.h"

#include <QApplication>
#include <QMainWindow>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/base/folders.h"
#include "platform/base/strings.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/interprog.h"
#include "platform/ui/win/mdi.h"
#include "platform/ui/win/statusbar.h"

#ifndef RX_VERSION
#define RX_VERSION "0.1.0"
#endif

namespace rx::ui {

const char* ProgramVersion() { return RX_VERSION; }

int RunProgram(const ProgramInfo& info, int argc, char** argv) {
  // A file that reaches the process's size limit (ulimit -f) must fail its
  // write with EFBIG, which every writer reports, and not end the program:
  // from the first write on, the marker of the temporary folder and the
  // settings among them, before the engine starts.
  ::signal(SIGXFSZ, SIG_IGN);
  // Answered before any window-system set-up, so it works without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", info.name, RX_VERSION);
      return 0;
    }
  }
  QApplication app(argc, argv);
  rx::ui::InstallQtUserBridge();
  QApplication::setApplicationName(info.name);
  rx::platform::SetProgramName(info.name);
  // Each program of the suite keeps settings of its own: melodrom never
  // writes over restorix's ini.
  rx::platform::SetProgramStem(info.name);
  QApplication::setApplicationVersion(RX_VERSION);
  if (!rx::platform::EnsureSettingsFolder()) {
    std::fprintf(stderr, "%s: cannot create the settings folder %s\n", info.name,
                 rx::platform::SettingsFolder().c_str());
    return 1;
  }
  if (info.frameResource) return RunFrameProgram(info, argc, argv);
  QMainWindow window;
  window.setWindowTitle(info.title);
  window.resize(1024, 700);
  window.show();
  return rx::ui::win::RunMainLoop();
}

namespace {
// The application object of a program whose main window is an MDI frame.
class FrameApp : public CWinApp {
 public:
  FrameApp(const ProgramInfo& info) : CWinApp(info.name), info_(info) {}
  BOOL InitInstance() override {
    if (info_.addTemplates != nullptr) info_.addTemplates(*this);
    // Before any window: a second start whose files the first took ends
    // here, without showing anything.
    if (info_.shellOpen && EnableShellOpen()) return FALSE;
    // Other programs of the user reach this one (and it them) from its
    // first window on; without a safe socket folder the program runs on
    // alone.
    rx::ui::win::StartInterProgram(info_.name);
    CMDIFrameWnd* frame = info_.createFrame != nullptr ? info_.createFrame() : new CMDIFrameWnd;
    if (!frame->LoadFrame(info_.frameResource)) return FALSE;  // deleted with its window
    if (!CreateFrameStatusBar(frame)) {
      frame->DestroyWindow();
      return FALSE;
    }
    m_pMainWnd = frame;
    frame->RecalcLayout();
    frame->ShowWindow(SW_SHOW);
    frame->SetMessageText(0u);
    if (info_.shellOpen) {
      CCommandLineInfo cmd;
      ParseCommandLine(cmd);
      if (cmd.m_nShellCommand == CCommandLineInfo::FileOpen) ProcessShellCommand(cmd);
    }
    return TRUE;
  }
  int ExitInstance() override {
    rx::ui::win::StopInterProgram();
    return CWinApp::ExitInstance();
  }

 private:
  ProgramInfo info_;
};

// Lives as long as its window.
class OwnedStatusBar : public CStatusBar {
  void PostNcDestroy() override { delete this; }
};
}  // namespace

bool CreateFrameStatusBar(CMDIFrameWnd* frame) {
  auto* status = new OwnedStatusBar;
  if (!status->Create(frame)) {
    delete status;
    return false;
  }
  static const UINT indicators[] = {ID_SEPARATOR};
  status->SetIndicators(indicators, 1);
  return true;
}

int RunFrameProgram(const ProgramInfo& info, int argc, char** argv) {
  if (info.createApp != nullptr) {
    std::unique_ptr<CWinApp> app(info.createApp(info));
    return AfxWinMain(argc, argv);
  }
  FrameApp app(info);
  return AfxWinMain(argc, argv);
}

}  // namespace rx::ui
