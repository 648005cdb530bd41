/*
 * Turns a press on a pane's ruler into one of several gestures: dragging a marker, dragging the
 * end of the cursor preview, scrolling by hand or setting the cursor. RulerPress chooses the
 * gesture and records it, with the mapping and the section at the press, in the shared
 * MouseDragState; RulerDrag and DragMarker act on that record with each move. Vertical movement
 * zooms alongside these gestures, measured from the section stored at the press. MarkerRelease
 * completes a marker drag with its sorting and undo, and RulerZoomRelease ends the zoom and drops
 * the mapping, after which RulerDrag does nothing.
 */
#include "shell/view/ruler_gestures.h"

#include "engine/periphery/periph_cmsync.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "effects/tempo/realtime_tempo_factor.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/marker_list.h"
#include "engine/output/play_range.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/mouse_scrub.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/project/view_snap.h"
#include "engine/project/viewmap.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "engine/services/cd_markers.h"
#include "engine/services/edit_markers.h"
#include "engine/services/import_waveundo.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/storage/progress.h"
#include "io/cd/cd_layout.h"
#include "shell/services/option_table.h"
#include "shell/services/project_view.h"
#include "engine/services/settings_flags.h"
#include "engine/core/time_texts.h"
#include "engine/edit/wave_undo.h"
#include "shell/settings/program_settings.h"
#include "shell/view/markers.h"
#include "shell/view/caption_status.h"
#include "shell/view/drag_scroll.h"
#include "shell/view/lane_tooltips.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/project_window.h"
#include "shell/view/range_mouse.h"
#include "shell/view/section.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

constexpr uint32_t kRulerCursorDrag = 0x1;
constexpr uint32_t kRulerZoomed = 0x4;
constexpr uint32_t kRulerHandScroll = 0x8;
constexpr uint32_t kRulerMarkerDrag = 0x10;
constexpr uint32_t kRulerPreviewEndDrag = 0x20;
constexpr const char* kBeatName = "Beat";
constexpr int64_t kBeatReach = 2;
// The shortest cursor preview the preview-end drag leaves.
constexpr int64_t kShortestPreviewMs = 100;
// The marker kinds whose dragged position is aligned to CD frames.
constexpr uint32_t kCdKinds = kMarkerCdTrackStart | kMarkerCdSubIndex | kMarkerCdPause | kMarkerCdOther;

bool Playing() { return Playback().playing.load() != 0; }

bool MouseZoomAllowed() { return GetOptionValue(kOptionNoMouseZoomOnGrid) == 0; }

// A stored length other than 0 is what lets RulerDrag zoom. Each zoom step is computed from this
// length and this y, so moves do not add up their rounding.
void StoreSectionAtDown(const ViewMapping* m, int32_t y) {
  MouseDragState& s = GetMouseDragState();
  if (!MouseZoomAllowed() || m == nullptr) return;
  s.md_SectionLengthAtDown = m->vm_Last - m->vm_First;
  s.md_RulerDownY = y;
  s.md_SectionAtDown[0] = m->vm_First;
  s.md_SectionAtDown[1] = m->vm_Last;
}

// Gives 0 or 1 for the list that holds the marker, -1 for neither. Only addresses are compared, so
// the marker itself is not read.
int ListOf(const ProjektInfo* p, const MarkerListEntry* m) {
  for (int k = 0; k < 2; ++k) {
    for (const MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&p->pi_Markers[k]); e; e = ListNextAs(e)) {
      if (e == m) return k;
    }
  }
  return -1;
}

double TempoFactor(const ProjektInfo* p) {
  const double f = GetRealtimeTempoFactor(p);
  return f != 0.0 && std::fabs(f - 1.0) >= 1e-6 ? f : 1.0;
}

// Sets the pane's section to `length` around the anchor and repaints.
void ZoomAround(ProjektInfo* project, ViewMapping* m, int pane, int64_t length, int64_t anchor) {
  (void)ZoomSection(project, m, length, anchor, -1);
  ApplyPaneSection(project, pane, 0, 0);
  (void)RefreshProjectWindow(project, 1);
}

