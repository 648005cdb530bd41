/*
 * Draws the view's lines, rectangles, texts and inverted marks through GDI in view coordinates,
 * exchanging x and y just before the GDI call when the project's window is transposed. Callers
 * therefore never swap axes themselves; the dotted and dashed columns and InvertRectDifference
 * take no project and work in device pixels. Texts go through one cached font set, are measured in
 * the selected font, shortened to a width and then drawn. The text functions put back the DC state
 * they change, so calls can be mixed on one DC in any order.
 */
#include "shell/view/view_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "engine/playback/transport.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/track_cursor.h"
#include "shell/services/view_options.h"
#include "shell/settings/program_settings.h"

namespace rx {

COLORREF GetObjectColourTableEntry(int n) {
  static constexpr COLORREF kTable[16] = {
      RGB(64, 0, 64),    RGB(128, 255, 0), RGB(128, 0, 128), RGB(0, 0, 255),   RGB(255, 200, 0), RGB(64, 128, 128),
      RGB(255, 0, 0),    RGB(128, 0, 64),  RGB(255, 255, 0), RGB(0, 128, 64),  RGB(255, 0, 255), RGB(128, 255, 255),
      RGB(255, 0, 128),  RGB(128, 128, 64), RGB(255, 128, 64), RGB(255, 255, 255)};
  // The remainder of a negative n is negative in C++, so 16 is added before the second modulo: -1
  // becomes 15 and 17 becomes 1, and the index stays within 0..15.
  return kTable[((n % 16) + 16) % 16];
}

// Returns a reference into static storage, so a caller changes the program-wide switches by
// assigning to the result.
uint32_t& PlainDisplaySwitches() {
  static uint32_t switches = 0;
  return switches;
}

bool IsAutoScaleOn(const ProjektInfo* project) {
  // The window's option decides first and can only switch scaling on; when it is clear, the
  // project's flags choose which other switch is asked.
  if ((ProjectViewOptions2(project) & kViewOpt2AutoScale) != 0) return true;
  if (project == nullptr) return false;
  // Projects of the plain display and those whose panes are held scale by
  // switches of their own, not by the window's option set.
  if ((project->pi_Flags & kPiPlainDisplay) != 0) return (PlainDisplaySwitches() & kPlainDisplayAutoScale) != 0;
  // Reached only without the plain display flag: a project with both flags follows the plain
  // display's switch alone.
  if ((project->pi_Flags & kPiPanesHeldScale) != 0) return (GetTransportSettings().flags3 & kFlags3AutoScale) != 0;
  return false;
}

bool IsTransposed(const ProjektInfo* project) { return (ProjectViewOptions(project) & kViewOptTransposed) != 0; }

namespace {
// The device point of a view point.
void Device(const ProjektInfo* project, int* x, int* y) {
  // The exchange is its own inverse, so a point must pass through here exactly once; a second pass
  // would undo the transposition.
  if (IsTransposed(project)) std::swap(*x, *y);
}
}  // namespace

void ViewMoveTo(HDC dc, int x, int y, const ProjektInfo* project) {
  Device(project, &x, &y);
  ::MoveToEx(dc, x, y, nullptr);
}

void ViewLineTo(HDC dc, int x, int y, const ProjektInfo* project) {
  Device(project, &x, &y);
  ::LineTo(dc, x, y);
}

void DrawViewLine(HDC dc, int x0, int y0, int x1, int y1, const ProjektInfo* project) {
  if (dc == nullptr) return;
  // A line of one point ends a pixel lower, so that the point shows.
  if (x0 == x1 && y0 == y1) ++y1;
  // LineTo leaves out its end point, so without the extra pixel a line of one point would draw
  // nothing. The pixel is added in view coordinates, before the exchange, so in a transposed
  // window it extends the line to the right instead of downwards.
  ViewMoveTo(dc, x0, y0, project);
  ViewLineTo(dc, x1, y1, project);
}

RECT ViewToDevice(const RECT& r, const ProjektInfo* project) {
  if (!IsTransposed(project)) return r;
  // The corners keep their roles, so a normalised rectangle stays normalised: left 10, top 20,
  // right 30, bottom 40 becomes left 20, top 10, right 40, bottom 30.
  return RECT{r.top, r.left, r.bottom, r.right};
}

void FillRectWithColour(const ProjektInfo* project, HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  // Right and bottom are exclusive, as FillRect takes them: left 10 and right 13 fill columns 10,
  // 11 and 12. Empty or reversed rectangles leave before a brush is created.
  if (dc == nullptr || right <= left || bottom <= top) return;
  HBRUSH brush = ::CreateSolidBrush(colour);
  if (brush == nullptr) return;
  const RECT r = ViewToDevice(RECT{left, top, right, bottom}, project);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

void FillViewColumn(HDC dc, int x, int y1, int y2, COLORREF colour, const ProjektInfo* project) {
  // With y1 and y2 both 5 the bottom becomes 6 and one pixel is filled. When y2 lies above y1 the
  // rectangle is reversed and nothing is drawn.
  FillRectWithColour(project, dc, x, y1, x + 1, y1 + (y2 - y1) + (y1 == y2 ? 1 : 0), colour);
}

void ViewRectangle(HDC dc, const RECT& r, const ProjektInfo* project) {
  if (dc == nullptr) return;
  const RECT d = ViewToDevice(r, project);
  ::Rectangle(dc, d.left, d.top, d.right, d.bottom);
}

void ViewInvertRect(HDC dc, const RECT& r, const ProjektInfo* project) {
  // DSTINVERT flips the pixels already there and uses no brush or pen, so the DC's selected
  // objects don't matter here.
  if (dc == nullptr || r.right <= r.left || r.bottom <= r.top) return;
  const RECT d = ViewToDevice(r, project);
  ::PatBlt(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, DSTINVERT);
}

void ViewTextOut(HDC dc, int x, int y, const char* text, int length, const ProjektInfo* project) {
  if (dc == nullptr || text == nullptr || length <= 0) return;
  Device(project, &x, &y);
  ::TextOut(dc, x, y, text, length);
}

void DrawDottedColumn(HDC dc, int x, int yFrom, int yTo) {
  if (dc == nullptr) return;
  // The pattern starts at yFrom and not at a fixed grid: 10 to 15 sets pixels 10, 12 and 14.
  for (int y = yFrom; y < yTo; y += 2) ::SetPixel(dc, x, y, 0x000000);
}

void DrawDashedColumn(HDC dc, int x, int yFrom, int yTo) {
  if (dc == nullptr) return;
  for (int y = yFrom; y < yTo; y += 8) {
    // The second condition cuts the last dash at yTo: from 0 to 10 the pixels 0..3 and then 8 and
    // 9 are set.
    for (int i = 0; i < 4 && y + i < yTo; ++i) ::SetPixel(dc, x, y + i, 0x000000);
  }
}

void InvertViewRect(const ProjektInfo* project, int left, int top, int right, int bottom, HDC dc) {
  // Equal edges pass this test because both edges belong to the mark: left 10 and right 10 invert
  // one column once 1 is added below.
  if (right < left || bottom < top) return;
  HWND window = GetProjectViewWindow(project);
  if (window == nullptr) return;
  // A DC is borrowed from the window only when the caller gave none, and `own` stays null
  // otherwise, so that a caller's DC is never released here. The window is required even when a DC
  // is given.
  HDC own = dc == nullptr ? ::GetDC(window) : nullptr;
  ViewInvertRect(dc != nullptr ? dc : own, RECT{left, top, right + 1, bottom + 1}, project);
  if (own != nullptr) ::ReleaseDC(window, own);
}

namespace {

// One generation of view fonts, built for one face and height, which are kept so that ViewFonts
// can tell when the settings have moved on. Slots that the constructor doesn't fill stay null, and
// GetViewFont returns them as null. The set has no destructor: its font handles last as long as
// the program runs.
struct ViewFontSet {
  HFONT fonts[kViewFontCount] = {};
  HFONT small = nullptr;
  std::string face;
  int32_t height = 0;
  ViewFontSet(const std::string& chosenFace, int32_t chosenHeight) : face(chosenFace), height(chosenHeight) {
    // The face a fresh DC draws in unless the user chose the view font:
    // the view's texts were laid out in it.
    LOGFONT base{};
    ::GetObject(::GetStockObject(SYSTEM_FONT), sizeof base, &base);
    // The height counts only together with a chosen face, and a height of 0 keeps the one of the
    // system font.
    if (!face.empty()) {
      std::snprintf(base.lfFaceName, sizeof base.lfFaceName, "%s", face.c_str());
      if (height != 0) base.lfHeight = height;
    }
    fonts[0] = ::CreateFontIndirect(&base);
    LOGFONT bold = base;
    bold.lfWeight = FW_BOLD;
    fonts[1] = ::CreateFontIndirect(&bold);
    LOGFONT label = base;
    // A negative height asks GDI for a character height of 9 units, without the internal leading
    // that a positive cell height includes.
    label.lfHeight = -9;
    label.lfWeight = FW_NORMAL;
    fonts[4] = ::CreateFontIndirect(&label);
    // The same handle under a second name, not a font of its own.
    small = fonts[4];
  }
};

// The set of the settings' view font, made anew when the user chose
// another. Earlier sets stay: a DC being drawn may still hold one of them,
// and a user changes the font only a few times a run.
const ViewFontSet& ViewFonts() {
  // A deque, because emplace_back at its end leaves references to earlier elements valid; a vector
  // could move the sets that callers still refer to.
  static std::deque<ViewFontSet> sets;
  const ProgramSettings& s = Settings();
  // Only the newest set is compared. Going from one face to another and back therefore makes a
  // third set and doesn't find the first again.
  if (sets.empty() || sets.back().face != s.ViewFontName || sets.back().height != s.ViewFontHeight)
    sets.emplace_back(s.ViewFontName, s.ViewFontHeight);
  return sets.back();
}

HFONT FittedTextFont(int font, int options, bool smallFromHeight) {
  // An explicit index wins over the options, but only if that font was made: index 4 gives the
  // label font, while 2 or -1 falls through to the options.
  if (font >= 0 && font < kViewFontCount && GetViewFont(font) != nullptr) return GetViewFont(font);
  // No skin text font and no alternative font are made in this version:
  // both fall back to the normal view font.
  if ((options & (kFitSkinFont | kFitAlternativeFont)) != 0) return GetViewFont(0);
  if ((options & kFitSmallFont) != 0 || smallFromHeight) return ViewFonts().small;
  return GetViewFont(0);
}

// The count of leading characters narrower than maxWidth; 0 when only a
// leading space would be left.
int FitText(HDC dc, const char* text, int maxWidth, SIZE* size) {
  int n = static_cast<int>(std::strlen(text));
  *size = SIZE{};
  // Measures the whole prefix again after each byte taken off the end. The comparison is strict:
  // at 10 pixels a character, a width of 40 admits three of \"ABCD\" and a width of 41 all four.
  // The size is left at the last prefix measured, even when none fits.
  while (n > 0) {
    if (!::GetTextExtentPoint32(dc, text, n, size)) return 0;
    if (size->cx < maxWidth) break;
    --n;
  }
  if (n == 1 && text[0] == ' ') return 0;
  return n;
}

// Halved and Doubled work per channel, and Doubled stops at 255 so that a bright channel can't
// spill into its neighbour: (200, 100, 40) gives (100, 50, 20) and (255, 200, 80).
COLORREF Halved(COLORREF c) { return RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2); }
COLORREF Doubled(COLORREF c) {
  return RGB(std::min(255, GetRValue(c) * 2), std::min(255, GetGValue(c) * 2), std::min(255, GetBValue(c) * 2));
}

}  // namespace

HFONT GetViewFont(int index) {
  // Out-of-range indexes answer null as the unmade fonts do, so a caller has a single case to
  // test.
  if (index < 0 || index >= kViewFontCount) return nullptr;
  return ViewFonts().fonts[index];
}

void MeasureViewText(SIZE* size, HDC dc, const char* text, bool bold) {
  if (size == nullptr) return;
  *size = SIZE{};
  if (dc == nullptr || text == nullptr) return;
  // Text extents depend on the font selected in the DC, so the font goes in before the measuring
  // and the old one comes back after it.
  HGDIOBJ old = ::SelectObject(dc, GetViewFont(bold ? 1 : 0));
  ::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), size);
  ::SelectObject(dc, old);
}

