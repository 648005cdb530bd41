/*
 * Resolves the skin folder and holds the loaded pictures by id in one static object, whose
 * destructor deletes the bitmaps. RegisterSkinPicture loads from the folder in force at that
 * moment, so SetBitmapsFolder has to come first and does not reload pictures already registered.
 * FindSkinPicture returns a pointer into the map, which PaintSkinPicture accepts even when it is
 * null.
 */
#include "guikit/skin/skin_pictures.h"

#include <cstdio>
#include <map>

#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"

namespace rx {
namespace {

struct Pictures {
  std::string folder;
  bool folderSet = false;
  std::map<int, SkinPicture> byId;
  ~Pictures() { Clear(); }
  void Clear() {
    for (auto& [id, p] : byId)
      if (p.bitmap != nullptr) DeleteObject(p.bitmap);
    byId.clear();
  }
};

Pictures& State() {
  static Pictures pictures;
  return pictures;
}

// An empty folder stays empty rather than becoming "/", the root of the file system.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

}  // namespace

std::string GetBitmapsFolder() {
  Pictures& s = State();
  if (s.folderSet) return WithSlash(s.folder);
  const std::string program = platform::ProgramFolder();
  if (program.empty()) return std::string();
  const std::string beside = WithSlash(program) + "bitmaps/";
  if (platform::FolderExists(beside)) return beside;
  // This fallback is returned without a check that it exists.
  return WithSlash(program) + "../bitmaps/";
}

bool ValidateSkinName(int kind, const std::string& name) {
  const char* file = kind == 0 ? "vip.ini" : kind == 1 ? "mixer.ini" : nullptr;
  // The name comes from the ini: it names a folder of the skin folder, never
  // one elsewhere.
  if (file == nullptr || name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
    return false;
  const std::string folder = GetBitmapsFolder();
  if (folder.empty()) return false;
  // Opening the file for reading is the test: a skin whose description cannot be opened does not
  // count as usable.
  std::FILE* f = std::fopen((folder + name + "/" + file).c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

void SetBitmapsFolder(const std::string& folder) {
  Pictures& s = State();
  s.folder = folder;
  s.folderSet = !folder.empty();
}

bool RegisterSkinPicture(const char* fileName, int id) {
  if (fileName == nullptr || *fileName == '\0') return false;
  std::string name = fileName;
  for (char& c : name)
    if (c == '\\') c = '/';
  HBITMAP bitmap = ui::gdi::LoadBitmapFile(GetBitmapsFolder() + name);
  if (bitmap == nullptr) return false;
  BITMAP info{};
  if (GetObject(bitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight == 0) {
    DeleteObject(bitmap);
    return false;
  }
  // The old bitmap is deleted only now, after the new one has loaded and been measured, so a
  // failure above leaves the earlier picture in place.
  Pictures& s = State();
  auto it = s.byId.find(id);
  if (it != s.byId.end() && it->second.bitmap != nullptr) DeleteObject(it->second.bitmap);
  // bmHeight may be negative, so its absolute value is stored: -480 becomes 480.
  s.byId[id] = SkinPicture{bitmap, int(info.bmWidth), int(info.bmHeight < 0 ? -info.bmHeight : info.bmHeight)};
  return true;
}

// The pointer stays valid when the id is registered again, and then shows the new picture;
// ClearSkinPictures invalidates it.
const SkinPicture* FindSkinPicture(int id) {
  Pictures& s = State();
  auto it = s.byId.find(id);
  return it == s.byId.end() ? nullptr : &it->second;
}

bool PaintSkinPicture(const SkinPicture* picture, HDC dc, const RECT& target) {
  if (picture == nullptr || picture->bitmap == nullptr || dc == nullptr) return false;
  const int w = target.right - target.left, h = target.bottom - target.top;
  if (w <= 0 || h <= 0) return false;
  HDC source = CreateCompatibleDC(dc);
  if (source == nullptr) return false;
  HGDIOBJ old = SelectObject(source, picture->bitmap);
  const int oldMode = SetStretchBltMode(dc, HALFTONE);
  const BOOL done = StretchBlt(dc, target.left, target.top, w, h, source, 0, 0, picture->width, picture->height,
                               SRCCOPY);
  // The device context is the caller's, so its stretch mode is put back.
  SetStretchBltMode(dc, oldMode);
  SelectObject(source, old);
  DeleteDC(source);
  return done != FALSE;
}

void ClearSkinPictures() { State().Clear(); }

}  // namespace rx
