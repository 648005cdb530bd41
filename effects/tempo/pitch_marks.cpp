#include "effects/tempo/pitch_marks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/resample/polyphase.h"

namespace rx::tempo {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Input samples the level gate sees at a time.
constexpr int32_t kChunk = 256;
// The lowest fundamental bin taken (about 43 Hz at every rate the sizes
// follow): below it lies rumble, not a voice.
constexpr int32_t kLowestBin = 4;
constexpr int32_t kMaxPeaks = 3;

// The centre of a peak between bins, by a parabola through its three bins.
double PeakCentre(const float* power, int32_t k) {
  const double l = power[k - 1], m = power[k], r = power[k + 1];
  const double d = l - 2.0 * m + r;
  return d < 0.0 ? k + 0.5 * (l - r) / d : k;
}

// The fundamental (in bins, between them) of peaks that are harmonics of a
// proposal well below the lowest of them, the two lowest neighbours, where
// the spectrum holds nothing: a voice whose fundamental is missing, as on
// a telephone line. 0 when there is none.
double MissingFundamental(const float* power, const int32_t* peaks, int32_t n, const int32_t* proposals,
                          int32_t count, double floor) {
  if (n < 2) return 0.0;
  double exact[kMaxPeaks];
  for (int32_t i = 0; i < n; ++i) exact[i] = PeakCentre(power, peaks[i]);
  double found = 0.0;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t g = proposals[k];
    if (exact[0] / g < 1.5) continue;
    // The proposal is whole bins; the fundamental that fits the peaks best
    // lies between them.
    double hh = 0.0, hp = 0.0;
    for (int32_t i = 0; i < n; ++i) {
      const double h = std::round(exact[i] / g);
      hh += h * h;
      hp += h * exact[i];
    }
    const double fit = hp / hh;
    if (fit <= found || exact[0] / fit < 1.5) continue;
    // Neighbouring harmonics: a fundamental an octave or more lower would
    // leave gaps between them.
    bool fits = std::round(exact[1] / fit) - std::round(exact[0] / fit) == 1.0;
    for (int32_t i = 0; i < n && fits; ++i) fits = std::fabs(exact[i] - std::round(exact[i] / fit) * fit) <= 0.5;
    const int32_t at = static_cast<int32_t>(std::lround(fit));
    for (int32_t b = std::max(1, at - 1); b <= at + 1 && fits; ++b) fits = power[b] <= floor;
    if (fits) found = fit;
  }
  return found;
}

double WrapPhase(double a) {
  a = std::fmod(a + kPi, 2.0 * kPi);
  if (a < 0.0) a += 2.0 * kPi;
  return a - kPi;
}

// Marks due in resynthesised samples [from, to) of the output ring.
void FindMarks(SpectralAnalysisBlock* b, int64_t from, int64_t to) {
  PitchTracker& t = b->tracker;
  const int64_t mask = t.ringLength - 1;
  const double dec = b->decimation;
  const double offset = b->longLength / 2;  // the first frame began half a frame early
  const bool fine = (b->options & kAnalysisFine) != 0;
  for (int64_t j = std::max<int64_t>(from, 0); j < to; ++j) {
    const double y = t.output[j & mask];
    const double y0 = t.lastOutput;
    t.lastOutput = y;
    if (t.countdown > 0) --t.countdown;
    bool crossing = y0 < 0.0 && y >= 0.0;
    if (crossing && t.harmonic > 1 && ++t.crossings % t.harmonic != 0) crossing = false;
    if (!crossing && !(t.marking && t.countdown <= 0)) continue;
    const double now = static_cast<double>(j) * dec - offset;
    if (!t.marking) {
      t.markTime = std::max(now, 0.0);
      t.lastMark = static_cast<int64_t>(std::floor(t.markTime));
      t.marking = true;
    } else {
      double at = crossing ? (static_cast<double>(j - 1) + (-y0) / (y - y0)) * dec - offset : now;
      at = std::max(at, 0.0);
      double x;
      if (fine) {
        const double d = at - t.markTime;
        x = d > 5.0 && d < 2000.0 ? d / 2.0 : t.lastSpacing;
      } else {
        // Halfway to the crossing: the marks settle on the crossings and
        // follow a changing period smoothly.
        x = (at - static_cast<double>(t.lastMark)) / 2.0;
      }
      t.lastSpacing = x;
      t.markTime += x;
    }
    const int64_t position = static_cast<int64_t>(std::floor(t.markTime));
    const float fraction = static_cast<float>(t.markTime - static_cast<double>(position));
    if (fine) RecordAnalysisFrequency(&t, t.frequency);
    // The voicing of the input since the last mark.
    const int64_t first = std::max({t.lastMark, position - b->longLength, t.inputCount - t.historyLength, int64_t{0}});
    const int32_t count = static_cast<int32_t>(std::clamp<int64_t>(std::min(position, t.inputCount) - first, 0, b->longLength));
    const int64_t historyMask = t.historyLength - 1;
    for (int32_t i = 0; i < count; ++i) t.work[i] = t.history[(first + i) & historyMask];
    const int decided = DecideVoicing(&t.voicing, t.work, count, t.period > 0.0 ? t.frequency : 0.0);
    const float voicing = decided ? t.voicing.confidence : 0.0f;
    t.countdown = std::max(1, static_cast<int32_t>(b->shortLength / dec));
    const int64_t streamPosition = t.origin + position;
    bool keep = b->markCount == 0;
    if (!keep) {
      const PitchMark& last = b->marks[(b->markCount - 1) % kPitchMarkCapacity];
      const int64_t distance = streamPosition - last.position;
      keep = distance > 5 && !(last.voicing == 0.0f && voicing == 0.0f && distance < 100);
    }
    if (keep) {
      b->marks[b->markCount % kPitchMarkCapacity] = PitchMark{streamPosition, fraction, voicing};
      ++b->markCount;
    }
    t.lastMark = position;
  }
}

