#pragma once
// The texts a project window's tooltip shows where no button tool lies
// under the mouse: an envelope point, the part of an object under it, a
// marker, the cursor, the range, the ruler. Each builder sets the tip's
// text (when a tip is given) and returns it. Texts come from the string
// table; numbers and names go into the table's fields by replacement, never
// by using a table text as a format.
//
// User-interface thread.
#include <initializer_list>
#include <string>

#include "engine/core/records.h"

namespace rx {

class CToolTip;

// A point of envelope `kind` (0 volume, 1 pan, 3 surround, -1 the wave
// pen of a wave project, whose volume drawing mode is `volumeDrawing`).
std::string ShowEnvelopePointTooltip(CToolTip* tip, const ProjektInfo* project, int kind, float value,
                                     bool volumeDrawing = false);
// The text of `type` for an object (650 start, 651 fade-in, 652 end and
// length, 653 fade-out, 654 volume, 862 body, 880 crossfade); empty for
// another type.
std::string ObjectTipText(CToolTip* tip, const ProjektInfo* project, const PlayListEntry* object, int type, bool live);
std::string MarkerTipText(CToolTip* tip, const ProjektInfo* project, const MarkerListEntry* marker);
// The CD track a marker belongs to (counted from 1 by the track starts up
// to it) and its place among that track's sub-indices (0 the start).
void CdMarkerPlace(const ProjektInfo* project, const MarkerListEntry* marker, int* track, int* sub);
std::string CursorTipText(CToolTip* tip, const ProjektInfo* project, bool playCursor);
// range null: the project's; stringId 0: 883.
std::string RangeTipText(CToolTip* tip, const ProjektInfo* project, const RangeInfo* range, int stringId);
// During a marker drag and a cursor drag in the ruler: the project's tip
// shows the marker's or the range's text at the mouse, marked as a drag
// tip (flag 32).
void ShowMarkerTooltip(ProjektInfo* project, const MarkerListEntry* marker);
void ShowRangeTooltip(ProjektInfo* project);
// Puts up the text set into the tip as the tip of a drag (flag 32), which
// EndDragTooltip takes down.
void PresentDragTooltip(CToolTip* tip);
// The drag ended (the button let go, the capture lost): a tip a drag put
// up goes with it; one the pointer rests on stays.
void EndDragTooltip(ProjektInfo* project);
// After every step of a range drag in a lane: the range as it stands, ends
// in order, while one of them follows the pointer.
void ShowRangeEdgeTooltip(ProjektInfo* project);
// What lies under window point (x, y) of the project's window; nothing
// while playback runs. TRUE when there is a text (set into the tip when
// one is given).
bool ViewToolTipText(ProjektInfo* project, int32_t x, int32_t y, CToolTip* tip);

// The fields of `text` (%s, %d, %.1f and the like, in order) replaced by
// the given values; "%%" stands for "%".
std::string FillTextFields(const std::string& text, std::initializer_list<std::string> values);

}  // namespace rx
