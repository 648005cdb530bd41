// A range of a wave project processed for good through VST plug-ins: the
// range changed as the plug-ins change it, the rest untouched, one undo
// step that gives the samples back exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "effects/tests/cancelling_sink.h"
#include "effects/services/cached_chains.h"
#include "engine/edit/wave_undo.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/edit_test_util.h"
#include "engine/core/failure.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_options.h"
#include "engine/periphery/waveview.h"
#include "engine/project/undo.h"
#include "engine/playback/object_positions.h"
#include "engine/core/lists.h"
#include "engine/playback/output_units.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/progress.h"
#include "effects/framework/fill_context.h"
#include "engine/playback/transport.h"
#include "io/plugins/filter_graph.h"
#include "io/plugins/plugin_chain_editor.h"
#include "io/plugins/plugin_commands.h"
#include "io/plugins/plugin_host_start.h"
#include "io/plugins/plugin_log.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/vst_destructive.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_creation.h"
#include "io/vst/vst_preset_files.h"
#include "io/vst/vst_plugin_list.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/testing/realtime_scope.h"
#include "vst_test_plugins.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

using edittest::ReadValues;
using edittest::WriteValues;
using testing::VstHostEnvironmentGuard;
using testing::VstTestPlugin;

// A filter of the destructive chain: a gain in the chain's format.
class GainTransform : public AudioTransform {
 public:
  GainTransform(float gain, bool isFloat) : gain_(gain), float_(isFloat) {}
  std::string Name() const override { return "Gain"; }
  bool TakesInput(const GraphFormat&) const override { return true; }
  bool GivesOutput(const GraphFormat&) const override { return true; }
  int32_t Receive(MediaSample& s, SampleReceiver& downstream) override {
    if (float_) {
      auto* v = reinterpret_cast<float*>(s.data);
      for (int32_t i = 0; i < s.actual / 4; ++i) v[i] *= gain_;
    } else {
      auto* v = reinterpret_cast<int16_t*>(s.data);
      for (int32_t i = 0; i < s.actual / 2; ++i) {
        v[i] = static_cast<int16_t>(std::clamp(static_cast<float>(v[i]) * gain_, -32768.0f, 32767.0f));
      }
    }
    return downstream.Receive(s);
  }

 private:
  float gain_;
  bool float_;
};

TransformFactory Gain(float gain) {
  return [gain] { return std::make_unique<GainTransform>(gain, ProgramProcessesInFloat()); };
}

// The same under a plug-in's class id.
class IdentifiedTransform : public GainTransform {
 public:
  explicit IdentifiedTransform(const PlugInChainEntry& id) : GainTransform(1.0f, ProgramProcessesInFloat()), id_(id) {}
  PlugInChainEntry ClassId() const override { return id_; }

 private:
  PlugInChainEntry id_;
};

