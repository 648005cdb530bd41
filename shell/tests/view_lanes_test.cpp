// Lanes and objects as the window draws them, pixel by pixel: the columns
// of a lane over its whole range of zooms, each a fixed picture recorded
// from the column-by-column drawing it replaced; lane backgrounds,
// outlines and crossfade hatching; the window's strips and headers.
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <climits>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "effectui/rack/audio_fx_page.h"
#include "engine/core/lists.h"
#include "engine/project/overview.h"
#include "engine/edit/arr_objects.h"
#include "engine/project/viewmap.h"
#include "engine/storage/cursor.h"
#include "engine/storage/samples.h"
#include "engine/storage/progress.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/testing/harness.h"
#include "shell/services/project_view.h"
#include "shell/services/storage_colourwave.h"
#include "shell/services/view_options.h"
#include "shell/view/lane_drawing.h"
#include "shell/view/envelope_edit.h"
#include "shell/view/object_frames.h"
#include "engine/playback/transport.h"
#include "shell/objecteditor/fade_factors.h"
#include "shell/view/position_marks.h"
#include "shell/view/project_window.h"
#include "shell/view/view_skin.h"
#include "shell/frame/skin_choice_command.h"
#include "shell/tests/window_redraws.h"
#include "shell/settings/program_settings.h"
#include "guikit/skin/skin_pictures.h"
#include "io/sctrl/arrange_skin.h"
#include "io/tests/sctrl_test_util.h"
#include "engine/services/edit_markers.h"
#include "engine/services/cd_markers.h"
#include "engine/recording/punch_markers.h"
#include "shell/view/view_draw.h"
#include "shell/view/lane_buttons.h"
#include "shell/view/track_headers.h"
#include "engine/playback/object_positions.h"
#include "engine/tests/edit_object_util.h"

namespace rx {
namespace {

// A memory surface of the screen's depth to draw into and read back.
struct Canvas {
  Canvas(int w, int h) : width(w), height(h) {
    screen = ::GetDC(nullptr);
    dc = ::CreateCompatibleDC(screen);
    bmp = ::CreateCompatibleBitmap(screen, w, h);
    old = ::SelectObject(dc, bmp);
    const RECT all{0, 0, w, h};
    HBRUSH white = ::CreateSolidBrush(0xFFFFFF);
    ::FillRect(dc, &all, white);
    ::DeleteObject(white);
  }
  ~Canvas() {
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
  }
  // FNV-1a over every pixel, row by row.
  [[nodiscard]] uint64_t Hash() const {
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const COLORREF c = ::GetPixel(dc, x, y);
        for (int b = 0; b < 3; ++b) {
          h ^= (c >> (8 * b)) & 0xFF;
          h *= 1099511628211ull;
        }
      }
    }
    return h;
  }
  int width, height;
  HDC screen, dc;
  HBITMAP bmp;
  HGDIOBJ old;
};

// The option words of one set for the length of a test.
class ScopedViewOptions {
 public:
  ScopedViewOptions(const ProjektInfo* p, uint32_t words, uint32_t words2)
      : set_(p->pi_ViewOptionSet), one_(ViewOptionWords()[set_]), two_(ViewOptionWords2()[set_]) {
    ViewOptionWords()[set_] = words;
    ViewOptionWords2()[set_] = words2;
  }
  ~ScopedViewOptions() {
    ViewOptionWords()[set_] = one_;
    ViewOptionWords2()[set_] = two_;
  }

 private:
  int set_;
  uint32_t one_, two_;
};

class ViewLanes : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
  }
  // A wave of 10000 frames shown 200 px wide under a 24 px ruler, with a
  // marker of the name at frame 5000 (x 100) unless the name is null; its
  // ruler drawn into the canvas.
  ProjektInfo* RulerWave(const char* name, const char* marker, Canvas* ruler) {
    ProjektInfo* p = Wave(name, 10000);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    if (marker != nullptr) {
      EXPECT_NE(AddNamedMarker(p, marker, 5000), nullptr);
    }
    SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
    s->si_Views[0] = ViewMapping{0, 30, 200, 60, 32767.0f, -32768.0f, 0, 10000};
    DrawRulerAndMarkers(p, ruler->dc, 0, RECT{0, 0, 200, 24});
    return p;
  }
  // A wave whose level and frequency wander, so that every column differs.
  ProjektInfo* Signal(const char* name, int64_t frames, int channels) {
    ProjektInfo* p = Wave(name, frames, 44100, 16, kSiRam | (channels == 2 ? kSiStereo : 0), channels);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    projecttest::FillMonoWave(p, frames * channels, [](int64_t i) {
      const double f = static_cast<double>(i);
      return 24000 * std::sin(f * 0.013 + std::sin(f * 0.0007)) * (0.3 + 0.7 * std::fabs(std::sin(f * 0.00011)));
    });
    BuildAllPeaks(p, 0, frames);
    return p;
  }
};

// A plain button's face, raised and sunken, pixel by pixel for a button at
// (10, 10), 20 x 16: the inner rectangle in its colour, a frame white over
// black (sunken black over white) from (10, 10) to (30, 26) and inside it
// one in the face's colour over grey (sunken grey over the face's colour);
// nothing outside. Its text shows only on a button more than 13 px high.
TEST_F(ViewLanes, APlainButtonsFaceIsFramedPixelForPixel) {
  ProjektInfo* arr = Arrangement("faces", 1, 44100, 40000);
  ASSERT_NE(arr, nullptr);
  constexpr COLORREF kRaised = 0x00A000, kSunken = 0xA00000, kBack = 0xFF00FF, kWhite = 0xFFFFFF, kBlack = 0,
                     kGrey = 0x808080;
  ViewButton b;
  b.x = 10;
  b.y = 10;
  b.width = 20;
  b.height = 16;
  b.raisedColour = static_cast<int32_t>(kRaised);
  b.sunkenColour = kSunken;
  struct Pixel {
    int x, y;
    COLORREF raised, sunken;
  };
  const Pixel pixels[] = {
      {10, 10, kWhite, kBlack},   {20, 10, kWhite, kBlack},   {10, 18, kWhite, kBlack},  {10, 26, kWhite, kBlack},
      {30, 10, kBlack, kWhite},   {30, 18, kBlack, kWhite},   {20, 26, kBlack, kWhite},  {30, 26, kBlack, kWhite},
      {11, 11, kRaised, kGrey},   {20, 11, kRaised, kGrey},   {11, 18, kRaised, kGrey},  {29, 11, kGrey, kSunken},
      {29, 18, kGrey, kSunken},   {20, 25, kGrey, kSunken},   {12, 12, kRaised, kSunken}, {28, 24, kRaised, kSunken},
      {9, 18, kBack, kBack},      {31, 18, kBack, kBack},     {20, 9, kBack, kBack},     {20, 27, kBack, kBack},
  };
  for (const bool sunken : {false, true}) {
    SCOPED_TRACE(sunken ? "sunken" : "raised");
    Canvas canvas(40, 40);
    HBRUSH back = ::CreateSolidBrush(kBack);
    const RECT all{0, 0, 40, 40};
    ::FillRect(canvas.dc, &all, back);
    ::DeleteObject(back);
    if (sunken) {
      PaintViewButtonSunken(&b, canvas.dc, arr);
    } else {
      PaintViewButtonRaised(&b, canvas.dc, arr);
    }
    for (const Pixel& px : pixels) {
      EXPECT_EQ(::GetPixel(canvas.dc, px.x, px.y), sunken ? px.sunken : px.raised) << px.x << "," << px.y;
    }
  }
  // The text: black inside the face from 14 px of height on, none at 13.
  std::snprintf(b.text, sizeof b.text, "%s", "MM");
  for (const int height : {13, 14}) {
    SCOPED_TRACE(testing::Message() << height << " px high");
    b.height = height;
    Canvas canvas(40, 40);
    // The caller's text colour and background mode stay as they were for
    // what it draws next with the same device context.
    (void)::SetTextColor(canvas.dc, 0x123456);
    (void)::SetBkMode(canvas.dc, OPAQUE);
    PaintViewButtonRaised(&b, canvas.dc, arr);
    int black = 0;
    for (int y = 12; y < 10 + height - 1; ++y) {
      for (int x = 12; x < 29; ++x) black += ::GetPixel(canvas.dc, x, y) == kBlack ? 1 : 0;
    }
    EXPECT_EQ(black > 0, height > 13);
    EXPECT_EQ(::GetTextColor(canvas.dc), COLORREF{0x123456});
    EXPECT_EQ(::GetBkMode(canvas.dc), OPAQUE);
  }
}

// The ruler strip is painted for a pane at least a pixel wide, in the
// ruler's background colour, and not at all for a pane of no width.
TEST_F(ViewLanes, TheRulerStripIsPaintedOnlyForAPaneWithWidth) {
  ProjektInfo* p = Wave("ruler width", 20000);
  ASSERT_NE(p, nullptr);
  for (const int width : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "a pane " << width << " px wide");
    Canvas canvas(200, 30);
    const ViewMapping m{0, 24, width, 60, 32767.0f, -32768.0f, 0, 20000};
    DrawRulerAndMarkers(p, canvas.dc, m, RECT{0, 0, 200, 24}, 0);
    EXPECT_EQ(::GetPixel(canvas.dc, 150, 20), width > 0 ? COLORREF{0x503C3C} : COLORREF{0xFFFFFF});
  }
}

// A lane's height inside its share of the pane: 2 px less, or with the
// separators 6 px less above 20 px, 4 px less above 8 and 3 px less from
// there down, never below a pixel.
TEST_F(ViewLanes, ALanesHeightLeavesRoomForItsSeparator) {
  ProjektInfo* arr = Arrangement("lane heights", 2, 44100, 40000);
  ASSERT_NE(arr, nullptr);
  struct Case {
    bool separators;
    int share, height;
  };
  const Case cases[] = {
      {false, 40, 38}, {false, 3, 1}, {false, 2, 1},  {true, 40, 34}, {true, 21, 15}, {true, 20, 16},
      {true, 9, 5},    {true, 8, 5},  {true, 4, 1},   {true, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.share << (c.separators ? " px with separators" : " px"));
    ScopedViewOptions options(arr, c.separators ? kViewOptTrackSeparators : 0, 0);
    EXPECT_EQ(TrackLaneInnerHeight(arr, c.share), c.height);
  }
}

// Every column of a lane, from 3 pixels a frame to many overview blocks a
// pixel, in a lane of its own and clipped inside an object box: the
// pictures the column-by-column fills gave, byte for byte (those whose
// columns moved onto the step's grid from position 0, recorded again).
// Every built-in glyph, drawn and inverted, covers its whole box: drawn on
// white its outline is black and its fill its colour; inverted over black
// the outline shows white, the fill its colour and the rest stays black,
// pixel for pixel where the drawing put them, in every column and row.
TEST_F(ViewLanes, EveryBuiltInGlyphIsDrawnAndInvertedOverItsWholeBox) {
  struct Glyph {
    int id, variant;
  };
  const Glyph glyphs[] = {{kGlyphMarker, 0}, {kGlyphCdPause, 0}, {kGlyphPunchIn, 0}, {kGlyphPunchOut, 0},
                          {kGlyphCdTrack, 0}, {kGlyphCdIndex, 0}, {kGlyphC, 0},        {kGlyphA, 0},
                          {kGlyphA, 1}};
  constexpr int kBox = 16;
  HDC screen = ::GetDC(nullptr);
  auto canvas = [&](COLORREF colour, HBITMAP* bitmap) {
    HDC dc = ::CreateCompatibleDC(screen);
    *bitmap = ::CreateCompatibleBitmap(screen, kBox, kBox);
    ::SelectObject(dc, *bitmap);
    const RECT all{0, 0, kBox, kBox};
    HBRUSH b = ::CreateSolidBrush(colour);
    ::FillRect(dc, &all, b);
    ::DeleteObject(b);
    return dc;
  };
  for (const Glyph& g : glyphs) {
    SCOPED_TRACE(testing::Message() << "glyph " << g.id << " variant " << g.variant);
    const SkinSize size = GetViewSkinPart(g.id, g.variant);
    ASSERT_GT(size.width, 1);
    ASSERT_GT(size.height, 1);
    ASSERT_LE(size.width, kBox);
    HBITMAP drawnBitmap = nullptr, invertedBitmap = nullptr;
    HDC drawn = canvas(0xFFFFFF, &drawnBitmap), inverted = canvas(0x000000, &invertedBitmap);
    ASSERT_TRUE(DrawSkinElementClipped(g.id, g.variant, drawn, size.width / 2, 0, INT_MIN, INT_MAX, nullptr));
    ASSERT_TRUE(InvertSkinElementPart(g.id, g.variant, 0, inverted, RECT{0, 0, kBox, kBox}, nullptr));
    int outline = 0, lastColumn = 0, lastRow = 0;  // of the drawn pixels
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        const COLORREF d = ::GetPixel(drawn, x, y);
        const COLORREF want = d == 0xFFFFFF ? 0x000000 : d == 0x000000 ? 0xFFFFFF : d;
        ASSERT_EQ(::GetPixel(inverted, x, y), want) << x << "," << y;
        if (d == 0x000000) ++outline;
        if (d != 0xFFFFFF) {
          lastColumn = std::max(lastColumn, x);
          lastRow = std::max(lastRow, y);
        }
      }
    }
    EXPECT_GT(outline, size.height) << "an outline in every row";
    EXPECT_GE(lastColumn, size.width / 2) << "drawn past its middle column";
    EXPECT_GE(lastRow, size.height - 2) << "drawn to its last rows";
    ::DeleteDC(drawn);
    ::DeleteDC(inverted);
    ::DeleteObject(drawnBitmap);
    ::DeleteObject(invertedBitmap);
  }
  ::ReleaseDC(nullptr, screen);
}

