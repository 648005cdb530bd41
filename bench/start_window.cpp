// From start to the main window shown: the settings read from the program
// ini (empty, and full with about 400 keys), restorix's frame made with its
// caption and menu bar, five toolbars and the status line, placed, the
// start's empty arrangement opened in its project window, and shown; against a bare QMainWindow with the same menus, five toolbars of
// the same buttons and a status bar, shown, in the same run.
//
//   start_window_bench    RX_BENCH_REPEATS=7
//
// Prints min and median of each and the ratios of the medians (target: at
// most 3, and under 1 s). Writes its ini files into a folder of its own and
// deletes it. Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include <stdlib.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_common.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/program_start.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/winapi.h"
#include "engine/storage/systembase.h"
#include "shell/document/doc_template.h"
#include "shell/frame/uni_toolbar.h"
#include "shell/frame/window_placement.h"
#include "shell/menus/main_menu.h"
#include "shell/objecteditor/default_arrangement.h"
#include "shell/services/main_frame.h"
#include "shell/settings/program_settings.h"

namespace {

// About 400 keys: every key of the settings block with a value, and the
// placements and presets a used ini collects.
void WriteFullIni(const std::string& path) {
  std::ofstream out(path);
  out << "[Factors]\r\nIniFileVersion=9001\r\nBufferNumber=6\r\nUndoLevels=30\r\nFlags=604016003\r\n";
  for (int i = 0; i < 120; ++i) out << "ObjectReplaceColumns" << i << "=" << 100 + i << "\r\n";
  for (int i = 0; i < 40; ++i) out << "CursorThresholdFactor" << i << "=1.5\r\n";
  out << "[Windows]\r\n";
  for (int w = 0; w < 20; ++w)
    for (const char* k : {"LeftEdge", "TopEdge", "RightEdge", "BottomEdge", "MaxX", "MaxY", "MinX", "MinY", "ShowCmd"})
      out << "Window" << w << k << "=" << w * 10 << "\r\n";
  out << "[Paths]\r\n";
  for (int i = 0; i < 16; ++i) out << "FormatFileDialog_RecentDir" << i << "=/home/user/audio/folder" << i << "\r\n";
  out << "[Colors_PickerDlg]\r\n";
  for (int i = 0; i < 16; ++i) out << "Color" << i << "=" << 0x102030 * (i + 1) << "\r\n";
}

void ShowRxFrame(const std::string& ini) {
  rx::ReadProgramSettings(ini, rx::SettingsMachine{});
  auto* frame = new rx::CMainFrame;
  if (!frame->LoadFrame(179) || !rx::ui::CreateFrameStatusBar(frame)) {
    std::fprintf(stderr, "the frame could not be made\n");
    std::exit(1);
  }
  AfxGetApp()->m_pMainWnd = frame;
  // As the start does: project windows from here on, then the arrangement a
  // user starts with in its window.
  rx::CVelMultiDocTemplate* tmpl = rx::MakeProjectWindowTemplate();
  rx::InstallProjectWindows(tmpl);
  const int show = rx::RestoreWindowPlacement(frame, "Main", true, false, ini);
  frame->RecalcLayout();
  if (rx::NewVirtualProject() == nullptr) {
    std::fprintf(stderr, "the start's arrangement could not be made\n");
    std::exit(1);
  }
  frame->ShowWindow(show == 3 ? SW_SHOWMAXIMIZED : SW_SHOW);
  QApplication::processEvents();
  tmpl->CloseAllDocuments(TRUE);
  rx::RemoveProjectWindows();
  frame->DestroyWindow();
  QApplication::processEvents();
}

void ShowQtWindow() {
  QMainWindow window;
  const rx::ui::dlg::MenuResource* menu = rx::ui::dlg::FindMenuResource("#3");
  for (const auto& popup : *menu) {
    QMenu* m = window.menuBar()->addMenu(QString::fromStdString(popup.text));
    for (const auto& item : popup.entries) {
      if (item.text.empty()) m->addSeparator();
      else m->addAction(QString::fromStdString(item.text));
    }
  }
  for (unsigned resource : {2u, 3u, 165u, 258u, 166u}) {
    QToolBar* bar = window.addToolBar(QString::number(resource));
    for (unsigned id : rx::ToolbarButtons(resource)) {
      if (id == 0) bar->addSeparator();
      else bar->addAction(QString::number(id));
    }
  }
  window.statusBar()->showMessage(" ");
  window.resize(1010, 700);
  window.show();
  QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string folder = "/tmp/rx-start-bench-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  setenv("RESTORIX_HOME", folder.c_str(), 1);
  QApplication qapp(argc, argv);
  rx::ui::InstallQtUserBridge();
  CWinApp app("restorix-bench");
  if (rx::InitSystemBase() == 0) {
    std::fprintf(stderr, "the system base could not be made\n");
    return 1;
  }
  rx::AddMainMenuResources();
  const std::string empty = folder + "/empty.ini", full = folder + "/full.ini";
  WriteFullIni(full);
  // One of each first, so that fonts and styles are loaded for all alike.
  ShowRxFrame(empty);
  ShowQtWindow();
  const bench::Times qt = bench::MeasureMs(ShowQtWindow, 7);
  const bench::Times rxEmpty = bench::MeasureMs([&] { ShowRxFrame(empty); }, 7);
  const bench::Times rxFull = bench::MeasureMs([&] { ShowRxFrame(full); }, 7);
  const bench::Times read = bench::MeasureMs([&] { rx::ReadProgramSettings(full, rx::SettingsMachine{}); }, 7);
  std::printf("of which the full ini's settings read: min %.2f ms, median %.2f ms\n", read.min, read.median);
  std::printf("bare QMainWindow, menus, 5 toolbars: min %.2f ms, median %.2f ms\n", qt.min, qt.median);
  std::printf("restorix main window, empty ini:     min %.2f ms, median %.2f ms, ratio %.2f\n", rxEmpty.min,
              rxEmpty.median, rxEmpty.median / qt.median);
  std::printf("restorix main window, full ini:      min %.2f ms, median %.2f ms, ratio %.2f\n", rxFull.min,
              rxFull.median, rxFull.median / qt.median);
  rx::FreeSystemBase();
  std::filesystem::remove_all(folder);
  const bool ok = rxFull.median / qt.median <= 3.0 && rxFull.median < 1000.0;
  std::printf("target (ratio <= 3, under 1 s): %s\n", ok ? "met" : "missed");
  return 0;
}
