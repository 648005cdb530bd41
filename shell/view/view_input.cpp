/*
 * Turns keys, wheel turns and middle clicks into view commands and picks the cursor for a point.
 * The handlers share one static InputState that outlasts single events: a key press may start a
 * temporary mouse mode, snap flip, zoom hold or link override, and a later release undoes it. A
 * mode restore that falls into a mouse drag is put off until EndTemporaryKeyModes. ViewCursorAt
 * chooses a cursor id, and ViewCursorHandle turns that id into a system cursor and remembers it.
 */
#include "shell/view/view_input.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/lists.h"
#include "engine/playback/mouse_scrub.h"
#include "engine/playback/object_limits.h"
#include "engine/playback/object_mouse.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/project/view_snap.h"
#include "engine/project/viewmap.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/option_table.h"
#include "shell/services/project_view.h"
#include "shell/view/envelope_editing.h"
#include "shell/view/markers.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/ruler_gestures.h"
#include "shell/view/section.h"
#include "shell/view/section_bars.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

constexpr int kOptionLinkOneTrack = 15;
constexpr int kOptionLinkAllTracks = 16;
constexpr int kOptionObjectModeKey = 17;
constexpr int kOptionRubberModeKey = 18;
constexpr int kOptionZoomKey = 21;
constexpr int kOptionSnapKey = 78;
constexpr int kKeyShift = 16;
constexpr int kKeySpace = 32;
constexpr uint32_t kKeyRepeatBit = 0x4000;

constexpr int kDefaultWheel[8] = {1, 4, 2, 5, 0, 0, 0, 0};
constexpr int kDefaultMiddle[8] = {kMiddlePlayStop, 0, 0, 0, 0, 0, 0, 0};

// What must be remembered between input events, for the program and not per project. The two
// tables have one entry for each of the eight values of the modifier bits; in the other fields 0
// or null means that nothing is held or pending.
struct InputState {
  int wheel[8];
  int middle[8];
  int buttonDown = 0;
  // 1 for the one-track key, 2 for the all-tracks key, and -1 when the edit mode already has the
  // linking bits tested for that key.
  int linkOverride = 0;
  int zoomKey = 0;
  ProjektInfo* snapProject = nullptr;
  // The mouse mode to return to when a mode key is let go.
  int savedMode = 0;
  int deferredRestore = 0;
  uint32_t lastScrubStep = 0;
  InputState() {
    std::copy(std::begin(kDefaultWheel), std::end(kDefaultWheel), wheel);
    std::copy(std::begin(kDefaultMiddle), std::end(kDefaultMiddle), middle);
  }
};

InputState& In() {
  static InputState s;
  return s;
}

// Project pointers may outlive their project between events, so the lists of open projects are
// asked before a field is read.
bool IsOpen(const ProjektInfo* p) { return p != nullptr && (IsValidVip(p) || IsValidPhysicalPI(p)); }

void UndoSnapKey() {
  InputState& s = In();
  if (s.snapProject == nullptr) return;
  ProjektInfo* p = s.snapProject;
  // Forgotten before the validity test, so that a closed project is not kept. The flag is flipped
  // a second time, which gives back the old state whether snapping was on or off before.
  s.snapProject = nullptr;
  if (!IsOpen(p)) return;
  p->pi_SnapFlags ^= kSnapOn;
  (void)RefreshProjectWindow(p, 1);
}

bool Virtual(const ProjektInfo* p) { return p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveViewFlag) == 0; }

int VisibleTracks(const ProjektInfo* p) {
  const int pane = std::clamp(p->pi_ActiveDisplay, 0, 2);
  // The end is exclusive: start 2 and end 6 are four tracks.
  return p->pi_VisibleEndChannels[pane] - p->pi_VisibleStartChannels[pane];
}

// Shift+F1..Shift+F10 store the range as F1..F10, Shift+F11 under a name
// asked for; F1..F10 alone bring them back. With Ctrl or Alt the keys are
// other commands'.
bool StoredRangeKey(ProjektInfo* project, int key) {
  // The function keys have consecutive codes, so F1..F11 become 1..11 below. A negative
  // GetKeyState means that the key is down.
  if (key < VK_F1 || key > VK_F11 || ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) return false;
  const int n = key - VK_F1 + 1;
  if (::GetKeyState(VK_SHIFT) < 0) {
    (void)StoreRange(project, n == 11 ? kStoreRangeAskName : n);
    return true;
  }
  // F11 alone is not taken, so DoKeyDown goes on to offer it to the scrub key.
  if (n == 11) return false;
  (void)GoToStoredRange(project, n);
  return true;
}

}  // namespace

