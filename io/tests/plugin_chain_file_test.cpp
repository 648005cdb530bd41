// Plug-in chain files (".plg") as the chain editor saves and loads them:
// their bytes, what a load puts into the slot, and damaged files refused
// with the slot left as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/plugins/plugin_chain_clipboard.h"
#include "io/plugins/plugin_chain_file.h"
#include "io/plugins/plugin_chain_rows.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/tests/plugin_host_test_setup.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_creation.h"
#include "io/vst/vst_plugin_list.h"
#include "io/vst/vst_preset_files.h"
#include "platform/base/userbridge.h"
#include "vst_test_plugins.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

// Writes the low byte first by shifting, so the result doesn't depend on the byte order of the
// machine: 9999 is 0x270F and gives 0F 27 00 00.
std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
// The size field counts the data alone. Data of odd length gets one zero byte after it that the
// size leaves out, so the next chunk starts on an even offset: "rec" takes 4 + 4 + 3 + 1 = 12
// bytes and states a size of 3.
std::string Chunk(const char* id, const std::string& data) {
  return std::string(id, 4) + Le32(static_cast<uint32_t>(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}
// 48 characters and a closing zero byte, 49 in all; the tests below use that 49 as an offset. The
// zero is appended by hand because the string is built from exactly 48 characters.
std::string Marker() { return std::string("END_OF_DXFILTERGRAF 1234QVRESTARTChunk Container", 48) + std::string(1, '\0'); }
// The stated size includes the four bytes of "vsdl" as well as the body, but not the eight bytes
// before them. The body therefore starts 12 bytes into the list, the 12 that the tests add to the
// marker's 49.
std::string List(const std::string& body) { return "LIST" + Le32(static_cast<uint32_t>(4 + body.size())) + "vsdl" + body; }
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Fixture with two independent slots: table_ is usually the chain that gets saved or copied,
// other_ the one loaded or pasted into. Both start as null and get their table from the first Put.
// The single listed gain plug-in serves for every entry, so tests tell plug-ins apart by their
// gain value.
class PluginChainFile : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::FreshPluginHostFolder("rx_plg_");
    // Put creates its plug-ins from entry 0 of the list, so the setup stops here unless exactly
    // one plug-in was listed.
    ASSERT_EQ(testing::ListGainPlugin(root_, false), 1);
    previous_ = platform::SetUserBridge(&bridge_);
    bridge_.SetUiThreadToCurrent();
    bridge_.SetHasMainWindow(true);
  }
  void TearDown() override {
    // Order matters: the plug-ins are released while the bridge and the plug-in list still exist,
    // then the list is freed, and the folder goes last. Tests may leave either slot filled or
    // null; a null slot is skipped.
    for (PluginSlotTable** t : {&table_, &other_}) {
      if (*t) RemovePluginFromSlotTable(t, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
    }
    platform::SetUserBridge(previous_);
    GetVstPluginList().Free();
    fs::remove_all(root_);
  }
  // The gain and the pre flag are set before the insert, so the table receives the plug-in in its
  // final state. The table then owns it: the returned pointer is for looking at or flagging the
  // plug-in and is valid until the table releases it.
  VSTPlugin* Put(PluginSlotTable** table, float gain, bool pre) {
    VSTPlugin* p = CreateVstEffect(GetVstPluginList(), 0, 0);
    EXPECT_NE(p, nullptr);
    (void)p->SetParameter(0, gain);
    if (pre) p->AddFlags(kVstPluginPreFader);
    EXPECT_NE(InsertPluginIntoSlotTable(table, p, kSlotFirstFree), 0);
    return p;
  }
  // Empty slots are skipped and a null table gives an empty vector, so callers can check a slot
  // without knowing whether its table still exists. The order is slot order.
  std::vector<VSTPlugin*> Plugins(const PluginSlotTable* t) const {
    std::vector<VSTPlugin*> out;
    if (t) for (VSTPlugin* p : t->slots) if (p) out.push_back(p);
    return out;
  }
  // Joins the text of the bridge's questions, each followed by "|". Nothing here clears them, so
  // the result covers the whole test so far, and an empty string means that nothing has been
  // reported since its start.
  std::string Told() const {
    std::string out;
    for (const auto& q : bridge_.Questions()) out += q.text + "|";
    return out;
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  testing::VstHostEnvironmentGuard environment_;
  fs::path root_;
  PluginSlotTable* table_ = nullptr;
  PluginSlotTable* other_ = nullptr;
  platform::ScriptedUserBridge bridge_;
  platform::UserBridge* previous_ = nullptr;
};

TEST_F(PluginChainFile, AVstOnlyChainIsTheMarkerAndOneListOfStates) {
  // A slot without a table gives no bytes at all, not even the marker. This is the counterpart of
  // the empty file that loads as an empty chain.
  EXPECT_EQ(PluginChainFileBytes(nullptr), "");
  VSTPlugin* a = Put(&table_, 0.3f, true);
  VSTPlugin* b = Put(&table_, 0.7f, false);
  auto state = [](VSTPlugin* p) {
    const std::vector<uint8_t> s = VstStoredStateBytes(*p);
    return std::string(s.begin(), s.end());
  };
  // The expected bytes are put together by the helpers above from the live plug-ins' states, in
  // slot order, so the test pins the layout around the states and not what is inside them.
  const std::string expected = Marker() + List(Chunk("vstx", state(a)) + Chunk("vstx", state(b)));
  const fs::path file = root_ / "chain.plg";
  std::string error;
  ASSERT_TRUE(WritePluginChainFile(file.string(), table_, &error)) << error;
  const std::string bytes = Read(file);
  // 49 for the marker, 12 for the list's header, then for each plug-in 8 bytes of chunk header,
  // its state and a pad byte if the state is odd. Both plug-ins are the same module, so the size
  // of a's state serves for both.
  EXPECT_EQ(bytes.size(), 49 + 12 + 2 * (8 + state(a).size() + state(a).size() % 2));
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(bytes.compare(0, 49, Marker()), 0) << "a VST-only file starts with the marker";
}

TEST_F(PluginChainFile, ALoadReplacesTheSlotsPlugins) {
  Put(&table_, 0.3f, true);
  Put(&table_, 0.7f, false);
  const fs::path file = root_ / "chain.plg";
  ASSERT_TRUE(WritePluginChainFile(file.string(), table_, nullptr));
  // The saved chain is 0.3 in the pre group and 0.7 in the post group. An owner with a post part
  // gets the 0.3 back as pre; for one without, the load drops the flag, since there is just one
  // group.
  const struct {
    bool hasPost;
    bool firstPre;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hasPost);
    // In the second round the slot already holds the two plug-ins of the first load, so this makes
    // three, and the load must still leave two.
    Put(&other_, 0.9f, false);  // what the slot held goes
    std::string error;
    // Starts at a value that is no count, so the 0 expected below shows that the load wrote it.
    int missing = -1;
    EXPECT_EQ(ReadPluginChainFile(file.string(), &other_, c.hasPost, &error, &missing), 2) << error;
    EXPECT_EQ(missing, 0);
    const std::vector<VSTPlugin*> got = Plugins(other_);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0]->GetParameter(0), 0.3f, 1e-6);
    EXPECT_NEAR(got[1]->GetParameter(0), 0.7f, 1e-6);
    EXPECT_EQ((got[0]->Flags() & kVstPluginPreFader) != 0, c.firstPre);
    EXPECT_EQ(got[1]->Flags() & kVstPluginPreFader, 0u);
  }
  // An empty file is an empty chain: the slot is emptied.
  Write(root_ / "empty.plg", "");
  // 0 is a successful load of no plug-ins; a failed load returns -1 and leaves the slot alone.
  EXPECT_EQ(ReadPluginChainFile((root_ / "empty.plg").string(), &other_, true, nullptr), 0);
  EXPECT_TRUE(Plugins(other_).empty());
}

