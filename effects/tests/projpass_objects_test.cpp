// The passes over the objects of a project around playback: stretch
// algorithms at the start, release of unused object chains at the end, and
// the keyboard nudge of the pitch of the selected objects.
#include <gtest/gtest.h>

#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/chains/object_play_state.h"
#include "effects/services/object_fx.h"
#include "effects/tempo/fill_engine.h"
#include "effects/tempo/object_tempo.h"
#include "effects/framework/effect_factory.h"
#include "effects/resample/resample_effect.h"
#include "effects/tempo/tempo_container.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "effects/tests/test_effects.h"
#include "engine/core/memory.h"
#include "engine/project/objects.h"
#include "engine/services/effproc_playglobals.h"
#include "engine/tests/project_test_util.h"

namespace {

using rx::PlayListEntry;
using rx::ProjektInfo;
using rx::SampleInfo;

// The tempo/pitch/resample container: a plain chain of its own id whose
// members appear on demand, so an unused one is empty.
class TestTempoContainer : public CAudioEffChain {
 public:
  AudioEffectId GetEffectId(int = 0) override { return 150; }
};

// A wave project as source and a two-track arrangement whose objects carry
// effect chains built by the tests.
class ObjectPasses : public rx::projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    RegisterResampleEffects();
    RegisterTempoPitchEffects();
    wave_ = Wave("source.rap", 500);
    ASSERT_NE(wave_, nullptr);
    rx::SetActiveProject(wave_);
    vip_ = Arrangement("song.VIP", 2);
    ASSERT_NE(vip_, nullptr);
    // The passes work on the one playback context; every test starts clean.
    ResetFillContext(&rx::GetPlaybackGlobals().fillContext);
    rx::GetPlaybackGlobals().fillContext.algorithmCode = 0;
  }
  void TearDown() override {
    rx::SetProjectTracksRedrawer(nullptr);
    SetObjectPitchHintShower(nullptr);
    TAFXFillContext& c = rx::GetPlaybackGlobals().fillContext;
    c.pitch = 0.0f;
    c.tempo = 1.0f;
    ResetFillContext(&c);
    ProjectTest::TearDown();
  }

  PlayListEntry* Object(int64_t at, int track) {
    PlayListEntry* o = rx::InsertNewObject(vip_, at, track, 0, 0, 0, "", 0, nullptr, rx::kFadeDefaults, 0);
    EXPECT_NE(o, nullptr);
    return o;
  }
  // Gives the object one chain holding `members` (the chain takes them over).
  CAudioEffChain* Chain(PlayListEntry* o, std::vector<CAudioEffect*> members) {
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    for (CAudioEffect* m : members) EXPECT_EQ(chain->AppendEffect(m), 0);
    Hold(o, chain);
    return chain;
  }
  // Puts an effect (chain or not) into the object's chain array.
  void Hold(PlayListEntry* o, CAudioEffect* e) {
    auto** slots = static_cast<CAudioEffect**>(
        rx::MyGlobalAllocMemPtr(static_cast<int64_t>(sizeof(CAudioEffect*)), rx::mem::kEffectFramework));
    ASSERT_NE(slots, nullptr);
    slots[0] = e;
    o->ple_Effects = slots;
    o->ple_EffectCount = 1;
  }
  // An object whose chain holds the tempo/pitch/resample container.
  void TempoObject(PlayListEntry* o) {
    CAudioEffect* container = CreateAudioEffect(150);
    ASSERT_NE(container, nullptr);
    Chain(o, {container});
  }
  static int32_t Algorithm(PlayListEntry* o) { return GetObjectStretchAlgorithm(o, kTempoOptNoFlagDefault); }
  static float Pitch(PlayListEntry* o) { return GetObjectPitchFactor(o, 0); }

  FactoryBindingsGuard bindings_;

  ProjektInfo* wave_ = nullptr;
  ProjektInfo* vip_ = nullptr;
};