// Points into the live state: a changed entry counts from the next wheel event. Eight entries may
// be written.
int* WheelActionTable() { return In().wheel; }
int* MiddleButtonTable() { return In().middle; }
// Restores the default tables and forgets held keys without undoing their effects;
// EndTemporaryKeyModes is the one that puts back the mouse mode and snap flag.
void ResetViewInput() { In() = InputState{}; }

int IsViewMouseButtonDown() { return In().buttonDown; }
void SetViewMouseButtonDown(int down) { In().buttonDown = down; }
bool IsTemporaryModeRestorePending() { return In().deferredRestore != 0; }
bool IsZoomKeyHeld() { return In().zoomKey != 0; }
int GetObjectLinkOverride() { return In().linkOverride; }

// Returns 1 when the key was used. The link, zoom and snap keys only set state and let the key go
// on to the later tests, while Space, mode, range and scrub keys end the handling.
int DoKeyDown(ProjektInfo* project, int key, int repeat, uint32_t flags) {
  InputState& s = In();
  (void)repeat;
  if (project == nullptr) return 0;
  if (key == kKeySpace) {
    // Repeats of a held Space are swallowed, so that playing doesn't start and stop over and over.
    if ((flags & kKeyRepeatBit) == 0) MySpace(project);
    return 1;
  }
  if (key == GetOptionValue(kOptionLinkOneTrack)) {
    // Bit 0x4 makes both keys give -1. With only 0x2 set, the one-track key gives -1 and the
    // all-tracks key 2.
    s.linkOverride = (GetObjectEditMode(project) & 0x26) != 0 ? -1 : 1;
  } else if (key == GetOptionValue(kOptionLinkAllTracks)) {
    s.linkOverride = (GetObjectEditMode(project) & 0x4) != 0 ? -1 : 2;
  } else {
    s.linkOverride = 0;
  }
  if (key == GetOptionValue(kOptionZoomKey)) {
    s.zoomKey = 1;
  } else if (key != kKeyShift) {
    s.zoomKey = 0;
  }
  const int snapKey = GetOptionValue(kOptionSnapKey);
  if (snapKey != 0 && key == snapKey) {
    // Flips once per hold: a key repeat would otherwise switch snapping back and forth.
    if (s.snapProject == nullptr) {
      s.snapProject = project;
      project->pi_SnapFlags ^= kSnapOn;
      (void)RefreshProjectWindow(project, 1);
    }
  } else if (key != kKeyShift) {
    UndoSnapKey();
  }
  // The mode keys switch the range mode while they are held.
  const int mode = GetMouseMode(project);
  if (mode == kModeRange && !(project->pi_Kind == kProjektWave)) {
    if (key == GetOptionValue(kOptionObjectModeKey) || key == GetOptionValue(kOptionRubberModeKey)) {
      // The first saved mode is kept, so a second mode key pressed before the release can't
      // replace it.
      if (s.savedMode == 0) s.savedMode = mode;
      SetMouseMode(key == GetOptionValue(kOptionObjectModeKey) ? kModeObject : kModeCurve);
      return 1;
    }
  }
  if (StoredRangeKey(project, key)) return 1;
  if (ScrubToggleKey(project, key, flags, 1) != 0) return 1;
  return 0;
}

int DoKeyUp(ProjektInfo* project, int key, int repeat, uint32_t flags) {
  InputState& s = In();
  (void)repeat;
  if ((key == GetOptionValue(kOptionObjectModeKey) || key == GetOptionValue(kOptionRubberModeKey)) && s.savedMode != 0) {
    // Changing the mode now would change the tool in the middle of a drag. savedMode is kept, and
    // the restore stays pending.
    if (s.buttonDown != 0) {
      s.deferredRestore = 1;
    } else {
      SetMouseMode(s.savedMode);
      s.savedMode = 0;
    }
    return 1;
  }
  if (key == kKeySpace && (flags & kKeyRepeatBit) == 0) return 1;
  // Unlike in DoKeyDown, Shift is no exception here: letting it go also ends the link, zoom and
  // snap holds. This runs without a project too, since the state is not tied to one.
  s.linkOverride = 0;
  s.zoomKey = 0;
  UndoSnapKey();
  if (project != nullptr && ScrubToggleKey(project, key, flags, 0) != 0) {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return 1;
  }
  return 0;
}

