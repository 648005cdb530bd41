// Export through the installed compressors into WAV files, and audio files
// no reader of the program takes read through the codec layer. Fixtures
// are made by ffmpeg here; what we write is read back by ffprobe and
// ffmpeg, what we decode is compared with ffmpeg's own decode of the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/records.h"
#include "engine/import/rawimport.h"
#include "engine/import/sampledata.h"
#include "engine/playback/playback_globals.h"
#include "engine/project/tempprojects.h"
#include "engine/tests/project_test_util.h"
#include "io/codec/codec_export.h"
#include "io/codec/codec_reader.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

bool HaveFfmpeg() { return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") == 0; }

std::string Output(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// ffmpeg's decode of a file as interleaved 16-bit values of `channels`.
std::vector<int16_t> FfmpegDecode(const std::string& path, int channels) {
  const std::string raw = path + ".s16";
  const std::string cmd = "ffmpeg -v error -y -i '" + path + "' -f s16le -ac " + std::to_string(channels) + " '" +
                          raw + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::vector<int16_t> v;
  std::ifstream in(raw, std::ios::binary);
  for (int16_t x; in.read(reinterpret_cast<char*>(&x), 2);) v.push_back(x);
  fs::remove(raw);
  return v;
}

std::vector<int16_t> ProjectValues(ProjektInfo* p) {
  SampleInfo* s = GetProjektSample(p, 0);
  std::vector<int16_t> v;
  if (s == nullptr || s->si_Width != 2) return v;
  v.resize(static_cast<size_t>(s->si_Size));
  EXPECT_TRUE(ReadSampleValues(s, 0, v.data(), s->si_Size * 2));
  return v;
}

// The largest difference of two runs of values, compared over the
// shorter; the lengths are checked by the caller.
int MaxDiff(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  int worst = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

class CodecTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    folder_ = rx::ScratchFolder() + "/rx-codec-" + std::to_string(::getpid()) + "/";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Playback().abortRequest = 0;
  }
  void TearDown() override {
    ProjectTest::TearDown();
    fs::remove_all(folder_);
  }
  std::string Make(const std::string& name, const std::string& options, int rate, int channels, double seconds) {
    const std::string path = folder_ + name;
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i 'sine=frequency=440:sample_rate=" + std::to_string(rate) +
                            ":duration=" + std::to_string(seconds) + "' -af 'volume=0.5' -ac " +
                            std::to_string(channels) + " " + options + " '" + path + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
  }
  std::string folder_;
};

TEST(CompressorChoiceTest, NeverOfferedGoPreferredIsSelectedNoneIsListed) {
  struct Case {
    const char* what;
    std::vector<std::string> installed;
    std::vector<std::string> entries;
    const char* selected;
  };
  const Case cases[] = {
      {"nothing installed", {}, {"<None>"}, "<None>"},
      {"the never-offered by prefix, with their blanks",
       {"MPEG Layer-3 Codec", "Voxware MetaVoice x", "Voxware MetaVoicex", "IAC2 v1", "GSM 6.10"},
       {"<None>", "GSM 6.10", "Voxware MetaVoicex"},
       "GSM 6.10"},
      {"PCM preferred over the first", {"ADPCM Microsoft", "PCM A-law", "G.722"}, {"<None>", "ADPCM Microsoft", "G.722", "PCM A-law"}, "PCM A-law"},
      {"plain PCM over the PCM names after it", {"PCM A-law", "PCM mu-law", "PCM", "ADPCM"}, {"<None>", "ADPCM", "PCM", "PCM A-law", "PCM mu-law"}, "PCM"},
      {"QDesign before PCM", {"PCM mu-law", "QDesign MPEG 2", "ADPCM"}, {"<None>", "ADPCM", "PCM mu-law", "QDesign MPEG 2"}, "QDesign MPEG 2"},
      {"sorted without regard to case", {"b codec", "A codec"}, {"<None>", "A codec", "b codec"}, "A codec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CompressorChoice got = BuildCompressorChoice(c.installed);
    EXPECT_EQ(got.entries, c.entries);
    ASSERT_GE(got.selected, 0);
    ASSERT_LT(got.selected, static_cast<int>(got.entries.size()));
    EXPECT_EQ(got.entries[static_cast<size_t>(got.selected)], c.selected);
  }
  EXPECT_EQ(CompressionFormatText({22050, 1, 11025}), "22050 Hz, 1 Channels, 11025 Bps");
}

TEST(CompressorListTest, EveryListedCompressorWritesItsOwnFormatFirst) {
  const auto list = video::WavEncoders();
  ASSERT_FALSE(list.empty());
  bool pcm = false, adpcm = false;
  for (const auto& e : list) {
    pcm |= e.name == "pcm_s16le";
    adpcm |= e.name == "adpcm_ms";
  }
  EXPECT_TRUE(pcm && adpcm);
  // What the dialog preselects for a user who only presses OK: plain
  // 16-bit PCM, not the first PCM variant the codec library lists.
  std::vector<std::string> names;
  for (const auto& e : list) names.push_back(e.friendlyName);
  const CompressorChoice choice = BuildCompressorChoice(names);
  ASSERT_GE(choice.selected, 0);
  EXPECT_EQ(choice.entries[static_cast<size_t>(choice.selected)], "PCM");
  // A stereo 44.1 kHz stream: ADPCM keeps it; GSM takes 8 kHz mono only.
  const auto ms = video::EncoderFormats("adpcm_ms", 44100, 2);
  ASSERT_FALSE(ms.empty());
  EXPECT_EQ(ms[0].rate, 44100);
  EXPECT_EQ(ms[0].channels, 2);
  // 4 bits a value, in blocks with their headers.
  EXPECT_NEAR(static_cast<double>(ms[0].bytesPerSecond), 44100.0, 2000.0);
  // The stream's own, then every format to choose from: its own, mono.
  ASSERT_EQ(ms.size(), 3u);
  EXPECT_EQ(ms[1].channels, 2);
  EXPECT_EQ(ms[2].channels, 1);
  EXPECT_EQ(ms[2].rate, 44100);
  // A compressor of a single format (G.722 is mono only): nothing to choose.
  const auto g722 = video::EncoderFormats("g722", 44100, 2);
  ASSERT_EQ(g722.size(), 1u);
  EXPECT_EQ(g722[0].channels, 1);
  EXPECT_TRUE(video::EncoderFormats("no such encoder", 44100, 2).empty());
}

TEST_F(CodecTest, AnExportIsTheCompressorsWavFileOfTheProjectsFrames) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg makes and reads the files (tools/deps.sh installs it)";
  struct Case {
    const char* encoder;      // "" = "<None>"
    int rate, channels;
    const char* codecName;    // ffprobe's
    int tolerance;            // of ffmpeg's decode against the source, 16-bit steps
  };
  const Case cases[] = {
      {"", 44100, 2, "pcm_s16le", 0},
      {"", 48000, 1, "pcm_s16le", 0},
      {"pcm_alaw", 44100, 1, "pcm_alaw", 700},
      {"pcm_mulaw", 48000, 2, "pcm_mulaw", 700},
      {"adpcm_ms", 44100, 2, "adpcm_ms", 1200},
      {"adpcm_ima_wav", 48000, 1, "adpcm_ima_wav", 1500},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.encoder) + " " + std::to_string(c.rate) + "/" + std::to_string(c.channels));
    const std::string src = Make("src" + std::to_string(n) + ".wav", "-c:a pcm_s16le", c.rate, c.channels, 0.7);
    const std::string out = folder_ + "out" + std::to_string(n++) + ".wav";
    ProjektInfo* p = OpenAudioFile(nullptr, src, 0, 0, kOpenCheck);
    ASSERT_NE(p, nullptr);
    const auto formats = video::EncoderFormats(c.encoder[0] ? c.encoder : "pcm_s16le", c.rate, c.channels);
    ASSERT_FALSE(formats.empty());
    ASSERT_EQ(ExportProjectWithCompressor(p, out, c.encoder, formats.front()), 1);
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(Output("ffprobe -v error -select_streams a -show_entries stream=codec_name,sample_rate,channels -of "
                     "csv=p=0 '" + out + "'"),
              std::string(c.codecName) + "," + std::to_string(c.rate) + "," + std::to_string(c.channels));
    const std::vector<int16_t> want = FfmpegDecode(src, c.channels);
    const std::vector<int16_t> got = FfmpegDecode(out, c.channels);
    // Block codecs pad the last block with silence: at most one block more.
    ASSERT_GE(got.size(), want.size());
    EXPECT_LE(got.size() - want.size(), 2048u * c.channels);
    EXPECT_LE(MaxDiff(got, want), c.tolerance);
    CloseProjektAndFiles(p);
  }
}

