/*
 * Turns a mouse press, the moves that follow and the release into changes of a project's marked
 * range. BeginRangeDrag classifies the press as inside the range, extending it or starting a new
 * one, and stores that in the shared MouseDragState. DragRange reads that state on each move and
 * may switch it, and EndRangeDrag puts the edges in order or collapses a click to a cursor. While
 * dragging, ri_Right may lie left of ri_Left and ri_Bottom above ri_Top, so code running in
 * between must not rely on ordered edges. The drag functions edit a copy of the range and hand it
 * to ApplyRangeSelection.
 */
#include "shell/view/range_mouse.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/core/lists.h"
#include "engine/edit/edit_notify.h"
#include "engine/output/play_range.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/project/view_snap.h"
#include "engine/project/viewmap.h"
#include "engine/recording/record_state.h"
#include "engine/services/project_engine.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "engine/periphery/periph_cmsync.h"
#include "shell/services/project_view.h"
#include "shell/view/caption_status.h"
#include "shell/view/lane_tooltips.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/sample_drawing.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

bool WaveLike(const ProjektInfo* p) { return p->pi_Kind == kProjektWave || (p->pi_Flags & kPiWaveViewFlag) != 0; }

bool Drawing(const ProjektInfo* p) {
  return WaveLike(p) && (GetMouseMode(p) & (kModeWaveDraw | kModeWaveVolume)) != 0;
}

// Ranges cannot change while this project records with monitoring, unless
// it lets its range move while recording.
bool RecordingHere(const ProjektInfo* p) {
  return IsRecordMonitorActive() && GetPlaybackProject() == p && (p->pi_Flags & 0x100000) == 0;
}

// Evaluated anew on each call, so pressing or releasing Alt in mid-drag takes effect with the next
// move.
bool Snapping(const ProjektInfo* p) { return (p->pi_SnapFlags & kSnapOn) != 0 && !IsAltKeyDown(); }

bool Playing(const ProjektInfo* p) { return Playback().playing.load() != 0 && GetPlaybackProject() == p; }

// Gives -1 when the lookup writes no track; callers must expect that.
int TrackUnder(const ProjektInfo* p, int32_t x, int32_t y) {
  int track = -1;
  (void)FindPaneMappingAt(p, x, y, nullptr, &track);
  return track;
}

// Orders the time edges only: a drag from 300 back to 90 leaves 300..90, which becomes 90..300.
// Values and tracks are left alone.
void Order(RangeInfo& r) {
  if (r.ri_Left > r.ri_Right) std::swap(r.ri_Left, r.ri_Right);
}

// A new cursor or range point: the time displays, a playing project and
// the rulers follow it.
void AnnounceCursor(ProjektInfo* p) {
  SyncSendCursorPosition(p);
  if (Playing(p)) RestartPlaybackAtCursor(p, 0);
}

}  // namespace

