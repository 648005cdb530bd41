#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/framework_effects.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "test_effects.h"

namespace {

// A stand-in for the concrete effects: presets "p0".."p3" each set parameter
// 0 to its own index.
class PresetProbe : public CAudioEffect {
 public:
  // Parameter 0 starts at -1, a value no preset sets, so reading -1 after creation means that no
  // preset was applied, while 0 means the first one was.
  PresetProbe(AudioEffectId id, const TAFXStreamInfo* s, int presets) : CAudioEffect(0, 0x3, s) {
    SetEffectIdField(id);
    AddParameter(0, "which", -1, 10, -1, 0);
    for (int i = 0; i < presets; ++i) {
      const float v[] = {static_cast<float>(i)};
      AddPresetValues(("p" + std::to_string(i)).c_str(), v, 1);
    }
  }
};

class ProbeFacade : public CVirtualAudioEffect {
 public:
  // Id 200 is set here because the duplicate test expects a copy to answer it too.
  explicit ProbeFacade(const TAFXStreamInfo* s) : CVirtualAudioEffect(0x3, s) { SetEffectIdField(200); }
};

class FactoryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The guard exists before the first registration and goes only after the suite's last test.
    bindings_ = new FactoryBindingsGuard;
    for (AudioEffectId id : {22, 24, 25, 26, 30, 46, 84, 85, 86, 101, 102, 238, 237, 193}) {
      RegisterAudioEffectConstructor(id, [](AudioEffectId i, const TAFXStreamInfo* s) -> CAudioEffect* {
        // Answers like the real classes: 24..30 as 24, 40/46 as 46, 84..88 as 84.
        const AudioEffectId answer = (i >= 24 && i <= 30) ? 24 : (i == 40 || i == 46) ? 46
                                     : (i >= 84 && i <= 88) ? 84 : i;
        // Four presets give the indexes 0 to 3, which covers the 0, 1 and 2 the cases expect. The
        // probe gets the mapped id, not the requested one: a request for 25 builds a probe that
        // answers 24.
        return new PresetProbe(answer, s, 4);
      });
    }
    RegisterAudioEffectConstructor(200, [](AudioEffectId, const TAFXStreamInfo* s) -> CAudioEffect* {
      return new ProbeFacade(s);
    });
  }
  static void TearDownTestSuite() {
    delete bindings_;
    bindings_ = nullptr;
  }
  static inline FactoryBindingsGuard* bindings_ = nullptr;
};

struct FactoryCase {
  AudioEffectId id;
  AudioEffectId answers;
  float presetApplied;  // value of parameter 0; -1 when none was applied
};

// FactoryTest is already a googletest Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FactoryPresets : public FactoryTest, public ::testing::WithParamInterface<FactoryCase> {};

TEST_P(FactoryPresets, AppliesTheTablesPresetAndAnswersItsId) {
  const FactoryCase& c = GetParam();
  CAudioEffect* e = CreateAudioEffect(c.id);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetEffectId(), c.answers);
  EXPECT_FLOAT_EQ(e->GetParameterValueById(0), c.presetApplied);
  // A preset applied during creation must not leave the new effect looking edited.
  EXPECT_FALSE(e->TestParamsChanged(false));
  e->Release();
}

// Ids 24, 25, 26 and 30 all answer 24 but expect no preset, 1, 2 and 1, so the preset has to
// follow the requested id and not the answered one.
INSTANTIATE_TEST_SUITE_P(Cases, FactoryPresets,
                         ::testing::Values(FactoryCase{22, 22, 1}, FactoryCase{24, 24, -1}, FactoryCase{25, 24, 1},
                                           FactoryCase{26, 24, 2}, FactoryCase{30, 24, 1}, FactoryCase{46, 46, 0},
                                           FactoryCase{85, 84, 1}, FactoryCase{86, 84, 2}, FactoryCase{101, 101, 0},
                                           FactoryCase{102, 102, -1}, FactoryCase{238, 238, -1},
                                           FactoryCase{237, 237, 0}));

// Id 200 is registered, yet a plain request gives null: a facade is made only when the caller
// passes kFactoryAllowFacades.
TEST_F(FactoryTest, UnknownIdsAndFacadesWithoutPermission) {
  EXPECT_EQ(CreateAudioEffect(999), nullptr);
  EXPECT_EQ(CreateAudioEffect(0), nullptr);
  EXPECT_EQ(CreateAudioEffect(211), nullptr);
  EXPECT_EQ(CreateAudioEffect(200), nullptr);
  CAudioEffect* facade = CreateAudioEffect(200, nullptr, kFactoryAllowFacades);
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(facade->GetEffectClass(), AFX_CLASS_FACADE);
  EXPECT_FALSE(facade->IsOn());
  facade->Release();
}

