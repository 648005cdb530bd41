/*
 * Works out which frames of a project a play covers and renders them, buffer by buffer, in an
 * output unit's sample format. For a wave project, RenderUnitBuffer turns the play speed into a
 * frame count and has a forward or backward reader fill the unit's track buffers. It then
 * interleaves, reverses and resamples them into the next ring buffer, while an arrangement goes to
 * the multitrack mixer instead. The readers depend on playRangeStart and playRangeEnd, which
 * UpdateUnitPlayRange must have set first, and share renderPosition (next source frame) and
 * writeFrame (next buffer frame). While reading they also queue events that pair the output clock
 * with a project position.
 */
#include "engine/output/play_range.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/mixing/block_drivers.h"
#include "engine/project/project_shell.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_follow.h"
#include "engine/playback/play_project.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/mix_kernels.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "effects/compute/playback_visualisation.h"

namespace rx {
namespace {

std::atomic<int> g_preRollMs{2000};
// Preview bounds in frames, end exclusive. Start and end are stored one after the other, so
// ComputePlayRange clamps them against each other and against the project's length.
std::atomic<int64_t> g_previewStart{0};
std::atomic<int64_t> g_previewEnd{0};
// Signed speed of the last rendered wave buffer, after rounding to the 16.16 step that
// RenderUnitBuffer works with.
std::atomic<double> g_speedInEffect{1.0};

constexpr int kMaxEvents = 1000;

// Widened before the multiplication: 60000 ms at 48000 Hz is 2,880,000,000 before the division,
// more than a 32-bit int holds.
int64_t MsToSamples(int ms, int rate) { return static_cast<int64_t>(ms) * rate / 1000; }

// Walks the list from its head, so the cost grows with the index. An index outside the list gives
// null, which TrackChannels counts as mono and ReadTrackSamples refuses.
SampleInfo* TrackOf(const ProjektInfo* project, int index) {
  int i = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s != nullptr; s = ListNextAs(s), ++i) {
    if (i == index) return s;
  }
  return nullptr;
}

int TrackChannels(const SampleInfo* s) { return s != nullptr && s->si_Channels >= 2 ? 2 : 1; }

// endTrack is exclusive. The clamp keeps loops over the tracks inside the fixed trackBuffers array
// and turns a reversed pair into zero tracks.
int UnitTrackCount(const AudioOutUnit* unit) {
  return std::clamp(unit->endTrack - unit->firstTrack, 0, static_cast<int>(std::size(unit->trackBuffers)));
}

// Equal edges mean that there is no range, just a cursor at ri_Left.
bool HasRange(const ProjektInfo* p) { return p->pi_RangeInfo.ri_Left != p->pi_RangeInfo.ri_Right; }

void SetCursorTo(ProjektInfo* p, int64_t position) {
  p->pi_RangeInfo.ri_Left = position;
  p->pi_RangeInfo.ri_Right = position;
}

// ---- sample conversion into a track buffer ----------------------------------------------

void PutOutput(uint8_t* out, int32_t subformat, int32_t value16, float valueFloat, bool isFloat) {
  // Integer sources arrive on a 16-bit scale in value16, float sources in valueFloat with full
  // scale at 1.0; isFloat tells which of the two counts.
  switch (subformat) {
    case kOutput16: {
      // Positive full scale has no 16-bit value: 1.0 gives 32768 and is clamped to 32767, where
      // the plain cast would wrap it to -32768.
      const int32_t v = isFloat ? static_cast<int32_t>(std::lround(std::clamp(valueFloat * 32768.0f, -32768.0f, 32767.0f)))
                                : value16;
      const auto s = static_cast<int16_t>(v);
      std::memcpy(out, &s, 2);
      break;
    }
    case kOutput24: {
      const int32_t v = isFloat ? static_cast<int32_t>(std::lround(std::clamp(valueFloat * 8388608.0f, -8388608.0f, 8388607.0f)))
                                : value16 * 256;
      // Three bytes, lowest first. A 16-bit value of 1 becomes 256 and is stored as 00 01 00.
      out[0] = static_cast<uint8_t>(v);
      out[1] = static_cast<uint8_t>(v >> 8);
      out[2] = static_cast<uint8_t>(v >> 16);
      break;
    }
    case kOutput32: {
      // Computed in double because a float cannot hold 2147483647; it would round up to 2147483648
      // and the upper clamp would let an overflow through.
      const int32_t v = isFloat ? static_cast<int32_t>(std::llround(std::clamp(static_cast<double>(valueFloat) * 2147483648.0,
                                                                               -2147483648.0, 2147483647.0)))
                                : value16 * 65536;
      std::memcpy(out, &v, 4);
      break;
    }
    default: {
      const float v = isFloat ? valueFloat : static_cast<float>(value16) / 32768.0f;
      std::memcpy(out, &v, 4);
      break;
    }
  }
}

// Converts `count` stored samples of `width` bytes into the output format.
void ConvertStored(const uint8_t* src, int64_t count, int width, int bits, bool unsigned8, int32_t subformat,
                   uint8_t* out) {
  const int outBytes = OutputSampleBytes(subformat);
  for (int64_t i = 0; i < count; ++i, out += outBytes) {
    if (width == 4) {
      float v;
      std::memcpy(&v, src + 4 * i, 4);
      PutOutput(out, subformat, 0, v, true);
    } else if (width == 1) {
      // Both 8-bit forms end up signed around zero. With unsigned8 a stored 200 becomes 72, and at
      // 8 bits it is scaled by 256 to 18432.
      const int32_t x = unsigned8 ? static_cast<int32_t>(src[i]) - 128 : static_cast<int8_t>(src[i]);
      PutOutput(out, subformat, x * (1 << (16 - std::clamp(bits, 1, 8))), 0.0f, false);
    } else {
      int16_t v;
      std::memcpy(&v, src + 2 * i, 2);
      // Fewer than 16 valid bits are scaled up to the 16-bit range: a 12-bit 2047 times 16 gives
      // 32752. Multiplying, not shifting, also suits negative values.
      const int32_t value = bits == 16 ? v : v * (1 << (16 - std::clamp(bits, 9, 16)));
      PutOutput(out, subformat, value, 0.0f, false);
    }
  }
}

// Uses the resampler state that belongs to the output format and sets just its source and
// destination, so the fraction held there carries over from buffer to buffer. RenderUnitBuffer
// takes the result as the number of source frames consumed.
int ResampleInto(AudioOutUnit* unit, uint8_t* source, uint8_t* destination, int count, uint32_t step) {
  const bool stereo = unit->channels == 2;
  switch (unit->outputSubformat) {
    case kOutput16:
      unit->resample16.source = source;
      unit->resample16.destination = destination;
      return stereo ? ResampleStereo16(&unit->resample16, count, step) : ResampleMono16(&unit->resample16, count, step);
    case kOutput24:
      unit->resampleWide.source = source;
      unit->resampleWide.destination = destination;
      return stereo ? ResampleStereo24(&unit->resampleWide, count, step) : ResampleMono24(&unit->resampleWide, count, step);
    case kOutput32:
      unit->resampleWide.source = source;
      unit->resampleWide.destination = destination;
      return stereo ? ResampleStereo32(&unit->resampleWide, count, step) : ResampleMono32(&unit->resampleWide, count, step);
    case kOutputFloat:
      unit->resampleFloat.source = reinterpret_cast<const float*>(source);
      unit->resampleFloat.destination = reinterpret_cast<float*>(destination);
      return stereo ? ResampleStereoFloat(&unit->resampleFloat, count, step)
                    : ResampleMonoFloat(&unit->resampleFloat, count, step);
    default:
      return count;
  }
}

}  // namespace

