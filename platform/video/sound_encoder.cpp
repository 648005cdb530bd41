/*
 * Encodes 16-bit sound through FFmpeg and lists the encoders and formats to choose from. Samples
 * given to Write pass through the resampler into a FIFO, which EncodeFrom cuts into encoder-sized
 * frames; Drain moves the resulting packets to the muxer, whose output reaches the caller's sink
 * through WritePacket and Seek. The order is Create, Begin, any number of Write calls, then End,
 * which empties each stage in turn before the trailer. The format listing opens encoders with the
 * same helper as Create, so a listed format is one the encoder has accepted.
 */
#include "platform/video/sound_encoder.h"

#include <algorithm>
#include <cstdio>
#include <set>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace rx::video {

namespace {

constexpr int kIoBufferSize = 32768;
// An encoder that takes any frame size gets blocks of this many frames.
constexpr int kVariableFrameSize = 1152;

bool WavCarries(AVCodecID id) {
  // The WAV muxer's own tag table decides; a tag of 0 means the codec has no entry in it.
  const AVOutputFormat* wav = av_guess_format("wav", nullptr, nullptr);
  return wav != nullptr && wav->codec_tag != nullptr && av_codec_get_tag(wav->codec_tag, id) != 0;
}

const AVCodec* FindEncoder(const std::string& name) {
  const AVCodec* c = avcodec_find_encoder_by_name(name.c_str());
  return c != nullptr && c->type == AVMEDIA_TYPE_AUDIO ? c : nullptr;
}

bool TakesChannels(const AVCodec* c, int channels) {
  // No list means the encoder states no limit. A list ends with a layout of 0 channels, and only
  // the counts are compared, not the speaker positions.
  if (c->ch_layouts == nullptr) return true;
  for (const AVChannelLayout* l = c->ch_layouts; l->nb_channels != 0; ++l) {
    if (l->nb_channels == channels) return true;
  }
  return false;
}

bool TakesRate(const AVCodec* c, int rate) {
  if (c->supported_samplerates == nullptr) return true;
  for (const int* r = c->supported_samplerates; *r != 0; ++r) {
    if (*r == rate) return true;
  }
  return false;
}

// The rate the encoder takes nearest to `rate`.
int NearestRate(const AVCodec* c, int rate) {
  // Without a list the rate is kept. On a tie the earlier entry wins, because only a strictly
  // smaller distance replaces it: for 10000, a list of 8000, 12000 gives 8000.
  if (c->supported_samplerates == nullptr) return rate;
  int best = c->supported_samplerates[0];
  for (const int* r = c->supported_samplerates; *r != 0; ++r) {
    if (std::abs(*r - rate) < std::abs(best - rate)) best = *r;
  }
  return best;
}

// 16-bit is preferred because the input has that format already; otherwise the encoder's first
// listed format is used and the resampler converts to it.
AVSampleFormat PickSampleFormat(const AVCodec* c) {
  if (c->sample_fmts == nullptr) return AV_SAMPLE_FMT_S16;
  for (const AVSampleFormat* f = c->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
    if (*f == AV_SAMPLE_FMT_S16) return *f;
  }
  return c->sample_fmts[0];
}

CodecContextPtr OpenEncoderAt(const AVCodec* c, int rate, int channels, bool globalHeader, bool ownBitRate) {
  CodecContextPtr ctx(avcodec_alloc_context3(c));
  if (!ctx) return nullptr;
  ctx->sample_rate = rate;
  ctx->sample_fmt = PickSampleFormat(c);
  av_channel_layout_default(&ctx->ch_layout, channels);
  // One tick per sample frame, so timestamps are plain counts of frames.
  ctx->time_base = AVRational{1, rate};
  if (globalHeader) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (ownBitRate) ctx->bit_rate = 0;
  if (avcodec_open2(ctx.get(), c, nullptr) < 0) return nullptr;
  return ctx;
}

// Opens the encoder for the format; null when it refuses it. A codec of one
// fixed bit rate (GSM) refuses the general default: it is asked again
// with none, to take its own.
CodecContextPtr OpenEncoder(const AVCodec* c, int rate, int channels, bool globalHeader) {
  // The second try builds a new context, since one that failed to open is not reused.
  if (CodecContextPtr ctx = OpenEncoderAt(c, rate, channels, globalHeader, false)) return ctx;
  return OpenEncoderAt(c, rate, channels, globalHeader, true);
}

// What the codec writes per second: a codec of fixed bits per value or of
// fixed blocks by those, any other by the bit rate it was opened with.
int64_t BytesPerSecond(const AVCodecContext* ctx) {
  if (ctx->block_align > 0 && ctx->frame_size > 0) {
    // A block codec with 1024 bytes for 1012 frames at 44100 Hz gives 44622, rounded down.
    return int64_t{ctx->block_align} * ctx->sample_rate / ctx->frame_size;
  }
  const int bits = av_get_bits_per_sample(ctx->codec_id);
  // Plain 16-bit stereo at 44100 Hz gives 44100 * 2 * 16 / 8 = 176400.
  if (bits > 0) return int64_t{ctx->sample_rate} * ctx->ch_layout.nb_channels * bits / 8;
  return ctx->bit_rate > 0 ? ctx->bit_rate / 8 : 0;
}

}  // namespace

