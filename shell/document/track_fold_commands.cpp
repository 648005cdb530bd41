/*
 * Changes how tracks are laid out by rewriting one signed lane state per pane, and hides or shows
 * tracks in the mixer through a track flag. In a lane state, weights from 0 up are normal lanes,
 * kLaneMinimised is a minimised one, and lower values are folded lanes that hold their weight
 * negated. Whether a track is folded is read from pane 0, while changes go to the whole set of the
 * track's panes. RunTrackFoldCommand finds the current track, calls the public functions and
 * redraws where they do not, and TrackFoldCommandRule supplies the check marks.
 */
#include "shell/document/track_fold_commands.h"

#include <algorithm>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/track_mix.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/project_view.h"
#include "shell/view/vel4_view.h"
#include "shell/view/view_skin.h"

namespace rx {

namespace {

constexpr uint32_t kCmdFoldTrack = 34405;
constexpr uint32_t kCmdUnfoldAllShowInMixer = 42325;
constexpr uint32_t kCmdMinimizeTrack = 33748;
constexpr uint32_t kCmdMaximizeTrack = 33750;
constexpr uint32_t kCmdMinimizeNone = 33751;
constexpr uint32_t kCmdHideInMixer = 34407;
constexpr uint32_t kCmdShowAllInMixer = 42326;
constexpr uint32_t kTrackHiddenInMixer = 0x100000;
constexpr uint32_t kTrackNoMixerSwitches = 0x400;

// Folded states lie below the minimised one, so one comparison tells them apart. A weight of 5
// folds to -5 and comes back as 5; a weight of 2 folds to -2 and comes back as 0.
bool IsFolded(int32_t state) { return state < kLaneMinimised; }
// The weight a folded state gives back: -2 stands for the default.
int32_t Unfolded(int32_t state) { return state == -2 ? 0 : -state; }
// A fold keeps the weight to give back; the small states (minimised,
// default and the tiniest weights) come back as the default.
int32_t Folded(int32_t state) { return state > 2 ? -state : -2; }

// The next track is read after the visit, so a visitor may change a track but must not take it out
// of the list.
template <class Visit>
void ForTracks(const ProjektInfo* p, Visit visit) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) visit(t);
}

SampleInfo* CurrentTrack(ProjektInfo* p) {
  if (p == nullptr || p->pi_Kind != kProjektVirtual) return nullptr;
  return GetTrackByIndex(p, GetCurrentTrack(p));
}

void Redraw(ProjektInfo* p) { (void)RefreshProjectWindow(p, 0); }

}  // namespace

// Counts by pane 0, as FoldTrack does; a minimised lane counts as unfolded.
int CountUnfoldedTracks(const ProjektInfo* project) {
  int n = 0;
  if (project != nullptr) ForTracks(project, [&](const SampleInfo* t) { n += IsFolded(t->si_Views[0].vm_LaneState) ? 0 : 1; });
  return n;
}

bool QueryTrackFoldState(const ProjektInfo*, const SampleInfo* track, int kind) {
  if (track == nullptr) return false;
  if (kind == 0) return IsFolded(track->si_Views[0].vm_LaneState);
  if (kind == 2) return (track->si_TrackFlags & kTrackNoMixerSwitches) != 0;
  return false;
}

// Folded states are negative as well, so a folded track also answers true here.
bool IsTrackMinimized(const SampleInfo* track) { return track != nullptr && track->si_Views[0].vm_LaneState < 0; }

int FoldTrack(ProjektInfo* project, SampleInfo* track, int mode) {
  if (project == nullptr) return 0;
  bool redraw = true;
  // The toggle mode -1 has this bit set like the others, so without the sign test a toggle would
  // lose its redraw.
  if (mode >= 0 && (mode & kFoldNoRedraw) != 0) {
    mode &= ~kFoldNoRedraw;
    redraw = false;
  }
  int changed = 0;
  auto unfold = [&](SampleInfo* t) {
    for (ViewMapping& v : t->si_Views) {
      // Negating an unfolded weight would damage it, so such panes are skipped, and `changed`
      // stays 0 when nothing was folded.
      if (!IsFolded(v.vm_LaneState)) continue;
      v.vm_LaneState = Unfolded(v.vm_LaneState);
      changed = 1;
    }
  };
  if (mode == kUnfoldAll) {
    ForTracks(project, unfold);
  } else {
    if (track == nullptr) return 0;
    if (mode < 0) mode = IsFolded(track->si_Views[0].vm_LaneState) ? kUnfoldOne : kFoldOne;
    if (mode == kFoldOne) {
      // With fewer than two unfolded tracks, a fold would leave no open lane. A folded track is
      // refused too: folding -5 again would give -2 and lose the weight.
      if (IsFolded(track->si_Views[0].vm_LaneState) || CountUnfoldedTracks(project) < 2) return 0;
      for (ViewMapping& v : track->si_Views) v.vm_LaneState = Folded(v.vm_LaneState);
      changed = 1;
    } else if (mode == kUnfoldOne) {
      unfold(track);
    }
  }
  if (changed && redraw) Redraw(project);
  return changed;
}

