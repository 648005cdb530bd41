// The effect section window driven through its real window offscreen: the
// project page bound to an arrangement's master chain and the object page
// bound to an object's chain inside edit copies, the section switch, the
// strips' faders, preset menus and buttons, bypass-all, and the menu look
// and region its skin section gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/control_scales.h"
#include "effects/services/object_fx.h"
#include "effects/services/project_chains.h"
#include "effects/simple/register_simple_effects.h"
#include "effectui/rack/audio_fx_page.h"
#include "effectui/rack/rack_commands.h"
#include "effectui/rack/rack_popup_kind.h"
#include "engine/core/lists.h"
#include "engine/core/runtime.h"
#include "engine/edit/arr_objects.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/object_render.h"
#include "engine/project/project_shell.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/mix_state.h"
#include "engine/tests/null_transport_util.h"
#include "engine/tests/project_test_util.h"
#include "guikit/framework/skin_data.h"
#include "guikit/tests/guikit_test_files.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "engine/project/clip_level_mark.h"
#include "engine/edit/arr_undo.h"
#include "engine/project/undo.h"
#include "guikit/tests/recorded_controls.h"
#include "platform/ui/testing/source_dir.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

const std::string kSkin = RX_SOURCE_DIR + "/data/bitmaps/";

class AudioFXPageTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    home_ = rx::ScratchFolder() + "/rx-fxpage-home-" + std::to_string(::getpid());
    fs::create_directories(home_);
    setenv("RESTORIX_HOME", home_.c_str(), 1);
    ui::testing::ResetEnvironment();
    ProjectTest::SetUp();
    RegisterSimpleEffects();
    SetSkinFolder(kSkin);
  }
  void TearDown() override {
    for (int i : {1, 0}) CloseAudioFXPage(i);
    ui::testing::Pump();
    GetAudioFXRackState().project = nullptr;
    GetAudioFXRackState().object = nullptr;
    ui::testing::DestroyAllWindows();
    // The skin folder is the program's: left set, the next test's dialogs
    // would find pictures they were never given.
    SetSkinFolder("");
    ProjectTest::TearDown();
    fs::remove_all(home_);
    unsetenv("RESTORIX_HOME");
  }
  // An arrangement with its master chain and one object on track 0.
  ProjektInfo* Project() {
    ProjektInfo* source = Wave("src", 44100);
    ProjektInfo* p = Arrangement("arr", 2, 44100, 100000);
    EXPECT_NE(GetMasterMixState(p, true), nullptr);
    object_ = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&p->pi_Samples), source, 0, 40000);
    return p;
  }
  CAudioFXPage* ProjectPage(ProjektInfo* p, int kind = kAudioFXEffectSection) {
    EXPECT_EQ(CreateAudioFXPage(0, 0, nullptr, kind), 1);
    ShowAudioFXPage(p, nullptr, 0, 0, -1);
    return GetAudioFXPage(0);
  }
  CAudioEffect* Master(ProjektInfo* p) { return *effects::GetMasterFxChain(p, false); }
  CAudioEffect* ObjectChain() { return object_->ple_Effects != nullptr ? object_->ple_Effects[0] : nullptr; }
  std::string home_;
  PlayListEntry* object_ = nullptr;
};

// The pages by index, the section switch, and the object page's binding:
// its edit copies, the chain it makes and removes, the formats it gives.
TEST_F(AudioFXPageTest, PagesBindTheirChainsAndTheObjectPageKeepsOrRestartsItsCopies) {
  ProjektInfo* p = Project();
  CAudioFXPage* page = ProjectPage(p);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->ControlsCreated()) << "made with its first showing";
  for (const int index : {2, -1}) EXPECT_EQ(GetAudioFXPage(index), nullptr) << index;
  EXPECT_EQ(page->Chain(), Master(p));
  int32_t format = 0;
  Master(p)->GetProperty(11, &format);
  EXPECT_NE(format, 0) << "the master chain got the project's formats";

  // The section that shows is only refreshed; another replaces the window.
  SelectAudioFXSection(1);
  EXPECT_EQ(GetAudioFXPage(0), page);
  SelectAudioFXSection(0);
  CAudioFXPage* import = GetAudioFXPage(0);
  ASSERT_NE(import, nullptr);
  EXPECT_NE(import, page);
  EXPECT_EQ(import->Kind(), kAudioFXImportSection);
  EXPECT_EQ(GetAudioFXSectionKind(), 0);
  EXPECT_FALSE(import->HasStrips());
  ASSERT_NE(import->Button(40700), nullptr) << "the import section's open button";
  EXPECT_EQ(import->Button(40717), nullptr) << "no strips in the import section";
  SelectAudioFXSection(1);
  page = GetAudioFXPage(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(GetAudioFXSectionKind(), 1);

  // The object has no chain: opening the page makes its default chain in
  // the object's formats, inside an edit copy.
  ASSERT_EQ(ObjectChain(), nullptr);
  const uint32_t switches = object_->ple_Flags;
  ShowAudioFXPage(p, object_, 1, 0, -1);
  // Shown in the editor, the object still plays both channels.
  EXPECT_EQ(object_->ple_Flags, switches);
  EXPECT_EQ(IsObjectMuted(object_, nullptr), 0);
  CAudioFXPage* objectPage = GetAudioFXPage(1);
  ASSERT_NE(objectPage, nullptr);
  // Owned by the project page and laid over it, 34 pixels down and 2 up.
  EXPECT_EQ(::GetWindow(objectPage->GetSafeHwnd(), GW_OWNER), page->GetSafeHwnd());
  RECT projectRect{}, objectRect{};
  page->GetWindowRect(&projectRect);
  objectPage->GetWindowRect(&objectRect);
  EXPECT_EQ(objectRect.left, projectRect.left);
  EXPECT_EQ(objectRect.top, projectRect.top + 32);
  ASSERT_NE(ObjectChain(), nullptr);
  EXPECT_EQ(GetAudioFXPageObject(1), object_);
  EXPECT_TRUE(objectPage->ChainUntouched());
  format = 0;
  ObjectChain()->GetProperty(11, &format);
  EXPECT_NE(format, 0) << "the object's formats";
  EXPECT_NE(object_->ple_State & kObjectEditorMark, 0u);
  // Clearing the marks leaves a muted object muted.
  object_->ple_Flags |= kObjRightOff | kObjLeftOff;
  ClearObjectEditorMarks(p);
  EXPECT_EQ(object_->ple_State & kObjectEditorMark, 0u);
  EXPECT_EQ(object_->ple_Flags & (kObjRightOff | kObjLeftOff), kObjRightOff | kObjLeftOff);
  EXPECT_EQ(IsObjectMuted(object_, nullptr), 1);
  object_->ple_Flags = switches;
  object_->ple_State |= kObjectEditorMark;

  // Closed untouched, the chain the page made goes again.
  CloseAudioFXPage(1);
  ui::testing::Pump();
  EXPECT_EQ(GetAudioFXPage(1), nullptr);
  EXPECT_EQ(ObjectChain(), nullptr);
  EXPECT_EQ(GetAudioFXPageObject(0), nullptr);

  // A strip switched on keeps it.
  ShowAudioFXPage(p, object_, 1, 0, -1);
  objectPage = GetAudioFXPage(1);
  ASSERT_NE(objectPage, nullptr);
  JN_UniButton* enhancer = objectPage->Button(40735);
  ASSERT_NE(enhancer, nullptr);
  enhancer->SetCheck(1);
  objectPage->SendMessage(WM_COMMAND, MAKEWPARAM(40735, BN_CLICKED), 0);
  EXPECT_FALSE(objectPage->ChainUntouched());
  CloseAudioFXPage(1);
  ui::testing::Pump();
  ASSERT_NE(ObjectChain(), nullptr);
  EXPECT_TRUE(ObjectChain()->FindEffect(235, 8)->IsOn());
  EXPECT_FALSE(ObjectChain()->HasEditCopy()) << "the copies ended with the page";

  // The object has a chain now: opening the page begins its edit copy; the
  // same object again keeps it in mode 1 and restarts it in mode 2.
  ShowAudioFXPage(p, object_, 1, 0, -1);
  objectPage = GetAudioFXPage(1);
  ASSERT_NE(objectPage, nullptr);
  EXPECT_FALSE(objectPage->ChainUntouched());
  struct Case {
    int mode;
    bool restarts;
  };
  for (const Case c : {Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(c.mode);
    CAudioEffect* copy = ObjectChain();
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->HasEditCopy());
    ShowAudioFXPage(p, object_, c.mode, 0, -1);
    EXPECT_EQ(ObjectChain() != copy, c.restarts);
    EXPECT_TRUE(ObjectChain()->HasEditCopy());
    EXPECT_EQ(objectPage->Chain(), ObjectChain());
  }

}

// The object page keeps a copy of the object it binds: Cancel gives the
// object back as it was when the page took it.
TEST_F(AudioFXPageTest, CancelOnTheObjectPageGivesTheObjectBackAsThePageTookIt) {
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  object_->ple_Gain = 30000;
  ShowAudioFXPage(p, object_, 1, 0, -1);
  CAudioFXPage* objectPage = GetAudioFXPage(1);
  ASSERT_NE(objectPage, nullptr);
  object_->ple_Gain = 12345;
  objectPage->SendMessage(WM_COMMAND, MAKEWPARAM(40630, BN_CLICKED), 0);
  ui::testing::Pump();
  EXPECT_EQ(object_->ple_Gain, 30000u);
}

// While a modal operation runs the pages' controls are blocked; during the
// kinds 900 and 1830 the project page's transport (40615 to 40620 and
// 40637) stays usable, on the page and on its controls alike.
TEST_F(AudioFXPageTest, AModalOperationBlocksThePagesButTheProjectTransportDuring900And1830) {
  ProjektInfo* p = Project();
  CAudioFXPage* page = ProjectPage(p);
  ASSERT_NE(page, nullptr);
  ShowAudioFXPage(p, object_, 1, 0, -1);
  CAudioFXPage* objectPage = GetAudioFXPage(1);
  ASSERT_NE(objectPage, nullptr);
  const HWND project = page->GetSafeHwnd(), object = objectPage->GetSafeHwnd();
  const HWND control = ::GetWindow(project, GW_CHILD);
  ASSERT_NE(control, nullptr);
  HWND elsewhere = ::CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(elsewhere, nullptr);
  const struct {
    int modal;
    HWND window;
    int command;
    bool blocked;
  } cases[] = {
      {0, project, 40700, false},     {0, object, 40630, false},      {900, project, 40615, false},
      {900, project, 40620, false},   {900, project, 40637, false},   {900, project, 40614, true},
      {900, project, 40621, true},    {900, project, 40636, true},    {900, project, 40638, true},
      {1830, project, 40617, false},  {1830, control, 40615, false},  {1830, control, 40700, true},
      {899, project, 40617, true},    {901, project, 40617, true},    {1829, project, 40617, true},
      {900, object, 40617, true},     {900, object, 40630, true},     {900, elsewhere, 40700, false},
      {900, nullptr, 40700, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "modal " << c.modal << ", command " << c.command << ", window "
                                      << (c.window == project ? "project page" : c.window == object ? "object page"
                                          : c.window == control ? "project page's control" : "other"));
    std::unique_ptr<ModalGuard> modal = c.modal != 0 ? std::make_unique<ModalGuard>(c.modal) : nullptr;
    EXPECT_EQ(IsAudioFXPageControlBlocked(c.window, c.command), c.blocked);
  }
  ::DestroyWindow(elsewhere);
}

