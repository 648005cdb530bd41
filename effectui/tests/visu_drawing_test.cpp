// What the analyser windows draw, in their dialogs, from blocks fed as the
// playback feeds a file's output: one table of small plots (200 x 120
// unless a case needs another size), each checked at known rectangles of
// the window's picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "effects/compute/playback_visualisation.h"
#include "effectui/analysers/visu_dlg.h"
#include "effectui/analysers/visu_fft_params_dlg.h"
#include "effectui/services/visualisation_target.h"
#include "effectui/services/visualisation_windows.h"
#include "effectui/visual/core/visu_bit_analyser.h"
#include "effectui/visual/core/visu_feed.h"
#include "effectui/visual/core/visu_stereo_analysers.h"
#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/core/visu_palettes.h"
#include "effectui/visual/core/visu_window_list.h"
#include "effectui/visual/visu_window.h"
#include "engine/core/records.h"
#include "engine/playback/output_units.h"
#include "engine/project/project_io.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/base/profile_ini.h"
#include "platform/ui/dlg/cdialog.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// A file's playback: blocks of interleaved samples in the unit's format.
struct Playback {
  std::unique_ptr<ProjektInfo> project = std::make_unique<ProjektInfo>();
  AudioOutUnit unit;
  explicit Playback(int channels) {
    project->pi_Kind = kProjektWave;
    unit.project = project.get();
    unit.framesPerBuffer = 4096;
    unit.channels = channels;
  }
  // `frames` frames of value(frame, channel) as 32-bit floats.
  int Float(int frames, const std::function<float(int, int)>& value) {
    std::vector<float> block(static_cast<size_t>(frames) * unit.channels);
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < unit.channels; ++c) block[static_cast<size_t>(i) * unit.channels + c] = value(i, c);
    return FeedVisualisation(&unit, block.data(), frames, -1, 0, 0, 0, kVisuFormatFloat, nullptr);
  }
  int Int16(int frames, const std::function<int16_t(int, int)>& value) {
    std::vector<int16_t> block(static_cast<size_t>(frames) * unit.channels);
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < unit.channels; ++c) block[static_cast<size_t>(i) * unit.channels + c] = value(i, c);
    return FeedVisualisation(&unit, reinterpret_cast<const float*>(block.data()), frames, -1, 0, 0, 0,
                             kVisuFormatInt16, nullptr);
  }
};

