// The tempo/pitch/resample container's dialog opened through the container,
// as the object page opens it, and driven as a user drives it: the linked
// values by algorithm, the opening states, Cancel giving the object its
// length and the source its beat markers back, and the beat-marker controls.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "effects/beats/beat_markers.h"
#include "effects/chains/chain_core.h"
#include "effects/resample/range_processing.h"
#include "effects/resample/resample_effect.h"
#include "engine/services/import_wavemarkers.h"
#include "engine/import/sampledata.h"
#include "engine/edit/wave_undo.h"
#include "effects/services/project_beats.h"
#include "engine/recording/punch_markers.h"
#include "effects/services/cached_chains.h"
#include "effects/services/project_chains.h"
#include "effects/tempo/object_tempo.h"
#include "effects/tempo/tempo_container.h"
#include "effects/tests/test_effects.h"
#include "effectui/resample/stretch_dialog.h"
#include "effectui/resample/wave_patcher.h"
#include "effectui/tests/click_track.h"
#include "effects/framework/effdlg_registry.h"
#include "effects/resample/wave_patch.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/wave_chunks.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/output/play_range.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/play_project.h"
#include "engine/project/projects.h"
#include "engine/tests/null_transport_util.h"
#include "guikit/controls/color_controls.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/base/writefault.h"
#include "engine/playback/playback_globals.h"
#include "engine/project/objects.h"
#include "engine/tests/project_test_util.h"
#include "guikit/controls/pz_combobox.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/testing/visibility.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

using namespace rx;
using D = CDSPB_TSPSRES;

// Item data of the algorithm list.
enum : int { kResample = 0, kStandard = 1, kSmoothed = 3, kSlicing = 4, kBeatStretch = 5 };

ProjektInfo* g_mixer = nullptr;
ProjektInfo* Mixer() { return g_mixer; }