// Each section of the project page has its own wizard buttons: the
// cleaning and sound wizards in the effect section, the CD wizard in the
// export section, none in the import section.
TEST_F(AudioFXPageTest, EachSectionShowsOnlyItsOwnWizardButtons) {
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  const struct {
    int which;  // SelectAudioFXSection
    int kind;
    bool cd, clean;
  } cases[] = {{0, kAudioFXImportSection, false, false}, {1, kAudioFXEffectSection, false, true},
               {2, kAudioFXExportSection, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    SelectAudioFXSection(c.which);
    CAudioFXPage* page = GetAudioFXPage(0);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Kind(), c.kind);
    EXPECT_EQ(page->Button(40607) != nullptr, c.cd);
    for (int id : {40604, 40605, 40635, 40636}) EXPECT_EQ(page->Button(id) != nullptr, c.clean) << id;
  }
}

// The section buttons are push buttons (no check state: -1), in every
// section that has them; bypass-all of the effect section is the one that
// toggles, and opens up.
TEST_F(AudioFXPageTest, TheSectionButtonsArePushButtonsAndBypassAllToggles) {
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  const struct {
    int which;  // SelectAudioFXSection
    std::vector<std::pair<int, int>> checks;  // id, GetCheck
  } cases[] = {
      {0, {{40700, -1}, {40701, -1}, {40702, -1}}},
      {1, {{40604, -1}, {40605, -1}, {40635, -1}, {40636, -1}, {kBypassAllButtonId, 0}}},
      {2, {{40697, -1}, {40703, -1}, {40704, -1}, {40687, -1}, {40692, -1}, {40607, -1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.which);
    SelectAudioFXSection(c.which);
    CAudioFXPage* page = GetAudioFXPage(0);
    ASSERT_NE(page, nullptr);
    for (const auto& [id, check] : c.checks) {
      SCOPED_TRACE(id);
      JN_UniButton* b = page->Button(id);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->GetCheck(), check);
    }
  }
}

// The space bar pressed over a page plays the page's project, pressed
// again stops it; its release and other keys go on to the page.
// What marks an object as having effects (the arrangement's FX handle): a
// plug-in graph or plug-in slots unless the object's plug-ins are switched
// off (flag 0x100), or a chain that is on.
TEST_F(AudioFXPageTest, AnObjectHasActiveEffectsByItsPluginsOrItsChain) {
  ProjektInfo* p = Project();
  ASSERT_NE(object_, nullptr);
  int graph = 0, slots = 0;
  const struct {
    const char* what;
    void* filterGraph;
    void* pluginSlots;
    uint32_t flags;
    bool active;
  } rows[] = {
      {"nothing", nullptr, nullptr, 0, false},
      {"a plug-in graph", &graph, nullptr, 0, true},
      {"a plug-in graph switched off", &graph, nullptr, 0x100, false},
      {"plug-in slots", nullptr, &slots, 0, true},
      {"plug-in slots switched off", nullptr, &slots, 0x100, false},
      {"both", &graph, &slots, 0, true},
      {"another flag leaves them on", &graph, nullptr, 0x200, true},
      {"the lowest flag leaves them on", &graph, nullptr, 0x1, true},
  };
  const uint32_t flags = object_->ple_Flags1;
  for (const auto& r : rows) {
    object_->ple_FilterGraph = r.filterGraph;
    object_->ple_PluginSlots = r.pluginSlots;
    object_->ple_Flags1 = (flags & ~0x301u) | r.flags;
    EXPECT_EQ(ObjectHasActiveEffects(p, object_), r.active) << r.what;
  }
  object_->ple_FilterGraph = nullptr;
  object_->ple_PluginSlots = nullptr;
  object_->ple_Flags1 = flags;
  EXPECT_FALSE(ObjectHasActiveEffects(p, nullptr));
  // A chain: active while one of its effects is on, the plug-in flag aside.
  const int32_t ids[] = {101};
  ASSERT_TRUE(effects::InitObjectAudioFX(p, object_, ids, 1));
  CAudioEffect* eq = ObjectChain() != nullptr ? ObjectChain()->FindEffect(101, 8) : nullptr;
  ASSERT_NE(eq, nullptr);
  eq->SetSwitchFlags(eq->GetSwitchFlags() | 0x1u, true);
  EXPECT_FALSE(ObjectHasActiveEffects(p, object_)) << "the chain off";
  eq->SetSwitchFlags(eq->GetSwitchFlags() & ~0x3u, true);
  EXPECT_TRUE(ObjectHasActiveEffects(p, object_)) << "the chain on";
  object_->ple_Flags1 = flags | 0x100u;
  EXPECT_TRUE(ObjectHasActiveEffects(p, object_)) << "the chain on, the plug-ins off";
  object_->ple_Flags1 = flags;
}

class AudioFXPageKeysTest : public AudioFXPageTest {
 protected:
  void SetUp() override {
    AudioFXPageTest::SetUp();
    transport_.SetUp();
  }
  void TearDown() override {
    transport_.TearDown();
    AudioFXPageTest::TearDown();
  }
  playtest::NullTransport transport_;
};

TEST_F(AudioFXPageKeysTest, TheSpaceBarStartsAndStopsThePagesProject) {
  ProjektInfo* p = Project();
  CAudioFXPage* page = ProjectPage(p);
  ASSERT_NE(page, nullptr);
  GetAudioFXRackState().project = p;
  const struct {
    UINT message;
    WPARAM key;
    BOOL taken;
    int playing;  // afterwards
  } cases[] = {{WM_KEYUP, VK_SPACE, FALSE, 0}, {WM_KEYDOWN, 'A', FALSE, 0}, {WM_KEYDOWN, VK_SPACE, TRUE, 1},
               {WM_KEYUP, VK_SPACE, FALSE, 1}, {WM_KEYDOWN, VK_SPACE, TRUE, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.message == WM_KEYDOWN ? "down " : "up ") << c.key);
    MSG m{page->GetSafeHwnd(), c.message, c.key, 0, 0, {}};
    EXPECT_EQ(page->PreTranslateMessage(&m), c.taken);
    ui::testing::Pump();
    EXPECT_EQ(Playback().playing.load(), c.playing);
  }
}

// The strips as a user works them: faders, preset menus and bypass-all.
// The record pools tell the page of an object that goes away: deleted
// from its track, the object the object page shows leaves it with its chain.
TEST_F(AudioFXPageTest, AnObjectDeletedFromItsTrackLeavesTheObjectPage) {
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  ShowAudioFXPage(p, object_, 1, 0, -1);
  CAudioFXPage* objectPage = GetAudioFXPage(1);
  ASSERT_NE(objectPage, nullptr);
  ASSERT_EQ(GetAudioFXPageObject(0), object_);
  ASSERT_NE(objectPage->Chain(), nullptr);
  DeleteVipObject(p, ListFirstAs<SampleInfo>(&p->pi_Samples), object_);
  object_ = nullptr;
  EXPECT_EQ(GetAudioFXPageObject(0), nullptr);
  EXPECT_EQ(GetAudioFXRackState().object, nullptr);
  EXPECT_EQ(objectPage->Chain(), nullptr);
}

TEST_F(AudioFXPageTest, StripsSwitchTheirEffectsAndBypassAllKeepsTheMixerWrappers) {
  ProjektInfo* p = Project();
  CAudioFXPage* page = ProjectPage(p);
  ASSERT_NE(page, nullptr);
  CAudioEffect* chain = Master(p);

  // A fader of an off effect switches it on and checks its button.
  CAudioEffect* enhancer = chain->FindEffect(235, 8);
  ASSERT_NE(enhancer, nullptr);
  (void)enhancer->SetSwitchFlags(enhancer->GetSwitchFlags() | 0x2u, true);
  page->UpdateFromChain();
  ASSERT_NE(page->Button(40735), nullptr);
  EXPECT_EQ(page->Button(40735)->GetCheck(), 0);
  page->SendMessage(WM_FADER_MOVED, 40736, 180);
  EXPECT_EQ(enhancer->GetSwitchFlags() & 0x2u, 0u);
  EXPECT_EQ(page->Button(40735)->GetCheck(), 1);
  EXPECT_EQ(GetParameterSliderPosition(enhancer, 13), 180);
  EXPECT_STREQ(page->Button(40737)->Text().c_str(), "User");
  EXPECT_GT(p->pi_ChangeCount, 0) << "the project is marked changed";

  // The multiband fader moves all three bands by the same 10 units.
  CAudioEffect* multiband = chain->FindEffect(238, 8);
  ASSERT_NE(multiband, nullptr);
  const int bands[3] = {30, 50, 70};
  for (int i = 0; i < 3; ++i) SetParameterFromSliderPosition(multiband, 110 + i, bands[i], true, true);
  page->SendMessage(WM_FADER_MOVED, 40670, 60);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GetParameterSliderPosition(multiband, 110 + i), bands[i] + 10) << 110 + i;

  // The first entry of a preset menu: the equaliser takes preset 0, the
  // dehisser (as every other) preset 1 and is switched on.
  struct Preset {
    AudioEffectId id;
    int expected;
  };
  for (const Preset c : {Preset{101, 0}, Preset{201, 1}}) {
    SCOPED_TRACE(c.id);
    CAudioEffect* e = chain->FindEffect(c.id, 8);
    ASSERT_NE(e, nullptr);
    if (e->GetPresetCount() <= c.expected) GTEST_SKIP() << "no such preset";
    (void)e->SetSwitchFlags(e->GetSwitchFlags() | 0x2u, true);
    page->SetPopupTarget(e, 0);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(kFirstPresetMenuCommand, 0), 0);
    EXPECT_EQ(e->GetMatchingPresetIndex(), c.expected);
    EXPECT_EQ(e->GetSwitchFlags() & 0x2u, 0u);
  }

  // Bypass-all switches the chain off, and the mixer wrappers on again.
  for (AudioEffectId id : {304, 305}) ASSERT_NE(chain->FindEffect(id, 8), nullptr) << id;
  ASSERT_NE(page->Button(kBypassAllButtonId), nullptr);
  page->Button(kBypassAllButtonId)->SetCheck(1);
  page->SendMessage(WM_COMMAND, MAKEWPARAM(kBypassAllButtonId, BN_CLICKED), 0);
  EXPECT_NE(GetMasterMixState(p, false)->flags & kMasterBypassAllBit, 0u);
  EXPECT_TRUE(chain->FindEffect(235, 8)->GetSwitchFlags() & 0x2u) << "the enhancer is off";
  for (AudioEffectId id : {304, 305}) {
    CAudioEffect* wrapper = chain->FindEffect(id, 8);
    EXPECT_EQ(wrapper->GetSwitchFlags() & 0x3u, 0u) << id;
  }
  EXPECT_NE(object_->ple_Flags & kObjectBypassAllMark, 0u);
  page->Button(kBypassAllButtonId)->SetCheck(0);
  page->SendMessage(WM_COMMAND, MAKEWPARAM(kBypassAllButtonId, BN_CLICKED), 0);
  EXPECT_EQ(chain->FindEffect(235, 8)->GetSwitchFlags() & 0x2u, 0u) << "the enhancer is back on";
  EXPECT_EQ(object_->ple_Flags & kObjectBypassAllMark, 0u);

  // A refresh of the page shows the master's bypass-all state, whatever
  // the button showed before.
  for (bool bypassed : {true, false}) {
    SCOPED_TRACE(bypassed ? "bypassed" : "not bypassed");
    MasterMixState* m = GetMasterMixState(p, false);
    ASSERT_NE(m, nullptr);
    m->flags = bypassed ? (m->flags | kMasterBypassAllBit) : (m->flags & ~kMasterBypassAllBit);
    page->Button(kBypassAllButtonId)->SetCheck(bypassed ? 0 : 1);
    page->UpdateFromChain();
    EXPECT_EQ(page->Button(kBypassAllButtonId)->GetCheck(), bypassed ? 1 : 0);
  }
}

