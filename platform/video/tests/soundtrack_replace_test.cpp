// A video's sound track replaced by a wave file: checked against ffprobe's
// and ffmpeg's own reading of the result, and, for every failure, the
// user's video left byte for byte as it was with no work file beside it.
#include "platform/video/soundtrack_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/files.h"
#include "platform/testing/scratch_folder.h"

namespace rx::video {
namespace {

namespace fs = std::filesystem;

// Runs ReplaceSoundtrack on generated videos and reads the outcome back through ffprobe and
// ffmpeg, whose standard output is collected here as raw bytes. The success test takes the picture
// checksums before the call and compares pictures, sound, streams and file mode after it. The
// failure test compares the whole file before and after each refused call. Both look for a
// leftover work file in the fixture's scratch folder, and they need ffmpeg, ffprobe and sox.
std::string Output(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buf{};
  size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}

// A file that cannot be opened gives an empty string, not an error.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SoundtrackReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string folder = rx::ScratchFolder() + "/rx-soundtrack-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    dir_ = folder;
  }
  // The mode is restored first, since entries cannot be deleted from a folder without write
  // permission, as a read-only case would leave it if it broke off.
  void TearDown() override {
    ::chmod(dir_.c_str(), 0755);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A 2 s test picture with a 440 Hz sound track.
  std::string Video(const std::string& name, const std::string& codecs) {
    const std::string path = dir_ + "/" + name;
    // The codecs text follows both inputs and so acts on the output: "-map 0:v" there keeps only
    // the picture and yields a video without sound.
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=2 "
                            "-f lavfi -i sine=frequency=440:duration=2 " + codecs + " " + path + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return path;
  }
  // 1.5 s of 880 Hz in two channels at 48 kHz, as sox makes it.
  std::string Wave() {
    const std::string path = dir_ + "/mix.wav";
    const std::string cmd = "sox -n -r 48000 -c 2 -b 16 " + path + " synth 1.5 sine 880 >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return path;
  }
  // The file's streams as ffprobe names them, "video:mpeg4 audio:pcm_s16le".
  static std::string Streams(const std::string& path) {
    std::string s = Output("ffprobe -v error -show_entries stream=codec_type,codec_name -of csv=p=0 '" + path + "'");
    std::string out;
    std::istringstream lines(s);
    for (std::string line; std::getline(lines, line);) {
      const size_t comma = line.find(',');
      if (comma == std::string::npos) continue;
      if (!out.empty()) out += ' ';
      // ffprobe prints the codec name first whatever order was asked for, so "mpeg4,video" is
      // turned round into "video:mpeg4".
      out += line.substr(comma + 1) + ":" + line.substr(0, comma);
    }
    return out;
  }
  // The samples of a file's sound, decoded by ffmpeg.
  static std::string Samples(const std::string& path) {
    return Output("ffmpeg -nostdin -loglevel error -i '" + path + "' -map 0:a -f s16le -");
  }
  static std::string Frames(const std::string& path) {
    // framemd5 prints a checksum and the timing of each decoded frame, so equal text means the
    // same pictures at the same times.
    return Output("ffmpeg -nostdin -loglevel error -i '" + path + "' -map 0:v -f framemd5 -");
  }
  bool WorkFileLeft() const {
    for (const auto& e : fs::directory_iterator(dir_)) {
      // Only names with this marker count, so it has to match the naming of the work files.
      if (e.path().filename().string().find(".rxtmp-") != std::string::npos) return true;
    }
    return false;
  }
  std::string dir_;
};

TEST_F(SoundtrackReplace, TheWaveBecomesTheOneSoundAndThePicturesStay) {
  struct Case {
    const char* name;
    const char* codecs;
    const char* want;
  } cases[] = {
      {"clip.avi", "-c:v mpeg4 -c:a pcm_s16le", "video:mpeg4 audio:pcm_s16le"},
      {"clip.mov", "-c:v mpeg4 -c:a aac", "video:mpeg4 audio:pcm_s16le"},
      {"silent.avi", "-map 0:v -c:v mpeg4", "video:mpeg4 audio:pcm_s16le"},
  };
  const std::string wave = Wave();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string video = Video(c.name, c.codecs);
    ::chmod(video.c_str(), 0640);
    const std::string pictures = Frames(video);
    // Output also gives an empty string when the command fails; without this check two failed runs
    // would compare as equal pictures.
    ASSERT_FALSE(pictures.empty());
    ASSERT_EQ(ReplaceSoundtrack(video, wave), SoundtrackResult::kReplaced);
    EXPECT_EQ(Streams(video), c.want);
    EXPECT_EQ(Frames(video), pictures);
    const std::string sound = Samples(video);
    // 48000 samples × 2 channels × 2 bytes × 1.5 s = 288000 bytes: the sound keeps the wave's
    // length and is not padded to the 2 s of the picture.
    EXPECT_EQ(sound.size(), 48000u * 2 * 2 * 3 / 2);
    // Compared inside EXPECT_TRUE so that a mismatch does not print both long binary strings.
    EXPECT_TRUE(sound == Samples(wave));
    struct stat st {};
    ASSERT_EQ(::stat(video.c_str(), &st), 0);
    // 0640 is neither the usual 0644 of a new file nor the 0600 of mkstemp, so it shows that the
    // video's own mode was carried over.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(WorkFileLeft());
  }
}

TEST_F(SoundtrackReplace, AFailureLeavesTheVideoAsItWas) {
  const std::string video = Video("clip.avi", "-c:v mpeg4 -c:a pcm_s16le");
  const std::string wave = Wave();
  const std::string text = dir_ + "/notes.avi";
  std::ofstream(text) << "not a video\n";
  const std::string textWave = dir_ + "/notes.wav";
  std::ofstream(textWave) << "not a wave\n";
  // Several cases share the one clip.avi, so each relies on the earlier ones having left it
  // intact.
  struct Case {
    const char* what;
    std::string video, wave;
    bool readOnlyFolder;
    SoundtrackResult want;
  } cases[] = {
      {"no wave", video, dir_ + "/missing.wav", false, SoundtrackResult::kWaveUnreadable},
      {"a text file as the wave", video, textWave, false, SoundtrackResult::kWaveUnreadable},
      {"a text file named .avi", text, wave, false, SoundtrackResult::kVideoUnreadable},
      {"an MP4, which holds no PCM sound", Video("clip.mp4", "-c:v mpeg4 -c:a aac"), wave, false,
       SoundtrackResult::kNotWritable},
      {"a folder that takes no new file", video, wave, true, SoundtrackResult::kNotWritable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Bytes(c.video);
    if (c.readOnlyFolder) {
      // Skipped before the chmod, so the folder is still writable for the next case.
      if (::geteuid() == 0) continue;  // root writes anywhere
      ::chmod(dir_.c_str(), 0555);
    }
    // Not fatal on a wrong result, so the folder's mode is restored and the checks below still
    // run.
    EXPECT_EQ(ReplaceSoundtrack(c.video, c.wave), c.want);
    ::chmod(dir_.c_str(), 0755);
    EXPECT_TRUE(Bytes(c.video) == before);
    EXPECT_FALSE(WorkFileLeft());
  }
}

}  // namespace
}  // namespace rx::video