class VstDestructive : public edittest::EditTest {
 protected:
  void TearDown() override {
    if (table_) RemovePluginFromSlotTable(&table_, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
    FreeDestructivePluginTable();
    effects::FreeEffectChainCache();
    edittest::EditTest::TearDown();
    // The menu command builds the program's plug-in list from the plug-in
    // folder of this test; the next test names a folder of its own.
    GetVstPluginList().Free();
  }
  void Add(const char* variant, float gainValue, uint32_t flags = 0) {
    auto* p = new VSTPlugin;
    ASSERT_EQ(p->Load(VstTestPlugin(variant)), kVstLoadOk);
    p->Resume();
    p->SetParameter(0, gainValue);
    p->AddFlags(flags);
    InsertPluginIntoSlotTable(&table_, p, kSlotFirstFree);
  }
  ProjektInfo* Tone(const char* name, int64_t frames) {
    ProjektInfo* p = Wave(name, frames, 44100, 16, kSiRam | kSiMono, 1);
    EXPECT_NE(p, nullptr);
    std::vector<double> v(static_cast<size_t>(frames));
    for (size_t i = 0; i < v.size(); ++i) v[i] = std::round(6000.0 * std::sin(static_cast<double>(i) * 0.05));
    WriteValues(GetProjektSample(p, 0), v);
    return p;
  }
  VstHostEnvironmentGuard environment_;
  PluginSlotTable* table_ = nullptr;
};

TEST_F(VstDestructive, TheMarkedRangeTakesThePluginsAndUndoGivesItBack) {
  const struct {
    const char* name;
    float firstGain;   // parameter of a pre-fader gain
    float secondGain;  // parameter of a post-fader gain
    double factor;     // what the two do together
  } cases[] = {
      {"twice", 1.0f, 0.5f, 2.0},
      {"half, the pre-fader one first", 0.25f, 0.5f, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Tone("tone", 8000);
    p->pi_RangeInfo.ri_Left = 2000;
    p->pi_RangeInfo.ri_Right = 6000;
    Add("gain", c.secondGain);
    Add("gain", c.firstGain, kVstPluginPreFader);
    const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
    ASSERT_EQ(ApplyVstSlotTableToRange(p, table_), 1);
    const std::vector<double> after = ReadValues(GetProjektSample(p, 0));
    ASSERT_EQ(after.size(), before.size());
    int changed = 0, wrong = 0, outside = 0;
    for (size_t i = 0; i < after.size(); ++i) {
      if (i < 2000 || i >= 6000) {
        outside += after[i] != before[i];
      } else if (i >= 2500 && i < 5500) {
        // Away from the crossfades at both ends: the plug-ins' gain, to the
        // nearest sample value.
        wrong += std::fabs(after[i] - before[i] * c.factor) > 0.5;
        changed += after[i] != before[i];
      }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(changed, 2500);
    EXPECT_EQ(p->pi_WaveUndoCount, 1);
    EXPECT_EQ(UndoRangeStep(p), 1);
    EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), before);
    RemovePluginFromSlotTable(&table_, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
    CloseAllProjekte(0);
  }
}

// The plug-in kind's bit of the crossfade word (the editor's hidden second
// box keeps it) fades the rendered range in from the untouched audio at its
// start and back out at its end; without it the range is the plug-ins'
// from its first frame to its last.
TEST_F(VstDestructive, TheCrossfadeBitOfThePluginKindFadesTheRangesEnds) {
  const struct {
    const char* name;
    uint32_t crossfadeWord;
    bool faded;
  } cases[] = {
      {"the plug-in bit: faded", kFxOptionPlugIns, true},
      {"no bit: doubled to the edges", 0, false},
      {"only other dialogs' bits: doubled to the edges", 0x100 | 0x40000, false},
  };
  FxOptionWords& words = GetFxOptionWords();
  const FxOptionWords kept = words;
  words.crossfadeMs = 10.0;  // 441 frames at 44.1 kHz
  constexpr int64_t kLeft = 2000, kRight = 6000, kFade = 441;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    words.crossfade = c.crossfadeWord;
    ProjektInfo* p = Tone("tone", 8000);
    p->pi_RangeInfo.ri_Left = kLeft;
    p->pi_RangeInfo.ri_Right = kRight;
    Add("gain", 1.0f);
    const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
    ASSERT_EQ(ApplyVstSlotTableToRange(p, table_), 1);
    const std::vector<double> after = ReadValues(GetProjektSample(p, 0));
    // The weight of the processed audio at frame i of the range.
    auto weight = [&](int64_t i) {
      if (!c.faded) return 1.0;
      if (i < kFade) return static_cast<double>(i) / kFade;
      if (i >= kRight - kLeft - kFade) return 1.0 - static_cast<double>(i - (kRight - kLeft - kFade)) / kFade;
      return 1.0;
    };
    int wrong = 0;
    for (int64_t i = 0; i < kRight - kLeft; ++i) {
      const double x = before[static_cast<size_t>(kLeft + i)];
      const double expected = 2.0 * x * weight(i) + x * (1.0 - weight(i));
      wrong += std::fabs(after[static_cast<size_t>(kLeft + i)] - expected) > 1.0;
    }
    EXPECT_EQ(wrong, 0);
    // The range's first frame (-3038 in the tone) is the file's own value
    // only when it is faded in.
    EXPECT_EQ(std::fabs(after[static_cast<size_t>(kLeft)] - before[static_cast<size_t>(kLeft)]) < 1.0, c.faded);
    EXPECT_EQ(after[static_cast<size_t>(kLeft - 1)], before[static_cast<size_t>(kLeft - 1)]);
    EXPECT_EQ(after[static_cast<size_t>(kRight)], before[static_cast<size_t>(kRight)]);
    RemovePluginFromSlotTable(&table_, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
    CloseAllProjekte(0);
  }
  words = kept;
}

TEST_F(VstDestructive, NothingToRunChangesNothing) {
  ProjektInfo* p = Tone("tone", 1000);
  const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
  EXPECT_EQ(ApplyVstSlotTableToRange(p, nullptr), 0);
  PluginSlotTable* empty = nullptr;
  InsertPluginIntoSlotTable(&empty, new VSTPlugin, kSlotFirstFree);
  RemovePluginFromSlotTable(&empty, 0, kSlotRelease);
  EXPECT_EQ(ApplyVstSlotTableToRange(p, empty), 0);
  RemovePluginFromSlotTable(&empty, 0, kSlotFreeTable);
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), before);
  EXPECT_EQ(p->pi_WaveUndoCount, 0);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

using progresstest::CancellingSink;

// A range long enough for the progress window: a Cancel half way puts the
// part already processed back and takes no undo step.
TEST_F(VstDestructive, ARenderCancelledHalfWayLeavesTheRangeAsItWas) {
  const struct {
    const char* name;
    int cancelAtPump;  // 0: never
    int result;
    bool changed;
  } cases[] = {
      {"run to its end", 0, 1, true},
      {"cancelled in the middle", 2, 0, false},
  };
  InstallWaveRangeUndo();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Tone("long", 441001);
    Add("gain", 1.0f);
    CancellingSink sink(c.cancelAtPump);
    SetFxProgressWindowHooks({[&](int) { sink.windowOpen = true; }, [&] { sink.windowOpen = false; }});
    ProgressDisplaySink* before = SetProgressDisplaySink(&sink);
    const std::vector<double> original = ReadValues(GetProjektSample(p, 0));
    EXPECT_EQ(ApplyVstSlotTableToRange(p, table_), c.result);
    (void)SetProgressDisplaySink(before);
    SetFxProgressWindowHooks({});
    if (c.cancelAtPump) {
      EXPECT_GE(sink.pumps_, c.cancelAtPump);
    }
    EXPECT_EQ(ReadValues(GetProjektSample(p, 0)) != original, c.changed);
    EXPECT_EQ(p->pi_WaveUndoCount, c.result);
    EXPECT_EQ(ProcessRunFlag.load(), 1);
    RemovePluginFromSlotTable(&table_, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
    CloseAllProjekte(0);
  }
  RemoveWaveRangeUndo();
}

// Process > Effects > "DirectX plug-Ins..." on a wave project: the chain
// editor opens on the destructive chain, named after the project; OK
// processes the marked range through what the chain holds, Cancel leaves
// the project alone, and the next use offers the chain last used.
TEST_F(VstDestructive, TheMenuCommandRendersTheChainBuiltInItsEditor) {
  std::string name = rx::ScratchFolder() + "/rx_vst_menu_XXXXXX";
  const std::string folder = std::string(mkdtemp(name.data())) + "/";
  std::filesystem::copy_file(VstTestPlugin("gain"), folder + "a_unity.so");
  std::filesystem::copy_file(VstTestPlugin("gain"), folder + "b_double.so");
  {
    // b_double's default bank: program 0 at gain 2.
    VSTPlugin source;
    ASSERT_EQ(source.Load(folder + "b_double.so"), kVstLoadOk);
    source.SetParameter(0, 1.0f);
    std::string error;
    ASSERT_TRUE(SaveVstPresetFile(source, VstPresetKind::kBank, DefaultVstBankPath(folder + "b_double.so"), &error));
  }
  ASSERT_TRUE(platform::WriteProfileString(platform::kProgramIni, "Paths", "VSTPluginsDirectory", folder));
  enum Step { kInsertFirst, kInsertSecond, kDeleteRow1, kOk, kCancel };
  const struct {
    const char* name;
    std::vector<Step> steps;
    int result;
    double factor;
    int rows;  // of the active list when the editor closes
  } cases[] = {
      {"the doubling one inserted, Cancel: nothing", {kInsertSecond, kCancel}, 0, 1.0, 2},
      {"the chain kept from the last use, OK", {kOk}, 1, 2.0, 2},
      {"the unity one added below it, OK", {kInsertFirst, kOk}, 1, 2.0, 3},
      {"the doubling one deleted, OK", {kDeleteRow1, kOk}, 1, 1.0, 2},
      {"the last one deleted, OK: an empty chain renders nothing", {kDeleteRow1, kOk}, 0, 1.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Tone("tone", 4000);
    p->pi_RangeInfo.ri_Left = 1000;
    p->pi_RangeInfo.ri_Right = 3000;
    const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
    std::string caption;
    int rows = -1;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          char text[256] = {};
          GetWindowText(dlg, text, sizeof text);
          caption = text;
          auto press = [dlg](int id) {
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
          };
          for (const Step step : c.steps) {
            if (step == kInsertFirst || step == kInsertSecond) {
              SendDlgItemMessage(dlg, kChainEditorInstalledList, LB_SETCURSEL, step == kInsertFirst ? 0 : 1, 0);
              press(kChainEditorInsert);
            } else if (step == kDeleteRow1) {
              SendDlgItemMessage(dlg, kChainEditorActiveList, LB_SETCURSEL, 1, 0);
              press(kChainEditorDelete);
            } else {
              rows = static_cast<int>(SendDlgItemMessage(dlg, kChainEditorActiveList, LB_GETCOUNT, 0, 0));
              SendMessage(dlg, WM_COMMAND, step == kOk ? IDOK : IDCANCEL, 0);
            }
          }
        },
        5000);
    EXPECT_EQ(RunPluginCommand(p, kProcessWithPluginsCommand), c.result);
    EXPECT_EQ(guard.loopsStarted(), 1);
    EXPECT_EQ(guard.watchdogFired(), 0);
    EXPECT_EQ(caption, "DirectX / VST Plug-Ins tone");
    EXPECT_EQ(rows, c.rows);
    const std::vector<double> after = ReadValues(GetProjektSample(p, 0));
    EXPECT_EQ(after[2000], before[2000] * c.factor);
    EXPECT_EQ(after[500], before[500]);
    EXPECT_EQ(p->pi_WaveUndoCount, c.result);
    CloseAllProjekte(0);
  }
  FreeDestructivePluginTable();
  EXPECT_EQ(*DestructivePluginTable(), nullptr);
  SaveVstPluginList();
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(platform::WriteProfileString(platform::kProgramIni, "Paths", "VSTPluginsDirectory", ""));
}

