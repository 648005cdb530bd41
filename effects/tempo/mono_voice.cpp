#include "effects/tempo/mono_voice.h"

#include <algorithm>
#include <cmath>

#include "effects/framework/audio_effect.h"
#include "effects/tempo/pitch_envelope.h"
#include "effects/tempo/tempo_pitch_effect.h"

namespace rx::tempo {

namespace {

constexpr int32_t kMainLane = 4;
constexpr int32_t kFirstHarmonizerLane = 14;
constexpr int32_t kMaxPeriod = kMaxVoicePeriod;

}  // namespace

int32_t HarmonizerVoiceCount(int32_t setting) {
  switch (setting) {
    case 0: return 1;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: return 3;
    case 7:
    case 8: return 4;
    default: return 1;
  }
}

float HarmonizerGain(int32_t count) { return count <= 0 ? 1.0f : std::min(1.0f, 1.0f / (0.6f * count)); }

double HarmonizerOffset(int32_t voice, CAudioEffect* effect) {
  if (voice <= 0 || !effect) return 0.0;
  return effect->GetParameterValueById(kHarmonizerOffsetParameter) / voice;
}

double VoicePitchRatio(int mode, VoiceState* voice, int64_t position, int64_t previous, double fixedRatio,
                       CAudioEffect* effect, int32_t sampleRate) {
  if (mode == 0) {
    if (voice && voice->formantVoice) voice->formantRatio = fixedRatio;
    return fixedRatio;
  }
  if (mode != 1 || !voice) return 1.0;
  const float time = effect ? effect->GetParameterValueById(kSmoothingTimeParameter) : 0.0f;
  double s = 1.0;
  if (std::fabs(time) >= 1e-6f && sampleRate > 0) {
    s = 2.2 * static_cast<double>(position - previous) / (std::log(static_cast<double>(time) + 1.0) * sampleRate);
    s = std::clamp(s, 0.0, 1.0);
  }
  const int32_t lane = voice->voice <= 0 ? kMainLane : kFirstHarmonizerLane + voice->voice - 1;
  float value = 0.0f;
  double pitch = (1.0 - s) * voice->pitch;
  if (ReadEffectPitchLane(effect, lane, position, &value)) pitch += s * value;
  // Beyond two octaves the voice is folded back by octaves.
  while (pitch > 24.0) pitch -= 12.0;
  while (pitch < -24.0) pitch += 12.0;
  voice->pitch = static_cast<float>(pitch);
  const double ratio = 1.0 / std::pow(std::exp2(1.0 / 12.0), pitch);
  if (voice->formantVoice) voice->formantRatio = ratio;
  return ratio;
}

int DecideVoicing(VoicingState* state, const float* samples, int32_t count, double referencePitch) {
  if (!state) return 0;
  bool voiced = false;
  if (samples && count > 0) {
    int32_t crossings = 0, peaks = 0;
    double energy = 0.0;
    for (int32_t i = 0; i < count; ++i) {
      const double x = samples[i] / 32768.0;
      energy += x * x;
      if (i > 0 && samples[i - 1] < 0.0f && samples[i] >= 0.0f) ++crossings;
      if (i > 0 && i + 1 < count && samples[i] > samples[i - 1] && samples[i] >= samples[i + 1]) ++peaks;
    }
    const double u = static_cast<double>(crossings) / count;
    const double v = static_cast<double>(peaks) / count;
    const double w = std::sqrt(energy / count);
    if (referencePitch > 0.0) {
      const double g = std::fabs(referencePitch - state->lastPitch) / referencePitch;
      voiced = 0.9 * g + 0.35 * u - 10.0 * w < 0.0 && v < 0.8 && (g <= 0.1 || w >= 0.1);
      state->lastPitch = referencePitch;
    } else {
      voiced = 0.35 * u - w < 0.0 && v < 0.4 && w > 0.02;
    }
  }
  state->history[state->cursor] = voiced ? 1 : 0;
  state->cursor = (state->cursor + 1) % 8;
  int32_t votes = 0;
  for (uint8_t h : state->history) votes += h;
  if (votes <= 3) {
    state->confidence = std::max(0.0f, state->confidence - 1.0f);
    return 0;
  }
  state->confidence = state->confidence >= 1.0f ? 1.0f : std::min(1.0f, state->confidence + 0.5f);
  return 1;
}

namespace {

const PitchMark& MarkAt(const MonophoneBlockArgs& args, int64_t i) {
  return args.marks[args.markCapacity > 0 ? i % args.markCapacity : i];
}

// A grain composed in the voice's buffer, served to AddGrain as its source.
struct ComposedGrain {
  const float* samples;
  int64_t start;
  int32_t frames;
  static int32_t Read(void* user, float* destination, int64_t pos, int32_t n) {
    const auto* g = static_cast<const ComposedGrain*>(user);
    for (int32_t i = 0; i < n; ++i) {
      const int64_t at = pos + i - g->start;
      const bool inside = at >= 0 && at < g->frames;
      destination[2 * i] = inside ? g->samples[2 * at] : 0.0f;
      destination[2 * i + 1] = inside ? g->samples[2 * at + 1] : 0.0f;
    }
    return n;
  }
};

// n stereo frames of the source from pos, zeros where it gives none.
void ReadFrames(const GrainSource& source, float* destination, int64_t pos, int32_t n) {
  const int32_t got = n > 0 && source.read ? std::clamp(source.read(source.user, destination, pos, n), 0, n) : 0;
  std::fill(destination + 2 * got, destination + 2 * n, 0.0f);
}

// The most a cross-fade is raised: sqrt(1 + r) in its middle.
constexpr double kMostRaise = 3.0;

// cos and sin of a quarter turn over `steps` steps, stepped by rotation
// rather than calling both per frame.
struct QuarterTurn {
  explicit QuarterTurn(int32_t steps)
      : stepCos(std::cos(1.5707963267948966 / steps)), stepSin(std::sin(1.5707963267948966 / steps)) {}
  void Next() {
    const double c = cos * stepCos - sin * stepSin;
    sin = sin * stepCos + cos * stepSin;
    cos = c;
  }
  double stepCos, stepSin;
  double cos = 1.0, sin = 0.0;
};

// Shapes a grain of leading + trailing frames around its mark: a fade-in
// over the side the last grain fades out over, and a linear fade-out. The
// last grain's ramp falls linearly (1 - t over the cross-fade's course t);
// a linear rise t sums with it to one, right while the new grain's source
// continues the last one's (no shift of pitch). A new pitch lays it over
// source that does not, and two linear ramps then lose power in the
// middle: up to half for uncorrelated sources, more for opposed ones. The
// cross-fade is made to keep the two sources' power faded alike: its ramps
// bow from linear towards ramps of power (cos and sin of a quarter turn
// over t) by a share m, which keeps uncorrelated sources wherever their
// energy lies; for opposed sources, which that cannot hold, the linear
// ramps are raised by sqrt(1 + r 4 t (1 - t)) instead, which keeps a steady
// tone's waveform smooth, and where even that falls short both are taken.
// The power is quadratic in m and linear in r, so both come in one pass.
// The last grain is already laid, so the new head carries the change of
// its ramp too. The ramps of power must leave and reach their ends at a
// finite slope: the ends lie at the marks, where the voice crosses zero
// but the source faded in or out, a period off at the new pitch, does not;
// square-root ramps, steep there, bent the wave back across zero once a
// period, and its crossings read the voice up to an octave too high.
// fading: the source under the last grain's fade-out, or null to lay a
// plain linear rise (sides of several periods, or the voice's first grain).
// headScale and tailScale scale the rise and the fall.
void ShapeVoiceGrain(float* grain, const float* fading, int32_t leading, int32_t trailing, double headScale,
                     double tailScale) {
  auto course = [leading](int32_t v) { return static_cast<double>(v) / leading; };
  double m = 0.0, raise = 0.0;
  if (fading && leading > 1) {
    // Linear and power mixes, their products and their powers under the
    // raise's shape, and the target.
    double ll = 0.0, ss = 0.0, ls = 0.0, llw = 0.0, ssw = 0.0, target = 0.0;
    QuarterTurn power(leading);
    for (int32_t v = 0; v < leading; ++v, power.Next()) {
      const double t = course(v), w = 4.0 * t * (1.0 - t);
      for (int ch = 0; ch < 2; ++ch) {
        const double a = fading[2 * v + ch], b = grain[2 * v + ch];
        const double l = (1.0 - t) * a + t * b, p = power.cos * a + power.sin * b;
        ll += l * l;
        ss += p * p;
        ls += l * p;
        llw += l * l * w;
        ssw += p * p * w;
        target += (1.0 - t) * a * a + t * b * b;
      }
    }
    if (target > 0.0 && ll < target) {
      if (ss >= target) {
        // (1 - m)^2 ll + 2 m (1 - m) ls + m^2 ss = target, the root in 0..1.
        const double qa = ll - 2.0 * ls + ss, qb = 2.0 * (ls - ll), qc = ll - target;
        if (std::fabs(qa) < 1e-12 * target) {
          m = qb != 0.0 ? -qc / qb : 1.0;
        } else {
          const double d = std::max(0.0, qb * qb - 4.0 * qa * qc);
          const double r1 = (-qb + std::sqrt(d)) / (2.0 * qa), r2 = (-qb - std::sqrt(d)) / (2.0 * qa);
          m = r1 >= 0.0 && r1 <= 1.0 ? r1 : r2;
        }
        m = std::clamp(m, 0.0, 1.0);
      } else if (llw > 0.0 && (target - ll) / llw <= kMostRaise) {
        raise = (target - ll) / llw;
      } else {
        // Opposed where their energy lies: both ways at once.
        m = 1.0;
        raise = ssw > 0.0 ? std::min((target - ss) / ssw, kMostRaise) : 0.0;
      }
    }
  }
  QuarterTurn power(std::max(leading, 1));
  for (int32_t v = 0; v < leading; ++v, power.Next()) {
    const double t = course(v);
    double fall = 1.0 - t, rise = t;
    if (m != 0.0 || raise != 0.0) {
      const double up = std::sqrt(1.0 + raise * 4.0 * t * (1.0 - t));
      fall = up * ((1.0 - m) * (1.0 - t) + m * power.cos);
      rise = up * ((1.0 - m) * t + m * power.sin);
    }
    for (int ch = 0; ch < 2; ++ch) {
      float& x = grain[2 * v + ch];
      const double before = fading ? fading[2 * v + ch] : 0.0;
      x = static_cast<float>(headScale * (rise * x + (fall - (1.0 - t)) * before));
    }
  }
  float* tail = grain + 2 * static_cast<int64_t>(leading);
  for (int32_t j = 0; j < trailing; ++j) {
    const float f = static_cast<float>(tailScale * (trailing - j) / trailing);
    tail[2 * j] *= f;
    tail[2 * j + 1] *= f;
  }
}

}  // namespace

int MonophoneBlock(GrainProcessor& grains, const GrainSource& source, const MonophoneBlockArgs& args,
                   MonophoneSlot* slot, VoiceState* voice) {
  if (!slot || !voice) return 0;
  const double readRatio = 1.0 / (args.blockRatio == 0.0 ? 1.0 : args.blockRatio);
  if (args.first) {
    slot->started = false;
    slot->origin = 0.0;
    voice->pitch = 0.0f;
  }
  slot->grains.leadingTransition = 25;
  slot->grains.trailingTransition = 600;
  if (!args.marks || args.markCount <= 0) return 0;
  const int64_t count = args.markCount;
  const int64_t oldest = args.markCapacity > 0 ? std::max<int64_t>(0, count - args.markCapacity) : 0;
  if (!slot->started) {
    // A grain needs the mark after its own.
    if (count - oldest < 2) return 0;
    slot->cursor = oldest;
    const double first = std::max<double>(static_cast<double>(MarkAt(args, oldest).position), 0.0);
    // The first grain comes from the first mark, however late the voice.
    slot->clock = first + HarmonizerOffset(voice->voice, args.effect) * args.sampleRate;
    slot->origin = first - slot->clock * readRatio;
    slot->readRatio = readRatio;
    slot->lastPosition = static_cast<int64_t>(first);
    slot->started = true;
    slot->firstGrain = true;
  }
  if (readRatio != slot->readRatio) {
    // A new tempo goes on from where the voice is in the source.
    slot->origin += slot->clock * (slot->readRatio - readRatio);
    slot->readRatio = readRatio;
  }
  int result = kGrainAdded;
  for (;;) {
    const double sourcePosition = slot->clock * readRatio + slot->origin;
    slot->cursor = std::max(slot->cursor, oldest);
    while (slot->cursor + 1 < count &&
           static_cast<double>(MarkAt(args, slot->cursor + 1).position) <= sourcePosition)
      ++slot->cursor;
    while (slot->cursor > oldest && sourcePosition < static_cast<double>(MarkAt(args, slot->cursor).position))
      --slot->cursor;
    if (slot->cursor + 1 >= count) break;  // the next mark is not analysed yet
    const PitchMark& mark = MarkAt(args, slot->cursor);
    const int64_t cur = mark.position;
    const int64_t next = MarkAt(args, slot->cursor + 1).position;
    const int32_t sourcePeriod = static_cast<int32_t>(std::clamp<int64_t>(next - cur, 1, kMaxPeriod));
    // The grain fades in over the side the grain before it fades out over,
    // so their ramps meet; the voice's first grain starts at its mark:
    // nothing came before it.
    const int32_t leading = slot->firstGrain ? 0 : std::clamp(slot->lastSide, 1, kMaxPeriod);
    const int64_t outputStart = static_cast<int64_t>(std::floor(slot->clock)) - leading;
    if (outputStart >= args.blockEnd) break;
    const double r =
        VoicePitchRatio(args.mode, voice, cur, slot->lastPosition, args.fixedPitchRatio, args.effect, args.sampleRate);
    slot->lastPosition = cur;
    double period = sourcePeriod;
    if (r != 0.0 && r != 1.0) {
      // Voiced stretches take the voice's pitch, unvoiced ones keep theirs.
      const double f = std::clamp(static_cast<double>(mark.voicing), 0.0, 1.0);
      period = std::ceil(((r - 1.0) * f + 1.0) * sourcePeriod - 0.5);
    }
    period = std::clamp(period, 1.0, static_cast<double>(kMaxPeriod));
    // Each side of the grain spans the whole output periods that fit in the
    // source period (one at least): ramps of N periods laid a period apart
    // sum to N, so they are scaled by 1 / N and the windows sum to one at
    // any new pitch, and a grain holds at most about two source periods.
    // A side longer than the source period (the nearest whole number of
    // periods, from a fifth up) makes windows that tell the new harmonics
    // apart: a partial of the voice between them, as its fundamental shifted
    // up a fifth, then cancels across the grains (18 to 55 dB quieter).
    const int32_t spacing = static_cast<int32_t>(period);
    const int32_t periods = std::max(1, static_cast<int32_t>(std::floor(sourcePeriod / period)));
    const int32_t trailing = std::min(periods * spacing, kMaxPeriod);
    const int32_t length = leading + trailing;
    ReadFrames(source, slot->grain, cur - leading, length);
    // One period a side: the two ramps are the only ones there, and their
    // cross-fade is raised to the sources' power.
    const bool pair = leading > 0 && slot->lastPeriods == 1 && periods == 1;
    if (pair) ReadFrames(source, slot->fading, slot->lastMark, leading);
    ShapeVoiceGrain(slot->grain, pair ? slot->fading : nullptr, leading, trailing, 1.0 / slot->lastPeriods,
                    1.0 / periods);
    ComposedGrain composed{slot->grain, cur - leading, length};
    GrainRequest request;
    request.sourceStart = cur - leading;
    request.outputStart = outputStart;
    request.length = length;
    request.sourceEnd = cur + trailing;
    request.slotLength = slot->slotEnd > 0 ? slot->slotEnd : next + 1;
    request.unitFactor = true;
    request.noFade = true;
    slot->grains.leadingTransition = leading;
    slot->grains.trailingTransition = trailing;
    result = grains.AddGrain(request, GrainDescription{}, &slot->grains, GrainSource{&composed, &ComposedGrain::Read});
    if (result != kGrainAdded) break;
    slot->clock += period;
    slot->lastSide = trailing;
    slot->lastPeriods = periods;
    slot->lastMark = cur;
    slot->firstGrain = false;
    if (slot->finalState && slot->slotEnd > 0 && next >= slot->slotEnd) slot->done = true;
  }
  return result;
}

int MonophoneVoicesBlock(GrainProcessor& grains, const GrainSource& source, const MonophoneBlockArgs& args,
                         int32_t voiceCount, MonophoneVoices* state, float* gain) {
  voiceCount = std::clamp(voiceCount, 1, kMaxVoices);
  if (gain) *gain = voiceCount > 1 ? HarmonizerGain(voiceCount) : 1.0f;
  if (!state) return 0;
  int result = kGrainAdded;
  for (int32_t v = 0; v < voiceCount; ++v) {
    MonophoneBlockArgs voiceArgs = args;
    // Harmonizer voices always follow their own lanes.
    if (v > 0) voiceArgs.mode = 1;
    state->voices[v].voice = v;
    // A voice that failed is heard of, whichever voice it was.
    result = std::min(result, MonophoneBlock(grains, source, voiceArgs, &state->slots[v], &state->voices[v]));
  }
  return result;
}

}  // namespace rx::tempo
