/*
 * Turns the mouse input of a project window into gestures: pane divider, section bars, ruler,
 * markers, ranges, objects, envelopes, scrubbing and sample drawing. A press tries the possible
 * targets in a fixed order and notes in the shared MouseDragState what it began; moves and
 * releases then go by that record and by the mouse mode, which they ask for afresh. So a press has
 * to come before its moves, and a release or a lost capture has to clear the record, or the next
 * move would carry on an ended drag. The object mouse code of the engine reaches the window
 * through the hooks installed here.
 */
#include "shell/view/mouse_gesture.h"
#include "shell/view/markers.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/marker_list.h"
#include "engine/playback/mouse_scrub.h"
#include "engine/playback/object_mouse.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "engine/project/viewmap.h"
#include "engine/services/cd_markers.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "engine/output/play_range.h"
#include "engine/project/projects.h"
#include "platform/ui/win/winapi.h"
#include "shell/dialogs/arrangement_integrity.h"
#include "shell/objecteditor/object_editor_commands.h"
#include "shell/services/option_table.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "shell/services/track_cursor.h"
#include "shell/settings/program_settings.h"
#include "guikit/skin/skin_elements.h"
#include "shell/view/caption_status.h"
#include "shell/view/drag_scroll.h"
#include "shell/view/lane_buttons.h"
#include "shell/view/object_handles.h"
#include "shell/view/lane_tooltips.h"
#include "shell/view/envelope_editing.h"
#include "shell/view/project_window.h"
#include "shell/view/range_mouse.h"
#include "shell/view/drag_out.h"
#include "shell/view/sample_drawing.h"
#include "shell/view/ruler_gestures.h"
#include "shell/view/section.h"
#include "shell/view/section_bars.h"
#include "shell/view/track_order.h"
#include "shell/view/vel4_view.h"
#include "shell/view/view_input.h"

namespace rx {
namespace {

constexpr int kOptionDisableDoubleClickZoom = 5;
constexpr uint32_t kStopScrub = 0x11;

// One record serves all project windows, because a drag can begin in one window and end over
// another; md_DragSource names the window it came from.
MouseDragState& State() {
  static MouseDragState s;
  return s;
}

// A stored value other than the two drawing modes counts as range mode, so a wave never gets a
// mode meant for objects.
int WaveMode() {
  const int m = Settings().MouseModeP;
  return m == kModeWaveDraw || m == kModeWaveVolume ? m : kModeRange;
}

bool IsWave(const ProjektInfo* p) { return p->pi_Kind == kProjektWave; }
bool IsWaveView(const ProjektInfo* p) { return (p->pi_Flags & kPiWaveViewFlag) != 0; }
// True also for a project of another kind shown as a wave. Such a view still has objects with
// handles, so code that must tell the two apart asks IsWaveView as well.
bool WaveLike(const ProjektInfo* p) { return IsWave(p) || IsWaveView(p); }

// Null without a view or before its window exists; the hit tests here then report that nothing was
// hit.
const PaneLayout* LayoutOf(const ProjektInfo* project) {
  const CVel4View* view = GetProjectView(project);
  return view != nullptr && view->m_hWnd != nullptr ? &view->Layout() : nullptr;
}

// The ruler is the strip directly above the pane's rectangle, which does not include it. The first
// pane's ruler also reaches left to the edge of the client area.
RECT RulerOf(const PaneLayout& l, int pane) {
  const RECT& r = l.panes[pane];
  return RECT{pane == 0 ? l.client.left : r.left, r.top - kRulerHeight, r.right, r.top};
}

// Right and bottom edges are outside, so two rectangles that touch never both hold a point: with
// left 0 and right 100, x = 99 is in and x = 100 is not.
bool In(const RECT& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Every zoom, scroll and range change of the view repaints through this.
void Refresh(ProjektInfo* project) { (void)RefreshProjectWindow(project, 1); }

}  // namespace

MouseDragState& GetMouseDragState() { return State(); }
// Replaces the record only; a running scrub, an envelope tool or a drag tooltip is not ended by
// it.
void ResetMouseDragState() { State() = MouseDragState{}; }
// Milliseconds since the system started, wrapping to 0 after about 49.7 days. Compare two readings
// by their unsigned difference, which stays right across the wrap.
uint32_t GestureClockMs() { return ::GetTickCount(); }

bool IsRightKeyScheme() { return Settings().MouseModeOld == 1; }

// The first match wins: a held zoom key, then the wave's own mode, then the right key scheme, then
// the global mode. A wave takes only the scrub bit from the global mode, so with that bit set and
// no drawing mode chosen it gets kModeRange | kModeScrubBit. As keys and settings are read on each
// call, the answer can change between a press and its release.
int GetMouseMode(const ProjektInfo* project) {
  if (IsZoomKeyHeld()) return kModeZoom;
  const int global = Settings().MouseMode;
  if (project != nullptr && WaveLike(project)) return WaveMode() | (global & kModeScrubBit);
  if (IsRightKeyScheme()) return kModeRightKeyScheme;
  return global;
}

// The mode is stored before the early return, so one without a tool button still takes effect
// while the buttons go on showing the last tool.
void SetMouseMode(int mode) {
  Settings().MouseMode = mode;
  // The windows' tool-mode buttons show the mode when it is one of theirs.
  const int tool = ToolModeOfMouseMode(mode);
  if (tool < 0 || tool == GetToolModeIndex()) return;
  SetToolModeIndex(tool);
  // Without the system base there are no project lists to walk; mode and tool index are already
  // set, only the drawing is left out.
  if (SysBase == nullptr) return;
  for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
      if (GetProjectViewWindow(p) != nullptr) DrawToolModeButtons(p, nullptr);
    }
  }
}