// Sizes the window's dialog so that its plot (after the kind's own
// margins) is w x h.
void SizePlotArea(VisuWindow* window, int w, int h) {
  HWND d = window->GetSafeHwnd();
  for (int pass = 0; pass < 2; ++pass) {
    RECT outer{};
    ::GetWindowRect(d, &outer);
    const RECT p = window->PlotRect();
    const int extraW = (outer.right - outer.left) - (p.right - p.left);
    const int extraH = (outer.bottom - outer.top) - (p.bottom - p.top);
    ::SetWindowPos(d, nullptr, 100, 100, w + extraW, h + extraH, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Pixels of `colour` inside a rectangle of the window's picture.
int Count(const VisuWindow* w, RECT r, COLORREF colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += w->PixelAt(x, y) == colour ? 1 : 0;
  return n;
}

struct Opened {
  VisuWindow* window = nullptr;
  ~Opened() { delete window; }
};

// A playback window of the kind's built-in defaults over a stereo ring, its
// plot w x h.
bool OpenStereoWindow(Opened& o, int32_t kind, int w, int h, const std::function<void(VisuSettings&)>& set = {}) {
  VisuSettings s;
  if (!SetVisualisationDefaults(s, kind, kVisModePlayback | kVisDefaultsBuiltInOnly)) return false;
  if (set) set(s);
  (void)PlaybackVisuGroup().SetRingFormat(kVisuMinRingFrames, 2);
  o.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
  if (o.window == nullptr) return false;
  SizePlotArea(o.window, w, h);
  return true;
}

TEST(VisuDrawing, PlotsOfEachKind) {
  struct Case {
    const char* what;
    int32_t kind;
    std::function<void(VisuSettings&)> set;
    int channels;
    std::function<void(Playback&)> feed;
    std::function<void(VisuWindow*)> check;
    int width = 200, height = 120;
    int ticks = 4;
  };
  const auto tone = [](double hz, double amplitude) {
    return [=](Playback& p) {
      for (int b = 0; b < 4; ++b)
        (void)p.Float(4096, [&](int i, int) {
          return static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * (b * 4096 + i) / 44100));
        });
    };
  };
  const auto noScales = [](VisuSettings& s) { s.flags &= ~0x2; };
  const Case cases[] = {
      {"max = min: no scale, nothing coloured below the level edge", kVisuPeak,
       [](VisuSettings& s) { s.peakMax = s.peakMin = -20; s.flags &= ~0x2; }, 2, tone(1000, 0.9),
       [](VisuWindow* w) {
         EXPECT_FALSE(w->DbScale().Built());
         const RECT p = w->PlotRect();
         EXPECT_EQ(Count(w, p, w->Settings().peakColor0 & 0xFFFFFF), 0);
       }},
      {"reference +3 dB: full scale stands at -3 dB, the 0 dB text bracketed", kVisuPeak,
       [](VisuSettings& s) {
         s.referencePeak = 3.0f;
         s.flags &= ~(0x4000 | 0x400 | 0x2000);
         s.flags |= 0x800;  // no hold marks over the edge
       }, 2,
       [](Playback& p) {
         for (int b = 0; b < 4; ++b) (void)p.Float(4096, [](int i, int) { return i % 2 == 0 ? 1.0f : -1.0f; });
       },
       [](VisuWindow* w) {
         const RECT p = w->PlotRect();
         ASSERT_GT(p.right - p.left, p.bottom - p.top) << "a horizontal meter";
         const int at = w->DbScale().DbToPixel(-3.0, -1, false);
         ASSERT_GT(at, p.left);
         EXPECT_EQ(static_cast<int>(w->Records()[0].w[1]), at) << "the level edge";
         bool bracket = false;
         for (const DbScaleTick& t : w->DbScale().Ticks()) bracket = bracket || t.text == "[0 dB]";
         EXPECT_TRUE(bracket);
         // Level colour up to the edge, none beyond it.
         const int row = p.top + (p.bottom - p.top) / 4;
         EXPECT_NE(w->PixelAt(at - 3, row), w->Settings().backColor & 0xFFFFFF);
         EXPECT_EQ(w->PixelAt(at, row), kVisuLevelEdge);
         EXPECT_EQ(w->PixelAt(at + 6, row), w->Settings().backColor & 0xFFFFFF);
       }},
      // Standing upright the meter gives the reference, signed, in the box
      // beside its bars (below the RMS values when it shows them).
      {"an upright meter shows its reference +3 dB signed beside the bars", kVisuPeak,
       [](VisuSettings& s) {
         s.referencePeak = 3.0f;
         s.flags &= ~(0x4000 | 0x2000);
         s.flags |= 0x800 | 0x400;  // the value boxes shown
       }, 2, tone(1000, 0.5),
       [](VisuWindow* w) {
         const RECT p = w->PlotRect();
         ASSERT_LT(p.right - p.left, p.bottom - p.top) << "an upright meter";
         EXPECT_GT(Count(w, RECT{p.left - 23, p.top, p.left, p.bottom}, kVisuTextColour), 0) << "the box's text";
       },
       60, 220},
      {"an upright meter shows RMS values and the reference -6 dB", kVisuPeak,
       [](VisuSettings& s) {
         s.referencePeak = -6.0f;
         s.flags &= ~0x4000;
         s.flags |= 0x800 | 0x400 | 0x2000;
       }, 2, tone(1000, 0.5),
       [](VisuWindow* w) {
         const RECT p = w->PlotRect();
         EXPECT_GT(Count(w, RECT{p.left - 23, p.top, p.left, p.bottom}, kVisuTextColour), 0) << "the box's text";
       },
       60, 220},
      {"a mono file's meter has one bar", kVisuPeak, noScales, 1, tone(1000, 0.5),
       [](VisuWindow* w) {
         ASSERT_EQ(w->Records().size(), 1u);
         EXPECT_NEAR(w->Records()[0].w[0], 0.5f, 0.02f);
       }},
      {"1000 overs: the maximum boxes turn red", kVisuPeak,
       [](VisuSettings& s) { s.flags |= 0x400; }, 2,
       [](Playback& p) {
         for (int b = 0; b < 4; ++b) (void)p.Int16(4096, [](int, int) { return static_cast<int16_t>(-32768); });
       },
       [](VisuWindow* w) {
         const RECT p = w->PlotRect();
         EXPECT_GE(w->Records()[0].w[9], 1000.0f);
         EXPECT_GT(Count(w, RECT{p.right + 2, p.top, p.right + 22, p.bottom}, kVisuOverColour), 100);
       },
       200, 100},
      // The first paint is the layout's: it finds 800 samples for 850 columns.
      {"an oscillograph wider than its samples reads more and draws nothing", kVisuOsci, noScales, 2,
       tone(441, 0.5),
       [](VisuWindow* w) {
         EXPECT_EQ(w->SamplesPerChannel(), 900);
         EXPECT_EQ(Count(w, w->PlotRect(), w->Settings().waveColor & 0xFFFFFF), 0);
       },
       850, 120, 0},
      {"an oscillograph's trace of a sine spans the plot's height", kVisuOsci, noScales, 2, tone(441, 1.0),
       [](VisuWindow* w) {
         const RECT p = w->PlotRect();
         const COLORREF trace = w->Settings().waveColor & 0xFFFFFF;
         EXPECT_GT(Count(w, RECT{p.left, p.top, p.right, p.top + 10}, trace), 0) << "top";
         EXPECT_GT(Count(w, RECT{p.left, p.bottom - 10, p.right, p.bottom}, trace), 0) << "bottom";
       }},
      // After three frames of a sine the fourth rises only in its last 30
      // samples: the trace from that trigger is 30 columns long.
      // Rows 30 apart, so that each text lies alone in the band between
      // the midpoints of its row and the next.
      {"an oscillograph's dB texts hang from the top, stand on the bottom and centre between", kVisuOsci,
       [](VisuSettings& s) {
         s.flags |= 0x2;
         s.peakMax = 6;
       }, 2, tone(441, 0.5),
       [](VisuWindow* w) {
         const RECT p = w->PlotRect();
         const int vs = (p.bottom - p.top) / 8;
         ASSERT_EQ(vs, 30);
         for (int i : {0, 2, 3, 4, 5, 6, 8}) {
           const int y = p.top + i * vs;
           int first = -1, last = -1;
           for (int row = y - vs / 2; row < y + vs / 2; ++row)
             for (int x = p.right + 1; x < p.right + 16; ++x)
               if (w->PixelAt(x, row) == kVisuTextColour) {
                 if (first < 0) first = row;
                 last = row;
               }
           SCOPED_TRACE("row " + std::to_string(i) + " at " + std::to_string(y) + ": ink " + std::to_string(first) +
                        ".." + std::to_string(last));
           ASSERT_GE(first, 0) << "no text";
           if (i == 0) {
             EXPECT_GE(first, y);
             EXPECT_LE(first - y, 5);
           } else if (i == 8) {
             EXPECT_LT(last, y);
             EXPECT_LE(y - last, 5);
           } else {
             EXPECT_LE(std::abs((first + last) / 2 - y), 2);
           }
         }
       },
       200, 240},
      {"a trigger near the frame's end draws only the samples after it", kVisuOsci, noScales, 2,
       [ticks = std::make_shared<int>(0)](Playback& p) {
         const bool late = ++*ticks == 4;
         (void)p.Float(4096, [&](int i, int) {
           if (late) return i >= 4096 - 30 ? 0.5f : -0.5f;
           return static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 441 * i / 44100));
         });
       },
       [](VisuWindow* w) {
         const RECT p = w->PlotRect();
         const COLORREF trace = w->Settings().waveColor & 0xFFFFFF;
         EXPECT_GT(Count(w, RECT{p.left, p.top, p.left + 30, p.bottom}, trace), 20) << "the rise";
         EXPECT_EQ(Count(w, RECT{p.left + 40, p.top, p.right, p.bottom}, trace), 0) << "nothing past the samples";
       }},
      // The same late rise after a fall in a frame that is above zero
      // before it: the trigger passes the first positive run before it
      // looks for a rise.
      {"a frame above zero before a fall triggers at the rise after it", kVisuOsci, noScales, 2,
       [ticks = std::make_shared<int>(0)](Playback& p) {
         const bool late = ++*ticks == 4;
         (void)p.Float(4096, [&](int i, int) {
           if (late) return i < 4096 - 100 || i >= 4096 - 30 ? 0.5f : -0.5f;
           return static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 441 * i / 44100));
         });
       },
       [](VisuWindow* w) {
         const RECT p = w->PlotRect();
         const COLORREF trace = w->Settings().waveColor & 0xFFFFFF;
         EXPECT_GT(Count(w, RECT{p.left, p.top, p.left + 30, p.bottom}, trace), 20) << "the rise";
         EXPECT_EQ(Count(w, RECT{p.left + 40, p.top, p.right, p.bottom}, trace), 0) << "nothing past the samples";
       }},
      {"a mono phase scope stands on the centre column", kVisuPhase, noScales, 1, tone(300, 0.7),
       [](VisuWindow* w) {
         const RECT p = w->PlotRect();
         const COLORREF trace = w->Settings().waveColor & 0xFFFFFF;
         const int cx = p.left + (p.right - p.left) / 2;
         EXPECT_GT(Count(w, RECT{cx, p.top, cx + 1, p.bottom}, trace), 40);
         EXPECT_EQ(Count(w, RECT{p.left, p.top, cx, p.bottom}, trace), 0);
         EXPECT_EQ(Count(w, RECT{cx + 1, p.top, p.right, p.bottom}, trace), 0);
       }},
      {"opposite channels lie on the centre row", kVisuPhase, noScales, 2,
       [](Playback& p) {
         for (int b = 0; b < 4; ++b)
           (void)p.Float(4096, [&](int i, int c) {
             const float v = static_cast<float>(0.7 * std::sin(2 * std::numbers::pi * 300 * (b * 4096 + i) / 44100));
             return c == 0 ? v : -v;
           });
       },
       [](VisuWindow* w) {
         const RECT p = w->PlotRect();
         const COLORREF trace = w->Settings().waveColor & 0xFFFFFF;
         const int cy = p.top + (p.bottom - p.top) / 2;
         EXPECT_GT(Count(w, RECT{p.left, cy, p.right, cy + 1}, trace), 40);
         EXPECT_EQ(Count(w, RECT{p.left, p.top, p.right, cy}, trace), 0);
       }},
      {"the band analyser's bars stand at the tone", kVisuFft1, noScales, 2, tone(1000, 0.7),
       [](VisuWindow* w) {
         const RECT p = w->PlotRect();
         // 20 bands from 40 Hz to 22 kHz: 1 kHz lies a little past the middle.
         const int x = p.left + (p.right - p.left) * 51 / 100;
         int lit = 0;
         for (int dx = -12; dx <= 12; ++dx) lit += w->PixelAt(x + dx, p.bottom - 20) != (w->Settings().backColor & 0xFFFFFF);
         EXPECT_GT(lit, 4);
         EXPECT_EQ(Count(w, RECT{p.right - 20, p.top, p.right, p.bottom}, w->Settings().peakColor0 & 0xFFFFFF), 0);
       }},
      // Without bands the spectroscope draws the spectrum column by column
      // over 0 .. 22050 Hz: the tone's column stands up, one far above it
      // stays low.
      {"the plain analyser stands up at the tone", kVisuFft1, [](VisuSettings& s) { s.flags &= ~(0x2 | 0x10); }, 2,
       tone(4000, 0.7),
       [](VisuWindow* w) {
         const RECT p = w->PlotRect();
         const COLORREF trace = w->Settings().waveColor & 0xFFFFFF;
         const int x = p.left + static_cast<int>((p.right - p.left) * 4000.0 / 22050.0);
         int tallest = 0, far = 0;
         for (int dx = -2; dx <= 2; ++dx) tallest = std::max(tallest, Count(w, RECT{x + dx, p.top, x + dx + 1, p.bottom}, trace));
         far = Count(w, RECT{p.right - 10, p.top, p.right - 9, p.bottom}, trace);
         EXPECT_GT(tallest, (p.bottom - p.top) / 2);
         EXPECT_LT(far, tallest / 2);
       }},
      // Each of the 120 rows shows one of the 1024 bins: row 30 shows bin
      // 30 / 119 x 1024 = 258.
      {"the scrolling band analyser lights the tone's row", kVisuFft2, noScales, 2, tone(258 * 44100.0 / 2048, 0.7),
       [](VisuWindow* w) {
         const RECT p = w->PlotRect();
         EXPECT_GT(w->SpectrogrammeColumn(), 0);
         const int row = p.bottom - 1 - 30;
         const COLORREF off = w->ColourTable()[0];
         EXPECT_NE(w->PixelAt(p.left, row), off);
         EXPECT_EQ(w->PixelAt(p.left, p.top + 3), off) << "far above the tone";
         EXPECT_EQ(w->PixelAt(p.left + w->SpectrogrammeColumn(), row), kVisuLevelEdge) << "the cursor";
       }},
      {"float data shows 32 bits and red FLOAT badges", kVisuBit, [](VisuSettings&) {}, 2, tone(1000, 0.3),
       [](VisuWindow* w) {
         const RECT p = w->PlotRect();
         const int half = p.left + (p.right - p.left) / 2;
         EXPECT_GT(Count(w, RECT{p.left, p.top, half, p.top + 20}, kVisuOverColour), 10) << "current";
         EXPECT_GT(Count(w, RECT{half, p.top, p.right, p.top + 20}, kVisuOverColour), 10) << "maximum";
       }},
      {"16-bit data shows no badge", kVisuBit, [](VisuSettings&) {}, 2,
       [](Playback& p) {
         for (int b = 0; b < 4; ++b) (void)p.Int16(4096, [](int i, int) { return static_cast<int16_t>(i % 2 ? 30000 : -30001); });
       },
       [](VisuWindow* w) { EXPECT_EQ(Count(w, w->PlotRect(), kVisuOverColour), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VisuSettings s;
    ASSERT_TRUE(SetVisualisationDefaults(s, c.kind, kVisModePlayback | kVisDefaultsBuiltInOnly));
    c.set(s);
    Playback playback(c.channels);
    // A stereo ring: a file of another channel count resizes it at its
    // first block.
    (void)PlaybackVisuGroup().SetRingFormat(kVisuMinRingFrames, 2);
    Opened o;
    o.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
    ASSERT_NE(o.window, nullptr);
    SizePlotArea(o.window, c.width, c.height);
    ASSERT_TRUE(o.window->LayoutValid());
    ASSERT_EQ(o.window->PlotRect().right - o.window->PlotRect().left, c.width);
    ASSERT_EQ(o.window->PlotRect().bottom - o.window->PlotRect().top, c.height);
    for (int tick = 0; tick < c.ticks; ++tick) {
      c.feed(playback);
      (void)o.window->Tick();
    }
    if (c.ticks > 0) {
      ASSERT_TRUE(o.window->HasResult());
    }
    c.check(o.window);
    ui::testing::SaveSnapshot(ui::testing::Snapshot(o.window->GetSafeHwnd()), std::string("visu-") + c.what);
    rx::recordedpicture::ExpectRecordedImage(ui::testing::Snapshot(o.window->GetSafeHwnd()), "effectui/tests", std::string("visu-") + c.what);
  }
}

// With logarithmic bands the scrolling analyser gives each band its own
// rows from the bottom up: a high tone lights rows of the upper part of the
// column, the lowest band's rows stay off.
TEST(VisuDrawing, TheScrollingAnalysersBandsEachLightTheirOwnRows) {
  for (const double hz : {6000.0, 12000.0}) {
    SCOPED_TRACE(hz);
    Opened o;
    ASSERT_TRUE(OpenStereoWindow(o, kVisuFft2, 200, 120, [](VisuSettings& s) { s.flags = (s.flags & ~0x2) | 0x10; }));
    Playback playback(2);
    for (int b = 0; b < 4; ++b) {
      (void)playback.Float(4096, [&](int i, int) {
        return static_cast<float>(0.7 * std::sin(2 * std::numbers::pi * hz * (b * 4096 + i) / 44100));
      });
      (void)o.window->Tick();
    }
    ASSERT_TRUE(o.window->HasResult());
    const RECT p = o.window->PlotRect();
    const COLORREF off = o.window->ColourTable()[0];
    int litAbove = 0;
    for (int y = p.top; y < (p.top + p.bottom) / 2; ++y) litAbove += o.window->PixelAt(p.left, y) != off;
    EXPECT_GT(litAbove, 0) << "the tone's band in the upper half";
    EXPECT_EQ(o.window->PixelAt(p.left, p.bottom - 1), off) << "the lowest band";
  }
}

// The band analyser's 20 upright bars share the plot's width: a bar two
// pixels wide or less fills its share, a wider one leaves its first column
// dark, and one of four or more its last as well, so that neighbours stay
// apart.
TEST(VisuDrawing, EachBandBarKeepsItsGapsByItsWidth) {
  const struct {
    int share;                     // the plot 20 times this wide
    std::vector<int> litColumns;   // of the bar's share
  } rows[] = {
      {2, {0, 1}},
      {3, {1, 2}},
      {4, {1, 2}},
      {5, {1, 2, 3}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.share);
    Opened o;
    ASSERT_TRUE(OpenStereoWindow(o, kVisuFft1, 20 * r.share, 120, [](VisuSettings& s) { s.flags &= ~0x2; }));
    Playback playback(2);
    for (int b = 0; b < 4; ++b) {
      (void)playback.Float(4096, [&](int i, int) {
        return static_cast<float>(0.7 * std::sin(2 * std::numbers::pi * 1000.0 * (b * 4096 + i) / 44100));
      });
      (void)o.window->Tick();
    }
    ASSERT_TRUE(o.window->HasResult());
    ASSERT_EQ(o.window->Records().size(), 20u);
    const RECT p = o.window->PlotRect();
    const COLORREF back = o.window->Settings().backColor & 0xFFFFFF;
    // A 1 kHz tone lights one band alone, the tenth: along a row near the
    // bottom only its bar is lit.
    const auto& records = o.window->Records();
    const auto loudest = std::max_element(records.begin(), records.end(),
                                          [](const auto& a, const auto& b) { return a.w[0] < b.w[0]; }) - records.begin();
    EXPECT_EQ(loudest, 9);
    std::string seen, wanted;
    for (int x = p.left; x < p.right; ++x) {
      const int band = (x - p.left) / r.share, column = (x - p.left) % r.share;
      const bool lit = band == loudest && std::find(r.litColumns.begin(), r.litColumns.end(), column) != r.litColumns.end();
      wanted += lit ? '#' : '.';
      seen += o.window->PixelAt(x, p.bottom - 3) != back ? '#' : '.';
    }
    EXPECT_EQ(seen, wanted);
  }
}

// The phase scope keeps its last five frames: at each new frame the one of
// five frames ago is erased and the four younger ones fade a fifth of the
// way to the background each, the youngest least. A mono source at a
// steady level draws each frame as one point of the centre column, a
// level higher each frame.
TEST(VisuDrawing, ThePhaseScopeFadesItsLastFourFramesAndErasesTheFifth) {
  VisuSettings s;
  ASSERT_TRUE(SetVisualisationDefaults(s, kVisuPhase, kVisModePlayback | kVisDefaultsBuiltInOnly));
  s.flags &= ~0x2;
  Playback playback(1);
  (void)PlaybackVisuGroup().SetRingFormat(kVisuMinRingFrames, 2);
  Opened o;
  o.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
  ASSERT_NE(o.window, nullptr);
  SizePlotArea(o.window, 200, 120);
  const int frames = 7;
  for (int f = 1; f <= frames; ++f) {
    (void)playback.Float(4096, [&](int, int) { return 0.05f * f; });
    (void)o.window->Tick();
  }
  const RECT p = o.window->PlotRect();
  const COLORREF trace = o.window->Settings().waveColor & 0xFFFFFF;
  const COLORREF back = o.window->Settings().backColor & 0xFFFFFF;
  const auto faded = [&](int k) {
    const auto channel = [&](int shift) {
      const int tc = (trace >> shift) & 0xFF, bc = (back >> shift) & 0xFF;
      return static_cast<COLORREF>(static_cast<int>(tc - 0.2 * k * (tc - bc))) & 0xFF;
    };
    return channel(0) | channel(8) << 8 | channel(16) << 16;
  };
  // The centre column from the top: the newest frame stands highest.
  const int cx = p.left + (p.right - p.left) / 2;
  std::vector<COLORREF> shown;
  for (int y = p.top; y < p.bottom; ++y)
    if (const COLORREF c = o.window->PixelAt(cx, y); c != back) shown.push_back(c);
  const std::vector<COLORREF> want = {trace, faded(1), faded(2), faded(3), faded(4)};
  EXPECT_EQ(shown, want);
  EXPECT_EQ(Count(o.window, RECT{p.left, p.top, cx, p.bottom}, trace), 0);
}

// With its scales on (flag 0x2) the phase scope draws its grid of ten by
// ten, the two diagonals and the L and R marks under the trace, each frame
// anew; with them off none of it.
TEST(VisuDrawing, ThePhaseScopesScalesComeWithTheirFlag) {
  for (const bool scales : {true, false}) {
    SCOPED_TRACE(scales ? "scales on" : "scales off");
    VisuSettings s;
    ASSERT_TRUE(SetVisualisationDefaults(s, kVisuPhase, kVisModePlayback | kVisDefaultsBuiltInOnly));
    s.flags = scales ? (s.flags | 0x2) : (s.flags & ~0x2);
    Playback playback(1);
    (void)PlaybackVisuGroup().SetRingFormat(kVisuMinRingFrames, 2);
    Opened o;
    o.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
    ASSERT_NE(o.window, nullptr);
    SizePlotArea(o.window, 200, 120);
    // A frame of silence that sets the ring to the file's one channel (the
    // block that changes the ring is not shown), a frame whose trace runs
    // up the centre over the grid, then six of silence: the trace is faded
    // out and erased by then, and the grid it covered must stand again.
    const RECT p = o.window->PlotRect();
    const COLORREF grid = o.window->Settings().gridColor & 0xFFFFFF;
    const COLORREF trace = o.window->Settings().waveColor & 0xFFFFFF;
    const int w = p.right - p.left, h = p.bottom - p.top;
    const int cx = p.left + w / 2, cy = p.top + h / 2;
    for (int f = 0; f <= 7; ++f) {
      (void)playback.Float(4096, [&](int i, int) { return f == 1 ? 0.95f * static_cast<float>(i) / 4096 : 0.0f; });
      (void)o.window->Tick();
      if (f == 1) {
        EXPECT_GT(Count(o.window, RECT{cx, p.top, cx + 1, cy - 1}, trace), 4) << "the trace up the centre column";
      }
    }
    int gridRows = 0;
    for (int k = 1; k <= 4; ++k) gridRows += o.window->PixelAt(cx + 2, p.top + k * (h / 10)) == grid;
    EXPECT_EQ(gridRows, scales ? 4 : 0) << "the horizontal lines where the first trace crossed them";
    // The centre column is the sixth vertical line: the first trace ran up
    // it and was erased, so every pixel above the silent frames' point is
    // grid again (or background without scales).
    const COLORREF back = o.window->Settings().backColor & 0xFFFFFF;
    EXPECT_EQ(Count(o.window, RECT{cx, p.top, cx + 1, cy - 1}, scales ? grid : back), cy - 1 - p.top);
    // A vertical grid line a tenth in, a horizontal one a tenth down, and
    // the diagonal's point a quarter of the way along it.
    EXPECT_EQ(o.window->PixelAt(p.left + w / 10, p.top + h / 3 + 1) == grid, scales);
    EXPECT_EQ(o.window->PixelAt(p.left + w / 3 + 1, p.top + h / 10) == grid, scales);
    EXPECT_EQ(Count(o.window, RECT{p.left + w / 4 - 3, p.top + h / 4 - 3, p.left + w / 4 + 3, p.top + h / 4 + 3}, grid) > 0,
              scales);
  }
}

// Each frame of the oscillograph and the bar meters draws its scales again
// over what it painted: the oscillograph's erased trace and the bar's lit
// columns leave its grid lines standing. With scales off no grid shows.
// The oscillograph's grid is ten columns by eight rows; the bar meters'
// five lines lie at each quarter of the width and at its last column.
TEST(VisuDrawing, EachFramesScalesStandOverWhatItDrew) {
  struct Case {
    const char* what;
    int32_t kind;
    // The amplitude of the sine of each of the four frames, the same in
    // both channels.
    double amplitudes[4];
    // A grid line's column (from the plot's left) that the bar covers.
    int covered = 0;
  };
  const Case cases[] = {
      {"an oscillograph's large trace erased under a small one", kVisuOsci, {0.9, 0.9, 0.9, 0.2}},
      // Equal channels: the correlation meter's core lies at its right end
      // (columns 198 and 199), the direction meter's in the middle (99 to 101).
      {"the correlation meter lit at one end", kVisuCorr, {0.7, 0.7, 0.7, 0.7}, 199},
      {"the direction meter lit in the middle", kVisuDir, {0.7, 0.7, 0.7, 0.7}, 100},
  };
  for (const Case& c : cases) {
    for (const bool scales : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (scales ? ", scales on" : ", scales off"));
      Opened o;
      ASSERT_TRUE(OpenStereoWindow(o, c.kind, 200, 120,
                                   [&](VisuSettings& s) { s.flags = scales ? (s.flags | 0x2) : (s.flags & ~0x2); }));
      Playback playback(2);
      const RECT p = o.window->PlotRect();
      const int w = p.right - p.left, h = p.bottom - p.top;
      ASSERT_EQ(w, 200);
      ASSERT_EQ(h, 120);
      const COLORREF grid = o.window->Settings().gridColor & 0xFFFFFF;
      const COLORREF back = o.window->Settings().backColor & 0xFFFFFF;
      const COLORREF trace = o.window->Settings().waveColor & 0xFFFFFF;
      int erased = 0;
      for (int f = 0; f < 4; ++f) {
        (void)playback.Float(4096, [&](int i, int) {
          return static_cast<float>(c.amplitudes[f] * std::sin(2 * std::numbers::pi * 441 * (f * 4096 + i) / 44100));
        });
        (void)o.window->Tick();
        if (f == 2) erased = Count(o.window, RECT{p.left, p.top, p.right, p.top + 20}, trace);
      }
      std::vector<RECT> lines;
      if (c.kind == kVisuOsci) {
        EXPECT_GT(erased, 4) << "the large trace reached the top rows";
        EXPECT_EQ(Count(o.window, RECT{p.left, p.top, p.right, p.top + 20}, trace), 0) << "and was erased";
        for (int x = p.left; x < p.right; x += w / 10) lines.push_back(RECT{x, p.top, x + 1, p.bottom});
        for (int y = p.top; y < p.bottom; y += h / 8) lines.push_back(RECT{p.left, y, p.right, y + 1});
      } else {
        for (const int x : {p.left, p.left + w / 4, p.left + w / 2, p.left + 3 * w / 4, p.right - 1})
          lines.push_back(RECT{x, p.top, x + 1, p.bottom});
        // The bar: the core around the value lit beside the line it covers.
        const int covered = p.left + c.covered;
        EXPECT_EQ(Count(o.window, RECT{covered - 1, p.top, covered, p.bottom}, back), 0) << "the bar beside the line";
      }
      for (const RECT& line : lines) {
        SCOPED_TRACE("line at " + std::to_string(line.left) + "," + std::to_string(line.top));
        const int area = (line.right - line.left) * (line.bottom - line.top);
        if (scales) {
          EXPECT_EQ(Count(o.window, line, grid) + Count(o.window, line, trace), area);
        } else {
          EXPECT_EQ(Count(o.window, line, grid), 0);
        }
      }
    }
  }
}

