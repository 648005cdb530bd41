// The echo dialog driven as a user drives it: the destructive echo of a
// wave project's range opens it on the offline records, its fields and
// faders keep delay, tempo, feedback and levels together by the mode's
// rules, OK echoes the range as the engine does with one undo step, Cancel
// changes nothing; presets are read within their ranges; a track's echo
// slot opens it on the track's echo.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <atomic>
#include <thread>
#include <vector>

#include "effects/echo/echo_offline.h"
#include "effects/simple/mix_echo_buffers.h"
#include "effectui/dialogs/echo_dialog.h"
#include "effectui/dialogs/echo_graph.h"
#include "effectui/dialogs/echo_values.h"
#include "effectui/dynamics/dialog_fields.h"
#include "effectui/services/effect_preset_list.h"
#include "effectui/tests/dialog_round_trip.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/wave_undo.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/echo_kernels.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/track_mix.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/services/mix_records.h"
#include "engine/storage/progress.h"
#include "platform/ui/gdi/surface.h"
#include "engine/tests/edit_object_util.h"
#include "effectui/tests/effect_dialog_fixture.h"
#include "engine/tests/project_test_util.h"
#include "guikit/skin/skin_pictures.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/base/profile.h"
#include "platform/base/profile_ini.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/ui/testing/source_dir.h"

namespace {

using namespace rx;
namespace df = dialog_fields;
namespace ev = echo_dialog;

constexpr int64_t kFrames = 40000;
constexpr int64_t kClickAt = 2000;

class EchoDialog : public effectdialogtest::EffectDialogTest {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    ProjectTest::SetUp();
    RegisterStandardControls();
    SetBitmapsFolder(RX_SOURCE_DIR + "/data/bitmaps/");
    GetWaveUndoSettings() = WaveUndoSettings{};
    GetWaveUndoSettings().undoFlags |= 0x1;
    InstallWaveRangeUndo();
    echo::InstallEchoOfflineProcessor();
    InstallEchoDialogs();
    echo::OfflineEchoBlock& o = echo::GetOfflineEcho();
    FreeEchoBuffers(&o.echo, &o.hall);
    o.echo = DefaultEchoSettings();
    InitReverbState(&o.hall);
    ProcessRunFlag.store(1);
  }
  void TearDown() override {
    guard_.reset();
    ui::testing::DestroyAllWindows();
    ui::testing::Pump();
    (void)StopPlayback(0x1);
    echo::FreeOfflineEchoBuffers();
    RemoveEchoDialogs();
    RemovePresetFiles();
    for (const char* key : {"EchoDlgLeftEdge", "EchoDlgTopEdge"})
      (void)platform::DeleteProfileKey(ProgramIniPath(), "Windows", key);
    SetBitmapsFolder("");
    ProjectTest::TearDown();
    RemoveWaveRangeUndo();
  }

  // A mono wave with one click (10000) at kClickAt, the whole file marked.
  ProjektInfo* ClickWave(const char* name) {
    ProjektInfo* w = Wave(name, kFrames);
    EXPECT_NE(w, nullptr);
    std::vector<int16_t> v(kFrames, 0);
    v[kClickAt] = 10000;
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(w, 0), 0, v.data(), kFrames * 2));
    w->pi_RangeInfo.ri_Left = 0;
    w->pi_RangeInfo.ri_Right = kFrames;
    return w;
  }
  std::vector<int16_t> Values(ProjektInfo* w) { return MonoValues(w, kFrames); }
  std::string PresetFile(const std::string& title) { return EffectDialogTest::PresetFile(title, ".ech"); }
};

