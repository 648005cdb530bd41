/*
 * Runs the tempo and bar wizard from the menu command to the clean-up after the dialog. The
 * command picks an object and hands its wave to RunTempoWizard, which fills the shared
 * BeatWizardState, narrows the wave to an analysis range and shows the modal dialog over it.
 * Options and range go in through that state, and the tempo comes out of it. Once the undo step
 * has begun, a refusal or a cancel just clears `run` or leaves `result` at 0, so control still
 * reaches the code that puts range, markers and tempo factor back.
 */
#include "effectui/beatwizard/tempo_wizard.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "effects/beats/beat_finder.h"
#include "effects/beats/beat_lists.h"
#include "effects/beats/beat_markers.h"
#include "effects/beats/beat_wizard_state.h"
#include "effects/beats/wizard_actions.h"
#include "effects/tempo/object_tempo.h"
#include "effectui/beatwizard/bpm_wizard_dialog.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/marker_list.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/transport.h"
#include "engine/recording/punch_markers.h"
#include "engine/services/strings.h"
#include "platform/ui/win/app.h"

namespace rx {

namespace {

constexpr int kTextNoObjects = 21250, kTextLength = 2000, kTextUseStart = 2001;

bool IsViewOfOneWave(const ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) != 0;
}

// The last object of the first track.
PlayListEntry* LastObjectOfFirstTrack(const ProjektInfo* p) {
  const SampleInfo* track = ListFirstAs<SampleInfo>(&p->pi_Samples);
  if (track == nullptr) return nullptr;
  PlayListEntry* last = nullptr;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o != nullptr; o = ListNextAs(o)) last = o;
  return last;
}

MarkerListEntry* FindNamed(ProjektInfo* p, const char* name) {
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m != nullptr; m = ListNextAs(m))
    if (m->ml_Name != nullptr && std::string(m->ml_Name) == name) return m;
  return nullptr;
}

void ShowLengthMessage() {
  char text[160];
  std::snprintf(text, sizeof text,
                ResString(kTextLength, "File length is out of handled range of %d seconds to %d minutes.").c_str(),
                kWizardShortestSeconds, kWizardLongestSeconds / 60);
  (void)ShowMessageText(text, 0x30);
}

// Whole seconds are compared, the fraction dropped: 14.9 s counts as 14 and is refused, 600.9 s
// counts as 600 and passes.
bool OutsideLimits(int64_t frames, int64_t rate) {
  const int64_t seconds = frames / std::max<int64_t>(rate, 1);
  return seconds < kWizardShortestSeconds || seconds > kWizardLongestSeconds;
}

}  // namespace

int RunTempoWizardCommand(ProjektInfo* shown) {
  if (shown == nullptr || shown->pi_Kind == kProjektWave) {
    (void)ShowMessageText(ResString(kTextNoObjects, "No objects selected!").c_str(), 0x30);
    return 0;
  }
  PlayListEntry* object = IsViewOfOneWave(shown) ? LastObjectOfFirstTrack(shown) : FindSelectedObject(shown);
  if (object == nullptr || object->ple_PI == nullptr) {
    (void)ShowMessageText(ResString(kTextNoObjects, "No objects selected!").c_str(), 0x30);
    return 0;
  }
  return RunTempoWizard(object->ple_PI, shown, false, 0) > 0.0f ? 1 : 0;
}

