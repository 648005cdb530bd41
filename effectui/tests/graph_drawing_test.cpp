// The stereo effects' goniometer reaches a device context through the
// drawing the user interface installs.
#include "effectui/services/graph_drawing.h"

#include <gtest/gtest.h>

#include <vector>

#include "effects/framework/graph_plot.h"
#include "effects/simple/stereo_enhancer.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace {

class GraphDrawing : public rx::ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, 64, 32);  // a memory DC's own would be monochrome
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    InstallGraphDrawing();
  }
  void TearDown() override {
    SetGraphPixelsHook(nullptr);
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    WindowTest::TearDown();
  }
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

TEST_F(GraphDrawing, KaraokeGoniometerSetsItsPixels) {
  CKaraoke k;
  std::vector<int16_t> data(1024, 0);
  data[0] = 32000;  // left only: up and to the left
  const RECT area{0, 0, 64, 32};
  EXPECT_EQ(k.DrawGraphic(0, dc_, &area, data.data(), 2048), -2);
  EXPECT_EQ(GetPixel(dc_, 32 - 15, 16 - 7), RGB(255, 10, 10));
  EXPECT_EQ(GetPixel(dc_, 32, 16), RGB(255, 10, 10));  // the silent frames
  EXPECT_NE(GetPixel(dc_, 5, 5), RGB(255, 10, 10));
}

}  // namespace
