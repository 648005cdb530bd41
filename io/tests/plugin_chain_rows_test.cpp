// The chain editor's active list over a VST table: its rows, and insert,
// remove, mute and moves acting on a row, for owners with a post part
// (tracks, the master) and without (audio objects).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/plugins/plugin_chain_rows.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/vst/vst_plugin.h"
#include "vst_test_plugins.h"

namespace rx {
namespace {

// Fixture around one slot, null until a plug-in or an option needs a table. Tests drive it through
// PluginChainRows and check two views: Shown for the rows as listed, Slots for the order in the
// table. These can differ, since the list groups by the pre flag.
class PluginChainRowsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (table_) RemovePluginFromSlotTable(&table_, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  }
  // The same gain module is loaded each time, so the name is what tells the plug-ins apart. The
  // caller has to hand the result to a table, which releases it in TearDown or when its row is
  // removed.
  VSTPlugin* Make(const char* name, bool pre) {
    auto* p = new VSTPlugin;
    EXPECT_EQ(p->Load(testing::VstTestPlugin("gain")), kVstLoadOk);
    p->SetName(name);
    if (pre) p->AddFlags(kVstPluginPreFader);
    return p;
  }
  void Put(const char* name, bool pre) { ASSERT_NE(InsertPluginIntoSlotTable(&table_, Make(name, pre), kSlotFirstFree), 0); }
  // A track's [A+, B+, C, D]: rows 0 Pre, 1 VST, 2 A, 3 B, 4 Post, 5 VST,
  // 6 C, 7 D.
  void PutTrackOfFour() {
    Put("A", true);
    Put("B", true);
    Put("C", false);
    Put("D", false);
  }
  // The rows in short: "Pre", "Post", "VST" for headers, names (with "-"
  // for a bypassed plug-in) otherwise.
  std::string Shown(const PluginChainRows& rows) const {
    std::string out;
    for (const PluginChainRow& r : rows.Rows()) {
      if (!out.empty()) out += " ";
      if (r.text == kChainPreHeader) out += "Pre";
      else if (r.text == kChainPostHeader) out += "Post";
      else if (r.text == kChainVstHeader) out += "VST";
      else out += (r.image == 0 ? "-" : "") + r.text;
    }
    return out;
  }
  // The table's slots in slot order, "A+" for a pre-group plug-in.
  std::string Slots() const {
    std::string out;
    if (table_) for (VSTPlugin* p : table_->slots) {
      if (!p) continue;
      if (!out.empty()) out += " ";
      out += p->GetName() + ((p->Flags() & kVstPluginPreFader) ? "+" : "");
    }
    return out;
  }
  PluginSlotTable* table_ = nullptr;
};

TEST_F(PluginChainRowsTest, RowsShowThePartsAndTheirPlugins) {
  // Both objects are made before any table exists and hold the address of the slot pointer, so
  // they see the table once Put creates it. They show the same slot as two kinds of owner would.
  PluginChainRows track(&table_, true);
  PluginChainRows object(&table_, false);
  EXPECT_EQ(Shown(track), "Pre Post") << "no table: no VST part";
  EXPECT_EQ(Shown(object), "");
  // B takes the first slot and A the second. The track still lists A first because A is in the pre
  // group, while the object view keeps slot order.
  Put("B", false);
  Put("A", true);
  EXPECT_EQ(Shown(track), "Pre VST A Post VST B") << "the pre group above, in its own part";
  EXPECT_EQ(Shown(object), "VST A B") << "one part, no pre or post header";
  // The texts are spelled out here because Shown compares with the same constants and would pass
  // whatever they contain.
  EXPECT_EQ(std::string(kChainVstHeader), std::string(40, ' ') + "--------- VST ---------");
  EXPECT_EQ(std::string(kChainPreHeader), std::string(13, '-') + "Pre" + std::string(32, '-'));
  EXPECT_EQ(std::string(kChainPostHeader), std::string(13, '-') + "Post" + std::string(29, '-'));
}

TEST_F(PluginChainRowsTest, CommandsActOnTheSelectedRow) {
  // Each step from [A+, B+, C, D] on a track: the command, its row, the
  // rows and slots after, the row selected after.
  const struct {
    const char* what;
    int (PluginChainRows::*command)(int);
    int row;
    const char* shown;
    const char* slots;
    int selected;
  } cases[] = {
      {"the last pre plug-in down joins the post group, its slot stays", &PluginChainRows::MoveDown, 3,
       "Pre VST A Post VST B C D", "A+ B C D", 5},
      {"the first post plug-in up joins the pre group", &PluginChainRows::MoveUp, 5, "Pre VST A B Post VST C D",
       "A+ B+ C D", 3},
      {"a pre plug-in down swaps slots", &PluginChainRows::MoveDown, 2, "Pre VST B A Post VST C D", "B+ A+ C D", 3},
      {"a post plug-in up swaps slots", &PluginChainRows::MoveUp, 7, "Pre VST B A Post VST D C", "B+ A+ D C", 6},
      {"the last one down stays", &PluginChainRows::MoveDown, 7, "Pre VST B A Post VST D C", "B+ A+ D C", 7},
      {"mute bypasses", &PluginChainRows::Mute, 6, "Pre VST B A Post VST -D C", "B+ A+ D C", 6},
      {"mute again plays", &PluginChainRows::Mute, 6, "Pre VST B A Post VST D C", "B+ A+ D C", 6},
      {"a header is no plug-in", &PluginChainRows::Remove, 4, "Pre VST B A Post VST D C", "B+ A+ D C", 4},
      {"remove closes the gap", &PluginChainRows::Remove, 2, "Pre VST A Post VST D C", "A+ D C", 2},
      {"removing the last row selects the new last", &PluginChainRows::Remove, 6, "Pre VST A Post VST D", "A+ D", 5},
  };
  PutTrackOfFour();
  PluginChainRows rows(&table_, true);
  ASSERT_EQ(Shown(rows), "Pre VST A B Post VST C D");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A command returns the row to select afterwards. For a move that is the plug-in's new row, so
    // a caller can pass it on to repeat the move.
    EXPECT_EQ((rows.*c.command)(c.row), c.selected);
    EXPECT_EQ(Shown(rows), c.shown);
    EXPECT_EQ(Slots(), c.slots);
  }
}

