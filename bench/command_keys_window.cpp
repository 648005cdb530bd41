// Opening the shortcut and menu editor on its keyboard page (every command
// of the main menu with its keys, the menu path of the selected one)
// against filling a bare QTreeWidget with the same rows and paths, shown,
// in the same run.
//
//   command_keys_bench    RX_BENCH_REPEATS=7
//
// Prints min and median of each and the ratio of the medians (target: at
// most 2). Runs offscreen unless QT_QPA_PLATFORM says otherwise; its ini
// goes into a folder of its own, deleted at the end.
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/menus/main_menu.h"
#include "shell/menus/menu_commands.h"
#include "shell/menus/command_keys_window.h"
#include "shell/menus/shortcut_table.h"

namespace {

double OpenEditor() {
  const auto t0 = bench::Clock::now();
  rx::ui::testing::ModalGuard close([](HWND h) { ::PostMessage(h, WM_COMMAND, IDCANCEL, 0); });
  (void)rx::ShowShortcutEditor(3);
  return bench::Seconds(t0, bench::Clock::now());
}

double FillQtTree() {
  const auto t0 = bench::Clock::now();
  auto* tree = new QTreeWidget;
  tree->setHeaderHidden(true);
  const rx::ui::dlg::MenuResource* menu =
      rx::ui::dlg::FindMenuResource(rx::ui::dlg::ResourceNumberName(3));
  std::function<void(const rx::ui::dlg::MenuResource&, QTreeWidgetItem*)> add =
      [&](const rx::ui::dlg::MenuResource& items, QTreeWidgetItem* parent) {
        for (const auto& i : items) {
          if (i.text.empty()) continue;
          QTreeWidgetItem* row = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
          std::string text = i.text.substr(0, i.text.find('\t'));
          if (i.popup) {
            row->setText(0, QString::fromStdString(text));
            add(i.entries, row);
            continue;
          }
          std::string keys, path;
          for (const std::string& k : rx::ShortcutTexts(i.id)) keys += "  " + k;
          (void)rx::GetMenuPathOfCommand(&path, i.id, false);
          row->setText(0, QString::fromStdString(text + "    " + keys));
          row->setToolTip(0, QString::fromStdString(path));
        }
      };
  if (menu != nullptr) add(*menu, nullptr);
  tree->resize(500, 440);
  tree->show();
  QApplication::processEvents();
  delete tree;
  return bench::Seconds(t0, bench::Clock::now());
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string home = "/tmp/rx-shortcut-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(home);
  setenv("RESTORIX_HOME", home.c_str(), 1);
  QApplication qt(argc, argv);
  rx::ui::InstallQtUserBridge();
  auto* app = new CWinApp("restorix-shortcut-bench");
  rx::AddMainMenuResources();
  const char* r = std::getenv("RX_BENCH_REPEATS");
  const int repeats = r != nullptr && std::atoi(r) > 0 ? std::atoi(r) : 7;
  (void)OpenEditor();  // first use: fonts, classes
  (void)FillQtTree();
  std::vector<double> editor, reference;
  for (int i = 0; i < repeats; ++i) {
    editor.push_back(OpenEditor());
    reference.push_back(FillQtTree());
  }
  std::printf("shortcut editor open      min %8.3f ms  median %8.3f ms\n", bench::Min(editor) * 1e3,
              bench::Median(editor) * 1e3);
  std::printf("QTreeWidget, same rows    min %8.3f ms  median %8.3f ms\n", bench::Min(reference) * 1e3,
              bench::Median(reference) * 1e3);
  std::printf("ratio of the medians %.2f (target <= 2)\n", bench::Median(editor) / bench::Median(reference));
  delete app;
  std::filesystem::remove_all(home);
  return 0;
}