TEST_F(ObjectPasses, PlaybackStartGivesEveryObjectTheAlgorithmOfItsMode) {
  struct Case {
    uint32_t mode;
    int32_t code;
  };
  // Each object has a pitch change, so every time-stretch mode needs its
  // algorithm and the resample modes theirs once the tempo differs.
  const Case cases[] = {{0x0, 8}, {0x10, 4}, {0x10000, 16}, {0x20000, 32}, {0x200000, 512}, {0x10000000, 2048},
                        {0x20, 1}, {0x20 | 0x80, 128}};
  std::vector<PlayListEntry*> objects;
  int64_t at = 0;
  for (const Case& c : cases) {
    PlayListEntry* o = Object(at, static_cast<int>(objects.size() % 2));
    at += 1000;
    TempoObject(o);
    o->ple_Flags2 = c.mode;
    o->ple_Stretch = (c.mode & 0x20) ? 1.5f : 1.0f;
    SetObjectPitchFactor(o, 0.5f, kTempoOptCreate | kTempoOptKeepLength);
    SetObjectStretchAlgorithm(o, 32, 0);  // a stale code from an earlier run
    objects.push_back(o);
  }
  // An object without pitch or tempo change keeps no algorithm.
  PlayListEntry* plain = Object(at, 0);
  TempoObject(plain);
  plain->ple_Flags2 = 0x10;
  SetObjectStretchAlgorithm(plain, 32, 0);
  // An object whose effects are being applied destructively is left alone.
  PlayListEntry* applying = Object(at + 1000, 1);
  TempoObject(applying);
  applying->ple_State |= 0x4000000;
  SetObjectPitchFactor(applying, 0.5f, kTempoOptCreate | kTempoOptKeepLength);
  SetObjectStretchAlgorithm(applying, 32, 0);

  TAFXFillContext& context = rx::GetPlaybackGlobals().fillContext;
  context.flags |= 0x1;
  context.algorithmCode = 4;
  UpdateProjectStretchAlgorithms(vip_);

  for (size_t i = 0; i < objects.size(); ++i) {
    EXPECT_EQ(Algorithm(objects[i]), cases[i].code) << std::hex << cases[i].mode;
    // Taking the mode back from the chain gives the same algorithm.
    uint32_t before = objects[i]->ple_Flags2;
    EXPECT_TRUE(StoreObjectStretchAlgorithmFlags(objects[i]));
    EXPECT_EQ(GetObjectStretchAlgorithmFromFlags(objects[i]), cases[i].code) << std::hex << before;
  }
  EXPECT_EQ(Algorithm(plain), 0);
  EXPECT_EQ(Algorithm(applying), 32);
  EXPECT_EQ(context.flags & 0x1, 0u);
  ASSERT_NE(context.tempoEngine, nullptr);
  EXPECT_EQ(context.tempoEngine->bufferSamples, GetPlayBufferSize());
}

TEST_F(ObjectPasses, ObjectsWithoutRamOrDiskSourceAreNotUpdated) {
  PlayListEntry* o = Object(0, 0);
  TempoObject(o);
  o->ple_Flags2 = 0x10;
  SetObjectPitchFactor(o, 0.5f, kTempoOptCreate | kTempoOptKeepLength);
  ASSERT_NE(o->ple_SI, nullptr);
  const uint32_t flags = o->ple_SI->si_Flags;
  o->ple_SI->si_Flags &= ~(rx::kSiRam | rx::kSiDisk);
  UpdateProjectStretchAlgorithms(vip_);
  o->ple_SI->si_Flags = flags;
  EXPECT_EQ(Algorithm(o), 0);
  UpdateProjectStretchAlgorithms(vip_);
  EXPECT_EQ(Algorithm(o), 4);
}

