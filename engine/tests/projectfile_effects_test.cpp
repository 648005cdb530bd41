// Chains read from project files: older effects are brought up to date, and
// a master chain travels through a save and a load of its arrangement.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "effects/chains/chain_core.h"
#include "effects/framework/audio_parameter.h"
#include "effects/framework/effect_factory.h"
#include "effects/services/projfile_effects.h"
#include "effects/stored/stored_chains.h"
#include "effects/services/project_chains.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/edit/arr_tracks.h"
#include "engine/mixing/track_mix.h"
#include "engine/projectfile/project_binding.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "engine/tests/projectfile_test_util.h"

namespace rx::projectfile {
namespace {

// A plain effect of any id with the parameters the tests name.
class IdEffect : public CAudioEffect {
 public:
  // Every parameter takes the same range, -100 to 100, and reads 0 until a test sets it. Values
  // written by the tests must stay inside that range and differ from 0, or a lost setting could
  // not be told from an untouched one.
  IdEffect(AudioEffectId id, std::initializer_list<int32_t> params, const TAFXStreamInfo* s = nullptr)
      : CAudioEffect(0, 0x3, s) {
    SetEffectIdField(id);
    for (int32_t p : params) AddParameter(p, "p", -100.0f, 100.0f, 0.0f, 0);
  }
  // The size is given in elements, not bytes, so a test that reads it back divides Size() by
  // ElementSize().
  void AddBuffer(int32_t id, int32_t elements) {
    std::vector<float> zeros(static_cast<size_t>(elements), 0.0f);
    AddBufferParameter(id, "spectrum", elements, zeros.data(), elements, 0);
  }
};

CAudioEffect* MakeEnhancer(AudioEffectId id, const TAFXStreamInfo* s) { return new IdEffect(id, {0, 1, 2, 3, 4, 5}, s); }
// Id 7 is the one parameter here that takes no value from an old enhancer; the other six each
// receive one.
CAudioEffect* MakeMultiband(AudioEffectId id, const TAFXStreamInfo* s) {
  return new IdEffect(id, {7, 13, 27, 30, 33, 36, 39}, s);
}
// Serves both 24 and 25, so the two effects differ only in id and in whether a constructor is
// registered for them.
CAudioEffect* MakePlain(AudioEffectId id, const TAFXStreamInfo* s) { return new IdEffect(id, {0, 1}, s); }

// The caller must either release the chain or hand it on, as the master chain tests do by storing
// it in the mix state.
CAudioEffChain* NewChain() {
  TAFXStreamInfo info{};
  info.flags = 16;
  info.sampleRate = 44100;
  return new CAudioEffChain(0, 0x3, &info);
}

class LoadedChains : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAudioEffectConstructor(171, MakeEnhancer);
    RegisterAudioEffectConstructor(235, MakeMultiband);
  }
  // The constructor table outlives a single test. Registering null clears an entry, including the
  // failing constructor that the first test puts in place for 235.
  void TearDown() override {
    RegisterAudioEffectConstructor(171, nullptr);
    RegisterAudioEffectConstructor(235, nullptr);
  }
};

