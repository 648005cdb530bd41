/*
 * Turns the settings of a dynamics processor into a table of linear gains indexed by input level,
 * together with smoothing coefficients and the run state. SetupAdvancedDynamicsState is the main
 * path: it derives the timing values, on request lets ConfigureAdvancedDynamicsCurve translate the
 * settings of a typ into thresholds and slopes, and ends by building the table. For some types
 * that translation runs FitAdvancedDynamicsCurve, which compares trial tables with StaticGainAt.
 * Table indices run from loud to quiet in steps of 0.4 dB, so index 50 stands for -20 dB.
 */
#include "effects/compute/advanced_dynamics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/compute/level_meters.h"

namespace {

constexpr float kTiny = 1.1754944e-38f;

float Pow10(double x) { return static_cast<float>(std::pow(10.0, x)); }
float Db(double level) { return static_cast<float>(20.0 * std::log10(std::max(level, 0.00001))); }

// Table index of an input level in dB: -2.5 x L truncated, within 0..255.
int32_t Idx(double db) {
  const double v = -2.5 * db;
  if (!(v > 0.0)) return 0;
  if (v > 255.0) return 255;
  return static_cast<int32_t>(v);
}

// A gain of at most +120 dB: steep expanders would run off to infinity.
float EntryFor(double y, int32_t i) { return Pow10(std::min(6.0, -0.02 * (y - i))); }

// The output level (dB) of the table at input index i.
float TableOut(const float* table, int32_t i) {
  const float e = table[i];
  return e > 0.0f ? static_cast<float>(20.0 * std::log10(e)) - 0.4f * static_cast<float>(i) : -120.0f;
}

float OutputAt(const float* table, float db) {
  const int32_t i = Idx(db);
  return table[i] > 0.0f ? db + static_cast<float>(20.0 * std::log10(table[i])) : -120.0f;
}

double TableError(const AdvancedDynamicsSettings& s, const float* ref) {
  double e = 0.0;
  for (int32_t i = 1; i < kDynTableSize; ++i) e += (ref[i] - s.gainTable[i]) * (ref[i] - s.gainTable[i]);
  return e;
}

void ResetPeaksAndGain(DynamicsProcessorState* st) {
  st->run.peak = st->run.lastPeak = st->run.peakBefore = 0.0f;
  st->run.holdCounter = st->s.holdLength;
  st->run.gain = 1.0f;
  st->run.gainStep = 0.0f;
}

}  // namespace

// A level of 0 or below gives kTiny, practically 0, and leaves the offset out.
// FitAdvancedDynamicsCurve passes a gain with the input level as offset and so gets the output
// level.
float LevelToDb(float level, float offset) {
  return level > 0.0f ? static_cast<float>(20.0 * std::log10(level)) + offset : kTiny;
}

// Same scale as Idx but from a linear level: 0.5 gives 15, levels from 1 up give 0, and zero,
// negative or NaN gives 255, the quietest entry.
int32_t DynamicsLevelIndex(float level) {
  if (!(level > 0.0f)) return 255;
  const double v = -50.0 * std::log10(level);
  if (!(v > 0.0)) return 0;
  return v >= 255.0 ? 255 : static_cast<int32_t>(v);
}

// Reads holdLength and limit_thres, so the settings must be final before it runs.
void ResetAdvancedDynamicsRunState(DynamicsProcessorState* st) {
  if (st == nullptr) return;
  AdvancedDynamicsRun& r = st->run;
  r.peak = r.lastPeak = 0.0f;
  r.peakBefore = -1.0f;
  r.holdCounter = st->s.holdLength;
  r.gain = 1.0f;
  r.gainStep = 0.0f;
  r.detectorLevel = 0.0f;
  r.decimationCounter = 0;
  r.decimatedGain = 1.0f;
  r.smoothedGain = 1.0f;
  r.previousTarget = 0.0f;
  r.gateOpen = false;
  r.hpW1 = r.hpW2 = 0.0f;
  r.delayWrite = 0;
  r.primed = false;
  const float held = Pow10(st->s.limit_thres * 0.05) * 32767.0f;
  for (int32_t c = 0; c < kDynMaxChannels; ++c) {
    r.heldPeak[c] = held;
    r.limiterGain[c] = r.limiterTarget[c] = r.limiterStep[c] = 1.0f;
    r.recovery[c] = 0;
    r.sincePeak[c] = 0;
    r.clipped[c] = 0;
    r.limiterRead[c] = r.limiterWrite[c] = 0;
  }
}

