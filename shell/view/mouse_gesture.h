#pragma once
// The mouse gestures of a project window: one program-wide record of the
// gesture that runs (MouseDragState) and the six entry points the view
// calls with window coordinates (x and y exchanged in the transposed
// layout) and the key flags of its messages. They give the window's own
// parts (pane divider, markers) their chance first and then dispatch by
// mouse mode and what lies under the point to the range gestures
// (range_mouse.h) and to the object, cut and zoom tools of the playback
// code (engine/playback/object_mouse.h).
//
// User-interface thread only; the record needs no lock.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Mouse modes as GetMouseMode reports them.
inline constexpr int kModeRightKeyScheme = 0;
inline constexpr int kModeRange = 0x1;
inline constexpr int kModeObject = 0x2;
inline constexpr int kModeCurve = 0x4;
inline constexpr int kModeCurveObject = 0x6;
inline constexpr int kModeUniversal = 0x806;
inline constexpr int kModeUniversalBit = 0x800;
inline constexpr int kModeWaveDraw = 0x8;
inline constexpr int kModeWaveVolume = 0x10;
inline constexpr int kModeVolumeDraw = 0x20;
inline constexpr int kModePanDraw = 0x40;
inline constexpr int kModeScrubBit = 0x80;
inline constexpr int kModeZoom = 0x200;
inline constexpr int kModeCut = 0x1000;
inline constexpr int kModeStretch = 0x2000;
inline constexpr int kModeDelete = 0x4000;
// Project flag: an arrangement shown as the wave of its objects.
inline constexpr uint32_t kPiWaveViewFlag = 0x4000000;
// RuntimeFlags bit while a range is dragged out of its window.
inline constexpr uint32_t kRuntimeRangeDragOut = 0x100000;
inline constexpr int kMsgMonoStereoDrop = 21423;

struct MouseDragState {
  // press
  int32_t md_DownX = 0, md_DownY = 0;
  uint32_t md_DownTime = 0;
  // ruler
  const ViewMapping* md_RulerMapping = nullptr;
  uint32_t md_RulerFlags = 0;
  int64_t md_SectionLengthAtDown = 0;
  int32_t md_RulerDownY = 0;
  int64_t md_SectionAtDown[2] = {0, 0};
  int32_t md_HandLastX = -1;
  // marker
  const ViewMapping* md_MarkerMapping = nullptr;
  int64_t md_MarkerPosAtDown = 0, md_CdTrackEndAtDown = 0;
  int md_MarkerMoved = 0;
  MarkerListEntry* md_MarkerGrabbed = nullptr;
  // pane divider: -1 while dragging
  int md_PaneDividerDrag = 0;
  // range
  int md_RangeActive = 0, md_RangeArmed = 0, md_InsideRange = 0;
  const ViewMapping* md_RangeMapping = nullptr;
  int64_t md_Anchor = 0;
  int md_AnchorTrack = -1, md_SpanTrack = -1;
  int md_Extending = 0, md_ExtendLeft = 0;
  int md_RangeChange = 0;  // 1 time span from the far end, 3 track or value span changed
  uint32_t md_LastDragTime = 0;
  int md_ShiftSeen = 0;
  int md_WaveSource = 0;
  // drag out
  ProjektInfo* md_DragSource = nullptr;
  ProjektInfo* md_DropTarget = nullptr;
  const ViewMapping* md_DropMapping = nullptr;
  int64_t md_DropPosition = 0;
  int md_DropTrack = -1, md_DropReady = 0, md_DropMismatch = 0;
  // auto scroll: bit 0 armed, bit 1 ruler mode; keys bit 0 Shift, bit 1 Ctrl
  uint8_t md_AutoScroll = 0, md_AutoScrollKeys = 0;
  ProjektInfo* md_AutoScrollProject = nullptr;
  const ViewMapping* md_AutoScrollMapping = nullptr;
  void* md_AutoScrollWindow = nullptr;
  int64_t md_HoverClock = 0;
  // scrub
  int md_ScrubDrag = 0, md_ScrubInRange = 0, md_ScrubOffsetX = 0, md_ScrubPane = 0;
  // section bar
  int md_BarIndex = -1, md_BarArmed = 0, md_BarGrip = 0, md_BarLastX = 0;
  // header
  int md_HeaderHit = 0, md_HoverTrack = -1;
  // drawing
  int md_DrawActive = 0;
  const ViewMapping* md_DrawMapping = nullptr;
  int md_DrawTrack = -1, md_DrawChannel = -1;
  int64_t md_DrawLastPos = 0;
  int32_t md_DrawLastValue = 0;
  // In a wave view the stroke goes into a render of the section: the
  // render and the object that plays it in place of what was there.
  ProjektInfo* md_RenderedWave = nullptr;
  PlayListEntry* md_RenderedObject = nullptr;
  // tools
  int md_ZoomPressHandled = 0, md_ObjectPressTrack = -1;
};
MouseDragState& GetMouseDragState();
// Program start (and tests): every field to its start value.
void ResetMouseDragState();

