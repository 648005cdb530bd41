// restorix's main frame with the engine's playback behind it, on the null
// device as on a machine without a sound card: the ini's transport words
// reach the transport, a short wave project plays to its end and the stop
// posted by the playback thread comes back through the frame; a dialog's
// unit refills through message 957 at the frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/playback_setup.h"
#include "engine/playback/transport.h"
#include "engine/recording/record_input.h"
#include "engine/recording/record_units.h"
#include "engine/storage/systembase.h"
#include "engine/tests/project_test_util.h"
#include "platform/audio/wave_device.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "engine/project/project_io.h"
#include "shell/services/applause_command.h"
#include "shell/services/document_commands.h"
#include "shell/services/main_frame.h"
#include "engine/core/runtime.h"
#include "shell/services/storage_colourwave.h"
#include "shell/view/load_commands.h"
#include "engine/storage/systembase.h"
#include "engine/project/projects.h"
#include "shell/tests/engine_run_guard.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

constexpr unsigned kFrameRes = 179;

int g_fills = 0;
int CountingFill(AudioOutUnit*, uint8_t* block, int bytes) {
  ++g_fills;
  std::memset(block, 0, bytes);
  return 1;
}

class MainFrameTest : public projecttest::ProjectTest {
  // What the settings read puts into the modules goes back for later tests.
  EngineRunGuard engineState_;

 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    // Every message the transport would show is written down instead.
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      shown_.push_back(q.text);
      return 1;
    });
    setenv("RX_AUDIO", "null", 1);
    audio::SetWaveDevices({});
    ini_ = rx::ScratchFolder() + "/rx-mainframe-" + std::to_string(getpid()) + ".ini";
    std::ofstream(ini_) << "[Factors]\nRamBuffer=1024\nBufferNumber=12\nFlags2=512\n";
    ReadTransportSettings(ini_);
    ui::dlg::ProgramModule().AddMenu(kFrameRes, {ui::dlg::MenuPopup("&File", {ui::dlg::MenuCommand(ID_APP_EXIT, "E&xit")})});
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(kFrameRes));
    frame_->ShowWindow(SW_SHOW);
    ASSERT_EQ(InitPlayback(), 1);
    Playback().spaceStarted = false;
  }
  void TearDown() override {
    ExitPlayback();
    if (frame_ != nullptr && IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ui::testing::Pump();
    ui::SetDialogAnswerer({});
    audio::SetWaveDevices({});
    unsetenv("RX_AUDIO");
    GetTransportSettings() = TransportSettings{};
    std::remove(ini_.c_str());
    ProjectTest::TearDown();
    EXPECT_TRUE(shown_.empty()) << shown_.front();
  }

  // Pumps the frame's queue until `done` or five seconds passed.
  template <typename Done>
  bool PumpUntil(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      ui::testing::Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  CMainFrame* frame_ = nullptr;
  std::string ini_;
  std::vector<std::string> shown_;
};

TEST_F(MainFrameTest, TheIniWordsReachTheTransport) {
  const TransportSettings& s = GetTransportSettings();
  EXPECT_EQ(s.ramBuffer, 1024);
  EXPECT_EQ(s.bufferNumber, 10);  // the ring holds at most 10
  EXPECT_EQ(s.flags2, 0x200u);
  EXPECT_EQ(s.testBuffer, TransportSettings{}.testBuffer);  // missing: the default
  EXPECT_EQ(SysBase->sb_WaveOutDevices, 2);  // the null device and the file output
}

TEST_F(MainFrameTest, AWaveProjectPlaysToItsEndAndTheFrameStopsTheTransport) {
  ui::testing::MessageSpy spy(frame_->m_hWnd);
  ProjektInfo* p = Wave("short", 8000, 44100, 16, kSiRam, 2);
  MySpace(p);
  ASSERT_EQ(Playback().playing.load(), 1);
  ASSERT_TRUE(PumpUntil([] { return Playback().playing.load() == 0; }));
  // The end came back through the frame as the stop command.
  int stops = 0;
  for (const MSG& m : spy.messages()) stops += m.message == WM_COMMAND && LOWORD(m.wParam) == kCmdStopPlay;
  EXPECT_GE(stops, 1);
  EXPECT_NE(OutputUnits()[0].state.load(), kUnitStarted);
}

TEST_F(MainFrameTest, ADialogUnitRefillsThroughTheFrameUntilTheStopCommand) {
  ui::testing::MessageSpy spy(frame_->m_hWnd);
  ProjektInfo* p = Wave("dialog", 44100, 44100, 16, kSiRam, 2);
  SetUnitFillRoutine(3, &CountingFill);
  g_fills = 0;
  PlayProjectDirect(p, 0, 3, 2, 0);
  const int preloaded = g_fills;
  ASSERT_TRUE(PumpUntil([&] { return g_fills >= preloaded + 4; }));
  EXPECT_GE(spy.Count(kMsgBufferDone), 4);
  frame_->PostMessage(WM_COMMAND, kCmdStopPlay, 0);
  ASSERT_TRUE(PumpUntil([] { return Playback().playing.load() == 0; }));
  SetUnitFillRoutine(3, nullptr);
}

// A device whose writes start to fail while it plays, for a project played
// through the playback thread and for a dialog's unit refilled at the
// frame: the play stops while the message is up (its box waits as the
// user reads, the frame's messages go on meanwhile), the user is told once,
// and once the device takes buffers again a new play plays.
TEST_F(MainFrameTest, ADeviceWhoseWritesFailStopsThePlaySaysSoOnceAndPlaysAgainOnceItRecovers) {
  auto faults = std::make_shared<audio::WaveFaults>();
  audio::SetWaveDevices({{audio::WithFaults(audio::MakeNullOutput(), faults)}, {audio::MakeNullInput()}});
  ProjektInfo* p = Wave("long", 10 * 44100, 44100, 16, kSiRam, 2);
  SetUnitFillRoutine(3, &CountingFill);
  struct Case {
    const char* what;
    std::function<void()> play;
  };
  const Case cases[] = {
      {"a project through the playback thread", [&] { MySpace(p); }},
      {"a dialog's unit at the frame", [&] { PlayProjectDirect(p, 0, 3, 2, 0); }},
  };
  auto plays = [&] {
    g_fills = 0;
    const int64_t from = OutputUnits()[0].playPosition.load();
    return PumpUntil([&] { return g_fills >= 4 || OutputUnits()[0].playPosition.load() > from + 4096; });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    faults->writesBeforeFailure = -1;
    c.play();
    ASSERT_EQ(Playback().playing.load(), 1);
    ASSERT_TRUE(plays());
    int open = 0, deepest = 0;
    std::vector<int> playingWhileShown;
    ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
      shown_.push_back(q.text);
      deepest = std::max(deepest, ++open);
      (void)PumpUntil([] { return Playback().playing.load() == 0; });
      playingWhileShown.push_back(Playback().playing.load());
      --open;
      return 1;
    });
    faults->writesBeforeFailure = 0;
    ASSERT_TRUE(PumpUntil([&] { return Playback().playing.load() == 0 && !shown_.empty(); }));
    ui::testing::Pump();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].rfind("Cannot waveOutWrite()", 0), 0u) << shown_[0];
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(playingWhileShown, std::vector<int>{0});
    EXPECT_EQ(OutputUnits()[0].queued.load(), 0);
    shown_.clear();

    faults->writesBeforeFailure = -1;
    // (A press of the space bar within 200 ms of the last start is its bounce.)
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    c.play();
    EXPECT_EQ(Playback().playing.load(), 1);
    EXPECT_TRUE(plays());
    EXPECT_TRUE(shown_.empty());
    StopPlayback(0x11);
    ASSERT_TRUE(PumpUntil([] { return Playback().playing.load() == 0; }));
  }
  SetUnitFillRoutine(3, nullptr);
}