int SetTrackMinimized(ProjektInfo* project, SampleInfo* track, int state, int layout) {
  // Writing over a folded state would destroy the weight it keeps for unfolding.
  if (track == nullptr || IsFolded(track->si_Views[0].vm_LaneState)) return 0;
  if (state == 0x10000) state = 0;
  auto set = [](SampleInfo* t, bool minimise) {
    for (ViewMapping& v : t->si_Views) v.vm_LaneState = minimise ? kLaneMinimised : 0;
  };
  if (layout == 0 || project == nullptr) {
    set(track, state != 0);
    return 0;
  }
  // The pixels of the active pane's visible lanes: the lane's own, and
  // the normal and minimised lanes above and below it.
  const int pane = std::clamp(project->pi_ActiveDisplay, 0, 2);
  const int m = GetSkinMinTrackHeight();
  const int skinDefault = GetSkinDefaultTrackHeight();
  // A skin default below 10 pixels or below the minimum height cannot serve as the target, so 100
  // takes its place.
  const int d = skinDefault < 10 || skinDefault < m ? 100 : skinDefault;
  int& start = project->pi_VisibleStartChannels[pane];
  int& end = project->pi_VisibleEndChannels[pane];
  std::vector<SampleInfo*> shown;
  int own = -1, room = 0, normal = 0, minimised = 0;
  int i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
    // The start is included and the end is not: 4 and 10 cover tracks 4 to 9.
    if (i < start || i >= end) continue;
    const ViewMapping& v = t->si_Views[pane];
    // The lane's own height goes into the room, but the lane joins neither count; the + 1 in
    // `average` stands for it.
    room += std::max(v.vm_Height, 0);
    if (t == track) own = static_cast<int>(shown.size());
    else if (IsFolded(t->si_Views[0].vm_LaneState)) {
    } else if (v.vm_LaneState == kLaneMinimised) ++minimised;
    else ++normal;
    shown.push_back(t);
  }
  const int c = own >= 0 ? std::max(track->si_Views[pane].vm_Height, 0) : 0;
  set(track, state != 0);
  if (own < 0) return 0;
  if (state != 0) return c;
  if (c >= d) return 0;
  // Height a normal lane gets once minimised ones have taken m each. With room 400, m 20 and three
  // other normal lanes it is 400 / 4 = 100; minimising one gives 380 / 3 = 126, enough for a
  // target of 120.
  auto average = [&] { return (room - m * minimised) / (normal + 1); };
  if (average() >= d) return average();
  // The restored lane gets its pixels from others: first the taller lanes
  // above it, from the top, then those below, from the bottom.
  auto take = [&](SampleInfo* t) {
    // Lanes that are minimised, folded or no taller than the minimum have nothing to give.
    if (t->si_Views[pane].vm_LaneState == kLaneMinimised || IsFolded(t->si_Views[0].vm_LaneState) ||
        t->si_Views[pane].vm_Height <= m) {
      return false;
    }
    set(t, true);
    --normal;
    ++minimised;
    return average() >= d;
  };
  for (int k = 0; k < own; ++k) {
    if (take(shown[static_cast<size_t>(k)])) return end - 1;
  }
  for (int k = static_cast<int>(shown.size()) - 1; k > own; --k) {
    if (take(shown[static_cast<size_t>(k)])) return end - 1;
  }
  // Still short: fewer lanes shown, from the top down to the lane, then
  // from the bottom up to it; each lane left out gives its room.
  size_t top = 0, bottom = shown.size();
  const auto at = static_cast<size_t>(own);
  // The room stays the same while the counts shrink, which raises the average. The loop also ends
  // when the lane stands alone, even if the target is not reached. Folded lanes are in neither
  // count, so dropping one changes nothing.
  while (average() < d && (top < at || bottom > at + 1)) {
    const SampleInfo* gone = top < at ? shown[top++] : shown[--bottom];
    if (IsFolded(gone->si_Views[0].vm_LaneState)) continue;
    if (gone->si_Views[pane].vm_LaneState == kLaneMinimised) --minimised;
    else --normal;
  }
  // The end must be set before the start moves, as both offsets count from the old start. With
  // start 4, top 2 and bottom 6 the pane then shows 6 up to, but not including, 10.
  end = start + static_cast<int>(bottom);
  start += static_cast<int>(top);
  return end - 1;
}

