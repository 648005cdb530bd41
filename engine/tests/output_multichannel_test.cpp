#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/mixing/track_mix.h"
#include "engine/mixing/track_slots.h"
#include "engine/output/audio_exporter.h"
#include "engine/output/multichannel_export.h"
#include "engine/output/multichannel_wave.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/dither.h"
#include "engine/playback/playback_globals.h"
#include "engine/services/mix_state.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "engine/tests/esc_bridge.h"
#include "engine/tests/output_fake_source.h"
#include "engine/tests/pane_follow_hooks.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/base/writefault.h"
#include "platform/testing/test_env.h"

namespace rx {
namespace {

using outputtest::FakeSource;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int16_t Sample16(const std::string& bytes, std::size_t index) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[index * 2]) | (static_cast<uint8_t>(bytes[index * 2 + 1]) << 8));
}

// Waits for a file an outside program writes when it is done.
std::string WaitForFile(const std::string& path) {
  for (int i = 0; i < 500 && !platform::FileExists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return ReadAll(path);
}

// A program standing in for discwave or the encoder: it writes its folder
// and its arguments, one a line, beside itself.
std::string WriteStub(const std::string& path) {
  std::ofstream(path) << "#!/bin/sh\nd=$(dirname \"$0\")\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$d/run.tmp\"\n"
                         "mv \"$d/run.tmp\" \"$d/run.txt\"\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

// The channels of a 5.1 mix: centre, LFE, front and surround pairs each
// with their own level, LFE silent.
float Surround(int pair, int64_t frame, int side) {
  if (pair == 0 && side == 1) return 0.0f;
  return static_cast<float>((2 * pair + side + 1) * 1000 + frame % 7);
}

class Multichannel : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    dir_ = testing::TestRoot() + "/mc" + std::to_string(++counter_);
    ::mkdir(dir_.c_str(), 0755);
    project_ = Wave("mix", 100, 48000);
    request_.project = project_;
    request_.target = dir_ + "/base.wav";
    request_.length = 2500;
    request_.targetRate = 48000;
  }
  void TearDown() override {
    Playback().bounceState = 0;
    Playback().abortRequest = 0;
    ProjectTest::TearDown();
  }

  std::string dir_;
  ProjektInfo* project_ = nullptr;
  MultichannelRequest request_;
  MultichannelSettings settings_;
  static inline int counter_ = 0;
  // The project windows follow the results, as in the program.
  panetest::ScopedPaneFollowHooks panes_;
};

TEST_F(Multichannel, SixChannelsGiveSixNamedFilesAndTheDiscProjectStartsDiscwave) {
  FakeSource source(1000, Surround);
  settings_.flags7 = 0x1;
  settings_.discwave = WriteStub(dir_ + "/discwave.sh");
  const MultichannelResult r = BounceMultichannel(request_, settings_);
  ASSERT_TRUE(r.ok);
  const char* suffixes[6] = {"_C", "_LFE", "_FL", "_FR", "_SL", "_SR"};
  const char* keys[6] = {"Center", "Subwoofer", "Left", "Right", "LeftSurround", "RightSurround"};
  ASSERT_EQ(r.files.size(), 6u);
  platform::IniFile wx;
  ASSERT_TRUE(wx.Load(dir_ + "/base.WX"));
  EXPECT_EQ(r.discProject, dir_ + "/base.WX");
  EXPECT_EQ(wx.GetString("Files", "SampleRate", ""), "48000");
  EXPECT_EQ(wx.GetString("Files", "BitDepth", ""), "16");
  for (int i = 0; i < 6; ++i) {
    const std::string name = dir_ + "/base" + suffixes[i] + ".wav";
    EXPECT_EQ(r.files[static_cast<std::size_t>(i)], name);
    EXPECT_EQ(wx.GetString("Files", keys[i], ""), name) << keys[i];
    const std::string bytes = ReadAll(name);
    ASSERT_EQ(bytes.size(), 44u + 2 * 2500) << name;
    EXPECT_EQ(bytes.substr(22, 2), std::string("\x01\x00", 2)) << "mono";
    for (std::size_t f : {std::size_t{0}, std::size_t{999}, std::size_t{2499}}) {
      EXPECT_EQ(Sample16(bytes, 22 + f), static_cast<int16_t>(Surround(i / 2, static_cast<int64_t>(f), i % 2)))
          << name << " frame " << f;
    }
  }
  // discwave runs in its own folder with "-f" and the disc project file.
  const std::string run = WaitForFile(dir_ + "/run.txt");
  EXPECT_EQ(run, dir_ + "\n-f\n" + dir_ + "/base.WX\n");
  EXPECT_GT(r.programStart, 31u);
}

