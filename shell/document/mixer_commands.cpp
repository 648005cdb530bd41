#include "shell/document/mixer_commands.h"

#include <algorithm>
#include <utility>

#include "effects/compute/playback_visualisation.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_tracks.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/track_state.h"
#include "engine/edit/arr_clip.h"
#include "engine/mixing/object_placement.h"
#include "engine/mixing/object_render.h"
#include "engine/mixing/track_mix.h"
#include "engine/mixing/track_slots.h"
#include "engine/edit/edit_notify.h"
#include "engine/recording/record_transport.h"
#include "engine/project/project_io.h"
#include "engine/services/mix_state.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/track_meters.h"
#include "platform/ui/menu/cmdui.h"
#include "shell/document/device_commands.h"
#include "shell/document/track_fold_commands.h"
#include "engine/edit/object_rules.h"
#include "shell/services/project_view.h"
#include "shell/view/header_clicks.h"
#include "shell/view/track_switches.h"
#include "shell/view/vel4_view.h"
#include "shell/view/lane_buttons.h"
#include "shell/view/section.h"

namespace rx {

namespace {

bool IsVirtual(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }

SampleInfo* CurrentTrack(ProjektInfo* p) {
  if (!IsVirtual(p)) return nullptr;
  return GetTrackByIndex(p, GetCurrentTrack(p));
}

// Which channels of its source an object plays is told by the mix's two
// channel-off bits of the flag word. Bits 19 and 20 of that word are the
// mix's phase inversion and bit 18 its channel swap: a channel choice or an
// effects switch written there would be heard as something else, and saved
// projects keep those bits with the mix's meaning.
constexpr uint32_t kChannelOffBits = kObjLeftOff | kObjRightOff;
enum class ChannelChoice { kBoth, kLeftOnly, kRightOnly };
uint32_t ChannelOffBitsFor(ChannelChoice c) {
  switch (c) {
    case ChannelChoice::kLeftOnly: return kObjRightOff;
    case ChannelChoice::kRightOnly: return kObjLeftOff;
    case ChannelChoice::kBoth: break;
  }
  return 0;
}
ChannelChoice ChoiceOfCommand(uint32_t id) {
  return id == 34457 ? ChannelChoice::kLeftOnly : id == 34458 ? ChannelChoice::kRightOnly : ChannelChoice::kBoth;
}
// The undo step of an object's switches.
constexpr ArrStepText kStepObjectSwitch{584, "Switch/Control"};
// The track's second input switch (a bus track never carries it).
constexpr uint32_t kTrackSecondInput = 0x80000000u;
constexpr uint32_t kCmdMuteOrSecondInputOff = 33901, kCmdMuteAll = 39701, kCmdSoloAll = 39702;
constexpr uint32_t kCmdBusClosed = 39757;
constexpr uint32_t kCmdCopyTrackFx = 33882, kCmdPasteTrackFx = 33883, kCmdResetTrackFx = 33887;

// Mutes the current track, or, while its second input switch is on, turns
// the mute off and that switch with it.
int MuteOrSecondInputOff(ProjektInfo* p, int current) {
  SampleInfo* t = CurrentTrack(p);
  if (t == nullptr) return 0;
  if ((t->si_TrackFlags & kTrackSecondInput) == 0) return SwitchTrackMute(p, current, false, 1, true) >= 0 ? 1 : 0;
  const int done = SwitchTrackMute(p, current, false, 0, true);
  if (done < 0) return 0;
  t->si_TrackFlags &= ~kTrackSecondInput;
  if (SampleInfo* partner = GetLinkedTrack(t)) partner->si_TrackFlags &= ~kTrackSecondInput;
  return 1;
}

template <class Visit>
int ForSelectedObjects(ProjektInfo* p, Visit visit) {
  int n = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if ((o->ple_Flags & kObjectSelected) == 0) continue;
      visit(o);
      ++n;
    }
  }
  return n;
}

int ToggleBusKind(ProjektInfo* p, uint32_t kind) {
  SampleInfo* t = CurrentTrack(p);
  if (t == nullptr) return 0;
  if ((t->si_TrackFlags & kind) != 0) {
    t->si_TrackFlags &= ~kind;
  } else {
    if (!CheckBusCountLimit(CountTracksWithState(p, kind) + 1, kind)) return 0;
    t->si_TrackFlags |= kind;
    t->si_TrackFlags &= ~0x80000000u;
  }
  ++p->pi_ChangeCount;
  (void)RefreshProjectWindow(p, 1);
  return 1;
}

