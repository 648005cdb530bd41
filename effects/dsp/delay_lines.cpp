/*
 * Moves blocks of floats through one ring per channel, with separate positions for writing,
 * reading and a second reader. A delay comes from where a block is written: the offset shifts that
 * block alone, while the write position advances by the block length. Positions are kept inside
 * the ring by Wrap and the two copy helpers. Nothing compares reader and writer, so the caller
 * must keep writes ahead of reads and offsets within what the ring can hold.
 */
#include "effects/dsp/delay_lines.h"

#include <algorithm>
#include <cstring>

#include "effects/compute/stereo_blocks.h"

namespace {

// The ring length must be above 0 because Wrap takes a remainder by it. A null ring passes here,
// so the callers test their pointers themselves.
bool Valid(const DelayLineBank* bank, int32_t channel) {
  return bank != nullptr && channel >= 0 && channel < DelayLineBank::kChannels && bank->ringLength > 0;
}

// A position moved by `delta` floats (any size, either sign) inside the ring.
float* Wrap(const DelayLineBank* bank, int32_t channel, const float* pos, int64_t delta) {
  const int64_t len = bank->ringLength;
  int64_t idx = (pos - bank->start[channel] + delta) % len;
  // The remainder keeps the sign of the dividend: in a ring of 8, index 2 moved by -5 gives -3,
  // which becomes 5.
  if (idx < 0) idx += len;
  return bank->start[channel] + idx;
}

// Copies n floats into the ring from `at`, wrapping; answers the position after.
float* CopyIn(const DelayLineBank* bank, int32_t channel, float* at, const float* src, int64_t n) {
  // The start must lie inside the ring. Callers cap n at the ring length, so at most two segments
  // are copied: 6 floats from index 5 of 8 go to 5..7, then 0..2.
  float* end = bank->start[channel] + bank->ringLength;
  while (n > 0) {
    const int64_t seg = std::min<int64_t>(n, end - at);
    std::memcpy(at, src, static_cast<size_t>(seg) * sizeof(float));
    src += seg;
    n -= seg;
    at += seg;
    if (at == end) at = bank->start[channel];
  }
  return at;
}

float* CopyOut(const DelayLineBank* bank, int32_t channel, float* at, float* dst, int64_t n) {
  float* end = bank->start[channel] + bank->ringLength;
  while (n > 0) {
    const int64_t seg = std::min<int64_t>(n, end - at);
    std::memcpy(dst, at, static_cast<size_t>(seg) * sizeof(float));
    dst += seg;
    n -= seg;
    at += seg;
    if (at == end) at = bank->start[channel];
  }
  return at;
}

void WriteAt(int32_t frames, const float* source, int64_t offsetFrames, bool reset, bool planar, DelayLineBank* bank,
             int32_t c) {
  if (!Valid(bank, c)) return;
  if (reset) {
    bank->write[c] = bank->start[c];
    bank->written[c] = 0;
  }
  if (bank->start[c] == nullptr || source == nullptr || frames <= 0) return;
  if (bank->write[c] == nullptr) bank->write[c] = bank->start[c];
  const int64_t fpf = planar ? 1 : 2;
  const int64_t n = frames * fpf;
  float* at = Wrap(bank, c, bank->write[c], offsetFrames * fpf);
  // When a block is longer than the ring only its last ring-full survives,
  // as it would float by float.
  const int64_t skip = std::max<int64_t>(0, n - bank->ringLength);
  CopyIn(bank, c, Wrap(bank, c, at, skip), source + skip, n - skip);
  // The position moves by the block length without the offset. Ten planar frames written 4 ahead
  // from the ring start fill 4..13 and leave the position at 10, so the next block continues at
  // 14.
  bank->write[c] = Wrap(bank, c, bank->write[c], n);
  bank->written[c] += frames;
}

}  // namespace

void DelayLineBank::ResetChannel(DelayLineBank* bank, int32_t c) {
  if (bank == nullptr || c < 0 || c >= kChannels) return;
  // The samples in the ring are not cleared. For a channel without a ring the positions become
  // null, which the read functions take as nothing to read.
  bank->write[c] = bank->read[c] = bank->markedRead[c] = bank->read2[c] = bank->start[c];
  bank->written[c] = bank->readCount[c] = bank->markedReadCount[c] = bank->read2Count[c] = 0;
}

void DelayLineWrite(int32_t frames, const float* source, int32_t backOffset, bool reset, bool planar,
                    DelayLineBank* bank, int32_t channel) {
  WriteAt(frames, source, -static_cast<int64_t>(backOffset), reset, planar, bank, channel);
}

