#pragma once
// The link numbers, modes and references of a mixer's controls as the
// arrangement file keeps them: 32-byte entries, a list ended by id -1, a
// block of 300 entries for the window-wide controls and one of 100 for
// every track's strip. Reading never goes past the block's bound, whether
// or not the list is ended. User-interface thread (the records are not
// locked).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/skin_sections.h"

namespace rx {

struct LinkStateEntry {
  int32_t index = 0;
  int32_t id = -1;  // -1 ends a list
  int32_t column = 0;
  int32_t link = 0;
  int32_t mode = 0;
  int32_t reserved = 0;
  double reference = 0;
};
inline constexpr size_t kLinkStateBytes = 32;
inline constexpr int kWindowLinkStates = 300;
inline constexpr int kTrackLinkStates = 100;

// The entries of a stored block up to its end mark, at most `bound`
// entries and never past `size` bytes.
[[nodiscard]] std::vector<LinkStateEntry> ReadLinkStates(const uint8_t* bytes, size_t size, int bound);
// A block of `bound` entries, little-endian field by field; unused entries
// are end marks.
[[nodiscard]] std::vector<uint8_t> WriteLinkStates(const std::vector<LinkStateEntry>& entries, int bound);

// The states of the table's controls below `root`: every row and column
// (an entry with id 0 for a missing control) with `everyRow`, else only
// the controls that exist; at most bound - 1 entries and the end mark.
[[nodiscard]] std::vector<LinkStateEntry> SaveLinkStates(SctrlControl* root, const SkinSectionEntry* table,
                                                         int bound, bool everyRow);
// Gives each stored control (found by id and column) its link back.
void RestoreLinkStates(SctrlControl* root, const std::vector<LinkStateEntry>& entries);

}  // namespace rx
