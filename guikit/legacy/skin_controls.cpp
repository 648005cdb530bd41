/*
 * Builds faders, meters, texts, buttons and knobs from rectangles in the skin description. Faders,
 * meters and texts go through CreateAndPlace, buttons and knobs through CreateOnOneByOne; a
 * control without a window gets a 1 x 1 one first, and the rectangle lookup then decides whether
 * it is placed and given its pictures. The scaled controls add a fixed order: track geometry from
 * the raw key, then the scale measured along that track, then the setup, which needs both. Nothing
 * is kept here between calls; all state lives in the controls.
 */
#include "guikit/legacy/skin_controls.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "guikit/framework/skin_data.h"
#include "guikit/legacy/bitmap_windows.h"
#include "guikit/legacy/skin_description.h"
#include "guikit/legacy/jon_knob.h"
#include "guikit/legacy/jn_unibutton.h"
#include "platform/ui/win/messages.h"

namespace rx {
namespace {

constexpr DWORD kControlStyle = WS_CHILD | 0x10000120;

// Creates the window, reads and places the rectangle. False when the key
// is missing: the control stays a 1 x 1 window at the origin.
bool CreateAndPlace(CStatic* control, DWORD style, int id, CWnd* parent, const char* section, const char* key,
                    const POINT* offset, bool framed, RECT* placed) {
  if (!control) return false;
  // Style, id and parent count only when the window is made here; an existing window keeps its own
  // and is merely placed again.
  if (!control->GetSafeHwnd() && !control->Create("", style, RECT{0, 0, 1, 1}, parent, UINT(id))) return false;
  RECT r{};
  // On failure *placed is not written, so callers must return before their Setup. A window from an
  // earlier call keeps its old place and size.
  if (ReadSkinControlRect(section, key, offset, &r) != 1) return false;
  // The pictures are cut at the skin rectangle either way: they are
  // pictures of the whole module, frame included.
  if (framed) {
    PlaceAtSkinRect(control, r, FALSE, FALSE);
  } else {
    control->MoveWindow(&r, FALSE);
  }
  *placed = r;
  return true;
}

// The key's numbers without the caller's offset. The scale points are read from the skin without
// it too, so track and points must be compared in these coordinates. Callers come here only after
// CreateAndPlace has found the key.
RECT RawKey(const char* section, const char* key) {
  int v[4];
  GetSkinValues(section, key, v);
  return RECT{v[0], v[1], v[2], v[3]};
}

// Track positions of the skin's scale points, which may lie anywhere.
int AlongTrack(int position, const SkinTrack& track) {
  // Distance from the track's zero point, growing to the right or, on a vertical track, upwards:
  // with origin 205 a point at y 55 becomes 150. The subtraction is done in 64 bits because a
  // point may be any int, and the clamp makes the result fit an int again.
  const int64_t p = track.horizontal ? int64_t(position) - track.origin : int64_t(track.origin) - position;
  return int(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
}

// The scale of key K with positions measured along the track.
void LoadTrackScale(CScale* scale, const char* section, const char* key, const SkinTrack& track) {
  std::vector<int> positions;
  std::vector<float> values;
  // Must come before SetPoints, which is where the range takes effect and the points are stretched
  // to it.
  scale->SetPositionRange(0, track.length);
  // Without points SetPoints is not called, so a new scale stays unprepared; CreateSkinScaledFader
  // then starts at position 0.
  if (!LoadScalePoints(section, key, &positions, &values, nullptr)) return;
  for (int& p : positions) p = AlongTrack(p, track);
  scale->SetPoints(positions.data(), values.data(), int(positions.size()), 1);
}

void FaderFromSkin(JN_Fader* fader, const char* key, int id, int maximum, int defaultValue, int value,
                   int thumbWidth, int thumbHeight, int flags, CWnd* parent, const char* section, const CDIB* track,
                   const CDIB* thumbStrip, const POINT* offset, bool framed) {
  RECT r{};
  if (!CreateAndPlace(fader, kControlStyle, id, parent, section, key, offset, framed, &r)) return;
  fader->SetupFromPictures(id, maximum, defaultValue, value, parent, track, thumbStrip, flags, r.left, r.top,
                           r.right, r.bottom, thumbWidth, thumbHeight);
}

void MeterFromSkin(JN_PeakMeterCtrl* meter, const char* key, int id, int fullScale, int flags, CWnd* parent,
                   const char* section, const CDIB* unlit, const CDIB* lit, const POINT* offset, bool framed,
                   const char* blockKey) {
  RECT r{};
  if (!CreateAndPlace(meter, kControlStyle, id, parent, section, key, offset, framed, &r)) return;
  meter->Setup(id, fullScale, unlit, lit, flags, r.left, r.top, r.right, r.bottom);
  if (blockKey) {
    int v[4];
    // Only the first number of the block key is used. Without the key SetBlocks is not called at
    // all.
    if (GetSkinValues(section, blockKey, v)) meter->SetBlocks(v[0]);
  }
}

bool SkinRectInReach(const RECT& r) {
  // The limit itself still passes: 65536 is accepted, 65537 is not. Each side is tested alone; the
  // sides are not compared with each other.
  for (const LONG side : {r.left, r.top, r.right, r.bottom})
    if (side < -kSkinCoordinateLimit || side > kSkinCoordinateLimit) return false;
  return true;
}

}  // namespace

int ReadSkinControlRect(const char* section, const char* key, const POINT* offset, RECT* rect) {
  if (!rect) return 0;
  const int found = GetSkinRect(section, key, rect);
  if (found != 1) return found;
  if (offset) MoveSkinRect(rect, offset->x, offset->y);
  // The test follows the move, so the offset counts too: a side at 65530 moved by 10 ends at 65540
  // and is refused. The moved values stay in *rect even then, so callers must go by the result.
  return SkinRectInReach(*rect) ? 1 : 0;
}

// The track is the way the thumb's middle can travel, so the thumb's size comes off the length and
// half of it off the origin. A key of 10, 20, 40, 220 with a 20 x 30 thumb leaves 10 across and
// 170 down: vertical, length 170, position 0 at y 220 - 15 = 205. Equal lengths count as vertical.
SkinTrack FaderTrackOf(const RECT& raw, int thumbWidth, int thumbHeight) {
  const int across = (raw.right - raw.left) - thumbWidth;
  const int down = (raw.bottom - raw.top) - thumbHeight;
  if (down < across) return SkinTrack{true, across, raw.left + thumbWidth / 2};
  return SkinTrack{false, down, raw.bottom - thumbHeight / 2};
}

// A meter has no thumb, so the bar uses the whole longer side. A key of 10, 20, 18, 120 gives a
// vertical track of length 100 whose position 0 is the bottom edge, 120; a square is vertical as
// well.
SkinTrack MeterTrackOf(const RECT& raw) {
  if (raw.bottom - raw.top < raw.right - raw.left) return SkinTrack{true, raw.right - raw.left, raw.left};
  return SkinTrack{false, raw.bottom - raw.top, raw.bottom};
}

void CreateSkinFader(JN_Fader* fader, const char* key, int id, int maximum, int defaultValue, int value,
                     int thumbWidth, int thumbHeight, int flags, CWnd* parent, const char* section,
                     const CDIB* track, const CDIB* thumbStrip, const POINT* offset) {
  FaderFromSkin(fader, key, id, maximum, defaultValue, value, thumbWidth, thumbHeight, flags, parent, section, track,
                thumbStrip, offset, false);
}

void CreateSkinFaderFramed(JN_Fader* fader, const char* key, int id, int maximum, int defaultValue, int value,
                           int thumbWidth, int thumbHeight, int flags, CWnd* parent, const char* section,
                           const CDIB* track, const CDIB* thumbStrip, const POINT* offset) {
  FaderFromSkin(fader, key, id, maximum, defaultValue, value, thumbWidth, thumbHeight, flags, parent, section, track,
                thumbStrip, offset, true);
}

void CreateSkinScaledFader(CScaledFader* fader, const char* key, int id, float value, int thumbWidth,
                           int thumbHeight, int flags, CWnd* parent, const char* section, const CDIB* track,
                           const CDIB* thumbStrip, const POINT* offset, bool framed) {
  RECT r{};
  if (!CreateAndPlace(fader, kControlStyle, id, parent, section, key, offset, framed, &r)) return;
  // Taken from the raw key and not from r, which already carries the offset that the scale points
  // lack.
  const SkinTrack t = FaderTrackOf(RawKey(section, key), thumbWidth, thumbHeight);
  // The geometry overrules the caller's direction flag; otherwise the thumb could move along one
  // axis while the scale was measured along the other.
  flags = t.horizontal ? (flags | JN_Fader::kHorizontal) : (flags & ~JN_Fader::kHorizontal);
  LoadTrackScale(fader, section, key, t);
  // The value becomes a track position, so the scale has to be loaded by now. On a 170 pixel track
  // with a scale running evenly from 0 to 100, the value 50 starts at 85. The same position serves
  // as default and as start.
  const int p = fader->IsPrepared() ? fader->PositionAt(value) : 0;
  fader->SetupFromPictures(id, t.length, p, p, parent, track, thumbStrip, flags, r.left, r.top, r.right, r.bottom,
                           thumbWidth, thumbHeight);
}

void CreateSkinScaledFaderFramed(CScaledFader* fader, const char* key, int id, float value, int thumbWidth,
                                 int thumbHeight, int flags, CWnd* parent, const char* section, const CDIB* track,
                                 const CDIB* thumbStrip, const POINT* offset) {
  CreateSkinScaledFader(fader, key, id, value, thumbWidth, thumbHeight, flags, parent, section, track, thumbStrip,
                        offset, true);
}

void CreateSkinMeter(JN_PeakMeterCtrl* meter, const char* key, int id, int fullScale, int flags, CWnd* parent,
                     const char* section, const CDIB* unlit, const CDIB* lit, const POINT* offset) {
  MeterFromSkin(meter, key, id, fullScale, flags, parent, section, unlit, lit, offset, false, nullptr);
}

void CreateSkinMeterFramed(JN_PeakMeterCtrl* meter, const char* key, int id, int fullScale, int flags, CWnd* parent,
                           const char* section, const CDIB* unlit, const CDIB* lit, const POINT* offset) {
  // Built before the control is looked up, so a null key has to be replaced here: std::string must
  // not be made from a null pointer.
  const std::string blocks = std::string(key ? key : "") + "Blocks";
  MeterFromSkin(meter, key, id, fullScale, flags, parent, section, unlit, lit, offset, true, blocks.c_str());
}

void CreateSkinScaledMeter(CScaledPeakMeter* meter, const char* key, int id, int flags, CWnd* parent,
                           const char* section, const CDIB* unlit, const CDIB* lit, const POINT* offset,
                           const char* blockKey, bool framed) {
  RECT r{};
  if (!CreateAndPlace(meter, kControlStyle, id, parent, section, key, offset, framed, &r)) return;
  const SkinTrack t = MeterTrackOf(RawKey(section, key));
  flags = t.horizontal ? (flags | JN_PeakMeterCtrl::kHorizontal) : (flags & ~JN_PeakMeterCtrl::kHorizontal);
  LoadTrackScale(meter, section, key, t);
  // The full scale is the track length, so the meter counts in pixels, the same unit as the
  // positions of its scale.
  meter->Setup(id, t.length, unlit, lit, flags, r.left, r.top, r.right, r.bottom);
  // A given blockKey is the complete key name; only the fallback appends the suffix, so key
  // "Level" reads "LevelBlocks".
  const std::string blocks = blockKey ? std::string(blockKey) : std::string(key ? key : "") + "Blocks";
  int v[4];
  if (GetSkinValues(section, blocks.c_str(), v)) meter->SetBlocks(v[0]);
}

void CreateSkinScaledMeterFramed(CScaledPeakMeter* meter, const char* key, int id, int flags, CWnd* parent,
                                 const char* section, const CDIB* unlit, const CDIB* lit, const POINT* offset) {
  CreateSkinScaledMeter(meter, key, id, flags, parent, section, unlit, lit, offset, nullptr, true);
}

void ReadSkinTextStyle(const char* section, const char* key, COLORREF* colour, int* height) {
  const std::string k = key ? key : "";
  int v[4];
  // Colour and height are independent, and either pointer may be null. A colour of 300, 0, 0
  // leaves *colour as it was, and the height is still read. The length tests come before the
  // lookups and keep the joined names to at most 254 and 253 characters.
  if (k.size() < 250 && colour && GetSkinValues(section, (k + "Color").c_str(), v) && v[0] >= 0 && v[0] <= 255 &&
      v[1] >= 0 && v[1] <= 255 && v[2] >= 0 && v[2] <= 255)
    *colour = RGB(v[0], v[1], v[2]);
  if (k.size() <= 247 && height && GetSkinValues(section, (k + "Height").c_str(), v) && v[0] >= 1 && v[0] <= 99)
    *height = v[0];
}

void CreateSkinStatic(JN_Static* text, const char* key, int id, const char* caption, int height, COLORREF colour,
                      DWORD style, int flags, CWnd* parent, const char* section, const CDIB* background,
                      const POINT* offset, bool framed) {
  // The two constants differ only in bit 0x100, which is set when flags carries kNotify. The
  // caller's style is added to either.
  const DWORD windowStyle = WS_CHILD | style | ((flags & JN_Static::kNotify) ? 0x10000120u : 0x10000020u);
  RECT r{};
  if (!CreateAndPlace(text, windowStyle, id, parent, section, key, offset, framed, &r)) return;
  // The parameters are the defaults: the skin overwrites them where it has valid entries, so this
  // must precede Setup.
  ReadSkinTextStyle(section, key, &colour, &height);
  text->Setup(id, caption, height, colour, flags, background, r.left, r.top, r.right, r.bottom);
}

void CreateSkinStaticFramed(JN_Static* text, const char* key, int id, const char* caption, int height,
                            COLORREF colour, DWORD style, int flags, CWnd* parent, const char* section,
                            const CDIB* background, const POINT* offset) {
  CreateSkinStatic(text, key, id, caption, height, colour, style, flags, parent, section, background, offset, true);
}

}  // namespace rx


namespace rx {
namespace {

// True when the control has a window afterwards, made now or earlier. The skin key is not looked
// at here, so a missing key still leaves a window behind.
bool CreateOnOneByOne(CStatic* control, int id, CWnd* parent) {
  if (!control) return false;
  if (control->GetSafeHwnd()) return true;
  return control->Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{0, 0, 1, 1}, parent, UINT(id)) != FALSE;
}

int ButtonAt(JN_UniButton* button, const char* key, int id, int flags, const CDIB* hover, CWnd* parent,
             const char* section, const CDIB* normal, const CDIB* down, const POINT* offset, bool clientRect) {
  // 0 is also the result after a complete setup, so callers cannot read it as success or failure.
  if (!CreateOnOneByOne(button, id, parent)) return 0;
  RECT r{};
  const int found = ReadSkinControlRect(section, key, offset, &r);
  if (found != 1) return found;
  if (clientRect) {
    button->MoveWindow(&r, TRUE);
  } else {
    PlaceAtSkinRectMetrics(button, r, TRUE, FALSE);
  }
  // The setup and the hover picture get the skin rectangle in both modes; only the placement of
  // the window differs.
  button->SetupFromDIBs(id, normal, down, "", flags, nullptr, nullptr, nullptr, r.left, r.top, r.right, r.bottom,
                        nullptr);
  button->SetHoverImage(hover, r.left, r.top, r.right, r.bottom);
  return 0;
}

}  // namespace

void MoveControlToRect(CWnd* window, const RECT& rect, BOOL repaint, BOOL belowCaption) {
  if (!window || !window->GetSafeHwnd()) return;
  // Only the top moves, the size stays: 10, 20, 110, 50 below a 19 pixel caption becomes a 100 x
  // 30 window at (10, 39).
  const int dy = belowCaption ? kSkinCaption : 0;
  window->MoveWindow(rect.left, rect.top + dy, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

int CreateSkinUniButton(JN_UniButton* button, const char* key, int id, int flags, const CDIB* hover, CWnd* parent,
                        const char* section, const CDIB* normal, const CDIB* down, const POINT* offset) {
  return ButtonAt(button, key, id, flags, hover, parent, section, normal, down, offset, false);
}

int CreateSkinUniButtonClientRect(JN_UniButton* button, const char* key, int id, int flags, const CDIB* hover,
                                  CWnd* parent, const char* section, const CDIB* normal, const CDIB* down,
                                  const POINT* offset) {
  return ButtonAt(button, key, id, flags, hover, parent, section, normal, down, offset, true);
}

void ApplySkinButtonText(JN_UniButton* button, const char* section, const char* prefix, COLORREF colour,
                         int height) {
  const std::string p = prefix ? prefix : "";
  int v[4];
  if (GetSkinValues(section, (p + "Color").c_str(), v) && v[0] >= 0 && v[0] <= 255 && v[1] >= 0 && v[1] <= 255 &&
      v[2] >= 0 && v[2] <= 255)
    colour = RGB(v[0], v[1], v[2]);
  // The colour is set even when the skin has no entry, then with the caller's default.
  if (button && p.size() < 250) button->SetTextColor(colour);
  // Unlike the colour, the height is touched only when its key exists: an entry of 120 gives the
  // default height, a missing key leaves the button's own.
  if (button && p.size() <= 247 && GetSkinValues(section, (p + "Height").c_str(), v))
    button->SetFontHeight(v[0] >= 1 && v[0] <= 99 ? v[0] : height);
}

int CreateSkinUniButtonWithText(JN_UniButton* button, const char* key, int id, int flags, COLORREF colour,
                                int height, const CDIB* hover, CWnd* parent, const char* section, const CDIB* normal,
                                const CDIB* down, const POINT* offset) {
  const int result = CreateSkinUniButtonClientRect(button, key, id, flags, hover, parent, section, normal, down,
                                                   offset);
  // Runs whatever the lookup returned, so a button without a rectangle still gets its text colour.
  ApplySkinButtonText(button, section, key, colour, height);
  return result;
}

void CreateSkinKnob(CJonKnob* knob, const char* key, int id, int value, CWnd* owner, const char* section,
                    const CDIB* source, const POINT* offset) {
  if (!CreateOnOneByOne(knob, id, owner)) return;
  RECT r{};
  if (ReadSkinControlRect(section, key, offset, &r) != 1) return;
  PlaceAtSkinRect(knob, r, TRUE, FALSE);
  // The value is narrowed to short, so it must fit one. The rectangle passed on is the one from
  // the skin, not the window's place past the frame.
  knob->SetupFromDIB(id, 240, short(value), source, short(value), owner, CJonKnob::kAngle, r.left, r.top, r.right,
                     r.bottom);
  ApplySkinKnobColours(knob, section, key, RGB(0, 0, 100), RGB(100, 0, 0));
}

void CreateSkinKnobEx(CJonKnob* knob, const char* key, int id, int value, CWnd* owner, const char* section,
                      const CDIB* source, int flags, const POINT* offset, int unused) {
  (void)unused;
  // Without the film strip flag the other flags are dropped, as CreateSkinKnob passes its own drag
  // mode.
  if (!(flags & CJonKnob::kFilmstrip)) {
    CreateSkinKnob(knob, key, id, value, owner, section, source, offset);
    return;
  }
  if (!CreateOnOneByOne(knob, id, owner)) return;
  char name[kSkinTextSize] = {};
  RECT r{};
  int columns = 1, rows = 1;
  // Here the key names a section of its own; section and source are not used on this path. TRUE
  // adds that section's offset, and the caller's offset is added after it. Columns and rows stay 1
  // unless the skin gives two positive counts.
  if (GetSkinBitmapElement(key, name, &r, &columns, &rows, TRUE) != 1) return;
  if (offset) MoveSkinRect(&r, offset->x, offset->y);
  // This path does not pass through ReadSkinControlRect, so the coordinate limit has to be applied
  // here.
  if (!SkinRectInReach(r)) return;
  PlaceAtSkinRect(knob, r, TRUE, FALSE);
  knob->SetupFilmstrip(id, 240, short(value), name, short(value), owner, flags, columns, rows);
}

}  // namespace rx
