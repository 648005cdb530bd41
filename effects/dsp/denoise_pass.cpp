/*
 * Removes steady noise by spectral subtraction: it measures the average magnitude spectrum of a
 * noise project and lowers the bins of the target that do not rise far enough above it.
 * RunOfflineDenoise checks the settings, allocates the arrays, refreshes the cached noise spectra
 * if needed, and then runs the spectral engine with DenoiseBlock as its step. ApplyDenoiseFrame
 * does the work on one block. Parameters, arrays, smoothing state and cache stamps are
 * process-wide statics without a lock, so runs must not overlap.
 */
#include "effects/dsp/denoise_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_entries.h"
#include "effects/dsp/offline_fft_run.h"
#include "effects/compute/magnitude_curves.h"
#include "engine/core/memory.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/import/sampledata.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_queue.h"
#include "engine/project/projects.h"

namespace {

using rx::ProjektInfo;
using rx::SampleInfo;

// The least size of an array, 9192 floats; a longer transform gets n + 2 floats instead.
constexpr int32_t kArrayBytes = 36768;
constexpr int32_t kArrayCount = 13;
constexpr double kWindowPi = 3.14159;  // the analysis window was tuned with it

// The thirteen arrays: three spectra, then the block arrays.
enum Slot : int32_t {
  kLeft = 0,
  kRight,
  kMean,
  kCopy,
  kMagnitudes,
  kGain,
  kScratch,
  kClean,
  kPrevious,
  kState0,
  kState1,
  kSpare0,
  kSpare1,
};

// All slots have the same length, held in floats; 0 means that nothing is allocated.
struct NoiseArrays {
  float* slot[kArrayCount] = {};
  int32_t floats = 0;
};
NoiseArrays& Arrays() {
  static NoiseArrays a;
  return a;
}

// Whether the target of the current run has two channels: the right
// channel then takes its own spectrum and smoothing state.
bool& StereoTarget() {
  static bool stereo = false;
  return stereo;
}

void Report(const char* text) {
  if (GetSpectralRunHooks().message != nullptr) GetSpectralRunHooks().message(text);
}

// The work arrays of one estimate, freed on every way out.
struct EstimateScratch {
  // The float counts are kept beside the pointers because freeing needs the size as well. They
  // must be set before the allocation, so that an early return frees what was already made.
  float* window = nullptr;
  float* ring = nullptr;
  float* frame = nullptr;
  float* read = nullptr;
  rx::dsp::RealFFTSpec* fft = nullptr;
  int64_t windowFloats = 0, ringFloats = 0, frameFloats = 0, readFloats = 0;
  ~EstimateScratch() {
    Free(window, windowFloats);
    Free(ring, ringFloats);
    Free(frame, frameFloats);
    Free(read, readFloats);
    if (fft != nullptr) rx::dsp::RealFFTSpecFree(fft);
  }
  static float* Alloc(int64_t floats) {
    return static_cast<float*>(rx::MyGlobalAllocMemPtr(floats * 4, kMemWorkBuffer));
  }
  static void Free(float* p, int64_t floats) {
    if (p != nullptr) rx::MyGlobalFreeMemPtr(p, floats * 4, kMemWorkBuffer);
  }
};

// The smallest power of two that holds n, as an exponent: 4096 gives 12.
int32_t Order(int32_t n) {
  int32_t order = 0;
  while ((1 << order) < n) ++order;
  return order;
}

// Two channels come either from one sample with two channels or from a project in mode 2.
bool Stereo(ProjektInfo* p) {
  SampleInfo* a = rx::GetProjektSample(p, 0);
  return a != nullptr && (a->si_Channels == 2 || p->pi_Mode == 2);
}

void ResetSmoothingState() {
  NoiseArrays& a = Arrays();
  if (a.floats == 0) return;
  std::fill(a.slot[kState0], a.slot[kState0] + a.floats, 0.0f);
  std::fill(a.slot[kState1], a.slot[kState1] + a.floats, 0.0f);
}

DenoiseFrameArrays FrameArrays() {
  NoiseArrays& a = Arrays();
  // Filled by position, so this order must follow the declaration of DenoiseFrameArrays.
  return {a.slot[kCopy], a.slot[kMagnitudes], a.slot[kScratch], a.slot[kGain], a.slot[kClean], a.slot[kPrevious]};
}

// The run's denoise step: mono targets use the mean spectrum and the first
// state, stereo ones one spectrum and state per channel.
void DenoiseBlock(float* block, int32_t n, int32_t channel, const rx::dsp::RealFFTSpec* fft) {
  NoiseArrays& a = Arrays();
  if (a.floats < n + 2) return;  // never reached: the run allocates for its N first
  const OfflineDenoiseParams& p = OfflineDenoise();
  // The choice is made for each block from the flag that RunOfflineDenoise sets just before the
  // run starts.
  const float* noise = !StereoTarget() ? p.spectrumMean : channel == 0 ? p.spectrumLeft : p.spectrumRight;
  float* state = channel == 0 ? a.slot[kState0] : a.slot[kState1];
  ApplyDenoiseFrame(block, n, FrameArrays(), noise, state, fft);
}

// What the analysis of a noise project gave.
enum NoiseAnalysis : int32_t {
  kAnalysedAll = 1,
  kAnalysedFirstOnly = 2,  // the second channel could not be read: it keeps no spectrum
  kUnreadable = 0,
  kNoMemory = -1,
  kNoLayout = -2,
};

// Knows three layouts: one mono sample, two mono samples (mode 2), and one interleaved stereo
// sample. Whichever it is, a full analysis leaves the left, right and mean spectra filled, so a
// mono noise project can serve a stereo target and the other way round.
NoiseAnalysis AnalyseNoiseProject(ProjektInfo* noise, int64_t length, int32_t n) {
  OfflineDenoiseParams& p = OfflineDenoise();
  SampleInfo* first = rx::GetProjektSample(noise, 0);
  if (first == nullptr) return kNoLayout;
  ProjectSampleStream a(first);
  // Lack of memory outranks the other results. The first channel is indispensable, while a failure
  // of the second still gives a usable, partial analysis.
  auto outcome = [](int32_t left, int32_t right) {
    if (left == kNoiseNoMemory || right == kNoiseNoMemory) return kNoMemory;
    if (left != kNoiseEstimated) return kUnreadable;
    return right == kNoiseEstimated ? kAnalysedAll : kAnalysedFirstOnly;
  };
  if (noise->pi_Mode == 1 && first->si_Channels == 1) {
    const int32_t r = AnalyseNoiseSample(1, &a, 0, length, p.spectrumMean, 1, 0);
    if (r == kNoiseEstimated) CopyMonoSpectrum(n);
    return outcome(r, r);
  }
  // The right result starts as unreadable, so a failed left channel leaves it that way without a
  // second analysis.
  int32_t left = kNoiseUnreadable, right = kNoiseUnreadable;
  if (noise->pi_Mode == 2 && first->si_Channels == 1) {
    ProjectSampleStream b(rx::GetProjektSample(noise, 1));
    left = AnalyseNoiseSample(1, &a, 0, length, p.spectrumLeft, 1, 0);
    if (left == kNoiseEstimated) right = AnalyseNoiseSample(1, &b, 1, length, p.spectrumRight, 1, 0);
  } else if (noise->pi_Mode == 1 && first->si_Channels == 2) {
    left = AnalyseNoiseSample(1, &a, 0, length, p.spectrumLeft, 2, 0);
    // Step 2 with offset 1 picks the second value of each interleaved pair from the same stream.
    if (left == kNoiseEstimated) right = AnalyseNoiseSample(1, &a, 1, length, p.spectrumRight, 2, 1);
  } else {
    return kNoLayout;
  }
  const NoiseAnalysis r = outcome(left, right);
  if (r == kAnalysedAll || r == kAnalysedFirstOnly) MeanOfChannelSpectra(n);
  return r;
}

void TakeSnapshot(int32_t precision, int32_t n) {
  const OfflineDenoiseParams& p = OfflineDenoise();
  DenoiseDynamics& d = OfflineDenoiseDynamics();
  // These four must be set before the structure is copied into the snapshot below, which then
  // carries them too.
  d.lastAttack = d.attack;
  d.lastRelease = d.release;
  d.lastSmooth = d.smooth;
  d.lastMix = d.mix;
  DenoiseRunSnapshot& s = LastDenoiseRun();
  s.taken = true;
  s.strength = p.strength;
  s.strengthFine = p.strengthFine;
  s.resolution = p.resolution;
  s.precision = precision;
  s.fftSize = n;
  s.noiseSampleIndex = p.noiseSampleIndex;
  s.dynamics = d;
}

// Whether the noise sample must be analysed again for this run. The cache
// follows the noise project itself, not its place in the list.
void NoiseReanalysisNeededRun(OfflineDenoiseParams& p, int32_t precision, int32_t n, const NoiseSampleKey& key) {
  // The flag is computed afresh here, so a value set earlier does not survive. The stored spectra
  // are reused only if both precisions, the transform size, the sample index and the key all
  // match.
  p.reanalyse = precision == p.analysedPrecision[0] && precision == p.analysedPrecision[1] &&
                        n == p.analysedFftSize && p.analysedSampleIndex == p.noiseSampleIndex &&
                        key == p.analysedSample
                    ? 0
                    : 1;
}

}  // namespace