std::vector<WavEncoderInfo> WavEncoders() {
  QuietFfmpegLog();
  std::vector<WavEncoderInfo> out;
  std::set<std::string> seen;
  void* at = nullptr;
  while (const AVCodec* c = av_codec_iterate(&at)) {
    if (!av_codec_is_encoder(c) || c->type != AVMEDIA_TYPE_AUDIO) continue;
    if ((c->capabilities & AV_CODEC_CAP_EXPERIMENTAL) != 0 || !WavCarries(c->id)) continue;
    // Plain 16-bit words are the compressor every system calls "PCM";
    // the other PCM encoders keep their long names ("PCM A-law ...").
    const std::string friendly =
        c->id == AV_CODEC_ID_PCM_S16LE ? "PCM" : (c->long_name != nullptr ? c->long_name : c->name);
    // When several encoders share a shown name, the first in FFmpeg's order is kept, so the name
    // alone identifies one entry.
    if (!seen.insert(friendly).second) continue;
    out.push_back({c->name, friendly});
  }
  return out;
}

std::vector<EncoderFormat> EncoderFormats(const std::string& encoder, int rate, int channels) {
  QuietFfmpegLog();
  const AVCodec* c = FindEncoder(encoder);
  if (c == nullptr || rate <= 0 || channels < 1 || channels > 2) return {};
  std::vector<std::pair<int, int>> wanted;
  // With only 1 and 2 possible, 3 - channels is the other count.
  const int own = TakesChannels(c, channels) ? channels : 3 - channels;
  // The stream's own format goes first so that it leads the result. For 44100 stereo and an
  // encoder of 44100 and 48000 in mono and stereo, five pairs are wanted, one of them twice; four
  // remain, and the leading copy makes five.
  wanted.emplace_back(NearestRate(c, rate), own);
  if (c->supported_samplerates != nullptr) {
    for (const int* r = c->supported_samplerates; *r != 0; ++r) {
      for (int ch : {2, 1}) wanted.emplace_back(*r, ch);
    }
  } else if (own == 2 && TakesChannels(c, 1)) {
    // An encoder without a rate list could take countless rates, so the only alternative offered
    // is mono at the same rate.
    wanted.emplace_back(rate, 1);
  }
  std::vector<EncoderFormat> out;
  for (const auto& w : wanted) {
    const int r = w.first, ch = w.second;
    if (!TakesRate(c, r) || !TakesChannels(c, ch)) continue;
    const bool known = std::any_of(out.begin(), out.end(), [&](const EncoderFormat& f) {
      return f.rate == r && f.channels == ch;
    });
    if (known) continue;
    // The lists don't tell which combinations work, so each is opened for real; a refused one is
    // left out.
    CodecContextPtr ctx = OpenEncoder(c, r, ch, false);
    if (!ctx) continue;
    out.push_back({r, ch, BytesPerSecond(ctx.get())});
  }
  // More than one: the stream's own is also among those to choose from.
  if (out.size() > 1) out.insert(out.begin(), out.front());
  return out;
}