// A click on the real bypass-all button switches bypass-all once, though
// the button tells its press and release as well: turned off again, every
// effect is as it was before, on or off.
TEST_F(AudioFXPageTest, EachClickOnBypassAllSwitchesItOnceAndOffGivesEveryEffectBack) {
  ProjektInfo* p = Project();
  CAudioFXPage* page = ProjectPage(p);
  ASSERT_NE(page, nullptr);
  CAudioEffect* chain = Master(p);
  CAudioEffect* on = chain->FindEffect(235, 8);
  CAudioEffect* off = chain->FindEffect(101, 8);
  ASSERT_NE(on, nullptr);
  ASSERT_NE(off, nullptr);
  (void)on->SetSwitchFlags(on->GetSwitchFlags() & ~0x2u, true);
  (void)off->SetSwitchFlags(off->GetSwitchFlags() | 0x2u, true);
  JN_UniButton* bypass = page->Button(kBypassAllButtonId);
  ASSERT_NE(bypass, nullptr);
  struct State {
    bool bypassed, checked, firstOn, secondOn;
  };
  const auto now = [&] {
    return State{(GetMasterMixState(p, false)->flags & kMasterBypassAllBit) != 0, bypass->GetCheck() != 0,
                 (on->GetSwitchFlags() & 0x2u) == 0, (off->GetSwitchFlags() & 0x2u) == 0};
  };
  const State after[] = {{true, true, false, false}, {false, false, true, false},
                         {true, true, false, false}, {false, false, true, false}};
  RECT r{};
  ::GetClientRect(bypass->GetSafeHwnd(), &r);
  for (size_t i = 0; i < std::size(after); ++i) {
    SCOPED_TRACE(testing::Message() << "click " << i + 1);
    ui::testing::Click(bypass->GetSafeHwnd(), POINT{r.right / 2, r.bottom / 2});
    ui::testing::Pump();
    const State seen = now();
    EXPECT_EQ(seen.bypassed, after[i].bypassed);
    EXPECT_EQ(seen.checked, after[i].checked);
    EXPECT_EQ(seen.firstOn, after[i].firstOn) << "the effect that was on";
    EXPECT_EQ(seen.secondOn, after[i].secondOn) << "the effect that was off";
  }
}

// A strip switched on the object page (by its button, or by its fader
// while off) that takes the object's last active effect, or gives it its
// first again, has the project window repaint the object at once (flags
// 1); a switch that leaves the object with effects as it was asks for no
// repaint.
TEST_F(AudioFXPageTest, AStripThatChangesWhetherTheObjectHasEffectsRepaintsItsWindowAtOnce) {
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  ShowAudioFXPage(p, object_, 1, 0, -1);
  CAudioFXPage* objectPage = GetAudioFXPage(1);
  ASSERT_NE(objectPage, nullptr);
  std::vector<int> refreshes;
  ShellHooks& hooks = GetShellHooks();
  const auto kept = hooks.refreshProjectWindow;
  hooks.refreshProjectWindow = [&](ProjektInfo* project, int flags) {
    if (project == p) refreshes.push_back(flags);
    return 1;
  };
  const auto toggle = [&](int id, int check) {
    JN_UniButton* b = objectPage->Button(id);
    ASSERT_NE(b, nullptr);
    b->SetCheck(check);
    objectPage->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  };
  toggle(40735, 1);  // the enhancer on
  ASSERT_TRUE(ObjectHasActiveEffects(p, object_));
  const struct {
    const char* what;
    int button, check;           // a button of 40736 is the enhancer's fader, moved
    bool active;                 // afterwards
    std::vector<int> refreshes;  // the step's
  } steps[] = {
      {"the reverb on as well", 40622, 1, true, {}},
      {"the reverb off again", 40622, 0, true, {}},
      {"the enhancer off: none left", 40735, 0, false, {1}},
      {"the enhancer's fader moved switches it on", 40736, 0, true, {1}},
      {"the enhancer off again", 40735, 0, false, {1}},
      {"the enhancer on by its button", 40735, 1, true, {1}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    refreshes.clear();
    if (s.button == 40736) {
      objectPage->SendMessage(WM_FADER_MOVED, 40736, 60);
    } else {
      toggle(s.button, s.check);
    }
    EXPECT_EQ(ObjectHasActiveEffects(p, object_), s.active);
    EXPECT_EQ(refreshes, s.refreshes);
  }
  hooks.refreshProjectWindow = kept;
  CloseAudioFXPage(1);
  ui::testing::Pump();
}

// The object page opens on the object that carries the editor's mark,
// whichever of the track's objects it is; the unmarked ones are passed.
TEST_F(AudioFXPageTest, TheMarkedObjectIsTheOneThePageShows) {
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  PlayListEntry* second =
      projecttest::PlaceObject(ListFirstAs<SampleInfo>(&p->pi_Samples), Wave("src2", 44100), 50000, 90000);
  ASSERT_NE(second, nullptr);
  for (PlayListEntry* marked : {second, object_}) {
    SCOPED_TRACE(marked == second ? "second" : "first");
    object_->ple_State &= ~kObjectEditorMark;
    second->ple_State &= ~kObjectEditorMark;
    marked->ple_State |= kObjectEditorMark;
    ShowMarkedObjectInPage(p);
    ui::testing::Pump();
    EXPECT_EQ(GetAudioFXPageObject(1), marked);
    CloseAudioFXPage(1);
    ui::testing::Pump();
  }
}

// Every strip of both pages, each through its own controls: the on/off
// button takes its own effect out and back with the button and the fader
// following, and the fader, on an effect that is out, switches it on and
// moves the strip's own parameter; the strips that say "User" after a
// move say it, the others keep their preset text. A row that names a
// neighbour's control, effect or parameter, or a lookup that stops early,
// shows at that strip.
// The page hands out its controls by id only while their windows live: a
// control whose window is gone is no control, whichever list kept it.
TEST_F(AudioFXPageTest, AControlWhoseWindowIsGoneIsNoLongerHandedOut) {
  enum Kind { kButton, kFader, kText };
  const struct {
    const char* what;
    int section, id;
    Kind kind;
  } cases[] = {
      {"strip button", kAudioFXEffectSection, 40735, kButton},
      {"strip fader", kAudioFXEffectSection, 40736, kFader},
      {"import label", kAudioFXImportSection, 40640, kText},
      {"export label", kAudioFXExportSection, 40655, kText},
  };
  ProjektInfo* p = Project();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CAudioFXPage* page = ProjectPage(p, c.section);
    ASSERT_NE(page, nullptr);
    const auto control = [&]() -> CWnd* {
      switch (c.kind) {
        case kButton: return page->Button(c.id);
        case kFader: return page->Fader(c.id);
        case kText: return page->Text(c.id);
      }
      return nullptr;
    };
    CWnd* before = control();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->GetDlgCtrlID(), c.id);
    if (c.kind == kText) {
      EXPECT_EQ(static_cast<JN_Static*>(before)->Text(), c.id == 40640 ? "Open" : "Make music DVD");
    }
    ASSERT_TRUE(::DestroyWindow(before->GetSafeHwnd()));
    ui::testing::Pump();
    EXPECT_EQ(::GetDlgItem(page->GetSafeHwnd(), c.id), nullptr);
    EXPECT_EQ(control(), nullptr);
    CloseAudioFXPage(0);
    ui::testing::Pump();
  }
}