// Ends the temporary states at once, whether or not their keys are still down, and carries out a
// restore that DoKeyUp put off.
void EndTemporaryKeyModes() {
  InputState& s = In();
  if (s.savedMode != 0) SetMouseMode(s.savedMode);
  s.savedMode = 0;
  s.deferredRestore = 0;
  s.linkOverride = 0;
  s.zoomKey = 0;
  UndoSnapKey();
}

void ViewWheel(ProjektInfo* project, int delta, int mods, uint32_t nowMs) {
  InputState& s = In();
  if (project == nullptr || delta == 0) return;
  const bool up = delta > 0;
  // The mask keeps the index within the eight entries whatever other modifier bits are set.
  const int code = s.wheel[mods & 7];
  switch (code) {
    case kWheelActionZoom:
      if (up) ZoomIn(project, 0); else ZoomOut(project, 0);
      return;
    case kWheelActionVerticalZoom:
      if (up) ZoomInVertical(project); else ZoomOutVertical(project);
      return;
    case kWheelActionTrackHeight:
      // Fewer tracks in the pane make each one taller.
      if (up) ZoomInVertical(project); else ZoomOutVertical(project);
      return;
    case kWheelActionCurrentTrack:
      if (Virtual(project) && VisibleTracks(project) > 0) {
        const int pane = std::clamp(project->pi_ActiveDisplay, 0, 2);
        const int first = project->pi_VisibleStartChannels[pane];
        // The clamp keeps the choice inside the pane: with tracks 2 to 5 visible, turning up from
        // 2 stays at 2. Without a visible track the wheel scrolls as in the next case.
        const int last = project->pi_VisibleEndChannels[pane] - 1;
        (void)SelectCurrentTrack(project, std::clamp(GetCurrentTrack(project) + (up ? -1 : 1), first, last), -1, 0);
        (void)RefreshProjectWindow(project, 1);
        return;
      }
      [[fallthrough]];
    case kWheelActionTrackScroll:
    case 7:
      up ? ScrollValuesHalfUp(project) : ScrollValuesHalfDown(project);
      return;
    default:
      break;
  }
  // Codes without a case of their own get here. While scrubbing, the wheel moves the scrub
  // position, and the time of each step is kept for the test below.
  if (IsScrubActive(0) != 0) {
    ScrubStep(project, up ? 1 : -1, 4);
    s.lastScrubStep = nowMs;
    return;
  }
  if (s.lastScrubStep != 0) {
    // A clock that ran backwards forgets the step and lets one event pass.
    if (nowMs < s.lastScrubStep) {
      s.lastScrubStep = 0;
      return;
    }
    // Swallows the rest of a wheel turn after scrubbing has ended, which would otherwise scroll
    // the view. The wait counts from the last scrub step and ignored events don't extend it, so
    // the first event at the full wait scrolls.
    if (nowMs - s.lastScrubStep < kWheelAfterScrubMs) return;
    s.lastScrubStep = 0;
  }
  if (up) ScrollStepLeft(project); else ScrollStepRight(project);
}

void ViewMiddleButton(ProjektInfo* project, int mods) {
  const int code = In().middle[mods & 7];
  if (project == nullptr) return;
  if (code == kMiddlePlayStop) MySpace(project);
  // The -1 stands where the key handlers pass 1 for a press and 0 for a release; a click has no
  // such pair.
  if (code == kMiddleScrubKey) (void)ScrubToggleKey(project, 0, 0, -1);
}

