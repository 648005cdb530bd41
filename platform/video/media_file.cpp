/*
 * Opens a media file from a path or from a copy of bytes in memory, and records what each stream
 * holds. Both ways in end in Finish, which probes the streams and fills the list that the queries
 * read. A memory file is read by FFmpeg through two callbacks on the copied bytes, so bytes, I/O
 * context and format context must be torn down in reverse order of their making.
 */
#include "platform/video/media_file.h"

#include <algorithm>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
}

namespace rx::video {

// FFmpeg's own log would write into the terminal of a desktop program;
// failures come back to the callers as results instead.
void QuietFfmpegLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

struct MediaFile::MemoryInput {
  std::string bytes;
  int64_t pos = 0;

  // The end is reported as AVERROR_EOF, not as 0 bytes. A read near the end is cut short: with 100
  // bytes left and 32768 asked for, it copies 100.
  static int Read(void* opaque, uint8_t* buf, int size) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const int64_t left = static_cast<int64_t>(in->bytes.size()) - in->pos;
    if (left <= 0) return AVERROR_EOF;
    const int n = static_cast<int>(std::min<int64_t>(left, size));
    std::memcpy(buf, in->bytes.data() + in->pos, static_cast<size_t>(n));
    in->pos += n;
    return n;
  }

  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const int64_t size = static_cast<int64_t>(in->bytes.size());
    int64_t target = 0;
    // AVSEEK_FORCE is a flag added to the mode, so it is masked off first. AVSEEK_SIZE only asks
    // for the length and leaves the position alone.
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return size;
      case SEEK_SET: target = offset; break;
      case SEEK_CUR: target = in->pos + offset; break;
      case SEEK_END: target = size + offset; break;
      default: return AVERROR(EINVAL);
    }
    // A target equal to the size is allowed; the next read then reports the end. A refused seek
    // leaves the position unchanged.
    if (target < 0 || target > size) return AVERROR(EINVAL);
    in->pos = target;
    return target;
  }
};

namespace {

StreamKind KindOf(AVMediaType t) {
  switch (t) {
    case AVMEDIA_TYPE_VIDEO: return StreamKind::kVideo;
    case AVMEDIA_TYPE_AUDIO: return StreamKind::kAudio;
    case AVMEDIA_TYPE_SUBTITLE: return StreamKind::kSubtitle;
    case AVMEDIA_TYPE_DATA: return StreamKind::kData;
    default: return StreamKind::kOther;
  }
}

// Gives -1 for an unknown time. Otherwise 45000 ticks of 1/90000 s become 500 ms.
int64_t ToMs(int64_t ts, AVRational tb) {
  if (ts == AV_NOPTS_VALUE || tb.den == 0) return -1;
  return av_rescale_q(ts, tb, AVRational{1, 1000});
}

}  // namespace

MediaFile::~MediaFile() {
  // The format context reads through the I/O context: it goes first.
  format_.reset();
  // The bytes behind the callbacks are a member, destroyed after this body, so they outlive both
  // contexts.
  io_.reset();
}

std::unique_ptr<MediaFile> MediaFile::Open(const std::string& path, OpenResult* result) {
  QuietFfmpegLog();
  std::unique_ptr<MediaFile> file(new MediaFile);
  AVFormatContext* ctx = nullptr;
  const int err = avformat_open_input(&ctx, path.c_str(), nullptr, nullptr);
  if (err < 0) {
    // A path that is missing, forbidden or a directory counts as not found; every other failure to
    // open counts as not media.
    if (result) *result = (err == AVERROR(ENOENT) || err == AVERROR(EACCES) || err == AVERROR(EISDIR))
                              ? OpenResult::kNotFound
                              : OpenResult::kNotMedia;
    return nullptr;
  }
  file->format_.reset(ctx);
  return Finish(std::move(file), result);
}