NoiseSampleKey MakeNoiseSampleKey(const ProjektInfo* project) {
  NoiseSampleKey k;
  if (project == nullptr) return k;
  k.serial = project->pi_Serial;
  k.length = project->pi_Length;
  k.changeCount = project->pi_ChangeCount;
  return k;
}

OfflineDenoiseParams& OfflineDenoise() {
  static OfflineDenoiseParams p;
  return p;
}

DenoiseDynamics& OfflineDenoiseDynamics() {
  static DenoiseDynamics d;
  return d;
}

DenoiseRunSnapshot& LastDenoiseRun() {
  static DenoiseRunSnapshot s;
  return s;
}

// Answers a reference, so callers can replace the pointer as well as read it. The project is not
// owned here.
ProjektInfo*& OfflineDenoiseNoiseSample() {
  static ProjektInfo* p = nullptr;
  return p;
}

bool AllocNoiseSpectra(int32_t n) {
  NoiseArrays& a = Arrays();
  // The packed spectrum of n real values takes n / 2 + 1 complex bins, hence n + 2 floats. A size
  // of 4096 gets the minimum of 9192 floats, 16384 gets 16386.
  const int32_t floats = std::max(kArrayBytes / 4, n + 2);
  // Arrays that are large enough stay in place, and the cached spectra in them survive.
  if (a.floats >= floats) return true;
  FreeNoiseSpectra();
  bool made = true;
  for (float*& s : a.slot) {
    s = static_cast<float*>(rx::MyGlobalAllocMemPtr(static_cast<int64_t>(floats) * 4, kMemWorkBuffer));
    made = made && s != nullptr;
  }
  // Set even when an allocation failed, because FreeNoiseSpectra derives the byte count of the
  // slots from it.
  a.floats = floats;
  if (!made) {
    FreeNoiseSpectra();
    return false;
  }
  OfflineDenoiseParams& p = OfflineDenoise();
  // The parameters only borrow these arrays; FreeNoiseSpectra sets the pointers back to null.
  p.spectrumLeft = a.slot[kLeft];
  p.spectrumRight = a.slot[kRight];
  p.spectrumMean = a.slot[kMean];
  p.reanalyse = 1;  // fresh arrays hold no spectrum
  // No valid run has size 0, so NoiseReanalysisNeededRun finds a mismatch and asks for an analysis
  // even though it overwrites the flag set above.
  p.analysedFftSize = 0;
  return true;
}

