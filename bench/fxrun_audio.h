#pragma once
// The WAV files and the score of bench/fxrun: whole files in memory as
// interleaved float, read and written through a few large buffered calls so
// that the runner's own time stays small beside the effect's.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace fxrun {

struct Audio {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;  // interleaved
  int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// 16-, 24- and 32-bit integer or 32-bit float PCM. False on anything else.
[[nodiscard]] bool ReadWav(const char* path, Audio* out);

// The same files read where they lie, a stretch at a time, so that a run
// over a whole file never holds it in memory: Read converts `count` frames
// from `frame` on into interleaved floats at full scale 1 (false past the
// end or when the file cannot be read). A data length past the file's end
// (a file cut short) gives the frames that are there.
class WavReader {
 public:
  WavReader() = default;
  WavReader(const WavReader&) = delete;
  WavReader& operator=(const WavReader&) = delete;
  ~WavReader();
  [[nodiscard]] bool Open(const char* path);
  [[nodiscard]] bool Read(int64_t frame, int32_t count, float* out);
  int Channels() const { return channels_; }
  int Rate() const { return rate_; }
  int64_t Frames() const { return frames_; }

 private:
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;     // the stream's
  std::vector<uint8_t> bytes_;   // one stretch's, grown to the largest asked for
  int channels_ = 0, rate_ = 0, width_ = 0;
  bool isFloat_ = false;
  int64_t frames_ = 0;
  long dataOffset_ = 0;
  int64_t next_ = -1;  // the frame the stream stands at
};
// 32-bit float, so that repaired peaks above full scale survive.
[[nodiscard]] bool WriteWav(const char* path, const Audio& a);

// The same file written as it is made, block by block, so that a run's
// output never has to sit in memory whole: the header's lengths are filled
// in at Close. The writer keeps one large buffer of its own: a caller may
// have its values made straight into it (Room, then Commit), and it goes
// out in a few large writes past any stream buffer. An existing file is
// written over in place and cut to its new length at Close (its space is
// neither freed nor taken anew). Append, Commit and Close answer false
// once a write failed.
class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();
  [[nodiscard]] bool Open(const char* path, int channels, int rate);
  bool Append(const float* samples, size_t count);  // interleaved values
  // Room for `count` values (at most kBufferValues), valid until the next
  // call; Commit then hands over the first `used` of them.
  float* Room(size_t count);
  bool Commit(size_t used);
  [[nodiscard]] bool Close();
  static constexpr size_t kBufferValues = size_t{1} << 18;

 private:
  bool Flush();
  bool WriteOut(const float* samples, size_t count);
  int fd_ = -1;
  std::unique_ptr<float[]> buffer_;  // not cleared: its pages are touched as it fills
  size_t buffered_ = 0;
  uint64_t values_ = 0;
  bool ok_ = false;
};

// SNR of `other` against `clean` (same channels) at the lag within
// +-maxLag that makes it largest, skipping the first `skip` frames; NaN
// when the shorter file holds no frame to score past the skip and the lag.
double BestSnr(const Audio& clean, const Audio& other, int64_t skip, int maxLag, int* bestLag);

}  // namespace fxrun
