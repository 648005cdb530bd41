// Plug-ins made from the list as the slots make them: fresh with their
// default bank, recreated from a stored state, copied for another slot;
// and what the user is told when a module or a stored plug-in is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "io/plugins/plugin_slot_table.h"
#include "io/vst/vst_plugin_creation.h"
#include "io/vst/vst_plugin_list.h"
#include "io/vst/vst_preset_files.h"
#include "platform/base/userbridge.h"
#include "vst_test_plugins.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

namespace fs = std::filesystem;
using testing::Ask;
using testing::Probe;
using testing::VstHostEnvironmentGuard;
using testing::VstTestPlugin;

// An installation with gain, mono and the shell, its list built.
class Installed : public ::testing::Test {
 protected:
  // mkdtemp writes the folder's unique ending over the X characters, so it needs a writable
  // buffer; hence name.data(). The closing slash lets all later paths be made by plain
  // concatenation. The modules are copied rather than linked, so a test can replace one inside its
  // own installation.
  Installed() {
    std::string name = rx::ScratchFolder() + "/rx_vst_make_XXXXXX";
    root_ = std::string(mkdtemp(name.data())) + "/";
    fs::create_directories(root_ + "VstPlugins");
    for (const char* v : {"gain", "mono", "shell"}) {
      fs::copy_file(VstTestPlugin(v), root_ + "VstPlugins/rx_test_" + v + ".so");
    }
    // The list is built while all three modules are still good. Tests that damage a module do so
    // afterwards, so the entry is still there and the failure shows at creation.
    list_.Build({root_, ""});
    // The bridge is global to the process, so the old one is kept and given back in the
    // destructor.
    previous_ = platform::SetUserBridge(&bridge_);
    bridge_.SetUiThreadToCurrent();
    bridge_.SetHasMainWindow(true);
  }
  ~Installed() override {
    // This has to happen in the destructor body: bridge_ is a member and dies right after it,
    // which would leave the global pointer dangling for the next test.
    platform::SetUserBridge(previous_);
    fs::remove_all(root_);
  }
  // Joins the text of each question asked so far, each closed by "|". The bar makes a second
  // message visible in a comparison, and a quiet run gives an empty string.
  [[nodiscard]] std::string Told() const {
    std::string out;
    for (const auto& q : bridge_.Questions()) out += q.text + "|";
    return out;
  }
  // Declared first, so it is set up before the list and the bridge and goes away after them.
  VstHostEnvironmentGuard environment_;
  std::string root_;
  VstPluginList list_;
  platform::ScriptedUserBridge bridge_;
  platform::UserBridge* previous_ = nullptr;
};

TEST_F(Installed, EffectsAreMadeFromTheirEntries) {
  // Effects by index: 0 gain, 1 mono, 2..4 the shell's three.
  const struct {
    // The shell module takes no index of its own, only its sub-plug-ins do. Index 3 is therefore
    // the shell's second, Sub B with id 102, and index 5 is one past the end.
    int index;
    uint32_t options;
    const char* expected;  // name, shell id, id seen at entry, channels, on
  } cases[] = {
      {0, 0, "rx_test_gain 0 0 2 on"},
      {1, kVstCreateOneChannel, "rx_test_mono 0 0 1 on"},
      {3, 0, "Sub B 102 102 2 on"},
      {5, 0, "none"},
  };
  for (const auto& c : cases) {
    // The caller owns what CreateVstEffect returns. Null is a normal result here and is compared
    // as "none".
    std::unique_ptr<VSTPlugin> p(CreateVstEffect(list_, c.index, c.options));
    std::string seen = "none";
    if (p) {
      // ShellId is what the host recorded, the probe is what the module saw while its entry ran.
      // Both must be 102 for Sub B, which shows the id was available before the entry was called.
      seen = p->GetName() + " " + std::to_string(p->ShellId()) + " " + std::to_string(Ask(*p, Probe::kIdAtEntry)) +
             " " + std::to_string(p->ChannelCount()) + ((p->Flags() & kVstPluginOn) ? " on" : " off");
    }
    EXPECT_EQ(seen, c.expected) << c.index;
  }
  // The list holds effects alone, so instrument index 0 finds nothing. The check of Told below
  // covers this call too, and index 5 above: an index out of range gives null without a message.
  EXPECT_EQ(CreateVstInstrument(list_, 0, 0), nullptr);
  EXPECT_EQ(Told(), "");
}

