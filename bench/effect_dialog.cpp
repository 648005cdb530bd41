// A dialog of 40 skinned controls made by the effect dialogs' control
// factory (8 faders, 8 knobs, 8 numeric edits, 8 combo boxes, 8 group
// frames), from loading the style to the first paint, against the same 40
// Qt widgets (QSlider, QDial, QLineEdit, QComboBox, QGroupBox) built and
// painted in the same run.
//
//   effect_dialog_bench    RX_BENCH_REPEATS=7
//
// Prints min and median of each and the ratio of the medians (target: at
// most 2). Reads the style from the source tree's data/bitmaps; writes no
// files. Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QDial>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPixmap>
#include <QSlider>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "guikit/controls/color_frame.h"
#include "guikit/controls/combobox.h"
#include "guikit/controls/edit.h"
#include "guikit/controls/fader.h"
#include "guikit/controls/knob.h"
#include "guikit/framework/beauty_dialog.h"
#include "guikit/framework/create_ctrl.h"
#include "bench/bench_common.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEach = 8;

using bench::EnvInt;
using bench::Times;
// Each run starts with the events of the last one handled, untimed, as the
// program's event loop would between two dialogs: a queue left to grow
// makes every widget's destruction search it, on both sides.
Times Measure(const std::function<void()>& run) {
  return bench::MeasureMs(run, 7, [] { QCoreApplication::sendPostedEvents(); });
}

RECT Cell(int column, int row) {
  const int x = 10 + column * 110, y = 10 + row * 60;
  return RECT{x, y, x + 100, y + 50};
}

void Skinned(const std::string& folder) {
  rx::CQV_BeautyDialog dialog;
  rx::ui::dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.cx = 600;
  t.cy = 400;
  if (!dialog.CreateIndirect(t)) std::abort();
  dialog.SetWindowPos(nullptr, 0, 0, 900, 520, SWP_NOZORDER | SWP_NOACTIVATE);
  rx::CQV_CreateCtrl factory;
  if (!factory.LoadStyle("Vel-Dynamics", &dialog, rx::kQVEffectDialogFactoryFlags & ~0x8u, rx::kQVStyleFileName,
                         folder.c_str(), "v8_style_dynamics.bmp", "v8_style_dynamics_down.bmp", nullptr, nullptr))
    std::abort();
  factory.ApplyDialogStyle(&dialog, 0x3A);
  UINT id = 1000;
  auto make = [](auto* record, RECT r) {
    record->options = 0x2;
    record->style = WS_CHILD | WS_VISIBLE;
    record->rect = r;
    return record;
  };
  for (int i = 0; i < kEach; ++i) {
    rx::QVFaderInitData fader;
    rx::QVKnobInitData knob;
    rx::QVEditInitData edit;
    rx::QVComboBoxInitData combo;
    rx::QVColorFrameInitData frame;
    fader.maximum = 100;
    knob.maximum = 100;
    factory.CreateColorFrame("IDC_FRAME", nullptr, id++, 1, 0, 0, 0, make(&frame, Cell(i, 0)));
    factory.CreateFader("IDC_FADER", nullptr, id++, 3, 0, 0, 0, make(&fader, Cell(i, 1)));
    factory.CreateKnob("IDC_KNOB", nullptr, id++, 1, 0, 0, 0, make(&knob, Cell(i, 2)));
    edit.style = ES_AUTOHSCROLL;
    factory.CreateEdit("IDC_EDIT", nullptr, id++, 2, 0, 0, 0, make(&edit, Cell(i, 3)));
    // A drop-down list, as the dialogs' combo boxes and the QComboBox are:
    // no edit field inside.
    make(&combo, Cell(i, 4))->style |= CBS_DROPDOWNLIST;
    factory.CreateComboBox("IDC_COMBO", nullptr, id, id + 500, 1, 0, 0, 0, &combo);
    ++id;
  }
  ::RedrawWindow(dialog.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  dialog.DestroyWindow();
}

void QtDialog() {
  QDialog dialog;
  dialog.resize(900, 520);
  for (int i = 0; i < kEach; ++i) {
    auto place = [&](QWidget* w, int row) {
      const RECT r = Cell(i, row);
      w->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    place(new QGroupBox("Group", &dialog), 0);
    place(new QSlider(Qt::Vertical, &dialog), 1);
    place(new QDial(&dialog), 2);
    place(new QLineEdit("0.00", &dialog), 3);
    auto* combo = new QComboBox(&dialog);
    combo->addItems({"one", "two", "three"});
    place(combo, 4);
  }
  const QPixmap painted = dialog.grab();
  if (painted.isNull()) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qapp(argc, argv);
  rx::ui::InstallQtUserBridge();
  RegisterStandardControls();
  const std::string folder = std::string(RX_SOURCE_DIR) + "/data/bitmaps/";
  Skinned(folder);  // warms the picture cache the way a second dialog finds it
  QtDialog();
  const Times ours = Measure([&] { Skinned(folder); });
  const Times qt = Measure([] { QtDialog(); });
  std::printf("40 factory-made controls, style to first paint: min %.2f ms, median %.2f ms\n", ours.min,
              ours.median);
  std::printf("40 Qt widgets, built and painted:            min %.2f ms, median %.2f ms\n", qt.min, qt.median);
  std::printf("ratio of medians: %.2f (target: at most 2)\n", ours.median / qt.median);
  return 0;
}