// A compressor of several formats: the stream's own comes first (the one
// "Compression settings" never offers), another chosen is resampled and
// mixed to it.
TEST_F(CodecTest, AnotherFormatOfTheCompressorIsWrittenAtItsRateAndChannels) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg reads the files";
  const std::string src = Make("src.wav", "-c:a pcm_s16le", 44100, 2, 1.0);
  ProjektInfo* p = OpenAudioFile(nullptr, src, 0, 0, kOpenCheck);
  ASSERT_NE(p, nullptr);
  const auto formats = video::EncoderFormats("libmp3lame", 44100, 2);
  if (formats.empty()) GTEST_SKIP() << "this ffmpeg has no MP3 encoder";
  EXPECT_EQ(formats[0].rate, 44100);
  EXPECT_EQ(formats[0].channels, 2);
  ASSERT_GT(formats.size(), 1u);
  const auto half = std::find_if(formats.begin(), formats.end(),
                                 [](const video::EncoderFormat& f) { return f.rate == 22050 && f.channels == 1; });
  ASSERT_NE(half, formats.end());
  const std::string out = folder_ + "mp3.wav";
  ASSERT_EQ(ExportProjectWithCompressor(p, out, "libmp3lame", *half), 1);
  EXPECT_EQ(Output("ffprobe -v error -select_streams a -show_entries stream=codec_name,sample_rate,channels -of "
                   "csv=p=0 '" + out + "'"),
            "mp3,22050,1");
  const double seconds = std::stod(Output("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + out + "'"));
  EXPECT_NEAR(seconds, 1.0, 0.1);
  CloseProjektAndFiles(p);
}

TEST_F(CodecTest, AFileNoReaderTakesIsDecodedAsFfmpegDecodesIt) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg makes the files";
  struct Case {
    const char* name;
    const char* options;
    int rate, channels;
    int tolerance;  // 16-bit steps against ffmpeg's own decode (same decoder)
    double durationSlack;  // seconds the container's duration may be off
  };
  const Case cases[] = {
      {"a.flac", "-c:a flac", 44100, 2, 0, 0.01},
      {"b.flac", "-c:a flac", 48000, 1, 0, 0.01},
      {"c.m4a", "-c:a aac -b:a 128k", 44100, 2, 1, 0.05},
      {"d.m4a", "-c:a aac -b:a 96k", 48000, 1, 1, 0.05},
      {"e.opus", "-c:a libopus -b:a 96k", 48000, 2, 1, 0.05},
      // An ASF file counts its preroll in.
      {"f.wma", "-c:a wmav2 -b:a 128k", 44100, 2, 1, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = Make(c.name, c.options, c.rate, c.channels, 0.8);
    if (!fs::exists(src)) continue;  // an encoder this ffmpeg lacks
    EXPECT_EQ(CanReadThroughDirectShow(src), 1);
    DsAudioReader reader;
    ASSERT_EQ(reader.Open(src), 0);
    DsAudioFormat f;
    reader.GetFormat(&f);
    EXPECT_EQ(f.channels, c.channels);
    EXPECT_EQ(f.samplesPerSecond, c.rate);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_NEAR(static_cast<double>(f.duration) / 1e7, 0.8, c.durationSlack);

    const std::string target = folder_ + std::string(c.name) + ".wav";
    ProjektInfo* p = ImportFileThroughDirectShow(nullptr, src, 0);
    EXPECT_EQ(p, nullptr) << "without a target the user is asked, and the test answers nothing";
    p = ReadDirectShowAudioIntoProject(nullptr, src, 0, target);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pi_Rate, c.rate);
    const std::vector<int16_t> got = ProjectValues(p);
    const std::vector<int16_t> want = FfmpegDecode(src, c.channels);
    EXPECT_EQ(got.size(), want.size());
    EXPECT_EQ(p->pi_Length * c.channels, static_cast<int64_t>(want.size()));
    EXPECT_LE(MaxDiff(got, want), c.tolerance);
    CloseProjektAndFiles(p);
  }
}

