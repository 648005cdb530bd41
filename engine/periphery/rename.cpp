/*
 * Renames a group of files as a unit and works out the names that follow from a project's rename
 * or split. The batch rename first drops pairs with nothing to do, then looks for conflicts, and
 * only then touches the disk, keeping a list of finished renames for the way back. The name
 * helpers work on strings alone; whether a split name is free is left to the caller's callback.
 */
#include "engine/periphery/rename.h"

#include <cctype>

#include "platform/base/files.h"

namespace rx::periphery {
namespace {

// A dot before the last slash belongs to a folder, so "a.b/Show" stays whole while "Show.VIP"
// gives "Show".
std::string StripExtension(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

bool StartsNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

int CheckRenameTarget(const std::string& from, const std::string& to, bool overwrite) {
  if (from == to || !platform::FileExists(to)) return 1;
  if (!overwrite) return 0;
  // The delete happens during the check itself, so the old target is gone before any rename
  // starts.
  return platform::DeleteFile(to) == platform::FileResult::kOk ? 1 : 0;
}

RenameOutcome RenameFileFamily(const std::vector<RenamePair>& pairs, bool overwrite) {
  RenameOutcome out;
  std::vector<RenamePair> todo;
  for (const RenamePair& p : pairs) {
    if (p.first != p.second && platform::FileExists(p.first)) todo.push_back(p);
  }
  for (const RenamePair& p : todo) {
    if (platform::FileExists(p.second) && !overwrite) {
      out.result = RenameResult::kTargetExists;
      out.conflictFrom = p.first;
      out.conflictTo = p.second;
      return out;
    }
  }
  std::vector<const RenamePair*> done;
  for (const RenamePair& p : todo) {
    if (platform::RenameFile(p.first, p.second, overwrite) != platform::FileResult::kOk) {
      // Newest first: after b to c and a to b, b must return to a before c can return to b.
      for (auto it = done.rbegin(); it != done.rend(); ++it) {
        (void)platform::RenameFile((*it)->second, (*it)->first, false);
      }
      out.result = RenameResult::kFailed;
      out.conflictFrom = p.first;
      out.conflictTo = p.second;
      return out;
    }
    done.push_back(&p);
  }
  return out;
}

std::string DependentWaveName(const std::string& waveName, const std::string& oldVipName,
                              const std::string& newVipName) {
  const std::string oldBase = StripExtension(oldVipName), newBase = StripExtension(newVipName);
  // An empty base would match every wave name. Case is ignored, so "show_FX_001" under "Show.VIP"
  // still follows.
  if (oldBase.empty() || !StartsNoCase(waveName, oldBase)) return {};
  return newBase + waveName.substr(oldBase.size());
}

std::string MakeSplitProjektName(const std::string& base, int from,
                                 const std::function<bool(const std::string&)>& isTaken) {
  const std::string cut = base.substr(0, 20);
  for (int n = from; n <= 999; ++n) {
    const std::string name = cut + std::to_string(n);
    if (!isTaken(name)) return name;
  }
  return {};
}

}  // namespace rx::periphery
