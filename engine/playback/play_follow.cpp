/*
 * Turns the output events queued ahead of the device into what the user sees now.
 * FollowPlayPosition compares the queue with the play clock, takes the due events out, stores the
 * newest position in the unit and has DrawPlayCursor show it, which may also move the track
 * windows. Cursor lines are drawn by XOR, so the record of drawn panes and the unit's cursorDrawn
 * must match the screen: a line goes away only when it is drawn again at the same place. Meter
 * events share the queue and are handled in a second pass.
 */
#include "engine/playback/play_follow.h"

#include <algorithm>
#include <map>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/edit/edit_notify.h"
#include "engine/mixing/meter_events.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/playback/video_follow.h"
#include "engine/project/viewmap.h"
#include "engine/core/pools.h"
#include "engine/storage/systembase.h"
#include "platform/audio/wave.h"
#include "platform/base/userbridge.h"

namespace rx {
namespace {

constexpr int kPanes = 3;
// The project shows its range as the play marker.
constexpr uint32_t kPiRangeAsPlayMarker = 0x200000;
constexpr uint32_t kPlayModeBackward = 0x10;

// Drawn cursor lines: a bit per pane of each track.
std::map<const SampleInfo*, uint32_t>& Drawn() {
  // Allocated once and not freed, so the map stays usable while static objects are destroyed at
  // exit. Tracks are keys by address only, so an entry left behind would pass its bits to a later
  // track at the same address.
  static auto* m = new std::map<const SampleInfo*, uint32_t>;
  return *m;
}

bool Scrubbing(double* speed, bool* holding) {
  const auto hook = GetPlayCursorHooks().scrubState;
  // Without a hook the caller gets speed 1.0, no hold and false.
  double s = 1.0;
  bool h = false;
  const bool on = hook != nullptr && hook(&s, &h);
  if (speed) *speed = s;
  if (holding) *holding = h;
  return on;
}

int CurrentPane(ProjektInfo* project) {
  const auto hook = GetPlayCursorHooks().currentPane;
  const int pane = hook ? hook(project) : 0;
  // The result indexes si_Views, so a pane outside 0..2 falls back to 0.
  return pane >= 0 && pane < kPanes ? pane : 0;
}

bool PaneShown(const SampleInfo* track, int pane) { return track->si_Views[pane].vm_Width > 0; }

// Step 2 of the drawing: erase the old line where one is drawn, draw the
// new one unless the unit has no audible position.
void DrawLines(ProjektInfo* project, const AudioOutUnit* unit, int64_t oldPos, int64_t newPos) {
  const auto draw = GetPlayCursorHooks().drawCursorLine;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    uint32_t& mask = Drawn()[t];
    for (int pane = 0; pane < kPanes; ++pane) {
      if (!PaneShown(t, pane)) continue;
      const uint32_t bit = 1u << pane;
      // Erased only where the bit says a line stands: XOR on an empty place would draw one
      // instead.
      if ((mask & bit) && draw) draw(project, t, pane, oldPos);
      mask &= ~bit;
      // At -1 the old line goes and the bit stays clear, so the next call has nothing to erase
      // here.
      if (unit->audiblePosition != -1) {
        if (draw) draw(project, t, pane, newPos);
        mask |= bit;
      }
    }
  }
}

void Redraw(ProjektInfo* project) {
  if (const auto hook = GetPlayCursorHooks().redrawChangedTrackPanes) hook(project);
}

// "Soft": the window of width w centred on the position, kept inside the
// project.
void FollowSoft(ViewMapping& v, int64_t position, int64_t length) {
  // With w = 1000 and position 200 the centred window would be -300..700, and the test at 0 shifts
  // it to 0..1000.
  const int64_t w = v.vm_Last - v.vm_First;
  int64_t start = position - w / 2;
  int64_t end = start + w;
  if (end > length) {
    end = length;
    start = end - w;
  }
  // Comes after the test against the length because that one can push the start below 0. In a
  // project shorter than the window the result is 0..w, so the zoom is kept and the window reaches
  // past the end.
  if (start < 0) {
    start = 0;
    end = w;
  }
  v.vm_First = start;
  v.vm_Last = end;
}

// Ends the window at `end` (at most the length), start = end - w (not below 0).
void EndAt(ViewMapping& v, int64_t end, int64_t w, int64_t length) {
  end = std::min(end, length);
  v.vm_Last = end;
  // With `end` below w the start stops at 0 and the window comes out narrower than w.
  v.vm_First = std::max<int64_t>(end - w, 0);
}

// "Page": the window jumps once the cursor passes w - w/18.
void FollowPage(ViewMapping& v, int64_t position, int64_t length, bool backward) {
  const int64_t w = v.vm_Last - v.vm_First;
  const int64_t m = w / 18;
  if (!backward) {
    if (position < v.vm_First) {
      v.vm_First = position;
      v.vm_Last = std::min(position + w, length);
    } else if (position > v.vm_Last - m) {
      // The cursor lands m behind the new left edge. With a window of 0..1800, m is 100: at
      // position 1701 the window becomes 1601..3401, unless the project ends sooner.
      EndAt(v, position + (w - m), w, length);
    }
    return;
  }
  if (position < v.vm_First + m) {
    // Close to the project start EndAt would shrink the window, so it is set to the full width
    // from 0 instead.
    if (position + m <= w) {
      v.vm_First = 0;
      v.vm_Last = w;
    } else {
      // The mirror of the forward jump: the cursor lands m before the right edge. With w = 1800,
      // position 5099 in a window from 5000 gives 3399..5199.
      EndAt(v, position + m, w, length);
    }
  } else if (position > v.vm_Last) {
    EndAt(v, position + w, w, length);
  }
}

}  // namespace

