#include "platform/video/soundtrack_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/files.h"
#include "platform/video/av_owners.h"
#include "platform/video/media_file.h"

namespace rx::video {
namespace {

// An output context and the file it writes; the file is closed and the
// context freed on every path.
struct OutputFree {
  void operator()(AVFormatContext* c) const {
    if (c == nullptr) return;
    if (c->pb != nullptr && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputFree>;

// One input read into the output: its packets in order, each stream mapped
// to an output stream (-1 dropped).
struct Source {
  AVFormatContext* in = nullptr;
  std::vector<int> map;
  PacketPtr next{av_packet_alloc()};
  bool done = false;

  // Reads up to the next packet of a kept stream; false at the end or on
  // a read error (`failed` tells which).
  bool Advance(bool* failed) {
    for (;;) {
      av_packet_unref(next.get());
      const int r = av_read_frame(in, next.get());
      if (r == AVERROR_EOF) break;
      if (r < 0) {
        *failed = true;
        break;
      }
      if (next->stream_index >= 0 && static_cast<size_t>(next->stream_index) < map.size() &&
          map[static_cast<size_t>(next->stream_index)] >= 0) {
        return true;
      }
    }
    done = true;
    return false;
  }
  int64_t Time() const { return next->dts != AV_NOPTS_VALUE ? next->dts : next->pts; }
  AVRational Base() const { return in->streams[next->stream_index]->time_base; }
};

bool AddStream(AVFormatContext* out, const AVStream* from) {
  AVStream* s = avformat_new_stream(out, nullptr);
  if (s == nullptr || avcodec_parameters_copy(s->codecpar, from->codecpar) < 0) return false;
  // The tag belongs to the container the stream came from; the muxer picks its own.
  if (av_codec_get_tag(out->oformat->codec_tag, from->codecpar->codec_id) != from->codecpar->codec_tag) {
    s->codecpar->codec_tag = 0;
  }
  s->time_base = from->time_base;
  s->avg_frame_rate = from->avg_frame_rate;
  s->r_frame_rate = from->r_frame_rate;
  s->sample_aspect_ratio = from->sample_aspect_ratio;
  return true;
}

// Writes the new file into `work`.
SoundtrackResult WriteWork(const std::string& videoPath, const MediaFile& video, const MediaFile& wave,
                           int waveStream, const std::string& work) {
  const AVOutputFormat* format = av_guess_format(nullptr, videoPath.c_str(), nullptr);
  if (format == nullptr) format = av_guess_format(video.Context()->iformat->name, nullptr, nullptr);
  if (format == nullptr) return SoundtrackResult::kNotWritable;
  AVFormatContext* raw = nullptr;
  if (avformat_alloc_output_context2(&raw, format, nullptr, work.c_str()) < 0 || raw == nullptr) {
    return SoundtrackResult::kNotWritable;
  }
  OutputPtr out(raw);
  Source sources[2];
  sources[0].in = video.Context();
  sources[1].in = wave.Context();
  for (unsigned i = 0; i < video.Context()->nb_streams; ++i) {
    const AVStream* s = video.Context()->streams[i];
    int to = -1;
    if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      if (!AddStream(out.get(), s)) return SoundtrackResult::kNotWritable;
      to = static_cast<int>(out->nb_streams) - 1;
    }
    sources[0].map.push_back(to);
  }
  sources[1].map.assign(wave.Context()->nb_streams, -1);
  if (!AddStream(out.get(), wave.Context()->streams[waveStream])) return SoundtrackResult::kNotWritable;
  sources[1].map[static_cast<size_t>(waveStream)] = static_cast<int>(out->nb_streams) - 1;

  if (avio_open(&out->pb, work.c_str(), AVIO_FLAG_WRITE) < 0) return SoundtrackResult::kNotWritable;
  if (avformat_write_header(out.get(), nullptr) < 0) return SoundtrackResult::kNotWritable;
  bool failed = false;
  for (Source& s : sources) {
    if (!s.next) return SoundtrackResult::kNotWritable;
    (void)s.Advance(&failed);
  }
  while (!failed && !(sources[0].done && sources[1].done)) {
    // The packet that comes first in time goes first, so that the muxer
    // interleaves the two files as it would one.
    Source* s = &sources[0];
    if (sources[0].done ||
        (!sources[1].done && sources[1].Time() != AV_NOPTS_VALUE && sources[0].Time() != AV_NOPTS_VALUE &&
         av_compare_ts(sources[1].Time(), sources[1].Base(), sources[0].Time(), sources[0].Base()) < 0)) {
      s = &sources[1];
    }
    AVPacket* p = s->next.get();
    const AVRational from = s->Base();
    p->stream_index = s->map[static_cast<size_t>(p->stream_index)];
    av_packet_rescale_ts(p, from, out->streams[p->stream_index]->time_base);
    p->pos = -1;
    if (av_interleaved_write_frame(out.get(), p) < 0) return SoundtrackResult::kNotWritable;
    (void)s->Advance(&failed);
  }
  if (failed) return SoundtrackResult::kVideoUnreadable;
  if (av_write_trailer(out.get()) < 0) return SoundtrackResult::kNotWritable;
  if (out->pb->error < 0) return SoundtrackResult::kNotWritable;
  if (avio_closep(&out->pb) < 0) return SoundtrackResult::kNotWritable;
  return SoundtrackResult::kReplaced;
}

}  // namespace

SoundtrackResult ReplaceSoundtrack(const std::string& videoPath, const std::string& wavePath) {
  QuietFfmpegLog();
  const std::unique_ptr<MediaFile> video = MediaFile::Open(videoPath);
  if (!video || video->FirstVideoStream() < 0) return SoundtrackResult::kVideoUnreadable;
  const std::unique_ptr<MediaFile> wave = MediaFile::Open(wavePath);
  const int waveStream =
      wave ? av_find_best_stream(wave->Context(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : AVERROR_STREAM_NOT_FOUND;
  if (waveStream < 0) return SoundtrackResult::kWaveUnreadable;
  const std::string work = platform::CreateTemporarySibling(videoPath);
  if (work.empty()) return SoundtrackResult::kNotWritable;
  // The video keeps who may read and write it.
  struct stat mode {};
  if (::stat(videoPath.c_str(), &mode) == 0) (void)::chmod(work.c_str(), mode.st_mode & 07777);
  const SoundtrackResult r = WriteWork(videoPath, *video, *wave, waveStream, work);
  // The work file is flushed and renamed over the video only when whole.
  const int fd = ::open(work.c_str(), O_RDONLY | O_CLOEXEC);
  const bool kept = platform::FinishWorkFile(fd, work, videoPath, r == SoundtrackResult::kReplaced && fd >= 0);
  if (r != SoundtrackResult::kReplaced) return r;
  return kept ? SoundtrackResult::kReplaced : SoundtrackResult::kNotWritable;
}

}  // namespace rx::video
