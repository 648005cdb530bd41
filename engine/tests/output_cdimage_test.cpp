#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/output/cd_compare.h"
#include "engine/output/cd_image.h"
#include "engine/output/play_range.h"
#include "engine/services/cd_markers.h"
#include "engine/import/sampledata.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/tests/output_fake_source.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"
#include "platform/base/writefault.h"
#include "platform/cdrom/cd_drive.h"
#include "platform/testing/test_env.h"

namespace rx {
namespace {

using outputtest::FakeSource;
namespace cd = platform::cdrom;

// Frame f of the image: never silent, and far from its neighbours, so
// that a disc off by a few frames differs by more than the tolerance.
float Ramp(int, int64_t frame, int side) {
  const auto v = static_cast<float>(frame * 37 % 30000 + 1);
  return side == 0 ? v : -v;
}

int16_t At(const std::vector<uint8_t>& b, std::size_t sample) {
  return static_cast<int16_t>(b[2 * sample] | (b[2 * sample + 1] << 8));
}

class CdImageTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    cd::SetReadyPollWait([this](int millis) { waited_ += millis; });
    project_ = Wave("cd", kFrames);
  }
  void TearDown() override {
    EndCdImage();
    cd::SetReadyPollWait(nullptr);
    cd::SetCdAccess(nullptr);
    Playback().abortRequest = 0;
    ProjectTest::TearDown();
  }

  // The writer stand-in: pulls the whole image in requests of odd sizes.
  std::vector<uint8_t> Burn() {
    std::vector<uint8_t> disc;
    std::vector<uint8_t> chunk(4 * 777);
    while (CdImagePosition() < CdImageLength()) {
      EXPECT_EQ(ReadCdImage(chunk.data(), static_cast<int>(chunk.size())), static_cast<int>(chunk.size()));
      disc.insert(disc.end(), chunk.begin(), chunk.end());
    }
    disc.resize(4 * kFrames);
    return disc;
  }