TEST_F(AudioFXPageTest, EveryStripsButtonAndFaderWorkOnItsOwnEffect) {
  struct Strip {
    const char* what;
    int slot;
    AudioEffectId effect;
    int onOff, fader, preset;
    int32_t parameter;  // -1: the three linked bands
    bool saysUser;
  };
  const Strip strips[] = {
      {"declicker", kStripDeclicker, 211, 40717, 40718, 40719, 0, true},
      {"decrackler", kStripDecrackler, 221, 40721, 40722, 40723, 0, true},
      {"declipper", kStripDeclipper, 193, 40663, 40664, 40665, 2, true},
      {"denoiser", kStripDenoiser, 350, 40725, 40726, 40727, 1, false},
      {"dehisser", kStripDehisser, 201, 40730, 40731, 40732, 1, true},
      {"stereo enhancer", kStripStereoEnhancer, 235, 40735, 40736, 40737, 13, true},
      {"equaliser", kStripEqualiser, 101, 40740, 40741, 40742, 10, false},
      {"dynamics", kStripDynamics, 80, 40745, 40746, 40747, 0, true},
      {"multi-band maximiser", kStripMultiband, 238, 40667, 40670, 40668, -1, true},
      {"brilliance", kStripBrilliance, 239, 40671, 40674, 40672, 2, false},
      {"sound cloner", kStripSoundCloner, 362, 40675, 40678, 40676, 1, false},
      {"reverb", kStripReverb, 21, 40622, 40623, 40624, 2, false},
  };
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  ShowAudioFXPage(p, object_, 1, 0, -1);
  for (int index : {0, 1}) {
    CAudioFXPage* page = GetAudioFXPage(index);
    ASSERT_NE(page, nullptr);
    int tried = 0;
    for (const Strip& st : strips) {
      SCOPED_TRACE(testing::Message() << st.what << (index == 1 ? " on the object page" : ""));
      CAudioEffect* e = page->StripEffect(st.slot);
      int32_t parameter = st.parameter >= 0 ? st.parameter : 111;
      AudioEffectId want = st.effect;
      // A chain without a compressor gives the strip the advanced
      // dynamics, by its own ratio.
      if (st.slot == kStripDynamics && e == nullptr) {
        e = page->StripEffect(kStripAdvancedDynamics);
        parameter = 22;
        want = 237;
      }
      if (e == nullptr || page->Button(st.onOff) == nullptr) continue;  // no such strip on this page
      ++tried;
      ASSERT_EQ(GetEffectFamilyKind(e->GetEffectId()), GetEffectFamilyKind(want));
      JN_UniButton* button = page->Button(st.onOff);
      JN_Fader* fader = page->Fader(st.fader);
      ASSERT_NE(fader, nullptr);
      (void)e->SetSwitchFlags(e->GetSwitchFlags() & ~0x3u, true);
      page->UpdateFromChain();
      ASSERT_EQ(button->GetCheck(), 1);
      for (bool out : {true, false}) {
        button->SetCheck(out ? 0 : 1);
        e->ClearFlags(EFFECT_PARAMS_CHANGED);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(st.onOff, BN_CLICKED), 0);
        EXPECT_EQ((e->GetSwitchFlags() & 0x2u) != 0, out);
        EXPECT_TRUE(e->HasFlag(EFFECT_PARAMS_CHANGED)) << "the playing chain takes the switch up";
        EXPECT_EQ(button->GetCheck(), out ? 0 : 1);
        EXPECT_EQ(fader->IsWindowEnabled() != FALSE, !out);
      }

      (void)e->SetSwitchFlags(e->GetSwitchFlags() | 0x2u, true);
      page->UpdateFromChain();
      const std::string presetBefore = page->Button(st.preset) != nullptr ? page->Button(st.preset)->Text() : "";
      const int at = GetParameterSliderPosition(e, parameter) == 40 ? 60 : 40;
      page->SendMessage(WM_FADER_MOVED, st.fader, at);
      EXPECT_EQ(e->GetSwitchFlags() & 0x2u, 0u) << "the fader switches its effect on";
      EXPECT_EQ(button->GetCheck(), 1);
      EXPECT_EQ(GetParameterSliderPosition(e, parameter), at);
      if (st.slot != kStripDenoiser && page->Button(st.preset) != nullptr) {
        EXPECT_EQ(page->Button(st.preset)->Text(), st.saysUser ? std::string("User") : presetBefore);
      }

      // The effect changed from outside: the page's refresh shows it on
      // this strip (the equaliser's and the multiband's buttons also stand
      // for a partner, so only their faders tell).
      const bool partnered = st.slot == kStripEqualiser || st.slot == kStripMultiband;
      for (bool out : {true, false}) {
        (void)e->SetSwitchFlags(out ? (e->GetSwitchFlags() | 0x2u) : (e->GetSwitchFlags() & ~0x3u), true);
        page->UpdateFromChain();
        if (!partnered) {
          EXPECT_EQ(button->GetCheck(), out ? 0 : 1);
        }
        EXPECT_EQ(fader->IsWindowEnabled() != FALSE, !out);
      }
      SetParameterFromSliderPosition(e, parameter, 70, true, true);
      const int shown = GetParameterSliderPosition(e, parameter);
      page->UpdateFromChain();
      EXPECT_EQ(fader->GetPos(), shown);
      EXPECT_NE(shown, at);
    }
    // The project page has no reverb; the object page has it.
    EXPECT_EQ(tried, index == 0 ? 11 : 12);
  }
}

// A chain the object page made for an object without one goes again at the
// close unless a member was switched on meanwhile, by the page or from
// elsewhere: any member of the chain counts, the last as the first.
TEST_F(AudioFXPageTest, AnUntouchedChainOfTheObjectPageStaysOnlyForAMemberSwitchedOn) {
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  const struct {
    const char* what;
    int member;  // 0: none, 1: the first member that is off, 2: the last
    bool kept;
  } cases[] = {{"nothing switched on", 0, false}, {"the first member off", 1, true}, {"the last member off", 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(ObjectChain(), nullptr);
    ShowAudioFXPage(p, object_, 1, 0, -1);
    CAudioFXPage* page = GetAudioFXPage(1);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->ChainUntouched());
    auto* chain = dynamic_cast<CAudioEffChain*>(page->Chain());
    ASSERT_NE(chain, nullptr);
    std::vector<CAudioEffect*> off;
    int on = 0;
    for (int i = 0; i < chain->GetMemberCount(); ++i) {
      CAudioEffect* m = chain->MemberAt(i);
      if (m == nullptr) break;
      if (m->IsOn(1)) ++on;
      else off.push_back(m);
    }
    ASSERT_GE(off.size(), 2u);
    ASSERT_GT(on, 0) << "a default chain comes with members on";
    if (c.member != 0) {
      CAudioEffect* m = c.member == 1 ? off.front() : off.back();
      (void)m->SetSwitchFlags(m->GetSwitchFlags() & ~0x3u, true);
    }
    CloseAudioFXPage(1);
    ui::testing::Pump();
    EXPECT_EQ(ObjectChain() != nullptr, c.kept);
    if (ObjectChain() != nullptr) DeleteObjectAudioFX(object_);
  }
}

// A skin without the "EffectThumb" key gives every strip fader a thumb of
// 12 by 12 pixels.
TEST_F(AudioFXPageTest, WithoutTheSkinsThumbTheStripFadersTakeATwelvePixelThumb) {
  const std::string folder = home_ + "/nothumb-skin/";
  fs::create_directories(folder);
  for (const char* state : {"_off.jpg", "_on.jpg", "_hi.jpg"})
    fs::copy_file(kSkin + "EffectSection" + state, folder + "EffectSection" + state,
                  fs::copy_options::overwrite_existing);
  {
    std::ifstream in(kSkin + "Surface.ini", std::ios::binary);
    std::ofstream out(folder + "Surface.ini", std::ios::binary);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("EffectThumb=", 0) != 0) out << line << "\n";
  }
  SetSkinFolder(folder);
  ProjektInfo* p = Project();
  CAudioFXPage* page = ProjectPage(p);
  ASSERT_NE(page, nullptr);
  for (int id : {40718, 40731, 40741}) {
    SCOPED_TRACE(id);
    JN_Fader* fader = page->Fader(id);
    ASSERT_NE(fader, nullptr);
    const RECT t = fader->ThumbRect();
    EXPECT_EQ(t.right - t.left, 12);
    EXPECT_EQ(t.bottom - t.top, 12);
  }
  CloseAudioFXPage(0);
  ui::testing::Pump();
  SetSkinFolder(kSkin);
}

// A move of the denoiser's fader checks its noise print: without one that
// loads (none named, or a file that is gone) the preset button says "User"
// and the denoiser forgets the print's name, on both pages.
TEST_F(AudioFXPageTest, TheDenoiserFaderForgetsANoisePrintThatDoesNotLoad) {
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  ShowAudioFXPage(p, object_, 1, 0, -1);
  const struct {
    const char* what;
    const char* print;  // the path parameter (37)
  } cases[] = {{"no print", ""}, {"a print that is gone", "/nowhere/Gone_Print.wav"}};
  for (int index : {0, 1}) {
    CAudioFXPage* page = GetAudioFXPage(index);
    ASSERT_NE(page, nullptr);
    CAudioEffect* noise = page->StripEffect(kStripDenoiser);
    ASSERT_NE(noise, nullptr);
    JN_UniButton* preset = page->Button(40727);
    ASSERT_NE(preset, nullptr);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (index == 1 ? " on the object page" : ""));
      (void)noise->SetStringParameter(c.print, 37, 0);
      (void)noise->SetStringParameter("Hum", 36, 0);
      preset->SetText("Hum");
      const int at = GetParameterSliderPosition(noise, 1) == 40 ? 60 : 40;
      page->SendMessage(WM_FADER_MOVED, 40726, at);
      char name[261] = {};
      (void)noise->ReadBufferParameter(name, 36, 260);
      EXPECT_STREQ(name, "");
      EXPECT_EQ(preset->Text(), "User");
    }
  }
}

// Every strip fader draws the skin's thumb (its "EffectThumb" rectangle of
// the on picture) whole, at each of the thumb's columns and rows, on both
// pages.
TEST_F(AudioFXPageTest, EveryStripFaderDrawsTheWholeThumbOfItsSkin) {
  const struct {
    const char* what;
    int fader;
    bool objectPageOnly;
  } rows[] = {
      {"declicker", 40718, false},
      {"dehisser", 40731, false},
      {"equaliser", 40741, false},
      {"sound cloner", 40678, false},
      {"reverb", 40623, true},
  };
  const RECT thumb{2, 132, 12, 150};
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  ShowAudioFXPage(p, object_, 1, 0, -1);
  ui::testing::Pump();
  for (int index : {0, 1}) {
    CAudioFXPage* page = GetAudioFXPage(index);
    ASSERT_NE(page, nullptr);
    const CDIB* on = page->OnPicture();
    ASSERT_NE(on, nullptr);
    ASSERT_EQ(on->GetBitCount(), 24);
    const auto skinAt = [on](int x, int y) {
      const uint8_t* px = on->Bits() + size_t(on->GetHeight() - 1 - y) * size_t(on->GetStride()) + size_t(x) * 3;
      return RGB(px[2], px[1], px[0]);
    };
    for (const auto& r : rows) {
      SCOPED_TRACE(testing::Message() << r.what << (index == 1 ? " on the object page" : ""));
      JN_Fader* fader = page->Fader(r.fader);
      if (r.objectPageOnly && index == 0) {
        EXPECT_EQ(fader, nullptr);
        continue;
      }
      ASSERT_NE(fader, nullptr);
      fader->Invalidate(TRUE);
      fader->UpdateWindow();
      const QImage shot = ui::testing::Snapshot(fader->GetSafeHwnd());
      const RECT t = fader->ThumbRect();
      ASSERT_EQ(t.right - t.left, thumb.right - thumb.left);
      ASSERT_EQ(t.bottom - t.top, thumb.bottom - thumb.top);
      int wrong = 0;
      for (int y = 0; y < t.bottom - t.top; ++y)
        for (int x = 0; x < t.right - t.left; ++x)
          if (ui::testing::PixelAt(shot, t.left + x, t.top + y) != skinAt(thumb.left + x, thumb.top + y)) ++wrong;
      EXPECT_EQ(wrong, 0);
      // The picture differs there from the fader's own place, so a thumb
      // cut from the wrong spot would show.
      RECT at{};
      fader->GetWindowRect(&at);
      page->ScreenToClient(&at);
      EXPECT_NE(skinAt(thumb.right - 1, thumb.top + 9), skinAt(at.left + t.left + 9, at.top + t.top + 9));
    }
  }
}

