#pragma once
// The MP3 exporter: MPEG-1/2 Layer III at a constant bit rate through LAME,
// one or two channels. The file starts with an ID3v2 tag when the project
// has tags, then an "Info" frame that tells players the encoder's delay and
// padding and the exact length, and ends with the 128-byte ID3v1 tag.
#include <cstdint>
#include <string>
#include <vector>

#include "io/export/encoded_export.h"

struct lame_global_struct;

namespace rx {

class CMP3Export final : public EncodedFileExport {
 public:
  static constexpr int kDefaultBitRate = 128;  // kbit/s

  CMP3Export() = default;
  ~CMP3Export() override;

  // enable 0: the default rate; else quality is the bit rate in kbit/s, one
  // of the Layer III rates (8 to 320). 0 for any other.
  [[nodiscard]] int Configure(int enable, int quality) override;
  [[nodiscard]] int BitRate() const { return bitRate_; }

 private:
  bool BeginStream(const ExportStreamFormat& format) override;
  bool WriteStart() override;
  bool Encode(const float* interleaved, int frames) override;
  bool WriteEnd() override;
  void EndStream() override;
  // One tag text (UTF-8) into ID3v1 and ID3v2 `frame`, through LAME's
  // 8-bit setter for that field.
  void SetTag(const std::string& text, const char* frame, void (*set8Bit)(lame_global_struct*, const char*));

  lame_global_struct* lame_ = nullptr;
  int bitRate_ = kDefaultBitRate;
  int64_t infoFrameAt_ = 0;  // where the "Info" frame is filled in at the end
  int64_t encodedFrames_ = 0;
  std::vector<uint8_t> out_;
};

}  // namespace rx
