#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/records.h"
#include "engine/output/mixdown.h"
#include "engine/playback/dither.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/services/cd_markers.h"
#include "engine/services/project_engine.h"
#include "engine/storage/samples.h"
#include "engine/tests/project_test_util.h"
#include "io/export/audio_exporters.h"
#include "io/export/mp3_export.h"
#include "io/export/ogg_export.h"
#include "platform/base/files.h"
#include "platform/base/userbridge.h"
#include "platform/base/writefault.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTone = 1000.0;  // Hz

// What an outside decoder made of a file: interleaved floats.
struct Decoded {
  int rate = 0;
  int channels = 0;
  std::vector<float> samples;
  int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

std::string Run(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

bool HaveProgram(const char* name) { return !Run(std::string("command -v ") + name + " 2>/dev/null").empty(); }

std::vector<float> ReadFloats(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
  std::vector<float> v(bytes.size() / 4);
  if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 4);
  return v;
}

// MP3 through ffmpeg, Ogg Vorbis through sox: two decoders of their own.
Decoded Decode(const std::string& file, int kind, const std::string& raw) {
  Decoded d;
  if (kind == kAudioKindMp3) {
    const std::string info =
        Run("ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,channels -of csv=p=0 '" + file + "'");
    std::sscanf(info.c_str(), "%d,%d", &d.rate, &d.channels);
    Run("ffmpeg -v error -y -i '" + file + "' -f f32le -acodec pcm_f32le '" + raw + "'");
  } else {
    d.rate = std::atoi(Run("sox --i -r '" + file + "'").c_str());
    d.channels = std::atoi(Run("sox --i -c '" + file + "'").c_str());
    Run("sox '" + file + "' -t f32 '" + raw + "'");
  }
  d.samples = ReadFloats(raw);
  return d;
}

// The power of one frequency in one channel (Goertzel).
double PowerAt(const Decoded& d, int channel, double hz, int64_t from, int64_t count) {
  const double w = 2.0 * kPi * hz / d.rate;
  const double k = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  for (int64_t i = from; i < from + count; ++i) {
    const double s0 = d.samples[static_cast<std::size_t>(i * d.channels + channel)] + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

uint32_t Le32(const std::string& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<std::size_t>(i)]);
  return v;
}
uint64_t Le64(const std::string& b, std::size_t at) { return Le32(b, at) | static_cast<uint64_t>(Le32(b, at + 4)) << 32; }

class AudioExportersTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    folder_ = rx::ScratchFolder() + "/rx-exports-" + std::to_string(::getpid());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ResetPlaySpeedControl();
    GetTransportSettings() = TransportSettings{};
    GetMixdownSettings() = MixdownSettings{};
    GetMixdownSettings().exportFolder = folder_ + "/";
    SetEngineSampleFormat(kEngineFloat);
    Playback().abortRequest = 0;
    InstallAudioExporters();
  }
  void TearDown() override {
    SetAudioExporterFactory(nullptr);
    GetMixdownSettings() = MixdownSettings{};
    GetTransportSettings() = TransportSettings{};
    Playback().abortRequest = 0;
    ProjectTest::TearDown();
    fs::remove_all(folder_);
  }

  // A mono 16-bit memory wave holding a 1 kHz sine at half scale.
  ProjektInfo* Tone(int64_t frames, int rate) {
    ProjektInfo* w = Wave("tone", frames, rate, 16, kSiRam, 1);
    EXPECT_NE(w, nullptr);
    SampleInfo* s = ListFirstAs<SampleInfo>(&w->pi_Samples);
    for (int64_t i = 0; i < frames;) {
      BlockEntry* b = FindBlockForSample(s, i);
      for (; i < b->be_EndSample && i < frames; ++i) {
        const auto v = static_cast<int16_t>(std::lround(16384.0 * std::sin(2.0 * kPi * kTone * i / rate)));
        std::memcpy(b->be_Memory + 2 * (i - b->be_FirstSample), &v, 2);
      }
    }
    return w;
  }

  // The project's first CD track, named and with its CD text.
  static void Tag(ProjektInfo* p) {
    MarkerListEntry* m = AddCdMarker(p, 0, 0, "Night Song");
    ASSERT_NE(m, nullptr);
    SetMarkerCdArtist(m, "The Players");
    SetMarkerCdAlbum(m, "Late Works");
    SetMarkerCdYear(m, "1999");
    SetMarkerCdGenre(m, "Jazz", 8);
  }

  BounceOutcome Export(ProjektInfo* p, int kind, const std::string& name, int channelMode, int float32) {
    return BounceWithOutcome(p, 1, 1, 0, 0, float32, Path(name).c_str(), 1, nullptr, kind, nullptr, channelMode, 0,
                             0, -1);
  }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  std::vector<std::string> Left() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string folder_;
};

