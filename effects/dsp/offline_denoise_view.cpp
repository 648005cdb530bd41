/*
 * Holds the state behind the offline denoiser's view and turns its choices into curves and run
 * parameters. A noise and an audio type pick a preset row, which sets strength, dynamics, FFT size
 * and precision. The noise is analysed in frames whose magnitudes add up in the static analysis
 * curve; scaled by the noise strength and smoothed, that gives the noise curve. View and run keep
 * separate settings, so size and precision go through setters that write both. A snapshot tells
 * whether the view has changed since it was taken, and setups are saved to and loaded from files.
 */
#include "effects/dsp/offline_denoise_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "effects/dsp/denoise_pass.h"
#include "effects/dsp/offline_fft_entries.h"
#include "effects/dsp/offline_fft_files.h"
#include "effects/dsp/offline_fft_run.h"
#include "effects/restoration/restoration_texts.h"
#include "effects/compute/magnitude_curves.h"
#include "engine/core/memory.h"
#include "engine/import/sampledata.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/dsp/real_fft.h"

namespace {

namespace pf = rx::platform;

// noiseType x audioType; every row also sets the threshold base -65.
// clang-format off
constexpr DenoiseTypePreset kTypePresets[kDenoiseAudioTypes][kDenoiseNoiseTypes] = {
    {{1, 1, 2, 0, 3, 1, 0, 0, 40}, {1, 2, 4, 0, 3, 3, 2, 20, 40}, {1, 2, 4, 0, 3, 1, 0, 0, 40},
     {1, 2, 4, 0, 3, 3, 3, 20, 20}, {1, 2, 4, 0, 4, 12, 5, 30, 12}, {1, 2, 4, 0, 4, 12, 15, 20, 20},
     {1, 2, 4, 5, 4, 15, 50, 10, 15}},
    {{3, 1, 2, 0, 3, 1, 0, 0, 40}, {3, 2, 4, 0, 3, 3, 2, 10, 40}, {3, 2, 4, 0, 3, 1, 0, 0, 40},
     {3, 2, 4, 0, 3, 4, 3, 20, 20}, {3, 2, 4, 0, 4, 12, 15, 20, 12}, {3, 2, 4, 0, 4, 12, 15, 20, 20},
     {3, 2, 4, 5, 4, 15, 50, 10, 15}},
    {{1, 1, 2, 0, 3, 1, 0, 0, 40}, {1, 2, 4, 0, 3, 2, 2, 20, 40}, {1, 2, 4, 0, 3, 1, 0, 0, 40},
     {1, 2, 4, 0, 3, 3, 3, 20, 20}, {1, 2, 4, 0, 4, 10, 15, 20, 12}, {1, 2, 4, 0, 4, 12, 10, 20, 20},
     {1, 2, 4, 5, 4, 15, 40, 10, 15}},
    {{2, 1, 2, 0, 3, 1, 0, 0, 40}, {2, 2, 4, 0, 3, 2, 2, 20, 40}, {2, 2, 4, 0, 3, 1, 0, 0, 40},
     {2, 2, 4, 0, 3, 4, 3, 20, 20}, {2, 2, 4, 0, 4, 12, 15, 15, 12}, {2, 2, 4, 0, 4, 13, 15, 20, 15},
     {2, 2, 4, 5, 4, 15, 50, 10, 20}},
    {{3, 1, 2, 0, 3, 1, 0, 0, 40}, {3, 2, 4, 0, 3, 1, 3, 20, 40}, {3, 2, 4, 0, 3, 1, 0, 0, 40},
     {3, 2, 4, 0, 3, 2, 5, 20, 20}, {3, 2, 4, 0, 4, 6, 25, 20, 12}, {3, 2, 4, 0, 4, 8, 25, 20, 20},
     {3, 2, 4, 5, 4, 12, 55, 10, 15}},
};
// clang-format on

constexpr int32_t kThresholdBase = -65;

float* Set1In() { return OfflineBuffers().inStatic; }

// Takes the smaller of the view's N and the arrays' size, so the loops stay inside the arrays when
// the two differ: N 8192 over arrays of 4096 gives 2048 bins.
int32_t Half() { return std::min(OfflineViewSettings().Resolution, OfflineBuffers().allocatedSize) / 2; }

void Tell(int32_t id, const char* text) {
  const auto& hooks = GetSpectralRunHooks();
  // Without a message hook the text is dropped and the work goes on.
  if (hooks.message != nullptr) hooks.message(RestorationText(id, text).c_str());
}

// Frees the frame and the transform on every way out of the analysis. `floats` must hold the
// frame's length before the allocation, because the same byte count is handed back on release.
struct Work {
  float* frame = nullptr;
  rx::dsp::RealFFTSpec* fft = nullptr;
  int64_t floats = 0;
  ~Work() {
    if (frame != nullptr) rx::MyGlobalFreeMemPtr(frame, floats * 4, kMemWorkBuffer);
    if (fft != nullptr) rx::dsp::RealFFTSpecFree(fft);
  }
};

}  // namespace