float RunTempoWizard(ProjektInfo* wave, ProjektInfo* arrangement, bool quickStart, int flags) {
  if (wave != nullptr) {
    const uint32_t type = GetProjektSampleFlags(wave);
    // Passes when one of the bits 0x23 is set and neither 0x8000 nor 0x8 is: 0x8001 meets the
    // first test but falls at the second.
    if ((type & 0x802B) == 0 || (type & 0x8008) != 0) return 0.0f;
  }
  BeatWizardState& s = GetBeatWizardState();
  // Comes before the checks of length and sample, so a call that stops there has already dropped
  // the previous beat lists; without a wave the new lists get 44100 Hz.
  if ((flags & 4) == 0) {
    s.beatList = std::make_unique<BeatLists>(wave != nullptr && wave->pi_Rate > 0 ? static_cast<float>(wave->pi_Rate)
                                                                                   : 44100.0f);
    s.analysisMode = 0;
    s.gridPositions.clear();
    s.gridWords.clear();
  }
  SampleInfo* sample = wave != nullptr ? ListFirstAs<SampleInfo>(&wave->pi_Samples) : nullptr;
  if (wave == nullptr || wave->pi_Rate <= 0 || sample == nullptr || wave->pi_Length <= 0) return 0.0f;
  const int64_t rate = wave->pi_Rate;

  // The object: the arrangement's selected one, of a view its one object.
  PlayListEntry* target = arrangement != nullptr ? FindSelectedObject(arrangement) : nullptr;
  if (target == nullptr && IsViewOfOneWave(arrangement)) target = LastObjectOfFirstTrack(arrangement);
  // A selected object that plays another wave says nothing about this one: the run then covers the
  // whole wave.
  if (target != nullptr && target->ple_PI != wave) target = nullptr;
  s.Reset();
  s.project = wave;
  s.targetArrangement = arrangement;
  s.targetObject = target;
  s.ClearOption(kWizardFileTempo | kWizardNoArrangement);
  if (arrangement != nullptr) {
    s.SetOption(kWizardFileTempo, quickStart);
    s.SetOption(kWizardAdaptArrangement | kWizardAdaptToArrangement, true);
  } else {
    s.SetOption(kWizardNoArrangement, true);
  }
  // The two goals exclude each other. Both set or both clear ends with adapting the object; one
  // alone set stays as it is.
  if (s.IsOptionSet(kWizardAdaptToArrangement) == s.IsOptionSet(kWizardAdaptObject)) {
    s.ClearOption(kWizardAdaptToArrangement);
    s.SetOption(kWizardAdaptObject, true);
  }
  s.SetOption(kWizardLooped | kWizardQuantise | kWizardSaveCurrentInfo, true);
  // The same either-or, with the global tempo winning a tie.
  if (s.IsOptionSet(kWizardGlobalTempo) == s.IsOptionSet(kWizardTempoMap)) {
    s.SetOption(kWizardGlobalTempo, true);
    s.ClearOption(kWizardTempoMap);
  }
  s.ClearOption(kWizardSplitObject | kWizardAdaptSpeed | kWizardInfoOnly);
  s.SetOption(IsViewOfOneWave(arrangement) || (arrangement != nullptr && arrangement->pi_Kind == kProjektWave)
                  ? kWizardInfoOnly
                  : kWizardSplitObject,
              true);
  (void)StopPlayback(0x11);

  // The markers of a view are the view's while it is open: the wave takes
  // them for the run and gives them back.
  const bool view = IsViewOfOneWave(arrangement) && periphery::ViewPlaysItsWaveWhole(arrangement);
  if (view) periphery::ReplaceMarkers(arrangement, wave);
  ArrangementEditStep step;
  const bool undoable = arrangement != nullptr && step.BeginWithMarkers(arrangement);
  // The file tempo the actions give the wave goes back with the step.
  if (undoable) step.KeepFileTempo(wave);

  // Kept whole because the run changes the wave's own range; it is copied back after every outcome
  // from here on.
  const RangeInfo keptRange = wave->pi_RangeInfo;
  wave->pi_RangeInfo.ri_Left = 0;
  wave->pi_RangeInfo.ri_Right = wave->pi_Length;
  wave->pi_SnapFlags &= ~0x1u;
  wave->pi_SnapMode = 0;
  wave->pi_TimeUnit = 6;
  int64_t start = 0, end = wave->pi_Length;
  // The object's source section bounds the analysis, clipped to the wave; an end not beyond the
  // start stands for the end of the wave.
  if (target != nullptr) {
    start = std::max<int64_t>(target->ple_SourceOffset, 0);
    end = std::min(target->ple_SourceEnd > start ? target->ple_SourceEnd : wave->pi_Length, wave->pi_Length);
  }
  // At 16 s or more the window is 7 s, for example 308,700 frames at 44,100 Hz; a shorter wave is
  // one window. It is cut to the analysis range further down.
  s.windowLength = wave->pi_Length / rate >= 16 ? 7 * rate : wave->pi_Length;
  float result = 0.0f;
  bool createdS = false, createdE = false;
  bool run = true;
  if ((flags & 4) == 0 && OutsideLimits(end - start, rate)) {
    if (target != nullptr) ShowLengthMessage();
    run = false;
  }
  // A factor other than 1 is set to 1 for the run and noted in the option word, which helps decide
  // below whether it is put back.
  const float keptFactor = target != nullptr ? GetObjectTempoFactor(target, 0) : 1.0f;
  if (run) {
    if (target != nullptr && std::fabs(keptFactor - 1.0f) >= 1e-6f) {
      (void)SetObjectTempoFactor(target, 1.0f, 0x204);
      s.SetOption(kWizardFactorReset, true);
    }
    s.rangeStart = 0;
    s.rangeEnd = wave->pi_Length;
    // Markers that already exist are borrowed and moved; the created flags see to it that just
    // those added here are deleted afterwards.
    MarkerListEntry* sm = FindNamed(wave, "S");
    if (sm == nullptr && (sm = NewCursorEntry(wave, 0, "S", 0)) != nullptr) createdS = true;
    MarkerListEntry* em = FindNamed(wave, "E");
    if (em == nullptr && (em = NewCursorEntry(wave, wave->pi_Length, "E", 0)) != nullptr) createdE = true;
    if (target != nullptr && arrangement != nullptr) {
      const int64_t l = arrangement->pi_RangeInfo.ri_Left;
      if (l >= 0 && target->ple_StartZeit < l && l < target->ple_EndZeit) {
        const int answer = ThreeReqTexts(
            ResString(kTextUseStart, "Do you want to use the start marker as start for analysing?").c_str(),
            ResString(1156, "Yes").c_str(), ResString(21368, "Cancel").c_str(), ResString(1157, "No").c_str(), 0);
        if (answer == 2) run = false;
        else if (answer == 1) start = l - target->ple_StartZeit + target->ple_SourceOffset;
      }
    }
    // Checked again because the marker may have moved the start: 20 s of material with the marker
    // 12 s in leaves 8 s.
    if (run && OutsideLimits(end - start, rate) && (flags & 4) == 0) {
      ShowLengthMessage();
      run = false;
    }
    if (run) {
      if (sm != nullptr) sm->ml_Position = start;
      if (em != nullptr) em->ml_Position = end;
      s.startMarker = start;
      s.endMarker = end;
      s.rangeStart = start;
      s.rangeEnd = end;
      s.position = start;
      wave->pi_RangeInfo.ri_Left = start;
      wave->pi_RangeInfo.ri_Right = end;
      s.windowLength = std::min(s.windowLength, end - start);
      s.sectionStart = start;
      s.sectionEnd = start + s.windowLength;
      CDlgBPMWizzard dialog(wave, sample, AfxGetMainWnd(), flags);
      if (dialog.DoModal() == IDOK) {
        result = s.GetWizardTempo();
        (void)EnsureBeatMarkers(wave, 10);
      }
      s.EndTapSeries();
    }
    if (s.IsOptionSet(kWizardFactorReset) && keptFactor != 1.0f && target != nullptr) {
      (void)SetObjectTempoFactor(target, keptFactor, 0x204);
      s.ClearOption(kWizardFactorReset);
    }
    // Looked up by name again rather than through `sm`, since the dialog has run in between.
    if (createdS)
      if (MarkerListEntry* m = FindNamed(wave, "S")) DeleteMarker(wave, m, 0);
    if (createdE)
      if (MarkerListEntry* m = FindNamed(wave, "E")) DeleteMarker(wave, m, 0);
  }
  wave->pi_RangeInfo = keptRange;
  // A view writes its own file: it takes the file tempo with the markers.
  if (result > 0.0f && view) {
    // The markers created above are gone by now, so the view does not inherit them.
    periphery::ReplaceMarkers(wave, arrangement);
    std::memcpy(arrangement->pi_LoopInfo, wave->pi_LoopInfo, sizeof arrangement->pi_LoopInfo);
    arrangement->pi_Tempo = wave->pi_Tempo;
  }
  if (undoable) {
    if (result > 0.0f) {
      ++arrangement->pi_ChangeCount;
      (void)step.Commit({0, "Tempo wizard"});
      s.ClearOption(kWizardArrangementChanged);
    } else {
      step.Discard();
    }
  }
  // Not confirmed: the wave takes the view's markers once more, in place of what the run left on
  // it.
  if (view && result <= 0.0f) periphery::ReplaceMarkers(arrangement, wave);
  // The state lives on after the call, its pointers must not: wave and objects can be deleted
  // before the next run.
  s.project = nullptr;
  s.targetObject = nullptr;
  s.targetArrangement = nullptr;
  return result;
}

}  // namespace rx
