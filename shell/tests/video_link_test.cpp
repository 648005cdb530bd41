// The video link of a project: the engine each kind of file gets with its
// flags and engine text, the opening's failures, the release of a file
// another project holds, the time mapping, and the play, stop and seek
// calls that reach the media device or the video window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/settings_flags.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"
#include "shell/tests/video_test_files.h"
#include "shell/video/mci_device.h"
#include "shell/video/video_link.h"

namespace rx {
namespace {

const std::string& Folder() { return videotest::TestVideoFolder(); }
std::string Made(const std::string& name, const std::string& args) { return videotest::TestVideo(name, args); }

const char* kSource = "-f lavfi -i testsrc=size=320x240:rate=25:duration=2";

std::string Avi() { return Made("clip.avi", kSource); }
std::string Wmv() { return Made("clip.wmv", std::string(kSource) + " -c:v wmv2"); }
std::string Mov() { return Made("clip.mov", kSource); }
std::string Mp4() { return Made("clip.mp4", kSource); }
std::string Dv() { return Made("clip.dv", "-f lavfi -i testsrc=size=720x576:rate=25:duration=1 -target pal-dv"); }

// The video window as the link sees it, recording what it was told.
struct FakeWindow {
  bool exists = false;
  std::vector<std::string> calls;
  double seekedTo = -1;
  VideoWindowPort Port() {
    VideoWindowPort p;
    p.exists = [this] { return exists; };
    p.open = [this](ProjektInfo*) {
      exists = true;
      calls.push_back("open");
      return true;
    };
    p.destroy = [this] {
      exists = false;
      calls.push_back("destroy");
    };
    p.startPlayback = [this](ProjektInfo*) {
      calls.push_back("start");
      return 0;
    };
    p.stopPlayback = [this] { calls.push_back("stop"); };
    p.seek = [this](double ms) {
      seekedTo = ms;
      calls.push_back("seek");
    };
    return p;
  }
};

class VideoLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = SetVideoWindowPort(window_.Port());
    flags8_ = GetSettingsFlags(8);
  }
  void TearDown() override {
    for (auto& p : projects_) ForgetVideoProject(p.get());
    SetVideoWindowPort(saved_);
    SetSettingsFlags(8, flags8_);
    GetVideoLinkSettings() = VideoLinkSettings{};
  }
  ProjektInfo* Project(const std::string& path, uint32_t flags, int kind = kProjektVirtual) {
    projects_.push_back(std::make_unique<ProjektInfo>());
    ProjektInfo* p = projects_.back().get();
    std::memset(static_cast<void*>(p), 0, sizeof(ProjektInfo));
    p->pi_Kind = kind;
    p->pi_Rate = 44100;
    p->pi_Length = 44100 * 10;
    std::snprintf(p->pi_MediaPath, sizeof p->pi_MediaPath, "%s", path.c_str());
    p->pi_LinkFlags = flags;
    p->pi_SpeedFactor = 1.0;
    return p;
  }
  FakeWindow window_;
  VideoWindowPort saved_;
  uint32_t flags8_ = 0;
  std::vector<std::unique_ptr<ProjektInfo>> projects_;
};

TEST_F(VideoLinkTest, TimeMapping) {
  struct Case {
    double factor;
    int64_t offset;
    int rate;
    int64_t position;
    double ms;
  } cases[] = {
      {2.0, 44100, 44100, 44100, 3000.0}, {1.0, 0, 48000, 48000, 1000.0}, {1.0, -44100, 44100, 88200, 1000.0},
      {0.0, 0, 44100, 22050, 500.0},  // a record never linked: factor 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    ProjektInfo* p = Project("", 0);
    p->pi_SpeedFactor = c.factor;
    p->pi_SmpteOffset = c.offset;
    p->pi_Rate = c.rate;
    EXPECT_DOUBLE_EQ(VideoTimeOf(p, c.position), c.ms);
    EXPECT_DOUBLE_EQ(AudioPositionOf(p, c.ms), static_cast<double>(c.position));
  }
}