// What a Ctrl drag added so far to the markers behind the dragged one: a
// CD track moved on the drop puts them back, as its start goes back.
int64_t gFollowersShifted = 0;
// A wave project's Undo reaches only its range steps, which keep the
// markers as they were: an empty one is taken before the first move. The
// arrangement's snapshot taken at the release would never be reached there.
ProjektInfo* gWaveMarkerStep = nullptr;

// Ends the marker part of the gesture only: md_RulerMapping and the zoom flag stay for
// RulerZoomRelease, and md_ScrubDrag stays because MarkerRelease still reads it afterwards.
void ClearMarkerFields() {
  gFollowersShifted = 0;
  gWaveMarkerStep = nullptr;
  MouseDragState& s = GetMouseDragState();
  s.md_MarkerMapping = nullptr;
  s.md_MarkerGrabbed = nullptr;
  s.md_MarkerMoved = 0;
  s.md_MarkerPosAtDown = 0;
  s.md_CdTrackEndAtDown = 0;
  s.md_RulerFlags &= ~kRulerMarkerDrag;
}

std::string CdTrackLabel(const MarkerListEntry* m) {
  if (m == nullptr || m->ml_Name == nullptr || m->ml_Name[0] == '\0') return {};
  return std::string(" \"") + m->ml_Name + "\"";
}

// "%d. Track%s" twice: the numbers and names are put in by replacing the
// fields, never by handing outside text to a format.
std::string FillSortQuestion(std::string text, const MarkerListEntry* moved, const MarkerListEntry* crossed) {
  const std::string parts[4] = {std::to_string(moved->ml_Number), CdTrackLabel(moved), std::to_string(crossed->ml_Number),
                                CdTrackLabel(crossed)};
  size_t at = 0;
  for (const std::string& part : parts) {
    // A field that is not found gives npos, the largest value, so min picks the nearer field that
    // exists.
    size_t d = text.find("%d", at), s = text.find("%s", at);
    const size_t field = std::min(d, s);
    if (field == std::string::npos) break;
    text.replace(field, 2, part);
    // The search goes on behind the inserted text, so a marker name that itself contains "%d" is
    // not taken for a field.
    at = field + part.size();
  }
  return text;
}

// A wave view shows its wave project's beat: the "Beat" marker of the
// wave project at the dragged marker's old place (2 samples either side)
// moves with it.
void MoveWaveBeatMarker(ProjektInfo* view, int64_t from, int64_t to) {
  // Only a wave view with a separate wave project has a second marker to move.
  if ((view->pi_Flags & kPiWaveViewFlag) == 0) return;
  ProjektInfo* wave = periphery::GetLinkedWaveProjekt(view);
  if (wave == nullptr || wave == view) return;
  bool removed = false;
  // For a marker that stood at 1000 the places 998 to 1002 are searched. The inner loop removes
  // duplicates at one place too, and however many went, a single marker is added at the new
  // position.
  for (int64_t at = from - kBeatReach; at <= from + kBeatReach; ++at) {
    while (DeleteNamedMarkerAt(wave, kBeatName, at)) removed = true;
  }
  if (removed) (void)AddNamedMarker(wave, kBeatName, to);
}

}  // namespace

// Puts the active pane back to the section length it had at the press, centred on the given
// position as ZoomSection sees it. With pendingOnly the section stays as it is and only the zoom
// flag is cleared.
void ZoomPaneAt(ProjektInfo* project, int64_t position, bool pendingOnly) {
  MouseDragState& s = GetMouseDragState();
  if (!pendingOnly && project != nullptr && s.md_SectionLengthAtDown != 0) {
    const int pane = std::clamp(project->pi_ActiveDisplay, 0, 2);
    if (ViewMapping* m = GetMasterMapping(project, pane)) {
      ZoomAround(project, m, pane, s.md_SectionLengthAtDown, position);
      (void)SyncSendVisibleSection(project);
    }
  }
  s.md_RulerFlags &= ~kRulerZoomed;
}