// A negative y means a press in the ruler: md_RulerMapping must then be set beforehand, and no
// value or track is taken from the point. The result is 0 for no project, for sample drawing,
// during recording and after extending the range, otherwise 1, even when no lane was hit.
int BeginRangeDrag(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags) {
  MouseDragState& s = GetMouseDragState();
  if (project == nullptr) return 0;
  if (y >= 0 && Drawing(project)) {
    (void)BeginSampleDrawing(project, x, y);
    return 0;
  }
  if (RecordingHere(project)) return 0;
  s.md_RangeActive = 1;
  s.md_RangeChange = 0;
  const ViewMapping* mapping = y < 0 ? s.md_RulerMapping : FindPaneMappingAt(project, x, y, nullptr, nullptr);
  if (mapping == nullptr) return 1;
  s.md_ShiftSeen = 0;
  s.md_Anchor = PixelToPosition(mapping, x);
  int32_t value = 0;
  int track = -1;
  if (y >= 0) {
    value = static_cast<int32_t>(PixelYToValue(mapping, y));
    track = TrackUnder(project, x, y);
    (void)SelectCurrentTrack(project, track, -1, 0);
  }
  s.md_RangeArmed = 1;
  s.md_RangeMapping = mapping;
  project->pi_CurrentRangeEntry = nullptr;
  // Must come before the range is altered below, so that the history is called while the range
  // from before the press still stands.
  PushRangeHistory(project);
  SetRememberedRange(project, -1, 0, 0);
  const uint32_t now = GestureClockMs();
  s.md_LastDragTime = now;
  RangeInfo& r = project->pi_RangeInfo;
  const int64_t anchor = s.md_Anchor;
  const int32_t hi = std::max(r.ri_Top, r.ri_Bottom), lo = std::min(r.ri_Top, r.ri_Bottom);
  // The right edge is exclusive, so an empty range (a cursor) never counts as hit.
  s.md_InsideRange = r.ri_Left <= anchor && anchor < r.ri_Right && (y < 0 || (value >= lo && value <= hi)) ? 1 : 0;
  if (s.md_InsideRange == 0) s.md_DownTime = now;
  if (project->pi_Kind == kProjektVirtual) {
    s.md_AnchorTrack = s.md_SpanTrack = track;
    // In an arrangement the track span replaces the value test, and the left edge itself no longer
    // counts as inside.
    s.md_InsideRange = r.ri_Left < anchor && anchor < r.ri_Right &&
                               (y < 0 || (r.ri_StartChannel <= track && track <= r.ri_EndChannel))
                           ? 1
                           : 0;
    if (s.md_InsideRange != 0 && value > r.ri_Bottom && value < r.ri_Top) {
      s.md_AnchorTrack = r.ri_StartChannel;
      s.md_SpanTrack = r.ri_EndChannel;
    }
  }
  if (y >= 0 && WaveLike(project)) s.md_WaveSource = 1;
  if (s.md_InsideRange != 0) return 1;
  // Extending needs a point strictly outside: with 100..300, a press at 400 gives 100..400 and one
  // at 50 gives 50..300, while a press exactly on 300 starts a new range.
  if ((keyFlags & 0x4) != 0 && (anchor > r.ri_Right || anchor < r.ri_Left)) {
    s.md_Extending = 1;
    s.md_ExtendLeft = anchor < r.ri_Left ? 1 : 0;
    RangeInfo n = r;
    if (n.ri_StartChannel < 0) SetFullChannelSpan(project, &n);
    // A cursor may have no height, so extending one takes the full value range of the first
    // sample.
    if (n.ri_Left == n.ri_Right) {
      const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
      if (first != nullptr) {
        n.ri_Top = first->si_MaxValue;
        n.ri_Bottom = first->si_MinValue;
      }
    }
    (s.md_ExtendLeft != 0 ? n.ri_Left : n.ri_Right) = anchor;
    FillChannelSpan(project, &n);
    ApplyRangeSelection(project, n, 1);
    AnnounceCursor(project);
    return 0;
  }
  const bool hadRange = r.ri_Left != r.ri_Right;
  RangeInfo n = r;
  // Both edges start at the same point; DragRange then moves ri_Right and leaves ri_Left as the
  // fixed end.
  n.ri_Left = n.ri_Right = Snapping(project) ? SnapPosition(project, mapping, anchor, 0) : anchor;
  if (project->pi_FullHeight != 0) {
    n.ri_Top = kFullSpanTop;
    n.ri_Bottom = kFullSpanBottom;
  } else {
    // As with time, one value edge stays put: later moves change only ri_Bottom.
    n.ri_Top = n.ri_Bottom = value;
  }
  if (y >= 0) n.ri_StartChannel = n.ri_EndChannel = track;
  FillChannelSpan(project, &n);
  ApplyRangeSelection(project, n, 1);
  AnnounceCursor(project);
  (void)hadRange;
  NotifyPlayPositionChanged(project, n.ri_Left, 1);
  return 1;
}