TEST_F(VideoLinkTest, ProbeAndInternalDecoderTexts) {
  const std::string text = Folder() + "/words.avi";
  ASSERT_EQ(platform::WriteFileAtomically(text, "no video at all\n"), platform::FileResult::kOk);
  struct Case {
    std::string path;
    int probe;
    const char* engine;  // null: no internal decoder
  } cases[] = {
      {Avi(), 2, kEngineAvi},  {Dv(), 2, kEngineDv},        {Wmv(), 4, kEngineAsf},
      {Mov(), 5, kEngineQuicktime}, {Mp4(), 0, nullptr},   {text, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    bool ds = false;
    EXPECT_EQ(ProbeVideoFile(c.path, &ds), c.probe);
    EXPECT_EQ(ds, c.path != text);
    ProjektInfo* p = Project(c.path, kLinkActive);
    EXPECT_EQ(OpenInternalDecoder(p, c.path), c.engine != nullptr);
    if (c.engine) {
      EXPECT_EQ(VideoEnginesOf(p)->engineText, c.engine);
      EXPECT_GT(GetVideoFps(p), 0);
    }
  }
  // The probe's length: samples at 44100 Hz.
  ASSERT_EQ(ProbeVideoFile(Avi()), 2);
  EXPECT_NEAR(static_cast<double>(ProbedVideoLength()), 88200.0, 4410.0);
}

TEST_F(VideoLinkTest, EngineChoiceByFlagsAndFile) {
  struct Case {
    std::string path;
    uint32_t flags;
    int directShowMonitor;
    uint32_t expectSet, expectClear;
    const char* engine;
    bool device;  // a media device opened
  } cases[] = {
      // Windows Media in the video window: the graph engine, even when
      // "DirectShowVideoMonitor" is 0.
      {Wmv(), kLinkInMainWindow | kLinkVideoWindow, 0, kLinkDirectShow | kLinkVideoWindow, 0, kEngineDirectShow, false},
      // An AVI with the internal decoder.
      {Avi(), kLinkInternal | kLinkVideoWindow, 0, kLinkInternal, kLinkDirectShow, kEngineAvi, false},
      // An MP4 played always: the graph engine takes it into the video window.
      {Mp4(), kLinkActive | kLinkShowStrip, 0, kLinkVideoWindow | kLinkDirectShow, kLinkShowStrip, kEngineDirectShow,
       false},
      // Loaded each time, an MP4 goes to the media device.
      {Mp4(), kLinkActive | kLinkLoadEachTime, 0, 0, kLinkDirectShow, "", true},
      // An AVI without the decoder flag: the media device.
      {Avi(), kLinkActive, 0, 0, kLinkDirectShow, "", true},
      // The monitor setting gives any file in the video window to the graph engine.
      {Avi(), kLinkInMainWindow | kLinkVideoWindow, 1, kLinkDirectShow, 0, kEngineDirectShow, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    GetVideoLinkSettings().directShowVideoMonitor = c.directShowMonitor;
    ProjektInfo* p = Project(c.path, c.flags);
    EXPECT_EQ(OpenProjectVideo(c.path, p), 0);
    EXPECT_EQ(p->pi_LinkFlags & c.expectSet, c.expectSet);
    EXPECT_EQ(p->pi_LinkFlags & c.expectClear, 0u);
    VideoEngines* e = FindVideoEngines(p);
    EXPECT_EQ(e ? e->engineText : std::string(), c.engine);
    EXPECT_EQ(p->pi_MciDevice != 0, c.device);
    if (c.device) {
      EXPECT_NEAR(p->pi_VideoLengthMs, 2000, 80);
    }
    ForgetVideoProject(p);
  }
}

TEST_F(VideoLinkTest, FailuresLeaveTheLinkClosed) {
  const std::string broken = Folder() + "/broken.avi";
  ASSERT_EQ(platform::WriteFileAtomically(broken, "RIFF\x10\0\0\0AVI LIST garbage"), platform::FileResult::kOk);
  struct Case {
    std::string path;
    uint32_t flags;
    int code;
  } cases[] = {
      {broken, kLinkActive | kLinkInternal, kVideoOpenFailed},
      {broken, kLinkActive, kMciErrInvalidFile},
      {Folder() + "/gone.avi", kLinkActive, kMciErrFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ProjektInfo* p = Project(c.path, c.flags);
    EXPECT_EQ(OpenProjectVideo(c.path, p), c.code);
    EXPECT_EQ(p->pi_LinkFlags & kLinkOpen, 0u);
    EXPECT_FALSE(ReloadProjectVideo(p));
    EXPECT_EQ(p->pi_LinkFlags & kLinkOpen, 0u);
  }
  // A good file reloads and is open.
  ProjektInfo* good = Project(Avi(), kLinkActive);
  EXPECT_TRUE(ReloadProjectVideo(good));
  EXPECT_NE(good->pi_LinkFlags & kLinkOpen, 0u);
  EXPECT_NE(good->pi_LinkFlags & kLinkInternal, 0u);
}

TEST_F(VideoLinkTest, AFileHeldByAnotherProjectIsReleasedOnce) {
  ProjektInfo* holder = Project(Avi(), kLinkActive);
  ASSERT_EQ(OpenProjectVideo(Avi(), holder), 0);
  holder->pi_LinkFlags |= kLinkOpen;
  ASSERT_NE(holder->pi_MciDevice, 0);
  ProjektInfo* taker = Project(Avi(), kLinkActive);
  EXPECT_EQ(OpenProjectVideo(Avi(), taker), 0);
  EXPECT_NE(taker->pi_MciDevice, 0);
  EXPECT_EQ(holder->pi_MciDevice, 0);
  EXPECT_EQ(holder->pi_LinkFlags & kLinkOpen, 0u);
  // Nobody else holds it: a second device on the same file is refused.
  int other = 0;
  EXPECT_EQ(MciOpen(Avi(), 0, &other), kMciErrMustUseShareable);
  // A holder whose link is not marked open is not a user of the file.
  ProjektInfo* third = Project(Avi(), kLinkActive);
  EXPECT_EQ(OpenProjectVideo(Avi(), third), kMciErrMustUseShareable);
}

// A video file is refused to a second device whichever of the open devices
// holds it, not only when the first one opened does.
TEST_F(VideoLinkTest, AVideoHeldByAnyOpenDeviceIsRefusedToASecondOne) {
  int mp4 = 0, avi = 0, again = 0;
  ASSERT_EQ(MciOpen(Mp4(), 0, &mp4), 0);
  ASSERT_EQ(MciOpen(Avi(), 0, &avi), 0);
  EXPECT_EQ(MciOpen(Avi(), 0, &again), kMciErrMustUseShareable);
  EXPECT_EQ(MciOpen(Mp4(), 0, &again), kMciErrMustUseShareable);
  EXPECT_EQ(MciClose(avi), 0);
  EXPECT_EQ(MciClose(mp4), 0);
}

// An open device names its file and its kind by the file: a video, sound
// only, or a MIDI sequence; a closed or unknown one names neither.
TEST_F(VideoLinkTest, AnOpenDeviceNamesItsFileAndKind) {
  const std::string midi = Folder() + "/tune.mid";
  std::ofstream(midi, std::ios::binary) << std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14);
  const struct {
    std::string path;
    int type;
  } cases[] = {{Avi(), 512},  // digital video
               {Made("tone.wav", "-f lavfi -i sine=frequency=440:duration=1"), 522},  // waveform audio
               {midi, 523}};  // sequencer
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    int id = 0;
    ASSERT_EQ(MciOpen(c.path, 0, &id), 0);
    EXPECT_EQ(MciPath(id), c.path);
    EXPECT_EQ(MciDeviceType(id), c.type);
    ASSERT_EQ(MciClose(id), 0);
    EXPECT_EQ(MciPath(id), "");
    EXPECT_EQ(MciDeviceType(id), 0);
  }
  EXPECT_EQ(MciPath(-1), "");
}

// The play state of a link: through the video window, playing while its
// timer runs (1, else 0) at the window's time; through the media device,
// playing (1) at its position while it plays, and -1 with 0 while not.
TEST_F(VideoLinkTest, ThePlayStateIsOneWhileTheVideoRuns) {
  bool running = false;
  VideoWindowPort port = window_.Port();
  port.timerRunning = [&] { return running; };
  port.videoTime = [] { return 1234.0; };
  (void)SetVideoWindowPort(port);
  ProjektInfo* windowed = Project(Avi(), kLinkActive | kLinkVideoWindow);
  for (const bool r : {false, true}) {
    SCOPED_TRACE(r ? "the window's timer runs" : "the window's timer stands");
    running = r;
    int playing = -7;
    EXPECT_EQ(GetVideoPlayState(windowed, &playing), 1234);
    EXPECT_EQ(playing, r ? 1 : 0);
  }
  ProjektInfo* device = Project(Avi(), kLinkActive);
  ASSERT_EQ(MciOpen(Avi(), 0, &device->pi_MciDevice), 0);
  int playing = -7;
  EXPECT_EQ(GetVideoPlayState(device, &playing), -1);
  EXPECT_EQ(playing, 0);
  ASSERT_EQ(MciSeek(device->pi_MciDevice, 500), 0);
  ASSERT_EQ(MciPlay(device->pi_MciDevice), 0);
  EXPECT_GE(GetVideoPlayState(device, &playing), 500);
  EXPECT_EQ(playing, 1);
  ASSERT_EQ(MciClose(device->pi_MciDevice), 0);
  device->pi_MciDevice = 0;
}

// Each refusal carries the media device's own code, each mode its number:
// what the link compares with (a seek past the end is retried at the end).
TEST_F(VideoLinkTest, TheDeviceAnswersWithTheMediaDevicesCodes) {
  int id = 0, other = 0;
  EXPECT_EQ(MciOpen(Folder() + "/nowhere.avi", 0, &other), 275);  // file not found
  const std::string text = Folder() + "/codes.avi";
  std::ofstream(text, std::ios::binary) << "not a video";
  EXPECT_EQ(MciOpen(text, 0, &other), 296);  // invalid file
  ASSERT_EQ(MciOpen(Avi(), 0, &id), 0);
  EXPECT_EQ(MciOpen(Avi(), 0, &other), 303);  // must use shareable
  const int64_t length = MciLength(id);
  const struct {
    int64_t to;
    int result;
  } seeks[] = {{-1, 282}, {0, 0}, {length, 0}, {length + 1, 282}};  // 282: out of range
  for (const auto& c : seeks) EXPECT_EQ(MciSeek(id, c.to), c.result) << c.to;
  ASSERT_EQ(MciSeek(id, 0), 0);
  EXPECT_EQ(MciMode(id), 525);  // stopped
  ASSERT_EQ(MciPlay(id), 0);
  EXPECT_EQ(MciMode(id), 526);  // playing
  ASSERT_EQ(MciClose(id), 0);
  for (int result : {MciClose(id), MciPlay(id), MciStop(id), MciSeek(id, 0), MciSetSpeed(id, 1000), MciSetAudio(id, true)})
    EXPECT_EQ(result, 257);  // invalid device id
}

// The device plays until its end: started at the end it is stopped at
// once, started a second before it plays.
TEST_F(VideoLinkTest, TheMediaDevicePlaysOnlyBeforeItsEnd) {
  int id = 0;
  ASSERT_EQ(MciOpen(Avi(), 0, &id), 0);
  const int64_t length = MciLength(id);
  ASSERT_GT(length, 1000);
  const struct {
    int64_t from;
    int mode;
  } cases[] = {{length, kMciModeStop}, {length - 1000, kMciModePlay}, {0, kMciModePlay}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    ASSERT_EQ(MciSeek(id, c.from), 0);
    ASSERT_EQ(MciPlay(id), 0);
    EXPECT_EQ(MciMode(id), c.mode);
    ASSERT_EQ(MciStop(id), 0);
  }
  EXPECT_EQ(MciClose(id), 0);
}

TEST_F(VideoLinkTest, SeeksOfTheMediaDevice) {
  ProjektInfo* p = Project(Avi(), kLinkActive);
  ASSERT_EQ(OpenProjectVideo(Avi(), p), 0);
  const int64_t length = MciLength(p->pi_MciDevice);
  ASSERT_GT(length, 1000);
  struct Case {
    int64_t ms, at;
  } cases[] = {{-5, 1}, {0, 1}, {500, 501}, {length - 1, length}, {length + 5000, length}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(SeekVideo(p, c.ms), 0);
    EXPECT_EQ(MciPosition(p->pi_MciDevice), c.at);
  }
  // The millisecond seek lands as the sample seek does, a millisecond on,
  // but has no fallback to the end.
  for (const Case& c : {Case{-5, 1}, Case{0, 1}, Case{500, 501}, Case{length - 1, length}}) {
    SCOPED_TRACE(testing::Message() << c.ms << " ms");
    EXPECT_EQ(SeekVideoMs(p, static_cast<double>(c.ms)), 0);
    EXPECT_EQ(MciPosition(p->pi_MciDevice), c.at);
  }
  EXPECT_EQ(SeekVideoMs(p, static_cast<double>(length + 5000)), kMciErrOutOfRange);
  // The video window's engine gets the time itself.
  ProjektInfo* w = Project(Avi(), kLinkActive | kLinkVideoWindow);
  EXPECT_EQ(SeekVideo(w, -5), 0);
  EXPECT_EQ(window_.seekedTo, 0.0);
  EXPECT_EQ(SeekVideo(w, 1234), 0);
  EXPECT_EQ(window_.seekedTo, 1234.0);
}

TEST_F(VideoLinkTest, OnlyTheTutorialProjectPlaysWhenTheSettingsSaySo) {
  ProjektInfo* tutorial = Project(Avi(), kLinkActive | kLinkVideoWindow);
  ProjektInfo* other = Project(Avi(), kLinkActive | kLinkVideoWindow);
  GetVideoLinkSettings().isTutorialProject = [tutorial](const ProjektInfo* p) { return p == tutorial; };
  struct Case {
    bool onlyTutorial;
    ProjektInfo* project;
    std::vector<std::string> calls;
  } cases[] = {
      {false, other, {"open", "start"}},
      {true, other, {}},
      {true, tutorial, {"open", "start"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.onlyTutorial ? "only tutorial, " : "any, ") + (c.project == tutorial ? "tutorial" : "other"));
    SetSettingsFlagBits(8, 0x20000, c.onlyTutorial);
    window_.exists = false;
    window_.calls.clear();
    StartVideoPlayback(c.project);
    EXPECT_EQ(window_.calls, c.calls);
  }
  // An open window goes when a project that may not use it starts.
  SetSettingsFlagBits(8, 0x20000, true);
  window_.exists = true;
  window_.calls.clear();
  StartVideoPlayback(other);
  EXPECT_EQ(window_.calls, std::vector<std::string>{"destroy"});
  // The media device plays only for the tutorial project then.
  ProjektInfo* device = Project(Avi(), kLinkActive);
  ASSERT_EQ(OpenProjectVideo(Avi(), device), 0);
  StartVideoPlayback(device);
  EXPECT_NE(MciMode(device->pi_MciDevice), kMciModePlay);
  SetSettingsFlagBits(8, 0x20000, false);
  StartVideoPlayback(device);
  EXPECT_EQ(MciMode(device->pi_MciDevice), kMciModePlay);
  StopVideoPlayback(device);
  EXPECT_NE(MciMode(device->pi_MciDevice), kMciModePlay);
}

TEST_F(VideoLinkTest, TheOptionGivesAvisToTheGraphEngine) {
  EXPECT_TRUE(IsPlayableAvi(Avi(), true));
  GetVideoLinkSettings().useDirectShowForAvi = 1;
  EXPECT_FALSE(IsPlayableAvi(Avi(), true));
}

TEST_F(VideoLinkTest, CursorFrameFollowsTheRangeStart) {
  ProjektInfo* p = Project(Avi(), kLinkActive | kLinkVideoWindow | kLinkOpen);
  p->pi_SmpteOffset = 4410;  // 100 ms
  struct Case {
    int64_t left, right;
    double ms;
  } cases[] = {{44100, 88200, 1100.0}, {88200, 22050, 600.0}, {44100 * 10, 44100 * 11, 100.0}};
  for (const Case& c : cases) {
    p->pi_RangeInfo.ri_Left = c.left;
    p->pi_RangeInfo.ri_Right = c.right;
    (void)ShowLinkedVideoFrameAtCursor(p);
    EXPECT_DOUBLE_EQ(window_.seekedTo, c.ms) << c.left;
  }
}

// The AVI frame engine on real arrangements: what it takes of a file, what
// it tells the user of one it cannot take whole, and the arrangement grown
// to the video's length.
class AviEngineTest : public projecttest::ProjectTest {
 protected:
  void TearDown() override {
    for (ProjektInfo* p : opened_) ForgetVideoProject(p);
    ProjectTest::TearDown();
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& q : bridge_->bridge.Questions()) {
      if (q.kind == platform::ScriptedUserBridge::Asked::kMessageBox) texts.push_back(q.text);
    }
    return texts;
  }
  std::vector<ProjektInfo*> opened_;
};

