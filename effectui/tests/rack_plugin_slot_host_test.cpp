// The effect rack's plug-in strips over the program's plug-in host: on the
// project page the first strip's name button opens the insert menu, whose
// "VST FX" entry puts the plug-in on the master (heard doubled in the
// export); the toggle bypasses it, the edit button switches it back on and
// says that no editor window is shown, "No effect" takes it off. On the
// object page the same menu puts it on the object.
#include "effectui/rack/rack_plugin_slot_host.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "effects/simple/register_simple_effects.h"
#include "effects/tests/test_effects.h"
#include "effectui/rack/insert_slot_strips.h"
#include "engine/core/lists.h"
#include "engine/mixing/plugin_block.h"
#include "engine/output/mixdown.h"
#include "engine/playback/dither.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/projectfile/master_plugin_hooks.h"
#include "engine/services/mix_state.h"
#include "engine/tests/mixdown_test_util.h"
#include "io/plugins/owner_plugin_slots.h"
#include "io/plugins/vst_block_host.h"
#include "io/tests/insert_menu_keys.h"
#include "io/tests/plugin_host_test_setup.h"
#include "io/tests/vst_test_plugins.h"
#include "io/vst/vst_editor_window.h"
#include "io/vst/vst_plugin_list.h"
#include "platform/ui/menu/menu.h"
#include "section_page_fixture.h"

namespace rx {
namespace {

namespace fs = std::filesystem;
namespace ut = ui::testing;
using S = PluginStripControls;

class RackPluginHost : public sectiontest::SectionPageTest {
 protected:
  void SetUp() override {
    root_ = testing::FreshPluginHostFolder("rx_rack_plugin_host_");
    SectionPageTest::SetUp();
    ASSERT_EQ(testing::PreparePluginHost(root_, true), 1);
    InstallRackPluginSlotHost();

    vip_ = Arrangement("strips.vip", 1, 44100, 30000);
    ASSERT_NE(vip_, nullptr);
    ASSERT_NE(GetMasterMixState(vip_, true), nullptr);
    object_ = testing::PlaceQuietSine(vip_, Wave("source", 20000, 44100, 16, kSiRam, 1));
    ASSERT_NE(object_, nullptr);
  }
  void TearDown() override {
    testing::CloseOutputUnits();
    SectionPageTest::TearDown();
    testing::ResetPluginHostState();
    fs::remove_all(root_);
  }
  S* Make(bool objectPage) {
    Page()->strips = &strips_;
    strips_.Create(Page(), objectPage ? "objectfxsection" : "fxsection", &off_, &on_, &hi_, nullptr);
    strips_.SetScope(S::Scope{vip_, object_, objectPage});
    strips_.UpdatePluginStrips();
    return &strips_;
  }
  void Click(JN_UniButton& b) { ut::Click(b.GetSafeHwnd(), CentreOf(b)); }
  // Presses `keys` in the menu the button's click opens, then Enter;
  // whether a menu was up.
  bool ChooseInMenu(const std::vector<int>& keys, JN_UniButton& b) {
    return testing::ChooseInMenu(keys, [&] { Click(b); });
  }
  double Factor(const std::vector<int16_t>& plain) {
    return testing::GainFactor(projecttest::MixdownSamples16(vip_, (root_ / "export" / "out.wav").string()), plain);
  }
  std::string Told() const { return testing::ToldText(bridge_->bridge); }

  fs::path root_;
  ProjektInfo* vip_ = nullptr;
  PlayListEntry* object_ = nullptr;
  S strips_;
  FactoryBindingsGuard bindings_;
  testing::VstHostEnvironmentGuard environment_;
};

TEST_F(RackPluginHost, TheProjectPagesStripPutsAPluginOnTheMaster) {
  const std::vector<int16_t> plain = projecttest::MixdownSamples16(vip_, (root_ / "export" / "plain.wav").string());
  ASSERT_GT(plain.size(), 40000u);
  S* s = Make(false);
  EXPECT_EQ(s->name[0].Text(), "No effect");
  const struct {
    const char* what;
    std::function<void()> act;
    const char* name;
    int check;
    double factor;
    bool window;  // the plug-in's window is open (its parameter view: it has no editor of its own)
  } steps[] = {
      {"chosen from VST FX",
       [&] { EXPECT_TRUE(ChooseInMenu({VK_DOWN, VK_DOWN, VK_RIGHT}, s->name[0])); }, "rx_test_gain", 1, 2.0, false},
      {"the toggle bypasses it", [&] { Click(s->onOff[0]); }, "rx_test_gain", 0, 1.0, false},
      {"the edit button switches it on", [&] { Click(s->edit[0]); }, "rx_test_gain", 1, 2.0, true},
      {"No effect takes it off", [&] { EXPECT_TRUE(ChooseInMenu({VK_DOWN}, s->name[0])); }, "No effect", 0, 1.0,
       false},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.what);
    bridge_->bridge.ClearQuestions();
    st.act();
    EXPECT_EQ(s->name[0].Text(), st.name);
    EXPECT_EQ(s->onOff[0].GetCheck(), st.check);
    EXPECT_EQ(s->name[1].Text(), "No effect");
    EXPECT_NEAR(Factor(plain), st.factor, 1e-3);
    VSTPlugin* plugin = MasterSlotPlugin(vip_, 0);
    EXPECT_EQ(plugin != nullptr && VstEditorParameterView(plugin) != nullptr, st.window) << Told();
    EXPECT_EQ(Told(), "");
  }
  EXPECT_EQ(GetMasterMixState(vip_, false)->dxChain, nullptr);
}

TEST_F(RackPluginHost, TheObjectPagesStripPutsAPluginOnTheObject) {
  const std::vector<int16_t> plain = projecttest::MixdownSamples16(vip_, (root_ / "export" / "plain.wav").string());
  S* s = Make(true);
  object_->ple_Flags1 |= 0x100;  // the object's effects all off
  EXPECT_TRUE(ChooseInMenu({VK_DOWN, VK_DOWN, VK_RIGHT}, s->name[0]));
  EXPECT_EQ(s->name[0].Text(), "rx_test_gain");
  EXPECT_EQ(ObjectSlotPlugin(object_, 0) != nullptr, true);
  EXPECT_EQ(object_->ple_Flags1 & 0x100, 0u) << "a plug-in put on switches the object's effects on";
  EXPECT_EQ(GetMasterMixState(vip_, false)->dxChain, nullptr) << "not the master's";
  EXPECT_NEAR(Factor(plain), 2.0, 1e-3);
}

}  // namespace
}  // namespace rx
