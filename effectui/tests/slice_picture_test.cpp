// The spectrogram behind the slices: what one pass computes, how the coarse
// picture covers the full one, and the view's coarse-then-full painting.
#include "effectui/curves/slice_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "effectui/curves/sonogram_view.h"
#include "effects/enhancers/fft_designer_effect.h"
#include "effects/restoration/repair_regions.h"
#include "engine/core/records.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

constexpr int64_t kFrames = 2 * 44100;

// A mono section whose tone rises from 1 kHz to 11 kHz over its two
// seconds, in the 16-bit scale: every column differs from the next few.
SpectralSampleWindow Chirp() {
  SpectralSampleWindow s;
  s.projectStart = 0;
  s.projectEnd = kFrames;
  s.frames = kFrames;
  s.channels = 1;
  s.working.resize(kFrames);
  double phase = 0.0;
  for (int64_t i = 0; i < kFrames; ++i) {
    phase += 6.283185307 * (1000.0 + 10000.0 * static_cast<double>(i) / kFrames) / 44100.0;
    s.working[static_cast<size_t>(i)] = static_cast<float>(10000.0 * std::sin(phase));
  }
  return s;
}

// A palette whose entry i is i itself: the picture reads as levels.
std::vector<uint32_t> Levels() {
  std::vector<uint32_t> p(256);
  for (uint32_t i = 0; i < 256; ++i) p[i] = i;
  return p;
}

TEST(SliceSpectrogram, APassComputesEveryStepthColumnAndFindsTheTonesRow) {
  const SpectralSampleWindow s = Chirp();
  const std::vector<uint32_t> palette = Levels();
  SliceSpectrogramInput in;
  in.section = &s;
  in.viewFrom = 0;
  in.viewTo = kFrames;
  in.palette = palette.data();
  SliceSpectrogram g;
  EXPECT_FALSE(g.SetFftSize(1000)) << "not a power of two";
  EXPECT_FALSE(g.SetFftSize(8));
  ASSERT_TRUE(g.SetFftSize(1024));
  constexpr int kW = 100, kH = 120;
  for (int step : {1, 2, 5}) {
    SCOPED_TRACE(step);
    std::vector<uint32_t> px(kW * kH, 999);
    g.Render(in, kW, kH, step, px.data());
    int copies = 0, differs = 0;
    for (int x = 0; x < kW; ++x)
      for (int y = 0; y < kH; ++y) {
        const uint32_t here = px[static_cast<size_t>(y) * kW + x], computed = px[static_cast<size_t>(y) * kW + x - x % step];
        ASSERT_LT(here, 256u);
        if (x % step != 0) copies += here == computed ? 1 : 0;
        if (x > 0) differs += here != px[static_cast<size_t>(y) * kW + x - 1] ? 1 : 0;
      }
    EXPECT_EQ(copies, (kW - (kW + step - 1) / step) * kH) << "the columns between are copies";
    EXPECT_GT(differs, 0);
  }
  // At the middle (6 kHz) the brightest row is the tone's: 22050 Hz at the
  // top, 0 Hz at the bottom.
  std::vector<uint32_t> px(kW * kH);
  g.Render(in, kW, kH, 1, px.data());
  int best = 0;
  for (int y = 0; y < kH; ++y)
    if (px[static_cast<size_t>(y) * kW + kW / 2] > px[static_cast<size_t>(best) * kW + kW / 2]) best = y;
  EXPECT_NEAR(22050.0 * (kH - best) / kH, 6000.0, 22050.0 / kH * 1.5);
  // Without samples the picture is palette entry 0.
  in.section = nullptr;
  g.Render(in, kW, kH, 1, px.data());
  for (uint32_t p : px) ASSERT_EQ(p, 0u);
}

TEST(SliceSpectrogram, TheCoarsePictureCoversTheFullOne) {
  // 4 x 2 coarse pixels numbered row by row, over 10 x 5.
  const uint32_t coarse[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  uint32_t full[50] = {};
  StretchSpectrogram(coarse, 4, 2, full, 10, 5);
  const struct {
    int x, y;
    uint32_t want;
  } cases[] = {{0, 0, 0}, {2, 0, 0}, {3, 0, 1}, {9, 0, 3}, {0, 2, 0}, {0, 3, 4}, {9, 4, 7}, {5, 4, 6}};
  for (const auto& c : cases) EXPECT_EQ(full[c.y * 10 + c.x], c.want) << c.x << "," << c.y;
}

// The view's owner as the dialog is one: told that the regions changed,
// it writes them into the effect's records, freeing those of regions gone,
// so that the view's undo of the records has something to put back.
class RecordsOwner : public CWnd {
 public:
  SD_Freehand* view = nullptr;
  CSpectrInt* effect = nullptr;
  const SpectralSampleWindow* section = nullptr;
  // Every notification heard: code and curve.
  std::vector<std::pair<int, int>> heard;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_CURVE_DATA_REQUEST) heard.push_back({static_cast<int>(LOWORD(lParam)), static_cast<int>(HIWORD(lParam))});
    if (msg == WM_CURVE_DATA_REQUEST && view != nullptr && LOWORD(lParam) == SD_Freehand::kRegionsChanged) {
      const std::vector<RepairRegion>& regions = view->Regions();
      SpectrIntContainer list = GetSpectrIntContainer(effect);
      for (int32_t i = 0; i < list.count; ++i) {
        uint8_t* bytes = list.records + static_cast<size_t>(i) * list.recordBytes;
        SpectrIntRegion rec = ReadSpectrIntRegion(bytes);
        if (rec.id <= 0 ||
            std::any_of(regions.begin(), regions.end(), [&](const RepairRegion& r) { return r.id == rec.id; }))
          continue;
        rec.id = 0;
        WriteSpectrIntRegion(bytes, rec);
      }
      (void)MirrorRegionsToList(effect, *section, regions, 0, true, true, 1, 22050.0, kFrames);
      return 1;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

class SliceViewPainting : public rx::ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    owner_.view = &view_;
    owner_.effect = &effect_;
    owner_.section = &section_;
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 420, 220, nullptr, nullptr));
    ASSERT_TRUE(view_.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, kW, kH}, &owner_, 9));
    view_.SetSliceEffect(&effect_);
    (void)view_.LoadColorTable("Jet9");
    view_.SetGrid(false);
    view_.SetSection(&section_, 44100.0f);
    view_.SetTotalRanges(0, kFrames, 0.0, 22050.0);
    view_.ShowTime(0, kFrames);
  }
  void TearDown() override {
    view_.DestroyWindow();
    owner_.DestroyWindow();
    WindowTest::TearDown();
  }
  std::vector<COLORREF> Paint() {
    HDC screen = ::GetDC(view_.GetSafeHwnd());
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kW, kH);
    ::ReleaseDC(view_.GetSafeHwnd(), screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    view_.PaintTo(dc);
    std::vector<COLORREF> px(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) px[static_cast<size_t>(y) * kW + x] = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return px;
  }
  // How many pixels differ from the first column of their run of `run`.
  static int OffRuns(const std::vector<COLORREF>& px, int run) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += px[static_cast<size_t>(y) * kW + x] != px[static_cast<size_t>(y) * kW + x - x % run];
    return n;
  }
  static constexpr int kW = 400, kH = 200;
  SpectralSampleWindow section_ = Chirp();
  CSpectrInt effect_;
  RecordsOwner owner_;
  SD_Freehand view_;
};