TEST_F(Multichannel, TheSingleFileIsExtensibleWithTheMaskOfItsChannels) {
  struct Case {
    bool stereo;
    uint32_t options;
    std::vector<int> map;    // the caller's channel map
    std::vector<int> order;  // rendered channel of each file channel
    uint8_t mask;
  };
  // The six channels go in the order of their speaker bits (front pair,
  // centre, LFE, surround pair), as players read them; a caller's map in
  // another order gives a file without speaker positions.
  const Case cases[] = {{false, 0, {}, {2, 3, 0, 1, 4, 5}, 0x3F},
                        {true, 0, {}, {0, 1}, 0x03},
                        {true, kBounceStateBit8, {}, {0, 1}, 0x30},
                        {false, 0, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, 0x00}};
  int run = 0;
  for (const Case& c : cases) {
    FakeSource source(1000, Surround);
    request_.stereoVariant = c.stereo;
    request_.options = kMcOptionSingleFile | kBounce24Bit | c.options;
    request_.channelMap = c.map;
    request_.length = 1000;
    request_.target = dir_ + "/single" + std::to_string(++run) + ".wav";
    const int channels = static_cast<int>(c.order.size());
    const MultichannelResult r = BounceMultichannel(request_, settings_);
    ASSERT_TRUE(r.ok);
    const std::string bytes = ReadAll(request_.target);
    const uint32_t align = 3 * channels, data = 1000 * align, rate = 48000;
    const auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    const std::string header = "RIFF" + le32(60 + data) + "WAVEfmt " + le32(40) + std::string("\xFE\xFF", 2) +
                               char(channels) + '\0' + le32(rate) + le32(rate * align) + char(align) + '\0' +
                               std::string("\x18\x00\x16\x00\x18\x00", 6) + le32(c.mask) +
                               std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16) +
                               "data" + le32(data);
    ASSERT_EQ(header.size(), 68u);
    ASSERT_EQ(bytes.size(), 68u + data) << int(c.mask);
    EXPECT_EQ(bytes.substr(0, 68), header) << int(c.mask);
    // Frame 5: each channel in file order, 24 bits (the 16-bit value << 8).
    for (int k = 0; k < channels; ++k) {
      const std::size_t at = 68 + 5 * align + 3 * k;
      const int32_t v = static_cast<int32_t>((static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                                              static_cast<uint8_t>(bytes[at + 2]) << 16) << 8) >> 16;
      const int rendered = c.order[static_cast<std::size_t>(k)];
      EXPECT_EQ(v, static_cast<int32_t>(Surround(rendered / 2, 5, rendered % 2))) << int(c.mask) << " channel " << k;
    }
  }
}

TEST_F(Multichannel, TheRenderShowsItsProgressOverTheBuffers) {
  struct Sink : ProgressDisplaySink {
    void Start(const ProgressDisplayRecord& r) override {
      starts.push_back(r);
      moves = 0;
    }
    void Move(int64_t value, const ProgressDisplayRecord&, int, uint32_t) override {
      ++moves;
      last = value;
    }
    void End(const ProgressDisplayRecord&) override { ++ends; }
    std::vector<ProgressDisplayRecord> starts;
    int moves = 0, ends = 0;
    int64_t last = 0;
  } sink;
  ProgressDisplaySink* previous = SetProgressDisplaySink(&sink);
  struct Case {
    uint32_t options;
    int text;
  };
  for (const Case c : {Case{0, 0}, Case{kBounceStateBit8, 3078}, Case{kBounceMultichannel, 0}}) {
    FakeSource source(1000, Surround);
    request_.stereoVariant = c.options == kBounceStateBit8;
    request_.options = c.options;
    request_.aobName = dir_ + "/progress.aob";
    request_.target = dir_ + "/progress" + std::to_string(c.options) + ".wav";
    ASSERT_TRUE(BounceMultichannel(request_, settings_).ok || c.options == kBounceMultichannel);
    ASSERT_FALSE(sink.starts.empty());
    EXPECT_EQ(sink.starts.back().end, 2) << c.options;  // 2500 frames in buffers of 1000
    EXPECT_EQ(sink.starts.back().textId, c.text) << c.options;
    EXPECT_EQ(sink.last, 3) << c.options;  // the third buffer renders the range's rest
    EXPECT_EQ(sink.ends, static_cast<int>(sink.starts.size())) << c.options;
  }
  SetProgressDisplaySink(previous);
}

