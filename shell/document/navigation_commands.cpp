/*
 * Carries out navigation commands by id: RunNavigationCommand picks a helper, which works out a
 * position, length or range in samples and passes it on to the zoom, section, range or playback
 * functions. IsNavigationCommand tells which ids belong here, and NavigationCommandRule answers
 * for the state of the menu item. The helpers work from the project's range, the mapping of its
 * active pane and the global playback state, so several of them act differently while this very
 * project is playing. The user's zoom levels are kept in the program settings as seconds and are
 * reached through one accessor for reading and storing.
 */
#include "shell/document/navigation_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/output/play_range.h"
#include "engine/playback/mouse_scrub.h"
#include "engine/edit/edit_notify.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_project.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/project/view_snap.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/winapi.h"
#include "shell/dialogs/number_dialog.h"
#include "shell/services/main_frame.h"
#include "shell/services/project_view.h"
#include "shell/settings/program_settings.h"
#include "engine/storage/systembase.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/section.h"

namespace rx {

namespace {

constexpr uint32_t kCmdPageLeft = 33067, kCmdPageRight = 33068;
constexpr uint32_t kCmdPlayDirection = 33022;
// The play-mode bit of playing backwards.
constexpr uint32_t kPlayBackward = 0x10;
constexpr uint32_t kCmdRestartAtCursor = 33037;
// The ids between first and last count as well: 33072 to 33076 stand for 1, 2, 4, 8 and 16 beats,
// so the block must stay contiguous.
constexpr uint32_t kCmdBeatsFirst = 33072, kCmdBeatsLast = 33076;
constexpr uint32_t kCmdZoom1s = 33145, kCmdZoom10s = 33146, kCmdZoom1min = 33147, kCmdZoom10min = 33148;
constexpr uint32_t kCmdZoom4min = 33948;
// Also a contiguous block: the distance from the first id plus 1 is the zoom level.
constexpr uint32_t kCmdUserZoomFirst = 33651, kCmdUserZoomLast = 33654;
constexpr uint32_t kCmdSectionToPlay = 33655;
constexpr uint32_t kCmdNextPane = 33752, kCmdPreviousPane = 33753;
constexpr uint32_t kCmdRangeOverSelected = 33795;
constexpr uint32_t kCmdSectionToRangeStart = 33872, kCmdSectionToRangeEnd = 33873;
constexpr uint32_t kCmdSectionToRangeStartIfMarked = 39745, kCmdSectionToRangeEndIfMarked = 39746;
constexpr uint32_t kCmdSelectRangeF1 = 32831, kCmdCursorToSectionStart = 34491;
// The shortest user zoom level, in samples.
constexpr int64_t kMinUserZoomSamples = 10;
constexpr uint32_t kObjectSelectedFlag = 0x1;
constexpr uint32_t kStatusTextKind = 0x20000;

bool IsVirtual(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }

// Hands out a reference, so that reading and storing use the same mapping from level to setting.
// Any number other than 1 to 3 lands on level 4; the callers clamp n first.
float& UserZoomSlot(int n) {
  ProgramSettings& s = Settings();
  switch (n) {
    case 1: return s.ZoomSetup1;
    case 2: return s.ZoomSetup2;
    case 3: return s.ZoomSetup3;
    default: return s.ZoomSetup4;
  }
}

// The number of samples visible in the pane; 0 without a mapping.
int64_t Width(const ViewMapping* m) { return m != nullptr ? m->vm_Last - m->vm_First : 0; }

// A user zoom level: the stored one, or with Shift held a new length asked
// for and stored (the section's width proposed).
int UserZoom(ProjektInfo* p, int n) {
  // GetKeyState is negative while the key is down, so this branch is the one without Shift.
  if (::GetKeyState(VK_SHIFT) >= 0) {
    ZoomToSeconds(p, UserZoomSeconds(n));
    return 1;
  }
  // Without a rate the samples asked for below could not be turned into seconds.
  if (p->pi_Rate <= 0) return 0;
  // The table's text is taken as it is, never as a format.
  std::string title = ResString(1048, "Store Zoom Level %d");
  // Only the first "%d" is replaced, and a text without one is shown unchanged. For level 2 the
  // default text becomes "Store Zoom Level 2".
  if (const size_t at = title.find("%d"); at != std::string::npos) {
    title = title.substr(0, at) + std::to_string(n) + title.substr(at + 2);
  }
  // The dialog writes its answer back into this variable; when it reports 0 the stored level stays
  // as it was.
  double samples = static_cast<double>(Width(GetActiveMapping(p)));
  if (!AskNumberFloat(&samples, "Length in samples:", title)) return 0;
  // A negative entry becomes 0 here and is then raised to the shortest length by the store. At
  // 48000 Hz an entry of 96000 is kept as 2.0 s.
  StoreUserZoomLength(n, std::llround(std::max(samples, 0.0)), p->pi_Rate);
  char status[96];
  // The level is read back from the settings, so the status line shows what was really stored,
  // including a length raised to the minimum.
  std::snprintf(status, sizeof status, "Zoom level %d: %.3f s", n, UserZoomSeconds(n));
  CMainFrame::SetStatusText(status, kStatusTextKind);
  return 1;
}

// While this project plays: the play position; otherwise where its play
// last stopped (0 when it never played).
int SectionToPlayPosition(ProjektInfo* p) {
  int64_t position = 0;
  // The playing flag is program-wide, so it has to be checked together with the project that is
  // playing.
  if (Playback().playing.load() != 0 && GetPlaybackProject() == p) {
    position = GetPlayPosition(p, 0);
  } else if (const AudioOutUnit* unit = GetPlayUnitOfProject(p)) {
    // A position before the start shows the start but is no place for
    // the cursor.
    position = GetUnitAudiblePosition(unit);
    if (position < 0) position = 0;
    else SetRangeBounds(p, position, kRangeCursorAtStart);
  }
  return CenterSectionOnPosition(p, GetActiveMapping(p), position, true, true) >= 0 ? 1 : 0;
}

int StepActivePane(ProjektInfo* p, int direction) {
  // The stored pane count and index are clamped before use, which gives 1 to 3 panes and an index
  // within them.
  const int panes = std::clamp(p->pi_Displays, 1, 3);
  if (panes < 2) return 0;
  const int pane = std::clamp(p->pi_ActiveDisplay, 0, panes - 1);
  if (direction < 0 && pane == 0) return 0;
  // A forward step on the last pane stays there and still counts as acted: with 3 panes, index 2
  // gives min(3, 2) = 2.
  p->pi_ActiveDisplay = std::min(pane + direction, panes - 1);
  (void)RefreshProjectWindow(p, 0);
  return 1;
}

// One page-mode step of the range or cursor: by a snap step where the beat
// grid or time-code frames snap, else by one pixel's worth of samples of
// the active pane.
int PageStep(ProjektInfo* p, bool right) {
  if (IsScrubActive(0)) return 0;
  const ViewMapping* m = GetActiveMapping(p);
  // The pixel width is the divisor further down, so it must be above 0.
  if (m == nullptr || m->vm_Width <= 0) return 0;
  RangeInfo& r = p->pi_RangeInfo;
  const bool playing = Playback().playing.load() != 0 && GetPlaybackProject() == p;
  if (r.ri_Left == r.ri_Right && playing) {
    // The step starts where the play is, not at the old cursor.
    const int64_t at = std::clamp<int64_t>(GetPlayPosition(p, 0), 0, p->pi_Length);
    // Both edges are set together, so the cursor does not turn into a range.
    r.ri_Left = r.ri_Right = at;
  }
  int64_t step;
  if (IsBeatGridSnap(p) || IsFrameSnap(p)) {
    // Only the distance to the neighbouring snap point matters here; to the left the difference is
    // negative, hence the absolute value.
    step = std::llabs(SnapPosition(p, m, r.ri_Left, right ? 1 : -1) - r.ri_Left);
  } else {
    // With 480000 samples visible over 800 pixels the step is 600 samples.
    step = Width(m) / m->vm_Width;
  }
  // Zoomed in to fewer samples than pixels, the division gives 0, and a snap may not move at all;
  // one sample is the least step.
  step = std::max<int64_t>(step, 1);
  // The direction is also carried by the sign: the left move takes the step negated.
  if (right) MoveRangeRight(p, 0, step, 0);
  else MoveRangeLeft(p, 0, -step, 0);
  return 1;
}

// The range from its left edge over n beats of the project's tempo, never
// past the project's end.
int RangeInBeats(ProjektInfo* p, int beats) {
  // Written as a negated comparison, so that a tempo that is not a number is refused too.
  if (p->pi_Length <= 0 || !(p->pi_Tempo > 0) || p->pi_Rate <= 0) return 0;
  // Beats per minute to samples: 4 beats at 120 and 44100 Hz are 44100 * 4 * 60 / 120 = 88200
  // samples.
  const auto length = static_cast<int64_t>(static_cast<double>(p->pi_Rate) * beats * 60.0 / p->pi_Tempo);
  RangeInfo r = p->pi_RangeInfo;
  // The edges may be stored in either order, so the smaller one is taken as the start before the
  // length is added.
  r.ri_Left = std::min(r.ri_Left, r.ri_Right);
  r.ri_Right = std::min(r.ri_Left + length, p->pi_Length);
  // A range with both channels at -1 is given channels 0 to pi_Mode - 1, and at least channel 0.
  if (r.ri_StartChannel == -1 && r.ri_EndChannel == -1) {
    r.ri_StartChannel = 0;
    r.ri_EndChannel = std::max(p->pi_Mode - 1, 0);
  }
  ApplyRangeSelection(p, r, 1);
  return 1;
}

// One pass over all tracks collects the earliest start, the latest end and the first and last
// track index with a selected object. The range spans everything between, so tracks without a
// selection in the middle are covered too.
int RangeOverSelectedObjects(ProjektInfo* p) {
  if (!IsVirtual(p)) return 0;
  // Starting values that the first selected object replaces on both sides; they never reach the
  // range, since without a selected object the function returns first.
  int64_t start = INT64_MAX, end = INT64_MIN;
  int first = -1, last = -1, i = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if ((o->ple_Flags & kObjectSelectedFlag) == 0) continue;
      start = std::min(start, o->ple_StartZeit);
      end = std::max(end, o->ple_EndZeit);
      if (first < 0) first = i;
      last = i;
    }
  }
  if (first < 0) return 0;
  RangeInfo r = p->pi_RangeInfo;
  r.ri_Left = start;
  r.ri_Right = end;
  r.ri_StartChannel = first;
  r.ri_EndChannel = last;
  ApplyRangeSelection(p, r, 1);
  // Restarted only after the new range has been applied, so that the play sets out from it.
  if (GetPlaybackProject() == p && Playback().playing.load() != 0) RestartPlaybackAtCursor(p, 0);
  return 1;
}