PlayCursorHooks& GetPlayCursorHooks() {
  static PlayCursorHooks hooks;
  return hooks;
}

ShownPlayPosition& GetShownPlayPosition() {
  static ShownPlayPosition shown;
  return shown;
}

uint32_t CursorDrawnPanes(const SampleInfo* track) {
  // Uses find because operator[] would add an entry for a track that was never drawn.
  const auto it = Drawn().find(track);
  return it == Drawn().end() ? 0 : it->second;
}

void ForgetDrawnCursors(const ProjektInfo* project) {
  if (project == nullptr) {
    Drawn().clear();
    return;
  }
  // Walks the project's track list to find the keys, so it must run while the tracks are still in
  // that list.
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) Drawn().erase(t);
}

int IsAutoScrollDue(const ProjektInfo* project) {
  if (project == nullptr) return 0;
  const PlayCursorHooks& hooks = GetPlayCursorHooks();
  // What the user does by hand comes first: a held button or a manual scroll within the last 2000
  // ms stops the following before any setting is looked at.
  if (hooks.leftMouseHeldInView && hooks.leftMouseHeldInView()) return 0;
  if (hooks.msSinceManualScroll && hooks.msSinceManualScroll() < 2000) return 0;
  if (project->pi_Flags & 0x20000) return 0;
  const TransportSettings& s = GetTransportSettings();
  if ((s.flags & 0x1) == 0) return 0;
  // This flag lets the view scroll at any zoom. Otherwise the first track's window must span at
  // least pi_Rate samples, one second: at a rate of 44100 a window of 44099 stays where it is.
  if (s.flags3 & 0x8000) return 1;
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (first == nullptr) return 1;
  const ViewMapping& v = first->si_Views[0];
  return v.vm_Last - v.vm_First >= project->pi_Rate ? 1 : 0;
}

void DrawPlayCursor(AudioOutUnit* unit, int mode) {
  if (unit == nullptr || unit->project == nullptr || !unit->lead) return;
  ProjektInfo* project = unit->project;
  // The new position is read from the unit, so FollowPlayPosition has to store it before calling
  // here. cursorDrawn still tells where the old lines stand and may change only once they are
  // erased.
  const int64_t position = unit->playPosition.load();
  const int64_t old = unit->cursorDrawn;
  const PlayCursorHooks& hooks = GetPlayCursorHooks();
  const bool dragging = hooks.isViewDragging && hooks.isViewDragging();
  if (mode == 1 || !IsAutoScrollDue(project) || dragging) {
    DrawLines(project, unit, old, position);
  } else {
    // Both marks lie on this one path with no return between them, so the busy mark is taken back
    // each time it was set.
    if (hooks.markScrollBusy) hooks.markScrollBusy(true);
    const bool page = (GetTransportSettings().flags & 0x2) != 0;
    const bool backward = (project->pi_PlayMode & kPlayModeBackward) != 0;
    // A negative position, such as the -1 of a stopped unit, must not move the windows.
    if (position >= 0) {
      for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
        ViewMapping& v = t->si_Views[0];
        if (page) {
          FollowPage(v, position, project->pi_Length, backward);
        } else {
          FollowSoft(v, position, project->pi_Length);
        }
      }
    }
    // Only the panes whose window moved are repainted, and the repaint puts
    // their drawn line back at the cursor position drawn: each pane still
    // holds exactly the old line, which the XOR pass takes away. Forgetting
    // the lines here would leave one behind in every pane that did not move.
    if (!page) {
      Redraw(project);
      DrawLines(project, unit, old, position);
    } else {
      DrawLines(project, unit, old, position);
      // The repaint after the lines puts them back where they are now.
      unit->cursorDrawn = position;
      Redraw(project);
    }
    if (hooks.markScrollBusy) hooks.markScrollBusy(false);
  }
  unit->cursorDrawn = position;
  NotifyPositionChanged(project, position, 0, 0x40);
}

