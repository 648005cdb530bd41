// A dialog of 60 controls from its layout file and a 200-template file,
// opened to its first paint (files read afresh every time), against Qt's UI
// loader building the equivalent .ui file (30 push buttons, 30 labels at the
// same places) and painting it, in the same run.
//
//   layout_dialog_bench    RX_BENCH_REPEATS=7
//
// Prints min and median of each and the ratio of the medians (target: at
// most 2). Writes its files into a temporary folder and deletes it. Runs
// offscreen unless QT_QPA_PLATFORM says otherwise.
#include <stdlib.h>

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QUiLoader>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_common.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/framework/ini_cache.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

// Each of the two builds must reach this count before its time is taken: Designed compares it with
// the laid-out controls, Loaded with the widget's children.
constexpr int kControls = 60;
constexpr int kTemplates = 200;
constexpr UINT kTemplateId = 29990;

// Lays the controls out six to a row, 140 apart across and 40 down. Control 7 is in column 1 of
// row 1, so it gets 150, 50, 280, 80; the last, 59, ends at 840, 400, inside the 860 by 420
// dialog.
RECT Cell(int i) {
  const int x = 10 + (i % 6) * 140, y = 10 + (i / 6) * 40;
  return RECT{x, y, x + 130, y + 30};
}

std::string Rect(const RECT& r) {
  return std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom);
}

// The folder must end in a slash, since the file names are appended to it directly. The three
// streams close on return, so the files are complete before anything reads them.
void WriteFiles(const std::string& folder) {
  std::ofstream looks(folder + "looks.ini");
  looks << "[Dlg]\ncontrolClass = CQV_BeautyDialog\noptions = QVBDLG_OPT_INIT\nbackgroundColor = 200,200,200\n";
  for (int i = 0; i < kTemplates; ++i) {
    const bool button = i % 2 == 0;
    looks << "[T" << i << "]\ncontrolClass = " << (button ? "CQV_UniButton" : "CQV_Static") << "\n";
    // The base is two back, so even templates build on even ones and odd on odd, and a chain keeps
    // one control class. T198 leads through T196 and T194 down to T0, 100 templates deep.
    if (i >= 2) looks << "baseTemplate = T" << (i - 2) << "\n";
    looks << (button ? "optionsToAdd = QVB_OPT_TEXTCOLOR | QVB_OPT_INIT\ntextColor = 10, 20, 30\n"
                     : "textColor = 30, 20, 10\ntextHeight = 12\n");
  }
  std::ofstream layout(folder + "bench.ini");
  layout << "[dialog]\ncontrolTemplateFile = looks.ini\ntemplate = Dlg\nposition = 0 0 860 420\ntext = Bench\n";
  std::ofstream ui(folder + "bench.ui");
  ui << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n<class>Bench</class>\n"
        "<widget class=\"QWidget\" name=\"Bench\">\n<property name=\"geometry\"><rect><x>0</x><y>0</y>"
        "<width>860</width><height>420</height></rect></property>\n"
        "<property name=\"windowTitle\"><string>Bench</string></property>\n";
  for (int i = 0; i < kControls; ++i) {
    const bool button = i % 2 == 0;
    const RECT r = Cell(i);
    // Buttons name T198 and labels T199, the far ends of the two chains, which between them take
    // in all 200 templates.
    layout << "[C" << i << "]\ncreate = create\ntype = " << (button ? "CQV_UniButton" : "CQV_Static")
           << "\ntemplate = T" << (kTemplates - 2 + (button ? 0 : 1)) << "\nposition = " << Rect(r)
           << "\nstyle = WS_CHILD | WS_VISIBLE\ntext = Control " << i << "\n";
    // The .ui geometry wants a width and a height where the layout wants right and bottom edges,
    // so 150, 50, 280, 80 becomes 130 by 30 at 150, 50.
    ui << "<widget class=\"" << (button ? "QPushButton" : "QLabel") << "\" name=\"C" << i << "\">"
       << "<property name=\"geometry\"><rect><x>" << r.left << "</x><y>" << r.top << "</y><width>"
       << (r.right - r.left) << "</width><height>" << (r.bottom - r.top) << "</height></rect></property>"
       << "<property name=\"text\"><string>Control " << i << "</string></property></widget>\n";
  }
  ui << "</widget>\n<resources/>\n<connections/>\n</ui>\n";
}

class BenchDialog : public rx::CBeautyDialog {
 public:
  BenchDialog() : CBeautyDialog(kTemplateId, nullptr) {}
};

// Opens, lays out, paints and destroys one dialog. RDW_UPDATENOW makes the paint happen before
// RedrawWindow returns, so it falls inside the measured time, as does the teardown. A failed step
// aborts, so that a broken open cannot pass for a fast one.
void Designed(const std::string& folder) {
  // Every open reads the files again, as the first dialog of a run does.
  rx::DeleteAllIniReaders();
  BenchDialog dialog;
  if (!dialog.Create(kTemplateId, nullptr)) std::abort();
  if (!dialog.LoadDialogLayout(folder, "bench.ini", &dialog)) std::abort();
  if (dialog.LayoutControls().size() != size_t(kControls)) std::abort();
  ::RedrawWindow(dialog.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  dialog.DestroyWindow();
}

void Loaded(const std::string& folder) {
  QUiLoader loader;
  QFile file(QString::fromStdString(folder + "bench.ui"));
  if (!file.open(QFile::ReadOnly)) std::abort();
  std::unique_ptr<QWidget> widget(loader.load(&file));
  // The null test has to come first. The count is a lower bound because children() lists every
  // direct child object, not just the controls.
  if (!widget || widget->children().size() < kControls) std::abort();
  // grab() renders the widget and its children into a pixmap without showing a window, which
  // stands for the first paint here.
  const QPixmap painted = widget->grab();
  if (painted.isNull()) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  // This must precede QApplication, which chooses its platform plugin while being constructed. The
  // final 0 keeps a value that is already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qapp(argc, argv);
  rx::ui::InstallQtUserBridge();
  RegisterStandardControls();
  rx::ui::dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.cx = 600;
  t.cy = 300;
  // The template holds a style and a size but no controls; those come from the layout. It must be
  // registered under the id BenchDialog uses before the first Designed call.
  rx::ui::dlg::ProgramModule().AddDialog(kTemplateId, t);
  // mkdtemp replaces the six X's in place, so from then on the string holds the real folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / "layout-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::string folder = pattern + "/";
  WriteFiles(folder);
  // One untimed run of each comes first, so that one-time setup is not charged to either side.
  Designed(folder);
  Loaded(folder);
  const int repeats = bench::EnvInt("RX_BENCH_REPEATS", 7);
  const bench::Times ours = bench::MeasureMs([&] { Designed(folder); }, repeats);
  const bench::Times qt = bench::MeasureMs([&] { Loaded(folder); }, repeats);
  std::printf("60 controls from a layout and 200 templates, open to first paint: min %.2f ms, median %.2f ms\n",
              ours.min, ours.median);
  std::printf("the same .ui file through QUiLoader, built and painted:        min %.2f ms, median %.2f ms\n",
              qt.min, qt.median);
  std::printf("ratio of medians: %.2f (target: at most 2)\n", ours.median / qt.median);
  // Designed drops the readers only when it starts, so those of the last open are still held here
  // and go before their files do.
  rx::DeleteAllIniReaders();
  std::error_code ec;
  // With an error code passed in, a failed removal neither throws nor changes the exit status.
  std::filesystem::remove_all(pattern, ec);
  return 0;
}
