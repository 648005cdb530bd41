// Spectral cleaning driven as a user drives it: the spectral repair
// effect's designer opens on the arrangement object under the cursor, a
// region drawn with the drawing tool over a click repairs the preview and
// lands in the effect's list, Ctrl+Z takes it back, Cancel gives the list
// back as it was, Calculate keeps it. Also the display schemes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "effects/enhancers/fft_designer_effect.h"
#include "effectui/curves/hv_freehand_ruler.h"
#include "effectui/denoise/region_cleaning_dialog.h"
#include "effectui/tests/window_below.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/core/lists.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "engine/edit/edit_notify.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/effect_slots.h"
#include "engine/output/play_range.h"
#include "engine/project/objects.h"
#include "engine/project/project_shell.h"
#include "engine/services/edit_markers.h"
#include "engine/storage/cursor.h"
#include "engine/tests/null_transport_util.h"
#include "engine/tests/project_test_util.h"
#include "guikit/framework/skin_data.h"
#include "engine/playback/cursor_preview.h"
#include "engine/project/project_io.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/project/undo_sharing.h"
#include "engine/mixing/track_mix.h"
#include "guikit/tests/recorded_controls.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

#include <QTimer>

namespace {
using namespace rx;

class SpectralCleaning : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    ProjectTest::SetUp();
    RegisterStandardControls();
    InstallSpectralCleaningDialog();
    LastDisplaySchemeName().clear();  // the session's first opening
  }
  void TearDown() override {
    RemoveSpectralCleaningDialog();
    SelectProjectMixState(nullptr);
    ui::testing::DestroyAllWindows();
    ProjectTest::TearDown();
  }
  // A stereo tone with a click at 1 s, whole on track 0, the cursor on it.
  // More clicks go at `more` (frames).
  PlayListEntry* Place(int channels = 2, std::vector<int64_t> more = {}) {
    wave_ = Wave("w", kFrames, 44100, 16, kSiRam, channels);
    arr_ = Arrangement("a", 1, 44100, kFrames + 1000);
    if (!wave_ || !arr_) return nullptr;
    std::vector<int16_t> v(kFrames);
    for (int64_t i = 0; i < kFrames; ++i) {
      float x = Clean(i);
      if (i >= kClick && i < kClick + 8) x += (i & 1) ? 20000.0f : -20000.0f;
      for (int64_t at : more)
        if (i >= at && i < at + 8) x += (i & 1) ? 20000.0f : -20000.0f;
      v[i] = static_cast<int16_t>(x);
    }
    for (int c = 0; c < channels; ++c)
      if (!WriteSampleValues(GetProjektSample(wave_, c), 0, v.data(), kFrames * 2)) return nullptr;
    wave_->pi_RangeInfo.ri_Left = 0;
    wave_->pi_RangeInfo.ri_Right = kFrames;
    wave_->pi_CurrentRangeEntry = nullptr;
    SetActiveProject(wave_);
    PlayListEntry* o = InsertNewObject(arr_, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0);
    SetActiveProject(nullptr);
    arr_->pi_RangeInfo.ri_Left = kClick;
    arr_->pi_RangeInfo.ri_Right = kClick;
    return o;
  }
  static SpectrIntContainer List(PlayListEntry* o) {
    auto* e = static_cast<CSpectrInt*>(GetOrCreateObjectEffect(o, 243, false, nullptr));
    return e != nullptr ? GetSpectrIntContainer(e) : SpectrIntContainer{};
  }
  static int InUse(const SpectrIntContainer& list) {
    int n = 0;
    for (int32_t i = 0; i < list.count; ++i)
      n += ReadSpectrIntRegion(list.records + static_cast<size_t>(i) * kSpectrIntRegionBytes).id > 0;
    return n;
  }
  static float Clean(int64_t i) { return 2000.0f * std::sin(0.02f * static_cast<float>(i)); }
  // Energy of the preview's difference from the clean tone around the
  // click, first channel.
  static double ClickEnergy(const SpectralSampleWindow& w, int64_t at = kClick) {
    double e = 0;
    for (int64_t i = at - 200; i < at + 200; ++i) {
      const int64_t k = ProjectToBufferIndex(w, i);
      if (k < 0 || k >= w.frames) continue;
      const double d = w.working[k * w.channels] - Clean(i);
      e += d * d;
    }
    return e;
  }
  // The largest change of the preview from the untouched audio over the
  // project frames from .. to, first channel.
  static double LargestChange(const SpectralSampleWindow& w, int64_t from, int64_t to) {
    double most = 0;
    for (int64_t i = from; i < to; ++i) {
      const int64_t k = ProjectToBufferIndex(w, i) * w.channels;
      if (k >= 0 && k < static_cast<int64_t>(w.working.size()))
        most = std::max<double>(most, std::fabs(w.working[k] - w.untouched[k]));
    }
    return most;
  }
  // Drags the drawing tool over the click, 1 kHz to the top.
  static void DrawOverClick(CDSP16* d) { DrawOver(d, kClick); }
  // The same over `at`, within 100 ms after the click.
  static void DrawOver(CDSP16* d, int64_t at) {
    SD_Freehand& v = d->view();
    v.ShowTime(kClick - 4410, kClick + 4410);
    const POINT from{v.TimeToX(at - 300), v.FreqToY(v.FreqMax() - 10)};
    const POINT to{v.TimeToX(at + 300), v.FreqToY(1000.0)};
    ui::testing::Drag(v.GetSafeHwnd(), from, to);
  }
  static constexpr int64_t kFrames = 3 * 44100;
  static constexpr int64_t kClick = 44100;
  ProjektInfo* wave_ = nullptr;
  ProjektInfo* arr_ = nullptr;
};

CDSP16* DialogOf(HWND dlg) { return dynamic_cast<CDSP16*>(CWnd::FromHandle(dlg)); }
// The cleaning dialog `dlg` when it opened on an effect; otherwise it is
// cancelled (the test then sees it never opened) and null comes back.
CDSP16* DialogWithEffect(HWND dlg) {
  CDSP16* d = DialogOf(dlg);
  if (d == nullptr || d->effect() == nullptr) {
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    return nullptr;
  }
  return d;
}

// The view's FFT size goes to the nearest power of two on a logarithmic
// scale, inside 64..8192.
TEST(SpectralCleaningView, TheFftSizeIsTheNearestPowerOfTwoOnALogarithmicScale) {
  const struct {
    int32_t asked, got;
  } cases[] = {{1500, 2048}, {1400, 1024}, {1448, 1024}, {1449, 2048}, {1024, 1024},
               {3, 64},      {100000, 8192}, {-5, 64},   {90, 64},     {91, 128}};
  for (const auto& c : cases) {
    SD_Freehand v;
    v.SetFftSize(c.asked);
    EXPECT_EQ(v.FftSize(), c.got) << c.asked;
  }
}

TEST_F(SpectralCleaning, ADrawnRegionRepairsThePreviewAndUndoTakesItBack) {
  PlayListEntry* o = Place();
  ASSERT_NE(o, nullptr);
  struct Seen {
    bool opened = false, stereo = false;
    double before = 0, after = 0, undone = 0;
    int records = 0, recordsAfterUndo = -1, id = 0;
    SpectrIntRegion rec;
  } seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogWithEffect(dlg);
        if (d == nullptr) return;
        rx::recordedcontrols::ExpectRecordedControls(dlg, "effectui/tests", "region-cleaning-opened");
        seen.opened = true;
        seen.stereo = !d->mono() && IsWindowVisible(GetDlgItem(dlg, CDSP16::kLeft));
        seen.before = ClickEnergy(d->section());
        DrawOverClick(d);
        seen.after = ClickEnergy(d->section());
        const SpectrIntContainer list = GetSpectrIntContainer(d->effect());
        seen.records = InUse(list);
        if (list.count > 0) seen.rec = ReadSpectrIntRegion(list.records);
        if (!d->view().Regions().empty()) seen.id = d->view().Regions()[0].id;
        if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {
          for (int i = 0; i < 20; ++i) ui::testing::Pump();
          const std::string command = std::string("import -window root '") + grab + "-spectral.png'";
          EXPECT_EQ(std::system(command.c_str()), 0);
        }
        ::SetFocus(d->view().GetSafeHwnd());
        ui::testing::Key('Z', ui::testing::kCtrl);
        seen.undone = ClickEnergy(d->section());
        seen.recordsAfterUndo = InUse(GetSpectrIntContainer(d->effect()));
        DrawOverClick(d);
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDOK);
  ASSERT_TRUE(seen.opened);
  EXPECT_TRUE(seen.stereo);
  EXPECT_LT(seen.after, seen.before * 0.2) << "the click is repaired in the preview";
  EXPECT_EQ(seen.records, 1);
  EXPECT_EQ(seen.rec.id, seen.id);
  EXPECT_GT(seen.rec.id, 0);
  EXPECT_NEAR(seen.rec.start, kClick - 300, 40);
  EXPECT_NEAR(seen.rec.end, kClick + 300, 40);
  EXPECT_NEAR(seen.rec.lowerHz, 1000.0, 150.0);
  EXPECT_NEAR(seen.undone, seen.before, seen.before * 1e-6) << "undo gives the untouched audio back";
  EXPECT_EQ(seen.recordsAfterUndo, 0);
  EXPECT_EQ(InUse(List(o)), 1) << "Calculate keeps the region for the effect";
}

// Several regions drawn one after another: each repairs its own click,
// the later ones as well as the first.
TEST_F(SpectralCleaning, EveryRegionDrawnRepairsItsOwnClick) {
  const std::vector<int64_t> clicks = {kClick, kClick + 2500, kClick - 2500};
  ASSERT_NE(Place(2, {clicks[1], clicks[2]}), nullptr);
  std::vector<double> before, after;
  int regions = 0;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogWithEffect(dlg);
        if (d == nullptr) return;
        for (int64_t at : clicks) before.push_back(ClickEnergy(d->section(), at));
        for (int64_t at : clicks) DrawOver(d, at);
        for (int64_t at : clicks) after.push_back(ClickEnergy(d->section(), at));
        regions = static_cast<int>(d->view().Regions().size());
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDOK);
  ASSERT_EQ(after.size(), clicks.size());
  EXPECT_EQ(regions, 3);
  for (size_t i = 0; i < clicks.size(); ++i)
    EXPECT_LT(after[i], before[i] * 0.2) << "the click at " << clicks[i] << " is repaired in the preview";
}

// The Delete button beside a region just drawn: a click on it takes that
// region and its repair away (one undo step) and leaves the tools as they
// were.
TEST_F(SpectralCleaning, TheDeleteButtonBesideADrawnRegionTakesItAndItsRepairAway) {
  PlayListEntry* o = Place();
  ASSERT_NE(o, nullptr);
  struct {
    bool opened = false, shown = false;
    double before = 0, drawn = 0, deleted = 0, undone = 0;
    size_t regions = 99, regionsAfterUndo = 0;
    int toolBefore = -1, toolAfter = -1;
  } seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogWithEffect(dlg);
        if (d == nullptr) return;
        seen.opened = true;
        seen.before = ClickEnergy(d->section());
        DrawOverClick(d);
        seen.drawn = ClickEnergy(d->section());
        for (int i = 0; i < 5; ++i) ui::testing::Pump();
        ::UpdateWindow(d->view().GetSafeHwnd());
        CWnd* button = d->view().DeleteButton();
        seen.shown = button != nullptr && button->IsWindowVisible();
        seen.toolBefore = d->leftTool();
        if (seen.shown) ui::testing::Click(button->GetSafeHwnd(), POINT{5, 5});
        seen.toolAfter = d->leftTool();
        seen.regions = d->view().Regions().size();
        seen.deleted = ClickEnergy(d->section());
        ::SetFocus(d->view().GetSafeHwnd());
        ui::testing::Key('Z', ui::testing::kCtrl);
        seen.regionsAfterUndo = d->view().Regions().size();
        seen.undone = ClickEnergy(d->section());
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  (void)RunSpectralDesigner(arr_);
  ASSERT_TRUE(seen.opened);
  ASSERT_TRUE(seen.shown) << "the region drawn is selected, its button beside it";
  EXPECT_LT(seen.drawn, seen.before * 0.2);
  EXPECT_EQ(seen.regions, 0u);
  EXPECT_NEAR(seen.deleted, seen.before, seen.before * 1e-6) << "its repair went with it";
  EXPECT_EQ(seen.toolAfter, seen.toolBefore);
  EXPECT_EQ(seen.regionsAfterUndo, 1u);
  EXPECT_LT(seen.undone, seen.before * 0.2);
  (void)o;
}

// The switches beside a region just drawn: Show source lets the untouched
// click show and play in the preview while the effect still repairs it;
// Bypass does the same and the effect leaves the region out too; switched
// off, the click is repaired again.
TEST_F(SpectralCleaning, ShowSourceAndBypassBringTheClickBackAndOnlyBypassReachesTheEffect) {
  PlayListEntry* o = Place();
  ASSERT_NE(o, nullptr);
  struct Step {
    const char* what;
    int button;
    double energy = -1;
    int calculated = -1;
  };
  std::vector<Step> steps = {{"show source on", SD_Freehand::kShowSourceButton},
                             {"show source off", SD_Freehand::kShowSourceButton},
                             {"bypass on", SD_Freehand::kBypassButton},
                             {"bypass off", SD_Freehand::kBypassButton}};
  double before = 0, drawn = 0;
  bool opened = false;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogWithEffect(dlg);
        if (d == nullptr) return;
        opened = true;
        before = ClickEnergy(d->section());
        DrawOverClick(d);
        drawn = ClickEnergy(d->section());
        for (Step& s : steps) {
          for (int i = 0; i < 5; ++i) ui::testing::Pump();
          ::UpdateWindow(d->view().GetSafeHwnd());
          auto* b = d->view().SliceButtonWindow(s.button);
          if (b == nullptr || !b->IsWindowVisible()) break;
          ui::testing::Click(b->GetSafeHwnd(), POINT{5, 5});
          s.energy = ClickEnergy(d->section());
          const SpectrIntContainer list = GetSpectrIntContainer(d->effect());
          for (int32_t i = 0; i < list.count; ++i) {
            const SpectrIntRegion r = ReadSpectrIntRegion(list.records + static_cast<size_t>(i) * kSpectrIntRegionBytes);
            if (r.id > 0) s.calculated = r.calculated;
          }
        }
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  (void)RunSpectralDesigner(arr_);
  ASSERT_TRUE(opened);
  ASSERT_LT(drawn, before * 0.2);
  const struct {
    bool untouched;
    int calculated;
  } want[] = {{true, 0}, {false, 0}, {true, kRecordBypassed}, {false, 0}};
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].what);
    ASSERT_GE(steps[i].energy, 0) << "its button did not show";
    if (want[i].untouched)
      EXPECT_NEAR(steps[i].energy, before, before * 1e-6);
    else
      EXPECT_LT(steps[i].energy, before * 0.2);
    EXPECT_EQ(steps[i].calculated, want[i].calculated);
  }
  (void)o;
}

// A region switched to Bypass or Show source and kept by Calculate comes
// back, at the next opening, with that switch on: its button checked beside
// it, still editable, the click still untouched in the preview (and, when
// bypassed, left out by the effect); not as a calculated one, which could
// no longer be switched, moved or deleted, nor with the switch lost.
// Switched off there, the click is repaired again.
TEST_F(SpectralCleaning, ARegionsSwitchStaysOnWhenTheDialogOpensAgain) {
  const struct {
    const char* what;
    int button;
    uint32_t flag;
    uint8_t skipped, shown;  // the record's bytes 36 and 37
  } cases[] = {
      {"bypass", SD_Freehand::kBypassButton, kRegionBypass, kRecordBypassed, 0},
      {"show source", SD_Freehand::kShowSourceButton, kRegionShowSource, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlayListEntry* o = Place();
    ASSERT_NE(o, nullptr);
    struct Seen {
      bool opened = false, buttonShown = false, checked = false;
      uint32_t flags = 0;
      size_t regions = 0;
      double energy = -1;
    };
    const auto region = [](CDSP16* d, Seen* seen) {
      seen->opened = true;
      seen->regions = d->view().Regions().size();
      if (seen->regions == 1) seen->flags = d->view().Regions()[0].flags;
    };
    double before = 0;
    Seen first;
    {
      ui::testing::ModalGuard guard(
          [&](HWND dlg) {
            CDSP16* d = DialogWithEffect(dlg);
            if (d == nullptr) return;
            before = ClickEnergy(d->section());
            DrawOverClick(d);
            for (int i = 0; i < 5; ++i) ui::testing::Pump();
            ::UpdateWindow(d->view().GetSafeHwnd());
            auto* b = d->view().SliceButtonWindow(c.button);
            first.buttonShown = b != nullptr && b->IsWindowVisible();
            if (first.buttonShown) ui::testing::Click(b->GetSafeHwnd(), POINT{5, 5});
            region(d, &first);
            first.energy = ClickEnergy(d->section());
            SendMessage(dlg, WM_COMMAND, IDOK, 0);
          },
          8000);
      ASSERT_EQ(RunSpectralDesigner(arr_), IDOK);
    }
    ASSERT_TRUE(first.opened);
    ASSERT_TRUE(first.buttonShown);
    ASSERT_EQ(first.regions, 1u);
    ASSERT_NE(first.flags & c.flag, 0u);
    {
      const SpectrIntContainer list = List(o);
      ASSERT_EQ(InUse(list), 1);
      const SpectrIntRegion rec = ReadSpectrIntRegion(list.records);
      EXPECT_EQ(rec.calculated, c.skipped) << "only a bypassed region is left out by the effect";
      EXPECT_EQ(rec.sourceShown, c.shown);
    }
    Seen again, switchedOff;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          CDSP16* d = DialogWithEffect(dlg);
          if (d == nullptr) return;
          region(d, &again);
          again.energy = ClickEnergy(d->section());
          // Selected, its buttons come beside it with the switch checked.
          SD_Freehand& v = d->view();
          const RepairRegion r = v.Regions().empty() ? RepairRegion{} : v.Regions()[0];
          v.ShowTime(kClick - 4410, kClick + 4410);
          ui::testing::Click(v.GetSafeHwnd(),
                             POINT{v.TimeToX((r.left + r.right) / 2), v.FreqToY((r.topHz + r.bottomHz) / 2)});
          for (int i = 0; i < 5; ++i) ui::testing::Pump();
          ::UpdateWindow(v.GetSafeHwnd());
          auto* b = v.SliceButtonWindow(c.button);
          again.buttonShown = b != nullptr && b->IsWindowVisible();
          again.checked = again.buttonShown && b->GetCheck() == BST_CHECKED;
          if (again.buttonShown) ui::testing::Click(b->GetSafeHwnd(), POINT{5, 5});
          region(d, &switchedOff);
          switchedOff.energy = ClickEnergy(d->section());
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        8000);
    (void)RunSpectralDesigner(arr_);
    ASSERT_TRUE(again.opened);
    ASSERT_EQ(again.regions, 1u);
    EXPECT_NE(again.flags & c.flag, 0u) << "the switch came back";
    EXPECT_EQ(again.flags & kRegionCalculated, 0u) << "it came back as calculated";
    EXPECT_NEAR(again.energy, before, before * 1e-6) << "the switched click plays untouched";
    EXPECT_TRUE(again.buttonShown) << "a calculated region gets no buttons";
    EXPECT_TRUE(again.checked);
    EXPECT_EQ(switchedOff.flags & c.flag, 0u);
    EXPECT_LT(switchedOff.energy, before * 0.2) << "switched off, the click is repaired again";
  }
}

// The mouse all the way: a region drawn away from the click with the left
// button, then dragged onto the click with the right button's selection
// tool (picked before the left tool was picked again): the old place
// hears the untouched audio again, the click is repaired, the record
// moves; Ctrl+Z puts the region and the audio back, Ctrl+Y moves it again.
TEST_F(SpectralCleaning, ARegionDraggedOntoTheClickRepairsItAndGivesItsOldPlaceBack) {
  PlayListEntry* o = Place();
  ASSERT_NE(o, nullptr);
  constexpr int64_t kAway = 20000;  // the old place, well clear of the click's span
  struct Step {
    double click = 0;
    double oldPlace = -1;  // largest change from the untouched audio there
    int64_t recordStart = 0;
    int records = 0;
  };
  std::map<std::string, Step> seen;
  int rightTool = -1;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogWithEffect(dlg);
        if (d == nullptr) return;
        SD_Freehand& v = d->view();
        HWND view = v.GetSafeHwnd();
        const auto look = [&](const char* what) {
          Step s;
          s.click = ClickEnergy(d->section());
          s.oldPlace = LargestChange(d->section(), kClick + kAway - 3000, kClick + kAway + 3600);
          const SpectrIntContainer list = GetSpectrIntContainer(d->effect());
          s.records = InUse(list);
          for (int32_t i = 0; i < list.count; ++i) {
            const SpectrIntRegion r = ReadSpectrIntRegion(list.records + static_cast<size_t>(i) * kSpectrIntRegionBytes);
            if (r.id > 0) s.recordStart = r.start;
          }
          seen[what] = s;
        };
        look("opened");
        v.ShowTime(kClick - 3000, kClick + kAway + 3000);
        ::SetFocus(view);
        ui::testing::Key('1', ui::testing::kCtrl | ui::testing::kShift);
        ui::testing::Key('2', ui::testing::kCtrl);
        rightTool = d->rightTool();
        ui::testing::Drag(view, POINT{v.TimeToX(kClick + kAway), v.FreqToY(v.FreqMax() - 10)},
                          POINT{v.TimeToX(kClick + kAway + 600), v.FreqToY(1000.0)});
        look("drawn");
        const int y = v.FreqToY(5000.0);
        ui::testing::Drag(view, POINT{v.TimeToX(kClick + kAway + 300), y}, POINT{v.TimeToX(kClick), y}, 6,
                          ui::testing::kRight);
        look("moved");
        ::SetFocus(view);
        ui::testing::Key('Z', ui::testing::kCtrl);
        look("undone");
        ui::testing::Key('Y', ui::testing::kCtrl);
        look("redone");
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDOK);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(rightTool, 0) << "picking the left tool keeps the right one";
  const double before = seen["opened"].click;
  const struct Expect {
    const char* step;
    bool clickRepaired, oldPlaceTouched;
    int64_t recordStart;
  } expects[] = {
      {"drawn", false, true, kClick + kAway},
      {"moved", true, false, kClick - 300},
      {"undone", false, true, kClick + kAway},
      {"redone", true, false, kClick - 300},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.step);
    const Step& s = seen[e.step];
    if (e.clickRepaired) {
      EXPECT_LT(s.click, before * 0.2);
    } else {
      EXPECT_NEAR(s.click, before, before * 1e-6);
    }
    if (e.oldPlaceTouched) {
      EXPECT_GT(s.oldPlace, 0.0);
    } else {
      EXPECT_EQ(s.oldPlace, 0.0) << "the old place is the untouched audio again";
    }
    EXPECT_EQ(s.records, 1);
    EXPECT_NEAR(static_cast<double>(s.recordStart), static_cast<double>(e.recordStart), 120.0);
  }
  EXPECT_EQ(InUse(List(o)), 1);
}