// One choice for all the selected objects, as one undo step: the first
// selected object decides whether the choice goes on or back to both
// channels.
int SetChannelChoice(ProjektInfo* p, ChannelChoice choice) {
  const PlayListEntry* first = FindSelectedObject(p);
  if (first == nullptr) return 0;
  const uint32_t wanted = ChannelOffBitsFor(choice);
  const bool back = wanted != 0 && (first->ple_Flags & kChannelOffBits) == wanted;
  const uint32_t bits = back ? 0u : wanted;
  bool changes = false;
  ForSelectedObjects(p, [&](PlayListEntry* o) { changes = changes || (o->ple_Flags & kChannelOffBits) != bits; });
  // Nothing to change takes no undo step the user would have to step over.
  if (!changes) return 1;
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  ForSelectedObjects(p, [&](PlayListEntry* o) {
    o->ple_Flags = (o->ple_Flags & ~kChannelOffBits) | bits;
    o->ple_Changed = 1;
  });
  ++p->pi_ChangeCount;
  (void)RefreshProjectWindow(p, 0);
  (void)step.Commit(kStepObjectSwitch);
  return 1;
}

// The track span [first, end) the active pane shows, as the layout reads it.
std::pair<int, int> VisibleTrackSpan(const ProjektInfo* p) {
  const int pane = std::clamp(p->pi_ActiveDisplay, 0, 2);
  int first = p->pi_VisibleStartChannels[pane], end = p->pi_VisibleEndChannels[pane];
  if (first < 0 || first >= p->pi_Mode) first = 0;
  if (end <= first || end > p->pi_Mode) end = p->pi_Mode;
  return {first, end};
}

// The section of the active pane moves a track at a time towards the track
// until it is in it, or until it stops moving at the end of the tracks.
void BringTrackIntoSight(ProjektInfo* p, int index) {
  for (int guard = 0; guard <= p->pi_Mode; ++guard) {
    const std::pair<int, int> before = VisibleTrackSpan(p);
    if (index >= before.first && index < before.second) return;
    if (index >= before.second) ScrollValuesPageDown(p, 1);
    else ScrollValuesPageUp(p, 1);
    if (VisibleTrackSpan(p) == before) return;
  }
}

}  // namespace

bool IsMixerCommand(uint32_t id) {
  switch (id) {
    case 33830: case 33831: case 33832: case 33833: case 33962: case 33868:
    case 34456: case 34457: case 34458: case 39920:
    case 33818: case 33819: case 33820: case 33821: case 33827: case 39731:
    case 33828: case 33829: case 33369: case 33370: case 33371: case 33372:
    case 33822: case 33823: case 33874:
    case kCmdMuteOrSecondInputOff: case kCmdMuteAll: case kCmdSoloAll: case kCmdBusClosed:
    case kCmdCopyTrackFx: case kCmdPasteTrackFx: case kCmdResetTrackFx:
      return true;
    default:
      return false;
  }
}

