/*
 * Keeps each module's resources in maps and finds them again by id, name or handle. A module's
 * constructor enters it in a registry under a handle and its destructor takes it out, so a handle
 * can be turned back into a module while that module lives. The free lookup functions build the
 * list of modules to search anew at each call and return the first hit, so changing the current
 * module takes effect at the next lookup. Results are pointers into a module's maps and end with
 * that module. The mutex guards the registry, the handle counter and the current handle; the
 * tables have no lock of their own.
 */
#include "platform/ui/dlg/resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/strings.h"
#include "platform/ui/gdi/cstring.h"

namespace rx::ui::dlg {
namespace {

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 names pass through
// unaltered.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Modules are looked up by handle from any code that holds one; the handle
// is an id, never a pointer into the module.
std::mutex g_mutex;
// Built on first use, so a module that is itself a static object can register during start-up. The
// registry is then complete before that module is, and outlives it at exit.
std::map<uintptr_t, ResourceModule*>& Registry() {
  static std::map<uintptr_t, ResourceModule*> r;
  return r;
}
// Starts above zero, so null never names a module. Handles go up by 0x10 (0x1000, 0x1010, ...) and
// are not given out again, so a stale one finds nothing instead of a later module.
uintptr_t g_nextHandle = 0x1000;
// Null stands for the program's module.
HINSTANCE g_current = nullptr;

// Reads left to right and takes an escape as a pair, so an escaped backslash followed by n gives a
// backslash and an n, not a line break.
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      switch (s[i + 1]) {
        case 'n': out += '\n'; ++i; continue;
        case 'r': out += '\r'; ++i; continue;
        case 't': out += '\t'; ++i; continue;
        case '\\': out += '\\'; ++i; continue;
        // Leaves the switch only: an unknown escape keeps its backslash, which is appended below,
        // and the next character follows in the next round.
        default: break;
      }
    }
    out += s[i];
  }
  return out;
}

}  // namespace

// Map nodes do not move, so pointers from the Find methods survive later additions. Adding an id
// again assigns into the same node: the old pointer stays good but shows the new content.
struct ResourceModule::Tables {
  std::map<UINT, DialogTemplate> dialogs;
  std::map<UINT, DialogInitData> inits;
  std::map<UINT, std::string> strings;
  std::map<std::pair<std::string, UINT>, std::vector<uint8_t>> other;
  std::map<std::string, MenuResource> menus;
  std::map<std::string, AcceleratorResource> accels;
};

namespace {
// "#12", "12" and 12 are one key; names compare without case.
std::string NameKey(std::string_view name) {
  // Leading zeros vanish in the conversion: "#012" gives the key "#12".
  std::string_view digits = name;
  if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  // Nine digits (at most 999999999) always fit a UINT; a longer run of digits is treated as a
  // name.
  bool number = !digits.empty() && digits.size() <= 9;
  for (char c : digits) number = number && c >= '0' && c <= '9';
  if (number) return ResourceNumberName(static_cast<UINT>(std::stoul(std::string(digits))));
  return Upper(name);
}
}  // namespace

std::string ResourceNumberName(UINT id) { return "#" + std::to_string(id); }

MenuResourceItem MenuCommand(UINT id, std::string text, UINT flags) {
  MenuResourceItem it;
  it.id = id;
  it.text = std::move(text);
  it.flags = flags;
  return it;
}
MenuResourceItem MenuSeparator() {
  MenuResourceItem it;
  it.flags = MF_SEPARATOR;
  return it;
}
MenuResourceItem MenuPopup(std::string text, std::vector<MenuResourceItem> entries, UINT flags) {
  MenuResourceItem it;
  it.text = std::move(text);
  it.flags = flags;
  it.entries = std::move(entries);
  // Set explicitly, so a popup without entries can still be told from a command.
  it.popup = true;
  return it;
}

// Both overloads end at the same key: number 12 and the name "12" fill the one entry "#12".
void ResourceModule::AddMenu(UINT id, MenuResource menu) { tables_->menus[ResourceNumberName(id)] = std::move(menu); }
void ResourceModule::AddMenu(std::string_view name, MenuResource menu) { tables_->menus[NameKey(name)] = std::move(menu); }
void ResourceModule::AddAccelerators(UINT id, AcceleratorResource table) {
  tables_->accels[ResourceNumberName(id)] = std::move(table);
}
void ResourceModule::AddAccelerators(std::string_view name, AcceleratorResource table) {
  tables_->accels[NameKey(name)] = std::move(table);
}
const MenuResource* ResourceModule::FindMenu(std::string_view nameOrNumber) const {
  auto it = tables_->menus.find(NameKey(nameOrNumber));
  return it == tables_->menus.end() ? nullptr : &it->second;
}
const AcceleratorResource* ResourceModule::FindAccelerators(std::string_view nameOrNumber) const {
  auto it = tables_->accels.find(NameKey(nameOrNumber));
  return it == tables_->accels.end() ? nullptr : &it->second;
}