// A region narrowed from either side by a drag of that edge gives the part
// it left back: every stretch of 300 frames farther than 600 frames from
// the new edge (the reach of a repair) hears the untouched audio again,
// and the part the region keeps stays repaired.
TEST_F(SpectralCleaning, ARegionNarrowedFromEitherSideGivesThePartItLeftBack) {
  PlayListEntry* o = Place();
  ASSERT_NE(o, nullptr);
  // Each case on a stretch of the clean tone of its own, clear of the click
  // and of the other case's region (regions stay across openings).
  const struct {
    const char* edge;
    bool right;
    int64_t at;
  } cases[] = {{"right edge", true, kClick + 20000}, {"left edge", false, kClick + 50000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edge);
    const int64_t inner = c.right ? c.at - 600 : c.at + 600;  // where the edge is dragged
    std::vector<double> drawn, narrowed;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          CDSP16* d = DialogWithEffect(dlg);
          if (d == nullptr) return;
          SD_Freehand& v = d->view();
          HWND view = v.GetSafeHwnd();
          v.ShowTime(c.at - 6000, c.at + 6000);
          ::SetFocus(view);
          ui::testing::Key('2', ui::testing::kCtrl);
          const int top = v.FreqToY(v.FreqMax() - 10), bottom = v.FreqToY(1000.0);
          ui::testing::Drag(view, POINT{v.TimeToX(c.at - 1500), top}, POINT{v.TimeToX(c.at + 1500), bottom});
          const auto profile = [&] {
            std::vector<double> p;
            for (int64_t at = c.at - 6000; at < c.at + 6000; at += 300) p.push_back(LargestChange(d->section(), at, at + 300));
            return p;
          };
          drawn = profile();
          const int y = (top + bottom) / 2;
          ui::testing::Drag(view, POINT{v.TimeToX(c.right ? c.at + 1500 : c.at - 1500), y}, POINT{v.TimeToX(inner), y});
          narrowed = profile();
          SendMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        8000);
    EXPECT_EQ(RunSpectralDesigner(arr_), IDOK);
    ASSERT_EQ(drawn.size(), 40u);
    int givenBack = 0, kept = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      const int64_t from = c.at - 6000 + 300 * static_cast<int64_t>(i), to = from + 300;
      SCOPED_TRACE(from - c.at);
      const bool left = c.right ? from >= inner + 600 : to <= inner - 600;
      const bool keeps = c.right ? from >= c.at - 1500 && to <= inner : from >= inner && to <= c.at + 1500;
      if (left) {
        EXPECT_EQ(narrowed[i], 0.0);
        givenBack += drawn[i] > 0;
      }
      if (keeps) {
        EXPECT_GT(narrowed[i], 0.0);
        ++kept;
      }
    }
    EXPECT_GE(givenBack, 5) << "the part left was repaired before";
    EXPECT_GE(kept, 2);
  }
}

// A mono object offers no channel choice: "Left" and "Right" are hidden,
// "Channel:" reads "Channel:    Mono" and is 50 pixels wider, the marker
// group follows it at once, and a drawn region repairs the one channel.
TEST_F(SpectralCleaning, AMonoObjectShowsMonoInPlaceOfTheChannelChoice) {
  struct Seen {
    bool open = false, left = false, right = false;
    std::string label, leftText;
    int labelWidth = 0, labelRight = 0, separatorLeft = 0;
    double before = 0, after = 0;
  };
  const auto open = [&](int channels) {
    Seen seen;
    if (Place(channels) == nullptr) return seen;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          CDSP16* d = DialogOf(dlg);
          seen.open = d != nullptr && d->effect() != nullptr;
          if (!seen.open) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
          seen.left = IsWindowVisible(GetDlgItem(dlg, CDSP16::kLeft));
          seen.right = IsWindowVisible(GetDlgItem(dlg, CDSP16::kRight));
          char text[64] = {};
          GetWindowText(GetDlgItem(dlg, CDSP16::kChannelLabel), text, sizeof text);
          seen.label = text;
          GetWindowText(GetDlgItem(dlg, CDSP16::kLeft), text, sizeof text);
          seen.leftText = text;
          RECT label{}, separator{};
          GetWindowRect(GetDlgItem(dlg, CDSP16::kChannelLabel), &label);
          GetWindowRect(GetDlgItem(dlg, CDSP16::kSeparatorMarkers), &separator);
          seen.labelWidth = label.right - label.left;
          seen.labelRight = label.right;
          seen.separatorLeft = separator.left;
          seen.before = ClickEnergy(d->section());
          DrawOverClick(d);
          seen.after = ClickEnergy(d->section());
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        8000);
    EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
    return seen;
  };
  const Seen stereo = open(2);
  const Seen mono = open(1);
  ASSERT_TRUE(stereo.open);
  ASSERT_TRUE(mono.open);
  EXPECT_TRUE(stereo.left && stereo.right);
  EXPECT_EQ(stereo.label, "Channel:");
  EXPECT_EQ(stereo.leftText, "Left");
  EXPECT_FALSE(mono.left || mono.right);
  EXPECT_EQ(mono.label, "Channel:    Mono");
  EXPECT_EQ(mono.labelWidth, stereo.labelWidth + 50);
  EXPECT_EQ(mono.separatorLeft, mono.labelRight) << "the marker group right after \"Channel:\"";
  EXPECT_LT(mono.after, mono.before * 0.2) << "the one channel is repaired";
}

TEST_F(SpectralCleaning, CancelGivesTheListBackAsItWas) {
  PlayListEntry* o = Place();
  ASSERT_NE(o, nullptr);
  int drawn = 0;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogWithEffect(dlg);
        if (d == nullptr) return;
        DrawOverClick(d);
        drawn = InUse(GetSpectrIntContainer(d->effect()));
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(InUse(List(o)), 0);
}

// The object's repair effect is on while the dialog shows it (its Play
// hears the repairs); Calculate with a region leaves it on, so that every
// play and export repairs the region; Cancel, or Calculate without a
// region, leaves it as the dialog found it.
TEST_F(SpectralCleaning, CalculateWithARegionLeavesTheRepairSwitchedOn) {
  struct Case {
    const char* name;
    bool onBefore;  // the object's effect exists and is on before opening
    bool draw;
    int button;
    bool onAfter;
  } const cases[] = {
      {"Calculate with a region", false, true, IDOK, true},
      {"Cancel with a region", false, true, IDCANCEL, false},
      {"Calculate without a region", false, false, IDOK, false},
      {"Cancel of an effect on before", true, true, IDCANCEL, true},
      {"Calculate without a region, on before", true, false, IDOK, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayListEntry* o = Place();
    ASSERT_NE(o, nullptr);
    if (c.onBefore) {
      auto* e = static_cast<CSpectrInt*>(GetOrCreateObjectEffect(o, 243, true, nullptr));
      ASSERT_NE(e, nullptr);
      e->SetOn(true);
    }
    bool onInDialog = false;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          CDSP16* d = DialogOf(dlg);
          if (d != nullptr && d->effect() != nullptr) {
            onInDialog = d->effect()->IsOn();
            if (c.draw) DrawOverClick(d);
          }
          SendMessage(dlg, WM_COMMAND, c.button, 0);
        },
        8000);
    EXPECT_EQ(RunSpectralDesigner(arr_), c.button);
    EXPECT_TRUE(onInDialog);
    auto* e = static_cast<CSpectrInt*>(GetOrCreateObjectEffect(o, 243, false, nullptr));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->IsOn(), c.onAfter);
    EXPECT_EQ(InUse(List(o)), c.draw && c.button == IDOK ? 1 : 0);
  }
}

// Calculate is one step of the arrangement's undo: Ctrl+Z takes the
// object's regions and its switched-on repair back, Ctrl+Y gives both
// again, so an undo and a redo never lose a repair the user calculated.
TEST_F(SpectralCleaning, CalculateIsOneUndoStepOfTheArrangement) {
  ASSERT_NE(Place(), nullptr);
  ASSERT_NE(CreateUndoProjekt(arr_, 0, kUndoForce, 0, 0), nullptr);  // the placing's step
  const int32_t steps = arr_->pi_UndoCount;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        if (CDSP16* d = DialogOf(dlg); d != nullptr && d->effect() != nullptr) DrawOverClick(d);
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
      },
      8000);
  ASSERT_EQ(RunSpectralDesigner(arr_), IDOK);
  EXPECT_EQ(arr_->pi_UndoCount, steps + 1);
  // The object as the arrangement holds it now: undo puts copies in place.
  const auto object = [&] {
    return ListFirstAs<PlayListEntry>(&ObjectListHolder(GetTrackByIndex(arr_, 0))->si_Objects);
  };
  const auto repairing = [&] {
    PlayListEntry* o = object();
    auto* e = o != nullptr ? static_cast<CSpectrInt*>(GetOrCreateObjectEffect(o, 243, false, nullptr)) : nullptr;
    return e != nullptr && e->IsOn() && InUse(GetSpectrIntContainer(e)) == 1;
  };
  ASSERT_TRUE(repairing());
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    (void)UndoProjektStep(arr_, 0);
    ASSERT_NE(object(), nullptr) << "the undo took the object away, not the cleaning";
    EXPECT_FALSE(repairing()) << "the undo left the repair";
    (void)RedoProjektStep(arr_);
    ASSERT_NE(object(), nullptr);
    EXPECT_TRUE(repairing()) << "the redo lost the repair";
  }
}

// An object trimmed at its start after Calculate plays its click where it
// was in the arrangement: opened again, the dialog shows the region over
// the click, and a second Calculate keeps it there, in the source too.
TEST_F(SpectralCleaning, ATrimmedObjectKeepsItsRegionOnTheClick) {
  PlayListEntry* o = Place();
  ASSERT_NE(o, nullptr);
  ui::testing::ModalGuard first(
      [&](HWND dlg) {
        if (CDSP16* d = DialogOf(dlg); d != nullptr && d->effect() != nullptr) DrawOverClick(d);
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
      },
      8000);
  ASSERT_EQ(RunSpectralDesigner(arr_), IDOK);
  // The first 10000 frames cut off: the click stays at kClick.
  constexpr int64_t kCut = 10000;
  o->ple_StartZeit += kCut;
  o->ple_SourceOffset += kCut;
  UpdateObjectDerivedPositions(o, 0x33, 0x20000);
  std::vector<RepairRegion> shown;
  ui::testing::ModalGuard again(
      [&](HWND dlg) {
        if (CDSP16* d = DialogOf(dlg)) shown = d->view().Regions();
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
      },
      8000);
  ASSERT_EQ(RunSpectralDesigner(arr_), IDOK);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NEAR(shown[0].left, kClick - 300, 40) << "the region shows away from the click";
  EXPECT_NEAR(shown[0].right, kClick + 300, 40);
  const SpectrIntContainer list = List(o);
  ASSERT_EQ(InUse(list), 1);
  const SpectrIntRegion rec = ReadSpectrIntRegion(list.records);
  EXPECT_NEAR(rec.sourceStart, kClick - 300, 40) << "the repair moved off the click in the source";
  EXPECT_NEAR(rec.sourceEnd, kClick + 300, 40);
  EXPECT_NEAR(rec.start, kClick - kCut - 300, 40) << "on the object's timeline";
}

// An object played slower or faster than its source: opened again and
// calculated without an edit, its region stays on the very frames it
// repairs, however often that is done, and no undo step is made for an
// edit that did not happen.
TEST_F(SpectralCleaning, ARegionOfAStretchedObjectStaysPutAcrossOpenings) {
  for (const float stretch : {1.1f, 0.7f, 1.37f}) {
    SCOPED_TRACE(stretch);
    PlayListEntry* o = Place();
    ASSERT_NE(o, nullptr);
    o->ple_Stretch = stretch;
    o->ple_EndZeit = o->ple_EffEndZeit =
        o->ple_StartZeit + static_cast<int64_t>(static_cast<double>(o->ple_SourceEnd - o->ple_SourceOffset) / stretch);
    UpdateObjectDerivedPositions(o, 0x33, 0x20000);
    ui::testing::ModalGuard first(
        [&](HWND dlg) {
          if (CDSP16* d = DialogOf(dlg); d != nullptr && d->effect() != nullptr) {
            // Edges at odd places, between the source's frames.
            SD_Freehand& v = d->view();
            v.ShowTime(kClick - 4410, kClick + 4410);
            const POINT from{v.TimeToX(kClick - 297), v.FreqToY(v.FreqMax() - 10)};
            const POINT to{v.TimeToX(kClick + 313), v.FreqToY(1000.0)};
            ui::testing::Drag(v.GetSafeHwnd(), from, to);
          }
          SendMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        8000);
    ASSERT_EQ(RunSpectralDesigner(arr_), IDOK);
    const SpectrIntContainer list = List(o);
    ASSERT_EQ(InUse(list), 1);
    const SpectrIntRegion calculated = ReadSpectrIntRegion(list.records);
    const int32_t steps = arr_->pi_UndoCount;
    for (int round = 1; round <= 4; ++round) {
      SCOPED_TRACE(round);
      ui::testing::ModalGuard again([&](HWND dlg) { SendMessage(dlg, WM_COMMAND, IDOK, 0); }, 8000);
      ASSERT_EQ(RunSpectralDesigner(arr_), IDOK);
      const SpectrIntRegion now = ReadSpectrIntRegion(List(o).records);
      EXPECT_EQ(now.sourceStart, calculated.sourceStart);
      EXPECT_EQ(now.sourceEnd, calculated.sourceEnd);
      EXPECT_EQ(now.start, calculated.start);
      EXPECT_EQ(now.end, calculated.end);
    }
    EXPECT_EQ(arr_->pi_UndoCount, steps) << "a Calculate without an edit made undo steps";
  }
}

// Ctrl with a digit picks the left button's tool; keys reach the dialog
// from the view that has the focus.
TEST_F(SpectralCleaning, CtrlDigitsPickTheTool) {
  ASSERT_NE(Place(), nullptr);
  struct Case {
    int key;
    int tool;
  } const cases[] = {{'7', 6}, {'1', 0}, {'8', 7}, {'2', 1}};
  std::vector<int> seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        if (d != nullptr) {
          for (const Case& c : cases) {
            ::SetFocus(d->view().GetSafeHwnd());
            ui::testing::Key(c.key, ui::testing::kCtrl);
            seen.push_back(d->view().LeftTool());
          }
        }
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cases[i].tool) << "key " << char(cases[i].key);
}

// The grid box and the "/" key each show and hide the view's grid, the box
// showing what the view draws, both ways and back.
TEST_F(SpectralCleaning, TheGridBoxAndTheSlashKeyShowAndHideTheViewsGrid) {
  ASSERT_NE(Place(), nullptr);
  struct Seen {
    bool box, grid;
  };
  std::vector<Seen> seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        if (d != nullptr) {
          auto look = [&] {
            seen.push_back({IsDlgButtonChecked(dlg, CDSP16::kGrid) == BST_CHECKED, d->view().Grid()});
          };
          look();
          for (int i = 0; i < 2; ++i) {
            ui::testing::Click(GetDlgItem(dlg, CDSP16::kGrid), POINT{4, 4});
            look();
          }
          for (int i = 0; i < 2; ++i) {
            ::SetFocus(d->view().GetSafeHwnd());
            ui::testing::Key(0xBF);
            look();
          }
        }
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  ASSERT_EQ(seen.size(), 5u);
  const bool shown[] = {true, false, true, false, true};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].box, shown[i]) << "step " << i;
    EXPECT_EQ(seen[i].grid, shown[i]) << "step " << i;
  }
}

std::vector<int64_t>& NumberedAt() {
  static std::vector<int64_t> at;
  return at;
}

// Calculate with both channels replaces the click markers inside a region
// by numbered ones, those of every region drawn; with one channel off, or
// outside every region, they stay.
TEST_F(SpectralCleaning, CalculateReplacesCoveredClickMarkersWithBothChannels) {
  struct Case {
    const char* name;
    bool rightOn;
    bool secondRegion;  // one more over the second marker
    std::vector<int64_t> replaced;
  } const cases[] = {{"both channels", true, false, {kClick + 4}},
                     {"left only", false, false, {}},
                     {"two regions", true, true, {kClick + 4, kClick + 3000}}};
  SetSpectralCleaningMarkerSetter([](ProjektInfo*, int64_t p) { NumberedAt().push_back(p); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberedAt().clear();
    ASSERT_NE(Place(), nullptr);
    ASSERT_NE(AddNamedMarker(arr_, "C", kClick + 4), nullptr);   // inside the region
    ASSERT_NE(AddNamedMarker(arr_, "C", kClick + 3000), nullptr);  // outside it
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          CDSP16* d = DialogOf(dlg);
          if (d != nullptr) {
            if (!c.rightOn) {
              HWND right = GetDlgItem(dlg, CDSP16::kRight);
              SendMessage(right, BM_SETCHECK, BST_UNCHECKED, 0);
            }
            DrawOverClick(d);
            if (c.secondRegion) DrawOver(d, kClick + 3000);
          }
          SendMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        8000);
    EXPECT_EQ(RunSpectralDesigner(arr_), IDOK);
    EXPECT_EQ(NumberedAt(), c.replaced);
    int left = 0;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&arr_->pi_Markers[0]); m; m = ListNextAs(m)) ++left;
    EXPECT_EQ(left, 2 - static_cast<int>(c.replaced.size()));
  }
  SetSpectralCleaningMarkerSetter(nullptr);
}

// The keys of the view memories, scrolling and the right button's tools,
// as a user presses them with the view focused.
TEST_F(SpectralCleaning, MemoriesScrollingAndToolKeys) {
  ASSERT_NE(Place(), nullptr);
  struct {
    int64_t from3 = 0, to3 = 0;
    bool stored1 = true, stored3 = false, recalled3 = false, untouchedBy4 = false, whole = false;
    int right = -1, left = -1;
    std::vector<int64_t> steps;
    int lineAway = 0;  // steps after which the cursor line stood elsewhere
    int64_t afterRelease = 0;
    int64_t rangeLeft = -1, rangeRight = -1;
  } seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        if (d == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        SD_Freehand& v = d->view();
        HWND view = v.GetSafeHwnd();
        ::SetFocus(view);
        // Ctrl + Numpad 6 keeps the view in memory 3 only.
        v.ShowTime(20000, 60000);
        ui::testing::Key(VK_NUMPAD6, ui::testing::kCtrl | ui::testing::kKeypad);
        seen.stored1 = d->memoryStored(1);
        seen.stored3 = d->memoryStored(3);
        seen.from3 = d->viewMemory(3).from;
        seen.to3 = d->viewMemory(3).to;
        v.ShowTime(0, 100000);
        ui::testing::Key(VK_NUMPAD4, ui::testing::kKeypad);  // never stored: nothing
        seen.untouchedBy4 = v.ViewFrom() == 0 && v.ViewTo() == 100000;
        ui::testing::Key(VK_NUMPAD6, ui::testing::kKeypad);
        seen.recalled3 = v.ViewFrom() == 20000 && v.ViewTo() == 60000;
        ui::testing::Key(VK_NUMPAD0, ui::testing::kKeypad);
        seen.whole = v.ViewFrom() == v.TimeMin() && v.ViewTo() == v.TimeMax();
        // Ctrl + Shift + digit: the right button's tool.
        ui::testing::Key('8', ui::testing::kCtrl | ui::testing::kShift);
        seen.right = d->rightTool();
        seen.left = d->leftTool();
        // Holding Right: 1 % of the visible width a step, 2.5 % from the
        // 41st repeat; released, it starts slowly again.
        v.ShowTime(0, 100000);
        for (int i = 0; i < 42; ++i) {
          const int64_t before = d->cursor();
          ui::testing::KeyDown(VK_RIGHT, ui::testing::kNone);
          seen.steps.push_back(d->cursor() - before);
          if (d->view().Cursor() != d->cursor()) ++seen.lineAway;
        }
        ui::testing::KeyUp(VK_RIGHT, ui::testing::kNone);
        const int64_t before = d->cursor();
        ui::testing::Key(VK_RIGHT);
        seen.afterRelease = d->cursor() - before;
        seen.rangeLeft = arr_->pi_RangeInfo.ri_Left;
        seen.rangeRight = arr_->pi_RangeInfo.ri_Right;
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  EXPECT_FALSE(seen.stored1);
  EXPECT_TRUE(seen.stored3);
  EXPECT_EQ(seen.from3, 20000);
  EXPECT_EQ(seen.to3, 60000);
  EXPECT_TRUE(seen.untouchedBy4);
  EXPECT_TRUE(seen.recalled3);
  EXPECT_TRUE(seen.whole);
  EXPECT_EQ(seen.right, 7);
  EXPECT_EQ(seen.left, 1);  // the drawing tool stays on the left
  ASSERT_EQ(seen.steps.size(), 42u);
  EXPECT_EQ(seen.lineAway, 0) << "the view's cursor line goes with every step";
  for (size_t i = 0; i < 40; ++i) EXPECT_EQ(seen.steps[i], 1000) << "repeat " << i + 1;
  EXPECT_EQ(seen.steps[40], 2500);
  EXPECT_EQ(seen.steps[41], 2500);
  EXPECT_EQ(seen.afterRelease, 1000);
  // An empty range follows the cursor.
  EXPECT_EQ(seen.rangeLeft, kClick + 40 * 1000 + 2 * 2500 + 1000);
  EXPECT_EQ(seen.rangeRight, seen.rangeLeft);
}

// The arrow keys page the view on by four fifths of its width only once the
// cursor passes the last tenth of it at either side: on that tenth's edge
// the view stays.
TEST_F(SpectralCleaning, TheArrowsPageTheViewOncePastATenthFromItsEdge) {
  ASSERT_NE(Place(), nullptr);
  const struct Step {
    int64_t from, to, cursor;  // the view and the cursor before, or -1 to keep them
    int key;
    int64_t cursorAfter, fromAfter;
  } steps[] = {
      // 40000 wide: a step of 400, a tenth 4000, a page 32000.
      {0, 40000, 35200, VK_RIGHT, 35600, 0},
      {-1, -1, -1, VK_RIGHT, 36000, 0},
      {-1, -1, -1, VK_RIGHT, 36400, 32000},
      {60000, 100000, 64800, VK_LEFT, 64400, 60000},
      {-1, -1, -1, VK_LEFT, 64000, 60000},
      {-1, -1, -1, VK_LEFT, 63600, 28000},
  };
  std::vector<std::pair<int64_t, int64_t>> seen;
  int64_t timeMin = -1, timeMax = -1;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        if (d == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        SD_Freehand& v = d->view();
        ::SetFocus(v.GetSafeHwnd());
        timeMin = v.TimeMin();
        timeMax = v.TimeMax();
        for (const Step& s : steps) {
          if (s.from >= 0) {
            v.ShowTime(s.from, s.to);
            SpectralDesignerHooks::CursorMoved(arr_, s.cursor);
          }
          ui::testing::Key(s.key);
          seen.emplace_back(d->cursor(), v.ViewFrom());
        }
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  ASSERT_LE(timeMin, 28000);
  ASSERT_GE(timeMax, 72000);
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, steps[i].cursorAfter) << i;
    EXPECT_EQ(seen[i].second, steps[i].fromAfter) << i;
  }
}