TEST_F(LoadedChains, OldStereoEnhancerBecomesMultibandEnhancer) {
  CAudioEffChain* chain = NewChain();
  auto* old = new IdEffect(171, {0, 1, 2, 3, 4, 5});
  // The two versions enclose the cut-off: 192008000 has to be replaced, 192009001 has to stay.
  old->SetDataVersion(192008000);
  // Parameters 0 to 5 get 10 to 15, all different, so a value that lands on the wrong target id
  // shows up.
  for (int i = 0; i < 6; ++i) old->SetParameterValueById(i, 10.0f + i, false, true);
  ASSERT_GE(chain->AppendEffect(old), 0);
  auto* current = new IdEffect(171, {0, 1, 2, 3, 4, 5});
  current->SetDataVersion(192009001);
  ASSERT_GE(chain->AppendEffect(current), 0);

  EXPECT_EQ(effects::ReplaceOldEnhancers(chain, nullptr), 1);
  ASSERT_EQ(chain->GetMemberCount(), 2);
  // Position 0 is read again through the chain instead of through old, because a different effect
  // is expected there after the replacement.
  CAudioEffect* first = chain->MemberAt(0);
  EXPECT_EQ(first->GetEffectId(), 235);
  // Indexed by the old parameter id. For example, old parameter 2 holds 12 and must arrive at id
  // 30.
  const int32_t targets[6] = {13, 27, 30, 33, 36, 39};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(first->GetParameterValueById(targets[i]), 10.0f + i);
  EXPECT_FLOAT_EQ(first->GetParameterValueById(7), 0.0f);
  EXPECT_EQ(chain->MemberAt(1)->GetEffectId(), 171) << "an enhancer of the current version stays";

  // When the multiband enhancer cannot be made, the old record yields no effect.
  RegisterAudioEffectConstructor(235, [](AudioEffectId, const TAFXStreamInfo*) -> CAudioEffect* { return nullptr; });
  // Version 1 lies below the cut-off, so this effect is due for replacement. The chain grows to
  // three members, and the failed replacement must bring it back to two, leaving the converted and
  // the current enhancer in place.
  auto* again = new IdEffect(171, {0});
  again->SetDataVersion(1);
  ASSERT_GE(chain->AppendEffect(again), 0);
  effects::ReplaceOldEnhancers(chain, nullptr);
  EXPECT_EQ(chain->GetMemberCount(), 2);
  chain->Release();
}

// Two pairs run in opposite directions: 200 gives way to 350, while 201 is kept and 351 is
// retired. Bit 0x80 in the capability flags marks the retired one of each pair.
TEST_F(LoadedChains, OldSpectralSettingsMoveToTheKeptEffect) {
  CAudioEffChain* chain = NewChain();
  auto* old = new IdEffect(200, {0, 1});
  old->SetParameterValueById(0, 42.0f, false, true);
  // The on states start out opposite, so the test can see the state move along with the value:
  // kept ends up on and old ends up off.
  old->SetOn(true);
  auto* kept = new IdEffect(350, {0, 1});
  kept->SetOn(false);
  auto* dehisser = new IdEffect(201, {0});
  auto* other = new IdEffect(351, {0});
  for (CAudioEffect* e : {static_cast<CAudioEffect*>(old), static_cast<CAudioEffect*>(kept),
                          static_cast<CAudioEffect*>(dehisser), static_cast<CAudioEffect*>(other)}) {
    ASSERT_GE(chain->AppendEffect(e), 0);
  }
  EXPECT_TRUE(effects::ConvertSpectralEffectsAfterLoad(chain, effects::kChainKindMaster));
  EXPECT_FLOAT_EQ(kept->GetParameterValueById(0), 42.0f);
  EXPECT_TRUE(kept->IsOn());
  EXPECT_FALSE(old->IsOn());
  // Adding 0 sets no bit, so the call serves here to read the current flags.
  EXPECT_TRUE(old->AddCapabilityFlags(0) & 0x80);
  EXPECT_FALSE(kept->AddCapabilityFlags(0) & 0x80);
  EXPECT_FALSE(dehisser->AddCapabilityFlags(0) & 0x80) << "the kept dehisser stays";
  EXPECT_TRUE(other->AddCapabilityFlags(0) & 0x80);
  // A second pass moves nothing: the old effect is retired.
  EXPECT_FALSE(effects::ConvertSpectralEffectsAfterLoad(chain, effects::kChainKindMaster));
  // Track chains have no spectral defaults: nothing moves there.
  CAudioEffChain* track = NewChain();
  // The same pair, 200 and 350, that moved in the master chain. Only the chain kind passed below
  // differs, so the kind alone must stop the conversion.
  auto* trackOld = new IdEffect(200, {0});
  ASSERT_GE(track->AppendEffect(trackOld), 0);
  ASSERT_GE(track->AppendEffect(new IdEffect(350, {0})), 0);
  EXPECT_FALSE(effects::ConvertSpectralEffectsAfterLoad(track, effects::kChainKindTrack));
  chain->Release();
  track->Release();
}

