// The offline denoiser dialog driven as a user drives it: the destructive
// processing of the denoiser opens it on the marked range, the user picks
// the noise sample, a type preset or a set-up, and OK denoises the range
// with one undo step. Also the view's spectrum of the noise sample, the
// view set-up file and the graph's curves and legends, pixel by pixel.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "effects/dsp/denoise_pass.h"
#include "effects/dsp/offline_denoise_view.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_entries.h"
#include "effects/dsp/offline_fft_files.h"
#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/offline_fft_run.h"
#include "effectui/denoise/noise_curve_pane.h"
#include "effectui/denoise/noise_removal_window.h"
#include "effectui/graphs/offline_denoiser_graph.h"
#include "effectui/tests/window_below.h"
#include "effects/tests/denoise_type_rows.h"
#include "effectui/fftfilter/shaped_curves_editor.h"
#include "effectui/fftfilter/fft_dialogs_start.h"
#include "engine/periphery/waveview.h"
#include "engine/core/memory.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/project/tempprojects.h"
#include "engine/edit/fx_options.h"
#include "engine/import/sampledata.h"
#include "engine/storage/progress.h"
#include "engine/playback/transport.h"
#include "engine/tests/null_transport_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/profile.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/ddx.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/surface.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/scrollbar.h"
#include "platform/ui/win/winapi.h"
#include "engine/edit/wave_undo.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/testing/scratch_folder.h"

#include <QImage>
#include <QTimer>

namespace {

using namespace rx;
using D = CDSP1_GL;

// Resets the denoiser's global settings, curves, view and zoom around each test, so one test's
// leftovers can't decide another's result. The dialog is modal: a test first hands its steps to
// Drive, then calls ApplyEffectDestructive or RunOfflineDenoiserDialog, which returns after those
// steps have closed the window. Steps note what they see in locals of the test body, and the
// checks mostly follow once the call is back. Settings live in globals and not in the window,
// which is why a second opening inside one test starts from what the first left.
class OfflineDenoiser : public projecttest::ProjectTest {
 protected:
  // The scratch home is created and exported before the base fixture and the dialogs are set up,
  // so whatever they look up under RESTORIX_HOME lands in this process's own folder. The process
  // id in the name keeps test programs running side by side apart.
  void SetUp() override {
    home_ = rx::ScratchFolder() + "/rx-denoiser-home-" + std::to_string(::getpid());
    std::filesystem::create_directories(home_);
    setenv("RESTORIX_HOME", home_.c_str(), 1);
    ui::testing::ResetEnvironment();
    ProjectTest::SetUp();
    RegisterStandardControls();
    // The arrays are freed before the records below are overwritten. OfflineBuffers() holds the
    // bare pointers to the curves, so assigning an empty record first would lose them and leak the
    // memory.
    FreeOfflineSpectralBuffers();
    FreeNoiseSpectra();
    OfflineSettings() = OfflineSpectralSettings{};
    OfflineBuffers() = OfflineSpectralBuffers{};
    OfflineDenoiserView() = OfflineDenoiserViewState{};
    OfflineDenoiserZoom() = OfflineZoomState{};
    OfflineDenoise() = OfflineDenoiseParams{};
    OfflineDenoiseDynamics() = DenoiseDynamics{};
    LastDenoiseRun() = DenoiseRunSnapshot{};
    OfflineDenoiseNoiseSample() = nullptr;
    GetWaveUndoSettings() = WaveUndoSettings{};
    InstallWaveRangeUndo();
    InstallOfflineDenoiserDialog();
    ProcessRunFlag.store(1);
  }
  // The guard goes first: its callback holds references to locals of the test body, which has
  // already returned here. Windows are destroyed and their messages pumped while the projects they
  // show still exist. The scratch folder is removed after the base fixture has finished with its
  // files.
  void TearDown() override {
    guard_.reset();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    (void)StopPlayback(0x1);
    EndOfflineSpectralTest();
    FreeOfflineSpectralBuffers();
    FreeOfflineDenoiserGraphObjects();
    FreeNoiseSpectra();
    OfflineDenoiseNoiseSample() = nullptr;
    (void)SetFxDialogStep(kFxDenoiser, nullptr);
    (void)SetFxProcessor(kFxDenoiser, nullptr);
    ProjectTest::TearDown();
    RemoveWaveRangeUndo();
    std::filesystem::remove_all(home_);
    unsetenv("RESTORIX_HOME");
  }
  // Linear congruential step modulo 2^32, repeatable for a given seed. The upper 16 bits are
  // returned because the low bits of such a generator repeat after short periods. From seed 7 the
  // state becomes 1025555898 and the result 15648; Material turns that into 15648 % 1601 - 800 =
  // 439, its first hiss value.
  static uint32_t Next(uint32_t* seed) {
    *seed = *seed * 1664525u + 1013904223u;
    return *seed >> 16;
  }
  // A tone with hiss over 60000 frames, the range [10000, 50000) marked.
  ProjektInfo* Material() {
    // in_ keeps the exact samples written, and later checks compare the project against it. Tone
    // and hiss peak at about 3000 + 800 = 3800, far from the 16-bit limits, so nothing clips. The
    // write length is in bytes: 60000 mono frames of two bytes are 120000.
    ProjektInfo* w = Wave("material", 60000);
    EXPECT_NE(w, nullptr);
    in_.resize(60000);
    uint32_t seed = 7;
    for (size_t i = 0; i < in_.size(); ++i)
      in_[i] = static_cast<int16_t>(3000 * std::sin(0.05 * i) + static_cast<int>(Next(&seed) % 1601) - 800);
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, in_.data(), 120000));
    // Left belongs to the range and Right does not: frames 10000 to 49999 may change, while 9999
    // and 50000 must keep their values.
    w->pi_RangeInfo.ri_Left = 10000;
    w->pi_RangeInfo.ri_Right = 50000;
    return w;
  }
  // The hiss alone, as a user would cut it from a pause.
  ProjektInfo* NoiseSample(const char* name = "NoiseSample", int64_t frames = 30000) {
    // Same amplitude as the hiss in Material but another seed, so the denoiser gets a sample of
    // the same kind of noise and not the very sequence it has to remove. The range covers the
    // whole wave.
    ProjektInfo* n = Wave(name, frames);
    EXPECT_NE(n, nullptr);
    std::vector<int16_t> v(static_cast<size_t>(frames));
    uint32_t seed = 99;
    for (int16_t& x : v) x = static_cast<int16_t>(static_cast<int>(Next(&seed) % 1601) - 800);
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(n, 0), 0, v.data(), frames * 2));
    n->pi_RangeInfo.ri_Left = 0;
    n->pi_RangeInfo.ri_Right = frames;
    return n;
  }
  // Reads a fixed 60000 frames, so it fits waves of Material's length and not the shorter noise
  // samples.
  std::vector<int16_t> Values(ProjektInfo* w) {
    std::vector<int16_t> v(60000);
    EXPECT_TRUE(ReadSampleValues(GetProjektSample(w, 0), 0, v.data(), 120000));
    return v;
  }
  // Must be called before the dialog is opened, since the opening call doesn't return until the
  // dialog closes. The new guard is built before the old one is destroyed, so rounds that capture
  // their own locals reset guard_ themselves before those locals end.
  void Drive(std::function<void(HWND)> during) {
    guard_ = std::make_unique<ui::testing::ModalGuard>(during, 5000);
  }
  // CB_SETCURSEL changes the selection without notifying the parent. The CBN_SELCHANGE command is
  // therefore sent by hand, as a user's choice would cause it; without it the dialog would show
  // the entry but not act on it.
  static void Select(HWND dlg, int id, int index) {
    HWND list = GetDlgItem(dlg, id);
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }
  // Holds 63 characters and the terminating zero; a longer text comes back cut.
  static std::string TextOf(HWND dlg, int id) {
    char text[64] = {};
    GetWindowText(GetDlgItem(dlg, id), text, sizeof text);
    return text;
  }
  // Matches a part of the text and looks through the questions the bridge still holds. A test that
  // wants the questions of one opening alone clears them first.
  bool Asked(const std::string& text) const {
    for (const auto& q : bridge_->bridge.Questions())
      if (q.text.find(text) != std::string::npos) return true;
    return false;
  }
  std::string home_;
  std::unique_ptr<ui::testing::ModalGuard> guard_;
  std::vector<int16_t> in_;
};

// Mean square over [from, to), summed in double because squares of 16-bit values soon outgrow an
// int. The values 3 and 4 give (9 + 16) / 2 = 12.5. An empty span would divide zero by zero, so to
// must be greater than from.
double Power(const std::vector<int16_t>& v, size_t from, size_t to) {
  double p = 0;
  for (size_t i = from; i < to; ++i) p += double(v[i]) * v[i];
  return p / double(to - from);
}

// The main path from start to end: open, compare with the recordings, choose, press OK, then
// measure the samples and undo. Choice, block length and painting are noted inside the callback
// because the window is gone when the checks run.
TEST_F(OfflineDenoiser, OpensOnTheRangeTakesTheNoiseSampleAndAppliesWithUndo) {
  ProjektInfo* w = Material();
  NoiseSample();
  std::string chosen;
  int32_t blockLength = 0;
  bool painted = false;
  // Set below what the dialog needs, so both halves show: the length must be at least 8192 while
  // the window is open and exactly 4096 again after it.
  OfflineBlockLength() = 4096;
  Drive([&](HWND dlg) {
    // Picture and control recordings are compared before anything is selected, because they hold
    // the state of a fresh opening.
    rx::recordedpicture::ExpectRecordedPicture(dlg, "effectui/tests", "offline-denoiser-opened");
    rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", "offline-denoiser-opened");
    chosen = TextOf(dlg, D::kNoiseSample);
    blockLength = OfflineBlockLength();
    // Broadband noise under a voice: no smoothing across frequency, which
    // would spread the tone's gain over its neighbours.
    Select(dlg, D::kAudioType, 0);
    Select(dlg, D::kNoiseType, 2);
    SendMessage(dlg, WM_PAINT, 0, 0);
    painted = static_cast<D*>(CWnd::FromHandle(dlg))->graphPainted();
    // Under Xvfb: a grab of the screen with the dialog open, for a look.
    if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {
      for (int i = 0; i < 20; ++i) ui::testing::Pump();
      SendMessage(dlg, WM_PAINT, 0, 0);
      EXPECT_EQ(std::system((std::string("import -window root '") + grab + "'").c_str()), 0);
    }
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr), 1);
  EXPECT_EQ(chosen, "NoiseSample");  // the remembered name comes first
  EXPECT_GE(blockLength, 8192);
  EXPECT_EQ(OfflineBlockLength(), 4096);  // given back after the dialog
  EXPECT_TRUE(painted);
  // The run gave the curves and the work arrays back.
  EXPECT_EQ(OfflineBuffers().allocated, 0);
  EXPECT_EQ(NoiseSpectraCapacity(), 0);
  const std::vector<int16_t> out = Values(w);
  // The outermost frames and the two direct neighbours of the half-open range must be bit for bit
  // the input, so neither a fade nor a whole processing block may spill over the marks.
  for (size_t i : {0u, 9999u, 50000u, 59999u}) EXPECT_EQ(out[i], in_[i]) << i;
  // The hiss is reduced, the tone stays.
  std::vector<int16_t> residual(out.size()), clean(out.size());
  // The tone is computed again without its hiss. Subtracting it from the input leaves the hiss, to
  // within the rounding of the integer cast, and subtracting it from the output leaves what the
  // denoiser did not remove plus any harm done to the tone.
  for (size_t i = 0; i < out.size(); ++i) clean[i] = static_cast<int16_t>(3000 * std::sin(0.05 * i));
  for (size_t i = 0; i < out.size(); ++i) residual[i] = static_cast<int16_t>(out[i] - clean[i]);
  std::vector<int16_t> before(out.size());
  for (size_t i = 0; i < out.size(); ++i) before[i] = static_cast<int16_t>(in_[i] - clean[i]);
  // Measured 5000 frames inside both ends, so effects at the edges of the range do not count. Hiss
  // spread evenly over -800 to 800 has a mean square of about 213600, so the residual must fall
  // below about 106800. The tone has about 3000 * 3000 / 2 = 4500000, of which more than half must
  // survive; this stops a run that merely silences everything from passing.
  EXPECT_LT(Power(residual, 15000, 45000), 0.5 * Power(before, 15000, 45000));
  EXPECT_GT(Power(out, 15000, 45000), 0.5 * Power(clean, 15000, 45000));
  ASSERT_EQ(UndoRangeStep(w), 1);
  EXPECT_EQ(Values(w), in_);
}