namespace {

// The pane plus 1 whose strip of `height` rows above its lanes holds the point.
int StripAbovePaneAt(const ProjektInfo* project, int32_t x, int32_t y, int height) {
  const CVel4View* view = GetProjectView(project);
  if (view == nullptr || view->m_hWnd == nullptr) return 0;
  const PaneLayout& l = view->Layout();
  for (int p = 0; p < l.count; ++p) {
    const RECT& r = l.panes[p];
    // The first pane's strip begins at the client area's left edge, so the space left of its lanes
    // counts as ruler too. The row at r.top already belongs to the lanes.
    const int left = p == 0 ? l.client.left : r.left;
    if (x >= left - 1 && x <= r.right && y >= r.top - height && y < r.top) return p + 1;
  }
  return 0;
}

}  // namespace

int PunchStripAt(const ProjektInfo* project, int32_t x, int32_t y) {
  return StripAbovePaneAt(project, x, y, kRulerHeight / 2);
}

int RulerStripAt(const ProjektInfo* project, int32_t x, int32_t y) {
  return StripAbovePaneAt(project, x, y, kRulerHeight);
}

int PreviewEndAt(const ProjektInfo* project, int32_t x, int32_t y) {
  // Every bit of kPlayPreviewLoop has to be set, not just one of them.
  if (project == nullptr || !Playing() || (project->pi_PlayMode & kPlayPreviewLoop) != kPlayPreviewLoop) return 0;
  const int pane = RulerStripAt(project, x, y);
  const ViewMapping* m = pane > 0 ? GetMasterMapping(const_cast<ProjektInfo*>(project), pane - 1) : nullptr;
  if (m == nullptr) return 0;
  const int64_t end = GetPreviewRangeEnd();
  if (!IsMarkerVisible(m, end)) return 0;
  // The reach is given in pixels and converted through the mapping, so the end is equally easy to
  // grab at any zoom.
  return end >= PixelToPosition(m, x - kMarkerReach) && end <= PixelToPosition(m, x + kMarkerReach) ? pane : 0;
}

void DragPreviewEnd(ProjektInfo* project, int64_t pos) {
  if (project == nullptr) return;
  int64_t start = GetPreviewRangeStart();
  const int64_t shortest = MsToSamples(project, kShortestPreviewMs);
  int64_t ms = 0;
  // At 44100 samples per second the least length is 4410. With the start at 10000, a drag to 12000
  // moves the start to 7590; a drag to 3000 would put it at -1410, so the preview becomes 0 to
  // 4410.
  if (pos < start + shortest) {
    // The end pushes the start ahead of it: the preview never gets
    // shorter than its least length.
    start = pos - shortest;
    if (start < 0) {
      start = 0;
      pos = shortest;
    }
    ms = kShortestPreviewMs;
  } else {
    ms = SamplesToMs(project, pos - start);
  }
  SetPreviewPlayRange(start, pos);
  // Limited before the narrowing, since a long preview in milliseconds need not fit an int.
  const int stored = static_cast<int>(std::clamp<int64_t>(ms, 0, INT32_MAX));
  Settings().PreRollMillis = stored;
  SetPreRollMillis(stored);
  (void)RefreshProjectWindow(project, 3);
}

