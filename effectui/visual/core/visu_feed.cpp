#include "effectui/visual/core/visu_feed.h"

#include <algorithm>

#include "effectui/visual/core/visu_window_list.h"
#include "effects/compute/playback_visualisation.h"
#include "engine/core/records.h"
#include "engine/playback/output_units.h"
#include "engine/recording/record_units.h"

namespace rx {

namespace {

// The record worker's stand-in for the output unit a track's block comes
// with (one worker: no other thread touches it).
AudioOutUnit g_recordStandIn;
AudioOutUnit& RecordStandInUnit() { return g_recordStandIn; }

int FeedFromMix(const AudioOutUnit* unit, const void* samples, int32_t frames, int32_t source, int32_t clockOffset,
                int64_t position, int32_t format) {
  return FeedPlaybackGroup(PlaybackVisuGroup(), unit, samples, frames, source, clockOffset, position, format);
}

int FeedFromRecorder(const RecordUnit* unit, const void* data, int32_t bytes, int32_t sourceIndex) {
  return FeedRecordVisualisation(RecordVisuGroup(), unit, data, bytes, sourceIndex);
}

int32_t BytesPerSample(int32_t format) {
  switch (format) {
    case kVisuFormatInt16: return 2;
    case kVisuFormatInt24: return 3;
    case kVisuFormatInt32:
    case kVisuFormatFloat: return 4;
    default: return 0;
  }
}

}  // namespace

VisuWindowList& PlaybackVisuGroup() {
  static VisuWindowList* group = [] {
    // Never destroyed: the mix may still hand a block over while the
    // program ends.
    auto* g = new VisuWindowList(kVisuGroupPlayback);
    SetVisualisationFeed(&FeedFromMix);
    return g;
  }();
  return *group;
}

VisuWindowList& RecordVisuGroup() {
  static VisuWindowList* group = [] {
    // Never destroyed, as the playback group.
    auto* g = new VisuWindowList(kVisuGroupRecord);
    SetRecordVisualisationFeed(&FeedFromRecorder);
    return g;
  }();
  return *group;
}

int FeedPlaybackGroup(VisuWindowList& group, const AudioOutUnit* unit, const void* samples, int32_t frames,
                      int32_t source, int32_t clockOffset, int64_t position, int32_t format) {
  if (!group.HasAnalyser() || unit == nullptr || unit->project == nullptr || samples == nullptr) return 0;
  const int32_t block = std::max(unit->framesPerBuffer, frames);
  if (unit->project->pi_Kind == kProjektWave) {
    // A wave project's output in the unit's format and channels; a format
    // the ring does not know is shown as silence.
    if (format != kVisuFormatInt16 && format != kVisuFormatInt24 && format != kVisuFormatInt32 &&
        format != kVisuFormatFloat)
      format = kVisuFormatSilence;
    return group.Write(position <= 0, false, samples, format, unit->channels, block, 0, frames, clockOffset,
                       position);
  }
  const int32_t selected = GetVisualisationSource(unit->project);
  const bool taken = selected < 0 ? source < 0 : source == selected;
  // Master blocks stand at the unit's block position; a track's at its own.
  const int64_t at = selected < 0 ? unit->audiblePosition : position;
  group.RequestFreeRunning(format != -1);
  if (format == -1) format = kVisuFormatFloat;  // the mix renders floats
  if (!taken) return 0;
  return group.Write(at <= 0, false, samples, format, 2, block, 0, frames, clockOffset, at);
}

int FeedRecordGroup(VisuWindowList& group, const void* data, int32_t bytes, int32_t format, int32_t channels,
                    int64_t position) {
  if (data == nullptr || bytes <= 0 || channels <= 0 || !group.HasAnalyser()) return 0;
  int32_t size = BytesPerSample(format);
  if (size == 0) {
    // A format the ring does not know is shown as silence of that length.
    format = kVisuFormatSilence;
    size = 2;
  }
  const int32_t frames = bytes / size / channels;
  return group.Write(position <= 0, false, data, format, channels, frames, 0, frames, 0, 0);
}

int32_t RecordUnitFormat(const RecordUnit& unit) {
  // The unit's mode word names the packed and 32-bit layouts; a unit opened
  // without it says its layout by its sample width alone.
  if (unit.bitMode == kVisuFormatInt24 || unit.bitMode == kVisuFormatInt32) return unit.bitMode;
  switch (unit.bits) {
    case 16: return kVisuFormatInt16;
    case 24: return kVisuFormatInt24;
    case 32: return kVisuFormatInt32;
    default: return kVisuFormatSilence;
  }
}

int FeedRecordVisualisation(VisuWindowList& group, const RecordUnit* unit, const void* data, int32_t bytes,
                            int32_t sourceIndex) {
  if (unit == nullptr || data == nullptr || bytes <= 0 || unit->channels <= 0) return 0;
  const int32_t format = RecordUnitFormat(*unit);
  const int32_t size = format == kVisuFormatSilence ? std::max(unit->bits / 8, 1) : BytesPerSample(format);
  const int32_t frames = bytes / size / unit->channels;
  if (frames <= 0) return 0;
  const int64_t position = unit->visuPosition.load(std::memory_order_relaxed);
  if (sourceIndex >= 0) {
    // The selected track's input also shows in the playback group, which
    // then follows what is written ("Monitor"). The unit stands in for the
    // output unit a track's block would come with: only its project and
    // block length are read.
    AudioOutUnit& stand = RecordStandInUnit();
    stand.project = unit->arrangement;
    stand.framesPerBuffer = frames;
    (void)FeedPlaybackGroup(PlaybackVisuGroup(), &stand, data, frames, sourceIndex, 0, position, format);
  }
  if (!group.HasAnalyser()) return 0;
  return group.Write(position <= 0, false, data, format, unit->channels, frames, 0, frames, 0, 0);
}

}  // namespace rx
