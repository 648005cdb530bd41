/*
 * Measures clicks and noise in a range of audio, derives settings for the declicker, decrackler,
 * denoiser and dehisser, and writes them into the given effect chains. AutoSetCleaningParameters
 * drives the sequence: measure everything, decide the click settings and optionally limit them
 * against a trial run, decide the noise settings, then apply. The decisions travel in the
 * statistics and noise result structures, which the later steps read and partly overwrite. A
 * shared flag word says which effects must be left alone and takes up which ones were switched on
 * and where hum was found.
 */
#include "effects/restoration/auto_cleaning.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "effects/framework/audio_effect.h"
#include "effects/framework/audio_parameter.h"
#include "effects/restoration/restoration_effects.h"

// One flag word for the whole program, handed out by reference: the keep bits are read from it and
// ApplyCleaningSettings writes its outcome back.
uint32_t& AutoCleanFlags() {
  static uint32_t flags = 0;
  return flags;
}

namespace {

constexpr float kClickLevel = 3.0f;
// Number of quiet samples in a row that ends a click. Two loud samples with 100 quiet ones between
// them are still one click; with 101 between them they are two.
constexpr int32_t kClickEndQuiet = 101;
constexpr int32_t kEdgeSkip = 100;

// The bounds are exclusive: a width of 9 falls in class 0, 10 in class 1, 70 in class 5, and 100
// or more in the last class.
int WidthClass(int32_t width) {
  static constexpr int32_t kUpper[kClickWidthClasses - 1] = {10, 20, 30, 50, 70, 100};
  for (int c = 0; c < kClickWidthClasses - 1; ++c)
    if (width < kUpper[c]) return c;
  return kClickWidthClasses - 1;
}

// A measurement is skipped only if both effects fed by it are kept; with one of them kept, the
// other still needs the figures.
bool KeepsDeclick(uint32_t f) { return (f & autoclean::kKeepDeclicker) && (f & autoclean::kKeepDecrackler); }
bool KeepsNoise(uint32_t f) { return (f & autoclean::kKeepDenoiser) && (f & autoclean::kKeepDehisser); }

}  // namespace

void CountResidualClicks(const float* residual, int32_t count, ClickStatistics* stats) {
  if (residual == nullptr || stats == nullptr || count <= 0) return;
  const bool listing = stats->positions != nullptr;
  // Plain counting leaves out 100 samples at either end of the block; collecting positions covers
  // the whole block. A count of 1000 analyses samples 100 to 899, and a count of 150 analyses
  // none, because the upper bound is held at the lower one.
  const int32_t from = listing ? 0 : std::min(kEdgeSkip, count);
  const int32_t to = listing ? count : std::max(from, count - kEdgeSkip);
  int32_t clickStart = -1, lastLoud = -1;
  // The width runs from the first to the last loud sample, both included, without the quiet tail
  // that ended the click. Loud samples at 200 and 250 give a width of 51, class 4.
  auto close = [&]() {
    ++stats->clicks;
    ++stats->widths[WidthClass(lastLoud - clickStart + 1)];
    if (listing) stats->positions->push_back(stats->blockStart + clickStart);
    clickStart = -1;
  };
  for (int32_t i = from; i < to; ++i) {
    if (std::fabs(residual[i]) > kClickLevel) {
      if (clickStart < 0) clickStart = i;
      lastLoud = i;
    } else if (clickStart >= 0 && i - lastLoud >= kClickEndQuiet) {
      close();
    }
  }
  // A click still open when the range ends is counted here, since no state is carried over to the
  // next call.
  if (clickStart >= 0) close();
  // Each channel adds its own samples, so a stereo range yields about twice its playing time and
  // the clicks per minute are an average over the channels.
  stats->analysedSamples += to - from;
}

