/*
 * Fills menus with the preset files of a folder, finds the file behind an item's running index, or
 * counts the files. BuildPresetMenu chooses among these by its arguments, and ListFolder does all
 * three in one recursive walk. Since menu and look-up number the files in the same walk, an index
 * from a menu leads back to its file only while pattern, flags, sub-folder, marker and the
 * folder's contents stay the same. The other functions build and check preset paths and read
 * display names from translation.ini files. The installed owner-drawn append function is the only
 * state kept between calls.
 */
#include "engine/services/edit_presetmenu.h"

#include "engine/services/strings.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/base/textcodec.h"
#include "platform/ui/menu/menu.h"

namespace rx {

namespace {

constexpr size_t kTranslatedNameMax = 259;

// The cast is needed because std::tolower is undefined for negative values, which bytes of
// non-ASCII text can be where char is signed.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool IEquals(std::string_view a, std::string_view b) {
  // Sizes are compared first, as this form of std::equal would otherwise read past a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IStarts(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && IEquals(s.substr(0, prefix.size()), prefix);
}

bool IEnds(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && IEquals(s.substr(s.size() - suffix.size()), suffix);
}

std::string SettingsRoot() { return platform::SettingsFolder() + "/"; }
std::string PresetRoot() { return SettingsRoot() + "fx-preset/"; }

// Sub-folders may come with Windows separators from stored settings.
std::string CleanSubFolder(const std::string& sub) {
  std::string s = sub;
  // Outer slashes go too, since callers add their own: "\Comp\Bus\" becomes "Comp/Bus".
  std::replace(s.begin(), s.end(), '\\', '/');
  while (!s.empty() && s.front() == '/') s.erase(s.begin());
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// "Hall__" gives "Hall", while a bare "__" stays, so the result is never empty for a name that was
// not.
std::string WithoutDoubleUnderscore(const std::string& name) {
  if (name.size() > 2 && name.compare(name.size() - 2, 2, "__") == 0) return name.substr(0, name.size() - 2);
  return name;
}

// A parsed file pattern; ParsePattern sets at most one of prefix, part and suffix. Prefix and
// suffix are compared without regard to case, the part exactly.
struct Pattern {
  std::string prefix;
  std::string part;
  std::string suffix;
  std::string ext;

  bool Filters() const { return !prefix.empty() || !part.empty() || !suffix.empty(); }
  bool Matches(const std::string& title) const {
    bool match = true;
    if (!prefix.empty())
      match = IStarts(title, prefix);  // decides when a part is given too
    else if (!part.empty())
      match = title.find(part) != std::string::npos;
    if (match && !suffix.empty()) match = IEnds(title, suffix);
    return match;
  }
};

// Without a star the whole text is the extension, with or without its leading dot. "Drum*.abc"
// gives prefix "Drum", "*Drum.abc" suffix "Drum", "*Drum*.abc" part "Drum", each with extension
// "abc".
Pattern ParsePattern(const char* text) {
  Pattern p;
  const std::string s = text ? text : "";
  const size_t star = s.find('*');
  if (star == std::string::npos) {
    p.ext = !s.empty() && s[0] == '.' ? s.substr(1) : s;
    return p;
  }
  const size_t dot = s.rfind('.');
  // Only a dot after the star starts an extension. "v1.2*" therefore has none, and ListPresetFiles
  // returns nothing for it.
  const bool hasExt = dot != std::string::npos && dot > star;
  const std::string name = hasExt ? s.substr(0, dot) : s;
  if (hasExt) p.ext = s.substr(dot + 1);
  if (name[0] == '*') {
    const std::string rest = name.substr(1);
    if (!rest.empty() && rest.back() == '*')
      p.part = rest.substr(0, rest.size() - 1);
    else
      p.suffix = rest;
  } else {
    p.prefix = name.substr(0, star);
  }
  return p;
}

struct FileEntry {
  std::string name;   // with extension
  std::string title;  // without extension
};

std::vector<FileEntry> ListPresetFiles(const std::string& folder, const std::string& ext) {
  std::vector<FileEntry> out;
  if (ext.empty()) return out;
  // The wildcard alone would let longer extensions through.
  for (const std::string& name : platform::FindFiles(folder, "*." + ext)) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || !IEquals(std::string_view(name).substr(dot + 1), ext)) continue;
    out.push_back({name, name.substr(0, dot)});
  }
  return out;
}

}  // namespace

