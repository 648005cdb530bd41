/*
 * Changes the sample rate by a freely chosen ratio: each input sample becomes L oversampled
 * values, and outputs are read between them at fractional positions. CRateConverter::Process
 * checks for silence and cuts the call into pieces; ConvertPiece then runs the input-rate
 * low-pass, the interpolator and the output-rate low-pass in that order. Filter delay lines, the
 * last window of oversampled values and the position counters outlive a call, so the blocks of a
 * stream must arrive in order.
 */
#include "effects/resample/rate_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "engine/services/block_silence.h"

namespace {

// Anti-image sets, six taps per section (b0 b1 b2 a0 a1 a2).
constexpr float kImage20[8 * 6] = {
    0.00010948479f, -0.000149831336f, 0.00010948479f, 1, -1.89424336f, 0.898215652f,
    1, -1.90061963f, 1, 1, -1.91643012f, 0.926608026f,
    1, -1.94887865f, 1, 1, -1.94363081f, 0.960599601f,
    1, -1.95983851f, 1, 1, -1.96724415f, 0.988044977f,
    4.35342283e-11f, 8.88166346e-11f, 4.5303053e-11f, 1, -1.90520573f, 0.908308566f,
    1, 2.01608992f, 1.01655781f, 1, -1.91291618f, 0.921834707f,
    1, 1.98314881f, 0.983607709f, 1, -1.92988777f, 0.947195232f,
    1, 1.96060479f, 0.961057544f, 1, -1.9576236f, 0.98116225f,
};
constexpr float kImage3[2 * 6] = {
    0.00534168724f, 0.00970013533f, 0.00534168724f, 1, -1.29223847f, 0.45737648f,
    1, 1.12973559f, 1, 1, -1.36149144f, 0.752277792f,
};

// Indexed by node first, then by fraction. ReadLagrange uses it without a check, so the tables
// must be built before the first read; CRateInterpolator::Init sees to that.
float g_lagrange[5][kLagrangeSteps];
std::once_flag g_lagrangeOnce;

}  // namespace

void BuildLagrangeTables() {
  std::call_once(g_lagrangeOnce, [] {
    for (int i = 0; i < kLagrangeSteps; ++i) {
      // t runs from 0 to 0.99975. The 0.00025 is 1 / kLagrangeSteps, so the two must change
      // together.
      const long double t = static_cast<long double>(i) * 0.00025L;
      // The five weights sum to 1 at every t. At t = 0.5 they are 0.0234, -0.1563, 0.7031, 0.4688
      // and -0.0391; at t = 0 the middle one is 1 and the rest are 0, which returns the stored
      // value itself.
      g_lagrange[0][i] = static_cast<float>(t * (t + 1) * (t - 1) * (t - 2) / 24);
      g_lagrange[1][i] = static_cast<float>(-t * (t + 2) * (t - 1) * (t - 2) / 6);
      g_lagrange[2][i] = static_cast<float>((t + 1) * (t + 2) * (t - 1) * (t - 2) / 4);
      g_lagrange[3][i] = static_cast<float>(-t * (t + 1) * (t + 2) * (t - 2) / 6);
      g_lagrange[4][i] = static_cast<float>(t * (t - 1) * (t + 1) * (t + 2) / 24);
    }
  });
}

const float* LagrangeTable(int k) {
  BuildLagrangeTables();
  return (k >= 0 && k < 5) ? g_lagrange[k] : nullptr;
}

// ---------------------------------------------------------------------------
// CRateLowpass

void CRateLowpass::Init(int stages, float threshold) {
  redesign_ = true;
  threshold_ = threshold;
  // Zero forces a design on the first Apply: |r - 0| / (r + 0) is 1, above the thresholds used
  // here.
  designedRatio_ = 0.0f;
  stages_ = stages > 0 ? stages : 4;
  active_ = false;
  silenced_ = false;
  designs_ = 0;
  filter_.InitBiquad(stages_, nullptr);
}

