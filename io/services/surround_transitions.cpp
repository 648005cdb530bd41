#include "io/services/surround_transitions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/edit/arr_clip.h"
#include "engine/edit/arr_crossfade.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/marker_list.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/fade_envelopes.h"
#include "engine/mixing/setup_publish.h"
#include "engine/mixing/surround_setup.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/object_positions.h"
#include "engine/services/automation_store.h"
#include "engine/services/cd_markers.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/project_engine.h"
#include "engine/storage/envelope_range.h"
#include "io/services/surround_transition_file.h"
#include "io/surround/surround_switch.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/services/mix_state.h"
#include "engine/storage/filedialogs.h"
#include "platform/base/files.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {

// A transition file is a few hundred lines; anything far larger is no
// transition and is not read into memory.
constexpr size_t kMostFileBytes = 4u << 20;

// The save dialog's title ("save patch") and filter.
constexpr int kSaveTransitionTitle = 20029;
constexpr int kTransitionFilter = 20047;

constexpr ArrStepText kTransitionStep{0, "Surround transition"};
constexpr ArrStepText kCopyTransitionStep{0, "Apply surround transition to all other"};

// Which lane of which object each list of the file fills; the outgoing
// object's lists run backwards in time.
struct ListTarget {
  bool outgoing;
  int32_t lane;
};
constexpr ListTarget kListTargets[kTransitionListCount] = {
    {true, kOutPathXCurveLane}, {true, kOutPathYCurveLane}, {false, kInPathXCurveLane},
    {false, kInPathYCurveLane}, {true, kFadeOutCurveLane},  {false, kFadeInCurveLane},
};

// The object that fades out under `object`: its predecessor, when it still
// sounds where the object starts.
PlayListEntry* OutgoingObject(PlayListEntry* object) {
  PlayListEntry* prev = ListPrevAs(object);
  return prev != nullptr && prev->ple_EndZeit >= object->ple_StartZeit ? prev : nullptr;
}

SampleInfo* TrackOf(ProjektInfo* project, PlayListEntry* object, int32_t* index) {
  *index = -1;
  if (LocateObjectInProject(project, object, index) == nullptr) return nullptr;
  return GetTrackByIndex(project, *index);
}

bool IsTransitionExtension(std::string_view ext) {
  return ext.size() == 3 && std::tolower(static_cast<unsigned char>(ext[0])) == 's' &&
         std::tolower(static_cast<unsigned char>(ext[1])) == 'u' && std::tolower(static_cast<unsigned char>(ext[2])) == 't';
}

// The file name without folder and ".sut" (in any case, as the preset list
// takes it); empty when the path has either missing. A lane keeps 29
// characters.
std::string TransitionName(const char* path) {
  const std::string p = path;
  const size_t slash = p.find_last_of("/\\");
  const size_t dot = p.rfind('.');
  if (slash == std::string::npos || dot == std::string::npos || dot <= slash ||
      !IsTransitionExtension(std::string_view(p).substr(dot + 1)))
    return {};
  return p.substr(slash + 1, std::min<size_t>(dot - slash - 1, kInlineNameSize - 1));
}


void NameLane(RubberBand* lane, const std::string& name) {
  std::memset(lane->laneName, 0, sizeof lane->laneName);
  std::memcpy(lane->laneName, name.data(), std::min(name.size(), sizeof lane->laneName - 1));
}

// The envelopes the mix reads follow the curves just written.
void Rebuild(ProjektInfo* project, PlayListEntry* object, PlayListEntry* outgoing) {
  (void)UpdateObjectFadeEnvelope(object, kFadeInEnvelopeLane);
  object->ple_Changed = 1;
  if (outgoing != nullptr) {
    (void)UpdateObjectFadeEnvelope(outgoing, kFadeOutEnvelopeLane);
    outgoing->ple_Changed = 1;
  }
  RedrawArrangement(project);
}

bool HasActiveLane(PlayListEntry* object, int32_t lane) {
  const RubberBand* l = FindAutomationLane(object, lane, false);
  return l != nullptr && (l->laneFlags & kLaneFlagged) != 0;
}

// An object without a transition has nothing to remove: rebuilding its
// envelopes would only hang empty lanes on it, and the user would get a
// step that changes nothing.
bool CarriesTransition(PlayListEntry* object, PlayListEntry* outgoing) {
  if (HasActiveLane(object, kInPathXEnvelopeLane)) return true;
  for (const ListTarget& target : kListTargets) {
    PlayListEntry* owner = target.outgoing ? outgoing : object;
    if (owner != nullptr && HasActiveLane(owner, target.lane)) return true;
  }
  return false;
}