// Analysis segments whose samples no frame changes any more.
void AnalyseSegments(SpectralAnalysisBlock* b) {
  PitchTracker& t = b->tracker;
  const int32_t p = b->shortLength, hop = b->hop;
  const int64_t mask = t.ringLength - 1;
  const float* window = b->window;
  // Hann windows at both ends, a hop apart, add up to 3p / (8 hop).
  const float norm = static_cast<float>(8.0 * hop / (3.0 * p));
  while (t.analysed + p <= t.resampledFinal) {
    const int64_t a = t.analysed;
    double energy = 0.0;
    for (int32_t i = 0; i < p; ++i) {
      const float v = a + i < 0 ? 0.0f : t.resampled[(a + i) & mask] * window[i];
      t.segment[i] = v;
      energy += static_cast<double>(v) * v;
    }
    // The segment's last hop has not been added to before.
    for (int32_t i = p - hop; i < p; ++i) t.output[(a + i) & mask] = 0.0f;
    const double level = energy > 0.0 ? 10.0 * std::log10(energy / p / (32768.0 * 32768.0)) : -400.0;
    if (level > b->thresholdDb) {
      std::memcpy(t.spectrum, t.segment, static_cast<size_t>(p) * sizeof(float));
      b->shortFft.Forward(t.spectrum, p);
      const double s = EstimateSpectralPeriod(t.spectrum, t.havePrevious ? t.previous : nullptr, p, hop, t.power,
                                              t.segment, &t, b->options);
      if (s > 0.0) {
        t.frequency = s / t.harmonic * b->sampleRate / b->longLength;
        b->shortFft.Inverse(t.segment, p);
        for (int32_t i = 0; i < p; ++i) t.output[(a + i) & mask] += t.segment[i] * window[i] * norm;
      }
      std::memcpy(t.previous, t.spectrum, static_cast<size_t>(p + 2) * sizeof(float));
      t.havePrevious = true;
    } else {
      // Silence: no fundamental, and nothing to compare the next one with.
      t.havePrevious = false;
      t.period = 0.0;
      t.consecutive = 0;
      t.harmonic = 1;
    }
    FindMarks(b, a, a + hop);
    t.analysed += hop;
  }
}

// A full frame of q input samples becomes p samples at the analysis rate,
// overlap-added half a frame after the previous one.
void ProcessFrame(SpectralAnalysisBlock* b) {
  PitchTracker& t = b->tracker;
  const int32_t q = b->longLength, p = b->shortLength, half = p / 2;
  const int64_t mask = t.ringLength - 1;
  std::memcpy(t.work, t.frame, static_cast<size_t>(q) * sizeof(float));
  b->longFft.Forward(t.work, q);
  // The bins below the analysis Nyquist frequency, at the short length's
  // scale.
  const float scale = static_cast<float>(p) / static_cast<float>(q);
  for (int32_t i = 0; i < p; ++i) t.segment[i] = t.work[i] * scale;
  t.segment[p] = t.segment[p + 1] = 0.0f;
  b->shortFft.Inverse(t.segment, p);
  const int64_t base = t.resampledFinal;
  for (int32_t i = 0; i < half; ++i) t.resampled[(base + i) & mask] += t.segment[i] * b->window[i];
  for (int32_t i = half; i < p; ++i) t.resampled[(base + i) & mask] = t.segment[i] * b->window[i];
  t.resampledFinal = base + half;
  AnalyseSegments(b);
}

}  // namespace

