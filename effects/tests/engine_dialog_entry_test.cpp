// How the engine effects open their editors: through the framework's
// OpenEffectDialog, as the chain windows call it, with a stand-in for the
// dialogs the user interface puts in the engine's slots.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/dsp/fft_interface.h"
#include "effects/dynamics/dynamics_effects.h"
#include "effects/enhancers/fft_designer_effect.h"
#include "effects/framework/effect_factory.h"
#include "effects/restoration/restoration_effects.h"
#include "effects/framework/effdlg_registry.h"
#include "engine/project/project_io.h"
#include "platform/base/userbridge.h"

namespace {

// A dialog without a window that answers at once. The engine creates and deletes it during one
// call, so what a test wants to see afterwards is kept in static members; project and code belong
// to the single object and go with it.
struct StandInDialog : EngineDialog {
  static inline int made = 0, deleted = 0, modal = 0, answer = 1;
  static inline int32_t lastCode = -1, lastSecond = -1;
  static inline rx::ProjektInfo* lastProject = nullptr;
  rx::ProjektInfo* project = nullptr;
  int32_t code = -1;
  ~StandInDialog() override { ++deleted; }
  bool HasWindow() const override { return false; }
  bool IsVisible() const override { return false; }
  void ConfirmOk() override {}
  void DestroyWindow() override {}
  bool AttachEffect(CAudioEffect*) override { return true; }
  // The project is noted here and not in SetProject, which proves that it was set before the
  // dialog ran.
  int DoModal() override {
    ++modal;
    lastProject = project;
    return answer;
  }
  int32_t TemplateId() const override { return 2157; }
  void SetProject(rx::ProjektInfo* p) override { project = p; }
  rx::ProjektInfo* Project() const override { return project; }
  void SetCaller(int32_t c, int32_t second) override {
    code = lastCode = c;
    lastSecond = second;
  }
  int32_t CallerCode() const override { return code; }
  // Only the FFT slot gets a dialog. The new object passes to the engine, which deletes it after
  // use; the tests count this in deleted.
  static EngineDialog* Make(EngineDialogSlot slot, CDSPEngine*) {
    if (slot != kDialogFFT) return nullptr;
    ++made;
    return new StandInDialog;
  }
  static void Reset() {
    made = deleted = modal = 0;
    answer = 1;
    lastCode = lastSecond = -1;
    lastProject = nullptr;
  }
};

// The dialog factory and the selected mixer project are process-wide. They are cleared after each
// test, and the counters start from zero before it, so the order of the tests does not matter.
class EngineDialogEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    StandInDialog::Reset();
    SetEngineDialogFactory(&StandInDialog::Make);
  }
  void TearDown() override {
    SetEngineDialogFactory(nullptr);
    rx::SelectProjectMixState(nullptr);
  }
};

TEST_F(EngineDialogEntry, TheFilterDialogRunsInTheEngineSlotAndIsDeletedAfterwards) {
  CCompoundDenoisDehiss c(203);
  // Creates the interface and its engine, which the filter's dialog and the checks on Interface()
  // below rely on.
  ASSERT_EQ(c.CreateEngineInterface(), 0);
  // Not a real project, only an address to compare: nothing on this path may read through it.
  auto* mixer = reinterpret_cast<rx::ProjektInfo*>(0x1000);
  rx::SelectProjectMixState(mixer);
  EffectDialogContext request;
  request.kind = 3;
  request.number = 7;
  request.options[5] = 1;
  // The dialog's answer is translated on the way out: 1 comes back as 2, and the answer 2 further
  // down as 3.
  EXPECT_EQ(c.Filter()->OpenEffectDialog(&request), 2);  // OK: edited
  EXPECT_EQ(StandInDialog::made, 1);
  EXPECT_EQ(StandInDialog::modal, 1);
  EXPECT_EQ(StandInDialog::deleted, 1);
  EXPECT_EQ(c.Interface()->Engine()->DialogSlot(kDialogFFT), nullptr);
  EXPECT_EQ(StandInDialog::lastCode, 3);
  EXPECT_EQ(StandInDialog::lastSecond, 7);
  EXPECT_EQ(StandInDialog::lastProject, mixer);
  // The request is also written to: it had no project, and the engine entered the mixer's.
  EXPECT_EQ(request.project, mixer);
  EXPECT_EQ(request.options[5], 0);  // the one-shot flag is taken
  EXPECT_TRUE(c.Interface()->StagesPrepared());
  EXPECT_FALSE(c.Interface()->FilterDialogActive());
  StandInDialog::answer = 2;
  EXPECT_EQ(c.Filter()->OpenEffectDialog(nullptr), 3);  // cancelled
}

// The filter dialog is kept out between the Before and After calls of the denoiser, and between
// Begin and End of the dehisser page. The refusal comes before the factory is asked, so made stays
// 0.
TEST_F(EngineDialogEntry, TheFilterDialogIsRefusedWhileTheDenoiserPageIsOpen) {
  CCompoundDenoisDehiss c(203);
  ASSERT_EQ(c.CreateEngineInterface(), 0);
  ASSERT_EQ(c.Denoiser()->BeforeOpenDialog(), 0);
  EXPECT_EQ(c.Interface()->OpenFilterDialog(nullptr, c.Filter()), 2);
  EXPECT_EQ(StandInDialog::made, 0);
  c.Denoiser()->AfterOpenDialog();
  c.Interface()->BeginDehisserPage();
  EXPECT_EQ(c.Interface()->OpenFilterDialog(nullptr, c.Filter()), 2);
  EXPECT_EQ(StandInDialog::made, 0);
  c.Interface()->EndDehisserPage();
  // With both pages closed it opens, and the dialog's own answer 1 comes back untranslated, unlike
  // through OpenEffectDialog.
  EXPECT_EQ(c.Interface()->OpenFilterDialog(nullptr, c.Filter()), 1);
  EXPECT_EQ(StandInDialog::made, 1);
}

