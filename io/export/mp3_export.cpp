#include "io/export/mp3_export.h"

#include <lame.h>

#include <algorithm>
#include <array>

namespace rx {

namespace {

constexpr std::array<int, 18> kLayer3Rates = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 192, 224, 256, 320};
constexpr std::array<int, 9> kMpegSampleRates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

// What LAME may write for `frames` frames at most (its own rule of thumb).
std::size_t EncodeRoom(int frames) { return static_cast<std::size_t>(frames) * 5 / 4 + 7200; }

}  // namespace

CMP3Export::~CMP3Export() { EndStream(); }

int CMP3Export::Configure(int enable, int quality) {
  if (enable == 0) {
    bitRate_ = kDefaultBitRate;
    return 1;
  }
  if (std::find(kLayer3Rates.begin(), kLayer3Rates.end(), quality) == kLayer3Rates.end()) return 0;
  bitRate_ = quality;
  return 1;
}

bool CMP3Export::BeginStream(const ExportStreamFormat& format) {
  if (format.channels > 2) return false;
  lame_ = lame_init();
  if (lame_ == nullptr) return false;
  lame_set_num_channels(lame_, format.channels);
  lame_set_in_samplerate(lame_, format.rate);
  // A rate the format has is kept; any other is resampled to one LAME picks.
  if (std::find(kMpegSampleRates.begin(), kMpegSampleRates.end(), format.rate) != kMpegSampleRates.end()) {
    lame_set_out_samplerate(lame_, format.rate);
  }
  lame_set_mode(lame_, format.channels == 1 ? MONO : JOINT_STEREO);
  lame_set_VBR(lame_, vbr_off);
  lame_set_brate(lame_, bitRate_);
  lame_set_quality(lame_, 2);
  // The "Info" frame carries the delay and padding that players cut again.
  lame_set_bWriteVbrTag(lame_, 1);
  // The tags are placed here, not inside the first encoded bytes, so that
  // the "Info" frame's place in the file is known.
  lame_set_write_id3tag_automatic(lame_, 0);
  const ExportTags& t = Tags();
  if (!t.Empty()) {
    id3tag_init(lame_);
    id3tag_add_v2(lame_);
    if (!t.title.empty()) id3tag_set_title(lame_, t.title.c_str());
    if (!t.artist.empty()) id3tag_set_artist(lame_, t.artist.c_str());
    if (!t.album.empty()) id3tag_set_album(lame_, t.album.c_str());
    if (!t.year.empty()) id3tag_set_year(lame_, t.year.c_str());
    if (!t.comment.empty()) id3tag_set_comment(lame_, t.comment.c_str());
    // A name that is no ID3v1 genre becomes "Other" there and stays in ID3v2.
    if (!t.genre.empty()) (void)id3tag_set_genre(lame_, t.genre.c_str());
  }
  return lame_init_params(lame_) >= 0;
}

bool CMP3Export::WriteStart() {
  if (!Tags().Empty()) {
    const std::size_t size = lame_get_id3v2_tag(lame_, nullptr, 0);
    std::vector<uint8_t> tag(size);
    if (size > 0 && (lame_get_id3v2_tag(lame_, tag.data(), tag.size()) != size || !Emit(tag.data(), size))) {
      return false;
    }
  }
  infoFrameAt_ = Emitted();
  return true;
}

bool CMP3Export::Encode(const float* interleaved, int frames) {
  const std::size_t room = EncodeRoom(frames);
  if (out_.size() < room) out_.resize(room);
  const int n = Format().channels == 2
                    ? lame_encode_buffer_interleaved_ieee_float(lame_, interleaved, frames, out_.data(),
                                                                static_cast<int>(out_.size()))
                    : lame_encode_buffer_ieee_float(lame_, interleaved, interleaved, frames, out_.data(),
                                                    static_cast<int>(out_.size()));
  return n >= 0 && (n == 0 || Emit(out_.data(), static_cast<std::size_t>(n)));
}

bool CMP3Export::WriteEnd() {
  if (out_.size() < 7200) out_.resize(7200);
  const int n = lame_encode_flush(lame_, out_.data(), static_cast<int>(out_.size()));
  if (n < 0 || (n > 0 && !Emit(out_.data(), static_cast<std::size_t>(n)))) return false;
  if (!Tags().Empty()) {
    uint8_t v1[128];
    const std::size_t size = lame_get_id3v1_tag(lame_, v1, sizeof v1);
    if (size > sizeof v1 || (size > 0 && !Emit(v1, size))) return false;
  }
  // The frame LAME left empty at the start gets the final counts.
  uint8_t info[2880];
  const std::size_t size = lame_get_lametag_frame(lame_, info, sizeof info);
  return size <= sizeof info && (size == 0 || EmitAt(infoFrameAt_, info, size));
}

void CMP3Export::EndStream() {
  if (lame_ != nullptr) lame_close(lame_);
  lame_ = nullptr;
}

}  // namespace rx