namespace {

// One second-order Butterworth low-pass at input rate / (2 x ratio) by the
// bilinear transform; pass-through for a ratio of 1 or less.
bool ButterworthSection(float ratio, float section[6]) {
  const float pass[6] = {1, 0, 0, 1, 0, 0};
  // Written first, so that a false return still leaves a usable section. The negated test below
  // also sends a NaN ratio this way.
  std::memcpy(section, pass, sizeof pass);
  if (!(ratio > 1.0f)) return false;
  // For ratio 2, k = tan(pi / 4) = 1 and d = 3.414, giving b = 0.293, 0.586, 0.293 and a = 1, 0,
  // 0.172. Both sum to 1.172, so the gain at 0 Hz is 1.
  const double k = static_cast<float>(std::tan(M_PI / (2.0 * ratio)));
  const double d = k * k + std::sqrt(2.0) * k + 1.0;
  section[0] = static_cast<float>(k * k / d);
  section[1] = static_cast<float>(2.0 * k * k / d);
  section[2] = section[0];
  section[4] = static_cast<float>(2.0 * (k * k - 1.0) / d);
  section[5] = static_cast<float>((k * k - std::sqrt(2.0) * k + 1.0) / d);
  return true;
}

// Group delay at 0 Hz of a cascade, in its own samples.
double DelayAtDc(const float* taps, int sections) {
  double delay = 0.0;
  for (int s = 0; s < sections; ++s) {
    const float* t = taps + 6 * s;
    const double b = double(t[0]) + t[1] + t[2], a = double(t[3]) + t[4] + t[5];
    // Delays of cascaded sections add up. The ratio 2 section gives 1.172 / 1.172 - 0.343 / 1.172
    // = 0.707 samples. A section whose taps sum to zero has no defined value here and adds
    // nothing.
    if (b != 0.0 && a != 0.0) delay += (double(t[1]) + 2.0 * t[2]) / b - (double(t[4]) + 2.0 * t[5]) / a;
  }
  return delay;
}

}  // namespace

void CRateLowpass::Design(float ratio) {
  float section[6];
  // Only Init turns active_ off again. Once a ratio above 1 was seen, a later ratio of 1 or less
  // loads pass-through sections and the cascade keeps running.
  if (ButterworthSection(ratio, section)) active_ = true;
  int32_t count = 0;
  float* taps = filter_.GetTapBuffer(&count);
  if (!taps) return;
  for (int s = 0; s + 6 <= count; s += 6) std::memcpy(taps + s, section, sizeof section);
  filter_.SetTaps(taps, true);
  ++designs_;
}

void CRateLowpass::Apply(float* buffer, int count, float ratio) {
  if (silenced_ || count <= 0) return;
  // The difference is taken against the sum of both ratios, so the threshold is about half the
  // relative change: with 0.05 and a design at 1.0, a redesign needs a ratio above 1.105 or below
  // 0.905.
  if (redesign_ && std::fabs((ratio - designedRatio_) / (ratio + designedRatio_)) > threshold_) {
    Design(ratio);
    // Updated only with a design, so slow drift adds up against the last designed ratio until it
    // crosses the threshold.
    designedRatio_ = ratio;
  }
  if (active_) filter_.ProcessInPlace(buffer, count);
}

// ---------------------------------------------------------------------------
// CRateInterpolator

void CRateInterpolator::Init(int f) {
  BuildLagrangeTables();
  factor = f == 20 ? 20 : 3;
  if (factor == 20) {
    filter_.InitBiquad(8, kImage20);
  } else {
    filter_.InitBiquad(2, kImage3);
  }
  // Four values carried over plus L new ones: a five-point read centred on any of L positions then
  // stays inside the window.
  bufferLength = factor + 4;
  stuffing.reset(new (std::nothrow) float[bufferLength]());
  history.reset(new (std::nothrow) float[bufferLength]());
  outputCount = 0;
  // The index of the newest oversampled value. At -1 nothing has arrived, so the first target, 0,
  // makes the walk take an input sample.
  inputPosition = -1;
  offset = step = 0.0;
  ratio = 0.0f;
  pending = false;
  silenced = false;
  window = history.get();
  // The block layout depends on the factor, so its room is dropped. Until ReserveBlock runs again,
  // calls go sample by sample.
  blockStuffing_.reset();
  block_.reset();
  blockCapacity_ = 0;
}

