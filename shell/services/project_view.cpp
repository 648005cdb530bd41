/*
 * Moves, recalls and shows a project's selected range, and scrolls and repaints its windows to
 * match. The nudge and the left and right moves change a copy of pi_RangeInfo, complete its
 * channel span and hand it to ApplyRangeSelection; the two moves then share one ending that syncs,
 * restarts playback, scrolls and pushes the history. A range whose left equals its right is a
 * plain cursor. RefreshProjectWindow turns flag bits into painting or invalidating. An initialiser
 * at the end enters several of these functions in the ShellHooks table, through which the engine
 * calls them.
 */
#include "shell/services/project_view.h"
#include "shell/view/lane_buttons.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include "effectui/rack/audio_fx_page.h"

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/object_queries.h"
#include "engine/output/play_range.h"
#include "engine/playback/play_project.h"
#include "engine/services/project_engine.h"
#include "engine/project/projects.h"
#include "engine/project/view_snap.h"
#include "engine/project/project_io.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/winapi.h"
#include "engine/periphery/periph_cmsync.h"
#include "engine/project/project_shell.h"
#include "shell/services/track_cursor.h"
#include "shell/view/caption_status.h"
#include "shell/view/position_marks.h"
#include "shell/view/project_window.h"
#include "shell/view/ruler_cursors.h"
#include "shell/view/section.h"
#include "shell/view/vel4_view.h"
#include "shell/video/video_link.h"

namespace rx {

namespace {

// Every visible lane of every pane turns its inverted `before` into
// `after` straight on the window.
void RedrawRangeChange(ProjektInfo* project, const RangeInfo& before, const RangeInfo& after) {
  CVel4View* view = GetProjectView(project);
  HWND window = GetProjectViewWindow(project);
  if (view == nullptr || window == nullptr || !::IsWindowVisible(window)) return;
  HDC dc = ::GetDC(window);
  if (dc == nullptr) return;
  const PaneLayout& layout = view->Layout();
  const bool waveLike = project->pi_Kind == kProjektWave || (project->pi_Flags & kPiWaveView) != 0;
  for (int p = 0; p < std::min(layout.count, 3); ++p) {
    if (waveLike) {
      // A wave's range spans the pane's lanes as one, at the master
      // mapping's scale: the paint inverts it so.
      const ViewMapping* master = GetMasterMapping(project, p);
      if (master == nullptr) continue;
      // Work on a copy: the lane takes the pane's top and height, while the master mapping keeps
      // its own.
      ViewMapping lane = *master;
      const RECT& area = layout.panes[p];
      lane.vm_Y0 = area.top;
      lane.vm_Height = area.bottom - area.top;
      RedrawRangeChangeInLane(project, 0, &lane, before, after, dc);
      continue;
    }
    // The index counts all tracks of the project, also those the pane does not show, because it
    // advances in the loop header and not after the pane test.
    int index = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++index) {
      if (IsTrackInPane(project, t, p)) RedrawRangeChangeInLane(project, index, &t->si_Views[p], before, after, dc);
    }
  }
  ::ReleaseDC(window, dc);
}

}  // namespace

// A null range means the project's own range, changed in place without a repaint. The end channel
// is inclusive: pi_Mode 2 gives 0 to 1.
void SetFullChannelSpan(ProjektInfo* project, RangeInfo* range) {
  if (project == nullptr) return;
  RangeInfo* r = range != nullptr ? range : &project->pi_RangeInfo;
  r->ri_StartChannel = 0;
  r->ri_EndChannel = project->pi_Mode - 1;
}

// Acts only on a range that is not empty and has both channels at -1; a span already chosen stays.
// The span comes from the newest history entry, but a single track there stands for "one track"
// and is replaced by the current one: history 1 to 4 gives 1 to 4, while history 3 to 3 with
// current track 5 gives 5 to 5.
void FillChannelSpan(ProjektInfo* project, RangeInfo* range) {
  if (project == nullptr) return;
  RangeInfo* r = range != nullptr ? range : &project->pi_RangeInfo;
  if (r->ri_StartChannel != -1 || r->ri_EndChannel != -1 || r->ri_Left == r->ri_Right) return;
  const RangeInfo& last = project->pi_RangeHistory[0];
  r->ri_StartChannel = last.ri_StartChannel;
  r->ri_EndChannel = last.ri_EndChannel;
  if (last.ri_StartChannel == last.ri_EndChannel && last.ri_StartChannel != -1) {
    r->ri_StartChannel = r->ri_EndChannel = GetCurrentTrack(project);
  }
}