int RemoveTransition(ProjektInfo* project, PlayListEntry* object) {
  PlayListEntry* outgoing = OutgoingObject(object);
  if (!CarriesTransition(object, outgoing)) return kTransitionNothing;
  for (const ListTarget& target : kListTargets) {
    if (RubberBand* lane = FindAutomationLane(target.outgoing ? outgoing : object, target.lane, false)) {
      lane->laneFlags &= ~kLaneFlagged;
      FreeEnvelopePoints(lane);
    }
  }
  Rebuild(project, object, outgoing);
  return kTransitionApplied;
}

// The envelopes of the first two tracks each list feeds when a transition
// is read back to be edited, and that the export writes: track 1 is the
// outgoing source.
struct TrackListTarget {
  int track;
  int envelope;
  bool volume;
};
constexpr TrackListTarget kTrackTargets[kTransitionListCount] = {
    {0, 1, false}, {0, 3, false}, {1, 1, false}, {1, 3, false}, {0, 0, true}, {1, 0, true},
};


// The transition laid out on tracks 1 and 2 from the project's start, the
// way the export takes it, so that it can be reshaped and written again.
int ReadIntoFirstTracks(ProjektInfo* project, const SurroundTransitionText& text, const std::string& name) {
  SampleInfo* tracks[2] = {GetTrackByIndex(project, 0), GetTrackByIndex(project, 1)};
  if (tracks[0] == nullptr || tracks[1] == nullptr) return kTransitionNothing;
  const int64_t length = TransitionSamples(project);
  const ArrangementEditHooks& view = GetArrangementEditHooks();
  // Both tracks play through the panner with their paths automated, panned
  // as objects are; the set-ups change whole, as the mix may be playing them.
  for (int i = 0; i < 2; ++i) {
    SurroundSetup* setup = GetTrackSurroundSetup(&tracks[i]->si_MixSettings);
    EditSurroundSetup(setup, [](SurroundSetup& next) { SetObjectSurroundDefaults(&next); });
    (void)GetSurroundExtra(setup, 1);
    // The curves the transition lays on the track are there to be reshaped.
    if (view.showTrackEnvelope) view.showTrackEnvelope(project, i);
  }
  tracks[0]->si_MixFlags |= 0x40050000u;
  tracks[1]->si_MixFlags |= 0x40040000u;
  // The second track joins through the project's surround mode, which
  // makes its rear filter for the rate before the mix sees the flag.
  (void)SwitchSurroundMode(project, 1);
  for (int i = 0; i < kTransitionListCount; ++i) {
    const TransitionList& list = text.lists[i];
    if (!list.present) continue;
    const TrackListTarget& target = kTrackTargets[i];
    RubberBand* envelope = &tracks[target.track]->si_Envelopes[target.envelope];
    FreeEnvelopePoints(envelope);
    NameLane(envelope, name);
    for (const TransitionPoint& p : list.points) {
      // The export kept the volumes at 2/3 of their range.
      const double v = target.volume ? p.v * 1.5 : p.v;
      (void)AddLanePoint(envelope, static_cast<int64_t>(p.t * static_cast<double>(length)),
                         static_cast<float>(v * 65536.0 - 32768.0));
    }
  }
  // The panes show the transition's length from the start.
  if (view.showSection) {
    view.showSection(project, 0, length);
  } else {
    ViewMapping& first = tracks[0]->si_Views[0];
    first.vm_First = 0;
    first.vm_Last = length;
  }
  // Two full sources summed would clip where the paths meet.
  if (MasterMixState* master = GetMasterMixState(project, true)) {
    master->volumeFactor[0] = 2.0f / 3.0f;
    master->volumeFactor[1] = 2.0f / 3.0f;
  }
  RedrawArrangement(project);
  return kTransitionApplied;
}