// ---- program-wide values ------------------------------------------------------------

void SetPreRollMillis(int ms) { g_preRollMs.store(ms); }
int GetPreRollMillis() { return g_preRollMs.load(); }
void SetPreviewPlayRange(int64_t start, int64_t end) {
  g_previewStart.store(start);
  g_previewEnd.store(end);
}
int64_t GetPreviewRangeStart() { return g_previewStart.load(); }
int64_t GetPreviewRangeEnd() { return g_previewEnd.load(); }
double GetSpeedInEffect() { return g_speedInEffect.load(); }

// Keeps the preview's length but cuts it at the project's end: a preview of 1000 to 3000 with the
// cursor at 5000 in a project of 6000 frames becomes 5000 to 6000. An empty preview is left as it
// is.
void MovePreviewRangeToCursor(const ProjektInfo* project) {
  const int64_t start = g_previewStart.load(), end = g_previewEnd.load();
  if (project == nullptr || end <= start) return;
  const int64_t s = std::clamp<int64_t>(project->pi_RangeInfo.ri_Left, 0, project->pi_Length);
  const int64_t e = std::clamp<int64_t>(s + (end - start), s, project->pi_Length);
  SetPreviewPlayRange(s, e);
}

int OutputSampleBytes(int32_t subformat) {
  switch (subformat) {
    case kOutput24: return 3;
    case kOutput32:
    case kOutputFloat: return 4;
    default: return 2;
  }
}

// ---- play range ----------------------------------------------------------------------

void ComputePlayRange(const ProjektInfo* project, int64_t left, int64_t right, uint32_t mode, int64_t* start,
                      int64_t* end) {
  // Gives a half-open range [start, end) and may return an empty one; UpdateUnitPlayRange decides
  // what an empty range plays. left and right may come in either order for the plain range.
  const int64_t length = project->pi_Length;
  const int64_t pre = MsToSamples(GetPreRollMillis(), project->pi_Rate);
  const int64_t low = std::min(left, right), high = std::max(left, right);
  int64_t s = low, e = high;
  // The lead-in up to the range is tested before the other choices: forwards it is everything
  // before the range, backwards everything behind it.
  if ((mode & kPlayIntoRange) != 0) {
    if ((mode & kPlayBackwards) != 0) {
      s = high;
      e = length;
    } else {
      s = 0;
      e = low;
    }
  } else if ((mode & kPlayPreviewLoop) != 0) {
    // A preview plays the preview range, whatever other choices the word
    // carries (its output bits stay the user's).
    s = std::clamp<int64_t>(GetPreviewRangeStart(), 0, length);
    // The end is raised to the start before it is cut to the length, so bounds in the wrong order
    // give an empty range and not a negative one.
    e = std::min(std::max(GetPreviewRangeEnd(), s), length);
  } else {
    // Compares the whole word, not single bits, so one extra bit leads to the default, the plain
    // range. UpdateUnitPlayRange removes kPlayBackwards for that reason. With left 100000, a rate
    // of 44100 and the 2000 ms default, kPlayUpToRangeStart plays from 11800 to 100000.
    switch (mode) {
      case 1: s = 0; e = length; break;
      case kPlayFromRangeStart: s = left; e = std::min(left + pre, length); break;
      case kPlayFromRangeEnd: s = high; e = std::min(right + pre, length); break;
      case kPlayUpToRangeStart:
      case kPlayOverCut: s = std::max<int64_t>(left - pre, 0); e = low; break;
      case kPlayUpToRangeEnd: s = std::max<int64_t>(right - pre, 0); e = right; break;
      case kPlayWithPreRoll: s = std::max<int64_t>(left - pre, 0); e = std::min(right + pre, length); break;
      default: break;
    }
  }
  *start = s;
  *end = e;
}