// Bit 1 of kind picks the border and bit 0 the direction: 0 and 1 move the left border left or
// right, 2 and 3 the right border.
void NudgeRangeBorder(ProjektInfo* project, int kind) {
  if (project == nullptr || project->pi_Length <= 0 || kind < 0 || kind > 3) return;
  RangeInfo r = project->pi_RangeInfo;
  int64_t lo = std::min(r.ri_Left, r.ri_Right), hi = std::max(r.ri_Left, r.ri_Right);
  // A reference, so that the steps below write straight into whichever border was picked.
  int64_t& end = kind < 2 ? lo : hi;
  const bool right = (kind & 1) != 0;
  const ViewMapping* m = GetMasterMapping(project, project->pi_ActiveDisplay);
  if (IsBeatGridSnap(project) || IsFrameSnap(project)) {
    end = SnapPosition(project, m, end, right ? 1 : -1);
  } else {
    int64_t step = 1;
    if (m != nullptr && m->vm_Width > 0) {
      // Two pixels' worth of samples, at least one. A section of 100000 samples on 800 pixels
      // gives 125 per pixel and a step of 250; 500 samples on 800 pixels divide to 0, and the step
      // becomes 1.
      step = std::max<int64_t>(1, 2 * ((m->vm_Last - m->vm_First) / m->vm_Width));
    }
    end += right ? step : -step;
  }
  lo = std::clamp<int64_t>(lo, 0, project->pi_Length);
  hi = std::clamp<int64_t>(hi, 0, project->pi_Length);
  // A border pushed past the other one changes roles with it: 100 to 150 with the left border
  // moved by 100 becomes 150 to 200.
  if (lo > hi) std::swap(lo, hi);
  r.ri_Left = lo;
  r.ri_Right = hi;
  if (r.ri_StartChannel == -1 && r.ri_EndChannel == -1) SetFullChannelSpan(project, &r);
  FillChannelSpan(project, &r);
  ApplyRangeSelection(project, r, 1);
}

namespace {

// A project flag that lets the range move while the project plays into a
// recording (a punch set-up that follows the cursor).
constexpr uint32_t kPiRangeMovesWhileRecording = 0x100000;

// Also refuses an empty project, so the moves below can count on a length above zero.
bool RangeMayMove(const ProjektInfo* project) {
  if (project == nullptr || project->pi_Length <= 0) return false;
  // Recording through the playing project: the range is the punch range
  // being recorded into.
  return !(IsRecordingRunning() && GetPlayingProjekt() == project &&
           (project->pi_Flags & kPiRangeMovesWhileRecording) == 0);
}

void FullValueSpan(const ProjektInfo* project, RangeInfo* r) {
  // At full height the span is -2^30 to 2^30-1, half the 32-bit range, just as the track's extreme
  // values are halved below. With neither full height nor a track, the value span stays as it was.
  if (project->pi_FullHeight != 0) {
    r->ri_Bottom = static_cast<int32_t>(0xC0000000u);
    r->ri_Top = 0x3FFFFFFF;
    return;
  }
  if (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples)) {
    r->ri_Top = t->si_MaxValue / 2;
    r->ri_Bottom = t->si_MinValue / 2;
  }
}

// What both moves do with the changed copy.
void FinishRangeMove(ProjektInfo* project, RangeInfo r, int restartMode, bool withMargin, bool follow) {
  const bool wave = project->pi_Kind == kProjektWave || (project->pi_Flags & kPiWaveView) != 0;
  // A cursor needs its channels here, because FillChannelSpan leaves empty ranges alone.
  if (wave || r.ri_Left == r.ri_Right) SetFullChannelSpan(project, &r);
  FillChannelSpan(project, &r);
  ApplyRangeSelection(project, r, 1);
  SyncSendCursorPosition(project);
  RestartPlaybackAtCursor(project, restartMode);
  // Reads the left end from the project and not from r, so it has to come after the selection is
  // applied.
  KeepCursorVisible(project, withMargin);
  if (follow) NotifyPlayPositionChanged(project, r.ri_Left, 0);
  PushRangeHistory(project);
}


}  // namespace