// Returns 1 when the press was taken. The order of the tests is the order of precedence: a marker
// under the pointer, then the preview's end, then Alt for hand scrolling, then the cursor. A
// forced mapping skips the first two and needs no ruler strip under the point.
int RulerPress(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags, const ViewMapping* forced) {
  MouseDragState& s = GetMouseDragState();
  if (project == nullptr) return 0;
  const int pane = RulerStripAt(project, x, y) - 1;
  if (forced == nullptr && pane < 0) return 0;
  ViewMapping* master = GetMasterMapping(project, pane);
  const ViewMapping* mapping = forced != nullptr ? forced : master;
  if (mapping == nullptr) return 0;
  int list = 0;
  if (MarkerListEntry* m = forced == nullptr ? MarkerAt(project, x, y, &list) : nullptr) {
    project->pi_CurrentMarker = m;
    SetMarkerDeleteRequest(project);
    // During playback, or with bit 0x4 in keyFlags, the marker is grabbed without moving the
    // cursor to it.
    if (!Playing() && (keyFlags & 0x4) == 0) (void)SetCursorPosition(project, m->ml_Position, 0, pane);
    SetActivePane(project, pane);
    s.md_MarkerGrabbed = m;
    s.md_MarkerMoved = 0;
    gFollowersShifted = 0;
    s.md_MarkerMapping = s.md_RulerMapping = mapping;
    s.md_RulerFlags |= kRulerMarkerDrag;
    StoreSectionAtDown(mapping, y);
    // The start and end of the CD track are taken now, because the drag changes the marker's
    // position and MarkerRelease needs the track as it was to move its audio.
    if ((m->ml_TypeBits & kMarkerCdTrackStart) != 0) {
      s.md_MarkerPosAtDown = m->ml_Position;
      s.md_CdTrackEndAtDown = GetCdTrackEnd(project, m->ml_Position, nullptr, kCdEndTracksOnly, nullptr);
    }
    if ((GetMouseMode(project) & kModeScrubBit) != 0 && (keyFlags & 0x4) == 0) {
      s.md_ScrubDrag = 1;
      // A length of 0 switches the vertical zoom off while the marker is scrubbed.
      s.md_SectionLengthAtDown = 0;
      (void)StartMouseScrub(project, 1);
    }
    return 1;
  }
  if (forced == nullptr && PreviewEndAt(project, x, y) != 0) {
    s.md_RulerFlags |= kRulerPreviewEndDrag;
    s.md_MarkerMoved = 0;
    s.md_RulerMapping = mapping;
    StoreSectionAtDown(mapping, y);
    (void)ArmAutoScroll(project, mapping, 1, 0);
    return 1;
  }
  s.md_RulerMapping = mapping;
  StoreSectionAtDown(mapping, y);
  // Hand scrolling returns before automatic scrolling is armed and before the cursor is set, so
  // neither interferes with the section being pulled.
  if (IsAltKeyDown()) {
    s.md_HandLastX = x;
    s.md_RulerFlags |= kRulerHandScroll;
    return 1;
  }
  if (forced == nullptr) (void)ArmAutoScroll(project, mapping, 1, 0);
  // The press counts as taken but sets no cursor drag, so the cursor stays put. The mapping is
  // already stored, which still allows the vertical zoom.
  if (IsRecordMonitorActive() && GetPlaybackProject() == project && (project->pi_Flags & 0x100000) == 0) return 1;
  s.md_RulerFlags |= kRulerCursorDrag;
  // The status line and a linked video's monitor follow the click.
  (void)SetCursorPosition(project, PixelToPosition(mapping, x), 0xA, pane < 0 ? 0 : pane);
  if (Playing()) RestartPlaybackAtCursor(project, 1);
  return 1;
}