// Returns 1 when nothing is left to write or all writes worked. Null gives 0, and a wave project
// whose first sample is not on disk has nothing to write and gives 1.
int FlushProjektSamplePages(ProjektInfo* project) {
  if (project == nullptr) return 0;
  if (project->pi_Kind == kProjektWave) {
    const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
    return first != nullptr && (first->si_Flags & kSiDisk) != 0 ? WriteAllPagesForProjekt(project) : 1;
  }
  // Many objects share one source: each source is written once.
  std::vector<const SampleInfo*> done;
  int ok = 1;
  for (SampleInfo* track = ListFirstAs<SampleInfo>(&project->pi_Samples); track; track = ListNextAs(track)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_SI == nullptr || (o->ple_SI->si_Flags & kSiDisk) == 0 ||
          std::find(done.begin(), done.end(), o->ple_SI) != done.end()) {
        continue;
      }
      done.push_back(o->ple_SI);
      // A failed source is remembered in the result but does not end the loop, so the remaining
      // sources are still written.
      if (WriteAllPagesForSI(o->ple_PI, o->ple_SI, 0) != 1) ok = 0;
    }
  }
  return ok;
}

// Shows the message and requests the abort afterwards. An error of 0 leaves out the system's own
// text.
void ReportRenderWriteError(int error) {
  constexpr int kTextWriteError = 250;
  std::string text = ResString(kTextWriteError, "Error occurred while writing data!");
  if (error != 0) text += "\n(" + std::string(std::strerror(error)) + ")";
  ShowMessageText(text.c_str(), 0x10);
  SetAbortRequest(1);
}

bool FlushPagesBeforeRender(ProjektInfo* project) {
  if (FlushProjektSamplePages(project) == 1) return true;
  ReportRenderWriteError();
  return false;
}

// Called to refresh the unit's play range and to notice jumps. Returns 1 for a range that holds
// frames and 0 for no project or an empty one. It sets *jumped to 1 on a jump and never clears it,
// so the caller has to start it at 0.
int UpdateUnitPlayRange(AudioOutUnit* unit, uint8_t* jumped) {
  ProjektInfo* p = unit != nullptr ? unit->project : nullptr;
  if (p == nullptr) return 0;
  const uint32_t mode = static_cast<uint32_t>(unit->playModeCopy) & ~kPlayBackwards;
  bool moved = false;
  int64_t override = 0;

  // A speed change the unit took since the last buffer.
  if ((unit->rendererFlags.exchange(0) & (kRenderDirectionChanged | kRenderRestart)) != 0) {
    unit->speedFlags |= 0x10;
    const double s = GetUnitSpeed(unit);
    const int64_t audible = unit->audiblePosition;
    if (s != 0.0) {
      if (audible > 0) {
        unit->renderPosition = audible;
        // Without a range the cursor decides where the play range begins. It has to follow the
        // audible position, or the range computed below would start from the old cursor.
        if (!HasRange(p)) SetCursorTo(p, audible);
      } else if (!HasRange(p)) {
        // Nothing has been heard yet, so the cursor is kept to become the audible position once
        // the jump is applied.
        override = p->pi_RangeInfo.ri_Left;
      }
      if (s < 0) p->pi_PlayMode |= kPlayBackwards; else p->pi_PlayMode &= ~kPlayBackwards;
      moved = true;
    }
    unit->speedFlags &= ~0x4u;
  }

  // Read after the speed change above, which may just have turned the direction round.
  const bool backwards = (p->pi_PlayMode & kPlayBackwards) != 0;
  // The lead-in needs the direction bit to choose its side of the range; for the other modes that
  // bit would defeat the switch in ComputePlayRange.
  const uint32_t rangeMode = (unit->playModeCopy & kPlayIntoRange) != 0 ? static_cast<uint32_t>(unit->playModeCopy) : mode;
  int64_t start = 0, end = 0;
  ComputePlayRange(p, p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right, rangeMode, &start, &end);
  if (start >= end) {
    // An empty range plays from it to the end (backwards: from the start to it).
    const int64_t x = start;
    // In a project of 10000 frames a cursor at 4000 plays 4000 to 10000 forwards and 0 to 4000
    // backwards. At the edge where nothing would remain, 10000 forwards or 0 backwards, the whole
    // project plays.
    if (backwards) {
      start = 0;
      end = x == 0 ? p->pi_Length : x;
    } else {
      start = x == p->pi_Length ? 0 : x;
      end = p->pi_Length;
    }
  }
  unit->playRangeStart = start;
  unit->playRangeEnd = end;

  int64_t& pos = unit->renderPosition;
  // Forwards the position is the next frame to read; backwards it is the exclusive upper edge of
  // what is read next, so there it may equal the end.
  if (pos < start || pos >= end) pos = backwards ? end : start;
  const int64_t len = end - start > 0 ? end - start : 1;
  const int64_t r = unit->pendingFrames % len;
  if (!moved) {
    // Where the render position should be if play simply ran on, wrapped inside the range. For a
    // range of 1000 to 2000, audible 1900 and 300 frames pending give 2200, hence 1200; backwards,
    // audible 1100 gives 800, hence 1800. Since r is below len, one correction is enough for an
    // audible position inside the range.
    int64_t expected;
    if (backwards) {
      expected = unit->audiblePosition - r;
      if (expected < start) expected += len;
    } else {
      expected = unit->audiblePosition + r;
      if (expected >= end) expected -= len;
    }
    moved = pos != expected;
  }
  // After a jump the pending frames no longer lead to the render position, so the count starts
  // again from zero.
  if (moved) {
    unit->audiblePosition = override > 0 ? override : pos;
    unit->pendingFrames = 0;
    if (jumped != nullptr) *jumped = 1;
  }
  return end - start > 0 ? 1 : 0;
}