// The document commands reach the active project through the frame: the
// colour display switches with 39829, and Remove applause on a wave
// project (no arrangement) does nothing.
TEST_F(MainFrameTest, TheFrameRoutesTheDocumentCommands) {
  ReadColourWaveformSetting();
  const bool before = IsColourWaveformOn();
  frame_->SendMessage(WM_COMMAND, kCmdColourWaveform, 0);
  EXPECT_EQ(IsColourWaveformOn(), !before);
  frame_->SendMessage(WM_COMMAND, kCmdColourWaveform, 0);
  EXPECT_EQ(IsColourWaveformOn(), before);
  ProjektInfo* p = Wave("not an arrangement", 1000, 44100, 16, kSiRam, 1);
  SetActiveProject(p);
  frame_->SendMessage(WM_COMMAND, kCmdRemoveApplause, 0);
  SetActiveProject(nullptr);
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]), nullptr);
}

// "Load project" runs in the main frame: the open projects go, and with
// the dialog cancelled one empty arrangement stands in their place.
TEST_F(MainFrameTest, LoadProjectClosesWhatIsOpenAndLeavesAnEmptyArrangementOnCancel) {
  ASSERT_NE(Wave("open before", 1000, 44100, 16, kSiRam, 1), nullptr);
  int dialogs = 0;
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    if (q.kind == ui::DialogQuestion::Kind::kFileOpen) {
      ++dialogs;
      return 0;
    }
    shown_.push_back(q.text);
    return q.text.find("was changed") != std::string::npos ? 2 : 1;
  });
  frame_->SendMessage(WM_COMMAND, kCmdLoadProject, 0);
  ui::testing::Pump();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(SysBase->sb_ProjektCount, 0);
  EXPECT_EQ(SysBase->sb_PLProjektCount, 1);
  CloseAllProjekte(0);
  ui::testing::Pump();
  shown_.clear();
}