SIZE DrawFittedTextEx(const ProjektInfo* project, HDC dc, int x, int y, const char* text, int maxWidth, int height,
                      COLORREF colour, int options, COLORREF backColour, int font) {
  SIZE size{};
  if (dc == nullptr || text == nullptr || maxWidth <= 0) return size;
  const int oldMode = ::SetBkMode(dc, (options & kFitOpaque) != 0 ? OPAQUE : TRANSPARENT);
  const COLORREF oldBack = ::GetBkColor(dc);
  // A back colour of -1 keeps the one the DC already has.
  if ((options & kFitOpaque) != 0 && backColour != static_cast<COLORREF>(-1)) ::SetBkColor(dc, backColour);
  const int oldRop = ::SetROP2(dc, R2_COPYPEN);
  const COLORREF oldText = ::GetTextColor(dc);
  // Must come before FitText, which measures in whatever font the DC holds.
  HGDIOBJ oldFont = ::SelectObject(dc, FittedTextFont(font, options, false));
  COLORREF main = colour, light = 0xFFFFFF;
  if ((options & (kFitHalfColour | kFitLightIsColour)) != 0) {
    main = Halved(colour);
    light = (options & kFitLightIsColour) != 0 ? colour : Doubled(colour);
  }
  // With a single pass only `light` is used, so the exchange makes that pass draw in the main
  // colour. Setting both options still exchanges once, not twice.
  if ((options & (kFitSwapColours | kFitFirstPassOnly)) != 0) std::swap(main, light);
  const int n = FitText(dc, text, maxWidth, &size);
  if (n > 0) {
    const UINT oldAlign = ::GetTextAlign(dc);
    // Boxed text leaves the alignment alone, since DrawText places it by the box and format flags.
    // For the others right alignment wins over centring, and x is then the right end or the middle
    // of the text.
    if ((options & kFitBoxed) == 0) {
      ::SetTextAlign(dc, (options & kFitAlignRight) != 0 ? TA_RIGHT : (options & kFitCentre) != 0 ? TA_CENTER : TA_LEFT);
    }
    const int passes = (options & kFitFirstPassOnly) != 0 ? 1 : 2;
    for (int pass = 0; pass < passes; ++pass) {
      // The light copy goes first, one pixel right and down, so that the main copy covers it and
      // leaves only a light rim.
      const int dx = pass == 0 ? 1 : 0;
      ::SetTextColor(dc, pass == 0 ? light : main);
      if ((options & kFitBoxed) != 0) {
        RECT box = ViewToDevice(RECT{x + dx, y + dx, x + dx + maxWidth, y + dx + height}, project);
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        if ((options & kFitCentre) != 0) format |= DT_CENTER;
        ::DrawText(dc, text, n, &box, format);
      } else {
        ViewTextOut(dc, x + dx, y + dx, text, n, project);
      }
    }
    ::SetTextAlign(dc, oldAlign);
  } else {
    // FitText leaves the extent of the last prefix it tried; it is cleared so that a text not
    // drawn reports no size.
    size = SIZE{};
  }
  ::SelectObject(dc, oldFont);
  ::SetTextColor(dc, oldText);
  ::SetROP2(dc, oldRop);
  ::SetBkColor(dc, oldBack);
  ::SetBkMode(dc, oldMode);
  return size;
}

