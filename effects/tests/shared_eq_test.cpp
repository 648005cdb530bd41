// The program-wide equaliser block: the preview fill (bypass, clipping,
// exactly its buffer, histories running on) and the destructive run of
// kinds 2 and 3 through the apply.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/eq/shared_eq.h"
#include "effects/tests/cancelling_sink.h"
#include "effects/tests/wave_layouts.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/wave_undo.h"
#include "engine/edit/fx_kinds.h"
#include "engine/playback/dither.h"
#include "engine/playback/output_units.h"
#include "engine/project/projects.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"

namespace {

using namespace rx;

class SharedEq : public wavetest::RangeRunTest {
 protected:
  SharedEq() : RangeRunTest("sharedeq") {}
  void SetUp() override {
    RangeRunTest::SetUp();
    eq::GetSharedEq() = eq::SharedEqState{};
    eq::GetSharedEq().block.volume = 1.0f;
    eq::InstallSharedEqRuns();
  }
  void TearDown() override {
    (void)SetFxDialogStep(kFxParametricEq, nullptr);
    RangeRunTest::TearDown();
  }
  template <class F>
  ProjektInfo* Make(bool stereo, int64_t frames, F value) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = frames;
    r.bits = 16;
    r.flags = kSiRam | (stereo ? kSiStereo : kSiMono);
    r.channels = 1;
    r.name = "e" + std::to_string(++made_) + ".rap";
    r.folder = Folder();
    ProjektInfo* p = CreateProjekt(&r);
    if (!p) return nullptr;
    SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
    VPointer* vp = CreateVPointerAuto(t, 0, kCursorWrite, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < frames; ++i)
      for (int c = 0; c < (stereo ? 2 : 1); ++c) WriteVPointerSample16(vp, value(c, i));
    FreeVPointer(vp, __FILE__, __LINE__);
    return p;
  }
  static std::vector<float> Values(ProjektInfo* p) {
    SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
    std::vector<float> v(static_cast<size_t>(t->si_Size));
    VPointer* vp = CreateVPointerAuto(t, 0, 0, __FILE__, __LINE__, 0);
    for (float& x : v) x = ReadVPointerSample(vp);
    FreeVPointer(vp, __FILE__, __LINE__);
    return v;
  }
  // One band: a +6 dB peak at 1 kHz.
  static void OneBand(float volume) {
    rx::dsp::EqDesignBlock& b = eq::GetSharedEq().block;
    b.count = 1;
    b.types[0] = rx::dsp::EQ_PEAK;
    b.records[0] = {1000.0f, rx::dsp::EqBandwidth(6.0f, 1000.0f, 2.0f), 6.0f, 0, 0, 0, 0};
    b.volume = volume;
    rx::dsp::DesignEqBlock(&b, 44100);
  }
  int made_ = 0;
};

static float Tone(int c, int64_t i) { return static_cast<float>(std::round((c ? -1 : 1) * 20000 * std::sin(0.1425 * i))); }

