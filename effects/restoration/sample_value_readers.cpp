/*
 * Reads 16-bit scaled values from a sample through a cursor that moves on one value per read, and
 * wraps this in callables for one channel, whole frames or the channel mean. The callables turn a
 * frame position into a value index and pass it to the one reading function. They hold the bare
 * sample pointer and own nothing.
 */
#include "effects/restoration/sample_value_readers.h"

#include <vector>

#include "engine/core/records.h"
#include "engine/storage/cursor.h"

namespace {

using rx::VPointer;

// The cursor of one read, given back however the read ends.
struct Cursor {
  VPointer* vp;
  Cursor(rx::SampleInfo* sample, int64_t index) : vp(rx::CreateVPointerAuto(sample, index, 0, __FILE__, __LINE__, 1)) {}
  ~Cursor() {
    if (vp) rx::FreeVPointer(vp, __FILE__, __LINE__);
  }
  // A copy would give the same cursor back twice.
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
};

}  // namespace

bool ReadSampleValues16(rx::SampleInfo* sample, int64_t index, int32_t count, int stride, float* out) {
  if (sample == nullptr || out == nullptr || index < 0 || count < 0 || stride < 1) return false;
  // Zero values succeed before a cursor is made, so the index is not tested against the sample
  // here.
  if (count == 0) return true;
  Cursor c(sample, index);
  if (c.vp == nullptr) return false;
  for (int32_t i = 0; i < count; ++i) {
    out[i] = rx::ReadVPointerSample16(c.vp);
    // Skipped values are read and dropped to move the cursor on.
    for (int s = 1; s < stride; ++s) (void)rx::ReadVPointerSample16(c.vp);
  }
  return true;
}

std::function<bool(int64_t, int32_t, float*)> SampleChannelReader(rx::SampleInfo* sample, int channels, int channel) {
  return [=](int64_t frame, int32_t count, float* out) {
    // Stereo, frame 10, channel 1 starts at value 21 and takes every second value.
    return channel >= 0 && channel < channels &&
           ReadSampleValues16(sample, frame * channels + channel, count, channels, out);
  };
}

std::function<bool(int64_t, int32_t, float*)> SampleFrameReader(rx::SampleInfo* sample, int channels) {
  return [=](int64_t frame, int32_t frames, float* out) {
    return channels >= 1 && ReadSampleValues16(sample, frame * channels, frames * channels, 1, out);
  };
}

std::function<bool(int64_t, int32_t, float*)> SampleMeanReader(rx::SampleInfo* sample, int channels) {
  return [=](int64_t frame, int32_t frames, float* out) {
    if (channels < 1) return false;
    // The block is read aside first, so a failed read leaves out untouched.
    std::vector<float> values(static_cast<size_t>(frames) * channels);
    if (!ReadSampleValues16(sample, frame * channels, frames * channels, 1, values.data())) return false;
    for (int32_t f = 0; f < frames; ++f) {
      float sum = 0.0f;
      for (int c = 0; c < channels; ++c) sum += values[static_cast<size_t>(f) * channels + c];
      out[f] = sum / static_cast<float>(channels);
    }
    return true;
  };
}