int DrawFittedText(const ProjektInfo* project, HDC dc, int x, int y, const char* text, int maxWidth, int height,
                   COLORREF colour, int options, int font) {
  if (dc == nullptr || text == nullptr || maxWidth <= 0) return 0;
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = ::SetTextColor(dc, colour);
  HGDIOBJ oldFont = ::SelectObject(dc, FittedTextFont(font, options, height < 0));
  SIZE size{};
  int n = FitText(dc, text, maxWidth, &size);
  // Declared outside the block because `text` may point into it until the text is drawn; the same
  // holds for `cut` below.
  std::string head;
  if ((options & kFitLabelHead) != 0 && n < static_cast<int>(std::strlen(text))) {
    // The part before the first \": \" is used only when it is not empty and lies within the n
    // characters that fit. For \"In 12: Microphone\" with n = 8 the colon is at 5, so \"In 12\" is
    // drawn. n then equals the new length, and the ellipsis step below has nothing to cut.
    if (const char* colon = std::strstr(text, ": "); colon != nullptr && colon - text <= n && colon > text) {
      head.assign(text, static_cast<size_t>(colon - text));
      text = head.c_str();
      n = static_cast<int>(head.size());
    }
  }
  std::string cut;
  if ((options & kFitEllipsis) != 0 && n > 0 && n < static_cast<int>(std::strlen(text))) {
    // The characters that fit with the dots after them (whole UTF-8
    // characters only).
    for (int k = n; k > 0; --k) {
      // text[k] is the first byte left out; if it is a UTF-8 continuation byte, cutting here would
      // split a character, so k moves on to a shorter prefix.
      if ((static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) continue;
      cut.assign(text, static_cast<size_t>(k));
      while (!cut.empty() && cut.back() == ' ') cut.pop_back();
      cut += "...";
      if (::GetTextExtentPoint32(dc, cut.c_str(), static_cast<int>(cut.size()), &size) && size.cx < maxWidth) break;
      cut.clear();
    }
    // Not even one character fits together with the dots, so nothing is drawn rather than a cut
    // without its mark.
    if (cut.empty()) n = 0;
    text = cut.empty() ? text : cut.c_str();
    if (!cut.empty()) n = static_cast<int>(cut.size());
  }
  if (n > 0) {
    if ((options & kFitBoxCentred) != 0) {
      // A negative height makes the box reach upwards from y: y = 100 and height = -12 cover 88 to
      // 100.
      RECT box = ViewToDevice(height < 0 ? RECT{x, y + height, x + maxWidth, y} : RECT{x, y, x + maxWidth, y + height},
                              project);
      ::DrawText(dc, text, n, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    } else {
      const UINT oldAlign = ::SetTextAlign(dc, (options & kFitAlignRight) != 0 ? TA_RIGHT : TA_LEFT);
      ViewTextOut(dc, x, y, text, n, project);
      ::SetTextAlign(dc, oldAlign);
    }
  }
  ::SelectObject(dc, oldFont);
  ::SetTextColor(dc, oldColour);
  ::SetBkMode(dc, oldMode);
  return static_cast<int>(size.cx);
}

void DrawPlainViewText(const ProjektInfo* project, HDC dc, int x, int y, const char* text, int bold, COLORREF colour) {
  if (text == nullptr) return;
  HWND window = GetProjectViewWindow(project);
  // A given DC is enough; the window is needed only to borrow one.
  if (dc == nullptr && window == nullptr) return;
  HDC own = dc == nullptr ? ::GetDC(window) : nullptr;
  HDC target = dc != nullptr ? dc : own;
  const int oldMode = ::SetBkMode(target, TRANSPARENT);
  const COLORREF oldColour = ::SetTextColor(target, colour);
  HGDIOBJ oldFont = ::SelectObject(target, GetViewFont(bold < 0 ? 1 : 0));
  ViewTextOut(target, x, y, text, static_cast<int>(std::strlen(text)), project);
  ::SelectObject(target, oldFont);
  ::SetTextColor(target, oldColour);
  ::SetBkMode(target, oldMode);
  if (own != nullptr) ::ReleaseDC(window, own);
}

namespace {
void InvertPart(HDC dc, int l, int t, int r, int b) {
  // Skips empty parts, so InvertRectDifference can pass two equal edges without checking them
  // first.
  if (r > l && b > t) ::PatBlt(dc, l, t, r - l, b - t, DSTINVERT);
}
}  // namespace

void InvertRectDifference(HDC dc, const RECT& a, const RECT& b) {
  if (dc == nullptr) return;
  // The symmetric difference of two rectangles is the union of the
  // horizontal bands each cut by the other's span; every pixel in exactly
  // one of them is inverted once.
  int ys[4] = {static_cast<int>(a.top), static_cast<int>(a.bottom), static_cast<int>(b.top),
               static_cast<int>(b.bottom)};
  // The four sorted edges bound at most three bands, and no rectangle begins or ends inside one,
  // so each band is wholly in or out of either rectangle. Shared edges give bands of no height,
  // which are skipped.
  std::sort(ys, ys + 4);
  for (int i = 0; i < 3; ++i) {
    const int t = ys[i], bo = ys[i + 1];
    if (bo <= t) continue;
    // A rectangle without width counts as absent, so the band is then treated as belonging to the
    // other one alone.
    const bool inA = t >= a.top && bo <= a.bottom && a.right > a.left;
    const bool inB = t >= b.top && bo <= b.bottom && b.right > b.left;
    if (inA && inB) {
      // Spans that don't overlap, or only touch, share no pixel, so both are inverted whole.
      if (a.right <= b.left || b.right <= a.left) {
        InvertPart(dc, a.left, t, a.right, bo);
        InvertPart(dc, b.left, t, b.right, bo);
      } else {
        // With overlapping spans only the strips between the two left and the two right edges
        // differ: spans 0..10 and 4..14 invert 0..4 and 10..14, and 4..10 stays untouched.
        InvertPart(dc, std::min(a.left, b.left), t, std::max(a.left, b.left), bo);
        InvertPart(dc, std::min(a.right, b.right), t, std::max(a.right, b.right), bo);
      }
    } else if (inA) {
      InvertPart(dc, a.left, t, a.right, bo);
    } else if (inB) {
      InvertPart(dc, b.left, t, b.right, bo);
    }
  }
}

}  // namespace rx
