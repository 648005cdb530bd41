// An object whose chain holds the spectral repair effect with a region over
// a click, played through the mix block by block: the object is heard in
// step with its source (the effect's long latency made up for), the click
// under the region is taken down wherever play starts, and a second pass
// through the object starts the effect again without taking memory on the
// playing thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "effects/enhancers/fft_designer_effect.h"
#include "effects/framework/effect_memory.h"
#include "effects/framework/fill_context.h"
#include "effects/restoration/repair_regions.h"
#include "effects/tests/dsp_alloc_probe.h"
#include "engine/core/lists.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/output_units.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/unit_mix_test_util.h"
#include "platform/testing/realtime_scope.h"

namespace rx {
namespace {

constexpr int64_t kFrames = 60000, kClick = 30000, kClickLength = 40;
constexpr int32_t kBlock = 4096;

double Tone(int64_t i) { return 6000.0 * std::sin(2.0 * M_PI * 441.0 * static_cast<double>(i) / 44100.0); }

class ObjectRepairPlay : public projecttest::UnitMixTest {
 protected:
  void TearDown() override {
    ReleaseUnitMix(&unit_);
    SetProgramProcessesInFloat(false);
    UnitMixTest::TearDown();
  }

  // One object on [0, kFrames) over the tone with a burst of alternating
  // full-band pulses at kClick, its chain holding the repair effect with one
  // region (a hard crossfade over the whole band) around the click.
  ProjektInfo* Arr() { return Arr(0, 0, kFrames); }
  // The object on [start, end) of the arrangement plays the source from
  // its frame sourceIn.
  ProjektInfo* Arr(int64_t start, int64_t sourceIn, int64_t end, int rate = 44100) {
    ProjektInfo* w = Wave("clicked", kFrames, rate, 16, kSiRam, 1);
    projecttest::FillMonoWave(w, kFrames, [](int64_t i) {
      double v = Tone(i);
      if (i >= kClick && i < kClick + kClickLength) v += (i % 2 == 0 ? 20000.0 : -20000.0);
      return static_cast<int16_t>(std::lround(std::clamp(v, -32767.0, 32767.0)));
    });
    ProjektInfo* a = Arrangement("repair", 1, rate, end + 10000);
    EXPECT_NE(a, nullptr);
    if (a == nullptr) return nullptr;
    GetMasterMixState(a, 0, 0);
    PlayListEntry* o = projecttest::PlaceObject(GetTrackByIndex(a, 0), w, start, end, sourceIn);
    EXPECT_NE(o, nullptr);
    effect_ = dynamic_cast<CSpectrInt*>(GetOrCreateObjectEffect(o, 243, true, nullptr));
    EXPECT_NE(effect_, nullptr);
    if (effect_ == nullptr) return nullptr;
    ResizeSpectrIntContainer(effect_, 1);
    SpectrIntRegion region;
    region.start = region.sourceStart = static_cast<int32_t>(kClick - 1500);
    region.end = region.sourceEnd = static_cast<int32_t>(kClick + 1500);
    region.upperHz = rate / 2.0;
    region.strength = 1.0f;
    region.mode = 1;
    region.id = 1;
    WriteSpectrIntRegion(GetSpectrIntContainer(effect_).records, region);
    return a;
  }

  // The mix's frames from `from` to the object's end, block by block as
  // the playing thread asks for them; the heap and effect allocations of
  // every block into *allocations.
  std::vector<float> Play(ProjektInfo* a, int64_t from, uint64_t* allocations = nullptr, int64_t until = kFrames) {
    std::vector<float> out;
    std::vector<float> mix(2 * kBlock), track(2 * kBlock), temp(2 * kBlock);
    for (int64_t at = from; at < until; at += kBlock) {
      MixJob job;
      job.project = a;
      job.position = at;
      std::fill(mix.begin(), mix.end(), 0.0f);
      const uint64_t memoryBefore = EffectAllocationCount();
      DspAllocProbe probe;
      rx::testing::RealtimeScope rt;
      EXPECT_EQ(MixProjectBlock(&unit_, &job, mix.data(), track.data(), temp.data(), at, kBlock, 0, 0), 1);
      if (allocations != nullptr)
        *allocations += probe.Allocations() + rt.Allocations() + (EffectAllocationCount() - memoryBefore);
      out.insert(out.end(), mix.begin(), mix.end());
    }
    out.resize(2 * static_cast<size_t>(until - from));
    return out;
  }

