// Frames of a linked video on the screen: the strip's thumbnails, the
// range end's header frame, the fitted window frame, the dark grey of a
// place without a frame, and the decoded pixels that reach the DC.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/base/files.h"
#include "platform/ui/gdi/surface.h"
#include "shell/video/video_frames.h"
#include "shell/tests/video_test_files.h"
#include "shell/video/video_link.h"

namespace rx {
namespace {

std::string Clip() {
  return videotest::TestVideo("frames_clip.avi", "-f lavfi -i testsrc=size=320x240:rate=25:duration=2");
}

COLORREF At(const QImage& img, int x, int y) {
  const QRgb p = img.pixel(x, y);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

TEST(VideoFrames, StripGeometry) {
  struct Case {
    bool avi;
    int areaW, areaH, frameW, frameH;
    int width, count;
  } cases[] = {
      {true, 700, 50, 320, 240, 67, 10},   // (int)(320 × 50 / 240 + 1)
      {false, 700, 50, 320, 240, 66, 10},  // 66 wide, one pixel apart
      {false, 700, 100, 1024, 576, 177, 3},
      {false, 30, 50, 320, 240, 66, 0},
      {true, 700, 50, 0, 240, 0, 0},
      // A frame counts when all but two of its pixels fit.
      {true, 668, 50, 320, 240, 67, 10},
      {true, 667, 50, 320, 240, 67, 9},
      {false, 668, 50, 320, 240, 66, 10},
      {false, 667, 50, 320, 240, 66, 9},
      {true, 700, 0, 320, 240, 0, 0},
      {false, 700, 50, 320, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.areaW * 1000 + c.frameW);
    const StripGeometry g = c.avi ? AviStripGeometry(c.areaW, c.areaH, c.frameW, c.frameH)
                                  : DecoderStripGeometry(c.areaW, c.areaH, c.frameW, c.frameH);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.count, c.count);
  }
}

// The DIB a frame is drawn from: blue, green, red per pixel, rows
// bottom-up and padded to four bytes, for widths on both sides of the
// four-pixel steps the conversion takes.
TEST(VideoFrames, AFrameBecomesABottomUpBgrDib) {
  for (int width : {1, 3, 4, 5, 7, 8, 13, 720}) {
    SCOPED_TRACE(width);
    video::RgbFrame f;
    f.width = width;
    f.height = 3;
    f.stride = width * 3;
    f.pixels.resize(static_cast<size_t>(f.stride) * 3);
    for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<uint8_t>(i * 37 + 11);
    FrameDib dib;
    dib.pixels.assign(5, 0xAB);  // what a frame before left
    ToFrameDib(f, &dib);
    const int stride = (width * 3 + 3) & ~3;
    ASSERT_EQ(dib.pixels.size(), static_cast<size_t>(stride) * 3);
    EXPECT_EQ(dib.header.biWidth, width);
    EXPECT_EQ(dib.header.biHeight, 3);
    EXPECT_EQ(dib.header.biBitCount, 24);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint8_t* rgb = f.pixels.data() + y * f.stride + 3 * x;
        const uint8_t* bgr = dib.pixels.data() + (2 - y) * stride + 3 * x;
        ASSERT_EQ(bgr[0], rgb[2]) << x << "," << y;
        ASSERT_EQ(bgr[1], rgb[1]) << x << "," << y;
        ASSERT_EQ(bgr[2], rgb[0]) << x << "," << y;
      }
    }
  }
}

TEST(VideoFrames, FitsTheWindowFrame) {
  struct Case {
    RECT area;
    int fw, fh;
    RECT fitted;
  } cases[] = {
      {{0, 0, 1600, 900}, 640, 480, {200, 0, 1400, 900}},   // 4:3 in 16:9: pillarboxed
      {{0, 0, 800, 600}, 1024, 576, {0, 75, 800, 525}},     // 16:9 in 4:3: letterboxed
      {{10, 20, 330, 260}, 320, 240, {10, 20, 330, 260}},   // the frame's own size
      {{0, 0, 0, 100}, 320, 240, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const RECT r = FitFrame(c.area, c.fw, c.fh);
    EXPECT_EQ(r.left, c.fitted.left);
    EXPECT_EQ(r.top, c.fitted.top);
    EXPECT_EQ(r.right, c.fitted.right);
    EXPECT_EQ(r.bottom, c.fitted.bottom);
  }
}

class VideoFramesDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = std::make_unique<ProjektInfo>();
    std::memset(static_cast<void*>(project_.get()), 0, sizeof(ProjektInfo));
    project_->pi_Kind = kProjektVirtual;
    project_->pi_Rate = 44100;
    project_->pi_Length = 44100 * 10;
    project_->pi_SpeedFactor = 1.0;
    project_->pi_LinkFlags = kLinkActive | kLinkInternal;
    std::snprintf(project_->pi_MediaPath, sizeof project_->pi_MediaPath, "%s", Clip().c_str());
    image_ = QImage(200, 60, QImage::Format_RGB32);
    image_.fill(qRgb(255, 255, 255));
    dc_ = CreateSurfaceDC(&image_, POINT{0, 0}, nullptr);
  }
  void TearDown() override {
    ReleaseSurfaceDC(dc_);
    ForgetVideoProject(project_.get());
  }
  std::unique_ptr<ProjektInfo> project_;
  QImage image_;
  HDC dc_ = nullptr;
};