// The shared popup commands (34600 on) go where the menu last opened on
// the page says: to the plug-in strips after a plug-in insert menu (of an
// empty slot, of the object's or of the master's), to nobody after any
// other menu.
TEST_F(AudioFXPageTest, ThePopupCommandsReachThePluginStripsOnlyAfterTheirMenu) {
  ProjektInfo* p = Project();
  CAudioFXPage* page = ProjectPage(p);
  ASSERT_NE(page, nullptr);
  PluginSlotHost& host = GetPluginSlotHost();
  const auto kept = host.insertFromMenu;
  std::vector<UINT> inserted;
  host.insertFromMenu = [&](ProjektInfo*, SampleInfo*, PlayListEntry*, UINT id, int) { inserted.push_back(id); };
  const struct {
    int kind;
    bool inserts;
  } kinds[] = {{0, false},  {kSlotMenuKindBetween, true}, {kObjectSlotMenuKind, true}, {kMasterSlotMenuKind, true},
               {18, false}, {49, false},                  {kObjectSlotMenuKind - 1, false}, {kMasterSlotMenuKind + 1, false}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(::testing::Message() << "menu kind " << k.kind);
    inserted.clear();
    SetAudioFXPageMenuKind(k.kind);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(34605, 0), 0);
    EXPECT_EQ(inserted, k.inserts ? std::vector<UINT>{34605} : std::vector<UINT>{});
  }
  SetAudioFXPageMenuKind(0);
  host.insertFromMenu = kept;
}

// Every strip's preset button, by the command id the layout gives it,
// opens the menu of its own effect's presets: from preset 0 for the
// equaliser, from preset 1 for the others; its last item applies the last
// preset.
TEST_F(AudioFXPageTest, EveryStripsPresetButtonListsItsOwnEffectsPresets) {
  const struct {
    const char* what;
    int slot;
    int preset;      // the button's command
    int firstShown;  // the preset of the first item
  } strips[] = {
      {"declicker", kStripDeclicker, 40719, 1},     {"decrackler", kStripDecrackler, 40723, 1},
      {"declipper", kStripDeclipper, 40665, 1},     {"dehisser", kStripDehisser, 40732, 1},
      {"stereo enhancer", kStripStereoEnhancer, 40737, 1}, {"equaliser", kStripEqualiser, 40742, 0},
      {"dynamics", kStripDynamics, 40747, 1},       {"multi-band maximiser", kStripMultiband, 40668, 1},
      {"brilliance", kStripBrilliance, 40672, 1},   {"reverb", kStripReverb, 40624, 1},
  };
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  ShowAudioFXPage(p, object_, 1, 0, -1);
  CAudioFXPage* page = GetAudioFXPage(1);  // the object page has every strip
  ASSERT_NE(page, nullptr);
  for (const auto& st : strips) {
    SCOPED_TRACE(st.what);
    CAudioEffect* e = page->StripEffect(st.slot);
    if (e == nullptr && st.slot == kStripDynamics) e = page->StripEffect(kStripAdvancedDynamics);
    ASSERT_NE(e, nullptr);
    JN_UniButton* button = page->Button(st.preset);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetDlgCtrlID(), st.preset);
    const int presets = e->GetPresetCount();
    ASSERT_GT(presets, st.firstShown + 1);
    std::vector<std::string> shown, wanted;
    for (int k = st.firstShown; k < presets; ++k) {
      const char* name = e->GetPresetDisplayNameAt(k);
      wanted.push_back(name != nullptr ? name : "");
    }
    ui::win::SetModalLoopHook([&](HWND popup) {
      HMENU menu = page->Menu().m_hMenu;
      int items = 0;
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) continue;
        char text[80] = {};
        GetMenuString(menu, i, text, sizeof text, MF_BYPOSITION);
        shown.push_back(text);
        ++items;
      }
      for (int i = 0; i < items; ++i) SendMessage(popup, WM_KEYDOWN, VK_DOWN, 0);
      SendMessage(popup, WM_KEYDOWN, VK_RETURN, 0);
    });
    page->SendMessage(WM_COMMAND, MAKEWPARAM(st.preset, BN_CLICKED), 0);
    ui::win::SetModalLoopHook(nullptr);
    ui::testing::Pump();
    EXPECT_EQ(shown, wanted);
    EXPECT_EQ(e->GetMatchingPresetIndex(), presets - 1);
  }
  // The denoiser's button lists its settings files from command 34600, and
  // the one chosen is loaded into the denoiser, which is switched on.
  const std::string folder = GetPresetFolder("");
  fs::create_directories(folder);
  fs::create_directories(GetPresetFolder("NoisePrintSamples"));
  std::ofstream(GetPresetFolder("NoisePrintSamples") + "Buzz_50Hz_Bright_1.wav") << "RIFF";
  std::ofstream(folder + "Hall.nrd")
      << "[Denoising]\r\nMode=0\r\nQuality=0\r\nAudioType=3\r\nFlagSubBassFilter=0\r\nStrength=40.000000\r\n"
         "MixVel50=12.000000\r\nFilterMode=11\r\nNoiseSample=Buzz_50Hz_Bright_1\r\n";
  CAudioEffect* noise = page->StripEffect(kStripDenoiser);
  ASSERT_NE(noise, nullptr);
  ASSERT_NE(noise->GetParameterValueById(0), 40.0f);
  (void)noise->SetSwitchFlags(noise->GetSwitchFlags() | 0x2u, true);
  JN_UniButton* denoiser = page->Button(40727);
  ASSERT_NE(denoiser, nullptr);
  EXPECT_EQ(denoiser->GetDlgCtrlID(), 40727);
  std::vector<std::pair<std::string, UINT>> items;
  ui::win::SetModalLoopHook([&](HWND popup) {
    HMENU menu = page->Menu().m_hMenu;
    int downs = 0;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      if (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) continue;
      char text[80] = {};
      GetMenuString(menu, i, text, sizeof text, MF_BYPOSITION);
      items.emplace_back(text, GetMenuItemID(menu, i));
      if (downs >= 0) ++downs;
      if (std::string(text) == "Hall") downs = -downs;
    }
    for (int i = 0; i < -downs; ++i) SendMessage(popup, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(popup, WM_KEYDOWN, downs < 0 ? VK_RETURN : VK_ESCAPE, 0);
  });
  page->SendMessage(WM_COMMAND, MAKEWPARAM(40727, BN_CLICKED), 0);
  ui::win::SetModalLoopHook(nullptr);
  ui::testing::Pump();
  EXPECT_NE(std::find(items.begin(), items.end(), std::make_pair(std::string("Hall"), UINT(34600))), items.end());
  EXPECT_FLOAT_EQ(noise->GetParameterValueById(0), 40.0f);
  EXPECT_EQ(noise->GetSwitchFlags() & 0x2u, 0u);
  EXPECT_EQ(page->Button(40725)->GetCheck(), 1);
  fs::remove(folder + "Hall.nrd");
}

// Every strip's Edit button opens its own effect in the rack, the
// equaliser with the graphic one beside it.
int g_openedFamily = -1;
std::vector<int> g_openedModules;
// The equaliser's and the multiband's on/off buttons also stand for their
// partner effect (the brilliance enhancer 102, the band splitter 400): a
// button is off only while its own effect and the partner are both out.
TEST_F(AudioFXPageTest, TheEqualiserAndMultibandButtonsShowOnWhileTheirPartnerIsActive) {
  ProjektInfo* p = Project();
  CAudioFXPage* page = ProjectPage(p);
  ASSERT_NE(page, nullptr);
  CAudioEffect* chain = Master(p);
  const struct {
    AudioEffectId own, partner;
    UINT button;
    uint32_t outBits;  // the switch bits that take the own effect out
  } strips[] = {{101, 102, 40740, 0x3u}, {238, 400, 40667, 0x2u}};
  for (const auto& st : strips) {
    CAudioEffect* own = chain->FindEffect(st.own, 8);
    CAudioEffect* partner = chain->FindEffect(st.partner, 8);
    ASSERT_NE(own, nullptr) << st.own;
    ASSERT_NE(page->Button(st.button), nullptr) << st.button;
    const uint32_t ownBefore = own->GetSwitchFlags();
    const uint32_t partnerBefore = partner != nullptr ? partner->GetSwitchFlags() : 0;
    for (uint32_t ownSwitch : {0u, 0x1u, 0x2u}) {
      for (uint32_t partnerSwitch : {0u, 0x1u, 0x2u}) {
        SCOPED_TRACE(::testing::Message() << "effect " << st.own << " switch " << ownSwitch << ", partner switch "
                                          << partnerSwitch);
        (void)own->SetSwitchFlags((ownBefore & ~0x3u) | ownSwitch, true);
        if (partner != nullptr) (void)partner->SetSwitchFlags((partnerBefore & ~0x3u) | partnerSwitch, true);
        page->UpdateFromChain();
        const bool partnerActive = partner != nullptr && partnerSwitch == 0;
        EXPECT_EQ(page->Button(st.button)->GetCheck(), (ownSwitch & st.outBits) == 0 || partnerActive ? 1 : 0);
      }
    }
    (void)own->SetSwitchFlags(ownBefore, true);
    if (partner != nullptr) (void)partner->SetSwitchFlags(partnerBefore, true);
  }
}