void CRateInterpolator::FreeBuffers() {
  stuffing.reset();
  history.reset();
  blockStuffing_.reset();
  block_.reset();
  blockCapacity_ = 0;
  window = nullptr;
  filter_.Free();
}

void CRateInterpolator::ReserveBlock(int frames) {
  // Room only grows. The factor must be known, hence Init comes before ReserveBlock.
  if (frames <= blockCapacity_ || factor <= 0) return;
  const size_t n = static_cast<size_t>(frames) * factor;
  // Only every factor-th stuffed value is ever written; the rest stay 0.
  blockStuffing_.reset(new (std::nothrow) float[n]());
  block_.reset(new (std::nothrow) float[n + factor + 4]());
  // If either allocation fails the capacity is 0, PrepareBlock refuses, and the sample-by-sample
  // path takes over.
  blockCapacity_ = (blockStuffing_ && block_) ? frames : 0;
}

bool CRateInterpolator::PrepareBlock(const float* in, int count) {
  // Set before the test, so a refusal leaves the window on the history that StuffInputSample
  // updates.
  window = history.get();
  if (count <= 0 || count > blockCapacity_ || !history) return false;
  const int l = factor;
  // With the old window in front, moving on by L per input gives the same layout as the sample
  // path. For L = 3, the first step shows block values 3 to 9: four old ones, then the new 7 to 9.
  std::memcpy(block_.get(), history.get(), static_cast<size_t>(l + 4) * sizeof(float));
  for (int k = 0; k < count; ++k) blockStuffing_[static_cast<size_t>(k) * l] = static_cast<float>(l) * in[k];
  // The filter advances over the whole call here, before any output is read, so the walk that
  // follows has to consume all of count to stay in step with it.
  filter_.Process(blockStuffing_.get(), block_.get() + l + 4, count * l);
  window = block_.get();
  return true;
}

void CRateInterpolator::FinishBlock() {
  // After a sample-by-sample call the window is already the history and there is nothing to copy.
  if (window && window != history.get())
    std::memcpy(history.get(), window, static_cast<size_t>(factor + 4) * sizeof(float));
  window = history.get();
}

// One input sample: the four oldest oversampled values move to the front,
// the L new ones are filtered in behind them.
void StuffInputSample(CRateInterpolator& s, float value) {
  float* b = s.history.get();
  const int l = s.factor;
  std::memcpy(b, b + l, 4 * sizeof(float));
  // The L - 1 zeros after each sample would lower the level by a factor of L; scaling by L makes
  // up for it. The zeros come from the allocation and are not written again.
  s.stuffing[0] = static_cast<float>(l) * value;
  s.filter_.Process(s.stuffing.get(), b + 4, l);
  s.inputPosition += l;
}

