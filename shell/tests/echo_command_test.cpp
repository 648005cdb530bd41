// The echo from the menu: the command opens the echo dialog on the marked
// range of the wave window; Cancel leaves the audio, OK echoes the range at
// the delay set, and Undo from the menu gives every sample back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "effectui/dialogs/echo_dialog.h"
#include "effects/echo/echo_offline.h"
#include "effects/simple/mix_echo_buffers.h"
#include "engine/edit/wave_undo.h"
#include "engine/import/sampledata.h"
#include "guikit/skin/skin_pictures.h"
#include "shell/tests/menu_dialog_fixture.h"
#include "platform/ui/testing/source_dir.h"

namespace rx {
namespace {

constexpr uint32_t kEchoCommand = 32919, kUndoCommand = 32968;

class EchoCommandTest : public MenuDialogTest {
 protected:
  void SetUp() override {
    MenuDialogTest::SetUp();
    SetBitmapsFolder(RX_SOURCE_DIR + "/data/bitmaps/");
    GetWaveUndoSettings().undoFlags |= 0x1;
    echo::OfflineEchoBlock& o = echo::GetOfflineEcho();
    FreeEchoBuffers(&o.echo, &o.hall);
    o.echo = DefaultEchoSettings();
    InitReverbState(&o.hall);
    InstallEchoDialogs();
    ProcessRunFlag.store(1);
  }
  void TearDown() override {
    RemoveEchoDialogs();
    echo::FreeOfflineEchoBuffers();
    SetBitmapsFolder("");
    MenuDialogTest::TearDown();
  }
  // One click at 1000 in 8000 frames, [500, 7000) marked.
  ProjektInfo* Clicked() {
    ProjektInfo* p = Windowed(Wave("clicked", 8000));
    std::vector<int16_t> v(8000, 0);
    v[1000] = 10000;
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(p, 0), 0, v.data(), 16000));
    p->pi_RangeInfo.ri_Left = 500;
    p->pi_RangeInfo.ri_Right = 7000;
    return p;
  }
};

TEST_F(EchoCommandTest, TheMenuEchoesTheMarkedRangeWithAnUndoStep) {
  ProjektInfo* p = Clicked();
  const std::vector<int16_t> original = Values(p);
  ASSERT_TRUE(SendAnswered(kEchoCommand, [&](HWND dlg) {
    Type(dlg, CEcho::kTempo, "600");
    Leave(dlg, CEcho::kTempo);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_EQ(Values(p), original) << "cancelled";

  ASSERT_TRUE(SendAnswered(kEchoCommand, [&](HWND dlg) {
    Click(dlg, CEcho::kMode1);
    Type(dlg, CEcho::kTempo, "600");
    Leave(dlg, CEcho::kTempo);
    Click(dlg, IDOK);
  }));
  const std::vector<int16_t> echoed = Values(p);
  // 100 ms at 44100 Hz: the echo (30 % feedback) 4409 frames after the click.
  EXPECT_NEAR(echoed[1000 + 4409], 3000, 2);
  EXPECT_EQ(echoed[1000], 10000);
  // Past the range the echo is not written.
  EXPECT_TRUE(std::equal(original.begin() + 7000, original.end(), echoed.begin() + 7000));
  Send(kUndoCommand);
  EXPECT_EQ(Values(p), original) << "undo";
}

}  // namespace
}  // namespace rx
