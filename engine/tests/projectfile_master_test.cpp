/*
 * Converts a filled settings record onto a chain of three effects and checks which parameters
 * changed. The chain's effects are told apart by their ids, and each starts with known parameter
 * values, so both a written and an untouched parameter can be recognised afterwards. Switch states
 * are read before the conversion, because they can only be compared with what they were.
 */
#include <gtest/gtest.h>

#include "effects/chains/chain_core.h"
#include "engine/projectfile/old_master_settings.h"

using namespace rx::projectfile;

namespace {

// Parameters start at -1, a value the test's settings never use, so reading -1 later means the
// conversion left that parameter alone. The wide range leaves room for values such as 713.
class WideEffect : public CAudioEffect {
 public:
  explicit WideEffect(AudioEffectId id) : CAudioEffect(0, 0x3, nullptr) {
    SetEffectIdField(id);
    for (int32_t p = 0; p < 26; ++p) AddParameter(p, "p", -100000.0f, 100000.0f, -1.0f, 0);
    AddBufferParameter(10, "curve", 1024, nullptr, 0, 0);
  }
};

struct Master {
  CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
  WideEffect* dehisser = new WideEffect(201);
  WideEffect* filter = new WideEffect(362);
  WideEffect* enhancer = new WideEffect(235);
  Master() {
    chain->AppendEffect(dehisser);
    chain->AppendEffect(filter);
    chain->AppendEffect(enhancer);
  }
  // Only the chain is released here; the effect pointers are for use while this object lives.
  ~Master() { chain->Release(); }
};

TEST(OldMasterSettings, FieldsBecomeMemberParameters) {
  Master m;
  OldMasterSettings o;
  o.flags = 1u << 19;
  o.dehiss1 = 0;  // switches of the dehisser stay as they are
  o.dehiss2 = 5;
  o.dehissMode = 1;
  o.filterMode = 4;  // neither 19 nor 16
  o.filter1 = 0;
  o.filterCurve.fill(1.0f);
  // Each field holds its own one-based number, so a parameter's value tells which field it came
  // from: 14 in parameter 13 means field 14, the element at index 13.
  for (int i = 0; i < 17; ++i) o.enhancer[i] = static_cast<float>(i + 1);
  o.enhancer[4] = 0;  // field 5: parameter 13 takes field 14
  const uint32_t dehissSwitch = m.dehisser->GetSwitchFlags();
  const uint32_t filterSwitch = m.filter->GetSwitchFlags();
  ASSERT_TRUE(ConvertOldMasterSettings(m.chain, o));
  EXPECT_FLOAT_EQ(m.dehisser->GetParameterValueById(1), 5.0f);
  EXPECT_FLOAT_EQ(m.dehisser->GetParameterValueById(15), 1.0f);
  EXPECT_FLOAT_EQ(m.dehisser->GetParameterValueById(18), 713.0f);
  EXPECT_EQ(m.dehisser->GetSwitchFlags(), dehissSwitch);
  EXPECT_FLOAT_EQ(m.filter->GetParameterValueById(19), -1.0f);
  EXPECT_FLOAT_EQ(m.filter->GetParameterValueById(16), -1.0f);
  EXPECT_EQ(m.filter->GetSwitchFlags(), filterSwitch);
  EXPECT_FLOAT_EQ(m.enhancer->GetParameterValueById(3), 1.0f);
  EXPECT_FLOAT_EQ(m.enhancer->GetParameterValueById(13), 14.0f);
  EXPECT_FLOAT_EQ(m.enhancer->GetParameterValueById(19), 1.0f);
  // A null chain is reported as a failure and not dereferenced.
  EXPECT_FALSE(ConvertOldMasterSettings(nullptr, o));
}

}  // namespace
