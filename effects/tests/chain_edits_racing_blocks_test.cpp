// The settings thread edits a playing chain through the rack's own calls
// (controls turned, a member inserted and removed, a member's edit copy
// opened, turned and cancelled) while the audio thread runs its blocks:
// no block waits, allocates or frees, and every block sounds exactly as if
// each edit had been made between two blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "effects/declick/declick_chain.h"
#include "effects/framework/block_release.h"
#include "effects/framework/chain_block_epoch.h"
#include "effects/framework/effect_factory.h"
#include "effects/services/chain_edit_copies.h"
#include "effects/simple/register_simple_effects.h"
#include "engine/playback/effects_playback_thread.h"
#include "platform/testing/realtime_scope.h"
#include "noisy_music.h"
#include "playing_chain.h"
#include "test_effects.h"

using rx::testing::RealtimeScope;

namespace {

constexpr int kEditKinds = 12;

CAudioEffect* MakeDeclickChain() {
  auto* chain = new CDeclickDecrackChain(nullptr);
  chain->Declicker()->SetOn(true);
  chain->Declicker()->SetParameterValueById(0, 0.7f);
  return chain;
}

// A short delay, so that a change of the echo's level is heard within a few
// blocks: with its default second a change reached the output some fifty
// blocks later, after several more edits, and the search for the placement
// that explains the race ran out of replays before it found it.
CAudioEffect* MakeEcho() {
  CAudioEffect* echo = CreateAudioEffect(45);
  if (echo) echo->SetParameterValueById(1, 400.0f);
  return echo;
}

// Audible from the start, so that the chain plays it from its first block.
CAudioEffect* MakeEqualizer() {
  CAudioEffect* eq = CreateAudioEffect(102);
  if (eq) eq->SetParameterValueById(0, -3.0f);
  return eq;
}

// A control's value k steps along its range (of kEditKinds).
float Along(CAudioEffect* e, int index, int k) {
  float lo = 0, hi = 1, def = 0;
  if (!e->GetParameterRange(index, &lo, &hi, &def)) return 0.0f;
  return lo + (hi - lo) * static_cast<float>(k % 7 + 1) / 8.0f;
}

// A playing chain of an echo, a parametric equalizer, a reverb, a nested
// declick chain, a filter and a compressor (the members before the declick
// chain run in its pieces), and the edits the rack makes to it, numbered:
// edit i is the same change whichever chain it is made on.
constexpr int kRigMembers = 6;
struct Rig {
  CAudioEffect* echo = MakeEcho();
  CAudioEffect* equalizer = MakeEqualizer();
  CAudioEffect* reverb = CreateAudioEffect(22);
  CAudioEffect* declick = MakeDeclickChain();
  CAudioEffect* filter = CreateAudioEffect(124);
  CAudioEffect* compressor = CreateAudioEffect(81);
  PlayingChain play{std::vector<CAudioEffect*>{echo, equalizer, reverb, declick, filter, compressor}};
  CAudioEffect* extra = nullptr;  // an inserted member, held to remove it by
  CAudioEffect* copy = nullptr;   // an edit copy of the compressor while open

  ~Rig() {
    if (copy) compressor = copy->CancelEditCopy(nullptr);
    if (extra) {
      (void)play.Chain()->RemoveEffect(extra, true);
      extra->Release();
    }
  }

  // False when the edit failed.
  bool Apply(int i) {
    const int k = i / kEditKinds;
    switch (i % kEditKinds) {
      case 0:
        echo->SetParameterValue(0, Along(echo, 0, k));
        return true;
      case 1:
        filter->SetParameterValue(0, Along(filter, 0, k));
        return true;
      case 2:
        extra = CreateAudioEffect(101);
        if (!extra) return false;
        extra->ApplyPreset(1 + k % 3, 0);
        extra->SetOn(true);
        extra->AddReference();
        return play.Chain()->InsertEffect(extra, echo, true, nullptr) >= 0;
      case 3: {
        const bool removed = play.Chain()->RemoveEffect(extra, true) >= 0;
        extra->Release();
        extra = nullptr;
        return removed;
      }
      case 4:
        copy = rx::effects::BeginMemberEditCopy(compressor, play.Chain());
        return copy != nullptr;
      case 5:
        copy->SetParameterValue(0, Along(copy, 0, k));
        return true;
      case 6: {
        CAudioEffect* back = copy->CancelEditCopy(nullptr);
        copy = nullptr;
        if (!back) return false;
        compressor = back;
        return true;
      }
      case 7:
        compressor->SetParameterValue(1, Along(compressor, 1, k));
        return true;
      case 8: {
        // The gate, on and off in turn.
        float lo = 0, hi = 0, def = 0;
        if (!compressor->GetParameterRangeById(5, &lo, &hi, &def)) return false;
        compressor->SetParameterValueById(5, k % 2 == 0 ? lo + 0.25f * (hi - lo) : lo);
        return true;
      }
      case 9:
        equalizer->SetParameterValueById(0, k % 2 == 0 ? 4.5f : -7.5f);  // never 0 dB: it stays heard
        return true;
      case 10:
        equalizer->SetParameterValueById(30, k % 2 == 0 ? 9.0f : -6.0f);  // the 1 kHz band
        return true;
      default:
        // The vintage lines and the room engine in turn.
        reverb->SetParameterValueById(5, k % 2 == 0 ? 0.0f : 1.0f);
        return true;
    }
  }
};

class ChainEditsRacingBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSimpleEffects();
    (void)DrainBlockReleases();
  }
  FactoryBindingsGuard bindings_;
};

