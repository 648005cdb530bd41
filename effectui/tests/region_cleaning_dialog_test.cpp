// Spectral cleaning driven as a user drives it: the spectral repair
// effect's designer opens on the arrangement object under the cursor, a
// region drawn with the drawing tool over a click repairs the preview and
// lands in the effect's list, Ctrl+Z takes it back, Cancel gives the list
// back as it was, Calculate keeps it. Also the display schemes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "effects/enhancers/fft_designer_effect.h"
#include "effectui/denoise/region_cleaning_dialog.h"
#include "engine/core/lists.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/effect_slots.h"
#include "engine/project/objects.h"
#include "engine/services/edit_markers.h"
#include "engine/storage/cursor.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {
using namespace rx;

class SpectralCleaning : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    ProjectTest::SetUp();
    RegisterStandardControls();
    InstallSpectralCleaningDialog();
  }
  void TearDown() override {
    SetSpectralDesignerHook(nullptr);
    ui::testing::DestroyAllWindows();
    ProjectTest::TearDown();
  }
  // A stereo tone with a click at 1 s, whole on track 0, the cursor on it.
  PlayListEntry* Place() {
    wave_ = Wave("w", kFrames, 44100, 16, kSiRam, 2);
    arr_ = Arrangement("a", 1, 44100, kFrames + 1000);
    if (!wave_ || !arr_) return nullptr;
    std::vector<int16_t> v(kFrames);
    for (int64_t i = 0; i < kFrames; ++i) {
      float x = Clean(i);
      if (i >= kClick && i < kClick + 8) x += (i & 1) ? 20000.0f : -20000.0f;
      v[i] = static_cast<int16_t>(x);
    }
    for (int c = 0; c < 2; ++c)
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
  static double ClickEnergy(const SpectralSampleWindow& w) {
    double e = 0;
    for (int64_t i = kClick - 200; i < kClick + 200; ++i) {
      const int64_t k = ProjectToBufferIndex(w, i);
      if (k < 0 || k >= w.frames) continue;
      const double d = w.working[k * w.channels] - Clean(i);
      e += d * d;
    }
    return e;
  }
  // Drags the drawing tool over the click, 1 kHz to the top.
  static void DrawOverClick(CDSP16* d) {
    SD_Freehand& v = d->view();
    v.ShowTime(kClick - 4410, kClick + 4410);
    const POINT from{v.TimeToX(kClick - 300), v.FreqToY(v.FreqMax() - 10)};
    const POINT to{v.TimeToX(kClick + 300), v.FreqToY(1000.0)};
    ui::testing::Drag(v.GetSafeHwnd(), from, to);
  }
  static constexpr int64_t kFrames = 3 * 44100;
  static constexpr int64_t kClick = 44100;
  ProjektInfo* wave_ = nullptr;
  ProjektInfo* arr_ = nullptr;
};

CDSP16* DialogOf(HWND dlg) { return dynamic_cast<CDSP16*>(CWnd::FromHandle(dlg)); }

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
        CDSP16* d = DialogOf(dlg);
        if (d == nullptr || d->effect() == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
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

TEST_F(SpectralCleaning, CancelGivesTheListBackAsItWas) {
  PlayListEntry* o = Place();
  ASSERT_NE(o, nullptr);
  int drawn = 0;
  ui::testing::ModalGuard guard(
      [&](HWND dlg) {
        CDSP16* d = DialogOf(dlg);
        if (d == nullptr || d->effect() == nullptr) return SendMessage(dlg, WM_COMMAND, IDCANCEL, 0), void();
        DrawOverClick(d);
        drawn = InUse(GetSpectrIntContainer(d->effect()));
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      },
      8000);
  EXPECT_EQ(RunSpectralDesigner(arr_), IDCANCEL);
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(InUse(List(o)), 0);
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

std::vector<int64_t>& NumberedAt() {
  static std::vector<int64_t> at;
  return at;
}

// Calculate with both channels replaces the click markers inside a region
// by numbered ones; with one channel off, or outside every region, they
// stay.
TEST_F(SpectralCleaning, CalculateReplacesCoveredClickMarkersWithBothChannels) {
  struct Case {
    const char* name;
    bool rightOn;
    size_t replaced;
  } const cases[] = {{"both channels", true, 1}, {"left only", false, 0}};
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
          }
          SendMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        8000);
    EXPECT_EQ(RunSpectralDesigner(arr_), IDOK);
    ASSERT_EQ(NumberedAt().size(), c.replaced);
    if (c.replaced) {
      EXPECT_EQ(NumberedAt()[0], kClick + 4);
    }
    int left = 0;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&arr_->pi_Markers[0]); m; m = ListNextAs(m)) ++left;
    EXPECT_EQ(left, 2 - static_cast<int>(c.replaced));
  }
  SetSpectralCleaningMarkerSetter(nullptr);
}

TEST_F(SpectralCleaning, NoProjectOpensNoDialog) { EXPECT_EQ(OpenSpectralCleaningDialog(nullptr), IDCANCEL); }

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
  };
  for (const Case& c : cases) std::ofstream(folder + c.file) << c.text;
  s = CDSP16::LoadDisplaySchemes(folder);
  ASSERT_EQ(s.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].file);
    EXPECT_EQ(s[i].name, std::string(cases[i].file).substr(0, 1));
    EXPECT_EQ(s[i].colorFile, cases[i].color);
    EXPECT_EQ(s[i].fftSize, cases[i].fft);
  }
  EXPECT_FLOAT_EQ(s[0].brightness, 4.0f);
  EXPECT_FLOAT_EQ(s[1].brightness, 3.5f);
}

}  // namespace