// The edges may be stored in either order, so start and end are found by comparing. With a mere
// cursor both commands show the same place.
int SectionToRangeEdge(ProjektInfo* p, bool end) {
  const RangeInfo& r = p->pi_RangeInfo;
  const int64_t at = end ? std::max(r.ri_Left, r.ri_Right) : std::min(r.ri_Left, r.ri_Right);
  (void)CenterSectionOnPosition(p, GetActiveMapping(p), at, true, true);
  return 1;
}

// Forward / backward: the play-mode bit, and the speed's sign made to agree
// with it; while this project plays with a cursor, the cursor goes to
// where the output is, so that the play turns round there.
int TogglePlayDirection(ProjektInfo* p) {
  p->pi_PlayMode ^= kPlayBackward;
  const bool backward = (p->pi_PlayMode & kPlayBackward) != 0;
  const double speed = GetPlaySpeed();
  // The speed is reversed only where its sign disagrees with the new mode: turning to backward at
  // 1.0 reverses it, at -1.0 leaves it. A speed of 0 is not touched.
  if ((backward && speed > 0) || (!backward && speed < 0)) (void)ReversePlaySpeed();
  if (Playback().playing.load() != 0 && GetPlaybackProject() == p) {
    RangeInfo& r = p->pi_RangeInfo;
    // A marked range is left as it is; only a cursor follows the output.
    if (r.ri_Left == r.ri_Right) {
      if (const AudioOutUnit* unit = GetPlayUnitOfProject(p)) {
        SetRangeBounds(p, std::max<int64_t>(GetUnitAudiblePosition(unit), 0), kRangeCursorAtStart);
      }
    }
    // Sent after the cursor has been moved, so that whoever reacts finds the new position.
    NotifyPlayStateChanged(p, kPlayStateStart);
  }
  return 1;
}

