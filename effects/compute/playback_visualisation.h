#pragma once
// The feed of the playback visualisation (spectrum, goniometer and level
// windows that follow what plays): the mixing thread hands each finished
// output block over. The analyser windows' group installs its feed, which
// copies the block into the group's ring; a stand-in window may open a
// sink of its own. Without either a block is simply not taken.
#include <cstdint>
#include <functional>

namespace rx {

struct AudioOutUnit;
struct ProjektInfo;
struct RecordUnit;

// The visualisation window's side (user-interface thread): it opens a
// sink for the blocks and chooses what it shows (-1 the master, a track
// index, or another selection).
using VisualisationSink = std::function<void(const AudioOutUnit* unit, const float* samples, int32_t frames,
                                             int32_t source)>;
void OpenVisualisationSink(VisualisationSink sink);
void CloseVisualisationSink();
void SetVisualisationSource(int32_t source);

// The analyser group's feed (installed by the group when it is made, any
// thread): never allocates, frees or waits; frames written, 0 when not
// taken. `position` is the block's position for a track's block, `format`
// -1 for a block of the mix (interleaved stereo floats).
using VisualisationFeed = int (*)(const AudioOutUnit* unit, const void* samples, int32_t frames, int32_t source,
                                  int32_t clockOffset, int64_t position, int32_t format);
void SetVisualisationFeed(VisualisationFeed feed);
// The record group's feed, installed the same way.
using RecordVisualisationFeed = int (*)(const RecordUnit* unit, const void* data, int32_t bytes,
                                        int32_t sourceIndex);
void SetRecordVisualisationFeed(RecordVisualisationFeed feed);

// Any thread. The source the playback visualisation shows; -1 the master.
[[nodiscard]] int32_t GetVisualisationSource(const ProjektInfo* project);
// Mixing thread: hands `frames` frames of the given source (-1 the
// master) to the analyser group's feed and to an open sink: the frames the
// group wrote, else 1 when the sink took them; 0 when neither did, or while
// the window holds its lock (the block is dropped, never waited for). The
// block position is positionHigh:positionLow; format -1 is the mix's
// interleaved stereo floats; a block of another format (a wave project's
// output: 0 16-bit, 4 packed 24-bit, 5 32-bit, 16 float, in the unit's
// channels) goes to the group alone. A master block of the mix is
// published to the playback level feed as well, window or not.
int FeedVisualisation(const AudioOutUnit* unit, const float* samples, int32_t frames, int32_t source,
                      int32_t clockOffset, int32_t positionLow, int32_t positionHigh, int32_t format,
                      const void* track);
// Record worker: hands a recorded block (`bytes` bytes in the unit's
// format) to the record group's feed; `sourceIndex` is the selected track
// when this unit records it (the block then shows in the playback group as
// well), else -1. Frames written, 0 when not taken; never allocates or waits.
int FeedRecordVisualisation(const RecordUnit* unit, const void* data, int32_t bytes, int32_t sourceIndex);

}  // namespace rx