// The view's own timer brings the full picture a tenth of a second after
// the coarse one, not before.
TEST_F(SliceViewPainting, TheFullPictureFollowsTheCoarseOneAfterATenthOfASecond) {
  (void)Paint();
  ASSERT_TRUE(view_.Coarse());
  rx::ui::testing::Advance(99);
  (void)Paint();
  EXPECT_TRUE(view_.Coarse()) << "after 99 ms";
  rx::ui::testing::Advance(1);
  (void)Paint();
  EXPECT_FALSE(view_.Coarse()) << "after 100 ms";
}

TEST_F(SliceViewPainting, AChangeShowsTheCoarsePictureFirstAndTheTimerBringsTheFullOne) {
  const std::vector<COLORREF> coarse = Paint();
  EXPECT_TRUE(view_.Coarse());
  EXPECT_EQ(OffRuns(coarse, kW / 40), 0) << "a tenth of the width: runs of ten equal columns";
  view_.SendMessage(WM_TIMER, SD_Freehand::kRefineTimer, 0);
  const std::vector<COLORREF> full = Paint();
  EXPECT_FALSE(view_.Coarse());
  EXPECT_GT(OffRuns(full, 2), 0) << "every column computed: a click is narrower than two";
  // A moving cursor lies over the picture: the full one stays.
  view_.SetCursor(kFrames / 4);
  const std::vector<COLORREF> cursor = Paint();
  EXPECT_FALSE(view_.Coarse());
  const int x = kW * 3 / 4;
  for (int y = 0; y < kH; ++y) ASSERT_EQ(cursor[static_cast<size_t>(y) * kW + x], full[static_cast<size_t>(y) * kW + x]);
  // A region dragged lies over the picture too, until its release hands
  // the change to the owner, who repairs the audio.
  view_.SetTools(SD_Freehand::kToolSelect, SD_Freehand::kToolZoom);
  (void)view_.AddRegion(20000, 30000, 4000.0, 12000.0, 1.0f);
  (void)Paint();
  view_.SendMessage(WM_TIMER, SD_Freehand::kRefineTimer, 0);
  (void)Paint();
  ASSERT_FALSE(view_.Coarse());
  const int y = view_.FreqToY(8000.0);
  view_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(view_.TimeToX(25000), y));
  (void)Paint();
  EXPECT_FALSE(view_.Coarse()) << "pressed";
  view_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(view_.TimeToX(25000) + 20, y));
  (void)Paint();
  EXPECT_FALSE(view_.Coarse()) << "dragged";
  EXPECT_GT(view_.Regions()[0].left, 20000);
  view_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(view_.TimeToX(25000) + 20, y));
  (void)Paint();
  EXPECT_TRUE(view_.Coarse()) << "released: the audio changes";
  // A new view is a change: coarse again.
  view_.SendMessage(WM_TIMER, SD_Freehand::kRefineTimer, 0);
  (void)Paint();
  view_.ShowTime(0, kFrames / 2);
  (void)Paint();
  EXPECT_TRUE(view_.Coarse());
}

// A section handed over without a rate (0 or less) is drawn as one at
// 44100 Hz, the rate the view's frequencies assume.
TEST_F(SliceViewPainting, ASectionWithoutARateIsDrawnAtFortyFourPointOneKilohertz) {
  const auto full = [&](float rate) {
    view_.SetSection(&section_, rate);
    (void)Paint();
    view_.SendMessage(WM_TIMER, SD_Freehand::kRefineTimer, 0);
    return Paint();
  };
  const std::vector<COLORREF> at44100 = full(44100.0f);
  EXPECT_NE(full(22050.0f), at44100) << "the rate shapes the picture";
  for (const float rate : {0.0f, -1.0f}) EXPECT_EQ(full(rate), at44100) << rate;
}