// The heartbeat runs whether or not a project is open: with nothing open,
// and with the play flag up but no project behind it (a play being torn
// down), a tick neither follows a position nor shows anything.
TEST_F(MainFrameTest, TheHeartbeatTicksWithoutAProject) {
  ASSERT_EQ(GetPlaybackProject(), nullptr);
  RunHeartbeat(30);
  Playback().playing.store(1);
  Playback().autoStopPosition.store(-1);
  RunHeartbeat(60);
  RunHeartbeat(90);
  Playback().playing.store(0);
  EXPECT_EQ(GetPlaybackProject(), nullptr);
}

TEST_F(MainFrameTest, ARecordedSlotNobodyTakesGoesBackToItsUnit) {
  RecordUnit& u = RecordUnits()[0];
  ASSERT_EQ(AllocRecordFillSlots(&u, 2, 65536), 1);
  auto* device = reinterpret_cast<audio::WaveIn*>(&u);  // only compared, never called
  u.device = device;
  u.fillOffset[1] = -1;  // full, with the user-interface thread
  u.slotHeaders[1].flags = audio::kWhdrDone;
  frame_->PostMessage(kMsgRecordedBuffer, reinterpret_cast<WPARAM>(device), reinterpret_cast<LPARAM>(&u.slotHeaders[1]));
  ASSERT_TRUE(PumpUntil([&] { return u.fillOffset[1] == 0; }));
  EXPECT_EQ(u.slotHeaders[1].flags & (audio::kWhdrInQueue | audio::kWhdrDone), audio::kWhdrInQueue);
  // A header of no unit is left alone.
  audio::WaveHeader stray{};
  EXPECT_EQ(HandleRecordedBuffer(reinterpret_cast<uintptr_t>(device), reinterpret_cast<intptr_t>(&stray)), 0);
  u.device = nullptr;
  FreeRecordFillSlots(&u);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The frame's heartbeat clears a status pane 2000 ms after it was shown,
// and message 1145 with lParam 1 reaches the record-error display.
TEST_F(MainFrameTest, StatusPanesClearOnTheHeartbeatAndRecordErrorsReachTheirDisplay) {
  int errors = -1;
  SetRecordErrorDisplay([&](int count) { errors = count; });
  ::PostMessage(frame_->m_hWnd, kMsgMessageBoxRequest, 7, 1);
  ui::testing::Pump();
  EXPECT_EQ(errors, 7);
  SetRecordErrorDisplay({});

  CMainFrame::SetStatusText("Record Buf 2", 1);
  ui::testing::Pump();
  EXPECT_EQ(StatusPaneText(1), "Record Buf 2");
  ui::testing::Advance(1500);
  EXPECT_EQ(StatusPaneText(1), "Record Buf 2");
  ui::testing::Advance(600);
  EXPECT_EQ(StatusPaneText(1), "");
}

}  // namespace
}  // namespace rx