// ---- cursor --------------------------------------------------------------------------

void PushRangeHistory(ProjektInfo* project) {
  // Keeps the last five ranges, newest first. A bare cursor is not recorded, nor is a range equal
  // to the newest entry in both edges and both channels.
  const RangeInfo& r = project->pi_RangeInfo;
  if (r.ri_Left == r.ri_Right) return;
  RangeInfo* h = project->pi_RangeHistory;
  if (h[0].ri_Left == r.ri_Left && h[0].ri_Right == r.ri_Right && h[0].ri_StartChannel == r.ri_StartChannel &&
      h[0].ri_EndChannel == r.ri_EndChannel) {
    return;
  }
  // Runs from the oldest slot down so that no entry is overwritten before it has moved; the fifth
  // drops out.
  for (int i = 4; i > 0; --i) h[i] = h[i - 1];
  h[0] = r;
}

// Refuses a position behind the project's end but raises a negative one to 0. Of the flags, 0x20
// leaves the cursor where it is, 0x2 tells the displays and 0x1 restarts playback, in that order,
// so both act on the cursor already stored.
int SetCursorPosition(ProjektInfo* project, int64_t position, uint32_t flags, int /*pane*/) {
  if (project == nullptr || position > project->pi_Length) return 0;
  position = std::max<int64_t>(position, 0);
  // Must come before the cursor is set, which collapses the range and would leave nothing to
  // record.
  PushRangeHistory(project);
  // The whole 64-bit position: a cursor past 2^31 frames (about 13 hours at
  // 44.1 kHz) must not be clamped.
  if ((flags & 0x20) == 0) SetCursorTo(project, position);
  // The status line, the time displays and a linked video's monitor tell
  // the new cursor: a click into the ruler must show the frame there too.
  if ((flags & 0x2) != 0) {
    if (const auto& tell = GetShellHooks().updateRangeStatus) tell(project, 1);
  }
  if ((flags & 0x1) != 0) RestartPlaybackAtCursor(project, 0);
  return 1;
}

int64_t GetCursorPosition(const ProjektInfo* project) { return project != nullptr ? project->pi_RangeInfo.ri_Left : 0; }

// ---- reading --------------------------------------------------------------------------

int64_t GetUnitAudiblePosition(const AudioOutUnit* unit) { return unit != nullptr ? unit->audiblePosition : 0; }

// count, first and at are in single samples, not frames, so callers multiply by the channel count.
// Returns 1 for success and 0 for failure; a count of 0 succeeds without looking at the sample.
int ReadTrackSamples(AudioOutUnit* unit, int64_t count, SampleInfo* sample, uint8_t* buffer, int64_t first,
                     int64_t at) {
  if (count == 0) return 1;
  if (sample == nullptr || buffer == nullptr || first < 0) return 0;
  const int width = GetBitWidth(sample->si_Bits);
  if (width == 0) return 0;
  const int outBytes = OutputSampleBytes(unit->outputSubformat);
  uint8_t* out = buffer + at * outBytes;
  if ((sample->si_Flags & kSiRam) != 0) {
    const ProjektInfo* p = unit->project;
    if (p != nullptr && p->pi_SourceProject != nullptr && (p->pi_PlayMode & 0x800000) == 0) return 1;
    int64_t index = first, left = count;
    while (left > 0) {
      BlockEntry* block = FindBlockForSample(sample, index);
      if (block == nullptr || block->be_Memory == nullptr || index < block->be_FirstSample) return 0;
      // A block covers [be_FirstSample, be_EndSample), so a request that crosses its end is split.
      // With 300 samples wanted and 100 left in the block, the next pass looks up the block that
      // holds the other 200.
      const int64_t n = std::min(block->be_EndSample - index, left);
      ConvertStored(block->be_Memory + (index - block->be_FirstSample) * width, n, width, sample->si_Bits, false,
                    unit->outputSubformat, out);
      out += n * outBytes;
      index += n;
      left -= n;
    }
    return 1;
  }
  // The disk path reads through a block of its own, kept per thread so that
  // only a larger request than any before allocates.
  thread_local std::vector<uint8_t> temporary;
  const auto bytes = static_cast<std::size_t>(count * width);
  if (temporary.size() < bytes) temporary.resize(bytes + 2048);
  const int64_t got = ReadSampleData(sample, temporary.data(), first * width, static_cast<int64_t>(bytes), false);
  if (got < 0) return 0;
  // A short read (the file ends early, a damaged header) plays silence for
  // the rest, never what the buffer held from an earlier block.
  if (static_cast<std::size_t>(got) < bytes)
    std::memset(temporary.data() + got, width == 1 ? 0x80 : 0, bytes - static_cast<std::size_t>(got));
  // Bytes from disk are taken as unsigned 8-bit, unlike those in RAM, which is why the fill above
  // is 0x80: 128 - 128 gives 0.
  ConvertStored(temporary.data(), count, width, sample->si_Bits, true, unit->outputSubformat, out);
  return 1;
}