// A fade-in that overlapped the predecessor becomes the default crossfade
// again, and the object with everything after it moves right by the old
// fade-in, so that the two no longer lie over each other.
void ResetCrossfade(ProjektInfo* project, PlayListEntry* object) {
  const int64_t b = object->ple_FadeIn;
  if (b <= 0) return;
  int32_t index = -1;
  SampleInfo* track = TrackOf(project, object, &index);
  object->ple_FadeIn = static_cast<int32_t>(
      static_cast<double>(project->pi_Rate) * GetFxOptionWords().crossfadeMs * 0.001);
  (void)UpdateObjectDerivedPositions(object, 0x10, 0);
  const int64_t from = AlignToCdFrame(project, object->ple_StartZeit, false);
  for (PlayListEntry* o = object; o != nullptr; o = ListNextAs(o)) {
    ShiftObject(o, b);
    o->ple_Changed = 1;
  }
  if (index == 0) {
    for (auto* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m != nullptr; m = ListNextAs(m)) {
      if (!IsCdTrackMarker(m) && !IsCdSubIndexMarker(m) && !IsCdPauseMarker(m)) continue;
      if (m->ml_Position < from) continue;
      m->ml_Position += b;
      if (m->ml_End >= from) m->ml_End += b;
    }
  }
  if (track != nullptr) UpdateTrackObjectFades(project, track);
  const PlayListEntry* last = track != nullptr ? ListLastAs<PlayListEntry>(&track->si_Objects) : nullptr;
  if (last != nullptr && last->ple_EndZeit > project->pi_Length) project->pi_Length = last->ple_EndZeit;
}

// The lane takes the source's flags, name and points; its own list bits
// stay, since they tell how the lane itself is held.
constexpr uint32_t kLaneHoldingBits = kLaneInGenericList | kLaneEmbedded;
bool CopyLane(RubberBand* to, const RubberBand* from) {
  FreeEnvelopePoints(to);
  to->laneFlags = (to->laneFlags & kLaneHoldingBits) | (from->laneFlags & ~kLaneHoldingBits);
  std::memcpy(to->laneName, from->laneName, sizeof to->laneName);
  return CopyEnvelopePoints(*from, *to);
}

// Gives `to` the lanes of `from` in `ids`, when `to` already carries the
// first of them that `from` has: an object without a transition gets none.
bool CopyLaneGroup(PlayListEntry* to, PlayListEntry* from, const int32_t (&ids)[3]) {
  bool first = true, changed = false;
  for (const int32_t id : ids) {
    const RubberBand* source = FindAutomationLane(from, id, false);
    if (source == nullptr) continue;
    if (first && !HasActiveLane(to, id)) return false;
    first = false;
    if (RubberBand* target = FindAutomationLane(to, id, true)) {
      (void)CopyLane(target, source);
      changed = true;
    }
  }
  return changed;
}

template <typename Fn>
int AsStep(ProjektInfo* project, ArrStepText text, Fn&& change) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  // Without an object there is nothing to take a step for: the history
  // stays as it is.
  int32_t trackIndex = -1;
  PlayListEntry* object = FindSelectedTrackObject(project, &trackIndex, 0);
  if (object == nullptr) return 0;
  ArrangementEditStep step;
  if (!step.Begin(project)) return 0;
  const int r = change(object);
  if (r == kTransitionDamaged) {
    (void)step.Fail("The surround transition file is damaged: it holds no transition, or a point of it is not "
                    "two numbers. Nothing was changed.");
    return 0;
  }
  if (r != kTransitionApplied) {
    step.Discard();
    return 0;
  }
  ++project->pi_ChangeCount;
  return step.Commit(text) ? 1 : 0;
}

}  // namespace

