/*
 * Learns the average spectrum of a stretch of an object and builds a gain filter from a learned
 * and a reference spectrum. Learning finds the object, narrows the project's range to it, copies
 * the stretch into a temporary project, averages its block spectra and stores the result in filter
 * buffer 29. The temporary project is closed and the range put back afterwards. ProcessRunFlag,
 * set at the start of a learn, ends the work when it becomes zero. A filter that cannot be built
 * or holds unusable gains is replaced by gains of 1.0.
 */
#include "effects/restoration/simulation_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <new>
#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/engine_analysis.h"
#include "effects/dsp/graph_mapping.h"
#include "effects/restoration/sample_value_readers.h"
#include "effects/services/project_chains.h"
#include "effects/tempo/object_tempo.h"
#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/edit/fx_engine.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/strings.h"
#include "engine/storage/progress.h"
#include "engine/project/project_io.h"
#include "engine/project/project_shell.h"

namespace {

constexpr int32_t kDefaultAnalysisSeconds = 20;
constexpr int64_t kFramesMax = std::numeric_limits<int64_t>::max();

bool AskToAdaptTheRange() {
  char text[256];
  std::snprintf(text, sizeof text,
                "Your alleged range for analysis size has an value out of the range of %d to %d seconds!\n"
                "Do you wish to adapt your range?",
                kAnalysisMinSeconds, kAnalysisMaxSeconds);
  return rx::ShowMessageText(text, rx::mb::kYesNo | rx::mb::kIconQuestion) == rx::mb::kIdYes;
}

}  // namespace

// Gives the analysis length in frames. An empty or reversed range counts as 20 seconds, 960000
// frames at 48000 Hz. Seconds are whole, the rest dropped, so a range less than a second above the
// upper limit still passes unchanged. Outside the limits the user is asked: Yes gives the nearer
// limit, anything else keeps the range's length.
int64_t GetAnalysisLength(const rx::ProjektInfo* project) {
  if (project == nullptr) return 0;
  const rx::RangeInfo& range = project->pi_RangeInfo;
  int64_t length = 0;
  // A damaged range whose ends lie more than 64 bits apart is as long as
  // any range can be.
  if (__builtin_sub_overflow(range.ri_Right, range.ri_Left, &length)) length = range.ri_Right > 0 ? kFramesMax : 0;
  const int64_t rate = rx::GetProjectSampleRate(project);
  if (length <= 0) return rate > 0 ? rate * kDefaultAnalysisSeconds : 0;
  if (rate <= 0) return length;
  const int64_t seconds = length / rate;
  if (seconds >= kAnalysisMinSeconds && seconds <= kAnalysisMaxSeconds) return length;
  if (!AskToAdaptTheRange()) return length;
  return std::clamp<int64_t>(seconds, kAnalysisMinSeconds, kAnalysisMaxSeconds) * rate;
}

// Maps a project position to a frame of the object's source, or -1 when there is none. Start 5000
// in an object at 1000 with factor 1.5 and offset 200 gives 4000 * 1.5 + 200 = 6200.
int64_t AnalysisSourcePosition(int64_t start, int64_t objectStart, double tempoFactor, int64_t sourceOffset) {
  if (start < objectStart || !std::isfinite(tempoFactor) || tempoFactor <= 0.0 || sourceOffset < 0) return -1;
  int64_t into = 0;
  if (__builtin_sub_overflow(start, objectStart, &into)) return -1;
  const double scaled = static_cast<double>(into) * tempoFactor;
  // 2^63 itself is no int64: the comparison is with the largest double
  // below it.
  if (!(scaled < 9223372036854775808.0)) return -1;
  int64_t position = 0;
  if (__builtin_add_overflow(static_cast<int64_t>(scaled), sourceOffset, &position)) return -1;
  return position;
}

// Position 900 and length 300 with a source end of 1000 leave 100 frames; 0 means nothing is left
// to read.
int64_t CutToSource(int64_t position, int64_t length, int64_t sourceEnd) {
  if (length <= 0 || position >= sourceEnd) return 0;
  return std::min(length, sourceEnd - position);
}

