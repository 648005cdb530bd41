#pragma once
// How an edit of a project's length carries its display panes, markers and
// ranges along. User-interface thread.
#include <cstdint>

namespace rx {

struct ProjektInfo;

// Edit kinds.
inline constexpr int kViewEditScale = 6;  // every position x factor

// Applies an edit to the panes of every track, the marker lists, the range
// list and the marked range. Kind 6 scales every position by `factor`
// (truncating) and keeps it within [0, length]. Other kinds are left to the
// wave edits that make them. 0 without a project or for an unknown kind.
int AdjustViewsForEdit(ProjektInfo* project, int64_t length, int64_t start, int kind, double factor);

}  // namespace rx