TEST_F(ObjectPasses, PlaybackEndReleasesOnlyChainsWithoutEffects) {
  // empty chain: released
  PlayListEntry* empty = Object(0, 0);
  CAudioEffChain* emptyChain = Chain(empty, {});
  // an unused tempo container and its converter: taken out, chain released
  PlayListEntry* unused = Object(1000, 0);
  auto* converter = new CountingEffect();
  converter->SetId(15);
  CAudioEffChain* unusedChain = Chain(unused, {new TestTempoContainer(), converter});
  // a chain with the user's effect: kept with its member
  PlayListEntry* used = Object(2000, 0);
  auto* gain = new GainEffect(0.5f);
  CAudioEffChain* usedChain = Chain(used, {gain});
  // an empty chain of an object being applied destructively: kept
  PlayListEntry* applying = Object(0, 1);
  CAudioEffChain* applyingChain = Chain(applying, {});
  applying->ple_State |= 0x4000000;
  // an effect held without a chain around it: kept
  PlayListEntry* direct = Object(1000, 1);
  auto* alone = new GainEffect(0.25f);
  Hold(direct, alone);

  std::vector<CAudioEffect*> watched = {emptyChain, unusedChain, converter, usedChain, gain, applyingChain, alone};
  for (CAudioEffect* e : watched) e->AddReference();
  std::vector<int32_t> start;
  for (CAudioEffect* e : watched) start.push_back(e->GetRefCount());

  rx::GetPlaybackGlobals().fillContext.algorithmCode = 4;
  ASSERT_TRUE(ResizeEngineRingBuffer(&rx::GetPlaybackGlobals().fillContext));
  CleanProjectObjectEffects(vip_);

  EXPECT_EQ(empty->ple_Effects, nullptr);
  EXPECT_EQ(empty->ple_EffectCount, 0);
  EXPECT_EQ(unused->ple_Effects, nullptr);
  EXPECT_EQ(emptyChain->GetRefCount(), start[0] - 1);
  EXPECT_EQ(unusedChain->GetRefCount(), start[1] - 1);
  EXPECT_EQ(converter->GetRefCount(), start[2] - 1);
  EXPECT_EQ(unusedChain->GetMemberCount(), 0);

  ASSERT_NE(used->ple_Effects, nullptr);
  EXPECT_EQ(used->ple_Effects[0], usedChain);
  EXPECT_EQ(usedChain->GetMemberCount(), 1);
  EXPECT_EQ(usedChain->GetRefCount(), start[3]);
  EXPECT_EQ(gain->GetRefCount(), start[4]);
  ASSERT_NE(applying->ple_Effects, nullptr);
  EXPECT_EQ(applyingChain->GetRefCount(), start[5]);
  ASSERT_NE(direct->ple_Effects, nullptr);
  EXPECT_EQ(alone->GetRefCount(), start[6]);

  // The playback context is reset: no engine, algorithm back to 0.
  const TAFXFillContext& context = rx::GetPlaybackGlobals().fillContext;
  EXPECT_EQ(context.tempoEngine, nullptr);
  EXPECT_EQ(context.algorithmCode, 0);

  for (CAudioEffect* e : watched) e->Release();
}

TEST_F(ObjectPasses, PlaybackEndLeavesWaveProjectsAndWaveViewsAlone) {
  PlayListEntry* o = Object(0, 0);
  CAudioEffChain* chain = Chain(o, {});
  vip_->pi_Flags |= rx::kPiWaveView;
  CleanProjectObjectEffects(vip_);
  EXPECT_EQ(o->ple_Effects[0], chain);
  CleanProjectObjectEffects(wave_);
  CleanProjectObjectEffects(nullptr);
  EXPECT_EQ(o->ple_Effects[0], chain);
  vip_->pi_Flags &= ~rx::kPiWaveView;
  CleanProjectObjectEffects(vip_);
  EXPECT_EQ(o->ple_Effects, nullptr);
}

TEST_F(ObjectPasses, PassesOnEmptyAndWaveProjectsOnlyRefreshThePlaybackContext) {
  ProjektInfo* none = Arrangement("empty.VIP", 1);
  TAFXFillContext& context = rx::GetPlaybackGlobals().fillContext;
  for (ProjektInfo* p : {none, wave_, static_cast<ProjektInfo*>(nullptr)}) {
    context.flags |= 0x1;
    context.algorithmCode = 16;
    UpdateProjectStretchAlgorithms(p);
    EXPECT_EQ(context.flags & 0x1, 0u);
    EXPECT_NE(context.tempoEngine, nullptr);
    CleanProjectObjectEffects(p);
    EXPECT_EQ(context.tempoEngine, nullptr);
    EXPECT_FALSE(ShiftSelectedObjectsPitch(p, 0.01f));
  }
}