// Reads each track from the same source frame to the same buffer frame, and writeFrame moves on
// only when all of them succeeded. renderPosition is left to the caller, who must have set it to
// the lowest frame wanted.
int ReadUnitTracks(AudioOutUnit* unit, int frames, int /*bufferNumber*/) {
  if (frames <= 0) return 1;
  for (int k = 0; k < UnitTrackCount(unit); ++k) {
    SampleInfo* s = TrackOf(unit->project, unit->firstTrack + k);
    const int ch = TrackChannels(s);
    if (!ReadTrackSamples(unit, static_cast<int64_t>(frames) * ch, s, unit->trackBuffers[k],
                          unit->renderPosition * ch, static_cast<int64_t>(unit->writeFrame) * ch)) {
      return 0;
    }
  }
  unit->writeFrame += frames;
  return 1;
}

namespace {
// The frame width of track k in bytes.
int TrackFrameBytes(const AudioOutUnit* unit, int k) {
  return OutputSampleBytes(unit->outputSubformat) * TrackChannels(TrackOf(unit->project, unit->firstTrack + k));
}
}  // namespace

// Zero bytes are silence in the signed integer formats and in float alike, so one memset serves
// them all.
void FillUnitSilence(AudioOutUnit* unit, int frames) {
  if (frames <= 0) return;
  for (int k = 0; k < UnitTrackCount(unit); ++k) {
    const int fb = TrackFrameBytes(unit, k);
    std::memset(unit->trackBuffers[k] + static_cast<std::size_t>(unit->writeFrame) * fb, 0,
                static_cast<std::size_t>(frames) * fb);
  }
  unit->writeFrame += frames;
}

void CopyUnitFrames(AudioOutUnit* unit, int frames, int from, int to) {
  for (int k = 0; k < UnitTrackCount(unit); ++k) {
    const int fb = TrackFrameBytes(unit, k);
    uint8_t* b = unit->trackBuffers[k];
    // Byte by byte from the lowest up, so that a source overlapping the
    // target repeats the range periodically.
    for (int64_t i = 0; i < static_cast<int64_t>(frames) * fb; ++i) b[to * fb + i] = b[from * fb + i];
  }
}

// The mirror of CopyUnitFrames for a source above the target: copying from the highest byte down
// repeats the range towards the front of the buffer. memmove would not repeat it.
void CopyUnitFramesDown(AudioOutUnit* unit, int frames, int from, int to) {
  for (int k = 0; k < UnitTrackCount(unit); ++k) {
    const int fb = TrackFrameBytes(unit, k);
    uint8_t* b = unit->trackBuffers[k];
    for (int64_t i = static_cast<int64_t>(frames) * fb - 1; i >= 0; --i) b[to * fb + i] = b[from * fb + i];
  }
}

// Fills the buffer from writeFrame up to framesThisBuffer. Returns 0 on failure and 2 when the
// last read stops short of the range's end, which lets RenderUnitBuffer correct the position by
// what the resampler consumed. In the other cases it returns 1 and the position set here stands.
int ReadUnitBlockForward(AudioOutUnit* unit, int /*bufferNumber*/, uint8_t* /*block*/) {
  const int n = unit->framesThisBuffer;
  if (unit->endState.load() != 0) {
    FillUnitSilence(unit, n - unit->writeFrame);
    return 1;
  }
  // A reference to the unit's own field, so UpdateUnitPlayRange moves it too, and ReadUnitTracks
  // reads from wherever it points.
  int64_t& pos = unit->renderPosition;
  for (;;) {
    const int64_t remain = unit->playRangeEnd - pos;
    const int want = n - unit->writeFrame;
    // Strictly greater: when exactly the wanted frames remain, the end of the range is handled in
    // this buffer and the position does not stay on the end.
    if (remain > want) {
      if (!ReadUnitTracks(unit, want, 0)) return 0;
      pos += want;
      RecordPlayPositionEvents(unit, pos - n, n);
      return 2;
    }
    if (remain > 0) {
      if (!ReadUnitTracks(unit, static_cast<int>(remain), 0)) return 0;
      RecordPlayPositionEvents(unit, pos, static_cast<int>(remain));
      pos += remain;
    }
    const int rest = n - unit->writeFrame;
    if ((unit->playModeCopy & kPlayIntoRange) != 0) {
      // Cleared before the update, which would otherwise compute the lead-in again instead of the
      // range that follows it.
      unit->playModeCopy &= ~static_cast<int32_t>(kPlayIntoRange);
      if (!UpdateUnitPlayRange(unit, nullptr)) return 0;
    }
    if ((unit->playModeCopy & kPlayOverCut) != 0) {
      // The part before the range played: go on behind it.
      pos = -1;
      // The -1 just stored lies below the new range's start, which makes the update place a
      // forward play exactly on that start.
      unit->playModeCopy = kPlayFromRangeEnd;
      if (!UpdateUnitPlayRange(unit, nullptr)) return 0;
      continue;
    }
    if ((static_cast<uint32_t>(unit->playModeCopy) & kPlayStopMask) != 0) {
      Playback().endOfRange.store(1);
      unit->endState.store(1);
      FillUnitSilence(unit, rest);
      return 1;
    }
    Playback().endOfRange.store(0);
    const int64_t start = unit->playRangeStart;
    const int64_t len = unit->playRangeEnd - start;
    if (len <= 0) return 0;
    pos = start;
    // With 250 frames to fill and a range of 100, loops is 2: 100 frames are read, 150 are copied
    // from them, and the position ends at start + 50, where the next buffer goes on.
    const int64_t loops = rest / len;
    if (loops == 0) {
      if (!ReadUnitTracks(unit, rest, 0)) return 0;
      RecordPlayPositionEvents(unit, start, rest);
      pos += rest;
      return 1;
    }
    // A range shorter than the rest is read once and repeated by copying.
    const int w0 = unit->writeFrame;
    if (!ReadUnitTracks(unit, static_cast<int>(len), 0)) return 0;
    CopyUnitFrames(unit, rest - static_cast<int>(len), w0, w0 + static_cast<int>(len));
    unit->writeFrame = w0 + rest;
    RecordPlayPositionEvents(unit, start, rest);
    pos = start + (rest - loops * len);
    return 1;
  }
}