// The settings thread makes `edits` edits on `rig`, each after the audio
// thread ran `gap` blocks since the last, free to overlap any part of a
// block; the audio thread runs blocks of `frames` over `input` (round and
// round) until the edits are made and a few blocks more, and adds up what
// each block broke of its rules.
struct Race {
  int64_t blocks = 0;
  int failedEdits = 0;
  int failedBlocks = 0;
  uint64_t allocations = 0, waits = 0, frees = 0, mutexLocks = 0;
};

Race RunRace(Rig* rig, const std::vector<float>& input, int32_t frames, int edits, int gap) {
  Race race;
  std::atomic<int> done{0};
  std::atomic<int64_t> blocksRun{0};
  std::atomic<int> failed{0};
  std::thread ui([&] {
    for (int i = 0; i < edits; ++i) {
      const int64_t at = blocksRun.load() + gap;
      // Bounded in time, so a stuck audio thread shows as a failure, not a hang.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (blocksRun.load() < at && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      if (!rig->Apply(i)) ++failed;
      done.store(i + 1);
    }
  });
  const int32_t total = static_cast<int32_t>(input.size() / 2);
  std::vector<float> io(2 * static_cast<size_t>(frames));
  int64_t tail = -1;
  for (int64_t b = 0; b < 4000000; ++b) {
    if (tail < 0 && done.load() == edits) tail = b + 4;
    if (tail >= 0 && b >= tail) break;
    const size_t at = 2 * static_cast<size_t>((b * frames) % (total - frames + 1));
    std::copy(input.begin() + static_cast<std::ptrdiff_t>(at),
              input.begin() + static_cast<std::ptrdiff_t>(at + io.size()), io.begin());
    {
      RealtimeScope rt;
      if (rig->play.Block(io.data(), frames) < 0) ++race.failedBlocks;
      race.allocations += rt.Allocations();
      race.waits += rt.LockWaits();
      race.frees += rt.Frees();
      race.mutexLocks += rt.MutexLocks();
    }
    race.blocks = b + 1;
    blocksRun.store(b + 1);
  }
  ui.join();
  race.failedEdits = failed.load();
  return race;
}

// Edits made while a block runs, one at a time: the settings thread starts
// edit i as soon as a block has begun, and the audio thread starts no block
// before the edit is made. So edit i overlaps exactly block `during[i]`,
// which heard it whole or not at all, and every later block hears it.
struct PacedRace {
  std::vector<std::vector<float>> out;  // every block's output
  std::vector<size_t> during;           // the block each edit overlapped
  int failedEdits = 0;
  int failedBlocks = 0;
};

PacedRace RunPacedRace(Rig* rig, const std::vector<float>& input, int32_t frames, int edits) {
  PacedRace race;
  race.during.assign(static_cast<size_t>(edits), 0);
  std::atomic<int64_t> started{-1};
  std::atomic<int> begun{0}, done{0}, failed{0};
  std::thread ui([&] {
    int64_t last = -1;
    for (int i = 0; i < edits; ++i) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (started.load() <= last && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      // Announced before the block is read: a block announced later waits
      // for the edit, so the edit is heard in the block read or the next.
      begun.store(i + 1);
      last = started.load();
      race.during[static_cast<size_t>(i)] = static_cast<size_t>(last);
      if (!rig->Apply(i)) ++failed;
      done.store(i + 1);
    }
  });
  const int32_t total = static_cast<int32_t>(input.size() / 2);
  std::vector<float> io(2 * static_cast<size_t>(frames));
  int64_t tail = -1;
  for (int64_t b = 0; b < 4000000; ++b) {
    // The block is announced before the check: an edit that reads an
    // older block began before the check or is waited for by it.
    started.store(b);
    // Between blocks: an edit under way is made before the next begins.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (done.load() != begun.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    if (tail < 0 && done.load() == edits) tail = b + 3;
    if (tail >= 0 && b >= tail) break;
    const size_t at = 2 * static_cast<size_t>((b * frames) % (total - frames + 1));
    std::copy(input.begin() + static_cast<std::ptrdiff_t>(at),
              input.begin() + static_cast<std::ptrdiff_t>(at + io.size()), io.begin());
    if (rig->play.Block(io.data(), frames) < 0) ++race.failedBlocks;
    race.out.push_back(io);
  }
  ui.join();
  race.failedEdits = failed.load();
  return race;
}

