#pragma once
// The pitch-synchronous synthesis of the monophone voice (code 16): grains
// of about two pitch periods, centred on the pitch marks of the input, are
// laid at the new period of each voice; voiced stretches take the voice's
// pitch, unvoiced ones keep their period. The grains' windows sum to one
// at the new period and their cross-fades keep the source's power, so a
// voice comes out at its level whatever its pitch. Up to three harmonizer voices follow
// their own pitch lanes, later by their time offset. Inside the engine's
// block; nothing is allocated.
#include <cstdint>

#include "effects/tempo/grain_engine.h"

class CAudioEffect;

namespace rx::tempo {

// A pitch mark: where a period starts in the source, and how voiced the
// stretch before it is (0..1).
struct PitchMark {
  int64_t position = 0;
  float fraction = 0.0f;
  float voicing = 0.0f;
};

// One voice: 0 the main voice, 1..3 the harmonizer voices.
struct VoiceState {
  int32_t voice = 0;
  float pitch = 0.0f;  // smoothed semitones
  bool formantVoice = false;
  double formantRatio = 1.0;
};

// The number of voices of the harmonizer setting (0..8); the engine plays
// voices 1 .. count - 1 after the main voice.
int32_t HarmonizerVoiceCount(int32_t setting);
// The gain of the summed voices: min(1, 1 / (0.6 x count)).
float HarmonizerGain(int32_t count);
// Seconds a harmonizer voice comes later: the effect's "harmonizer time
// offset" (parameter 1012) over the voice number; 0 for the main voice.
double HarmonizerOffset(int32_t voice, CAudioEffect* effect);
// The read ratio of a voice at a source position. Mode 0: the fixed ratio
// (stored as the formant voice's ratio); mode 1: the voice's pitch lane (4,
// or 14..16 for harmonizer voices), smoothed over the positions by the
// effect's smoothing time at the stream's rate and folded by octaves into
// -24..24, as 1 / 2^(pitch / 12); other modes 1.
double VoicePitchRatio(int mode, VoiceState* voice, int64_t position, int64_t previous, double fixedRatio,
                       CAudioEffect* effect, int32_t sampleRate);

// The voicing decision of the pitch analysis, over the stretches between
// marks: an 8-entry history of single decisions and a confidence.
struct VoicingState {
  uint8_t history[8] = {};
  int32_t cursor = 0;
  float confidence = 0.0f;
  double lastPitch = 0.0;
};
// Decides on `count` samples in 16-bit units: zero-crossing rate u, peak
// rate v and RMS w (of the samples over 32768) against the reference pitch
// (0: none). Voiced (1) when more than 3 of the last 8 decisions were.
int DecideVoicing(VoicingState* state, const float* samples, int32_t count, double referencePitch);

// The longest output period of a grain's side (frames).
inline constexpr int32_t kMaxVoicePeriod = 3000;

// The synthesis state of a voice in its process slot.
struct MonophoneSlot {
  int64_t cursor = 0;          // the current mark (absolute mark number)
  double clock = 0.0;          // output position of the next grain's centre
  double origin = 0.0;         // source position of clock 0
  double readRatio = 1.0;      // the source-per-output ratio origin was set for
  int64_t lastPosition = 0;    // source position of the last grain (pitch smoothing)
  bool started = false;
  bool firstGrain = false;     // the next grain opens the voice: no fade-in
  int32_t lastSide = 0;        // frames the last grain fades out over
  int32_t lastPeriods = 1;     // output periods in that side
  int64_t lastMark = 0;        // source position of the last grain's centre
  bool finalState = false;
  bool done = false;
  int64_t slotEnd = 0;
  GrainSlotState grains;
  // The grain being shaped (stereo, both sides of its mark) and the source
  // the last grain fades out over: the voice composes its grains here.
  float grain[2 * 2 * kMaxVoicePeriod] = {};
  float fading[2 * kMaxVoicePeriod] = {};
};

// The marks the analysis has written: mark i (counting from the first one
// ever written) lies at marks[i % markCapacity]; a capacity of 0 means the
// array holds all markCount marks in order. Only the last markCapacity
// marks are still there.
struct MonophoneBlockArgs {
  const PitchMark* marks = nullptr;
  int64_t markCount = 0;
  int32_t markCapacity = 0;
  int64_t blockStart = 0;  // output positions of the block
  int64_t blockEnd = 0;
  bool first = false;
  double blockRatio = 1.0;  // output length / input length (the stretch ratio)
  double fixedPitchRatio = 1.0;
  int mode = 0;
  CAudioEffect* effect = nullptr;
  int32_t sampleRate = 44100;
};

// Lays the voice's grains whose output starts before blockEnd; a grain
// that reaches past the block stays in the grain table for the next one,
// so any split of the output into blocks gives the same grains. Stops where
// the marks end (the rest follows when the analysis has written more). The
// result of the last AddGrain, 0 without marks.
int MonophoneBlock(GrainProcessor& grains, const GrainSource& source, const MonophoneBlockArgs& args,
                   MonophoneSlot* slot, VoiceState* voice);

// The most voices the harmonizer plays: the main voice and three more.
inline constexpr int32_t kMaxVoices = 4;

// The voices of the monophone mode across blocks, each in its own slot.
struct MonophoneVoices {
  MonophoneSlot slots[kMaxVoices];
  VoiceState voices[kMaxVoices];
};

// The monophone mode's block: the main voice (args.mode: 0 the fixed
// pitch ratio, 1 the pitch lane) and harmonizer voices 1 .. voiceCount - 1
// on their own lanes (voiceCount as HarmonizerVoiceCount gives it, within
// 1..4). *gain receives the gain for the output writer: HarmonizerGain with
// harmonizer voices, else 1. kGrainAdded when every voice laid its
// grains, else the lowest result of a voice (0 also while there are no
// marks).
int MonophoneVoicesBlock(GrainProcessor& grains, const GrainSource& source, const MonophoneBlockArgs& args,
                         int32_t voiceCount, MonophoneVoices* state, float* gain);

}  // namespace rx::tempo