TEST_F(Multichannel, ThePeakReportGivesDecibelsWithOneDecimal) {
  // The front left at a quarter of full scale, LFE silent.
  FakeSource source(1000, [](int pair, int64_t, int side) { return pair == 1 && side == 0 ? 8192.0f : (pair == 0 && side == 1 ? 0.0f : 100.0f); });
  settings_.flags = 0x10;
  const MultichannelResult r = BounceMultichannel(request_, settings_);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.peaks[2], 8192);
  EXPECT_EQ(r.peaks[1], 0);
  EXPECT_EQ(r.peakReport.rfind("The maximum level amounts to -12.0 dB.\n\nFront Left:\t-12.04 dB", 0), 0u) << r.peakReport;
  EXPECT_NE(r.peakReport.find("\nLFE:\t\t-90.00 dB"), std::string::npos) << r.peakReport;
  EXPECT_EQ(Messages().back(), r.peakReport);

  std::array<int, 6> loud{};
  loud[4] = 40000;
  const std::string text = FormatMultichannelPeakReport(loud, 6);
  EXPECT_NE(text.find("\nSurround Left:\t1.73 dB  ( > 0 dB !)"), std::string::npos) << text;
}

TEST_F(Multichannel, TheStereoVariantNamesItsPairAndMarksTheBounce) {
  struct Case {
    uint32_t options;
    const char* left;
    const char* right;
    int32_t bit;
  };
  for (const Case c : {Case{0, "_L", "_R", kBounceFrontPair}, Case{kBounceStateBit8, "_SL", "_SR", kBounceSurroundPair}}) {
    FakeSource source(1000, Surround);
    Playback().bounceState = 1;
    request_.stereoVariant = true;
    request_.options = c.options;
    const MultichannelResult r = BounceMultichannel(request_, settings_);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(source.pairs_, 1);
    EXPECT_EQ(r.files, (std::vector<std::string>{dir_ + "/base" + c.left + ".wav", dir_ + "/base" + c.right + ".wav"}));
    EXPECT_EQ(source.bounceStateSeen_, 1 | c.bit);
  }
}

TEST_F(Multichannel, TheEncoderGetsItsArgumentsAndIniKeysWithoutAShell) {
  FakeSource source(1000, Surround);
  // Shell syntax in the name stays text.
  request_.target = dir_ + "/my \"mix\" $(touch pwned).wav";
  settings_.flags2 = 0x1000 | 0xC0;
  settings_.ac3Encoder = WriteStub(dir_ + "/Digi_MC_Encod.sh");
  settings_.dataFolder = dir_ + "/data";
  const MultichannelResult r = BounceMultichannel(request_, settings_);
  ASSERT_TRUE(r.ok);
  const std::string base = dir_ + "/my \"mix\" $(touch pwned)";
  EXPECT_EQ(WaitForFile(dir_ + "/run.txt"), dir_ + "\n-f\n" + base + "\n-s\n" + dir_ + "/data\n-m7\n-l1\n");
  EXPECT_FALSE(platform::FileExists(dir_ + "/pwned"));
  platform::IniFile ini;
  ASSERT_TRUE(ini.Load(dir_ + "/Digi_MC_Encod.ini"));
  EXPECT_EQ(ini.GetString("EncodeParams", "ac3AudioCodingMode", ""), "7");
  EXPECT_EQ(ini.GetString("Files", "Center", ""), base + "_C.wav");
  EXPECT_EQ(ini.GetString("Files", "RightSurround", ""), base + "_SR.wav");
  EXPECT_EQ(settings_.flags2, 0x1000u);
}

