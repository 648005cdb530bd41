#pragma once
// An opened media container (a file, or bytes in memory) and what its
// streams are: the part of FFmpeg that both the video link and the codecs
// of the plug-in hosting open first.
//
// Not on the audio thread: opening reads and probes the file. One thread
// at a time per object; separate objects may be used from separate threads.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video/av_owners.h"

namespace rx::video {

enum class StreamKind { kVideo, kAudio, kSubtitle, kData, kOther };

struct StreamInfo {
  int index = -1;
  StreamKind kind = StreamKind::kOther;
  std::string codecName;    // FFmpeg's short name; "" when unknown
  uint32_t codecTag = 0;    // the container's four-character code, 0 none
  bool hasDecoder = false;  // this build can decode the stream
  // Video streams: frame size and rate (0 unknown). Audio streams: rate
  // and channels.
  int width = 0;
  int height = 0;
  double framesPerSecond = 0;
  int sampleRate = 0;
  int channels = 0;
  int64_t durationMs = -1;  // -1 unknown
};

// Why an opening failed, for the caller's message.
enum class OpenResult {
  kOk,
  kNotFound,    // no such file, or it cannot be read
  kNotMedia,    // no container format recognises the bytes
  kNoStreams,   // recognised, but its stream information cannot be read
  kTooLarge,    // a video stream declares a frame beyond what we decode
};

class MediaFile {
 public:
  // The largest frame (in pixels) a stream may declare. A damaged or hostile
  // header cannot make the decoder allocate more.
  static constexpr int64_t kMaxFramePixels = 8192LL * 8192LL;

  [[nodiscard]] static std::unique_ptr<MediaFile> Open(const std::string& path, OpenResult* result = nullptr);
  // The bytes are copied; the file owns its copy.
  [[nodiscard]] static std::unique_ptr<MediaFile> OpenMemory(std::string_view bytes, OpenResult* result = nullptr);

  ~MediaFile();
  MediaFile(const MediaFile&) = delete;
  MediaFile& operator=(const MediaFile&) = delete;

  [[nodiscard]] const std::vector<StreamInfo>& Streams() const { return streams_; }
  // The first video stream, -1 none.
  [[nodiscard]] int FirstVideoStream() const;
  // FFmpeg's name of the container format ("avi", "mov,mp4,m4a,3gp,3g2,mj2", ...).
  [[nodiscard]] std::string FormatName() const;
  // The container's duration, -1 unknown.
  [[nodiscard]] int64_t DurationMs() const;

  // For the decoders of this layer.
  [[nodiscard]] AVFormatContext* Context() const { return format_.get(); }

 private:
  struct MemoryInput;
  MediaFile() = default;
  static std::unique_ptr<MediaFile> Finish(std::unique_ptr<MediaFile> file, OpenResult* result);

  std::unique_ptr<MemoryInput> memory_;
  IoContextPtr io_;
  FormatContextPtr format_;
  std::vector<StreamInfo> streams_;
};

}  // namespace rx::video
