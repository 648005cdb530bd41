#include "guikit/controls/color_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "guikit/tests/guikit_test_canvas.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Paints into a device context the test holds.
class Probe : public CQV_ColorFrame {
 public:
  using CQV_ColorFrame::PaintControl;
};

class CaptionClicks : public CQV_ColorFrameListener {
 public:
  std::vector<intptr_t> ids;
  void OnCaptionClicked(CQV_Sender* sender) override { ids.push_back(reinterpret_cast<intptr_t>(sender->Context())); }
};

class ColorFrameTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  }
  void Make(UINT flags, RECT r) {
    QVColorFrameInitData init;
    init.options = QVCOLF_OPT_CREATE | QVCOLF_OPT_SETFLAGS;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = r;
    init.flags = flags;
    ASSERT_TRUE(frame_.CreateFromInit(&owner_, 900, &init));
  }
  CWnd owner_;
  Probe frame_;
};

// The thirteen colours of a new frame by their numbers (5 to 9 the
// system's), and the numbers the record's colours go to: frame 0, text 10,
// background 11, transparency 12.
TEST_F(ColorFrameTest, EachColourNumberHoldsItsDefaultAndTheRecordsColour) {
  CQV_ColorFrame fresh;
  COLORREF want[13] = {};
  const struct {
    int number;
    COLORREF colour;
  } fixed[] = {{0, RGB(0, 0, 0)},  {1, RGB(128, 128, 128)}, {2, RGB(192, 192, 192)}, {3, RGB(255, 255, 255)},
               {4, RGB(1, 1, 1)},  {10, RGB(0, 0, 0)},      {11, RGB(255, 255, 255)}, {12, RGB(0, 0, 0)}};
  for (const auto& f : fixed) want[f.number] = f.colour;
  const int system[5] = {COLOR_BTNFACE, COLOR_3DLIGHT, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW};
  for (int i = 0; i < 5; ++i) want[5 + i] = ::GetSysColor(system[i]);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(fresh.GetColor(i), want[i]) << "colour " << i;
  QVColorFrameInitData init;
  init.options = QVCOLF_OPT_CREATE | QVCOLF_OPT_FRAMECOLOR | QVCOLF_OPT_BKGCOLOR | QVCOLF_OPT_TRANSPARENCY |
                 QVCOLF_OPT_SETFONT;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{0, 0, 40, 20};
  init.frameColour = RGB(10, 0, 0);
  init.textColour = RGB(20, 0, 0);
  init.backgroundColour = RGB(30, 0, 0);
  init.transparencyColour = RGB(40, 0, 0);
  CQV_ColorFrame made;
  ASSERT_TRUE(made.CreateFromInit(&owner_, 901, &init));
  const struct {
    int number;
    COLORREF colour;
  } given[] = {{0, RGB(10, 0, 0)}, {10, RGB(20, 0, 0)}, {11, RGB(30, 0, 0)}, {12, RGB(40, 0, 0)}};
  for (const auto& g : given) EXPECT_EQ(made.GetColor(g.number), g.colour) << "colour " << g.number;
  EXPECT_EQ(made.TextColour(), RGB(20, 0, 0));
  for (int i = 1; i < 10; ++i) EXPECT_EQ(made.GetColor(i), want[i]) << "untouched " << i;
}

TEST_F(ColorFrameTest, ColourIndexesOutsideTheTableAreIgnored) {
  Make(0, RECT{0, 0, 20, 20});
  frame_.SetColor(11, RGB(1, 2, 3), FALSE);
  frame_.SetColor(13, RGB(9, 9, 9), FALSE);
  frame_.SetColor(-1, RGB(9, 9, 9), FALSE);
  EXPECT_EQ(frame_.GetColor(11), RGB(1, 2, 3));
  EXPECT_EQ(frame_.GetColor(13), COLORREF(-1));
  EXPECT_EQ(frame_.GetColor(12), RGB(0, 0, 0));
}

