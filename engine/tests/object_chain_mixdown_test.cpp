// A mixdown of an arrangement whose object carries an effect chain, bounced
// through the function the export command uses and read back from the file:
// the chain's members decide what the object sounds like, never whether it
// sounds at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/enhancers/fft_designer_effect.h"
#include "effects/framework/fill_context.h"
#include "effects/restoration/repair_regions.h"
#include "effects/services/project_chains.h"
#include "engine/mixing/effect_slots.h"
#include "engine/output/audio_exporter.h"
#include "engine/output/mixdown.h"
#include "engine/playback/dither.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/services/mix_state.h"
#include "effects/tests/test_effects.h"
#include "engine/tests/mixdown_test_util.h"
#include "engine/tests/pane_follow_hooks.h"
#include "engine/tests/project_test_util.h"
#include "platform/audio/wave_file.h"
#include "platform/base/files.h"

namespace rx {
namespace {

// Passes its blocks on unchanged except the one numbered failAt, which it
// refuses as an engine that lost its state would.
class FailingOnceEffect : public GainEffect {
 public:
  explicit FailingOnceEffect(int failAt) : failAt_(failAt) {}
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers) override {
    if (++blocks_ == failAt_) return -2;
    return GainEffect::ProcessBlock(buffer, bytes, buffers);
  }
  int blocks_ = 0;

 private:
  int failAt_;
};

class ObjectChainMixdown : public projecttest::MixdownExportTest {
 protected:
  ObjectChainMixdown() : MixdownExportTest("rx_chain_mixdown_") {}

  // An arrangement of 30000 frames with one object of a 441 Hz sine on
  // [0, 20000).
  ProjektInfo* Arr(PlayListEntry** object) {
    ProjektInfo* a = Arrangement("chain.vip", 1, 44100, 30000);
    EXPECT_NE(a, nullptr);
    if (a == nullptr) return nullptr;
    GetMasterMixState(a, 0, 0);
    ProjektInfo* w = Wave("source", 20000, 44100, 16, kSiRam, 1);
    EXPECT_NE(w, nullptr);
    if (w == nullptr) return nullptr;
    projecttest::FillMonoWave(w, 20000, [](int64_t i) {
      return static_cast<int16_t>(std::lround(9000.0 * std::sin(2.0 * 3.14159265358979 * 441.0 * i / 44100.0)));
    });
    *object = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&a->pi_Samples), w, 0, 20000);
    EXPECT_NE(*object, nullptr);
    return a;
  }

  panetest::ScopedPaneFollowHooks panes_;
};

// Opening the spectral cleaning on an object and cancelling it leaves the
// object with the repair effect, switched off as it is made: the export
// must be the one without it, sample for sample, whether the object chains
// work on 16-bit or float samples.
TEST_F(ObjectChainMixdown, ASwitchedOffRepairEffectLeavesTheExportAsItWas) {
  const bool before = ProgramProcessesInFloat();
  for (const bool inFloat : {false, true}) {
    SCOPED_TRACE(inFloat ? "float chains" : "16-bit chains");
    SetProgramProcessesInFloat(inFloat);
    PlayListEntry* object = nullptr;
    ProjektInfo* a = Arr(&object);
    ASSERT_NE(object, nullptr);
    // As the import places an object: its window in source samples not yet
    // worked out from its offsets.
    object->ple_SourceInSamples = 0;
    object->ple_SourceOutSamples = 0;
    const std::vector<int16_t> plain = Export(a, "plain.wav");
    ASSERT_GT(Peak(plain), 8000);

    auto* effect = dynamic_cast<CSpectrInt*>(GetOrCreateObjectEffect(object, 243, true, nullptr));
    ASSERT_NE(effect, nullptr);
    // What the dialog does before its Cancel gives the list back.
    effect->SetParameterValueById(44, 2048.0f);
    ASSERT_FALSE(effect->IsOn());
    const std::vector<int16_t> withEffect = Export(a, "effect.wav");
    ASSERT_EQ(withEffect.size(), plain.size());
    EXPECT_GT(Peak(withEffect), 8000);
    size_t differing = 0;
    for (size_t i = 0; i < plain.size(); ++i) differing += plain[i] != withEffect[i];
    EXPECT_EQ(differing, 0u);
    CloseProjekt(a, 0);
  }
  SetProgramProcessesInFloat(before);
}

