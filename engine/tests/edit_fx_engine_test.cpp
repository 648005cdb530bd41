// The destructive processing engine: a negating chain as kind 200 and the
// reverse as kind 27 over stereo and mono projects, the one-channel
// restriction in place and into another project, the crossfade into the
// untouched audio, the progress window's threshold, and the restriction
// bits cleared on every way out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/services/project_chains.h"
#include "effects/tests/test_effects.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/import/sampledata.h"
#include "engine/storage/pagecache.h"
#include "engine/mixing/effect_slots.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/edit_test_util.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

using edittest::ReadValues;
using edittest::WriteValues;

class FxEngineTest : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    std::filesystem::create_directories(Folder());
    chain_ = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain_, nullptr);
    ASSERT_GE(chain_->AppendEffect(new GainEffect(-1.0f)), 0);
    holder_ = chain_;
    GetFxOptionWords() = FxOptionWords{};
  }
  static std::string Folder() { return rx::ScratchFolder() + "/rx-fxengine-" + std::to_string(::getpid()) + "/"; }
  void TearDown() override {
    CloseAllProjekte(0);
    std::filesystem::remove_all(Folder());
    SetFxProgressWindowHooks({});
    GetFxOptionWords() = FxOptionWords{};
    if (chain_ != nullptr) chain_->Release();
    EditTest::TearDown();
  }

  // A project whose value i is `f(i)` (interleaved for stereo).
  ProjektInfo* Make(const char* name, int64_t frames, bool stereo, int bits = 16, bool disk = false,
                    int rate = 44100) {
    const uint32_t storage = disk ? kSiDisk | kSiWaveFile : kSiRam;
    ProjektInfo* p = disk ? DiskProject(name, frames, stereo) : Wave(name, frames, rate, bits, storage | (stereo ? kSiStereo : kSiMono), stereo ? 2 : 1);
    EXPECT_NE(p, nullptr);
    SampleInfo* s = GetProjektSample(p, 0);
    std::vector<double> v(static_cast<size_t>(s->si_Size));
    for (size_t i = 0; i < v.size(); ++i) v[i] = bits == 32 ? ((i % 50) - 25) / 100.0 : (static_cast<double>(i % 997) * 13 - 6000);
    WriteValues(s, v);
    return p;
  }
  ProjektInfo* DiskProject(const char* name, int64_t frames, bool stereo) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = frames;
    r.bits = 16;
    r.flags = kSiDisk | kSiWaveFile | (stereo ? kSiStereo : kSiMono);
    r.channels = stereo ? 2 : 1;
    r.name = std::string(name) + ".wav";
    r.folder = Folder();
    return CreateProjekt(&r);
  }
  static std::vector<double> Channel(const std::vector<double>& v, int c) {
    std::vector<double> out;
    for (size_t i = c; i < v.size(); i += 2) out.push_back(v[i]);
    return out;
  }
  // Negates [start, end) of a mono project through the chain and checks the
  // result: fades of `fade` frames from the original into the negation at
  // the start and back at the end, the negation between, nothing outside.
  void ExpectNegatedWithFades(ProjektInfo* p, int64_t start, int64_t end, int64_t fade) {
    const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
    ASSERT_EQ(Chain200(p, p, start, end, start, 0), 1);
    const std::vector<double> after = ReadValues(GetProjektSample(p, 0));
    const double t = static_cast<double>(fade);
    for (int64_t i = 0; i < fade; ++i) {
      const double o = before[start + i];
      ASSERT_NEAR(after[start + i], -o * (i / t) + o * (1 - i / t), 1.0) << i;
      const double o2 = before[end - fade + i];
      ASSERT_NEAR(after[end - fade + i], -o2 * (1 - i / t) + o2 * (i / t), 1.0) << i;
    }
    for (int64_t i = start + fade; i < end - fade; ++i) ASSERT_EQ(after[i], -before[i]) << i;
    EXPECT_EQ(after[start - 1], before[start - 1]);
    EXPECT_EQ(after[end], before[end]);
  }
  int Chain200(ProjektInfo* d, ProjektInfo* s, int64_t start, int64_t end, int64_t write, int mode,
               int crossfade = 1, int effectId = 76) {
    double factor = 1.0;
    return ProcessFxRange(d, s, nullptr, nullptr, kFxChain, effectId, start, end, write, 0, crossfade, &factor, 1,
                          mode, &holder_, 0);
  }

  CAudioEffChain* chain_ = nullptr;
  CAudioEffect* holder_ = nullptr;
};