// The editor's Test and Preview: what a user hears before the render is
// the range as the render would make it, and the project stays as it was.
TEST_F(VstDestructive, TheTestPlayLoopsTheRangeThroughTheChainBufferByBuffer) {
  const struct {
    const char* name;
    int plugins;    // gain plug-ins at parameter 1.0 (x 2 each)
    bool ownUnit;   // the unit plays the project the test was made for
    double factor;  // of every value heard
  } cases[] = {
      {"one doubling plug-in", 1, true, 2.0},
      {"two: four times", 2, true, 4.0},
      {"an empty chain: the range as it is", 0, true, 1.0},
      {"a unit of another project: silence", 1, false, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < c.plugins; ++i) Add("gain", 1.0f);
    std::swap(*DestructivePluginTable(), table_);
    ProjektInfo* p = Tone("tone", 4000);
    p->pi_RangeInfo.ri_Left = 3000;  // marked backwards: the range is 1000..3000
    p->pi_RangeInfo.ri_Right = 1000;
    const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
    ASSERT_TRUE(PrepareDestructiveTestPlay(p));
    AudioOutUnit unit;
    unit.project = c.ownUnit ? p : nullptr;
    unit.channels = 1;
    // Three buffers of 1500 frames: the second crosses the range's end and
    // goes on from its start.
    std::vector<int16_t> heard;
    for (int b = 0; b < 3; ++b) {
      std::vector<int16_t> block(1500, 77);
      EXPECT_EQ(FillDestructiveTestBlock(&unit, reinterpret_cast<uint8_t*>(block.data()), 3000), 1);
      heard.insert(heard.end(), block.begin(), block.end());
    }
    EXPECT_EQ(unit.renderPosition, c.ownUnit ? 4500 : 0);
    int wrong = 0;
    for (size_t i = 0; i < heard.size(); ++i) {
      const double expected = std::clamp(before[1000 + i % 2000] * c.factor, -32767.0, 32767.0);
      if (heard[i] != static_cast<int16_t>(expected)) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "first values " << heard[0] << " " << heard[2000] << " of " << before[1000];
    EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), before);
    StopDestructiveListening();
    FreeDestructivePluginTable();
    CloseAllProjekte(0);
  }
}