TEST_F(ViewLanes, ColumnsStayPixelForPixelAtEveryZoom) {
  ProjektInfo* mono = Signal("pin-mono", 400000, 1);
  ProjektInfo* stereo = Signal("pin-stereo", 400000, 2);
  ASSERT_NE(mono, nullptr);
  ASSERT_NE(stereo, nullptr);
  struct Case {
    const char* name;
    ProjektInfo* project;
    int channel;
    int64_t first, last;
    bool box;  // an object's box: no background, symmetric, clipped
    uint64_t hash;
  };
  const Case cases[] = {
      {"3 px a frame", mono, 0, 1000, 1100, false, 0x11c8e9a8147d82c3ull},
      {"1.5 px a frame", mono, 0, 1000, 1200, false, 0xe08bdc800f58aa89ull},
      {"1 frame a px", mono, 0, 5000, 5300, false, 0xe76280a363e3b09dull},
      {"7 frames a px", mono, 0, 5000, 7100, false, 0x2117d3e105cba7c6ull},
      {"overview", mono, 0, 0, 300 * 300, false, 0x6622b426d2bb5d53ull},
      {"second overview", mono, 0, 0, 400000, false, 0x959b50ba2d9c3433ull},
      {"stereo right, 1 frame a px", stereo, 1, 9000, 9300, false, 0x6089158cff702629ull},
      {"stereo left, overview", stereo, 0, 1000, 200000, false, 0x3b27b1fcf358030full},
      {"box, 3 px a frame", mono, 0, 2000, 2100, true, 0x131d689e712aa9e0ull},
      {"box, 40 frames a px", mono, 0, 2000, 14000, true, 0x04cd49e9df8e66ddull},
  };
  for (const Case& c : cases) {
    Canvas canvas(320, 90);
    ViewMapping m{10, 5, 300, 80, 32767.0f, -32768.0f, c.first, c.last};
    LaneDrawContext q;
    q.sample = ListFirstAs<SampleInfo>(&c.project->pi_Samples);
    q.channel = c.channel;
    q.mapping = &m;
    q.waveColour = 0xFF8081;
    q.backColour = c.box ? static_cast<COLORREF>(-1) : 0xC1C1C1;
    q.symmetric = c.box;
    // A flat background: the gradient of two equal colours.
    q.gradientTop = q.gradientBottom = 0xC1C1C1;
    if (c.box) {
      q.clipLeft = 60;
      q.clipRight = 250;
    }
    DrawLaneContents(canvas.dc, c.project, q);
    EXPECT_EQ(canvas.Hash(), c.hash) << c.name << std::hex << " 0x" << canvas.Hash();
  }
}

// The columns stand on the grid of their step from position 0, not from
// the section's start: a section that starts between two steps shows a
// single loud frame in the column the grid puts it in. Columns worked out
// by hand from the step (section length / 301 over 300 px).
TEST_F(ViewLanes, ColumnsKeepTheirGridWhenTheSectionStartsBetweenSteps) {
  struct Case {
    const char* name;
    int64_t first, last;
    int64_t loud;  // the one frame that is not silent
    int column;    // the column it shows in
  };
  const Case cases[] = {
      // Step 300/301: the grid starts at 4999.33, so frame 5124 falls on
      // column 126 (counted from the section's start it would be 125).
      {"1 frame a px", 5000, 5300, 5124, 126},
      // Step 2100/301 from 5002.33: 5275 lies in (5269, 5281].
      {"7 frames a px", 5003, 7103, 5275, 40},
      // Step 12000/301 from 1993.36: 2198 lies in (2192, 2232].
      {"40 frames a px", 2000, 14000, 2198, 6},
      // From the overview, a step of 703/301 blocks from 4.67: block 8
      // (frame 1050) lies in (7, 9].
      {"overview", 1000, 91000, 1050, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Wave((std::string("grid-") + c.name).c_str(), 120000, 44100, 16, kSiRam, 1);
    ASSERT_NE(p, nullptr);
    projecttest::FillMonoWave(p, 120000, [&](int64_t i) { return i == c.loud ? 24000 : 0; });
    BuildAllPeaks(p, 0, 120000);
    Canvas canvas(320, 90);
    ViewMapping m{10, 5, 300, 80, 32767.0f, -32768.0f, c.first, c.last};
    LaneDrawContext q;
    q.sample = ListFirstAs<SampleInfo>(&p->pi_Samples);
    q.mapping = &m;
    q.waveColour = 0xFF8081;
    q.backColour = 0xC1C1C1;
    q.gradientTop = q.gradientBottom = 0xC1C1C1;
    DrawLaneContents(canvas.dc, p, q);
    // Halfway between the zero line (row 44) and the loud frame's top.
    std::vector<int> loudColumns;
    for (int x = 0; x < 320; ++x) {
      if (::GetPixel(canvas.dc, x, 30) == 0xFF8081) loudColumns.push_back(x - 10);
    }
    EXPECT_EQ(loudColumns, std::vector<int>{c.column});
  }
}

// Lane backgrounds: a wave's lane runs from the grey of the lane's top
// colour to that of its bottom colour, an arrangement's gradient runs once
// over all the visible tracks, line mode paints the background flat.
TEST_F(ViewLanes, BackgroundsAreGradientsUnlessInLineMode) {
  ProjektInfo* wave = Signal("bg-wave", 1000, 1);
  ProjektInfo* arr = Arrangement("bg-arr", 2, 44100, 1000);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(arr, nullptr);
  const ViewColours& vc = GetViewColours();
  struct Case {
    const char* name;
    ProjektInfo* project;
    uint32_t words;
    double start;
    int span;
    COLORREF firstRow, lastRow;
  };
  const COLORREF greyTop = 0x969696, greyBottom = 0xB9B9B9;  // (144+144+164)/3, (182+182+192)/3
  const Case cases[] = {
      {"wave", wave, 0, 0, 0, greyTop, GradientColour(greyTop, greyBottom, 39.0 / 40, false)},
      {"wave, line mode", wave, kViewOptLineMode, 0, 0, 0xFFFFFF, 0xFFFFFF},
      {"second of two tracks", arr, 0, 0.5, 80, GradientColour(vc.laneTop, vc.laneBottom, 0.5, false),
       GradientColour(vc.laneTop, vc.laneBottom, 0.5 + 39.0 / 80, false)},
  };
  for (const Case& c : cases) {
    ScopedViewOptions options(c.project, c.words, 0);
    Canvas canvas(100, 40);
    // No sample: the lane shows its background and nothing of a wave.
    ViewMapping m{0, 0, 100, 40, 32767.0f, -32768.0f, 0, 1000};
    LaneDrawContext q;
    q.sample = c.project == wave ? ListFirstAs<SampleInfo>(&wave->pi_Samples) : nullptr;
    q.mapping = &m;
    q.waveColour = 0;
    q.backColour = 0xFFFFFF;
    q.gradientStart = c.start;
    q.gradientSpan = c.span;
    if (q.sample != nullptr) m.vm_First = m.vm_Last = 0;  // an empty section: no columns
    DrawLaneContents(canvas.dc, c.project, q);
    EXPECT_EQ(::GetPixel(canvas.dc, 50, 0), c.firstRow) << c.name;
    EXPECT_EQ(::GetPixel(canvas.dc, 97, 39), c.lastRow) << c.name;
  }
}

// Every row of a lane's gradient has its own colour, the last one too; in
// the transposed layout the rows are the device's columns, filled one by one.
TEST_F(ViewLanes, EveryRowOfTheGradientIsPaintedInBothLayouts) {
  ProjektInfo* wave = Signal("bg-rows", 1000, 1);
  ASSERT_NE(wave, nullptr);
  const COLORREF greyTop = 0x969696, greyBottom = 0xB9B9B9;
  for (const uint32_t words : {0u, kViewOptTransposed}) {
    SCOPED_TRACE(words);
    ScopedViewOptions options(wave, words, 0);
    Canvas canvas(100, 100);
    ViewMapping m{0, 0, 100, 40, 32767.0f, -32768.0f, 0, 0};
    LaneDrawContext q;
    q.sample = ListFirstAs<SampleInfo>(&wave->pi_Samples);
    q.mapping = &m;
    q.waveColour = 0;
    q.backColour = 0xFFFFFF;
    DrawLaneContents(canvas.dc, wave, q);
    for (int y = 0; y < 40; ++y) {
      const COLORREF want = GradientColour(greyTop, greyBottom, y / 40.0, false);
      for (const int x : {0, 50, 99}) {
        const int dx = words != 0 ? y : x, dy = words != 0 ? x : y;
        EXPECT_EQ(::GetPixel(canvas.dc, dx, dy), want) << "row " << y << " at " << x;
      }
    }
    // Beyond the lane nothing is painted.
    const int dx = words != 0 ? 40 : 50, dy = words != 0 ? 50 : 40;
    EXPECT_NE(::GetPixel(canvas.dc, dx, dy), GradientColour(greyTop, greyBottom, 1.0, false));
  }
}

// An arrangement lane whose value window reaches beyond full scale shades
// what lies above 32768; with automatic scaling, or within full scale, not.
TEST_F(ViewLanes, ValuesAboveFullScaleAreShaded) {
  ProjektInfo* arr = Arrangement("shade", 2, 44100, 1000);
  ASSERT_NE(arr, nullptr);
  const COLORREF shade = 0x9098CE;  // (0xC0C0C0 x 3 / 4) + 0x83E
  struct Case {
    float top;
    uint32_t words2;
    bool shaded;
  };
  for (const Case c : {Case{98303, 0, true}, Case{98303, kViewOpt2AutoScale, false}, Case{32767, 0, false}}) {
    ScopedViewOptions options(arr, 0, c.words2);
    Canvas canvas(50, 100);
    ViewMapping m{0, 0, 50, 100, c.top, -32768.0f, 0, 0};
    LaneDrawContext q;
    q.mapping = &m;
    q.sample = ListFirstAs<SampleInfo>(&arr->pi_Samples);
    q.backColour = 0xC1C1C1;
    q.waveColour = static_cast<COLORREF>(-1);
    DrawLaneContents(canvas.dc, arr, q);
    const int edge = ValueToPixelY(&m, 32768.0f);
    EXPECT_EQ(::GetPixel(canvas.dc, 25, 0) == shade, c.shaded) << c.top << " " << c.words2;
    if (c.shaded) {
      EXPECT_EQ(::GetPixel(canvas.dc, 25, edge - 1), shade);
      EXPECT_NE(::GetPixel(canvas.dc, 25, edge), shade);
    }
  }
}

// While the declipper sets its level, the lanes it is for show a line at
// plus and minus the level: a wave project's lanes for a mark of that
// project, an object's lanes for a mark of the arrangement naming no
// object or that object; no other lane, and none once the mark is off.
TEST_F(ViewLanes, TheClippingMarkIsALineAtPlusAndMinusTheLevel) {
  ProjektInfo* wave = Signal("clipmark", 4000, 1);
  ProjektInfo* other = Signal("clipmark-other", 4000, 1);
  ProjektInfo* arr = Arrangement("clipmark-arr", 2, 44100, 4000);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(arr, nullptr);
  PlayListEntry* a = edittest::PlaceObject(arr, wave, 0, 0, 0, 2000, false);
  PlayListEntry* b = edittest::PlaceObject(arr, wave, 0, 2000, 2000, 2000, false);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  struct Case {
    const char* what;
    ProjektInfo* marked;
    PlayListEntry* markedObject;
    int32_t level;
    ProjektInfo* drawn;            // the lane's project
    const PlayListEntry* object;   // the lane's object (null: a wave lane)
    bool shown;
  };
  const Case cases[] = {
      {"no mark", wave, nullptr, 0, wave, nullptr, false},
      {"the wave's mark", wave, nullptr, 16384, wave, nullptr, true},
      {"another project's mark", other, nullptr, 16384, wave, nullptr, false},
      {"the arrangement's mark on an object", arr, nullptr, 8000, arr, a, true},
      {"the object's own mark", arr, a, 8000, arr, a, true},
      {"another object's mark", arr, b, 8000, arr, a, false},
  };
  constexpr int kW = 60, kH = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetClipLevelDisplay(c.marked, c.markedObject, c.level);
    ScopedViewOptions options(c.drawn, kViewOptObjectWaves, 0);
    Canvas canvas(kW, kH);
    ViewMapping m{0, 0, kW, kH, 32767.0f, -32768.0f, 0, 1000};
    LaneDrawContext q;
    q.sample = ListFirstAs<SampleInfo>(&wave->pi_Samples);
    q.mapping = &m;
    q.waveColour = 0x0000FF;
    q.backColour = 0xC0C0C0;
    q.object = c.object;
    q.symmetric = c.object != nullptr;
    DrawLaneContents(canvas.dc, c.drawn, q);
    std::vector<int> rows;
    for (int y = 0; y < kH; ++y)
      if (::GetPixel(canvas.dc, kW / 2, y) == kClipMarkColour) rows.push_back(y);
    if (!c.shown) {
      EXPECT_TRUE(rows.empty());
      continue;
    }
    // Rows the lane's scale gives the level: around its zero row.
    const double range = 32767.0 + 32768.0, perUnit = kH / range;
    const double zero = c.object != nullptr ? kH / 2 : std::trunc(kH * 32767.0 / range);
    const std::vector<int> want = {int(zero - std::round(c.level * perUnit)), int(zero + std::round(c.level * perUnit))};
    EXPECT_EQ(rows, want);
    // The whole width of the lane.
    EXPECT_EQ(::GetPixel(canvas.dc, 0, want[0]), kClipMarkColour);
    EXPECT_EQ(::GetPixel(canvas.dc, kW - 1, want[1]), kClipMarkColour);
  }
  SetClipLevelDisplay(nullptr, nullptr, 0);
}

