#include "platform/video/video_decoder.h"

#include <cmath>
#include <cstring>
#include <utility>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace rx::video {
namespace {

// Within this many frames ahead a request decodes on instead of seeking:
// playback asks for each next frame, and a seek would return to the key
// frame before it every time.
constexpr int64_t kDecodeOnLimit = 48;

}  // namespace

VideoDecoder::~VideoDecoder() {
  // The codec context refers to the stream's parameters of the file.
  sws_.reset();
  previous_.reset();
  current_.reset();
  codec_.reset();
  file_.reset();
}

std::unique_ptr<VideoDecoder> VideoDecoder::OpenPath(const std::string& path, OpenResult* result) {
  auto file = MediaFile::Open(path, result);
  if (!file) return nullptr;
  return Open(std::move(file));
}

std::unique_ptr<VideoDecoder> VideoDecoder::Open(std::unique_ptr<MediaFile> file, int stream) {
  if (!file) return nullptr;
  if (stream < 0) stream = file->FirstVideoStream();
  if (stream < 0 || stream >= static_cast<int>(file->Streams().size())) return nullptr;
  const StreamInfo& info = file->Streams()[static_cast<size_t>(stream)];
  if (info.kind != StreamKind::kVideo || !info.hasDecoder) return nullptr;
  AVStream* s = file->Context()->streams[stream];
  const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
  if (codec == nullptr) return nullptr;

  std::unique_ptr<VideoDecoder> d(new VideoDecoder);
  d->codec_.reset(avcodec_alloc_context3(codec));
  d->packet_.reset(av_packet_alloc());
  d->current_.reset(av_frame_alloc());
  d->previous_.reset(av_frame_alloc());
  if (!d->codec_ || !d->packet_ || !d->current_ || !d->previous_) return nullptr;
  if (avcodec_parameters_to_context(d->codec_.get(), s->codecpar) < 0) return nullptr;
  d->codec_->pkt_timebase = s->time_base;
  if (avcodec_open2(d->codec_.get(), codec, nullptr) < 0) return nullptr;

  // Only the chosen stream is read; the others are skipped by the demuxer.
  for (unsigned i = 0; i < file->Context()->nb_streams; ++i) {
    file->Context()->streams[i]->discard = static_cast<int>(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
  d->stream_ = stream;
  d->timeBase_ = s->time_base;
  d->startPts_ = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
  d->width_ = info.width;
  d->height_ = info.height;
  d->fps_ = info.framesPerSecond;
  d->durationMs_ = info.durationMs >= 0 ? info.durationMs : file->DurationMs();
  d->file_ = std::move(file);
  return d;
}

int64_t VideoDecoder::NumberOf(const AVFrame* f) const {
  int64_t pts = f->best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) pts = f->pts;
  if (pts == AV_NOPTS_VALUE || fps_ <= 0) return -1;
  const double seconds = static_cast<double>(pts - startPts_) * av_q2d(timeBase_);
  return static_cast<int64_t>(std::llround(seconds * fps_));
}

bool VideoDecoder::SeekBefore(int64_t number) {
  const double seconds = static_cast<double>(number) / fps_;
  const int64_t target = startPts_ + static_cast<int64_t>(std::floor(seconds / av_q2d(timeBase_)));
  AVFormatContext* ctx = file_->Context();
  if (av_seek_frame(ctx, stream_, target, AVSEEK_FLAG_BACKWARD) < 0 &&
      avformat_seek_file(ctx, stream_, INT64_MIN, startPts_, startPts_, 0) < 0) {
    return false;
  }
  avcodec_flush_buffers(codec_.get());
  av_frame_unref(current_.get());
  av_frame_unref(previous_.get());
  currentNumber_ = previousNumber_ = -1;
  drained_ = ended_ = false;
  return true;
}

bool VideoDecoder::DecodeNext() {
  if (ended_) return false;
  for (;;) {
    av_frame_unref(previous_.get());
    av_frame_move_ref(previous_.get(), current_.get());
    previousNumber_ = currentNumber_;
    const int got = avcodec_receive_frame(codec_.get(), current_.get());
    if (got == 0) {
      currentNumber_ = NumberOf(current_.get());
      // A frame without a time cannot be placed; decoding goes on past it.
      if (currentNumber_ >= 0) return true;
      av_frame_unref(current_.get());
      continue;
    }
    // Nothing came out: what was current stays current.
    av_frame_move_ref(current_.get(), previous_.get());
    currentNumber_ = previousNumber_;
    previousNumber_ = -1;
    if (got != AVERROR(EAGAIN) || drained_) {
      ended_ = true;
      return false;
    }
    // The decoder needs input: the next packet of the stream, or the end.
    bool sent = false;
    while (!sent) {
      const int read = av_read_frame(file_->Context(), packet_.get());
      PacketUnref unref(packet_.get());
      if (read < 0) {
        avcodec_send_packet(codec_.get(), nullptr);
        drained_ = true;
        sent = true;
      } else if (packet_->stream_index == stream_) {
        const int sendResult = avcodec_send_packet(codec_.get(), packet_.get());
        // A damaged packet is skipped, as a player would.
        sent = sendResult == 0 || sendResult == AVERROR(EAGAIN);
      }
    }
  }
}

bool VideoDecoder::Frame(int64_t number, RgbFrame& out) {
  if (number < 0 || fps_ <= 0) return false;
  if (durationMs_ >= 0 && static_cast<double>(number) * 1000.0 / fps_ >= static_cast<double>(durationMs_)) return false;
  const bool ahead = currentNumber_ >= 0 && number >= currentNumber_ && number - currentNumber_ <= kDecodeOnLimit;
  if (currentNumber_ == number) return Convert(current_.get(), currentNumber_, out);
  if (!ahead && !SeekBefore(number)) return false;
  bool any = false;
  while (DecodeNext()) {
    any = true;
    if (currentNumber_ == number) return Convert(current_.get(), currentNumber_, out);
    if (currentNumber_ > number) {
      // The number is missing (a variable rate, a dropped frame): the frame
      // before it is on show then.
      if (previousNumber_ >= 0 && previousNumber_ < number) return Convert(previous_.get(), previousNumber_, out);
      return Convert(current_.get(), currentNumber_, out);
    }
  }
  // The stream ended before the number although the request lies within its
  // length (its last frame lasts to the end): that last frame is on show.
  if (any && durationMs_ >= 0 && currentNumber_ >= 0 && currentNumber_ < number) {
    return Convert(current_.get(), currentNumber_, out);
  }
  return false;
}

bool VideoDecoder::FrameAt(double ms, RgbFrame& out) {
  if (!(ms >= 0) || fps_ <= 0) return false;
  // A small allowance keeps a time computed for a frame's start from
  // falling into the frame before it.
  return Frame(static_cast<int64_t>(std::floor(ms * fps_ / 1000.0 + 1e-6)), out);
}

bool VideoDecoder::Convert(const AVFrame* f, int64_t number, RgbFrame& out) {
  if (f->width <= 0 || f->height <= 0 || static_cast<int64_t>(f->width) * f->height > MediaFile::kMaxFramePixels) {
    return false;
  }
  sws_.reset(sws_getCachedContext(sws_.release(), f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                  f->width, f->height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!sws_) return false;
  out.width = f->width;
  out.height = f->height;
  out.stride = f->width * 3;
  out.pixels.resize(static_cast<size_t>(out.stride) * static_cast<size_t>(out.height));
  uint8_t* dst[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
  int dstStride[4] = {out.stride, 0, 0, 0};
  if (sws_scale(sws_.get(), f->data, f->linesize, 0, f->height, dst, dstStride) != f->height) return false;
  out.number = number;
  out.ms = static_cast<double>(number) * 1000.0 / fps_;
  return true;
}

}  // namespace rx::video