// The first match wins, so the order is the priority: pane divider, markers, preview end, then the
// lane by mouse mode. A result of 0 becomes the arrow in ViewCursorHandle.
int ViewCursorAt(ProjektInfo* project, int32_t x, int32_t y) {
  if (!IsOpen(project)) return 0;
  const MouseDragState& d = GetMouseDragState();
  const int mode = GetMouseMode(project);
  if (IsOnPaneDivider(project, y)) return kCursorSizeNS;
  int list = 0;
  if (MarkerAt(project, x, y, &list) != nullptr) return (mode & kModeDelete) != 0 ? 547 : kCursorSizeWE;
  // A marker being dragged keeps its cursor even when the pointer has run off it.
  if (d.md_MarkerMapping != nullptr) return kCursorSizeWE;
  if (PreviewEndAt(project, x, y) != 0) return kCursorSizeWE;
  int pane = 0, track = -1;
  const ViewMapping* lane = FindPaneMappingAt(project, x, y, &pane, &track);
  if (lane == nullptr) {
    int bar = 0;
    return SectionBarCursor(project, x, y, &bar) ? bar : 0;
  }
  const bool wave = project->pi_Kind == kProjektWave || (project->pi_Flags & kPiWaveViewFlag) != 0;
  if (!wave && (mode & kModeDelete) != 0) return FindEnvelopePointAt(project, track, lane, x, y, nullptr) ? 549 : 547;
  if (IsScrubActive(0) != 0 && (mode & kModeScrubBit) == 0) return 431;
  if (!wave && (mode & kModeCut) != 0) return 409;
  if ((mode & kModeZoom) != 0) return 408;
  if (wave && (mode & (kModeWaveDraw | kModeWaveVolume)) != 0) return 204;
  if (!wave && (mode & (kModeVolumeDraw | kModePanDraw)) != 0) return 204;
  if (!wave) {
    // The envelopes: their points, then their lines.
    const bool curveTool = mode == kModeCurve || (mode & kModeScrubBit) != 0;
    if (curveTool && FindEnvelopePointAt(project, track, lane, x, y, nullptr) != nullptr) return 208;
    const bool onLine = HitEnvelopeLine(project, track, lane, x, y, true) != 0;
    // The curve mode ends here either way, so objects under the pointer never change its cursor.
    if (mode == kModeCurve) return onLine ? 457 : 205;
    if (onLine && (mode & kModeScrubBit) == 0) return 457;
  }
  if ((mode & kModeScrubBit) != 0) return 431;
  if (!wave && (mode & kModeObject) != 0 && track >= 0) {
    SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples);
    // Walks to the entry with the lane's index; if the list is shorter, t ends null and the object
    // loop finds nothing.
    for (int i = 0; t != nullptr && i < track; ++i) t = ListNextAs(t);
    const int64_t position = PixelToPosition(lane, x);
    // Handles of any object before the bodies, so that an edge overlapping
    // the next object's body still shows its own cursor.
    for (int pass = 0; pass < 2; ++pass) {
      // From the last object to the first, so the later one in the list answers where two overlap.
      for (const PlayListEntry* o = t != nullptr ? ListLastAs<PlayListEntry>(&t->si_Objects) : nullptr; o != nullptr;
           o = ListPrevAs(o)) {
        if (o->ple_Kind != kEntryObject) continue;
        const int zone = HitTestObject(project, t, lane, pane, o, x, y, position);
        // The overlap bit is taken off before comparing, since it can be added to a zone. The
        // range test below relies on the zone constants from the left edge to the fade-out ratio
        // being consecutive.
        const int base = zone & ~kZoneOverlap;
        const bool overlap = (zone & kZoneOverlap) != 0;
        if (pass == 0) {
          if ((base >= kZoneLeftEdge && base <= kZoneFadeOutRatio) || base == kZoneMenu) {
            if (base == kZoneRightEdge && (mode & kModeStretch) != 0 && !overlap) return 548;
            return overlap ? 461 : 462;
          }
          if (base == kZoneVolume) return kCursorSizeNS;
          if (base == 9 || base == kZoneEffects) return 457;
        } else if (base == kZoneBody) {
          if (IsInFadeArea(project, t, lane, o, x, y)) return 209;
          if (CanGrabObjectAt(project, t, lane, o, x, y)) return overlap ? 460 : 463;
        }
      }
    }
    if (IsInFadeArea(project, t, lane, nullptr, x, y)) return 209;
  }
  if ((mode & kModeRange) != 0 || wave || mode == 0) return 209;
  return 0;
}

namespace {
int g_lastCursor = 0;
}  // namespace

int LastViewCursorId() { return g_lastCursor; }

// Several ids share one system shape, and ids without a case, 0 included, give the arrow. The id
// is stored before the mapping, so LastViewCursorId can still tell apart what looks the same on
// screen. System cursors are shared, so the caller must not destroy the handle.
HCURSOR ViewCursorHandle(int id) {
  g_lastCursor = id;
  uintptr_t shape = IDC_ARROW;
  switch (id) {
    case kCursorSizeNS: shape = IDC_SIZENS; break;
    case kCursorSizeWE:
    case 461:
    case 462:
    case 548: shape = IDC_SIZEWE; break;
    case 209: shape = IDC_IBEAM; break;
    case 204:
    case 205:
    case 408:
    case 409: shape = IDC_CROSS; break;
    case 208:
    case 460:
    case 463:
    case 464: shape = IDC_SIZEALL; break;
    case 465:
    case 547:
    case 549: shape = IDC_NO; break;
    case 431:
    case 457:
    case 458:
    case 459: shape = IDC_HAND; break;
    default: break;
  }
  return ::LoadCursor(nullptr, shape);
}

}  // namespace rx
