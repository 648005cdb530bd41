// The settings side of a playing real-time chain (look-ups, walks over the
// members, switches, engines started in play, members inserted and
// removed) against the blocks the playback thread runs at the same time:
// the blocks never wait for the settings side, never allocate and never
// fail, and the settings side's changes reach the blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <thread>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/effect_factory.h"
#include "effects/simple/register_simple_effects.h"
#include "engine/mixing/mix_chains.h"
#include "engine/services/mix_state.h"
#include "engine/playback/effects_playback_thread.h"
#include "platform/testing/realtime_scope.h"
#include "test_effects.h"

namespace {

// What the playback thread met.
struct Played {
  std::atomic<uint64_t> blocks{0}, allocations{0}, waits{0}, failures{0}, notNumbers{0};
  std::atomic<float> lastPeak{0.0f};
};

// Runs blocks of `frames` stereo float frames through `chain` on a thread of
// its own until stopped.
class Player {
 public:
  Player(CAudioEffChain* chain, int32_t frames) : chain_(chain), frames_(frames), thread_([this] { Run(); }) {}
  ~Player() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Returns once `count` more blocks ran.
  void AwaitBlocks(uint64_t count) const {
    const uint64_t from = played_.blocks.load();
    while (played_.blocks.load() < from + count) std::this_thread::yield();
  }
  const Played& played() const { return played_; }

 private:
  void Run() {
    std::vector<float> io(2 * static_cast<size_t>(frames_));
    uint64_t n = 0;
    while (!stop_.load()) {
      for (int32_t i = 0; i < frames_; ++i)
        io[2 * i] = io[2 * i + 1] = 0.25f + 0.1f * static_cast<float>(std::sin(0.03 * static_cast<double>(n + i)));
      n += static_cast<uint64_t>(frames_);
      rx::testing::RealtimeScope rt;
      if (chain_->ProcessAsynch(reinterpret_cast<uint8_t*>(io.data()), frames_ * 8, -1, nullptr, nullptr, nullptr) < 0)
        played_.failures.fetch_add(1);
      played_.allocations.fetch_add(rt.Allocations());
      played_.waits.fetch_add(rt.LockWaits());
      float peak = 0.0f;
      for (float v : io) {
        if (!std::isfinite(v)) {
          played_.notNumbers.fetch_add(1);
          break;
        }
        peak = std::max(peak, std::fabs(v));
      }
      played_.lastPeak.store(peak);
      played_.blocks.fetch_add(1);
    }
  }

  CAudioEffChain* chain_;
  int32_t frames_;
  std::atomic<bool> stop_{false};
  Played played_;
  std::thread thread_;
};

// The block sizes the mix may hand a chain.
std::vector<int32_t> BlockSizes() { return {1, 441, GetPlayBufferSize(), 16384}; }

TAFXStreamInfo RealtimeStream() {
  TAFXStreamInfo info;
  rx::InitEffectStreamInfoRealtime(&info, nullptr);
  info.sampleRate = 44100;
  return info;
}

class ChainSettingsSide : public ::testing::Test {
 protected:
  void SetUp() override { RegisterSimpleEffects(); }
  FactoryBindingsGuard bindings_;
};

// A member that notes whether the thread starting or stopping it held its
// chain's block lock, and how often it was started and stopped in play.
class ProbeEffect : public GainEffect {
 public:
  explicit ProbeEffect(float gain, AudioEffectId id = 81) : GainEffect(gain) { SetEffectIdField(id); }
  int OnGlobalPlayStart() override {
    Note();
    return 0;
  }
  int OnLocalPlayStart() override {
    Note();
    ++starts;
    Enter();
    if (slowStartMs > 0) {
      startBegun = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(slowStartMs));
    }
    Leave();
    return 0;
  }
  int OnLocalPlayStop() override {
    Note();
    ++stops;
    Enter();
    Leave();
    return 0;
  }
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers) override {
    Enter();
    const int r = GainEffect::ProcessBlock(buffer, bytes, buffers);
    Leave();
    return r;
  }
  void OnReset() override {
    Note();
    ++resets;
  }
  void Note() {
    if (chain && chain->HoldsBlockLock()) ++underBlockLock;
  }
  // Counts how many engine starts, stops and blocks run at once.
  void Enter() {
    const int now = ++inside;
    int seen = mostInside.load();
    while (now > seen && !mostInside.compare_exchange_weak(seen, now)) {
    }
  }
  void Leave() { --inside; }
  CAudioEffChain* chain = nullptr;
  int slowStartMs = 0;  // an engine start that takes this long
  std::atomic<bool> startBegun{false};
  std::atomic<int> underBlockLock{0}, starts{0}, stops{0}, resets{0}, inside{0}, mostInside{0};
};