TEST_F(FxEngineTest, ANegatingChainRespectsTheChannelModeInPlaceAndIntoAnotherProject) {
  struct Case {
    const char* name;
    int mode;
    bool other;  // into another project
    bool disk;
  };
  const Case cases[] = {
      {"both in place", 0, false, false},     {"right only in place", kFxOnlyRight, false, false},
      {"left only in place", kFxOnlyLeft, false, false}, {"right only elsewhere", kFxOnlyRight, true, false},
      {"left only elsewhere", kFxOnlyLeft, true, false}, {"right only in place on disk", kFxOnlyRight, false, true},
      {"left only in place on disk", kFxOnlyLeft, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* s = Make("src", 3000, true, 16, c.disk);
    ProjektInfo* d = c.other ? Make("dst", 3000, true) : s;
    const std::vector<double> before = ReadValues(GetProjektSample(s, 0));
    ASSERT_EQ(Chain200(d, s, 1000, 2000, 1000, c.mode), 1);
    const std::vector<double> after = ReadValues(GetProjektSample(d, 0));
    for (int ch = 0; ch < 2; ++ch) {
      const bool changes = c.mode == 0 || (c.mode == kFxOnlyRight ? ch == 1 : ch == 0);
      const std::vector<double> b = Channel(before, ch), a = Channel(after, ch);
      for (int64_t i = 1000; i < 2000; ++i)
        ASSERT_EQ(a[i], changes ? -b[i] : b[i]) << "channel " << ch << " frame " << i;
    }
    if (!c.other) {
      for (int64_t i = 0; i < 2000; ++i) ASSERT_EQ(after[i], before[i]) << i;  // before the range
    }
    EXPECT_EQ(GetProjektSample(s, 0)->si_SkipChannels & 0x3000u, 0u);
    if (c.other) DeleteProjekt(d);
    DeleteProjekt(s);
  }
}

// A disk track's protected channel is taken back from its file as pages
// are written: values an earlier edit left only in the cache must survive
// a one-channel run of every in-place kind, inside the range and out.
TEST_F(FxEngineTest, AOneChannelRunOnADiskProjectKeepsTheOtherChannelTheCacheHolds) {
  for (int kind : {kFxReverse, kFxDcOffset}) {
    for (int mode : {kFxOnlyRight, kFxOnlyLeft}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " mode " << mode);
      ProjektInfo* p = Make("cached", 20000, true, 16, true);  // its values not yet in the file
      const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
      double factor = 1.0;
      ASSERT_EQ(ProcessFxRange(p, p, nullptr, nullptr, kind, 0, 1000, 15000, 1000, 0, 0, &factor, 1, mode, nullptr, 0),
                1);
      ASSERT_EQ(WriteAllPagesForProjekt(p), 1);
      const std::vector<double> after = ReadValues(GetProjektSample(p, 0));
      const int kept = mode == kFxOnlyRight ? 0 : 1;
      EXPECT_EQ(Channel(after, kept), Channel(before, kept));
      EXPECT_NE(Channel(after, 1 - kept), Channel(before, 1 - kept));
      DeleteProjekt(p);
    }
  }
}

// A chain that cannot start renders nothing: the run fails instead of
// reporting the untouched (or, in a new file, silent) result as done.
TEST_F(FxEngineTest, AChainThatCannotStartFailsTheRun) {
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  ASSERT_NE(chain, nullptr);
  auto* gain = new GainEffect(-1.0f);
  gain->startResult = -1;
  ASSERT_GE(chain->AppendEffect(gain), 0);
  CAudioEffect* holder = chain;
  ProjektInfo* p = Make("unstarted", 5000, true);
  double factor = 1.0;
  EXPECT_EQ(ProcessFxRange(p, p, nullptr, nullptr, kFxChain, 76, 0, 5000, 0, 0, 0, &factor, 1, 0, &holder, 0), 0);
  DeleteProjekt(p);
  chain->Release();
}

