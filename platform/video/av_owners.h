#pragma once
// Owners of FFmpeg's objects: every AV* object this layer makes lives in
// one of these, so that each early return and each failure frees it.
//
// Any thread; an owner and its object are used by one thread at a time.
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace rx::video {

// Silences FFmpeg's own log once per process: a desktop program's terminal
// is no place for it, and every failure comes back to the caller as a result.
void QuietFfmpegLog();

struct FormatContextFree {
  // Contexts this layer opens are always opened with avformat_open_input,
  // which frees them on failure; an opened one is closed here.
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextFree>;

struct CodecContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;

struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

struct SwsContextFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextFree>;

struct IoContextFree {
  // The I/O buffer may have been replaced by FFmpeg while reading; the one
  // the context holds at the end is the one to free.
  void operator()(AVIOContext* io) const {
    if (io == nullptr) return;
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextFree>;

// A packet's reference is dropped when the holder leaves its scope, also
// on the paths that skip a packet of another stream.
class PacketUnref {
 public:
  explicit PacketUnref(AVPacket* p) : p_(p) {}
  ~PacketUnref() { av_packet_unref(p_); }
  PacketUnref(const PacketUnref&) = delete;
  PacketUnref& operator=(const PacketUnref&) = delete;

 private:
  AVPacket* p_;
};

}  // namespace rx::video
