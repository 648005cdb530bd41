// The hooks the shell installs at start: the offline declipper's count on
// the status line, the meter bars the level routines draw, and the options
// table and Shift key the object renderer asks for.
#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <cerrno>

// Before any header that brings the toolkit's "slots" keyword.
#include "effects/dsp/engine_analysis.h"
#include "effects/restoration/cleaning_analyser.h"
#include "effects/restoration/denoiser_companion_records.h"
#include "engine/tests/edit_range_test_util.h"

#include "engine/edit/arr_hooks.h"
#include "effects/dsp/declip_offline.h"
#include "effects/compute/level_meters.h"
#include "engine/core/records.h"
#include "engine/edit/wave_edits.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/project/projects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_records.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/base/writefault.h"
#include "platform/dsp/shared_fft.h"
#include "effects/dsp/dsp_engine.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/ctl/controls.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/storage/progress.h"
#include "shell/services/abort_window.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/zip/zip.h"
#include "shell/tests/engine_run_guard.h"
#include "shell/app/use_counts.h"
#include "shell/services/option_table.h"
#include "shell/services/program_hooks.h"
#include "engine/core/runtime.h"
#include "platform/testing/scratch_folder.h"

namespace {

// Each test runs the program's start and exit; the tests after it find the
// process as it was.
class ProgramHooks : public ::testing::Test {
  rx::EngineRunGuard engine_;
};

// A one-channel 16-bit material held in memory, clipped once.
class ClippedMaterial : public DeclipMaterial {
 public:
  std::vector<float> data = std::vector<float>(400, 0.0f);
  int32_t Channels() override { return 1; }
  bool IsFloat() override { return false; }
  bool ReadFrames(int64_t first, int32_t frames, float* out) override {
    for (int32_t i = 0; i < frames; ++i) out[i] = first + i < 400 ? data[static_cast<size_t>(first + i)] : 0.0f;
    return true;
  }
  bool WriteFrames(int64_t first, int32_t frames, const float* in) override {
    for (int32_t i = 0; i < frames && first + i < 400; ++i) data[static_cast<size_t>(first + i)] = in[i];
    return true;
  }
  bool WriteSample(int32_t, int64_t frame, float value) override {
    if (frame >= 0 && frame < 400) data[static_cast<size_t>(frame)] = value;
    return true;
  }
};

TEST_F(ProgramHooks, StartShowsDeclipCountsAndDrawsMeterBars) {
  rx::ui::testing::ResetEnvironment();
  setenv("RX_AUDIO", "null", 1);
  const std::string ini = rx::ScratchFolder() + "/rx-hooks-" + std::to_string(getpid()) + ".ini";
  std::ofstream(ini) << "[Factors]\n";
  ASSERT_TRUE(rx::StartEngine(ini));
  ClippedMaterial m;
  for (int i = 0; i < 400; ++i) m.data[static_cast<size_t>(i)] = 40000.0f * std::sin(i * 0.05f);
  for (float& v : m.data) v = std::fmax(-32767.0f, std::fmin(32767.0f, v));
  OfflineDeclipSettings s = GetOfflineDeclipSettings();
  s.flags = 0;
  SetOfflineDeclipSettings(s);
  const OfflineDeclipResult r = RunOfflineDeclip(&m, 0, 400);
  EXPECT_GT(r.clippings, 0);
  EXPECT_EQ(rx::StatusPaneText(), ClippingsStatusText(r.clippings));
  // A level routine given a window draws its bar there: green at -6 dB.
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "meter", WS_POPUP | WS_VISIBLE, 0, 0, 100, 150, nullptr, nullptr));
  MeterBar bar;
  bar.x = 50;
  bar.y = 120;
  MeterLevel(window.m_hWnd, &bar, 16384.0f, 0);
  HDC dc = GetDC(window.m_hWnd);
  EXPECT_EQ(GetPixel(dc, 45, 110), RGB(0, 255, 0));
  ReleaseDC(window.m_hWnd, dc);
  window.DestroyWindow();
  EXPECT_TRUE(rx::StopEngine(ini));
  // After the stop nothing reaches the status line any more.
  rx::PostStatusText("");
  RunOfflineDeclip(&m, 0, 400);
  EXPECT_EQ(rx::StatusPaneText(), "");
  SetOfflineDeclipSettings(OfflineDeclipSettings{});
  SetMeterBarPainter(nullptr);
  std::remove(ini.c_str());
  std::remove((ini + ".lock").c_str());
  unsetenv("RX_AUDIO");
}

