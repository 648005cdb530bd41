#include "effects/restoration/object_cleaning.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "effects/dsp/engine_analysis.h"
#include "effects/dsp/sample_analysis_range.h"
#include "effects/restoration/auto_cleaning.h"
#include "effects/restoration/cleaning_analyser.h"
#include "effects/restoration/declick_residual.h"
#include "effects/services/cached_chains.h"
#include "effects/services/project_chains.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/project/objects.h"
#include "engine/storage/progress.h"

namespace {

using rx::PlayListEntry;
using rx::ProjektInfo;

constexpr float kDeclickAmount = 0.3f;
constexpr int32_t kDeclickId = 212;
constexpr int32_t kDenoiserId = 350;
constexpr int32_t kDeclickChainId = 210;

// The chains that receive the decisions; made when the holder has none.
std::vector<CAudioEffect*> TargetChains(ProjektInfo* arrangement, PlayListEntry* object, bool masterMode) {
  std::vector<CAudioEffect*> out;
  int32_t count = 0;
  CAudioEffect** chains = nullptr;
  if (masterMode) {
    // The mixer's project keeps its master chain in its mix state, made here
    // when the project has none yet.
    if (rx::effects::GetMasterFxChain(arrangement, true) && rx::effects::EnsureMasterAudioFXChain(arrangement))
      chains = rx::effects::GetMasterAudioFXChains(arrangement, &count);
  } else {
    chains = rx::effects::GetObjectAudioFXChains(object, &count);
    if ((!chains || count <= 0) && rx::effects::InitObjectAudioFX(arrangement, object, nullptr, -1))
      chains = rx::effects::GetObjectAudioFXChains(object, &count);
  }
  for (int32_t i = 0; chains && i < count; ++i)
    if (chains[i]) out.push_back(chains[i]);
  return out;
}

// The cached offline chain with its declicker set as the measurement wants
// it; null when the chain cannot be had.
CAudioEffect* OfflineDeclickChain(int rate) {
  CAudioEffect* chain = rx::effects::GetCachedEffectChain(kCleaningDeclickChainKey, true, rate, 1, &kDeclickId);
  CAudioEffect* declicker = chain ? chain->FindEffect(kDeclickId, 0) : nullptr;
  if (!declicker) return nullptr;
  declicker->SetOn(true);
  declicker->SetParameterValueById(0, kDeclickAmount);
  return chain;
}

// The declick chain with the declicker and decrackler as a decision sets
// them, from its cached offline chain; null when it cannot be had.
CAudioEffect* DecidedDeclickChain(int rate, const ClickStatistics& decided) {
  CAudioEffect* chain = rx::effects::GetCachedEffectChain(kCleaningDecidedChainKey, true, rate, 1, &kDeclickChainId);
  CAudioEffect* declicker = chain ? chain->FindEffect(211, 0) : nullptr;
  CAudioEffect* decrackler = chain ? chain->FindEffect(221, 0) : nullptr;
  if (declicker == nullptr || decrackler == nullptr) return nullptr;
  declicker->SetOn(decided.declickerOn != 0);
  declicker->SetParameterValueById(0, decided.declickerStrength * 0.1f);
  decrackler->SetOn(decided.decracklerOn != 0);
  decrackler->SetParameterValueById(0, static_cast<float>(decided.crackleLevel));
  return chain;
}

// The denoiser the analysis engines serve, switched on, from its cached
// offline chain; null when the chain cannot be had.
CAudioEffect* CleaningDenoiser(int rate) {
  CAudioEffect* chain = rx::effects::GetCachedEffectChain(kCleaningDenoiseChainKey, true, rate, 1, &kDenoiserId);
  CAudioEffect* denoiser = chain ? chain->FindEffect(kDenoiserId, 0) : nullptr;
  if (denoiser != nullptr) denoiser->SetOn(true);
  return denoiser;
}

}  // namespace

ObjectSourceSpan ObjectSourceSamples(const PlayListEntry* object) {
  if (object == nullptr) return {};
  const double speed = object->ple_Stretch > 0.0f ? object->ple_Stretch : 1.0;
  auto samples = [speed](int64_t time) { return static_cast<int64_t>(static_cast<double>(time) * speed + 0.5); };
  return {samples(object->ple_SourceOffset), samples(object->ple_SourceEnd)};
}