TEST_F(SharedEq, PreviewBlocks) {
  struct Case {
    bool stereo, bypass;
    float volume;
  } cases[] = {{true, true, 2.0f}, {false, true, 2.0f}, {true, false, 2.0f}, {false, false, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stereo " << c.stereo << " bypass " << c.bypass);
    const int64_t frames = 5000;
    ProjektInfo* p = Make(c.stereo, frames, Tone);
    ASSERT_NE(p, nullptr);
    eq::GetSharedEq().bypass = c.bypass;
    OneBand(c.volume);
    AudioOutUnit unit;
    unit.project = p;
    unit.renderPosition = 0;
    const int bytes = 4096;  // 2048 values: 1024 stereo frames or 2048 mono ones
    std::vector<uint8_t> buffer(bytes + 64, 0xAB);
    std::vector<int16_t> all;
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(eq::PreviewEqBlock(&unit, buffer.data(), bytes), 1);
      // Exactly its buffer: the bytes after it are untouched.
      for (int i = bytes; i < bytes + 64; ++i) ASSERT_EQ(buffer[i], 0xAB) << i;
      const auto* v = reinterpret_cast<const int16_t*>(buffer.data());
      all.insert(all.end(), v, v + bytes / 2);
    }
    const int channels = c.stereo ? 2 : 1;
    EXPECT_EQ(unit.renderPosition, std::min<int64_t>(frames, 3 * bytes / 2 / channels));
    const std::vector<float> in = Values(p);
    const size_t n = std::min(all.size(), in.size());
    if (c.bypass) {
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(all[i], in[i]) << i;  // volume ignored
    } else {
      // The band's blocks join: the same as one run of the whole.
      std::vector<int16_t> whole(n);
      eq::GetSharedEq().block.sections[0] = {};
      OneBand(c.volume);
      rx::dsp::FillEqSections(&eq::GetSharedEq().block, 1);
      rx::dsp::EqDesignBlock b = eq::GetSharedEq().block;
      for (size_t i = 0; i < n; ++i) {
        const float y = c.volume * rx::dsp::RunEqSection(b.sections[0], b.types[0], static_cast<int>(i % channels), in[i]);
        whole[i] = static_cast<int16_t>(std::clamp(y, -32767.0f, 32767.0f));
      }
      int worst = 0;
      for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(all[i] - whole[i]));
      EXPECT_LE(worst, 1);
      if (c.volume > 1.5f) {
        EXPECT_EQ(*std::max_element(all.begin(), all.end()), 32767);
        EXPECT_EQ(*std::min_element(all.begin(), all.end()), -32767);  // not -32768
      }
    }
    CloseProjekt(p, 0);
  }
}

// The destructive run of kind 2: the marked range of both channels through
// the band, nothing outside it; a run stopped before it starts changes
// nothing.
TEST_F(SharedEq, DestructiveRunFiltersTheRange) {
  ProjektInfo* p = Make(true, 20000, Tone);
  ASSERT_NE(p, nullptr);
  OneBand(1.0f);
  (void)SetFxDialogStep(kFxParametricEq, [](ProjektInfo*, int, int) {
    FxDialogAnswer a;
    a.ok = true;
    return a;
  });
  const std::vector<float> before = Values(p);
  p->pi_RangeInfo.ri_Left = 4000;
  p->pi_RangeInfo.ri_Right = 12000;
  ASSERT_EQ(ApplyEffectDestructive(p, kFxParametricEq, 1, 0, 0, nullptr), 1);
  const std::vector<float> after = Values(p);
  rx::dsp::EqDesignBlock b = eq::GetSharedEq().block;
  rx::dsp::FillEqSections(&b, 1);
  for (int64_t i = 0; i < 20000; ++i)
    for (int c = 0; c < 2; ++c) {
      const size_t k = static_cast<size_t>(2 * i + c);
      if (i < 4000 || i >= 12000) {
        ASSERT_EQ(after[k], before[k]) << i;
      } else {
        const float y = rx::dsp::RunEqSection(b.sections[0], b.types[0], c, before[k]);
        ASSERT_NEAR(after[k], std::clamp(std::round(y), -32768.0f, 32767.0f), 1.0f) << i << " " << c;
      }
    }
  // The 1 kHz tone went up by about 6 dB inside the range.
  float peak = 0;
  for (size_t k = 2 * 8000; k < 2 * 9000; ++k) peak = std::max(peak, std::fabs(after[k]));
  EXPECT_GT(peak, 32000.0f);
}

}  // namespace

namespace {

// A block no dialog designed yet passes a run's range as it is (its volume
// word was 0, which silenced the range).
TEST_F(SharedEq, AnUndesignedBlockPassesTheRange) {
  eq::GetSharedEq() = eq::SharedEqState{};
  ProjektInfo* p = Make(false, 5000, Tone);
  ASSERT_NE(p, nullptr);
  const std::vector<float> before = Values(p);
  ASSERT_EQ(eq::ApplySharedEqToProject(p, p, 0, 5000, 0), 1);
  EXPECT_EQ(Values(p), before);
}

}  // namespace