void AnalysePitchMarks(SpectralAnalysisBlock* block, const float* input, const int16_t* input16, int32_t count,
                       bool mono, int64_t blockStart) {
  if (!block || !block->ready || count <= 0 || (!input && !input16)) return;
  PitchTracker& t = block->tracker;
  if (!t.haveOrigin) {
    // Marks are stream positions; the blocks that follow continue the first.
    t.origin = blockStart;
    t.haveOrigin = true;
  }
  const int32_t q = block->longLength;
  const int32_t step = mono ? 1 : 2;
  const int64_t historyMask = t.historyLength - 1;
  float chunk[kChunk];
  for (int32_t done = 0; done < count; done += kChunk) {
    const int32_t n = std::min(kChunk, count - done);
    // The first channel, in 16-bit units.
    for (int32_t i = 0; i < n; ++i) {
      const int64_t at = static_cast<int64_t>(done + i) * step;
      chunk[i] = input ? input[at] * 32768.0f : static_cast<float>(input16[at]);
    }
    if (block->options & kAnalysisLevelGate) LevelGateAnalysisInput(block, chunk, n);
    for (int32_t i = 0; i < n; ++i) {
      t.history[t.inputCount & historyMask] = chunk[i];
      ++t.inputCount;
      t.frame[t.frameFill++] = chunk[i];
      if (t.frameFill == q) {
        ProcessFrame(block);
        std::memmove(t.frame, t.frame + q / 2, static_cast<size_t>(q / 2) * sizeof(float));
        t.frameFill = q / 2;
      }
    }
  }
}

