#include "effects/tempo/multi_process.h"

#include <algorithm>
#include <array>

#include "effects/compute/grain_helpers.h"
#include "engine/core/diagnostic_trace.h"

namespace rx::tempo {

namespace {

// Segments started per block at most, so a block always ends.
constexpr int kMaxSegmentsPerBlock = 400;

int64_t Stretched(int64_t length, double ratio) { return RoundToInt(static_cast<double>(length) * ratio, 0.5); }

// Where a segment is cut for a position: `lead` frames before it, the
// stream's start and the far unset end staying where they are.
int64_t CutBefore(int64_t position, int32_t lead) {
  if (lead <= 0 || position <= lead || position >= kUnsetPosition) return position;
  return position - lead;
}

// The positions a segment starting at `start` may see: those up to the
// horizon, so the cut does not depend on how far the input was read.
int32_t VisiblePositions(const MultiProcessJob& job, int64_t start) {
  int32_t n = 0;
  while (n < job.count && job.positions[n] != 0 && job.positions[n] <= start + kPositionHorizon) ++n;
  return n;
}

// Runs every running segment slot up to blockEnd; the result of the last
// one that was not kGrainAdded, else kGrainAdded.
int RunSegmentSlots(const MultiProcessJob& job, ProcessSlots& slots, int64_t blockEnd) {
  int result = kGrainAdded;
  // In the order the segments started: a segment finds the last grain of
  // the one before laid already, to join it in phase.
  std::array<int, kProcessSlotCount> order;
  int running = 0;
  for (int i = 0; i < kProcessSlotCount; ++i) {
    const ProcessSlot& slot = slots.slot(i);
    if (slot.inUse == 1 && slot.kind == kSubProcessKind && !slot.done) order[static_cast<size_t>(running++)] = i;
  }
  std::sort(order.begin(), order.begin() + running,
            [&](int a, int b) { return slots.slot(a).sequence < slots.slot(b).sequence; });
  for (int k = 0; k < running; ++k) {
    const int i = order[static_cast<size_t>(k)];
    ProcessSlot& slot = slots.slot(i);
    int r = kGrainAdded;
    if (job.markerStates && job.prepareSlot && !job.prepareSlot(job.user, i)) {
      r = kGrainNoMemory;
    } else if (job.markerStates) {
      r = MarkerStretchSlot(*job.slice.grains, job.slice.source, job.slice.ratio, blockEnd, job.frameQuality, &slot,
                            &job.markerStates[i]);
    } else {
      SliceJob slice = job.slice;
      slice.grainLength = slot.grainLength > 0 ? slot.grainLength : job.slice.grainLength;
      r = SliceStretchBlock(slice, &slot, blockEnd, false);
    }
    if (r != kGrainAdded) result = r;
  }
  return result;
}

}  // namespace

int MultiProcessBlock(const MultiProcessJob& job, ProcessSlots& slots, MultiProcessState* st, int64_t blockEnd,
                      bool first) {
  if (!st) return kGrainNoMemory;
  const double x = job.slice.ratio;
  if (first) {
    *st = MultiProcessState{};
    slots.SetMultiProcessEnd(kUnsetPosition);
  }
  int result = kGrainAdded;
  for (int n = 0; n < kMaxSegmentsPerBlock && st->write < blockEnd; ++n) {
    const int64_t from = st->cursor.position;
    if (job.lookAhead) job.lookAhead(job.user, from + kPositionHorizon);
    int64_t s = 0, e = 0;
    const int type = NextSegment(job.positions, VisiblePositions(job, from), &st->cursor, kUnsetPosition,
                                 kDefaultSegmentLength, &s, &e);
    s = CutBefore(s, job.onsetLead);
    e = CutBefore(e, job.onsetLead);
    const int64_t g = e - s;
    if (g < 1) break;
    const int64_t outputEnd = st->write + Stretched(g, x);
    if (type == kSegmentContinuesDefault || type == kSegmentDefaultOn) {
      // The run ends at a real position; while it goes on it has no end.
      if (st->run >= 0 && type == kSegmentContinuesDefault) {
        ProcessSlot& run = slots.slot(st->run);
        run.segmentEnd = run.limit = e;
        run.outputEnd = outputEnd;
        run.endOfRun = false;
        st->run = -1;
      }
      st->write = outputEnd;
      continue;
    }
    // A plain segment ends a default run that is still open.
    if (st->run >= 0) {
      ProcessSlot& run = slots.slot(st->run);
      run.segmentEnd = run.limit = s;
      run.outputEnd = st->write;
      run.endOfRun = false;
      st->run = -1;
    }
    int index = slots.AllocProcessSlot();
    if (index == kNoFreeSlot) {
      // Every slot busy: many short segments start in one block. The
      // running ones are carried up to the block end now, as they would be
      // after the dispatch, and those done make room; leaving the segment
      // out would be a hole in the output.
      if (const int r = RunSegmentSlots(job, slots, blockEnd); r != kGrainAdded) result = r;
      slots.FinishProcessSlots();
      index = slots.AllocProcessSlot();
    }
    if (index == kNoFreeSlot) {
      // Segments that really overlap hold every slot: this one is left
      // out (traced), the next one keeps its place and processing goes on.
      rx::EmptyHandler0(rx::kEngineTraceLevel, 0, 0, "Alle Prozesse belegt");
      ++st->skipped;
      result = kNoFreeSlot;
      st->write = outputEnd;
      continue;
    }
    ProcessSlotStart start;
    start.segmentStart = s;
    start.segmentEnd = e;
    start.limit = e;
    start.firstPosition = s;
    start.firstOutput = st->write;
    start.kind = kSubProcessKind;
    if (type == kSegmentNewDefault) {
      // The run's end is open until a position ends it.
      start.segmentEnd = start.limit = kUnsetPosition;
      start.endOfRun = true;
      start.outputEnd = kUnsetPosition;
      start.grainLength = job.shortGrain;
      st->run = index;
      slots.SetMultiProcessEnd(st->write);
    } else {
      start.outputEnd = outputEnd;
      int32_t grain = job.longGrain;
      // A grain never longer than a shrunk segment, and room for one
      // splice in a stretched one.
      if (x < 1.0) grain = static_cast<int32_t>(std::min<int64_t>(grain, g));
      if (x > 1.0 && g - grain < 1000) grain = static_cast<int32_t>(g - 1000 > 0 ? g - 1000 : (1000 - g) / 2);
      start.grainLength = std::max(grain, 1);
    }
    slots.StartProcessSlot(index, start);
    ProcessSlot& slot = slots.slot(index);
    slot.restart = true;  // its stretch starts at its first position
    // The very start of the stream comes in at once; later segments cross
    // into the one before.
    slot.leadingTransition = st->write == 0 ? 0 : slot.grainLength;
    st->write = outputEnd;
  }
  if (const int r = RunSegmentSlots(job, slots, blockEnd); r != kGrainAdded) result = r;
  return result;
}

}  // namespace rx::tempo