// The delta is signed and added as it stands, so a step to the left needs a negative one; kind 9
// takes it as an absolute position instead. An unlisted kind, 7 among them, returns before
// anything is applied or pushed on the history.
void MoveRangeLeft(ProjektInfo* project, int kind, int64_t delta, int restartMode) {
  if (!RangeMayMove(project)) return;
  const int64_t length = project->pi_Length;
  RangeInfo r = project->pi_RangeInfo;
  switch (kind) {
    case 0: r.ri_Left += delta; r.ri_Right += delta; break;
    case 1: r.ri_Left = std::max<int64_t>(r.ri_Left + delta, 0); break;
    // When the right end drops below the left one, it takes the left end along and leaves a
    // cursor.
    case 2: r.ri_Right += delta; r.ri_Left = std::min(r.ri_Left, r.ri_Right); break;
    case 3: r.ri_Right = r.ri_Left; break;
    case 4: r.ri_Left = 0; break;
    case 5:
      // Steps the range left by its own length, 300 to 400 becoming 200 to 300. If that would
      // start before 0, the range keeps its place, but the common ending still runs.
      if (2 * r.ri_Left - r.ri_Right >= 0) {
        const int64_t left = 2 * r.ri_Left - r.ri_Right;
        r.ri_Right = r.ri_Left;
        r.ri_Left = left;
      }
      break;
    case 6: r.ri_Left = r.ri_Right = 0; break;
    case 8: r.ri_Left = r.ri_Right = r.ri_Left + delta; break;
    case 9: r.ri_Left = r.ri_Right = delta; break;
    default: return;
  }
  // The ends are limited one by one, so a range pushed over the start gets shorter: 100 to 300
  // moved by -200 becomes 0 to 100.
  r.ri_Left = std::clamp<int64_t>(r.ri_Left, 0, length);
  // A left end that has passed the right one pulls it along: kind 1 on 100 to 200 with a delta of
  // 150 ends as a cursor at 250.
  r.ri_Right = std::clamp<int64_t>(std::max(r.ri_Right, r.ri_Left), 0, length);
  FinishRangeMove(project, r, restartMode, kind != 6, true);
}

// The counterpart for the right side, with its own numbering: kind 7 selects the whole project,
// and 9 does not exist here. Each case that adds delta caps its result at the length, so only the
// lower limit is left for the end.
void MoveRangeRight(ProjektInfo* project, int kind, int64_t delta, int restartMode) {
  if (!RangeMayMove(project)) return;
  const int64_t length = project->pi_Length;
  const int64_t oldLeft = project->pi_RangeInfo.ri_Left;
  RangeInfo r = project->pi_RangeInfo;
  switch (kind) {
    case 0:
      r.ri_Left = std::min(r.ri_Left + delta, length);
      r.ri_Right = std::min(r.ri_Right + delta, length);
      break;
    case 1:
      r.ri_Left = std::min(r.ri_Left + delta, length);
      r.ri_Right = std::max(r.ri_Right, r.ri_Left);
      break;
    case 2: r.ri_Right = std::min(r.ri_Right + delta, length); break;
    case 3: r.ri_Left = r.ri_Right; break;
    case 4: r.ri_Right = length; break;
    case 5:
      // Steps right by the range's own length, 100 to 150 becoming 150 to 200, and only if the new
      // end still fits in the project.
      if (2 * r.ri_Right - r.ri_Left <= length) {
        const int64_t right = 2 * r.ri_Right - r.ri_Left;
        r.ri_Left = r.ri_Right;
        r.ri_Right = right;
      }
      break;
    case 6: {
      // An arrangement's cursor goes to the end position it reports, capped at the length. A wave
      // project, or an arrangement reporting 0 or less, uses the length itself.
      const int64_t end = project->pi_Kind == kProjektVirtual ? GetVipEndPosition(project, 0) : 0;
      r.ri_Left = r.ri_Right = end > 0 ? std::min(end, length) : length;
      break;
    }
    case 7:
      r.ri_Left = 0;
      r.ri_Right = length;
      FullValueSpan(project, &r);
      break;
    case 8: r.ri_Left = r.ri_Right = std::min(r.ri_Left + delta, length); break;
    default: return;
  }
  r.ri_Left = std::max<int64_t>(r.ri_Left, 0);
  r.ri_Right = std::max<int64_t>(r.ri_Right, 0);
  // The position notice goes out only if the left end changed; kinds that move just the right end
  // do not trigger it.
  FinishRangeMove(project, r, restartMode, true, r.ri_Left != oldLeft);
}