void FreeNoiseSpectra() {
  NoiseArrays& a = Arrays();
  for (float*& s : a.slot) {
    if (s != nullptr) rx::MyGlobalFreeMemPtr(s, static_cast<int64_t>(a.floats) * 4, kMemWorkBuffer);
    s = nullptr;
  }
  a.floats = 0;
  OfflineDenoiseParams& p = OfflineDenoise();
  p.spectrumLeft = p.spectrumRight = p.spectrumMean = nullptr;
  p.analysedFftSize = 0;
  p.reanalyse = 1;
}

int32_t NoiseSpectraCapacity() { return Arrays().floats; }

// Derives the window length and the hop between frames from the precision; either output may be
// null. For n = 4096, precision 4 gives 4095 and 1024, precision 10 gives 6143 and 3072, and
// precision 2 or 8 gives 16384 and 2048.
bool NoiseAnalysisFraming(int32_t precision, int32_t n, int32_t* windowLength, int32_t* hop) {
  int32_t l = 0, h = 0;
  switch (precision) {
    case 10:
      l = static_cast<int32_t>(1.5 * n - 1);
      h = static_cast<int32_t>((l + 1) * 0.5);
      break;
    case 3:
      l = n;
      h = static_cast<int32_t>((n + 1) * 0.33333334);
      break;
    case 4:
      l = n - 1;
      h = static_cast<int32_t>(n * 0.25);
      break;
    // Precision 5 frames the run with 4N - 1 taps and 7 hops; the analysis
    // takes the same framing rather than a hop of 0.
    case 5:
      l = 4 * n - 1;
      h = static_cast<int32_t>((l + 1) * 0.14285715);
      break;
    case 7:
      l = 4 * n;
      h = static_cast<int32_t>((4 * n + 1) * 0.14285715);
      break;
    case 2:
    case 8:
      l = 4 * n;
      h = static_cast<int32_t>((4 * n + 1) * 0.125);
      break;
    default:
      break;
  }
  if (windowLength != nullptr) *windowLength = l;
  if (hop != nullptr) *hop = h;
  // An unknown precision leaves the hop at 0 and is refused here, since the analysis loop advances
  // by the hop and would never end.
  return n >= 8 && h > 0;
}