// Solves the hard-cornered curve backwards for the input level whose output is limit_thres, trying
// the loudest segment first. With center -20, expan_thres -40, ratio 4, expan_ratio 1, no make-up
// gain and limit_thres -16, the output at center is -20, so the answer is -20 + 4 * 4 = -4 dB.
float InputLevelAtCeiling(const AdvancedDynamicsSettings& s) {
  const double c = s.center, e = s.expan_thres, r = s.ratio, sl = s.expan_ratio, l = s.limit_thres,
               m = s.comp_gain;
  if (std::fabs(c - e) < 1e-6) return 0.0f;
  if (c > e) {
    const double v = (c - e) * sl + m + e;
    if (v < l) return static_cast<float>(c + (l - v) * r);
    if (m + e < l && sl != 0.0) return static_cast<float>(e + (l - m - e) / sl);
    return static_cast<float>(l - m);
  }
  const double v = (e - c) / r + m + c;
  if (v < l && sl != 0.0) return static_cast<float>(e + (l - v) / sl);
  return static_cast<float>(l - m);
}

// Within the segments y is the output level in table units, and EntryFor turns its distance from
// the input index into gain: y 40 at index 10 is -12 dB, a factor of 0.251. The order matters:
// segments, then the ceiling, then the gate over both, then the soft knee.
void BuildAdvancedGainTable(AdvancedDynamicsSettings* sp) {
  if (sp == nullptr) return;
  AdvancedDynamicsSettings& s = *sp;
  const bool ceiling = (s.comp_mode & kDynNoCeiling) == 0;
  double m = s.comp_gain;
  if ((s.comp_mode & kDynAutoMakeUp) != 0) m += InputLevelAtCeiling(s) + s.comp_gain;
  const bool limitAlways = s.typ == 2;
  // Index 0 is 0 dB, so a y below 0 would be an output above full level; it is held at 0 dB.
  const auto limited = [&](double y) { return (ceiling || limitAlways) && y <= 0.0 ? 0.0 : y; };
  const float flat = Pow10(m * 0.05);
  for (float& e : s.gainTable) e = flat;
  const int32_t ic = Idx(s.center), ie = Idx(s.expan_thres);
  float lowEnd = s.expan_thres;
  if (s.typ == 2) {
    double g = std::max(s.threshold, -80.0f);
    const double o = s.center + m;
    // If the expander would put the output at g under -80 dB, g moves to the input that yields
    // exactly -80: with center -20, ratio 2 and no make-up gain, an input of -80 would give -140,
    // so g becomes -50.
    if (o - (s.center - g) * s.ratio < -80.0) g = s.center - (o + 80.0) / s.ratio;
    lowEnd = static_cast<float>(g);
    for (int32_t i = Idx(g); i >= ic; --i) {
      const double y = s.ratio * i + (1.0 - s.ratio) * ic - 2.5 * m;
      s.gainTable[i] = EntryFor(limited(y), i);
    }
  } else if (std::fabs(s.center - s.expan_thres) < 1e-6f) {
    // One threshold: no segment.
  } else if (s.center > s.expan_thres) {
    const auto between = [&](double i) { return s.expan_ratio * i + (1.0 - s.expan_ratio) * ie - 2.5 * m; };
    for (int32_t i = ie; i >= ic; --i) s.gainTable[i] = EntryFor(limited(between(i)), i);
    // The upper segment starts from the value the middle one reached at ic, so the curve has no
    // jump there.
    const double yc = between(ic);
    for (int32_t i = ic; i >= 1; --i) s.gainTable[i] = EntryFor(limited(yc + (i - ic) / s.ratio), i);
  } else {
    const auto between = [&](double i) { return i / s.ratio + (1.0 - 1.0 / s.ratio) * ic - 2.5 * m; };
    for (int32_t i = ic; i >= ie; --i) s.gainTable[i] = EntryFor(limited(between(i)), i);
    const double ye = between(ie);
    for (int32_t i = ie; i >= 1; --i) s.gainTable[i] = EntryFor(limited(ye + (i - ie) * s.expan_ratio), i);
  }
  const float k = InputLevelAtCeiling(s);
  if (ceiling) {
    const double top = -2.5 * k;
    for (int32_t i = kDynTableSize - 1; i >= 0; --i) {
      // This gain brings each input to limit_thres: with -16, index 5 (-2 dB) gets -14 dB.
      if (i <= static_cast<int32_t>(top)) s.gainTable[i] = Pow10((0.4 * i + s.limit_thres) * 0.05);
    }
  }
  if (s.threshold > -100.0f) {
    // Zeroing after the ceiling lets the gate win where both apply; a threshold of -60 silences
    // index 150 and up.
    for (int32_t i = kDynTableSize - 1; i >= Idx(s.threshold); --i) s.gainTable[i] = 0.0f;
  }
  float* p = s.curvePoints;
  p[0] = s.threshold;
  p[1] = -80.0f;
  p[2] = s.center;
  p[3] = OutputAt(s.gainTable, s.center);
  p[4] = lowEnd;
  p[5] = OutputAt(s.gainTable, lowEnd);
  p[6] = k;
  p[7] = s.limit_thres;
  p[8] = 0.0f;
  p[9] = s.limit_thres;
  std::memcpy(s.gainTableCopy, s.gainTable, sizeof s.gainTable);

  // Rounds the corners with a one-pole smoother run over the output levels from quiet to loud and
  // then back, so that the two lags offset each other. The 50 extra points above 0 dB extend the
  // line through entries 0 and 1 as a run-up for the return pass.
  if (s.soft > 1.0f) {
    float d[kDynTableSize + 50];  // d(i) at d[i + 50]
    const float e0 = TableOut(s.gainTable, 0), e1 = TableOut(s.gainTable, 1);
    float acc = TableOut(s.gainTable, 255);
    for (int32_t i = 255; i >= -50; --i) {
      const float v = i >= 0 ? TableOut(s.gainTable, i) : e0 + (e1 - e0) * static_cast<float>(i);
      acc += (v - acc) / s.soft;
      d[i + 50] = acc;
    }
    s.threshold = std::clamp(s.threshold, -100.0f, 0.0f);
    acc = d[0];
    // Stopping at the threshold keeps the gated entries beyond it at 0.
    for (int32_t i = -50; i < kDynTableSize && i <= -2.5f * s.threshold; ++i) {
      acc += (d[i + 50] - acc) / s.soft;
      if (i >= 0) s.gainTable[i] = Pow10((acc + 0.4 * i) * 0.05);
    }
  }
}

