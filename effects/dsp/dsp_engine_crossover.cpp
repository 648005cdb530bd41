// The crossovers of the multiband dynamics (kind 8): design on the
// user-interface thread, hand-over to the filters, response curves for the
// dialog.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/fir_filter.h"
#include "effects/dsp/multiband_state.h"
#include "effects/compute/crossover_design.h"
#include "effects/compute/fft_helpers.h"
#include "effects/compute/remez.h"
#include "effects/compute/response_curves.h"

namespace {

// Designs the three crossovers of the multiband dynamics and passes them to the running filters.
// DesignMultibandCrossover reads frequencies and quality from the served effect, designs low-pass
// taps, derives the complementary high-pass taps, computes curves and markers for display, and
// ends in LoadMultibandCrossoverTaps. That call fills the FIR filters and, for crossovers set to
// block convolution, a tap spectrum held in two copies, so that one can be rewritten while the
// other is read. Atomic stores publish new data only after it is complete, so their order must be
// kept.
enum MultibandParameter : int32_t {
  kQuality = 0, kFreq1 = 1, kFreq2 = 2, kFreq3 = 3, kSpektrMin = 50, kSpektrMax = 51,
  kFaktor1 = 60, kOrder1 = 64, kOldDesign = 140,
};
constexpr float kSpectrumMax = 920000.0f;
constexpr int32_t kCurveLength = 1024;
constexpr int32_t kRemezLimit = 500;

// |H| of taps over 1024 bins, from a 2048-point transform of the taps x 2e9.
void ResponseOf(const float* taps, int32_t count, float* work, float* curve) {
  // The work space must hold 2050 floats: 2048 points and one more complex pair. Clearing it pads
  // short taps with zeros.
  std::fill(work, work + 2 * kCurveLength + 2, 0.0f);
  for (int32_t i = 0; i < count && i < 2 * kCurveLength; ++i) work[i] = taps[i] * 2e9f;
  RealFFTForwardAlt(work, 2 * kCurveLength);
  // Covers bins 0 to 1023; the one at half the sample rate is left out.
  for (int32_t k = 0; k < kCurveLength; ++k)
    curve[k] = std::hypot(work[2 * k], work[2 * k + 1]) / (2.0f * kCurveLength);
}

constexpr int32_t kConvolutionChunk = 2048;

// The taps' spectrum for block convolution, into the copy the blocks do not
// read; then the blocks take it.
void LoadCrossoverSpectrum(MultibandState* m, int32_t k) {
  const int32_t taps = m->design[k].taps;
  // The blocks read the live copy, so the other is rewritten. The reading mark holds a copy's
  // index plus one: for idle copy 0 the loop below waits while the mark is 1.
  const int32_t idle = 1 - m->liveSpectrum[k].load(std::memory_order_acquire);
  float* spectrum = m->tapSpectrum[k][idle].data;
  if (spectrum == nullptr || taps <= 0 || !m->lowTaps[k].Present()) return;
  // A block still convolving with this copy (a redesign right after the
  // last flip) ends within one chunk.
  while (m->readingSpectrum[k].load(std::memory_order_seq_cst) == idle + 1) std::this_thread::yield();
  // Up to 2048 taps padded to 4096 points leave room for a 2048-sample chunk: their convolution
  // has at most 4095 samples and does not wrap around.
  std::fill(spectrum, spectrum + 2 * kConvolutionChunk + 2, 0.0f);
  std::copy(m->lowTaps[k].data, m->lowTaps[k].data + std::min(taps, kConvolutionChunk), spectrum);
  RealFFTForward(spectrum, 2 * kConvolutionChunk);
  // The flip must come after the transform, or a block could pick up a half-written spectrum.
  m->liveSpectrum[k].store(idle, std::memory_order_seq_cst);
}

}  // namespace

// Only the first two crossovers can switch. Method 1 needs its buffers and spectrum ready before
// the method is stored, and a failed allocation returns false with the old method still in force.
bool CDSPEngine::SetCrossoverMethod(int32_t crossover, int32_t method) {
  MultibandState* m = multiband_;
  if (m == nullptr || crossover < 0 || crossover > 1 || method < 0 || method > 1) return false;
  if (method == 1) {
    // Every channel side of the engine gets its overlap: planar channels
    // one each, interleaved stereo two.
    const int32_t sides = planar_ != 0 ? std::clamp(channelCount_, 1, kEngineMaxChannels) : 2;
    bool made = m->fftWork.Ensure(2 * kConvolutionChunk + 2);
    for (EngineBuffer& b : m->tapSpectrum[crossover]) made = made && b.Ensure(2 * kConvolutionChunk + 2);
    // Interleaved stereo takes 2 * 2048 = 4096 floats, as do two planar channels.
    made = made && m->fftOverlap[crossover].Ensure(static_cast<int64_t>(sides) * kConvolutionChunk);
    if (!made) return false;
    // Cleared only when switching over from the other method; a convolution already running keeps
    // the tail it still has to add.
    if (m->method[crossover].load() != 1)
      std::fill(m->fftOverlap[crossover].data, m->fftOverlap[crossover].data + m->fftOverlap[crossover].floats, 0.0f);
    // Does nothing while no taps are designed. LoadMultibandCrossoverTaps fills the spectrum
    // later, as the method is then 1.
    LoadCrossoverSpectrum(m, crossover);
  }
  m->method[crossover].store(method, std::memory_order_release);
  return true;
}

