// The video surface on real windows of the layer: its modes and rectangles,
// the pixel formats it converts frames into, its scaling, and the GDI path
// its callers take when a present fails.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/videosurface/ddraw_window.h"
#include "platform/ui/videosurface/pixel_rows.h"
#include "platform/ui/win/cwnd.h"

namespace {

using namespace rx;
using namespace rx::ui::testing;

// A display of the test's choosing: pixel format, a failing present, one
// wide screen.
class TestDisplay : public VideoDisplayDevice {
 public:
  SurfacePixelFormat primary{};
  bool failPresent = false;
  int presents = 0;
  std::vector<RECT> monitors{RECT{0, 0, 1920, 1080}};
  SurfacePixelFormat PrimaryFormat() const override { return primary; }
  std::vector<RECT> Monitors() const override { return monitors; }
  int Present(HWND w, const RECT& d, const SurfacePixels& p, const RECT& s) override {
    ++presents;
    return failPresent ? -1 : VideoDisplayDevice::Present(w, d, p, s);
  }
};

// A 24-bit bottom-up frame whose pixel (x, y from the top) has a colour
// made of its place.
struct Frame {
  BITMAPINFOHEADER header{};
  std::vector<uint8_t> pixels;
  Frame(int w, int h) {
    header.biWidth = w;
    header.biHeight = h;
    header.biBitCount = 24;
    const int stride = DibStride(w, 24);
    pixels.assign(static_cast<size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &pixels[static_cast<size_t>((h - 1 - y) * stride + 3 * x)];
        p[0] = static_cast<uint8_t>(x * 7 + 3);    // blue
        p[1] = static_cast<uint8_t>(y * 11 + 5);   // green
        p[2] = static_cast<uint8_t>(x * y + 200);  // red
      }
    }
  }
  const uint8_t* At(int x, int y) const {
    return &pixels[static_cast<size_t>((header.biHeight - 1 - y) * DibStride(header.biWidth, 24) + 3 * x)];
  }
};

class VideoSurface : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    previous_ = SetVideoSurfaceHooks({[this] { return own_.m_hWnd; }, [this] { return frame_; }});
  }
  void TearDown() override {
    SetVideoSurfaceHooks(previous_);
    if (own_.m_hWnd) own_.DestroyWindow();
    WindowTest::TearDown();
  }
  HWND MakeOwn(int w, int h) {
    EXPECT_TRUE(own_.CreateEx(0, nullptr, "video", WS_POPUP | WS_VISIBLE, 40, 30, w, h, nullptr, nullptr));
    Pump();
    return own_.m_hWnd;
  }
  std::unique_ptr<CDirectDrawWindow> Surface(TestDisplay** display) {
    auto d = std::make_unique<TestDisplay>();
    *display = d.get();
    return std::make_unique<CDirectDrawWindow>(std::move(d));
  }
  CWnd own_;
  SIZE frame_{640, 480};
  VideoSurfaceHooks previous_;
};