// A chain renders on the engine's scale; 8-bit material gets its result
// back on its own scale, not clipped to the ends of it.
TEST_F(FxEngineTest, AChainOnEightBitMaterialWritesOnTheEightBitScale) {
  for (bool stereo : {false, true}) {
    SCOPED_TRACE(stereo ? "stereo" : "mono");
    ProjektInfo* p = Wave("eight", 2000, 44100, 8, kSiRam | (stereo ? kSiStereo : kSiMono), 1);
    SampleInfo* s = GetProjektSample(p, 0);
    std::vector<double> v(static_cast<size_t>(s->si_Size));
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(i % 200) - 100;
    WriteValues(s, v);
    ASSERT_EQ(Chain200(p, p, 0, 2000, 0, 0, 0), 1);
    const std::vector<double> after = ReadValues(s);
    for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(after[i], std::min(-v[i], 127.0)) << i;
    DeleteProjekt(p);
  }
}

TEST_F(FxEngineTest, SixteenBitIntoFloatScalesTheUntouchedChannel) {
  ProjektInfo* s = Make("src16", 2000, true, 16);
  ProjektInfo* d = Wave("dstf", 2000, 44100, 32, kSiRam | kSiStereo, 2);
  ASSERT_NE(d, nullptr);
  const std::vector<double> src = ReadValues(GetProjektSample(s, 0));
  ASSERT_EQ(Chain200(d, s, 0, 2000, 0, kFxOnlyRight), 1);
  const std::vector<double> out = ReadValues(GetProjektSample(d, 0));
  for (int64_t i = 0; i < 2000; ++i) {
    ASSERT_FLOAT_EQ(static_cast<float>(out[2 * i]), static_cast<float>(src[2 * i] / 32768.0)) << i;
    ASSERT_NEAR(out[2 * i + 1], -src[2 * i + 1] / 32768.0, 1e-6) << i;
  }
}

TEST_F(FxEngineTest, CrossfadesIntoTheUntouchedAudioAtBothEnds) {
  // 10 ms at 44100 Hz is 441 frames; a range of 600 frames fades over 300.
  struct Case {
    int64_t frames;
    int64_t fade;
  };
  GetFxOptionWords().crossfade = FxKindBit(76);
  for (const Case c : {Case{5000, 441}, Case{600, 300}}) {
    SCOPED_TRACE(c.frames);
    ProjektInfo* p = Make("mono", 8000, false);
    ExpectNegatedWithFades(p, 1000, 1000 + c.frames, c.fade);
    DeleteProjekt(p);
  }
  // Without the kind's bit nothing is crossfaded.
  ProjektInfo* p = Make("plain", 3000, false);
  const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
  ASSERT_EQ(Chain200(p, p, 1000, 2000, 1000, 0, 1, 34), 1);
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0))[1000], -before[1000]);
}

// The crossfade time is milliseconds at the project's own rate, and a
// range shorter than two fades fades over half of it: the fade's length
// worked out here for several rates and times, and for ranges one frame
// either side of two whole fades.
TEST_F(FxEngineTest, TheCrossfadeTimeIsMillisecondsAtTheProjectsRate) {
  struct Case {
    int rate;
    double ms;
    int64_t frames;
    int64_t fade;
  } cases[] = {
      {22050, 10.0, 3000, 220},  // 220.5 frames: whole frames only
      {96000, 10.0, 5000, 960},
      {8000, 25.0, 3000, 200},
      {48000, 2.0, 3000, 96},
      {44100, 10.0, 881, 440},
      {44100, 10.0, 882, 441},
      {44100, 10.0, 883, 441},
  };
  GetFxOptionWords().crossfade = FxKindBit(76);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.ms) + " ms, " + std::to_string(c.frames));
    GetFxOptionWords().crossfadeMs = c.ms;
    ProjektInfo* p = Make("rated", c.frames + 2000, false, 16, false, c.rate);
    ExpectNegatedWithFades(p, 1000, 1000 + c.frames, c.fade);
    DeleteProjekt(p);
  }
}

