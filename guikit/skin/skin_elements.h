#pragma once
// The mixer skin library's smaller services that the older knob and the
// colour dialog use: skin elements (images by id) drawn at a point, a title
// entry for popup menus, and the two knob helpers (whether a drag turns the
// knob by angle, and the fraction of a turn a mouse offset stands for).
//
// User-interface thread only.
#include <functional>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/wintypes.h"

namespace rx {

// Gives the library the image of an element id (the library owns the
// bitmap and deletes the one it replaces); null removes the element.
void RegisterSkinElement(int id, HBITMAP bitmap);
// Draws the element at (x, y) and writes its size. FALSE, with nothing
// drawn and the outputs unchanged, when no image has that id.
BOOL DrawSkinElement(int id, HDC dc, int x, int y, int* width, int* height);
// A skinned button of `width` x `height` at (x, y) in a state: 0 normal,
// 1 checked or pressed, 2 checked and pressed, 4 under the mouse. The
// element's image is the face; pressed states frame it sunken, the mouse
// state raised. FALSE, with nothing drawn, when no image has that id.
BOOL PaintSkinButton(HDC dc, int element, int x, int y, int width, int height, int state);

// The tools window's tool mode (0 to 5), which the project windows' six
// tool-mode buttons show.
[[nodiscard]] int GetToolModeIndex();
void SetToolModeIndex(int mode);

// Puts a disabled title entry at the top of the popup: the title text, or
// without one the text of the menu's first item (at most 100 characters).
// A picture name gives the title that picture's name as its text: the
// layer's popups draw no pictures in menu titles.
BOOL SetMenuTitle(HMENU menu, const char* title, const char* pictureName);

// The settings word "Flags4" comes from the shell's settings, above this
// library: the toolkit tells where to read it. Without a source it is 0.
void SetKnobSettingsSource(std::function<UINT()> flags4);
// 1 when bit 0x200 of "Flags4" is clear, else 0.
[[nodiscard]] int IsKnobAngleModeOn();
// 0.5 for (0, 0); else 0.5 + atan2(dx, -dy) / 2 pi for an endless knob and
// 0.5 + atan2(dx, -dy) x 3 / 5 pi otherwise.
[[nodiscard]] double KnobFractionFromOffset(int dx, int dy, BOOL endless);

}  // namespace rx