// The order decides for combined modes: the exact comparisons for object, zoom and cut come first,
// and a mode with both the delete and the stretch bit shows as delete (3). -1 means that no button
// belongs to the mode.
int ToolModeOfMouseMode(int mode) {
  if (mode == kModeCurveObject) return 0;
  if (mode == kModeZoom) return 1;
  if (mode == kModeCut) return 2;
  if ((mode & kModeDelete) != 0) return 3;
  if ((mode & kModeStretch) != 0) return 4;
  if (mode == kModeVolumeDraw) return 5;
  return -1;
}
void SetWaveMouseMode(int mode) { Settings().MouseModeP = mode; }

void InstallGestureHooks() {
  // The lambdas capture nothing, so installing them again just puts the same hooks in place.
  ObjectMouseHooks& h = GetObjectMouseHooks();
  h.mouseMode = [](const ProjektInfo* p) { return GetMouseMode(p); };
  // What a press, a drag step or a release changed is drawn at once: without
  // it a click's selection, a dragged fade or volume and a moved object were
  // heard but shown only at the next full redraw.
  h.redraw = [](ProjektInfo* p) { (void)RefreshProjectWindow(p, 0); };
  h.modalKind = [] { return GetModalGuardKind(); };
  h.rightKeyScheme = [] { return IsRightKeyScheme(); };
  h.handleRects = [](const PlayListEntry* o, int pane) { return GetStoredObjectHandles(o, pane); };
  h.hitObjectIcon = [](const ProjektInfo* p, const SampleInfo* t, const PlayListEntry* o, const ViewMapping* m,
                       int32_t x, int32_t y) { return HitObjectIcon(p, t, o, m, x, y); };
  h.trimHandlesShown = [](const ProjektInfo* p, const SampleInfo* t) { return ShowsTrimHandles(p, t); };
  h.editStatus = [](ProjektInfo* p, const PlayListEntry* o, int part) { ShowObjectEditStatus(p, o, part); };
  // A double click on an object opens the object editor on it.
  h.openObjectEditor = [](ProjektInfo* p, PlayListEntry* o) { (void)OpenObjectEditor(p, -1, o); };
}

int PaneIndexAt(const ProjektInfo* project, int32_t x, int32_t y) {
  const PaneLayout* l = LayoutOf(project);
  if (l == nullptr) return -1;
  for (int p = 0; p < l->count; ++p) {
    const RECT& r = l->panes[p];
    // Each pane is tested together with its ruler, so a press on a ruler also finds its pane. -1
    // means the point lies in neither.
    if (In(RECT{p == 0 ? l->client.left : r.left, r.top - kRulerHeight, r.right, r.bottom}, x, y)) return p;
  }
  return -1;
}