  std::string WriteImage(const std::vector<uint8_t>& bytes) {
    const std::string path = testing::TestRoot() + "/disc.img";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  static constexpr int64_t kFrames = 588 * 40;  // forty sectors
  ProjektInfo* project_ = nullptr;
  int waited_ = 0;
};

TEST_F(CdImageTest, RequestsAcrossTheEndAndSkips) {
  FakeSource source(1000, Ramp);
  ASSERT_EQ(PrepareCdImage(project_, 0), 1);
  EXPECT_EQ(source.renders_, 1);
  // The writer's first skip consumes nothing.
  EXPECT_EQ(ReadCdImage(nullptr, 4 * 300), 4 * 300);
  EXPECT_EQ(CdImagePosition(), 0);
  std::vector<uint8_t> b(4 * 1500);
  ASSERT_EQ(ReadCdImage(b.data(), static_cast<int>(b.size())), static_cast<int>(b.size()));
  EXPECT_EQ(At(b, 0), 1);
  EXPECT_EQ(At(b, 2 * 1499 + 1), static_cast<int16_t>(Ramp(0, 1499, 1)));
  // A later skip moves on.
  EXPECT_EQ(ReadCdImage(nullptr, 4 * 500), 4 * 500);
  ASSERT_EQ(CdImagePosition(), 2000);
  // Up to 100 frames before the end, then one request crossing it.
  std::vector<uint8_t> rest(4 * (kFrames - 2100));
  ASSERT_EQ(ReadCdImage(rest.data(), static_cast<int>(rest.size())), static_cast<int>(rest.size()));
  std::vector<uint8_t> last(4 * 300, 0xEE);
  ASSERT_EQ(ReadCdImage(last.data(), static_cast<int>(last.size())), static_cast<int>(last.size()));
  EXPECT_EQ(At(last, 2 * 99), static_cast<int16_t>(Ramp(0, kFrames - 1, 0)));
  for (std::size_t s = 2 * 100; s < 2 * 300; ++s) ASSERT_EQ(At(last, s), 0) << s;
  EXPECT_EQ(CdImagePosition(), kFrames);
  // Past the end: zeros only, nothing rendered.
  const int renders = source.renders_;
  std::fill(last.begin(), last.end(), 0xEE);
  ASSERT_EQ(ReadCdImage(last.data(), 8), 8);
  EXPECT_EQ(At(last, 0), 0);
  EXPECT_EQ(source.renders_, renders);
  EXPECT_EQ(EndCdImage(), 1);
  EXPECT_TRUE(source.finished_);
  EXPECT_EQ(ReadCdImage(last.data(), 8), 0);

  // A render failure is 0 to the writer.
  FakeSource failing(1000, Ramp);
  failing.failAt_ = 1;
  ASSERT_EQ(PrepareCdImage(project_, 0), 1);
  EXPECT_EQ(ReadCdImage(b.data(), static_cast<int>(b.size())), 0);
}

TEST_F(CdImageTest, RequestsThatSplitFramesKeepTheCount) {
  // The writer may ask for any byte count: a frame split between two
  // requests is counted once, and the image still ends at the CD end.
  FakeSource source(1000, Ramp);
  ASSERT_EQ(PrepareCdImage(project_, 0), 1);
  std::vector<uint8_t> image;
  uint8_t chunk[6];
  const int64_t requests = (4 * kFrames + 5) / 6;
  for (int64_t i = 0; i < requests; ++i) {
    std::fill(std::begin(chunk), std::end(chunk), uint8_t{0xEE});
    ASSERT_EQ(ReadCdImage(chunk, 6), 6);
    image.insert(image.end(), std::begin(chunk), std::end(chunk));
  }
  EXPECT_EQ(CdImagePosition(), kFrames);
  ASSERT_EQ(image.size(), static_cast<std::size_t>(6 * requests));
  for (int64_t f : {int64_t{0}, int64_t{1}, int64_t{2999}, kFrames - 1}) {
    EXPECT_EQ(At(image, 2 * f), static_cast<int16_t>(Ramp(0, f, 0))) << f;
    EXPECT_EQ(At(image, 2 * f + 1), static_cast<int16_t>(Ramp(0, f, 1))) << f;
  }
  for (std::size_t b = 4 * kFrames; b < image.size(); ++b) ASSERT_EQ(image[b], 0) << b;
}

TEST_F(CdImageTest, UnitsThatCannotOpenLeaveTheProjectsOutputs) {
  // The bounce units themselves, not a stand-in: an empty project cannot
  // be opened, and the set-up has to give back the outputs it took.
  ProjektInfo* empty = Wave("empty", 10);
  empty->pi_Length = 0;
  SetProjectOutputCount(empty, 3);
  EXPECT_EQ(PrepareCdImage(empty, 0), 0);
  EXPECT_EQ(GetProjectOutputCount(empty), 3);
  EXPECT_EQ(Playback().bounceState.load(), 0);
  SetProjectOutputCount(empty, 1);
}

TEST_F(CdImageTest, TheImageStartsAtTheCdStartPosition) {
  FakeSource source(1000, Ramp);
  SetCdStartPosition(project_, 588);
  ASSERT_EQ(PrepareCdImage(project_, 0), 1);
  SetCdStartPosition(project_, 0);
  EXPECT_EQ(CdImageLength(), kFrames - 588);
  std::vector<uint8_t> b(8);
  ASSERT_EQ(ReadCdImage(b.data(), 8), 8);
  EXPECT_EQ(At(b, 0), static_cast<int16_t>(Ramp(0, 588, 0)));
  EXPECT_EQ(At(b, 3), static_cast<int16_t>(Ramp(0, 589, 1)));
  // The writer's own count moves the cursor of the project being bounced
  // from the CD start on.
  Playback().bounceState = 1;
  AdvanceCdImagePosition(nullptr, 4 * 100);
  Playback().bounceState = 0;
  EXPECT_EQ(CdImagePosition(), 102);
  EXPECT_EQ(GetCursorPosition(project_), 588 + 102);
  ResetCdImagePosition(project_);
  EXPECT_EQ(CdImagePosition(), 0);
}

TEST_F(CdImageTest, CompareCountsSamplesBeyondSixteenAndAlignsALateDisc) {
  struct Case {
    const char* name;
    int shift;      // frames of silence before the audio on the disc
    int delta;      // added to a few samples of the disc
    int errors;
  };
  for (const Case c : {Case{"exact", 0, 0, 0}, Case{"sixteen", 0, 16, 0}, Case{"minus sixteen", 0, -16, 0},
                       Case{"seventeen", 0, 17, 3}, Case{"minus seventeen", 0, -17, 3}, Case{"late", 5, 0, 0}}) {
    bridge_->bridge.ClearQuestions();
    FakeSource source(1000, Ramp);
    ASSERT_EQ(PrepareCdImage(project_, 1), 1) << c.name;
    const std::string dump = CdImageDumpName();
    ASSERT_FALSE(dump.empty());
    std::vector<uint8_t> disc = Burn();
    for (std::size_t sample : {std::size_t{2 * 588 * 20}, std::size_t{2 * 588 * 25 + 1}, std::size_t{2 * 588 * 38}}) {
      const auto v = static_cast<int16_t>(At(disc, sample) + c.delta);
      disc[2 * sample] = static_cast<uint8_t>(v);
      disc[2 * sample + 1] = static_cast<uint8_t>(v >> 8);
    }
    disc.insert(disc.begin(), static_cast<std::size_t>(4 * c.shift), uint8_t{0});
    cd::ImageCdAccess drive(WriteImage(disc), "IMAGE", "Writer 1");
    cd::SetCdAccess(&drive);
    bridge_->bridge.QueueRequesterAnswer(0);  // go on counting after the first error
    EXPECT_EQ(TestAndCompareCd(project_, nullptr, "image", "writer", nullptr), 1) << c.name;
    EXPECT_EQ(LastCdCompareErrors(), c.errors) << c.name;
    char result[96];
    std::snprintf(result, sizeof result, "Test and compare CD finished.\n\n%d Errors found on CD !", c.errors);
    EXPECT_EQ(Messages().back(), result) << c.name;
    EXPECT_EQ(drive.Reloads(), 1);
    EXPECT_FALSE(platform::FileExists(dump)) << "the dump is deleted after the test";
  }
}

TEST_F(CdImageTest, TheReferenceIsTheComparedProjectsOwnFile) {
  // A stereo 16-bit wave on disk, edited after it was written: the image
  // burns the edit, and the comparison reads the file itself.
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = kFrames;
  r.flags = kSiDisk | kSiWaveFile | kSiStereo;
  r.channels = 2;
  r.name = "own.wav";
  r.folder = testing::TestRoot() + "/";
  ProjektInfo* own = CreateProjekt(&r);
  ASSERT_NE(own, nullptr);
  std::vector<int16_t> v(static_cast<std::size_t>(2 * kFrames));
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(Ramp(0, static_cast<int64_t>(i / 2), static_cast<int>(i % 2)));
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(own, 0), 0, v.data(), 4 * kFrames));
  ASSERT_EQ(FreeAllPagesForProjekt(own), 1);
  const int16_t edit[2] = {12345, -12345};
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(own, 0), 4 * 3000, edit, 4));

  ASSERT_EQ(PrepareCdImage(own, 0), 1);
  std::vector<uint8_t> disc = Burn();
  EndCdImage();
  EXPECT_EQ(At(disc, 2 * 3000), 12345);
  // One sample of the disc off by 17 from the file counts one error.
  const auto off = static_cast<int16_t>(At(disc, 2 * 5000) + 17);
  disc[4 * 5000] = static_cast<uint8_t>(off);
  disc[4 * 5000 + 1] = static_cast<uint8_t>(off >> 8);
  cd::ImageCdAccess drive(WriteImage(disc), "IMAGE", "Writer 1");
  cd::SetCdAccess(&drive);
  bridge_->bridge.QueueRequesterAnswer(0);
  EXPECT_EQ(TestAndCompareCd(own, own, "IMAGE", "Writer", nullptr), 1);
  EXPECT_EQ(LastCdCompareErrors(), 1);
  CloseProjekt(own, 0);
}