TEST_F(AudioFXPageTest, EachStripsEditButtonOpensItsOwnEffectInTheRack) {
  ProjektInfo* p = Project();
  CAudioFXPage* page = ProjectPage(p);
  ASSERT_NE(page, nullptr);
  CAudioEffect* chain = Master(p);
  EffectSlotHooks& hooks = GetEffectSlotHooks();
  const EffectSlotHooks saved = hooks;
  hooks.rackModuleOf = [](int family) {
    g_openedFamily = family;
    return 1000 + family;
  };
  hooks.openRack = [](const int* modules, int count, CAudioEffect**, bool) {
    g_openedModules.assign(modules, modules + count);
    return 3;  // the rack's Cancel: the chain stays as it was
  };
  struct Case {
    const char* what;
    int button;
    AudioEffectId effect;
    bool withGraphic;
  };
  int tried = 0;
  for (const Case c : {Case{"declipper", 40666, 193, false}, Case{"stereo enhancer", 40739, 235, false},
                       Case{"equaliser", 40744, 101, true}, Case{"brilliance", 40673, 239, false},
                       Case{"dynamics", 40749, 80, false}, Case{"multiband", 40669, 238, false},
                       Case{"reverb", 40626, 21, false}}) {
    SCOPED_TRACE(c.what);
    if (chain->FindEffect(c.effect, 8) == nullptr) continue;  // not in this chain: no strip to edit
    ++tried;
    g_openedFamily = -1;
    g_openedModules.clear();
    page->UpdateFromChain();
    ASSERT_NE(page->Button(c.button), nullptr);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
    EXPECT_EQ(g_openedFamily, GetEffectFamilyKind(c.effect));
    std::vector<int> want;
    if (c.withGraphic) want.push_back(2);
    want.push_back(1000 + GetEffectFamilyKind(c.effect));
    EXPECT_EQ(g_openedModules, want);
  }
  EXPECT_GE(tried, 5);
  // The reverb's strip is the object page's: its chain has the reverb.
  ShowAudioFXPage(p, object_, 1, 0, -1);
  CAudioFXPage* objectPage = GetAudioFXPage(1);
  ASSERT_NE(objectPage, nullptr);
  CAudioEffect* reverb = objectPage->StripEffect(kStripReverb);
  ASSERT_NE(reverb, nullptr);
  g_openedFamily = -1;
  g_openedModules.clear();
  objectPage->UpdateFromChain();
  ASSERT_NE(objectPage->Button(40626), nullptr);
  objectPage->SendMessage(WM_COMMAND, MAKEWPARAM(40626, BN_CLICKED), 0);
  EXPECT_EQ(g_openedFamily, GetEffectFamilyKind(reverb->GetEffectId()));
  EXPECT_EQ(g_openedModules, std::vector<int>{1000 + GetEffectFamilyKind(reverb->GetEffectId())});
  hooks = saved;
}

// The declipper strip's fader shows its clipping level (10^(dB / 20) x
// 32768, truncated) as the waveform's clipping mark, on the project page
// without an object; the next left-button release over the page takes the
// mark away.
TEST_F(AudioFXPageTest, TheDeclipperFaderShowsTheClippingMarkUntilTheButtonIsReleased) {
  ProjektInfo* p = Project();
  CAudioFXPage* page = ProjectPage(p);
  ASSERT_NE(page, nullptr);
  CAudioEffect* declipper = Master(p)->FindEffect(193, 8);
  ASSERT_NE(declipper, nullptr);
  for (int position : {0, 120, 240}) {
    SCOPED_TRACE(position);
    page->SendMessage(WM_FADER_MOVED, 40664, position);
    const double db = declipper->GetParameterValueById(2);
    const auto want = static_cast<int32_t>(std::pow(10.0, db / 20.0) * 32768.0);
    EXPECT_EQ(GetClipLevelDisplay().level, std::min(want, 32767));
    EXPECT_EQ(GetClipLevelDisplay().object, nullptr);
    EXPECT_GT(GetClipLevelDisplay().level, 0);
  }
  page->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
  EXPECT_EQ(GetClipLevelDisplay().level, 0);
  // Another release without a fader move before it leaves the mark alone.
  SetClipLevelDisplay(p, nullptr, 1234);
  page->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
  EXPECT_EQ(GetClipLevelDisplay().level, 1234);
  SetClipLevelDisplay(nullptr, nullptr, 0);
}

// The reverb strip lives on the object page: its first menu entry applies
// preset 1 and switches the reverb on.
TEST_F(AudioFXPageTest, TheObjectPagesReverbTakesPresetOneFromItsFirstEntry) {
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  ShowAudioFXPage(p, object_, 1, 0, -1);
  CAudioFXPage* page = GetAudioFXPage(1);
  ASSERT_NE(page, nullptr);
  CAudioEffect* reverb = page->StripEffect(kStripReverb);
  ASSERT_NE(reverb, nullptr) << "the object chain's reverb";
  ASSERT_GT(reverb->GetPresetCount(), 1);
  (void)reverb->SetSwitchFlags(reverb->GetSwitchFlags() | 0x2u, true);
  page->SetPopupTarget(reverb, 0);
  page->SendMessage(WM_COMMAND, MAKEWPARAM(kFirstPresetMenuCommand, 0), 0);
  EXPECT_EQ(reverb->GetMatchingPresetIndex(), 1);
  EXPECT_EQ(reverb->GetSwitchFlags() & 0x2u, 0u);
  EXPECT_EQ(page->Button(40622)->GetCheck(), 1);
}

// The rack menu's reset gives the page it names a new default chain: the
// object page also takes the object's stretch back to none, the project
// page the arrangement's master chain.
TEST_F(AudioFXPageTest, TheResetCommandGivesEachPageANewChainAndTheObjectItsLength) {
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  ShowAudioFXPage(p, object_, 1, 0, -1);
  ASSERT_NE(GetAudioFXPage(1), nullptr);
  ASSERT_NE(ObjectChain(), nullptr);
  GetAudioFXRackState().project = p;
  struct Case {
    const char* what;
    int menuPage;
    std::function<CAudioEffect*()> chain;
  } cases[] = {{"object page", 1, [&] { return ObjectChain(); }}, {"project page", 0, [&] { return Master(p); }}};
  // What tells a chain the user changed from the default one: its members
  // and whether each is switched on.
  auto signature = [](CAudioEffect* chain) {
    std::vector<int64_t> v;
    auto* c = dynamic_cast<CAudioEffChain*>(chain);
    for (int i = 0; c != nullptr && i < c->GetMemberCount(); ++i)
      v.push_back(c->MemberAt(i)->GetEffectId() * 16 + (c->MemberAt(i)->GetSwitchFlags() & 0x3));
    return v;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetAudioFXRackState().menuPage = c.menuPage;
    EXPECT_EQ(RunRackCommand(p, 33949), 1);
    const std::vector<int64_t> fresh = signature(c.chain());
    ASSERT_FALSE(fresh.empty());
    auto* chain = dynamic_cast<CAudioEffChain*>(c.chain());
    ASSERT_NE(chain, nullptr);
    CAudioEffect* first = chain->MemberAt(0);
    (void)first->SetSwitchFlags(first->GetSwitchFlags() ^ 0x2u, true);
    ASSERT_NE(signature(c.chain()), fresh);
    object_->ple_Stretch = 2.5f;
    EXPECT_EQ(RunRackCommand(p, 33949), 1);
    ui::testing::Pump();
    EXPECT_EQ(signature(c.chain()), fresh);
    EXPECT_EQ(object_->ple_Stretch, c.menuPage == 1 ? 1.0f : 2.5f);
    EXPECT_EQ(GetAudioFXPage(c.menuPage)->Chain(), c.chain());
  }
}

// The menu's save and load of each family, on the project's page and on the
// object's: the save asks under its own title and writes the file with the
// kind's extension; the load reads it back into the page's chain (members
// switched off since then come back on).
TEST_F(AudioFXPageTest, EachPagesSaveAndLoadCommandsWriteAndReadItsChainFile) {
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  ShowAudioFXPage(p, object_, 1, 0, -1);
  ASSERT_NE(GetAudioFXPage(1), nullptr);
  GetAudioFXRackState().project = p;
  const struct Case {
    const char* what;
    int menuPage, save, load;
    const char* title;
    const char* extension;
  } cases[] = {
      {"project cleaning", 0, 33774, 33773, "Save Project Cleaning FX", ".cfx"},
      {"project mastering", 0, 33947, 33946, "Save Project Mastering FX", ".mfx"},
      {"object cleaning", 1, 33774, 33773, "Save Object Cleaning FX", ".cfx"},
      {"object mastering", 1, 33947, 33946, "Save Object Mastering FX", ".ofx"},
  };
  auto offBits = [](CAudioEffect* chain) {
    std::vector<uint32_t> v;
    auto* c = dynamic_cast<CAudioEffChain*>(chain);
    for (int i = 0; c != nullptr && i < c->GetMemberCount(); ++i) v.push_back(c->MemberAt(i)->GetSwitchFlags() & 0x2);
    return v;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetAudioFXRackState().menuPage = c.menuPage;
    CAudioEffect* chain = c.menuPage == 1 ? ObjectChain() : Master(p);
    ASSERT_NE(chain, nullptr);
    auto* members = dynamic_cast<CAudioEffChain*>(chain);
    ASSERT_NE(members, nullptr);
    auto switchAll = [&](bool on) {
      for (int i = 0; i < members->GetMemberCount(); ++i) {
        CAudioEffect* m = members->MemberAt(i);
        (void)m->SetSwitchFlags(on ? m->GetSwitchFlags() & ~0x2u : m->GetSwitchFlags() | 0x2u, true);
      }
    };
    switchAll(true);
    const std::string stem = home_ + "/" + std::to_string(c.save) + "-" + std::to_string(c.menuPage);
    bridge_->bridge.ClearQuestions();
    bridge_->bridge.QueueFileDialogAnswer({stem});
    EXPECT_EQ(RunRackCommand(p, c.save), 1);
    const auto asked = bridge_->bridge.Questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, platform::ScriptedUserBridge::Asked::kFileDialog);
    EXPECT_EQ(asked[0].text, c.title);
    ASSERT_TRUE(fs::exists(stem + c.extension));
    EXPECT_GT(fs::file_size(stem + c.extension), 0u);
    switchAll(false);
    bridge_->bridge.QueueFileDialogAnswer({stem + c.extension});
    EXPECT_EQ(RunRackCommand(p, c.load), 1);
    ui::testing::Pump();
    const std::vector<uint32_t> now = offBits(c.menuPage == 1 ? ObjectChain() : Master(p));
    int restored = 0;
    for (uint32_t bit : now) restored += bit == 0;
    EXPECT_GT(restored, 0) << "no member came back on";
  }
}

// Another section replaces the project page and with it the object page it
// owns: the object leaves the page as a closed page leaves it, its edit
// copies ended and the page's object forgotten.
TEST_F(AudioFXPageTest, AnotherSectionEndsTheObjectPagesEditCopies) {
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  // A chain of its own: the page edits it in a copy.
  (void)effects::InitObjectAudioFX(p, object_, nullptr, -1);
  ASSERT_NE(ObjectChain(), nullptr);
  ShowAudioFXPage(p, object_, 1, 0, -1);
  ASSERT_NE(GetAudioFXPage(1), nullptr);
  ASSERT_EQ(GetAudioFXRackState().object, object_);
  ASSERT_TRUE(ObjectChain()->HasEditCopy());
  SelectAudioFXSection(2);
  ui::testing::Pump();
  ASSERT_EQ(GetAudioFXSectionKind(), 2);
  EXPECT_EQ(GetAudioFXPage(1), nullptr);
  EXPECT_EQ(GetAudioFXRackState().object, nullptr);
  ASSERT_NE(ObjectChain(), nullptr);
  EXPECT_FALSE(ObjectChain()->HasEditCopy());
}