TEST_F(Installed, TheDefaultBankIsLoadedUnlessAskedNot) {
  const std::string module = root_ + "VstPlugins/rx_test_gain.so";
  EXPECT_EQ(DefaultVstBankPath(module), root_ + "VstPlugins/rx_test_gain.QUOVI_DEFAULT.fxb");
  {
    // The inner scope destroys the source before the next plug-ins are made, so what they show can
    // only come from the bank file. The bank is saved with program 1 current and its gain moved to
    // 0.875.
    std::unique_ptr<VSTPlugin> source(CreateVstEffect(list_, 0, 0));
    source->SetProgram(1);
    source->SetParameter(0, 0.875f);
    std::string error;
    ASSERT_TRUE(SaveVstPresetFile(*source, VstPresetKind::kBank, DefaultVstBankPath(module), &error)) << error;
  }
  // The same entry is made twice and differs only in the option. With the bank it starts at
  // program 1 with 0.875; without it, at program 0, and program 1 still has the plug-in's own
  // 0.25. These values are exact in binary, so they can be compared with EXPECT_EQ.
  std::unique_ptr<VSTPlugin> withBank(CreateVstEffect(list_, 0, 0));
  std::unique_ptr<VSTPlugin> without(CreateVstEffect(list_, 0, kVstCreateNoDefaultBank));
  EXPECT_EQ(withBank->GetProgram(), 1);
  EXPECT_EQ(withBank->GetParameter(0), 0.875f);
  EXPECT_EQ(without->GetProgram(), 0);
  without->SetProgram(1);
  EXPECT_EQ(without->GetParameter(0), 0.25f);
}

TEST_F(Installed, AModuleThatNoLongerLoadsIsReported) {
  // The replacement goes to the same path under the same name, so entry 1 still points to an
  // existing file. What fails is the loading, not the search for the file.
  fs::remove(root_ + "VstPlugins/rx_test_mono.so");
  fs::copy_file(VstTestPlugin("noentry"), root_ + "VstPlugins/rx_test_mono.so");
  EXPECT_EQ(CreateVstEffect(list_, 1, 0), nullptr);
  // The closing bar also proves that the failure was reported once, not once per layer.
  EXPECT_EQ(Told(), "Failed to create VST effect:\n\nrx_test_mono|");
}

TEST_F(Installed, StoredPluginsAreRecreatedOrReported) {
  // Index 4 follows from the order gain, mono, Sub A, Sub B, Sub C.
  std::unique_ptr<VSTPlugin> sub(CreateVstEffect(list_, 4, 0));  // Sub C, id 103
  sub->SetProgram(2);
  sub->SetParameter(0, 0.375f);
  sub->AddFlags(kVstPluginPreFader | kVstPluginBypassed);
  const std::vector<uint8_t> state = VstStoredStateBytes(*sub);
  std::vector<uint8_t> renamed = state;
  // Byte 0 starts the record's file name field. The display name lies in a field of its own
  // further on, so it stays intact and can be used in the message.
  renamed[0] = 'X';  // another file name

  const struct {
    const char* name;
    std::vector<uint8_t> record;
    // 0xffff is -1 when taken as a signed 16-bit number, which is the "negative option" of the
    // third case.
    uint32_t options;
    const char* expected;
    const char* told;
  } cases[] = {
      {"the sub-plug-in of its shell id, with its state", state, 0, "Sub C 103 program 2 0.375 bypassed", ""},
      {"a module renamed since: the display name is told", renamed, 0, "none",
       "Failed to load VST plugin:\n\nSub C|"},
      {"a negative option keeps quiet", renamed, 0xffff, "none", ""},
      {"a record shorter than its header: nothing said", std::vector<uint8_t>(state.begin(), state.begin() + 100), 0,
       "none", ""},
  };
  for (const auto& c : cases) {
    // The bridge collects questions over the whole test, so without this a message of an earlier
    // case would show up in the next.
    bridge_.ClearQuestions();
    size_t consumed = 0;
    std::unique_ptr<VSTPlugin> p(LoadVstPluginFromState(list_, c.record, c.options, &consumed));
    std::string seen = "none";
    if (p) {
      char value[16];
      std::snprintf(value, sizeof value, "%g", p->GetParameter(0));
      // The source was both bypassed and pre-fader, but the first case expects no " pre": the
      // recreated plug-in keeps the bypass and loses the pre-fader flag.
      seen = p->GetName() + " " + std::to_string(p->ShellId()) + " program " + std::to_string(p->GetProgram()) + " " +
             value + ((p->Flags() & kVstPluginBypassed) ? " bypassed" : "") +
             ((p->Flags() & kVstPluginPreFader) ? " pre" : "");
      // The whole record must be used up, since a caller reading several records in a row finds
      // the next one by this count.
      EXPECT_EQ(consumed, c.record.size()) << c.name;
    }
    EXPECT_EQ(seen, c.expected) << c.name;
    EXPECT_EQ(Told(), c.told) << c.name;
  }
}

