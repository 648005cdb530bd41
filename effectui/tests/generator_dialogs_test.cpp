// The wave and SMPTE generator dialogs driven as a user drives them: typed
// fields held at their bounds, the three length edits kept in step, the
// rate and frame-rate choices, Break leaving the settings and the disk as
// they were, and OK through the command: the file question, the new
// project's format and samples (as the engine makes them for the same
// settings), and the object it becomes in the command's arrangement.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/generators/smpte_generator.h"
#include "effects/generators/wave_generator.h"
#include "effectui/dialogs/generator_command.h"
#include "effectui/dialogs/generator_dialog.h"
#include "effectui/dialogs/generator_lengths.h"
#include "effectui/dialogs/smpte_command.h"
#include "effectui/dialogs/smpte_dialog.h"
#include "engine/core/lists.h"
#include "engine/playback/dither.h"
#include "engine/project/project_io.h"
#include "engine/project/project_shell.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/systembase.h"
#include "engine/tests/project_test_util.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/ddx.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

using namespace rx;
using G = CGenerator;
using S = CGeneratorSMPTE;

std::vector<std::string>& DataExchangeMessages() {
  static std::vector<std::string> messages;
  return messages;
}
void RecordDataExchange(HWND, const std::string& text) { DataExchangeMessages().push_back(text); }

class GeneratorDialogs : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    ProjectTest::SetUp();
    RegisterStandardControls();
    GetGeneratorSettings() = GeneratorSettings{};
    GetSmpteGeneratorSettings() = SmpteGeneratorSettings{};
    GetProgramDefaults().smpteFrameRate = 25;
    // Plain rounding: the same settings give the same samples every run.
    SetDitherSettings({0.0f, kDitherNone});
    SetupDitherNoise();
    DataExchangeMessages().clear();
    ui::dlg::SetDataExchangeReporter(&RecordDataExchange);
    ProcessRunFlag.store(1);
  }
  void TearDown() override {
    guard_.reset();
    GetShellHooks().newProjectWindow = nullptr;
    ui::dlg::SetDataExchangeReporter(nullptr);
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    ProjectTest::TearDown();
  }
  void Drive(std::function<void(HWND)> act) { guard_ = std::make_unique<ui::testing::ModalGuard>(act, 5000); }
  static void Click(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // Types into an edit as the user does (each change reported), then
  // leaves it as the user's Tab does.
  static void Type(HWND dlg, int id, const char* text) {
    SetDlgItemText(dlg, id, text);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  }
  static void TypeCombo(HWND dlg, int id, const char* text) {
    SetDlgItemText(dlg, id, text);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  }
  static std::string Text(HWND dlg, int id) { return GetDlgItemString(dlg, id); }
  static bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != 0; }
  static bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
  static std::vector<float> Values(ProjektInfo* p) {
    SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
    std::vector<float> v(static_cast<size_t>(t->si_Size));
    VPointer* vp = CreateVPointerAuto(t, 0, 0, __FILE__, __LINE__, 0);
    for (float& x : v) x = ReadVPointerSample(vp);
    FreeVPointer(vp, __FILE__, __LINE__);
    return v;
  }
  int OpenWaves() const {
    int n = 0;
    for (ProjektInfo* q = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); q; q = ListNextAs(q)) ++n;
    return n;
  }
  int Files(const std::string& folder) const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
  void AnswerFile(const std::string& path) { bridge_->bridge.QueueFileDialogAnswer({path}); }
  std::unique_ptr<ui::testing::ModalGuard> guard_;
};

// Each typed field is held where the settings can hold it, and shown so;
// text that is no value leaves the field as it was.
TEST_F(GeneratorDialogs, TheWaveDialogHoldsItsTypedFieldsAtTheirBounds) {
  struct Case {
    int id;
    const char* typed;
    int readId;
    const char* shown;
  };
  const Case cases[] = {
      {G::kLengthSamples, "2000000000", G::kLengthSamples, "1.073.741.824"},
      {G::kLengthSamples, "1073741824", G::kLengthSamples, "1.073.741.824"},
      {G::kLengthSamples, "1073741825", G::kLengthSamples, "1.073.741.824"},
      {G::kLengthSamples, "0", G::kLengthSamples, "1"},
      {G::kLengthSamples, "-500", G::kLengthSamples, "1"},
      {G::kLengthSamples, "88.200", G::kLengthMs, "2.000"},
      {G::kLengthSamples, "no digits", G::kLengthSamples, "88.200"},
      {G::kLengthMs, "1500", G::kLengthSamples, "66.150"},
      {G::kLengthMs, "1500", G::kLengthSmpte, "00:00:01:12"},
      {G::kLengthSmpte, "00:01:00:00", G::kLengthSamples, "2.646.000"},
      {G::kLengthSmpte, "1:00", G::kLengthMs, "60.000"},
      {G::kLengthSmpte, "00:00:00:25", G::kLengthSamples, "2.646.000"},  // frame 25 of 25: no time code
      {G::kLengthSmpte, "7:00:00:00", G::kLengthSamples, "1.073.741.824"},
      // The time code past the first hour: the minutes start again at 00.
      {G::kLengthMs, "3600000", G::kLengthSmpte, "01:00:00:00"},
      {G::kLengthSamples, "1073741824", G::kLengthSmpte, "06:45:47:22"},
      {G::kLevel, "5", G::kLevel, "0"},
      {G::kLevel, "-20", G::kLevel, "-20"},
  };
  std::vector<std::string> seen;
  Drive([&](HWND dlg) {
    rx::recordedpicture::ExpectRecordedPicture(dlg, "effectui/tests", "generator-opened");
    rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", "generator-opened");
    for (const Case& c : cases) {
      Type(dlg, c.id, c.typed);
      seen.push_back(Text(dlg, c.readId));
    }
    Click(dlg, IDCANCEL);
  });
  rx::ProjektInfo* none = nullptr;
  CGenerator dialog(none);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cases[i].shown) << cases[i].typed;
  // Break: the settings are the defaults still.
  EXPECT_FLOAT_EQ(GetGeneratorSettings().length, 441000.0f);
  EXPECT_EQ(GetGeneratorSettings().level, -6);
}

