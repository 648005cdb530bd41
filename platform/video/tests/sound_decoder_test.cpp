// A video's sound decoded block by block, compared with ffmpeg's own
// decoding of the same file into 16-bit samples.
#include "platform/video/sound_decoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/testing/scratch_folder.h"

namespace rx::video {
namespace {

// Compares what SoundDecoder reads from small files, generated on the spot, with a raw decode by
// the ffmpeg command line. The fixture gives each test its own scratch folder, where Make puts the
// inputs and Reference its raw samples. One test joins the decoder's blocks and allows each sample
// to differ by 1; the other expects a null decoder for files without usable sound.
class SoundDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string folder = rx::ScratchFolder() + "/rx-sound-decoder-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    // Set only once mkdtemp has succeeded: if it fails, dir_ stays empty and the remove_all in
    // TearDown, which still runs, has nothing to delete.
    dir_ = folder;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Make(const std::string& name, const std::string& args) {
    const std::string path = dir_ + "/" + name;
    // The shell splits this line and nothing is quoted, so the folder, name and args must hold no
    // spaces or shell characters beyond those meant for it.
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y " + args + " " + path + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
  }
  // ffmpeg's samples of the file's sound in `channels` channels.
  std::vector<int16_t> Reference(const std::string& path, int channels) {
    const std::string raw = dir_ + "/reference.raw";
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -i " + path + " -map 0:a:0 -ac " +
                            std::to_string(channels) + " -f s16le " + raw + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two bytes make one sample; the copy below takes the s16le bytes as they are, which presumes
    // a little-endian host.
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }
  std::string dir_;
};

TEST_F(SoundDecoderTest, TheSamplesAreFfmpegsOwn) {
  const std::string picture = "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 ";
  // The surround file is written with six channels but the decoder is expected to report two;
  // Reference then asks ffmpeg for the same two, so both sides mix down.
  struct Case {
    const char* name;
    std::string args;
    int rate, channels;
  } cases[] = {
      {"pcm.avi", picture + "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -c:v mpeg4 -c:a pcm_s16le",
       44100, 1},
      {"aac.mov", picture + "-f lavfi -i sine=frequency=300:sample_rate=48000:duration=1 -ac 2 -c:v mpeg4 -c:a aac",
       48000, 2},
      {"surround.avi",
       picture + "-f lavfi -i sine=frequency=500:sample_rate=32000:duration=1 -ac 6 -c:v mpeg4 -c:a pcm_s16le", 32000,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Make(c.name, c.args);
    auto d = SoundDecoder::OpenPath(path);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Rate(), c.rate);
    EXPECT_EQ(d->Channels(), c.channels);
    std::vector<int16_t> all, block;
    while (d->Read(&block)) all.insert(all.end(), block.begin(), block.end());
    EXPECT_FALSE(d->Failed());
    const std::vector<int16_t> want = Reference(path, c.channels);
    // Fatal on a mismatch, because the loop below indexes both vectors by the length of the first.
    ASSERT_EQ(all.size(), want.size());
    int worst = 0;
    for (size_t i = 0; i < all.size(); ++i) worst = std::max(worst, std::abs(all[i] - want[i]));
    EXPECT_LE(worst, 1);
  }
}

TEST_F(SoundDecoderTest, NoSoundNoDecoder) {
  const std::string silent = Make("silent.avi", "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -c:v mpeg4");
  const std::string text = dir_ + "/notes.avi";
  std::ofstream(text) << "not a video\n";
  for (const std::string& path : {silent, text, dir_ + "/missing.avi"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(SoundDecoder::OpenPath(path), nullptr);
  }
}

}  // namespace
}  // namespace rx::video
