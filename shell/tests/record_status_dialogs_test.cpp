// The record status window: the time left by disk, memory and the length
// limit, the stop when the time is used up, and a modeless window that
// closes without stopping.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_units.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/record_status_dialogs.h"
#include "engine/core/runtime.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

// Runs the record status window on a two-track project and checks what ends it: the length limit,
// a full disk, the file size limit or a cancel. g_diskFree feeds the space probe and is set before
// the window opens; tests then move recordedFrames by hand and call UpdateRecordStatus, so no
// audio is needed. RecordDiskFull tells a full disk from the other endings.
int64_t g_diskFree = 0;
int64_t DiskFree(const std::string&) { return g_diskFree; }

class RecordStatusTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    home_ = rx::ScratchFolder() + "/rx-i39a-recstatus-" + std::to_string(getpid());
    std::filesystem::create_directories(home_);
    setenv("RESTORIX_HOME", home_.c_str(), 1);
    GetRecordSpaceProbe().diskFreeBytes = &DiskFree;
    project_ = Arrangement("rec", 2, 44100);
    ASSERT_NE(project_, nullptr);
    RecordState().RecordDiskFull = 0;
  }
  void TearDown() override {
    ui::win::SetModalLoopHook({});
    // The probe, the limit flag and RecordDiskFull are program-wide and would reach later tests if
    // left set.
    GetRecordSpaceProbe() = RecordSpaceProbe{};
    SetRuntimeFlag(kRuntimeRecordLimit, false);
    RecordState().RecordDiskFull = 0;
    ProjectTest::TearDown();
    unsetenv("RESTORIX_HOME");
    std::filesystem::remove_all(home_);
  }
  // Runs the window; `act` gets it once it is up.
  int Run(std::function<void(CRecordMulti*, HWND)> act) {
    ui::win::SetModalLoopHook([act](HWND h) {
      CRecordMulti* w = GetRecordMultiWindow();
      if (w != nullptr) act(w, h);
      // Cancels a window that `act` left running, so a result of IDOK shows that the window ended
      // itself.
      if (IsWindow(h) && ui::win::IsInModalLoop(h)) SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    return RunRecordStatusDialog(project_);
  }
  // Tracks count from 0, and the project has two, so `index` must be 0 or 1.
  void Arm(int index, bool memory) {
    SampleInfo* t = ListFirstAs<SampleInfo>(&project_->pi_Samples);
    for (int i = 0; i < index; ++i) t = ListNextAs(t);
    t->si_MixFlags |= kTrackRecordArmed | (memory ? kTrackMemoryRecord : 0u);
  }
  std::string home_;
  ProjektInfo* project_ = nullptr;
};

TEST_F(RecordStatusTest, TheLimitStopsTheRecordingWhenItIsReached) {
  g_diskFree = int64_t{1} << 40;
  Arm(0, false);
  SetRuntimeFlag(kRuntimeRecordLimit, true);
  // 2000 ms at 44100 are 88200 frames. At 44100 frames one second is left, shown as 00:00:01:00;
  // at 88200 nothing is.
  RecordLengthLimitMs() = 2000;
  std::string leftBefore;
  const int result = Run([&](CRecordMulti* w, HWND h) {
    w->recordedFrames = 44100;  // one of two seconds
    w->UpdateRecordStatus();
    leftBefore = GetDlgItemString(h, 147);
    w->recordedFrames = 88200;
    w->UpdateRecordStatus();  // the limit: the window stops the recording
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(leftBefore, "00:00:01:00");
  EXPECT_EQ(RecordState().RecordDiskFull.load(), 0);
}

TEST_F(RecordStatusTest, AFullDiskEndsTheRecordingAndSaysSo) {
  g_diskFree = 0x1000000;  // only the reserve
  Arm(1, false);
  const int result = Run([&](CRecordMulti* w, HWND) { w->UpdateRecordStatus(); });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(RecordState().RecordDiskFull.load(), 1);
}

// The size limit of a record file ends the recording as the file limit,
// never as a full disk.
TEST_F(RecordStatusTest, TheFileSizeLimitEndsTheRecordingAsTheFileLimitNotAFullDisk) {
  g_diskFree = int64_t{1} << 40;
  Arm(0, false);
  int hd = 0;
  const int result = Run([&](CRecordMulti* w, HWND) {
    int ram = 0;
    w->GetRecordByteRates(&hd, &ram);
    // Puts the file at about 0x78000000 bytes: at 2 bytes a frame that would be 1006632960 frames.
    // The max avoids a division by zero when no rate came back, which the check on hd then
    // reports.
    w->recordedFrames = 0x78000000 / std::max(hd, 1);
    w->UpdateRecordStatus();
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_GT(hd, 0);
  EXPECT_EQ(RecordState().RecordDiskFull.load(), 0) << "reported as a full disk";
  bool told = false;
  for (const std::string& m : Messages()) told = told || m.find("cannot exceed 2 Gigabytes") != std::string::npos;
  EXPECT_TRUE(told);
}

TEST_F(RecordStatusTest, WithoutDiskOrMemoryTracksTheSpaceShowsMegabytes) {
  // The 0x1000000 bytes are held back as a reserve, so the window shows just the 100 MB above
  // them.
  g_diskFree = 0x1000000 + 100 * 1024 * 1024;
  std::string space;
  // Starting at -1 shows that both rates are really written as 0.
  int hd = -1, ram = -1;
  const int result = Run([&](CRecordMulti* w, HWND h) {
    space = GetDlgItemString(h, 225);
    w->GetRecordByteRates(&hd, &ram);
    SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(hd, 0);
  EXPECT_EQ(ram, 0);
  // One leading character, which is not checked, plus the eight of ": 100 MB"; the size check also
  // keeps substr within the text.
  ASSERT_GE(space.size(), 9u);
  EXPECT_EQ(space.substr(1), ": 100 MB");
}

TEST_F(RecordStatusTest, ByteRatesCountStereoTracksTwiceAndKeepMemoryApart) {
  Arm(0, false);
  Arm(1, true);
  ListFirstAs<SampleInfo>(&project_->pi_Samples)->si_InputMode = kInputStereo;
  // The rates need only the project, so the window is never opened.
  CRecordMulti window(nullptr);
  window.project = project_;
  int hd = 0, ram = 0;
  window.GetRecordByteRates(&hd, &ram);
  // Two channels of 2 bytes for the first track. The second records to memory, so its 2 bytes
  // appear in ram alone.
  EXPECT_EQ(hd, 4);  // 16-bit stereo
  EXPECT_EQ(ram, 2);
  // 3661 s are 1 h, 1 min and 1 s. The 22050 samples left are 12.5 frames of 1764, cut to 12.
  EXPECT_EQ(RecordTimeText(44100 * 3661 + 22050, 44100), "01:01:01:12");
}

}  // namespace
}  // namespace rx