void SetTrackMixerVisibility(ProjektInfo* project, SampleInfo* track, int mode) {
  if (project == nullptr) return;
  // Clearing the flag everywhere needs no track, so this comes before the null test.
  if (mode == 2) {
    ForTracks(project, [](SampleInfo* t) { t->si_TrackFlags &= ~kTrackHiddenInMixer; });
    return;
  }
  if (track == nullptr) return;
  if (mode < 0) track->si_TrackFlags ^= kTrackHiddenInMixer;
  else if (mode == 1) track->si_TrackFlags |= kTrackHiddenInMixer;
  else track->si_TrackFlags &= ~kTrackHiddenInMixer;
}

bool IsTrackFoldCommand(uint32_t id) {
  return id == kCmdFoldTrack || id == kCmdUnfoldAllShowInMixer || id == kCmdMinimizeTrack ||
         id == kCmdMaximizeTrack || id == kCmdMinimizeNone || id == kCmdHideInMixer || id == kCmdShowAllInMixer;
}

bool TrackFoldCommandRule(ProjektInfo* project, uint32_t id, CCmdUI* ui, bool virtualNotWaveEdit) {
  SampleInfo* t = CurrentTrack(project);
  if (id == kCmdFoldTrack || id == kCmdMinimizeTrack) {
    if (ui != nullptr) {
      // Both queries take a null track and answer false, so the item shows unchecked without a
      // current track.
      const bool on = id == kCmdFoldTrack ? QueryTrackFoldState(project, t, 0) : IsTrackMinimized(t);
      ui->SetCheck(on ? 1 : 0);
    }
    return virtualNotWaveEdit;
  }
  if (id == kCmdHideInMixer) {
    if (ui != nullptr) ui->SetCheck(t != nullptr && (t->si_TrackFlags & kTrackHiddenInMixer) != 0 ? 1 : 0);
    return virtualNotWaveEdit;
  }
  return true;
}

int RunTrackFoldCommand(ProjektInfo* project, uint32_t id) {
  SampleInfo* current = CurrentTrack(project);
  // Works without a current track and for a project of another kind, so it is handled before the
  // test below.
  if (id == kCmdShowAllInMixer) {
    SetTrackMixerVisibility(project, current, 2);
    return project != nullptr ? 1 : 0;
  }
  if (current == nullptr) return 0;
  switch (id) {
    // FoldTrack redraws by itself, hence the return past the shared redraw. The answer is 1 even
    // when it refused to fold the last open track.
    case kCmdFoldTrack:
      (void)FoldTrack(project, current, ::GetKeyState(VK_SHIFT) < 0 ? kUnfoldAll : kFoldToggle);
      return 1;
    case kCmdUnfoldAllShowInMixer:
      (void)FoldTrack(project, current, kUnfoldAll);
      SetTrackMixerVisibility(project, current, 2);
      return 1;
    case kCmdHideInMixer:
      // Shift shows every track in the mixer again.
      SetTrackMixerVisibility(project, current, ::GetKeyState(VK_SHIFT) < 0 ? 2 : -1);
      return 1;
    case kCmdMinimizeTrack:
      SetTrackMinimized(project, current, IsTrackMinimized(current) ? 0 : 1);
      break;
    case kCmdMaximizeTrack:
      // Folded tracks are passed over by SetTrackMinimized. No layout is asked for, so just the
      // states change and one redraw after the loop is enough.
      ForTracks(project, [&](SampleInfo* t) { SetTrackMinimized(project, t, t != current ? 1 : 0); });
      break;
    case kCmdMinimizeNone:
      ForTracks(project, [&](SampleInfo* t) { SetTrackMinimized(project, t, 0x10000); });
      break;
    default:
      return 0;
  }
  Redraw(project);
  return 1;
}

}  // namespace rx