TEST_F(FxEngineTest, TheProgressWindowOpensAboveTheThreshold) {
  int opened = 0, closed = 0;
  SetFxProgressWindowHooks({[&](int text) {
                              EXPECT_EQ(text, 234);
                              ++opened;
                            },
                            [&] { ++closed; }});
  ProjektInfo* p = Wave("long", 441001, 44100, 16, kSiRam | kSiMono, 1);
  for (int64_t frames : {int64_t{441000}, int64_t{441001}}) {
    const int before = opened;
    double factor = 1.0;
    ASSERT_EQ(ProcessFxRange(p, p, nullptr, nullptr, kFxReverse, 0, 0, frames, 0, 0, 0, &factor, 1, 0, nullptr, 0),
              1);
    EXPECT_EQ(opened - before, frames > 441000 ? 1 : 0) << frames;
    EXPECT_EQ(closed, opened);
  }
}

TEST_F(FxEngineTest, RestrictionBitsAreClearedOnEveryWayOut) {
  struct Case {
    const char* name;
    int result;       // of the fake processor
    bool stop;        // clears the run flag
    bool installed;
    int expect;
  };
  const Case cases[] = {
      {"done", 1, false, true, 1},
      {"stopped", 1, true, true, 1},
      {"failed", 0, false, true, 0},
      {"no processor", 1, false, false, 0},
  };
  constexpr int kFake = kFxParametricEq;  // no processor in this build
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessRunFlag.store(1);
    uint32_t seen = 0;
    if (c.installed)
      SetFxProcessor(kFake, [&](const FxRunArgs& a) {
        seen = GetProjektSample(a.source, 0)->si_SkipChannels & 0x3000u;
        if (c.stop) ProcessRunFlag.store(0);
        return c.result;
      });
    ProjektInfo* p = Make("bits", 1000, true);
    double factor = 1.0;
    EXPECT_EQ(ProcessFxRange(nullptr, p, nullptr, nullptr, kFake, 0, 100, 900, 100, 0, 0, &factor, 1, kFxOnlyLeft,
                             nullptr, 0),
              c.expect);
    EXPECT_EQ(GetProjektSample(p, 0)->si_SkipChannels & 0x3000u, 0u);
    EXPECT_EQ(DestructFxRunning.load(), 0);
    if (c.installed) {
      EXPECT_EQ(seen, kSkipRight);  // left only: the right is protected
    }
    SetFxProcessor(kFake, nullptr);
    DeleteProjekt(p);
  }
  ProcessRunFlag.store(1);
}

// Every run is counted by the kind's long name (the rack effect's for a
// chain), named or not.
TEST_F(FxEngineTest, EveryRunRecordsItsUsageEventByTheKindsLongName) {
  static std::vector<std::string>* events = nullptr;
  std::vector<std::string> seen;
  events = &seen;
  GetEffectSlotHooks().recordUsageEvent = [](const char* name) { events->push_back(name); };
  ProjektInfo* p = Make("usage", 1000, false);
  double factor = 1.0;
  EXPECT_EQ(ProcessFxRange(p, p, nullptr, nullptr, kFxReverse, 0, 0, 100, 0, 0, 0, &factor, 1, 0, nullptr, 0), 1);
  EXPECT_EQ(Chain200(p, p, 0, 100, 0, 0, 0, 35), 1);
  EXPECT_EQ(Chain200(p, p, 0, 100, 0, 0, 0, 78), 1);
  GetEffectSlotHooks().recordUsageEvent = nullptr;
  events = nullptr;
  EXPECT_EQ(seen, (std::vector<std::string>{"Destructive FX Backwards.fct", "Destructive FX Dehisser.fct",
                                            "Destructive FX Effect.fct"}));
}

}  // namespace
}  // namespace rx
