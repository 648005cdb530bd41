// The CD burn settings and the extended record options offscreen, and the
// time texts their edits use.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/playback/transport.h"
#include "engine/recording/record_units.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/profile.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "shell/services/record_options.h"
#include "engine/services/settings_flags.h"
#include "engine/core/time_texts.h"

namespace rx {
namespace {

// Drives the CD burn dialog and the extended record options with window messages inside an
// offscreen modal loop, then checks the result codes, public fields and settings words they leave.
// The fixture points RESTORIX_HOME at a scratch folder with its own ini, and Run acts on a dialog
// while DoModal blocks. Question texts land in shown_, so a test can tell a refusal from a silent
// close. The TimeTexts cases need no window: they check formatters and parsers against fixed
// numbers, with -1 as the time parsers' refusal and the 64-bit limits as the place where large
// values stop.
class RecordOptionsTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    // The process id keeps test processes running at the same time out of each other's folder.
    home_ = std::filesystem::temp_directory_path() / ("rx-recopt-" + std::to_string(getpid()));
    std::filesystem::create_directories(home_);
    setenv("RESTORIX_HOME", home_.c_str(), 1);
    // The temporary stream closes at the end of this statement, so the ini is complete on disk
    // before the profile cache is dropped and anything reads it.
    std::ofstream(home_ / "restorix.ini") << "[Setup]\nOldCDBurnSpeed=1\n";
    platform::ClearProfileCache();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    // Each question is answered with 1 and its text kept. The lambda holds `this`, so TearDown has
    // to replace it before the fixture is destroyed.
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      shown_.push_back(q.text);
      return 1;
    });
  }
  void TearDown() override {
    ui::win::SetModalLoopHook({});
    ui::testing::DestroyAllWindows();
    ui::SetDialogAnswerer({});
    ProjectTest::TearDown();
    platform::ClearProfileCache();
    unsetenv("RESTORIX_HOME");
    std::filesystem::remove_all(home_);
  }
  // Runs `act` in the first modal loop of `dialog`; a dialog still open
  // afterwards is cancelled and `stayedOpen` set.
  INT_PTR Run(CDialog& dialog, const std::function<void(HWND)>& act) {
    bool first = true;
    // The hook also runs for modal loops of other windows, such as a message box opened by the
    // dialog, hence the handle check. `first` is cleared before `act` so that a loop started from
    // within `act` cannot run it again.
    ui::win::SetModalLoopHook([&](HWND h) {
      if (!first || h != dialog.GetSafeHwnd()) return;
      first = false;
      act(h);
      // An accepted IDOK has already ended the loop here. Only a dialog that refused is still in
      // it, and without the cancel DoModal would not return.
      if (IsWindow(h) && ui::win::IsInModalLoop(h)) {
        // Run only ever sets this flag; a test that runs several dialogs has to reset it itself.
        stayedOpen_ = true;
        ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
      }
    });
    const INT_PTR r = dialog.DoModal();
    // The hook refers to this call's locals, so it must not outlive the call.
    ui::win::SetModalLoopHook({});
    return r;
  }
  static bool Enabled(HWND h, int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }
  static bool Checked(HWND h, int id) { return IsDlgButtonChecked(h, id) == BST_CHECKED; }

  std::filesystem::path home_;
  std::vector<std::string> shown_;
  bool stayedOpen_ = false;
};