// The cursor to where the active pane's visible section starts (the first
// pane when no track is current).
int CursorToSectionStart(ProjektInfo* p) {
  const ViewMapping* m = GetActiveMapping(p);
  if (m == nullptr || m->vm_Width <= 0) return 0;
  if (p->pi_CurrentTrack < 0) {
    SetActivePane(p, 0);
    // Another pane is active now, so the mapping fetched before must not be used any longer.
    m = GetActiveMapping(p);
    if (m == nullptr) return 0;
  }
  return SetCursorPosition(p, m->vm_First, 3, -1) != 0 ? 1 : 0;
}

// Uses the same test as RangeOverSelectedObjects, so the item is enabled exactly when that command
// finds something. Stops at the first hit and accepts a null project.
bool HasSelectedObject(const ProjektInfo* p) {
  if (!IsVirtual(p)) return false;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if ((o->ple_Flags & kObjectSelectedFlag) != 0) return true;
    }
  }
  return false;
}

}  // namespace

double UserZoomSeconds(int n) { return UserZoomSlot(std::clamp(n, 1, 4)); }

// Keeps a length in samples as seconds at the given rate. A rate of 0 or less leaves the setting
// alone and avoids the division; lengths under 10 samples are raised to 10.
void StoreUserZoomLength(int n, int64_t samples, int rate) {
  if (rate <= 0) return;
  UserZoomSlot(std::clamp(n, 1, 4)) =
      static_cast<float>(static_cast<double>(std::max(samples, kMinUserZoomSamples)) / static_cast<double>(rate));
}

