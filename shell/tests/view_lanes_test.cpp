// Lanes and objects as the window draws them, pixel by pixel: the columns
// of a lane over its whole range of zooms, each a fixed picture recorded
// from the column-by-column drawing it replaced; lane backgrounds,
// outlines and crossfade hatching; the window's strips and headers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/lists.h"
#include "engine/project/overview.h"
#include "engine/storage/samples.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/testing/harness.h"
#include "shell/services/storage_colourwave.h"
#include "shell/view/lane_drawing.h"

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

class ViewLanes : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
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

// Every column of a lane, from 3 pixels a frame to many overview blocks a
// pixel, in a lane of its own and clipped inside an object box: the
// pictures the column-by-column fills gave, byte for byte.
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
      {"3 px a frame", mono, 0, 1000, 1100, false, 0x9a95e2abf7b10e84ull},
      {"1.5 px a frame", mono, 0, 1000, 1200, false, 0xebbea42eb25e24e6ull},
      {"1 frame a px", mono, 0, 5000, 5300, false, 0x625df250aff240f4ull},
      {"7 frames a px", mono, 0, 5000, 7100, false, 0xc9794f03d13c0accull},
      {"overview", mono, 0, 0, 300 * 300, false, 0x4e6e64067637d6afull},
      {"second overview", mono, 0, 0, 400000, false, 0x959b50ba2d9c3433ull},
      {"stereo right, 1 frame a px", stereo, 1, 9000, 9300, false, 0x3381e95fa0ab512eull},
      {"stereo left, overview", stereo, 0, 1000, 200000, false, 0x1eb95a90ce59c7cfull},
      {"box, 3 px a frame", mono, 0, 2000, 2100, true, 0xfe45c4cc083568a9ull},
      {"box, 40 frames a px", mono, 0, 2000, 14000, true, 0x60935352c0bada08ull},
  };
  for (const Case& c : cases) {
    Canvas canvas(320, 90);
    ViewMapping m{10, 5, 300, 80, 32767.0f, -32768.0f, c.first, c.last};
    LaneRequest q;
    q.sample = ListFirstAs<SampleInfo>(&c.project->pi_Samples);
    q.channel = c.channel;
    q.mapping = &m;
    q.waveColour = 0xFF8081;
    q.backColour = c.box ? static_cast<COLORREF>(-1) : 0xC1C1C1;
    q.symmetric = c.box;
    if (c.box) {
      q.clipLeft = 60;
      q.clipRight = 250;
    }
    DrawLaneContents(canvas.dc, c.project, q);
    EXPECT_EQ(canvas.Hash(), c.hash) << c.name << std::hex << " 0x" << canvas.Hash();
  }
}

}  // namespace
}  // namespace rx