void PlaceCursorAtPlayPosition(ProjektInfo* project) {
  if (project == nullptr) return;
  // -1 stands for "no position": nothing is playing, or another project is.
  const int64_t at = IsPlaybackRunning() && GetPlayingProjekt() == project ? GetPlayPosition(project, 1) : -1;
  if (at >= 0) {
    RangeInfo r = project->pi_RangeInfo;
    r.ri_Left = r.ri_Right = std::min(at, std::max<int64_t>(project->pi_Length, 0));
    if (r.ri_StartChannel == -1 && r.ri_EndChannel == -1) SetFullChannelSpan(project, &r);
    // Stored directly and not through ApplyRangeSelection, so the repaint, sync and status calls
    // have to follow here.
    project->pi_RangeInfo = r;
    if (auto& repaint = GetShellHooks().repaintRange) repaint(project);
    (void)RefreshProjectWindow(project, 1);
    SyncSendCursorPosition(project);
    (void)UpdateRangeStatus(project, 1, 0, 0);
    StoreViewInUndoSnapshot(project);
  }
  // Runs without playback too, and overwrites the newest history entry instead of pushing a new
  // one. If the range is a cursor, RecallLastRange finds an empty entry and does nothing until a
  // real range stands there again.
  project->pi_RangeHistory[0] = project->pi_RangeInfo;
}

namespace {
// A flag of its own, since 0 is a valid tick count and could not mean "never moved".
bool g_viewMoved = false;
uint32_t g_viewMovedAt = 0;
}  // namespace

// The unsigned difference stays right when the 32-bit tick counter wraps: moved at 0xFFFFFFF0 and
// asked at 0x10 gives 32 ms. UINT32_MAX means there was no move yet.
uint32_t MsSinceUserViewMove() { return g_viewMoved ? ::GetTickCount() - g_viewMovedAt : UINT32_MAX; }

void KeepCursorVisible(ProjektInfo* project, bool withMargin) {
  if (project == nullptr) return;
  // Noted before any test, so a call that finds the cursor already in view counts as a move too.
  g_viewMoved = true;
  g_viewMovedAt = ::GetTickCount();
  const int pane = std::max(project->pi_ActiveDisplay, 0);
  ViewMapping* m = GetMasterMapping(project, pane);
  if (m == nullptr) return;
  const int64_t w = m->vm_Last - m->vm_First;
  const int64_t margin = withMargin ? w / 12 : 0;
  const int64_t cursor = project->pi_RangeInfo.ri_Left;
  int64_t first = m->vm_First;
  // Past the right edge the view turns a page, with the cursor one margin in from the left. With 0
  // to 1200 shown the margin is 100, so a cursor at 1150 gives 1050 to 2250; in a project of 2000
  // samples the section is held back to 800 to 2000.
  if (cursor > m->vm_Last - margin) {
    first = cursor - margin;
    if (first + w > project->pi_Length) first = project->pi_Length - w;
  } else if (cursor < m->vm_First + margin) {
    // Going back, the cursor lands one margin in from the right edge: 5000 to 6200 with the cursor
    // at 4900 becomes 3800 to 5000.
    first = cursor + margin - w;
  } else {
    return;
  }
  // Must come last, because a section wider than the project makes the length limit above
  // negative.
  first = std::max<int64_t>(first, 0);
  if (first == m->vm_First) return;
  m->vm_First = first;
  m->vm_Last = first + w;
  ApplyPaneSection(project, pane, 0, 0);
  (void)RefreshProjectWindow(project, 3);
}