// The bit meter's FLOAT badges come and go with each half's own state as
// the material changes between floats and 16-bit values, tick by tick.
TEST(VisuDrawing, EachHalfOfTheBitMeterShowsItsOwnFloatBadge) {
  Playback playback(2);
  Opened o;
  ASSERT_TRUE(OpenStereoWindow(o, kVisuBit, 200, 80));
  ASSERT_TRUE(o.window->LayoutValid());
  const auto floats = [](Playback& p) {
    for (int b = 0; b < 4; ++b)
      (void)p.Float(4096, [&](int i, int) { return static_cast<float>(0.3 * std::sin(0.07 * (b * 4096 + i))); });
  };
  const auto words = [](Playback& p) {
    for (int b = 0; b < 4; ++b) (void)p.Int16(4096, [](int i, int) { return static_cast<int16_t>(i % 2 ? 3000 : -3001); });
  };
  struct Step {
    const char* what;
    bool floatData;
    bool current, maximum;  // badges shown
  } steps[] = {
      {"16-bit", false, false, false},
      {"floats", true, true, true},
      {"16-bit again: the maximum keeps its badge", false, false, true},
      {"floats again", true, true, true},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    for (int tick = 0; tick < 3; ++tick) {
      (st.floatData ? floats : words)(playback);
      (void)o.window->Tick();
    }
    ASSERT_TRUE(o.window->HasResult());
    const RECT p = o.window->PlotRect();
    const int half = p.left + (p.right - p.left) / 2;
    EXPECT_EQ(Count(o.window, RECT{p.left, p.top, half, p.top + 20}, kVisuOverColour) > 10, st.current) << "current";
    EXPECT_EQ(Count(o.window, RECT{half, p.top, p.right, p.top + 20}, kVisuOverColour) > 10, st.maximum) << "maximum";
  }
}

// The window's own rules: the zoom, the caption of the record group, the
// band count, the phase scope's keys.
TEST(VisuDrawing, ZoomCaptionsBandsAndKeys) {
  VisuSettings s;
  ASSERT_TRUE(SetVisualisationDefaults(s, kVisuFft1, kVisModePlayback | kVisDefaultsBuiltInOnly));
  s.flags &= ~0x10;  // linear frequencies
  Opened o;
  o.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
  ASSERT_NE(o.window, nullptr);
  EXPECT_FALSE(o.window->SetZoomRange(0, 100, 50, 50.2, true)) << "44 Hz of 22050";
  EXPECT_EQ(o.window->Settings().rangeXEnd, 1.0f);
  EXPECT_TRUE(o.window->SetZoomRange(0, 100, 10, 20, true));
  EXPECT_FLOAT_EQ(o.window->Settings().rangeXStart, 0.1f);
  EXPECT_FLOAT_EQ(o.window->Settings().rangeXEnd, 0.2f);
  EXPECT_TRUE(o.window->SetZoomRange(0, 100, 50, 50.1, false)) << "the spectrogramme's zoom is not this kind's";
  EXPECT_TRUE(o.window->SetBandCount(0) || o.window->Settings().analyzerBands > 0);
  EXPECT_TRUE(::IsWindowVisible(o.window->GetSafeHwnd()) != FALSE);
  EXPECT_TRUE(o.window->Dialog()->XSlider().GetSafeHwnd() != nullptr);
  EXPECT_TRUE(::IsWindowVisible(o.window->Dialog()->XSlider().GetSafeHwnd()) != FALSE)
      << "a linear spectroscope's zoom slider";
  // The slider's reports zoom the window, a band under 50 Hz is refused.
  struct Drag {
    double start, end;
    float low, high;
  } drags[] = {{30, 60, 0.3f, 0.6f}, {50, 50.2, 0.3f, 0.6f}, {0, 100, 0.0f, 1.0f}};
  HV_Slider& x = o.window->Dialog()->XSlider();
  for (const Drag& d : drags) {
    x.SetWindow(d.start, d.end);
    ::SendMessage(o.window->GetSafeHwnd(), HV_Slider::RangeChangedMessage(), HV_Slider::kBothMoved,
                  reinterpret_cast<LPARAM>(x.GetSafeHwnd()));
    EXPECT_NEAR(o.window->Settings().rangeXStart, d.low, 1e-4) << d.start;
    EXPECT_NEAR(o.window->Settings().rangeXEnd, d.high, 1e-4) << d.end;
  }
  delete o.window;
  o.window = nullptr;

  VisuSettings r;
  ASSERT_TRUE(SetVisualisationDefaults(r, kVisuPeak, kVisModeRecord | kVisDefaultsBuiltInOnly));
  o.window = VisuWindow::Open(nullptr, r, RecordVisuGroup());
  ASSERT_NE(o.window, nullptr);
  EXPECT_EQ(o.window->Caption(), "Peak meter (Record)");
  delete o.window;
  o.window = nullptr;

  VisuSettings p;
  ASSERT_TRUE(SetVisualisationDefaults(p, kVisuPhase, kVisModePlayback | kVisDefaultsBuiltInOnly));
  o.window = VisuWindow::Open(nullptr, p, PlaybackVisuGroup());
  ASSERT_NE(o.window, nullptr);
  struct Key {
    UINT message;
    WPARAM key;
    int step;
  } keys[] = {{WM_CHAR, '+', 1}, {WM_KEYDOWN, 187, 2}, {WM_CHAR, '+', 3}, {WM_CHAR, '+', 4}, {WM_CHAR, '+', 4},
              {WM_CHAR, '-', 3}, {WM_KEYDOWN, 189, 2}};
  for (const Key& k : keys) {
    MSG m{o.window->GetSafeHwnd(), k.message, k.key, 0, 0, {}};
    EXPECT_TRUE(o.window->Dialog()->PreTranslateMessage(&m)) << k.key;
    EXPECT_EQ(o.window->ZoomStep(), k.step) << k.key;
  }
  EXPECT_EQ(o.window->Caption(), "Phase correlation (Master)");
  SetVisualisationSource(2);
  EXPECT_EQ(o.window->Caption(), "Phase correlation (Track 3)") << "the track chosen as the source";
  SetVisualisationSource(-1);
}

