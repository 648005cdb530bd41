// The MDI start: the frame of one resource id with an empty MDI client and
// a status bar; closing it ends the program with 0.
#include <gtest/gtest.h>

#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/dlg/resources.h"
#include "platform/ui/program_start.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/docview.h"
#include "platform/ui/win/interprog.h"
#include "platform/ui/win/mdi.h"
#include "platform/ui/win/statusbar.h"
#include "platform/testing/scratch_folder.h"

namespace {

using namespace rx::ui::testing;
using rx::ui::dlg::MenuCommand;
using rx::ui::dlg::MenuPopup;

// Runs whole programs through RunFrameProgram inside the test process and looks at them from
// within their event loop. Each test first stores menus and strings in ProgramModule, then queues
// a zero-delay timer shot, because RunFrameProgram does not return until the frame has closed. The
// shot checks the main window and posts WM_CLOSE to end the run; what it found reaches the test
// through captured locals. The second test adds a document class that notes the paths it is asked
// to open in g_opened.
class ProgramStart : public WindowTest {};

TEST_F(ProgramStart, TheFrameHasMenuTitleEmptyClientAndStatusBarAndClosingEndsWithZero) {
  constexpr UINT kRes = 610;
  constexpr UINT kPrompt = 611;
  auto& m = rx::ui::dlg::ProgramModule();
  m.AddMenu(kRes, {MenuPopup("&File", {MenuCommand(kPrompt, "&Thing"), MenuCommand(ID_APP_EXIT, "E&xit")}),
                   MenuPopup("&Window", {MenuCommand(ID_WINDOW_CASCADE, "&Cascade")})});
  m.AddString(kRes, "restorix test");
  // The part before the newline is the status bar prompt, the part after it the short tip; the
  // pane must show the first part alone.
  m.AddString(kPrompt, "Does the thing\nThing");
  // A failed ASSERT leaves just the timer lambda, not the test, so this flag proves that the
  // lambda ran to its end.
  bool checked = false;
  QTimer::singleShot(0, [&] {
    auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    char title[64] = {};
    GetWindowText(frame->m_hWnd, title, sizeof title);
    EXPECT_STREQ(title, "restorix test");
    EXPECT_NE(GetMenu(frame->m_hWnd), nullptr);
    // An MDI client without a child window has no document open.
    EXPECT_EQ(GetWindow(frame->m_hWndMDIClient, GW_CHILD), nullptr);
    auto* bar = dynamic_cast<CStatusBar*>(frame->GetDlgItem(static_cast<int>(AFX_IDW_STATUS_BAR)));
    ASSERT_NE(bar, nullptr);
    RECT frameClient, barRect, clientRect;
    GetClientRect(frame->m_hWnd, &frameClient);
    GetWindowRect(bar->m_hWnd, &barRect);
    GetWindowRect(frame->m_hWndMDIClient, &clientRect);
    EXPECT_EQ(barRect.bottom - barRect.top, bar->m_nHeight);
    EXPECT_EQ(clientRect.bottom, barRect.top);  // the client ends where the bar begins
    // A menu item's prompt shows in the bar while it is selected.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(kPrompt, 0), 0);
    EXPECT_EQ(bar->GetPaneText(0).str(), "Does the thing");
    // Flags of 0xFFFF with no menu handle mean that the menu has closed, which must clear the
    // prompt.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(bar->GetPaneText(0).str(), "");
    checked = true;
    // Posted and not sent, so the lambda finishes before the frame starts to close.
    frame->PostMessage(WM_CLOSE);
  });
  char name[] = "restorix";
  char* argv[] = {name, nullptr};
  rx::ui::ProgramInfo info{"restorix", "restorix", kRes};
  EXPECT_EQ(rx::ui::RunFrameProgram(info, 1, argv), 0);
  EXPECT_TRUE(checked);
}

// The template creates the documents from their runtime class, so the test holds no pointer to
// them and collects their paths here.
std::vector<std::string> g_opened;

class StartDoc : public CDocument {
  DECLARE_DYNCREATE(StartDoc)
 public:
  BOOL OnOpenDocument(const char* path) override {
    // Notes the path without touching the disk, so the named file need not exist. TRUE reports a
    // successful open, which lets the child window stay.
    g_opened.emplace_back(path);
    return TRUE;
  }
};
IMPLEMENT_DYNCREATE(StartDoc, CDocument)

class StartView : public CView {
  DECLARE_DYNCREATE(StartView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(StartView, CView)

TEST_F(ProgramStart, AProgramThatTakesShellOpensOpensTheFileOfItsCommandLineThroughItsTemplate) {
  constexpr UINT kRes = 620, kDocRes = 621;
  auto& m = rx::ui::dlg::ProgramModule();
  m.AddMenu(kRes, {MenuPopup("&File", {MenuCommand(ID_APP_EXIT, "E&xit")})});
  m.AddMenu(kDocRes, {MenuPopup("&File", {MenuCommand(ID_FILE_CLOSE, "&Close")})});
  m.AddString(kRes, "shell open test");
  // Newlines part the fields of a document string: an empty window title, then the document name
  // and the name for new files, both Take.
  m.AddString(kDocRes, "\nTake\nTake\n\n\n");
  g_opened.clear();
  // Stays -1 if the timer shot never ran, which tells that case from 0, no active child.
  int children = -1;
  QTimer::singleShot(0, [&] {
    auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    children = frame->MDIGetActive() ? 1 : 0;
    frame->PostMessage(WM_CLOSE);
  });
  // A socket folder of its own, so that no other test program takes the file.
  const std::string runtime = rx::MakeSocketFolder("rx-start-");
  ASSERT_FALSE(runtime.empty());
  const char* before = std::getenv("XDG_RUNTIME_DIR");
  // Copied because the pointer from getenv may not outlive the setenv below.
  const std::string saved = before ? before : "";
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  char name[] = "rxstarttest";
  char file[] = "/srv/audio/take.wav";
  char* argv[] = {name, file, nullptr};
  rx::ui::ProgramInfo info{"rxstarttest", "rxstarttest", kRes};
  info.shellOpen = true;
  // The 621 in the template is kDocRes, under which the menu and string above were stored.
  info.addTemplates = [](CWinApp& app) {
    app.AddDocTemplate(
        new CMultiDocTemplate(621, RUNTIME_CLASS(StartDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(StartView)));
  };
  EXPECT_EQ(rx::ui::RunFrameProgram(info, 2, argv), 0);
  // Stops the link between programs while its socket folder still exists and the variable still
  // names it.
  rx::ui::win::StopInterProgram();
  // An unset variable is unset again, not left as an empty one.
  if (before) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
  std::filesystem::remove_all(runtime);
  EXPECT_EQ(g_opened, (std::vector<std::string>{"/srv/audio/take.wav"}));
  EXPECT_EQ(children, 1);
}

}  // namespace
