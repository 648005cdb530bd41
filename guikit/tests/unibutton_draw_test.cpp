#include <gtest/gtest.h>

#include "guikit/controls/control_defaults.h"
#include "guikit/controls/unibutton.h"
#include "guikit/framework/beauty_dialog.h"
#include "guikit/tests/guikit_test_canvas.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

CQV_DIB Solid(int width, int height, COLORREF colour) {
  CQV_DIB picture;
  picture.Create(width, height, 24);
  picture.FillRect(RECT{0, 0, width, height}, colour);
  return picture;
}

constexpr COLORREF kFace = RGB(30, 60, 90);
constexpr COLORREF kCanvas = RGB(1, 1, 1);

class UniButtonDrawTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "d", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
  }
  // A 40 x 20 button showing a plain picture.
  void Make(UINT flags = 0, CWnd* parent = nullptr) {
    QVButtonInitData init;
    init.options = QVB_OPT_CREATE | QVB_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{10, 10, 50, 30};
    init.flags = flags;
    const CQV_DIB face = Solid(40, 20, kFace);
    init.standard = &face;
    ASSERT_TRUE(button_.Setup(parent ? parent : &parent_, 200, &init));
  }
  // The button drawn onto a fresh canvas.
  COLORREF At(int x, int y) {
    canvas_.Fill(kCanvas);
    const RECT client{0, 0, 40, 20};
    button_.Paint(CDC::FromHandle(canvas_.dc()), &client);
    return canvas_.At(x, y);
  }
  CWnd parent_;
  CQV_UniButton button_;
  guikit_test::MemoryCanvas canvas_{40, 20, kCanvas};
};

TEST_F(UniButtonDrawTest, DisabledWithoutPictureIsGreyedToTheChannelMean) {
  Make(QVB_STATUS);
  EXPECT_EQ(At(20, 10), kFace);
  button_.EnableWindow(FALSE);
  EXPECT_EQ(At(20, 10), RGB(60, 60, 60));

  // A checked disabled toggle shows its own slot only when that holds a picture.
  ASSERT_TRUE(button_.SetDisabledImages(QVB_DIB_DISABLED, QVB_DIB_SECOND));
  button_.SetCheck(TRUE, FALSE);
  EXPECT_EQ(At(20, 10), RGB(60, 60, 60));
  const CQV_DIB second = Solid(40, 20, RGB(0, 200, 0));
  ASSERT_TRUE(button_.SetImage(QVB_DIB_SECOND, &second, nullptr));
  EXPECT_EQ(At(20, 10), RGB(0, 200, 0));

  EXPECT_FALSE(button_.SetDisabledImages(QVB_DIB_MARKER, -1));  // no marker picture yet
  EXPECT_FALSE(button_.SetDisabledImages(9, -1));
  EXPECT_FALSE(button_.SetDisabledImages(-2, -1));
}

TEST_F(UniButtonDrawTest, PushedWithoutPressedPictureIsSunken) {
  Make();
  ui::testing::MouseDown(button_.GetSafeHwnd(), POINT{5, 5});
  ASSERT_TRUE(button_.State() & CQV_UniButton::kPushed);
  EXPECT_EQ(At(20, 10), kFace);
  EXPECT_NE(At(0, 0), kFace);  // the edge
  const CQV_DIB pressed = Solid(40, 20, RGB(200, 0, 0));
  ASSERT_TRUE(button_.SetImage(QVB_DIB_PRESSED, &pressed, nullptr));
  EXPECT_EQ(At(0, 0), RGB(200, 0, 0));
  EXPECT_EQ(At(20, 10), RGB(200, 0, 0));
  // Clearing the slot (no picture) succeeds; the pushed state then shows the face.
  EXPECT_TRUE(button_.SetImage(QVB_DIB_PRESSED, nullptr, nullptr));
  EXPECT_EQ(button_.GetImage(QVB_DIB_PRESSED), nullptr);
  EXPECT_EQ(At(20, 10), kFace);
  ui::testing::MouseUp(button_.GetSafeHwnd(), POINT{5, 5});
}