// The level OK takes lies within -144 .. 0 dB: below, the dialog says so
// and stays open; at the bound OK takes it.
TEST_F(GeneratorDialogs, OkRefusesALevelBelowTheLowestAndTakesTheBound) {
  bool openAfterRefusal = false;
  Drive([&](HWND dlg) {
    SetDlgItemText(dlg, G::kLevel, "-145");
    Click(dlg, IDOK);
    openAfterRefusal = IsWindow(dlg) && IsWindowVisible(dlg);
    SetDlgItemText(dlg, G::kLevel, "-144");
    Click(dlg, IDOK);
  });
  CGenerator dialog(nullptr);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(openAfterRefusal);
  ASSERT_EQ(DataExchangeMessages().size(), 1u);
  EXPECT_EQ(DataExchangeMessages()[0], "Please enter an integer between -144 and 0.");
  EXPECT_EQ(GetGeneratorSettings().level, -144);
}

// A rate keeps the duration of the length; the combo box takes rates from
// 8 to 192 kHz, and a text that is no rate changes nothing. An edit left
// unchanged does not move the length by its rounding.
TEST_F(GeneratorDialogs, RatesKeepTheDurationAndAnUnchangedEditKeepsTheLength) {
  struct Step {
    int button;        // a rate button, or 0
    const char* combo;  // typed into the combo box, or null
    const char* rate;   // shown in the combo box after
    const char* samples;
  };
  const Step steps[] = {
      {G::k48000, nullptr, "48000", "480.000"}, {0, "22050", "22050", "220.500"},
      {0, "1", "8000", "80.000"},               {0, "250000", "192000", "1.920.000"},
      {0, "fast", "192000", "1.920.000"},       {0, "-3", "192000", "1.920.000"},
      {G::k44100, nullptr, "44100", "441.000"},
  };
  std::vector<std::string> rates, samples;
  std::vector<bool> buttons48;
  std::string afterUnchanged;
  Drive([&](HWND dlg) {
    for (const Step& s : steps) {
      if (s.button) Click(dlg, s.button);
      if (s.combo) TypeCombo(dlg, G::kRateCombo, s.combo);
      rates.push_back(Text(dlg, G::kRateCombo));
      samples.push_back(Text(dlg, G::kLengthSamples));
      buttons48.push_back(Checked(dlg, G::k48000));
    }
    // 2500 ms at 44.1 kHz: the time code shows it to the frame only.
    Type(dlg, G::kLengthMs, "2500");
    Type(dlg, G::kLengthSmpte, Text(dlg, G::kLengthSmpte).c_str());
    Click(dlg, G::k48000);
    afterUnchanged = Text(dlg, G::kLengthSamples);
    Click(dlg, IDOK);
  });
  CGenerator dialog(nullptr);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  for (size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(rates[i], steps[i].rate) << i;
    EXPECT_EQ(samples[i], steps[i].samples) << i;
    EXPECT_EQ(buttons48[i], std::string(steps[i].rate) == "48000") << i;
  }
  EXPECT_EQ(afterUnchanged, "120.000");
  EXPECT_EQ(GetGeneratorSettings().rate, 48000);
  EXPECT_FLOAT_EQ(GetGeneratorSettings().length, 120000.0f);
}