// The reference curve of the fit, in linear levels: 0 below the gate, a constant gain up to kneeC,
// then a formula by typ. The default formula is a line that reaches output 1 at input 1.
float StaticGainAt(const AdvancedDynamicsSettings& s, float x) {
  if (s.threshold > -100.0f && x < s.gateLevel) return 0.0f;
  float g;
  if (x <= s.kneeC) {
    g = s.lowGainA;
  } else if (s.typ == 3 || s.typ == 5) {
    g = s.kneeC / x;
  } else if (s.typ == 7) {
    const float span = (1.0f - s.kneeC) * s.ratio;
    g = span != 0.0f ? ((x - s.kneeC) / span + s.kneeC) / x : 1.0f;
  } else {
    g = (s.slopeK * x + 1.0f - s.slopeK) / x;
  }
  if (s.typ == 5) g *= s.type5Factor;
  return g;
}

// Looks for table settings that reproduce StaticGainAt. One threshold stays at t while the other,
// p, starts at t / 2 and moves; each trial derives both slopes from the reference outputs at t, p
// and 0 dB. With outputs -20 at t = -20 and -15 at p = -10 the slope is 0.5, stored as ratio 2 for
// kind 1 and as expan_ratio 0.5 otherwise. The last usable trial stays in the settings.
void FitAdvancedDynamicsCurve(DynamicsProcessorState* st, float t, int32_t kind) {
  if (st == nullptr) return;
  AdvancedDynamicsSettings& s = st->s;
  // The knee search moves p around t / 2; at 0 dB every slope divides by 0.
  if (!(std::fabs(t) > 1e-3f) || !std::isfinite(t)) return;
  float ref[kDynTableSize];
  for (int32_t i = 0; i < kDynTableSize; ++i) ref[i] = StaticGainAt(s, Pow10(-0.02 * i));
  double p = t * 0.5, r = 2.0, best = 1.0;
  bool up = true;
  for (int32_t step = 0; step < 100; ++step) {
    const double g = LevelToDb(ref[Idx(t)], t), h = LevelToDb(ref[Idx(p)], static_cast<float>(p));
    const double o0 = LevelToDb(ref[0], 0.0f);
    const double slope = (h - g) / (p - t);
    AdvancedDynamicsSettings trial = s;
    if (kind == 1) {
      trial.expan_thres = static_cast<float>(p);
      trial.center = t;
      trial.ratio = static_cast<float>(1.0 / slope);
      trial.expan_ratio = static_cast<float>((h - o0) / p);
    } else {
      trial.expan_ratio = static_cast<float>(slope);
      trial.expan_thres = t;
      trial.center = static_cast<float>(p);
      trial.ratio = static_cast<float>(p / (h - o0));
    }
    // A knee that lands on a flat or vertical piece gives no usable line.
    const bool usable = std::isfinite(trial.ratio) && std::isfinite(trial.expan_ratio) &&
                        std::fabs(trial.ratio) > 1e-6f && p != 0.0;
    if (usable) {
      s = trial;
      BuildAdvancedGainTable(&s);
      const double e = TableError(s, ref);
      // best is the error of the previous usable step: an improvement shrinks the step, anything
      // else turns the direction round.
      if (e < best) r += 1.0;
      else up = !up;
      best = e;
    } else {
      up = !up;
    }
    p *= up ? 1.0 + 1.0 / r : 1.0 - 1.0 / r;
  }
  double sv = 5.0;
  r = 2.0;
  for (int32_t step = 0; step < 100; ++step) {
    // The thresholds now stay put and just the softness is searched, starting at 4.
    s.soft = static_cast<float>(std::max(sv - 1.0, 0.5));
    BuildAdvancedGainTable(&s);
    const double e = TableError(s, ref);
    if (e < best) r += 0.5;
    else up = !up;
    best = e;
    sv *= up ? 1.0 + 1.0 / r : 1.0 - 1.0 / r;
  }
}

