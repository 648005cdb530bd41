// The colour set-up as the user opens it from the main frame: a colour
// chosen for a slot shows in the open windows at once, OK keeps the set
// and the automatic-colours box, Cancel takes everything back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "engine/services/edit_presetmenu.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/project_test_util.h"
#include "engine/project/project_io.h"
#include "platform/base/profile.h"
#include "platform/base/writefault.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/harness.h"
#include "shell/objecteditor/colour_slots.h"
#include "shell/objecteditor/default_arrangement.h"
#include "engine/services/settings_flags.h"
#include "shell/services/track_cursor.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/program_folder_files.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/view/vel4_view.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

constexpr unsigned kColourSetupCommand = 33815;
constexpr uint32_t kNoAutomaticColours = 0x2000;

class ColourSetupTest : public ProjectFrameTest {
 protected:
  ColourSetupTest() : ProjectFrameTest(RUNTIME_CLASS(CVel4View)) {}
  void SetUp() override {
    ProjectFrameTest::SetUp();
    saved_ = Settings();
    savedFlags2_ = GetSettingsFlags(2);
    savedFlags4_ = GetSettingsFlags(4);
    savedFlags6_ = GetSettingsFlags(6);
    ui::InstallQtUserBridge();
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      if (q.kind == ui::DialogQuestion::Kind::kFileOpen || q.kind == ui::DialogQuestion::Kind::kFileSave) {
        files_.emplace_back(q.kind == ui::DialogQuestion::Kind::kFileSave, q.initialName);
        if (pick_.empty()) return 0;
        q.paths = {pick_};
        return 1;
      }
      shown_.push_back(q.text);
      if (q.kind != ui::DialogQuestion::Kind::kColor) return questionAnswer_;
      asked_.push_back(q.color);
      q.color = answer_;
      return 1;
    });
    frame_->MoveWindow(0, 0, 900, 600);
  }
  void TearDown() override {
    ui::SetDialogAnswerer({});
    Settings() = saved_;
    SetSettingsFlags(2, savedFlags2_);
    SetSettingsFlags(4, savedFlags4_);
    SetSettingsFlags(6, savedFlags6_);
    ProjectFrameTest::TearDown();
  }
  static int Count(HWND view, COLORREF c) {
    const QImage img = ui::testing::Snapshot(view);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += ui::testing::PixelAt(img, x, y) == c ? 1 : 0;
    return n;
  }
  // Opens the set-up from the frame and lets `user` work in it.
  void Run(const std::function<void(HWND)>& user) {
    ui::testing::ModalGuard guard([&](HWND h) {
      if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {  // a look under Xvfb
        ::ShowWindow(h, SW_SHOW);
        for (int i = 0; i < 20; ++i) ui::testing::Pump();
        EXPECT_EQ(std::system((std::string("import -window root '") + grab + "-colours.png'").c_str()), 0);
      }
      user(h);
    });
    Send(kColourSetupCommand);
    EXPECT_EQ(guard.loopsStarted(), 1);
    EXPECT_EQ(guard.watchdogFired(), 0);
  }
  ProgramSettings saved_;
  uint32_t savedFlags2_ = 0, savedFlags4_ = 0, savedFlags6_ = 0;
  int questionAnswer_ = 1;  // of a message box: the first button
  std::vector<uint32_t> asked_;
  COLORREF answer_ = 0;
  std::vector<std::pair<bool, std::string>> files_;  // save dialog?, the proposed name
  std::string pick_;                                 // the file chosen, empty: Cancel
  std::vector<std::string> shown_;
};