// The folder must end in a slash. When the exact file is missing, the listing may still supply one
// whose extension differs in case; the title must match exactly. The plain path comes back when
// nothing is found, so a result does not prove that the file exists.
std::string ListedPresetPath(const std::string& folder, const std::string& title, const std::string& ext) {
  const std::string plain = folder + title + "." + ext;
  if (platform::FileExists(plain)) return plain;
  for (const FileEntry& f : ListPresetFiles(folder, ext))
    if (f.title == title) return folder + f.name;
  return plain;
}

namespace {

std::vector<std::string> ListSubFolders(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // With the error code a missing or unreadable folder ends the loop instead of throwing.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec)) out.push_back(it->path().filename().string());
  }
  // Directory order is unspecified; sorting keeps the sub-folder order equal between building a
  // menu and looking an item up.
  std::sort(out.begin(), out.end());
  return out;
}

// The arguments that stay the same through the recursion. With size 0, current is the name to
// tick; with any other size nothing is ticked.
struct Build {
  const char* current = nullptr;
  int size = 0;
  uint32_t flags = 0;
  const void* marker = nullptr;
  Pattern pattern;
};

// The result of one folder, its sub-folders included. checked counts from this folder's first
// item, without base, so the parent adds the items it had before: 3 items and a tick at 1 inside
// give 4.
struct Listed {
  int count = 0;
  int checked = -1;  // running index of the checked item
  bool found = false;
};

OwnerDrawnMenuAppend& OwnerDrawnAppend() {
  static OwnerDrawnMenuAppend append;
  return append;
}

// An item into the menu: through the owner-drawn menu when the flags say
// the menu is one (its texts at most 63 characters), else a plain item.
void AddItem(const Build& b, HMENU menu, UINT flags, uintptr_t id, const char* text) {
  if ((b.flags & (kPresetMenuOwnerDrawn | kPresetMenuFindOwnerDrawn)) != 0 && OwnerDrawnAppend()) {
    std::string cut = text != nullptr ? text : "";
    if (cut.size() > kOwnerDrawnItemTextMax) cut.resize(kOwnerDrawnItemTextMax);
    // When the owner-drawn append returns false, the item is added below as a plain one with its
    // full text.
    if (OwnerDrawnAppend()(menu, flags, id, text != nullptr ? cut.c_str() : nullptr)) return;
  }
  AppendMenu(menu, flags, id, text);
}