// Markers from the dialog: the jump keys and buttons find click markers
// ("C"; without Ctrl also plain markers, never CD markers), the marker
// button sets and removes one at the cursor, play starts 2000 samples
// before a region the cursor lies just before, and copying to the click
// markers without a selected region says so and adds nothing.
TEST_F(SpectralCleaning, MarkersJumpToggleCopyAndPlayBeforeARegion) {
  PlayListEntry* o = Place();
  ASSERT_NE(o, nullptr);
  ASSERT_NE(AddNamedMarker(arr_, "C", kClick + 6000), nullptr);
  MarkerListEntry* plain = AddNamedMarker(arr_, "", kClick + 3000);
  ASSERT_NE(plain, nullptr);
  plain->ml_TypeBits &= ~0x1E00u;
  MarkerListEntry* cd = AddNamedMarker(arr_, "", kClick + 1000);
  ASSERT_NE(cd, nullptr);
  cd->ml_TypeBits |= 0x200u;
  ASSERT_NE(AddNamedMarker(arr_, "C", kFrames + 500), nullptr);  // past the object
  struct Case {
    int64_t from;
    int direction;
    bool onlyClick;
    int64_t found;
  } const cases[] = {
      {kClick, 1, false, kClick + 3000}, {kClick, 1, true, kClick + 6000}, {kClick + 6000, 1, false, -1},
      {kClick + 6000, -1, false, kClick + 3000}, {kClick + 3000, -1, false, -1}, {kClick + 3000, -1, true, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CDSP16::FindClickMarker(arr_, o, c.from, c.direction, c.onlyClick), c.found)
        << c.from << " " << c.direction << " " << c.onlyClick;

  struct {
    int64_t afterNext = -1, afterCtrlNext = -1, playFrom = -1, lineAfterNext = -1, lineAfterCtrlNext = -1;
    bool set = false, removed = false;
    size_t regionsAfterCopy = 99, messages = 0;
    std::string message;
  } seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        if (d == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        ::SetFocus(d->view().GetSafeHwnd());
        ui::testing::Click(GetDlgItem(dlg, CDSP16::kNextMarker), POINT{4, 4});
        seen.afterNext = GetCursorPosition(arr_);
        seen.lineAfterNext = d->view().Cursor();
        ui::testing::Key(0xBB, ui::testing::kCtrl);  // "=" with Ctrl: click markers only
        seen.afterCtrlNext = GetCursorPosition(arr_);
        seen.lineAfterCtrlNext = d->view().Cursor();
        // The marker button at a free place sets "C", again removes it.
        SetCursorPosition(arr_, kClick + 9000, 0, 0);
        ui::testing::Click(GetDlgItem(dlg, CDSP16::kToggleMarker), POINT{4, 4});
        seen.set = FindNextNamedMarker(arr_, kClick + 8999, true, {"C"}) != nullptr &&
                   FindNextNamedMarker(arr_, kClick + 8999, true, {"C"})->ml_Position == kClick + 9000;
        ui::testing::Click(GetDlgItem(dlg, CDSP16::kToggleMarker), POINT{4, 4});
        MarkerListEntry* next = FindNextNamedMarker(arr_, kClick + 8999, true, {"C"});
        seen.removed = next == nullptr || next->ml_Position != kClick + 9000;
        // Nothing selected: told, and no region made.
        const size_t asked = bridge_->bridge.Questions().size();
        ui::testing::Click(GetDlgItem(dlg, CDSP16::kCopyToMarkers), POINT{4, 4});
        seen.regionsAfterCopy = d->view().Regions().size();
        seen.messages = bridge_->bridge.Questions().size() - asked;
        if (seen.messages > 0) seen.message = bridge_->bridge.Questions().back().text;
        // A region, the cursor 1000 samples before it: play starts 2000
        // before the region.
        (void)d->view().AddRegion(kClick + 20000, kClick + 21000, 1000.0, 5000.0, 1.0f);
        SetCursorPosition(arr_, kClick + 19000, 0, 0);
        seen.playFrom = CDSP16::PlayStartBeforeRegion(d->view().Regions(), kClick + 19000);
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  EXPECT_EQ(seen.afterNext, kClick + 3000);
  EXPECT_EQ(seen.afterCtrlNext, kClick + 6000);
  EXPECT_EQ(seen.lineAfterNext, kClick + 3000) << "the view's cursor line goes with the jump";
  EXPECT_EQ(seen.lineAfterCtrlNext, kClick + 6000);
  EXPECT_TRUE(seen.set);
  EXPECT_TRUE(seen.removed);
  EXPECT_EQ(seen.regionsAfterCopy, 0u);
  EXPECT_EQ(seen.messages, 1u);
  EXPECT_EQ(seen.message.rfind("There is no definite range selection source for the copy.", 0), 0u) << seen.message;
  EXPECT_EQ(seen.playFrom, kClick + 18000);
  // A calculated region holds no play back; a position far before is kept.
  std::vector<RepairRegion> regions(1);
  regions[0].left = 5000;
  regions[0].right = 6000;
  EXPECT_EQ(CDSP16::PlayStartBeforeRegion(regions, 4000), 3000);
  EXPECT_EQ(CDSP16::PlayStartBeforeRegion(regions, 2000), 2000);
  EXPECT_EQ(CDSP16::PlayStartBeforeRegion(regions, 6000), 6000);
  regions[0].left = 1000;
  EXPECT_EQ(CDSP16::PlayStartBeforeRegion(regions, 500), 0);
  regions[0].flags = kRegionCalculated;
  EXPECT_EQ(CDSP16::PlayStartBeforeRegion(regions, 500), 500);
  // The last sample of a region and one before its lead; and each region in
  // turn, the second taking the place the first gave.
  regions[0] = RepairRegion{};
  regions[0].left = 5000;
  regions[0].right = 6000;
  EXPECT_EQ(CDSP16::PlayStartBeforeRegion(regions, 5999), 3000);
  EXPECT_EQ(CDSP16::PlayStartBeforeRegion(regions, 2999), 2999);
  regions.push_back(RepairRegion{});
  regions[1].left = 4000;
  regions[1].right = 4500;
  EXPECT_EQ(CDSP16::PlayStartBeforeRegion(regions, 5500), 2000);
  EXPECT_EQ(CDSP16::PlayStartBeforeRegion(regions, 4200), 2000);
}

// The first place of the window and its smallest size.
TEST_F(SpectralCleaning, TheWindowOpensWithinTheScreenAndSnapsBackToItsMinimum) {
  const RECT desktop{0, 0, 1920, 1080};
  struct Case {
    const char* name;
    bool remembered;
    RECT last, main, placed;
  } const cases[] = {
      {"the last place", true, {100, 100, 900, 700}, {0, 0, 1920, 1040}, {100, 100, 900, 700}},
      {"nothing remembered", false, {}, {0, 0, 1920, 1040}, {545, 320, 1375, 820}},
      {"too small", true, {100, 100, 250, 250}, {0, 0, 1920, 1040}, {545, 320, 1375, 820}},
      {"too high", true, {100, -150, 900, 500}, {0, 0, 1920, 1040}, {545, 320, 1375, 820}},
      {"off the screen", true, {1500, 100, 2300, 700}, {0, 0, 1920, 1040}, {545, 320, 1375, 820}},
      {"a narrow main window", false, {}, {-20, 50, 700, 500}, {0, 150, 700, 500}},
      // The edges: the remembered place is kept up to the screen's (or the
      // main window's) edges, from 200 x 200 and from 100 pixels above 0.
      {"on every edge", true, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}},
      {"one past the left", true, {-1, 100, 800, 700}, {0, 0, 1920, 1040}, {545, 320, 1375, 820}},
      {"one past the top", true, {100, -1, 900, 700}, {0, 0, 1920, 1040}, {545, 320, 1375, 820}},
      {"one past the right", true, {1121, 100, 1921, 700}, {0, 0, 1920, 1040}, {545, 320, 1375, 820}},
      {"one past the bottom", true, {100, 481, 900, 1081}, {0, 0, 1920, 1040}, {545, 320, 1375, 820}},
      {"200 square", true, {100, 100, 300, 300}, {0, 0, 1920, 1040}, {100, 100, 300, 300}},
      {"199 wide", true, {100, 100, 299, 300}, {0, 0, 1920, 1040}, {545, 320, 1375, 820}},
      {"199 high", true, {100, 100, 300, 299}, {0, 0, 1920, 1040}, {545, 320, 1375, 820}},
      {"100 above 0", true, {100, -100, 900, 500}, {0, -200, 1920, 1040}, {100, -100, 900, 500}},
      {"101 above 0", true, {100, -101, 900, 500}, {0, -200, 1920, 1040}, {545, 220, 1375, 720}},
      {"a main window 832 wide", false, {}, {0, 0, 832, 400}, {1, 100, 831, 400}},
  };
  for (const Case& c : cases) {
    const RECT r = CDSP16::PlaceWindow(c.remembered ? &c.last : nullptr, desktop, c.main);
    EXPECT_EQ(r.left, c.placed.left) << c.name;
    EXPECT_EQ(r.top, c.placed.top) << c.name;
    EXPECT_EQ(r.right, c.placed.right) << c.name;
    EXPECT_EQ(r.bottom, c.placed.bottom) << c.name;
  }

  ASSERT_NE(Place(), nullptr);
  struct {
    SIZE minimum{};
    RECT before{}, after{};
    bool viewFills = false, bottomRowInside = false;
  } seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        if (d == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        seen.minimum = d->minimumSize();
        GetWindowRect(dlg, &seen.before);
        MoveWindow(dlg, seen.before.left, seen.before.top, 300, 200, TRUE);
        ui::testing::Pump();
        GetWindowRect(dlg, &seen.after);
        RECT client{}, view{}, help{};
        GetClientRect(dlg, &client);
        GetWindowRect(GetDlgItem(dlg, CDSP16::kView), &view);
        GetWindowRect(GetDlgItem(dlg, CDSP16::kHelp), &help);
        POINT viewTop{view.left, view.top}, helpCorner{help.right, help.bottom};
        ScreenToClient(dlg, &viewTop);
        ScreenToClient(dlg, &helpCorner);
        seen.viewFills = view.right - view.left == client.right - client.left && viewTop.y > 0;
        seen.bottomRowInside = helpCorner.x <= client.right && helpCorner.y <= client.bottom;
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  EXPECT_GT(seen.minimum.cx, 300);
  EXPECT_GT(seen.minimum.cy, 500);
  // Too small: the smallest size, where the window was.
  EXPECT_EQ(seen.after.right - seen.after.left, seen.minimum.cx);
  EXPECT_EQ(seen.after.bottom - seen.after.top, seen.minimum.cy);
  EXPECT_EQ(seen.after.left, seen.before.left);
  EXPECT_EQ(seen.after.top, seen.before.top);
  EXPECT_TRUE(seen.viewFills);
  EXPECT_TRUE(seen.bottomRowInside);
}

// Ctrl+Y gives back what Ctrl+Z took, repaired again, until a new change;
// the function keys tune the view's frame size, brightness and contrast.
TEST_F(SpectralCleaning, RedoAndTheViewKeys) {
  ASSERT_NE(Place(), nullptr);
  struct {
    int undone = -1, redone = -1, afterNewChange = -1;
    double before = 0, redoneEnergy = 0;
    std::vector<std::string> wrong;
  } seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogWithEffect(dlg);
        if (d == nullptr) return;
        seen.before = ClickEnergy(d->section());
        DrawOverClick(d);
        ::SetFocus(d->view().GetSafeHwnd());
        ui::testing::Key('Z', ui::testing::kCtrl);
        seen.undone = InUse(GetSpectrIntContainer(d->effect()));
        ui::testing::Key('Y', ui::testing::kCtrl);
        seen.redone = InUse(GetSpectrIntContainer(d->effect()));
        seen.redoneEnergy = ClickEnergy(d->section());
        // Undone and drawn anew: nothing is left to redo.
        ui::testing::Key('Z', ui::testing::kCtrl);
        DrawOverClick(d);
        ui::testing::Key('Y', ui::testing::kCtrl);
        seen.afterNewChange = static_cast<int>(d->view().Regions().size());

        SD_Freehand& v = d->view();
        struct Step {
          int key, mods;
          float brightness;  // before the key
          int32_t fft;       // after
          float expectBrightness, expectContrast;
        };
        v.SetFftSize(1024);
        v.SetContrast(100.0f);
        const Step steps[] = {
            {VK_F3, ui::testing::kCtrl, 4.0f, 2048, 4.0f, 100.0f},
            {VK_F2, ui::testing::kCtrl, 4.0f, 1024, 4.0f, 100.0f},
            {VK_F3, ui::testing::kShift, 4.0f, 1024, 5.0f, 100.0f},
            {VK_F3, ui::testing::kShift, 1.5f, 1024, 2.0f, 100.0f},
            {VK_F3, ui::testing::kShift, 0.5f, 1024, 0.6f, 100.0f},
            {VK_F2, ui::testing::kShift, 0.5f, 1024, 0.4f, 100.0f},
            {VK_F2, ui::testing::kShift, 3.0f, 1024, 2.0f, 100.0f},
            // At 1 and at 2 the larger step.
            {VK_F3, ui::testing::kShift, 1.0f, 1024, 1.5f, 100.0f},
            {VK_F2, ui::testing::kShift, 1.0f, 1024, 0.5f, 100.0f},
            {VK_F3, ui::testing::kShift, 2.0f, 1024, 3.0f, 100.0f},
            {VK_F2, ui::testing::kShift, 2.0f, 1024, 1.0f, 100.0f},
            {VK_F3, ui::testing::kAlt, 3.0f, 1024, 3.0f, 101.0f},
            {VK_F2, ui::testing::kAlt, 3.0f, 1024, 3.0f, 100.0f},
        };
        for (const Step& st : steps) {
          v.SetBrightness(st.brightness);
          ui::testing::Key(st.key, st.mods);
          if (v.FftSize() != st.fft || std::fabs(v.Brightness() - st.expectBrightness) > 1e-5f ||
              std::fabs(v.Contrast() - st.expectContrast) > 1e-5f)
            seen.wrong.push_back("F" + std::to_string(st.key - VK_F1 + 1) + " mods " + std::to_string(st.mods) +
                                 " from " + std::to_string(st.brightness) + ": fft " + std::to_string(v.FftSize()) +
                                 " brightness " + std::to_string(v.Brightness()) + " contrast " +
                                 std::to_string(v.Contrast()));
        }
        // Ctrl+Up/Down: the vertical factor from 0.1, doubling and halving
        // up to 0.2, steps of 0.1 above, held within 0.0125..0.5.
        const struct {
          int key;
          double after;
        } factors[] = {{VK_UP, 0.2},   {VK_UP, 0.4},   {VK_UP, 0.5},    {VK_UP, 0.5},      {VK_DOWN, 0.4},
                       {VK_DOWN, 0.3}, {VK_DOWN, 0.2}, {VK_DOWN, 0.1},  {VK_DOWN, 0.05},   {VK_DOWN, 0.025},
                       {VK_DOWN, 0.0125}, {VK_DOWN, 0.0125}, {VK_UP, 0.025}};
        if (std::fabs(v.VerticalFactor() - 0.1) > 1e-9) seen.wrong.push_back("vertical factor at opening");
        for (const auto& f : factors) {
          ui::testing::Key(f.key, ui::testing::kCtrl);
          if (std::fabs(v.VerticalFactor() - f.after) > 1e-9)
            seen.wrong.push_back("vertical factor " + std::to_string(v.VerticalFactor()) + ", expected " +
                                 std::to_string(f.after));
        }
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  EXPECT_EQ(seen.undone, 0);
  EXPECT_EQ(seen.redone, 1);
  EXPECT_LT(seen.redoneEnergy, seen.before * 0.5);
  EXPECT_EQ(seen.afterNewChange, 1);
  EXPECT_TRUE(seen.wrong.empty()) << seen.wrong.front();
}

// The tips of the controls, and what the rest of the program tells the
// open dialog (nothing happens while none is open).
TEST_F(SpectralCleaning, TooltipsAndTheProgramsNotifications) {
  struct Tip {
    int control, string;
    const char* starts;
  } const tips[] = {
      {CDSP16::kPlay, 20053, "Play\n\nPlays from the start position."},
      {CDSP16::kCopyToMarkers, 24192, "Apply range selection to all click markers\n\n"},
      {CDSP16::kStrength, 20062, "Intensitate\n\n"},
      {CDSP16::kView, 20062, "Intensitate\n\n"},
      {IDOK, 20057, "Calculation\n\n"},
      {4851, 0, ""},
  };
  for (const Tip& t : tips) {
    EXPECT_EQ(SpectralTooltipStringId(t.control), t.string) << t.control;
    EXPECT_EQ(SpectralTooltipText(t.control).rfind(t.starts, 0), 0u) << t.control;
  }
  EXPECT_TRUE(SpectralTooltipText(4851).empty());

  // Closed: nothing to tell, nothing breaks.
  SpectralDesignerHooks::PlaybackStopped();
  SpectralDesignerHooks::CursorMoved(arr_, 5);
  EXPECT_EQ(SpectralDesignerHooks::OpenDialog(), nullptr);

  ASSERT_NE(Place(), nullptr);
  // Each control with a tip has it as a whole-window tool of the dialog's
  // tooltip control (tips 320 pixels wide at most).
  const int tipped[] = {IDOK, IDCANCEL, CDSP16::kPlay, CDSP16::kGrid, CDSP16::kStrength, CDSP16::kCopyToMarkers};
  struct {
    bool open = false, child = false, notOurs = true, started = false, stopped = false;
    int64_t cursor = -1, otherCursor = -1, from = -1, to = -1;
    bool outsideIgnored = false;
    std::vector<std::string> tipTexts;
  } seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        seen.open = SpectralDesignerHooks::OpenDialog() == d && d != nullptr;
        if (!seen.open) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        HWND tip = nullptr;
        for (HWND h = GetTopWindow(nullptr); h != nullptr && tip == nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
          char cls[64] = {};
          GetClassName(h, cls, sizeof cls);
          if (std::string(cls) == kTooltipClass && GetParent(h) == dlg && SendMessage(h, TTM_GETMAXTIPWIDTH, 0, 0) == 320)
            tip = h;
        }
        for (int control : tipped) {
          char text[512] = {};
          TOOLINFO ti;
          ti.uFlags = TTF_IDISHWND;
          ti.hwnd = dlg;
          ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dlg, control));
          ti.lpszText = text;
          if (tip != nullptr) SendMessage(tip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
          seen.tipTexts.push_back(text);
        }
        seen.child = SpectralDesignerHooks::IsDesignerWindow(GetDlgItem(dlg, CDSP16::kPlay));
        seen.notOurs = SpectralDesignerHooks::IsDesignerWindow(dlg);
        SpectralDesignerHooks::PlaybackStarted(arr_);
        seen.started = d->transportState() == 1;
        SpectralDesignerHooks::PlaybackStopped();
        seen.stopped = d->transportState() == 3;
        SpectralDesignerHooks::CursorMoved(arr_, kClick + 777);
        seen.cursor = d->cursor();
        SpectralDesignerHooks::CursorMoved(wave_, 5);  // another project's cursor
        seen.otherCursor = d->cursor();
        SpectralDesignerHooks::ShowRange(kClick - 1000, kClick + 1000);
        seen.from = d->view().ViewFrom();
        seen.to = d->view().ViewTo();
        SpectralDesignerHooks::ShowRange(-5, kClick);  // outside the totals
        seen.outsideIgnored = d->view().ViewFrom() == seen.from;
        // The project goes: the dialog with it.
        SpectralDesignerHooks::ProjectDeleted(arr_);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  EXPECT_TRUE(seen.open);
  EXPECT_TRUE(seen.child);
  EXPECT_FALSE(seen.notOurs);
  EXPECT_TRUE(seen.started);
  EXPECT_TRUE(seen.stopped);
  EXPECT_EQ(seen.cursor, kClick + 777);
  EXPECT_EQ(seen.otherCursor, kClick + 777);
  EXPECT_EQ(seen.from, kClick - 1000);
  EXPECT_EQ(seen.to, kClick + 1000);
  EXPECT_TRUE(seen.outsideIgnored);
  ASSERT_EQ(seen.tipTexts.size(), std::size(tipped));
  for (size_t i = 0; i < std::size(tipped); ++i) {
    EXPECT_FALSE(seen.tipTexts[i].empty()) << tipped[i];
    EXPECT_EQ(seen.tipTexts[i], SpectralTooltipText(tipped[i])) << tipped[i];
  }
  EXPECT_EQ(SpectralDesignerHooks::OpenDialog(), nullptr);
}

TEST_F(SpectralCleaning, NoProjectOpensNoDialog) { EXPECT_EQ(OpenSpectralCleaningDialog(nullptr), IDCANCEL); }

// The program's own notices, as the transport, the play-position follow-up
// and DeleteProjekt send them, reach the dialog opened without a project
// (the mixer's arrangement); another project's notices leave it alone.
TEST_F(SpectralCleaning, TheProgramsPlayPositionAndDeletionNoticesReachTheDialog) {
  ASSERT_NE(Place(), nullptr);
  SelectProjectMixState(arr_);
  // Cursor kOpening: as the dialog opened; kStopped: the project's cursor
  // (where Stop puts it).
  constexpr int64_t kOpening = -1, kStopped = -2;
  struct Step {
    const char* what;
    std::function<void()> notice;
    int state;
    int64_t cursor;
  };
  struct {
    bool open = false;
    std::vector<std::pair<int, int64_t>> after;
    std::vector<int64_t> lines;  // where the view draws its cursor line
    int64_t opening = 0, stopped = 0;
    bool stillOpen = false;
  } seen;
  const std::vector<Step> steps = {
      {"start of another project", [&] { NotifyPlayStateChanged(wave_, kPlayStateStart); }, 3, kOpening},
      {"start", [&] { NotifyPlayStateChanged(arr_, kPlayStateStart); }, 1, kOpening},
      {"position", [&] { NotifyPlayPositionChanged(arr_, kClick + 321, 0); }, 1, kClick + 321},
      {"skipped position", [&] { NotifyPlayPositionChanged(arr_, kClick + 9, 1); }, 1, kClick + 9},
      {"another project's position", [&] { NotifyPlayPositionChanged(wave_, 17, 0); }, 1, kClick + 9},
      {"stop", [&] { NotifyPlayStateChanged(nullptr, kPlayStateStop); }, 3, kStopped},
      {"a code other than start or stop", [&] { NotifyPlayStateChanged(arr_, 5); }, 3, kStopped},
  };
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        seen.open = d != nullptr && d->effect() != nullptr;
        if (!seen.open) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        seen.opening = d->cursor();
        seen.stopped = GetCursorPosition(arr_);
        for (const Step& s : steps) {
          s.notice();
          seen.after.emplace_back(d->transportState(), d->cursor());
          seen.lines.push_back(d->view().Cursor());
        }
        // Deleting another project keeps the dialog; its own ends it.
        ProjektInfo* other = Wave("other", 100);
        ASSERT_NE(other, nullptr);
        DeleteProjekt(other);
        for (int i = 0; i < 5; ++i) ui::testing::Pump();
        seen.stillOpen = SpectralDesignerHooks::OpenDialog() == d && IsWindow(dlg);
        ProjektInfo* gone = arr_;
        arr_ = nullptr;
        DeleteProjekt(gone);
      },
      8000);
  EXPECT_EQ(OpenSpectralCleaningDialog(nullptr), IDCANCEL);
  ASSERT_TRUE(seen.open);
  ASSERT_EQ(seen.after.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(seen.after[i].first, steps[i].state) << steps[i].what;
    const int64_t c = steps[i].cursor;
    EXPECT_EQ(seen.after[i].second, c == kOpening ? seen.opening : c == kStopped ? seen.stopped : c)
        << steps[i].what;
    EXPECT_EQ(seen.lines[i], seen.after[i].second) << steps[i].what << ": the line stands at the cursor";
  }
  EXPECT_TRUE(seen.stillOpen);
  EXPECT_EQ(SpectralDesignerHooks::OpenDialog(), nullptr);
  // Closed: the notices find no dialog and do nothing.
  NotifyPlayStateChanged(wave_, kPlayStateStart);
  NotifyPlayPositionChanged(wave_, 3, 0);
}