// A bounce to MP3 or Ogg Vorbis gives a file that other decoders read at
// the right rate, channel count and length, with the tone where it was.
TEST_F(AudioExportersTest, ABounceGivesAFileOtherDecodersRead) {
  if (!HaveProgram("ffmpeg") || !HaveProgram("ffprobe") || !HaveProgram("sox")) {
    GTEST_SKIP() << "ffmpeg and sox decode the files (tools/deps.sh installs them)";
  }
  struct Case {
    const char* what;
    int kind, rate, channelMode, float32;
    int channels;
    int64_t slack;  // frames the decoded length may differ by
  };
  const Case cases[] = {
      // The "Info" frame tells ffmpeg the encoder's delay and padding.
      {"MP3, stereo, 16-bit", kAudioKindMp3, 44100, 0, 0, 2, 0},
      {"MP3, mono, float", kAudioKindMp3, 48000, 3, 1, 1, 0},
      {"MP3, 22050 Hz", kAudioKindMp3, 22050, 0, 1, 2, 0},
      // The last page's granule position is the exact length.
      {"Ogg Vorbis, stereo, float", kAudioKindOggVorbis, 44100, 0, 1, 2, 0},
      {"Ogg Vorbis, mono, 16-bit", kAudioKindOggVorbis, 48000, 3, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int64_t frames = c.rate * 3 / 2;
    ProjektInfo* w = Tone(frames, c.rate);
    const BounceOutcome made = Export(w, c.kind, "tone.wav", c.channelMode, c.float32);
    ASSERT_TRUE(made.made);
    EXPECT_EQ(made.result, nullptr);  // no decoder here to open it again
    const std::string ext = c.kind == kAudioKindMp3 ? ".mp3" : ".ogg";
    EXPECT_EQ(made.path, Path("tone" + ext));
    EXPECT_EQ(Left(), std::vector<std::string>{"tone" + ext});

    const Decoded d = Decode(made.path, c.kind, Path("decoded.raw"));
    EXPECT_EQ(d.rate, c.rate);
    ASSERT_EQ(d.channels, c.channels);
    EXPECT_NEAR(static_cast<double>(d.Frames()), static_cast<double>(frames), static_cast<double>(c.slack));
    ASSERT_GT(d.Frames(), c.rate);
    // The tone stands far above its neighbours, in every channel, at about
    // the level it had (half scale).
    const int64_t from = c.rate / 4, count = c.rate / 2;
    for (int ch = 0; ch < d.channels; ++ch) {
      const double tone = PowerAt(d, ch, kTone, from, count);
      EXPECT_GT(tone, 1000.0 * PowerAt(d, ch, 700.0, from, count)) << ch;
      EXPECT_GT(tone, 1000.0 * PowerAt(d, ch, 1500.0, from, count)) << ch;
      const double amplitude = 2.0 * std::sqrt(tone) / static_cast<double>(count);
      EXPECT_NEAR(amplitude, 0.5, 0.05) << ch;
    }
    fs::remove(made.path);
    fs::remove(Path("decoded.raw"));
    CloseProjekt(w, 1);
  }
}

// A float mix that went wild (an effect's NaN or infinity, far above full
// scale) is written clipped to full scale, not handed to an encoder that
// stops the program on it.
TEST_F(AudioExportersTest, FloatsBeyondFullScaleAreClipped) {
  if (!HaveProgram("ffmpeg") || !HaveProgram("ffprobe") || !HaveProgram("sox")) {
    GTEST_SKIP() << "ffmpeg and sox decode the files (tools/deps.sh installs them)";
  }
  const float wild[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), 4.0f};
  for (const int kind : {kAudioKindMp3, kAudioKindOggVorbis}) {
    for (const float v : wild) {
      SCOPED_TRACE(std::to_string(kind) + ": " + std::to_string(v));
      auto e = CreateAudioExporter(kind);
      ASSERT_NE(e, nullptr);
      ExportStreamFormat f;
      f.formatTag = 3;
      f.bits = 32;
      f.blockAlign = 8;
      f.bytesPerSecond = 8 * f.rate;
      const std::string file = Path(kind == kAudioKindMp3 ? "wild.mp3" : "wild.ogg");
      ASSERT_EQ(ExporterBeginFile(e.get(), file, f, kind), 0);
      // A half-scale tone with a run of wild values in its middle.
      std::vector<float> block(2 * 44100);
      for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<float>(0.5 * std::sin(2.0 * kPi * kTone * static_cast<double>(i / 2) / 44100.0));
      }
      std::fill(block.begin() + 40000, block.begin() + 40200, v);
      EXPECT_EQ(e->Write(block.data(), static_cast<int>(block.size() * 4)), 1);
      ASSERT_EQ(e->Finish(), 1);
      const Decoded d = Decode(file, kind, Path("wild.raw"));
      ASSERT_EQ(d.Frames(), 44100);
      float peak = 0.0f;
      for (const float s : d.samples) {
        ASSERT_FALSE(std::isnan(s));
        peak = std::max(peak, std::fabs(s));
      }
      // Full scale and the codec's overshoot, not the 4.0 handed in.
      EXPECT_LT(peak, 1.5f);
      fs::remove(file);
      fs::remove(Path("wild.raw"));
    }
  }
}

