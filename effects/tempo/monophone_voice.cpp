/*
 * Turns pitch marks into overlapping grains, voice by voice and block by block.
 * MonophoneVoicesBlock runs MonophoneBlock once per voice; that loop maps the slot's output clock
 * to a source position, finds the mark there, lays a grain around it and moves the clock on by a
 * period scaled with VoicePitchRatio's result. Clock, origin, cursor and smoothed pitch live in
 * the slot and voice state, so the same state must come back for consecutive blocks, with
 * args.first set to restart. DecideVoicing stands apart from this path and keeps its own history.
 */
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
// Bounds each side of a grain, while kMaxPeriod bounds the step between grains; two sides give at
// most 60000 frames.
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

// One voice would give 1.67 and is held at 1; three give about 0.56, four about 0.42.
float HarmonizerGain(int32_t count) { return count <= 0 ? 1.0f : std::min(1.0f, 1.0f / (0.6f * count)); }

// Voice 1 gets the whole offset, voice 2 half of it and voice 3 a third, so higher voices come in
// earlier.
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
    // The weight of the new lane value grows with the distance travelled. With ln(time + 1) = 1,
    // 441 frames at 44100 Hz give 0.022, so 97.8 % of the old pitch stays. An unchanged position
    // gives 0 and leaves the pitch as it was; a near-zero time skips this division and takes the
    // lane value at once.
    s = 2.2 * static_cast<double>(position - previous) / (std::log(static_cast<double>(time) + 1.0) * sampleRate);
    s = std::clamp(s, 0.0, 1.0);
  }
  const int32_t lane = voice->voice <= 0 ? kMainLane : kFirstHarmonizerLane + voice->voice - 1;
  float value = 0.0f;
  // If the lane yields no value, just this old share remains and the pitch sinks towards 0.
  double pitch = (1.0 - s) * voice->pitch;
  if (ReadEffectPitchLane(effect, lane, position, &value)) pitch += s * value;
  // Beyond two octaves the voice is folded back by octaves.
  while (pitch > 24.0) pitch -= 12.0;
  while (pitch < -24.0) pitch += 12.0;
  // The folded pitch is what gets stored, so 25 becomes 13 and the next smoothing starts from 13.
  voice->pitch = static_cast<float>(pitch);
  // A pitch of 12 gives 0.5, which halves the period and sounds an octave higher.
  const double ratio = 1.0 / std::pow(std::exp2(1.0 / 12.0), pitch);
  if (voice->formantVoice) voice->formantRatio = ratio;
  return ratio;
}

// Empty or null samples still enter the history, as an unvoiced decision.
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
      // Strict on the left and loose on the right, so a flat top such as 1, 3, 3, 2 counts once.
      if (i > 0 && i + 1 < count && samples[i] > samples[i - 1] && samples[i] >= samples[i + 1]) ++peaks;
    }
    const double u = static_cast<double>(crossings) / count;
    const double v = static_cast<double>(peaks) / count;
    const double w = std::sqrt(energy / count);
    if (referencePitch > 0.0) {
      // Relative pitch jump since the last reference. The initial lastPitch of 0 makes it 1, so a
      // first reference passes just with w of at least 0.1; going from 210 to 200 gives 0.05, and
      // a much quieter stretch passes.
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
  // A fresh history needs four voiced decisions to turn voiced, and a full one five unvoiced
  // decisions to turn back.
  if (votes <= 3) {
    state->confidence = std::max(0.0f, state->confidence - 1.0f);
    return 0;
  }
  state->confidence = state->confidence >= 1.0f ? 1.0f : std::min(1.0f, state->confidence + 0.5f);
  return 1;
}