// Shift with the arrows marks from the cursor, also once the play line has
// carried the cursor away from where the empty range lay: Shift+Right moves
// the range's right end a step further, Shift+Left back, and past the left
// end the cursor goes with it.
TEST_F(SpectralCleaning, ShiftArrowsMarkFromTheCursor) {
  ASSERT_NE(Place(), nullptr);
  constexpr int64_t kPlayed = kClick + 20000;
  struct Press {
    const char* what;
    UINT key;
    int64_t left, right;  // in steps from kPlayed
  };
  const Press presses[] = {
      {"Shift+Right from the play line", VK_RIGHT, 0, 1},
      {"Shift+Right again", VK_RIGHT, 0, 2},
      {"Shift+Left back", VK_LEFT, 0, 1},
      {"Shift+Left to the left end", VK_LEFT, 0, 0},
      {"Shift+Left past it takes the cursor along", VK_LEFT, -1, -1},
      {"Shift+Right from the cursor moved so", VK_RIGHT, -1, 0},
  };
  struct Seen {
    int64_t left, right, cursor, line;
  };
  std::vector<Seen> seen;
  bool open = false;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        open = d != nullptr && d->effect() != nullptr;
        if (!open) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        // 90 000 samples wide: a Shift step of 1/450 of it, 200, at the
        // first repeat.
        d->view().ShowTime(kClick - 45000, kClick + 45000);
        ::SetFocus(d->view().GetSafeHwnd());
        NotifyPlayPositionChanged(arr_, kPlayed, 0);
        for (const Press& p : presses) {
          ui::testing::KeyDown(VK_SHIFT, ui::testing::kNone);
          // Each press a key of its own: the step starts small again.
          ui::testing::KeyDown(p.key, ui::testing::kShift);
          ui::testing::KeyUp(p.key, ui::testing::kShift);
          ui::testing::KeyUp(VK_SHIFT, ui::testing::kNone);
          seen.push_back({arr_->pi_RangeInfo.ri_Left, arr_->pi_RangeInfo.ri_Right, d->cursor(), d->view().Cursor()});
        }
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  (void)RunSpectralDesigner(arr_);
  ASSERT_TRUE(open);
  ASSERT_EQ(seen.size(), std::size(presses));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(presses[i].what);
    EXPECT_EQ(seen[i].left, kPlayed + 200 * presses[i].left);
    EXPECT_EQ(seen[i].right, kPlayed + 200 * presses[i].right);
    EXPECT_EQ(seen[i].cursor, kPlayed + 200 * std::min<int64_t>(presses[i].left, 0));
    EXPECT_EQ(seen[i].line, seen[i].cursor) << "the view's cursor line";
  }
}

// A press in the ruler strip moves the project's cursor, and the arrow
// keys step and mark from there: the dialog keeps no cursor of its own
// that the press would leave behind.
TEST_F(SpectralCleaning, ThePressInTheStripIsTheCursorTheArrowsMarkFrom) {
  ASSERT_NE(Place(), nullptr);
  static int64_t pressedAt = 0;
  FreehandRulerHooks hooks;
  // As the arrangement's ruler: the press sets the cursor, and the range
  // collapses onto it.
  hooks.press = [](ProjektInfo* p, int, int, uint32_t, const FreehandRulerSpan&) {
    p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = pressedAt;
    return 1;
  };
  hooks.track = [](ProjektInfo*, int, int, uint32_t, const FreehandRulerSpan&) {};
  hooks.release = hooks.track;
  SetFreehandRulerHooks(hooks);
  constexpr int64_t kPlayed = kClick - 30000;
  const struct Case {
    const char* what;
    int64_t pressed;  // the press's place in the strip
    UINT key;
    bool shift;
    int64_t left, right, cursor;  // from the press
  } cases[] = {
      // A Shift step is 1/450 of the view, a plain one 1/100.
      {"Shift+Right after a press marks from the press", kClick + 3000, VK_RIGHT, true, 0, 200, 0},
      {"Right after a press steps from the press", kClick - 7000, VK_RIGHT, false, 900, 900, 900},
      {"Shift+Left after a press takes the cursor along", kClick + 9000, VK_LEFT, true, -200, -200, -200},
  };
  struct Seen {
    int64_t left, right, cursor;
  };
  std::vector<Seen> seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogWithEffect(dlg);
        if (d == nullptr) return;
        SD_Freehand& v = d->view();
        // 90 000 samples wide: a step of 200 at the first repeat.
        v.ShowTime(kClick - 45000, kClick + 45000);
        for (const Case& c : cases) {
          NotifyPlayPositionChanged(arr_, kPlayed, 0);
          pressedAt = c.pressed;
          ui::testing::Click(v.GetSafeHwnd(), POINT{v.TimeToX(c.pressed), SD_Freehand::kRulerStrip / 2});
          ::SetFocus(v.GetSafeHwnd());
          const int mods = c.shift ? ui::testing::kShift : ui::testing::kNone;
          if (c.shift) ui::testing::KeyDown(VK_SHIFT, ui::testing::kNone);
          ui::testing::KeyDown(c.key, mods);
          ui::testing::KeyUp(c.key, mods);
          if (c.shift) ui::testing::KeyUp(VK_SHIFT, ui::testing::kNone);
          seen.push_back({arr_->pi_RangeInfo.ri_Left, arr_->pi_RangeInfo.ri_Right, d->cursor()});
        }
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  (void)RunSpectralDesigner(arr_);
  SetFreehandRulerHooks({});
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(seen[i].left, c.pressed + c.left);
    EXPECT_EQ(seen[i].right, c.pressed + c.right);
    EXPECT_EQ(seen[i].cursor, c.pressed + c.cursor);
  }
}

// Play Loop listens to three seconds from the cursor, whatever pre-roll the
// program is set to, and leaves that setting as it was; a second cursor
// preview while playing stops.
TEST_F(SpectralCleaning, PlayLoopPlaysThreeSecondsFromTheCursor) {
  playtest::NullTransport transport;
  transport.SetUp();
  struct Down {
    playtest::NullTransport& t;
    ~Down() { t.TearDown(); }
  } down{transport};
  ASSERT_NE(Place(), nullptr);
  SetPreRollMillis(2000);
  struct {
    bool open = false, playing = false, stopped = false;
    int64_t from = -1, to = -1, cursor = -1;
    int preRoll = 0;
    ProjektInfo* played = nullptr;
  } seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        seen.open = d != nullptr && d->effect() != nullptr;
        if (!seen.open) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        SpectralDesignerHooks::CursorMoved(arr_, 500);
        SendMessage(dlg, WM_COMMAND, CDSP16::kPlayLoop, 0);
        seen.playing = Playback().playing.load() != 0;
        seen.played = GetPlaybackProject();
        seen.from = GetPreviewRangeStart();
        seen.to = GetPreviewRangeEnd();
        seen.cursor = GetCursorPosition(arr_);
        seen.preRoll = GetPreRollMillis();
        EXPECT_EQ(PlayCursorPreview(arr_), 0);
        seen.stopped = Playback().playing.load() == 0;
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  ASSERT_TRUE(seen.open);
  EXPECT_TRUE(seen.playing);
  EXPECT_EQ(seen.played, arr_);
  EXPECT_EQ(seen.cursor, 500);
  EXPECT_EQ(seen.from, 500);
  EXPECT_EQ(seen.to, 500 + 3 * 44100);
  EXPECT_EQ(seen.preRoll, 2000);
  EXPECT_TRUE(seen.stopped);
  // Near the end the span stops at the project's end; the setting's own
  // pre-roll when called directly.
  arr_->pi_RangeInfo.ri_Left = arr_->pi_RangeInfo.ri_Right = arr_->pi_Length - 100;
  EXPECT_EQ(PlayCursorPreview(arr_), 1);
  EXPECT_EQ(GetPreviewRangeStart(), arr_->pi_Length - 100);
  EXPECT_EQ(GetPreviewRangeEnd(), arr_->pi_Length);
  EXPECT_EQ(PlayCursorPreview(arr_), 0);
  arr_->pi_RangeInfo.ri_Left = arr_->pi_RangeInfo.ri_Right = 1000;
  EXPECT_EQ(PlayCursorPreview(arr_), 1);
  EXPECT_EQ(GetPreviewRangeEnd(), 1000 + 2 * 44100);
}

// Play with the transport stopped starts before the next region and tells
// the status line and time displays the new cursor, as a click into the
// ruler does; while it plays, Play moves nothing and tells nothing.
TEST_F(SpectralCleaning, PlayFromStoppedTellsTheStatusLineItsStart) {
  playtest::NullTransport transport;
  transport.SetUp();
  std::vector<std::pair<ProjektInfo*, int64_t>> told;
  struct Down {
    playtest::NullTransport& t;
    ~Down() {
      GetShellHooks().updateRangeStatus = nullptr;
      t.TearDown();
    }
  } down{transport};
  ASSERT_NE(Place(), nullptr);
  GetShellHooks().updateRangeStatus = [&](ProjektInfo* q, int notify) {
    if (notify == 1) told.emplace_back(q, GetCursorPosition(q));
  };
  struct {
    bool open = false, playing = false;
    size_t toldFromStopped = 0, toldWhilePlaying = 0;
    int64_t cursorWhilePlaying = -1, lineFromStopped = -1;
  } seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        seen.open = d != nullptr && d->effect() != nullptr;
        if (!seen.open) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        (void)d->view().AddRegion(kClick + 20000, kClick + 21000, 1000.0, 5000.0, 1.0f);
        SpectralDesignerHooks::CursorMoved(arr_, kClick + 19000);
        told.clear();
        SendMessage(dlg, WM_COMMAND, CDSP16::kPlay, 0);
        seen.playing = Playback().playing.load() != 0;
        seen.lineFromStopped = d->view().Cursor();
        seen.toldFromStopped = told.size();
        told.clear();
        SendMessage(dlg, WM_COMMAND, CDSP16::kPlay, 0);
        seen.toldWhilePlaying = told.size();
        seen.cursorWhilePlaying = GetCursorPosition(arr_);
        SendMessage(dlg, WM_COMMAND, CDSP16::kStop, 0);
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  ASSERT_TRUE(seen.open);
  EXPECT_TRUE(seen.playing);
  EXPECT_EQ(seen.toldFromStopped, 1u) << "the status line heard of the play start";
  EXPECT_EQ(seen.toldWhilePlaying, 0u);
  EXPECT_EQ(seen.cursorWhilePlaying, kClick + 18000);
  EXPECT_EQ(seen.lineFromStopped, kClick + 18000) << "the view's cursor line goes to the play start";
}

// The region colours are keys of the skin's "SD" section: four numbers
// R, G, B, A, the "NoAlpha" key first when translucency is off; a first
// number out of range gives the default, a fourth one alpha 0.
TEST_F(SpectralCleaning, RegionColoursComeFromTheSkinsKeys) {
  const std::string folder = Folder() + "/skin/";
  std::filesystem::create_directories(folder);
  struct Restore {
    ~Restore() { SetSkinFolder(""); }
  } restore;
  const struct Case {
    const char* lines;
    bool noTranslucency;
    uint32_t expect;
  } cases[] = {
      {"colSliceFrameRect=10,20,30,40", false, 0x281E140Au},
      {"colSliceFrameRect=10,20,30,300", false, 0x001E140Au},
      {"colSliceFrameRect=300,20,30,40", false, 0xFF966464u},
      {"colSliceFrameRect=10,-1,30,40", false, 0xFF966464u},
      {"colSliceFrameRect=0,0,0,0", false, 0x00000000u},  // each number's ends are in range
      {"colSliceFrameRect=255,255,255,255", false, 0xFFFFFFFFu},
      {"colSliceFrameRect=256,0,0,0", false, 0xFF966464u},
      {"", false, 0xFF966464u},
      {"colSliceFrameRect=10,20,30,40\ncolSliceFrameRectNoAlpha=1,2,3,255", true, 0xFF030201u},
      {"colSliceFrameRect=10,20,30,40\ncolSliceFrameRectNoAlpha=1,2,3,255", false, 0x281E140Au},
      {"colSliceFrameRect=10,20,30,40", true, 0x281E140Au},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::ofstream(folder + "Surface.ini") << "[SD]\n" << c.lines << "\n";
    SetSkinFolder(folder);
    EXPECT_EQ(ReadRegionColourKey("colSliceFrameRect", 0xFF966464u, c.noTranslucency), c.expect);
  }
}

// C reads the colour keys again while the dialog is open and the regions
// are drawn in them; the region FFT-size list sets every region's size,
// that of the regions drawn next and the effect's requested size.
TEST_F(SpectralCleaning, TheCKeyRereadsTheColoursAndTheFftListSetsTheRegionSize) {
  ASSERT_NE(Place(), nullptr);
  const std::string folder = Folder() + "/skin/";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "Surface.ini") << "[SD]\ncolSliceFrameRect=10,200,30,255\n";
  SetSkinFolder(folder);
  struct Restore {
    ~Restore() { SetSkinFolder(""); }
  } restore;
  struct {
    bool open = false;
    uint32_t opened = 0, afterC = 0;
    COLORREF drawnBefore = 0, drawnAfter = 0;
    int32_t sizeOfDrawn = 0, sizeAfterList = 0, sizeOfNext = 0;
    float requested = 0.0f;
  } seen;
  auto frameColourAt = [](SD_Freehand& v, int x, int y) {
    RECT r{};
    ::GetClientRect(v.GetSafeHwnd(), &r);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    v.PaintTo(dc);
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return c;
  };
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        seen.open = d != nullptr && d->effect() != nullptr;
        if (!seen.open) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        SD_Freehand& v = d->view();
        seen.opened = v.Colours().frame;
        DrawOverClick(d);
        ASSERT_EQ(v.Regions().size(), 1u);
        const RepairRegion r = v.Regions()[0];
        (void)v.SetRegionFlags(r.id, r.flags & ~kRegionSelected);
        seen.sizeOfDrawn = r.fftSize;
        // The middle of the region's left edge.
        const int x = v.TimeToX(r.left), y = (v.FreqToY(r.topHz) + v.FreqToY(r.bottomHz)) / 2;
        seen.drawnBefore = frameColourAt(v, x, y);
        std::ofstream(folder + "Surface.ini") << "[SD]\ncolSliceFrameRect=250,5,60,255\n";
        ::SetFocus(v.GetSafeHwnd());
        ui::testing::Key('C');
        seen.afterC = v.Colours().frame;
        seen.drawnAfter = frameColourAt(v, x, y);
        if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {
          for (int i = 0; i < 20; ++i) ui::testing::Pump();
          const std::string command = std::string("import -window root '") + grab + "-cleaning-colours.png'";
          EXPECT_EQ(std::system(command.c_str()), 0);
        }

        // A template that carries the list: its choice counts.
        HWND list = CreateWindowEx(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 60, 80, dlg,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(CDSP16::kRegionFftSize)),
                                   nullptr, nullptr);
        for (const char* t : {"256", "512", "1024", "2048"}) SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
        SendMessage(list, CB_SETCURSEL, 3, 0);
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(CDSP16::kRegionFftSize, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        seen.sizeAfterList = v.Regions()[0].fftSize;
        seen.requested = d->effect()->GetParameterValueById(44);
        (void)v.AddRegion(kClick + 20000, kClick + 21000, 500.0, 2000.0, 1.0f);
        seen.sizeOfNext = v.Regions().back().fftSize;
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  ASSERT_TRUE(seen.open);
  EXPECT_EQ(seen.opened, 0xFF1EC80Au);
  EXPECT_EQ(seen.drawnBefore, RGB(10, 200, 30));
  EXPECT_EQ(seen.afterC, 0xFF3C05FAu);
  EXPECT_EQ(seen.drawnAfter, RGB(250, 5, 60));
  EXPECT_EQ(seen.sizeOfDrawn, 512);  // by the 44.1 kHz rate until a size is chosen
  EXPECT_EQ(seen.sizeAfterList, 2048);
  EXPECT_FLOAT_EQ(seen.requested, 2048.0f);
  EXPECT_EQ(seen.sizeOfNext, 2048);
  const struct {
    int index;
    int32_t size;
  } sizes[] = {{-1, 256}, {0, 256}, {1, 512}, {2, 1024}, {3, 2048}, {4, 2048}};
  for (const auto& c : sizes) EXPECT_EQ(CDSP16::RegionFftSizeFromIndex(c.index), c.size) << c.index;
}

// The arrangement's marked range lies tinted over the spectrogram from the
// dialog's opening on: its columns change, those beside it do not; a
// cursor alone tints nothing.
TEST_F(SpectralCleaning, TheArrangementsMarkedRangeIsTintedOverTheSpectrogram) {
  ASSERT_NE(Place(), nullptr);
  std::vector<std::string> wrong;
  bool open = false;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        open = d != nullptr && d->effect() != nullptr;
        if (!open) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        SD_Freehand& v = d->view();
        v.ShowTime(kClick - 10000, kClick + 10000);
        v.ShowFrequency(0.0, v.FreqMax());
        v.SetGrid(false);
        RECT client{};
        ::GetClientRect(v.GetSafeHwnd(), &client);
        const int w = client.right, h = client.bottom;
        HDC screen = ::GetDC(v.GetSafeHwnd());
        auto paint = [&](int64_t left, int64_t right) {
          arr_->pi_RangeInfo.ri_Left = left;
          arr_->pi_RangeInfo.ri_Right = right;
          HDC dc = ::CreateCompatibleDC(screen);
          HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
          HGDIOBJ old = ::SelectObject(dc, bitmap);
          v.PaintTo(dc);
          std::vector<COLORREF> pixels(static_cast<size_t>(w));
          const int y = v.FreqToY(v.FreqMax() / 2);
          for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(x)] = ::GetPixel(dc, x, y);
          ::SelectObject(dc, old);
          ::DeleteObject(bitmap);
          ::DeleteDC(dc);
          return pixels;
        };
        const std::vector<COLORREF> bare = paint(kClick, kClick);
        const struct Case {
          const char* what;
          int64_t left, right;
          std::vector<int64_t> tinted, untinted;
        } cases[] = {
            {"a range", kClick - 5000, kClick + 5000, {kClick - 4000, kClick - 2000, kClick + 4000}, {kClick - 8000, kClick + 8000}},
            {"marked right to left", kClick + 6000, kClick + 2000, {kClick + 3000, kClick + 5000}, {kClick, kClick + 8000}},
            {"a cursor", kClick + 3000, kClick + 3000, {}, {kClick, kClick + 3000}},
        };
        for (const Case& c : cases) {
          const std::vector<COLORREF> drawn = paint(c.left, c.right);
          for (int64_t at : c.tinted) {
            const int x = v.TimeToX(at);
            if (drawn[static_cast<size_t>(x)] == bare[static_cast<size_t>(x)])
              wrong.push_back(std::string(c.what) + ": untinted at " + std::to_string(at));
          }
          for (int64_t at : c.untinted) {
            const int x = v.TimeToX(at);
            if (drawn[static_cast<size_t>(x)] != bare[static_cast<size_t>(x)])
              wrong.push_back(std::string(c.what) + ": tinted at " + std::to_string(at));
          }
        }
        ::ReleaseDC(v.GetSafeHwnd(), screen);
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  ASSERT_TRUE(open);
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

// A range the user marks with the mouse in a project window shows in the
// open dialog's view when it lies within the loaded section; one reaching
// past it, and a cursor, leave the view as it was.
TEST_F(SpectralCleaning, ARangeMarkedByMouseShowsInTheView) {
  ASSERT_NE(Place(), nullptr);
  std::vector<std::string> wrong;
  bool open = false;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        open = d != nullptr && d->effect() != nullptr;
        if (!open) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        SD_Freehand& v = d->view();
        const int64_t min = v.TimeMin(), max = v.TimeMax(), span = max - min;
        const struct Case {
          const char* what;
          int64_t left, right;
          bool shown;
        } cases[] = {
            {"inside", min + span / 4, min + span / 2, true},
            {"marked right to left", min + span / 2, min + span / 4, true},
            {"past the end", min + span / 2, max + 1000, false},
            {"a cursor", min + span / 2, min + span / 2, false},
        };
        for (const Case& c : cases) {
          v.ShowTime(min, max);
          arr_->pi_RangeInfo.ri_Left = c.left;
          arr_->pi_RangeInfo.ri_Right = c.right;
          NotifyRangeMarkedByMouse(arr_);
          const int64_t lo = std::min(c.left, c.right), hi = std::max(c.left, c.right);
          const bool ok = c.shown ? v.ViewFrom() == lo && v.ViewTo() == hi : v.ViewFrom() == min && v.ViewTo() == max;
          if (!ok) wrong.push_back(std::string(c.what) + ": view " + std::to_string(v.ViewFrom()) + ".." +
                                   std::to_string(v.ViewTo()));
        }
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  ASSERT_TRUE(open);
  EXPECT_EQ(wrong, std::vector<std::string>{});
  // Without the dialog nobody listens.
  RemoveSpectralCleaningDialog();
  EXPECT_FALSE(static_cast<bool>(GetEditNotifyHooks().spectralDesignerShowRange));
}

// Taking the dialog out leaves nothing of it behind: the designer entry
// counts as cancelled without opening a window, and no notice reaches it;
// installing it again brings every piece back.
TEST_F(SpectralCleaning, RemovingTheDialogUnhooksEveryEntry) {
  ASSERT_NE(Place(), nullptr);
  struct Piece {
    const char* what;
    std::function<bool()> hooked;
  };
  EditNotifyHooks& h = GetEditNotifyHooks();
  const Piece pieces[] = {
      {"play state", [&] { return static_cast<bool>(h.spectralDesignerPlayState); }},
      {"cursor", [&] { return static_cast<bool>(h.spectralDesignerFollow); }},
      {"range", [&] { return static_cast<bool>(h.spectralDesignerShowRange); }},
  };
  for (const Piece& p : pieces) EXPECT_TRUE(p.hooked()) << p.what;
  RemoveSpectralCleaningDialog();
  for (const Piece& p : pieces) EXPECT_FALSE(p.hooked()) << p.what;
  int windows = 0;
  {
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          ++windows;
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        3000);
    EXPECT_EQ(RunSpectralDesigner(arr_), 2) << "the designer counts as cancelled";
  }
  EXPECT_EQ(windows, 0);
  InstallSpectralCleaningDialog();
  for (const Piece& p : pieces) EXPECT_TRUE(p.hooked()) << p.what;
  ui::testing::ModalGuard guard([&](HWND dlg) {
    ++windows;
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  EXPECT_EQ(windows, 1);
}

TEST_F(SpectralCleaning, SchemesComeFromTheFolderOrAreTheBuiltInFive) {
  const std::string folder = Folder() + "/schemes/";
  std::filesystem::create_directories(folder);
  std::vector<DisplayScheme> s = CDSP16::LoadDisplaySchemes(folder);
  ASSERT_EQ(s.size(), 5u);
  const char* names[] = {"Default", "Contrast", "Fresh", "BlackAndWhite", "Fast"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(s[i].name, names[i]);
  EXPECT_EQ(s[0].colorFile, "Jet9");
  EXPECT_FLOAT_EQ(s[0].brightness, -7.4f);
  EXPECT_FALSE(s[4].translucentMarks);
  struct Case {
    const char* file;
    const char* text;
    const char* color;
    int fft;
  } const cases[] = {
      {"a.scv", "[Other]\nX=1\n", "Jet9", 1024},
      {"b.scv", "[SpectralClean]\nColorFile=Jet5\nFftSize=2048\nBrightness=3.5\n", "Jet5", 2048},
      // Beyond what a float holds: the defaults, never an infinite level.
      {"c.scv", "[SpectralClean]\nBrightness=1e300\nContrast=-1e39\n", "Jet9", 1024},
  };
  for (const Case& c : cases) std::ofstream(folder + c.file) << c.text;
  s = CDSP16::LoadDisplaySchemes(folder);
  ASSERT_EQ(s.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].file);
    EXPECT_EQ(s[i].name, std::string(cases[i].file).substr(0, 1));
    EXPECT_EQ(s[i].colorFile, cases[i].color);
    EXPECT_EQ(s[i].fftSize, cases[i].fft);
  }
  EXPECT_FLOAT_EQ(s[0].brightness, 4.0f);
  EXPECT_FLOAT_EQ(s[1].brightness, 3.5f);
  EXPECT_FLOAT_EQ(s[2].brightness, 4.0f);
  EXPECT_FLOAT_EQ(s[2].contrast, 100.0f);
}

// The scheme chosen in the list is the one the next opening shows, in the
// list as in the view; the first opening shows the first.
TEST_F(SpectralCleaning, TheNextOpeningShowsTheSchemeChosenLast) {
  ASSERT_NE(Place(), nullptr);
  LastDisplaySchemeName().clear();  // the program's first opening
  std::vector<int> shown;
  for (const int choose : {2, 4, -1}) {
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          HWND list = GetDlgItem(dlg, CDSP16::kScheme);
          shown.push_back(list != nullptr ? static_cast<int>(SendMessage(list, CB_GETCURSEL, 0, 0)) : -2);
          if (choose >= 0 && list != nullptr) {
            SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(choose), 0);
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(CDSP16::kScheme, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
          }
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        8000);
    (void)RunSpectralDesigner(arr_);
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 2, 4}));
}