// The fixed fields of an Ogg Vorbis file: the identification header alone
// on the first page, the tags in the comment header, and the last page
// ending the stream at the exact frame count.
TEST_F(AudioExportersTest, OggPagesAndHeadersHoldTheirFixedFields) {
  struct Case {
    int rate, channelMode, channels;
  };
  for (const Case c : {Case{44100, 0, 2}, Case{48000, 3, 1}}) {
    SCOPED_TRACE(c.rate);
    const int64_t frames = 30011;
    ProjektInfo* w = Tone(frames, c.rate);
    Tag(w);
    const BounceOutcome made = Export(w, kAudioKindOggVorbis, "tagged.ogg", c.channelMode, 1);
    ASSERT_TRUE(made.made);
    std::string b;
    ASSERT_TRUE(platform::ReadWholeFile(made.path, b));
    ASSERT_GT(b.size(), 200u);
    // First page: "OggS", version 0, beginning of stream, granule 0, page
    // 0, one segment of 30 bytes.
    EXPECT_EQ(b.substr(0, 6), std::string("OggS\x00\x02", 6));
    EXPECT_EQ(Le64(b, 6), 0u);
    const uint32_t serial = Le32(b, 14);
    EXPECT_EQ(Le32(b, 18), 0u);
    EXPECT_EQ(b.substr(26, 2), std::string("\x01\x1e", 2));
    // Identification header: type 1 "vorbis", version 0, channels, rate,
    // block sizes 256 and 2048, framing bit.
    EXPECT_EQ(b.substr(28, 7), std::string("\x01vorbis"));
    EXPECT_EQ(Le32(b, 35), 0u);
    EXPECT_EQ(static_cast<uint8_t>(b[39]), c.channels);
    EXPECT_EQ(Le32(b, 40), static_cast<uint32_t>(c.rate));
    EXPECT_EQ(static_cast<uint8_t>(b[56]), 0xB8);
    EXPECT_EQ(static_cast<uint8_t>(b[57]), 0x01);
    // Second page: the same stream, page 1, not continued, granule 0; the
    // comment header with the first CD track's texts.
    EXPECT_EQ(b.substr(58, 6), std::string("OggS\x00\x00", 6));
    EXPECT_EQ(Le64(b, 64), 0u);
    EXPECT_EQ(Le32(b, 72), serial);
    EXPECT_EQ(Le32(b, 76), 1u);
    const std::size_t segments = static_cast<uint8_t>(b[84]);
    const std::size_t body = 58 + 27 + segments;
    EXPECT_EQ(b.substr(body, 7), std::string("\x03vorbis"));
    const std::string comments = b.substr(body, 4096);
    for (const char* field : {"TITLE=Night Song", "ARTIST=The Players", "ALBUM=Late Works", "DATE=1999", "GENRE=Jazz"}) {
      EXPECT_NE(comments.find(field), std::string::npos) << field;
    }
    // Last page: end of stream, its granule the frame count.
    const std::size_t last = b.rfind("OggS");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(static_cast<uint8_t>(b[last + 5]) & 0x04, 0x04);
    EXPECT_EQ(Le64(b, last + 6), static_cast<uint64_t>(frames));
    EXPECT_EQ(Le32(b, last + 14), serial);
    fs::remove(made.path);
    CloseProjekt(w, 1);
  }
}