std::unique_ptr<SoundEncoder> SoundEncoder::Create(const std::string& container, const std::string& encoder,
                                                   int rate, int channels, const EncoderFormat& outFormat,
                                                   Sink sink) {
  QuietFfmpegLog();
  const AVCodec* c = FindEncoder(encoder);
  if (c == nullptr || rate <= 0 || channels < 1 || channels > 2 || !sink) return nullptr;
  // Rate and channels fall back separately: a format of rate 0 and 1 channel keeps the nearest
  // rate but forces mono.
  const int outRate = outFormat.rate > 0 ? outFormat.rate : NearestRate(c, rate);
  const int outChannels = outFormat.channels > 0 ? outFormat.channels
                          : TakesChannels(c, channels) ? channels
                                                       : 3 - channels;
  std::unique_ptr<SoundEncoder> e(new SoundEncoder);
  if (!e->packet_ || !e->frame_) return nullptr;
  e->sink_ = std::move(sink);
  e->inChannels_ = channels;
  AVFormatContext* raw = nullptr;
  if (avformat_alloc_output_context2(&raw, nullptr, container.c_str(), nullptr) < 0 || raw == nullptr) {
    return nullptr;
  }
  e->format_.reset(raw);
  // Asked before the encoder is opened, because such a container wants the codec's setup data in
  // its header and not in the packets.
  const bool global = (raw->oformat->flags & AVFMT_GLOBALHEADER) != 0;
  e->codec_ = OpenEncoder(c, outRate, outChannels, global);
  if (!e->codec_) return nullptr;
  AVCodecContext* ctx = e->codec_.get();
  // The count of frames taken from the FIFO at a time; an encoder that reports no frame size gets
  // the default block.
  e->frameSize_ = (c->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0 || ctx->frame_size <= 0
                      ? kVariableFrameSize
                      : ctx->frame_size;
  e->stream_ = avformat_new_stream(raw, nullptr);
  if (e->stream_ == nullptr || avcodec_parameters_from_context(e->stream_->codecpar, ctx) < 0) return nullptr;
  e->stream_->time_base = ctx->time_base;
  AVChannelLayout in{};
  av_channel_layout_default(&in, channels);
  // This one converter handles rate, channel count and sample format together, from the caller's
  // input to what the encoder was opened with.
  const int made = swr_alloc_set_opts2(&e->swr_, &ctx->ch_layout, ctx->sample_fmt, outRate, &in, AV_SAMPLE_FMT_S16,
                                       rate, 0, nullptr);
  av_channel_layout_uninit(&in);
  if (made < 0 || swr_init(e->swr_) < 0) return nullptr;
  // The size is only a start: the FIFO grows when more is written.
  e->fifo_ = av_audio_fifo_alloc(ctx->sample_fmt, outChannels, e->frameSize_);
  if (e->fifo_ == nullptr) return nullptr;
  // Must come from av_malloc, since FFmpeg may free or replace the buffer itself.
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
  if (buffer == nullptr) return nullptr;
  // The callbacks get the encoder's heap address, which stays the same when the owning pointer is
  // moved to the caller. No read callback is given, as the output is only written.
  e->io_.reset(avio_alloc_context(buffer, kIoBufferSize, 1, e.get(), nullptr, &SoundEncoder::WritePacket,
                                  &SoundEncoder::Seek));
  if (!e->io_) {
    av_free(buffer);
    return nullptr;
  }
  raw->pb = e->io_.get();
  raw->flags |= AVFMT_FLAG_CUSTOM_IO;
  return e;
}

// Also runs on a half-built encoder when Create gives up, so the parts may still be null.
SoundEncoder::~SoundEncoder() {
  swr_free(&swr_);
  if (fifo_ != nullptr) av_audio_fifo_free(fifo_);
  // The format context must not free our I/O context: it has its owner.
  if (format_) format_->pb = nullptr;
}

int SoundEncoder::WritePacket(void* opaque, uint8_t* data, int size) {
  auto* e = static_cast<SoundEncoder*>(opaque);
  // A sink that refused once is not called again; every later write fails at once.
  if (e->sinkFailed_ || size < 0) return AVERROR(EIO);
  if (!e->sink_(e->position_, data, static_cast<std::size_t>(size))) {
    e->sinkFailed_ = true;
    return AVERROR(EIO);
  }
  e->position_ += size;
  // Writing over old bytes leaves the size alone: with 1000 bytes written, a seek to 4 and a write
  // of 4 give position 8, size 1000.
  e->size_ = std::max(e->size_, e->position_);
  return size;
}

int64_t SoundEncoder::Seek(void* opaque, int64_t offset, int whence) {
  auto* e = static_cast<SoundEncoder*>(opaque);
  // AVSEEK_FORCE is a flag added to the mode and is masked off before comparing. AVSEEK_SIZE is a
  // question only and leaves the position as it was.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return e->size_;
    case SEEK_SET: break;
    case SEEK_CUR: offset += e->position_; break;
    case SEEK_END: offset += e->size_; break;
    default: return -1;
  }
  // Only bytes already written can be written over.
  if (offset < 0 || offset > e->size_) return -1;
  // The sink is not told of the seek; it sees the new offset with the next write.
  e->position_ = offset;
  return offset;
}

bool SoundEncoder::Begin() {
  if (begun_) return true;
  // The muxer may change the stream's time base here, which is why Drain rescales each packet.
  if (avformat_write_header(format_.get(), nullptr) < 0) return false;
  begun_ = true;
  return true;
}

