#pragma once
// Doubling and halving the number of samples of a whole wave project (its
// duration stays, its sample rate follows) and turning a range around in
// time. Doubling and halving change the length and the rate only when every
// track was resampled: an Escape or a failure puts the project back as it
// was. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "engine/edit/range_commands.h"

namespace rx {

inline constexpr int kCmdDoubleSampleCount = 32951;
inline constexpr int kCmdHalveSampleCount = 32952;

inline constexpr int kDoublingProgressTextId = 21331;  // "At doubling"
inline constexpr int kHalvingProgressTextId = 21330;   // "At cutting in half"
inline constexpr int kReversingProgressTextId = 21329; // "At turning around"

inline constexpr int kNoShortenInUseTextId = 21257;
inline constexpr const char* kNoShortenInUseText =
    "The project is being used by a virtual project and \ntherefore may not be shortened. Copy a "
    "Field into the Clip and edit the copy!";
inline constexpr int kNoLengthenInUseTextId = 21258;
inline constexpr const char* kNoLengthenInUseText =
    "The project is being used by a virtual project and \ntherefore should not be lengthened. Copy "
    "a Field into the Clip and edit the copy!";

// Kernels over one track; the track must already have room for the result.
// Doubling reads the old `frames` frames backwards and writes 2 x frames;
// the value before the first frame is taken as the first frame itself.
KernelResult DoubleTrackSamples(SampleInfo* track, int64_t frames, int trackIndex, int trackCount);
// Writes frames / 2 means of neighbouring frames from the start on.
KernelResult HalveTrackSamples(SampleInfo* track, int64_t frames, int trackIndex, int trackCount);
// Turns frames [firstFrame, firstFrame + frames) around.
KernelResult ReverseTrackSamples(SampleInfo* track, int64_t firstFrame, int64_t frames, int trackIndex,
                                 int trackCount);

EditOutcome DoubleSampleCount(ProjektInfo* project);
// Refuses a project used by an arrangement with kNoShortenInUseText, unless
// the arrangement halves with it (`withArrangement`). An arrangement halves
// itself with the sources it plays.
EditOutcome HalveSampleCount(ProjektInfo* project, bool withArrangement = false);
// Turns frames [firstFrame, firstFrame + frames) of every track of a wave
// project around; the caller takes the undo step and redraws.
KernelResult ReverseRange(ProjektInfo* project, int64_t firstFrame, int64_t frames);

}  // namespace rx