void ErasePlayCursor(AudioOutUnit* unit) {
  if (unit == nullptr || unit->project == nullptr || !unit->lead) return;
  // The drawing and the record of drawn lines belong to the user-interface
  // thread; a stop on the playback thread (Escape) leaves them alone.
  if (!platform::GetUserBridge().IsUiThread()) return;
  ProjektInfo* project = unit->project;
  const auto draw = GetPlayCursorHooks().drawCursorLine;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    const auto it = Drawn().find(t);
    if (it == Drawn().end()) continue;
    for (int pane = 0; pane < kPanes; ++pane) {
      // The line is taken away at cursorDrawn, where it was last drawn; playPosition may have
      // moved on since.
      if ((it->second & (1u << pane)) != 0 && PaneShown(t, pane) && draw) draw(project, t, pane, unit->cursorDrawn);
    }
    // With the entry gone, a second call finds nothing and cannot XOR the line back onto the
    // screen.
    Drawn().erase(it);
  }
}

void FollowPlayPosition(AudioOutUnit* unit) {
  PlaybackGlobals& g = Playback();
  if (g.playing.load() == 0 || SysBase == nullptr) return;
  ProjektInfo* project = GetPlaybackProject();
  const int64_t clock = GetPlayClockPosition();
  const uint32_t now = audio::TimeGetTime();
  const int64_t autoStop = g.autoStopPosition.load();
  // -1 means no automatic stop is set. Once the clock is past the stop position the call ends
  // here, and events still in the queue are not shown.
  if (autoStop != -1 && clock > autoStop) {
    HaltPlayback(project, 0);
    g.ftil.store(0);
    return;
  }

  // Every due play-position event goes; the newest of them shows.
  bool due = false;
  int64_t dueTime = 0, duePosition = 0;
  {
    ListAccess access(1, kListIndexPeakPools);
    auto* e = ListFirstAs<PeakPositionListEntry>(&SysBase->sb_OutputEvents);
    while (e != nullptr) {
      // Fetched before the entry is removed and freed, since its links are gone afterwards.
      auto* next = ListNextAs(e);
      if (e->marks[1] == kPlayPositionEventMark && e->words[0] < clock) {
        // Compares times, so the queue need not be sorted; at equal times the later entry wins.
        // With events at 100, 200 and 300 and the clock at 250, the first two are removed, the one
        // at 200 shows and the third waits.
        if (!due || e->words[0] >= dueTime) {
          dueTime = e->words[0];
          duePosition = e->words[1];
        }
        due = true;
        ListRemove(&e->node, &SysBase->sb_OutputEventCount, -1);
        FreePeakPositionListEntry(e, 0);
      }
      e = next;
    }
  }

  double scrubSpeed = 1.0;
  bool holding = false;
  const bool scrubbing = Scrubbing(&scrubSpeed, &holding);
  bool show = due;
  int64_t shownPosition = duePosition;
  // While a scrub stands still no event may come due although the position was changed. The unit's
  // own position is then shown, provided it differs from the drawn cursor and the scrub is not
  // holding.
  if (!due && unit != nullptr && scrubbing && std::abs(scrubSpeed) < 0.001 &&
      unit->playPosition.load() != unit->cursorDrawn && !holding) {
    show = true;
    shownPosition = unit->playPosition.load();
  }

  const TransportSettings& s = GetTransportSettings();
  if (show) {
    ShownPlayPosition& shown = GetShownPlayPosition();
    shown.position = shownPosition;
    const int rate = g.clockRate.load();
    // Multiplied before dividing to keep the fraction of a second: 66150 at 44100 gives 1500 ms. A
    // rate of 0 gives 0 instead of a division by zero.
    shown.ms = rate > 0 ? shownPosition * 1000 / rate : 0;
    if (due && unit != nullptr) unit->playPosition.store(shownPosition);
    if (project != nullptr) {
      if (const auto hook = GetVideoFollowHooks().positionFollowed) hook(project, shownPosition);
    }
    // Skipped only when following is on in "Soft" mode, that is with 0x1 set and 0x2 clear.
    if (project != nullptr && ((s.flags & 0x1) == 0 || (s.flags & 0x2) != 0)) {
      if (const auto hook = GetPlayCursorHooks().refreshTrackDisplays) hook(project);
    }
    if (unit != nullptr && project != nullptr) {
      const bool rangeMarker = (project->pi_Flags & kPiRangeAsPlayMarker) != 0;
      if (!rangeMarker && !scrubbing) {
        const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
        // The cursor counts as unmoved only when it is inside the first track's window and on the
        // same pixel as the range's left edge. Nothing is drawn then, but listeners still get the
        // position.
        bool moved = true;
        if (first != nullptr) {
          const ViewMapping& v = first->si_Views[CurrentPane(project)];
          const bool inside = shownPosition >= v.vm_First && shownPosition <= v.vm_Last;
          moved = !inside || PositionToPixel(&v, shownPosition) !=
                                 PositionToPixel(&v, project->pi_RangeInfo.ri_Left);
        }
        if (moved) {
          DrawPlayCursor(unit, 2);
        } else {
          NotifyPositionChanged(project, unit->playPosition.load(), 0, 0x40);
        }
      } else {
        DrawPlayCursor(unit, 1);
        // An empty range travels along with the play position; a range with some extent stays as
        // the user set it.
        if (rangeMarker && project->pi_RangeInfo.ri_Left == project->pi_RangeInfo.ri_Right) {
          project->pi_RangeInfo.ri_Left = project->pi_RangeInfo.ri_Right = shownPosition;
        }
      }
    }
    shown.lastFollowed = shownPosition;
    if (project != nullptr) {
      if (const auto hook = GetPlayCursorHooks().followSpectralDisplay) hook(project, shownPosition);
      if (const auto hook = GetPlayCursorHooks().updatePointerReadout) hook(project);
    }
  }

  // The due meter events go to the track meters, each once.
  int64_t lastShown = 0;
  {
    ListAccess access(1, kListIndexPeakPools);
    auto* e = ListFirstAs<PeakPositionListEntry>(&SysBase->sb_OutputEvents);
    while (e != nullptr) {
      auto* next = ListNextAs(e);
      if (e->marks[1] != kPlayPositionEventMark) {
        const MeterEventFields f = ReadMeterEvent(e);
        if (f.time < clock) {
          // Entries carrying the shown mark are removed without feeding the meters a second time.
          if (f.time != kMeterShownTime) {
            if (project != nullptr) {
              FeedTrackMeters(project, f.track, f.peakLeft, f.peakRight, static_cast<int32_t>(now));
            }
            // Serves below as a sign that something was fed. An event without a time raises it to
            // 1, so the decay still runs.
            lastShown = f.time == kMeterNoTime && lastShown <= 0 ? 1 : std::max<int64_t>(lastShown, f.time);
          }
          ListRemove(&e->node, &SysBase->sb_OutputEventCount, -1);
          FreePeakPositionListEntry(e, 0);
        }
      }
      e = next;
    }
  }
  // The 16-bit mix posts no track events: the peaks it keeps per track
  // feed the meters instead, and they fall through its silences.
  if (project != nullptr && GetPlayUnitOfProject(project) != nullptr &&
      FeedTrackMetersFromMix(project, static_cast<int32_t>(now)) >= 0 && lastShown <= 0) {
    // The feed stands before the lastShown test in the condition, as && would otherwise skip it in
    // every heartbeat that had shown an event.
    lastShown = 1;
  }
  // Decay runs only in a heartbeat that fed the meters, and only while the project has a play
  // unit.
  if (lastShown > 0 && project != nullptr && GetPlayUnitOfProject(project) != nullptr) {
    DecayTrackMeters(project, 0, static_cast<int32_t>(now));
  }
}

}  // namespace rx