TEST_F(FactoryTest, DuplicateOfAFacadeKeepsItsIdAndIsMarked) {
  CAudioEffect* facade = CreateAudioEffect(200, nullptr, kFactoryAllowFacades);
  // The 0x2 bit makes the difference: with 0x4 alone the same call returns null below. The copy is
  // released separately from its source.
  CAudioEffect* copy = facade->Duplicate(0x4 | 0x2);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetEffectId(), 200);
  EXPECT_TRUE(copy->HasCapability(0x100000));
  EXPECT_EQ(facade->Duplicate(0x4), nullptr);  // facades need the factory permission
  copy->Release();
  facade->Release();
}

TEST_F(FactoryTest, StreamDescriptionSettings) {
  TAFXStreamInfo info;
  info.sampleRate = 96000;
  info.flags = 0x10 | 0x400;
  info.contextKind = 3;
  CAudioEffect* e = CreateAudioEffect(3, &info);  // the null effect starts switched off
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetSampleRate(), 96000);
  EXPECT_TRUE(e->GetStreamInfo().flags & 0x400);
  EXPECT_TRUE(e->HasFlag(EFFECT_DORMANT));
  e->Release();
}

TEST(Factory, FrameworkEffects) {
  CAudioEffect* null = CreateAudioEffect(3);
  ASSERT_NE(null, nullptr);
  EXPECT_FALSE(null->IsOn());
  EXPECT_STREQ(null->GetEffectName(), "no effect");
  // Adding no bits returns the capability mask as it stands.
  EXPECT_EQ(null->AddCapabilityFlags(0), 0x1803u);
  null->Release();

  CAudioEffect* sf = CreateAudioEffect(15);
  ASSERT_NE(sf, nullptr);
  EXPECT_EQ(sf->GetEffectId(), 15);
  EXPECT_EQ(sf->AddCapabilityFlags(0), 0x3B93u);
  // Switching off and bypassing both answer 0 in the low byte, but the converter stays on.
  EXPECT_EQ(sf->SetOn(false) & 0xFF, 0u);
  EXPECT_EQ(sf->SetBypass(true) & 0xFF, 0u);
  EXPECT_TRUE(sf->IsOn());
  EXPECT_EQ(sf->FindEffect(15, 8), nullptr);  // hidden from searches with flag 8
  EXPECT_EQ(sf->FindEffect(15, 0), sf);
  sf->Release();

  CAudioEffect* ms = CreateAudioEffect(17);
  ASSERT_NE(ms, nullptr);
  EXPECT_STREQ(ms->GetEffectName(), "mono to stereo converter");
  EXPECT_EQ(ms->AddCapabilityFlags(0), 0x3B8Bu);
  EXPECT_EQ(ms->SetProperty(4, 4), 0);
  int32_t f = 0;
  ms->GetProperty(11, &f);
  EXPECT_EQ(f, 6);
  // A refused format does not leave the earlier 4 in place: property 4 reads 0 afterwards.
  EXPECT_EQ(ms->SetProperty(4, 9), afx::kBadFormat);
  ms->GetProperty(4, &f);
  EXPECT_EQ(f, 0);
  ms->Release();
}

struct TempoCase {
  AudioEffectId id;
  float mode;
};

class FactoryTempo : public ::testing::TestWithParam<TempoCase> {};

// All three variants answer the same id, so the mode parameter has to tell them apart.
TEST_P(FactoryTempo, VariantsAnswer148WithTheirMode) {
  CAudioEffect* e = CreateAudioEffect(GetParam().id);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetEffectId(), 148);
  EXPECT_STREQ(e->GetEffectName(), "Tempo-Pitch effect");
  EXPECT_FLOAT_EQ(e->GetParameterValueById(kTempoPitchModeParameter), GetParam().mode);
  e->Release();
}

INSTANTIATE_TEST_SUITE_P(Cases, FactoryTempo,
                         ::testing::Values(TempoCase{142, 0}, TempoCase{143, 1}, TempoCase{144, 2}));

TEST(Factory, BeatMarkerVariantKeepsItsClass) {
  // The answered id is 148 as for the other variants, so the C++ type itself is tested.
  CAudioEffect* e = CreateAudioEffect(144);
  EXPECT_NE(dynamic_cast<CTempoPitchBeatMarker*>(e), nullptr);
  e->Release();
}

TEST(Factory, NamesAndGroups) {
  EXPECT_STREQ(GetAudioEffectName(85), "normal");
  EXPECT_STREQ(GetAudioEffectName(999), "unknown Effect ID");
  EXPECT_STREQ(GetAudioEffectName(148), "tempo-pitch");
  struct G {
    AudioEffectId actual, wanted;
    bool match;
  };
  // An id is not always a member of the group with its own number: 140 in 140 matches, but 170 in
  // 170 and 80 in 80 do not. A wanted group of 0 accepts 22.
  for (const G& g : {G{235, 170, true}, G{170, 170, false}, G{140, 140, true}, G{22, 0, true}, G{22, 4, false},
                     G{38, 21, true}, G{39, 21, false}, G{213, 211, true}, G{222, 221, true}, G{81, 80, true},
                     G{80, 80, false}, G{300, 300, true}})
    EXPECT_EQ(EffectIdMatchesGroup(g.actual, g.wanted), g.match) << g.actual << " in " << g.wanted;
  struct Grp {
    AudioEffectId id;
    int group;
  };
  // This grouping is separate from the matching above: 235 matches group 170 there but has group 0
  // here.
  for (const Grp& g : {Grp{22, 5}, Grp{400, 5}, Grp{40, 0}, Grp{81, 3}, Grp{171, 3}, Grp{203, 10}, Grp{210, 4},
                       Grp{239, 15}, Grp{235, 0}, Grp{1, 0}})
    EXPECT_EQ(GetEffectGroupOfId(g.id), g.group) << g.id;
}