// Handles three cases: a free edge follows the pointer, the whole range is shifted, or a press
// inside the range waits until the pointer crosses an edge. A non-negative `override` replaces the
// position computed from x.
void DragRange(ProjektInfo* project, const ViewMapping* mapping, int32_t x, int32_t y, int shiftSeen,
               uint32_t keyFlags, int64_t override) {
  MouseDragState& s = GetMouseDragState();
  if (project == nullptr || mapping == nullptr || RecordingHere(project)) return;
  int64_t pos = override >= 0 ? override : PixelToPosition(mapping, x);
  const int32_t value = y >= 0 ? static_cast<int32_t>(PixelYToValue(mapping, y)) : 0;
  RangeInfo r = project->pi_RangeInfo;
  s.md_LastDragTime = GestureClockMs();
  const bool snap = Snapping(project);
  const int t = y >= 0 ? TrackUnder(project, x, y) : -1;
  if (s.md_InsideRange == 0) {
    if (snap) pos = SnapPosition(project, mapping, pos, 0);
    // md_RangeChange limits what moves: 1 leaves the values alone, 3 leaves the time edges alone,
    // 0 lets both follow.
    if (s.md_RangeChange != 3) (s.md_Extending != 0 && s.md_ExtendLeft != 0 ? r.ri_Left : r.ri_Right) = pos;
    if (s.md_RangeChange != 1 && y >= 0 && project->pi_FullHeight == 0) r.ri_Bottom = value;
    if (y >= 0) {
      // The span grows to the pointer's track and shrinks back towards md_AnchorTrack. Starting on
      // track 2, moving to 4 and back to 3 gives 2..4, then 2..3; moving to 0 and back to 1 gives
      // 0..2, then 1..2. A pointer over no track leaves the span as it is.
      int& start = r.ri_StartChannel;
      int& end = r.ri_EndChannel;
      if (start == -1) {
        SetFullChannelSpan(project, nullptr);
        start = end = t;
      } else if (t < 0) {
      } else if (t < start) {
        start = t;
      } else if (t > end) {
        end = t;
      } else if (t == end) {
        if (s.md_SpanTrack != s.md_AnchorTrack) s.md_SpanTrack = s.md_AnchorTrack;
      } else if (s.md_AnchorTrack > t) {
        if (t > start) start = t;
      } else if (s.md_AnchorTrack == s.md_SpanTrack) {
        end = t;
      } else if (s.md_AnchorTrack == t) {
        if (t > start) start = t;
      }
    }
    FillChannelSpan(project, &r);
    ApplyRangeSelection(project, r, 1);
  } else if ((keyFlags & 0x4) != 0 || shiftSeen != 0) {
    int64_t delta = s.md_Anchor - pos;
    // Snaps the range's left edge, not the pointer: with the left edge at 100 and a move of 20,
    // position 120 is snapped and delta recomputed from the result.
    if (snap) delta = r.ri_Left - SnapPosition(project, mapping, r.ri_Left - delta, 0);
    const int64_t length = project->pi_Length;
    // A range already touching an end can only move away from it. In a project of length 1000,
    // shifting 700..900 right by 200 first gives 900..1100, then 800..1000.
    if ((r.ri_Left > 0 || delta < 0) && (r.ri_Right < length || delta > 0)) {
      const int64_t width = r.ri_Right - r.ri_Left;
      r.ri_Left -= delta;
      r.ri_Right -= delta;
      // Against either end of the project the range keeps its length.
      if (r.ri_Left < 0) {
        r.ri_Left = 0;
        r.ri_Right = width;
      }
      if (r.ri_Right > length) {
        r.ri_Right = length;
        r.ri_Left = std::max<int64_t>(length - width, 0);
      }
      ApplyRangeSelection(project, r, 1);
    }
    // The next shift is measured from here, not from the press, since the range has already moved.
    s.md_Anchor = pos;
  } else {
    if (snap) pos = SnapPosition(project, mapping, pos, 0);
    const int32_t hi = std::max(r.ri_Top, r.ri_Bottom), lo = std::min(r.ri_Top, r.ri_Bottom);
    if (pos > r.ri_Left && pos < r.ri_Right && (y < 0 || (value > lo && value < hi))) {
      if (y >= 0 && t >= 0) {
        // Leaving the span while still inside in time stretches only the tracks: value 3 keeps the
        // following moves from touching the time edges.
        if (t < r.ri_StartChannel || t > r.ri_EndChannel) {
          (t < r.ri_StartChannel ? r.ri_StartChannel : r.ri_EndChannel) = t;
          s.md_InsideRange = 0;
          s.md_RangeChange = 3;
          ApplyRangeSelection(project, r, 1);
        } else if (t == r.ri_EndChannel) {
          s.md_SpanTrack = s.md_AnchorTrack;
        }
      }
    } else {
      if (pos <= r.ri_Left) {
        s.md_RangeChange = 1;
        // The edge that was crossed becomes the moving one, and it must sit in ri_Right because
        // the free-edge case writes there. With 100..300 and the pointer at 90 this gives 300..90,
        // with 300 fixed.
        r.ri_Left = r.ri_Right;
        r.ri_Right = pos;
        s.md_InsideRange = 0;
      } else if (pos >= r.ri_Right) {
        s.md_RangeChange = 1;
        r.ri_Right = pos;
        s.md_InsideRange = 0;
      }
      if (y >= 0) {
        if (value <= r.ri_Bottom) {
          s.md_RangeChange = 3;
          if (project->pi_FullHeight == 0) {
            r.ri_Bottom = value;
            s.md_InsideRange = 0;
          }
        } else if (value >= r.ri_Top) {
          s.md_RangeChange = 3;
          if (project->pi_FullHeight == 0) {
            // The same exchange for values: the old bottom becomes the fixed edge and ri_Bottom
            // follows the pointer.
            r.ri_Top = r.ri_Bottom;
            r.ri_Bottom = value;
            s.md_InsideRange = 0;
          }
        }
      }
      ApplyRangeSelection(project, r, 1);
    }
  }
  ShowRangeEdgeTooltip(project);
}

