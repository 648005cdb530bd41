#pragma once
// Where the blocks of a mixdown go: a WAV file written under a temporary
// name beside its target and renamed over it only when it is complete, or
// an exporter of another format. The conversion of a rendered block to the
// result's channels and sample format happens on the way in.
//
// The thread of the mixdown. Nothing allocates per block: the conversion
// room is made at Open for the largest block.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rx {

class AudioExporter;
struct ProjektInfo;
struct SampleInfo;

// Format word 1 of a mix context: the result's bits, with kMixdownFloat for
// 32-bit float. Format word 2: the channel mode (0 and 6 stereo, 1 left, 2
// right, 3 the mean of both into one channel).
inline constexpr uint32_t kMixdownFloat = 0x100;

class MixdownWriter {
 public:
  struct Format {
    int channels = 2;  // 1 or 2
    int rate = 44100;
    int bits = 16;     // 8, 16, 24, 32
    bool isFloat = false;
  };
  MixdownWriter() = default;
  ~MixdownWriter();  // an uncommitted file is removed
  MixdownWriter(const MixdownWriter&) = delete;
  MixdownWriter& operator=(const MixdownWriter&) = delete;

  // Blocks hold at most maxFrames frames. With an exporter the exporter
  // gets the data and path is only its name. False when the file cannot be
  // made.
  [[nodiscard]] bool Open(const std::string& path, const Format& format, int maxFrames, AudioExporter* exporter);
  // Into an open wave project from frame `position` on: its one sample
  // (interleaved when stereo) or its two channel samples, grown as the
  // frames come. False when its samples do not hold the format's values.
  [[nodiscard]] bool OpenInto(ProjektInfo* target, int64_t position, const Format& format, int maxFrames);
  // At most `limit` frames are taken in all (the rest of a block is dropped).
  void SetFrameLimit(int64_t limit) { limit_ = limit; }
  // Bytes already in the result format; false (and Failed) on a write error.
  bool WriteFrames(const void* data, int64_t frames);
  // Completes the header and puts the file in place; false on failure (the
  // work file is then removed).
  [[nodiscard]] bool Commit();
  void Discard();

  [[nodiscard]] const Format& GetFormat() const { return format_; }
  [[nodiscard]] int64_t Frames() const { return frames_; }
  [[nodiscard]] bool Failed() const { return failed_; }
  // The system's reason (an errno value) of the failure to make or write
  // the file, 0 when none is known.
  [[nodiscard]] int Error() const { return error_; }
  [[nodiscard]] uint32_t Format1() const { return static_cast<uint32_t>(format_.bits) | (format_.isFloat ? kMixdownFloat : 0); }
  // The running peak on the 16-bit scale of what was handed in.
  int peak = 0;
  bool measurePeak = false;

  // Conversion room (owned here so the block writers need no allocation).
  std::vector<float> floatRoom;
  std::vector<uint8_t> byteRoom;

 private:
  Format format_;
  int fd_ = -1;
  std::vector<uint8_t> pending_;  // written to fd_ in large pieces
  int64_t written_ = 0;  // bytes of fd_ already on disk
  [[nodiscard]] bool FlushPending();
  AudioExporter* exporter_ = nullptr;
  ProjektInfo* target_ = nullptr;
  SampleInfo* targetSamples_[2] = {};
  int64_t position_ = 0;
  int64_t targetLength_ = 0;  // the target's length before, put back by Discard
  std::vector<uint8_t> splitRoom_;
  bool WriteIntoTarget(const void* data, int64_t frames);
  std::string path_, work_;
  int64_t frames_ = 0;
  int64_t limit_ = INT64_MAX;
  bool failed_ = false;
  int error_ = 0;
};

// Converts `count` interleaved stereo float values (full scale 1.0) to the
// writer's channels and sample format (dithered for integers) and writes
// them; destination is a MixdownWriter. The bounce resampler hands its
// output here.
void WriteMixdownBlock(void* destination, const float* values, int count, uint32_t format1, uint32_t format2);
// The same for interleaved stereo 16-bit values (the 16-bit engine's and
// the device format's blocks): copied for a 16-bit stereo result, else
// narrowed, widened or split to the result's channel.
void WriteMixdownBlock16(MixdownWriter* writer, const int16_t* values, int count, uint32_t channelMode);

// Writes `count` values of `width` bytes into a sample from value `first`:
// memory samples into their blocks, disk samples through the page cache.
// The sample must hold them. False on a write failure.
bool WriteSampleValues(SampleInfo* sample, const void* values, int64_t first, int64_t count, int width);

}  // namespace rx
