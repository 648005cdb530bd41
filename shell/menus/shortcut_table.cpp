#include "shell/menus/shortcut_table.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/base/textcodec.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/frame.h"
#include "platform/ui/win/winapi.h"
#include "shell/menus/shortcut_lists.h"
#include "shell/services/option_table.h"
#include "shell/settings/ini_access.h"

namespace rx {
namespace {

constexpr const char* kSection = "Accelerators";
constexpr int kMaxShortcuts = 256 * 16;

// The ids the commands had before version 8900 stores: each is the present
// id plus 21400.
constexpr uint32_t kOldIds[] = {63383, 63401, 63423, 63424, 63425, 63441, 63443, 63454, 63459,
                                63461, 63462, 63463, 63464, 63470, 63471, 63473, 63474, 63475,
                                63476, 63477, 63478, 63479, 63480, 63481, 63482, 63483, 63484,
                                63485, 63583, 63585, 63586, 63587, 63588, 63591, 63595};

struct KeyText {
  int vk;
  unsigned stringId;
  const char* def;
};
constexpr KeyText kKeyNames[] = {
    {0x08, 6472, "Back"},        {0x09, 6473, "Tab"},          {0x0C, 6474, "Clear/Num5"}, {0x0D, 6475, "Return"},
    {0x10, 4349, "Shift"},       {0x11, 4350, "Ctrl"},         {0x12, 6476, "Alt"},        {0x13, 6478, "Pause"},
    {0x14, 6477, "Capital"},     {0x1B, 6480, "Escape"},       {0x20, 6479, "Space"},      {0x21, 6481, "Page Up"},
    {0x22, 6496, "Page Down"},   {0x23, 6482, "End"},          {0x24, 6483, "Home"},       {0x25, 6484, "Cursor Left"},
    {0x26, 6485, "Cursor Up"},   {0x27, 6486, "Cursor Right"}, {0x28, 6487, "Cursor Down"}, {0x29, 6488, "Select"},
    {0x2A, 6489, "Print"},       {0x2B, 6490, "Execute"},      {0x2C, 6491, "Snapshot"},   {0x2D, 6493, "Insert"},
    {0x2E, 6492, "Delete"},      {0x6A, 6454, "NumPad *"},     {0x6B, 6455, "NumPad +"},   {0x6C, 6456, "Separator"},
    {0x6D, 6457, "NumPad -"},    {0x6E, 6458, "NumPad ,"},     {0x6F, 6459, "NumPad /"},   {0x91, 6494, "Scroll"},
    {0xA2, 4351, "Ctrl left"},   {0xA3, 4352, "Ctrl right"},
};

// Commands that the program's own Space handling plays.
struct SpaceText {
  unsigned command;
  const char* text;
};
constexpr SpaceText kSpaceTexts[] = {{102, "<Space>"},          {32956, "<Shift+Space>"},   {33689, "<Shift+Space>"},
                                     {33690, "<Ctrl+Space>"},    {33695, "<Ctrl+Alt+Space>"}, {33697, "<Shift+Alt+Space>"}};

WORD PresentCommandId(unsigned long cmd, int version) {
  if (version < 8900 && std::find(std::begin(kOldIds), std::end(kOldIds), cmd) != std::end(kOldIds)) cmd -= 21400;
  return static_cast<WORD>(cmd & 0xFFFF);
}

// Exactly three hexadecimal numbers separated by blanks, each within its
// field of an entry.
bool ScanEntry(const std::string& text, ACCEL* entry) {
  unsigned long v[3] = {};
  const char* p = text.c_str();
  for (unsigned long& n : v) {
    while (*p == ' ' || *p == '\t') ++p;
    if (std::isxdigit(static_cast<unsigned char>(*p)) == 0) return false;
    char* end = nullptr;
    n = std::strtoul(p, &end, 16);
    // A number longer than any field is no entry, whatever it wraps to.
    if (end - p > 8) return false;
    p = end;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != 0) return false;
  constexpr unsigned long kKnownFlags = FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT;
  if ((v[0] & ~kKnownFlags) != 0 || v[1] == 0 || v[1] > 0xFFFF || v[2] == 0 || v[2] > 0xFFFF) return false;
  entry->fVirt = static_cast<BYTE>(v[0]);
  entry->key = static_cast<WORD>(v[1]);
  entry->cmd = static_cast<WORD>(v[2]);
  return true;
}

std::string Text(unsigned id, const char* def) {
  std::string s;
  return ui::dlg::LoadStringResource(id, &s) && !s.empty() ? s : def;
}

}  // namespace

const std::vector<ACCEL>& DefaultShortcutTable() {
  static const std::vector<ACCEL> table = {
    {0x02, 0x2B, 32772},  // character '+' 32772
    {0x02, 0x2C, 33590},  // character ',' 33590
    {0x02, 0x2D, 32774},  // character '-' 32774
    {0x03, 0x30, 33146},  // 0 33146
    {0x07, 0x30, 33148},  // Shift+0 33148
    {0x03, 0x31, 33145},  // 1 33145
    {0x0B, 0x31, 33938},  // Ctrl+1 33938
    {0x07, 0x31, 32884},  // Shift+1 32884
    {0x03, 0x32, 32796},  // 2 32796
    {0x0B, 0x32, 33939},  // Ctrl+2 33939
    {0x07, 0x32, 32885},  // Shift+2 32885
    {0x0B, 0x33, 33940},  // Ctrl+3 33940
    {0x07, 0x33, 33673},  // Shift+3 33673
    {0x03, 0x34, 33948},  // 4 33948
    {0x07, 0x34, 33152},  // Shift+4 33152
    {0x03, 0x36, 33147},  // 6 33147
    {0x03, 0x41, 32775},  // A 32775
    {0x07, 0x41, 39690},  // Shift+A 39690
    {0x03, 0x42, 33183},  // B 33183
    {0x03, 0x43, 57634},  // C 57634
    {0x0B, 0x43, 57634},  // Ctrl+C 57634
    {0x13, 0x43, 33297},  // Alt+C 33297
    {0x07, 0x43, 33077},  // Shift+C 33077
    {0x03, 0x44, 33236},  // D 33236
    {0x0B, 0x44, 42024},  // Ctrl+D 42024
    {0x03, 0x45, 32907},  // E 32907
    {0x07, 0x45, 39689},  // Shift+E 39689
    {0x03, 0x46, 33975},  // F 33975
    {0x03, 0x47, 39687},  // G 39687
    {0x03, 0x48, 33578},  // H 33578
    {0x03, 0x49, 33019},  // I 33019
    {0x0B, 0x49, 32803},  // Ctrl+I 32803
    {0x0F, 0x49, 32975},  // Ctrl+Shift+I 32975
    {0x03, 0x4A, 39686},  // J 39686
    {0x03, 0x4B, 33003},  // K 33003
    {0x03, 0x4C, 33382},  // L 33382
    {0x07, 0x4C, 32898},  // Shift+L 32898
    {0x03, 0x4D, 33150},  // M 33150
    {0x0B, 0x4D, 39693},  // Ctrl+M 39693
    {0x13, 0x4D, 33562},  // Alt+M 33562
    {0x07, 0x4D, 33160},  // Shift+M 33160
    {0x0F, 0x4D, 33156},  // Ctrl+Shift+M 33156
    {0x03, 0x4E, 32873},  // N 32873
    {0x07, 0x4E, 39691},  // Shift+N 39691
    {0x03, 0x4F, 32899},  // O 32899
    {0x0B, 0x4F, 32973},  // Ctrl+O 32973
    {0x03, 0x50, 32954},  // P 32954
    {0x03, 0x51, 33195},  // Q 33195
    {0x03, 0x52, 32903},  // R 32903
    {0x0B, 0x52, 33048},  // Ctrl+R 33048
    {0x03, 0x53, 57603},  // S 57603
    {0x0B, 0x53, 57603},  // Ctrl+S 57603
    {0x07, 0x53, 57604},  // Shift+S 57604
    {0x03, 0x54, 32942},  // T 32942
    {0x0B, 0x54, 33755},  // Ctrl+T 33755
    {0x07, 0x54, 33158},  // Shift+T 33158
    {0x03, 0x55, 42223},  // U 42223
    {0x03, 0x56, 33013},  // V 33013
    {0x0B, 0x56, 32814},  // Ctrl+V 32814
    {0x13, 0x56, 32929},  // Alt+V 32929
    {0x03, 0x6B, 32772},  // NumPad + 32772
    {0x03, 0x08, 33037},  // Back 33037
    {0x13, 0x08, 32968},  // Alt+Back 32968
    {0x03, 0x2E, 32804},  // Delete 32804
    {0x0B, 0x2E, 33585},  // Ctrl+Delete 33585
    {0x07, 0x2E, 32811},  // Shift+Delete 32811
    {0x03, 0x28, 33590},  // Cursor Down 33590
    {0x0B, 0x28, 33182},  // Ctrl+Cursor Down 33182
    {0x03, 0x23, 32783},  // End 32783
    {0x07, 0x70, 57669},  // Shift+F 1 57669
    {0x03, 0x24, 32782},  // Home 32782
    {0x03, 0x2D, 32929},  // Insert 32929
    {0x0B, 0x2D, 57634},  // Ctrl+Insert 57634
    {0x07, 0x2D, 57637},  // Shift+Insert 57637
    {0x03, 0x25, 33067},  // Cursor Left 33067
    {0x0B, 0x25, 32772},  // Ctrl+Cursor Left 32772
    {0x13, 0x25, 32978},  // Alt+Cursor Left 32978
    {0x07, 0x25, 32784},  // Shift+Cursor Left 32784
    {0x17, 0x25, 32976},  // Alt+Shift+Cursor Left 32976
    {0x03, 0x27, 33068},  // Cursor Right 33068
    {0x0B, 0x27, 32774},  // Ctrl+Cursor Right 32774
    {0x13, 0x27, 32979},  // Alt+Cursor Right 32979
    {0x07, 0x27, 32785},  // Shift+Cursor Right 32785
    {0x17, 0x27, 32977},  // Alt+Shift+Cursor Right 32977
    {0x07, 0x20, 33014},  // Shift+Space 33014
    {0x03, 0x6D, 32774},  // NumPad - 32774
    {0x03, 0x09, 32947},  // Tab 32947
    {0x0B, 0x26, 33181},  // Ctrl+Cursor Up 33181
    {0x03, 0x57, 32983},  // W 32983
    {0x03, 0x58, 33368},  // X 33368
    {0x0B, 0x58, 32811},  // Ctrl+X 32811
    {0x03, 0x59, 33275},  // Y 33275
    {0x0B, 0x59, 32969},  // Ctrl+Y 32969
    {0x03, 0x5A, 33302},  // Z 33302
    {0x0B, 0x5A, 32968},  // Ctrl+Z 32968
    {0x02, 0xF6, 33758},  // character 246 (0xF6) 33758
  };
  return table;
}

std::vector<ACCEL>& ShortcutTable() {
  static std::vector<ACCEL> table = DefaultShortcutTable();
  return table;
}

std::string KeyName(int vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, static_cast<char>(vk));
  if (vk >= 0x60 && vk <= 0x69) return Text(6444 + static_cast<unsigned>(vk - 0x60), ("NumPad " + std::to_string(vk - 0x60)).c_str());
  if (vk >= 0x70 && vk <= 0x7B) return Text(6460 + static_cast<unsigned>(vk - 0x70), ("F " + std::to_string(vk - 0x6F)).c_str());
  for (const KeyText& k : kKeyNames)
    if (k.vk == vk) return Text(k.stringId, k.def);
  // The code itself is no text (0xBE is a lone UTF-8 continuation byte):
  // name the key by what it types unshifted, the first such character.
  for (int c = 0; c < 255; ++c)
    if (VkKeyScan(static_cast<char>(c)) == vk) return platform::Cp1252ToUtf8(std::string(1, static_cast<char>(c)));
  return "Unknown";
}

