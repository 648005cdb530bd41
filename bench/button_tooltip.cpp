// Two pictures of the skinned controls against Qt doing the same work in
// the same run:
// - one fisheye animation frame of a 200 x 60 button (the remap tables
//   built once, then remap and mix per frame) against QPainter drawing the
//   same picture magnified through a QTransform with smooth scaling;
// - a tooltip of 40 lines with 6 links, laid out and painted, against a
//   QLabel with the same rich text laid out and rendered.
//
//   button_tooltip_bench    RX_BENCH_REPEATS=7
//
// Prints min and median of each and the ratio of the medians (target: at
// most 2). Reads the shipped tooltip style from the source tree's
// data/bitmaps; writes no files. Runs offscreen unless QT_QPA_PLATFORM says
// otherwise.
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTransform>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "guikit/controls/gui_animation.h"
#include "guikit/controls/tooltip.h"
#include "guikit/framework/skin_data.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

using bench::Times;
constexpr int kFrames = 100;
constexpr int kW = 200, kH = 60;

std::vector<BYTE> ButtonPicture() {
  const int stride = (kW * 3 + 3) & ~3;
  std::vector<BYTE> px(size_t(stride) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      BYTE* p = &px[size_t(y) * stride + size_t(x) * 3];
      p[0] = BYTE(x + y);
      p[1] = BYTE((x / 10 + y / 10) % 2 ? 220 : 40);
      p[2] = BYTE(255 - x);
    }
  return px;
}

std::string TooltipText() {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += "Line " + std::to_string(i) + " of the help text with some words";
    if (i % 7 == 3) text += " <GL INI=\"TT_LINK_DEFAULT\">more</GL>";
    if (i < 39) text += "\n";
  }
  return text;
}

std::string LabelText() {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += "Line " + std::to_string(i) + " of the help text with some words";
    if (i % 7 == 3) text += " <a href=\"#" + std::to_string(i) + "\">more</a>";
    if (i < 39) text += "<br>";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication qapp(argc, argv);
  rx::ui::InstallQtUserBridge();
  RegisterStandardControls();
  rx::SetSkinFolder(std::string(RX_SOURCE_DIR) + "/data/bitmaps");

  // Fisheye: the tables once, then each frame remaps and mixes.
  std::vector<BYTE> work = ButtonPicture(), effect(work.size()), saved(work.size());
  rx::CFisheyeAnimation fisheye;
  fisheye.Start(work.data(), effect.data(), saved.data(), kW, kH, 500, 0, 0);
  const Times ours = bench::MeasureMs(
      [&] {
        for (int f = 0; f < kFrames; ++f) {
          fisheye.PrepareEffect();
          fisheye.Render(128 + f % 100, 100);
        }
      },
      7);
  QImage source(kW, kH, QImage::Format_RGB888);
  for (int y = 0; y < kH; ++y) std::memcpy(source.scanLine(y), &saved[size_t(y) * ((kW * 3 + 3) & ~3)], kW * 3);
  QImage target(kW, kH, QImage::Format_RGB888);
  const Times qt = bench::MeasureMs(
      [&] {
        for (int f = 0; f < kFrames; ++f) {
          QPainter p(&target);
          p.setRenderHint(QPainter::SmoothPixmapTransform);
          QTransform t;
          t.translate(kW / 2.0, kH / 2.0);
          t.scale(1.3, 1.3);
          t.translate(-kW / 2.0, -kH / 2.0);
          p.setTransform(t);
          p.drawImage(0, 0, source);
          p.setOpacity((128 + f % 100) / 255.0);
          p.resetTransform();
          p.drawImage(0, 0, source);
        }
      },
      7);
  std::printf("fisheye frame of a 200 x 60 button (x%d): min %.3f ms, median %.3f ms\n", kFrames, ours.min,
              ours.median);
  std::printf("QPainter scaled through QTransform  (x%d): min %.3f ms, median %.3f ms\n", kFrames, qt.min,
              qt.median);
  std::printf("ratio of medians: %.2f (target: at most 2)\n", ours.median / qt.median);

  // Tooltip: 40 lines with 6 picture links, laid out and painted.
  CWnd owner;
  if (!owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr)) return 1;
  rx::CQV_ToolTip tip;
  if (!tip.Create(&owner, 0x1803, "TT_DEFAULT_STYLE")) return 1;
  const std::string markup = TooltipText();
  const POINT at{20, 20};
  const Times tipTimes = bench::MeasureMs(
      [&] {
        tip.ShowText(markup.c_str(), &at, 0);
        ::UpdateWindow(tip.GetSafeHwnd());
      },
      7);
  if (tip.Tool(0)->links.size() != 6) std::fprintf(stderr, "expected 6 links, got %zu\n", tip.Tool(0)->links.size());
  const QString rich = QString::fromStdString(LabelText());
  QLabel label;
  label.setTextFormat(Qt::RichText);
  label.setWordWrap(true);
  label.setMaximumWidth(320);
  const Times labelTimes = bench::MeasureMs(
      [&] {
        label.setText(QString());
        label.setText(rich);
        label.adjustSize();
        QPixmap pixmap(label.size());
        label.render(&pixmap);
      },
      7);
  std::printf("tooltip, 40 lines with 6 links: min %.2f ms, median %.2f ms\n", tipTimes.min, tipTimes.median);
  std::printf("QLabel with the same rich text: min %.2f ms, median %.2f ms\n", labelTimes.min, labelTimes.median);
  std::printf("ratio of medians: %.2f (target: at most 2)\n", tipTimes.median / labelTimes.median);
  tip.Hide();
  return 0;
}