TEST_F(Multichannel, RenderEndsInTheTailSilenceAbortsAndTheDvdStream) {
  // Sound up to frame 1500, then silence: range 1000 with a long tail.
  {
    FakeSource source(400, [](int, int64_t frame, int) { return frame < 1500 ? 50.0f : 0.0f; });
    request_.length = 1000;
    request_.tail = 10000;
    request_.sixChannels = false;
    const MultichannelResult r = BounceMultichannel(request_, settings_);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.files[1], dir_ + "/base_FRONT.wav");
    EXPECT_EQ(ReadAll(r.files[1]).size(), 44u + 4 * 1500);
    EXPECT_EQ(source.renders_, 4);
  }
  {
    // A render failure ends the loop; what was written stays.
    FakeSource source(400, Surround);
    source.failAt_ = 2;
    request_.tail = 0;
    request_.target = dir_ + "/failed.wav";
    request_.sixChannels = true;
    settings_.flags7 = 0x1;
    settings_.discwave = dir_ + "/never-started";
    const MultichannelResult r = BounceMultichannel(request_, settings_);
    EXPECT_EQ(ReadAll(dir_ + "/failed_FL.wav").size(), 44u + 2 * 800);
    EXPECT_TRUE(source.finished_);
    EXPECT_EQ(Playback().abortRequest.load(), 1);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.discProject.empty()) << "nothing goes to discwave after an abort";
    settings_ = MultichannelSettings{};
  }
  {
    // The DVD-Audio stream: each stream buffer goes out as raw PCM.
    FakeSource source(500, Surround);
    request_.sixChannels = true;
    request_.options = kBounceMultichannel;
    request_.aobName = dir_ + "/disc.aob";
    const MultichannelResult r = BounceMultichannel(request_, settings_);
    EXPECT_TRUE(r.ok);
    const std::string aob = ReadAll(request_.aobName);
    ASSERT_EQ(aob.size(), 6u * 2 * 1000);
    // The first buffer: 500 frames of stream 0 (centre), then stream 1 (LFE).
    EXPECT_EQ(Sample16(aob, 3), static_cast<int16_t>(Surround(0, 3, 0)));
    EXPECT_EQ(Sample16(aob, 500 + 3), 0);
    EXPECT_EQ(Sample16(aob, 1000 + 3), static_cast<int16_t>(Surround(1, 3, 0)));
  }
}

TEST_F(Multichannel, EachPairIsConvertedToTheTargetRate) {
  // 96 kHz in, 48 kHz out: half the frames, a 1 kHz tone keeps its level.
  project_->pi_Rate = 96000;
  FakeSource source(960, [](int, int64_t frame, int) {
    return static_cast<float>(16000.0 * std::sin(2.0 * 3.14159265358979 * 1000.0 * static_cast<double>(frame) / 96000.0));
  });
  request_.length = 9600;
  const MultichannelResult r = BounceMultichannel(request_, settings_);
  ASSERT_TRUE(r.ok);
  for (const std::string& name : r.files) {
    const std::string bytes = ReadAll(name);
    EXPECT_EQ(bytes.substr(24, 4), std::string("\x80\xBB\x00\x00", 4)) << name;
    const std::size_t frames = (bytes.size() - 44) / 2;
    EXPECT_NEAR(static_cast<double>(frames), 4800.0, 300.0) << name;
    int peak = 0;
    for (std::size_t i = frames / 2; i < frames; ++i) peak = std::max(peak, std::abs(int{Sample16(bytes, 22 + i)}));
    EXPECT_NEAR(peak, 16000, 400) << name;
  }
}

TEST_F(Multichannel, EscapeAndTheFirstButtonEndTheRender) {
  progresstest::EscBridge esc;
  platform::UserBridge* previous = platform::SetUserBridge(&esc);
  FakeSource source(400, Surround);
  request_.sixChannels = false;
  FakeSource* s = &source;
  source.value_ = [s, &esc](int pair, int64_t frame, int side) {
    // Esc goes down while the third buffer renders.
    if (s->renders_ == 3 && pair == 0 && frame % 400 == 0 && side == 0) esc.presses = 1;
    return Surround(pair, frame, side);
  };
  const MultichannelResult r = BounceMultichannel(request_, settings_);
  platform::SetUserBridge(previous);
  EXPECT_EQ(Playback().abortRequest.load(), 1);
  ASSERT_FALSE(r.files.empty());
  EXPECT_EQ(ReadAll(r.files[0]).size(), 44u + 4 * 1200);
  ASSERT_FALSE(esc.Questions().empty());
  EXPECT_EQ(esc.Questions().back().text, "Shall the Bouncing process be interrupted?");
}

