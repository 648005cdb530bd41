#pragma once
// One video stream of a media file decoded frame by frame into 24-bit RGB:
// the frames of the project window's video strip and of the video window.
//
// Not on the audio thread: seeking and decoding read the file and allocate.
// One thread at a time per decoder (the video window's frame work takes its
// frame lock around every call); two decoders on one file are independent.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/av_owners.h"
#include "platform/video/media_file.h"

namespace rx::video {

// A decoded frame: rows top-down, three bytes per pixel in the order R, G, B.
struct RgbFrame {
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row: width * 3
  std::vector<uint8_t> pixels;
  int64_t number = -1;  // frame number counted from the stream's first frame
  double ms = -1;       // the frame's time from the stream's start
};

class VideoDecoder {
 public:
  // The stream -1 is the file's first video stream. Null when the file has
  // no such stream or no decoder for it; *result says why the file failed.
  [[nodiscard]] static std::unique_ptr<VideoDecoder> Open(std::unique_ptr<MediaFile> file, int stream = -1);
  [[nodiscard]] static std::unique_ptr<VideoDecoder> OpenPath(const std::string& path, OpenResult* result = nullptr);

  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  // 0 when the container gives no rate.
  [[nodiscard]] double FramesPerSecond() const { return fps_; }
  // The stream's length (else the container's), -1 unknown.
  [[nodiscard]] int64_t DurationMs() const { return durationMs_; }
  [[nodiscard]] const MediaFile& File() const { return *file_; }

  // The frame on show at ms from the stream's start: the last frame that
  // starts at or before it. False before the start, beyond the last frame
  // and when the file cannot be decoded there (the caller paints no frame).
  [[nodiscard]] bool FrameAt(double ms, RgbFrame& out);
  // The frame of that number; a missing number gives the frame on show then.
  [[nodiscard]] bool Frame(int64_t number, RgbFrame& out);

 private:
  VideoDecoder() = default;
  bool SeekBefore(int64_t number);
  // The next decoded frame into current_; false at the end or on an error.
  bool DecodeNext();
  int64_t NumberOf(const AVFrame* f) const;
  bool Convert(const AVFrame* f, int64_t number, RgbFrame& out);

  std::unique_ptr<MediaFile> file_;
  CodecContextPtr codec_;
  PacketPtr packet_;
  FramePtr current_;
  FramePtr previous_;
  SwsContextPtr sws_;
  int stream_ = -1;
  AVRational timeBase_{0, 1};
  int64_t startPts_ = 0;
  int width_ = 0;
  int height_ = 0;
  double fps_ = 0;
  int64_t durationMs_ = -1;
  int64_t currentNumber_ = -1;   // number of current_, -1 none
  int64_t previousNumber_ = -1;  // number of previous_, -1 none
  bool drained_ = false;         // the demuxer's end was sent to the decoder
  bool ended_ = false;           // no more frames until the next seek
};

}  // namespace rx::video