// A new chain of the given members, each switched on and, with `hold`,
// kept by a reference of the caller's (looked at after the chain let it
// go). Null when a member was refused.
CAudioEffChain* ChainOfProbes(std::initializer_list<ProbeEffect*> members, bool hold) {
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  if (chain == nullptr) return nullptr;
  for (ProbeEffect* e : members) {
    e->chain = chain;
    if (hold) e->AddReference();
    e->SetOn(true);
    if (chain->AppendEffect(e) != 0) {
      chain->Release();
      return nullptr;
    }
  }
  return chain;
}

// Equaliser, echo, reverb and a member that is off when play starts: while
// blocks run, the settings side walks and searches the members, bypasses
// the echo, switches the reverb off and on, sets its values and switches
// the last member on, which starts its engine in play.
TEST_F(ChainSettingsSide, NoBlockWaitsForTheLookUpsSwitchesOrEngineStartsOfTheSettingsSide) {
  for (int32_t frames : BlockSizes()) {
    SCOPED_TRACE(::testing::Message() << frames << " frames a block");
    const TAFXStreamInfo info = RealtimeStream();
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain, nullptr);
    for (AudioEffectId id : {101, 46, 22}) {
      CAudioEffect* e = CreateAudioEffect(id, &info, 0);
      ASSERT_NE(e, nullptr) << id;
      e->SetOn(true);
      ASSERT_EQ(chain->AppendEffect(e), 0) << id;
    }
    auto* late = new ProbeEffect(0.5f);
    late->chain = chain;
    ASSERT_EQ(chain->AppendEffect(late), 0);
    chain->SetOn(true);
    late->SetOn(false);
    rx::PrepareChainForStream(chain, &info);
    ASSERT_TRUE(chain->HasFlag(EFFECT_LOCAL_PLAYING));
    CAudioEffect* const echo = chain->MemberAt(1);
    CAudioEffect* const reverb = chain->MemberAt(2);
    ASSERT_FALSE(late->HasFlag(EFFECT_ENGINE_RUNNING));
    float lo = 0, hi = 0, def = 0;
    const int32_t reverbValue = reverb->GetParameterId(0);
    ASSERT_TRUE(reverb->GetParameterRangeById(reverbValue, &lo, &hi, &def));

    Player player(chain, frames);
    player.AwaitBlocks(2);
    int walked = 0;
    const uint64_t blocksBefore = player.played().blocks.load();
    for (int round = 0; round < 400 || player.played().blocks.load() < blocksBefore + 64; ++round) {
      for (int i = 0; i < chain->GetMemberCount(); ++i) walked += chain->MemberAt(i) != nullptr;
      {
        MemberLockScope members(chain);
        for (CAudioEffect* m = chain->FindEffect(4, 0x40); m; m = chain->FindNextEffect(4, 0x40)) walked += m->IsOn();
      }
      EXPECT_EQ(chain->FindEffect(22, 0x40), reverb);
      walked += chain->IsOn(1) + chain->IsBypassed(1) + chain->HasAudibleSetting(0);
      echo->SetBypass(round % 2 == 0);
      reverb->SetOn(round % 3 != 0);
      reverb->SetParameterValueById(reverbValue, round % 2 ? lo : hi);
      if (round == 7) late->SetOn(true);
    }
    echo->SetBypass(false);
    reverb->SetOn(true);
    player.AwaitBlocks(3);
    player.Stop();
    const Played& played = player.played();
    EXPECT_GT(walked, 0);
    EXPECT_EQ(played.waits.load(), 0u);
    EXPECT_EQ(played.allocations.load(), 0u);
    EXPECT_EQ(played.failures.load(), 0u);
    EXPECT_EQ(played.notNumbers.load(), 0u);
    // The member switched on in play runs: its engine was started by the
    // settings side, without the blocks' lock, not left for a block.
    EXPECT_TRUE(late->IsOn());
    EXPECT_TRUE(late->HasFlag(EFFECT_ENGINE_RUNNING));
    EXPECT_EQ(late->starts.load(), 1);
    EXPECT_EQ(late->underBlockLock.load(), 0);
    EXPECT_TRUE(reverb->HasFlag(EFFECT_ENGINE_RUNNING));
    rx::StopChainPlay(chain, 0);
    chain->Release();
  }
}