// The blocks of a fresh rig fed as the race fed its own, up to block
// `upto`, with edit i made between blocks: before block during[i] when
// heard[i], else after it. Whether each block's output equals the race's.
bool ReplayMatches(const PacedRace& race, const std::vector<bool>& heard, size_t upto,
                   const std::vector<float>& input, int32_t frames) {
  Rig rig;
  if (!rig.play.Prepared()) return false;
  const int32_t total = static_cast<int32_t>(input.size() / 2);
  std::vector<float> io(2 * static_cast<size_t>(frames));
  size_t applied = 0;
  for (size_t b = 0; b <= upto && b < race.out.size(); ++b) {
    while (applied < heard.size() &&
           (race.during[applied] < b || (race.during[applied] == b && heard[applied])))
      if (!rig.Apply(static_cast<int>(applied++))) return false;
    const size_t at = 2 * static_cast<size_t>((static_cast<int64_t>(b) * frames) % (total - frames + 1));
    std::copy(input.begin() + static_cast<std::ptrdiff_t>(at),
              input.begin() + static_cast<std::ptrdiff_t>(at + io.size()), io.begin());
    if (rig.play.Block(io.data(), frames) < 0) return false;
    if (std::memcmp(io.data(), race.out[b].data(), io.size() * sizeof(float)) != 0) return false;
  }
  return true;
}

// Whether some choice, for each edit from `e` on, of hearing it in the
// block it overlapped or from the next one reproduces the race's output
// (an edit that leaves its block's output alike either way is settled by
// the blocks after). `budget` bounds the replays.
bool Explain(const PacedRace& race, std::vector<bool>* heard, size_t e, const std::vector<float>& input,
             int32_t frames, int* budget) {
  if (e == heard->size()) return ReplayMatches(race, *heard, race.out.size(), input, frames);
  // Up to the block before the next edit's: what this edit alone decides.
  const size_t upto = e + 1 < heard->size() ? race.during[e + 1] - 1 : race.out.size();
  for (bool h : {false, true}) {
    if (--*budget < 0) return false;
    (*heard)[e] = h;
    if (ReplayMatches(race, *heard, upto, input, frames) && Explain(race, heard, e + 1, input, frames, budget))
      return true;
  }
  return false;
}

const int32_t kBlockSizes[] = {1, 441, 4000, 16384};

// Every block of the race keeps the audio thread's rules while the edits
// race it, at one frame, odd blocks and the largest; no block fails or is
// kept out by an edit, and no edit fails; both on a mix's thread and on
// the playback thread (whose reads of a chain's list count as its blocks').
TEST_F(ChainEditsRacingBlocks, NoBlockWaitsAllocatesOrFrees) {
  for (bool playbackThread : {false, true}) {
    for (int32_t frames : kBlockSizes) {
      SCOPED_TRACE(testing::Message() << "blocks of " << frames << (playbackThread ? ", the playback thread" : ""));
      SetPlaybackThreadId(playbackThread ? std::this_thread::get_id() : std::thread::id());
      struct Unmark {
        ~Unmark() { SetPlaybackThreadId(std::thread::id()); }
      } unmark;
      Rig rig;
      ASSERT_TRUE(rig.play.Prepared());
      const std::vector<float> input = NoisyMusic(std::max(frames, 8192), 17);
      const Race race = RunRace(&rig, input, frames, 6 * kEditKinds, frames == 1 ? 64 : 1);
      EXPECT_EQ(race.failedEdits, 0);
      EXPECT_EQ(race.failedBlocks, 0);
      EXPECT_EQ(race.allocations, 0u);
      EXPECT_EQ(race.waits, 0u);
      EXPECT_EQ(race.frees, 0u);
      EXPECT_EQ(race.mutexLocks, 0u);
      EXPECT_EQ(rig.play.PassedBy(), 0);
      EXPECT_EQ(rig.play.Chain()->GetMemberCount(), kRigMembers);
      RecordProperty("blocks_of_" + std::to_string(frames) + (playbackThread ? "_playback" : ""),
                     std::to_string(race.blocks) + " blocks, " + std::to_string(race.allocations) +
                         " allocations, " + std::to_string(race.waits) + " waits, " + std::to_string(race.frees) +
                         " frees");
    }
  }
}