// A member that fails one block costs the object that block's processing,
// not its sound: the block is heard as the object plays without its chain,
// and the blocks around it go through the chain as before.
TEST_F(ObjectChainMixdown, AMemberFailingInOneBlockLeavesTheObjectHeard) {
  const bool before = ProgramProcessesInFloat();
  for (const bool inFloat : {false, true}) {
    SCOPED_TRACE(inFloat ? "float chains" : "16-bit chains");
    SetProgramProcessesInFloat(inFloat);
    PlayListEntry* object = nullptr;
    ProjektInfo* a = Arr(&object);
    ASSERT_NE(object, nullptr);
    const std::vector<int16_t> plain = Export(a, "plain.wav");
    ASSERT_NE(GetOrCreateObjectEffect(object, 243, true, nullptr), nullptr);
    int32_t n = 0;
    auto* chain = dynamic_cast<CAudioEffChain*>(effects::GetObjectAudioFXChains(object, &n)[0]);
    ASSERT_NE(chain, nullptr);
    auto* failing = new FailingOnceEffect(2);
    failing->AddReference();
    ASSERT_GE(chain->AppendEffect(failing), 0);
    const std::vector<int16_t> withFailure = Export(a, "failing.wav");
    EXPECT_GE(failing->blocks_, 3) << "the member was not asked for the blocks after the one it failed";
    ASSERT_EQ(withFailure.size(), plain.size());
    size_t silent = 0, differing = 0;
    for (size_t i = 0; i < 2 * 20000; ++i) silent += withFailure[i] == 0 && plain[i] != 0;
    for (size_t i = 0; i < plain.size(); ++i) differing += plain[i] != withFailure[i];
    EXPECT_EQ(silent, 0u);
    EXPECT_EQ(differing, 0u);
    failing->Release();
    CloseProjekt(a, 0);
  }
  SetProgramProcessesInFloat(before);
}