  CSpectrInt* effect_ = nullptr;
};

// Heard from the object's start and from inside it, in 16-bit and float
// chains: outside the region the object sounds as without the effect, the
// click under it is taken down.
TEST_F(ObjectRepairPlay, TheRegionCleansItsClickWhereverPlayStarts) {
  for (const bool inFloat : {false, true}) {
    for (const int64_t from : {int64_t{0}, int64_t{20000}, int64_t{kClick - 2000}}) {
      SCOPED_TRACE(std::string(inFloat ? "float" : "16-bit") + " chains, from " + std::to_string(from));
      SetProgramProcessesInFloat(inFloat);
      ProjektInfo* a = Arr();
      ASSERT_NE(a, nullptr);
      effect_->SetOn(false);
      Unit(a, kBlock, from);
      const std::vector<float> plain = Play(a, from);
      ReleaseUnitMix(&unit_);
      effect_->SetOn(true);
      Unit(a, kBlock, from);
      const std::vector<float> cleaned = Play(a, from);
      ReleaseUnitMix(&unit_);
      ASSERT_EQ(cleaned.size(), plain.size());
      // Frame i of a play is project frame from + i.
      const auto worst = [&](int64_t first, int64_t last) {
        float d = 0.0f;
        for (int64_t i = std::max(first, from); i < last; ++i)
          for (int c = 0; c < 2; ++c) d = std::max(d, std::fabs(cleaned[2 * (i - from) + c] - plain[2 * (i - from) + c]));
        return d;
      };
      // The largest distance from the tone over the click, as a fraction
      // of the click's in the play without the effect.
      const auto click = [&](const std::vector<float>& s) {
        double top = 0.0, tone = 0.0;
        for (int64_t i = kClick; i < kClick + kClickLength; ++i)
          for (int c = 0; c < 2; ++c) {
            top = std::max<double>(top, std::fabs(s[2 * (i - from) + c]));
            tone = std::max<double>(tone, std::fabs(plain[2 * (i - from) + c] - s[2 * (i - from) + c]));
          }
        return std::pair{top, tone};
      };
      const float level = *std::max_element(plain.begin(), plain.end());
      ASSERT_GT(level, 0.1f);
      EXPECT_LT(worst(0, kClick - 4000), 0.002f * level) << "before the region";
      EXPECT_LT(worst(kClick + 4000, kFrames), 0.002f * level) << "after the region";
      // The click's frames: the plain play peaks at the click, the cleaned
      // one near the tone's level, which lies far below it.
      const auto [plainTop, unused] = click(plain);
      const auto [cleanedTop, removed] = click(cleaned);
      (void)unused;
      EXPECT_GT(plainTop, 0.9 * level);
      EXPECT_LT(cleanedTop, 0.45 * plainTop) << "the click under the region stayed";
      EXPECT_GT(removed, 0.5 * plainTop);
      CloseAll();
    }
  }
}

// A loop's next pass starts the chain again in its first block (the last
// block of the pass before stopped it): it sounds as the first, and
// neither that block nor any other takes memory.
TEST_F(ObjectRepairPlay, ASecondPassSoundsAsTheFirstWithoutTakingMemory) {
  SetProgramProcessesInFloat(true);
  ProjektInfo* a = Arr();
  ASSERT_NE(a, nullptr);
  effect_->SetOn(true);
  Unit(a, kBlock);
  const std::vector<float> first = Play(a, 0);
  for (int pass = 2; pass <= 3; ++pass) {
    SCOPED_TRACE(pass);
    uint64_t allocations = 0;
    const std::vector<float> again = Play(a, 0, &allocations);
    EXPECT_EQ(allocations, 0u);
    ASSERT_EQ(again.size(), first.size());
    // Away from the region the passes agree to the bit; over it the
    // repair's reference frames take their turns from where the last pass
    // left them, which moves the result by a few 16-bit steps at most.
    float away = 0.0f, over = 0.0f;
    for (size_t i = 0; i < first.size(); ++i) {
      const int64_t frame = static_cast<int64_t>(i / 2);
      float& worst = frame > kClick - 4000 && frame < kClick + 4000 ? over : away;
      worst = std::max(worst, std::fabs(again[i] - first[i]));
    }
    EXPECT_EQ(away, 0.0f);
    EXPECT_LT(over, 1.0f / 32768.0f * 4.0f);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Moved along the arrangement, trimmed at either end, or at 48 kHz, the
// object still has its click taken down where the source holds it, and
// sounds as without the effect away from it.
TEST_F(ObjectRepairPlay, TheRegionStaysOnItsClickWhereverTheObjectLies) {
  struct Case {
    const char* what;
    int64_t start, sourceIn, end;
    int rate;
  } const cases[] = {
      {"moved later", 20000, 0, 20000 + kFrames, 44100},
      {"trimmed at its start", 0, 10000, kFrames - 10000, 44100},
      {"moved and trimmed", 7000, 25000, 7000 + 20000, 44100},
      {"the object ending inside the region", 0, 0, kClick + 200, 44100},
      {"at 48 kHz", 0, 0, kFrames, 48000},
  };
  for (const Case& c : cases) {
    for (const bool inFloat : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inFloat ? ", float" : ", 16-bit"));
      SetProgramProcessesInFloat(inFloat);
      ProjektInfo* a = Arr(c.start, c.sourceIn, c.end, c.rate);
      ASSERT_NE(a, nullptr);
      effect_->SetOn(false);
      Unit(a, kBlock, 0);
      const std::vector<float> plain = Play(a, 0, nullptr, c.end);
      ReleaseUnitMix(&unit_);
      effect_->SetOn(true);
      Unit(a, kBlock, 0);
      const std::vector<float> cleaned = Play(a, 0, nullptr, c.end);
      ReleaseUnitMix(&unit_);
      ASSERT_EQ(cleaned.size(), plain.size());
      // The click's first frame in the arrangement.
      const int64_t click = c.start + kClick - c.sourceIn;
      float level = 0.0f, away = 0.0f, plainTop = 0.0f, cleanedTop = 0.0f;
      for (int64_t i = 0; i < c.end; ++i)
        for (int ch = 0; ch < 2; ++ch) {
          const float p = plain[2 * i + ch], q = cleaned[2 * i + ch];
          level = std::max(level, std::fabs(p));
          if (i >= click && i < click + kClickLength) {
            plainTop = std::max(plainTop, std::fabs(p));
            cleanedTop = std::max(cleanedTop, std::fabs(q));
          } else if (i < click - 4000 || i > click + 4000) {
            away = std::max(away, std::fabs(p - q));
          }
        }
      ASSERT_GT(level, 0.1f);
      EXPECT_LT(away, 0.002f * level) << "away from the region";
      EXPECT_GT(plainTop, 0.9f * level);
      EXPECT_LT(cleanedTop, 0.45f * plainTop) << "the click under the region stayed";
      CloseAll();
    }
  }
}

}  // namespace
}  // namespace rx