// Takes the newest of the five history entries and puts the replaced range into the first free
// one, so repeated calls go round: with C selected and A, B stored, the first call selects A and
// leaves B, C, the next selects B and leaves C, A.
void RecallLastRange(ProjektInfo* project) {
  if (project == nullptr) return;
  RangeInfo* h = project->pi_RangeHistory;
  if (h[0].ri_Left == h[0].ri_Right) return;
  // Both copies are needed: applying the selection replaces the project's range, and the shift
  // overwrites h[0].
  const RangeInfo kept = project->pi_RangeInfo;
  const RangeInfo recalled = h[0];
  for (int i = 0; i < 4; ++i) h[i] = h[i + 1];
  // An entry with equal ends counts as free, so clearing the last one makes room for the range put
  // back below.
  h[4] = RangeInfo{};
  ApplyRangeSelection(project, recalled, 1);
  if (kept.ri_Left != kept.ri_Right) {
    for (int i = 0; i < 5; ++i) {
      if (h[i].ri_Left == h[i].ri_Right) {
        h[i] = kept;
        break;
      }
    }
  }
}

namespace {
// The object the blink last drew and the state it gave it (-1 steady).
struct EditorMarkBlink {
  // Only compared with other pointers here, never followed.
  const PlayListEntry* object = nullptr;
  int state = -1;
};
EditorMarkBlink g_editorMarkBlink;
}  // namespace

void DrawObjectEditorMark(ProjektInfo* project, const PlayListEntry* object, int state) {
  // A state other than 0 or 1 ends the blink, and the object then shows its own kObjectEditorMark
  // bit again.
  g_editorMarkBlink = state == 0 || state == 1 ? EditorMarkBlink{object, state} : EditorMarkBlink{};
  if (project != nullptr) (void)RefreshProjectWindow(project, 1);
}

bool ObjectEditorMarkLit(const PlayListEntry* object) {
  // Has to come before the comparison, since without a blink the stored object is null too and
  // would match.
  if (object == nullptr) return false;
  if (g_editorMarkBlink.object == object) return g_editorMarkBlink.state == 1;
  return (object->ple_State & kObjectEditorMark) != 0;
}

// Bit 1 invalidates for a later paint, and without it the view is painted at once. Bit 2 limits
// the work to the tracks, bit 4 to the track headers, and 2 wins over 4 in an arrangement. The
// result is 0 for an unknown project or one without a window, otherwise 1, even when there was no
// view to paint.
int RefreshProjectWindow(ProjektInfo* project, int flags) {
  if (project == nullptr || (!IsValidVip(project) && !IsValidPhysicalPI(project))) return 0;
  // Called before the window test, so the hook also hears of projects that have no window.
  if (auto& refresh = GetShellHooks().refreshWindow) refresh(project, flags);
  auto* frame = static_cast<CWnd*>(project->pi_Window);
  if (frame == nullptr || frame->m_hWnd == nullptr) return 0;
  CVel4View* view = GetProjectView(project);
  const bool virtualProject = project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView) == 0;
  if ((flags & 1) == 0) {
    // Paint at once: lay the window out again unless only the tracks change.
    if (view == nullptr || view->m_hWnd == nullptr) return 1;
    if ((flags & 2) == 0) view->RunLayout();
    HDC dc = ::GetDC(view->m_hWnd);
    if (dc == nullptr) return 1;
    RECT client{};
    ::GetClientRect(view->m_hWnd, &client);
    PaintArrangement(project, dc, view->Layout(), client);
    ::ReleaseDC(view->m_hWnd, dc);
    return 1;
  }
  // A wave project does not get past this test, so flags 3 invalidate its whole window, while
  // flags 5 invalidate nothing there.
  if ((flags & 2) != 0 && virtualProject && view != nullptr && view->m_hWnd != nullptr) {
    RECT client{};
    ::GetClientRect(view->m_hWnd, &client);
    // From the first pane's corner to the client's far corner, which takes in the panes after it
    // and leaves out the header column.
    const RECT tracks{view->Layout().panes[0].left, view->Layout().panes[0].top, client.right, client.bottom};
    ::InvalidateRect(view->m_hWnd, &tracks, TRUE);
  } else if ((flags & 4) != 0) {
    // The track-header column of an arrangement; a wave project has none.
    if (virtualProject && view != nullptr && view->m_hWnd != nullptr) {
      RECT client{};
      ::GetClientRect(view->m_hWnd, &client);
      const RECT headers{client.left, client.top, view->Layout().panes[0].left, client.bottom};
      ::InvalidateRect(view->m_hWnd, &headers, TRUE);
    }
  } else {
    ::InvalidateRect(frame->m_hWnd, nullptr, TRUE);
    if (view != nullptr && view->m_hWnd != nullptr) ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
  }
  return 1;
}