// Each page's save and load command asks in a file dialog of its own: the
// title of the scope and family, the family's file types, the family's
// folder and extension; only the save dialog asks before replacing.
TEST_F(AudioFXPageTest, EachChainFileDialogShowsItsTitleTypesAndFolder) {
  struct RequestBridge : platform::ScriptedUserBridge {
    std::vector<platform::FileDialogRequest> requests;
    bool FileDialog(platform::FileDialogRequest& request) override {
      requests.push_back(request);
      return false;
    }
  };
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  ShowAudioFXPage(p, object_, 1, 0, -1);
  ASSERT_NE(GetAudioFXPage(1), nullptr);
  GetAudioFXRackState().project = p;
  const std::string cleaning = "Cleaning FX Files (*.cfx)|*.cfx;|All  Files (*.*)|*.*||";
  const std::string mastering = "Mastering FX Files (*.mfx,*.ofx)|*.mfx;*.ofx|All Files (*.*)|*.*||";
  const struct {
    int menuPage, command;
    bool save;
    const char* title;
    const std::string& filter;
    const char* folder;
    const char* name;
  } cases[] = {
      {0, 33774, true, "Save Project Cleaning FX", cleaning, "DazavuzaVI", "*.cfx"},
      {0, 33773, false, "Load Project Cleaning FX", cleaning, "DazavuzaVI", "*.cfx"},
      {0, 33947, true, "Save Project Mastering FX", mastering, "MasteringFX", "*.mfx"},
      {0, 33946, false, "Load Project Mastering FX", mastering, "MasteringFX", "*.mfx"},
      {1, 33774, true, "Save Object Cleaning FX", cleaning, "DazavuzaVI", "*.cfx"},
      {1, 33773, false, "Load Object Cleaning FX", cleaning, "DazavuzaVI", "*.cfx"},
      {1, 33947, true, "Save Object Mastering FX", mastering, "MasteringFX", "*.ofx"},
      {1, 33946, false, "Load Object Mastering FX", mastering, "MasteringFX", "*.ofx"},
  };
  RequestBridge asked;
  platform::UserBridge* previous = platform::SetUserBridge(&asked);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    GetAudioFXRackState().menuPage = c.menuPage;
    asked.requests.clear();
    (void)RunRackCommand(p, c.command);
    ASSERT_EQ(asked.requests.size(), 1u);
    const platform::FileDialogRequest& r = asked.requests[0];
    EXPECT_EQ(r.save, c.save);
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.filter, c.filter);
    EXPECT_EQ(r.initialFolder, GetPresetFolder(c.folder));
    EXPECT_EQ(r.initialName, c.name);
    if (c.save) {
      EXPECT_TRUE(r.askReplace);
    }
  }
  platform::SetUserBridge(previous);
}

// The menu look and the object page's region as the skin section gives
// them: colours only with all three components in range, heights in 6..100,
// a region only from four corners on.
TEST_F(AudioFXPageTest, TheSkinsMenuLookAndRegionAreTakenOnlyInRange) {
  const std::string folder = home_ + "/skin/";
  fs::create_directories(folder);
  for (const char* name : {"ObjectSection_off.jpg", "ObjectSection_on.jpg", "ObjectSection_hi.jpg"})
    fs::copy_file(kSkin + name, folder + name);
  struct Case {
    const char* lines;
    COLORREF background;
    int height;
    int corners;
  };
  const AudioFXMenuLook d;
  const Case cases[] = {
      {"MenuBG=256,0,0\r\nMenuTxtHeight=5\r\nNumPoints=3\r\nPoint_0=0,0\r\nPoint_1=9,0\r\nPoint_2=0,9\r\n", d.background,
       d.textHeight, 0},
      {"MenuBG=0,-1,5\r\nMenuTxtHeight=101\r\n", d.background, d.textHeight, 0},
      {"MenuBG=10,20,30\r\nMenuTxtHeight=100\r\nNumPoints=4\r\nPoint_0=0,0\r\nPoint_1=90,0\r\nPoint_2=90,90\r\n"
       "Point_3=0,90\r\n",
       RGB(10, 20, 30), 100, 4},
      // The other ends: each colour part 0 or 255, a height of 6, 256 points
      // (the missing ones at 0,0).
      {"MenuBG=255,0,255\r\nMenuTxtHeight=6\r\nNumPoints=256\r\n", RGB(255, 0, 255), 6, 256},
      {"MenuBG=0,0,0\r\nMenuTxtHeight=7\r\n", RGB(0, 0, 0), 7, 0},
  };
  ProjektInfo* p = Project();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::ofstream(folder + "Surface.ini", std::ios::binary) << "[objectfxsection]\r\nOkBtn=10,10,40,30\r\n" << c.lines;
    SetSkinFolder(folder);
    GetAudioFXRackState().project = p;
    ASSERT_EQ(CreateAudioFXPage(0, 0, object_, 8), 1);
    CAudioFXPage* page = GetAudioFXPage(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->MenuLook().background, c.background);
    EXPECT_EQ(page->MenuLook().text, d.text) << "a key the skin lacks keeps the default";
    EXPECT_EQ(page->MenuLook().textHeight, c.height);
    EXPECT_EQ(page->RegionPoints(), c.corners);
    EXPECT_NE(page->Button(40634), nullptr);
    EXPECT_EQ(page->Button(40630), nullptr) << "a key the skin lacks makes no control";
    CloseAudioFXPage(1);
    ui::testing::Pump();
  }
  // Without its pictures no page is made, and the user is told.
  fs::remove(folder + "ObjectSection_on.jpg");
  SetSkinFolder(folder);
  EXPECT_EQ(CreateAudioFXPage(0, 0, object_, 8), 0);
  EXPECT_EQ(GetAudioFXPage(1), nullptr);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "FX Section Bitmaps could not be loaded.");
  SetSkinFolder(kSkin);
}

// One colour all over a 24-bit picture.
std::string PlainBmp(int width, int height, COLORREF colour) {
  const int stride = (width * 3 + 3) & ~3;
  std::string row;
  for (int x = 0; x < width; ++x) row += std::string{char(GetBValue(colour)), char(GetGValue(colour)), char(GetRValue(colour))};
  row.resize(static_cast<size_t>(stride), '\0');
  std::string rows;
  for (int y = 0; y < height; ++y) rows += row;
  return guikit_test::Bmp40(width, height, 24, 0, "", rows);
}

// In the main window's enlarged layout the project page's rightmost 8
// pixels show the analyser panels: the upper two from "Analyzer_off", the
// lower one from it in the effect section and from "AnalyzerLU_off" in the
// others; the rest of the page, and the page in the ordinary layout, show
// the section's picture.
TEST_F(AudioFXPageTest, TheEnlargedLayoutShowsTheAnalyserStripAtThePagesRightEdge) {
  const std::string folder = home_ + "/analyser-skin/";
  fs::create_directories(folder);
  for (const char* section : {"EffectSection", "ImportSection"})
    for (const char* state : {"_off.jpg", "_on.jpg", "_hi.jpg"})
      fs::copy_file(kSkin + section + state, folder + section + state, fs::copy_options::overwrite_existing);
  const COLORREF upper = RGB(250, 0, 0), lower = RGB(0, 0, 250);
  std::ofstream(folder + "Analyzer_off.bmp", std::ios::binary) << PlainBmp(8, 150, upper);
  std::ofstream(folder + "AnalyzerLU_off.bmp", std::ios::binary) << PlainBmp(8, 150, lower);
  std::ofstream(folder + "Surface.ini", std::ios::binary)
      << "[AnalyzerSplitter]\r\nAnalyzerLO=792,0,800,50\r\nAnalyzerLM=792,50,800,100\r\n"
         "AnalyzerLU=792,100,800,150\r\nAnalyzer2LU=792,100,800,150\r\n";
  SetSkinFolder(folder);
  const auto near = [](COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) < 8 && std::abs(GetGValue(a) - GetGValue(b)) < 8 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 8;
  };
  struct Case {
    const char* what;
    int kind;
    bool enlarged;
    COLORREF top, middle, bottom;  // 0: the section's own picture
  };
  const Case cases[] = {
      {"ordinary layout", kAudioFXEffectSection, false, 0, 0, 0},
      {"effect section", kAudioFXEffectSection, true, upper, upper, upper},
      {"import section", kAudioFXImportSection, true, upper, upper, lower},
  };
  ProjektInfo* p = Project();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetAudioFXPageEnlargedLayout(c.enlarged);
    CAudioFXPage* page = ProjectPage(p, c.kind);
    ASSERT_NE(page, nullptr);
    ui::testing::Pump();
    RECT client{};
    page->GetClientRect(&client);
    ASSERT_GT(client.right, 16);
    ASSERT_GT(client.bottom, 140);
    HDC dc = ::GetDC(page->GetSafeHwnd());
    ASSERT_NE(dc, nullptr);
    page->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int x = client.right - 4;
    const COLORREF want[3] = {c.top, c.middle, c.bottom};
    const int ys[3] = {25, 75, 125};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(ys[i]);
      const COLORREF got = ::GetPixel(dc, x, ys[i]);
      if (want[i] != 0) {
        EXPECT_TRUE(near(got, want[i])) << std::hex << got;
      } else {
        EXPECT_FALSE(near(got, upper) || near(got, lower)) << std::hex << got;
      }
      // Left of the strip: the section's picture.
      const COLORREF inside = ::GetPixel(dc, client.right - 12, ys[i]);
      EXPECT_FALSE(near(inside, upper) || near(inside, lower)) << std::hex << inside;
    }
    ::ReleaseDC(page->GetSafeHwnd(), dc);
    page->Invalidate(TRUE);
    page->UpdateWindow();
    ui::testing::SaveSnapshot(ui::testing::Snapshot(page->GetSafeHwnd()), std::string("fxpage-") + c.what);
    rx::recordedpicture::ExpectRecordedImage(ui::testing::Snapshot(page->GetSafeHwnd()), "effectui/tests", std::string("fxpage-") + c.what);
    rx::recordedcontrols::ExpectRecordedControls(page->GetSafeHwnd(), "effectui/tests", std::string("fxpage-") + c.what);
    CloseAudioFXPage(0);
    ui::testing::Pump();
  }
  SetAudioFXPageEnlargedLayout(false);
  SetSkinFolder(kSkin);
}