bool MeasureClickStatistics(const ResidualBlockSource& source, int channels, int64_t start, int64_t end, int rate,
                            ClickStatistics* stats, const CleaningDisplay& display) {
  if (!source || stats == nullptr || channels < 1 || channels > 2 || rate <= 0 || end <= start) return false;
  std::unique_ptr<float[]> buffers(new (std::nothrow) float[2 * static_cast<size_t>(kCleaningBlockFrames)]);
  if (!buffers) return false;
  float* residual[2] = {buffers.get(), buffers.get() + kCleaningBlockFrames};
  // Counting continues from the figures the caller passed in, but on a copy, so a source that
  // fails halfway leaves the caller's counts unchanged.
  ClickStatistics counted = *stats;
  // Rounded up, so that a shorter last block counts towards the progress as well.
  const int64_t blocks = (end - start + kCleaningBlockFrames - 1) / kCleaningBlockFrames;
  int64_t block = 0;
  // A range shorter than one block is measured as it is: material of a few
  // seconds has clicks too.
  for (int64_t off = start; off < end; off += kCleaningBlockFrames) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(kCleaningBlockFrames, end - off));
    // Cleared for each block, so whatever the source leaves unwritten reads as silence and not as
    // the previous block's clicks.
    std::memset(buffers.get(), 0, 2 * sizeof(float) * kCleaningBlockFrames);
    if (!source(off, n, residual)) return false;
    counted.blockStart = static_cast<int32_t>(off);
    counted.blockEnd = static_cast<int32_t>(off + n - 1);
    for (int c = 0; c < channels; ++c) CountResidualClicks(residual[c], n, &counted);
    ++block;
    if (display) {
      const double minutes = counted.analysedSamples / (static_cast<double>(rate) * 60.0);
      const float perMinute = minutes > 0.0 ? static_cast<float>(counted.clicks / minutes) : 0.0f;
      // This measurement reports progress up to 0.5 only: with four blocks it shows 0.125, 0.25,
      // 0.375 and 0.5.
      display(kNoFigure, kNoFigure, perMinute, perMinute, static_cast<float>(block) / blocks * 0.5f);
    }
  }
  counted.minutes = static_cast<float>(counted.analysedSamples / (static_cast<double>(rate) * 60.0));
  // NaN marks a range in which no sample was analysed, for example one lost entirely to the edge
  // skip. DecideDeclickSettings turns it into "off".
  counted.clicksPerMinute = counted.minutes > 0.0f ? counted.clicks / counted.minutes : NAN;
  *stats = counted;
  return true;
}

// The click rate picks the row and the widest clicks present pick the strength in it. At 1300 per
// minute with a click of 80 samples, the 1200 row gives strength 9 and crackle level 2; at 100 per
// minute with nothing of 20 samples or more, the 42 row gives strength 2 and no decrackler. A rate
// of 42 or less leaves both off.
void DecideDeclickSettings(ClickStatistics* s) {
  const float c = s->clicksPerMinute;
  bool medium = false, wide = false;
  for (int k = 2; k <= 4; ++k) medium |= s->widths[k] > 0;  // 20-69 samples
  for (int k = 5; k <= 6; ++k) wide |= s->widths[k] > 0;    // 70 and more
  struct Row {
    float above;
    int strength[3];
    int crackle;
  };
  static constexpr Row kRows[] = {{1900.0f, {3, 6, 9}, 3},
                                  {1200.0f, {3, 5, 9}, 2},
                                  {352.0f, {2, 5, 8}, 1},
                                  {42.0f, {2, 4, 8}, 0}};
  s->declickerOn = s->decracklerOn = s->declickerStrength = s->crackleLevel = 0;
  // The rows run from the highest threshold down, so the first match is the strongest that
  // applies; reordering them would change the result.
  for (const Row& r : kRows) {
    if (!(c > r.above)) continue;  // NaN falls through to "off"
    s->declickerOn = 1;
    s->declickerStrength = r.strength[wide ? 2 : medium ? 1 : 0];
    s->crackleLevel = r.crackle;
    s->decracklerOn = r.crackle > 0;
    return;
  }
}

bool LimitDeclickSettings(ClickStatistics* s, double found, const std::function<double(const ClickStatistics&)>& removed) {
  if (s == nullptr || !removed || !s->declickerOn || !(found > 0.0)) return false;
  constexpr double kMostOverFound = 3.0;
  // The light pass's own strength: below it the decision would repair less
  // than the measurement saw.
  constexpr int32_t kLightStrength = 3;
  bool lowered = false;
  for (;;) {
    const double taken = removed(*s);
    if (taken < 0.0 || taken <= kMostOverFound * found) return lowered;
    // The decrackler gives way first, step by step down to off; only then does the declicker
    // strength drop, in one jump to 3. Both moves are finite, so the loop ends.
    if (s->crackleLevel > 0) {
      --s->crackleLevel;
      s->decracklerOn = s->crackleLevel > 0;
    } else if (s->declickerStrength > kLightStrength) {
      s->declickerStrength = kLightStrength;
    } else {
      return lowered;
    }
    lowered = true;
  }
}