// The built-in colour schemes from the quietest level to the loudest: each
// ramp's first and last colours, the stops that fall on a whole entry and
// the two entries around every other stop; an unknown name is the grey
// ramp from black to white.
TEST_F(SliceViewPainting, EachBuiltInRampRunsThroughItsStops) {
  const auto rgb = [](int r, int g, int b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); };
  const struct {
    const char* name;
    bool known;
    std::vector<std::pair<int, uint32_t>> entries;
  } cases[] = {
      {"Jet9", true, {{0, rgb(0, 0, 40)}, {153, rgb(120, 255, 120)}, {255, rgb(255, 255, 255)}}},
      {"Jet8", true, {{0, rgb(0, 0, 60)}, {51, rgb(0, 0, 200)}, {204, rgb(255, 160, 0)}, {255, rgb(255, 255, 200)}}},
      {"Jet5", true, {{0, rgb(0, 0, 0)}, {204, rgb(255, 255, 0)}, {255, rgb(255, 0, 0)}}},
      {"Spring", true, {{0, rgb(0, 0, 0)}, {102, rgb(120, 0, 160)}, {255, rgb(255, 255, 0)}}},
      // The entries on either side of each stop between whole entries.
      {"Jet9", true, {{38, rgb(0, 0, 159)},    {39, rgb(0, 2, 162)},    {76, rgb(0, 89, 254)},   {77, rgb(0, 92, 255)},
                      {114, rgb(0, 217, 255)}, {115, rgb(1, 220, 254)}, {191, rgb(254, 230, 1)}, {192, rgb(255, 227, 0)},
                      {224, rgb(255, 92, 0)},  {225, rgb(253, 87, 0)},  {242, rgb(201, 1, 0)},   {243, rgb(203, 15, 15)}}},
      {"Jet8", true, {{89, rgb(0, 119, 255)},  {90, rgb(0, 123, 255)},  {127, rgb(0, 253, 255)}, {128, rgb(3, 255, 252)},
                      {165, rgb(196, 255, 64)}, {166, rgb(200, 254, 60)}, {234, rgb(221, 3, 0)}, {235, rgb(221, 5, 4)}}},
      {"Jet5", true, {{76, rgb(0, 0, 253)}, {77, rgb(0, 2, 255)}, {140, rgb(0, 254, 255)}, {141, rgb(3, 255, 252)}}},
      {"Spring", true, {{178, rgb(254, 0, 254)}, {179, rgb(255, 2, 253)}}},
      {"Speech", true, {{0, rgb(255, 255, 255)}, {255, rgb(0, 0, 0)}}},
      {"no such ramp", false, {{0, rgb(0, 0, 0)}, {255, rgb(255, 255, 255)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(view_.LoadColorTable(c.name), c.known);
    for (const auto& [entry, colour] : c.entries) EXPECT_EQ(view_.PaletteEntry(entry), colour) << "entry " << entry;
  }
}

TEST_F(SliceViewPainting, TheCursorIsDrawnFromTheViewsFirstTimeToItsLastAndNowhereElse) {
  view_.ShowTime(10000, 60000);
  (void)Paint();
  view_.SendMessage(WM_TIMER, SD_Freehand::kRefineTimer, 0);
  const std::vector<COLORREF> base = Paint();
  ASSERT_FALSE(view_.Coarse());
  const struct {
    const char* what;
    int64_t at;
    bool drawn;
  } cases[] = {
      {"one before the view", 9999, false},
      {"the view's first time", 10000, true},
      {"inside", 35000, true},
      {"in the view's last column", 59900, true},
      {"one after the view", 60001, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view_.SetCursor(c.at);
    const std::vector<COLORREF> px = Paint();
    if (c.drawn) {
      const int x = view_.TimeToX(c.at);
      ASSERT_LT(x, kW);
      int white = 0;
      for (int y = 0; y < kH; ++y) white += px[static_cast<size_t>(y) * kW + x] == RGB(255, 255, 255);
      EXPECT_GT(white, kH / 2) << "x " << x;
    } else {
      EXPECT_TRUE(px == base);
    }
  }
  view_.SetCursor(-1);
}

TEST_F(SliceViewPainting, TheMarkedRangeIsABandAndOneTooNarrowIsLeftAsItIs) {
  (void)Paint();
  view_.SendMessage(WM_TIMER, SD_Freehand::kRefineTimer, 0);
  const std::vector<COLORREF> base = Paint();
  rx::ProjektInfo project{};
  auto column = [](const std::vector<COLORREF>& px, int x, std::vector<COLORREF>* out) {
    out->clear();
    for (int y = 0; y < kH; ++y) out->push_back(px[static_cast<size_t>(y) * kW + x]);
  };
  // 400 pixels over 88 200 samples: 220.5 samples a pixel.
  const struct {
    const char* what;
    int64_t left, right;
    bool noTranslucency;
    bool filled, framed;
  } cases[] = {
      {"none: the cursor", 30000, 30000, false, false, false},
      {"a quarter of the view", 22050, 44100, false, true, false},
      {"marked backwards", 44100, 22050, false, true, false},
      {"4 pixels: too narrow to draw", 22050, 22050 + 900, false, false, false},
      {"without translucency: framed, not filled", 22050, 44100, true, false, true},
  };
  std::vector<COLORREF> got, want;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    project.pi_RangeInfo.ri_Left = c.left;
    project.pi_RangeInfo.ri_Right = c.right;
    view_.SetRangeProject(&project, c.noTranslucency);
    const std::vector<COLORREF> px = Paint();
    EXPECT_FALSE(view_.Coarse()) << "the range lies over the picture";
    // Painting never changes the range the user marked.
    EXPECT_EQ(project.pi_RangeInfo.ri_Left, c.left);
    EXPECT_EQ(project.pi_RangeInfo.ri_Right, c.right);
    column(px, 150, &got);
    column(base, 150, &want);
    int lighter = 0;
    for (int y = 2; y < kH - 2; ++y) {  // the frame's top and bottom edges cross the column
      EXPECT_GE(GetRValue(got[y]), GetRValue(want[y]));
      lighter += got[y] != want[y] ? 1 : 0;
    }
    EXPECT_EQ(lighter, c.filled ? kH - 4 : 0) << "inside the band, over the full height";
    column(px, 101, &got);
    column(base, 101, &want);
    const int grey = static_cast<int>(std::count(got.begin(), got.end(), RGB(0x96, 0x96, 0x96)));
    EXPECT_EQ(grey > kH / 2, c.framed) << "the frame at the left end";
    column(px, 300, &got);
    column(base, 300, &want);
    EXPECT_EQ(got, want) << "outside the band";
  }
}

TEST_F(SliceViewPainting, TheDeleteButtonStandsBesideTheSelectedRegionAndDeletesIt) {
  view_.SetTools(SD_Freehand::kToolSelect, SD_Freehand::kToolZoom);
  // Regions: a at 10 000..20 000 (x 45..91), b reaching the right edge.
  const int32_t a = view_.AddRegion(10000, 20000, 4000.0, 12000.0, 1.0f);
  const int32_t b = view_.AddRegion(80000, 87000, 4000.0, 12000.0, 1.0f);
  auto select = [this](int32_t id, uint32_t more) {
    for (const RepairRegion& r : view_.Regions())
      (void)view_.SetRegionFlags(
          r.id, (r.flags & ~(kRegionSelected | kRegionCalculated)) | (r.id == id ? kRegionSelected | more : 0u));
  };
  const struct {
    const char* what;
    int32_t selected;
    uint32_t more;
    bool shown;
  } cases[] = {
      {"beside the selected region", a, 0, true},
      {"none selected", 0, 0, false},
      {"it would leave the view", b, 0, false},
      {"a calculated region keeps its place", a, kRegionCalculated, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    select(c.selected, c.more);
    view_.Redraw();
    (void)Paint();
    CWnd* button = view_.DeleteButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->IsWindowVisible() != FALSE, c.shown);
    if (!c.shown) continue;
    RECT r{};
    button->GetWindowRect(&r);
    POINT at{r.left, r.top};
    ::ScreenToClient(view_.GetSafeHwnd(), &at);
    EXPECT_EQ(at.x, view_.TimeToX(20000) + 1);
    EXPECT_EQ(at.y, view_.FreqToY(12000.0));
  }
  select(a, 0);
  (void)Paint();
  CWnd* button = view_.DeleteButton();
  // Hidden while a mouse button is held, back at the release.
  view_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 20));
  select(a, 0);  // the press beside it took the selection
  (void)Paint();
  EXPECT_FALSE(button->IsWindowVisible());
  view_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 20));
  select(a, 0);
  (void)Paint();

  EXPECT_TRUE(button->IsWindowVisible());
  // A click deletes that region alone, as one undo step.
  const size_t steps = view_.UndoDepth();
  view_.SendMessage(WM_COMMAND, MAKEWPARAM(button->GetDlgCtrlID(), BN_CLICKED),
                    reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
  ASSERT_EQ(view_.Regions().size(), 1u);
  EXPECT_EQ(view_.Regions()[0].id, b);
  EXPECT_EQ(view_.UndoDepth(), steps + 1);
  (void)Paint();
  EXPECT_FALSE(button->IsWindowVisible()) << "no region selected any more";
  EXPECT_TRUE(view_.Undo());
  EXPECT_EQ(view_.Regions().size(), 2u);
  EXPECT_FALSE(view_.DeleteRegion(0));
  EXPECT_FALSE(view_.DeleteRegion(4711));
}

