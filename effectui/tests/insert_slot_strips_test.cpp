// The two plug-in strips of the effect section window, clicked on the
// stand-in page over a plug-in host that keeps two slots per scope: the
// insert menu for an empty object, the master's preselected plug-ins put
// in without a menu, muted object plug-ins, the editor, a menu choice.
#include "effectui/rack/insert_slot_strips.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/services/mix_state.h"
#include "section_page_fixture.h"

namespace rx {
namespace {

using sectiontest::SectionPageTest;
using S = PluginStripControls;

class PluginStrips : public SectionPageTest {
 protected:
  struct Slot {
    std::string name;
    bool bypassed = false;
  };
  void SetUp() override {
    SectionPageTest::SetUp();
    vip_ = Arrangement("song.VIP", 1, 44100, 100000);
    ASSERT_NE(vip_, nullptr);
    master_ = GetMasterMixState(vip_, true);
    ASSERT_NE(master_, nullptr);
    ProjektInfo* wave = Wave("src.rap", 50000);
    ASSERT_NE(wave, nullptr);
    object_ = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&vip_->pi_Samples), wave, 0, 20000);
    ASSERT_NE(object_, nullptr);
    PluginSlotHost& h = GetPluginSlotHost();
    h.ensurePluginList = [this] { ++listChecks_; };
    h.scopeHasPlugins = [this](ProjektInfo*, PlayListEntry* o) { return !slots_[o].empty(); };
    h.slotState = [this](ProjektInfo*, PlayListEntry* o, int slot) {
      PluginSlotState st;
      auto& list = slots_[o];
      if (slot < int(list.size())) st = PluginSlotState{true, list[size_t(slot)].bypassed, list[size_t(slot)].name};
      return st;
    };
    h.toggleSlot = [this](ProjektInfo*, PlayListEntry* o, int slot) {
      calls_.push_back("toggle " + std::to_string(slot));
      if (o && (o->ple_Flags1 & 0x100)) {
        o->ple_Flags1 &= ~0x100u;
        slots_[o][size_t(slot)].bypassed = false;
      } else {
        slots_[o][size_t(slot)].bypassed = !slots_[o][size_t(slot)].bypassed;
      }
    };
    h.openEditor = [this](ProjektInfo*, PlayListEntry*, int slot) { calls_.push_back("editor " + std::to_string(slot)); };
    h.showInsertMenu = [this](ProjektInfo*, PlayListEntry* o, POINT, int style, int slot, const std::string& name) {
      calls_.push_back("menu " + std::to_string(style) + " slot " + std::to_string(slot) + (o ? " object" : "") +
                       (name.empty() ? "" : " " + name));
    };
    h.insertFromMenu = [this](ProjektInfo*, SampleInfo* track, PlayListEntry* o, UINT id, int slot) {
      calls_.push_back("insert " + std::to_string(id) + " slot " + std::to_string(slot) +
                       (track == ListFirstAs<SampleInfo>(&vip_->pi_Samples) ? " track" : "") + (o ? " object" : ""));
      slots_[o].push_back(Slot{"Chorus"});
    };
    h.builtInName = [](int index) { return "Built-in " + std::to_string(index); };
    h.insertBuiltIn = [this](ProjektInfo*, int index, uint32_t options) {
      char line[64];
      std::snprintf(line, sizeof line, "built-in %d 0x%x", index, options);
      calls_.push_back(line);
      slots_[nullptr].push_back(Slot{"Built-in " + std::to_string(index), (options & 0x80000) != 0});
      return true;
    };
    h.setMenuKind = [this](int kind) { calls_.push_back("kind " + std::to_string(kind)); };
    h.stopPlayback = [this] { calls_.push_back("stop"); };
    h.objectHasActiveEffects = [this](ProjektInfo*, PlayListEntry* o) {
      for (const Slot& s : slots_[o])
        if (!s.bypassed && !(o && (o->ple_Flags1 & 0x100))) return true;
      return false;
    };
    h.refreshProjectWindow = [this](ProjektInfo*, int mode) { calls_.push_back("refresh " + std::to_string(mode)); };
  }
  S* Make(bool objectPage) {
    Page()->strips = &strips_;
    strips_.Create(Page(), objectPage ? "objectfxsection" : "fxsection", &off_, &on_, &hi_, nullptr);
    strips_.SetScope(S::Scope{vip_, object_, objectPage});
    strips_.UpdatePluginStrips();
    return &strips_;
  }
  void Click(JN_UniButton& b) {
    ui::testing::Click(b.GetSafeHwnd(), SectionPageTest::CentreOf(b));
  }

  ProjektInfo* vip_ = nullptr;
  MasterMixState* master_ = nullptr;
  PlayListEntry* object_ = nullptr;
  std::map<PlayListEntry*, std::vector<Slot>> slots_;
  std::vector<std::string> calls_;
  int listChecks_ = 0;
  S strips_;
};

