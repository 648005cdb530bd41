/*
 * Keeps a fixed table of slots that AllocProcessSlot searches, StartProcessSlot fills and
 * FinishProcessSlots hands back, while two setters fill in segment ends that become known later.
 * The second half thins detected onsets: UpdateGridPositions picks those not yet looked at, passes
 * them through FilterBeatGrid into a ring and lays the ring out oldest first. Both halves carry
 * state from call to call, so onsets have to arrive in ascending order.
 */
#include "effects/tempo/process_slots.h"

#include <algorithm>
#include <cmath>

#include "effects/compute/grain_helpers.h"
#include "engine/core/diagnostic_trace.h"

namespace rx::tempo {

namespace {

// Half away from zero, as the output positions of the stretch modes round.
int64_t NearestPosition(double x) { return RoundToInt(x, 0.5); }

}  // namespace

// The template is copied whole, inUse included, so a template marked running leaves
// AllocProcessSlot nothing to hand out.
void ProcessSlots::InitProcessSlots(const ProcessSlot& slotTemplate) {
  for (int i = 0; i < kProcessSlotCount; ++i) {
    ProcessSlot& s = slots_[static_cast<size_t>(i)];
    s = slotTemplate;
    s.firstPosition = slotTemplate.segmentEnd;
    s.firstOutput = slotTemplate.segmentStart;
    s.index = i;
  }
  sequence_ = 0;
  multiProcessEnd_ = kUnsetPosition;
  lastSlotTaken_ = 0;
}

void ProcessSlots::ClearProcessSlots() {
  for (int i = 0; i < kProcessSlotCount; ++i) {
    slots_[static_cast<size_t>(i)] = ProcessSlot{};
    slots_[static_cast<size_t>(i)].index = i;
  }
  sequence_ = 0;
  multiProcessEnd_ = kUnsetPosition;
  lastSlotTaken_ = 0;
}

// Only searches: the slot stays free until StartProcessSlot marks it, so two calls in a row answer
// the same index.
int ProcessSlots::AllocProcessSlot() {
  for (int i = 0; i < kProcessSlotCount; ++i) {
    if (slots_[static_cast<size_t>(i)].inUse != 0) continue;
    if (i == kProcessSlotCount - 1) {
      ++lastSlotTaken_;
      rx::EmptyHandler0(rx::kEngineTraceLevel, 0, 0, "19 Prozesse reichen nicht");
    }
    return i;
  }
  return kNoFreeSlot;
}

bool ProcessSlots::StartProcessSlot(int index, const ProcessSlotStart& start) {
  if (index < 0 || index >= kProcessSlotCount) {
    rx::EmptyHandler0(rx::kEngineTraceLevel, 0, 0, "Prozessindex zu gross");
    return false;
  }
  ProcessSlot& s = slots_[static_cast<size_t>(index)];
  if (s.inUse != 0) {
    rx::EmptyHandler0(rx::kEngineTraceLevel, 0, 0, "Prozess schon belegt");
    return false;
  }
  // Wipes what the previous segment left behind, such as done, restart and the splice cycle,
  // before the new values go in.
  s = ProcessSlot{};
  s.segmentStart = start.segmentStart;
  s.segmentEnd = start.segmentEnd;
  s.limit = start.limit;
  s.firstPosition = start.firstPosition;
  s.firstOutput = start.firstOutput;
  s.readPosition = start.firstPosition;
  s.writePosition = start.firstOutput;
  s.outputEnd = start.outputEnd;
  s.grainLength = start.grainLength;
  s.kind = start.kind;
  s.endOfRun = start.endOfRun;
  s.spectral = start.spectral;
  s.firstGrain = true;
  s.inUse = 1;
  s.index = index;
  s.sequence = ++sequence_;
  return true;
}

void ProcessSlots::FinishProcessSlots() {
  for (ProcessSlot& s : slots_) {
    // SliceStepPlain holds a sub-process's read position below segmentEnd, so a slot it drives is
    // freed through done. Slots of other kinds are never freed here.
    if (s.inUse == 1 && s.kind == kSubProcessKind && (s.readPosition >= s.segmentEnd || s.done)) s.inUse = 0;
  }
}

void ProcessSlots::ResetProcessSlots(bool doneOnly) {
  for (ProcessSlot& s : slots_) {
    if (doneOnly) {
      s.done = false;
    } else {
      s.endGrain[0] = s.endGrain[1] = false;
      // SliceStretchBlock acts on this at its next call and rewinds the slot to firstPosition and
      // firstOutput.
      s.restart = true;
    }
  }
}

bool ProcessSlots::AnySlotDone() const {
  return std::any_of(slots_.begin(), slots_.end(), [](const ProcessSlot& s) { return s.done; });
}

int64_t ProcessSlots::ProcessSlotsMaxWrite() const {
  int64_t most = 0;
  // Free slots count too: finishing one leaves its writePosition standing until the slot is
  // started again or cleared.
  for (const ProcessSlot& s : slots_) most = std::max(most, s.writePosition);
  return most;
}

int64_t ProcessSlots::ProcessSlotsMaxPending() const {
  int64_t most = 0;
  for (const ProcessSlot& s : slots_) {
    if (s.inUse != 1 || s.done) continue;
    // Without this choice the unset marker itself would be taken for a huge stretch still to read.
    const int64_t end = s.segmentEnd == kUnsetPosition ? s.limit : s.segmentEnd;
    most = std::max(most, end - s.readPosition);
  }
  return most;
}

void ProcessSlots::SetSlotsOutputEnd(int64_t end, int64_t limit, double ratio, int64_t snap) {
  for (ProcessSlot& s : slots_) {
    if (!s.endOfRun) continue;
    s.segmentEnd = end;
    s.limit = limit;
    int64_t out = NearestPosition(static_cast<double>(end) * ratio);
    // With end 1000, ratio 1.5 and snap 1502, the computed 1500 becomes 1502, so rounding leaves
    // no gap of a frame or two.
    if (std::llabs(out - snap) <= 2) out = snap;
    s.outputEnd = out;
  }
}

void ProcessSlots::SetSlotsEndFromMarker(int64_t position, double ratio) {
  // Written as a negation so that NaN is turned away along with zero and negative ratios.
  if (!(ratio > 0.0)) return;
  for (ProcessSlot& s : slots_) {
    if (s.segmentEnd != kUnsetPosition || !s.done) continue;
    s.segmentEnd = position;
    s.outputEnd = NearestPosition(static_cast<double>(position) / ratio);
  }
  if (multiProcessEnd_ == kUnsetPosition) multiProcessEnd_ = NearestPosition(static_cast<double>(position) * ratio);
}

int FilterBeatGrid(BeatGridRing* ring, const DetectedOnset* onsets, int count, int64_t after, double bpm,
                   int32_t sampleRate, int64_t limit) {
  if (!ring || !onsets || count <= 0 || !(bpm > 0.0) || sampleRate <= 0) return 0;
  // At 120 bpm and 48000 Hz a beat is 24000 frames; an onset at 12600 lies 600 from the half beat
  // and fits, one at 13000 misses every mark.
  const double beat = 60.0 * sampleRate / bpm;
  // Distances to the beat, the half, a third, a quarter and three quarters.
  struct Mark {
    double fraction;
    double window;
  };
  constexpr Mark kMarks[] = {{0.0, 900}, {0.5, 750}, {0.33, 600}, {0.25, 600}, {0.75, 600}};
  int taken = 0;
  for (int n = 0; n < count; ++n) {
    const DetectedOnset& d = onsets[n];
    if (d.position <= after) continue;
    bool fits = d.strength > 1000.0 || d.weight > 10.0 || ring->lastPosition < 0;
    // The grid is anchored at stream position 0 and walked from there for each onset, so the work
    // grows with the position. For an onset that fits nowhere, the break below is what ends the
    // loop.
    for (int64_t j = 0; !fits; ++j) {
      const double at = static_cast<double>(j) * beat;
      if (at > static_cast<double>(d.position) + 50000.0 || at > static_cast<double>(limit)) break;
      for (const Mark& m : kMarks) {
        if (std::fabs(static_cast<double>(d.position) - (at + m.fraction * beat)) <= m.window) fits = true;
      }
    }
    if (!fits) continue;
    const bool close = ring->lastPosition >= 0 && d.position - ring->lastPosition <= 4999;
    if (close) {
      // A close follower stands in for the last one only when as strong.
      if (d.strength * 1.3 < ring->lastStrength || d.weight * 4.0 < ring->lastWeight) continue;
      // The entry before next, wrapping from 0 to 99. A replacement moves neither next nor the
      // count taken.
      const int32_t last = (ring->next + BeatGridRing::kLength - 1) % BeatGridRing::kLength;
      ring->positions[static_cast<size_t>(last)] = d.position;
    } else {
      ring->positions[static_cast<size_t>(ring->next)] = d.position;
      ring->next = (ring->next + 1) % BeatGridRing::kLength;
      ++taken;
    }
    ring->lastPosition = d.position;
    ring->lastStrength = d.strength;
    ring->lastWeight = d.weight;
  }
  return taken;
}

void UpdateGridPositions(GridPositions* grid, const int64_t* onsets, const float* strengths, int32_t length,
                         double beatFrames, int32_t sampleRate) {
  if (!grid || !onsets || length <= 0) return;
  DetectedOnset fresh[BeatGridRing::kLength];
  int count = 0;
  // Takes at most one ring's worth per call; later onsets stay beyond takenUpTo and are picked up
  // by the next call.
  for (int32_t i = 0; i < length && onsets[i] != 0 && count < BeatGridRing::kLength; ++i) {
    if (onsets[i] <= grid->takenUpTo) continue;
    fresh[count++] = DetectedOnset{onsets[i], strengths ? static_cast<double>(strengths[i]) : 0.0, 0.0};
  }
  if (count == 0) return;
  BeatGridRing& ring = grid->accepted;
  // A beat of 24000 frames at 48000 Hz is passed as 120 bpm, which the filter turns back into
  // 24000. The weight is 0 here, so only strength, or being first, lets an onset past the grid.
  if (beatFrames > 0.0 && sampleRate > 0) {
    // The filter's beat is 60 x rate / bpm frames.
    (void)FilterBeatGrid(&ring, fresh, count, grid->takenUpTo, 60.0 * sampleRate / beatFrames, sampleRate,
                         kUnsetPosition);
  } else {
    for (int n = 0; n < count; ++n) {
      ring.positions[static_cast<size_t>(ring.next)] = fresh[n].position;
      ring.next = (ring.next + 1) % BeatGridRing::kLength;
      ring.lastPosition = fresh[n].position;
      ring.lastStrength = fresh[n].strength;
      ring.lastWeight = fresh[n].weight;
    }
  }
  // Moves past rejected onsets as well, so none is tested twice. It must follow the filter, which
  // skips everything up to the old value.
  grid->takenUpTo = fresh[count - 1].position;
  // Oldest first: from the next place to write, round the ring.
  int32_t k = 0;
  // Until the ring has wrapped, the places from next onwards are still 0 and are skipped.
  for (int32_t i = 0; i < BeatGridRing::kLength; ++i) {
    const int64_t p = ring.positions[static_cast<size_t>((ring.next + i) % BeatGridRing::kLength)];
    if (p != 0) grid->ordered[static_cast<size_t>(k++)] = p;
  }
  // A full ring leaves no closing 0, so readers must also stop at kLength.
  for (; k < BeatGridRing::kLength; ++k) grid->ordered[static_cast<size_t>(k)] = 0;
}

}  // namespace rx::tempo
