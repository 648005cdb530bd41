#include "io/export/ogg_export.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <random>

namespace rx {

// The libvorbis and libogg states of one file, set up in the order their
// release must undo.
struct COGGExport::Codec {
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
  ogg_stream_state stream{};
  bool infoUp = false, commentUp = false, dspUp = false, blockUp = false, streamUp = false;

  ~Codec() {
    if (streamUp) ogg_stream_clear(&stream);
    if (blockUp) vorbis_block_clear(&block);
    if (dspUp) vorbis_dsp_clear(&dsp);
    if (commentUp) vorbis_comment_clear(&comment);
    if (infoUp) vorbis_info_clear(&info);
  }
};

COGGExport::COGGExport() = default;
COGGExport::~COGGExport() { EndStream(); }

int COGGExport::Configure(int enable, int quality) {
  if (enable == 0) {
    quality_ = kDefaultQuality;
    return 1;
  }
  if (quality < 0 || quality > 10) return 0;
  quality_ = quality;
  return 1;
}

bool COGGExport::BeginStream(const ExportStreamFormat& format) {
  // The mixdown and the recording give one or two channels; libvorbis'
  // set-up of more channels leaks memory.
  if (format.channels > 2) return false;
  codec_ = std::make_unique<Codec>();
  Codec& c = *codec_;
  vorbis_info_init(&c.info);
  c.infoUp = true;
  if (vorbis_encode_init_vbr(&c.info, format.channels, format.rate, static_cast<float>(quality_) / 10.0f) != 0) {
    return false;
  }
  vorbis_comment_init(&c.comment);
  c.commentUp = true;
  const ExportTags& t = Tags();
  const std::pair<const char*, const std::string*> fields[] = {
      {"TITLE", &t.title}, {"ARTIST", &t.artist}, {"ALBUM", &t.album},
      {"DATE", &t.year},   {"GENRE", &t.genre},   {"COMMENT", &t.comment},
  };
  for (const auto& [tag, text] : fields) {
    if (!text->empty()) vorbis_comment_add_tag(&c.comment, tag, text->c_str());
  }
  if (vorbis_analysis_init(&c.dsp, &c.info) != 0) return false;
  c.dspUp = true;
  if (vorbis_block_init(&c.dsp, &c.block) != 0) return false;
  c.blockUp = true;
  // A stream's serial number tells it from others chained or multiplexed
  // with it later; a random one keeps those apart.
  std::random_device seed;
  if (ogg_stream_init(&c.stream, static_cast<int>(seed() & 0x7FFFFFFF)) != 0) return false;
  c.streamUp = true;
  return true;
}

bool COGGExport::WriteStart() {
  Codec& c = *codec_;
  ogg_packet identification, comments, books;
  if (vorbis_analysis_headerout(&c.dsp, &c.comment, &identification, &comments, &books) != 0) return false;
  ogg_stream_packetin(&c.stream, &identification);
  ogg_stream_packetin(&c.stream, &comments);
  ogg_stream_packetin(&c.stream, &books);
  // The headers end their pages: the audio starts on a page of its own.
  ogg_page page;
  while (ogg_stream_flush(&c.stream, &page) != 0) {
    if (!EmitPage(page.header, page.header_len, page.body, page.body_len)) return false;
  }
  return true;
}

bool COGGExport::Encode(const float* interleaved, int frames) {
  Codec& c = *codec_;
  const int channels = Format().channels;
  float** buffer = vorbis_analysis_buffer(&c.dsp, frames);
  for (int ch = 0; ch < channels; ++ch) {
    float* out = buffer[ch];
    for (int i = 0; i < frames; ++i) out[i] = interleaved[i * channels + ch];
  }
  if (vorbis_analysis_wrote(&c.dsp, frames) != 0) return false;
  return Drain(false);
}

bool COGGExport::Drain(bool flush) {
  Codec& c = *codec_;
  ogg_packet packet;
  ogg_page page;
  while (vorbis_analysis_blockout(&c.dsp, &c.block) == 1) {
    if (vorbis_analysis(&c.block, nullptr) != 0 || vorbis_bitrate_addblock(&c.block) != 0) return false;
    while (vorbis_bitrate_flushpacket(&c.dsp, &packet) == 1) {
      ogg_stream_packetin(&c.stream, &packet);
      while (ogg_stream_pageout(&c.stream, &page) != 0) {
        if (!EmitPage(page.header, page.header_len, page.body, page.body_len)) return false;
      }
    }
  }
  while (flush && ogg_stream_flush(&c.stream, &page) != 0) {
    if (!EmitPage(page.header, page.header_len, page.body, page.body_len)) return false;
  }
  return true;
}

bool COGGExport::WriteEnd() {
  // No more samples: the last packet ends the stream (its page gets the
  // end-of-stream flag and the exact sample count).
  if (vorbis_analysis_wrote(&codec_->dsp, 0) != 0) return false;
  return Drain(true);
}

bool COGGExport::EmitPage(const unsigned char* header, long headerBytes, const unsigned char* body, long bodyBytes) {
  return Emit(header, static_cast<std::size_t>(headerBytes)) && Emit(body, static_cast<std::size_t>(bodyBytes));
}

void COGGExport::EndStream() { codec_.reset(); }

}  // namespace rx