// The fixed fields of an MP3 file: the ID3v2 tag, the "Info" frame right
// behind it at the configured bit rate and rate, the 128-byte ID3v1 tag at
// the end; without tags the file starts with the "Info" frame.
TEST_F(AudioExportersTest, Mp3FramesAndTagsHoldTheirFixedFields) {
  struct Case {
    const char* what;
    bool tagged;
    int rate, channelMode;
    int bitRate;           // kbit/s configured; 0: the default
    uint8_t rateByte;      // bit-rate index << 4 | sample-rate index << 2
    std::size_t infoAt;    // behind the frame header and side information
  };
  const Case cases[] = {
      {"tagged, stereo, 44100 Hz, default rate", true, 44100, 0, 0, 0x90, 36},
      {"untagged, mono, 48000 Hz, 192 kbit/s", false, 48000, 3, 192, 0xB4, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* w = Tone(20000, c.rate);
    if (c.tagged) Tag(w);
    auto exporter = CreateAudioExporter(kAudioKindMp3);
    ASSERT_NE(exporter, nullptr);
    ASSERT_EQ(exporter->Configure(c.bitRate != 0, c.bitRate), 1);
    exporter->SetTagsFrom(w);
    const BounceOutcome made = BounceWithOutcome(w, 1, 1, 0, 0, 0, Path("song.wav").c_str(), 1, exporter.get(),
                                                 kAudioKindMp3, nullptr, c.channelMode, 0, 0, -1);
    ASSERT_TRUE(made.made);
    EXPECT_EQ(made.path, Path("song.mp3"));
    std::string b;
    ASSERT_TRUE(platform::ReadWholeFile(made.path, b));
    std::size_t frame = 0;
    if (c.tagged) {
      // ID3v2.3, no flags, its size in four 7-bit bytes.
      EXPECT_EQ(b.substr(0, 6), std::string("ID3\x03\x00\x00", 6));
      for (int i = 6; i < 10; ++i) EXPECT_EQ(static_cast<uint8_t>(b[static_cast<std::size_t>(i)]) & 0x80, 0);
      frame = 10 + (static_cast<std::size_t>(b[6]) << 21 | static_cast<std::size_t>(b[7]) << 14 |
                    static_cast<std::size_t>(b[8]) << 7 | static_cast<std::size_t>(b[9]));
      EXPECT_NE(b.substr(10, frame - 10).find("Night Song"), std::string::npos);
      // ID3v1: "TAG", title, artist, album (30 bytes each), year, genre 8 (Jazz).
      ASSERT_GT(b.size(), 128u);
      const std::string v1 = b.substr(b.size() - 128);
      EXPECT_EQ(v1.substr(0, 3), "TAG");
      EXPECT_EQ(v1.substr(3, 30), std::string("Night Song").append(20, '\0'));
      EXPECT_EQ(v1.substr(33, 30), std::string("The Players").append(19, '\0'));
      EXPECT_EQ(v1.substr(63, 30), std::string("Late Works").append(20, '\0'));
      EXPECT_EQ(v1.substr(93, 4), "1999");
      EXPECT_EQ(static_cast<uint8_t>(v1[127]), 8);
    } else {
      EXPECT_EQ(b.find("TAG", b.size() - 128), std::string::npos);
    }
    // MPEG-1 Layer III without CRC, the configured bit rate and the rate.
    ASSERT_GT(b.size(), frame + c.infoAt + 4);
    EXPECT_EQ(static_cast<uint8_t>(b[frame]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(b[frame + 1]), 0xFB);
    EXPECT_EQ(static_cast<uint8_t>(b[frame + 2]) & 0xFC, c.rateByte);
    EXPECT_EQ(b.substr(frame + c.infoAt, 4), "Info");
    fs::remove(made.path);
    CloseProjekt(w, 1);
  }
}

// Tag texts are UTF-8 in the program. ID3v1 gets them in Windows-1252,
// cut to its 30-byte fields; ID3v2 in UTF-16 when they go beyond ASCII,
// so that other programs read them as they were typed.
TEST_F(AudioExportersTest, Mp3TagsKeepTextsBeyondAscii) {
  ExportTags tags;
  tags.title = "Caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5";  // "Café € 日"
  tags.artist = std::string(40, 'A');
  tags.album = std::string(29, 'B') + "\xC3\xA9" "CC";  // "é" on the last byte of the field
  tags.comment = "M\xC3\xBCller";
  auto exporter = std::make_unique<CMP3Export>();
  exporter->SetTags(tags);
  ExportStreamFormat f;
  ASSERT_EQ(ExporterBeginFile(exporter.get(), Path("tags.mp3"), f, kAudioKindMp3), 0);
  std::vector<int16_t> silence(2 * 4410, 0);
  ASSERT_EQ(exporter->Write(silence.data(), static_cast<int>(silence.size() * 2)), 1);
  ASSERT_EQ(exporter->Finish(), 1);
  std::string b;
  ASSERT_TRUE(platform::ReadWholeFile(Path("tags.mp3"), b));
  ASSERT_GT(b.size(), 128u);

  // ID3v1: title, artist, album, year (empty), comment, all 8-bit.
  const std::string v1 = b.substr(b.size() - 128);
  EXPECT_EQ(v1.substr(0, 3), "TAG");
  EXPECT_EQ(v1.substr(3, 30), std::string("Caf\xE9 \x80 ?").append(22, '\0'));
  EXPECT_EQ(v1.substr(33, 30), std::string(30, 'A'));
  EXPECT_EQ(v1.substr(63, 30), std::string(29, 'B') + "\xE9");
  EXPECT_EQ(v1.substr(97, 6), std::string("M\xFCller"));

  // ID3v2.3: one title frame, in UTF-16 with its byte order mark; an ASCII
  // text stays 8-bit; the comment in UTF-16 with an empty description.
  const std::string tag = b.substr(0, 10 + (static_cast<std::size_t>(b[8]) << 7 | static_cast<std::size_t>(b[9])));
  EXPECT_EQ(tag.find("TIT2"), tag.rfind("TIT2"));
  const std::string title("TIT2\0\0\0\x13\0\0\x01\xFF\xFE" "C\0a\0f\0\xE9\0 \0\xAC\x20 \0\xE5\x65", 29);
  EXPECT_NE(tag.find(title), std::string::npos);
  EXPECT_NE(tag.find(std::string("TPE1\0\0\0\x29\0\0\0", 11) + std::string(40, 'A')), std::string::npos);
  const std::string album = std::string("TALB\0\0\0\x43\0\0\x01\xFF\xFE", 13);
  EXPECT_NE(tag.find(album), std::string::npos);
  const std::string comment("COMM\0\0\0\x16\0\0\x01" "eng\xFF\xFE\0\0\xFF\xFE" "M\0\xFC\0l\0l\0e\0r\0", 32);
  EXPECT_NE(tag.find(comment), std::string::npos);
  EXPECT_EQ(tag.find("COMM"), tag.rfind("COMM"));

  if (HaveProgram("ffprobe")) {
    const std::string read = rx::Run("ffprobe -v error -show_entries format_tags=title,album,comment -of "
                                 "default=nw=1 '" + Path("tags.mp3") + "'");
    EXPECT_NE(read.find("title=Caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5\n"), std::string::npos) << read;
    EXPECT_NE(read.find("album=" + std::string(29, 'B') + "\xC3\xA9" "CC\n"), std::string::npos) << read;
    EXPECT_NE(read.find("comment=M\xC3\xBCller\n"), std::string::npos) << read;
  }
}

// A range of no frames or one gives a file the decoders open, of no more
// than one frame.
TEST_F(AudioExportersTest, EmptyAndOneFrameFilesOpen) {
  if (!HaveProgram("ffmpeg") || !HaveProgram("ffprobe") || !HaveProgram("sox")) {
    GTEST_SKIP() << "ffmpeg and sox decode the files (tools/deps.sh installs them)";
  }
  for (const int kind : {kAudioKindMp3, kAudioKindOggVorbis}) {
    for (const int frames : {0, 1}) {
      SCOPED_TRACE(std::to_string(kind) + ": " + std::to_string(frames));
      auto e = CreateAudioExporter(kind);
      ASSERT_NE(e, nullptr);
      ExportStreamFormat f;
      const std::string file = Path(kind == kAudioKindMp3 ? "short.mp3" : "short.ogg");
      ASSERT_EQ(ExporterBeginFile(e.get(), file, f, kind), 0);
      const int16_t frame[2] = {1000, -1000};
      if (frames > 0) {
        EXPECT_EQ(e->Write(frame, 4), 1);
      }
      ASSERT_EQ(e->Finish(), 1);
      const Decoded d = Decode(file, kind, Path("short.raw"));
      EXPECT_EQ(d.rate, 44100);
      EXPECT_EQ(d.channels, 2);
      EXPECT_LE(d.Frames(), 1);
      fs::remove(file);
      fs::remove(Path("short.raw"));
    }
  }
}

// A rate the MP3 format lacks is raised to one it has (12345 Hz to 16000
// Hz, 9000 Hz to 11025 Hz), which makes more bytes than the frames handed
// in: a long block at the highest bit rate is still written whole.
TEST_F(AudioExportersTest, Mp3TakesLongBlocksAtRatesItRaises) {
  struct Case {
    int rate, written;  // Hz: handed in, in the file
    int channels;
  };
  for (const Case c : {Case{12345, 16000, 1}, Case{12345, 16000, 2}, Case{9000, 11025, 2}, Case{44100, 44100, 2}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels));
    auto e = CreateAudioExporter(kAudioKindMp3);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->Configure(1, 320), 1);
    ExportStreamFormat f;
    f.formatTag = 3;
    f.bits = 32;
    f.channels = c.channels;
    f.rate = c.rate;
    f.blockAlign = 4 * c.channels;
    f.bytesPerSecond = f.blockAlign * c.rate;
    ASSERT_EQ(ExporterBeginFile(e.get(), Path("long.mp3"), f, kAudioKindMp3), 0);
    constexpr int kFrames = 65536;
    std::vector<float> block(static_cast<std::size_t>(kFrames * c.channels));
    for (std::size_t i = 0; i < block.size(); ++i) {
      const auto frame = static_cast<double>(i / static_cast<std::size_t>(c.channels));
      block[i] = static_cast<float>(0.9 * std::sin(2.0 * kPi * kTone * frame / c.rate));
    }
    EXPECT_EQ(e->Write(block.data(), static_cast<int>(block.size() * 4)), 1);
    ASSERT_EQ(e->Finish(), 1);
    if (HaveProgram("ffmpeg") && HaveProgram("ffprobe")) {
      const Decoded d = Decode(Path("long.mp3"), kAudioKindMp3, Path("long.raw"));
      EXPECT_EQ(d.rate, c.written);
      EXPECT_EQ(d.channels, c.channels);
      EXPECT_NEAR(static_cast<double>(d.Frames()), static_cast<double>(kFrames) * c.written / c.rate, 2.0);
      fs::remove(Path("long.raw"));
    }
    fs::remove(Path("long.mp3"));
  }
}