// The start plans no shared transform (the large ones cost most of their
// memory and few runs use them); an engine made afterwards finds the orders
// of its frame made, and no others. The sets are made once per process: an
// earlier test in the same process may have made some, so each order is
// compared with what was there before the start.
TEST_F(ProgramHooks, TheStartMakesNoSharedTransformAndAnEngineItsOwnOrders) {
  rx::ui::testing::ResetEnvironment();
  setenv("RX_AUDIO", "null", 1);
  const std::string ini = rx::ScratchFolder() + "/rx-ffts-" + std::to_string(getpid()) + ".ini";
  std::ofstream(ini) << "[Factors]\n";
  bool before[2][kSharedFFTMaxOrder + 1];
  for (int set = 0; set < 2; ++set)
    for (int order = 0; order <= kSharedFFTMaxOrder; ++order) before[set][order] = SharedFFTSpec(set, order) != nullptr;
  ASSERT_TRUE(rx::StartEngine(ini));
  for (int order = 0; order <= kSharedFFTMaxOrder; ++order) {
    SCOPED_TRACE(order);
    EXPECT_EQ(SharedFFTSpec(0, order) != nullptr, before[0][order]);
    EXPECT_EQ(SharedFFTSpec(1, order) != nullptr, before[1][order]);
  }
  {
    CDSPEngine engine(3, 1, 0, 4096);
    for (int order = 0; order <= kSharedFFTMaxOrder; ++order) {
      SCOPED_TRACE(order);
      EXPECT_EQ(SharedFFTSpec(0, order) != nullptr, order <= 12 || before[0][order]);
      EXPECT_EQ(SharedFFTSpec(1, order) != nullptr, order <= 12 || before[1][order]);
    }
  }
  EXPECT_TRUE(rx::StopEngine(ini));
  std::remove(ini.c_str());
  std::remove((ini + ".lock").c_str());
  unsetenv("RX_AUDIO");
}

// Holds a key down for its scope, so that a test stopped midway by an
// assertion leaves no key down for the tests after it.
class HeldKey {
 public:
  explicit HeldKey(int vk) : vk_(vk) { rx::ui::win::SetKeyDown(vk_, true); }
  ~HeldKey() { rx::ui::win::SetKeyDown(vk_, false); }
  HeldKey(const HeldKey&) = delete;
  HeldKey& operator=(const HeldKey&) = delete;

 private:
  int vk_;
};

}  // namespace

// Option 65 comes from the program ini; with it on, the mix hears Shift
// held through the hooks the start installs. At exit option 65 is not
// written back (the ini keeps it as the user wrote it), changed or not, and
// the mix hears no Shift any more.
TEST_F(ProgramHooks, OptionTableAndShiftReachTheMix) {
  rx::ui::testing::ResetEnvironment();
  setenv("RX_AUDIO", "null", 1);
  const std::string ini = rx::ScratchFolder() + "/rx-options-" + std::to_string(getpid()) + ".ini";
  for (const bool change : {false, true}) {
    SCOPED_TRACE(change ? "changed" : "unchanged");
    std::ofstream(ini) << "[Setup]\nSaveSurroundTransitions=1\n";
    ASSERT_TRUE(rx::StartEngine(ini));
    EXPECT_EQ(rx::GetOptionValue(rx::kOptionSaveSurroundTransitions), 1);
    EXPECT_EQ(rx::GetOptionValue(64), 0) << "not in the table";
    EXPECT_FALSE(rx::ShiftHeldWithOption(rx::kOptionSaveSurroundTransitions));
    {
      const HeldKey shift(VK_SHIFT);
      EXPECT_TRUE(rx::ShiftHeldWithOption(rx::kOptionSaveSurroundTransitions));
      rx::SetOptionValue(rx::kOptionSaveSurroundTransitions, 0);
      EXPECT_FALSE(rx::ShiftHeldWithOption(rx::kOptionSaveSurroundTransitions));
      rx::SetOptionValue(rx::kOptionSaveSurroundTransitions, change ? 2 : 1);
      // The ini changed on disk meanwhile: the exit leaves it so.
      rx::platform::WriteProfileInt(ini, "Setup", "SaveSurroundTransitions", 7);
      EXPECT_TRUE(rx::StopEngine(ini));
      EXPECT_FALSE(rx::ShiftHeldWithOption(rx::kOptionSaveSurroundTransitions));
    }
    EXPECT_EQ(rx::platform::GetProfileInt(ini, "Setup", "SaveSurroundTransitions", -1), 7);
  }
  std::remove(ini.c_str());
  std::remove((ini + ".lock").c_str());
  unsetenv("RX_AUDIO");
}