// Lays the frames out in ascending order; RenderUnitBuffer reverses the composed block later. What
// is to be heard first therefore belongs at the buffer's end, and what follows a wrap or a stop
// belongs at its front. The return values mean the same as in ReadUnitBlockForward.
int ReadUnitBlockBackward(AudioOutUnit* unit, int /*bufferNumber*/, uint8_t* /*block*/) {
  const int n = unit->framesThisBuffer;
  if (unit->endState.load() != 0) {
    FillUnitSilence(unit, n - unit->writeFrame);
    return 1;
  }
  int64_t& pos = unit->renderPosition;
  const int64_t start = unit->playRangeStart, end = unit->playRangeEnd;
  const int64_t avail = pos - start;
  if (avail >= n) {
    RecordPlayPositionEvents(unit, pos, n);
    // Moved down before the read, because ReadUnitTracks reads upwards from the position: at 5000
    // with 512 frames it reads 4488 to 5000.
    pos -= n;
    return ReadUnitTracks(unit, n, 0) ? 2 : 0;
  }
  pos = start;
  RecordPlayPositionEvents(unit, start + avail, static_cast<int>(avail));
  // With 512 frames wanted and 200 left above the start, those 200 go to buffer frames 312 to 512,
  // and frames 0 to 312 are filled from the range's end.
  unit->writeFrame = n - static_cast<int>(avail);
  if (!ReadUnitTracks(unit, static_cast<int>(avail), 0)) return 0;
  const int rest = n - static_cast<int>(avail);
  if ((unit->playModeCopy & kPlayStopAtEnd) != 0) {
    unit->endState.store(1);
    // The silence goes to the front, which becomes the tail once the block is reversed.
    unit->writeFrame = 0;
    FillUnitSilence(unit, rest);
  } else {
    const int64_t len = end - start;
    if (len <= 0) return 0;
    const int64_t loops = rest / len;
    pos = end;
    if (loops == 0) {
      unit->writeFrame = 0;
      RecordPlayPositionEvents(unit, end, rest);
      pos -= rest;
      if (!ReadUnitTracks(unit, rest, 0)) return 0;
    } else {
      // With 250 frames to fill and a range of 100, the range is read into frames 150 to 250 and
      // copied down over 0 to 150. The position ends at end - 50.
      unit->writeFrame = n - static_cast<int>(avail) - static_cast<int>(len);
      pos = end - len;
      if (!ReadUnitTracks(unit, static_cast<int>(len), 0)) return 0;
      pos = end - (rest - loops * len);
      const int fill = rest - static_cast<int>(len);
      CopyUnitFramesDown(unit, fill, static_cast<int>(len), 0);
    }
  }
  if ((unit->playModeCopy & kPlayIntoRange) != 0) {
    unit->playModeCopy &= ~static_cast<int32_t>(kPlayIntoRange);
    if (!UpdateUnitPlayRange(unit, nullptr)) return 0;
  }
  return 1;
}

// With a block given it works on that interleaved block, otherwise on the unit's track buffers. If
// both flags are set, the right channel is the one muted.
void MuteUneditedChannel(const ProjektInfo* project, AudioOutUnit* unit, uint8_t* block) {
  if (project == nullptr || unit == nullptr) return;
  const bool muteRight = (project->pi_Flags2 & kPi2OnlyLeft) != 0;
  const bool muteLeft = (project->pi_Flags2 & kPi2OnlyRight) != 0;
  if (!muteRight && !muteLeft) return;
  const int width = OutputSampleBytes(unit->outputSubformat);
  const int frames = unit->framesPerBuffer;
  if (block == nullptr && UnitTrackCount(unit) == 2 && TrackChannels(TrackOf(project, unit->firstTrack)) == 1) {
    // Two mono channel samples: the muted channel is a buffer of its own;
    // zeroing every other sample of the first one would cut the kept channel.
    std::memset(unit->trackBuffers[muteRight ? 1 : 0], 0, static_cast<std::size_t>(frames) * width);
    return;
  }
  uint8_t* b = block != nullptr ? block : unit->trackBuffers[0];
  if (b == nullptr) return;
  // Left samples have even indices and right ones odd: muting the right of 4 frames clears samples
  // 1, 3, 5 and 7.
  for (int i = muteRight ? 1 : 0; i < 2 * frames; i += 2) std::memset(b + static_cast<std::size_t>(i) * width, 0, width);
}