// The selecting tool's band off every region selects the regions it
// meets, in time and frequency, and no others; with Ctrl or Shift held it
// adds them to the selection; a band over nothing selects nothing. The
// band changes no region's place.
TEST_F(SliceViewPainting, TheSelectingBandSelectsTheRegionsItMeets) {
  view_.SetTools(SD_Freehand::kToolSelect, SD_Freehand::kToolZoom);
  const int32_t a = view_.AddRegion(10000, 20000, 4000.0, 12000.0, 1.0f);
  const int32_t b = view_.AddRegion(30000, 40000, 6000.0, 9000.0, 1.0f);
  const int32_t high = view_.AddRegion(50000, 60000, 16000.0, 20000.0, 1.0f);
  const std::vector<RepairRegion> placed = view_.Regions();
  const struct {
    const char* what;
    int64_t from, to;
    double lowHz, highHz;
    UINT key;  // held through the gesture, 0: none
    std::vector<int32_t> selected;
  } bands[] = {
      {"over the first two", 5000, 35000, 7000.0, 8000.0, 0, {a, b}},
      {"past the high one's frequencies", 45000, 65000, 2000.0, 15000.0, 0, {}},
      {"over the high one with Ctrl", 45000, 65000, 2000.0, 17000.0, VK_CONTROL, {high}},
      {"over the first with Shift", 5000, 14000, 5000.0, 6000.0, VK_SHIFT, {a, high}},
      {"over the high one alone", 45000, 56000, 18000.0, 19000.0, 0, {high}},
  };
  // The view's own messages, as its owner's static passes them on.
  auto mouse = [this](UINT msg, POINT p, WPARAM keys) {
    ::SendMessage(view_.GetSafeHwnd(), msg, keys, MAKELPARAM(p.x, p.y));
  };
  const POINT empty{view_.TimeToX(80000), view_.FreqToY(1000.0)};
  mouse(WM_LBUTTONDOWN, empty, MK_LBUTTON);
  mouse(WM_LBUTTONUP, empty, 0);
  for (const auto& c : bands) {
    SCOPED_TRACE(c.what);
    const POINT from{view_.TimeToX(c.from), view_.FreqToY(c.highHz)};
    const POINT to{view_.TimeToX(c.to), view_.FreqToY(c.lowHz)};
    if (c.key != 0) rx::ui::testing::KeyDown(c.key, rx::ui::testing::kNone);
    const WPARAM keys = c.key == VK_CONTROL ? MK_CONTROL : c.key == VK_SHIFT ? MK_SHIFT : 0;
    mouse(WM_LBUTTONDOWN, from, MK_LBUTTON | keys);
    mouse(WM_MOUSEMOVE, POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}, MK_LBUTTON | keys);
    mouse(WM_MOUSEMOVE, to, MK_LBUTTON | keys);
    mouse(WM_LBUTTONUP, to, keys);
    if (c.key != 0) rx::ui::testing::KeyUp(c.key, rx::ui::testing::kNone);
    std::vector<int32_t> selected;
    for (const RepairRegion& r : view_.Regions())
      if ((r.flags & kRegionSelected) != 0) selected.push_back(r.id);
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, c.selected);
    ASSERT_EQ(view_.Regions().size(), placed.size());
    for (size_t i = 0; i < placed.size(); ++i) {
      EXPECT_EQ(view_.Regions()[i].left, placed[i].left);
      EXPECT_EQ(view_.Regions()[i].topHz, placed[i].topHz);
    }
  }
}