TEST_F(CodecTest, WhatIsNoSoundIsRefusedAndACutFileGivesWhatItHolds) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg makes the files";
  // Text under a sound file's name, and a missing file: not media.
  const std::string text = folder_ + "text.m4a";
  std::ofstream(text) << "This is no audio file at all, only words.\n";
  EXPECT_EQ(CanReadThroughDirectShow(text), 0);
  EXPECT_EQ(CanReadThroughDirectShow(folder_ + "missing.m4a"), 0);
  EXPECT_EQ(ReadDirectShowAudioIntoProject(nullptr, text, 0, folder_ + "t.wav"), nullptr);
  // A video without sound opens, but holds no stream to read.
  const std::string silent = folder_ + "video.mp4";
  const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=5:duration=1 -an '" + silent + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  DsAudioReader reader;
  EXPECT_EQ(reader.Open(silent), 1);
  // A video file's sound by its kind is refused by name.
  const std::string asf = Make("a.asf", "-c:a wmav2", 44100, 2, 0.5);
  EXPECT_EQ(ReadDirectShowAudioIntoProject(nullptr, asf, 0, folder_ + "asf.wav"), nullptr);

  // A FLAC file cut in half: the project is as long as what was decoded.
  const std::string whole = Make("whole.flac", "-c:a flac", 44100, 2, 2.0);
  const auto size = fs::file_size(whole);
  fs::copy_file(whole, folder_ + "cut.flac");
  fs::resize_file(folder_ + "cut.flac", size / 2);
  ProjektInfo* p = ReadDirectShowAudioIntoProject(nullptr, folder_ + "cut.flac", 0, folder_ + "cut.wav");
  ASSERT_NE(p, nullptr);
  EXPECT_GT(p->pi_Length, 44100 / 2);
  EXPECT_LT(p->pi_Length, 44100 * 3 / 2);
  const std::vector<int16_t> got = ProjectValues(p);
  const std::vector<int16_t> want = FfmpegDecode(whole, 2);
  ASSERT_EQ(static_cast<int64_t>(got.size()), p->pi_Length * 2);
  // What was decoded is the start of the whole file, value for value.
  EXPECT_EQ(MaxDiff(got, want), 0);
  CloseProjektAndFiles(p);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Exporting over a file that exists: after "Overwrite" the old file stays