// Peaks are given on the 16-bit scale whatever the format, so a full negative swing gives 32768. A
// mono block reports its one peak on both sides.
void MeasureBlockPeaks(const uint8_t* block, int frames, int bitsPerSample, int isFloat, int channels, int* left,
                       int* right) {
  int peak[2] = {0, 0};
  const int ch = channels == 2 ? 2 : 1;
  for (int i = 0; i < frames * ch; ++i) {
    int v = 0;
    if (isFloat) {
      float f;
      std::memcpy(&f, block + 4 * i, 4);
      // Float samples may exceed full scale. The limit is the largest float below 2^31, which
      // keeps the conversion to int in range.
      v = static_cast<int>(std::min(std::fabs(f) * 32768.0f, 2147483520.0f));
    } else if (bitsPerSample == 24) {
      // Takes the upper two of the three bytes, the top one carrying the sign: 00 00 C0 becomes
      // 0xC000, or -16384, and counts as 16384.
      v = std::abs(static_cast<int16_t>(block[3 * i + 1] | block[3 * i + 2] << 8));
    } else if (bitsPerSample == 32) {
      int32_t x;
      std::memcpy(&x, block + 4 * i, 4);
      v = std::abs(x >> 16);
    } else {
      int16_t x;
      std::memcpy(&x, block + 2 * i, 2);
      v = std::abs(static_cast<int>(x));
    }
    peak[i % ch] = std::max(peak[i % ch], v);
  }
  *left = peak[0];
  *right = ch == 2 ? peak[1] : peak[0];
}

// samples counts all channels together. Whole frames are swapped, so left stays left, and the
// middle frame of an odd count stays in place. The 8-byte buffer holds the largest frame, two
// channels of four bytes.
void ReverseSampleBlock(int32_t subformat, uint8_t* block, int samples, int channels) {
  if (samples <= 0 || block == nullptr || (channels != 1 && channels != 2)) return;
  const int frameBytes = OutputSampleBytes(subformat) * channels;
  const int frames = samples / channels;
  uint8_t tmp[8];
  for (int i = 0, j = frames - 1; i < j; ++i, --j) {
    std::memcpy(tmp, block + i * frameBytes, frameBytes);
    std::memcpy(block + i * frameBytes, block + j * frameBytes, frameBytes);
    std::memcpy(block + j * frameBytes, tmp, frameBytes);
  }
}

int RenderUnitBuffer(AudioOutUnit* unit, int compose, int /*bufferNumber*/, int /*word1*/, int /*word2*/) {
  ProjektInfo* p = unit != nullptr ? unit->project : nullptr;
  if (p == nullptr) return 0;
  // Arrangements are mixed, not read.
  if (p->pi_Kind == kProjektVirtual) {
    // The ring moves on before the mix, so ringIndex names the buffer being filled.
    if (unit->bufferCount > 0) unit->ringIndex = (unit->ringIndex + 1) % unit->bufferCount;
    const int outputIndex = unit->deviceSlot >= 0 && unit->deviceSlot < 10 ? unit->deviceSlot : -1;
    return MixMultitrackBuffer(unit, outputIndex, 0);
  }
  if (p->pi_Kind != kProjektWave) return 0;
  const int f = unit->framesPerBuffer;
  int n = f;
  unit->writeFrame = 0;
  if (unit->bufferCount > 0) unit->ringIndex = (unit->ringIndex + 1) % unit->bufferCount;
  const int64_t blockStart = unit->renderPosition;

  const auto step = static_cast<int64_t>(GetPlaySpeed() * 65536.0);
  const double inEffect = static_cast<double>(step) / 65536.0;
  g_speedInEffect.store(inEffect);
  const double speed = std::fabs(inEffect);
  // In 16.16 steps the neighbours of 1.0 are about 0.999985 and 1.000015, both outside these
  // limits, so only a step of exactly 65536 in either direction skips the resampler.
  const bool normal = speed >= 0.99999 && speed <= 1.00001;
  // At normal speed the block is composed directly in the ring buffer; otherwise it goes to
  // speedBlock first, and the resampler writes the ring buffer.
  uint8_t* target = normal ? unit->renderTargets[unit->ringIndex] : unit->speedBlock;
  uint32_t absStep = 0;
  int frames = f;
  if (!normal) {
    absStep = SpeedStep(speed);
    const uint32_t fraction = unit->outputSubformat == kOutput16 ? unit->resample16.fraction
                              : unit->outputSubformat == kOutputFloat ? unit->resampleFloat.fraction
                                                                      : unit->resampleWide.fraction;
    // Source frames needed for one output buffer, counting the fraction the resampler still holds.
    // A step of 98304 (1.5) with 512 output frames and no fraction needs 768, so 769 are read.
    frames = static_cast<int>((static_cast<int64_t>(n) * absStep + fraction) >> 16);
    n = frames + 1;  // one more for the interpolation
  }
  unit->framesThisBuffer = n;
  const int composeSamples = static_cast<int>(speed * f * 2 + 4);

  const bool backwards = (p->pi_PlayMode & kPlayBackwards) != 0;
  const int read = backwards ? ReadUnitBlockBackward(unit, 0, target) : ReadUnitBlockForward(unit, 0, target);
  if (read == 0 || target == nullptr) return 0;
  MuteUneditedChannel(p, unit, nullptr);

  if (compose) {
    const int tracks = UnitTrackCount(unit);
    const int width = OutputSampleBytes(unit->outputSubformat);
    SampleInfo* first = TrackOf(p, unit->firstTrack);
    if (tracks == 2 && TrackChannels(first) == 1) {
      // The estimate from the speed carries a small reserve, so it is capped by what was read: at
      // speed 1 with 512 frames it gives 514 pairs and the cap makes it 512.
      const int pairs = std::min(composeSamples / 2, n);
      for (int i = 0; i < pairs; ++i) {
        std::memcpy(target + (2 * i) * width, unit->trackBuffers[0] + i * width, width);
        std::memcpy(target + (2 * i + 1) * width, unit->trackBuffers[1] + i * width, width);
      }
    } else if (tracks == 1) {
      const int ch = TrackChannels(first);
      const auto bytes = std::min<std::size_t>(static_cast<std::size_t>(speed * width * ch * f + 20),
                                               static_cast<std::size_t>(n) * width * ch);
      std::memcpy(target, unit->trackBuffers[0], bytes);
    }
    // Reversed before resampling, so the resampler runs forwards in both directions. Away from
    // normal speed the extra interpolation frame is part of the reversal.
    if (backwards) ReverseSampleBlock(unit->outputSubformat, target, (normal ? f : frames + 1) * unit->channels, unit->channels);
    if (!normal) {
      const int consumed = ResampleInto(unit, target, unit->renderTargets[unit->ringIndex], f * 2, absStep);
      // The reader moved the position by all frames read, the interpolation frame included.
      // Setting it from the frames really consumed keeps the next buffer from skipping source
      // frames.
      if (read == 2) unit->renderPosition = backwards ? blockStart - consumed : blockStart + consumed;
    }
    if ((p->pi_Flags & kPiPlayMono) != 0 && unit->outputSubformat == kOutput16) {
      SumToMono16(reinterpret_cast<int16_t*>(unit->renderTargets[unit->ringIndex]), unit->bufferBytes / 2);
    }
  }
  // The analysers take the rendered block in the unit's own format, at
  // the position it was rendered for (they read it once it is heard).
  if (Playback().bounceState.load() == 0) {
    (void)FeedVisualisation(unit, reinterpret_cast<const float*>(unit->renderTargets[unit->ringIndex]), f, -1, 0,
                            static_cast<int32_t>(blockStart), static_cast<int32_t>(blockStart >> 32),
                            unit->outputSubformat, nullptr);
  }
  // What is rendered ends here; the next buffer follows on from it.
  unit->audiblePosition = unit->renderPosition;
  return 1;
}

