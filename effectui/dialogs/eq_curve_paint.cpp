#include "effectui/dialogs/eq_curve_paint.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/mixing/surround_hooks.h"
#include "engine/services/settings_flags.h"
#include "guikit/framework/dib_section.h"
#include "guikit/framework/toolkit_state.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {

constexpr int kNewVstiFlagsWord = 9;
constexpr uint32_t kKeepOnTop = 0x2000;
constexpr int kPositionBias = 0x8000;
constexpr int kOptionPlainTransform = 66;

// The GDI objects of one drawing, given back when it ends.
class PaintObjects {
 public:
  PaintObjects(HDC dc, COLORREF grid, HFONT font) : dc_(dc), pen_(::CreatePen(PS_SOLID, 1, grid)) {
    oldPen_ = ::SelectObject(dc_, pen_);
    oldFont_ = ::SelectObject(dc_, font ? reinterpret_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
    oldMode_ = ::SetBkMode(dc_, TRANSPARENT);
  }
  ~PaintObjects() {
    ::SetBkMode(dc_, oldMode_);
    ::SelectObject(dc_, oldFont_);
    ::SelectObject(dc_, oldPen_);
    ::DeleteObject(pen_);
  }
  PaintObjects(const PaintObjects&) = delete;
  PaintObjects& operator=(const PaintObjects&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HGDIOBJ oldPen_ = nullptr, oldFont_ = nullptr;
  int oldMode_ = 0;
};

// The window's own DC for a drawing that was given none.
class WindowDc {
 public:
  WindowDc(HWND window, HDC given) : window_(window), dc_(given) {
    if (dc_ == nullptr && window_ != nullptr) {
      dc_ = ::GetDC(window_);
      taken_ = dc_ != nullptr;
    }
  }
  ~WindowDc() {
    if (taken_) ::ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  [[nodiscard]] HDC dc() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
  bool taken_ = false;
};

// Each drawn column's bar from the middle to its level, in the curve's
// colour, blended over what lies there at the drawing's alpha; only the
// bars' own pixels change.
//
// One blend covers all bars: its source is a copy of what lies under the
// bars' bounding box with the bars painted in. Where the copy holds the
// destination's own pixel the blend gives that pixel back exactly
// ((d * a + d * (255 - a) + 127) / 255 = d), so the box's other pixels stay
// as they are. (Opaque targets keep their alpha of 255 the same way.)
bool PaintFillAtOnce(HDC dc, const eq::EqCurveDrawing& d, QVAlphaBlendFn blend) {
  const int middle = (d.top + d.bottom) / 2;
  int first = -1, last = -1, top = middle, bottom = middle + 1;
  for (int j = 0; j < d.columnCount; ++j) {
    if (!d.columnDrawn[j]) continue;
    if (first < 0) first = j;
    last = j;
    top = std::min<int>(top, d.columnY[j]);
    bottom = std::max<int>(bottom, d.columnY[j] + 1);
  }
  if (first < 0) return true;
  const int w = last - first + 1, h = bottom - top;
  uint32_t* pixels = nullptr;
  HBITMAP box = CreateTopDownSection32(dc, w, h, &pixels);
  HDC mem = box != nullptr ? ::CreateCompatibleDC(dc) : nullptr;
  if (mem == nullptr) {
    if (box) ::DeleteObject(box);
    return false;
  }
  HGDIOBJ old = ::SelectObject(mem, box);
  bool done = ::BitBlt(mem, 0, 0, w, h, dc, d.left + first, top, SRCCOPY) != FALSE;
  if (done) {
    // The bars into the copy, row-wise in memory.
    const uint32_t colour = 0xFF000000u | (uint32_t(GetRValue(d.curveColour)) << 16) |
                            (uint32_t(GetGValue(d.curveColour)) << 8) | GetBValue(d.curveColour);
    for (int j = first; j <= last; ++j) {
      if (!d.columnDrawn[j]) continue;
      const int y0 = std::min<int>(middle, d.columnY[j]), y1 = std::max<int>(middle, d.columnY[j]) + 1;
      for (int y = y0; y < y1; ++y) pixels[size_t(y - top) * size_t(w) + size_t(j - first)] = colour;
    }
    BLENDFUNCTION f{};
    f.SourceConstantAlpha = static_cast<BYTE>(d.alpha);
    done = blend(dc, d.left + first, top, w, h, mem, 0, 0, w, h, f) != FALSE;
  }
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::DeleteObject(box);
  return done;
}

void PaintFill(HDC dc, const eq::EqCurveDrawing& d) {
  QVAlphaBlendFn blend = QVGUIUtils().GetAlphaBlend();
  const int h = d.bottom - d.top + 1;
  if (blend == nullptr || h <= 0) return;
  // A monochrome target maps the colours its own way: bar by bar there.
  if (::GetDeviceCaps(dc, BITSPIXEL) != 1 && PaintFillAtOnce(dc, d, blend)) return;
  HDC mem = ::CreateCompatibleDC(dc);
  HBITMAP colour = mem != nullptr ? ::CreateCompatibleBitmap(dc, 1, h) : nullptr;
  if (mem == nullptr || colour == nullptr) {
    if (colour) ::DeleteObject(colour);
    if (mem) ::DeleteDC(mem);
    return;
  }
  HGDIOBJ old = ::SelectObject(mem, colour);
  HBRUSH brush = ::CreateSolidBrush(d.curveColour);
  const RECT all{0, 0, 1, h};
  ::FillRect(mem, &all, brush);
  ::DeleteObject(brush);
  BLENDFUNCTION f{};
  f.SourceConstantAlpha = static_cast<BYTE>(d.alpha);
  const int middle = (d.top + d.bottom) / 2;
  for (int j = 0; j < d.columnCount; ++j) {
    if (!d.columnDrawn[j]) continue;
    const int y0 = std::min<int>(middle, d.columnY[j]), y1 = std::max<int>(middle, d.columnY[j]) + 1;
    blend(dc, d.left + j, y0, 1, y1 - y0, mem, 0, 0, 1, y1 - y0, f);
  }
  ::SelectObject(mem, old);
  ::DeleteObject(colour);
  ::DeleteDC(mem);
}

}  // namespace

bool GetEqPlotArea(HWND dialog, eq::EqPlotArea* area, bool ownDc) {
  if (dialog == nullptr || area == nullptr) return false;
  RECT client{};
  ::GetClientRect(dialog, &client);
  int left = 40, top = client.bottom - 210, right = 540, bottom = client.bottom - 20;
  if (HWND picture = ::GetDlgItem(dialog, kEqPictureId)) {
    RECT r{};
    ::GetWindowRect(picture, &r);
    POINT at{r.left, r.top};
    ::ScreenToClient(dialog, &at);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (ownDc) {
      left = 0;
      top = 0;
      right = w;
      bottom = h;
    } else {
      left = at.x + 30;
      top = at.y + 10;
      right = at.x + w;
      bottom = at.y + h;
    }
  }
  area->left = static_cast<int16_t>(left + 10);
  area->top = static_cast<int16_t>(top);
  area->right = static_cast<int16_t>(right);
  area->bottom = static_cast<int16_t>(bottom);
  area->margin = 0;
  return true;
}

void PaintEqCurve(const eq::EqCurveDrawing& d, HWND window, HDC given, HFONT font) {
  WindowDc target(window, given);
  HDC dc = target.dc();
  if (dc == nullptr) return;
  PaintObjects objects(dc, d.gridColour, font);
  ::SetTextColor(dc, d.labelColour);
  for (int i = 0; i < d.lineCount; ++i) {
    const eq::EqCurveDrawing::Line& l = d.lines[i];
    ::MoveToEx(dc, l.x0, l.y0, nullptr);
    ::LineTo(dc, l.x1, l.y1);
  }
  for (int i = 0; i < d.labelCount; ++i) {
    const eq::EqCurveDrawing::Label& l = d.labels[i];
    ::TextOut(dc, l.x, l.y, l.text, static_cast<int>(std::strlen(l.text)));
  }
  if (!d.hasCurve) return;
  if (d.fill) PaintFill(dc, d);
  HPEN curve = ::CreatePen(PS_SOLID, 1, d.curveColour);
  HGDIOBJ old = ::SelectObject(dc, curve);
  // Each drawn column joins the next one: the segments of neighbouring drawn
  // columns go as one polyline (a one-pixel pen draws it segment by segment,
  // as separate lines would be).
  std::vector<POINT> run;
  run.reserve(static_cast<size_t>(std::max(0, d.columnCount)));
  auto flush = [&] {
    if (run.size() >= 2) ::Polyline(dc, run.data(), static_cast<int>(run.size()));
    run.clear();
  };
  for (int j = 0; j + 1 < d.columnCount; ++j) {
    if (!d.columnDrawn[j]) {
      flush();
      continue;
    }
    if (run.empty()) run.push_back(POINT{d.left + j, d.columnY[j]});
    run.push_back(POINT{d.left + j + 1, d.columnY[j + 1]});
  }
  flush();
  ::SelectObject(dc, old);
  ::DeleteObject(curve);
}

bool MoveDialogToStoredPosition(HWND dialog, int x, int y) {
  if (dialog == nullptr) return false;
  if (SettingsFlag(kNewVstiFlagsWord, kKeepOnTop))
    ::SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (x == 0 || y == 0) return false;
  RECT r{};
  ::GetWindowRect(dialog, &r);
  const int left = x - kPositionBias, top = y - kPositionBias;
  const RECT strip{left, top, left + (r.right - r.left) - 20, top + 15};
  RECT work{};
  if (!::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) return false;
  work.right -= 15;
  work.bottom -= 15;
  const bool meets = strip.left < work.right && work.left < strip.right && strip.top < work.bottom &&
                     work.top < strip.bottom;
  if (!meets) return false;
  ::SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

void InstallEqCurvePainter() {
  eq::EqCurveHooks& h = eq::GetEqCurveHooks();
  h.plotArea = [](void* dialog, eq::EqPlotArea* area, bool ownDc) {
    return GetEqPlotArea(static_cast<HWND>(dialog), area, ownDc);
  };
  h.clientSize = [](void* window, int* w, int* hh) {
    RECT r{};
    if (window == nullptr || !::GetClientRect(static_cast<HWND>(window), &r)) return false;
    *w = r.right - r.left;
    *hh = r.bottom - r.top;
    return true;
  };
  h.paint = [](const eq::EqCurveDrawing& d, void* window, void* dc, void* font) {
    PaintEqCurve(d, static_cast<HWND>(window), static_cast<HDC>(dc), static_cast<HFONT>(font));
  };
  h.plainTransform = [] { return ShellOptionValue(kOptionPlainTransform); };
  h.canBlend = [] { return QVGUIUtils().GetAlphaBlend() != nullptr; };
}

}  // namespace rx