void DecideNoiseSettings(NoiseAnalysisResult* r) {
  r->denoiserOn = r->dehisserOn = r->denoiserStrength = r->dehisserStrength = 0;
  const BandFigures* bands[2] = {&r->bands0, &r->bands1};
  // Two channels with the very same figures are one channel twice (mono
  // material in a stereo file): counted twice, each of its figures would tie
  // with itself and no largest one be found, so it is taken as mono.
  const BandFigures none{};
  if (std::memcmp(&r->bands0, &r->bands1, sizeof(BandFigures)) == 0) bands[1] = &none;
  // Six slots, three bands for each of two channels, at index c * 3 + j. In v, -200 stands for "no
  // usable value".
  float v[6], a[6];
  bool anyAccepted = false;
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < 3; ++j) {
      a[c * 3 + j] = bands[c]->acceptance[j];
      v[c * 3 + j] = a[c * 3 + j] != 0.0f ? bands[c]->level[j] - bands[c]->ratio[j] : -200.0f;
      anyAccepted |= a[c * 3 + j] != 0.0f;
    }
  const bool hum = r->AnyHum();
  // Hum alone is enough to go on, since the denoiser can be set from the hum profile without an
  // accepted band.
  if (!anyAccepted && !hum) return;
  for (int i = 0; i < 6; ++i) {
    // The quieter the value, the more acceptance it needs. A value of -98 is dropped with
    // acceptance 0.05 and kept with 0.2; at -105 or below nothing is kept.
    const bool valid = (a[i] > 0.01f && v[i] > -95.0f) || (a[i] > 0.1f && v[i] > -100.0f) || (a[i] > 1.0f && v[i] > -105.0f);
    if (!valid) v[i] = -200.0f;
  }
  // The value strictly above (or below) all five others; a tie has none.
  auto strict = [](const float* x, bool largest, float none) {
    for (int i = 0; i < 6; ++i) {
      bool wins = true;
      for (int j = 0; j < 6 && wins; ++j)
        if (j != i) wins = largest ? x[i] > x[j] : x[i] < x[j];
      if (wins) return x[i];
    }
    return none;
  };
  // If all slots hold -200 they tie, and V is -200 too. The acceptance extremes use the raw
  // figures, including those of slots just dropped from v; a tie there gives 0, which fails the
  // steady test.
  const float V = strict(v, true, -200.0f);
  const float aMax = strict(a, true, 0.0f);
  const float aMin = strict(a, false, 0.0f);
  const bool steady = !hum && aMin > 0.08f && aMax > 0.5f && r->quietBlocks1 > 8 && r->quietBlocks0 > 9;
  if (V > -115.0f) {
    struct Row {
      float below, aAbove;
      int strength, mix, steadyMix;
      bool orEqual;
    };
    static constexpr Row kRows[] = {
        {-110.0f, 0.002f, 15, 6, 6, false},   {-105.0f, 0.004f, 20, 8, 8, false},  {-102.5f, 0.0075f, 25, 8, 8, false},
        {-100.0f, 0.01f, 30, 8, 8, false},    {-97.5f, 0.015f, 35, 8, 8, false},   {-95.0f, 0.02f, 40, 8, 8, true},
        {-92.5f, 0.03f, 45, 8, 4, false},     {-90.0f, 0.035f, 50, 8, 4, false},   {-87.5f, 0.04f, 55, 8, 4, false},
        {-85.0f, 0.045f, 60, 8, 4, false},    {-82.5f, 0.045f, 65, 10, 4, false},  {-80.0f, 0.045f, 70, 10, 4, false},
        {-77.5f, 0.045f, 75, 10, 4, false},   {-75.0f, 0.045f, 80, 10, 4, false},  {-72.5f, 0.045f, 85, 10, 4, false},
        {-70.0f, 0.045f, 90, 10, 4, false},   {-65.0f, 0.045f, 95, 10, 4, false},  {-60.0f, 0.045f, 100, 10, 4, false},
    };
    // The first row that meets both conditions wins. V = -96 with aMax = 0.03 passes over the rows
    // up to -97.5 and takes the -95 one: strength 40, mix 8. The acceptance thresholds never fall
    // from row to row, so too low an aMax is not made up for further down and the dehisser stays
    // off.
    for (const Row& row : kRows) {
      const bool below = row.orEqual ? V <= row.below : V < row.below;
      if (!below || !(aMax > row.aAbove)) continue;
      r->dehisserOn = 1;
      r->dehisserStrength = row.strength;
      // The mix is stored negated here and for the denoiser; ApplyCleaningSettings turns the sign
      // back.
      r->dehisserMixNegated = -(steady ? row.steadyMix : row.mix);
      break;
    }
  }
  // Reads combinedProfile, so it has to run after that profile has been filled.
  auto limits = [&](int from, int to) {
    float lo = 1e13f, hi = 0.0f;
    for (int k = from; k <= to; ++k) {
      lo = std::min(lo, r->combinedProfile[k]);
      hi = std::max(hi, r->combinedProfile[k]);
    }
    r->profileMinimum = lo;
    r->profileMaximum = hi;
  };
  if (steady && V > -95.0f) {
    r->denoiserOn = 1;
    r->denoiserStrength = 40;
    r->denoiserMixNegated = -8;
    for (int k = 1; k <= 1021; ++k) {
      // The mean must be taken before the two channel profiles are scaled to a tenth in place.
      r->combinedProfile[k] = (r->profile0[k] + r->profile1[k]) * 0.5f;
      r->profile0[k] *= 0.1f;
      r->profile1[k] *= 0.1f;
    }
    limits(1, 1021);
  }
  // steady requires that there is no hum, so this branch and the one above cannot both run and the
  // hum profile never overwrites a noise profile decided there.
  if (hum) {
    r->denoiserOn = 1;
    r->denoiserStrength = 50;
    r->denoiserMixNegated = -20;
    for (int k = 0; k < kProfileBins; ++k) {
      r->combinedProfile[k] = r->humProfile[k];
      r->profile0[k] = r->profile1[k] = r->humProfile[k] * 0.1f;
    }
    limits(1, 1021);
  }
}

