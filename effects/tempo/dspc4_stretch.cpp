#include "effects/tempo/dspc4_stretch.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "effects/resample/resample_settings.h"
#include "engine/core/records.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// One channel's input around the grains being matched, in memory.
// Positions outside [0, length) are silence and never read.
class InputSpan {
 public:
  InputSpan(const Dspc4Reader& read, int64_t length) : read_(read), length_(length) {}
  void Reserve(size_t n) { data_.reserve(n); }
  // Makes [from, to) available and drops what lies before `from`; the
  // grains only move forwards, so every sample is read once.
  void Hold(int64_t from, int64_t to) {
    const int64_t end = start_ + static_cast<int64_t>(data_.size());
    if (from < start_ || from >= end) {
      data_.clear();
      start_ = from;
    } else if (from > start_) {
      data_.erase(data_.begin(), data_.begin() + (from - start_));
      start_ = from;
    }
    for (int64_t i = start_ + static_cast<int64_t>(data_.size()); i < to; ++i)
      data_.push_back(i >= 0 && i < length_ ? read_(i) : 0.0f);
  }
  const float* At(int64_t i) const { return data_.data() + (i - start_); }

 private:
  const Dspc4Reader& read_;
  int64_t length_;
  int64_t start_ = 0;
  std::vector<float> data_;
};

// Eight running sums, so the products vectorise without reordering any
// one sum: both runs of a stereo pair get the same bits.
float Dot(const float* a, const float* b, int32_t n) {
  float s[8] = {};
  int32_t i = 0;
  for (; i + 8 <= n; i += 8)
    for (int32_t k = 0; k < 8; ++k) s[k] += a[i + k] * b[i + k];
  for (; i < n; ++i) s[0] += a[i] * b[i];
  return ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
}

// Finds where a grain continues the one before it: the start in [lo, hi]
// whose `count` samples from start + offset correlate best (normalised,
// summed over the channels in channel order) with those from natural +
// offset. A coarse pass over every second start on every second sample,
// then every start near the best one.
class GrainMatcher {
 public:
  explicit GrainMatcher(int32_t count) : count_(count) {}
  // Room for every search of `seek` either way, so none allocates.
  void Reserve(int32_t seek) {
    for (auto& v : reference_) v.reserve(static_cast<size_t>(count_ / 2 + 1));
    for (auto& v : decimated_) v.reserve(static_cast<size_t>(seek + count_ / 2 + 4));
  }

  int64_t Best(const InputSpan* const* spans, int channels, int64_t natural, int64_t lo, int64_t hi, int32_t offset,
               int64_t fallback) {
    double referenceEnergy = 0.0;
    for (int c = 0; c < channels; ++c) {
      const float* r = spans[c]->At(natural + offset);
      referenceEnergy += Dot(r, r, count_);
    }
    if (!(referenceEnergy > 1e-20) || hi <= lo) return std::clamp(fallback, lo, hi);
    int64_t from = lo, to = hi;
    if (hi - lo > 8) {
      const int64_t best = Coarse(spans, channels, natural, lo, hi, offset);
      from = std::max(lo, best - 2);
      to = std::min(hi, best + 2);
    }
    int64_t best = std::clamp(fallback, lo, hi);
    double bestScore = -2.0;
    for (int64_t s = from; s <= to; ++s) {
      double corr = 0.0, energy = 0.0;
      for (int c = 0; c < channels; ++c) {
        const float* r = spans[c]->At(natural + offset);
        const float* x = spans[c]->At(s + offset);
        corr += Dot(r, x, count_);
        energy += Dot(x, x, count_);
      }
      const double score = energy > 1e-20 ? corr / std::sqrt(energy) : 0.0;
      if (score > bestScore) bestScore = score, best = s;
    }
    return best;
  }