// Each scheme chosen in the list sets the view's palette, levels, FFT size
// and marks; the program's setting without translucency keeps the marks
// opaque whatever the scheme says. The order makes every value change.
TEST_F(SpectralCleaning, AChosenSchemeSetsEveryDisplayValueOfTheView) {
  ASSERT_NE(Place(), nullptr);
  LastDisplaySchemeName().clear();
  struct Case {
    int index;
    bool noTranslucency;
    const char* palette;
    float brightness, contrast;
    int32_t fft;
    bool translucent;
  } const cases[] = {
      {4, false, "Jet8", 1.00002f, 80.0f, 512, false},  {1, false, "Spring", 1.0f, 100.0f, 1024, true},
      {3, false, "Speech", 2.0f, 40.0f, 512, true},     {2, false, "Jet5", 50.0f, 80.0f, 2048, true},
      {0, false, "Jet9", -7.4f, 44.0f, 1024, true},     {1, true, "Spring", 1.0f, 100.0f, 1024, false},
  };
  const uint32_t flags = GetTransportSettings().flags6;
  struct Restore {
    uint32_t flags;
    ~Restore() { GetTransportSettings().flags6 = flags; }
  } restore{flags};
  struct Shown {
    std::string palette;
    float brightness = 0, contrast = 0;
    int32_t fft = 0;
    bool translucent = false;
  };
  std::vector<Shown> shown;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        HWND list = GetDlgItem(dlg, CDSP16::kScheme);
        if (d == nullptr || list == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        for (const Case& c : cases) {
          if (c.noTranslucency) GetTransportSettings().flags6 = flags | 0x20000000u;
          SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(c.index), 0);
          SendMessage(dlg, WM_COMMAND, MAKEWPARAM(CDSP16::kScheme, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
          const SD_Freehand& v = d->view();
          shown.push_back({v.ColorTable(), v.Brightness(), v.Contrast(), v.FftSize(), v.TranslucentMarks()});
        }
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  ASSERT_EQ(shown.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::to_string(i) + ": scheme " + std::to_string(c.index));
    EXPECT_EQ(shown[i].palette, c.palette);
    EXPECT_FLOAT_EQ(shown[i].brightness, c.brightness);
    EXPECT_FLOAT_EQ(shown[i].contrast, c.contrast);
    EXPECT_EQ(shown[i].fft, c.fft);
    EXPECT_EQ(shown[i].translucent, c.translucent);
  }
}

// The schemes name their palettes: the user's file of the preset folder
// ("scp" before "pal", one "%d %d %d" line per entry) wins over the
// built-in table of that name; a name that is no plain file name never
// reaches outside the folder.
TEST_F(SpectralCleaning, APaletteFileOfThePresetFolderColoursTheView) {
  const std::string folder = GetPresetFolder("");
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "Mine.scp") << "255 0 0\n0 255 0\n0 0 255\n";
  std::ofstream(folder + "Both.scp") << "1 2 3\n";
  std::ofstream(folder + "Both.pal") << "9 9 9\n";
  std::ofstream(folder + "Jet9.pal") << "10 20 30\n";
  std::ofstream(folder + "Spare.pal") << "200 100 50\n";
  std::filesystem::create_directories(folder + "sub");
  std::ofstream(folder + "sub/Deep.scp") << "7 7 7\n";
  struct Case {
    const char* name;
    bool loaded;
    uint32_t first, second;  // entries 0 and 1, 0x00RRGGBB
  } const cases[] = {
      {"Mine", true, 0xFF0000, 0x00FF00},
      {"Both", true, 0x010203, 0x010101},  // the rest of the table keeps its grey
      {"Jet9", true, 0x0A141E, 0x010101},
      {"Spare", true, 0xC86432, 0x010101},
      {"sub/Deep", false, 0x000000, 0x010101},
      {"Nothing", false, 0x000000, 0x010101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SD_Freehand view;
    EXPECT_EQ(view.LoadColorTable(c.name), c.loaded);
    EXPECT_EQ(view.PaletteEntry(0), c.first);
    EXPECT_EQ(view.PaletteEntry(1), c.second);
  }
  SD_Freehand view;
  ASSERT_TRUE(view.LoadColorTable("Mine"));
  EXPECT_EQ(view.PaletteEntry(2), 0x0000FFu);
  EXPECT_EQ(view.ColorTable(), "Mine");
  std::filesystem::remove(folder + "Jet9.pal");
  ASSERT_TRUE(view.LoadColorTable("Jet9"));  // the built-in table again
  EXPECT_NE(view.PaletteEntry(0), 0x0A141Eu);
}

}  // namespace


namespace {
// A skin folder below the test's folder; the program's own again at the end.
struct SkinFolderOfTheTest {
  // The toolkit keeps skin pictures by path for the whole session, so every
  // use takes a folder of its own: a test run again would meet the pictures
  // of the run before.
  explicit SkinFolderOfTheTest(const std::string& testFolder)
      : folder(testFolder + "/skin-" + std::to_string(++uses) + "/") {
    std::filesystem::create_directories(folder);
  }
  static inline int uses = 0;
  ~SkinFolderOfTheTest() { SetSkinFolder(""); }
  std::string folder;
};

// The tutorial video has no window to play in: the request is refused with
// a message that names the file the installation gives, and nothing else
// changes (the view keeps its regions and the dialog stays open).
TEST_F(SpectralCleaning, TheTutorialVideoIsRefusedWithItsFileNamed) {
  ASSERT_NE(Place(), nullptr);
  const SkinFolderOfTheTest skin(Folder());
  const std::string& folder = skin.folder;
  const struct Case {
    const char* lines;
    const char* file;
  } cases[] = {
      {"[WEB]\nTutorialVideoSpectralCleaning=/videos/cleaning.mp4\n", "/videos/cleaning.mp4"},
      {"[WEB]\nTutorialVideoSpectralCleaning=\n", ""},
      {"[SD]\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::ofstream(folder + "Surface.ini") << c.lines;
    SetSkinFolder(folder);
    ReloadSkinDescription();
    EXPECT_EQ(CDSP16::TutorialVideoFile(), c.file);
    struct {
      size_t messages = 0, regions = 0;
      std::string text;
      bool open = false;
    } seen;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          CDSP16* d = DialogOf(dlg);
          if (d == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
          (void)d->view().AddRegion(kClick - 2000, kClick + 2000, 1000.0, 5000.0, 1.0f);
          const size_t asked = bridge_->bridge.Questions().size();
          SendMessage(dlg, WM_COMMAND, CDSP16::kTutorialVideo, 0);
          seen.messages = bridge_->bridge.Questions().size() - asked;
          if (seen.messages > 0) seen.text = bridge_->bridge.Questions().back().text;
          seen.regions = d->view().Regions().size();
          seen.open = ::IsWindow(dlg) != 0;
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        8000);
    EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
    EXPECT_EQ(seen.messages, 1u);
    EXPECT_EQ(seen.text.rfind(CDSP16::kNoVideoWindowText, 0), 0u) << seen.text;
    EXPECT_EQ(seen.text.find(c.file) != std::string::npos, true);
    if (*c.file == '\0') {
      EXPECT_EQ(seen.text, CDSP16::kNoVideoWindowText);
    }
    EXPECT_EQ(seen.regions, 1u);
    EXPECT_TRUE(seen.open);
  }
}
}  // namespace

namespace {
// The dialog's own look and layout: the "SD" keys of the skin's
// "v8_style.ini" (or their defaults) give the labels' font and colour and
// the separators' size; the tool row runs tools, separator, "Edit
// marking:", ... "Channel:", separator, the marker group, separator,
// "View:". Without the style pictures etched lines and plain buttons stand
// in for the pictured ones.
TEST_F(SpectralCleaning, TheLayoutFollowsTheSkinsLookAndItsSeparators) {
  ASSERT_NE(Place(), nullptr);
  const SkinFolderOfTheTest skin(Folder());
  const std::string& folder = skin.folder;
  const struct Case {
    const char* style;
    int separatorWidth, separatorHeight, fontHeight, fontWeight;
    COLORREF colour;
  } cases[] = {
      {"", 9, 34, 14, 700, RGB(125, 138, 152)},
      {"[SD]\nrcStcSep=0 0 5 20\ncrBtnDirectNrm=10 20 30\nlfBtnDirect_fontstyle=11 400 0 0\n", 5, 20, 11, 400,
       RGB(10, 20, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    std::ofstream(folder + "v8_style.ini") << c.style;
    SetSkinFolder(folder);
    const CDSP16::Look look = CDSP16::ReadLook();
    EXPECT_FALSE(look.pictures);
    EXPECT_EQ(look.labelColour, c.colour);
    EXPECT_EQ(look.labelFont.lfHeight, c.fontHeight);
    EXPECT_EQ(look.labelFont.lfWeight, c.fontWeight);
    EXPECT_EQ(look.pen[7].right, 278);
    EXPECT_EQ(look.penRight[0].top, 61);
    struct {
      std::map<int, RECT> at;
      COLORREF labelText = 0;
      bool labelFont = false;
    } seen;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          CDSP16* d = DialogOf(dlg);
          if (d == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
          const int ids[] = {CDSP16::kToolZoom, CDSP16::kSeparatorTools, 4617, CDSP16::kChannelLabel, CDSP16::kRight,
                             CDSP16::kSeparatorMarkers, CDSP16::kCopyToMarkers, CDSP16::kNextMarker,
                             CDSP16::kSeparatorView, 4621, CDSP16::kToolSelect};
          for (int id : ids) {
            RECT r{};
            GetWindowRect(GetDlgItem(dlg, id), &r);
            POINT a{r.left, r.top}, b{r.right, r.bottom};
            ScreenToClient(dlg, &a);
            ScreenToClient(dlg, &b);
            seen.at[id] = RECT{a.x, a.y, b.x, b.y};
          }
          HWND label = GetDlgItem(dlg, 4617);
          LOGFONT f{};
          HFONT font = reinterpret_cast<HFONT>(SendMessage(label, WM_GETFONT, 0, 0));
          seen.labelFont = font != nullptr && GetObject(font, sizeof f, &f) != 0 && f.lfHeight == c.fontHeight &&
                           f.lfWeight == c.fontWeight;
          HDC dc = GetDC(label);
          SendMessage(dlg, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
          seen.labelText = GetTextColor(dc);
          ReleaseDC(label, dc);
          if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {
            for (int i = 0; i < 20; ++i) ui::testing::Pump();
            const std::string command = std::string("import -window root '") + grab + "-cleaning-layout-" +
                                        std::to_string(c.separatorWidth) + ".png'";
            EXPECT_EQ(std::system(command.c_str()), 0);
          }
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        8000);
    EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
    ASSERT_EQ(seen.at.size(), 11u);
    const RECT sep = seen.at[CDSP16::kSeparatorTools];
    EXPECT_EQ(sep.right - sep.left, c.separatorWidth);
    EXPECT_EQ(sep.bottom - sep.top, c.separatorHeight);
    EXPECT_EQ(seen.at[CDSP16::kToolSelect].left, 8);
    EXPECT_EQ(seen.at[CDSP16::kToolSelect].top, 5);
    // Tools, separator, "Edit marking:".
    EXPECT_EQ(sep.left, seen.at[CDSP16::kToolZoom].right);
    EXPECT_EQ(sep.top, seen.at[CDSP16::kToolZoom].top);
    EXPECT_EQ(seen.at[4617].left, sep.right + 3);
    // After the channels, the marker group's separator, then "copy to
    // markers" 2 further and 2 higher than the tools.
    const RECT markers = seen.at[CDSP16::kSeparatorMarkers];
    EXPECT_GE(markers.left, std::max(seen.at[CDSP16::kChannelLabel].right, seen.at[CDSP16::kRight].right));
    EXPECT_EQ(markers.top, sep.top);
    EXPECT_EQ(seen.at[CDSP16::kCopyToMarkers].left, markers.right + 2);
    EXPECT_EQ(seen.at[CDSP16::kCopyToMarkers].top, seen.at[CDSP16::kToolSelect].top - 2);
    // The view group's separator right after the marker buttons, "View:" 3
    // after it.
    const RECT view = seen.at[CDSP16::kSeparatorView];
    EXPECT_EQ(view.left, std::max(seen.at[CDSP16::kNextMarker].right, seen.at[CDSP16::kCopyToMarkers].right));
    EXPECT_EQ(view.top, sep.top);
    EXPECT_EQ(seen.at[4621].left, view.right + 3);
    EXPECT_TRUE(seen.labelFont);
    EXPECT_EQ(seen.labelText, c.colour);
  }
}
// The view sits in a frame of pieces in front of it: the upper and left
// edges stretched along it, the lower-left piece and the two corners at
// the look's sizes, the hidden keyboard button in the top-left corner; the
// bands lie behind the tool row and the bottom row and set where the view
// starts and ends. Resizing keeps all of it at the view's edges.
TEST_F(SpectralCleaning, TheViewIsFramedInFrontAndTheBandsLieBehindTheRows) {
  ASSERT_NE(Place(), nullptr);
  const SkinFolderOfTheTest skin(Folder());
  const struct Case {
    const char* style;
    SIZE lower, corner, topRight, keyboard;
    int upperHeight, leftWidth;
  } cases[] = {
      {"", {34, 17}, {18, 16}, {16, 15}, {34, 31}, 3, 3},
      {"[SD]\nrcStcUpperEdge=0 20 30 24\nrcStcLeftEdge=30 20 35 40\nrcStcLowerEdge=0 0 20 10\n"
       "rcStcBottomCorner=20 0 32 12\nrcStcTopRightCornerVZ=32 0 40 6\nrcBtnKeyboard=0 0 40 40\n",
       {20, 10}, {12, 12}, {8, 6}, {40, 40}, 4, 5},
  };
  const auto rectIn = [](HWND dlg, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dlg, id), &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(dlg, &a);
    ScreenToClient(dlg, &b);
    return RECT{a.x, a.y, b.x, b.y};
  };
  const auto text = [](const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    std::ofstream(skin.folder + "v8_style.ini") << c.style;
    SetSkinFolder(skin.folder);
    std::vector<std::string> wrong;
    bool open = false;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          CDSP16* d = DialogOf(dlg);
          open = d != nullptr && d->effect() != nullptr;
          if (!open) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
          const auto expect = [&](const char* what, const RECT& got, const RECT& want) {
            if (!EqualRect(&got, &want)) wrong.push_back(std::string(what) + " " + text(got) + " not " + text(want));
          };
          for (int round = 0; round < 2; ++round) {
            RECT client{};
            GetClientRect(dlg, &client);
            const RECT view = rectIn(dlg, CDSP16::kView), ok = rectIn(dlg, IDOK);
            const int lowerBand = client.bottom - (client.bottom - 4 - ok.top) - 8;
            expect("upper band", rectIn(dlg, CDSP16::kUpperBand), RECT{0, 0, client.right, 46});
            expect("lower band", rectIn(dlg, CDSP16::kLowerBand), RECT{0, lowerBand, client.right, client.bottom});
            if (view.top != 46 || view.bottom != lowerBand - 8)
              wrong.push_back("view " + text(view) + " between the bands");
            expect("upper edge", rectIn(dlg, CDSP16::kUpperEdge),
                   RECT{view.left, view.top, view.right, view.top + c.upperHeight});
            expect("left edge", rectIn(dlg, CDSP16::kLeftEdge),
                   RECT{view.left, view.top, view.left + c.leftWidth, view.bottom});
            expect("lower edge", rectIn(dlg, CDSP16::kLowerEdge),
                   RECT{view.left, view.bottom - c.lower.cy, view.left + c.lower.cx, view.bottom});
            expect("bottom corner", rectIn(dlg, CDSP16::kBottomCorner),
                   RECT{view.right - c.corner.cx, view.bottom - c.corner.cy, view.right, view.bottom});
            expect("top-right corner", rectIn(dlg, CDSP16::kTopRightCorner),
                   RECT{view.right - c.topRight.cx, view.top, view.right, view.top + c.topRight.cy});
            expect("keyboard", rectIn(dlg, CDSP16::kKeyboard),
                   RECT{view.left, view.top, view.left + c.keyboard.cx, view.top + c.keyboard.cy});
            if (IsWindowVisible(GetDlgItem(dlg, CDSP16::kKeyboard))) wrong.push_back("the keyboard button shows");
            // What the user sees: the corner piece over the spectrogram, the
            // bands' lines along the view.
            const QImage shot = ui::testing::Snapshot(dlg);
            RECT outer{};
            GetWindowRect(dlg, &outer);
            POINT origin{0, 0};
            ClientToScreen(dlg, &origin);
            const int ox = shot.width() == outer.right - outer.left ? origin.x - outer.left : 0;
            const int oy = shot.width() == outer.right - outer.left ? origin.y - outer.top : 0;
            const struct {
              const char* what;
              int x, y;
              COLORREF colour;
            } pixels[] = {
                {"top-right corner's outer line", view.right - 1, view.top, RGB(10, 14, 22)},
                {"bottom corner's light line", view.right - 2, view.bottom - 2, RGB(66, 103, 130)},
                {"upper band's line", client.right - 3, 45, RGB(66, 103, 130)},
                {"lower band's line", client.right / 2, lowerBand, RGB(66, 103, 130)},
            };
            for (const auto& p : pixels)
              if (ui::testing::PixelAt(shot, p.x + ox, p.y + oy) != p.colour)
                wrong.push_back(std::string(p.what) + " round " + std::to_string(round));
            // The rows' controls in front of their bands.
            for (int id : {static_cast<int>(CDSP16::kToolSelect), IDOK}) {
              const RECT r = rectIn(dlg, id);
              const QImage own = ui::testing::Snapshot(GetDlgItem(dlg, id));
              const int cx = (r.right - r.left) / 2, cy = (r.bottom - r.top) / 2;
              if (ui::testing::PixelAt(shot, r.left + cx + ox, r.top + cy + oy) != ui::testing::PixelAt(own, cx, cy))
                wrong.push_back("control " + std::to_string(id) + " behind its band");
            }
            if (round == 0) {
              RECT w{};
              GetWindowRect(dlg, &w);
              MoveWindow(dlg, w.left, w.top, w.right - w.left + 120, w.bottom - w.top + 80, TRUE);
              ui::testing::Pump();
            }
          }
          if (const char* grab = std::getenv("RX_DIALOG_GRAB"); grab != nullptr && c.style[0] == '\0') {
            for (int i = 0; i < 20; ++i) ui::testing::Pump();
            const std::string command = std::string("import -window root '") + grab + "-cleaning-frame.png'";
            EXPECT_EQ(std::system(command.c_str()), 0);
          }
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        8000);
    EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
    EXPECT_TRUE(open);
    EXPECT_EQ(wrong, std::vector<std::string>{});
  }
}
}  // namespace

namespace {
// The main window the dialog places itself by.
struct MainWindow {
  CWinApp app{"restorix-cleaning-place-test"};
  CWnd window;
  MainWindow() {
    (void)window.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr);
    app.m_pMainWnd = &window;
  }
  ~MainWindow() { app.m_pMainWnd = nullptr; }
};
}  // namespace

// The first opening is placed by the main window, 100 pixels lower, cut
// to 830 wide and 500 high about its centre (never below the dialog's
// smallest size); a later opening comes back where the last one was.
TEST_F(SpectralCleaning, TheFirstOpeningIsPlacedByTheMainWindowAtMost830Wide) {
  ASSERT_NE(Place(), nullptr);
  MainWindow main;
  ASSERT_NE(main.window.GetSafeHwnd(), nullptr);
  struct Case {
    const char* name;
    bool forget;
    RECT main;
    RECT placed;     // before the smallest size is applied
    RECT moveTo;     // where the user moves it before Cancel (empty: stays)
  } const cases[] = {
      {"a wide main window", true, {0, 0, 1600, 1000}, {385, 300, 1215, 800}, {}},
      {"a main window left of the screen", true, {-20, 50, 1000, 1300}, {85, 475, 915, 975}, {}},
      {"a narrow main window", true, {100, 0, 800, 1000}, {100, 300, 800, 800}, {}},
      {"exactly 830 wide", true, {10, 0, 840, 1000}, {10, 300, 840, 800}, {60, 40, 900, 700}},
      {"the next opening", false, {0, 0, 1600, 1000}, {60, 40, 900, 700}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.forget) ForgetSpectralCleaningPlace();
    main.window.MoveWindow(c.main.left, c.main.top, c.main.right - c.main.left, c.main.bottom - c.main.top);
    RECT shown{};
    SIZE minimum{};
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          if (CDSP16* d = DialogOf(dlg)) minimum = d->minimumSize();
          GetWindowRect(dlg, &shown);
          if (c.moveTo.right > c.moveTo.left)
            MoveWindow(dlg, c.moveTo.left, c.moveTo.top, c.moveTo.right - c.moveTo.left,
                       c.moveTo.bottom - c.moveTo.top, TRUE);
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        8000);
    EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
    EXPECT_EQ(shown.left, c.placed.left);
    EXPECT_EQ(shown.top, c.placed.top);
    EXPECT_EQ(shown.right - shown.left, std::max<LONG>(c.placed.right - c.placed.left, minimum.cx));
    EXPECT_EQ(shown.bottom - shown.top, std::max<LONG>(c.placed.bottom - c.placed.top, minimum.cy));
  }
  ForgetSpectralCleaningPlace();
}

// Cancel while Esc is held (Esc itself does nothing here): the dialog
// closes once the key is up, and neither its repeats nor its release
// reach the window below.
TEST_F(SpectralCleaning, CancelHoldsAHeldEscapeUntilItsRelease) {
  ASSERT_NE(Place(), nullptr);
  struct Case {
    const char* name;
    bool escHeld;
  } const cases[] = {{"Esc held", true}, {"no key held", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowBelow below;
    ASSERT_NE(below.hwnd(), nullptr);
    struct Seen {
      bool openAfterEsc = false, releasedWhileOpen = false;
    };
    auto seen = std::make_shared<Seen>();
    ui::testing::ModalGuard guard(
        [&, seen](HWND dlg) {
          if (c.escHeld) {
            ::SetFocus(DialogOf(dlg) != nullptr ? DialogOf(dlg)->view().GetSafeHwnd() : dlg);
            ui::testing::KeyDown(VK_ESCAPE);
            seen->openAfterEsc = IsWindow(dlg) != FALSE;
            QTimer::singleShot(40, [seen, dlg] {
              ui::testing::KeyUp(VK_ESCAPE);
              seen->releasedWhileOpen = IsWindow(dlg) != FALSE;
            });
          }
          ui::testing::Click(GetDlgItem(dlg, IDCANCEL), POINT{4, 4});
        },
        8000);
    EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
    const int keysBelow = below.KeyMessagesAfterDraining();
    EXPECT_EQ(seen->openAfterEsc, c.escHeld);
    EXPECT_EQ(seen->releasedWhileOpen, c.escHeld);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE) & 0x8000, 0);
    EXPECT_EQ(keysBelow, 0);
  }
}