DialogTemplate WithFont(const DialogTemplate& source, std::string_view face, int pointSize) {
  DialogTemplate copy = source;
  copy.fontFace = std::string(face);
  copy.pointSize = pointSize;
  return copy;
}

ResourceModule::ResourceModule(std::string name)
    : name_(std::move(name)), tables_(std::make_unique<Tables>()) {
  std::lock_guard lock(g_mutex);
  handle_ = reinterpret_cast<HINSTANCE>(g_nextHandle);
  g_nextHandle += 0x10;
  // Comes last, when the tables exist, so a lookup by handle never meets a half-built module. The
  // registry holds the bare address, so a module must stay where it was built.
  Registry()[reinterpret_cast<uintptr_t>(handle_)] = this;
}

ResourceModule::~ResourceModule() {
  std::lock_guard lock(g_mutex);
  Registry().erase(reinterpret_cast<uintptr_t>(handle_));
  // With the current module gone, lookups go back to the program's module alone.
  if (g_current == handle_) g_current = nullptr;
}

void ResourceModule::AddDialog(UINT id, DialogTemplate tmpl) { tables_->dialogs[id] = std::move(tmpl); }
void ResourceModule::AddDialogInit(UINT id, DialogInitData data) { tables_->inits[id] = std::move(data); }
void ResourceModule::AddString(UINT id, std::string text) { tables_->strings[id] = std::move(text); }

// Example: the line "101<TAB>Open" stores "Open" under 101 and counts as taken; "x1<TAB>Open" or a
// line without a tab counts as rejected. A later line with the same id replaces the earlier text.
int ResourceModule::AddStringTable(std::string_view text, int* bad) {
  int taken = 0;
  int rejected = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // For a last line without a line break this goes one past the end, which stops the loop.
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const size_t tab = line.find('\t');
    UINT id = 0;
    // The tab's position is the number of digits, so one to nine are accepted and the sum below
    // cannot overflow.
    bool ok = tab != std::string_view::npos && tab > 0 && tab <= 9;
    for (size_t i = 0; ok && i < tab; ++i) {
      if (line[i] < '0' || line[i] > '9') ok = false;
      else id = id * 10 + static_cast<UINT>(line[i] - '0');
    }
    if (!ok) {
      ++rejected;
      continue;
    }
    // Only the first tab separates: later ones belong to the text, and an empty text is stored as
    // an empty string.
    tables_->strings[id] = Unescape(line.substr(tab + 1));
    ++taken;
  }
  if (bad) *bad = rejected;
  return taken;
}

void ResourceModule::AddResource(std::string_view type, UINT id, std::vector<uint8_t> bytes) {
  tables_->other[{Upper(type), id}] = std::move(bytes);
}

const DialogTemplate* ResourceModule::FindDialog(UINT id) const {
  auto it = tables_->dialogs.find(id);
  return it == tables_->dialogs.end() ? nullptr : &it->second;
}
const DialogInitData* ResourceModule::FindDialogInit(UINT id) const {
  auto it = tables_->inits.find(id);
  return it == tables_->inits.end() ? nullptr : &it->second;
}
const std::string* ResourceModule::FindString(UINT id) const {
  auto it = tables_->strings.find(id);
  return it == tables_->strings.end() ? nullptr : &it->second;
}
const std::vector<uint8_t>* ResourceModule::FindResource(std::string_view type, UINT id) const {
  auto it = tables_->other.find({Upper(type), id});
  return it == tables_->other.end() ? nullptr : &it->second;
}

// Null for an unknown or destroyed module's handle. The lock covers the search only; the caller
// must see that the module lives while the pointer is used.
ResourceModule* ResourceModule::FromHandle(HINSTANCE handle) {
  std::lock_guard lock(g_mutex);
  auto it = Registry().find(reinterpret_cast<uintptr_t>(handle));
  return it == Registry().end() ? nullptr : it->second;
}

ResourceModule& ProgramModule() {
  // Never destroyed: dialogs may be created while static objects go away.
  static ResourceModule* const module = new ResourceModule("program");
  return *module;
}
HINSTANCE ProgramInstance() { return ProgramModule().handle(); }

void SetResourceModule(HINSTANCE module) {
  ProgramModule();
  {
    std::lock_guard lock(g_mutex);
    // The handle is not checked here. Stack() skips one that names no module, which leaves the
    // program's module to search.
    g_current = module;
  }
  // Framework strings (CString::LoadString) follow the module stack while a
  // language module is in force.
  CString::SetStringLookup(module ? +[](UINT id, std::string* out) { return LoadStringResource(id, out); }
                                  : CString::StringLookup(nullptr));
}