namespace {

// Reads b[k - 2] to b[k + 2], so k must lie in 2..L + 1. The products are summed in long double
// and rounded to float once.
inline float ReadLagrange(const float* b, int k, int f) {
  const long double v = static_cast<long double>(g_lagrange[0][f]) * b[k - 2] +
                        static_cast<long double>(g_lagrange[1][f]) * b[k - 1] +
                        static_cast<long double>(g_lagrange[2][f]) * b[k] +
                        static_cast<long double>(g_lagrange[3][f]) * b[k + 1] +
                        static_cast<long double>(g_lagrange[4][f]) * b[k + 2];
  return static_cast<float>(v);
}

inline int WindowIndex(const CRateInterpolator& s, int64_t target) {
  // A target equal to inputPosition gives k = L + 1, two places behind the newest value, because
  // the read needs two values ahead. With L = 3, inputPosition 5 and target 4, k is 3. The walk
  // keeps targets within the last L positions; the clamp bounds the read in any other case.
  const int64_t k = s.factor - s.inputPosition + target + 1;
  return static_cast<int>(std::clamp<int64_t>(k, 2, s.factor + 1));
}

// The shared walk of both forms: `consume` stuffs input sample i into every
// channel's history, `emit` writes output `written` at window k, fraction f.
template <typename Consume, typename Emit>
int Interpolate(int count, int maxOut, float ratio, CRateInterpolator& s, Consume consume, Emit emit) {
  if (!s.history || !s.stuffing || maxOut <= 0) return 0;
  int written = 0;
  int i = 0;
  int64_t target = 0;
  int f = 0;
  bool resume = false;
  // The waiting position was already counted in outputCount, so it is taken up as stored rather
  // than computed again. A new ratio therefore applies from the output after it.
  if (s.pending) {
    if (count > 0) {
      target = s.pendingTarget;
      f = s.pendingFraction;
      resume = true;
    } else {
      s.pending = false;  // no input now: that output position is skipped
    }
  }
  for (;;) {
    if (!resume) {
      if (s.ratio != ratio) {
        // Folds the distance covered so far into the offset, so the position runs on without a
        // jump. After 100 outputs at step 3 the offset becomes 300; with a new step of 6 the next
        // positions are 300 and 306.
        s.offset += static_cast<double>(s.outputCount) * s.step;
        s.outputCount = 0;
        // The callers hold the ratio for a whole stream; a change takes the
        // new step at once, which ends the glide within the call.
        s.step = static_cast<double>(s.factor) * ratio;
        s.ratio = ratio;
      }
      if (i >= count) return written;
      // Multiplying the count, rather than adding the step each time, keeps rounding errors from
      // piling up. For L = 3 and ratio 1.5, output 1 lies at 4.5: target 4, fraction index 2000.
      const double pos = static_cast<double>(s.outputCount) * s.step + s.offset;
      ++s.outputCount;
      target = static_cast<int64_t>(std::floor(pos));
      f = std::clamp(static_cast<int>((pos - static_cast<double>(target)) * kLagrangeSteps), 0, kLagrangeSteps - 1);
    }
    while (target > s.inputPosition) {
      consume(i);
      ++i;
      if (i >= count) {
        // Reached as soon as the last input is taken, even if it already covers the target; that
        // output then opens the next call. At ratio 1 a fresh stream of 2 samples therefore
        // returns 1 output.
        s.pendingTarget = target;
        s.pendingFraction = f;
        s.pending = true;
        return written;
      }
    }
    emit(written, WindowIndex(s, target), f);
    ++written;
    if (resume) {
      s.pending = false;
      resume = false;
    }
    if (written >= maxOut) return written;
  }
}

}  // namespace

int InterpolateMono(const float* in, int count, float* out, int maxOut, float ratio, CRateInterpolator& state) {
  const bool batched = state.PrepareBlock(in, count);
  // Once batched, consuming a sample is just a step of the window, since the filtering is done.
  const int l = state.factor;
  const int n = Interpolate(
      count, maxOut, ratio, state,
      [&](int i) {
        if (batched) {
          state.window += l;
          state.inputPosition += l;
        } else {
          StuffInputSample(state, in[i]);
        }
      },
      [&](int o, int k, int f) { out[o] = ReadLagrange(state.window, k, f); });
  state.FinishBlock();
  return n;
}

