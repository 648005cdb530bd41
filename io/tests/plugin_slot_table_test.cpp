// Slot tables: insertion, removal and counts on tables laid out by letters,
// and blocks run through chains of real test plug-ins in every buffer form
// the mix hands over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/plugins/plugin_slot_processing.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/scratch_channel_buffers.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_list.h"
#include "platform/testing/realtime_scope.h"
#include "vst_test_plugins.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

namespace fs = std::filesystem;
using testing::Ask;
using testing::Probe;
using testing::VstHostEnvironmentGuard;
using testing::VstTestPlugin;

// A table described by letters: 'P' a pre-fader plug-in, 'p' another, '-'
// an empty slot; the plug-ins are unloaded objects, enough for the table.
struct LetterTable {
  // An empty layout leaves the table null, so an insertion on it has to make the table itself.
  // Otherwise the slots are written directly, not through InsertPluginIntoSlotTable, which gives a
  // table of exactly as many slots as letters: "PPp-" has four.
  explicit LetterTable(const std::string& layout) {
    if (layout.empty()) return;
    table = new PluginSlotTable;
    table->slots.assign(std::max<size_t>(layout.size(), 0), nullptr);
    for (size_t i = 0; i < layout.size(); ++i) {
      if (layout[i] == '-') continue;
      auto* p = new VSTPlugin;
      if (layout[i] == 'P') p->AddFlags(kVstPluginPreFader);
      table->slots[i] = p;
    }
  }
  // Releases whatever the test left in the table, a plug-in it inserted included. When a removal
  // has already freed the table the pointer is null and nothing is left to do.
  ~LetterTable() {
    if (table) RemovePluginFromSlotTable(&table, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  }
  // One owner per table: a copy would release the same plug-ins and table a second time.
  LetterTable(const LetterTable&) = delete;
  LetterTable& operator=(const LetterTable&) = delete;

  // Writes the table back as letters. The fresh plug-in is tested before the flag, so it reads 'N'
  // even when it is a pre-fader one, and its flag has to be checked apart. With null for `fresh`
  // no 'N' can appear, because empty slots are sorted out first.
  [[nodiscard]] std::string Layout(const VSTPlugin* fresh) const {
    if (!table) return "(none)";
    std::string out;
    for (const VSTPlugin* p : table->slots) out += !p ? '-' : p == fresh ? 'N' : (p->Flags() & kVstPluginPreFader) ? 'P' : 'p';
    return out;
  }
  PluginSlotTable* table = nullptr;
};

// The result of an insertion is the slot's number counted from 1, and 0 means nothing was
// inserted. A plug-in put in slot 5 gives 6. The end of the group in "PPp-" is slot 2, which gives
// 3, and the 'p' there moves into the free slot behind it.
TEST(PluginSlotTable, InsertionPlacesAndGrows) {
  // A table without a free slot: the 17th plug-in goes to slot 16 and the table grows by four
  // slots, 16 to 20, which leaves "---" behind the new one. A table that did not exist starts with
  // 16 slots.
  const std::string full16(16, 'p');
  const struct {
    const char* name;
    std::string layout;
    int index;
    int result;
    std::string expected;
  } cases[] = {
      {"the 17th plug-in grows the table to 20", full16, kSlotFirstFree, 17, full16 + "N---"},
      {"end of the pre-fader group", "PPp-", kSlotEndOfPreFader, 3, "PPNp"},
      {"end of the pre-fader group in a full table", "PP" + std::string(14, 'p'), kSlotEndOfPreFader, 3,
       "PPN" + std::string(14, 'p') + "---"},
      {"pre-fader group of an empty table", "", kSlotEndOfPreFader, 1, "N" + std::string(15, '-')},
      {"a free slot asked for", "p---------------", 5, 6, "p----N----------"},
      {"an occupied slot gives the first free", "pp-p------------", 1, 3, "ppNp------------"},
      {"an index past the end gives the first free", "p---------------", 40, 2, "pN--------------"},
  };
  for (const auto& c : cases) {
    LetterTable t(c.layout);
    // Not deleted here: after the insertion the table owns it, and the LetterTable releases it at
    // the end of the round.
    auto* fresh = new VSTPlugin;
    EXPECT_EQ(InsertPluginIntoSlotTable(&t.table, fresh, c.index), c.result) << c.name;
    EXPECT_EQ(t.Layout(fresh), c.expected) << c.name;
    // The plug-in came without the flag, so it is the insertion that has to set it. Without it the
    // plug-in would stand in the pre-fader group but count as a post-fader one.
    if (c.index == kSlotEndOfPreFader) {
      EXPECT_TRUE(fresh->Flags() & kVstPluginPreFader) << c.name;
    }
  }
  EXPECT_EQ(InsertPluginIntoSlotTable(nullptr, nullptr, 0), 0);
}

// With kSlotRelease the table's plug-in is let go of and null comes back; without it the plug-in
// is handed to the caller, who then owns it. With kSlotAll the index does not matter: the last
// case passes 7 for a table of three slots.
TEST(PluginSlotTable, RemovalAndCounts) {
  const struct {
    const char* name;
    std::string layout;
    int index;
    uint32_t options;
    std::string expected;
    bool taken;
  } cases[] = {
      {"deleting the only plug-in frees the table", "p-", 0, kSlotCloseGap | kSlotRelease | kSlotFreeWhenEmpty, "(none)",
       false},
      {"deleting one of two closes the gap", "pP-", 0, kSlotCloseGap | kSlotRelease | kSlotFreeWhenEmpty, "P--", false},
      {"taking out leaves the slot empty", "pP", 0, 0, "-P", true},
      {"emptying and freeing", "pPp", 7, kSlotRelease | kSlotAll | kSlotFreeTable, "(none)", false},
  };
  for (const auto& c : cases) {
    LetterTable t(c.layout);
    // Holds the plug-in that was taken out, which the table no longer releases. In the releasing
    // cases it is null.
    std::unique_ptr<VSTPlugin> taken(RemovePluginFromSlotTable(&t.table, c.index, c.options));
    EXPECT_EQ(t.Layout(nullptr), c.expected) << c.name;
    EXPECT_EQ(taken != nullptr, c.taken) << c.name;
  }
  // Plug-ins in slots 0, 5 and 7, the one in slot 5 pre-fader: 3 in all, 1 pre-fader, 2
  // post-fader. The highest slot is counted from 1, so slot 7 gives 8.
  LetterTable t("p----P-p");
  EXPECT_EQ(CountSlotTablePlugins(t.table, 0), 3);
  EXPECT_EQ(CountSlotTablePlugins(t.table, kCountPreFader), 1);
  EXPECT_EQ(CountSlotTablePlugins(t.table, kCountPostFader), 2);
  EXPECT_EQ(CountSlotTablePlugins(t.table, kCountHighestSlot), 8);
  // Two plug-ins, but the highest used slot is 5, which gives 6: this count is the extent of the
  // used slots and includes the gaps between them.
  LetterTable zeroAndFive("p----p");
  EXPECT_EQ(CountSlotTablePlugins(zeroAndFive.table, kCountHighestSlot), 6);
  EXPECT_EQ(CountSlotTablePlugins(nullptr, 0), 0);
  // Slots are asked for from 0, so 8 is one past the last of the eight and gives null, while 5 is
  // the pre-fader plug-in.
  EXPECT_EQ(GetSlotTablePlugin(&t.table, 8), nullptr);
  EXPECT_NE(GetSlotTablePlugin(&t.table, 5), nullptr);
}

// The solo mark goes with its plug-in, so a later plug-in at the same
// address is never taken for it; a table set to Force Mono keeps the
// choice when its last plug-in goes; a shared copy keeps both.
TEST(PluginSlotTable, SoloAndMonoStayWithTheTable) {
  LetterTable t("Pp");
  // The solo mark is a pointer to the plug-in itself, not a slot number, so it stays right when
  // closing a gap moves the plug-in to another slot.
  t.table->solo = t.table->slots[1];
  t.table->options = kSlotTableMono;
  PluginSlotTable* copy = nullptr;
  // Sharing takes further references to the plug-ins already loaded, so an empty plug-in list is
  // enough for the clone.
  VstPluginList noList;
  ASSERT_EQ(CloneSlotTable(&copy, t.table, kCloneShare, noList), 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->options, kSlotTableMono);
  EXPECT_EQ(copy->solo, t.table->slots[1]);
  // The copy gives back its own references only; the original table, its plug-ins and its solo
  // mark are used further below.
  RemovePluginFromSlotTable(&copy, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  // Takes out the 'P' in slot 0. The gap closes and the solo plug-in moves from slot 1 to slot 0,
  // which is why the next removal names slot 0 again and this time hits the solo one.
  RemovePluginFromSlotTable(&t.table, 0, kSlotCloseGap | kSlotRelease | kSlotFreeWhenEmpty);
  EXPECT_NE(t.table->solo, nullptr) << "another plug-in's removal left the solo one";
  // The table is empty after this, yet kSlotFreeWhenEmpty does not free it while its options are
  // set. The solo pointer has to be cleared here, or it would point to a plug-in that is gone.
  RemovePluginFromSlotTable(&t.table, 0, kSlotCloseGap | kSlotRelease | kSlotFreeWhenEmpty);
  EXPECT_EQ(t.Layout(nullptr), "--") << "the emptied table keeps its Force Mono";
  EXPECT_EQ(t.table->solo, nullptr);
  t.table->options = 0;
  // Index -1 names no slot, so nothing is removed and only the check for an empty table is left.
  // The options had to be cleared first, since they are what kept the table.
  RemovePluginFromSlotTable(&t.table, -1, kSlotFreeWhenEmpty);
  EXPECT_EQ(t.table, nullptr) << "without options an empty table goes";
}

// A plug-in starts with one reference, held by its table. A sharing clone holds the same objects
// and makes it two, and releasing the clone takes it back to one.
TEST(PluginSlotTable, ReferencesSharedAndReleased) {
  LetterTable t("pp");
  PluginSlotTable* copy = nullptr;
  VstPluginList noList;
  ASSERT_EQ(CloneSlotTable(&copy, t.table, kCloneShare, noList), 1);
  EXPECT_EQ(t.table->slots[0]->References(), 2);
  EXPECT_EQ(copy->slots[1], t.table->slots[1]);
  // Taken while both tables share the plug-ins: the same number after the release shows that the
  // clone's end destroyed none of them.
  const int live = VSTPlugin::LiveCount();
  RemovePluginFromSlotTable(&copy, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  EXPECT_EQ(VSTPlugin::LiveCount(), live);
  EXPECT_EQ(t.table->slots[0]->References(), 1);
  // Slots without a plug-in give nothing to clone: the call still succeeds with 1, but no table is
  // made, so callers must not take success for a table.
  LetterTable empty("--");
  PluginSlotTable* none = nullptr;
  EXPECT_EQ(CloneSlotTable(&none, empty.table, kCloneShare, noList), 1);
  EXPECT_EQ(none, nullptr);
}

// A chain of loaded test plug-ins in a table (the table owns them).
class Chain {
 public:
  Chain() = default;
  // The pointers Add returned are borrowed and end here with the table, so a test may ask its
  // plug-ins only while the chain lives.
  ~Chain() {
    if (table) RemovePluginFromSlotTable(&table, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  }
  Chain(const Chain&) = delete;
  Chain& operator=(const Chain&) = delete;
  // Loaded, not switched on: the first block switches it on.
  VSTPlugin* Add(const std::string& path, float gainValue, uint32_t flags = 0) {
    auto* p = new VSTPlugin;
    EXPECT_EQ(p->Load(path), kVstLoadOk) << path;
    // The test plug-in's factor is twice this parameter: 1.0 doubles, 0.5 passes the sound
    // unchanged, 0.25 halves and 0 silences.
    p->SetParameter(0, gainValue);
    p->AddFlags(flags);
    // Placed in the first free slot whatever its flags say, so the slot order is the order of the
    // Add calls; a pre-fader plug-in has to be added before the others to stand in front of them.
    InsertPluginIntoSlotTable(&table, p, kSlotFirstFree);
    return p;
  }
  PluginSlotTable* table = nullptr;
};

// Prints with %g, so at most six significant digits are compared; the expected texts use values
// that are exact in binary, such as 0.375.
std::string Join(const std::vector<float>& v) {
  std::string out;
  for (float x : v) {
    char t[24];
    std::snprintf(t, sizeof t, "%s%g", out.empty() ? "" : " ", x);
    out += t;
  }
  return out;
}

TEST(PluginSlotProcessing, BlocksThroughChains) {
  // A case builds its own chain, runs it and gives back all it saw as text, so that samples,
  // return values and probe answers can be compared in one list.
  struct Case {
    const char* name;
    std::function<std::string()> run;
    const char* expected;
  };
  const Case cases[] = {
      {"16-bit stereo is scaled back, rounded and clipped",
       [] {
         Chain chain;
         chain.Add(VstTestPlugin("gain"), 1.0f);  // x2
         // Three stereo frames. 20000 doubled is 40000, which is clipped to 32767, and the
         // negative side stops at -32767, not at -32768. The small values show that scaling to
         // float and back does not shift them by one: -1001 becomes -2002.
         int16_t block[] = {20000, -20000, 1000, -1001, 3, -3};
         const bool ran = ProcessPluginSlotTable(&chain.table, block, 3, kSlotProcess16BitStereo);
         return std::to_string(ran) + ": " + std::to_string(block[0]) + " " + std::to_string(block[1]) + " " +
                std::to_string(block[2]) + " " + std::to_string(block[3]) + " " + std::to_string(block[4]) + " " +
                std::to_string(block[5]);
       },
       "1: 32767 -32767 2000 -2002 6 -6"},
      {"a mono plug-in gets (L + R) / 2 and feeds both channels",
       [] {
         Chain chain;
         chain.Add(VstTestPlugin("mono"), 0.5f);
         std::vector<float> block = {0.5f, 0.25f, -1.0f, 0.0f};
         ProcessPluginSlotTable(&chain.table, block.data(), 2, 0);
         return Join(block);
       },
       "0.375 0.375 -0.5 -0.5"},
      {"Force Mono: a stereo block goes through as (L + R) / 2, heard on both channels",
       [] {
         Chain chain;
         chain.Add(VstTestPlugin("gain"), 1.0f);  // x2
         chain.table->options |= kSlotTableMono;
         std::vector<float> block = {0.5f, 0.25f, -1.0f, 0.0f};
         ProcessPluginSlotTable(&chain.table, block.data(), 2, 0);
         return Join(block);
       },
       "0.75 0.75 -1 -1"},
      {"Force Mono on 16-bit stereo, through two plug-ins",
       [] {
         Chain chain;
         chain.Add(VstTestPlugin("gain"), 1.0f);   // x2
         chain.Add(VstTestPlugin("gain"), 0.25f);  // x0.5
         chain.table->options |= kSlotTableMono;
         // Frame 0 is folded to (20000 + 0) / 2 = 10000 and frame 1 to (1000 - 3000) / 2 = -1000.
         // The two gains, x2 and x0.5, cancel out, so these values come back on both channels.
         int16_t block[] = {20000, 0, 1000, -3000};
         const bool ran = ProcessPluginSlotTable(&chain.table, block, 2, kSlotProcess16BitStereo);
         return std::to_string(ran) + ": " + std::to_string(block[0]) + " " + std::to_string(block[1]) + " " +
                std::to_string(block[2]) + " " + std::to_string(block[3]);
       },
       "1: 10000 10000 -1000 -1000"},
      {"Force Mono leaves a one-channel block as the chain makes it",
       [] {
         Chain chain;
         chain.Add(VstTestPlugin("gain"), 0.25f);  // x0.5
         chain.table->options |= kSlotTableMono;
         // Two frames of one channel, not one stereo frame: folding them would mix neighbouring
         // frames. They are only halved.
         std::vector<float> block = {0.5f, -1.0f};
         ProcessPluginSlotTable(&chain.table, block.data(), 2, kSlotProcessMonoFloat);
         return Join(block);
       },
       "0.25 -0.5"},
      {"Force Mono with every plug-in bypassed: nothing runs, the block stays stereo",
       [] {
         Chain chain;
         chain.Add(VstTestPlugin("gain"), 1.0f, kVstPluginBypassed);
         chain.table->options |= kSlotTableMono;
         // The fold belongs to running the chain. With nothing to run, the result is false and
         // left and right must still differ.
         std::vector<float> block = {0.5f, 0.25f};
         const bool ran = ProcessPluginSlotTable(&chain.table, block.data(), 1, 0);
         return std::to_string(ran) + ": " + Join(block);
       },
       "0: 0.5 0.25"},
      {"mono float through a stereo plug-in",
       [] {
         Chain chain;
         chain.Add(VstTestPlugin("gain"), 0.25f);  // x0.5
         std::vector<float> block = {0.5f, -1.0f};
         ProcessPluginSlotTable(&chain.table, block.data(), 2, kSlotProcessMonoFloat);
         return Join(block);
       },
       "0.25 -0.5"},
      {"plug-ins run in slot order, each on the one before",
       [] {
         Chain chain;
         chain.Add(VstTestPlugin("gain"), 1.0f);  // x2
         chain.Add(VstTestPlugin("mono"), 0.75f);  // x1.5 of (L + R) / 2
         std::vector<float> block = {0.5f, 0.25f};
         ProcessPluginSlotTable(&chain.table, block.data(), 1, 0);
         return Join(block);
       },
       "1.125 1.125"},
      {"a bypassed plug-in is switched off and the block passes unchanged",
       [] {
         Chain chain;
         VSTPlugin* p = chain.Add(VstTestPlugin("gain"), 1.0f, kVstPluginBypassed);
         // Switched on by hand first, so that the 0 the probe gives afterwards shows that the
         // processing call switched it off.
         p->Resume();
         std::vector<float> block = {0.5f, 0.25f};
         const bool ran = ProcessPluginSlotTable(&chain.table, block.data(), 1, 0);
         return std::to_string(ran) + ": " + Join(block) + " on " + std::to_string(Ask(*p, Probe::kMainsOn));
       },
       "0: 0.5 0.25 on 0"},
      {"the pre-fader pass runs only the pre-fader group",
       [] {
         Chain chain;
         chain.Add(VstTestPlugin("gain"), 1.0f, kVstPluginPreFader);  // x2
         chain.Add(VstTestPlugin("gain"), 0.0f);                      // silence
         // Two equal blocks, so that both passes start from the same input. The silent second
         // plug-in must be heard in the ordinary pass and must not touch the pre-fader one, which
         // only doubles 0.25 and 0.5.
         std::vector<float> pre = {0.25f, 0.5f}, post = {0.25f, 0.5f};
         ProcessPluginSlotTable(&chain.table, pre.data(), 1, kSlotProcessPreFader);
         ProcessPluginSlotTable(&chain.table, post.data(), 1, 0);
         return Join(pre) + " / " + Join(post);
       },
       "0.5 1 / 0 0"},
      {"a state-only copy is not run",
       [] {
         PluginSlotTable* table = nullptr;
         InsertPluginIntoSlotTable(&table, new VSTPlugin, kSlotFirstFree);
         std::vector<float> block = {0.5f, 0.25f};
         const bool ran = ProcessPluginSlotTable(&table, block.data(), 1, 0);
         // No Chain owns this table, so the case releases it itself.
         RemovePluginFromSlotTable(&table, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
         return std::to_string(ran) + ": " + Join(block);
       },
       "0: 0.5 0.25"},
      {"latency 1000 in blocks of 512: 1000 zeros after switch-on",
       [] {
         Chain chain;
         VSTPlugin* p = chain.Add(VstTestPlugin("gain"), 0.5f);
         p->SetParameter(1, 0.1f);  // initialDelay 1000
         int zeros = 0, ones = 0;
         // Three blocks of 512 are 1536 frames: 1000 silent ones and 536 with the input, the
         // change falling inside the second block. The vector is filled anew in each round because
         // the processing writes into it.
         for (int block = 0; block < 3; ++block) {
           std::vector<float> samples(1024, 0.5f);
           ProcessPluginSlotTable(&chain.table, samples.data(), 512, 0);
           for (int i = 0; i < 512; ++i) {
             zeros += samples[2 * i] == 0.0f && samples[2 * i + 1] == 0.0f;
             ones += samples[2 * i] == 0.5f && samples[2 * i + 1] == 0.5f;
             // The totals alone would not show the order, so a frame that sounds before 1000
             // silent ones were counted ends the case with a text that matches nothing expected.
             if (samples[2 * i] == 0.5f && zeros < 1000) return std::string("sound too early");
           }
         }
         return std::to_string(zeros) + " zeros, " + std::to_string(ones) + " passed";
       },
       "1000 zeros, 536 passed"},
      {"VSTMaxBufferSize 256: 1000 frames in sub-blocks",
       [] {
         GetPluginBufferSettings().vstMaxBufferSize = 256;
         Chain chain;
         VSTPlugin* p = chain.Add(VstTestPlugin("gain"), 0.5f);
         std::vector<float> samples(2000, 0.25f);
         ProcessPluginSlotTable(&chain.table, samples.data(), 1000, 0);
         std::string calls = std::to_string(Ask(*p, Probe::kProcessCalls)) + ":";
         for (int i = 0; i < 4; ++i) {
           // The probe numbers run downwards: kFramesOfCall0 less i asks for the frames of call i.
           // 1000 frames are three calls of 256 and one of 232.
           calls += " " + std::to_string(p->Dispatch(vst2::effVendorSpecific, static_cast<int32_t>(Probe::kFramesOfCall0) - i));
         }
         return calls + " block " + std::to_string(Ask(*p, Probe::kBlockSize)) + ", last " +
                std::to_string(samples[1999]);
       },
       "4: 256 256 256 232 block 256, last 0.250000"},
      {"a plug-in without outputs or wider than fed is passed by",
       [] {
         Chain chain;
         VSTPlugin* wide = chain.Add(VstTestPlugin("wide"), 1.0f);
         chain.Add(VstTestPlugin("gain"), 1.0f);  // x2
         // The wide plug-in is skipped without a single process call and the chain goes on: only
         // the gain behind it doubles the block to 1 and 0.5.
         std::vector<float> block = {0.5f, 0.25f};
         ProcessPluginSlotTable(&chain.table, block.data(), 1, 0);
         return Join(block) + " / " + std::to_string(Ask(*wide, Probe::kProcessCalls));
       },
       "1 0.5 / 0"},
      {"without canReplacing the outputs are zeroed and accumulated",
       [] {
         Chain chain;
         chain.Add(VstTestPlugin("noreplacing"), 1.0f);
         // An accumulating plug-in adds to what its output buffers hold, so they must be zero
         // before the call; anything left in them would be added to the doubled 1 and 0.5.
         std::vector<float> block = {0.5f, 0.25f};
         ProcessPluginSlotTable(&chain.table, block.data(), 1, 0);
         return Join(block);
       },
       "1 0.5"},
  };
  for (const Case& c : cases) {
    VstHostEnvironmentGuard environment;
    EXPECT_EQ(c.run(), c.expected) << c.name;
  }
}

// NaN, infinities and values below 2^-47 that a plug-in puts out are 0
// for the next plug-in and in the block, in every buffer form, whether the
// plug-in stands in the middle of the chain or last (whose cleaning the
// write back does). 5e-15 lies below 2^-47, its double above: a middle
// plug-in's output left as it was would reach the block doubled.
TEST(PluginSlotProcessing, WhatAPluginLeavesUncleanReachesNeitherTheNextNorTheBlock) {
  struct Case {
    const char* name;
    uint32_t mode;
    bool forceMono;
    // The chain: gain values (0.5 is x1), a negative one the faulty
    // plug-in (x1, NaN at every 7th frame).
    std::vector<float> chain;
    float input;  // every sample, float blocks; x 32768 for 16-bit ones
    const char* expected;  // the first 8 frames' first channel, then the second's at frame 1
  };
  // 2^-47 is about 7.1e-15. In the cases with gains x2 and x0.5, 5e-15 is 1e-14 between the
  // plug-ins, which stays, and 5e-15 again after the last, which is cleaned. 2^-46 takes the same
  // way and comes out unchanged as 1.42109e-14.
  const Case cases[] = {
      {"faulty last, float stereo", 0, false, {1.0f, -1.0f}, 0.25f, "0 0.5 0.5 0.5 0.5 0.5 0.5 0 / 0.5"},
      {"faulty first, float stereo", 0, false, {-1.0f, 1.0f}, 0.25f, "0 0.5 0.5 0.5 0.5 0.5 0.5 0 / 0.5"},
      {"faulty last, mono float", kSlotProcessMonoFloat, false, {1.0f, -1.0f}, 0.25f,
       "0 0.5 0.5 0.5 0.5 0.5 0.5 0"},
      {"faulty last, 16-bit stereo", kSlotProcess16BitStereo, false, {1.0f, -1.0f}, 0.25f,
       "0 16384 16384 16384 16384 16384 16384 0 / 16384"},
      {"faulty last, 16-bit mono", kSlotProcess16BitStereo | kSlotProcessMonoFloat, false, {1.0f, -1.0f}, 0.25f,
       "0 16384 16384 16384 16384 16384 16384 0"},
      {"faulty last under Force Mono", 0, true, {1.0f, -1.0f}, 0.25f, "0 0.5 0.5 0.5 0.5 0.5 0.5 0 / 0.5"},
      {"below 2^-47 out of the middle, then doubled", 0, false, {0.5f, 1.0f}, 5e-15f, "0 0 0 0 0 0 0 0 / 0"},
      {"below 2^-47 out of the last", 0, false, {1.0f, 0.25f}, 5e-15f, "0 0 0 0 0 0 0 0 / 0"},
      {"below 2^-47 out of the last, mono float", kSlotProcessMonoFloat, false, {1.0f, 0.25f}, 5e-15f,
       "0 0 0 0 0 0 0 0"},
      {"below 2^-47 under Force Mono", 0, true, {1.0f, 0.25f}, 5e-15f, "0 0 0 0 0 0 0 0 / 0"},
      {"at 2^-47 and above it stays", 0, false, {1.0f, 0.25f}, 0x1p-46f, "1.42109e-14 1.42109e-14 1.42109e-14 "
       "1.42109e-14 1.42109e-14 1.42109e-14 1.42109e-14 1.42109e-14 / 1.42109e-14"},
  };
  constexpr int kFrames = 300;
  for (const Case& c : cases) {
    VstHostEnvironmentGuard environment;
    Chain chain;
    for (const float gain : c.chain) {
      // A negative entry is only a mark and never reaches the plug-in as a gain: it stands for
      // 0.5, which is x1, and parameter 3 then turns on the NaNs.
      VSTPlugin* p = chain.Add(VstTestPlugin("gain"), gain < 0 ? 0.5f : gain);
      if (gain < 0) p->SetParameter(3, 1.0f);
    }
    if (c.forceMono) chain.table->options |= kSlotTableMono;
    const bool sixteen = c.mode & kSlotProcess16BitStereo;
    const int channels = (c.mode & kSlotProcessMonoFloat) ? 1 : 2;
    // Both buffers are filled but only the one the mode asks for is processed. For 16-bit blocks
    // 0.25 becomes 8192, which the x2 plug-in makes 16384.
    std::vector<float> floats(static_cast<size_t>(kFrames * channels), c.input);
    std::vector<int16_t> shorts(static_cast<size_t>(kFrames * channels),
                                static_cast<int16_t>(c.input * 32768.0f));
    void* buffer = sixteen ? static_cast<void*>(shorts.data()) : static_cast<void*>(floats.data());
    ASSERT_TRUE(ProcessPluginSlotTable(&chain.table, buffer, kFrames, c.mode)) << c.name;
    auto at = [&](int frame, int channel) {
      const auto i = static_cast<size_t>(frame * channels + channel);
      char t[24];
      std::snprintf(t, sizeof t, "%g", sixteen ? static_cast<double>(shorts[i]) : static_cast<double>(floats[i]));
      return std::string(t);
    };
    std::string got;
    // Frames 0 and 7 are the faulty ones, so eight frames show two cleaned values and the
    // untouched ones between them.
    for (int f = 0; f < 8; ++f) got += (f ? " " : "") + at(f, 0);
    if (channels == 2) got += " / " + at(1, 1);
    EXPECT_EQ(got, c.expected) << c.name;
    // Nowhere in the block is anything left the cleaner would take.
    for (float v : floats) {
      // A NaN fails all of these comparisons and infinity the upper bound, the largest finite
      // float, so both are caught along with values too small. In the 16-bit cases the floats are
      // the unused input.
      ASSERT_TRUE(v == 0.0f || (std::fabs(v) >= 0x1p-47f && std::fabs(v) <= 3.4028235e38f)) << c.name << ": " << v;
    }
  }
}

// A value the cleaner takes, alone in the last frame of a block whose
// length leaves a remainder after the output test's vector steps, is 0
// for the next plug-in, in every buffer form. Both plug-ins count the
// unclean values they hear: the first the block's own (a float block may
// bring one; a 16-bit one cannot), the second what the host let through.
// The 16-bit blocks get theirs from the first plug-in, whose gain of
// 2e-15 puts a lone 16384 out below 2^-47.
TEST(PluginSlotProcessing, AValueToCleanInTheLastFrameReachesNoNextPluginWhateverTheBlockLength) {
  struct Case {
    const char* name;
    uint32_t mode;
    float value;  // the float block's last frame; unused for 16-bit blocks
    int heardFirst;  // a one-channel block reaches both of the first's inputs
  };
  const Case cases[] = {
      {"float stereo, NaN", 0, std::nanf(""), 1},
      {"float stereo, below 2^-47", 0, 5e-15f, 1},
      {"float stereo, denormal", 0, -1e-40f, 1},
      {"mono float, infinity", kSlotProcessMonoFloat, INFINITY, 2},
      {"16-bit stereo, below 2^-47 out of the first", kSlotProcess16BitStereo, 0.0f, 0},
      {"16-bit mono, below 2^-47 out of the first", kSlotProcess16BitStereo | kSlotProcessMonoFloat, 0.0f, 0},
  };
  for (const Case& c : cases) {
    const bool sixteen = c.mode & kSlotProcess16BitStereo;
    const int channels = (c.mode & kSlotProcessMonoFloat) ? 1 : 2;
    VstHostEnvironmentGuard environment;
    Chain chain;
    // For 16-bit blocks the lone 16384 is 0.5 as a float, and 0.5 x 2e-15 = 1e-15 leaves the first
    // plug-in. For float blocks the factor is 1, so the value to clean is passed on as it came.
    VSTPlugin* first = chain.Add(VstTestPlugin("inputs"), sixteen ? 1e-15f : 0.5f);
    VSTPlugin* second = chain.Add(VstTestPlugin("inputs"), 0.5f);  // x1
    // All the lengths are odd, so a channel's frames never divide evenly into vector steps of 2,
    // 4, 8 or 16.
    for (const int frames : {1, 33, 47, 49, 301}) {
      for (int channel = 0; channel < channels; ++channel) {
        // One chain serves all lengths and channels and the plug-ins' counters run on, so only the
        // difference over this block counts.
        const intptr_t heardBefore = Ask(*first, Probe::kUncleanInputs);
        const intptr_t passedBefore = Ask(*second, Probe::kUncleanInputs);
        // The buffers are interleaved: in 33 stereo frames the second channel's last value is 32 x
        // 2 + 1 = 65, the end of the 66 values.
        const auto last = static_cast<size_t>((frames - 1) * channels + channel);
        std::vector<float> floats(static_cast<size_t>(frames * channels), 0.25f);
        std::vector<int16_t> shorts(static_cast<size_t>(frames * channels), 0);
        floats[last] = c.value;
        shorts[last] = 16384;
        void* buffer = sixteen ? static_cast<void*>(shorts.data()) : static_cast<void*>(floats.data());
        ASSERT_TRUE(ProcessPluginSlotTable(&chain.table, buffer, frames, c.mode)) << c.name;
        const std::string where = std::string(c.name) + ", " + std::to_string(frames) + " frames, channel " +
                                  std::to_string(channel);
        EXPECT_EQ(Ask(*first, Probe::kUncleanInputs) - heardBefore, c.heardFirst) << where;
        EXPECT_EQ(Ask(*second, Probe::kUncleanInputs) - passedBefore, 0) << where;
        if (sixteen) {
          EXPECT_EQ(shorts[last], 0) << where;
        } else {
          EXPECT_EQ(floats[last], 0.0f) << where;
        }
      }
    }
  }
}

TEST(PluginSlotProcessing, NoAllocationOnceReserved) {
  VstHostEnvironmentGuard environment;
  Chain chain;
  chain.Add(VstTestPlugin("gain"), 0.5f);
  chain.Add(VstTestPlugin("mono"), 0.5f);
  // Reserved for the longest block below, 16384 frames, before the measured part; a shorter
  // reservation would leave the buffers to grow inside it.
  ASSERT_TRUE(ReserveScratchChannelBuffers(16384, 2));
  std::vector<float> samples(2 * 16384, 0.25f);
  std::vector<int16_t> samples16(2 * 16384, 100);
  ProcessPluginSlotTable(&chain.table, samples.data(), 16384, 0);  // switches the plug-ins on
  for (const bool mono : {false, true}) {
    // Force Mono folds in the scratch channels, as the plain chain works.
    chain.table->options = mono ? kSlotTableMono : 0;
    for (int frames : {256, 1024, 16384}) {
      // Opened only after the options are set and the plug-ins are on, so that it covers just the
      // two processing calls, one that works on floats and one that converts 16-bit samples.
      testing::RealtimeScope rt;
      ProcessPluginSlotTable(&chain.table, samples.data(), frames, 0);
      ProcessPluginSlotTable(&chain.table, samples16.data(), frames, kSlotProcess16BitStereo);
      EXPECT_EQ(rt.Violations(), 0u) << frames << (mono ? " in mono" : "");
    }
  }
}

TEST(PluginSlotTable, LabelNamesSuiteEffectsByTag) {
  VstHostEnvironmentGuard environment;
  // mkdtemp replaces the X's in place, so the name has to be a writable string of the test's own.
  std::string name = rx::ScratchFolder() + "/rx_vst_suite_XXXXXX";
  const std::string folder = mkdtemp(name.data());
  for (const char* effect : {"Chorus", "Distortion", "Flanger"}) {
    // Three links to one and the same plug-in file: only the file name differs, and yet the suite
    // indices below do, 3 for Chorus and 7 for Distortion. A plug-in that is not of the suite has
    // index 0.
    fs::create_symlink(VstTestPlugin("suite"), folder + "/" + effect + ".so");
  }
  Chain chain;
  chain.Add(folder + "/Chorus.so", 0.5f);
  chain.Add(VstTestPlugin("gain"), 0.5f);
  chain.Add(folder + "/Distortion.so", 0.5f);
  chain.Add(folder + "/Flanger.so", 0.5f, kVstPluginBypassed);
  chain.Add(VstTestPlugin("mono"), 0.5f);
  EXPECT_EQ(chain.table->slots[0]->SuiteIndex(), 3);
  EXPECT_EQ(chain.table->slots[2]->SuiteIndex(), 7);
  EXPECT_EQ(chain.table->slots[1]->SuiteIndex(), 0);
  // The label is added to, not replaced, so the "M" stays in front. The suite effects come by
  // their tags, the bypassed Flanger is left out, and the two other plug-ins, gain and mono, share
  // a single "VST" at the end.
  std::string label = "M";
  GetVstSlotLabel(chain.table, &label);
  EXPECT_EQ(label, "M chorus dist VST");
  // Removes the links but not the plug-in they lead to, as remove_all does not follow symbolic
  // links. The chain still has its plug-ins loaded here and releases them when the test ends.
  fs::remove_all(folder);
}

}  // namespace
}  // namespace rx