TEST_F(PluginChainRowsTest, SoloHearsOnePluginAlone) {
  // Each step from [A+, B+, C, D] on a track (rows: 0 Pre, 1 VST, 2 A,
  // 3 B, 4 Post, 5 VST, 6 C, 7 D): the command, its row, the rows after
  // ("-" bypassed) and the plug-in left solo.
  const struct {
    const char* what;
    int (PluginChainRows::*command)(int);
    int row;
    const char* shown;
    const char* solo;
  } cases[] = {
      {"solo bypasses every other plug-in, of both groups", &PluginChainRows::Solo, 3, "Pre VST -A B Post VST -C -D",
       "B"},
      {"mute of another plug-in while one is solo changes nothing", &PluginChainRows::Mute, 6,
       "Pre VST -A B Post VST -C -D", "B"},
      {"solo on another plug-in moves solo there", &PluginChainRows::Solo, 6, "Pre VST -A -B Post VST C -D", "C"},
      {"solo on the solo plug-in ends solo: every plug-in is heard", &PluginChainRows::Solo, 6,
       "Pre VST A B Post VST C D", ""},
      {"mute after solo works again", &PluginChainRows::Mute, 2, "Pre VST -A B Post VST C D", ""},
      {"solo on a muted plug-in makes it heard", &PluginChainRows::Solo, 2, "Pre VST A -B Post VST -C -D", "A"},
      {"mute on the solo plug-in bypasses it and ends solo", &PluginChainRows::Mute, 2,
       "Pre VST -A -B Post VST -C -D", ""},
      {"then each plug-in mutes on its own", &PluginChainRows::Mute, 7, "Pre VST -A -B Post VST -C D", ""},
      {"a header row is no plug-in to solo", &PluginChainRows::Solo, 4, "Pre VST -A -B Post VST -C D", ""},
  };
  PutTrackOfFour();
  PluginChainRows rows(&table_, true);
  ASSERT_EQ(Shown(rows), "Pre VST A B Post VST C D");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Neither Solo nor Mute reorders the list, so the row passed in is also the row returned, even
    // for a header.
    EXPECT_EQ((rows.*c.command)(c.row), c.row);
    EXPECT_EQ(Shown(rows), c.shown);
    // The table points at its solo plug-in, and null means that none is solo; the cases write that
    // as an empty name.
    EXPECT_EQ(table_->solo != nullptr ? table_->solo->GetName() : std::string(), c.solo);
  }
}

