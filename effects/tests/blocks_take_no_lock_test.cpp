// A playing track chain's blocks take no lock that could make them wait:
// neither the program's own locks nor any mutex (std::mutex and its kin,
// which a block may find free a thousand times and held the next), and
// they neither allocate nor free. Every kind of effect the factory makes,
// set so that it is heard, with a dialog showing its graph where it has
// one, at every block size the transport gives from one frame to the play
// buffer; and a chain the settings thread edits while its blocks run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "effects/declick/declick_chain.h"
#include "effects/framework/afx_interface.h"
#include "effects/framework/block_release.h"
#include "effects/framework/effect_factory.h"
#include "effects/restoration/restoration_effects.h"
#include "effects/simple/register_simple_effects.h"
#include "effects/simple/stereo_enhancer.h"
#include "engine/playback/effects_playback_thread.h"
#include "platform/testing/realtime_scope.h"
#include "noisy_music.h"
#include "playing_chain.h"
#include "test_effects.h"

using rx::testing::RealtimeScope;

namespace {

// What the blocks of a run broke of the audio thread's rules.
struct Broken {
  uint64_t allocations = 0, frees = 0, waits = 0, mutexLocks = 0;
  int failedBlocks = 0;
  void Add(const RealtimeScope& rt) {
    allocations += rt.Allocations();
    frees += rt.Frees();
    waits += rt.LockWaits();
    mutexLocks += rt.MutexLocks();
  }
};

void ExpectNothingBroken(const Broken& b) {
  EXPECT_EQ(b.allocations, 0u);
  EXPECT_EQ(b.frees, 0u);
  EXPECT_EQ(b.waits, 0u);
  EXPECT_EQ(b.mutexLocks, 0u);
  EXPECT_EQ(b.failedBlocks, 0);
}

// Block sizes as the transport may give them: the play buffer first (play
// starts with a full one), then a frame, odd sizes, small again after the
// largest and large after the small (where scratch sized for the first
// block would have to grow).
const int32_t kSizes[] = {16384, 1, 2, 3, 7, 64, 441, 1000, 4096, 10000, 16384, 5, 16384, 1, 8191, 16384};

int BlocksOf(int32_t frames) { return frames < 64 ? 300 : 3; }

struct KindCase {
  const char* what;
  std::function<CAudioEffect*()> make;
};

CAudioEffect* WithPreset(AudioEffectId id, int preset) {
  CAudioEffect* e = CreateAudioEffect(id);
  if (e) e->ApplyPreset(preset, 0);
  return e;
}

CAudioEffect* WithValue(AudioEffectId id, int32_t parameter, float value) {
  CAudioEffect* e = CreateAudioEffect(id);
  if (e) e->SetParameterValueById(parameter, value);
  return e;
}

std::vector<KindCase> Kinds() {
  auto preset = [](AudioEffectId id, int p) { return [id, p] { return WithPreset(id, p); }; };
  auto plain = [](AudioEffectId id) { return [id] { return CreateAudioEffect(id); }; };
  auto value = [](AudioEffectId id, int32_t parameter, float v) {
    return [id, parameter, v] { return WithValue(id, parameter, v); };
  };
  return {
      {"reverb", plain(22)},
      {"room reverb", plain(26)},
      {"long echo", plain(45)},
      {"robotize echo", plain(43)},
      {"multi tap echo", plain(55)},
      {"compressor", preset(81, 1)},
      {"graphic equaliser", preset(101, 1)},
      {"parametric equaliser", preset(102, 2)},
      {"wah filter", plain(123)},
      {"low cut", plain(124)},
      {"mid boost", plain(126)},
      {"tempo", value(148, 0, 1.25f)},
      {"standard tempo", value(143, 0, 0.8f)},
      {"slower resample", value(149, 0, 0.7f)},
      {"stereo enhancer", preset(171, 1)},
      {"karaoke", preset(172, 2)},
      {"declipper", plain(193)},
      {"declicker", plain(212)},
      {"decrackler", plain(222)},
      {"multiband enhancer", plain(235)},
      {"advanced dynamics", plain(237)},
      {"multiband dynamics", preset(238, 1)},
      {"brilliance enhancer", preset(239, 1)},
      {"spectral interpolation", plain(243)},
      {"declick chain",
       [] {
         auto* chain = new CDeclickDecrackChain(nullptr);
         chain->Declicker()->SetOn(true);
         chain->Declicker()->SetParameterValueById(0, 0.7f);
         return static_cast<CAudioEffect*>(chain);
       }},
      {"restoration compound",
       [] {
         auto* c = new CCompoundDenoisDehiss(203);
         c->Denoiser()->SetOn(true);
         c->Dehisser()->SetOn(true);
         return static_cast<CAudioEffect*>(c);
       }},
  };
}

class BlocksTakeNoLock : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSimpleEffects();
    (void)DrainBlockReleases();
  }
  void TearDown() override { (void)DrainBlockReleases(); }
  FactoryBindingsGuard bindings_;
};

