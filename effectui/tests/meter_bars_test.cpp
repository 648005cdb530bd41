// The meter bars drawn into a dialog window: zones, peak hold, clip marks,
// the default size and the bars the level routines draw.
#include <gtest/gtest.h>

#include "effectui/services/meter_bars.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/winapi.h"

namespace {

constexpr COLORREF kGrey = RGB(160, 160, 160), kGreen = RGB(0, 255, 0), kYellow = RGB(255, 255, 0),
                   kRed = RGB(255, 0, 0), kPink = RGB(200, 0, 100);

class MeterBars : public rx::ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(window_.CreateEx(0, nullptr, "meters", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  }
  // A pixel of the window `above` rows over the bar's lowest inside row.
  COLORREF At(const MeterBar& bar, int above) {
    HDC dc = GetDC(window_.m_hWnd);
    const COLORREF c = GetPixel(dc, bar.x - 5, bar.y - 1 - above);
    ReleaseDC(window_.m_hWnd, dc);
    return c;
  }
  CWnd window_;
};

TEST_F(MeterBars, ZonesPeakHoldAndClipMarks) {
  // Width and height 0 draw 10 x 100 pixels inside the edges: the light
  // bottom edge on y, the dark top edge 101 rows higher.
  struct Case {
    const char* what;
    float level;
    uint32_t flags;
    int32_t clipMark;
    int above;  // pixels above the bottom edge
    COLORREF colour;
  } cases[] = {
      {"silence: no green", -140.0f, 0, 1, 2, kGrey},
      {"-40 dB: green to 28", -40.0f, 0, 1, 20, kGreen},
      {"-40 dB: grey above", -40.0f, 0, 1, 40, kGrey},
      {"-5 dB: yellow over the green", -5.0f, 0, 1, 65, kYellow},
      {"0.5 dB with the clip zone: red at the top", 0.5f, 0x2, 1, 95, kRed},
      {"0.005 dB is not clipping at 0.01", 0.005f, 0x2, 1, 95, kGrey},
      {"0.005 dB clips at 0", 0.005f, 0x2, 0, 95, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeterBar bar;
    bar.x = 100;
    bar.y = 150;
    DrawPeakMeterBar(window_.m_hWnd, &bar, c.level, c.flags, c.clipMark);
    EXPECT_EQ(At(bar, c.above), c.colour);
    EXPECT_EQ(bar.peakHoldDb, c.level > -140.0f ? c.level : -140.0f);
    EXPECT_EQ(At(bar, 100), RGB(0, 0, 0));  // the dark top edge
  }
  // The peak hold stays as a mark above a lower level: green below -10 dB,
  // and without the clip zone a clipped peak in its own colour.
  MeterBar bar;
  bar.x = 100;
  bar.y = 150;
  bar.peakHoldDb = -30.0f;
  DrawPeakMeterBar(window_.m_hWnd, &bar, -50.0f, 0, 1);
  EXPECT_EQ(At(bar, 39), kGreen);
  EXPECT_EQ(At(bar, 30), kGrey);
  bar.peakHoldDb = 1.0f;
  DrawPeakMeterBar(window_.m_hWnd, &bar, -50.0f, 0, 1);
  EXPECT_EQ(bar.peakHoldDb, 1.0f);
  EXPECT_EQ(At(bar, 93), kPink);
  // No bar: nothing drawn, nothing held.
  MeterBar none;
  DrawPeakMeterBar(window_.m_hWnd, &none, 0.0f, 0, 1);
  EXPECT_EQ(none.peakHoldDb, -140.0f);
}

TEST_F(MeterBars, LevelRoutinesDrawThroughThePainter) {
  InstallMeterBarPainter();
  MeterBar bar;
  bar.x = 60;
  bar.y = 150;
  const int16_t loud[4] = {100, -32768, 5, 0};
  float level = 1.0f;
  EXPECT_EQ(MeterInt16Block(window_.m_hWnd, &bar, loud, 4, kMeterCeilingZero, &level), 0.0f);
  EXPECT_EQ(level, 0.0f);
  EXPECT_EQ(At(bar, 95), kRed);  // 0 dB reaches the clip mark of a 0 dB ceiling
  // Without a window the level only goes into the peak hold.
  const float quiet[2] = {0.001f, -0.001f};
  MeterBar held;
  held.x = 20;
  EXPECT_EQ(MeterFloatBlock(nullptr, &held, quiet, 2, 0, nullptr), -60.0f);
  EXPECT_EQ(held.peakHoldDb, -60.0f);
  SetMeterBarPainter(nullptr);
}

TEST_F(MeterBars, CentreZeroBarGrowsFromItsZero) {
  MeterBar bar;
  bar.x = 100;
  bar.y = 150;
  // h 100: the zero line 53 pixels above y; 10 grows 20 pixels upwards.
  DrawCentreZeroMeterBar(window_.m_hWnd, &bar, 10.0f, 0);
  HDC dc = GetDC(window_.m_hWnd);
  EXPECT_EQ(GetPixel(dc, 95, 150 - 53 - 10), RGB(0, 128, 0));
  EXPECT_EQ(GetPixel(dc, 95, 150 - 53 - 25), RGB(160, 160, 160));
  ReleaseDC(window_.m_hWnd, dc);
  // 0x10 remembers twice the value; 0x80 draws half of what was remembered.
  DrawCentreZeroMeterBar(window_.m_hWnd, &bar, -5.0f, 0x10);
  DrawCentreZeroMeterBar(window_.m_hWnd, &bar, 30.0f, 0x80);
  dc = GetDC(window_.m_hWnd);
  EXPECT_EQ(GetPixel(dc, 95, 150 - 53 + 5), RGB(0, 128, 0));
  EXPECT_EQ(GetPixel(dc, 95, 150 - 53 - 10), RGB(160, 160, 160));
  ReleaseDC(window_.m_hWnd, dc);
}

}  // namespace
