#pragma once
// The layout and the whole drawing of a project window: the ruler strip
// above each pane, one to three panes (pane 0 across the top, panes 1 and
// 2 below it), one lane per channel of a wave project or per track of an
// arrangement, the markers in the rulers, the objects of the tracks, the
// marked range inverted and the cursor line. User-interface thread.
#include <cstdint>
#include <string>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

inline constexpr int kRulerHeight = 24;
// The baseline of a marker's number below the ruler's top: above the time
// labels, whose text starts 8 rows below the top and whose figures 12.
inline constexpr int kMarkerNumberBaseline = 11;
inline constexpr int kPaneGap = 4;
inline constexpr int kDefaultSplitPercent = 50;

struct PaneLayout {
  RECT panes[3]{};   // the track area of each pane (below its ruler)
  int count = 1;
  RECT client{};     // the area laid out, in the view's axes (exchanged when transposed)
  // The video strip across the top of an arrangement with video (empty,
  // top = bottom at the client's top, without), and beside it in the
  // header column the one or two rectangles of the video's headers (a
  // rectangle not used has top = bottom).
  RECT videoStrip{};
  RECT videoHeaders[2]{};
};

// Places the panes in the client rectangle and writes every track's
// mapping rectangle; a first layout also shows the whole project and the
// full value range. `splitPercent` is where pane 0 ends (between 10 and 90).
// An arrangement whose video asks for it gets the video strip of
// "VideoHeight" pixels above the panes when the client is more than 100
// pixels higher than that.
PaneLayout LayoutProjectWindow(ProjektInfo* project, const RECT& client, int splitPercent = kDefaultSplitPercent);
// Whether the point lies in the video strip or a used video header
// rectangle of the project's window (their edges included).
[[nodiscard]] BOOL IsInVideoArea(const ProjektInfo* project, int x, int y);
// The lanes of one pane: a wave project's channels of its first sample, or
// the visible tracks of an arrangement. Writes the rectangle of each
// channel (wave) or track into `out` (at most `max`); the number written.
int PaneLanes(ProjektInfo* project, int pane, RECT* out, int max);
// The row of a pane's bottom margin between its lanes' foot and its
// position bar, where the time fields, the pane's buttons and the window's
// command buttons stand: nothing of it covers a lane. Empty (top = bottom)
// for a pane too low to keep the margin.
[[nodiscard]] RECT PaneButtonRow(const RECT& pane);
// Repaints the lanes of one track in every pane that shows it (a wave's
// track: its channels) straight into the project's window, with the range
// and a drawn play line put back over them.
void RedrawTrack(ProjektInfo* project, SampleInfo* track);
// Repaints the track's lane of the pane `mapping` belongs to (one of the
// track's own mappings; a wave project's: its channels) straight into the
// window, with the range and a drawn play line put back, when the
// positions [start, end) reach into the lane's section. Nothing else of
// the window is touched. False when nothing was painted.
bool RedrawObjectsInRange(ProjektInfo* project, SampleInfo* track, const ViewMapping* mapping, int64_t start,
                          int64_t end);
// The same for every shown lane of every pane.
void RedrawTrackObjectsInRange(ProjektInfo* project, int64_t start, int64_t end);
// Draws the whole window (layout already done) into `dc`.
void PaintArrangement(ProjektInfo* project, HDC dc, const PaneLayout& layout, const RECT& client);
// The ruler of one pane with its markers.
void DrawRulerAndMarkers(ProjektInfo* project, HDC dc, int pane, const RECT& ruler);
// The same over any section: `section` gives the scale (its y the ruler's
// baseline), `ruler` the strip. With kRulerOwnDc in `flags` it draws into
// a DC of the caller's (a dialog's bitmap) without a project window.
void DrawRulerAndMarkers(ProjektInfo* project, HDC dc, const ViewMapping& section, const RECT& ruler, uint32_t flags);
// The label of one marker in a ruler strip whose top is `top`, its glyph
// at x: "P" for a CD pause, the CD track's number `cdTrack` (modulo 100),
// a CD sub-index's number, else the marker's name up to `right`.
void DrawMarkerLabel(const ProjektInfo* project, HDC dc, const MarkerListEntry* marker, int cdTrack, int x, int right,
                     int top, COLORREF colour);
