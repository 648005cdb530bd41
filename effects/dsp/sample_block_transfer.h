#pragma once
// Blocks of interleaved float frames (left, right; one float per frame when
// a mono pair is read or written as a single channel) on the 16-bit scale,
// read from and written to a stereo sample or a pair of mono samples, for
// the offline block functions of the stretch, resampling, beat, convolution
// and plug-in code. Not on the audio thread: cursors may read the disk.
//
// The sample loops stop early when ProcessRunFlag is cleared (the user
// stopped the operation); the block then ends in zeros or is written only
// in part, and a read says so. The block functions share one long argument list; each uses the
// positions named below and ignores the rest.
#include <cstdint>

namespace rx {
struct SampleInfo;
}

struct SampleBlockArgs {
  float* block = nullptr;            // 1
  rx::SampleInfo* left = nullptr;        // 2: left, or the stereo sample
  rx::SampleInfo* right = nullptr;       // 3: right sample of a mono pair
  int64_t writeEndLimit = 0;         // 5 (write): positions from here on are not written
  int64_t writeStart = 0;            // 6 (write): positions before are not written
  int64_t readEndLimit = 0;          // 7 (read): frames from here on stay 0
  void* external = nullptr;          // 10: external buffer or destination
  int32_t copyMode = 0;              // 11: 1 copies from / to the external buffer
  int32_t externalFloat = 0;         // 13: the external buffer holds floats
  int64_t first = 0;                 // 14: first frame index i0
  int64_t end = 0;                   // 15: end frame index e
  int64_t position = 0;              // 18: sample position P of frame 0
  int32_t readSingleChannel = 0;     // 19 (read): only the left sample of a mono pair
  int64_t skipLimit = 0;             // 19 (write): step over frames only above this position
  int32_t readFloatScaling = 0;      // 20 (read): float samples x 32768
  int32_t writeSingleChannel = 0;    // 20 (write)
  float gainDb = 0.0f;               // 21 (write)
  int32_t floatScaleMode = 0;        // 22 (write): float samples take 16-bit-scale values
  float divisor = 1.0f;              // 23 (write): for samples that are not float
};

// Bytes of the block (e x 8, or e x 4 for a single channel); with a null
// block only that is answered. -1 when a cursor could not be opened: the
// channel stays 0 and the caller learns that the block is incomplete.
// kSampleBlockStopped when the user stopped the operation before the
// block's last frame was read: its zeros from there on are no audio.
inline constexpr int64_t kSampleBlockStopped = -2;
int64_t ReadSampleBlockFloat(const SampleBlockArgs& args);
// 1 on success, 0 when nothing was to be written, -1 when a cursor could not
// be opened (that channel was not written).
int32_t WriteSampleBlockFloat(const SampleBlockArgs& args);
