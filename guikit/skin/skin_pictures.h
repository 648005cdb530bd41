#pragma once
// The mixer's skin folder and its registered skin pictures: the folder every
// skinned dialog, layout file and skin description is read from, and the
// pictures the program's dialogs paint as backgrounds, registered by id.
//
// User-interface thread only; nothing is locked.
#include <string>

#include "platform/ui/wintypes.h"

namespace rx {

// One registered picture.
struct SkinPicture {
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
};

// The folder of the skin pictures, always ending with '/': "bitmaps/" in the
// program's folder, or "../bitmaps/" beside it when that does not exist;
// empty when the program's folder is unknown. A folder set here wins.
[[nodiscard]] std::string GetBitmapsFolder();
// An empty folder returns to the program's own.
void SetBitmapsFolder(const std::string& folder);
// True when the skin named can be used: kind 0 (the project windows) needs
// "vip.ini", kind 1 (the mixer) "mixer.ini" in the folder of that name below
// the skin folder; false for an empty name, a name leaving the skin folder
// and every other kind. User-interface thread.
[[nodiscard]] bool ValidateSkinName(int kind, const std::string& name);

// Loads fileName (".bmp" or ".jpg") of the skin folder under id, replacing a
// picture registered under it before. False when it cannot be loaded; an
// earlier picture of the id then stays.
bool RegisterSkinPicture(const char* fileName, int id);
// Null when nothing is registered under id.
[[nodiscard]] const SkinPicture* FindSkinPicture(int id);
// Paints the picture stretched to the target rectangle. False for a null
// picture or device context or an empty target.
bool PaintSkinPicture(const SkinPicture* picture, HDC dc, const RECT& target);
// Drops every registered picture (at exit, and between tests).
void ClearSkinPictures();

}  // namespace rx