// Tests the first n + 2 gains, or all of them when the buffer is shorter. One bad gain resets the
// whole buffer to 1.0, the untested tail included, so no partly usable filter remains.
bool AcceptSimulationFilter(float* filter, int32_t count, int32_t n) {
  if (filter == nullptr || count <= 0) return false;
  const int64_t checked = std::min<int64_t>(int64_t{n} + 2, count);
  // A NaN fails both comparisons and so is refused as well.
  const bool usable =
      std::all_of(filter, filter + checked, [](float g) { return g >= 1e-6f && g <= 10000.0f; });
  if (!usable) std::fill(filter, filter + count, 1.0f);
  return usable;
}

// ---- the analysis stretch and its spectrum ----

namespace {

constexpr const char* kNoProjectText = "INTERNAL ERROR: No arrangement project found.";
constexpr const char* kNoEffectText = "INTERNAL ERROR: No effect available";
// The second button of a Yes/No box is the default.
constexpr uint32_t kSecondButtonDefault = 0x100;
constexpr uint32_t kTempoFactorOptions = 1024;

// The project model's range of source frames an object plays.
struct SourcePart {
  int64_t from = 0, to = 0;
};
// si_Size counts values over all channels, so it is divided to get frames. Without an object or
// sample the part is empty, and a caller's test against its end then refuses every position.
SourcePart UsedSourcePart(const rx::PlayListEntry* object) {
  if (object == nullptr || object->ple_SI == nullptr) return {};
  const int32_t channels = std::max<int32_t>(object->ple_SI->si_Channels, 1);
  const int64_t frames = object->ple_SI->si_Size / channels;
  return {std::max<int64_t>(object->ple_SourceOffset, 0), std::min(object->ple_SourceEnd, frames)};
}

// The end is exclusive: a start exactly on ple_EndZeit lies outside the object.
bool StartLiesIn(int64_t start, const rx::PlayListEntry* o) { return start >= o->ple_StartZeit && start < o->ple_EndZeit; }

}  // namespace

// Copies from the object's own project, ple_PI, and shortens a count that runs past the used
// source part instead of refusing it. The caller owns the returned project and must close it with
// CloseProjekt.
rx::ProjektInfo* CopyObjectRangeToNoiseProject(rx::ProjektInfo*, rx::PlayListEntry* object, int64_t first, int64_t count) {
  if (object == nullptr || object->ple_PI == nullptr || count <= 0) return nullptr;
  const SourcePart part = UsedSourcePart(object);
  if (first < part.from || first >= part.to) return nullptr;
  const int64_t length = CutToSource(first, count, part.to);
  if (length <= 0) return nullptr;
  rx::ProjektInfo* made = rx::CreateNoisePrintProjekt(object->ple_PI, length, 1);
  if (made == nullptr) return nullptr;
  // A failed or cancelled copy is closed here, so the caller gets either a complete project or
  // null.
  if (rx::CopySampleRangeAllChannels(object->ple_PI, made, first, length, 0, 0) == 0 || rx::ProcessRunFlag.load() == 0) {
    rx::CloseProjekt(made, 1);
    return nullptr;
  }
  return made;
}