namespace {

// The index is an absolute mark number and must lie between the oldest kept mark and markCount -
// 1; an older one would land on a newer mark's entry.
const PitchMark& MarkAt(const MonophoneBlockArgs& args, int64_t i) {
  return args.marks[args.markCapacity > 0 ? i % args.markCapacity : i];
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
  // With 100 marks written and room for 64, the oldest one left is 36.
  const int64_t oldest = args.markCapacity > 0 ? std::max<int64_t>(0, count - args.markCapacity) : 0;
  if (!slot->started) {
    // A grain needs the mark after its own.
    if (count - oldest < 2) return 0;
    slot->cursor = oldest;
    const double first = std::max<double>(static_cast<double>(MarkAt(args, oldest).position), 0.0);
    // The first grain comes from the first mark, however late the voice.
    slot->clock = first + HarmonizerOffset(voice->voice, args.effect) * args.sampleRate;
    // Chosen so that the clock maps back to the first mark: mark 1000, 500 frames of offset and
    // ratio 0.5 give clock 1500, origin 250, and 1500 x 0.5 + 250 = 1000.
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
    // Marks may have been overwritten since the last block, so the cursor is brought into range
    // before MarkAt is called.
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
    const int64_t prev = slot->cursor > oldest ? MarkAt(args, slot->cursor - 1).position : cur;
    const int32_t sourcePeriod = static_cast<int32_t>(std::clamp<int64_t>(next - cur, 1, kMaxPeriod));
    // The voice's first grain starts at its mark: nothing came before it.
    const int32_t leading =
        slot->firstGrain || prev >= cur ? 0 : static_cast<int32_t>(std::clamp<int64_t>(cur - prev, 1, kMaxTransition));
    const int32_t trailing = static_cast<int32_t>(std::clamp<int64_t>(next - cur, 1, kMaxTransition));
    const int64_t outputStart = static_cast<int64_t>(std::floor(slot->clock)) - leading;
    // Must come before VoicePitchRatio, which moves the smoothed pitch: a grain left for the next
    // block would otherwise be smoothed twice.
    if (outputStart >= args.blockEnd) break;
    const double r =
        VoicePitchRatio(args.mode, voice, cur, slot->lastPosition, args.fixedPitchRatio, args.effect, args.sampleRate);
    slot->lastPosition = cur;
    double period = sourcePeriod;
    if (r != 0.0 && r != 1.0) {
      // Voiced stretches take the voice's pitch, unvoiced ones keep theirs.
      const double f = std::clamp(static_cast<double>(mark.voicing), 0.0, 1.0);
      // Rounds to the nearest frame. A period of 200 at r = 0.5 becomes 100 when fully voiced, 150
      // at voicing 0.5 and stays 200 at 0.
      period = std::ceil(((r - 1.0) * f + 1.0) * sourcePeriod - 0.5);
    }
    // At least one frame, so the clock advances and the loop reaches the block end.
    period = std::clamp(period, 1.0, static_cast<double>(kMaxPeriod));
    // Two periods around the mark, faded in over the first, out over the
    // second: neighbours laid a period apart add up to the source level.
    GrainRequest request;
    request.sourceStart = cur - leading;
    request.outputStart = outputStart;
    request.length = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(leading) + trailing, 100000));
    request.sourceEnd = next;
    request.slotLength = slot->slotEnd > 0 ? slot->slotEnd : next + 1;
    request.unitFactor = true;
    request.fadeIn = leading;
    request.fadeOut = trailing;
    slot->grains.leadingTransition = leading;
    slot->grains.trailingTransition = trailing;
    result = grains.AddGrain(request, GrainDescription{}, &slot->grains, source);
    // Leaves before the clock moves, so the next call tries this output position again.
    if (result != kGrainAdded) break;
    slot->clock += period;
    slot->firstGrain = false;
    if (slot->finalState && slot->slotEnd > 0 && next >= slot->slotEnd) slot->done = true;
  }
  return result;
}

int MonophoneVoicesBlock(GrainProcessor& grains, const GrainSource& source, const MonophoneBlockArgs& args,
                         int32_t voiceCount, MonophoneVoices* state, float* gain) {
  voiceCount = std::clamp(voiceCount, 1, kMaxVoices);
  // Set before the state check, so the caller has a usable gain even when 0 is returned.
  if (gain) *gain = voiceCount > 1 ? HarmonizerGain(voiceCount) : 1.0f;
  if (!state) return 0;
  int result = kGrainAdded;
  for (int32_t v = 0; v < voiceCount; ++v) {
    MonophoneBlockArgs voiceArgs = args;
    // Harmonizer voices always follow their own lanes.
    if (v > 0) voiceArgs.mode = 1;
    // Must be set before the call, since the number selects the pitch lane and the time offset.
    state->voices[v].voice = v;
    // A voice that failed is heard of, whichever voice it was.
    result = std::min(result, MonophoneBlock(grains, source, voiceArgs, &state->slots[v], &state->voices[v]));
  }
  return result;
}

}  // namespace rx::tempo