// Only x counts, not the track or the height. When the current range is empty, the first history
// entry stands in for it and the result says so; 0 when both are empty.
int RangeHitAt(const ProjektInfo* project, const ViewMapping* mapping, int32_t x) {
  if (project == nullptr || mapping == nullptr) return 0;
  const RangeInfo* r = &project->pi_RangeInfo;
  int kind = kRangeHitCurrent;
  if (r->ri_Left == r->ri_Right) {
    r = &project->pi_RangeHistory[0];
    kind = kRangeHitHistory;
    if (r->ri_Left == r->ri_Right) return 0;
  }
  const int a = PositionToPixel(mapping, std::min(r->ri_Left, r->ri_Right));
  const int b = PositionToPixel(mapping, std::max(r->ri_Left, r->ri_Right));
  // Both edge pixels count, so a range too short to fill a pixel can still be hit: with both ends
  // at pixel 40, x = 40 is a hit.
  return x >= a && x <= b ? kind : 0;
}

// A negative pane, as PaneIndexAt gives outside the panes, leaves the active one alone; a number
// past the displays falls back to pane 0. The mark is renewed on each call, the window refreshed
// only on a change.
void SetActivePane(ProjektInfo* project, int pane) {
  if (project == nullptr || pane < 0) return;
  if (pane >= project->pi_Displays) pane = 0;
  const bool changed = project->pi_ActiveDisplay != pane;
  project->pi_ActiveDisplay = pane;
  MarkActivePane(project);
  if (changed) (void)RefreshProjectWindow(project, 3);
}

// The grip is two pixel rows high, the last row of the upper pane and the one below it: with a
// bottom of 300, rows 299 and 300.
bool IsOnPaneDivider(const ProjektInfo* project, int32_t y) {
  const PaneLayout* l = LayoutOf(project);
  if (l == nullptr || l->count < 2) return false;
  const int32_t bottom = l->panes[0].bottom;
  return y == bottom - 1 || y == bottom;
}

MarkerListEntry* MarkerAt(ProjektInfo* project, int32_t x, int32_t y, int* list) {
  const PaneLayout* l = LayoutOf(project);
  if (l == nullptr || project == nullptr) return nullptr;
  for (int p = 0; p < l->count; ++p) {
    if (!In(RulerOf(*l, p), x, y)) continue;
    const ViewMapping* m = GetMasterMapping(project, p);
    if (m == nullptr) return nullptr;
    MarkerListEntry* best = nullptr;
    // Starting one above the reach lets the strict comparison below accept a marker at exactly
    // kMarkerReach pixels. On equal distances the first one found stays, so list 0 wins over list
    // 1.
    int bestList = 0, bestDistance = kMarkerReach + 1;
    for (int k = 0; k < 2; ++k) {
      for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&project->pi_Markers[k]); e; e = ListNextAs(e)) {
        if (!IsMarkerVisible(m, e->ml_Position)) continue;
        const int d = std::abs(PositionToPixel(m, e->ml_Position) - x);
        if (d < bestDistance) {
          best = e;
          bestList = k;
          bestDistance = d;
        }
      }
    }
    // Written only when a marker was found; on null the caller's value is untouched.
    if (best != nullptr && list != nullptr) *list = bestList;
    return best;
  }
  return nullptr;
}

namespace {

// In a wave view the object's handles take a press; its body and its
// edges are the wave itself: the range mode marks a range on them and the
// drawing modes draw into them (a drag there moving the object would shift
// the wave's audio in time, and one on an edge would cut the file's start
// or end off unseen, as the lane's first and last pixels lie on the edges).
int WaveViewObjectPress(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags) {
  int pane = 0, track = -1;
  const ViewMapping* m = FindPaneMappingAt(project, x, y, &pane, &track);
  SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples);
  for (int i = 0; t != nullptr && i < track; ++i) t = ListNextAs(t);
  if (m == nullptr || t == nullptr) return 0;
  const int64_t position = PixelToPosition(m, x);
  // The search runs from the end of the list, and the first object that is hit decides; objects
  // before it are not asked.
  for (PlayListEntry* o = ListLastAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListPrevAs(o)) {
    if (o->ple_Kind != kEntryObject) continue;
    const int zone = HitTestObject(project, t, m, pane, o, x, y, position);
    if (zone == kZoneNone) continue;
    // The overlap bit can accompany any zone, so it is taken off before the comparison. Returning
    // 0 lets the caller begin a range instead.
    const int kind = zone & ~kZoneOverlap;
    if (kind == kZoneBody || kind == kZoneLeftEdge || kind == kZoneRightEdge) return 0;
    break;
  }
  return ObjectPress(project, x, y, keyFlags);
}

}  // namespace