// The outline: alone (no filling) in the wave's colour with the column
// insides left to the background, or in the outline colour over filled
// columns; an extreme vertical zoom shows a line at each whole value.
TEST_F(ViewLanes, OutlinesAndValueLines) {
  ProjektInfo* p = Wave("outline", 200);
  ASSERT_NE(p, nullptr);
  // A square wave of +-20000 every 10 frames, 2 px a frame.
  projecttest::FillMonoWave(p, 200, [](int64_t i) { return (i / 10) % 2 ? 20000 : -20000; });
  struct Case {
    const char* name;
    uint32_t words, words2;
    bool insideFilled;  // a pixel between the column's ends in the wave colour
    bool blackEdges;
  };
  const Case cases[] = {
      {"filled", 0, 0, true, false},
      {"outline over the fill", 0, kViewOpt2WaveOutline, true, true},
      {"outline only", kViewOptOutlineOnly, 0, false, false},
  };
  for (const Case& c : cases) {
    ScopedViewOptions options(p, c.words, c.words2);
    Canvas canvas(100, 60);
    ViewMapping m{0, 0, 100, 60, 32767.0f, -32768.0f, 0, 50};
    LaneDrawContext q;
    q.sample = ListFirstAs<SampleInfo>(&p->pi_Samples);
    q.mapping = &m;
    q.waveColour = 0x0000FF;
    q.backColour = 0xFFFFFF;
    DrawLaneContents(canvas.dc, p, q);
    // Frames 0..9 are -20000: columns from the zero line (y 30) down.
    const int zero = 30, low = 30 + static_cast<int>(std::lround(20000.0 * 60 / 65535));
    int insideWave = 0, black = 0;
    for (int x = 2; x < 18; ++x) {
      insideWave += ::GetPixel(canvas.dc, x, (zero + low) / 2) == 0x0000FF ? 1 : 0;
      for (int y = 0; y < 60; ++y) black += ::GetPixel(canvas.dc, x, y) == 0 ? 1 : 0;
    }
    EXPECT_EQ(insideWave > 0, c.insideFilled) << c.name;
    EXPECT_EQ(black > 0, c.blackEdges) << c.name;
  }
  // Value lines: 3 units over 100 rows, where the truncated value changes.
  struct Lines {
    float top, bottom;
    std::vector<int> rows;
  };
  for (const Lines& c : {Lines{4, 1, {33, 67}}, Lines{2, -1, {33}}, Lines{1.5f, -1.5f, {83}}}) {
    Canvas canvas(50, 100);
    ViewMapping m{0, 0, 50, 100, c.top, c.bottom, 0, 50};
    LaneDrawContext q;
    q.sample = ListFirstAs<SampleInfo>(&p->pi_Samples);
    q.mapping = &m;
    q.waveColour = 0x0000FF;
    q.backColour = 0xFFFFFF;
    q.gradientTop = q.gradientBottom = 0x808080;
    DrawLaneContents(canvas.dc, p, q);
    std::vector<int> rows;
    for (int y = 0; y < 100; ++y) {
      if (::GetPixel(canvas.dc, 1, y) == 0xFFFFFF && ::GetPixel(canvas.dc, 48, y) == 0xFFFFFF) rows.push_back(y);
    }
    EXPECT_EQ(rows, c.rows) << c.top << " .. " << c.bottom;
  }
}

// Crossfade hatching: an auto-crossfaded object's columns over its
// predecessor are left undrawn every other pixel, by the object's place
// in its track; without the option, or after a loop object, all are drawn.
TEST_F(ViewLanes, CrossfadedOverlapsAreHatched) {
  ProjektInfo* p = Signal("hatch", 4000, 1);
  ProjektInfo* src = Wave("hatch-src", 4000);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(src, nullptr);
  projecttest::FillMonoWave(src, 4000, [](int64_t) { return 20000; });
  PlayListEntry previous{}, object{};
  previous.ple_StartZeit = 0;
  previous.ple_EndZeit = 2000;
  object.ple_StartZeit = 1000;
  object.ple_EndZeit = 4000;
  object.ple_Flags = kObjectAutoCrossfade;
  struct Case {
    const char* name;
    uint32_t words;
    uint32_t previousFlags;
    int index;
    std::string overlap;  // columns 10..17 of the overlap
  };
  const Case cases[] = {
      {"hatched, odd place", kViewOptCrossfadeHatching, 0, 1, "#.#.#.#."},
      {"hatched, even place", kViewOptCrossfadeHatching, 0, 2, ".#.#.#.#"},
      {"no option", 0, 0, 1, "########"},
      {"after a loop", kViewOptCrossfadeHatching, kObjectLoop, 1, "########"},
  };
  for (const Case& c : cases) {
    ScopedViewOptions options(p, c.words, 0);
    previous.ple_Flags = c.previousFlags;
    Canvas canvas(300, 40);
    // 10 frames a pixel; the object's columns from 1000, its overlap to 2000.
    ViewMapping m{0, 0, 300, 40, 32767.0f, -32768.0f, 1000, 4000};
    LaneDrawContext q;
    q.sample = ListFirstAs<SampleInfo>(&src->pi_Samples);
    q.mapping = &m;
    q.sourceShift = -1000;
    q.waveColour = 0x0000FF;
    q.backColour = static_cast<COLORREF>(-1);
    q.symmetric = true;
    q.object = &object;
    q.previous = &previous;
    q.objectIndex = c.index;
    DrawLaneContents(canvas.dc, p, q);
    std::string row, after;
    for (int x = 10; x < 18; ++x) row += ::GetPixel(canvas.dc, x, 15) == 0x0000FF ? '#' : '.';
    for (int x = 150; x < 154; ++x) after += ::GetPixel(canvas.dc, x, 15) == 0x0000FF ? '#' : '.';
    EXPECT_EQ(row, c.overlap) << c.name;
    EXPECT_EQ(after, "####") << c.name;
  }
}

// Objects in a lane: a lane of 10 px or less shows the box alone; a loop
// object's repetitions narrower than 5 px show their seams and no
// waveform, wider ones a waveform each.
TEST_F(ViewLanes, SmallLanesShowBoxesAndLoopsShowSeams) {
  ProjektInfo* src = Wave("loop-src", 20000);
  ProjektInfo* vip = Arrangement("loop-arr", 2, 44100, 20000);
  ASSERT_NE(src, nullptr);
  ASSERT_NE(vip, nullptr);
  projecttest::FillMonoWave(src, 20000, [](int64_t i) { return (i / 7) % 2 ? 20000 : -20000; });
  PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 0, 0, 2000, false);
  ASSERT_NE(o, nullptr);
  o->ple_EndZeit = 20000;
  o->ple_EffEndZeit = 20000;
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  const COLORREF wave = GetViewColours().sampleForeground;
  COLORREF boxTop = 0, boxBottom = 0;
  GetObjectBackgroundColours(o, o->ple_Colour, &boxTop, &boxBottom);
  {
    Canvas canvas(200, 20);
    ViewMapping m{0, 0, 200, 10, 32767.0f, -32768.0f, 0, 20000};
    DrawLaneObjects(vip, canvas.dc, track, &m);
    int inBox = 0, waves = 0;
    for (int x = 1; x < 199; ++x) {
      for (int y = 0; y < 10; ++y) {
        inBox += ::GetPixel(canvas.dc, x, y) == boxTop ? 1 : 0;
        waves += ::GetPixel(canvas.dc, x, y) == wave ? 1 : 0;
      }
    }
    EXPECT_EQ(inBox, 198 * 10);
    EXPECT_EQ(waves, 0);
  }
  struct Case {
    const char* name;
    int64_t loopStart, loopEnd;  // 10 frames a pixel
    int seamX;                   // the first repetition's seam
    bool repeatedWave;
  };
  const Case cases[] = {
      {"4 px loop", 1960, 2000, 200, false},
      {"40 px loop", 1600, 2000, 200, true},
  };
  for (const Case& c : cases) {
    o->ple_Flags = kObjectLoop;
    o->ple_LoopStart = c.loopStart;
    o->ple_LoopEnd = c.loopEnd;
    Canvas canvas(2000, 60);
    ViewMapping m{0, 0, 2000, 60, 32767.0f, -32768.0f, 0, 20000};
    DrawLaneObjects(vip, canvas.dc, track, &m);
    int waves = 0, seams = 0;
    for (int x = c.seamX + 1; x < c.seamX + 200; ++x) {
      waves += ::GetPixel(canvas.dc, x, 30) == wave ? 1 : 0;
    }
    // A seam inverts a whole column of the lane: white in the white canvas
    // became black.
    for (int x = c.seamX - 1; x <= c.seamX + 1; ++x) seams += ::GetPixel(canvas.dc, x, 5) == 0 ? 1 : 0;
    EXPECT_EQ(waves > 0, c.repeatedWave) << c.name;
    EXPECT_EQ(seams, 1) << c.name;
  }
  // Seams come no closer than 3 px: a loop of 3 px shows each one, a loop
  // of 2 px every other one.
  const struct {
    int64_t loopStart;  // to the loop's end at 2000, 10 frames a pixel
    int step;           // pixels between the seams shown
  } spacings[] = {{1970, 3}, {1980, 4}};
  for (const auto& c : spacings) {
    SCOPED_TRACE(testing::Message() << "a loop of " << (2000 - c.loopStart) / 10 << " px");
    o->ple_LoopStart = c.loopStart;
    o->ple_LoopEnd = 2000;
    Canvas canvas(2000, 60);
    ViewMapping m{0, 0, 2000, 60, 32767.0f, -32768.0f, 0, 20000};
    DrawLaneObjects(vip, canvas.dc, track, &m);
    std::vector<int> seams, want;
    for (int x = 199; x < 260; ++x) {
      if (::GetPixel(canvas.dc, x, 5) == 0) seams.push_back(x);
    }
    for (int x = 200; x < 260; x += c.step) want.push_back(x);
    EXPECT_EQ(seams, want);
  }
}

// An object's waveform follows its fades (not with the set's bare-wave
// option): half way through a linear fade-in it reaches half its height.
TEST_F(ViewLanes, ObjectWavesFollowTheirFades) {
  ProjektInfo* src = Wave("fade-src", 4000);
  ProjektInfo* vip = Arrangement("fade-arr", 2, 44100, 4000);
  ASSERT_NE(src, nullptr);
  ASSERT_NE(vip, nullptr);
  projecttest::FillMonoWave(src, 4000, [](int64_t i) { return i % 2 ? 30000 : -30000; });
  PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 0, 0, 4000, false);
  ASSERT_NE(o, nullptr);
  o->ple_FadeIn = o->ple_FadeInLen = 2000;
  struct Case {
    uint32_t words;
    double halfWay;  // the column's height at 1000 of the fade against the full one
  };
  for (const Case c : {Case{0, 0.5}, Case{kViewOptBareObjectWaves, 1.0}}) {
    ScopedViewOptions options(vip, c.words | kViewOptObjectWaves, 0);
    Canvas canvas(400, 200);
    ViewMapping m{0, 0, 400, 200, 32767.0f, -32768.0f, 0, 4000};
    LaneDrawContext q;
    q.sample = ListFirstAs<SampleInfo>(&src->pi_Samples);
    q.mapping = &m;
    q.waveColour = 0x0000FF;
    q.backColour = static_cast<COLORREF>(-1);
    q.symmetric = true;
    q.object = o;
    DrawLaneContents(canvas.dc, vip, q);
    auto height = [&](int x) {
      int n = 0;
      for (int y = 0; y < 200; ++y) n += ::GetPixel(canvas.dc, x, y) == 0x0000FF ? 1 : 0;
      return n;
    };
    const double ratio = static_cast<double>(height(100)) / height(300);
    EXPECT_NEAR(ratio, c.halfWay, 0.06) << c.words;
  }
}

// Object labels: the group label shortened to what fits; " Loop " gone
// from an object too narrow for more than its leading space.
TEST_F(ViewLanes, LabelsShortenToWhatFits) {
  Canvas canvas(300, 40);
  auto width = [&](const char* t) {
    SIZE size{};
    EXPECT_TRUE(::GetTextExtentPoint32(canvas.dc, t, static_cast<int>(std::strlen(t)), &size));
    return static_cast<int>(size.cx);
  };
  const int full = width(" Group3 "), shortened = width("G3");
  ASSERT_GT(full, shortened + 4);
  struct Case {
    int width;
    bool ownLine;
    std::string text;
  };
  for (const Case& c : {Case{full, true, " Group3 "}, Case{full - 1, true, "G3"}, Case{shortened + 3, true, "G3"},
                        Case{shortened + 2, true, "3"}, Case{shortened + 2, false, "G3"}}) {
    EXPECT_EQ(FitGroupLabel(canvas.dc, 3, c.width, c.ownLine), c.text) << c.width;
  }
  // A leading space that alone would fit is not drawn; a text is kept only
  // while narrower than the width.
  DrawFittedText(nullptr, canvas.dc, 10, 10, " Loop ", width(" L") - 1, 0, 0x000000, 0, -1);
  EXPECT_EQ(canvas.Hash(), Canvas(300, 40).Hash());
  DrawFittedText(nullptr, canvas.dc, 10, 10, " Loop ", width(" L") + 1, 0, 0x000000, 0, -1);
  EXPECT_NE(canvas.Hash(), Canvas(300, 40).Hash());
}

// A field too narrow for its text (the track header's "Out 1: Null input")
// shows the characters that fit and "...", all inside the field: the same
// pixels as "Out 1:..." drawn whole. A text that fits is drawn as it is.
TEST_F(ViewLanes, TooNarrowFieldTextsEndInDots) {
  const char* text = "Out 1: Null input";
  Canvas probe(300, 40);
  HGDIOBJ kept = ::SelectObject(probe.dc, GetViewFont(0));
  auto width = [&](const char* t) {
    SIZE size{};
    EXPECT_TRUE(::GetTextExtentPoint32(probe.dc, t, static_cast<int>(std::strlen(t)), &size));
    return static_cast<int>(size.cx);
  };
  const int field = width("Out 1:...") + 2;
  ASSERT_LT(field, width("Out 1: N..."));
  ASSERT_LT(field, width(text));
  ::SelectObject(probe.dc, kept);

  Canvas cut(300, 40), whole(300, 40);
  DrawFittedText(nullptr, cut.dc, 10, 10, text, field, 0, 0x000000, kFitEllipsis, -1);
  DrawFittedText(nullptr, whole.dc, 10, 10, "Out 1:...", 300, 0, 0x000000, 0, -1);
  EXPECT_EQ(cut.Hash(), whole.Hash()) << "the cut text is not \"Out 1:...\"";
  for (int y = 0; y < 40; ++y) {
    for (int x = 10 + field; x < 300; ++x) ASSERT_EQ(::GetPixel(cut.dc, x, y), 0xFFFFFFu) << x << "," << y;
  }
  // Room enough: the dots are not added.
  Canvas fits(300, 40), plain(300, 40);
  DrawFittedText(nullptr, fits.dc, 10, 10, text, 300, 0, 0x000000, kFitEllipsis, -1);
  DrawFittedText(nullptr, plain.dc, 10, 10, text, 300, 0, 0x000000, 0, -1);
  EXPECT_EQ(fits.Hash(), plain.Hash());
}