TEST_F(UniButtonDrawTest, MarkerPlacement) {
  Make();
  const CQV_DIB marker = Solid(10, 6, RGB(0, 0, 250));
  ASSERT_TRUE(button_.SetImage(QVB_DIB_MARKER, &marker, nullptr));
  button_.SetMarker(RGB(1, 2, 3), 0, 0, 1, 1, QVB_MST_CENTERED);
  const RECT m = button_.MarkerRect();
  EXPECT_EQ(m.left, 15);
  EXPECT_EQ(m.top, 7);
  EXPECT_EQ(m.right, 25);
  EXPECT_EQ(m.bottom, 13);
  EXPECT_EQ(At(15, 7), RGB(0, 0, 250));
  EXPECT_EQ(At(24, 12), RGB(0, 0, 250));
  EXPECT_EQ(At(25, 13), kFace);
  EXPECT_EQ(At(14, 7), kFace);

  // A colour of -1 shows no marker at all.
  button_.SetMarker(0xFFFFFFFF, 0, 0, 0, 0, 0);
  EXPECT_EQ(At(15, 7), kFace);

  // Margins without a picture: a swatch of the colour.
  CQV_UniButton other;
  QVButtonInitData init;
  init.options = QVB_OPT_CREATE | QVB_OPT_INIT;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{60, 10, 100, 30};
  ASSERT_TRUE(other.Setup(&parent_, 201, &init));
  other.SetMarker(RGB(0, 90, 0), 2, 3, 4, 5, QVB_MST_MARGINS);
  const RECT n = other.MarkerRect();
  EXPECT_EQ(n.left, 2);
  EXPECT_EQ(n.top, 3);
  EXPECT_EQ(n.right, 36);
  EXPECT_EQ(n.bottom, 15);
}

TEST_F(UniButtonDrawTest, FocusFrameIsFourCornerBrackets) {
  Make();
  button_.SetFocus();
  ASSERT_TRUE(button_.State() & CQV_UniButton::kFocused);
  // Arms a sixth of 40 x 20 (6 and 3 pixels), 2 pixels thick, white.
  const struct {
    int x, y;
    bool frame;
  } cases[] = {
      {0, 0, true},   {5, 0, true},    {6, 0, false},   {0, 2, true},  {0, 3, false}, {1, 1, true},
      {2, 2, false},  {39, 0, true},   {34, 1, true},   {33, 0, false}, {0, 19, true}, {39, 19, true},
      {20, 0, false}, {20, 19, false},
  };
  for (const auto& c : cases) EXPECT_EQ(At(c.x, c.y), c.frame ? RGB(255, 255, 255) : kFace) << c.x << "," << c.y;

  // The complete style leaves the bottom-left and top-right corners out.
  QVBorderStyle complete;
  complete.style = QVB_BST_DEFAULT | QVB_BST_COMPLETE;
  button_.SetBorderStyle(complete, RGB(250, 0, 0));
  EXPECT_EQ(At(0, 0), RGB(250, 0, 0));
  EXPECT_EQ(At(39, 19), RGB(250, 0, 0));
  EXPECT_EQ(At(0, 19), kFace);
  EXPECT_EQ(At(39, 0), kFace);
}