// Lists one folder (and its sub-folders when asked) into `menu`, or looks up
// item `base` into `buffer`.
Listed ListFolder(const Build& b, HMENU menu, const std::string& sub, int base, char* buffer, int room) {
  Listed r;
  const std::string folder = GetPresetFolder(sub);
  // This also runs for counting and look-up, so merely asking about an absent folder tries to
  // create it.
  platform::CreateFolderTree(folder);

  // The marker is only tested for null; sub-folders need both it and the flag.
  if (b.marker && (b.flags & kPresetMenuSubFolders)) {
    for (const std::string& name : ListSubFolders(folder)) {
      const std::string inner = sub.empty() ? name : sub + "/" + name;
      if (menu) {
        HMENU popup = CreatePopupMenu();
        // Passing base plus the items so far lets the ids run on through the sub-folder without
        // gaps or repeats.
        const Listed s = ListFolder(b, popup, inner, base + r.count, nullptr, 0);
        if (s.count > 0) {
          const std::string text = GetTranslatedPresetName(folder, name, false);
          AddItem(b, menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text.c_str());
          if (s.checked >= 0 && r.checked < 0) r.checked = r.count + s.checked;
          r.count += s.count;
        } else {
          // An empty sub-folder gets no entry. Its popup hangs on no menu, so nothing else would
          // destroy it.
          DestroyMenu(popup);
        }
      } else if (buffer) {
        const std::string prefix = name + "/";
        // The prefix must leave room for at least one character of the title and the terminator.
        // Otherwise the folder is only counted, which keeps later indices right.
        if (static_cast<int>(prefix.size()) + 1 < room) {
          std::memcpy(buffer, prefix.c_str(), prefix.size() + 1);
          // The index is made relative to the sub-folder. With 3 files in "A" and 4 in "B", index
          // 5 fails in "A", then asks "B" for index 2 and yields "B/" and its third title.
          const Listed s = ListFolder(b, nullptr, inner, base - r.count, buffer + prefix.size(),
                                      room - static_cast<int>(prefix.size()));
          if (s.found) {
            r.found = true;
            return r;
          }
          r.count += s.count;
        } else {
          r.count += ListFolder(b, nullptr, inner, -1, nullptr, 0).count;
        }
        // Removes the prefix of the folder just tried, so a failed look-up ends with an empty
        // string.
        buffer[0] = '\0';
      } else {
        r.count += ListFolder(b, nullptr, inner, -1, nullptr, 0).count;
      }
    }
  }

  const std::vector<FileEntry> files = ListPresetFiles(folder, b.pattern.ext);
  // Passes over the folder: which group each lists.
  enum Group { kAll, kMatching, kOthers };
  // In the two-pass cases each file belongs to exactly one group, so none is listed twice and
  // indices follow the displayed order. If several of these flags are set, the first one tested
  // wins.
  std::vector<Group> passes;
  if (!b.pattern.Filters()) {
    passes = {kAll};
  } else if (b.flags & kPresetMenuMatchingFirst) {
    passes = {kMatching, kOthers};
  } else if (b.flags & kPresetMenuOthersFirst) {
    passes = {kOthers, kMatching};
  } else if (b.flags & kPresetMenuOthersOnly) {
    passes = {kOthers};
  } else {
    passes = {kMatching};
  }
  const bool vocoder = IEquals(CleanSubFolder(sub), "Vocoder");
  const std::string current = b.current ? b.current : "";
  for (size_t pass = 0; pass < passes.size(); ++pass) {
    // Separators take no index, so a look-up, which adds none, still counts alike. Items from
    // sub-folders also count as something to separate from.
    if (pass > 0 && menu && (b.flags & kPresetMenuGroupSeparator) && r.count > 0)
      AddItem(b, menu, MF_SEPARATOR, 0, nullptr);
    for (const FileEntry& f : files) {
      if (passes[pass] != kAll && b.pattern.Matches(f.title) != (passes[pass] == kMatching)) continue;
      const int index = r.count;
      if (menu) {
        std::string defaultName = WithoutDoubleUnderscore(f.title);
        std::string display = GetTranslatedPresetName(folder + f.name, defaultName, true);
        // Only the displayed text changes; a look-up returns the title as the file has it.
        if (vocoder && !display.empty()) display[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(display[0])));
        if (display.empty()) display = f.name;
        bool checked = false;
        if (!current.empty() && b.size == 0) {
          // With the prefix flag several titles can be ticked, for current is then just their
          // beginning; r.checked keeps the first. Without it the name may come with or without
          // extension.
          if (b.flags & kPresetMenuPrefixCheck)
            checked = current.size() > 1 && IStarts(f.title, current);
          else
            checked = IEquals(current, f.title) || IEquals(current, f.name);
        }
        // A title ending in "__" asks for a line above its item: "Hall__" appears as "Hall" below
        // a separator.
        if (f.title.size() > 2 && f.title.compare(f.title.size() - 2, 2, "__") == 0)
          AddItem(b, menu, MF_SEPARATOR, 0, nullptr);
        const UINT id = kPresetMenuFirstId + static_cast<UINT>(base + index);
        AddItem(b, menu, MF_STRING | (checked ? MF_CHECKED : 0u), id, display.c_str());
        if (checked && r.checked < 0) r.checked = index;
      } else if (buffer && index == base) {
        if (room > 0) {
          // The title goes out without extension and is cut to fit: a room of 5 takes 4 bytes and
          // the terminator.
          const size_t n = std::min(f.title.size(), static_cast<size_t>(room - 1));
          std::memcpy(buffer, f.title.data(), n);
          buffer[n] = '\0';
        }
        r.found = true;
        return r;
      }
      ++r.count;
    }
  }
  return r;
}

}  // namespace

