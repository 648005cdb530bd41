#pragma once
// The maker's own suite effects: a built-in table of 20 rows, each an
// effect name (its plug-in file is the name + ".dll") and a short tag the
// mixer strips show. Rows without a name are empty. Any thread.
#include <string>

namespace rx {

inline constexpr int kSuiteEffectRows = 20;

// The effect name of row n (1..19), null for an empty row or another n.
[[nodiscard]] const char* GetSuiteEffectName(int row);
// The short tag of row n, null when it has none.
[[nodiscard]] const char* GetSuiteEffectTag(int row);

// The suite row of a loaded plug-in: only a plug-in of vendor "Quovi"
// has one, found by its effect name or, without one, its display name
// (case-insensitive); 0 for every other plug-in.
[[nodiscard]] int FindSuiteEffectRow(const std::string& vendor, const std::string& effectName,
                                     const std::string& displayName);

}  // namespace rx