// With a forced mapping only the ruler is tried and the position told; divider, section bars,
// markers and objects are passed over. The result is not a full account of what began: a divider
// drag returns 0 too.
int MouseDownInProjekt(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags, const ViewMapping* forced) {
  MouseDragState& s = State();
  // The leftovers of the last gesture go before the null check, so even a press without a project
  // leaves no ruler, marker or divider drag behind for the next move.
  s.md_MarkerMapping = nullptr;
  s.md_Extending = 0;
  s.md_RulerMapping = nullptr;
  s.md_RulerFlags = 0;
  s.md_PaneDividerDrag = 0;
  s.md_HeaderHit = 0;
  s.md_SectionLengthAtDown = 0;
  s.md_ScrubDrag = s.md_ScrubInRange = 0;
  if (project == nullptr) return 0;
  s.md_DownTime = 0;
  s.md_DownX = x;
  s.md_DownY = y;
  const int mode = GetMouseMode(project);
  if (forced == nullptr) {
    if (IsOnPaneDivider(project, y)) {
      // MouseMoveInProjekt moves the divider only while this holds -1.
      s.md_PaneDividerDrag = -1;
      return 0;
    }
    SetActivePane(project, PaneIndexAt(project, x, y));
    if ((keyFlags & kMouseRightButton) != 0) {
      // The left button went down with the right one held. The right button's gesture is ended
      // first, so that no object drag is still active when the editor opens.
      RightUpInProjekt(project, x, y, keyFlags);
      return OpenObjectEditor(project, -1, nullptr);
    }
    if (PressSectionBar(project, x, y, keyFlags) != 0) return 1;
    // Tried before RulerPress, which would otherwise get the press on the marker first. A press
    // that misses every marker goes on as usual.
    if ((mode & kModeDelete) != 0) {
      int list = 0;
      if (MarkerListEntry* m = MarkerAt(project, x, y, &list)) {
        // Undo brings it back, as after the delete-marker command.
        (void)DeleteMarkerWithStep(project, m, list);
        return 1;
      }
    }
  }
  if (RulerPress(project, x, y, keyFlags, forced) != 0) return 1;
  int track = -1;
  const ViewMapping* lane = forced != nullptr ? forced : FindPaneMappingAt(project, x, y, nullptr, &track);
  if (lane == nullptr) return 0;
  if (forced == nullptr) DeselectEnvelopePointsForPress(project, x, y);
  // Set only once the press is known to lie on a lane. Moves and releases need it to carry a range
  // out to another window.
  s.md_DragSource = project;
  NotifyPositionChanged(project, PixelToPosition(lane, x), 3, 0);
  if (forced != nullptr) return 1;
  if ((mode & kModeZoom) != 0) {
    ZoomModeClick(project, x, y, keyFlags, 1);
    s.md_ZoomPressHandled = 1;
    return 1;
  }
  const bool wave = WaveLike(project);
  if (!wave && (mode & kModeCut) != 0) return CutModeClick(project, x, y);
  // These presses belong to the range, not to objects. In a wave view the object handles get the
  // first try; with the scrub bit set no range is begun here and the press falls through to the
  // scrub part below.
  if (wave || mode == 0 || (mode & kModeRange) != 0 || mode == kModeWaveDraw) {
    if (IsWaveView(project) && WaveViewObjectPress(project, x, y, keyFlags) != 0) {
      s.md_ObjectPressTrack = track;
      return 1;
    }
    if ((mode & kModeScrubBit) == 0) return BeginRangeDrag(project, x, y, keyFlags);
  } else {
    // With this at 0 the moves go to ObjectDragStep, not to DragRange. Envelope points are tried
    // before objects, since they are drawn over them in the same lane.
    s.md_RangeActive = 0;
    if (EnvelopeToolPress(project, x, y, keyFlags) != 0) return 1;
    if (ObjectPress(project, x, y, keyFlags) != 0) return 1;
    // The universal mode draws a range where no object was hit.
    if ((mode & kModeUniversalBit) != 0) return BeginRangeDrag(project, x, y, keyFlags);
  }
  if ((mode & kModeScrubBit) != 0) {
    // A press with Shift or Ctrl starts no scrub, except in scrubbing modes 6 and 7.
    if ((keyFlags & (kMouseShift | kMouseControl)) != 0 && Settings().ScrubbingMode != 6 &&
        Settings().ScrubbingMode != 7) {
      return 0;
    }
    const RangeInfo& r = project->pi_RangeInfo;
    const int64_t pos = PixelToPosition(lane, x);
    // The range's right end is outside, but its last track is inside: in a range from 1000 to
    // 2000, a press at 2000 does not count. A track of -1 skips the track test.
    if (s.md_ScrubDrag == 0 && pos >= r.ri_Left && pos < r.ri_Right &&
        (track < 0 || (track >= r.ri_StartChannel && track <= r.ri_EndChannel))) {
      (void)BeginRangeDrag(project, x, y, keyFlags);
      // While md_ScrubInRange is set, MouseMoveInProjekt does not call DragRange, so scrubbing
      // inside the range does not stretch it.
      s.md_ScrubInRange = s.md_ScrubDrag = 1;
    }
    int pane = 0;
    (void)FindPaneMappingAt(project, x, y, &pane, nullptr);
    s.md_ScrubPane = pane;
    (void)StartMouseScrub(project, 1);
    return 1;
  }
  return 0;
}