using effectdialogtest::Click;
using effectdialogtest::Type;
void Slide(HWND d, int id, int position) {
  df::SetFader(d, id, position);
  SendMessage(d, WM_VSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}
using effectdialogtest::Text;
std::string GetWindowString(HWND d) {
  char text[256] = {};
  GetWindowText(d, text, sizeof text);
  return text;
}
int FaderMax(HWND d, int id) { return static_cast<int>(SendDlgItemMessage(d, id, TBM_GETRANGEMAX, 0, 0)); }
const ev::EchoValues& Shown(HWND d) { return static_cast<CEcho*>(CWnd::FromHandle(d))->values(); }

// What a user sets and what the dialog then shows.
TEST_F(EchoDialog, FieldsAndFadersFollowTheModesRules) {
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    std::function<void(HWND)> check;
  };
  const Case cases[] = {
      {"120 BPM gives 500 ms",
       [](HWND d) { Type(d, CEcho::kTempo, "120"); },
       [](HWND d) {
         EXPECT_FLOAT_EQ(Shown(d).delayMs, 500.0f);
         EXPECT_EQ(df::FaderPosition(d, CEcho::kDelayFader), 500);
         EXPECT_EQ(Text(d, CEcho::kTempo), "120.00");
         EXPECT_EQ(Text(d, CEcho::kTime), "22049");
       }},
      {"250 ms shows 240.00", [](HWND) {}, [](HWND d) { EXPECT_EQ(Text(d, CEcho::kTempo), "240.00"); }},
      {"the delay fader moves the tempo",
       [](HWND d) { Slide(d, CEcho::kDelayFader, 1000); },
       [](HWND d) {
         EXPECT_FLOAT_EQ(Shown(d).delayMs, 1000.0f);
         EXPECT_EQ(Text(d, CEcho::kTempo), "60.00");
       }},
      {"a sample position sets the delay",
       [](HWND d) { Type(d, CEcho::kTime, "4409"); },
       [](HWND d) {
         EXPECT_FLOAT_EQ(Shown(d).delayMs, 100.0f);
         EXPECT_EQ(Text(d, CEcho::kTempo), "600.00");
       }},
      {"Hall: feedback 30 %, the fader on the reverb time",
       [](HWND d) { Click(d, CEcho::kMode5); },
       [](HWND d) {
         EXPECT_EQ(Shown(d).mode, ev::kModeHall);
         EXPECT_EQ(Shown(d).feedbackPercent, 30);
         EXPECT_FLOAT_EQ(Shown(d).delayMs, 1500.0f);
         EXPECT_EQ(FaderMax(d, CEcho::kDelayFader), 10000);
         EXPECT_EQ(df::FaderPosition(d, CEcho::kDelayFader), 1500);
         EXPECT_EQ(IsDlgButtonChecked(d, CEcho::kMode5), BST_CHECKED);
         EXPECT_EQ(IsDlgButtonChecked(d, CEcho::kMode2), BST_UNCHECKED);
         EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, CEcho::kColourField)));
         EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, CEcho::kPingPong)));
       }},
      {"back from the hall caps the delay at 2000",
       [](HWND d) {
         Click(d, CEcho::kMode5);
         Slide(d, CEcho::kDelayFader, 6000);
         Click(d, CEcho::kMode2);
       },
       [](HWND d) {
         EXPECT_EQ(Shown(d).mode, ev::kModeFeedback);
         EXPECT_FLOAT_EQ(Shown(d).delayMs, 2000.0f);
         EXPECT_EQ(FaderMax(d, CEcho::kDelayFader), 2000);
         EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, CEcho::kColourField)));
       }},
      {"Track Delay sets the feedback to 100 %",
       [](HWND d) { Click(d, CEcho::kMode4); },
       [](HWND d) {
         EXPECT_EQ(Shown(d).feedbackPercent, 100);
         EXPECT_EQ(Text(d, CEcho::kSizeField), "100");
       }},
      {"linked, wet 70 moves dry to 30",
       [](HWND d) {
         CheckDlgButton(d, CEcho::kLink, BST_CHECKED);
         Click(d, CEcho::kLink);
         Slide(d, CEcho::kWetFader, 70);
       },
       [](HWND d) {
         EXPECT_EQ(Shown(d).dryPercent, 30);
         EXPECT_EQ(df::FaderPosition(d, CEcho::kDryFader), 30);
         EXPECT_EQ(Text(d, CEcho::kDryField), "30");
       }},
      {"unlinked, wet 70 leaves dry",
       [](HWND d) { Slide(d, CEcho::kWetFader, 70); },
       [](HWND d) {
         EXPECT_EQ(Shown(d).wetPercent, 70);
         EXPECT_EQ(Shown(d).dryPercent, 100);
       }},
      {"room size 25 in the hall puts its fader at 15",
       [](HWND d) {
         Click(d, CEcho::kMode5);
         Type(d, CEcho::kSizeField, "25");
       },
       [](HWND d) {
         EXPECT_FLOAT_EQ(Shown(d).roomSizeOffset, 15.0f);
         EXPECT_EQ(df::FaderPosition(d, CEcho::kSizeFader), 15);
         EXPECT_FLOAT_EQ(echo::GetOfflineEcho().hall.roomSize, 25.0f);
       }},
      {"a colour outside 0.01..1 is brought in",
       [](HWND d) {
         Click(d, CEcho::kMode5);
         Type(d, CEcho::kColourField, "3");
       },
       [](HWND d) {
         EXPECT_EQ(Text(d, CEcho::kColourField), "1.00");
         EXPECT_EQ(df::FaderPosition(d, CEcho::kColourFader), 100);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* w = ClickWave(c.name);
    const echo::OfflineEchoBlock before = echo::GetOfflineEcho();
    std::string caption;
    Drive([&](HWND d) {
      caption = GetWindowString(d);
      c.act(d);
      c.check(d);
    });
    EXPECT_EQ(RunEchoDialogModal(w), 0);
    EXPECT_TRUE(opened_);
    EXPECT_EQ(caption, "Echo / Delay / Reverb - destructive");
    // Cancel leaves the offline records as they were.
    EXPECT_EQ(echo::GetOfflineEcho().echo.delayMs, before.echo.delayMs);
    EXPECT_EQ(echo::GetOfflineEcho().echo.mode, before.echo.mode);
    EXPECT_EQ(echo::GetOfflineEcho().echo.wet, before.echo.wet);
    EXPECT_EQ(echo::GetOfflineEcho().hall.roomSize, before.hall.roomSize);
    CloseProjekt(w, 0);
  }
}

