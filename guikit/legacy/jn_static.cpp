/*
 * Draws a text control into an off-screen bitmap that is made at the first paint and kept until
 * the destructor. Setup stores the look, fetches the text and builds the font; SetText fills the
 * one copy that Paint and GetText read, and SetNumber goes through it too. Painting stacks
 * background, shadow and text in the bitmap and copies the result to the window in one step. Mouse
 * messages drive a drag state that lasts from the button press until the release or the loss of
 * the capture.
 */
#include "guikit/legacy/legacy_paint.h"
#include "guikit/legacy/jn_static.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "guikit/controls/shell_values.h"
#include "guikit/legacy/legacy_hooks.h"
#include "guikit/legacy/old_meter.h"
#include "guikit/legacy/skin_description.h"
#include "platform/base/textcodec.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

SIZE TextSize(HDC dc, const std::string& text) {
  SIZE s{};
  GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &s);
  return s;
}

}  // namespace

// Example with "Volume": the first round cuts to "Volum" and puts the dots over its last three
// characters, giving "Vo...", then "V..." and at last "...", where the loop stops even if that is
// still too wide. A text exactly `width` wide is already shortened.
std::string ShortenToWidth(HDC dc, std::string text, int width) {
  // One character off the end at a time (the text is UTF-8, so never a
  // part of one), the last three shown as "...".
  while (text.size() > 3 && TextSize(dc, text).cx >= width) {
    text.resize(platform::Utf8CutLength(text, text.size() - 1));
    const size_t keep = platform::Utf8CutLength(text, text.size() >= 3 ? text.size() - 3 : 0);
    text.replace(keep, text.size() - keep, "...");
    if (text == "...") break;
  }
  return text;
}

JN_Static::JN_Static() : image_(static_cast<const CDIB*>(nullptr)) {}

JN_Static::~JN_Static() {
  if (memoryDC_) {
    // The bitmap must leave the DC before it is deleted, as GDI does not delete a selected one.
    SelectObject(memoryDC_, oldBitmap_);
    DeleteDC(memoryDC_);
  }
  if (memoryBitmap_) DeleteObject(memoryBitmap_);
  if (captured_) DeleteObject(captured_);
}

void JN_Static::Setup(int id, const char* text, int fontHeight, COLORREF colour, int flags, const CDIB* image,
                      int left, int top, int right, int bottom) {
  id_ = id;
  fontHeight_ = fontHeight;
  colour_ = colour;
  flags_ = flags;
  // Without an image an earlier one stays in use.
  if (image) hasImage_ = CopySkinRect(&image_, image, left, top, right, bottom) == 1;
  if ((!text || !*text) && (flags & kWindowText) && m_hWnd) {
    char window[kTextSize] = {};
    ::GetWindowText(m_hWnd, window, int(kTextSize));
    SetText(window);
  } else {
    SetText(text);
  }
  const QVShellValues& shell = QVGetShellValues();
  // Frees the font of an earlier Setup, so the call can be repeated.
  font_.DeleteObject();
  font_.CreateFont(fontHeight, 0, 0, 0, (flags & kNormalWeight) ? FW_NORMAL : 700, FALSE, FALSE, FALSE,
                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, BYTE(shell.uiFontQuality), FF_SWISS,
                   shell.uiFontFace.c_str());
}

void JN_Static::SetText(const char* text) {
  text_ = text ? text : "";
  text_.resize(platform::Utf8CutLength(text_, kTextSize - 1));
  if (m_hWnd) Invalidate(FALSE);
}

int JN_Static::GetText(char* buffer, int size) const {
  if (!buffer || size < 1) return 0;
  // One byte is kept back for the terminator; a character that would be split is dropped whole.
  const size_t n = platform::Utf8CutLength(text_, size_t(size - 1));
  std::memcpy(buffer, text_.data(), n);
  buffer[n] = '\0';
  return int(n);
}