TEST_F(LoadedChains, DefaultIdsByKind) {
  EXPECT_TRUE(effects::IsDefaultEffectId(351, effects::kChainKindObject));
  EXPECT_FALSE(effects::IsDefaultEffectId(351, effects::kChainKindTrack));
  EXPECT_TRUE(effects::IsDefaultEffectId(362, effects::kChainKindMaster));
  EXPECT_TRUE(effects::IsDefaultEffectId(46, effects::kChainKindTrack));
  // 46 is a default for tracks, but a kind outside the known ones has no defaults, so the answer
  // is false.
  EXPECT_FALSE(effects::IsDefaultEffectId(46, 7));
}

TEST_F(LoadedChains, OversizedDenoiserBuffersShrinkInsideCompoundChains) {
  // The denoiser sits one level down, inside the compound, so the shrink finds it only if it
  // descends into nested chains.
  auto* compound = new CCompoundEffChain(353);
  auto* denoiser = new IdEffect(350, {0});
  denoiser->AddBuffer(12, 40000);
  // The same length as buffer 12, so the id alone decides which of the two is cut.
  denoiser->AddBuffer(20, 40000);
  ASSERT_GE(compound->AppendEffect(denoiser), 0);
  CAudioEffChain* chain = NewChain();
  ASSERT_GE(chain->AppendEffect(compound), 0);
  // The result of 1 matches the single change expected: buffer 12 shrinks and buffer 20 does not.
  EXPECT_EQ(effects::ShrinkSpectralBuffers(chain), 1);
  CAudioParameterBuffer* b = denoiser->GetParameterBuffer(12);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Size() / b->ElementSize(), effects::kSpectralBufferLimit);
  // Each buffer fetched from the effect is released once its size has been read, before the chain
  // itself goes.
  b->Release();
  CAudioParameterBuffer* other = denoiser->GetParameterBuffer(20);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->Size() / other->ElementSize(), 40000) << "only the spectral buffers 11 to 16";
  other->Release();
  chain->Release();
}

class MasterChainFile : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    RegisterAudioEffectConstructor(24, MakePlain);
    RegisterAudioEffectConstructor(25, MakePlain);
  }
  void TearDown() override {
    RegisterAudioEffectConstructor(24, nullptr);
    RegisterAudioEffectConstructor(25, nullptr);
    // Tests add a project to the list as soon as they have it, so it is released here even when a
    // later ASSERT ends the test early. This has to come before the base class tears down.
    for (ProjektInfo* p : opened_) ReleaseProjektFileState(p);
    ProjectTest::TearDown();
  }
  // No separator is put in between, so Folder() has to end with one.
  std::string Path(const char* name) { return Folder() + name; }
  // Binary mode keeps the bytes unchanged for comparison. A file that cannot be opened yields an
  // empty string, which is why the tests assert that the write succeeded before comparing.
  static std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::vector<ProjektInfo*> opened_;
};