OfflineDenoiserViewState& OfflineDenoiserView() {
  static OfflineDenoiserViewState v;
  return v;
}

OfflineSpectralSettings& OfflineViewSettings() { return OfflineDenoiserView().settings; }

void SetOfflineDenoiserFirstOpenValues() {
  OfflineDenoiserViewState& v = OfflineDenoiserView();
  // Starts from a fresh settings block, so nothing of an earlier view survives in fields not named
  // here.
  OfflineSpectralSettings s;
  s.Resolution = 4096;
  s.Analyse_Precision = 0;
  s.Drawmode = 1;
  s.Freq_lin_vs_log = 1;
  s.dB_lin_vs_log = 2;
  s.Scrollx = 1.0f;
  s.Scrolly = 50.0f;
  s.Zoomy_Filter = 0.0f;
  s.Zoomx = 0;
  s.Zoomy = 50;
  s.Notes_vs_kHz = 1;
  s.Threshold = -120;
  s.Edit_Mode = 3;
  s.Max_Range = 6;
  s.Min_Range = -152;
  s.Channels = 3;
  s.Gitter = 2;
  s.Number_Figures = 3;
  s.Filter_Precision = 3;
  s.Analyse_Accuracy = 1;
  s.Anal_Frames = 1;
  s.Mode = 1;
  s.Morph_Mode = 2;
  v.settings = s;
  v.noiseType = 3;
  v.audioType = 3;
  v.strengthLevel = 2;
  // Index 2 is 2^12 = 4096 by the rule of LoadOfflineViewSetup and so matches the Resolution
  // above.
  v.fftSizeIndex = 2;
  OfflineDenoiseParams& p = OfflineDenoise();
  p.strength = 4;
  p.resolution = 2;
  DenoiseDynamics& d = OfflineDenoiseDynamics();
  d.mix = 40;
  d.smooth = 1;
  d.attack = 1;
  d.release = 10;
  d.cleanupBase = kThresholdBase;
}

// A pair outside the table leaves `out` untouched. A null `out` asks only whether the pair exists.
bool FindDenoiseTypePreset(int noiseType, int audioType, DenoiseTypePreset* out) {
  if (noiseType < 0 || noiseType >= kDenoiseNoiseTypes || audioType < 0 || audioType >= kDenoiseAudioTypes)
    return false;
  if (out != nullptr) *out = kTypePresets[audioType][noiseType];
  return true;
}

void ApplyTypePreset() {
  OfflineDenoiserViewState& v = OfflineDenoiserView();
  DenoiseTypePreset row;
  // Nothing is written before this test, so an unknown pair leaves every parameter as it was.
  if (!FindDenoiseTypePreset(v.noiseType, v.audioType, &row)) return;
  OfflineDenoiseParams& p = OfflineDenoise();
  DenoiseDynamics& d = OfflineDenoiseDynamics();
  v.strengthLevel = row.strengthLevel;
  p.strength = row.strength;
  p.strengthFine = row.strengthFine;
  d.smooth = row.smooth;
  d.attack = row.attack;
  d.release = row.release;
  d.mix = row.mix;
  d.cleanupBase = kThresholdBase;
  SetDenoiseResolution(row.resolution);
  SetDenoisePrecision(row.precision);
  // Comes after both strength fields are set, since the scale is computed from them.
  UpdateNoiseScale();
}

