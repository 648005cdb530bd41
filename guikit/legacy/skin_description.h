#pragma once
// The rest of the skin description that the older skinned windows read
// (numbers and rectangles are in guikit/framework/skin_data.h): texts,
// colours, picture elements, the skin pictures of the bitmaps folder (a
// JPEG file before a BMP file of the same name) and the cutting of a
// window's part out of a skin picture.
//
// Texts are read from the file at every call, so a changed picture name is
// seen at once; numbers keep the values of the first read. User-interface
// thread only. Pictures handed out belong to the caller.
#include <memory>

#include "guikit/framework/skin_data.h"
#include "platform/ui/wintypes.h"
#include "guikit/dib/dib.h"

namespace rx {

// Texts hold at most 255 characters and the terminator.
inline constexpr int kSkinTextSize = 256;

// The key's text (cut to 255 characters) into a buffer of kSkinTextSize;
// 1 when found with a value, else 0 and an empty buffer.
[[nodiscard]] int GetSkinString(const char* section, const char* key, char* text);
// The same for any ini file; a missing key leaves the buffer untouched.
[[nodiscard]] int ReadProfileText(const char* path, const char* section, const char* key, char* text);
// "BitmapName", "rcPlacement" and "NumFramesXY" of one section; frames are
// written only when both counts are above 0; with applyOffset the
// placement is moved by "SectionOffset" unless its bottom is 0 or less.
// 1 when any of the three keys was found.
[[nodiscard]] int GetSkinBitmapElement(const char* section, char* name, RECT* placement, int* framesX, int* framesY,
                                       BOOL applyOffset);
// Red, green, blue (each 0..255, a fourth value 0). 1 when the colour was
// taken; 0, with the colour unchanged, when the key is missing or the
// values are out of range.
[[nodiscard]] int GetSkinColor(const char* section, const char* key, COLORREF* colour);

// The picture `name` (no extension) of the folder: the JPEG file, or when
// there is none or it cannot be read, the BMP file. Nonzero with the
// picture; 0 with null.
[[nodiscard]] int LoadSkinImage(const char* name, const char* folder, std::unique_ptr<CDIB>* picture);
[[nodiscard]] int LoadSkinJpeg(const char* fileName, const char* folder, CDIB* picture);
[[nodiscard]] int LoadSkinBitmapFile(const char* fileName, const char* folder, CDIB* picture);

// Makes destination a copy of the rectangle of source (image coordinates,
// rows counted from the top; right and bottom exclusive, up to the
// source's size). Pictures below 8 bits per pixel give a 24-bit copy. 1 on
// success; 0 with the destination unchanged.
[[nodiscard]] int CopySkinRect(CDIB* destination, const CDIB* source, int left, int top, int right, int bottom);

}  // namespace rx