// The frame at a position as the decoder gives it, to compare the DC with.
video::RgbFrame Decoded(double ms) {
  auto d = video::VideoDecoder::OpenPath(Clip());
  video::RgbFrame f;
  EXPECT_TRUE(d && d->FrameAt(ms, f));
  return f;
}

TEST_F(VideoFramesDraw, AHeaderNarrowerThanAFrameGetsOneFrameFlushRight) {
  // 40 × 48: a frame is 64 wide at that height.
  const RECT header{100, 0, 140, 48};
  (void)DrawVideoFrames(dc_, project_.get(), nullptr, 44100, header, false, true);
  const video::RgbFrame f = Decoded(1000.0);
  // The frame's right edge lies at the header's right edge: its last column
  // shows at x 139, the area beyond stays white.
  const uint8_t* p = &f.pixels[static_cast<size_t>(24 * 5) * f.stride + (f.width - 3) * 3];
  const COLORREF c = At(image_, 139, 24);
  EXPECT_NEAR(GetRValue(c), p[0], 24);
  EXPECT_NEAR(GetGValue(c), p[1], 24);
  EXPECT_NEAR(GetBValue(c), p[2], 24);
  EXPECT_EQ(At(image_, 141, 24), RGB(255, 255, 255));
  EXPECT_NE(At(image_, 100, 24), RGB(255, 255, 255));
}

// A strip of one time shows that frame in every place of the strip, the
// last as well as the first, with either engine: the decoder of an
// internal link and the stream of a linked video file.
TEST_F(VideoFramesDraw, AStripShowsItsFrameInEveryPlaceWithEitherEngine) {
  for (const bool internal : {true, false}) {
    SCOPED_TRACE(internal ? "internal decoder" : "linked file's stream");
    ForgetVideoProject(project_.get());
    project_->pi_LinkFlags = internal ? (kLinkActive | kLinkInternal) : kLinkActive;
    if (!internal) {
      ASSERT_TRUE(OpenAviForProject(project_.get(), Clip()));
    }
    image_.fill(qRgb(255, 255, 255));
    const RECT strip{0, 0, 200, 48};
    (void)DrawVideoFrames(dc_, project_.get(), nullptr, 44100, strip, false, false);
    const StripGeometry g = internal ? DecoderStripGeometry(200, 48, 320, 240) : AviStripGeometry(200, 48, 320, 240);
    ASSERT_GE(g.count, 3);
    bool seen = false;
    for (int dx : {2, g.width / 2, g.width - 3}) {
      const COLORREF first = At(image_, dx, 24);
      seen = seen || first != RGB(255, 255, 255);
      for (int k = 1; k < g.count; ++k) {
        EXPECT_EQ(At(image_, k * g.step + dx, 24), first) << "place " << k << " column " << dx;
      }
    }
    EXPECT_TRUE(seen) << "the first place shows the frame";
  }
}

TEST_F(VideoFramesDraw, ATimeBeyondTheEndIsDarkGrey) {
  struct Case {
    int64_t position;
    bool grey;
  } cases[] = {{44100 * 5, true}, {44100 / 2, false}};
  for (const Case& c : cases) {
    image_.fill(qRgb(255, 255, 255));
    (void)DrawVideoFrames(dc_, project_.get(), nullptr, c.position, RECT{0, 0, 80, 60}, false, false);
    EXPECT_EQ(At(image_, 40, 30) == RGB(64, 64, 64), c.grey) << c.position;
    EXPECT_NE(At(image_, 40, 30), RGB(255, 255, 255)) << c.position;
  }
}

// The window's frame at its own size: the DC holds the decoded pixels.
TEST_F(VideoFramesDraw, TheWindowFrameIsTheDecodedFrame) {
  image_ = QImage(320, 240, QImage::Format_RGB32);
  ReleaseSurfaceDC(dc_);
  dc_ = CreateSurfaceDC(&image_, POINT{0, 0}, nullptr);
  const int ms = DrawVideoFrames(dc_, project_.get(), nullptr, 22050, RECT{0, 0, 320, 240}, true, false);
  EXPECT_EQ(ms, 500);
  const video::RgbFrame f = Decoded(500.0);
  int worst = 0;
  for (int y = 0; y < 240; y += 7) {
    for (int x = 0; x < 320; x += 5) {
      const uint8_t* p = &f.pixels[static_cast<size_t>(y) * f.stride + x * 3];
      const COLORREF c = At(image_, x, y);
      worst = std::max({worst, std::abs(GetRValue(c) - p[0]), std::abs(GetGValue(c) - p[1]),
                        std::abs(GetBValue(c) - p[2])});
    }
  }
  EXPECT_EQ(worst, 0);
}

}  // namespace
}  // namespace rx
