// The comb filter bank's dialog driven as a user drives it, through the
// project window's command: OK runs the bank over the marked range as the
// engine does and the undo step gives the samples back, Cancel changes
// nothing, each field refuses what lies beyond its bounds, and the
// command refuses what the bank cannot work on before any dialog opens.
#include "effectui/dialogs/comb_bank_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/reverb/comb_filter_bank.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_engine.h"
#include "effects/convolution/convolution_range.h"
#include "effects/tests/wave_layouts.h"
#include "effectui/dialogs/convolution_dialog.h"
#include "effectui/services/effect_dialog_commands.h"
#include "engine/edit/wave_undo.h"
#include "engine/periphery/waveview.h"
#include "engine/project/tempprojects.h"
#include "engine/tests/edit_test_util.h"
#include "engine/playback/playback_globals.h"
#include "engine/tests/null_transport_util.h"
#include "guikit/tests/recorded_controls.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

using namespace rx;
using I = CDSP7;

class CombBankDialog : public wavetest::RangeRunTest {
 protected:
  CombBankDialog() : RangeRunTest("combdialog") {}
  void SetUp() override {
    ui::testing::ResetEnvironment();
    RangeRunTest::SetUp();
    RegisterStandardControls();
    GetWaveUndoSettings() = WaveUndoSettings{};
    InstallWaveRangeUndo();
    GetCombBankSettings() = CombBankSettings{};
  }
  void TearDown() override {
    guard_.reset();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    RangeRunTest::TearDown();
    RemoveWaveRangeUndo();
  }
  // The noise of the preview tests, its range 100 .. 4000.
  ProjektInfo* PreviewNoise() {
    ProjektInfo* p = Noise("p.rap");
    if (p != nullptr) {
      p->pi_RangeInfo.ri_Left = 100;
      p->pi_RangeInfo.ri_Right = 4000;
    }
    return p;
  }
  ProjektInfo* Noise(const std::string& name, int layout = 2, int bits = 16) {
    return wavetest::MakeLayout(Folder(), name, layout, 12000, bits, wavetest::Units::kSixteenBit, [](int c, int64_t i) {
      return 9000.0 * std::sin(0.07 * static_cast<double>(i) * (c + 1)) + ((i * 7919 + c * 31) % 2001) - 1000;
    });
  }
  static std::vector<float> Both(ProjektInfo* p) {
    std::vector<float> v = wavetest::LayoutChannel(p, 0), r = wavetest::LayoutChannel(p, 1);
    v.insert(v.end(), r.begin(), r.end());
    return v;
  }
  void Drive(std::function<void(HWND)> act) { guard_ = std::make_unique<ui::testing::ModalGuard>(act, 5000); }
  static void Click(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  static void Type(HWND dlg, int id, const char* text) {
    SetDlgItemText(dlg, id, text);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  }
  static std::string Text(HWND dlg, int id) { return GetDlgItemString(dlg, id); }
  size_t Told(const char* text) const {
    size_t n = 0;
    for (const auto& m : bridge_.Questions())
      if (m.text.find(text) != std::string::npos) ++n;
    return n;
  }
  std::unique_ptr<ui::testing::ModalGuard> guard_;
};

// OK through the menu's command runs the kind and values set over the
// marked range exactly as the engine does, the rest stays, and the undo
// step gives the samples back.
TEST_F(CombBankDialog, OkRunsTheBankAsTheEngineAndUndoGivesItBack) {
  struct Case {
    int radio;
    const char *base, *q, *first, *last;
    CombBankSettings engine;
  } cases[] = {
      {I::kComb, "185", "0.9595", "0", "12", {1, 0.9595f, 185, 0, 12}},
      {I::kAllPass, "100", "-0.5", "2", "9", {2, -0.5f, 100, 2, 9}},
      {I::kNoFilter, "40", "0.3", "0", "1", {3, 0.3f, 40, 0, 1}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    ++n;
    ProjektInfo* p = Noise("p" + std::to_string(n) + ".rap");
    ProjektInfo* twin = Noise("t" + std::to_string(n) + ".rap");
    ASSERT_TRUE(p && twin);
    p->pi_RangeInfo.ri_Left = twin->pi_RangeInfo.ri_Left = 2000;
    p->pi_RangeInfo.ri_Right = twin->pi_RangeInfo.ri_Right = 9000;
    const std::vector<float> before = Both(p);
    Drive([&](HWND dlg) {
      if (n == 1) rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", "comb-bank-opened");
      Click(dlg, c.radio);
      Type(dlg, I::kBaseLength, c.base);
      Type(dlg, I::kCoefficient, c.q);
      Type(dlg, I::kFirst, c.first);
      Type(dlg, I::kLast, c.last);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(RunEffectDialogCommand(p, 1562), 1);
    guard_.reset();
    GetCombBankSettings() = c.engine;
    ASSERT_EQ(comb::ApplyCombFilterBank(twin), 1);
    const std::vector<float> out = Both(p);
    EXPECT_EQ(out, Both(twin));
    // No filtering passes the dry signal.
    if (c.radio == I::kNoFilter) {
      EXPECT_EQ(out, before);
    } else {
      EXPECT_NE(out, before);
    }
    for (int64_t i : {int64_t{0}, int64_t{1999}, int64_t{9000}, int64_t{11999}}) {
      EXPECT_EQ(out[i], before[i]) << i;
      EXPECT_EQ(out[12000 + i], before[12000 + i]) << i;
    }
    ASSERT_EQ(UndoRangeStep(p), 1);
    EXPECT_EQ(Both(p), before);
    CloseProjekt(p, 0);
    CloseProjekt(twin, 0);
  }
}

// Every field at and beyond its bounds: OK takes a value within them and
// refuses one outside (the field named, focused and its text selected, the
// dialog left open); Cancel
// afterwards leaves samples, settings and the undo history as they were.
TEST_F(CombBankDialog, TheFieldsTakeTheirBoundsAndCancelChangesNothing) {
  ProjektInfo* p = Noise("p.rap");
  ASSERT_NE(p, nullptr);
  p->pi_RangeInfo.ri_Left = 100;
  p->pi_RangeInfo.ri_Right = 4000;
  const std::vector<float> before = Both(p);
  struct Case {
    int id;
    const char* typed;
    const char* refusal;  // null: taken
  } cases[] = {
      {I::kBaseLength, "1", nullptr},       {I::kBaseLength, "16000", nullptr},
      {I::kBaseLength, "0", "base length"},  {I::kBaseLength, "16001", "base length"},
      {I::kBaseLength, "70000", "base length"}, {I::kBaseLength, "12.5", "base length"},
      {I::kCoefficient, "1", nullptr},      {I::kCoefficient, "-1", nullptr},
      {I::kCoefficient, "1.0001", "coefficient"}, {I::kCoefficient, "-1.5", "coefficient"},
      {I::kCoefficient, "nan", "coefficient"},    {I::kCoefficient, "abc", "coefficient"},
      {I::kFirst, "11", nullptr},           {I::kFirst, "-1", "first filter"},
      {I::kFirst, "12", "first filter"},    {I::kLast, "1", nullptr},
      {I::kLast, "13", "last filter"},      {I::kLast, "0", "last filter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " \"" << c.typed << "\"");
    bridge_.ClearQuestions();
    bool stayed = false;
    HWND focus = nullptr, field = nullptr;
    DWORD selection = 0;
    Drive([&](HWND dlg) {
      Type(dlg, c.id, c.typed);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
      stayed = IsWindow(dlg) && IsWindowVisible(dlg);
      field = GetDlgItem(dlg, c.id);
      focus = GetFocus();
      selection = static_cast<DWORD>(SendMessage(field, EM_GETSEL, 0, 0));
      if (stayed) SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    CDSP7 dialog(p);
    const INT_PTR answer = dialog.DoModal();
    guard_.reset();
    EXPECT_EQ(answer, c.refusal ? IDCANCEL : IDOK);
    EXPECT_EQ(stayed, c.refusal != nullptr);
    if (c.refusal) {
      EXPECT_EQ(Told(c.refusal), 1u) << c.refusal;
      // The refused field has the focus and its whole text selected.
      EXPECT_EQ(focus, field);
      EXPECT_EQ(LOWORD(selection), 0u);
      EXPECT_EQ(HIWORD(selection), std::strlen(c.typed));
    } else {
      EXPECT_TRUE(bridge_.Questions().empty());
    }
    GetCombBankSettings() = CombBankSettings{};
  }
  // The first filter must lie below the last.
  Drive([&](HWND dlg) {
    Type(dlg, I::kFirst, "5");
    Type(dlg, I::kLast, "5");
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
    if (IsWindow(dlg) && IsWindowVisible(dlg)) SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  bridge_.ClearQuestions();
  EXPECT_EQ(RunEffectDialogCommand(p, 1562), 0);
  guard_.reset();
  EXPECT_EQ(Told("above the first"), 1u);
  // Cancel after changing every value.
  GetCombBankSettings().coefficient = 0.25f;
  const CombBankSettings kept = GetCombBankSettings();
  std::vector<std::string> shown;
  Drive([&](HWND dlg) {
    for (int id : {int(I::kBaseLength), int(I::kCoefficient), int(I::kFirst), int(I::kLast)}) shown.push_back(Text(dlg, id));
    Click(dlg, I::kAllPass);
    Type(dlg, I::kBaseLength, "300");
    Type(dlg, I::kCoefficient, "-0.7");
    Type(dlg, I::kFirst, "3");
    Type(dlg, I::kLast, "4");
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunEffectDialogCommand(p, 1562), 0);
  guard_.reset();
  EXPECT_EQ(Both(p), before);
  EXPECT_EQ(CanUndoRangeStep(p), 0);
  const CombBankSettings& now = GetCombBankSettings();
  EXPECT_EQ(now.kind, 1);
  EXPECT_EQ(now.baseLength, kept.baseLength);
  EXPECT_EQ(now.coefficient, kept.coefficient);
  EXPECT_EQ(now.first, kept.first);
  EXPECT_EQ(now.last, kept.last);
  // The fields show the settings: the coefficient with six decimals.
  EXPECT_EQ(shown, (std::vector<std::string>{"185", "0.250000", "0", "12"}));
}

// What the bank cannot work on is refused with its message before a
// dialog opens: 8-bit material, no marked range, an arrangement.
TEST_F(CombBankDialog, TheCommandRefusesBeforeTheDialog) {
  struct Case {
    int bits;
    int64_t left, right;
    const char* told;
  } cases[] = {{8, 0, 100, "16-Bit"}, {16, 50, 50, "marked Field"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    ProjektInfo* p = Noise(std::string("r") + std::to_string(c.bits) + ".rap", 1, c.bits);
    ASSERT_NE(p, nullptr);
    p->pi_RangeInfo.ri_Left = c.left;
    p->pi_RangeInfo.ri_Right = c.right;
    bridge_.ClearQuestions();
    bool opened = false;
    Drive([&](HWND dlg) {
      opened = true;
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunEffectDialogCommand(p, 1562), 0);
    guard_.reset();
    EXPECT_FALSE(opened);
    EXPECT_EQ(Told(c.told), 1u);
    CloseProjekt(p, 0);
  }
  bridge_.ClearQuestions();
  EXPECT_EQ(OpenCombFilterBankDialog(nullptr), 0);
  EXPECT_EQ(Told("only possible with Wave projects"), 1u);
}

// Preview plays the project through the bank's preview fill and a second
// press stops it; a field the bank cannot hold is refused before anything
// plays; closing the dialog stops the preview.
TEST_F(CombBankDialog, PreviewPlaysAndStops) {
  playtest::NullTransport transport;
  transport.SetUp();
  ProjektInfo* p = PreviewNoise();
  ASSERT_NE(p, nullptr);
  bool refusedPlayed = true, played = false, stopped = false, playedAgain = false;
  Drive([&](HWND dlg) {
    Type(dlg, I::kBaseLength, "0");
    Click(dlg, I::kPreview);
    refusedPlayed = Playback().playing.load() != 0;
    Type(dlg, I::kBaseLength, "120");
    Click(dlg, I::kPreview);
    played = Playback().playing.load() != 0;
    Click(dlg, I::kPreview);
    stopped = Playback().playing.load() == 0;
    Click(dlg, I::kPreview);
    playedAgain = Playback().playing.load() != 0;
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunEffectDialogCommand(p, 1562), 0);
  guard_.reset();
  EXPECT_FALSE(refusedPlayed);
  EXPECT_EQ(Told("base length"), 1u);
  EXPECT_TRUE(played);
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(playedAgain);
  EXPECT_EQ(Playback().playing.load(), 0) << "still playing after the dialog";
  transport.TearDown();
}

// A preview stopped by its second press is over: OK and Cancel then leave
// alone a playback that the transport started meanwhile.
TEST_F(CombBankDialog, ClosingAfterAStoppedPreviewLeavesOtherPlaybackAlone) {
  playtest::NullTransport transport;
  transport.SetUp();
  ProjektInfo* p = PreviewNoise();
  ASSERT_NE(p, nullptr);
  for (const int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    bool played = false, stopped = false;
    Drive([&](HWND dlg) {
      Type(dlg, I::kBaseLength, "120");
      Click(dlg, I::kPreview);
      played = Playback().playing.load() != 0;
      Click(dlg, I::kPreview);
      stopped = Playback().playing.load() == 0;
      Playback().playing.store(1);
      SendMessage(dlg, WM_COMMAND, button, 0);
    });
    (void)RunEffectDialogCommand(p, 1562);
    guard_.reset();
    EXPECT_TRUE(played);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(Playback().playing.load(), 1) << "the dialog stopped a playback not its own";
    Playback().playing.store(0);
  }
  transport.TearDown();
}

// The view of a file (the way a file opens): OK filters its marked range
// through a render of its own, with the same samples as the bank makes in
// the wave project itself (the frames before the range feed the filters
// there too), and the file the view shows keeps its samples.
class CombBankInAView : public edittest::EditTest {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    EditTest::SetUp();
    RegisterStandardControls();
    GetCombBankSettings() = CombBankSettings{};
  }
  void TearDown() override {
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    EditTest::TearDown();
  }
  // The view's first track as it plays, value by value (interleaved), read
  // through its objects.
  static std::vector<float> Played(ProjektInfo* view, int64_t frames) {
    std::vector<float> out;
    SampleInfo* track = ListFirstAs<SampleInfo>(&view->pi_Samples);
    for (int64_t t = 0; t < frames; ++t) {
      PlayListEntry* at = nullptr;
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o))
        if (o->ple_Kind == kEntryObject && o->ple_StartZeit <= t && t < o->ple_EndZeit) at = o;
      if (at == nullptr) return {};
      const int channels = at->ple_SI->si_Channels == 2 ? 2 : 1;
      VPointer* vp = CreateVPointerAuto(at->ple_SI, (t - at->ple_StartZeit + at->ple_SourceOffset) * channels, 0,
                                        __FILE__, __LINE__, 0);
      for (int c = 0; c < channels; ++c) out.push_back(ReadVPointerSample16(vp));
      FreeVPointer(vp, __FILE__, __LINE__);
    }
    return out;
  }
};

TEST_F(CombBankInAView, TheRangeOfAViewIsFilteredAsInTheWave) {
  ProjektInfo* wave = Ramp("viewed.wav", 8000, true, true);
  ProjektInfo* twin = Ramp("twin.wav", 8000, true, true);
  ASSERT_TRUE(wave && twin);
  const std::vector<int16_t> file = Values(wave);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->pi_Flags & kPiWaveView, 0u);
  view->pi_RangeInfo.ri_Left = 3000;
  view->pi_RangeInfo.ri_Right = 6000;
  const int steps = view->pi_UndoCount;
  ui::testing::ModalGuard ok([](HWND dlg) {
    SetDlgItemText(dlg, I::kBaseLength, "150");
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(I::kBaseLength, EN_CHANGE), 0);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  }, 5000);
  ASSERT_EQ(RunEffectDialogCommand(view, 1562), 1);
  EXPECT_GT(view->pi_UndoCount, steps);
  GetCombBankSettings().baseLength = 150;
  twin->pi_RangeInfo.ri_Left = 3000;
  twin->pi_RangeInfo.ri_Right = 6000;
  ASSERT_EQ(comb::ApplyCombFilterBank(twin), 1);
  const std::vector<int16_t> expected16 = Values(twin);
  const std::vector<float> expected(expected16.begin(), expected16.end());
  const std::vector<float> played = Played(view, 8000);
  ASSERT_EQ(played.size(), expected.size());
  EXPECT_EQ(played, expected);
  EXPECT_NE(expected16, file);
  EXPECT_EQ(Values(wave), file);
}

// After an edit in a file's view, the convolution offers the other files
// the user has open, not the viewed file nor the project the edit made
// (folding a file with a copy of itself).
TEST_F(CombBankInAView, TheConvolutionOffersNeitherTheViewedFileNorItsEditResults) {
  ProjektInfo* wave = Ramp("viewed.wav", 8000, true, true);
  ProjektInfo* other = Ramp("other.wav", 8000, true, true);
  ASSERT_TRUE(wave && other);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  view->pi_RangeInfo.ri_Left = 3000;
  view->pi_RangeInfo.ri_Right = 6000;
  {
    ui::testing::ModalGuard ok([](HWND dlg) { SendMessage(dlg, WM_COMMAND, IDOK, 0); }, 5000);
    ASSERT_EQ(RunEffectDialogCommand(view, 1562), 1);
  }
  // The view now plays a project of the edit beside its file.
  int played = 0;
  for (ProjektInfo* q = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); q; q = ListNextAs(q))
    if (q != wave && IsProjektUsedByVip(view, q)) ++played;
  ASSERT_GE(played, 1);
  std::vector<std::string> offered;
  ui::testing::ModalGuard look([&](HWND dlg) {
    const int n = static_cast<int>(SendDlgItemMessage(dlg, CDSP3::kResponseList, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[300] = {};
      SendDlgItemMessage(dlg, CDSP3::kResponseList, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      offered.emplace_back(text);
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  }, 5000);
  EXPECT_EQ(RunConvolutionDialog(view), nullptr);
  EXPECT_EQ(offered, (std::vector<std::string>{" ", other->pi_Name}));
}

// With nothing marked in a file's view the convolution, like the comb bank,
// says that it needs a marked range before its dialog opens, and nothing
// changes: before, its OK folded nothing and counted as done.
TEST_F(CombBankInAView, NothingMarkedInAViewIsRefusedWithTheRangeMessage) {
  ProjektInfo* wave = Ramp("viewed.wav", 8000, true, true);
  ProjektInfo* response = Ramp("response.wav", 300, true, true);
  ASSERT_TRUE(wave && response);
  conv::InstallConvolutionProcessor();
  InstallConvolutionDialog();
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  const std::vector<float> before = Played(view, 8000);
  const std::vector<int16_t> file = Values(wave);
  struct Case {
    const char* name;
    int command;
    int64_t left, right;
    bool onTheWave;  // the wave project itself, not its view
  } cases[] = {
      {"comb bank, cursor only", 1562, 2000, 2000, false},
      {"convolution, cursor only", 33276, 2000, 2000, false},
      {"convolution, cursor at the start", 33276, 0, 0, false},
      {"convolution in the wave project", 33276, 2000, 2000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* target = c.onTheWave ? wave : view;
    target->pi_RangeInfo.ri_Left = c.left;
    target->pi_RangeInfo.ri_Right = c.right;
    const int steps = view->pi_UndoCount;
    const size_t told = Messages().size();
    int opened = 0;
    ui::testing::ModalGuard ok([&](HWND dlg) {
      ++opened;
      const int n = static_cast<int>(SendDlgItemMessage(dlg, CDSP3::kResponseList, CB_GETCOUNT, 0, 0));
      if (n > 1) SendDlgItemMessage(dlg, CDSP3::kResponseList, CB_SETCURSEL, 1, 0);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    }, 5000);
    EXPECT_EQ(RunEffectDialogCommand(target, c.command), 0);
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(Messages().size(), told + 1);
    EXPECT_EQ(Messages().back(), "This function needs a marked Field!");
    EXPECT_EQ(view->pi_UndoCount, steps);
    EXPECT_EQ(Played(view, 8000), before);
    EXPECT_EQ(Values(wave), file);
  }
  RemoveConvolutionDialog();
  (void)SetFxProcessor(kFxConvolution, nullptr);
}

}  // namespace
