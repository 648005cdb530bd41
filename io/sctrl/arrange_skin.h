#pragma once
// The arrangement skin ("vip.ini" of the chosen arrangement skin): a table
// of elements by id (1..130) and variant (0, 1) with their pictures and
// rectangles, the style values of its window section with their defaults,
// and the accessors and the placing of an element for drawing.
//
// User-interface thread only.
#include <cstdint>
#include <string>

#include "io/sctrl/sctrl_pictures.h"

namespace rx {

inline constexpr int kSkinElementCount = 131;
inline constexpr int kSkinVariants = 2;

struct SkinElement {
  SctrlPicture* pictures[5] = {};
  RECT parts[5] = {};
  RECT bbox{}, bbox2{}, bbox3{};
  int32_t y_hide = 0;
  uint32_t flags = 0;  // low 6 bits alignment; 0x10000 given; 0x80000 fill the colour rectangle
  COLORREF text_colour = 0xFFFFFFFFu;
};

struct ArrangeSkin {
  SctrlPictureList pictures;
  SkinElement elements[kSkinElementCount][kSkinVariants];
  int32_t variant_count = kSkinVariants;
  int32_t trackheight_skin[9] = {};
  int32_t trackheight_minimized = 0, trackheight_initial = 0, trackheight_full = 50;
  uint32_t style_flags = 0;  // 0x1 alternating track colour, 0x2 no gradients, 0x4 allow clipping
  int32_t directxslot_gap = 5, midislot_offset = 0, midi_hide_audio_outdevice = 0, grayedpeakheight = 5;
  int32_t folder_colored_left_width = 0, folder_volume_offset = 0, dumb_pixels_above_markers = 7;
  int32_t use_bottom_right_corner_tile_offset = 1, draw_top_rightcorner = 0;
  int32_t captionxoffset = 20, captionyoffset = 0, menuxoffset = 10, menuxdelta = 60;
  COLORREF menubgcolor = 0xFFFFFFFFu, menufgcolor = 0xFFFFFFFFu, menubgcolorselected = 0xFFFFFFFFu,
           menufgcolorselected = 0xFFFFFFFFu;
  COLORREF clr_grayedpeak = 0xC8C8C8, tooltipcolor2 = 0xFFFFFFFFu, tooltipcolor3 = 0xFFFFFFFFu;
  COLORREF clr_objectname_background = 0xE1FFFF, clr_objectfx_background = 0xFFF0F0;
  COLORREF clr_object_topline = 0xFFFFFFFFu, clr_object_selection_frame = 0xFFFFFFFFu;
  COLORREF textcolor_global = 0xEBEBEB;
  COLORREF trackgapcolor[4] = {0xFFFFFFFFu, 0x73716F, 0xA39E9A, 0x43413F};
  COLORREF trackselectcolor = 0x0000FF;
};

inline constexpr uint32_t kSkinAllowClipping = 0x4;
inline constexpr uint32_t kSkinElementColourFill = 0x80000;

[[nodiscard]] ArrangeSkin& GetArrangeSkin();
// Clears the skin to its defaults and reads "vip.ini" of `folder` (the
// skin picture folder) or of its sub-folder `skinName` when one is named.
// 1 when a description was read.
int LoadArrangeSkin(const char* folder, const char* skinName);
void UnloadArrangeSkin();
// Element mode of the skin description reader on the skin given.
int ReadArrangeSkinText(ArrangeSkin* skin, const char* text, size_t length);

// Null for an id outside 1..130 or a variant outside 0..variant count - 1.
[[nodiscard]] SkinElement* GetSkinElement(int id, int variant);
// Element (id, variant) with a picture of `width` x `height` pixels
// (0xRRGGBB, rows from the top) that holds `parts` states side by side
// (1..5, each width / parts wide) as its pictures 0 .. parts - 1, the key
// colour left out where they are drawn. Null pixels take the element's
// pictures away. False for an element outside the table.
bool SetSkinElementPixels(int id, int variant, int width, int height, const uint32_t* pixels, COLORREF key,
                          int parts);
// The element (id, variant) when the skin gives it a picture 0 to draw;
// else null.
[[nodiscard]] const SkinElement* GetDrawnSkinElement(int id, int variant);
[[nodiscard]] COLORREF GetSkinTextColour(int id);
// The highest variant whose height threshold lies above the height (and
// whose element has a picture or a bbox origin when an id is given); 0
// otherwise.
[[nodiscard]] int SelectSkinVariantForHeight(int height, int id);
// Background, text, selected background, selected text; unset colours
// fall back to the given system colours and a selection drawn inverted.
void GetArrangeSkinMenuColours(COLORREF systemBack, COLORREF systemText, COLORREF out[4]);

// An element placed for drawing.
struct SkinItem {
  int x = 0, width = 0, y = 0, height = 0;
  int handle_width = 0;
  int id = 0;
  int variant = 0;
};
// Places element `id` at (x, y); with clipY other than -1 an item reaching
// below it is hidden whole, or cut at it with "allowclipping".
void PlaceSkinItem(SkinItem* item, int id, int x, int y, int clipY);

}  // namespace rx
