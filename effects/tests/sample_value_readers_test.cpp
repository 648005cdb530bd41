// The restoration analyses' readers over a sample of the project model.
#include "effects/restoration/sample_value_readers.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/records.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"

namespace {

using namespace rx;

// Gives each test a fresh mono ramp; the readers see it as stereo because they are told 2
// channels, so channel c of frame f is expected to be 2f + c while that stays below 30000.
class SampleReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitSystemBase(), 1);
    SetPageLimit(15);
    ProcessRunFlag.store(1);
    // 16-bit mono sample holding 0, 1, 2, ... read as interleaved stereo
    // frames (L = even, R = odd values).
    SampleRequest req;
    req.frames = 40000;
    req.bits = 16;
    req.flags = kSiRam | kSiMono;
    sample_ = CreateSample(nullptr, req, "", 1);
    ASSERT_NE(sample_, nullptr);
    VPointer* vp = CreateVPointerAuto(sample_, 0, kCursorWrite, __FILE__, __LINE__, 0);
    // The modulo keeps values below the 16-bit limit of 32767; from position 30000 on the ramp
    // repeats from 0.
    for (int64_t i = 0; i < 40000; ++i) WriteVPointerSample(vp, static_cast<float>(i % 30000));
    FreeVPointer(vp, __FILE__, __LINE__);
  }
  void TearDown() override {
    // The sample has to go before the storage base it was created on.
    DeleteSample(nullptr, sample_, 0);
    FreeSystemBase();
  }
  SampleInfo* sample_ = nullptr;
};

TEST_F(SampleReaders, ChannelsFramesAndMeans) {
  std::vector<float> out(5);
  ASSERT_TRUE(SampleChannelReader(sample_, 2, 1)(10000, 5, out.data()));  // across a page, odd values
  EXPECT_EQ(out, (std::vector<float>{20001, 20003, 20005, 20007, 20009}));
  // Two stereo frames fill four floats, so the fifth element still holds an older value and is not
  // compared.
  ASSERT_TRUE(SampleFrameReader(sample_, 2)(3, 2, out.data()));
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 4), (std::vector<float>{6, 7, 8, 9}));
  // One value per frame: frame 3 gives (6 + 7) / 2 = 6.5.
  ASSERT_TRUE(SampleMeanReader(sample_, 2)(3, 2, out.data()));
  EXPECT_EQ(out[0], 6.5f);
  EXPECT_EQ(out[1], 8.5f);
  // Channels count from 0, so index 2 of two channels is refused.
  EXPECT_FALSE(SampleChannelReader(sample_, 2, 2)(0, 1, out.data()));
  EXPECT_FALSE(ReadSampleValues16(nullptr, 0, 1, 1, out.data()));
}

}  // namespace
