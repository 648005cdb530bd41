// The help texts of the effect section window's controls as the tooltip
// shows them when the mouse rests on a control of the stand-in page (with
// the shortcut of the program's shortcut table and the main-menu path),
// and the help-assistant panel's built-in actions with their checks.
#include "effectui/rack/page_help_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "effectui/tests/section_page_fixture.h"
#include "platform/base/strings.h"
#include "shell/menus/shortcut_table.h"

namespace rx {
namespace {

using sectiontest::SectionPageTest;

// Swaps the program-wide help text hooks for fixed ones, so the expected strings depend on the
// string table, the shortcut table and the canned answers below. The hooks, the shortcut table and
// the help-assistant hooks are globals; each is copied in SetUp and put back in TearDown, which
// leaves a test free to change them.
class PageHelpTexts : public SectionPageTest {
 protected:
  void SetUp() override {
    SectionPageTest::SetUp();
    saved_ = ShortcutTable();
    savedText_ = GetPageHelpTextHooks();
    savedHelp_ = GetHelpAssistantHooks();
    // Starting from an empty set drops whatever hooks were installed before; only the four set
    // below answer in these tests.
    GetPageHelpTextHooks() = PageHelpTextHooks{};
    PageHelpTextHooks& h = GetPageHelpTextHooks();
    h.text = [](int id) { return platform::StringTableText(id); };
    // The shortcut texts of the program's table.
    h.shortcut = [](UINT command) { return GetShortcutText(command); };
    // Two commands have a menu path here. For any other command the hook returns false and leaves
    // the string alone, which the tooltip must take as having no path line.
    h.menuPath = [](UINT command, std::string* path) {
      if (command == 42024) *path = "Effects -> Spectral Cleaning...";
      else if (command == 42342) *path = "Tools -> VoiceOver...";
      else return false;
      return true;
    };
    // A fixed description of several lines, so the test can compare the text of control 40755
    // literally.
    h.objectDescription = [] { return std::string("Track_1  2\n\nCurrent Start time of object: 0.680 s"); };
    // The state remembers the control under the mouse. Without the reset, a control hovered in an
    // earlier test would still count as current.
    GetPageHelpState() = PageHelpState{};
  }
  // Restores before the base class tears down. It has to run even for tests that only read,
  // because SetUp has already replaced the hooks.
  void TearDown() override {
    ShortcutTable() = saved_;
    // As found: the text hook has the program's string table from the start.
    GetPageHelpTextHooks() = savedText_;
    GetHelpAssistantHooks() = savedHelp_;
    SectionPageTest::TearDown();
  }
  // A full copy of the table, so entries a test appends are gone again after the assignment in
  // TearDown.
  std::vector<ACCEL> saved_;
  PageHelpTextHooks savedText_;
  HelpAssistantHooks savedHelp_;
};

TEST_F(PageHelpTexts, HoveringAControlShowsItsTextWithTheShortcutOfItsCommand) {
  // Checks the table's own entry first: the tooltip expected below contains this key name, and a
  // changed default key would otherwise look like a tooltip error.
  ASSERT_EQ(GetShortcutText(33068), "Cursor Right");
  AudioFXTransportArea area;
  Page()->transport = &area;
  area.Create(Page(), AudioFXTransportArea::kEffectSection, "fxsection", &off_, &on_, &hi_, nullptr);
  // The mouse comes to rest on fast forward: the button tells the page.
  ui::testing::MouseMove(area.fastForward.GetSafeHwnd(), POINT{5, 5});
  ui::testing::Pump();
  // The current control is held by its id, and the tooltip text is worked out from that id, so
  // both are checked after the move.
  EXPECT_EQ(GetPageHelpState().controlId, AudioFXTransportArea::kFastForward);
  EXPECT_EQ(GetAudioFXPageTooltipText(), "Fast forward [Cursor Right]");
  // Straight onto another control: the tip goes first, then the new one.
  ui::testing::MouseMove(area.analyzer.GetSafeHwnd(), POINT{5, 5});
  ui::testing::Pump();
  // The first move onto the new control only clears the old tip. It takes a second move, one pixel
  // further at x 6 instead of 5, to bring up the text of the analyzer.
  EXPECT_EQ(GetAudioFXPageTooltipText(), "");
  ui::testing::MouseMove(area.analyzer.GetSafeHwnd(), POINT{6, 5});
  ui::testing::Pump();
  EXPECT_EQ(GetAudioFXPageTooltipText(), "Analyzer");
  // Over the page itself no control is current.
  ui::testing::MouseMove(Page()->GetSafeHwnd(), POINT{300, 300});
  EXPECT_EQ(GetPageHelpState().controlId, 0);
  EXPECT_EQ(GetAudioFXPageTooltipText(), "");
}

// Goes through the composition of the text by calling the lookup directly, without a mouse: plain
// text, text with a key, text of several lines, menu path with and without a key, and texts that
// depend on the page.
TEST_F(PageHelpTexts, TheTextOfEachKindOfRow) {
  // A key for the cleaning section's command, to see where the shortcut
  // goes in a text of several lines.
  ShortcutTable().push_back(ACCEL{0x03, 0x76, 33939});  // F7
  // The key's name is read back from the table instead of being spelled out, so the rows below
  // hold however the table words it. It must not be empty, or the expected brackets would have
  // nothing in them.
  const std::string f7 = GetShortcutText(33939);
  ASSERT_FALSE(f7.empty());
  // Command 42342 must have no key, because the row for control 40695 expects its menu path
  // without brackets.
  ASSERT_EQ(GetShortcutText(42342), "");
  struct Row {
    int control;
    bool objectPage;
    std::string text;
  };
  // The key goes at the end of the first line, not at the end of the whole text: 40601 gives its
  // title, then the key in brackets, then an empty line and the explanation. Control 40755 takes
  // its text from the object description hook on the object page and has none on the other page;
  // 40999 has no row and gives an empty text.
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
  // Both start at 1 so that a 0 seen afterwards was really written by the call and is not just the
  // initial value.
  UINT shortcut = 1, path = 1;
  EXPECT_EQ(HelpTextIdOfControl(40703, false, &shortcut, &path), 128);
  EXPECT_EQ(shortcut, 33003u);
  EXPECT_EQ(path, 0u);
  // An id without a row returns text 0 and also clears the shortcut, so the 33003 from the call
  // before does not linger.
  EXPECT_EQ(HelpTextIdOfControl(40799, false, &shortcut, &path), 0);
  EXPECT_EQ(shortcut, 0u);
}

// Every control of the page, each id of a range and both pages, shows the
// first line of its own help text, followed by the key of its own command;
// a control with a menu path shows that path first. Every shortcut and path
// is told apart by its command, so a row that names a neighbour's text or
// command shows. The ids between and around the rows show nothing.
TEST_F(PageHelpTexts, EveryControlShowsTheFirstLineOfItsOwnTextAndItsCommand) {
  PageHelpTextHooks& h = GetPageHelpTextHooks();
  // Turns a command into a unique text, for example 33939 into K33939. It would answer for command
  // 0 as well, so a control without a command that still asked for a key would show K0 and fail.
  h.shortcut = [](UINT command) { return "K" + std::to_string(command); };
  h.menuPath = [](UINT command, std::string* path) {
    *path = "Menu " + std::to_string(command);
    return true;
  };
  struct Row {
    std::vector<int> controls;
    const char* firstLine;
    // 0 means that the control has no such command. Brackets in a first line, as in the Playback
    // and Stop rows, belong to the help text itself and do not come from a shortcut.
    UINT shortcut, menuPath;
  };
  // Both ends are included: 40622 to 40626 gives five ids.
  auto span = [](int first, int last) {
    std::vector<int> ids;
    for (int id = first; id <= last; ++id) ids.push_back(id);
    return ids;
  };
  // The plug-in controls lie in two separate ranges that share one text, so they are joined into
  // one row.
  std::vector<int> plugins = span(40679, 40683);
  for (int id : span(40750, 40754)) plugins.push_back(id);
  const Row rows[] = {
      {{40600, 40608}, "Step 1: Import", 33938, 0},
      {{40601, 40609}, "Step 2: Cleaning/Mastering", 33939, 0},
      {{40602, 40610}, "Step 3: Export", 33940, 0},
      {{40604, 40635}, "Cleaning Wizard", 33759, 0},
      {{40605, 40636}, "Mastering Wizard", 33760, 0},
      {{40606}, "Track Wizard", 33761, 0},
      {{40607}, "CD Wizard", 33762, 0},
      {{40612}, "Cover printing", 33204, 0},
      {{40614}, "Analyzer", 0, 0},
      {{40615, 40637}, "Playback [Space]", 0, 0},
      {{40616}, "Endless play mode (Loop)", 0, 0},
      {{40617}, "Stop [Space]", 0, 0},
      {{40618}, "Jump to beginning", 32782, 0},
      {{40619}, "Fast rewind", 33067, 0},
      {{40620}, "Fast forward", 33068, 0},
      {{40621}, "Start/Playback Position", 0, 0},
      {span(40622, 40626), "Reverb/Echo", 0, 0},
      {{40627, 40639}, "Reset Resampling", 0, 0},
      {{40628}, "Next Object", 0, 0},
      {{40629}, "Previous Object", 0, 0},
      {{40631}, "Object Play State", 0, 0},
      {{40633, 40701}, "Recording from an external device", 32903, 0},
      {{40646}, "2 track display for additional editing possibilities", 32796, 0},
      {{40647}, "Separate display of left and right channel", 32947, 0},
      {{40648}, "Use 2nd track for Surround effects", 33796, 0},
      {{40649}, "Shows the yellow Volume Curve.", 33823, 0},
      {{40656}, "Single interuptions can be taken out", 42024, 42024},
      {{40657}, "Manipulate objects and volume points with the mouse", 0, 0},
      {{40658}, "Quick cutting of objects", 0, 0},
      {{40659}, "Left click zoom in. right click zoom out", 0, 0},
      {{40660}, "Quick erase of objects and Markers", 0, 0},
      {{40661}, "Use mouse for controlling resample factor", 0, 0},
      {{40662}, "Use the left mouse button for drawing volume curves", 0, 0},
      {span(40663, 40666), "Declipper", 0, 0},
      {span(40667, 40670), "Bandora  (Multiband Compressor)", 0, 0},
      {span(40671, 40674), "Brilliance Enhancer", 0, 0},
      {span(40675, 40678), "Reviv Azovuv", 0, 0},
      {plugins, "Quovi, DirectX and VST FX plug-ins", 0, 0},
      {{40687}, "Burn project on CD", 39825, 0},
      {{40692}, "Burn project on DVD", 0, 0},
      {{40695}, "Music volume turned down during speech on the other track", 42342, 42342},
      {{40696}, "Opens the video window for a project with loaded video track sound.", 42237, 42237},
      {{40698}, "Scrubbing", 0, 0},
      {{40700}, "Load Audio files into the project", 32983, 0},
      {{40702}, "Load music from CD", 33236, 0},
      {{40703}, "Save project as Audio file (WAV,MP3)", 33003, 0},
      {{40704}, "Burn project on CD", 33183, 0},
      {{40705}, "Open and close Transport window", 0, 0},
      {{40706}, "Open and close Tool window", 0, 0},
      {{40707}, "Bypass FX", 0, 0},
      {{40708}, "Activates the Effect settings for the whole project", 0, 0},
      {{40709, 40758}, "Display the current project length", 0, 0},
      {{40710, 40759}, "Display the computer load", 0, 0},
      {span(40713, 40715), "Control display", 0, 0},
      {span(40717, 40720), "Declicker", 0, 0},
      {span(40721, 40724), "Decrackler", 0, 0},
      {span(40725, 40729), "Denoiser", 0, 0},
      {span(40730, 40734), "Dehisser", 0, 0},
      {span(40735, 40739), "Stereo FX", 0, 0},
      {span(40740, 40744), "Equalizer", 0, 0},
      {span(40745, 40749), "Compressor", 0, 0},
      {{40757}, "Normalise", 0, 0},
  };
  // Starts with the ids whose text depends on the page; they have no place in the rows, and
  // listing them here keeps the sweep at the end from expecting them to be empty.
  std::set<int> named = {40711, 40712, 40716, 40755};
  for (const Row& r : rows) {
    std::string want = r.firstLine;
    if (r.shortcut) want += " [K" + std::to_string(r.shortcut) + "]";
    // Replaces the line built so far, since a menu path moves the key up beside it. For 40656 this
    // gives Menu 42024 [K42024], an empty line, then the first line of the help text. The rows
    // with a path all have a shortcut too; one without would get [K0] here.
    if (r.menuPath) want = "Menu " + std::to_string(r.menuPath) + " [K" + std::to_string(r.shortcut) + "]\n\n" + r.firstLine;
    for (int id : r.controls) {
      named.insert(id);
      for (bool objectPage : {false, true}) {
        SCOPED_TRACE(testing::Message() << id << (objectPage ? " on the object page" : ""));
        const std::string text = PageTooltipTextOf(id, objectPage);
        // The search for the line end starts behind the expected text, because that text may hold
        // line breaks of its own after a menu path. Anything extra before the next line break
        // stays in the cut text and fails the comparison; with no further line break the whole
        // text is compared.
        EXPECT_EQ(text.substr(0, text.find('\n', want.size())), want);
      }
    }
  }
  // The volume fader and its texts name the page's scope.
  for (int id : {40711, 40712, 40716}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(PageTooltipTextOf(id, true), "Object volume fader");
    EXPECT_EQ(PageTooltipTextOf(id, false), "Project volume fader");
  }
  // Sweeps from below the first row to above the last one, so gaps such as 40603 and 40611 are
  // covered as well as the ids outside.
  for (int id = 40590; id <= 40770; ++id) {
    if (named.count(id)) continue;
    for (bool objectPage : {false, true}) EXPECT_EQ(PageTooltipTextOf(id, objectPage), "") << id;
  }
}

// Replaces the help assistant's actions with recorders that append to one list, so a test can
// compare which actions ran and in what order. The base fixture saves and restores these hooks,
// which matters because they capture this object and must not outlive it.
class HelpAssistant : public PageHelpTexts {
 protected:
  void SetUp() override {
    PageHelpTexts::SetUp();
    vip_ = Arrangement("song.VIP", 1);
    HelpAssistantHooks& h = GetHelpAssistantHooks();
    // The hooks read the members when they are called, so a test changes the situation by setting
    // a member and need not install the hook again.
    h.modalRunning = [this] { return modal_; };
    // Clicks go into a counter of their own and not into the list, so the expected lists below do
    // not mention them.
    h.countClick = [this] { ++clicks_; };
    h.usageEvent = [this](const char* e) { calls_.push_back(e); };
    h.hasSelectedObject = [this](ProjektInfo*) { return selected_; };
    h.projectEmpty = [this](ProjektInfo*) { return empty_; };
    h.showMessage = [this](int id) { calls_.push_back("message " + std::to_string(id)); };
    // The question is recorded before the answer is given, so a declined question still appears in
    // the list.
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
  // The usage event is expected first in every row, also where the action is then refused.
  const std::string used = "Help Assistent Clicked.fct";
  struct Row {
    int section;
    bool selected, empty, answer;
    std::vector<std::string> calls;
    bool ran;
  };
  // Section 3 is taken through each of its checks: an empty project stops it with message 39166
  // even though nothing is selected either, a missing selection stops it with 21250, and a
  // declined question ends it without the command. Sections 30, 29 and 302 run without a
  // selection. Section 99 has no action: the use is reported, but the result is false.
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
    // All three are set for every row, so no row depends on what the one before it left.
    selected_ = r.selected, empty_ = r.empty, answer_ = r.answer;
    EXPECT_EQ(RunHelpAssistantSection(vip_, HelpAssistantSection{r.section, "Clean it", "All of it?"}), r.ran);
    // Comparing the whole list also catches an action that ran in addition or in the wrong order,
    // such as the editor opening before the demo preset.
    EXPECT_EQ(calls_, r.calls);
  }
  // One click per row, including the refused ones and the unknown section.
  EXPECT_EQ(clicks_, int(std::size(rows)));
  // Nothing while a modal operation runs or without a project.
  calls_.clear();
  // Section 14 ran in the first row, so a refusal here can only come from the check for a running
  // modal operation.
  modal_ = true;
  EXPECT_FALSE(RunHelpAssistantSection(vip_, HelpAssistantSection{14, "", ""}));
  // Switched off again so that the missing project is the sole reason for the next refusal.
  modal_ = false;
  EXPECT_FALSE(RunHelpAssistantSection(nullptr, HelpAssistantSection{14, "", ""}));
  // Not even the usage event is reported in these two cases, unlike the refusals in the rows
  // above.
  EXPECT_TRUE(calls_.empty());
}

}  // namespace
}  // namespace rx
