// The "Remove applause" command over a real arrangement: the colours of
// the first track's object find the noisy passage, the dialog runs under
// its modal kind and OK keeps the markers as one undo step.
#include "shell/services/applause_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "effects/restoration/applause_removal.h"
#include "effectui/services/app_det_gui.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_undo.h"
#include "engine/project/objects.h"
#include "engine/storage/cursor.h"
#include "engine/tests/project_test_util.h"
#include "guikit/framework/skin_data.h"
#include "platform/base/userbridge.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"
#include "shell/services/storage_colourwave.h"
#include "platform/ui/testing/source_dir.h"

namespace rx {
namespace {

// The project model beside the window harness.
struct Projects : projecttest::ProjectTest {
  using ProjectTest::Arrangement;
  using ProjectTest::SetUp;
  using ProjectTest::TearDown;
  using ProjectTest::Wave;
  void TestBody() override {}
};

class ApplauseCommand : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    projects_.SetUp();
    RegisterStandardControls();
    SetSkinFolder(RX_SOURCE_DIR + "/data/bitmaps");
  }
  void TearDown() override {
    SetSkinFolder("");
    KeepColourWaveform() = false;
    // The display switch is program-wide: a case that left it on would
    // paint every later window test of this process in colours.
    WriteProgramIniInt("Special", kObjectDisplayWord1, kObjectDisplayWord1Default);
    WriteProgramIniInt("Special", kObjectDisplayWord2, kObjectDisplayWord2Default);
    ReadColourWaveformSetting();
    projects_.TearDown();
    WindowTest::TearDown();
    platform::SetUserBridge(previous_);
  }
  // 60 s of a soft low tone with `noisy` seconds of loud broadband noise
  // from 25 s on, as one object of the first track.
  ProjektInfo* Concert(int noisy) {
    ProjektInfo* wave = projects_.Wave("concert", 60 * 44100);
    ProjektInfo* arr = projects_.Arrangement("concert.VIP", 1, 44100, 60 * 44100);
    if (wave == nullptr || arr == nullptr) return nullptr;
    SampleInfo* s = ListFirstAs<SampleInfo>(&wave->pi_Samples);
    // Applause: noise loud in all three colour bands, the low band a
    // little the loudest.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    float low = 0.0f, mid = 0.0f, top = 0.0f, prev = 0.0f;
    VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < 60 * 44100; ++i) {
      const bool applause = i >= 25 * 44100 && i < (25 + noisy) * 44100;
      const float w1 = noise(random), w2 = noise(random), w3 = noise(random);
      low += 0.02f * (w1 - low);
      mid += 0.2f * (w2 - mid);
      top = w3 - prev;
      prev = w3;
      const float v = applause ? kLow * low + kMid * mid + kTop * top
                               : 4000.0f * std::sin(0.02f * static_cast<float>(i));
      WriteVPointerSample(vp, std::clamp(v, -32767.0f, 32767.0f));
    }
    FreeVPointer(vp, __FILE__, __LINE__);
    wave->pi_RangeInfo.ri_Left = 0;
    wave->pi_RangeInfo.ri_Right = 60 * 44100;
    wave->pi_CurrentRangeEntry = nullptr;
    SetActiveProject(wave);
    EXPECT_NE(InsertNewObject(arr, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0), nullptr);
    SetActiveProject(nullptr);
    return arr;
  }
  std::vector<std::string> Markers(const ProjektInfo* p) {
    std::vector<std::string> out;
    for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m))
      out.push_back(m->ml_Name ? m->ml_Name : "");
    return out;
  }
  static constexpr float kLow = 120000.0f, kMid = 19800.0f, kTop = 4000.0f;
  Projects projects_;
  platform::ScriptedUserBridge bridge_;
  platform::UserBridge* previous_ = platform::SetUserBridge(&bridge_);
};

TEST_F(ApplauseCommand, OkKeepsTheFoundPairAsOneStepAndTheDialogRunsUnderItsKind) {
  ProjektInfo* arr = Concert(10);
  ASSERT_NE(arr, nullptr);
  ASSERT_TRUE(RecordArrangementStep(arr, {0, "Start"}));
  const int steps = arr->pi_UndoCount;
  int kind = 0;
  OnModalLoop([&](HWND dlg) {
    kind = GetModalGuardKind();
    SendMessage(dlg, WM_COMMAND, CAppDetGui::kMarkerOnly, 0);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(RunApplauseRemovalCommand(arr));
  EXPECT_EQ(kind, kApplauseDialogModalKind);
  EXPECT_EQ(GetModalGuardKind(), 0);
  const std::vector<std::string> markers = Markers(arr);
  ASSERT_GE(markers.size(), 2u);
  EXPECT_EQ(markers.front(), "A0");
  EXPECT_EQ(markers.back(), "A1");
  // One pair around the applause (25 s .. 35 s), as one step.
  EXPECT_EQ(markers.size(), 2u);
  const auto* a0 = ListFirstAs<MarkerListEntry>(&arr->pi_Markers[0]);
  const auto* a1 = ListNextAs(a0);
  ASSERT_NE(a1, nullptr);
  EXPECT_NEAR(static_cast<double>(a0->ml_Position) / 44100.0, 25.0, 1.0);
  EXPECT_NEAR(static_cast<double>(a1->ml_Position) / 44100.0, 35.0, 1.0);
  EXPECT_EQ(arr->pi_UndoCount, steps + 1);
}

TEST_F(ApplauseCommand, TheColourDisplayIsOnForTheRunAndStaysOnlyWhenKeptOrAlreadyOn) {
  // Off before, not kept: on during the dialog, off after it. Kept: stays
  // on. On before: stays on either way.
  const struct {
    bool onBefore, keep, onAfter;
  } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "on before " << c.onBefore << ", keep " << c.keep);
    WriteProgramIniInt("Special", "ObjectDef1", c.onBefore ? 0x30045451 : 0x20045451);
    WriteProgramIniInt("Special", "ObjectDef2", c.onBefore ? 0x30047451 : 0x20047451);
    ReadColourWaveformSetting();
    KeepColourWaveform() = c.keep;
    ProjektInfo* arr = Concert(10);
    ASSERT_NE(arr, nullptr);
    bool onInDialog = false;
    OnModalLoop([&](HWND dlg) {
      onInDialog = IsColourWaveformOn();
      SendMessage(dlg, WM_COMMAND, CAppDetGui::kMarkerOnly, 0);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(RunApplauseRemovalCommand(arr));
    EXPECT_TRUE(onInDialog);
    EXPECT_EQ(IsColourWaveformOn(), c.onAfter);
    EXPECT_EQ(ReadProgramIniInt("Special", "ObjectDef1", 0), c.onAfter ? 0x30045451 : 0x20045451);
  }
}

TEST_F(ApplauseCommand, NothingToFindEndsWithoutADialogOrAStep) {
  ProjektInfo* arr = Concert(0);
  ASSERT_NE(arr, nullptr);
  ASSERT_TRUE(RecordArrangementStep(arr, {0, "Start"}));
  const int steps = arr->pi_UndoCount;
  EXPECT_FALSE(RunApplauseRemovalCommand(arr));
  EXPECT_TRUE(Markers(arr).empty());
  EXPECT_EQ(arr->pi_UndoCount, steps);
  // An empty first track has no colours at all: no message either.
  ProjektInfo* empty = projects_.Arrangement("empty.VIP", 1, 44100, 1000);
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(RunApplauseRemovalCommand(empty));
}

}  // namespace
}  // namespace rx