// A file that reaches the process's file-size limit (ulimit -f) is a write
// that fails, which the recorder, the bounce and the savers report and end
// on: after the start the program is not ended by it. The write runs in a
// child, so that a program that would be ended takes only the child along.
TEST_F(ProgramHooks, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
  rx::ui::testing::ResetEnvironment();
  setenv("RX_AUDIO", "null", 1);
  const std::string ini = rx::ScratchFolder() + "/rx-fsize-" + std::to_string(getpid()) + ".ini";
  const std::string file = rx::ScratchFolder() + "/rx-fsize-" + std::to_string(getpid()) + ".bin";
  std::ofstream(ini) << "[Factors]\n";
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &before), 0);
  ::signal(SIGXFSZ, SIG_DFL);
  ASSERT_TRUE(rx::StartEngine(ini));
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit limit{4096, 4096};
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    static char block[8192];
    if (fd < 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    const ssize_t first = ::write(fd, block, sizeof block);
    const ssize_t second = ::write(fd, block, sizeof block);
    ::_exit(first == 4096 && second < 0 && errno == EFBIG ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(rx::StopEngine(ini));
  ::sigaction(SIGXFSZ, &before, nullptr);
  std::remove(ini.c_str());
  std::remove((ini + ".lock").c_str());
  std::remove(file.c_str());
  unsetenv("RX_AUDIO");
  EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writes did not fail as the limit says";
}

// A disk that is full at exit: the exit says that the settings did not get
// into the file, and the file stays the one the start read, whole.
TEST_F(ProgramHooks, AnExitThatCannotWriteTheSettingsSaysSoAndKeepsTheFile) {
  rx::ui::testing::ResetEnvironment();
  setenv("RX_AUDIO", "null", 1);
  const std::string ini = rx::ScratchFolder() + "/rx-exitfull-" + std::to_string(getpid()) + ".ini";
  const std::string before = "[Factors]\nBufferNumber=12\n";
  std::ofstream(ini) << before;
  ASSERT_TRUE(rx::StartEngine(ini));
  bool written = true;
  {
    rx::platform::ScopedWriteFault full(0);
    written = rx::StopEngine(ini);
  }
  EXPECT_FALSE(written);
  std::ifstream in(ini);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, before);
  // With room on the disk the same exit goes through.
  ASSERT_TRUE(rx::StartEngine(ini));
  EXPECT_TRUE(rx::StopEngine(ini));
  EXPECT_EQ(rx::platform::GetProfileInt(ini, "Factors", "IniFileVersion", 0), 9001);
  std::remove(ini.c_str());
  std::remove((ini + ".lock").c_str());
  unsetenv("RX_AUDIO");
}

