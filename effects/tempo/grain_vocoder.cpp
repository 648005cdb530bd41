#include "effects/tempo/grain_vocoder.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/tempo/phase_math.h"

namespace rx::tempo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr int32_t kSmallestTransform = 512;

int32_t TransformFor(int32_t length) {
  int32_t n = kSmallestTransform;
  while (n < length) n *= 2;
  return n;
}

}  // namespace

bool VocoderScratch::Reserve(int32_t transform) {
  const size_t values = static_cast<size_t>(transform) + 2, bins = static_cast<size_t>(transform) / 2 + 1;
  if (frame[0].size() >= values) return true;
  try {
    for (int c = 0; c < 2; ++c) {
      frame[c].assign(values, 0.0f);
      sloped[c].assign(values, 0.0f);
      magnitude[c].assign(bins, 0.0f);
      readPhase[c].assign(bins, 0.0f);
    }
    input.assign(static_cast<size_t>(transform), 0.0f);
    peaks.assign(bins, 0);
  } catch (const std::bad_alloc&) {
    Free();
    return false;
  }
  return true;
}

void VocoderScratch::Free() { *this = VocoderScratch{}; }

bool VocoderFrameTables::Reserve(int32_t longest) {
  const size_t values = static_cast<size_t>(std::max(longest, 1));
  if (slope.size() >= values && norm.size() >= values) return true;
  try {
    slope.assign(values, 0.0f);
    norm.assign(values, 0.0f);
  } catch (const std::bad_alloc&) {
    *this = VocoderFrameTables{};
    return false;
  }
  // Nothing is made for any frames yet.
  analysis = synthesis = nullptr;
  length = outputHop = 0;
  return true;
}

bool GrainVocoder::Prepare(int32_t sampleRate, CRealFFTBank* shared, VocoderScratch* scratch, int32_t maxFrameLength) {
  Free();
  // Frequencies are measured at the stream's rate: without one nothing is
  // prepared (never a silent 44.1 kHz).
  if (sampleRate <= 0) return false;
  sampleRate_ = sampleRate;
  if (shared) ffts_ = shared;
  if (scratch) scratch_ = scratch;
  const int32_t longest = std::clamp(maxFrameLength, 1, kMaxFrameLength);
  const int32_t largest = TransformFor(longest);
  for (int32_t n = kSmallestTransform; n <= largest; n *= 2) {
    if (!ffts_->Holder(FFTOrderOfSize(n)) && !ffts_->Prepare(n)) {
      Free();
      return false;
    }
  }
  // A frame's output hop is below its length: the level repeats within it.
  if (!scratch_->Reserve(largest) || !scratch_->tables.Reserve(longest)) {
    Free();
    return false;
  }
  try {
    for (int c = 0; c < 2; ++c) {
      lastPhase_[c].assign(static_cast<size_t>(largest) / 2 + 1, 0.0f);
      phase_[c].assign(static_cast<size_t>(largest) / 2 + 1, 0.0f);
    }
  } catch (const std::bad_alloc&) {
    Free();
    return false;
  }
  maxFrame_ = longest;
  fresh_ = true;
  return true;
}

void GrainVocoder::Free() {
  ownFfts_.Free();
  ffts_ = &ownFfts_;
  ownScratch_.Free();
  scratch_ = &ownScratch_;
  maxFrame_ = 0;
  for (int c = 0; c < 2; ++c) {
    lastPhase_[c] = {};
    phase_[c] = {};
  }
  fftSize_ = 0;
}

void GrainVocoder::ResetRun() {
  analysis_ = synthesis_ = nullptr;
  length_ = outputHop_ = fftSize_ = 0;
  f1_ = f2_ = 0.0;
  fresh_ = true;
  // The scratch holds nothing from one frame to the next; the tables are
  // made again for the next frames set (a vocoder sharing them makes its
  // own again before its next frame).
  VocoderFrameTables& t = scratch_->tables;
  t.analysis = t.synthesis = nullptr;
  t.length = t.outputHop = 0;
  for (std::vector<float>* v : {&t.slope, &t.norm, &lastPhase_[0], &lastPhase_[1], &phase_[0], &phase_[1]})
    std::fill(v->begin(), v->end(), 0.0f);
}

void GrainVocoder::SetFrames(const float* analysis, const float* synthesis, int32_t length, int32_t outputHop) {
  length = std::clamp(length, 0, maxFrame_);
  if (length != length_) fresh_ = true;
  analysis_ = analysis;
  synthesis_ = synthesis;
  length_ = length;
  outputHop_ = std::max(outputHop, 1);
  fftSize_ = maxFrame_ > 0 ? TransformFor(length) : 0;
  Tables();
  f1_ = fftSize_ > 0 ? static_cast<double>(sampleRate_) / fftSize_ : 0.0;
  f2_ = static_cast<double>(sampleRate_) / outputHop_;
}