int ReadSurroundTransition(ProjektInfo* project, PlayListEntry* object, const char* path) {
  if (project == nullptr || object == nullptr) return kTransitionNothing;
  if (path == nullptr) return RemoveTransition(project, object);
  // The size is asked before reading: a file far larger than any
  // transition (a damaged disk, a renamed recording) is never read whole.
  const bool tooLarge = platform::FileSize(path) > static_cast<int64_t>(kMostFileBytes);
  std::string bytes;
  if (!tooLarge && !platform::ReadWholeFile(path, bytes)) return kTransitionNothing;
  if (GetTrackByIndex(project, 1) == nullptr || project->pi_Length == 0) return kTransitionNothing;
  SurroundTransitionText text;
  if (tooLarge || bytes.size() > kMostFileBytes || !ParseSurroundTransition(bytes, &text)) return kTransitionDamaged;

  const std::string name = TransitionName(path);
  if (ShellOptionValue(kOptionSaveSurroundTransitions) != 0 && ::GetKeyState(VK_SHIFT) < 0)
    return ReadIntoFirstTracks(project, text, name);

  PlayListEntry* outgoing = OutgoingObject(object);
  for (int i = 0; i < kTransitionListCount; ++i) {
    const TransitionList& list = text.lists[i];
    PlayListEntry* owner = kListTargets[i].outgoing ? outgoing : object;
    RubberBand* lane = list.present ? FindAutomationLane(owner, kListTargets[i].lane, true) : nullptr;
    if (lane == nullptr) continue;
    FreeEnvelopePoints(lane);
    NameLane(lane, name);
    for (const TransitionPoint& p : list.points) {
      const double t = kListTargets[i].outgoing ? 1.0 - p.t : p.t;
      if (AddLanePoint(lane, static_cast<int64_t>(t * 32768.0), static_cast<float>(p.v * 32768.0)) != nullptr)
        lane->laneFlags |= kLaneFlagged;
    }
  }

  // A short fade-in would hurry the paths: it takes the transition's
  // length, as far as the predecessor reaches.
  object->ple_FadeShape[0] = 100;
  if (object->ple_FadeIn < project->pi_Rate) {
    int64_t g = TransitionSamples(project);
    if (outgoing != nullptr) g = std::min(g, outgoing->ple_EndZeit - object->ple_StartZeit);
    // Without a predecessor nothing else bounds it: a fade-in reaching past
    // the object's fade-out would be a fade the object cannot play, and a
    // later crossfade reset would push the track right by all of it.
    g = std::min(g, object->ple_EndZeit - object->ple_StartZeit - std::max<int64_t>(object->ple_FadeOut, 0));
    if (g > object->ple_FadeIn) SetObjectFadeInLength(object, g - object->ple_FadeIn, 1, 0);
  }
  if (outgoing != nullptr) outgoing->ple_FadeShape[1] = 100;
  int32_t index = -1;
  if (SampleInfo* track = TrackOf(project, object, &index)) UpdateTrackObjectFades(project, track);
  Rebuild(project, object, outgoing);
  return kTransitionApplied;
}

int ApplySurroundTransition(ProjektInfo* project, int index, PlayListEntry* object) {
  if (project == nullptr) return kTransitionNothing;
  if (object == nullptr) {
    int32_t trackIndex = -1;
    object = FindSelectedTrackObject(project, &trackIndex, 0);
  }
  if (object == nullptr) return kTransitionNothing;
  if (index >= 0) {
    char name[260] = {};
    if (BuildPresetMenu(nullptr, "*.sut", name, sizeof name, index, 0, "", nullptr) != 1) return kTransitionNothing;
    if (!IsBarePresetName(name)) return kTransitionNothing;
    const std::string path = ListedPresetPath(GetPresetFolder(""), name, "sut");
    return ReadSurroundTransition(project, object, path.c_str());
  }
  int r = ReadSurroundTransition(project, object, nullptr);
  // The crossfade is reset also where there was no transition to remove;
  // with neither, nothing changed.
  if (index == -2 && object->ple_FadeIn > 0) {
    ResetCrossfade(project, object);
    RedrawArrangement(project);
    r = kTransitionApplied;
  }
  return r;
}

int ChooseSurroundTransition(ProjektInfo* project, int index) {
  return AsStep(project, kTransitionStep,
                [&](PlayListEntry* object) { return ApplySurroundTransition(project, index, object); });
}

int CopyTransitionToAll(ProjektInfo* project) {
  if (project == nullptr) return kTransitionNothing;
  int32_t trackIndex = -1;
  PlayListEntry* current = FindSelectedTrackObject(project, &trackIndex, 0);
  if (current == nullptr) return kTransitionNothing;
  PlayListEntry* before = ListPrevAs(current);
  static constexpr int32_t kIncoming[3] = {kInPathXCurveLane, kInPathYCurveLane, kFadeInCurveLane};
  static constexpr int32_t kOutgoing[3] = {kOutPathXCurveLane, kOutPathYCurveLane, kFadeOutCurveLane};
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (PlayListEntry* x = ListFirstAs<PlayListEntry>(&t->si_Objects); x != nullptr; x = ListNextAs(x)) {
      bool changed = x != current && CopyLaneGroup(x, current, kIncoming);
      if (before != nullptr && x != before) changed = CopyLaneGroup(x, before, kOutgoing) || changed;
      // The others' envelopes follow their curves already; rebuilding them
      // would only hang empty lanes on objects without fades of their own.
      if (!changed) continue;
      (void)UpdateObjectFadeEnvelope(x, kFadeInEnvelopeLane);
      (void)UpdateObjectFadeEnvelope(x, kFadeOutEnvelopeLane);
      x->ple_Changed = 1;
    }
  }
  RedrawArrangement(project);
  return kTransitionApplied;
}