// ---- play-position events ---------------------------------------------------------------

void RecordPlayPositionEvents(AudioOutUnit* unit, int64_t position, int frames) {
  if (unit == nullptr || !unit->lead || unit->deviceId == -1 || Playback().bounceState.load() != 0) return;
  // A position before the range belongs to the end of the previous pass: in a range of 1000 to
  // 5000, 900 becomes 4900.
  if (position < unit->playRangeStart) position += unit->playRangeEnd - unit->playRangeStart;
  if (frames < 5) return;
  // Spreads up to 16 events over the block: 1600 frames give one event every 100. Blocks under 100
  // frames get a single event, and those under 5 have already been left out.
  int step = frames / 16, slots = 16;
  if (frames < 100) {
    step = frames;
    slots = 1;
  }
  const double s = GetUnitSpeed(unit);
  const double a = std::fabs(s);
  // Source frames turned into output frames: a step of 100 at speed 2 takes 50 on the output
  // clock. Speed 0 is kept out of the division.
  int clockStep = s != 0.0 ? static_cast<int>(step / s) : 0;
  if (a <= 0.2) slots /= 2;
  if (a <= 0.1) slots /= 2;
  if (a <= 0.05) {
    step = 0;
    clockStep = 0;
    slots = 1;
  }
  const int64_t dir = s > 0 ? 1 : -1;
  for (int i = 0; i < slots; ++i) {
    position += dir * step;
    // The clock advances before the push, because PushPlayPositionEvent stamps the entry with its
    // current value. Playing backwards, both clock and position count down.
    Playback().outputClock.fetch_add(dir * std::abs(clockStep));
    PushPlayPositionEvent(position);
  }
}

void PushPlayPositionEvent(int64_t position) {
  if (SysBase == nullptr) return;
  ListAccess access(1, kListIndexPeakPools);
  if (!access.Held()) return;
  // Drops the oldest entries while there are more than kMaxEvents, before the new one is added, so
  // the list stays bounded even if nobody takes events from it. A null head ends the loop even if
  // the count is still high.
  while (SysBase->sb_OutputEventCount > kMaxEvents) {
    ListNode* oldest = ListRemHead(&SysBase->sb_OutputEvents, &SysBase->sb_OutputEventCount);
    if (oldest == nullptr) break;
    FreePeakPositionListEntry(reinterpret_cast<PeakPositionListEntry*>(oldest), 0);
  }
  PeakPositionListEntry* e = CreatePeakPositionListEntry(__FILE__, __LINE__, 0);
  if (e == nullptr) return;
  // Pairs the output clock with the project position reached at that moment; the mark identifies
  // the entry as a play-position event.
  e->words[0] = Playback().outputClock.load();
  e->words[1] = position;
  e->marks[1] = kPlayPositionEventMark;
  ListAddTail(&SysBase->sb_OutputEvents, &e->node, &SysBase->sb_OutputEventCount, -1);
}

}  // namespace rx