const VocoderFrameTables& GrainVocoder::Tables() const {
  VocoderFrameTables& t = scratch_->tables;
  if (maxFrame_ <= 0 || t.MadeFor(analysis_, synthesis_, length_, outputHop_)) return t;
  const float* analysis = analysis_;
  const float* synthesis = synthesis_;
  const int32_t length = length_;
  // The combined windows laid H apart add up to a level that repeats every
  // H frames but is not flat; each position of a frame is scaled by the
  // inverse of that level, so the frames add up to exactly one and a run's
  // edges can be joined without a step.
  const int32_t period = std::min(outputHop_, static_cast<int32_t>(t.norm.size()));
  for (int32_t p = 0; p < period; ++p) {
    double level = 0.0;
    for (int32_t j = p; analysis && synthesis && j < length; j += outputHop_) {
      level += static_cast<double>(analysis[j]) * synthesis[j];
    }
    t.norm[static_cast<size_t>(p)] = level > 1e-9 ? static_cast<float>(1.0 / level) : 0.0f;
  }
  // The analysis window's slope (central differences); the frame's
  // spectrum through it gives each peak's frequency within the frame,
  // which picks the right one of the frequencies a phase advance over an
  // input hop longer than half the transform leaves open.
  for (int32_t j = 0; analysis && j < length && j < static_cast<int32_t>(t.slope.size()); ++j) {
    const double before = j > 0 ? analysis[j - 1] : 0.0;
    const double after = j + 1 < length ? analysis[j + 1] : 0.0;
    t.slope[static_cast<size_t>(j)] = static_cast<float>(0.5 * (after - before));
  }
  t.analysis = analysis;
  t.synthesis = synthesis;
  t.length = length;
  t.outputHop = outputHop_;
  return t;
}

double GrainVocoder::Combined(int32_t j) const {
  return static_cast<double>(analysis_[j]) * synthesis_[j] *
         scratch_->tables.norm[static_cast<size_t>(j % outputHop_)];
}

double GrainVocoder::TailLevel(int32_t i) const {
  double level = 0.0;
  for (int32_t j = i + outputHop_; j < length_; j += outputHop_) level += Combined(j);
  return level;
}