// Returns true when the move was used up. Zooming comes first and, when it changes the section,
// the horizontal gesture waits for a later move. A marker drag that does not zoom gives false, as
// its movement is DragMarker's work.
bool RulerDrag(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags, const ViewMapping* forced) {
  MouseDragState& s = GetMouseDragState();
  (void)keyFlags;
  const ViewMapping* mapping = s.md_RulerMapping;
  if (project == nullptr || mapping == nullptr) return false;
  if (s.md_SectionLengthAtDown != 0) {
    const int pane = std::clamp(project->pi_ActiveDisplay, 0, 2);
    ViewMapping* m = forced != nullptr ? const_cast<ViewMapping*>(forced) : GetMasterMapping(project, pane);
    // For hand scrolling and the preview's end the zoom holds the place under the pointer;
    // otherwise it holds the range's start, where the cursor stands.
    const int64_t anchor = (s.md_RulerFlags & (kRulerHandScroll | kRulerPreviewEndDrag)) != 0
                               ? PixelToPosition(mapping, x)
                               : project->pi_RangeInfo.ri_Left;
    const int dy = std::abs(y - s.md_RulerDownY);
    if (m != nullptr && dy > kRulerZoomDeadBand) {
      // One step for every 4 pixels past the dead band. 20 pixels past it downwards make 5 steps
      // and e = -20, a factor of exp(-1), so a section of 100000 samples shrinks to 36787; the
      // same way upwards lengthens it.
      const int steps = (dy - kRulerZoomDeadBand) / 4;
      const int e = (y > s.md_RulerDownY ? -4 : 4) * steps;
      // Limited before it becomes an integer: a drag far out of the window
      // gives a length no 64-bit count holds.
      const auto longest = std::max<int64_t>(project->pi_Length, kRulerZoomMinLength);
      const double wanted = static_cast<double>(s.md_SectionLengthAtDown) * std::exp(0.05 * e);
      const auto length = static_cast<int64_t>(
          std::clamp(wanted, static_cast<double>(kRulerZoomMinLength), static_cast<double>(longest)));
      // An unchanged length, for instance at either limit, falls through, so the horizontal part
      // of the drag goes on.
      if (length != m->vm_Last - m->vm_First) {
        ZoomAround(project, m, pane, length, anchor);
        s.md_RulerFlags |= kRulerZoomed;
        return true;
      }
    } else if (m != nullptr && (s.md_RulerFlags & kRulerZoomed) != 0) {
      // Back inside the dead band, the length from the press is restored once; the cleared flag
      // keeps later moves from doing it again. A forced mapping is zoomed directly because
      // ZoomPaneAt works on the pane's master mapping.
      if (forced == nullptr) {
        ZoomPaneAt(project, anchor, false);
      } else {
        ZoomAround(project, m, pane, s.md_SectionLengthAtDown, anchor);
        s.md_RulerFlags &= ~kRulerZoomed;
      }
      return true;
    }
  }
  if ((s.md_RulerFlags & kRulerPreviewEndDrag) != 0) {
    DragPreviewEnd(project, PixelToPosition(mapping, x));
    return true;
  }
  if ((s.md_RulerFlags & kRulerHandScroll) != 0) {
    if (x != s.md_HandLastX) {
      // The difference pulls the section along with the pointer: at 100 samples per pixel, going
      // from x 50 to 60 shifts it by -1000, towards the project's start.
      ShiftSection(project, PixelToPosition(mapping, s.md_HandLastX) - PixelToPosition(mapping, x));
      s.md_HandLastX = x;
    }
    return true;
  }
  if ((s.md_RulerFlags & kRulerCursorDrag) != 0) {
    (void)SetCursorPosition(project, PixelToPosition(mapping, x), 0, std::clamp(project->pi_ActiveDisplay, 0, 2));
    (void)UpdateRangeStatus(project, 1, 1, 0);
    ShowRangeTooltip(project);
    return true;
  }
  return false;
}

namespace {

// A Ctrl drag keeps the distances of the markers behind the dragged one:
// the last of them stops at the project's end, which limits the whole move.
// A marker past the end would be out of reach and dropped by the undo
// history.
int64_t FollowersRoom(const ProjektInfo* project, const MarkerListEntry* marker, int64_t delta) {
  // In a project of 10000 samples whose last following marker is at 9900, a move by 300 is cut to
  // 100. A move to the left is not limited here, and a marker already at or past the end leaves no
  // room at all.
  if (delta <= 0) return delta;
  int64_t last = marker->ml_Position;
  for (const MarkerListEntry* e = ListNextAs(marker); e != nullptr; e = ListNextAs(e)) last = std::max(last, e->ml_Position);
  return std::clamp<int64_t>(project->pi_Length - last, 0, delta);
}

void TakeWaveMarkerStep(ProjektInfo* project) {
  MouseDragState& s = GetMouseDragState();
  // Taken at most once in a drag, and only while nothing has moved yet. Arrangements are left out,
  // as they get their step in MarkerRelease.
  if (project->pi_Kind == kProjektVirtual || s.md_MarkerMoved != 0 || gWaveMarkerStep != nullptr) return;
  const int64_t at = project->pi_RangeInfo.ri_Left;
  // An empty range at the cursor: the step is there for the markers. The pointer is kept so that
  // MarkerRelease can withdraw the step if a CD track move takes its own.
  gWaveMarkerStep = CreateUndoProjektForRange(project, at, at, at, at, kUndoStepEffect, 0, 0);
}

}  // namespace

