#include "io/export/mp3_export.h"

#include <lame.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/base/textcodec.h"

namespace rx {

namespace {

constexpr std::array<int, 18> kLayer3Rates = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 192, 224, 256, 320};
constexpr std::array<int, 9> kMpegSampleRates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

// LAME's rule for the room it writes into (1.25 bytes a frame and 7200)
// counts the frames it is given; a rate it raises to one the format has
// (12345 Hz to 16000 Hz) and the long frames of the low rates make more of
// them. The frames go in pieces, each with room for the most any rate
// makes: 2.5 bytes a frame at 8000 Hz, 1.4 times that raised.
constexpr int kPieceFrames = 4096;
constexpr std::size_t kPieceRoom = 4 * kPieceFrames + 7200;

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
  encodedFrames_ = 0;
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
    SetTag(t.title, "TIT2", &id3tag_set_title);
    SetTag(t.artist, "TPE1", &id3tag_set_artist);
    SetTag(t.album, "TALB", &id3tag_set_album);
    SetTag(t.year, "TYER", &id3tag_set_year);
    SetTag(t.comment, "COMM", &id3tag_set_comment);
    // A name that is no ID3v1 genre becomes "Other" there and stays in ID3v2.
    SetTag(t.genre, "TCON", [](lame_global_struct* l, const char* text) { (void)id3tag_set_genre(l, text); });
  }
  return lame_init_params(lame_) >= 0;
}

void CMP3Export::SetTag(const std::string& text, const char* frame, void (*set8Bit)(lame_global_struct*, const char*)) {
  if (text.empty()) return;
  // LAME writes the 8-bit text into the fixed 30-byte ID3v1 fields, which
  // players read as Windows-1252, and into an ID3v2 frame marked
  // ISO-8859-1. Beyond ASCII that frame is set again in UTF-16, which holds
  // every character; LAME replaces its own frame of that name.
  set8Bit(lame_, platform::Utf8ToCp1252(text).c_str());
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return;
  std::u16string wide = u"\uFEFF" + platform::Utf8ToUtf16(text);
  std::vector<unsigned short> units(wide.begin(), wide.end());
  units.push_back(0);
  if (std::strcmp(frame, "COMM") == 0) {
    const unsigned short noDescription[] = {0xFEFF, 0};
    (void)id3tag_set_comment_utf16(lame_, "eng", noDescription, units.data());
  } else {
    (void)id3tag_set_textinfo_utf16(lame_, frame, units.data());
  }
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
  if (out_.size() < kPieceRoom) out_.resize(kPieceRoom);
  const int channels = Format().channels;
  for (int done = 0; done < frames;) {
    const int n = std::min(frames - done, kPieceFrames);
    const float* piece = interleaved + static_cast<std::size_t>(done) * static_cast<std::size_t>(channels);
    const int bytes = channels == 2 ? lame_encode_buffer_interleaved_ieee_float(lame_, piece, n, out_.data(),
                                                                                static_cast<int>(out_.size()))
                                    : lame_encode_buffer_ieee_float(lame_, piece, piece, n, out_.data(),
                                                                    static_cast<int>(out_.size()));
    if (bytes < 0 || (bytes > 0 && !Emit(out_.data(), static_cast<std::size_t>(bytes)))) return false;
    done += n;
    encodedFrames_ += n;
  }
  return true;
}

bool CMP3Export::WriteEnd() {
  // LAME makes no audio frame of nothing, and players refuse a file of the
  // "Info" frame alone: an empty result holds one silent sample.
  if (encodedFrames_ == 0) {
    const float silence[2] = {0.0f, 0.0f};
    if (!Encode(silence, 1)) return false;
  }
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