TEST_F(VstDestructive, ThePreviewPlaysTheRangeThroughTheChainAndLeavesTheProject) {
  Add("gain", 1.0f);
  std::swap(*DestructivePluginTable(), table_);
  const struct {
    const char* name;
    int64_t left, right;  // the mark
    int64_t first, frames;  // of the project the preview holds
  } cases[] = {
      {"the marked range", 1000, 3000, 1000, 2000},
      {"nothing marked: from the start, the preview's length at most", 500, 500, 0, 4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Tone("tone", 4000);
    p->pi_RangeInfo.ri_Left = c.left;
    p->pi_RangeInfo.ri_Right = c.right;
    const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
    (void)PreviewDestructivePlugins(p);
    ProjektInfo* preview = GetPreviewProjekt();
    ASSERT_NE(preview, nullptr);
    const std::vector<double> heard = ReadValues(GetProjektSample(preview, 0));
    ASSERT_EQ(static_cast<int64_t>(heard.size()), c.frames);
    int wrong = 0;
    for (int64_t i = 0; i < c.frames; ++i) {
      if (heard[static_cast<size_t>(i)] != 2.0 * before[static_cast<size_t>(c.first + i)]) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), before);
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, c.left);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, c.right);
    EXPECT_EQ(p->pi_WaveUndoCount, 0);
    StopDestructiveListening();
    CloseAllProjekte(0);
  }
}

// The editor of destructive processing: its two option boxes start from
// the plug-in bit of the destructive effects' option words and only OK
// stores them back; the plug-in log, when on, traces each opening and the
// way it closed.
class VstDestructiveEditor : public VstDestructive {
 protected:
  // Opens the editor through the menu command; `inEditor` runs in it
  // before OK (or Cancel); answers the command's result.
  int Run(ProjektInfo* p, bool ok, const std::function<void(HWND)>& inEditor) {
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          inEditor(dlg);
          SendMessage(dlg, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
        },
        5000);
    const int r = RunPluginCommand(p, kProcessWithPluginsCommand);
    EXPECT_EQ(guard.loopsStarted(), 1);
    return r;
  }
};