// The start hands the arrangement edits the project windows' redraw,
// selection marks, snapping, centring and colour dialog: without them an
// edit's redraw and the object colour command did nothing in the program.
TEST_F(ProgramHooks, TheStartGivesTheArrangementEditsTheirWindowServices) {
  rx::ui::testing::ResetEnvironment();
  setenv("RX_AUDIO", "null", 1);
  const std::string ini = rx::ScratchFolder() + "/rx-arrhooks-" + std::to_string(getpid()) + ".ini";
  std::ofstream(ini) << "[Factors]\n";
  rx::GetArrangementEditHooks() = rx::ArrangementEditHooks{};
  ASSERT_TRUE(rx::StartEngine(ini));
  const rx::ArrangementEditHooks& h = rx::GetArrangementEditHooks();
  EXPECT_TRUE(h.redraw && h.drawSelection && h.snapPosition && h.centreOn && h.chooseColour);
  EXPECT_TRUE(rx::StopEngine(ini));
  std::remove(ini.c_str());
  std::remove((ini + ".lock").c_str());
  unsetenv("RX_AUDIO");
}

// The start gives the denoiser's companion the program's services: the
// project worked on, its window, the rack's display and the rack.
TEST_F(ProgramHooks, TheStartGivesTheDenoisersCompanionItsServices) {
  rx::ui::testing::ResetEnvironment();
  setenv("RX_AUDIO", "null", 1);
  const std::string ini = rx::ScratchFolder() + "/rx-companion-" + std::to_string(getpid()) + ".ini";
  std::ofstream(ini) << "[Factors]\n";
  ::SetDenoiserCompanionHooks({});
  ASSERT_TRUE(rx::StartEngine(ini));
  const ::DenoiserCompanionHooks& h = ::GetDenoiserCompanionHooks();
  EXPECT_TRUE(h.activeProject && h.activateProjectWindow && h.repaintDenoiserGraph && h.refreshEffectRack);
  if (h.activeProject) {
    EXPECT_EQ(h.activeProject(), rx::GetActiveProject());
  }
  EXPECT_TRUE(rx::StopEngine(ini));
  std::remove(ini.c_str());
  std::remove((ini + ".lock").c_str());
  unsetenv("RX_AUDIO");
}

// A run's uses reach the stored counts: the start counts itself and gives
// the engine's dialogs their hook, whose events the exit merges into the
// packed statistics beside the settings.
TEST_F(ProgramHooks, ARunsUsesReachTheStoredCountsAtItsExit) {
  rx::ui::testing::ResetEnvironment();
  setenv("RX_AUDIO", "null", 1);
  const std::string ini = rx::ScratchFolder() + "/rx-usecounts-" + std::to_string(getpid()) + ".ini";
  const std::string folder = rx::platform::SettingsFolder();
  std::ofstream(ini) << "[Factors]\n";
  rx::ResetUsageStatisticsRun();
  std::filesystem::remove(folder + "/crm.dat");  // the other starts of this process counted too
  ASSERT_TRUE(rx::StartEngine(ini));
  ASSERT_NE(rx::GetEffectSlotHooks().recordUsageEvent, nullptr);
  rx::GetEffectSlotHooks().recordUsageEvent("RMS Normalization.fct");
  EXPECT_TRUE(rx::StopEngine(ini));
  EXPECT_EQ(rx::GetEffectSlotHooks().recordUsageEvent, nullptr);
  const std::string out = folder + "/unpacked-counts";
  ASSERT_EQ(rx::zip::UnpackAll(folder + "/crm.dat", out), rx::zip::ZipResult::kOk);
  rx::platform::IniFile counts;
  ASSERT_TRUE(counts.Load(out + "/crm.ini"));
  EXPECT_EQ(counts.GetString("Functions", "RMS Normalization", ""), "1");
  EXPECT_EQ(counts.GetString("SESSIONS", "StartCount", ""), "1");
  EXPECT_EQ(counts.GetString("SESSIONS", "EndCount", ""), "1");
  std::filesystem::remove_all(out);
  std::remove(ini.c_str());
  std::remove((ini + ".lock").c_str());
  unsetenv("RX_AUDIO");
}

