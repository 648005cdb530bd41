/*
 * Applies volume, pan and fade curves to blocks of samples. A curve is a list of points; the walk
 * cuts it into straight segments, limits each to the block and hands it to a callback, which turns
 * the end values into gains and calls a ramp or a plain gain. The Ramp functions choose the float
 * or 16-bit kernel by the engine format, while object fades are float in either engine. The two
 * slot functions at the end apply a track's curve when it is switched on and its fixed value
 * otherwise. Buffer offsets count samples, while positions and lengths count frames.
 */
#include "engine/mixing/mix_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/object_render.h"
#include "engine/mixing/track_fx_block.h"
#include "engine/playback/dither.h"
#include "engine/playback/mix_kernels.h"
#include "engine/playback/track_meters.h"
#include "engine/services/effproc_envelope.h"

namespace rx {

namespace {

constexpr int kVolumeLane = 0;
constexpr int kPanLane = 1;

bool FloatEngine() { return EngineSampleFormat() == kEngineFloat; }

// count samples times gain / 65535; nothing at 65535.
void ApplyConstantGain(void* buffer, int32_t sampleOffset, int32_t count, uint32_t gain) {
  // 65535 is full level, so the block is left untouched.
  if (!buffer || count <= 0 || gain == 65535) return;
  if (FloatEngine()) {
    ApplyObjectGain(static_cast<float*>(buffer), sampleOffset, count, gain);
  } else {
    ScaleGain16(static_cast<int16_t*>(buffer) + sampleOffset, count, gain);
  }
}

// One stretch of a curve between two values.
struct Segment {
  // The value is from at start and to at end. The frame at end already belongs to the next
  // segment.
  int64_t start, end;
  int32_t from, to;
};

// The value at position p of a segment, truncated; the start value when the
// two differ by less than one step.
int32_t ValueAt(const Segment& s, int64_t p) {
  // An empty segment returns here, before the division by its length.
  if (s.end == s.start || s.from == s.to) return s.from;
  // For a segment from 0 to 100 that rises from 0 to 50, position 25 gives 12.5, returned as 12.
  const double t = static_cast<double>(p - s.start) / static_cast<double>(s.end - s.start);
  return static_cast<int32_t>(s.from + (s.to - s.from) * t);
}

// Calls run(segment limited to the block, first frame in the block) for
// every segment of the lane that overlaps [blockStart, blockEnd).
// Positions of the points are measured by `position` (identity for tracks).
template <class Run>
void WalkLane(RubberBand* lane, int32_t startDefault, int32_t endDefault, int64_t projectEnd, int64_t blockStart,
              int64_t blockEnd, int32_t lo, int32_t hi, Run run) {
  const bool ownStart = (lane->laneFlags & kLaneStartsAtFirstPoint) && lane->count > 0;
  auto value = [&](const RubberListEntry* p) { return std::clamp(static_cast<int32_t>(p->value), lo, hi); };
  const auto* first = ListFirstAs<RubberListEntry>(&lane->points);
  const auto* last = ListLastAs<RubberListEntry>(&lane->points);
  Segment s{0, 0, ownStart && first ? value(first) : std::clamp(startDefault, lo, hi), 0};
  auto visit = [&](int64_t end, int32_t to) {
    s.end = end;
    s.to = to;
    // Taken before s.start moves on: it tells whether the segment just handled began inside or
    // before the block.
    bool more = s.start < blockEnd;
    // Two points at one position make an empty segment: nothing is run for it, but s.from still
    // takes the second value, so the curve jumps there.
    if (more && s.end > blockStart && s.end > s.start) {
      // The copy is cut to the block while s keeps its full length, since both cuts must be
      // computed on the whole line. With points of 0 at 1000 and 10000 at 2000, a block from 1500
      // to 1750 runs from 5000 to 7500.
      Segment part = s;
      if (s.start < blockStart) {
        part.start = blockStart;
        part.from = ValueAt(s, blockStart);
      }
      if (s.end > blockEnd) {
        part.end = blockEnd;
        part.to = ValueAt(s, blockEnd);
      }
      run(part, part.start - blockStart);
    }
    s.start = end;
    s.from = to;
    return more;
  };
  for (const auto* p = first; p; p = ListNextAs(p))
    if (!visit(p->position, value(p))) return;
  // The maximum keeps the closing segment from running backwards when the last point lies beyond
  // the project's end.
  visit(std::max(projectEnd, s.start), ownStart && last ? value(last) : std::clamp(endDefault, lo, hi));
}

RubberBand* TrackLane(SampleInfo* track, TrackFxBlock* block, int laneId) {
  // The block's own lanes take precedence: an index past their count gives null, not the track's
  // envelope.
  if (block && block->lanes) return laneId < block->laneCount ? block->lanes[laneId] : nullptr;
  if (!track || laneId < 0 || laneId >= 4) return nullptr;
  return &track->si_Envelopes[laneId];
}

// The lane's fixed value on the track: the volume or gain word (stored as
// gain - 32768, a curve value) or the pan.
int32_t FixedValue(const SampleInfo* track, int laneId) {
  // Without a track the pan is centred and the volume is at full level.
  if (!track) return laneId == kPanLane ? 0 : 32767;
  return laneId == kPanLane ? track->si_MixSettings.pan : track->si_MixSettings.volume;
}

// Volume segments: constant stretches as a plain gain, the rest as ramps.
// floatBlock: the block holds floats whatever the engine format (the
// object renderer's blocks), else the engine format decides.
auto VolumeRun(void* buffer, int32_t sampleOffset, int channels, uint32_t gain, bool floatBlock = false) {
  // Captured by value because the callback outlives this call and its parameters.
  return [=](const Segment& s, int64_t firstFrame) {
    const int32_t g0 = CurveValueToQ14(s.from), g1 = CurveValueToQ14(s.to);
    // Frames become samples here: in stereo, frame 100 of the block starts 200 samples after
    // sampleOffset.
    const int32_t at = sampleOffset + static_cast<int32_t>(firstFrame) * channels;
    const int32_t count = static_cast<int32_t>(s.end - s.start) * channels;
    // Joins the caller's gain with the curve's: 65535 with a curve gain of 8192 gives 65535 * 8192
    // / 16384 = 32767, half level.
    const auto level = static_cast<uint32_t>(static_cast<uint64_t>(gain) * g0 / 16384);
    // The converted gains are compared, not the curve values, so two values that convert to the
    // same gain also take the plain path.
    if (floatBlock && g0 == g1)
      ApplyObjectGain(static_cast<float*>(buffer), at, count, level);
    else if (floatBlock)
      RampGainFloat(static_cast<float*>(buffer) + at, count, g0, g1, gain, channels);
    else if (g0 == g1)
      ApplyConstantGain(buffer, at, count, level);
    else
      RampGain(buffer, at, count, g0, g1, gain, channels);
  };
}

// Scales the channel given by side and passes the other unchanged, writing over dst or adding to
// it. With replace set dst may be src, since each sample is read before its own place is written.
void RampPanFloat(float* dst, const float* src, int32_t frames, int32_t start, int32_t end, int replace, int side) {
  for (int32_t i = 0; i < frames; ++i) {
    // The gain is start at frame 0 and stops one step short of end, so a following stretch that
    // begins at end repeats no value.
    const float g = (static_cast<float>(start) + static_cast<float>(end - start) * i / frames) * (1.0f / 32768.0f);
    for (int c = 0; c < 2; ++c) {
      const float x = c == side ? src[2 * i + c] * g : src[2 * i + c];
      dst[2 * i + c] = replace ? x : dst[2 * i + c] + x;
    }
  }
}

}  // namespace

void RampGainFloat(float* buffer, int32_t samples, int32_t startQ14, int32_t endQ14, uint32_t scale, int channels) {
  if (!buffer || samples <= 0) return;
  // A start or end of 16384 with a scale of 65535 gives a factor just under 1. From 0 to 16384
  // over 4 frames the gains are about 0, 0.25, 0.5 and 0.75.
  const double k = static_cast<double>(scale) / (16384.0 * 65536.0);
  const double g0 = startQ14 * k, g1 = endQ14 * k;
  // Both channels of a stereo frame share one gain; any channel count other than 2 is ramped
  // sample by sample.
  const int per = channels == 2 ? 2 : 1;
  const int32_t frames = samples / per;
  for (int32_t i = 0; i < frames; ++i) {
    const float g = static_cast<float>(g0 + (g1 - g0) * i / frames);
    for (int c = 0; c < per; ++c) buffer[i * per + c] *= g;
  }
  // An odd sample left over from a stereo count belongs to no whole frame and gets the end gain.
  if (samples % per) buffer[samples - 1] *= static_cast<float>(g1);
}

void RampPanLeftFloat(float* dst, const float* src, int32_t frames, int32_t start, int32_t end, int replace) {
  if (dst && src && frames > 0) RampPanFloat(dst, src, frames, start, end, replace, 0);
}

void RampPanRightFloat(float* dst, const float* src, int32_t frames, int32_t start, int32_t end, int replace) {
  if (dst && src && frames > 0) RampPanFloat(dst, src, frames, start, end, replace, 1);
}

void RampGain(void* buffer, int32_t sampleOffset, int32_t samples, int32_t startQ14, int32_t endQ14, uint32_t scale,
              int channels) {
  if (!buffer || samples <= 0) return;
  // sampleOffset counts samples of the engine's type, so it is added after the cast.
  if (FloatEngine())
    RampGainFloat(static_cast<float*>(buffer) + sampleOffset, samples, startQ14, endQ14, scale, channels);
  else
    RampGain16Scaled(static_cast<int16_t*>(buffer) + sampleOffset, samples, static_cast<uint32_t>(startQ14),
                     static_cast<uint32_t>(endQ14), scale);
}

void RampPanLeft(void* dst, int32_t dstOffset, const void* src, int32_t srcOffset, int32_t frames, int32_t start,
                 int32_t end, int replace) {
  if (!dst || !src || frames <= 0) return;
  // The float kernel takes a count of frames, the 16-bit one a count of samples and its source
  // first.
  if (FloatEngine())
    RampPanLeftFloat(static_cast<float*>(dst) + dstOffset, static_cast<const float*>(src) + srcOffset, frames, start,
                     end, replace);
  else
    MixStereo16RampLeft(static_cast<const int16_t*>(src) + srcOffset, static_cast<int16_t*>(dst) + dstOffset,
                        2 * frames, start, end, replace != 0);
}

void RampPanRight(void* dst, int32_t dstOffset, const void* src, int32_t srcOffset, int32_t frames, int32_t start,
                  int32_t end, int replace) {
  if (!dst || !src || frames <= 0) return;
  if (FloatEngine())
    RampPanRightFloat(static_cast<float*>(dst) + dstOffset, static_cast<const float*>(src) + srcOffset, frames,
                      start, end, replace);
  else
    MixStereo16Ramp(static_cast<const int16_t*>(src) + srcOffset, static_cast<int16_t*>(dst) + dstOffset,
                    2 * frames, start, end, replace != 0);
}

void ApplyVolumeCurve(ProjektInfo* project, SampleInfo* track, void* buffer, int32_t sampleOffset, int32_t frames,
                      int64_t blockStart, int64_t blockEnd, uint32_t gain, int channels, TrackFxBlock* block,
                      int laneId) {
  RubberBand* lane = TrackLane(track, block, laneId);
  if (!lane || !buffer || frames <= 0) return;
  const int32_t fixed = FixedValue(track, laneId);
  // Without a project the curve is taken to end with the block.
  const int64_t end = project ? project->pi_Length : blockEnd;
  // The fixed volume serves as both defaults, so a lane without points becomes one constant
  // segment, applied as a plain gain. The smaller end keeps the ramps within frames even when
  // blockEnd lies further on.
  WalkLane(lane, fixed, fixed, end, blockStart, std::min(blockEnd, blockStart + frames), -32768, 32767,
           VolumeRun(buffer, sampleOffset, channels, gain));
}

void ApplyPanCurve(ProjektInfo* project, SampleInfo* track, const void* src, int32_t srcOffset, void* dst,
                   int32_t dstOffset, int64_t blockStart, int64_t blockEnd, int, int, int replace,
                   TrackFxBlock* block) {
  RubberBand* lane = TrackLane(track, block, kPanLane);
  if (!lane || !src || !dst || blockEnd <= blockStart) return;
  const int32_t fixed = FixedValue(track, kPanLane);
  int32_t lo = -32768, hi = 32767;
  // The lane's own range limits the pan when it has one, cut to the 16-bit range; an empty range
  // means no limit.
  if (lane->valueMin < lane->valueMax) {
    lo = static_cast<int32_t>(std::max(lane->valueMin, -32768.0f));
    hi = static_cast<int32_t>(std::min(lane->valueMax, 32767.0f));
  }
  const int64_t end = project ? project->pi_Length : blockEnd;
  // Full level is 32767 on the side that is not turned down.
  auto ramp = [&](int64_t firstFrame, int64_t frames, bool left, int32_t g0, int32_t g1) {
    if (frames <= 0) return;
    const int32_t s = srcOffset + 2 * static_cast<int32_t>(firstFrame);
    const int32_t d = dstOffset + 2 * static_cast<int32_t>(firstFrame);
    if (left)
      RampPanLeft(dst, d, src, s, static_cast<int32_t>(frames), g0, g1, replace);
    else
      RampPanRight(dst, d, src, s, static_cast<int32_t>(frames), g0, g1, replace);
  };
  WalkLane(lane, fixed, fixed, end, blockStart, blockEnd, lo, hi, [&](const Segment& seg, int64_t firstFrame) {
    const int64_t length = seg.end - seg.start;
    const int32_t p0 = seg.from, p1 = seg.to;
    // Values from 0 up turn down the channel that RampPanRight scales: a pan of 16384 gives 32767
    // - 16384 = 16383, about half. Negative values do the same through RampPanLeft.
    if (p0 >= 0 && p1 >= 0) {
      ramp(firstFrame, length, false, 32767 - p0, 32767 - p1);
    } else if (p0 < 0 && p1 < 0) {
      ramp(firstFrame, length, true, p0 + 32767, p1 + 32767);
    } else {
      // The pan crosses the centre: each side ramps its own channel.
      const int64_t cross = std::abs(p0) * length / std::abs(p1 - p0);
      if (p0 < 0) {
        ramp(firstFrame, cross, true, p0 + 32767, 32767);
        ramp(firstFrame + cross, length - cross, false, 32767, 32767 - p1);
      } else {
        ramp(firstFrame, cross, false, 32767 - p0, 32767);
        ramp(firstFrame + cross, length - cross, true, 32767, p1 + 32767);
      }
    }
  });
}

// fadeStart is where the block begins within the fade, not where the fade lies in the project. The
// object's gain is multiplied into the curve, so one pass does both. Lane 0 holds the fade-in and
// lane 1 the fade-out.
void ApplyObjectFadeCurve(void* buffer, int32_t sampleOffset, int32_t frames, int64_t fadeStart, int64_t fadeEnd,
                          int64_t fadeLength, SampleInfo* track, PlayListEntry* object, int fadeOut, int channels) {
  RubberBand* lane = FindAutomationLane(object, fadeOut ? 1 : 0);
  if (!lane || !buffer || frames <= 0 || !object) return;
  if (!track) channels = 2;
  const uint32_t gain = object->ple_Gain;
  // Frames after fadeEnd are left as they are, without the object's gain.
  const int64_t blockEnd = std::min(fadeEnd, fadeStart + frames);
  // The object renderer's blocks are float in either engine.
  auto run = VolumeRun(buffer, sampleOffset, channels, gain, true);
  if (!fadeOut) {
    // From silence up through the points to full level at the fade's end.
    RubberBand view = *lane;
    // With the flag set the walk would hold the first point's value from the start and the last
    // one's to the end. It is cleared on a copy, so the object's lane keeps it.
    view.laneFlags &= ~kLaneStartsAtFirstPoint;
    WalkLane(&view, -32768, 32767, fadeLength, fadeStart, blockEnd, -32768, 32767, run);
    return;
  }
  // A fade-out's points are measured back from its end: walk them from the
  // last one, from full level down.
  Segment s{0, 0, 32767, 32767};
  auto visit = [&](int64_t end, int32_t to) {
    s.end = end;
    s.to = to;
    // Segments outside the block are passed over and the walk goes on to the end; there is no
    // early stop as in WalkLane.
    if (s.start < blockEnd && s.end > fadeStart && s.end > s.start) {
      Segment part = s;
      if (s.start < fadeStart) {
        part.start = fadeStart;
        part.from = ValueAt(s, fadeStart);
      }
      if (s.end > blockEnd) {
        part.end = blockEnd;
        part.to = ValueAt(s, blockEnd);
      }
      run(part, part.start - fadeStart);
    }
    // The start never moves back. In a fade of 1000 frames a point at position 1200 falls at -200:
    // it draws nothing and just sets the level the fade begins with.
    s.start = std::max(s.start, end);
    s.from = to;
  };
  // Going backwards through the list turns distances from the end into rising times: in a fade of
  // 1000 frames, points at 200 and 700 are visited as 300 and then 800.
  for (const auto* p = ListLastAs<RubberListEntry>(&lane->points); p; p = ListPrevAs(p))
    visit(fadeLength - p->position, std::clamp(static_cast<int32_t>(p->value), -32768, 32767));
  visit(fadeLength, 32767);
}

void TrackVolumeSlot(TrackFxBlock* block, int isGain) {
  if (!block || !block->track || !block->buffer) return;
  SampleInfo* track = block->track;
  // The off flag and the curve concern the volume; the gain slot passes both and uses its fixed
  // word.
  if (!isGain && (track->si_MixFlags & kTrackVolumeSlotOff)) return;
  const int64_t position = block->position;
  if (!isGain && (track->si_MixFlags & kTrackVolumeCurveOn)) {
    ApplyVolumeCurve(block->project, track, block->buffer, block->offset * block->channels, block->frames, position,
                     position + block->frames, 0xFFFF, block->channels, block, kVolumeLane);
    return;
  }
  if (block->frames <= 0) return;
  const int32_t word = isGain ? track->si_MixSettings.gain : track->si_MixSettings.volume;
  ApplyConstantGain(block->buffer, block->offset * block->channels, block->frames * block->channels,
                    static_cast<uint32_t>(std::clamp(word + 32768, 0, 65535)));
}

int TrackPanSlot(TrackFxBlock* block) {
  if (!block || !block->track || !block->buffer) return 0;
  SampleInfo* track = block->track;
  if (IsTrackSurround(nullptr, track)) return 0;
  if (track->si_MixFlags & kTrackPanCurveOn) {
    // Source and destination are the same samples, which works because replace is 1; adding would
    // double the signal.
    ApplyPanCurve(block->project, track, block->buffer, 2 * block->offset, block->buffer, 2 * block->offset,
                  block->position, block->position + block->frames, 0, 2, 1, block);
    return 0;
  }
  const int32_t pan = track->si_MixSettings.pan;
  // A centred fixed pan changes nothing, so the block is left alone.
  if (pan == 0 || block->frames <= 0) return 0;
  const int32_t count = block->frames * block->channels;
  const int32_t at = block->offset * block->channels;
  if (FloatEngine()) {
    float* v = static_cast<float*>(block->buffer) + at;
    // Mixed onto itself with replace set, as with the curve above.
    MixStereoFloat(v, v, count, pan, true);
  } else {
    int16_t* v = static_cast<int16_t*>(block->buffer) + at;
    MixStereo16(v, v, count, pan, 0, true);
  }
  return 0;
}

}  // namespace rx