 private:
  int64_t Coarse(const InputSpan* const* spans, int channels, int64_t natural, int64_t lo, int64_t hi,
                 int32_t offset) {
    const int32_t half = count_ / 2;
    const int64_t starts = (hi - lo) / 2 + 1;
    for (int c = 0; c < channels; ++c) {
      const float* r = spans[c]->At(natural + offset);
      reference_[c].resize(static_cast<size_t>(half));
      for (int32_t j = 0; j < half; ++j) reference_[c][static_cast<size_t>(j)] = r[2 * j];
      const float* x = spans[c]->At(lo + offset);
      decimated_[c].resize(static_cast<size_t>(starts + half));
      for (int64_t j = 0; j < starts + half; ++j) decimated_[c][static_cast<size_t>(j)] = x[2 * j];
      energy_[c] = 0.0;
      for (int32_t j = 0; j < half; ++j) energy_[c] += static_cast<double>(decimated_[c][static_cast<size_t>(j)]) * decimated_[c][static_cast<size_t>(j)];
    }
    int64_t best = lo;
    double bestScore = -2.0;
    for (int64_t m = 0; m < starts; ++m) {
      double corr = 0.0, energy = 0.0;
      for (int c = 0; c < channels; ++c) {
        const float* d = decimated_[c].data();
        corr += Dot(reference_[c].data(), d + m, half);
        energy += std::max(energy_[c], 0.0);
        // Slide the energy one coarse start on.
        const double out = d[m], in = d[m + half];
        energy_[c] += in * in - out * out;
      }
      const double score = energy > 1e-20 ? corr / std::sqrt(energy) : 0.0;
      if (score > bestScore) bestScore = score, best = lo + 2 * m;
    }
    return best;
  }

  int32_t count_;
  std::vector<float> reference_[2], decimated_[2];
  double energy_[2] = {};
};

}  // namespace

Dspc4Plan PlanDspc4Stretch(int64_t length, double ratio, int32_t sampleRate, int32_t quality) {
  Dspc4Plan p;
  p.outLength = static_cast<int64_t>(static_cast<double>(length) * ratio + 0.5);
  p.stretch = length > 0 ? static_cast<double>(p.outLength) / static_cast<double>(length) : 1.0;
  static const int32_t kBlocks[5] = {256, 512, 1024, 2048, 4096};
  const int q = std::clamp(quality, 1, 5) - 1;
  p.blockLength = kBlocks[q];
  const bool low = sampleRate < 30000;
  if (low) p.blockLength /= 2;
  const int32_t c = p.blockLength;
  if (!low)
    p.windowLength = c == 4096 ? 4095 : c == 256 ? 1023 : 2 * c - 1;
  else
    p.windowLength = c == 2048 ? 2047 : c == 256 ? 1023 : c == 128 ? 511 : 2 * c - 1;
  // A range shorter than two grains gets grains of half its length (even):
  // longer ones would read silence past its end and leave a gap there, and
  // a grain as long as the range could not move to match the one before.
  if (length < 2 * (static_cast<int64_t>(p.windowLength) + 1))
    p.windowLength = static_cast<int32_t>(std::max<int64_t>(2, (length / 2) & ~int64_t{1}) - 1);
  p.half = (p.windowLength - 1) / 2;
  p.grainLength = p.windowLength + 1;
  p.outputHop = p.grainLength / 2;
  p.inputHop = p.stretch > 0.0 ? p.outputHop / p.stretch : p.outputHop;
  // A grain may move by half a hop, or half a block where the block is
  // longer (the top quality: lower tones find their period); the block
  // sets how much of the crossfade is matched.
  p.seek = std::max(p.outputHop / 2, c / 2);
  p.compared = std::min(c, p.outputHop);
  return p;
}

