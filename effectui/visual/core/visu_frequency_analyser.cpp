/*
 * Turns stereo samples into a magnitude spectrum and, when the display flags ask for it, into band
 * levels with falling and held peaks. Normally Analyse averages the spectra of the whole blocks it
 * can read in one tick and leaves the mean in the ring's accumulator. In snapshot mode it only
 * prepares one block, and the transform waits until GetResults asks for the spectrum. GetResults
 * then copies the raw spectrum or sends it through MapSpectrumToBands and UpdateMeterStates.
 * Configure must succeed first, because it creates the transform tables, the buffers and the band
 * states that the other steps work on.
 */
#include "effectui/visual/core/visu_frequency_analyser.h"

#include <algorithm>
#include <cmath>

#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/core/visu_window_list.h"

namespace rx {

namespace {

// The single-precision 2 pi the window tables are computed with.
constexpr float kTwoPi = 6.283185f;

// Gives the base-2 logarithm of an exact power of two, so 1024 gives 10, and -1 for other sizes
// such as 1000 or 0.
int32_t OrderOf(int32_t n) {
  int32_t order = 0;
  while ((1 << order) < n) ++order;
  return (1 << order) == n ? order : -1;
}

}  // namespace

// ---- FftBufferRing ----

void FftBufferRing::Setup(int32_t size, int32_t count) {
  if (count <= 0) count = 5;
  // The transform yields size / 2 + 1 complex bins in place, which needs two floats more than the
  // input: 1026 for a size of 1024.
  length_ = size + 2;
  buffers_.assign(static_cast<size_t>(count), std::vector<float>(static_cast<size_t>(length_), 0.0f));
  accumulator_.assign(static_cast<size_t>(length_), 0.0f);
  next_ = 0;
  filled_ = 0;
}

void FftBufferRing::Clear() {
  for (std::vector<float>& b : buffers_) std::fill(b.begin(), b.end(), 0.0f);
  std::fill(accumulator_.begin(), accumulator_.end(), 0.0f);
  // next_ may stay where it is, because Latest goes by filled_ and returns null until a buffer is
  // handed out again.
  filled_ = 0;
}

// Hands out the buffers in turn and overwrites the oldest, so a pointer is good only until the
// ring comes round. Without `clear` the old contents remain and the caller must fill the whole
// length.
float* FftBufferRing::Next(bool clear) {
  if (next_ < 0 || buffers_.empty()) return nullptr;
  std::vector<float>& b = buffers_[static_cast<size_t>(next_)];
  if (clear) std::fill(b.begin(), b.end(), 0.0f);
  next_ = (next_ + 1) % static_cast<int32_t>(buffers_.size());
  ++filled_;
  return b.data();
}

float* FftBufferRing::Latest(int32_t back) {
  if (next_ < 0 || buffers_.empty() || filled_ <= back) return nullptr;
  const auto count = static_cast<int32_t>(buffers_.size());
  // The remainder of a negative number is negative in C++, hence the second step: with next_ 0,
  // back 0 and 5 buffers, -1 becomes 4.
  const int32_t i = ((next_ - 1 - back) % count + count) % count;
  return buffers_[static_cast<size_t>(i)].data();
}

float* FftBufferRing::Accumulator(int32_t& length) {
  length = accumulator_.empty() ? 0 : length_;
  return accumulator_.empty() ? nullptr : accumulator_.data();
}

// ---- Window tables ----

bool FillVisuWindow(std::vector<float>& table, int32_t id, int32_t n) {
  if (n <= 0 || id < -1 || id > 3) return false;
  // Both end points are stored, which makes n + 1 entries; a Hann table for n = 4 reads 0, 0.5, 1,
  // 0.5, 0. PrepareInput uses the first n.
  table.assign(static_cast<size_t>(n) + 1, 1.0f);
  const int32_t h = n / 2;
  for (int32_t i = 0; i <= n; ++i) {
    const float x = kTwoPi * static_cast<float>(i) / static_cast<float>(n);
    float v = 1.0f;
    switch (id) {
      case kVisuWindowTriangular:
        // For n = 8 the triangle rises from 0 at i = 0 through 0.5 at 2 to 1 at 4, then falls
        // through 0.5 at 6 to 0 at 8.
        if (h > 0 && i < h)
          v = 1.0f - static_cast<float>(h - i) / static_cast<float>(h);
        else if (h > 0 && i > n - h)
          v = 1.0f - static_cast<float>(i + h - n) / static_cast<float>(h);
        break;
      case kVisuWindowBlackman:
        v = 0.42f - 0.5f * std::cos(x) + 0.08f * std::cos(2.0f * x);
        break;
      case kVisuWindowHann:
        v = 0.5f * (1.0f - std::cos(x));
        break;
      case kVisuWindowHamming:
        v = 0.54f - 0.46f * std::cos(x);
        break;
      default:
        break;
    }
    table[static_cast<size_t>(i)] = v;
  }
  return true;
}

// ---- Band mapping ----

void MapSpectrumToBands(const float* p, int32_t n, const float* e, int32_t bands, double rate, uint32_t flags,
                        MeterState* states, double c) {
  if (p == nullptr || e == nullptr || states == nullptr || n < 2 || bands <= 0) return;
  if (rate <= 0) rate = 44100;
  const bool sum = (flags & (kVisuBandsSum | kVisuBandsAverage)) != 0;
  const bool average = (flags & kVisuBandsAverage) != 0;
  const bool keepPower = (flags & kVisuBandsKeepPower) != 0;
  const bool interpolate = (flags & kVisuBandsInterpolate) != 0;
  const int32_t half = n / 2;
  auto store = [&](int32_t band, double level) {
    double* w = states[band].w;
    w[5] = level;
    if (keepPower) w[7] = (1 - c) * w[7] + c * level * level;
  };
  double acc = 0;
  int32_t k = 0, end = -1, col = 0, gw = half, s = 0;
  double v = 0;
  bool first = true;
  for (int32_t j = 0; j <= half && k < bands; ++j) {
    acc = sum ? acc + p[j] : std::max<double>(acc, p[j]);
    // Upper edge of bin j. A band closes at the first bin whose upper edge passes the band's own:
    // at 44100 Hz and n = 1024 a bin spans about 43.07 Hz, so an edge at 100 Hz is passed by bin
    // 2, which ends at 129.2 Hz.
    const double f = (j + 1) * rate / n;
    if (!(e[k] < f)) continue;
    // `end` is the last bin already used up, so j - end is the number of bins gathered; its start
    // value of -1 makes bin 0 count.
    double level = average ? acc / (j - end) : acc;
    if (s > 1) {
      // The bands that completed in the previous bin together with band
      // k - s: they share its level, or step towards this one.
      int32_t inColumn = 1;
      for (int32_t t = 1; t < s; ++t) {
        const int32_t b = k - s + t;
        if (interpolate) {
          // Between v = 0.2 and a new level of 0.8 with s = 3, the two bands in between get 0.4
          // and 0.6.
          store(b, v + t * (level - v) / s);
          states[b].w[0] = ++col;
        } else {
          store(b, v);
          // Without interpolation, neighbouring bands share one column number in groups of gw.
          // inColumn starts at 1 because the band that closed the earlier bin already opened the
          // first group.
          if (inColumn == gw) {
            ++col;
            inColumn = 0;
          }
          states[b].w[0] = col;
          ++inColumn;
        }
      }
      if (!interpolate && gw < half - 1 && inColumn < gw) gw = inColumn;
    }
    store(k, level);
    states[k].w[0] = ++col;
    s = 1;
    while (k + s < bands && e[k + s] < f) ++s;
    // half - 1 means that no group width has been measured yet; the narrowing test above skips
    // that value.
    const int32_t ls = first ? half - 1 : s;
    first = false;
    gw = std::min(gw, ls);
    if (s == 1 && k + 1 < bands && j < half) {
      // A band alone in its bin takes the following bins as long as the
      // next band's edge lies above them.
      int32_t added = 0;
      double extended = acc;
      // With the 43.07 Hz bins and edges at 100 and 200 Hz, band 0 also takes bin 3, which ends at
      // 172.3 Hz, and band 1 starts at bin 4.
      while (j + 1 + added <= half && e[k + 1] > (j + 2 + added) * rate / n) {
        extended = sum ? extended + p[j + 1 + added] : std::max<double>(extended, p[j + 1 + added]);
        ++added;
      }
      if (added > 0) {
        const double old = level;
        j += added;
        level = average ? extended / (j - end) : extended;
        double* w = states[k].w;
        // Takes back the smoothing step of the first store, so that the second store does not
        // count the band's power twice in one pass. With c = 1 this would divide by zero, and
        // nothing of the old power survives the store anyway.
        if (keepPower && c < 1) w[7] = (w[7] - c * old * old) / (1 - c);
        store(k, level);
      }
    }
    acc = 0;
    end = j;
    k += s;
    v = level;
  }
}

// ---- VisuAnalFft ----

VisuAnalFft::~VisuAnalFft() {
  if (spec_ != nullptr) (void)dsp::RealFFTSpecFree(spec_);
}

bool VisuAnalFft::Configure(uint32_t flags, int32_t fftSize, int32_t bands, int32_t bufferCount) {
  const int32_t order = OrderOf(fftSize);
  // Refused sizes return before anything is changed, so an earlier configuration stays in force.
  if (order < 1 || order > dsp::kMaxFFTOrder) return false;
  (void)VisuAnalyzer::Configure(flags, fftSize, 2, 0);
  if (fftSize != fftSize_ || spec_ == nullptr) {
    if (spec_ != nullptr) (void)dsp::RealFFTSpecFree(spec_);
    spec_ = nullptr;
    if (dsp::RealFFTSpecCreate(&spec_, order, false) != 0) spec_ = nullptr;
  }
  fftSize_ = fftSize;
  ring_.Setup(fftSize, bufferCount);
  if (bands != bands_) {
    (void)Release();
    bands_ = std::max(bands, 0);
    bandStates_.assign(static_cast<size_t>(bands_), MeterState{});
  }
  // -2 is an id FillVisuWindow never accepts, so it cannot match a table in use and forces a
  // refill. Without it a table of the previous size would be kept, since EnsureWindow compares
  // only ids.
  tableId_ = -2;
  EnsureWindow();
  Reset(true);
  return spec_ != nullptr;
}

void VisuAnalFft::EnsureWindow() {
  if (tableId_ == windowId_ && !table_.empty()) return;
  if (FillVisuWindow(table_, windowId_, fftSize_)) tableId_ = windowId_;
}

void VisuAnalFft::PrepareInput(float* out, int32_t frames) {
  const int32_t n = fftSize_;
  const int32_t m = std::min(frames, n);
  const uint32_t choice = displayFlags_ & kVisuChannelMask;
  const float* in = buffer_.data();
  for (int32_t i = 0; i < m; ++i) {
    // Relies on interleaved stereo, which Configure ensures by always asking the base class for
    // two channels.
    const float l = in[2 * i], r = in[2 * i + 1];
    float x;
    switch (choice) {
      case kVisuChannelLeft: x = l; break;
      case kVisuChannelRight: x = r; break;
      case kVisuChannelSide: x = (l - r) * 0.5f; break;
      default: x = (l + r) * 0.5f; break;
    }
    out[i] = x;
  }
  if (m == n && n >= 1) {
    EnsureWindow();
    if (!(windowId_ == kVisuWindowRectangle && table_.empty()))
      for (int32_t i = 0; i < n; ++i) out[i] *= table_[static_cast<size_t>(i)];
  } else if (m > 0) {
    // A short block stands for a whole one: scaled up, and tapered only by
    // the triangle of its own length.
    const float scale = static_cast<float>(n) / static_cast<float>(m);
    const int32_t h = m / 2;
    for (int32_t i = 0; i < m; ++i) {
      float t = 1.0f;
      if (windowId_ == kVisuWindowTriangular && h > 0) {
        if (i < h)
          t = 1.0f - static_cast<float>(h - i) / static_cast<float>(h);
        else if (i > m - h)
          t = 1.0f - static_cast<float>(i + h - m) / static_cast<float>(h);
      }
      out[i] *= scale * t;
    }
  }
  // Ring buffers come back with their old contents, so the rest has to be zeroed, including the
  // two extra floats behind a full block.
  for (int32_t i = std::max(m, 0); i < n + 2; ++i) out[i] = 0.0f;
}

bool VisuAnalFft::Transform(float* data) {
  if (spec_ == nullptr || dsp::RealFFTForwardCCS(spec_, data) != 0) return false;
  // Magnitudes of bins 0..N/2, scaled by 1/N, in place; the rest zero.
  const int32_t n = fftSize_;
  const float inv = 1.0f / static_cast<float>(n);
  // Going upwards is what makes the in-place write work: bin k is stored at k, never beyond the
  // pair at 2k that was just read.
  for (int32_t k = 0; k <= n / 2; ++k) {
    const float re = data[2 * k], im = data[2 * k + 1];
    data[k] = std::sqrt(re * re + im * im) * inv;
  }
  for (int32_t k = n / 2 + 1; k < n + 2; ++k) data[k] = 0.0f;
  return true;
}

bool VisuAnalFft::Analyse() {
  if (fftSize_ <= 0 || spec_ == nullptr) return false;
  const int32_t n = fftSize_;
  if (IsSnapshot()) {
    // Forgets the previous block first, so that an empty read leaves GetResults nothing to draw.
    ring_.ResetFilled();
    const int32_t got = ReadBlock();
    if (got <= 0) return false;
    PrepareInput(ring_.Next(false), got);
    return true;
  }
  int32_t length = 0;
  float* acc = ring_.Accumulator(length);
  if (acc == nullptr) return false;
  std::fill(acc, acc + length, 0.0f);
  VisuRegistration* reg = OwnRegistration();
  fullReads_ = 0;
  for (;;) {
    // Position and reset count must be taken before the read, as the read itself moves the
    // position that may have to be put back.
    const int64_t before = reg != nullptr ? group_->ReadIndex(*reg) : 0;
    const uint32_t resets = group_->Resets();
    const int32_t got = ReadBlock();
    if (got == n) {
      float* b = ring_.Next(false);
      PrepareInput(b, got);
      if (Transform(b)) {
        for (int32_t k = 0; k < length; ++k) acc[k] += b[k];
        ++fullReads_;
      }
    } else if (reg != nullptr) {
      // Read again whole next tick; an empty read too, whose overlap may
      // have moved the position back before it found nothing new.
      group_->PutReadIndexBack(*reg, before, resets);
    }
    if (got < n || (flags_ & kVisuReadAtWritten) != 0) break;
  }
  if (fullReads_ == 0) return false;
  if (fullReads_ > 1)
    for (int32_t k = 0; k < length; ++k) acc[k] /= static_cast<float>(fullReads_);
  // A DC share this large is no signal but a fault upstream.
  if (acc[0] > 10.0f) {
    // Zeroed so that GetResults does not deliver the rejected spectrum either.
    fullReads_ = 0;
    return false;
  }
  return true;
}

const float* VisuAnalFft::LastSpectrum() {
  if (IsSnapshot()) {
    float* b = ring_.Latest();
    if (b == nullptr || !Transform(b)) return nullptr;
    ring_.ResetFilled();  // transformed in place: once per read
    return b;
  }
  int32_t length = 0;
  return fullReads_ > 0 ? ring_.Accumulator(length) : nullptr;
}

bool VisuAnalFft::GetResults(VisuResult& result, VisuRegistration* registration) {
  if (result.settings != nullptr) {
    // Settings changed since the last tick act now.
    displayFlags_ = static_cast<uint32_t>(result.settings->flags);
    // The window shape and the channel choice show from the next PrepareInput on, since this
    // tick's samples are already prepared; the band flags apply to the mapping below.
    windowId_ = result.settings->fftSmoothingId;
    if (registration != nullptr) registration->overlap = result.settings->fftOverlap;
  }
  if (bandStates_.empty() && (displayFlags_ & kVisuBandsToMeters) != 0) return false;
  if (result.kind != kVisuResultSpectrum) return false;
  const bool filled = IsSnapshot() ? ring_.Filled() > 0 : fullReads_ > 0;
  if (!filled) return false;
  const float* p = LastSpectrum();
  if (p == nullptr) return false;
  if ((displayFlags_ & kVisuBandsToMeters) == 0) {
    if (result.spectrum == nullptr || result.spectrumLength <= 0) return false;
    // Of the fftSize_ + 2 values at most copied, those after bin fftSize_ / 2 are zero.
    std::copy(p, p + std::min(result.spectrumLength, fftSize_ + 2), result.spectrum);
    return true;
  }
  if (result.settings == nullptr || result.bandEdges == nullptr) return false;
  const double rate = result.sampleRate > 0 ? result.sampleRate : 44100;
  // Must run before UpdateMeterStates, which reads the level in w[5] and the power in w[7] that
  // the mapping stores. Extremes are not used there, as w[1] to w[4] hold only their reset values
  // for bands.
  MapSpectrumToBands(p, fftSize_, result.bandEdges, bands_, rate, displayFlags_, bandStates_.data(), coefficient_);
  UpdateMeterStates(*result.settings, bandStates_.data(), bands_, false);
  int32_t count = 0;
  for (int32_t i = 0; i < result.recordCount && i < bands_ && result.records != nullptr; ++i) {
    const double* w = bandStates_[static_cast<size_t>(i)].w;
    float* r = result.records[i].w;
    r[0] = static_cast<float>(w[15]);
    r[2] = static_cast<float>(w[18]);
    r[3] = static_cast<float>(std::sqrt(std::max(w[7], 0.0)));
    r[5] = static_cast<float>(w[0]);
    ++count;
  }
  return count > 0;
}

bool VisuAnalFft::SetSampleRate(const VisuResult& result) {
  coefficient_ = SmoothingCoefficient(result.sampleRate > 0 ? result.sampleRate : 44100, 2500);
  return true;
}

bool VisuAnalFft::Release() {
  // Swapping with an empty vector gives the memory back, which clear() would not do. GetResults
  // then refuses band output while the states are empty.
  std::vector<MeterState>().swap(bandStates_);
  std::vector<float>().swap(table_);
  tableId_ = -2;
  return true;
}

void VisuAnalFft::Reset(bool full) {
  coefficient_ = SmoothingCoefficient(44100, 2500);
  for (MeterState& s : bandStates_) {
    double* w = s.w;
    w[1] = -1;
    w[3] = 1;
    w[5] = 0.00001;
    if (full) {
      w[2] = -1;
      w[4] = 1;
      w[6] = 0.00001;
      // Covers the smoothed power, the 500 ms windows, the fall and the held peak. A partial reset
      // leaves these alone, so peaks live through it.
      for (int i = 7; i <= 25; ++i) w[i] = 0;
    }
  }
}

// The pointer goes into bandStates_, so it ends with Release or with a Configure for another band
// count.
const MeterState* VisuAnalFft::BandState(int32_t band) const {
  return band >= 0 && band < bands_ ? &bandStates_[static_cast<size_t>(band)] : nullptr;
}

}  // namespace rx