// Writes n values: the mean magnitudes of n / 2 bins, then zeros. n must be a power of two from
// 256 to 131072 and the sample at least n frames long. On false the destination has not been
// touched.
bool AnalyseProjectSpectrum(rx::ProjektInfo* project, float* destination, int32_t n) {
  if (project == nullptr || destination == nullptr || n < 256 || n > 131072 || (n & (n - 1)) != 0) return false;
  rx::SampleInfo* sample = rx::ListFirstAs<rx::SampleInfo>(&project->pi_Samples);
  if (sample == nullptr) return false;
  const int32_t channels = std::clamp<int32_t>(sample->si_Channels, 1, 2);
  const int64_t frames = sample->si_Size / channels;
  if (frames < n) return false;
  auto read = SampleMeanReader(sample, channels);
  if (!read) return false;
  // The analysis engine's transform of its block length.
  CEngineAnalysis analysis(nullptr, n);
  CDSPEngine* engine = analysis.Engine();
  if (engine == nullptr) return false;
  const int32_t half = n / 2, hop = n / 2;
  std::vector<float> window(static_cast<size_t>(n)), frame(static_cast<size_t>(n) + 2), block(static_cast<size_t>(n));
  std::vector<double> sum(static_cast<size_t>(half), 0.0);
  // A Hann window: at a hop of n / 2 the two overlapping windows add up to 1, so frames away from
  // the ends of the stretch weigh the same.
  for (int32_t i = 0; i < n; ++i)
    window[static_cast<size_t>(i)] = 0.5f - 0.5f * std::cos(2.0f * static_cast<float>(M_PI) * static_cast<float>(i) / n);
  int64_t count = 0;
  // Only full blocks count. With n = 4096 and 10000 frames they start at 0, 2048 and 4096, and the
  // last 1808 frames are left out.
  for (int64_t at = 0; at + n <= frames; at += hop) {
    if (rx::ProcessRunFlag.load() == 0) return false;
    if (!read(at, n, block.data())) return false;
    for (int32_t i = 0; i < n; ++i) frame[static_cast<size_t>(i)] = block[static_cast<size_t>(i)] * window[static_cast<size_t>(i)];
    // The frame buffer is reused and transformed in place, so its last pair still holds the
    // previous block's result until cleared.
    frame[static_cast<size_t>(n)] = frame[static_cast<size_t>(n) + 1] = 0.0f;
    engine->TransformForward(frame.data(), n);
    for (int32_t i = 0; i < half; ++i) sum[static_cast<size_t>(i)] += std::hypot(frame[2 * i], frame[2 * i + 1]);
    ++count;
  }
  if (count == 0) return false;
  for (int32_t i = 0; i < half; ++i) destination[i] = static_cast<float>(sum[static_cast<size_t>(i)] / count);
  std::fill(destination + half, destination + n, 0.0f);
  return true;
}

// Returns a temporary project that the caller must close, or null when nothing fits or the user
// declines. It leaves the project's range narrowed to the object, so the caller has to save the
// range before and restore it after.
rx::ProjektInfo* CDSPEngine::PrepareAnalysisSource(rx::ProjektInfo* project, CAudioEffect* effect, bool checkObject) {
  if (project == nullptr) {
    rx::ShowMessageText(kNoProjectText, rx::mb::kOk);
    return nullptr;
  }
  if (effect == nullptr) {
    rx::ShowMessageText(kNoEffectText, rx::mb::kOk);
    return nullptr;
  }
  int64_t start = project->pi_RangeInfo.ri_Left;
  int64_t length = GetAnalysisLength(project);
  // Without checkObject, or when no object carries the effect, the object under the range start on
  // the current track is taken.
  rx::PlayListEntry* object = checkObject ? rx::effects::FindObjectWithEffect(effect, project, 0, nullptr, 0) : nullptr;
  if (object != nullptr) {
    if (!StartLiesIn(start, object)) {
      const char* text = rx::LoadResString(
          41684, "The start cursor is not in the range of the object to be analyzed!\nDo you wish to continue?");
      if (rx::ShowMessageText(text, rx::mb::kYesNo | rx::mb::kIconQuestion | kSecondButtonDefault) != rx::mb::kIdYes)
        return nullptr;
      // Yes moves the analysis to the object's start; the length stays as asked.
      start = object->ple_StartZeit;
    }
  } else {
    object = rx::FindObjectOnTrackAt(project, project->pi_CurrentTrack, start);
    if (object == nullptr) {
      rx::ShowMessageText(rx::LoadResString(41685, "The start cursor is not in the range of any object!"), rx::mb::kOk);
      return nullptr;
    }
  }
  int64_t end = 0;
  if (__builtin_add_overflow(start, length, &end)) end = std::numeric_limits<int64_t>::max();
  project->pi_RangeInfo.ri_Left = std::max(start, object->ple_StartZeit);
  project->pi_RangeInfo.ri_Right = std::min(end, object->ple_EndZeit);
  (void)rx::RefreshProjectWindowOf(project, 0);
  const int64_t position = AnalysisSourcePosition(start, object->ple_StartZeit,
                                                  GetObjectTempoFactor(object, kTempoFactorOptions),
                                                  object->ple_SourceOffset);
  if (position < 0) return nullptr;
  // The length is cut at the end of the source part the object plays, so the copy can be shorter
  // than asked.
  length = CutToSource(position, length, UsedSourcePart(object).to);
  if (length <= 0) return nullptr;
  return CopyObjectRangeToNoiseProject(project, object, position, length);
}