void AppendShortcutDescription(std::string* text, const ACCEL& e) {
  std::string& s = *text;
  if (e.fVirt & FCONTROL) s += KeyName(0x11) + "+";
  if (e.fVirt & FALT) s += KeyName(0x12) + "+";
  if (e.fVirt & FSHIFT) s += KeyName(0x10) + "+";
  if (e.fVirt & FVIRTKEY) s += KeyName(e.key);
  // A character key holds the 8-bit code of the stored tables; the texts
  // are UTF-8, in which a lone code above 0x7F is no character.
  else s += platform::Cp1252ToUtf8(std::string(1, static_cast<char>(e.key)));
}

std::vector<std::string> ShortcutTexts(unsigned command) {
  std::vector<std::string> texts;
  std::string fixed;
  for (const SpaceText& t : kSpaceTexts)
    if (t.command == command) fixed = t.text;
  // Ctrl+Space plays the object state unless option 60 gave the key away.
  if (command == 33924 && GetOptionValue(60) == 0) fixed = "<Ctrl+Space>";
  if (!fixed.empty()) texts.push_back(fixed);
  for (const ACCEL& e : ShortcutTable()) {
    if (e.cmd == command) AppendShortcutDescription(&texts.emplace_back(), e);
  }
  return texts;
}

std::string GetShortcutText(unsigned command) {
  std::string text;
  for (const std::string& t : ShortcutTexts(command)) {
    if (!text.empty()) text += ", ";
    text += t;
  }
  return text;
}