// In play a member inserted is started, and a member removed stopped,
// without the chain's block lock; the members that were there play on
// (never stopped and started again), and the blocks play the new member in
// its place and leave it out once it is gone.
TEST_F(ChainSettingsSide, InsertAndRemoveInPlayStartAndStopOffTheBlockLockAndTheOthersPlayOn) {
  for (int32_t frames : BlockSizes()) {
    SCOPED_TRACE(::testing::Message() << frames << " frames a block");
    const TAFXStreamInfo info = RealtimeStream();
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain, nullptr);
    auto* first = new ProbeEffect(1.0f);
    auto* last = new ProbeEffect(0.5f);
    for (ProbeEffect* e : {first, last}) {
      e->chain = chain;
      e->SetOn(true);
      ASSERT_EQ(chain->AppendEffect(e), 0);
    }
    chain->SetOn(true);
    rx::PrepareChainForStream(chain, &info);
    ASSERT_TRUE(chain->HasFlag(EFFECT_LOCAL_PLAYING));
    ASSERT_TRUE(first->HasFlag(EFFECT_ENGINE_RUNNING));
    const int firstStarts = first->starts.load(), firstStops = first->stops.load();
    const int lastStops = last->stops.load(), firstUnderLock = first->underBlockLock.load();

    Player player(chain, frames);
    player.AwaitBlocks(3);
    EXPECT_GT(player.played().lastPeak.load(), 0.05f);
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(::testing::Message() << "round " << round);
      // A silencing member in front: the blocks after the insert are silent.
      auto* mute = new ProbeEffect(0.0f);
      mute->chain = chain;
      mute->AddReference();  // looked at after the chain let it go
      mute->SetOn(true);
      ASSERT_EQ(chain->InsertEffect(mute, first, false, nullptr), 0);
      EXPECT_EQ(chain->MemberAt(0), mute);
      EXPECT_TRUE(mute->HasFlag(EFFECT_ENGINE_RUNNING));
      // Every block that began after the insert plays the new member.
      player.AwaitBlocks(2);
      EXPECT_EQ(player.played().lastPeak.load(), 0.0f);
      ASSERT_EQ(chain->RemoveEffect(mute, true), 0);
      EXPECT_EQ(chain->GetMemberCount(), 2);
      EXPECT_EQ(chain->MemberAt(0), first);
      EXPECT_FALSE(mute->HasFlag(EFFECT_ENGINE_RUNNING));
      EXPECT_FALSE(mute->HasFlag(EFFECT_PREPARED));
      EXPECT_EQ(mute->underBlockLock.load(), 0);
      EXPECT_GE(mute->starts.load(), 1);
      EXPECT_EQ(mute->stops.load(), 1);
      mute->Release();
      player.AwaitBlocks(2);
      EXPECT_GT(player.played().lastPeak.load(), 0.05f);
    }
    player.Stop();
    const Played& played = player.played();
    EXPECT_EQ(played.allocations.load(), 0u);
    EXPECT_EQ(played.failures.load(), 0u);
    EXPECT_EQ(played.notNumbers.load(), 0u);
    // The members that were there played on throughout.
    EXPECT_EQ(first->starts.load(), firstStarts);
    EXPECT_EQ(first->stops.load(), firstStops);
    EXPECT_EQ(first->underBlockLock.load(), firstUnderLock);
    EXPECT_EQ(last->stops.load(), lastStops);
    EXPECT_TRUE(last->HasFlag(EFFECT_ENGINE_RUNNING));
    rx::StopChainPlay(chain, 0);
    chain->Release();
  }
}