// The fine steps have two slopes: upward about 1/6.66 each, downward about 1/12.33. Strength 4
// with fine 2 gives about 4.30, with fine -2 about 3.84.
float NoiseScaleFor(int strength, int strengthFine) {
  return static_cast<float>(strength) +
         static_cast<float>(strengthFine) * (strengthFine >= 0 ? 0.15015015f : 0.081103005f);
}

// The inverse of NoiseScaleFor for a known strength, cut toward zero: a scale of 4.31 over
// strength 4 gives 0.31 x 6.66 = 2.06, so 2, while 4.3 gives 1.998, so 1.
int StrengthFineFromScale(float scale, int strength) {
  const float d = scale - static_cast<float>(strength);
  const float f = d >= 0.0f ? d * 6.66f : d * 12.33f;
  // The clamp comes before the cast because converting a float outside the range of int is
  // undefined.
  return static_cast<int>(std::trunc(std::clamp(f, -1e6f, 1e6f)));
}

void UpdateNoiseScale() {
  OfflineDenoiseParams& p = OfflineDenoise();
  p.noiseScale = NoiseScaleFor(p.strength, p.strengthFine);
}

void SetDenoiseResolution(int resolution) {
  const int n = OfflineDenoiseFftSize(resolution);
  // An index without an FFT size changes nothing, so the index and the two sizes stay in step.
  if (n == 0) return;
  OfflineDenoise().resolution = static_cast<int16_t>(resolution);
  OfflineSettings().Resolution = n;
  OfflineViewSettings().Resolution = n;
}

void FitOfflineCurvesToView() {
  const int32_t n = OfflineViewSettings().Resolution;
  // The run's N is set before the arrays are asked for; a view size that is no offline FFT size
  // leaves the run's value alone.
  if (IsOfflineFftSize(n)) OfflineSettings().Resolution = n;
  (void)AllocOfflineSpectralBuffers();
}

void SetDenoisePrecision(int32_t precision) {
  OfflineSettings().Filter_Precision = precision;
  OfflineViewSettings().Filter_Precision = precision;
}