bool MixerCommandRule(ProjektInfo* p, uint32_t id, CCmdUI* ui, bool virtualWithOption) {
  auto check = [ui](bool on) {
    if (ui != nullptr) ui->SetCheck(on ? 1 : 0);
  };
  SampleInfo* t = CurrentTrack(p);
  switch (id) {
    case 33819: check(t != nullptr && (t->si_MixFlags & kTrackMute) != 0); return virtualWithOption;
    case 33820: check(t != nullptr && (t->si_MixFlags & kTrackSolo) != 0); return virtualWithOption;
    case 33818: check(t != nullptr && (t->si_MixFlags & kTrackStateLocked) != 0); return virtualWithOption;
    case 33821: check(t != nullptr && (t->si_MixFlags & (kTrackArmed | 0x10000000u)) != 0); return virtualWithOption;
    case 33827: return virtualWithOption;
    // "Master as the source": checked while the analysers follow the master.
    case 33868: check(GetVisualisationSource(p) == -1); return true;
    case kCmdMuteOrSecondInputOff:
      check(t != nullptr && (t->si_MixFlags & (kTrackMute | kTrackSolo)) == kTrackMute &&
            (t->si_TrackFlags & kTrackSecondInput) != 0);
      return virtualWithOption;
    case kCmdMuteAll: case kCmdSoloAll: return virtualWithOption;
    // Pasting needs copied settings.
    case kCmdPasteTrackFx: return PasteTrackMixFromClipboard(nullptr, nullptr) == 1;
    case kCmdBusClosed:
      check(t != nullptr && (t->si_TrackFlags & kBusClosed) != 0);
      return t != nullptr && (t->si_TrackFlags & (kBusSubmix | kBusAux)) != 0;
    case 33823: {
      const SampleInfo* first = IsVirtual(p) ? GetTrackByIndex(p, 0) : nullptr;
      check(first != nullptr && (first->si_MixFlags & kTrackVolumeEnvelopeShown) != 0);
      return IsVirtual(p);
    }
    case 33822: check(t != nullptr && (t->si_MixFlags & kTrackPanEnvelopeShown) != 0); return IsVirtual(p);
    case 33874: check(IsBusHidingOn(p)); return HasBusTracks(p);
    case 33828: return virtualWithOption && GetCurrentTrack(p) + 1 < p->pi_Mode;
    case 33829: return virtualWithOption && GetCurrentTrack(p) > 0;
    case 33830: check(t != nullptr && (t->si_TrackFlags & kBusSubmix) != 0); return t != nullptr;
    case 33831: check(t != nullptr && (t->si_TrackFlags & kBusAux) != 0); return t != nullptr;
    case 33369: case 33370: case 33371: case 33372: {
      static constexpr int kModes[] = {8, 4, 1, 2};
      check(t != nullptr && t->si_InputMode == kModes[id - 33369]);
      return true;
    }
    case 34456: case 34457: case 34458: case 39920: {
      const PlayListEntry* o = IsVirtual(p) ? FindSelectedObject(p) : nullptr;
      if (o != nullptr && id != 39920) check((o->ple_Flags & kChannelOffBits) == ChannelOffBitsFor(ChoiceOfCommand(id)));
      if (o != nullptr && id == 39920) check((o->ple_Flags1 & kObjectEffectsOff) != 0);
      return o != nullptr;
    }
    default:
      return true;
  }
}