bool AutoSetObjectCleaning(ProjektInfo* arrangement, PlayListEntry* object, float minutes, float startSeconds,
                           bool masterMode, const CleaningDisplay& display, ClickStatistics* clicks) {
  if (!object || !object->ple_SI || !object->ple_PI) return false;
  rx::SampleInfo* sample = object->ple_SI;
  const int rate = object->ple_PI->pi_Rate > 0 ? object->ple_PI->pi_Rate : 44100;
  const int channels = std::clamp<int>(sample->si_Channels, 1, 2);
  if (static_cast<double>(minutes) * 60.0 * rate < 1.0 || static_cast<double>(startSeconds) * rate < 0.0) return false;
  const int64_t sampleEnd = sample->si_Size / std::max<int32_t>(sample->si_Channels, 1);
  // The material is read in source samples: the source window of a
  // stretched object covers more (or fewer) of them than its source time.
  const ObjectSourceSpan span = ObjectSourceSamples(object);
  const int64_t sourceIn = span.in;
  const int64_t objectEnd = std::min(span.out, sampleEnd);
  int64_t start = sourceIn + static_cast<int64_t>(static_cast<double>(startSeconds) * rate);
  if (start >= objectEnd) start = sourceIn;
  const int64_t end = std::min<int64_t>(start + static_cast<int64_t>(static_cast<double>(minutes) * 60.0 * rate), objectEnd);
  if (end <= start) return false;

  const uint32_t flags = AutoCleanFlags();
  const bool measureClicks = !((flags & autoclean::kKeepDeclicker) && (flags & autoclean::kKeepDecrackler));
  CleaningMeasurement m;
  m.channels = channels;
  m.start = start;
  m.end = end;
  m.rate = rate;
  m.clickRecord = clicks;
  // The declicked material of each block goes through "Analyze", which
  // lives as long as the measurement.
  std::unique_ptr<AnalyzeProject> analyze;
  if (measureClicks) {
    CAudioEffect* chain = OfflineDeclickChain(rate);
    if (chain != nullptr) analyze = std::make_unique<AnalyzeProject>(object->ple_PI, sample);
    if (chain == nullptr || analyze->Project() == nullptr) {
      analyze.reset();
      rx::effects::ReleaseCachedEffectChain(kCleaningDeclickChainKey);
      return false;
    }
    m.clicks = MakeRenderedResidualSource(object->ple_PI, sample, channels, analyze->Project(), chain);
    // The decision rendered as the object's declick chain would play it.
    m.decidedClicks = [&, channels, sample, object](const ClickStatistics& decided, int64_t from, int32_t frames,
                                                      float* const* residual) {
      CAudioEffect* decidedChain = DecidedDeclickChain(rate, decided);
      if (decidedChain == nullptr || analyze == nullptr) return false;
      return MakeRenderedResidualSource(object->ple_PI, sample, channels, analyze->Project(), decidedChain)(
          from, frames, residual);
    };
    rx::ProcessRunFlag.store(1);
  }
  // The noise stage is an analysis engine's sample analysis of the
  // object's wave project: the engine reads its tracks by their layout, so
  // both tracks of a two-track project are measured whichever one the
  // object lies on, and it limits the ranges by its own rules.
  ProjektInfo* project = object->ple_PI;
  m.noise = [&, project](NoiseAnalysisResult* result) {
    CAudioEffect* denoiser = CleaningDenoiser(rate);
    if (denoiser == nullptr) return false;
    NoiseProfileRunScope scope(result, nullptr, display);
    {
      CEngineAnalysis analysis(denoiser, 2048);
      analysis.Prepare();
      (void)analysis.Run(project, 1, start, objectEnd - start, 2048);
      if (!scope.Answered()) return false;
    }
    // Hum is decided over the sample from its start with 16384-point blocks,
    // also when the first look found none: its 2048 bins are too coarse for
    // the harmonics of the mains at any rate the program records at (50 Hz
    // harmonics lie 2.3 bins apart at 44.1 kHz, one at 96 kHz). Only the
    // flags are taken; the denoiser's hum profile is the first look's, at
    // the frequency found.
    auto recheck = std::make_unique<NoiseAnalysisResult>();
    {
      NoiseProfileRunScope whole(recheck.get());
      CEngineAnalysis analysis(denoiser, 2048);
      analysis.Prepare();
      (void)analysis.Run(project, 2, -1, -1, 2048);
      if (!whole.Answered()) return false;
    }
    std::copy(std::begin(recheck->hum50), std::end(recheck->hum50), std::begin(result->hum50));
    std::copy(std::begin(recheck->hum60), std::end(recheck->hum60), std::begin(result->hum60));
    scope.Analysis().FinishHumProfile();
    return true;
  };
  const std::vector<CAudioEffect*> chains = TargetChains(arrangement, object, masterMode);
  const bool ok = !chains.empty() && AutoSetCleaningParameters(m, chains);
  analyze.reset();
  rx::effects::ReleaseCachedEffectChain(kCleaningDeclickChainKey);
  rx::effects::ReleaseCachedEffectChain(kCleaningDecidedChainKey);
  rx::effects::ReleaseCachedEffectChain(kCleaningDenoiseChainKey);
  if (display) display(kNoFigure, kNoFigure, kNoFigure, kNoFigure, 1.0f);
  return ok;
}

bool AnalyseObjectsCommand(ProjektInfo* mixerProject, int scope, int mode, bool rackHasObjectPage,
                           const std::function<bool()>& stop) {
  if (!mixerProject) return false;
  const bool master = mode == 1 || (mode == 0 && !rackHasObjectPage);
  const float minutes = master ? 2.0f : 1.0f;
  constexpr float kStartSeconds = 0.1f;
  std::vector<PlayListEntry*> all, selected;
  for (int32_t t = 0; rx::SampleInfo* track = rx::GetTrack(mixerProject, t); ++t)
    for (auto* o = rx::ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = rx::ListNextAs(o)) {
      all.push_back(o);
      if (o->ple_Flags & 0x1) selected.push_back(o);
    }
  std::vector<PlayListEntry*> todo;
  if (master || scope == 1) {
    if (!selected.empty())
      todo.push_back(selected.front());
    else if (master && !all.empty())
      todo.push_back(all.front());
  } else {
    todo = scope == 0 ? all : selected;
  }
  bool analysed = false;
  for (PlayListEntry* o : todo) {
    analysed = AutoSetObjectCleaning(mixerProject, o, minutes, kStartSeconds, master) || analysed;
    // Esc ends the loop between objects, only while the program is in front.
    if (stop ? stop() : rx::CheckEscapeKey()) break;
  }
  // The press that stopped the loop must not reach the next command.
  rx::WaitForEscapeRelease();
  return analysed;
}