int InterpolateStereo(const float* inLeft, const float* inRight, int count, float* outLeft, float* outRight,
                      int maxOut, float ratio, CRateInterpolator& left, CRateInterpolator& right) {
  // The walk checks only the left state. With this test and the capacity tests below,
  // right.PrepareBlock cannot refuse after the left filter has already advanced.
  if (!right.history || !right.stuffing) return 0;
  // Both or neither: the two channels must walk the same way.
  const bool batched = count <= left.BlockCapacity() && count <= right.BlockCapacity() &&
                       left.PrepareBlock(inLeft, count) && right.PrepareBlock(inRight, count);
  // Position, step and pending output are read from the left channel alone; the right one supplies
  // its own window at the same index.
  const int l = left.factor;
  const int n = Interpolate(
      count, maxOut, ratio, left,
      [&](int i) {
        if (batched) {
          left.window += l;
          right.window += l;
          left.inputPosition += l;
          right.inputPosition += l;
        } else {
          StuffInputSample(left, inLeft[i]);
          StuffInputSample(right, inRight[i]);
        }
      },
      [&](int o, int k, int f) {
        outLeft[o] = ReadLagrange(left.window, k, f);
        outRight[o] = ReadLagrange(right.window, k, f);
      });
  left.FinishBlock();
  right.FinishBlock();
  return n;
}

// ---------------------------------------------------------------------------
// CRateConverter

CRateConverter::CRateConverter(bool highQuality, bool steepPrefilter) {
  for (int c = 0; c < 2; ++c) {
    pre_[c].Init(steepPrefilter ? 8 : 4, 0.05f);
    post_[c].Init(4, 0.1f);
    // Has to precede Reserve, which needs the factor and whose block room Init would discard.
    interp_[c].Init(highQuality ? 20 : 3);
  }
  // Room for the usual blocks from the start: a converter made for a stream
  // and never reserved still converts without allocating in a block.
  Reserve(kDefaultReserveFrames, 1.0f);
}

CRateConverter::~CRateConverter() {
  for (int c = 0; c < 2; ++c) {
    pre_[c].Free();
    post_[c].Free();
    interp_[c].FreeBuffers();
  }
}

double CRateConverter::DelayFrames(float ratio) const {
  if (!(ratio > 0.01f)) return 0.0;
  float section[6];
  double inputDelay = 0.0, outputDelay = 0.0;
  if (ButterworthSection(ratio, section)) inputDelay += pre_[0].Stages() * DelayAtDc(section, 1);
  const int l = interp_[0].factor;
  const double image = l == 20 ? DelayAtDc(kImage20, 8) : DelayAtDc(kImage3, 2);
  // The two is the read's distance behind the newest value. Both terms count oversampled values,
  // so dividing by L turns them into input samples.
  inputDelay += (2.0 + image) / l;
  if (ButterworthSection(1.0f / ratio, section)) outputDelay += post_[0].Stages() * DelayAtDc(section, 1);
  // Input samples become output frames through the ratio: at ratio 2, four first-stage sections
  // delay 2.83 input samples, or 1.41 output frames.
  return inputDelay / ratio + outputDelay;
}

void CRateConverter::EnsureScratch(int frames, float inverse) {
  // Between calls the window points at the history, so replacing the block room loses no stream
  // state.
  for (CRateInterpolator& i : interp_) i.ReserveBlock(frames);
  if (inCapacity_ < frames) {
    inL_.reset(new (std::nothrow) float[frames]);
    inR_.reset(new (std::nothrow) float[frames]);
    inCapacity_ = (inL_ && inR_) ? frames : 0;
  }
  const double needD = 2.0 * std::trunc(static_cast<double>(frames) * inverse + 16.0);
  // Capped below the int limit before the conversion, which would otherwise be undefined for huge
  // requests.
  const int need = static_cast<int>(std::min(needD, 2147483000.0));
  if (outCapacity_ < need) {
    outL_.reset(new (std::nothrow) float[need]);
    outR_.reset(new (std::nothrow) float[need]);
    outCapacity_ = (outL_ && outR_) ? need : 0;
  }
}

void CRateConverter::Reserve(int frames, float ratio) {
  if (frames > 0 && ratio > 0.01f) EnsureScratch(frames, 1.0f / ratio);
}