// The first `bytes` bytes of `from` under `name`.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Cut(const std::string& from, const std::string& name, size_t bytes) {
  const std::string data = Bytes(from);
  EXPECT_FALSE(data.empty()) << from;
  const std::string path = Folder() + "/" + name;
  EXPECT_EQ(platform::WriteFileAtomically(path, data.substr(0, std::min(bytes, data.size()))),
            platform::FileResult::kOk);
  return path;
}

TEST_F(AviEngineTest, StreamsTakenAndWhatTheUserIsTold) {
  const std::string threeStreams =
      Made("engine_three.avi",
           "-f lavfi -i testsrc=size=320x240:rate=25:duration=3 -f lavfi -i sine=frequency=440:duration=3 "
           "-f lavfi -i sine=frequency=880:duration=3 -map 0 -map 1 -map 2 -c:v mpeg4");
  const std::string ntsc = Made("engine_ntsc.avi",
                                "-f lavfi -i testsrc=size=720x576:rate=30000/1001:duration=3 "
                                "-f lavfi -i sine=duration=3 -map 0 -map 1 -c:v mpeg4");
  const std::string vga = Made("engine_vga.avi", "-f lavfi -i testsrc=size=640x480:rate=25:duration=2 -c:v mpeg4");
  const std::string text = Folder() + "/engine_notes.avi";
  ASSERT_EQ(platform::WriteFileAtomically(text, "these are notes, not a video\n"), platform::FileResult::kOk);
  struct Case {
    std::string what, path;
    bool taken;
    std::vector<std::string> told;
    int streams;
    SIZE frame;
    int64_t length;  // of the arrangement afterwards (1000 samples before)
  } cases[] = {
      {"three streams: two taken", threeStreams, true, {kAviTooManyStreams}, 2, {320, 240}, 132300},
      {"video and sound at 29.97", ntsc, true, {}, 2, {720, 576}, 132300},
      {"video alone", vga, true, {}, 1, {640, 480}, 88200},
      {"a text file named .avi", text, false, {kAviLoadError}, 0, {0, 0}, 1000},
      {"cut inside its header", Cut(vga, "engine_cut_header.avi", 64), false, {kAviLoadError}, 0, {0, 0}, 1000},
      {"a file that is not there", Folder() + "/engine_gone.avi", false, {kAviLoadError}, 0, {0, 0}, 1000},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bridge_->bridge.ClearQuestions();
    ProjektInfo* p = Arrangement(("avi" + std::to_string(n++)).c_str(), 2, 44100, 1000);
    ASSERT_NE(p, nullptr);
    opened_.push_back(p);
    EXPECT_EQ(OpenAviForProject(p, c.path), c.taken);
    EXPECT_EQ(Messages(), c.told);
    const VideoEngines* e = FindVideoEngines(p);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->aviStreamCount, c.streams);
    EXPECT_EQ((p->pi_LinkFlags & kLinkAviStreams) != 0, c.taken);
    EXPECT_EQ(e->engineText, c.taken ? kEngineVfw : "");
    const SIZE frame = GetVideoFrameSize(p);
    EXPECT_EQ(frame.cx, c.frame.cx);
    EXPECT_EQ(frame.cy, c.frame.cy);
    // The video's length in the project's samples, within a frame.
    EXPECT_NEAR(static_cast<double>(p->pi_Length), static_cast<double>(c.length), 44100.0 / 25);
  }
}