void GrainVocoder::ProcessFrame(float* grain, int32_t frames, int32_t inputHop, bool startEdge) {
  if (!grain || fftSize_ <= 0 || !analysis_ || !synthesis_ || frames <= 0) return;
  CRealFFT* fft = ffts_->Holder(FFTOrderOfSize(fftSize_));
  if (!fft) return;
  frames = std::min(frames, length_);
  const double rate = sampleRate_;
  const double hopIn = std::max(inputHop, 1);
  const double hopOut = outputHop_;
  const int32_t bins = fftSize_ / 2;
  // The part of a run's first frame that frames before it would still
  // reach: it takes their share from the frame as read.
  const int32_t uncovered = startEdge ? std::min(frames, length_ - outputHop_) : 0;
  // Over an input hop beyond half the transform the phase advance of a peak
  // no longer tells its frequency apart from others rate / hop away (a
  // strong shrink reads frames far apart): the frame's own estimate picks.
  const bool resolve = !fresh_ && 2.0 * hopIn > fftSize_;
  VocoderScratch& s = *scratch_;
  const float* slope = Tables().slope.data();
  const float* norm = s.tables.norm.data();
  // Both channels are analysed first: they share their peaks (found in the
  // two together) and the turn of each peak's region.
  for (int c = 0; c < 2; ++c) {
    float* frame = s.frame[c].data();
    float* sloped = s.sloped[c].data();
    for (int32_t j = 0; j < frames; ++j) frame[j] = grain[2 * j + c] * analysis_[j];
    if (resolve) {
      for (int32_t j = 0; j < frames; ++j) sloped[j] = grain[2 * j + c] * slope[j];
    }
    std::fill(frame + frames, frame + fftSize_ + 2, 0.0f);
    if (fft->Forward(frame, fftSize_) != 0) return;
    if (resolve) {
      std::fill(sloped + frames, sloped + fftSize_ + 2, 0.0f);
      if (fft->Forward(sloped, fftSize_) != 0) return;
    }
    PolarBins(frame, s.magnitude[c].data(), s.readPhase[c].data(), bins + 1);
  }
  int32_t count = 0;
  int32_t* peaks = s.peaks.data();
  if (!fresh_) {
    const float* m0 = s.magnitude[0].data();
    const float* m1 = s.magnitude[1].data();
    // Without a branch: every bin is written at the count, which moves on
    // at a peak (a real branch here is mispredicted about every other bin).
    for (int32_t b = 1; b < bins; ++b) {
      const float here = m0[b] + m1[b];
      peaks[count] = b;
      count += (here > m0[b - 1] + m1[b - 1]) & (here >= m0[b + 1] + m1[b + 1]);
    }
  }
  if (fresh_) {
    for (int c = 0; c < 2; ++c) std::copy(s.readPhase[c].data(), s.readPhase[c].data() + bins + 1, phase_[c].data());
  } else {
    // Each spectral peak's true frequency comes from how far its phase
    // moved over the input hop beyond the bin centre's own advance; the
    // bins around a peak turn with it, so a partial keeps the shape of
    // its window (bins far from the peak would measure their phase
    // advance past pi once the input hop exceeds a quarter frame).
    auto advance = [&](int c, int32_t b) {
      const float* phase = s.readPhase[c].data();
      const float* magnitude = s.magnitude[c].data();
      const float* sloped = s.sloped[c].data();
      const float* last = lastPhase_[c].data();
      const double centre = b * f1_;
      const double deviation = WrapPhase(phase[b] - last[b] - kTwoPi * centre * hopIn / rate);
      double frequency = centre + deviation * rate / (kTwoPi * hopIn);
      if (resolve && magnitude[b] > 0.0f) {
        // The window's slope turns a tone d radians a sample off the bin
        // centre into -i sin(d) times its spectrum there.
        const double cs = std::cos(phase[b]), sn = std::sin(phase[b]);
        const double turn = (sloped[2 * b + 1] * cs - sloped[2 * b] * sn) / magnitude[b];
        const double estimate = centre - std::asin(std::clamp(turn, -1.0, 1.0)) * rate / kTwoPi;
        const double alias = rate / hopIn;
        frequency += alias * std::round((estimate - frequency) / alias);
      }
      return phase_[c][static_cast<size_t>(b)] + kTwoPi * frequency * hopOut / rate;
    };
    const float* m0 = s.magnitude[0].data();
    const float* m1 = s.magnitude[1].data();
    const float* p0 = s.readPhase[0].data();
    const float* p1 = s.readPhase[1].data();
    float* f0 = s.frame[0].data();
    float* f1 = s.frame[1].data();
    // Both channels turn by what the louder one's advance gives: the phase
    // between them stays as read, whichever partials a mix weighs more on
    // one side (turned apart, a stereo chord's difference signal rose by
    // 10 dB and its mono mix fell by 2).
    auto turn = [&](int32_t p) {
      const int c = m1[p] > m0[p] ? 1 : 0;
      return advance(c, p) - (c ? p1[p] : p0[p]);
    };
    if (count == 0) {
      for (int32_t b = 0; b <= bins; ++b) {
        const double t = turn(b);
        f0[2 * b] = static_cast<float>(t + p0[b]);
        f1[2 * b] = static_cast<float>(t + p1[b]);
      }
    } else {
      int32_t from = 0;
      for (int32_t k = 0; k < count; ++k) {
        const int32_t p = peaks[k];
        // The region of a peak ends at the quietest bin (of both channels)
        // before the next one.
        int32_t to = bins;
        if (k + 1 < count) {
          to = p;
          for (int32_t b = p + 1; b < peaks[k + 1]; ++b) {
            if (m0[b] + m1[b] < m0[to] + m1[to]) to = b;
          }
        }
        const double t = turn(p);
        for (int32_t b = from; b <= to; ++b) {
          f0[2 * b] = static_cast<float>(t + p0[b]);
          f1[2 * b] = static_cast<float>(t + p1[b]);
        }
        from = to + 1;
      }
    }
    // frame[2b] held the new phases while the magnitudes sat apart.
    for (int c = 0; c < 2; ++c) WrapPhases(s.frame[c].data(), 2, phase_[c].data(), bins + 1);
  }
  for (int c = 0; c < 2; ++c) {
    float* frame = s.frame[c].data();
    // The frame as read is kept only where the start edge adds it.
    for (int32_t j = 0; j < uncovered; ++j) s.input[static_cast<size_t>(j)] = grain[2 * j + c];
    const float* phase = s.readPhase[c].data();
    std::copy(phase, phase + bins + 1, lastPhase_[c].data());
    CartesianBins(s.magnitude[c].data(), phase_[c].data(), frame, bins + 1);
    if (fft->Inverse(frame, fftSize_) != 0) return;
    // In runs of one output hop, so the level's position needs no division.
    for (int32_t base = 0; base < frames; base += outputHop_) {
      const int32_t run = std::min(outputHop_, frames - base);
      const float* f = frame + base;
      const float* w = synthesis_ + base;
      float* out = grain + 2 * base + c;
      for (int32_t k = 0; k < run; ++k)
        out[2 * k] = static_cast<float>(f[k] * static_cast<double>(w[k]) * norm[k]);
    }
    for (int32_t j = 0; j < uncovered; ++j) {
      double v = frame[j] * static_cast<double>(synthesis_[j]) * norm[j % outputHop_];
      v += s.input[static_cast<size_t>(j)] * TailLevel(j);
      grain[2 * j + c] = static_cast<float>(v);
    }
  }
  fresh_ = false;
}

void GrainVocoder::ShapeFinalGrain(float* grain, int32_t frames) const {
  if (!grain || !analysis_ || !synthesis_ || length_ <= 0) return;
  Tables();
  const int32_t rising = std::min(frames, length_ - outputHop_);
  for (int32_t i = 0; i < rising; ++i) {
    const float g = static_cast<float>(1.0 - TailLevel(i));
    grain[2 * i] *= g;
    grain[2 * i + 1] *= g;
  }
}

}  // namespace rx::tempo
