#pragma once
// The readers the restoration analyses take, over a sample of the project
// model: values through a sample cursor, 16-bit scaled (a float sample
// times 32768). The sample must outlive the reader. UI thread.
#include <cstdint>
#include <functional>

namespace rx {
struct SampleInfo;
}

// Values from value index `index` on, every `stride`th. False when no
// cursor can be made.
bool ReadSampleValues16(rx::SampleInfo* sample, int64_t index, int32_t count, int stride, float* out);

// One channel of an interleaved sample of `channels` channels, by frame.
std::function<bool(int64_t frame, int32_t count, float* out)> SampleChannelReader(rx::SampleInfo* sample,
                                                                                   int channels, int channel);
// Whole interleaved frames.
std::function<bool(int64_t frame, int32_t frames, float* out)> SampleFrameReader(rx::SampleInfo* sample,
                                                                                 int channels);
// The mean over the channels of each frame.
std::function<bool(int64_t frame, int32_t frames, float* out)> SampleMeanReader(rx::SampleInfo* sample,
                                                                                int channels);