// The race's output equals, block for block, that of the same edits made
// between blocks: a block during which an edit was made plays it whole or
// not at all (never half an edit, never a member passed by dry), and every
// block after an edit plays it.
TEST_F(ChainEditsRacingBlocks, EachBlockSoundsAsIfEveryEditFellBetweenBlocks) {
  for (int32_t frames : kBlockSizes) {
    SCOPED_TRACE(testing::Message() << "blocks of " << frames);
    const std::vector<float> input = NoisyMusic(std::max(frames, 8192), 23);
    PacedRace race;
    {
      Rig rig;
      ASSERT_TRUE(rig.play.Prepared());
      race = RunPacedRace(&rig, input, frames, 3 * kEditKinds);
      ASSERT_EQ(race.failedEdits, 0);
      ASSERT_EQ(race.failedBlocks, 0);
      EXPECT_EQ(rig.play.PassedBy(), 0);
    }
    std::vector<bool> heard(race.during.size(), false);
    // Bounds the effort only: edits that leave their block alike either way
    // double the placements tried each time a later block asks again.
    int budget = 16000;
    EXPECT_TRUE(Explain(race, &heard, 0, input, frames, &budget))
        << (budget < 0 ? "the search ran out of replays before a block-boundary placement of the edits gave the race's "
                       : "no block-boundary placement of the edits gives the race's ")
        << race.out.size() << " blocks";
  }
}

// A member run in two pieces within one chain block (a later member pulls
// its input in pieces of its own), with a control turned between the
// pieces: the second piece plays the settings of the first, and the change
// is heard from the next block on, exactly as if it had come after the
// block. Echoes read their controls, compressors their gate, equalizers
// their volume and bands, reverbs their engine switch and dry mix, and the
// filters and compressors take their designs at each piece.
TEST_F(ChainEditsRacingBlocks, AChangeBetweenTwoPiecesOfABlockWaitsForTheNextBlock) {
  struct PieceCase {
    const char* what;
    AudioEffectId id;
    std::function<void(CAudioEffect*)> setUp;  // before play
    std::function<void(CAudioEffect*)> change;
  };
  auto byId = [](int32_t id, float value) {
    return [id, value](CAudioEffect* e) { e->SetParameterValueById(id, value); };
  };
  const PieceCase cases[] = {
      // A short delay, for the echoes to sound within the blocks.
      {"echo level", 45, byId(1, 400.0f), byId(0, 0.9f)},
      {"echo delay", 45, byId(1, 400.0f), byId(1, 800.0f)},
      {"compressor gate", 81, byId(5, -1.0f), byId(5, -100.0f)},
      {"compressor ratio", 81, byId(0, 2.0f), byId(0, 8.0f)},
      {"filter centre", 124, byId(0, 2.0f), byId(0, 3.5f)},
      {"parametric EQ volume", 102, byId(0, -6.0f), byId(0, 4.0f)},
      {"parametric EQ band", 102, byId(30, 6.0f), byId(30, -9.0f)},
      {"reverb engine switch", 22, byId(5, 1.0f), byId(5, 0.0f)},
      {"reverb full dry mix", 22, byId(5, 0.0f), byId(4, 1.0f)},
  };
  constexpr int32_t kPiece = 4096;
  for (const PieceCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Three runs of the same member: the change between the pieces, after
    // the block, and never.
    enum When { kBetweenPieces, kAfterBlock, kNever };
    std::vector<float> out[3];
    for (When when : {kBetweenPieces, kAfterBlock, kNever}) {
      CAudioEffect* e = CreateAudioEffect(c.id);
      ASSERT_NE(e, nullptr);
      c.setUp(e);
      PlayingChain play(e);
      ASSERT_TRUE(play.Prepared());
      out[when] = NoisyMusic(4 * kPiece, 31);
      uint8_t* at = reinterpret_cast<uint8_t*>(out[when].data());
      const int32_t pieceBytes = kPiece * 8;
      for (int block = 0; block < 2; ++block) {
        const rx::effects::ChainBlockScope scope;
        ASSERT_GE(e->ProcessBlock(at, pieceBytes, nullptr), 0);
        if (block == 0 && when == kBetweenPieces) c.change(e);
        ASSERT_GE(e->ProcessBlock(at + pieceBytes, pieceBytes, nullptr), 0);
        if (block == 0 && when == kAfterBlock) c.change(e);
        at += 2 * pieceBytes;
      }
    }
    EXPECT_EQ(out[kBetweenPieces], out[kAfterBlock]);
    // The change is heard at all, in the second block.
    EXPECT_NE(out[kAfterBlock], out[kNever]);
  }
}

}  // namespace