// The branches stand in order of precedence and nearly all return, so a move serves one gesture.
// The drag out of a range comes before the null check because the pointer may then be over no
// project window.
void MouseMoveInProjekt(ProjektInfo* project, int32_t x, int32_t y, int shiftSeen, uint32_t keyFlags, int heldLong,
                        int movedFar, const ViewMapping* forced) {
  MouseDragState& s = State();
  if (s.md_DragSource != nullptr && (RuntimeFlags.load() & kRuntimeRangeDragOut) != 0) {
    // `project` is the window under the pointer, which may be none.
    if (project == s.md_DragSource) s.md_DropMismatch = 0;
    const int cursor = UpdateDropFeedback(s.md_DragSource, project, x, y);
    ::SetCursor(ViewCursorHandle(cursor));
    return;
  }
  if (project == nullptr) return;
  if (s.md_PaneDividerDrag != 0) {
    const PaneLayout* l = LayoutOf(project);
    if (s.md_PaneDividerDrag != -1 || l == nullptr || l->count < 2) return;
    const int h = kRulerHeight;
    const int top = l->panes[0].top - h, bottom = l->panes[1].bottom;
    // The split is a whole percentage of the height of both panes with their rulers. With top 100,
    // bottom 500 and y 300 it is 200 * 100 / 400 = 50, giving row 300; one percent is 4 pixels
    // there. Without any height the stored split is kept, which also avoids a division by zero.
    int p = bottom > top ? (y - top) * 100 / (bottom - top) : Settings().VerticalViewSplit;
    p = std::clamp(p, 10, 90);
    const int row = static_cast<int>((bottom - top) * p * 0.01 + top);
    // Each side keeps at least two ruler heights, and a row the divider already stands on causes
    // no redraw.
    if (row < top + 2 * h || row > bottom - 2 * h || row == l->panes[0].bottom) return;
    Settings().VerticalViewSplit = p;
    (void)RefreshProjectWindow(project, 1);
    return;
  }
  const int dragged = GetTrackDragSource(project);
  if (dragged >= 0) {
    const int over = TrackIndexAt(project, x, y);
    // The window is repainted only when the pointer reaches another track; the track itself moves
    // on release.
    if (over != s.md_HoverTrack) {
      s.md_HoverTrack = over;
      Refresh(project);
    }
    return;
  }
  if (s.md_RulerMapping != nullptr && RulerDrag(project, x, y, keyFlags, forced)) return;
  if (s.md_BarIndex >= 0) {
    DragSectionBar(project, x, y, keyFlags);
    return;
  }
  if (s.md_MarkerMapping != nullptr) {
    DragMarker(project, x, y, heldLong, -1);
    return;
  }
  const int mode = GetMouseMode(project);
  if (WaveLike(project) && (mode & (kModeWaveDraw | kModeWaveVolume)) != 0) {
    DrawSamples(project, x, y);
    return;
  }
  // The scrub gets the move only when the playing project is this one; otherwise the move goes on
  // to the tools below.
  if (MouseScrubState* scrub = GetMouseScrubState(0); scrub != nullptr && GetPlaybackProject() == project) {
    if (ScrubMouseMove(project, x, y) != 0) return;
  }
  if (EnvelopeToolMove(project, x, y, keyFlags) != 0) return;
  if (s.md_RangeActive == 0) {
    if (forced == nullptr) ObjectDragStep(project, x, y, keyFlags);
    return;
  }
  // An armed range starts to follow the pointer only after a long hold, a far enough move or with
  // Alt down, so the small shake of a click does not alter it.
  if (s.md_RangeArmed != 0 && (heldLong != 0 || movedFar != 0 || IsAltKeyDown())) {
    int track = -1;
    const ViewMapping* lane = FindPaneMappingAt(project, x, y, nullptr, &track);
    // A press inside a wave's range that leaves every lane drags the range out.
    if (lane == nullptr && s.md_InsideRange != 0 && s.md_WaveSource != 0 && project->pi_Kind == kProjektWave &&
        forced == nullptr) {
      // From the next move on, the first branch of this method takes over. Disarming the range
      // below keeps it from being dragged as well.
      RuntimeFlags.fetch_or(kRuntimeRangeDragOut);
      ::SetCursor(ViewCursorHandle(kCursorDropOk));
      s.md_RangeArmed = 0;
      return;
    }
    // The mapping noted for the range goes before the lane under the pointer, so the drag goes on
    // when the pointer leaves the lanes. A forced mapping overrides both, and y is then passed as
    // -1.
    const ViewMapping* mapping = s.md_RangeMapping != nullptr ? s.md_RangeMapping : lane;
    if (forced != nullptr) mapping = forced;
    if (s.md_ScrubInRange == 0) DragRange(project, mapping, x, forced != nullptr ? -1 : y, shiftSeen, keyFlags, -1);
  }
}