void JN_Static::SetNumber(float value, unsigned decimals) {
  static const char* const kFormats[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f"};
  static const float kThresholds[] = {-0.1f, -0.095f, -0.01f, -0.001f, -0.0001f};
  const char* format = decimals <= 4 ? kFormats[decimals] : "%.1f";
  const float threshold = decimals <= 4 ? kThresholds[decimals] : -0.1f;
  // With 2 decimals -0.004 lies above -0.01 and becomes 0, so "0.00" is shown and not "-0.00".
  if (value < 0 && value > threshold) value = 0;
  char text[64];
  std::snprintf(text, sizeof text, format, double(value));
  SetText(text);
}

void JN_Static::Paint(HDC dc) {
  if (IsRackControlLocked(::GetParent(m_hWnd), 0)) return;
  RECT c{};
  GetClientRect(&c);
  const int w = c.right, h = c.bottom;
  if (w <= 0 || h <= 0) return;
  if (!memoryDC_) {
    memoryDC_ = CreateCompatibleDC(dc);
    memoryBitmap_ = CreateCompatibleBitmap(dc, w, h);
    oldBitmap_ = SelectObject(memoryDC_, memoryBitmap_);
  }
  if ((flags_ & kTransparent) && !captured_) captured_ = CaptureParentPixels(m_hWnd, w, h);
  FillSkinBackground(memoryDC_, c,
                     SkinBackground{(flags_ & kTransparent) != 0, captured_, (flags_ & kBlack) != 0,
                                    (flags_ & kGrey) != 0, hasImage_ ? &image_ : nullptr});
  SetBkMode(memoryDC_, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(memoryDC_, font_.GetSafeHandle());
  const DWORD align = GetStyle() & 0x3;
  auto xFor = [&](const std::string& line, bool multi) {
    const bool centred = align == SS_CENTER || (multi && align == SS_RIGHT);
    return centred ? w / 2 - TextSize(memoryDC_, line).cx / 2 + 1 : 2;
  };
  if (!(flags_ & kMultiLine)) {
    const std::string text = ShortenToWidth(memoryDC_, text_, w);
    const int th = TextSize(memoryDC_, text).cy;
    const int y = h / 2 - th / 2 + 1;
    const bool right = align == SS_RIGHT;
    // TA_RIGHT makes x the right end of the text, so w itself serves as x; the old mode is put
    // back because the DC is reused.
    const UINT oldAlign = right ? SetTextAlign(memoryDC_, TA_RIGHT) : 0;
    const int x = right ? w : xFor(text, false);
    if (flags_ & kShadow) {
      SetTextColor(memoryDC_, 0xFFFFFF);
      TextOut(memoryDC_, x, y, text.c_str(), int(text.size()));
    }
    SetTextColor(memoryDC_, colour_);
    TextOut(memoryDC_, x - 1, y - 1, text.c_str(), int(text.size()));
    if (right) SetTextAlign(memoryDC_, oldAlign);
  } else {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text_.find('\n', start)) != std::string::npos; start = nl + 1)
      lines.push_back(text_.substr(start, nl - start));
    // A newline at the very end adds no empty line: "a\n" gives one line, "a\n\nb" three.
    if (start < text_.size()) lines.push_back(text_.substr(start));
    // The white pass for the whole block comes first, so a line's shadow cannot cover the text of
    // a neighbouring line; the colour pass sits one pixel up and left.
    for (int pass = (flags_ & kShadow) ? 0 : 1; pass < 2; ++pass) {
      SetTextColor(memoryDC_, pass == 0 ? 0xFFFFFF : colour_);
      for (size_t k = 0; k < lines.size(); ++k) {
        const int x = xFor(lines[k], true) - pass, y = int(k) * fontHeight_ - pass;
        TextOut(memoryDC_, x, y, lines[k].c_str(), int(lines[k].size()));
      }
    }
  }
  // Taken out again because the DC lives on, while Setup may delete font_.
  SelectObject(memoryDC_, oldFont);
  BitBlt(dc, 0, 0, w, h, memoryDC_, 0, 0, SRCCOPY);
}

LRESULT JN_Static::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT painted = 0;
  if (HandleSkinPaint(m_hWnd, msg, [this](HDC dc, const RECT&) { Paint(dc); }, &painted)) return painted;
  switch (msg) {
    case WM_SETTEXT:
      SetText(reinterpret_cast<const char*>(lParam));
      return 1;
    case WM_LBUTTONDOWN: {
      const LRESULT r = CStatic::WindowProc(msg, wParam, lParam);
      // The capture keeps moves coming after the cursor leaves the control, so dragCallback can
      // get coordinates that are negative or beyond its size.
      SetCapture();
      tracking_ = true;
      return r;
    }
    case WM_LBUTTONUP:
      if (tracking_) {
        tracking_ = false;
        ReleaseCapture();
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (flags_ & kOwnCursor) SetCursor(LoadCursor(nullptr, 462));
      if (tracking_ && dragCallback) dragCallback(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), this);
      PostSkinMouseMove(m_hWnd, id_, lParam);
      break;
    case WM_CAPTURECHANGED:
      tracking_ = false;
      break;
    default:
      break;
  }
  return CStatic::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