// Shifts each marker after the given one in its list, start and end alike, so lengths are kept.
// Nothing is limited here: DragMarker passes a distance already cut by FollowersRoom, and
// MarkerRelease passes the negative sum to undo it.
void ShiftFollowingMarkers(MarkerListEntry* marker, int64_t delta) {
  for (MarkerListEntry* e = marker != nullptr ? ListNextAs(marker) : nullptr; e != nullptr; e = ListNextAs(e)) {
    e->ml_Position += delta;
    e->ml_End += delta;
  }
}

void DragMarker(ProjektInfo* project, int32_t x, int32_t, int heldLong, int64_t override) {
  MouseDragState& s = GetMouseDragState();
  const ViewMapping* mapping = s.md_MarkerMapping;
  if (project == nullptr || mapping == nullptr) return;
  const bool alt = IsAltKeyDown();
  // Alt overrides the project's marker lock and the wait for a long press, but not the lock of a
  // single marker tested below.
  if ((project->pi_Flags & kPiMarkersLocked) != 0 && !alt) return;
  MarkerListEntry* m = project->pi_CurrentMarker;
  if (s.md_ScrubDrag != 0) heldLong = 1;
  if (m == nullptr || (m->ml_State & kMarkerStateLocked) != 0 || s.md_Extending != 0 || (heldLong == 0 && !alt)) return;
  int64_t pos = override >= 0 ? override : PixelToPosition(mapping, x);
  // The marker cannot leave the visible section, even when an override position is given.
  pos = std::clamp(pos, mapping->vm_First, mapping->vm_Last);
  if ((project->pi_SnapFlags & kSnapOn) != 0 && !alt && s.md_ScrubDrag == 0) pos = SnapPosition(project, mapping, pos, 0);
  // Alignment waits until the marker has moved once, so holding it still does not make it jump to
  // a frame.
  if ((m->ml_TypeBits & kCdKinds) != 0 && s.md_MarkerMoved != 0) {
    pos = AlignToCdFrame(project, pos, (m->ml_TypeBits & (kMarkerCdPause | kMarkerCdOther)) != 0);
  }
  const double f = TempoFactor(project);
  // With a realtime tempo factor, the position on the ruler is the stored one times f. At f = 1.25
  // a marker stored at 50000 shows at 62500; dragged to 75000 it is stored at 60000. pos and old
  // are ruler positions, stored and ml_Position are not.
  const int64_t old = f != 1.0 ? static_cast<int64_t>(static_cast<double>(m->ml_Position) * f) : m->ml_Position;
  int64_t stored = f != 1.0 ? static_cast<int64_t>(static_cast<double>(pos) / f) : pos;
  const bool takeFollowers = ::GetKeyState(VK_CONTROL) < 0 && s.md_ScrubDrag == 0;
  if (takeFollowers && pos != old) {
    const int64_t room = FollowersRoom(project, m, stored - m->ml_Position);
    if (room != stored - m->ml_Position) {
      stored = m->ml_Position + room;
      // The ruler position follows the shortened move so that the cursor stays with the marker.
      // Without room it becomes exactly old, so rounding through f cannot pass for a move.
      pos = room == 0 ? old : f != 1.0 ? static_cast<int64_t>(static_cast<double>(stored) * f) : stored;
    }
  }
  // Before the cursor follows: Undo puts it back where the press left it.
  if (pos != old) TakeWaveMarkerStep(project);
  if (IsScrubActive(0) == 0 && !Playing()) {
    (void)SetCursorPosition(project, pos, 0, std::clamp(project->pi_ActiveDisplay, 0, 2));
    SyncSendCursorPosition(project);
    NotifyPlayPositionChanged(project, pos, 1);
    (void)UpdateRangeStatus(project, 1, 1, 0);
  }
  if (pos != old) {
    const int64_t before = m->ml_Position;
    if (takeFollowers) {
      // The followers go first, while ml_Position still holds the old place the distance is
      // measured from; ml_End is moved before ml_Position for the same reason.
      ShiftFollowingMarkers(m, stored - m->ml_Position);
      gFollowersShifted += stored - m->ml_Position;
    }
    m->ml_End += stored - m->ml_Position;
    m->ml_Position = stored;
    // From here on CD alignment applies, no further wave undo step is taken, and the release knows
    // there is something to record.
    s.md_MarkerMoved = 1;
    (void)RefreshProjectWindow(project, 1);
    NotifyMarkersChanged(project, m, 5);
    MoveWaveBeatMarker(project, before, stored);
  }
  ShowMarkerTooltip(project, m);
}

