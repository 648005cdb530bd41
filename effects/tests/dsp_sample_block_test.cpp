// Float blocks read from and written to samples.
#include <gtest/gtest.h>

#include <vector>

#include "effects/dsp/sample_block_transfer.h"
#include "engine/core/records.h"
#include "engine/playback/dither.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "platform/testing/expect_failure.h"

namespace {

using namespace rx;

class DspSampleBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitSystemBase(), 1);
    SetPageLimit(15);
    SetDitherSettings({0.0f, kDitherNone});
    SetupDitherNoise();
    ProcessRunFlag.store(1);
  }
  void TearDown() override {
    for (SampleInfo* s : samples_) DeleteSample(nullptr, s, 0);
    FreeSystemBase();
  }
  SampleInfo* Mono(int64_t frames, float (*value)(int64_t)) {
    SampleRequest req;
    req.frames = frames;
    req.bits = 16;
    req.flags = kSiRam | kSiMono;
    SampleInfo* s = CreateSample(nullptr, req, "", 1);
    if (s == nullptr) return nullptr;
    samples_.push_back(s);
    VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < frames; ++i) WriteVPointerSample(vp, value(i));
    FreeVPointer(vp, __FILE__, __LINE__);
    return s;
  }
  static float At(SampleInfo* s, int64_t i) {
    VPointer* vp = CreateVPointerAuto(s, i, 0, __FILE__, __LINE__, 0);
    const float v = ReadVPointerSample(vp);
    FreeVPointer(vp, __FILE__, __LINE__);
    return v;
  }
  std::vector<SampleInfo*> samples_;
};

float Ramp(int64_t i) { return static_cast<float>(i + 1); }
float Flat(int64_t) { return 1000.0f; }