TEST_F(VideoSurface, ModesAndTheirRectangles) {
  MakeOwn(1000, 500);
  TestDisplay* display = nullptr;
  auto s = Surface(&display);
  // Mode 0 is no mode: the window stays released.
  EXPECT_EQ(s->Init(0, nullptr, 0), kDdNotReady);
  EXPECT_FALSE(s->IsReady());
  EXPECT_EQ(s->Mode(), 0);

  struct Case {
    int asked, mode;
    bool overlay, automatic;
    int surfaceW, surfaceH;
  } cases[] = {
      {1, 1, false, false, 1000, 500}, {2, 2, false, false, 1000, 500},
      {4, 4, true, false, 640, 480},   {-1, 8, true, true, 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    ASSERT_EQ(s->Init(c.asked, nullptr, 0), 0) << s->LastFailure();
    EXPECT_EQ(s->Mode(), c.mode);
    EXPECT_TRUE(s->IsReady());
    EXPECT_EQ(s->IsOverlayActive(), c.overlay);
    EXPECT_TRUE(s->IsOwnWindow());
    EXPECT_EQ(s->SurfaceRect().right, c.surfaceW);
    EXPECT_EQ(s->SurfaceRect().bottom, c.surfaceH);
    EXPECT_EQ(s->VideoRect().right, 640);
    EXPECT_EQ(s->KeyPainted(), c.overlay);
    EXPECT_FALSE(s->NeedsRetry());
  }
  // 640 x 480 in a 1000 x 500 own window: 666 x 500, 167 cut at each side.
  const RECT d = s->Overlay().destination;
  const RECT client = s->DestinationRect();
  EXPECT_EQ(d.right - d.left, 666);
  EXPECT_EQ(d.bottom - d.top, 500);
  EXPECT_EQ(d.left - client.left, 167);
  EXPECT_EQ(client.right - d.right, 167);

  // An unknown mode fails, releases, and leaves the retry to the next frame.
  EXPECT_EQ(s->Init(3, nullptr, 0), kDdNotReady);
  EXPECT_EQ(s->LastFailure(), "DirectDraw: Mode unsupported");
  EXPECT_FALSE(s->IsReady());
  EXPECT_TRUE(s->NeedsRetry());
  // Without a frame size of a project the surface takes 720 x 576.
  frame_ = SIZE{0, 0};
  ASSERT_EQ(s->Init(8, nullptr, 0), 0);
  EXPECT_EQ(s->VideoRect().right, 720);
  EXPECT_EQ(s->VideoRect().bottom, 576);
  s->Release();
  EXPECT_FALSE(s->IsReady());
  EXPECT_EQ(s->Move(1, 1), kDdMoveNotReady);
}

TEST(VideoSurfaceOverlay, AspectAndMonitorClipping) {
  struct Case {
    RECT video, dest, monitor;
    bool keep;
    RECT source, destination;
  } cases[] = {
      // 4:3 in 16:9: pillarboxed.
      {{0, 0, 640, 480}, {0, 0, 1000, 500}, {0, 0, 1920, 1080}, true, {0, 0, 640, 480}, {167, 0, 833, 500}},
      // 16:9 in 4:3: letterboxed.
      {{0, 0, 1024, 576}, {0, 0, 800, 600}, {0, 0, 1920, 1080}, true, {0, 0, 1024, 576}, {0, 75, 800, 525}},
      // Not the own window: the whole destination.
      {{0, 0, 640, 480}, {0, 0, 1000, 500}, {0, 0, 1920, 1080}, false, {0, 0, 640, 480}, {0, 0, 1000, 500}},
      // 100 pixels off the monitor's left at scale 2000: the source moves 50.
      {{0, 0, 320, 240}, {-100, 0, 540, 480}, {0, 0, 1920, 1080}, false, {50, 0, 320, 240}, {0, 0, 540, 480}},
      // Off the bottom right of a second monitor, relative to it.
      {{0, 0, 320, 240}, {2500, 900, 3140, 1380}, {1920, 0, 3840, 1080}, false, {0, 0, 320, 90},
       {580, 900, 1220, 1080}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    const OverlayRects o = ComputeOverlay(c.video, c.dest, c.monitor, c.keep);
    EXPECT_EQ(o.source.left, c.source.left);
    EXPECT_EQ(o.source.top, c.source.top);
    EXPECT_EQ(o.source.right, c.source.right);
    EXPECT_EQ(o.source.bottom, c.source.bottom);
    EXPECT_EQ(o.destination.left, c.destination.left);
    EXPECT_EQ(o.destination.top, c.destination.top);
    EXPECT_EQ(o.destination.right, c.destination.right);
    EXPECT_EQ(o.destination.bottom, c.destination.bottom);
  }
}

TEST_F(VideoSurface, ConvertsIntoTheSurfaceFormat) {
  const Frame f(64, 48);
  HWND w = MakeOwn(64, 48);
  struct Case {
    SurfacePixelFormat format;
    int bytes;
  } cases[] = {
      {{false, 16, 0x3E0}, 2}, {{false, 16, 0x7E0}, 2}, {{false, 24, 0xFF00}, 3}, {{false, 32, 0xFF00}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.bitCount * 10000 + c.format.greenMask);
    TestDisplay* display = nullptr;
    auto s = Surface(&display);
    display->primary = c.format;
    ASSERT_EQ(s->Init(2, w, 0), 0) << s->LastFailure();
    ASSERT_EQ(s->PrepareFrame(&f.header, f.pixels.data()), 0);
    const SurfacePixels px = s->Pixels();
    ASSERT_EQ(px.width, 64);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{5, 47}, std::pair{31, 20}}) {
      const uint8_t* in = f.At(x, y);  // B, G, R; the surface's rows run top-down
      const uint8_t* out = px.bits + y * px.stride + x * c.bytes;
      if (c.bytes == 2) {
        const unsigned v = out[0] | out[1] << 8;
        const unsigned expected = c.format.greenMask == 0x3E0
                                      ? (in[2] >> 3) << 10 | (in[1] >> 3) << 5 | in[0] >> 3
                                      : (in[2] >> 3) << 11 | (in[1] >> 2) << 5 | in[0] >> 3;
        EXPECT_EQ(v, expected) << x << "," << y;
      } else {
        EXPECT_EQ(std::memcmp(out, in, 3), 0) << x << "," << y;
      }
    }
  }
}