// The ruler strip above a pane's lanes, as wide as they are; empty for a
// pane the project's window does not show.
[[nodiscard]] RECT GetPaneRulerRect(const ProjektInfo* project, int pane);
// With bit 0 of `flags` the rulers of every pane and the cursor glyphs on
// them straight into the window (`dc`, or the window's own when null);
// without it the whole window at once.
void RedrawRulers(ProjektInfo* project, uint32_t flags, HDC dc);
// Repaints, straight into the window, every lane whose section or value
// window changed since it was last painted, with the range, a drawn play
// line and the pane's buttons put back over it; with `withBars` the
// section bars too; the rulers when a pane's top lane was repainted.
// False when the project has no window.
bool RedrawChangedTrackPanes(ProjektInfo* project, bool withBars);
// The objects of one arrangement track into its lane: each object's
// background (filled objects), its waveform (a loop object's repetitions
// each a pass of their own, with the seams inverted between them), its
// raised frame with the fade slopes, its name and selection.
void DrawLaneObjects(ProjektInfo* project, HDC dc, SampleInfo* track, const ViewMapping* mapping);
// Whether an object's volume and fade curves are drawn over it: it has
// fades, a gain off unity or is selected, or the window is a wave view.
[[nodiscard]] bool ShowsVolumeCurves(const ProjektInfo* project, const PlayListEntry* object);
// One of them, the `index`-th of the track's `count`, between its
// neighbours (null at the ends); nothing when it lies outside the section.
void DrawObject(ProjektInfo* project, SampleInfo* track, int index, int count, const PlayListEntry* object,
                const PlayListEntry* previous, const PlayListEntry* next, HDC dc, const ViewMapping* mapping);
// The two background colours of an object of colour `colour` (its own
// colour darker and lighter; the lane's defaults for none; the selection's
// for a selected object).
inline constexpr COLORREF kUserColourBit = 0x10000000;
void GetObjectBackgroundColours(const PlayListEntry* object, COLORREF colour, COLORREF* top, COLORREF* bottom);
// The mapping's value range from the loudest visible part of the track's
// objects: twice that peak (at least 128) above the bottom value, or the
// full scale when there is no such part.
void AutoScaleArrangementTrack(ProjektInfo* project, SampleInfo* track, ViewMapping* mapping);
inline constexpr int kTextGroup = 1117;  // "Group"
// The group label in `width` pixels: " Group<n> ", else "G<n>", and on a
// line of its own "<n>" when even that is wider than width - 3.
[[nodiscard]] std::string FitGroupLabel(HDC dc, int group, int width, bool ownLine);
// An object's labels along its label line (the lane's bottom): name, file
// name, group and " Loop ", each as the view set asks for it.
void DrawObjectLabels(const ProjektInfo* project, HDC dc, const ViewMapping* lane, const PlayListEntry* object,
                      int64_t visibleEnd);
inline constexpr COLORREF kCdNameBarColour = 0xE1FFFF;
// The names of the CD tracks over the first track's lane: each CD track
// marker in the section labels " name " from its x up to the next CD track
// marker of its kind (punch or not) or the section's end, on a pale bar
// 21 px below the lane's top (20 with track separators).
void DrawCdNameBar(const ProjektInfo* project, HDC dc, const ViewMapping* lane);
// The range of each pane inverted (a cursor: one line), in an arrangement
// lane by lane over the tracks it spans; twice gives the picture back.
void DrawRangeHighlight(ProjektInfo* project, HDC dc, const PaneLayout& layout);
// True when the marker at `position` lies in the mapping's section (both ends included).
[[nodiscard]] bool IsMarkerVisible(const ViewMapping* mapping, int64_t position);

}  // namespace rx
