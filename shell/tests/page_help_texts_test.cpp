// The help texts of the effect section window's controls as the tooltip
// shows them when the mouse rests on a control of the stand-in page (with
// the shortcut of the program's shortcut table and the main-menu path),
// and the help-assistant panel's built-in actions with their checks.
#include "effectui/rack/page_help_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effectui/tests/section_page_fixture.h"
#include "platform/base/strings.h"
#include "shell/menus/shortcut_table.h"

namespace rx {
namespace {

using sectiontest::SectionPageTest;

class PageHelpTexts : public SectionPageTest {
 protected:
  void SetUp() override {
    SectionPageTest::SetUp();
    saved_ = ShortcutTable();
    savedText_ = GetPageHelpTextHooks();
    savedHelp_ = GetHelpAssistantHooks();
    GetPageHelpTextHooks() = PageHelpTextHooks{};
    PageHelpTextHooks& h = GetPageHelpTextHooks();
    h.text = [](int id) { return platform::StringTableText(id); };
    // The shortcut texts of the program's table.
    h.shortcut = [](UINT command) { return GetShortcutText(command); };
    h.menuPath = [](UINT command, std::string* path) {
      if (command == 42024) *path = "Effects -> Spectral Cleaning...";
      else if (command == 42342) *path = "Tools -> VoiceOver...";
      else return false;
      return true;
    };
    h.objectDescription = [] { return std::string("Track_1  2\n\nCurrent Start time of object: 0.680 s"); };
    GetPageHelpState() = PageHelpState{};
  }
  void TearDown() override {
    ShortcutTable() = saved_;
    // As found: the text hook has the program's string table from the start.
    GetPageHelpTextHooks() = savedText_;
    GetHelpAssistantHooks() = savedHelp_;
    SectionPageTest::TearDown();
  }
  std::vector<ACCEL> saved_;
  PageHelpTextHooks savedText_;
  HelpAssistantHooks savedHelp_;
};

TEST_F(PageHelpTexts, HoveringAControlShowsItsTextWithTheShortcutOfItsCommand) {
  ASSERT_EQ(GetShortcutText(33068), "Cursor Right");
  AudioFXTransportArea area;
  Page()->transport = &area;
  area.Create(Page(), AudioFXTransportArea::kEffectSection, "fxsection", &off_, &on_, &hi_, nullptr);
  // The mouse comes to rest on fast forward: the button tells the page.
  ui::testing::MouseMove(area.fastForward.GetSafeHwnd(), POINT{5, 5});
  ui::testing::Pump();
  EXPECT_EQ(GetPageHelpState().controlId, AudioFXTransportArea::kFastForward);
  EXPECT_EQ(GetAudioFXPageTooltipText(), "Fast forward [Cursor Right]");
  // Straight onto another control: the tip goes first, then the new one.
  ui::testing::MouseMove(area.analyzer.GetSafeHwnd(), POINT{5, 5});
  ui::testing::Pump();
  EXPECT_EQ(GetAudioFXPageTooltipText(), "");
  ui::testing::MouseMove(area.analyzer.GetSafeHwnd(), POINT{6, 5});
  ui::testing::Pump();
  EXPECT_EQ(GetAudioFXPageTooltipText(), "Analyzer");
  // Over the page itself no control is current.
  ui::testing::MouseMove(Page()->GetSafeHwnd(), POINT{300, 300});
  EXPECT_EQ(GetPageHelpState().controlId, 0);
  EXPECT_EQ(GetAudioFXPageTooltipText(), "");
}

TEST_F(PageHelpTexts, TheTextOfEachKindOfRow) {
  // A key for the cleaning section's command, to see where the shortcut
  // goes in a text of several lines.
  ShortcutTable().push_back(ACCEL{0x03, 0x76, 33939});  // F7
  const std::string f7 = GetShortcutText(33939);
  ASSERT_FALSE(f7.empty());
  ASSERT_EQ(GetShortcutText(42342), "");
  struct Row {
    int control;
    bool objectPage;
    std::string text;
  };
  const Row rows[] = {
      {40620, false, "Fast forward [Cursor Right]"},
      {40619, false, "Fast rewind [Cursor Left]"},
      {40618, false, "Jump to beginning [Home]"},
      {40614, false, "Analyzer"},
      {40615, false, "Playback [Space]"},
      {40601, false, "Step 2: Cleaning/Mastering [" + f7 + "]\n\nRemove clicks, crackle, hiss and hum"},
      {40609, false, "Step 2: Cleaning/Mastering [" + f7 + "]\n\nRemove clicks, crackle, hiss and hum"},
      // The menu path leads; the help text follows after an empty line.
      {40656, false, "Effects -> Spectral Cleaning... [Ctrl+D]\n\nSingle interuptions can be taken out"},
      {40695, false, "Tools -> VoiceOver...\n\nMusic volume turned down during speech on the other track"},
      {40711, true, "Object volume fader"},
      {40716, false, "Project volume fader"},
      {40724, false, "Decrackler"},
      {40752, true, "Quovi, DirectX and VST FX plug-ins"},
      {40755, true, "Track_1  2\n\nCurrent Start time of object: 0.680 s"},
      {40755, false, ""},
      {40999, false, ""},
  };
  for (const Row& r : rows) EXPECT_EQ(PageTooltipTextOf(r.control, r.objectPage), r.text) << r.control;
  UINT shortcut = 1, path = 1;
  EXPECT_EQ(HelpTextIdOfControl(40703, false, &shortcut, &path), 128);
  EXPECT_EQ(shortcut, 33003u);
  EXPECT_EQ(path, 0u);
  EXPECT_EQ(HelpTextIdOfControl(40799, false, &shortcut, &path), 0);
  EXPECT_EQ(shortcut, 0u);
}

class HelpAssistant : public PageHelpTexts {
 protected:
  void SetUp() override {
    PageHelpTexts::SetUp();
    vip_ = Arrangement("song.VIP", 1);
    HelpAssistantHooks& h = GetHelpAssistantHooks();
    h.modalRunning = [this] { return modal_; };
    h.countClick = [this] { ++clicks_; };
    h.usageEvent = [this](const char* e) { calls_.push_back(e); };
    h.hasSelectedObject = [this](ProjektInfo*) { return selected_; };
    h.projectEmpty = [this](ProjektInfo*) { return empty_; };
    h.showMessage = [this](int id) { calls_.push_back("message " + std::to_string(id)); };
    h.confirm = [this](const std::string& text) {
      calls_.push_back("confirm " + text);
      return answer_;
    };
    h.postCommand = [this](UINT c) { calls_.push_back("post " + std::to_string(c)); };
    h.presetDemo = [this](int e, int p) { calls_.push_back("demo " + std::to_string(e) + " " + std::to_string(p)); };
    h.openEffectEditor = [this](int e) { calls_.push_back("editor " + std::to_string(e)); };
    h.surroundOn = [this](ProjektInfo*) { calls_.push_back("surround"); };
    h.insertPlugin = [this](const char* name) { calls_.push_back(std::string("plugin ") + name); };
  }
  ProjektInfo* vip_ = nullptr;
  bool modal_ = false, selected_ = true, empty_ = false, answer_ = true;
  int clicks_ = 0;
  std::vector<std::string> calls_;
};

TEST_F(HelpAssistant, BuiltInActionsRunAfterTheirChecks) {
  const std::string used = "Help Assistent Clicked.fct";
  struct Row {
    int section;
    bool selected, empty, answer;
    std::vector<std::string> calls;
    bool ran;
  };
  const Row rows[] = {
      {14, true, false, true, {used, "editor 193"}, true},
      {1, true, false, true, {used, "demo 237 13", "editor 237"}, true},
      {8, true, false, true, {used, "demo 350 -2", "editor 350"}, true},
      // An empty project: the message comes before any question.
      {3, false, true, true, {used, "message 39166"}, false},
      {3, false, false, true, {used, "message 21250"}, false},
      {3, true, false, true, {used, "confirm Clean it\n\nAll of it?", "post 33538"}, true},
      {3, true, false, false, {used, "confirm Clean it\n\nAll of it?"}, false},
      {5, true, false, true, {used, "post 32973"}, true},
      {30, false, true, true, {used, "message 39166"}, false},
      {30, false, false, true, {used, "post 33172"}, true},
      {29, false, false, true, {used, "surround"}, true},
      {302, false, false, true, {used, "plugin chorus"}, true},
      {99, true, false, true, {used}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.section);
    calls_.clear();
    selected_ = r.selected, empty_ = r.empty, answer_ = r.answer;
    EXPECT_EQ(RunHelpAssistantSection(vip_, HelpAssistantSection{r.section, "Clean it", "All of it?"}), r.ran);
    EXPECT_EQ(calls_, r.calls);
  }
  EXPECT_EQ(clicks_, int(std::size(rows)));
  // Nothing while a modal operation runs or without a project.
  calls_.clear();
  modal_ = true;
  EXPECT_FALSE(RunHelpAssistantSection(vip_, HelpAssistantSection{14, "", ""}));
  modal_ = false;
  EXPECT_FALSE(RunHelpAssistantSection(nullptr, HelpAssistantSection{14, "", ""}));
  EXPECT_TRUE(calls_.empty());
}

}  // namespace
}  // namespace rx