unsigned FindCommandForShortcut(const ACCEL& entry) {
  constexpr BYTE kCompared = FVIRTKEY | FSHIFT | FCONTROL | FALT;
  for (const ACCEL& e : ShortcutTable())
    if (e.key == entry.key && (e.fVirt & kCompared) == (entry.fVirt & kCompared)) return e.cmd;
  return 0;
}

bool LoadShortcutTable(const std::string& file) {
  const int count = ReadIniInt(kSection, "AccelNumbers", 0, file);
  const int version = ReadIniInt(kSection, "Version", 0, file);
  // More entries than there are distinct shortcuts (256 keys, each plain,
  // virtual and with the eight combinations of Shift, Ctrl and Alt) is a
  // damaged store.
  if (count <= 0 || count > kMaxShortcuts) return false;
  std::vector<ACCEL> entries(static_cast<size_t>(count));
  // A number that cannot be read keeps the one of the entry before (0 for
  // the first), as a damaged line of an older store was always taken.
  unsigned long v = 0, k = 0, c = 0;
  for (int i = 0; i < count; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "Acc%03d", i);
    const std::string text = ReadIniString(kSection, key, "", file);
    (void)std::sscanf(text.c_str(), "%lx %lx %lx", &v, &k, &c);
    entries[static_cast<size_t>(i)] = {static_cast<BYTE>(v & 0xFF), static_cast<WORD>(k & 0xFFFF),
                                       PresentCommandId(c, version)};
  }
  ShortcutTable() = std::move(entries);
  // A table taken from a shortcut file becomes the program's own.
  if (!file.empty()) (void)WriteShortcutTable(ShortcutTable());
  return true;
}

