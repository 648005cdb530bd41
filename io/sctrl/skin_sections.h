#pragma once
// The vocabulary of the skin description files: the section-name tables
// that turn a section name into a control or element id. Constant data; any
// thread.

namespace rx {

struct SctrlWindow;

struct SkinSectionEntry {
  int id = 0;          // 0 ends a table; row 0 is an empty placeholder
  int columns = 1;     // instances per track or window, told apart by column
  const char* name = "";
  const char* description = "";
  int descriptionId = 0;  // string-table text, 0 = the description itself
  const char* label = "";
  const char* unit = "";
  int unitId = 0;
  void (*builder)(SctrlWindow* window) = nullptr;
};

// The controls of one channel strip.
extern const SkinSectionEntry StripSectionTable[];
// The master section, the window-wide buttons and the groups of the mixer.
extern const SkinSectionEntry WindowSectionTable[];
// The elements of the arrangement skin (two names may share one id).
extern const SkinSectionEntry ElementSectionTable[];

// The row index of the name (any letter case) or id; 0 when absent.
[[nodiscard]] int FindSectionEntryByName(const SkinSectionEntry* table, const char* name);
[[nodiscard]] int FindSectionEntryById(const SkinSectionEntry* table, int id);

}  // namespace rx