// A selected object shows the selection's colours, except the object the
// object editor shows when the user chose its colour: it keeps that colour
// (32 darker at the top). Seen in a lane of 10 px, which shows the box alone.
TEST_F(ViewLanes, TheEditedObjectKeepsItsChosenColourWhileSelected) {
  struct Case {
    const char* name;
    bool selected, userColour, edited;
    bool ownColour;  // else the selection's top colour
  };
  const Case cases[] = {
      {"selected", true, true, false, false},
      {"selected, edited, its colour chosen", true, true, true, true},
      {"selected, edited, colour not chosen", true, false, true, false},
      {"not selected", false, true, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = std::to_string(++n);
    ProjektInfo* src = Wave(("edited-src" + tag).c_str(), 20000);
    ProjektInfo* vip = Arrangement(("edited-arr" + tag).c_str(), 1, 44100, 20000);
    ASSERT_NE(src, nullptr);
    ASSERT_NE(vip, nullptr);
    PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 0, 0, 20000, false);
    ASSERT_NE(o, nullptr);
    o->ple_Colour = RGB(40, 200, 100) | (c.userColour ? kUserColourBit : 0);
    if (c.selected) o->ple_Flags |= kObjectSelected;
    if (c.edited) o->ple_State |= kObjectEditorMark;
    Canvas canvas(200, 20);
    ViewMapping m{0, 0, 200, 10, 32767.0f, -32768.0f, 0, 20000};
    DrawLaneObjects(vip, canvas.dc, ListFirstAs<SampleInfo>(&vip->pi_Samples), &m);
    const COLORREF want = c.ownColour ? RGB(8, 168, 68) : GetViewColours().selectedObjectTop;
    EXPECT_EQ(::GetPixel(canvas.dc, 100, 5), want);
  }
}

// The object the object editor shows gets an amber band along a lane of
// more than 12 px, from a pixel inside its left edge to a pixel inside its
// right, on the lane's 4th to 2nd last rows; an object being recorded gets
// its record mark, a red dot in a white square, at the top of its end
// when more than 10 px lie between its label and its end.
TEST_F(ViewLanes, TheEditedAndTheRecordedObjectsMarksNeedTheirRoom) {
  constexpr COLORREF kAmber = 0x00C8FF, kRed = 0x0000FF;
  struct Case {
    const char* what;
    uint32_t state;
    int height;   // the lane's
    int64_t end;  // the object's, 10 frames a pixel from 0
    int bandLeft, bandRight;  // the band's columns, -1: none
    bool recordMark;
  };
  // The record mark's label starts a pixel and a handle's width (6) in.
  const Case cases[] = {
      {"edited, a lane of 13 px", kObjectEditorMark, 13, 2000, 1, 198, false},
      {"edited, a lane of 12 px", kObjectEditorMark, 12, 2000, -1, -1, false},
      {"edited, 3 px wide", kObjectEditorMark, 13, 30, 1, 1, false},
      {"edited, 2 px wide", kObjectEditorMark, 13, 20, -1, -1, false},
      {"recorded, a lane of 13 px", kObjectRecording, 13, 2000, -1, -1, true},
      {"recorded, a lane of 12 px", kObjectRecording, 12, 2000, -1, -1, false},
      {"recorded, 11 px after its label", kObjectRecording, 13, 180, -1, -1, true},
      {"recorded, 10 px after its label", kObjectRecording, 13, 170, -1, -1, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tag = std::to_string(++n);
    ProjektInfo* src = Wave(("marks-src" + tag).c_str(), 2000);
    ProjektInfo* vip = Arrangement(("marks-arr" + tag).c_str(), 1, 44100, 2000);
    ASSERT_NE(src, nullptr);
    ASSERT_NE(vip, nullptr);
    PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 0, 0, c.end, false);
    ASSERT_NE(o, nullptr);
    o->ple_State |= c.state;
    Canvas canvas(220, 20);
    ViewMapping m{0, 0, 200, c.height, 32767.0f, -32768.0f, 0, 2000};
    DrawLaneObjects(vip, canvas.dc, ListFirstAs<SampleInfo>(&vip->pi_Samples), &m);
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 220; ++x) {
        if (::GetPixel(canvas.dc, x, y) != kAmber) continue;
        left = left < 0 ? x : std::min(left, x);
        right = std::max(right, x);
        top = top < 0 ? y : top;
        bottom = y;
      }
    }
    EXPECT_EQ(left, c.bandLeft);
    EXPECT_EQ(right, c.bandRight);
    if (c.bandLeft >= 0) {
      EXPECT_EQ(top, c.height - 4);
      EXPECT_EQ(bottom, c.height - 2);
    }
    const int xEnd = static_cast<int>(c.end / 10);
    EXPECT_EQ(::GetPixel(canvas.dc, xEnd - 6, 6) == kRed, c.recordMark) << "the dot";
  }
}

// Automatic scaling: the lane's value range from the loudest visible part
// of the objects; silent objects give 2 x 128 above the bottom value.
TEST_F(ViewLanes, AutoScaleFollowsTheVisibleObjects) {
  ProjektInfo* src = Wave("scale-src", 40000);
  ProjektInfo* vip = Arrangement("scale-arr", 2, 44100, 40000);
  ASSERT_NE(src, nullptr);
  ASSERT_NE(vip, nullptr);
  // Silent up to 20000, then a level of 1000, one frame of 9000 at 30000.
  projecttest::FillMonoWave(src, 40000, [](int64_t i) { return i == 30000 ? 9000 : i < 20000 ? 0 : 1000; });
  BuildAllPeaks(src, 0, 40000);
  ASSERT_NE(edittest::PlaceObject(vip, src, 0, 0, 0, 40000, false), nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  struct Case {
    int64_t first, last;
    float top;
  };
  for (const Case c : {Case{0, 10000, 2 * 128 - 32768.0f}, Case{21000, 29000, 2 * 1000 - 32768.0f},
                       Case{0, 40000, 2 * 9000 - 32768.0f}, Case{50000, 60000, 32767.0f}}) {
    ViewMapping m{0, 0, 500, 60, 0.0f, -32768.0f, c.first, c.last};
    AutoScaleArrangementTrack(vip, track, &m);
    EXPECT_NEAR(m.vm_ValueTop, c.top, 2 * 1.0f) << c.first << " .. " << c.last;
  }
}

// Who switches the automatic scale on: the window's set for any project;
// without it the plain display's own switch for its projects (flag
// 0x20000) and "Flags3" 0x20 for projects with held panes (0x100000).
TEST_F(ViewLanes, AutoScaleIsSwitchedByTheSetThePlainDisplayOrFlags3) {
  ProjektInfo* vip = Arrangement("switch-arr", 1, 44100, 1000);
  ASSERT_NE(vip, nullptr);
  struct Case {
    uint32_t words2, projectFlags, plainSwitches, flags3;
    bool on;
  };
  const Case cases[] = {
      {0, 0, 0, 0, false},
      {kViewOpt2AutoScale, 0, 0, 0, true},
      {0, 0, kPlainDisplayAutoScale, kFlags3AutoScale, false},  // neither kind of project
      {0, kPiPlainDisplay, kPlainDisplayAutoScale, 0, true},
      {0, kPiPlainDisplay, 0, kFlags3AutoScale, false},          // the plain display's switch alone decides
      {0, kPiPanesHeldScale, 0, kFlags3AutoScale, true},
      {0, kPiPanesHeldScale, kPlainDisplayAutoScale, 0, false},
      {kViewOpt2AutoScale, kPiPanesHeldScale, 0, 0, true},
  };
  const uint32_t flags = vip->pi_Flags, flags3 = GetTransportSettings().flags3;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.words2 << " " << c.projectFlags << " " << c.plainSwitches << " " << c.flags3);
    ScopedViewOptions options(vip, ViewOptionWords()[vip->pi_ViewOptionSet], c.words2);
    vip->pi_Flags = flags | c.projectFlags;
    PlainDisplaySwitches() = c.plainSwitches;
    GetTransportSettings().flags3 = c.flags3;
    EXPECT_EQ(IsAutoScaleOn(vip), c.on);
  }
  vip->pi_Flags = flags;
  PlainDisplaySwitches() = 0;
  GetTransportSettings().flags3 = flags3;
  EXPECT_FALSE(IsAutoScaleOn(nullptr));
}

// An object's edges in the wave view of an arrangement: an end short of
// the wave's end is dotted (every second pixel from the object's top
// down) instead of its slope, unless this or the next object says no;
// and a start that crossfades from the object before inverts that
// object's edges once more, so a second drawing gives them back.
TEST_F(ViewLanes, EdgesDotAWaveViewsEarlyEndAndInvertTheCrossfadedObjectBefore) {
  ProjektInfo* src = Wave("edge-src", 4000);
  ASSERT_NE(src, nullptr);
  ProjektInfo* vip = Arrangement("edge-arr", 1, 44100, 8000);
  ASSERT_NE(vip, nullptr);
  PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 0, 0, 4000, false);
  ASSERT_NE(o, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  const ViewMapping m{0, 0, 200, 40, 32767.0f, -32768.0f, 0, 8000};
  const int x = PositionToPixel(&m, 4000) - 1, top = GetObjectTopY(vip, track, &m, o), bottom = GetObjectBottomY(&m);
  struct Case {
    bool waveView;
    uint32_t state;
    bool dotted;
  };
  const uint32_t flags = vip->pi_Flags;
  for (const Case& c : {Case{true, 0, true}, Case{false, 0, false}, Case{true, kObjectNoDottedEnd, false}}) {
    SCOPED_TRACE(testing::Message() << c.waveView << " " << std::hex << c.state);
    vip->pi_Flags = c.waveView ? flags | kPiWaveView : flags;
    o->ple_State = c.state;
    Canvas canvas(210, 50);
    DrawObjectEdges(vip, track, &m, canvas.dc, o, nullptr, nullptr, false, R2_COPYPEN);
    for (int y = top; y <= bottom; ++y) {
      const bool black = ::GetPixel(canvas.dc, x, y) == GetViewColours().dottedLine;
      EXPECT_EQ(black, c.dotted && (y - top) % 2 == 0) << y;
    }
  }
  vip->pi_Flags = flags;
  o->ple_State = 0;
  // The crossfade: the later object starts inside the earlier one.
  PlayListEntry* later = edittest::PlaceObject(vip, src, 0, 3000, 0, 4000, false);
  ASSERT_NE(later, nullptr);
  later->ple_Flags |= kObjectAutoCrossfade;
  o->ple_FadeIn = o->ple_FadeInLen = 1000;  // the earlier object's top line
  track->si_Flags2 |= kTrackFadeSlopes;
  Canvas alone(210, 50), with(210, 50);
  DrawObjectEdges(vip, track, &m, alone.dc, later, nullptr, nullptr, false, R2_COPYPEN);
  DrawObjectEdges(vip, track, &m, with.dc, later, o, nullptr, false, R2_COPYPEN);
  // The earlier object's top line, from its fade-in corner on, inverted
  // from white to black.
  const int fi = PositionToPixel(&m, 1000);
  EXPECT_EQ(::GetPixel(alone.dc, fi + 5, top), 0xFFFFFFu);
  EXPECT_EQ(::GetPixel(with.dc, fi + 5, top), 0x000000u);
  // Those edges inverted once more by hand: both pictures are the same.
  DrawObjectEdges(vip, track, &m, with.dc, o, nullptr, later, false, R2_NOT);
  EXPECT_EQ(with.Hash(), alone.Hash());
  track->si_Flags2 &= ~kTrackFadeSlopes;
}

// The skin's flags and frame colour in the background colours: a flat
// skin gives a gradient its top colour at the bottom, an alternating one
// colours whole lanes by track parity; with a frame colour a selected
// object keeps its own colours.
TEST_F(ViewLanes, TheSkinsFlagsAndFrameColourShapeTheBackgrounds) {
  ProjektInfo* vip = Arrangement("skin-arr", 2, 44100, 1000);
  ASSERT_NE(vip, nullptr);
  const ViewColours& vc = GetViewColours();
  struct LaneCase {
    uint32_t skinFlags;
    int track;
    COLORREF top, bottom;
  };
  for (const LaneCase& c : {LaneCase{0, 0, vc.laneTop, vc.laneBottom}, LaneCase{kViewSkinFlatLanes, 1, vc.laneTop, vc.laneTop},
                            LaneCase{kViewSkinAlternating, 0, vc.laneTop, vc.laneTop},
                            LaneCase{kViewSkinAlternating, 1, vc.laneBottom, vc.laneBottom}}) {
    SCOPED_TRACE(testing::Message() << c.skinFlags << " track " << c.track);
    SetViewSkinFlags(c.skinFlags);
    COLORREF top = 0, bottom = 0;
    GetLaneBackgroundColours(vip, c.track, &top, &bottom);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
  }
  // An object of colour RGB(100, 100, 100): 32 darker at the top, 32 lighter below.
  PlayListEntry o{};
  const COLORREF colour = RGB(100, 100, 100);
  struct ObjectCase {
    uint32_t skinFlags;
    COLORREF frame;
    bool selected;
    COLORREF top, bottom;
  };
  for (const ObjectCase& c : {ObjectCase{0, kSkinColourUnset, false, RGB(68, 68, 68), RGB(132, 132, 132)},
                              ObjectCase{kViewSkinFlatLanes, kSkinColourUnset, false, RGB(68, 68, 68), RGB(68, 68, 68)},
                              ObjectCase{0, kSkinColourUnset, true, vc.selectedObjectTop, vc.selectedObjectBottom},
                              ObjectCase{0, RGB(0, 160, 0), true, RGB(68, 68, 68), RGB(132, 132, 132)},
                              ObjectCase{kViewSkinFlatLanes, kSkinColourUnset, true, vc.selectedObjectTop, vc.selectedObjectTop}}) {
    SCOPED_TRACE(testing::Message() << c.skinFlags << " " << std::hex << c.frame << " " << c.selected);
    SetViewSkinFlags(c.skinFlags);
    SetViewSkinColour(kSkinColourFrame, c.frame);
    o.ple_Flags = c.selected ? kObjectSelected : 0;
    COLORREF top = 0, bottom = 0;
    GetObjectBackgroundColours(&o, colour, &top, &bottom);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
  }
  SetViewSkinFlags(0);
  SetViewSkinColour(kSkinColourFrame, kSkinColourUnset);
}