// Decides between click and drag, then restores the order of edges, values and tracks that the
// moves may have reversed.
void EndRangeDrag(ProjektInfo* project, int32_t x, int32_t y) {
  MouseDragState& s = GetMouseDragState();
  if (project == nullptr || Drawing(project)) return;
  const ViewMapping* lane = FindPaneMappingAt(project, x, y, nullptr, nullptr);
  RangeInfo r = project->pi_RangeInfo;
  const bool wasRange = r.ri_Left != r.ri_Right;
  const uint32_t held = GestureClockMs() - s.md_DownTime;
  if (IsRightKeyScheme()) {
    if (held < kClickMs && std::abs(x - s.md_DownX) < 10) {
      // A short press with little sideways movement collapses to the left edge, not to the
      // pointer's position.
      r.ri_Right = r.ri_Left;
    } else {
      Order(r);
    }
  } else if (lane == nullptr || s.md_Extending != 0) {
    // An extended range is never treated as a click, which would collapse it at once.
    Order(r);
  } else {
    const bool near = held < kClickMs && std::abs(x - s.md_DownX) <= kClickPixels &&
                      std::abs(y - s.md_DownY) <= kClickPixels;
    // A press held for long still counts as a click if the pointer is back on the very same pixel.
    if (near || (x == s.md_DownX && y == s.md_DownY)) {
      PushRangeHistory(project);
      // With even one pixel of sideways movement the cursor stays at the existing ri_Left instead
      // of being read again from x.
      if (x == s.md_DownX) {
        r.ri_Left = PixelToPosition(lane, x);
        if (Snapping(project)) r.ri_Left = SnapPosition(project, lane, r.ri_Left, 0);
      }
      r.ri_Right = r.ri_Left;
    } else {
      Order(r);
    }
  }
  if (r.ri_Left != r.ri_Right && r.ri_Top < r.ri_Bottom) std::swap(r.ri_Top, r.ri_Bottom);
  if (r.ri_StartChannel > r.ri_EndChannel) std::swap(r.ri_StartChannel, r.ri_EndChannel);
  ApplyRangeSelection(project, r, 1);
  (void)wasRange;
  s.md_RangeArmed = 0;
  s.md_Extending = 0;
  PushRangeHistory(project);
  (void)UpdateRangeStatus(project, 1, 0, 0);
}

// Steps through the track span on repeated calls. With pi_Mode 4 and current track 2: no span (-1)
// becomes 2..2, then 0..3, then -1 again.
void SelectAllTracksOfRange(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return;
  RangeInfo r = project->pi_RangeInfo;
  if (r.ri_StartChannel < 0) {
    r.ri_StartChannel = r.ri_EndChannel = GetCurrentTrack(project);
  } else if (r.ri_StartChannel == 0 && r.ri_EndChannel >= project->pi_Mode - 1) {
    r.ri_StartChannel = r.ri_EndChannel = -1;
  } else {
    r.ri_StartChannel = 0;
    r.ri_EndChannel = project->pi_Mode - 1;
  }
  ApplyRangeSelection(project, r, 1);
}

// Writes the ranges in both project lists directly, without ApplyRangeSelection; does nothing
// before SysBase exists.
void OrderAllRanges() {
  if (SysBase == nullptr) return;
  for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) Order(p->pi_RangeInfo);
  }
}

}  // namespace rx
