#pragma once
// Listening to a noise-print sample: the samples go into a private
// temporary WAV file that the transport's sample-file play streams, and the
// file's name is removed again once the play holds it open.
//
// Threads: user-interface thread.
#include <cstdint>

// Plays interleaved float samples (full scale 1.0, mono or stereo) through
// the effect preview: 1 when the play took the file, 0 when there was
// nothing to play, the file could not be written or a project plays.
int PlayNoisePrintPreview(const float* interleaved, int64_t frames, int32_t channels, int32_t rate);

// What plays the written file (tests); null restores the transport's
// sample-file play. It answers 1 when it took the file.
using NoisePrintPreviewPlayer = int (*)(const char* path);
void SetNoisePrintPreviewPlayer(NoisePrintPreviewPlayer player);