// Where the caption stands in a 40 x 20 button, by its placement flags and
// the text offset: x 1 in from the left, centred or flush right, y 1 down
// from the top, centred or flush with the bottom; drawn one pixel up and
// left of that point. The picture is compared with the text drawn there in
// the button's font (the toolkit font, 14 high); with the shadow flag a
// white copy lies one pixel right of and below it.
TEST_F(UniButtonDrawTest, TheCaptionStandsWhereItsFlagsAndOffsetPutIt) {
  LOGFONT lf;
  QVGetDefaultFont(&lf);
  lf.lfHeight = 14;
  HFONT font = ::CreateFontIndirect(&lf);
  HGDIOBJ oldFont = ::SelectObject(canvas_.dc(), font);
  SIZE e{};
  ::GetTextExtentPoint32(canvas_.dc(), "Wg", 2, &e);
  ::SelectObject(canvas_.dc(), oldFont);
  ASSERT_GT(e.cx, 2);
  ASSERT_LT(e.cx, 30);
  constexpr COLORREF kInk = RGB(250, 250, 0);
  struct Case {
    const char* name;
    UINT flags;
    RECT offset;
    int x, y;  // the caption's point before the one pixel up and left
  } cases[] = {
      {"centred", 0, {}, 20 - e.cx / 2, 10 - e.cy / 2},
      {"left", QVB_TEXT_LEFT, {}, 1, 10 - e.cy / 2},
      {"right", QVB_TEXT_RIGHT, {}, 40 - e.cx, 10 - e.cy / 2},
      {"top", QVB_TEXT_TOP, {}, 20 - e.cx / 2, 1},
      {"bottom", QVB_TEXT_BOTTOM, {}, 20 - e.cx / 2, 20 - e.cy},
      {"right wins over left", QVB_TEXT_LEFT | QVB_TEXT_RIGHT, {}, 40 - e.cx, 10 - e.cy / 2},
      {"bottom wins over top", QVB_TEXT_TOP | QVB_TEXT_BOTTOM, {}, 20 - e.cx / 2, 20 - e.cy},
      {"left and top, offset", QVB_TEXT_LEFT | QVB_TEXT_TOP, {3, 2, 0, 0}, 4, 3},
      {"shadowed", QVB_TEXT_LEFT | QVB_TEXT_TOP | QVB_3DTEXT, {}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQV_UniButton button;
    QVButtonInitData init;
    init.options = QVB_OPT_CREATE | QVB_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{10, 40, 50, 60};
    init.flags = c.flags | QVB_NO_FOCUSFRAME;
    const CQV_DIB face = Solid(40, 20, kFace);
    init.standard = &face;
    ASSERT_TRUE(button.Setup(&parent_, 210, &init));
    button.SetText("Wg");
    button.SetTextColors(kInk, kInk, kInk, FALSE);
    button.SetTextOffset(c.offset.left, c.offset.top, c.offset.right, c.offset.bottom);
    canvas_.Fill(kCanvas);
    const RECT client{0, 0, 40, 20};
    button.Paint(CDC::FromHandle(canvas_.dc()), &client);

    guikit_test::MemoryCanvas want(40, 20, kFace);
    oldFont = ::SelectObject(want.dc(), font);
    ::SetBkMode(want.dc(), TRANSPARENT);
    if (c.flags & QVB_3DTEXT) {
      ::SetTextColor(want.dc(), RGB(255, 255, 255));
      ::TextOut(want.dc(), c.x, c.y, "Wg", 2);
    }
    ::SetTextColor(want.dc(), kInk);
    ::TextOut(want.dc(), c.x - 1, c.y - 1, "Wg", 2);
    ::SelectObject(want.dc(), oldFont);
    int inked = 0, differ = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) {
        inked += want.At(x, y) == kInk;
        differ += canvas_.At(x, y) != want.At(x, y);
      }
    EXPECT_GT(inked, 5);
    EXPECT_EQ(differ, 0);
    button.DestroyWindow();
  }
  ::DeleteObject(font);
}

// The marker's border: dark one-pixel lines along the top, the left, and
// one pixel in from the right and the bottom; light lines on the right and
// bottom edges, each starting one pixel in.
TEST_F(UniButtonDrawTest, TheMarkerBorderIsDarkInsideAndLightOnTheLowerRightEdges) {
  Make(QVB_NO_FOCUSFRAME);
  constexpr COLORREF kSwatch = RGB(0, 90, 0), kDark = 0x878281, kLight = 0xF2F2F2;
  button_.SetMarker(kSwatch, 2, 3, 4, 5, QVB_MST_MARGINS | QVB_MST_BORDER);
  const RECT m = button_.MarkerRect();
  ASSERT_EQ(m.left, 2);
  ASSERT_EQ(m.top, 3);
  ASSERT_EQ(m.right, 36);
  ASSERT_EQ(m.bottom, 15);
  const struct {
    const char* where;
    int x, y;
    COLORREF want;
  } probes[] = {
      {"top left", 2, 3, kDark},          {"top, last dark", 34, 3, kDark},
      {"top right corner", 35, 3, kSwatch}, {"right light, first", 35, 4, kLight},
      {"right dark", 34, 10, kDark},      {"right dark, last", 34, 13, kDark},
      {"bottom dark", 10, 13, kDark},     {"bottom light", 10, 14, kLight},
      {"bottom light, first", 3, 14, kLight}, {"bottom left corner", 2, 14, kSwatch},
      {"left dark, last", 2, 13, kDark},  {"bottom right", 35, 14, kLight},
      {"inside", 3, 4, kSwatch},          {"inside, lower right", 33, 12, kSwatch},
      {"outside", 1, 3, kFace},           {"outside below", 2, 15, kFace},
  };
  for (const auto& p : probes) EXPECT_EQ(At(p.x, p.y), p.want) << p.where;
}

