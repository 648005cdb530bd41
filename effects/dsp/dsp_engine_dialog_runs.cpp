// The restoration dialogs' use of the engine outside real-time playback:
// their settings handed over, the curves renewed, and the stored
// processing mode run over a range of a project.
#include <algorithm>
#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/restoration/noise_sample_fft.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/playback/object_positions.h"
#include "engine/project/overview.h"

namespace {

using rx::PlayListEntry;
using rx::ProjektInfo;
using rx::SampleInfo;

// Tracks in list order, so indices 0 and 1 are the project's first two. A null project gives an
// empty list, which lets callers pass an absent second project straight in.
std::vector<SampleInfo*> Tracks(ProjektInfo* p) {
  std::vector<SampleInfo*> out;
  if (p == nullptr) return out;
  for (SampleInfo* s = rx::ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = rx::ListNextAs(s)) out.push_back(s);
  return out;
}

// The first selected object of an arrangement that plays a wave project.
PlayListEntry* SelectedObject(ProjektInfo* arrangement) {
  for (SampleInfo* t : Tracks(arrangement))
    for (auto* o = rx::ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = rx::ListNextAs(o))
      if ((o->ple_Flags & rx::kObjectSelected) && o->ple_SI != nullptr) return o;
  return nullptr;
}

bool FloatSample(const SampleInfo* s) { return s != nullptr && s->si_Bits == 32; }

}  // namespace

// Only stores the values, and skips a settings block that does not exist. RunOfflineRange and
// AnalyseProjectRange call Reconfigure themselves before they run a pass.
void CDSPEngine::CopyDialogSettings(const DialogFFTSettings& settings, const DialogSpectralStage& stage) {
  if (fftSettings_ != nullptr) {
    FFTStageSettings& f = *fftSettings_;
    f.fftLength = settings.fftLength;
    f.displayScales[0] = settings.displayScales[0];
    f.displayScales[1] = settings.displayScales[1];
    f.morphKind = settings.morphKind;
    f.channelSelector = settings.channelSelector;
    f.frameMode = settings.frameMode;
    f.morphSubMode = settings.morphSubMode;
    f.morphSetting = settings.morphSetting;
  }
  if (spectral_ != nullptr) {
    spectral_->displayLength = stage.displayLength;
    spectral_->analysisSwitch = stage.analysisSwitch;
    spectral_->graphRelease = stage.graphRelease;
  }
}

// One of three curves of a morph kind: 0 the source curve, 1 the working curve, 2 the gain, as
// ResetCurve uses them. Each has half the display length in bins, 2048 for a length of 4096. Null
// comes back for an index out of range, a missing stage or a buffer that cannot be had.
float* CDSPEngine::MorphCurve(int32_t morphKind, int32_t which) {
  if (spectral_ == nullptr || morphKind < 1 || morphKind > 3 || which < 0 || which > 2) return nullptr;
  const int32_t bins = spectral_->displayLength / 2;
  if (bins <= 0) return nullptr;
  // Kind 1 owns just its working curve. Its other two are the shared buffers 13 and 10, so writing
  // to them changes what other users of those buffers see.
  if (morphKind == 1 && which != 1) {
    // The fixed curve works on the analysis spectrum and the filter curve.
    const int32_t id = which == 0 ? 13 : 10;
    return bridge_ != nullptr ? bridge_->GetBuffer(id, bins, nullptr) : GetOwnBuffer(id, bins, nullptr);
  }
  EngineBuffer& b = spectral_->morphCurves[morphKind - 1][which];
  return b.Ensure(bins) ? b.data : nullptr;
}

// Makes the working curve equal to the source curve and sets the gain to 1.0 throughout. For kind
// 1 that gain is the shared filter curve in buffer 10.
void CDSPEngine::ResetCurve() {
  if (fftSettings_ == nullptr || spectral_ == nullptr) return;
  const int32_t kind = fftSettings_->morphKind;
  const int32_t bins = spectral_->displayLength / 2;
  if (kind < 1 || kind > 3 || bins <= 0) return;
  float* curve = MorphCurve(kind, 0);
  float* working = MorphCurve(kind, 1);
  float* gain = MorphCurve(kind, 2);
  // All three curves are fetched before the first write, so a missing one leaves the others
  // untouched.
  if (curve == nullptr || working == nullptr || gain == nullptr) return;
  std::copy(curve, curve + bins, working);
  std::fill(gain, gain + bins, 1.0f);
}

// An installed pass function takes precedence and gets the whole description. The fallback is
// handed the samples per frame alone, not the range or the tracks.
bool CDSPEngine::RunOfflinePass(const OfflinePass& pass) {
  if (offlinePass_) return offlinePass_(*this, pass);
  return ProcessStoredMode(pass.samplesPerFrame);
}

