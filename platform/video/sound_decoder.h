#pragma once
// The first sound stream of a media file (a video's sound track) decoded
// block by block into interleaved 16-bit samples, at the stream's own rate,
// one or two channels (more are mixed down to two).
//
// Not on the audio thread: reads the file and allocates. One thread at a
// time per decoder.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/av_owners.h"
#include "platform/video/media_file.h"

struct SwrContext;

namespace rx::video {

class SoundDecoder {
 public:
  // Null when the file has no sound stream or no decoder for it.
  [[nodiscard]] static std::unique_ptr<SoundDecoder> Open(std::unique_ptr<MediaFile> file);
  [[nodiscard]] static std::unique_ptr<SoundDecoder> OpenPath(const std::string& path);

  ~SoundDecoder();
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  [[nodiscard]] int Rate() const { return rate_; }
  [[nodiscard]] int Channels() const { return channels_; }
  // The sound stream's duration (the container's when the stream gives
  // none), -1 unknown.
  [[nodiscard]] int64_t DurationMs() const;
  // The next samples (frames × channels) replace `block`; false at the end
  // of the stream or on a damaged one (Failed() tells which).
  [[nodiscard]] bool Read(std::vector<int16_t>* block);
  [[nodiscard]] bool Failed() const { return failed_; }

 private:
  SoundDecoder() = default;
  bool Convert(const AVFrame* frame, std::vector<int16_t>* block);

  std::unique_ptr<MediaFile> file_;
  CodecContextPtr codec_;
  SwrContext* swr_ = nullptr;
  PacketPtr packet_{av_packet_alloc()};
  FramePtr frame_{av_frame_alloc()};
  int stream_ = -1;
  int rate_ = 0;
  int channels_ = 0;
  bool draining_ = false;
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace rx::video