// as it was until the export is whole (a Cancel in the compressor's choice
// leaves it), and only the target is replaced: a project file of the same
// name is kept. No work file is left behind.
TEST_F(CodecTest, AnExportOverAFileReplacesItOnlyWhenWhole) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg makes and reads the files (tools/deps.sh installs it)";
  const std::string src = Make("tone.wav", "-c:a pcm_s16le", 44100, 1, 0.5);
  ProjektInfo* p = OpenAudioFile(nullptr, src, 0, 0, kOpenCheck);
  ASSERT_NE(p, nullptr);
  const std::string target = folder_ + "old.wav", hdp = folder_ + "old.HDP";
  const std::string oldBytes = "not the export";
  const struct {
    const char* name;
    int overwrite;  // the question's button: 0 "Overwrite", 1 "Cancel"
    int choice;     // the compressor choice's button
    int result;
    bool replaced;
  } cases[] = {
      {"Cancel in the overwrite question", 1, IDOK, 0, false},
      {"Cancel in the compressor's choice", 0, IDCANCEL, 1, false},
      {"OK: the export in its place", 0, IDOK, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& path : {target, hdp}) {
      std::ofstream(path, std::ios::binary) << oldBytes;
    }
    bridge_->bridge.QueueFileDialogAnswer({target});
    bridge_->bridge.QueueRequesterAnswer(c.overwrite);
    ui::testing::ModalGuard guard([&](HWND dlg) { SendMessage(dlg, WM_COMMAND, c.choice, 0); }, 5000);
    EXPECT_EQ(ExportProjectThroughCodec(p, ""), c.result);
    EXPECT_EQ(guard.watchdogFired(), 0);
    EXPECT_EQ(guard.loopsStarted(), c.overwrite == 0 ? 1 : 0);
    const bool kept = Output("cat '" + target + "'") == oldBytes;
    EXPECT_EQ(kept, !c.replaced);
    if (c.replaced) {
      EXPECT_EQ(Output("ffprobe -v error -select_streams a -show_entries stream=duration_ts -of csv=p=0 '" + target + "'"),
                std::to_string(GetProjektSample(p, 0)->si_Size));
    }
    EXPECT_TRUE(Output("cat '" + hdp + "'") == oldBytes) << "the project file of the same name was touched";
    int others = 0;
    for (const auto& e : fs::directory_iterator(folder_)) {
      const std::string n = e.path().filename().string();
      others += n != "tone.wav" && n != "old.wav" && n != "old.HDP";
    }
    EXPECT_EQ(others, 0) << "a work file was left";
  }
  CloseProjektAndFiles(p);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Decoding into a WAV file that exists: after "Overwrite" only that file
