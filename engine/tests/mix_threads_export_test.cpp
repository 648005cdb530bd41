// Two mixes at once, and a source used again after the arrangement that
// used it is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "effects/framework/fill_context.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/import/loader.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/mix_job.h"
#include "engine/mixing/object_render.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/dither.h"
#include "engine/playback/output_units.h"
#include "engine/project/projects.h"
#include "engine/tests/import_test_util.h"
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

// A wave used by an arrangement that was closed sounds again in a new
// arrangement: nothing the closed arrangement's objects left on the wave's
// sample, its file or the disk cache keeps it quiet. The wave stays open as
// one the user shows does (kept open here: no window exists in this test);
// one with neither goes with the last arrangement that used it, so a later
// object could never play it.
TEST_F(MixThreads, AWaveSoundsAgainInANewArrangementAfterTheFirstCloses) {
  constexpr int32_t kFrames = 512;
  constexpr int kBlocks = 3;
  constexpr int64_t kWaveFrames = 40000;
  const struct Case {
    const char* what;
    uint32_t flags;
    bool diskCache;
    bool file;  // a WAVE file opened as the Open command opens one
  } cases[] = {
      {"a wave in memory", kSiRam, false, false},
      {"a wave on disk", kSiDisk | kSiWaveFile | kSiMono, false, false},
      {"a wave on disk through the disk cache", kSiDisk | kSiWaveFile | kSiMono, true, false},
      {"a WAVE file opened", 0, false, true},
  };
  int opened = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* wave = nullptr;
    if (c.file) {
      importtest::WavSpec spec;
      for (int64_t i = 0; i < kWaveFrames; ++i) importtest::Put16(spec.data, static_cast<uint32_t>(i % 16000));
      std::string path = Folder() + "opened" + std::to_string(opened++) + ".wav";
      const std::vector<uint8_t> bytes = importtest::BuildWav(spec);
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
      wave = LoadHDProjekt(path, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
      ASSERT_NE(wave, nullptr);
    } else {
      wave = Wave("used", kWaveFrames, 44100, 16, c.flags, 1);
      ASSERT_NE(wave, nullptr);
      std::vector<int16_t> values(kWaveFrames);
      for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int16_t>(i % 16000);
      ASSERT_TRUE(WriteSampleValues(ListFirstAs<SampleInfo>(&wave->pi_Samples), 0, values.data(), 2 * kWaveFrames));
    }
    wave->pi_StateFlags |= kPiStateKeepOpen;
    // An arrangement playing the wave from `sourceIn` on; its first blocks
    // must be the wave's values from there, on both sides.
    const auto playFrom = [&](const char* name, int64_t sourceIn) {
      ProjektInfo* a = Arrangement(name, 1, 44100, 20000);
      ASSERT_NE(a, nullptr);
      ASSERT_NE(projecttest::PlaceObject(GetTrackByIndex(a, 0), wave, 0, 20000, sourceIn), nullptr);
      if (c.diskCache) PrepareDiskCache(a, 0, false, true);
      AudioOutUnit& u = Unit(a, kFrames);
      for (int b = 0; b < kBlocks; ++b) {
        if (c.diskCache) ServiceDiskCache(a, static_cast<int64_t>(b) * kFrames);
        ASSERT_EQ(MixMultitrackBuffer(&u, -1, 1), 1);
        for (int i = 0; i < kFrames; ++i) {
          const float want = static_cast<float>((sourceIn + b * kFrames + i) % 16000) / 32768.0f;
          ASSERT_EQ(u.mixBuffer[2 * i], want) << name << " block " << b << " frame " << i;
          ASSERT_EQ(u.mixBuffer[2 * i + 1], want) << name << " block " << b << " frame " << i;
        }
      }
      if (c.diskCache) StopDiskCache(a);
      ReleaseUnitMix(&u);
      EXPECT_EQ(CloseProjekt(a, 0), 1);
    };
    playFrom("first", 100);
    ASSERT_TRUE(IsValidPhysicalPI(wave));
    playFrom("second", 7000);
    // Without the mark the wave goes with the arrangement that used it last.
    wave->pi_StateFlags &= ~kPiStateKeepOpen;
    ProjektInfo* last = Arrangement("last", 1, 44100, 20000);
    ASSERT_NE(projecttest::PlaceObject(GetTrackByIndex(last, 0), wave, 0, 20000), nullptr);
    EXPECT_EQ(CloseProjekt(last, 0), 1);
    EXPECT_FALSE(IsValidPhysicalPI(wave));
  }
}

}  // namespace
}  // namespace rx
