// The chain editor of a real-time slot: its "&Test" is the space bar of the
// project that plays, so that the slot is heard in the project's own play
// while it is edited; its "&Help" and the application's Help while it has
// the focus ask for the editor's topic.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/transport.h"
#include "engine/project/project_io.h"
#include "engine/storage/systembase.h"
#include "engine/tests/project_test_util.h"
#include "io/plugins/plugin_chain_editor.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/vst/vst_plugin_list.h"
#include "platform/audio/wave_device.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

std::atomic<uint32_t> g_now{1000};
uint32_t FakeTime() { return g_now.load(); }

class RealTimeChainEditor : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    bridge_->bridge.SetHasMainWindow(true);
    audio::NullDeviceOptions o;
    o.pacing = audio::WavePacing::kManual;
    o.clock = clock_;
    audio::SetWaveDevices({{audio::MakeNullOutput(o)}, {audio::MakeNullInput(o)}});
    SysBase->sb_WaveOutDevices = 1;
    GetTransportSettings() = TransportSettings{};
    GetTransportSettings().flags2 = 0x200;
    audio::SetTimeSource(&FakeTime);
    PlaybackGlobals& g = Playback();
    g.ftil = 0;
    g.playing = 0;
    g.spaceStarted = false;
  }
  void TearDown() override {
    StopPlayback(0x3);
    ResetAllAudioOutUnits(nullptr);
    CloseAllAudioOutUnits();
    StopPlaybackThread();
    audio::SetTimeSource(nullptr);
    audio::SetWaveDevices({});
    GetTransportSettings() = TransportSettings{};
    // The editor built the program's plug-in list; the next test names a
    // folder of its own.
    GetVstPluginList().Free();
    ProjectTest::TearDown();
  }
  // Runs a real-time slot's editor; `inEditor` acts in it before Cancel.
  void Run(const std::function<void(HWND)>& inEditor) {
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          inEditor(dlg);
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        5000);
    (void)RunPluginChainEditor(&table_, true, "Plug-ins - Track 1", " - Track 1", nullptr);
    EXPECT_EQ(guard.loopsStarted(), 1);
  }
  static void Press(HWND dlg, int id) {
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  }
  std::shared_ptr<audio::ManualWaveClock> clock_ = std::make_shared<audio::ManualWaveClock>();
  PluginSlotTable* table_ = nullptr;
};

// Test stands where the destructive editor has it and starts, then stops,
// the active project's play; a press after the editor started a play of
// its own stops that one. Preview and the destructive boxes are not there.
TEST_F(RealTimeChainEditor, TestPlaysAndStopsTheProjectThatPlays) {
  ProjektInfo* p = Wave("t", 200000, 44100, 16, kSiRam, 2);
  SetActiveProject(p);
  std::vector<int> playing;
  bool testShown = false, previewMissing = false, copyMissing = false;
  Run([&](HWND dlg) {
    const HWND test = GetDlgItem(dlg, kChainEditorTest);
    testShown = test != nullptr && IsWindowVisible(test);
    previewMissing = GetDlgItem(dlg, kChainEditorPreview) == nullptr;
    copyMissing = GetDlgItem(dlg, kChainEditorCreateCopy) == nullptr;
    for (int press = 0; press < 3; ++press) {
      g_now += 250;  // apart from the last press: not one press bouncing
      Press(dlg, kChainEditorTest);
      playing.push_back(Playback().playing.load());
    }
  });
  EXPECT_TRUE(testShown);
  EXPECT_TRUE(previewMissing);
  EXPECT_TRUE(copyMissing);
  EXPECT_EQ(playing, (std::vector<int>{1, 0, 1}));
  StopPlayback(0x3);
  SetActiveProject(nullptr);
}

// Help of both kinds of editor goes to the application's help with the
// editor's topic, from its button and from the application's Help while
// the editor has the focus.
TEST_F(RealTimeChainEditor, HelpAsksForTheEditorsTopic) {
  struct HelpApp : CWinApp {
    HelpApp() : CWinApp("restorix-chain-help-test") {}
    void WinHelp(DWORD_PTR data, UINT cmd) override { asked.emplace_back(data, cmd); }
    using CWinApp::OnHelp;  // what the application's Help command runs
    std::vector<std::pair<DWORD_PTR, UINT>> asked;
  };
  HelpApp app;
  const std::vector<std::pair<DWORD_PTR, UINT>> topic{{0x20000 + 280, HELP_CONTEXT}};
  for (const bool offline : {false, true}) {
    SCOPED_TRACE(offline ? "destructive" : "real-time");
    PluginChainOffline destructive;
    std::vector<std::vector<std::pair<DWORD_PTR, UINT>>> heard;
    LRESULT answered = 0;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          app.asked.clear();
          Press(dlg, kChainEditorHelp);
          heard.push_back(app.asked);
          app.asked.clear();
          (void)SetFocus(GetDlgItem(dlg, kChainEditorActiveList));
          app.OnHelp();
          heard.push_back(app.asked);
          answered = SendMessage(dlg, WM_COMMANDHELP, 0, 0);
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        5000);
    (void)RunPluginChainEditor(&table_, !offline, "Plug-ins", " - x", nullptr, offline ? &destructive : nullptr);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], topic);
    EXPECT_EQ(heard[1], topic);
    EXPECT_NE(answered, 0);
  }
}

}  // namespace
}  // namespace rx