TEST_F(RecordOptionsTest, BurnSpeedFollowsTheDriveAndThePlaybackLoad) {
  CdWriterDevice writer;
  writer.hasInfo = true;
  // 600 / 75 = 8, the highestSpeed expected below.
  writer.info.maxWriteRate = 75 * 8;
  writer.info.speedMask = 0x2 | 0x80;  // 2X and 8X
  writer.info.flags = 0x2;
  CdBurnJob job;
  job.loadPercent = 30;
  CRecOpt dlg(nullptr, ~0ull, &writer, false, nullptr, job);
  std::vector<std::string> items;
  // Each flag starts as the opposite of what is expected, so the checks fail if the callback did
  // not run.
  bool oneX = true, twoX = false, fourX = true, twoChecked = false;
  const INT_PTR r = Run(dlg, [&](HWND h) {
    HWND list = GetDlgItem(h, 962);
    const auto n = ::SendMessage(list, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char text[32] = {};
      ::SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    oneX = Enabled(h, 4019);
    twoX = Enabled(h, 4020);
    fourX = Enabled(h, 4021);
    twoChecked = Checked(h, 4020);
    ::SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(r, IDOK);
  // The drive could do 8, yet with this load the dialog settles on 2.
  EXPECT_EQ(dlg.speed, 2);
  EXPECT_EQ(dlg.highestSpeed, 8);
  EXPECT_TRUE(twoChecked);
  EXPECT_FALSE(oneX);
  EXPECT_TRUE(twoX);
  EXPECT_FALSE(fourX);
  // The speeds 1, 2 and 4 have buttons of their own; 8 is found in the list instead.
  EXPECT_EQ(items, (std::vector<std::string>{"8 x"}));
  EXPECT_EQ(dlg.copies, 1);
  EXPECT_FALSE(stayedOpen_);
}

TEST_F(RecordOptionsTest, CopiesOutsideOneToHundredAreRefused) {
  CdWriterDevice writer;
  writer.hasInfo = true;
  writer.info.maxWriteRate = 75 * 4;
  // Bit n stands for speed n + 1, as in the mask 0x2 | 0x80 for 2X and 8X: 0xB has bits 0, 1 and
  // 3, so 1X, 2X and 4X.
  writer.info.speedMask = 0xB;
  writer.info.flags = 0x2;
  struct Case {
    const char* typed;
    bool accepted;
  };
  // Both ends of the range 1 to 100 and the first value outside each.
  for (const Case c : {Case{"0", false}, Case{"101", false}, Case{"100", true}, Case{"1", true}}) {
    SCOPED_TRACE(c.typed);
    stayedOpen_ = false;
    shown_.clear();
    CRecOpt dlg(nullptr, ~0ull, &writer, false, nullptr, CdBurnJob{0, 10});
    const INT_PTR r = Run(dlg, [&](HWND h) {
      SetDlgItemText(h, 1043, c.typed);
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(r == IDOK, c.accepted);
    // A refused count leaves the dialog open after IDOK; Run then cancels it, which is why the
    // result is not IDOK either.
    EXPECT_EQ(stayedOpen_, !c.accepted);
    EXPECT_EQ(shown_.empty(), c.accepted) << "the refusal is told";
    if (c.accepted) {
      EXPECT_EQ(dlg.copies, std::atoi(c.typed));
    }
  }
}

TEST_F(RecordOptionsTest, NoWriterLeavesOnlyCancel) {
  CRecOpt dlg(nullptr, ~0ull, nullptr, false, nullptr, CdBurnJob{});
  bool burn = true;
  const INT_PTR r = Run(dlg, [&](HWND h) {
    // The button is disabled, but the next line sends IDOK straight to the dialog, so the handler
    // itself must also refuse to finish with it.
    burn = Enabled(h, IDOK);
    ::SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_FALSE(burn);
  EXPECT_NE(r, IDOK);
}

TEST_F(RecordOptionsTest, ExtendedOptionsStoreEveryBoxInverted) {
  SetSettingsFlags(7, 0x4);       // 4125 inverted: shown clear
  // 3993 works the plain way round, unlike 4125: the set bit shows it checked, and unchecking it
  // clears the bit.
  SetSettingsFlags(5, 0x80000000u);
  CExtendedRecordOptions dlg(nullptr);
  RegisterRecordOptionTemplates();
  bool shown4125 = true, shown3993 = false, hidden4127 = false;
  Run(dlg, [&](HWND h) {
    shown4125 = Checked(h, 4125);
    shown3993 = Checked(h, 3993);
    hidden4127 = !IsWindowVisible(GetDlgItem(h, 4127));
    CheckDlgButton(h, 4125, BST_CHECKED);
    CheckDlgButton(h, 3993, BST_UNCHECKED);
    CheckDlgButton(h, 3994, BST_CHECKED);  // inverted: clears Flags8 0x8000
    ::SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_FALSE(shown4125);
  EXPECT_TRUE(shown3993);
  EXPECT_TRUE(hidden4127);
  EXPECT_EQ(GetSettingsFlags(7) & 0x4, 0u);
  EXPECT_EQ(GetSettingsFlags(5) & 0x80000000u, 0u);
  EXPECT_EQ(GetSettingsFlags(8) & 0x8000, 0u);
  EXPECT_EQ(GetSettingsFlags(5) & 0x20000, 0u) << "4123 shown checked for its clear bit and left so";
}

// A flag word set by a dialog reaches the transport's copy at once, which
// playback and the meters read: the ini alone left them on the start-up
// value until the program started again.
TEST_F(RecordOptionsTest, AFlagWordSetHereReachesTheTransportsCopy) {
  struct Case {
    int word;
    // A member pointer lets one loop check all six words against their fields.
    uint32_t TransportSettings::*field;
  };
  const Case cases[] = {{1, &TransportSettings::flags},  {2, &TransportSettings::flags2},
                        {3, &TransportSettings::flags3}, {4, &TransportSettings::flags4},
                        {5, &TransportSettings::flags5}, {6, &TransportSettings::flags6}};
  TransportSettings& t = GetTransportSettings();
  // The settings are one shared object, held here by reference; this copy puts them back at the
  // end.
  const TransportSettings before = t;
  for (const Case& c : cases) {
    SetSettingsFlags(c.word, 0);
    // Makes the copy differ from the stored word, which is 0. Setting 0x8 must then give 0x8; a
    // result of 0x9 would mean the bit was added to the stale copy.
    t.*c.field = 0x1;
    SetSettingsFlagBits(c.word, 0x8, true);
    EXPECT_EQ(t.*c.field, 0x8u) << c.word << ": the settings' word, not the old copy's bits";
    SetSettingsFlagBits(c.word, 0x8, false);
    EXPECT_EQ(t.*c.field, 0u) << c.word;
  }
  const TransportSettings kept = t;
  SetSettingsFlags(7, 0xFFFFFFFFu);  // no transport copy of the seventh word
  EXPECT_EQ(t.flags6, kept.flags6);
  EXPECT_EQ(t.flags, kept.flags);
  t = before;
}

// "Recording finished": kept without asking when told so; Cancel asks
// whether to delete, and Cancel there brings the dialog back.
TEST_F(RecordOptionsTest, AskKeepRecordingShowsErrorsAndComesBackAfterCancel) {
  EXPECT_EQ(AskKeepRecording(nullptr, false), 1) << "no new target: nothing to ask";
  // The same bit that box 4125 edits in the extended options. With it set the answer is 1, keep,
  // without a dialog.
  SetSettingsFlags(7, 0x4);
  EXPECT_EQ(AskKeepRecording(nullptr, true), 1);
  SetSettingsFlags(7, 0);

  // A used target and two error markers on the first unit supply the "2 Record Errors" of the text
  // checked below.
  RecordUnits()[0].targets[0].used = 1;
  RecordUnits()[0].errorMarkerNumber = 2;
  std::vector<int> requesterAnswers = {1, 0};  // Cancel, then "Delete Audio"
  std::vector<std::string> asked;
  // The fixture's answerer returns 1 each time, which would bring the dialog back without end.
  // This one runs out of answers and then gives 0.
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    asked.push_back(q.text);
    if (q.kind != ui::DialogQuestion::Kind::kRequester || requesterAnswers.empty()) return 0;
    const int a = requesterAnswers.front();
    requesterAnswers.erase(requesterAnswers.begin());
    return a;
  });
  std::vector<std::string> lines;
  int loops = 0;
  ui::win::SetModalLoopHook([&](HWND h) {
    ++loops;
    lines.push_back(GetDlgItemString(h, 288));
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  // First round: the dialog is cancelled, the requester answers 1, and the dialog returns. Second
  // round: cancelled again, the requester answers 0, and the call returns 0 for delete.
  EXPECT_EQ(AskKeepRecording(nullptr, true), 0);
  ui::win::SetModalLoopHook({});
  EXPECT_EQ(loops, 2) << "the dialog came back once";
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "2 Record Errors occurred. \nContinue ?");
  EXPECT_EQ(asked, (std::vector<std::string>{"Would you delete the recorded audio material ?",
                                             "Would you delete the recorded audio material ?"}));
  EXPECT_EQ(RecordState().KeepTrackDialogOpen.load(), 0);
  // The record units are shared across tests, so the first one is put back as it was.
  RecordUnits()[0].targets[0] = RecordTarget{};
  RecordUnits()[0].errorMarkerNumber = 0;
}

TEST(TimeTexts, FormatsAndParses) {
  // 3723456 ms is 1 h, 2 min, 3 s and 456 ms. The second argument picks whole seconds (1), tenths
  // (3) or milliseconds (0); tenths are cut, not rounded, so .456 gives .4.
  EXPECT_EQ(FormatMsTime(3723456, 1), "01:02:03");
  EXPECT_EQ(FormatMsTime(3723456, 3), "01:02:03.4");
  EXPECT_EQ(FormatMsTime(3723456, 0), "01:02:03.456");
  EXPECT_EQ(FormatMsTime(-5, 1), "00:00:00");
  // 25 frames a second make a frame 1764 samples, and three of them give the final 03.
  EXPECT_EQ(FormatSmpte(44100, 44100 * 61 + 44100 / 25 * 3), "00:01:01:03");
  struct Case {
    const char* text;
    int64_t ms;
  };
  // Fields count from the right, so "5" is seconds and "1:05" is 60 + 5 seconds. An empty field or
  // a letter refuses the whole text.
  for (const Case c : {Case{"5", 5000}, Case{"1:05", 65000}, Case{"01:02:03.4", 3723400}, Case{"0.5", 500},
                       Case{"", -1}, Case{"1:x", -1}, Case{"1::2", -1}}) {
    EXPECT_EQ(ParseMsTime(c.text), c.ms) << c.text;
  }
  EXPECT_EQ(ParseSmpte(44100, "00:01:01:03"), 44100 * 61 + 44100 * 3 / 25);
  // Frames run from 0 to 24; 25 would already be the next second.
  EXPECT_EQ(ParseSmpte(44100, "00:00:00:25"), -1);
  // Two fields are hours and minutes here, where ParseMsTime reads minutes and seconds.
  EXPECT_EQ(ParseTimeOfDay("7:30"), 7 * 3600 + 30 * 60);
  EXPECT_EQ(ParseTimeOfDay("23:59:59"), 86399);
  EXPECT_EQ(ParseTimeOfDay("24:00"), -1);
}

// The four position formats on a project's rate, frame rate, tempo and
// signature: positions count bars and beats from 1, lengths from 0.
TEST(TimeTexts, PositionsInTheProjectsUnits) {
  ProjektInfo p{};
  p.pi_Rate = 48000;
  p.pi_Tempo = 90.0;       // a quarter is 32000 samples
  p.pi_TimeSigNum = 3;
  p.pi_TimeSigDen = 4;
  p.pi_TicksPerQuarter = 480;
  p.pi_TimeUnit = 14;      // 30 frames a second
  // A 3/4 bar is 96000 samples. 128000 is one bar and one beat, so position 002:02; 144000 as a
  // length is one bar, one beat and half a quarter, 240 of 480 ticks.
  struct Bars {
    int64_t samples;
    bool length;
    const char* text;
  } bars[] = {{0, false, "001:01:000"},        {0, true, "000:00:000"},
              {32000 * 4, false, "002:02:000"}, {32000 * 4 + 16000, true, "001:01:240"}};
  for (const Bars& b : bars) {
    EXPECT_EQ(FormatBarsBeats(&p, b.samples, b.length), b.text);
    EXPECT_EQ(ParseBarsBeats(&p, b.text, b.length), b.samples) << b.text;
  }
  EXPECT_EQ(ParseBarsBeats(&p, "2", false), 32000 * 3);  // fields left out: the bar's first beat
  EXPECT_EQ(ParseBarsBeats(&p, "001:04:000", false), -1);  // 3/4 has three beats
  EXPECT_EQ(ParseBarsBeats(&p, "000:01:000", false), -1);  // positions start at bar 1
  EXPECT_EQ(FormatTimeCode(&p, 48000 * 61 + 1600 * 3, false), "00:01:01:03");
  EXPECT_EQ(ParseSmpte(&p, "00:01:01:03", false), 48000 * 61 + 1600 * 3);
  // With the last argument true a minus sign is accepted and the result is negative.
  EXPECT_EQ(ParseSmpte(&p, "-00:00:01:00", true), -48000);
  EXPECT_EQ(ParseSmpte(&p, "00:00:00:30", false), -1);  // 30 frames make a second
  EXPECT_EQ(FormatSamplesAsMs(&p, 48000 * 12), "12.000");
  EXPECT_EQ(FormatSamplesAsMs(&p, 24), "1");  // half a millisecond rounds up
  // The point groups thousands and is no decimal point: 1500 ms at 48 samples each are 72000.
  EXPECT_EQ(ParseMsToSamples(&p, "1.500"), 72000);
  EXPECT_EQ(ParseMsToSamples(&p, "ms"), -1);
  EXPECT_EQ(ParseNumber64("1.234.567"), 1234567);
  EXPECT_EQ(ParseNumber64(" -42 samples"), -42);
  EXPECT_GT(ParseNumber64("99999999999999999999999"), 0);  // more digits than 64 bits: never wraps
}

// Milliseconds and samples at a project's rate round to the nearest and
// stop at the 64-bit limits.
TEST(TimeTexts, MillisecondsAndSamplesRoundAtTheProjectsRate) {
  // At 44100 a millisecond is 44.1 samples, so 22 rounds to 0 and 23 to 1, and -23 mirrors that.
  // Rate 0 counts as 44100, and the last case would overflow when multiplied by 1000.
  struct Case {
    int rate;
    int64_t samples, ms;  // samples -> ms
  } cases[] = {{44100, 4410, 100}, {44100, 22, 0}, {44100, 23, 1}, {44100, -23, -1},
               {48000, 24, 1},     {0, 44100, 1000}, {8000, int64_t{8000} * 1000000, 1000000000},
               {1, INT64_MIN, INT64_MIN}};
  for (const Case& c : cases) {
    ProjektInfo p{};
    p.pi_Rate = c.rate;
    EXPECT_EQ(SamplesToMs(&p, c.samples), c.ms) << c.rate << " " << c.samples;
  }
  ProjektInfo p{};
  p.pi_Rate = 44100;
  EXPECT_EQ(MsToSamples(&p, 100), 4410);
  EXPECT_EQ(MsToSamples(&p, 1), 44);  // 44.1 rounds down
  p.pi_Rate = 22050;
  EXPECT_EQ(MsToSamples(&p, 1), 22);  // 22.05
  p.pi_Rate = 11025;
  EXPECT_EQ(MsToSamples(&p, 2), 22);  // 22.05
  p.pi_Rate = 96000;
  EXPECT_EQ(MsToSamples(&p, INT64_MAX / 10), INT64_MAX);
  // Without a project the rate is 44100.
  EXPECT_EQ(MsToSamples(nullptr, 1000), 44100);
}

// Text typed by a hostile hand and the meters of a damaged project: a
// number beyond 64 bits is the largest one, never a negative or a cut one.
TEST(TimeTexts, HostileTextsAndOddMetersStayInside64Bits) {
  // Besides a common meter these are extremes: a huge bar, a quarter far shorter than one sample,
  // and zero tempo, signature and ticks, which must not end in a division by zero.
  struct Meter {
    double tempo;
    int num, den, ticks;
  } meters[] = {{120.0, 4, 4, 384}, {1.0, 1000000, 1, 384}, {1e9, 1, 1000000, 1}, {7.3, 7, 8, 0}, {0.0, 0, 0, 0}};
  for (const Meter& m : meters) {
    SCOPED_TRACE(m.tempo);
    ProjektInfo p{};
    p.pi_Rate = 44100;
    p.pi_Tempo = m.tempo;
    p.pi_TimeSigNum = m.num;
    p.pi_TimeSigDen = m.den;
    p.pi_TicksPerQuarter = m.ticks;
    // The second number is 2^64 - 1, which would turn into -1 if cut to a signed 64-bit value; the
    // third is INT64_MAX itself.
    for (const char* huge : {"99999999999999999999", "18446744073709551615", "9223372036854775807"}) {
      EXPECT_EQ(ParseNumber64(huge), INT64_MAX) << huge;
      EXPECT_EQ(ParseMsToSamples(&p, huge), INT64_MAX) << huge;
    }
    // Must lie below -1, as -1 would read as a refused text.
    EXPECT_LT(ParseMsToSamples(&p, "-99999999999999999999"), -1);
    EXPECT_GE(ParseBarsBeats(&p, "999999999:1:0", false), 0);
    for (const char* bad : {"", "-", ":", "1::2", "1:2:3:4:5", "x", "99:99:99:99"}) {
      EXPECT_EQ(ParseSmpte(&p, bad, false), -1) << bad;
    }
    // INT64_MIN has no positive counterpart, so a formatter cannot simply negate it.
    for (int64_t v : {int64_t{0}, int64_t{-1}, INT64_MAX, INT64_MIN, int64_t{1} << 50}) {
      EXPECT_FALSE(FormatBarsBeats(&p, v, false).empty());
      EXPECT_FALSE(FormatTimeCode(&p, v, true).empty());
      EXPECT_FALSE(FormatSamplesAsMs(&p, v).empty());
    }
  }
  // The negative stop is -INT64_MAX, one above INT64_MIN, so the result can still be negated.
  EXPECT_EQ(ParseNumber64("-99999999999999999999"), -INT64_MAX);
  // The time edits' millisecond unit: the longest time they read.
  EXPECT_EQ(MsToSamplesAtRate(192000, ParseMsTime("999999999:59:59.999")), INT64_MAX);
  EXPECT_EQ(MsToSamplesAtRate(44100, 1500), 66150);
  EXPECT_EQ(SamplesToMsAtRate(44100, 66150), 1500);
  EXPECT_EQ(SamplesToMsAtRate(44100, -66151), -1500);
  EXPECT_EQ(SamplesToMsAtRate(8, INT64_MAX), INT64_MAX);
  // Whole seconds and the remainder are converted apart, because INT64_MAX * 1000 would overflow
  // before the division.
  EXPECT_EQ(SamplesToMsAtRate(44100, INT64_MAX), INT64_MAX / 44100 * 1000 + INT64_MAX % 44100 * 1000 / 44100);
}

}  // namespace
}  // namespace rx
