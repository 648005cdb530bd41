/*
 * Turns one audio stream of a media file into 16-bit interleaved blocks that the caller pulls with
 * Read. Opening picks the stream, opens its decoder and sets up a converter to mono or stereo at
 * an unchanged rate. Each Read moves packets from the file to the decoder and frames from the
 * decoder to the converter until a block has samples. The flags for draining, ended and failed
 * persist between calls, so a finished or failed decoder never goes back to the file.
 */
#include "platform/video/sound_decoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace rx::video {

std::unique_ptr<SoundDecoder> SoundDecoder::OpenPath(const std::string& path) {
  QuietFfmpegLog();
  return Open(MediaFile::Open(path));
}

std::unique_ptr<SoundDecoder> SoundDecoder::Open(std::unique_ptr<MediaFile> file) {
  if (!file) return nullptr;
  AVFormatContext* in = file->Context();
  const AVCodec* codec = nullptr;
  // Both -1 arguments leave the choice of stream to FFmpeg, which also hands back the matching
  // decoder.
  const int stream = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream < 0 || codec == nullptr) return nullptr;
  std::unique_ptr<SoundDecoder> d(new SoundDecoder);
  if (!d->packet_ || !d->frame_) return nullptr;
  d->codec_.reset(avcodec_alloc_context3(codec));
  if (!d->codec_ || avcodec_parameters_to_context(d->codec_.get(), in->streams[stream]->codecpar) < 0) return nullptr;
  // A lossless file's frames decode independently: on several processors an
  // import of a long FLAC took half as long again as with them all at work.
  // The frames come back in order, the last ones when the stream is drained.
  d->codec_->thread_count = 0;
  // Must be set before avcodec_open2, which sets up the threading.
  d->codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  if (avcodec_open2(d->codec_.get(), codec, nullptr) < 0) return nullptr;
  const AVCodecContext* c = d->codec_.get();
  if (c->sample_rate <= 0 || c->ch_layout.nb_channels <= 0) return nullptr;
  d->rate_ = c->sample_rate;
  // Mono stays mono and anything wider becomes stereo: a 5.1 track (6 channels) gives 2.
  d->channels_ = c->ch_layout.nb_channels == 1 ? 1 : 2;
  AVChannelLayout out{};
  av_channel_layout_default(&out, d->channels_);
  // FFmpeg 5 declares the input layout without const; it only reads it.
  const int made = swr_alloc_set_opts2(&d->swr_, &out, AV_SAMPLE_FMT_S16, d->rate_,
                                       const_cast<AVChannelLayout*>(&c->ch_layout), c->sample_fmt,
                                       c->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&out);
  if (made < 0 || swr_init(d->swr_) < 0) return nullptr;
  d->stream_ = stream;
  d->file_ = std::move(file);
  return d;
}

SoundDecoder::~SoundDecoder() { swr_free(&swr_); }

int64_t SoundDecoder::DurationMs() const {
  const AVStream* s = file_->Context()->streams[stream_];
  if (s->duration != AV_NOPTS_VALUE && s->duration > 0) {
    // From the stream's time base to milliseconds: 441000 ticks of 1/44100 s give 10000.
    return av_rescale_q(s->duration, s->time_base, AVRational{1, 1000});
  }
  return file_->DurationMs();
}

bool SoundDecoder::Convert(const AVFrame* frame, std::vector<int16_t>* block) {
  // An upper bound, so the block is sized by it first and cut to the converted count afterwards.
  const int room = swr_get_out_samples(swr_, frame->nb_samples);
  if (room < 0) return false;
  block->resize(static_cast<size_t>(room) * static_cast<size_t>(channels_));
  auto* out = reinterpret_cast<uint8_t*>(block->data());
  const int n = swr_convert(swr_, &out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  if (n < 0) return false;
  block->resize(static_cast<size_t>(n) * static_cast<size_t>(channels_));
  return true;
}

bool SoundDecoder::Read(std::vector<int16_t>* block) {
  block->clear();
  while (!ended_ && !failed_) {
    // Frames are asked for before packets are fed, since one packet can yield several frames and
    // threaded decoding delays them.
    const int r = avcodec_receive_frame(codec_.get(), frame_.get());
    if (r == 0) {
      const bool ok = Convert(frame_.get(), block);
      av_frame_unref(frame_.get());
      if (!ok) {
        failed_ = true;
        break;
      }
      if (!block->empty()) return true;
      continue;
    }
    if (r == AVERROR_EOF) {
      ended_ = true;
      break;
    }
    if (r != AVERROR(EAGAIN)) {
      failed_ = true;
      break;
    }
    if (draining_) {
      ended_ = true;
      break;
    }
    // The decoder wants more: the next packet of the stream, or the end.
    for (;;) {
      const int got = av_read_frame(file_->Context(), packet_.get());
      if (got == AVERROR_EOF) {
        draining_ = true;
        // A null packet starts the drain: the decoder then gives up its delayed frames and ends
        // with AVERROR_EOF.
        if (avcodec_send_packet(codec_.get(), nullptr) < 0) ended_ = true;
        break;
      }
      if (got < 0) {
        failed_ = true;
        break;
      }
      PacketUnref hold(packet_.get());
      // Packets of other streams, such as the picture, are skipped here without asking the decoder
      // again.
      if (packet_->stream_index != stream_) continue;
      if (avcodec_send_packet(codec_.get(), packet_.get()) < 0) failed_ = true;
      break;
    }
  }
  if (failed_) return false;
  // What the converter still holds of the last frames.
  const int rest = swr_get_out_samples(swr_, 0);
  if (rest > 0) {
    block->resize(static_cast<size_t>(rest) * static_cast<size_t>(channels_));
    auto* out = reinterpret_cast<uint8_t*>(block->data());
    const int n = swr_convert(swr_, &out, rest, nullptr, 0);
    block->resize(n > 0 ? static_cast<size_t>(n) * static_cast<size_t>(channels_) : 0);
    return !block->empty();
  }
  return false;
}

}  // namespace rx::video