int ChooseCopyTransitionToAll(ProjektInfo* project) {
  return AsStep(project, kCopyTransitionStep, [&](PlayListEntry*) { return CopyTransitionToAll(project); });
}

int WriteSurroundTransition(ProjektInfo* project) {
  if (project == nullptr || project->pi_Length <= 0) return 0;
  SampleInfo* first = GetTrackByIndex(project, 0);
  SampleInfo* second = GetTrackByIndex(project, 1);
  if (first == nullptr || second == nullptr) return 0;
  if ((first->si_MixFlags & kTrackSurround) == 0 || (second->si_MixFlags & kTrackSurround) == 0) return 0;

  std::string folder = GetPresetFolder("");
  std::string name = "test.sut";
  std::string path;
  if (ShowFileDialog(kSaveTransitionTitle, folder, name, {}, kTransitionFilter, kFileDialogSave | kFileDialogAskReplace,
                     nullptr, &path) != 1 ||
      path.empty())
    return 0;
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      !IsTransitionExtension(std::string_view(path).substr(dot + 1)))
    path += ".sut";
  else
    path.replace(dot, std::string::npos, ".sut");

  const int64_t length = TransitionSamples(project);
  // The lists come from the envelopes the reader lays them on; the volume
  // lists keep headroom for the reader's 1.5.
  SampleInfo* const tracks[2] = {first, second};
  std::array<std::vector<TransitionSourcePoint>, kTransitionListCount> lists;
  for (int i = 0; i < kTransitionListCount; ++i) {
    const TrackListTarget& source = kTrackTargets[i];
    const RubberBand& e = tracks[source.track]->si_Envelopes[source.envelope];
    const double scale = source.volume ? 2.0 / 3.0 : 1.0;
    for (const auto* p = ListFirstAs<RubberListEntry>(&e.points); p != nullptr; p = ListNextAs(p))
      lists[static_cast<size_t>(i)].push_back(
          {p->position, (static_cast<double>(p->value) + 32768.0) / 65536.0 * scale});
  }
  const std::string text = FormatSurroundTransition(lists, length);
  // A save the disk cuts short keeps the transition that was there whole.
  return platform::WriteFileAtomically(path, text) == platform::FileResult::kOk ? 1 : 0;
}

bool HasSurroundTransitions(const ProjektInfo* project) {
  if (project == nullptr) return false;
  for (auto* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (auto* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o))
      if (HasActiveLane(o, kInPathXCurveLane) || HasActiveLane(o, kOutPathXCurveLane)) return true;
  }
  return false;
}

bool HasActiveSurroundTransition(PlayListEntry* object) {
  const RubberBand* lane = FindAutomationLane(object, kInPathXEnvelopeLane, false);
  return lane != nullptr && (lane->laneFlags & kLaneFlagged) != 0;
}

std::string CurrentSurroundTransitionName(PlayListEntry* object) {
  const RubberBand* lane = FindAutomationLane(object, kInPathXCurveLane, false);
  if (lane == nullptr || (lane->laneFlags & kLaneFlagged) == 0) return {};
  return std::string(lane->laneName, strnlen(lane->laneName, sizeof lane->laneName));
}

}  // namespace rx

