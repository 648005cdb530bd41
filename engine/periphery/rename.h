#pragma once
// Renaming families of files (a project's header, data, overview and
// companion files) as one step, and the names that renaming an arrangement,
// splitting a project into mono projects and joining them give.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace rx::periphery {

// One file of a family: where it is and where it goes.
using RenamePair = std::pair<std::string, std::string>;

enum class RenameResult {
  kDone = 0,
  kTargetExists,  // `conflictFrom` / `conflictTo` name the first conflict
  kFailed,        // a rename failed; the ones made before were undone
};

struct RenameOutcome {
  RenameResult result = RenameResult::kDone;
  std::string conflictFrom, conflictTo;
};

// 1 when `from` may be renamed to `to`: the target does not exist, or it
// exists, overwrite is asked and it could be deleted.
int CheckRenameTarget(const std::string& from, const std::string& to, bool overwrite);

// Renames every pair whose source exists (missing sources are skipped: a
// project without an overview file has none to rename). All targets are
// checked before the first rename; a failure rolls back what was renamed.
RenameOutcome RenameFileFamily(const std::vector<RenamePair>& pairs, bool overwrite);

// The name a wave project used by an arrangement gets when the arrangement
// is renamed: "Show_FX_001" under "Show.VIP" becomes "Night_FX_001" under
// "Night.VIP". Empty when the wave's name does not begin with the
// arrangement's base name (it keeps its name then).
std::string DependentWaveName(const std::string& waveName, const std::string& oldVipName,
                              const std::string& newVipName);

// The name of a project split off `base`: the base cut to 20 characters and
// the first number from `from` on that `isTaken` does not refuse; empty when
// every number up to 999 is taken.
std::string MakeSplitProjektName(const std::string& base, int from, const std::function<bool(const std::string&)>& isTaken);

// Sample data of a two-channel interleaved stream split into two mono
// streams and joined back; the join is the exact inverse of the split.
template <typename T>
void SplitInterleaved(const std::vector<T>& stereo, std::vector<T>* left, std::vector<T>* right) {
  left->clear();
  right->clear();
  for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
    left->push_back(stereo[i]);
    right->push_back(stereo[i + 1]);
  }
}

template <typename T>
std::vector<T> JoinInterleaved(const std::vector<T>& left, const std::vector<T>& right) {
  // The shorter channel is lengthened with silence, as joining lengthens the
  // shorter project first.
  const size_t n = std::max(left.size(), right.size());
  std::vector<T> out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(i < left.size() ? left[i] : T{});
    out.push_back(i < right.size() ? right[i] : T{});
  }
  return out;
}

}  // namespace rx::periphery