// Copy to click markers: the selected region, centred on every "C" marker
// inside the object (not on plain markers, not past the object), with its
// width and frequencies; the cursor and the view as they were; one Ctrl+Z
// takes the whole copy back. Without a selected region: message 24196 and
// nothing changes.
TEST_F(SpectralCleaning, CopyToClickMarkersTakesTheSelectedRegionAsOneUndoStep) {
  constexpr const char* kNoSource =
      "There is no definite range selection source for the copy. Please select a range selection next to a click "
      "marker.";
  struct Case {
    const char* name;
    bool region, selected;
    std::vector<int64_t> clicks;
    bool message;
    std::vector<int64_t> copiedAt;
  } const cases[] = {
      {"nothing drawn", false, false, {kClick + 6000}, true, {}},
      {"a region not selected", true, false, {kClick + 6000}, true, {}},
      {"no click marker", true, true, {}, false, {}},
      {"two inside, one past the object", true, true, {kClick + 6000, kClick + 12000, kFrames + 500}, false,
       {kClick + 6000, kClick + 12000}},
      {"twelve click markers", true, true,
       {kClick + 2000, kClick + 4000, kClick + 6000, kClick + 8000, kClick + 10000, kClick + 12000, kClick + 14000,
        kClick + 16000, kClick + 18000, kClick + 20000, kClick + 22000, kClick + 24000},
       false,
       {kClick + 2000, kClick + 4000, kClick + 6000, kClick + 8000, kClick + 10000, kClick + 12000, kClick + 14000,
        kClick + 16000, kClick + 18000, kClick + 20000, kClick + 22000, kClick + 24000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Place(), nullptr);
    for (int64_t p : c.clicks) ASSERT_NE(AddNamedMarker(arr_, "C", p), nullptr);
    MarkerListEntry* plain = AddNamedMarker(arr_, "", kClick + 9000);
    ASSERT_NE(plain, nullptr);
    plain->ml_TypeBits &= ~0x1E00u;
    struct {
      std::vector<std::string> messages;
      std::vector<RepairRegion> before, after;
      size_t afterUndo = 99;
      int64_t cursorBefore = -1, cursorAfter = -2, viewFrom = 0, viewTo = 0, viewFromAfter = 1, viewToAfter = 1;
    } seen;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          CDSP16* d = DialogOf(dlg);
          if (d == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
          SD_Freehand& v = d->view();
          if (c.region) {
            (void)v.AddRegion(kClick - 300, kClick + 300, 1000.0, 5000.0, 1.0f);
            if (c.selected) (void)v.SetRegionFlags(v.Regions().back().id, v.Regions().back().flags | kRegionSelected);
          }
          ui::testing::Pump();
          v.ShowTime(kClick - 10000, kClick + 10000);
          seen.before = v.Regions();
          seen.cursorBefore = d->cursor();
          seen.viewFrom = v.ViewFrom();
          seen.viewTo = v.ViewTo();
          const size_t asked = bridge_->bridge.Questions().size();
          ui::testing::Click(GetDlgItem(dlg, CDSP16::kCopyToMarkers), POINT{4, 4});
          for (size_t i = asked; i < bridge_->bridge.Questions().size(); ++i)
            seen.messages.push_back(bridge_->bridge.Questions()[i].text);
          ui::testing::Pump();
          seen.after = v.Regions();
          seen.cursorAfter = d->cursor();
          seen.viewFromAfter = v.ViewFrom();
          seen.viewToAfter = v.ViewTo();
          ::SetFocus(v.GetSafeHwnd());
          if (!c.copiedAt.empty()) ui::testing::Key('Z', ui::testing::kCtrl);
          ui::testing::Pump();
          seen.afterUndo = v.Regions().size();
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        8000);
    EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
    EXPECT_EQ(seen.messages, c.message ? std::vector<std::string>{kNoSource} : std::vector<std::string>{});
    ASSERT_EQ(seen.after.size(), seen.before.size() + c.copiedAt.size());
    for (size_t i = 0; i < c.copiedAt.size(); ++i) {
      const RepairRegion& r = seen.after[seen.before.size() + i];
      EXPECT_EQ(r.left, c.copiedAt[i] - 300) << i;
      EXPECT_EQ(r.right, c.copiedAt[i] + 300) << i;
      EXPECT_DOUBLE_EQ(r.bottomHz, 1000.0) << i;
      EXPECT_DOUBLE_EQ(r.topHz, 5000.0) << i;
    }
    EXPECT_EQ(seen.cursorAfter, seen.cursorBefore);
    EXPECT_EQ(seen.viewFromAfter, seen.viewFrom);
    EXPECT_EQ(seen.viewToAfter, seen.viewTo);
    if (!c.copiedAt.empty()) {
      EXPECT_EQ(seen.afterUndo, seen.before.size());
    }
  }
}

// The numeric keypad with the view focused: 4 / 5 / 6 recall a stored
// memory (Alt: the time range only), with Ctrl store it; 0 shows the whole
// time range; the other digits do nothing; + and - jump to the next and
// previous marker (with Ctrl click markers only); * copies to the click
// markers.
TEST_F(SpectralCleaning, TheKeypadKeys) {
  ASSERT_NE(Place(), nullptr);
  ASSERT_NE(AddNamedMarker(arr_, "C", kClick + 6000), nullptr);
  MarkerListEntry* plain = AddNamedMarker(arr_, "", kClick + 3000);
  ASSERT_NE(plain, nullptr);
  plain->ml_TypeBits &= ~0x1E00u;
  enum Range { kSame, kStoredA, kWhole, kOnMarker };
  constexpr int64_t kNone = -1;
  struct Case {
    const char* name;
    int vk, mods;
    Range time, frequency;
    int64_t cursor;  // kNone: unchanged
    bool stored1;
    size_t messages;
  } const cases[] = {
      {"4 never stored", VK_NUMPAD4, 0, kSame, kSame, kNone, false, 0},
      {"5 stored", VK_NUMPAD5, 0, kStoredA, kStoredA, kNone, false, 0},
      {"Alt 5: time only", VK_NUMPAD5, ui::testing::kAlt, kStoredA, kSame, kNone, false, 0},
      {"0", VK_NUMPAD0, 0, kWhole, kSame, kNone, false, 0},
      {"Ctrl 0", VK_NUMPAD0, ui::testing::kCtrl, kSame, kSame, kNone, false, 0},
      {"1", VK_NUMPAD1, 0, kSame, kSame, kNone, false, 0},
      {"3", VK_NUMPAD3, 0, kSame, kSame, kNone, false, 0},
      {"7", VK_NUMPAD7, 0, kSame, kSame, kNone, false, 0},
      {"Ctrl 8", VK_NUMPAD8, ui::testing::kCtrl, kSame, kSame, kNone, false, 0},
      {"9", VK_NUMPAD9, 0, kSame, kSame, kNone, false, 0},
      // The plus and minus keys with the keypad's flag: the keypad's own.
      {"+", 0xBB, 0, kOnMarker, kSame, kClick + 3000, false, 0},
      {"Ctrl +", 0xBB, ui::testing::kCtrl, kOnMarker, kSame, kClick + 6000, false, 0},
      {"-", 0xBD, 0, kSame, kSame, kNone, false, 0},
      {"*", VK_MULTIPLY, 0, kSame, kSame, kNone, false, 1},
      {"Ctrl 4 stores", VK_NUMPAD4, ui::testing::kCtrl, kSame, kSame, kNone, true, 0},
  };
  struct Seen {
    int64_t from = 0, to = 0, cursor = 0;
    double low = 0, high = 0;
    bool stored1 = false, stored2 = false, stored3 = true;
    int leftTool = -1;
    size_t messages = 0;
  };
  std::vector<Seen> seen;
  int64_t timeMin = 0, timeMax = 0, storedFrom = 0, storedTo = 0;
  CDSP16::ViewMemory second{};
  bool secondKept = false;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        if (d == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        SD_Freehand& v = d->view();
        ::SetFocus(v.GetSafeHwnd());
        timeMin = v.TimeMin();
        timeMax = v.TimeMax();
        // Memory 2 holds range A.
        v.ShowTime(kClick - 20000, kClick + 20000);
        v.ShowFrequency(500.0, 8000.0);
        ui::testing::Key(VK_NUMPAD5, ui::testing::kCtrl | ui::testing::kKeypad);
        storedFrom = v.ViewFrom();
        storedTo = v.ViewTo();
        second = d->viewMemory(2);
        for (const Case& c : cases) {
          v.ShowTime(kClick - 5000, kClick + 5000);
          v.ShowFrequency(2000.0, 4000.0);
          SetCursorPosition(arr_, kClick, 0, 0);
          const size_t asked = bridge_->bridge.Questions().size();
          ui::testing::Key(c.vk, c.mods | ui::testing::kKeypad);
          Seen s;
          s.from = v.ViewFrom();
          s.to = v.ViewTo();
          s.low = v.FreqFrom();
          s.high = v.FreqTo();
          s.cursor = GetCursorPosition(arr_);
          s.stored1 = d->memoryStored(1);
          s.stored2 = d->memoryStored(2);
          s.stored3 = d->memoryStored(3);
          s.leftTool = d->leftTool();
          s.messages = bridge_->bridge.Questions().size() - asked;
          seen.push_back(s);
        }
        secondKept = d->viewMemory(2).from == second.from && d->viewMemory(2).to == second.to;
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    const Case& c = cases[i];
    const Seen& s = seen[i];
    SCOPED_TRACE(c.name);
    // A jump centres the view, its width kept, on the marker.
    const int64_t centre = c.time == kOnMarker ? c.cursor : kClick;
    const int64_t from = c.time == kStoredA ? storedFrom : c.time == kWhole ? timeMin : centre - 5000;
    const int64_t to = c.time == kStoredA ? storedTo : c.time == kWhole ? timeMax : centre + 5000;
    EXPECT_EQ(s.from, from);
    EXPECT_EQ(s.to, to);
    EXPECT_NEAR(s.low, c.frequency == kStoredA ? 500.0 : 2000.0, 1e-6);
    EXPECT_NEAR(s.high, c.frequency == kStoredA ? 8000.0 : 4000.0, 1e-6);
    if (c.cursor != kNone) {
      EXPECT_EQ(s.cursor, c.cursor);
    }
    EXPECT_EQ(s.stored1, c.stored1);
    EXPECT_TRUE(s.stored2);
    EXPECT_FALSE(s.stored3);
    EXPECT_EQ(s.leftTool, 1);  // no keypad digit picks a tool
    EXPECT_EQ(s.messages, c.messages);
  }
  EXPECT_TRUE(secondKept);
}

// Calculate with both channels: which markers inside a region of the list
// are replaced by numbered ones. A marker counts when it is named "C" or
// carries none of the CD kind bits; the region's span holds both its ends.
TEST_F(SpectralCleaning, CalculateReplacesTheClickMarkersARegionCovers) {
  SetSpectralCleaningMarkerSetter([](ProjektInfo*, int64_t p) { NumberedAt().push_back(p); });
  struct Case {
    const char* name;
    const char* marker;
    uint32_t kindBits;
    int64_t at;
    bool replaced;
  } const cases[] = {
      {"C inside", "C", 0, kClick, true},
      {"C at the region's start", "C", 0, kClick - 300, true},
      {"C at the region's end", "C", 0, kClick + 300, true},
      {"C just before", "C", 0, kClick - 301, false},
      {"C just after", "C", 0, kClick + 301, false},
      {"a plain marker inside", "", 0, kClick + 100, true},
      {"another name without kind bits", "Take 2", 0, kClick + 100, true},
      {"a CD marker inside", "", 0x200, kClick + 100, false},
      {"a CD index named C", "C", 0x400, kClick + 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberedAt().clear();
    ASSERT_NE(Place(), nullptr);
    MarkerListEntry* m = AddNamedMarker(arr_, c.marker, c.at);
    ASSERT_NE(m, nullptr);
    m->ml_TypeBits = (m->ml_TypeBits & ~0x1E00u) | c.kindBits;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          if (CDSP16* d = DialogOf(dlg)) (void)d->view().AddRegion(kClick - 300, kClick + 300, 1000.0, 8000.0, 1.0f);
          ui::testing::Pump();
          SendMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        8000);
    EXPECT_EQ(RunSpectralDesigner(arr_), IDOK);
    EXPECT_EQ(NumberedAt(), c.replaced ? std::vector<int64_t>{c.at} : std::vector<int64_t>{});
    int left = 0;
    for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&arr_->pi_Markers[0]); e; e = ListNextAs(e)) ++left;
    EXPECT_EQ(left, c.replaced ? 0 : 1);
  }
  SetSpectralCleaningMarkerSetter(nullptr);
}

// A click marker on the object's first or last frame is the object's: a
// region over it replaces it as one inside does.
TEST_F(SpectralCleaning, CalculateReplacesClickMarkersOnTheObjectsEdges) {
  SetSpectralCleaningMarkerSetter([](ProjektInfo*, int64_t p) { NumberedAt().push_back(p); });
  for (const bool atEnd : {false, true}) {
    SCOPED_TRACE(atEnd ? "the last frame" : "the first frame");
    NumberedAt().clear();
    PlayListEntry* o = Place();
    ASSERT_NE(o, nullptr);
    const int64_t at = atEnd ? o->ple_EndZeit : o->ple_StartZeit;
    ASSERT_NE(AddNamedMarker(arr_, "C", at), nullptr);
    int64_t regionFrom = 0, regionTo = 0;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          if (CDSP16* d = DialogOf(dlg)) {
            (void)d->view().AddRegion(atEnd ? at - 300 : at, atEnd ? at : at + 300, 1000.0, 8000.0, 1.0f);
            ui::testing::Pump();
            if (!d->view().Regions().empty()) {
              regionFrom = d->view().Regions().front().left;
              regionTo = d->view().Regions().front().right;
            }
          }
          SendMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        8000);
    EXPECT_EQ(RunSpectralDesigner(arr_), IDOK);
    EXPECT_LE(regionFrom, at);
    EXPECT_GE(regionTo, at);
    EXPECT_EQ(NumberedAt(), std::vector<int64_t>{at});
  }
  SetSpectralCleaningMarkerSetter(nullptr);
}

// Delete and Ctrl+Delete with the view focused: the selected regions, or
// every region, leave the view, the effect's list and the preview as one
// undo step, and Ctrl+Z gives them all back repaired; with nothing to
// delete no undo step is made.
TEST_F(SpectralCleaning, DeletingRegionsIsOneUndoStep) {
  struct Case {
    const char* name;
    int mods;
    int regions;
    size_t afterDelete;
  } const cases[] = {
      {"Ctrl+Delete clears all", ui::testing::kCtrl, 2, 0},
      {"Delete takes the selected", ui::testing::kNone, 2, 1},
      {"Ctrl+Delete with none", ui::testing::kCtrl, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayListEntry* o = Place();
    ASSERT_NE(o, nullptr);
    struct {
      size_t afterDelete = 99, afterUndo = 99, depthBefore = 99, depthAfter = 99;
      int recordsBefore = -1, recordsAfterDelete = -1, recordsAfterUndo = -1;
      double repaired = 0, afterDeleteEnergy = 0, afterUndoEnergy = 0;
    } seen;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          CDSP16* d = DialogOf(dlg);
          if (d == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
          SD_Freehand& v = d->view();
          if (c.regions > 0) {
            // The selected one over the click, the other far from it.
            (void)v.AddRegion(kClick - 300, kClick + 300, 0.0, v.FreqMax(), 1.0f);
            (void)v.SetRegionFlags(v.Regions().back().id, v.Regions().back().flags | kRegionSelected);
            (void)v.AddRegion(kClick + 20000, kClick + 20500, 1000.0, 3000.0, 1.0f);
          }
          ui::testing::Pump();
          seen.repaired = ClickEnergy(d->section());
          seen.recordsBefore = InUse(List(o));
          seen.depthBefore = v.UndoDepth();
          ::SetFocus(v.GetSafeHwnd());
          ui::testing::Key(VK_DELETE, c.mods);
          seen.afterDelete = v.Regions().size();
          seen.depthAfter = v.UndoDepth();
          seen.recordsAfterDelete = InUse(List(o));
          seen.afterDeleteEnergy = ClickEnergy(d->section());
          ui::testing::Key('Z', ui::testing::kCtrl);
          ui::testing::Pump();
          seen.afterUndo = v.Regions().size();
          seen.recordsAfterUndo = InUse(List(o));
          seen.afterUndoEnergy = ClickEnergy(d->section());
          SendMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        8000);
    EXPECT_EQ(RunSpectralDesigner(arr_), IDOK);
    EXPECT_EQ(seen.recordsBefore, c.regions);
    EXPECT_EQ(seen.afterDelete, c.afterDelete);
    EXPECT_EQ(seen.recordsAfterDelete, static_cast<int>(c.afterDelete));
    EXPECT_EQ(seen.depthAfter, seen.depthBefore + (c.regions > 0 ? 1 : 0));
    EXPECT_EQ(seen.afterUndo, static_cast<size_t>(c.regions));
    EXPECT_EQ(seen.recordsAfterUndo, c.regions);
    if (c.regions > 0) {
      // The click's region went: its span has the click again; back, it
      // is repaired again.
      EXPECT_GT(seen.afterDeleteEnergy, 10.0 * seen.repaired);
      EXPECT_LT(seen.afterUndoEnergy, 2.0 * seen.repaired + 1.0);
    }
  }
}

// With translucent marks every region's fill tints the spectrogram over the
// whole of its rectangle, its first and last column and row included, and
// nothing outside it; every region gets its own, not only the first.
TEST_F(SpectralCleaning, TranslucentMarksTintEveryRegionOverItsWholeRectangle) {
  ASSERT_NE(Place(), nullptr);
  struct Seen {
    std::vector<std::string> wrong;
    int regions = 0;
  } seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        if (d == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        SD_Freehand& v = d->view();
        v.ShowTime(kClick - 10000, kClick + 10000);
        v.ShowFrequency(0.0, v.FreqMax());
        v.SetGrid(false);
        (void)v.AddRegion(kClick - 6000, kClick - 2000, 2000.0, 8000.0, 1.0f);
        (void)v.AddRegion(kClick + 1000, kClick + 5000, 6000.0, 14000.0, 1.0f);
        for (const RepairRegion& r : v.Regions()) (void)v.SetRegionFlags(r.id, r.flags | kRegionSelected);
        seen.regions = static_cast<int>(v.Regions().size());
        RECT client{};
        ::GetClientRect(v.GetSafeHwnd(), &client);
        const int w = client.right, h = client.bottom;
        HDC screen = ::GetDC(v.GetSafeHwnd());
        auto paint = [&](bool translucent) {
          v.SetTranslucentMarks(translucent);
          HDC dc = ::CreateCompatibleDC(screen);
          HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
          HGDIOBJ old = ::SelectObject(dc, bitmap);
          v.PaintTo(dc);
          std::vector<COLORREF> pixels(static_cast<size_t>(w) * h);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = ::GetPixel(dc, x, y);
          ::SelectObject(dc, old);
          ::DeleteObject(bitmap);
          ::DeleteDC(dc);
          return pixels;
        };
        const std::vector<COLORREF> plain = paint(false), tinted = paint(true);
        ::ReleaseDC(v.GetSafeHwnd(), screen);
        auto at = [w](const std::vector<COLORREF>& p, int x, int y) { return p[static_cast<size_t>(y) * w + x]; };
        int index = 0;
        for (const RepairRegion& r : v.Regions()) {
          const std::string name = "region " + std::to_string(index++);
          const int l = std::min(v.TimeToX(r.left), v.TimeToX(r.right));
          const int rr = std::max(v.TimeToX(r.left), v.TimeToX(r.right));
          const int t = std::min(v.FreqToY(r.topHz), v.FreqToY(r.bottomHz));
          const int b = std::max(v.FreqToY(r.topHz), v.FreqToY(r.bottomHz));
          if (l < 2 || rr > w - 2 || t < 2 || b > h - 2 || rr - l < 8 || b - t < 8) {
            seen.wrong.push_back(name + " is not inside the view");
            continue;
          }
          // Inside, a pixel in from the frame drawn over the edges, along
          // each side between the handles over its corners and middle.
          const int qx = (rr - l) / 4, qy = (b - t) / 4;
          const POINT inside[] = {{l + 1, t + qy}, {rr - 2, b - qy}, {l + qx, t + 1}, {rr - qx, b - 2},
                                  {(l + rr) / 2 + qx / 2, (t + b) / 2 + qy / 2}};
          for (const POINT& p : inside)
            if (at(tinted, p.x, p.y) == at(plain, p.x, p.y))
              seen.wrong.push_back(name + " untinted at " + std::to_string(p.x) + "," + std::to_string(p.y));
          const POINT outside[] = {{l - 2, (t + b) / 2}, {rr + 1, (t + b) / 2}, {(l + rr) / 2, t - 2}, {(l + rr) / 2, b + 1}};
          for (const POINT& p : outside)
            if (at(tinted, p.x, p.y) != at(plain, p.x, p.y))
              seen.wrong.push_back(name + " tints outside at " + std::to_string(p.x) + "," + std::to_string(p.y));
        }
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  EXPECT_EQ(seen.regions, 2);
  EXPECT_EQ(seen.wrong, std::vector<std::string>{});
}

namespace {

// Regions an earlier opening kept in the object's records: the one inside
// the section shows again where it was; one outside it is neither shown
// nor lost; a new region takes an id above both.
TEST_F(SpectralCleaning, RegionsKeptInTheRecordsComeBackAndThoseOutsideStay) {
  PlayListEntry* o = Place();
  ASSERT_NE(o, nullptr);
  auto* effect = static_cast<CSpectrInt*>(GetOrCreateObjectEffect(o, 243, true, nullptr));
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(GetSpectrIntContainer(effect).count, 0);
  (void)ResizeSpectrIntContainer(effect, 3);
  const struct {
    int32_t id, start, end;
  } kept[] = {{3, 20000, 30000}, {0, 0, 0}, {9, 400000, 410000}};
  {
    const SpectrIntContainer list = GetSpectrIntContainer(effect);
    ASSERT_EQ(list.count, 3);
    for (int i = 0; i < 3; ++i) {
      SpectrIntRegion r;
      r.id = kept[i].id;
      r.start = r.sourceStart = kept[i].start;
      r.end = r.sourceEnd = kept[i].end;
      r.upperHz = 15000.0;
      r.lowerHz = 2000.0;
      r.strength = 1.0f;
      WriteSpectrIntRegion(list.records + static_cast<size_t>(i) * kSpectrIntRegionBytes, r);
    }
  }
  std::vector<RepairRegion> shown;
  int32_t nextId = 0;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogWithEffect(dlg);
        if (d == nullptr) return;
        shown = d->view().Regions();
        nextId = d->view().NextRegionId();
        DrawOverClick(d);
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDOK);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].id, 3);
  EXPECT_EQ(shown[0].left, 20000);
  EXPECT_EQ(shown[0].right, 30000);
  EXPECT_EQ(shown[0].topHz, 15000.0);
  EXPECT_EQ(shown[0].bottomHz, 2000.0);
  EXPECT_EQ(nextId, 10);
  std::map<int32_t, SpectrIntRegion> after;
  const SpectrIntContainer list = List(o);
  for (int32_t i = 0; i < list.count; ++i) {
    const SpectrIntRegion r = ReadSpectrIntRegion(list.records + static_cast<size_t>(i) * kSpectrIntRegionBytes);
    if (r.id > 0) after[r.id] = r;
  }
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after.count(3), 1u);
  EXPECT_EQ(after[3].start, 20000);
  EXPECT_EQ(after[3].end, 30000);
  ASSERT_EQ(after.count(9), 1u);
  EXPECT_EQ(after[9].start, 400000);
  EXPECT_EQ(after.count(10), 1u);
}

}  // namespace