// The video's length, however short, makes room for itself: one frame of a
// millisecond is 44 samples at 44100 Hz (rounded), and an arrangement
// already that long, or longer, keeps its length.
TEST_F(AviEngineTest, EvenAMillisecondOfVideoMakesRoomForItself) {
  const std::string frame = Made("engine_1ms.avi", "-f lavfi -i testsrc=size=32x32:rate=1000 -frames:v 1");
  struct Case {
    int64_t before, after;
  };
  int n = 0;
  for (const Case& c : {Case{10, 44}, Case{43, 44}, Case{44, 44}, Case{45, 45}}) {
    SCOPED_TRACE(c.before);
    ProjektInfo* p = Arrangement(("ms" + std::to_string(n++)).c_str(), 2, 44100, c.before);
    ASSERT_NE(p, nullptr);
    opened_.push_back(p);
    ASSERT_EQ(p->pi_Length, c.before);
    EXPECT_TRUE(OpenAviForProject(p, frame));
    EXPECT_EQ(p->pi_Length, c.after);
  }
}

// A file cut after its header still gives the frames it holds.
TEST_F(AviEngineTest, ATruncatedFileKeepsTheFramesItHolds) {
  const std::string whole = Made("engine_whole.avi", "-f lavfi -i testsrc=size=320x240:rate=25:duration=4 -c:v mpeg4");
  const std::string cut = Cut(whole, "engine_half.avi", Bytes(whole).size() / 2);
  ProjektInfo* p = Arrangement("half", 2, 44100, 1000);
  ASSERT_NE(p, nullptr);
  opened_.push_back(p);
  EXPECT_TRUE(OpenAviForProject(p, cut));
  EXPECT_TRUE(Messages().empty());
  const VideoEngines* e = FindVideoEngines(p);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->aviStreams);
  video::RgbFrame f;
  EXPECT_TRUE(e->aviStreams->FrameAt(500.0, f));
  EXPECT_EQ(f.width, 320);
}

