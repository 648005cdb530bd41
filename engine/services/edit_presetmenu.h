#pragma once
// Effect preset folders ("fx-preset/<sub-folder>/" in the settings folder),
// translated preset names ("translation.ini") and the preset menus built from
// the files of a folder. The menus are the window layer's menu model; no
// window is opened here.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/wintypes.h"

namespace rx {

// Command id of the first item of a preset menu.
inline constexpr UINT kPresetMenuFirstId = 34600;

// Flags of BuildPresetMenu.
enum : uint32_t {
  kPresetMenuPrefixCheck = 0x1,     // the current name need only begin the file name
  kPresetMenuOthersOnly = 0x2,      // list the files that do not match the pattern
  kPresetMenuMatchingFirst = 0x4,   // matching files, then the others
  kPresetMenuOthersFirst = 0x8,     // the others, then the matching files
  kPresetMenuGroupSeparator = 0x10, // a separator between the two groups
  kPresetMenuOwnerDrawn = 0x100,    // the menu is an owner-drawn one
  kPresetMenuFindOwnerDrawn = 0x200,  // the owner-drawn menu is found by its handle
  kPresetMenuSubFolders = 0x400,    // sub-folders become sub-menus
};

// Items of owner-drawn menus go through the toolkit's menu (installed by
// it; false when the handle is not one of its menus, which then gets a
// plain item). Texts at most 63 characters.
inline constexpr size_t kOwnerDrawnItemTextMax = 63;
using OwnerDrawnMenuAppend = std::function<bool(HMENU menu, UINT flags, uintptr_t id, const char* text)>;
OwnerDrawnMenuAppend SetOwnerDrawnMenuAppend(OwnerDrawnMenuAppend append);

// The display name of a preset file given with or without its folder (a
// bare name is taken in the sub-folder's preset folder): its translation or
// its name without extension. No file name: text 3600 "No" ... as "None",
// or 39999 "User" with `none` set.
inline constexpr int kPresetNoneTextId = 3600;
inline constexpr int kPresetUserTextId = 39999;
[[nodiscard]] std::string GetPresetDisplayName(const std::string& path, const std::string& subFolder, bool none);

// The preset folder of a sub-folder ('\' and '/' both separate), ending in
// '/'; the root preset folder for an empty sub-folder.
std::string GetPresetFolder(const std::string& subFolder);
// The file of a preset the lists show as `title` (its name without the
// extension) in `folder` (ending in '/'), with extension `ext` (no dot) in
// any case, as the folder holds it: the lists take "Name.SUR" for a ".sur"
// preset too, and a file system that tells the cases apart needs the name
// as it stands. folder + title + "." + ext when the folder has none.
[[nodiscard]] std::string ListedPresetPath(const std::string& folder, const std::string& title, const std::string& ext);
// Appends "fx-preset/" and the sub-folder (with a '/' at its end) to the
// path in the buffer of `size` bytes, putting a '/' in between when the path
// lacks one. FALSE, with the path unchanged, when the result does not fit or
// the sub-folder would leave the preset folder (an absolute path, a ".."
// part).
BOOL AppendPresetFolder(char* path, int size, const char* subFolder);
// Appends '/' when the path ends with neither '/' nor '\' and there is room
// in `size` bytes (-1: the program's path buffers of 260 bytes). TRUE when
// the path then ends with a separator.
BOOL EnsureTrailingBackslash(char* path, int size);

// True for a name that can only stand for a file of the folder it is taken
// in: not empty, not "." or "..", no '/' or '\\'. Names from preset lists
// and preset files are checked with it before a folder is put in front.
bool IsBarePresetName(const std::string& name);
// The file a stored preset path names, when it lies inside the preset
// folder (a relative path is taken there; '\\' reads as '/'): the path
// with its ".." parts resolved, also through links. Empty for the folder
// itself and for anything outside it, so a path from a file or a setting
// can never make a delete or a write leave the preset folder.
[[nodiscard]] std::string PresetFolderFile(const std::string& path);
// The display name of a preset file or preset folder: the "name" key of the
// file's section in "translation.ini" of its folder (or of the root preset
// folder when the folder has none), the section being the file name without
// extension and a trailing "__" (with useFileName) or `def`. Only paths below
// the settings folder are translated; otherwise, and for no translation,
// `def`.
std::string GetTranslatedPresetName(const std::string& path, const std::string& def, bool useFileName);

// Fills `menu` with the preset files of the sub-folder whose names fit
// `pattern` ("prefix*.ext", "*part*.ext", "*suffix.ext", "*.ext", ".ext" or
// "ext"); items get the ids kPresetMenuFirstId + base + running index, a file
// named "...__" a separator before it. The folder is created when missing.
// With a menu: an item is checked when `current` (size 0) names its file;
// the result is then the checked item's index + 1 (0 for none), otherwise the
// number of items (0 when nothing was listed).
// Without a menu: the name (without extension, behind its sub-folder path)
// of item `base` is copied into `current` (size bytes) and 1 is returned, 0
// when there is no such item; with no buffer and base < 0 the number of
// presets is returned. Sub-folders are only visited with
// kPresetMenuSubFolders and a non-null `marker`.
int BuildPresetMenu(HMENU menu, const char* pattern, char* current, int size, int base, uint32_t flags,
                    const char* subFolder, const void* marker);

}  // namespace rx
