// The offline FFT filter and dehisser dialogs driven as a user drives them:
// the destructive processing of kind 32 or 35 opens the dialog on the
// marked range, the dialog analyses, its commands shape the curves, the
// preview renders once and replays while nothing changed, and OK filters
// the range with one undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <filesystem>
#include <memory>
#include <vector>
#include <atomic>
#include <thread>

#include "effects/dsp/offline_curve_ops.h"
#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_entries.h"
#include "effects/dsp/offline_fft_files.h"
#include "effects/dsp/offline_fft_run.h"
#include "effectui/graphs/offline_graph.h"
#include "effectui/fftfilter/absorption_reduction.h"
#include "effectui/fftfilter/shaped_curves_editor.h"
#include "effectui/fftfilter/graph_scale_level.h"
#include "effectui/fftfilter/fft_dialogs_start.h"
#include "effects/framework/fill_context.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_options.h"
#include "engine/import/rawimport.h"
#include "engine/storage/cursor.h"
#include "engine/import/sampledata.h"
#include "engine/playback/transport.h"
#include "engine/storage/progress.h"
#include "engine/tests/esc_bridge.h"
#include "engine/tests/null_transport_util.h"
#include "engine/tests/project_test_util.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_queue.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/base/writefault.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/testing/visibility.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "engine/edit/wave_undo.h"
#include "platform/ui/testing/source_dir.h"

namespace {

using namespace rx;

class OfflineDialogs : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    ProjectTest::SetUp();
    RegisterStandardControls();
    FreeOfflineSpectralBuffers();
    OfflineSettings() = OfflineSpectralSettings{};
    OfflineBuffers() = OfflineSpectralBuffers{};
    FftFilterSavedBlock() = OfflineSavedBlock{};
    // What the dehisser kept of its last run opens the next: each test
    // starts from the first opening of a run.
    DehisserSavedBlock() = OfflineSavedBlock{};
    ForgetOfflineFftFilterOpenings();
    DehisserOpenedBefore() = false;
    InvalidateOfflinePreview();
    GetWaveUndoSettings() = WaveUndoSettings{};
    InstallWaveRangeUndo();
    InstallOfflineSpectralDialogs();
    ProcessRunFlag.store(1);
  }
  void TearDown() override {
    guard_.reset();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    // A preview or test still playing would keep its project open.
    (void)StopPlayback(0x1);
    EndOfflineSpectralTest();
    FreeOfflineSpectralBuffers();
    (void)SetFxDialogStep(kFxFftFilter, nullptr);
    (void)SetFxDialogStep(kFxDehisser, nullptr);
    ProjectTest::TearDown();
    RemoveWaveRangeUndo();
  }
  // A tone of 60000 frames with the range [10000, 50000) marked.
  ProjektInfo* Material() {
    ProjektInfo* w = Wave("material", 60000);
    EXPECT_NE(w, nullptr);
    in_.resize(60000);
    for (size_t i = 0; i < in_.size(); ++i) in_[i] = static_cast<int16_t>(10000 * std::sin(0.05 * i));
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, in_.data(), 120000));
    w->pi_RangeInfo.ri_Left = 10000;
    w->pi_RangeInfo.ri_Right = 50000;
    return w;
  }
  std::vector<int16_t> Values(ProjektInfo* w) {
    std::vector<int16_t> v(60000);
    EXPECT_TRUE(ReadSampleValues(GetProjektSample(w, 0), 0, v.data(), 120000));
    return v;
  }
  static double Db(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t from, size_t to) {
    double x = 0, y = 0;
    for (size_t i = from; i < to; ++i) {
      x += double(a[i]) * a[i];
      y += double(b[i]) * b[i];
    }
    return 10 * std::log10(x / y);
  }
  // The dialog the modal loop runs: `clicks` in order, then `after`.
  void Drive(std::vector<int> clicks, std::function<void(HWND)> after = nullptr) {
    guard_ = std::make_unique<ui::testing::ModalGuard>(
        [clicks, after](HWND dlg) {
          for (int id : clicks) SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), 0);
          if (after) after(dlg);
        },
        5000);
  }
  std::unique_ptr<ui::testing::ModalGuard> guard_;
  std::vector<int16_t> in_;
};