// A chain bypassed as a whole lets its blocks pass its last member by as
// bypassed; the blocks do that without the settings side's lock, so they
// play on while the settings side holds the member's, and the member's
// switch word is left as the settings side wrote it.
// With two members the last one pulls its input through the member before
// it, which the block passes by the same way.
TEST_F(ChainSettingsSide, ABypassedChainsBlocksPlayOnWhileTheSettingsSideHoldsItsLastMember) {
  for (int members : {1, 2})
    for (int32_t frames : {1, 441}) {
      SCOPED_TRACE(::testing::Message() << members << " members, " << frames << " frames a block");
      const TAFXStreamInfo info = RealtimeStream();
      CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
      ASSERT_NE(chain, nullptr);
      auto* probe = new ProbeEffect(0.5f);
      probe->chain = chain;
      probe->SetOn(true);
      ASSERT_EQ(chain->AppendEffect(probe), 0);
      if (members == 2) {
        auto* last = new ProbeEffect(0.5f);
        last->chain = chain;
        last->SetOn(true);
        ASSERT_EQ(chain->AppendEffect(last), 0);
      }
      chain->SetOn(true);
      chain->SetBypass(true, 1);
      ASSERT_TRUE(chain->IsBypassed(0));
      rx::PrepareChainForStream(chain, &info);
      const uint32_t word = probe->GetSwitchFlags();
      Player player(chain, frames);
      player.AwaitBlocks(2);
      uint64_t during = 0;
      {
        SettingsLockScope settings(probe);
        const uint64_t from = player.played().blocks.load();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (player.played().blocks.load() < from + 3 && std::chrono::steady_clock::now() < until)
          std::this_thread::yield();
        during = player.played().blocks.load() - from;
        EXPECT_EQ(probe->GetSwitchFlags(), word);
      }
      EXPECT_GE(during, 3u);
      player.Stop();
      EXPECT_EQ(player.played().failures.load(), 0u);
      EXPECT_EQ(probe->GetSwitchFlags(), word);
      EXPECT_FALSE(probe->IsBypassed());
      rx::StopChainPlay(chain, 0);
      chain->Release();
    }
}

// A member switched off and on again in play, several times, with blocks
// running: its engine is never started twice nor stopped under the blocks'
// lock, and play stop stops it exactly once, whether it ends on or off.
TEST_F(ChainSettingsSide, SwitchedOffAndOnInPlayItsEngineStopsOnceAtPlayStop) {
  struct Case {
    int switches;  // off/on changes made in play
    bool endsOn;
  };
  for (const Case c : {Case{2, true}, Case{1, false}, Case{7, false}, Case{8, true}}) {
    SCOPED_TRACE(::testing::Message() << c.switches << " switches");
    const TAFXStreamInfo info = RealtimeStream();
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    ASSERT_NE(chain, nullptr);
    auto* probe = new ProbeEffect(0.5f);
    probe->chain = chain;
    probe->AddReference();  // looked at after the chain let it go
    probe->SetOn(true);
    ASSERT_EQ(chain->AppendEffect(probe), 0);
    chain->SetOn(true);
    rx::PrepareChainForStream(chain, &info);
    ASSERT_TRUE(probe->HasFlag(EFFECT_ENGINE_RUNNING));
    const int underLockAtStart = probe->underBlockLock.load();
    {
      Player player(chain, 441);
      player.AwaitBlocks(2);
      for (int i = 0; i < c.switches; ++i) {
        probe->SetOn(i % 2 == 1);
        player.AwaitBlocks(1);
      }
      EXPECT_EQ(probe->IsOn(), c.endsOn);
      player.AwaitBlocks(2);
      player.Stop();
      EXPECT_EQ(player.played().failures.load(), 0u);
      EXPECT_EQ(player.played().allocations.load(), 0u);
    }
    // Every start was matched by a stop before it, so at most one runs.
    EXPECT_LE(probe->starts.load() - probe->stops.load(), 1);
    EXPECT_EQ(probe->underBlockLock.load(), underLockAtStart);
    const int startsBefore = probe->starts.load(), stopsBefore = probe->stops.load();
    rx::StopChainPlay(chain, 0);
    EXPECT_FALSE(probe->HasFlag(EFFECT_ENGINE_RUNNING));
    EXPECT_FALSE(probe->HasFlag(EFFECT_LOCAL_PLAYING));
    EXPECT_EQ(probe->starts.load(), startsBefore);
    EXPECT_EQ(probe->starts.load(), probe->stops.load());
    EXPECT_LE(probe->stops.load() - stopsBefore, 1);
    chain->Release();
    probe->Release();
  }
}

