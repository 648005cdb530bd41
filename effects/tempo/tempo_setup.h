#pragma once
// The per-block set-up rules of the tempo/pitch engine: which algorithm code
// runs which stretch mode, the limits of the factors, when the engine must be
// remade with a larger stream, the grain lengths a stretch ratio calls for
// and the drift control of the read position. Pure functions and small
// records, usable on any thread; nothing here allocates.
#include <cstdint>

namespace rx::tempo {

// How a code rounds the output length of a block.
enum class OutputRounding { kTruncate, kNearest, kBySpeedRatio };

struct StretchCodeInfo {
  int32_t code;
  int32_t parameter;  // the effect's "algorithm" value, -1 for the resample codes
  int32_t mode;       // StretchMode 0..4, -1 not run by this engine
  int32_t modeWord;
  int32_t grainSlots;
  int32_t analysis;  // 0 none, 1 beat analysis, 2 pitch marks
  int32_t ringPlain;
  int32_t ringPatched;
  OutputRounding rounding;
};

// The row of a code, null for codes the engine does not know.
const StretchCodeInfo* FindStretchCode(int32_t code);
// The code of the effect's "algorithm" parameter; -2 for 6 and values
// outside 0..8.
int32_t AlgorithmParameterToCode(float parameter);
// Code 2 follows the markers only with two of them; with fewer it slices.
int32_t EffectiveStretchCode(int32_t code, int32_t beatCount);

// A factor of magnitude below 1e-6 means no change; then 0.1..10 for code
// 128 and 0.25..4 otherwise.
float ClampTempoFactor(int32_t code, float tempo);
float ClampPitch(float semitones);
// The ring-buffer length of a code (90000 for codes the table lacks).
int32_t ChooseRingBufferLength(int32_t code, bool patchedMarkers);

// The engine's stream grows with the range of the tempo factor and doubles
// while the pitch lies beyond an octave; a change of range remakes it.
struct EngineRangeState {
  int32_t bufferMultiplier = 1;
  int32_t octaveMultiplier = 1;
  float tempoAtRebuild = 1.0f;
  float pitchAtRebuild = 0.0f;
};
// Whether a pitch lies beyond an octave, where the engine's stream doubles.
bool PitchBeyondOctave(int32_t code, float pitch);
// True when the engine must be remade with state.bufferMultiplier.
bool UpdateEngineRange(EngineRangeState& state, int32_t code, float tempo, float pitch);

// The largest stretch of the grain stage (output frames per source frame,
// the speed ratio over the output stage's read ratio) that a tempo and a
// pitch within the range of the engine made for `tempo` and `pitch` give:
// the slowest tempo of its class and the highest pitch of its octave range.
// A change in play within that range reaches the engine's blocks; one
// beyond it remakes the engine.
double LargestStretchInRange(int32_t code, float tempo, float pitch);

// Moves a speed ratio of (almost) exactly 1 off unity so that the grain
// stretch keeps running; left alone when a pitch change already keeps the
// engine busy.
float NudgeSpeedRatio(float ratio, float pitch);

// 2^(-semitones / 12): the read ratio of the output resampler.
double SemitonesToReadRatio(double semitones);

struct GrainLengths {
  int32_t base = 1000;  // the grain base length (in the settings)
  int32_t longLength = 1000;
  int32_t shortLength = 1000;
};
// The grain lengths of a stretch ratio in a mode at a sample rate. Modes 1
// and 4 follow the ratio table; the others keep the base.
GrainLengths ChooseGrainLengths(int32_t mode, double stretchRatio, int32_t sampleRate, bool shortGrains,
                                int32_t base = 1000);

// One block of drift control: the stream fill (produced minus consumed)
// against twice the resampler delay g.
int32_t UpdateDriftCorrection(int32_t correction, int64_t fill, int32_t delay);

// The output length of a block of `values` sample values.
int32_t BlockOutputLength(int32_t code, int32_t values, double stretchRatio, double speedRatio);

// The sizes of the spectral analysis block at a sample rate.
struct AnalysisSizes {
  int32_t longFft;
  int32_t shortFft;
  int32_t hop;
};
AnalysisSizes ChooseAnalysisSizes(int32_t sampleRate, bool fineOnsets);

// Note name of a frequency against the reference of A: " A3" for 440 Hz at
// 440; natural notes carry a leading blank. With flag bit 1 a blank and the
// cents are appended. Empty text and 0 cents for a frequency or reference
// not above 0 or not a number, and for a frequency more than twelve octaves
// from the reference (an infinite one included).
void FrequencyToNoteName(char* text, int32_t size, double frequency, double reference, uint32_t flags,
                         int32_t* cents);

}  // namespace rx::tempo