// The FFT set-up's Test tries the values on the window activated last;
// Cancel afterwards puts the window's own back.
TEST(VisuDrawing, TestThenCancelRestoresTheWindowsFftSetUp) {
  VisuSettings s;
  ASSERT_TRUE(SetVisualisationDefaults(s, kVisuFft2, kVisModePlayback | kVisDefaultsBuiltInOnly));
  Opened o;
  o.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
  ASSERT_NE(o.window, nullptr);
  o.window->Activate();
  VisuSettings edited = o.window->Settings();
  int sizeDuringTest = 0, windowDuringTest = 0;
  ui::testing::ModalGuard user([&](HWND h) {
    rx::recordedcontrols::ExpectRecordedControls(h, "effectui/tests", "analyser-fft-settings-opened");
    HWND size = ::GetDlgItem(h, CVisuDlgFftParams::kSize), window = ::GetDlgItem(h, CVisuDlgFftParams::kWindow);
    ::SendMessage(size, CB_SETCURSEL, 6, 0);     // 16384
    ::SendMessage(window, CB_SETCURSEL, 0, 0);  // Rectangle
    ::SendMessage(h, WM_COMMAND, MAKEWPARAM(CVisuDlgFftParams::kTest, BN_CLICKED), 0);
    sizeDuringTest = o.window->Settings().fftSize;
    windowDuringTest = o.window->Settings().fftSmoothingId;
    ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(EditFftParameters(&edited));
  EXPECT_EQ(user.loopsStarted(), 1);
  EXPECT_EQ(sizeDuringTest, 16384);
  EXPECT_EQ(windowDuringTest, -1);
  EXPECT_EQ(o.window->Settings().fftSize, 2048) << "Cancel put the window's size back";
  EXPECT_EQ(o.window->Settings().fftSmoothingId, 2);
  EXPECT_EQ(o.window->Settings().fftOverlap, 50);
  EXPECT_FALSE(EditFftParameters(nullptr));
}

// The FFT set-up's fields at their ends: the size list's first and last
// entries and none chosen, the window list's ends, the overlap typed at and
// past its range, as zero, as no number and as a long text, and the
// up-down's steps across both wraps. Each case is confirmed with OK; the
// record comes back as the dialog read it, and the next opening shows it.
TEST(VisuDrawing, TheFftSetUpsFieldsAtTheirEnds) {
  using D = CVisuDlgFftParams;
  struct Shown {
    std::string size, overlap, window;
  };
  const auto shown = [](HWND h) {
    const auto selected = [h](int id) {
      HWND box = ::GetDlgItem(h, id);
      const LRESULT i = ::SendMessage(box, CB_GETCURSEL, 0, 0);
      if (i == CB_ERR) return std::string("(none)");
      char text[64] = {};
      ::SendMessage(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      return std::string(text);
    };
    char overlap[64] = {};
    ::GetDlgItemText(h, D::kOverlap, overlap, sizeof overlap);
    return Shown{selected(D::kSize), overlap, selected(D::kWindow)};
  };
  // The overlap's up-down reports a step as the control's own arrows do.
  const auto spin = [](HWND h, int delta) {
    NMUPDOWN n{};
    n.hdr.hwndFrom = ::GetDlgItem(h, D::kOverlapSpin);
    n.hdr.idFrom = static_cast<UINT_PTR>(D::kOverlapSpin);
    n.hdr.code = UDN_DELTAPOS;
    n.iDelta = delta;
    ::SendMessage(h, WM_NOTIFY, static_cast<WPARAM>(D::kOverlapSpin), reinterpret_cast<LPARAM>(&n));
  };
  constexpr int kKeep = -2;  // leave a list as it opened
  struct Case {
    const char* what;
    int32_t size, overlap, window;  // the record the dialog opens on
    int sizeIndex, windowIndex;     // kKeep, -1 (nothing chosen) or a list index
    const char* typed;              // the overlap text, or null to leave it
    std::vector<int> steps;         // up-down steps after the typing
    Shown opened;
    int32_t storedSize, storedOverlap, storedWindow;
  } cases[] = {
      {"the size list's first entry", 2048, 0, -1, 0, kKeep, nullptr, {}, {"2048", "0 %", "Rectangle"}, 256, 0, -1},
      {"the size list's last entry", 2048, 0, -1, 6, kKeep, nullptr, {}, {"2048", "0 %", "Rectangle"}, 16384, 0, -1},
      {"no size chosen", 4096, 0, -1, -1, kKeep, nullptr, {}, {"4096", "0 %", "Rectangle"}, 2048, 0, -1},
      {"a size of 0 opens as 2048", 0, 0, -1, kKeep, kKeep, nullptr, {}, {"2048", "0 %", "Rectangle"}, 2048, 0, -1},
      {"a size off the list opens with none", 3000, 0, -1, kKeep, kKeep, nullptr, {}, {"(none)", "0 %", "Rectangle"},
       2048, 0, -1},
      {"the largest size opens chosen", 16384, 0, 3, kKeep, kKeep, nullptr, {},
       {"16384", "0 %", "Hamming"}, 16384, 0, 3},
      {"the window list's first entry", 1024, 0, 3, kKeep, 0, nullptr, {}, {"1024", "0 %", "Hamming"}, 1024, 0, -1},
      {"the window list's last entry", 256, 0, -1, kKeep, 4, nullptr, {}, {"256", "0 %", "Rectangle"}, 256, 0, 3},
      {"the window list inside", 512, 0, -1, kKeep, 1, nullptr, {}, {"512", "0 %", "Rectangle"}, 512, 0, 0},
      {"no window chosen", 512, 0, 2, kKeep, -1, nullptr, {}, {"512", "0 %", "von Hann"}, 512, 0, -1},
      {"a window id off the list opens with none", 512, 0, 4, kKeep, kKeep, nullptr, {}, {"512", "0 %", "(none)"},
       512, 0, -1},
      {"overlap typed 0", 2048, 25, -1, kKeep, kKeep, "0", {}, {"2048", "25 %", "Rectangle"}, 2048, 0, -1},
      {"overlap typed at its top", 2048, 0, -1, kKeep, kKeep, "50", {}, {"2048", "0 %", "Rectangle"}, 2048, 50, -1},
      // The edit is read as it stands: only the arrows keep to 0..50.
      {"overlap typed one past its top", 2048, 0, -1, kKeep, kKeep, "51", {}, {"2048", "0 %", "Rectangle"}, 2048, 51,
       -1},
      {"overlap typed one below 0", 2048, 0, -1, kKeep, kKeep, "-1", {}, {"2048", "0 %", "Rectangle"}, 2048, -1, -1},
      {"overlap typed as no number", 2048, 30, -1, kKeep, kKeep, "half", {}, {"2048", "30 %", "Rectangle"}, 2048, 0,
       -1},
      {"overlap typed empty", 2048, 30, -1, kKeep, kKeep, "", {}, {"2048", "30 %", "Rectangle"}, 2048, 0, -1},
      {"overlap typed with its sign and a long tail", 2048, 0, -1, kKeep, kKeep,
       "37 % of every block, and then some more text past the buffer", {}, {"2048", "0 %", "Rectangle"}, 2048, 37,
       -1},
      {"a step up from the top wraps to 0", 2048, 50, -1, kKeep, kKeep, nullptr, {-1}, {"2048", "50 %", "Rectangle"},
       2048, 0, -1},
      {"a step down from 0 wraps to the top", 2048, 0, -1, kKeep, kKeep, nullptr, {1}, {"2048", "0 %", "Rectangle"},
       2048, 50, -1},
      {"steps up to the top stay on it", 2048, 48, -1, kKeep, kKeep, nullptr, {-1, -1},
       {"2048", "48 %", "Rectangle"}, 2048, 50, -1},
      {"steps down to 0 stay on it", 2048, 2, -1, kKeep, kKeep, nullptr, {1, 1}, {"2048", "2 %", "Rectangle"}, 2048, 0,
       -1},
      {"steps inside", 2048, 25, -1, kKeep, kKeep, nullptr, {-1, -1, 1}, {"2048", "25 %", "Rectangle"}, 2048, 26, -1},
      {"a step from a typed value past the top wraps", 2048, 0, -1, kKeep, kKeep, "70", {1},
       {"2048", "0 %", "Rectangle"}, 2048, 0, -1},
      {"a step from a typed value below 0 wraps", 2048, 0, -1, kKeep, kKeep, "-5", {-1},
       {"2048", "0 %", "Rectangle"}, 2048, 50, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VisuSettings s;
    ASSERT_TRUE(SetVisualisationDefaults(s, kVisuFft1, kVisModePlayback | kVisDefaultsBuiltInOnly));
    s.fftSize = c.size, s.fftOverlap = c.overlap, s.fftSmoothingId = c.window;
    Shown opened, reopened;
    std::string spunText;
    {
      ui::testing::ModalGuard user([&](HWND h) {
        opened = shown(h);
        if (c.sizeIndex != kKeep) ::SendMessage(::GetDlgItem(h, D::kSize), CB_SETCURSEL, c.sizeIndex, 0);
        if (c.windowIndex != kKeep) ::SendMessage(::GetDlgItem(h, D::kWindow), CB_SETCURSEL, c.windowIndex, 0);
        if (c.typed != nullptr) ::SetDlgItemText(h, D::kOverlap, c.typed);
        for (int step : c.steps) spin(h, step);
        ::PostMessage(h, WM_COMMAND, IDOK, 0);
      });
      ASSERT_TRUE(EditFftParameters(&s));
      EXPECT_EQ(user.loopsStarted(), 1);
    }
    EXPECT_EQ(opened.size, c.opened.size);
    EXPECT_EQ(opened.overlap, c.opened.overlap);
    EXPECT_EQ(opened.window, c.opened.window);
    EXPECT_EQ(s.fftSize, c.storedSize);
    EXPECT_EQ(s.fftOverlap, c.storedOverlap);
    EXPECT_EQ(s.fftSmoothingId, c.storedWindow);
    {
      ui::testing::ModalGuard user([&](HWND h) {
        reopened = shown(h);
        ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
      });
      EXPECT_FALSE(EditFftParameters(&s));
    }
    char overlap[32];
    std::snprintf(overlap, sizeof overlap, "%d %%", c.storedOverlap);
    EXPECT_EQ(reopened.overlap, overlap) << "the next opening shows the stored overlap";
    EXPECT_EQ(reopened.size, std::to_string(c.storedSize));
    const char* windows[] = {"Rectangle", "Triangular", "Blackman", "von Hann", "Hamming"};
    EXPECT_EQ(reopened.window, windows[c.storedWindow + 1]);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The program's profile as it was, put back at the end.
class ProfileKept {
 public:
  ProfileKept() : path_(ProgramIniPath()) {
    std::ifstream in(path_, std::ios::binary);
    had_ = in.good();
    std::ostringstream s;
    s << in.rdbuf();
    text_ = s.str();
  }
  ~ProfileKept() {
    if (!had_) {
      std::filesystem::remove(path_);
      return;
    }
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << text_;
  }
  [[nodiscard]] const std::string& Path() const { return path_; }

 private:
  std::string path_, text_;
  bool had_ = false;
};

// A kind the user changed keeps its settings as its defaults in the
// profile ("..._Def_P_Fft1"), and they come back when the kind is chosen
// again; a kind never stored takes its built-in settings, not the
// reader's defaults of a missing section.
// Closing a window stores its settings as its kind's defaults: the next
// window of the kind starts with them.
TEST(VisuDrawing, AClosedWindowsSettingsAreItsKindsDefaults) {
  ProfileKept kept;
  std::filesystem::create_directories(std::filesystem::path(kept.Path()).parent_path());
  (void)WriteIniString("Factors_Def_P_Fft1", "OsciType", nullptr, kept.Path());
  (void)WriteIniString("Ranges_Def_P_Fft1", "OsciMin", nullptr, kept.Path());
  VisuSettings s;
  ASSERT_TRUE(SetVisualisationDefaults(s, kVisuFft1, kVisModePlayback | kVisDefaultsBuiltInOnly));
  Opened o;
  o.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
  ASSERT_NE(o.window, nullptr);
  o.window->MutableSettings()->peakMin = -90;
  (void)o.window->Close();  // true only for an effect's own window
  VisuSettings next;
  ASSERT_TRUE(SetVisualisationDefaults(next, kVisuFft1, kVisModePlayback, kept.Path()));
  EXPECT_EQ(next.peakMin, -90);
}

TEST(VisuDrawing, AKindsSettingsAreItsDefaultsTheNextTimeItIsChosen) {
  ProfileKept kept;
  std::filesystem::create_directories(std::filesystem::path(kept.Path()).parent_path());
  (void)WriteIniString("Factors_Def_P_Fft2", "OsciType", nullptr, kept.Path());
  (void)WriteIniString("Factors_Def_P_Fft1", "OsciType", nullptr, kept.Path());
  VisuSettings s;
  ASSERT_TRUE(SetVisualisationDefaults(s, kVisuFft1, kVisModePlayback | kVisDefaultsBuiltInOnly));
  Opened o;
  o.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
  ASSERT_NE(o.window, nullptr);
  o.window->MutableSettings()->peakMin = -90;
  o.window->MutableSettings()->fftSize = 8192;
  o.window->ApplySettings();
  ASSERT_TRUE(o.window->ChangeKind(kVisuFft2));
  VisuSettings built;
  ASSERT_TRUE(SetVisualisationDefaults(built, kVisuFft2, kVisModePlayback | kVisDefaultsBuiltInOnly));
  EXPECT_EQ(o.window->Settings().flags, built.flags) << "a kind never stored: its built-in settings";
  EXPECT_EQ(o.window->Settings().rangeYEnd, 1.0f);
  EXPECT_EQ(o.window->Settings().fftSmoothingId, built.fftSmoothingId);
  EXPECT_EQ(ReadIniInt("Ranges_Def_P_Fft1", "OsciMin", 12345, kept.Path()) != 12345 ||
                ReadIniInt("Factors_Def_P_Fft1", "OsciType", -7, kept.Path()) != -7,
            true)
      << "the spectroscope's settings were stored";
  ASSERT_TRUE(o.window->ChangeKind(kVisuFft1));
  EXPECT_EQ(o.window->Settings().peakMin, -90);
  EXPECT_EQ(o.window->Settings().fftSize, 8192);
}

}  // namespace
}  // namespace rx


namespace rx {
namespace {

// An effect dialog that owns an analyser: it notes what the window tells it.
class OwnerDialog : public CDialog {
 public:
  std::vector<UINT> told;
  bool Make() {
    ui::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.caption = "Owner";
    t.cx = 100;
    t.cy = 60;
    return CreateIndirect(t, nullptr) != FALSE;
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == kVisuMsgClosed || msg == kVisuMsgOpened || msg == kVisuMsgKindChanged || msg == kVisuMsgMoved)
      told.push_back(msg);
    return CDialog::WindowProc(msg, wParam, lParam);
  }
};

// An effect's window tells its owner of a kind change (posted, 1171), of
// a further window opened from it (posted, 1170) and of its close (sent,
// 1152, before it goes); it stores no kind defaults.
TEST(VisuDrawing, AnOwnedWindowTellsItsOwner) {
  OwnerDialog owner;
  ASSERT_TRUE(owner.Make());
  CVisuDlg* dialog = OpenDialogAnalyser(&owner, CVisuDlg::kPhaseScope, 1);
  ASSERT_NE(dialog, nullptr);
  rx::recordedcontrols::ExpectRecordedControls(dialog->GetSafeHwnd(), "effectui/tests", "owned-phase-scope-opened");
  VisuWindow* window = dialog->Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->OwnerDialog(), &owner);
  EXPECT_TRUE(OpenPlaybackVisuWindows().empty()) << "not one of the group's own windows";
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<UINT> told;
  } steps[] = {
      {"a kind change", [&] { ASSERT_TRUE(window->ChangeKind(kVisuPeak)); }, {kVisuMsgKindChanged}},
      {"the same kind again", [&] { ASSERT_TRUE(window->ChangeKind(kVisuPeak)); }, {}},
      {"a further window", [&] { ASSERT_NE(window->OpenNew(), nullptr); }, {kVisuMsgOpened}},
      {"the close", [&] { ::SendMessage(dialog->GetSafeHwnd(), WM_CLOSE, 0, 0); }, {kVisuMsgClosed}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    owner.told.clear();
    s.act();
    if (s.told != std::vector<UINT>{kVisuMsgClosed}) ui::testing::Pump();
    // The close is sent at once; the dialog's own notice of its end follows
    // (posted) and is not counted here.
    ASSERT_GE(owner.told.size(), s.told.size());
    EXPECT_EQ(std::vector<UINT>(owner.told.begin(), owner.told.begin() + static_cast<long>(s.told.size())), s.told);
  }
  // The further window is the owner's too; it goes with its dialog.
  for (VisuWindow* w : std::vector<VisuWindow*>(AllVisuWindows())) delete w;
  EXPECT_TRUE(AllVisuWindows().empty());
  owner.DestroyWindow();
}

// An effect's window moved while it is the active window tells its owner
// (1153); moved while another window is active it does not.
TEST(VisuDrawing, AnOwnedWindowMovedWhileActiveTellsItsOwner) {
  OwnerDialog owner;
  ASSERT_TRUE(owner.Make());
  CVisuDlg* dialog = OpenDialogAnalyser(&owner, CVisuDlg::kPhaseScope, 1);
  ASSERT_NE(dialog, nullptr);
  const HWND d = dialog->GetSafeHwnd();
  for (const bool active : {true, false}) {
    SCOPED_TRACE(active ? "active" : "its owner active");
    ::SetActiveWindow(active ? d : owner.GetSafeHwnd());
    ASSERT_EQ(::GetActiveWindow() == d, active);
    ui::testing::Pump();
    owner.told.clear();
    ::SendMessage(d, WM_MOVE, 0, MAKELPARAM(40, 40));
    ui::testing::Pump();
    EXPECT_EQ(owner.told, active ? std::vector<UINT>{kVisuMsgMoved} : std::vector<UINT>{});
  }
  ::SendMessage(d, WM_CLOSE, 0, 0);
  for (VisuWindow* w : std::vector<VisuWindow*>(AllVisuWindows())) delete w;
  owner.DestroyWindow();
}

VisuSettings g_targetSlots[kPlaybackVisSlots];
VisuSettings* TargetSlot(int group, int number) { return group == 1 ? &g_targetSlots[number - 1] : nullptr; }

// The commands' target: the window activated last; without one, slot 1's
// kind. The group's windows stop at its slot count.
TEST(VisuDrawing, TheTargetIsTheWindowActivatedLast) {
  for (VisuSettings& s : g_targetSlots) s = VisuSettings{};
  g_targetSlots[0].type = kVisuPeak;
  SetVisuSlotAccess(&TargetSlot);
  EXPECT_EQ(GetVisualisationTarget(), nullptr);
  EXPECT_EQ(GetVisualisationTargetKind(), kVisuPeak) << "no window: slot 1's kind";
  int32_t flags = 77;
  EXPECT_FALSE(GetVisualisationTargetFlags(&flags));
  EXPECT_EQ(flags, 77) << "left as it was";
  EXPECT_TRUE(CanOpenNewVisualisation());
  EXPECT_FALSE(OpenNewVisualisation());
  VisuSettings a, b;
  ASSERT_TRUE(SetVisualisationDefaults(a, kVisuFft1, kVisModePlayback | kVisDefaultsBuiltInOnly));
  ASSERT_TRUE(SetVisualisationDefaults(b, kVisuOsci, kVisModePlayback | kVisDefaultsBuiltInOnly));
  a.analyzerBands = 0;
  std::unique_ptr<VisuWindow> first(VisuWindow::Open(nullptr, a, PlaybackVisuGroup()));
  std::unique_ptr<VisuWindow> second(VisuWindow::Open(nullptr, b, PlaybackVisuGroup()));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Records().size(), 5u) << "no bands in the settings: 5";
  first->Activate();
  EXPECT_EQ(GetVisualisationTarget(), first->MutableSettings());
  EXPECT_EQ(GetVisualisationTargetKind(), kVisuFft1);
  second->Activate();
  EXPECT_EQ(GetVisualisationTargetKind(), kVisuOsci);
  second->MutableSettings()->flags |= 0x1000000;
  ASSERT_TRUE(SetVisualisationTargetKind(kVisuFft2));
  EXPECT_EQ(second->Kind(), kVisuFft2);
  ASSERT_TRUE(GetVisualisationTargetFlags(&flags));
  EXPECT_EQ(flags & 0x1000000, 0) << "a new kind is not frozen";
  EXPECT_FALSE(SetVisualisationTargetKind(kVisuTuner));
  EXPECT_EQ(second->Kind(), kVisuFft2);
  // Up to ten of the group's own windows.
  std::vector<std::unique_ptr<VisuWindow>> more;
  while (CanOpenNewVisualisation()) {
    ASSERT_TRUE(OpenNewVisualisation());
    ASSERT_LT(AllVisuWindows().size(), 11u);
  }
  EXPECT_EQ(OpenPlaybackVisuWindows().size(), static_cast<size_t>(kPlaybackVisSlots));
  EXPECT_FALSE(OpenNewVisualisation()) << "the 11th is refused";
  for (VisuWindow* w : OpenPlaybackVisuWindows())
    if (w != first.get() && w != second.get()) delete w;
  second.reset();
  first.reset();
  SetVisuSlotAccess(nullptr);
}

// A window's dialog made active makes the window the target; one losing
// the activation leaves the target where it is.
TEST(VisuDrawing, TheDialogMadeActiveMakesItsWindowTheTarget) {
  for (VisuSettings& s : g_targetSlots) s = VisuSettings{};
  SetVisuSlotAccess(&TargetSlot);
  VisuSettings a, b;
  ASSERT_TRUE(SetVisualisationDefaults(a, kVisuFft1, kVisModePlayback | kVisDefaultsBuiltInOnly));
  ASSERT_TRUE(SetVisualisationDefaults(b, kVisuOsci, kVisModePlayback | kVisDefaultsBuiltInOnly));
  std::unique_ptr<VisuWindow> first(VisuWindow::Open(nullptr, a, PlaybackVisuGroup()));
  std::unique_ptr<VisuWindow> second(VisuWindow::Open(nullptr, b, PlaybackVisuGroup()));
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->Dialog() && second->Dialog());
  first->Dialog()->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetVisualisationTargetKind(), kVisuFft1);
  second->Dialog()->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(GetVisualisationTargetKind(), kVisuFft1);
  second->Dialog()->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetVisualisationTargetKind(), kVisuOsci);
  first->Dialog()->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(GetVisualisationTargetKind(), kVisuOsci);
  second.reset();
  first.reset();
  SetVisuSlotAccess(nullptr);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The spectra's bands follow the rate of the mixer's project.
// Both band analysers, the scrolling one too, take new band edges when the
// mixer's rate changes: the same as a window opened at that rate.
TEST(VisuDrawing, EachBandAnalysersEdgesFollowTheMixersRate) {
  for (const int32_t kind : {kVisuFft1, kVisuFft2}) {
    SCOPED_TRACE(kind);
    VisuSettings s;
    ASSERT_TRUE(SetVisualisationDefaults(s, kind, kVisModePlayback | kVisDefaultsBuiltInOnly));
    SelectProjectMixState(nullptr);
    Opened o;
    o.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
    ASSERT_NE(o.window, nullptr);
    ASSERT_EQ(o.window->SampleRate(), 44100);
    const std::vector<float> at44 = o.window->BandEdges();
    ASSERT_FALSE(at44.empty());
    auto project = std::make_unique<ProjektInfo>();
    project->pi_Rate = 96000;
    SelectProjectMixState(project.get());
    EXPECT_TRUE(o.window->UpdateSampleRate());
    Opened fresh;
    fresh.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
    ASSERT_NE(fresh.window, nullptr);
    ASSERT_EQ(fresh.window->SampleRate(), 96000);
    EXPECT_NE(fresh.window->BandEdges(), at44);
    EXPECT_EQ(o.window->BandEdges(), fresh.window->BandEdges());
    SelectProjectMixState(nullptr);
  }
}

TEST(VisuDrawing, TheBandsFollowTheMixersRate) {
  VisuSettings s;
  ASSERT_TRUE(SetVisualisationDefaults(s, kVisuFft1, kVisModePlayback | kVisDefaultsBuiltInOnly));
  SelectProjectMixState(nullptr);
  Opened o;
  o.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
  ASSERT_NE(o.window, nullptr);
  EXPECT_EQ(o.window->SampleRate(), 44100);
  const float* table = o.window->BandEdges().data();
  const float top44 = o.window->BandEdges().back();
  auto project = std::make_unique<ProjektInfo>();
  project->pi_Rate = 96000;
  SelectProjectMixState(project.get());
  EXPECT_TRUE(o.window->UpdateSampleRate());
  EXPECT_FALSE(o.window->UpdateSampleRate()) << "once";
  EXPECT_EQ(o.window->SampleRate(), 96000);
  EXPECT_EQ(o.window->BandEdges().data(), table) << "the analyser's table stays where it is";
  const double r44 = std::pow(22050.0 / 40, 1.0 / 20), r96 = std::pow(48000.0 / 40, 1.0 / 20);
  EXPECT_NEAR(top44, 22050.0 * std::sqrt(r44) / r44, 1.0);
  EXPECT_NEAR(o.window->BandEdges().back(), 48000.0 * std::sqrt(r96) / r96, 1.0);
  SelectProjectMixState(nullptr);
  EXPECT_FALSE(o.window->UpdateSampleRate()) << "no mixer project: the rate stays";
  EXPECT_EQ(o.window->SampleRate(), 96000);
}

// A window the group opens to be shown stands on the screen; one it opens
// hidden has its dialog made but not shown.
TEST(VisuDrawing, AWindowOpenedHiddenHasItsDialogButShowsNothing) {
  VisuWindow::InstallFactory(PlaybackVisuGroup(), nullptr);
  for (const bool show : {true, false}) {
    SCOPED_TRACE(show ? "shown" : "hidden");
    VisuSettings s;
    ASSERT_TRUE(SetVisualisationDefaults(s, kVisuPeak, kVisModePlayback | kVisDefaultsBuiltInOnly));
    Opened o;
    o.window = static_cast<VisuWindow*>(PlaybackVisuGroup().CreateWindow(&s, 44100, show));
    ASSERT_NE(o.window, nullptr);
    ASSERT_NE(o.window->GetSafeHwnd(), nullptr);
    EXPECT_EQ(::IsWindowVisible(o.window->GetSafeHwnd()) != FALSE, show);
  }
  // As the other tests found them: no group makes windows of its own.
  PlaybackVisuGroup().SetWindowFactory(nullptr);
  RecordVisuGroup().SetWindowFactory(nullptr);
}

// A bold oscillograph draws its trace twice, the second line a pixel lower,
// and takes both lines away before the next trace.
TEST(VisuDrawing, ABoldTraceIsTwoLinesAndBothGoBeforeTheNext) {
  constexpr int kWidth = 200;
  std::vector<int> counts[2];  // trace pixels after each tick, plain and bold
  for (const bool bold : {false, true}) {
    SCOPED_TRACE(bold ? "bold" : "plain");
    Playback playback(2);
    Opened o;
    ASSERT_TRUE(OpenStereoWindow(o, kVisuOsci, kWidth, 120, [&](VisuSettings& s) {
      s.flags &= ~0x2;
      s.flags = bold ? s.flags | 0x4 : s.flags & ~0x4;
    }));
    const COLORREF trace = o.window->Settings().waveColor & 0xFFFFFF;
    // A tone, then a lower one whose trace lies elsewhere.
    for (const double hz : {441.0, 441.0, 300.0, 300.0}) {
      (void)playback.Float(4096, [hz](int i, int) {
        return static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * i / 44100));
      });
      (void)o.window->Tick();
      counts[bold].push_back(Count(o.window, o.window->PlotRect(), trace));
    }
  }
  ASSERT_EQ(counts[0].size(), counts[1].size());
  for (size_t tick = 0; tick < counts[0].size(); ++tick) {
    SCOPED_TRACE(tick);
    ASSERT_GT(counts[0][tick], 0);
    // The lower line adds at most a pixel to each column, and nothing of
    // the trace before stays.
    EXPECT_GE(counts[1][tick] - counts[0][tick], kWidth * 3 / 4);
    EXPECT_LE(counts[1][tick] - counts[0][tick], kWidth);
  }
}