// The stereo enhancers asked, at every block, whether a dialog shows their
// graph under two mutexes: a dialog starting the graph or drawing it kept
// the block waiting.
TEST_F(BlocksTakeNoLock, EveryKindOfEffectAtEveryBlockSize) {
  const std::vector<float> input = NoisyMusic(40000, 3);
  std::vector<float> io(2 * 16384);
  for (const KindCase& k : Kinds()) {
    SCOPED_TRACE(k.what);
    CAudioEffect* e = k.make();
    ASSERT_NE(e, nullptr);
    // The dialog's hold outlives the chain's.
    const EffectRef dialogRef = EffectRef::Pin(e);
    e->SetInterfaceMask(e->GetInterfaceMask() | 4u);
    // The stereo enhancers' graph: their output as 16-bit frames.
    const bool graph = dynamic_cast<CEnhancer*>(e) != nullptr && e->RequestGraphicData(nullptr) >= 0;
    std::optional<GraphUserScope> dialog;
    if (graph) dialog.emplace(e);
    Broken broken;
    int64_t heard = 0, position = 0;
    {
      PlayingChain play(e);
      ASSERT_TRUE(play.Prepared());
      for (int32_t frames : kSizes) {
        for (int b = 0; b < BlocksOf(frames); ++b) {
          const size_t at = 2 * static_cast<size_t>(position % (40000 - frames));
          std::copy(input.begin() + at, input.begin() + at + 2 * frames, io.begin());
          {
            RealtimeScope rt;
            if (play.Block(io.data(), frames) < 0) ++broken.failedBlocks;
            broken.Add(rt);
          }
          if (!std::equal(io.begin(), io.begin() + 2 * frames, input.begin() + at)) ++heard;
          position += frames;
        }
      }
      if (graph) {
        // The dialog's graph holds the start of the last block's output
        // (as 16-bit frames): the blocks still fill it.
        uint32_t size = 0;
        const auto* g = static_cast<const int16_t*>(e->GetGraphicDataBuffer(0, 0, &size));
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(size, CEnhancer::kGraphBytes);
        for (uint32_t i = 0; i < size / 2; ++i)
          ASSERT_EQ(g[i], static_cast<int16_t>(std::clamp(io[i] * 32768.0f, -32768.0f, 32767.0f))) << i;
      }
    }
    dialog.reset();
    ExpectNothingBroken(broken);
    // Set so that it is heard: most of the blocks sound changed.
    EXPECT_GT(heard, position / 16384) << "blocks changed of " << position << " frames";
  }
}