TEST_F(VstDestructiveEditor, TheOptionBoxesStartFromTheOptionWordsAndOnlyOkStoresThem) {
  constexpr uint32_t kOthers = 0x100 | 0x40000;  // other dialogs' bits stay as they are
  const struct {
    const char* name;
    bool undoBit, crossfadeBit;  // before
    bool click;                  // Create Copy clicked once
    bool ok;
    bool undoAfter, crossfadeAfter;
  } cases[] = {
      {"set, clicked off, OK: stored", true, true, true, true, false, true},
      {"set, clicked off, Cancel: kept", true, true, true, false, true, true},
      {"clear, clicked on, OK: stored", false, false, true, true, true, false},
      {"clear, untouched, OK: stays clear", false, false, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EffectUndoOptionBits() = kOthers | (c.undoBit ? kFxOptionPlugIns : 0u);
    EffectCrossfadeOptionBits() = kOthers | (c.crossfadeBit ? kFxOptionPlugIns : 0u);
    ProjektInfo* p = Tone("tone", 4000);
    bool shown = false, hiddenSecond = false, startedChecked = false, secondChecked = false;
    (void)Run(p, c.ok, [&](HWND dlg) {
      const HWND box = GetDlgItem(dlg, kChainEditorCreateCopy);
      shown = box != nullptr && IsWindowVisible(box);
      const HWND second = GetDlgItem(dlg, kChainEditorCrossfade);
      hiddenSecond = second != nullptr && !IsWindowVisible(second);
      startedChecked = IsDlgButtonChecked(dlg, kChainEditorCreateCopy) == BST_CHECKED;
      secondChecked = IsDlgButtonChecked(dlg, kChainEditorCrossfade) == BST_CHECKED;
      if (c.click) {
        SendMessage(box, BM_CLICK, 0, 0);
      }
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(hiddenSecond);
    EXPECT_EQ(startedChecked, c.undoBit);
    EXPECT_EQ(secondChecked, c.crossfadeBit);
    EXPECT_EQ(EffectUndoOptionBits(), kOthers | (c.undoAfter ? kFxOptionPlugIns : 0u));
    EXPECT_EQ(EffectCrossfadeOptionBits(), kOthers | (c.crossfadeAfter ? kFxOptionPlugIns : 0u));
    CloseAllProjekte(0);
  }
  EffectUndoOptionBits() = 0;
  EffectCrossfadeOptionBits() = 0;
}

// A file opened as a view of its wave is processed in the file itself:
// the editor offers "Create Copy" on the wave project, not on its view.
TEST_F(VstDestructiveEditor, CreateCopyIsOfferedOnTheWaveButNotOnItsView) {
  ProjektInfo* w = Tone("viewed", 4000);
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(w, false);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->pi_Flags & kPiWaveView, 0u);
  for (const bool onView : {false, true}) {
    SCOPED_TRACE(onView ? "on the view" : "on the wave");
    bool shown = onView;
    (void)Run(onView ? view : w, false, [&](HWND dlg) {
      const HWND box = GetDlgItem(dlg, kChainEditorCreateCopy);
      shown = box != nullptr && IsWindowVisible(box);
    });
    EXPECT_EQ(shown, !onView);
  }
  CloseAllProjekte(0);
}

// "Create Copy" in the editor decides where an object's edit goes: ticked,
// into a new effect file that the object then plays, its own file left as
// it was; cleared, into the object's own file, the object staying on it.
TEST_F(VstDestructiveEditor, CreateCopyDecidesWhetherAnObjectsEditKeepsItsFile) {
  std::string name = rx::ScratchFolder() + "/rx_vst_copy_XXXXXX";
  const std::string folder = std::string(mkdtemp(name.data())) + "/";
  const struct {
    const char* name;
    bool bitBefore;
    bool click;     // the box clicked once in the editor
    bool copy;      // what the render must do
  } cases[] = {
      {"ticked as stored: a copy", true, false, true},
      {"cleared by a click: in place", true, true, false},
      {"ticked by a click: a copy", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EffectUndoOptionBits() = c.bitBefore ? 0xFFFFFFFFu : ~kFxOptionPlugIns;
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = 6000;
    r.rate = 44100;
    r.bits = 16;
    r.flags = kSiDisk | kSiWaveFile | kSiMono;
    r.channels = 1;
    r.name = "tone.wav";
    r.folder = folder;
    ProjektInfo* src = CreateProjekt(&r);
    ASSERT_NE(src, nullptr);
    std::vector<double> v(6000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = std::round(6000.0 * std::sin(static_cast<double>(i) * 0.05));
    WriteValues(GetProjektSample(src, 0), v);
    ProjektInfo* arr = Arrangement("arr", 1, 44100, 200000);
    std::snprintf(arr->pi_Folder, sizeof arr->pi_Folder, "%s", folder.c_str());
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    o->ple_PI = src;
    o->ple_SI = ListFirstAs<SampleInfo>(&src->pi_Samples);
    LockSample(o->ple_SI);
    o->ple_StartZeit = 0;
    o->ple_EndZeit = o->ple_EffEndZeit = 2000;
    o->ple_SourceOffset = 2000;
    o->ple_SourceEnd = 4000;
    o->ple_Flags |= kObjectSelected;
    UpdateObjectDerivedPositions(o, 3, 0x20000);
    InsertObjectSorted(o, ListFirstAs<SampleInfo>(&arr->pi_Samples));
    ASSERT_NE(CreateUndoProjekt(arr, 0, kUndoForce, 0, 0), nullptr);
    auto* gain = new VSTPlugin;
    ASSERT_EQ(gain->Load(VstTestPlugin("gain")), kVstLoadOk);
    gain->Resume();
    gain->SetParameter(0, 1.0f);  // twice
    InsertPluginIntoSlotTable(DestructivePluginTable(), gain, kSlotFirstFree);

    EXPECT_EQ(Run(arr, true, [&](HWND dlg) {
                if (c.click) SendMessage(GetDlgItem(dlg, kChainEditorCreateCopy), BM_CLICK, 0, 0);
              }),
              1);
    const std::vector<double> file = ReadValues(GetProjektSample(src, 0));
    ASSERT_EQ(file.size(), v.size());
    // Around the object's range: always the file as it was.
    for (size_t i : {size_t{0}, size_t{1999}, size_t{4000}, size_t{5999}}) EXPECT_EQ(file[i], v[i]) << i;
    // Inside it: doubled in the file itself only without a copy.
    EXPECT_EQ(file[3000], c.copy ? v[3000] : 2.0 * v[3000]);
    EXPECT_EQ(o->ple_PI == src, !c.copy);
    PlayListEntry* now = ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&arr->pi_Samples)->si_Objects);
    ASSERT_NE(now, nullptr);
    const std::vector<double> heard = ReadValues(now->ple_SI, now->ple_SourceOffset, 2000);
    EXPECT_EQ(heard[1000], 2.0 * v[3000]) << "the object plays the processed samples";
    if (c.copy) {
      EXPECT_NE(now->ple_PI, src);
      EXPECT_NE(std::string(now->ple_PI->pi_Name).find("_FX"), std::string::npos) << now->ple_PI->pi_Name;
    }
    FreeDestructivePluginTable();
    CloseAllProjekte(0);
  }
  EffectUndoOptionBits() = 0xFFFFFFFFu;
  std::filesystem::remove_all(folder);
}

TEST_F(VstDestructiveEditor, ThePluginLogTracesEachOpeningAndHowItClosed) {
  const std::string path = PluginLogPath();
  for (const int logging : {0, 1}) {
    SCOPED_TRACE(logging);
    {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs("a line of an earlier run\n", f);
      std::fclose(f);
    }
    ASSERT_TRUE(platform::WriteProfileString(platform::kProgramIni, "DirectX", "Logging", std::to_string(logging)));
    ResetPluginLogForTests();
    ProjektInfo* p = Tone("tone", 4000);
    (void)Run(p, false, [](HWND) {});
    (void)Run(p, true, [](HWND) {});
    char id[32];
    std::snprintf(id, sizeof id, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
    const std::string one = std::string("\nBEGIN OFFLINE EDITING, additional info: ") + id + "\n";
    const std::string expected = logging == 0 ? "a line of an earlier run\n"
                                              : one + "END OFFLINE DIALOG VIA CANCEL, additional info: " + id + "\n\n" +
                                                    one + "END OFFLINE DIALOG VIA OK, additional info: " + id + "\n\n";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string text;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    EXPECT_EQ(text, expected);
    CloseAllProjekte(0);
  }
  std::filesystem::remove(path);
  ASSERT_TRUE(platform::WriteProfileString(platform::kProgramIni, "DirectX", "Logging", ""));
  ResetPluginLogForTests();
}

// The destructive chain's filters render the range first, its VST chain
// after them in the chain's sink; the project's 16 bits take the result
// clipped; one undo step gives the range back; a cancel leaves it as it
// was; and the test play hears the same at the play buffer's size.
TEST_F(VstDestructive, TheFilterChainRendersTheRangeBeforeItsVstChain) {
  const struct {
    const char* name;
    bool floatEngine;
    float filterGain;
    int vsts;       // doubling VST plug-ins after the filter
    double factor;  // of every value, before the 16-bit clip
    int cancelAtPump;
    int bits = 16;  // of the project
  } cases[] = {
      {"a halving filter", false, 0.5f, 0, 0.5, 0},
      {"a doubling filter and a doubling VST", false, 2.0f, 1, 4.0, 0},
      {"the same in a float engine", true, 2.0f, 1, 4.0, 0},
      {"louder than full scale: clipped, not wrapped", false, 2.0f, 2, 8.0, 0},
      {"louder in a float engine", true, 4.0f, 1, 8.0, 0},
      {"cancelled in the middle: the range as it was", false, 2.0f, 0, 1.0, 2},
      {"a float project in a 16-bit engine: rendered in 16 bits", false, 2.0f, 1, 4.0, 0, 32},
      {"a float project in a float engine keeps its headroom", true, 2.0f, 1, 4.0, 0, 32},
  };
  InstallWaveRangeUndo();
  const bool keptFloat = ProgramProcessesInFloat();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetProgramProcessesInFloat(c.floatEngine);
    const int64_t length = c.cancelAtPump ? 441001 : 40000;
    ProjektInfo* p = c.bits == 16 ? Tone("tone", length) : Wave("tone", length, 44100, 32, kSiRam | kSiMono, 1);
    ASSERT_NE(p, nullptr);
    const bool isFloat = c.bits == 32;
    if (isFloat) {
      std::vector<double> v(static_cast<size_t>(length));
      for (size_t i = 0; i < v.size(); ++i) v[i] = 0.5 * std::sin(static_cast<double>(i) * 0.05);
      WriteValues(GetProjektSample(p, 0), v);
    }
    p->pi_RangeInfo.ri_Left = 0;
    p->pi_RangeInfo.ri_Right = p->pi_Length;
    FilterGraph* graph = DestructiveFilterGraph(p);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->Format().tag, c.floatEngine ? 3 : 1);
    ASSERT_EQ(graph->AddFilter(-1, Gain(c.filterGain), false), 0);
    for (int i = 0; i < c.vsts; ++i) Add("gain", 1.0f);
    std::swap(*DestructivePluginTable(), table_);
    CancellingSink sink(c.cancelAtPump);
    SetFxProgressWindowHooks({[&](int) { sink.windowOpen = true; }, [&] { sink.windowOpen = false; }});
    ProgressDisplaySink* keptSink = SetProgressDisplaySink(&sink);
    const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
    EXPECT_EQ(ApplyDestructivePlugins(p), c.cancelAtPump ? 0 : 1);
    (void)SetProgressDisplaySink(keptSink);
    SetFxProgressWindowHooks({});
    const std::vector<double> after = ReadValues(GetProjektSample(p, 0));
    ASSERT_EQ(after.size(), before.size());
    int wrong = 0;
    for (size_t i = 0; i < after.size(); ++i) {
      const double scaled = before[i] * c.factor;
      // The render's blocks are in the engine's format: a 16-bit engine
      // takes a float project to 16 bits, saturated at full scale.
      const double full = isFloat ? 1.0 : 32768.0;
      const bool clips = !(isFloat && c.floatEngine);
      const double expected = c.cancelAtPump ? before[i] : clips ? std::clamp(scaled, -full, full - full / 32768.0) : scaled;
      // (16 bits before the gains of 4: a step of 4 / 32768)
      const double tolerance = !isFloat ? 0.5 : c.floatEngine ? 1e-5 : 4.0 / 32768.0;
      wrong += std::fabs(after[i] - expected) > tolerance;
    }
    EXPECT_EQ(wrong, 0) << after[30] << " for " << before[30];
    EXPECT_EQ(p->pi_WaveUndoCount, c.cancelAtPump ? 0 : 1);
    if (!c.cancelAtPump) {
      EXPECT_EQ(UndoRangeStep(p), 1);
      EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), before);
    }
    FreeDestructivePluginTable();
    CloseAllProjekte(0);
  }
  SetProgramProcessesInFloat(keptFloat);
  RemoveWaveRangeUndo();
}