std::string GetPresetFolder(const std::string& subFolder) {
  const std::string sub = CleanSubFolder(subFolder);
  return sub.empty() ? PresetRoot() : PresetRoot() + sub + "/";
}

// Appends a forward slash unless the path already ends in either kind; an empty path becomes "/".
// A negative size stands for 260.
BOOL EnsureTrailingBackslash(char* path, int size) {
  if (!path) return FALSE;
  if (size < 0) size = 260;
  const size_t length = strnlen(path, size_t(size));
  if (length >= size_t(size)) return FALSE;  // not terminated within the buffer
  if (length > 0 && (path[length - 1] == '/' || path[length - 1] == '\\')) return TRUE;
  // One byte for the slash and one for the terminator: a path of 3 characters needs a size of 5.
  if (length + 2 > size_t(size)) return FALSE;
  path[length] = '/';
  path[length + 1] = '\0';
  return TRUE;
}

BOOL AppendPresetFolder(char* path, int size, const char* subFolder) {
  if (!path || size <= 0) return FALSE;
  std::string sub = subFolder ? subFolder : "";
  std::replace(sub.begin(), sub.end(), '\\', '/');
  // The sub-folder comes from preset lists and settings: it may only name a
  // folder below the preset folder.
  if (!sub.empty() && sub.front() == '/') return FALSE;
  // Whole components are compared, so "a/../b" is refused while "a/..b" passes.
  for (size_t start = 0; start <= sub.size();) {
    size_t end = sub.find('/', start);
    if (end == std::string::npos) end = sub.size();
    if (sub.compare(start, end - start, "..") == 0) return FALSE;
    start = end + 1;
  }
  const size_t length = strnlen(path, size_t(size));
  if (length >= size_t(size)) return FALSE;
  std::string result(path, length);
  if (!result.empty() && result.back() != '/' && result.back() != '\\') result += '/';
  result += "fx-preset/";
  result += sub;
  if (!sub.empty() && result.back() != '/') result += '/';
  // The result is built aside and copied only if it fits with its terminator, so path is unchanged
  // whenever FALSE is returned.
  if (result.size() + 1 > size_t(size)) return FALSE;
  std::memcpy(path, result.c_str(), result.size() + 1);
  return TRUE;
}

bool IsBarePresetName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

std::string PresetFolderFile(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty()) return {};
  std::string slashed = path;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  fs::path root = fs::path(GetPresetFolder("")).lexically_normal();
  // The folder's trailing slash leaves an empty last component that no file path would match;
  // parent_path drops it.
  if (!root.has_filename()) root = root.parent_path();
  fs::path file(slashed);
  if (file.is_relative()) file = root / file;
  file = file.lexically_normal();
  // Below the folder by name, and still below it once links are followed.
  const auto below = [](const fs::path& folder, const fs::path& p) {
    // Comparing by component keeps "fx-preset2/a" from counting as below "fx-preset". The last
    // test also refuses the folder itself, with or without a trailing slash.
    auto f = folder.begin(), q = p.begin();
    for (; f != folder.end(); ++f, ++q)
      if (q == p.end() || *f != *q) return false;
    return q != p.end() && !q->empty();
  };
  if (!below(root, file)) return {};
  std::error_code ec;
  // weakly_canonical accepts parts that do not exist yet, so the path of a file still to be
  // written can pass.
  const fs::path realRoot = fs::weakly_canonical(root, ec);
  if (ec) return {};
  const fs::path realFile = fs::weakly_canonical(file, ec);
  if (ec || !below(realRoot, realFile)) return {};
  // The normalised path is returned, not the one with links resolved.
  return file.string();
}

