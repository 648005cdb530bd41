#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/video/avi_playable.h"
#include "platform/video/media_file.h"
#include "platform/video/video_decoder.h"

namespace rx::video {
namespace {

// A folder of this test process, gone when it ends: test processes run side
// by side (ctest -j, several work trees), and under a shared name one would
// rewrite a video another is decoding.
const std::string& Folder() {
  struct Owned {
    std::string path = platform::TempFolder() + "/rx-video-test-" + std::to_string(::getpid());
    Owned() { platform::CreateFolderTree(path); }
    ~Owned() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Owned folder;
  return folder.path;
}

// Runs ffmpeg quietly; false when it fails.
bool Ffmpeg(const std::string& args) {
  const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// A test video made by ffmpeg's test source, cached across the tests.
std::string TestVideo(const std::string& name, const std::string& size, const std::string& rate, double seconds,
                      const std::string& extra = "") {
  const std::string path = Folder() + "/" + name;
  if (platform::FileExists(path)) return path;
  const std::string args = "-f lavfi -i testsrc=size=" + size + ":rate=" + rate + ":duration=" +
                           std::to_string(seconds) + " " + extra + " " + path;
  EXPECT_TRUE(Ffmpeg(args)) << args;
  return path;
}

std::string WithTone(const std::string& name, int tones) {
  const std::string path = Folder() + "/" + name;
  if (platform::FileExists(path)) return path;
  std::string args = "-f lavfi -i testsrc=size=320x240:rate=25:duration=2";
  for (int i = 0; i < tones; ++i) args += " -f lavfi -i sine=frequency=" + std::to_string(440 * (i + 1)) + ":duration=2";
  for (int i = 0; i <= tones; ++i) args += " -map " + std::to_string(i) + ":0";
  args += " -c:a pcm_s16le " + path;
  EXPECT_TRUE(Ffmpeg(args)) << args;
  return path;
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
  return bytes;
}

// ffmpeg's own decode of frame n, converted to RGB24 by its scaler.
std::string FfmpegFrame(const std::string& video, int64_t n) {
  const std::string raw = Folder() + "/frame.raw";
  std::remove(raw.c_str());
  const std::string args = "-i " + video + " -vf 'select=eq(n\\," + std::to_string(n) +
                           ")' -vsync 0 -frames:v 1 -sws_flags bicubic -pix_fmt rgb24 -f rawvideo " + raw;
  EXPECT_TRUE(Ffmpeg(args)) << args;
  return ReadAll(raw);
}

int MaxDifference(const std::vector<uint8_t>& ours, const std::string& theirs) {
  if (ours.size() != theirs.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    worst = std::max(worst, std::abs(int(ours[i]) - int(static_cast<unsigned char>(theirs[i]))));
  }
  return worst;
}

TEST(MediaFile, ProbesTheStreamsOfTestVideos) {
  struct Case {
    std::string name, size, rate;
    int width, height;
    double fps;
  } cases[] = {
      {"p25.avi", "320x240", "25", 320, 240, 25.0},
      {"p2997.avi", "640x480", "30000/1001", 640, 480, 30000.0 / 1001.0},
      {"pal.avi", "720x576", "25", 720, 576, 25.0},
      {"wide.mp4", "1024x576", "25", 1024, 576, 25.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenResult r = OpenResult::kNotFound;
    auto file = MediaFile::Open(TestVideo(c.name, c.size, c.rate, 2), &r);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(r, OpenResult::kOk);
    ASSERT_EQ(file->Streams().size(), 1u);
    const StreamInfo& s = file->Streams()[0];
    EXPECT_EQ(s.kind, StreamKind::kVideo);
    EXPECT_TRUE(s.hasDecoder);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    EXPECT_NEAR(s.framesPerSecond, c.fps, 1e-6);
    EXPECT_NEAR(static_cast<double>(file->DurationMs()), 2000.0, 80.0);
  }
}

TEST(MediaFile, FailuresSayWhy) {
  const std::string text = Folder() + "/notes.avi";
  ASSERT_EQ(platform::WriteFileAtomically(text, "These are no video frames, only words.\n"), platform::FileResult::kOk);
  struct Case {
    std::string path;
    OpenResult expected;
  } cases[] = {
      {Folder() + "/missing.avi", OpenResult::kNotFound},
      {text, OpenResult::kNotMedia},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    OpenResult r = OpenResult::kOk;
    EXPECT_EQ(MediaFile::Open(c.path, &r), nullptr);
    EXPECT_EQ(r, c.expected);
    EXPECT_EQ(VideoDecoder::OpenPath(c.path), nullptr);
    EXPECT_FALSE(IsPlayableAvi(c.path, true));
  }
  OpenResult r = OpenResult::kOk;
  EXPECT_EQ(MediaFile::OpenMemory("", &r), nullptr);
  EXPECT_EQ(r, OpenResult::kNotMedia);
  // A sound-only file opens but gives no video decoder.
  const std::string wav = Folder() + "/tone.wav";
  ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=duration=1 " + wav));
  EXPECT_NE(MediaFile::Open(wav), nullptr);
  EXPECT_EQ(VideoDecoder::OpenPath(wav), nullptr);
}

TEST(AviPlayable, FollowsStreamsExtensionAndSize) {
  const std::string two = WithTone("two.avi", 1);
  const std::string three = WithTone("three.avi", 2);
  const std::string mp4 = TestVideo("clip.mp4", "320x240", "25", 1);
  // The same AVI under an upper-case extension, and one grown (sparsely)
  // to just above and to exactly the size limit.
  const std::string upper = Folder() + "/UPPER.AVI";
  const std::string over = Folder() + "/over.avi";
  const std::string at = Folder() + "/at.avi";
  for (const std::string& p : {upper, over, at}) {
    ASSERT_EQ(platform::WriteFileAtomically(p, ReadAll(two)), platform::FileResult::kOk);
  }
  ASSERT_EQ(truncate(over.c_str(), kAviSizeLimit + 1), 0);
  ASSERT_EQ(truncate(at.c_str(), kAviSizeLimit), 0);
  struct Case {
    std::string path;
    bool withLimit, withoutLimit;
  } cases[] = {
      {two, true, true},   {three, false, false}, {mp4, false, false},
      {upper, true, true}, {over, false, true},   {at, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsPlayableAvi(c.path, true), c.withLimit);
    EXPECT_EQ(IsPlayableAvi(c.path, false), c.withoutLimit);
  }
  std::remove(over.c_str());
  std::remove(at.c_str());
}

TEST(AviPlayable, StreamRule) {
  StreamInfo video{0, StreamKind::kVideo, "mpeg4", 0, true};
  StreamInfo undecodable{0, StreamKind::kVideo, "", 0, false};
  StreamInfo audio{1, StreamKind::kAudio, "pcm_s16le", 0, true};
  StreamInfo dvByHandler{0, StreamKind::kData, "", 0x64737664 /* "dvsd" */, true};
  struct Case {
    std::vector<StreamInfo> streams;
    bool playable;
  } cases[] = {
      {{video}, true},         {{video, audio}, true},  {{audio, video}, true},
      {{audio}, false},        {{}, false},             {{video, audio, audio}, false},
      {{undecodable}, false},  {{video, undecodable}, false}, {{dvByHandler, audio}, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(AviStreamsPlayable(cases[i].streams), cases[i].playable);
  }
}

// Each frame the decoder gives equals ffmpeg's decode of the same frame,
// in the order playback and the strip ask for them: forward, jumps ahead,
// back to the start.
TEST(VideoDecoder, FramesEqualFfmpegsOwnDecode) {
  struct Case {
    std::string video;
    std::vector<int64_t> frames;
  } cases[] = {
      {TestVideo("p25.avi", "320x240", "25", 2), {0, 1, 2, 30, 7, 49}},
      {TestVideo("p2997.avi", "640x480", "30000/1001", 2), {3, 59, 0}},
      {TestVideo("pal.avi", "720x576", "25", 2), {12}},
      {TestVideo("wide.mp4", "1024x576", "25", 2), {25, 24}},
  };
  for (const Case& c : cases) {
    auto d = VideoDecoder::OpenPath(c.video);
    ASSERT_NE(d, nullptr) << c.video;
    for (int64_t n : c.frames) {
      SCOPED_TRACE(c.video + " frame " + std::to_string(n));
      RgbFrame f;
      ASSERT_TRUE(d->Frame(n, f));
      EXPECT_EQ(f.number, n);
      EXPECT_EQ(f.width, d->Width());
      EXPECT_EQ(f.height, d->Height());
      EXPECT_EQ(f.stride, f.width * 3);
      EXPECT_LE(MaxDifference(f.pixels, FfmpegFrame(c.video, n)), 1);
    }
    // The comparison tells frames apart: the neighbour of the last frame differs.
    RgbFrame f;
    const int64_t last = c.frames.back();
    ASSERT_TRUE(d->Frame(last, f));
    EXPECT_GT(MaxDifference(f.pixels, FfmpegFrame(c.video, last + 1)), 1);
  }
}

TEST(VideoDecoder, TimesMapToFrames) {
  auto ntsc = VideoDecoder::OpenPath(TestVideo("p2997.avi", "640x480", "30000/1001", 2));
  auto pal = VideoDecoder::OpenPath(TestVideo("p25.avi", "320x240", "25", 2));
  ASSERT_NE(ntsc, nullptr);
  ASSERT_NE(pal, nullptr);
  struct Case {
    VideoDecoder* d;
    double ms;
    int64_t frame;  // -1: no frame
  } cases[] = {
      {pal.get(), 0, 0},          {pal.get(), 39.9, 0},    {pal.get(), 40, 1},
      {pal.get(), 1999, 49},      {pal.get(), 2000, -1},   {pal.get(), 60000, -1},
      {pal.get(), -1, -1},        {ntsc.get(), 1000, 29},  {ntsc.get(), 1001, 30},
      {ntsc.get(), 33.4, 1},      {ntsc.get(), 5000, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    RgbFrame f;
    EXPECT_EQ(c.d->FrameAt(c.ms, f), c.frame >= 0);
    if (c.frame >= 0) {
      EXPECT_EQ(f.number, c.frame);
    }
  }
}

TEST(VideoDecoder, OpensFromMemoryAsFromTheFile) {
  const std::string path = TestVideo("p25.avi", "320x240", "25", 2);
  auto fromFile = VideoDecoder::OpenPath(path);
  auto fromMemory = VideoDecoder::Open(MediaFile::OpenMemory(ReadAll(path)));
  ASSERT_NE(fromFile, nullptr);
  ASSERT_NE(fromMemory, nullptr);
  for (int64_t n : {10, 3}) {
    RgbFrame a, b;
    ASSERT_TRUE(fromFile->Frame(n, a));
    ASSERT_TRUE(fromMemory->Frame(n, b));
    EXPECT_EQ(a.pixels, b.pixels);
  }
}

// A file cut off in the middle (a copy that did not finish) gives its
// frames up to the cut and no frame beyond, without failing.
TEST(VideoDecoder, TruncatedFileGivesTheFramesItHas) {
  const std::string whole = ReadAll(TestVideo("p25.avi", "320x240", "25", 2));
  const std::string cut = Folder() + "/cut.avi";
  ASSERT_EQ(platform::WriteFileAtomically(cut, whole.substr(0, whole.size() / 2)), platform::FileResult::kOk);
  auto d = VideoDecoder::OpenPath(cut);
  ASSERT_NE(d, nullptr);
  RgbFrame f;
  ASSERT_TRUE(d->Frame(2, f));
  EXPECT_LE(MaxDifference(f.pixels, FfmpegFrame(cut, 2)), 1);
  // Beyond the cut there is nothing to show: either no frame, or the last
  // one before the cut.
  const bool late = d->Frame(49, f);
  if (late) {
    EXPECT_LT(f.number, 49);
  }
  // The decoder still answers after running into the cut.
  ASSERT_TRUE(d->Frame(1, f));
  EXPECT_EQ(f.number, 1);
  // Every length of the cut file opens or fails cleanly.
  for (size_t len : {size_t{0}, size_t{12}, size_t{200}, size_t{4096}, whole.size() / 4}) {
    SCOPED_TRACE(len);
    auto m = VideoDecoder::Open(MediaFile::OpenMemory(whole.substr(0, len)));
    if (m) (void)m->Frame(0, f);
  }
}

}  // namespace
}  // namespace rx::video
