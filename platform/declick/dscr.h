#pragma once
// The declick/decrackle library: up to three instances that each take fixed
// blocks of 14336 bytes of float samples (interleaved stereo, 1792 frames),
// processed in place, with an output that is 2048 bytes (256 frames) late
// against the input. An instance keeps its own history between calls; a
// block of silence with zero settings flushes it before the instance is
// given up.
//
// Repair works per channel on an autoregressive model of the audio around
// the block: samples whose prediction residual stands far above its robust
// scale are clicks, joined into runs and re-estimated from both sides by
// least-squares interpolation. Because the output is late, a click near the
// end of a block is repaired with its right context already in hand. Amount
// 0 with level 0 hands the input through bit for bit (with the delay).
#include <cstdint>

inline constexpr int32_t kDscrBlockBytes = 14336;
inline constexpr int32_t kDscrLatencyBytes = 2048;
inline constexpr int kDscrInstances = 3;

// Called from the thread that takes and gives up instances.
// Prepares the library; 0 on success. Called when the first instance is taken.
int InitDscr();
// Ends the library; called when no instance remains in use.
void ExitDscr();

// Audio thread: neither allocates nor waits. Processes one block of one
// instance (0..2) in place: `amount` is the declick amount 0..1, `level` the
// decrackle level 0..4. 0 on success; -1 for a closed library or bad
// arguments (the block is left as it was).
[[nodiscard]] int DoDscr(float* block, float amount, int level, int instance);

// The declicker's sensitivity (0..100) at which DoDscr works; higher finds
// quieter clicks at the same amount.
inline constexpr float kDscrDefaultSensitivity = 30.0f;

// Audio thread: DoDscr with the decrackle level as a continuous value
// (0..4; 2.5 lies between the levels 2 and 3) and the declicker's
// sensitivity. DoDscr is DoDscrTuned with the whole level and the default
// sensitivity. Same answers as DoDscr.
[[nodiscard]] int DoDscrTuned(float* block, float amount, float level, float sensitivity, int instance);

// Diagnostics: how often the library was opened and closed so far.
int32_t DscrInitCount();
int32_t DscrExitCount();

// Diagnostics (tests and benchmarks, never while the instance runs): the
// runs an instance repaired since InitDscr, oldest first. `start` counts
// input frames from the first frame given to the instance; the repaired
// output of that frame leaves the library 256 frames later. The instance
// keeps the latest kDscrRunMemory runs; the answer is how many were copied
// (at most `capacity`, the latest ones). -1 for a bad instance.
struct DscrRun {
  int64_t start = 0;
  int32_t length = 0;
  int32_t channel = 0;
};
inline constexpr int32_t kDscrRunMemory = 8192;
int32_t DscrRepairedRuns(int instance, DscrRun* runs, int32_t capacity);