// Slides a window over one channel and averages the power of its frames into n / 2 magnitudes.
// Powers are added to what the output holds, so the caller must clear it first, as
// AnalyseNoiseSample does.
int32_t EstimateNoiseSpectrum(SpectralStream* stream, int64_t length, int32_t step, int32_t offset, float* out) {
  const int32_t n = OfflineSettings().Resolution;
  const int32_t half = n / 2;
  int32_t l = 0, h = 0;
  if (stream == nullptr || out == nullptr || !NoiseAnalysisFraming(OfflineSettings().Filter_Precision, n, &l, &h))
    return kNoiseUnreadable;
  step = std::max(step, 1);
  int64_t count = std::max<int64_t>(length, 0);
  const int64_t k = count / half;
  // From two half-blocks on, the length is cut to whole half-blocks: with n = 4096, 10000 values
  // become 8192. Shorter input keeps its length.
  if (k >= 2) count = k * half;
  const int32_t taps = (l - 1) / 2;  // the window has 2 taps + 1 values
  EstimateScratch w;
  w.windowFloats = 2LL * taps + 1;
  w.ringFloats = 4LL * l;
  w.frameFloats = n + 2LL;
  w.readFloats = static_cast<int64_t>(h) * step;
  w.window = EstimateScratch::Alloc(w.windowFloats);
  w.ring = EstimateScratch::Alloc(w.ringFloats);
  w.frame = EstimateScratch::Alloc(w.frameFloats);
  w.read = EstimateScratch::Alloc(w.readFloats);
  if (w.window == nullptr || w.ring == nullptr || w.frame == nullptr || w.read == nullptr ||
      rx::dsp::RealFFTSpecCreate(&w.fft, Order(n), true) != 0 || w.fft == nullptr)
    return kNoiseNoMemory;
  // A sinc low-pass of N points' width under a Hamming taper, summing to 2.
  float* c = w.window + taps;
  c[0] = 1.0f;
  double sum = 1.0;
  for (int32_t i = 1; i <= taps; ++i) {
    const double hamming = 0.54 + 0.46 * std::cos(i * kWindowPi / taps);
    c[i] = c[-i] = static_cast<float>(hamming * std::sin(i * kWindowPi / n) / (i * kWindowPi) * n);
    // Each tap stands on both sides of the centre and counts twice.
    sum += 2.0 * c[i];
  }
  if (sum > 0.0)
    for (int32_t i = -taps; i <= taps; ++i) c[i] = static_cast<float>(c[i] * 2.0 / sum);
  // Float material is brought to the 16-bit scale, so the spectrum has the same units for both
  // kinds.
  const float scale = stream->IsFloat() ? 32768.0f : 1.0f;
  const int64_t readLimit = std::max<int64_t>(count - 1, 0);
  const auto& hooks = GetSpectralRunHooks();
  if (hooks.begin != nullptr) hooks.begin(kAnalysingNoiseTextId, count / h + 1, 0, 1);
  int64_t end = l / 2 + count;
  int64_t read = 0, pushed = 0, frames = 0, divisor = 0;
  bool shortSeen = false;
  bool ok = true;
  // The position p is the centre of the window. It starts at -taps, where the newest value of the
  // window is sample 0, so the first frame takes in one value and the later ones a full hop.
  for (int64_t p = -taps; p < end && ok; p += h) {
    const int32_t want = frames == 0 ? 1 : h;
    const int32_t got = static_cast<int32_t>(std::clamp<int64_t>(readLimit - read, 0, want));
    if (got > 0) {
      // Reads no further than the last value needed: 3 values at step 2 take 5 floats, not 6,
      // which keeps the read from running past the end for the second channel.
      ok = stream->Read(read * step + offset, (got - 1) * step + 1, w.read);
      if (!ok) break;
    }
    for (int32_t i = 0; i < want; ++i) {
      // Zeros stand in for missing input, so the window can slide on over the last samples.
      const float v = i < got ? w.read[static_cast<int64_t>(i) * step] * scale : 0.0f;
      w.ring[pushed % w.ringFloats] = v;
      ++pushed;
    }
    read += got;
    ++frames;
    // Frames fed with zeros alone do not raise the divisor, though their power is still added.
    if (got > 0) divisor = frames;
    if (got < want && !shortSeen) {
      shortSeen = true;
      // Moves the end to the last real sample, so the loop stops once the window centre reaches
      // it. With 2047 taps, a hop of 1024, p at 6145 and 1022 values read, that is 6145 + 2047 - 2
      // = 8190.
      end = p + taps - (h - got);
    }
    // The newest 2 taps + 1 values, windowed and folded onto N points.
    std::fill(w.frame, w.frame + w.frameFloats, 0.0f);
    for (int32_t j = -taps; j <= taps; ++j) {
      const int64_t t = pushed - 1 - taps + j;  // absolute position of the value
      // Positions before the first sample count as silence; a negative remainder would also index
      // outside the arrays.
      if (t < 0) continue;
      // Indexing by absolute position keeps a sample at the same place of the transform in all
      // frames. A window longer than n wraps around and adds up, so 16383 values fold onto 4096
      // points in about four layers.
      w.frame[t % n] += c[j] * w.ring[t % w.ringFloats];
    }
    rx::dsp::RealFFTForwardCCS(w.fft, w.frame);
    for (int32_t b = 0; b < half; ++b) out[b] += w.frame[2 * b] * w.frame[2 * b] + w.frame[2 * b + 1] * w.frame[2 * b + 1];
    if (hooks.step != nullptr) hooks.step(frames);
  }
  if (hooks.end != nullptr) hooks.end();
  if (!ok) return kNoiseUnreadable;
  // Turns the summed power into a magnitude: an average power of 100 becomes sqrt(300), about
  // 17.3. Without any input the spectrum is 0, and subtracting it changes nothing.
  for (int32_t b = 0; b < half; ++b) out[b] = divisor > 0 ? std::sqrt(out[b] / divisor * 3.0f) : 0.0f;
  return kNoiseEstimated;
}