namespace {

// The regions keep the slices' rules under the mouse: no two overlap in
// time, none starts or moves into the 4000 samples at the section's ends,
// none grows past 114176 samples; a drag that would break one leaves the
// region (or its corner) at its last allowed place, and a move refused
// outright is no undo step.
TEST_F(SpectralCleaning, RegionsDrawnMovedAndResizedKeepTheirRules) {
  ASSERT_NE(Place(), nullptr);
  enum Kind { kDraw, kMove, kResize };
  struct Step {
    const char* what;
    Kind kind;
    int64_t from, to;  // kDraw: the drawing tool's drag; kMove, kResize: the shift of A's middle or right edge
    int steps;
    size_t regions;  // afterwards
    int64_t leftMin, leftMax, rightMin, rightMax;  // the first region drawn (A)
    int64_t lastRightMin, lastRightMax;            // the last region drawn (-1: not checked)
    bool undoStep;
  };
  const Step steps[] = {
      {"A", kDraw, 40000, 50000, 4, 1, 39700, 40300, 49700, 50300, -1, -1, true},
      {"B", kDraw, 80000, 90000, 4, 2, 39700, 40300, 49700, 50300, -1, -1, true},
      {"C runs into B: it stops before", kDraw, 60000, 100000, 8, 3, 39700, 40300, 49700, 50300, 64000, 80000, true},
      {"the drawing tool inside A moves it", kDraw, 45000, 50000, 4, 3, 44700, 45300, 54700, 55300, -1, -1, true},
      {"started in the margin: none", kDraw, 2000, 20000, 4, 3, 44700, 45300, 54700, 55300, -1, -1, false},
      {"A jumped into C: stays", kMove, 0, 15000, 1, 3, 44700, 45300, 54700, 55300, -1, -1, false},
      {"A moved against C: stops before it", kMove, 0, 17000, 8, 3, 47000, 50100, 57000, 60100, -1, -1, true},
      {"A moved towards the margin: stops short of it", kMove, 0, -60000, 8, 3, 4000, 12000, 14000, 22000, -1, -1,
       true},
      {"A's right edge far out: stops before C", kResize, 0, 110000, 8, 3, 4000, 12000, 40000, 60000, -1, -1, true},
  };
  std::vector<std::string> wrong;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogWithEffect(dlg);
        if (d == nullptr) return;
        SD_Freehand& v = d->view();
        HWND view = v.GetSafeHwnd();
        v.ShowTime(0, kFrames);
        ::SetFocus(view);
        ui::testing::Key('1', ui::testing::kCtrl | ui::testing::kShift);  // the right button selects
        for (const Step& s : steps) {
          const size_t depth = v.UndoDepth();
          const int top = v.FreqToY(15000.0), bottom = v.FreqToY(2000.0), middle = v.FreqToY(8000.0);
          if (s.kind == kDraw) {
            // Inside a region the drag keeps to its middle row.
            const bool inside = !v.Regions().empty() && s.from > v.Regions().front().left && s.from < v.Regions().front().right;
            ui::testing::Drag(view, POINT{v.TimeToX(s.from), inside ? middle : top},
                              POINT{v.TimeToX(s.to), inside ? middle : bottom}, s.steps);
          } else if (!v.Regions().empty()) {
            const RepairRegion a = v.Regions().front();
            const int64_t at = s.kind == kMove ? (a.left + a.right) / 2 : a.right;
            ui::testing::Drag(view, POINT{v.TimeToX(at), middle}, POINT{v.TimeToX(at + s.to), middle}, s.steps,
                              ui::testing::kRight);
          }
          const std::vector<RepairRegion>& r = v.Regions();
          const std::string what = s.what;
          if (r.size() != s.regions) wrong.push_back(what + ": " + std::to_string(r.size()) + " regions");
          if (r.empty()) continue;
          const RepairRegion& a = r.front();
          if (a.left < s.leftMin || a.left > s.leftMax || a.right < s.rightMin || a.right > s.rightMax)
            wrong.push_back(what + ": A at " + std::to_string(a.left) + ".." + std::to_string(a.right));
          if (s.lastRightMin >= 0 && (r.back().right < s.lastRightMin || r.back().right > s.lastRightMax))
            wrong.push_back(what + ": the last ends at " + std::to_string(r.back().right));
          if ((v.UndoDepth() != depth) != s.undoStep) wrong.push_back(what + ": undo steps " + std::to_string(v.UndoDepth()));
          for (size_t i = 0; i < r.size(); ++i)
            for (size_t j = i + 1; j < r.size(); ++j)
              if (r[i].left < r[j].right && r[j].left < r[i].right) wrong.push_back(what + ": an overlap");
        }
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

// Resizing stops at the longest slice a kind allows, 114176 samples.
TEST_F(SpectralCleaning, ARegionDoesNotGrowPastTheLongestSlice) {
  ASSERT_NE(Place(), nullptr);
  int64_t left = -1, right = -1;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogWithEffect(dlg);
        if (d == nullptr) return;
        SD_Freehand& v = d->view();
        HWND view = v.GetSafeHwnd();
        v.ShowTime(0, kFrames);
        ::SetFocus(view);
        ui::testing::Key('1', ui::testing::kCtrl | ui::testing::kShift);
        const int top = v.FreqToY(15000.0), bottom = v.FreqToY(2000.0), middle = v.FreqToY(8000.0);
        ui::testing::Drag(view, POINT{v.TimeToX(8000), top}, POINT{v.TimeToX(20000), bottom}, 4);
        // The right edge, pulled 30 pixels at a time to the section's end.
        ui::testing::Drag(view, POINT{v.TimeToX(20000), middle}, POINT{v.TimeToX(127000), middle}, 40,
                          ui::testing::kRight);
        if (!v.Regions().empty()) left = v.Regions().front().left, right = v.Regions().front().right;
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  EXPECT_NEAR(static_cast<double>(left), 8000.0, 300.0);
  EXPECT_LE(right - left, 114176);
  EXPECT_GT(right - left, 110000);
}

}  // namespace

namespace {

// The cursor over a region tells what a press does there: resize by an
// edge or a corner, move inside; elsewhere the window's own.
TEST_F(SpectralCleaning, TheCursorOverARegionShowsItsEdgesCornersAndInside) {
  ASSERT_NE(Place(), nullptr);
  std::vector<std::string> wrong;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        if (d == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        SD_Freehand& v = d->view();
        v.ShowTime(0, kFrames);
        (void)v.AddRegion(40000, 80000, 2000.0, 14000.0, 1.0f);
        // A second region apart from the first: its edges count as well.
        (void)v.AddRegion(95000, 125000, 3000.0, 12000.0, 1.0f);
        const int l = v.TimeToX(40000), r = v.TimeToX(80000), m = v.TimeToX(60000);
        const int t = v.FreqToY(14000.0), b = v.FreqToY(2000.0), c = v.FreqToY(8000.0);
        const int l2 = v.TimeToX(95000), r2 = v.TimeToX(125000), m2 = v.TimeToX(110000);
        const int t2 = v.FreqToY(12000.0), b2 = v.FreqToY(3000.0), c2 = v.FreqToY(6000.0);
        const struct {
          const char* where;
          POINT at;
          int id;
          uintptr_t shape;
        } cases[] = {
            {"start", {l, c}, 13, IDC_SIZEWE},     {"end", {r, c}, 13, IDC_SIZEWE},
            {"top", {m, t}, 12, IDC_SIZENS},       {"bottom", {m, b}, 12, IDC_SIZENS},
            {"top-left", {l, t}, 14, IDC_SIZENWSE}, {"bottom-right", {r, b}, 14, IDC_SIZENWSE},
            {"top-right", {r, t}, 15, IDC_SIZENESW}, {"inside", {m, c}, 16, IDC_SIZEALL},
            {"outside", {l - 40, c}, -1, 0},
            {"second start", {l2, c2}, 13, IDC_SIZEWE}, {"second top", {m2, t2}, 12, IDC_SIZENS},
            {"second bottom-left", {l2, b2}, 15, IDC_SIZENESW}, {"second inside", {m2, c2}, 16, IDC_SIZEALL},
            {"second end", {r2, c2}, 13, IDC_SIZEWE}, {"between", {(r + l2) / 2, c}, -1, 0},
        };
        HWND view = v.GetSafeHwnd();
        for (const auto& k : cases) {
          if (v.CursorIdAt(k.at.x, k.at.y) != k.id)
            wrong.push_back(std::string(k.where) + ": id " + std::to_string(v.CursorIdAt(k.at.x, k.at.y)));
          ::SetCursor(nullptr);
          ui::testing::MouseMove(view, k.at);
          if (k.shape != 0 && ::GetCursor() != LoadCursor(nullptr, k.shape)) wrong.push_back(std::string(k.where) + ": cursor");
        }
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

}  // namespace

namespace {

// A double click on a region stretches it over every frequency as one undo
// step; one elsewhere changes no region.
TEST_F(SpectralCleaning, ADoubleClickOnARegionStretchesItOverEveryFrequency) {
  ASSERT_NE(Place(), nullptr);
  struct Seen {
    double top = -1, bottom = -1, undoneTop = -1, undoneBottom = -1, freqMax = 0;
    size_t regionsAfterOutside = 0;
    bool outsideUnchanged = false;
  } seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        if (d == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        SD_Freehand& v = d->view();
        HWND view = v.GetSafeHwnd();
        v.ShowTime(0, kFrames);
        seen.freqMax = v.FreqMax();
        (void)v.AddRegion(40000, 60000, 2000.0, 14000.0, 1.0f);
        (void)v.AddRegion(90000, 100000, 3000.0, 5000.0, 1.0f);
        ui::testing::DoubleClick(view, POINT{v.TimeToX(50000), v.FreqToY(8000.0)});
        seen.top = v.Regions().front().topHz;
        seen.bottom = v.Regions().front().bottomHz;
        ::SetFocus(view);
        ui::testing::Key('Z', ui::testing::kCtrl);
        seen.undoneTop = v.Regions().front().topHz;
        seen.undoneBottom = v.Regions().front().bottomHz;
        const std::vector<RepairRegion> before = v.Regions();
        ui::testing::DoubleClick(view, POINT{v.TimeToX(75000), v.FreqToY(8000.0)});
        seen.regionsAfterOutside = v.Regions().size();
        seen.outsideUnchanged = v.Regions().size() == before.size() && v.Regions().back().topHz == 5000.0 &&
                                v.Regions().front().topHz == 14000.0;
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  EXPECT_EQ(seen.top, seen.freqMax);
  EXPECT_EQ(seen.bottom, 0.0);
  EXPECT_EQ(seen.undoneTop, 14000.0);
  EXPECT_EQ(seen.undoneBottom, 2000.0);
  EXPECT_EQ(seen.regionsAfterOutside, 2u);
  EXPECT_TRUE(seen.outsideUnchanged);
}

}  // namespace

namespace {

// The strength slider: a click beside its thumb sets the strength of the
// regions there are and of the next one drawn; the effect's records follow
// once the slider rests.
TEST_F(SpectralCleaning, TheStrengthSliderSetsTheRegionsStrength) {
  PlayListEntry* o = Place();
  ASSERT_NE(o, nullptr);
  struct Seen {
    float slider = -1, region = -1, recordBefore = -1, recordAfter = -1, next = -1;  // records: 60 and 120 ms after
  } seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogWithEffect(dlg);
        if (d == nullptr) return;
        SD_Freehand& v = d->view();
        DrawOverClick(d);
        auto record = [&] {
          const SpectrIntContainer list = GetSpectrIntContainer(d->effect());
          for (int32_t i = 0; i < list.count; ++i) {
            const SpectrIntRegion r = ReadSpectrIntRegion(list.records + static_cast<size_t>(i) * kSpectrIntRegionBytes);
            if (r.id > 0) return r.strength;
          }
          return -1.0f;
        };
        HWND slider = ::GetDlgItem(dlg, CDSP16::kStrength);
        if (slider == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        RECT c{};
        ::GetClientRect(slider, &c);
        ui::testing::Click(slider, POINT{c.left + 3, (c.top + c.bottom) / 2});
        seen.slider = static_cast<float>(::SendMessage(slider, TBM_GETPOS, 0, 0)) / 100.0f;
        seen.region = v.Regions().front().strength;
        ui::testing::Advance(60);
        seen.recordBefore = record();
        ui::testing::Advance(60);
        seen.recordAfter = record();
        v.ShowTime(kClick + 10000, kClick + 20000);
        ui::testing::Drag(v.GetSafeHwnd(), POINT{v.TimeToX(kClick + 12000), v.FreqToY(9000.0)},
                          POINT{v.TimeToX(kClick + 14000), v.FreqToY(3000.0)});
        seen.next = v.Regions().back().strength;
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  EXPECT_LT(seen.slider, 1.0f);
  EXPECT_GE(seen.slider, 0.0f);
  EXPECT_FLOAT_EQ(seen.region, seen.slider);
  EXPECT_FLOAT_EQ(seen.recordBefore, 1.0f) << "the records wait until the slider rests";
  EXPECT_FLOAT_EQ(seen.recordAfter, seen.slider);
  EXPECT_FLOAT_EQ(seen.next, seen.slider);
}

// A strength set on the slider and followed, within its 100 ms, by an edit
// and an undo (or an undo and a redo) is the strength the region comes back
// with: the undo copies are taken of the records, and those wait for the
// slider to rest. OK at once keeps it in the object's records too.
TEST_F(SpectralCleaning, AnEditRightAfterTheStrengthSliderKeepsTheNewStrength) {
  enum class Edit { kDrawAnother, kDeleteAnother, kUndoRedo, kOk };
  struct Case {
    const char* name;
    Edit edit;
  } const cases[] = {
      {"a second region drawn, then undone", Edit::kDrawAnother},
      {"a second region deleted, then undone", Edit::kDeleteAnother},
      {"the strength's region undone and redone", Edit::kUndoRedo},
      {"OK at once", Edit::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayListEntry* o = Place();
    ASSERT_NE(o, nullptr);
    struct {
      float slider = -1, view = -1, record = -1;
      int regions = -1;
    } seen;
    int32_t first = 0;
    auto recordOf = [&first](const SpectrIntContainer& list) {
      for (int32_t i = 0; i < list.count; ++i) {
        const SpectrIntRegion rec = ReadSpectrIntRegion(list.records + static_cast<size_t>(i) * kSpectrIntRegionBytes);
        if (rec.id == first) return rec.strength;
      }
      return -1.0f;
    };
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          CDSP16* d = DialogWithEffect(dlg);
          if (d == nullptr) return;
          SD_Freehand& v = d->view();
          DrawOverClick(d);
          first = v.Regions().front().id;
          if (c.edit == Edit::kDeleteAnother) (void)v.AddRegion(kClick + 20000, kClick + 20500, 1000.0, 3000.0, 1.0f);
          ui::testing::Advance(200);
          HWND slider = ::GetDlgItem(dlg, CDSP16::kStrength);
          if (slider == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
          RECT r{};
          ::GetClientRect(slider, &r);
          ui::testing::Click(slider, POINT{r.left + 3, (r.top + r.bottom) / 2});
          seen.slider = static_cast<float>(::SendMessage(slider, TBM_GETPOS, 0, 0)) / 100.0f;
          // No time passes: the records still wait for the slider.
          ::SetFocus(v.GetSafeHwnd());
          switch (c.edit) {
            case Edit::kDrawAnother:
              v.ShowTime(kClick + 10000, kClick + 20000);
              ui::testing::Drag(v.GetSafeHwnd(), POINT{v.TimeToX(kClick + 12000), v.FreqToY(9000.0)},
                                POINT{v.TimeToX(kClick + 14000), v.FreqToY(3000.0)});
              ui::testing::Key('Z', ui::testing::kCtrl);
              break;
            case Edit::kDeleteAnother:
              (void)v.DeleteRegion(v.Regions().back().id);
              ui::testing::Key('Z', ui::testing::kCtrl);
              break;
            case Edit::kUndoRedo:
              ui::testing::Key('Z', ui::testing::kCtrl);
              ui::testing::Key('Y', ui::testing::kCtrl);
              break;
            case Edit::kOk:
              SendMessage(dlg, WM_COMMAND, IDOK, 0);
              return;
          }
          ui::testing::Advance(200);
          seen.regions = static_cast<int>(v.Regions().size());
          for (const RepairRegion& region : v.Regions())
            if (region.id == first) seen.view = region.strength;
          seen.record = recordOf(GetSpectrIntContainer(d->effect()));
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        8000);
    const bool ok = c.edit == Edit::kOk;
    EXPECT_EQ(RunSpectralDesigner(arr_), ok ? IDOK : IDCANCEL);
    ASSERT_GE(seen.slider, 0.0f);
    ASSERT_LT(seen.slider, 1.0f);
    if (ok) {
      EXPECT_FLOAT_EQ(recordOf(List(o)), seen.slider);
      continue;
    }
    EXPECT_EQ(seen.regions, c.edit == Edit::kDeleteAnother ? 2 : 1);
    EXPECT_FLOAT_EQ(seen.view, seen.slider);
    EXPECT_FLOAT_EQ(seen.record, seen.slider);
  }
}

}  // namespace

namespace {

// A region's tint follows its strength: full at 1, fainter at 0.5, none
// at 0 (the fill's alpha times the strength).
// How a region is drawn: tinted and framed one pixel wide with
// translucency, framed three wide and not tinted without it (the view's
// switch or the program's option); a selected region carries handles at
// its corners and side middles; a frame colour of alpha 0 draws no frame.
// Each of two regions apart is drawn so, not only the first.
TEST_F(SpectralCleaning, RegionsAreTintedFramedAndHandledByTheirStyle) {
  ASSERT_NE(Place(), nullptr);
  const std::string folder = Folder() + "/skin/";
  std::filesystem::create_directories(folder);
  struct Restore {
    ~Restore() { SetSkinFolder(""); }
  } restore;
  const struct Case {
    const char* what;
    bool translucent, noTranslucency, selected;
    const char* skin;  // lines of the skin's "SD" section
    bool framed, thick, tinted, handles;
  } cases[] = {
      {"translucent, selected", true, false, true, "", true, false, true, true},
      {"translucent marks off", false, false, true, "", true, true, false, true},
      {"the program's option without translucency", true, true, true, "", true, true, false, true},
      {"not selected", true, false, false, "", true, false, false, false},
      {"a selected frame of alpha 0", true, false, true, "colSliceFrameRectSel=1,2,3,0", false, false, true, true},
  };
  std::vector<std::string> wrong;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        if (d == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        SD_Freehand& v = d->view();
        v.ShowTime(kClick - 10000, kClick + 10000);
        v.ShowFrequency(0.0, v.FreqMax());
        v.SetGrid(false);
        (void)v.AddRegion(kClick + 1000, kClick + 7000, 3000.0, 12000.0, 1.0f);
        (void)v.AddRegion(kClick - 8000, kClick - 3000, 2000.0, 8000.0, 1.0f);
        RECT client{};
        ::GetClientRect(v.GetSafeHwnd(), &client);
        const int w = client.right, h = client.bottom;
        HDC screen = ::GetDC(v.GetSafeHwnd());
        auto paint = [&] {
          HDC dc = ::CreateCompatibleDC(screen);
          HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
          HGDIOBJ old = ::SelectObject(dc, bitmap);
          v.PaintTo(dc);
          std::vector<COLORREF> pixels(static_cast<size_t>(w) * h);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = ::GetPixel(dc, x, y);
          ::SelectObject(dc, old);
          ::DeleteObject(bitmap);
          ::DeleteDC(dc);
          return pixels;
        };
        if (v.Regions().size() != 2) wrong.push_back("the two regions were not added");
        for (const Case& c : cases) {
          std::ofstream(folder + "Surface.ini") << "[SD]\n" << c.skin << "\n";
          SetSkinFolder(folder);
          v.ReloadColours(c.noTranslucency);
          v.SetTranslucentMarks(c.translucent);
          v.SetRangeProject(arr_, c.noTranslucency);
          for (const RepairRegion& region : v.Regions())
            (void)v.SetRegionFlags(region.id,
                                   c.selected ? region.flags | kRegionSelected : region.flags & ~kRegionSelected);
          const SliceSet kept = v.Slices();
          v.Slices().ClearSlices();
          const std::vector<COLORREF> bare = paint();
          v.Slices() = kept;
          const std::vector<COLORREF> drawn = paint();
          auto at = [w](const std::vector<COLORREF>& p, int x, int y) { return p[static_cast<size_t>(y) * w + x]; };
          const COLORREF frame = (c.selected ? v.Colours().frameSelected : v.Colours().frame) & 0xFFFFFFu;
          int index = 0;
          for (const RepairRegion& r : v.Regions()) {
            const std::string name = std::string(c.what) + ", region " + std::to_string(index++);
            const int l = v.TimeToX(r.left), rr = v.TimeToX(r.right);
            const int t = v.FreqToY(r.topHz), b = v.FreqToY(r.bottomHz);
            const int qx = (rr - l) / 4, qy = (b - t) / 4;
            auto expect = [&](bool want, bool seen, const char* what) {
              if (want != seen) wrong.push_back(name + (want ? ": no " : ": a ") + what);
            };
            expect(c.framed, at(drawn, l, t + qy) == frame && at(drawn, rr, b - qy) == frame, "frame");
            expect(c.thick, at(drawn, l + 1, t + qy) == frame && at(drawn, l - 1, t + qy) == frame, "thick frame");
            expect(c.thick, at(drawn, rr + 1, b - qy) == frame && at(drawn, rr - 1, b - qy) == frame,
                   "thick right side");
            // Three wide about each edge, one wide on it: no further.
            const int reach = c.thick ? 2 : 1;
            expect(false,
                   c.framed && (at(drawn, l - reach, t + qy) == frame || at(drawn, l + reach, t + qy) == frame ||
                                at(drawn, rr - reach, b - qy) == frame || at(drawn, rr + reach, b - qy) == frame),
                   "frame past its width");
            expect(c.tinted, at(drawn, l + qx, t + qy) != at(bare, l + qx, t + qy), "tint");
            expect(c.handles, at(drawn, l - 2, t - 2) != at(bare, l - 2, t - 2) &&
                                  at(drawn, (l + rr) / 2 + 2, b + 2) != at(bare, (l + rr) / 2 + 2, b + 2),
                   "handle");
          }
        }
        ::ReleaseDC(v.GetSafeHwnd(), screen);
        v.SetRangeProject(arr_, false);
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

TEST_F(SpectralCleaning, TheTintOfARegionFollowsItsStrength) {
  ASSERT_NE(Place(), nullptr);
  std::map<float, int> shift;  // strength -> colour change at the region's middle
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        if (d == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        SD_Freehand& v = d->view();
        v.ShowTime(kClick - 10000, kClick + 10000);
        v.ShowFrequency(0.0, v.FreqMax());
        v.SetGrid(false);
        (void)v.AddRegion(kClick - 6000, kClick + 6000, 2000.0, 14000.0, 1.0f);
        for (const RepairRegion& r : v.Regions()) (void)v.SetRegionFlags(r.id, r.flags | kRegionSelected);
        const POINT middle{v.TimeToX(kClick + 3000), v.FreqToY(8000.0)};  // off the cursor line
        RECT client{};
        ::GetClientRect(v.GetSafeHwnd(), &client);
        HDC screen = ::GetDC(v.GetSafeHwnd());
        auto pixel = [&](bool translucent) {
          v.SetTranslucentMarks(translucent);
          HDC dc = ::CreateCompatibleDC(screen);
          HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
          HGDIOBJ old = ::SelectObject(dc, bitmap);
          v.PaintTo(dc);
          const COLORREF c = ::GetPixel(dc, middle.x, middle.y);
          ::SelectObject(dc, old);
          ::DeleteObject(bitmap);
          ::DeleteDC(dc);
          return c;
        };
        for (float strength : {1.0f, 0.5f, 0.0f}) {
          (void)v.SetRegionStrength(v.Regions().front().id, strength);
          const COLORREF plain = pixel(false), tinted = pixel(true);
          shift[strength] = std::abs(GetRValue(tinted) - GetRValue(plain)) + std::abs(GetGValue(tinted) - GetGValue(plain)) +
                            std::abs(GetBValue(tinted) - GetBValue(plain));
        }
        ::ReleaseDC(v.GetSafeHwnd(), screen);
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  ASSERT_EQ(shift.size(), 3u);
  EXPECT_GT(shift[1.0f], 20);
  EXPECT_GT(shift[0.5f], 0);
  EXPECT_LT(shift[0.5f], shift[1.0f]);
  EXPECT_EQ(shift[0.0f], 0);
}

}  // namespace

namespace {
using namespace rx;

// The arrangement's ruler over the spectrogram: a strip of its own rows,
// drawn through the ruler hook over the view's stretch of time; a press,
// drag and release there reach the ruler (in its rows, above row 0) and
// draw no region, while the same gesture just below draws one.
TEST_F(SpectralCleaning, TheRulerStripOverTheSpectrogramWorksOnTheArrangementsRuler) {
  ASSERT_NE(Place(), nullptr);
  std::vector<std::string> calls;
  FreehandRulerSpan drawnSpan{}, pressedSpan{};
  RECT drawnStrip{};
  ProjektInfo* drawnProject = nullptr;
  FreehandRulerHooks hooks;
  hooks.draw = [&](ProjektInfo* p, HDC, const RECT& strip, const FreehandRulerSpan& span) {
    drawnProject = p;
    drawnStrip = strip;
    drawnSpan = span;
  };
  auto record = [&calls](const char* step) {
    return [&calls, step](ProjektInfo*, int x, int y, uint32_t, const FreehandRulerSpan&) {
      calls.push_back(std::string(step) + " " + std::to_string(x) + " " + std::to_string(y));
    };
  };
  hooks.press = [&](ProjektInfo* p, int x, int y, uint32_t keys, const FreehandRulerSpan& span) {
    pressedSpan = span;
    record("press")(p, x, y, keys, span);
    return 1;
  };
  hooks.track = record("track");
  hooks.release = record("release");
  SetFreehandRulerHooks(hooks);
  struct {
    bool open = false;
    int plotTop = -1, topRow = -1, width = 0;
    int64_t from = 0, to = 0;
    size_t regionsAfterStrip = 9, regionsBelow = 0;
    std::string tip, tipWanted, tipAfter = "?";
  } seen;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogWithEffect(dlg);
        if (d == nullptr) return;
        seen.open = true;
        SD_Freehand& v = d->view();
        v.ShowTime(kClick - 4410, kClick + 4410);
        RECT c{};
        ::GetClientRect(v.GetSafeHwnd(), &c);
        seen.width = c.right;
        seen.from = v.ViewFrom();
        seen.to = v.ViewTo();
        seen.plotTop = v.PlotTop();
        seen.topRow = v.FreqToY(v.FreqMax());
        ::UpdateWindow(v.GetSafeHwnd());
        ui::testing::Drag(v.GetSafeHwnd(), POINT{100, 10}, POINT{160, 20});
        seen.regionsAfterStrip = v.Regions().size();
        const int y0 = SD_Freehand::kRulerStrip + 2;
        ui::testing::Drag(v.GetSafeHwnd(), POINT{100, y0}, POINT{160, y0 + 100});
        seen.regionsBelow = v.Regions().size();
        // While a region is drawn the tip tells the time and frequency
        // under the pointer; it goes with the release.
        const POINT at{600, y0 + 120};
        ui::testing::MouseDown(v.GetSafeHwnd(), POINT{560, y0 + 20}, ui::testing::kLeft);
        ui::testing::MouseMove(v.GetSafeHwnd(), at, ui::testing::kLeft);
        seen.tip = v.TipText();
        char hz[32];
        std::snprintf(hz, sizeof hz, "  %.0f Hz", v.YToFreq(at.y));
        seen.tipWanted = std::to_string(v.XToTime(at.x)) + hz;
        ui::testing::MouseUp(v.GetSafeHwnd(), at, ui::testing::kLeft);
        seen.tipAfter = v.TipText();
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  (void)RunSpectralDesigner(arr_);
  SetFreehandRulerHooks({});
  ASSERT_TRUE(seen.open);
  EXPECT_EQ(seen.plotTop, SD_Freehand::kRulerStrip);
  EXPECT_EQ(seen.topRow, SD_Freehand::kRulerStrip) << "the spectrogram starts below the strip";
  EXPECT_EQ(drawnProject, arr_);
  EXPECT_EQ(drawnStrip.top, 0);
  EXPECT_EQ(drawnStrip.bottom, SD_Freehand::kRulerStrip);
  EXPECT_EQ(drawnSpan.left, 0);
  EXPECT_EQ(drawnSpan.width, seen.width);
  EXPECT_EQ(drawnSpan.first, seen.from);
  EXPECT_EQ(drawnSpan.last, seen.to);
  EXPECT_EQ(pressedSpan.first, seen.from);
  EXPECT_EQ(pressedSpan.last, seen.to);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "press 100 -14");
  EXPECT_EQ(calls.back(), "release 160 -4");
  EXPECT_EQ(seen.regionsAfterStrip, 0u) << "a drag in the strip drew a region";
  EXPECT_EQ(seen.regionsBelow, 1u);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("press", 0) == 0; }),
            1)
      << "the drag below the strip reached the ruler";
  EXPECT_EQ(seen.tip, seen.tipWanted);
  EXPECT_EQ(seen.tipAfter, "");
}

// A double click in the ruler strip within the arrangement's marked range
// makes a region over that range and every frequency, selected, though
// the double click's first press set the cursor (and so gave the range
// up, as the ruler's press does); elsewhere, or without a range, nothing.
TEST_F(SpectralCleaning, ADoubleClickInTheRulerStripMakesARegionOverTheMarkedRange) {
  ASSERT_NE(Place(), nullptr);
  FreehandRulerHooks hooks;
  hooks.press = [](ProjektInfo* p, int, int, uint32_t, const FreehandRulerSpan&) {
    p->pi_RangeInfo.ri_Right = p->pi_RangeInfo.ri_Left;
    return 1;
  };
  hooks.track = [](ProjektInfo*, int, int, uint32_t, const FreehandRulerSpan&) {};
  hooks.release = hooks.track;
  SetFreehandRulerHooks(hooks);
  constexpr int64_t kFrom = kClick - 2000, kTo = kClick + 2000;
  const struct Case {
    const char* what;
    int64_t left, right;  // the marked range
    int64_t at;           // the double click's time
    bool inStrip, made;
  } cases[] = {
      {"within the range", kFrom, kTo, kClick, true, true},
      {"on a range marked right to left", kTo, kFrom, kClick + 1500, true, true},
      {"beside the range", kFrom, kTo, kTo + 1500, true, false},
      {"without a range", kClick, kClick, kClick, true, false},
      {"below the strip", kFrom, kTo, kClick, false, false},
  };
  struct Seen {
    std::vector<RepairRegion> regions;
    int64_t left = 0, right = 0;
  };
  std::vector<Seen> seen;
  double top = 0;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogWithEffect(dlg);
        if (d == nullptr) return;
        SD_Freehand& v = d->view();
        v.ShowTime(kClick - 4410, kClick + 4410);
        top = v.FreqMax();
        for (const Case& c : cases) {
          v.RemoveAllWithoutUndo();
          arr_->pi_RangeInfo.ri_Left = c.left;
          arr_->pi_RangeInfo.ri_Right = c.right;
          const int y = c.inStrip ? SD_Freehand::kRulerStrip / 2 : SD_Freehand::kRulerStrip + 150;
          ui::testing::DoubleClick(v.GetSafeHwnd(), POINT{v.TimeToX(c.at), y});
          for (int i = 0; i < 3; ++i) ui::testing::Pump();
          seen.push_back({v.Regions(), arr_->pi_RangeInfo.ri_Left, arr_->pi_RangeInfo.ri_Right});
        }
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  (void)RunSpectralDesigner(arr_);
  SetFreehandRulerHooks({});
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const auto over = std::find_if(seen[i].regions.begin(), seen[i].regions.end(), [](const RepairRegion& r) {
      return r.left == kFrom && r.right == kTo;
    });
    ASSERT_EQ(over != seen[i].regions.end(), c.made);
    if (!c.made) continue;
    EXPECT_EQ(seen[i].regions.size(), 1u);
    EXPECT_DOUBLE_EQ(over->topHz, top) << "over every frequency";
    EXPECT_DOUBLE_EQ(over->bottomHz, 0.0);
    EXPECT_NE(over->flags & kRegionSelected, 0u);
    EXPECT_EQ(std::min(seen[i].left, seen[i].right), kFrom) << "the range stays marked";
    EXPECT_EQ(std::max(seen[i].left, seen[i].right), kTo);
  }
}

}  // namespace

namespace {
// The view painted into a bitmap of its client size, as pixels.
std::vector<COLORREF> PaintedPixels(SD_Freehand& v, int* width) {
  RECT client{};
  ::GetClientRect(v.GetSafeHwnd(), &client);
  const int w = client.right, h = client.bottom;
  HDC screen = ::GetDC(v.GetSafeHwnd());
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  v.PaintTo(dc);
  std::vector<COLORREF> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = ::GetPixel(dc, x, y);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(v.GetSafeHwnd(), screen);
  *width = w;
  return pixels;
}
}  // namespace

// While the drawing tool drags, the region being drawn is framed and
// tinted as the selected region it becomes (not a white outline); tints
// lie over the grid, and outlines without translucency under it.
TEST_F(SpectralCleaning, ARegionBeingDrawnShowsItsColoursAndTheGridLiesAsTranslucencySays) {
  ASSERT_NE(Place(), nullptr);
  std::vector<std::string> wrong;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        if (d == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        SD_Freehand& v = d->view();
        HWND view = v.GetSafeHwnd();
        v.ShowTime(kClick - 4410, kClick + 4410);
        v.ShowFrequency(0.0, v.FreqMax());
        v.SetGrid(true);
        v.SetTranslucentMarks(true);
        const COLORREF frame = v.Colours().frameSelected & 0xFFFFFFu, grid = RGB(0x36, 0x4B, 0x5A);
        int w = 0;
        const std::vector<COLORREF> bare = PaintedPixels(v, &w);
        auto at = [&w](const std::vector<COLORREF>& p, int x, int y) { return p[static_cast<size_t>(y) * w + x]; };
        const int l = v.TimeToX(kClick - 300), rr = v.TimeToX(kClick + 300);
        const int t = v.FreqToY(12000.0), b = v.FreqToY(3000.0), row = v.FreqToY(5000.0);
        ui::testing::MouseDown(view, POINT{l, t});
        ui::testing::MouseMove(view, POINT{(l + rr) / 2, (t + b) / 2}, ui::testing::kLeft);
        ui::testing::MouseMove(view, POINT{rr, b}, ui::testing::kLeft);
        const std::vector<COLORREF> drawing = PaintedPixels(v, &w);
        const int qy = (b - t) / 4;
        if (at(drawing, l, t + qy) != frame || at(drawing, rr, b - qy) != frame)
          wrong.push_back("the region being drawn is not framed in the selected colour");
        if (at(drawing, (l + rr) / 2, t + qy) == at(bare, (l + rr) / 2, t + qy))
          wrong.push_back("the region being drawn is not tinted");
        if (at(bare, l + 3, row) != grid) wrong.push_back("no grid row at 5 kHz to look at");
        if (at(drawing, l + 3, row) == grid) wrong.push_back("the grid lies over the tint of the region being drawn");
        ui::testing::MouseUp(view, POINT{rr, b});
        if (v.Regions().size() != 1) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        const std::vector<COLORREF> drawn = PaintedPixels(v, &w);
        if (at(drawn, l + 3, row) == grid) wrong.push_back("the grid lies over the tint of the region drawn");
        // Without translucency the frame is outlined 3 pixels wide, the
        // grid's row crossing it.
        v.SetTranslucentMarks(false);
        const std::vector<COLORREF> outlined = PaintedPixels(v, &w);
        const int left = v.TimeToX(v.Regions().front().left);
        if (at(outlined, left, t + qy) != frame) wrong.push_back("without translucency the region is not framed");
        if (at(outlined, left, row) != grid) wrong.push_back("without translucency the frame lies over the grid");
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

namespace {
// A 24-bit BMP of one colour.
void WriteSolidBmp(const std::string& path, int w, int h, COLORREF colour) {
  const int stride = (w * 3 + 3) & ~3;
  const uint32_t size = 54u + static_cast<uint32_t>(stride * h);
  std::vector<uint8_t> f(size, 0);
  auto put32 = [&f](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  f[0] = 'B', f[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  f[26] = 1, f[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &f[54 + static_cast<size_t>(y) * stride + x * 3];
      p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
    }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), size);
}
}  // namespace

// The slice buttons are the skin's "SD" buttons: each as large as its key
// names and showing that part of the skin's picture, the pressed picture
// while a switch is on; a skin without the pictures gets the built-in
// look at the keys' sizes.
TEST_F(SpectralCleaning, TheSliceButtonsWearTheSkinsPicturesOrTheBuiltInLook) {
  ASSERT_NE(Place(), nullptr);
  const SkinFolderOfTheTest skin(Folder());
  const std::string& folder = skin.folder;
  const COLORREF normal = RGB(200, 30, 40), down = RGB(20, 200, 60);
  // The pictures come through the skinned-dialog control factory: the
  // style's own control pictures must be there too, and the section may
  // name other files for the two pictures.
  const struct Case {
    const char* what;
    const char* pictures;  // the names the two pictures are written under, "" none
    const char* style;
    SIZE sizes[3];
    bool skinned;
  } cases[] = {
      {"no skin: the built-in look at the defaults' size", "", "", {{23, 20}, {23, 20}, {23, 20}}, false},
      {"keys without pictures: built-in at the keys' sizes", "", "[SD]\nrcBtnDestroy=0 0 30 24\n",
       {{30, 24}, {23, 20}, {23, 20}}, false},
      {"pictures: the skin's parts", "v8_style_spectral",
       "[SD]\nrcBtnDestroy=330 29 360 53\nrcBtnBypass=10 10 30 40\n", {{30, 24}, {23, 20}, {20, 30}}, true},
      {"a part beyond the pictures: built-in", "v8_style_spectral", "[SD]\nrcBtnDestroy=390 29 420 53\n",
       {{30, 24}, {23, 20}, {23, 20}}, false},
      {"pictures the section names", "my_slices",
       "[SD]\nbitmap_dialog_default=my_slices.bmp\nbitmap_dialog_pressed=my_slices_down.bmp\n",
       {{23, 20}, {23, 20}, {23, 20}}, true},
      {"the section names pictures that are not there: built-in", "v8_style_spectral",
       "[SD]\nbitmap_dialog_default=gone.bmp\n", {{23, 20}, {23, 20}, {23, 20}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"v8_style_spectral", "my_slices"}) {
      std::filesystem::remove(folder + name + ".bmp");
      std::filesystem::remove(folder + name + "_down.bmp");
    }
    if (*c.pictures != 0) {
      WriteSolidBmp(folder + c.pictures + ".bmp", 400, 60, normal);
      WriteSolidBmp(folder + c.pictures + "_down.bmp", 400, 60, down);
    }
    for (const char* name : {"v8_style_default.bmp", "v8_style_default_down.bmp"}) {
      WriteSolidBmp(folder + name, 64, 64, RGB(90, 90, 90));
    }
    std::ofstream(folder + "v8_style.ini") << c.style;
    SetSkinFolder(folder);
    std::vector<std::string> wrong;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          CDSP16* d = DialogOf(dlg);
          if (d == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
          SD_Freehand& v = d->view();
          v.ShowTime(kClick - 20000, kClick + 20000);
          v.ShowFrequency(0.0, v.FreqMax());
          (void)v.AddRegion(kClick - 3000, kClick + 3000, 3000.0, 12000.0, 1.0f);
          for (const RepairRegion& r : v.Regions()) (void)v.SetRegionFlags(r.id, r.flags | kRegionSelected | kRegionBypass);
          ::UpdateWindow(v.GetSafeHwnd());
          if (v.SkinnedButtons() != c.skinned) wrong.push_back("skinned " + std::to_string(!c.skinned));
          const int right = v.TimeToX(kClick + 3000) + 1;
          int top = v.FreqToY(12000.0);
          for (int i = 0; i < SD_Freehand::kSliceButtons; ++i) {
            rx::CQV_UniButton* b = v.SliceButtonWindow(i);
            const std::string name = "button " + std::to_string(i);
            if (b == nullptr || !b->IsWindowVisible()) {
              wrong.push_back(name + " not shown");
              continue;
            }
            RECT r{};
            b->GetWindowRect(&r);
            POINT at{r.left, r.top};
            ::ScreenToClient(v.GetSafeHwnd(), &at);
            if (r.right - r.left != c.sizes[i].cx || r.bottom - r.top != c.sizes[i].cy)
              wrong.push_back(name + " is " + std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top));
            if (at.x != right || at.y != top) wrong.push_back(name + " at " + std::to_string(at.x) + "," + std::to_string(at.y));
            top += c.sizes[i].cy + 1;
            // Its face, painted: the skin's colour, the pressed one for the
            // Bypass switch that is on.
            HDC screen = ::GetDC(b->GetSafeHwnd());
            HDC mem = ::CreateCompatibleDC(screen);
            HBITMAP bitmap = ::CreateCompatibleBitmap(screen, c.sizes[i].cx, c.sizes[i].cy);
            HGDIOBJ old = ::SelectObject(mem, bitmap);
            const RECT all{0, 0, c.sizes[i].cx, c.sizes[i].cy};
            b->Paint(CDC::FromHandle(mem), &all);
            const COLORREF middle = ::GetPixel(mem, c.sizes[i].cx / 2 - 3, 3);
            const COLORREF corner = ::GetPixel(mem, 0, 0), lastCorner = ::GetPixel(mem, c.sizes[i].cx - 1, c.sizes[i].cy - 1);
            ::SelectObject(mem, old);
            ::DeleteObject(bitmap);
            ::DeleteDC(mem);
            ::ReleaseDC(b->GetSafeHwnd(), screen);
            const COLORREF want = i == SD_Freehand::kBypassButton ? down : normal;
            if (c.skinned && middle != want) wrong.push_back(name + " face " + std::to_string(middle));
            if (!c.skinned && (middle == normal || middle == down)) wrong.push_back(name + " shows the skin's face");
            // The built-in look: a dark face, lighter when pressed, in a
            // light ring.
            const COLORREF face = i == SD_Freehand::kBypassButton ? RGB(66, 103, 130) : RGB(34, 52, 70);
            if (!c.skinned && middle != face) wrong.push_back(name + " built-in face " + std::to_string(middle));
            if (!c.skinned && (corner != RGB(125, 138, 152) || lastCorner != RGB(125, 138, 152)))
              wrong.push_back(name + " built-in ring " + std::to_string(corner) + " " + std::to_string(lastCorner));
          }
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        8000);
    EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
    EXPECT_EQ(wrong, std::vector<std::string>{});
  }
}

namespace {

// Every edit of a region by the mouse, then Ctrl+Z and Ctrl+Y: the undo
// puts back the effect's records as they were before the edit's first
// change and the view shows what they hold, the preview repaired to match;
// the redo brings the edit back. The switches beside a region are no step
// of their own: their undo takes back the step before (the drawing).
TEST_F(SpectralCleaning, EveryMouseEditIsOneStepOfTheEffectsRecords) {
  ASSERT_NE(Place(), nullptr);
  enum Edit { kDrawSecond, kMoveIt, kResizeIt, kDeleteButton, kShowSourceButton, kBypassButton };
  struct Case {
    const char* what;
    Edit edit;
    bool undoKeepsTheFirst;  // else the undo takes the drawing back too
  };
  const Case cases[] = {
      {"a second region drawn", kDrawSecond, true}, {"moved", kMoveIt, true},
      {"resized", kResizeIt, true},                 {"deleted by its button", kDeleteButton, true},
      {"shown as source", kShowSourceButton, false}, {"bypassed", kBypassButton, false},
  };
  struct Box {
    int64_t left = 0, right = 0;
    double top = 0, bottom = 0;
    uint32_t switches = 0;
  };
  auto boxes = [](const SD_Freehand& v) {
    std::vector<Box> b;
    for (const RepairRegion& r : const_cast<SD_Freehand&>(v).Regions())
      b.push_back({r.left, r.right, r.topHz, r.bottomHz, r.flags & (kRegionShowSource | kRegionBypass)});
    return b;
  };
  auto same = [](const std::vector<Box>& a, const std::vector<Box>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::llabs(a[i].left - b[i].left) > 1 || std::llabs(a[i].right - b[i].right) > 1 ||
          std::fabs(a[i].top - b[i].top) > 0.5 || std::fabs(a[i].bottom - b[i].bottom) > 0.5 ||
          a[i].switches != b[i].switches)
        return false;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct {
      bool opened = false, edited = false, undone = false, redone = false;
      double before = 0, afterUndo = 0;
      int recordsAfterUndo = -1, recordsAfterRedo = -1;
      size_t regionsAfterEdit = 0, regionsAfterRedo = 0;
    } seen;
    ui::testing::ModalGuard guard(
        [&](HWND dlg) {
          CDSP16* d = DialogWithEffect(dlg);
          if (d == nullptr) return;
          seen.opened = true;
          SD_Freehand& v = d->view();
          HWND view = v.GetSafeHwnd();
          seen.before = ClickEnergy(d->section());
          DrawOverClick(d);
          const std::vector<Box> first = boxes(v);
          if (first.size() != 1) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
          const RepairRegion a = v.Regions().front();
          const int middle = v.FreqToY(5000.0);
          auto button = [&](int which) {
            for (int i = 0; i < 5; ++i) ui::testing::Pump();
            ::UpdateWindow(view);
            CWnd* b = v.SliceButtonWindow(which);
            if (b != nullptr && b->IsWindowVisible()) ui::testing::Click(b->GetSafeHwnd(), POINT{5, 5});
          };
          switch (c.edit) {
            case kDrawSecond:
              ui::testing::Drag(view, POINT{v.TimeToX(kClick + 1500), v.FreqToY(10000.0)},
                                POINT{v.TimeToX(kClick + 3000), v.FreqToY(2000.0)});
              break;
            case kMoveIt:
              ui::testing::Drag(view, POINT{v.TimeToX((a.left + a.right) / 2), middle},
                                POINT{v.TimeToX((a.left + a.right) / 2 + 1500), middle}, 6);
              break;
            case kResizeIt:
              ui::testing::Drag(view, POINT{v.TimeToX(a.right), middle}, POINT{v.TimeToX(a.right + 1500), middle}, 6);
              break;
            case kDeleteButton: button(SD_Freehand::kDeleteButton); break;
            case kShowSourceButton: button(SD_Freehand::kShowSourceButton); break;
            case kBypassButton: button(SD_Freehand::kBypassButton); break;
          }
          const std::vector<Box> edited = boxes(v);
          seen.edited = !same(edited, first);
          seen.regionsAfterEdit = edited.size();
          ::SetFocus(view);
          ui::testing::Key('Z', ui::testing::kCtrl);
          seen.undone = same(boxes(v), c.undoKeepsTheFirst ? first : std::vector<Box>{});
          seen.afterUndo = ClickEnergy(d->section());
          seen.recordsAfterUndo = InUse(GetSpectrIntContainer(d->effect()));
          ui::testing::Key('Y', ui::testing::kCtrl);
          seen.redone = same(boxes(v), edited);
          seen.regionsAfterRedo = v.Regions().size();
          seen.recordsAfterRedo = InUse(GetSpectrIntContainer(d->effect()));
          SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
        8000);
    (void)RunSpectralDesigner(arr_);
    ASSERT_TRUE(seen.opened);
    EXPECT_TRUE(seen.edited) << "the edit changed the regions";
    EXPECT_TRUE(seen.undone);
    EXPECT_EQ(seen.recordsAfterUndo, c.undoKeepsTheFirst ? 1 : 0);
    if (c.undoKeepsTheFirst)
      EXPECT_LT(seen.afterUndo, seen.before * 0.2) << "the region back where it was repairs the click";
    else
      EXPECT_NEAR(seen.afterUndo, seen.before, seen.before * 1e-6) << "the drawing taken back";
    EXPECT_TRUE(seen.redone);
    EXPECT_EQ(seen.regionsAfterRedo, seen.regionsAfterEdit);
    EXPECT_EQ(seen.recordsAfterRedo, static_cast<int>(seen.regionsAfterEdit));
  }
}

}  // namespace