// Each view of each track is tested on its own; one that already holds the position, edges
// included, stays put. The others keep their width and are centred as far as the project allows: 0
// to 1000 asked for 5000 in a project of 5200 becomes 4200 to 5200. True means at least one view
// moved.
bool CenterSectionOnPosition(ProjektInfo* project, int64_t position) {
  if (project == nullptr) return false;
  const int panes = std::clamp(project->pi_Displays, 1, 3);
  bool moved = false;
  for (auto* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s != nullptr; s = ListNextAs(s)) {
    for (int i = 0; i < panes; ++i) {
      ViewMapping& v = s->si_Views[i];
      if (position >= v.vm_First && position <= v.vm_Last) continue;
      const int64_t width = std::max<int64_t>(v.vm_Last - v.vm_First, 0);
      // The inner maximum keeps the upper bound from falling below 0 when the view is wider than
      // the project, which std::clamp does not allow.
      const int64_t first = std::clamp<int64_t>(position - width / 2, 0,
                                                std::max<int64_t>(project->pi_Length - width, 0));
      v.vm_First = first;
      v.vm_Last = first + width;
      moved = true;
    }
  }
  if (moved) {
    if (auto& repaint = GetShellHooks().repaintRange) repaint(project);
  }
  return moved;
}

// The end index is exclusive and the span only grows: 2 to 5 widened by track 6 becomes 2 to 7.
// Nothing is repainted here.
void WidenVisibleTrackSpan(ProjektInfo* project, int trackIndex) {
  if (project == nullptr || trackIndex < 0) return;
  const int panes = std::clamp(project->pi_Displays, 1, 3);
  for (int i = 0; i < panes; ++i) {
    project->pi_VisibleStartChannels[i] = std::min(project->pi_VisibleStartChannels[i], trackIndex);
    project->pi_VisibleEndChannels[i] = std::max(project->pi_VisibleEndChannels[i], trackIndex + 1);
  }
}

void ForgetProjektInViews(ProjektInfo* project) {
  // The window's buttons and cursor glyphs are kept beside the project and go with it.
  ForgetViewButtons(project);
  ReleasePlayCursors(project);
  // Its linked video's engines close, and the video window forgets it.
  ForgetVideoProject(project);
}

}  // namespace rx

namespace rx {
namespace {

// The engine reaches the project windows through its hooks. They are set as
// the views' code is loaded, so that every program and test that has the
// views has the engine repaint and move them as before, and one without
// them sees the answers of a program without windows.
const bool kWindowHooksInstalled = [] {
  // The table is a static inside GetShellHooks, made on its first call, so it can be filled during
  // static initialisation whatever order the files are initialised in.
  ShellHooks& hooks = GetShellHooks();
  hooks.refreshProjectWindow = &RefreshProjectWindow;
  hooks.centerSectionOn = [](ProjektInfo* project, int64_t position) {
    return CenterSectionOnPosition(project, position);
  };
  hooks.widenVisibleTracks = &WidenVisibleTrackSpan;
  hooks.forgetProjectInViews = &ForgetProjektInViews;
  // RedrawRangeChange is local to this file, and this pointer is how callers outside reach it.
  hooks.redrawRangeChange = &RedrawRangeChange;
  hooks.refreshPlayCursors = [](ProjektInfo* project) { RefreshPlayCursors(project, nullptr, -1); };
  hooks.updateRangeStatus = [](ProjektInfo* project, int notify) { (void)UpdateRangeStatus(project, notify, 0, 0); };
  return true;
}();

}  // namespace
}  // namespace rx
