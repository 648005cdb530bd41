// A looped object's tempo chain: each pass of the loop must sound as a
// fresh render of its settings, however the loop is cut, whatever settings
// the pass before played and wherever the pass before was stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/fill_context.h"
#include "effects/tempo/multi_process.h"
#include "effects/tempo/process_slots.h"
#include "effects/tempo/slice_stretch.h"
#include "effects/tempo/stretched_length.h"
#include "effects/tempo/tempo_engine.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "engine/core/diagnostic_trace.h"
#include "tempo_chain.h"
#include "test_effects.h"
#include "tone_measure.h"

using namespace rx::tempo;
using tempo_chain::LoopedChain;
using tempo_chain::PassSettings;

namespace {

// A tone with a second one every other 3000 frames: onsets and a changing
// spectrum for the analyses.
std::vector<float> LoopSignal(int32_t frames) {
  std::vector<float> s = tone_test::Tone(440.0, 44100, frames, 0.4f);
  const std::vector<float> upper = tone_test::Tone(1250.0, 44100, frames, 0.2f);
  for (size_t i = 0; i < s.size(); ++i) s[i] += (i / 2 / 3000) % 2 ? upper[i] : 0.0f;
  return s;
}

// The first pass of a chain that never played: a new engine's render.
std::vector<uint8_t> FreshPass(int format, const std::vector<float>& signal, const PassSettings& s, int32_t frames,
                               int32_t block) {
  ActiveRecordPools pools;
  LoopedChain chain(format, signal);
  chain.Set(s);
  EXPECT_TRUE(chain.GlobalStart());
  return chain.Pass(frames, block);
}

int64_t Sounding(const std::vector<uint8_t>& bytes) {
  int64_t n = 0;
  for (uint8_t b : bytes) n += b != 0;
  return n;
}

}  // namespace

