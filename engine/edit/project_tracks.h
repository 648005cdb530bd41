#pragma once
// The tracks of a project in list order, for the edits that walk them side
// by side with another project's. Any thread that may read the project's
// track list (the list does not change under it).
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/records.h"

namespace rx {

[[nodiscard]] inline std::vector<SampleInfo*> ProjectTracks(const ProjektInfo* project) {
  std::vector<SampleInfo*> out;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) out.push_back(s);
  return out;
}

}  // namespace rx