void MouseUpInProjekt(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags, const ViewMapping* forced) {
  MouseDragState& s = State();
  EndDragTooltip(project);
  // Read and cleared before anything else, so no way out of this method leaves the drag-out mode
  // on.
  const bool draggedOut = (RuntimeFlags.load() & kRuntimeRangeDragOut) != 0;
  RuntimeFlags.fetch_and(~kRuntimeRangeDragOut);
  // A range carried out ends here; the steps for ranges, tracks, markers and objects further down
  // are not run for it.
  if (draggedOut && s.md_DragSource != nullptr) {
    ProjektInfo* source = s.md_DragSource;
    (void)UpdateDropFeedback(source, project != source ? project : nullptr, x, y);
    (void)CompleteRangeDragOut(source, 0);
    ::SetCursor(ViewCursorHandle(0));
    s.md_RangeArmed = s.md_RangeActive = 0;
    s.md_WaveSource = 0;
    if (s.md_DropMismatch != 0) {
      s.md_DropMismatch = 0;
      (void)ShowMessageId(kMsgMonoStereoDrop, MB_ICONINFORMATION);
    }
    return;
  }
  s.md_PaneDividerDrag = 0;
  if ((s.md_RulerFlags & 0x1) != 0 && project != nullptr) {
    s.md_RulerFlags &= ~0x1u;
    NotifyPlayPositionChanged(project, project->pi_RangeInfo.ri_Left, 0);
  }
  EndSampleDrawing(project);
  // A range dragged to the left can have its ends swapped. Ordering comes before the undo
  // snapshot, so that the snapshot stores the ordered ends.
  OrderAllRanges();
  StoreRangeInUndoSnapshot(project);
  s.md_ScrubDrag = 0;
  if (s.md_DropMismatch != 0) {
    s.md_DropMismatch = 0;
    (void)ShowMessageId(kMsgMonoStereoDrop, MB_ICONINFORMATION);
  }
  if (project == nullptr) return;
  const int from = GetTrackDragSource(project);
  if (from >= 0) {
    const int to = TrackIndexAt(project, x, y);
    // Released over no track or over its own, the track stays where it is.
    if (to >= 0 && to != from) (void)MoveTrack(project, from, to, 1);
    s.md_RangeArmed = 0;
  }
  if (s.md_BarIndex >= 0) {
    (void)EndSectionBarDrag(project, x, y);
    s.md_RangeArmed = 0;
  }
  s.md_DragSource = nullptr;
  // A marker drag ends here after its ruler zoom release; scrub, range and object releases below
  // do not apply to it.
  if (s.md_MarkerMapping != nullptr) {
    MarkerRelease(project, x, y, keyFlags);
    RulerZoomRelease(project, keyFlags, forced);
    return;
  }
  const int mode = GetMouseMode(project);
  if (GetMouseScrubState(0) != nullptr && (mode & kModeScrubBit) != 0) {
    MouseScrubState* scrub = GetMouseScrubState(0);
    // Playback goes on while the scrub's hold is not 0.
    if (scrub->hold.load() == 0) (void)StopPlayback(kStopScrub);
  }
  s.md_ScrubDrag = s.md_ScrubInRange = 0;
  if (EnvelopeToolRelease(project, x, y, keyFlags) != 0) return;
  const bool wave = WaveLike(project);
  // Noted now because md_RangeActive is cleared further down, before the notification that depends
  // on it.
  const bool ranged = s.md_RangeActive != 0;
  if (IsRightKeyScheme()) {
    // In this scheme the object modes end their gesture through RightUpInProjekt, which releases
    // an object only if a drag is active.
    if (!wave && mode != 0 && (mode & kModeRange) == 0) {
      RightUpInProjekt(project, x, y, keyFlags);
    } else if (s.md_RangeActive != 0) {
      EndRangeDrag(project, x, y);
    }
  } else if (wave || mode == 0 || (mode & kModeRange) != 0 || s.md_RangeActive != 0) {
    if (s.md_RangeActive != 0) EndRangeDrag(project, x, y);
    // The field is read again after EndRangeDrag, so the object is released only if no range is
    // active at this point.
    if (!wave && s.md_RangeActive == 0) ObjectRelease(project, x, y, keyFlags);
  } else {
    ObjectRelease(project, x, y, keyFlags);
  }
  s.md_RangeActive = 0;
  // The spectral cleaning window follows a range marked here.
  if (ranged) NotifyRangeMarkedByMouse(project);
  RulerZoomRelease(project, keyFlags, forced);
  (void)CheckVirtualProjektIntegrity(project, 1);
}