TEST_F(PluginChainRowsTest, SoloReachesPluginsAddedAndEndsWithItsPlugin) {
  PluginChainRows object(&table_, false);
  Put("A", false);
  Put("B", false);
  ASSERT_EQ(object.Solo(1), 1);
  // Row 1 is A, row 2 is B. C joins the end of the group at row 3 and is bypassed on arrival,
  // because A is solo.
  EXPECT_EQ(object.Insert(Make("C", false), 2), 3);
  EXPECT_EQ(Shown(object), "VST A -B -C") << "a plug-in inserted while A is solo is not heard";
  EXPECT_EQ(object.Remove(1), 1);
  EXPECT_EQ(table_->solo, nullptr) << "the solo plug-in's removal ends solo";
  // Removing A ended the solo but left B and C bypassed. Mute toggles, so on B, now at row 1, it
  // makes the plug-in heard while C stays bypassed.
  EXPECT_EQ(object.Mute(1), 1);
  EXPECT_EQ(Shown(object), "VST B -C") << "with solo ended, mute works on each plug-in";
}

TEST_F(PluginChainRowsTest, ForceMonoIsTheSlotsOption) {
  PluginChainRows track(&table_, true);
  EXPECT_FALSE(track.IsMono());
  // There is nothing to switch off, which counts as success; creating a table for it would leave
  // an empty one behind.
  EXPECT_TRUE(track.SetMono(false));
  EXPECT_EQ(table_, nullptr) << "switching off makes no table";
  ASSERT_TRUE(track.SetMono(true));
  ASSERT_NE(table_, nullptr) << "an empty slot keeps the choice for the plug-ins to come";
  EXPECT_TRUE(track.IsMono());
  // The VST headers depend on the table and not on its plug-ins: a slot without a table shows "Pre
  // Post", this empty table shows them in both parts.
  EXPECT_EQ(Shown(track), "Pre VST Post VST");
  Put("A", false);
  // A is at row 4, after Pre, VST, Post and VST. Once it is gone the list ends at row 3, a header,
  // and that is selected.
  EXPECT_EQ(track.Remove(4), 3);
  ASSERT_NE(table_, nullptr) << "the last plug-in's removal keeps a table set to mono";
  EXPECT_TRUE(track.IsMono());
  ASSERT_TRUE(track.SetMono(false));
  EXPECT_FALSE(track.IsMono());
  // The table is still there after switching off, with no option left set.
  EXPECT_EQ(table_->options, 0u);
}

TEST_F(PluginChainRowsTest, InsertGoesToTheGroupOfTheSelection) {
  PluginChainRows rows(&table_, true);
  // The selected row decides the group, not the flag the plug-in comes with: A is made without the
  // pre flag and still ends up as "A+".
  EXPECT_EQ(rows.Insert(Make("A", false), -1), 2) << "nothing selected: the pre group";
  EXPECT_EQ(Shown(rows), "Pre VST A Post VST");
  EXPECT_EQ(rows.Insert(Make("B", false), 4), 5) << "the post header: the post group";
  // C has to come after A and before B in the table, so B moves from the second slot to the third.
  EXPECT_EQ(rows.Insert(Make("C", true), 2), 3) << "a pre row: the end of the pre group";
  EXPECT_EQ(Shown(rows), "Pre VST A C Post VST B");
  EXPECT_EQ(Slots(), "A+ C+ B") << "at the end of the pre group";
  PluginChainRows object(&table_, false);
  // Seen as an object, the rows are 0 VST, 1 A, 2 C, 3 B, so D lands at row 4, at the end,
  // although it was made with the pre flag.
  EXPECT_EQ(object.Insert(Make("D", true), -1), 4) << "an object's plug-ins join the one group";
  EXPECT_EQ(Shown(object), "VST A C B D");
}

}  // namespace
}  // namespace rx