// The rate box's list offers four rates; each entry picked sets its rate,
// keeps the duration of the length and checks the 48 kHz button for 48000.
TEST_F(GeneratorDialogs, EachEntryOfTheRateListSetsItsRate) {
  const struct {
    WPARAM entry;
    const char* text;
    const char* samples;
    int rate;
  } entries[] = {{0, "22050", "220.500", 22050}, {1, "32000", "320.000", 32000},
                 {2, "44100", "441.000", 44100}, {3, "48000", "480.000", 48000}};
  for (const auto& e : entries) {
    SCOPED_TRACE(e.text);
    GetGeneratorSettings() = GeneratorSettings{};
    std::string listed, samples;
    LRESULT count = 0;
    bool button48 = false;
    Drive([&](HWND dlg) {
      HWND combo = GetDlgItem(dlg, G::kRateCombo);
      count = SendMessage(combo, CB_GETCOUNT, 0, 0);
      char text[16] = {};
      SendMessage(combo, CB_GETLBTEXT, e.entry, reinterpret_cast<LPARAM>(text));
      listed = text;
      // Away from the entry first, so that picking it is a change.
      Click(dlg, e.rate == 44100 ? G::k48000 : G::k44100);
      SendMessage(combo, CB_SETCURSEL, e.entry, 0);
      SendMessage(dlg, WM_COMMAND, MAKEWPARAM(G::kRateCombo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
      samples = Text(dlg, G::kLengthSamples);
      button48 = Checked(dlg, G::k48000);
      Click(dlg, IDOK);
    });
    CGenerator dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(listed, e.text);
    EXPECT_EQ(samples, e.samples);
    EXPECT_EQ(button48, e.rate == 48000);
    EXPECT_EQ(GetGeneratorSettings().rate, e.rate);
  }
}

// Every waveform button sets its waveform; white noise alone has no
// frequency to edit.
TEST_F(GeneratorDialogs, WaveformButtonsSetTheWaveformAndNoiseHasNoFrequency) {
  const struct {
    int id;
    int32_t waveform;
  } buttons[] = {{G::kNoise, kWaveNoise},   {G::kSquare, kWaveSquare}, {G::kTriangle, kWaveTriangle},
                 {G::kNoise, kWaveNoise},   {G::kSawUp, kWaveSawUp},   {G::kSawDown, kWaveSawDown},
                 {G::kSine, kWaveSine},     {G::kNoise, kWaveNoise}};
  std::vector<bool> frequencyOn, onlyOneChecked;
  Drive([&](HWND dlg) {
    for (const auto& b : buttons) {
      Click(dlg, b.id);
      frequencyOn.push_back(Enabled(dlg, G::kFrequency));
      int checked = 0;
      for (int id : {G::kSquare, G::kTriangle, G::kSine, G::kSawUp, G::kSawDown, G::kNoise}) checked += Checked(dlg, id);
      onlyOneChecked.push_back(checked == 1 && Checked(dlg, b.id));
    }
    Click(dlg, IDOK);
  });
  CGenerator dialog(nullptr);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  for (size_t i = 0; i < std::size(buttons); ++i) {
    EXPECT_EQ(frequencyOn[i], buttons[i].waveform != kWaveNoise) << i;
    EXPECT_TRUE(onlyOneChecked[i]) << i;
  }
  EXPECT_EQ(GetGeneratorSettings().waveform, kWaveNoise);
}

// OK through the command: the file asked for, a project of the format
// chosen holding the waveform the engine makes for the same settings.
TEST_F(GeneratorDialogs, OkMakesTheProjectOfTheChosenFormatWithTheEnginesSignal) {
  struct Case {
    int waveform, channel, storage, resolution, rate;
    const char* frequency;
    const char* level;
    int32_t channels, width, wantRate;
    bool disk;
  };
  const Case cases[] = {
      {G::kSine, G::kStereo, G::kHardDisk, G::k16Bit, 0, "1000", "-6", 2, 2, 44100, true},
      {G::kSquare, G::kMono, G::kRam, G::k16Bit, G::k48000, "440", "-3", 1, 2, 48000, false},
      {G::kTriangle, G::kStereo, G::kRam, G::kFloat, G::k96000, "2500", "-12", 2, 4, 96000, false},
      {G::kSawDown, G::kMono, G::kHardDisk, G::kFloat, G::k44100, "100", "0", 1, 4, 44100, true},
      {G::kNoise, G::kMono, G::kHardDisk, G::k16Bit, G::k44100, "1000", "-1", 1, 2, 44100, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    Drive([&](HWND dlg) {
      Click(dlg, c.waveform);
      Click(dlg, c.channel);
      Click(dlg, c.storage);
      Click(dlg, c.resolution);
      if (c.rate) Click(dlg, c.rate);
      SetDlgItemText(dlg, G::kFrequency, c.frequency);
      SetDlgItemText(dlg, G::kLevel, c.level);
      Type(dlg, G::kLengthSamples, "5000");
      Click(dlg, IDOK);
    });
    const std::string path = Folder() + "tone" + std::to_string(n++) + (c.disk ? ".wav" : ".rap");
    AnswerFile(path);
    ProjektInfo* made = ::GenerateWaveProject(nullptr);
    guard_.reset();
    ASSERT_NE(made, nullptr);
    const SampleInfo* t = ListFirstAs<SampleInfo>(&made->pi_Samples);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(made->pi_Length, 5000);
    EXPECT_EQ(made->pi_Rate, c.wantRate);
    EXPECT_EQ(t->si_Channels, c.channels);
    EXPECT_EQ(t->si_Width, c.width);
    EXPECT_EQ((t->si_Flags & kSiDisk) != 0, c.disk);
    EXPECT_EQ(std::filesystem::exists(path), c.disk);
    // Without a command project: type 1, one display pane.
    EXPECT_EQ(made->pi_ProjectType, 1);
    EXPECT_EQ(made->pi_Displays, 1);
    // The same settings through the engine's own project.
    const std::string reference = Folder() + "reference/";
    std::filesystem::create_directories(reference);
    ProjektInfo* engine = gen::GenerateWaveProject(GetGeneratorSettings(), reference);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(Values(made), Values(engine));
    (void)CloseProjektAndFiles(engine);
  }
}

// A tone at or above half the rate would fold back: it is made just below
// half the rate, and the settings keep that frequency.
TEST_F(GeneratorDialogs, TheFrequencyIsHeldBelowHalfTheRate) {
  const struct {
    const char* typed;
    float made;
  } cases[] = {{"22049", 22049.0f}, {"22050", 22049.0f}, {"30000", 22049.0f}, {"1e9", 22049.0f}};
  int n = 0;
  for (const auto& c : cases) {
    Drive([&](HWND dlg) {
      Click(dlg, G::kSquare);
      Click(dlg, G::kMono);
      Click(dlg, G::kRam);
      SetDlgItemText(dlg, G::kFrequency, c.typed);
      Type(dlg, G::kLengthSamples, "100");
      Click(dlg, IDOK);
    });
    AnswerFile(Folder() + "held" + std::to_string(n++) + ".rap");
    ProjektInfo* made = ::GenerateWaveProject(nullptr);
    guard_.reset();
    ASSERT_NE(made, nullptr) << c.typed;
    EXPECT_FLOAT_EQ(GetGeneratorSettings().frequency, c.made) << c.typed;
    // Just below half the rate the square changes its sign at every frame.
    const std::vector<float> v = Values(made);
    for (size_t i = 1; i < 20; ++i) EXPECT_LT(v[i] * v[i - 1], 0.0f) << c.typed << " frame " << i;
  }
}

// Break, or Cancel in the file dialog: no project, no file, and the
// settings as they were before the dialog.
TEST_F(GeneratorDialogs, BreakAndACancelledFileLeaveNothing) {
  const int waves = OpenWaves();
  const int files = Files(Folder());
  Drive([&](HWND dlg) {
    SetDlgItemText(dlg, G::kFrequency, "440");
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(::GenerateWaveProject(nullptr), nullptr);
  guard_.reset();
  EXPECT_FLOAT_EQ(GetGeneratorSettings().frequency, 1000.0f);
  size_t fileQuestions = 0;
  for (const auto& q : bridge_->bridge.Questions()) fileQuestions += q.kind == platform::ScriptedUserBridge::Asked::kFileDialog;
  EXPECT_EQ(fileQuestions, 0u);
  Drive([&](HWND dlg) { Click(dlg, IDOK); });
  bridge_->bridge.QueueFileDialogAnswer({});
  EXPECT_EQ(::GenerateWaveProject(nullptr), nullptr);
  guard_.reset();
  EXPECT_EQ(OpenWaves(), waves);
  EXPECT_EQ(Files(Folder()), files);
}

// The user stops the generation (Esc) as soon as the project is made: the
// project goes with its files, for either generator.
TEST_F(GeneratorDialogs, AStoppedGenerationLeavesNeitherProjectNorFile) {
  GetShellHooks().newProjectWindow = [](NewProjectRequest* r) {
    ProjektInfo* made = CreateProjekt(r);
    ProcessRunFlag.store(0);
    return made;
  };
  const int waves = OpenWaves();
  for (bool smpte : {false, true}) {
    SCOPED_TRACE(smpte ? "smpte" : "wave");
    const std::string path = Folder() + (smpte ? "stopped-code.wav" : "stopped-tone.wav");
    Drive([&](HWND dlg) { Click(dlg, IDOK); });
    AnswerFile(path);
    EXPECT_EQ(smpte ? ::GenerateSmpteProject(nullptr) : ::GenerateWaveProject(nullptr), nullptr);
    guard_.reset();
    EXPECT_EQ(OpenWaves(), waves);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(Folder() + (smpte ? "stopped-code.HDP" : "stopped-tone.HDP")));
    // The command gives the run flag back for the next operation.
    EXPECT_EQ(ProcessRunFlag.load(), 1);
  }
}

// A file that exists is written over only when the user says so (Cancel
// asks for the name again); one an open project holds never is.
TEST_F(GeneratorDialogs, AnExistingFileIsAskedAboutAndAnOpenProjectsFileIsKept) {
  const std::string taken = Folder() + "taken.wav";
  { std::ofstream(taken) << "the user's file"; }
  ProjektInfo* open = Wave("open.wav", 100, 44100, 16, kSiDisk | kSiWaveFile | kSiMono);
  ASSERT_NE(open, nullptr);
  const SampleInfo* ot = ListFirstAs<SampleInfo>(&open->pi_Samples);
  ASSERT_NE(ot, nullptr);
  ASSERT_NE(ot->si_Extension, nullptr);
  const std::string held = ot->si_Extension->sfi_Name;
  const auto heldSize = std::filesystem::file_size(held);
  // The open project's file, then the taken one (Cancel), then the taken
  // one again (Overwrite).
  auto settings = [&](HWND dlg) {
    Click(dlg, G::kMono);
    Type(dlg, G::kLengthSamples, "1000");
    Click(dlg, IDOK);
  };
  Drive(settings);
  AnswerFile(held);
  AnswerFile(taken);
  bridge_->bridge.QueueRequesterAnswer(1);
  AnswerFile(taken);
  bridge_->bridge.QueueRequesterAnswer(0);
  ProjektInfo* made = ::GenerateWaveProject(nullptr);
  guard_.reset();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(std::filesystem::file_size(held), heldSize);
  EXPECT_EQ(std::filesystem::file_size(taken), 44u + 2000u);
  int fileQuestions = 0, inUse = 0, overwrite = 0;
  for (const auto& q : bridge_->bridge.Questions()) {
    fileQuestions += q.kind == platform::ScriptedUserBridge::Asked::kFileDialog;
    inUse += q.text.find("belongs to an open project") != std::string::npos;
    overwrite += q.text.find("already exists!\nOverwrite?") != std::string::npos;
  }
  EXPECT_EQ(fileQuestions, 3);
  EXPECT_EQ(inUse, 1);
  EXPECT_EQ(overwrite, 2);
}

// From an arrangement: the dialog starts at its rate, and the project
// becomes an object at the start of its range on its range track, in one
// undo step.
TEST_F(GeneratorDialogs, FromAnArrangementTheProjectBecomesAnObjectAtItsRange) {
  ProjektInfo* arrangement = Arrangement("mix", 2, 48000, 480000);
  ASSERT_NE(arrangement, nullptr);
  arrangement->pi_RangeInfo.ri_Left = 96000;
  arrangement->pi_RangeInfo.ri_Right = 192000;
  arrangement->pi_RangeInfo.ri_StartChannel = 1;
  arrangement->pi_RangeInfo.ri_EndChannel = 1;
  arrangement->pi_ProjectType = 3;  // taken over by the new project
  SetActiveProject(arrangement);
  const int undoBefore = arrangement->pi_UndoCount;
  std::string rateShown;
  Drive([&](HWND dlg) {
    rateShown = Text(dlg, G::kRateCombo);
    Click(dlg, G::kMono);
    Click(dlg, G::kRam);
    Type(dlg, G::kLengthSamples, "4800");
    Click(dlg, IDOK);
  });
  AnswerFile(Folder() + "object.rap");
  ProjektInfo* made = ::GenerateWaveProject(arrangement);
  guard_.reset();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(rateShown, "48000");
  EXPECT_EQ(made->pi_Rate, 48000);
  EXPECT_EQ(projecttest::ObjectSpans(arrangement), std::vector<std::string>{"1:96000-100800@0"});
  EXPECT_EQ(arrangement->pi_UndoCount, undoBefore + 1);
  const ProjektInfo* step = ListFirstAs<ProjektInfo>(&arrangement->pi_UndoList);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(std::string(step->pi_UndoName).substr(0, 34), "Creating new object by Drag & Drop") << step->pi_UndoName;
  // One display pane, pane 0 active, the arrangement's project type, and
  // its range the whole of it as the dropped project.
  EXPECT_EQ(made->pi_Displays, 1);
  EXPECT_EQ(made->pi_ActiveDisplay, 0);
  EXPECT_EQ(made->pi_ProjectType, 3);
  EXPECT_EQ(made->pi_Length, 4800);
  EXPECT_EQ(made->pi_RangeInfo.ri_Left, 0);
  EXPECT_EQ(made->pi_RangeInfo.ri_Right, made->pi_Length);
}

// The format of the playing-or-active wave project can be taken over: the
// check box is offered only with one, it takes the format controls away,
// the lengths count at its rate, and OK makes the project in its format.
TEST_F(GeneratorDialogs, TheActiveWaveProjectsFormatIsTakenOver) {
  bool offeredWithout = true;
  Drive([&](HWND dlg) {
    offeredWithout = Enabled(dlg, G::kTakeOver);
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(::GenerateWaveProject(nullptr), nullptr);
  guard_.reset();
  EXPECT_FALSE(offeredWithout);

  ProjektInfo* source = Wave("source.rap", 100, 96000, 32, kSiRam | kSiStereo);
  ASSERT_NE(source, nullptr);
  SetActiveProject(source);
  bool offered = false, formatOffBefore = true, formatOffAfter = false, helpKeptOpen = false;
  std::string samples;
  Drive([&](HWND dlg) {
    offered = Enabled(dlg, G::kTakeOver);
    formatOffBefore = !Enabled(dlg, G::kStereo) || !Enabled(dlg, G::k48000) || !Enabled(dlg, G::kRateCombo);
    Click(dlg, G::kMono);
    Click(dlg, G::kHardDisk);
    Type(dlg, G::kLengthMs, "100");  // at 44.1 kHz: 4410 samples
    SendMessage(GetDlgItem(dlg, G::kTakeOver), BM_SETCHECK, BST_CHECKED, 0);
    Click(dlg, G::kTakeOver);
    formatOffAfter = !Enabled(dlg, G::kMono) && !Enabled(dlg, G::kStereo) && !Enabled(dlg, G::kRam) &&
                     !Enabled(dlg, G::kHardDisk) && !Enabled(dlg, G::k16Bit) && !Enabled(dlg, G::kFloat) &&
                     !Enabled(dlg, G::k44100) && !Enabled(dlg, G::k48000) && !Enabled(dlg, G::k96000) &&
                     !Enabled(dlg, G::kRateCombo);
    samples = Text(dlg, G::kLengthSamples);
    Click(dlg, G::kHelp);
    helpKeptOpen = IsWindow(dlg) && IsWindowVisible(dlg);
    Click(dlg, IDOK);
  });
  AnswerFile(Folder() + "taken.rap");
  ProjektInfo* made = ::GenerateWaveProject(nullptr);
  guard_.reset();
  EXPECT_TRUE(offered);
  EXPECT_FALSE(formatOffBefore);
  EXPECT_TRUE(formatOffAfter);
  EXPECT_TRUE(helpKeptOpen);
  // The 100 ms typed at 44.1 kHz, read at the source's 96 kHz.
  EXPECT_EQ(samples, "4.410");
  ASSERT_NE(made, nullptr);
  const SampleInfo* t = ListFirstAs<SampleInfo>(&made->pi_Samples);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(made->pi_Rate, 96000);
  EXPECT_EQ(t->si_Channels, 2);
  EXPECT_EQ(t->si_Width, 4);
  EXPECT_NE(t->si_Flags & kSiRam, 0u);
  EXPECT_EQ(made->pi_Length, 4410);
}

// What OK took comes back at the next opening, in every control; the
// SMPTE dialog's too. From an arrangement the SMPTE dialog starts at the
// rate of the project that plays or is active.
TEST_F(GeneratorDialogs, TheSettingsOfOkComeBackAtTheNextOpening) {
  Drive([&](HWND dlg) {
    Click(dlg, G::kSawUp);
    Click(dlg, G::kMono);
    Click(dlg, G::kRam);
    Click(dlg, G::kFloat);
    Click(dlg, G::k96000);
    SetDlgItemText(dlg, G::kFrequency, "440.25");
    SetDlgItemText(dlg, G::kLevel, "-18");
    Type(dlg, G::kLengthSamples, "96000");
    Click(dlg, IDOK);
  });
  {
    CGenerator first(nullptr);
    ASSERT_EQ(first.DoModal(), IDOK);
  }
  std::vector<std::string> texts;
  std::vector<bool> checks;
  Drive([&](HWND dlg) {
    for (int id : {G::kFrequency, G::kLevel, G::kLengthSamples, G::kLengthMs, G::kLengthSmpte, G::kRateCombo})
      texts.push_back(Text(dlg, id));
    for (int id : {G::kSawUp, G::kMono, G::kRam, G::kFloat, G::k96000, G::kSine, G::kStereo, G::kHardDisk,
                   G::k16Bit, G::k44100})
      checks.push_back(Checked(dlg, id));
    Click(dlg, IDCANCEL);
  });
  {
    CGenerator second(nullptr);
    ASSERT_EQ(second.DoModal(), IDCANCEL);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"440.2", "-18", "96.000", "1.000", "00:00:01:00", "96000"}));
  EXPECT_EQ(checks, (std::vector<bool>{true, true, true, true, true, false, false, false, false, false}));

  Drive([&](HWND dlg) {
    Click(dlg, S::k2997Drop);
    Type(dlg, S::kHours, "2");
    Type(dlg, S::kLengthMs, "3000");
    Click(dlg, IDOK);
  });
  {
    CGeneratorSMPTE first(nullptr);
    ASSERT_EQ(first.DoModal(), IDOK);
  }
  ProjektInfo* arrangement = Arrangement("mix", 2, 44100, 1000);
  ProjektInfo* playing = Wave("active.rap", 100, 32000);
  ASSERT_NE(arrangement, nullptr);
  ASSERT_NE(playing, nullptr);
  SetActiveProject(playing);
  texts.clear();
  bool dropChecked = false;
  Drive([&](HWND dlg) {
    rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", "smpte-generator-opened");
    for (int id : {S::kHours, S::kMinutes, S::kRate, S::kLengthSamples, S::kLengthSmpte}) texts.push_back(Text(dlg, id));
    dropChecked = Checked(dlg, S::k2997Drop) && !Checked(dlg, S::k25);
    Click(dlg, IDCANCEL);
  });
  CGeneratorSMPTE second(arrangement);
  ASSERT_EQ(second.DoModal(), IDCANCEL);
  // 3 s at 44.1 kHz are 132300 samples; at 32 kHz they last 4.134 s.
  EXPECT_EQ(texts, (std::vector<std::string>{"02", "00", "32000", "132.300", "00:00:04:04"}));
  EXPECT_TRUE(dropChecked);
}

// The SMPTE dialog's start time is held to a time code of its frame rate:
// hours, minutes, seconds and frames within their counts, and no frames 0
// and 1 where a drop-frame count skips them.
TEST_F(GeneratorDialogs, TheSmpteStartTimeIsHeldToATimeCodeOfTheFrameRate) {
  struct Case {
    int frameRate;  // radio, or 0
    int id;
    const char* typed;
    const char* shown[4];
  };
  const Case cases[] = {
      {S::k25, S::kHours, "25", {"23", "00", "00", "00"}},
      {0, S::kHours, "-1", {"00", "00", "00", "00"}},
      {0, S::kMinutes, "60", {"00", "59", "00", "00"}},
      {0, S::kSeconds, "75", {"00", "59", "59", "00"}},
      {0, S::kFrames, "24", {"00", "59", "59", "24"}},
      {0, S::kFrames, "25", {"00", "59", "59", "24"}},
      {S::k30, S::kFrames, "29", {"00", "59", "59", "29"}},
      {S::k24, 0, nullptr, {"00", "59", "59", "23"}},
      {S::k30Drop, S::kMinutes, "1", {"00", "01", "59", "23"}},
      {0, S::kSeconds, "0", {"00", "01", "00", "23"}},
      {0, S::kFrames, "0", {"00", "01", "00", "02"}},
      {0, S::kMinutes, "10", {"00", "10", "00", "02"}},
      {0, S::kFrames, "1", {"00", "10", "00", "01"}},
      {S::k2997Drop, S::kMinutes, "3", {"00", "03", "00", "02"}},
      {S::k2997, S::kFrames, "0", {"00", "03", "00", "00"}},
      {0, S::kHours, "abc", {"00", "03", "00", "00"}},
  };
  std::vector<std::vector<std::string>> seen;
  Drive([&](HWND dlg) {
    for (const Case& c : cases) {
      if (c.frameRate) Click(dlg, c.frameRate);
      if (c.id) Type(dlg, c.id, c.typed);
      seen.push_back({Text(dlg, S::kHours), Text(dlg, S::kMinutes), Text(dlg, S::kSeconds), Text(dlg, S::kFrames)});
    }
    Click(dlg, IDOK);
  });
  CGeneratorSMPTE dialog(nullptr);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  for (size_t i = 0; i < std::size(cases); ++i)
    for (int f = 0; f < 4; ++f) EXPECT_EQ(seen[i][f], cases[i].shown[f]) << "case " << i << " field " << f;
  EXPECT_EQ(GetSmpteGeneratorSettings().code, 28);
  EXPECT_EQ(GetSmpteGeneratorSettings().start.minutes, 3);
}

// Frame rates: each button's code, the time code length at its frames a
// second while the dialog is open, and the program's display rate given
// back afterwards, on OK and on Break alike. Rates from 8 to 192 kHz; a
// rate not above 0 changes nothing.
TEST_F(GeneratorDialogs, TheSmpteDialogsRatesAndLengths) {
  const struct {
    int id;
    int32_t code;
    int fps;
    const char* smpte;  // 1.5 s
  } rates[] = {{S::k24, 24, 24, "00:00:01:12"},     {S::k25, 25, 25, "00:00:01:12"},
               {S::k30, 30, 30, "00:00:01:15"},     {S::k30Drop, 31, 30, "00:00:01:15"},
               {S::k2997, 28, 30, "00:00:01:15"},   {S::k2997Drop, 29, 30, "00:00:01:15"}};
  const struct {
    const char* typed;
    const char* held;
  } typedRates[] = {{"0", "44100"},   {"4", "8000"},        {"7999", "8000"},       {"-5", "8000"},
                    {"8000", "8000"},  {"192000", "192000"}, {"300000", "192000"}, {"48000.7", "48000"}};
  for (int closeWith : {IDOK, IDCANCEL}) {
    GetProgramDefaults().smpteFrameRate = 24;
    std::vector<std::string> smpte, held;
    std::vector<int> codes, fps;
    bool rate48Checked = false;
    Drive([&](HWND dlg) {
      Type(dlg, S::kLengthMs, "1500");
      for (const auto& r : rates) {
        Click(dlg, r.id);
        smpte.push_back(Text(dlg, S::kLengthSmpte));
        fps.push_back(gen::SmpteDisplayFrameRate());
      }
      for (const auto& t : typedRates) {
        Type(dlg, S::kRate, t.typed);
        held.push_back(Text(dlg, S::kRate));
      }
      Click(dlg, S::k48000);
      rate48Checked = Checked(dlg, S::k48000) && Text(dlg, S::kRate) == "48000";
      Type(dlg, S::kLengthSamples, "2000000000");
      Click(dlg, closeWith);
    });
    CGeneratorSMPTE dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), closeWith);
    for (size_t i = 0; i < std::size(rates); ++i) {
      EXPECT_EQ(smpte[i], rates[i].smpte) << i;
      EXPECT_EQ(fps[i], rates[i].fps) << i;
    }
    for (size_t i = 0; i < std::size(typedRates); ++i) EXPECT_EQ(held[i], typedRates[i].held) << typedRates[i].typed;
    EXPECT_TRUE(rate48Checked);
    EXPECT_EQ(GetProgramDefaults().smpteFrameRate, 24);
    if (closeWith == IDOK) {
      EXPECT_EQ(GetSmpteGeneratorSettings().code, 29);
      EXPECT_EQ(GetSmpteGeneratorSettings().rate, 48000);
      EXPECT_FLOAT_EQ(GetSmpteGeneratorSettings().length, 1073741824.0f);
      GetSmpteGeneratorSettings() = SmpteGeneratorSettings{};
    } else {
      EXPECT_EQ(GetSmpteGeneratorSettings().code, 25);
      EXPECT_EQ(GetSmpteGeneratorSettings().rate, 44100);
    }
  }
}

// Each rate button of the SMPTE dialog sets its own rate and is the only
// one checked; a typed rate that is one of theirs checks its button.
TEST_F(GeneratorDialogs, EachSmpteRateButtonSetsItsRateAndAloneIsChecked) {
  const struct {
    int id;
    const char* rate;
  } buttons[] = {{S::k44100, "44100"}, {S::k48000, "48000"}, {S::k96000, "96000"}};
  std::vector<std::string> rates;
  std::vector<std::vector<bool>> checked;
  auto checks = [&](HWND dlg) {
    std::vector<bool> c;
    for (const auto& b : buttons) c.push_back(Checked(dlg, b.id));
    checked.push_back(c);
  };
  Drive([&](HWND dlg) {
    for (int round = 0; round < 2; ++round)
      for (const auto& b : buttons) {
        Click(dlg, b.id);
        rates.push_back(Text(dlg, S::kRate));
        checks(dlg);
      }
    for (const auto& b : buttons) {
      Type(dlg, S::kRate, b.rate);
      checks(dlg);
    }
    Type(dlg, S::kRate, "22050");
    checks(dlg);
    Click(dlg, IDOK);
  });
  CGeneratorSMPTE dialog(nullptr);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  ASSERT_EQ(rates.size(), 6u);
  ASSERT_EQ(checked.size(), 10u);
  for (size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    if (i < 6) {
      EXPECT_EQ(rates[i], buttons[i % 3].rate);
    }
    for (size_t b = 0; b < 3; ++b) EXPECT_EQ(checked[i][b], b == i % 3) << "button " << b;
  }
  EXPECT_EQ(checked[9], (std::vector<bool>{false, false, false})) << "22050 has no button";
  EXPECT_EQ(GetSmpteGeneratorSettings().rate, 22050);
  GetSmpteGeneratorSettings() = SmpteGeneratorSettings{};
}

// OK pressed from within a start field (Enter) takes what it holds, for
// each of the four fields.
TEST_F(GeneratorDialogs, OkTakesTheStartFieldTypedLastWhicheverItIs) {
  const struct {
    int id;
    int32_t rx::gen::SmpteTime::*field;
  } fields[] = {{S::kHours, &rx::gen::SmpteTime::hours},
                {S::kMinutes, &rx::gen::SmpteTime::minutes},
                {S::kSeconds, &rx::gen::SmpteTime::seconds},
                {S::kFrames, &rx::gen::SmpteTime::frames}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.id);
    GetSmpteGeneratorSettings() = SmpteGeneratorSettings{};
    Drive([&](HWND dlg) {
      Click(dlg, S::k25);
      SetDlgItemText(dlg, f.id, "7");
      Click(dlg, IDOK);
    });
    CGeneratorSMPTE dialog(nullptr);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(GetSmpteGeneratorSettings().start.*f.field, 7);
  }
  GetSmpteGeneratorSettings() = SmpteGeneratorSettings{};
}

// OK pressed from within a length field takes what it holds, for each of
// the three fields (at 44100 Hz and 25 frames a second); from within the
// rate field it holds the rate (the length stays ten minutes at 44100 Hz).
TEST_F(GeneratorDialogs, OkTakesTheLengthOrRateFieldTypedLast) {
  const struct {
    int id;
    const char* typed;
    float frames;
    int32_t rate;
  } fields[] = {{S::kLengthSamples, "88200", 88200.0f, 44100},
                {S::kLengthMs, "1500", 66150.0f, 44100},
                {S::kLengthSmpte, "00:00:03:00", 132300.0f, 44100},
                {S::kRate, "250000", 26460000.0f, 192000},
                {S::kRate, "5", 26460000.0f, 8000}};
  for (const auto& f : fields) {
    SCOPED_TRACE(testing::Message() << f.id << " " << f.typed);
    GetSmpteGeneratorSettings() = SmpteGeneratorSettings{};
    Drive([&](HWND dlg) {
      Click(dlg, S::k25);
      Click(dlg, S::k44100);
      SetDlgItemText(dlg, f.id, f.typed);
      Click(dlg, IDOK);
    });
    CGeneratorSMPTE dialog(nullptr);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(GetSmpteGeneratorSettings().length, f.frames);
    EXPECT_EQ(GetSmpteGeneratorSettings().rate, f.rate);
  }
  GetSmpteGeneratorSettings() = SmpteGeneratorSettings{};
}

// OK through the SMPTE command: a mono 16-bit hard-disk project at the
// rate holding the engine's time code; Break leaves nothing.
TEST_F(GeneratorDialogs, TheSmpteCommandMakesTheEnginesTimeCode) {
  const int waves = OpenWaves();
  Drive([&](HWND dlg) { Click(dlg, IDCANCEL); });
  EXPECT_EQ(::GenerateSmpteProject(nullptr), nullptr);
  guard_.reset();
  EXPECT_EQ(OpenWaves(), waves);
  Drive([&](HWND dlg) {
    Click(dlg, S::k30Drop);
    Type(dlg, S::kMinutes, "0");
    Type(dlg, S::kSeconds, "59");
    Type(dlg, S::kFrames, "20");
    Click(dlg, S::k48000);
    Type(dlg, S::kLengthMs, "1000");
    Click(dlg, IDOK);
  });
  const std::string path = Folder() + "ltc.wav";
  AnswerFile(path);
  ProjektInfo* made = ::GenerateSmpteProject(nullptr);
  guard_.reset();
  ASSERT_NE(made, nullptr);
  const SampleInfo* t = ListFirstAs<SampleInfo>(&made->pi_Samples);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(made->pi_Length, 48000);
  EXPECT_EQ(made->pi_Rate, 48000);
  EXPECT_EQ(t->si_Channels, 1);
  EXPECT_EQ(t->si_Width, 2);
  EXPECT_NE(t->si_Flags & kSiDisk, 0u);
  EXPECT_TRUE(std::filesystem::exists(path));
  const std::string reference = Folder() + "reference/";
  std::filesystem::create_directories(reference);
  ProjektInfo* engine = gen::GenerateSmpteProject(GetSmpteGeneratorSettings(), reference);
  ASSERT_NE(engine, nullptr);
  const std::vector<float> v = Values(made);
  EXPECT_EQ(v, Values(engine));
  EXPECT_EQ(v[0], -16384.0f);
  (void)CloseProjektAndFiles(engine);
}

}  // namespace