namespace rx {

namespace {

constexpr ArrStepText kCreateTransitionsStep{42039, "Create surround transitions"};
constexpr const char* kCreateQuestion =
    "Surround Transitions are transitions between single titles in the surround-room.\n\nTherefore the titles of the "
    "track markers will be moved over each other and also a random Surround Transition Preset will be selected. "
    "This can be changed later with a click on the crossfade-symbol  and also reset.";
constexpr const char* kEmptyProject =
    "Your current project is empty. The Wizards can only be used with projects that contain audio objects. Use the "
    "import section for loading audio objects.";
constexpr const char* kTooFewTracks =
    "To create surround transitions there must be  more tracks available in the project.\n\nShould track markers be "
    "searched?";
// The crossfade preset the cuts of the titles get.
constexpr int kTransitionCrossfadePreset = 5;

bool g_questionOff = false;
int (*g_choose)(int n) = nullptr;

int Choose(int n) { return g_choose != nullptr ? g_choose(n) : std::rand() % n; }

}  // namespace

int64_t TransitionSamples(const ProjektInfo* project) {
  const int rate = project != nullptr && project->pi_Rate > 0 ? project->pi_Rate : 44100;
  return static_cast<int64_t>(static_cast<double>(rate) * kTransitionLengthMs * 0.001);
}

void SetTransitionChooser(int (*choose)(int n)) { g_choose = choose; }

int CreateSurroundTransitions(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  if (!g_questionOff) {
    int again = 1;
    if (TwoReqTexts(kCreateQuestion, "Continue", "Cancel", &again, 0) != 1) return 0;
    if (again == 0) g_questionOff = true;
  }
  int64_t earliest = project->pi_Length;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t))
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o))
      if (o->ple_Kind == kEntryObject) earliest = std::min(earliest, o->ple_StartZeit);
  if (earliest >= project->pi_Length) {
    (void)ShowMessageText(kEmptyProject, 0);
    return 0;
  }
  if (CountCdTrackMarkers(project) < 2) {
    if (TwoReqTexts(kTooFewTracks, "Split", "Cancel", nullptr, 0) != 1) return 0;
    if (const auto& split = GetArrangementEditHooks().splitTitlesAtTrackMarkers) split(project);
    if (CountCdTrackMarkers(project) < 2) return 0;
  }
  const int files = BuildPresetMenu(nullptr, "*.sut", nullptr, 0, -1, 0, "", nullptr);
  SampleInfo* first = GetTrackByIndex(project, 0);
  if (files <= 0 || first == nullptr || ListFirstAs<PlayListEntry>(&first->si_Objects) == nullptr) return 0;
  const int rate = project->pi_Rate > 0 ? project->pi_Rate : 44100;
  const int64_t length = TransitionSamples(project);
  const int64_t near = rate / 10;

  // The markers first: the cuts move the later ones.
  std::vector<MarkerListEntry*> markers;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m != nullptr; m = ListNextAs(m))
    if (IsCdTrackMarker(m)) markers.push_back(m);

  ArrangementEditStep step;
  if (!step.Begin(project)) return 0;
  const RangeInfo range = project->pi_RangeInfo;
  bool changed = false;
  for (MarkerListEntry* m : markers) {
    const int e = Choose(files);
    const int64_t at = m->ml_Position;
    PlayListEntry* incoming = FindObjectAtPosition(0, first, at + near);
    if (incoming != nullptr && incoming->ple_StartZeit < at - near) incoming = nullptr;
    if (at > 0 && incoming != nullptr && HasActiveLane(incoming, kInPathXCurveLane)) {
      changed = ApplySurroundTransition(project, e, incoming) == kTransitionApplied || changed;
    } else if (at > 0) {
      // The titles of tracks 1 and 2 close up over the transition length
      // around the marker, which moves back by that length.
      ListRemove(&m->node, &project->pi_MarkerCount[0], kListIndexLists);
      RangeInfo& r = project->pi_RangeInfo;
      r.ri_Left = std::max<int64_t>(0, at - length / 2);
      r.ri_Right = at + length / 2;
      r.ri_StartChannel = 0;
      r.ri_EndChannel = 1;
      const int cut = DeleteVipRange(project, 0, kVipRipple | kVipCallerStep | kVipNoRepaint | kVipNoLockQuestion,
                                     kTransitionCrossfadePreset);
      m->ml_Position = m->ml_End = std::max<int64_t>(0, at - length);
      InsertMarkerSorted(project, m, 0);
      if (cut == 0) {
        project->pi_RangeInfo = range;
        (void)step.Fail(kEditFailedText);
        return 0;
      }
      changed = true;
      // The incoming title has closed up over the marker's old place (the
      // marker's new one lies inside the outgoing title).
      if (PlayListEntry* now = FindObjectAtPosition(0, first, at))
        (void)ApplySurroundTransition(project, e, now);
    } else if (incoming != nullptr) {
      // The first title fades in with the transitions' crossfade, as the
      // cuts of the later ones do.
      CrossfadeTrackAt(project, first, 0, kTransitionCrossfadePreset);
      changed = ApplySurroundTransition(project, e, incoming) == kTransitionApplied || changed;
    }
  }
  project->pi_RangeInfo = range;
  if (!changed) {
    step.Discard();
    return 0;
  }
  SortMarkersAndNumberCdTracks(project);
  ++project->pi_ChangeCount;
  RedrawArrangement(project);
  if (!step.Commit(kCreateTransitionsStep)) return 0;
  if (const auto record = GetEffectSlotHooks().recordUsageEvent) record("Auto Surround Transitions.fct");
  return 1;
}

}  // namespace rx
