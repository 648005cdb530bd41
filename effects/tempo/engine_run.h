#pragma once
// Configuration and block run of the tempo/pitch engine: the ratios of its
// stages and the grain lengths they call for, the stretched stream a block
// needs, the dispatch of each block to the stretch mode of the engine's
// code, the output stage that shifts the pitch and the drift control that
// keeps the stage's FIFO from running dry or filling up.
#include <cstdint>

#include "effects/tempo/tempo_engine.h"

namespace rx::tempo {

// --- not on the audio thread: these allocate ---

// The engine's constructor part: cleared grain processor and counters.
void InitTempoPitchEngine(TempoPitchEngine* engine);
// Drops every grain and the grain processor's positions.
void ResetGrainProcessorState(TempoPitchEngine* engine);
// Run counters cleared, the settings' rate the engine's own, pending
// positions unset.
void ClearEngineCounters(TempoPitchEngine* engine);
// The settings taken over with the grain base 1000, the grain mode of the
// mode word and the process slots from a cleared template.
void SetEngineDefaults(TempoPitchEngine* engine, const StretchSettings& settings);
// False, traced "Samplerate fehlt", for a rate of 0 or less.
[[nodiscard]] bool RequireSampleRate(int32_t rate);
// A fresh stream: rate, ratios, ResetEngineState, the
// position list cleared, the monophone voice's pitch analysis prepared.
// False without memory or without a rate in the engine's settings (see
// RequireSampleRate).
[[nodiscard]] bool ResetEngineStreams(TempoPitchEngine* engine, const StretchSettings& settings);
// The modes' states and the drift cleared, then AllocEngineBuffers.
[[nodiscard]] bool ResetEngineState(TempoPitchEngine* engine);
// Allocates what is missing of the stream buffers, the grain table, the
// splice windows, the output FIFO and the modes' phase-vocoder state.
[[nodiscard]] bool AllocEngineBuffers(TempoPitchEngine* engine);
// Leaves the engine without buffers; the next ResetEngineState allocates
// them again.
void FreeEngineBuffers(TempoPitchEngine* engine);

// A fresh run: SetEngineDefaults, ResetEngineStreams, ApplyStretchSettings,
// then the output stage for the ratio. False without memory or without a
// rate in the settings.
[[nodiscard]] bool ConfigureTempoPitchEngine(TempoPitchEngine* engine, const StretchSettings& settings);

// --- the engine's thread, no allocation ---

// A fresh run on an engine that has run (a looped pass starts again): all
// its runs left behind goes back to the state it was made with, its ring
// for ringFrames frames beyond the ring's base: the ring and its markers,
// the grains and read windows, the process slots, the modes' states and
// phase-vocoder runs, the voice's pitch marks, the output stage, the pitch
// automation, ratios and counters. The next run then plays what a new
// engine plays. Storage is kept; false (nothing changed) when the ring's
// storage is too small for ringFrames.
[[nodiscard]] bool ResetEngineForFreshRun(TempoPitchEngine* engine, int32_t ringFrames);

// The stream positions back at the start, the output stage's cursors reset.
void ResetStreamPointers(TempoPitchEngine* engine);
// n frames from stream position pos through the engine's ring, filled from
// its input as needed with the markers picked up (float pairs; out may be
// null to fill only). The frames delivered, -1 when the ring cannot serve
// the request (out is then silence).
int32_t ReadRingFloat(float* out, int64_t pos, int32_t n, TempoPitchEngine* engine);

// The ratios of the stages and the grain lengths for a speed ratio (new
// length / old length) in the engine's mode; see the grain-length table.
void SetStretchRatio(TempoPitchEngine* engine, const StretchSettings& settings, double ratio);
// A block's settings (pitch and speed ratio may change from block to block).
void ApplyStretchSettings(TempoPitchEngine* engine, const StretchSettings& settings);
// Writes `frames` stereo float frames of engine output. Answers the frames
// written (the output stage's FIFO gives silence where it ran dry), or -1
// when a grain of the block could not be laid (the grain table was full or
// a grain buffer could not grow): the output has a hole, and the block is
// marked failed (inputFailed) for the block operation to give silence.
int32_t RunTempoPitchEngine(TempoPitchEngine* engine, float* output, int32_t frames);
// Lays the grains of stretched frames [blockStart, blockEnd) by the
// engine's mode and sums them into `stretched`. In the final state a
// "Data end" from the ring ends the mode's slot there, and once the slot
// is done the source starts over from its first position, its output
// going on where the slot ended. kGrainTableFull when the table refused a
// grain in any of the block's mode steps, else the first other result of a
// step that was not kGrainAdded (kGrainNoMemory, also the voice's "no
// pitch marks yet", or kNoFreeSlot), else kGrainAdded.
int DispatchStretchMode(TempoPitchEngine* engine, float* stretched, int64_t blockStart, int64_t blockEnd, bool first);

// The input-length the output stage needs for `frames` output frames at
// its ratio, with the drift correction and (first block) the converter
// delay; never less than keeps the FIFO from running dry.
int32_t StageInputLength(double resampleRatio, int32_t frames, int32_t drift, int32_t delay, bool first,
                         int64_t fifoFrames);

}  // namespace rx::tempo