TEST_F(CdImageTest, CompareWaitsForTheTrayAndRefusesAMissingDrive) {
  FakeSource source(1000, Ramp);
  ASSERT_EQ(PrepareCdImage(project_, 0), 1);
  std::vector<uint8_t> disc = Burn();
  EndCdImage();
  cd::ImageCdAccess drive(WriteImage(disc), "IMAGE", "Writer 1");
  drive.SetReadyAfterPolls(150);
  cd::SetCdAccess(&drive);
  bridge_->bridge.QueueRequesterAnswer(0);  // Continue at "close the cd tray"
  // No dump: the reference is a fresh rendering of the image.
  EXPECT_EQ(TestAndCompareCd(project_, nullptr, "", "", nullptr), 1);
  EXPECT_EQ(LastCdCompareErrors(), 0);
  EXPECT_EQ(waited_, cd::kReadyPolls * cd::kReadyPollMillis + 50 * cd::kReadyPollMillis);
  const std::vector<std::string> asked = Messages();
  EXPECT_NE(std::find(asked.begin(), asked.end(), "To continue please close the cd tray."), asked.end());

  // Without any drive nothing is compared.
  struct NoDrives : cd::CdAccess {
    bool Available() const override { return true; }
    std::vector<cd::TDriveInfo> DetectDrives() override { return {}; }
    std::unique_ptr<cd::CSCSICD> Open(const cd::TDriveInfo&) override { return nullptr; }
  } none;
  cd::SetCdAccess(&none);
  EXPECT_EQ(TestAndCompareCd(project_, nullptr, "IMAGE", "Writer", nullptr), 0);
  EXPECT_EQ(Messages().back(), "Your CD Drive is not supported !");
}