bool SoundEncoder::Drain(AVFrame* frame) {
  // A null frame starts the encoder's flush. Each call takes out all ready packets, so the encoder
  // has room for the next frame.
  if (avcodec_send_frame(codec_.get(), frame) < 0) return false;
  for (;;) {
    const int r = avcodec_receive_packet(codec_.get(), packet_.get());
    // EAGAIN means that it needs more input, EOF that the flush is complete; both are normal ends.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    const int w = av_interleaved_write_frame(format_.get(), packet_.get());
    av_packet_unref(packet_.get());
    if (w < 0) return false;
  }
}

// Hands the converted frames to the encoder in its frame size; with
// `flush` also the last short frame.
bool SoundEncoder::EncodeFrom(bool flush) {
  AVCodecContext* ctx = codec_.get();
  // Without flush a remainder stays for the next call: of 3000 frames at a size of 1152, two
  // blocks go out and 696 wait.
  while (av_audio_fifo_size(fifo_) >= frameSize_ || (flush && av_audio_fifo_size(fifo_) > 0)) {
    int n = std::min(av_audio_fifo_size(fifo_), frameSize_);
    // An encoder of fixed frames takes a short one only when it says so;
    // else the last frame is padded with silence.
    const bool shortOk = (ctx->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0;
    // Those 696 frames go out as they are if the encoder takes short ones, else as 1152 with 456
    // of silence.
    const int size = shortOk ? n : frameSize_;
    // Clears the fields and drops our hold on the old buffer; the encoder may still refer to it,
    // so each frame gets a new one.
    av_frame_unref(frame_.get());
    frame_->nb_samples = size;
    frame_->format = ctx->sample_fmt;
    frame_->sample_rate = ctx->sample_rate;
    if (av_channel_layout_copy(&frame_->ch_layout, &ctx->ch_layout) < 0) return false;
    if (av_frame_get_buffer(frame_.get(), 0) < 0) return false;
    if (size > n) {
      av_samples_set_silence(frame_->extended_data, n, size - n, ctx->ch_layout.nb_channels, ctx->sample_fmt);
    }
    if (av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame_->extended_data), n) != n) return false;
    frame_->pts = pts_;
    // Padding counts too, so timestamps follow what was encoded.
    pts_ += size;
    if (!Drain(frame_.get())) return false;
  }
  return true;
}

bool SoundEncoder::Write(const int16_t* interleaved, int frames) {
  if (!begun_ || frames < 0) return false;
  if (frames == 0) return true;
  const int room = swr_get_out_samples(swr_, frames);
  if (room < 0) return false;
  uint8_t** planes = nullptr;
  int lineSize = 0;
  // At least one frame is allocated, as a size of 0 would be refused.
  if (av_samples_alloc_array_and_samples(&planes, &lineSize, codec_->ch_layout.nb_channels, std::max(room, 1),
                                         codec_->sample_fmt, 0) < 0) {
    return false;
  }
  const auto* in = reinterpret_cast<const uint8_t*>(interleaved);
  const int n = swr_convert(swr_, planes, room, &in, frames);
  // The resampler may hold samples back and return 0, which is no failure; they come out with
  // later input or in End.
  const bool ok = n >= 0 && av_audio_fifo_write(fifo_, reinterpret_cast<void**>(planes), n) == n;
  // All planes share one allocation starting at planes[0]; the pointer array is freed separately.
  av_freep(&planes[0]);
  av_freep(&planes);
  return ok && EncodeFrom(false);
}

bool SoundEncoder::End() {
  if (!begun_) return false;
  // What the resampler still holds.
  for (;;) {
    const int room = swr_get_out_samples(swr_, 0);
    if (room <= 0) break;
    uint8_t** planes = nullptr;
    int lineSize = 0;
    if (av_samples_alloc_array_and_samples(&planes, &lineSize, codec_->ch_layout.nb_channels, room,
                                           codec_->sample_fmt, 0) < 0) {
      return false;
    }
    const int n = swr_convert(swr_, planes, room, nullptr, 0);
    const bool ok = n >= 0 && av_audio_fifo_write(fifo_, reinterpret_cast<void**>(planes), n) == n;
    av_freep(&planes[0]);
    av_freep(&planes);
    if (!ok) return false;
    // The room is only an estimate and may stay above 0, so an empty conversion is what ends the
    // loop.
    if (n == 0) break;
  }
  // The FIFO's remainder has to go in first: after the null frame the encoder takes no more input.
  if (!EncodeFrom(true) || !Drain(nullptr)) return false;
  // Cleared before the trailer, so a further Write or End returns false whether or not the trailer
  // succeeds.
  begun_ = false;
  const bool written = av_write_trailer(format_.get()) >= 0;
  // Pushes the last buffered bytes to the sink. It returns no result, so a refusal shows only in
  // sinkFailed_, read afterwards.
  avio_flush(io_.get());
  return written && !sinkFailed_;
}

}  // namespace rx::video
