#pragma once
// The envelopes of an arrangement's tracks as the window shows and edits
// them: curves and point handles drawn over the lanes, points found under
// the mouse, a click that removes the point under it or adds one, points
// selected (toggled, spans with Shift), moved together and deleted. Only
// arrangements show envelopes; everything here does nothing for others.
//
// Envelope values are drawn on the lane's own value scale, the one the
// curve modes of the object editing press and drag points on, so a point
// is grabbed where it is drawn at any vertical zoom.
//
// User-interface thread. The point lists are changed under ListAccess 0
// (the mix evaluates them while we edit).
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

// Point handles: the drawn box and the catch area around a point.
inline constexpr int kEnvelopeHandleWidth = 8;
inline constexpr int kEnvelopeHandleHeight = 8;
// pointFlags of a point: selected, its selection box drawn; a second mark
// (the state before a click) and its drawn state.
inline constexpr uint32_t kPointSelected = 0x1;
inline constexpr uint32_t kPointBoxDrawn = 0x2;
inline constexpr uint32_t kPointMark = 0x4;
inline constexpr uint32_t kPointMarkDrawn = 0x8;
inline constexpr uint32_t kPointMoving = 0x400000;
// SelectEnvelopePointAt keys beyond Shift (0x4).
inline constexpr uint32_t kSelectRecordState = 0x8000;
inline constexpr uint32_t kSelectByRecordedState = 0x4000;

inline constexpr int kUndoTextEraseCurves = 565;     // "Erase automation curves"
inline constexpr int kUndoTextNewHandles = 515;      // "New volume handles"
inline constexpr int kUndoTextDrawCurves = 561;      // "Draw curves"

// Envelope n shown over the lanes (0 volume, 1 pan, 3 surround; 2 never).
[[nodiscard]] bool IsEnvelopeShown(const SampleInfo* track, int n);
// The volume and pan curves take the colours chosen in the settings
// ("RubberBands", "PanoramaRubberBands"; 0 the built-in ones).
[[nodiscard]] COLORREF GetEnvelopeColour(int n);
[[nodiscard]] int32_t EnvelopeValueToY(const ViewMapping* lane, float value);
[[nodiscard]] float EnvelopeValueAtY(const ViewMapping* lane, int32_t y);

// Every shown envelope of track `index` into its lane `mapping` (a lane 2
// pixels wide or high or less shows none): the curve, and a handle on each
// point inside the section, selected points boxed.
void DrawTrackEnvelopes(ProjektInfo* project, int index, const ViewMapping* mapping, HDC dc);
// One segment, clipped at the section's borders (the value interpolated
// there); nothing for a segment wholly outside.
void DrawEnvelopeSegment(const ViewMapping* mapping, HDC dc, int64_t position1, float value1, int64_t position2,
                         float value2, const ProjektInfo* project, int n);
// The selection box of a point inside the section.
void DrawEnvelopePointBox(const ProjektInfo* project, const RubberListEntry* point, const ViewMapping* mapping, int n,
                          HDC dc);
// The lanes of the track (of every track) repaint with their envelopes.
void RedrawTrackEnvelopes(ProjektInfo* project, int index);
void RedrawAllEnvelopes(ProjektInfo* project);
// Every point's drawn-box bit follows its selected bit (and the second
// mark's drawn bit the mark); the lanes repaint when a box changed.
void UpdateSelectedPointMarks(ProjektInfo* project);

// The envelope tool's click at (x, y) in the lane of track `index`: a point
// within the handle size of the click goes (and its partner's in a linked
// pair); otherwise a point is added, on the curve when the curve passes
// within the handle height of y, else at the value under y (and to the
// partner). One undo step "New volume handles". 1 when the envelope changed.
int ClickEnvelope(ProjektInfo* project, int index, const ViewMapping* mapping, int32_t x, int32_t y, int n);
// Whether (x, y) lies on the segment; on a hit, unless testOnly, a point is
// added there through ClickEnvelope.
int HitEnvelopeSegment(ProjektInfo* project, int index, const ViewMapping* mapping, int64_t position1, float value1,
                       int64_t position2, float value2, int32_t x, int32_t y, int n, bool testOnly);
// 1 when a shown envelope's curve passes under (x, y).
int HitEnvelopeLine(ProjektInfo* project, int index, const ViewMapping* mapping, int32_t x, int32_t y, bool testOnly);

// The first point of the shown envelopes (0..3 in order) within the handle
// size of (x, y); its envelope in *outN. Null when none.
RubberListEntry* FindEnvelopePointAt(ProjektInfo* project, int index, const ViewMapping* mapping, int32_t x, int32_t y,
                                     int* outN);
// Finds the point as above and selects it: toggled with Ctrl, a span from
// the last clicked point of the same envelope and track with Shift (keys
// 0x4); the linked partner's twin follows. The point, or null.
RubberListEntry* SelectEnvelopePointAt(ProjektInfo* project, int index, const ViewMapping* mapping, int32_t x,
                                       int32_t y, uint32_t keys);
// Clears the mask bits of every point and forgets the last clicked point.
void ClearEnvelopeSelection(ProjektInfo* project, uint32_t mask);
// Moves every selected or moving point to position - delta and value -
// valueDelta (callers pass old minus new). limitMode: no point passes a
// fixed neighbour and the project keeps its length; without it the points
// in the way are removed and the project grows to the last point. The
// distance actually moved. User-interface thread; a move that removes
// points holds PlayBufferLock for it.
int64_t MoveSelectedEnvelopePoints(ProjektInfo* project, int64_t delta, int32_t valueDelta, int limitMode, int redraw,
                                   int keepGap);
// The shown envelope whose value at the point's position lies nearest to
// the value under y; -1 when none is shown.
[[nodiscard]] int NearestEnvelopeAt(ProjektInfo* project, int index, const ViewMapping* mapping, int32_t x, int32_t y);

// The envelope tool in the window: a press on a point selects it and
// starts moving the selected points, a click (release within 100 ms and
// 9 px) goes to ClickEnvelope, a drag ends with one undo step. 1 when the
// press was taken.
int EnvelopeToolPress(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);
// 1 while a press of the tool is held (the move was used).
int EnvelopeToolMove(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);
int EnvelopeToolRelease(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);
void CancelEnvelopeTool();
// A press in a lane that does not grab a point with the envelope tool
// leaves no point selected, so that a later Delete takes what the press
// marked rather than points chosen before.
void DeselectEnvelopePointsForPress(ProjektInfo* project, int32_t x, int32_t y);

}  // namespace rx