// Kinds without a codec here have no exporter, and a bounce to them tells
// the user and makes nothing; the exporters refuse what they cannot write.
TEST_F(AudioExportersTest, FormatsWithoutACodecOrOutOfRangeAreRefused) {
  ProjektInfo* w = Tone(8000, 44100);
  for (const int kind : {kAudioKindWindowsMedia, kAudioKindDvdVideo, kAudioKindMp3Surround, kAudioKindAac}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(CreateAudioExporter(kind), nullptr);
    bridge_->bridge.ClearQuestions();
    const BounceOutcome made = Export(w, kind, "refused.wav", 0, 0);
    EXPECT_FALSE(made.made);
    EXPECT_EQ(made.result, nullptr);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(),
              "This Audio Format cannot be used. Please install the correct Runtime Modules for this codec.");
    EXPECT_TRUE(Left().empty());
    Playback().abortRequest = 0;
  }

  struct Case {
    const char* what;
    int kind;
    int enable, quality;  // the configuration; -1: none
    ExportStreamFormat format;
    int configured, opened;
  };
  auto format = [](int tag, int channels, int rate, int bits) {
    ExportStreamFormat f;
    f.formatTag = tag;
    f.channels = channels;
    f.rate = rate;
    f.bits = bits;
    f.blockAlign = channels * bits / 8;
    f.bytesPerSecond = f.blockAlign * rate;
    return f;
  };
  const Case cases[] = {
      {"MP3 of six channels", kAudioKindMp3, -1, 0, format(1, 6, 48000, 16), 1, -1},
      {"MP3 of 12-bit samples", kAudioKindMp3, -1, 0, format(1, 2, 44100, 12), 1, -1},
      {"MP3 of 64-bit floats", kAudioKindMp3, -1, 0, format(3, 2, 44100, 64), 1, -1},
      {"MP3 at 100 kbit/s", kAudioKindMp3, 1, 100, format(1, 2, 44100, 16), 0, 0},
      {"MP3 at 320 kbit/s, 24-bit", kAudioKindMp3, 1, 320, format(1, 2, 44100, 24), 1, 0},
      {"Ogg Vorbis of quality 11", kAudioKindOggVorbis, 1, 11, format(1, 2, 44100, 16), 0, 0},
      {"Ogg Vorbis at 0 Hz", kAudioKindOggVorbis, -1, 0, format(1, 2, 0, 16), 1, -1},
      {"Ogg Vorbis at 4000 Hz", kAudioKindOggVorbis, -1, 0, format(3, 2, 4000, 32), 1, -1},
      {"MP3 at 384000 Hz", kAudioKindMp3, -1, 0, format(3, 2, 384000, 32), 1, -1},
      {"MP3 at 96000 Hz, resampled", kAudioKindMp3, -1, 0, format(3, 2, 96000, 32), 1, 0},
      {"Ogg Vorbis of six channels", kAudioKindOggVorbis, -1, 0, format(1, 6, 48000, 16), 1, -1},
      {"Ogg Vorbis of quality 0, 8-bit", kAudioKindOggVorbis, 1, 0, format(1, 2, 48000, 8), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = CreateAudioExporter(c.kind);
    ASSERT_NE(e, nullptr);
    if (c.enable >= 0) {
      EXPECT_EQ(e->Configure(c.enable, c.quality), c.configured);
    }
    EXPECT_EQ(ExporterBeginFile(e.get(), Path("x"), c.format, c.kind), c.opened);
    if (c.opened == 0) {
      std::vector<uint8_t> block(static_cast<std::size_t>(c.format.blockAlign) * 4410, 0x40);
      EXPECT_EQ(e->Write(block.data(), static_cast<int>(block.size())), 1);
      EXPECT_EQ(e->Finish(), 1);
      EXPECT_GT(fs::file_size(Path("x")), 0u);
      fs::remove(Path("x"));
    }
    EXPECT_TRUE(Left().empty());
  }
}