// Switched on again in play, an effect starts afresh: the engine kept
// running since its switch-off (so that no block loses what it uses) is
// stopped between blocks and a new one started, so a reverb's old tail or
// a filter's old state never comes back. No block waits, allocates or
// fails for it.
TEST_F(ChainSettingsSide, SwitchedOnAgainInPlayTheEngineStartsAfresh) {
  const TAFXStreamInfo info = RealtimeStream();
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  ASSERT_NE(chain, nullptr);
  auto* probe = new ProbeEffect(0.5f);
  probe->chain = chain;
  probe->AddReference();
  probe->SetOn(true);
  ASSERT_EQ(chain->AppendEffect(probe), 0);
  chain->SetOn(true);
  rx::PrepareChainForStream(chain, &info);
  ASSERT_TRUE(probe->HasFlag(EFFECT_ENGINE_RUNNING));
  const int underLockAtStart = probe->underBlockLock.load();
  {
    Player player(chain, 441);
    player.AwaitBlocks(2);
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      const int starts = probe->starts.load(), stops = probe->stops.load();
      probe->SetOn(false);
      player.AwaitBlocks(2);
      EXPECT_EQ(probe->stops.load(), stops) << "stopped while a block may use it";
      probe->SetOn(true);
      player.AwaitBlocks(2);
      EXPECT_EQ(probe->stops.load(), stops + 1);
      EXPECT_EQ(probe->starts.load(), starts + 1) << "the old engine came back";
      EXPECT_TRUE(probe->HasFlag(EFFECT_ENGINE_RUNNING));
    }
    player.Stop();
    EXPECT_EQ(player.played().failures.load(), 0u);
    EXPECT_EQ(player.played().allocations.load(), 0u);
  }
  EXPECT_EQ(probe->underBlockLock.load(), underLockAtStart);
  rx::StopChainPlay(chain, 0);
  EXPECT_EQ(probe->starts.load(), probe->stops.load());
  chain->Release();
  probe->Release();
}