// A project read from its file opens the media it links to at once: its
// engine and length are there before anything plays or draws.
TEST_F(AviEngineTest, AReloadedLinkIsOpenBeforeItPlays) {
  ProjektInfo* p = Arrangement("reloaded", 2, 44100, 1000);
  ASSERT_NE(p, nullptr);
  opened_.push_back(p);
  const std::string clip = Made("engine_reload.avi", "-f lavfi -i testsrc=size=320x240:rate=30000/1001:duration=2");
  std::snprintf(p->pi_MediaPath, sizeof p->pi_MediaPath, "%s", clip.c_str());
  p->pi_LinkFlags = kLinkActive | kLinkShowStrip;
  EXPECT_EQ(FindVideoEngines(p), nullptr);
  EXPECT_TRUE(ReloadProjectVideo(p));
  const VideoEngines* e = FindVideoEngines(p);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->stripDecoder && e->windowDecoder);
  EXPECT_EQ(e->engineText, kEngineAvi);
  EXPECT_NEAR(GetVideoFps(p), 29.97, 0.01);
  EXPECT_EQ(p->pi_LinkFlags & (kLinkOpen | kLinkInternal | kLinkVideoWindow),
            kLinkOpen | kLinkInternal | kLinkVideoWindow);
}

// The graph engine opens silent for a link marked "Playing Video without
// Sound" and at full volume (127) otherwise, with its flag and its text; a
// file it cannot open, or one of the own ".qvx" kind, leaves no engine.
TEST_F(VideoLinkTest, TheGraphEngineOpensSilentForAMutedLinkOnly) {
  const struct Case {
    uint32_t flags;
    int volume;
  } cases[] = {
      {kLinkInMainWindow | kLinkVideoWindow | kLinkMuted, 0},
      {kLinkInMainWindow | kLinkVideoWindow, 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    ProjektInfo* p = Project(Wmv(), c.flags);
    EXPECT_EQ(OpenProjectVideo(Wmv(), p), 0);
    EXPECT_NE(p->pi_LinkFlags & kLinkDirectShow, 0u);
    VideoEngines* e = FindVideoEngines(p);
    ASSERT_TRUE(e != nullptr && e->directShow != nullptr);
    EXPECT_EQ(e->directShow->Volume(), c.volume);
    EXPECT_EQ(e->engineText, kEngineDirectShow);
    ForgetVideoProject(p);
  }
  // A file the engine cannot take, and the own ".qvx" kind it never
  // takes, leave the project without the engine and without its flag.
  const std::string text = Folder() + "/nothing.wmv";
  ASSERT_EQ(platform::WriteFileAtomically(text, "no video at all\n"), platform::FileResult::kOk);
  const std::string qvx = Folder() + "/clip.qvx";
  std::error_code ec;
  std::filesystem::copy_file(Wmv(), qvx, std::filesystem::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec);
  for (const std::string& path : {text, qvx}) {
    SCOPED_TRACE(path);
    ProjektInfo* p = Project(path, kLinkInMainWindow | kLinkVideoWindow | kLinkDirectShow);
    EXPECT_FALSE(OpenDirectShowForProject(p, path));
    const VideoEngines* e = FindVideoEngines(p);
    EXPECT_TRUE(e == nullptr || e->directShow == nullptr);
    if (path == text) {
      EXPECT_EQ(p->pi_LinkFlags & kLinkDirectShow, 0u);
    }
    ForgetVideoProject(p);
  }
}

// Whichever of several open projects holds the file gives it up to the
// project that opens it, and only that one: the others keep their devices.
TEST_F(VideoLinkTest, WhicheverOpenProjectHoldsTheFileReleasesItAlone) {
  const std::string files[] = {Mp4(), Avi(), Mov()};
  for (size_t held = 0; held < std::size(files); ++held) {
    SCOPED_TRACE(files[held]);
    std::vector<ProjektInfo*> holders;
    // Loaded each time: every kind of file goes to a media device.
    for (const std::string& f : files) {
      ProjektInfo* p = Project(f, kLinkActive | kLinkLoadEachTime);
      ASSERT_EQ(OpenProjectVideo(f, p), 0);
      ASSERT_NE(p->pi_MciDevice, 0);
      p->pi_LinkFlags |= kLinkOpen;
      holders.push_back(p);
    }
    ProjektInfo* taker = Project(files[held], kLinkActive | kLinkLoadEachTime);
    EXPECT_EQ(OpenProjectVideo(files[held], taker), 0);
    EXPECT_NE(taker->pi_MciDevice, 0);
    for (size_t i = 0; i < holders.size(); ++i) {
      EXPECT_EQ(holders[i]->pi_MciDevice == 0, i == held) << files[i];
      EXPECT_EQ((holders[i]->pi_LinkFlags & kLinkOpen) == 0, i == held) << files[i];
    }
    holders.push_back(taker);
    for (ProjektInfo* p : holders) {
      CloseProjectVideo(p);
      ForgetVideoProject(p);
    }
  }
}

}  // namespace
}  // namespace rx