// A disk that fills up or fails its flush while an MP3 or Ogg Vorbis file
// is written: the bounce fails, no half file is under the name, an old
// file there stays as it was, and no work file is left.
TEST_F(AudioExportersTest, AFullDiskLeavesNoHalfFile) {
  ProjektInfo* w = Tone(200000, 44100);
  struct Case {
    const char* what;
    int passing;  // writes that pass before the disk is full; -1: the flush to disk fails
    bool existing;
  };
  const Case cases[] = {
      {"full at the headers, new name", 0, false},
      {"full at the headers, an old file", 0, true},
      {"full in the middle", 5, true},
      {"the flush to disk fails", -1, true},
  };
  for (const int kind : {kAudioKindMp3, kAudioKindOggVorbis}) {
    const std::string name = kind == kAudioKindMp3 ? "full.mp3" : "full.ogg";
    for (const Case& c : cases) {
      SCOPED_TRACE(name + ": " + c.what);
      fs::remove_all(folder_);
      fs::create_directories(folder_);
      if (c.existing) {
        ASSERT_EQ(platform::WriteFileAtomically(Path(name), "old"), platform::FileResult::kOk);
      }
      if (c.passing >= 0) {
        platform::ArmWriteFault(c.passing);
      } else {
        platform::ArmSyncFault();
      }
      const BounceOutcome made = Export(w, kind, name, 0, 1);
      EXPECT_GT(platform::WriteFaultsHit() + (c.passing < 0 ? 1 : 0), 0);
      platform::ClearWriteFault();
      platform::ClearSyncFault();
      EXPECT_FALSE(made.made);
      EXPECT_EQ(made.result, nullptr);
      EXPECT_EQ(Left(), c.existing ? std::vector<std::string>{name} : std::vector<std::string>{});
      if (c.existing) {
        std::string bytes;
        ASSERT_TRUE(platform::ReadWholeFile(Path(name), bytes));
        EXPECT_EQ(bytes, "old");
      }
      Playback().abortRequest = 0;
    }
    // With room again the same bounce replaces the old file.
    const BounceOutcome made = Export(w, kind, name, 0, 1);
    ASSERT_TRUE(made.made);
    EXPECT_GT(fs::file_size(Path(name)), 1000u);
  }
}