TEST_F(MasterChainFile, MasterChainSurvivesSaveAndLoad) {
  ProjektInfo* a = Arrangement("chain", 2);
  opened_.push_back(a);
  MasterMixState* ms = GetMasterMixState(a, true);
  ASSERT_NE(ms, nullptr);
  CAudioEffChain* chain = NewChain();
  CAudioEffect* e = CreateAudioEffect(24, nullptr, 0);
  ASSERT_NE(e, nullptr);
  // 7.5 differs from the initial 0, so a setting dropped on the way through the file would be
  // noticed.
  e->SetParameterValueById(1, 7.5f, false, true);
  ASSERT_GE(chain->AppendEffect(e), 0);
  ms->masterChain = chain;
  const std::string first = Path("chain.VIP");
  ASSERT_EQ(WriteProjektFile(a, first, false, 0, nullptr), 1);

  uint32_t opt = 0;
  ProjektInfo* b = ReadProjektFile(first, false, nullptr, 0, -1, &opt);
  ASSERT_NE(b, nullptr);
  opened_.push_back(b);
  MasterMixState* loaded = GetMasterMixState(b, false);
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->masterChain, nullptr);
  CAudioEffect* member = loaded->masterChain->FindEffect(24, 8);
  ASSERT_NE(member, nullptr);
  EXPECT_FLOAT_EQ(member->GetParameterValueById(1), 7.5f);
  const std::string second = Path("chain2.VIP");
  // A project that was loaded passes the path it was read from; the first save, of a project built
  // in memory, passes null.
  ASSERT_EQ(WriteProjektFile(b, second, false, 0, &first), 1);
  // Two saves differ in their recorded time, so that is removed first. The rest must match byte
  // for byte, which covers more than the single setting checked above.
  EXPECT_TRUE(projecttest::WithoutSaveTime(Slurp(first)) == projecttest::WithoutSaveTime(Slurp(second)));
}

TEST_F(MasterChainFile, EffectsThisProgramCannotMakeAreWrittenBackUntilTheChainIsEdited) {
  ProjektInfo* a = Arrangement("unknown", 2);
  opened_.push_back(a);
  MasterMixState* ms = GetMasterMixState(a, true);
  CAudioEffChain* chain = NewChain();
  ASSERT_GE(chain->AppendEffect(CreateAudioEffect(24, nullptr, 0)), 0);
  // Effect 25 has to be created and saved while its constructor is still registered; only the
  // later load runs without it.
  ASSERT_GE(chain->AppendEffect(CreateAudioEffect(25, nullptr, 0)), 0);
  ms->masterChain = chain;
  const std::string first = Path("unknown.VIP");
  ASSERT_EQ(WriteProjektFile(a, first, false, 0, nullptr), 1);

  // The program that opens the file cannot make effect 25.
  RegisterAudioEffectConstructor(25, nullptr);
  uint32_t opt = 0;
  ProjektInfo* b = ReadProjektFile(first, false, nullptr, 0, -1, &opt);
  ASSERT_NE(b, nullptr);
  opened_.push_back(b);
  MasterMixState* loaded = GetMasterMixState(b, false);
  ASSERT_NE(loaded->masterChain, nullptr);
  // The live chain has no effect 25, so the equality below can hold only if its stored form was
  // carried along from the load.
  EXPECT_EQ(loaded->masterChain->FindEffect(25, 8), nullptr);
  const std::string second = Path("unknown2.VIP");
  ASSERT_EQ(WriteProjektFile(b, second, false, 0, &first), 1);
  EXPECT_TRUE(projecttest::WithoutSaveTime(Slurp(first)) == projecttest::WithoutSaveTime(Slurp(second)))
      << "the unknown effect is kept";

  // Once the user changes the chain, the chain as it is now is written.
  CAudioEffect* member = loaded->masterChain->FindEffect(24, 8);
  ASSERT_NE(member, nullptr);
  // The edit goes straight to the effect, with no call that tells the project about it. The next
  // write has to notice the change by itself.
  member->SetParameterValueById(0, 3.0f, false, true);
  ASSERT_EQ(WriteProjektFile(b, second, false, 0, &first), 1);
  EXPECT_FALSE(projecttest::WithoutSaveTime(Slurp(first)) == projecttest::WithoutSaveTime(Slurp(second)));
}