// Must list the same ids as RunNavigationCommand: an id named only here would be taken as a
// navigation command and then do nothing.
bool IsNavigationCommand(uint32_t id) {
  switch (id) {
    case kCmdPageLeft: case kCmdPageRight: case kCmdRestartAtCursor: case kCmdPlayDirection:
    case kCmdZoom1s: case kCmdZoom10s: case kCmdZoom1min: case kCmdZoom10min: case kCmdZoom4min:
    case kCmdSectionToPlay: case kCmdNextPane: case kCmdPreviousPane: case kCmdRangeOverSelected:
    case kCmdSectionToRangeStart: case kCmdSectionToRangeEnd:
    case kCmdSectionToRangeStartIfMarked: case kCmdSectionToRangeEndIfMarked:
    case kCmdSelectRangeF1: case kCmdCursorToSectionStart:
      return true;
    default:
      return (id >= kCmdBeatsFirst && id <= kCmdBeatsLast) || (id >= kCmdUserZoomFirst && id <= kCmdUserZoomLast);
  }
}

// Apart from the range over the selected objects, every id is enabled even without a project; the
// run function then answers 0.
bool NavigationCommandRule(ProjektInfo* p, uint32_t id, CCmdUI* ui) {
  if (id == kCmdRangeOverSelected) return HasSelectedObject(p);
  if (id == kCmdPlayDirection && ui != nullptr) ui->SetCheck(p != nullptr && (p->pi_PlayMode & kPlayBackward) != 0 ? 1 : 0);
  return true;
}

int RunNavigationCommand(ProjektInfo* p, uint32_t id) {
  if (p == nullptr) return 0;
  // The id's distance from the first is the power of two: 33074 gives 1 << 2 = 4 beats.
  if (id >= kCmdBeatsFirst && id <= kCmdBeatsLast) return RangeInBeats(p, 1 << (id - kCmdBeatsFirst));
  if (id >= kCmdUserZoomFirst && id <= kCmdUserZoomLast) return UserZoom(p, static_cast<int>(id - kCmdUserZoomFirst) + 1);
  switch (id) {
    case kCmdZoom1s: ZoomToSeconds(p, 1); return 1;
    case kCmdZoom10s: ZoomToSeconds(p, 10); return 1;
    case kCmdZoom1min: ZoomToSeconds(p, 60); return 1;
    case kCmdZoom4min: ZoomToSeconds(p, 240); return 1;
    case kCmdZoom10min: ZoomToSeconds(p, 600); return 1;
    case kCmdSectionToRangeStart: return SectionToRangeEdge(p, false);
    case kCmdSectionToRangeEnd: return SectionToRangeEdge(p, true);
    case kCmdSectionToRangeStartIfMarked: case kCmdSectionToRangeEndIfMarked:
      // Only a marked range has edges to show.
      if (p->pi_RangeInfo.ri_Right <= p->pi_RangeInfo.ri_Left) return 0;
      return SectionToRangeEdge(p, false);
    case kCmdSectionToPlay: return SectionToPlayPosition(p);
    case kCmdNextPane: return StepActivePane(p, 1);
    case kCmdPreviousPane: return StepActivePane(p, -1);
    case kCmdPageLeft: return PageStep(p, false);
    case kCmdPageRight: return PageStep(p, true);
    case kCmdRangeOverSelected: return RangeOverSelectedObjects(p);
    case kCmdRestartAtCursor:
      RestartPlaybackAtCursor(p, 0);
      return 1;
    case kCmdPlayDirection: return TogglePlayDirection(p);
    case kCmdSelectRangeF1: return SelectNamedIndexRange(p, 1) ? 1 : 0;
    case kCmdCursorToSectionStart: return CursorToSectionStart(p);
    default:
      return 0;
  }
}

}  // namespace rx
