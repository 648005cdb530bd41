#pragma once
// Letting go of the stale part of a real-time FIFO's backlog (a member that
// takes less input than the blocks bring, a tempo change played in place)
// without a jump: the kept audio is joined to what would have played next
// at the place where the two match best, through a short crossfade.
#include <cstdint>

// Any thread (the audio thread lets go of its backlog): allocates nothing
// and waits for nothing.
//
// `data` holds `frames` frames of an AFXSampleFormat (16-bit or float,
// mono or stereo) in one run, the next to play first; the caller wants to
// let go of about `cut` frames. The answer is the frame the kept audio
// starts at (within a few milliseconds of `cut`); its first frames are
// blended from the frames at the start of `data`, so the stream carries on
// from them without a step. Where `data` holds too little around `cut` for
// a crossfade, `cut` comes back unchanged and nothing is blended.
[[nodiscard]] int32_t SpliceStaleBacklog(uint8_t* data, int32_t frames, int32_t cut, int format);
