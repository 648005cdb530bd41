#pragma once
// The declick/decrackle library: up to three instances that each take fixed
// blocks of 14336 bytes of float samples (interleaved stereo, 1792 frames),
// processed in place, with an output that is 2048 bytes late against the
// input. An instance keeps its own history between calls; a block of
// silence with zero settings flushes it before the instance is given up.
//
// The present back end repairs nothing yet: it hands the audio through with
// exactly that delay, so that callers meet the same timing as with the real
// algorithms.
#include <cstdint>

inline constexpr int32_t kDscrBlockBytes = 14336;
inline constexpr int32_t kDscrLatencyBytes = 2048;
inline constexpr int kDscrInstances = 3;

// Prepares the library; 0 on success. Called when the first instance is taken.
int InitDscr();
// Processes one block of one instance (0..2) in place: `amount` is the
// declick amount 0..1, `level` the decrackle level 0..4. 0 on success.
int DoDscr(float* block, float amount, int level, int instance);
// Ends the library; called when no instance remains in use.
void ExitDscr();

// Diagnostics: how often the library was opened and closed so far.
int32_t DscrInitCount();
int32_t DscrExitCount();
