#pragma once
// The view memories of a project: per display pane (0 to 2) four slots,
// each remembering a view (the shown span) and a zoom, as a project file
// stores them in its "stvl" list; a project window's track-state snapshots
// are its views, its view snapshots its zooms. They are kept beside the project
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
  int32_t panes = 0;              // the panes shown when it was stored, 0 not known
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
// (replacing what it had). Records out of range are passed over. A 64-bit
// section of `spans` replaces the record's 32-bit one it agrees with (the
// same low 32 bits); one that does not belongs to an older save and is
// left out.
void ApplyStoredViews(ProjektInfo* project, const std::vector<projectfile::StoredView>& views,
                      const std::vector<projectfile::ViewSpanChunk>& spans = {});

// The project's view memories; false when it has none.
bool GetProjektViewMemories(const ProjektInfo* project, ProjektViewMemories* out);

// The records a save of the project writes: "stve" and "stvz" per pane and
// slot. Empty when the project has no view memories.
std::vector<projectfile::StoredView> StoreProjektViews(const ProjektInfo* project);
// The sections of the same records in 64 bits ("stvw"), one per pane and
// slot; empty when the project has no view memories.
std::vector<projectfile::ViewSpanChunk> StoreProjektViewSpans(const ProjektInfo* project);
// The project's view memories become `memories` (the window's snapshots
// keep them so; the next save writes them, under any name, until
// ForgetProjektViewMemories).
void SetProjektViewMemories(const ProjektInfo* project, const ProjektViewMemories& memories);

// The memories a load brought, once: true (and `out` filled) the first time
// after the load, when the project's window takes them as its snapshots;
// from then on they are the window's (as SetProjektViewMemories keeps them).
[[nodiscard]] bool TakeLoadedViewMemories(const ProjektInfo* project, ProjektViewMemories* out);

void ForgetProjektViewMemories(const ProjektInfo* project);

}  // namespace rx
