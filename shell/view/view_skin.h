#pragma once
// The elements of the arrangement skin the project windows draw by number:
// the ruler strip (27), the track-header column (19), the pane margins
// (33 below the lanes, 77 at their right) with the section bars in them
// (52, 53), and the marker glyphs (36 plain, 37 CD pause, 38 / 39 punch in
// and out, 63 CD track, 64 CD sub-index, 122 "C", 130 "A0" / "A1"). An
// element the arrangement skin ("vip.ini" of the chosen skin) gives a
// picture is drawn and sized from the skin's element table; the others are
// the built-in elements below: small keyed pictures, drawn with their key
// colour left out. The skin's text colours are its own (GetSkinTextColour).
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "engine/services/cd_markers.h"
#include "engine/recording/punch_markers.h"
#include "platform/ui/wintypes.h"

namespace rx {

inline constexpr int kSkinRuler = 27;
inline constexpr int kSkinTrackHeader = 19;
inline constexpr int kSkinPaneBottomMargin = 33;
inline constexpr int kSkinPaneRightMargin = 77;
inline constexpr int kSkinCaptionStrip = 72;  // the window's caption strip with its range display
inline constexpr int kGlyphMarker = 36;
inline constexpr int kGlyphCdPause = 37;
inline constexpr int kGlyphPunchIn = 38;
inline constexpr int kGlyphPunchOut = 39;
inline constexpr int kGlyphCdTrack = 63;
inline constexpr int kGlyphCdIndex = 64;
inline constexpr int kGlyphC = 122;
inline constexpr int kGlyphA = 130;
inline constexpr int kSkinPositionBar = 52;  // the position section bar in the bottom margin
inline constexpr int kSkinValueBar = 53;     // the value section bar in the right margin
inline constexpr int kSkinBarOutsideText = 58;

// MarkerTypeBits the glyph choice reads (the CD marker bits' own names).
inline constexpr uint32_t kMarkerCdTrack = kMarkerCdTrackStart;
inline constexpr uint32_t kMarkerCdIndex = kMarkerCdSubIndex;

struct SkinSize {
  int width = 0, height = 0;
};
// The size of variant `variant` of element `id`; 0 x 0 for none.
[[nodiscard]] SkinSize GetViewSkinPart(int id, int variant = 0);
// The box of element `id` placed at (x, y): a section bar's insets in its
// margin (left and top are taken from the margin's far edges, right and
// bottom from its near ones). FALSE, an empty box, for an element without one.
BOOL GetSkinElementRect(int id, RECT* out, int x, int y, int variant = 0);
// The height a minimised track's lane keeps (its title strip); 0 when the
// skin gives none, and minimised lanes then keep their normal share.
[[nodiscard]] int GetSkinMinTrackHeight();
// The default height of a track's lane the skin asks for; 0 when it has none.
[[nodiscard]] int GetSkinDefaultTrackHeight();
// The colours a skin may give the objects by index: 7 the labels'
// background, 8 that of the state and loop tags, 9 the volume and fade
// curves, 10 the frame at width 3 of a flagged object (and the selected
// objects then keep their own colours). -1 for a colour the skin leaves
// unset; -2 in 7 or 8 asks for the object's own background colours.
inline constexpr int kViewSkinColourCount = 16;
inline constexpr COLORREF kSkinColourUnset = static_cast<COLORREF>(-1);
inline constexpr COLORREF kSkinColourObjectBack = static_cast<COLORREF>(-2);
inline constexpr int kSkinColourLabelBack = 7;
inline constexpr int kSkinColourStateBack = 8;
inline constexpr int kSkinColourCurves = 9;
inline constexpr int kSkinColourFrame = 10;
[[nodiscard]] COLORREF GetViewSkinColour(int n);
void SetViewSkinColour(int n, COLORREF colour);
// The skin's style flags the lanes read: bit 0 lane colours by track parity
// ("alternatingtrackcolor"), bit 1 flat lanes ("disablegradients": a
// gradient's bottom takes its top colour).
inline constexpr uint32_t kViewSkinAlternating = 0x1;
inline constexpr uint32_t kViewSkinFlatLanes = 0x2;
[[nodiscard]] bool ViewSkinAlternatesTracks();
[[nodiscard]] bool ViewSkinFlat();
void SetViewSkinFlags(uint32_t flags);
// Gives element `id` (variant 0) of the arrangement skin a picture whose
// pixels of colour `key` stay transparent; null gives the built-in element
// back. The bitmap's pixels go into the skin's element table and the bitmap
// is deleted.
void SetViewSkinElement(int id, HBITMAP bitmap, COLORREF key);
// The same for size variant `variant` of a picture holding `parts` states
// side by side (each state the picture's width / parts wide).
void SetViewSkinElementParts(int id, int variant, HBITMAP bitmap, COLORREF key, int parts);
// Draws state `part` of the element with its top-left at (left, top);
// FALSE, drawing nothing, for an element or state the skin does not have.
BOOL DrawSkinElementPart(int id, int variant, int part, HDC dc, int left, int top,
                         const ProjektInfo* project = nullptr);
// Inverts state `part` of the element into the DC with its top-left at
// the top-left of `within`, cut to `within`: each pixel of the picture that
// is not its key is XORed in, so a second call restores the DC. FALSE,
// changing nothing, for an element or state the skin does not have.
BOOL InvertSkinElementPart(int id, int variant, int part, HDC dc, const RECT& within,
                           const ProjektInfo* project = nullptr);
// The flags of element `id` a skin gives (0 for the built-in elements):
// 0x20000 on the ruler (27) asks for the skin's tick look.
inline constexpr uint32_t kSkinFlagRulerTicks = 0x20000;
[[nodiscard]] uint32_t GetSkinElementFlags(int id, int variant = 0);
void SetSkinElementFlags(int id, int variant, uint32_t flags);
// A skin without element `id` (its buttons stay hidden), or with it again.
void SetViewSkinElementMissing(int id, bool missing);
// Draws the element with its top-centre at (x, top), only the columns in
// [clipLeft, clipRight]. FALSE, drawing nothing, for an element the skin
// does not have.
BOOL DrawSkinElementClipped(int id, int variant, HDC dc, int x, int top, int clipLeft, int clipRight,
                            const ProjektInfo* project = nullptr);

// The background of a slider across `box`: the groove its knob runs in, a
// dark channel three pixels high through the box's middle with a light
// line under it, as if cut into the header. FALSE, drawing nothing,
// without a DC or for a box less than 3 pixels wide or 3 high.
inline constexpr COLORREF kSkinSliderGroove = 0x605850;
inline constexpr COLORREF kSkinSliderGrooveLight = 0xFFFFFF;
BOOL DrawSkinSliderBackground(HDC dc, const RECT& box, const ProjektInfo* project = nullptr);

// What a marker shows in the ruler.
struct MarkerGlyph {
  int element = kGlyphMarker;
  int variant = 0;
  COLORREF colour = 0;
  bool labelled = false;
};
// The glyph by the marker's kind; a name "C" or one beginning "A0" / "A1"
// gives a plain marker its own glyph; a glyph the skin lacks falls back to
// the plain one.
[[nodiscard]] MarkerGlyph ChooseMarkerGlyph(const MarkerListEntry* marker);

}  // namespace rx
