#pragma once
// The document's commands on the objects of an arrangement that walk them
// one by one: looping the selected objects, stepping the selection to the
// next or previous object of the current track, and splitting objects at
// the project's markers or at their sources' markers. Each edit is one
// undo step. User-interface thread.
#include <cstdint>

class CCmdUI;

namespace rx {

struct ProjektInfo;
struct PlayListEntry;
struct MarkerListEntry;

[[nodiscard]] bool IsObjectEditCommand(uint32_t id);
[[nodiscard]] bool ObjectEditCommandRule(ProjektInfo* project, uint32_t id, CCmdUI* ui);
// 1 when something changed, 0 when the command was refused or found
// nothing to do (nothing changed).
int RunObjectEditCommand(ProjektInfo* project, uint32_t id);

// A marker in the object's source wave project where `position` (of the
// arrangement) plays from it, named after the arrangement's marker there
// or else the next free number. Null without a usable source.
MarkerListEntry* SetMarkerInObject(ProjektInfo* project, PlayListEntry* object, int64_t position);
// The selected objects under the cursor (while playing, the play
// position), or the one object there when none is selected: with `apply`
// each gets a marker in its source. 1 when any is (or would be) marked.
int MarkObjectsUnderCursor(ProjektInfo* project, int apply);

// Switches the loop of the selected objects, decided by `object` (the
// first selected object when null): a loop is made over the marked range,
// which must lie within that object and its source (messages 21382 and
// 21383), or over the whole object when nothing is marked; a loop that is
// on goes off and the object is cut back to its looped part's end.
int ToggleObjectLoop(ProjektInfo* project, PlayListEntry* object);

// Splits the objects (or only `object`) at the markers of the project:
// only the CD track starts (trackMarkersOnly), or only the plain markers.
// A split whose right part would be 10000 samples or shorter is left out.
// The right parts are named after their marker ("Track %d" for a track
// start without a name). 1 when anything was split.
int SplitObjectsAtMarkers(ProjektInfo* project, bool trackMarkersOnly, PlayListEntry* object);

// The object's source wave project in its window, the object's part of it
// marked, for editing in place (the transport stops first). An object
// whose source is gone offers to look for its file and relinks to what is
// found. 1 when a window was shown or the source relinked.
int OpenObjectForDestructiveEditing(ProjektInfo* project, PlayListEntry* object, int track);

}  // namespace rx