// The drag outline: inverted twice the lane is as it was; where the
// section's end cuts the fade-out, the outline runs up that edge to the
// slope's height there.
TEST_F(ViewLanes, ADragOutlineDrawnTwiceRestoresEveryPixel) {
  ProjektInfo* src = Signal("outline-src", 4000, 1);
  ProjektInfo* vip = Arrangement("outline-arr", 2, 44100, 4000);
  ASSERT_NE(src, nullptr);
  ASSERT_NE(vip, nullptr);
  PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 0, 0, 2000, false);
  ASSERT_NE(o, nullptr);
  o->ple_FadeIn = 400;
  o->ple_FadeOut = 1000;
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  track->si_Flags2 |= kTrackFadeSlopes;
  Canvas canvas(170, 60);
  // 10 frames a pixel; the section ends at 1500, inside the fade-out.
  ViewMapping m{0, 0, 150, 51, 32767.0f, -32768.0f, 0, 1500};
  DrawLaneObjects(vip, canvas.dc, track, &m);
  const uint64_t before = canvas.Hash();
  COLORREF column[51];
  for (int y = 0; y < 51; ++y) column[y] = ::GetPixel(canvas.dc, 150, y);
  InvertObjectOutlineAt(vip, track, &m, o, canvas.dc);
  EXPECT_NE(canvas.Hash(), before);
  // Which pixels of the section's edge the outline inverted.
  std::string edge;
  for (int y = 0; y < 51; y += 5) edge += ::GetPixel(canvas.dc, 150, y) != column[y] ? '#' : '.';
  // From the bottom (row 50) up to the slope's height half way (row 25).
  EXPECT_EQ(edge, ".....######");
  InvertObjectOutlineAt(vip, track, &m, o, canvas.dc);
  EXPECT_EQ(canvas.Hash(), before);
}

// A fade with a curve shape is outlined along the mix's own curve, column
// by column; an unshaped one on a track of fade slopes as a straight
// slope. The frame's edges follow the same line, and the outline drawn
// twice restores every pixel.
TEST_F(ViewLanes, ShapedFadesFollowTheirCurve) {
  ProjektInfo* src = Signal("curve-src", 4000, 1);
  ProjektInfo* vip = Arrangement("curve-arr", 2, 44100, 4000);
  ASSERT_NE(src, nullptr);
  ASSERT_NE(vip, nullptr);
  PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 0, 0, 3000, false);
  ASSERT_NE(o, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  track->si_Flags2 |= kTrackFadeSlopes;
  o->ple_FadeIn = o->ple_FadeInLen = 1000;
  o->ple_FadeOut = o->ple_FadeOutLen = 1000;
  o->ple_EffEndZeit = o->ple_EndZeit;
  // 10 frames a pixel: the fade-in over x 0..100, the fade-out over 200..300.
  const ViewMapping m{0, 0, 300, 51, 32767.0f, -32768.0f, 0, 3000};
  const int top = GetObjectTopY(vip, track, &m, o), bottom = GetObjectBottomY(&m);
  struct Case {
    int16_t shape;
    int x;       // a column inside a fade
    int64_t at;  // frames into that fade
    bool in;
  };
  for (const Case c : {Case{0, 50, 500, true}, Case{80, 50, 500, true}, Case{-80, 30, 300, true},
                       Case{80, 250, 500, false}, Case{-60, 270, 700, false}}) {
    SCOPED_TRACE(testing::Message() << "shape " << c.shape << (c.in ? " in" : " out"));
    o->ple_FadeShape[c.in ? 0 : 1] = c.shape;
    const double factor = c.shape == 0 ? (c.in ? c.at / 1000.0 : 1.0 - c.at / 1000.0)
                                       : GetFadeCurveFactor(o, 1000, c.at, c.in);
    const int expected = top + static_cast<int>(std::lround((bottom - top) * (1.0 - factor)));
    if (c.shape != 0) {
      // A real curve: well away from the straight slope's row.
      const double straight = c.in ? c.at / 1000.0 : 1.0 - c.at / 1000.0;
      EXPECT_GT(std::fabs((bottom - top) * (factor - straight)), 3.0);
    }
    for (int pass = 0; pass < 2; ++pass) {
      Canvas canvas(310, 60);
      const uint64_t blank = canvas.Hash();
      if (pass == 0) {
        InvertObjectOutlineAt(vip, track, &m, o, canvas.dc);
      } else {
        HPEN pen = ::CreatePen(PS_SOLID, 1, 0x000000);
        HGDIOBJ old = ::SelectObject(canvas.dc, pen);
        DrawObjectEdges(vip, track, &m, canvas.dc, o, nullptr, nullptr, false, R2_COPYPEN);
        ::SelectObject(canvas.dc, old);
        ::DeleteObject(pen);
      }
      int row = -1;
      for (int y = top + 1; y < bottom && row < 0; ++y) row = ::GetPixel(canvas.dc, c.x, y) != 0xFFFFFF ? y : -1;
      EXPECT_NEAR(row, expected, 1) << "pass " << pass;
      if (pass == 0) {
        InvertObjectOutlineAt(vip, track, &m, o, canvas.dc);
        EXPECT_EQ(canvas.Hash(), blank);
      }
    }
    o->ple_FadeShape[0] = o->ple_FadeShape[1] = 0;
  }
}

// An object's waveform is shown at its track's volume, or along the
// track's shown volume envelope, as (value + 0x8000) / 65535 of its full
// height; automatic scaling shows it at full height whatever the volume.
TEST_F(ViewLanes, ObjectWavesFollowTheTrackVolumeAndItsEnvelope) {
  ProjektInfo* src = Wave("gain-src", 4000);
  ASSERT_NE(src, nullptr);
  projecttest::FillMonoWave(src, 4000, [](int64_t i) { return i % 2 ? 20000 : -20000; });
  BuildAllPeaks(src, 0, 4000);
  ProjektInfo* vip = Arrangement("gain-arr", 2, 44100, 4000);
  ASSERT_NE(vip, nullptr);
  ASSERT_NE(edittest::PlaceObject(vip, src, 0, 0, 0, 4000, false), nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  // 20 frames a pixel.
  const ViewMapping m{0, 0, 200, 101, 32767.0f, -32768.0f, 0, 4000};
  auto waveRows = [&](int x) {
    Canvas canvas(210, 110);
    DrawLaneObjects(vip, canvas.dc, track, &m);
    int n = 0;
    for (int y = 0; y < 101; ++y) n += ::GetPixel(canvas.dc, x, y) == GetViewColours().sampleForeground ? 1 : 0;
    return n;
  };
  const int32_t volume = track->si_MixSettings.volume;
  track->si_MixSettings.volume = 32767;
  const int full = waveRows(100);
  ASSERT_GT(full, 40);
  struct Case {
    int32_t volume;
    bool envelope, autoScale;
    int x;
    double gain;
  };
  // The envelope falls from 32767 at 0 to -32768 at 4000.
  const Case cases[] = {
      {0, false, false, 100, 0.5},   {-16384, false, false, 100, 0.25}, {-32768, false, false, 100, 0.0},
      {0, false, true, 100, 1.0},    {32767, true, false, 50, 0.75},    {32767, true, false, 100, 0.5},
      {32767, true, false, 150, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << (c.envelope ? " envelope" : "") << " x " << c.x);
    track->si_MixSettings.volume = c.volume;
    if (c.envelope) {
      track->si_MixFlags |= kTrackEnvelopeBits[kEnvVolume];
      if (GetTrackEnvelope(track, kEnvVolume)->count == 0) {
        ASSERT_NE(AddTrackEnvelopePoint(track, 0, 32767, 0, kEnvVolume, true), nullptr);
        ASSERT_NE(AddTrackEnvelopePoint(track, 4000, -32768, 0, kEnvVolume, true), nullptr);
      }
    }
    const uint32_t words2 = ViewOptionWords2()[vip->pi_ViewOptionSet];
    if (c.autoScale) ViewOptionWords2()[vip->pi_ViewOptionSet] = words2 | kViewOpt2AutoScale;
    const int rows = waveRows(c.x);
    ViewOptionWords2()[vip->pi_ViewOptionSet] = words2;
    if (c.autoScale) {
      EXPECT_GT(rows, full / 2 + 3);  // not halved (the scale grows to the peak)
    } else {
      EXPECT_NEAR(rows, full * c.gain, 3);
    }
    track->si_MixFlags &= ~kTrackEnvelopeBits[kEnvVolume];
  }
  track->si_MixSettings.volume = volume;
}

// The level an effect dialog marks: orange lines 2 px high at +-level
// over the object, the lane above and below them seen through an orange
// fill of alpha 120; with translucent fills turned off in the settings the
// lines alone; a level marked for another object leaves this one bare.
TEST_F(ViewLanes, TheLevelIndicatorDrawsLinesAndTranslucentFills) {
  ProjektInfo* src = Wave("level-src", 4000);
  ASSERT_NE(src, nullptr);
  BuildAllPeaks(src, 0, 4000);
  ProjektInfo* vip = Arrangement("level-arr", 2, 44100, 4000);
  ASSERT_NE(vip, nullptr);
  PlayListEntry* o = edittest::PlaceObject(vip, src, 0, 0, 0, 4000, false);
  ASSERT_NE(o, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  const ViewMapping m{0, 0, 200, 101, 32767.0f, -32768.0f, 0, 4000};
  const int yUpper = ValueToPixelY(&m, 16384.0f), yLower = ValueToPixelY(&m, -16384.0f);
  const int above = yUpper / 2, below = (yLower + 100) / 2, x = 100;
  auto draw = [&](Canvas& c) { DrawLaneObjects(vip, c.dc, track, &m); };
  Canvas bare(210, 110);
  draw(bare);
  auto blend = [](COLORREF under) {
    COLORREF out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const int a = static_cast<int>((under >> shift) & 0xFF), b = static_cast<int>((kLevelIndicatorColour >> shift) & 0xFF);
      out |= static_cast<COLORREF>((b * 120 + a * 135) / 255) << shift;
    }
    return out;
  };
  auto near = [](COLORREF a, COLORREF b) {
    for (int shift = 0; shift <= 16; shift += 8) {
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) return false;
    }
    return true;
  };
  struct Case {
    const PlayListEntry* owner;
    uint32_t flags6;
    bool lines, fills;
  };
  PlayListEntry other{};
  const uint32_t flags6 = GetTransportSettings().flags6;
  for (const Case& c : {Case{nullptr, 0, true, true}, Case{o, 0, true, true}, Case{nullptr, kFlags6NoTranslucentFills, true, false},
                        Case{&other, 0, false, false}}) {
    SCOPED_TRACE(testing::Message() << (c.owner == o ? "own" : c.owner ? "other" : "all") << " " << c.flags6);
    GetTransportSettings().flags6 = c.flags6;
    SetObjectCurveHighlight(vip, c.owner, 16384);
    Canvas canvas(210, 110);
    draw(canvas);
    for (int y : {yUpper, yUpper + 1, yLower, yLower + 1}) {
      const COLORREF at = ::GetPixel(canvas.dc, x, y);
      EXPECT_EQ(at == kLevelIndicatorColour, c.lines) << y;
    }
    for (int y : {above, below}) {
      const COLORREF under = ::GetPixel(bare.dc, x, y), at = ::GetPixel(canvas.dc, x, y);
      EXPECT_TRUE(c.fills ? near(at, blend(under)) : at == under) << y << " " << std::hex << at << " " << under;
    }
    // The fills end where the lines begin and at the lane's last row (100):
    // the rows next to the lines are filled, the rows below the lane not.
    struct Row {
      int y;
      bool filled;
    };
    for (const Row r : {Row{yUpper - 1, true}, Row{yLower + 2, true}, Row{99, true}, Row{101, false}, Row{102, false}}) {
      const COLORREF under = ::GetPixel(bare.dc, x, r.y), at = ::GetPixel(canvas.dc, x, r.y);
      EXPECT_TRUE(c.fills && r.filled ? near(at, blend(under)) : at == under)
          << "row " << r.y << " " << std::hex << at << " " << under;
    }
  }
  SetObjectCurveHighlight(vip, nullptr, 0);
  GetTransportSettings().flags6 = flags6;
  Canvas after(210, 110);
  draw(after);
  EXPECT_EQ(after.Hash(), bare.Hash());
}

// Marker glyphs: chosen by kind, a plain marker's name picking its own
// glyph; punch markers keep theirs whatever their name; drawn in the ruler
// as the skin's element.
TEST_F(ViewLanes, MarkersShowTheGlyphOfTheirKind) {
  struct Case {
    const char* name;
    uint32_t type, flags;
    int element, variant;
    COLORREF colour;
    bool labelled;
  };
  const Case cases[] = {
      {"", 0, 0, kGlyphMarker, 0, 0, false},
      {"Intro", 0, 0, kGlyphMarker, 0, 0, false},
      {"C", 0, 0, kGlyphC, 0, 0, false},
      {"C2", 0, 0, kGlyphMarker, 0, 0, false},
      {"A0 take", 0, 0, kGlyphA, 0, 0, false},
      {"A1", 0, 0, kGlyphA, 1, 0, false},
      {"C", kMarkerPunchIn, 0, kGlyphPunchIn, 0, 0x008000, false},
      {"", kMarkerPunchOut, 0, kGlyphPunchOut, 0, 0x008000, false},
      {"", kMarkerCdTrack, 0, kGlyphCdTrack, 0, 0, true},
      {"C", kMarkerCdOther, 0, kGlyphCdTrack, 0, 0, true},
      {"", kMarkerCdIndex, 0, kGlyphCdIndex, 0, 0, true},
      {"", kMarkerCdPause, 0, kGlyphCdPause, 0, 0xFFFFFF, true},
      {"", 0, 0x1, kGlyphMarker, 0, 0x8000E0, false},
  };
  for (const Case& c : cases) {
    MarkerListEntry k{};
    k.ml_Name = const_cast<char*>(c.name);
    k.ml_TypeBits = c.type;
    k.ml_Flags = c.flags;
    const MarkerGlyph g = ChooseMarkerGlyph(&k);
    EXPECT_EQ(g.element, c.element) << c.name << " " << c.type;
    EXPECT_EQ(g.variant, c.variant) << c.name;
    EXPECT_EQ(g.colour, c.colour) << c.name;
    EXPECT_EQ(g.labelled, c.labelled) << c.name;
  }
  // In the ruler: the glyph's own pixels, from the skin.
  Canvas ruler(200, 30), alone(200, 30);
  ASSERT_NE(RulerWave("glyphs", "C", &ruler), nullptr);
  const RECT strip{0, 0, 200, 24};
  HBRUSH back = ::CreateSolidBrush(0x503C3C);
  ::FillRect(alone.dc, &strip, back);
  ::DeleteObject(back);
  ASSERT_TRUE(DrawSkinElementClipped(kGlyphC, 0, alone.dc, 100, 0, 0, 198));
  const SkinSize size = GetViewSkinPart(kGlyphC);
  ASSERT_GT(size.height, 0);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 100 - size.width / 2; x < 100 - size.width / 2 + size.width; ++x) {
      EXPECT_EQ(::GetPixel(ruler.dc, x, y), ::GetPixel(alone.dc, x, y)) << x << "," << y;
    }
  }
}