// The converters as a chain runs them: fed mono 16 bit from a source, they
// hand back their output format.
std::vector<uint8_t> Convert(AudioEffectId id, int outFormat, size_t outBytes) {
  // The formats and the source are set before the global start, which comes before the local start
  // and the processing. The first step that fails ends the sequence and empties the result, so the
  // caller's size check fails instead of zeros being compared.
  TestSource source;
  source.bytes = {0x00, 0x40, 0x00, 0x80};  // 16384, -32768
  CAudioEffect* converter = CreateAudioEffect(id);
  TAFXSourceDesc desc = source.Desc();
  std::vector<uint8_t> out(outBytes);
  const TAFXStreamInfo s = TestStream(0x10);
  converter->SetProperty(4, 4);
  converter->SetProperty(5, outFormat);
  if (converter->SetFillSource(&desc, 0, &TestSource::Fill) != 0 || converter->GlobalPlayStart(&s) != 0 ||
      converter->LocalPlayStart(0) != 0 ||
      converter->Process(out.data(), static_cast<int32_t>(outBytes), nullptr, nullptr) != 0)
    out.clear();
  converter->Release();
  return out;
}

TEST(Factory, ConvertersHandBackTheirOutputFormat) {
  // Two mono samples become two stereo frames: 2 x 2 floats of 4 bytes are 16 bytes, and 16384 /
  // 32768 gives 0.5. The 16-bit case below needs 2 x 2 x 2 = 8 bytes.
  const std::vector<uint8_t> floats = Convert(15, 7, 16);
  ASSERT_EQ(floats.size(), 16u);
  float f[4];
  std::memcpy(f, floats.data(), sizeof f);
  EXPECT_EQ(std::vector<float>(f, f + 4), (std::vector<float>{0.5f, 0.5f, -1.0f, -1.0f}));

  const std::vector<uint8_t> stereo = Convert(17, 6, 8);
  ASSERT_EQ(stereo.size(), 8u);
  int16_t v[4];
  std::memcpy(v, stereo.data(), sizeof v);
  EXPECT_EQ(std::vector<int16_t>(v, v + 4), (std::vector<int16_t>{16384, 16384, -32768, -32768}));
}

TEST_F(FactoryTest, ChainFromAnIdList) {
  // Zero entries add no member, so three ids give a chain of one.
  const int32_t ids[] = {0, 193, 0};
  TAFXStreamInfo s = TestStream(0x40);
  s.contextKind = 3;
  CAudioEffChain* chain = CreateAudioEffectChain(ids, 3, &s);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->GetEffectId(), 1);
  ASSERT_EQ(chain->GetMemberCount(), 1);
  EXPECT_EQ(chain->MemberAt(0)->GetEffectId(), 193);
  // The description is taken over, but nothing is started.
  EXPECT_EQ(chain->GetStreamInfo().contextKind, 3);
  // Only the bits under 0xF0 are compared, so other flags in the chain's description do not matter
  // here.
  EXPECT_EQ(chain->GetStreamInfo().flags & 0xF0u, 0x40u);
  EXPECT_FALSE(chain->HasFlag(EFFECT_GLOBAL_PLAYING));
  EXPECT_FALSE(chain->MemberAt(0)->HasFlag(EFFECT_GLOBAL_PLAYING));
  chain->Release();

  // Ids the factory does not make are skipped; the order of the rest stays.
  const int32_t mixed[] = {102, 999999, 3, 22};
  chain = CreateAudioEffectChain(mixed, 4, nullptr);
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(chain->GetMemberCount(), 3);
  EXPECT_EQ(chain->MemberAt(0)->GetEffectId(), 102);
  EXPECT_EQ(chain->MemberAt(1)->GetEffectId(), 3);
  EXPECT_EQ(chain->MemberAt(2)->GetEffectId(), 22);
  chain->Release();

  // A null list or a count of zero or below gives null rather than an empty chain.
  EXPECT_EQ(CreateAudioEffectChain(nullptr, 3, nullptr), nullptr);
  EXPECT_EQ(CreateAudioEffectChain(ids, 0, nullptr), nullptr);
  EXPECT_EQ(CreateAudioEffectChain(ids, -1, nullptr), nullptr);
}

}  // namespace
