// The mixer effect wrappers: ids, names and switches, and the master
// section's slot run on their blocks.
#include <gtest/gtest.h>

#include <vector>

#include "effects/framework/effect_factory.h"
#include "effects/mixer/mixer_wrappers.h"
#include "effects/tests/test_effects.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_state.h"

namespace {

// Makes the mixer wrappers through the effect factory and checks their identity, their switches
// and what they do to 16-bit blocks. SetUp registers the wrappers, so the factory knows their ids
// before a test asks for one. The volume test also hands a master section of its own to the
// engine, and ProcessBlock then works with the factors set there.
class Wrappers : public ::testing::Test {
 protected:
  void SetUp() override { RegisterMixerWrappers(); }
  // The section handed over is a local of the test body, so the pointer is cleared before another
  // test could follow it.
  void TearDown() override { rx::SetPlayingMasterSection(nullptr); }
  // As a member it is made before SetUp registers the wrappers and destroyed after TearDown, so
  // its life encloses the registration.
  FactoryBindingsGuard bindings_;
  static CAudioEffect* Make(AudioEffectId id) { return CreateAudioEffect(id); }
};

TEST_F(Wrappers, NamesSlotsAndSwitches) {
  struct Case {
    AudioEffectId id;
    const char* name;
    int slot;
  } cases[] = {{302, "Equalizer", 2}, {304, "Volume", 71}, {305, "DirectX / VST Plugin (Pre)", 70},
               {308, "Pan*", 75},     {312, "AUX Send (Post)*", 73}};
  for (const Case& c : cases) {
    CAudioEffect* e = Make(c.id);
    ASSERT_NE(e, nullptr) << c.id;
    EXPECT_STREQ(e->GetEffectName(), c.name);
    EXPECT_EQ(e->GetEffectId(), c.id);
    // The static cast holds because the ids in this table are made as classes derived from
    // CVelFXWrapper.
    EXPECT_EQ(static_cast<CVelFXWrapper*>(e)->Slot(), c.slot);
    EXPECT_TRUE(e->IsOn());
    e->Release();
  }
  // 301 and 313 lie just outside the range of wrapper ids, 302 to 312, and make nothing.
  EXPECT_EQ(Make(301), nullptr);
  EXPECT_EQ(Make(313), nullptr);
  // The master volume can be neither switched off nor bypassed.
  CAudioEffect* volume = Make(304);
  // Both calls are accepted without an error and change nothing, as the two checks after them
  // show.
  volume->SetOn(false);
  volume->SetBypass(true);
  EXPECT_TRUE(volume->IsOn());
  EXPECT_FALSE(volume->IsBypassed());
  // Without an open arrangement there is no editor to open.
  EffectDialogContext context;
  EXPECT_EQ(volume->OpenDialog(&context), -2);
  volume->Release();
}

TEST_F(Wrappers, TheFactoryMakesEachWrapperAsItsOwnClass) {
  struct Case {
    AudioEffectId id;
    // A lambda without captures converts to this plain function pointer, so each row can carry its
    // own dynamic_cast.
    bool (*is)(CAudioEffect*);
    int slot;
  };
  const Case cases[] = {
      {302, [](CAudioEffect* e) { return dynamic_cast<CVelFXWrapperEQ*>(e) != nullptr; }, 2},
      {303, [](CAudioEffect* e) { return dynamic_cast<CVelFXWrapperDistortion*>(e) != nullptr; }, 69},
      {304, [](CAudioEffect* e) { return dynamic_cast<CVelFXWrapperVolume*>(e) != nullptr; }, 71},
      {305, [](CAudioEffect* e) { return dynamic_cast<CVelFXWrapperDirectXPre*>(e) != nullptr; }, 70},
      {306, [](CAudioEffect* e) { return dynamic_cast<CVelFXWrapperDirectXPost*>(e) != nullptr; }, 38},
      {307, [](CAudioEffect* e) { return dynamic_cast<CVelFXWrapperOldDynamics*>(e) != nullptr; }, 4},
      {308, [](CAudioEffect* e) { return dynamic_cast<CVelFXWrapperPan*>(e) != nullptr; }, 75},
      {309, [](CAudioEffect* e) { return dynamic_cast<CVelFXWrapperDelay*>(e) != nullptr; }, 39},
      {310, [](CAudioEffect* e) { return dynamic_cast<CVelFXWrapperGain*>(e) != nullptr; }, 72},
      {311, [](CAudioEffect* e) { return dynamic_cast<CVelFXWrapperAuxSendPre*>(e) != nullptr; }, 74},
      {312, [](CAudioEffect* e) { return dynamic_cast<CVelFXWrapperAuxSendPost*>(e) != nullptr; }, 73},
  };
  for (const Case& c : cases) {
    CAudioEffect* e = Make(c.id);
    ASSERT_NE(e, nullptr) << c.id;
    EXPECT_TRUE(c.is(e)) << c.id;
    EXPECT_EQ(static_cast<CVelFXWrapper*>(e)->Slot(), c.slot) << c.id;
    e->Release();
  }
  // Made directly, a class carries its own row.
  CVelFXWrapperVolume volume;
  EXPECT_EQ(volume.GetEffectId(), 304);
  EXPECT_STREQ(volume.GetEffectName(), "Volume");
}

TEST_F(Wrappers, VolumeSlotAppliesTheMasterFactors) {
  rx::MasterMixState ms;
  rx::SetPlayingMasterSection(&ms);
  struct Case {
    AudioEffectId id;
    float left;
    std::vector<int16_t> expected;
  } cases[] = {
      {304, 1.0f, {1000, -2000, 32767, -32768}},
      {304, 0.5f, {500, -2000, 16383, -32768}},
      {308, 0.5f, {1000, -2000, 32767, -32768}},  // "Pan*": nothing of the master runs
  };
  for (const Case& c : cases) {
    // Index 0 is the left channel. The right factor keeps its initial value, and the right samples
    // come out unchanged.
    ms.volumeFactor[0] = c.left;
    CAudioEffect* e = Make(c.id);
    ASSERT_EQ(StartTestPlay(*e, 6), 0);
    // Filled anew for each case because ProcessBlock works in place. Halving 32767 gives 16383.5,
    // which is cut to 16383.
    std::vector<int16_t> block = {1000, -2000, 32767, -32768};
    // The size is in bytes: 8 bytes are two stereo frames of 16-bit samples.
    EXPECT_EQ(e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 8, nullptr), 0);
    EXPECT_EQ(block, c.expected) << c.id << " " << c.left;
    e->Release(true);
  }
  // A factor that overflows 16 bits saturates and is counted.
  ms.volumeFactor[0] = 2.0f;
  // The clip counter is global and may already have counted, so the check is on its increase.
  const uint32_t before = rx::MixClipCount.load();
  CAudioEffect* e = Make(304);
  ASSERT_EQ(StartTestPlay(*e, 6), 0);
  // 30000 x 2 = 60000 does not fit 16 bits and is held at 32767; the silent right sample adds no
  // second clip.
  std::vector<int16_t> block = {30000, 0};
  e->ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 4, nullptr);
  EXPECT_EQ(block[0], 32767);
  EXPECT_EQ(rx::MixClipCount.load(), before + 1);
  EXPECT_EQ(ms.overloads[0], 1u);
  e->Release(true);
}

}  // namespace