namespace {

// Through the denoiser's own write, which hands the new prints to a stage
// that may be playing.
void WriteProfile(CAudioEffect* e, int32_t id, const float* profile) {
  (void)e->SetExtraData(profile, static_cast<int32_t>(sizeof(float) * kProfileBins), id - 10);
}

}  // namespace

void ApplyCleaningSettings(const std::vector<CAudioEffect*>& chains, const ClickStatistics& clicks,
                           const NoiseAnalysisResult* noise) {
  uint32_t& flags = AutoCleanFlags();
  const bool keepDeclicker = flags & autoclean::kKeepDeclicker;
  const bool keepDecrackler = flags & autoclean::kKeepDecrackler;
  // A missing noise result counts as "keep both". This also guards the pointer, because the tests
  // below read noise only when the effect is not kept.
  const bool keepDenoiser = (flags & autoclean::kKeepDenoiser) || noise == nullptr;
  const bool keepDehisser = (flags & autoclean::kKeepDehisser) || noise == nullptr;
  const bool declickerOn = !keepDeclicker && clicks.declickerOn;
  const bool decracklerOn = !keepDecrackler && clicks.decracklerOn;
  const bool denoiserOn = !keepDenoiser && noise->denoiserOn;
  const bool dehisserOn = !keepDehisser && noise->dehisserOn;
  if (declickerOn) flags |= autoclean::kDeclickerOn;
  if (decracklerOn) flags |= autoclean::kDecracklerOn;
  if (denoiserOn) flags |= autoclean::kDenoiserOn;
  if (dehisserOn) flags |= autoclean::kDehisserOn;
  if (!keepDenoiser) {
    // The hum bits are cleared first, so findings of an earlier run do not linger.
    flags &= ~autoclean::kHumBits;
    if (noise->hum50[0]) flags |= autoclean::kHum50Channel0;
    if (noise->hum50[1]) flags |= autoclean::kHum50Channel1;
    if (noise->hum60[0]) flags |= autoclean::kHum60Channel0;
    if (noise->hum60[1]) flags |= autoclean::kHum60Channel1;
  }
  for (CAudioEffect* chain : chains) {
    if (chain == nullptr) continue;
    // A null pointer covers both a kept effect and a chain without this effect. An effect that is
    // switched off keeps its parameter values, as they are written only when it is on.
    if (CAudioEffect* e = keepDeclicker ? nullptr : chain->FindEffect(211, 0)) {
      e->SetOn(declickerOn);
      // The strength is stored in tenths: 9 becomes 0.9.
      if (declickerOn) e->SetParameterValueById(0, clicks.declickerStrength * 0.1f);
    }
    if (CAudioEffect* e = keepDecrackler ? nullptr : chain->FindEffect(221, 0)) {
      e->SetOn(decracklerOn);
      if (decracklerOn) e->SetParameterValueById(0, static_cast<float>(clicks.crackleLevel));
    }
    if (CAudioEffect* e = keepDenoiser ? nullptr : chain->FindEffect(350, 0)) {
      e->SetOn(denoiserOn);
      if (denoiserOn) {
        if (auto* d = dynamic_cast<CVirtualDenoiser*>(e)) {
          d->AdoptNoiseProfile(noise->combinedProfile, noise->profile0, noise->profile1, kProfileBins);
        } else {
          // WriteProfile subtracts 10 from the id, so these three go out as indexes 3, 1 and 2.
          WriteProfile(e, 13, noise->combinedProfile);
          WriteProfile(e, 11, noise->profile0);
          WriteProfile(e, 12, noise->profile1);
        }
        e->SetParameterValueById(1, static_cast<float>(-noise->denoiserMixNegated));
        e->SetParameterValueById(0, static_cast<float>(noise->denoiserStrength));
        e->SetParameterValueById(50, noise->profileMinimum);
        e->SetParameterValueById(51, noise->profileMaximum);
      }
    }
    if (CAudioEffect* e = keepDehisser ? nullptr : chain->FindEffect(201, 0)) {
      e->SetOn(dehisserOn);
      if (dehisserOn) {
        e->SetParameterValueById(1, static_cast<float>(-noise->dehisserMixNegated));
        e->SetParameterValueById(0, static_cast<float>(noise->dehisserStrength));
      }
    }
  }
}

