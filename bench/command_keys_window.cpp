// Opening the shortcut and menu editor on its keyboard page (every command
// of the main menu with its keys, the menu path of the selected one)
// against the same work done with plain Qt in the same run: a QDialog with
// the editor's controls (page radios, the tree, the buttons, boxes, edits,
// the key list and frames, the other pages' boxes hidden) at the editor's
// places, its tree filled with the same rows and texts, shown and painted
// once.
//
//   command_keys_bench    RX_BENCH_REPEATS=7
//
// Prints min and median of each and the ratio of the medians (target: at
// most 2). Runs offscreen unless QT_QPA_PLATFORM says otherwise; its ini
// goes into a folder of its own, deleted at the end.
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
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

// Counts the paint events of every widget while it lives: both sides must
// paint what they show for the comparison to hold.
class PaintCounter : public QObject {
 public:
  PaintCounter() { QApplication::instance()->installEventFilter(this); }
  ~PaintCounter() override { QApplication::instance()->removeEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && o->isWidgetType()) ++paints;
    return false;
  }
};

// The editor's dialog with plain Qt controls: its template's places in
// dialog units of an 8-point face (4 x 8 units to the average character).
class ReferenceDialog : public QDialog {
 public:
  ReferenceDialog() {
    setWindowTitle("Keyboard shortcuts and menus");
    const QFontMetrics m(font());
    unitX_ = m.averageCharWidth() / 4.0;
    unitY_ = m.height() / 8.0;
    resize(X(430), Y(300));
    const char* pages[] = {"Keyboard shortcuts", "MIDI shortcuts", "Toggle keys", "Mouse", "Options"};
    const int pageX[] = {8, 96, 168, 230, 282}, pageW[] = {86, 70, 60, 50, 50};
    for (int i = 0; i < 5; ++i) {
      auto* r = Place(new QRadioButton(pages[i], this), pageX[i], 6, pageW[i], 10);
      r->setChecked(i == 0);
    }
    tree = Place(new QTreeWidget(this), 8, 22, 250, 196);
    tree->setHeaderHidden(true);
    Place(new QPushButton("+", this), 8, 222, 16, 14)->setCheckable(true);
    Push("Collapse all", 28, 222, 56);
    Push("Toggle all", 88, 222, 56);
    Place(new QCheckBox("Only items with shortcuts", this), 150, 224, 108, 10);
    Place(new QLabel("Search:", this), 8, 244, 30, 10);
    Place(new QLineEdit(this), 40, 242, 160, 12);
    Push("Search", 204, 241, 54);
    Place(new QLabel("Shortcut:", this), 266, 22, 80, 10);
    Place(new QKeySequenceEdit(this), 266, 32, 156, 12);
    Push("Find key", 266, 48, 50);
    Push("Allocate", 320, 48, 50);
    Push("Erase", 374, 48, 48);
    Place(new QListWidget(this), 266, 66, 156, 36);
    Place(new QPlainTextEdit(this), 266, 110, 156, 36)->setReadOnly(true);
    Place(new QLabel(this), 266, 150, 156, 20);
    Push("Show", 266, 174, 50);
    Push("Hide", 320, 174, 50);
    Push("Show all", 374, 174, 48);
    Push("Set standard settings", 266, 192, 156);
    Push("Load shortcuts...", 266, 210, 76);
    Push("Save shortcuts...", 346, 210, 76);
    Push("Load menus...", 266, 226, 76);
    Push("Save menus...", 346, 226, 76);
    Push("List of shortcuts", 266, 244, 156);
    for (const QRect& r : {QRect(4, 18, 258, 242), QRect(264, 18, 162, 88)}) {
      auto* f = Place(new QFrame(this), r.x(), r.y(), r.width(), r.height());
      f->setFrameShape(QFrame::Box);
      f->lower();
    }
    const char* boxes[] = {"Ctrl", "Shift", "Alt"};
    for (int i = 0; i < 3; ++i) Place(new QCheckBox(boxes[i], this), 266 + 48 * i, 34, 44, 10)->hide();
    for (int i = 0; i < 5; ++i) Place(new QCheckBox("An option of the options page", this), 16, 30 + 16 * i, 400, 10)->hide();
    Push("OK", 318, 280, 50);
    Push("Cancel", 372, 280, 50);
  }
  QTreeWidget* tree = nullptr;

 private:
  int X(int u) const { return static_cast<int>(u * unitX_); }
  int Y(int u) const { return static_cast<int>(u * unitY_); }
  template <typename W>
  W* Place(W* w, int x, int y, int cx, int cy) {
    w->setGeometry(X(x), Y(y), X(cx), Y(cy));
    return w;
  }
  void Push(const char* text, int x, int y, int cx) { Place(new QPushButton(text, this), x, y, cx, 14); }
  double unitX_ = 1.5, unitY_ = 1.625;
};

// `rows`, `paints` (the untimed first use): the tree's rows and the paint
// events of the dialog's widgets.
double QtDialog(int* rows = nullptr, int* paints = nullptr) {
  std::optional<PaintCounter> counter;
  if (paints != nullptr) counter.emplace();
  const auto t0 = bench::Clock::now();
  auto* dialog = new ReferenceDialog;
  QTreeWidget* tree = dialog->tree;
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
  dialog->show();
  QApplication::processEvents();
  delete dialog;
  const double s = bench::Seconds(t0, bench::Clock::now());
  if (paints != nullptr) *paints = counter->paints;
  return s;
}

// `rows`, `paints` (the untimed first use): the tree's row count, read
// before the close, and the paint events of the dialog's widgets.
double OpenEditor(int* rows = nullptr, int* paints = nullptr) {
  std::optional<PaintCounter> counter;
  if (paints != nullptr) counter.emplace();
  const auto t0 = bench::Clock::now();
  rx::ui::testing::ModalGuard close([rows](HWND h) {
    if (rows != nullptr)
      *rows = static_cast<int>(::SendDlgItemMessage(h, rx::CEditAccelerators::kTree, TVM_GETCOUNT, 0, 0));
    ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  (void)rx::ShowShortcutEditor(3);
  const double s = bench::Seconds(t0, bench::Clock::now());
  if (paints != nullptr) *paints = counter->paints;
  return s;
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
  // First use (fonts, classes), untimed: both trees' rows, which must
  // agree, and that both sides painted.
  int editorRows = 0, referenceRows = 0, editorPaints = 0, referencePaints = 0;
  (void)OpenEditor(&editorRows, &editorPaints);
  (void)QtDialog(&referenceRows, &referencePaints);
  std::printf("rows: editor %d, Qt dialog %d%s\n", editorRows, referenceRows,
              editorRows == referenceRows ? "" : "  (NOT THE SAME ROWS)");
  std::printf("paint events: editor %d, Qt dialog %d%s\n", editorPaints, referencePaints,
              editorPaints > 0 && referencePaints > 0 ? "" : "  (ONE SIDE DID NOT PAINT)");
  std::vector<double> editor, reference;
  for (int i = 0; i < repeats; ++i) {
    editor.push_back(OpenEditor());
    reference.push_back(QtDialog());
  }
  std::printf("shortcut editor open      min %8.3f ms  median %8.3f ms\n", bench::Min(editor) * 1e3,
              bench::Median(editor) * 1e3);
  std::printf("Qt dialog, same controls  min %8.3f ms  median %8.3f ms\n", bench::Min(reference) * 1e3,
              bench::Median(reference) * 1e3);
  std::printf("ratio of the medians %.2f (target <= 2)\n", bench::Median(editor) / bench::Median(reference));
  delete app;
  std::filesystem::remove_all(home);
  return 0;
}
