// The resample dialogs driven as a user drives them: the linked values of
// the range dialog, Cancel leaving every shared value as it was, OK running
// the range processing through the destructive apply with one undo step,
// the rate dialog's presets and qualities, and the "DSP 4" dialog's factor.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/beats/beat_markers.h"
#include "effectui/resample/wave_patcher.h"
#include "effects/resample/resample_projects.h"
#include "effects/services/project_beats.h"
#include "effects/resample/resample_settings.h"
#include "effectui/resample/dsp4_dialog.h"
#include "effectui/tests/click_track.h"
#include "effectui/resample/resample_dialog.h"
#include "effectui/resample/sample_rate_dialog.h"
#include "effectui/resample/scale_dialog.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/import/sampledata.h"
#include "engine/edit/fx_preview.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/progress.h"
#include "engine/tests/null_transport_util.h"
#include "engine/tests/project_test_util.h"
#include "guikit/controls/color_controls.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/base/userbridge.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "engine/edit/wave_undo.h"
#include "engine/periphery/waveview.h"

namespace {

using namespace rx;

class ResampleDialogs : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    ProjectTest::SetUp();
    RegisterStandardControls();
    ResetResampleDialogRun();
    ResetDsp4DialogRun();
    ResetSampleRateDialogRun();
    ResampleSettings = ResampleSettingsValues{};
    ResampleRatio = 1.0;
    ResampleMode = 0;
    SpliceFadeLength = 0;
    GetWaveUndoSettings() = WaveUndoSettings{};
    InstallWaveRangeUndo();
    InstallResampleDialogs();
    ProcessRunFlag.store(1);
  }
  void TearDown() override {
    guard_.reset();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    for (int kind : {kFxTimeStretch, kFxPitchShift, kFxResample}) (void)SetFxDialogStep(kind, nullptr);
    ProjectTest::TearDown();
    RemoveWaveRangeUndo();
  }
  ProjektInfo* Tone(int64_t frames, int64_t left, int64_t right) {
    ProjektInfo* w = Wave("tone", frames);
    EXPECT_NE(w, nullptr);
    in_.resize(static_cast<size_t>(frames));
    for (size_t i = 0; i < in_.size(); ++i) in_[i] = static_cast<int16_t>(10000 * std::sin(2 * M_PI * 1000.0 * i / 44100));
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, in_.data(), frames * 2));
    w->pi_RangeInfo.ri_Left = left;
    w->pi_RangeInfo.ri_Right = right;
    return w;
  }
  std::vector<int16_t> Values(ProjektInfo* w) {
    std::vector<int16_t> v(static_cast<size_t>(w->pi_Length));
    EXPECT_TRUE(ReadSampleValues(GetProjektSample(w, 0), 0, v.data(), w->pi_Length * 2));
    return v;
  }
  void Drive(std::function<void(HWND)> act) { guard_ = std::make_unique<ui::testing::ModalGuard>(act, 5000); }
  static void Click(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // Types into an edit and leaves it, as the user's Tab does.
  static void Type(HWND dlg, int id, const char* text) {
    SetDlgItemText(dlg, id, text);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  }
  static std::string Text(HWND dlg, int id) { return GetDlgItemString(dlg, id); }
  static bool Visible(HWND dlg, int id) { return IsWindowVisible(GetDlgItem(dlg, id)) != 0; }
  // Under Xvfb: a grab of the screen with the dialog open, for a look
  // (RX_DIALOG_GRAB names the file's stem).
  static void Grab(HWND dlg, const char* name) {
    rx::recordedpicture::ExpectRecordedPicture(dlg, "effectui/tests", std::string("resample-dialogs-") + name);
    rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", std::string("resample-dialogs-") + name);
    const char* stem = std::getenv("RX_DIALOG_GRAB");
    if (!stem) return;
    for (int i = 0; i < 20; ++i) ui::testing::Pump();
    SendMessage(dlg, WM_PAINT, 0, 0);
    const std::string command = std::string("import -window root '") + stem + "-" + name + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::unique_ptr<ui::testing::ModalGuard> guard_;
  std::vector<int16_t> in_;
};

// The values a user states in one way show up in the others, within the
// limits of the chosen mode and algorithm; Cancel then changes none of the
// shared values, and "RealTimeBufferSize" is back as it was.
TEST_F(ResampleDialogs, TheRangeDialogLinksItsValuesAndCancelKeepsTheSharedOnes) {
  using I = CResam;
  ProjektInfo* w = Tone(44100, 1000, 1100);
  w->pi_Tempo = 120.0;
  GetTransportSettings().realTimeBufferSize = 20000;
  struct Step {
    std::vector<int> clicks;
    int edit;
    const char* typed;
    int readId;
    const char* shown;
  };
  const Step steps[] = {
      {{I::kModeResample}, I::kFactor, "2.0", I::kSemitones, "-12.00"},
      {{}, I::kFactor, "2.0", I::kNewRate, "88200"},
      {{}, I::kFactor, "2.0", I::kNewBpm, "60"},
      // A typed tempo states the factor as old over new BPM (the tone's 120);
      // 0 puts the old tempo back.
      {{}, I::kNewBpm, "240", I::kFactor, "0.5"},
      {{}, I::kNewBpm, "60", I::kNewRate, "88200"},
      {{}, I::kNewBpm, "6", I::kFactor, "10.0"},  // 20 is beyond the mode's reach
      {{}, I::kNewBpm, "0", I::kNewBpm, "120"},
      {{I::kModeStretch, I::kStandard}, I::kFactor, "3.0", I::kFactor, "2.0"},
      {{I::kSmoothed}, I::kFactor, "3.0", I::kFactor, "3.0"},
      {{}, I::kFactor, "60", I::kFactor, "50.0"},
      {{I::kStandard, I::kModePitch}, I::kSemitones, "15", I::kSemitones, "12"},
      // In mode 1 the limited value goes through the factor and back.
      {{I::kModeResample}, I::kSemitones, "30", I::kSemitones, "28.00"},
      {{}, I::kSemitones, "-40", I::kSemitones, "-36.00"},
      {{}, I::kNewRate, "48000", I::kFactor, "1.08845"},
  };
  std::vector<std::string> seen;
  int bufferWhileOpen = 0;
  std::string crossfadeShort, crossfadeLong;
  bool smoothShown2 = false, crossfadeShown2 = true, smoothShown1 = true, crossfadeShown1 = false;
  Drive([&](HWND dlg) {
    bufferWhileOpen = GetTransportSettings().realTimeBufferSize;
    for (const Step& s : steps) {
      for (int id : s.clicks) Click(dlg, id);
      Type(dlg, s.edit, s.typed);
      seen.push_back(Text(dlg, s.readId));
    }
    Click(dlg, I::kModeStretch);
    Click(dlg, I::kSmoothed);
    smoothShown2 = Visible(dlg, I::kSmoothList);
    crossfadeShown2 = Visible(dlg, I::kCrossfade);
    Click(dlg, I::kStandard);
    smoothShown1 = Visible(dlg, I::kSmoothList);
    crossfadeShown1 = Visible(dlg, I::kCrossfade);
    Click(dlg, I::kGetLength);  // the range of 100 frames
    crossfadeShort = Text(dlg, I::kCrossfade);
    w->pi_RangeInfo.ri_Right = 6000;  // 5000 frames
    Click(dlg, I::kGetLength);
    crossfadeLong = Text(dlg, I::kCrossfade);
    Grab(dlg, "resam");
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunResampleDialog(w), 0);
  for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(seen.at(i), steps[i].shown) << "step " << i;
  EXPECT_EQ(bufferWhileOpen, 16000);
  EXPECT_EQ(GetTransportSettings().realTimeBufferSize, 20000);
  EXPECT_TRUE(smoothShown2);
  EXPECT_FALSE(crossfadeShown2);
  EXPECT_FALSE(smoothShown1);
  EXPECT_TRUE(crossfadeShown1);
  EXPECT_EQ(crossfadeShort, "200");
  EXPECT_EQ(crossfadeLong, "3000");
  // Cancel: nothing typed reaches the processing's values.
  EXPECT_EQ(ResampleRatio, 1.0);
  EXPECT_EQ(SpliceFadeLength, 900);  // the first opening's default only
  EXPECT_EQ(ResampleMode, 0);
  // The settings hold the first opening's defaults, not the typed values.
  EXPECT_EQ(ResampleSettings.timeFactor, 1.1);
  EXPECT_EQ(ResampleSettings.mode, 3);
}

// Every group frame of the range dialog is drawn in the program's colours,
// the outer one raised and the groups etched, and every button is a colour
// button: not only the first of each.
TEST_F(ResampleDialogs, EveryFrameAndButtonOfTheRangeDialogTakesTheLook) {
  using I = CResam;
  ProjektInfo* w = Tone(44100, 1000, 1100);
  struct Frame {
    int id;
    UINT style;
  } frames[] = {{885, kFrameEtched}, {887, kFrameEtched}, {891, kFrameEtched}, {844, kFrameRaised}};
  const int buttons[] = {I::kCalculate, I::kReset, I::kGetLength, I::kTest, I::kPlayOriginal, IDOK, IDCANCEL};
  Drive([&](HWND dlg) {
    for (const Frame& f : frames) {
      ASSERT_NE(GetDlgItem(dlg, f.id), nullptr) << f.id;
      auto* frame = dynamic_cast<CColoredFrame*>(CWnd::FromHandlePermanent(GetDlgItem(dlg, f.id)));
      ASSERT_NE(frame, nullptr) << "frame " << f.id;
      EXPECT_EQ(frame->frameStyle, f.style) << "frame " << f.id;
    }
    for (int id : buttons) {
      ASSERT_NE(GetDlgItem(dlg, id), nullptr) << id;
      EXPECT_NE(dynamic_cast<CColorButton*>(CWnd::FromHandlePermanent(GetDlgItem(dlg, id))), nullptr)
          << "button " << id;
    }
    rx::recordedpicture::ExpectRecordedPicture(dlg, "effectui/tests", "resample-range-opened");
    rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", "resample-range-opened");
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunResampleDialog(w), 0);
}

// The algorithm radios explain themselves in the dialog's tooltip, which
// is wide and stays up as long as the pointer does; each radio has its
// own text.
TEST_F(ResampleDialogs, EachAlgorithmRadioOfTheRangeDialogTellsWhatItDoes) {
  using I = CResam;
  ProjektInfo* w = Tone(44100, 1000, 1100);
  const struct {
    int id;
    const char* says;
  } radios[] = {{I::kStandard, "standard time stretching"},
                {I::kDrumLoop, "drum loop"},
                {I::kBeatStretch, "beat marker stretching"},
                {I::kMonophone, "monophone voice"}};
  Drive([&](HWND dlg) {
    HWND tip = nullptr;
    for (HWND h = GetTopWindow(nullptr); h != nullptr && tip == nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
      char cls[64] = {};
      GetClassName(h, cls, sizeof cls);
      if (std::string(cls) == kTooltipClass && GetParent(h) == dlg) tip = h;
    }
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessage(tip, TTM_GETMAXTIPWIDTH, 0, 0), 400);
    EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 32767);
    for (const auto& r : radios) {
      SCOPED_TRACE(r.id);
      char text[256] = {};
      TOOLINFO ti;
      ti.uFlags = TTF_IDISHWND;
      ti.hwnd = dlg;
      ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dlg, r.id));
      ti.lpszText = text;
      SendMessage(tip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
      std::string lower = text;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_EQ(lower.find(r.says), 0u) << text;
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunResampleDialog(w), 0);
}

// "&Test" plays the marked range processed with the dialog's values,
// "Play original" the material itself; the same button again stops, and
// the dialog's end stops either. A preview leaves the values the next
// processing reads as they were.
TEST_F(ResampleDialogs, TestAndPlayOriginalPlayThroughTheTransport) {
  using I = CResam;
  playtest::NullTransport transport;
  transport.SetUp();
  ProjektInfo* w = Tone(44100, 0, 22050);
  struct Case {
    int button;
    int closeWith;
  };
  for (const Case c : {Case{I::kTest, IDCANCEL}, Case{I::kPlayOriginal, IDCANCEL}, Case{I::kTest, IDOK}}) {
    const double ratio = ResampleRatio;
    bool first = false, stops = false, again = false, playingAtClose = false;
    ProjektInfo* played = nullptr;
    ProjektInfo* preview = nullptr;
    int64_t playedLength = 0;
    Drive([&](HWND dlg) {
      Click(dlg, I::kModeStretch);
      Click(dlg, I::kStandard);
      Type(dlg, I::kFactor, "1.5");
      Click(dlg, c.button);
      first = Playback().playing.load() != 0;
      played = GetPlaybackProject();
      preview = GetPreviewProjekt();
      playedLength = played ? played->pi_Length : 0;
      Click(dlg, c.button);
      stops = Playback().playing.load() == 0;
      Click(dlg, c.button);
      again = Playback().playing.load() != 0;
      playingAtClose = again;
      SendMessage(dlg, WM_COMMAND, c.closeWith, 0);
    });
    const int kind = RunResampleDialog(w);
    EXPECT_TRUE(first) << c.button;
    EXPECT_TRUE(stops) << c.button;
    EXPECT_TRUE(again) << c.button;
    EXPECT_TRUE(playingAtClose) << c.button;
    EXPECT_EQ(Playback().playing.load(), 0) << "still playing after the dialog, " << c.button;
    if (c.button == I::kTest) {
      ASSERT_NE(played, nullptr);
      EXPECT_EQ(played, preview);
      EXPECT_NEAR(static_cast<double>(playedLength), 22050 * 1.5, 22050 * 0.02);
    } else {
      EXPECT_EQ(played, w);
    }
    if (c.closeWith == IDCANCEL) {
      EXPECT_EQ(kind, 0);
      EXPECT_EQ(ResampleRatio, ratio) << c.button;
      EXPECT_NE(ResampleSettings.timeFactor, 1.5) << c.button;
    } else {
      EXPECT_EQ(kind, kFxTimeStretch);
      EXPECT_DOUBLE_EQ(ResampleRatio, 1.5);
    }
  }
  transport.TearDown();
}

// "&Test" with a beat algorithm first makes sure the range has beat
// markers to follow: a range without any is analysed and framed by
// markers at its ends. The other algorithms play without them.
TEST_F(ResampleDialogs, TestMakesSureOfBeatMarkersForTheBeatAlgorithmsOnly) {
  using I = CResam;
  playtest::NullTransport transport;
  transport.SetUp();
  const struct Case {
    int radio;
    bool marked;
  } cases[] = {{I::kStandard, false}, {I::kDrumLoop, true}, {I::kMonophone, false}, {I::kBeatStretch, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    ProjektInfo* w = Tone(44100, 0, 22050);
    DeleteBeatMarkersInRange(w, 0, w->pi_Length);
    Drive([&](HWND dlg) {
      Click(dlg, I::kModeStretch);
      Click(dlg, c.radio);
      Click(dlg, I::kTest);
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    (void)RunResampleDialog(w);
    guard_.reset();
    std::vector<int64_t> beats;
    (void)SaveBeatMarkerPositions(w, &beats, 0, w->pi_Length);
    EXPECT_EQ(!beats.empty(), c.marked);
    CloseProjekt(w, 1);
  }
  transport.TearDown();
}

// "Finde Beat Marker" searches the marked range again for the beat
// algorithms only: their beat markers of the range go (no beat is
// detected in this build), those outside stay; with "Standard" or
// "Geglättet" it changes nothing.
TEST_F(ResampleDialogs, FindBeatMarkersWorksForTheBeatAlgorithmsOnly) {
  using I = CResam;
  ProjektInfo* w = Tone(4000, 400, 600);
  struct Case {
    int radio;
    int64_t left, right;  // the marked range
    std::vector<int64_t> after;
  };
  const Case cases[] = {
      {I::kStandard, 400, 600, {0, 100, 500, 900}},
      {I::kSmoothed, 400, 600, {0, 100, 500, 900}},
      {I::kDrumLoop, 400, 600, {0, 100, 900}},
      {I::kBeatStretch, 400, 600, {0, 100, 900}},
      // Nothing marked: the whole material from its first sample on.
      {I::kDrumLoop, 0, 0, {}},
  };
  for (const Case& c : cases) {
    DeleteBeatMarkersInRange(w, 0, w->pi_Length);
    for (int64_t p : {0, 100, 500, 900}) ASSERT_NE(AddBeatMarker(w, p), nullptr);
    w->pi_RangeInfo.ri_Left = c.left;
    w->pi_RangeInfo.ri_Right = c.right;
    Drive([&](HWND dlg) {
      Click(dlg, I::kModeStretch);
      Click(dlg, c.radio);
      CheckDlgButton(dlg, I::kFindBeats, BST_CHECKED);
      Click(dlg, I::kFindBeats);
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunResampleDialog(w), 0);
    std::vector<int64_t> beats;
    (void)SaveBeatMarkerPositions(w, &beats, 0, w->pi_Length);
    EXPECT_EQ(beats, c.after) << c.radio;
  }
}

// The beat algorithms' threshold field shows 100 - density with four
// decimals each time the algorithm is chosen: at the dialog's first
// density and after the density fader moved, also from the other beat
// algorithm.
TEST_F(ResampleDialogs, TheThresholdFieldShowsTheDensityEachTimeABeatAlgorithmIsChosen) {
  using I = CResam;
  ProjektInfo* w = Tone(4000, 400, 600);
  std::vector<std::string> seen;
  Drive([&](HWND dlg) {
    Click(dlg, I::kModeStretch);
    Click(dlg, I::kDrumLoop);
    seen.push_back(Text(dlg, I::kThreshold));
    HWND bar = GetDlgItem(dlg, I::kDensityFader);
    SendMessage(bar, TBM_SETPOS, TRUE, 20);
    SendMessage(dlg, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(bar));
    seen.push_back(Text(dlg, I::kThreshold));
    Click(dlg, I::kBeatStretch);
    seen.push_back(Text(dlg, I::kThreshold));
    Click(dlg, I::kStandard);
    Click(dlg, I::kDrumLoop);
    seen.push_back(Text(dlg, I::kThreshold));
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunResampleDialog(w), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"50.0000", "20.000000", "20.0000", "20.0000"}));
}

// OK with a factor stretches the range through the destructive apply, and
// the one undo step gives the material back; a pitch shift keeps the
// length.
TEST_F(ResampleDialogs, OkProcessesTheRangeAndUndoTakesItBack) {
  using I = CResam;
  const struct {
    std::vector<int> clicks;
    const char* factor;
    int kind;
    int64_t length;
  } cases[] = {
      {{I::kModeStretch, I::kStandard}, "1.5", kFxTimeStretch, 60000 + 20000},
      {{I::kModeResample}, "0.5", kFxTimeStretch, 60000 - 20000},
  };
  for (const auto& c : cases) {
    ProjektInfo* w = Tone(60000, 10000, 50000);
    Drive([&](HWND dlg) {
      for (int id : c.clicks) Click(dlg, id);
      Type(dlg, I::kFactor, c.factor);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(ApplyEffectDestructive(w, c.kind, 0, 0, 0, nullptr), 1) << c.factor;
    EXPECT_EQ(w->pi_Length, c.length);
    ASSERT_EQ(UndoRangeStep(w), 1);
    EXPECT_EQ(w->pi_Length, 60000);
    EXPECT_EQ(Values(w), in_);
    guard_.reset();
    CloseProjekt(w, 0);
  }
}

// OK leaves the patcher the code of the chosen algorithm (1 -> 2, 2 -> 3,
// 3 -> 1, 4 -> 4, 5 -> 5), each algorithm its own, the last one too; the
// beat-marker ones on a range that has its beat markers already.
TEST_F(ResampleDialogs, OkLeavesThePatchCodeOfEachAlgorithm) {
  using I = CResam;
  const struct {
    int radio, algorithm, code;
  } cases[] = {{I::kStandard, 1, 2},
               {I::kSmoothed, 2, 3},
               {I::kDrumLoop, 3, 1},
               {I::kMonophone, 4, 4},
               {I::kBeatStretch, 5, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.algorithm);
    ProjektInfo* w = Tone(44100, 1000, 40000);
    for (int64_t at : {5000, 15000, 25000, 35000}) ASSERT_NE(AddBeatMarker(w, at), nullptr);
    GetWavePatcherState().lastPatchCode = -1;
    Drive([&](HWND dlg) {
      Click(dlg, I::kModeStretch);
      Click(dlg, c.radio);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_NE(RunResampleDialog(w), 0);
    guard_.reset();
    EXPECT_EQ(ResampleSettings.algorithm, c.algorithm);
    EXPECT_EQ(GetWavePatcherState().lastPatchCode, c.code);
    CloseProjekt(w, 0);
  }
}

// Where the output's clicks begin: the first loud sample after a quiet
// stretch of a fifth of a beat.
std::vector<int64_t> ClickStarts(const std::vector<int16_t>& v) {
  std::vector<int64_t> starts;
  int64_t last = -kClickStep;
  for (size_t i = 0; i < v.size(); ++i) {
    if (std::abs(v[i]) < 4000) continue;
    if (static_cast<int64_t>(i) - last > kClickStep / 5) starts.push_back(static_cast<int64_t>(i));
    last = static_cast<int64_t>(i);
  }
  return starts;
}

// A beat-marker stretch of a wave without beat markers: OK analyses the
// material first, the stretch cuts it at the beats it found, every click
// lands where the factor puts it, the beat markers move with the clicks,
// and Undo gives back the samples and the markers the analysis made. On
// silence there are no beats to follow: OK tells the user and stays open.
TEST_F(ResampleDialogs, ABeatMarkerStretchFindsTheBeatsItFollows) {
  using I = CResam;
  constexpr int64_t kFrames = 441000;
  const struct {
    int radio;
    const char* factor;
    double ratio;
  } cases[] = {{I::kBeatStretch, "1.25", 1.25}, {I::kDrumLoop, "0.8", 0.8}};
  for (const auto& c : cases) {
    ProjektInfo* w = Wave("clicks", kFrames);
    ASSERT_NE(w, nullptr);
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&w->pi_Samples); t; t = ListNextAs(t)) t->si_Flags |= kSiWaveFile;
    in_ = ClickValues(kFrames);
    ASSERT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, in_.data(), kFrames * 2));
    ASSERT_FALSE(HasBeatMarkersInRange(w, 1, 0, 0, 0));
    Drive([&](HWND dlg) {
      Click(dlg, I::kModeStretch);
      Click(dlg, c.radio);
      Type(dlg, I::kFactor, c.factor);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(ApplyEffectDestructive(w, kFxTimeStretch, 0, 0, 0, nullptr), 1) << c.factor;
    const auto length = static_cast<int64_t>(std::llround(kFrames * c.ratio));
    EXPECT_EQ(w->pi_Length, length) << c.factor;
    std::vector<int64_t> expected;
    for (int64_t at = kClickFirst; at < kFrames; at += kClickStep) expected.push_back(std::llround(at * c.ratio));
    const std::vector<int64_t> heard = ClickStarts(Values(w));
    ASSERT_EQ(heard.size(), expected.size()) << c.factor;
    // Each click once, whole; the engine's grains place it within 15 ms.
    for (size_t i = 0; i < heard.size(); ++i) EXPECT_NEAR(heard[i], expected[i], 660) << c.factor << " click " << i;
    // The range's ends and one marker at each click, where it is now.
    std::vector<int64_t> beats;
    (void)SaveBeatMarkerPositions(w, &beats, 0, INT64_MAX);
    ASSERT_EQ(beats.size(), expected.size() + 2) << c.factor;
    EXPECT_EQ(beats.front(), 0);
    EXPECT_EQ(beats.back(), length);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(beats[i + 1], expected[i], 220) << c.factor << " beat " << i;
    ASSERT_EQ(UndoRangeStep(w), 1);
    EXPECT_EQ(w->pi_Length, kFrames);
    EXPECT_EQ(Values(w), in_);
    beats.clear();
    (void)SaveBeatMarkerPositions(w, &beats, 0, INT64_MAX);
    ASSERT_EQ(beats.size(), expected.size() + 2) << c.factor;
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_NEAR(beats[i + 1], kClickFirst + static_cast<int64_t>(i) * kClickStep, 220) << c.factor << " beat " << i;
    guard_.reset();
    CloseProjekt(w, 0);
  }
  ProjektInfo* quiet = Wave("quiet", kFrames);
  ASSERT_NE(quiet, nullptr);
  bool stayed = false;
  Drive([&](HWND dlg) {
    Click(dlg, I::kModeStretch);
    Click(dlg, I::kBeatStretch);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
    stayed = IsWindow(dlg) && IsWindowVisible(dlg);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunResampleDialog(quiet), 0);
  EXPECT_TRUE(stayed);
  const std::vector<std::string> told = Messages();
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(), "Not enough Beat-Marker found in current Field.\nPlease use the keystroke recognition function.");
  EXPECT_EQ(quiet->pi_Length, kFrames);
}

// Beat markers elsewhere in the material say nothing about the range being
// stretched: the range without its own beat markers is analysed as if the
// material had none, where before OK refused it with "no beat marker" and
// the user could not stretch it at all. The markers before the range stay.
TEST_F(ResampleDialogs, ABeatMarkerStretchOfARangeWithoutBeatsElsewhereMarkedFindsThem) {
  using I = CResam;
  constexpr int64_t kFrames = 441000, kLeft = 220500;
  ProjektInfo* w = Wave("clicks", kFrames);
  ASSERT_NE(w, nullptr);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&w->pi_Samples); t; t = ListNextAs(t)) t->si_Flags |= kSiWaveFile;
  in_ = ClickValues(kFrames);
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, in_.data(), kFrames * 2));
  const std::vector<int64_t> before = {kClickFirst, kClickFirst + kClickStep, kClickFirst + 2 * kClickStep};
  for (int64_t at : before) ASSERT_NE(AddBeatMarker(w, at), nullptr);
  w->pi_RangeInfo.ri_Left = kLeft;
  w->pi_RangeInfo.ri_Right = kFrames;
  bool stayed = false;
  Drive([&](HWND dlg) {
    Click(dlg, I::kModeStretch);
    Click(dlg, I::kBeatStretch);
    Type(dlg, I::kFactor, "1.25");
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
    stayed = IsWindow(dlg) && IsWindowVisible(dlg);
    if (stayed) SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  const int done = ApplyEffectDestructive(w, kFxTimeStretch, 0, 0, 0, nullptr);
  ASSERT_FALSE(stayed) << (Messages().empty() ? std::string() : Messages().back());
  ASSERT_EQ(done, 1);
  EXPECT_EQ(w->pi_Length, kLeft + std::llround((kFrames - kLeft) * 1.25));
  std::vector<int64_t> expected;
  for (int64_t at = kClickFirst; at < kFrames; at += kClickStep)
    expected.push_back(at < kLeft ? at : kLeft + std::llround((at - kLeft) * 1.25));
  const std::vector<int64_t> heard = ClickStarts(Values(w));
  ASSERT_EQ(heard.size(), expected.size());
  for (size_t i = 0; i < heard.size(); ++i) EXPECT_NEAR(heard[i], expected[i], 660) << "click " << i;
  std::vector<int64_t> beats;
  (void)SaveBeatMarkerPositions(w, &beats, 0, kLeft - 1);
  EXPECT_EQ(beats, before);
  beats.clear();
  (void)SaveBeatMarkerPositions(w, &beats, kLeft + 1, INT64_MAX);
  EXPECT_GE(beats.size(), 4u);  // the beats the analysis found in the range
  guard_.reset();
  CloseProjekt(w, 0);
}

// The monophone voice alone offers its formant shift: the fader and the
// edit follow each other within -12..12 semitones, Reset centres them, OK
// leaves the shift in the settings the range processing hands the engine,
// and the next opening starts on it.
// The formant shift at and beyond its bounds, from the fader's ends and
// from typed text: the field shows the shift held to -12 .. 12 semitones,
// the fader stands where that shift is.
TEST_F(ResampleDialogs, TheFormantShiftAtItsBoundsFromTheFaderAndTheField) {
  using I = CResam;
  ProjektInfo* w = Tone(30000, 5000, 25000);
  struct Step {
    const char* typed;  // null: the fader moved to `position` (-1 its minimum, -2 its maximum)
    int position;
    const char* shown;
    int at;  // the fader afterwards: -1 its minimum, -2 its maximum, else the position
  } steps[] = {{nullptr, -2, "12.000", -2},  {nullptr, -1, "-12.000", -1}, {nullptr, 120, "0.000", 120},
               {nullptr, 1, "-11.900", 1},   {"12", 0, "12.000", -2},       {"12.5", 0, "12.000", -2},
               {"-12", 0, "-12.000", -1},    {"-13", 0, "-12.000", -1},     {"0", 0, "0.000", 120},
               {"abc", 0, "0.000", 120},     {"99999999999999999999999", 0, "12.000", -2}};
  std::vector<std::string> shown;
  std::vector<LRESULT> at;
  LRESULT lowest = -1, highest = -1;
  Drive([&](HWND dlg) {
    Click(dlg, I::kModeStretch);
    Click(dlg, I::kMonophone);
    HWND bar = GetDlgItem(dlg, I::kFormantFader);
    lowest = SendMessage(bar, TBM_GETRANGEMIN, 0, 0);
    highest = SendMessage(bar, TBM_GETRANGEMAX, 0, 0);
    for (const Step& s : steps) {
      if (s.typed != nullptr) {
        Type(dlg, I::kFormant, s.typed);
      } else {
        SendMessage(bar, TBM_SETPOS, TRUE, s.position == -1 ? lowest : s.position == -2 ? highest : s.position);
        SendMessage(dlg, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(bar));
      }
      shown.push_back(Text(dlg, I::kFormant));
      at.push_back(SendMessage(bar, TBM_GETPOS, 0, 0));
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunResampleDialog(w), 0);
  ASSERT_EQ(shown.size(), std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE(s.typed != nullptr ? s.typed : std::to_string(s.position));
    EXPECT_EQ(shown[i], s.shown);
    EXPECT_EQ(at[i], s.at == -1 ? lowest : s.at == -2 ? highest : s.at);
  }
}

TEST_F(ResampleDialogs, TheMonophoneVoiceKeepsItsFormantShiftForTheProcessing) {
  using I = CResam;
  auto fader = [](HWND dlg, int position) {
    HWND bar = GetDlgItem(dlg, I::kFormantFader);
    SendMessage(bar, TBM_SETPOS, TRUE, position);
    SendMessage(dlg, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(bar));
  };
  ProjektInfo* w = Tone(30000, 5000, 25000);
  bool standard = true, monophone = false, resample = true;
  std::string opened, fromFader, typedHigh, typedLow, afterReset;
  LRESULT lowPosition = -1, listEntry = -1, resetPosition = -1;
  Drive([&](HWND dlg) {
    opened = Text(dlg, I::kFormant);
    Click(dlg, I::kModeStretch);
    Click(dlg, I::kStandard);
    standard = Visible(dlg, I::kFormantFader) || Visible(dlg, I::kFormant);
    Click(dlg, I::kMonophone);
    monophone = Visible(dlg, I::kFormantFader) && Visible(dlg, I::kFormant) && Visible(dlg, I::kFormantCorrection);
    fader(dlg, 180);
    Grab(dlg, "formant");
    listEntry = SendDlgItemMessage(dlg, I::kAlgorithmList, CB_GETCURSEL, 0, 0);
    fromFader = Text(dlg, I::kFormant);
    Type(dlg, I::kFormant, "20");
    typedHigh = Text(dlg, I::kFormant);
    Type(dlg, I::kFormant, "-3");
    typedLow = Text(dlg, I::kFormant);
    lowPosition = SendDlgItemMessage(dlg, I::kFormantFader, TBM_GETPOS, 0, 0);
    Click(dlg, I::kReset);
    afterReset = Text(dlg, I::kFormant);
    resetPosition = SendDlgItemMessage(dlg, I::kFormantFader, TBM_GETPOS, 0, 0);
    Click(dlg, I::kModeResample);
    resample = Visible(dlg, I::kFormantFader);
    Click(dlg, I::kModeStretch);
    Click(dlg, I::kMonophone);
    fader(dlg, 180);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(RunResampleDialog(w), kFxTimeStretch);
  EXPECT_EQ(opened, "0.000");
  EXPECT_FALSE(standard);
  EXPECT_TRUE(monophone);
  EXPECT_EQ(listEntry, 5);  // the list's "Monophone voice"
  EXPECT_FALSE(resample);
  EXPECT_EQ(fromFader, "6.000");
  EXPECT_EQ(typedHigh, "12.000");
  EXPECT_EQ(typedLow, "-3.000");
  EXPECT_EQ(lowPosition, 90);
  EXPECT_EQ(afterReset, "0.000");
  EXPECT_EQ(resetPosition, 120);  // the fader's 0
  EXPECT_EQ(ResampleSettings.formant, 6.0f);
  EXPECT_EQ(ResampleSettings.algorithm, 4);
  std::string reopened;
  Drive([&](HWND dlg) {
    reopened = Text(dlg, I::kFormant);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunResampleDialog(w), 0);
  EXPECT_EQ(reopened, "6.000");
}

// Moving the density fader finds the beat markers again with the box
// checked, for the drum-loop and beat-marker stretches only: the
// monophone voice (also a beat algorithm elsewhere) and the standard
// stretch leave the markers as they are.
TEST_F(ResampleDialogs, TheDensityFaderFindsTheBeatsAgainForDrumLoopAndBeatStretch) {
  using I = CResam;
  ProjektInfo* w = Tone(4000, 400, 600);
  const struct {
    int radio;
    std::vector<int64_t> after;
  } cases[] = {
      {I::kDrumLoop, {100, 900}},
      {I::kBeatStretch, {100, 900}},
      {I::kMonophone, {100, 500, 900}},
      {I::kStandard, {100, 500, 900}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radio);
    Drive([&](HWND dlg) {
      Click(dlg, I::kModeStretch);
      Click(dlg, c.radio);
      CheckDlgButton(dlg, I::kFindBeats, BST_CHECKED);
      DeleteBeatMarkersInRange(w, 0, w->pi_Length);
      for (int64_t p : {100, 500, 900}) (void)AddBeatMarker(w, p);
      HWND bar = GetDlgItem(dlg, I::kDensityFader);
      SendMessage(bar, TBM_SETPOS, TRUE, 20);
      SendMessage(dlg, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(bar));
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunResampleDialog(w), 0);
    std::vector<int64_t> beats;
    (void)SaveBeatMarkerPositions(w, &beats, 0, w->pi_Length);
    EXPECT_EQ(beats, c.after);
  }
}

// Choosing the resampling mode takes the resampling algorithm, whatever
// stretch was chosen before.
TEST_F(ResampleDialogs, TheResamplingModeTakesTheResamplingAlgorithm) {
  using I = CResam;
  for (int radio : {I::kDrumLoop, I::kMonophone, I::kSmoothed}) {
    SCOPED_TRACE(radio);
    ProjektInfo* w = Tone(30000, 5000, 25000);
    Drive([&](HWND dlg) {
      Click(dlg, I::kModeStretch);
      Click(dlg, radio);
      Click(dlg, I::kModeResample);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_NE(RunResampleDialog(w), 0);
    guard_.reset();
    EXPECT_EQ(ResampleSettings.algorithm, 1);
    CloseProjekt(w, 0);
  }
}

// Reset and the mode radios write the factor field anew from the factor
// the dialog holds (text typed there without leaving it does not count),
// a new length states the factor as it is typed, the list's entry 0 and
// the mode radios set the mode whose rate follows.
TEST_F(ResampleDialogs, TheFieldsFollowResetTheModesTheNewLengthAndTheList) {
  using I = CResam;
  ProjektInfo* w = Tone(30000, 5000, 25000);
  std::string afterMode, afterReset, semitonesAfterReset, factorFromLength;
  bool entry0Resamples = false;
  std::string rateResampled, ratePitched;
  std::vector<std::string> semitonesAtEnds;
  Drive([&](HWND dlg) {
    Click(dlg, I::kModeStretch);
    Click(dlg, I::kStandard);
    Type(dlg, I::kFactor, "1.25");
    SetDlgItemText(dlg, I::kFactor, "1.7");
    Click(dlg, I::kModeResample);
    afterMode = Text(dlg, I::kFactor);
    SetDlgItemText(dlg, I::kFactor, "1.7");
    SetDlgItemText(dlg, I::kSemitones, "5");
    Click(dlg, I::kReset);
    afterReset = Text(dlg, I::kFactor);
    semitonesAfterReset = Text(dlg, I::kSemitones);
    // A new length typed states the factor at once; list entry 0 is the
    // resampling of mode 1.
    const long long length = std::atoll(Text(dlg, I::kOldLength).c_str());
    SetDlgItemText(dlg, I::kNewLength, std::to_string(2 * length).c_str());
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(I::kNewLength, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, I::kNewLength)));
    factorFromLength = Text(dlg, I::kFactor);
    Click(dlg, I::kModeStretch);
    Click(dlg, I::kDrumLoop);
    HWND list = GetDlgItem(dlg, I::kAlgorithmList);
    SendMessage(list, CB_SETCURSEL, 0, 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(I::kAlgorithmList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    entry0Resamples = IsDlgButtonChecked(dlg, I::kModeResample) == BST_CHECKED;
    // Resampling changes the rate with the factor, pitch shifting keeps it.
    Type(dlg, I::kFactor, "2");
    rateResampled = Text(dlg, I::kNewRate);
    Click(dlg, I::kModePitch);
    Type(dlg, I::kFactor, "2");
    ratePitched = Text(dlg, I::kNewRate);
    // Semitones at the pitch shift's ends stand as typed; beyond them the
    // end is written.
    for (const char* typed : {"12.0", "-12.0", "12.5", "-12.5"}) {
      Type(dlg, I::kSemitones, typed);
      semitonesAtEnds.push_back(Text(dlg, I::kSemitones));
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunResampleDialog(w), 0);
  EXPECT_EQ(afterMode, "1.25");
  EXPECT_EQ(afterReset, "1.00");
  EXPECT_EQ(semitonesAfterReset, "0.00");
  EXPECT_EQ(factorFromLength, "2");
  EXPECT_TRUE(entry0Resamples);
  EXPECT_EQ(rateResampled, "88200");
  EXPECT_EQ(ratePitched, "44100");
  EXPECT_EQ(semitonesAtEnds, (std::vector<std::string>{"12.0", "-12.0", "12", "-12"}));
}

// The rate dialog: a typed rate checks its preset button or none; a rate
// pair without a short exact ratio allows only the fast qualities and the
// user's choice comes back with a rate that allows it.
TEST_F(ResampleDialogs, TheRateDialogFollowsTheTypedRate) {
  using I = CDSP8;
  ProgramPolyphaseState().sourceRate = 44100;
  struct Seen {
    bool checked48 = false, anyChecked = true;
    int presetAfter50000 = 0;
    bool q3EnabledOdd = true, q2CheckedOdd = false;
    int qualityOdd = 0;
    bool q3EnabledBack = false, q4CheckedBack = false;
  } seen;
  Drive([&](HWND dlg) {
    SetDlgItemText(dlg, I::kRateEdit, "48000");
    seen.checked48 = IsDlgButtonChecked(dlg, I::k48) == BST_CHECKED;
    SetDlgItemText(dlg, I::kRateEdit, "50000");
    seen.anyChecked = false;
    for (int id : {I::k96, I::k48, I::k44, I::k32, I::k22}) seen.anyChecked |= IsDlgButtonChecked(dlg, id) == BST_CHECKED;
    seen.presetAfter50000 = ProgramPolyphaseState().preset;
    Click(dlg, I::kQuality4);
    SetDlgItemText(dlg, I::kRateEdit, "44101");
    seen.q3EnabledOdd = IsWindowEnabled(GetDlgItem(dlg, I::kQuality3)) != 0;
    seen.q2CheckedOdd = IsDlgButtonChecked(dlg, I::kQuality2) == BST_CHECKED;
    seen.qualityOdd = ProgramPolyphaseState().quality;
    SetDlgItemText(dlg, I::kRateEdit, "48000");
    seen.q3EnabledBack = IsWindowEnabled(GetDlgItem(dlg, I::kQuality3)) != 0;
    seen.q4CheckedBack = IsDlgButtonChecked(dlg, I::kQuality4) == BST_CHECKED;
    Grab(dlg, "rate");
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  CDSP8 dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(seen.checked48);
  EXPECT_FALSE(seen.anyChecked);
  EXPECT_EQ(seen.presetAfter50000, -3);
  EXPECT_FALSE(seen.q3EnabledOdd);
  EXPECT_TRUE(seen.q2CheckedOdd);
  EXPECT_EQ(seen.qualityOdd, 2);
  EXPECT_TRUE(seen.q3EnabledBack);
  EXPECT_TRUE(seen.q4CheckedBack);
  EXPECT_EQ(ProgramPolyphaseState().quality, 4);
}

// The rate dialog's buttons at the first and last of each row, typed
// rates on and off the five presets and on either side of the longest
// exact ratio (1280 steps of the source rate: 128000 Hz from 44100 Hz has
// 1280, 564921 Hz 1281), and no number: what the state holds after OK and
// what the next opening checks and shows.
TEST_F(ResampleDialogs, TheRateDialogsRowsAndTypedRatesAtTheirEnds) {
  using I = CDSP8;
  const int rateIds[5] = {I::k96, I::k48, I::k44, I::k32, I::k22};
  const int qualityIds[5] = {I::kQuality1, I::kQuality2, I::kQuality3, I::kQuality4, I::kQuality5};
  struct Case {
    const char* what;
    std::vector<int> clicks;
    const char* typed;  // after the clicks, or null
    int preset, rate, quality;
    bool highQualities;  // 3 to 5 enabled
    int source = 44100;
  } cases[] = {
      {"the first rate button", {I::k96}, nullptr, 1, 96000, 3, true},
      {"the last rate button", {I::k22}, nullptr, 5, 22050, 3, true},
      {"a preset's rate typed", {}, "48000", 2, 48000, 3, true},
      {"one above a preset's rate", {}, "48001", -3, 48001, 2, false},
      {"the longest exact ratio", {I::kQuality4}, "128000", -3, 128000, 4, true},
      {"one step past it", {I::kQuality4}, "564921", -3, 564921, 2, false},
      {"past it from the fast quality", {I::kQuality1}, "564921", -3, 564921, 1, false},
      {"past it from the best quality", {I::kQuality5}, "564921", -3, 564921, 2, false},
      {"the first quality button", {I::kQuality1}, nullptr, 3, 44100, 1, true},
      {"the last quality button", {I::kQuality5}, nullptr, 3, 44100, 5, true},
      {"a rate as no number", {}, "fast", -3, 0, 3, true},
      {"a rate past the integers", {}, "4410000000", -3, 2147483647, 2, false},
      // Ten characters are read: the eleventh is cut.
      {"eleven digits", {}, "12345678901", -3, 1234567890, 2, false},
      // The same limit on the other side: 1280 steps of the new rate.
      {"the longest ratio to the new rate", {I::kQuality4}, "100", -3, 100, 4, true, 128000},
      {"one step past it to the new rate", {I::kQuality4}, "100", -3, 100, 2, false, 128100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetSampleRateDialogRun();
    ProgramPolyphaseState().sourceRate = c.source;
    // Each of the three slow qualities, the last too, enabled or not, and
    // the one quality checked while the dialog is still open.
    std::vector<bool> highQualities;
    std::vector<int> checkedOpen;
    std::string shownOpen;
    Drive([&](HWND dlg) {
      for (int id : c.clicks) Click(dlg, id);
      if (c.typed != nullptr) SetDlgItemText(dlg, I::kRateEdit, c.typed);
      shownOpen = Text(dlg, I::kRateEdit);
      for (int i = 2; i < 5; ++i) highQualities.push_back(IsWindowEnabled(GetDlgItem(dlg, qualityIds[i])) != 0);
      for (int i = 0; i < 5; ++i)
        if (IsDlgButtonChecked(dlg, qualityIds[i]) == BST_CHECKED) checkedOpen.push_back(i + 1);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    {
      CDSP8 dialog;
      EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    const PolyphaseState& s = ProgramPolyphaseState();
    EXPECT_EQ(s.preset, c.preset);
    EXPECT_EQ(s.targetRate, c.rate);
    EXPECT_EQ(s.quality, c.quality);
    EXPECT_EQ(highQualities, std::vector<bool>(3, c.highQualities));
    EXPECT_EQ(checkedOpen, std::vector<int>{c.quality});
    // A rate button writes its rate into the edit at once.
    EXPECT_EQ(shownOpen, c.typed != nullptr ? std::string(c.typed) : std::to_string(c.rate));
    std::vector<int> ratesChecked, qualitiesChecked;
    std::string shown;
    Drive([&](HWND dlg) {
      for (int i = 0; i < 5; ++i) {
        if (IsDlgButtonChecked(dlg, rateIds[i]) == BST_CHECKED) ratesChecked.push_back(i + 1);
        if (IsDlgButtonChecked(dlg, qualityIds[i]) == BST_CHECKED) qualitiesChecked.push_back(i + 1);
      }
      shown = Text(dlg, I::kRateEdit);
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    {
      CDSP8 dialog;
      EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(ratesChecked, c.preset > 0 ? std::vector<int>{c.preset} : std::vector<int>{});
    EXPECT_EQ(qualitiesChecked, std::vector<int>{c.quality});
    EXPECT_EQ(shown, std::to_string(c.rate));
  }
}

// An arrangement shown as its wave gets its sound at the new rate in a file
// beside its wave under the first number that neither an open project nor
// a file there holds, its own ".wav" counting as well: an earlier
// result is never written over.
TEST_F(ResampleDialogs, AnArrangementShownAsItsWaveTakesTheFirstFreeNumberBesideItsWave) {
  const struct Case {
    const char* wave;
    const char* openProject;    // null: none
    std::vector<const char*> files;
    const char* made;
  } cases[] = {
      // Number 0 is an open project's, 1 a file's, 2 a ".wav" file's.
      {"tone", "tone_0.rap", {"tone_1.rap", "tone_2.wav"}, "tone_3.rap"},
      {"free", nullptr, {}, "free_0.rap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wave);
    ProjektInfo* w = Wave(c.wave, 4410);
    ASSERT_NE(w, nullptr);
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(w, false);
    ASSERT_NE(view, nullptr);
    if (c.openProject != nullptr) {
      ASSERT_NE(Wave(c.openProject, 100), nullptr);
    }
    for (const char* file : c.files) std::ofstream(Folder() + file) << "taken";
    Drive([](HWND dlg) {
      SetDlgItemText(dlg, CDSP8::kRateEdit, "22050");
      Click(dlg, CDSP8::kQuality1);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ProjektInfo* made = ChangeSampleRateCommand(view, 0);
    guard_.reset();
    ASSERT_NE(made, nullptr);
    ASSERT_STREQ(made->pi_Name, c.made);  // a name taken stops here: the next row would search on for ever
    EXPECT_EQ(made->pi_Rate, 22050);
  }
}

// A wave project at a new rate becomes a new project in the file the user
// names, at the new rate and length, by every quality: the first through
// the plain loops, the higher ones through the polyphase filter.
TEST_F(ResampleDialogs, AWaveAtANewRateBecomesANewProjectAtThatRateByEveryQuality) {
  const int qualities[] = {CDSP8::kQuality1, CDSP8::kQuality2, CDSP8::kQuality3, CDSP8::kQuality4,
                           CDSP8::kQuality5};
  for (size_t i = 0; i < std::size(qualities); ++i) {
    SCOPED_TRACE(qualities[i]);
    ProjektInfo* w = Wave(("rate" + std::to_string(i)).c_str(), 4410);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->pi_Rate, 44100);
    platform::ScriptedUserBridge bridge;
    platform::UserBridge* previous = platform::SetUserBridge(&bridge);
    bridge.QueueFileDialogAnswer({Folder() + "rate-made-" + std::to_string(i) + ".HDP"});
    const int quality = qualities[i];
    Drive([quality](HWND dlg) {
      SetDlgItemText(dlg, CDSP8::kRateEdit, "22050");
      Click(dlg, quality);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ProjektInfo* made = ChangeSampleRateCommand(w, 0);
    guard_.reset();
    platform::SetUserBridge(previous);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->pi_Rate, 22050);
    EXPECT_EQ(made->pi_Length, 2205);
  }
}

// The algorithm kept from the last OK comes back checked, with the list on
// the same choice; a kept 0 (none chosen) opens as the standard one.
TEST_F(ResampleDialogs, TheKeptAlgorithmOpensCheckedAndNoneAsTheStandardOne) {
  using I = CResam;
  ProjektInfo* w = Tone(44100, 1000, 1100);
  // The first opening sets its own start values.
  Drive([](HWND dlg) { SendMessage(dlg, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(RunResampleDialog(w), 0);
  guard_.reset();
  const struct {
    int kept, radio;
    LRESULT entry;
  } cases[] = {{0, I::kStandard, 1},   {1, I::kStandard, 1},   {2, I::kSmoothed, 2},
               {3, I::kDrumLoop, 3},   {5, I::kBeatStretch, 4}, {4, I::kMonophone, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    ResampleSettings.mode = 3;
    ResampleSettings.algorithm = c.kept;
    std::vector<int> checked;
    LRESULT entry = -1;
    bool okEnabled = false;
    Drive([&](HWND dlg) {
      for (int id : {I::kStandard, I::kSmoothed, I::kDrumLoop, I::kMonophone, I::kBeatStretch})
        if (IsDlgButtonChecked(dlg, id) == BST_CHECKED) checked.push_back(id);
      entry = SendDlgItemMessage(dlg, I::kAlgorithmList, CB_GETCURSEL, 0, 0);
      okEnabled = IsWindowEnabled(GetDlgItem(dlg, IDOK)) != 0;
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunResampleDialog(w), 0);
    guard_.reset();
    EXPECT_EQ(checked, std::vector<int>{c.radio});
    EXPECT_EQ(entry, c.entry);
    EXPECT_TRUE(okEnabled);
  }
}

// "DSP 4": halftones, lengths and tempi give the factor; OK makes the new
// project.
TEST_F(ResampleDialogs, TheDsp4DialogDerivesItsFactor) {
  using I = CDSP4;
  ProjektInfo* w = Tone(44100, 0, 0);
  struct Case {
    std::vector<int> clicks;
    int edit;
    const char* typed;
    int readId;
    const char* shown;
  };
  const Case cases[] = {
      {{I::kMode0}, I::kHalftones, "12", I::kFactor, "2.000000"},
      {{I::kMode1}, I::kHalftones, "12", I::kFactor, "0.500000"},
      {{I::kMode3}, I::kNewLength, "88200", I::kFactor, "2.000000"},
      // A length, rate or duration of 0 or less says nothing: the factor stays.
      {{}, I::kNewLength, "0", I::kFactor, "2.000000"},
      {{}, I::kNewRate, "0", I::kFactor, "2.000000"},
      {{}, I::kNewDuration, "0", I::kFactor, "2.000000"},
      {{}, I::kNewLength, "-44100", I::kFactor, "2.000000"},
      {{}, I::kNewLength, "22050", I::kFactor, "0.500000"},
      {{}, I::kNewLength, "88200", I::kFactor, "2.000000"},
      // A new tempo states the factor as old over new BPM.
      {{}, I::kBpmNew, "240", I::kFactor, "0.500000"},
      {{}, I::kBpmNew, "60", I::kFactor, "2.000000"},
      {{}, I::kBpmNew, "0", I::kBpmNew, "120.000000"},
  };
  std::vector<std::string> seen;
  std::string factorAfterZero, fadeBefore, fadeWithoutRange, fadeOfRange, bpmFromOld;
  Drive([&](HWND dlg) {
    for (const Case& c : cases) {
      for (int id : c.clicks) Click(dlg, id);
      Type(dlg, c.edit, c.typed);
      seen.push_back(Text(dlg, c.readId));
    }
    factorAfterZero = Text(dlg, I::kFactor);
    fadeBefore = Text(dlg, I::kFade);
    Click(dlg, I::kGetLength);  // no range: the message, the fade unchanged
    fadeWithoutRange = Text(dlg, I::kFade);
    Grab(dlg, "dsp4");
    // A new old tempo gives the new one over the factor.
    Type(dlg, I::kBpmOld, "90");
    bpmFromOld = Text(dlg, I::kBpmNew);
    // With a range its length becomes the fade, which OK keeps.
    w->pi_RangeInfo.ri_Left = 1000;
    w->pi_RangeInfo.ri_Right = 3205;
    Click(dlg, I::kGetLength);
    fadeOfRange = Text(dlg, I::kFade);
    w->pi_RangeInfo.ri_Left = w->pi_RangeInfo.ri_Right = 0;
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  ProjektInfo* made = OpenDSP4Dialog(w);
  EXPECT_EQ(fadeWithoutRange, fadeBefore);
  EXPECT_EQ(fadeOfRange, "2205");
  EXPECT_EQ(SpliceFadeLength, 2205);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(seen.at(i), cases[i].shown) << "case " << i;
  EXPECT_EQ(factorAfterZero, "2.000000");
  EXPECT_EQ(bpmFromOld, "45.000");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->pi_Length, 88200);
  EXPECT_EQ(ResampleMode, 3);
  EXPECT_EQ(std::string(made->pi_Name).rfind("RESAMPLE", 0), 0u);
}

// Each mode with a typed factor shows every derived value: the new length
// (kept in the mode that keeps it), rate, duration and tempo.
// At its first opening in a run the "DSP 4" dialog shows the project's
// length, rate and duration, the shared factor, mode and fade, no
// halftones, 120 BPM before and 120 / factor after, and the run's first
// block size, overlap, phase and FFT switch.
TEST_F(ResampleDialogs, TheDsp4DialogOpensOnTheProjectAndTheSharedValues) {
  using I = CDSP4;
  ProjektInfo* w = Tone(44100, 0, 0);  // one second at 44100 Hz
  ResampleRatio = 1.5;
  ResampleMode = 1;
  SpliceFadeLength = 700;
  const struct {
    int id;
    const char* shown;
  } fields[] = {
      {I::kFactor, "1.500000"},  {I::kHalftones, "0"},    {I::kOldLength, "44100"}, {I::kNewLength, "66150"},
      {I::kOldRate, "44100"},    {I::kNewRate, "44100"},  {I::kOldDuration, "1000"}, {I::kNewDuration, "1500"},
      {I::kFade, "700"},         {I::kBpmOld, "120.000"}, {I::kBpmNew, "80.000"},    {I::kBlockSize, "3"},
      {I::kOverlap, "2"},        {I::kPhase, "1.000000"},
  };
  std::vector<std::string> seen;
  std::vector<bool> modes;
  bool fftOn = false;
  Drive([&](HWND dlg) {
    for (const auto& f : fields) seen.push_back(Text(dlg, f.id));
    for (int id : {I::kMode0, I::kMode1, I::kMode2, I::kMode3}) modes.push_back(IsDlgButtonChecked(dlg, id) == BST_CHECKED);
    fftOn = IsDlgButtonChecked(dlg, I::kFftOn) == BST_CHECKED;
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)OpenDSP4Dialog(w);
  ASSERT_EQ(seen.size(), std::size(fields));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], fields[i].shown) << "control " << fields[i].id;
  EXPECT_EQ(modes, (std::vector<bool>{false, true, false, false}));
  EXPECT_TRUE(fftOn);
}

// A click on a mode alone shows what the factor gives in that mode: the
// resampling modes change the length with the rate or the duration, the
// pitch shift keeps all three.
TEST_F(ResampleDialogs, TheDsp4DialogsModesEachShowTheirDerivedValuesAtOnce) {
  using I = CDSP4;
  ProjektInfo* w = Tone(44100, 0, 0);  // one second at 44100 Hz
  ResampleRatio = 1.5;
  const struct {
    int mode;
    const char *length, *rate, *duration;
  } cases[] = {
      {I::kMode1, "66150", "44100", "1500"}, {I::kMode0, "66150", "66150", "1000"},
      {I::kMode2, "44100", "44100", "1000"}, {I::kMode3, "66150", "44100", "1500"},
      {I::kMode0, "66150", "66150", "1000"},
  };
  std::vector<std::vector<std::string>> seen;
  Drive([&](HWND dlg) {
    for (const auto& c : cases) {
      Click(dlg, c.mode);
      seen.push_back({Text(dlg, I::kNewLength), Text(dlg, I::kNewRate), Text(dlg, I::kNewDuration)});
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)OpenDSP4Dialog(w);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], (std::vector<std::string>{cases[i].length, cases[i].rate, cases[i].duration})) << "case " << i;
}

TEST_F(ResampleDialogs, TheDsp4DialogShowsEveryDerivedValueOfEachMode) {
  using I = CDSP4;
  ProjektInfo* w = Tone(44100, 0, 0);  // one second at 44100 Hz
  const struct {
    int mode;
    const char* factor;
    const char *length, *rate, *duration, *bpm;
  } cases[] = {
      {I::kMode0, "1.5", "66150", "66150", "1000", "80.000"},
      {I::kMode1, "1.5", "66150", "44100", "1500", "80.000"},
      {I::kMode2, "1.5", "44100", "44100", "1000", "80.000"},
      {I::kMode3, "0.5", "22050", "44100", "500", "240.000"},
      {I::kMode0, "2", "88200", "88200", "1000", "60.000"},
  };
  struct Seen {
    std::string length, rate, duration, bpm;
  };
  std::vector<Seen> seen;
  Drive([&](HWND dlg) {
    Type(dlg, I::kBpmOld, "120");
    for (const auto& c : cases) {
      Click(dlg, c.mode);
      Type(dlg, I::kFactor, c.factor);
      seen.push_back({Text(dlg, I::kNewLength), Text(dlg, I::kNewRate), Text(dlg, I::kNewDuration), Text(dlg, I::kBpmNew)});
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)OpenDSP4Dialog(w);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].length, cases[i].length);
    EXPECT_EQ(seen[i].rate, cases[i].rate);
    EXPECT_EQ(seen[i].duration, cases[i].duration);
    EXPECT_EQ(seen[i].bpm, cases[i].bpm);
  }
}

// The "DSP 4" dialog's typed fields at their bounds, one beyond each, as
// zero, as no number and as a long text, each typed and confirmed with
// Enter: OK closes for values in range (and the next opening shows the
// factor taken), and stays open with the shared values untouched for the
// others. A field that follows another (the new tempo follows the factor
// and the old tempo) is set first so that only the field under test is out
// of its range.
TEST_F(ResampleDialogs, TheDsp4DialogsFieldsAtTheirBounds) {
  using I = CDSP4;
  ProjektInfo* w = Tone(44100, 0, 0);
  struct Entry {
    int id;
    const char* text;
  };
  struct Case {
    const char* what;
    std::vector<Entry> typed;
    bool accepted;
    double ratio;  // ResampleRatio afterwards
    const char* block = nullptr;  // the block size the next opening shows
  } cases[] = {
      {"factor at its top", {{I::kFactor, "8"}}, true, 8.0},
      {"factor just past its top", {{I::kFactor, "8.000001"}}, false, 1.0},
      {"factor at its bottom", {{I::kFactor, "0.125"}}, true, 0.125},
      {"factor just below its bottom", {{I::kFactor, "0.124999"}}, false, 1.0},
      {"factor 0", {{I::kFactor, "0"}}, false, 1.0},
      {"factor as no number", {{I::kFactor, "twice"}}, false, 1.0},
      {"factor as a long text read to ten characters", {{I::kFactor, "8.00000000123456789"}}, true, 8.0},
      {"halftones at their top", {{I::kHalftones, "36"}}, true, 1.0},
      {"halftones one past their top", {{I::kHalftones, "37"}}, false, 1.0},
      {"halftones at their bottom", {{I::kHalftones, "-36"}}, true, 1.0},
      {"halftones one below their bottom", {{I::kHalftones, "-37"}}, false, 1.0},
      {"halftones 0", {{I::kHalftones, "0"}}, true, 1.0},
      {"halftones as no number", {{I::kHalftones, "up"}}, true, 1.0},
      {"old tempo at its top", {{I::kFactor, "2"}, {I::kBpmOld, "999"}}, true, 2.0},
      {"old tempo one past its top", {{I::kFactor, "2"}, {I::kBpmOld, "1000"}}, false, 1.0},
      {"old tempo at its bottom", {{I::kFactor, "0.5"}, {I::kBpmOld, "1"}}, true, 0.5},
      {"old tempo just below its bottom", {{I::kFactor, "0.5"}, {I::kBpmOld, "0.99"}}, false, 1.0},
      {"old tempo 0", {{I::kFactor, "0.5"}, {I::kBpmOld, "0"}}, false, 1.0},
      {"new tempo at its top", {{I::kBpmNew, "999"}}, true, 1.0},
      {"new tempo one past its top", {{I::kBpmNew, "1000"}}, false, 1.0},
      {"new tempo at its bottom", {{I::kBpmNew, "1"}}, true, 1.0},
      {"new tempo just below its bottom", {{I::kBpmNew, "0.99"}}, false, 1.0},
      {"new tempo as no number", {{I::kBpmNew, "fast"}}, false, 1.0},
      {"block size at its top", {{I::kBlockSize, "5"}}, true, 1.0, "5"},
      {"block size one past its top", {{I::kBlockSize, "6"}}, false, 1.0},
      {"block size at its bottom", {{I::kBlockSize, "1"}}, true, 1.0, "1"},
      {"block size 0", {{I::kBlockSize, "0"}}, false, 1.0},
      {"block size as no number", {{I::kBlockSize, "big"}}, false, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResampleRatio = 1.0;
    SpliceFadeLength = 0;
    bool closed = false;
    Drive([&](HWND dlg) {
      for (const Entry& e : c.typed) {
        SetDlgItemText(dlg, e.id, e.text);
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(e.id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, e.id)));
      }
      SetDlgItemText(dlg, I::kFade, "2205");
      SendMessage(dlg, WM_COMMAND, IDOK, 0);  // Enter: no field loses its focus
      closed = !IsWindowVisible(dlg);
      if (!closed) SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    int result = 0;
    {
      CDSP4 dialog(w);
      result = static_cast<int>(dialog.DoModal());
    }
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
    EXPECT_EQ(closed, c.accepted);
    EXPECT_DOUBLE_EQ(ResampleRatio, c.ratio);
    EXPECT_EQ(SpliceFadeLength, c.accepted ? 2205 : 0) << "a refused OK keeps the shared fade length";
    std::string factor, block;
    Drive([&](HWND dlg) {
      factor = Text(dlg, I::kFactor);
      block = Text(dlg, I::kBlockSize);
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    {
      CDSP4 dialog(w);
      EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    char shown[32];
    std::snprintf(shown, sizeof shown, "%f", c.ratio);
    EXPECT_EQ(factor, shown) << "the next opening shows the factor taken";
    if (c.block != nullptr) {
      EXPECT_EQ(block, c.block);
    }
  }
}

// Halftones at their bounds, typed and left with Tab as a user does, give
// the factor's bounds, and OK takes them (the semitone step's rounding put
// 36 halftones a hair past 8 and OK refused them with a beep).
TEST_F(ResampleDialogs, TheDsp4DialogTakesTheHalftonesAtTheirBounds) {
  using I = CDSP4;
  ProjektInfo* w = Tone(44100, 0, 0);
  struct Case {
    const char* typed;
    double ratio;
  } cases[] = {{"36", 8.0}, {"-36", 0.125}, {"35", 1.0}};
  cases[2].ratio = std::pow(1.0594631, 35);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ResampleRatio = 1.0;
    bool closed = false;
    Drive([&](HWND dlg) {
      Click(dlg, I::kMode0);
      Type(dlg, I::kHalftones, c.typed);
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
      closed = !IsWindowVisible(dlg);
      if (!closed) SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    int result = 0;
    {
      CDSP4 dialog(w);
      result = static_cast<int>(dialog.DoModal());
    }
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(closed);
    EXPECT_NEAR(ResampleRatio, c.ratio, 1e-12);
  }
}

}  // namespace

namespace {

using namespace rx;

// "ScaleTune": root and type rebuild the set and clear the edited mark;
// a key toggled by hand weighs 3 or nothing and sets the mark.
// The keyboard's 19 keys: the seven white keys C to B, the five black
// ones C# to A#, then the white keys of the upper octave again; no
// semitone for an index off the keyboard.
TEST(ScaleKeyboard, EachKeyNamesItsSemitoneAndNoneOffTheKeyboard) {
  const struct {
    int key, semitone;
  } cases[] = {{0, 0},   {1, 2},   {6, 11}, {7, 1},  {8, 3},   {11, 10}, {12, 0},
               {13, 2},  {18, 11}, {19, -1}, {20, -1}, {-1, -1}, {24, -1}};
  for (const auto& c : cases) EXPECT_EQ(ScaleKeySemitone(c.key), c.semitone) << "key " << c.key;
}

TEST_F(ResampleDialogs, TheScaleKeyboardBuildsAndTogglesTheSet) {
  ScaleSet set;
  uint8_t edited = 1;
  struct Seen {
    std::vector<int> marked;
    float weightOn = -1, weightOff = -1;
    uint8_t editedAfterType = 9, editedAfterKey = 9;
    bool upperCChecked = false;
  } seen;
  Drive([&](HWND dlg) {
    SendDlgItemMessage(dlg, CScaleTune::kRoot, CB_SETCURSEL, 9, 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(CScaleTune::kRoot, CBN_SELCHANGE), 0);
    SendDlgItemMessage(dlg, CScaleTune::kType, CB_SETCURSEL, 1, 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(CScaleTune::kType, CBN_SELCHANGE), 0);
    seen.editedAfterType = edited;
    for (int s = 0; s < 12; ++s)
      if (set.inScale[static_cast<size_t>(s)]) seen.marked.push_back(s);
    seen.upperCChecked = IsDlgButtonChecked(dlg, CScaleTune::kKeys[12]) == BST_CHECKED;
    Click(dlg, CScaleTune::kKeys[9]);  // F#, out of A minor
    seen.weightOn = set.weight[6];
    seen.editedAfterKey = edited;
    Click(dlg, CScaleTune::kKeys[9]);
    seen.weightOff = set.weight[6];
    Grab(dlg, "scale");
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  CScaleTune dialog(&set, &edited);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(seen.marked, (std::vector<int>{0, 2, 4, 5, 7, 9, 11}));  // A B C D E F G
  EXPECT_EQ(seen.editedAfterType, 0);
  EXPECT_TRUE(seen.upperCChecked);
  EXPECT_EQ(seen.weightOn, 3.0f);
  EXPECT_EQ(seen.editedAfterKey, 1);
  EXPECT_EQ(seen.weightOff, 0.0f);
  EXPECT_EQ(set.weight[9], 10.0f);  // the root's table weight
}

// Cancel after a new root, a new type and a toggled key leaves the
// caller's set and its edited mark as they were.
TEST_F(ResampleDialogs, TheScaleKeyboardsCancelChangesNothing) {
  ScaleSet set;
  set.root = 2;
  set.scaleType = 0;
  RebuildScaleSet(set);
  ToggleScaleKey(set, 1);
  const ScaleSet before = set;
  uint8_t edited = 0;
  Drive([&](HWND dlg) {
    SendDlgItemMessage(dlg, CScaleTune::kRoot, CB_SETCURSEL, 9, 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(CScaleTune::kRoot, CBN_SELCHANGE), 0);
    SendDlgItemMessage(dlg, CScaleTune::kType, CB_SETCURSEL, 1, 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(CScaleTune::kType, CBN_SELCHANGE), 0);
    Click(dlg, CScaleTune::kKeys[9]);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  CScaleTune dialog(&set, &edited);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(set.root, before.root);
  EXPECT_EQ(set.scaleType, before.scaleType);
  EXPECT_EQ(set.inScale, before.inScale);
  EXPECT_EQ(set.weight, before.weight);
  EXPECT_EQ(edited, 0);
}

}  // namespace

// Every typed field and fader of the range dialog at its bounds, one beyond
// each, zero, a non-number and a long text, by mode and algorithm; then what
// OK leaves for the processing and what the next opening shows.
TEST_F(ResampleDialogs, TheRangeDialogsFieldsFadersAndListsAtTheirBounds) {
  using I = CResam;
  ProjektInfo* w = Tone(44100, 1000, 1100);
  w->pi_Tempo = 120.0;
  struct Typed {
    std::vector<int> clicks;
    int edit;
    const char* typed;
    int readId;
    const char* shown;
  };
  const Typed typed[] = {
      // The crossfade length is an unsigned count held to 200..3000.
      {{I::kModeStretch, I::kStandard}, I::kCrossfade, "200", I::kCrossfade, "200"},
      {{}, I::kCrossfade, "199", I::kCrossfade, "200"},
      {{}, I::kCrossfade, "201", I::kCrossfade, "201"},
      {{}, I::kCrossfade, "3000", I::kCrossfade, "3000"},
      {{}, I::kCrossfade, "2999", I::kCrossfade, "2999"},
      {{}, I::kCrossfade, "3001", I::kCrossfade, "3000"},
      {{}, I::kCrossfade, "0", I::kCrossfade, "200"},
      {{}, I::kCrossfade, "abc", I::kCrossfade, "200"},
      {{}, I::kCrossfade, "-5", I::kCrossfade, "3000"},
      {{}, I::kCrossfade, "99999999999999999999999", I::kCrossfade, "3000"},
      // The time factor's reach by mode and algorithm.
      {{}, I::kFactor, "0.5", I::kFactor, "0.5"},
      {{}, I::kFactor, "0.49", I::kFactor, "0.5"},
      {{}, I::kFactor, "2", I::kFactor, "2"},
      {{}, I::kFactor, "2.01", I::kFactor, "2.0"},
      {{}, I::kFactor, "99999999999999999999999", I::kFactor, "2.0"},
      {{I::kModePitch}, I::kFactor, "2.01", I::kFactor, "2.0"},
      {{}, I::kFactor, "0.49", I::kFactor, "0.5"},
      {{I::kModeStretch, I::kSmoothed}, I::kFactor, "0.2", I::kFactor, "0.2"},
      {{}, I::kFactor, "0.19", I::kFactor, "0.2"},
      {{}, I::kFactor, "50", I::kFactor, "50"},
      {{}, I::kFactor, "50.1", I::kFactor, "50.0"},
      {{I::kModeResample}, I::kFactor, "0.1", I::kFactor, "0.1"},
      {{}, I::kFactor, "0.09", I::kFactor, "0.1"},
      {{}, I::kFactor, "10", I::kFactor, "10"},
      {{}, I::kFactor, "10.5", I::kFactor, "10.0"},
      {{I::kModeRate}, I::kFactor, "10.5", I::kFactor, "10.0"},
      {{}, I::kFactor, "0.09", I::kFactor, "0.1"},
      // Semitones: narrow outside the smoothed stretch, wide in mode 1.
      {{I::kModeStretch, I::kStandard, I::kModePitch}, I::kSemitones, "12", I::kSemitones, "12"},
      {{}, I::kSemitones, "12.5", I::kSemitones, "12"},
      {{}, I::kSemitones, "-12", I::kSemitones, "-12"},
      {{}, I::kSemitones, "-12.5", I::kSemitones, "-12"},
      {{I::kModeResample}, I::kSemitones, "28", I::kSemitones, "28.00"},
      {{}, I::kSemitones, "29", I::kSemitones, "28.00"},
      {{}, I::kSemitones, "-36", I::kSemitones, "-36.00"},
      {{}, I::kSemitones, "-37", I::kSemitones, "-36.00"},
      {{}, I::kSemitones, "0", I::kSemitones, "0.00"},
  };
  struct Moved {
    std::vector<int> clicks;
    int fader;
    int position;
    int readId;
    const char* shown;
  };
  const Moved moved[] = {
      // factor x at 5000·x above 1, else (x − 0.5)·10000.
      {{I::kModeStretch, I::kStandard}, I::kFactorFader, 0, I::kFactor, "0.500"},
      {{}, I::kFactorFader, 2500, I::kFactor, "0.750"},
      {{}, I::kFactorFader, 5000, I::kFactor, "1.000"},
      {{}, I::kFactorFader, 7500, I::kFactor, "1.500"},
      {{}, I::kFactorFader, 10000, I::kFactor, "2.000"},
      {{I::kSmoothed}, I::kFactorFader, 10000, I::kFactor, "2.000"},
      {{I::kModeResample}, I::kFactorFader, 0, I::kFactor, "0.500"},
      {{}, I::kFactorFader, 10000, I::kNewRate, "88200"},
      // The pitch fader upside down: its top is the lowest ratio.
      {{I::kModeStretch, I::kStandard}, I::kPitchFader, 0, I::kSemitones, "-12.00"},
      {{}, I::kPitchFader, 5000, I::kSemitones, "0.00"},
      {{}, I::kPitchFader, 10000, I::kSemitones, "12.00"},
      {{I::kModeResample}, I::kPitchFader, 0, I::kFactor, "2.00"},
      {{}, I::kPitchFader, 10000, I::kFactor, "0.50"},
      // density = 100 − position, at least 1; the threshold is 100 − density.
      {{I::kModeStretch, I::kDrumLoop}, I::kDensityFader, 0, I::kThreshold, "0.000000"},
      {{}, I::kDensityFader, 50, I::kThreshold, "50.000000"},
      {{}, I::kDensityFader, 99, I::kThreshold, "99.000000"},
      {{}, I::kDensityFader, 100, I::kThreshold, "99.000000"},
  };
  // A factor typed shows at its fader position.
  struct Placed {
    int mode;
    const char* factor;
    int factorAt, pitchAt;
  };
  const Placed placed[] = {{I::kModeResample, "2", 10000, 0},     {I::kModeResample, "1.5", 7500, 2500},
                           {I::kModeResample, "1", 5000, 5000},   {I::kModeResample, "0.75", 2500, 7500},
                           {I::kModeResample, "0.5", 0, 10000},   {I::kModeStretch, "2", 10000, 5000},
                           {I::kModeStretch, "0.5", 0, 5000}};
  // Semitones typed move the pitch fader at once, by the ratio 2^(−s/12)
  // (upside down); outside mode 1 the factor fader stays on the factor.
  struct Pitched {
    int mode, algorithm;
    const char* factor;
    const char* semitones;
    int factorAt, pitchAt;
  };
  const Pitched pitched[] = {
      {I::kModeStretch, I::kStandard, "1.5", "12", 7500, 10000},
      {I::kModeStretch, I::kStandard, "1.5", "-12", 7500, 0},
      {I::kModeStretch, I::kStandard, "1.5", "6", 7500, 7929},
      {I::kModeStretch, I::kStandard, "1.5", "-7", 7500, 2509},
      {I::kModeStretch, I::kStandard, "0.75", "13", 2500, 10000},  // held to 12
      {I::kModePitch, I::kStandard, "1", "12", 5000, 10000},
      {I::kModePitch, I::kStandard, "1", "-6", 5000, 2929},
      // Mode 1: the semitones are the factor, both faders follow it.
      {I::kModeResample, I::kStandard, "1", "12", 0, 10000},
      {I::kModeResample, I::kStandard, "1", "-12", 10000, 0},
  };
  // The algorithm list's entries and what each selects.
  struct Listed {
    int mode, algorithm;
  };
  const Listed listed[] = {{I::kModeResample, I::kStandard}, {I::kModeStretch, I::kStandard},
                           {I::kModeStretch, I::kSmoothed},  {I::kModeStretch, I::kDrumLoop},
                           {I::kModeStretch, I::kBeatStretch}, {I::kModeStretch, I::kMonophone}};
  std::vector<std::string> seenTyped, seenMoved, names;
  std::vector<std::pair<LRESULT, LRESULT>> seenPlaced, seenPitched;
  std::vector<std::pair<bool, bool>> seenListed;
  std::vector<LRESULT> listFromRadios;
  LRESULT count = 0, pastEnd = 0;
  bool pastKeepsMode = false;
  Drive([&](HWND dlg) {
    for (const Typed& s : typed) {
      for (int id : s.clicks) Click(dlg, id);
      Type(dlg, s.edit, s.typed);
      seenTyped.push_back(Text(dlg, s.readId));
    }
    Click(dlg, I::kModeStretch);
    Click(dlg, I::kStandard);
    Type(dlg, I::kFactor, "1");
    CheckDlgButton(dlg, I::kFindBeats, BST_UNCHECKED);
    for (const Moved& s : moved) {
      for (int id : s.clicks) Click(dlg, id);
      HWND bar = GetDlgItem(dlg, s.fader);
      SendMessage(bar, TBM_SETPOS, TRUE, s.position);
      SendMessage(dlg, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(bar));
      seenMoved.push_back(Text(dlg, s.readId));
    }
    for (const Placed& p : placed) {
      Click(dlg, p.mode);
      if (p.mode == I::kModeStretch) Click(dlg, I::kStandard);
      Type(dlg, I::kSemitones, "0");
      Type(dlg, I::kFactor, p.factor);
      seenPlaced.emplace_back(SendDlgItemMessage(dlg, I::kFactorFader, TBM_GETPOS, 0, 0),
                              SendDlgItemMessage(dlg, I::kPitchFader, TBM_GETPOS, 0, 0));
    }
    for (const Pitched& p : pitched) {
      Click(dlg, p.mode);
      if (p.mode != I::kModeResample) Click(dlg, p.algorithm);
      Type(dlg, I::kSemitones, "0");
      Type(dlg, I::kFactor, p.factor);
      Type(dlg, I::kSemitones, p.semitones);
      seenPitched.emplace_back(SendDlgItemMessage(dlg, I::kFactorFader, TBM_GETPOS, 0, 0),
                               SendDlgItemMessage(dlg, I::kPitchFader, TBM_GETPOS, 0, 0));
    }
    HWND list = GetDlgItem(dlg, I::kAlgorithmList);
    count = SendMessage(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::string name(static_cast<size_t>(SendMessage(list, CB_GETLBTEXTLEN, i, 0)), '\0');
      SendMessage(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name.data()));
      names.push_back(name);
      SendMessage(list, CB_SETCURSEL, i, 0);
      SendMessage(dlg, WM_COMMAND, MAKEWPARAM(I::kAlgorithmList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      const Listed& l = listed[std::min<size_t>(static_cast<size_t>(i), std::size(listed) - 1)];
      seenListed.emplace_back(IsDlgButtonChecked(dlg, l.mode) == BST_CHECKED,
                              IsDlgButtonChecked(dlg, l.algorithm) == BST_CHECKED);
    }
    // One past the last entry selects nothing and changes nothing.
    pastEnd = SendMessage(list, CB_SETCURSEL, count, 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(I::kAlgorithmList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    pastKeepsMode = IsDlgButtonChecked(dlg, I::kMonophone) == BST_CHECKED;
    // The radios name the same entry of the list.
    for (const Listed& l : listed) {
      Click(dlg, l.mode);
      if (l.mode != I::kModeResample) Click(dlg, l.algorithm);
      listFromRadios.push_back(SendMessage(list, CB_GETCURSEL, 0, 0));
    }
    // What OK leaves: the stretch with its last smooth degree and a crossfade.
    Click(dlg, I::kModeStretch);
    Click(dlg, I::kStandard);
    Type(dlg, I::kCrossfade, "2999");
    Type(dlg, I::kFactor, "1.5");
    Click(dlg, I::kSmoothed);
    HWND smooth = GetDlgItem(dlg, I::kSmoothList);
    SendMessage(smooth, CB_SETCURSEL, 4, 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(I::kSmoothList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(smooth));
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  const int ran = RunResampleDialog(w);
  guard_.reset();
  EXPECT_NE(ran, 0);
  ASSERT_EQ(seenTyped.size(), std::size(typed));
  for (size_t i = 0; i < std::size(typed); ++i)
    EXPECT_EQ(seenTyped[i], typed[i].shown) << "typed " << typed[i].typed << " (row " << i << ")";
  ASSERT_EQ(seenMoved.size(), std::size(moved));
  for (size_t i = 0; i < std::size(moved); ++i)
    EXPECT_EQ(seenMoved[i], moved[i].shown) << "fader " << moved[i].fader << " at " << moved[i].position;
  ASSERT_EQ(seenPlaced.size(), std::size(placed));
  for (size_t i = 0; i < std::size(placed); ++i) {
    EXPECT_EQ(seenPlaced[i].first, placed[i].factorAt) << "factor " << placed[i].factor << " mode " << placed[i].mode;
    EXPECT_EQ(seenPlaced[i].second, placed[i].pitchAt) << "factor " << placed[i].factor << " mode " << placed[i].mode;
  }
  ASSERT_EQ(seenPitched.size(), std::size(pitched));
  for (size_t i = 0; i < std::size(pitched); ++i) {
    EXPECT_EQ(seenPitched[i].first, pitched[i].factorAt) << "semitones " << pitched[i].semitones << " row " << i;
    EXPECT_EQ(seenPitched[i].second, pitched[i].pitchAt) << "semitones " << pitched[i].semitones << " row " << i;
  }
  ASSERT_EQ(count, 6);
  EXPECT_EQ(names, (std::vector<std::string>{"Resample", "Standard", "Smoothed", "Beat Marker Slicing",
                                              "Beat marker stretching", "Monophone voice"}));
  ASSERT_EQ(seenListed.size(), std::size(listed));
  for (size_t i = 0; i < std::size(listed); ++i) {
    EXPECT_TRUE(seenListed[i].first) << "entry " << i;
    EXPECT_TRUE(seenListed[i].second) << "entry " << i;
  }
  EXPECT_EQ(pastEnd, CB_ERR);
  EXPECT_TRUE(pastKeepsMode);
  EXPECT_EQ(listFromRadios, (std::vector<LRESULT>{0, 1, 2, 3, 4, 5}));
  EXPECT_DOUBLE_EQ(ResampleRatio, 1.5);
  EXPECT_EQ(SpliceFadeLength, 2999);
  EXPECT_EQ(ResampleSettings.crossfade, 2999);
  EXPECT_EQ(ResampleSettings.algorithm, 2);
  EXPECT_EQ(ResampleSettings.mode, 3);
  EXPECT_EQ(ResampleSettings.qualityIndex, 4);
  EXPECT_EQ(ResampleMode, 3);
  // The next opening shows what OK left.
  struct Reopened {
    int splice;
    const char* shown;
  };
  const Reopened reopened[] = {{2999, "2999"}, {3001, "3000"}, {199, "200"}, {200, "200"}, {3000, "3000"}};
  for (const Reopened& r : reopened) {
    SpliceFadeLength = r.splice;
    ResampleSettings.algorithm = 1;
    std::string crossfade, factor;
    LRESULT entry = -1, degree = -1;
    Drive([&](HWND dlg) {
      crossfade = Text(dlg, I::kCrossfade);
      factor = Text(dlg, I::kFactor);
      entry = SendDlgItemMessage(dlg, I::kAlgorithmList, CB_GETCURSEL, 0, 0);
      degree = SendDlgItemMessage(dlg, I::kSmoothList, CB_GETCURSEL, 0, 0);
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunResampleDialog(w), 0);
    guard_.reset();
    EXPECT_EQ(crossfade, r.shown) << "kept " << r.splice;
    EXPECT_EQ(factor, "1.5");
    EXPECT_EQ(entry, 1);
    EXPECT_EQ(degree, 4);
  }
}