// Runs one of the kinds 1 to 3 over a range and returns the pass's result. When the spectral stage
// is absent or its analysis switch is off, no pass runs and the result is still true.
bool CDSPEngine::RunOfflineRange(ProjektInfo* project, ProjektInfo* second, int64_t first, int64_t last,
                                 int32_t kind) {
  if (project == nullptr || output_ == nullptr || control_ == nullptr || kind < 1 || kind > 3) return false;
  const std::vector<SampleInfo*> tracks = Tracks(project);
  if (tracks.empty()) return false;
  // The first track alone decides between float and integer input for the whole run.
  output_->inputFormat = FloatSample(tracks[0]) ? 1 : 0;
  control_->words[0] = kind;
  int64_t start = first, end = last;
  // With the stage switch at 1 the project's own range replaces first and last. Its two edges may
  // be stored in either order, hence the min and max.
  if (output_->stageSwitch == 1) {
    start = std::min(project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right);
    end = std::max(project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right);
  } else {
    output_->printSelector = 0;
    output_->modeWords[0] = output_->modeWords[1] = 2;
    output_->runPosition = 0;
  }
  // Follows the writes to the format, kind and output words, so that the engine is set up with the
  // values of this run.
  Reconfigure();
  bool ok = true;
  if (spectral_ != nullptr && spectral_->analysisSwitch == 1) {
    OfflinePass pass;
    pass.start = start;
    pass.end = end;
    pass.first = tracks[0];
    if (tracks[0]->si_Channels == 2) {
      pass.samplesPerFrame = 2;
    } else {
      // Two mono tracks play together: of this project, or one of each.
      const std::vector<SampleInfo*> others = Tracks(second);
      // The project's own second track goes before the other project's first. A partner that is
      // not mono is ignored, and the first track then runs alone.
      SampleInfo* partner = tracks.size() >= 2 ? tracks[1] : (!others.empty() ? others[0] : nullptr);
      if (partner != nullptr && partner->si_Channels == 1) {
        pass.second = partner;
        pass.samplesPerFrame = 2;
      }
    }
    ok = RunOfflinePass(pass);
  }
  // Done whatever the pass returned, since a pass that failed midway may already have changed
  // samples. The settings of this run are remembered at the same time.
  if (output_->stageSwitch == 0) {
    rx::BuildUpperPeakLevels(project, 0, project->pi_Length, 0);
    rx::RedrawArrangement(project);
    if (fftSettings_ != nullptr) {
      lastRun_.fftLength = fftSettings_->fftLength;
      lastRun_.morphSubMode = fftSettings_->morphSubMode;
      lastRun_.frameMode = fftSettings_->frameMode;
      lastRun_.morphKind = fftSettings_->morphKind;
      lastRun_.morphSetting = fftSettings_->morphSetting;
    }
  }
  return ok;
}

// Analyses a wave project's marked range, or for a virtual project the source material behind its
// first selected object, and runs one pass per chosen channel.
bool CDSPEngine::AnalyseProjectRange(ProjektInfo* project, ProjektInfo* second, float limitSeconds) {
  if (project == nullptr || fftSettings_ == nullptr || control_ == nullptr) return false;
  ProjektInfo* holder = project;
  int64_t start = 0, length = 0;
  if (project->pi_Kind == rx::kProjektVirtual) {
    PlayListEntry* o = SelectedObject(project);
    if (o == nullptr || o->ple_PI == nullptr) return false;
    // From here the object's source project is read, so the range counts in source positions: an
    // offset of 1000 and an end of 5000 give start 1000 and length 4000.
    holder = o->ple_PI;
    start = o->ple_SourceOffset;
    length = o->ple_SourceEnd - o->ple_SourceOffset;
  } else {
    start = std::min(project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right);
    length = std::max(project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right) - start;
  }
  // The seconds of the dialogs' limit count at the served effect's rate,
  // else at the material's.
  int32_t rate = served_ != nullptr ? served_->GetSampleRate() : 0;
  if (rate <= 0) rate = holder->pi_Rate > 0 ? holder->pi_Rate : 44100;
  int64_t from = start, count = length;
  // A refused range returns before Reconfigure, so the engine keeps its present setup.
  if (!AnalysisRange(fftSettings_->morphKind, start, length, limitSeconds, rate, &from, &count)) return false;
  Reconfigure();
  bool ok = true;
  const std::vector<SampleInfo*> tracks = Tracks(holder);
  if (spectral_ != nullptr && spectral_->analysisSwitch == 1 && !tracks.empty()) {
    OfflinePass pass;
    pass.first = tracks[0];
    pass.start = from;
    pass.end = from + count;
    const std::vector<SampleInfo*> others = Tracks(second);
    // A single mono track without a partner has no channel to choose, so the selector is not
    // consulted.
    const bool oneMono = tracks[0]->si_Channels == 1 && tracks.size() == 1 && others.empty();
    if (oneMono) {
      ok = RunOfflinePass(pass);
    } else {
      // Selector 1 runs channel 0, 2 runs channel 1, and 3 runs both in that order, the second
      // only if the first succeeded. Any other value runs no pass and reports success.
      const int16_t selector = fftSettings_->channelSelector;
      if (tracks[0]->si_Channels == 1)
        pass.second = tracks.size() >= 2 ? tracks[1] : (!others.empty() ? others[0] : nullptr);
      if (selector == 1 || selector == 3) {
        // The mark is set only during the first of two passes and is cleared even if that pass
        // fails, so it cannot leak into a later run.
        if (selector == 3) spectral_->passMark = 1;
        pass.channel = 0;
        ok = RunOfflinePass(pass);
        spectral_->passMark = 0;
      }
      if (ok && (selector == 2 || selector == 3)) {
        pass.channel = 1;
        ok = RunOfflinePass(pass);
      }
    }
  }
  // Comes after the last pass, and also after a failed one, because the passes may still use these
  // buffers.
  if (spectral_ != nullptr && spectral_->graphRelease == 1) FreeAnalysisBuffers();
  return ok;
}