// What the pages ask of the program's windows and menus goes through the
// page hooks the shell installs. Uninstalled, each does what it does
// without the program's windows: no caption, every command offered, no
// popup list (so the shared ids are no load/save items). Installed, each is
// called once per use with what the page has.
class PageProgramHooks : public AudioFXPageTest {
 protected:
  void SetUp() override {
    AudioFXPageTest::SetUp();
    g_log = &log_;
    GetAudioFXPageAreaHooks() = AudioFXPageAreaHooks{};
  }
  void TearDown() override {
    GetAudioFXPageAreaHooks() = AudioFXPageAreaHooks{};
    g_log = nullptr;
    AudioFXPageTest::TearDown();
  }
  void Record() {
    AudioFXPageAreaHooks& h = GetAudioFXPageAreaHooks();
    h.updateProjectCaption = [](ProjektInfo* p) { g_log->push_back({"caption", reinterpret_cast<intptr_t>(p), 0}); };
    h.isCommandVisible = [](uint32_t id) {
      g_log->push_back({"visible", id, 0});
      return id != g_hidden;
    };
    h.popupCommandKind = [] {
      g_log->push_back({"kind?", 0, 0});
      return g_kind;
    };
    h.setPopupCommandKind = [](int kind, int argument) { g_log->push_back({"kind=", kind, argument}); };
  }
  // The command ids of the load/save menu a click on the page's button
  // `button` shows (closed again with Escape); the page owns the menu
  // while no main window is there.
  std::vector<UINT> LoadSaveMenu(CAudioFXPage* page, int button) {
    g_items = {};
    g_pageProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(page->GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MenuReadingProc)));
    {
      ui::testing::ModalGuard guard([](HWND) { ui::testing::Key(VK_ESCAPE); });
      page->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      ui::testing::Pump();
    }
    (void)::SetWindowLongPtr(page->GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_pageProc));
    return g_items;
  }
  struct Call {
    std::string what;
    intptr_t a, b;
    bool operator==(const Call&) const = default;
  };
  static LRESULT MenuReadingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITMENUPOPUP && g_items.empty()) {
      HMENU menu = reinterpret_cast<HMENU>(wParam);
      for (int i = 0; i < ::GetMenuItemCount(menu); ++i) g_items.push_back(::GetMenuItemID(menu, i));
    }
    return ::CallWindowProc(g_pageProc, hwnd, msg, wParam, lParam);
  }
  static inline std::vector<Call>* g_log = nullptr;
  static inline uint32_t g_hidden = 0;
  static inline int g_kind = 0;
  static inline std::vector<UINT> g_items;
  static inline WNDPROC g_pageProc = nullptr;
  std::vector<Call> log_;
};

// The page's own timers: timer 1 refreshes the areas and tells the
// program's timer hook, timer 2 only the object section, any other id
// neither.
TEST_F(PageProgramHooks, OnlyTheFirstTimerReachesTheProgramsTimerHook) {
  CAudioFXPage* page = ProjectPage(Project());
  ASSERT_NE(page, nullptr);
  GetAudioFXPageAreaHooks().timer = [](CAudioFXPage*) { g_log->push_back({"timer", 0, 0}); };
  const struct {
    WPARAM id;
    size_t calls;
  } cases[] = {{1, 1}, {2, 0}, {3, 0}, {0, 0}, {4001, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    log_.clear();
    page->SendMessage(WM_TIMER, c.id, 0);
    EXPECT_EQ(log_.size(), c.calls);
  }
}

// The pages' own timer ticks the program's hook every second on the
// project page and every half second on the object page.
TEST_F(PageProgramHooks, TheProjectPageTicksEverySecondAndTheObjectPageEveryHalf) {
  ProjektInfo* p = Project();
  CAudioFXPage* project = ProjectPage(p);
  ASSERT_NE(project, nullptr);
  ShowAudioFXPage(p, object_, 1, 0, -1);
  CAudioFXPage* object = GetAudioFXPage(1);
  ASSERT_NE(object, nullptr);
  static CAudioFXPage* s_project = nullptr;
  s_project = project;
  GetAudioFXPageAreaHooks().timer = [](CAudioFXPage* page) {
    g_log->push_back({page == s_project ? "project" : "object", 0, 0});
  };
  const auto count = [this](const char* what) {
    return std::count_if(log_.begin(), log_.end(), [what](const auto& e) { return e.what == std::string(what); });
  };
  log_.clear();
  const struct {
    DWORD advance;
    long project, object;  // ticks counted so far
  } steps[] = {{499, 0, 0}, {1, 0, 1}, {499, 0, 1}, {1, 1, 2}, {1000, 2, 4}};
  for (const auto& st : steps) {
    ui::testing::Advance(st.advance);
    EXPECT_EQ(count("project"), st.project) << st.advance;
    EXPECT_EQ(count("object"), st.object) << st.advance;
  }
  GetAudioFXPageAreaHooks().timer = nullptr;
  s_project = nullptr;
}

TEST_F(PageProgramHooks, TheFirstChangeOfAProjectAsksForItsCaptionOnce) {
  for (const bool installed : {false, true}) {
    SCOPED_TRACE(installed);
    ProjektInfo* p = Project();
    CAudioFXPage* page = ProjectPage(p);
    ASSERT_NE(page, nullptr);
    if (installed) Record();
    log_.clear();
    p->pi_ChangeCount = 0;
    page->SendMessage(WM_FADER_MOVED, 40736, 180);
    page->SendMessage(WM_FADER_MOVED, 40736, 120);
    EXPECT_EQ(p->pi_ChangeCount, 1) << "marked changed by the first move";
    const std::vector<Call> want = {{"caption", reinterpret_cast<intptr_t>(p), 0}};
    EXPECT_EQ(log_, installed ? want : std::vector<Call>{}) << "only the first move changes the caption";
    CloseAudioFXPage(0);
    ui::testing::Pump();
  }
}

TEST_F(PageProgramHooks, TheLoadSaveMenusAskWhichCommandsShowAndNameTheirFileList) {
  struct Case {
    const char* what;
    int button;
    bool installed;
    uint32_t hidden;
    std::vector<UINT> commands;  // the menu's command items before its file list
    std::vector<Call> calls;
  };
  const Case cases[] = {
      {"cleaning, uninstalled", 40635, false, 0, {33759, 39689, 33774, 33773}, {}},
      {"mastering, uninstalled", 40636, false, 0, {33760, 39690, 33947, 33946}, {}},
      {"cleaning, the rack hidden",
       40635,
       true,
       39689,
       {33759, 33774, 33773},
       {{"visible", 33759, 0}, {"visible", 39689, 0}, {"visible", 33774, 0}, {"visible", 33773, 0}, {"kind=", 12, 0}}},
      {"mastering, all shown",
       40636,
       true,
       0,
       {33760, 39690, 33947, 33946},
       {{"visible", 33760, 0}, {"visible", 39690, 0}, {"visible", 33947, 0}, {"visible", 33946, 0}, {"kind=", 13, 0}}},
  };
  ProjektInfo* p = Project();
  CAudioFXPage* page = ProjectPage(p);
  ASSERT_NE(page, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetAudioFXPageAreaHooks() = AudioFXPageAreaHooks{};
    if (c.installed) Record();
    g_hidden = c.hidden;
    log_.clear();
    std::vector<UINT> items = LoadSaveMenu(page, c.button);
    ASSERT_GT(items.size(), c.commands.size()) << "the commands, a separator and the file list";
    EXPECT_EQ(std::vector<UINT>(items.begin(), items.begin() + std::ptrdiff_t(c.commands.size())), c.commands);
    EXPECT_EQ(items[c.commands.size()], 0u) << "the separator";
    EXPECT_EQ(log_, c.calls);
  }
}

TEST_F(PageProgramHooks, TheSharedIdsAreLoadSaveItemsOnlyWhileTheProgramSaysSo) {
  ProjektInfo* p = Project();
  struct Case {
    const char* what;
    bool installed;
    int kind;
    int command;
    int result;  // of RunRackCommand: 1 taken, 0 refused
    std::vector<Call> calls;
  };
  const Case cases[] = {
      {"uninstalled", false, 0, kRackPopupFirstId, 0, {}},
      {"the cleaning files", true, 12, kRackPopupFirstId, 1, {{"kind?", 0, 0}}},
      {"the mastering files", true, 13, kRackPopupLastId, 1, {{"kind?", 0, 0}}},
      {"another list", true, 1, kRackPopupFirstId + 3, 0, {{"kind?", 0, 0}}},
      {"past the shared ids", true, 12, kRackPopupLastId + 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetAudioFXPageAreaHooks() = AudioFXPageAreaHooks{};
    if (c.installed) Record();
    g_kind = c.kind;
    log_.clear();
    EXPECT_EQ(RunRackCommand(p, c.command), c.result);
    EXPECT_EQ(log_, c.calls);
  }
  g_kind = 0;
}

// The object page's opening and its OK are one step of the history, named
// as an effect edit: Undo takes the edit back and Redo gives it again.
TEST_F(AudioFXPageTest, OkOnTheObjectPageLeavesOneEffectStepThatUndoAndRedoFollow) {
  ProjektInfo* p = Project();
  ASSERT_NE(ProjectPage(p), nullptr);
  ASSERT_EQ(RecordArrangementStep(p, {508, "New project"}), true);
  const uint32_t before = object_->ple_Gain;
  const int32_t steps = p->pi_UndoCount;
  ShowAudioFXPage(p, object_, 1, 1, -1);
  CAudioFXPage* page = GetAudioFXPage(1);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->Button(40634), nullptr);
  object_->ple_Gain = before / 2;
  page->SendMessage(WM_COMMAND, MAKEWPARAM(40634, BN_CLICKED), 0);
  ASSERT_EQ(p->pi_UndoCount, steps + 1) << "opening and OK take one step";
  const ProjektInfo* newest = ListFirstAs<ProjektInfo>(&p->pi_UndoList);
  EXPECT_EQ(std::string(newest->pi_UndoName).substr(0, 7), "Effect\t") << newest->pi_UndoName;
  auto gain = [p] {
    const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
    const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects);
    return o != nullptr ? ResolveEntry(o)->ple_Gain : 0u;
  };
  (void)UndoProjektStep(p, 0);
  EXPECT_EQ(gain(), before) << "Undo gives the object the gain it had before the page";
  (void)RedoProjektStep(p);
  EXPECT_EQ(gain(), before / 2) << "Redo gives the gain the page kept";
}

}  // namespace
}  // namespace rx