TEST(TempoLoopReview, EveryPassOfALoopSoundsAsAFreshRenderOfItsSettings) {
  // Each row is a loop played pass after pass; every pass must equal the
  // first pass of a chain that never played with the same settings. The
  // rows cover the codes of the engine's modes, 16-bit and float, the
  // polyphase output stage (whose design a pass at the same ratio keeps),
  // loops shorter than one block of the engine, and loops whose settings
  // change from pass to pass.
  const PassSettings slow4{2, 0.8f, 2.0f}, fast4{2, 1.25f, -5.0f}, slow4Poly{2, 0.8f, 2.0f, 24},
      fast4Poly{2, 1.25f, -5.0f, 24}, voice{4, 0.8f, 3.0f}, voiceDown{4, 1.25f, -4.0f}, vari{7, 1.5f, 0.0f},
      variFar{7, 5.0f, 0.0f}, hq{8, 0.8f, 2.0f}, hqFast{8, 1.25f, -3.0f}, slicing{1, 0.8f, 2.0f},
      harmonized{4, 0.8f, 3.0f, 0, 3}, markers{5, 0.8f, 2.0f}, markersRough{5, 1.25f, 2.0f, 0, 0, 0};
  struct Case {
    const char* what;
    int format;
    int32_t frames, block;
    std::vector<PassSettings> passes;
  } cases[] = {
      {"code 4, many passes", 7, 12 * 1024, 1024, {slow4, slow4, slow4, slow4, slow4, slow4}},
      {"code 4, 16-bit", 6, 12 * 1024, 1024, {slow4, slow4, slow4, slow4}},
      {"code 4, polyphase stage", 7, 12 * 1024, 1024, {slow4Poly, slow4Poly, slow4Poly, slow4Poly}},
      {"code 16", 7, 12 * 1024, 1024, {voice, voice, voice, voice}},
      {"code 128", 7, 12 * 1024, 1024, {vari, vari, vari, vari}},
      {"code 2048", 7, 12 * 1024, 1024, {hq, hq, hq, hq}},
      // Loops shorter than a block of the engine (2048 frames), and passes
      // that end inside a block of the mix.
      {"code 4, 300-frame loop", 7, 300, 300, {slow4, slow4, slow4, slow4, slow4}},
      {"code 4, 1500-frame loop", 7, 1500, 1024, {slow4Poly, slow4Poly, slow4Poly}},
      {"code 16, 700-frame loop", 7, 700, 512, {voice, voice, voice}},
      {"code 128, 900-frame loop", 7, 900, 256, {vari, vari, vari}},
      {"code 2048, 300-frame loop", 6, 300, 300, {hq, hq, hq}},
      // Settings that change between passes.
      {"code 4, tempo and pitch", 7, 8 * 1024, 1024, {slow4, fast4, slow4, fast4}},
      {"code 4, polyphase ratio", 7, 8 * 1024, 1024, {slow4Poly, fast4Poly, slow4Poly}},
      {"code 16, tempo and pitch", 7, 8 * 1024, 1024, {voice, voiceDown, voice}},
      {"code 128, a longer ring", 7, 8 * 1024, 1024, {vari, variFar, vari}},
      {"code 2048, tempo and pitch", 7, 8 * 1024, 1024, {hq, hqFast, hq}},
      {"code 16, harmonizer voices", 7, 8 * 1024, 1024, {voice, harmonized, voice, harmonized}},
      {"code 512, frame quality", 7, 8 * 1024, 1024, {markers, markersRough, markers}},
      {"code change", 7, 8 * 1024, 1024, {slow4, hq, voice, slicing, slow4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The object's source: longer than the pass, as a stretch reads ahead.
    const std::vector<float> signal = LoopSignal(6 * c.frames);
    ActiveRecordPools pools;
    LoopedChain chain(c.format, signal);
    chain.Set(c.passes[0]);
    ASSERT_TRUE(chain.GlobalStart());
    for (size_t p = 0; p < c.passes.size(); ++p) {
      chain.Set(c.passes[p]);
      const std::vector<uint8_t> pass = chain.Pass(c.frames, c.block);
      const std::vector<uint8_t> fresh = FreshPass(c.format, signal, c.passes[p], c.frames, c.block);
      EXPECT_GT(Sounding(fresh), static_cast<int64_t>(fresh.size() / 4)) << "pass " << p + 1;
      EXPECT_TRUE(pass == fresh) << "pass " << p + 1;
    }
  }
}

TEST(TempoLoopReview, APassStoppedHalfWayLeavesNothingForTheNextRun) {
  // Play stops inside a pass (the local stop of a chain halfway through its
  // object, or the transport's stop with its global stop) and starts again
  // at the object's start: the new run sounds as a fresh one.
  const PassSettings rows[] = {{2, 0.8f, 2.0f, 24}, {4, 0.8f, 3.0f}, {7, 1.5f, 0.0f}, {8, 0.8f, 2.0f}};
  constexpr int32_t kFrames = 10 * 1024, kBlock = 1024;
  const std::vector<float> signal = LoopSignal(kFrames);
  for (const PassSettings& s : rows) {
    SCOPED_TRACE(s.algorithm);
    const std::vector<uint8_t> fresh = FreshPass(7, signal, s, kFrames, kBlock);
    for (const bool globalStop : {false, true}) {
      SCOPED_TRACE(globalStop ? "global stop" : "local stop");
      ActiveRecordPools pools;
      LoopedChain chain(7, signal);
      chain.Set(s);
      ASSERT_TRUE(chain.GlobalStart());
      (void)chain.Pass(kFrames, kBlock);
      // Half a pass (a block cut in the middle too), then the stop.
      (void)chain.Pass(kFrames / 2 + 300, kBlock, !globalStop);
      if (globalStop) {
        chain.GlobalStop();
        ASSERT_TRUE(chain.GlobalStart());
      }
      EXPECT_TRUE(chain.Pass(kFrames, kBlock) == fresh);
      EXPECT_TRUE(chain.Pass(kFrames, kBlock) == fresh);
    }
  }
}

TEST(TempoLoopReview, SegmentsThatFindEverySlotBusyNeitherHangNorLeaveHoles) {
  // The multi-process mode starts each segment in a slot of its own. With
  // every slot held, a new segment first has the running ones carried to
  // the block end; it must get a slot when one of them ends there, be left
  // out (traced) when none does, and never wait for a slot that cannot come
  // free. Each row runs on its own thread under a watchdog.
  struct Case {
    int64_t heldEnd;    // where the segments holding every slot end (source frames)
    int64_t blockEnd;
    int expected;
    int32_t skipped;
  } cases[] = {
      {600, 4000, kGrainAdded, 0},            // held ones end inside the block: room for all
      {1000000, 4000, kNoFreeSlot, 3},        // held past the block: the new ones (three) are left out
      {3990, 4000, kGrainAdded, 0},           // held to just before the block end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heldEnd);
    // A detached thread: a row that hangs fails here instead of holding the
    // whole run (a future's destructor would wait for it).
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([c, done] {
      GrainProcessor grains;
      EXPECT_TRUE(grains.Configure(800, 44100, 4000, 0));
      std::vector<float> source = tone_test::Tone(440.0, 44100, 2000000, 0.3f);
      struct Reader {
        static int32_t Read(void* user, float* destination, int64_t pos, int32_t n) {
          const auto* s = static_cast<const std::vector<float>*>(user);
          for (int32_t i = 0; i < n; ++i) {
            const int64_t p = pos + i;
            const bool inside = p >= 0 && 2 * p + 1 < static_cast<int64_t>(s->size());
            destination[2 * i] = inside ? (*s)[static_cast<size_t>(2 * p)] : 0.0f;
            destination[2 * i + 1] = inside ? (*s)[static_cast<size_t>(2 * p + 1)] : 0.0f;
          }
          return n;
        }
      };
      SliceScratch scratch;
      EXPECT_TRUE(scratch.Reserve(4000));
      ProcessSlots slots;
      slots.InitProcessSlots(ProcessSlot{});
      for (int i = 0; i < kProcessSlotCount; ++i) {
        ProcessSlotStart start;
        start.segmentStart = start.firstPosition = 0;
        start.segmentEnd = start.limit = c.heldEnd;
        start.outputEnd = c.heldEnd;
        start.kind = kSubProcessKind;
        start.grainLength = 200;
        const int index = slots.AllocProcessSlot();
        EXPECT_TRUE(slots.StartProcessSlot(index, start));
        slots.slot(index).restart = true;
      }
      // Two positions inside the block: two new segments.
      std::vector<int64_t> positions = {1000, 2000, 0};
      MultiProcessJob job;
      job.slice.grains = &grains;
      job.slice.source = GrainSource{&source, &Reader::Read};
      job.slice.scratch = &scratch;
      job.slice.ratio = 1.0;
      job.slice.grainLength = 200;
      job.positions = positions.data();
      job.count = static_cast<int32_t>(positions.size());
      job.longGrain = 400;
      job.shortGrain = 200;
      MultiProcessState state;
      const int result = MultiProcessBlock(job, slots, &state, c.blockEnd, true);
      EXPECT_EQ(result, c.expected);
      EXPECT_EQ(state.skipped, c.skipped);
      if (c.expected == kNoFreeSlot) {
        EXPECT_STREQ(rx::LastDiagnosticTrace(), "Alle Prozesse belegt");
      }
      done->set_value();
    }).detach();
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the slot wait hangs";
  }
}

TEST(TempoLoopReview, DenseBeatsFillEverySlotWithoutAHoleInTheStretch) {
  // Beats a few frames apart cut the beat code's stream into segments
  // shorter than a lay step, up to the last process slot: the stretch has
  // no hole, and blocks of any size give the same output.
  const int64_t frames = 44100;
  const std::vector<float> in = tone_test::Tone(440.0, 44100, frames, 0.4f);
  for (const int32_t spacing : {6, 12, 200}) {
    SCOPED_TRACE(spacing);
    std::vector<int64_t> beats;
    for (int64_t b = spacing; b < frames; b += spacing) beats.push_back(b);
    TempoPitchJob job;
    job.code = kStretchFollowMarkers;
    job.tempo = 0.8f;
    job.sampleRate = 44100;
    const int64_t length = StretchedLength(job.code, frames, 0.8f);
    std::vector<float> whole(static_cast<size_t>(2 * length)), small(static_cast<size_t>(2 * length));
    ASSERT_TRUE(StretchInterleaved(in.data(), frames, 44100, job, whole.data(), length, 4096, beats.data(),
                                   static_cast<int32_t>(beats.size())));
    ASSERT_TRUE(StretchInterleaved(in.data(), frames, 44100, job, small.data(), length, 300, beats.data(),
                                   static_cast<int32_t>(beats.size())));
    EXPECT_TRUE(whole == small);
    // A 440 Hz tone crosses zero every 50 frames: 20 quiet frames in a row
    // are a hole.
    int64_t longestQuiet = 0, run = 0;
    for (int64_t i = 2000; i < length - 4000; ++i) {
      run = std::fabs(whole[2 * i]) < 1e-3f && std::fabs(whole[2 * i + 1]) < 1e-3f ? run + 1 : 0;
      longestQuiet = std::max(longestQuiet, run);
    }
    EXPECT_LT(longestQuiet, 20);
  }
}