int32_t AnalyseNoiseSample(int32_t mode, SpectralStream* stream, int32_t channelIndex, int64_t length, float* out,
                           int32_t step, int32_t offset) {
  OfflineDenoiseParams& p = OfflineDenoise();
  if (mode == 1) p.secondChannel = channelIndex == 1 || offset == 1 ? 1 : 0;
  // A cached spectrum is left as it is and reported as estimated. The flags are not cleared here
  // but after the whole project is done, so the second channel is analysed as well.
  if (p.reanalyse == 0 && p.firstAnalysisPending == 0) return kNoiseEstimated;
  const int32_t n = OfflineSettings().Resolution;
  ClearSpectrum(out, n);
  return EstimateNoiseSpectrum(stream, length, step, offset, out);
}

void MeanOfChannelSpectra(int32_t n) {
  OfflineDenoiseParams& p = OfflineDenoise();
  if (p.spectrumMean == nullptr) return;
  for (int32_t i = 0; i < n / 2; ++i) p.spectrumMean[i] = (p.spectrumLeft[i] + p.spectrumRight[i]) * 0.5f;
}

void CopyMonoSpectrum(int32_t n) {
  OfflineDenoiseParams& p = OfflineDenoise();
  if (p.spectrumMean == nullptr) return;
  std::copy(p.spectrumMean, p.spectrumMean + n / 2, p.spectrumLeft);
  std::copy(p.spectrumMean, p.spectrumMean + n / 2, p.spectrumRight);
}

