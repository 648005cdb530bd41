/*
 * Turns clicks on the strips' switches into bits on the tracks, and brings the solo state, lamps
 * and undo history in line afterwards. A click handler works out the wanted state and whether the
 * click is exclusive, then SetTrackMixSwitch changes the bits and Switched does the follow-up
 * work. Stereo links are kept twice: as a bit on a track, which lasts, and as group numbers on the
 * strip controls, which RelinkStripsFromTracks rebuilds from the bits. The stored switch sets have
 * a lock of their own because tracks may be freed on another thread.
 */
#include "io/mixer/track_switches.h"

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/track_state.h"
#include "engine/mixing/solo_state.h"
#include "engine/mixing/track_mix.h"
#include "engine/storage/samples.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_input.h"

namespace rx {
namespace {

bool g_shiftAlone = false;

bool IsArrangement(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }
// Gives 0 for automation, whose bit lives in another word; HasBit and SetBit therefore deal with
// that switch before they come here.
uint32_t BitOf(int which) { return which == kSwitchMute ? kTrackMute : which == kSwitchSolo ? kTrackSolo : 0; }

// The stored switch sets of the window-wide buttons, by project and switch:
// the tracks that had the switch, which keep it wherever tracks removed or
// added since have moved them. A freed track leaves every set, so that a
// track made later at its address is not one of them.
struct StoredSets {
  // The pi_Serial of the project the sets were taken from; another serial at the same address
  // means another project, and StoredSet then starts empty.
  uint64_t serial = 0;
  std::map<int, std::set<const SampleInfo*>> sets;
};
std::mutex g_storedLock;  // a track may be freed on another thread
std::map<const ProjektInfo*, StoredSets>& Stored() {
  static std::map<const ProjektInfo*, StoredSets> stored;
  return stored;
}
// Takes the lock itself, and std::mutex is not recursive, so a thread holding g_storedLock must
// not free a track. It looks through the sets of all projects because it is told only the track.
void ForgetFreedTrack(const SampleInfo* t) {
  std::lock_guard<std::mutex> hold(g_storedLock);
  for (auto& [project, s] : Stored())
    for (auto& [which, set] : s.sets) set.erase(t);
}
// Under g_storedLock.
std::set<const SampleInfo*>* StoredSet(const ProjektInfo* p, int which) {
  // A static initialiser, so the listener is added once, at the first use of a stored set and
  // before any track can be in one.
  static const bool listening = (AddSampleFreedListener(ForgetFreedTrack), true);
  (void)listening;
  StoredSets& s = Stored()[p];
  if (s.serial != p->pi_Serial) s = StoredSets{p->pi_Serial, {}};
  return &s.sets[which];
}

bool HasBit(const SampleInfo* t, int which) {
  if (which == kSwitchAutomation) return (t->si_MixSettings.flags & kMixAutomation) != 0;
  return (t->si_MixFlags & BitOf(which)) != 0;
}
void SetBit(SampleInfo* t, int which, bool on) {
  if (which == kSwitchAutomation) {
    if (on) t->si_MixSettings.flags |= kMixAutomation;
    else t->si_MixSettings.flags &= ~kMixAutomation;
    return;
  }
  if (on) t->si_MixFlags |= BitOf(which);
  else t->si_MixFlags &= ~BitOf(which);
}

// The button lamps of a switch follow the tracks' bits.
void UpdateLamps(ProjektInfo* p, int which) {
  const int id = which == kSwitchMute ? 301 : which == kSwitchSolo ? 302 : 305;
  ProjectMixer* m = GetProjectMixer(p);
  if (!m) return;
  for (size_t i = 0; i < m->strips.size(); ++i) {
    SampleInfo* t = GetTrackByIndex(p, int32_t(i));
    SctrlControl* b = SctrlFindControl(m->strips[i].get(), id, int(i), 0);
    if (!t || !b) continue;
    const int v = HasBit(t, which) ? 1 : 0;
    // Redrawn only on a change, so that a switch on one track does not repaint the strips that
    // stay as they were.
    if (b->sc_variant != v) {
      b->sc_variant = v;
      SctrlInvalidate(b);
    }
  }
  // The tail's window-wide button is lit while any track is switched.
  const int tailId = which == kSwitchMute ? 419 : which == kSwitchSolo ? 418 : 0;
  if (SctrlControl* b = tailId ? SctrlFindControl(&m->tail, tailId, kSctrlNoTrack, 0) : nullptr) {
    // pi_Mode serves as the number of tracks here and in the loops below.
    int any = 0;
    for (int j = 0; j < p->pi_Mode && !any; ++j)
      if (const SampleInfo* t = GetTrackByIndex(p, j); t && HasBit(t, which)) any = 1;
    if (b->sc_variant != any) {
      b->sc_variant = any;
      SctrlInvalidate(b);
    }
  }
}

// What the rest of the program does after a switch: the solo state the
// mix hears, the headers, the lamps, one undo step.
void Switched(ProjektInfo* p, int which, bool undo) {
  // The solo state is worked out first, so the redraw that follows already finds it. An automation
  // switch records no step, whatever `undo` says.
  ApplySoloState(p);
  if (GetMixerShellHooks().redrawProject) GetMixerShellHooks().redrawProject(p);
  UpdateLamps(p, which);
  (void)MarkMixModified(p);
  if (undo && which != kSwitchAutomation) (void)RecordArrangementStep(p, ArrStepText{kMixerUndoText, "Switch/Control"});
}

// The double-click memory of a switch family. The project is known by its
// serial too: a project opened at a closed one's address is another.
struct LastClick {
  const ProjektInfo* project = nullptr;
  uint64_t serial = 0;
  int track = -1;
  std::chrono::steady_clock::time_point when{};
};
constexpr auto kDoubleClick = std::chrono::milliseconds(500);
// Each click replaces the remembered one, so of three quick clicks on a track both the second and
// the third count as double. Clicks 400 ms apart are a pair, 600 ms apart are not.
bool IsDoubleClick(LastClick* last, const ProjektInfo* p, int track) {
  const auto now = std::chrono::steady_clock::now();
  const bool twice = last->project == p && last->serial == p->pi_Serial && last->track == track &&
                     now - last->when <= kDoubleClick;
  *last = LastClick{p, p->pi_Serial, track, now};
  return twice;
}
// Kept apart, so a mute click followed quickly by a solo click on the same track is not a double
// click.
LastClick g_muteClick, g_soloClick;

bool SingleColumn() { return (GetMixerLayout().options2 & kLayoutTracksSingle) != 0; }

// A slot is the control's place within a block of 64 group numbers. Slots have to be unique, stay
// below 64 and start at 1: base 0 with slot 0 would give group 0, which means unlinked.
struct LinkSlot {
  int id, column, slot;
};
std::vector<LinkSlot> LinkSlots() {
  std::vector<LinkSlot> s = {{203, 0, 1}, {203, 1, 2}, {203, 2, 3}, {204, 0, 4}, {205, 0, 5}, {202, 0, 7},
                             {202, 1, 8}, {201, 0, 9}, {200, 0, 13}, {203, 3, 14}, {197, 0, 25}, {207, 0, 26}};
  // Columns 0 and 1 of control 202 are in the fixed list, so only further ones are added: four
  // visible auxes add columns 2 and 3 as slots 15 and 16. The limit of 8 ends at slot 20, clear of
  // 25 and 26.
  const int aux = std::min(std::max(GetMixerLayout().visible_auxes, 1), 8);
  for (int c = 2; c < aux; ++c) s.push_back({202, c, 13 + c});
  return s;
}

// Callers rely on the range check: they pass -1 for no track, and neighbours such as T - 1 or N +
// 1 that may lie outside the mixer.
SctrlControl* StripControl(ProjectMixer* m, int track, int id, int column) {
  if (!m || track < 0 || size_t(track) >= m->strips.size()) return nullptr;
  return SctrlFindControl(m->strips[size_t(track)].get(), id, track, column);
}

// Control 200 stands for the whole strip. Its slot is 13, so group 205 (3 x 64 + 13) gives base 3.
// Base 0 is a valid group; -1 means none.
int GroupBase(ProjektInfo* p, int track) {
  const int g = GetControlLinkGroup(p, track, 200, 0, nullptr);
  return g < 0 ? -1 : g / 64;
}

}  // namespace

void SetExclusiveClickOption(bool shiftAlone) { g_shiftAlone = shiftAlone; }

bool IsExclusiveStripClick(uint32_t keys) {
  const bool shift = (keys & SCTRL_KEY_SHIFT) != 0, alt = (keys & SCTRL_KEY_ALT) != 0;
  return g_shiftAlone ? shift : shift && alt;
}

// Soloing spreads by recursion, while un-soloing climbs towards the bus in the outer loop. With
// tracks 0 and 1 soloed into bus 2, un-soloing 0 leaves the bus on because 1 still needs it;
// un-soloing 1 then finds no soloed sibling and goes on with track 2.
void PropagateTrackSolo(ProjektInfo* p, int track, bool on, bool towardsSources, bool towardsBus) {
  if (!IsArrangement(p)) return;
  for (int guard = 0; guard <= p->pi_Mode; ++guard) {
    SampleInfo* t = GetTrackByIndex(p, track);
    // A track already in the wanted state ends the walk. Since the bit is set before any neighbour
    // is visited, a routing that leads back to this track stops here too.
    if (!t || HasBit(t, kSwitchSolo) == on) return;
    SetBit(t, kSwitchSolo, on);
    const int bus = (t->si_TrackFlags & kBusSubmix) ? track : -1;
    const int target = (t->si_TrackFlags & kBusToSubmix) ? t->si_OutputNumber : -1;
    if (bus < 0 && target < 0) return;
    int remembered = -1;
    bool soloedSibling = false;
    for (int j = 0; j < p->pi_Mode; ++j) {
      SampleInfo* s = GetTrackByIndex(p, j);
      if (!s || j == track) continue;
      // si_OutputNumber is read as a bus index only when this flag is set. Below, a muted source
      // is passed over when soloing but not when un-soloing.
      const bool routed = (s->si_TrackFlags & kBusToSubmix) != 0;
      if (towardsSources && routed && bus >= 0 && s->si_OutputNumber == bus && (!on || !(s->si_MixFlags & kTrackMute)))
        PropagateTrackSolo(p, j, on, true, false);
      if (routed && target >= 0 && s->si_OutputNumber == target && HasBit(s, kSwitchSolo)) soloedSibling = true;
      if (towardsBus && j == target && (s->si_TrackFlags & kBusSubmix)) {
        // Un-soloing the bus has to wait until the scan is over, because a sibling that is still
        // soloed may come later in the track order.
        if (on) PropagateTrackSolo(p, j, true, false, true);
        else remembered = j;
      }
    }
    if (on || remembered < 0 || soloedSibling) return;
    // The climb goes on from the bus towards its own bus only; looking at its sources again would
    // go back down the routing.
    track = remembered;
    towardsSources = false;
    towardsBus = true;
  }
}

// For the window-wide button `on` has no effect: the tracks decide. With 1 and 3 muted, a press
// stores {1, 3} and clears both; the next press finds none muted and mutes 1 and 3 again.
int SetTrackMixSwitch(ProjektInfo* p, int track, bool on, int which, bool exclusive, bool undo) {
  if (!IsArrangement(p)) return 0;
  if (track < 0) {
    if (undo) (void)HoldStateBefore(p);
    bool any = false;
    for (int j = 0; j < p->pi_Mode; ++j)
      if (SampleInfo* t = GetTrackByIndex(p, j); t && HasBit(t, which)) any = true;
    {
      // Released before the rest: an undo step may free records.
      std::lock_guard<std::mutex> hold(g_storedLock);
      // Automation keeps no set, so its window-wide form can only switch off.
      std::set<const SampleInfo*>* stored = which == kSwitchAutomation ? nullptr : StoredSet(p, which);
      if (!any) {
        if (stored)
          for (int j = 0; j < p->pi_Mode; ++j)
            if (SampleInfo* t = GetTrackByIndex(p, j)) SetBit(t, which, stored->count(t) != 0);
      } else {
        // An exclusive mute clears the tracks but leaves the earlier set in place, so a later
        // press brings that one back.
        if (stored && !(which == kSwitchMute && exclusive)) {
          stored->clear();
          for (int j = 0; j < p->pi_Mode; ++j)
            if (SampleInfo* t = GetTrackByIndex(p, j); t && HasBit(t, which)) stored->insert(t);
        }
        for (int j = 0; j < p->pi_Mode; ++j)
          if (SampleInfo* t = GetTrackByIndex(p, j)) SetBit(t, which, false);
      }
    }
    Switched(p, which, undo);
    return 1;
  }
  SampleInfo* t = GetTrackByIndex(p, track);
  if (!t) return 0;
  if (undo) (void)HoldStateBefore(p);
  // The clicked track is cleared too. For solo this matters: PropagateTrackSolo returns at once on
  // a track already soloed, and would not reach the buses whose bits were just cleared.
  if (exclusive)
    for (int j = 0; j < p->pi_Mode; ++j)
      if (SampleInfo* s = GetTrackByIndex(p, j)) SetBit(s, which, false);
  if (which == kSwitchSolo) {
    PropagateTrackSolo(p, track, on, true, true);
  } else if (which == kSwitchMute) {
    (void)SetTrackMute(p, track, on ? 1 : 0);  // the other half of a linked pair with it
  } else {
    SetBit(t, which, on);
  }
  // The halves of a linked pair switch together.
  if (SampleInfo* partner = GetLinkedTrack(t); partner && which != kSwitchMute) SetBit(partner, which, on);
  Switched(p, which, undo);
  return 1;
}

void OnMuteButton(SctrlControl* control, ProjektInfo* p, int track, int, float value) {
  SampleInfo* t = IsArrangement(p) ? GetTrackByIndex(p, track) : nullptr;
  if (!t) return;
  bool exclusive = IsExclusiveStripClick(SctrlEventKeys());
  bool on = value > 0.5f;
  // Asked before the exclusive test, so that exclusive clicks are remembered as well.
  const bool twice = IsDoubleClick(&g_muteClick, p, track);
  if (!exclusive && twice && control && control->sc_window && control->sc_window->sw_focus == control) {
    // The first click has already acted by now. If it muted the track, the second would unmute it,
    // but the track stays muted instead and the mute leaves all others. If the first click unmuted
    // it, the second is an ordinary click.
    exclusive = HasBit(t, kSwitchMute);
    on = on || HasBit(t, kSwitchMute);
  }
  (void)SetTrackMixSwitch(p, track, on, kSwitchMute, exclusive, true);
}

void OnSoloButton(SctrlControl* control, ProjektInfo* p, int track, int, float value) {
  SampleInfo* t = IsArrangement(p) ? GetTrackByIndex(p, track) : nullptr;
  if (!t) return;
  bool exclusive = IsExclusiveStripClick(SctrlEventKeys());
  bool on = value > 0.5f;
  const bool twice = IsDoubleClick(&g_soloClick, p, track);
  if (!exclusive && twice && control && control->sc_window && control->sc_window->sw_focus == control) {
    // Unlike mute, a double click here is exclusive whatever the first click did, and a track that
    // is soloed at the second click stays soloed.
    exclusive = true;
    on = on || HasBit(t, kSwitchSolo);
  }
  (void)SetTrackMixSwitch(p, track, on, kSwitchSolo, exclusive, true);
}

void OnAutomationButton(SctrlControl*, ProjektInfo* p, int track, int, float value) {
  if (!IsArrangement(p) || !GetTrackByIndex(p, track)) return;
  (void)SetTrackMixSwitch(p, track, value > 0.5f, kSwitchAutomation, IsExclusiveStripClick(SctrlEventKeys()), true);
}

// Each control joins group base x 64 + slot, so control 201 (slot 9) with base 2 is in group 137
// on both strips. A negative b lets a alone join a group that exists, and a negative base takes
// a's index.
void LinkStripControls(ProjektInfo* p, int a, int b, int base) {
  ProjectMixer* m = GetProjectMixer(p);
  if (!m || a < 0) return;
  if (base < 0) base = a;
  for (const LinkSlot& s : LinkSlots()) {
    const int group = base * 64 + s.slot;
    if (SctrlControl* c = StripControl(m, a, s.id, s.column)) SctrlSetLink(c, group, SCTRL_LINK_RELATIVE);
    if (b < 0) continue;
    const uint32_t mode = s.id == 201 ? SCTRL_LINK_RELATIVE | SCTRL_LINK_INVERTED : SCTRL_LINK_RELATIVE;
    if (SctrlControl* c = StripControl(m, b, s.id, s.column)) SctrlSetLink(c, group, mode);
  }
  // Done in a second pass, when both strips have joined, so that no reference is captured from a
  // group still being put together.
  for (const LinkSlot& s : LinkSlots()) SctrlCaptureLinkReference(&m->window, base * 64 + s.slot, false);
}

void UnlinkStripControls(ProjektInfo* p, int a, int b) {
  ProjectMixer* m = GetProjectMixer(p);
  if (!m) return;
  for (const LinkSlot& s : LinkSlots())
    for (int t : {a, b})
      if (SctrlControl* c = StripControl(m, t, s.id, s.column)) SctrlSetLink(c, 0, 0);
}

int GetControlLinkGroup(ProjektInfo* p, int track, int id, int column, bool* inverted) {
  if (inverted) *inverted = false;
  SctrlControl* c = StripControl(GetProjectMixer(p), track, id, column);
  // Link numbers from 65000 up are not counted as strip groups, and 0 or less means no link.
  if (!c || c->sc_link <= 0 || c->sc_link >= 65000) return -1;
  if (inverted) *inverted = (c->sc_link_mode & SCTRL_LINK_INVERTED) != 0;
  return c->sc_link;
}

void OnStereoLinkButton(SctrlControl* c, ProjektInfo* p, int track, int, float value) {
  SampleInfo* t = IsArrangement(p) ? GetTrackByIndex(p, track) : nullptr;
  if (!t) return;

  const bool linked = value != 0.0f;
  const bool single = SingleColumn();
  // T and N are the two tracks to join. In the single-column layout N is the next track and T
  // carries the bit; otherwise N is the track before and carries it. The group bases are looked up
  // only in the single-column layout, where chains can grow.
  int T = track, N = -1, GT = -1, GN = -1;
  SampleInfo* first = nullptr;
  if (single) {
    N = track + 1;
    if (!GetTrackByIndex(p, N)) {
      (void)MarkMixModified(p);
      return;
    }
    GT = GroupBase(p, T);
    GN = GroupBase(p, N);
    first = t;
  } else {
    N = track - 1;
    first = N >= 0 ? GetTrackByIndex(p, N) : nullptr;
    if (!first) {
      (void)MarkMixModified(p);
      return;
    }
  }
  // A click is one undo step that holds the links it changed; a reset
  // that links the pairs (no button of its own) takes the step of the
  // whole reset.
  const bool step = c != nullptr && HoldStateBefore(p);
  if (linked) first->si_MixSettings.flags |= kMixStereoLink;
  else first->si_MixSettings.flags &= ~kMixStereoLink;
  if (linked) {
    // Without a group on either side a new one starts at T; if only N has one, T joins it.
    // Otherwise N's chain is renumbered to T's base: linking 1 to 2 with groups 0-1 (base 0) and
    // 2-3 (base 2) moves 2 and 3 to base 0 and stops at 4.
    if (GT < 0 && GN < 0) {
      LinkStripControls(p, T, N, T);
    } else if (GT < 0) {
      LinkStripControls(p, T, -1, GN);
    } else {
      for (int j = N; j < p->pi_Mode; ++j) {
        if (j != N && (GN < 0 || GroupBase(p, j) != GN)) break;
        LinkStripControls(p, j, -1, GT);
      }
    }
  } else if (single && T < N && GT >= 0 && GT == GN) {
    // Splits the chain between T and N. With 0 to 3 in base 0, unlinking at 1 leaves 0 and 1 there
    // and moves 2 and 3 to base 2. A side that would be left with one track is unlinked, as a
    // group of one links nothing.
    if (GroupBase(p, T - 1) != GT) UnlinkStripControls(p, T, -1);
    if (GroupBase(p, N + 1) == GT) {
      for (int j = N; j < p->pi_Mode && GroupBase(p, j) == GT; ++j) LinkStripControls(p, j, -1, N);
    } else {
      UnlinkStripControls(p, N, -1);
    }
  } else {
    UnlinkStripControls(p, T, N);
  }
  (void)MarkMixModified(p);
  if (step) (void)RecordArrangementStep(p, ArrStepText{kMixerUndoText, "Switch/Control"});
}

void RelinkStripsFromTracks(ProjektInfo* p) {
  if (!IsArrangement(p)) return;
  const bool single = SingleColumn();
  for (int j = 0; j + 1 < p->pi_Mode; ++j) {
    SampleInfo* t = GetTrackByIndex(p, j);
    if (!t || !(t->si_MixSettings.flags & kMixStereoLink)) continue;
    // Outside the single-column layout pairs start at even tracks, so a link bit on an odd one is
    // passed over.
    if (!single && j % 2 != 0) continue;
    // Going upwards lets chains form again: with bits on 0 and 1, track 0 links 0 and 1 under base
    // 0, then track 1 finds that base and brings in 2. The other call passes the tracks in the
    // order OnStereoLinkButton does, so the same strip gets the inverted pan.
    const int base = GroupBase(p, j);
    if (base >= 0) LinkStripControls(p, j + 1, -1, base);
    else LinkStripControls(p, single ? j : j + 1, single ? j + 1 : j, single ? j : j + 1);
  }
  UpdateStereoLinkButtons(p);
}

void UpdateStereoLinkButtons(ProjektInfo* p) {
  ProjectMixer* m = GetProjectMixer(p);
  if (!m || !IsArrangement(p)) return;
  const bool single = SingleColumn();
  for (int j = 0; j < p->pi_Mode; ++j) {
    SctrlControl* b = StripControl(m, j, 300, 0);
    // The track that carries the bit for this button, chosen as in OnStereoLinkButton: the track
    // itself in the single-column layout, else the one before. The two have to agree or the lamp
    // shows another pair's link.
    const SampleInfo* owner = GetTrackByIndex(p, single ? j : j - 1);
    if (!b) continue;
    const int v = owner && (owner->si_MixSettings.flags & kMixStereoLink) ? 1 : 0;
    if (b->sc_variant != v) {
      b->sc_variant = v;
      SctrlInvalidate(b);
    }
  }
}

}  // namespace rx