// A font given at creation brings its text colour, unless the colour is
// the "none" value -1: then the text keeps the colour it had.
TEST_F(ColorFrameTest, AFontsTextColourIsTakenUnlessItIsNone) {
  struct Case {
    UINT options;
    COLORREF given, shown;
  };
  const COLORREF before = RGB(1, 2, 3);
  const Case cases[] = {
      {QVCOLF_OPT_SETFONT, RGB(4, 5, 6), RGB(4, 5, 6)},
      {QVCOLF_OPT_SETFONT, COLORREF(-1), before},
      {QVCOLF_OPT_SETFONT, COLORREF(-2), COLORREF(-2)},
      {QVCOLF_OPT_SETFONT, 0, 0},
      {0, RGB(4, 5, 6), before},  // no font: the colour is not looked at
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.options << " " << c.given);
    Probe frame;
    QVColorFrameInitData init;
    init.options = QVCOLF_OPT_CREATE;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{0, 0, 20, 20};
    ASSERT_TRUE(frame.CreateFromInit(&owner_, 901, &init));
    frame.SetColor(10, before, FALSE);
    init.options = c.options;
    init.textColour = c.given;
    ASSERT_TRUE(frame.CreateFromInit(&owner_, 901, &init));
    EXPECT_EQ(frame.TextColour(), c.shown);
    frame.DestroyWindow();
  }
}

TEST_F(ColorFrameTest, ATextOffsetTakesThePlaceOfTheCaptionBand) {
  Make(0, RECT{0, 0, 100, 60});
  frame_.SetCaptionHeight(20);
  const RECT r{0, 0, 100, 60};
  RECT band = frame_.CaptionRect(r);
  EXPECT_EQ(band.bottom, 20);
  const RECT offset{5, 3, 0, 0};
  frame_.SetTextOffset(&offset);
  RECT c = frame_.CaptionRect(r);
  EXPECT_EQ(c.left, 5);
  EXPECT_EQ(c.top, 3);
  EXPECT_EQ(c.bottom, 60) << "the band is not used";
  const RECT fromFar{-30, 0, -20, 0};
  frame_.SetTextOffset(&fromFar);
  c = frame_.CaptionRect(r);
  EXPECT_EQ(c.left, 70);
  EXPECT_EQ(c.right, 90);
}

// The caption's band is the rectangle's top strip of the caption height;
// drawn inflated (around an edit field's client rectangle) it lies just
// above the rectangle instead. A text offset places the text by itself.
TEST_F(ColorFrameTest, TheCaptionBandLiesAboveTheRectangleWhenInflated) {
  Make(0, RECT{0, 0, 100, 100});
  frame_.SetWindowText("WWWW");
  frame_.SetCaptionHeight(20);
  frame_.SetColor(CQV_ColorFrame::kText, RGB(255, 0, 0), FALSE);
  const RECT r{10, 40, 90, 80};
  const struct Case {
    const char* what;
    BOOL inflate;
    RECT offset;
    int inkTop, inkBottom;  // the rows the text must stay within
  } cases[] = {
      {"plain: the top strip", FALSE, {}, 40, 60},
      {"inflated: above", TRUE, {}, 20, 40},
      {"inflated with an offset: by the offset", TRUE, {2, 2, 0, 0}, 42, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)frame_.SetTextOffset(&c.offset);
    guikit_test::MemoryCanvas canvas(100, 100, RGB(255, 255, 255));
    frame_.DrawFrame(canvas.dc(), &r, 0, c.inflate);
    int inside = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        if (canvas.At(x, y) != RGB(255, 0, 0)) continue;
        if (y >= c.inkTop && y < c.inkBottom) ++inside;
        else ++outside;
      }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
  }
}