HINSTANCE GetResourceModule() {
  // Fetched before locking: the first call constructs the program's module, whose constructor
  // takes this same non-recursive mutex and would deadlock under it.
  HINSTANCE program = ProgramInstance();
  std::lock_guard lock(g_mutex);
  return g_current ? g_current : program;
}

namespace {
// The modules to search, first to last.
std::vector<ResourceModule*> Stack() {
  std::vector<ResourceModule*> out;
  ResourceModule* program = &ProgramModule();
  // The comparison keeps the program's module from being searched twice when it is also the
  // current one.
  if (ResourceModule* first = ResourceModule::FromHandle(GetResourceModule()); first && first != program)
    out.push_back(first);
  out.push_back(program);
  return out;
}
}  // namespace

const DialogTemplate* FindDialogTemplate(UINT id, HINSTANCE* foundIn) {
  for (ResourceModule* m : Stack()) {
    // The fallback works per id, so a language module may hold just some of the dialogs; the rest
    // come from the program's module.
    if (const DialogTemplate* t = m->FindDialog(id)) {
      if (foundIn) *foundIn = m->handle();
      return t;
    }
  }
  if (foundIn) *foundIn = nullptr;
  return nullptr;
}

const DialogInitData* FindDialogInitData(UINT id) {
  // Searched separately from the template: a dialog found in the language module still gets the
  // program's initial strings if that module has none for the id.
  for (ResourceModule* m : Stack())
    if (const DialogInitData* d = m->FindDialogInit(id)) return d;
  return nullptr;
}

// `out` may be null to test for a string, and is left untouched when nothing is found.
bool LoadStringResource(UINT id, std::string* out) {
  for (ResourceModule* m : Stack()) {
    if (const std::string* s = m->FindString(id)) {
      if (out) *out = *s;
      return true;
    }
  }
  if (rx::platform::HasStringTableText(static_cast<int>(id))) {
    if (out) *out = rx::platform::StringTableText(static_cast<int>(id));
    return true;
  }
  return false;
}

const std::vector<uint8_t>* FindResourceData(std::string_view type, UINT id) {
  for (ResourceModule* m : Stack())
    if (const auto* d = m->FindResource(type, id)) return d;
  return nullptr;
}

const MenuResource* FindMenuResource(std::string_view nameOrNumber, HINSTANCE* foundIn) {
  for (ResourceModule* m : Stack()) {
    if (const MenuResource* r = m->FindMenu(nameOrNumber)) {
      if (foundIn) *foundIn = m->handle();
      return r;
    }
  }
  if (foundIn) *foundIn = nullptr;
  return nullptr;
}

const AcceleratorResource* FindAcceleratorResource(std::string_view nameOrNumber) {
  for (ResourceModule* m : Stack())
    if (const AcceleratorResource* r = m->FindAccelerators(nameOrNumber)) return r;
  return nullptr;
}

}  // namespace rx::ui::dlg

HINSTANCE AfxGetResourceHandle() { return rx::ui::dlg::GetResourceModule(); }
void AfxSetResourceHandle(HINSTANCE module) { rx::ui::dlg::SetResourceModule(module); }
HINSTANCE AfxGetInstanceHandle() { return rx::ui::dlg::ProgramInstance(); }

// Unlike a null instance, a given handle searches that module alone; only the program's module
// also falls back to the string table. A result of 0 can also mean an empty string.
int LoadString(HINSTANCE instance, UINT id, char* buffer, int maxCount) {
  using namespace rx::ui::dlg;
  std::string text;
  bool found = false;
  if (instance == nullptr) {
    found = LoadStringResource(id, &text);
  } else if (ResourceModule* m = ResourceModule::FromHandle(instance)) {
    if (const std::string* s = m->FindString(id)) {
      text = *s;
      found = true;
    } else if (m == &ProgramModule() && rx::platform::HasStringTableText(static_cast<int>(id))) {
      text = rx::platform::StringTableText(static_cast<int>(id));
      found = true;
    }
  }
  if (!buffer || maxCount <= 0) return 0;
  // Terminated before the result is known, so an unknown id leaves an empty string in the buffer.
  buffer[0] = 0;
  if (!found) return 0;
  // One byte is kept for the terminator. If the cut falls inside a UTF-8 character, the loop steps
  // back to its first byte: "aé" is three bytes, so with maxCount 3 n starts at 2, where a
  // continuation byte stands, and drops to 1, copying "a".
  size_t n = std::min<size_t>(text.size(), static_cast<size_t>(maxCount - 1));
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}