// Returns 1 when buffer 29 holds the new spectrum, 0 without an effect or project, and -1 when no
// source could be prepared, the work was stopped or the analysis failed.
int CDSPEngine::LearnSpectrum(CAudioEffect* effect, bool checkObject) {
  if (effect == nullptr) {
    rx::ShowMessageText(kNoEffectText, rx::mb::kOk);
    return 0;
  }
  rx::ProjektInfo* project = rx::GetMixerProjekt();
  if (project == nullptr) {
    rx::ShowMessageText(kNoProjectText, rx::mb::kOk);
    return 0;
  }
  // Must come before the preparation: the copy and the analysis both give up while the flag is
  // zero.
  rx::ProcessRunFlag.store(1);
  (void)rx::StopPlayback(17);
  const rx::RangeInfo saved = project->pi_RangeInfo;
  const int32_t n = Graph().filterView.Resolution;
  int result = -1;
  if (rx::ProjektInfo* source = PrepareAnalysisSource(project, effect, checkObject)) {
    std::vector<float> spectrum;
    int32_t count = 0;
    float* learned = bridge_ != nullptr ? bridge_->GetFilterBuffer(29, n, &count) : nullptr;
    try {
      spectrum.assign(static_cast<size_t>(std::max(n, 0)), 0.0f);
    } catch (const std::bad_alloc&) {
      // An empty spectrum marks the failed allocation; the test below then skips the analysis, and
      // the source is still closed.
      spectrum.clear();
    }
    // The spectrum is computed aside: a failed learn leaves buffer 29 as it was.
    if (rx::ProcessRunFlag.load() != 0 && learned != nullptr && count >= n && !spectrum.empty() &&
        AnalyseProjectSpectrum(source, spectrum.data(), n)) {
      std::copy(spectrum.begin(), spectrum.end(), learned);
      result = 1;
    }
    rx::CloseProjekt(source, 1);
  }
  const rx::RangeInfo& now = project->pi_RangeInfo;
  // Restored on success and failure alike; the window is refreshed only if the range really
  // changed.
  if (now.ri_Left != saved.ri_Left || now.ri_Right != saved.ri_Right) {
    project->pi_RangeInfo = saved;
    (void)rx::RefreshProjectWindowOf(project, 0);
  }
  return result;
}

// Returns true when the filter holds usable gains; on false a non-null filter is all 1.0 and can
// still be applied. The graph's Resolution stays at n afterwards, and LearnSpectrum takes its
// block length from that same setting.
bool CDSPEngine::BuildSimulationFilter(const float* learned, const float* reference, float* filter,
                                       int32_t filterCount, int32_t n) {
  if (filter == nullptr || filterCount <= 0) return false;
  if (learned == nullptr || reference == nullptr || n < 2) {
    std::fill(filter, filter + filterCount, 1.0f);
    return false;
  }
  // The curve operations work at the FFT size of the filter played.
  Graph().filterView.Resolution = n;
  // Working copies of n + 2 values, cleared first; the caller's two spectra are only read.
  std::vector<float> learnedCopy, referenceCopy;
  try {
    learnedCopy.assign(static_cast<size_t>(n) + 2, 0.0f);
    referenceCopy.assign(static_cast<size_t>(n) + 2, 0.0f);
  } catch (const std::bad_alloc&) {
    std::fill(filter, filter + filterCount, 1.0f);
    return false;
  }
  CopyAnalysisToFilter(learnedCopy.data(), learned, false);
  CopyAnalysisToFilter(referenceCopy.data(), reference, false);
  ComputeSpectrumRatio(referenceCopy.data(), learnedCopy.data(), filter, false);
  // Limiting needs the finished ratio and takes the caller's reference, not the converted copy.
  // The acceptance test comes last so that it judges the gains as they will be used.
  LimitFilterGain(reference, filter, false);
  return AcceptSimulationFilter(filter, filterCount, n);
}
