// The strip silence dialog driven offscreen: thresholds taken in order,
// the minimum length through its time field, the settings written when the
// dialog goes, and the command cutting a quiet middle out of an object.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/edit/arr_objects.h"
#include "engine/edit/silence_strip.h"
#include "engine/project/overview.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/editdialogs/strip_silence_dialog.h"
#include "shell/settings/ini_access.h"
#include "shell/tests/modal_dialog_drive.h"

namespace rx {
namespace {

using dialogtest::Drive;

// Runs the strip silence command against a dialog that a callback fills in and closes, then
// compares the command's return value, the ini entries and the objects on the track. A test hands
// Drive its callback first and calls RunStripSilenceCommand after it, so the strings captured
// inside the callback can only be checked once the command has returned. The settings behind
// GetStripSilenceSettings outlive a single test, which is why the fixture resets them.
class StripSilenceDialogTest : public projecttest::ProjectTest {
 protected:
  void TearDown() override {
    // The callbacks capture a test's locals by reference, so no hook may stay installed once the
    // test body has ended.
    ui::win::SetModalLoopHook({});
    GetStripSilenceSettings() = StripSilenceSettings{};
    ProjectTest::TearDown();
  }
};

TEST_F(StripSilenceDialogTest, ThresholdsAreTakenInOrderAndStoredWhenTheDialogGoes) {
  WriteIniDouble("StripSilence", "SilenceThreshold", -60.0);
  WriteIniDouble("StripSilence", "SignalThreshold", -50.0);
  WriteIniInt("StripSilence", "MinLengthMillis", 100);
  ProjektInfo* vip = Arrangement("strip.VIP", 1);
  std::string shownSilence, shownSignal;
  Drive([&](HWND h) {
    shownSilence = GetDlgItemString(h, 277);
    shownSignal = GetDlgItemString(h, 278);
    // The silence threshold stays at -60, so -70 would put the signal threshold below it; the
    // stored value is expected to remain -50.
    SetDlgItemText(h, 278, "-70");  // under the silence threshold: not taken
    SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(RunStripSilenceCommand(vip), 0);  // no object selected: nothing split
  EXPECT_EQ(shownSilence, "-60.0");
  EXPECT_EQ(shownSignal, "-50.0");
  EXPECT_DOUBLE_EQ(ReadIniDouble("StripSilence", "SignalThreshold", 0), -50.0);
  Drive([&](HWND h) {
    SetDlgItemText(h, 277, "-45");
    SetDlgItemText(h, 278, "-40");
    SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunStripSilenceCommand(vip), 0);
  EXPECT_DOUBLE_EQ(ReadIniDouble("StripSilence", "SilenceThreshold", 0), -60.0);  // Cancel takes nothing
  EXPECT_EQ(ReadIniInt("StripSilence", "MinLengthMillis", 0), 100);
}

// What OK takes is written as the dialog goes, and the next opening shows
// it: both thresholds, the silence one the higher of the two allowed.
TEST_F(StripSilenceDialogTest, WhatOkTakesIsWrittenAndShownAtTheNextOpening) {
  WriteIniDouble("StripSilence", "SilenceThreshold", -60.0);
  WriteIniDouble("StripSilence", "SignalThreshold", -50.0);
  ProjektInfo* vip = Arrangement("strip-ok.VIP", 1);
  // In the first case -45 lies above the signal threshold of -50 stored before, yet it must be
  // taken, because -40 arrives with the same OK. The second case starts from what the first one
  // stored.
  const struct Case {
    const char* silence;
    const char* signal;
    double storedSilence, storedSignal;
  } cases[] = {{"-45", "-40", -45.0, -40.0}, {"-70", "-30", -70.0, -30.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.silence);
    Drive([&](HWND h) {
      SetDlgItemText(h, 277, c.silence);
      SetDlgItemText(h, 278, c.signal);
      SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunStripSilenceCommand(vip), 0);
    EXPECT_DOUBLE_EQ(ReadIniDouble("StripSilence", "SilenceThreshold", 0), c.storedSilence);
    EXPECT_DOUBLE_EQ(ReadIniDouble("StripSilence", "SignalThreshold", 0), c.storedSignal);
    std::string shownSilence, shownSignal;
    Drive([&](HWND h) {
      shownSilence = GetDlgItemString(h, 277);
      shownSignal = GetDlgItemString(h, 278);
      SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    // This second run ends in Cancel, so it only reads back what the OK before it stored.
    EXPECT_EQ(RunStripSilenceCommand(vip), 0);
    char silence[32], signal[32];
    std::snprintf(silence, sizeof silence, "%.1f", c.storedSilence);
    std::snprintf(signal, sizeof signal, "%.1f", c.storedSignal);
    EXPECT_EQ(shownSilence, silence);
    EXPECT_EQ(shownSignal, signal);
  }
}

TEST_F(StripSilenceDialogTest, TheCommandCutsTheQuietMiddleOutOfAnObject) {
  ProjektInfo* song = Wave("quietmiddle", 6 * 44100);
  std::vector<double> v(6 * 44100);
  // Six seconds: a square wave that changes sign every 22 samples, with zeros from 2 s up to, but
  // not including, 4 s.
  for (size_t i = 0; i < v.size(); ++i) v[i] = (i >= 2 * 44100 && i < 4 * 44100) ? 0 : ((i / 22) % 2 ? 8000 : -8000);
  SampleInfo* s = GetProjektSample(song, 0);
  edittest::WriteValues(s, v);
  // Built after the values are written, so that the peaks describe this signal over its whole
  // length.
  BuildPeakSample(s, 0, s->si_Size, 0, nullptr, 0);
  ProjektInfo* vip = Arrangement("strip2.VIP", 1, 44100, 10 * 44100);
  ASSERT_NE(edittest::PlaceObject(vip, song, 0, 0, 0, 6 * 44100, true), nullptr);
  const int undoBefore = vip->pi_UndoCount;
  // Nothing is typed, so OK takes the values the dialog opened with.
  Drive([&](HWND h) { SendMessage(h, WM_COMMAND, IDOK, 0); });
  // Two cuts, at the start and the end of the quiet stretch, make three objects out of one.
  EXPECT_EQ(RunStripSilenceCommand(vip), 2);
  const auto objects = edittest::TrackObjects(vip, 0);
  ASSERT_EQ(objects.size(), 3u);
  // The quiet piece stays on the track as the middle object and is the one left selected.
  EXPECT_TRUE(objects[1]->ple_Flags & kObjFlagSelected);
  EXPECT_FALSE(objects[0]->ple_Flags & kObjFlagSelected);
  EXPECT_GT(vip->pi_UndoCount, undoBefore);
}

}  // namespace
}  // namespace rx