// The focus frame's other looks: a dotted ring (every pixel of the outer
// ring whose x + y is even), and pen corners drawn (w + 1) / 2 inside the
// frame, the arms a sixth of the sides, their given lengths, or half the
// sides (rounded up) when complete. Compared with the lines drawn from
// those numbers.
TEST_F(UniButtonDrawTest, DottedAndPenCornerFocusFramesFollowTheirNumbers) {
  Make();
  button_.SetFocus();
  ASSERT_TRUE(button_.State() & CQV_UniButton::kFocused);
  constexpr COLORREF kFrame = RGB(250, 40, 0);
  QVBorderStyle dotted;
  dotted.style = QVB_BST_DOTTED;
  button_.SetBorderStyle(dotted, kFrame);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool ring = x == 0 || y == 0 || x == 39 || y == 19;
      EXPECT_EQ(At(x, y), ring && (x + y) % 2 == 0 ? kFrame : kFace) << x << "," << y;
    }
  // The border margins move the ring in on each side by their own amount.
  dotted.margins = RECT{2, 3, 4, 5};
  button_.SetBorderStyle(dotted, kFrame);
  At(0, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 2 && x < 36 && y >= 3 && y < 15;
      const bool ring = inside && (x == 2 || y == 3 || x == 35 || y == 14);
      EXPECT_EQ(canvas_.At(x, y), ring && (x + y) % 2 == 0 ? kFrame : kFace) << x << "," << y << " with margins";
    }
  struct Case {
    const char* name;
    short style;
    unsigned short width;
    int divisorX, divisorY;
    int armX, armY;
  } cases[] = {
      {"a sixth", short(kQVB_BST_PENCORNERS | QVB_BST_RELATIVE), 2, 6, 6, 40 / 6, 20 / 6},
      {"given lengths", short(kQVB_BST_PENCORNERS | QVB_BST_ABSOLUTE), 3, 5, 4, 5, 4},
      {"complete", short(kQVB_BST_PENCORNERS | QVB_BST_COMPLETE), 2, 6, 6, 20, 10},
      {"complete, odd width", short(kQVB_BST_PENCORNERS | QVB_BST_COMPLETE), 1, 6, 6, 20, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVBorderStyle look;
    look.style = c.style;
    look.width = c.width;
    look.divisorX = c.divisorX;
    look.divisorY = c.divisorY;
    button_.SetBorderStyle(look, kFrame);
    At(0, 0);
    guikit_test::MemoryCanvas want(40, 20, kFace);
    HPEN pen = ::CreatePen(PS_SOLID, c.width, kFrame);
    HGDIOBJ oldPen = ::SelectObject(want.dc(), pen);
    const int in = (c.width + 1) / 2;
    const RECT g{in, in, 40 - in, 20 - in};
    const POINT corners[4][3] = {
        {{g.left + c.armX, g.top}, {g.left, g.top}, {g.left, g.top + c.armY}},
        {{g.right - c.armX, g.top}, {g.right, g.top}, {g.right, g.top + c.armY}},
        {{g.left + c.armX, g.bottom}, {g.left, g.bottom}, {g.left, g.bottom - c.armY}},
        {{g.right - c.armX, g.bottom}, {g.right, g.bottom}, {g.right, g.bottom - c.armY}},
    };
    for (const auto& corner : corners) {
      ::MoveToEx(want.dc(), corner[0].x, corner[0].y, nullptr);
      ::LineTo(want.dc(), corner[1].x, corner[1].y);
      ::LineTo(want.dc(), corner[2].x, corner[2].y);
    }
    ::SelectObject(want.dc(), oldPen);
    ::DeleteObject(pen);
    int differ = 0, lit = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) {
        differ += canvas_.At(x, y) != want.At(x, y);
        lit += want.At(x, y) == kFrame;
      }
    EXPECT_GT(lit, 10);
    EXPECT_EQ(differ, 0);
  }
}