void ConfigureAdvancedDynamicsCurve(DynamicsProcessorState* st, float f) {
  if (st == nullptr) return;
  AdvancedDynamicsSettings& s = st->s;
  if (!IsPlaybackRunning()) ResetPeaksAndGain(st);
  const float t = s.thresholdLevel / f;
  // Line through output 1 at input 1 and, nearly, kneeB at kneeC; the 1.00001 keeps the divisor
  // above 0 for a kneeC of 1.
  const auto kOf = [&] { s.slopeK = (1.0f - s.kneeB) / (1.00001f - s.kneeC); s.offsetK = 1.0f - s.slopeK; };
  // At -100 the gate is off both in StaticGainAt and in the table, so it cannot distort the fit.
  // The last table built here lacks the gate until SetupAdvancedDynamicsState builds it again.
  const auto fitWithoutGate = [&](float at, int32_t kind) {
    const float gate = s.threshold;
    s.threshold = -100.0f;
    FitAdvancedDynamicsCurve(st, at, kind);
    s.threshold = gate;
  };
  switch (s.typ) {
    case 1:
      s.lowGainA = s.ratio;
      s.kneeB = t;
      s.kneeC = t / s.ratio;
      kOf();
      s.gateLevel = Pow10(s.threshold * 0.05) * f;
      s.limit_thres = 0.0f;
      s.soft = 1.0f;
      // Must come before the fit, which overwrites center. With f 1, center -6 and ratio 2 the
      // knee lies at about -12 dB and the make-up gain is about 6 dB.
      s.comp_gain = f * s.kneeC > 0.0f ? s.center - Db(f * s.kneeC) : 0.0f;
      fitWithoutGate(Db(f * s.kneeC), 1);
      break;
    case 2:
      s.lowGainA = 1.0f / s.ratio;
      s.kneeC = t;
      s.kneeB = s.lowGainA * s.kneeC;
      kOf();
      s.gateLevel = Pow10(s.threshold * 0.05) * f;
      s.limit_thres = 0.0f;
      s.soft = 1.0f;
      s.comp_gain = Db(f * s.kneeB) - s.center;
      FitAdvancedDynamicsCurve(st, Db(f * s.kneeC), 2);
      break;
    case 3:
      s.lowGainA = 1.0f;
      s.kneeB = s.kneeC = t;
      kOf();
      s.ratio = s.expan_ratio = 1.0f;
      s.center = s.expan_thres = 0.0f;
      s.comp_gain = 0.0f;
      s.soft = 1.0f;
      s.limit_thres = Db(f * s.kneeC);
      break;
    case 4:
    case 6:
      s.lowGainA = s.kneeB = s.kneeC = 1.0f;
      break;
    case 5:
      s.lowGainA = 1.0f;
      s.kneeB = s.kneeC = t;
      // Uses center before it is zeroed below; with f 1 a center of -20 gives about 9.89, which
      // lifts the level held at the knee to -0.1 dB.
      s.type5Factor = 1.0f / Pow10((s.center + 0.1) * 0.05);
      s.ratio = s.expan_ratio = 1.0f;
      s.center = s.expan_thres = s.limit_thres = 0.0f;
      s.soft = 1.0f;
      s.comp_gain = -Db(f * s.kneeC);
      break;
    case 7:
      s.lowGainA = 1.0f;
      s.kneeB = s.kneeC = t;
      kOf();
      s.limit_thres = 0.0f;
      s.soft = 1.0f;
      s.comp_gain = 0.0f;
      fitWithoutGate(s.center, 1);
      break;
    default:
      break;
  }
}