// Adds one channel's frame magnitudes into the static analysis curve, so the caller clears it
// before the first pass. `step` is the distance between the channel's samples and `offset` its
// place among them, 2 and 1 for the second of two channels. Only the last pass averages. A return
// of 0 can leave the curve partly summed.
int32_t ComputeViewSpectrum(SpectralStream* stream, int64_t start, int64_t count, int64_t total, int32_t step,
                            int32_t offset, bool lastPass, bool updateRange) {
  const OfflineSpectralSettings& s = OfflineViewSettings();
  OfflineDenoiserViewState& v = OfflineDenoiserView();
  const int32_t n = s.Resolution;
  float* curve = Set1In();
  if (stream == nullptr || curve == nullptr || OfflineBuffers().allocatedSize < n || n < 8) return 0;
  // Only a notice: a noise shorter than one frame is still analysed, by repeating it.
  if (n == 2048 && total < 2048)
    Tell(kShortNoise2048TextId, kShortNoise2048Text);
  else if (n != 2048 && total < n)
    Tell(kShortNoiseTextId, kShortNoiseText);
  int64_t frames = 0, remainder = 0;
  int32_t hop = n;
  switch (s.Analyse_Precision) {
    case 1:
      hop = n / 2;
      // Frames overlap by half. At n = 4096 a count of 20000 gives 9 frames and is cut to 18432,
      // which leaves no remainder. With 2 frames or fewer the tail stays and makes one more frame,
      // as 5000 leaves 904.
      frames = 2 * count / n;
      if (frames > 2) count = frames * hop;
      remainder = count - frames * hop;
      break;
    case 2:
      hop = static_cast<int32_t>(n * 0.125);
      // Frames start n / 8 apart: a count of 20000 at n = 4096 gives 39 frames of hop 512 and a
      // remainder of 32.
      frames = 8 * count / n;
      // The rest of the analysed part: the whole sample's length would count
      // frames that were never read.
      remainder = count - frames * hop;
      break;
    default:  // 0, and values a set-up file may hold that no framing has
      // Frames lie side by side: 20000 at n = 4096 gives 4 and a remainder of 3616, so a fifth
      // follows. Above 5 whole frames the tail is dropped.
      frames = count / n;
      if (frames > 5) count = frames * n;
      remainder = count - frames * n;
      break;
  }
  Work w;
  // Room for n samples at the given spacing, read interleaved, plus two floats because the n / 2 +
  // 1 complex bins of the result need n + 2.
  w.floats = static_cast<int64_t>(n) * std::max(step, 1) + 2;
  w.frame = static_cast<float*>(rx::MyGlobalAllocMemPtr(w.floats * 4, kMemWorkBuffer));
  // The transform is made from the exponent: 4096 gives 12.
  int order = 0;
  while ((1 << order) < n) ++order;
  if (w.frame == nullptr || rx::dsp::RealFFTSpecCreate(&w.fft, order, true) != 0) return 0;
  const auto& hooks = GetSpectralRunHooks();
  const int64_t all = remainder != 0 ? frames + 1 : frames;
  if (hooks.begin != nullptr) hooks.begin(kAnalysingTextId, all, 0, 0);
  // Lifts float samples, full scale 1.0, to the range of 16-bit ones, so that one curve scale
  // serves both.
  const float k = stream->IsFloat() ? 32768.0f : 1.0f;
  const int32_t st = std::max(step, 1);
  for (int64_t i = 0; i < all; ++i) {
    const int64_t first = start + i * hop;
    // Bounded by the sample's end and not by `count`, so the last frame may read beyond the chosen
    // part. A frame that starts past the end gets 0 values and stays silent.
    const int64_t values = std::clamp<int64_t>(total - first, 0, n);
    std::fill(w.frame, w.frame + n + 2, 0.0f);
    if (values > 0) {
      // Reads just as far as the channel's last value: 4 values at spacing 2 need (4 - 1) x 2 + 1
      // = 7 samples.
      if (!stream->Read(first * st + offset, static_cast<int32_t>((values - 1) * st + 1), w.frame)) {
        if (hooks.end != nullptr) hooks.end();
        return 0;
      }
      // Packs the channel to the front in place. The loop must run upward: the source j * st is
      // never below j, so no value is overwritten before it is read.
      for (int64_t j = 0; j < values; ++j) w.frame[j] = w.frame[j * st] * k;
      // A part shorter than the frame is repeated to fill it.
      for (int64_t j = values; j < n; ++j) w.frame[j] = w.frame[j % values];
    }
    // A Hann window, one turn of 2 pi over n - 1 steps: the frame falls to 0 at both ends, so its
    // cut edges leak less into other bins.
    if (s.Analyse_Accuracy == 2)
      for (int32_t j = 0; j < n; ++j)
        w.frame[j] *= 0.5f * (1.0f - std::cos(6.283185f * static_cast<float>(j) / static_cast<float>(n - 1)));
    if (hooks.step != nullptr) hooks.step(i);
    rx::dsp::RealFFTForwardCCS(w.fft, w.frame);
    // The transform leaves real and imaginary parts in pairs; the last pair, bin n / 2, is not
    // used.
    for (int32_t b = 0; b < n / 2; ++b) curve[b] += std::hypot(w.frame[2 * b], w.frame[2 * b + 1]);
  }
  // Sums below 1 are lifted to 1, so that no bin is 0 where a gain is later derived by dividing by
  // it.
  for (int32_t b = 0; b < n / 2; ++b) curve[b] = std::max(curve[b], 1.0f);
  if (lastPass) {
    // Integer division: a remainder shorter than n adds 0 to the divisor. The divisor goes by the
    // Channels setting, so 9 frames divide by 18 when it is 3 and else by 9. With no whole frame
    // this division is skipped.
    const int64_t m = frames + remainder / n;
    const int64_t d = s.Channels == 3 ? 2 * frames + remainder / n : m;
    for (int32_t b = 0; b < n / 2; ++b) {
      if (m != 0 && d != 0) curve[b] /= static_cast<float>(d);
      curve[b] = curve[b] / static_cast<float>(n) * 100.0f;
    }
  }
  if (updateRange) {
    // Mode 1 starts the range afresh, on a second channel pass too, so the averaged curve decides
    // it. Other modes widen the range that stands.
    if (s.Mode == 1) {
      v.spektrMax = 0.0f;
      v.spektrMin = 0.0f;
    }
    float hi = v.spektrMax, lo = v.spektrMin;
    // Lets bin 5, the first one looked at, set the minimum; against the 0 just stored the minimum
    // could never rise.
    bool firstValue = s.Mode == 1;
    for (int32_t b = 5; b < n / 2; ++b) {
      hi = std::max(hi, curve[b]);
      lo = firstValue ? curve[b] : std::min(lo, curve[b]);
      firstValue = false;
    }
    v.spektrMax = hi;
    v.spektrMin = lo;
  }
  if (hooks.end != nullptr) hooks.end();
  return 1;
}