void ClearSpectrum(float* spectrum, int32_t n) {
  if (spectrum != nullptr) std::fill(spectrum, spectrum + n / 2, 0.0f);
}

// Turns one block of n samples into its denoised form, in place; x needs n + 2 floats for the
// packed spectrum. Without a noise spectrum or state the block is left unchanged.
void ApplyDenoiseFrame(float* x, int32_t n, const DenoiseFrameArrays& w, const float* noise, float* state,
                       const rx::dsp::RealFFTSpec* fft) {
  if (x == nullptr || noise == nullptr || state == nullptr) return;
  const OfflineDenoiseParams& p = OfflineDenoise();
  const DenoiseDynamics& d = OfflineDenoiseDynamics();
  const int32_t half = n / 2;
  // The noise scale applies to power while the spectra hold magnitudes, hence the root: a scale of
  // 4 subtracts twice the noise magnitude.
  const float k = std::sqrt(std::max(p.noiseScale, 0.0f));
  const bool timeOn = d.attack > 0 || d.release > 0;
  const bool smoothOn = d.smooth > 0;
  rx::dsp::RealFFTForwardCCS(fft, x);
  for (int32_t i = 0; i < half; ++i) {
    // An exact zero would give a magnitude of 0 to divide by.
    if (x[2 * i] == 0.0f) x[2 * i] = 0.0001f;
    if (x[2 * i + 1] == 0.0f) x[2 * i + 1] = 0.0001f;
    w.magnitudes[i] = x[2 * i] * x[2 * i] + x[2 * i + 1] * x[2 * i + 1];
  }
  for (int32_t i = 0; i < half; ++i) w.magnitudes[i] = std::sqrt(w.magnitudes[i]);
  // The unprocessed spectrum is kept for the mix at the end, since the gain loop may overwrite
  // bins of x.
  std::memcpy(w.copy, x, static_cast<size_t>(n + 2) * sizeof(float));
  for (int32_t i = 0; i < half; ++i) {
    const float m = w.magnitudes[i];
    float g;
    if (!smoothOn) {
      // The share of the magnitude left after subtraction: magnitude 10 with scaled noise 4 gives
      // 0.6, with scaled noise 12 it gives -0.2, which becomes 0.
      g = 1.0f - k * noise[i] / m;
      if (g <= 0.0f) {
        g = 0.0f;
        if (timeOn) {
          w.magnitudes[i] = 0.01f;
          // Smoothing over time can lift this gain above 0 again. With the bin reduced to 0.01,
          // what then passes is tiny instead of the original noise.
          x[2 * i] = x[2 * i + 1] = 0.01f;
        }
      }
      w.clean[i] = m - k * noise[i];
    } else {
      float c = m - k * noise[i];
      g = c / m;
      if (g <= 0.0f) {
        g = 0.0f;
        c = 0.0f;
        x[2 * i] = x[2 * i + 1] = 0.01f;
        if (timeOn) w.magnitudes[i] = 0.01f;
      }
      w.clean[i] = c;
    }
    w.gain[i] = g;
  }
  // The loops stop below the top bin, but the steps across frequency copy n / 2 + 1 gains, so the
  // top one repeats its neighbour.
  w.gain[half] = w.gain[half - 1];
  // The order matters, as each step works on the gains left by the one before: isolated bins
  // first, then time, then frequency. A smooth value of 1 cleans isolated bins only; from 2 on the
  // gains are also smoothed across frequency.
  if (smoothOn) CleanGainIsolatedBins(n, w);
  if (timeOn) {
    std::memcpy(w.previous, w.magnitudes, static_cast<size_t>(half) * sizeof(float));
    SmoothGainOverTime(n, w, state);
  }
  if (d.smooth > 1) SmoothGainAcrossFrequency(n, w);
  if (d.mix >= 40) {
    for (int32_t i = 0; i < half; ++i) {
      x[2 * i] *= w.gain[i];
      x[2 * i + 1] *= w.gain[i];
    }
  } else {
    // The mix is the level of the unprocessed signal in dB below full: 20 gives 0.1 of the
    // original and 0.9 of the denoised signal, 0 gives the original alone. From 40 on the original
    // is left out.
    const float u = std::pow(10.0f, -d.mix * 0.05f);
    for (int32_t i = 0; i < half; ++i) {
      x[2 * i] = u * w.copy[2 * i] + (1.0f - u) * w.gain[i] * x[2 * i];
      x[2 * i + 1] = u * w.copy[2 * i + 1] + (1.0f - u) * w.gain[i] * x[2 * i + 1];
    }
  }
  x[1] = 0.0f;  // bin 0 is real in the packing
  rx::dsp::RealFFTInverseCCS(fft, x);
}

