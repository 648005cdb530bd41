// The transport helpers (shuttle speed, wind steps, the section that keeps
// a wound cursor in view, the position text, the tempo rounded to whole
// samples per beat) and the tools window: its commands, captions, mouse
// mode lamps, the Audio ID button without the CD-database client, keys,
// tooltips and the placement of its buttons by "tools.ini".
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/tests/project_test_util.h"
#include "io/mixer/control_descriptions.h"
#include "io/mixer/preview_transport.h"
#include "io/mixer/tools_window.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_frame.h"
#include "io/sctrl/sctrl_paint.h"
#include "io/sctrl/skin_sections.h"
#include "io/tests/sctrl_test_util.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"

namespace rx {
namespace {

// The positions run from 0 to 1 with standstill at 0.5, and the sign follows the side. The square
// fits about 13.72 * d * d for the distance d from the centre: 0.1 gives 0.1372 and 0.25 gives
// 0.857. At d = 0.27 it reaches 1, where the plateau starts. A tolerance of 0.0 demands the exact
// value, so the plateau must be exactly 1.
TEST(MixerTransport, TheShuttleRisesAsASquareHoldsAtOneAndReachesTwoAtTheEnds) {
  struct Case {
    double x, speed, tolerance;
  } cases[] = {
      {0.5, 0.0, 0.0},    {0.75, 0.857, 0.001}, {0.77, 1.0, 0.0}, {0.82, 1.0, 0.0}, {0.87, 1.0, 0.0},
      {1.0, 2.0, 0.0001}, {0.0, -2.0, 0.0001},  {0.25, -0.857, 0.001}, {0.2, -1.0, 0.0}, {0.6, 0.1372, 0.0001},
  };
  for (const Case& c : cases) EXPECT_NEAR(ShuttlePositionToSpeed(c.x), c.speed, c.tolerance) << c.x;
  // Starts below the lowest speed, -2, so that the first comparison passes. Equal neighbours are
  // allowed because of the plateaus at 1 and -1.
  double last = -3;
  for (int i = 0; i <= 100; ++i) {
    const double s = ShuttlePositionToSpeed(i / 100.0);
    EXPECT_GE(s, last) << "never falls, at " << i;
    last = s;
  }
}

// The start step matches two pixels' worth of samples: 2 * 44100 / 441 = 200. With 100 samples
// over 1000 pixels that would be 0.2, so the minimum of 1 applies.
TEST(MixerTransport, WindStepsGrowByFivePercentUpToTheirLimits) {
  EXPECT_EQ(GetWindStartStep(44100, 441), 200);
  EXPECT_EQ(GetWindStartStep(100, 1000), 1) << "at least one sample";
  EXPECT_EQ(GetWindStartStep(1000, 0), 2000) << "no width counts as one pixel";
  // Each row meets a different limit. 200 grows freely to 210. 10000 would become 10500 but is
  // held to 441000 / 64 = 6890, the fraction dropped. With a length of 40000 the cap is 5000, an
  // eighth of it, as the section's limit is far higher. With length and section both 0 the step
  // still comes out as 1, so winding cannot stall.
  struct Case {
    int64_t step, length, section;
    bool tracks;
    int64_t want;
  } cases[] = {
      {200, 10000000, 441000, true, 210},
      {10000, 10000000, 441000, true, 441000 / 64},
      {10000, 40000, 441000000, true, 5000},
      {200, 0, 0, false, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(NextWindStep(c.step, c.length, c.section, c.tracks), c.want) << c.step;
}

// The sections are 1200 wide, so a twelfth is 100. A cursor at 3000 moves the start to 2900. At
// 99500 the start would be 99400 and the end 100600, past the project, so the section is pushed
// back to 98800. Going backwards, a cursor at 5000 puts the end at 5100 and the start at 3900; at
// 500 the start would be -600 and is held at 0.
TEST(MixerTransport, AWoundCursorKeepsItsSectionInView) {
  struct Case {
    const char* what;
    VisibleSection section;
    int64_t cursor, length;
    bool moved;
    int64_t start;
  } cases[] = {
      {"inside", {1200, 2400}, 2000, 100000, false, 1200},
      {"beyond the end: a twelfth in", {1200, 2400}, 3000, 100000, true, 3000 - 100},
      {"beyond, near the project end", {1200, 2400}, 99500, 100000, true, 100000 - 1200},
      {"before the start: a twelfth before the end", {12000, 13200}, 5000, 100000, true, 5000 - 1200 + 100},
      {"before, near 0", {12000, 13200}, 500, 100000, true, 0},
  };
  for (const Case& c : cases) {
    // KeepCursorInSection changes its argument in place, so it works on a copy and the width can
    // be compared with the original. Both ends count as in view.
    VisibleSection s = c.section;
    EXPECT_EQ(KeepCursorInSection(s, c.cursor, c.length), c.moved) << c.what;
    EXPECT_EQ(s.start, c.start) << c.what;
    EXPECT_EQ(s.end - s.start, c.section.end - c.section.start) << c.what;
    EXPECT_TRUE(c.cursor >= s.start && c.cursor <= s.end) << c.what;
  }
}

// The unit decides how the text is cut. Unit 1 replaces the last group of a four-part position
// with " T" and leaves a three-part one alone. Unit 2 cuts to nine characters, so "01:02.345" just
// fits. Unit 9 drops the leading zero, which unit 3 keeps.
TEST(MixerTransport, ThePositionTextIsCutToTheTransportsWidth) {
  struct Case {
    const char* text;
    int unit;
    const char* want;
  } cases[] = {
      {"0001:01:000:123", 1, "0001:01:000 T"}, {"001:01:000", 1, "001:01:000"}, {"00:01:02.345", 2, "00:01:02."},
      {"01:02.345", 2, "01:02.345"},           {"0123", 9, "123"},              {"0123", 3, "0123"},
  };
  for (const Case& c : cases) {
    // The trimming writes into the text, so each literal is first copied to a writable buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%s", c.text);
    TrimTransportPosition(text, sizeof text, c.unit);
    EXPECT_STREQ(text, c.want) << c.text << " unit " << c.unit;
  }
}

class MixerTempoTest : public projecttest::ProjectTest {
 protected:
  // Both callbacks outlive the test body unless cleared, and the question's lambda refers to
  // locals of that body. They are removed before the project goes.
  void TearDown() override {
    SetTempoQuestion(nullptr);
    SetObjectTempoRange(nullptr);
    ProjectTest::TearDown();
  }
};

// At 44100 Hz, 121 beats per minute is 21867.77 samples per beat. The fraction is dropped, and
// 44100 * 60 / 21867 gives about 121.004. 120 is exactly 22050 samples and stays as it is; without
// kTempoWholeSamples so does 121.
TEST_F(MixerTempoTest, ATempoIsRoundedToWholeSamplesPerBeatAndConfirmedOutsideTheObjectsRange) {
  ProjektInfo* p = Arrangement("arr", 2, 44100);
  p->pi_Tempo = 100.0;
  struct Case {
    double tempo;
    uint32_t flags;
    double want;
  } cases[] = {
      {121, kTempoWholeSamples | kTempoKeepObjects, 44100.0 * 60 / 21867},
      {120, kTempoWholeSamples | kTempoKeepObjects, 120.0},
      {121, kTempoKeepObjects, 121.0},
  };
  for (const Case& c : cases) {
    p->pi_Tempo = 100.0;
    ASSERT_EQ(SetProjectTempo(p, c.tempo, 0, c.flags), 1) << c.tempo;
    EXPECT_DOUBLE_EQ(p->pi_Tempo, c.want) << c.tempo << " flags " << c.flags;
  }
  // A return of 0 means that nothing was changed. A difference of 1e-9 counts as none, and the
  // negative tempo below is turned down the same way.
  EXPECT_EQ(SetProjectTempo(p, p->pi_Tempo + 1e-9, 0, 0), 0) << "the same tempo";
  EXPECT_EQ(SetProjectTempo(p, -5, 48000, 0), 0);

  // Objects stretched by 0.5 to 2 allow 0.5 to 2 times the tempo.
  SetObjectTempoRange([](ProjektInfo*, double* m, double* M) {
    *m = 0.5;
    *M = 2.0;
    return 2;
  });
  // Records each question as text, with the bounds in the six decimals of std::to_string. The
  // lambda holds answer by reference, so the test can switch from cancel to yes without installing
  // it again.
  std::vector<std::string> asked;
  int answer = kTempoAnswerCancel;
  SetTempoQuestion([&](int message, double lower, double upper) {
    asked.push_back(std::to_string(message) + " " + std::to_string(lower) + " " + std::to_string(upper));
    return answer;
  });
  p->pi_Tempo = 100.0;
  EXPECT_EQ(SetProjectTempo(p, 190, 0, 0), 1) << "inside the range";
  EXPECT_TRUE(asked.empty());
  // The allowed range is relative to the current tempo: 100 gives 50 to 200, so 250 has to ask.
  // Left at 190, the range would be 95 to 380 and no question would come.
  p->pi_Tempo = 100.0;
  EXPECT_EQ(SetProjectTempo(p, 250, 0, 0), 0) << "cancelled";
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "1186 50.000000 200.000000");
  EXPECT_EQ(p->pi_Tempo, 100.0);
  answer = kTempoAnswerYes;
  EXPECT_EQ(SetProjectTempo(p, 250, 0, 0), 1);
  EXPECT_EQ(p->pi_Tempo, 250.0);
  // Back to 100, so that 250 lies outside the range again and only kTempoKeepObjects can explain
  // the missing question.
  p->pi_Tempo = 100.0;
  asked.clear();
  EXPECT_EQ(SetProjectTempo(p, 250, 0, kTempoKeepObjects), 1);
  EXPECT_TRUE(asked.empty()) << "no question with the objects kept";
}

// Fixture that replaces the tools window's surroundings with recording hooks. Commands and help
// topics land in posted_ as they are; -1, -2 and -3 stand for the track info menu, the marker menu
// and play or stop, so one list shows which route an action took.
class ToolsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("rx_tools_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    // The lambdas read the fixture's members when called, so a test can change freeDb_, blocked_
    // or mouseMode_ after the hooks are set.
    ToolsWindowHooks h;
    h.postCommand = [this](int c) { posted_.push_back(c); };
    h.freeDbClientAvailable = [this] { return freeDb_; };
    h.showCdTrackInfoMenu = [this] { posted_.push_back(-1); };
    h.showMarkerMenu = [this] { posted_.push_back(-2); };
    h.blockedByModal = [this](int c) { return c == blocked_; };
    h.playOrStop = [this] { posted_.push_back(-3); };
    h.openHelp = [this](int topic) { posted_.push_back(topic); };
    h.mouseModeWord = [this] { return mouseMode_; };
    h.analyzerOpen = [this] { return analyzer_; };
    h.menuPath = [](int c) { return c == 32907 ? std::string("File > New project") : std::string(); };
    h.accelerator = [](int c) { return c == 32907 ? std::string("Ctrl+N") : std::string(); };
    SetToolsWindowHooks(h);
  }
  // The window goes before the hooks it may call, and the hooks are cleared because they capture
  // this fixture, which dies after the test.
  void TearDown() override {
    DestroyToolsWindow();
    SetToolsWindowHooks({});
    std::filesystem::remove_all(folder_);
  }
  static double Value(SctrlControl* c) { return c->sc_variant; }
  std::filesystem::path folder_;
  std::vector<int> posted_;
  bool freeDb_ = false, analyzer_ = false;
  int blocked_ = 0;
  uint32_t mouseMode_ = 0;
};

TEST_F(ToolsWindowTest, EveryButtonPostsItsCommandAndAudioIdWithoutTheClientPostsIt) {
  struct Case {
    // A want of 0 marks a button that posts nothing; -2 is the marker menu instead of a command.
    int id, column, want;
  } cases[] = {
      {100, 0, 33759}, {100, 3, 33762}, {101, 1, 33302}, {101, 5, 33137}, {106, 0, 32907},
      {106, 6, 33275}, {106, 10, 42223}, {106, 12, 32969}, {106, 8, -2}, {100, 4, 0},
  };
  for (const Case& c : cases) {
    posted_.clear();
    OnToolsButton(c.id, c.column);
    if (c.want == 0) {
      EXPECT_TRUE(posted_.empty()) << c.id << "/" << c.column;
    } else {
      EXPECT_EQ(posted_, std::vector<int>{c.want}) << c.id << "/" << c.column;
    }
  }
  freeDb_ = true;
  posted_.clear();
  OnToolsButton(106, 10);
  EXPECT_EQ(posted_, std::vector<int>{-1}) << "with the client: its menu";
  // The modal hook now answers true for command 32968 alone, and the press must leave no trace in
  // posted_.
  blocked_ = 32968;
  posted_.clear();
  OnToolsButton(106, 11);
  EXPECT_TRUE(posted_.empty()) << "refused while the modal operation runs";
  posted_.clear();
  // The result tells whether the key was used. 'A' is not and adds nothing, so the list holds just
  // play or stop and the help topic.
  EXPECT_TRUE(OnToolsKey(VK_SPACE));
  EXPECT_TRUE(OnToolsKey(VK_F1));
  EXPECT_FALSE(OnToolsKey('A'));
  EXPECT_EQ(posted_, (std::vector<int>{-3, kToolsHelpTopic}));
}

TEST_F(ToolsWindowTest, TheMouseModeLampFollowsTheArrangementsWordInItsOrder) {
  // When several bits are set, the earlier column wins: 0x20 alone is column 5, but with 0x200 it
  // is column 1; 0x2000 alone is column 4, but with 0x4000 it is column 3. A word with none of the
  // known bits, such as 0x8, falls back to column 0.
  struct Case {
    uint32_t word;
    int column;
  } cases[] = {{0, 0}, {0x200 | 0x20, 1}, {0x1000, 2}, {0x4000 | 0x2000, 3}, {0x2000, 4}, {0x20, 5}, {0x8, 0}};
  for (const Case& c : cases) EXPECT_EQ(ToolsMouseModeColumn(c.word), c.column) << std::hex << c.word;

  ASSERT_TRUE(CreateToolsWindow(folder_.string()));
  // Changing these members does not touch the lamps by itself; UpdateToolsWindowState reads them
  // through the hooks.
  mouseMode_ = 0x200 | 0x20;
  analyzer_ = true;
  UpdateToolsWindowState();
  for (int col = 0; col < 6; ++col) {
    SctrlControl* b = FindToolsButton(101, col);
    ASSERT_NE(b, nullptr) << col;
    EXPECT_EQ(Value(b) != 0, col == 1) << "only zoom lit, column " << col;
  }
  EXPECT_NE(Value(FindToolsButton(106, 6)), 0) << "the analyser is open";
  analyzer_ = false;
  UpdateToolsWindowState();
  EXPECT_EQ(Value(FindToolsButton(106, 6)), 0);
}

TEST_F(ToolsWindowTest, ReservedCaptionsStayEmptyAndToolsIniPlacesTheButtons) {
  EXPECT_EQ(ToolsButtonCaption(0), "");
  EXPECT_EQ(ToolsButtonCaption(6), "Analyzer");
  EXPECT_EQ(ToolsButtonCaption(10), "Track info");

  // The test folder is still empty here, so the buttons get their built-in places.
  ASSERT_TRUE(CreateToolsWindow(folder_.string()));
  SctrlControl* b = FindToolsButton(106, 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->sc_rect.left, 160) << "the placeholder without a file";
  EXPECT_EQ(b->sc_width, 49);
  EXPECT_STREQ(FindToolsButton(106, 6)->sc_text, "Analyzer");
  EXPECT_STREQ(FindToolsButton(106, 0)->sc_text, "");
  ASSERT_NE(FindToolsButton(110, 0), nullptr);

  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the window is created again. In bbox the third number with a plus sign is a width, not
  // a right edge: 20,40,+30,25 gives left 20 and width 30.
  std::ofstream(folder_ / "tools.ini") << "[TOOL_BUTTON]\ncolumn=3\nbbox=20,40,+30,25\n"
                                          "[MOUSEMODE_BUTTON]\ncolumn=5\nbbox=7,8,+9,10\n";
  ASSERT_TRUE(CreateToolsWindow(folder_.string()));
  // Looked up again, since the earlier pointer belongs to the window created before.
  b = FindToolsButton(106, 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->sc_rect.left, 20);
  EXPECT_EQ(b->sc_rect.top, 40);
  EXPECT_EQ(b->sc_width, 30);
  EXPECT_EQ(FindToolsButton(101, 5)->sc_rect.left, 7);
  EXPECT_EQ(FindToolsButton(106, 4)->sc_rect.left, 160) << "the others keep their places";
}

// Each button of the shipped skin shows its own command's glyph, out and
// lit: no two buttons of a group paint the same picture.
TEST_F(ToolsWindowTest, EachButtonOfTheShippedSkinShowsItsOwnGlyph) {
  ASSERT_TRUE(CreateToolsWindow(std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/"));
  SctrlWindow* w = GetToolsWindow();
  ASSERT_NE(w, nullptr);
  const int width = w->sc_rect.right - w->sc_rect.left, height = w->sc_rect.bottom - w->sc_rect.top;
  ASSERT_GT(width, 0);
  const struct {
    int id;
    std::vector<int> columns;  // those without a caption
  } groups[] = {{100, {0, 1, 2, 3}}, {101, {0, 1, 2, 3, 4, 5}}, {106, {0, 1, 2, 3, 4, 8, 9, 11, 12}}};
  // The variant is written straight into the controls, 0 for out and 1 for lit, without going
  // through the state update.
  for (const int lit : {0, 1}) {
    for (const auto& g : groups)
      for (const int column : g.columns) FindToolsButton(g.id, column)->sc_variant = lit;
    sctrltest::Canvas canvas(width, height);
    // Each pass paints on a new canvas, so the whole window has to be drawn, not just what
    // changed.
    w->sw_redraw_all = 1;
    SctrlPaintWindow(w, canvas.dc());
    for (const auto& g : groups) {
      // Collected anew for each group and state, so equal pictures in different groups, or out and
      // lit alike, are not compared.
      std::vector<std::vector<COLORREF>> faces;
      for (const int column : g.columns) {
        SCOPED_TRACE(testing::Message() << "button " << g.id << " column " << column << (lit ? " lit" : ""));
        const SctrlControl* b = FindToolsButton(g.id, column);
        ASSERT_NE(b, nullptr);
        // The built-in width is 49, so 28 shows that the skin's own placement was read.
        ASSERT_EQ(b->sc_rect.right - b->sc_rect.left, 28) << "placed by tools.ini";
        std::vector<COLORREF> face;
        for (int y = b->sc_rect.top; y < b->sc_rect.bottom; ++y)
          for (int x = b->sc_rect.left; x < b->sc_rect.right; ++x) face.push_back(canvas.At(x, y));
        // Faces are added in the order of g.columns, so the same index names the column in the
        // message.
        for (size_t other = 0; other < faces.size(); ++other)
          EXPECT_NE(face, faces[other]) << "the same picture as column " << g.columns[other];
        faces.push_back(std::move(face));
      }
    }
  }
}

TEST_F(ToolsWindowTest, ATooltipGivesTheMenuPathTheKeyAndTheDescription) {
  ASSERT_TRUE(CreateToolsWindow(folder_.string()));
  const std::string tip = ToolsTooltip(FindToolsButton(106, 0));
  EXPECT_EQ(tip.substr(0, 30), "File > New project [Ctrl+N]\n\n");
  const std::string close = ToolsTooltip(FindToolsButton(110, 0));
  EXPECT_EQ(close, "Close the tools window") << "no command: the plain description";
  // A control made by hand outside any window. It shares id 106 with the tool buttons, so the
  // empty description must come from its kind.
  SctrlControl meter{};
  meter.sc_kind = SCTRL_PEAKMETER;
  meter.sc_id = 106;
  EXPECT_EQ(DescribeSctrlControl(&meter, ToolsSectionTable), "") << "meters are never described";
}


// The open tools window shows a button's tooltip once the pointer rests on
// it, and the close button's plain description after moving there.
TEST_F(ToolsWindowTest, RestingOnAButtonOfTheOpenWindowShowsItsTooltip) {
  // The fixture's SetUp leaves the UI environment alone, so this test, which needs a real frame
  // and pointer, resets it itself.
  ui::testing::ResetEnvironment();
  ASSERT_TRUE(CreateToolsWindow(std::string(RX_TEST_SOURCE_DIR) + "/data/bitmaps/"));
  ToggleToolsWindow(nullptr);
  ASSERT_TRUE(IsToolsWindowOpen());
  // The entry gives both the frame that receives the pointer and the place where the shown tip is
  // read.
  const SctrlWindowEntry* e = FindSctrlWindowEntryByKind(5);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->frame, nullptr);
  ui::testing::Pump();
  const struct {
    int id, column;
    const char* begins;
  } cases[] = {{106, 0, "File > New project [Ctrl+N]\n\n"}, {110, 0, "Close the tools window"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.begins);
    SctrlControl* b = FindToolsButton(c.id, c.column);
    ASSERT_NE(b, nullptr);
    const POINT at{(b->sc_rect.left + b->sc_rect.right) / 2, (b->sc_rect.top + b->sc_rect.bottom) / 2};
    ui::testing::MouseMove(e->frame, at);
    ui::testing::Advance(700);
    ui::testing::Pump();
    const std::string tip = sctrltest::ShownTip(e);
    EXPECT_EQ(tip.substr(0, std::string(c.begins).size()), c.begins) << tip;
  }
  // TearDown calls DestroyToolsWindow once more after this, so that call has to cope with a window
  // already gone.
  DestroyToolsWindow();
  ui::testing::DestroyAllWindows();
}

}  // namespace
}  // namespace rx
