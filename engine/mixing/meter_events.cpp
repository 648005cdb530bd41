/*
 * Cuts a stereo block into short pieces, measures the peaks of each and, when an analyser asks,
 * the sums of squares, and appends the results to a shared queue in SysBase. PostBlockMeterEvents
 * drives this: it picks the piece length, measures, advances the time stamp and hands each piece
 * to PostMeterEvent, which gives up rather than wait for the queue's lock. Both sample formats are
 * brought to the 16-bit scale, so a reader need not know the engine format. The peak hold is
 * separate state, kept in atomics without a lock.
 */
#include "engine/mixing/meter_events.h"

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/playback/dither.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/storage/systembase.h"

namespace rx {

namespace {

// The event's fields laid into the entry's words after its links.
struct EventWords {
  int64_t time;
  // pad fills the four 32-bit words to 16 bytes, so the doubles start at byte 24 with no hidden
  // gap.
  int32_t track, peakLeft, peakRight, pad;
  double energyLeft, energyRight;
  int32_t frames, pad2;
};
// The copies below start at words and count on marks for the rest, so a field added here that no
// longer fits stops the build.
static_assert(sizeof(EventWords) <= sizeof(PeakPositionListEntry::words) + sizeof(PeakPositionListEntry::marks));

// While this is null, PostBlockMeterEvents measures no energies.
std::atomic<bool (*)()> g_wantsEnergy{nullptr};

// The peak hold: written by the mixing thread, read by the user-interface
// thread; each word is read whole.
std::atomic<float> g_holdLevel[2] = {-100.0f, -100.0f};
// -1 stands for no peak held since the last reset.
std::atomic<int64_t> g_holdPosition[2] = {-1, -1};
std::atomic<float> g_holdFurther[4] = {-100.0f, -100.0f, -100.0f, -100.0f};

}  // namespace

void WriteMeterEvent(PeakPositionListEntry* entry, const MeterEventFields& f) {
  if (!entry) return;
  EventWords w;
  // Loaded first so that pad and pad2, which no event field fills, go back with the values they
  // had.
  std::memcpy(&w, entry->words, sizeof w);
  w.time = f.time;
  w.track = f.track;
  w.peakLeft = f.peakLeft;
  w.peakRight = f.peakRight;
  w.energyLeft = f.energyLeft;
  w.energyRight = f.energyRight;
  w.frames = f.frames;
  std::memcpy(entry->words, &w, sizeof w);
}

MeterEventFields ReadMeterEvent(const PeakPositionListEntry* entry) {
  MeterEventFields f{};
  if (!entry) return f;
  EventWords w;
  std::memcpy(&w, entry->words, sizeof w);
  f.time = w.time;
  f.track = w.track;
  f.peakLeft = w.peakLeft;
  f.peakRight = w.peakRight;
  f.energyLeft = w.energyLeft;
  f.energyRight = w.energyRight;
  f.frames = w.frames;
  return f;
}

int ReserveMeterEvents() {
  RecordPools* pools = ActivePools();
  if (!SysBase || !pools) return 0;
  const int32_t wanted = kMeterEventLimit + 1;
  // Queued events count as well as free ones: with 14000 free and 1000 queued the sum is one short
  // of 15001, so another pool is created.
  while (CounterRead(&pools->pp[0].freeCount) + CounterRead(&SysBase->sb_OutputEventCount) < wanted)
    if (!CreatePPPool(0)) return 0;
  return 1;
}

PeakPositionListEntry* PostMeterEvent(AudioOutUnit*, int64_t time, int32_t peakLeft, int32_t peakRight, int32_t track,
                                      double energyLeft, double energyRight, int32_t frames) {
  if (!SysBase) return nullptr;
  // Only tried: the mixing thread never waits for the display reading the
  // queue. An event that finds it held is left out (the meters miss that
  // piece of one block, the sound nothing).
  ListAccess lock(1, kListIndexPeakPools, LockWait::kNever);
  if (!lock.Held()) return nullptr;
  // The queue keeps the newest 15000 events: a display that stopped
  // reading must not make it grow.
  if (CounterRead(&SysBase->sb_OutputEventCount) >= kMeterEventLimit) {
    // Runs before the new event is appended, so a full queue goes from 15000 to 14999 and back to
    // 15000.
    ListNode* oldest = ListRemHeadLocked(&SysBase->sb_OutputEvents, &SysBase->sb_OutputEventCount, -1);
    if (oldest) FreePeakPositionListEntry(reinterpret_cast<PeakPositionListEntry*>(oldest), 0);
  }
  PeakPositionListEntry* e = CreatePeakPositionListEntry(__FILE__, __LINE__, 0);
  if (!e) return nullptr;
  WriteMeterEvent(e, {time, track, peakLeft, peakRight, energyLeft, energyRight, frames});
  ListAddTail(&SysBase->sb_OutputEvents, &e->node, &SysBase->sb_OutputEventCount, -1);
  return e;
}

// Aims at pieces of 100 to 199 frames, and for blocks from 1600 frames on lets the piece grow
// instead. 512 frames give 512 / 5 = 102, so five full pieces and a last one of 2; 2048 give 128.
// A positive count gives at least 1, which the loop in PostBlockMeterEvents needs to advance.
int32_t MeterPieceFrames(int32_t frames) {
  if (frames < 100) return frames;
  if (frames < 1600) return frames / (frames / 100);
  return frames / 16;
}

void MeasureStereoPeaks16(const int16_t* block, int32_t frames, int32_t* leftPeak, int32_t* rightPeak) {
  if (!block || !leftPeak || !rightPeak) return;
  // The search starts from the caller's values, so a peak can be gathered over several calls; they
  // must be set to 0 first to get the peak of one block alone.
  int32_t l = *leftPeak, r = *rightPeak;
  for (int32_t i = 0; i < frames; ++i) {
    // The magnitude is taken in 32 bits, so -32768 becomes 32768 without overflow and is then cut
    // to 32767.
    const int32_t a = std::min(std::abs(static_cast<int32_t>(block[2 * i])), 32767);
    const int32_t b = std::min(std::abs(static_cast<int32_t>(block[2 * i + 1])), 32767);
    l = a > l ? a : l;
    r = b > r ? b : r;
  }
  *leftPeak = l;
  *rightPeak = r;
}

void MeasureStereoPeaksFloat(const float* block, int32_t frames, int32_t* leftPeak, int32_t* rightPeak) {
  if (!block || !leftPeak || !rightPeak || frames < 2) return;
  // The running peaks move to the float scale for the comparisons: 16384 is compared as 0.5.
  float l = static_cast<float>(*leftPeak) / 32768.0f, r = static_cast<float>(*rightPeak) / 32768.0f;
  for (int32_t i = 0; i < frames; ++i) {
    // NaN fails the comparisons and is left out.
    const float a = std::fabs(block[2 * i]), b = std::fabs(block[2 * i + 1]);
    l = a > l ? a : l;
    r = b > r ? b : r;
  }
  // Far beyond full scale (or infinite) the meter shows a clip, not a
  // wrapped integer.
  *leftPeak = static_cast<int32_t>(std::min(l, 65536.0f) * 32768.0f);
  *rightPeak = static_cast<int32_t>(std::min(r, 65536.0f) * 32768.0f);
}

void MeasureStereoPeaks(const void* block, int32_t frames, int32_t* leftPeak, int32_t* rightPeak) {
  if (EngineSampleFormat() == kEngineFloat)
    MeasureStereoPeaksFloat(static_cast<const float*>(block), frames, leftPeak, rightPeak);
  else
    MeasureStereoPeaks16(static_cast<const int16_t*>(block), frames, leftPeak, rightPeak);
}

void SumSquares16(const int16_t* block, int32_t frames, double* outLeft, double* outRight) {
  double l = 0.0, r = 0.0;
  for (int32_t i = 0; block && i < frames; ++i) {
    l += static_cast<double>(block[2 * i]) * block[2 * i];
    r += static_cast<double>(block[2 * i + 1]) * block[2 * i + 1];
  }
  // Dividing here and multiplying in SumSquaresFloat give one scale: a sample of 16384 adds 16384
  // * 16384 / 32768 = 8192, and the same level as float, 0.5, adds 0.25 * 32768 = 8192. This is a
  // sum, not a mean, so the event carries the frame count too.
  if (outLeft) *outLeft = l / 32768.0;
  if (outRight) *outRight = r / 32768.0;
}

void SumSquaresFloat(const float* block, int32_t frames, double* outLeft, double* outRight) {
  double l = 0.0, r = 0.0;
  // A null block skips the loop and reports 0 for both channels.
  for (int32_t i = 0; block && i < frames; ++i) {
    l += static_cast<double>(block[2 * i]) * block[2 * i];
    r += static_cast<double>(block[2 * i + 1]) * block[2 * i + 1];
  }
  if (outLeft) *outLeft = l * 32768.0;
  if (outRight) *outRight = r * 32768.0;
}

int PostBlockMeterEvents(AudioOutUnit* unit, const void* buffer, int32_t offset, int32_t frames, int32_t* peakLeft,
                         int32_t* peakRight, int32_t track, int64_t timeShift, PlayListEntry*, int wantEnergy) {
  if (Playback().bounceState.load() != 0 || !buffer || frames <= 0) return 0;
  // Loaded once, so the test and the call use the same pointer even if SetAnalyserWantsEnergy
  // stores another in between.
  bool (*wants)() = g_wantsEnergy.load();
  const bool energies = wantEnergy && wants && wants();
  const bool isFloat = EngineSampleFormat() == kEngineFloat;
  const int32_t frameBytes = isFloat ? 8 : 4;
  const int32_t h = MeterPieceFrames(frames);
  // Without a unit the time stays at kMeterNoTime for the whole block.
  int64_t time = unit ? unit->renderedTotal - timeShift : kMeterNoTime;
  const double speed = GetPlaySpeed();
  int raisedAt = 0;
  const auto* base = static_cast<const uint8_t*>(buffer) + static_cast<int64_t>(offset) * frameBytes;
  for (int32_t at = 0; at < frames; at += h) {
    const int32_t n = std::min(h, frames - at);
    const void* piece = base + static_cast<int64_t>(at) * frameBytes;
    int32_t l = 0, r = 0;
    MeasureStereoPeaks(piece, n, &l, &r);
    // Strictly greater, so a later piece of equal level leaves raisedAt on the earlier one.
    // raisedAt counts from the start of the measured range, without offset, and is 0 when nothing
    // rose.
    if (peakLeft && l > *peakLeft) {
      *peakLeft = l;
      raisedAt = at;
    }
    if (peakRight && r > *peakRight) {
      *peakRight = r;
      raisedAt = at;
    }
    double el = 0.0, er = 0.0;
    int32_t measured = 0;
    if (energies) {
      if (isFloat)
        SumSquaresFloat(static_cast<const float*>(piece), n, &el, &er);
      else
        SumSquares16(static_cast<const int16_t*>(piece), n, &el, &er);
      measured = n;
    }
    // The time counts device frames, so it grows in both directions.
    if (speed != 0.0 && time > kMeterNoTime) time += std::llabs(static_cast<int64_t>(h / speed));
    if (speed != 0.0) PostMeterEvent(unit, time, l, r, track, el, er, measured);
  }
  return raisedAt;
}

MasterPeakHold GetPeakHold() {
  MasterPeakHold h;
  h.levelLeft = g_holdLevel[0].load();
  h.levelRight = g_holdLevel[1].load();
  h.positionLeft = g_holdPosition[0].load();
  h.positionRight = g_holdPosition[1].load();
  for (int i = 0; i < 4; ++i) h.further[i] = g_holdFurther[i].load();
  return h;
}

void ResetPeakHold() {
  for (auto& l : g_holdLevel) l.store(-100.0f);
  for (auto& f : g_holdFurther) f.store(-100.0f);
  for (auto& p : g_holdPosition) p.store(-1);
}

void UpdatePeakHold(int32_t peakLeft, int32_t peakRight, AudioOutUnit* unit, int32_t offset) {
  const int32_t peaks[2] = {peakLeft, peakRight};
  const int64_t at = (unit ? unit->audiblePosition : 0) + offset;
  for (int c = 0; c < 2; ++c) {
    // The factor is 1 / 32767, so a peak of 32767 gives about 0 dB and 16384 about -6. The added
    // 0.1 keeps the logarithm finite: a peak of 0 gives about -110 dB, which is below the reset
    // level of -100, so silence sets no position.
    const float level = 20.0f * std::log10((static_cast<float>(peaks[c]) + 0.1f) * 3.051851e-05f);
    // A repeated equal level keeps the position where it was first reached.
    if (level > g_holdLevel[c].load()) {
      g_holdLevel[c].store(level);
      g_holdPosition[c].store(at);
    }
  }
}

void SetAnalyserWantsEnergy(bool (*wants)()) { g_wantsEnergy.store(wants); }

}  // namespace rx