void DelayLineWriteAhead(int32_t frames, const float* source, int32_t backOffset, int32_t forwardOffset, bool reset,
                         bool planar, DelayLineBank* bank, int32_t channel) {
  WriteAt(frames, source, static_cast<int64_t>(forwardOffset) - backOffset, reset, planar, bank, channel);
}

void DelayLineRead(int32_t frames, float* destination, bool reset, bool planar, DelayLineBank* bank, int32_t c) {
  if (!Valid(bank, c)) return;
  if (reset) {
    bank->read[c] = bank->markedRead[c] = bank->start[c];
    bank->readCount[c] = bank->markedReadCount[c] = 0;
  }
  // Keeps the position from before this block, so that its start can still be found after the read
  // position has moved on.
  bank->markedRead[c] = bank->read[c];
  bank->markedReadCount[c] = bank->readCount[c];
  if (bank->read[c] == nullptr || destination == nullptr || frames <= 0) return;
  const int64_t n = static_cast<int64_t>(frames) * (planar ? 1 : 2);
  // Of a block longer than the ring only its last ring-full can be read back,
  // and it lies where a float-by-float read would meet it: after the skipped
  // part, not at the read position. The part before it is silence rather
  // than the ring read over again.
  const int64_t skip = std::max<int64_t>(0, n - bank->ringLength);
  std::memset(destination, 0, static_cast<size_t>(skip) * sizeof(float));
  bank->read[c] = CopyOut(bank, c, Wrap(bank, c, bank->read[c], skip), destination + skip, n - skip);
  bank->readCount[c] += frames;
}

// Reads the same ring through its own position and counter, leaving the first reader and its mark
// untouched.
void DelayLineReadSecond(int32_t frames, float* destination, bool reset, bool planar, DelayLineBank* bank,
                         int32_t c) {
  if (!Valid(bank, c)) return;
  if (reset) {
    bank->read2[c] = bank->start[c];
    bank->read2Count[c] = 0;
  }
  if (bank->read2[c] == nullptr || destination == nullptr || frames <= 0) return;
  const int64_t n = static_cast<int64_t>(frames) * (planar ? 1 : 2);
  const int64_t skip = std::max<int64_t>(0, n - bank->ringLength);
  std::memset(destination, 0, static_cast<size_t>(skip) * sizeof(float));
  bank->read2[c] = CopyOut(bank, c, Wrap(bank, c, bank->read2[c], skip), destination + skip, n - skip);
  bank->read2Count[c] += frames;
}

void DelayLineStartHold(DelayLineBank* bank, int32_t samples) {
  if (bank == nullptr) return;
  bank->holdActive = 1;
  bank->holdCounter = 0;
  bank->holdTarget = samples;
}

void DelayLineReadWithHold(int32_t frames, float* destination, bool reset, bool planar, DelayLineBank* bank,
                           int32_t c, bool useHold) {
  if (!Valid(bank, c)) return;
  if (useHold) {
    // The counter belongs to the whole bank and advances with channel 0 alone, so channel 0 must
    // come first in a block for the others to see the same count.
    if (bank->holdActive != 0 && c == 0) {
      if (bank->holdCounter < bank->holdTarget) bank->holdCounter += frames;
      else bank->holdActive = 0;
    }
    if (bank->holdActive != 0 && bank->holdCounter >= bank->holdTarget) bank->read[c] = bank->start[c];
  }
  DelayLineRead(frames, destination, reset, planar, bank, c);
  if (useHold && bank->holdActive != 0 && bank->start[c] != nullptr) {
    if (bank->holdCounter < bank->holdTarget) {
      bank->markedRead[c] = bank->start[c];
    } else {
      // The block that reaches the target reads from the ring start; the next one begins at the
      // overshoot. With a target of 1000 and blocks of 512 the counter reaches 1024, so reading
      // goes on 24 frames in, or 48 floats when interleaved.
      bank->read[c] = Wrap(bank, c, bank->start[c],
                           static_cast<int64_t>(bank->holdCounter - bank->holdTarget) * (planar ? 1 : 2));
    }
  }
}

void DelayLineComplement(int32_t first, int32_t frames, float* input, const float* low, float* highOut,
                         int32_t delay, DelayLineBank* bank, bool planar, bool reset, int32_t channel) {
  // The write must come before the read, which overwrites the input with its delayed form. With a
  // delay of 64 and both positions reset, input frame 0 lands at ring frame 64 and comes out 64
  // frames later.
  DelayLineWriteAhead(frames, input, 0, delay, reset, planar, bank, channel);
  DelayLineRead(frames, input, reset, planar, bank, channel);
  DifferenceSignal(first, frames, input, low, highOut, planar);
}