// Below Delete stand Show source and Bypass, one pixel apart, each hidden
// alone where it would leave the view. A click on either switches the
// region (the owner is told) and the button stays pressed in; a bypassed
// region is framed like a calculated one.
TEST_F(SliceViewPainting, ShowSourceAndBypassStandBelowDeleteAndSwitchTheRegion) {
  view_.SetTools(SD_Freehand::kToolSelect, SD_Freehand::kToolZoom);
  const int32_t a = view_.AddRegion(10000, 20000, 4000.0, 12000.0, 1.0f);
  const int32_t low = view_.AddRegion(40000, 50000, 100.0, 2500.0, 1.0f);
  auto select = [this](int32_t id) {
    for (const RepairRegion& r : view_.Regions())
      (void)view_.SetRegionFlags(r.id, (r.flags & ~kRegionSelected) | (r.id == id ? kRegionSelected : 0u));
  };
  auto at = [this](CWnd* b) {
    RECT r{};
    b->GetWindowRect(&r);
    POINT p{r.left, r.top};
    ::ScreenToClient(view_.GetSafeHwnd(), &p);
    return p;
  };
  const struct {
    const char* what;
    int32_t selected;
    int64_t right;
    double top;
    bool shown[SD_Freehand::kSliceButtons];
  } cases[] = {
      {"all three below each other", a, 20000, 12000.0, {true, true, true}},
      // 2500 Hz lies at row 177: Delete reaches row 197, the others beyond.
      {"near the bottom only Delete", low, 50000, 2500.0, {true, false, false}},
      {"none selected", 0, 0, 0.0, {false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    select(c.selected);
    (void)Paint();
    for (int i = 0; i < SD_Freehand::kSliceButtons; ++i) {
      CWnd* b = view_.SliceButtonWindow(i);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->IsWindowVisible() != FALSE, c.shown[i]) << "button " << i;
      if (!c.shown[i]) continue;
      EXPECT_EQ(at(b).x, view_.TimeToX(c.right) + 1);
      EXPECT_EQ(at(b).y, view_.FreqToY(c.top) + i * (SD_Freehand::kButtonHeight + 1));
    }
  }
  EXPECT_EQ(std::string(SD_Freehand::kButtonTips[1]).substr(0, 12), "Show noise\n\n");
  // Distinct ids counting up from the first the view leaves free.
  EXPECT_EQ(view_.SliceButtonWindow(0)->GetDlgCtrlID(), static_cast<int>(SD_Freehand::kDeleteButtonId));
  EXPECT_EQ(view_.SliceButtonWindow(1)->GetDlgCtrlID(), view_.SliceButtonWindow(0)->GetDlgCtrlID() + 1);
  EXPECT_EQ(view_.SliceButtonWindow(2)->GetDlgCtrlID(), view_.SliceButtonWindow(1)->GetDlgCtrlID() + 1);

  select(a);
  (void)Paint();
  const std::vector<COLORREF> plain = Paint();
  auto regionOf = [this](int32_t id) {
    for (const RepairRegion& r : view_.Regions())
      if (r.id == id) return r;
    return view_.Regions().front();
  };
  auto addFlags = [&](int32_t id, uint32_t flags) { (void)view_.SetRegionFlags(id, regionOf(id).flags | flags); };
  const struct {
    int button;
    uint32_t flag;
  } switches[] = {{SD_Freehand::kShowSourceButton, kRegionShowSource}, {SD_Freehand::kBypassButton, kRegionBypass}};
  const int left = view_.TimeToX(10000), middle = (view_.FreqToY(12000.0) + view_.FreqToY(4000.0)) / 2;
  for (const auto& sw : switches) {
    SCOPED_TRACE(sw.button);
    auto* b = view_.SliceButtonWindow(sw.button);
    const size_t steps = view_.UndoDepth();
    (void)view_.SetRegionFlags(a, regionOf(a).flags & ~kRegionNeedsRepair);
    rx::ui::testing::Click(b->GetSafeHwnd(), POINT{5, 5});
    EXPECT_NE(regionOf(a).flags & sw.flag, 0u) << "the click switched the region on";
    EXPECT_NE(regionOf(a).flags & kRegionNeedsRepair, 0u) << "the owner handles it";
    EXPECT_EQ(view_.UndoDepth(), steps);
    const std::vector<COLORREF> on = Paint();
    EXPECT_EQ(b->GetCheck(), BST_CHECKED);
    // The frame's left edge: the calculated colour only when bypassed.
    const RegionColours& k = view_.Colours();
    const COLORREF frame = on[static_cast<size_t>(middle) * kW + left];
    const uint32_t want = (sw.flag == kRegionBypass ? k.frameCalculatedSelected : k.frameSelected) & 0xFFFFFFu;
    EXPECT_EQ(frame, static_cast<COLORREF>(want));
    rx::ui::testing::Click(b->GetSafeHwnd(), POINT{5, 5});
    EXPECT_EQ(regionOf(a).flags & sw.flag, 0u) << "a second click switched it off";
    (void)Paint();
    EXPECT_EQ(b->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Paint(), plain);
  }
  // The state shown is the selected region's, however it came (an undo
  // brings back a bypassed one).
  addFlags(a, kRegionBypass);
  select(low);
  (void)Paint();
  select(a);
  (void)Paint();
  EXPECT_EQ(view_.SliceButtonWindow(SD_Freehand::kBypassButton)->GetCheck(), BST_CHECKED);
  EXPECT_EQ(view_.SliceButtonWindow(SD_Freehand::kShowSourceButton)->GetCheck(), BST_UNCHECKED);
  addFlags(low, kRegionBypass);
  // A calculated region cannot be switched.
  addFlags(a, kRegionCalculated);
  EXPECT_FALSE(view_.SetRegionSwitch(a, kRegionBypass, true));
  EXPECT_FALSE(view_.SetRegionSwitch(low, kRegionBypass, true)) << "already on";
  EXPECT_FALSE(view_.SetRegionSwitch(low, kRegionCalculated, true)) << "not a switch";
  // A second's rest on a button explains it, in the view's tip beside the
  // button; a pointer gone on by then shows none, and moves over the same
  // button meanwhile do not put the tip off.
  (void)view_.SetRegionFlags(a, regionOf(a).flags & ~(kRegionBypass | kRegionCalculated));
  (void)Paint();
  const struct {
    const char* what;
    int button;
    DWORD againAfter;  // a second move over the button, 0: none
    bool leaves;       // the pointer leaves before the second is up
    DWORD wait;        // from the first move to the tip
  } rests[] = {
      {"Delete", 0, 0, false, SD_Freehand::kHoverDelayMs},
      {"Show source, moved over again", 1, 600, false, SD_Freehand::kHoverDelayMs},
      {"Bypass", 2, 0, false, SD_Freehand::kHoverDelayMs},
      {"Delete, left before", 0, 0, true, 0},
  };
  for (const auto& r : rests) {
    SCOPED_TRACE(r.what);
    CWnd* b = view_.SliceButtonWindow(r.button);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->IsWindowVisible());
    RECT box{};
    b->GetWindowRect(&box);
    ::SetCursorPos(box.left + 4, box.top + 4);
    rx::ui::testing::MouseMove(b->GetSafeHwnd(), POINT{4, 4});
    ::SetCursorPos(box.left + 4, box.top + 4);
    rx::ui::testing::Pump();
    if (r.againAfter != 0) {
      rx::ui::testing::Advance(r.againAfter);
      rx::ui::testing::MouseMove(b->GetSafeHwnd(), POINT{6, 6});
      rx::ui::testing::Pump();
      rx::ui::testing::Advance(SD_Freehand::kHoverDelayMs - r.againAfter - 1);
    } else {
      rx::ui::testing::Advance(SD_Freehand::kHoverDelayMs - 1);
    }
    EXPECT_EQ(view_.TipText(), "") << "a tip before the second was up";
    if (r.leaves) ::SetCursorPos(box.right + 40, box.bottom + 40);
    rx::ui::testing::Advance(2);
    if (r.leaves) {
      EXPECT_EQ(view_.TipText(), "");
    } else {
      EXPECT_EQ(view_.TipText(), SD_Freehand::kButtonTips[r.button]);
      POINT at{box.right + 10, box.top};
      ::ScreenToClient(view_.GetSafeHwnd(), &at);
      EXPECT_EQ(view_.TipPoint().x, at.x);
      EXPECT_EQ(view_.TipPoint().y, at.y);
    }
    // Over the spectrogram again the tip goes.
    ::SetCursorPos(box.left - 200, box.top + 60);
    ::SendMessage(view_.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 150));
    EXPECT_EQ(view_.TipText(), "");
  }
}