// What a load carried for a track (here its chain, with an effect this
// program cannot make, kept as stored) stays with that track when the user
// moves it to the other place: it was written by place, onto the other
// track.
TEST_F(MasterChainFile, AMovedTrackKeepsTheChainItWasReadWith) {
  ProjektInfo* a = Arrangement("moved", 2);
  opened_.push_back(a);
  SampleInfo* first = GetTrackByIndex(a, 0);
  SampleInfo* second = GetTrackByIndex(a, 1);
  ASSERT_TRUE(first && second);
  const int32_t withUnknown[2] = {24, 25};
  const int32_t plain[1] = {24};
  // The two chains differ in two ways, effect 25 on the first track and a setting of 6.5 on the
  // second, so each can be recognised after the move.
  ASSERT_TRUE(effects::InitTrackAudioFX(a, first, withUnknown, 2));
  ASSERT_TRUE(effects::InitTrackAudioFX(a, second, plain, 1));
  int32_t count = 0;
  CAudioEffect* secondsEffect = effects::GetTrackAudioFXChains(second, &count)[0]->FindEffect(24, 8);
  ASSERT_NE(secondsEffect, nullptr);
  secondsEffect->SetParameterValueById(1, 6.5f, false, true);
  const std::string path = Path("moved.VIP");
  ASSERT_EQ(WriteProjektFile(a, path, false, 0, nullptr), 1);

  // Opened where effect 25 cannot be made: the first track's chain is kept
  // as stored. The user then moves the second track before the first.
  RegisterAudioEffectConstructor(25, nullptr);
  uint32_t opt = 0;
  ProjektInfo* b = ReadProjektFile(path, false, nullptr, 0, -1, &opt);
  ASSERT_NE(b, nullptr);
  opened_.push_back(b);
  SampleInfo* wasFirst = GetTrackByIndex(b, 0);
  SampleInfo* wasSecond = GetTrackByIndex(b, 1);
  ASSERT_TRUE(wasFirst && wasSecond);
  // The track is unlinked before it is inserted again, since its node cannot hold two places in
  // the list at once.
  ListRemove(&wasSecond->node, &b->pi_Mode, kListIndexLists);
  InsertTrackBefore(b, wasSecond, wasFirst);
  // Confirms the new order before saving; without a real move the checks at the end would prove
  // nothing.
  ASSERT_EQ(GetTrackByIndex(b, 0), wasSecond);
  const std::string movedPath = Path("moved2.VIP");
  ASSERT_EQ(WriteProjektFile(b, movedPath, false, 0, &path), 1);

  // With the constructor back, the third load can turn the stored record into a live effect, so
  // FindEffect shows which track it was written to.
  RegisterAudioEffectConstructor(25, MakePlain);
  ProjektInfo* c = ReadProjektFile(movedPath, false, nullptr, 0, -1, &opt);
  ASSERT_NE(c, nullptr);
  opened_.push_back(c);
  struct Expect {
    int track;
    bool unknown;   // effect 25 in its chain
    float setting;  // effect 24's second setting
  };
  // Track 0 is the former second track: no effect 25, setting 6.5. Track 1 is the former first:
  // effect 25 present, setting still 0. Chains written by place would put effect 25 on track 0 and
  // fail here.
  for (const Expect& e : {Expect{0, false, 6.5f}, Expect{1, true, 0.0f}}) {
    SCOPED_TRACE(e.track);
    CAudioEffect** chains = effects::GetTrackAudioFXChains(GetTrackByIndex(c, e.track), &count);
    ASSERT_TRUE(chains && count > 0 && chains[0]);
    EXPECT_EQ(chains[0]->FindEffect(25, 8) != nullptr, e.unknown);
    CAudioEffect* plainEffect = chains[0]->FindEffect(24, 8);
    ASSERT_NE(plainEffect, nullptr);
    EXPECT_FLOAT_EQ(plainEffect->GetParameterValueById(1), e.setting);
  }
}

}  // namespace
}  // namespace rx::projectfile
