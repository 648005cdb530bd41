/*
 * Follows a wave range that is dragged out of its window and, on release, turns it into an object
 * in an arrangement. While the pointer moves, UpdateDropFeedback asks CanDropTracksAt whether the
 * lanes under it fit, and leaves target, mapping, track and position in the shared mouse drag
 * state. CompleteRangeDragOut works from that state and not from the pointer, so the last feedback
 * call decides where the object lands.
 */
#include "shell/view/drag_out.h"

#include <algorithm>

#include "engine/core/lists.h"
#include "engine/edit/object_queries.h"
#include "engine/periphery/waveview.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/project/viewmap.h"
#include "engine/services/cd_markers.h"
#include "engine/services/strings.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_io.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

constexpr uint32_t kSampleStereo = 0x80;

// The right and bottom edges are exclusive, as GetWindowRect reports them, so a point where two
// windows touch belongs to one of them only.
bool Under(HWND h, POINT screen) {
  if (h == nullptr || !::IsWindowVisible(h)) return false;
  RECT r{};
  ::GetWindowRect(h, &r);
  return screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom;
}

bool IsStereoTrack(const SampleInfo* t) { return t != nullptr && ((t->si_Flags & kSampleStereo) != 0 || t->si_Channels == 2); }

}  // namespace

ProjektInfo* ProjectUnderScreenPoint(POINT screen, POINT* client) {
  if (SysBase == nullptr) return nullptr;
  ProjektInfo* found = nullptr;
  // Neither loop stops at a hit and only rectangles are compared, so the stacking of overlapping
  // windows on screen plays no part.
  for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
      const CVel4View* view = GetProjectView(p);
      if (view != nullptr && Under(view->m_hWnd, screen)) found = p;
    }
  }
  // Without a hit, *client stays as the caller left it.
  if (found != nullptr && client != nullptr) {
    *client = screen;
    ::ScreenToClient(GetProjectView(found)->m_hWnd, client);
  }
  return found;
}

// Pairs the source's tracks with the target's from `track` on and ends with the shorter list, so
// source tracks beyond the target's last one are not checked. One stereo track over a mono and a
// stereo lane gives 0 at track 0 and 1 at track 1.
int CanDropTracksAt(ProjektInfo* source, ProjektInfo* target, int track) {
  MouseDragState& s = GetMouseDragState();
  if (source == nullptr || target == nullptr) return 0;
  if (target->pi_Kind == kProjektWave || (target->pi_Flags & kPiWaveViewFlag) != 0) return 0;
  const SampleInfo* from = ListFirstAs<SampleInfo>(&source->pi_Samples);
  const SampleInfo* to = GetTrack(target, track);
  for (int i = 0; from != nullptr && to != nullptr; ++i, from = ListNextAs(from), to = ListNextAs(to)) {
    // A stereo source over a mono track would lose a channel.
    if (IsStereoTrack(from) && !IsStereoTrack(to)) {
      // The check repeats as the pointer moves; the flag limits the text to the first refusal,
      // until a fitting place clears it.
      if (s.md_DropMismatch == 0) SetStatusText(ResString(kMsgStereoOnMono, "Stereo objects cannot be integrated in VIPs with mono tracks!").c_str(), 0);
      s.md_DropMismatch = 1;
      return 0;
    }
  }
  s.md_DropMismatch = 0;
  return 1;
}

int UpdateDropFeedback(ProjektInfo* source, ProjektInfo* target, int32_t x, int32_t y) {
  MouseDragState& s = GetMouseDragState();
  // Cleared on each call, so that an earlier pass over the free workspace does not count once the
  // pointer has moved on.
  s.md_DropReady = 0;
  if (target != nullptr && target != source) {
    int track = -1;
    const ViewMapping* m = FindPaneMappingAt(target, x, y, nullptr, &track);
    if (m == nullptr || track < 0) {
      s.md_DropTarget = nullptr;
      s.md_DropMapping = nullptr;
      return kCursorDropRefused;
    }
    if (CanDropTracksAt(source, target, track) == 0) {
      s.md_DropTarget = nullptr;
      s.md_DropMapping = nullptr;
      return kCursorDropRefused;
    }
    s.md_DropPosition = PixelToPosition(m, x);
    s.md_DropTarget = target;
    s.md_DropMapping = m;
    s.md_DropTrack = track;
    return kCursorDropOk;
  }
  // The source's own window ends up here too: no target is kept, yet the accepting cursor is
  // shown.
  s.md_DropTarget = nullptr;
  s.md_DropMapping = nullptr;
  if (target == nullptr && (RuntimeFlags.load() & kRuntimeRangeDragOut) != 0) {
    // Over the main window's free workspace a new arrangement takes it.
    CWinApp* app = AfxGetApp();
    // x and y are relative to a project window and there is none here, so the screen position is
    // read afresh.
    POINT at{};
    ::GetCursorPos(&at);
    if (app != nullptr && app->m_pMainWnd != nullptr && Under(app->m_pMainWnd->GetSafeHwnd(), at)) {
      s.md_DropReady = 1;
      return kCursorDropOk;
    }
    return kCursorDropRefused;
  }
  return kCursorDropOk;
}

int CompleteRangeDragOut(ProjektInfo* source, int rightButton) {
  MouseDragState& s = GetMouseDragState();
  // Taken out before the state is emptied; emptying comes ahead of the checks so that the early
  // returns leave no target behind.
  ProjektInfo* target = s.md_DropTarget;
  s.md_DragSource = nullptr;
  s.md_DropTarget = nullptr;
  s.md_DropMapping = nullptr;
  if (source == nullptr) return 0;
  RangeInfo& r = source->pi_RangeInfo;
  if (r.ri_Left > r.ri_Right) std::swap(r.ri_Left, r.ri_Right);
  if (r.ri_Left == r.ri_Right || source->pi_Kind != kProjektWave) return 0;
  if (target == nullptr && s.md_DropReady != 0) {
    s.md_DropReady = 0;
    target = periphery::BuildVipFromWaveProjekt(source, true);
    if (target == nullptr) return 0;
    s.md_DropPosition = 0;
    s.md_DropTrack = 0;
  }
  // The target was noted during an earlier pointer move, so its project is checked again before it
  // is touched.
  if (target == nullptr || (!IsValidVip(target) && !IsValidPhysicalPI(target))) return 0;
  target->pi_CurrentRangeEntry = nullptr;
  // A CD layout takes the range as its next track: after its last object
  // and the CD start pause, on the track it was dropped on.
  if (UsesCdStartPause(target, 0) && GetTrack(target, s.md_DropTrack) != nullptr) {
    target->pi_CurrentTrack = s.md_DropTrack;
    const int64_t end = GetVipEndPosition(target, 0);
    // With nothing placed yet the end is 0 and the first track starts there, without a pause
    // before it.
    s.md_DropPosition = end > 0 ? end + CdStartPauseTime() : end;
  }
  // InsertNewObject is handed the source's name but neither project nor range, so the wave is made
  // the active project first.
  SetActiveProject(source);
  PlayListEntry* o = InsertNewObject(target, s.md_DropPosition, s.md_DropTrack, 0, 0, 0, source->pi_Name, 1, nullptr,
                                     kFadeDefaults, 1);
  if (o == nullptr) {
    (void)RefreshProjectWindow(target, 1);
    return 0;
  }
  (void)CreateUndoProjekt(target, rightButton != 0 ? kUndoTextDropObject : kUndoTextExternalDrop, 0, 0, 0);
  (void)RefreshProjectWindow(target, 1);
  (void)ActivateProjektWindow(target, 0);
  return 1;
}

}  // namespace rx