void CleanGainIsolatedBins(int32_t n, const DenoiseFrameArrays& w) {
  const int32_t smooth = OfflineDenoiseDynamics().smooth;
  const int32_t view = OfflineSettings().Resolution;
  // The threshold rises by 1 with each step of smooth: a smooth value of 3 gives -62 at a
  // resolution of 8192 or more and -77 at 4096. Other resolutions use the fixed -1000.
  const float t = view >= 8192 ? -65.0f + smooth : view == 4096 ? -65.0f - 15.0f + smooth : -1000.0f;
  // The old gains go to the scratch array so that the filter can write its result to the gain
  // array. The three gain steps share this scratch array and must run one after another.
  std::memcpy(w.scratch, w.gain, static_cast<size_t>(n / 2 + 1) * sizeof(float));
  RemoveSpectralIslands(w.scratch, w.gain, w.clean, n, t);
}

void SmoothGainOverTime(int32_t n, const DenoiseFrameArrays& w, float* state) {
  const DenoiseDynamics& d = OfflineDenoiseDynamics();
  std::memcpy(w.scratch, w.gain, static_cast<size_t>(n / 2) * sizeof(float));
  // The release is passed before the attack, the reverse of how they are usually named.
  SmoothSpectrumTemporal(w.scratch, w.gain, state, n, d.release, d.attack);
}

void SmoothGainAcrossFrequency(int32_t n, const DenoiseFrameArrays& w) {
  std::memcpy(w.scratch, w.gain, static_cast<size_t>(n / 2 + 1) * sizeof(float));
  // The first step of smooth is spent on the isolated bins, so a value of 3 passes 2 here.
  SmoothSpectrumPairs(w.scratch, w.gain, nullptr, n, OfflineDenoiseDynamics().smooth - 1);
}