// Without a name the bounce asks for one in the export folder, offering
// the kind's extension and its file filter.
TEST_F(AudioExportersTest, TheFileDialogOffersTheKindsFilterAndExtension) {
  struct FilterBridge : platform::ScriptedUserBridge {
    bool FileDialog(platform::FileDialogRequest& request) override {
      seen = request;
      return ScriptedUserBridge::FileDialog(request);
    }
    platform::FileDialogRequest seen;
  };
  struct Case {
    int kind;
    const char* name;
    const char* filter;
  };
  const Case cases[] = {
      {kAudioKindMp3, "tone.mp3", "MP3 files(*.mp3)|*.mp3|all files (*.*)|*.*||"},
      {kAudioKindOggVorbis, "tone.ogg", "Ogg Vorbis Files (*.ogg)|*.ogg|All Files (*.*)|*.*||"},
  };
  ProjektInfo* w = Tone(4000, 44100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterBridge bridge;
    platform::UserBridge* old = platform::SetUserBridge(&bridge);
    bridge.QueueFileDialogAnswer({Path(c.name)});
    const BounceOutcome made =
        BounceWithOutcome(w, 1, 1, 0, 0, 0, nullptr, 1, nullptr, c.kind, nullptr, 0, 0, 0, -1);
    platform::SetUserBridge(old);
    EXPECT_TRUE(made.made);
    EXPECT_EQ(bridge.seen.title, "Set name for Wave file...");
    EXPECT_EQ(bridge.seen.initialName, c.name);
    EXPECT_EQ(bridge.seen.filter, c.filter);
    EXPECT_TRUE(fs::exists(Path(c.name)));
  }
}

}  // namespace
}  // namespace rx