// The marked range lies over everything else drawn: a selected region's
// frame and handles inside the band are tinted white as the spectrogram
// is, at the band's alpha; outside it they keep their colours.
TEST_F(SliceViewPainting, TheMarkedRangeLiesOverTheRegionsFramesAndHandles) {
  view_.SetTools(SD_Freehand::kToolSelect, SD_Freehand::kToolZoom);
  const int32_t id = view_.AddRegion(20000, 50000, 4000.0, 12000.0, 1.0f);
  (void)view_.SetRegionFlags(id, view_.Regions().front().flags | kRegionSelected);
  (void)Paint();
  view_.SendMessage(WM_TIMER, SD_Freehand::kRefineTimer, 0);
  const std::vector<COLORREF> plain = Paint();
  rx::ProjektInfo project{};
  project.pi_RangeInfo.ri_Left = 10000;
  project.pi_RangeInfo.ri_Right = 35000;  // over the region's left part only
  view_.SetRangeProject(&project, false);
  const std::vector<COLORREF> banded = Paint();
  auto tinted = [](COLORREF under) {
    auto mix = [](int c) { return (255 * SD_Freehand::kRangeBandAlpha + c * (255 - SD_Freehand::kRangeBandAlpha)) / 255; };
    return RGB(mix(GetRValue(under)), mix(GetGValue(under)), mix(GetBValue(under)));
  };
  auto near = [](COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 2 && std::abs(GetGValue(a) - GetGValue(b)) <= 2 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 2;
  };
  const COLORREF frame = static_cast<COLORREF>(view_.Colours().frameSelected & 0xFFFFFFu);
  const int top = view_.FreqToY(12000.0), left = view_.TimeToX(20000), right = view_.TimeToX(50000);
  const int middle = (top + view_.FreqToY(4000.0)) / 2;
  const struct {
    const char* what;
    int x, y;
    bool inBand;
  } points[] = {
      {"the frame's top inside the band", view_.TimeToX(27000), top, true},
      {"the frame's left edge inside the band", left, middle, true},
      {"the left middle handle's face", left + 2, middle + 2, true},
      {"the frame's top beyond the band", view_.TimeToX(45000), top, false},
      {"the frame's right edge beyond the band", right, middle, false},
  };
  for (const auto& p : points) {
    SCOPED_TRACE(p.what);
    const COLORREF before = plain[static_cast<size_t>(p.y) * kW + p.x];
    const COLORREF after = banded[static_cast<size_t>(p.y) * kW + p.x];
    if (std::string(p.what).find("handle") == std::string::npos) {
      EXPECT_EQ(before, frame);
    }
    if (p.inBand) {
      EXPECT_TRUE(near(after, tinted(before))) << std::hex << after << " over " << before;
    } else {
      EXPECT_EQ(after, before);
    }
  }
}