// A bold trace's erase takes its two lines and nothing below them: a trace
// clipped to the plot's bottom row leaves the row under its second line
// as the box around the plot has it (the plot's background another colour
// than the box's).
TEST(VisuDrawing, ABoldTracesEraseTakesOnlyItsTwoLines) {
  Playback playback(2);
  Opened o;
  ASSERT_TRUE(OpenStereoWindow(o, kVisuOsci, 200, 120, [](VisuSettings& s) {
    s.flags = (s.flags & ~0x2) | 0x4;
    s.backColor = 0x101010;
  }));
  const RECT p = o.window->PlotRect();
  const COLORREF trace = o.window->Settings().waveColor & 0xFFFFFF;
  for (const double hz : {441.0, 441.0, 300.0, 300.0}) {
    (void)playback.Float(4096, [hz](int i, int) {
      return static_cast<float>(2.0 * std::sin(2 * std::numbers::pi * hz * i / 44100));
    });
    (void)o.window->Tick();
  }
  EXPECT_GT(Count(o.window, RECT{p.left, p.bottom - 1, p.right, p.bottom}, trace), 10) << "clipped to the bottom row";
  EXPECT_EQ(Count(o.window, RECT{p.left, p.bottom + 1, p.right, p.bottom + 2}, kVisuBoxColour), p.right - p.left);
}

