#pragma once
// The wave files the multichannel export writes: plain PCM (or IEEE float)
// channel files, and the one interleaved file in the extensible layout with
// its speaker mask. The header is the file devices' one; the RIFF and data
// sizes are filled in when the file is closed. Every byte goes through the
// platform's write seam, so a full disk is seen (and can be made in a test)
// where it happens.
// User-interface thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rx {

// Speaker bits of the extensible layout.
inline constexpr uint32_t kSpeakerFrontLeft = 0x1;
inline constexpr uint32_t kSpeakerFrontRight = 0x2;
inline constexpr uint32_t kSpeakerFrontCenter = 0x4;
inline constexpr uint32_t kSpeakerLowFrequency = 0x8;
inline constexpr uint32_t kSpeakerBackLeft = 0x10;
inline constexpr uint32_t kSpeakerBackRight = 0x20;

struct WaveFileFormat {
  int channels = 1;
  int rate = 44100;
  int bits = 16;
  bool isFloat = false;
  bool extensible = false;  // 40-byte format chunk with the speaker mask
  uint32_t channelMask = 0;
};

class WaveFileWriter {
 public:
  WaveFileWriter() = default;
  ~WaveFileWriter();
  WaveFileWriter(const WaveFileWriter&) = delete;
  WaveFileWriter& operator=(const WaveFileWriter&) = delete;

  // Creates (or empties) the file and writes its header.
  [[nodiscard]] bool Create(const std::string& path, const WaveFileFormat& format);
  [[nodiscard]] bool Append(const void* bytes, std::size_t size);
  // Fills in the sizes and closes; false when any write failed.
  bool Close();
  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  [[nodiscard]] const std::string& Path() const { return path_; }

 private:
  int fd_ = -1;
  int64_t end_ = 0;  // where the next bytes go
  std::string path_;
  WaveFileFormat format_;
  uint64_t dataBytes_ = 0;
  bool failed_ = false;
};

}  // namespace rx
