// Opening the shortcut and menu editor on its keyboard page (every command
// of the main menu with its keys, the menu path of the selected one)
// against filling a bare QTreeWidget with the same rows and texts, shown,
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
#include <QFontMetrics>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/menu/menu_constants.h"
#include "platform/ui/win/messages.h"
#include "shell/menus/main_menu.h"
#include "shell/menus/menu_commands.h"
#include "shell/menus/command_keys_window.h"
#include "shell/menus/shortcut_table.h"

namespace {

// `rows` (the untimed first use): the tree's row count, read before the close.
double OpenEditor(int* rows = nullptr) {
  const auto t0 = bench::Clock::now();
  rx::ui::testing::ModalGuard close([rows](HWND h) {
    if (rows != nullptr)
      *rows = static_cast<int>(::SendDlgItemMessage(h, rx::CEditAccelerators::kTree, TVM_GETCOUNT, 0, 0));
    ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  (void)rx::ShowShortcutEditor(3);
  return bench::Seconds(t0, bench::Clock::now());
}

// The editor's rows: no separators, none of the other programs' submenus
// (those holding 33548 or 33678), submenus four deep at most, only the
// commands the editor offers; labels cut at their tab and without their
// first "&", the keys after blanks up to one drawn width, the hidden mark
// in the row's data. No menu path per row: the editor shows the path of the
// selected command only, and none is selected when it opens.
bool IsForeignSubmenu(const rx::ui::dlg::MenuResourceItem& item) {
  for (const auto& e : item.entries)
    if (!e.popup && (e.id == 33548 || e.id == 33678)) return true;
  return false;
}

std::string Label(const std::string& text) {
  std::string s = text.substr(0, text.find('\t'));
  if (const size_t amp = s.find('&'); amp != std::string::npos) s.erase(amp, 1);
  return s;
}

double FillQtTree(int* rows = nullptr) {
  const auto t0 = bench::Clock::now();
  auto* tree = new QTreeWidget;
  tree->setHeaderHidden(true);
  const QFontMetrics metrics(tree->font());
  const int blanks = metrics.horizontalAdvance(QString(90, QChar(' ')));
  const auto padded = [&](const std::string& label, const std::string& keys) {
    if (keys.empty()) return QString::fromStdString(label);
    const QString text = QString::fromStdString(label);
    const int width = metrics.horizontalAdvance(text);
    int n = 0;
    if (blanks > 0 && width < blanks) n = static_cast<int>((blanks - width) / (blanks * 0.011111111));
    return text + QString(std::max(n - 1, 1), QChar(' ')) + QString::fromStdString(keys);
  };
  const rx::ui::dlg::MenuResource* menu =
      rx::ui::dlg::FindMenuResource(rx::ui::dlg::ResourceNumberName(3));
  std::function<void(const rx::ui::dlg::MenuResource&, QTreeWidgetItem*, int)> add =
      [&](const rx::ui::dlg::MenuResource& items, QTreeWidgetItem* parent, int depth) {
        for (const auto& i : items) {
          if (i.text.empty() || (i.flags & MF_SEPARATOR) != 0) continue;
          if (i.popup ? IsForeignSubmenu(i) : !rx::IsCommandEditable(i.id)) continue;
          QTreeWidgetItem* row = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
          if (i.popup) {
            row->setText(0, QString::fromStdString(Label(i.text)));
            if (depth < 3) add(i.entries, row, depth + 1);
            continue;
          }
          std::string keys;
          for (const std::string& k : rx::ShortcutTexts(i.id)) keys += (keys.empty() ? "" : "  ") + k;
          row->setText(0, padded(Label(i.text), keys));
          row->setData(0, Qt::UserRole, static_cast<uint>(i.id | (rx::IsCommandVisible(i.id) ? 0 : 0x40000000u)));
        }
      };
  if (menu != nullptr) add(*menu, nullptr, 0);
  if (rows != nullptr)
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) ++*rows;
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
  // First use (fonts, classes), untimed: both trees' rows, which must agree.
  int editorRows = 0, referenceRows = 0;
  (void)OpenEditor(&editorRows);
  (void)FillQtTree(&referenceRows);
  std::printf("rows: editor %d, QTreeWidget %d%s\n", editorRows, referenceRows,
              editorRows == referenceRows ? "" : "  (NOT THE SAME ROWS)");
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