// Zoom and Navigate are the curve window's zoom and pan modes: a click of
// Zoom halves both ranges about the point, a band shows just the band in
// time and frequency; Navigate drags the picture along with the pointer
// in time, and in frequency once zoomed in. Neither changes a region.
// Zoom and Navigate are the curve window's zoom and pan over time and
// frequency alike. The zoom tool on the right button is the curve window's
// zoom for one gesture: a click zooms in by 2 and a drag to the band; Ctrl
// with a click widens both three times about the point, and so does every
// click when the left tool zooms too (and Ctrl with the left zoom tool's
// click). The left tool is its own again afterwards, and the regions stay
// where they are.
TEST_F(SliceViewPainting, ZoomAndNavigateAreTheCurveWindowsZoomAndPan) {
  (void)view_.AddRegion(20000, 30000, 4000.0, 12000.0, 1.0f);
  const RepairRegion region = view_.Regions().front();
  struct Span {
    int64_t from, to;
    double low, high;
  };
  const int64_t samplesPerPixel = kFrames / kW;
  const Span all{0, kFrames, 0.0, 22050.0};
  const Span narrow{kFrames * 3 / 8, kFrames * 5 / 8, 8000.0, 12000.0};
  const Span widened{kFrames / 8, kFrames * 7 / 8, 4000.0, 16000.0};
  const Span halved{kFrames / 4, kFrames * 3 / 4, 22050.0 / 4, 22050.0 * 3 / 4};
  enum Button { kLeft, kRight };
  const struct {
    const char* what;
    int tool;  // on the left button
    Button button;
    WPARAM keys;
    Span start;
    int x0, y0, x1, y1;
    Span want;
    int64_t slack;
    double slackHz;
  } cases[] = {
      {"a zoom click halves both about the point", SD_Freehand::kToolZoom, kLeft, 0, all, 200, 100, 200, 100, halved,
       2 * samplesPerPixel, 150.0},
      {"a zoom band shows the band", SD_Freehand::kToolZoom, kLeft, 0, all, 100, 50, 300, 150, halved,
       2 * samplesPerPixel, 150.0},
      {"navigating left shows later times", SD_Freehand::kToolNavigate, kLeft, 0, {0, kFrames / 2, 0.0, 22050.0}, 300,
       100, 200, 100, {kFrames / 8, kFrames / 2 + kFrames / 8, 0.0, 22050.0}, 2 * samplesPerPixel, 1.0},
      {"navigating down, zoomed in, shows higher frequencies", SD_Freehand::kToolNavigate, kLeft, 0,
       {0, kFrames / 2, 5000.0, 10000.0}, 200, 100, 200, 140, {0, kFrames / 2, 6000.0, 11000.0}, 2 * samplesPerPixel,
       60.0},
      {"Ctrl with a zoom click is three times as wide", SD_Freehand::kToolZoom, kLeft, MK_CONTROL, narrow, 200, 100,
       200, 100, widened, 2 * samplesPerPixel, 60.0},
      {"a right click zooms in by 2 about the point", SD_Freehand::kToolDraw, kRight, 0, all, 200, 100, 200, 100,
       halved, 2 * samplesPerPixel, 150.0},
      {"a right drag zooms to the band", SD_Freehand::kToolSelect, kRight, 0, all, 100, 50, 300, 150, halved,
       2 * samplesPerPixel, 150.0},
      {"Ctrl with a right click is three times as wide", SD_Freehand::kToolDraw, kRight, MK_CONTROL, narrow, 200,
       100, 200, 100, widened, 2 * samplesPerPixel, 60.0},
      {"three times as wide stops at the whole range", SD_Freehand::kToolDraw, kRight, MK_CONTROL,
       {kFrames / 4, kFrames * 3 / 4, 5000.0, 15000.0}, 200, 100, 200, 100, all, 2 * samplesPerPixel, 60.0},
      {"with the zoom tool on both a right click is three times as wide", SD_Freehand::kToolZoom, kRight, 0, narrow,
       200, 100, 200, 100, widened, 2 * samplesPerPixel, 60.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view_.SetTools(c.tool, SD_Freehand::kToolZoom);
    view_.ShowTime(c.start.from, c.start.to);
    view_.ShowFrequency(c.start.low, c.start.high);
    (void)Paint();
    const UINT down = c.button == kLeft ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    const UINT up = c.button == kLeft ? WM_LBUTTONUP : WM_RBUTTONUP;
    const WPARAM held = (c.button == kLeft ? MK_LBUTTON : MK_RBUTTON) | c.keys;
    view_.SendMessage(down, held, MAKELPARAM(c.x0, c.y0));
    for (int k = 1; k <= 5; ++k)
      view_.SendMessage(WM_MOUSEMOVE, held, MAKELPARAM(c.x0 + (c.x1 - c.x0) * k / 5, c.y0 + (c.y1 - c.y0) * k / 5));
    if (c.tool == SD_Freehand::kToolNavigate) {
      // The view follows the pointer while the button is still down.
      EXPECT_NEAR(static_cast<double>(view_.ViewFrom()), static_cast<double>(c.want.from), static_cast<double>(c.slack));
      EXPECT_NEAR(view_.FreqFrom(), c.want.low, c.slackHz);
    }
    view_.SendMessage(up, c.keys, MAKELPARAM(c.x1, c.y1));
    EXPECT_NEAR(static_cast<double>(view_.ViewFrom()), static_cast<double>(c.want.from), static_cast<double>(c.slack));
    EXPECT_NEAR(static_cast<double>(view_.ViewTo()), static_cast<double>(c.want.to), static_cast<double>(c.slack));
    EXPECT_NEAR(view_.FreqFrom(), c.want.low, c.slackHz);
    EXPECT_NEAR(view_.FreqTo(), c.want.high, c.slackHz);
    EXPECT_EQ(view_.MouseMode(), SD_Freehand::ModeOfTool(c.tool));
    ASSERT_EQ(view_.Regions().size(), 1u);
    EXPECT_EQ(view_.Regions()[0].left, region.left);
    EXPECT_EQ(view_.Regions()[0].topHz, region.topHz);
  }
}

// The display setters tell the owner of a changed scheme (code 2, curve
// 0, posted) only when asked to; the owner's own set-up passes false. The
// picture is computed again either way.
TEST_F(SliceViewPainting, TheDisplaySettersTellTheOwnerOfANewSchemeWhenAsked) {
  const struct {
    const char* what;
    std::function<void(SD_Freehand&, bool)> set;
  } setters[] = {
      {"colour scheme", [](SD_Freehand& v, bool n) { (void)v.LoadColorTable("Jet5", n); }},
      {"brightness", [](SD_Freehand& v, bool n) { v.SetBrightness(2.0f, n); }},
      {"contrast", [](SD_Freehand& v, bool n) { v.SetContrast(80.0f, n); }},
      {"FFT size", [](SD_Freehand& v, bool n) { v.SetFftSize(2048, n); }},
      {"translucent fill", [](SD_Freehand& v, bool n) { v.SetTranslucentMarks(false, n); }},
      {"render again", [](SD_Freehand& v, bool n) { v.Rerender(n); }},
  };
  for (const auto& c : setters)
    for (const bool notify : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (notify ? ", told" : ", silent"));
      (void)Paint();
      rx::ui::testing::Pump();
      owner_.heard.clear();
      c.set(view_, notify);
      // Posted: nothing before the owner's queue runs; the picture is to
      // be computed again.
      EXPECT_TRUE(owner_.heard.empty());
      if (std::string(c.what) != "translucent fill") {
        EXPECT_FALSE(view_.Painted());
      }
      rx::ui::testing::Pump();
      const std::vector<std::pair<int, int>> want =
          notify ? std::vector<std::pair<int, int>>{{SD_Freehand::kSchemeChanged, 0}} : std::vector<std::pair<int, int>>{};
      EXPECT_EQ(owner_.heard, want);
      view_.SetTranslucentMarks(true);
    }
  EXPECT_EQ(SD_Freehand::kSchemeChanged, 2);
}