// A slot's colour shows in the window while the dialog is open; OK keeps
// it, Cancel puts the colours of the opening back, also after Apply.
TEST_F(ColourSetupTest, ChosenColoursPreviewAndOkKeepsCancelTakesBack) {
  ProjektInfo* arrangement = NewVirtualProject();
  ASSERT_NE(arrangement, nullptr);
  Windowed(arrangement);
  const HWND view = GetProjectViewWindow(arrangement);
  ui::testing::Pump();
  const ColourSet opening = Settings().Colours;

  const struct {
    const char* what;
    int end;
    bool kept;
  } cases[] = {{"Cancel", IDCANCEL, false}, {"OK", IDOK, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Settings().Colours = opening;
    asked_.clear();
    int during = 0;
    Run([&](HWND h) {
      // Both arrangement backgrounds (slots 6 and 7) in one colour: the lanes show it whole.
      answer_ = 0x226644;
      ::SendMessage(h, WM_COMMAND, CColorSetup::kFirstSlot + 6, 0);
      ::SendMessage(h, WM_COMMAND, CColorSetup::kFirstSlot + 7, 0);
      ui::testing::Pump();
      during = Count(view, 0x226644);
      ::PostMessage(h, WM_COMMAND, c.end, 0);
    });
    EXPECT_EQ(asked_, (std::vector<uint32_t>{0xA49090, 0xC0B6B6})) << "each asked with its present colour";
    EXPECT_GT(during, 1000) << "shown while the dialog is open";
    EXPECT_EQ(Settings().Colours.VipBackground, c.kept ? 0x226644u : 0xA49090u);
    EXPECT_EQ(Settings().Colours.VipBackground2, c.kept ? 0x226644u : 0xC0B6B6u);
    EXPECT_EQ(Count(view, 0x226644) > 1000, c.kept);
  }

  // Apply, then Cancel: the colours of the opening, all 22 of them.
  Settings().Colours = opening;
  answer_ = 0x010203;
  Run([&](HWND h) {
    for (int slot = 0; slot < kColourSlotCount; ++slot) ::SendMessage(h, WM_COMMAND, CColorSetup::kFirstSlot + slot, 0);
    ::SendMessage(h, WM_COMMAND, CColorSetup::kApply, 0);
    EXPECT_EQ(Settings().Colours.Grid, 0x010203u);
    ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(Settings().Colours, opening);
}

// Every slot has one button, in the frame of its group: objects 0-5, the
// arrangement 6-13, the visualisation 14-16 and its peaks 19-21, the time
// display 17 and 18.
TEST_F(ColourSetupTest, EverySlotHasOneButtonInTheFrameOfItsGroup) {
  std::vector<std::string> misplaced;
  Run([&](HWND h) {
    const struct Group {
      int frame;
      std::vector<int> slots;
    } groups[] = {{1188, {0, 1, 2, 3, 4, 5}},
                  {1189, {6, 7, 8, 9, 10, 11, 12, 13}},
                  {1190, {14, 15, 16, 19, 20, 21}},
                  {1191, {17, 18}}};
    int buttons = 0;
    for (const Group& g : groups) {
      RECT frame{};
      ASSERT_NE(GetDlgItem(h, g.frame), nullptr) << g.frame;
      ::GetWindowRect(GetDlgItem(h, g.frame), &frame);
      for (int slot : g.slots) {
        const HWND button = GetDlgItem(h, CColorSetup::kFirstSlot + slot);
        RECT r{};
        if (button == nullptr || !::GetWindowRect(button, &r) || r.left < frame.left || r.right > frame.right ||
            r.top < frame.top || r.bottom > frame.bottom) {
          misplaced.push_back(std::to_string(slot));
        }
        ++buttons;
      }
    }
    EXPECT_EQ(buttons, kColourSlotCount);
    ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  const ui::dlg::DialogTemplate* t = ui::dlg::FindDialogTemplate(kColourSetupDialog);
  ASSERT_NE(t, nullptr);
  for (int slot = 0; slot < kColourSlotCount; ++slot) {
    const int id = CColorSetup::kFirstSlot + slot;
    EXPECT_EQ(std::count_if(t->items.begin(), t->items.end(), [id](const ui::dlg::DialogItem& i) { return i.id == id; }),
              1)
        << "slot " << slot;
  }
  std::string list;
  for (const std::string& m : misplaced) list += " " + m;
  EXPECT_TRUE(misplaced.empty()) << "slots out of their group's frame:" << list;
}

// The objects that had the default colours follow a new default sample
// colour; others keep theirs. Restore Last Setup takes back what was
// tried, Restore Original Setup gives the program's defaults.
TEST_F(ColourSetupTest, DefaultObjectsFollowAndTheRestoreButtons) {
  ProjektInfo* wave = Wave("objects", 4410);
  ProjektInfo* arrangement = Arrangement("objects", 1);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(arrangement, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&arrangement->pi_Samples);
  PlayListEntry* plain = projecttest::PlaceObject(track, wave, 0, 1000);
  PlayListEntry* own = projecttest::PlaceObject(track, wave, 2000, 1000);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(own, nullptr);
  plain->ple_Colour1 = Settings().Colours.ForeGround;
  own->ple_Colour1 = 0x123456;
  Settings().Colours.Grid = 0x111111;
  const ColourSet opening = Settings().Colours;

  answer_ = 0x00CC00;
  Run([&](HWND h) {
    ::SendMessage(h, WM_COMMAND, CColorSetup::kFirstSlot + 0, 0);
    EXPECT_EQ(plain->ple_Colour1, 0x00CC00u);
    EXPECT_EQ(own->ple_Colour1, 0x123456u);
    ::SendMessage(h, WM_COMMAND, CColorSetup::kRestoreLast, 0);
    EXPECT_EQ(Settings().Colours, opening);
    EXPECT_EQ(plain->ple_Colour1, opening.ForeGround);
    ::SendMessage(h, WM_COMMAND, CColorSetup::kRestoreOriginal, 0);
    EXPECT_EQ(Settings().Colours.Grid, 0x707070u) << "the program's default";
    ::PostMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(Settings().Colours.Grid, 0x707070u);
  EXPECT_EQ(own->ple_Colour1, 0x123456u);
}

// The box shows the automatic sample colours on while Flags2 bit 0x2000 is
// clear; OK stores it the other way round, Cancel leaves the bit.
TEST_F(ColourSetupTest, TheAutomaticColoursBoxIsFlags2Inverted) {
  const struct {
    const char* what;
    bool bitBefore;
    bool tick;
    int end;
    bool bitAfter;
  } cases[] = {
      {"off by OK", false, false, IDOK, true},
      {"on by OK", true, true, IDOK, false},
      {"Cancel keeps the bit", false, false, IDCANCEL, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetSettingsFlags(2, c.bitBefore ? savedFlags2_ | kNoAutomaticColours : savedFlags2_ & ~kNoAutomaticColours);
    bool shown = false;
    Run([&](HWND h) {
      shown = ::IsDlgButtonChecked(h, CColorSetup::kAutomaticColours) == BST_CHECKED;
      ::CheckDlgButton(h, CColorSetup::kAutomaticColours, c.tick ? BST_CHECKED : BST_UNCHECKED);
      ::PostMessage(h, WM_COMMAND, c.end, 0);
    });
    EXPECT_EQ(shown, !c.bitBefore);
    EXPECT_EQ(SettingsFlag(2, kNoAutomaticColours), c.bitAfter);
  }
}

// The program's default colours come with the automatic sample colours on,
// from the menu command and from the set-up's default button, whose box
// then shows them on for OK to keep (or a user's untick after it); Cancel
// keeps the colours and the setting as they were.
TEST_F(ColourSetupTest, TheDefaultColoursTurnTheAutomaticSampleColoursOn) {
  constexpr unsigned kRestoreDefaultColours = 33588;
  enum class Way { kMenu, kButtonThenOk, kButtonUntickOk, kButtonCancel };
  const struct {
    const char* what;
    Way way;
    bool bitAfter;
    uint32_t sampleColour;
  } cases[] = {{"the menu command", Way::kMenu, false, 0xFF8081},
               {"the default button, then OK", Way::kButtonThenOk, false, 0xFF8081},
               {"the default button, the box unticked, OK", Way::kButtonUntickOk, true, 0xFF8081},
               {"the default button, then Cancel", Way::kButtonCancel, true, 0x123456}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetSettingsFlags(2, savedFlags2_ | kNoAutomaticColours);
    Settings().Colours.ForeGround = 0x123456;
    bool shown = true;
    if (c.way == Way::kMenu) {
      Send(kRestoreDefaultColours);
    } else {
      Run([&](HWND h) {
        ::SendMessage(h, WM_COMMAND, CColorSetup::kResetColours, 0);
        shown = ::IsDlgButtonChecked(h, CColorSetup::kAutomaticColours) == BST_CHECKED;
        if (c.way == Way::kButtonUntickOk) ::CheckDlgButton(h, CColorSetup::kAutomaticColours, BST_UNCHECKED);
        ::PostMessage(h, WM_COMMAND, c.way == Way::kButtonCancel ? IDCANCEL : IDOK, 0);
      });
    }
    EXPECT_TRUE(shown) << "the box after the default button";
    EXPECT_EQ(Settings().Colours.ForeGround, c.sampleColour);
    EXPECT_EQ(SettingsFlag(2, kNoAutomaticColours), c.bitAfter);
  }
}

// Save writes every key of a colour file, under the name with ".col";
// Load takes the keys a file has and keeps the others, and the objects with
// the old default colour follow. Cancelled dialogs change nothing.
TEST_F(ColourSetupTest, ColourFilesSaveEveryKeyAndLoadWhatTheyHave) {
  const std::string folder = rx::ScratchFolder() + "/rx-colourfiles-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  Settings().Colours = ColourSet{};
  pick_ = folder + "/mine";
  Run([&](HWND h) {
    ::SendMessage(h, WM_COMMAND, CColorSetup::kSave, 0);
    ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_EQ(files_.size(), 1u);
  EXPECT_EQ(files_[0], (std::pair<bool, std::string>{true, "colors.col"}));
  std::ifstream in(folder + "/mine.col", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes,
            "[Colors]\r\nBackGround=12698049\r\nBackGround2=16254211\r\nDlgBackGround=0\r\nDlgBackGround2=0\r\n"
            "SelectedObjectColor=16645629\r\nSelectedObjectColor2=10921638\r\nRubberBands=65535\r\n"
            "PanoramaRubberBands=16776960\r\nForeGround=16744577\r\nEnvelopes=0\r\nGrid=7368816\r\n"
            "VIP Background=10784912\r\nVIP Background2=12629686\r\nVIP Background Transparent=0\r\n"
            "VIP Background CrossFade=14474460\r\nHighlightCrossFadeBackGround=1179594\r\nRulerTextColor=0\r\n"
            "Window=12632256\r\nTimeWindowBack=0\r\nTimeWindowFont=13816530\r\n"
            "\r\n[Colors_P0]\r\nOsciGridColor=12632256\r\nOsciWaveColor=65280\r\nOsciPeakColor0=6003772\r\n"
            "OsciPeakColor1=5556976\r\nOsciPeakColor2=734960\r\nOsciBackColor=0\r\n");

  ProjektInfo* wave = Wave("objects", 4410);
  ProjektInfo* arrangement = Arrangement("objects", 1);
  ASSERT_NE(arrangement, nullptr);
  PlayListEntry* o = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&arrangement->pi_Samples), wave, 0, 1000);
  ASSERT_NE(o, nullptr);
  o->ple_Colour1 = Settings().Colours.ForeGround;
  {
    std::ofstream(folder + "/theirs.col", std::ios::binary) << "[Colors]\r\nGrid=255,0,0\r\nForeGround=65280\r\n";
    std::ofstream(folder + "/broken.col", std::ios::binary)
        << "[Colors]\r\nGrid=zzz\r\nForeGround=1,2\r\n\x01\xff\xfe[[\r\nVIP Background";
    std::ofstream(folder + "/empty.col", std::ios::binary) << "";
  }
  const struct {
    const char* what;
    std::string pick;
    uint32_t grid, sample;
  } loads[] = {
      {"Cancel", "", 0x707070, 0xFF8081},
      // The extension is forced: the name as typed, with ".col".
      {"a file with two keys", folder + "/theirs.txt", 0x0000FF, 0x00FF00},
      // Damaged files keep every colour their keys do not really give.
      {"a damaged file", folder + "/broken.col", 0x0000FF, 0x00FF00},
      {"an empty file", folder + "/empty.col", 0x0000FF, 0x00FF00},
      {"no file at all", folder + "/missing.col", 0x0000FF, 0x00FF00},
  };
  for (const auto& c : loads) {
    SCOPED_TRACE(c.what);
    pick_ = c.pick;
    files_.clear();
    Run([&](HWND h) {
      ::SendMessage(h, WM_COMMAND, CColorSetup::kLoad, 0);
      ::PostMessage(h, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(files_.size(), 1u);
    EXPECT_FALSE(files_[0].first) << "an open dialog";
    EXPECT_EQ(Settings().Colours.Grid, c.grid);
    EXPECT_EQ(Settings().Colours.ForeGround, c.sample);
    EXPECT_EQ(o->ple_Colour1, c.sample) << "the object had the default colour";
    EXPECT_EQ(Settings().Colours.VipBackground, 0xA49090u) << "not in the file: kept";
  }
  EXPECT_TRUE(shown_.empty()) << shown_.front();
  std::filesystem::remove_all(folder);
}

// The name chosen in the file dialog loses its own extension, not a dot of
// a folder before it, and takes ".col".
TEST(ColourFilePath, TheChosenNameTakesTheColourExtensionInPlaceOfItsOwn) {
  const struct {
    const char* chosen;
    const char* path;
  } cases[] = {
      {"/presets/theirs.txt", "/presets/theirs.col"}, {"/presets/theirs", "/presets/theirs.col"},
      {"/presets/theirs.col", "/presets/theirs.col"}, {"/presets.old/theirs", "/presets.old/theirs.col"},
      {"C:\\presets.old\\theirs", "C:\\presets.old\\theirs.col"}, {"theirs.txt", "theirs.col"},
      {"theirs", "theirs.col"},
  };
  for (const auto& c : cases) EXPECT_EQ(ColourFilePath(c.chosen), c.path) << c.chosen;
}

// A tab button closes the page as OK does and leaves its page's command,
// which the frame gets once the dialog is gone; this page's own button
// stays pressed and leaves nothing.
TEST_F(ColourSetupTest, TabButtonsCloseAsOkAndPostTheirPage) {
  const struct {
    const char* what;
    int button;
    unsigned posted;  // 0: none
  } cases[] = {
      {"drawing options", CColorSetup::kDrawingPage, 32948},
      {"system settings", 660, 32808},
      {"a page the template may offer", 658, 33816},
      {"the page of 657", 657, 33879},
      {"the page of 663", 663, 33880},
      {"MIDI options", 659, 33521},
      {"the last of them", 664, 39820},
      {"this page", CColorSetup::kThisPage, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Settings().Colours = ColourSet{};
    answer_ = 0x123456;
    bool stayed = false, ownPressed = false;
    ui::testing::ModalGuard guard([&](HWND h) {
      ::SendMessage(h, WM_COMMAND, CColorSetup::kFirstSlot + 13, 0);  // the grid
      ::SendMessage(h, WM_COMMAND, static_cast<WPARAM>(c.button), 0);
      stayed = ::IsWindow(h) && ::IsWindowVisible(h);
      ownPressed = ::IsDlgButtonChecked(h, CColorSetup::kThisPage) == BST_CHECKED;
      if (stayed) ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    frame_->SendMessage(WM_COMMAND, kColourSetupCommand, 0);
    EXPECT_EQ(guard.watchdogFired(), 0);
    std::vector<unsigned> posted;
    MSG m{};
    while (::PeekMessage(&m, frame_->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) posted.push_back(LOWORD(m.wParam));
    EXPECT_EQ(posted, c.posted == 0 ? std::vector<unsigned>{} : std::vector<unsigned>{c.posted});
    EXPECT_EQ(stayed, c.posted == 0);
    if (c.posted == 0) {
      EXPECT_TRUE(ownPressed);
    }
    EXPECT_EQ(Settings().Colours.Grid, c.posted == 0 ? 0x707070u : 0x123456u) << "kept as with OK, else taken back";
  }
}

// The two interface switches follow their boxes at once; 215 is stored the
// other way round.
TEST_F(ColourSetupTest, InterfaceSwitchesFollowTheirBoxes) {
  constexpr uint32_t kSystemColours = 0x40000000, kOptionOff = 0x20000000;
  const struct {
    bool systemBefore, optionOffBefore;
    bool tickSystem, tickOption;
  } cases[] = {{false, false, true, false}, {true, true, false, true}};
  for (const auto& c : cases) {
    SetSettingsFlagBits(4, kSystemColours, c.systemBefore);
    SetSettingsFlagBits(6, kOptionOff, c.optionOffBefore);
    bool shownSystem = false, shownOption = false;
    Run([&](HWND h) {
      shownSystem = ::IsDlgButtonChecked(h, CColorSetup::kSystemColours) == BST_CHECKED;
      shownOption = ::IsDlgButtonChecked(h, CColorSetup::kToolkitOption) == BST_CHECKED;
      ::CheckDlgButton(h, CColorSetup::kSystemColours, c.tickSystem ? BST_CHECKED : BST_UNCHECKED);
      ::SendMessage(h, WM_COMMAND, CColorSetup::kSystemColours, 0);
      ::CheckDlgButton(h, CColorSetup::kToolkitOption, c.tickOption ? BST_CHECKED : BST_UNCHECKED);
      ::SendMessage(h, WM_COMMAND, CColorSetup::kToolkitOption, 0);
      ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(shownSystem, c.systemBefore);
    EXPECT_EQ(shownOption, !c.optionOffBefore);
    EXPECT_EQ(SettingsFlag(4, kSystemColours), c.tickSystem);
    EXPECT_EQ(SettingsFlag(6, kOptionOff), !c.tickOption);
  }
}

// The colour files of the preset folder are listed; choosing one loads it,
// Delete removes the chosen file after the question, and nothing when the
// question is declined or the blank entry is chosen.
TEST_F(ColourSetupTest, ColourFileListLoadsAndDeletes) {
  ProgramFolderFiles lock;  // the preset folder is the program folder's
  const std::string folder = GetPresetFolder("");
  std::filesystem::create_directories(folder);
  const std::string name = "rxlist-" + std::to_string(::getpid());
  const std::string path = folder + name + ".col";
  std::ofstream(path, std::ios::binary) << "[Colors]\r\nGrid=255\r\n";
  const auto entries = [](HWND h) {
    std::vector<std::string> texts;
    const int n = static_cast<int>(::SendDlgItemMessage(h, CColorSetup::kColourFiles, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[260] = {};
      ::SendDlgItemMessage(h, CColorSetup::kColourFiles, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      texts.emplace_back(text);
    }
    return texts;
  };
  const auto choose = [](HWND h, const std::string& text) {
    const LRESULT i = ::SendDlgItemMessage(h, CColorSetup::kColourFiles, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(text.c_str()));
    ASSERT_GE(i, 0) << text;
    ::SendDlgItemMessage(h, CColorSetup::kColourFiles, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(CColorSetup::kColourFiles, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(::GetDlgItem(h, CColorSetup::kColourFiles)));
  };
  const auto listed = [&](HWND h) {
    const std::vector<std::string> e = entries(h);
    return std::find(e.begin(), e.end(), name) != e.end();
  };

  Settings().Colours = ColourSet{};
  bool listedAtOpening = false, blankFirst = false;
  Run([&](HWND h) {
    listedAtOpening = listed(h);
    blankFirst = !entries(h).empty() && entries(h)[0] == " ";
    choose(h, name);
    ::PostMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(listedAtOpening);
  EXPECT_TRUE(blankFirst);
  EXPECT_EQ(Settings().Colours.Grid, 0x0000FFu) << "the chosen file's grid";
  EXPECT_TRUE(shown_.empty()) << shown_.front();

  const struct {
    const char* what;
    std::string chosen;
    int answer;
    size_t asked;
    bool fileLeft, stillListed;
  } deletes[] = {
      {"the blank entry", " ", 1, 0, true, true},
      {"declined", name, 2, 1, true, true},
      {"confirmed", name, 1, 1, false, false},
  };
  for (const auto& c : deletes) {
    SCOPED_TRACE(c.what);
    shown_.clear();
    questionAnswer_ = c.answer;
    bool stillListed = false;
    Run([&](HWND h) {
      choose(h, c.chosen);
      ::SendMessage(h, WM_COMMAND, CColorSetup::kDeleteColourFile, 0);
      stillListed = listed(h);
      ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(shown_.size(), c.asked);
    if (c.asked > 0) {
      EXPECT_NE(shown_[0].find("will be deleted"), std::string::npos) << shown_[0];
    }
    EXPECT_EQ(std::filesystem::exists(path), c.fileLeft);
    EXPECT_EQ(stillListed, c.stillListed);
  }
  questionAnswer_ = 1;
  std::error_code ec;
  std::filesystem::remove(path, ec);
}


// The classic skin of the page: the group titles and frames stand, the
// crossfade slot and the spare label are hidden, this page's tab is drawn
// pressed and reads as ticked while the other tabs stand out, the plain
// buttons have the face colour, and the page opens where a tab button
// last left it (Cancel leaves the stored place alone).
TEST_F(ColourSetupTest, ClassicSkinControlsAndThePagePlacement) {
  const struct {
    int id;
    bool visible;
  } items[] = {
      {1184, true}, {1185, true}, {1186, true}, {1187, true}, {1193, true}, {1196, true},
      {1188, true}, {1189, true}, {1190, true}, {1191, true}, {1192, true}, {1194, true}, {1195, true},
      {CColorSetup::kHelp, true}, {CColorSetup::kCrossfadeSlot, false}, {CColorSetup::kSpareLabel, false},
      {727, true}, {729, true}, {CColorSetup::kObjectBottomLabel, true}, {CColorSetup::kSelectedBottomLabel, true},
  };
  const auto corner = [](HWND button) {
    const QImage img = ui::testing::Snapshot(button);
    return ui::testing::PixelAt(img, 0, 0) & 0xFFFFFF;
  };
  const auto middle = [](HWND button) {
    const QImage img = ui::testing::Snapshot(button);
    return ui::testing::PixelAt(img, img.width() / 2, 3) & 0xFFFFFF;
  };
  std::vector<std::string> wrong;
  RECT opened{};
  Run([&](HWND h) {
    ui::testing::Pump();
    for (const auto& item : items) {
      const HWND w = ::GetDlgItem(h, item.id);
      if (w == nullptr || (::IsWindowVisible(w) != FALSE) != item.visible) wrong.push_back(std::to_string(item.id));
    }
    for (const int tab : CColorSetup::kPageTabs) {
      const HWND w = ::GetDlgItem(h, tab);
      ASSERT_NE(w, nullptr) << tab;
      const bool own = tab == CColorSetup::kThisPage;
      if ((::SendMessage(w, BM_GETCHECK, 0, 0) == BST_CHECKED) != own) wrong.push_back("ticked " + std::to_string(tab));
      // A pressed face has its dark ring at the top left, a raised one its light ring.
      if ((corner(w) != 0xFFFFFF) != own) wrong.push_back("pressed " + std::to_string(tab));
    }
    for (const int id : {static_cast<int>(CColorSetup::kApply), static_cast<int>(CColorSetup::kHelp), IDOK, IDCANCEL})
      if (middle(::GetDlgItem(h, id)) != (::GetSysColor(COLOR_BTNFACE) & 0xFFFFFF))
        wrong.push_back("face " + std::to_string(id));
    ::GetWindowRect(h, &opened);
    ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);

  // Moved, then left by a tab button: the next opening is at that place.
  const struct {
    const char* what;
    int leave;
    bool stored;
  } leaves[] = {{"Cancel", IDCANCEL, false}, {"a tab", 660, true}};
  for (const auto& c : leaves) {
    SCOPED_TRACE(c.what);
    RECT before{}, after{};
    Run([&](HWND h) {
      ::GetWindowRect(h, &before);
      ::SetWindowPos(h, nullptr, before.left + 37, before.top + 23, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      ::PostMessage(h, WM_COMMAND, static_cast<WPARAM>(c.leave), 0);
    });
    MSG m{};
    while (::PeekMessage(&m, frame_->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
    }
    Run([&](HWND h) {
      ::GetWindowRect(h, &after);
      ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(after.left, c.stored ? before.left + 37 : before.left);
    EXPECT_EQ(after.top, c.stored ? before.top + 23 : before.top);
  }
}



// 42067 gives every object of the arrangement shown in the mixer the
// default colours, its own ones too; other arrangements keep theirs, and
// without an arrangement in the mixer nothing changes.
TEST_F(ColourSetupTest, DefaultColoursGoToTheMixersArrangementOnly) {
  ProjektInfo* wave = Wave("mixed", 4410);
  ProjektInfo* mixed = Arrangement("mixed", 1);
  ProjektInfo* other = Arrangement("other", 1);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(mixed, nullptr);
  ASSERT_NE(other, nullptr);
  PlayListEntry* a = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&mixed->pi_Samples), wave, 0, 1000);
  PlayListEntry* b = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&mixed->pi_Samples), wave, 2000, 1000);
  PlayListEntry* c = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&other->pi_Samples), wave, 0, 1000);
  ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
  Settings().Colours.ForeGround = 0x0A0B0C;
  Settings().Colours.BackGround = 0x0D0E0F;
  const struct {
    const char* what;
    ProjektInfo* inMixer;
    bool recoloured;
  } cases[] = {{"no arrangement in the mixer", nullptr, false}, {"the mixer's arrangement", mixed, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    for (PlayListEntry* o : {a, b, c}) {
      o->ple_Colour1 = 0x111111;
      o->ple_Colour = 0x222222;
    }
    a->ple_Colour1 = 0x333333;
    SelectProjectMixState(k.inMixer);
    Run([&](HWND h) {
      ::SendMessage(h, WM_COMMAND, CColorSetup::kDefaultColoursToObjects, 0);
      ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    SelectProjectMixState(nullptr);
    for (PlayListEntry* o : {a, b}) {
      EXPECT_EQ(o->ple_Colour1, k.recoloured ? 0x0A0B0Cu : (o == a ? 0x333333u : 0x111111u));
      EXPECT_EQ(o->ple_Colour, k.recoloured ? 0x0D0E0Fu : 0x222222u);
    }
    EXPECT_EQ(c->ple_Colour1, 0x111111u);
    EXPECT_EQ(c->ple_Colour, 0x222222u);
  }
}

// The object colours are saved with the arrangement: whatever recolours
// an arrangement's objects leaves it changed, so that closing it asks; an
// arrangement whose objects keep their colours stays unchanged.
TEST_F(ColourSetupTest, RecolouredArrangementsAreMarkedChanged) {
  constexpr unsigned kRestoreDefaultColours = 33588;
  ProjektInfo* wave = Wave("marked", 4410);
  ProjektInfo* plainOne = Arrangement("plain", 1);
  ProjektInfo* ownOne = Arrangement("own", 1);
  ASSERT_TRUE(wave != nullptr && plainOne != nullptr && ownOne != nullptr);
  PlayListEntry* plain = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&plainOne->pi_Samples), wave, 0, 1000);
  PlayListEntry* own = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&ownOne->pi_Samples), wave, 0, 1000);
  ASSERT_TRUE(plain != nullptr && own != nullptr);
  const ColourSet opening = Settings().Colours;
  enum Step { kNewSampleSlot, kDefaultsToMixer, kRestoreDefaults };
  const struct {
    const char* what;
    Step step;
    bool ownHasDefaults;  // `own` already in the colours the step gives
    bool plainChanged, ownChanged;
  } cases[] = {
      {"a new sample colour: only objects in the old one follow", kNewSampleSlot, false, true, false},
      {"defaults to the mixer's objects", kDefaultsToMixer, false, false, true},
      {"defaults to objects that have them already", kDefaultsToMixer, true, false, false},
      {"the program's default colours", kRestoreDefaults, false, true, true},
      {"the program's default colours, some already there", kRestoreDefaults, true, true, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Settings().Colours = opening;
    Settings().Colours.BackGround = 0x0D0E0F;
    plain->ple_Colour1 = Settings().Colours.ForeGround;
    plain->ple_Colour = 0x0D0E0F;
    own->ple_Colour1 = 0x123456;
    own->ple_Colour = 0x654321;
    if (k.ownHasDefaults) {
      ColourSet defaults = opening;
      if (k.step == kRestoreDefaults) RestoreDefaultColours(defaults);
      own->ple_Colour1 = defaults.ForeGround;
      own->ple_Colour = k.step == kRestoreDefaults ? defaults.BackGround : 0x0D0E0F;
    }
    plainOne->pi_ChangeCount = ownOne->pi_ChangeCount = 0;
    switch (k.step) {
      case kNewSampleSlot:
        answer_ = 0x00CC00;
        Run([&](HWND h) {
          ::SendMessage(h, WM_COMMAND, CColorSetup::kFirstSlot + 0, 0);
          ::PostMessage(h, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(plain->ple_Colour1, 0x00CC00u);
        break;
      case kDefaultsToMixer:
        SelectProjectMixState(ownOne);
        Run([&](HWND h) {
          ::SendMessage(h, WM_COMMAND, CColorSetup::kDefaultColoursToObjects, 0);
          ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
        });
        SelectProjectMixState(nullptr);
        EXPECT_EQ(own->ple_Colour, 0x0D0E0Fu);
        break;
      case kRestoreDefaults: Send(kRestoreDefaultColours); break;
    }
    EXPECT_EQ(plainOne->pi_ChangeCount != 0, k.plainChanged);
    EXPECT_EQ(ownOne->pi_ChangeCount != 0, k.ownChanged);
  }
}

// Recolouring takes no step of its own: Undo of the step before it goes
// back to the arrangement the file holds, colours and all, and closing it
// then need not ask; Redo leaves it changed again.
TEST_F(ColourSetupTest, UndoAfterRecolouringGoesBackToTheSavedArrangement) {
  constexpr unsigned kRestoreDefaultColours = 33588, kDeleteObjects = 32819, kUndo = 32968, kRedo = 32969;
  constexpr uint32_t kSavedBackground = 0x0D0E0F;
  const ColourSet opening = Settings().Colours;
  enum Step { kNewSampleSlot, kDefaultsToMixer, kRestoreDefaults };
  const struct {
    const char* what;
    Step step;
  } cases[] = {
      {"a new sample colour", kNewSampleSlot},
      {"defaults to the mixer's objects", kDefaultsToMixer},
      {"the program's default colours", kRestoreDefaults},
  };
  int n = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Settings().Colours = opening;
    Settings().Colours.BackGround = kSavedBackground;
    ProjektInfo* wave = Wave(("undocolour" + std::to_string(n)).c_str(), 4410);
    ProjektInfo* vip = Windowed(Arrangement(("undocolours" + std::to_string(n++)).c_str(), 1, 44100, 44100));
    ASSERT_TRUE(wave != nullptr && vip != nullptr);
    PlayListEntry* kept = edittest::PlaceObject(vip, wave, 0, 0, 0, 1000, false);
    PlayListEntry* gone = edittest::PlaceObject(vip, wave, 0, 5000, 0, 1000, true);
    ASSERT_TRUE(kept != nullptr && gone != nullptr);
    kept->ple_Colour1 = gone->ple_Colour1 = 0x123456;
    kept->ple_Colour = gone->ple_Colour = kSavedBackground;
    vip->pi_ChangeCount = 0;  // as the file holds it
    SetActiveProject(vip);
    Send(kDeleteObjects);
    ASSERT_EQ(edittest::TrackObjects(vip).size(), 1u);
    switch (k.step) {
      case kNewSampleSlot:
        // Objects in the old default background follow the new one.
        answer_ = 0x00CC00;
        Run([&](HWND h) {
          ::SendMessage(h, WM_COMMAND, CColorSetup::kFirstSlot + 2, 0);
          ::PostMessage(h, WM_COMMAND, IDOK, 0);
        });
        break;
      case kDefaultsToMixer:
        SelectProjectMixState(vip);
        Run([&](HWND h) {
          ::SendMessage(h, WM_COMMAND, CColorSetup::kDefaultColoursToObjects, 0);
          ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
        });
        SelectProjectMixState(nullptr);
        break;
      case kRestoreDefaults: Send(kRestoreDefaultColours); break;
    }
    ASSERT_TRUE(kept->ple_Colour1 != 0x123456 || kept->ple_Colour != kSavedBackground) << "nothing was recoloured";
    ASSERT_NE(vip->pi_ChangeCount, 0);
    SetActiveProject(vip);
    Send(kUndo);
    ASSERT_EQ(edittest::TrackObjects(vip).size(), 2u) << "the deletion is undone";
    EXPECT_EQ(kept->ple_Colour1, 0x123456u);
    EXPECT_EQ(kept->ple_Colour, kSavedBackground);
    EXPECT_EQ(vip->pi_ChangeCount, 0) << "closing the arrangement as saved would ask";
    SetActiveProject(vip);
    Send(kRedo);
    EXPECT_EQ(edittest::TrackObjects(vip).size(), 1u) << "the deletion is redone";
    EXPECT_NE(vip->pi_ChangeCount, 0) << "closing would drop the deletion unasked";
    CloseProjekt(vip, 0);
    CloseProjekt(wave, 0);
    ui::testing::Pump();
  }
}


// A save that the disk cuts short leaves a colour file that existed as it
// was and says so; it never holds part of the new set.
TEST_F(ColourSetupTest, ASaveCutShortLeavesTheOldFileWhole) {
  const std::string folder = rx::ScratchFolder() + "/rx-colourcut-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/mine.col";
  const std::string old = "[Colors]\r\nGrid=1\r\nForeGround=1\r\nBackGround=1\r\n\r\n[Colors_P0]\r\nOsciWaveColor=1\r\n";
  const auto bytes = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  };
  for (const int passing : {0, 1, 2, 5}) {
    SCOPED_TRACE(passing);
    std::ofstream(path, std::ios::binary) << old;
    platform::ClearProfileCache();
    Settings().Colours = ColourSet{};
    pick_ = folder + "/mine";
    shown_.clear();
    Run([&](HWND h) {
      platform::ScopedWriteFault full(passing);
      ::SendMessage(h, WM_COMMAND, CColorSetup::kSave, 0);
      ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    platform::ClearWriteFault();
    const std::string now = bytes();
    const bool whole = now.find("OsciPeakColor2=734960") != std::string::npos &&
                       now.find("Grid=7368816") != std::string::npos && now.find("=1\r\n") == std::string::npos;
    EXPECT_TRUE(now == old || whole) << now;
    EXPECT_EQ(now == old, !shown_.empty()) << "a save that did not happen is reported";
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace rx