TEST_F(PluginChainFile, ALoadKeepsTheSlotsForceMono) {
  Put(&table_, 0.3f, false);
  const fs::path file = root_ / "chain.plg";
  ASSERT_TRUE(WritePluginChainFile(file.string(), table_, nullptr));
  Write(root_ / "empty.plg", "");
  Put(&other_, 0.9f, false);
  // The option belongs to the slot's table and not to the file, so a load that made a new table
  // without carrying it over would lose it. Put has just created the table, so it can be set
  // directly.
  other_->options = kSlotTableMono;
  EXPECT_EQ(ReadPluginChainFile(file.string(), &other_, true, nullptr), 1);
  ASSERT_NE(other_, nullptr);
  EXPECT_EQ(other_->options, kSlotTableMono);
  EXPECT_EQ(ReadPluginChainFile((root_ / "empty.plg").string(), &other_, true, nullptr), 0);
  ASSERT_NE(other_, nullptr) << "an empty chain loaded into a mono slot keeps its choice";
  EXPECT_EQ(other_->options, kSlotTableMono);
  EXPECT_TRUE(Plugins(other_).empty());
}

// Copy takes the stored states of the selected row's group; Paste makes
// them anew in place of the target row's group, the other group kept.
TEST_F(PluginChainFile, CopyAndPasteAGroupBetweenSlots) {
  // Shows a chain as text: the gain to one decimal, "+" for the pre group, then "-" for bypassed.
  // A bypassed pre plug-in with gain 0.2 reads "0.2+-".
  auto gains = [&](const PluginSlotTable* t) {
    std::string out;
    for (VSTPlugin* p : Plugins(t)) {
      char g[32];
      std::snprintf(g, sizeof g, "%s%.1f%s%s", out.empty() ? "" : " ", p->GetParameter(0),
                    (p->Flags() & kVstPluginPreFader) ? "+" : "", (p->Flags() & kVstPluginBypassed) ? "-" : "");
      out += g;
    }
    return out;
  };
  // Source track: rows 0 Pre, 1 VST, 2 0.1+, 3 0.2+, 4 Post, 5 VST, 6 0.3.
  Put(&table_, 0.1f, true);
  Put(&table_, 0.2f, true)->AddFlags(kVstPluginBypassed);
  Put(&table_, 0.3f, false);
  PluginChainRows source(&table_, true);
  // With a post part, the target's rows are 0 Pre, 1 VST, 2 0.8+, 3 Post, 4 VST, 5 0.9; row 6, one
  // past the end, still means the post group. Pasted plug-ins take the group of the target but
  // keep their bypass: "0.1+ 0.2+-" put into the post group becomes "0.1 0.2-".
  const struct {
    const char* what;
    int copyRow;
    bool targetHasPost;
    int pasteRow;
    const char* target;  // before: 0.8+ 0.9
    const char* after;
  } cases[] = {
      {"the pre group into the post group", 3, true, 6, "0.8+ 0.9", "0.8+ 0.1 0.2-"},
      {"the post group into the pre group", 6, true, 2, "0.8+ 0.9", "0.3+ 0.9"},
      {"no selection: the pre group, into the pre group", -1, true, -1, "0.8+ 0.9", "0.1+ 0.2+- 0.9"},
      {"the post header copies the post group", 4, true, 4, "0.8+ 0.9", "0.8+ 0.3"},
      {"an object's one group is replaced whole", 2, false, 1, "0.8 0.9", "0.1 0.2-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied first, so that the check after the copy can't pass on what an earlier case left
    // behind.
    ClearPluginChainClipboard();
    Put(&other_, 0.8f, c.targetHasPost);
    Put(&other_, 0.9f, false);
    ASSERT_EQ(gains(other_), c.target);
    CopyPluginChainToClipboard(source.CopyGroup(c.copyRow));
    ASSERT_FALSE(IsPluginChainClipboardEmpty());
    PluginChainRows target(&other_, c.targetHasPost);
    EXPECT_GE(target.PasteGroup(c.pasteRow, PluginChainClipboard()), 1);
    EXPECT_EQ(gains(other_), c.after);
    EXPECT_EQ(gains(table_), "0.1+ 0.2+- 0.3") << "the copied chain is untouched";
    EXPECT_EQ(Told(), "") << "every copied plug-in was made";
    // Frees the table too, so the next case's Put starts a new one with just 0.8 and 0.9.
    RemovePluginFromSlotTable(&other_, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  }
  // A copied empty group empties the target's group; a slot left with
  // nothing goes.
  PluginSlotTable* empty = nullptr;
  CopyPluginChainToClipboard(PluginChainRows(&empty, false).CopyGroup(-1));
  EXPECT_FALSE(IsPluginChainClipboardEmpty()) << "an empty chain copied is a record too";
  Put(&other_, 0.9f, false);
  // Rows here are 0 Pre, 1 VST, 2 Post, 3 VST, 4 0.9, so row 4 picks the post group. Replacing it
  // with nothing leaves no plug-in, and the slot pointer becomes null.
  EXPECT_EQ(PluginChainRows(&other_, true).PasteGroup(4, PluginChainClipboard()), 0);
  EXPECT_EQ(other_, nullptr);
  // Pasted while a plug-in of the other group is solo: not heard.
  Put(&other_, 0.8f, true);
  Put(&other_, 0.9f, false);
  PluginChainRows target(&other_, true);
  // Row 2 is the 0.8. The 0.3 copied next isn't bypassed in its source, yet it arrives as "0.3-",
  // because solo on the 0.8 also covers plug-ins that are pasted in.
  ASSERT_EQ(target.Solo(2), 2);
  CopyPluginChainToClipboard(source.CopyGroup(6));
  EXPECT_EQ(target.PasteGroup(5, PluginChainClipboard()), 1);
  EXPECT_EQ(gains(other_), "0.8+ 0.3-");
  ClearPluginChainClipboard();
}

TEST_F(PluginChainFile, OtherPartsArePassedOverAndAMissingPluginIsCounted) {
  Put(&table_, 0.4f, false);
  // Cuts off the marker and the list's header, which leaves the one "vstx" chunk with its own
  // 8-byte header. Dropping those 8 as well, as done below, gives the bare state to alter.
  const std::string vst = PluginChainFileBytes(table_).substr(49 + 12);
  // A plug-in this system does not have: its state names another module.
  std::string foreign = vst.substr(8);
  // Twelve bytes replace twelve, so the rest of the state keeps its offsets. The explicit length
  // is needed because the literal contains zero bytes, at which a plain string would end.
  foreign.replace(0, 12, std::string("absent.so\0\0\0", 12));
  // A whole chunk of an installed plug-in whose state stops inside its
  // parameter values.
  const std::string cut = vst.substr(8, 516 + 56 + 2);
  const std::string post = Chunk("idrx", "Echo\n") + Chunk("id2x", std::string(4, '\0')) + Chunk("2tdx", "rec");
  // 68 bytes stand before the marker here, so the parser has to find the marker further in and not
  // just at offset 0.
  const std::string bytes = std::string("{13A31AC0-2B0A-11D3-9A35-AAFBE3AD7A1A}") + std::string(30, '\0') + Marker() +
                            List(vst + Chunk("vstx", foreign) + Chunk("vstx", cut) + post);
  PluginChainFileParts parts;
  ASSERT_TRUE(ParsePluginChainFile(bytes, &parts, nullptr));
  // Parsing collects the three state chunks without making plug-ins, so the two that can't be made
  // still count here; the load below sorts them out.
  EXPECT_EQ(parts.vstChunks.size(), 3u);
  EXPECT_TRUE(parts.otherParts);
  Write(root_ / "mixed.plg", bytes);
  int missing = 0;
  // One plug-in made and two counted as missing: a plug-in that can't be made doesn't fail the
  // load, so the result is 1 and not -1.
  EXPECT_EQ(ReadPluginChainFile((root_ / "mixed.plg").string(), &other_, true, nullptr, &missing), 1);
  EXPECT_EQ(missing, 2);
  // Each plug-in the slot comes back without is named.
  EXPECT_EQ(Told(), "Failed to load VST plugin:\n\nrx_test_gain|Failed to load VST plugin:\n\nrx_test_gain|");
  ASSERT_EQ(Plugins(other_).size(), 1u);
  EXPECT_NEAR(Plugins(other_)[0]->GetParameter(0), 0.4f, 1e-6);
}

TEST_F(PluginChainFile, ADamagedFileIsRefusedAndTheSlotStays) {
  Put(&table_, 0.4f, false);
  const std::string good = PluginChainFileBytes(table_);
  // The list of the last case states 12 bytes, which "vsdl", "vstx" and the size field use up
  // exactly; the chunk's claimed 600 bytes therefore start where the list ends. In the first case
  // the list's stated size runs past the shortened file.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut inside its state", good.substr(0, good.size() - 100)},
      {"no marker", "just some text that is not a chain"},
      {"a marker without its list", Marker() + Chunk("abcd", "xy")},
      {"a list longer than the file", Marker() + "LIST" + Le32(9999) + "vsdl"},
      {"a state chunk beyond its list", Marker() + "LIST" + Le32(12) + "vsdlvstx" + Le32(600) + "x"},
  };
  VSTPlugin* kept = Put(&other_, 0.9f, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(root_ / "bad.plg", c.bytes);
    std::string error;
    EXPECT_EQ(ReadPluginChainFile((root_ / "bad.plg").string(), &other_, true, &error), -1);
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(Plugins(other_).size(), 1u);
    // Compares the pointer and not the gain: the slot must hold the same object, not one made
    // again from an equal state. So a file has to be checked before anything is removed from the
    // slot.
    EXPECT_EQ(Plugins(other_)[0], kept);
  }
  // A file that doesn't exist is refused in the same way, and the caller may pass null for the
  // error text.
  EXPECT_EQ(ReadPluginChainFile((root_ / "none.plg").string(), &other_, true, nullptr), -1);
  EXPECT_EQ(Plugins(other_)[0], kept);
}

}  // namespace
}  // namespace rx
