#pragma once
// The Ogg Vorbis exporter: Vorbis in variable bit rate at a quality level,
// one or two channels, in one logical Ogg stream. The tags go into the Vorbis comment header
// (TITLE, ARTIST, ALBUM, DATE, GENRE, COMMENT).
#include <memory>

#include "io/export/encoded_export.h"

namespace rx {

class COGGExport final : public EncodedFileExport {
 public:
  static constexpr int kDefaultQuality = 4;  // of 0..10, about 128 kbit/s in stereo

  COGGExport();
  ~COGGExport() override;

  // enable 0: the default quality; else quality 0..10 (Vorbis' own scale
  // times ten). 0 for any other.
  [[nodiscard]] int Configure(int enable, int quality) override;
  [[nodiscard]] int Quality() const { return quality_; }

 private:
  bool BeginStream(const ExportStreamFormat& format) override;
  bool WriteStart() override;
  bool Encode(const float* interleaved, int frames) override;
  bool WriteEnd() override;
  void EndStream() override;
  // Hands the blocks the encoder has ready to the stream and the full pages
  // (all pages with `flush`) to the file.
  bool Drain(bool flush);
  bool EmitPage(const unsigned char* header, long headerBytes, const unsigned char* body, long bodyBytes);

  struct Codec;
  std::unique_ptr<Codec> codec_;
  int quality_ = kDefaultQuality;
};

}  // namespace rx