// With per-state fonts the caption takes the font of the state (disabled,
// else mouse over, else pushed, else normal) and the colour of the state
// (disabled, else pushed: the pushed colour with highlighting, the held
// one without; else mouse over, else normal); without them only the
// disabled grey and the highlighted pushed colour differ from the normal
// one. Each picture is compared with the text drawn in the font and colour
// the state calls for.
TEST_F(UniButtonDrawTest, EachStateTakesItsFontAndColourForTheCaption) {
  constexpr COLORREF kNormal = RGB(250, 0, 0), kHeld = RGB(0, 250, 0), kOver = RGB(0, 0, 250),
                     kPushed = RGB(250, 250, 0), kDisabled = RGB(0, 250, 250), kGrey = 0x808080;
  LOGFONT lf;
  QVGetDefaultFont(&lf);
  const int heights[4] = {10, 13, 16, 19};  // normal, pushed, disabled, mouse over
  HFONT fonts[4];
  for (int i = 0; i < 4; ++i) {
    lf.lfHeight = heights[i];
    fonts[i] = ::CreateFontIndirect(&lf);
  }
  enum State { kNormalState, kPushedState, kOverState, kPushedOver, kDisabledState };
  struct Case {
    const char* name;
    UINT flags;
    State state;
    int font;
    COLORREF colour;
  } cases[] = {
      {"normal", QVB_MULTIPLE_FONTS, kNormalState, 0, kNormal},
      {"pushed", QVB_MULTIPLE_FONTS, kPushedState, 1, kHeld},
      {"pushed, highlighted", QVB_MULTIPLE_FONTS | QVB_HILITE_PRESSED_TXT, kPushedState, 1, kPushed},
      {"over", QVB_MULTIPLE_FONTS, kOverState, 3, kOver},
      {"pushed and over", QVB_MULTIPLE_FONTS, kPushedOver, 3, kHeld},
      {"disabled", QVB_MULTIPLE_FONTS, kDisabledState, 2, kDisabled},
      {"one font, pushed", QVB_INTERPRET_AMPERSAND, kPushedState, 0, kNormal},
      {"one font, pushed, highlighted", QVB_INTERPRET_AMPERSAND | QVB_HILITE_PRESSED_TXT, kPushedState, 0, kPushed},
      {"one font, disabled", QVB_INTERPRET_AMPERSAND, kDisabledState, 0, kGrey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQV_UniButton button;
    QVButtonInitData init;
    init.options = QVB_OPT_CREATE | QVB_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{10, 40, 50, 60};
    init.flags = c.flags | QVB_NO_FOCUSFRAME | QVB_STATUS;
    // The same face for every state, so that only the caption differs.
    const CQV_DIB face = Solid(40, 20, kFace);
    init.standard = init.pressed = init.disabled = &face;
    ASSERT_TRUE(button.Setup(&parent_, 211, &init));
    button.SetText("Wg");
    for (int i = 0; i < 4; ++i) {
      lf.lfHeight = heights[i];
      ASSERT_TRUE(button.SetFonts(&lf, 1u << i, FALSE));
    }
    button.SetTextColorsEx(kNormal, kHeld, kOver, kPushed, kDisabled, TRUE);
    if (c.state == kPushedState || c.state == kPushedOver) button.SetCheck(TRUE, FALSE);
    if (c.state == kOverState || c.state == kPushedOver) {
      ui::testing::MouseMove(button.GetSafeHwnd(), POINT{20, 10});
      ASSERT_TRUE(button.State() & CQV_UniButton::kMouseOver);
    }
    if (c.state == kDisabledState) button.EnableWindow(FALSE);
    canvas_.Fill(kCanvas);
    const RECT client{0, 0, 40, 20};
    button.Paint(CDC::FromHandle(canvas_.dc()), &client);

    guikit_test::MemoryCanvas want(40, 20, kFace);
    HGDIOBJ old = ::SelectObject(want.dc(), fonts[c.font]);
    ::SetBkMode(want.dc(), TRANSPARENT);
    ::SetTextColor(want.dc(), c.colour);
    RECT box = client;
    if (!(c.flags & QVB_MULTIPLE_FONTS)) {
      // One font: the box starts at the centred caption's point and keeps
      // the button's right and bottom edges.
      SIZE e{};
      ::GetTextExtentPoint32(want.dc(), "Wg", 2, &e);
      box.left = 20 - e.cx / 2;
      box.top = 10 - e.cy / 2;
    }
    ::DrawText(want.dc(), "Wg", 2, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(want.dc(), old);
    int inked = 0, differ = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) {
        inked += want.At(x, y) == c.colour;
        differ += canvas_.At(x, y) != want.At(x, y);
      }
    EXPECT_GT(inked, 5);
    EXPECT_EQ(differ, 0);
    button.DestroyWindow();
  }
  for (HFONT f : fonts) ::DeleteObject(f);
}

TEST_F(UniButtonDrawTest, NoFocusFrameWhenAskedOrUnfocused) {
  Make(QVB_NO_FOCUSFRAME);
  button_.SetFocus();
  EXPECT_EQ(At(0, 0), kFace);
  parent_.SetFocus();
  EXPECT_EQ(At(0, 0), kFace);
}

TEST_F(UniButtonDrawTest, ComposedIntoTheDialogsLayer) {
  ui::dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.cx = 100;
  t.cy = 60;
  CQV_BeautyDialog dialog;
  ASSERT_TRUE(dialog.CreateIndirect(t));
  dialog.SetWindowPos(nullptr, 0, 0, 200, 120, SWP_NOZORDER | SWP_NOMOVE);
  const COLORREF background = RGB(0, 0, 77);
  dialog.SetBeautyFlags(QVBDLG_FLG_USE_CONTROL_BLITTING | QVBDLG_FLG_CUSTOMBKGND | QVBDLG_FLG_SOLIDERASEBKGND,
                        background, nullptr, nullptr);
  EXPECT_TRUE(dialog.GetStyle() & WS_CLIPCHILDREN);
  dialog.SetWindowPos(nullptr, 0, 0, 201, 120, SWP_NOZORDER | SWP_NOMOVE);  // the layer follows the size
  ASSERT_TRUE(dialog.BackgroundLayer().IsValid());
  HDC layer = dialog.BackgroundLayer().GetDC();
  EXPECT_EQ(GetPixel(layer, 100, 100), background);

  Make(0, &dialog);
  button_.RequestUpdate(TRUE);
  EXPECT_FALSE(button_.IsUpdatePending());
  EXPECT_EQ(GetPixel(layer, 12, 12), kFace);
  EXPECT_EQ(GetPixel(layer, 49, 29), kFace);
  EXPECT_EQ(GetPixel(layer, 50, 30), background);

  // A state change composes again; hiding gives the place back to the background.
  button_.EnableWindow(FALSE);
  EXPECT_EQ(GetPixel(layer, 12, 12), RGB(60, 60, 60));
  button_.ShowWindow(SW_HIDE);
  EXPECT_EQ(GetPixel(layer, 12, 12), background);
  button_.DestroyWindow();
}

// Three bands across 30 x 10: 10 red, 10 green, 10 blue.
CQV_DIB Bands() {
  CQV_DIB picture = Solid(30, 10, RGB(0, 200, 0));
  picture.FillRect(RECT{0, 0, 10, 10}, RGB(200, 0, 0));
  picture.FillRect(RECT{20, 0, 30, 10}, RGB(0, 0, 200));
  return picture;
}

TEST_F(UniButtonDrawTest, GenericGraphicsFitThePictureToTheClientWidth) {
  Make(QVB_GENERIC_GRAPHICS);
  const CQV_DIB bands = Bands();
  ASSERT_TRUE(button_.SetImage(QVB_DIB_STANDARD, &bands, nullptr));
  const CQV_DIB* shown = button_.GetImage(QVB_DIB_STANDARD);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Width(), 40);   // the client width
  EXPECT_EQ(shown->Height(), 10);  // the section's height
  // The 10-pixel borders stay, the middle is repeated.
  EXPECT_EQ(shown->GetPixel(9, 5), RGB(200, 0, 0));
  EXPECT_EQ(shown->GetPixel(20, 5), RGB(0, 200, 0));
  EXPECT_EQ(shown->GetPixel(30, 5), RGB(0, 0, 200));

  // Generated: the client height.
  button_.SetGenericBorders(10, 0, 10, 0, QVB_GENERIC_GENERATE);
  ASSERT_TRUE(button_.SetImage(QVB_DIB_PRESSED, &bands, nullptr));
  EXPECT_EQ(button_.GetImage(QVB_DIB_PRESSED)->Height(), 20);
  // The marker is never scaled.
  ASSERT_TRUE(button_.SetImage(QVB_DIB_MARKER, &bands, nullptr));
  EXPECT_EQ(button_.GetImage(QVB_DIB_MARKER)->Width(), 30);

  // Borders wider than the section refuse the picture and leave the slot empty.
  button_.SetGenericBorders(20, 0, 20, 0, 0);
  EXPECT_FALSE(button_.SetImage(QVB_DIB_SECOND, &bands, nullptr));
  EXPECT_EQ(button_.GetImage(QVB_DIB_SECOND), nullptr);
}