// The list changes other than insert and remove, and a reset of the whole
// chain, made while blocks run: the blocks' lock is held only while the
// list itself changes, so nothing is started, stopped or reset under it;
// the members that stay play on (never stopped and started again), those
// that go are stopped once and let go, and the blocks play the new list.
TEST_F(ChainSettingsSide, ListChangesInPlayKeepTheBlocksOutOnlyWhileTheListChanges) {
  // Members made by the factory (a list of ids asks whether each can be made).
  for (AudioEffectId id : {81, 84, 142})
    RegisterAudioEffectConstructor(id, [](AudioEffectId made, const TAFXStreamInfo*) -> CAudioEffect* {
      return new ProbeEffect(1.0f, made);
    });
  enum Member { kFirst, kQuiet, kTempo };
  struct Case {
    const char* what;
    std::function<void(CAudioEffChain*, ProbeEffect* const*)> change;
    std::vector<int> after;  // the members left, in order
    bool resets = false;
    bool idleQuiet = false;  // the quiet member made idle first
  };
  const Case cases[] = {
      {"reset", [](CAudioEffChain* c, ProbeEffect* const*) { c->Reset(); }, {kFirst, kQuiet, kTempo}, true},
      {"swap",
       [](CAudioEffChain* c, ProbeEffect* const* m) { EXPECT_EQ(c->SwapEffects(m[kFirst], m[kTempo]), 0); },
       {kTempo, kQuiet, kFirst}},
      {"remove all", [](CAudioEffChain* c, ProbeEffect* const*) { EXPECT_EQ(c->RemoveAllEffects(false), 0); }, {}},
      {"remove all but the tempo member",
       [](CAudioEffChain* c, ProbeEffect* const*) { EXPECT_EQ(c->RemoveAllEffects(true), 0); },
       {kTempo}},
      {"a list of ids",
       [](CAudioEffChain* c, ProbeEffect* const*) {
         const int32_t ids[] = {81, 142};
         EXPECT_EQ(c->SetEffectIds(ids, 2), 1);
       },
       {kFirst, kTempo}},
      {"idle members",
       [](CAudioEffChain* c, ProbeEffect* const*) { EXPECT_EQ(c->RemoveIdleEffects(0), 2); },
       {kFirst, kTempo},
       false,
       true},
  };
  for (const Case& c : cases)
    for (int32_t frames : BlockSizes()) {
      SCOPED_TRACE(::testing::Message() << c.what << ", " << frames << " frames a block");
      const TAFXStreamInfo info = RealtimeStream();
      ProbeEffect* members[] = {new ProbeEffect(1.0f, 81), new ProbeEffect(0.25f, 84), new ProbeEffect(1.0f, 142)};
      CAudioEffChain* chain = ChainOfProbes({members[0], members[1], members[2]}, true);
      ASSERT_NE(chain, nullptr);
      chain->SetOn(true);
      rx::PrepareChainForStream(chain, &info);
      ASSERT_TRUE(chain->HasFlag(EFFECT_LOCAL_PLAYING));
      for (ProbeEffect* e : members) ASSERT_TRUE(e->HasFlag(EFFECT_ENGINE_RUNNING));
      int starts[3], stops[3], underLock[3], resets[3];
      for (int i = 0; i < 3; ++i) {
        starts[i] = members[i]->starts.load();
        stops[i] = members[i]->stops.load();
        underLock[i] = members[i]->underBlockLock.load();
      }
      Player player(chain, frames);
      player.AwaitBlocks(3);
      // The input peaks between 0.15 and 0.35; the quiet member takes it
      // below 0.09.
      EXPECT_LT(player.played().lastPeak.load(), 0.1f);
      if (c.idleQuiet) {
        // Reset, switched off and unchanged since: idle (its engine runs
        // on until it goes).
        members[kQuiet]->Reset();
        members[kQuiet]->SetOn(false);
        members[kQuiet]->TestParamsChanged(true);
        player.AwaitBlocks(2);
      }
      for (int i = 0; i < 3; ++i) resets[i] = members[i]->resets.load();
      c.change(chain, members);
      player.AwaitBlocks(3);
      ASSERT_EQ(chain->GetMemberCount(), static_cast<int>(c.after.size()));
      for (size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(chain->MemberAt(static_cast<int>(i)), members[c.after[i]]) << i;
      const bool quietStays = std::find(c.after.begin(), c.after.end(), kQuiet) != c.after.end();
      if (quietStays)
        EXPECT_LT(player.played().lastPeak.load(), 0.1f);
      else
        EXPECT_GT(player.played().lastPeak.load(), 0.14f);
      player.Stop();
      // (A block may still wait the moment a list write takes.)
      const Played& played = player.played();
      EXPECT_EQ(played.allocations.load(), 0u);
      EXPECT_EQ(played.failures.load(), 0u);
      EXPECT_EQ(played.notNumbers.load(), 0u);
      for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(::testing::Message() << "member " << i);
        ProbeEffect* e = members[i];
        const bool stays = std::find(c.after.begin(), c.after.end(), i) != c.after.end();
        EXPECT_EQ(e->underBlockLock.load(), underLock[i]) << "started, stopped or reset under the blocks' lock";
        EXPECT_EQ(e->starts.load(), starts[i]);
        EXPECT_EQ(e->resets.load(), resets[i] + (c.resets ? 1 : 0));
        if (stays) {
          EXPECT_EQ(e->stops.load(), stops[i]) << "a member that stays was stopped";
          EXPECT_TRUE(e->HasFlag(EFFECT_ENGINE_RUNNING));
        } else {
          EXPECT_EQ(e->stops.load(), stops[i] + 1);
          EXPECT_FALSE(e->HasFlag(EFFECT_ENGINE_RUNNING));
          EXPECT_FALSE(e->HasFlag(EFFECT_PREPARED));
          EXPECT_EQ(e->GetRefCount(), 1) << "the chain kept its reference";
        }
      }
      rx::StopChainPlay(chain, 0);
      chain->Release();
      for (ProbeEffect* e : members) {
        EXPECT_EQ(e->starts.load(), e->stops.load());
        e->Release();
      }
    }
}

// Play stops while a member switched on in play is still building its
// engine on the settings thread: the stop waits for the engine, then stops
// it, so no engine runs on (or is freed while it is made) once play has
// stopped.
TEST_F(ChainSettingsSide, APlayStopDuringAnEngineStartInPlayStopsThatEngine) {
  for (int32_t frames : BlockSizes()) {
    SCOPED_TRACE(::testing::Message() << frames << " frames a block");
    const TAFXStreamInfo info = RealtimeStream();
    auto* first = new ProbeEffect(1.0f);
    auto* late = new ProbeEffect(0.5f);
    CAudioEffChain* chain = ChainOfProbes({first, late}, true);
    ASSERT_NE(chain, nullptr);
    chain->SetOn(true);
    late->SetOn(false);
    rx::PrepareChainForStream(chain, &info);
    ASSERT_FALSE(late->HasFlag(EFFECT_ENGINE_RUNNING));
    late->slowStartMs = 150;
    {
      Player player(chain, frames);
      player.AwaitBlocks(2);
      std::thread settings([late] { late->SetOn(true); });
      while (!late->startBegun.load()) std::this_thread::yield();
      player.AwaitBlocks(2);
      player.Stop();
      EXPECT_EQ(player.played().failures.load(), 0u);
      rx::StopChainPlay(chain, 0);
      settings.join();
    }
    EXPECT_EQ(late->mostInside.load(), 1) << "stopped while its start ran";
    for (ProbeEffect* e : {first, late}) {
      EXPECT_FALSE(e->HasFlag(EFFECT_ENGINE_RUNNING));
      EXPECT_FALSE(e->HasFlag(EFFECT_LOCAL_PLAYING));
      EXPECT_FALSE(e->HasFlag(EFFECT_ENGINE_CREATED));
      EXPECT_EQ(e->starts.load(), e->stops.load());
    }
    chain->Release();
    for (ProbeEffect* e : {first, late}) e->Release();
  }
}

