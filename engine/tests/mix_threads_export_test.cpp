// Two mixes at once, and a source used again after the arrangement that
// used it is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "effects/framework/fill_context.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/diskcache/disk_cache.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/mix_job.h"
#include "engine/mixing/object_render.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/dither.h"
#include "engine/playback/output_units.h"
#include "engine/project/projects.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/unit_mix_test_util.h"

namespace rx {
namespace {

class MixThreads : public projecttest::UnitMixTest {
 protected:
  void TearDown() override {
    CloseBoth();
    MixEnv().bounceBits = 0;
    SetProgramProcessesInFloat(false);
    UnitMixTest::TearDown();
  }
  void CloseBoth() {
    ReleaseUnitMix(&other_);
    CloseAll();
  }

  // A one-track arrangement whose surround track plays three objects with
  // fades, two of them crossfading, over a mono source whose frame i holds
  // sign * 8 * (i % 1000 + 1).
  ProjektInfo* SurroundArrangement(const char* name, int sign, int64_t length) {
    ProjektInfo* source = Wave(name, length, 44100, 16, kSiRam, 1);
    EXPECT_NE(source, nullptr);
    projecttest::FillMonoWave(source, length, [sign](int64_t i) { return sign * 8 * (i % 1000 + 1); });
    ProjektInfo* a = Arrangement(name, 1, 44100, length);
    EXPECT_NE(a, nullptr);
    SampleInfo* t = GetTrackByIndex(a, 0);
    t->si_MixFlags |= kTrackSurround | kTrackShapedFadeOut;
    const int64_t cuts[][2] = {{100, length / 2}, {length / 3, 2 * length / 3}, {3 * length / 4, length}};
    for (const auto& cut : cuts) {
      PlayListEntry* o = projecttest::PlaceObject(t, source, cut[0], cut[1], cut[0] % 997);
      o->ple_FadeIn = o->ple_FadeInLen = 3000;
      o->ple_FadeOut = o->ple_FadeOutLen = 4000;
      o->ple_Gain = 0xC000;
      o->ple_Flags |= kObjectAutoCrossfade;
    }
    return a;
  }

  AudioOutUnit other_;
  std::vector<float> otherDevice_;
};

// A mixdown that runs while a unit plays, both in a rear-pair bounce (bus
// state 0x1000 on a surround track: the objects' second pass), hears what
// each hears alone. The mixdown is prepared, with a longer buffer, while the
// unit plays: each unit's second pass works in a scratch block of its own,
// which stays where it is while the other unit is prepared. Two
// arrangements over sources of opposite sign, so that a block one unit
// wrote into the other's shows.
TEST_F(MixThreads, AMixdownDuringPlayHearsWhatEachHearsAlone) {
  constexpr int32_t kPlayFrames = 256, kBounceFrames = 2048;
  constexpr int kPlayBlocks = 320, kBounceBlocks = 40;
  constexpr int64_t kLength = static_cast<int64_t>(kBounceFrames) * kBounceBlocks;
  static_assert(kPlayFrames * kPlayBlocks <= kLength);
  SetProgramProcessesInFloat(true);
  MixEnv().bounceBits = 8;
  struct Heard {
    std::vector<float> played, bounced;
  };
  // Mixes both arrangements, the mixdown while the unit plays or each alone.
  const auto run = [&](bool together) {
    ProjektInfo* played = SurroundArrangement("played", 1, kLength);
    ProjektInfo* bounced = SurroundArrangement("bounced", -1, kLength);
    Heard heard;
    std::atomic<int> playedBlocks{0};
    const auto mix = [](AudioOutUnit& u, int blocks, int32_t frames, std::vector<float>* out,
                        std::atomic<int>* done) {
      out->reserve(2 * static_cast<size_t>(frames) * blocks);
      for (int b = 0; b < blocks; ++b) {
        if (MixMultitrackBuffer(&u, -1, 1) != 1) return;
        out->insert(out->end(), u.mixBuffer, u.mixBuffer + 2 * frames);
        if (done != nullptr) done->store(b + 1);
      }
    };
    projecttest::PrepareUnitOn(unit_, device_, played, kPlayFrames);
    const void* playScratch = GetScratchBuffer(&unit_.mixScratch, 2 * kPlayFrames * sizeof(float));
    EXPECT_NE(playScratch, nullptr);
    if (together) {
      std::thread player(mix, std::ref(unit_), kPlayBlocks, kPlayFrames, &heard.played, &playedBlocks);
      while (playedBlocks.load() < 4) std::this_thread::yield();
      projecttest::PrepareUnitOn(other_, otherDevice_, bounced, kBounceFrames);
      mix(other_, kBounceBlocks, kBounceFrames, &heard.bounced, nullptr);
      player.join();
    } else {
      mix(unit_, kPlayBlocks, kPlayFrames, &heard.played, nullptr);
      projecttest::PrepareUnitOn(other_, otherDevice_, bounced, kBounceFrames);
      mix(other_, kBounceBlocks, kBounceFrames, &heard.bounced, nullptr);
    }
    const void* bounceScratch = GetScratchBuffer(&other_.mixScratch, 2 * kBounceFrames * sizeof(float));
    EXPECT_NE(bounceScratch, nullptr);
    EXPECT_NE(bounceScratch, playScratch);
    EXPECT_EQ(GetScratchBuffer(&unit_.mixScratch, 2 * kPlayFrames * sizeof(float)), playScratch)
        << "the playing unit's block stayed where it was";
    for (const AudioOutUnit* u : {&unit_, &other_}) {
      EXPECT_NE(GetTrackByIndex(u->project, 0)->si_TrackFlags & kBusReplace, 0u) << "the second pass ran";
    }
    CloseBoth();
    return heard;
  };
  const Heard alone = run(false);
  const Heard together = run(true);
  const struct {
    const char* what;
    const std::vector<float>& alone;
    const std::vector<float>& together;
    size_t samples;
  } units[] = {{"the playing unit", alone.played, together.played, 2u * kPlayFrames * kPlayBlocks},
               {"the mixdown", alone.bounced, together.bounced, 2u * kBounceFrames * kBounceBlocks}};
  for (const auto& u : units) {
    SCOPED_TRACE(u.what);
    ASSERT_EQ(u.alone.size(), u.samples);
    ASSERT_EQ(u.together.size(), u.samples);
    const auto range = std::minmax_element(u.alone.begin(), u.alone.end());
    EXPECT_GT(std::max(-*range.first, *range.second), 0.1f) << "it sounds";
    for (size_t i = 0; i < u.samples; ++i) ASSERT_EQ(u.together[i], u.alone[i]) << "sample " << i;
  }
}

}  // namespace
}  // namespace rx