TEST_F(Multichannel, TheMixdownHandsChannelModeFourToThisWriter) {
  InstallMultichannelBounce();
  FakeSource source(1000, Surround);
  project_->pi_Length = 2500;
  const std::string target = dir_ + "/mixdown.wav";
  ProjektInfo* result = BouncingIntern(project_, 1, 1, 0, 0, 0, target.c_str(), 0, nullptr, 0, nullptr, 4, 0, 0, -1);
  SetMultichannelBounce(nullptr);
  ASSERT_EQ(source.pairs_, 3);
  for (const char* suffix : {"_C", "_LFE", "_FL", "_FR", "_SL", "_SR"}) {
    EXPECT_TRUE(platform::FileExists(dir_ + "/mixdown" + suffix + ".wav")) << suffix;
  }
  ASSERT_NE(result, nullptr);
  EXPECT_NE(result, project_);
  EXPECT_EQ(GetProjektFileName(result), dir_ + "/mixdown_C.wav");
}

TEST_F(Multichannel, ChannelFilesGoOnNewTracksOfTheSourceArrangement) {
  InstallMultichannelBounce();
  FakeSource source(1000, Surround);
  ProjektInfo* a = Arrangement("surround", 1, 48000, 2500);
  ASSERT_NE(a, nullptr);
  a->pi_Displays = 1;
  a->pi_VisibleStartChannels[0] = 0;
  a->pi_VisibleEndChannels[0] = 1;
  GetProjectSettings().flags2 = kFlags2InsertObject;
  const int steps = a->pi_UndoCount;
  const std::string target = dir_ + "/placed.wav";
  ProjektInfo* result = BouncingIntern(a, 1, 1, 0, 0, 0, target.c_str(), 0, nullptr, 0, nullptr, 4, 0, 0, -1);
  SetMultichannelBounce(nullptr);
  ASSERT_NE(result, nullptr);
  // One new track per channel file, each playing its file from the start.
  ASSERT_EQ(a->pi_Mode, 7);
  std::vector<std::string> played;
  for (int t = 1; t < 7; ++t) {
    const PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrackByIndex(a, t)->si_Objects);
    ASSERT_NE(o, nullptr) << t;
    EXPECT_EQ(o->ple_StartZeit, 0);
    played.push_back(GetProjektFileName(o->ple_PI));
  }
  EXPECT_EQ(played.front(), dir_ + "/placed_C.wav");
  EXPECT_EQ(played.back(), dir_ + "/placed_SR.wav");
  EXPECT_EQ(a->pi_VisibleEndChannels[0], 7);
  ASSERT_EQ(a->pi_UndoCount, steps + 1);
  EXPECT_EQ(std::string(ListFirstAs<ProjektInfo>(&a->pi_UndoList)->pi_UndoName).rfind("Trackbouncing", 0), 0u);
}

TEST_F(Multichannel, ANameOfAnOpenProjectEndsTheExport) {
  ProjektInfo* open = Wave((dir_ + "/base_LFE.wav").c_str(), 10);
  const std::string used = GetProjektFileName(open);
  ASSERT_GT(used.size(), 8u);
  ASSERT_EQ(used.substr(used.size() - 8), "_LFE.wav") << used;
  FakeSource source(1000, Surround);
  request_.target = used.substr(0, used.size() - 8) + ".wav";
  EXPECT_FALSE(BounceMultichannel(request_, settings_).ok);
  EXPECT_EQ(Messages().back(), "A file with the same name is already being used.\nPlease choose another file name.");
  EXPECT_FALSE(platform::FileExists(used.substr(0, used.size() - 8) + "_C.wav"));
  EXPECT_TRUE(source.finished_);
}

TEST_F(Multichannel, RefusedOverwriteAndMissingUnitsMakeNothing) {
  {
    FakeSource source(1000, Surround);
    source.refusePrepare_ = true;
    EXPECT_FALSE(BounceMultichannel(request_, settings_).ok);
    EXPECT_FALSE(platform::FileExists(dir_ + "/base_C.wav"));
  }
  std::ofstream(dir_ + "/base_LFE.wav") << "keep";
  FakeSource source(1000, Surround);
  bridge_->bridge.QueueRequesterAnswer(1);  // Cancel
  EXPECT_FALSE(BounceMultichannel(request_, settings_).ok);
  EXPECT_EQ(ReadAll(dir_ + "/base_LFE.wav"), "keep");
  EXPECT_NE(Messages().back().find("The project\n" + dir_ + "/base_LFE.wav\nalready exists!\nOverwrite?"),
            std::string::npos);
}

