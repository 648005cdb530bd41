#include "guikit/framework/symbol_table.h"

#include <algorithm>
#include <cstring>

#include "guikit/framework/symbol_names.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using symbol_names::SymbolEntry;

struct Group {
  const SymbolEntry* entries;
  size_t count;
};

int CompareBytes(const std::string& a, const char* b) {
  return std::strcmp(a.c_str(), b);  // strcmp compares as unsigned characters
}

// The flag test over entries [first, count): every entry whose bits are all
// set (0 always matches), joined by " | ".
void WriteFlags(uint32_t style, const SymbolEntry* entries, size_t first, size_t count, std::string* out) {
  for (size_t i = first; i < count; ++i) {
    const uint32_t v = uint32_t(entries[i].value);
    if ((style & v) == v) {
      *out += entries[i].name;
      *out += " | ";
    }
  }
}

// A type entry (the first `types` entries, compared under mask) then the
// flags; the trailing " | " of this call removed.
bool WriteGroup(uint32_t style, const SymbolEntry* entries, size_t count, uint32_t mask, size_t types,
                std::string* out) {
  if (!out) return false;
  const size_t before = out->size();
  for (size_t i = 0; i < types; ++i) {
    if ((style & mask) == uint32_t(entries[i].value)) {
      *out += entries[i].name;
      *out += " | ";
      break;
    }
  }
  WriteFlags(style, entries, types, count, out);
  if (out->size() > before) out->resize(out->size() - 3);
  return true;
}

}  // namespace

CQVStringAndIntTable::CQVStringAndIntTable() {
  using namespace symbol_names;
  lookup_.reserve(800);
  for (size_t i = 0; i < kOwnNameCount; ++i) lookup_.push_back({kOwnNames[i].name, kOwnNames[i].value});
  for (size_t i = 0; i < kSystemOnlyNameCount; ++i)
    lookup_.push_back({kSystemOnlyNames[i].name, kSystemOnlyNames[i].value});
  const Group groups[] = {{kWindowStyles, kWindowStylesCount},     {kButtonStyles, kButtonStylesCount},
                          {kStaticStyles, kStaticStylesCount},     {kEditStyles, kEditStylesCount},
                          {kComboBoxStyles, kComboBoxStylesCount}, {kListBoxStyles, kListBoxStylesCount},
                          {kScrollBarStyles, kScrollBarStylesCount}};
  for (const Group& g : groups)
    for (size_t i = 0; i < g.count; ++i) lookup_.push_back({g.entries[i].name, g.entries[i].value});
  std::sort(lookup_.begin(), lookup_.end(), [](const Entry& a, const Entry& b) {
    return CompareBytes(a.name, b.name.c_str()) < 0;
  });
}

int32_t CQVStringAndIntTable::GetValue(const char* name) const {
  if (!name) return -1;
  auto it = std::lower_bound(lookup_.begin(), lookup_.end(), name,
                             [](const Entry& e, const char* n) { return CompareBytes(e.name, n) < 0; });
  if (it == lookup_.end() || it->name != name) return -1;
  return it->value;
}

bool CQVStringAndIntTable::ParseFlags(const char* text, int32_t* result) const {
  if (!text || !*text || !result) return false;
  constexpr int kExamined = 512;
  std::string name;
  int i = 0;
  for (; i < kExamined && text[i]; ++i) {
    const char c = text[i];
    if (c == ' ') continue;
    if (c == '|') {
      if (const int32_t v = GetValue(name.c_str()); v != -1) *result |= v;
      name.clear();
      continue;
    }
    name += c;
  }
  // A name still open after the 512th character is never looked up.
  if (!text[i] || i < kExamined) {
    if (const int32_t v = GetValue(name.c_str()); v != -1) *result |= v;
  }
  return true;
}

bool CQVStringAndIntTable::StyleToText(uint32_t style, std::string* out, HWND window) const {
  using namespace symbol_names;
  if (!out) return false;
  WriteGroup(style, kWindowStyles, kWindowStylesCount, 0, 0, out);
  if (!window) return true;
  char cls[513] = {};
  GetClassName(window, cls, 512);
  std::string own;
  const std::string name(cls);
  if (name == "Button") ButtonStyleToText(style, &own);
  else if (name == "Static") StaticStyleToText(style, &own);
  else if (name == "Edit") EditStyleToText(style, &own);
  else if (name == "ComboBox") ComboBoxStyleToText(style, &own);
  else if (name == "ListBox") ListBoxStyleToText(style, &own);
  else if (name == "ScrollBar") ScrollBarStyleToText(style, &own);
  if (!out->empty() && !own.empty()) *out += " | ";
  *out += own;
  return true;
}

bool CQVStringAndIntTable::ExStyleToText(uint32_t exStyle, std::string* out) const {
  using namespace symbol_names;
  return WriteGroup(exStyle, kExtendedStyles, kExtendedStyleCount, 0, 0, out);
}
bool CQVStringAndIntTable::ButtonStyleToText(uint32_t style, std::string* out) const {
  return WriteGroup(style, symbol_names::kButtonStyles, symbol_names::kButtonStylesCount, 0xF, 10, out);
}
bool CQVStringAndIntTable::StaticStyleToText(uint32_t style, std::string* out) const {
  return WriteGroup(style, symbol_names::kStaticStyles, symbol_names::kStaticStylesCount, 0x1F, 19, out);
}
bool CQVStringAndIntTable::EditStyleToText(uint32_t style, std::string* out) const {
  return WriteGroup(style, symbol_names::kEditStyles, symbol_names::kEditStylesCount, 0, 0, out);
}
bool CQVStringAndIntTable::ComboBoxStyleToText(uint32_t style, std::string* out) const {
  return WriteGroup(style, symbol_names::kComboBoxStyles, symbol_names::kComboBoxStylesCount, 0x3, 3, out);
}
bool CQVStringAndIntTable::ListBoxStyleToText(uint32_t style, std::string* out) const {
  return WriteGroup(style, symbol_names::kListBoxStyles, symbol_names::kListBoxStylesCount, 0, 0, out);
}
bool CQVStringAndIntTable::ScrollBarStyleToText(uint32_t style, std::string* out) const {
  return WriteGroup(style, symbol_names::kScrollBarStyles, symbol_names::kScrollBarStylesCount, 0, 0, out);
}

}  // namespace rx