// The milliseconds gestures are timed with: the window layer's clock,
// which tests drive by hand.
[[nodiscard]] uint32_t GestureClockMs();

// The mouse mode of a project: the zoom mode while the zoom key is held;
// for a wave project or the wave view of an arrangement the wave mouse
// mode (1 range, 8 wave drawing, 0x10 volume drawing) with the scrub bit of
// the program's mode; otherwise the program's mode ("MouseMode").
[[nodiscard]] int GetMouseMode(const ProjektInfo* project);
// "MouseMode" and the wave projects' mode; the right-key scheme
// ("MouseModeOld") left as it is. The tools window's tool mode (and the
// windows' tool-mode buttons) follow a mode one of the six buttons stands for.
void SetMouseMode(int mode);
void SetWaveMouseMode(int mode);
// The tool-mode button of a mouse mode (0 to 5), -1 for a mode none stands for.
[[nodiscard]] int ToolModeOfMouseMode(int mode);
// The older scheme: the left button draws ranges, the right one edits objects.
[[nodiscard]] bool IsRightKeyScheme();
// Lets the object editing of the playback code read the mode and the scheme.
void InstallGestureHooks();

// 0 when nothing started, else non-zero. forced: a mapping of a window of
// its own (a curve window) whose ruler gestures behave like ours.
int MouseDownInProjekt(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags,
                       const ViewMapping* forced = nullptr);
void MouseMoveInProjekt(ProjektInfo* project, int32_t x, int32_t y, int shiftSeen, uint32_t keyFlags,
                        int heldLong, int movedFar, const ViewMapping* forced = nullptr);
void MouseUpInProjekt(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags,
                      const ViewMapping* forced = nullptr);
// The mouse taken by another window in mid-gesture: what runs ends as it
// stands (ranges in order, a moved marker sorted in with its undo step, a
// stroke finished) and nothing is dropped; later moves change nothing.
void MouseCaptureLostInProjekt(ProjektInfo* project);
// Escape while a range is dragged out of its window: the drag ends with
// nothing dropped, the source keeps its range, the arrow cursor returns;
// the button's release later is an ordinary one. Nothing without a drag.
void EndRangeDragOut();
void DoubleClickInProjekt(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);
void RightDownInProjekt(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags, int skipBars);
void RightUpInProjekt(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);

// The pane under a window point of the project's window, -1 none (the
// ruler strip above a pane belongs to it).
[[nodiscard]] int PaneIndexAt(const ProjektInfo* project, int32_t x, int32_t y);
// x between the pixels of the range's ends in the mapping: kRangeHitCurrent;
// with no range but a remembered one, between that one's ends:
// kRangeHitHistory; else 0.
inline constexpr int kRangeHitCurrent = 4;
inline constexpr int kRangeHitHistory = 8;
[[nodiscard]] int RangeHitAt(const ProjektInfo* project, const ViewMapping* mapping, int32_t x);
// A pane beyond the window's panes selects pane 0, a negative one nothing;
// the whole window is repainted when the active pane changed.
void SetActivePane(ProjektInfo* project, int pane);
// A marker (and the cursor and preview-end handles) is caught this many
// pixels either side of its line.
inline constexpr int kMarkerReach = 5;
// The marker whose mark in a ruler strip lies within 5 px of x (the
// nearest); its list in *list. Null when none.
MarkerListEntry* MarkerAt(ProjektInfo* project, int32_t x, int32_t y, int* list);
// The pane divider row: pane 0's bottom row or the row below it, with
// more than one pane.
[[nodiscard]] bool IsOnPaneDivider(const ProjektInfo* project, int32_t y);

}  // namespace rx
