#pragma once
// The name lists behind CQVStringAndIntTable (see symbol_table.h).
#include <cstddef>
#include <cstdint>

namespace rx::symbol_names {

struct SymbolEntry {
  const char* name;
  int32_t value;
};

// The toolkit's own option, flag and mode names, and "0".
extern const SymbolEntry kOwnNames[];
extern const size_t kOwnNameCount;
// Window-system names that are read but never written back.
extern const SymbolEntry kSystemOnlyNames[];
extern const size_t kSystemOnlyNameCount;
// The style groups, in the order the style writers test them; the button,
// static and combo box groups start with their type entries.
extern const SymbolEntry kWindowStyles[];
extern const size_t kWindowStylesCount;
extern const SymbolEntry kButtonStyles[];
extern const size_t kButtonStylesCount;
extern const SymbolEntry kStaticStyles[];
extern const size_t kStaticStylesCount;
extern const SymbolEntry kEditStyles[];
extern const size_t kEditStylesCount;
extern const SymbolEntry kComboBoxStyles[];
extern const size_t kComboBoxStylesCount;
extern const SymbolEntry kListBoxStyles[];
extern const size_t kListBoxStylesCount;
extern const SymbolEntry kScrollBarStyles[];
extern const size_t kScrollBarStylesCount;
// The extended styles the writer names (never WS_EX_APPWINDOW nor 0 values).
extern const SymbolEntry kExtendedStyles[];
extern const size_t kExtendedStyleCount;

}  // namespace rx::symbol_names