namespace {

// The preview's blocks leave their largest input and output for the meter;
// taking them sets them back.
TEST_F(SharedEq, PreviewBlocksLeaveTheirPeaksForTheMeter) {
  ProjektInfo* p = Make(false, 5000, Tone);
  ASSERT_NE(p, nullptr);
  float in = 0, out = 0;
  eq::TakePreviewPeaks(&in, &out);
  struct Case {
    bool bypass;
    float volume;
    float inDb, outDb;
  };
  // The tone's 20000 of 32768 is -4.29 dB; +6 dB clips at 32767.
  for (const Case& c : {Case{true, 2.0f, -4.29f, -4.29f}, Case{false, 0.5f, -4.29f, -10.31f},
                        Case{false, 2.0f, -4.29f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << "bypass " << c.bypass << " volume " << c.volume);
    eq::GetSharedEq().bypass = c.bypass;
    eq::GetSharedEq().block.count = 0;
    eq::GetSharedEq().block.volume = c.volume;
    AudioOutUnit unit;
    unit.project = p;
    std::vector<uint8_t> buffer(4096);
    for (int k = 0; k < 2; ++k) ASSERT_EQ(eq::PreviewEqBlock(&unit, buffer.data(), 4096), 1);
    eq::TakePreviewPeaks(&in, &out);
    EXPECT_NEAR(in, c.inDb, 0.02f);
    EXPECT_NEAR(out, c.outDb, 0.02f);
    eq::TakePreviewPeaks(&in, &out);
    EXPECT_FLOAT_EQ(in, -100.0f);
    EXPECT_FLOAT_EQ(out, -100.0f);
  }
}

}  // namespace

namespace {

using progresstest::CancellingSink;

// Ranges of 441001 frames or more run under the cancelable progress window;
// a Cancel in the middle of the run leaves the wave as it was.
TEST_F(SharedEq, LongRangesRunUnderTheProgressWindowAndCancelLeavesThemAsTheyWere) {
  struct Case {
    const char* name;
    int64_t frames;
    int cancelAtPump;  // 0: never
    int result, windows;
    bool changed;
  } cases[] = {
      {"441000 frames: no window", 441000, 0, 1, 0, true},
      {"441001 frames: the window", 441001, 0, 1, 1, true},
      {"cancelled in the middle", 441001, 2, 0, 1, false},
  };
  (void)SetFxDialogStep(kFxParametricEq, [](ProjektInfo*, int, int) {
    FxDialogAnswer a;
    a.ok = true;
    return a;
  });
  // The program's range copies, which a stopped run is put back from.
  InstallWaveRangeUndo();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Make(false, c.frames, Tone);
    ASSERT_NE(p, nullptr);
    OneBand(1.0f);
    CancellingSink sink(c.cancelAtPump);
    int opened = 0, closed = 0, text = 0;
    SetFxProgressWindowHooks({[&](int id) {
                                ++opened;
                                text = id;
                                sink.windowOpen = true;
                              },
                              [&] {
                                ++closed;
                                sink.windowOpen = false;
                              }});
    ProgressDisplaySink* before = SetProgressDisplaySink(&sink);
    const std::vector<float> original = Values(p);
    p->pi_RangeInfo.ri_Left = 0;
    p->pi_RangeInfo.ri_Right = c.frames;
    const int r = ApplyEffectDestructive(p, kFxParametricEq, 1, 0, 0, nullptr);
    (void)SetProgressDisplaySink(before);
    SetFxProgressWindowHooks({});
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(opened, c.windows);
    EXPECT_EQ(closed, c.windows);
    if (c.windows) {
      EXPECT_EQ(text, kFxProgressTextId);
    }
    if (c.cancelAtPump) {
      EXPECT_GE(sink.pumps_, c.cancelAtPump);  // the run let the window's messages through
    }
    // An Esc asks only whether to stop: the range comes back from its copy.
    EXPECT_EQ(sink.pauseWarnings, 0);
    EXPECT_EQ(NoPauseWarning.load(), 0);
    EXPECT_EQ(Values(p) != original, c.changed);
    EXPECT_EQ(ProcessRunFlag.load(), 1);
    CloseProjekt(p, 0);
  }
  RemoveWaveRangeUndo();
}

}  // namespace
