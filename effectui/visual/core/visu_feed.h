#pragma once
// The feeds of the two analyser groups: the playback group takes the
// blocks the output mix renders (FeedVisualisation hands them on), the
// record group the blocks the recorder receives. Both only copy into the
// group's ring; without a registered analyser they take nothing.
//
// The groups live from their first use (a window opening) to the end of
// the program; the first use of the playback group connects it to
// FeedVisualisation.
#include <cstdint>

namespace rx {

struct AudioOutUnit;
struct RecordUnit;
class VisuWindowList;

// User-interface thread: the groups (made on first use).
[[nodiscard]] VisuWindowList& PlaybackVisuGroup();
[[nodiscard]] VisuWindowList& RecordVisuGroup();

// Audio threads; never allocate, free or wait. Frames written, 0 when not
// taken.
// A block of the output mix or of a track: `format` -1 is the mix's own
// (interleaved stereo floats); another format marks a block of the record
// path, which makes the group follow what is written instead of the
// playback clock. Without a selected track only master blocks (source
// below 0) are taken, at the unit's block position; with one, only that
// track's, at `position`.
int FeedPlaybackGroup(VisuWindowList& group, const AudioOutUnit* unit, const void* samples, int32_t frames,
                      int32_t source, int32_t clockOffset, int64_t position, int32_t format);
// A recorded block of `bytes` bytes in `format` (0, 4, 5, 16; any other is
// written as silence) with `channels` channels, recorded at `position`.
int FeedRecordGroup(VisuWindowList& group, const void* data, int32_t bytes, int32_t format, int32_t channels,
                    int64_t position);
// A block the record worker received from `unit` (its format from the
// unit's sample width, at the unit's visualisation position). With
// sourceIndex >= 0 (the selected track, recorded by this unit) the block
// also goes to the playback group, which then follows what is written.
// The record group's frames written, 0 when it took nothing.
int FeedRecordVisualisation(VisuWindowList& group, const RecordUnit* unit, const void* data, int32_t bytes,
                            int32_t sourceIndex);
// The ring format a unit's blocks are written in.
[[nodiscard]] int32_t RecordUnitFormat(const RecordUnit& unit);

}  // namespace rx