// Chooses the part of the noise and the channel passes, and leaves the framing to
// ComputeViewSpectrum. Mode 2 takes the beginning, mode 3 the stretch that ends at the range's
// right edge, and other modes the beginning at twice the length asked for.
int32_t AnalyseNoiseSampleForView(rx::ProjektInfo* noise, float seconds, int32_t rate, bool updateRange) {
  if (noise == nullptr) return 0;
  if (!AllocOfflineSpectralBuffers()) return 0;
  const OfflineSpectralSettings& s = OfflineViewSettings();
  const int64_t len = noise->pi_Length;
  int64_t count = len, start = 0;
  const double sr = rate > 0 ? rate : 44100;
  switch (s.Mode) {
    case 2:
    case 3:
      // At most half the noise: 8 seconds asked of a 10 second noise at 44100 Hz give 220500
      // samples, not 352800.
      count = seconds > 0.0f ? std::min<int64_t>(static_cast<int64_t>(len * 0.5), static_cast<int64_t>(seconds * sr))
                             : len;
      if (s.Mode == 3) start = std::max<int64_t>(noise->pi_RangeInfo.ri_Right - count, 0);
      break;
    default:
      // 2 seconds at 44100 Hz ask for 176400 samples, capped by the noise's length; 0 seconds
      // takes the whole.
      if (seconds > 0.0f) count = std::min<int64_t>(static_cast<int64_t>(seconds * sr * 2), len);
      break;
  }
  const int32_t half = Half();
  // Cleared once here and not inside the analysis, because two channels add into the same curve.
  if (float* in = Set1In()) std::fill(in, in + half, 0.0f);
  rx::SampleInfo* first = rx::GetProjektSample(noise, 0);
  if (first == nullptr) return 0;
  ProjectSampleStream a(first);
  OfflineBuffers().firstPassOfTwo = 0;
  // Stereo held as two samples: each is read as a stream of its own with step 1. The first pass
  // leaves plain sums for the last one to average.
  if (noise->pi_Mode == 2 && rx::GetProjektSample(noise, 1) != nullptr) {
    ProjectSampleStream b(rx::GetProjektSample(noise, 1));
    if (ComputeViewSpectrum(&a, start, count, len, 1, 0, false, updateRange) == 0) return 0;
    return ComputeViewSpectrum(&b, start, count, len, 1, 0, true, updateRange);
  }
  // Stereo interleaved in one sample: the same stream is read twice with step 2, at offset 0 and
  // then 1.
  if (first->si_Channels == 2) {
    if (ComputeViewSpectrum(&a, start, count, len, 2, 0, false, updateRange) == 0) return 0;
    return ComputeViewSpectrum(&a, start, count, len, 2, 1, true, updateRange);
  }
  return ComputeViewSpectrum(&a, start, count, len, 1, 0, true, updateRange);
}

// Rebuilds the output from the untouched analysis, so repeated strength changes do not build on
// one another. The result tells whether the view differs from its snapshot; it is also false when
// the arrays are missing.
bool UpdateNoiseCurve() {
  if (!AllocOfflineSpectralBuffers()) return false;
  OfflineSpectralBuffers& b = OfflineBuffers();
  const int32_t half = Half();
  const float scale = OfflineDenoise().noiseScale;
  for (int32_t i = 0; i < half; ++i) b.outStatic[i] = b.inStatic[i] * scale;
  SmoothDisplayCurve(b.outStatic, half, OfflineDenoiseDynamics().smooth);
  return OfflineViewChanged();
}