TEST_F(VstDestructive, TheTestPlayRunsTheFilterChainAtThePlayBufferSize) {
  const int32_t frames = GetTransportSettings().realTimeBufferSize;
  const struct {
    const char* name;
    float filterGain;
    int vsts;
    double factor;
  } cases[] = {
      {"a doubling filter", 2.0f, 0, 2.0},
      {"a doubling filter and a doubling VST", 2.0f, 1, 4.0},
      {"louder than full scale: saturated", 4.0f, 1, 8.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Tone("tone", 3 * static_cast<int64_t>(frames));
    p->pi_RangeInfo.ri_Left = 1000;
    p->pi_RangeInfo.ri_Right = 1000 + 2 * static_cast<int64_t>(frames) / 3;
    const int64_t range = p->pi_RangeInfo.ri_Right - p->pi_RangeInfo.ri_Left;
    ASSERT_EQ(DestructiveFilterGraph(p)->AddFilter(-1, Gain(c.filterGain), false), 0);
    for (int i = 0; i < c.vsts; ++i) Add("gain", 1.0f);
    std::swap(*DestructivePluginTable(), table_);
    if (*DestructivePluginTable() != nullptr) RestartSlotTable(*DestructivePluginTable(), 0, 44100, 0, 0);
    const std::vector<double> before = ReadValues(GetProjektSample(p, 0));
    ASSERT_TRUE(PrepareDestructiveTestPlay(p));
    AudioOutUnit unit;
    unit.project = p;
    unit.channels = 1;
    std::vector<int16_t> heard;
    std::vector<int16_t> block(static_cast<size_t>(frames));
    for (int b = 0; b < 3; ++b) {
      {
        // The playback thread's part: no allocation, no wait beyond the
        // play lock the buffer sender takes.
        testing::RealtimeScope rt;
        EXPECT_EQ(FillDestructiveTestBlock(&unit, reinterpret_cast<uint8_t*>(block.data()), 2 * frames), 1);
        EXPECT_EQ(rt.Allocations(), 0u);
      }
      heard.insert(heard.end(), block.begin(), block.end());
    }
    int wrong = 0;
    for (size_t i = 0; i < heard.size(); ++i) {
      const double expected = std::clamp(before[1000 + i % static_cast<size_t>(range)] * c.factor, -32768.0, 32767.0);
      wrong += std::fabs(heard[i] - expected) > 1.0;
    }
    EXPECT_EQ(wrong, 0) << heard[5] << " for " << before[1005];
    EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), before);
    StopDestructiveListening();
    FreeDestructivePluginTable();
    CloseAllProjekte(0);
  }
}