TEST_F(DspSampleBlock, ReadsWritesAndLimits) {
  SampleInfo* l = Mono(1000, Ramp);
  SampleInfo* r = Mono(1000, Flat);
  ASSERT_NE(l, nullptr);
  ASSERT_NE(r, nullptr);
  struct Case {
    const char* what;
    void (*run)(SampleInfo*, SampleInfo*);
  } cases[] = {
      {"P = -100: 100 zero frames, then the sample from its start",
       [](SampleInfo* l, SampleInfo* r) {
         std::vector<float> block(2 * 300, -1.0f);
         SampleBlockArgs a;
         a.block = block.data();
         a.left = l;
         a.right = r;
         a.readEndLimit = 1000;
         a.end = 300;
         a.position = -100;
         EXPECT_EQ(ReadSampleBlockFloat(a), 300 * 8);
         EXPECT_EQ(block[2 * 99], 0.0f);
         EXPECT_EQ(block[2 * 99 + 1], 0.0f);
         EXPECT_EQ(block[2 * 100], 1.0f);
         EXPECT_EQ(block[2 * 100 + 1], 1000.0f);
         EXPECT_EQ(block[2 * 299], 200.0f);
         a.block = nullptr;
         a.readSingleChannel = 1;
         EXPECT_EQ(ReadSampleBlockFloat(a), 300 * 4);
       }},
      {"the end limit leaves later frames 0",
       [](SampleInfo* l, SampleInfo* r) {
         std::vector<float> block(2 * 10, -1.0f);
         SampleBlockArgs a;
         a.block = block.data();
         a.left = l;
         a.right = r;
         a.readEndLimit = 995;
         a.end = 10;
         a.position = 990;
         ReadSampleBlockFloat(a);
         EXPECT_EQ(block[2 * 4], 995.0f);
         EXPECT_EQ(block[2 * 5], 0.0f);
       }},
      {"writing with -6.0206 dB halves the values",
       [](SampleInfo* l, SampleInfo* r) {
         std::vector<float> block = {400.0f, -800.0f, 1200.0f, 60.0f};
         SampleBlockArgs a;
         a.block = block.data();
         a.left = l;
         a.right = r;
         a.writeEndLimit = 1000;
         a.end = 2;
         a.position = 10;
         a.writeStart = 10;
         a.gainDb = -6.0206f;
         EXPECT_EQ(WriteSampleBlockFloat(a), 1);
         EXPECT_EQ(At(l, 10), 200.0f);
         EXPECT_EQ(At(r, 10), -400.0f);
         EXPECT_EQ(At(l, 11), 600.0f);
         EXPECT_EQ(At(l, 12), 13.0f);  // untouched
       }},
      {"a stopped operation reads no further",
       [](SampleInfo* l, SampleInfo* r) {
         std::vector<float> block(2 * 10, -1.0f);
         SampleBlockArgs a;
         a.block = block.data();
         a.left = l;
         a.right = r;
         a.readEndLimit = 1000;
         a.end = 10;
         ProcessRunFlag.store(0);
         // The zeros are no audio, and the answer says so.
         EXPECT_EQ(ReadSampleBlockFloat(a), kSampleBlockStopped);
         ProcessRunFlag.store(1);
         EXPECT_EQ(block[0], 0.0f);
         // A block that ends at the end limit is whole.
         a.readEndLimit = 5;
         EXPECT_EQ(ReadSampleBlockFloat(a), 10 * 8);
         EXPECT_EQ(block[4], 3.0f);
       }},
      {"copy mode limits 16-bit output to +-32767",
       [](SampleInfo*, SampleInfo*) {
         std::vector<float> block = {40000.0f, -40000.0f, 29491.2f, -3.7f};
         int16_t out[4] = {};
         SampleBlockArgs a;
         a.block = block.data();
         a.external = out;
         a.copyMode = 1;
         a.end = 2;
         EXPECT_EQ(WriteSampleBlockFloat(a), 1);
         EXPECT_EQ(out[0], 32767);
         EXPECT_EQ(out[1], -32767);
         EXPECT_EQ(out[2], 29491);
         EXPECT_EQ(out[3], -3);
       }},
      {"a cursor that cannot open is reported: the block is incomplete",
       [](SampleInfo* l, SampleInfo*) {
         std::vector<float> block(2 * 4, -1.0f);
         SampleBlockArgs a;
         a.block = block.data();
         a.left = l;
         a.right = l;
         a.readEndLimit = 5000;
         a.end = 4;
         a.position = 2000;  // beyond both samples
         ExpectInternalFailure expect;  // the cursor refuses the position
         EXPECT_EQ(ReadSampleBlockFloat(a), -1);
         EXPECT_EQ(block[0], 0.0f);
         a.writeEndLimit = 5000;
         a.writeStart = 0;
         EXPECT_EQ(WriteSampleBlockFloat(a), -1);
       }},
      {"copy mode on a single channel: one float per frame, as the size answer says",
       [](SampleInfo*, SampleInfo*) {
         const int16_t pairs[6] = {10, -10, 20, -20, 30, -30};
         std::vector<float> block(6, -1.0f);
         SampleBlockArgs a;
         a.external = const_cast<int16_t*>(pairs);
         a.copyMode = 1;
         a.readSingleChannel = 1;
         a.end = 3;
         EXPECT_EQ(ReadSampleBlockFloat(a), 3 * 4);
         a.block = block.data();
         EXPECT_EQ(ReadSampleBlockFloat(a), 3 * 4);
         EXPECT_EQ(block, (std::vector<float>{10.0f, 20.0f, 30.0f, -1.0f, -1.0f, -1.0f}));

         int16_t out[6] = {7, 7, 7, 7, 7, 7};
         SampleBlockArgs w;
         w.block = block.data();
         w.external = out;
         w.copyMode = 1;
         w.writeSingleChannel = 1;
         w.end = 3;
         EXPECT_EQ(WriteSampleBlockFloat(w), 1);
         EXPECT_EQ(std::vector<int16_t>(out, out + 6), (std::vector<int16_t>{10, 7, 20, 7, 30, 7}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run(l, r);
  }
}

}  // namespace