TEST_F(UniButtonDrawTest, LoadImageReadsAFileIntoTheSlot) {
  Make();
  guikit_test::TempFolder folder;
  std::string rows;
  for (int y = 0; y < 2; ++y) rows += std::string("\x10\x20\x30\x10\x20\x30\x10\x20\x30", 9) + std::string(3, '\0');
  folder.Write("face.bmp", guikit_test::Bmp40(3, 2, 24, 0, "", rows));
  ASSERT_TRUE(button_.LoadImage(QVB_DIB_PRESSED, folder.Path("face.bmp").c_str()));
  ASSERT_NE(button_.GetImage(QVB_DIB_PRESSED), nullptr);
  EXPECT_EQ(button_.GetImage(QVB_DIB_PRESSED)->Width(), 3);
  EXPECT_EQ(button_.GetImage(QVB_DIB_PRESSED)->GetPixel(1, 1), RGB(0x30, 0x20, 0x10));

  // A file that cannot be read empties the slot; slots beyond 7 are left alone.
  folder.Write("cut.bmp", guikit_test::Bmp40(3, 2, 24, 0, "", rows.substr(0, 5)));
  EXPECT_FALSE(button_.LoadImage(QVB_DIB_PRESSED, folder.Path("cut.bmp").c_str()));
  EXPECT_EQ(button_.GetImage(QVB_DIB_PRESSED), nullptr);
  EXPECT_FALSE(button_.LoadImage(QVB_DIB_STANDARD, folder.Path("missing.bmp").c_str()));
  EXPECT_EQ(button_.GetImage(QVB_DIB_STANDARD), nullptr);
  EXPECT_TRUE(button_.LoadImage(QVB_DIB_MARKER, folder.Path("missing.bmp").c_str()));
}