// The ruler's plain marker is the arrangement skin's element once the
// chosen skin gives it a picture: its pixels, the key colour leaving the
// ruler as it was; with the skin folder's default again (which has none)
// the built-in glyph comes back.
TEST_F(ViewLanes, TheChosenArrangementSkinDrawsTheMarker) {
  const std::filesystem::path skins = sctrltest::MakeTempFolder("view-skin");
  ASSERT_FALSE(skins.empty());
  std::filesystem::create_directories(skins / "Red");
  constexpr uint32_t kRed = 0xE01010, kKey = 0xFF00FF;
  std::vector<uint32_t> mark(7 * 5, kRed);
  mark[0] = mark[6] = kKey;  // the top corners are left out
  sctrltest::WriteFile(skins / "Red" / "mark.bmp", sctrltest::Bmp24(7, 5, mark));
  // The ruler's tile and the header column's get pictures too: the view
  // keeps their built-in measures.
  sctrltest::WriteFile(skins / "Red" / "vip.ini",
                       "[MARKER_NORMAL]\r\nbitmap0=mark.bmp\r\n[TOP_MARKERTILE]\r\nbitmap0=mark.bmp\r\n"
                       "[TRACKLEFT_TILE]\r\nbitmap0=mark.bmp\r\n");
  SetBitmapsFolder(skins.string() + "/");
  Canvas bare(200, 30), unmarked(200, 30);
  ProjektInfo* p = RulerWave("skinned-marker", "", &bare);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(RulerWave("unmarked", nullptr, &unmarked), nullptr);
  struct Case {
    const char* skin;
    bool skinned;
  } cases[] = {{"Red", true}, {"", false}};
  // The arrangements draw with the skin: each one's window is laid out and
  // painted at once in it; a wave's is not touched.
  ProjektInfo* vip = Arrangement("skinned-arrangement", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    Settings().VIPSkin = c.skin;
    {
      WindowRedraws arrangement(vip), wave(p);
      ReloadArrangementSkin();
      EXPECT_EQ(arrangement.modes, std::vector<int>{0});
      EXPECT_TRUE(wave.modes.empty());
    }
    ASSERT_EQ(GetViewSkinPart(kGlyphMarker).width, c.skinned ? 7 : 9);
    EXPECT_EQ(GetViewSkinPart(kSkinRuler).width, 24);
    EXPECT_EQ(GetViewSkinPart(kSkinTrackHeader).height, 120);
    Canvas ruler(200, 30);
    DrawRulerAndMarkers(p, ruler.dc, 0, RECT{0, 0, 200, 24});
    int red = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 90; x < 110; ++x) red += ::GetPixel(ruler.dc, x, y) == RGB(0xE0, 0x10, 0x10) ? 1 : 0;
    if (!c.skinned) {
      EXPECT_EQ(red, 0);
      for (int x = 90; x < 110; ++x) EXPECT_EQ(::GetPixel(ruler.dc, x, 2), ::GetPixel(bare.dc, x, 2)) << x;
      continue;
    }
    EXPECT_EQ(red, 7 * 5 - 2);
    for (int y = 0; y < 5; ++y) {
      for (int x = 97; x < 104; ++x) {
        const bool key = y == 0 && (x == 97 || x == 103);
        const COLORREF want = key ? ::GetPixel(unmarked.dc, x, y) : RGB(0xE0, 0x10, 0x10);
        EXPECT_EQ(::GetPixel(ruler.dc, x, y), want) << x << "," << y;
      }
    }
  }
  Settings().VIPSkin.clear();
  UnloadArrangeSkin();
  SetBitmapsFolder("");
  std::error_code ec;
  std::filesystem::remove_all(skins, ec);
}

// A named marker's name stands on a light box of its own in the ruler; a
// marker without a name, or a CD track start (which shows its number in
// white), has no box.
TEST_F(ViewLanes, MarkerNamesStandOnALightBoxInTheRuler) {
  struct Case {
    const char* name;
    uint32_t type;
    bool boxed;
  };
  const Case cases[] = {
      {"Intro", 0, true},
      {"", 0, false},
      {"Track", kMarkerCdTrack, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Wave((std::string("boxed-") + c.name + std::to_string(c.type)).c_str(), 10000);
    ASSERT_NE(p, nullptr);
    MarkerListEntry* k = AddNamedMarker(p, c.name, 5000);
    ASSERT_NE(k, nullptr);
    k->ml_TypeBits |= c.type;
    SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
    s->si_Views[0] = ViewMapping{0, 30, 200, 60, 32767.0f, -32768.0f, 0, 10000};
    Canvas ruler(200, 30);
    DrawRulerAndMarkers(p, ruler.dc, 0, RECT{0, 0, 200, 24});
    int box = 0;
    for (int y = 0; y < 24; ++y) {
      for (int x = 100; x < 200; ++x) box += ::GetPixel(ruler.dc, x, y) == RGB(255, 255, 225) ? 1 : 0;
    }
    EXPECT_EQ(box > 20, c.boxed) << box;
  }
}

// The transposed layout: every primitive exchanges x and y; a column of
// one row still fills one pixel.
TEST_F(ViewLanes, TransposedPrimitivesExchangeTheAxes) {
  ProjektInfo* p = Wave("transposed", 100);
  ASSERT_NE(p, nullptr);
  struct Case {
    uint32_t words;
    RECT drawn;  // in the device
  };
  for (const Case& c : {Case{0, RECT{1, 2, 3, 4}}, Case{kViewOptTransposed, RECT{2, 1, 4, 3}}}) {
    ScopedViewOptions options(p, c.words, 0);
    Canvas canvas(10, 10);
    HGDIOBJ pen = ::SelectObject(canvas.dc, ::GetStockObject(BLACK_PEN));
    HGDIOBJ brush = ::SelectObject(canvas.dc, ::GetStockObject(BLACK_BRUSH));
    ViewRectangle(canvas.dc, RECT{1, 2, 3, 4}, p);
    ::SelectObject(canvas.dc, pen);
    ::SelectObject(canvas.dc, brush);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool inside = x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom;
        EXPECT_EQ(::GetPixel(canvas.dc, x, y) == 0, inside) << c.words << " " << x << "," << y;
      }
    }
    Canvas column(10, 10);
    FillViewColumn(column.dc, 5, 7, 7, 0x0000FF, p);
    int red = 0;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) red += ::GetPixel(column.dc, x, y) == 0x0000FF ? 1 : 0;
    }
    EXPECT_EQ(red, 1);
    EXPECT_EQ(::GetPixel(column.dc, c.words ? 7 : 5, c.words ? 5 : 7), 0x0000FFu);
  }
}

// The raised text: the light pass a pixel down and right, the main pass on
// top; the options pick the colours and the passes, and the DC comes back
// as it was.
TEST_F(ViewLanes, FittedTextsDrawTheirPassesInTheChosenColours) {
  struct Case {
    int options;
    COLORREF colour;
    COLORREF main, light;  // -1: that pass is not drawn
  };
  const COLORREF none = static_cast<COLORREF>(-1);
  for (const Case& c : {Case{0, 0x0000C0, 0x0000C0, 0xFFFFFF}, Case{kFitHalfColour, 0x4080C0, 0x204060, 0x80FFFF},
                        Case{kFitLightIsColour, 0x4080C0, 0x204060, 0x4080C0},
                        Case{kFitSwapColours, 0x0000C0, 0xFFFFFF, 0x0000C0}, Case{kFitFirstPassOnly, 0x0000C0, none, 0x0000C0}}) {
    Canvas canvas(120, 40);
    ::SetBkColor(canvas.dc, 0x123456);
    const SIZE size = DrawFittedTextEx(nullptr, canvas.dc, 10, 10, "IIII", 100, 20, c.colour, c.options, none, -1);
    EXPECT_GT(size.cx, 0) << c.options;
    EXPECT_EQ(::GetBkColor(canvas.dc), 0x123456u);
    EXPECT_EQ(::GetBkMode(canvas.dc), OPAQUE) << "the DC's own mode is given back";
    std::map<COLORREF, int> seen;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 120; ++x) ++seen[::GetPixel(canvas.dc, x, y)];
    }
    // The light pass shows where the main pass does not cover it (white on
    // the white canvas is not seen).
    if (c.main != none) {
      EXPECT_GT(seen[c.main], 0) << std::hex << c.options;
    } else {
      EXPECT_EQ(seen.size(), 2u) << "one pass: the canvas and one colour";
    }
    if (c.light != none && c.light != 0xFFFFFF) {
      EXPECT_GT(seen[c.light], 0) << std::hex << c.options;
    }
  }
  // Too narrow for anything but a leading space: nothing, size (0, 0).
  Canvas narrow(60, 30);
  const uint64_t blank = narrow.Hash();
  const SIZE nothing = DrawFittedTextEx(nullptr, narrow.dc, 5, 5, " Wide", 4, 20, 0, 0, static_cast<COLORREF>(-1), -1);
  EXPECT_EQ(nothing.cx, 0);
  EXPECT_EQ(narrow.Hash(), blank);
}