void MarkerRelease(ProjektInfo* project, int32_t, int32_t, uint32_t) {
  MouseDragState& s = GetMouseDragState();
  MarkerListEntry* m = project != nullptr ? project->pi_CurrentMarker : nullptr;
  if (project == nullptr) return;
  // A locked marker cannot have been dragged, so the release skips sorting, undo and notification
  // and only clears the fields.
  if (m != nullptr && (m->ml_State & kMarkerStateLocked) != 0) {
    ClearMarkerFields();
    return;
  }
  const bool moved = s.md_MarkerMoved != 0;
  if (s.md_Extending == 0 && m != nullptr && s.md_MarkerGrabbed == m) {
    bool done = false;
    if ((m->ml_TypeBits & kMarkerCdTrackStart) != 0 && moved && m->ml_Position != s.md_MarkerPosAtDown) {
      // The CD track start crossed by the drop, looked up with the marker
      // back at its old place.
      const int64_t dropped = m->ml_Position, old = s.md_MarkerPosAtDown;
      m->ml_Position = old;
      MarkerListEntry* crossed = nullptr;
      const bool left = dropped < old;
      for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); e; e = ListNextAs(e)) {
        if (e == m || (e->ml_TypeBits & kMarkerCdTrackStart) == 0) continue;
        // The farthest start crossed is wanted, so the track passes all those between. With starts
        // at 1000, 2000 and 3000, dropping the last at 900 finds 1000 and puts the track before
        // it; dropping the first at 3200 finds 3000 and puts the track behind that one's end.
        if (left && e->ml_Position >= dropped && e->ml_Position < old) {
          if (crossed == nullptr || e->ml_Position < crossed->ml_Position) crossed = e;
        } else if (!left && e->ml_Position > old && e->ml_Position <= dropped) {
          if (crossed == nullptr || e->ml_Position > crossed->ml_Position) crossed = e;
        }
      }
      m->ml_Position = dropped;
      if (crossed != nullptr) {
        // The track's move takes its own step with the markers as they
        // were; a drop left where it fell takes none.
        if (gWaveMarkerStep != nullptr) ForgetRangeUndoStep(project, gWaveMarkerStep);
        gWaveMarkerStep = nullptr;
        bool go = true;
        if (!SettingsFlag(3, kFlags3NoCdTrackQuestion)) {
          const int id = left ? kTextSortCdTracksBefore : kTextSortCdTracksBehind;
          const std::string text = FillSortQuestion(
              ResString(id, left ? "Sort CD Tracks\n\nDo you want to place the %d. Track%s\nbefore the %d. Track%s ?"
                                 : "Sort CD Tracks\n\nDo you want to place the %d. Track%s\nbehind the %d. Track%s ?"),
              m, crossed);
          int again = 1;
          go = TwoReqText(text.c_str(), 21247, kTextCancel, &again, 0) == 1;
          // The choice not to be asked again is kept whatever the answer was. Later drops across a
          // track then move it without a question.
          if (again == 0) SetSettingsFlagBits(3, kFlags3NoCdTrackQuestion, true);
        }
        // If the user declines, done stays false and the marker remains where it was dropped,
        // handled below like any other marker.
        if (go) {
          // The marker goes back first: the track moves with its start.
          m->ml_End += old - m->ml_Position;
          m->ml_Position = old;
          if (gFollowersShifted != 0) ShiftFollowingMarkers(m, -gFollowersShifted);
          const int64_t destination =
              left ? crossed->ml_Position
                   : GetCdTrackEnd(project, crossed->ml_Position, nullptr, kCdEndTracksOnly, nullptr);
          // A wave project's move takes its range undo step before the
          // samples change; an arrangement records the state after it.
          if (MoveCdTrack(project, old, s.md_CdTrackEndAtDown, destination) &&
              project->pi_Kind == kProjektVirtual) {
            (void)CreateUndoProjekt(project, kUndoTextMoveMarker, 0, 0, 0);
          }
          // The cursor left at the drop point would stand in another track.
          if (!Playing()) (void)SetCursorPosition(project, m->ml_Position, 0, std::clamp(project->pi_ActiveDisplay, 0, 2));
          (void)RefreshProjectWindow(project, 1);
          done = true;
        }
      }
    }
    if (!done) {
      const int list = ListOf(project, m);
      if (list >= 0) {
        // The drag changed the position in place, so the marker may stand out of order in its
        // list. Taking it out and inserting it again restores the order; a marker found in neither
        // list is left alone.
        ListRemove(&m->node, &project->pi_MarkerCount[list], kListIndexLists);
        InsertMarkerSorted(project, m, list);
      }
      if (!Playing()) (void)SetCursorPosition(project, m->ml_Position, 0, std::clamp(project->pi_ActiveDisplay, 0, 2));
      if (moved) (void)CreateUndoProjekt(project, kUndoTextMoveMarker, 0, 0, 0);
    }
  }
  (void)UpdateRangeStatus(project, 1, 0, 0);
  SortMarkersAndNumberCdTracks(project);
  if (moved) {
    (void)RefreshProjectWindow(project, 1);
    // Only an arrangement that is not a wave view is marked here, and the caption is redrawn just
    // on the change from unmodified to modified.
    if (project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveViewFlag) == 0 && project->pi_Modified == 0) {
      project->pi_Modified = 1;
      UpdateProjectCaption(project);
    }
  }
  ClearMarkerFields();
  // Playback started for the scrub ends with the drag unless the scrub state's hold is set.
  // md_ScrubDrag is therefore cleared only after this test.
  if (MouseScrubState* scrub = GetMouseScrubState(0); scrub != nullptr && scrub->hold.load() == 0 && s.md_ScrubDrag != 0) {
    (void)StopPlayback(0x11);
  }
  s.md_ScrubDrag = s.md_ScrubInRange = 0;
  NotifyMarkersChanged(project, m, 4);
}