void SetupSideChainHighPass(AdvancedDynamicsSettings* s, float frequency, int32_t channels, int32_t rate) {
  if (s == nullptr || channels < 1 || rate < 1) return;
  const double k = std::tan(M_PI * frequency / (static_cast<double>(channels) * rate));
  const double n = 1.0 + std::sqrt(2.0) * k + k * k;
  s->hpB0 = static_cast<float>(1.0 / n);
  s->hpB1 = static_cast<float>(-2.0 / n);
  s->hpB2 = static_cast<float>(1.0 / n);
  s->hpA1 = static_cast<float>(2.0 * (k * k - 1.0) / n);
  s->hpA2 = static_cast<float>((1.0 - std::sqrt(2.0) * k + k * k) / n);
}

void SetupAdvancedDynamicsState(DynamicsProcessorState* st, int32_t channels, int32_t sampleRate) {
  if (st == nullptr) return;
  AdvancedDynamicsSettings& s = st->s;
  const double fs = sampleRate > 0 ? sampleRate : GetPlaybackSampleRate();
  s.sampleRate = static_cast<int32_t>(fs);
  s.channels = channels;
  const double g = channels > 0 ? channels : 2;
  const int32_t h = channels == 0 ? 2 : 1;
  // Times of 0 ms and a ratio of 0 divide by zero below.
  if (!(s.attack >= 0.01f)) s.attack = 0.01f;
  if (!(s.release >= 0.01f)) s.release = 0.01f;
  if (!(s.ratio >= 0.01f)) s.ratio = 0.01f;
  s.thresholdLevel = Pow10(s.center * 0.05);
  const double la = std::log(1.0 + s.attack * 0.001), lr = std::log(1.0 + s.release * 0.001);
  // In these modes the two values are sample counts (10 ms at 48000 is 480 with a nonzero channel
  // count); in the others they are smoothing coefficients, and just those are limited to 1 further
  // down.
  if (s.time_mode == 3 || s.time_mode == 6) {
    const double twice = channels == 0 ? 2.0 : 1.0;
    s.attackValue = static_cast<float>(s.attack * fs * 0.001 * twice);
    s.releaseValue = static_cast<float>(s.release * fs * 0.001 * twice);
    s.holdLength = static_cast<int32_t>(std::min(s.attackValue, s.releaseValue));
    st->run.holdCounter = s.holdLength;
  } else {
    const double v = 8.8 / (g * fs);
    s.attackValue = static_cast<float>(v / la);
    s.releaseValue = static_cast<float>(v / lr);
    s.holdLength = static_cast<int32_t>(fs * std::min(s.attack, s.release) * 0.001);
  }
  s.recoveryFactor = static_cast<float>((h == 2 ? 1763.9999605715275 : 3527.999921143055) / fs);
  s.recoveryCoefficient = static_cast<float>(0.88 / (h * fs) / (s.release > 1.0f ? lr : std::log(1.001)));
  s.decimation = (s.attack < 2.0f || s.release < 2.0f) ? 1 : (s.attack < 40.0f || s.release < 40.0f) ? 4 : 8;
  s.decimation *= h;
  const double x = (h == 2 ? 2.2 : 4.4) / fs * s.decimation;
  s.gainAttack = static_cast<float>(x / la);
  s.gainRelease = static_cast<float>(x / lr);
  if ((s.comp_mode & kDynConfigureCurve) != 0) {
    ConfigureAdvancedDynamicsCurve(st, 1.0f);
    // Clearing the request keeps a later setup from converting center and ratio a second time,
    // after the curve setup has replaced them.
    s.comp_mode = (s.comp_mode & ~kDynConfigureCurve) | kDynConfigured;
  }
  if (s.time_mode == 7) {
    const double y = h * s.decimation * 2.2 / fs;
    s.gainAttack = static_cast<float>(y / la);
    s.gainRelease = static_cast<float>(y / std::log(1.0 + s.release * 0.0005));
    s.holdLength = static_cast<int32_t>(h * fs * s.attack * 0.001);
    s.hysteresis = 5.0f;
    SetupSideChainHighPass(&s, 1000.0f, static_cast<int32_t>(g), static_cast<int32_t>(fs));
  }
  // The smoothers step by c times the distance to their target: times of a
  // few hundredths of a millisecond give c far above 1, and above 2 they
  // swing ever wider until the output is infinite. 1 follows at once.
  if (s.time_mode != 3 && s.time_mode != 6) {
    s.attackValue = std::min(s.attackValue, 1.0f);
    s.releaseValue = std::min(s.releaseValue, 1.0f);
  }
  s.gainAttack = std::min(s.gainAttack, 1.0f);
  s.gainRelease = std::min(s.gainRelease, 1.0f);
  // The curve setup may have changed limit_thres, and its fitted tables can lack the gate, so the
  // ceiling and the table are derived last.
  s.ceilingLevel = Pow10(s.limit_thres * 0.05) * 32767.0f;
  BuildAdvancedGainTable(&s);
}