void CDSPEngine::DesignMultibandCrossover(int32_t sampleRate, bool keepTaps, int32_t channelCount) {
  MultibandState* m = multiband_;
  if (m == nullptr || served_ == nullptr || sampleRate < 1 || bandSplit_ == nullptr) return;
  AllocBandResponseBuffers();
  for (EngineBuffer& b : m->lowTaps) b.Ensure(1024);
  for (int32_t k = 0; k < 3; ++k) {
    if (!m->lowTaps[k].Present() || !bandSplit_->crossoverTaps[k].Present()) return;
  }
  served_->SetEngineParameter(kSpektrMin, 10000.0f);
  served_->SetEngineParameter(kSpektrMax, kSpectrumMax);

  // A crossover at 0 Hz takes its own default.
  const double defaults[3] = {200.0, 3000.0, 10000.0};
  double f[3];
  for (int32_t k = 0; k < 3; ++k) {
    // Truncated to whole hertz before the test, so 0.8 Hz counts as 0 and takes the default.
    const int32_t v = static_cast<int32_t>(served_->GetEngineParameter(kFreq1 + k));
    f[k] = v > 0 ? v : defaults[k];
  }
  m->quality = static_cast<int32_t>(served_->GetEngineParameter(kQuality));
  const int32_t type = m->requestedFilterType.load(std::memory_order_relaxed);
  // A request of 0 or less keeps the current type.
  if (type > 0) m->filterType = type;
  // Takes the frequencies by address, so they are stored and turned into fractions only
  // afterwards.
  OrderMultibandCrossovers(m->filterType, &f[0], &f[1], &f[2]);
  double fractions[3];
  for (int32_t k = 0; k < 3; ++k) {
    m->frequencies[k] = f[k];
    // As a fraction of the sample rate, 3000 Hz at 48000 becomes 0.0625.
    fractions[k] = f[k] / sampleRate;
  }
  DesignCrossoverEdges(fractions, 3, m->quality, kCrossoverMultiband, m->design);
  for (int32_t k = 0; k < 3; ++k) served_->SetEngineParameter(kOrder1 + k, static_cast<float>(m->design[k].taps));

  const bool oldDesign = served_->GetEngineParameter(kOldDesign) > 0.5f;
  for (int32_t k = 0; k < 3; ++k) {
    CrossoverDesign& d = m->design[k];
    // Remembers the design the taps were last computed from, so that an unchanged crossover skips
    // the costly redesign.
    CrossoverDesign& made = m->made[k];
    float* low = m->lowTaps[k].data;
    if (keepTaps) {
      m->redesign[k].store(true, std::memory_order_release);
    } else if (made.taps != d.taps || std::fabs(made.pass - d.pass) > 1e-8 || std::fabs(made.stop - d.stop) > 1e-8) {
      // Clears all 1024 places, so a shorter design leaves no tail of a longer one behind.
      std::fill(low, low + 1024, 0.0f);
      // With 300 taps the first crossover gets the windowed sinc unless the old design is chosen,
      // while the other two try Parks-McClellan first. A negative result there also falls back to
      // the sinc.
      const bool remez = (k > 0 || oldDesign) && d.taps <= kRemezLimit;
      // Parks-McClellan designs at most 500 taps; a longer crossover gets
      // the windowed sinc rather than a tail of zeros.
      if (!remez || DesignRemezLowpass(low, d.taps, static_cast<float>(d.pass), static_cast<float>(d.stop), 0,
                                       kRemezLimit) < 0)
        DesignWindowedSincLowpass(low, d.taps, static_cast<float>(d.pass), static_cast<float>(d.stop), 0);
      made = d;
      m->redesign[k].store(true, std::memory_order_release);
    }
    float* high = bandSplit_->crossoverTaps[k].data;
    std::fill(high, high + 1024, 0.0f);
    MakeComplementTaps(low, d.taps, high);
  }

  // Response curves for the dialog, when the set is made.
  if (control_ != nullptr && control_->words[1] != 0 && bandSplit_->responseCurves[11].Present()) {
    // Of the response curves, 0 to 3 are the bands, 4 to 6 the low-passes, 7 to 9 the high-passes,
    // and 11 serves as work space.
    float* work = bandSplit_->responseCurves[11].data;
    float* lp[3];
    float* hp[3];
    for (int32_t k = 0; k < 3; ++k) {
      lp[k] = bandSplit_->responseCurves[4 + k].data;
      hp[k] = bandSplit_->responseCurves[7 + k].data;
      ResponseOf(m->lowTaps[k].data, m->design[k].taps, work, lp[k]);
      ResponseOf(bandSplit_->crossoverTaps[k].data, m->design[k].taps, work, hp[k]);
    }
    float* band[4];
    for (int32_t b = 0; b < 4; ++b) {
      band[b] = bandSplit_->responseCurves[b].data;
      std::fill(band[b], band[b] + kCurveLength, 0.0f);
    }
    // Brings a product of two curves back to the scale of one: 920000 * 920000 / 1048576 is about
    // 807190.
    constexpr float kP = 1.0f / 1048576.0f;  // 2^-20 per product
    const int32_t t = m->filterType;
    for (int32_t i = 0; i < kCurveLength; ++i) {
      if (t == 1) {
        band[0][i] = lp[0][i];
        band[1][i] = hp[0][i];
      } else if (t == 2) {
        band[0][i] = lp[0][i];
        band[1][i] = hp[0][i] * lp[1][i] * kP;
        band[2][i] = hp[1][i];
      } else if (t == 3) {
        band[0][i] = lp[0][i];
        band[1][i] = hp[0][i] * lp[1][i] * kP;
        band[2][i] = hp[0][i] * hp[1][i] * kP * lp[2][i] * kP;
        band[3][i] = hp[0][i] * hp[1][i] * kP * hp[2][i] * kP;
      } else {
        band[1][i] = kSpectrumMax;
      }
    }
    // Positions run from 0 to 1 over half the sample rate: 0.25 at 48000 gives 6000 Hz.
    const auto at = [&](float position) { return static_cast<int32_t>(position * sampleRate * 0.5f); };
    std::fill(m->markers, m->markers + 7, 0);
    const int32_t bands = t == 1 ? 2 : t == 2 ? 3 : t == 3 ? 4 : 0;
    if (bands >= 2) {
      const float n = static_cast<float>(kCurveLength);
      m->markers[0] = at(FindUpperCutoffPosition(band[0], kCurveLength, kSpectrumMax) / n);
      for (int32_t b = 1; b + 1 < bands; ++b) m->markers[b] = at(FindPassbandCenter(band[b], kCurveLength) / n);
      m->markers[bands - 1] = at(static_cast<float>(FindLowerCutoffIndex(band[bands - 1], kCurveLength, kSpectrumMax)) / n);
      // The crossings follow the band markers. Four bands use 0 to 3 for themselves and 4 to 6 for
      // the crossings, which fills the seven places.
      for (int32_t b = 0; b + 1 < bands; ++b)
        m->markers[bands + b] = at(FindResponseCrossing(band[b], band[b + 1], kCurveLength) / n);
    }
    for (int32_t b = 0; b < 4; ++b) {
      float peak = 0.0f;
      for (int32_t i = 0; i < kCurveLength; ++i) peak = std::max(peak, std::fabs(band[b][i]));
      // An unused band is all zeros and would divide by zero, so it keeps a factor of 1. A peak of
      // 460000 gives a factor of 2.
      m->factors[b] = peak < 1e-6f ? 1.0f : kSpectrumMax / peak;
      served_->SetEngineParameter(kFaktor1 + b, m->factors[b]);
      for (int32_t i = 0; i < kCurveLength; ++i) band[b][i] *= m->factors[b];
    }
  }
  LoadMultibandCrossoverTaps(planar_ != 0, channelCount);
}