void InstallShortcutTable(CFrameWnd* frame) {
  if (frame == nullptr || ShortcutTable().empty()) return;
  HACCEL table = ::CreateAcceleratorTable(ShortcutTable().data(), static_cast<int>(ShortcutTable().size()));
  if (table == nullptr) return;
  frame->SetAcceleratorTable(table, TRUE);
  // A frame with a menu of its own shows the table's keys in its labels.
  UpdateMenuShortcuts(::GetMenu(frame->m_hWnd));
}

bool WriteShortcutTable(const std::vector<ACCEL>& entries, const std::string& file) {
  // One replacement of the file for the whole table: a key at a time
  // rewrote it once per entry, minutes for a table of a few thousand.
  std::vector<std::pair<std::string, std::string>> keys;
  keys.reserve(entries.size() + 2);
  keys.emplace_back("AccelNumbers", std::to_string(entries.size()));
  keys.emplace_back("Version", std::to_string(kShortcutVersion));
  for (size_t i = 0; i < entries.size(); ++i) {
    char key[32], value[48];
    std::snprintf(key, sizeof key, "Acc%03zu", i);
    std::snprintf(value, sizeof value, "%lx %lx %lx", static_cast<unsigned long>(entries[i].fVirt),
                  static_cast<unsigned long>(entries[i].key), static_cast<unsigned long>(entries[i].cmd));
    keys.emplace_back(key, value);
  }
  return platform::WriteProfileStrings(file.empty() ? ProgramIniPath() : file, kSection, keys);
}

bool ParseShortcutFile(std::string_view bytes, std::vector<ACCEL>* entries, std::string* fault) {
  platform::IniFile ini;
  ini.Parse(bytes);
  const std::optional<std::string> counted = ini.Get(kSection, "AccelNumbers");
  if (!ini.HasSection(kSection) || !counted.has_value()) {
    *fault = "It holds no list of keyboard shortcuts.";
    return false;
  }
  const int count = platform::ParseProfileInt(*counted, 0);
  if (count <= 0) {
    *fault = "Its list of keyboard shortcuts is empty.";
    return false;
  }
  if (count > kMaxShortcuts) {
    *fault = "It is damaged: it counts " + std::to_string(count) + " shortcuts, more than there can be.";
    return false;
  }
  const int version = ini.GetInt(kSection, "Version", 0);
  std::vector<ACCEL> read(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "Acc%03d", i);
    ACCEL& e = read[static_cast<size_t>(i)];
    if (!ScanEntry(ini.GetString(kSection, key, ""), &e)) {
      *fault = "It is damaged: shortcut " + std::to_string(i + 1) + " of " + std::to_string(count) +
               " (\"" + key + "\") is missing or cannot be read.";
      return false;
    }
    e.cmd = PresentCommandId(e.cmd, version);
  }
  *entries = std::move(read);
  return true;
}

bool LoadShortcutFile(const std::string& path, std::string* fault) {
  std::string bytes;
  // No list of shortcuts comes near a megabyte.
  if (!platform::ReadSmallTextFile(path, 1 << 20, bytes, fault)) return false;
  std::vector<ACCEL> entries;
  if (!ParseShortcutFile(bytes, &entries, fault)) return false;
  HACCEL probe = ::CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
  if (probe == nullptr) {
    *fault = "Its shortcuts cannot be made into a table.";
    return false;
  }
  ::DestroyAcceleratorTable(probe);
  ShortcutTable() = std::move(entries);
  (void)WriteShortcutTable(ShortcutTable());
  return true;
}

}  // namespace rx