std::unique_ptr<MediaFile> MediaFile::OpenMemory(std::string_view bytes, OpenResult* result) {
  QuietFfmpegLog();
  std::unique_ptr<MediaFile> file(new MediaFile);
  file->memory_ = std::make_unique<MemoryInput>();
  // The bytes are copied, so the caller's view need not outlive this call.
  file->memory_->bytes.assign(bytes.data(), bytes.size());
  constexpr int kBufferSize = 32768;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
  if (buffer == nullptr) {
    if (result) *result = OpenResult::kNotMedia;
    return nullptr;
  }
  AVIOContext* io = avio_alloc_context(buffer, kBufferSize, 0, file->memory_.get(), &MemoryInput::Read, nullptr,
                                       &MemoryInput::Seek);
  if (io == nullptr) {
    // No context has taken the buffer yet, so it is freed by hand; from here on io_ frees it.
    av_free(buffer);
    if (result) *result = OpenResult::kNotMedia;
    return nullptr;
  }
  file->io_.reset(io);
  AVFormatContext* ctx = avformat_alloc_context();
  if (ctx == nullptr) {
    if (result) *result = OpenResult::kNotMedia;
    return nullptr;
  }
  ctx->pb = io;
  // With this flag, closing the format context leaves pb alone, so io_ stays its only owner.
  ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
  // avformat_open_input frees ctx itself when it fails.
  if (avformat_open_input(&ctx, nullptr, nullptr, nullptr) < 0) {
    if (result) *result = OpenResult::kNotMedia;
    return nullptr;
  }
  file->format_.reset(ctx);
  return Finish(std::move(file), result);
}

// Owns the file while probing: each early return destroys it with its contexts. A single oversized
// video stream fails the whole file, not just that stream.
std::unique_ptr<MediaFile> MediaFile::Finish(std::unique_ptr<MediaFile> file, OpenResult* result) {
  AVFormatContext* ctx = file->format_.get();
  if (avformat_find_stream_info(ctx, nullptr) < 0) {
    if (result) *result = OpenResult::kNoStreams;
    return nullptr;
  }
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVStream* s = ctx->streams[i];
    const AVCodecParameters* par = s->codecpar;
    StreamInfo info;
    info.index = static_cast<int>(i);
    info.kind = KindOf(par->codec_type);
    info.codecName = par->codec_id != AV_CODEC_ID_NONE ? avcodec_get_name(par->codec_id) : "";
    info.codecTag = par->codec_tag;
    info.hasDecoder = par->codec_id != AV_CODEC_ID_NONE && avcodec_find_decoder(par->codec_id) != nullptr;
    info.durationMs = ToMs(s->duration, s->time_base);
    if (info.kind == StreamKind::kVideo) {
      // The product is taken in 64 bits, as 65536 x 65536 would overflow an int. A width of 0
      // skips FFmpeg's own size check, so a stream of still unknown size gets through.
      if (par->width < 0 || par->height < 0 ||
          static_cast<int64_t>(par->width) * par->height > kMaxFramePixels ||
          (par->width > 0 && av_image_check_size(static_cast<unsigned>(par->width),
                                                 static_cast<unsigned>(par->height), 0, nullptr) < 0)) {
        if (result) *result = OpenResult::kTooLarge;
        return nullptr;
      }
      info.width = par->width;
      info.height = par->height;
      // The average rate is preferred, r_frame_rate the fallback; 30000/1001 gives about 29.97. If
      // neither is positive, framesPerSecond keeps its initial value.
      AVRational r = s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0 ? s->avg_frame_rate : s->r_frame_rate;
      if (r.num > 0 && r.den > 0) info.framesPerSecond = av_q2d(r);
    } else if (info.kind == StreamKind::kAudio) {
      info.sampleRate = par->sample_rate;
      info.channels = par->ch_layout.nb_channels;
    }
    file->streams_.push_back(std::move(info));
  }
  if (result) *result = OpenResult::kOk;
  return file;
}

int MediaFile::FirstVideoStream() const {
  for (const StreamInfo& s : streams_) {
    if (s.kind == StreamKind::kVideo) return s.index;
  }
  return -1;
}

std::string MediaFile::FormatName() const {
  return format_ && format_->iformat && format_->iformat->name ? format_->iformat->name : "";
}

// The container's duration is in units of 1/AV_TIME_BASE s: 2500000 gives 2500 ms. An unknown one
// gives -1, as in ToMs.
int64_t MediaFile::DurationMs() const {
  if (!format_ || format_->duration == AV_NOPTS_VALUE) return -1;
  return av_rescale(format_->duration, 1000, AV_TIME_BASE);
}

}  // namespace rx::video
