#pragma once
// Interleaved 16-bit sound encoded by one of FFmpeg's audio encoders and
// muxed into a container, the bytes handed to the caller's sink (which may
// be asked to write over bytes it took already, as a WAV header is filled
// in at the end). Also the list of encoders a WAV file can carry.
//
// Not on the audio thread: allocates. One thread at a time per encoder.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/av_owners.h"

struct SwrContext;
struct AVAudioFifo;

namespace rx::video {

// One encoder a WAV file can carry: its FFmpeg name and the name shown.
struct WavEncoderInfo {
  std::string name;          // "adpcm_ms"
  std::string friendlyName;  // "ADPCM Microsoft"
};
// Every audio encoder of this build whose codec has a WAV format tag,
// experimental ones left out, each friendly name once.
[[nodiscard]] std::vector<WavEncoderInfo> WavEncoders();

// One output format of an encoder for a given input.
struct EncoderFormat {
  int rate = 0;
  int channels = 0;
  int64_t bytesPerSecond = 0;
};
// The formats the encoder can write the stream in. The first is the
// stream's own rate and channels (or the nearest the encoder takes); when
// there are others, every format follows it (the stream's own among them,
// first), one per rate and channel count the encoder takes. One format
// alone: nothing to choose. Empty for an unknown encoder.
[[nodiscard]] std::vector<EncoderFormat> EncoderFormats(const std::string& encoder, int rate, int channels);

class SoundEncoder {
 public:
  // Writes `size` bytes at `offset` (offset == bytes taken so far appends);
  // false stops the encoding.
  using Sink = std::function<bool(int64_t offset, const void* data, std::size_t size)>;

  // An encoder for `channels` (1 or 2) channels at `rate` of 16-bit input,
  // writing `out` (rate or channels 0: the input's, or the nearest the
  // encoder takes); null when the encoder or
  // container is unknown or refuses the format. Nothing is written yet.
  [[nodiscard]] static std::unique_ptr<SoundEncoder> Create(const std::string& container, const std::string& encoder,
                                                            int rate, int channels, const EncoderFormat& out,
                                                            Sink sink);
  ~SoundEncoder();
  SoundEncoder(const SoundEncoder&) = delete;
  SoundEncoder& operator=(const SoundEncoder&) = delete;

  // The container's header; false on failure.
  [[nodiscard]] bool Begin();
  // `frames` interleaved frames of the input's channels.
  [[nodiscard]] bool Write(const int16_t* interleaved, int frames);
  // Flushes the encoder and writes the container's end.
  [[nodiscard]] bool End();

 private:
  SoundEncoder() = default;
  bool EncodeFrom(bool flush);
  bool Drain(AVFrame* frame);
  static int WritePacket(void* opaque, uint8_t* data, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);

  Sink sink_;
  int64_t position_ = 0;
  int64_t size_ = 0;
  bool sinkFailed_ = false;
  IoContextPtr io_;
  struct OutputFree {
    void operator()(AVFormatContext* c) const { avformat_free_context(c); }
  };
  std::unique_ptr<AVFormatContext, OutputFree> format_;
  CodecContextPtr codec_;
  SwrContext* swr_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  AVStream* stream_ = nullptr;
  PacketPtr packet_{av_packet_alloc()};
  FramePtr frame_{av_frame_alloc()};
  int inChannels_ = 0;
  int frameSize_ = 0;
  int64_t pts_ = 0;
  bool begun_ = false;
};

}  // namespace rx::video