void CDSPEngine::LoadMultibandCrossoverTaps(bool planar, int32_t channelCount) {
  MultibandState* m = multiband_;
  if (m == nullptr) return;
  channelCount = std::clamp(channelCount, 1, kEngineMaxChannels);
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t taps = m->design[k].taps;
    if (taps <= 0 || !m->lowTaps[k].Present()) continue;
    // Planar channels need one filter each; an interleaved stream goes through a single one, set
    // up with 2 instead of 1.
    const int32_t filters = planar ? channelCount : 1;
    for (int32_t c = 0; c < filters; ++c) {
      // Existing filters are reused, and a failed allocation leaves the slot null and is skipped.
      if (bandFilters_[k][c] == nullptr) bandFilters_[k][c] = new (std::nothrow) CFIRFilter;
      if (bandFilters_[k][c] != nullptr) bandFilters_[k][c]->SetTaps(m->lowTaps[k].data, taps, nullptr, planar ? 1 : 2);
    }
  }
  for (int32_t k = 0; k < 2; ++k)
    if (m->method[k].load(std::memory_order_acquire) == 1) LoadCrossoverSpectrum(m, k);
  // The blocks read the layout and tap counts only from here, after the
  // filters they name exist.
  for (int32_t k = 0; k < 3; ++k) m->liveTaps[k].store(std::max(0, m->design[k].taps), std::memory_order_release);
  // Stored last with release order, so a reader that acquires the new layout also sees the tap
  // counts stored before it.
  m->liveLayout.store(m->filterType, std::memory_order_release);
}