// Ends the gesture without a release: no range is dropped on a target and no track is moved. A
// marker drag is closed at the press point with no keys, and the ranges are ordered because a
// broken-off drag may have left their ends swapped.
void MouseCaptureLostInProjekt(ProjektInfo* project) {
  MouseDragState& s = State();
  EndDragTooltip(project);
  RuntimeFlags.fetch_and(~kRuntimeRangeDragOut);
  s.md_DragSource = nullptr;
  s.md_DropTarget = nullptr;
  s.md_DropReady = s.md_DropMismatch = 0;
  s.md_PaneDividerDrag = 0;
  EndSampleDrawing(project);
  CancelEnvelopeTool();
  if (s.md_MarkerMapping != nullptr && project != nullptr) MarkerRelease(project, s.md_DownX, s.md_DownY, 0);
  OrderAllRanges();
  s.md_RulerMapping = nullptr;
  s.md_RulerFlags &= ~0x1u;
  s.md_RangeArmed = s.md_RangeActive = 0;
  // -1 stands for no bar, since 0 is a valid index.
  s.md_BarIndex = -1;
  s.md_BarArmed = 0;
  s.md_ScrubDrag = s.md_ScrubInRange = 0;
}

// The flag goes in any case, the rest only while there is a drag source, so a second call changes
// nothing more.
void EndRangeDragOut() {
  MouseDragState& s = State();
  RuntimeFlags.fetch_and(~kRuntimeRangeDragOut);
  if (s.md_DragSource == nullptr) return;
  s.md_DragSource = nullptr;
  s.md_DropTarget = nullptr;
  s.md_DropMapping = nullptr;
  s.md_DropReady = s.md_DropMismatch = 0;
  s.md_RangeArmed = s.md_RangeActive = 0;
  s.md_WaveSource = 0;
  ::SetCursor(ViewCursorHandle(0));
}

