#pragma once
// What the arrangement edits need of the windows and of the neighbours
// that live above the engine (views, rack, colour dialog, CD markers,
// record units, video). The shell installs them; without them the edits
// work window-less (tests, batch). User-interface thread.
#include <cstdint>
#include <functional>

#include "engine/core/records.h"

namespace rx {

struct ArrangementEditHooks {
  std::function<void(ProjektInfo*)> redraw;           // rulers, lanes, headers
  std::function<void(ProjektInfo*)> drawSelection;    // the objects' selection marks
  std::function<void(ProjektInfo*)> showRackMasterPage;
  // The CD track markers that belong to an object of the first track.
  std::function<void(ProjektInfo*, PlayListEntry*)> removeCdMarkersOfObject;
  // A record unit that records into the object lets it go.
  std::function<void(PlayListEntry*)> releaseRecordUnit;
  // The position snapped by the project's snap mode; `next` asks for the
  // next snap point behind it. Empty: no snapping.
  std::function<int64_t(ProjektInfo*, int64_t position, bool next)> snapPosition;
  // The colour dialog: true and the chosen colour on OK.
  std::function<bool(ProjektInfo*, uint32_t initial, uint32_t* chosen)> chooseColour;
  std::function<void(ProjektInfo*, int64_t position)> centreOn;
  // The project whose video the video window plays, and closing the
  // linked video of another one.
  std::function<bool(ProjektInfo*)> playsVideo;
  std::function<void(ProjektInfo*)> closeLinkedVideo;
  // Splits the arrangement's titles at its CD track markers, searching for
  // track markers first when there is nothing to split at.
  std::function<void(ProjektInfo*)> splitTitlesAtTrackMarkers;
  // Shows the envelope of track `index` (no undo step of its own).
  std::function<void(ProjektInfo*, int index)> showTrackEnvelope;
  // The panes show [first, last] of the project, every track alike.
  std::function<void(ProjektInfo*, int64_t first, int64_t last)> showSection;
};
ArrangementEditHooks& GetArrangementEditHooks();

// Calls the hook when it is installed.
void RedrawArrangement(ProjektInfo* project);
void SyncObjectSelectionMarks(ProjektInfo* project);

}  // namespace rx