// Returns true without measuring when all four effects are kept. On failure neither the chains,
// the flags nor the click record have been touched.
bool AutoSetCleaningParameters(const CleaningMeasurement& m, const std::vector<CAudioEffect*>& chains) {
  const uint32_t flags = AutoCleanFlags();
  const bool clicks = !KeepsDeclick(flags);
  const bool noise = !KeepsNoise(flags);
  if (!clicks && !noise) return true;
  // Measure everything first: a failed measurement reads as zeros, which
  // would switch the user's effects off.
  ClickStatistics stats = m.clickRecord != nullptr ? *m.clickRecord : ClickStatistics{};
  if (clicks && !MeasureClickStatistics(m.clicks, m.channels, m.start, m.end, m.rate, &stats)) return false;
  auto result = std::make_unique<NoiseAnalysisResult>();
  if (noise && (!m.noise || !m.noise(result.get()))) return false;
  if (clicks) {
    DecideDeclickSettings(&stats);
    // The limiting step is optional and uses one block from the start of the range: the energy of
    // the plain click residual is the reference for the energy removed with the decided settings.
    if (m.decidedClicks) {
      // Measured on the first block of the click stage.
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(kCleaningBlockFrames, m.end - m.start));
      std::vector<float> buffers(2 * static_cast<size_t>(std::max(n, 1)));
      float* residual[2] = {buffers.data(), buffers.data() + std::max(n, 1)};
      auto energy = [&]() {
        double e = 0.0;
        for (int c = 0; c < m.channels; ++c)
          for (int32_t i = 0; i < n; ++i) e += static_cast<double>(residual[c][i]) * residual[c][i];
        return e;
      };
      std::fill(buffers.begin(), buffers.end(), 0.0f);
      // A failed read gives -1, which makes LimitDeclickSettings return without changing anything.
      const double found = n > 0 && m.clicks(m.start, n, residual) ? energy() : -1.0;
      (void)LimitDeclickSettings(&stats, found, [&](const ClickStatistics& decided) {
        // The trial reuses the buffers of the reference measurement, so old samples must go or
        // they would add to the energy.
        std::fill(buffers.begin(), buffers.end(), 0.0f);
        return m.decidedClicks(decided, m.start, n, residual) ? energy() : -1.0;
      });
    }
  }
  if (noise) DecideNoiseSettings(result.get());
  ApplyCleaningSettings(chains, stats, noise ? result.get() : nullptr);
  // Stored last, so the record holds the settings after limiting, as they were applied.
  if (m.clickRecord != nullptr) *m.clickRecord = stats;
  return true;
}