// The regions are the view's slices, one list: a record loaded is a slice
// whose stored box is its box; a drag moves the slice itself and leaves the
// stored box where the records had it until the owner says it wrote them;
// a side the slice still has as its record gives keeps the record's exact
// frequency (no float holds 12345.678), a side moved has the slice's.
TEST_F(SliceViewPainting, TheRegionsAreTheViewsSlicesAndKeepTheRecordsExactFrequencies) {
  (void)ResizeSpectrIntContainer(&effect_, 1);
  ASSERT_EQ(GetSpectrIntContainer(&effect_).count, 1);
  SpectrIntRegion rec;
  rec.start = 20000;
  rec.end = 30000;
  rec.upperHz = 12345.678;
  rec.lowerHz = 2345.678;
  rec.strength = 0.75f;
  rec.mode = RepairModeFromLayer(0);
  rec.id = 5;
  rec.factor = 1.5f;
  WriteSpectrIntRegion(GetSpectrIntContainer(&effect_).records, rec);
  ASSERT_TRUE(view_.LoadFromRecords());
  view_.SetTools(SD_Freehand::kToolSelect, SD_Freehand::kToolZoom);
  (void)Paint();
  const int64_t perPixel = kFrames / kW;
  const int middleX = view_.TimeToX(25000), middleY = view_.FreqToY(7000.0), topY = view_.FreqToY(12345.678);
  enum Step { kLoaded, kWritten, kMovedRight, kWrittenAgain, kTopRaised };
  const struct {
    const char* what;
    Step step;
    int64_t left;             // the region's, within a pixel
    int64_t previousLeft;     // likewise
    bool exactTop;            // the record's own upper frequency
    bool changed;             // to be repaired
  } steps[] = {
      {"loaded", kLoaded, 20000, 20000, true, true},
      {"written", kWritten, 20000, 20000, true, false},
      {"moved right by 40 pixels", kMovedRight, 20000 + 40 * perPixel, 20000, true, true},
      {"written again", kWrittenAgain, 20000 + 40 * perPixel, 20000 + 40 * perPixel, true, false},
      {"its top raised by 20 pixels", kTopRaised, 20000 + 40 * perPixel, 20000 + 40 * perPixel, false, true},
  };
  auto drag = [this](POINT from, POINT to) {
    view_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    for (int k = 1; k <= 8; ++k)
      view_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON,
                        MAKELPARAM(from.x + (to.x - from.x) * k / 8, from.y + (to.y - from.y) * k / 8));
    view_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  };
  for (const auto& c : steps) {
    SCOPED_TRACE(c.what);
    const int shiftedX = middleX + 40;
    switch (c.step) {
      case kLoaded: break;
      case kWritten:
      case kWrittenAgain: view_.RegionsWritten(); break;
      case kMovedRight: drag(POINT{middleX, middleY}, POINT{shiftedX, middleY}); break;
      case kTopRaised:
        EXPECT_EQ(view_.CursorIdAt(shiftedX, topY), 12) << "over the top edge";
        drag(POINT{shiftedX, topY}, POINT{shiftedX, topY - 20});
        break;
    }
    // One slice, and it is what the regions tell.
    ASSERT_EQ(view_.Slices().Count(), 1);
    const Slice* s = view_.FindSlice(5);
    ASSERT_NE(s, nullptr);
    const std::vector<RepairRegion> regions = view_.Regions();
    ASSERT_EQ(regions.size(), 1u);
    const RepairRegion& r = regions[0];
    EXPECT_EQ(r.left, std::llround(s->box.start));
    EXPECT_EQ(r.previousLeft, std::llround(s->stored.start));
    EXPECT_NEAR(static_cast<double>(r.left), static_cast<double>(c.left), static_cast<double>(perPixel));
    EXPECT_NEAR(static_cast<double>(r.previousLeft), static_cast<double>(c.previousLeft), static_cast<double>(perPixel));
    EXPECT_EQ(r.right - r.left, 10000);
    EXPECT_EQ(r.bottomHz, 2345.678);
    if (c.exactTop) {
      EXPECT_EQ(r.topHz, 12345.678);
    } else {
      EXPECT_EQ(r.topHz, static_cast<double>(s->box.top));
      EXPECT_GT(r.topHz, 12345.678 + 500.0);
    }
    EXPECT_EQ((r.flags & kRegionNeedsRepair) != 0, c.changed);
    EXPECT_EQ(r.factor, 1.5f);
    EXPECT_EQ(r.strength, 0.75f);
    // The records hold what the owner wrote of it.
    const SpectrIntRegion now = ReadSpectrIntRegion(GetSpectrIntContainer(&effect_).records);
    EXPECT_EQ(now.id, 5);
    EXPECT_EQ(now.upperHz, r.topHz);
    EXPECT_EQ(now.lowerHz, 2345.678);
    if (c.step != kLoaded && c.step != kWritten) {
      EXPECT_EQ(now.start, r.left);
    }
  }
}

// The regions the view hands its owner: every field of each of three
// regions (the last drawn too) in the order they were drawn, each of the
// switches both ways, and the settled place once they are written.
TEST_F(SliceViewPainting, TheViewHandsOverEveryRegionWithEachOfItsFields) {
  const struct {
    int64_t left, right;
    double low, high;
    float strength;
  } drawn[] = {{1000, 5000, 200.0, 4000.0, -1.0f}, {30000, 20000, 9000.0, 500.0, 0.25f}, {60000, 61000, 100.0, 30000.0, 2.0f}};
  std::vector<int32_t> ids;
  for (const auto& d : drawn) ids.push_back(view_.AddRegion(d.left, d.right, d.low, d.high, d.strength, false));
  view_.SetRegionFftSize(2048);
  std::vector<RepairRegion> r = view_.Regions();
  ASSERT_EQ(r.size(), 3u);
  const struct {
    int64_t left, right;
    double bottom, top;  // cut to the view's 0 .. 22050 Hz
    float strength;      // cut to 0 .. 1
  } want[] = {{1000, 5000, 200.0, 4000.0, 0.0f}, {20000, 30000, 500.0, 9000.0, 0.25f}, {60000, 61000, 100.0, 22050.0, 1.0f}};
  for (size_t i = 0; i < r.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[i].id, ids[i]);
    EXPECT_EQ(r[i].left, want[i].left);
    EXPECT_EQ(r[i].right, want[i].right);
    EXPECT_NEAR(r[i].bottomHz, want[i].bottom, 1e-3);
    EXPECT_NEAR(r[i].topHz, want[i].top, 1e-3);
    // Nothing of a new region is in the audio: its old place is its place.
    EXPECT_EQ(r[i].previousLeft, want[i].left);
    EXPECT_EQ(r[i].previousRight, want[i].right);
    EXPECT_NEAR(r[i].previousBottomHz, want[i].bottom, 1e-3);
    EXPECT_NEAR(r[i].previousTopHz, want[i].top, 1e-3);
    EXPECT_FLOAT_EQ(r[i].strength, want[i].strength);
    EXPECT_EQ(r[i].fftSize, 2048);
    EXPECT_EQ(r[i].flags, kRegionNeedsRepair);
  }
  // Each switch set on the last region alone, and cleared again.
  for (const uint32_t flag : {kRegionSelected, kRegionNeedsRepair, kRegionCalculated, kRegionShowSource, kRegionBypass}) {
    SCOPED_TRACE(flag);
    ASSERT_TRUE(view_.SetRegionFlags(ids[2], flag));
    r = view_.Regions();
    EXPECT_EQ(r[2].flags, flag);
    EXPECT_EQ(r[0].flags, kRegionNeedsRepair);
    ASSERT_TRUE(view_.SetRegionFlags(ids[2], 0));
    EXPECT_EQ(view_.Regions()[2].flags, 0u);
  }
  EXPECT_FALSE(view_.SetRegionFlags(-5, kRegionBypass));
  ASSERT_TRUE(view_.SetRegionStrength(ids[2], 0.5f));
  EXPECT_FLOAT_EQ(view_.Regions()[2].strength, 0.5f);
  EXPECT_FALSE(view_.SetRegionStrength(-5, 0.5f));
  // Written: no region waits for a repair any more, each settled where it is.
  view_.RegionsWritten();
  for (const RepairRegion& g : view_.Regions()) EXPECT_EQ(g.flags & kRegionNeedsRepair, 0u) << g.id;
  view_.MarkAllChanged();
  for (const RepairRegion& g : view_.Regions()) EXPECT_NE(g.flags & kRegionNeedsRepair, 0u) << g.id;
}

}  // namespace