void RulerZoomRelease(ProjektInfo* project, uint32_t keyFlags, const ViewMapping* forced) {
  MouseDragState& s = GetMouseDragState();
  if (project != nullptr && s.md_RulerMapping != nullptr && (s.md_RulerFlags & kRulerZoomed) != 0 &&
      s.md_SectionLengthAtDown != 0) {
    const int pane = std::clamp(project->pi_ActiveDisplay, 0, 2);
    ViewMapping* m = GetMasterMapping(project, pane);
    // With bit 0x8 in keyFlags the zoom was temporary: the pane returns to its length from the
    // press around the range's start.
    if ((keyFlags & 0x8) != 0 && m != nullptr) {
      ZoomPaneAt(project, project->pi_RangeInfo.ri_Left, false);
    } else if (forced == nullptr && m != nullptr) {
      // Otherwise the zoom stays, and both the section from the press and the present one are
      // remembered, in places 0 and 1.
      SetRememberedRange(project, s.md_SectionAtDown[0], s.md_SectionAtDown[1], 0);
      SetRememberedRange(project, m->vm_First, m->vm_Last, 1);
    }
  }
  // Runs for every release, zoomed or not, so the next gesture starts without a leftover zoom flag
  // or mapping.
  ZoomPaneAt(project, 0, true);
  s.md_RulerMapping = nullptr;
}

}  // namespace rx