// OK echoes the marked range as the engine does with the dialog's values,
// the echo at the delay set; Undo gives the file back; Cancel leaves it.
TEST_F(EchoDialog, OkEchoesTheRangeAsTheEngineAndUndoGivesItBack) {
  struct Case {
    const char* name;
    int modeButton;
    const char* tempo;
    // Frames after the click, 0: not checked. The echo lands at the sample
    // position the dialog's time field shows: delay x rate - 1.
    int64_t echoAt;
    bool preview = false;  // played and stopped before OK
  };
  const Case cases[] = {
      {"1 Delay at 240 BPM", CEcho::kMode1, "240", 11024},
      {"Feedback at 600 BPM", CEcho::kMode2, "600", 4409},
      {"Feedback at 600 BPM after a preview", CEcho::kMode2, "600", 4409, true},
      {"Multi Tap at 300 BPM", CEcho::kMode3, "300", 0},
      {"Hall", CEcho::kMode5, nullptr, 0},
      {"Hall after a preview", CEcho::kMode5, nullptr, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* w = ClickWave("echoed");
    const std::vector<int16_t> original = Values(w);
    Drive([&](HWND d) {
      // The first opening shows the built-in values.
      if (&c == &cases[0]) {
        rx::recordedpicture::ExpectRecordedPicture(d, "effectui/tests", "echo-opened");
        rx::recordedcontrols::ExpectRecordedControls(d, "effectui/tests", "echo-opened");
      }
      SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(ApplyEffectDestructive(w, kFxEcho, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(Values(w), original) << "Cancel changed the file";

    int starts = -1;
    std::vector<int16_t> whilePreviewing;
    Drive([&](HWND d) {
      Click(d, c.modeButton);
      if (c.tempo != nullptr) Type(d, CEcho::kTempo, c.tempo);
      if (c.preview) {
        Click(d, CEcho::kPreview);
        for (int i = 0; i < 10; ++i) ui::testing::Pump();
        whilePreviewing = Values(w);
        EXPECT_EQ(Text(d, CEcho::kPreview), "&Stop");
        Click(d, CEcho::kPreview);
        EXPECT_EQ(Text(d, CEcho::kPreview), "&Play");
      }
      starts = static_cast<CEcho*>(CWnd::FromHandle(d))->previewStarts();
      Click(d, IDOK);
    });
    ASSERT_EQ(ApplyEffectDestructive(w, kFxEcho, 0, 0, 0, nullptr), 1);
    EXPECT_TRUE(opened_);
    EXPECT_EQ(starts, c.preview ? 1 : 0);
    if (c.preview) {
      EXPECT_EQ(whilePreviewing, original) << "the preview wrote into the file";
    }
    const std::vector<int16_t> echoed = Values(w);
    // The engine on a copy, with the records the dialog left.
    ProjektInfo* copy = ClickWave("engine");
    ASSERT_EQ(echo::ApplyEchoOffline(copy, copy, 0, kFrames, 0), 1);
    EXPECT_EQ(echoed, Values(copy)) << "the range differs from the engine's result";
    EXPECT_NE(echoed, original);
    if (c.echoAt > 0) {
      // The feedback of 30 %: the first echo at 3000 of the click's 10000.
      EXPECT_NEAR(echoed[kClickAt + c.echoAt], 3000, 2) << "no echo at the delay";
      for (int64_t i = kClickAt + 1; i < kClickAt + c.echoAt; ++i) ASSERT_EQ(echoed[i], 0) << i;
    }
    ASSERT_EQ(UndoRangeStep(w), 1);
    EXPECT_EQ(Values(w), original) << "undo";
    CloseProjekt(copy, 0);
    CloseProjekt(w, 0);
  }
}

// A change while the preview plays reaches the preview's echo at once: its
// ring follows the new delay (600 BPM: 100 ms, 8,820 interleaved samples
// at 44,100 Hz, in floats).
TEST_F(EchoDialog, AChangeWhileThePreviewPlaysResizesThePreviewsRing) {
  ProjektInfo* w = ClickWave("echoring");
  Drive([&](HWND d) {
    Click(d, CEcho::kMode2);
    Type(d, CEcho::kTempo, "240");
    Click(d, CEcho::kPreview);
    for (int i = 0; i < 5; ++i) ui::testing::Pump();
    ASSERT_EQ(Text(d, CEcho::kPreview), "&Stop");
    const EchoSettings& echo = echo::GetOfflineEcho().echo;
    EXPECT_EQ(echo.delaySamples, 22050);
    Type(d, CEcho::kTempo, "600");
    EXPECT_EQ(echo.delaySamples, 8820);
    EXPECT_EQ(echo.bufferBytes, 8820 * 4);
    EXPECT_NE(echo.buffer, nullptr);
    Click(d, CEcho::kPreview);
    EXPECT_EQ(Text(d, CEcho::kPreview), "&Play");
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(ApplyEffectDestructive(w, kFxEcho, 0, 0, 0, nullptr), 0);
  EXPECT_TRUE(opened_);
  CloseProjekt(w, 0);
}

// A file opens as a view of its wave: Play there previews the wave under
// the view's range (before, the press found no wave in the view and
// nothing played), and the file keeps its samples.
TEST_F(EchoDialog, PlayInAFilesViewPreviewsTheWaveUnderItsRange) {
  ProjektInfo* w = ClickWave("viewed");
  const std::vector<int16_t> original = Values(w);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(w, false);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->pi_Flags & kPiWaveView, 0u);
  view->pi_RangeInfo.ri_Left = 1000;
  view->pi_RangeInfo.ri_Right = 30000;
  std::string during, after;
  int starts = -1;
  Drive([&](HWND d) {
    Click(d, CEcho::kPreview);
    for (int i = 0; i < 10; ++i) ui::testing::Pump();
    during = Text(d, CEcho::kPreview);
    Click(d, CEcho::kPreview);
    after = Text(d, CEcho::kPreview);
    starts = static_cast<CEcho*>(CWnd::FromHandle(d))->previewStarts();
  });
  EXPECT_EQ(ApplyEffectDestructive(view, kFxEcho, 0, 0, 0, nullptr), 0);
  EXPECT_TRUE(opened_);
  EXPECT_EQ(during, "&Stop");
  EXPECT_EQ(after, "&Play");
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(Values(w), original) << "the preview wrote into the file";
  EXPECT_EQ(w->pi_RangeInfo.ri_Left, 0) << "the wave's own range was not put back";
  EXPECT_EQ(w->pi_RangeInfo.ri_Right, kFrames);
  CloseProjekt(view, 0);
}

// An arrangement's selected object is echoed too: it then plays the echo
// of its part of the wave, at the delay set.
TEST_F(EchoDialog, AnArrangementsSelectedObjectIsEchoed) {
  ProjektInfo* w = ClickWave("objectsource");
  const std::vector<int16_t> original = Values(w);
  ProjektInfo* a = Arrangement("objects", 1, 44100, kFrames);
  ASSERT_NE(a, nullptr);
  PlayListEntry* o = edittest::PlaceObject(a, w, 0, 0, 0, kFrames);
  ASSERT_NE(o, nullptr);
  SetActiveProject(a);
  Drive([&](HWND d) {
    Click(d, CEcho::kMode1);
    Type(d, CEcho::kTempo, "600");
    Click(d, IDOK);
  });
  ASSERT_EQ(ApplyEffectDestructive(a, kFxEcho, 0, 0, 0, nullptr), 1);
  EXPECT_TRUE(opened_);
  ASSERT_NE(o->ple_PI, nullptr);
  std::vector<int16_t> played(kFrames);
  ASSERT_TRUE(ReadSampleValues(GetProjektSample(o->ple_PI, 0), o->ple_SourceOffset, played.data(), kFrames * 2));
  EXPECT_EQ(played[kClickAt], 10000);
  EXPECT_NEAR(played[kClickAt + 4409], 3000, 2) << "the object plays no echo at the delay";
  // A wave of its own for the object leaves its source as it was.
  if (o->ple_PI != w) {
    EXPECT_EQ(Values(w), original) << "the source wave was changed";
  }
}

// Preset files: missing keys take their defaults, the older format without
// "WetMix" is converted, values out of range are brought in, and the file
// stays as it was.
TEST_F(EchoDialog, PresetsAreReadWithinTheirRanges) {
  struct Case {
    const char* name;
    const char* body;
    int mode, feedback, wet, dry;
    float delay;
    uint32_t flags;
    float roomSize = 20.0f, cutOff = 0.75f;
  };
  const Case cases[] = {
      {"empty", "", 1, 0, 100, 100, 250.0f, 0},
      {"old Track Delay", "Delay=300\nFeedback=3\nDecay=100\nDryMix=80\n", 1, 100, 100, 0, 300.0f, 0},
      {"old hall", "Delay=2500\nFeedback=4\nDecay=40\nDryMix=0\n", 4, 40, 40, 60, 2500.0f, kEchoDryLinked},
      {"old delay", "Delay=100\nFeedback=0\nDecay=50\nDryMix=0\n", 0, 50, 100, 100, 100.0f, 0},
      {"negative delay", "Delay=-50\nFeedback=1\nDecay=20\nDryMix=90\nWetMix=80\nFlags=2\n", 1, 20, 80, 90, 0.0f, 2},
      {"delay above 2000", "Delay=5000\nFeedback=2\nDecay=20\nDryMix=90\nWetMix=80\nFlags=0\n", 2, 20, 80, 90,
       2000.0f, 0},
      {"levels above 100", "Delay=100\nFeedback=9\nDecay=150\nDryMix=300\nWetMix=300\nFlags=0\n", 4, 100, 100, 100,
       100.0f, 0},
      {"a hall out of range",
       "Delay=20000\nFeedback=4\nDecay=30\nDryMix=50\nWetMix=50\nFlags=8\nReverbDelay=99\nReverbCutOff=0\n", 4, 30,
       50, 50, 10000.0f, 8, 50.0f, 0.01f},
      {"every bit set", "Delay=100\nFeedback=1\nDecay=20\nDryMix=90\nWetMix=80\nFlags=-1\n", 1, 20, 80, 90, 100.0f,
       0x14B},
      {"bits no record knows", "Delay=100\nFeedback=1\nDecay=20\nDryMix=90\nWetMix=80\nFlags=70658\n", 1, 20, 80, 90,
       100.0f, 0x2},
      {"text that is no number", "Delay=abc\nFeedback=x\nDecay=y\nDryMix=z\nWetMix=10\n", 0, 0, 10, 0, 0.0f, 0},
      {"a hall of no numbers", "Delay=nan\nFeedback=4\nDecay=30\nDryMix=50\nWetMix=50\nReverbDelay=inf\nReverbCutOff=nan\n",
       4, 30, 50, 50, 1.0f, 0, 50.0f, 0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PresetFile("echo-test-read");
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << "[ECHO]\n" << c.body;
    }
    const std::string bytes = [&] {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const ev::EchoPreset p = ev::ReadEchoPreset(path);
    EXPECT_EQ(p.values.mode, c.mode);
    EXPECT_EQ(p.values.feedbackPercent, c.feedback);
    EXPECT_EQ(p.values.wetPercent, c.wet);
    EXPECT_EQ(p.values.dryPercent, c.dry);
    EXPECT_FLOAT_EQ(p.values.delayMs, c.delay);
    EXPECT_EQ(p.flags, c.flags);
    if (c.mode == ev::kModeHall) {
      EXPECT_FLOAT_EQ(p.roomSizeMs, c.roomSize);
      EXPECT_FLOAT_EQ(p.cutOff, c.cutOff);
    }
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << "the file was changed";
  }
}

// Through the dialog: Save writes the keys as the files have them, and a
// preset of the older format chosen from the list shows converted.
TEST_F(EchoDialog, SaveWritesTheKeysAndTheListLoadsAnOldPreset) {
  ProjektInfo* w = ClickWave("presets");
  const std::string saved = PresetFile("echo-test-saved");
  bridge_->bridge.QueueFileDialogAnswer({saved});
  Drive([&](HWND d) {
    Click(d, CEcho::kMode5);
    Type(d, CEcho::kSizeField, "25");
    Click(d, CEcho::kSave);
  });
  EXPECT_EQ(RunEchoDialogModal(w), 0);
  std::ifstream in(saved, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  for (const char* line : {"[ECHO]", "Delay=1500.00", "Feedback=4", "Decay=30", "DryMix=100", "WetMix=100",
                           "Flags=256", "ReverbDelay=25", "ReverbCutOff=0.75"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " missing in\n" << text;

  const std::string old = PresetFile("echo-test-old");
  {
    std::ofstream out(old, std::ios::binary | std::ios::trunc);
    out << "[ECHO]\nDelay=300\nFeedback=3\nDecay=60\nDryMix=80\n";
  }
  bool chosen = false;
  Drive([&](HWND d) {
    HWND list = GetDlgItem(d, CEcho::kPresetList);
    const LRESULT at = SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>("echo-test-old"));
    ASSERT_GT(at, 0);
    char first[128] = {};
    SendMessage(list, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(first, "Not saved parameters (Offline Editing)");
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessage(d, WM_COMMAND, MAKEWPARAM(CEcho::kPresetList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    chosen = true;
    EXPECT_EQ(IsDlgButtonChecked(d, CEcho::kMode2), BST_CHECKED);
    EXPECT_EQ(Text(d, CEcho::kWetField), "100");
    EXPECT_EQ(Text(d, CEcho::kDryField), "0");
    EXPECT_EQ(Text(d, CEcho::kTempo), "200.00");
  });
  EXPECT_EQ(RunEchoDialogModal(w), 0);
  EXPECT_TRUE(chosen);
}

// The hall mode takes the hall's own decay as its delay, whatever the
// delay of the mode left.
TEST_F(EchoDialog, TheHallModeShowsTheHallsDecayAsItsDelay) {
  ProjektInfo* w = ClickWave("hall decay");
  for (const float decay : {3200.0f, 20.0f, 10000.0f}) {
    SCOPED_TRACE(decay);
    echo::GetOfflineEcho().hall.decayMs = decay;
    float shown = -1.0f;
    Drive([&](HWND d) {
      Click(d, CEcho::kMode1);
      Click(d, CEcho::kMode5);
      shown = Shown(d).delayMs;
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(RunEchoDialogModal(w), 0);
    EXPECT_FLOAT_EQ(shown, decay);
  }
}

// A hall preset chosen from the list gives the running hall its delay as
// the decay at once; a preset of another mode leaves the hall's decay.
TEST_F(EchoDialog, AHallPresetFromTheListSetsTheHallsDecay) {
  ProjektInfo* w = ClickWave("hall presets");
  for (const auto& [title, body] :
       {std::pair<const char*, const char*>{"echo-test-hall", "[ECHO]\nDelay=2500\nFeedback=4\nDecay=40\nDryMix=0\n"},
        {"echo-test-delay", "[ECHO]\nDelay=100\nFeedback=0\nDecay=50\nDryMix=0\n"}}) {
    std::ofstream out(PresetFile(title), std::ios::binary | std::ios::trunc);
    out << body;
  }
  const struct {
    const char* preset;
    int mode;
    float decay;
  } steps[] = {{"echo-test-hall", CEcho::kMode5, 2500.0f}, {"echo-test-delay", CEcho::kMode1, 2500.0f}};
  std::vector<float> decays;
  Drive([&](HWND d) {
    HWND list = GetDlgItem(d, CEcho::kPresetList);
    for (const auto& s : steps) {
      const LRESULT at = SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(s.preset));
      ASSERT_GT(at, 0) << s.preset;
      SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
      SendMessage(d, WM_COMMAND, MAKEWPARAM(CEcho::kPresetList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      EXPECT_EQ(IsDlgButtonChecked(d, s.mode), BST_CHECKED) << s.preset;
      decays.push_back(echo::GetOfflineEcho().hall.decayMs);
    }
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(RunEchoDialogModal(w), 0);
  ASSERT_EQ(decays.size(), std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) EXPECT_FLOAT_EQ(decays[i], steps[i].decay) << steps[i].preset;
}

// The graph: the plot box in its dark blue, the echo lines in red where
// the delay puts them (10 s across the box, so 500 ms lie a twentieth in).
// The echo lines of the graph, drawn alone into a picture of 364 x 158:
// ten seconds over the 300 pixels from 32 to 332 (30 a second), 0 dB 64
// pixels above the bottom line at 150. Each line starts at the delay and
// repeats at every delay while it lies left of the plot's right edge, its
// height the level of the echo before times the decay; a single delay is
// one line.
TEST(EchoGraph, TheEchoLinesStandAtEachDelayLeftOfTheRightEdge) {
  constexpr COLORREF kRed = RGB(0xFF, 0x17, 0x17);
  constexpr int kX0 = 32, kX1 = 332, kBottom = 150;
  const struct {
    const char* what;
    int mode, feedback;
    float delayMs;
    std::vector<std::pair<int, int>> lines;  // column, height
  } cases[] = {
      {"feedback echoes each second up to the ninth", echo_dialog::kModeFeedback, 90, 1000.0f,
       {{62, 57}, {92, 51}, {122, 45}, {152, 40}, {182, 36}, {212, 32}, {242, 28}, {272, 25}, {302, 22}}},
      {"the tenth second lies on the edge", echo_dialog::kModeFeedback, 100, 5000.0f, {{182, 64}}},
      {"a single delay", echo_dialog::kModeDelay, 50, 2000.0f, {{92, 32}}},
      {"a single delay on the edge", echo_dialog::kModeDelay, 50, 10000.0f, {}},
      {"no level, no line", echo_dialog::kModeFeedback, 0, 1000.0f, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QImage picture(364, 158, QImage::Format_RGB32);
    HDC dc = CreateSurfaceDC(&picture, POINT{0, 0}, nullptr);
    ASSERT_NE(dc, nullptr);
    echo_dialog::EchoValues v;
    v.mode = c.mode;
    v.feedbackPercent = c.feedback;
    v.delayMs = c.delayMs;
    v.wetPercent = 100;
    v.dryPercent = 0;
    DrawEchoGraph(dc, 364, 158, v, false);
    ReleaseSurfaceDC(dc);
    auto red = [&](int x, int y) {
      const QRgb p = picture.pixel(x, y);
      return RGB(qRed(p), qGreen(p), qBlue(p)) == kRed;
    };
    std::vector<std::pair<int, int>> lines;
    for (int x = kX0; x <= kX1; ++x) {
      int height = 0;
      while (height < kBottom && red(x, kBottom - height)) ++height;
      if (height > 0) lines.push_back({x, height});
    }
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(EchoDialog, TheGraphShowsTheEchoesAtTheDelay) {
  ProjektInfo* w = ClickWave("graph");
  int plot = 0, redAtDelay = 0, redBefore = 0, draws = 0;
  Drive([&](HWND d) {
    Type(d, CEcho::kTempo, "120");
    ui::testing::Pump();
    auto* dialog = static_cast<CEcho*>(CWnd::FromHandle(d));
    draws = dialog->graphDraws();
    const int x0 = 32, x1 = CEcho::kGraphWidth - 32, yb = CEcho::kGraphHeight - 8;
    const int atDelay = x0 + static_cast<int>((x1 - x0) / 10.0 * 0.5);
    ASSERT_NE(dialog->graphPicture(), nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dialog->graphPicture());
    for (int x = x0 + 2; x < x1; x += 3)
      if (GetPixel(dc, x, 30) == RGB(0x15, 0x1D, 0x32)) ++plot;
    for (int y = yb - 20; y < yb; ++y) {
      if (GetPixel(dc, atDelay, y) == RGB(0xFF, 0x17, 0x17)) ++redAtDelay;
      if (GetPixel(dc, atDelay - 5, y) == RGB(0xFF, 0x17, 0x17)) ++redBefore;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
  });
  EXPECT_EQ(RunEchoDialogModal(w), 0);
  EXPECT_GT(draws, 0);
  EXPECT_GT(plot, 100);
  EXPECT_GE(redAtDelay, 18);
  EXPECT_EQ(redBefore, 0);
}

// The dialog opens where it was closed last ("EchoDlg" of the program
// ini), unless that place would put its title strip off the screen.
TEST_F(EchoDialog, TheDialogOpensWhereItWasClosedIfThatIsOnScreen) {
  ProjektInfo* w = ClickWave("placed");
  const std::string ini = ProgramIniPath();
  auto opened = [&] {
    RECT r{};
    Drive([&](HWND d) { GetWindowRect(d, &r); });
    EXPECT_EQ(RunEchoDialogModal(w), 0);
    return r;
  };
  Drive([&](HWND d) { SetWindowPos(d, nullptr, 100, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
  EXPECT_EQ(RunEchoDialogModal(w), 0);
  EXPECT_EQ(platform::GetProfileInt(ini, "Windows", "EchoDlgLeftEdge", -1), 100);
  EXPECT_EQ(platform::GetProfileInt(ini, "Windows", "EchoDlgTopEdge", -1), 120);
  RECT r = opened();
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 120);
  struct Case {
    int left, top;
  } offScreen[] = {{-5000, 100}, {100, -400}, {20000, 100}, {100, 20000}};
  for (const Case& c : offScreen) {
    SCOPED_TRACE(std::to_string(c.left) + ", " + std::to_string(c.top));
    ASSERT_TRUE(platform::WriteProfileInt(ini, "Windows", "EchoDlgLeftEdge", c.left));
    ASSERT_TRUE(platform::WriteProfileInt(ini, "Windows", "EchoDlgTopEdge", c.top));
    r = opened();
    EXPECT_NE(r.left, c.left);
    EXPECT_GE(r.top, 0);
    EXPECT_GE(r.left, 0);
  }
}

// Without its pictures the dialog tells where they were looked for and
// does not open.
TEST_F(EchoDialog, MissingPicturesAreReportedAndNoDialogOpens) {
  ProjektInfo* w = ClickWave("nopictures");
  const std::string empty = Folder() + "no-pictures/";
  std::filesystem::create_directories(empty);
  SetBitmapsFolder(empty);
  const std::vector<int16_t> original = Values(w);
  Drive([](HWND) {});
  EXPECT_EQ(ApplyEffectDestructive(w, kFxEcho, 0, 0, 0, nullptr), 0);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), std::string("Dialog graphics missing in: ") + GetBitmapsFolder());
  EXPECT_EQ(Values(w), original);
}

// A track's echo slot opens the dialog on the track's echo: OK keeps the
// edit with its delay line made for it, Cancel gives the echo back.
TEST_F(EchoDialog, TheTracksEchoSlotEditsTheTracksEcho) {
  ProjektInfo* a = Arrangement("mix", 1);
  ASSERT_NE(a, nullptr);
  SampleInfo* track = GetTrackByIndex(a, 0);
  ASSERT_NE(track, nullptr);
  TrackMixSettings* tms = GetTrackMixSettings(nullptr, track, nullptr);
  ASSERT_NE(tms, nullptr);
  const EchoSettings before = tms->echo;
  ASSERT_EQ(before.flags & 0x100, 0u) << "a fresh track's echo has no time unit yet";
  struct Case {
    const char* name;
    int closeWith;
    float delay;
  };
  const Case cases[] = {{"Cancel", IDCANCEL, before.delayMs}, {"OK", IDOK, 500.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool editing = false;
    int dryShown = -1;
    Drive([&](HWND d) {
      editing = (tms->echo.flags & 0x1) != 0;
      EXPECT_EQ(GetWindowString(d), "Echo / Delay / Reverb - Mixer Track 1");
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, CEcho::kCreateCopy)));
      char first[128] = {};
      SendDlgItemMessage(d, CEcho::kPresetList, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
      EXPECT_STREQ(first, "Parameters of the Mixer or of the object-Editor");
      Type(d, CEcho::kTempo, "120");
      EXPECT_FLOAT_EQ(tms->echo.delayMs, 500.0f) << "the edit is heard at once";
      // The time field shows the delay in samples, and the echo says so.
      EXPECT_NE(tms->echo.flags & 0x100, 0u);
      if (c.closeWith == IDOK) {
        Type(d, CEcho::kSizeField, "45");
        Type(d, CEcho::kWetField, "70");
        dryShown = std::atoi(GetDlgItemString(d, CEcho::kDryField).c_str());
      }
      Click(d, c.closeWith);
    });
    OpenTrackFxDialog(a, track, 39, 0, nullptr);
    EXPECT_TRUE(opened_);
    EXPECT_TRUE(editing);
    EXPECT_EQ(tms->echo.flags & 0x1, 0u);
    // The settings mark of an edit that was kept; Cancel gives the flags back too.
    if (c.closeWith == IDOK) {
      EXPECT_NE(tms->echo.flags & 0x40, 0u);
      EXPECT_NE(tms->echo.flags & 0x100, 0u);
      // The decay and the two levels as the echo counts them: percent of
      // 32767, rounded.
      EXPECT_EQ(tms->echo.feedback, 14745);
      EXPECT_EQ(tms->echo.wet, 22937);
      ASSERT_GE(dryShown, 0);
      EXPECT_EQ(tms->echo.dry, static_cast<int32_t>(dryShown * 32767.0 * 0.01 + 0.5));
    } else {
      EXPECT_EQ(tms->echo.flags, before.flags);
    }
    EXPECT_FLOAT_EQ(tms->echo.delayMs, c.delay);
    EXPECT_EQ(tms->echo.mode, before.mode);
    EXPECT_EQ(tms->echo.delaySamples, EchoDelayLength(44100, c.delay));
  }
}

// The delay fader moved while the track plays: each move makes the delay
// line again for the new length, and the mix's blocks running meanwhile
// must never see a line that is going away (a sanitizer run shows it).
TEST_F(EchoDialog, MovingTheDelayWhileTheTrackPlaysIsSafe) {
  ProjektInfo* a = Arrangement("playing", 1);
  ASSERT_NE(a, nullptr);
  SampleInfo* track = GetTrackByIndex(a, 0);
  TrackMixSettings* tms = GetTrackMixSettings(nullptr, track, nullptr);
  ASSERT_NE(tms, nullptr);
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread mix;
  Drive([&](HWND d) {
    Click(d, CEcho::kMode2);
    mix = std::thread([&] {
      std::vector<float> block(2 * 512, 1000.0f);
      while (!stop.load()) {
        ProcessEchoFloat(&tms->echo, block.data(), 512, 2, &tms->reverb, 0);
        ++blocks;
      }
    });
    for (int i = 0; i < 300; ++i) Slide(d, CEcho::kDelayFader, 1 + (i * 37) % 1999);
    stop.store(true);
    mix.join();
    Click(d, IDOK);
  });
  OpenTrackFxDialog(a, track, 39, 0, nullptr);
  EXPECT_TRUE(opened_);
  EXPECT_GT(blocks.load(), 0);
  EXPECT_EQ(tms->echo.delaySamples, EchoDelayLength(44100, tms->echo.delayMs));
}

// Every field and fader of the echo at its bounds, one beyond, zero, a
// non-number and a long text, in the modes that give them other ranges;
// then what OK leaves in the records and what the next opening shows.
TEST_F(EchoDialog, EveryFieldAndFaderAtItsBoundsAndWhatOkKeeps) {
  enum Input { kTyped, kSlid };
  struct Row {
    int modeButton;  // 0: the mode stays
    Input input;
    int id;
    const char* typed;
    int position;
    float delayMs;  // < 0: not checked
    int feedback;   // < 0: not checked
    int wet, dry;   // < 0: not checked
    int readId;     // 0: no text checked
    const char* shown;
  };
  const Row rows[] = {
      // The tempo: 30..60000 BPM outside the hall, 6..60000 in it.
      {CEcho::kMode2, kTyped, CEcho::kTempo, "30", 0, 2000.0f, -1, -1, -1, CEcho::kTempo, "30.00"},
      {0, kTyped, CEcho::kTempo, "29", 0, 2000.0f, -1, -1, -1, CEcho::kTempo, "30.00"},
      {0, kTyped, CEcho::kTempo, "60000", 0, 1.0f, -1, -1, -1, CEcho::kTempo, "60000.00"},
      {0, kTyped, CEcho::kTempo, "60001", 0, 1.0f, -1, -1, -1, CEcho::kTempo, "60000.00"},
      {0, kTyped, CEcho::kTempo, "0", 0, 2000.0f, -1, -1, -1, CEcho::kTempo, "30.00"},
      {0, kTyped, CEcho::kTempo, "abc", 0, 2000.0f, -1, -1, -1, CEcho::kTempo, "30.00"},
      {0, kTyped, CEcho::kTempo, "99999999999999999999999", 0, 1.0f, -1, -1, -1, CEcho::kTempo, "60000.00"},
      {0, kTyped, CEcho::kTempo, "120", 0, 500.0f, -1, -1, -1, CEcho::kDelayFader, nullptr},
      {CEcho::kMode5, kTyped, CEcho::kTempo, "6", 0, 10000.0f, -1, -1, -1, CEcho::kTempo, "6.00"},
      {0, kTyped, CEcho::kTempo, "5", 0, 10000.0f, -1, -1, -1, CEcho::kTempo, "6.00"},
      // The time field: a sample position p is (p + 1) / rate; 2000 ms at
      // most outside the hall, 1..10000 in it.
      {CEcho::kMode2, kTyped, CEcho::kTime, "88199", 0, 2000.0f, -1, -1, -1, CEcho::kTempo, "30.00"},
      {0, kTyped, CEcho::kTime, "88200", 0, 2000.0f, -1, -1, -1, CEcho::kTime, "88199"},
      {0, kTyped, CEcho::kTime, "4409", 0, 100.0f, -1, -1, -1, CEcho::kTempo, "600.00"},
      {CEcho::kMode5, kTyped, CEcho::kTime, "441999", 0, 10000.0f, -1, -1, -1, CEcho::kTempo, "6.00"},
      {0, kTyped, CEcho::kTime, "0", 0, 1.0f, -1, -1, -1, CEcho::kTempo, "60000.00"},
      // The delay fader: at least 1 ms, up to 2000 or, in the hall, 10000.
      {CEcho::kMode2, kSlid, CEcho::kDelayFader, nullptr, 0, 1.0f, -1, -1, -1, CEcho::kTempo, "60000.00"},
      {0, kSlid, CEcho::kDelayFader, nullptr, 2000, 2000.0f, -1, -1, -1, CEcho::kTempo, "30.00"},
      {0, kSlid, CEcho::kDelayFader, nullptr, 2500, 2000.0f, -1, -1, -1, CEcho::kTempo, "30.00"},
      {CEcho::kMode5, kSlid, CEcho::kDelayFader, nullptr, 10000, 10000.0f, -1, -1, -1, CEcho::kTempo, "6.00"},
      // The decay outside the hall: 0..100 %.
      {CEcho::kMode2, kTyped, CEcho::kSizeField, "100", 0, -1, 100, -1, -1, CEcho::kSizeFader, nullptr},
      {0, kTyped, CEcho::kSizeField, "101", 0, -1, 100, -1, -1, CEcho::kSizeField, "100"},
      {0, kTyped, CEcho::kSizeField, "99999999999999999999999", 0, -1, 100, -1, -1, CEcho::kSizeField, "100"},
      {0, kTyped, CEcho::kSizeField, "45", 0, -1, 45, -1, -1, CEcho::kSizeField, "45"},
      {0, kSlid, CEcho::kSizeFader, nullptr, 100, -1, 100, -1, -1, CEcho::kSizeField, "100"},
      {0, kSlid, CEcho::kSizeFader, nullptr, 0, -1, 0, -1, -1, CEcho::kSizeField, "0"},
      {0, kSlid, CEcho::kSizeFader, nullptr, 30, -1, 30, -1, -1, CEcho::kSizeField, "30"},
      // Wet and dry, unlinked: 0..100 each.
      {0, kTyped, CEcho::kWetField, "0", 0, -1, -1, 0, 100, CEcho::kWetField, "0"},
      {0, kTyped, CEcho::kWetField, "-1", 0, -1, -1, 0, 100, CEcho::kWetField, "0"},
      {0, kTyped, CEcho::kWetField, "100", 0, -1, -1, 100, 100, CEcho::kWetField, "100"},
      {0, kTyped, CEcho::kWetField, "101", 0, -1, -1, 100, 100, CEcho::kWetField, "100"},
      {0, kTyped, CEcho::kWetField, "abc", 0, -1, -1, 0, 100, CEcho::kWetField, "0"},
      {0, kTyped, CEcho::kDryField, "0", 0, -1, -1, 0, 0, CEcho::kDryField, "0"},
      {0, kTyped, CEcho::kDryField, "101", 0, -1, -1, 0, 100, CEcho::kDryField, "100"},
      {0, kTyped, CEcho::kDryField, "-5", 0, -1, -1, 0, 0, CEcho::kDryField, "0"},
      {0, kSlid, CEcho::kWetFader, nullptr, 100, -1, -1, 100, 0, CEcho::kWetField, "100"},
      {0, kSlid, CEcho::kDryFader, nullptr, 100, -1, -1, 100, 100, CEcho::kDryField, "100"},
      {0, kSlid, CEcho::kWetFader, nullptr, 0, -1, -1, 0, 100, CEcho::kWetField, "0"},
      {0, kSlid, CEcho::kWetFader, nullptr, 80, -1, -1, 80, 100, CEcho::kWetField, "80"},
  };
  ProjektInfo* w = ClickWave("bounds");
  Drive([&](HWND d) {
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << "control " << r.id << " " << (r.typed ? r.typed : "") << " at "
                                      << r.position);
      if (r.modeButton != 0) Click(d, r.modeButton);
      if (r.input == kTyped)
        Type(d, r.id, r.typed);
      else
        Slide(d, r.id, r.position);
      const ev::EchoValues& v = Shown(d);
      if (r.delayMs >= 0) {
        EXPECT_FLOAT_EQ(v.delayMs, r.delayMs);
        // A typed delay puts the fader there, within its mode's range.
        if (r.input == kTyped) {
          EXPECT_EQ(df::FaderPosition(d, CEcho::kDelayFader), static_cast<int>(r.delayMs));
        }
      }
      if (r.feedback >= 0) {
        EXPECT_EQ(v.feedbackPercent, r.feedback);
        EXPECT_EQ(df::FaderPosition(d, CEcho::kSizeFader), r.feedback);
      }
      if (r.wet >= 0) {
        EXPECT_EQ(v.wetPercent, r.wet);
        EXPECT_EQ(df::FaderPosition(d, CEcho::kWetFader), r.wet);
      }
      if (r.dry >= 0) {
        EXPECT_EQ(v.dryPercent, r.dry);
        EXPECT_EQ(df::FaderPosition(d, CEcho::kDryFader), r.dry);
      }
      if (r.shown != nullptr) {
        EXPECT_EQ(Text(d, r.readId), r.shown);
      }
    }
    // The values OK keeps: 1000 ms, decay 100 %, wet 80 %, dry 100 %.
    Type(d, CEcho::kTempo, "60");
    Type(d, CEcho::kSizeField, "100");
    Click(d, IDOK);
  });
  ASSERT_EQ(ApplyEffectDestructive(w, kFxEcho, 0, 0, 0, nullptr), 1);
  const echo::OfflineEchoBlock& kept = echo::GetOfflineEcho();
  EXPECT_FLOAT_EQ(kept.echo.delayMs, 1000.0f);
  EXPECT_EQ(kept.echo.mode, ev::kModeFeedback);
  EXPECT_EQ(kept.echo.feedback, 32767);
  EXPECT_EQ(kept.echo.wet, 26214);  // trunc(80 x 327.67 + 0.5)
  EXPECT_EQ(kept.echo.dry, 32767);
  // The next opening shows them.
  std::string tempo, size, wet, dry;
  int delayAt = -1;
  Drive([&](HWND d) {
    tempo = Text(d, CEcho::kTempo);
    size = Text(d, CEcho::kSizeField);
    wet = Text(d, CEcho::kWetField);
    dry = Text(d, CEcho::kDryField);
    delayAt = df::FaderPosition(d, CEcho::kDelayFader);
  });
  EXPECT_EQ(RunEchoDialogModal(w), 0);
  EXPECT_EQ(tempo, "60.00");
  EXPECT_EQ(size, "100");
  EXPECT_EQ(wet, "80");
  EXPECT_EQ(dry, "100");
  EXPECT_EQ(delayAt, 1000);
  CloseProjekt(w, 0);
}

// What the dialog shows at OK it shows again at the next opening, in each
// mode: every fader moved, the range echoed, the dialog opened again.
TEST_F(EchoDialog, EveryFaderMovedComesBackAtTheNextOpening) {
  for (int mode : {CEcho::kMode1, CEcho::kMode2, CEcho::kMode3, CEcho::kMode5}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    ProjektInfo* w = ClickWave(("round" + std::to_string(mode)).c_str());
    std::vector<std::string> atOk, reopened;
    int moved = 0;
    Drive([&](HWND d) {
      Click(d, mode);
      moved = dialogroundtrip::MoveEveryBar(d, 0.3);
      atOk = dialogroundtrip::Controls(d);
      Click(d, IDOK);
    });
    EXPECT_EQ(ApplyEffectDestructive(w, kFxEcho, 0, 0, 0, nullptr), 1);
    EXPECT_GT(moved, 0);
    Drive([&](HWND d) {
      reopened = dialogroundtrip::Controls(d);
      SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(ApplyEffectDestructive(w, kFxEcho, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(reopened, atOk);
  }
}

}  // namespace