// Edits in cached pages that the disk refuses before the render: the user
// is told and no channel file is begun.
TEST_F(Multichannel, AFlushTheDiskRefusesMakesNoFile) {
  ProjektInfo* disk = Wave("edited", 5000, 48000, 16, kSiDisk | kSiWaveFile | kSiMono, 1);
  ASSERT_NE(disk, nullptr);
  VPointer* w = CreateVPointer(ListFirstAs<SampleInfo>(&disk->pi_Samples), 0, kCursorWrite, 2, __FILE__, __LINE__, 0);
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < 5000; ++i) WriteVPointerSample(w, 100.0f);
  FreeVPointer(w, __FILE__, __LINE__);
  request_.project = disk;
  for (const bool single : {false, true}) {
    SCOPED_TRACE(single);
    request_.options = single ? kMcOptionSingleFile : 0;
    FakeSource source(1000, Surround);
    MultichannelResult r;
    {
      platform::ScopedWriteFault full(0);
      r = BounceMultichannel(request_, settings_);
      EXPECT_GT(platform::WriteFaultsHit(), 0);
    }
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.files.empty());
    EXPECT_EQ(source.renders_, 0);
    EXPECT_TRUE(source.finished_);
    EXPECT_EQ(Playback().abortRequest.load(), 1);
    EXPECT_EQ(Messages().back(), "Error occurred while writing data!");
    EXPECT_TRUE(platform::FindFiles(dir_, "*").empty());
    Playback().abortRequest = 0;
  }
  // With the disk back the export goes through.
  FakeSource source(1000, Surround);
  request_.options = 0;
  EXPECT_TRUE(BounceMultichannel(request_, settings_).ok);
}

// The disk fills up while the channel files are written (at the first
// write, part way, or with a write that comes up short): the export ends as
// failed, the user is told, and no channel file is left, neither a half
// one nor, for the single file, its work file.
TEST_F(Multichannel, ADiskThatFillsDuringTheRenderLeavesNoChannelFile) {
  // Six files take six headers, then a write per file and block; the single
  // file one header, then one write per block (three of 1000 frames).
  struct Case {
    bool single;
    int passing;
    bool shortWrite;
  } cases[] = {{false, 0, false}, {false, 3, false}, {false, 8, false}, {false, 13, true},
               {true, 0, false},  {true, 2, false},  {true, 3, true}};
  for (const Case& c : cases) {
    const bool single = c.single;
    {
      SCOPED_TRACE(::testing::Message() << (single ? "single file" : "six files") << ", " << c.passing
                                      << " writes pass" << (c.shortWrite ? ", then one comes up short" : ""));
      request_.options = single ? kMcOptionSingleFile : 0;
      bridge_->bridge.ClearQuestions();
      FakeSource source(1000, Surround);
      MultichannelResult r;
      {
        platform::ScopedWriteFault full(c.passing, c.shortWrite);
        r = BounceMultichannel(request_, settings_);
        EXPECT_GT(platform::WriteFaultsHit(), 0);
      }
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(Playback().abortRequest.load(), 1);
      ASSERT_FALSE(Messages().empty());
      EXPECT_EQ(Messages().back(), "Error occurred while writing data!");
      EXPECT_TRUE(platform::FindFiles(dir_, "*").empty());
      Playback().abortRequest = 0;
    }
  }
}

