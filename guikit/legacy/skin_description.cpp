/*
 * Reads texts, bitmap elements and colours from the skin description, loads skin pictures from
 * disk and cuts rectangles out of them. GetSkinString ends in ReadProfileText, which loads the ini
 * file anew on each call, so no text is cached here. LoadSkinImage searches the folder and hands
 * its find to the JPEG or the bitmap loader. The int results are 1 for success and 0 for failure.
 */
#include "guikit/legacy/skin_description.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/files.h"
#include "platform/base/profile.h"

namespace rx {
namespace {

// Folders given in the old form use '\'.
std::string JoinPath(const char* folder, const char* fileName) {
  std::string path = folder ? folder : "";
  std::replace(path.begin(), path.end(), '\\', '/');
  // An empty folder gets no slash, which would turn a relative name into a path from the root.
  if (!path.empty() && path.back() != '/') path += '/';
  return path + (fileName ? fileName : "");
}

void CopyText(const std::string& value, char* text) {
  // The buffer must hold kSkinTextSize characters; longer values are cut, and the end mark is
  // always written.
  const size_t n = std::min(value.size(), size_t(kSkinTextSize - 1));
  std::memcpy(text, value.data(), n);
  text[n] = '\0';
}

// The row of an image (counted from the top) in the stored rows.
const uint8_t* StoredRow(const CDIB& dib, int imageRow) {
  const int h = dib.GetHeight();
  // A positive height means the rows are stored bottom up: in a picture 10 high, image row 0 is
  // stored row 9. With a negative height the orders agree.
  const int stored = h > 0 ? h - 1 - imageRow : imageRow;
  return dib.Bits() + size_t(stored) * size_t(dib.GetStride());
}

}  // namespace

int ReadProfileText(const char* path, const char* section, const char* key, char* text) {
  if (!path || !section || !key || !text) return 0;
  platform::IniFile ini;
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  // A relative name would be taken in the settings folder; the skin files
  // are always named with their folder.
  if (!ini.Load(p)) return 0;
  const auto value = ini.Get(section, key);
  // An empty value counts as missing. The text is left untouched on failure, which is why
  // GetSkinString clears it first.
  if (!value || value->empty()) return 0;
  CopyText(*value, text);
  return 1;
}

int GetSkinString(const char* section, const char* key, char* text) {
  if (!text) return 0;
  text[0] = '\0';
  return ReadProfileText(GetSkinDescriptionPath().c_str(), section, key, text);
}

int GetSkinBitmapElement(const char* section, char* name, RECT* placement, int* framesX, int* framesY,
                         BOOL applyOffset) {
  int dx = 0, dy = 0;
  int v[4];
  if (applyOffset && GetSkinValues(section, "SectionOffset", v)) dx = v[0], dy = v[1];
  char localName[kSkinTextSize];
  char* text = name ? name : localName;
  const int haveName = GetSkinString(section, "BitmapName", text);
  int rect[4];
  const int havePlacement = GetSkinValues(section, "rcPlacement", rect);
  int frames[4];
  const int haveFrames = GetSkinValues(section, "NumFramesXY", frames);
  RECT r{rect[0], rect[1], rect[2], rect[3]};
  if (placement) *placement = r;
  // One of the three keys is enough for success, so a caller may get 1 with an empty name.
  if (!haveName && !havePlacement && !haveFrames) return 0;
  // Both counts must be positive, else neither is stored and the caller's presets stand.
  if (frames[0] > 0 && frames[1] > 0) {
    if (framesX) *framesX = frames[0];
    if (framesY) *framesY = frames[1];
  }
  // A placement whose bottom is 0 or less is not shifted by the section offset.
  if ((dx != 0 || dy != 0) && r.bottom > 0 && placement) MoveSkinRect(placement, dx, dy);
  return 1;
}

int GetSkinColor(const char* section, const char* key, COLORREF* colour) {
  if (!colour) return 0;
  int v[4];
  if (!GetSkinValues(section, key, v)) return 0;
  for (int i = 0; i < 3; ++i)
    if (v[i] < 0 || v[i] > 255) return 0;
  // A fourth number other than 0 rejects the whole entry, and *colour keeps its value.
  if (v[3] != 0) return 0;
  *colour = RGB(v[0], v[1], v[2]);
  return 1;
}

int LoadSkinJpeg(const char* fileName, const char* folder, CDIB* picture) {
  if (!picture || !fileName) return 0;
  return picture->LoadJpeg(JoinPath(folder, fileName).c_str()) ? 1 : 0;
}

int LoadSkinBitmapFile(const char* fileName, const char* folder, CDIB* picture) {
  if (!picture || !fileName) return 0;
  std::FILE* file = std::fopen(JoinPath(folder, fileName).c_str(), "rb");
  if (!file) return 0;
  CDIBFileStream stream(file);
  const BOOL ok = picture->LoadFile(stream);
  std::fclose(file);
  return ok ? 1 : 0;
}

int LoadSkinImage(const char* name, const char* folder, std::unique_ptr<CDIB>* picture) {
  if (!picture) return 0;
  // Emptied first, so after a failure the caller holds no picture, not even the earlier one.
  picture->reset();
  if (!name || !*name) return 0;
  std::string base = JoinPath(folder, "");
  std::string jpeg, bmp;
  for (const std::string& file : platform::FindFiles(base, std::string(name) + ".*")) {
    const size_t dot = file.rfind('.');
    const std::string ext = dot == std::string::npos ? file : file.substr(dot + 1);
    // Only the file's extension is raised to upper case, so the text compared with it must be
    // upper case already.
    auto is = [&ext](const char* what) {
      return ext.size() == std::strlen(what) &&
             std::equal(ext.begin(), ext.end(), what, [](char a, char b) { return std::toupper(uint8_t(a)) == b; });
    };
    if (is("JPG")) jpeg = file;
    if (is("BMP")) bmp = file;
  }
  // The JPEG goes first; the bitmap is tried when there is none or it fails to load.
  if (!jpeg.empty()) {
    auto p = std::make_unique<CDIB>();
    if (LoadSkinJpeg(jpeg.c_str(), base.c_str(), p.get())) {
      *picture = std::move(p);
      return 1;
    }
  }
  if (!bmp.empty()) {
    auto p = std::make_unique<CDIB>();
    if (LoadSkinBitmapFile(bmp.c_str(), base.c_str(), p.get())) {
      *picture = std::move(p);
      return 1;
    }
  }
  return 0;
}

int CopySkinRect(CDIB* destination, const CDIB* source, int left, int top, int right, int bottom) {
  if (!destination || !source || !source->Header() || !source->Bits()) return 0;
  const int sw = source->GetWidth(), sh = std::abs(source->GetHeight());
  if (left < 0 || left > right || right > sw || top < 0 || top > bottom || bottom > sh) return 0;
  const int w = right - left, h = bottom - top;
  if (w == 0 || h == 0) return 0;
  const int bits = source->GetBitCount();
  // The row copies below trust the header's size, so the stored bits must cover every row first.
  if (source->BitsSize() < size_t(source->GetStride()) * size_t(sh)) return 0;
  // Pictures of 1 and 4 bits have no whole byte per pixel: their part is
  // cut as 24 bits through the colour table.
  const bool expand = bits < 8;
  // Built aside and assigned at the end, so the destination keeps its picture on an early return.
  CDIB part(static_cast<const CDIB*>(nullptr));
  if (!part.Create(w, h, expand ? 3 : bits / 8)) return 0;
  if (!expand) {
    const int colours = source->GetColourCount();
    std::memcpy(part.Colours(), reinterpret_cast<const uint8_t*>(source->Header()) + 40, size_t(colours) * 4);
    BITMAPINFOHEADER* header = part.Header();
    const BITMAPINFOHEADER* from = source->Header();
    header->biClrUsed = from->biClrUsed;
    header->biClrImportant = from->biClrImportant;
    header->biXPelsPerMeter = from->biXPelsPerMeter;
    header->biYPelsPerMeter = from->biYPelsPerMeter;
  }
  const int bytesPerPixel = expand ? 3 : bits / 8;
  part.Header()->biSizeImage = DWORD(part.GetStride() * h);
  const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(source->Header()) + 40);
  for (int row = 0; row < h; ++row) {
    const uint8_t* from = StoredRow(*source, top + row);
    // The part is written bottom up whatever the source's order, so its top row goes last.
    uint8_t* to = part.Bits() + size_t(h - 1 - row) * size_t(part.GetStride());
    if (!expand) {
      std::memcpy(to, from + size_t(left) * size_t(bytesPerPixel), size_t(w) * size_t(bytesPerPixel));
      continue;
    }
    for (int col = 0; col < w; ++col) {
      const int x = left + col;
      // The leftmost pixel sits in the highest bits. With 1 bit, x = 10 is bit 5 of byte 1; with 4
      // bits, x = 5 is the low half of byte 2.
      const int index = bits == 1 ? (from[x / 8] >> (7 - x % 8)) & 1 : (from[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
      to[3 * col] = table[index].rgbBlue;
      to[3 * col + 1] = table[index].rgbGreen;
      to[3 * col + 2] = table[index].rgbRed;
    }
  }
  *destination = part;
  return 1;
}

}  // namespace rx