TEST(VideoSurfacePixels, Yuy2IsStudioRangeBt601) {
  struct Case {
    uint8_t b, g, r;
    int y, u, v;
  } cases[] = {
      {0, 0, 0, 16, 128, 128},       {255, 255, 255, 235, 128, 128}, {0, 0, 255, 82, 90, 240},
      {0, 255, 0, 145, 54, 34},      {255, 0, 0, 41, 240, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.r) * 65536 + c.g * 256 + c.b);
    const uint8_t src[8] = {c.b, c.g, c.r, c.b, c.g, c.r, 0, 0};
    uint8_t dst[4] = {};
    Rgb24ToYuy2Flipped(dst, src, 4, 8, 2, 1);
    EXPECT_NEAR(dst[0], c.y, 1);
    EXPECT_NEAR(dst[2], c.y, 1);
    EXPECT_NEAR(dst[1], c.u, 1);
    EXPECT_NEAR(dst[3], c.v, 1);
    // And back for the screen, within the rounding of the way there.
    uint8_t rgb[8] = {};
    Yuy2ToRgb32(rgb, dst, 8, 4, 2, 1);
    EXPECT_NEAR(rgb[0], c.b, 3);
    EXPECT_NEAR(rgb[1], c.g, 3);
    EXPECT_NEAR(rgb[2], c.r, 3);
  }
}

TEST_F(VideoSurface, ScalesOnlyAFrameOfAnotherSize) {
  HWND w = MakeOwn(64, 48);
  TestDisplay* display = nullptr;
  auto s = Surface(&display);
  display->primary = SurfacePixelFormat{false, 24, 0xFF00};
  ASSERT_EQ(s->Init(2, w, 0), 0);
  // Same size: the very pixels, unscaled.
  const Frame same(64, 48);
  ASSERT_EQ(s->PrepareFrame(&same.header, same.pixels.data()), 0);
  SurfacePixels px = s->Pixels();
  for (int y = 0; y < 48; ++y) ASSERT_EQ(std::memcmp(px.bits + y * px.stride, same.At(0, y), 64 * 3), 0) << y;
  // Half the size: each source pixel covers two by two of the surface.
  const Frame half(32, 24);
  ASSERT_EQ(s->PrepareFrame(&half.header, half.pixels.data()), 0);
  px = s->Pixels();
  for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 47}, std::pair{10, 31}, std::pair{33, 2}}) {
    EXPECT_EQ(std::memcmp(px.bits + y * px.stride + 3 * x, half.At(x / 2, y / 2), 3), 0) << x << "," << y;
  }
  // A frame that is not 24-bit cannot be scaled.
  Frame other(32, 24);
  other.header.biBitCount = 32;
  EXPECT_EQ(s->PrepareFrame(&other.header, other.pixels.data()), kDdCannotScale);
}

// A present that fails leaves the frame to GDI, which puts the same pixels
// into the window as a present that works.
TEST_F(VideoSurface, AFailingPresentFallsBackToTheSameGdiPicture) {
  HWND w = MakeOwn(64, 48);
  const Frame f(64, 48);
  const auto gdi = [&] {
    BITMAPINFO info{};
    info.bmiHeader = f.header;
    HDC dc = GetDC(w);
    StretchDIBits(dc, 0, 0, 64, 48, 0, 0, 64, 48, f.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(w, dc);
  };
  const auto clear = [&] {
    HDC dc = GetDC(w);
    RECT r{0, 0, 64, 48};
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(w, dc);
  };
  QImage shown[2];
  for (int failing = 0; failing < 2; ++failing) {
    SCOPED_TRACE(failing);
    clear();
    TestDisplay* display = nullptr;
    auto s = Surface(&display);
    display->failPresent = failing != 0;
    ASSERT_EQ(s->Init(2, w, 0), 0);
    const int r = s->ShowFrame(&f.header, f.pixels.data());
    EXPECT_EQ(r != 0, failing != 0);
    EXPECT_EQ(display->presents, 1);
    if (r != 0) gdi();
    shown[failing] = Snapshot(w);
  }
  ASSERT_EQ(shown[0].size(), shown[1].size());
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      ASSERT_EQ(PixelAt(shown[0], x, y), PixelAt(shown[1], x, y)) << x << "," << y;
      const uint8_t* p = f.At(x, y);
      ASSERT_EQ(PixelAt(shown[0], x, y), RGB(p[2], p[1], p[0])) << x << "," << y;
    }
  }
}

TEST_F(VideoSurface, MonitorCountSplitsVeryWideScreens) {
  TestDisplay* display = nullptr;
  auto s = Surface(&display);
  struct Case {
    std::vector<RECT> monitors;
    int count;
  } cases[] = {
      {{{0, 0, 2560, 1024}}, 2},
      {{{0, 0, 1920, 1080}}, 1},
      {{{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}, 2},
      {{{0, 0, 0, 0}}, 1},
      {{}, 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    display->monitors = cases[i].monitors;
    EXPECT_EQ(s->MonitorCount(), cases[i].count) << i;
  }
}

}  // namespace
