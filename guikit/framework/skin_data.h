#pragma once
// Numbers of the skin description ("Surface.ini" in the bitmaps folder):
// control rectangles and sizes that skinned windows read, and the crop that
// cuts their backgrounds out of the skin pictures.
//
// The description is read once, at the first number lookup, and kept for the
// rest of the run, so that painting never touches the disk. User-interface
// thread only.
#include <string>

#include "guikit/framework/dib.h"
#include "guikit/skin/skin_pictures.h"
#include "platform/ui/wintypes.h"

namespace rx {

// Makes destination a copy of the rectangle of source with the source's depth
// and palette (8 or 24 bits). 1 on success; 0 for a null destination, an
// empty rectangle or one reaching beyond the source (destination unchanged).
int CropDIB(CQV_DIB* destination, const CQV_DIB& source, int left, int top, int right, int bottom);

// The folder of the skin pictures and their description is the mixer's
// (GetBitmapsFolder): the "bitmaps" folder beside the program unless set.
// Setting it drops the description read so far; an empty folder returns to
// the program's own.
void SetSkinFolder(const std::string& folder);
// The next lookup reads the description file again (it may have been
// edited since it was read).
void ReloadSkinDescription();
std::string GetSkinDescriptionPath();

// Up to four comma-separated integers of the key (runs of commas count as
// one; missing fields 0). 1 when the key exists with a value; else the values
// are 0, 0, 1, 1 and 0 is returned.
int GetSkinValues(const char* section, const char* key, int values[4]);
// The same reading of one value text (at most 127 characters are looked at,
// as the lookup cuts longer values): 0 and 0, 0, 1, 1 for an empty text.
int ParseSkinValueText(const char* text, int values[4]);
// The key as left, top, right, bottom, moved by the section's
// "SectionOffset" when its bottom is above 0. 1 when the key was found.
int GetSkinRect(const char* section, const char* key, RECT* rect);
// Moves the rectangle by (dx, dy); sides that would pass the 32-bit range
// stop at its end, so a hostile skin value cannot wrap a rectangle round.
void MoveSkinRect(RECT* rect, int dx, int dy);

}  // namespace rx