void SmoothDisplayCurve(float* curve, int32_t half, int32_t smooth) {
  // A `smooth` of 0 or less leaves the curve as it is, and so does one that reaches the number of
  // bins.
  if (curve == nullptr || smooth <= 0 || smooth >= half) return;
  // The block smoothing takes the transform's size and works on its bins
  // 0..N/2; the curve arrays hold N values, so bin N/2 is there to read.
  std::vector<float> copy(curve, curve + half + 1);
  SmoothSpectrumBlocks(copy.data(), curve, nullptr, 2 * half, smooth);
}

// Touches the static set only; the start and end sets keep their curves.
void ResetFilterCurve() {
  OfflineSpectralBuffers& b = OfflineBuffers();
  if (!b.allocated) return;
  const int32_t half = Half();
  std::copy(b.inStatic, b.inStatic + half, b.outStatic);
  std::fill(b.filterStatic, b.filterStatic + half, 1.0f);
}

void ApplyEditModeToCurve() {
  OfflineSpectralBuffers& b = OfflineBuffers();
  if (!b.allocated) return;
  const int32_t half = Half();
  const int16_t edit = OfflineViewSettings().Edit_Mode;
  for (int32_t i = 0; i < half; ++i) {
    if (edit == 2) {
      b.outStatic[i] = b.filterStatic[i] * b.inStatic[i];
    } else if (edit == 3) {
      // A flat bin follows the analysis, which drops an edited output there. Elsewhere the output
      // decides the gain, and an analysis of 0 keeps the old one.
      if (b.filterStatic[i] == 1.0f)
        b.outStatic[i] = b.inStatic[i];
      else if (b.inStatic[i] != 0.0f)
        b.filterStatic[i] = b.outStatic[i] / b.inStatic[i];
    }
  }
}

// Lowers the chosen set's output until its sum is the smaller of the static and end analysis sums,
// and rederives the filter to match. LimitSetGain bounds by the larger of two sums instead.
void ScaleMorphCurves() {
  OfflineSpectralBuffers& b = OfflineBuffers();
  if (!b.allocated) return;
  const int32_t half = Half();
  const int16_t mode = OfflineViewSettings().Mode;
  float* out = mode == 2 ? b.outStart : mode == 3 ? b.outEnd : b.outStatic;
  float* filter = mode == 2 ? b.filterStart : mode == 3 ? b.filterEnd : b.filterStatic;
  const float* in = mode == 2 ? b.inStart : mode == 3 ? b.inEnd : b.inStatic;
  double s = 0, a = 0, c = 0;
  for (int32_t i = 0; i < half; ++i) {
    s += out[i];
    a += b.inStatic[i];
    c += b.inEnd[i];
  }
  if (s <= 0.0) return;
  // Analysis sums of 300 and 200 against an output of 400 give 0.5. A factor of 1 or more means
  // the output is within the bound, and it is never raised.
  const double f = std::min(a, c) / s;
  if (f >= 1.0) return;
  for (int32_t i = 0; i < half; ++i) {
    out[i] = static_cast<float>(out[i] * f);
    if (in[i] != 0.0f) filter[i] = out[i] / in[i];
  }
}

// Clears the flag only when precision, FFT size and sample index all equal those of the recorded
// analysis; one difference is enough to ask for a new one.
void NoiseReanalysisNeeded() {
  OfflineDenoiseParams& p = OfflineDenoise();
  const OfflineSpectralSettings& s = OfflineViewSettings();
  p.reanalyse = s.Filter_Precision == p.analysedPrecision[0] && s.Resolution == p.analysedFftSize &&
                        p.noiseSampleIndex == p.analysedSampleIndex
                    ? 0
                    : 1;
}

void TakeOfflineViewSnapshot() {
  OfflineDenoiserViewState& v = OfflineDenoiserView();
  // The analysed length is kept only while a curve set is chosen: with
  // mode 0 the one of the last such paint stays.
  const int16_t analysedFrames = v.snapshot.Anal_Frames;
  v.snapshot = OfflineViewSettings();
  if (v.snapshot.Mode == 0) v.snapshot.Anal_Frames = analysedFrames;
  // OfflineViewChanged truncates the current positions in the same way, so 1.2 and 1.9 count as
  // the same place.
  v.snapshot.Scrollx = std::trunc(v.snapshot.Scrollx);
  v.snapshot.Scrolly = std::trunc(v.snapshot.Scrolly);
  v.snapshotSmooth = OfflineDenoiseDynamics().smooth;
  v.snapshotScale = OfflineDenoise().noiseScale;
  v.snapshotTaken = true;
}

