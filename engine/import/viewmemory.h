#pragma once
// The view memories of a wave project: per display pane (0 to 2) four
// slots, each remembering a view (the shown span) and a zoom, as a project
// file stores them in its "stvl" list. They are kept beside the project
// record, which has no field for them.
#include <cstdint>
#include <vector>

#include "engine/core/records.h"
#include "engine/projectfile/project_file.h"

namespace rx {

struct ViewMemoryPart {
  int32_t words[2] = {0, 0};      // the two words before the span
  int64_t start = 0, end = 0;
  int32_t used = 0;               // not 0: the memory holds a span
  int32_t tailWords[2] = {0, 0};  // the two words at the end of the record
  bool operator==(const ViewMemoryPart&) const = default;
};

struct ViewMemorySlot {
  ViewMemoryPart view;
  ViewMemoryPart zoom;
  bool operator==(const ViewMemorySlot&) const = default;
};

struct ProjektViewMemories {
  ViewMemorySlot slots[3][4];
  // Pane 0's memory and zoom buttons that are set (bit n: slot n).
  uint32_t viewButtons = 0;
  uint32_t zoomButtons = 0;
};

// Takes the stored view records into the project's view memories
// (replacing what it had). Records out of range are passed over.
void ApplyStoredViews(ProjektInfo* project, const std::vector<projectfile::StoredView>& views);

// The project's view memories; false when it has none.
bool GetProjektViewMemories(const ProjektInfo* project, ProjektViewMemories* out);

// The records a save of the project writes: "stve" and "stvz" per pane and
// slot. Empty when the project has no view memories.
std::vector<projectfile::StoredView> StoreProjektViews(const ProjektInfo* project);

void ForgetProjektViewMemories(const ProjektInfo* project);

}  // namespace rx