TEST_F(OfflineDialogs, FilterOpensAnalysesAndAppliesWithUndo) {
  ProjektInfo* w = Material();
  float staticPeak = 0.0f;
  bool painted = false;
  // Reset to a flat curve, then pull it down 6 dB with the volume fader.
  Drive({CDSP6_GL::kReset}, [&](HWND dlg) {
    staticPeak = *std::max_element(OfflineBuffers().inStatic, OfflineBuffers().inStatic + 1024);
    HWND fader = GetDlgItem(dlg, CDSP6_GL::kVolumeFader);
    SendMessage(fader, TBM_SETPOS, TRUE, 34);
    SendMessage(dlg, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(fader));
    SendMessage(dlg, WM_PAINT, 0, 0);
    painted = true;
    rx::recordedpicture::ExpectRecordedPicture(dlg, "effectui/tests", "offline-fft-filter-flat-6-db-down");
    rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", "offline-fft-filter-flat-6-db-down");
    // Under Xvfb: a grab of the screen with the dialog open, for a look.
    if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {
      for (int i = 0; i < 20; ++i) ui::testing::Pump();
      SendMessage(dlg, WM_PAINT, 0, 0);
      const std::string command = std::string("import -window root '") + grab + "'";
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(ApplyEffectDestructive(w, kFxFftFilter, 0, 0, 0, nullptr), 1);
  EXPECT_TRUE(painted);
  EXPECT_GT(staticPeak, 1000.0f);  // the opening analysed the tone
  const std::vector<int16_t> out = Values(w);
  EXPECT_NEAR(Db(out, in_, 15000, 45000), -6.0, 0.2);
  for (size_t i : {0u, 9999u, 50000u, 59999u}) EXPECT_EQ(out[i], in_[i]) << i;
  EXPECT_EQ(OfflineBuffers().allocated, 0);  // the processing released the pending buffers
  ASSERT_EQ(UndoRangeStep(w), 1);
  EXPECT_EQ(Values(w), in_);
}

TEST_F(OfflineDialogs, CancelChangesNothingAndFreesTheBuffers) {
  ProjektInfo* w = Material();
  const int64_t before = MemTypeTotal(kMemWorkBuffer);
  Drive({CDSP6_GL::kAnalyseAll, CDSP6_GL::kInvert, IDCANCEL});
  EXPECT_EQ(ApplyEffectDestructive(w, kFxFftFilter, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(Values(w), in_);
  EXPECT_EQ(MemTypeTotal(kMemWorkBuffer), before);
  // The next opening reads the state the closing wrote.
  EXPECT_TRUE(std::filesystem::exists(OfflinePresetFolder() + "fftfilt.tfi"));
}

TEST_F(OfflineDialogs, SettingsPaneLimitsItsFieldsAndReanalyses) {
  ProjektInfo* w = Material();
  struct Seen {
    bool okDuring = true, okAfter = false;
    std::string threshold, minRange;
    int16_t thresholdValue = 0;
    int32_t allocated = 0;
    int16_t paneOpenAfter = 1, paneOpenAtStart = 1, paneOpenShown = 0;
    int entries = 0;
    std::vector<std::string> ends;
    std::vector<int32_t> endSizes, endAllocated;
    std::vector<std::string> clipped;
  } seen;
  OfflineBuffers().paneOpen = 1;  // left from a run that ended with its pane open
  Drive({}, [&](HWND dlg) {
    seen.paneOpenAtStart = OfflineBuffers().paneOpen;
    SendMessage(dlg, WM_COMMAND, CDSP6_GL::kSettings, 0);
    seen.paneOpenShown = OfflineBuffers().paneOpen;
    auto* d = static_cast<CDSP6_GL*>(CWnd::FromHandle(dlg));
    ASSERT_NE(d->pane(), nullptr);
    HWND pane = d->pane()->GetSafeHwnd();
    ui::testing::Pump();
    // The pane's controls where the user first sees them, each in its frame.
    rx::recordedpicture::ExpectRecordedPicture(pane, "effectui/tests", "offline-fft-filter-settings-pane");
    rx::recordedcontrols::ExpectRecordedControls(pane, "effectui/tests", "offline-fft-filter-settings-pane");
    seen.clipped = ui::testing::ClippedChoiceTexts(dlg);
    for (const std::string& c : ui::testing::ClippedChoiceTexts(pane)) seen.clipped.push_back("pane " + c);
    for (const std::string& c : ui::testing::ClippedLabelTexts(pane)) seen.clipped.push_back("pane label " + c);
    seen.okDuring = IsWindowEnabled(GetDlgItem(dlg, IDOK));
    char text[32] = {};
    SetWindowText(GetDlgItem(pane, CFFTFILTERSUBCLASS_GL::kThreshold), "150");
    GetWindowText(GetDlgItem(pane, CFFTFILTERSUBCLASS_GL::kThreshold), text, sizeof text);
    seen.threshold = text;
    seen.thresholdValue = OfflineSettings().Threshold;
    SetWindowText(GetDlgItem(pane, CFFTFILTERSUBCLASS_GL::kMinRange), "-250");
    GetWindowText(GetDlgItem(pane, CFFTFILTERSUBCLASS_GL::kMinRange), text, sizeof text);
    seen.minRange = text;
    HWND res = GetDlgItem(pane, CFFTFILTERSUBCLASS_GL::kResolution);
    SendMessage(res, CB_SETCURSEL, 4, 0);  // 4096
    SendMessage(pane, WM_COMMAND, MAKEWPARAM(CFFTFILTERSUBCLASS_GL::kResolution, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(res));
    seen.allocated = OfflineBuffers().allocatedSize;
    // The list holds every size a run takes, the largest two among them.
    seen.entries = static_cast<int>(SendMessage(res, CB_GETCOUNT, 0, 0));
    for (int at : {0, 9}) {
      char entry[16] = {};
      SendMessage(res, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(entry));
      seen.ends.push_back(entry);
      SendMessage(res, CB_SETCURSEL, at, 0);
      SendMessage(pane, WM_COMMAND, MAKEWPARAM(CFFTFILTERSUBCLASS_GL::kResolution, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(res));
      seen.endSizes.push_back(OfflineSettings().Resolution);
      seen.endAllocated.push_back(OfflineBuffers().allocatedSize);
    }
    SendMessage(pane, WM_COMMAND, IDCANCEL, 0);
    ui::testing::Pump();
    seen.okAfter = IsWindowEnabled(GetDlgItem(dlg, IDOK));
    seen.paneOpenAfter = OfflineBuffers().paneOpen;
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxFftFilter, 0, 0, 0, nullptr);
  EXPECT_FALSE(seen.okDuring);
  EXPECT_EQ(seen.threshold, "100");
  EXPECT_EQ(seen.thresholdValue, 100);
  EXPECT_EQ(seen.minRange, "-200");
  EXPECT_EQ(seen.allocated, 4096);
  EXPECT_EQ(seen.entries, 10);
  EXPECT_EQ(seen.ends, (std::vector<std::string>{"256", "131072"}));
  EXPECT_EQ(seen.endSizes, (std::vector<int32_t>{256, 131072}));
  EXPECT_EQ(seen.endAllocated, (std::vector<int32_t>{256, 131072}));
  EXPECT_TRUE(seen.okAfter);
  EXPECT_EQ(seen.paneOpenAtStart, 0);  // every opening starts without its pane
  EXPECT_EQ(seen.paneOpenShown, 1);
  EXPECT_EQ(seen.paneOpenAfter, 0);
  // Every choice of the dialog and its pane reads whole.
  EXPECT_EQ(seen.clipped, std::vector<std::string>{});
}

// The settings pane opens with the radio button of each setting's value
// checked and the others of its group not, and the lists on the analysed
// seconds and the size.
TEST_F(OfflineDialogs, SettingsPaneOpensOnEverySettingsButton) {
  using P = CFFTFILTERSUBCLASS_GL;
  ProjektInfo* w = Material();
  using S = OfflineSpectralSettings;
  const std::vector<int> precision = {P::kPrecisionNormal, P::kPrecisionHigh},
                         accuracy = {P::kAccuracyNoise, P::kAccuracyTones},
                         channels = {P::kLeft, P::kRight, P::kBoth},
                         filter = {P::kFilterLow, P::kFilterNormal, P::kFilterHigh},
                         grid = {P::kGridOff, P::kGridOn}, curves = {P::kCurves1, P::kCurves2, P::kCurves3},
                         morph = {P::kDirect, P::kCircleDirect, P::kCircle};
  const struct Row {
    const char* what;
    std::function<void(S&)> set;
    const std::vector<int>* group;
    int checked;
  } rows[] = {
      {"precision 0", [](S& s) { s.Analyse_Precision = 0; }, &precision, 160},
      {"precision 1", [](S& s) { s.Analyse_Precision = 1; }, &precision, 161},
      {"accuracy 1", [](S& s) { s.Analyse_Accuracy = 1; }, &accuracy, 326},
      {"accuracy 2", [](S& s) { s.Analyse_Accuracy = 2; }, &accuracy, 327},
      {"channels 1", [](S& s) { s.Channels = 1; }, &channels, 353},
      {"channels 2", [](S& s) { s.Channels = 2; }, &channels, 354},
      {"channels 3", [](S& s) { s.Channels = 3; }, &channels, 355},
      {"filter precision 8", [](S& s) { s.Filter_Precision = 8; }, &filter, 363},
      {"filter precision 3", [](S& s) { s.Filter_Precision = 3; }, &filter, 374},
      {"filter precision 4", [](S& s) { s.Filter_Precision = 4; }, &filter, 373},
      {"grid 1", [](S& s) { s.Gitter = 1; }, &grid, 358},
      {"grid 2", [](S& s) { s.Gitter = 2; }, &grid, 359},
      {"curves 1", [](S& s) { s.Number_Figures = 1; }, &curves, 360},
      {"curves 2", [](S& s) { s.Number_Figures = 2; }, &curves, 361},
      {"curves 3", [](S& s) { s.Number_Figures = 3; }, &curves, 159},
      {"morph 1", [](S& s) { s.Morph_Mode = 1; }, &morph, 375},
      {"morph 2", [](S& s) { s.Morph_Mode = 2; }, &morph, 376},
      {"morph 3", [](S& s) { s.Morph_Mode = 3; }, &morph, 377},
  };
  struct Listed {
    int16_t seconds;
    int32_t size;
    LRESULT secondsAt, sizeAt;
  };
  const Listed listed[] = {{1, 256, 0, 0}, {2, 1024, 1, 2}, {59, 4096, 58, 4}, {60, 131072, 59, 9}};
  std::vector<std::vector<int>> seen;
  std::vector<std::pair<LRESULT, LRESULT>> seenListed;
  Drive({}, [&](HWND dlg) {
    auto* d = static_cast<CDSP6_GL*>(CWnd::FromHandle(dlg));
    const S kept = OfflineSettings();
    auto open = [&]() -> HWND {
      SendMessage(dlg, WM_COMMAND, CDSP6_GL::kSettings, 0);
      return d->pane() != nullptr ? d->pane()->GetSafeHwnd() : nullptr;
    };
    auto close = [&](HWND pane) {
      SendMessage(pane, WM_COMMAND, IDCANCEL, 0);
      ui::testing::Pump();
    };
    for (const Row& r : rows) {
      r.set(OfflineSettings());
      HWND pane = open();
      std::vector<int> on;
      if (pane != nullptr) {
        for (int id : *r.group)
          if (IsDlgButtonChecked(pane, id) == BST_CHECKED) on.push_back(id);
        close(pane);
      }
      seen.push_back(on);
      OfflineSettings() = kept;
    }
    for (const Listed& l : listed) {
      OfflineSettings().Anal_Frames = l.seconds;
      OfflineSettings().Resolution = l.size;
      HWND pane = open();
      if (pane != nullptr) {
        seenListed.emplace_back(SendDlgItemMessage(pane, P::kAnalysisTime, CB_GETCURSEL, 0, 0),
                                SendDlgItemMessage(pane, P::kResolution, CB_GETCURSEL, 0, 0));
        close(pane);
      }
      OfflineSettings() = kept;
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxFftFilter, 0, 0, 0, nullptr);
  ASSERT_EQ(seen.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(seen[i], std::vector<int>{rows[i].checked}) << rows[i].what;
  ASSERT_EQ(seenListed.size(), std::size(listed));
  for (size_t i = 0; i < std::size(listed); ++i) {
    EXPECT_EQ(seenListed[i].first, listed[i].secondsAt) << listed[i].seconds << " s";
    EXPECT_EQ(seenListed[i].second, listed[i].sizeAt) << listed[i].size;
  }
}

// Return in the pane's edit asks for its hidden, disabled default button:
// the pane stays as it is (it used to hide, leaving the filter dialog's OK
// disabled with no pane to close). Its OK command closes it as Close does.
// The hidden choices set what they stand for.
TEST_F(OfflineDialogs, ReturnInTheSettingsPaneKeepsItAndItsOkClosesIt) {
  ProjektInfo* w = Material();
  struct Seen {
    bool visibleAfterReturn = false, okDuring = true, paneGone = false, okAfter = false;
    int16_t paneOpenAfter = 1, morph = 0;
    int32_t precision = 0;
  } seen;
  Drive({}, [&](HWND dlg) {
    SendMessage(dlg, WM_COMMAND, CDSP6_GL::kSettings, 0);
    auto* d = static_cast<CDSP6_GL*>(CWnd::FromHandle(dlg));
    ASSERT_NE(d->pane(), nullptr);
    HWND pane = d->pane()->GetSafeHwnd();
    HWND edit = GetDlgItem(pane, CFFTFILTERSUBCLASS_GL::kThreshold);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    ui::testing::Key(VK_RETURN);
    ui::testing::Pump();
    seen.visibleAfterReturn = IsWindow(pane) && IsWindowVisible(pane);
    seen.okDuring = IsWindowEnabled(GetDlgItem(dlg, IDOK));
    SendMessage(pane, WM_COMMAND, 378, 0);
    seen.morph = OfflineSettings().Morph_Mode;
    SendMessage(pane, WM_COMMAND, 400, 0);
    seen.precision = OfflineSettings().Filter_Precision;
    SendMessage(pane, WM_COMMAND, IDOK, 0);
    ui::testing::Pump();
    seen.paneGone = d->pane() == nullptr && !IsWindow(pane);
    seen.paneOpenAfter = OfflineBuffers().paneOpen;
    seen.okAfter = IsWindowEnabled(GetDlgItem(dlg, IDOK));
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxFftFilter, 0, 0, 0, nullptr);
  EXPECT_TRUE(seen.visibleAfterReturn);
  EXPECT_FALSE(seen.okDuring);
  EXPECT_EQ(seen.morph, 4);
  EXPECT_EQ(seen.precision, 10);
  EXPECT_TRUE(seen.paneGone);
  EXPECT_EQ(seen.paneOpenAfter, 0);
  EXPECT_TRUE(seen.okAfter);
}

// The pane's set-up commands (buttons it does not show): the save writes
// the settings with the curves of Edit_Mode (2: three blocks of filter
// gains, 1: an empty companion) as a pair, a save that cannot be written is
// reported and leaves nothing; the load reads a damaged set-up as far as
// it holds: a refused size keeps the one in force, a ".fffx" companion
// serves when no ".ffx" exists, a short one with a non-number fills what it
// holds with sound values; the dialog shows the choices read.
TEST_F(OfflineDialogs, SettingsPaneSavesAndLoadsSetupsAndSurvivesDamagedFiles) {
  namespace fs = std::filesystem;
  ProjektInfo* w = Material();
  const std::string folder = OfflinePresetFolder();
  fs::create_directories(folder);
  const std::string filters = folder + "Gains", empty = folder + "Plain.fff", damaged = folder + "Damaged.fff";
  const std::string unwritable = folder + "no/such/folder/Bad.fff";
  {
    std::ofstream(damaged) << "[Spektral-Filter-Parameter]\nResolution=262144\nEdit_Mode=2\nThreshold=900\nDrawmode=2\n";
    std::ofstream curve(folder + "Damaged.fffx", std::ios::binary);
    const float values[] = {0.25f, 0.25f, std::nanf(""), 0.25f};
    curve.write(reinterpret_cast<const char*>(values), sizeof values);
  }
  fs::remove(folder + "Damaged.ffx");
  struct Seen {
    bool hidden = false;
    uintmax_t gainsSize = 0, plainSize = 1;
    std::string failMessage;
    bool failLeftNothing = false;
    int32_t resolution = 0;
    int16_t threshold = 0;
    float f0 = 0, f2 = 0, f4 = 0;
    std::string thresholdShown;
    int16_t afterCancel = 0;
    bool parentShowsBars = false;
  } seen;
  auto lastMessage = [this] {
    std::string text;
    for (const auto& q : bridge_->bridge.Questions())
      if (q.kind == platform::ScriptedUserBridge::Asked::kMessageBox) text = q.text;
    return text;
  };
  Drive({}, [&](HWND dlg) {
    SendMessage(dlg, WM_COMMAND, CDSP6_GL::kSettings, 0);
    auto* d = static_cast<CDSP6_GL*>(CWnd::FromHandle(dlg));
    ASSERT_NE(d->pane(), nullptr);
    HWND pane = d->pane()->GetSafeHwnd();
    seen.hidden = !IsWindowVisible(GetDlgItem(pane, CFFTFILTERSUBCLASS_GL::kLoadSetup)) &&
                  !IsWindowVisible(GetDlgItem(pane, CFFTFILTERSUBCLASS_GL::kSaveSetup));
    HWND res = GetDlgItem(pane, CFFTFILTERSUBCLASS_GL::kResolution);
    SendMessage(res, CB_SETCURSEL, 4, 0);  // 4096
    SendMessage(pane, WM_COMMAND, MAKEWPARAM(CFFTFILTERSUBCLASS_GL::kResolution, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(res));
    OfflineSettings().Edit_Mode = 2;
    bridge_->bridge.QueueFileDialogAnswer({filters});  // no extension: ".fff" is added
    SendMessage(pane, WM_COMMAND, CFFTFILTERSUBCLASS_GL::kSaveSetup, 0);
    if (fs::exists(filters + ".ffx")) seen.gainsSize = fs::file_size(filters + ".ffx");
    OfflineSettings().Edit_Mode = 1;
    bridge_->bridge.QueueFileDialogAnswer({empty});
    SendMessage(pane, WM_COMMAND, CFFTFILTERSUBCLASS_GL::kSaveSetup, 0);
    if (fs::exists(folder + "Plain.ffx")) seen.plainSize = fs::file_size(folder + "Plain.ffx");
    bridge_->bridge.ClearQuestions();
    bridge_->bridge.QueueFileDialogAnswer({unwritable});
    SendMessage(pane, WM_COMMAND, CFFTFILTERSUBCLASS_GL::kSaveSetup, 0);
    seen.failMessage = lastMessage();
    seen.failLeftNothing = !fs::exists(unwritable);
    // The damaged set-up over curves of 0.75.
    OfflineSettings().Edit_Mode = 2;
    for (float* c : {OfflineBuffers().filterStatic, OfflineBuffers().filterStart, OfflineBuffers().filterEnd})
      std::fill(c, c + 2048, 0.75f);
    bridge_->bridge.QueueFileDialogAnswer({damaged});
    SendMessage(pane, WM_COMMAND, CFFTFILTERSUBCLASS_GL::kLoadSetup, 0);
    seen.resolution = OfflineSettings().Resolution;
    seen.threshold = OfflineSettings().Threshold;
    seen.f0 = OfflineBuffers().filterStatic[0];
    seen.f2 = OfflineBuffers().filterStatic[2];
    seen.f4 = OfflineBuffers().filterStatic[4];
    char text[32] = {};
    GetWindowText(GetDlgItem(pane, CFFTFILTERSUBCLASS_GL::kThreshold), text, sizeof text);
    seen.thresholdShown = text;
    seen.parentShowsBars = IsDlgButtonChecked(dlg, CDSP6_GL::kBars) == BST_CHECKED;
    // A cancelled file dialog reads nothing.
    OfflineSettings().Threshold = -5;
    bridge_->bridge.QueueFileDialogAnswer({});
    SendMessage(pane, WM_COMMAND, CFFTFILTERSUBCLASS_GL::kLoadSetup, 0);
    seen.afterCancel = OfflineSettings().Threshold;
    SendMessage(pane, WM_COMMAND, IDCANCEL, 0);
    ui::testing::Pump();
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxFftFilter, 0, 0, 0, nullptr);
  EXPECT_TRUE(seen.hidden);
  EXPECT_TRUE(fs::exists(filters + ".fff"));
  EXPECT_EQ(seen.gainsSize, 24576u);
  EXPECT_EQ(seen.plainSize, 0u);
  EXPECT_EQ(seen.failMessage, "Error occurred while writing data!");
  EXPECT_TRUE(seen.failLeftNothing);
  EXPECT_EQ(seen.resolution, 4096) << "a size no run takes keeps the one in force";
  EXPECT_EQ(seen.threshold, 100);
  EXPECT_EQ(seen.thresholdShown, "100");
  EXPECT_EQ(seen.f0, 0.25f) << "read from the .fffx companion";
  EXPECT_EQ(seen.f2, 1.0f) << "a non-number becomes unity gain";
  EXPECT_EQ(seen.f4, 0.75f) << "past the short file the curve keeps its value";
  EXPECT_EQ(seen.afterCancel, -5);
  EXPECT_TRUE(seen.parentShowsBars) << "the dialog follows the set-up's drawing mode";
  for (const std::string& f : {filters + ".fff", filters + ".ffx", empty, folder + "Plain.ffx", damaged,
                               folder + "Damaged.fffx"})
    fs::remove(f);
}

// What the dialog's plot shows, every second pixel.
std::vector<COLORREF> PlotPixels(HWND dlg) {
  const GraphRect r = OfflineGraph().graph.layout.workingRect;
  std::vector<COLORREF> v;
  HDC dc = GetDC(dlg);
  for (int y = r.top; y <= r.bottom; y += 2)
    for (int x = r.left; x <= r.right; x += 2) v.push_back(GetPixel(dc, x, y));
  ReleaseDC(dlg, dc);
  return v;
}

// A set-up the pane reads shows at once: with settings equal to those in
// force only its curves are new, and the graph shows them without waiting
// for the next change; the dialog's axis choices, note labels (as the user
// chose them last), faders and volume text follow the file; mono material
// offers no channel choice.
TEST_F(OfflineDialogs, SettingsPaneLoadShowsTheSetupAtOnce) {
  namespace fs = std::filesystem;
  ProjektInfo* w = Material();
  const std::string folder = OfflinePresetFolder();
  fs::create_directories(folder);
  const std::string half = folder + "Half.fff";
  struct Case {
    const char* name;
    const char* keys;
    bool notesChecked, notesEnabled;
    int zoomFader, filterFader, scrollFader, volumeFader;
    const char* volumeText;
  };
  const Case cases[] = {
      {"LogAxis.fff", "Freq_lin_vs_log=2\nNotes_vs_kHz=1\nZoomy=300\nZoomy_Filter=250\nScrollx=7\nVol=-7\n", true, true,
       700, 750, 7, 33, "-7.0 dB"},
      {"LinAxis.fff", "Freq_lin_vs_log=1\nNotes_vs_kHz=2\nZoomy=900\nZoomy_Filter=0\nScrollx=400\nVol=10\n", false,
       false, 100, 1000, 400, 50, "10.0 dB"},
  };
  for (const Case& c : cases)
    std::ofstream(folder + c.name) << "[Spektral-Filter-Parameter]\nResolution=2048\nEdit_Mode=1\n" << c.keys;
  struct Seen {
    bool changedOnLoad = false, shownOnLoad = false;
    bool leftEnabled = true, bothEnabled = false;
    bool notesChecked[2] = {}, notesEnabled[2] = {};
    int16_t notesField[2] = {};
    int faders[2][4] = {};
    std::string volume[2];
  } seen;
  Drive({}, [&](HWND dlg) {
    SendMessage(dlg, WM_COMMAND, CDSP6_GL::kNotes, 0);  // note names wanted
    SendMessage(dlg, WM_COMMAND, CDSP6_GL::kSettings, 0);
    auto* d = static_cast<CDSP6_GL*>(CWnd::FromHandle(dlg));
    ASSERT_NE(d->pane(), nullptr);
    HWND pane = d->pane()->GetSafeHwnd();
    seen.leftEnabled = IsWindowEnabled(GetDlgItem(pane, CFFTFILTERSUBCLASS_GL::kLeft));
    seen.bothEnabled = IsWindowEnabled(GetDlgItem(pane, CFFTFILTERSUBCLASS_GL::kBoth));
    // A set-up of halved gains, saved with the settings in force.
    OfflineSettings().Edit_Mode = 2;
    float* f = OfflineBuffers().filterStatic;
    std::fill(f, f + 1024, 0.5f);
    bridge_->bridge.QueueFileDialogAnswer({half});
    SendMessage(pane, WM_COMMAND, CFFTFILTERSUBCLASS_GL::kSaveSetup, 0);
    std::fill(f, f + 1024, 1.0f);
    OfflineRecombineCurves();
    SendMessage(dlg, WM_PAINT, 0, 0);
    const std::vector<COLORREF> before = PlotPixels(dlg);
    bridge_->bridge.QueueFileDialogAnswer({half});
    SendMessage(pane, WM_COMMAND, CFFTFILTERSUBCLASS_GL::kLoadSetup, 0);
    const std::vector<COLORREF> loaded = PlotPixels(dlg);
    SendMessage(dlg, WM_PAINT, 0, 0);
    seen.changedOnLoad = loaded != before;
    seen.shownOnLoad = loaded == PlotPixels(dlg);
    for (int i = 0; i < 2; ++i) {
      bridge_->bridge.QueueFileDialogAnswer({folder + cases[i].name});
      SendMessage(pane, WM_COMMAND, CFFTFILTERSUBCLASS_GL::kLoadSetup, 0);
      seen.notesChecked[i] = IsDlgButtonChecked(dlg, CDSP6_GL::kNotes) == BST_CHECKED;
      seen.notesEnabled[i] = IsWindowEnabled(GetDlgItem(dlg, CDSP6_GL::kNotes));
      seen.notesField[i] = OfflineSettings().Notes_vs_kHz;
      int k = 0;
      for (int id : {CDSP6_GL::kLevelZoomFader, CDSP6_GL::kFilterZoomFader, CDSP6_GL::kScrollFader,
                     CDSP6_GL::kVolumeFader})
        seen.faders[i][k++] = static_cast<int>(SendMessage(GetDlgItem(dlg, id), TBM_GETPOS, 0, 0));
      char text[32] = {};
      GetWindowText(GetDlgItem(dlg, CDSP6_GL::kVolumeText), text, sizeof text);
      seen.volume[i] = text;
    }
    SendMessage(pane, WM_COMMAND, IDCANCEL, 0);
    ui::testing::Pump();
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxFftFilter, 0, 0, 0, nullptr);
  EXPECT_FALSE(seen.leftEnabled) << "mono material has one channel to analyse";
  EXPECT_TRUE(seen.bothEnabled);
  EXPECT_TRUE(seen.changedOnLoad) << "the halved gains are drawn";
  EXPECT_TRUE(seen.shownOnLoad) << "the graph after the load is the one a repaint gives";
  for (int i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(seen.notesChecked[i], c.notesChecked) << c.name;
    EXPECT_EQ(seen.notesEnabled[i], c.notesEnabled) << c.name;
    EXPECT_EQ(seen.notesField[i], c.notesChecked ? 2 : 1) << c.name;
    const int expected[] = {c.zoomFader, c.filterFader, c.scrollFader, c.volumeFader};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(seen.faders[i][k], expected[k]) << c.name << " fader " << k;
    EXPECT_EQ(seen.volume[i], c.volumeText) << c.name;
  }
  for (const std::string& f : {half, folder + "Half.ffx", folder + "LogAxis.fff", folder + "LinAxis.fff"}) fs::remove(f);
}

// Stands for the program's main window: the commands it is sent.
class MainWindowStandIn : public CWnd {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND) commands.push_back(static_cast<int>(LOWORD(wParam)));
    return CWnd::WindowProc(msg, wParam, lParam);
  }
  std::vector<int> commands;
};

// Help in either dialog asks the main window for the help (command 57670);
// without a main window the click does nothing.
TEST_F(OfflineDialogs, HelpAsksTheMainWindowForTheHelp) {
  ProjektInfo* w = Material();
  Drive({OfflineSpectralDialog::kHelp, IDCANCEL});
  (void)RunOfflineDehisserDialog(w);  // no main window yet
  CWinApp app("restorix-offline-help-test");
  MainWindowStandIn main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  app.m_pMainWnd = &main;
  Drive({OfflineSpectralDialog::kHelp, IDCANCEL});
  (void)RunOfflineDehisserDialog(w);
  Drive({OfflineSpectralDialog::kHelp, IDCANCEL});
  (void)ApplyEffectDestructive(w, kFxFftFilter, 0, 0, 0, nullptr);
  app.m_pMainWnd = nullptr;
  EXPECT_EQ(main.commands, (std::vector<int>{57670, 57670}));
}

TEST_F(OfflineDialogs, ZoomAndScrollSteps) {
  OfflineZoomState z;
  z.level = 10;
  OfflineZoomIn(&z);
  EXPECT_EQ(z.level, 11);
  OfflineZoomIn(&z);
  EXPECT_EQ(z.level, 10);
  for (int16_t axis : {1, 2}) {
    OfflineSettings().Freq_lin_vs_log = axis;
    ApplyOfflineZoomLevel(z);
    EXPECT_EQ(OfflineSettings().Zoomx, 1000) << axis;
  }
  z.level = 0;
  ApplyOfflineZoomLevel(z);
  EXPECT_EQ(OfflineSettings().Zoomx, 0);  // 2^0 = 1 counts as no zoom
  OfflineZoomToggle(&z, 10.0f);           // Max
  EXPECT_EQ(z.level, 10);
  OfflineZoomToggle(&z, 0.0f);  // All restores what Max kept
  EXPECT_EQ(z.level, 0);
  EXPECT_FALSE(z.toggled);
  OfflineSettings().Scrollx = 999.95f;
  OfflineScrollBy(0.1f);
  EXPECT_EQ(OfflineSettings().Scrollx, 1000.0f);
  OfflineSettings().Scrollx = 0.05f;
  OfflineScrollBy(-0.1f);
  EXPECT_EQ(OfflineSettings().Scrollx, 0.0f);
}

TEST_F(OfflineDialogs, PreviewReplaysUntilSomethingChanged) {
  ProjektInfo* w = Material();
  struct Seen {
    int runs = 0, replays = 0;
  };
  std::vector<Seen> seen;
  auto look = [&](HWND dlg) {
    auto* d = static_cast<CDSP6_GL*>(CWnd::FromHandle(dlg));
    seen.push_back({d->previewRuns(), d->previewReplays()});
  };
  Drive({}, [&](HWND dlg) {
    for (int id : std::vector<int>{0, CDSP6_GL::kPreview, CDSP6_GL::kPreview, CDSP6_GL::kAnalyseToFilter, CDSP6_GL::kPreview,
                   CDSP6_GL::kLimit, CDSP6_GL::kPreview, CDSP6_GL::kPreview}) {
      if (id) SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), 0);
      if (id == CDSP6_GL::kPreview) look(dlg);
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxFftFilter, 0, 0, 0, nullptr);
  ASSERT_EQ(seen.size(), 5u);
  const int expectedRuns[] = {1, 1, 2, 3, 3};
  const int expectedReplays[] = {0, 1, 1, 1, 2};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].runs, expectedRuns[i]) << i;
    EXPECT_EQ(seen[i].replays, expectedReplays[i]) << i;
  }
}

TEST_F(OfflineDialogs, DehisserOpensWithItsDefaultsAndDehisses) {
  ProjektInfo* w = Material();
  // Hiss over the tone, and on its own in [25000, 40000).
  std::vector<int16_t> noisy = in_;
  uint32_t seed = 1;
  for (size_t i = 0; i < noisy.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const int tone = i >= 25000 && i < 40000 ? 0 : noisy[i] / 4;
    noisy[i] = static_cast<int16_t>(tone + static_cast<int>((seed >> 16) % 401) - 200);
  }
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, noisy.data(), 120000));
  OfflineSpectralSettings opened;
  int32_t openedDrawn = 0, openedIndex = 0;
  Drive({}, [&](HWND dlg) {
    opened = OfflineSettings();
    openedDrawn = OfflineBuffers().drawnSize;
    openedIndex = OfflineBuffers().resolutionIndex;
    if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {
      for (int i = 0; i < 20; ++i) ui::testing::Pump();
      SendMessage(dlg, WM_PAINT, 0, 0);
      EXPECT_EQ(std::system((std::string("import -window root '") + grab + "'").c_str()), 0);
    }
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(ApplyEffectDestructive(w, kFxDehisser, 0, 0, 0, nullptr), 1);
  EXPECT_EQ(opened.Resolution, 2048);
  EXPECT_EQ(opened.absorption, 10.0f);
  EXPECT_EQ(opened.mix, 15.0f);
  EXPECT_EQ(opened.Filter_Precision, 8);
  EXPECT_EQ(opened.inverse, 0);
  // Every value the first opening of a run sets.
  const struct {
    const char* field;
    double value, first;
  } defaults[] = {
      {"Analyse_Precision", double(opened.Analyse_Precision), 1},
      {"Drawmode", double(opened.Drawmode), 1},
      {"Freq_lin_vs_log", double(opened.Freq_lin_vs_log), 1},
      {"dB_lin_vs_log", double(opened.dB_lin_vs_log), 2},
      {"Scrollx", double(opened.Scrollx), 1.0},
      {"Scrolly", double(opened.Scrolly), 500.0},
      {"Zoomy_Filter", double(opened.Zoomy_Filter), 500.0},
      {"Zoomx", double(opened.Zoomx), 1},  // the full span the graph draws with
      {"Zoomy", double(opened.Zoomy), 500},
      {"Notes_vs_kHz", double(opened.Notes_vs_kHz), 1},
      {"Threshold", double(opened.Threshold), -120},
      {"Edit_Mode", double(opened.Edit_Mode), 2},
      {"Max_Range", double(opened.Max_Range), 30},
      {"Min_Range", double(opened.Min_Range), -114},
      {"Channels", double(opened.Channels), 3},
      {"Gitter", double(opened.Gitter), 2},
      {"Number_Figures", double(opened.Number_Figures), 3},
      {"Analyse_Accuracy", double(opened.Analyse_Accuracy), 2},
      {"Anal_Frames", double(opened.Anal_Frames), 1},
      {"Morph_Mode", double(opened.Morph_Mode), 2},
      {"Mode", double(opened.Mode), 1},
      {"smoothIfPossible", double(opened.smoothIfPossible), 0},
      {"drawnSize", double(openedDrawn), 2048},
      {"resolutionIndex", double(openedIndex), 3},
  };
  for (const auto& d : defaults) EXPECT_EQ(d.value, d.first) << d.field;
  const std::vector<int16_t> out = Values(w);
  EXPECT_LT(Db(out, noisy, 28000, 37000), -0.5);  // the hiss went down
  EXPECT_NEAR(Db(out, noisy, 12000, 22000), 0.0, 0.2);  // the tone stayed
  for (size_t i : {0u, 9999u, 50000u}) EXPECT_EQ(out[i], noisy[i]) << i;
  ASSERT_EQ(UndoRangeStep(w), 1);
  EXPECT_EQ(Values(w), noisy);
}

// Files other tools wrote (sox: stereo 32-bit float; ffmpeg: its left
// channel as 16-bit mono), an odd-length range: the dehisser treats both
// on one scale, leaves everything outside the range alone, and its undo
// gives the file's values back exactly.
TEST_F(OfflineDialogs, DehisserOnFilesOfOtherToolsAndItsUndo) {
  auto open = [&](const char* name) -> ProjektInfo* {
    const std::string copy = Folder() + "/" + name;
    std::filesystem::copy_file(RX_SOURCE_DIR + "/effects/tests/data/" + name, copy,
                               std::filesystem::copy_options::overwrite_existing);
    return OpenAudioFile(nullptr, copy, 0, 0, kOpenCheck);
  };
  // Every value of the first sample stream on the 16-bit scale.
  auto values = [](ProjektInfo* p) {
    SampleInfo* t = GetProjektSample(p, 0);
    std::vector<float> v(static_cast<size_t>(t->si_Size));
    VPointer* vp = CreateVPointerAuto(t, 0, 0, __FILE__, __LINE__, 0);
    for (float& x : v) x = ReadVPointerSample16(vp);
    FreeVPointer(vp, __FILE__, __LINE__);
    return v;
  };
  constexpr int64_t kLeft = 2757, kRight = 8270;
  std::vector<float> left[2];
  int i = 0;
  for (const char* name : {"hiss_stereo_float.wav", "hiss_mono16.wav"}) {
    SCOPED_TRACE(name);
    ProjektInfo* p = open(name);
    ASSERT_NE(p, nullptr);
    const int ch = GetProjektSample(p, 0)->si_Channels == 2 ? 2 : 1;
    EXPECT_EQ(ch, i == 0 ? 2 : 1);
    const std::vector<float> before = values(p);
    p->pi_RangeInfo.ri_Left = kLeft;
    p->pi_RangeInfo.ri_Right = kRight;
    Drive({}, [](HWND dlg) {
      SetDlgItemText(dlg, CDSP9_GL::kAbsorptionEdit, "40");
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(ApplyEffectDestructive(p, kFxDehisser, 0, 0, 0, nullptr), 1);
    const std::vector<float> after = values(p);
    ASSERT_EQ(after.size(), before.size());
    double changed = 0;
    for (size_t k = 0; k < after.size(); ++k) {
      const int64_t frame = static_cast<int64_t>(k) / ch;
      if (frame < kLeft || frame >= kRight) ASSERT_EQ(after[k], before[k]) << "frame " << frame;
      else changed = std::max(changed, double(std::fabs(after[k] - before[k])));
    }
    EXPECT_GT(changed, 100.0) << "the hiss went down";
    for (size_t k = 0; k < after.size(); k += ch) left[i].push_back(after[k]);
    ASSERT_EQ(UndoRangeStep(p), 1);
    EXPECT_EQ(values(p), before);
    guard_.reset();
    ++i;
  }
  // The same left channel, dehissed as float and as 16 bit, agrees within
  // the rounding of the 16-bit file.
  ASSERT_EQ(left[0].size(), left[1].size());
  float worst = 0;
  for (size_t k = 0; k < left[0].size(); ++k) worst = std::max(worst, std::fabs(left[0][k] - left[1][k]));
  EXPECT_LT(worst, 4.0f);
}

// The dehisser's run on OK shows its progress ("At Filtering") and Esc
// stops it: answered Cancel twice, the range is as before and no undo step
// is left; without Esc the run goes through to its end.
TEST_F(OfflineDialogs, DehisserRunShowsProgressAndEscStopsIt) {
  struct Sink : ProgressDisplaySink {
    void Start(const ProgressDisplayRecord& r) override { filtering |= r.textId == kFilteringTextId; }
    void Move(int64_t, const ProgressDisplayRecord&, int textId, uint32_t) override {
      if (textId != kFilteringTextId) return;
      if (++moves == 3 && esc != nullptr) esc->presses = 1;
    }
    void End(const ProgressDisplayRecord&) override { ++ends; }
    progresstest::EscBridge* esc = nullptr;
    bool filtering = false;
    int moves = 0, ends = 0;
  };
  for (const bool pressEsc : {false, true}) {
    SCOPED_TRACE(pressEsc);
    ProjektInfo* w = Material();
    const std::vector<int16_t> before = Values(w);
    progresstest::EscBridge esc;
    esc.SetUiThreadToCurrent();
    esc.QueueRequesterAnswer(1);
    esc.QueueRequesterAnswer(1);
    Sink sink;
    if (pressEsc) sink.esc = &esc;
    ProgressDisplaySink* oldSink = SetProgressDisplaySink(&sink);
    platform::UserBridge* oldBridge = platform::SetUserBridge(&esc);
    Drive({IDOK});
    const int done = ApplyEffectDestructive(w, kFxDehisser, 0, 0, 0, nullptr);
    platform::SetUserBridge(oldBridge);
    SetProgressDisplaySink(oldSink);
    guard_.reset();
    EXPECT_TRUE(sink.filtering);
    EXPECT_GE(sink.ends, 1);
    if (pressEsc) {
      EXPECT_EQ(sink.moves, 3) << "the run ends at the step Esc came in";
      EXPECT_EQ(done, 0);
      EXPECT_EQ(Values(w), before) << "a stopped run leaves the range as it was";
      EXPECT_EQ(w->pi_WaveUndoCount, 0);
      ASSERT_FALSE(esc.Questions().empty());
      EXPECT_EQ(esc.Questions().front().text, "Abort the process ?");
    } else {
      EXPECT_GT(sink.moves, 3);
      EXPECT_EQ(done, 1);
      EXPECT_NE(Values(w), before);
      EXPECT_TRUE(esc.Questions().empty());
    }
    EXPECT_EQ(ProcessRunFlag.load(), 1);
  }
}

// The dehisser raises the offline block length to 8192 while it is open and
// gives the old one back however it ends; its "Create Copy" choice reaches
// the undo option word only through OK.
// A later opening keeps the dehisser's resolution of 1024, 2048 or 4096
// points from the last one; any other size opens at 2048.
TEST_F(OfflineDialogs, DehisserReopensAtItsSizesAndAnyOtherAt2048) {
  ProjektInfo* w = Material();
  const struct {
    int32_t saved, opened;
  } cases[] = {{512, 2048}, {1024, 1024}, {2048, 2048}, {4096, 4096}, {8192, 2048}, {1023, 2048}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    DehisserOpenedBefore() = true;
    DehisserSavedBlock() = OfflineSavedBlock{};
    DehisserSavedBlock().settings.Resolution = c.saved;
    int32_t opened = 0;
    Drive({}, [&](HWND dlg) {
      opened = OfflineSettings().Resolution;
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunOfflineDehisserDialog(w), 0);
    EXPECT_EQ(opened, c.opened);
  }
}

// The absorption and reduction faders write their settings as they move,
// and their fields follow.
TEST_F(OfflineDialogs, DehisserFadersWriteAbsorptionAndReduction) {
  ProjektInfo* w = Material();
  const struct {
    int fader, edit, position;
    float OfflineSpectralSettings::*field;
  } moves[] = {
      {CDSP9_GL::kAbsorption, CDSP9_GL::kAbsorptionEdit, 37, &OfflineSpectralSettings::absorption},
      {CDSP9_GL::kAbsorption, CDSP9_GL::kAbsorptionEdit, 3, &OfflineSpectralSettings::absorption},
      {CDSP9_GL::kMix, CDSP9_GL::kMixEdit, 23, &OfflineSpectralSettings::mix},
      {CDSP9_GL::kMix, CDSP9_GL::kMixEdit, 7, &OfflineSpectralSettings::mix},
  };
  std::vector<float> values;
  std::vector<std::string> shown;
  Drive({}, [&](HWND dlg) {
    for (const auto& m : moves) {
      HWND fader = GetDlgItem(dlg, m.fader);
      SendMessage(fader, TBM_SETPOS, TRUE, m.position);
      SendMessage(dlg, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(fader));
      values.push_back(OfflineSettings().*m.field);
      shown.push_back(GetDlgItemString(dlg, m.edit));
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunOfflineDehisserDialog(w), 0);
  ASSERT_EQ(values.size(), std::size(moves));
  for (size_t i = 0; i < std::size(moves); ++i) {
    EXPECT_EQ(values[i], static_cast<float>(moves[i].position)) << i;
    EXPECT_EQ(shown[i], std::to_string(moves[i].position)) << i;
  }
}

// Reset takes the level figure back to 0, in the setting and in its
// field, whatever the field held.
TEST_F(OfflineDialogs, DehisserResetShowsTheLevelFigureZero) {
  ProjektInfo* w = Material();
  std::vector<std::string> shown;
  std::vector<float> figures;
  Drive({}, [&](HWND dlg) {
    for (const char* typed : {"-7", "12"}) {
      SetDlgItemText(dlg, CDSP9_GL::kLevelFigureEdit, typed);
      OfflineSettings().levelFigure = static_cast<float>(std::atoi(typed));
      SendMessage(dlg, WM_COMMAND, CDSP9_GL::kResetFilter, 0);
      shown.push_back(GetDlgItemString(dlg, CDSP9_GL::kLevelFigureEdit));
      figures.push_back(OfflineSettings().levelFigure);
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunOfflineDehisserDialog(w), 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(figures, (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(OfflineDialogs, DehisserBlockLengthAndCopyOption) {
  ProjektInfo* w = Material();
  struct Case {
    int32_t length;
    int end;
    int32_t during;
    bool checked;
    uint32_t bitAfter;
  };
  for (const Case c : {Case{4096, IDOK, 8192, true, kFxOptionDehisser}, Case{4096, IDCANCEL, 8192, true, 0},
                       Case{16384, IDOK, 16384, false, 0}, Case{16384, IDCANCEL, 16384, false, kFxOptionDehisser},
                       Case{8192, IDOK, 8192, false, 0}}) {
    SCOPED_TRACE(testing::Message() << c.length << " " << c.end);
    OfflineBlockLength() = c.length;
    // The bit before: set when the case expects Cancel to keep it.
    EffectUndoOptionBits() = c.end == IDCANCEL && c.bitAfter != 0 ? kFxOptionDehisser | 0x100u : 0x100u;
    int32_t during = 0;
    Drive({}, [&](HWND dlg) {
      during = OfflineBlockLength();
      if (c.length == 4096 && c.end == IDOK) {
        rx::recordedpicture::ExpectRecordedPicture(dlg, "effectui/tests", "offline-dehisser-opened");
        rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", "offline-dehisser-opened");
      }
      const bool was = SendMessage(GetDlgItem(dlg, 302), BM_GETCHECK, 0, 0) == BST_CHECKED;
      if (was != c.checked) SendMessage(GetDlgItem(dlg, 302), BM_SETCHECK, c.checked ? BST_CHECKED : 0, 0);
      // Cancel after a change of the box keeps the word as it was.
      SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(c.end), 0);
    });
    EXPECT_EQ(RunOfflineDehisserDialog(w), c.end == IDOK ? 1 : 0);
    EXPECT_EQ(during, c.during);
    EXPECT_EQ(OfflineBlockLength(), c.length);
    EXPECT_EQ(EffectUndoOptionBits() & kFxOptionDehisser, c.bitAfter);
    EXPECT_EQ(EffectUndoOptionBits() & 0x100u, 0x100u) << "another dialog's bit stays";
  }
  OfflineBlockLength() = kDefaultOfflineBlockLength;
  EffectUndoOptionBits() = 0;
}


// The dehisser's graph sits in its frame (control 507) and paints with the
// dialog; the roll-off command writes the filter curve from the project's
// corner and slope; the .dhf filter presets load from their list and
// through Load, and Delete removes a preset with its curve file.
TEST_F(OfflineDialogs, DehisserGraphRollOffAndFilterPresets) {
  namespace fs = std::filesystem;
  ProjektInfo* w = Material();
  w->pi_RollOffCorner = 1000;
  w->pi_RollOffSlope = -24;
  fs::create_directories(OfflinePresetFolder());
  const std::string preset = OfflinePresetFolder() + "Hiss.dhf";
  {
    std::ofstream ini(preset);
    ini << "[Dehisser]\nAbsorption=33\nMix=7\nBypDehiss=1\n";
    std::ofstream curve(preset + "x", std::ios::binary);
    for (int k = 0; k < 1024; ++k) {
      const float v = 0.5f;
      curve.write(reinterpret_cast<const char*>(&v), 4);
    }
  }
  struct Seen {
    GraphRect rect, frame;
    int paints = 0;
    float flat = 0, high = 0;
    LRESULT entries = 0, entriesAfterDelete = 0;
    float absorption = 0, loaded = 0;
    int16_t bypass = 1;
    bool filesGone = false;
    float reloaded = 0;
  } seen;
  Drive({}, [&](HWND dlg) {
    SendMessage(dlg, WM_PAINT, 0, 0);
    seen.rect = OfflineGraph().graph.layout.workingRect;
    seen.frame = OfflineControlRect(dlg, 507);
    seen.paints = OfflineGraph().paints;
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kRollOff, 0);
    seen.flat = OfflineBuffers().filterStatic[5];
    seen.high = OfflineBuffers().filterStatic[1000];
    HWND list = GetDlgItem(dlg, CDSP9_GL::kFilterList);
    seen.entries = SendMessage(list, CB_GETCOUNT, 0, 0);
    OfflineSettings().bypassDehiss = 1;
    SendMessage(list, CB_SETCURSEL, 1, 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(CDSP9_GL::kFilterList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    seen.absorption = OfflineSettings().absorption;
    seen.loaded = OfflineBuffers().filterStatic[5];
    seen.bypass = OfflineSettings().bypassDehiss;
    // Load through the file dialog, after the roll-off changed the curve.
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kRollOff, 0);
    bridge_->bridge.QueueFileDialogAnswer({preset});
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kLoadFilter, 0);
    seen.reloaded = OfflineBuffers().filterStatic[5];
    SendMessage(list, CB_SETCURSEL, 1, 0);
    bridge_->bridge.QueueRequesterAnswer(0);
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kDeleteFilter, 0);
    seen.filesGone = !fs::exists(preset) && !fs::exists(preset + "x");
    seen.entriesAfterDelete = SendMessage(list, CB_GETCOUNT, 0, 0);
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunOfflineDehisserDialog(w), 0);
  EXPECT_GT(seen.frame.right, seen.frame.left);
  EXPECT_EQ(std::memcmp(&seen.rect, &seen.frame, sizeof seen.rect), 0);
  EXPECT_GT(seen.paints, 0);
  EXPECT_LT(seen.flat, 1.0f);
  EXPECT_LT(seen.high, seen.flat * 1e-3f) << "24 dB per octave far above the corner";
  EXPECT_EQ(seen.entries, 2);  // "not saved" and the preset
  EXPECT_EQ(seen.absorption, 33.0f);
  EXPECT_EQ(seen.loaded, 0.5f);
  EXPECT_EQ(seen.bypass, 0) << "a load always hears the dehisser";
  EXPECT_EQ(seen.reloaded, 0.5f);
  EXPECT_TRUE(seen.filesGone);
  EXPECT_EQ(seen.entriesAfterDelete, 1);
}


// The .dhf list keeps its own entries: the dialog's save and delete do not
// refill it, its next drop-down shows the folder as it is then (and keeps
// the selection). A preset without its curve file is reported and read
// without it (the curve stays); a listed preset gone from the folder is
// reported and nothing is read.
// Save of the dehisser's set-up: a write that fails (the disk full, or
// only half the bytes written) is told to the user and the file saved before stays as
// it was.
TEST_F(OfflineDialogs, DehisserFailedSetupSaveIsToldAndKeepsTheOldFile) {
  namespace fs = std::filesystem;
  ProjektInfo* w = Material();
  fs::create_directories(OfflinePresetFolder());
  const std::string path = OfflinePresetFolder() + "Kept.deh";
  auto lastMessage = [this] {
    std::string text;
    for (const auto& q : bridge_->bridge.Questions())
      if (q.kind == platform::ScriptedUserBridge::Asked::kMessageBox) text = q.text;
    return text;
  };
  auto bytes = [&] {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  std::string saved, goodMessage;
  std::vector<std::string> kept, messages;
  Drive({}, [&](HWND dlg) {
    OfflineSettings().absorption = 12.0f;
    bridge_->bridge.QueueFileDialogAnswer({path});
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kSave, 0);
    saved = bytes();
    goodMessage = lastMessage();
    for (bool shortWrite : {false, true}) {
      bridge_->bridge.ClearQuestions();
      OfflineSettings().absorption = shortWrite ? 41.0f : 40.0f;
      {
        platform::ScopedWriteFault fault(0, shortWrite);
        bridge_->bridge.QueueFileDialogAnswer({path});
        SendMessage(dlg, WM_COMMAND, CDSP9_GL::kSave, 0);
      }
      messages.push_back(lastMessage());
      kept.push_back(bytes());
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunOfflineDehisserDialog(w), 0);
  // The saved file would be offered in the preset list of every dehisser
  // test after this one in the same process.
  fs::remove(path);
  ASSERT_NE(saved.find("Absorption=12"), std::string::npos) << saved;
  EXPECT_EQ(goodMessage, "");
  for (size_t i = 0; i < kept.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(messages[i], "Error occurred while writing data!");
    EXPECT_EQ(kept[i], saved);
  }
}

TEST_F(OfflineDialogs, DehisserFilterListFillsItselfAndMissingFilesAreReported) {
  namespace fs = std::filesystem;
  ProjektInfo* w = Material();
  fs::create_directories(OfflinePresetFolder());
  const std::string noCurve = OfflinePresetFolder() + "NoCurve.dhf";
  const std::string gone = OfflinePresetFolder() + "Gone.dhf";
  const std::string later = OfflinePresetFolder() + "Later.dhf";
  std::ofstream(noCurve) << "[Dehisser]\nAbsorption=44\nMix=5\n";
  std::ofstream(gone) << "[Dehisser]\nAbsorption=55\n";
  const std::string oneLetter = OfflinePresetFolder() + "Q.dhf";
  std::ofstream(oneLetter) << "[Dehisser]\nAbsorption=33\n";
  fs::remove(noCurve + "x");
  fs::remove(later);
  fs::remove(later + "x");
  struct Seen {
    LRESULT opened = 0, afterSave = 0, afterDropDown = 0;
    std::string keptSelection;
    float absorption = 0, curve = 0;
    std::string noCurveMessage;
    float absorptionAfterGone = 0;
    std::string goneMessage;
    float absorptionOfOneLetter = 0;
  } seen;
  auto text = [](HWND list) {
    char t[260] = {};
    const LRESULT at = SendMessage(list, CB_GETCURSEL, 0, 0);
    if (at >= 0) SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(t));
    return std::string(t);
  };
  auto select = [](HWND dlg, HWND list, const char* name) {
    const LRESULT at = SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(CDSP9_GL::kFilterList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  };
  auto lastMessage = [this] {
    for (const auto& q : bridge_->bridge.Questions())
      if (q.kind == platform::ScriptedUserBridge::Asked::kMessageBox) return q.text;
    return std::string();
  };
  Drive({}, [&](HWND dlg) {
    HWND list = GetDlgItem(dlg, CDSP9_GL::kFilterList);
    seen.opened = SendMessage(list, CB_GETCOUNT, 0, 0);
    // A preset without its curve file.
    std::fill(OfflineBuffers().filterStatic, OfflineBuffers().filterStatic + 1024, 0.75f);
    bridge_->bridge.ClearQuestions();
    select(dlg, list, "NoCurve");
    seen.absorption = OfflineSettings().absorption;
    seen.curve = OfflineBuffers().filterStatic[10];
    seen.noCurveMessage = lastMessage();
    // Saved through the dialog: the list does not change until it drops down.
    bridge_->bridge.QueueFileDialogAnswer({later});
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kSaveFilterButton, 0);
    seen.afterSave = SendMessage(list, CB_GETCOUNT, 0, 0);
    SendMessage(list, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessage(list, CB_SHOWDROPDOWN, FALSE, 0);
    seen.afterDropDown = SendMessage(list, CB_GETCOUNT, 0, 0);
    seen.keptSelection = text(list);
    // A listed preset deleted behind the dialog's back.
    fs::remove(gone);
    bridge_->bridge.ClearQuestions();
    select(dlg, list, "Gone");
    seen.absorptionAfterGone = OfflineSettings().absorption;
    seen.goneMessage = lastMessage();
    // A name of one letter is a preset like any other.
    select(dlg, list, "Q");
    seen.absorptionOfOneLetter = OfflineSettings().absorption;
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunOfflineDehisserDialog(w), 0);
  EXPECT_GE(seen.opened, 3);  // "not saved", NoCurve, Gone
  EXPECT_EQ(seen.absorption, 44.0f);
  EXPECT_EQ(seen.curve, 0.75f) << "no curve file: the curve stays";
  EXPECT_NE(seen.noCurveMessage.find("NoCurve.dhfx"), std::string::npos) << seen.noCurveMessage;
  EXPECT_NE(seen.noCurveMessage.find("does not exist"), std::string::npos) << seen.noCurveMessage;
  EXPECT_EQ(seen.afterSave, seen.opened);
  EXPECT_EQ(seen.afterDropDown, seen.opened + 1);
  EXPECT_EQ(seen.keptSelection, "NoCurve");
  EXPECT_EQ(seen.absorptionAfterGone, 44.0f) << "nothing read";
  EXPECT_NE(seen.goneMessage.find("Gone.dhf"), std::string::npos) << seen.goneMessage;
  EXPECT_EQ(seen.absorptionOfOneLetter, 33.0f);
  EXPECT_TRUE(fs::exists(later) && fs::exists(later + "x"));
  for (const std::string& f : {noCurve, later, later + "x", oneLetter, oneLetter + "x"}) fs::remove(f);
}

// Each of the three resolution buttons re-analyses at its size: the graph
// maps that size's bins and the roll-off shapes all of them, up to the
// highest, whichever size the dialog opened with.
TEST_F(OfflineDialogs, DehisserResolutionButtonsReachTheGraphAndTheRollOff) {
  ProjektInfo* w = Material();
  w->pi_RollOffCorner = 1000;
  w->pi_RollOffSlope = -24;
  struct Case {
    int button;
    int32_t size;
  };
  const std::vector<Case> cases = {{CDSP9_GL::kFine, 4096}, {CDSP9_GL::kLow, 1024}, {CDSP9_GL::kMedium, 2048},
                                   {CDSP9_GL::kLow, 1024}};
  struct Seen {
    int32_t allocated = 0, mapped = 0;
    float lastBin = 0, low = 0, top = 0;
  };
  std::vector<Seen> seen;
  Drive({}, [&](HWND dlg) {
    for (const Case& c : cases) {
      SendMessage(dlg, WM_COMMAND, c.button, 0);
      SendMessage(dlg, WM_PAINT, 0, 0);
      Seen s;
      s.allocated = OfflineBuffers().allocatedSize;
      s.mapped = OfflineGraph().graph.filterView.Resolution;
      s.lastBin = OfflineGraph().graph.mapping.lastBin;
      SendMessage(dlg, WM_COMMAND, CDSP9_GL::kRollOff, 0);
      s.low = OfflineBuffers().filterStatic[2];
      s.top = OfflineBuffers().filterStatic[c.size / 2 - 1];
      seen.push_back(s);
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunOfflineDehisserDialog(w), 0);
  ASSERT_EQ(seen.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].size);
    EXPECT_EQ(seen[i].allocated, cases[i].size);
    EXPECT_EQ(seen[i].mapped, cases[i].size) << "the graph maps the analysed size";
    EXPECT_LE(seen[i].lastBin, cases[i].size / 2 + 1.0f);
    EXPECT_GT(seen[i].lastBin, cases[i].size / 2 - 2.0f);
    EXPECT_LT(seen[i].top, seen[i].low * 1e-3f) << "the highest bin lies far above the corner";
  }
}

// A stroke with the mouse across the FFT filter's graph, along the row of
// 0 dB, sets the bins under it to 1 and leaves the others; the filter then
// applies what was drawn.
TEST_F(OfflineDialogs, FilterCurveDrawnWithTheMouse) {
  ProjektInfo* w = Material();
  int first = 0, last = 0;
  float inside = 0, outside = 0, before = 0;
  int paints = 0;
  Drive({CDSP6_GL::kReset}, [&](HWND dlg) {
    SendMessage(dlg, WM_PAINT, 0, 0);
    paints = OfflineGraph().paints;
    OfflineBuffers().filterStatic[0] = 0.0f;
    float* f = OfflineBuffers().filterStatic;
    std::fill(f, f + 1024, 0.25f);
    SpectrumGraph& g = OfflineGraph().graph;
    const GraphRect r = g.layout.workingRect;
    // The 0 dB row in the dialog's coordinates (a paint leaves the
    // mapping in its bitmap's).
    ComputeOfflineGraphMapping();
    g.ComputeGainAxis(nullptr);
    const int zero = static_cast<int>(g.mapping.zeroGainY + 0.5f);
    const int xa = r.left + 40, xb = r.left + 140;
    first = static_cast<int>(g.BinAtOffset(45.0f));
    last = static_cast<int>(g.BinAtOffset(135.0f));
    before = f[first];
    SendMessage(dlg, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(xa, zero));
    for (int x = xa + 10; x <= xb; x += 10) SendMessage(dlg, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, zero));
    SendMessage(dlg, WM_LBUTTONUP, 0, MAKELPARAM(xb, zero));
    inside = f[(first + last) / 2];
    outside = f[static_cast<int>(g.BinAtOffset(300.0f))];
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(ApplyEffectDestructive(w, kFxFftFilter, 0, 0, 0, nullptr), 1);
  EXPECT_GT(paints, 0);
  EXPECT_EQ(before, 0.25f);
  EXPECT_NEAR(20 * std::log10(inside), 0.0f, 0.6f);
  EXPECT_EQ(outside, 0.25f);
  // The tone (bin about 18 of 2048 at 0.05 rad per sample) lies under the
  // stroke when it is drawn across it, else 12 dB down.
  const bool toneUnder = first <= 18 && last >= 18;
  EXPECT_NEAR(Db(Values(w), in_, 15000, 45000), toneUnder ? 0.0 : -12.0, 0.7);
}


// The dehisser's commands of its hidden controls, as the dialog takes them.
TEST_F(OfflineDialogs, DehisserCommandsOfItsHiddenControls) {
  // Stereo: the test buttons choose a channel or the mono mix of two.
  ProjektInfo* w = Wave("stereo", 60000, 44100, 16, kSiRam, 2);
  ASSERT_NE(w, nullptr);
  std::vector<int16_t> tone(60000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(8000 * std::sin(0.05 * i));
  for (int c = 0; c < 2; ++c) ASSERT_TRUE(WriteSampleValues(GetProjektSample(w, c), 0, tone.data(), 120000)) << c;
  w->pi_RangeInfo.ri_Left = 10000;
  w->pi_RangeInfo.ri_Right = 50000;
  struct Seen {
    int16_t editAfterNormal = 0;
    int32_t precisionAfterNormal = 0;
    int16_t zoomx[3] = {};
    int16_t bypassFilter = 0;
    bool resetFlat = false, resetOut = false;
    int16_t labels = 0, notesChosen = 0;
  } seen;
  // Every test button: the input it feeds the test, the channel it keeps
  // (the play button takes the one chosen before) and the channels played.
  struct TestButton {
    int id;
    int32_t input, channel;
    int channelsPlayed;
    int32_t seenInput = -1, seenChannel = -1;
    int seenChannels = 0;
    bool played = false;
  };
  TestButton buttons[] = {{CDSP9_GL::kTestLeft, 0, 0, 1},
                          {CDSP9_GL::kTestRight, 0, 1, 1},
                          {OfflineSpectralDialog::kPlayStop, 2, 1, 2},
                          {CDSP9_GL::kTestMono, 1, 1, 1},
                          {CDSP9_GL::kTestLeft, 0, 0, 1},
                          {OfflineSpectralDialog::kPlayStop, 2, 0, 2}};
  Drive({}, [&](HWND dlg) {
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kNormal, 0);
    seen.editAfterNormal = OfflineSettings().Edit_Mode;
    seen.precisionAfterNormal = OfflineSettings().Filter_Precision;
    // The range presets reach the frequency view at the next paint.
    int k = 0;
    for (int id : {CDSP9_GL::kRangeFull, CDSP9_GL::kRangeBass, CDSP9_GL::kRangeWithoutBass}) {
      SendMessage(dlg, WM_COMMAND, id, 0);
      seen.zoomx[k++] = OfflineSettings().Zoomx;
    }
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kBypassFilter, 0);
    seen.bypassFilter = OfflineSettings().bypassFilter;
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kRollOff, 0);
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kResetFilter, 0);
    const OfflineSpectralBuffers& b = OfflineBuffers();
    seen.resetFlat = std::all_of(b.filterStatic, b.filterStatic + 1024, [](float v) { return v == 1.0f; });
    seen.resetOut = std::equal(b.outStatic, b.outStatic + 1024, b.inStatic);
    for (TestButton& t : buttons) {
      SendMessage(dlg, WM_COMMAND, t.id, 0);
      t.played = Playback().playing.load() != 0;
      t.seenInput = OfflineTestState().inputChoice;
      t.seenChannel = OfflineTestState().testChannel;
      t.seenChannels = OutputUnits()[0].channels;
      SendMessage(dlg, WM_COMMAND, t.id, 0);  // a second press stops it
    }
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kNoteLabels, 0);
    seen.labels = OfflineSettings().Notes_vs_kHz;
    seen.notesChosen = OfflineBuffers().notesChosen;
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunOfflineDehisserDialog(w), 0);
  EXPECT_EQ(seen.editAfterNormal, 1) << "Normal shows the spectrum alone";
  EXPECT_EQ(seen.precisionAfterNormal, 8);
  EXPECT_EQ(seen.zoomx[0], 1);
  EXPECT_EQ(seen.zoomx[1], 69);
  EXPECT_EQ(seen.zoomx[2], 26);
  EXPECT_EQ(seen.bypassFilter, 1);
  EXPECT_TRUE(seen.resetFlat);
  EXPECT_TRUE(seen.resetOut);
  for (const TestButton& t : buttons) {
    SCOPED_TRACE(::testing::Message() << "button " << t.id << " after " << (&t - buttons) << " presses");
    EXPECT_TRUE(t.played);
    EXPECT_EQ(t.seenInput, t.input);
    EXPECT_EQ(t.seenChannel, t.channel);
    EXPECT_EQ(t.seenChannels, t.channelsPlayed);
  }
  EXPECT_EQ(seen.labels, 2);
  EXPECT_EQ(seen.notesChosen, 1);
  EXPECT_EQ(Playback().playing.load(), 0);
}

// The dehisser's view controls: the smooth option chooses the overlap by
// the device buffer, a range preset fixes the frequency view until the
// user zooms or scrolls, the scroll bars write their settings through the
// inverted positions, and note names exist on the logarithmic axis only,
// coming back there when they were chosen.
// The frequency bar stands where the view's scroll value puts it once the
// dialog painted after each command that moves the view or changes its
// axis (a range preset takes effect at the paint).
TEST_F(OfflineDialogs, DehisserFrequencyBarFollowsTheViewAfterEachCommand) {
  ProjektInfo* w = Material();
  std::vector<std::string> wrong;
  Drive({}, [&](HWND dlg) {
    HWND bar = GetDlgItem(dlg, CDSP9_GL::kXScroll);
    ASSERT_NE(bar, nullptr);
    const struct {
      const char* what;
      int command;
    } steps[] = {{"bass range", CDSP9_GL::kRangeBass}, {"zoom in", CDSP9_GL::kZoomIn},
                 {"zoom in again", CDSP9_GL::kZoomIn}, {"linear axis", CDSP9_GL::kFreqLin},
                 {"zoom out", CDSP9_GL::kZoomOut},     {"logarithmic axis", CDSP9_GL::kFreqLog}};
    for (const auto& step : steps) {
      SendMessage(dlg, WM_COMMAND, step.command, 0);
      SendMessage(dlg, WM_PAINT, 0, 0);
      const int want = 10000 - static_cast<int>((1000.0f - OfflineSettings().Scrollx) * 10.0f);
      const int shown = GetScrollPos(bar, SB_CTL);
      if (shown != want)
        wrong.push_back(std::string(step.what) + ": " + std::to_string(shown) + ", not " + std::to_string(want));
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunOfflineDehisserDialog(w), 0);
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST_F(OfflineDialogs, DehisserSmoothOptionRangeZoomAndScrollBars) {
  ProjektInfo* w = Material();
  struct SmoothCase {
    int32_t buffer;
    bool checked;
    int32_t precision;
    int16_t flag;
  };
  const SmoothCase smooth[] = {{16000, true, 8, 1}, {15999, true, 3, 1}, {16384, false, 3, 0}};
  struct Seen {
    int32_t precision[3] = {};
    int16_t flag[3] = {};
    bool boxShows[3] = {};
    int16_t zoomPreset = 0, zoomAfterIn = 0, rangeAfterIn = -1;
    float scrollPreset = 0, scrollAfterBar = 0;
    int16_t zoomy = 0;
    float filterZoom = 0;
    float level = 0;
    std::string levelText;
    bool notesOnLinear = true, notesOnLog = false;
    int16_t labelsOnLinear = 0, labelsBackOnLog = 0;
  } seen;
  Drive({}, [&](HWND dlg) {
    HWND box = GetDlgItem(dlg, CDSP9_GL::kSmoothOption);
    ASSERT_NE(box, nullptr);
    for (int k = 0; k < 3; ++k) {
      SetPlayBufferSize(smooth[k].buffer);
      // Each case clicks: off first when on, then on when wanted.
      if (SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED) SendMessage(box, BM_CLICK, 0, 0);
      if (smooth[k].checked) SendMessage(box, BM_CLICK, 0, 0);
      seen.precision[k] = OfflineSettings().Filter_Precision;
      seen.flag[k] = OfflineSettings().smoothIfPossible;
      SendMessage(dlg, WM_PAINT, 0, 0);
      seen.boxShows[k] = SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    SetPlayBufferSize(0);
    // "Bass" fixes the view at every paint; zooming in leaves it.
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kRangeBass, 0);
    SendMessage(dlg, WM_PAINT, 0, 0);
    seen.zoomPreset = OfflineSettings().Zoomx;
    seen.scrollPreset = OfflineSettings().Scrollx;
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kZoomIn, 0);
    SendMessage(dlg, WM_PAINT, 0, 0);
    seen.zoomAfterIn = OfflineSettings().Zoomx;
    seen.rangeAfterIn = static_cast<int16_t>(OfflineSettings().range);
    // The bars: one line of the frequency scroll, a page of each zoom, the
    // level figure's thumb.
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kRangeFull, 0);
    SendMessage(dlg, WM_PAINT, 0, 0);  // Scrollx 1.0: the bar at 9990
    SendMessage(dlg, WM_HSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(GetDlgItem(dlg, CDSP9_GL::kXScroll)));
    SendMessage(dlg, WM_PAINT, 0, 0);
    seen.scrollAfterBar = OfflineSettings().Scrollx;
    SendMessage(dlg, WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(GetDlgItem(dlg, CDSP9_GL::kYZoom)));
    seen.zoomy = OfflineSettings().Zoomy;
    SendMessage(dlg, WM_VSCROLL, SB_PAGEUP, reinterpret_cast<LPARAM>(GetDlgItem(dlg, CDSP9_GL::kYFilterZoom)));
    seen.filterZoom = OfflineSettings().Zoomy_Filter;
    SendMessage(dlg, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10),
                reinterpret_cast<LPARAM>(GetDlgItem(dlg, CDSP9_GL::kLevelBar)));
    seen.level = OfflineSettings().levelFigure;
    seen.levelText = GetDlgItemString(dlg, CDSP9_GL::kLevelFigureEdit);
    // Note names: off on the linear axis, chosen on the logarithmic one,
    // dropped by the linear axis and back with the logarithmic one.
    HWND notes = GetDlgItem(dlg, CDSP9_GL::kNoteLabels);
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kFreqLin, 0);
    seen.notesOnLinear = IsWindowEnabled(notes) != 0;
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kFreqLog, 0);
    seen.notesOnLog = IsWindowEnabled(notes) != 0;
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kNoteLabels, 0);
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kFreqLin, 0);
    seen.labelsOnLinear = OfflineSettings().Notes_vs_kHz;
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kFreqLog, 0);
    seen.labelsBackOnLog = OfflineSettings().Notes_vs_kHz;
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunOfflineDehisserDialog(w), 0);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(smooth[k].buffer);
    EXPECT_EQ(seen.precision[k], smooth[k].precision);
    EXPECT_EQ(seen.flag[k], smooth[k].flag);
    EXPECT_EQ(seen.boxShows[k], smooth[k].checked) << "the paint shows the option";
  }
  EXPECT_EQ(seen.zoomPreset, 69);
  EXPECT_EQ(seen.scrollPreset, 4.0f);
  EXPECT_EQ(seen.rangeAfterIn, 0);
  EXPECT_EQ(seen.zoomAfterIn, 100) << "one step in on the linear axis";
  EXPECT_NEAR(seen.scrollAfterBar, 1.1f, 1e-4f) << "a line down moves the view a tenth up";
  EXPECT_EQ(seen.zoomy, 510);
  EXPECT_EQ(seen.filterZoom, 490.0f);
  EXPECT_EQ(seen.level, 10.0f);
  EXPECT_EQ(seen.levelText, "10");
  EXPECT_FALSE(seen.notesOnLinear);
  EXPECT_TRUE(seen.notesOnLog);
  EXPECT_EQ(seen.labelsOnLinear, 1);
  EXPECT_EQ(seen.labelsBackOnLog, 2);
}

// The real-time test with the device on a thread of its own: the device
// completes buffers as it plays and hands them to the user-interface
// thread, which refills them through the dehisser while the user moves the
// absorption fader; Cancel stops the play before it frees the buffers the
// fill reads. Under the sanitizers a fill that read freed curves would
// show here.
class OfflineTestPlay : public OfflineDialogs {
 protected:
  void SetUp() override {
    OfflineDialogs::SetUp();
    transport_.SetUp();
    Fills().store(0);
    Loudest().store(0);
    SetUnitFillRoutine(34, [](AudioOutUnit* unit, uint8_t* block, int bytes) {
      return Heard(OfflineDehissTestHook(unit, block, bytes), block, bytes);
    });
    SetUnitFillRoutine(30, [](AudioOutUnit* unit, uint8_t* block, int bytes) {
      return Heard(FillFftFilterTestBuffer(unit, block, bytes), block, bytes);
    });
  }
  // What the device was given: counted, and its loudest value kept.
  static int Heard(int r, const uint8_t* block, int bytes) {
    ++Fills();
    for (int i = 0; i + 1 < bytes; i += 2) {
      const int v = std::abs(static_cast<int16_t>(block[i] | (block[i + 1] << 8)));
      if (v > Loudest().load()) Loudest().store(v);
    }
    return r;
  }
  // Test pressed in the dialog, until the device took `fills` buffers.
  void PressTestAndListen(HWND dlg, int playStop, int fills) {
    SendMessage(dlg, WM_COMMAND, playStop, 0);
    StartDevice();
    for (int i = 0; i < 4000 && Fills().load() < fills; ++i) {
      DispatchPlaybackMessages();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  void TearDown() override {
    StopDevice();
    guard_.reset();
    (void)StopPlayback(0x1);
    transport_.TearDown();
    InstallOfflineSpectralFills();
    OfflineDialogs::TearDown();
  }
  // The device plays on its own thread until StopDevice.
  void StartDevice() {
    running_ = true;
    device_ = std::thread([this] {
      while (running_.load()) {
        transport_.Clock().Advance(256);
        ++steps_;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  void StopDevice() {
    running_ = false;
    if (device_.joinable()) device_.join();
  }
  static std::atomic<int>& Fills() {
    static std::atomic<int> n{0};
    return n;
  }
  static std::atomic<int>& Loudest() {
    static std::atomic<int> n{0};
    return n;
  }
  playtest::NullTransport transport_;
  std::thread device_;
  std::atomic<bool> running_{false};
  std::atomic<int> steps_{0};
};

TEST_F(OfflineTestPlay, DehisserTestRefillsWhileTheDevicePlaysAndTheFaderMoves) {
  ProjektInfo* w = Material();
  bool playing = false, stoppedAtCancel = false;
  int fillsAtCancel = 0;
  Drive({}, [&](HWND dlg) {
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kPlayStop, 0);
    playing = Playback().playing.load() != 0;
    StartDevice();
    HWND fader = GetDlgItem(dlg, CDSP9_GL::kAbsorption);
    for (int i = 0; i < 4000 && Fills().load() < 24; ++i) {
      // What the main window does with the device's notices.
      DispatchPlaybackMessages();
      SendMessage(fader, TBM_SETPOS, TRUE, 1 + (i * 7) % 100);
      SendMessage(dlg, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(fader));
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    fillsAtCancel = Fills().load();
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    stoppedAtCancel = Playback().playing.load() == 0;
  });
  EXPECT_EQ(RunOfflineDehisserDialog(w), 0);
  const int steps = steps_.load();
  for (int i = 0; i < 50; ++i) DispatchPlaybackMessages();
  const int after = Fills().load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (int i = 0; i < 50; ++i) DispatchPlaybackMessages();
  StopDevice();
  EXPECT_TRUE(playing);
  EXPECT_GE(fillsAtCancel, 24);
  EXPECT_GT(steps, 24);
  EXPECT_GT(Loudest().load(), 1000) << "the test plays the material";
  EXPECT_TRUE(stoppedAtCancel);
  EXPECT_EQ(OfflineBuffers().allocated, 0);
  EXPECT_EQ(Fills().load(), after) << "no fill after the stop";
  EXPECT_EQ(Values(w), in_) << "the test changes no audio";
}

// A new FFT size while the test plays: the buffers the device's refill
// reads are laid out anew only after the test stopped, and the test goes
// on at the new size.
TEST_F(OfflineTestPlay, DehisserSizeChangesWhileTheTestPlays) {
  ProjektInfo* w = Material();
  bool playingAfter = false;
  int fillsAfterChanges = 0;
  int32_t sizeAfter = 0;
  Drive({}, [&](HWND dlg) {
    SendMessage(dlg, WM_COMMAND, CDSP9_GL::kPlayStop, 0);
    StartDevice();
    const int ids[] = {CDSP9_GL::kFine, CDSP9_GL::kLow, CDSP9_GL::kMedium};
    for (int i = 0; i < 60; ++i) {
      DispatchPlaybackMessages();
      SendMessage(dlg, WM_COMMAND, ids[i % 3], 0);
      std::this_thread::sleep_for(std::chrono::microseconds(700));
    }
    const int before = Fills().load();
    for (int i = 0; i < 4000 && Fills().load() < before + 8; ++i) {
      DispatchPlaybackMessages();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    fillsAfterChanges = Fills().load() - before;
    playingAfter = Playback().playing.load() != 0;
    sizeAfter = OfflineBuffers().allocatedSize;
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunOfflineDehisserDialog(w), 0);
  StopDevice();
  EXPECT_TRUE(playingAfter);
  EXPECT_GE(fillsAfterChanges, 8);
  EXPECT_EQ(sizeAfter, 2048);  // the last choice: Normal
  EXPECT_GT(Loudest().load(), 1000);
  EXPECT_EQ(Values(w), in_);
}

// The test of an arrangement or a wave view of one: their own records hold
// no audio, so the test plays the processed range of the file the analysis
// measures (the filter pulled down 6 dB, the dehisser as it opens), and
// the file's marked range is its own again once the test stopped.
TEST_F(OfflineTestPlay, ArrangementsAndWaveViewsTestTheirFilesRange) {
  ProjektInfo* w = Material();
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(w, false);
  ASSERT_NE(view, nullptr);
  view->pi_RangeInfo.ri_Left = 10000;
  view->pi_RangeInfo.ri_Right = 50000;
  ProjektInfo* arr = Arrangement("arrangement", 1, 44100, 60000);
  ASSERT_NE(arr, nullptr);
  PlayListEntry* o = projecttest::PlaceObject(GetProjektSample(arr, 0), w, 5000, 45000, 10000);
  ASSERT_NE(o, nullptr);
  o->ple_Flags |= kObjectSelected;
  w->pi_RangeInfo.ri_Left = 100;
  w->pi_RangeInfo.ri_Right = 200;  // the file's own range is not what is tested
  struct Case {
    const char* what;
    ProjektInfo* project;
    bool filter;
    int low, high;  // the loudest value the device is given
  };
  for (const Case c : {Case{"view, filter", view, true, 4000, 6500}, Case{"view, dehisser", view, false, 5000, 12000},
                       Case{"arrangement, filter", arr, true, 4000, 6500},
                       Case{"arrangement, dehisser", arr, false, 5000, 12000}}) {
    SCOPED_TRACE(c.what);
    Fills().store(0);
    Loudest().store(0);
    const RangeInfo before = w->pi_RangeInfo;
    bool playing = false;
    Drive({}, [&](HWND dlg) {
      if (c.filter) {
        SendMessage(dlg, WM_COMMAND, CDSP6_GL::kReset, 0);
        HWND fader = GetDlgItem(dlg, CDSP6_GL::kVolumeFader);
        SendMessage(fader, TBM_SETPOS, TRUE, 34);
        SendMessage(dlg, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(fader));
      }
      PressTestAndListen(dlg, c.filter ? CDSP6_GL::kPlayStop : CDSP9_GL::kPlayStop, 40);
      playing = Playback().playing.load() != 0;
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(c.filter ? RunOfflineFftFilterDialog(c.project) : RunOfflineDehisserDialog(c.project), 0);
    StopDevice();
    EXPECT_TRUE(playing);
    EXPECT_GE(Fills().load(), 40);
    EXPECT_GT(Loudest().load(), c.low) << "the test plays the processed tone, not silence";
    EXPECT_LT(Loudest().load(), c.high);
    EXPECT_EQ(w->pi_RangeInfo.ri_Left, before.ri_Left);
    EXPECT_EQ(w->pi_RangeInfo.ri_Right, before.ri_Right);
  }
  EXPECT_EQ(Values(w), in_) << "the test changes no audio";
}

// The play toggle of the tests: Play / Stop starts the test, a second
// press stops it, a third starts it again; OK while it plays stops it
// before the dialog closes (and the range is then processed). In the
// filter dialog with the direct morph "Analyse All" is usable only while
// nothing plays.
TEST_F(OfflineTestPlay, PlayStopTogglesAndOkStopsThePlayFirst) {
  ProjektInfo* w = Material();
  std::vector<bool> dehisser, analyseAll;
  bool stoppedByOk = false;
  Drive({}, [&](HWND dlg) {
    for (int i = 0; i < 3; ++i) {
      SendMessage(dlg, WM_COMMAND, CDSP9_GL::kPlayStop, 0);
      dehisser.push_back(Playback().playing.load() != 0);
    }
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
    stoppedByOk = Playback().playing.load() == 0;
  });
  EXPECT_EQ(RunOfflineDehisserDialog(w), 1);
  EXPECT_EQ(dehisser, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(stoppedByOk);

  Drive({}, [&](HWND dlg) {
    OfflineSettings().Morph_Mode = 1;
    for (int i = 0; i < 2; ++i) {
      SendMessage(dlg, WM_COMMAND, CDSP6_GL::kPlayStop, 0);
      analyseAll.push_back(IsWindowEnabled(GetDlgItem(dlg, CDSP6_GL::kAnalyseAll)));
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  (void)ApplyEffectDestructive(w, kFxFftFilter, 0, 0, 0, nullptr);
  EXPECT_EQ(analyseAll, (std::vector<bool>{false, true}));
}


// The dehisser's typed fields at and beyond their bounds, as a user types
// them: what each value becomes where it is kept, and what the dialog shows
// for it when it opens again. The mix is a reduction of 0 to 30 dB; the
// roll-off corner lies within 20 to 2000 Hz, read from at most nine
// characters; a slope of 0 or above is kept as -1 (the steepest falling
// edge is -200); the level figure is read from at most fourteen characters
// and kept within -40 to 20 dB.
TEST_F(OfflineDialogs, DehisserTypedFieldsAtAndBeyondTheirBounds) {
  ProjektInfo* w = Material();
  enum Field { kMix, kAbsorption, kCorner, kSlope, kLevel };
  struct Case {
    Field field;
    const char* typed;
    long kept;          // the value where the field keeps it
    const char* shown;  // the edit's text at the next opening
  };
  const std::vector<Case> cases = {
      {kMix, "0", 0, "0"},          {kMix, "30", 30, "30"},        {kMix, "31", 30, "30"},
      {kMix, "-1", 0, "0"},         {kMix, "15", 15, "15"},        {kMix, "loud", 0, "0"},
      {kMix, "000000000000000030", 0, "0"},
      {kAbsorption, "100", 100, "100"}, {kAbsorption, "101", 100, "100"}, {kAbsorption, "1", 1, "1"},
      {kAbsorption, "0", 1, "1"},   {kAbsorption, "2", 2, "2"},    {kAbsorption, "99", 99, "99"},
      // Nine characters are read: the tenth is cut.
      {kAbsorption, "000000050", 50, "50"}, {kAbsorption, "0000000050", 5, "5"},
      {kCorner, "20", 20, "20"},    {kCorner, "19", 20, "20"},     {kCorner, "2000", 2000, "2000"},
      {kCorner, "2001", 2000, "2000"}, {kCorner, "0", 20, "20"},   {kCorner, "Hz", 20, "20"},
      {kCorner, "0000000001500", 20, "20"}, {kCorner, "000001500", 1500, "1500"},
      {kSlope, "0", -1, "-1"},      {kSlope, "5", -1, "-1"},       {kSlope, "-1", -1, "-1"},
      {kSlope, "-200", -200, "-200"}, {kSlope, "-201", -200, "-200"}, {kSlope, "steep", -1, "-1"},
      {kSlope, "-0000000000050", -50, "-50"},
      {kLevel, "-40", -40, "-40"},  {kLevel, "-41", -40, "-40"},   {kLevel, "20", 20, "20"},
      {kLevel, "21", 20, "20"},     {kLevel, "0", 0, "0"},         {kLevel, "-0000000000012", -12, "-12"},
      {kLevel, "-00000000000012", -1, "-1"},  // the fifteenth character is not read
  };
  auto editOf = [](Field f) {
    switch (f) {
      case kMix: return CDSP9_GL::kMixEdit;
      case kAbsorption: return CDSP9_GL::kAbsorptionEdit;
      case kCorner: return CDSP9_GL::kCornerEdit;
      case kSlope: return CDSP9_GL::kSlopeEdit;
      default: return CDSP9_GL::kLevelFigureEdit;
    }
  };
  auto kept = [w](Field f) -> long {
    const OfflineSpectralSettings& s = OfflineSettings();
    switch (f) {
      case kMix: return std::lround(s.mix);
      case kAbsorption: return std::lround(s.absorption);
      case kCorner: return w->pi_RollOffCorner;
      case kSlope: return w->pi_RollOffSlope;
      default: return std::lround(s.levelFigure);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in field " + std::to_string(static_cast<int>(c.field)));
    long seen = 99999;
    Drive({}, [&](HWND dlg) {
      SetDlgItemText(dlg, editOf(c.field), c.typed);
      seen = kept(c.field);
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    (void)ApplyEffectDestructive(w, kFxDehisser, 0, 0, 0, nullptr);
    guard_.reset();
    EXPECT_EQ(seen, c.kept) << "kept";
    std::string shown;
    Drive({}, [&](HWND dlg) {
      char text[64] = {};
      GetDlgItemText(dlg, editOf(c.field), text, sizeof text);
      shown = text;
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    (void)ApplyEffectDestructive(w, kFxDehisser, 0, 0, 0, nullptr);
    guard_.reset();
    EXPECT_EQ(shown, c.shown) << "shown again";
  }
}

}  // namespace