// is replaced, and only once the decoded stream is whole; the project file
// of the same name stays, and "New file name" followed by no name leaves
// both as they were. No work file is left behind.
// The decoded stream goes to its file as it comes: a target that cannot
// be written is refused and named, and a long stream arrives whole.
TEST_F(CodecTest, AnImportIsWrittenAsItIsDecoded) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg makes the files (tools/deps.sh installs it)";
  const std::string src = Make("long.flac", "-c:a flac", 44100, 2, 30.0);
  EXPECT_EQ(ReadDirectShowAudioIntoProject(nullptr, src, 0, folder_ + "missing/x.wav"), nullptr);
  EXPECT_FALSE(fs::exists(folder_ + "missing/x.wav.part"));
  // The user learns which file could not be written and why, not that the
  // format (which decoded) is not supported.
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "The file\n" + folder_ + "missing/x.wav\ncannot be written!\nNo such file or directory");
  ProjektInfo* p = ReadDirectShowAudioIntoProject(nullptr, src, 0, folder_ + "long.wav");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pi_Length, 30 * 44100);
  EXPECT_EQ(Output("ffprobe -v error -select_streams a -show_entries stream=duration_ts -of csv=p=0 '" + folder_ +
                   "long.wav'"),
            std::to_string(30 * 44100));
  EXPECT_FALSE(fs::exists(folder_ + "long.wav.part"));
  CloseProjektAndFiles(p);
}

TEST_F(CodecTest, AnImportOverAFileReplacesOnlyThatFile) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg makes and reads the files (tools/deps.sh installs it)";
  const std::string src = Make("in.flac", "-c:a flac", 44100, 1, 0.5);
  const std::string target = folder_ + "old.wav", hdp = folder_ + "old.HDP";
  const std::string oldBytes = "not the import";
  const struct {
    const char* name;
    int answer;  // the question's button: 0 "Overwrite", 1 "New file name"
    bool replaced;
  } cases[] = {
      {"New file name, then no name", 1, false},
      {"Overwrite: the decoded stream in its place", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& path : {target, hdp}) std::ofstream(path, std::ios::binary) << oldBytes;
    bridge_->bridge.QueueFileDialogAnswer({target});
    bridge_->bridge.QueueRequesterAnswer(c.answer);
    if (c.answer == 1) bridge_->bridge.QueueFileDialogAnswer({});
    ProjektInfo* p = ImportFileThroughDirectShow(nullptr, src, 0);
    EXPECT_EQ(p != nullptr, c.replaced);
    EXPECT_EQ(Output("cat '" + target + "'") == oldBytes, !c.replaced);
    if (c.replaced) {
      EXPECT_EQ(Output("ffprobe -v error -select_streams a -show_entries stream=duration_ts -of csv=p=0 '" + target + "'"),
                "22050");
    }
    EXPECT_TRUE(Output("cat '" + hdp + "'") == oldBytes) << "the project file of the same name was touched";
    int others = 0;
    for (const auto& e : fs::directory_iterator(folder_)) {
      const std::string n = e.path().filename().string();
      // old.H0: the overview of the opened project.
      others += n != "in.flac" && n != "old.wav" && n != "old.HDP" && n != "old.H0";
    }
    EXPECT_EQ(others, 0) << "a work file was left";
    if (p != nullptr) CloseProjektAndFiles(p);
  }
}

}  // namespace
}  // namespace rx
