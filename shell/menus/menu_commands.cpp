/*
 * Decides for a command id whether it may appear, and edits menu resources in place to match. A
 * menu passes from RemoveUnusedMenuCommands to FilterMenu, which descends into the submenus, asks
 * IsCommandVisible about plain entries and hands the separators to TidyMenuSeparators.
 * IsCommandVisible joins the fixed and installation-dependent tests of IsCommandRemoved with one
 * process-wide hidden list. That list is filled from an ini file or a menu configuration file;
 * ReloadProjectMenus has to run afterwards to carry a change into menus already built.
 * GetMenuPathOfCommand stands apart and searches a resource as it is, unfiltered.
 */
#include "shell/menus/menu_commands.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/storage/systembase.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/ui/win/app.h"
#include "shell/dialogs/tutorial_material.h"
#include "shell/frame/caption_bar.h"
#include "shell/frame/project_window_menus.h"
#include "shell/menus/main_menu.h"
#include "shell/services/option_table.h"
#include "shell/settings/ini_access.h"
#include "shell/services/cm_sync_window.h"
#include "shell/siblings/melodrom_edit.h"

namespace rx {
namespace {

using ui::dlg::MenuResource;
using ui::dlg::MenuResourceItem;

// The commands of the shared menus that restorix never offers (42061 and
// 42062 stand twice, as they always did).
constexpr uint32_t kRemovedMenuCommands[] = {
    39630, 34454, 39706, 39631, 33992, 39633, 39638, 33982, 34450, 39748, 39750, 39749,
    39754, 39755, 39753, 39758, 39751, 39752, 33971, 33984, 33556, 33592, 33593, 33681,
    19401, 33563, 33564, 33645, 33542, 33541, 33646, 33540, 33543, 33910, 33906, 33907,
    33911, 33908, 33909, 33567, 33566, 39745, 39746, 33649, 33650, 39730, 42202, 33569,
    33549, 33568, 33663, 33664, 33666, 33665, 33641, 33644, 33682, 33705, 33929, 33685,
    33973, 33688, 33689, 33690, 33692, 33691, 33693, 33694, 33697, 33695, 33659, 33660,
    33661, 33657, 33658, 33662, 33679, 33667, 33668, 33669, 39778, 33599, 39759, 42260,
    33963, 42337, 33993, 19397, 33514, 33524, 39698, 42324, 39823, 33744, 39805, 33832,
    33830, 34406, 34459, 33886, 33881, 34409, 42204, 33952, 39836, 39830, 39831, 39833,
    39897, 39756, 34455, 39932, 42233, 42234, 39922, 39921, 34476, 34423, 39728, 33888,
    39732, 33991, 5009, 42183, 42191, 33699, 33700, 33701, 33703, 33904, 33905, 33702,
    33810, 33789, 33790, 33811, 33791, 33792, 34494, 39898, 39899, 39839, 39788, 42061,
    42062, 39801, 39790, 42061, 42062, 19412, 42241, 42242, 33600, 42323, 33269, 33809,
    42059, 42193, 39887, 34485, 34486, 34417, 40508, 39889, 39890, 34408, 42197, 42264,
    42224, 42265, 33754, 33974, 33757, 39864, 33054, 42338,
};

constexpr int kOptionHideFileManager = 93;
// The web pages whose labels the installation may name.
constexpr uint32_t kCmdCommunityPage = 42335, kCmdBlogPage = 42336;
// A count no list of menu commands can reach (the menus hold a few hundred
// commands) is a damaged file.
constexpr int kMaxHiddenCommands = 4096;

// The error_code overload keeps a file system error from throwing; a path that cannot be examined
// counts as absent, so the command that needs it is removed.
bool ProgramFileExists(const char* name) {
  std::error_code ec;
  return std::filesystem::exists(platform::ProgramFolder() + "/" + name, ec);
}

// Needs both a path for the video and a file at that path, so a video that is named but has been
// deleted counts as not installed.
bool TutorialVideoInstalled(int which) {
  std::string path;
  if (!GetTutorialVideoPath(&path, which)) return false;
  return platform::FileExists(path);
}

bool IsSeparator(const MenuResourceItem& item) { return !item.popup && item.id == 0; }

// "Save &As...\tF12" becomes "Save As...". Only the first "&" goes, so the escaped pair in "Cut &&
// Paste" leaves the single "&" the user sees.
std::string Label(const std::string& text) {
  std::string label = text.substr(0, text.find('\t'));
  const size_t amp = label.find('&');
  if (amp != std::string::npos) label.erase(amp, 1);
  return label;
}

// Depth-first search that keeps the current chain of entries in path: on success the chain stays,
// from the outermost popup to the item; on failure each entry is popped again and path is as it
// was. Started at depth 0 it looks through four levels of entries, since popups at depth 3 are not
// entered. The pointers refer into items and last only as long as it is unchanged.
bool FindPath(const MenuResource& items, uint32_t id, std::vector<const MenuResourceItem*>* path, int depth) {
  for (const MenuResourceItem& item : items) {
    path->push_back(&item);
    if (!item.popup && item.id == id) return true;
    if (item.popup && depth < 3 && FindPath(item.entries, id, path, depth + 1)) return true;
    path->pop_back();
  }
  return false;
}

}  // namespace

// The fixed list answers first. The cases after it ask about files and settings on every call and
// nothing is kept here, so an answer can change while the program runs. An id found in neither
// counts as offered.
bool IsCommandRemoved(uint32_t id) {
  if (std::find(std::begin(kRemovedMenuCommands), std::end(kRemovedMenuCommands), id) != std::end(kRemovedMenuCommands))
    return true;
  switch (id) {
    // The tutorial videos the installation names, where it has them.
    case 33783: return !TutorialVideoInstalled(1);
    case 33784: return !TutorialVideoInstalled(2);
    case 39828: return !TutorialVideoInstalled(3);
    case 34485: return GetOptionValue(kOptionHideFileManager) != 0;
    case 39694: return !ProgramFileExists("manual.pdf");
    // No CD title lookup service client is built in.
    case 39806: case 39807: case 39810: case 39811: case 39812: case 42222: return true;
    // These four depend on one ini entry being filled in; whether the path in it exists is not
    // tested.
    case 42298: case 42299: case 42300: case 42301: return ReadIniString("Setup", "EDLconvertPath", "").empty();
    case 57668: return true;
    // melodrom starts no program of the suite, least of all itself.
    case kCmdEditInMelodrom: return OwnSyncKind() == kSyncKindMelodrom;
    default: return false;
  }
}

// Hands out the list itself, not a copy, so an assignment through the reference takes effect at
// the next visibility test. It starts empty, with nothing hidden.
std::vector<uint32_t>& HiddenMenuCommands() {
  static std::vector<uint32_t> hidden;
  return hidden;
}

bool IsCommandVisible(uint32_t id) {
  if (IsCommandRemoved(id)) return false;
  const std::vector<uint32_t>& hidden = HiddenMenuCommands();
  // Id 0 is a separator and stays visible even if the list holds a 0, which ReadHiddenMenuCommands
  // stores for a missing entry.
  return id == 0 || std::find(hidden.begin(), hidden.end(), id) == hidden.end();
}

// The hidden list is deliberately not asked: a command the user hid must still be found here. As
// for the limit, 65535 passes and 65536 does not.
bool IsCommandEditable(uint32_t id) { return !IsCommandRemoved(id) && static_cast<int32_t>(id) < 0x10000; }

void ReadHiddenMenuCommands(const std::string& file) {
  std::vector<uint32_t>& hidden = HiddenMenuCommands();
  hidden.clear();
  const int count = ReadIniIntText("MenuConfig", "MenuConfigEntries", 0, file);
  // The cap bounds the loop when the count in the file is absurd; a negative count runs it zero
  // times. Unlike ParseMenuConfigFile, this reader takes what it finds and reports nothing.
  for (int i = 0; i < std::min(count, kMaxHiddenCommands); ++i) {
    const std::string key = "L" + std::to_string(i);
    hidden.push_back(static_cast<uint32_t>(ReadIniIntText("MenuConfig", key.c_str(), 0, file)));
  }
}

bool WriteHiddenMenuCommands(const std::string& file) {
  const std::vector<uint32_t>& hidden = HiddenMenuCommands();
  // One replacement of the file for the whole list, not one per entry.
  std::vector<std::pair<std::string, std::string>> keys;
  keys.reserve(hidden.size() + 1);
  // The count governs reading: after a list shrinks from five entries to three, an "L3" or "L4"
  // still in the file would not be read.
  keys.emplace_back("MenuConfigEntries", std::to_string(hidden.size()));
  for (size_t i = 0; i < hidden.size(); ++i)
    keys.emplace_back("L" + std::to_string(i), std::to_string(static_cast<int>(hidden[i])));
  return platform::WriteProfileStrings(file.empty() ? ProgramIniPath() : file, "MenuConfig", keys);
}

// Entries gather in a local list and reach ids after the last one has passed, so a fault in the
// middle leaves ids untouched. The fault text is set only when the answer is false, and it must
// not be null.
bool ParseMenuConfigFile(std::string_view bytes, std::vector<uint32_t>* ids, std::string* fault) {
  platform::IniFile ini;
  ini.Parse(bytes);
  const std::optional<std::string> counted = ini.Get("MenuConfig", "MenuConfigEntries");
  if (!ini.HasSection("MenuConfig") || !counted.has_value()) {
    *fault = "It holds no menu configuration.";
    return false;
  }
  const int count = platform::ParseProfileInt(*counted, 0);
  if (count > kMaxHiddenCommands) {
    *fault = "It is damaged: it counts " + std::to_string(count) + " hidden menu items, more than the menus hold.";
    return false;
  }
  std::vector<uint32_t> read;
  for (int i = 0; i < count; ++i) {
    const std::string key = "L" + std::to_string(i);
    const std::string text = ini.GetString("MenuConfig", key, "");
    // A command id: decimal digits only, of a menu command (16 bits).
    const bool digits = !text.empty() && text.size() <= 5 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The five-character limit above keeps std::stol from overflowing. "70000" is all digits but
    // fails the range test below; "-5" and an empty text become 0 and fail there too.
    const long id = digits ? std::stol(text) : 0;
    if (id <= 0 || id > 0xFFFF) {
      *fault = "It is damaged: entry " + std::to_string(i + 1) + " of " + std::to_string(count) + " (\"" + key +
               "\") is missing or no menu command.";
      return false;
    }
    read.push_back(static_cast<uint32_t>(id));
  }
  *ids = std::move(read);
  return true;
}

bool LoadMenuConfigFile(const std::string& path, std::string* fault) {
  std::string bytes;
  if (!platform::ReadSmallTextFile(path, 1 << 20, bytes, fault)) return false;
  std::vector<uint32_t> ids;
  if (!ParseMenuConfigFile(bytes, &ids, fault)) return false;
  // Reached only after the whole file has been accepted. This changes the list in memory; saving
  // it and rebuilding the menus are separate calls.
  HiddenMenuCommands() = std::move(ids);
  return true;
}

// Works from the inside out: a submenu is filtered and tidied before its parent checks whether it
// is empty, so one left with nothing but separators disappears as well. After an erase the index
// stays put, because the next entry has moved into that place and the item reference no longer
// means the same entry.
int FilterMenu(MenuResource& menu) {
  for (size_t i = 0; i < menu.size();) {
    MenuResourceItem& item = menu[i];
    if (item.popup) {
      if (FilterMenu(item.entries) == 2 || item.entries.empty()) {
        menu.erase(menu.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
    } else if (item.id == 33548 || item.id == 33678 || item.id == 39722) {
      // Tested before visibility, so hiding one of these commands does not save its popup. The
      // early return leaves the remaining entries unfiltered, as the calling level erases the
      // popup whole.
      return 2;
    } else if (item.id == kCmdCommunityPage || item.id == kCmdBlogPage) {
      // An empty setting keeps the label from the resource.
      const std::string label = ReadInstallSetting(kInstallSettingsWeb, kProgramSkinSection,
                                                   item.id == kCmdCommunityPage ? "CommunityName" : "BlogServiceName", "");
      if (!label.empty()) item.text = label;
      // A page the user hid stays hidden, whatever it is called.
      if (!IsCommandVisible(item.id)) {
        menu.erase(menu.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
    } else if (!IsCommandVisible(item.id)) {
      menu.erase(menu.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
  // Has to follow the loop, since removing commands is what brings separators together or to an
  // end.
  TidyMenuSeparators(menu);
  return 1;
}

void TidyMenuSeparators(MenuResource& menu) {
  for (size_t i = 0; i < menu.size();) {
    // Of a run of separators the last one survives, unless it ends the menu: "A, sep, sep, B"
    // keeps one, while "A, sep, sep" loses both, the second once it has become the final entry.
    const bool drop = IsSeparator(menu[i]) && (i == 0 || i + 1 == menu.size() || IsSeparator(menu[i + 1]));
    if (drop) {
      menu.erase(menu.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
}

void RemoveUnusedMenuCommands(MenuResource& menu) { (void)FilterMenu(menu); }

void ReloadProjectMenus() {
  // The bar reads resource 3 afresh and prepares it; its popups take the
  // keys from the shortcut table when they open.
  if (CWnd* frame = AfxGetMainWnd()) ReloadCaptionBarMenu(frame->GetSafeHwnd());
  // The project windows get a fresh copy of the program's own menu, not
  // one a language module holds.
  if (SysBase == nullptr || (ListIsEmpty(&SysBase->sb_Projekts) && ListIsEmpty(&SysBase->sb_PLProjekts))) return;
  const MenuResource* resource = ui::dlg::ProgramModule().FindMenu(ui::dlg::ResourceNumberName(kMainMenuResource));
  if (resource == nullptr) return;
  // Filtering erases entries, so it is done on a copy; the module's resource stays complete and a
  // command shown again later can come back.
  MenuResource prepared = *resource;
  RemoveUnusedMenuCommands(prepared);
  if (HMENU menu = ui::dlg::MenuFromResource(prepared)) SetProjectWindowMenus(menu);
}

// With "&File" holding "&Save\tCtrl+S", the result is "File -> Save", or "Save" with onlyItem.
// Hidden and removed commands are found too, as long as the given resource contains them.
bool GetMenuPathOfCommand(std::string* text, uint32_t id, bool onlyItem, const MenuResource* menu) {
  if (menu == nullptr) menu = ui::dlg::FindMenuResource(ui::dlg::ResourceNumberName(kMainMenuResource));
  if (menu == nullptr || text == nullptr) return false;
  std::vector<const MenuResourceItem*> path;
  if (!FindPath(*menu, id, &path, 0)) return false;
  if (onlyItem) {
    *text = Label(path.back()->text);
    return true;
  }
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) out += Label(path[i]->text) + (i + 1 < path.size() ? " -> " : "");
  *text = out;
  return true;
}

}  // namespace rx
