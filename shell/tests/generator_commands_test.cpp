// The generators from the menu: without a project window the main frame's
// "Wellenform Generator..." and "SMPTE sync signal..." make a project in a
// window of its own; from an arrangement's window the new project becomes
// an object there, which the menu's Undo takes out again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "effects/generators/smpte_generator.h"
#include "effects/generators/wave_generator.h"
#include "effectui/dialogs/generator_dialog.h"
#include "effectui/dialogs/smpte_dialog.h"
#include "engine/core/lists.h"
#include "engine/playback/dither.h"
#include "engine/project/project_io.h"
#include "engine/project/projects.h"
#include "engine/storage/cursor.h"
#include "engine/storage/systembase.h"
#include "shell/tests/menu_dialog_fixture.h"

namespace rx {
namespace {

constexpr uint32_t kWaveGenerator = 33279, kSmpteGenerator = 33636, kUndo = 32968;
using G = CGenerator;
using S = CGeneratorSMPTE;

class GeneratorCommandsTest : public MenuDialogTest {
 protected:
  void SetUp() override {
    MenuDialogTest::SetUp();
    GetGeneratorSettings() = GeneratorSettings{};
    GetSmpteGeneratorSettings() = SmpteGeneratorSettings{};
    SetDitherSettings({0.0f, kDitherNone});
    SetupDitherNoise();
  }
  static std::vector<float> Samples(ProjektInfo* p) {
    SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
    std::vector<float> v(static_cast<size_t>(t->si_Size));
    VPointer* vp = CreateVPointerAuto(t, 0, 0, __FILE__, __LINE__, 0);
    for (float& x : v) x = ReadVPointerSample(vp);
    FreeVPointer(vp, __FILE__, __LINE__);
    return v;
  }
  static ProjektInfo* Newest() {
    ProjektInfo* last = nullptr;
    for (ProjektInfo* q = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); q; q = ListNextAs(q)) last = q;
    return last;
  }
  void AnswerFile(const std::string& path) { bridge_->bridge.QueueFileDialogAnswer({path}); }
};

// The main frame's commands: each project shows in its own window with
// the signal asked for.
TEST_F(GeneratorCommandsTest, WithoutAProjectWindowEachGeneratorOpensItsProject) {
  ASSERT_EQ(GetActiveProject(), nullptr);
  AnswerFile(Folder() + "square.wav");
  ASSERT_TRUE(SendAnswered(kWaveGenerator, [&](HWND dlg) {
    Click(dlg, G::kSquare);
    Click(dlg, G::kMono);
    SetDlgItemText(dlg, G::kFrequency, "1000");
    SetDlgItemText(dlg, G::kLevel, "0");
    SetDlgItemText(dlg, G::kLengthSamples, "4410");
    Leave(dlg, G::kLengthSamples);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  }));
  ProjektInfo* square = Newest();
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(std::string(square->pi_Name), "square.HDP");
  EXPECT_NE(square->pi_Window, nullptr);
  EXPECT_EQ(square->pi_Length, 4410);
  const std::vector<float> v = Samples(square);
  // 22.05 frames a half period: 22 positive frames, then the sign turns.
  for (int i = 0; i < 22; ++i) EXPECT_EQ(v[i], 32767.0f) << i;
  EXPECT_EQ(v[22], -32767.0f);
  EXPECT_TRUE(std::filesystem::exists(Folder() + "square.wav"));

  AnswerFile(Folder() + "code.wav");
  ASSERT_TRUE(SendAnswered(kSmpteGenerator, [&](HWND dlg) {
    Click(dlg, S::k48000);
    SetDlgItemText(dlg, S::kLengthSamples, "48000");
    Leave(dlg, S::kLengthSamples);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  }));
  ProjektInfo* code = Newest();
  ASSERT_NE(code, nullptr);
  ASSERT_NE(code, square);
  EXPECT_NE(code->pi_Window, nullptr);
  EXPECT_EQ(code->pi_Rate, 48000);
  EXPECT_EQ(code->pi_Length, 48000);
  const std::vector<float> c = Samples(code);
  // 25 frames a second at 48 kHz: the level first changes after 13 samples.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(c[i], -16384.0f) << i;
}

// From an arrangement's window: the project goes in as an object at the
// range's start; the menu's Undo takes it out; Break makes nothing.
TEST_F(GeneratorCommandsTest, FromAnArrangementTheMenuInsertsAnObjectThatUndoTakesOut) {
  ProjektInfo* vip = Windowed(Arrangement("mix", 2));
  (void)CreateUndoProjekt(vip, 503, 0, 0, 0);  // the state an opened project starts its history with
  SetRange(vip, 2000, 3000);
  const ProjektInfo* newestBefore = Newest();
  ASSERT_TRUE(SendAnswered(kWaveGenerator, [&](HWND dlg) { SendMessage(dlg, WM_COMMAND, IDCANCEL, 0); }));
  EXPECT_EQ(Newest(), newestBefore);
  EXPECT_TRUE(projecttest::ObjectSpans(vip).empty());
  AnswerFile(Folder() + "object.rap");
  ASSERT_TRUE(SendAnswered(kWaveGenerator, [&](HWND dlg) {
    Click(dlg, G::kRam);
    Click(dlg, G::kMono);
    SetDlgItemText(dlg, G::kLengthSamples, "1000");
    Leave(dlg, G::kLengthSamples);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_EQ(projecttest::ObjectSpans(vip), std::vector<std::string>{"0:2000-3000@0"});
  frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
  Send(kUndo);
  EXPECT_TRUE(projecttest::ObjectSpans(vip).empty());
}

}  // namespace
}  // namespace rx