TEST_F(Installed, CopiesForAnotherSlot) {
  std::unique_ptr<VSTPlugin> original(CreateVstEffect(list_, 0, 0));
  original->SetProgram(2);
  original->SetParameter(0, 0.625f);
  // The last argument chooses the kind of copy: false gives one that holds the stored state
  // without a loaded module, true gives a running plug-in.
  std::unique_ptr<VSTPlugin> stateOnly(LoadVstPluginForSlot(list_, original.get(), false));
  ASSERT_NE(stateOnly, nullptr);
  EXPECT_FALSE(stateOnly->IsLoaded());
  EXPECT_NE(stateOnly->StoredState(), nullptr);
  EXPECT_EQ(original->StoredState(), nullptr);  // the snapshot went to the copy
  // A working plug-in again from the state-only copy, which keeps its record.
  std::unique_ptr<VSTPlugin> working(LoadVstPluginForSlot(list_, stateOnly.get(), true));
  ASSERT_NE(working, nullptr);
  EXPECT_TRUE(working->IsLoaded());
  EXPECT_EQ(working->GetProgram(), 2);
  EXPECT_EQ(working->GetParameter(0), 0.625f);
  EXPECT_NE(stateOnly->StoredState(), nullptr);
  EXPECT_EQ(working->StoredState(), nullptr);
  // An empty slot is a valid source and gives an empty copy.
  EXPECT_EQ(LoadVstPluginForSlot(list_, nullptr, true), nullptr);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

TEST_F(Installed, TablesClonedBySharingOrCopying) {
  PluginSlotTable* source = nullptr;
  // Raw pointers on purpose: the tables take over the references, and the release at the end of
  // the test gives them up.
  VSTPlugin* special = CreateVstEffect(list_, 0, 0);
  special->AddFlags(kVstPluginSpecial);
  VSTPlugin* mono = CreateVstEffect(list_, 1, 0);
  mono->SetParameter(0, 0.125f);
  VSTPlugin* gain = CreateVstEffect(list_, 0, 0);
  InsertPluginIntoSlotTable(&source, special, 0);
  InsertPluginIntoSlotTable(&source, mono, 1);
  // Slot 2 stays empty, so the cases can show whether a gap survives cloning.
  InsertPluginIntoSlotTable(&source, gain, 3);
  const struct {
    const char* name;
    uint32_t options;
    // Leaving the special plug-in out moves everything behind it up by one: mono from 1 to 0, the
    // gap from 2 to 1, gain from 3 to 2, hence "c-c-".
    const char* expected;  // the first four slots: S shared, c state only, L working copy, - empty
  } cases[] = {
      {"share", kCloneShare, "SS-S"},
      {"share by 0x1000", kCloneShareOther, "SS-S"},
      {"copy leaves special plug-ins out, the next moves up", 0, "c-c-"},
      {"working copies", kCloneLoaded, "L-L-"},
      {"special plug-ins copied too", kCloneSpecialToo, "cc-c"},
      {"special plug-ins shared, the others copied", kCloneShareSpecial | kCloneSpecialToo | kCloneLoaded, "SL-L"},
  };
  for (const auto& c : cases) {
    PluginSlotTable* copy = nullptr;
    ASSERT_EQ(CloneSlotTable(&copy, source, c.options, list_), 1) << c.name;
    ASSERT_NE(copy, nullptr) << c.name;
    std::string seen;
    for (int i = 0; i < 4; ++i) {
      const VSTPlugin* p = copy->slots[static_cast<size_t>(i)];
      // Sharing means the same pointer stands in both tables, so it is found by address, not by
      // comparing contents.
      const bool shared = p && std::find(source->slots.begin(), source->slots.end(), p) != source->slots.end();
      seen += !p ? '-' : shared ? 'S' : p->IsLoaded() ? 'L' : 'c';
    }
    EXPECT_EQ(seen, c.expected) << c.name;
    // Mono moved up to slot 0 here, and its changed value must have come with it.
    if (c.options == kCloneLoaded) {
      EXPECT_EQ(copy->slots[0]->GetParameter(0), 0.125f) << c.name;
    }
    EXPECT_EQ(copy->slots.size(), source->slots.size()) << c.name;
    // Freeing the clone must give back just the references it took. A shared plug-in then returns
    // to the single reference held by the source, which the next line checks.
    RemovePluginFromSlotTable(&copy, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
    EXPECT_EQ(special->References(), 1) << c.name;
  }
  // A destination that already points to a table is refused with 0. The source is released only
  // after this, because existing is another pointer to the same table.
  PluginSlotTable* existing = source;
  EXPECT_EQ(CloneSlotTable(&existing, source, kCloneShare, list_), 0);
  RemovePluginFromSlotTable(&source, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
}

}  // namespace
}  // namespace rx