TEST_F(UniButtonDrawTest, FitToTextSizesTheWindowToTheCaption) {
  Make();
  EXPECT_EQ(button_.MeasureContent(1).cx, 40);  // no text: the client size
  EXPECT_EQ(button_.MeasureContent(1).cy, 20);
  button_.SetText("Caption text");
  button_.SetTextOffset(3, 2, 5, 4);
  const SIZE size = button_.MeasureContent(1);
  HDC dc = ::GetDC(button_.GetSafeHwnd());
  ::SelectObject(dc, button_.GetFont(1)->GetSafeHandle());
  SIZE text{};
  ::GetTextExtentPoint32(dc, "Caption text", 12, &text);
  ::ReleaseDC(button_.GetSafeHwnd(), dc);
  EXPECT_EQ(size.cx, text.cx + 8);
  EXPECT_EQ(size.cy, text.cy + 6);
  button_.FitToText(1);
  RECT w;
  button_.GetWindowRect(&w);
  EXPECT_EQ(w.right - w.left, size.cx);
  EXPECT_EQ(w.bottom - w.top, size.cy);
}

TEST_F(UniButtonDrawTest, NonClientBorderKeepsTheClientAreaInPlace) {
  QVButtonInitData init;
  init.options = QVB_OPT_CREATE | QVB_OPT_INIT;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{10, 10, 50, 30};
  init.xflags = QVB_XFLG_NCBORDER;
  ASSERT_TRUE(button_.Setup(&parent_, 200, &init));
  QVBorderStyle style;
  style.margins = RECT{3, 2, 4, 5};
  button_.SetBorderStyle(style, 0xFFFFFF);
  RECT w, c;
  button_.GetWindowRect(&w);
  button_.GetClientRect(&c);
  EXPECT_EQ(w.right - w.left, 47);
  EXPECT_EQ(w.bottom - w.top, 27);
  EXPECT_EQ(c.right, 40);
  EXPECT_EQ(c.bottom, 20);
  POINT origin{0, 0};
  ::ClientToScreen(button_.GetSafeHwnd(), &origin);
  POINT parentOrigin{0, 0};
  ::ClientToScreen(parent_.GetSafeHwnd(), &parentOrigin);
  EXPECT_EQ(origin.x - parentOrigin.x, 10);
  EXPECT_EQ(origin.y - parentOrigin.y, 10);
}

}  // namespace
}  // namespace rx
