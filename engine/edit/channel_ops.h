#pragma once
// Moving audio between channels: left and right of a stereo range change
// places, a stereo project becomes two mono projects "_Left" and "_Right",
// two mono projects become one stereo project, a mono project becomes a
// stereo one "_Stereo". Stereo is one interleaved track, or for the swap
// also two mono tracks. In an arrangement the split and the conversion act
// on the source of the first selected object, whose place new objects take.
// User-interface thread; every copy stops after the current frame once
// ProcessRunFlag is cleared.
#include <cstdint>
#include <string>

#include "engine/core/records.h"
#include "engine/edit/range_kernels.h"

namespace rx {

inline constexpr int kSwapProgressTextId = 284;  // "Changing left channel for right channel..."
inline constexpr int kConvertingTextId = 21305;  // "Converting..."
inline constexpr const char* kSwapMonoText = "Cannot switch Channels in a mono project!";
inline constexpr const char* kSplitMonoText = "Cannot split Channels in a mono project!";
inline constexpr int kJoinBitsDifferTextId = 21290;
inline constexpr const char* kJoinBitsDifferText = "Only projects with the same Bit resolution may be associated!";
inline constexpr int kFilesExistTextId = 1017;
inline constexpr const char* kFilesExistText = "Following files already exist:\n%sWould you like to overwrite them?";
inline constexpr int kProjectExistsTextId = 607;
inline constexpr const char* kProjectExistsText = "The project\n%s\nalready exists!\nOverwrite?";
inline constexpr int kOverwriteButtonId = 333;
inline constexpr int kCancelButtonId = 21368;
inline constexpr int kSplitObjectsTextId = 552;  // "Split objects"
inline constexpr int kFolderKindSplit = 27;
inline constexpr int kFolderKindStereo = 28;
inline constexpr int kStereoEnhancerId = 235;

// ---- the copy loops (per frame; frames of the samples) ---------------------------

// Left and right of frames [start, start + frames) of an interleaved track.
KernelResult SwapInterleavedChannels(SampleInfo* stereo, int64_t start, int64_t frames);
// The values of two mono tracks exchanged over the frames.
KernelResult SwapChannelSamples(SampleInfo* left, SampleInfo* right, int64_t start, int64_t frames);
// Frames of the stereo track from `start` into the two mono tracks from
// `write` on.
KernelResult DeinterleaveToMonos(SampleInfo* stereo, SampleInfo* left, SampleInfo* right, int64_t start,
                                 int64_t write, int64_t frames);
// The same with the converting progress display.
KernelResult SplitStereoSample(SampleInfo* stereo, SampleInfo* left, SampleInfo* right, int64_t start,
                               int64_t write, int64_t frames);
// Frame i of the stereo track is (left i, right i) from the two starts on,
// 0 for a channel whose frames ran out; max(leftFrames, rightFrames) frames.
KernelResult InterleaveMonos(SampleInfo* left, SampleInfo* right, SampleInfo* stereo, int64_t leftStart,
                             int64_t rightStart, int64_t leftFrames, int64_t rightFrames);
KernelResult InterleaveMonoSamples(SampleInfo* left, SampleInfo* right, SampleInfo* stereo, int64_t leftStart,
                                   int64_t rightStart, int64_t leftFrames, int64_t rightFrames);

// ---- the operations ---------------------------------------------------------------

// True when the project holds stereo the swap can work on (an interleaved
// first track, or exactly two tracks). The swap kind asks before its undo
// step, so that a mono project is refused untouched.
[[nodiscard]] bool CanSwapChannels(const ProjektInfo* project);
// Swaps left and right over the frames [start, end). 1 done; 0 for no
// project, an empty range (range message) or a mono project (message,
// nothing marked changed); -1 when a value could not be written.
int SwapChannels(ProjektInfo* project, int64_t start, int64_t end);

struct FxRunArgs;
// The swap kind of the destructive engine: the source's [start, end) in
// place. 1 done, 0 refused or failed.
int SwapChannelsFxProcessor(const FxRunArgs& args);

// showWindow 0: the new windows stay minimised. 1 done with the new
// projects in the out pointers; 0 when cancelled or refused, with no project
// made or changed.
int SplitStereoProjekt(ProjektInfo* project, int64_t start, int64_t end, int showWindow, int askNames, int ram,
                       ProjektInfo** outLeft, ProjektInfo** outRight);
// length 0: the longer of the two sources from their starts. A source left
// without users is closed when it has no unsaved changes.
int JoinMonosToStereo(ProjektInfo* left, ProjektInfo* right, int64_t leftStart, int64_t rightStart, int64_t length,
                      int showWindow, int askNames, int ram, ProjektInfo** out);
// `path`: the file to make (null: "<name>_Stereo.wav" in the stereo folder).
int ConvertMonoToStereoProjekt(ProjektInfo* project, int64_t start, int64_t end, int askNames, ProjektInfo** out,
                               const char* path);

}  // namespace rx