bool OfflineViewChanged() {
  const OfflineDenoiserViewState& v = OfflineDenoiserView();
  // Until a first snapshot exists the answer is a change.
  if (!v.snapshotTaken) return true;
  const OfflineSpectralSettings& s = OfflineViewSettings();
  const OfflineSpectralSettings& o = v.snapshot;
  return s.Resolution != o.Resolution || s.Analyse_Precision != o.Analyse_Precision || s.Drawmode != o.Drawmode ||
         s.Freq_lin_vs_log != o.Freq_lin_vs_log || s.dB_lin_vs_log != o.dB_lin_vs_log ||
         std::trunc(s.Scrollx) != o.Scrollx || std::trunc(s.Scrolly) != o.Scrolly ||
         s.Zoomy_Filter != o.Zoomy_Filter || s.Zoomx != o.Zoomx || s.Zoomy != o.Zoomy ||
         s.Notes_vs_kHz != o.Notes_vs_kHz || s.Threshold != o.Threshold || s.Edit_Mode != o.Edit_Mode ||
         s.Max_Range != o.Max_Range || s.Min_Range != o.Min_Range || s.Channels != o.Channels ||
         s.Gitter != o.Gitter || s.Number_Figures != o.Number_Figures || s.Filter_Precision != o.Filter_Precision ||
         s.Analyse_Accuracy != o.Analyse_Accuracy || s.Anal_Frames != o.Anal_Frames ||
         s.Mode != o.Mode || s.Morph_Mode != o.Morph_Mode || OfflineDenoiseDynamics().smooth != v.snapshotSmooth ||
         OfflineDenoise().noiseScale != v.snapshotScale;
}

// Gathers the setup from four places; ApplyOfflineDenoiseSetup puts the same fields back, so a new
// field belongs in both.
OfflineDenoiseSetup CurrentOfflineDenoiseSetup() {
  const OfflineDenoiserViewState& v = OfflineDenoiserView();
  const OfflineDenoiseParams& p = OfflineDenoise();
  const DenoiseDynamics& d = OfflineDenoiseDynamics();
  const OfflineSpectralSettings& s = OfflineViewSettings();
  OfflineDenoiseSetup u;
  u.audioType = v.audioType;
  u.noiseType = v.noiseType;
  u.precision = s.Filter_Precision;
  u.strengthFine = p.strengthFine;
  u.strength = p.strength;
  u.strengthLevel = v.strengthLevel;
  u.resolution = p.resolution;
  u.attack = d.attack;
  u.release = d.release;
  u.smooth = d.smooth;
  u.mix = d.mix;
  u.drawMode = s.Drawmode;
  u.freqScale = s.Freq_lin_vs_log;
  u.levelScale = s.dB_lin_vs_log;
  return u;
}

void ApplyOfflineDenoiseSetup(const OfflineDenoiseSetup& u) {
  OfflineDenoiserViewState& v = OfflineDenoiserView();
  OfflineDenoiseParams& p = OfflineDenoise();
  DenoiseDynamics& d = OfflineDenoiseDynamics();
  OfflineSpectralSettings& s = OfflineViewSettings();
  // Clamps instead of wrapping: 40000 becomes 32767 and not a negative number.
  auto i16 = [](int x) { return static_cast<int16_t>(std::clamp(x, -32768, 32767)); };
  v.audioType = i16(u.audioType);
  v.noiseType = i16(u.noiseType);
  SetDenoisePrecision(u.precision);
  p.strengthFine = i16(u.strengthFine);
  p.strength = i16(u.strength);
  v.strengthLevel = i16(u.strengthLevel);
  d.attack = i16(u.attack);
  d.release = i16(u.release);
  d.smooth = i16(u.smooth);
  d.mix = i16(u.mix);
  s.Drawmode = i16(u.drawMode);
  s.Freq_lin_vs_log = i16(u.freqScale);
  s.dB_lin_vs_log = i16(u.levelScale);
  p.resolution = i16(u.resolution);
  SetDenoiseResolution(u.resolution);
  // Comes last, when both strengths are in place; the setup carries no scale of its own.
  UpdateNoiseScale();
}

