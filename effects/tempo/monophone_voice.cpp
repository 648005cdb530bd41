#include "effects/tempo/monophone_voice.h"

#include <algorithm>
#include <cmath>

#include "effects/framework/audio_effect.h"
#include "effects/tempo/pitch_automation.h"
#include "effects/tempo/tempo_pitch_effect.h"

namespace rx::tempo {

namespace {

constexpr int32_t kMainLane = 4;
constexpr int32_t kFirstHarmonizerLane = 14;
constexpr int32_t kMaxPeriod = 3000;
constexpr int32_t kMaxTransition = 30000;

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

int MonophoneBlock(GrainProcessor& grains, const GrainSource& source, const MonophoneBlockArgs& args,
                   MonophoneSlot* slot, VoiceState* voice) {
  if (!slot || !voice) return 0;
  const double readRatio = 1.0 / (args.blockRatio == 0.0 ? 1.0 : args.blockRatio);
  const double offset = HarmonizerOffset(voice->voice, args.effect) * args.sampleRate;
  if (args.first) {
    slot->origin = 0.0;
    voice->pitch = 0.0f;
  }
  slot->grains.leadingTransition = 25;
  slot->grains.trailingTransition = 600;
  if (!args.marks || args.markCount < 3) return 0;
  const PitchMark* m = args.marks;
  const int32_t last = args.markCount - 1;
  if (args.first || !slot->started || slot->cursor < 1) {
    slot->cursor = 1;
    slot->clock = std::max<double>(static_cast<double>(m[1].position), 0.0) + offset;
    // The first grain comes from the first mark, however late the voice.
    slot->origin = static_cast<double>(m[1].position) - slot->clock * readRatio;
    slot->started = true;
  }
  int result = kGrainAdded;
  int64_t previousPosition = m[slot->cursor - 1].position;
  while (slot->clock < static_cast<double>(args.blockEnd) && slot->cursor < last) {
    const double sourcePosition = slot->clock * readRatio + slot->origin;
    while (slot->cursor < last && static_cast<double>(m[slot->cursor + 1].position) <= sourcePosition) ++slot->cursor;
    while (slot->cursor > 1 && sourcePosition < static_cast<double>(m[slot->cursor].position)) --slot->cursor;
    if (slot->cursor >= last) break;
    const int64_t prev = m[slot->cursor - 1].position;
    const int64_t cur = m[slot->cursor].position;
    const int64_t next = m[slot->cursor + 1].position;
    const int32_t sourcePeriod = static_cast<int32_t>(std::clamp<int64_t>(next - cur, 1, kMaxPeriod));
    const double r = VoicePitchRatio(args.mode, voice, cur, previousPosition, args.fixedPitchRatio, args.effect,
                                     args.sampleRate);
    previousPosition = cur;
    double period = sourcePeriod;
    if (r != 0.0 && r != 1.0) {
      const double f = std::clamp(static_cast<double>(m[slot->cursor].voicing), 0.0, 1.0);
      period = std::ceil(((r - 1.0) * f + 1.0) * sourcePeriod - 0.5);
    }
    period = std::clamp(period, 1.0, static_cast<double>(kMaxPeriod));
    slot->clock += period;
    const int64_t write =
        std::max<int64_t>(static_cast<int64_t>(std::floor(slot->clock)) - sourcePeriod, args.blockStart);
    const int32_t leading =
        args.first ? 0 : static_cast<int32_t>(std::clamp<int64_t>(cur - prev, 1, kMaxTransition));
    const int32_t trailing = static_cast<int32_t>(std::clamp<int64_t>(next - cur, 1, kMaxTransition));
    // A grain of the two periods around the current mark, faded over each.
    GrainRequest request;
    request.sourceStart = prev;
    request.outputStart = write - (cur - prev);
    request.length = static_cast<int32_t>(std::min<int64_t>(next - prev, 100000));
    request.sourceEnd = next;
    request.slotLength = slot->slotEnd > 0 ? slot->slotEnd : next + 1;
    request.unitFactor = true;
    request.fadeIn = leading > 0 ? leading : static_cast<int32_t>(cur - prev);
    request.fadeOut = trailing;
    slot->grains.leadingTransition = leading;
    slot->grains.trailingTransition = trailing;
    result = grains.AddGrain(request, GrainDescription{}, &slot->grains, source);
    if (result != kGrainAdded) break;
    if (slot->finalState && slot->slotEnd > 0 && next >= slot->slotEnd) slot->done = true;
  }
  return result;
}

}  // namespace rx::tempo