// The settings thread edits a playing chain as the rack and the dialogs
// do: turns controls, opens and closes a dialog's graph, switches and
// bypasses, inserts members of several kinds and removes them again. The
// blocks meanwhile come in every size from one frame to the play buffer;
// none fails. Members with a latency inserted in play once made the block
// that first played them fail: the chain's restart for their latency was
// asked for only after that block had read past what it held back.
TEST_F(BlocksTakeNoLock, WhileTheSettingsThreadEditsTheChain) {
  // On a mix's thread and on the playback thread (whose reads of a
  // chain's list count as its blocks').
  for (bool playbackThread : {false, true}) {
    SCOPED_TRACE(playbackThread ? "the playback thread" : "a mix's thread");
    SetPlaybackThreadId(playbackThread ? std::this_thread::get_id() : std::thread::id());
    struct Unmark {
      ~Unmark() { SetPlaybackThreadId(std::thread::id()); }
    } unmark;
    CAudioEffect* enhancer = WithPreset(171, 1);
    CAudioEffect* echo = WithValue(45, 1, 400.0f);
    CAudioEffect* filter = CreateAudioEffect(124);
    CAudioEffect* compressor = WithPreset(81, 1);
    ASSERT_NE(enhancer, nullptr);
    ASSERT_NE(echo, nullptr);
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(compressor, nullptr);
    const EffectRef enhancerRef = EffectRef::Pin(enhancer);  // the dialog's, past the chain's
    enhancer->SetInterfaceMask(4u);
    ASSERT_EQ(enhancer->RequestGraphicData(nullptr), 0);
    PlayingChain play(std::vector<CAudioEffect*>{enhancer, echo, filter, compressor});
    ASSERT_TRUE(play.Prepared());
    CAudioEffChain* chain = play.Chain();

    std::atomic<bool> stop{false};
    std::atomic<int> edits{0}, failedEdits{0};
    std::thread settings([&] {
      // Karaoke, graphic equaliser and reverb; the brilliance and multiband
      // enhancers, the declicker and the spectral interpolation have a
      // latency: the block that first plays one (or plays on without it)
      // starts the stream again, never reading past what the chain held back.
      const AudioEffectId inserted[] = {172, 101, 22, 239, 235, 212, 243};
      for (int k = 0; !stop.load(); ++k) {
        {
          // A dialog opens on the enhancer, registers its graph anew (the
          // old graph's block is freed while blocks may write into it),
          // starts it, reads it and closes again.
          GraphUserScope dialog(enhancer);
          (void)enhancer->RequestGraphicData(nullptr);
          enhancer->ActivateGraphicRequests();
          enhancer->SetParameterValueById(0, static_cast<float>(40 + 20 * (k % 5)));
          uint32_t size = 0;
          (void)enhancer->GetGraphicDataBuffer(0, 0, &size);
        }
        for (CAudioEffect* m : {echo, compressor, filter}) {
          float lo = 0, hi = 1, def = 0;
          if (m->GetParameterRange(0, &lo, &hi, &def))
            m->SetParameterValue(0, lo + (hi - lo) * static_cast<float>(k % 7 + 1) / 8.0f);
        }
        compressor->SetBypass(k % 2 == 0);
        echo->SetOn(k % 3 != 0);
        CAudioEffect* extra = WithPreset(inserted[k % std::size(inserted)], 1);
        if (!extra) {
          ++failedEdits;
          return;
        }
        extra->SetOn(true);
        const EffectRef kept = EffectRef::Pin(extra);  // to remove it by
        if (chain->InsertEffect(extra, k % 2 ? echo : compressor, true, nullptr) < 0) ++failedEdits;
        if (chain->RemoveEffect(extra, true) < 0) ++failedEdits;
        ++edits;
      }
    });

    const std::vector<float> input = NoisyMusic(40000, 11);
    std::vector<float> io(2 * 16384);
    std::mt19937 sizes(5);
    Broken broken;
    int64_t blocks = 0, position = 0;
    // Bounded in blocks, never in time: a stuck settings thread fails the count.
    while ((edits.load() < 70 || blocks < 200) && blocks < 3000000) {
      // Mostly the play buffer and small blocks, now and then anything between.
      const uint32_t pick = sizes() % 8;
      const int32_t frames = pick < 2 ? 16384 : pick < 5 ? 1 + static_cast<int32_t>(sizes() % 64)
                                                         : 1 + static_cast<int32_t>(sizes() % 16384);
      const size_t at = 2 * static_cast<size_t>(position % (40000 - frames));
      std::copy(input.begin() + at, input.begin() + at + 2 * frames, io.begin());
      {
        RealtimeScope rt;
        if (play.Block(io.data(), frames) < 0) ++broken.failedBlocks;
        broken.Add(rt);
      }
      position += frames;
      ++blocks;
    }
    stop = true;
    settings.join();
    echo->SetOn(true);
    compressor->SetBypass(false);
    EXPECT_GE(edits.load(), 70);
    EXPECT_EQ(failedEdits.load(), 0);
    ExpectNothingBroken(broken);
    EXPECT_EQ(play.PassedBy(), 0);  // no edit kept a block out
    EXPECT_EQ(chain->GetMemberCount(), 4);
    RecordProperty(playbackThread ? "playback_thread" : "mix_thread",
                   std::to_string(blocks) + " blocks, " + std::to_string(edits.load()) + " edits");
  }
}

}  // namespace