// A member the playback thread pulls as a stream of its own (its input
// comes through the chain, its blocks not from the chain's block) removed
// from the chain in play: it is stopped only between its blocks, its tie
// to the chain goes with it, and a pull that was on its way when it left
// takes nothing more of the chain's input.
TEST_F(ChainSettingsSide, AMemberPulledOnItsOwnLeavesThePlayingChainBetweenItsBlocks) {
  for (int32_t frames : BlockSizes()) {
    SCOPED_TRACE(::testing::Message() << frames << " frames a block");
    auto* probe = new ProbeEffect(0.5f);
    CAudioEffChain* chain = ChainOfProbes({probe}, true);
    ASSERT_NE(chain, nullptr);
    chain->SetOn(true);
    TestSource source;
    source.Set(std::vector<float>(2 * static_cast<size_t>(frames) * 64, 0.25f));
    TAFXSourceDesc desc = source.Desc();
    ASSERT_EQ(chain->SetFillSource(&desc, 0, &TestSource::Fill), 0);
    chain->SetProperty(4, 7);
    chain->SetProperty(5, 7);
    const TAFXStreamInfo stream = TestStream(0x10);
    ASSERT_GE(chain->GlobalPlayStart(&stream), 0);
    ASSERT_EQ(chain->LocalPlayStart(0), 0);
    ASSERT_TRUE(probe->HasFlag(EFFECT_ENGINE_RUNNING));

    std::atomic<bool> removed{false};
    std::atomic<int> pulls{0};
    int readsAtRemoval = -1, readsAfter = -1, answersAfter = 0;
    std::thread playback([&] {
      SetPlaybackThreadId(std::this_thread::get_id());
      std::vector<float> io(2 * static_cast<size_t>(frames));
      int after = 0;
      while (after < 5) {
        const bool gone = removed.load();
        if (gone && readsAtRemoval < 0) readsAtRemoval = source.reads;
        const int r = probe->Process(reinterpret_cast<uint8_t*>(io.data()), frames * 8, nullptr, nullptr);
        if (gone) {
          ++after;
          answersAfter += r >= 0 ? 1 : 0;
        }
        pulls.fetch_add(1);
      }
      readsAfter = source.reads;
      SetPlaybackThreadId(std::thread::id());
    });
    while (pulls.load() < 20) std::this_thread::yield();
    ASSERT_EQ(chain->RemoveEffect(probe, true), 0);
    removed.store(true);
    playback.join();
    EXPECT_EQ(probe->mostInside.load(), 1) << "stopped while a block of it ran";
    EXPECT_EQ(readsAfter, readsAtRemoval) << "the chain's input read for a member it let go";
    EXPECT_EQ(answersAfter, 0);
    EXPECT_FALSE(probe->HasFlag(EFFECT_ENGINE_RUNNING));
    EXPECT_FALSE(probe->HasFlag(EFFECT_LOCAL_PLAYING));
    EXPECT_FALSE(probe->HasFlag(EFFECT_PREPARED));
    EXPECT_EQ(probe->FillingChain(), nullptr);
    EXPECT_EQ(probe->GetRefCount(), 1);
    rx::StopChainPlay(chain, 0);
    chain->Release();
    // Pulled after its chain is gone, it answers without reaching it.
    std::vector<float> io(2 * static_cast<size_t>(frames));
    EXPECT_LT(probe->Process(reinterpret_cast<uint8_t*>(io.data()), frames * 8, nullptr, nullptr), 0);
    probe->Release();
  }
}

}  // namespace