int CRateConverter::Process(const float* src, float* dst, int frames, int maxOut, bool mono, float ratio) {
  // An empty call is no silent block: it must neither clear the filters
  // nor lose the output position that waits for the next input.
  if (!(ratio > 0.01f) || !src || !dst || frames <= 0) return 0;
  const float inverse = 1.0f / ratio;
  const int channels = mono ? 1 : 2;
  const bool silent = rx::IsFloatBlockSilent(src, frames * channels, 0) != 0;
  // Clears once, on entering silence. While it lasts both low-passes are skipped, but the
  // interpolator still walks, so frame counts and positions keep pace with the input.
  if (silent && !pre_[0].Silenced()) {
    for (int c = 0; c < channels; ++c) {
      pre_[c].ClearHistory();
      interp_[c].ClearHistory();
      post_[c].ClearHistory();
      pre_[c].SetSilenced(true);
      post_[c].SetSilenced(true);
      interp_[c].silenced = true;
    }
  } else if (!silent && interp_[0].silenced) {
    for (int c = 0; c < channels; ++c) {
      pre_[c].SetSilenced(false);
      post_[c].SetSilenced(false);
      interp_[c].silenced = false;
    }
  }
  // A call larger than the room reserved goes in pieces that fit it: the
  // filters and the interpolator carry their state from one piece to the
  // next exactly as from one call to the next, so the output is the same.
  const int piece = PieceFrames(inverse);
  if (piece <= 0) return 0;
  int written = 0;
  for (int at = 0; at < frames; at += piece) {
    const int count = std::min(piece, frames - at);
    // Pieces still run once maxOut is used up, with a limit of 0, so that the state follows the
    // whole input.
    written += ConvertPiece(src + static_cast<size_t>(at) * channels, dst + static_cast<size_t>(written) * channels,
                            count, std::max(maxOut - written, 0), mono, ratio);
  }
  return written;
}

int CRateConverter::PieceFrames(float inverse) const {
  if (inCapacity_ <= 0 || outCapacity_ <= 0) return 0;
  // The inverse of EnsureScratch's sizing: the output of a piece never
  // reaches the end of the room.
  const double fits = std::floor((outCapacity_ / 2.0 - 16.0) / static_cast<double>(inverse));
  // The default room is 2 * (1024 + 16) = 2080. At ratio 1 that fits 1024 frames, at ratio 0.5
  // only 512; at ratio 2 it would fit 2048, but the input buffers cap it at 1024.
  return static_cast<int>(std::clamp(fits, 0.0, static_cast<double>(inCapacity_)));
}

int CRateConverter::ConvertPiece(const float* src, float* dst, int frames, int maxOut, bool mono, float ratio) {
  const float inverse = 1.0f / ratio;
  int n;
  if (mono) {
    std::memcpy(inL_.get(), src, static_cast<size_t>(frames) * sizeof(float));
    pre_[0].Apply(inL_.get(), frames, ratio);
    n = InterpolateMono(inL_.get(), frames, outL_.get(), outCapacity_, ratio, interp_[0]);
    // This filter runs at the output rate and so takes the inverse ratio. At most one of the two
    // low-passes cuts for a given ratio: the first when the rate goes down, this one when it goes
    // up.
    post_[0].Apply(outL_.get(), n, inverse);
    n = std::min(n, maxOut);
    if (n > 0) std::memcpy(dst, outL_.get(), static_cast<size_t>(n) * sizeof(float));
  } else {
    for (int i = 0; i < frames; ++i) {
      inL_[i] = src[2 * i];
      inR_[i] = src[2 * i + 1];
    }
    pre_[0].Apply(inL_.get(), frames, ratio);
    pre_[1].Apply(inR_.get(), frames, ratio);
    n = InterpolateStereo(inL_.get(), inR_.get(), frames, outL_.get(), outR_.get(), outCapacity_, ratio, interp_[0],
                          interp_[1]);
    post_[0].Apply(outL_.get(), n, inverse);
    post_[1].Apply(outR_.get(), n, inverse);
    // The limit comes after filtering: surplus frames are dropped, not kept for the next call.
    n = std::min(n, maxOut);
    for (int i = 0; i < n; ++i) {
      dst[2 * i] = outL_[i];
      dst[2 * i + 1] = outR_[i];
    }
  }
  return std::max(n, 0);
}
