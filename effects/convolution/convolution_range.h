#pragma once
// Convolution of a marked range with an impulse response (another open
// wave project): each channel folded by overlap-add, the response raised
// by the gain, a share of the dry signal added. The range keeps its
// length: the tail after its end is dropped. Every frame of the range is
// processed, the last one included.
//
// User-interface thread (the range runs); reads and writes the projects'
// samples.
#include <cstdint>

#include "engine/core/records.h"

namespace rx::conv {

inline constexpr int kConvolutionProgressTextId = 21399;
inline constexpr int kResponseCutTextId = 313;
inline constexpr int kConvolutionNoMemoryTextId = 314;

// One channel of the read stream (frame f at offset + f x stride) folded
// with one channel of the response, written to the write stream at
// writeFrame (the same stream and frame for a run in place). 1 done (also
// when the user stopped it between blocks: what was written stays), 0 when
// a cursor could not be had or memory ran out (then nothing was written).
int ConvolveSampleChannel(SampleInfo* stream, SampleInfo* writeStream, SampleInfo* responseStream,
                          int64_t startFrame, int64_t frames, int64_t writeFrame, int64_t taps, int pass, int passes,
                          int responseStride, int streamStride, int responseOffset, int streamOffset, int gainDb,
                          int drySharePercent);

// Pairs the channels of the project with those of the response by their
// layouts (mono, two mono tracks, interleaved stereo) and folds [start,
// end) of `project` into `destination` at `write` (in place: the same
// project and write = start). Gain and dry share from the settings. 1 done
// or stopped by the user; 0 when nothing could be done: no memory for the
// pass (checked before anything is written, and said), a layout the
// response cannot pair with, or a cursor failed.
int ApplyConvolution(ProjektInfo* project, ProjektInfo* response, int64_t start, int64_t end,
                     ProjektInfo* destination = nullptr, int64_t write = -1);

// The destructive kind 31 reads the response project from the dialog's
// answer.
void InstallConvolutionProcessor();

}  // namespace rx::conv
