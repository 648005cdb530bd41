#include "effects/tempo/grain_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "effects/tempo/grain_vocoder.h"
#include "effects/tempo/tempo_setup.h"
#include "effects/compute/grain_helpers.h"
#include "engine/core/diagnostic_trace.h"
#include "platform/dsp/shared_fft.h"

namespace rx::tempo {

namespace {

// Fades at a slot's start and end when the grain is the last block's.
constexpr int32_t kEdgeFade = 200;
constexpr int32_t kLongTransitionLimit = 200;
constexpr int32_t kShortTransitionLimit = 100;

bool Unity(double f) { return f == 1.0 || f == 0.0; }

constexpr const char* kNoGrainMemory = "Grainlänge Alloc geht schief";

int16_t Saturate16(double v) {
  if (v > 32767.0) return 32767;
  if (v < -32768.0) return -32768;
  return static_cast<int16_t>(v);
}

template <class Sample, class Store>
int32_t ResampleStereo(int32_t frames, const Sample* source, Sample* destination, double ratio, Store store) {
  if (frames <= 0) return 0;
  if (Unity(ratio) || !(ratio > 0.0)) {
    std::copy(source, source + 2 * static_cast<int64_t>(frames), destination);
    return frames;
  }
  // The output clock s runs by `ratio` source frames per output frame; an
  // output frame between frames i - 1 and i mixes them by its distance.
  const int32_t outFrames = ResampledGrainFrames(frames, ratio);
  double prevL = static_cast<double>(source[0]), prevR = static_cast<double>(source[1]);
  double s = 0.0;
  int32_t o = 0;
  for (int32_t i = 0; i < frames && o < outFrames; ++i) {
    const double l = static_cast<double>(source[2 * i]), r = static_cast<double>(source[2 * i + 1]);
    while (s <= i && o < outFrames) {
      const double back = i - s;
      destination[2 * o] = store(l * (1.0 - back) + prevL * back);
      destination[2 * o + 1] = store(r * (1.0 - back) + prevR * back);
      ++o;
      s = o * ratio;
    }
    prevL = l;
    prevR = r;
  }
  return o;
}

template <class Sample, class Store>
void FadeStereo(int32_t frames, Sample* buffer, int32_t fadeIn, int32_t fadeOut, Store store) {
  if (frames <= 0) return;
  fadeIn = std::min(fadeIn, frames);
  fadeOut = std::min(fadeOut, frames);
  for (int32_t v = 0; v < fadeIn; ++v) {
    const double g = static_cast<double>(v) / fadeIn;
    buffer[2 * v] = store(buffer[2 * v] * g);
    buffer[2 * v + 1] = store(buffer[2 * v + 1] * g);
  }
  if (fadeOut <= 0) return;
  for (int32_t v = std::max(0, frames - fadeOut); v < frames; ++v) {
    const double g = static_cast<double>(frames - v) / fadeOut;
    buffer[2 * v] = store(buffer[2 * v] * g);
    buffer[2 * v + 1] = store(buffer[2 * v + 1] * g);
  }
}

// Splices spread evenly over the grain; each moves the output against the
// input by its jump (repeating source for a longer grain, skipping it for a
// shorter one) and joins the two by a linear cross-fade. A matching search
// may move a splice by up to half its jump; the jumps are aimed so that the
// length change adds up, and the last splice jumps at least what is left,
// so the exact length is reached by cutting the tail rather than by an
// unmatched splice.
template <class Sample, class Store, class Lag>
int32_t StretchStereo(int32_t frames, const Sample* source, Sample* destination, double ratio, int32_t step,
                      int32_t search, Lag lag, Store store) {
  if (frames <= 0) return 0;
  const int32_t out = StretchedGrainFrames(frames, ratio);
  if (out == frames) {
    std::copy(source, source + 2 * static_cast<int64_t>(frames), destination);
    return frames;
  }
  const bool longer = out > frames;
  const int32_t total = std::abs(out - frames);
  step = std::max(step, 1);
  const int32_t splices = total / step + (total % step > 0 ? 1 : 0);
  const int32_t spacing = frames / (splices + 1);
  const int32_t fade = std::max(1, std::min(step, spacing / 2));
  int32_t s = 0, o = 0, done = 0;
  auto put = [&](int32_t from, int32_t to) {
    for (int32_t i = from; i < to && o < out; ++i, ++o) {
      destination[2 * o] = source[2 * i];
      destination[2 * o + 1] = source[2 * i + 1];
    }
  };
  for (int32_t j = 1; j <= splices && o < out; ++j) {
    int32_t jump = static_cast<int32_t>((static_cast<int64_t>(total) * j + splices / 2) / splices) - done;
    const int32_t reach = search <= 0 ? 0 : j < splices ? std::min(jump / 2, search) : search;
    // The last splice is aimed beyond what is left by the search reach, so
    // wherever the match lies the grain comes out long enough.
    if (reach > 0 && j == splices) jump += longer ? reach : -reach;
    // The splice sits where its spacing puts it, moved so that both sides
    // of the cross-fade stay inside the grain wherever the match lies.
    int32_t p = static_cast<int32_t>(static_cast<int64_t>(j) * spacing);
    p = longer ? std::max(p, jump + reach) : std::min(p, frames - fade - jump - reach);
    p = std::max(p, s);
    if (reach > 0) {
      const int32_t candidate = longer ? p - jump : p + jump;
      const int32_t moved = std::clamp(lag(p, candidate), -reach, reach);
      jump += longer ? moved : -moved;
    }
    int32_t q = longer ? p - jump : p + jump;
    // Keep both sides of the cross-fade inside the grain.
    q = std::clamp(q, 0, std::max(0, frames - fade));
    if (p + fade > frames) break;
    put(s, p);
    for (int32_t i = 0; i < fade && o < out; ++i, ++o) {
      const double t = static_cast<double>(i + 1) / (fade + 1);
      destination[2 * o] = store(source[2 * (p + i)] * (1.0 - t) + source[2 * (q + i)] * t);
      destination[2 * o + 1] = store(source[2 * (p + i) + 1] * (1.0 - t) + source[2 * (q + i) + 1] * t);
    }
    done += longer ? p - q : q - p;
    s = q + fade;
  }
  put(s, frames);
  // A grain too short for its splices ends early; the rest stays silent.
  for (; o < out; ++o) destination[2 * o] = destination[2 * o + 1] = static_cast<Sample>(0);
  return out;
}

}  // namespace

namespace {

// The splice FFT for a grain: the rate's size, halved (down to 256) until
// the grain holds two of it, so the short last grains of the marker mode
// splice where they match as well.
int32_t SpliceFFT(int32_t frames, int32_t sampleRate) {
  int32_t fft = GrainSpliceFFTSize(sampleRate);
  while (fft > 256 && frames < 2 * fft) fft /= 2;
  return fft;
}

// How far a splice may move to match: a quarter of the splice FFT, at most
// the cross-fade; 0 (no search) without work space or for a grain shorter
// than two FFTs.
int32_t SpliceSearch(int32_t frames, int32_t fft, int32_t step, const float* work) {
  if (!work || frames < 2 * fft) return 0;
  return std::max(0, std::min(fft / 4, step));
}

// The lag at which the grain from b best continues the one from a, on
// one mix of their sides (zero past the grain's end): their sum, or their
// difference where that holds more (sides in opposite phase cancel in the
// sum, and a match on silence would splice at random). The work space
// ends with room for the two mixes of one FFT.
template <class Sample>
int32_t SpliceLag(const Sample* source, int32_t frames, int32_t a, int32_t b, int32_t fft, int32_t sampleRate,
                  float* work) {
  const int32_t compare = fft / 2;
  float* monoA = work + GrainLagWorkFloats(GrainSpliceFFTSize(sampleRate));
  float* monoB = monoA + compare;
  double sumEnergy = 0.0, differenceEnergy = 0.0;
  for (int32_t i = 0; i < compare; ++i) {
    for (const int32_t p : {a + i, b + i}) {
      if (p < 0 || p >= frames) continue;
      const double l = static_cast<double>(source[2 * p]), r = static_cast<double>(source[2 * p + 1]);
      sumEnergy += (l + r) * (l + r);
      differenceEnergy += (l - r) * (l - r);
    }
  }
  const float side = differenceEnergy > sumEnergy ? -1.0f : 1.0f;
  const auto mix = [&](int32_t p) {
    return p >= 0 && p < frames ? static_cast<float>(source[2 * p]) + side * static_cast<float>(source[2 * p + 1])
                                : 0.0f;
  };
  for (int32_t i = 0; i < compare; ++i) {
    monoA[i] = mix(a + i);
    monoB[i] = mix(b + i);
  }
  return FindBestGrainLag(nullptr, nullptr, monoA, monoB, frames, true, a, compare, b, compare, fft, fft / 2, compare,
                          0.0, nullptr, work);
}

}  // namespace

int32_t GrainSpliceFFTSize(int32_t sampleRate) { return ChooseAnalysisSizes(sampleRate, false).longFft / 2; }

int32_t GrainStretchWorkFloats(int32_t sampleRate) {
  const int32_t fft = GrainSpliceFFTSize(sampleRate);
  return GrainLagWorkFloats(fft) + fft;
}

int32_t StretchedGrainFrames(int32_t frames, double ratio) {
  if (frames <= 0) return 0;
  if (Unity(ratio) || !(ratio > 0.0)) return frames;
  return static_cast<int32_t>(std::min(std::trunc(frames * ratio), 1.0e9));
}

int32_t StretchGrainFloat(int32_t frames, const float* source, float* destination, int32_t sampleRate, double ratio,
                          int32_t step, float* work) {
  const int32_t fft = SpliceFFT(frames, sampleRate);
  auto lag = [&](int32_t a, int32_t b) { return SpliceLag(source, frames, a, b, fft, sampleRate, work); };
  return StretchStereo(frames, source, destination, ratio, step, SpliceSearch(frames, fft, step, work), lag,
                       [](double v) { return static_cast<float>(v); });
}

int32_t StretchGrain16(int32_t frames, const int16_t* source, int16_t* destination, int32_t sampleRate, double ratio,
                       int32_t step, float* work) {
  const int32_t fft = SpliceFFT(frames, sampleRate);
  auto lag = [&](int32_t a, int32_t b) { return SpliceLag(source, frames, a, b, fft, sampleRate, work); };
  return StretchStereo(frames, source, destination, ratio, step, SpliceSearch(frames, fft, step, work), lag,
                       [](double v) { return Saturate16(v); });
}

int32_t ResampledGrainFrames(int32_t frames, double ratio) {
  if (frames <= 0) return 0;
  if (Unity(ratio) || !(ratio > 0.0)) return frames;
  return static_cast<int32_t>(std::trunc((frames - 1) / ratio)) + 1;
}

namespace {

// Linear interpolation with an output clock that advances by the ratio of
// the source frame it stands at; with no destination it only counts.
int32_t ResampleVarying(int32_t frames, const float* source, float* destination, int32_t capacity,
                        const GrainRatioReader& reader, int64_t start) {
  if (frames <= 0 || !reader.ratio) return 0;
  double prevL = source ? source[0] : 0.0, prevR = source ? source[1] : 0.0;
  double s = 0.0;
  int32_t o = 0;
  for (int32_t i = 0; i < frames && o < capacity; ++i) {
    const double l = source ? source[2 * i] : 0.0, r = source ? source[2 * i + 1] : 0.0;
    const double step = std::max(reader.ratio(reader.user, start + i), 1e-3);
    while (s <= i && o < capacity) {
      if (destination) {
        const double back = i - s;
        destination[2 * o] = static_cast<float>(l * (1.0 - back) + prevL * back);
        destination[2 * o + 1] = static_cast<float>(r * (1.0 - back) + prevR * back);
      }
      ++o;
      s += step;
    }
    prevL = l;
    prevR = r;
  }
  return o;
}

}  // namespace

int32_t ResampleGrainVaryingFloat(int32_t frames, const float* source, float* destination, int32_t capacity,
                                  const GrainRatioReader& reader, int64_t start) {
  if (!source || !destination) return 0;
  return ResampleVarying(frames, source, destination, capacity, reader, start);
}

int32_t VaryingResampledFrames(int32_t frames, const GrainRatioReader& reader, int64_t start) {
  return ResampleVarying(frames, nullptr, nullptr, 1 << 30, reader, start);
}

int32_t ResampleGrainFloat(int32_t frames, const float* source, float* destination, double ratio) {
  return ResampleStereo(frames, source, destination, ratio, [](double v) { return static_cast<float>(v); });
}

int32_t ResampleGrain16(int32_t frames, const int16_t* source, int16_t* destination, double ratio) {
  return ResampleStereo(frames, source, destination, ratio, [](double v) { return Saturate16(v); });
}

void FadeGrainFloat(int32_t frames, float* buffer, int32_t fadeIn, int32_t fadeOut) {
  FadeStereo(frames, buffer, fadeIn, fadeOut, [](double v) { return static_cast<float>(v); });
}

void FadeGrain16(int32_t frames, int16_t* buffer, int32_t fadeIn, int32_t fadeOut) {
  FadeStereo(frames, buffer, fadeIn, fadeOut, [](double v) { return Saturate16(v); });
}

bool InitEngineFFTs(GrainProcessor* grains, int32_t sampleRate) {
  if (!grains || sampleRate <= 0) return false;
  // The splice search transforms through the program's shared FFTs: made
  // here, not on the first grain that searches, and no larger than its
  // largest transform (the sets of the largest orders cost most).
  int order = 0;
  while ((1 << order) < GrainSpliceFFTSize(sampleRate) && order < kSharedFFTMaxOrder) ++order;
  if (InitSharedFFTSpecs(order) != 0) return false;
  grains->sampleRate_ = sampleRate;
  try {
    grains->spliceWork_.assign(static_cast<size_t>(GrainStretchWorkFloats(sampleRate)), 0.0f);
  } catch (const std::bad_alloc&) {
    grains->spliceWork_.clear();
    return false;
  }
  return true;
}

void FreeEngineFFTs(GrainProcessor* grains) {
  if (!grains) return;
  std::vector<float>().swap(grains->spliceWork_);
}

bool GrainProcessor::Configure(int32_t slots, int32_t sampleRate, int32_t longestGrain, int32_t longestResampled,
                               int32_t prepared) {
  ClearGrainTable();
  if (sampleRate <= 0) return false;
  try {
    grains_.resize(static_cast<size_t>(std::max(slots, 1)));
    const size_t samples = 2 * static_cast<size_t>(std::max(longestGrain, 0));
    const size_t resampled = 2 * static_cast<size_t>(std::max(longestResampled, 0));
    // A new grain takes the first free record, so the first records carry
    // the usual overlap; the rest are for peaks and get room when used.
    for (size_t i = 0; i < std::min(grains_.size(), static_cast<size_t>(std::max(prepared, 0))); ++i) {
      Grain& g = grains_[i];
      if (g.samples.size() < samples) g.samples.resize(samples);
      if (g.resampled.size() < resampled) g.resampled.resize(resampled);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  ResetGrainRecords();
  return InitEngineFFTs(this, sampleRate);
}

bool GrainProcessor::ReserveLongGrains(int32_t records, int32_t longestGrain, int32_t longestResampled) {
  const size_t samples = 2 * static_cast<size_t>(std::max(longestGrain, 0));
  const size_t resampled = 2 * static_cast<size_t>(std::max(longestResampled, 0));
  longRecords_ = static_cast<int32_t>(std::min(grains_.size(), static_cast<size_t>(std::max(records, 0))));
  try {
    for (size_t i = 0; i < static_cast<size_t>(longRecords_); ++i) {
      Grain& g = grains_[i];
      if (g.samples.size() < samples) g.samples.resize(samples);
      if (g.resampled.size() < resampled) g.resampled.resize(resampled);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void GrainProcessor::ClearGrainWindow(Grain& g) {
  if (!g.inUse) return;
  if (g.older >= 0) grains_[static_cast<size_t>(g.older)].newer = g.newer;
  else oldest_ = g.newer;
  if (g.newer >= 0) grains_[static_cast<size_t>(g.newer)].older = g.older;
  else newest_ = g.older;
  g.older = g.newer = -1;
  g.inUse = false;
  g.data = nullptr;
  g.readCursor = 0;
  --live_;
}

void GrainProcessor::ClearGrainTable() {
  for (Grain& g : grains_) ClearGrainWindow(g);
  live_ = 0;
  lastAdded_ = -1;
  oldest_ = newest_ = -1;
  ClearGrainWindow(GrainWindowId::kBlock);
  ClearGrainWindow(GrainWindowId::kCorrelation1);
  ClearGrainWindow(GrainWindowId::kCorrelation2);
}

void GrainProcessor::ResetGrainRecords() {
  ClearGrainTable();
  for (Grain& g : grains_) {
    g.outputStart = g.sourceStart = g.outputEnd = 0;
    g.length = g.fadeIn = g.fadeOut = g.readCursor = 0;
    g.last = g.spectral = false;
    g.timeFactor = g.pitchFactor = g.secondFactor = 1.0;
  }
  for (GrainWindowId w : {GrainWindowId::kBlock, GrainWindowId::kCorrelation1, GrainWindowId::kCorrelation2}) {
    GrainWindow& window = WindowRef(w);
    window.start = 0;
    window.factor = 1.0;
  }
}

GrainWindow& GrainProcessor::WindowRef(GrainWindowId which) {
  switch (which) {
    case GrainWindowId::kCorrelation1: return correlation_[0];
    case GrainWindowId::kCorrelation2: return correlation_[1];
    default: return blockWindow_;
  }
}

const GrainWindow& GrainProcessor::window(GrainWindowId which) const {
  return const_cast<GrainProcessor*>(this)->WindowRef(which);
}

void GrainProcessor::ClearGrainWindow(GrainWindowId which) {
  GrainWindow& w = WindowRef(which);
  w.filled = false;
  w.length = 0;
}

namespace {

// Reads n stereo frames into the front of samples (zeros past what the
// source gives), growing it when needed. False without memory.
bool ReadWindowFrames(std::vector<float>& samples, int64_t start, int32_t n, const GrainSource& source) {
  try {
    if (samples.size() < 2 * static_cast<size_t>(n)) samples.resize(2 * static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int32_t got = source.read && n > 0 ? source.read(source.user, samples.data(), start, n) : 0;
  std::fill(samples.begin() + 2 * std::clamp(got, 0, n), samples.begin() + 2 * n, 0.0f);
  return true;
}

}  // namespace

bool GrainProcessor::ReadBlockWindow(int64_t start, int32_t length, const GrainSource& source) {
  GrainWindow& w = blockWindow_;
  if (w.filled) return true;
  length = std::max(length, 0);
  if (!ReadWindowFrames(w.samples, start, length, source)) return false;
  w.start = start;
  w.length = length;
  w.factor = 1.0;
  w.filled = true;
  return true;
}

bool GrainProcessor::ReadCorrelationWindow1(int64_t start, int32_t length, int32_t channels, double factor,
                                            const GrainSource& source) {
  return ReadCorrelationWindow(correlation_[0], start, length, channels, factor, source);
}

bool GrainProcessor::ReadCorrelationWindow2(int64_t start, int32_t length, int32_t channels, double factor,
                                            const GrainSource& source) {
  return ReadCorrelationWindow(correlation_[1], start, length, channels, factor, source);
}

bool GrainProcessor::ReadCorrelationWindow(GrainWindow& w, int64_t start, int32_t length, int32_t channels,
                                           double factor, const GrainSource& source) {
  if (w.filled) return true;
  length = std::max(length, 0);
  const int32_t count = ResampledGrainFrames(length, factor);
  if (!ReadWindowFrames(windowWork_, start, length, source)) return false;
  try {
    if (w.samples.size() < 2 * static_cast<size_t>(std::max(count, length)))
      w.samples.resize(2 * static_cast<size_t>(std::max(count, length)));
  } catch (const std::bad_alloc&) {
    return false;
  }
  float* frames = windowWork_.data();
  for (int32_t i = 0; i < length; ++i) {
    const float v = channels == 1 ? frames[2 * i] : 0.5f * (frames[2 * i] + frames[2 * i + 1]);
    frames[2 * i] = frames[2 * i + 1] = v;
  }
  // Resampled as stereo frames of the mix, then kept as one value a frame.
  const int32_t held = ResampleGrainFloat(length, frames, w.samples.data(), factor);
  for (int32_t i = 0; i < held; ++i) w.samples[static_cast<size_t>(i)] = w.samples[2 * static_cast<size_t>(i)];
  w.start = start;
  w.length = held;
  w.factor = factor;
  w.filled = true;
  return true;
}

int GrainProcessor::Dropped(int result, const char* text) {
  ++dropped_;
  rx::EmptyHandler0(rx::kEngineTraceLevel, 0, 0, text);
  return result;
}

int GrainProcessor::AddGrain(const GrainRequest& request, const GrainDescription& description, GrainSlotState* slot,
                             const GrainSource& source) {
  if (request.length < 0) return kGrainNoMemory;
  if (request.sourceEnd < request.sourceStart || request.slotLength < request.sourceStart) return kGrainAdded;
  auto free = std::find_if(grains_.begin(), grains_.end(), [](const Grain& g) { return !g.inUse; });
  // The table holds the code's worst overlap; a full one is a fault the
  // caller hears of rather than a silent gap in the output.
  if (free == grains_.end()) return Dropped(kGrainTableFull, "Graintabelle voll");
  if (slot) ++slot->grainCount;

  int64_t sourceStart = request.sourceStart;
  int64_t outputStart = request.outputStart;
  int32_t length = request.length;
  int32_t fadeIn = request.noFade ? 0 : request.fadeIn;
  int32_t fadeOut = request.noFade ? 0 : request.fadeOut;
  const int32_t leading = slot ? slot->leadingTransition : 0;
  const int32_t trailing = slot ? slot->trailingTransition : 0;
  int32_t k = 0;
  if (request.longFade && leading > kLongTransitionLimit) {
    k = leading / 2 - leading / 4;
    sourceStart += k;
    outputStart += k;
    length -= k;
    fadeIn = request.fadeIn / 2;
  }
  if (request.shortFade && !request.noFade && trailing > kShortTransitionLimit) {
    const int32_t m = trailing / 2 - trailing / 4;
    length -= m;
    fadeOut = request.fadeOut / 2;
  }
  if (!request.unitFactor && request.lastBlock && slot) {
    if (slot->endFlag && sourceStart + length < slot->slotEnd - kEdgeFade) fadeOut = kEdgeFade;
    if (slot->startFlag && sourceStart > 0) {
      fadeIn = kEdgeFade;
      sourceStart -= kEdgeFade;
      outputStart -= kEdgeFade;
      length += kEdgeFade;
    }
  }
  if (length < 0) length = 0;
  fadeIn = std::clamp(fadeIn, 0, length);
  fadeOut = std::clamp(fadeOut, 0, length);

  const GrainRatioReader* reader =
      !request.unitFactor && description.pitchReader && description.pitchReader->ratio ? description.pitchReader
                                                                                        : nullptr;
  const double pitch = request.unitFactor ? 1.0 : description.pitchFactor;
  const double second = request.unitFactor ? 1.0 : description.secondFactor;
  const bool resample = reader || !Unity(pitch) || !Unity(second);
  int32_t pitched = 0;
  size_t need = 0;
  if (resample) {
    pitched = reader ? VaryingResampledFrames(length, *reader, sourceStart) : ResampledGrainFrames(length, pitch);
    need = 2 * static_cast<size_t>(std::max(pitched, StretchedGrainFrames(pitched, second)));
  }
  const size_t samplesNeed = std::max(2 * static_cast<size_t>(length),
                                      (reader || !Unity(pitch)) && !Unity(second) ? need : size_t{0});
  // The first free record, or when it lacks room for the grain, a free one
  // of those given room for long grains: a grain buffer grows (on the block
  // thread) only when neither has it.
  auto roomy = [&](const Grain& r) { return !r.inUse && r.samples.size() >= samplesNeed && r.resampled.size() >= need; };
  auto pick = free;
  if (!roomy(*pick)) {
    const auto longEnd = grains_.begin() + std::min<ptrdiff_t>(longRecords_, static_cast<ptrdiff_t>(grains_.size()));
    const auto found = std::find_if(grains_.begin(), longEnd, roomy);
    if (found != longEnd) pick = found;
  }
  Grain& g = *pick;
  try {
    if (g.samples.size() < samplesNeed) g.samples.resize(samplesNeed);
    if (g.resampled.size() < need) g.resampled.resize(need);
  } catch (const std::bad_alloc&) {
    return Dropped(kGrainNoMemory, kNoGrainMemory);
  }
  if (!request.noRead && length > 0) {
    const int32_t got = source.read ? source.read(source.user, g.samples.data(), sourceStart, length) : 0;
    std::fill(g.samples.begin() + 2 * std::max(got, 0), g.samples.begin() + 2 * length, 0.0f);
  } else {
    std::fill(g.samples.begin(), g.samples.begin() + 2 * length, 0.0f);
  }
  const bool spectral = slot && slot->spectral && slot->vocoder && slot->vocoder->prepared();
  if (spectral && !request.endFrame) {
    slot->vocoder->ProcessFrame(g.samples.data(), length, slot->frameHop, slot->startFlag);
  }
  // The last grain of a spectral run is faded where it sounds, after its
  // stretch: its fades join it to what comes next.
  const bool fadeLast = (spectral && request.endFrame) || request.fadeAfterStretch;
  if (!fadeLast && (fadeIn > 0 || fadeOut > 0)) FadeGrainFloat(length, g.samples.data(), fadeIn, fadeOut);

  float* data = g.samples.data();
  if (resample) {
    float* from = g.samples.data();
    float* to = g.resampled.data();
    if (reader) {
      length = ResampleGrainVaryingFloat(length, from, to, pitched, *reader, sourceStart);
      std::swap(from, to);
    } else if (!Unity(pitch)) {
      length = ResampleGrainFloat(length, from, to, pitch);
      std::swap(from, to);
    }
    if (!Unity(second)) {
      const int32_t step = slot && slot->grainLength > 0 ? slot->grainLength : kDefaultGrainLength;
      length = StretchGrainFloat(length, from, to, sampleRate_, second, step,
                                 spliceWork_.empty() ? nullptr : spliceWork_.data());
      std::swap(from, to);
    }
    data = from;
  }
  // A run's last grain follows the frames before it; alone it keeps its level.
  if (spectral && request.endFrame && !slot->startFlag) slot->vocoder->ShapeFinalGrain(data, length);
  if (request.tail && request.tailFrames > 0) {
    const int32_t n = request.tailFrames, have = std::min(n, length);
    std::fill(request.tail, request.tail + 2 * static_cast<int64_t>(n - have), 0.0f);
    const float* from = data + 2 * static_cast<int64_t>(length - have);
    std::copy(from, from + 2 * static_cast<int64_t>(have), request.tail + 2 * static_cast<int64_t>(n - have));
  }
  if (fadeLast && (fadeIn > 0 || fadeOut > 0)) {
    fadeIn = std::min(fadeIn, length);
    fadeOut = std::min(fadeOut, length);
    FadeGrainFloat(length, data, fadeIn, fadeOut);
  }
  g.data = data;
  g.inUse = true;
  ++live_;
  g.sourceStart = sourceStart;
  g.outputStart = outputStart;
  g.length = length;
  g.outputEnd = outputStart + length;
  g.last = request.sourceStart + request.length >= request.slotLength;
  g.timeFactor = request.unitFactor ? 1.0 : description.timeFactor;
  g.pitchFactor = pitch;
  g.secondFactor = second;
  g.spectral = spectral;
  g.fadeIn = fadeIn;
  g.fadeOut = fadeOut;
  g.readCursor = 0;
  lastAdded_ = static_cast<int32_t>(&g - grains_.data());
  // Live grains are kept in the order they came, and the writer sums them
  // in that order whichever records they took: one block or many then give
  // the same output to the bit.
  g.older = newest_;
  g.newer = -1;
  if (newest_ >= 0) grains_[static_cast<size_t>(newest_)].newer = lastAdded_;
  newest_ = lastAdded_;
  if (oldest_ < 0) oldest_ = lastAdded_;
  return kGrainAdded;
}

template <class Sample, class Add>
void GrainProcessor::WriteOutput(Sample* output, int64_t blockStart, int64_t blockEnd, Add add) {
  const int64_t frames = blockEnd - blockStart;
  if (!output || frames <= 0) return;
  std::fill(output, output + 2 * frames, static_cast<Sample>(0));
  for (int32_t next = oldest_; next >= 0;) {
    Grain& g = grains_[static_cast<size_t>(next)];
    next = g.newer;
    if (g.outputEnd <= blockStart) {
      ClearGrainWindow(g);
      continue;
    }
    if (g.outputStart >= blockEnd) continue;
    const int64_t from = std::max(blockStart, g.outputStart + g.readCursor);
    const int64_t to = std::min(blockEnd, g.outputEnd);
    for (int64_t p = from; p < to; ++p) {
      const int64_t src = 2 * (p - g.outputStart), dst = 2 * (p - blockStart);
      output[dst] = add(output[dst], g.data[src]);
      output[dst + 1] = add(output[dst + 1], g.data[src + 1]);
    }
    g.readCursor = static_cast<int32_t>(std::max<int64_t>(g.readCursor, to - g.outputStart));
    if (g.readCursor >= g.length) ClearGrainWindow(g);
  }
}

void GrainProcessor::WriteGrainsOutputFloat(float* output, int64_t blockStart, int64_t blockEnd, float gain) {
  WriteOutput(output, blockStart, blockEnd,
              [gain](float sum, float v) { return sum + (gain == 1.0f ? v : gain * v); });
}

void GrainProcessor::WriteGrainsOutput16(int16_t* output, int64_t blockStart, int64_t blockEnd, int streamMode, float gain) {
  if (streamMode == 1) {
    WriteOutput(output, blockStart, blockEnd,
                [gain](int16_t sum, float v) { return Saturate16(static_cast<double>(gain) * v + sum); });
  } else {
    // Summed as they come: the caller limits a wider sum.
    WriteOutput(output, blockStart, blockEnd,
                [](int16_t sum, float v) { return static_cast<int16_t>(sum + static_cast<int32_t>(v)); });
  }
}

}  // namespace rx::tempo
