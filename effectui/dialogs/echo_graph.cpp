/*
 * Paints the echo pattern with GDI calls into the caller's device context, working every position
 * out afresh from the EchoValues. Time runs across the box and level upwards from its bottom edge,
 * so heights are subtracted from yb. The grid normally goes down before the sound; in the hall it
 * comes last, because the filled decay area would cover it.
 */
#include "effectui/dialogs/echo_graph.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"

namespace echo_dialog {

namespace {
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}
}  // namespace

void DrawEchoGraph(HDC dc, int W, int H, const EchoValues& v, bool linked) {
  // Drawn in the graph's own coordinates: the plot box, ten seconds across.
  const int x0 = 32, x1 = W - 32, y0 = 22, yb = H - 8;
  // Height of an echo at full level, half the box: H = 230 gives yb = 222 and G = 100. Feedback
  // above 100 % may climb into the upper half.
  const int G = (yb - y0) / 2;
  const double pps = (x1 - x0) / 10.0;
  auto fill = [dc](const RECT& r, COLORREF c) {
    HBRUSH b = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
  };
  fill(RECT{0, 0, W, H}, RGB(0x2A, 0x34, 0x4C));
  const RECT box{x0, y0, x1, yb};
  fill(box, RGB(0x15, 0x1D, 0x32));
  {
    HBRUSH b = ::CreateSolidBrush(RGB(0x42, 0x5D, 0x8C));
    ::FrameRect(dc, &box, b);
    ::DeleteObject(b);
  }
  auto line = [dc](int xa, int ya, int xb, int yb2, COLORREF c) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, xa, ya, nullptr);
    ::LineTo(dc, xb, yb2);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  };
  const COLORREF grid = RGB(0x42, 0x5D, 0x8C), red = RGB(0xFF, 0x17, 0x17), dry = RGB(0xA6, 0xB8, 0xDE);
  HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0xA6, 0xB8, 0xDE));
  auto drawGrid = [&] {
    line(x0, y0 + G, x1, y0 + G, grid);
    for (int k = 0; k <= 10; ++k) {
      const int x = x0 + static_cast<int>(k * pps);
      line(x, y0, x, yb, grid);
      if (k >= 1) {
        const std::string label = Format("%2.0f", k);
        ::TextOut(dc, x - 5, y0 - 15, label.c_str(), static_cast<int>(label.size()));
      }
    }
    ::TextOut(dc, x0 - 25, y0 - 15, "Delay [s]", 9);
    ::TextOut(dc, x0 - 25, y0 + G - 5, "0 dB", 4);
  };
  const bool hall = v.mode == kModeHall;
  if (!hall) drawGrid();
  const double wet = v.wetPercent * 0.01;
  // The direct sound: with the link the dry share is what the wet leaves.
  if (v.mode != kModeTrackDelay && v.dryPercent != 0) {
    const double direct = linked ? 1.0 - wet : v.dryPercent * 0.01;
    const int top = yb - static_cast<int>((yb - G - y0) * direct);
    line(x0, yb, x0, top, dry);
    line(x0 + 1, yb, x0 + 1, top, dry);
  }
  // At least 1, or the loop below would stand still on a short delay: at 50 pixels a second, 10 ms
  // truncates to 0.
  const int step = std::max(1, static_cast<int>(pps * v.delayMs * 0.001));
  int x = x0 + static_cast<int>(pps * v.delayMs * 0.001);
  // The first echo is already one feedback step down. With G = 100 and 30 % the heights run 30, 9,
  // 2, then 0 ends the loop; at 100 % the right edge does.
  int L = G * v.feedbackPercent / 100;
  if (v.mode == kModeFeedback || v.mode == kModeMultiTap) {
    // A fifth of the delay: tap t stands t fifths before its echo.
    const int s = static_cast<int>(pps * v.delayMs * 0.0002);
    while (x < x1 && L > 0) {
      line(x, yb, x, yb - static_cast<int>(L * wet), red);
      if (v.mode == kModeMultiTap) {
        static constexpr double kTaps[5] = {0.9, 0.6, 0.4, 0.8, 0.2};
        for (int t = 0; t < 5; ++t) {
          const int xt = x - t * s;
          if (xt > x0) line(xt, yb, xt, yb - static_cast<int>(kTaps[t] * L * wet), red);
        }
      }
      x += step;
      L = std::min(2 * G, L * v.feedbackPercent / 100);
    }
  } else if (!hall) {
    if (x < x1) line(x, yb, x, yb - static_cast<int>(L * wet), red);
  } else if (v.wetPercent > 0) {
    // The hall's decay: full height at the start, none at the reverb time.
    const double w = std::clamp(wet, 0.0, 1.0);
    const COLORREF shade = RGB(static_cast<int>(0xFF * w), static_cast<int>(0x17 * w), static_cast<int>(0x17 * w));
    int J = G;
    // The height follows 2 / (t / T + 1) - 1, t being the time and T the reverb time: a third of G
    // at T / 2, nothing at T.
    for (int i = x0 + 1, n = 1; i < x1 && J > 0; ++i, ++n) {
      line(i, yb, i, yb - J, shade);
      // LineTo leaves out its end point, so this draws one pixel.
      line(i, yb - J, i, yb - J - 1, red);
      J = static_cast<int>((2.0 / (n * 1000.0 / std::max(1.0f, v.delayMs) / pps + 1.0) - 1.0) * G);
    }
    drawGrid();
  } else {
    drawGrid();
  }
  ::SelectObject(dc, oldFont);
}

}  // namespace echo_dialog