namespace {
constexpr const char* kViewRangeSection = "Spektral-Filter";
}  // namespace

bool SaveOfflineViewSetup(const std::string& path) {
  const OfflineDenoiserViewState& v = OfflineDenoiserView();
  // The curve file goes into place first, then the parameters (the FFT
  // filter's writer); the view has no level figure of its own.
  if (!WriteSpectralFilterFiles(path, path + "x", PresetCurves::kByEditMode, &v.settings)) {
    // On failure the key deletions and the level range below are skipped.
    Tell(21224, "Error writing file!");
    return false;
  }
  (void)pf::DeleteProfileKey(path, kSpectralFilterSection, "Vol");
  (void)pf::DeleteProfileKey(path, kSpectralFilterSection, "Volold");
  char lo[64], hi[64];
  // A float's longest %f text, a sign, 39 digits, the point and 6 decimals, is 47 characters and
  // fits.
  std::snprintf(lo, sizeof lo, "%f", v.spektrMin);
  std::snprintf(hi, sizeof hi, "%f", v.spektrMax);
  return pf::WriteProfileStrings(path, kViewRangeSection, {{"Spektr_Min", lo}, {"Spektr_Max", hi}});
}

// Returns false only for a missing file; settings or curves that cannot be read do not change the
// result.
bool LoadOfflineViewSetup(const std::string& path) {
  if (!pf::FileExists(path)) return false;
  OfflineDenoiserViewState& v = OfflineDenoiserView();
  auto real = [&](const char* key) {
    std::string text = pf::GetProfileString(path, kViewRangeSection, key, "1.0");
    if (text.size() > 1000) text.resize(1000);
    // A level beyond what a float holds reads as the default, as text that
    // is no number does.
    const float x = static_cast<float>(std::clamp(std::atof(text.c_str()), -1e30, 1e30));
    return std::isfinite(x) ? x : 1.0f;
  };
  v.spektrMax = real("Spektr_Max");
  v.spektrMin = real("Spektr_Min");
  OfflineSpectralSettings& s = OfflineViewSettings();
  // The file's level is read into a local, so this read leaves the working block's applied level
  // alone.
  float level = OfflineBuffers().appliedLevel;
  (void)ReadSpectralFilterSettings(path, &s, &level);
  // Precision reaches the run as the dialog's radios do; the curve arrays
  // follow the view's N so that the view analysis never writes past them.
  SetDenoisePrecision(s.Filter_Precision);
  // Comes before the curve file is read, so that the arrays have their size by then.
  FitOfflineCurvesToView();
  (void)ReadSpectralFilterCurves(path + "x", PresetCurves::kByEditMode, &s);
  OfflineSpectralBuffers& b = OfflineBuffers();
  if (b.allocated) {
    const int32_t half = Half();
    const float* ins[3] = {b.inStatic, b.inStart, b.inEnd};
    float* filters[3] = {b.filterStatic, b.filterStart, b.filterEnd};
    float* outs[3] = {b.outStatic, b.outStart, b.outEnd};
    for (int k = 0; k < 3; ++k)
      for (int32_t i = 0; i < half; ++i) {
        // Unlike ApplyEditModeToCurve this has no test for a gain of 1.0, so in edit mode 3 the
        // output decides the gain wherever the analysis is not 0.
        if (s.Edit_Mode == 2)
          outs[k][i] = ins[k][i] * filters[k][i];
        else if (s.Edit_Mode == 3 && ins[k][i] != 0.0f)
          filters[k][i] = outs[k][i] / ins[k][i];
      }
  }
  int order = 0;
  while ((1 << order) < s.Resolution) ++order;
  // 8192 gives order 13 and so index 3; sizes below 1024 stop at 0.
  v.fftSizeIndex = static_cast<int16_t>(std::max(order - 10, 0));
  // Just these three sizes map to a run resolution, 1 to 3; with another size it keeps its former
  // value.
  if (s.Resolution == 2048 || s.Resolution == 4096 || s.Resolution == 8192)
    OfflineDenoise().resolution = static_cast<int16_t>(order - 10);
  return true;
}