TEST_F(ColorFrameTest, ASquareLineIsDrawnUpright) {
  Make(QVCOLF_FLG_AS_LINE, RECT{0, 0, 8, 8});
  frame_.SetColor(3, RGB(255, 0, 0), FALSE);
  frame_.SetColor(4, RGB(0, 0, 255), FALSE);
  HDC display = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(display);
  HBITMAP bitmap = ::CreateCompatibleBitmap(display, 8, 8);
  ::ReleaseDC(nullptr, display);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT all{0, 0, 8, 8};
  HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
  ::FillRect(dc, &all, white);
  ::DeleteObject(white);
  frame_.PaintControl(dc);
  EXPECT_EQ(::GetPixel(dc, 0, 5), RGB(0, 0, 255));
  EXPECT_EQ(::GetPixel(dc, 1, 5), RGB(255, 0, 0));
  EXPECT_EQ(::GetPixel(dc, 5, 0), RGB(255, 255, 255)) << "no line along the top";
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

// A line frame of any shape: upright when at least as tall as wide, its
// dark line along the left edge with the light one beside it, else lying
// along the top; every other pixel untouched.
TEST_F(ColorFrameTest, ALineFrameLiesAlongTheTopOrStandsAlongTheLeftEveryPixelAsDrawn) {
  const struct Case {
    int w, h;
  } cases[] = {{8, 8}, {6, 10}, {12, 5}, {3, 2}, {2, 3}, {20, 4}};
  constexpr COLORREF kLight = RGB(255, 0, 0), kDark = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    if (frame_.GetSafeHwnd() != nullptr) frame_.DestroyWindow();
    Make(QVCOLF_FLG_AS_LINE, RECT{0, 0, c.w, c.h});
    frame_.SetColor(3, kLight, FALSE);
    frame_.SetColor(4, kDark, FALSE);
    HDC display = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(display);
    HBITMAP bitmap = ::CreateCompatibleBitmap(display, c.w, c.h);
    ::ReleaseDC(nullptr, display);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT all{0, 0, c.w, c.h};
    HBRUSH white = ::CreateSolidBrush(kWhite);
    ::FillRect(dc, &all, white);
    ::DeleteObject(white);
    frame_.PaintControl(dc);
    const bool upright = c.h >= c.w;
    int wrong = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        COLORREF want = kWhite;
        if (upright ? x == 0 : y == 0) want = kDark;
        else if (upright ? x == 1 && y >= 1 : y == 1 && x >= 1) want = kLight;
        if (::GetPixel(dc, x, y) != want && ++wrong <= 3) ADD_FAILURE() << "at " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
}

TEST_F(ColorFrameTest, TheRaisedFrameDrawsThreeOutlinesUnderTheCaptionRoom) {
  Make(QVCOLF_FLG_MODELESS, RECT{0, 0, 40, 30});
  guikit_test::MemoryCanvas canvas(40, 30, RGB(9, 9, 9));
  frame_.PaintControl(canvas.dc());
  struct Case {
    int x, y;
    COLORREF want;
  } cases[] = {
      {10, 4, RGB(192, 192, 192)},   // outer top: colour 2
      {10, 5, RGB(255, 255, 255)},   // middle top: colour 3
      {10, 6, RGB(192, 192, 192)},   // inner top: colour 2
      {10, 29, RGB(128, 128, 128)},  // middle bottom: colour 1
      {39, 10, RGB(128, 128, 128)},  // middle right: colour 1
      {10, 3, RGB(9, 9, 9)},         // above: the caption's room
      {20, 15, RGB(9, 9, 9)},        // inside: untouched
  };
  for (const Case& c : cases) EXPECT_EQ(canvas.At(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST_F(ColorFrameTest, EditBordersFollowTheExtendedStyleAroundTheClientRectangle) {
  Make(QVCOLF_FLG_EDIT | QVCOLF_FLG_NOCAPTION, RECT{0, 0, 40, 40});
  struct Case {
    UINT exStyle;
    int outside;  // border pixels outside the client rectangle
    COLORREF outerLeft, outerRight, innerLeft;
  } cases[] = {
      {WS_EX_CLIENTEDGE, 2, 0x808080, 0xFFFFFF, 0x404040},    // shadow and highlight over dark and light
      {WS_EX_STATICEDGE, 1, 0x808080, 0xFFFFFF, RGB(9, 9, 9)},  // one ring, shadow and highlight
      {0, 0, RGB(9, 9, 9), RGB(9, 9, 9), RGB(9, 9, 9)},
  };
  const RECT client{10, 10, 30, 30};
  for (const Case& c : cases) {
    guikit_test::MemoryCanvas canvas(40, 40, RGB(9, 9, 9));
    frame_.DrawFrame(canvas.dc(), &client, c.exStyle, TRUE);
    const int outer = 10 - std::max(c.outside, 1);
    EXPECT_EQ(canvas.At(outer, 20), c.outerLeft) << c.exStyle;
    EXPECT_EQ(canvas.At(29 + std::max(c.outside, 1), 20), c.outerRight) << c.exStyle;
    EXPECT_EQ(canvas.At(outer - 1, 20), RGB(9, 9, 9)) << "nothing beyond the border";
    EXPECT_EQ(canvas.At(outer + 1, 20), c.innerLeft) << c.exStyle;
    EXPECT_EQ(canvas.At(15, 15), RGB(9, 9, 9)) << "the client is left alone";
  }
}

// Every ring of an edit border, from the client rectangle out, in the
// system colours it takes on its left (and top) and on its right (and
// bottom): a modal frame's three rings outside a client edge's two, a
// static edge's ring outside the client edge only without a modal frame.
TEST_F(ColorFrameTest, EachRingOfAnEditBorderTakesItsColoursFromTheClientOut) {
  Make(QVCOLF_FLG_EDIT | QVCOLF_FLG_NOCAPTION, RECT{0, 0, 40, 40});
  constexpr int kFace = COLOR_BTNFACE, kLight = COLOR_3DLIGHT, kHigh = COLOR_BTNHIGHLIGHT, kShadow = COLOR_BTNSHADOW,
                kDark = COLOR_3DDKSHADOW;
  struct Ring {
    int left, right;
  };
  const struct Case {
    UINT exStyle;
    std::vector<Ring> rings;  // from the client rectangle out
  } cases[] = {
      {WS_EX_DLGMODALFRAME, {{kFace, kFace}, {kHigh, kShadow}, {kLight, kDark}}},
      {WS_EX_DLGMODALFRAME | WS_EX_STATICEDGE, {{kFace, kFace}, {kHigh, kShadow}, {kLight, kDark}}},
      {WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE,
       {{kDark, kLight}, {kShadow, kHigh}, {kFace, kFace}, {kHigh, kShadow}, {kLight, kDark}}},
      {WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, {{kDark, kLight}, {kShadow, kHigh}, {kShadow, kHigh}}},
  };
  const RECT client{10, 10, 30, 30};
  for (const Case& c : cases) {
    guikit_test::MemoryCanvas canvas(40, 40, RGB(9, 9, 9));
    frame_.DrawFrame(canvas.dc(), &client, c.exStyle, TRUE);
    const int n = static_cast<int>(c.rings.size());
    for (int k = 1; k <= n; ++k) {
      const Ring& ring = c.rings[static_cast<size_t>(k - 1)];
      EXPECT_EQ(canvas.At(10 - k, 20), ::GetSysColor(ring.left)) << c.exStyle << " ring " << k << " left";
      EXPECT_EQ(canvas.At(20, 10 - k), ::GetSysColor(ring.left)) << c.exStyle << " ring " << k << " top";
      EXPECT_EQ(canvas.At(29 + k, 20), ::GetSysColor(ring.right)) << c.exStyle << " ring " << k << " right";
      EXPECT_EQ(canvas.At(20, 29 + k), ::GetSysColor(ring.right)) << c.exStyle << " ring " << k << " bottom";
    }
    EXPECT_EQ(canvas.At(9 - n, 20), RGB(9, 9, 9)) << c.exStyle << ": nothing beyond the border";
    EXPECT_EQ(canvas.At(30 + n, 20), RGB(9, 9, 9)) << c.exStyle << ": nothing beyond the border";
    EXPECT_EQ(canvas.At(15, 15), RGB(9, 9, 9)) << "the client is left alone";
  }
}

TEST_F(ColorFrameTest, CornerMarksAreLsAtEachCorner) {
  guikit_test::MemoryCanvas canvas(20, 20, RGB(9, 9, 9));
  const RECT r{0, 0, 20, 20};
  const int lengths[2] = {5, 4};
  CQV_ColorFrame::DrawCornerMarks(canvas.dc(), &r, 2, lengths, RGB(255, 0, 0));
  struct Case {
    int x, y;
    bool marked;
  } cases[] = {{4, 0, true}, {5, 0, false}, {0, 3, true}, {0, 4, false}, {1, 1, true},  {2, 2, false},
               {19, 19, true}, {15, 18, true}, {14, 19, false}, {18, 16, true}, {10, 10, false}};
  for (const Case& c : cases)
    EXPECT_EQ(canvas.At(c.x, c.y) == RGB(255, 0, 0), c.marked) << c.x << "," << c.y;
}

TEST_F(ColorFrameTest, ClicksInTheCaptionBandAreReportedOnlyWithTheirFlag) {
  CaptionClicks clicks;
  struct Case {
    UINT flags;
    int y;
    bool told;
  } cases[] = {{QVCOLF_FLG_NOTIFY_CAPTIONCLICKED, 5, true},
               {QVCOLF_FLG_NOTIFY_CAPTIONCLICKED, 20, false},
               {0, 5, false}};
  for (const Case& c : cases) {
    if (frame_.GetSafeHwnd()) frame_.DestroyWindow();
    Make(c.flags, RECT{0, 0, 100, 60});
    frame_.SetCaptionHeight(20);
    frame_.AddListener(&clicks, 0x1);
    clicks.ids.clear();
    ui::testing::Click(frame_.GetSafeHwnd(), POINT{10, c.y});
    ui::testing::Advance(1000);  // no double-click with the next case
    EXPECT_EQ(clicks.ids, c.told ? std::vector<intptr_t>{900} : std::vector<intptr_t>{}) << c.flags << " " << c.y;
    frame_.RemoveListener(&clicks);
  }
}

// The interior picture is cut from its section once; a section without
// width or height stands for the whole picture. Drawn 1:1 as a line's
// picture: a 10 x 6 source red left of x = 5 and blue from it.
TEST_F(ColorFrameTest, AnEmptySectionStandsForTheWholePicture) {
  CQV_DIB source;
  ASSERT_TRUE(source.Create(10, 6, 24));
  source.FillRect(RECT{0, 0, 5, 6}, RGB(255, 0, 0));
  source.FillRect(RECT{5, 0, 10, 6}, RGB(0, 0, 255));
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), fill = RGB(9, 9, 9);
  struct Case {
    RECT section;
    COLORREF at0, at7, at10;  // along the top row
  } cases[] = {
      {{0, 0, 0, 0}, red, blue, fill},
      {{5, 0, 5, 6}, red, blue, fill},   // no width
      {{5, 2, 10, 2}, red, blue, fill},  // no height
      {{5, 0, 10, 6}, blue, fill, fill}, // the right half alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.section.left << "," << c.section.top << "," << c.section.right << ","
                                    << c.section.bottom);
    if (frame_.GetSafeHwnd()) frame_.DestroyWindow();
    Make(QVCOLF_FLG_AS_LINE, RECT{0, 0, 40, 20});
    frame_.SetGraphic(&source, &c.section, 0);
    guikit_test::MemoryCanvas canvas(40, 20, fill);
    const RECT whole{0, 0, 40, 20};
    frame_.DrawFrame(canvas.dc(), &whole, 0, FALSE);
    EXPECT_EQ(canvas.At(0, 0), c.at0);
    EXPECT_EQ(canvas.At(7, 0), c.at7);
    EXPECT_EQ(canvas.At(10, 0), c.at10);
  }
}

// A frame lies behind other controls: the pointer passes through it to
// what is beneath unless it reports caption clicks.
TEST_F(ColorFrameTest, OnlyAFrameThatReportsCaptionClicksTakesThePointer) {
  struct Case {
    UINT flags;
    LRESULT hit;
  } cases[] = {{0, HTTRANSPARENT},
               {QVCOLF_FLG_NORMAL, HTTRANSPARENT},
               {QVCOLF_FLG_NOTIFY_CAPTIONCLICKED, HTCLIENT},
               {QVCOLF_FLG_NOTIFY_CAPTIONCLICKED | QVCOLF_FLG_NORMAL, HTCLIENT}};
  for (const Case& c : cases) {
    if (frame_.GetSafeHwnd()) frame_.DestroyWindow();
    Make(c.flags, RECT{0, 0, 100, 60});
    POINT p{10, 5};
    ::ClientToScreen(frame_.GetSafeHwnd(), &p);
    EXPECT_EQ(frame_.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), c.hit) << c.flags;
  }
}

}  // namespace
}  // namespace rx