TEST_F(CdImageTest, ADiscWithoutAWholeSectorIsNotReadable) {
  // The tray reloads and the disc is there, but its table has no track.
  cd::ImageCdAccess drive(WriteImage(std::vector<uint8_t>(100, 1)), "IMAGE", "Writer 1");
  cd::SetCdAccess(&drive);
  EXPECT_EQ(TestAndCompareCd(project_, nullptr, "IMAGE", "Writer", nullptr), 1);
  EXPECT_EQ(Messages().back(), "Test and compare CD aborted.\n\nCD not readable !");
}

// Edits in cached pages that the disk refuses: the user is told, the
// writer gets no image and no dump file is made.
TEST_F(CdImageTest, AFlushTheDiskRefusesGivesNoImage) {
  ProjektInfo* disk = Wave("edited", kFrames, 44100, 16, kSiDisk | kSiWaveFile | kSiMono, 1);
  ASSERT_NE(disk, nullptr);
  VPointer* w = CreateVPointer(ListFirstAs<SampleInfo>(&disk->pi_Samples), 0, kCursorWrite, 2, __FILE__, __LINE__, 0);
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < 1000; ++i) WriteVPointerSample(w, 100.0f);
  FreeVPointer(w, __FILE__, __LINE__);
  FakeSource source(1000, Ramp);
  {
    platform::ScopedWriteFault full(0);
    EXPECT_EQ(PrepareCdImage(disk, 1), 0);
    EXPECT_GT(platform::WriteFaultsHit(), 0);
  }
  EXPECT_EQ(source.renders_, 0);
  EXPECT_EQ(Playback().abortRequest.load(), 1);
  EXPECT_EQ(Messages().back(), "Error occurred while writing data!");
  EXPECT_EQ(CdImageDumpName(), "");
  std::vector<uint8_t> b(16, 0xEE);
  EXPECT_EQ(ReadCdImage(b.data(), 16), 0);
  // With the disk back the image is made.
  Playback().abortRequest = 0;
  EXPECT_EQ(PrepareCdImage(disk, 0), 1);
}

}  // namespace
}  // namespace rx