// An arrangement that is the view of one wave file (flag 0x4000000), or any
// arrangement so flagged, sounds through the real render at its own levels,
// in either engine: its master's mono sum is the one a running export still
// applies. A mono source of 8192 on each track; the stereo variant plays one
// track panned hard left, the three pairs one track each (centre at gain
// 0x3FFF, front panned hard left at 0x7FFF, surround at 0xBFFF).
TEST_F(Multichannel, AWaveViewArrangementSoundsAtItsLevels) {
  const struct Case {
    const char* what;
    bool view;  // the view built of the wave, else a flagged arrangement
    bool stereo;
    bool mono;  // the master sums to mono
    std::vector<int> levels;  // per file, at frame 5000
  } cases[] = {
      {"a wave's view, stereo variant", true, true, false, {8192, 0}},
      {"a wave's view under a mono master, stereo variant", true, true, true, {4096, 4096}},
      {"a flagged arrangement, three pairs", false, false, false, {2048, 2048, 4096, 0, 6144, 6144}},
      {"a flagged arrangement under a mono master, three pairs", false, false, true,
       {2048, 2048, 2048, 2048, 6144, 6144}},
  };
  const int engineBefore = EngineSampleFormat();
  int run = 0;
  for (const int engine : {kEngine16, kEngineFloat})
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.what << (engine == kEngineFloat ? ", float engine" : ", 16-bit engine"));
    SetEngineSampleFormat(engine);
    ProjektInfo* wave = Wave(("source" + std::to_string(run)).c_str(), 20000, 44100);
    ASSERT_NE(wave, nullptr);
    projecttest::FillMonoWave(wave, 20000, [](int64_t) { return 8192; });
    ProjektInfo* a = nullptr;
    if (c.view) {
      a = periphery::BuildVipFromWaveProjekt(wave, false);
      ASSERT_NE(a, nullptr);
      GetTrackByIndex(a, 0)->si_MixSettings.pan = -32767;
    } else {
      a = Arrangement(("flagged" + std::to_string(run)).c_str(), 2, 44100, 20000);
      ASSERT_NE(a, nullptr);
      a->pi_Flags |= kPiWaveView;
      while (a->pi_Mode < 3) ASSERT_NE(CreateTrackLike(a, ListFirstAs<SampleInfo>(&a->pi_Samples)), nullptr);
      for (int t = 0; t < 3; ++t) {
        SampleInfo* track = GetTrackByIndex(a, t);
        track->si_OutputNumber = t;
        track->si_MixSettings.pan = t == 1 ? -32767 : 0;
        PlayListEntry* o = projecttest::PlaceObject(track, wave, 0, 20000);
        ASSERT_NE(o, nullptr);
        o->ple_Gain = static_cast<uint32_t>(0x4000 * (t + 1) - 1);
      }
    }
    ASSERT_NE(a->pi_Flags & kPiWaveView, 0u);
    if (c.mono) GetMasterMixState(a, 0, 0)->flags |= kMasterMono;
    request_.project = a;
    request_.target = dir_ + "/view" + std::to_string(run++) + ".wav";
    request_.length = 10000;
    request_.targetRate = 44100;
    request_.stereoVariant = c.stereo;
    const MultichannelResult r = BounceMultichannel(request_, settings_);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.files.size(), c.levels.size());
    for (std::size_t i = 0; i < r.files.size(); ++i) {
      const std::string bytes = ReadAll(r.files[i]);
      ASSERT_EQ(bytes.size(), 44u + 2 * 10000) << r.files[i];
      EXPECT_NEAR(Sample16(bytes, 22 + 5000), c.levels[i], 2) << r.files[i];
    }
    Playback().bounceState = 0;
    EXPECT_EQ(CloseProjekt(a, 0), 1);
    CloseProjekt(wave, 0);
  }
  SetEngineSampleFormat(engineBefore);
}

}  // namespace
// An exporter standing in for a codec: it keeps the streams it was opened
// for and writes the bytes it gets, as they come, under the name.
class RawExporter : public AudioExporter {
 public:
  explicit RawExporter(std::vector<ExportStreamFormat>* opened, int maxChannels = 8)
      : opened_(opened), maxChannels_(maxChannels) {}
  ~RawExporter() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  int Open(const std::string& path, const ExportStreamFormat& format) override {
    if (format.channels > maxChannels_) return -1;
    opened_->push_back(format);
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr ? 0 : -1;
  }
  int Write(const void* data, int bytes) override {
    return std::fwrite(data, 1, static_cast<std::size_t>(bytes), file_) == static_cast<std::size_t>(bytes);
  }
  int Finish() override {
    const int ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  std::vector<ExportStreamFormat>* opened_;
  int maxChannels_;
  std::FILE* file_ = nullptr;
};

// Another kind than wave goes through exporters of that kind, one per
// channel file and named with the kind's extension, or through the
// caller's exporter as one stream of all channels (kind 9); a kind without
// an exporter, or one refusing the stream, makes no file at all.
TEST_F(Multichannel, OtherKindsGoThroughTheirExporters) {
  struct Case {
    const char* what;
    int kind;
    bool callers;     // the caller hands in its own exporter
    int maxChannels;  // what the factory's exporters take; 0: the factory has none
    std::vector<std::string> files;
    int channels;                  // of each stream
    std::vector<int> order;        // rendered channel of each stream channel
  };
  const Case cases[] = {
      {"MP3: six mono files", kAudioKindMp3, false, 2,
       {"/base_C.mp3", "/base_LFE.mp3", "/base_FL.mp3", "/base_FR.mp3", "/base_SL.mp3", "/base_SR.mp3"}, 1, {}},
      {"MP3 surround: the caller's one stream, surround before front", kAudioKindMp3Surround, true, 0,
       {"/base.mp3"}, 6, {0, 1, 4, 5, 2, 3}},
      {"Windows Media: no exporter", kAudioKindWindowsMedia, false, 0, {}, 0, {}},
      {"MP3 refusing the stream", kAudioKindMp3, false, -1, {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ExportStreamFormat> opened;
    SetAudioExporterFactory([&](int kind) -> std::unique_ptr<AudioExporter> {
      if (kind != c.kind || c.maxChannels == 0) return nullptr;
      return std::make_unique<RawExporter>(&opened, c.maxChannels);
    });
    RawExporter callers(&opened);
    FakeSource source(1000, Surround);
    request_.kind = c.kind;
    request_.exporter = c.callers ? &callers : nullptr;
    bridge_->bridge.ClearQuestions();
    const MultichannelResult r = BounceMultichannel(request_, settings_);
    SetAudioExporterFactory(nullptr);
    std::vector<std::string> expected;
    for (const std::string& f : c.files) expected.push_back(dir_ + f);
    EXPECT_EQ(r.files, expected);
    EXPECT_EQ(r.ok, !c.files.empty());
    if (c.files.empty()) {
      EXPECT_TRUE(platform::FindFiles(dir_, "*").empty());
      ASSERT_FALSE(Messages().empty());
      EXPECT_EQ(Messages().back(), kExportFormatUnusableText);
      EXPECT_EQ(Playback().abortRequest.load(), 1);
      Playback().abortRequest = 0;
      continue;
    }
    ASSERT_EQ(opened.size(), c.files.size());
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      EXPECT_EQ(opened[i].formatTag, 1);
      EXPECT_EQ(opened[i].bits, 16);
      EXPECT_EQ(opened[i].rate, 48000);
      EXPECT_EQ(opened[i].channels, c.channels);
      // The stream's bytes: 16-bit samples, frame after frame.
      const std::string bytes = ReadAll(expected[i]);
      ASSERT_EQ(bytes.size(), 2u * static_cast<std::size_t>(c.channels) * 2500) << expected[i];
      for (std::size_t f : {std::size_t{0}, std::size_t{999}, std::size_t{2499}}) {
        for (int k = 0; k < c.channels; ++k) {
          const int rendered = c.channels == 1 ? static_cast<int>(i) : c.order[static_cast<std::size_t>(k)];
          EXPECT_EQ(Sample16(bytes, f * static_cast<std::size_t>(c.channels) + static_cast<std::size_t>(k)),
                    static_cast<int16_t>(Surround(rendered / 2, static_cast<int64_t>(f), rendered % 2)))
              << expected[i] << " frame " << f << " channel " << k;
        }
      }
      std::remove(expected[i].c_str());
    }
  }
}

// Through the mixdown: channel mode 4 to MP3 gives the kind's files, which
// are not opened as wave projects.
TEST_F(Multichannel, TheMixdownHandsItsKindToThisWriter) {
  InstallMultichannelBounce();
  std::vector<ExportStreamFormat> opened;
  SetAudioExporterFactory([&](int kind) -> std::unique_ptr<AudioExporter> {
    return kind == kAudioKindMp3 ? std::make_unique<RawExporter>(&opened) : nullptr;
  });
  FakeSource source(1000, Surround);
  project_->pi_Length = 2500;
  const int projects = SysBase->sb_ProjektCount;
  const std::string target = dir_ + "/mixdown.wav";
  ProjektInfo* result =
      BouncingIntern(project_, 1, 1, 0, 0, 0, target.c_str(), 0, nullptr, kAudioKindMp3, nullptr, 4, 0, 0, -1);
  SetMultichannelBounce(nullptr);
  SetAudioExporterFactory(nullptr);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(SysBase->sb_ProjektCount, projects);
  EXPECT_EQ(opened.size(), 6u);
  for (const char* suffix : {"_C", "_LFE", "_FL", "_FR", "_SL", "_SR"}) {
    EXPECT_EQ(ReadAll(dir_ + "/mixdown" + suffix + ".mp3").size(), 2u * 2500) << suffix;
    EXPECT_FALSE(platform::FileExists(dir_ + "/mixdown" + suffix + ".wav")) << suffix;
  }
}

}  // namespace rx