// Answers 0 when it refuses the run, before any of the target is processed; otherwise it passes on
// the result of the spectral run.
int32_t RunOfflineDenoise(ProjektInfo* target, ProjektInfo* noise, int64_t start, int64_t end) {
  if (target == nullptr || noise == nullptr) return 0;
  const OfflineSpectralSettings& s = OfflineSettings();
  const int32_t n = s.Resolution, precision = s.Filter_Precision;
  // Settings from files are checked before every run: an unknown framing
  // would never advance.
  if (!IsOfflineFftSize(n) || !SpectralRunGeometry(precision, n, nullptr, nullptr, nullptr) ||
      !NoiseAnalysisFraming(precision, n, nullptr, nullptr)) {
    Report(kRunPrecisionText);
    return 0;
  }
  const bool test = OfflineTestState().testFlag != 0;
  const int64_t length = std::min<int64_t>(noise->pi_Length, kMaxNoiseSamples);
  // Must come before the cache check: growing the arrays discards the stored spectra and resets
  // the size that the check compares.
  if (!AllocNoiseSpectra(n)) {
    Report(kRunMemoryText);
    return 0;
  }
  OfflineDenoiseParams& p = OfflineDenoise();
  const NoiseSampleKey key = MakeNoiseSampleKey(noise);
  NoiseReanalysisNeededRun(p, precision, n, key);
  const bool analyse = p.reanalyse != 0 || p.firstAnalysisPending != 0;
  const NoiseAnalysis analysed = AnalyseNoiseProject(noise, length, n);
  // Each way below that changes nothing is a failure: passing the audio
  // through unprocessed would look like a denoised range.
  switch (analysed) {
    case kNoMemory:
      p.reanalyse = 1;
      Report(kRunMemoryText);
      return 0;
    // This is found before any spectrum is cleared, so the cached one and its stamps remain valid.
    case kNoLayout:
      Report(kNoiseLayoutText);
      return 0;
    case kUnreadable:
      p.reanalyse = 1;
      p.analysedFftSize = 0;  // the cleared spectrum is no longer the stored one
      Report(kNoiseUnreadableText);
      return 0;
    case kAnalysedFirstOnly:
      p.reanalyse = 1;  // the next run tries the second channel again
      break;
    case kAnalysedAll:
      // The stamps describe the stored spectra, so they change only when an analysis really ran.
      // They are what the next run is compared with.
      if (analyse) {
        p.analysedFftSize = n;
        p.analysedPrecision[0] = p.analysedPrecision[1] = static_cast<int16_t>(precision);
        p.analysedSampleIndex = p.noiseSampleIndex;
        p.analysedSample = key;
        p.reanalyse = 0;
        p.firstAnalysisPending = 0;
      }
      break;
  }
  // A run's smoothing starts from silence; a test keeps its state from one
  // buffer to the next until its stream starts anew.
  if (!test || OfflineRunState().engineState != 0) ResetSmoothingState();
  StereoTarget() = Stereo(target);
  SetOfflineDenoiseStep(DenoiseBlock);
  const int32_t done = ProcessOfflineSpectralRange(target, target, start, end, kRunDenoise, 0);
  // Tests and runs that answered 0 leave the snapshot of the last run as it was.
  if (!test && done != 0) TakeSnapshot(precision, n);
  return done;
}

namespace {

int32_t ProcessDenoiseTest(ProjektInfo* project) {
  ProjektInfo* noise = OfflineDenoiseNoiseSample();
  return noise != nullptr ? RunOfflineDenoise(project, noise, 1, 1) : 0;
}

int DenoiseProcessor(const rx::FxRunArgs& a) {
  // Cleared first, because RunOfflineDenoise reads the flag to decide on resetting the smoothing
  // state and taking the snapshot.
  OfflineTestState().testFlag = 0;
  // The noise sample the dialog returned, else the one it chose last; a
  // project closed since then is no noise sample.
  auto* noise = static_cast<ProjektInfo*>(a.dialogObject != nullptr ? a.dialogObject : OfflineDenoiseNoiseSample());
  // The remembered pointer may be stale, so it is checked before anything reads through it; a null
  // one makes the run answer 0.
  if (noise != nullptr && !rx::IsValidPhysicalPI(noise)) noise = nullptr;
  // The length comes from the source range, the position from the write point: 1000 to 5000
  // written at 200 covers 200 to 4200.
  const int64_t frames = a.end - a.start;
  const int32_t done = RunOfflineDenoise(a.destination, noise, a.write, a.write + frames);
  OfflineBuffers().pendingRun = 1;  // the engine releases the buffers afterwards
  return done;
}

}  // namespace

int FillDenoiseTestBuffer(rx::AudioOutUnit* unit, uint8_t* block, int bytes) {
  // The shared fill routine gets ProcessDenoiseTest as its callback, so a test goes through the
  // same RunOfflineDenoise as a full run.
  return FillOfflineTestBuffer(unit, block, bytes, ProcessDenoiseTest);
}

void InstallOfflineDenoise() {
  rx::SetUnitFillRoutine(32, FillDenoiseTestBuffer);
  (void)rx::SetFxProcessor(rx::kFxDenoiser, DenoiseProcessor);
}