// A display reset starts every channel's level and edge again, the last
// channel's too, and keeps what else its record holds; with clearing the
// whole record goes, but for the channel's own index.
TEST(VisuDrawing, AResetStartsEveryChannelsRecordAgain) {
  Playback playback(2);
  Opened o;
  ASSERT_TRUE(OpenStereoWindow(o, kVisuPeak, 200, 100));
  for (int tick = 0; tick < 4; ++tick) {
    (void)playback.Float(4096, [](int i, int c) { return static_cast<float>((c + 1) * 0.3 * std::sin(0.05 * i)); });
    (void)o.window->Tick();
  }
  const std::vector<MeterBand> before = o.window->Records();
  ASSERT_EQ(before.size(), 2u);
  for (const MeterBand& b : before) {
    ASSERT_GT(b.w[0], 0.0f);
    ASSERT_GT(b.w[7], 0.0f);
  }
  o.window->ResetDisplay(false, false);
  for (size_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    const MeterBand& b = o.window->Records()[c];
    EXPECT_EQ(b.w[0], 0.0f);
    EXPECT_EQ(b.w[1], 0.0f);
    for (int word = 2; word < 10; ++word) EXPECT_EQ(b.w[word], before[c].w[word]) << "word " << word;
  }
  o.window->ResetDisplay(true, false);
  for (size_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    const MeterBand& b = o.window->Records()[c];
    for (int word = 0; word < 10; ++word) EXPECT_EQ(b.w[word], word == 5 ? static_cast<float>(c) : 0.0f) << word;
  }
}