// The start installs the save that destructive edits call: a hard-disk
// project's header on disk then follows the edit (without it nothing is
// written and the file describes the samples before the edit).
TEST_F(ProgramHooks, TheStartInstallsTheHeaderSaveOfDestructiveEdits) {
  rx::ui::testing::ResetEnvironment();
  setenv("RX_AUDIO", "null", 1);
  const std::string stem = rx::ScratchFolder() + "/rx-hdsave-" + std::to_string(getpid());
  const std::string ini = stem + ".ini";
  std::ofstream(ini) << "[Factors]\n";
  ASSERT_TRUE(rx::StartEngine(ini));
  rx::NewProjectRequest r;
  r.kind = rx::kProjektWave;
  r.length = 100;
  r.rate = 44100;
  r.bits = 16;
  r.flags = rx::kSiDisk | rx::kSiWaveFile | rx::kSiMono;
  r.channels = 1;
  r.name = "hdsave-" + std::to_string(getpid()) + ".wav";
  r.folder = rx::ScratchFolder() + "/";
  rx::ProjektInfo* w = rx::CreateProjekt(&r);
  ASSERT_NE(w, nullptr);
  w->pi_RangeInfo.ri_Left = 10;
  w->pi_RangeInfo.ri_Right = 40;
  ASSERT_EQ(rx::DeleteRange(w, 0, 0), 1);
  const std::string header = rx::projectfile::ProjektFilePath(w);
  const rx::projectfile::ProjectReadResult res = rx::projectfile::LoadProjectFile(header);
  ASSERT_TRUE(res.ok) << res.error;
  EXPECT_EQ(res.doc.waveHeader.I64(rx::projectfile::WaveProjectHeader::kLength), 70);
  EXPECT_EQ(w->pi_ChangeCount, 0);
  rx::CloseProjekt(w, 1);
  EXPECT_TRUE(rx::StopEngine(ini));
  std::remove(header.c_str());
  std::remove((rx::ScratchFolder() + "/" + r.name).c_str());
  std::remove(ini.c_str());
  std::remove((ini + ".lock").c_str());
  unsetenv("RX_AUDIO");
}


namespace {

// The start gives the analysis engines the automatic cleaning's analysis:
// an engine's hum re-check over a stereo recording finds the 50 Hz hum of
// both tracks, and its noise-profile passes measure both tracks' noise.
TEST_F(ProgramHooks, TheStartGivesTheAnalysisEnginesTheCleaningsAnalysis) {
  rx::ui::testing::ResetEnvironment();
  setenv("RX_AUDIO", "null", 1);
  const std::string ini = rx::ScratchFolder() + "/rx-cleaninghook-" + std::to_string(getpid()) + ".ini";
  std::ofstream(ini) << "[Factors]\n";
  SetNoiseProfileAnalyser(nullptr);
  ASSERT_TRUE(rx::StartEngine(ini));
  // 50 Hz hum with 100 harmonics at 48 kHz over a quiet noise floor, the
  // second channel twice as loud.
  constexpr int64_t kFrames = 16384 * 22;
  rx::NewProjectRequest r;
  r.kind = rx::kProjektWave;
  r.length = kFrames;
  r.rate = 48000;
  r.bits = 16;
  r.flags = rx::kSiRam;
  r.channels = 2;
  r.name = "cleaninghook";
  r.folder = rx::ScratchFolder() + "/";
  rx::ProjektInfo* w = rx::CreateProjekt(&r);
  ASSERT_NE(w, nullptr);
  // Values of the 16-bit range; each channel in its own track.
  std::vector<double> values[2];
  uint32_t x = 9;
  for (int64_t i = 0; i < kFrames; ++i) {
    double v = 0.0;
    for (int h = 1; h <= 100; ++h) v += 200.0 * std::sin(6.283185307179586 * h * static_cast<double>(i % 960) / 960.0 + h);
    x = x * 1664525u + 1013904223u;
    v += (static_cast<double>(x >> 8) / 16777216.0 - 0.5) * 60.0;
    values[0].push_back(v);
    values[1].push_back(2.0 * v);
  }
  ASSERT_NE(rx::GetProjektSample(w, 1), nullptr);
  for (int c = 0; c < 2; ++c) rx::edittest::WriteValues(rx::GetProjektSample(w, c), values[c]);
  for (const int32_t kind : {2, 1}) {
    SCOPED_TRACE(kind == 2 ? "hum re-check" : "noise profile");
    CEngineAnalysis a(nullptr, 2048);
    a.Prepare();
    auto result = std::make_unique<NoiseAnalysisResult>();
    {
      NoiseProfileRunScope scope(result.get());
      const AnalysisRange range = a.Run(w, kind, -1, -1, 2048);
      EXPECT_EQ(range.length, kFrames);
    }
    if (kind == 2) {
      EXPECT_EQ(result->hum50[0], 1);
      EXPECT_EQ(result->hum50[1], 1);
      EXPECT_EQ(result->hum60[0] + result->hum60[1], 0);
    } else {
      // Both tracks' noise profiles, the second twice as loud.
      const float first = *std::max_element(std::begin(result->profile0), std::end(result->profile0));
      const float second = *std::max_element(std::begin(result->profile1), std::end(result->profile1));
      EXPECT_GT(first, 0.0f);
      EXPECT_GT(second, first);
    }
    a.Stop();
  }
  rx::CloseProjekt(w, 1);
  EXPECT_TRUE(rx::StopEngine(ini));
  std::remove(ini.c_str());
  std::remove((ini + ".lock").c_str());
  unsetenv("RX_AUDIO");
}

}  // namespace

