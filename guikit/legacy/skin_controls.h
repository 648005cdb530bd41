#pragma once
// The rack modules' older controls made straight from the skin description:
// each control is a key of the module's section holding its rectangle; its
// pictures are cut out of the module's full-size skin pictures there. The
// framed variants move the rectangle past the skin frame (-3, -3).
//
// All functions create the window at (0, 0, 1, 1) first and stop there when
// the key is missing. User-interface thread only.
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/old_fader.h"
#include "guikit/legacy/old_meter.h"

namespace rx {

// Skin coordinates beyond this are a damaged description, not a layout: no
// module picture or window reaches them.
inline constexpr int kSkinCoordinateLimit = 1 << 16;
// The key's rectangle (with "SectionOffset") moved by the offset: 1 when
// found and every side within kSkinCoordinateLimit, which keeps the
// controls' track and frame arithmetic far from overflowing; else 0 and
// the caller treats the key as missing.
[[nodiscard]] int ReadSkinControlRect(const char* section, const char* key, const POINT* offset, RECT* rect);

void CreateSkinFader(JN_Fader* fader, const char* key, int id, int maximum, int defaultValue, int value,
                     int thumbWidth, int thumbHeight, int flags, CWnd* parent, const char* section,
                     const CDIB* track, const CDIB* thumbStrip, const POINT* offset);
void CreateSkinFaderFramed(JN_Fader* fader, const char* key, int id, int maximum, int defaultValue, int value,
                           int thumbWidth, int thumbHeight, int flags, CWnd* parent, const char* section,
                           const CDIB* track, const CDIB* thumbStrip, const POINT* offset);
// The fader's positions are pixels along the track, its scale maps them to
// values; the start value is in the scale's unit.
void CreateSkinScaledFader(CScaledFader* fader, const char* key, int id, float value, int thumbWidth,
                           int thumbHeight, int flags, CWnd* parent, const char* section, const CDIB* track,
                           const CDIB* thumbStrip, const POINT* offset, bool framed = false);
void CreateSkinScaledFaderFramed(CScaledFader* fader, const char* key, int id, float value, int thumbWidth,
                                 int thumbHeight, int flags, CWnd* parent, const char* section, const CDIB* track,
                                 const CDIB* thumbStrip, const POINT* offset);
void CreateSkinMeter(JN_PeakMeterCtrl* meter, const char* key, int id, int fullScale, int flags, CWnd* parent,
                     const char* section, const CDIB* unlit, const CDIB* lit, const POINT* offset);
void CreateSkinMeterFramed(JN_PeakMeterCtrl* meter, const char* key, int id, int fullScale, int flags, CWnd* parent,
                           const char* section, const CDIB* unlit, const CDIB* lit, const POINT* offset);
void CreateSkinScaledMeter(CScaledPeakMeter* meter, const char* key, int id, int flags, CWnd* parent,
                           const char* section, const CDIB* unlit, const CDIB* lit, const POINT* offset,
                           const char* blockKey, bool framed = false);
void CreateSkinScaledMeterFramed(CScaledPeakMeter* meter, const char* key, int id, int flags, CWnd* parent,
                                 const char* section, const CDIB* unlit, const CDIB* lit, const POINT* offset);
// "<key>Color" (0..255 each) and "<key>Height" (1..99); each stored only
// when found and in range.
void ReadSkinTextStyle(const char* section, const char* key, COLORREF* colour, int* height);
void CreateSkinStatic(JN_Static* text, const char* key, int id, const char* caption, int height, COLORREF colour,
                      DWORD style, int flags, CWnd* parent, const char* section, const CDIB* background,
                      const POINT* offset, bool framed = false);
void CreateSkinStaticFramed(JN_Static* text, const char* key, int id, const char* caption, int height,
                            COLORREF colour, DWORD style, int flags, CWnd* parent, const char* section,
                            const CDIB* background, const POINT* offset);

// The track geometry the scaled controls take from their raw skin key:
// horizontal when the free length down is smaller, its length and the skin
// position that is track position 0.
struct SkinTrack {
  bool horizontal = false;
  int length = 0;
  int origin = 0;
};
[[nodiscard]] SkinTrack FaderTrackOf(const RECT& raw, int thumbWidth, int thumbHeight);
[[nodiscard]] SkinTrack MeterTrackOf(const RECT& raw);

}  // namespace rx

namespace rx {

class JN_UniButton;
class CJonKnob;

// Moves the window to the rectangle, 19 pixels lower below a caption.
void MoveControlToRect(CWnd* window, const RECT& rect, BOOL repaint, BOOL belowCaption);
// The button at the key's rectangle in window coordinates of a framed
// dialog (moved by the dialog frame). The result of the rectangle lookup
// when it is not 1, else 0.
int CreateSkinUniButton(JN_UniButton* button, const char* key, int id, int flags, const CDIB* hover, CWnd* parent,
                        const char* section, const CDIB* normal, const CDIB* down, const POINT* offset);
// The same with the rectangle in client coordinates of the parent.
int CreateSkinUniButtonClientRect(JN_UniButton* button, const char* key, int id, int flags, const CDIB* hover,
                                  CWnd* parent, const char* section, const CDIB* normal, const CDIB* down,
                                  const POINT* offset);
// "<prefix>Color" (default colour unless all three lie in 0..255) and
// "<prefix>Height" (1..99, else the default height when found).
void ApplySkinButtonText(JN_UniButton* button, const char* section, const char* prefix, COLORREF colour, int height);
int CreateSkinUniButtonWithText(JN_UniButton* button, const char* key, int id, int flags, COLORREF colour,
                                int height, const CDIB* hover, CWnd* parent, const char* section, const CDIB* normal,
                                const CDIB* down, const POINT* offset);
// The knob at the key's rectangle (past the frame), maximum 240, angle
// dragging; pointer colours from the skin.
void CreateSkinKnob(CJonKnob* knob, const char* key, int id, int value, CWnd* owner, const char* section,
                    const CDIB* source, const POINT* offset);
// With flag 0x400 a film strip named by the key's own section
// ("BitmapName", "rcPlacement", "NumFramesXY"); otherwise CreateSkinKnob.
void CreateSkinKnobEx(CJonKnob* knob, const char* key, int id, int value, CWnd* owner, const char* section,
                      const CDIB* source, int flags, const POINT* offset, int unused);

}  // namespace rx