TEST_F(ObjectPasses, PitchNudgeChangesOnlySelectedObjectsOutsideResampleMode) {
  struct Case {
    uint32_t select, mode;
    float pitch;      // expected after the nudge
    int32_t code;     // expected algorithm
  };
  const Case cases[] = {
      {0x1, 0x0, 0.01f, 8},      // selected, time stretch: shifted
      {0x1, 0x10000, 0.01f, 16}, // selected, formant variant
      {0x0, 0x0, 0.0f, 0},       // not selected
      {0x1, 0x20, 0.0f, 0},      // resample mode keeps its pitch
      {0x1, 0xA0, 0.0f, 0},
  };
  std::vector<PlayListEntry*> objects;
  int64_t at = 0;
  int track = 0;
  for (const Case& c : cases) {
    PlayListEntry* o = Object(at, track);
    at += 1000;
    track ^= 1;
    TempoObject(o);
    o->ple_Flags = c.select;
    o->ple_Flags2 = c.mode;
    objects.push_back(o);
  }
  int redraws = 0;
  rx::SetProjectTracksRedrawer([&](ProjektInfo* p, int, int) {
    EXPECT_EQ(p, vip_);
    ++redraws;
  });
  std::vector<PlayListEntry*> hinted;
  SetObjectPitchHintShower([&](ProjektInfo*, PlayListEntry* o) { hinted.push_back(o); });

  // Without a window no hint is shown.
  EXPECT_TRUE(ShiftSelectedObjectsPitch(vip_, 0.01f));
  for (size_t i = 0; i < objects.size(); ++i) {
    EXPECT_FLOAT_EQ(Pitch(objects[i]), cases[i].pitch) << i;
    EXPECT_EQ(Algorithm(objects[i]), cases[i].code) << i;
  }
  EXPECT_EQ(redraws, 1);
  EXPECT_TRUE(hinted.empty());
  for (SampleInfo* t = rx::ListFirstAs<SampleInfo>(&vip_->pi_Samples); t; t = rx::ListNextAs(t))
    EXPECT_NE(t->si_SampleExt, nullptr);

  // Back down twice: the first selected object passes 0 and goes negative;
  // with a window the hint names the first object changed.
  int window = 0;
  vip_->pi_Window = &window;
  EXPECT_TRUE(ShiftSelectedObjectsPitch(vip_, -0.01f));
  EXPECT_TRUE(ShiftSelectedObjectsPitch(vip_, -0.01f));
  vip_->pi_Window = nullptr;
  EXPECT_NEAR(Pitch(objects[0]), -0.01f, 1e-6f);
  EXPECT_EQ(Algorithm(objects[0]), 8);
  EXPECT_FLOAT_EQ(Pitch(objects[2]), 0.0f);
  EXPECT_EQ(redraws, 3);
  ASSERT_EQ(hinted.size(), 2u);
  EXPECT_EQ(hinted[0], rx::ListFirstAs<PlayListEntry>(&rx::ListFirstAs<SampleInfo>(&vip_->pi_Samples)->si_Objects));
}

TEST_F(ObjectPasses, PitchNudgeWithNothingToChangeDrawsNothing) {
  int redraws = 0;
  rx::SetProjectTracksRedrawer([&](ProjektInfo*, int, int) { ++redraws; });
  // No objects at all.
  EXPECT_FALSE(ShiftSelectedObjectsPitch(vip_, 0.01f));
  // A selected object whose source is neither in memory nor on disk has
  // no audio to shift.
  PlayListEntry* o = Object(0, 0);
  o->ple_Flags = 0x1;
  o->ple_Flags2 = 0;
  ASSERT_NE(o->ple_SI, nullptr);
  const uint32_t flags = o->ple_SI->si_Flags;
  o->ple_SI->si_Flags &= ~(rx::kSiRam | rx::kSiDisk);
  EXPECT_FALSE(ShiftSelectedObjectsPitch(vip_, 0.01f));
  EXPECT_EQ(redraws, 0);
  // An audio object without a tempo/pitch effect gets one with the pitch.
  o->ple_SI->si_Flags = flags;
  EXPECT_TRUE(ShiftSelectedObjectsPitch(vip_, 0.01f));
  EXPECT_EQ(redraws, 1);
  EXPECT_FLOAT_EQ(Pitch(o), 0.01f);
  EXPECT_EQ(Algorithm(o), 8);
}

}  // namespace
