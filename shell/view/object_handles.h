#pragma once
// The handles of an arrangement object in a lane (volume, the fade handles
// at the top and at the bottom, trim start and end, the effect icon) and
// its selection marks. The handles are kept per pane in the object's
// extension record, where the mouse code finds them again; the marks are
// inverted, so drawing them twice gives the picture back and a selection
// toggles without a repaint. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "engine/playback/object_limits.h"
#include "engine/project/handle_rects.h"
#include "platform/ui/wintypes.h"

namespace rx {

inline constexpr int kMinHandleObjectWidth = 20;
inline constexpr int kDefaultHandleWidth = 6;
inline constexpr int kDefaultHandleHeight = 6;

// Track flags (si_Flags2) that enable handle groups.
inline constexpr uint32_t kTrackTrimHandles = 0x800;   // also: no fade markers before the selection
inline constexpr uint32_t kTrackFadeHandles = 0x1000;
inline constexpr uint32_t kTrackVolumeHandle = 0x2000;
// The window's option that enables the trim handles on every track.
inline constexpr uint32_t kViewOptEdgeColours = 0x8000000;

// Display flags of an object (ple_State): the fade the last length change
// lengthened the object at.
inline constexpr uint32_t kObjStateFadeOutLengthened = 0x1;
inline constexpr uint32_t kObjStateFadeInLengthened = 0x2;

// Skin elements: the effect icon among the handles of a selected object,
// and the effect icon at an object's bottom (normal size variant 0, small
// 1; parts 0..3 its states).
inline constexpr int kSkinHandleEffectIcon = 126;
inline constexpr int kSkinObjectIcon = 81;

// The handle width and height of each view option set (6 x 6 at start).
int* ViewHandleWidths();
int* ViewHandleHeights();

// The object selection style of the document commands: 1 inverts a strip
// along the lane's bottom under a selected object, 2 one along the top
// between its fade handles, 0, 3 and 4 none. 1 at start.
void SetObjectSelectionStyle(int style);
[[nodiscard]] int GetObjectSelectionStyle();

// Milliseconds taken off the 10 ms a selected object's fade-in must pass
// before its effect icon is laid out (0 at start).
[[nodiscard]] int32_t& EffectIconFadeAllowanceMs();

// The handles of the object in the lane of `mapping` in pane `pane`
// (0..2), kept in the object's extension record (made on request; with a
// pane out of range nothing is kept). None for an object less than 20
// pixels wide, none at an end outside the section, none when the track is
// not one of the pane's visible tracks.
ObjectHandles ComputeObjectHandles(ProjektInfo* project, SampleInfo* track, PlayListEntry* object,
                                   const ViewMapping* mapping, int pane);
// Every object of the track in pane `pane` (those outside its section
// keep none), and the same for every track in every pane.
void ComputeTrackObjectHandles(ProjektInfo* project, SampleInfo* track, int pane);
void ComputeAllObjectHandles(ProjektInfo* project);
// The pane whose lane of the track `mapping` is, -1 none.
[[nodiscard]] int PaneOfLane(const SampleInfo* track, const ViewMapping* mapping);
// The track's objects show trim handles (its own flag or the window's
// option), and their frames' edges leave the trimming to them.
[[nodiscard]] bool ShowsTrimHandles(const ProjektInfo* project, const SampleInfo* track);
// The handles kept for the pane; all absent without an extension record.
[[nodiscard]] ObjectHandles GetStoredObjectHandles(const PlayListEntry* object, int pane);

// Inverts the object's selection marks in one pane: the fade markers
// first unless the track shows trim handles, the selection strip, the
// frame's handle glyph on each handle inside the object (above the trim
// handles, at the object's outer edges), in the time-stretch mouse mode a
// line down the volume handle's column, and the effect icon. The pane
// number, -1 when nothing was drawn.
int DrawObjectSelection(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, const ViewMapping* mapping,
                        HDC dc);
// A locked object (ple_Flags) wants the diagonal mark; the bit beside it
// says the window shows it.
inline constexpr uint32_t kObjectDiagonalWanted = kObjectLocked;
inline constexpr uint32_t kObjectDiagonalDrawn = 0x8;
// Inverts a line across the object from its start at the lane's top to
// its visible end (the effective end, not past the next object's start)
// at the lane's bottom; drawn twice it is gone.
void DrawObjectDiagonal(const ProjektInfo* project, const SampleInfo* track, const PlayListEntry* object,
                        const ViewMapping* mapping, HDC dc);
// Inverted dotted line at the fade-in end and a dashed one at the
// fade-out start where their derived positions stray from the nominal
// ones, and on a track with trim handles a 2-pixel line at a lengthened
// end. Nothing while a zoom, scroll or playback runs and the settings ask
// for quiet drawing.
void DrawFadeMarkers(const ProjektInfo* project, const SampleInfo* track, const PlayListEntry* object,
                     const ViewMapping* mapping, HDC dc);
// While true, a zoom or scroll repaints the lanes (the fade markers and
// offset lines may stay away then).
void SetViewChangeRunning(bool running);
[[nodiscard]] bool IsViewChangeRunning();
// True while the settings ask for quiet drawing ("Flags" 0x1 without 0x2)
// and the view moves or playback runs: the fine marks are left out.
[[nodiscard]] bool IsViewQuietWhileMoving();

// The effect icon (skin element 81) centred on the object's visible part,
// on the lane's bottom: its normal size when narrower than that part and
// lower than the lane minus 6, else its small size; false (no rectangle)
// when neither fits or the skin has no such element. `small` tells which.
bool GetObjectIconRect(const ProjektInfo* project, const SampleInfo* track, const ViewMapping* mapping,
                       const PlayListEntry* object, RECT* rect, bool* small);
// Draws the icon in its state: 1 highlighted when `state` is 1, or when it
// is not 0 and the effect rack shows this object; +2 when the object has
// active effects. False when nothing was drawn.
bool DrawObjectIcon(ProjektInfo* project, const SampleInfo* track, PlayListEntry* object, const ViewMapping* mapping,
                    HDC dc, int state);
[[nodiscard]] bool HitObjectIcon(const ProjektInfo* project, const SampleInfo* track, const PlayListEntry* object,
                                 const ViewMapping* mapping, int x, int y);

}  // namespace rx