// ---- the format check and the descratcher's latency ----------------------------------

TEST_F(VstDestructive, TheFilterChainIsCheckedAgainstTheFormatOfTheWaveItProcesses) {
  struct Shape {
    int bits;
    uint32_t flags;
    int channels;
  };
  const Shape mono16{16, kSiRam | kSiMono, 1}, stereo16{16, kSiRam | kSiStereo, 2}, twoMonos16{16, kSiRam, 2},
      mono32{32, kSiRam | kSiMono, 1}, stereo32{32, kSiRam | kSiStereo, 2}, mono8{8, kSiRam | kSiMono, 1};
  const struct {
    const char* name;
    Shape builtFor, checked;
    bool fits;
  } cases[] = {
      {"a mono wave's chain for it", mono16, mono16, true},
      {"a stereo wave's for it", stereo16, stereo16, true},
      {"two mono tracks' for them", twoMonos16, twoMonos16, true},
      {"a float stereo wave's for it", stereo32, stereo32, true},
      {"an 8-bit wave's for it", mono8, mono8, true},
      {"a 16-bit wave's for a float one", mono16, mono32, false},
      {"a float wave's for a 16-bit one", mono32, mono16, false},
      {"an 8-bit wave's for a 16-bit one", mono8, mono16, false},
      {"a stereo wave's for a mono one", stereo16, mono16, false},
      {"a mono wave's for a stereo one", mono16, stereo16, false},
      {"a mono wave's for two mono tracks", mono16, twoMonos16, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* built = Wave("built", 1000, 44100, c.builtFor.bits, c.builtFor.flags, c.builtFor.channels);
    ProjektInfo* checked = Wave("checked", 1000, 44100, c.checked.bits, c.checked.flags, c.checked.channels);
    ASSERT_TRUE(built != nullptr && checked != nullptr);
    // Before any use there is no chain to mismatch: the render sets one up.
    EXPECT_TRUE(CheckDestructiveGraphFormat(checked));
    ASSERT_NE(DestructiveFilterGraph(built), nullptr);
    EXPECT_EQ(CheckDestructiveGraphFormat(checked), c.fits);
    EXPECT_TRUE(CheckDestructiveGraphFormat(built));
    FreeDestructivePluginTable();
    CloseAllProjekte(0);
  }
}

TEST_F(VstDestructive, TheDescratchersLatencyCountsWhenTheChainHoldsIt) {
  PlugInChainEntry other{};
  other.classId[0] = 0x60;  // one byte off the descratcher's
  PlugInChainEntry descratcher{};
  std::memcpy(descratcher.classId, kDescratcherClassId, sizeof descratcher.classId);
  const PlugInChainEntry none{};
  const struct {
    const char* name;
    std::vector<PlugInChainEntry> filters;
    const char* setting;  // null: not set
    int32_t latency;
  } cases[] = {
      {"no filter", {}, nullptr, 0},
      {"other filters", {none, other}, "2048", 0},
      {"the descratcher, the setting not set", {descratcher}, nullptr, 14336},
      {"behind another, the setting's frames", {other, descratcher}, "2048", 2048},
  };
  ProjektInfo* p = Tone("tone", 1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.setting != nullptr) {
      ASSERT_TRUE(platform::WriteProfileString(platform::kProgramIni, "Factors", "AlgorithmixDescratcherLatency", c.setting));
    } else {
      ASSERT_TRUE(platform::DeleteProfileKey(platform::kProgramIni, "Factors", "AlgorithmixDescratcherLatency"));
    }
    FilterGraph* chain = DestructiveFilterGraph(p);
    ASSERT_NE(chain, nullptr);
    for (const PlugInChainEntry& id : c.filters) {
      ASSERT_EQ(chain->AddFilter(chain->FilterCount() - 1, [id] { return std::make_unique<IdentifiedTransform>(id); },
                                 false),
                0);
    }
    EXPECT_EQ(GetDescratcherLatency(chain), c.latency);
    FreeDestructivePluginTable();
  }
  EXPECT_EQ(GetDescratcherLatency(nullptr), 0);
  ASSERT_TRUE(platform::DeleteProfileKey(platform::kProgramIni, "Factors", "AlgorithmixDescratcherLatency"));
}

}  // namespace
}  // namespace rx