// The FFT filter's window and the denoiser's each show their own view,
// one opened after the other: the denoiser works in the offline working
// block while it is open, and the filter's draw mode and axes are there
// again when it opens next, whether the denoiser was cancelled or ran.
TEST_F(OfflineDenoiser, TheFilterWindowKeepsItsOwnViewBesideTheDenoisers) {
  // Both windows are opened in turn on the same material, each choosing the opposite draw mode and
  // frequency axis. If they shared one view record, the second to open would show the first one's
  // choice.
  ProjektInfo* w = Material();
  NoiseSample();
  InstallOfflineSpectralDialogs();
  InvalidateOfflinePreview();
  auto click = [](HWND dlg, int id) { SendMessage(GetDlgItem(dlg, id), BM_CLICK, 0, 0); };
  auto checked = [](HWND dlg, int id) { return SendMessage(GetDlgItem(dlg, id), BM_GETCHECK, 0, 0) == BST_CHECKED; };
  struct Shown {
    bool bars = false, freqLog = false;
  };
  // Leaves the filter window with Cancel each time, so it never processes the wave. Called with
  // false it changes nothing and reports what the reopened window shows.
  auto filterWindow = [&](bool chooseBarsAndLog) {
    Shown shown;
    Drive([&](HWND dlg) {
      if (chooseBarsAndLog) {
        click(dlg, CDSP6_GL::kBars);
        click(dlg, CDSP6_GL::kFreqLog);
      }
      shown = {checked(dlg, CDSP6_GL::kBars), checked(dlg, CDSP6_GL::kFreqLog)};
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(ApplyEffectDestructive(w, kFxFftFilter, 0, 0, 0, nullptr), 0);
    return shown;
  };
  // Returns the state after the clicks and before the close. The result of the processing call is
  // ignored because it depends on closeWith: a cancelled dialog runs nothing, OK denoises the
  // range.
  auto denoiserWindow = [&](bool chooseLinesAndLin, int closeWith) {
    Shown shown;
    Drive([&](HWND dlg) {
      if (chooseLinesAndLin) {
        click(dlg, D::kLines);
        click(dlg, D::kFreqLin);
        click(dlg, D::kResHigh);  // 8192
      }
      shown = {checked(dlg, D::kBars), checked(dlg, D::kFreqLog)};
      SendMessage(dlg, WM_COMMAND, closeWith, 0);
    });
    (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
    return shown;
  };
  for (const int closeWith : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(closeWith == IDOK ? "denoiser closed with OK" : "denoiser cancelled");
    const Shown filter = filterWindow(true);
    EXPECT_TRUE(filter.bars);
    EXPECT_TRUE(filter.freqLog);
    // Read between the two windows: the filter has just closed and the denoiser has not yet put
    // its own size into the run's settings. This is the value a cancelled denoiser has to give
    // back.
    const int32_t filterResolution = OfflineSettings().Resolution;
    const Shown denoiser = denoiserWindow(true, closeWith);
    EXPECT_FALSE(denoiser.bars);
    EXPECT_FALSE(denoiser.freqLog);
    // The run takes the denoiser's N after OK; Cancel gives the filter's back.
    EXPECT_EQ(OfflineSettings().Resolution, closeWith == IDOK ? 8192 : filterResolution);
    EXPECT_EQ(OfflineSettings().Filter_Precision, OfflineViewSettings().Filter_Precision);
    const Shown filterAgain = filterWindow(false);
    EXPECT_TRUE(filterAgain.bars);
    EXPECT_TRUE(filterAgain.freqLog);
    const Shown denoiserAgain = denoiserWindow(false, IDCANCEL);
    EXPECT_FALSE(denoiserAgain.bars);
    EXPECT_FALSE(denoiserAgain.freqLog);
    // Only the OK round changed the wave, so only that round has a step to undo.
    if (closeWith == IDOK) {
      ASSERT_EQ(UndoRangeStep(w), 1);
    }
  }
  (void)SetFxDialogStep(kFxFftFilter, nullptr);
  (void)SetFxProcessor(kFxFftFilter, nullptr);
}

// The two ways to leave without a result: Cancel with a valid sample, and OK with nothing to
// choose. Both must make the processing call return 0 and leave the samples as they were, but only
// the second may show the message.
TEST_F(OfflineDenoiser, CancelAndOkWithoutANoiseSampleChangeNothing) {
  struct Case {
    const char* name;
    int button;
    bool withNoise;
    bool message;
  } cases[] = {
      {"cancel with a noise sample", IDCANCEL, true, false},
      {"ok without any other wave", IDOK, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* w = Material();
    ProjektInfo* n = c.withNoise ? NoiseSample() : nullptr;
    bridge_->bridge.ClearQuestions();
    // The work-buffer total is taken before the opening and compared after it, so curves or work
    // arrays left behind on either of these early exits would show.
    const int64_t before = MemTypeTotal(kMemWorkBuffer);
    std::string chosen;
    Drive([&](HWND dlg) {
      chosen = TextOf(dlg, D::kNoiseSample);
      SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(c.button), 0);
    });
    EXPECT_EQ(ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(Values(w), in_);
    EXPECT_EQ(Asked("No noise test selected!"), c.message);
    // With the material as the single open wave the list shows a lone space, so the wave being
    // processed is not offered as its own noise sample.
    if (!c.withNoise) {
      EXPECT_EQ(chosen, " ");
    }
    EXPECT_EQ(MemTypeTotal(kMemWorkBuffer), before);
    guard_.reset();
    // The sample has to go before the next round, whose point is that no other wave is open. The
    // guard was released just before, while the locals its callback refers to were still alive.
    if (n != nullptr) CloseProjektAndFiles(n);
    CloseProjektAndFiles(w);
  }
}

TEST_F(OfflineDenoiser, TypePresetsSetEveryValueOfTheirRow) {
  ProjektInfo* w = Material();
  using Row = denoisetest::DenoiseTypeRow;
  const auto& rows = denoisetest::kDenoiseTypeRows;
  const auto expectRow = denoisetest::ExpectDenoiseTypeRow;
  Drive([&](HWND dlg) {
    // The first opening shows noise type 3 with audio type 3.
    EXPECT_EQ(SendMessage(GetDlgItem(dlg, D::kNoiseType), CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(SendMessage(GetDlgItem(dlg, D::kAudioType), CB_GETCURSEL, 0, 0), 3);
    // The table runs seven noise types to an audio type, so audio type 3 with noise type 3 is row
    // 3 * 7 + 3 = 24.
    expectRow(rows[3 * 7 + 3]);
    for (const Row& r : rows) {
      // A row is defined by the pair, so the values are checked after the second selection. After
      // the first one, the dialog stands on a mix of the new audio type and the previous noise
      // type.
      Select(dlg, D::kAudioType, r.audio);
      Select(dlg, D::kNoiseType, r.noise);
      expectRow(r);
      // The radios follow the row.
      EXPECT_EQ(SendMessage(GetDlgItem(dlg, D::kResLow + r.res - 1), BM_GETCHECK, 0, 0), BST_CHECKED);
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
  // A later opening keeps what the user left.
  Drive([&](HWND dlg) {
    // The loop above ended on the last row, 34 = 4 * 7 + 6, hence noise type 6. If the opening
    // loaded its defaults again, type 3 would show here.
    EXPECT_EQ(SendMessage(GetDlgItem(dlg, D::kNoiseType), CB_GETCURSEL, 0, 0), 6);
    expectRow(rows[34]);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
}

// Follows one value through its three places: the typed text, the stored setting and the fader.
// The fields write into the settings while the dialog is open, so the callback reads them there
// and the later Cancel does not matter.
TEST_F(OfflineDenoiser, StrengthEditsFadersAndTheMixDisplay) {
  ProjektInfo* w = Material();
  NoiseSample();
  struct Seen {
    int fine = 0;
    std::string shown, mixShown, mixAfterTyping;
    int mixAfter = 0;
    long fader = 0;
  } seen;
  Drive([&](HWND dlg) {
    SendMessage(dlg, WM_COMMAND, D::kStrengthAverage, 0);  // strength 4
    // The typed 5.0 is not kept as it stands. It goes to the nearest place the controls can take,
    // fine value 6 and fader position 26, and the field then shows the strength of that place,
    // 4.900901.
    SetWindowText(GetDlgItem(dlg, D::kScaleEdit), "5.0");
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(D::kScaleEdit, EN_CHANGE), 0);
    seen.fine = OfflineDenoise().strengthFine;
    seen.fader = static_cast<long>(SendMessage(GetDlgItem(dlg, D::kStrengthFader), TBM_GETPOS, 0, 0));
    SendMessage(dlg, WM_PAINT, 0, 0);
    seen.shown = TextOf(dlg, D::kScaleEdit);
    // Mix 40 shows as 100 and that text never becomes the value.
    HWND mix = GetDlgItem(dlg, D::kMixFader);
    SendMessage(mix, TBM_SETPOS, TRUE, 40);
    SendMessage(dlg, WM_VSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(mix));
    seen.mixShown = TextOf(dlg, D::kMixEdit);
    // The field now reads 100 while the setting is 40. A change notice for that text must leave 40
    // alone, or merely showing the value would alter it.
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(D::kMixEdit, EN_CHANGE), 0);
    seen.mixAfter = OfflineDenoiseDynamics().mix;
    // A text that differs from the shown one is taken: 25 gives mix 25, which proves the field was
    // not simply ignored above.
    SetWindowText(GetDlgItem(dlg, D::kMixEdit), "25");
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(D::kMixEdit, EN_CHANGE), 0);
    seen.mixAfterTyping = std::to_string(OfflineDenoiseDynamics().mix);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
  EXPECT_EQ(seen.fine, 6);
  EXPECT_EQ(seen.fader, 26);
  EXPECT_EQ(seen.shown, "4.900901");
  EXPECT_EQ(seen.mixShown, "100");
  EXPECT_EQ(seen.mixAfter, 40);
  EXPECT_EQ(seen.mixAfterTyping, "25");
}

// The whole-number fields of attack, release, smooth and mix: what is
// typed there waits for OK, which refuses a number outside the field's
// range (or no number) with the framework's message, the focus on the
// field and the dialog open with nothing changed; an accepted OK gives the
// run the typed values.
std::vector<std::string>& ExchangeMessages() {
  // The reporter lambda captures nothing, so the messages are gathered in this function-local
  // static. It outlives a single round, and the test empties it at the start of each case.
  static std::vector<std::string> messages;
  return messages;
}

TEST_F(OfflineDenoiser, TheValueFieldsAreCheckedOnlyAtOk) {
  // The reporter receives the text of a refusal, so the wording can be compared exactly. It is
  // global and is taken off again at the end of the test, otherwise later tests would keep writing
  // into this list.
  ui::dlg::SetDataExchangeReporter([](HWND, const std::string& text) { ExchangeMessages().push_back(text); });
  struct Row {
    const char* name;
    int field;
    const char* typed;
    const char* message;  // null: accepted
    // Names the member the case is about, so one loop can compare any of the four values.
    int16_t DenoiseDynamics::*value;
    // Counts for accepted cases alone; refused ones carry 0 and are compared with the values from
    // before. A typed 100 in the mix field expects 40, because 40 is the setting that is displayed
    // as 100.
    int16_t expected;
  } const cases[] = {
      {"attack in range", D::kAttackField, "55", nullptr, &DenoiseDynamics::attack, 55},
      {"attack at the top", D::kAttackField, "100", nullptr, &DenoiseDynamics::attack, 100},
      {"attack below", D::kAttackField, "-1", "Please enter an integer between 0 and 100.", &DenoiseDynamics::attack, 0},
      {"attack above", D::kAttackField, "101", "Please enter an integer between 0 and 100.", &DenoiseDynamics::attack, 0},
      {"release empty", D::kReleaseField, "", "Please enter an integer.", &DenoiseDynamics::release, 0},
      {"release not a number", D::kReleaseField, "1x", "Please enter an integer.", &DenoiseDynamics::release, 0},
      {"release in range", D::kReleaseField, "0", nullptr, &DenoiseDynamics::release, 0},
      {"smooth at the top", D::kSmoothField, "20", nullptr, &DenoiseDynamics::smooth, 20},
      {"smooth above", D::kSmoothField, "21", "Please enter an integer between 0 and 20.", &DenoiseDynamics::smooth, 0},
      {"mix in range", D::kMixField, "25", nullptr, &DenoiseDynamics::mix, 25},
      {"mix 100 is no limit", D::kMixField, "100", nullptr, &DenoiseDynamics::mix, 40},
      {"mix above", D::kMixField, "101", "Please enter an integer between 0 and 100.", &DenoiseDynamics::mix, 0},
      {"mix not a number", D::kMixField, "abc", "Please enter an integer.", &DenoiseDynamics::mix, 0},
  };
  ProjektInfo* w = Material();
  ProjektInfo* n = NoiseSample();
  // Settings carry over between rounds: a number accepted in one is the starting value of the
  // next. That is why each round compares against what it read itself after opening and not
  // against constants.
  for (const Row& c : cases) {
    SCOPED_TRACE(c.name);
    ExchangeMessages().clear();
    struct {
      DenoiseDynamics before{}, afterTyping{}, afterRefusal{};
      std::string textAfterPaint;
      bool openAfterOk = false, focusOnField = false, allocatedAfterRefusal = false;
      ProjektInfo* noiseAfterRefusal = nullptr;
    } seen;
    Drive([&](HWND dlg) {
      seen.before = OfflineDenoiseDynamics();
      HWND field = GetDlgItem(dlg, c.field);
      SetWindowText(field, c.typed);
      SendMessage(dlg, WM_COMMAND, MAKEWPARAM(c.field, EN_CHANGE), reinterpret_cast<LPARAM>(field));
      SendMessage(dlg, WM_PAINT, 0, 0);
      // Typing neither clamps nor sets anything, and a paint keeps it.
      seen.afterTyping = OfflineDenoiseDynamics();
      seen.textAfterPaint = TextOf(dlg, c.field);
      // Emptied just before OK. A refused OK that had already stored the chosen wave would leave a
      // pointer here, and the check for null would catch it.
      OfflineDenoiseNoiseSample() = nullptr;
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
      // IsWindow is asked first because an accepted OK may have closed the window, and the steps
      // below may touch it only if it is still open.
      seen.openAfterOk = IsWindow(dlg) && IsWindowVisible(dlg);
      if (!seen.openAfterOk) return;
      seen.focusOnField = GetFocus() == field;
      seen.afterRefusal = OfflineDenoiseDynamics();
      seen.allocatedAfterRefusal = OfflineBuffers().allocated != 0;
      seen.noiseAfterRefusal = OfflineDenoiseNoiseSample();
      // After a refusal nothing else would close the dialog, and the opening call would not come
      // back.
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    // Opens the dialog alone, without the denoising run that normally follows. It returns the
    // chosen noise sample, or null when the user left without one, so the settings can be read as
    // OK left them.
    ProjektInfo* result = RunOfflineDenoiserDialog(w, 1);
    guard_.reset();
    EXPECT_EQ(seen.afterTyping.*(c.value), seen.before.*(c.value));
    EXPECT_EQ(seen.textAfterPaint, c.typed);
    if (c.message == nullptr) {
      EXPECT_FALSE(seen.openAfterOk);
      EXPECT_EQ(result, n);
      EXPECT_TRUE(ExchangeMessages().empty());
      EXPECT_EQ(OfflineDenoiseDynamics().*(c.value), c.expected);
    } else {
      EXPECT_TRUE(seen.openAfterOk);
      EXPECT_TRUE(seen.focusOnField);
      EXPECT_EQ(ExchangeMessages(), std::vector<std::string>{c.message});
      EXPECT_EQ(result, nullptr);
      // Nothing taken over: the values, the buffers and the noise sample.
      EXPECT_EQ(seen.afterRefusal.attack, seen.before.attack);
      EXPECT_EQ(seen.afterRefusal.release, seen.before.release);
      EXPECT_EQ(seen.afterRefusal.smooth, seen.before.smooth);
      EXPECT_EQ(seen.afterRefusal.mix, seen.before.mix);
      // The curves must still be allocated after a refused OK, since the dialog stays open and
      // goes on drawing from them.
      EXPECT_TRUE(seen.allocatedAfterRefusal);
      EXPECT_EQ(seen.noiseAfterRefusal, nullptr);
    }
    // The other values stay as the dialog showed them.
    for (auto other : {&DenoiseDynamics::attack, &DenoiseDynamics::release, &DenoiseDynamics::smooth,
                       &DenoiseDynamics::mix})
      if (other != c.value || c.message != nullptr) {
        // In an accepted round the edited member is skipped, as it was meant to change; in a
        // refused round all four are compared, the edited one included.
        EXPECT_EQ(OfflineDenoiseDynamics().*other, seen.before.*other);
      }
  }
  ui::dlg::SetDataExchangeReporter(nullptr);
}

// Esc closes the dialog on its press; the repeats and the release of that
// press stay away from the window under it. Cancel with no key held
// closes at once.
TEST_F(OfflineDenoiser, CancelHoldsTheEscapeKeyUntilItsRelease) {
  ProjektInfo* w = Material();
  NoiseSample();
  struct Case {
    const char* name;
    bool byEscape;
  } const cases[] = {{"Esc held", true}, {"the Cancel button", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created anew for each round before the dialog opens, so it lies under it and would receive
    // any key message the dialog lets through.
    WindowBelow below;
    ASSERT_NE(below.hwnd(), nullptr);
    // Shared with the timers, which may outlive this round when the key
    // is not held.
    struct Seen {
      bool releasedWhileOpen = false, repeatWhileOpen = false;
    };
    auto seen = std::make_shared<Seen>();
    Drive([&, seen](HWND dlg) {
      // The button case returns before any timer is armed, so both flags in Seen keep their false.
      // That is what the checks below expect when no key is held.
      if (!c.byEscape) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
      ::SetFocus(GetDlgItem(dlg, D::kPlayOriginal));
      // The key's repeat and its release come while the dialog waits.
      QTimer::singleShot(30, [seen, dlg] {
        ui::testing::KeyDown(VK_ESCAPE);
        seen->repeatWhileOpen = IsWindow(dlg) != FALSE;
      });
      QTimer::singleShot(60, [seen, dlg] {
        ui::testing::KeyUp(VK_ESCAPE);
        seen->releasedWhileOpen = IsWindow(dlg) != FALSE;
      });
      // Pressed last, with both timers already armed. They fire from a running event loop, so the
      // repeat after 30 ms and the release after 60 ms arrive while the dialog is still in its
      // modal loop. Each notes whether the window existed at that moment.
      ui::testing::KeyDown(VK_ESCAPE);
    });
    EXPECT_EQ(RunOfflineDenoiserDialog(w, 1), nullptr);
    guard_.reset();
    // Draining comes after the dialog has closed: a key message still waiting in the queue would
    // be delivered to the window below now, and has to be counted.
    const int keysBelow = below.KeyMessagesAfterDraining();
    EXPECT_EQ(seen->releasedWhileOpen, c.byEscape);
    EXPECT_EQ(seen->repeatWhileOpen, c.byEscape);
    // The top bit of the key state means the key is down. It must be clear, or the next round
    // would start with Esc still held.
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE) & 0x8000, 0);
    EXPECT_EQ(keysBelow, 0);
  }
}

TEST_F(OfflineDenoiser, TheBatchPageHidesTheCopyBoxAndTheOptions) {
  ProjektInfo* w = Material();
  // The view that shows the wave as an arrangement renders into the file:
  // it has no copy to make.
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(w, false);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->pi_Flags & 0x4000000u, 0u);
  struct Case {
    int context;
    bool onView;
    bool shown, optionsShown;
  } cases[] = {{1, false, true, true}, {6, false, false, false}, {1, true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.context << (c.onView ? " on the view" : " on the wave"));
    // The flags start as the opposite of what is expected, so a callback that never ran fails the
    // checks and cannot pass by accident.
    bool copy = !c.shown, options = !c.optionsShown, crossfade = true;
    char caption[128] = {};
    Drive([&](HWND dlg) {
      GetWindowText(dlg, caption, sizeof caption);
      copy = IsWindowVisible(GetDlgItem(dlg, D::kMakeCopy));
      options = IsWindowVisible(GetDlgItem(dlg, D::kOptions));
      crossfade = IsWindowVisible(GetDlgItem(dlg, D::kCrossfade));
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunOfflineDenoiserDialog(c.onView ? view : w, c.context), nullptr);
    EXPECT_EQ(copy, c.shown);
    EXPECT_EQ(options, c.optionsShown);
    EXPECT_FALSE(crossfade);
    // Both openings name the destructive processing, the batch page's too.
    EXPECT_STREQ(caption, "Noise Reduction - destructive");
  }
}

TEST_F(OfflineDenoiser, SetUpsLoadFromTheListAndEntryZeroIsNeverTouched) {
  ProjektInfo* w = Material();
  const std::string folder = OfflinePresetFolder();
  std::filesystem::create_directories(folder);
  // Writes one set-up file with just the given keys. Leaving keys out is the point: the cases
  // check which value stands in for a missing one.
  auto write = [&](const std::string& name, std::vector<std::pair<std::string, std::string>> keys) {
    ASSERT_TRUE(rx::platform::WriteProfileStrings(folder + name + ".nrd", "Denoising", keys));
  };
  // This file carries both mix keys with different meanings. The expected result is 40 and not the
  // 20 of MixVel50, while the next file has MixVel50 alone and does give 12.
  write("MixKey", {{"MixVel50", "20"}, {"Mix", "1"}, {"Precision", "4"}, {"Res", "3"}});
  write("RealTime", {{"Strength", "50.0"}, {"MixVel50", "12.0"}});
  write("NoPrecision", {{"Res", "1"}});
  struct Case {
    const char* entry;
    // What the settings must hold after loading. Res 3 becomes 8192 and Res 1 becomes 2048. A file
    // without Res ends at 4096, one without Precision at 3 and one without Strength at 4.
    int mix, strength, precision, n;
  } cases[] = {
      {"MixKey", 40, 4, 4, 8192},
      {"RealTime", 12, 50, 3, 4096},
      {"NoPrecision", 40, 4, 3, 2048},
  };
  bridge_->bridge.ClearQuestions();
  Drive([&](HWND dlg) {
    HWND list = GetDlgItem(dlg, D::kSetupList);
    char text[300] = {};
    SendMessage(list, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Not saved parameters (Offline Editing)");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.entry);
      // Starting at -1 searches the whole list, and a missing entry gives a negative result.
      // Requiring more than 0 rules out that case and a match on entry 0 as well.
      const LRESULT at = SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(c.entry));
      ASSERT_GT(at, 0);
      // Back to the first opening's values between files.
      ApplyOfflineDenoiseSetup(OfflineDenoiseSetup{});
      Select(dlg, D::kSetupList, static_cast<int>(at));
      EXPECT_EQ(OfflineDenoiseDynamics().mix, c.mix);
      EXPECT_EQ(OfflineDenoise().strength, c.strength);
      EXPECT_EQ(OfflineSettings().Filter_Precision, c.precision);
      EXPECT_EQ(OfflineSettings().Resolution, c.n);
    }
    // Entry 0 is neither loaded nor deleted.
    const OfflineDenoiseSetup before = CurrentOfflineDenoiseSetup();
    // 77 is a marker no set-up here contains. Any load caused by selecting entry 0 would overwrite
    // it.
    OfflineDenoiseDynamics().attack = 77;
    Select(dlg, D::kSetupList, 0);
    EXPECT_EQ(OfflineDenoiseDynamics().attack, 77);
    SendMessage(dlg, WM_COMMAND, D::kDeleteSetup, 0);
    // Entry 0 and the three files make four. The delete command with entry 0 selected must remove
    // none of them and, as checked after closing, must not even ask.
    EXPECT_EQ(SendMessage(list, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(CurrentOfflineDenoiseSetup().mix, before.mix);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
  EXPECT_FALSE(Asked("This Pre-set will be deleted"));
  for (const Case& c : cases) EXPECT_TRUE(std::filesystem::exists(folder + c.entry + ".nrd")) << c.entry;
}

TEST_F(OfflineDenoiser, ZoomInPastTenComesBackToTen) {
  ProjektInfo* w = Material();
  std::vector<float> levels;
  Drive([&](HWND dlg) {
    // Starts one step under the limit. The presses give 10, then 11, and the third, made from 11,
    // goes back to 10 and not on to 12.
    OfflineDenoiserZoom().level = 9.0f;
    for (int i = 0; i < 3; ++i) {
      SendMessage(dlg, WM_COMMAND, D::kZoomIn, 0);
      levels.push_back(OfflineDenoiserZoom().level);
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
  EXPECT_EQ(levels, (std::vector<float>{10.0f, 11.0f, 10.0f}));
}

// This view always shows the whole range: after a zoom step its Scrollx
// only tells whether the anchor lies above the first bin, and the
// horizontal bar follows it.
TEST_F(OfflineDenoiser, AZoomStepKeepsTheAnchorInScrollxAndTheBar) {
  ProjektInfo* w = Material();
  struct Case {
    int axis;  // the frequency-axis command
    // The bin the zoom step holds in place. The linear axis begins at bin 0 and the logarithmic
    // one at bin 1, so 0.5 lies above the start on the linear axis while 1.0 is still the start on
    // the logarithmic one.
    float anchor;
    int zoom;
    float scrollx;
    // The bar runs against the value: position = (1000 - Scrollx) * 10. Scrollx 1000 puts it at 0,
    // Scrollx 0 at 10000.
    int bar;
  } cases[] = {
      {D::kFreqLin, 0.5f, D::kZoomIn, 1000.0f, 0},
      {D::kFreqLin, 0.0f, D::kZoomIn, 0.0f, 10000},
      {D::kFreqLog, 1.0f, D::kZoomIn, 0.0f, 10000},
      {D::kFreqLog, 3.0f, D::kZoomOut, 1000.0f, 0},
      {D::kFreqLin, 2.0f, D::kZoomMax, 1000.0f, 0},
      {D::kFreqLog, 0.0f, D::kZoomAll, 0.0f, 10000},
  };
  std::vector<std::pair<float, int>> seen;
  Drive([&](HWND dlg) {
    HWND bar = GetDlgItem(dlg, D::kScrollxBar);
    for (const Case& c : cases) {
      SendMessage(dlg, WM_COMMAND, c.axis, 0);
      // A scroll position of the user's that the step must replace.
      SendMessage(dlg, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2500), reinterpret_cast<LPARAM>(bar));
      OfflineDenoiserZoom().level = 5.0f;
      // The anchor is written directly before the step that reads it. The axis and scroll commands
      // above go through the dialog and could move it again.
      OfflineDenoiserGraph().graph.mapping.anchorBin = c.anchor;
      SendMessage(dlg, WM_COMMAND, c.zoom, 0);
      seen.emplace_back(OfflineViewSettings().Scrollx, GetScrollPos(bar, SB_CTL));
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].first, cases[i].scrollx);
    EXPECT_EQ(seen[i].second, cases[i].bar);
  }
}

// The drawing buffer holds nothing drawn after the opening and after Reset.
TEST_F(OfflineDenoiser, TheOpeningAndResetClearTheDrawingBuffer) {
  ProjektInfo* w = Material();
  NoiseSample();
  float* drawing = OfflineDenoiserGraph().drawing;
  // Marked once before the opening and again inside the callback, so the clearing done by the
  // opening and the one done by Reset are proved separately. The pointer is taken once and used
  // for both, so it relies on the buffer staying in place.
  drawing[0] = drawing[500] = drawing[999] = 4.0f;
  std::vector<float> atOpen, afterReset;
  Drive([&](HWND dlg) {
    atOpen = {drawing[0], drawing[500], drawing[999]};
    drawing[0] = drawing[500] = drawing[999] = 4.0f;
    SendMessage(dlg, WM_COMMAND, D::kResetCurve, 0);
    afterReset = {drawing[0], drawing[500], drawing[999]};
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
  EXPECT_EQ(atOpen, (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(afterReset, (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

// The note axis goes with the logarithmic frequency axis: the linear one
// takes it away and disables its button, the logarithmic one brings the
// button back and the note axis when the user had chosen it.
TEST_F(OfflineDenoiser, TheNoteAxisButtonFollowsTheFrequencyAxis) {
  ProjektInfo* w = Material();
  // One command and the state the two axis buttons must show after it. The steps build on each
  // other: whether the logarithmic axis brings the notes back depends on the last choice made
  // before it.
  struct Step {
    int command;
    bool notesEnabled, notesChecked, khzChecked;
  };
  const Step steps[] = {
      {D::kFreqLog, true, false, true},
      {D::kNotes, true, true, false},  // the note axis chosen
      {D::kFreqLin, false, false, true},
      {D::kFreqLog, true, true, false},  // chosen before: back
      {D::kKHz, true, false, true},      // and forgotten
      {D::kFreqLin, false, false, true},
      {D::kFreqLog, true, false, true},
  };
  std::vector<std::string> seen;
  Drive([&](HWND dlg) {
    // From a linear axis without a chosen note axis, whatever the last
    // opening left.
    SendMessage(dlg, WM_COMMAND, D::kKHz, 0);
    SendMessage(dlg, WM_COMMAND, D::kFreqLin, 0);
    for (const Step& s : steps) {
      SendMessage(dlg, WM_COMMAND, s.command, 0);
      HWND notes = GetDlgItem(dlg, D::kNotes);
      const bool enabled = IsWindowEnabled(notes) != 0;
      const bool checked = SendMessage(notes, BM_GETCHECK, 0, 0) == BST_CHECKED;
      const bool khz = SendMessage(GetDlgItem(dlg, D::kKHz), BM_GETCHECK, 0, 0) == BST_CHECKED;
      EXPECT_EQ(enabled, s.notesEnabled) << s.command;
      EXPECT_EQ(checked, s.notesChecked) << s.command;
      EXPECT_EQ(khz, s.khzChecked) << s.command;
      // Counts the steps that really ran. The expectations sit inside the callback, and without
      // the count a dialog that never opened would pass.
      seen.push_back(std::to_string(s.command));
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
  EXPECT_EQ(seen.size(), std::size(steps));
}

// A noise sample loaded from a file comes first in the list and is the
// one the view analyses and OK returns.
TEST_F(OfflineDenoiser, ANoiseSampleLoadedFromAFileBecomesTheChoice) {
  ProjektInfo* w = Material();
  NoiseSample("OtherNoise");
  const std::string wav = home_ + "/hiss.wav";
  {
    const int32_t frames = 20000;
    std::ofstream f(wav, std::ios::binary);
    // Writes the low bytes first, as RIFF wants them, whatever the byte order of the machine.
    auto le = [&f](uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    f.write("RIFF", 4);
    // The RIFF size leaves out its own eight-byte header: 36 bytes of remaining headers plus 20000
    // * 2 bytes of samples make 40036.
    le(36 + frames * 2, 4);
    f.write("WAVEfmt ", 8);
    // A format block of 16 bytes follows: PCM, one channel, 44100 Hz, 88200 bytes a second (44100
    // * 2), two bytes a frame and 16 bits. The rate and frame size must agree with the other
    // fields.
    le(16, 4);
    le(1, 2);
    le(1, 2);
    le(44100, 4);
    le(88200, 4);
    le(2, 2);
    le(16, 2);
    f.write("data", 4);
    le(frames * 2, 4);
    uint32_t seed = 3;
    // The random number is made signed before 1000 is taken off, giving -1000 to 1000. The cast to
    // uint16_t then keeps the two's complement bits, so -1000 is stored as 64536.
    for (int32_t i = 0; i < frames; ++i) le(static_cast<uint16_t>(static_cast<int16_t>(Next(&seed) % 2001) - 1000), 2);
  }
  std::string first;
  float analysed = 0;
  Drive([&](HWND dlg) {
    // The answer is queued before the command, because the file dialog that takes it opens inside
    // that command.
    bridge_->bridge.QueueFileDialogAnswer({wav});
    SendMessage(dlg, WM_COMMAND, D::kLoadNoise, 0);
    first = TextOf(dlg, D::kNoiseSample);
    // Read straight after loading and before OK, since the run gives the curves back.
    analysed = OfflineBuffers().inStatic[200];
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr), 1);
  EXPECT_GT(analysed, 1.0f);
  ASSERT_NE(OfflineDenoiseNoiseSample(), nullptr);
  const std::string name = OfflineDenoiseNoiseSample()->pi_Name;
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix. The project name may carry more than the file's stem.
  EXPECT_EQ(name.rfind("hiss", 0), 0u) << name;  // the project of the file
  EXPECT_EQ(first, name);
  EXPECT_EQ(OfflineDenoiserView().noiseSampleName, name);
}

// The spectrum pane offers the left and right channels of a stereo
// project; a mono project keeps only the choice checked.
TEST_F(OfflineDenoiser, TheSpectrumPaneOffersEachChannelOfAStereoProject) {
  using S = CFFTFILTERSUBCLASSNR_GL;
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(::testing::Message() << channels << " channels");
    ProjektInfo* w = Wave(channels == 1 ? "mono" : "stereo", 60000, 44100, 16, kSiRam, channels);
    ASSERT_NE(w, nullptr);
    w->pi_RangeInfo.ri_Left = 10000;
    w->pi_RangeInfo.ri_Right = 50000;
    bool left = false, right = false, both = false;
    Drive([&](HWND dlg) {
      // The pane does not block: the command returns with it open, and the steps reach it through
      // subDialog().
      SendMessage(dlg, WM_COMMAND, D::kSubDialog, 0);
      auto* d = static_cast<D*>(CWnd::FromHandle(dlg));
      ASSERT_NE(d->subDialog(), nullptr);
      HWND pane = d->subDialog()->GetSafeHwnd();
      left = IsWindowEnabled(GetDlgItem(pane, S::kLeft)) != 0;
      right = IsWindowEnabled(GetDlgItem(pane, S::kRight)) != 0;
      both = IsWindowEnabled(GetDlgItem(pane, S::kBoth)) != 0;
      SendMessage(pane, WM_COMMAND, IDCANCEL, 0);
      ui::testing::Pump();
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
    guard_.reset();
    EXPECT_EQ(left, channels == 2);
    EXPECT_EQ(right, channels == 2);
    EXPECT_TRUE(both);
  }
}

TEST_F(OfflineDenoiser, TheSpectrumPaneGrowsTheCurvesWithTheViewAndKeepsItsSetUps) {
  ProjektInfo* w = Material();
  NoiseSample();
  using S = CFFTFILTERSUBCLASSNR_GL;
  struct Seen {
    bool okWhileOpen = true, okAfter = false;
    bool leftEnabled = true, bothEnabled = false;
    int32_t allocated = 0, n = 0;
    float bin = 0;
    int16_t maxRangeLoaded = 0;
  } seen;
  const std::string eff = home_ + "/noise.eff";
  Drive([&](HWND dlg) {
    Select(dlg, D::kAudioType, 0);
    Select(dlg, D::kNoiseType, 2);  // resolution low: 2048
    SendMessage(dlg, WM_COMMAND, D::kSubDialog, 0);
    auto* d = static_cast<D*>(CWnd::FromHandle(dlg));
    ASSERT_NE(d->subDialog(), nullptr);
    HWND pane = d->subDialog()->GetSafeHwnd();
    rx::recordedcontrols::ExpectRecordedControls(pane, "effectui/tests", "denoiser-curve-pane-opened");
    seen.okWhileOpen = IsWindowEnabled(GetDlgItem(dlg, IDOK));
    seen.leftEnabled = IsWindowEnabled(GetDlgItem(pane, S::kLeft));
    seen.bothEnabled = IsWindowEnabled(GetDlgItem(pane, S::kBoth));
    // A view size above the run's: the curves are made anew for it and the
    // analysis of the noise sample fills them.
    Select(pane, S::kFftSize, 3);
    seen.allocated = OfflineBuffers().allocatedSize;
    seen.n = OfflineSettings().Resolution;
    // Bin 4000 exists only in curves made for 8192, which have 4096 bins. The 2048 of the chosen
    // preset has 1024, so a value here proves that the curves were made larger and also filled.
    seen.bin = OfflineBuffers().inStatic[4000];
    // The view set-up round trip through the pane's buttons.
    SetWindowText(GetDlgItem(pane, S::kMaxRange), "12");
    SendMessage(pane, WM_COMMAND, MAKEWPARAM(S::kMaxRange, EN_CHANGE), 0);
    bridge_->bridge.QueueFileDialogAnswer({eff});
    SendMessage(pane, WM_COMMAND, S::kSave, 0);
    // Cleared between saving and loading, so the 12 read back can only have come from the file.
    OfflineViewSettings().Max_Range = 0;
    bridge_->bridge.QueueFileDialogAnswer({eff});
    SendMessage(pane, WM_COMMAND, S::kLoad, 0);
    seen.maxRangeLoaded = OfflineViewSettings().Max_Range;
    SendMessage(pane, WM_COMMAND, IDCANCEL, 0);
    // Closing the pane and enabling the dialog's OK button again are finished by pending messages,
    // so these are pumped before the button is read.
    ui::testing::Pump();
    seen.okAfter = IsWindowEnabled(GetDlgItem(dlg, IDOK));
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
  EXPECT_FALSE(seen.okWhileOpen);
  EXPECT_TRUE(seen.okAfter);
  EXPECT_FALSE(seen.leftEnabled);  // a mono project: only the checked choice stays
  EXPECT_TRUE(seen.bothEnabled);
  EXPECT_EQ(seen.allocated, 8192);
  EXPECT_EQ(seen.n, 8192);
  EXPECT_GT(seen.bin, 1.0f);
  EXPECT_EQ(seen.maxRangeLoaded, 12);
  // The set-up is a pair of files: the named one with the settings and a second one, with an x
  // added to the name, for the curves.
  EXPECT_TRUE(std::filesystem::exists(eff + "x"));
}
// The spectrum pane's typed fields as the user may type them: a number with
// and without its sign, zero, the ends of the 16-bit fields and one beyond,
// no number, a long text (only its first ten characters count); the frame
// count is one at least. Its two lists at both ends.
TEST_F(OfflineDenoiser, TheSpectrumPanesFieldsAndListsAtTheirEnds) {
  ProjektInfo* w = Material();
  NoiseSample();
  using S = CFFTFILTERSUBCLASSNR_GL;
  using Field = int16_t OfflineSpectralSettings::*;
  const struct {
    int id;
    Field field;
  } fields[] = {
      {S::kThreshold, &OfflineSpectralSettings::Threshold},
      {S::kHopEdit, &OfflineSpectralSettings::Analyse_Precision},
      {S::kMaxRange, &OfflineSpectralSettings::Max_Range},
      {S::kMinRange, &OfflineSpectralSettings::Min_Range},
      {S::kFramesEdit, &OfflineSpectralSettings::Anal_Frames},
  };
  const struct {
    const char* typed;
    // Both are held to the 16-bit ends, so 32768 gives 32767, and the frame count also has a lower
    // end of 1, so -7 gives 1. Of 123456789012 the first ten characters, 1234567890, are read;
    // that still fits 32 bits and is then held to 32767.
    int16_t value, frames;  // what a field takes, what the frame count takes
  } typed[] = {
      {"12", 12, 12},          {"-7", -7, 1},           {"0", 0, 1},
      {"1", 1, 1},             {"32767", 32767, 32767}, {"32768", 32767, 32767},
      {"-32768", -32768, 1},   {"-32769", -32768, 1},   {"abc", 0, 1},
      {"123456789012", 32767, 32767}, {"-12345678901", -32768, 1},
  };
  // Mismatches are gathered and reported together, so a failure shows the whole pattern over the 5
  // * 11 pairs of field and text and not just the first.
  std::vector<std::string> wrong;
  struct Lists {
    int sizes = 0, frames = 0;
    std::vector<std::string> sizeEnds, frameEnds;
    std::vector<int32_t> resolutions;
    std::vector<int16_t> sizeIndexes, frameCounts;
  } seen;
  Drive([&](HWND dlg) {
    auto* d = static_cast<D*>(CWnd::FromHandle(dlg));
    SendMessage(dlg, WM_COMMAND, D::kSubDialog, 0);
    ASSERT_NE(d->subDialog(), nullptr);
    HWND pane = d->subDialog()->GetSafeHwnd();
    for (const auto& f : fields)
      for (const auto& t : typed) {
        SetWindowText(GetDlgItem(pane, f.id), t.typed);
        SendMessage(pane, WM_COMMAND, MAKEWPARAM(f.id, EN_CHANGE), 0);
        const int16_t want = f.id == S::kFramesEdit ? t.frames : t.value;
        const int16_t got = OfflineViewSettings().*f.field;
        if (got != want)
          wrong.push_back(std::to_string(f.id) + " typed " + t.typed + ": " + std::to_string(got) + ", not " +
                          std::to_string(want));
      }
    auto text = [&](int id, int at) {
      char entry[16] = {};
      SendMessage(GetDlgItem(pane, id), CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(entry));
      return std::string(entry);
    };
    seen.sizes = static_cast<int>(SendMessage(GetDlgItem(pane, S::kFftSize), CB_GETCOUNT, 0, 0));
    seen.frames = static_cast<int>(SendMessage(GetDlgItem(pane, S::kFrames), CB_GETCOUNT, 0, 0));
    // First, second and last of the four sizes. The middle entry shows that the index is used as a
    // step and not only as one of two ends.
    for (int at : {0, 1, 3}) {
      seen.sizeEnds.push_back(text(S::kFftSize, at));
      Select(pane, S::kFftSize, at);
      seen.resolutions.push_back(OfflineViewSettings().Resolution);
      seen.sizeIndexes.push_back(OfflineDenoiserView().fftSizeIndex);
    }
    for (int at : {0, 1, 19}) {
      seen.frameEnds.push_back(text(S::kFrames, at));
      Select(pane, S::kFrames, at);
      seen.frameCounts.push_back(OfflineViewSettings().Anal_Frames);
    }
    SendMessage(pane, WM_COMMAND, IDCANCEL, 0);
    ui::testing::Pump();
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
  EXPECT_EQ(seen.sizes, 4);
  EXPECT_EQ(seen.sizeEnds, (std::vector<std::string>{"1024", "2048", "8192"}));
  EXPECT_EQ(seen.resolutions, (std::vector<int32_t>{1024, 2048, 8192}));
  EXPECT_EQ(seen.sizeIndexes, (std::vector<int16_t>{0, 1, 3}));
  EXPECT_EQ(seen.frames, 20);
  EXPECT_EQ(seen.frameEnds, (std::vector<std::string>{"1", "2", "20"}));
  EXPECT_EQ(seen.frameCounts, (std::vector<int16_t>{1, 2, 20}));
}

// Each choice of the spectrum pane clicked, the pane closed and opened again:
// the reopened pane shows that choice checked and no other of its group,
// each group ending where it began.
TEST_F(OfflineDenoiser, TheSpectrumPaneShowsEachClickedChoiceWhenOpenedAgain) {
  ProjektInfo* w = Material();
  NoiseSample();
  using S = CFFTFILTERSUBCLASSNR_GL;
  // Ids of one row exclude each other. Each row is tested by itself, so a click that disturbs
  // another group is not looked for here.
  const std::vector<std::vector<int>> groups = {
      {S::kRectangular, S::kHann},
      {S::kHopFrame, S::kHopHalf},
      {S::kMorph1, S::kMorph2, S::kMorph3, S::kMorph4},
      {S::kPrecLow, S::kPrecNormal, S::kPrecHigh},
      {S::kLeft, S::kRight, S::kBoth},
      {S::kGridOff, S::kGridOn},
      {S::kFigures1, S::kFigures2, S::kFigures3},
  };
  std::vector<std::string> wrong;
  Drive([&](HWND dlg) {
    auto* d = static_cast<D*>(CWnd::FromHandle(dlg));
    auto open = [&] {
      SendMessage(dlg, WM_COMMAND, D::kSubDialog, 0);
      return d->subDialog() != nullptr ? d->subDialog()->GetSafeHwnd() : nullptr;
    };
    auto close = [&](HWND pane) {
      SendMessage(pane, WM_COMMAND, IDCANCEL, 0);
      ui::testing::Pump();
    };
    for (const auto& group : groups) {
      // Back to the first at the end: its click must change what the last left.
      std::vector<int> clicks = group;
      // With two choices the clicks are first, second, first. Whatever the opening state was, the
      // last two clicks each have to change something.
      clicks.push_back(group.front());
      for (int clicked : clicks) {
        HWND pane = open();
        ASSERT_NE(pane, nullptr);
        // The command goes to the pane itself and not to the button, so it also works for Left and
        // Right, which a mono project such as this one disables.
        SendMessage(pane, WM_COMMAND, MAKEWPARAM(clicked, BN_CLICKED), 0);
        close(pane);
        pane = open();
        ASSERT_NE(pane, nullptr);
        // Each button of the group is compared, so both a lost choice and a second button left
        // checked are reported.
        for (int id : group)
          if ((IsDlgButtonChecked(pane, id) == BST_CHECKED) != (id == clicked))
            wrong.push_back(std::to_string(clicked) + " clicked, " + std::to_string(id) + " shows " +
                            std::to_string(IsDlgButtonChecked(pane, id)));
        close(pane);
      }
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}


// Listening on a null output device: the processed preview renders once
// and replays while nothing changed; the real-time test plays the range
// through the denoiser's refill, and OK stops it before the dialog closes.
class OfflineDenoiserListening : public OfflineDenoiser {
 protected:
  // The transport is set up last and taken down first, so playback has ended before the base
  // fixture destroys the windows and projects it reads from.
  void SetUp() override {
    OfflineDenoiser::SetUp();
    transport_.SetUp();
  }
  void TearDown() override {
    transport_.TearDown();
    OfflineDenoiser::TearDown();
  }
  playtest::NullTransport transport_;
};

TEST_F(OfflineDenoiserListening, PreviewRendersOnceAndReplaysUntilSomethingChanged) {
  ProjektInfo* w = Material();
  NoiseSample();
  struct Seen {
    int runs, replays;
    int32_t testFlag;  // a preview is no real-time test
  };
  std::vector<Seen> seen;
  Drive([&](HWND dlg) {
    auto* d = static_cast<D*>(CWnd::FromHandle(dlg));
    // Notes the running totals after each press and not the change, so the expected rows below
    // grow.
    auto press = [&] {
      SendMessage(dlg, WM_COMMAND, D::kPreview, 0);
      seen.push_back({d->previewRuns(), d->previewReplays(), OfflineTestState().testFlag});
    };
    press();
    press();
    HWND smooth = GetDlgItem(dlg, D::kSmoothFader);
    // TBM_SETPOS moves the fader without telling the parent. The scroll message after it is what
    // makes the dialog take the new smooth value, and so makes the rendered preview out of date.
    SendMessage(smooth, TBM_SETPOS, TRUE, 3);
    SendMessage(dlg, WM_VSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(smooth));
    press();
    press();
    (void)StopPlayback(0x1);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
  ASSERT_EQ(seen.size(), 4u);
  // First press renders, second replays, the fader change forces a new render, and the fourth
  // press replays that one.
  const int runs[] = {1, 1, 2, 2}, replays[] = {0, 1, 1, 2};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].runs, runs[i]) << i;
    EXPECT_EQ(seen[i].replays, replays[i]) << i;
    EXPECT_EQ(seen[i].testFlag, 0) << i;
  }
  EXPECT_EQ(Values(w), in_);  // a preview never touches the material
}

TEST_F(OfflineDenoiserListening, TheRealTimeTestPlaysThroughTheRefillAndOkStopsIt) {
  ProjektInfo* w = Material();
  NoiseSample();
  struct Seen {
    bool playing = false, testFlag = false;
    int64_t denoised = 0;
    bool stillTesting = true;
  } seen;
  Drive([&](HWND dlg) {
    auto* d = static_cast<D*>(CWnd::FromHandle(dlg));
    SendMessage(dlg, WM_COMMAND, D::kTestRight, 0);
    // The test moves the output clock itself, so the result does not depend on real time. Pumping
    // after each advance lets the messages of that block run before the next.
    for (int i = 0; i < 8; ++i) {
      transport_.Clock().Advance(4096);
      ui::testing::Pump();
    }
    // These have to be read before OK, which stops the test and clears the flag.
    seen.playing = Playback().playing.load() != 0;
    seen.testFlag = OfflineTestState().testFlag != 0;
    seen.denoised = OfflineTestState().ringWrite;
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
    seen.stillTesting = d->testPlaying();
  });
  ASSERT_EQ(ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr), 1);
  EXPECT_TRUE(seen.playing);
  EXPECT_TRUE(seen.testFlag);
  EXPECT_GT(seen.denoised, 0);  // the refill ran the denoiser on the range
  EXPECT_FALSE(seen.stillTesting);
  EXPECT_EQ(OfflineTestState().testFlag, 0);
  EXPECT_EQ(Playback().playing.load(), 0);
  EXPECT_NE(Values(w), in_);  // OK still denoised the range
}

TEST_F(OfflineDenoiser, TheViewScrollBarsStandInverted) {
  ProjektInfo* w = Material();
  struct Case {
    int id;
    UINT message;
    int thumb;
    // What the setting must be afterwards, with -1 for one the case does not look at. Thumb 300 on
    // a vertical bar gives 1000 - 300 = 700; thumb 2500 on the horizontal one gives 1000 - 2500 /
    // 10 = 750.
    float zoomy, zoomyFilter, scrollx;
  } cases[] = {
      {D::kZoomyBar, WM_VSCROLL, 300, 700, -1, -1},
      {D::kZoomyFilterBar, WM_VSCROLL, 0, -1, 1000, -1},
      {D::kScrollxBar, WM_HSCROLL, 2500, -1, -1, 750},
      // A thumb past a bar's end (10000 across, 1000 up) is held to it.
      {D::kScrollxBar, WM_HSCROLL, 10001, -1, -1, 0},
      {D::kScrollxBar, WM_HSCROLL, 10000, -1, -1, 0},
      {D::kZoomyBar, WM_VSCROLL, 1001, 0, -1, -1},
      {D::kZoomyFilterBar, WM_VSCROLL, 1001, -1, 0, -1},
  };
  std::vector<OfflineSpectralSettings> after;
  Drive([&](HWND dlg) {
    for (const Case& c : cases) {
      HWND bar = GetDlgItem(dlg, c.id);
      SendMessage(dlg, c.message, MAKEWPARAM(SB_THUMBPOSITION, c.thumb), reinterpret_cast<LPARAM>(bar));
      // Copies the whole view record after each message, because the following cases move the same
      // bars again.
      after.push_back(OfflineViewSettings());
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
  ASSERT_EQ(after.size(), std::size(cases));
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    if (cases[i].zoomy >= 0) {
      EXPECT_EQ(after[i].Zoomy, cases[i].zoomy);
    }
    if (cases[i].zoomyFilter >= 0) {
      EXPECT_EQ(after[i].Zoomy_Filter, cases[i].zoomyFilter);
    }
    if (cases[i].scrollx >= 0) {
      EXPECT_FLOAT_EQ(after[i].Scrollx, cases[i].scrollx);
    }
  }
}

// The bars open where the view stands (inverted: the top of a vertical bar
// is the largest zoom), and a step each way moves from there.
TEST_F(OfflineDenoiser, TheViewScrollBarsOpenAtTheViewAndStepBothWays) {
  ProjektInfo* w = Material();
  struct Case {
    int id;
    UINT message;
    // The lower or right end of the bar, where a step down must stop.
    int hi;
  } cases[] = {
      {D::kZoomyBar, WM_VSCROLL, 1000},
      {D::kZoomyFilterBar, WM_VSCROLL, 1000},
      {D::kScrollxBar, WM_HSCROLL, 10000},
  };
  std::vector<int> opened;
  std::vector<std::vector<int>> seen;
  Drive([&](HWND dlg) {
    // v is a reference and changes with every step, so the opening positions are worked out from
    // it before the first bar is moved.
    const OfflineSpectralSettings& v = OfflineViewSettings();
    opened = {1000 - v.Zoomy, 1000 - static_cast<int>(v.Zoomy_Filter),
              static_cast<int>(std::trunc((1000.0f - v.Scrollx) * 10.0f))};
    for (const Case& c : cases) {
      HWND bar = GetDlgItem(dlg, c.id);
      std::vector<int> at{GetScrollPos(bar, SB_CTL)};
      // One step down and two up: the second step up goes past the opening position. A bar that
      // opens at 300 must read 300, 301, 300, 299.
      for (int code : {SB_LINEDOWN, SB_LINEUP, SB_LINEUP}) {
        SendMessage(dlg, c.message, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(bar));
        at.push_back(GetScrollPos(bar, SB_CTL));
      }
      seen.push_back(at);
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    const int o = opened[i], hi = cases[i].hi;
    EXPECT_GT(o, 0) << i;  // a view away from the bar's end, so an unset bar shows
    // A bar one short of its end or already on it may not pass hi, and the two steps up are
    // counted from the position really reached.
    const int down = std::min(o + 1, hi);
    EXPECT_EQ(seen[i], (std::vector<int>{o, down, down - 1, down - 2})) << i;
  }
}

// A stream of values in memory for the view analysis.
class MemoryStream : public SpectralStream {
 public:
  explicit MemoryStream(std::vector<float> v) : v_(std::move(v)) {}
  bool IsFloat() const override { return false; }
  // Refuses a read that leaves the stored values instead of filling up with zeros. An analysis
  // that reaches past the end of a short part therefore fails, and can't hide behind silence.
  bool Read(int64_t index, int32_t count, float* out) override {
    if (index < 0 || index + count > static_cast<int64_t>(v_.size())) return false;
    std::copy(v_.begin() + index, v_.begin() + index + count, out);
    return true;
  }
  bool Write(int64_t, int32_t, const float*) override { return false; }

 private:
  std::vector<float> v_;
};

TEST_F(OfflineDenoiser, TheViewSpectrumCountsWholeFramesAndRepeatsAShortPart) {
  constexpr int32_t n = 2048, bin = 64;
  constexpr float a = 1000.0f;
  struct Case {
    const char* name;
    int64_t samples;
  } cases[] = {
      {"exactly one frame", n},
      {"three frames", 3 * n},
      {"half a frame, repeated", n / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OfflineSettings() = OfflineSpectralSettings{};
    OfflineSettings().Resolution = n;  // the curves are made for the run's N
    OfflineViewSettings() = OfflineSpectralSettings{};
    OfflineViewSettings().Resolution = n;
    OfflineViewSettings().Channels = 1;
    OfflineViewSettings().Analyse_Precision = 0;
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
    // Cleared so that a bin the analysis leaves untouched cannot pass with an old value.
    std::fill(OfflineBuffers().inStatic, OfflineBuffers().inStatic + n / 2, 0.0f);
    std::vector<float> v(static_cast<size_t>(c.samples));
    // 64 periods in 2048 samples are 32 samples a period. Half a frame then holds exactly 32
    // periods, so repeating it joins without a jump and must give the same level as a full frame.
    // The tone also falls exactly on one bin.
    for (size_t i = 0; i < v.size(); ++i) v[i] = a * std::cos(6.283185307 * bin * double(i) / n);
    MemoryStream s(v);
    ASSERT_EQ(ComputeViewSpectrum(&s, 0, c.samples, c.samples, 1, 0, true, false), 1);
    // |X| = a N / 2 per frame, averaged, in percent of N.
    EXPECT_NEAR(OfflineBuffers().inStatic[bin], 50.0f * a, 0.5f);
    // Bins without the tone: the floor of 1.0 over the frames, in percent.
    const int64_t frames = c.samples / n;
    // For one frame this is 1 / 2048 * 100, about 0.0488, and for three a third of it, about
    // 0.0163. Half a frame counts zero whole frames, and the choice of 1.0 avoids dividing by zero
    // there.
    const float floor = (frames > 0 ? 1.0f / frames : 1.0f) / n * 100.0f;
    EXPECT_NEAR(OfflineBuffers().inStatic[bin + 300], floor, floor * 1e-3f);
    FreeOfflineSpectralBuffers();
  }
}

TEST_F(OfflineDenoiser, ViewSetUpKeepsIntegerPartsAndReadsCurvesByEditMode) {
  OfflineSettings() = OfflineSpectralSettings{};
  OfflineSettings().Resolution = 2048;
  OfflineViewSettings() = OfflineSpectralSettings{};
  OfflineViewSettings().Resolution = 2048;
  ASSERT_TRUE(AllocOfflineSpectralBuffers());
  OfflineSpectralBuffers& b = OfflineBuffers();
  for (int16_t edit : {2, 3}) {
    SCOPED_TRACE(edit);
    OfflineViewSettings().Edit_Mode = edit;
    OfflineViewSettings().Zoomy_Filter = 123.7f;
    OfflineDenoiserView().spektrMax = 5000.5f;
    for (int i = 0; i < 1024; ++i) {
      // The three curves contradict each other on purpose: 10 * 0.5 is 5 and not 2. After loading,
      // the numbers therefore tell which curve was read and which was worked out from it.
      b.inStatic[i] = 10.0f;
      b.filterStatic[i] = 0.5f;
      b.outStatic[i] = 2.0f;
    }
    const std::string path = home_ + "/view.eff";
    ASSERT_TRUE(SaveOfflineViewSetup(path));
    // Three curves of 1024 floats with four bytes each, 12288 bytes.
    EXPECT_EQ(std::filesystem::file_size(path + "x"), 3u * 1024 * 4);
    EXPECT_EQ(rx::platform::GetProfileString(path, "Spektral-Filter-Parameter", "Zoomy_Filter", ""), "123");
    EXPECT_EQ(rx::platform::GetProfileString(path, "Spektral-Filter-Parameter", "Vol", "none"), "none");
    OfflineViewSettings().Zoomy_Filter = 0.0f;
    OfflineDenoiserView().spektrMax = 0.0f;
    // Overwritten so that the values checked below must come from loading. The In curve is left
    // alone.
    std::fill(b.filterStatic, b.filterStatic + 1024, 1.0f);
    std::fill(b.outStatic, b.outStatic + 1024, 1.0f);
    ASSERT_TRUE(LoadOfflineViewSetup(path));
    EXPECT_EQ(OfflineViewSettings().Zoomy_Filter, 123.0f);
    EXPECT_NEAR(OfflineDenoiserView().spektrMax, 5000.5f, 1e-3f);
    // Mode 2 files hold the filters (outputs follow), mode 3 the outputs
    // (filters follow).
    EXPECT_FLOAT_EQ(b.filterStatic[100], edit == 2 ? 0.5f : 0.2f);
    EXPECT_FLOAT_EQ(b.outStatic[100], edit == 2 ? 5.0f : 2.0f);
  }
  FreeOfflineSpectralBuffers();
}

// Paints the graph straight into an image without any window, so single pixels can be read back.
// The settings and curves are globals here too, and SetUp makes them anew. Curves are allocated
// after the resolution is set, because their length follows from it: 2048 gives 1024 bins.
class OfflineDenoiserGraphPaint : public ::testing::Test {
 protected:
  // The plot's edges in image pixels. Below B there are 100 rows left in the 300-row image, enough
  // for the legend rows read at B + 48 and B + 62.
  static constexpr int L = 40, T = 20, R = 440, B = 200;
  static constexpr COLORREF kYellow = RGB(255, 255, 0), kCyan = RGB(0, 255, 255);
  void SetUp() override {
    OfflineSettings() = OfflineSpectralSettings{};
    OfflineSettings().Resolution = 2048;
    OfflineSpectralSettings& s = OfflineViewSettings();
    s = OfflineSpectralSettings{};
    s.Resolution = 2048;
    s.Number_Figures = 2;  // In and Out
    s.Edit_Mode = 3;
    s.Freq_lin_vs_log = 1;
    s.dB_lin_vs_log = 2;
    s.Mode = 1;
    OfflineBuffers() = OfflineSpectralBuffers{};
    ASSERT_TRUE(AllocOfflineSpectralBuffers());
    InitOfflineDenoiserGraph(nullptr, 44100);
    OfflineDenoiserGraph().graph.layout.workingRect = {L, T, R, B};
    OfflineDenoiserView().spektrMin = 1.0f;
    OfflineDenoiserView().spektrMax = 100000.0f;
    img.fill(0xFF808080u);
    dc = CreateSurfaceDC(&img, POINT{0, 0}, nullptr);
    ASSERT_NE(dc, nullptr);
  }
  void TearDown() override {
    // The device context draws into img, so it is released before that member is destroyed with
    // the fixture.
    ReleaseSurfaceDC(dc);
    FreeOfflineDenoiserGraphObjects();
    FreeOfflineSpectralBuffers();
  }
  // The image keeps red in the high byte of a pixel and COLORREF keeps it in the low one, so the
  // channels are taken apart and packed again: 0xFFFFFF00 becomes RGB(255, 255, 0). The
  // coordinates are not checked and must lie inside the image.
  COLORREF At(int x, int y) const {
    const uint32_t p = reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  QImage img{480, 300, QImage::Format_RGB32};
  HDC dc = nullptr;
};

TEST_F(OfflineDenoiserGraphPaint, NoiseScaleDecidesTheOrderAndTheLegendRows) {
  OfflineSpectralBuffers& b = OfflineBuffers();
  struct Case {
    float scale;
    bool outputFirst;
    // Legend colours of the upper and the lower row. The curve drawn first is named first, so the
    // colours change places when the noise scale reaches 1.
    COLORREF row48, row62;
  } cases[] = {
      {0.5f, false, kYellow, kCyan},
      {1.0f, true, kCyan, kYellow},
      {4.0f, true, kCyan, kYellow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    OfflineDenoise().noiseScale = c.scale;
    for (int i = 0; i < 1024; ++i) {
      b.inStatic[i] = 1000.0f;
      b.outStatic[i] = 1000.0f * c.scale;
    }
    img.fill(0xFF808080u);
    const OfflineDenoiserPaint p = PaintOfflineDenoiserGraphInto(dc, L, R);
    ASSERT_TRUE(p.painted);
    EXPECT_EQ(p.outputFirst, c.outputFirst);
    EXPECT_EQ(At(L + 10, B + 48), c.row48);
    EXPECT_EQ(At(L + 10, B + 62), c.row62);
    // Equal curves (scale 1): the one drawn last lies on top.
    if (c.scale == 1.0f) {
      // Both curves are flat at 1000 here, so they share this height, and yellow can show only if
      // the In curve was painted after the cyan Out curve.
      const int y = static_cast<int>(OfflineDenoiserGraph().graph.DenoiserLevelToY(1000.0f));
      EXPECT_EQ(At((L + R) / 2, y), kYellow);
    }
  }
}

// Each display set draws its own In and Out curves: the static set, the
// start's and the end's, none of the others' buffers.
TEST_F(OfflineDenoiserGraphPaint, EachDisplaySetDrawsItsOwnInAndOutCurves) {
  OfflineSpectralBuffers& b = OfflineBuffers();
  OfflineDenoise().noiseScale = 0.5f;
  float* const ins[3] = {b.inStatic, b.inStart, b.inEnd};
  float* const outs[3] = {b.outStatic, b.outStart, b.outEnd};
  for (int set = 0; set < 3; ++set) {
    SCOPED_TRACE(set);
    // Mode counts the sets from 1: static, start, end.
    OfflineViewSettings().Mode = static_cast<int16_t>(set + 1);
    for (int k = 0; k < 3; ++k) {
      // The set under test lies at 1000 and 30 and the other two at 3, which gives three separate
      // heights. A curve from the wrong buffer would appear at the lowest.
      std::fill(ins[k], ins[k] + 1024, k == set ? 1000.0f : 3.0f);
      std::fill(outs[k], outs[k] + 1024, k == set ? 30.0f : 3.0f);
    }
    img.fill(0xFF808080u);
    ASSERT_TRUE(PaintOfflineDenoiserGraphInto(dc, L, R).painted);
    img.fill(0xFF808080u);
    ASSERT_TRUE(PaintOfflineDenoiserGraphInto(dc, L, R).painted);  // with the view's Zoomx written back
    const SpectrumGraph& g = OfflineDenoiserGraph().graph;
    const int yIn = static_cast<int>(g.DenoiserLevelToY(1000.0f)), yOut = static_cast<int>(g.DenoiserLevelToY(30.0f));
    const int yOther = static_cast<int>(g.DenoiserLevelToY(3.0f));
    // The heights must be more than four pixels apart, so that the band of three rows searched
    // below cannot touch the set's own curves.
    ASSERT_GT(yOther - yOut, 4);
    ASSERT_GT(yOut - yIn, 4);
    const int x = (L + R) / 2;
    // The point midway between the two curves gives the plain plot colour to compare with, so the
    // test needs no fixed background value.
    const COLORREF in = At(x, yIn), out = At(x, yOut), plot = At(x, (yIn + yOut) / 2);
    EXPECT_NE(in, plot) << "the set's In curve";
    EXPECT_NE(out, plot) << "the set's Out curve";
    int others = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int px = L + 10; px < R - 10; ++px) others += At(px, yOther + dy) == in || At(px, yOther + dy) == out;
    EXPECT_EQ(others, 0) << "another set's curves";
  }
}

TEST_F(OfflineDenoiserGraphPaint, AZeroValueIsDrawnAtOneAndStaysZero) {
  OfflineSpectralBuffers& b = OfflineBuffers();
  OfflineViewSettings().Edit_Mode = 1;  // the analysis curve alone
  // With the lower limit at 0.01 the level 1 lies above the bottom of the plot. A zero drawn at
  // the bottom instead of at 1 would then give a different picture.
  OfflineDenoiserView().spektrMin = 0.01f;
  OfflineDenoise().noiseScale = 0.5f;
  auto paint = [&](float value) {
    std::fill(b.inStatic, b.inStatic + 1024, value);
    img.fill(0xFF808080u);
    EXPECT_TRUE(PaintOfflineDenoiserGraphInto(dc, L, R).painted);
    // A deep copy, because the next paint writes over img.
    return img.copy();
  };
  (void)paint(1.0f);  // the first paint writes the view's Zoomx back
  const QImage ones = paint(1.0f);
  const QImage zeros = paint(0.0f);
  if (std::getenv("RX_GRAPH_DUMP")) {
    ones.save("/tmp/ones.png");
    zeros.save("/tmp/zeros.png");
  }
  EXPECT_TRUE(zeros == ones);
  EXPECT_EQ(b.inStatic[10], 0.0f);
  // Two pictures without any curve would also be equal. More than 200 yellow pixels over the
  // 400-pixel plot show that the curve was really drawn.
  int yellow = 0;
  for (int y = T; y <= B; ++y)
    for (int x = L + 1; x < R; ++x) yellow += At(x, y) == kYellow;
  EXPECT_GT(yellow, (R - L) / 2);
}

}  // namespace

// The run's settings belong to the offline FFT filter and dehisser as well:
// the denoiser window works in its own view record, hands the run only N and
// Precision, and Cancel leaves the run's record exactly as it found it.
bool SameRunSettings(const OfflineSpectralSettings& a, const OfflineSpectralSettings& b) {
  // The fields are compared exactly, floats too. The list is kept by hand: a field added to the
  // settings but not here would go uncompared.
  auto fields = [](const OfflineSpectralSettings& s) {
    return std::make_tuple(s.Resolution, s.Analyse_Precision, s.Drawmode, s.Freq_lin_vs_log, s.dB_lin_vs_log,
                           s.Scrollx, s.Scrolly, s.Zoomy_Filter, s.Zoomx, s.Zoomy, s.Notes_vs_kHz, s.Threshold,
                           s.Edit_Mode, s.Max_Range, s.Min_Range, s.Channels, s.Gitter, s.Number_Figures,
                           s.Filter_Precision, s.Analyse_Accuracy, s.Anal_Frames, s.Mode, s.Morph_Mode, s.Vol,
                           s.absorption, s.mix, s.bypassDehiss, s.bypassFilter, s.inverse, s.smoothIfPossible,
                           s.range, s.levelFigure);
  };
  return fields(a) == fields(b);
}

TEST_F(OfflineDenoiserListening, TheWindowEditsItsOwnViewAndHandsTheRunOnlyItsSizeAndPrecision) {
  ProjektInfo* w = Material();
  NoiseSample();
  // A state of the filter's that differs from the denoiser's in every
  // field the window's controls reach.
  OfflineSpectralSettings filter;
  filter.Resolution = 2048;
  filter.Filter_Precision = 8;
  filter.Drawmode = 2;
  filter.Freq_lin_vs_log = 2;
  filter.Edit_Mode = 2;
  filter.Zoomy = 600;
  filter.Zoomy_Filter = 500.0f;
  filter.Scrollx = 3.0f;
  filter.Max_Range = 30;
  filter.Vol = -6.0f;
  struct Seen {
    int32_t previewN = 0, previewPrecision = 0;
    int16_t viewDrawmode = 0, viewZoomy = 0, viewMaxRange = 0;
  };
  // Opens the window once, changes it if asked, runs a preview and closes. The preview is taken in
  // both cases, since it shows which size and precision the run was handed while the window was
  // open.
  auto open = [&](int closeWith, bool change) {
    Seen seen;
    Drive([&](HWND dlg) {
      if (change) {
        SendMessage(GetDlgItem(dlg, D::kLines), BM_CLICK, 0, 0);
        SendMessage(GetDlgItem(dlg, D::kFreqLin), BM_CLICK, 0, 0);
        SendMessage(GetDlgItem(dlg, D::kEditSpectral), BM_CLICK, 0, 0);
        SendMessage(GetDlgItem(dlg, D::kResHigh), BM_CLICK, 0, 0);
        SendMessage(GetDlgItem(dlg, D::kPrecHigh), BM_CLICK, 0, 0);
        HWND zoomy = GetDlgItem(dlg, D::kZoomyBar);
        // The bar is inverted, so thumb 300 stands for Zoomy 700; the filter's own 600 must not
        // change with it.
        SendMessage(dlg, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 300), reinterpret_cast<LPARAM>(zoomy));
        SendMessage(dlg, WM_COMMAND, D::kSubDialog, 0);
        HWND pane = static_cast<D*>(CWnd::FromHandle(dlg))->subDialog()->GetSafeHwnd();
        SetWindowText(GetDlgItem(pane, CFFTFILTERSUBCLASSNR_GL::kMaxRange), "12");
        SendMessage(pane, WM_COMMAND, MAKEWPARAM(CFFTFILTERSUBCLASSNR_GL::kMaxRange, EN_CHANGE), 0);
        SendMessage(pane, WM_COMMAND, IDCANCEL, 0);
        ui::testing::Pump();
      }
      // The preview is an offline run: what it ran with is what the
      // destructive run after OK would take.
      LastDenoiseRun() = DenoiseRunSnapshot{};
      SendMessage(dlg, WM_COMMAND, D::kPreview, 0);
      (void)StopPlayback(0x1);
      // The snapshot was emptied just before the preview, so zeros here would mean that no run
      // took place.
      seen.previewN = LastDenoiseRun().fftSize;
      seen.previewPrecision = LastDenoiseRun().precision;
      seen.viewDrawmode = OfflineViewSettings().Drawmode;
      seen.viewZoomy = OfflineViewSettings().Zoomy;
      seen.viewMaxRange = OfflineViewSettings().Max_Range;
      SendMessage(dlg, WM_COMMAND, closeWith, 0);
    });
    (void)ApplyEffectDestructive(w, kFxDenoiser, 0, 0, 0, nullptr);
    return seen;
  };

  // Put in place before the opening, because this is the record Cancel must restore. During the
  // preview the run used 8192, and afterwards the filter's 2048 must be back.
  OfflineSettings() = filter;
  const Seen cancelled = open(IDCANCEL, true);
  EXPECT_EQ(cancelled.previewN, 8192);
  EXPECT_EQ(cancelled.previewPrecision, 4);
  EXPECT_EQ(cancelled.viewDrawmode, 1);
  EXPECT_EQ(cancelled.viewZoomy, 700);
  EXPECT_EQ(cancelled.viewMaxRange, 12);
  EXPECT_TRUE(SameRunSettings(OfflineSettings(), filter));
  // The window's own values stay for its next opening, and the run takes
  // the N and Precision it shows, though Cancel gave the filter's back.
  const Seen reopened = open(IDCANCEL, false);
  EXPECT_EQ(reopened.previewN, 8192);
  EXPECT_EQ(reopened.previewPrecision, 4);
  EXPECT_EQ(reopened.viewMaxRange, 12);
  EXPECT_TRUE(SameRunSettings(OfflineSettings(), filter));

  OfflineSettings() = filter;
  (void)open(IDOK, true);
  // Exactly two fields may differ from the filter's state after OK. Everything else that was
  // changed in the window, such as lines, linear axis, zoom and range, must stay out of the run's
  // record.
  OfflineSpectralSettings expected = filter;
  expected.Resolution = 8192;
  expected.Filter_Precision = 4;
  EXPECT_TRUE(SameRunSettings(OfflineSettings(), expected));
  EXPECT_EQ(UndoRangeStep(w), 1);
}