// Parameter 43 holds the mode, with -1 for undecided. Opening the dialog settles it: no request
// and the kinds 3, 4 and 5 give 1, kind 9 gives 0.
TEST_F(EngineDialogEntry, AnUndecidedAnalysisModeIsDecidedByTheCaller) {
  struct Case {
    bool withRequest;
    int32_t code;
    float expected;
  };
  const Case cases[] = {{false, -1, 1.0f}, {true, 3, 1.0f}, {true, 4, 1.0f}, {true, 5, 1.0f}, {true, 9, 0.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    CCompoundDenoisDehiss c(203);
    ASSERT_EQ(c.CreateEngineInterface(), 0);
    // Must come before the opening, which replaces only a value that is still undecided.
    c.Filter()->SetParameterValueById(43, -1.0f, false, true);
    EffectDialogContext request;
    request.kind = k.code;
    c.Interface()->OpenFilterDialog(k.withRequest ? &request : nullptr, c.Filter());
    EXPECT_EQ(c.Filter()->GetParameterValueById(43), k.expected);
  }
  // A decided mode stays.
  CCompoundDenoisDehiss c(203);
  ASSERT_EQ(c.CreateEngineInterface(), 0);
  // 0 is the telling value here: opening without a request would turn an undecided mode into 1, so
  // a 0 afterwards shows that it was left alone.
  c.Filter()->SetParameterValueById(43, 0.0f, false, true);
  c.Interface()->OpenFilterDialog(nullptr, c.Filter());
  EXPECT_EQ(c.Filter()->GetParameterValueById(43), 0.0f);
}

TEST_F(EngineDialogEntry, TheDenoiserAndDehisserEditInRackModulesThatAnswerWithoutARack) {
  CCompoundDenoisDehiss c(203);
  ASSERT_EQ(c.CreateEngineInterface(), 0);
  EffectDialogContext request;
  // No opener is installed yet, and -1 reports that no rack took the request.
  EXPECT_EQ(c.Interface()->OpenDenoiserPage(&request, c.Denoiser()), -1);
  EXPECT_EQ(c.Interface()->OpenDehisserPage(&request, c.Dehisser()), -1);
  // Only the engine's own dehisser has a page.
  CVirtualDehisser stranger(nullptr, nullptr);
  EXPECT_EQ(c.Interface()->OpenDehisserPage(&request, &stranger), 2);
  // A rack that answers: its result comes back; a cancel clears the
  // stream's in-dialog mark.
  const RackModuleOpener previous = SetRackModuleOpener([](EffectDialogContext*, int module) {
    return module == 10 ? 3 : 1;
  });
  c.Interface()->BeginDehisserPage();
  EXPECT_TRUE(c.Interface()->InDialog());
  // The 3 ends the page as well: InDialog turns false without a call to EndDehisserPage.
  EXPECT_EQ(c.Interface()->OpenDehisserPage(&request, c.Dehisser()), 3);
  EXPECT_FALSE(c.Interface()->InDialog());
  EXPECT_EQ(c.Interface()->OpenDenoiserPage(&request, c.Denoiser()), 1);
  // The opener would have answered 1 for module 11, so this -1 comes from ShowRackModule itself,
  // which does not pass on a null context.
  EXPECT_EQ(ShowRackModule(nullptr, 11), -1);
  SetRackModuleOpener(previous);
}

TEST_F(EngineDialogEntry, TheDeclipperSaysItHasNoEditor) {
  rx::platform::ScriptedUserBridge bridge;
  // Catches the message box as a recorded question. The bridge is local to the test, so the
  // previous one has to be back in place before the test ends.
  rx::platform::UserBridge* before = rx::platform::SetUserBridge(&bridge);
  std::unique_ptr<CAudioEffect> e(CreateAudioEffect(193));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->OpenEffectDialog(nullptr), 3);  // nothing edited
  const auto asked = bridge.Questions();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, rx::platform::ScriptedUserBridge::Asked::kMessageBox);
  EXPECT_EQ(asked[0].text, "Sorry, there is no user interface available for this effect.");
  auto* declipper = dynamic_cast<CAEDeclipper*>(e.get());
  ASSERT_NE(declipper, nullptr);
  ASSERT_NE(declipper->Interface(), nullptr);
  // The interface's own OpenDialog answers 2 where the effect's OpenEffectDialog gave 3; the two
  // use different result codes.
  EXPECT_EQ(declipper->Interface()->OpenDialog(), 2);
  rx::platform::SetUserBridge(before);
}

TEST_F(EngineDialogEntry, TheSpectralDesignerNeedsTheMixersProject) {
  // The hook is a lambda without captures, so it can only report through statics. They are set
  // again below because they keep their values when the test is repeated.
  static int runs = 0;
  static void* seen = nullptr;
  runs = 0;
  SetSpectralDesignerHook([](void* project) {
    ++runs;
    seen = project;
    return 1;
  });
  std::unique_ptr<CAudioEffect> e(CreateAudioEffect(243));
  ASSERT_NE(e, nullptr);
  // No mixer project is selected yet: the call ends as not edited and the hook is not reached.
  EXPECT_EQ(e->OpenEffectDialog(nullptr), 3);
  EXPECT_EQ(runs, 0);
  auto* mixer = reinterpret_cast<rx::ProjektInfo*>(0x2000);
  rx::SelectProjectMixState(mixer);
  // The request is still null; the project the hook receives comes from the mixer selection alone.
  e->OpenEffectDialog(nullptr);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(seen, mixer);
  SetSpectralDesignerHook(nullptr);
}

}  // namespace
