#pragma once
// The polyphase converter's kernel, split into its L phases: Row(p) holds
// the taps values that weigh the history for outputs at phase p, reversed
// (oldest history value first) so that each output is one contiguous inner
// product. Rows are padded with zeros to a multiple of kPolyphaseRowStep,
// the vector paths' step; the values begin on a 64-byte line. They lie in the
// order of consecutive outputs, whose phases step by M mod L (the row of
// phase (p + M) mod L right behind that of p), not in the order of phases:
// the rows that a run of consecutive outputs weighs together are then one
// stretch of memory, and the next run's follow on, which the processor's
// fetching from its second-level cache follows better than rows many
// kilobytes apart (a 1024-tap row is 4 KB). Where the path in use at the
// design has the kernel of several rows over shared windows
// (PolyphaseDotRowsFast), the row of output o begins o x stride + o M / L
// values in: as far into its line as the input its output follows in the
// period (output o of a stream from phase 0 follows input o M / L) lies into
// one, with gaps of zeros of each output's step in inputs between rows. The
// kernel reads each row at the window's position less the row's lead, its
// input less the first row's, so that with the windows moved back to the
// first row's line every row's vectors fall on whole lines (a vector
// across two lines costs the first-level cache two reads, and six rows of
// such vectors a step outrun it); elsewhere row o begins at o x stride.
// The layout changes no sum. One table serves
// every converter and channel of the same L, M and taps at once: a 1024-tap
// design for 44.1 -> 48 kHz is 640 KB, and several converters at once
// (the tempo engine's stage, a bounce, sample copies) would each hold one.
//
// Tables are immutable once made, so any thread may read one it holds.
#include <cstdint>
#include <memory>

// Room a table keeps beside its rows for the gaps between them: the gaps
// of a design add up to less than M.
inline constexpr int kPolyphaseTableGapRoom = 1280;

struct PolyphaseTable {
  int L = 0;
  int M = 0;
  int taps = 0;
  int stride = 0;  // floats a row is read in: taps rounded up to the step
  int capacityPhases = 0;  // rows the values have room for
  int64_t capacityValues = 0;  // capacityPhases x stride and kPolyphaseTableGapRoom
  int64_t valuesUsed = 0;  // floats from the first row's start to the last one's end
  float* values = nullptr;
  std::unique_ptr<int32_t[]> slots;  // per phase: where its row begins in values, in floats
  std::weak_ptr<PolyphaseTable> self;  // set for tables of MakePolyphaseTableRoom
  [[nodiscard]] const float* Row(int64_t phase) const {
    return values + slots[phase];
  }
  ~PolyphaseTable();
};

// Not on the audio thread: designs the kernel (DesignPolyphaseKernel at cut-off
// 1 / max(L, M)) when no holder of the same design and layout is left, else
// shares the one there is. Null when L or M is below 1, taps below 1 or
// memory is short.
[[nodiscard]] std::shared_ptr<const PolyphaseTable> SharedPolyphaseTable(int L, int M, int taps);

// Not on the audio thread: a table of its own, shared with no one, with room
// for any design of up to maxPhases phases of taps values. Null when memory
// is short.
[[nodiscard]] std::shared_ptr<PolyphaseTable> MakePolyphaseTableRoom(int maxPhases, int taps);
// Any thread, allocates nothing: the design of L, M and taps made in the
// table's own values, value for value as SharedPolyphaseTable makes it.
// False (the table untouched) when L exceeds its room, or a factor or taps
// is below 1 or taps differs from the room's stride.
[[nodiscard]] bool DesignPolyphaseTableInPlace(PolyphaseTable& table, int L, int M, int taps);
