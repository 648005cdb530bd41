#pragma once
// The one dictionary of the symbolic names the toolkit's files use for option
// words, flag words and window styles ("WS_CHILD | WS_VISIBLE",
// "QVB_OPT_INIT | QVB_OPT_SETFONT"): texts turn into numbers, and window
// styles back into texts for the layout files the designer writes.
//
// Built once with the toolkit state and only read afterwards.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/wintypes.h"

namespace rx {

class CQVStringAndIntTable {
 public:
  CQVStringAndIntTable();
  virtual ~CQVStringAndIntTable() = default;

  // The value of a name matched exactly (case and blanks count); -1 when
  // unknown.
  [[nodiscard]] int32_t GetValue(const char* name) const;
  // ORs into *result the values of the names in text, separated by "|";
  // blanks are dropped anywhere, unknown and empty names add nothing, only the
  // first 512 characters are read. A name of value -1 reads as unknown. False (result untouched) for an empty text
  // or a null result; true otherwise, also with unknown names.
  bool ParseFlags(const char* text, int32_t* result) const;

  // The writers append names joined by " | " and never clear out; false only
  // for a null out. With a window of class "Button", "Static", "Edit",
  // "ComboBox", "ListBox" or "ScrollBar", StyleToText adds that class's names.
  bool StyleToText(uint32_t style, std::string* out, HWND window = nullptr) const;
  bool ExStyleToText(uint32_t exStyle, std::string* out) const;
  bool ButtonStyleToText(uint32_t style, std::string* out) const;
  bool StaticStyleToText(uint32_t style, std::string* out) const;
  bool EditStyleToText(uint32_t style, std::string* out) const;
  bool ComboBoxStyleToText(uint32_t style, std::string* out) const;
  bool ListBoxStyleToText(uint32_t style, std::string* out) const;
  bool ScrollBarStyleToText(uint32_t style, std::string* out) const;

  [[nodiscard]] size_t Size() const { return lookup_.size(); }

 private:
  struct Entry {
    std::string name;
    int32_t value;
  };
  std::vector<Entry> lookup_;  // sorted by name, bytewise
};

}  // namespace rx