// The start gives long destructive runs their cancelable window: a range of
// 441001 frames runs under it, its Cancel stops the run and the range is put
// back; a range of 441000 frames runs without it.
TEST_F(ProgramHooks, LongDestructiveRunsGetTheCancelableProgressWindow) {
  rx::ui::testing::ResetEnvironment();
  ::RegisterStandardControls();
  setenv("RX_AUDIO", "null", 1);
  const std::string ini = rx::ScratchFolder() + "/rx-fxprogress-" + std::to_string(getpid()) + ".ini";
  std::ofstream(ini) << "[Factors]\n";
  ASSERT_TRUE(rx::StartEngine(ini));
  struct Case {
    int64_t frames;
    bool window;
  } cases[] = {{441000, false}, {441001, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    rx::NewProjectRequest r;
    r.kind = rx::kProjektWave;
    r.length = c.frames;
    r.rate = 44100;
    r.bits = 16;
    r.flags = rx::kSiRam | rx::kSiMono;
    r.channels = 1;
    r.name = "fxprogress";
    r.folder = rx::ScratchFolder() + "/";
    rx::ProjektInfo* w = rx::CreateProjekt(&r);
    ASSERT_NE(w, nullptr);
    w->pi_RangeInfo.ri_Left = 0;
    w->pi_RangeInfo.ri_Right = c.frames;
    std::string seen;
    bool open = false;
    (void)rx::SetFxDialogStep(rx::kFxParametricEq, [](rx::ProjektInfo*, int, int) {
      rx::FxDialogAnswer a;
      a.ok = true;
      return a;
    });
    rx::FxProcessor before = rx::SetFxProcessor(rx::kFxParametricEq, [&](const rx::FxRunArgs&) {
      CAbortWindow* window = CAbortWindow::Current();
      open = window != nullptr;
      if (window != nullptr) {
        CString text;
        window->GetDlgItem(CAbortWindow::kTextId)->GetWindowText(text);
        seen = static_cast<const char*>(text);
        window->SendMessage(WM_COMMAND, IDCANCEL);  // the user's Cancel
      }
      return 1;
    });
    const int result = rx::ApplyEffectDestructive(w, rx::kFxParametricEq, 1, 0, 0, nullptr);
    (void)rx::SetFxProcessor(rx::kFxParametricEq, std::move(before));
    (void)rx::SetFxDialogStep(rx::kFxParametricEq, nullptr);
    EXPECT_EQ(open, c.window);
    EXPECT_EQ(CAbortWindow::Current(), nullptr);  // closed with the run
    if (c.window) {
      EXPECT_EQ(seen, "Calculating Audio Effect.....");
      EXPECT_EQ(result, 0);  // stopped: nothing of it stays
    } else {
      EXPECT_EQ(result, 1);
    }
    EXPECT_EQ(rx::ProcessRunFlag.load(), 1);
    rx::CloseProjekt(w, 0);
  }
  EXPECT_TRUE(rx::StopEngine(ini));
  std::remove(ini.c_str());
  std::remove((ini + ".lock").c_str());
  unsetenv("RX_AUDIO");
}
