#pragma once
// Hands the spectra of a processed frame to the dialogs: the effect's
// buffers 13 (analysis) and 30 (drawing), and a display array of the caller.
// Playback thread; a buffer someone else is using is skipped this time.
#include <cstdint>

class CDSPEngine;

// Copies count / 2 values of first into buffer 13 and of second into
// buffer 30 (each no further than the buffer reaches), and second into
// display when that is another array. Nothing for a count below 2.
void PublishSpectra(int32_t count, const float* first, const float* second, CDSPEngine* engine,
                    float* display = nullptr);