void DoubleClickInProjekt(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags) {
  MouseDragState& s = State();
  if (project == nullptr || (GetObjectMouseHooks().modalKind && GetObjectMouseHooks().modalKind() != 0)) return;
  s.md_BarArmed = 0;
  const int mode = GetMouseMode(project);
  const bool wave = WaveLike(project);
  // Objects get the double click first, but not in range mode, the right key scheme or a wave;
  // there it is meant for the zoom below.
  if ((mode & kModeRange) == 0 && !IsRightKeyScheme() && !wave && ObjectDoubleClick(project, x, y, keyFlags) != 0) {
    return;
  }
  if (DoubleClickSectionBar(project, x, y) != 0) return;
  const ViewMapping* lane = FindPaneMappingAt(project, x, y, nullptr, nullptr);
  if (lane == nullptr) return;
  // With the zoom switched off, or in a mode that marks no ranges, the click is offered to the
  // object and nothing is zoomed.
  if (GetOptionValue(kOptionDisableDoubleClickZoom) != 0 ||
      (!wave && mode != 0 && (mode & kModeRange) == 0 && (mode & kModeUniversalBit) == 0)) {
    (void)ObjectDoubleClick(project, x, y, keyFlags);
    return;
  }
  RangeInfo r{};
  GetRememberedRange(project, &r, 0, false);
  // A negative left end means that there is no remembered range; the current one is used instead.
  if (r.ri_Left < 0) r = project->pi_RangeInfo;
  if (IsRightKeyScheme()) {
    PushRangeHistory(project);
    r = project->pi_RangeInfo;
  } else if (r.ri_Top != -1 && r.ri_Left >= 0) {
    ApplyRangeSelection(project, r, 1);
  }
  const int64_t pos = PixelToPosition(lane, x);
  const float value = PixelYToValue(lane, y);
  const float hi = static_cast<float>(std::max(r.ri_Top, r.ri_Bottom));
  const float lo = static_cast<float>(std::min(r.ri_Top, r.ri_Bottom));
  // The click has to lie strictly inside, in time and in value: for a range from 1000 to 5000, a
  // click at 1000 is outside and zooms out. Top and bottom may come in either order, hence the
  // minimum and maximum above.
  const bool inside = pos > r.ri_Left && pos < r.ri_Right && value > lo && value < hi;
  const ViewMapping* master = GetMasterMapping(project, project->pi_ActiveDisplay);
  // A range that already covers the visible section offers nothing to zoom into, so the click
  // zooms out: with 2000 to 4000 shown, the range 1000 to 5000 covers it.
  const bool covers = master != nullptr && r.ri_Left <= master->vm_First && r.ri_Right >= master->vm_Last;
  if (inside && !covers) {
    // The zoom needs the range as it is, so the range is reduced to a cursor at its left end only
    // afterwards.
    RangeAsSection(project);
    RangeInfo cursor = project->pi_RangeInfo;
    cursor.ri_Right = cursor.ri_Left;
    ApplyRangeSelection(project, cursor, 1);
  } else {
    ZoomOut(project, 0);
  }
}

void RightDownInProjekt(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags, int skipBars) {
  MouseDragState& s = State();
  if (project == nullptr) return;
  s.md_BarArmed = 0;
  if (skipBars == 0 && RightPressSectionBar(project, x, y) != 0) return;
  // A plain wave project has no objects to press, so only the source of the gesture is noted.
  if (WaveLike(project) && !IsWaveView(project)) {
    s.md_DragSource = project;
    return;
  }
  s.md_RangeActive = 0;
  (void)ObjectPress(project, x, y, keyFlags | kMouseRightButton);
}

void RightUpInProjekt(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags) {
  MouseDragState& s = State();
  RuntimeFlags.fetch_and(~kRuntimeRangeDragOut);
  s.md_ScrubDrag = s.md_ScrubInRange = 0;
  if (project == nullptr) return;
  s.md_DragSource = nullptr;
  (void)EndSectionBarDrag(project, 0, 0);
  // Without an active object drag nothing is released, so the calls from the left button's press
  // and release do no harm when no right press came before.
  if (GetObjectDragState().active != 0) ObjectRelease(project, x, y, keyFlags | kMouseRightButton);
}

}  // namespace rx