TEST_F(PluginStrips, AnObjectWithoutPluginsOpensTheInsertMenuAndStaysOff) {
  S* s = Make(true);
  EXPECT_EQ(s->name[0].Text(), "No effect");
  EXPECT_EQ(s->name[1].Text(), "No effect");
  Click(s->onOff[0]);
  EXPECT_EQ(calls_, (std::vector<std::string>{"kind 26", "menu 16389 slot 0 object"}));
  EXPECT_EQ(s->onOff[0].GetCheck(), 0);  // until a plug-in is in
  EXPECT_EQ(s->PendingSlot(), 0);
  EXPECT_GT(listChecks_, 0);
  // The user picks one: playback stops, the host inserts it on the
  // object's track, the strip shows it switched on.
  calls_.clear();
  s->InsertPluginFromMenu(34610);
  EXPECT_EQ(calls_, (std::vector<std::string>{"stop", "insert 34610 slot 0 track object"}));
  EXPECT_EQ(s->name[0].Text(), "Chorus");
  EXPECT_EQ(s->onOff[0].GetCheck(), 1);
  // Its toggle now bypasses it, and the project window learns that the
  // object's effects went quiet.
  calls_.clear();
  Click(s->onOff[0]);
  EXPECT_EQ(calls_, (std::vector<std::string>{"toggle 0", "refresh 1"}));
  EXPECT_EQ(s->onOff[0].GetCheck(), 0);
  // The edit button switches it on and opens its editor.
  calls_.clear();
  Click(s->edit[0]);
  EXPECT_EQ(calls_, (std::vector<std::string>{"toggle 0", "refresh 1", "editor 0"}));
  EXPECT_EQ(s->onOff[0].GetCheck(), 1);
  // The name button opens the menu of its own slot with the slot's name.
  calls_.clear();
  Click(s->name[0]);
  EXPECT_EQ(calls_, (std::vector<std::string>{"kind 26", "menu 16389 slot 0 object Chorus"}));
}

TEST_F(PluginStrips, TheMastersPreselectedPluginsGoInWithoutAMenu) {
  master_->suggestedPrePlugin = 13;
  master_->suggestedPostPlugin = 3;
  S* s = Make(false);
  // Empty slots show what the first use puts there.
  EXPECT_EQ(s->name[0].Text(), "Built-in 13");
  EXPECT_EQ(s->name[1].Text(), "Built-in 3");
  Click(s->onOff[0]);
  EXPECT_EQ(calls_, (std::vector<std::string>{"built-in 13 0xc0000", "built-in 3 0xc0000"}));
  EXPECT_EQ(master_->suggestedPrePlugin, 0);
  EXPECT_EQ(master_->suggestedPostPlugin, 0);
  EXPECT_EQ(s->name[0].Text(), "Built-in 13");
  // The master's plug-ins count as switched on only with its bit 0x800.
  EXPECT_EQ(s->onOff[0].GetCheck(), 0);
  master_->flags |= 0x800;
  slots_[nullptr][0].bypassed = false;
  s->UpdatePluginStrips();
  EXPECT_EQ(s->onOff[0].GetCheck(), 1);
  EXPECT_EQ(s->onOff[1].GetCheck(), 0);  // inserted switched off
  // Editing the second slot while both remain preselected: the first goes
  // in switched off and closed, the edited one on and with its editor.
  slots_.clear();
  master_->suggestedPrePlugin = 4;
  master_->suggestedPostPlugin = 5;
  calls_.clear();
  s->EditPluginSlot(1);
  EXPECT_EQ(calls_, (std::vector<std::string>{"built-in 4 0xc0000", "built-in 5 0x0"}));
  // With nothing left to insert the menu opens, the master's kind.
  calls_.clear();
  slots_.clear();
  s->EditPluginSlot(1);
  EXPECT_EQ(calls_, (std::vector<std::string>{"kind 28", "menu 16386 slot 1"}));
}

TEST_F(PluginStrips, MutedObjectPluginsShowOffAndSwitchingOneOnUnmutes) {
  slots_[object_] = {Slot{"Chorus"}, Slot{"Delay"}};
  object_->ple_Flags1 |= 0x100;
  S* s = Make(true);
  EXPECT_EQ(s->name[1].Text(), "Delay");
  EXPECT_EQ(s->onOff[0].GetCheck(), 0);
  EXPECT_EQ(s->onOff[1].GetCheck(), 0);
  Click(s->onOff[1]);
  EXPECT_EQ(object_->ple_Flags1 & 0x100u, 0u);
  EXPECT_EQ(s->onOff[0].GetCheck(), 1);
  EXPECT_EQ(s->onOff[1].GetCheck(), 1);
  EXPECT_EQ(calls_, (std::vector<std::string>{"toggle 1", "refresh 1"}));
  // A skin without the second strip leaves it out; the first still works.
  WriteSkin({"DirectX2OnOffBtn", "DirectX2PresetsBtn", "DirectX2EditBtn"});
  S other;
  other.Create(Page(), "objectfxsection", &off_, &on_, &hi_, nullptr);
  other.SetScope(S::Scope{vip_, object_, true});
  other.UpdatePluginStrips();
  EXPECT_FALSE(other.onOff[1].GetSafeHwnd());
  EXPECT_EQ(other.name[0].Text(), "Chorus");
  EXPECT_TRUE(other.OnCommand(S::kSecondOnOff, BN_CLICKED));
}

}  // namespace
}  // namespace rx