class StretchDialog : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    ProjectTest::SetUp();
    RegisterStandardControls();
    RegisterResampleEffects();
    RegisterTempoPitchEffects();
    InstallStretchDialog();
    g_mixer = nullptr;
    SetStretchDialogMixerQuery(nullptr);
    Playback().playing.store(0);
  }
  void TearDown() override {
    guard_.reset();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    Playback().playing.store(0);
    SetStretchDialogMixerQuery(nullptr);
    (void)RegisterEffectDialog(150, nullptr);
    SetFxChainDialog(nullptr);
    ProjectTest::TearDown();
  }
  // An arrangement with one object of a `frames` long wave at `waveRate`,
  // carrying the container.
  void Arrange(int64_t frames = 4000, int waveRate = 44100, int projectRate = 44100) {
    wave_ = Wave("source.rap", frames, waveRate);
    ASSERT_NE(wave_, nullptr);
    SetActiveProject(wave_);
    wave_->pi_RangeInfo.ri_Left = 0;
    wave_->pi_RangeInfo.ri_Right = frames;
    wave_->pi_Tempo = 120.0;
    vip_ = Arrangement("song.VIP", 1, projectRate, frames);
    ASSERT_NE(vip_, nullptr);
    object_ = InsertNewObject(vip_, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0);
    ASSERT_NE(object_, nullptr);
    (void)SyncSourceInSamples(object_);
    (void)SyncSourceOutSamples(object_);
    ASSERT_TRUE(SetObjectStretchAlgorithm(object_, 256, kTempoOptCreate));
    int32_t count = 0;
    CAudioEffect** chains = effects::GetObjectAudioFXChains(object_, &count);
    auto* chain = count > 0 ? dynamic_cast<CAudioEffChain*>(chains[0]) : nullptr;
    for (int i = 0; chain && i < chain->GetMemberCount(); ++i)
      if (chain->MemberAt(i)->GetEffectId() == 150) container_ = chain->MemberAt(i);
    ASSERT_NE(container_, nullptr);
    access_.SetContainer(container_);
    if (vip_->pi_Length < object_->ple_EndZeit) vip_->pi_Length = object_->ple_EndZeit;
  }
  // Opens the dialog through the container; `act` runs once it shows.
  int Open(int kind, ProjektInfo* project, std::function<void(HWND)> act) {
    guard_ = std::make_unique<ui::testing::ModalGuard>(std::move(act), 5000);
    EffectDialogContext request;
    request.kind = kind;
    request.project = project;
    const int r = container_->OpenDialog(&request);
    guard_.reset();
    return r;
  }
  static void Click(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  static void Type(HWND dlg, int id, const char* text) {
    SetDlgItemText(dlg, id, text);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  }
  // Types into an edit that has the focus, without leaving it.
  static void TypeFocused(HWND dlg, int id, const char* text) {
    SetFocus(GetDlgItem(dlg, id));
    SetDlgItemText(dlg, id, text);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  }
  static void Fader(HWND dlg, int id, int position, UINT msg) {
    HWND f = GetDlgItem(dlg, id);
    SendMessage(f, TBM_SETPOS, TRUE, position);
    SendMessage(dlg, msg, SB_THUMBPOSITION, reinterpret_cast<LPARAM>(f));
  }
  static int ItemOf(HWND dlg, int data) {
    HWND list = GetDlgItem(dlg, D::kAlgorithmList);
    const int n = static_cast<int>(SendMessage(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      if ((static_cast<int>(SendMessage(list, CB_GETITEMDATA, i, 0)) & ~static_cast<int>(kPZCB_ItemEnabled)) == data)
        return i;
    return -1;
  }
  static bool ItemEnabled(HWND dlg, int data) {
    const int at = ItemOf(dlg, data);
    return at >= 0 &&
           (SendMessage(GetDlgItem(dlg, D::kAlgorithmList), CB_GETITEMDATA, at, 0) & kPZCB_ItemEnabled) != 0;
  }
  static void Choose(HWND dlg, int data) {
    const int at = ItemOf(dlg, data);
    ASSERT_GE(at, 0) << data;
    SendMessage(GetDlgItem(dlg, D::kAlgorithmList), CB_SETCURSEL, at, 0);
    SendMessage(dlg, PZCBN_SELECTED, at, 0);
  }
  static std::string Text(HWND dlg, int id) { return GetDlgItemString(dlg, id); }
  static bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != 0; }
  static bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
  int64_t ObjectLength() const { return object_->ple_EndZeit - object_->ple_StartZeit; }
  float TempoParam(int id) const { return access_.GetEffectParameter(0, id); }
  // Under Xvfb: a grab of the screen with the dialog open, for a look.
  static void Grab(HWND dlg, const char* name) {
    rx::recordedpicture::ExpectRecordedPicture(dlg, "effectui/tests", std::string("stretch-dialog-") + name);
    rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", std::string("stretch-dialog-") + name);
    const char* stem = std::getenv("RX_DIALOG_GRAB");
    if (!stem) return;
    for (int i = 0; i < 20; ++i) ui::testing::Pump();
    SendMessage(dlg, WM_PAINT, 0, 0);
    const std::string command = std::string("import -window root '") + stem + "-" + name + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  FactoryBindingsGuard bindings_;
  std::unique_ptr<ui::testing::ModalGuard> guard_;
  ProjektInfo* wave_ = nullptr;
  ProjektInfo* vip_ = nullptr;
  PlayListEntry* object_ = nullptr;
  CAudioEffect* container_ = nullptr;
  TempoPitchResampleAccess access_;
};

// A value stated in one way shows in the others within the chosen
// algorithm's limits, and the member plays what the edit shows.
TEST_F(StretchDialog, TheValuesFollowTheAlgorithmsLimits) {
  Arrange();
  struct Case {
    int algorithm;
    std::function<void(HWND)> act;
    int readId;
    const char* shown;
    float tempoParam;  // parameter 0 of the active member, 1 / factor
  };
  const Case cases[] = {
      {kStandard, [](HWND d) { Type(d, D::kFactor, "10"); }, D::kFactor, "4.00000", 0.25f},
      {kSmoothed, [](HWND d) { Type(d, D::kFactor, "10"); }, D::kFactor, "10.00000", 0.1f},
      {kResample, [](HWND d) { Type(d, D::kFactor, "10"); }, D::kFactor, "10.00000", 0.1f},
      {kResample, [](HWND d) { Type(d, D::kFactor, "10"); }, D::kSemitones, "-39.86314", 0.1f},
      {kStandard, [](HWND d) { TypeFocused(d, D::kNewBpm, "12"); }, D::kFactor, "4.00000", 0.25f},
      // Leaving the tempo edit keeps the factor the members play.
      {kStandard, [](HWND d) { Type(d, D::kNewBpm, "12"); }, D::kFactor, "4.00000", 0.25f},
      {kStandard, [](HWND d) { Type(d, D::kNewBpm, "12"); }, D::kNewBpm, "30.000", 0.25f},
      {kStandard, [](HWND d) { Type(d, D::kNewBpm, "0"); }, D::kNewBpm, "120.000", 1.0f},
      // A typed old tempo gives the new one over the factor.
      {kStandard, [](HWND d) { TypeFocused(d, D::kOldBpm, "100"); }, D::kNewBpm, "100.000", 1.0f},
      {kStandard, [](HWND d) { Type(d, D::kFactor, "2"); TypeFocused(d, D::kOldBpm, "100"); }, D::kNewBpm, "50.000", 0.5f},
      {kResample, [](HWND d) { Fader(d, D::kPitchFader, 1000, WM_VSCROLL); }, D::kFactor, "0.50000", 2.0f},
      {kResample, [](HWND d) { Fader(d, D::kPitchFader, 1000, WM_VSCROLL); }, D::kNewBpm, "240.000", 2.0f},
      {kStandard, [](HWND d) { Type(d, D::kSemitones, "30"); }, D::kSemitones, "24.00000", 1.0f},
      {kStandard, [](HWND d) { Fader(d, D::kFactorFader, 1000, WM_VSCROLL); }, D::kNewLength, "8000", 0.5f},
      // Each algorithm's factor limits, at them and one step beyond.
      {kStandard, [](HWND d) { Type(d, D::kFactor, "0.25"); }, D::kFactor, "0.25000", 4.0f},
      {kStandard, [](HWND d) { Type(d, D::kFactor, "0.24"); }, D::kFactor, "0.25000", 4.0f},
      {kStandard, [](HWND d) { Type(d, D::kFactor, "4"); }, D::kFactor, "4.00000", 0.25f},
      {kStandard, [](HWND d) { Type(d, D::kFactor, "4.01"); }, D::kFactor, "4.00000", 0.25f},
      {kStandard, [](HWND d) { Type(d, D::kFactor, "abc"); }, D::kFactor, "0.25000", 4.0f},
      {kStandard, [](HWND d) { Type(d, D::kFactor, "99999999999999999999999"); }, D::kFactor, "4.00000", 0.25f},
      // "Smoothed" reaches 0.02..50; the member's tempo holds to 0.1..10.
      {kSmoothed, [](HWND d) { Type(d, D::kFactor, "0.02"); }, D::kFactor, "0.02000", 10.0f},
      {kSmoothed, [](HWND d) { Type(d, D::kFactor, "0.019"); }, D::kFactor, "0.02000", 10.0f},
      {kSmoothed, [](HWND d) { Type(d, D::kFactor, "50"); }, D::kFactor, "50.00000", 0.1f},
      {kSmoothed, [](HWND d) { Type(d, D::kFactor, "51"); }, D::kFactor, "50.00000", 0.1f},
      {kResample, [](HWND d) { Type(d, D::kFactor, "0.1"); }, D::kFactor, "0.10000", 10.0f},
      {kResample, [](HWND d) { Type(d, D::kFactor, "0.09"); }, D::kFactor, "0.10000", 10.0f},
      {kResample, [](HWND d) { Type(d, D::kFactor, "10.5"); }, D::kFactor, "10.00000", 0.1f},
      // The time fader: 0 is half, 500 neutral, 1000 double.
      {kStandard, [](HWND d) { Fader(d, D::kFactorFader, 0, WM_VSCROLL); }, D::kFactor, "0.50000", 2.0f},
      {kStandard, [](HWND d) { Fader(d, D::kFactorFader, 500, WM_VSCROLL); }, D::kFactor, "1.00000", 1.0f},
      {kStandard, [](HWND d) { Fader(d, D::kFactorFader, 1000, WM_VSCROLL); }, D::kFactor, "2.00000", 0.5f},
      {kResample, [](HWND d) { Fader(d, D::kFactorFader, 0, WM_VSCROLL); }, D::kFactor, "0.50000", 2.0f},
      // The pitch fader: 0 is -12, 1000 +12 semitones; the time stays.
      {kStandard, [](HWND d) { Fader(d, D::kPitchFader, 0, WM_VSCROLL); }, D::kSemitones, "-12.00000", 1.0f},
      {kStandard, [](HWND d) { Fader(d, D::kPitchFader, 1000, WM_VSCROLL); }, D::kSemitones, "12.00000", 1.0f},
      {kStandard, [](HWND d) { Fader(d, D::kPitchFader, 500, WM_VSCROLL); }, D::kSemitones, "0.00000", 1.0f},
      {kResample, [](HWND d) { Fader(d, D::kPitchFader, 0, WM_VSCROLL); }, D::kFactor, "2.00000", 0.5f},
      // Semitones: -24..24 for the stretch, 12 x log2 of 0.1 and 10 when
      // resampling (with the factor) and for "Smoothed" (without it).
      {kStandard, [](HWND d) { Type(d, D::kSemitones, "-30"); }, D::kSemitones, "-24.00000", 1.0f},
      {kResample, [](HWND d) { Type(d, D::kSemitones, "40"); }, D::kSemitones, "39.86314", 10.0f},
      {kResample, [](HWND d) { Type(d, D::kSemitones, "-40"); }, D::kSemitones, "-39.86314", 0.1f},
      {kSmoothed, [](HWND d) { Type(d, D::kSemitones, "40"); }, D::kSemitones, "39.86314", 1.0f},
      {kSmoothed, [](HWND d) { Type(d, D::kSemitones, "-40"); }, D::kSemitones, "-39.86314", 1.0f},
  };
  for (const Case& c : cases) {
    access_.SetTempoFactor(-1, 1.0f, 1);
    access_.SetEffectParameter(-1, 1, 0.0f, 1);
    std::string shown;
    float tempo = 0.0f;
    Open(2, vip_, [&](HWND d) {
      Choose(d, c.algorithm);
      c.act(d);
      shown = Text(d, c.readId);
      tempo = access_.GetEffectParameter(-1, 0);
      Click(d, IDOK);
    });
    EXPECT_EQ(shown, c.shown) << c.algorithm << " " << c.readId;
    EXPECT_NEAR(tempo, c.tempoParam, 1e-4) << c.algorithm << " " << c.readId;
  }
  // 30 semitones with "Standard" end at 24 in the member and the pitch
  // fader at its end.
  int fader = -1;
  Open(2, vip_, [&](HWND d) {
    Choose(d, kStandard);
    Type(d, D::kSemitones, "30");
    fader = static_cast<int>(SendDlgItemMessage(d, D::kPitchFader, TBM_GETPOS, 0, 0));
    Click(d, IDOK);
  });
  EXPECT_FLOAT_EQ(access_.GetEffectParameter(-1, 1), 24.0f);
  EXPECT_EQ(fader, 1000);
}

// The beat algorithms (list data 4, 5 and 6) start with a density of at
// least 1: a sensitivity of 100 becomes 99 in the member and on the fader;
// the stretches before them keep it.
TEST_F(StretchDialog, TheBeatAlgorithmsStartWithADensityOfAtLeastOne) {
  Arrange();
  const struct {
    int data;
    float sensitivity;
  } cases[] = {{1, 100.0f}, {3, 100.0f}, {4, 99.0f}, {5, 99.0f}, {6, 99.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    access_.SelectTempoPitch();
    access_.SetEffectParameter(0, 21, 100.0f, 1);
    float sensitivity = -1;
    LRESULT fader = -1;
    std::string threshold;
    Open(2, vip_, [&](HWND d) {
      Choose(d, c.data);
      sensitivity = access_.GetEffectParameter(0, 21);
      fader = SendDlgItemMessage(d, D::kDensityFader, TBM_GETPOS, 0, 0);
      threshold = GetDlgItemString(d, D::kThreshold);
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(sensitivity, c.sensitivity);
    if (c.sensitivity == 99.0f) {
      EXPECT_EQ(fader, 99);
      EXPECT_EQ(threshold, "99.0000");
    }
  }
}

// Each algorithm's face: the controls it shows and hides, their places,
// values and texts as the dialog opens on an object.
TEST_F(StretchDialog, EachAlgorithmOpensAsRecorded) {
  Arrange();
  const struct {
    int algorithm;
    const char* picture;
  } cases[] = {{kResample, "stretch-resample"}, {kStandard, "stretch-standard"}, {kSmoothed, "stretch-smoothed"},
               {kSlicing, "stretch-slicing"},   {kBeatStretch, "stretch-beat"},   {6, "stretch-monophone"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    access_.SetTempoFactor(-1, 1.0f, 1);
    access_.SetEffectParameter(-1, 1, 0.0f, 1);
    Open(2, vip_, [&](HWND d) {
      Choose(d, c.algorithm);
      ui::testing::Pump();
      rx::recordedpicture::ExpectRecordedPicture(d, "effectui/tests", c.picture);
      rx::recordedcontrols::ExpectRecordedControls(d, "effectui/tests", c.picture);
      Click(d, IDCANCEL);
    });
  }
}

// Every frame of the dialog takes its colour index's look (1 group frames
// etched, 2 separators, 4 the outer frames raised) and every button of the
// list is a colour button, the last of each list too.
TEST_F(StretchDialog, EveryFrameAndButtonTakesItsLook) {
  Arrange();
  const struct {
    int id;
    UINT style;
  } frames[] = {{885, kFrameEtched},    {887, kFrameEtched},    {894, kFrameEtched},   {903, kFrameEtched},
                {891, kFrameEtched},    {893, kFrameEtched},    {898, kFrameSeparator}, {899, kFrameSeparator},
                {904, kFrameSeparator}, {844, kFrameRaised},    {1146, kFrameRaised},  {1147, kFrameRaised}};
  const int buttons[] = {114, 115, 579, 1840, 189, 465, IDOK, IDCANCEL, 57670};
  Open(2, vip_, [&](HWND d) {
    int present = 0;
    for (const auto& f : frames) {
      SCOPED_TRACE(f.id);
      HWND w = GetDlgItem(d, f.id);
      if (w == nullptr) continue;
      ++present;
      auto* frame = dynamic_cast<CColoredFrame*>(CWnd::FromHandlePermanent(w));
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(frame->frameStyle, f.style);
    }
    EXPECT_GE(present, 5);  // the group frames and the outer one of the layout
    for (int id : buttons) {
      SCOPED_TRACE(id);
      HWND w = GetDlgItem(d, id);
      ASSERT_NE(w, nullptr);
      EXPECT_NE(dynamic_cast<CColorButton*>(CWnd::FromHandlePermanent(w)), nullptr);
    }
    Click(d, IDCANCEL);
  });
}

// The list opens on the effect's algorithm: 1 standard, 2 slicing, 3 beat
// marker stretching, 4 monophone voice, 5 smoothed, an algorithm of 0 as
// the standard one, and the resampler as "Resample".
TEST_F(StretchDialog, TheListOpensOnTheEffectsAlgorithm) {
  Arrange();
  const struct {
    bool resample;
    float algorithm;
    int data;
  } cases[] = {{false, 1, kStandard},    {false, 2, kSlicing}, {false, 3, kBeatStretch}, {false, 4, 6},
               {false, 5, kSmoothed},    {false, 0, kStandard}, {true, 1, kResample}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.algorithm << (c.resample ? " resampler" : ""));
    access_.SelectTempoPitch();
    access_.SetEffectParameter(0, 3, c.algorithm, 1);
    if (c.resample) access_.SelectResample();
    int data = -2;
    Open(2, vip_, [&](HWND d) {
      HWND list = GetDlgItem(d, D::kAlgorithmList);
      const LRESULT at = SendMessage(list, CB_GETCURSEL, 0, 0);
      data = at < 0 ? -1
                    : static_cast<int>(SendMessage(list, CB_GETITEMDATA, at, 0)) & ~static_cast<int>(kPZCB_ItemEnabled);
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(data, c.data);
  }
}

// The algorithm list's tooltip: 400 pixels wide at most, up for 32767 ms,
// and after each choice it tells the chosen algorithm's role.
TEST_F(StretchDialog, TheListsTooltipTellsTheChosenAlgorithm) {
  Arrange();
  const struct {
    int data;
    const char* says;
  } cases[] = {{kStandard, "standard"},   {kResample, "resample"},    {kSmoothed, "smooth"},
               {kSlicing, "slic"},        {kBeatStretch, "beat marker stretching"},  {6, "monophone"}};
  Open(2, vip_, [&](HWND d) {
    HWND tip = nullptr;
    for (HWND h = GetTopWindow(nullptr); h != nullptr && tip == nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
      char cls[64] = {};
      GetClassName(h, cls, sizeof cls);
      if (std::string(cls) == kTooltipClass && GetParent(h) == d) tip = h;
    }
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessage(tip, TTM_GETMAXTIPWIDTH, 0, 0), 400);
    EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 32767);
    HWND list = GetDlgItem(d, D::kAlgorithmList);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.data);
      Choose(d, c.data);
      char text[256] = {};
      TOOLINFO ti;
      ti.uFlags = TTF_IDISHWND;
      ti.hwnd = d;
      ti.uId = reinterpret_cast<UINT_PTR>(list);
      ti.lpszText = text;
      SendMessage(tip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
      std::string lower = text;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_NE(lower.find(c.says), std::string::npos) << text;
    }
    Click(d, IDCANCEL);
  });
}

// The formant controls belong to "Monophone voice": its fader gives the
// formant shift in tenths of a semitone around 120 (parameter 8) and the
// edit shows it; "Formant Factor Correction" is parameter 9. Resampling
// shows them not and writes no formant.
TEST_F(StretchDialog, TheFormantFollowsItsFaderInTheMonophoneVoice) {
  Arrange();
  constexpr int kMonophone = 6;
  const struct {
    int algorithm;
    int position;
    bool shown;
    const char* text;  // null: not read
    float formant;     // parameter 8 afterwards
  } cases[] = {{kMonophone, 180, true, "6.000", 6.0f}, {kMonophone, 0, true, "-12.000", -12.0f},
               {kResample, 200, false, nullptr, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    access_.SelectTempoPitch();
    access_.SetEffectParameter(0, 8, 0.0f, 1);
    access_.SetEffectParameter(0, 9, 0.0f, 1);
    bool shown = !c.shown, correctionShown = !c.shown;
    std::string text;
    Open(2, vip_, [&](HWND d) {
      Choose(d, c.algorithm);
      shown = IsWindowVisible(GetDlgItem(d, D::kFormantFader)) != 0;
      correctionShown = IsWindowVisible(GetDlgItem(d, D::kFormantCorrection)) != 0;
      Fader(d, D::kFormantFader, c.position, WM_HSCROLL);
      text = Text(d, D::kFormant);
      if (c.shown) {
        CheckDlgButton(d, D::kFormantCorrection, BST_CHECKED);
        Click(d, D::kFormantCorrection);
      }
      Click(d, IDOK);
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(correctionShown, c.shown);
    if (c.text) {
      EXPECT_EQ(text, c.text);
    }
    EXPECT_FLOAT_EQ(TempoParam(8), c.formant);
    EXPECT_FLOAT_EQ(TempoParam(9), c.shown ? 1.0f : 0.0f);
  }
}

// Each check box writes its parameter of the tempo/pitch member, both ways;
// "Use Resampling" also takes the formant controls away while checked.
TEST_F(StretchDialog, EachCheckBoxWritesItsParameter) {
  Arrange();
  const struct {
    int box, parameter;
    float checked, unchecked;
  } cases[] = {
      {D::kUseResampling, 18, 1.0f, 0.0f},
      {D::kFormantCorrection, 9, 1.0f, 0.0f},
      {D::kLongOverlap, 14, 1.0f, 0.0f},
      {D::kAntiAliasing, 15, 24.0f, 0.0f},
  };
  const int formantControls[] = {D::kFormantFader, D::kFormant, D::kFormantLabel, D::kFormantCorrection};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    access_.SelectTempoPitch();
    for (bool on : {true, false}) {
      SCOPED_TRACE(on);
      access_.SetEffectParameter(0, c.parameter, on ? c.unchecked : c.checked, 1);
      float written = -1.0f;
      std::vector<bool> formantEnabled;
      Open(2, vip_, [&](HWND d) {
        CheckDlgButton(d, c.box, on ? BST_CHECKED : BST_UNCHECKED);
        Click(d, c.box);
        written = TempoParam(c.parameter);
        for (int id : formantControls) formantEnabled.push_back(Enabled(d, id));
        Click(d, IDOK);
      });
      EXPECT_FLOAT_EQ(written, on ? c.checked : c.unchecked);
      if (c.box == D::kUseResampling) {
        EXPECT_EQ(formantEnabled, std::vector<bool>(4, !on));
      }
    }
  }
}

// The anti-aliasing box shows whether the quality parameter is above 0.
TEST_F(StretchDialog, TheAntiAliasingBoxShowsAQualityAboveZero) {
  Arrange();
  const struct {
    float quality;
    bool checked;
  } cases[] = {{0.0f, false}, {1.0f, true}, {0.5f, true}, {24.0f, true}, {-1.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quality);
    access_.SelectTempoPitch();
    access_.SetEffectParameter(0, 15, c.quality, 1);
    bool shown = !c.checked;
    Open(2, vip_, [&](HWND d) {
      shown = Checked(d, D::kAntiAliasing);
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(shown, c.checked);
  }
}

// The smooth-degree list of the smoothed algorithm: degrees 0 to 5, opening
// on parameter 16, and a choice written back into it.
TEST_F(StretchDialog, TheSmoothDegreeListShowsAndWritesParameter16) {
  Arrange();
  const struct {
    float stored;
    int chosen;
  } cases[] = {{0.0f, 5}, {2.0f, 0}, {5.0f, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    access_.SelectTempoPitch();
    access_.SetEffectParameter(0, 16, c.stored, 1);
    std::vector<std::string> items;
    LRESULT shown = -2;
    float written = -1.0f;
    Open(2, vip_, [&](HWND d) {
      Choose(d, kSmoothed);
      HWND list = GetDlgItem(d, D::kSmoothList);
      EXPECT_TRUE(IsWindowVisible(list) != 0 && Enabled(d, D::kSmoothList));
      for (int i = 0; i < static_cast<int>(SendMessage(list, CB_GETCOUNT, 0, 0)); ++i) {
        char text[16] = {};
        SendMessage(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
      }
      shown = SendMessage(list, CB_GETCURSEL, 0, 0);
      SendMessage(list, CB_SETCURSEL, c.chosen, 0);
      SendMessage(d, WM_COMMAND, MAKEWPARAM(D::kSmoothList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      written = TempoParam(16);
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(items, (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(shown, static_cast<LRESULT>(c.stored));
    EXPECT_FLOAT_EQ(written, static_cast<float>(c.chosen));
  }
}

// "Reset" brings time factor, pitch and formant back to their start in the
// member and in the edits, also where the formant is not shown.
TEST_F(StretchDialog, ResetReturnsFactorPitchAndFormant) {
  Arrange();
  constexpr int kMonophone = 6;
  for (int algorithm : {kMonophone, int(kResample)}) {
    SCOPED_TRACE(algorithm);
    access_.SelectTempoPitch();
    access_.SetEffectParameter(0, 8, 6.0f, 1);
    float tempo = 0, pitch = -1, formant = -1;
    std::string factor, semitones;
    Open(2, vip_, [&](HWND d) {
      Choose(d, algorithm);
      Type(d, D::kFactor, "1.50000");
      Type(d, D::kSemitones, "3.00000");
      Click(d, D::kReset);
      tempo = TempoParam(0), pitch = TempoParam(1), formant = TempoParam(8);
      factor = Text(d, D::kFactor), semitones = Text(d, D::kSemitones);
      Click(d, IDCANCEL);
    });
    EXPECT_FLOAT_EQ(tempo, 1.0f);
    EXPECT_FLOAT_EQ(pitch, 0.0f);
    EXPECT_FLOAT_EQ(formant, 0.0f);
    EXPECT_EQ(factor, "1.00000");
    EXPECT_EQ(semitones, "0.00000");
  }
}

// An object of another rate than the project: "Samplerate Adaption" gives
// the factor of the two rates, and is disabled once they match.
TEST_F(StretchDialog, RateAdaptionMatchesTheProjectsRate) {
  Arrange(4000, 48000, 44100);
  // The object plays unadapted, at its own rate.
  access_.SelectResample();
  access_.SetTempoFactor(-1, 1.0f, 1);
  std::string factor, rate;
  bool before = false, after = true;
  Open(2, vip_, [&](HWND d) {
    Choose(d, kResample);
    before = Enabled(d, D::kRateAdaption);
    Click(d, D::kRateAdaption);
    factor = Text(d, D::kFactor);
    rate = Text(d, D::kNewRate);
    after = Enabled(d, D::kRateAdaption);
    Grab(d, "stretch-resample");
    Click(d, IDOK);
  });
  EXPECT_TRUE(before);
  EXPECT_EQ(factor, "0.91875");
  EXPECT_EQ(rate, "44100");
  EXPECT_FALSE(after);
}

// "High Quality Resampling" is the tempo/pitch member's algorithm 7 on an
// object marked for it: shown checked only then, and checking it or taking
// the check away selects that member or the resampler again.
TEST_F(StretchDialog, HighQualityResamplingShowsAndSelectsItsMember) {
  Arrange();
  struct Opening {
    bool marked, tempoPitch;
    float algorithm;
    bool checked;
  } openings[] = {{true, true, 7, true},   {true, true, 1, false}, {true, true, 8, false},
                  {false, true, 7, false}, {true, false, 7, false}};
  for (const Opening& o : openings) {
    SCOPED_TRACE(testing::Message() << o.marked << o.tempoPitch << o.algorithm);
    object_->ple_Flags2 = o.marked ? (object_->ple_Flags2 | 0x80) : (object_->ple_Flags2 & ~0x80u);
    access_.SelectTempoPitch();
    access_.SetEffectParameter(0, 3, o.algorithm, 1);
    if (!o.tempoPitch) access_.SelectResample();
    bool checked = !o.checked;
    Open(2, vip_, [&](HWND d) {
      checked = Checked(d, D::kHighQuality);
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(checked, o.checked);
  }
  // Both directions of the check box, from the resampler.
  object_->ple_Flags2 |= 0x80;
  access_.SelectResample();
  int onMember = 0, offMember = 0;
  float onAlgorithm = 0;
  Open(2, vip_, [&](HWND d) {
    Choose(d, kResample);
    CheckDlgButton(d, D::kHighQuality, BST_CHECKED);
    Click(d, D::kHighQuality);
    onMember = access_.GetActiveEffect()->GetEffectId();
    onAlgorithm = access_.GetEffectParameter(0, 3);
    CheckDlgButton(d, D::kHighQuality, BST_UNCHECKED);
    Click(d, D::kHighQuality);
    offMember = access_.GetActiveEffect()->GetEffectId();
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(onMember, kTempoPitchId);
  EXPECT_EQ(onAlgorithm, 7.0f);
  EXPECT_EQ(offMember, kResamplerId);
}

// The resampling entry chosen from the list: the plain resampler, or the
// tempo/pitch member at its resampling algorithm when the high quality box
// is ticked or automation runs (automation stays on), each parameter read
// back from the member the dialog hands it to.
TEST_F(StretchDialog, TheResamplingEntryHandsEachMemberItsParameters) {
  Arrange();
  object_->ple_Flags2 |= 0x80;
  const struct Case {
    const char* name;
    bool highQuality, automation;
    int member;
    float algorithm, automationParam, resamplerParam3;
  } cases[] = {
      {"plain", false, false, kResamplerId, 1.0f, 0.0f, 0.0f},
      {"high quality", true, false, kTempoPitchId, 7.0f, 0.0f, 1.0f},
      {"automation", false, true, kTempoPitchId, 7.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    access_.SelectTempoPitch();
    access_.SetEffectParameter(0, 3, 1.0f, 1);
    access_.SetEffectParameter(0, 17, c.automation ? 1.0f : 0.0f, 1);
    access_.SetEffectParameter(1, 3, 1.0f, 1);
    int member = 0;
    float algorithm = -1, automation = -1, resampler3 = -1;
    Open(2, vip_, [&](HWND d) {
      CheckDlgButton(d, D::kHighQuality, c.highQuality ? BST_CHECKED : BST_UNCHECKED);
      Choose(d, kResample);
      member = access_.GetActiveEffect()->GetEffectId();
      algorithm = access_.GetEffectParameter(0, 3);
      automation = access_.GetEffectParameter(0, 17);
      resampler3 = access_.GetEffectParameter(1, 3);
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(resampler3, c.resamplerParam3);
    EXPECT_EQ(member, c.member);
    EXPECT_EQ(algorithm, c.algorithm);
    EXPECT_EQ(automation, c.automationParam);
  }
}

// How the dialog opens: on the request's own project for kind 6, not at
// all on an empty project, marked for automation, and with the time
// controls held while automation plays.
TEST_F(StretchDialog, OpeningFollowsTheRequestAndTheEffectsState) {
  Arrange();
  ProjektInfo* other = Wave("other.rap", 2000, 22050);
  ASSERT_NE(other, nullptr);
  g_mixer = vip_;
  SetStretchDialogMixerQuery(Mixer);
  std::string oldRate;
  Open(6, other, [&](HWND d) {
    oldRate = Text(d, D::kOldRate);
    Click(d, IDCANCEL);
  });
  EXPECT_NE(oldRate.find("22050"), std::string::npos) << oldRate;

  // An empty project closes the dialog at once; the container reports 3.
  ProjektInfo* empty = Wave("empty.rap", 0);
  ASSERT_NE(empty, nullptr);
  empty->pi_Length = 0;
  bool shown = false;
  EXPECT_EQ(Open(6, empty, [&](HWND) { shown = true; }), 3);
  EXPECT_EQ(Open(6, other, [&](HWND d) { Click(d, IDOK); }), 2);
  SetStretchDialogMixerQuery(nullptr);

  // Automation: the beat-marker stretch is listed but cannot be chosen, and
  // the caption says so; with playback running the factor is held too.
  access_.SelectTempoPitch();
  access_.SetEffectParameter(0, 3, 1.0f, 1);
  access_.SetEffectParameter(0, 17, 1.0f, 1);
  struct Case {
    bool playing;
    bool timeEnabled;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    Playback().playing.store(c.playing ? 1 : 0);
    std::string caption;
    bool listed = false, enabled = true, factor = !c.timeEnabled, fader = !c.timeEnabled,
         length = !c.timeEnabled, pitch = true;
    Open(2, vip_, [&](HWND d) {
      char text[256] = {};
      GetWindowText(d, text, sizeof text);
      caption = text;
      listed = ItemOf(d, kBeatStretch) >= 0;
      enabled = ItemEnabled(d, kBeatStretch);
      factor = Enabled(d, D::kFactor);
      fader = Enabled(d, D::kFactorFader);
      length = Enabled(d, D::kNewLength);
      pitch = Enabled(d, D::kSemitones);
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(caption, "Resampling / Time Stretching / Pitch Shifting [Automation]");
    EXPECT_TRUE(listed);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(factor, c.timeEnabled) << c.playing;
    EXPECT_EQ(fader, c.timeEnabled) << c.playing;
    EXPECT_EQ(length, c.timeEnabled) << c.playing;
    EXPECT_FALSE(pitch) << c.playing;
  }
}

// Cancel gives the object its length at opening back; the master kinds
// also put the source's beat markers back.
TEST_F(StretchDialog, CancelRestoresLengthAndBeatMarkers) {
  Arrange();
  for (int64_t p : {0, 1000, 2000}) ASSERT_NE(AddBeatMarker(wave_, p), nullptr);
  const int64_t length = ObjectLength();
  struct Case {
    int kind;
    bool beatsBack;
  };
  for (const Case c : {Case{2, false}, Case{1, true}, Case{7, true}}) {
    int64_t during = 0;
    double shared = 0.0;
    Open(c.kind, vip_, [&](HWND d) {
      Choose(d, kStandard);
      Type(d, D::kFactor, "2");
      during = ObjectLength();
      shared = GetStretchDialogTimeFactor(vip_);
      DeleteBeatMarkersInRange(wave_, 0, wave_->pi_Length);
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(during, 2 * length) << c.kind;
    EXPECT_EQ(ObjectLength(), length) << c.kind;
    EXPECT_DOUBLE_EQ(shared, c.kind == 2 ? 1.0 : 2.0) << c.kind;
    EXPECT_DOUBLE_EQ(GetStretchDialogTimeFactor(vip_), 1.0);
    EXPECT_EQ(HasBeatMarkersInRange(wave_, 3, 0, 0, wave_->pi_Length) != 0, c.beatsBack) << c.kind;
    DeleteBeatMarkersInRange(wave_, 0, wave_->pi_Length);
    for (int64_t p : {0, 1000, 2000}) AddBeatMarker(wave_, p);
  }
}

// The hidden "Create copy" and "Create crossfade" boxes are the resampling
// chain's bits of the destructive effects' option words: a copy is always
// chosen at opening, and OK of a master or wave dialog stores both there,
// so the chain's next run makes its result in a new file; the object
// dialog and Cancel store nothing.
TEST_F(StretchDialog, TheHiddenCreateChoicesAreTheResamplingChainsOptionBits) {
  Arrange();
  const FxOptionWords kept = GetFxOptionWords();
  ASSERT_EQ(FxKindBit(kFxResampleChainId), 0x10000000u);
  struct Case {
    int kind;
    int end;
    bool stored;
  };
  for (const Case c : {Case{2, IDOK, false}, Case{1, IDCANCEL, false}, Case{1, IDOK, true}}) {
    SCOPED_TRACE(c.kind);
    GetFxOptionWords().undoFunctionFlags = ~0x10000000u;
    GetFxOptionWords().crossfade = 0x10000000u;
    bool shown = true, copyChecked = false, fadeChecked = false;
    Open(c.kind, vip_, [&](HWND d) {
      shown = IsWindowVisible(GetDlgItem(d, D::kCreateCopy)) != 0 || IsWindowVisible(GetDlgItem(d, D::kCreateCrossfade)) != 0;
      copyChecked = IsDlgButtonChecked(d, D::kCreateCopy) == BST_CHECKED;
      fadeChecked = IsDlgButtonChecked(d, D::kCreateCrossfade) == BST_CHECKED;
      Click(d, c.end);
    });
    EXPECT_FALSE(shown);
    EXPECT_TRUE(copyChecked);
    EXPECT_TRUE(fadeChecked);
    EXPECT_EQ((GetFxOptionWords().undoFunctionFlags & 0x10000000u) != 0, c.stored);
    EXPECT_EQ(GetFxOptionWords().crossfade, 0x10000000u);
    EXPECT_EQ(GetFxOptionWords().undoFunctionFlags | 0x10000000u, 0xFFFFFFFFu);  // no other kind's bit moved
    EXPECT_EQ(StretchDialogCreateOptions().createCopy, c.stored);
  }
  GetFxOptionWords() = kept;
}

// The factor the playback thread reads while the master dialog changes it
// is always one the dialog wrote.
TEST_F(StretchDialog, ThePlaybackThreadReadsAWholeFactor) {
  Arrange();
  std::atomic<bool> stop{false}, torn{false};
  Open(1, vip_, [&](HWND d) {
    std::thread reader([&] {
      while (!stop.load()) {
        const double f = GetStretchDialogTimeFactor(nullptr);
        if (!(f == 1.0 || (f >= 0.25 && f <= 4.0))) torn.store(true);
      }
    });
    Choose(d, kStandard);
    for (int i = 0; i < 200; ++i) Fader(d, D::kFactorFader, i * 5, WM_VSCROLL);
    stop.store(true);
    reader.join();
    Click(d, IDCANCEL);
  });
  EXPECT_FALSE(torn.load());
}

// The beat-marker controls: "Patched" needs three beat markers, unchecking
// it ends the search, the density fader's end keeps a density of 1, and
// the reset without a range clears the whole project.
// Reset on an object's dialog of an arrangement: the arrangement's beats
// in the range and every beat of the object's file go.
TEST_F(StretchDialog, ResetOnAnObjectClearsTheBeatsOfItsFileToo) {
  Arrange();
  for (int64_t p : {0, 1000, 3000}) ASSERT_NE(AddBeatMarker(wave_, p), nullptr);
  access_.SelectTempoPitch();
  bool beforeReset = false, waveAfter = true;
  Open(2, vip_, [&](HWND d) {
    Choose(d, kBeatStretch);
    beforeReset = HasBeatMarkersInRange(wave_, 1, 0, 0, wave_->pi_Length) != 0;
    Click(d, D::kResetBeats);
    waveAfter = HasBeatMarkersInRange(wave_, 1, 0, 0, wave_->pi_Length) != 0;
    Click(d, IDCANCEL);
  });
  EXPECT_TRUE(beforeReset);
  EXPECT_FALSE(waveAfter);
}

TEST_F(StretchDialog, BeatMarkerControls) {
  Arrange();
  // The dialog on the wave itself shows the beat controls.
  for (int64_t p : {0, 1000}) ASSERT_NE(AddBeatMarker(wave_, p), nullptr);
  bool patchedEnabled = true, patchedChecked = true;
  ASSERT_NE(container_, nullptr);
  access_.SelectTempoPitch();
  access_.SetEffectParameter(0, 6, 1.0f, 1);
  Open(6, wave_, [&](HWND d) {
    Choose(d, kBeatStretch);
    patchedEnabled = Enabled(d, D::kPatched);
    patchedChecked = Checked(d, D::kPatched);
    Click(d, IDOK);
  });
  EXPECT_FALSE(patchedEnabled);
  EXPECT_FALSE(patchedChecked);
  EXPECT_FLOAT_EQ(TempoParam(6), 0.0f);

  ASSERT_NE(AddBeatMarker(wave_, 3000), nullptr);
  wave_->pi_RangeInfo.ri_Left = wave_->pi_RangeInfo.ri_Right = 0;
  bool findAfter = true, patchedBefore = false;
  float sensitivity = 0.0f;
  std::string threshold;
  bool anyLeft = true;
  // Opened on the wave with three beat markers: "patched" is set on.
  access_.SetEffectParameter(0, 6, 0.0f, 1);
  bool patchedAtOpening = false;
  float patchedParamAtOpening = 0.0f;
  std::vector<float> written;  // parameters 6 and 20 after each step
  Open(6, wave_, [&](HWND d) {
    patchedAtOpening = Checked(d, D::kPatched);
    patchedParamAtOpening = TempoParam(6);
    Choose(d, kBeatStretch);
    access_.SetEffectParameter(0, 6, 0.0f, 1);
    CheckDlgButton(d, D::kPatched, BST_CHECKED);
    Click(d, D::kPatched);
    patchedBefore = Checked(d, D::kPatched);
    written.push_back(TempoParam(6));  // 1: the box checked
    CheckDlgButton(d, D::kFindBeats, BST_CHECKED);
    Click(d, D::kFindBeats);
    written.push_back(TempoParam(20));  // 1: finding on
    CheckDlgButton(d, D::kPatched, BST_UNCHECKED);
    Click(d, D::kPatched);
    findAfter = Checked(d, D::kFindBeats);
    written.push_back(TempoParam(6));   // 0: the box cleared
    written.push_back(TempoParam(20));  // 0: and finding with it
    Fader(d, D::kDensityFader, 100, WM_HSCROLL);
    sensitivity = TempoParam(21);
    threshold = Text(d, D::kThreshold);
    // With the beat controls shown every choice reads whole (the patched
    // box's text is wider than its column).
    EXPECT_EQ(ui::testing::ClippedChoiceTexts(d), std::vector<std::string>{});
    Grab(d, "stretch-beats");
    access_.SetEffectParameter(0, 20, 1.0f, 1);
    Click(d, D::kResetBeats);
    written.push_back(TempoParam(20));  // 0: reset ends finding
    anyLeft = HasBeatMarkersInRange(wave_, 1, 0, 0, wave_->pi_Length) != 0;
    Click(d, IDOK);
  });
  EXPECT_TRUE(patchedAtOpening);
  EXPECT_FLOAT_EQ(patchedParamAtOpening, 1.0f);
  EXPECT_TRUE(patchedBefore);
  EXPECT_FALSE(findAfter);
  EXPECT_FLOAT_EQ(TempoParam(20), 0.0f);
  EXPECT_FLOAT_EQ(sensitivity, 99.0f);
  EXPECT_EQ(threshold, "99.0000");
  EXPECT_FALSE(anyLeft);
  EXPECT_EQ(written, (std::vector<float>{1.0f, 1.0f, 0.0f, 0.0f, 0.0f}));
}

// The old tempo at opening: the wave's loop tempo when it lies in
// 2..240 BPM, else the wave's own tempo when that does, else 120.
TEST_F(StretchDialog, TheOldTempoComesFromTheLoopRecordThenTheWaveThen120) {
  Arrange();
  const struct Case {
    double loopTempo;  // 0: no loop record
    double waveTempo;
    const char* shown;
  } cases[] = {
      {0, 1.999, "120.000"}, {0, 2.0, "2.000"},   {0, 240.0, "240.000"},  {0, 240.001, "120.000"},
      {90, 100, "90.000"},   {2, 100, "2.000"},    {240, 100, "240.000"},  {1.999, 100, "100.000"},
      {240.001, 100, "100.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.loopTempo << " / " << c.waveTempo);
    std::fill(std::begin(wave_->pi_LoopInfo), std::end(wave_->pi_LoopInfo), uint8_t{0});
    if (c.loopTempo != 0) {
      ASSERT_TRUE(SetLoopInfoTempo(wave_->pi_LoopInfo, c.loopTempo, false));
    }
    wave_->pi_Tempo = c.waveTempo;
    std::string shown;
    Open(6, wave_, [&](HWND d) {
      shown = Text(d, D::kOldBpm);
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(shown, c.shown);
  }
}

// "Find Beat Markers" is switched off at opening when the wave's range is
// longer than 2,000,000 samples; a range of just that length keeps it.
TEST_F(StretchDialog, FindBeatMarkersIsSwitchedOffOnlyForARangePastTwoMillionSamples) {
  Arrange(2000001);
  const struct Case {
    int64_t length;
    bool kept;
  } cases[] = {{2000000, true}, {2000001, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    wave_->pi_RangeInfo.ri_Left = 0;
    wave_->pi_RangeInfo.ri_Right = c.length;
    access_.SelectTempoPitch();
    access_.SetEffectParameter(0, 20, 1.0f, 1);
    bool checked = !c.kept;
    Open(6, wave_, [&](HWND d) {
      Choose(d, kBeatStretch);
      checked = Checked(d, D::kFindBeats);
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(checked, c.kept);
    EXPECT_FLOAT_EQ(TempoParam(20), c.kept ? 1.0f : 0.0f);
  }
}

// The two play buttons play through the transport: the edited object over
// its extent, the original wave as it is; the same button again stops, the
// other one switches, and the dialog's end stops what one of them started.
TEST_F(StretchDialog, PlayButtonsPlayThroughTheTransportAndStopWithTheDialog) {
  Arrange();
  playtest::NullTransport transport;
  transport.SetUp();
  struct Case {
    int button;
    int closeWith;
  };
  for (const Case c : {Case{D::kPlay, IDOK}, Case{D::kPlayOriginal, IDCANCEL}}) {
    ProjektInfo* expected = c.button == D::kPlay ? vip_ : wave_;
    const int other = c.button == D::kPlay ? D::kPlayOriginal : D::kPlay;
    bool first = false, secondStops = false, switched = false, again = false;
    ProjektInfo* played = nullptr;
    int64_t left = -1, right = -1;
    std::vector<int> owner;  // the button whose play runs, after each click
    Open(2, vip_, [&](HWND d) {
      auto* dialog = static_cast<D*>(CWnd::FromHandlePermanent(d));
      ASSERT_NE(dialog, nullptr);
      Choose(d, kStandard);
      Click(d, c.button);
      owner.push_back(dialog->PlayingButton());
      first = Playback().playing.load() != 0;
      played = GetPlaybackProject();
      left = expected->pi_RangeInfo.ri_Left;
      right = expected->pi_RangeInfo.ri_Right;
      Click(d, c.button);
      owner.push_back(dialog->PlayingButton());
      secondStops = Playback().playing.load() == 0;
      Click(d, other);
      owner.push_back(dialog->PlayingButton());
      switched = Playback().playing.load() != 0 && GetPlaybackProject() != expected;
      Click(d, c.button);
      owner.push_back(dialog->PlayingButton());
      again = Playback().playing.load() != 0 && GetPlaybackProject() == expected;
      // A play that does not start (the transport refuses it) belongs to
      // no button.
      Click(d, c.button);
      Playback().ftil.store(2);
      Click(d, other);
      owner.push_back(dialog->PlayingButton());
      Click(d, c.closeWith);
    });
    EXPECT_EQ(owner, (std::vector<int>{c.button, 0, other, c.button, 0})) << c.button;
    EXPECT_TRUE(first) << c.button;
    EXPECT_EQ(played, expected) << c.button;
    if (c.button == D::kPlay) {
      EXPECT_EQ(left, object_->ple_StartZeit);
      EXPECT_EQ(right, object_->ple_EndZeit);
    }
    EXPECT_TRUE(secondStops) << c.button;
    EXPECT_TRUE(switched) << c.button;
    EXPECT_TRUE(again) << c.button;
    EXPECT_EQ(Playback().playing.load(), 0) << "still playing after the dialog, " << c.button;
  }

  // The space bar is the play button wherever the focus is.
  int presses = 0;
  Open(2, vip_, [&](HWND d) {
    auto* dialog = static_cast<D*>(CWnd::FromHandlePermanent(d));
    ASSERT_NE(dialog, nullptr);
    SetFocus(GetDlgItem(d, D::kReset));
    MSG space{};
    space.hwnd = GetDlgItem(d, D::kReset);
    space.message = WM_KEYDOWN;
    space.wParam = VK_SPACE;
    if (dialog->PreTranslateMessage(&space) && Playback().playing.load() != 0) ++presses;
    if (dialog->PreTranslateMessage(&space) && Playback().playing.load() == 0) ++presses;
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(presses, 2);
  transport.TearDown();
}

// Play borrows the arrangement's range and play mode for the object only
// while it plays: stopped with the button or ended with the dialog either
// way, the user's marked range and loop choice are there again.
TEST_F(StretchDialog, ThePlayButtonGivesTheUsersRangeAndPlayModeBack) {
  Arrange();
  playtest::NullTransport transport;
  transport.SetUp();
  const uint32_t userMode = kPlayPreviewLoop | kPlayFromRangeStart;
  const struct Case {
    const char* what;
    int stopWith;  // the play button again, or a close
    int closeWith;
  } cases[] = {
      {"the button again", D::kPlay, IDCANCEL},
      {"OK", IDOK, IDOK},
      {"Cancel", IDCANCEL, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vip_->pi_RangeInfo.ri_Left = vip_->pi_RangeInfo.ri_Right = 1500;
    vip_->pi_PlayMode = userMode;
    bool playing = false;
    int64_t left = -1, right = -1, leftAfter = -1;
    uint32_t modeAfter = 0;
    Open(2, vip_, [&](HWND d) {
      Choose(d, kStandard);
      Click(d, D::kPlay);
      playing = Playback().playing.load() != 0;
      left = vip_->pi_RangeInfo.ri_Left;
      right = vip_->pi_RangeInfo.ri_Right;
      Click(d, c.stopWith);
      if (c.stopWith == D::kPlay) {
        leftAfter = vip_->pi_RangeInfo.ri_Left;
        modeAfter = vip_->pi_PlayMode;
        Click(d, c.closeWith);
      }
    });
    EXPECT_TRUE(playing);
    EXPECT_EQ(left, object_->ple_StartZeit);
    EXPECT_EQ(right, object_->ple_EndZeit);
    if (c.stopWith == D::kPlay) {
      EXPECT_EQ(leftAfter, 1500);  // back at the stop, not only at the close
      EXPECT_EQ(modeAfter, userMode);
    }
    EXPECT_EQ(Playback().playing.load(), 0);
    EXPECT_EQ(vip_->pi_RangeInfo.ri_Left, 1500);
    EXPECT_EQ(vip_->pi_RangeInfo.ri_Right, 1500);
    EXPECT_EQ(vip_->pi_PlayMode, userMode);
  }
  transport.TearDown();
}

// Dragging and typing restart one 200 ms timer: the arrangement is redrawn
// once the edits rest, not at every step, and a pending redraw still
// happens when the dialog closes.
TEST_F(StretchDialog, TheArrangementIsRedrawnOnceTheEditsRest) {
  Arrange();
  int redraws = 0;
  GetArrangementEditHooks().redraw = [&](ProjektInfo* p) {
    if (p == vip_) ++redraws;
  };
  int during = -1, rested = -1;
  bool pending = false, pendingWhileDragging = false;
  Open(2, vip_, [&](HWND d) {
    Choose(d, kStandard);
    for (int i = 0; i < 30; ++i) ui::testing::Pump();
    redraws = 0;
    for (int i = 0; i < 10; ++i) Fader(d, D::kFactorFader, 600 + 20 * i, WM_VSCROLL);
    during = redraws;
    pendingWhileDragging = static_cast<D*>(CWnd::FromHandlePermanent(d))->RedrawPending();
    SendMessage(d, WM_TIMER, D::kRedrawTimer, 0);
    rested = redraws;
    Fader(d, D::kFactorFader, 900, WM_VSCROLL);
    pending = static_cast<D*>(CWnd::FromHandlePermanent(d))->RedrawPending();
    Click(d, IDOK);
  });
  GetArrangementEditHooks().redraw = nullptr;
  EXPECT_EQ(during, 0);
  EXPECT_TRUE(pendingWhileDragging);
  EXPECT_EQ(rested, 1);
  EXPECT_TRUE(pending);
  EXPECT_EQ(redraws, 2);
}

// The object kinds stretch the object while the fader moves, but redraw
// the arrangement only once the edits rest (the timer), as the others do;
// the final step of OK redraws at once.
TEST_F(StretchDialog, TheObjectKindsPreviewWithoutRedrawingAtOnce) {
  Arrange();
  int redraws = 0;
  GetArrangementEditHooks().redraw = [&](ProjektInfo* p) {
    if (p == vip_) ++redraws;
  };
  for (const int kind : {1, 7}) {
    SCOPED_TRACE(kind);
    int during = -1, rested = -1;
    int64_t lengthDuring = 0;
    const int64_t length = ObjectLength();
    bool pendingWhileDragging = false;
    Open(kind, vip_, [&](HWND d) {
      Choose(d, kStandard);
      for (int i = 0; i < 30; ++i) ui::testing::Pump();
      redraws = 0;
      for (int i = 0; i < 10; ++i) Fader(d, D::kFactorFader, 600 + 20 * i, WM_VSCROLL);
      during = redraws;
      lengthDuring = ObjectLength();
      pendingWhileDragging = static_cast<D*>(CWnd::FromHandlePermanent(d))->RedrawPending();
      SendMessage(d, WM_TIMER, D::kRedrawTimer, 0);
      rested = redraws;
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(during, 0);
    EXPECT_NE(lengthDuring, length);
    EXPECT_TRUE(pendingWhileDragging);
    EXPECT_EQ(rested, 1);
    EXPECT_GE(redraws, 2);
  }
  GetArrangementEditHooks().redraw = nullptr;
}

// The algorithm of the wave's last patch is marked in the list; the
// option bit of the code does not change which.
TEST_F(StretchDialog, TheLastPatchsAlgorithmIsMarked) {
  Arrange();
  struct Case {
    int32_t code;
    int markedData;  // -1: none
  };
  const Case cases[] = {{0, -1}, {5, kBeatStretch}, {0x105, kBeatStretch}, {1, kSlicing}, {3, kSmoothed}};
  for (const Case& c : cases) {
    wave_->pi_PatchCode = c.code;
    std::vector<std::pair<int, std::string>> items;
    Open(6, wave_, [&](HWND d) {
      HWND list = GetDlgItem(d, D::kAlgorithmList);
      const int n = static_cast<int>(SendMessage(list, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char text[128] = {};
        SendMessage(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        const int data = static_cast<int>(SendMessage(list, CB_GETITEMDATA, i, 0)) & ~static_cast<int>(kPZCB_ItemEnabled);
        items.emplace_back(data, text);
      }
      Click(d, IDCANCEL);
    });
    ASSERT_EQ(items.size(), 6u) << c.code;
    for (const auto& [data, text] : items) {
      const bool marked = text.size() > 2 && text.compare(text.size() - 2, 2, " *") == 0;
      EXPECT_EQ(marked, data == c.markedData) << c.code << " " << text;
    }
  }
}

// "Find Beat Markers" puts one beat marker at each end of the range in
// place of the range's beat markers (no beat is detected in this build);
// the ends of a part of the wave that the run made are flagged, a beat the
// user had there is not, and beats outside the range stay.
TEST_F(StretchDialog, FindBeatMarkersMarksTheRangesEnds) {
  Arrange();
  struct Case {
    int64_t left, right;
    std::vector<int64_t> before;
    std::vector<std::pair<int64_t, bool>> after;  // position, flagged 0x800
  };
  const Case cases[] = {
      {0, 0, {500, 1500, 3500}, {{0, false}, {4000, false}}},
      {1000, 3000, {500, 1500, 3500}, {{500, false}, {1000, true}, {3000, true}, {3500, false}}},
      {1000, 3000, {500, 1000, 3500}, {{500, false}, {1000, false}, {3000, true}, {3500, false}}},
  };
  access_.SelectTempoPitch();
  for (const Case& c : cases) {
    DeleteBeatMarkersInRange(wave_, 0, wave_->pi_Length);
    for (int64_t p : c.before) ASSERT_NE(AddBeatMarker(wave_, p), nullptr);
    wave_->pi_RangeInfo.ri_Left = c.left;
    wave_->pi_RangeInfo.ri_Right = c.right;
    bool patched = false;
    float findStored = 0.0f;
    Open(6, wave_, [&](HWND d) {
      Choose(d, kBeatStretch);
      CheckDlgButton(d, D::kFindBeats, BST_CHECKED);
      Click(d, D::kFindBeats);
      findStored = TempoParam(20);
      patched = Checked(d, D::kPatched);
      Click(d, IDOK);
    });
    std::vector<std::pair<int64_t, bool>> found;
    for (auto* m = ListFirstAs<MarkerListEntry>(&wave_->pi_Markers[0]); m; m = ListNextAs(m))
      found.emplace_back(m->ml_Position, (m->ml_Flags & 0x800) != 0);
    EXPECT_EQ(found, c.after) << c.left << ".." << c.right;
    // The wave's range is back (OK makes an empty one the whole wave).
    EXPECT_EQ(wave_->pi_RangeInfo.ri_Left, c.left);
    EXPECT_EQ(wave_->pi_RangeInfo.ri_Right, c.right == 0 ? wave_->pi_Length : c.right);
    // "Patched" takes the run's markers where they are enough for it.
    EXPECT_EQ(patched, c.after.size() >= 3) << c.left << ".." << c.right;
    // The check is kept by the tempo member, where the next opening reads it.
    EXPECT_FLOAT_EQ(findStored, 1.0f) << c.left << ".." << c.right;
  }
}

// Every control of the dialog answers to an id of its own: a label that
// shares another's id is found in its place by the code that fills it, and
// the other is never reached.
TEST_F(StretchDialog, EachControlHasAnIdOfItsOwn) {
  Arrange();
  struct Ids {
    HWND dialog = nullptr;
    std::map<int, int> count;
  } ids;
  Open(2, vip_, [&](HWND d) {
    ids.dialog = d;
    // The dialog's own controls, not the parts a control makes of itself.
    EnumChildWindows(
        d,
        [](HWND child, LPARAM into) -> BOOL {
          auto* i = reinterpret_cast<Ids*>(into);
          const int id = GetDlgCtrlID(child);
          if (GetParent(child) == i->dialog && id > 0 && id != 0xFFFF) ++i->count[id];
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&ids));
    Click(d, IDCANCEL);
  });
  EXPECT_GT(ids.count.size(), 40u);
  std::vector<int> twice;
  for (const auto& [id, n] : ids.count)
    if (n > 1) twice.push_back(id);
  EXPECT_TRUE(twice.empty()) << ::testing::PrintToString(twice);
}

std::string g_reopened;
ProjektInfo* Reopened(const std::string& path) {
  g_reopened = path;
  return nullptr;
}

// A patch run replaces the wave's file only by a copy known whole: a disk
// that fills up, or a write cut short, during the save leaves the file as
// it was, the wave open with its markers, and the user told.
TEST_F(StretchDialog, APatchRunKeepsTheWavesFileUntilTheCopyIsWhole) {
  struct Case {
    const char* what;
    int passing;  // writes that go through before the disk is full; -1 room enough
    bool shortWrite;
    WavePatchResult result;
  };
  const Case cases[] = {
      {"disk full at the first write", 0, false, WavePatchResult::kSaveFailed},
      {"disk full after a few writes", 3, false, WavePatchResult::kSaveFailed},
      {"a write cut short", 1, true, WavePatchResult::kSaveFailed},
      {"room enough", -1, false, WavePatchResult::kPatched},
  };
  SetWavePatcherReopen(Reopened);
  const std::string path = Folder() + "loop.wav";
  const std::string original = "the user's wave file";
  for (const Case& c : cases) {
    g_reopened.clear();
    bridge_->bridge.ClearQuestions();
    { std::ofstream(path, std::ios::binary) << original; }
    std::filesystem::remove(PatchedCopyPath(path));
    ProjektInfo* wave = Wave("loop.wav", 3000);
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(AddBeatMarker(wave, 1000), nullptr);
    wave->pi_RangeInfo.ri_Left = 100;
    wave->pi_RangeInfo.ri_Right = 200;
    const int32_t lastCode = GetWavePatcherState().lastPatchCode;
    WavePatchResult r;
    if (c.passing >= 0) {
      platform::ScopedWriteFault full(c.passing, c.shortWrite);
      r = RunWavePatch(wave, wave, 5, true);
      EXPECT_GT(platform::WriteFaultsHit(), 0) << c.what;
    } else {
      r = RunWavePatch(wave, wave, 5, true);
    }
    EXPECT_EQ(r, c.result) << c.what;
    std::ifstream in(path, std::ios::binary);
    const std::string now((std::istreambuf_iterator<char>(in)), {});
    EXPECT_FALSE(std::filesystem::exists(PatchedCopyPath(path))) << c.what;
    if (c.result == WavePatchResult::kPatched) {
      EXPECT_EQ(now.substr(0, 4), "RIFF") << c.what;
      EXPECT_EQ(IsValidPhysicalPI(wave), 0) << c.what;
      EXPECT_EQ(g_reopened, path) << c.what;
      EXPECT_EQ(GetWavePatcherState().lastPatchCode, 5);
    } else {
      EXPECT_EQ(now, original) << c.what;
      ASSERT_NE(IsValidPhysicalPI(wave), 0) << c.what;
      EXPECT_TRUE(HasBeatMarkersInRange(wave, 1, 0, 0, 0)) << c.what;
      EXPECT_TRUE(g_reopened.empty()) << c.what;
      EXPECT_FALSE(Messages().empty()) << c.what;
      EXPECT_FALSE(GetWavePatcherState().running) << c.what;
      // Not patched, so not marked as patched, and the range is kept.
      EXPECT_EQ(wave->pi_PatchCode, 0) << c.what;
      EXPECT_EQ(GetWavePatcherState().lastPatchCode, lastCode) << c.what;
      EXPECT_EQ(wave->pi_RangeInfo.ri_Left, 100) << c.what;
      EXPECT_EQ(wave->pi_RangeInfo.ri_Right, 200) << c.what;
      CloseProjekt(wave, 0);
    }
  }
  SetWavePatcherReopen(nullptr);
}

// A run for an arrangement's wave replaces the wave's beat markers with
// the arrangement's markers before it saves; when the save fails, the wave
// keeps exactly the markers it had.
TEST_F(StretchDialog, AFailedPatchSaveGivesTheWaveItsMarkersBack) {
  const std::string path = Folder() + "drums.wav";
  { std::ofstream(path, std::ios::binary) << "the user's wave file"; }
  ProjektInfo* wave = Wave("drums.wav", 6000);
  ProjektInfo* other = Wave("other.wav", 6000);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(other, nullptr);
  for (int64_t p : {1000, 2000, 3000}) ASSERT_NE(AddBeatMarker(wave, p), nullptr);
  ASSERT_NE(NewCursorEntry(other, 500, "Verse", 0), nullptr);
  ASSERT_NE(NewCursorEntry(other, 4500, "Chorus", 0), nullptr);
  auto markers = [](ProjektInfo* p) {
    std::vector<std::pair<int64_t, std::string>> v;
    for (int list = 0; list < 2; ++list)
      for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[list]); m; m = ListNextAs(m))
        v.emplace_back(m->ml_Position, m->ml_Name != nullptr ? m->ml_Name : "");
    return v;
  };
  const auto before = markers(wave);
  WavePatchResult r;
  {
    platform::ScopedWriteFault full(0);
    r = RunWavePatch(other, wave, 5, false);
  }
  EXPECT_EQ(r, WavePatchResult::kSaveFailed);
  EXPECT_EQ(markers(wave), before);
  CloseProjekt(other, 0);
  CloseProjekt(wave, 0);
}

// A run without the OK checks finds the beats of a wave for the algorithms
// that follow beat markers (codes 1, 5 and 6) unless the wave holds three
// already: the markers found (the wave's ends on a silent wave) are what
// the patched file brings back.
TEST_F(StretchDialog, APatchRunWithoutChecksFindsBeatsUnlessThreeAreMarked) {
  struct Case {
    bool skipChecks;
    int32_t code;
    std::vector<int64_t> marked, reopened;
  };
  const std::vector<int64_t> two = {1000, 2000}, three = {1000, 2000, 2500}, found = {0, 3000};
  const Case cases[] = {
      {true, 5, two, found},    {true, 1, two, found},   {true, 6, two, found},   {true, 0x105, two, found},
      {true, 5, three, three},  {true, 2, two, two},     {true, 3, two, two},     {true, 4, two, two},
      {true, 7, two, two},      {false, 5, two, two},
  };
  SetWavePatcherReopen(Reopened);
  const std::string path = Folder() + "beats.wav";
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code << " with " << c.marked.size() << " markers, checks "
                                      << (c.skipChecks ? "skipped" : "made"));
    g_reopened.clear();
    std::filesystem::remove(path);
    { std::ofstream(path, std::ios::binary) << "the user's wave file"; }
    ProjektInfo* wave = Wave("beats.wav", 3000);
    ASSERT_NE(wave, nullptr);
    for (int64_t at : c.marked) ASSERT_NE(AddBeatMarker(wave, at), nullptr);
    GetWavePatcherState().skipChecks = c.skipChecks;
    EXPECT_EQ(RunWavePatch(wave, wave, c.code, true), WavePatchResult::kPatched);
    GetWavePatcherState().skipChecks = false;
    EXPECT_EQ(g_reopened, path);
    // The beat markers the patched file holds.
    ProjektInfo* back = Wave("back.rap", 3000);
    ASSERT_NE(back, nullptr);
    (void)ReadWaveMarkerChunks(back, path);
    std::vector<int64_t> beats;
    for (auto* m = ListFirstAs<MarkerListEntry>(&back->pi_Markers[0]); m; m = ListNextAs(m))
      beats.push_back(m->ml_Position);
    EXPECT_EQ(beats, c.reopened);
    CloseProjekt(back, 0);
  }
  SetWavePatcherReopen(nullptr);
}

// The patcher is built once and never shown by this program: the queries
// answer "not shown" and closing it does nothing.
TEST_F(StretchDialog, ThePatcherAnswersNotShown) {
  CreateWavePatcher();
  CDSPB_TSPSRES* patcher = GetWavePatcher();
  ASSERT_NE(patcher, nullptr);
  EXPECT_TRUE(patcher->IsPatcher());
  EXPECT_FALSE(IsPatcherVisible());
  EXPECT_EQ(GetPatcherProject(), nullptr);
  ClosePatcher();
  CreateWavePatcher();
  EXPECT_EQ(GetWavePatcher(), patcher);
  EXPECT_DOUBLE_EQ(GetStretchDialogTimeFactor(nullptr), 1.0);
  ReleaseWavePatcher();
  EXPECT_EQ(GetWavePatcher(), nullptr);
}


// The menu's beat-marker stretch of a wave without beat markers: OK finds
// the beats, the stretch follows them and they move with it; Undo gives
// back the samples and the markers found.
TEST_F(StretchDialog, TheDestructiveBeatMarkerStretchFindsTheBeatsItFollows) {
  constexpr int64_t kFrames = 441000;
  ProjektInfo* wave = Wave("clicks.rap", kFrames);
  ASSERT_NE(wave, nullptr);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&wave->pi_Samples); t; t = ListNextAs(t)) t->si_Flags |= kSiWaveFile;
  InstallRangeResampleProcessors();  // as the program does at start
  InstallWaveRangeUndo();
  const std::vector<int16_t> in = ClickValues(kFrames);
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(wave, 0), 0, in.data(), kFrames * 2));
  SetActiveProject(wave);
  guard_ = std::make_unique<ui::testing::ModalGuard>(
      [&](HWND d) {
        Choose(d, kBeatStretch);
        Type(d, D::kFactor, "1.25");
        Click(d, IDOK);
      },
      5000);
  const int done = ApplyEffectDestructive(wave, kFxChain, 0, kFxResampleChainId, 0, nullptr);
  guard_.reset();
  ASSERT_EQ(done, 1);
  EXPECT_EQ(wave->pi_Length, 551250);
  std::vector<int64_t> beats;
  (void)SaveBeatMarkerPositions(wave, &beats, 0, INT64_MAX);
  std::vector<int64_t> expected;
  for (int64_t at = kClickFirst; at < kFrames; at += kClickStep) expected.push_back(std::llround(at * 1.25));
  ASSERT_EQ(beats.size(), expected.size() + 2);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(beats[i + 1], expected[i], 220) << "beat " << i;
  ASSERT_EQ(UndoRangeStep(wave), 1);
  EXPECT_EQ(wave->pi_Length, kFrames);
  beats.clear();
  (void)SaveBeatMarkerPositions(wave, &beats, 0, INT64_MAX);
  ASSERT_EQ(beats.size(), expected.size() + 2);
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(beats[i + 1], kClickFirst + static_cast<int64_t>(i) * kClickStep, 220) << "beat " << i;
}

// The destructive "Resampling / Timestretching" (kind 200 with the
// resampling chain) asks this dialog on the chain's container; Cancel
// processes nothing.
TEST_F(StretchDialog, TheResamplingChainOfTheDestructiveEffectsOpensTheDialog) {
  ProjektInfo* wave = Wave("chain.rap", 4000);
  ASSERT_NE(wave, nullptr);
  SetActiveProject(wave);
  wave->pi_RangeInfo.ri_Left = 0;
  wave->pi_RangeInfo.ri_Right = 4000;
  CAudioEffect* chain = effects::GetCachedEffectChain(kFxResampleChainId, true, 44100, 0, nullptr);
  ASSERT_NE(chain, nullptr);
  std::string caption;
  guard_ = std::make_unique<ui::testing::ModalGuard>(
      [&](HWND d) {
        char text[256] = {};
        GetWindowText(d, text, sizeof text);
        caption = text;
        Click(d, IDCANCEL);
      },
      5000);
  const int done = ApplyEffectDestructive(wave, kFxChain, 0, kFxResampleChainId, 0, nullptr);
  guard_.reset();
  EXPECT_EQ(caption, "Resampling / Time Stretching / Pitch Shifting");
  EXPECT_EQ(done, 0);
  EXPECT_EQ(wave->pi_Length, 4000);
}

}  // namespace