double EstimateSpectralPeriod(const float* spectrum, const float* previous, int32_t shortLength, int32_t hop,
                              float* power, float* band, PitchTracker* tracker, uint32_t options) {
  if (!spectrum || !power || !band || !tracker || shortLength < 16) return 0.0;
  PitchTracker& t = *tracker;
  const int32_t bins = shortLength / 2 + 1;
  power[0] = 0.0f;  // no DC
  for (int32_t k = 1; k < bins; ++k)
    power[k] = spectrum[2 * k] * spectrum[2 * k] + spectrum[2 * k + 1] * spectrum[2 * k + 1];
  const double last = t.period;
  if (last > 0.0 && t.consecutive >= 2) {
    // A steady voice: the region up to its second harmonic counts most.
    const double edge = 2.0 * (last + 1.0);
    for (int32_t k = 1; k < bins; ++k) {
      const double w = k <= edge ? k * 0.5 / edge + 0.5 : std::pow(1.0 - 0.5 * (k - edge) / std::max(1.0, bins - edge), 5.0);
      power[k] = static_cast<float>(power[k] * w);
    }
  }
  double total = 0.0;
  for (int32_t k = 1; k < bins; ++k) total += power[k];
  auto none = [&t]() {
    t.period = 0.0;
    t.consecutive = 0;
    return 0.0;
  };
  if (!(total > 0.0)) return none();

  // Peaks from the bottom up: the first above a low floor, later ones only
  // when they are strong; a peak must be a steady sinusoid (its phase moved
  // by its frequency over the hop) unless it is as strong as the last one.
  int32_t peaks[kMaxPeaks];
  int32_t n = 0;
  double threshold = total * 0.002;
  double lastPower = 0.0;
  for (int32_t k = kLowestBin; k + 1 < bins && n < kMaxPeaks; ++k) {
    if (!(power[k] > threshold && power[k] > power[k - 1] && power[k] >= power[k + 1])) continue;
    bool confirmed = !previous || (lastPower > 0.0 && power[k] > 0.4 * lastPower);
    if (!confirmed) {
      const double now = std::atan2(spectrum[2 * k + 1], spectrum[2 * k]);
      const double before = std::atan2(previous[2 * k + 1], previous[2 * k]);
      const double deviation = WrapPhase(now - before - 2.0 * kPi * k * hop / shortLength);
      confirmed = std::fabs(deviation * shortLength / (2.0 * kPi * hop)) < 1.5;
    }
    if (!confirmed) continue;
    peaks[n++] = k;
    lastPower = power[k];
    threshold = total / (30.0 - 10.0 * (n - 1));
  }
  if (n == 0) return none();

  int32_t s = peaks[0];
  int32_t harmonic = t.harmonic;
  const bool steady = last > 0.0 && t.consecutive < 10 && peaks[0] >= 0.9 * last && peaks[0] <= 1.1 * last;
  if (!steady) harmonic = 1;
  if (n >= 2 && !steady) {
    // Every pair of peaks, each moved by up to two bins, proposes its
    // greatest common divisor; the proposal met most often that is itself
    // a peak is the fundamental.
    int32_t proposals[kMaxPeaks * kMaxPeaks * 25];
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = i + 1; j < n; ++j)
        for (int32_t oi = -2; oi <= 2; ++oi)
          for (int32_t oj = -2; oj <= 2; ++oj) {
            const int64_t g = Gcd64(peaks[i] + oi, peaks[j] + oj);
            if (g >= kLowestBin && g < bins / 2) proposals[count++] = static_cast<int32_t>(g);
          }
    double best = 0.0;
    for (int32_t i = 0; i < n; ++i)
      for (int32_t c = peaks[i] - 1; c <= peaks[i] + 1; ++c) {
        double score = c == peaks[i] ? 0.5 : 0.0;
        for (int32_t k = 0; k < count; ++k) score += proposals[k] == c ? 1.0 : 0.0;
        if (score >= 1.0 && score > best) {
          best = score;
          s = c;
        }
      }
    const double missing = MissingFundamental(power, peaks, n, proposals, count, total * 0.002);
    if (missing > 0.0) {
      // The band stays on the lowest harmonic.
      s = peaks[0];
      harmonic = static_cast<int32_t>(std::lround(PeakCentre(power, peaks[0]) / missing));
    }
  }
  if (!steady && harmonic == 1) s = RefineHarmonicPeak(2, power, bins, s, 30.0, total * 0.002);
  if (harmonic != t.harmonic) t.crossings = 0;
  t.harmonic = harmonic;

  // A narrow band from below the fundamental to just above it: its inverse
  // is a near-sinusoid at the fundamental.
  const double share = (options & kAnalysisFine) ? 0.98 : 0.9;
  double below = 0.0;  // energy of bins 1..s
  for (int32_t k = 1; k <= s; ++k) below += power[k];
  double inBand = power[s];
  int32_t lower = s;
  for (int32_t step = 0; step < 5 && lower - 2 >= 1 && inBand < share * below; ++step) {
    inBand += power[lower - 1] + power[lower - 2];
    lower -= 2;
  }
  std::fill(band, band + 2 * (shortLength / 2 + 1), 0.0f);
  for (int32_t k = lower; k <= std::min(s + 1, bins - 2); ++k) {
    band[2 * k] = spectrum[2 * k];
    band[2 * k + 1] = spectrum[2 * k + 1];
  }
  t.bandWidth = (s - lower) / ((s + lower) / 2.0);
  if (last > 0.0 && s >= 0.9 * last && s <= 1.1 * last)
    ++t.consecutive;
  else
    t.consecutive = 0;
  t.period = s;
  return s;
}

int32_t RefineHarmonicPeak(int32_t range, const float* power, int32_t bins, int32_t index, double limitDb,
                           double floor) {
  if (!power || index <= 0 || index >= bins) return index;
  const int32_t half = (index + 1) / 2;
  int32_t best = -1;
  for (int32_t b = std::max(kLowestBin, half - range); b <= half + range && b < index && b + 1 < bins; ++b)
    if (best < 0 || power[b] > power[best]) best = b;
  if (best < 0) return index;
  const bool peak = power[best] > power[best - 1] && power[best] >= power[best + 1] && power[best] > floor;
  if (peak && power[best] * std::pow(10.0, limitDb / 10.0) > power[index]) return best;
  return index;
}

void RecordAnalysisFrequency(PitchTracker* tracker, double frequency) {
  if (!tracker) return;
  if (tracker->storedFrequency <= 1.0f) {
    std::fill(std::begin(tracker->frequencies), std::end(tracker->frequencies), static_cast<float>(frequency));
    tracker->storedFrequency = static_cast<float>(frequency);
  }
  if (frequency > 1.0)
    tracker->frequencyCalls = 0;
  else
    ++tracker->frequencyCalls;
}

}  // namespace rx::tempo
