#pragma once
// The visible section of a project window's panes: the first track's
// mapping of a pane is the master every zoom and scroll changes and then
// copies to all tracks; every operation keeps the section inside its
// limits (at least 2 samples wide, zoom in stops below 8, zoom out at one
// week at 44.1 kHz). User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

inline constexpr int64_t kMaxSectionEnd = 26671680000LL;
inline constexpr int kMsgProjectTooLong = 183;

// The master mapping of a pane (a negative pane counts as 0, one beyond the
// third as the third); null without tracks.
[[nodiscard]] ViewMapping* GetMasterMapping(ProjektInfo* project, int pane);
[[nodiscard]] ViewMapping* GetActiveMapping(ProjektInfo* project);
// A lane painter's note of what the mapping showed when it painted (value
// span and section): a later redraw of changed panes skips a lane whose
// section is still the drawn one.
void RememberDrawnSection(ViewMapping* mapping);
// Width `width` with a point kept in place (pivot, or the end at `endAt`;
// below 0: not given), inside [0, length]. Returns the mapping.
ViewMapping* ZoomSection(const ProjektInfo* project, ViewMapping* mapping, int64_t width, int64_t pivot,
                         int64_t endAt);
// Copies the master's section and value window to every track; bit 0 of
// `flags` also moves the linked pane (bit 1 pivot at its start, bit 2 at
// its end), `offset` shifts it when the widths already agree.
void ApplyPaneSection(ProjektInfo* project, int pane, uint32_t flags, int32_t offset);
// Every track's mapping of the active pane carries kPaneFlagActive, those
// of the other panes in use do not.
void MarkActivePane(ProjektInfo* project);

// The commands of the horizontal section; each applies and repaints.
void ZoomIn(ProjektInfo* project, uint32_t flags);
// An arrangement zoomed out past its end grows; with the window's
// fixed-length option only while Alt is held.
void ZoomOut(ProjektInfo* project, uint32_t flags);
void ZoomOneSamplePerPixel(ProjektInfo* project);
// The section `seconds` of the project's rate wide, around its middle.
void ZoomToSeconds(ProjektInfo* project, double seconds);
void SectionToStart(ProjektInfo* project);
void SectionToEnd(ProjektInfo* project);
void SectionPageLeft(ProjektInfo* project);
void SectionHalfPageLeft(ProjektInfo* project);
void SectionPageRight(ProjektInfo* project);
void SectionHalfPageRight(ProjektInfo* project);
void ScrollStepLeft(ProjektInfo* project);
void ScrollStepRight(ProjektInfo* project);
// Moves the section by `delta` samples; nothing when it would start before
// 0 or end past the project.
void ShiftSection(ProjektInfo* project, int64_t delta);

// The project's length may not grow by moving its section: its own state
// says so, or the window's option set does.
inline constexpr uint32_t kPiStateLengthFixed = 0x100000;
inline constexpr uint32_t kViewOptFixedLength = 0x20000000;
inline constexpr int kUndoTextLengthChange = 517;  // "Project Length change"
inline constexpr int32_t kUndoKeyLengthChange = 4;
[[nodiscard]] bool IsProjektLengthFixed(const ProjektInfo* project);
// An arrangement grows to `position` in one undo step (steps one after the
// other merge); a project of fixed length keeps its positions inside its
// length instead. Nothing for a wave or a position inside the project.
void ExtendProjektLength(ProjektInfo* project, int64_t position);
// The section [a, b] (either order, at least 2 wide); an end at or past
// the project lengthens it as ExtendProjektLength does, and what the length
// does not reach moves inside it. With a = b the section centres on a when
// a lies outside.
void SetSection(ProjektInfo* project, int64_t a, int64_t b);
void RangeAsSection(ProjektInfo* project);
// The whole project, or with `objectExtent` the objects and a 1/16 margin.
void ShowWholeProject(ProjektInfo* project, bool objectExtent, bool redraw);
// Vertical: the value window of a wave project around its centre.
// A wave project's value window halved / doubled around its centre; an
// arrangement's pane shows fewer / more tracks (the cursor's track kept).
void ZoomInVertical(ProjektInfo* project);
void ZoomOutVertical(ProjektInfo* project);
// The value window of a wave's pane (an arrangement: its track range)
// moved or resized; each applies and repaints. The wave shape zooms an
// arrangement's value window from its top (the objects' amplitude).
void ZoomInWaveShape(ProjektInfo* project);
void ZoomOutWaveShape(ProjektInfo* project);
// By the window's height (an arrangement: by `tracks`, 0 its own count).
void ScrollValuesPageUp(ProjektInfo* project, int tracks);
void ScrollValuesPageDown(ProjektInfo* project, int tracks);
// By half the height (an arrangement: one track).
void ScrollValuesHalfUp(ProjektInfo* project);
void ScrollValuesHalfDown(ProjektInfo* project);
// The window against the largest (top) or smallest value.
void ValuesToTop(ProjektInfo* project);
void ValuesToBottom(ProjektInfo* project);
// One value a pixel row, from the bottom value up (at most the largest).
void ZoomOnePixelPerValue(ProjektInfo* project);
// The window over all values.
void ZoomValuesDefault(ProjektInfo* project, bool redraw);
// The range's value band (an arrangement: its tracks) as the window.
void RangeAsVerticalSection(ProjektInfo* project);
// All values (an arrangement: all tracks).
void ShowAllVertically(ProjektInfo* project);
// The value window over all values again for the project (null: every open
// arrangement) unless it scales its lanes itself.
void ResetVerticalZoomUnlessAutoScale(ProjektInfo* project);
// The cursor (with extend: the range's left or right end) to the previous
// (left) or next object edge or marker, the section centred on it when it
// lies outside; nothing when there is none in that direction.
void JumpToObjectEdgeLeft(ProjektInfo* project, bool extend);
void JumpToObjectEdgeRight(ProjektInfo* project, bool extend);
void JumpToMarkerLeft(ProjektInfo* project, bool extend);
void JumpToMarkerRight(ProjektInfo* project, bool extend);
// 1 when the section moved. With onlyIfOutside, a position strictly inside stays.
int CenterSectionOnPosition(ProjektInfo* project, ViewMapping* mapping, int64_t position, bool redraw,
                            bool onlyIfOutside);

// The last two sections a zoom remembered (slots A and B), for undoing a zoom.
struct RememberedSections {
  int64_t a[2] = {-1, -1};
  int64_t b[2] = {-1, -1};
};
[[nodiscard]] RememberedSections GetRememberedSections(const ProjektInfo* project);

}  // namespace rx