// The text primitives give the DC back as they found it, whatever they
// drew: background mode and colour, raster operation, text colour,
// alignment and font.
TEST_F(ViewLanes, TextsGiveBackEveryStateOfTheDc) {
  HFONT own = ::CreateFont(-11, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  ASSERT_NE(own, nullptr);
  struct Case {
    const char* what;
    int kind;  // 0 DrawFittedTextEx, 1 DrawFittedText, 2 DrawPlainViewText (options: bold)
    int options;
    int maxWidth;
  };
  const Case cases[] = {
      {"two passes", 0, 0, 100},           {"opaque", 0, kFitOpaque, 100},
      {"boxed", 0, kFitBoxed, 100},        {"right", 0, kFitAlignRight, 100},
      {"centred", 0, kFitCentre, 100},     {"first pass", 0, kFitFirstPassOnly, 100},
      {"nothing fits", 0, 0, 2},           {"one pass", 1, 0, 100},
      {"one pass, boxed", 1, kFitBoxCentred, 100}, {"one pass, right", 1, kFitAlignRight, 100},
      {"one pass, cut", 1, kFitEllipsis, 30},  {"one pass, nothing fits", 1, 0, 2},
      {"plain text", 2, 0, 0},             {"plain bold text", 2, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(160, 40);
    ::SetBkMode(canvas.dc, OPAQUE);
    ::SetBkColor(canvas.dc, 0x123456);
    ::SetROP2(canvas.dc, R2_XORPEN);
    ::SetTextColor(canvas.dc, 0x654321);
    ::SetTextAlign(canvas.dc, TA_CENTER | TA_BOTTOM);
    HGDIOBJ before = ::SelectObject(canvas.dc, own);
    if (c.kind == 2) {
      DrawPlainViewText(nullptr, canvas.dc, 60, 20, "Wide text", c.options, 0x0000C0);
    } else if (c.kind == 1) {
      (void)DrawFittedText(nullptr, canvas.dc, 60, 20, "Wide text", c.maxWidth, 16, 0x0000C0, c.options, -1);
    } else {
      (void)DrawFittedTextEx(nullptr, canvas.dc, 60, 20, "Wide text", c.maxWidth, 16, 0x0000C0, c.options, 0x00FF00,
                             -1);
    }
    EXPECT_EQ(::GetBkMode(canvas.dc), OPAQUE);
    EXPECT_EQ(::GetBkColor(canvas.dc), 0x123456u);
    EXPECT_EQ(::GetROP2(canvas.dc), R2_XORPEN);
    EXPECT_EQ(::GetTextColor(canvas.dc), 0x654321u);
    EXPECT_EQ(::GetTextAlign(canvas.dc), static_cast<UINT>(TA_CENTER | TA_BOTTOM));
    EXPECT_EQ(::GetCurrentObject(canvas.dc, OBJ_FONT), reinterpret_cast<HGDIOBJ>(own));
    ::SelectObject(canvas.dc, before);
  }
  ::DeleteObject(own);
}

// Columns and inverted rectangles: the dotted and dashed patterns end below
// their end row, and the inverted view rectangle includes its right and
// bottom edges.
TEST_F(ViewLanes, ColumnPatternsAndInvertedRectanglesCoverTheirPixels) {
  Canvas canvas(4, 24);
  DrawDottedColumn(canvas.dc, 0, 1, 7);
  DrawDashedColumn(canvas.dc, 2, 0, 19);
  std::string dotted, dashed;
  for (int y = 0; y < 24; ++y) {
    dotted += ::GetPixel(canvas.dc, 0, y) == 0 ? '#' : '.';
    dashed += ::GetPixel(canvas.dc, 2, y) == 0 ? '#' : '.';
  }
  EXPECT_EQ(dotted, ".#.#.#..................");
  EXPECT_EQ(dashed, "####....####....###.....");

  ProjektInfo* p = Wave("invert-marks", 1000);
  ASSERT_NE(p, nullptr);
  Canvas marks(10, 10);
  // Without a window nothing is inverted, also with a DC.
  InvertViewRect(p, 2, 2, 4, 5, marks.dc);
  EXPECT_EQ(::GetPixel(marks.dc, 3, 3), 0xFFFFFFu);
}

// The peak scanners read the sample's own values (8-bit signed bytes, float
// as stored) and only widen the pair their caller set: one channel of a
// stereo wave from the cursor's channel on, both channels, an odd count
// rounded up to whole frames, a mono wave value by value, and a long scan
// across the sample's blocks.
TEST_F(ViewLanes, PeakScannersWidenTheRunningPairByTheValuesOfTheirWidth) {
  using Scanner = void (*)(VPointer*, int64_t, bool, float*, float*);
  struct Case {
    const char* what;
    int bits;
    int channels;
    int64_t start;  // the cursor's first value
    int64_t count;
    bool oneChannel;
    float seedMin, seedMax;
    float wantMin, wantMax;
  };
  // Frames 0..3 of the stereo waves: (10, -3) (-7, 20) (4, 5) (30, -40); a
  // mono wave holds the left values only. Floats are the values / 64.
  const Case cases[] = {
      {"8-bit left", 8, 2, 0, 6, true, 0, 0, -7, 10},
      {"8-bit right", 8, 2, 1, 6, true, 0, 0, -3, 20},
      {"8-bit both", 8, 2, 0, 6, false, 0, 0, -7, 20},
      {"8-bit odd count takes a whole frame", 8, 2, 0, 7, false, 0, 0, -40, 30},
      {"16-bit seed kept", 16, 2, 0, 4, false, -100, 100, -100, 100},
      {"16-bit both from frame 2", 16, 2, 4, 4, false, 1, 1, -40, 30},
      {"float left", 32, 2, 0, 8, true, 0, 0, -7.0f / 64, 30.0f / 64},
      {"float both", 32, 2, 0, 8, false, 0, 0, -40.0f / 64, 30.0f / 64},
      {"8-bit mono", 8, 1, 0, 3, true, 0, 0, -7, 10},
      {"16-bit mono from frame 1", 16, 1, 1, 2, false, 0, 0, -7, 4},
  };
  const int left[] = {10, -7, 4, 30}, right[] = {-3, 20, 5, -40};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = Wave(c.what, 4, 44100, c.bits, kSiRam | (c.channels == 2 ? kSiStereo : 0), c.channels);
    ASSERT_NE(p, nullptr);
    SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
    BlockEntry* b = FindBlockForSample(s, 0);
    ASSERT_NE(b, nullptr);
    for (int f = 0; f < 4; ++f) {
      for (int ch = 0; ch < c.channels; ++ch) {
        const int v = ch == 0 ? left[f] : right[f];
        uint8_t* at = b->be_Memory + static_cast<int64_t>(f * c.channels + ch) * s->si_Width;
        if (c.bits == 8) {
          const auto x = static_cast<int8_t>(v);
          std::memcpy(at, &x, 1);
        } else if (c.bits == 16) {
          const auto x = static_cast<int16_t>(v);
          std::memcpy(at, &x, 2);
        } else {
          const float x = static_cast<float>(v) / 64;
          std::memcpy(at, &x, 4);
        }
      }
    }
    const Scanner scan = c.bits == 8 ? &ScanPeaks8 : c.bits == 16 ? &ScanPeaks16 : &ScanPeaksFloat;
    VPointer* vp = CreateVPointer(s, c.start, 0, s->si_Width, __FILE__, __LINE__, 1);
    ASSERT_NE(vp, nullptr);
    float mn = c.seedMin, mx = c.seedMax;
    scan(vp, c.count, c.oneChannel, &mn, &mx);
    FreeVPointer(vp, __FILE__, __LINE__);
    EXPECT_FLOAT_EQ(mn, c.wantMin);
    EXPECT_FLOAT_EQ(mx, c.wantMax);
  }
  // Across the blocks of a long stereo wave: the extremes sit on both
  // sides of the first block's end, the right channel's beyond them.
  const int64_t frames = 300000;
  ProjektInfo* p = Wave("long", frames, 44100, 16, kSiRam | kSiStereo, 2);
  ASSERT_NE(p, nullptr);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  const int64_t edge = FindBlockForSample(s, 0)->be_EndSample;
  ASSERT_LT(edge + 2, 2 * frames);
  const auto put = [&](int64_t index, int16_t v) {
    BlockEntry* b = FindBlockForSample(s, index);
    ASSERT_NE(b, nullptr);
    std::memcpy(b->be_Memory + 2 * (index - b->be_FirstSample), &v, 2);
  };
  const int64_t lastLeft = (edge - 1) & ~int64_t{1}, firstLeft = (edge + 1) & ~int64_t{1};
  put(lastLeft, -1234);
  put(firstLeft, 2345);
  put(firstLeft + 1, 32000);
  VPointer* vp = CreateVPointer(s, 0, 0, 2, __FILE__, __LINE__, 1);
  ASSERT_NE(vp, nullptr);
  float mn = 0, mx = 0;
  ScanPeaks16(vp, 2 * frames, true, &mn, &mx);
  FreeVPointer(vp, __FILE__, __LINE__);
  EXPECT_EQ(mn, -1234);
  EXPECT_EQ(mx, 2345);
}


// With the colour waveform on, a lane whose sample has no colour data yet
// has it made once the paint is over (no busy box inside a paint), and then
// paints every column in the colour of its sound rather than the wave's
// colour; switched off, the wave's colour comes back.
TEST_F(ViewLanes, AColourWaveformLaneMakesItsDataAndPaintsItsColumnsInIt) {
  ProjektInfo* p = Signal("colours", 44100, 1);
  ASSERT_NE(p, nullptr);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  const COLORREF wave = 0xFF8081;
  struct Seen {
    int wave = 0, first = 0;
  };
  const auto draw = [&](COLORREF firstColour) {
    Canvas canvas(320, 90);
    ViewMapping m{10, 5, 300, 80, 32767.0f, -32768.0f, 0, 6000};
    LaneDrawContext q;
    q.sample = s;
    q.mapping = &m;
    q.waveColour = wave;
    q.backColour = 0xC1C1C1;
    q.gradientTop = q.gradientBottom = 0xC1C1C1;
    DrawLaneContents(canvas.dc, p, q);
    Seen seen;
    for (int y = 5; y < 85; ++y) {
      for (int x = 10; x < 310; ++x) {
        const COLORREF c = ::GetPixel(canvas.dc, x, y);
        seen.wave += c == wave ? 1 : 0;
        seen.first += c == firstColour ? 1 : 0;
      }
    }
    return seen;
  };
  ASSERT_FALSE(IsColourWaveformOn());
  FreeColourData(s);
  ToggleColourWaveformDisplay(nullptr);
  ASSERT_TRUE(IsColourWaveformOn());
  const Seen before = draw(0);
  EXPECT_EQ(GetSampleColourData(s), nullptr) << "made inside the paint";
  EXPECT_GT(before.wave, 0);
  ui::testing::Pump();
  const SampleColourData* d = GetSampleColourData(s);
  ASSERT_NE(d, nullptr);
  ASSERT_GE(d->colours.size(), 3u);
  ASSERT_NE(d->colours[0], wave);
  const Seen on = draw(d->colours[0]);
  ToggleColourWaveformDisplay(nullptr);
  ASSERT_FALSE(IsColourWaveformOn());
  EXPECT_EQ(on.wave, 0);
  EXPECT_GT(on.first, 0);
  const Seen colouredAgain = [&] {
    ToggleColourWaveformDisplay(nullptr);
    const Seen seen = draw(d->colours[0]);
    ToggleColourWaveformDisplay(nullptr);
    return seen;
  }();
  EXPECT_GT(colouredAgain.first, 0);
  EXPECT_EQ(colouredAgain.wave, 0);
  const Seen off = draw(d->colours[0]);
  EXPECT_GT(off.wave, 0);
  EXPECT_EQ(off.first, 0);
  FreeColourData(s);
}

// Threads writing two samples feed their colour data (growing and dropping
// it) while the view paints one of them: the paint reads a copy, never the
// arrays the feed reallocates under it.
TEST_F(ViewLanes, AColourLanePaintsWhileThreadsFeedTheSamplesItShows) {
  ProjektInfo* p = Signal("painted", 44100, 1);
  ProjektInfo* other = Signal("written", 44100, 1);
  ASSERT_TRUE(p && other);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  SampleInfo* s2 = ListFirstAs<SampleInfo>(&other->pi_Samples);
  ASSERT_FALSE(IsColourWaveformOn());
  ToggleColourWaveformDisplay(nullptr);
  ASSERT_TRUE(ComputeColourData(nullptr, s));
  std::vector<int16_t> block(2205);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>(8000.0 * std::sin(0.05 * i));
  std::atomic<bool> stop{false};
  const auto writer = [&](SampleInfo* target) {
    int64_t start = 0;
    for (int round = 0; !stop.load(); ++round) {
      // Each block lands past the array's end, so the array grows.
      start += 2205 * 300;
      FeedColourBlock(target, block.data(), start, 2205);
      if (round % 16 == 15) {
        FreeColourData(target);
        start = 0;
      }
    }
  };
  std::thread one(writer, s), two(writer, s2);
  int painted = 0;
  for (int i = 0; i < 60; ++i) {
    Canvas canvas(320, 90);
    ViewMapping m{10, 5, 300, 80, 32767.0f, -32768.0f, 0, 6000};
    LaneDrawContext q;
    q.sample = s;
    q.mapping = &m;
    q.waveColour = 0xFF8081;
    q.backColour = 0xC1C1C1;
    q.gradientTop = q.gradientBottom = 0xC1C1C1;
    DrawLaneContents(canvas.dc, p, q);
    for (int x = 10; x < 310; x += 7) painted += ::GetPixel(canvas.dc, x, 45) != 0xC1C1C1 ? 1 : 0;
  }
  stop = true;
  one.join();
  two.join();
  EXPECT_GT(painted, 0) << "the lane painted nothing";
  ToggleColourWaveformDisplay(nullptr);
  ui::testing::Pump();
  FreeColourData(s);
  FreeColourData(s2);
}
// An object's frame at the bounds that decide its edges, one sample a
// pixel: the left edge only where the object starts inside the section
// (at its first sample included); a start crossfaded from an object that
// overlaps it by a sample gets the 2-px crossfade edge, one that only
// touches it none; a recorded object's end is red while it lies in the
// section (at its end included) and no object starts inside it.
TEST_F(ViewLanes, TheFramesEdgesFollowTheirBoundsToTheSample) {
  ProjektInfo* p = Wave("frame-bounds", 10000);
  ASSERT_NE(p, nullptr);
  const ScopedViewOptions options(p, kViewOptCrossfadeEdges, 0);
  const ViewMapping m{10, 10, 100, 40, 32767.0f, -32768.0f, 1000, 1100};
  constexpr COLORREF kPaper = 0x808080;
  struct Case {
    const char* what;
    int64_t a, b;
    int64_t previousEnd;  // -1: no previous object
    int64_t nextStart;    // -1: no next object
    bool recording;
    bool leftEdge, crossfadeEdge, redEnd;
  };
  const Case cases[] = {
      {"starting at the section's start", 1000, 1050, -1, -1, false, true, false, false},
      {"starting a sample before it", 999, 1050, -1, -1, false, false, false, false},
      {"crossfaded by a sample", 1000, 1050, 1001, -1, false, true, true, false},
      {"touching the object before", 1000, 1050, 1000, -1, false, true, false, false},
      {"recorded, ending before the section's end", 1020, 1099, -1, -1, true, true, false, true},
      {"recorded, ending at the section's end", 1020, 1100, -1, -1, true, true, false, true},
      {"recorded, ending a sample past the section", 1020, 1101, -1, -1, true, true, false, false},
      {"recorded, the next object at its end", 1020, 1099, -1, 1099, true, true, false, true},
      {"recorded, the next object a sample inside it", 1020, 1099, -1, 1098, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(120, 60);
    const RECT all{0, 0, canvas.width, canvas.height};
    HBRUSH paper = ::CreateSolidBrush(kPaper);
    ::FillRect(canvas.dc, &all, paper);
    ::DeleteObject(paper);
    PlayListEntry o{};
    o.ple_StartZeit = c.a;
    o.ple_EndZeit = c.b;
    o.ple_Gain = 65536;
    PlayListEntry previous{}, next{};
    previous.ple_StartZeit = 0;
    previous.ple_EndZeit = c.previousEnd;
    next.ple_StartZeit = c.nextStart;
    next.ple_EndZeit = c.nextStart + 100;
    if (c.previousEnd >= 0) o.ple_State |= kObjStateStartCrossfaded;
    if (c.recording) o.ple_State |= kObjectRecording;
    const int top = m.vm_Y0 + 5;
    DrawObjectFrame(p, nullptr, &m, &o, canvas.dc, c.a, c.b, 0, top, c.previousEnd >= 0 ? &previous : nullptr,
                    c.nextStart >= 0 ? &next : nullptr);
    const int x1 = PositionToPixel(&m, c.a), x2 = PositionToPixel(&m, c.b) - 1, middle = m.vm_Y0 + 20;
    ASSERT_GE(x1, 0);
    const COLORREF left = ::GetPixel(canvas.dc, x1, middle), beside = ::GetPixel(canvas.dc, x1 + 1, middle);
    EXPECT_EQ(left != kPaper, c.leftEdge) << std::hex << left;
    EXPECT_EQ(left == 0xFFFFFF || left == kPaper, !c.crossfadeEdge) << std::hex << left;
    EXPECT_EQ(beside == GetViewColours().crossfadeEdge, c.crossfadeEdge) << std::hex << beside;
    EXPECT_EQ(::GetPixel(canvas.dc, x2, middle), c.redEnd ? kObjectRecordEdge : COLORREF{0}) << "the right edge";
  }
}

// The columns and rows a range inverts in one lane (x 10 .. 210, 20 px
// high from y 5, showing 1000 .. 5000 at 20 samples a pixel), for each
// edge of the section, the span of tracks and the lane's height.
TEST_F(ViewLanes, ARangeInvertsItsColumnsInsideTheSectionAndItsTracks) {
  ProjektInfo* arr = Arrangement("range-lane", 2, 44100, 40000);
  ProjektInfo* wave = Wave("range-lane-wave", 40000);
  ASSERT_NE(arr, nullptr);
  ASSERT_NE(wave, nullptr);
  struct Case {
    const char* what;
    bool arrangement;
    int64_t left, right;
    int track;   // the range spans tracks 1 and 2
    int height;  // the lane's
    int from, to;  // the inverted columns [from, to); none when equal
  };
  const Case cases[] = {
      {"inside", true, 2000, 3000, 1, 20, 60, 110},
      {"the ends the other way round", true, 3000, 2000, 1, 20, 60, 110},
      {"ending on the first sample shown", true, 500, 1000, 1, 20, 10, 11},
      {"ending a sample before it", true, 500, 999, 1, 20, 0, 0},
      {"starting on the last sample shown", true, 5000, 6000, 1, 20, 210, 211},
      {"starting a sample after it", true, 5001, 6000, 1, 20, 0, 0},
      {"starting before 0", true, -1, 3000, 1, 20, 0, 0},
      {"starting at 0", true, 0, 3000, 1, 20, 10, 110},
      {"the span's last track", true, 2000, 3000, 2, 20, 60, 110},
      {"the track before the span", true, 2000, 3000, 0, 20, 0, 0},
      {"the track after the span", true, 2000, 3000, 3, 20, 0, 0},
      {"a wave has no tracks to span", false, 2000, 3000, 0, 20, 60, 110},
      {"a cursor", true, 3000, 3000, 0, 20, 110, 111},
      {"a cursor on the first sample shown", true, 1000, 1000, 1, 20, 10, 11},
      {"a cursor on the last sample shown", true, 5000, 5000, 1, 20, 210, 211},
      {"a cursor a sample after it", true, 5001, 5001, 1, 20, 0, 0},
      {"a lane of 3 px", true, 2000, 3000, 1, 3, 60, 110},
      {"a lane of 2 px", true, 2000, 3000, 1, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ViewMapping lane{10, 5, 200, c.height, 32767.0f, -32768.0f, 1000, 5000};
    RangeInfo r{};
    r.ri_Left = c.left;
    r.ri_Right = c.right;
    r.ri_StartChannel = 1;
    r.ri_EndChannel = 2;
    Canvas canvas(300, 40);
    InvertRangeInLane(c.arrangement ? arr : wave, c.track, &lane, r, canvas.dc);
    int from = 0, to = 0, rows = 0;
    for (int x = 0; x < 300; ++x) {
      if (::GetPixel(canvas.dc, x, 5) != 0x000000) continue;
      if (to == 0) from = x;
      to = x + 1;
    }
    for (int y = 0; y < 40; ++y) rows += ::GetPixel(canvas.dc, std::max(from, 0), y) == 0x000000 ? 1 : 0;
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
    EXPECT_EQ(rows, c.from == c.to ? 0 : c.height);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// One colour column: its place in the track's data at each data level
// (overview positions count 128 frames, its overview's 16384, a two-channel
// track's values two a frame), its own colour in an interval's first
// third, blended in the middle one, the next after; an override in place
// of all; the fill exactly x, yTop..yBottom.
TEST_F(ViewLanes, AColourColumnTakesTheColourOfItsPlaceInTheTracksData) {
  ProjektInfo* mono = Signal("cc-mono", 400000, 1);
  ProjektInfo* stereo = Signal("cc-stereo", 44100, 2);
  ASSERT_TRUE(mono && stereo);
  SampleInfo* m = ListFirstAs<SampleInfo>(&mono->pi_Samples);
  SampleInfo* s = ListFirstAs<SampleInfo>(&stereo->pi_Samples);
  ASSERT_TRUE(m->si_Peak != nullptr && m->si_Peak->si_Peak != nullptr);
  // Ten entries of 2205 frames (50 ms at 44.1 kHz), as a chunk stores them.
  const uint32_t entries[10] = {0x112233, 0x000000, 0x0000FF, 0x00AA03, 0x00AA04,
                                0x00AA05, 0x00AA06, 0x445566, 0x00AA08, 0x00AA09};
  std::vector<uint8_t> chunk;
  const auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  for (ProjektInfo* p : {mono, stereo}) {
    chunk.clear();
    put(0);
    put(50);
    put(10);
    for (uint32_t e : entries) put(e);
    ASSERT_TRUE(ReadColourChunk(p, chunk.data(), chunk.size()));
  }
  ASSERT_FALSE(IsColourWaveformOn());
  ToggleColourWaveformDisplay(nullptr);
  ASSERT_TRUE(IsColourWaveformOn());
  struct Case {
    const char* name;
    ProjektInfo* project;
    const SampleInfo* sample;
    int64_t position;
    COLORREF override;
    COLORREF want;
  };
  const Case cases[] = {
      {"first third keeps its own colour", mono, m, 100, 0xFFFFFFFF, 0x112233},
      {"middle third blends into the next", mono, m, 2205 + 1102, 0xFFFFFFFF, 0x00007F},
      {"last third takes the next", mono, m, 2205 + 1500, 0xFFFFFFFF, 0x0000FF},
      {"past the data: black", mono, m, 2205 * 20, 0xFFFFFFFF, 0x000000},
      {"two values a frame", stereo, s, 2 * (2205 + 1102) + 1, 0xFFFFFFFF, 0x00007F},
      {"overview positions count 128 frames", mono, m->si_Peak, 40, 0xFFFFFFFF, 0x0000FF},
      {"its overview's 16384", mono, m->si_Peak->si_Peak, 1, 0xFFFFFFFF, 0x445566},
      {"an override replaces the colour", mono, m, 100, 0x00C0C0, 0x00C0C0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SampleInfo* track = ListFirstAs<SampleInfo>(&c.project->pi_Samples);
    Canvas canvas(12, 12);
    ASSERT_TRUE(DrawColourColumn(c.project, c.sample, track, 5, 2, 6, c.position, canvas.dc, c.override));
    EXPECT_EQ(::GetPixel(canvas.dc, 5, 2), c.want);
    EXPECT_EQ(::GetPixel(canvas.dc, 5, 6), c.want);
    for (const POINT& outside : {POINT{5, 1}, POINT{5, 7}, POINT{4, 4}, POINT{6, 4}}) {
      EXPECT_EQ(::GetPixel(canvas.dc, outside.x, outside.y), 0xFFFFFFu) << outside.x << "," << outside.y;
    }
  }
  // A wave of two whole intervals: its third entry holds no audio, so the
  // end keeps the last colour rather than blending into the foreground.
  {
    ProjektInfo* two = Signal("cc-two", 4410, 1);
    ASSERT_NE(two, nullptr);
    chunk.clear();
    for (uint32_t v : {0u, 50u, 3u, 0x112233u, 0x00AA00u, static_cast<uint32_t>(GetViewColours().sampleForeground)}) {
      put(v);
    }
    ASSERT_TRUE(ReadColourChunk(two, chunk.data(), chunk.size()));
    SampleInfo* t = ListFirstAs<SampleInfo>(&two->pi_Samples);
    Canvas canvas(12, 12);
    ASSERT_TRUE(DrawColourColumn(two, t, t, 5, 2, 6, 2205 + 1800, canvas.dc, 0xFFFFFFFF));
    EXPECT_EQ(::GetPixel(canvas.dc, 5, 4), 0x00AA00u);
    FreeColourData(t);
  }
  // Without a track the project's first sample serves.
  {
    Canvas canvas(12, 12);
    ASSERT_TRUE(DrawColourColumn(mono, m, nullptr, 5, 2, 6, 100, canvas.dc, 0xFFFFFFFF));
    EXPECT_EQ(::GetPixel(canvas.dc, 5, 4), 0x112233u);
  }
  // A lane drawn from the overview puts its columns where their frames
  // lie: column 3 of 300 over 400000 frames covers frame 3987, the last
  // third of entry 1, so it shows entry 2.
  {
    Canvas canvas(320, 90);
    ViewMapping map{10, 5, 300, 80, 32767.0f, -32768.0f, 0, 400000};
    LaneDrawContext q;
    q.sample = m;
    q.mapping = &map;
    q.waveColour = 0xFF8081;
    q.backColour = 0xC1C1C1;
    q.gradientTop = q.gradientBottom = 0xC1C1C1;
    ASSERT_EQ(LaneDataLevel(m, 400000, 300), 1);
    DrawLaneContents(canvas.dc, mono, q);
    int blue = 0;
    for (int y = 5; y < 85; ++y) blue += ::GetPixel(canvas.dc, 13, y) == 0x0000FF ? 1 : 0;
    EXPECT_GT(blue, 0);
  }
  // A track without data paints nothing now; it gets its data after the
  // paint, but not while the reader's abort question is open.
  FreeColourData(m);
  {
    Canvas canvas(12, 12);
    AbortQuestionOpen.store(1);
    EXPECT_FALSE(DrawColourColumn(mono, m, m, 5, 2, 6, 100, canvas.dc, 0xFFFFFFFF));
    AbortQuestionOpen.store(0);
    ui::testing::Pump();
    EXPECT_EQ(GetSampleColourData(m), nullptr) << "asked while the abort question was open";
    EXPECT_FALSE(DrawColourColumn(mono, m, m, 5, 2, 6, 100, canvas.dc, 0xFFFFFFFF));
    EXPECT_EQ(::GetPixel(canvas.dc, 5, 4), 0xFFFFFFu);
    ui::testing::Pump();
    EXPECT_NE(GetSampleColourData(m), nullptr);
  }
  // Switched off: nothing, even with data and an override.
  ToggleColourWaveformDisplay(nullptr);
  ASSERT_FALSE(IsColourWaveformOn());
  Canvas canvas(12, 12);
  EXPECT_FALSE(DrawColourColumn(stereo, s, s, 5, 2, 6, 100, canvas.dc, 0x00C0C0));
  EXPECT_EQ(::GetPixel(canvas.dc, 5, 4), 0xFFFFFFu);
  FreeColourData(m);
  FreeColourData(s);
}

}  // namespace
// The CD track names on the first lane: each on its light bar from two
// pixels right of its marker, 20 rows below the lane's top (one higher with
// track separators), the bar ending a pixel before the next track start of
// its kind (punch markers count apart), else at the section's end; a
// marker without a name, or outside the section, draws nothing.
TEST_F(ViewLanes, CdTrackNamesStandOnBarsUpToTheNextTrackOfTheirKind) {
  ProjektInfo* arr = Arrangement("cd-names", 1, 44100, 40000);
  ASSERT_NE(arr, nullptr);
  const std::string longName(60, 'W');
  MarkerListEntry* one = AddCdMarker(arr, 10000, 0, longName.c_str());
  MarkerListEntry* two = AddCdMarker(arr, 20000, 0, longName.c_str());
  MarkerListEntry* punched = AddCdMarker(arr, 30000, 0, longName.c_str());
  MarkerListEntry* unnamed = AddCdMarker(arr, 35000, 0, "");
  MarkerListEntry* outside = AddCdMarker(arr, 39000, 0, longName.c_str());
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  ASSERT_NE(punched, nullptr);
  ASSERT_NE(unnamed, nullptr);
  ASSERT_NE(outside, nullptr);
  punched->ml_TypeBits |= kMarkerPunchIn;
  const ViewMapping m{0, 30, 400, 60, 32767.0f, -32768.0f, 0, 38000};
  const int x1 = PositionToPixel(&m, 10000), x2 = PositionToPixel(&m, 20000), x3 = PositionToPixel(&m, 30000);
  const int end = m.vm_X0 + m.vm_Width;
  ASSERT_LT(x1, x2);
  ASSERT_LT(x2, x3);
  for (const bool separators : {false, true}) {
    SCOPED_TRACE(separators ? "with separators" : "without");
    ScopedViewOptions options(arr, separators ? kViewOptTrackSeparators : 0, 0);
    Canvas canvas(420, 120);
    DrawCdNameBar(arr, canvas.dc, &m);
    const int barTop = m.vm_Y0 + 20 - (separators ? 1 : 0);
    // The bars' first row: the runs of the bar's colour along it.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < 420; ++x) {
      const bool bar = ::GetPixel(canvas.dc, x, barTop) == kCdNameBarColour;
      if (bar && (runs.empty() || runs.back().second != x)) {
        runs.emplace_back(x, x + 1);
      } else if (bar) {
        runs.back().second = x + 1;
      }
      EXPECT_NE(::GetPixel(canvas.dc, x, barTop - 1), kCdNameBarColour) << "nothing above the bar, x " << x;
    }
    // The second bar runs on under the third (a punch marker's), to the end.
    const std::vector<std::pair<int, int>> want{{x1 + 2, x2 - 1}, {x2 + 2, end}};
    EXPECT_EQ(runs, want);
  }
}

// An empty lane says "EMPTY" in red with the fitted text at half the lane's
// width less 16 and half its height less 2, no wider than the lane: the
// very pixels the primitive draws there, in lanes of several places and
// sizes (a narrow one cuts the word). An overview's lane, being drawn for
// its sample, says nothing of its own.
TEST_F(ViewLanes, AnEmptyLaneSaysSoInRedNearItsMiddle) {
  ProjektInfo* arr = Arrangement("empty-arr", 1, 44100, 1000);
  ProjektInfo* silent = Arrangement("empty-len", 1, 44100, 0);
  ASSERT_NE(arr, nullptr);
  ASSERT_NE(silent, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&silent->pi_Samples);
  ASSERT_NE(track, nullptr);
  struct Case {
    const char* what;
    ProjektInfo* project;
    SampleInfo* sample;
    int x, y, width, height;
  };
  const Case cases[] = {
      {"no sample, at the origin", arr, nullptr, 0, 0, 200, 60},
      {"no sample, moved and odd", arr, nullptr, 37, 11, 121, 45},
      {"a track, no length", silent, track, 9, 23, 150, 31},
      {"narrower than the word", arr, nullptr, 60, 40, 24, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedViewOptions options(c.project, 0, 0);
    ViewMapping m{c.x, c.y, c.width, c.height, 32767.0f, -32768.0f, 0, 1000};
    LaneDrawContext q;
    q.sample = c.sample;
    q.mapping = &m;
    q.backColour = static_cast<COLORREF>(-1);
    Canvas lane(260, 120), expected(260, 120);
    DrawLaneContents(lane.dc, c.project, q);
    DrawFittedText(c.project, expected.dc, c.x + c.width / 2 - 16, c.y + c.height / 2 - 2, "EMPTY", c.width, 0,
                   RGB(255, 0, 0), 0, -1);
    EXPECT_NE(expected.Hash(), Canvas(260, 120).Hash()) << "the word shows";
    EXPECT_EQ(lane.Hash(), expected.Hash());
    // Every mark it made is red and starts at the place.
    int left = 260, top = 120;
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 260; ++x) {
        const COLORREF p = ::GetPixel(lane.dc, x, y);
        if (p == 0xFFFFFF) continue;
        ASSERT_EQ(p, RGB(255, 0, 0)) << x << "," << y;
        left = std::min(left, x), top = std::min(top, y);
      }
    }
    EXPECT_GE(left, c.x + c.width / 2 - 16);
    EXPECT_GE(top, c.y + c.height / 2 - 2);
  }
  // An overview of no length: nothing.
  SampleInfo overview{};
  overview.si_Level = 1;
  ViewMapping m{0, 0, 200, 60, 32767.0f, -32768.0f, 0, 1000};
  LaneDrawContext q;
  q.sample = &overview;
  q.mapping = &m;
  q.backColour = static_cast<COLORREF>(-1);
  Canvas lane(260, 120);
  DrawLaneContents(lane.dc, arr, q);
  EXPECT_EQ(lane.Hash(), Canvas(260, 120).Hash());
}

}  // namespace rx