// A switched-on repair effect with one region over a click: the export
// lines up with the source (the effect's long latency made up for), sounds
// as the original outside the region and has the click taken down inside
// it, whether the object chains work on 16-bit or float samples, and
// wherever the render starts: at the object, inside it (a marked range),
// or with the object's front trimmed off its source.
TEST_F(ObjectChainMixdown, ASwitchedOnRepairEffectCleansItsRegionInPlace) {
  const bool before = ProgramProcessesInFloat();
  constexpr int64_t kFrames = 60000, kClick = 30000, kClickLength = 40;
  const auto tone = [](int64_t i) { return 6000.0 * std::sin(2.0 * 3.14159265358979 * 441.0 * i / 44100.0); };
  struct Case {
    const char* name;
    int64_t objectStart, sourceIn;  // the object's place and its first source frame
    int64_t rangeLeft, rangeRight;  // a marked range to render, or none (0, 0)
  };
  const Case cases[] = {
      {"whole, object at 0", 0, 0, 0, 0},
      {"marked range inside the object", 0, 0, 20000, 50000},
      {"object trimmed and moved", 5000, 8000, 0, 0},
  };
  for (const Case& c : cases) {
    for (const bool inFloat : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inFloat ? ", float chains" : ", 16-bit chains"));
      SetProgramProcessesInFloat(inFloat);
      ProjektInfo* a = Arrangement("clean.vip", 1, 44100, kFrames + 10000);
      ASSERT_NE(a, nullptr);
      GetMasterMixState(a, 0, 0);
      ProjektInfo* w = Wave("clicked", kFrames, 44100, 16, kSiRam, 1);
      ASSERT_NE(w, nullptr);
      // The click: a burst of alternating full-band pulses on the tone.
      projecttest::FillMonoWave(w, kFrames, [&](int64_t i) {
        double v = tone(i);
        if (i >= kClick && i < kClick + kClickLength) v += (i % 2 == 0 ? 20000.0 : -20000.0);
        return static_cast<int16_t>(std::lround(std::clamp(v, -32767.0, 32767.0)));
      });
      const int64_t objectEnd = c.objectStart + kFrames - c.sourceIn;
      PlayListEntry* object = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&a->pi_Samples), w, c.objectStart,
                                                       objectEnd, c.sourceIn);
      ASSERT_NE(object, nullptr);
      a->pi_RangeInfo.ri_Left = c.rangeLeft;
      a->pi_RangeInfo.ri_Right = c.rangeRight;
      const int rangeMode = c.rangeRight > c.rangeLeft ? 1 : 0;
      const std::vector<int16_t> plain = Export(a, "plain.wav", rangeMode);
      // Result frames of the click and of the render's first and last.
      const int64_t first = c.rangeRight > c.rangeLeft ? c.rangeLeft : 0;
      const int64_t click = c.objectStart + kClick - c.sourceIn - first;
      const int64_t frames = (c.rangeRight > c.rangeLeft ? c.rangeRight : objectEnd) - first;
      ASSERT_GE(plain.size(), static_cast<size_t>(2 * frames));

      auto* effect = dynamic_cast<CSpectrInt*>(GetOrCreateObjectEffect(object, 243, true, nullptr));
      ASSERT_NE(effect, nullptr);
      // One region as the cleaning dialog writes it: a hard crossfade over
      // the whole band around the click, on the object's timeline and in
      // its source.
      ResizeSpectrIntContainer(effect, 1);
      SpectrIntContainer list = GetSpectrIntContainer(effect);
      ASSERT_EQ(list.count, 1);
      SpectrIntRegion region;
      region.start = static_cast<int32_t>(kClick - c.sourceIn - 1500);
      region.end = static_cast<int32_t>(kClick - c.sourceIn + 1500);
      region.sourceStart = static_cast<int32_t>(kClick - 1500);
      region.sourceEnd = static_cast<int32_t>(kClick + 1500);
      region.upperHz = 22050.0;
      region.lowerHz = 0.0;
      region.strength = 1.0f;
      region.mode = 1;
      region.id = 1;
      WriteSpectrIntRegion(list.records, region);
      effect->SetOn(true);
      ASSERT_TRUE(effect->IsOn());
      const std::vector<int16_t> cleaned = Export(a, "cleaned.wav", rangeMode);
      ASSERT_EQ(cleaned.size(), plain.size());
      // Worst difference from the original over [from, to) result frames.
      const auto worst = [&](int64_t from, int64_t to) {
        int d = 0;
        for (int64_t i = 2 * from; i < 2 * to; ++i) d = std::max(d, std::abs(cleaned[i] - plain[i]));
        return d;
      };
      // Worst distance from the bare tone over the click.
      const auto clickLeft = [&](const std::vector<int16_t>& s) {
        double d = 0;
        for (int64_t i = click; i < click + kClickLength; ++i)
          for (int ch = 0; ch < 2; ++ch) d = std::max(d, std::fabs(s[2 * i + ch] - tone(i - click + kClick)));
        return d;
      };
      EXPECT_GT(Peak(cleaned), 5000) << "the cleaned export fell silent";
      EXPECT_LT(worst(0, click - 4000), 50) << "before the region";
      EXPECT_LT(worst(click + 4000, frames), 50) << "after the region";
      EXPECT_GT(clickLeft(plain), 15000.0);
      EXPECT_LT(clickLeft(cleaned), 0.15 * clickLeft(plain)) << "the click under the region stayed";
      CloseProjekt(a, 0);
    }
  }
  SetProgramProcessesInFloat(before);
}

}  // namespace
}  // namespace rx
