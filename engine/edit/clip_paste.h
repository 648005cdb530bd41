#pragma once
// Bringing the wave clip (or another project) into a wave project:
// overwrite the range start with the clip, mix it in, crossfade it into the
// material before the range, insert it at the range start, and attach a
// whole project to the end of another. Each takes its range undo step
// first and completes or leaves the project as it was; Escape keeps the
// partial result of an overwrite or mix (one undo away) and keeps the
// clip. Arrangements paste objects through ArrangementRangeEdits.
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

inline constexpr int kCmdOverwriteWithClip = 32929;
inline constexpr int kCmdMixWithClip = 32922;
inline constexpr int kCmdCrossfadeWithClip = 33893;
inline constexpr int kCmdCreateLoop = 32967;
inline constexpr int kCmdInsertClip = 57637;
inline constexpr int kCmdAttachProject = 33058;

inline constexpr const char* kMonoStereoConflictText = "Mono<->Stereo conflict between project and Clip!";
inline constexpr const char* kOnly16BitText =
    "This function is only possible with 16-Bit Projects!\nConvert the project to 16 Bit!\n(Export "
    "audio file...)";
inline constexpr const char* kClipOverClipText = "The Clip can not be overwritten with a Clip!";
inline constexpr const char* kClipMixClipText = "The Clip can not be mixed with the Clip!";
inline constexpr const char* kBitsDifferText = "project and Clip have different Bit resolutions!";
inline constexpr const char* kCrossfadeClipText = "No cross-fade possible with Clip and Clip!";
inline constexpr const char* kClipTooBigText = "Clip too big!";
inline constexpr const char* kInsertIntoClipText = "The contents of the Clip may not be inserted into the Clip!";
inline constexpr const char* kTooLongText = "The Project length is too long!";
inline constexpr const char* kAttachQuestion =
    "Shall the project '%s' \nbe attached to the end \nof project '%s' ?";

// 1 when the first min(track counts) tracks agree in the interleaved-stereo
// flag, else message 21402 and 0.
int CheckMonoStereoMatch(const ProjektInfo* a, const ProjektInfo* b);
// 1 when the first track has more than 8 bits, else message 21417 and 0.
int Require16Bit(const ProjektInfo* project);

// 1 done; 0 refused, stopped before a change, or failed (put back).
int OverwriteWithClip(ProjektInfo* project);
int MixWithClip(ProjektInfo* project);
int CrossfadeWithClip(ProjektInfo* project, int64_t left, int64_t right);
int InsertClip(ProjektInfo* project, int count, int redraw, uint32_t objectFlags);
// A soft loop of [left, right): its last `fadeLength` frames fade from
// their own material into the `fadeLength` frames before `left` (which
// must lie in the project and within the loop's length), so the loop's end
// runs into its start without a step. One undo step over the faded frames.
int CreateSoftLoop(ProjektInfo* project, int64_t left, int64_t right, int64_t fadeLength);
int AttachProject(ProjektInfo* target, ProjektInfo* source);

}  // namespace rx