bool RunDspc4Stretch(const Dspc4Plan& plan, int64_t length, const Dspc4Reader& read, const Dspc4Writer& write,
                     const Dspc4Reader& other, bool readIsSecond) {
  const int32_t n = plan.grainLength, h = plan.outputHop, seek = plan.seek, count = plan.compared;
  if (n <= 1 || h <= 0 || count <= 0 || length <= 0 || plan.outLength <= 0 || !(plan.inputHop > 0.0)) return true;
  const int channels = other ? 2 : 1;
  InputSpan mine(read, length), partner(other ? other : read, length);
  const InputSpan* spans[2] = {&mine, &partner};
  if (channels == 2 && readIsSecond) std::swap(spans[0], spans[1]);
  std::vector<float> window, sum;
  GrainMatcher matcher(count);
  try {
    // The most a grain's span holds: the seek both ways, a grain, and the
    // larger of the two hops between the grain before and this one.
    const double span = 2.0 * seek + n + std::max<double>(h, plan.inputHop) + 16.0;
    mine.Reserve(static_cast<size_t>(span));
    if (channels == 2) partner.Reserve(static_cast<size_t>(span));
    window.resize(static_cast<size_t>(n));
    sum.assign(static_cast<size_t>(n), 0.0f);
    matcher.Reserve(seek);
  } catch (...) {
    return false;
  }
  // A periodic Hann window: grains half a grain apart sum to exactly 1.
  for (int32_t i = 0; i < n; ++i) window[static_cast<size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPi * i / n));
  // Matched around the middle of the crossfade, where both grains weigh alike.
  const int32_t offset = std::max(0, n / 4 - count / 2);
  const int64_t lastStart = std::max<int64_t>(0, length - n);
  try {
    int64_t previous = -h;
    for (int64_t k = 0; rx::ProcessRunFlag.load() != 0; ++k) {
      const int64_t outStart = k * h - h;
      if (outStart >= plan.outLength) break;
      int64_t start = -h;  // the first grain: its second half starts the output
      if (k == 0) {
        mine.Hold(start, start + n);
        if (channels == 2) partner.Hold(start, start + n);
      } else {
        const int64_t nominal = std::llround(static_cast<double>(k) * plan.inputHop) - h;
        const int64_t natural = previous + h;  // where the grain before goes on
        const int64_t lo = std::clamp<int64_t>(nominal - seek, 0, lastStart);
        const int64_t hi = std::clamp<int64_t>(nominal + seek, 0, lastStart);
        const int64_t from = std::min(lo, natural), to = std::max(hi, natural) + n;
        mine.Hold(from, to);
        if (channels == 2) partner.Hold(from, to);
        start = matcher.Best(spans, channels, natural, lo, hi, offset, std::clamp<int64_t>(nominal, 0, lastStart));
      }
      const float* x = mine.At(start);
      for (int32_t i = 0; i < n; ++i) sum[static_cast<size_t>(i)] += window[static_cast<size_t>(i)] * x[i];
      for (int32_t i = 0; i < h; ++i) {
        const int64_t j = outStart + i;
        if (j >= 0 && j < plan.outLength) write(j, sum[static_cast<size_t>(i)]);
      }
      std::copy(sum.begin() + h, sum.end(), sum.begin());
      std::fill(sum.end() - h, sum.end(), 0.0f);
      previous = start;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

int DSPC4TimeStretch(rx::SampleInfo* source, rx::SampleInfo* destination, int progressA, int progressB,
                     int64_t length, int64_t sourceStart, int64_t destStart, double ratio, int32_t sampleRate,
                     int32_t direction, int32_t quality, int32_t step, int32_t channelOffset) {
  (void)direction;  // every caller stretches forwards
  step = std::max(step, 1);
  const bool pair = step == 2 && (channelOffset == 0 || channelOffset == 1);
  const int32_t otherOffset = 1 - channelOffset;
  auto cursor = [](rx::SampleInfo* s, int64_t at, uint32_t flags) {
    return s ? rx::CreateVPointerAuto(s, at, flags, __FILE__, __LINE__, 1) : nullptr;
  };
  rx::VPointer* in = cursor(source, channelOffset + step * sourceStart, 0);
  rx::VPointer* in2 = pair ? cursor(source, otherOffset + step * sourceStart, 0) : nullptr;
  rx::VPointer* out = cursor(destination, channelOffset + step * destStart, rx::kCursorWrite);
  auto release = [&] {
    for (rx::VPointer* vp : {in, in2, out})
      if (vp) rx::FreeVPointer(vp, __FILE__, __LINE__);
  };
  if (!in || !out || (pair && !in2)) {
    release();
    return 0;
  }
  StartResampleProgress(in, sourceStart, length, progressA, progressB);
  const Dspc4Plan plan = PlanDspc4Stretch(length, ratio, sampleRate, quality);
  // Positions outside either track read as silence and are not written.
  const int64_t sourceValues = source->si_Size, destinationValues = destination->si_Size;
  auto reader = [&](rx::VPointer* vp, int32_t offset) {
    return [vp, offset, step, sourceStart, sourceValues](int64_t i) {
      const int64_t at = offset + step * (sourceStart + i);
      if (at < 0 || at >= sourceValues) return 0.0f;
      rx::MovePointer(vp, at);
      return rx::ReadVPointerSample(vp);
    };
  };
  const bool ran = RunDspc4Stretch(
      plan, length, reader(in, channelOffset),
      [&](int64_t jOut, float v) {
        const int64_t at = channelOffset + step * (destStart + jOut);
        if (at < 0 || at >= destinationValues) return;
        rx::MovePointer(out, at);
        rx::WriteVPointerSampleDithered(out, v);
      },
      pair ? Dspc4Reader(reader(in2, otherOffset)) : Dspc4Reader(), channelOffset == 1);
  rx::EndProgress();
  release();
  // Without its buffers the stretch wrote nothing: no success.
  return ran ? 1 : 0;
}