int RunMixerCommand(ProjektInfo* p, uint32_t id) {
  const int current = GetCurrentTrack(p);
  switch (id) {
    case 33832: return AddTracks(p, kAddTracksSubmix | 0x18, 1) != nullptr ? 1 : 0;
    case 33833: return AddTracks(p, kAddTracksAux | 0x18, 1) != nullptr ? 1 : 0;
    case 33962: return AddTracks(p, kAddTracksDefaultSetUp | 0x18, 1) != nullptr ? 1 : 0;
    case 33830: return ToggleBusKind(p, kBusSubmix);
    case 33831: return ToggleBusKind(p, kBusAux);
    case 33868:
      SetVisualisationSource(-1);
      return 1;
    case 34456: case 34457: case 34458: return SetChannelChoice(p, ChoiceOfCommand(id));
    case 39920: {
      // One undo step, as the object's other switches take: Ctrl+Z turns
      // the effects back on (or off). They are switched off in the switch
      // word, where the mix looks (the flag word's bit 18 would swap the
      // channels instead).
      if (FindSelectedObject(p) == nullptr) return 0;
      ArrangementEditStep step;
      if (!step.Begin(p)) return 0;
      (void)ForSelectedObjects(p, [](PlayListEntry* o) {
        o->ple_Flags1 ^= kObjectEffectsOff;
        o->ple_Changed = 1;
      });
      ++p->pi_ChangeCount;
      (void)RefreshProjectWindow(p, 0);
      (void)step.Commit(kStepObjectSwitch);
      return 1;
    }
    // As the header's switches: with the partner, the indicators and an
    // undo step.
    case 33819: return SwitchTrackMute(p, current, false, -1, true) >= 0 ? 1 : 0;
    case 33820: return SwitchTrackSolo(p, current, false, -1, true) >= 0 ? 1 : 0;
    case 33827: return SwitchTrackSolo(p, current, true, -1, true) >= 0 ? 1 : 0;
    // The track effect settings: copied to the mixer's clipboard, pasted
    // onto the current track (which keeps its aux sends), or reset.
    case kCmdCopyTrackFx: {
      SampleInfo* t = CurrentTrack(p);
      if (t == nullptr) return 0;
      CopyTrackMixToClipboard(p, t);
      return 1;
    }
    case kCmdPasteTrackFx: case kCmdResetTrackFx: {
      SampleInfo* t = CurrentTrack(p);
      if (t == nullptr) return 0;
      if (id == kCmdPasteTrackFx) {
        if (PasteTrackMixFromClipboard(p, t) != 2) return 0;
      } else {
        ResetTrackMix(p, t);
      }
      ++p->pi_ChangeCount;
      (void)RefreshProjectWindow(p, 0);
      return 1;
    }
    case kCmdMuteOrSecondInputOff: return MuteOrSecondInputOff(p, current);
    // Every track: the mutes go (their pattern kept) or the kept pattern
    // comes back; the solos the same.
    case kCmdMuteAll: return IsVirtual(p) && SwitchTrackMute(p, kAllTracks, false, -1, true) >= 0 ? 1 : 0;
    case kCmdSoloAll: return IsVirtual(p) && SwitchTrackSolo(p, kAllTracks, false, -1, true) >= 0 ? 1 : 0;
    case kCmdBusClosed: {
      SampleInfo* t = CurrentTrack(p);
      if (t == nullptr || (t->si_TrackFlags & (kBusSubmix | kBusAux)) == 0) return 0;
      t->si_TrackFlags ^= kBusClosed;
      UpdateMixerAll(p);
      return 1;
    }
    // "Lock" switches the current track; "Lock all" every other track,
    // so that only the current one stays open to edits (or all open again).
    case 33818: return SwitchTrackLock(p, current, LockScope::kThisTrack, true) >= 0 ? 1 : 0;
    case 39731: return SwitchTrackLock(p, current, LockScope::kOtherTracks, true) >= 0 ? 1 : 0;
    case 33821:
      if (GetTrackByIndex(p, current) == nullptr) return 0;
      ToggleRecordArm(p, current, 0, -1);
      UpdateMuteSoloIndicators(p);
      return 1;
    case 33823: {
      // The first two tracks (a linked pair's halves) end in one state.
      const int state = SetTrackEnvelopeVisible(p, 0, -1);
      if (state < 0) return 0;
      const SampleInfo* second = GetTrackByIndex(p, 1);
      if (second != nullptr && ((second->si_MixFlags & kTrackVolumeEnvelopeShown) != 0) != (state == 1)) {
        (void)SetTrackEnvelopeVisible(p, 1, -1);
      }
      DrawWindowButtons(p, nullptr);
      return 1;
    }
    case 33822: return TogglePanEnvelope(p, current) >= 0 ? 1 : 0;
    case 33874:
      if (!HasBusTracks(p)) return 0;
      SetBusHiding(p, !IsBusHidingOn(p));
      return 1;
    case 33828: case 33829: {
      if (!IsVirtual(p)) return 0;
      // A folded track shows no lane to work in: the step passes over it.
      const int step = id == 33828 ? 1 : -1;
      int next = current + step;
      while (next >= 0 && next < p->pi_Mode && QueryTrackFoldState(p, GetTrackByIndex(p, next), 0)) next += step;
      if (next < 0 || next >= p->pi_Mode) return 0;
      SelectCurrentTrack(p, next, 0, 0);
      BringTrackIntoSight(p, next);
      (void)RefreshProjectWindow(p, 0);
      return 1;
    }
    case 33369: case 33370: case 33371: case 33372: {
      static constexpr int kModes[] = {8, 4, 1, 2};
      SampleInfo* t = CurrentTrack(p);
      if (t == nullptr) return 0;
      const int mode = kModes[id - 33369];
      if (t->si_InputMode == mode) return 1;
      // The channels recorded are part of the arrangement: Undo brings the
      // choice before back.
      ArrangementEditStep undoStep;
      if (!undoStep.Begin(p)) return 0;
      t->si_InputMode = mode;
      // A playing track's effects take the input as it now comes.
      if (ProjectMixPlays(p)) PrepareTrackChainsForPlay(p, t);
      ReopenMonitoredInputs(p, current);
      NotifyPositionChanged(p, 0, 17, 0);
      (void)RefreshProjectWindow(p, 5);
      ++p->pi_ChangeCount;
      (void)undoStep.Commit(kTrackRoutingStep, kTrackRoutingMergeKey);
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace rx
