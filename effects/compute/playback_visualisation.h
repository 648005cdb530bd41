#pragma once
// The feed of the playback visualisation (spectrum, goniometer and level
// windows that follow what plays): the mixing thread hands each finished
// output block over; an open visualisation window takes it under its own
// lock. Without an open window a block is simply not taken.
#include <cstdint>
#include <functional>

namespace rx {

struct AudioOutUnit;
struct ProjektInfo;

// The visualisation window's side (user-interface thread): it opens a
// sink for the blocks and chooses what it shows (-1 the master, a track
// index, or another selection).
using VisualisationSink = std::function<void(const AudioOutUnit* unit, const float* samples, int32_t frames,
                                             int32_t source)>;
void OpenVisualisationSink(VisualisationSink sink);
void CloseVisualisationSink();
void SetVisualisationSource(int32_t source);

// Any thread. The source the playback visualisation shows; -1 the master.
[[nodiscard]] int32_t GetVisualisationSource(const ProjektInfo* project);
// Mixing thread: hands `frames` interleaved stereo float frames of the
// given source to the open sink. Nonzero when taken; 0 without a window, or
// while the window holds its lock (the block is dropped, never waited for).
// A master block (source -1) is published to the playback level feed as
// well, window or not.
int FeedVisualisation(const AudioOutUnit* unit, const float* samples, int32_t frames, int32_t source, int32_t a,
                      int32_t b, int32_t c, int32_t d, const void* extra);

}  // namespace rx