// The section is the file's title or, without useFileName, def; either loses a trailing "__". For
// a folder the path must end in a slash, so that its own translation.ini is the one read.
std::string GetTranslatedPresetName(const std::string& path, const std::string& def, bool useFileName) {
  if (path.empty()) return def;
  const std::string root = SettingsRoot();
  if (path.compare(0, root.size(), root) != 0) return def;  // outside the program's folders
  const size_t slash = path.rfind('/');
  const std::string folder = path.substr(0, slash + 1);
  std::string section = useFileName ? path.substr(slash + 1) : def;
  if (useFileName) {
    const size_t dot = section.rfind('.');
    if (dot != std::string::npos) section.erase(dot);
  }
  section = WithoutDoubleUnderscore(section);
  std::string ini = folder + "translation.ini";
  // The preset root's file serves only folders that have none. An entry missing from a folder's
  // own file gives def and is not sought in the root.
  if (!platform::FileExists(ini)) {
    const std::string presets = PresetRoot();
    if (path.compare(0, presets.size(), presets) != 0) return def;
    ini = presets + "translation.ini";
  }
  platform::IniFile file;
  if (!file.Load(ini)) return def;
  std::string name = file.GetString(section, "name", "");
  name.resize(platform::Utf8CutLength(name, kTranslatedNameMax));  // whole characters only
  return name.empty() ? def : name;
}

int BuildPresetMenu(HMENU menu, const char* pattern, char* current, int size, int base, uint32_t flags,
                    const char* subFolder, const void* marker) {
  Build b;
  b.current = current;
  b.size = size;
  b.flags = flags;
  b.marker = marker;
  b.pattern = ParsePattern(pattern);
  const std::string sub = subFolder ? subFolder : "";
  if (menu) {
    if (!IsMenu(menu)) return 0;
    const Listed r = ListFolder(b, menu, sub, base, nullptr, 0);
    if (r.count == 0) return 0;
    // With a name to tick the result is the ticked item's place counted from 1, so 0 means that
    // none was ticked.
    if (current && *current && size == 0) return r.checked + 1;
    return r.count;
  }
  if (current && size > 0) {
    // Cleared first, so a negative base or an index past the end leaves an empty string.
    current[0] = '\0';
    if (base < 0) return 0;
    return ListFolder(b, nullptr, sub, base, current, size).found ? 1 : 0;
  }
  if (!current && base < 0) return ListFolder(b, nullptr, sub, -1, nullptr, 0).count;
  return 0;
}

OwnerDrawnMenuAppend SetOwnerDrawnMenuAppend(OwnerDrawnMenuAppend append) {
  // The former function is handed back so that a caller can reinstall it later.
  OwnerDrawnMenuAppend old = std::move(OwnerDrawnAppend());
  OwnerDrawnAppend() = std::move(append);
  return old;
}

std::string GetPresetDisplayName(const std::string& path, const std::string& subFolder, bool none) {
  std::string p = path;
  for (char& c : p) c = c == '\\' ? '/' : c;
  const size_t slash = p.rfind('/');
  const std::string file = slash == std::string::npos ? p : p.substr(slash + 1);
  // A path that ends in a slash has no file part either and gets the same placeholder text.
  if (file.empty()) {
    return none ? ResString(kPresetUserTextId, "User") : ResString(kPresetNoneTextId, "None");
  }
  std::string full = p;
  // Unless the path starts with a slash, its folders are dropped and subFolder takes their place:
  // "Old/Hall.abc" is looked up as "Hall.abc" there.
  if (slash == std::string::npos || p[0] != '/') {
    if (!IsBarePresetName(file)) return none ? ResString(kPresetUserTextId, "User") : ResString(kPresetNoneTextId, "None");
    full = GetPresetFolder(subFolder) + file;
  }
  const size_t dot = file.rfind('.');
  const std::string title = dot == std::string::npos ? file : file.substr(0, dot);
  // The title is the fallback when no translation is found.
  return GetTranslatedPresetName(full, title, true);
}

}  // namespace rx