// The correlation, direction and bit meters keep their time constants at
// the window's rate: as made, and after a reset of all windows once the
// mixer's rate changed, each meter moves as one timed by the window's
// values at that rate (correlation 1400 and 80000 ms, direction 300 and
// 150 ms, a bit hold of 400 ms).
TEST(VisuDrawing, TheStereoAndBitMetersAreTimedAtTheWindowsRate) {
  // Stereo frames whose channels drift apart, then silence.
  std::vector<float> frames;
  for (int i = 0; i < 6000; ++i) {
    const double x = std::sin(0.01 * i), y = std::sin(0.01 * i + 0.0005 * i);
    frames.push_back(static_cast<float>(i < 4000 ? 0.5 * x : 0.0));
    frames.push_back(static_cast<float>(i < 4000 ? 0.5 * y : 0.0));
  }
  std::vector<float> bits(44100, 0.0f);
  bits[0] = 12345.0f / 32768.0f;
  SelectProjectMixState(nullptr);
  for (const int32_t kind : {kVisuCorr, kVisuDir, kVisuBit}) {
    SCOPED_TRACE(kind);
    VisuSettings s;
    ASSERT_TRUE(SetVisualisationDefaults(s, kind, kVisModePlayback | kVisDefaultsBuiltInOnly));
    Opened o;
    o.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
    ASSERT_NE(o.window, nullptr);
    auto project = std::make_unique<ProjektInfo>();
    project->pi_Rate = 96000;
    for (const int32_t rate : {44100, 96000}) {
      SCOPED_TRACE(rate);
      if (rate == 96000) {
        SelectProjectMixState(project.get());
        ASSERT_TRUE(o.window->UpdateSampleRate());
        (void)PlaybackVisuGroup().ResetAllWindows(true, false, false);
      }
      VisuRegistration* reg = PlaybackVisuGroup().FindRegistrationById(o.window->Registration());
      ASSERT_TRUE(reg != nullptr && reg->analyzer != nullptr);
      if (kind == kVisuBit) {
        auto* meter = dynamic_cast<VisuAnalBit*>(reg->analyzer.get());
        ASSERT_NE(meter, nullptr);
        VisuAnalBit want(nullptr);
        want.SetTiming(true, rate, 400);
        // Step by step through the hold: the count falls where the reference's does.
        for (size_t at = 0; at < bits.size(); at += 100) {
          const int32_t n = static_cast<int32_t>(std::min<size_t>(100, bits.size() - at));
          meter->Process(bits.data() + at, n);
          want.Process(bits.data() + at, n);
          ASSERT_EQ(meter->State().currentBits, want.State().currentBits) << "after " << at + n << " samples";
        }
        continue;
      }
      auto* meter = dynamic_cast<VisuStereoMeter*>(reg->analyzer.get());
      ASSERT_NE(meter, nullptr);
      std::unique_ptr<VisuStereoMeter> want;
      if (kind == kVisuCorr) {
        auto c = std::make_unique<VisuAnalCorr>(nullptr);
        c->SetTiming(true, rate, 1400, 80000);
        want = std::move(c);
      } else {
        auto d = std::make_unique<VisuAnalDir>(nullptr);
        d->SetTiming(true, rate, 300, 150);
        want = std::move(d);
      }
      for (size_t at = 0; at < frames.size() / 2; at += 500) {
        meter->Process(frames.data() + 2 * at, 500);
        want->Process(frames.data() + 2 * at, 500);
        ASSERT_EQ(std::vector<float>(meter->Triple(), meter->Triple() + 3),
                  std::vector<float>(want->Triple(), want->Triple() + 3))
            << "after " << at + 500 << " frames";
      }
    }
    SelectProjectMixState(nullptr);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The plot rectangle a kind keeps of its client area: each kind's scale
// margins, the spectroscope's and spectrogramme's axis strips, the level
// meter's value boxes, the grid cuts of the oscillograph and phase scope
// and the centring, each at the edge where it starts to apply.
TEST(VisuDrawing, EachKindsPlotIsItsClientLessItsMarginsStripsAndBoxes) {
  constexpr int32_t kScales = 0x2, kLog = 0x10, kValues = 0x400, kRms = 0x2000, kFrozen = 0x1000000;
  struct Case {
    const char* what;
    int32_t kind;
    int32_t flags;  // of kScales, kLog, kValues, kRms and kFrozen; the others as the defaults have them
    bool record;
    RECT client, plot;
    bool valid = true;
  } cases[] = {
      // Scales: Osci right 12, then width to tens and height to eights, centred.
      {"osci with scales", kVisuOsci, kScales, false, {10, 20, 230, 160}, {14, 22, 214, 158}},
      {"osci without scales", kVisuOsci, 0, false, {10, 20, 233, 167}, {11, 21, 231, 165}},
      {"phase with scales keeps its sides", kVisuPhase, kScales, false, {10, 20, 233, 167}, {11, 23, 231, 163}},
      {"correlation: right, bottom and left 12", kVisuCorr, kScales, false, {10, 20, 230, 160}, {22, 20, 218, 148}},
      {"direction: bottom 12", kVisuDir, kScales, false, {10, 20, 230, 160}, {10, 20, 230, 148}},
      {"direction without scales keeps its client", kVisuDir, 0, false, {10, 20, 230, 160}, {10, 20, 230, 160}},
      {"spectrogramme: 4 round, 25 right and its 11-pixel strip", kVisuFft2, kScales, false, {10, 20, 230, 160},
       {14, 24, 194, 156}},
      {"frozen spectrogramme: no strip", kVisuFft2, kScales | kFrozen, false, {10, 20, 230, 160}, {14, 24, 205, 156}},
      {"spectrogramme without scales: the strip only", kVisuFft2, 0, false, {10, 20, 230, 160}, {10, 20, 219, 160}},
      {"linear spectroscope: 4 left and top, 22 right, 12 and its strip below", kVisuFft1, kScales, false,
       {10, 20, 230, 160}, {14, 24, 208, 137}},
      {"logarithmic spectroscope: no strip", kVisuFft1, kScales | kLog, false, {10, 20, 230, 160}, {14, 24, 208, 148}},
      {"spectroscope 20 high after its margins: no strip", kVisuFft1, kScales, false, {10, 20, 230, 56},
       {14, 24, 208, 44}},
      {"spectroscope 21 high after its margins: the strip", kVisuFft1, kScales, false, {10, 20, 230, 57},
       {14, 24, 208, 34}},
      {"spectroscope without scales, 20 high: no strip", kVisuFft1, 0, false, {10, 20, 230, 40}, {10, 20, 230, 40}},
      {"spectroscope without scales, 21 high: the strip", kVisuFft1, 0, false, {10, 20, 230, 41}, {10, 20, 230, 30}},
      // The level meter's value boxes: 22 left and 10 on top, mirrored
      // without scales, one more on the left with RMS.
      {"meter with scales", kVisuPeak, kScales, false, {10, 20, 230, 160}, {14, 24, 208, 148}},
      {"meter with scales and values", kVisuPeak, kScales | kValues, false, {10, 20, 230, 160}, {36, 34, 208, 148}},
      {"meter with values, no scales", kVisuPeak, kValues, false, {10, 20, 230, 160}, {32, 30, 208, 150}},
      {"meter with values and RMS, no scales", kVisuPeak, kValues | kRms, false, {10, 20, 230, 160},
       {33, 30, 208, 150}},
      // A record meter higher than wide without RMS drops its captions'
      // 22 pixels (and their mirror without scales).
      {"record meter higher than wide, scales", kVisuPeak, kScales | kValues, true, {10, 20, 70, 240},
       {14, 34, 48, 228}},
      {"record meter higher than wide, no scales", kVisuPeak, kValues, true, {10, 20, 70, 240}, {10, 30, 70, 230}},
      {"record meter higher than wide with RMS keeps them", kVisuPeak, kValues | kRms, true, {10, 20, 70, 240},
       {33, 30, 48, 230}},
      {"playback meter higher than wide keeps them", kVisuPeak, kValues, false, {10, 20, 70, 240}, {32, 30, 48, 230}},
      {"record meter as high as wide keeps them", kVisuPeak, kValues, true, {10, 20, 110, 96}, {32, 30, 88, 86}},
      {"record meter one higher than wide", kVisuPeak, kValues, true, {10, 20, 110, 97}, {10, 30, 110, 87}},
      // A plot needs two pixels each way.
      {"2 x 2 is a plot", kVisuDir, 0, false, {10, 20, 12, 22}, {10, 20, 12, 22}},
      {"1 wide is none", kVisuDir, 0, false, {10, 20, 11, 22}, {10, 20, 11, 22}, false},
      {"1 high is none", kVisuDir, 0, false, {10, 20, 12, 21}, {10, 20, 12, 21}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VisuSettings s;
    ASSERT_TRUE(SetVisualisationDefaults(s, c.kind, (c.record ? kVisModeRecord : kVisModePlayback) |
                                                        kVisDefaultsBuiltInOnly));
    s.flags = (s.flags & ~(kScales | kLog | kValues | kRms | kFrozen)) | c.flags;
    Opened o;
    o.window = VisuWindow::Open(nullptr, s, c.record ? RecordVisuGroup() : PlaybackVisuGroup());
    ASSERT_NE(o.window, nullptr);
    (void)o.window->Layout(c.client);
    EXPECT_EQ(o.window->LayoutValid(), c.valid);
    const RECT p = o.window->PlotRect();
    EXPECT_EQ(p.left, c.plot.left);
    EXPECT_EQ(p.top, c.plot.top);
    EXPECT_EQ(p.right, c.plot.right);
    EXPECT_EQ(p.bottom, c.plot.bottom);
  }
}

// The analyser dialog's plot area on every side of its client area, and
// the zoom sliders on the plot's edges: the spectroscope's below it, the
// spectrogramme's right of it, each one pixel off the plot and 10 pixels
// thick; a client too small for the margins leaves an empty area.
TEST(VisuDrawing, ThePlotAreaAndTheZoomSlidersLieOnTheirEdges) {
  struct Case {
    const char* what;
    int32_t kind;
    int width, height;  // client size
  } cases[] = {
      {"spectroscope", kVisuFft1, 300, 200},
      {"spectrogramme, odd sizes", kVisuFft2, 321, 167},
      {"too small for the margins", kVisuFft1, 20, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VisuSettings s;
    ASSERT_TRUE(SetVisualisationDefaults(s, c.kind, kVisModePlayback | kVisDefaultsBuiltInOnly));
    s.flags &= ~0x10;  // linear frequencies: the kinds' zoom sliders show
    Opened o;
    o.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
    ASSERT_NE(o.window, nullptr);
    HWND d = o.window->GetSafeHwnd();
    RECT outer{}, client{};
    ::GetWindowRect(d, &outer);
    ::GetClientRect(d, &client);
    ::SetWindowPos(d, nullptr, 0, 0, (outer.right - outer.left) - client.right + c.width,
                   (outer.bottom - outer.top) - client.bottom + c.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::GetClientRect(d, &client);
    ASSERT_EQ(client.right, c.width);
    ASSERT_EQ(client.bottom, c.height);
    // Margins of the frame, then two pixels inside at the left and top and
    // four at the right and bottom.
    const RECT a = o.window->Dialog()->PlotArea();
    EXPECT_EQ(a.left, 17 + 2);
    EXPECT_EQ(a.top, 35 + 2);
    EXPECT_EQ(a.right, std::max(c.width - 12 - 4, 19));
    EXPECT_EQ(a.bottom, std::max(c.height - 17 - 4, 37));
    if (c.width < 100) continue;
    ::UpdateWindow(d);
    ui::testing::Pump();
    const RECT p = o.window->PlotRect();
    HV_Slider& slider = c.kind == kVisuFft1 ? o.window->Dialog()->XSlider() : o.window->Dialog()->YSlider();
    ASSERT_TRUE(::IsWindowVisible(slider.GetSafeHwnd()) != FALSE);
    RECT r{};
    ::GetWindowRect(slider.GetSafeHwnd(), &r);
    POINT corner{r.left, r.top};
    ::ScreenToClient(d, &corner);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (c.kind == kVisuFft1) {
      EXPECT_EQ(corner.x, p.left);
      EXPECT_EQ(corner.y, p.bottom + 1);
      EXPECT_EQ(w, p.right - p.left + 1);
      EXPECT_EQ(h, 10);
    } else {
      EXPECT_EQ(corner.x, p.right + 1);
      EXPECT_EQ(corner.y, p.top);
      EXPECT_EQ(w, 10);
      EXPECT_EQ(h, p.bottom - p.top + 1);
    }
    HV_Slider& other = c.kind == kVisuFft1 ? o.window->Dialog()->YSlider() : o.window->Dialog()->XSlider();
    EXPECT_FALSE(::IsWindowVisible(other.GetSafeHwnd()) != FALSE) << "only the kind's own slider shows";
  }
}

// A window opened with a zoom its settings kept (from the last session)
// shows that zoom on its kind's slider, so that the first drag starts
// from the section that is drawn.
TEST(VisuDrawing, AKeptZoomOpensOnTheKindsSlider) {
  struct Case {
    const char* what;
    int32_t kind;
    float start, end;
  } cases[] = {
      {"spectroscope, a middle section", kVisuFft1, 0.25f, 0.75f},
      {"spectroscope, from the bottom", kVisuFft1, 0.0f, 0.4f},
      {"spectrogramme, a low section", kVisuFft2, 0.1f, 0.4f},
      {"spectrogramme, up to the top", kVisuFft2, 0.5f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VisuSettings s;
    ASSERT_TRUE(SetVisualisationDefaults(s, c.kind, kVisModePlayback | kVisDefaultsBuiltInOnly));
    s.flags &= ~0x10;  // linear frequencies: the kinds' zoom sliders show
    (c.kind == kVisuFft1 ? s.rangeXStart : s.rangeYStart) = c.start;
    (c.kind == kVisuFft1 ? s.rangeXEnd : s.rangeYEnd) = c.end;
    Opened o;
    o.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
    ASSERT_NE(o.window, nullptr);
    ::UpdateWindow(o.window->GetSafeHwnd());
    ui::testing::Pump();
    HV_Slider& slider = c.kind == kVisuFft1 ? o.window->Dialog()->XSlider() : o.window->Dialog()->YSlider();
    ASSERT_TRUE(::IsWindowVisible(slider.GetSafeHwnd()) != FALSE);
    // The vertical slider runs upside down and reports its values mirrored.
    const bool up = slider.Inverted();
    const double first = up ? -slider.Maximum() : slider.Minimum(), last = up ? -slider.Minimum() : slider.Maximum();
    const double start = up ? -slider.End() : slider.Start(), end = up ? -slider.Start() : slider.End();
    ASSERT_GT(last, first);
    EXPECT_NEAR((start - first) / (last - first), c.start, 1e-4);
    EXPECT_NEAR((end - first) / (last - first), c.end, 1e-4);
    // Where the body is drawn: from the left, or up from the foot as the
    // plot's frequencies run.
    ASSERT_GT(slider.StepCount(), 20);
    const double a = double(slider.PixelOf(slider.Start())) / slider.StepCount();
    const double z = double(slider.PixelOf(slider.End())) / slider.StepCount();
    EXPECT_NEAR(up ? 1 - z : a, c.start, 0.05);
    EXPECT_NEAR(up ? 1 - a : z, c.end, 0.05);
    // The window keeps the zoom it was given.
    EXPECT_FLOAT_EQ(c.kind == kVisuFft1 ? o.window->Settings().rangeXStart : o.window->Settings().rangeYStart, c.start);
    EXPECT_FLOAT_EQ(c.kind == kVisuFft1 ? o.window->Settings().rangeXEnd : o.window->Settings().rangeYEnd, c.end);
  }
}

// At its first showing the dialog moves onto the usable area.
TEST(VisuDrawing, TheFirstShowingKeepsTheWindowOnTheScreen) {
  RECT area{};
  ASSERT_TRUE(::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
  struct Case {
    const char* what;
    RECT saved, expected;
  } cases[] = {
      {"inside stays", {100, 100, 500, 300}, {100, 100, 500, 300}},
      {"below the bottom moves up", {100, area.bottom - 50, 500, area.bottom + 150},
       {100, area.bottom - 200, 500, area.bottom}},
      {"beyond the right moves left", {area.right - 100, 100, area.right + 300, 300},
       {area.right - 400, 100, area.right, 300}},
      {"wholly left of the area spans it", {area.left - 600, 100, area.left - 200, 300},
       {area.left, 100, area.right, 300}},
      {"the bottom on the area's bottom stays", {100, area.bottom - 200, 500, area.bottom},
       {100, area.bottom - 200, 500, area.bottom}},
      {"one row below the bottom moves up by one", {100, area.bottom - 199, 500, area.bottom + 1},
       {100, area.bottom - 200, 500, area.bottom}},
      {"the right on the area's right stays", {area.right - 400, 100, area.right, 300},
       {area.right - 400, 100, area.right, 300}},
      {"one column beyond the right moves left by one", {area.right - 399, 100, area.right + 1, 300},
       {area.right - 400, 100, area.right, 300}},
      {"the left edge left of the area is cut to it", {area.left - 100, 100, area.left + 300, 300},
       {area.left, 100, area.left + 300, 300}},
      {"the left edge one column left of the area is cut to it", {area.left - 1, 100, area.left + 300, 300},
       {area.left, 100, area.left + 300, 300}},
      {"the left edge on the area's left stays", {area.left, 100, area.left + 300, 300},
       {area.left, 100, area.left + 300, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VisuSettings s;
    ASSERT_TRUE(SetVisualisationDefaults(s, kVisuPeak, kVisModePlayback | kVisDefaultsBuiltInOnly));
    s.left = c.saved.left, s.top = c.saved.top, s.right = c.saved.right, s.bottom = c.saved.bottom;
    Opened o;
    o.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
    ASSERT_NE(o.window, nullptr);
    RECT r{};
    ::GetWindowRect(o.window->GetSafeHwnd(), &r);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

}  // namespace
}  // namespace rx
namespace rx {
namespace {

// A text as the analyser's picture draws it: its ink (the pixels of the
// text colour) drawn at (0, 0) in the scales' small face, and its extent.
struct Ink {
  SIZE extent{};
  std::vector<POINT> pixels;
  RECT box{1000, 1000, -1000, -1000};
};

Ink InkOf(const std::string& text, COLORREF colour) {
  Ink ink;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 120, 40);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  HFONT font = ::CreateFont(-10, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, FF_SWISS, "Arial");
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  const RECT all{0, 0, 120, 40};
  HBRUSH back = ::CreateSolidBrush(kVisuBoxColour);
  ::FillRect(dc, &all, back);
  ::DeleteObject(back);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  ::TextOut(dc, 10, 10, text.c_str(), static_cast<int>(text.size()));
  ::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &ink.extent);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x)
      if (::GetPixel(dc, x, y) == colour) {
        ink.pixels.push_back(POINT{x - 10, y - 10});
        ink.box = {std::min<LONG>(ink.box.left, x - 10), std::min<LONG>(ink.box.top, y - 10),
                   std::max<LONG>(ink.box.right, x - 9), std::max<LONG>(ink.box.bottom, y - 9)};
      }
  ::SelectObject(dc, oldFont);
  ::DeleteObject(font);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return ink;
}

// `text` stands in the window's picture with its origin at (x, y): all its
// ink is there and, a pixel round its ink (below and beside it only, where
// ticks stand right above), nothing else of its colour.
::testing::AssertionResult TextAt(const VisuWindow* w, const std::string& text, int x, int y,
                                  COLORREF colour = kVisuTextColour, bool clearAbove = true) {
  const Ink ink = InkOf(text, colour);
  if (ink.pixels.empty()) return ::testing::AssertionFailure() << "\"" << text << "\" has no ink";
  for (const POINT& p : ink.pixels)
    if (w->PixelAt(x + p.x, y + p.y) != colour)
      return ::testing::AssertionFailure() << "\"" << text << "\" at " << x << "," << y << ": no ink at "
                                           << x + p.x << "," << y + p.y;
  const RECT around{x + ink.box.left - 1, y + ink.box.top - (clearAbove ? 1 : 0), x + ink.box.right + 1,
                    y + ink.box.bottom + 1};
  const int seen = Count(w, around, colour);
  if (seen != static_cast<int>(ink.pixels.size()))
    return ::testing::AssertionFailure() << "\"" << text << "\" at " << x << "," << y << ": " << seen
                                         << " pixels of its colour round its " << ink.pixels.size();
  return ::testing::AssertionSuccess();
}

SIZE ExtentOf(const std::string& text) { return InkOf(text, kVisuTextColour).extent; }

// The axes' texts, ticks and grid lines of each kind, drawn at the
// layout's full paint before any block: each text's origin by the kind's
// rule, in the 44.1 kHz band of a window that has seen no material.
TEST(VisuDrawing, EachKindsAxisTextsTicksAndLinesStandWhereTheirRulesPutThem) {
  struct Placed {
    std::string text;
    int x, y;
    bool clearAbove = true;
  };
  struct Case {
    const char* what;
    int32_t kind;
    std::function<void(VisuSettings&)> set;
    RECT client;
    // The texts from the plot; the columns a grid line runs down (at the
    // plot's fourth row) and those none does; pixels of the text colour
    // and rectangles with none.
    std::function<std::vector<Placed>(const RECT&)> texts;
    std::function<std::vector<int>(const RECT&)> lines = {}, noLines = {};
    std::function<std::vector<POINT>(const RECT&)> inked = {};
    std::function<std::vector<RECT>(const RECT&)> blank = {};
  };
  const auto scales = [](int32_t more) {
    return [=](VisuSettings& s) { s.flags = (s.flags & ~(0x2 | 0x4 | 0x10)) | 0x2 | more; };
  };
  const auto centred = [](const std::string& s, int x, int y) { return Placed{s, x - ExtentOf(s).cx / 2, y}; };
  constexpr double kNyquist = 22050;
  // The linear spectroscope's texts, one per step from the band's low end.
  const auto linearSpectroscope = [](double lo, double width, int step) {
    return [=](const RECT& p) {
      std::vector<Placed> out;
      for (int f = 0;; f += step) {
        if (f < lo) continue;
        const int x = static_cast<int>((f - lo) * (p.right - p.left) / width);
        if (x > p.right - p.left) break;
        char text[16];
        std::snprintf(text, sizeof text, f % 1000 == 0 && f > 0 ? "%d k" : "%d", f % 1000 == 0 && f > 0 ? f / 1000 : f);
        out.push_back({text, p.left + x - 4, p.bottom + 11 + 2});
      }
      return out;
    };
  };
  const auto logX = [=](const RECT& p, double f) {
    return p.left + static_cast<int>((std::log10(f) - std::log10(40.0)) * (p.right - p.left) /
                                     (std::log10(kNyquist) - std::log10(40.0)));
  };
  const Case cases[] = {
      // Lines at each quarter and the last column; under each the angle,
      // 180 at the left to 0 at the right; -1 and +1 beside the plot.
      {"correlation", kVisuCorr, scales(0), {0, 0, 224, 140},
       [=](const RECT& p) {
         const int l = p.left, r = p.right, b = p.bottom, midY = p.top + (p.bottom - p.top - ExtentOf("-1").cy) / 2;
         return std::vector<Placed>{centred("180", l, b + 2),  centred("135", l + 50, b + 2),
                                    centred("90", l + 100, b + 2), centred("45", l + 150, b + 2),
                                    centred("0", r - 1, b + 2),   {"-1", l - 2 - ExtentOf("-1").cx, midY},
                                    {"+1", r + 2, midY}};
       },
       [](const RECT& p) { return std::vector<int>{p.left, p.left + 50, p.left + 100, p.left + 150, p.right - 1}; },
       [](const RECT& p) { return std::vector<int>{p.left + 1, p.left + 51, p.left + 49, p.right - 2}; }},
      // 341 wide: the quarters lie at 85, 170 and 255, a little right of
      // 135, 90 and 45 degrees, which they read.
      {"correlation 341 wide", kVisuCorr, scales(0), {0, 0, 365, 140},
       [=](const RECT& p) {
         const int l = p.left, b = p.bottom;
         return std::vector<Placed>{centred("180", l, b + 2), centred("135", l + 85, b + 2),
                                    centred("90", l + 170, b + 2), centred("45", l + 255, b + 2),
                                    centred("0", p.right - 1, b + 2)};
       },
       [](const RECT& p) { return std::vector<int>{p.left + 85, p.left + 170, p.left + 255, p.right - 1}; }},
      {"correlation, bold lines", kVisuCorr, scales(0x4), {0, 0, 224, 140}, [](const RECT&) { return std::vector<Placed>{}; },
       [](const RECT& p) { return std::vector<int>{p.left, p.left + 1, p.left + 50, p.left + 51, p.right - 1}; },
       [](const RECT& p) { return std::vector<int>{p.left + 2, p.left + 49, p.left + 52}; }},
      {"direction", kVisuDir, scales(0), {0, 0, 200, 140},
       [=](const RECT& p) {
         return std::vector<Placed>{centred("L", p.left + 50, p.bottom + 2), centred("C", p.left + 100, p.bottom + 2),
                                    centred("R", p.left + 150, p.bottom + 2)};
       },
       [](const RECT& p) { return std::vector<int>{p.left, p.left + 50, p.left + 100, p.left + 150, p.right - 1}; },
       {}, {},
       [](const RECT& p) {
         return std::vector<RECT>{{p.left, p.bottom, p.left + 30, p.bottom + 12},
                                  {p.right - 30, p.bottom, p.right, p.bottom + 12}};
       }},
      // 1000 columns for 22050 Hz: every kHz a text 4 pixels left of its
      // one-pixel tick on the strip's foot, a grid line every 2 kHz.
      {"linear spectroscope", kVisuFft1, scales(0), {0, 0, 1026, 140}, linearSpectroscope(0, kNyquist, 1000),
       [](const RECT& p) {
         std::vector<int> out;
         for (int f = 2000; f <= 22000; f += 2000) out.push_back(p.left + static_cast<int>(f * 1000.0 / 22050));
         return out;
       },
       [](const RECT& p) {
         std::vector<int> out;
         for (int f = 1000; f <= 21000; f += 2000) out.push_back(p.left + static_cast<int>(f * 1000.0 / 22050));
         return out;
       },
       [](const RECT& p) {
         std::vector<POINT> out;
         for (int f = 0; f <= 22000; f += 1000)
           out.push_back(POINT{p.left + static_cast<int>(f * 1000.0 / 22050), p.bottom + 11});
         return out;
       },
       [](const RECT& p) {
         std::vector<RECT> out;
         for (int f = 0; f <= 21000; f += 1000) {
           const int x = p.left + static_cast<int>(f * 1000.0 / 22050);
           out.push_back(RECT{x + 1, p.bottom + 11, x + 20, p.bottom + 12});
         }
         return out;
       }},
      // A band 1102.5 Hz wide: steps of 100 Hz from the first above its
      // low end; 3000 Hz is "3 k".
      {"zoomed linear spectroscope", kVisuFft1,
       [](VisuSettings& s) {
         s.flags = (s.flags & ~(0x4 | 0x10)) | 0x2;
         s.rangeXStart = 0.1f, s.rangeXEnd = 0.15f;
       },
       {0, 0, 1026, 140},
       linearSpectroscope(double(0.1f) * kNyquist, (double(0.15f) - double(0.1f)) * kNyquist, 100)},
      // Every 2 kHz from the foot up, right-aligned to the strip's end 25
      // pixels past the slider's strip, never left of its start.
      {"linear spectrogramme", kVisuFft2, scales(0), {0, 0, 240, 300},
       [](const RECT& p) {
         std::vector<Placed> out;
         for (int f = 0; f <= 22000; f += 2000) {
           const std::string s = f == 0 ? "0" : std::to_string(f / 1000) + " kHz";
           const SIZE e = ExtentOf(s);
           const int y = p.bottom - 1 - static_cast<int>(f * double(p.bottom - p.top) / 22050);
           out.push_back({s, std::max<int>(p.right + 11 + 25 - e.cx, p.right + 11 + 1), y - e.cy / 2});
         }
         return out;
       }},
      // A logarithmic scale from 40 Hz: ticks every 10 Hz, from 100 Hz every
      // 100, from 1 kHz every 1000, from 10 kHz every 2000, 2 x 2 at each
      // decade and 1 x 2 elsewhere; the Nyquist frequency labelled on the
      // right edge. The first text keeps to the plot, the decades' texts
      // centre on their ticks.
      {"logarithmic spectroscope", kVisuFft1, scales(0x10), {0, 0, 226, 140},
       [=](const RECT& p) {
         std::vector<Placed> out{{"40", p.left + 1, p.bottom + 2}};
         for (const auto& [f, s] : {std::pair{100.0, "100"}, {1000.0, "1k"}, {10000.0, "10k"}})
           out.push_back({s, logX(p, f) - ExtentOf(s).cx / 2, p.bottom + 2});
         char top[16];
         std::snprintf(top, sizeof top, "%.1fk", kNyquist / 1000);
         // Its "k" reaches up to the ticks' last row.
         out.push_back({top, p.right - ExtentOf(top).cx / 2, p.bottom + 2, false});
         return out;
       },
       {}, {},
       [=](const RECT& p) {
         std::vector<POINT> out;
         for (double f : {100.0, 1000.0, 10000.0})
           for (const POINT d : {POINT{0, 0}, POINT{1, 0}, POINT{0, 1}, POINT{1, 1}})
             out.push_back(POINT{logX(p, f) + d.x, p.bottom + d.y});
         for (double f : {40.0, 50.0, 200.0, 2000.0, 12000.0, 22000.0})
           for (int dy : {0, 1}) out.push_back(POINT{logX(p, f), p.bottom + dy});
         for (int dy : {0, 1}) out.push_back(POINT{p.right, p.bottom + dy});
         return out;
       },
       [=](const RECT& p) {
         std::vector<RECT> out;
         for (double f : {100.0, 1000.0, 10000.0})
           out.push_back(RECT{logX(p, f) + 2, p.bottom, logX(p, f) + 4, p.bottom + 2});
         for (double f : {50.0, 200.0, 2000.0})
           out.push_back(RECT{logX(p, f) + 1, p.bottom, logX(p, f) + 3, p.bottom + 2});
         return out;
       }},
      {"logarithmic spectroscope 79 wide", kVisuFft1, scales(0x10), {0, 0, 105, 140},
       [](const RECT&) { return std::vector<Placed>{}; }, {}, {},
       [=](const RECT& p) { return std::vector<POINT>{{logX(p, 1000), p.bottom}}; }},
      {"logarithmic spectroscope 78 wide: no axis", kVisuFft1, scales(0x10), {0, 0, 104, 140},
       [](const RECT&) { return std::vector<Placed>{}; }, {}, {}, {},
       [](const RECT& p) { return std::vector<RECT>{{p.left, p.bottom, p.right, p.bottom + 14}}; }},
      // Rows of eight: row 0 hangs from its line, row 8 stands on it, the
      // others centre on theirs; right-aligned 12 pixels past the plot,
      // "dB" 13.
      {"oscillograph of 6 dB", kVisuOsci, [](VisuSettings& s) { s.flags = (s.flags & ~0x4) | 0x2, s.peakMax = 6; },
       {0, 0, 212, 136},
       [](const RECT& p) {
         const int vs = (p.bottom - p.top) / 8;
         const auto at = [&](const std::string& s, int row) {
           const SIZE e = ExtentOf(s);
           const int y = p.top + row * vs;
           return Placed{s, (row == 4 ? p.right + 13 : p.right + 12) - e.cx,
                         row == 0 ? y : row == 8 ? y - e.cy : y - e.cy / 2};
         };
         return std::vector<Placed>{at("6", 0),  at("0", 2), at("-6", 3), at("dB", 4),
                                    at("-6", 5), at("0", 6), at("6", 8)};
       }},
      {"oscillograph of 0 dB", kVisuOsci, [](VisuSettings& s) { s.flags = (s.flags & ~0x4) | 0x2, s.peakMax = 0; },
       {0, 0, 212, 136},
       [](const RECT& p) {
         const int vs = (p.bottom - p.top) / 8;
         const auto at = [&](const std::string& s, int row) {
           const SIZE e = ExtentOf(s);
           const int y = p.top + row * vs;
           return Placed{s, (row == 4 ? p.right + 13 : p.right + 12) - e.cx,
                         row == 0 ? y : row == 8 ? y - e.cy : y - e.cy / 2};
         };
         return std::vector<Placed>{at("0", 0), at("-6", 2), at("dB", 4), at("-6", 6), at("0", 8)};
       }},
      // The level meter's captions beside its value boxes: lying, "Peak"
      // over the left boxes and "Max" over the right ones; standing, "Peak"
      // under the boxes' column and "Max" over it. The reference, signed,
      // centred over a lying meter and beside a standing one.
      {"lying meter's captions and reference", kVisuPeak,
       [](VisuSettings& s) {
         s.flags = (s.flags & ~(0x10 | 0x2000 | 0x4000)) | 0x2 | 0x400;
         s.referencePeak = 3.0f;
       },
       {0, 0, 300, 80},
       [](const RECT& p) {
         const std::string ref = "[Ref.: +3.0 dB]";
         return std::vector<Placed>{{"Peak", p.left - 22, p.top - 11}, {"Max", p.right + 2, p.top - 11},
                                    {ref, p.left + (p.right - p.left - ExtentOf(ref).cx) / 2, p.top - 11}};
       }},
      {"standing meter's captions and reference", kVisuPeak,
       [](VisuSettings& s) {
         s.flags = (s.flags & ~(0x10 | 0x2000 | 0x4000)) | 0x2 | 0x400;
         s.referencePeak = -6.0f;
       },
       {0, 0, 80, 300},
       [](const RECT& p) {
         const int line = ExtentOf("+88.8").cy, y = p.top + (p.bottom - p.top - 2 * line) / 2;
         return std::vector<Placed>{{"Peak", p.left - 22, p.bottom}, {"Max", p.left - 22, p.top - 11},
                                    {"[Ref.", p.left - 23, y}, {"-6.0]", p.left - 23, y + line}};
       }},
      {"oscillograph of 3 dB: no texts", kVisuOsci, [](VisuSettings& s) { s.flags |= 0x2, s.peakMax = 3; },
       {0, 0, 212, 136}, [](const RECT&) { return std::vector<Placed>{}; }, {}, {}, {},
       [](const RECT& p) { return std::vector<RECT>{{p.right, p.top, p.right + 12, p.bottom}}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VisuSettings s;
    ASSERT_TRUE(SetVisualisationDefaults(s, c.kind, kVisModePlayback | kVisDefaultsBuiltInOnly));
    c.set(s);
    Opened o;
    o.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
    ASSERT_NE(o.window, nullptr);
    // The dialog's picture reaches past the plot's client area, as its own
    // client does.
    ASSERT_TRUE(o.window->Layout(c.client, 1100, 400));
    const RECT p = o.window->PlotRect();
    const COLORREF grid = o.window->Settings().gridColor & 0xFFFFFF;
    for (const Placed& t : c.texts(p)) EXPECT_TRUE(TextAt(o.window, t.text, t.x, t.y, kVisuTextColour, t.clearAbove));
    if (c.lines) {
      for (int x : c.lines(p)) EXPECT_EQ(o.window->PixelAt(x, p.top + 3), grid) << "a line down column " << x;
    }
    if (c.noLines) {
      for (int x : c.noLines(p)) EXPECT_NE(o.window->PixelAt(x, p.top + 3), grid) << "no line down column " << x;
    }
    if (c.inked) {
      for (const POINT& q : c.inked(p)) EXPECT_EQ(o.window->PixelAt(q.x, q.y), kVisuTextColour) << q.x << "," << q.y;
    }
    if (c.blank) {
      for (const RECT& r : c.blank(p))
        EXPECT_EQ(Count(o.window, r, kVisuTextColour), 0) << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
    }
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The level colours of a kind without a palette: the low colour below the
// -6 dB entry, the mid colour up to the -0.1 dB one, the high colour from
// there; a range of no width puts the steps at a half and at nine tenths
// (the bar meters only), and gradient colours take the heat ramp instead.
TEST(VisuDrawing, TheLevelColoursStepAtMinusSixAndMinusATenthDecibel) {
  constexpr COLORREF kLow = 0x00FF00, kMid = 0x00FFFF, kHigh = 0x0000FF;
  struct Case {
    const char* what;
    int32_t kind;
    int32_t minDb, maxDb;
    bool heat;
    std::vector<std::pair<int, COLORREF>> entries;
    const char* palette = "";
  } cases[] = {
      // -90..0 dB: -6 dB at 84/90 of the table (238.9), -0.1 dB at 89.9/90 (255.7).
      {"correlation -90..0", kVisuCorr, -90, 0, false, {{0, kLow}, {238, kLow}, {239, kMid}, {255, kMid}}},
      // -60..+6 dB: -6 dB at 54/66 (209.5), -0.1 dB at 59.9/66 (232.3).
      {"direction -60..6", kVisuDir, -60, 6, false,
       {{209, kLow}, {210, kMid}, {232, kMid}, {233, kHigh}, {255, kHigh}}},
      {"correlation of no range", kVisuCorr, -20, -20, false,
       {{127, kLow}, {128, kMid}, {230, kMid}, {231, kHigh}}},
      {"gradient colours", kVisuCorr, -90, 0, true,
       {{0, HeatColour(0.0) & 0xFFFFFF}, {128, HeatColour(0.5) & 0xFFFFFF}, {255, HeatColour(255 / 256.0) & 0xFFFFFF}}},
      // A palette whose file is not there: the steps, and the window forgets
      // the name.
      {"a palette that is not there", kVisuCorr, -90, 0, false, {{0, kLow}, {238, kLow}, {239, kMid}, {255, kMid}},
       "NoSuchPalette"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VisuSettings s;
    ASSERT_TRUE(SetVisualisationDefaults(s, c.kind, kVisModePlayback | kVisDefaultsBuiltInOnly));
    s.palette = c.palette;
    s.peakMin = c.minDb, s.peakMax = c.maxDb;
    s.flags = c.heat ? (s.flags | 0x8) : (s.flags & ~0x8);
    ASSERT_EQ(s.peakColor0, kLow);
    ASSERT_EQ(s.peakColor1, kMid);
    ASSERT_EQ(s.peakColor2, kHigh);
    Opened o;
    o.window = VisuWindow::Open(nullptr, s, PlaybackVisuGroup());
    ASSERT_NE(o.window, nullptr);
    ASSERT_TRUE(o.window->Layout(RECT{0, 0, 224, 140}));
    for (const auto& [entry, colour] : c.entries)
      EXPECT_EQ(o.window->ColourTable()[static_cast<size_t>(entry)], colour) << "entry " << entry;
    EXPECT_EQ(o.window->Settings().palette, "");
  }
}

}  // namespace
}  // namespace rx
