// The older skinned static and button: number texts, text buffers,
// auto-repeat timing, passive buttons and hovering without the capture.
#include <gtest/gtest.h>

#include <memory>

#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/jon_knob.h"
#include "guikit/legacy/pz_edit.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/old_meter.h"
#include "guikit/tests/guikit_test_files.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using ui::testing::MessageSpy;

TEST(JNStaticText, NumbersAndBuffers) {
  struct Case {
    float value;
    unsigned decimals;
    const char* text;
  };
  const Case cases[] = {
      {-0.05f, 0, "0"},         {-0.5f, 1, "-0.5"},     {-0.00005f, 4, "0.0000"}, {1.25f, 7, "1.2"},
      {-0.09f, 1, "0.0"},       {-0.2f, 0, "-0"},       {3.14159f, 2, "3.14"},
      // Each count's own format and threshold, at and past its ends.
      {1.23456f, 4, "1.2346"},  {1.23456f, 5, "1.2"},   {-0.05f, 5, "0.0"},       {-0.005f, 2, "0.00"},
      {-0.02f, 2, "-0.02"},     {-0.0005f, 3, "0.000"}, {-0.002f, 3, "-0.002"},   {-0.099f, 1, "-0.1"},
      {2.5f, 3, "2.500"},
  };
  for (const Case& c : cases) {
    JN_Static s;
    s.SetNumber(c.value, c.decimals);
    EXPECT_EQ(s.Text(), c.text) << c.value << " " << c.decimals;
  }
  JN_Static s;
  s.SetText("abcdef");
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(s.GetText(buffer, 4), 3);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(s.GetText(nullptr, 4), 0);
  EXPECT_EQ(s.GetText(buffer, 0), 0);
  // Room for the end mark only: an empty text, the buffer ended.
  EXPECT_EQ(s.GetText(buffer, 1), 0);
  EXPECT_EQ(buffer[0], '\0');
  buffer[0] = 'x';
  EXPECT_EQ(s.GetText(buffer, 2), 1);
  EXPECT_STREQ(buffer, "a");
  s.SetText(std::string(300, 'y').c_str());
  EXPECT_EQ(s.Text().size(), 255u);
  // Texts are UTF-8: a cut never ends inside a character.
  s.SetText((std::string(254, 'y') + "\xC3\xA4z").c_str());  // a-umlaut at bytes 254 and 255
  EXPECT_EQ(s.Text(), std::string(254, 'y'));
  s.SetText("ab\xE2\x82\xAC");  // the euro sign
  EXPECT_EQ(s.GetText(buffer, 4), 2);
  EXPECT_STREQ(buffer, "ab");
  JN_UniButton button;
  button.SetText((std::string(62, 'b') + "\xC3\xA4").c_str());
  EXPECT_EQ(button.Text(), std::string(62, 'b'));
}

class JNStaticDrawTest : public ui::testing::WindowTest {};

TEST_F(JNStaticDrawTest, WideTextsEndInAnEllipsisMultiLineOnesNever) {
  RegisterStandardControls();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  HDC dc = ::GetDC(owner.GetSafeHwnd());
  SIZE wide{};
  GetTextExtentPoint32(dc, "Compressor", 10, &wide);
  const std::string shortened = ShortenToWidth(dc, "Compressor", wide.cx / 2);
  EXPECT_LT(shortened.size(), 10u);
  EXPECT_EQ(shortened.substr(shortened.size() - 3), "...");
  EXPECT_EQ(ShortenToWidth(dc, "Compressor", wide.cx + 1), "Compressor");
  EXPECT_EQ(ShortenToWidth(dc, "abc", 1), "abc");  // three characters stay
  // Shortening a UTF-8 text leaves whole characters before the dots.
  const std::string umlauts = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6";
  SIZE umlautsWide{};
  GetTextExtentPoint32(dc, umlauts.c_str(), int(umlauts.size()), &umlautsWide);
  for (int width = 1; width <= umlautsWide.cx; width += 3) {
    const std::string cut = ShortenToWidth(dc, umlauts, width);
    if (cut == umlauts) continue;
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...") << width;
    const std::string before = cut.substr(0, cut.size() - 3);
    EXPECT_EQ(before.size() % 2, 0u) << width;
    EXPECT_EQ(umlauts.compare(0, before.size(), before), 0) << width;
  }
  ::ReleaseDC(owner.GetSafeHwnd(), dc);
  // Grey background, drawn through the paint message.
  JN_Static text;
  ASSERT_TRUE(text.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 20}, &owner, 3));
  text.Setup(3, "", 12, 0, JN_Static::kGrey | JN_Static::kMultiLine, nullptr, 0, 0, 0, 0);
  const QImage shot = ui::testing::Snapshot(text.GetSafeHwnd());
  rx::recordedpicture::ExpectRecordedImageOfTest(shot, "guikit/tests", "jn-controls-shot");
  EXPECT_EQ(ui::testing::PixelAt(shot, 40, 10), RGB(0x80, 0x80, 0x80));
}

// New window text is the label's text. A press holds the mouse for the
// drag callback until the release: moves in between are told, later ones
// no more.
TEST_F(JNStaticDrawTest, APressHoldsTheMouseForTheDragUntilTheRelease) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  JN_Static label;
  ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{0, 0, 80, 20}, &owner, 5));
  label.Setup(5, "drag", 12, 0, JN_Static::kBlack, nullptr, 0, 0, 0, 0);
  EXPECT_EQ(label.SendMessage(WM_SETTEXT, 0, LPARAM("moved")), 1);
  EXPECT_EQ(label.Text(), "moved") << "the window text is the label's own";
  static std::vector<POINT> moves;
  moves.clear();
  label.dragCallback = [](int x, int y, JN_Static*) { moves.push_back(POINT{x, y}); };
  const HWND h = label.GetSafeHwnd();
  ui::testing::MouseDown(h, POINT{10, 10});
  EXPECT_EQ(::GetCapture(), h);
  ui::testing::MouseMove(h, POINT{30, 12}, ui::testing::kLeft);
  ui::testing::MouseUp(h, POINT{30, 12});
  EXPECT_NE(::GetCapture(), h);
  ui::testing::MouseMove(h, POINT{40, 12});
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].x, 30);
  EXPECT_EQ(moves[0].y, 12);
  label.DestroyWindow();
  owner.DestroyWindow();
}

// Every line of a multi-line static is written in its own band of the
// font's height, the last one too, with or without a closing line break.
TEST_F(JNStaticDrawTest, EveryLineOfAMultiLineStaticIsWritten) {
  RegisterStandardControls();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  const COLORREF ink = RGB(250, 250, 250);
  for (const char* text : {"MMM\nMMM\nMMM", "MMM\nMMM\nMMM\n"}) {
    SCOPED_TRACE(text);
    JN_Static label;
    ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 60}, &owner, 4));
    label.Setup(4, text, 16, ink, JN_Static::kBlack | JN_Static::kMultiLine, nullptr, 0, 0, 0, 0);
    const QImage shot = ui::testing::Snapshot(label.GetSafeHwnd());
    for (int line = 0; line < 4; ++line) {
      int inked = 0;
      for (int y = line * 16; y < line * 16 + 16 && y < 60; ++y)
        for (int x = 0; x < 80; ++x) inked += ui::testing::PixelAt(shot, x, y) == ink;
      EXPECT_EQ(inked > 0, line < 3) << "line " << line;
    }
    label.DestroyWindow();
  }
}

// A static with a picture shows the picture's part at its rectangle as
// its background; a part outside the picture leaves the light grey.
TEST_F(JNStaticDrawTest, APictureGivesTheBackgroundItsPart) {
  RegisterStandardControls();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  CDIB picture;
  ASSERT_TRUE(picture.Create(40, 20, 3));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t* p = picture.Bits() + size_t(19 - y) * size_t(picture.GetStride()) + size_t(3 * x);
      p[0] = 10, p[1] = uint8_t(5 * x), p[2] = uint8_t(10 * y);
    }
  const struct Case {
    RECT part;
    bool shown;
  } cases[] = {{{10, 5, 30, 15}, true}, {{30, 5, 50, 15}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part.left);
    JN_Static label;
    ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 10}, &owner, 6));
    label.Setup(6, "", 12, 0, 0, &picture, c.part.left, c.part.top, c.part.right, c.part.bottom);
    const QImage shot = ui::testing::Snapshot(label.GetSafeHwnd());
    for (const POINT p : {POINT{0, 0}, POINT{19, 9}, POINT{7, 3}}) {
      const COLORREF want = c.shown ? RGB(10 * (c.part.top + p.y), 5 * (c.part.left + p.x), 10)
                                    : RGB(192, 192, 192);  // the light grey stock brush
      EXPECT_EQ(ui::testing::PixelAt(shot, int(p.x), int(p.y)), want) << p.x << "," << p.y;
    }
    label.DestroyWindow();
  }
}

// Where the text stands by the window's alignment style: left-aligned
// texts start at the same place in any width, centred ones move by half of
// a wider window's extra width, right-aligned ones by all of it; on several
// lines a right-aligned text is centred too.
TEST_F(JNStaticDrawTest, TheAlignmentStyleMovesTheTextWithTheWidth) {
  RegisterStandardControls();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr));
  const COLORREF ink = RGB(250, 250, 250);
  const struct Case {
    DWORD align;
    int flags;
    int shift;  // of the ink from an 80 to a 120 pixels wide window
  } cases[] = {
      {SS_LEFT, 0, 0},  {SS_CENTER, 0, 20},                    {SS_RIGHT, 0, 40},
      {SS_LEFT, JN_Static::kMultiLine, 0}, {SS_CENTER, JN_Static::kMultiLine, 20}, {SS_RIGHT, JN_Static::kMultiLine, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.align << " flags " << c.flags);
    int left[2] = {};
    for (int k = 0; k < 2; ++k) {
      const int w = k == 0 ? 80 : 120;
      JN_Static label;
      ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE | c.align, RECT{0, 0, w, 20}, &owner, 5));
      label.Setup(5, "MMM", 12, ink, JN_Static::kBlack | c.flags, nullptr, 0, 0, 0, 0);
      const QImage shot = ui::testing::Snapshot(label.GetSafeHwnd());
      const QRect box = ui::testing::InkBox(shot, QRect(0, 0, w, 20), ink);
      ASSERT_FALSE(box.isEmpty());
      left[k] = box.left();
      label.DestroyWindow();
    }
    EXPECT_EQ(left[1] - left[0], c.shift);
  }
}

// The shadow is a white copy one pixel right of and below the text, on one
// line and on each of several; without the flag no white is drawn.
TEST_F(JNStaticDrawTest, TheShadowIsAWhiteCopyOnePixelRightAndBelowOnEveryLine) {
  RegisterStandardControls();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  const COLORREF ink = RGB(250, 0, 0), white = RGB(255, 255, 255);
  struct Case {
    const char* text;
    int flags;
    int lines;
  } cases[] = {{"MMM", JN_Static::kShadow, 1},
               {"MMM", 0, 1},
               {"MMM\nMMM\nMMM", JN_Static::kShadow | JN_Static::kMultiLine, 3},
               {"MMM\nMMM\nMMM", JN_Static::kMultiLine, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " flags " << c.flags);
    JN_Static label;
    ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 60}, &owner, 5));
    label.Setup(5, c.text, 16, ink, JN_Static::kBlack | c.flags, nullptr, 0, 0, 0, 0);
    const QImage shot = ui::testing::Snapshot(label.GetSafeHwnd());
    const int band = c.lines == 1 ? 60 : 16;
    for (int line = 0; line < c.lines; ++line) {
      SCOPED_TRACE(line);
      const QRect area(0, line * band, 80, band);
      const QRect red = ui::testing::InkBox(shot, area, ink), shade = ui::testing::InkBox(shot, area, white);
      ASSERT_FALSE(red.isEmpty());
      if (!(c.flags & JN_Static::kShadow)) {
        EXPECT_TRUE(shade.isEmpty());
        continue;
      }
      ASSERT_FALSE(shade.isEmpty());
      EXPECT_EQ(shade.right(), red.right() + 1);
      EXPECT_EQ(shade.bottom(), red.bottom() + 1);
    }
    label.DestroyWindow();
  }
}

// Set up without a text of its own, a static with the window-text flag
// shows its window's text; given a text, or without the flag, it shows
// what it was given.
TEST_F(JNStaticDrawTest, AStaticWithoutATextTakesItsWindowsTextWhenAskedTo) {
  RegisterStandardControls();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  struct Case {
    const char* given;
    int flags;
    const char* shown;
  };
  const Case cases[] = {{"", JN_Static::kWindowText, "from the window"},
                        {nullptr, JN_Static::kWindowText, "from the window"},
                        {"own", JN_Static::kWindowText, "own"},
                        {"", 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.given ? c.given : "null") << " flags " << c.flags);
    JN_Static text;
    ASSERT_TRUE(text.Create("from the window", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 20}, &owner, 4));
    text.Setup(4, c.given, 12, 0, c.flags, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(text.Text(), c.shown);
  }
}

class JNButtonTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(skin_.Create(40, 20, 3));
  }
  void Make(JN_UniButton& b, int flags, int x = 10) {
    ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{x, 10, x + 40, 30}, &owner_, 31));
    b.SetupFromDIBs(31, &skin_, &skin_, "OK", flags, nullptr, nullptr, nullptr, 0, 0, 40, 20, nullptr);
  }
  static std::vector<UINT> Codes(const MessageSpy& spy) {
    std::vector<UINT> codes;
    for (const MSG& m : spy.messages())
      if (m.message == WM_COMMAND && LOWORD(m.wParam) == 31) codes.push_back(HIWORD(m.wParam));
    return codes;
  }
  CWnd owner_;
  CDIB skin_;
};

// Disabling the button shows its disabled picture, enabling it again the
// normal one.
TEST_F(JNButtonTest, DisablingShowsTheDisabledPictureAndEnablingTheNormalOne) {
  CDIB off;
  ASSERT_TRUE(off.Create(40, 20, 3));
  for (CDIB* picture : {&skin_, &off})
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) {
        uint8_t* p = picture->Bits() + size_t(y) * size_t(picture->GetStride()) + size_t(x) * 3;
        p[0] = 50, p[1] = picture == &off ? 180 : 100, p[2] = picture == &off ? 20 : 200;  // blue, green, red
      }
  JN_UniButton b;
  ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 50, 30}, &owner_, 31));
  b.SetupFromDIBs(31, &skin_, &skin_, "OK", 0, nullptr, nullptr, &off, 0, 0, 40, 20, nullptr);
  struct Step {
    const char* what;
    BOOL enable;
    COLORREF want;
  } steps[] = {
      {"enabled", TRUE, RGB(200, 100, 50)},
      {"disabled", FALSE, RGB(20, 180, 50)},
      {"enabled again", TRUE, RGB(200, 100, 50)},
  };
  for (const Step& s : steps) {
    b.EnableWindow(s.enable);
    ui::testing::Pump();
    const QImage shot = ui::testing::Snapshot(b.GetSafeHwnd());
    for (const POINT at : {POINT{2, 0}, POINT{2, 2}, POINT{39, 19}})
      EXPECT_EQ(ui::testing::PixelAt(shot, at.x, at.y), s.want) << s.what << " at " << at.x << "," << at.y;
  }
}

TEST_F(JNButtonTest, ClicksReportPushReleaseAndClick) {
  JN_UniButton b;
  Make(b, 0);
  MessageSpy spy(owner_.GetSafeHwnd());
  ui::testing::Click(b.GetSafeHwnd(), POINT{5, 5});
  EXPECT_EQ(Codes(spy), (std::vector<UINT>{JNBN_PUSHED, JNBN_RELEASED, BN_CLICKED}));
  EXPECT_FALSE(b.IsDown());
  // The press holds the mouse, so a release anywhere comes back to it.
  ui::testing::MouseDown(b.GetSafeHwnd(), POINT{5, 5});
  EXPECT_TRUE(b.IsDown());
  EXPECT_EQ(::GetCapture(), b.GetSafeHwnd());
  ui::testing::MouseUp(b.GetSafeHwnd(), POINT{5, 5});
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_FALSE(b.IsDown());
}

TEST_F(JNButtonTest, PassiveButtonsIgnoreLeftClicksButRightClick) {
  JN_UniButton b;
  Make(b, JN_UniButton::kPassive);
  MessageSpy spy(owner_.GetSafeHwnd());
  ui::testing::Click(b.GetSafeHwnd(), POINT{5, 5});
  EXPECT_TRUE(Codes(spy).empty());
  ui::testing::Click(b.GetSafeHwnd(), POINT{5, 5}, ui::testing::kRight);
  EXPECT_EQ(Codes(spy), (std::vector<UINT>{2}));
  // The right button held holds the mouse; let go outside, it tells nothing.
  ::SendMessage(b.GetSafeHwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(::GetCapture(), b.GetSafeHwnd());
  ::SendMessage(b.GetSafeHwnd(), WM_RBUTTONUP, 0, MAKELPARAM(-20, 5));
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(Codes(spy), (std::vector<UINT>{2}));
  ui::testing::MouseMove(b.GetSafeHwnd(), POINT{6, 6});
  ui::testing::Pump();
  EXPECT_GT(spy.Count(WM_SKINCTRL_MOUSEMOVE), 0);
}

TEST_F(JNButtonTest, ToggleReleasedOutsideKeepsItsState) {
  JN_UniButton b;
  Make(b, JN_UniButton::kToggle);
  ui::testing::Click(b.GetSafeHwnd(), POINT{5, 5});
  EXPECT_EQ(b.GetCheck(), 1);
  ui::testing::Advance(1000);  // no double click
  MessageSpy spy(owner_.GetSafeHwnd());
  ui::testing::Drag(b.GetSafeHwnd(), POINT{5, 5}, POINT{100, 5});
  EXPECT_EQ(b.GetCheck(), 1);
  EXPECT_EQ(Codes(spy), (std::vector<UINT>{JNBN_PUSHED}));
  JN_UniButton plain;
  Make(plain, 0, 100);
  EXPECT_EQ(plain.GetCheck(), -1);
  JN_UniButton unset;  // no set-up yet: no toggle either
  EXPECT_EQ(unset.GetCheck(), -1);
}

// The check messages: only 0 and 1 set a toggle's state, a button that is
// no toggle keeps none, and the state reads back as it was set.
TEST_F(JNButtonTest, TheCheckMessagesSetOnlyAToggleAndOnlyToZeroOrOne) {
  struct Case {
    int flags;
    WPARAM before, sent;
    LRESULT read;
  } cases[] = {{JN_UniButton::kToggle, 0, 1, 1}, {JN_UniButton::kToggle, 1, 0, 0},
               {JN_UniButton::kToggle, 0, 2, 0}, {JN_UniButton::kToggle, 1, 2, 1}, {0, 0, 1, 0}};
  for (const Case& c : cases) {
    JN_UniButton b;
    Make(b, c.flags);
    ::SendMessage(b.GetSafeHwnd(), BM_SETCHECK, c.before, 0);
    ::SendMessage(b.GetSafeHwnd(), BM_SETCHECK, c.sent, 0);
    EXPECT_EQ(::SendMessage(b.GetSafeHwnd(), BM_GETCHECK, 0, 0), c.read) << c.flags << " " << c.sent;
    EXPECT_EQ(b.GetCheck(), c.flags ? int(c.read) : -1);
    EXPECT_EQ(b.IsDown(), c.read == 1) << "a checked toggle stays down";
    b.DestroyWindow();
  }
}

// A double click is a press followed by the double-click code; the fast
// repeat steps every 30 ms while held and stops with the release.
TEST_F(JNButtonTest, ADoubleClickTellsItselfAndTheFastRepeatStepsEveryThirtyMs) {
  JN_UniButton b;
  Make(b, 0);
  MessageSpy spy(owner_.GetSafeHwnd());
  ::SendMessage(b.GetSafeHwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessage(b.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  const std::vector<UINT> codes = Codes(spy);
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[0], UINT(JNBN_PUSHED));
  EXPECT_EQ(codes[1], UINT(BN_DOUBLECLICKED));
  b.DestroyWindow();

  JN_UniButton fast;
  Make(fast, JN_UniButton::kFastRepeat);
  ui::testing::Advance(1000);
  spy.Clear();
  ui::testing::MouseDown(fast.GetSafeHwnd(), POINT{5, 5});
  auto clicks = [&] {
    int n = 0;
    for (const UINT code : Codes(spy)) n += code == BN_CLICKED;
    return n;
  };
  const int atPress = clicks();
  ui::testing::Advance(30 - 1);
  EXPECT_EQ(clicks(), atPress);
  ui::testing::Advance(1);
  EXPECT_EQ(clicks(), atPress + 1);
  ui::testing::Advance(30 * 3);
  EXPECT_EQ(clicks(), atPress + 4);
  ui::testing::MouseUp(fast.GetSafeHwnd(), POINT{5, 5});
  const int atRelease = clicks();
  ui::testing::Advance(30 * 5);
  EXPECT_EQ(clicks(), atRelease);
}

TEST_F(JNButtonTest, AutoRepeatShortensItsIntervalStepByStep) {
  JN_UniButton b;
  Make(b, JN_UniButton::kAutoRepeat);
  MessageSpy spy(owner_.GetSafeHwnd());
  ui::testing::MouseDown(b.GetSafeHwnd(), POINT{5, 5});
  auto clicks = [&] {
    int n = 0;
    for (UINT c : Codes(spy)) n += c == BN_CLICKED;
    return n;
  };
  ui::testing::Advance(159);
  EXPECT_EQ(clicks(), 0);
  ui::testing::Advance(1);
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(b.RepeatInterval(), 159u);
  ui::testing::Advance(159);
  EXPECT_EQ(clicks(), 2);
  EXPECT_EQ(b.RepeatInterval(), 158u);
  // Down to 151, then 150 becomes 110.
  UINT waited = 0;
  while (b.RepeatInterval() > 110 && waited < 5000) {
    const UINT step = b.RepeatInterval();
    ui::testing::Advance(step);
    waited += step;
  }
  EXPECT_EQ(b.RepeatInterval(), 110u);
  // The rest of the way, tick by tick: 110 ... 101, 70 ... 66, 45 ... 26,
  // 20 ... 1, then 0.
  std::vector<UINT> seen, want;
  for (UINT v = 109; v >= 101; --v) want.push_back(v);
  for (UINT v = 70; v >= 66; --v) want.push_back(v);
  for (UINT v = 45; v >= 26; --v) want.push_back(v);
  for (UINT v = 20; v >= 1; --v) want.push_back(v);
  want.push_back(0);
  want.push_back(0);
  while (seen.size() < want.size()) {
    const int before = clicks();
    ui::testing::Advance(std::max(b.RepeatInterval(), 10u));  // timers run at 10 ms at the least
    ASSERT_EQ(clicks(), before + 1) << "after " << seen.size() << " ticks, at " << b.RepeatInterval();
    seen.push_back(b.RepeatInterval());
  }
  EXPECT_EQ(seen, want);
  ui::testing::MouseUp(b.GetSafeHwnd(), POINT{5, 5});
  EXPECT_EQ(b.RepeatInterval(), 160u);
}

// A held repeating button keeps repeating while the capture passes to
// itself; the capture taken by another window ends the repeat.
TEST_F(JNButtonTest, OnlyTheCaptureLostToAnotherWindowEndsTheRepeat) {
  for (const bool toOther : {false, true}) {
    SCOPED_TRACE(toOther ? "to another window" : "to itself");
    JN_UniButton b;
    Make(b, JN_UniButton::kAutoRepeat);
    MessageSpy spy(owner_.GetSafeHwnd());
    auto clicks = [&] {
      int n = 0;
      for (UINT c : Codes(spy)) n += c == BN_CLICKED;
      return n;
    };
    ui::testing::MouseDown(b.GetSafeHwnd(), POINT{5, 5});
    ui::testing::Advance(160);
    ASSERT_EQ(clicks(), 1);
    b.SendMessage(WM_CAPTURECHANGED, 0, LPARAM(toOther ? owner_.GetSafeHwnd() : b.GetSafeHwnd()));
    ui::testing::Advance(500);
    if (toOther) {
      EXPECT_EQ(clicks(), 1);
    } else {
      EXPECT_GT(clicks(), 2);
    }
    ui::testing::MouseUp(b.GetSafeHwnd(), POINT{5, 5});
    b.DestroyWindow();
  }
}

TEST_F(JNButtonTest, HoveringLeavesTheCaptureToOtherWindows) {
  JN_UniButton b;
  Make(b, 0);
  CDIB hover;
  ASSERT_TRUE(hover.Create(40, 20, 3));
  b.SetHoverImage(&hover, 0, 0, 40, 20);
  CStatic other;
  ASSERT_TRUE(other.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{100, 10, 140, 30}, &owner_, 32));
  ui::testing::MouseMove(b.GetSafeHwnd(), POINT{5, 5});
  EXPECT_TRUE(b.IsHovering());
  EXPECT_EQ(::GetCapture(), nullptr);
  // Moving onto the other window: its click is its own, and the leave check
  // ends the hover.
  MessageSpy spy(other.GetSafeHwnd());
  ui::testing::MouseMove(other.GetSafeHwnd(), POINT{5, 5});
  ui::testing::Click(other.GetSafeHwnd(), POINT{5, 5});
  EXPECT_EQ(spy.Count(WM_LBUTTONDOWN), 1);
  ui::testing::Advance(JN_UniButton::kLeaveCheckMs);
  EXPECT_FALSE(b.IsHovering());
}

// A one-colour 24-bit bitmap resource of the program (the file without its
// 14-byte file header).
void AddSolidBitmap(UINT id, int width, int height, COLORREF colour) {
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  std::string rows(stride * size_t(height), '\0');
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      char* p = rows.data() + size_t(y) * stride + size_t(x) * 3;
      p[0] = char(GetBValue(colour)), p[1] = char(GetGValue(colour)), p[2] = char(GetRValue(colour));
    }
  const std::string file = guikit_test::Bmp40(width, height, 24, 0, "", rows);
  ui::dlg::ProgramModule().AddResource("BITMAP", id, std::vector<uint8_t>(file.begin() + 14, file.end()));
}

class JNButtonPictureTest : public JNButtonTest {
 protected:
  static constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
  static constexpr COLORREF kWhite = RGB(255, 255, 255);
  void SetUp() override {
    JNButtonTest::SetUp();
    AddSolidBitmap(521, 40, 20, kRed);
    AddSolidBitmap(7001, 40, 20, kGreen);
    AddSolidBitmap(7002, 10, 6, kBlue);
    AddSolidBitmap(7003, 40, 20, kRed);
    AddSolidBitmap(7004, 40, 40, RGB(200, 200, 200));
  }
  JN_UniButton* Button(UINT normal, UINT down, int flags, const char* text = "", int height = 20) {
    buttons_.push_back(std::make_unique<JN_UniButton>());
    JN_UniButton* b = buttons_.back().get();
    EXPECT_TRUE(b->Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 10, 50, 10 + height}, &owner_, 31));
    EXPECT_TRUE(b->SetupFromResources(31, normal, down, text, flags, 0, 0, 0, 0, nullptr));
    return b;
  }
  static QImage Shot(JN_UniButton* b) {
    QImage shot = ui::testing::Snapshot(b->GetSafeHwnd());
    rx::recordedpicture::ExpectRecordedImageOfTest(shot, "guikit/tests", "jn-controls-button");
    return shot;
  }
  std::vector<std::unique_ptr<JN_UniButton>> buttons_;
};

// Buttons from resources: the idle picture (521) is not drawn while up in
// transparent mode, though the same picture under another number is; no
// down picture shows the normal one sunk in an edge while down.
TEST_F(JNButtonPictureTest, IdlePictureAndSunkenDownFromResources) {
  EXPECT_NE(ui::testing::PixelAt(Shot(Button(521, 7001, JN_UniButton::kTransparent)), 20, 10),
            kRed);
  EXPECT_EQ(ui::testing::PixelAt(Shot(Button(7003, 7001, JN_UniButton::kTransparent)), 20, 10), kRed);

  JN_UniButton* sunken = Button(7003, 0, 0);
  EXPECT_EQ(ui::testing::PixelAt(Shot(sunken), 0, 0), kRed);
  ui::testing::MouseDown(sunken->GetSafeHwnd(), POINT{20, 10});
  ASSERT_TRUE(sunken->IsDown());
  const QImage down = Shot(sunken);
  EXPECT_EQ(ui::testing::PixelAt(down, 20, 10), kRed);
  EXPECT_NE(ui::testing::PixelAt(down, 0, 0), kRed);    // the edge, top left
  EXPECT_NE(ui::testing::PixelAt(down, 39, 19), kRed);  // and bottom right
  ui::testing::MouseUp(sunken->GetSafeHwnd(), POINT{20, 10});
}

// A parent that paints itself one colour.
class Backdrop : public CWnd {
 public:
  COLORREF colour = RGB(0, 128, 128);
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_PAINT) {
      PAINTSTRUCT ps{};
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      RECT c{};
      GetClientRect(&c);
      HBRUSH brush = CreateSolidBrush(colour);
      ::FillRect(dc, &c, brush);
      DeleteObject(brush);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

// Transparent mode: the parent's pixels show wherever the button's picture
// leaves its drawing rectangle (the down picture's size) uncovered, at the
// first paint and at every later one.
TEST_F(JNButtonPictureTest, TransparentButtonsShowTheParentBehindTheirPicture) {
  Backdrop backdrop;
  ASSERT_TRUE(backdrop.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  ui::testing::Pump();
  struct Case {
    UINT normal;
    int x, y;
    COLORREF want;
    const char* what;
  } cases[] = {
      {521, 20, 10, RGB(0, 128, 128), "no idle picture: all parent"},
      {7002, 5, 3, kBlue, "a small picture covers its own corner"},
      {7002, 20, 10, RGB(0, 128, 128), "and the parent shows beside it"},
      {7003, 20, 10, kRed, "a full-size picture hides the parent"},
  };
  int x = 0;
  for (const Case& c : cases) {
    JN_UniButton b;
    ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{x, 10, x + 40, 30}, &backdrop, 31));
    x += 45;
    ASSERT_TRUE(b.SetupFromResources(31, c.normal, 7001, "", JN_UniButton::kTransparent, 0, 0, 0, 0, nullptr));
    EXPECT_EQ(ui::testing::PixelAt(Shot(&b), c.x, c.y), c.want) << c.what;
    b.Invalidate();
    ui::testing::Pump();
    EXPECT_EQ(ui::testing::PixelAt(Shot(&b), c.x, c.y), c.want) << c.what << ", painted again";
  }
}

// Direct mode: the picture at its own size, anchored by the flags.
TEST_F(JNButtonPictureTest, DirectModeAnchorsThePicture) {
  struct Case {
    int flags;
    QRect box;
  };
  const Case cases[] = {
      {0, QRect(0, 0, 10, 6)},
      {JN_UniButton::kAnchorRight, QRect(30, 0, 10, 6)},
      {JN_UniButton::kAnchorBottom, QRect(0, 14, 10, 6)},
      {JN_UniButton::kAnchorRight | JN_UniButton::kAnchorBottom, QRect(30, 14, 10, 6)},
  };
  for (const Case& c : cases) {
    JN_UniButton* b = Button(7002, 7001, JN_UniButton::kDirect | c.flags);
    EXPECT_EQ(ui::testing::InkBox(Shot(b), QRect(0, 0, 40, 20), kBlue), c.box) << c.flags;
    b->DestroyWindow();
  }
}

// The flag bits 0x10 to 0x400 name the font heights 8 to 14, the highest
// set winning, none 14; while down with the down-colour flag the text takes
// black, white or green by its bits, the last of them winning.
TEST_F(JNButtonPictureTest, FlagsNameTheFontHeightAndTheDownTextColour) {
  const struct {
    int flags;
    int height;
  } heights[] = {{0, 14},     {0x10, 8},   {0x20, 9},   {0x40, 10},  {0x80, 11},
                 {0x100, 12}, {0x200, 13}, {0x400, 14}, {0x30, 9},   {0x90, 11}};
  for (const auto& h : heights) {
    JN_UniButton* b = Button(7001, 7003, h.flags, "W");
    EXPECT_EQ(b->SetFontHeight(14), h.height) << "flags " << h.flags;
  }
  const struct {
    int flags;
    COLORREF ink;
  } colours[] = {{JN_UniButton::kDownTextColour | 0x80000, RGB(0, 0, 0)},
                 {JN_UniButton::kDownTextColour | 0x100000, RGB(255, 255, 255)},
                 {JN_UniButton::kDownTextColour | 0x200000, RGB(0, 255, 0)},
                 {JN_UniButton::kDownTextColour | 0x100000 | 0x200000, RGB(0, 255, 0)},
                 {JN_UniButton::kDownTextColour, RGB(0, 0, 0)}};
  const QRect all(0, 0, 40, 20);
  for (const auto& c : colours) {
    SCOPED_TRACE(c.flags);
    JN_UniButton* b = Button(7001, 7003, JN_UniButton::kToggle | c.flags, "WWW");
    b->SetTextColor(RGB(0, 0, 255));
    b->SetCheck(1);
    ASSERT_TRUE(b->IsDown());
    const QImage down = ui::testing::Snapshot(b->GetSafeHwnd());
    EXPECT_FALSE(ui::testing::InkBox(down, all, c.ink).isEmpty()) << "the down text colour";
    EXPECT_TRUE(ui::testing::InkBox(down, all, RGB(0, 0, 255)).isEmpty()) << "not the text colour";
    b->SetCheck(0);
    EXPECT_FALSE(ui::testing::InkBox(ui::testing::Snapshot(b->GetSafeHwnd()), all, RGB(0, 0, 255)).isEmpty()) << "up: the text colour";
  }
}

// Focus marks: white corner brackets 1 pixel inside while focused, arms a
// sixth of the side; none without the focus.
TEST_F(JNButtonPictureTest, FocusMarksFollowTheFocus) {
  JN_UniButton* b = Button(7003, 7001, JN_UniButton::kFocusMarks);
  EXPECT_TRUE(ui::testing::InkBox(Shot(b), QRect(0, 0, 40, 20), kWhite).isEmpty());
  b->SetFocus();
  const QImage focused = Shot(b);
  const QRect marks = ui::testing::InkBox(focused, QRect(0, 0, 40, 20), kWhite);
  EXPECT_LE(marks.left(), 1);
  EXPECT_LE(marks.top(), 1);
  EXPECT_GE(marks.right(), 38);
  EXPECT_GE(marks.bottom(), 18);
  EXPECT_EQ(ui::testing::PixelAt(focused, 1, 1), kWhite);
  EXPECT_EQ(ui::testing::PixelAt(focused, 20, 1), kRed);  // between the arms
  EXPECT_EQ(ui::testing::PixelAt(focused, 1, 10), kRed);
  EXPECT_EQ(ui::testing::PixelAt(focused, 20, 10), kRed);
  owner_.SetFocus();
  EXPECT_TRUE(ui::testing::InkBox(Shot(b), QRect(0, 0, 40, 20), kWhite).isEmpty());
}

// The text is written in the text colour at a point and into a rectangle,
// and in the down colour while down. The white shadow shows beside the
// text at a point; in a rectangle it lies under the text, showing only when
// the shift while down moves the text off it.
TEST_F(JNButtonPictureTest, TheTextTakesItsColourAndItsShadowEitherWay) {
  const QRect all(0, 0, 40, 40);
  const struct {
    int flags;
    bool shadowUp, shadowDown;
  } cases[] = {{0, false, false},
               {JN_UniButton::kShadow, true, true},
               {JN_UniButton::kTextRect, false, false},
               {JN_UniButton::kTextRect | JN_UniButton::kShadow, false, false},
               {JN_UniButton::kTextRect | JN_UniButton::kShadow | JN_UniButton::kTextShift, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    JN_UniButton* b =
        Button(7003, 7003, JN_UniButton::kToggle | JN_UniButton::kDownTextColour | 0x200000 | c.flags, "WW", 40);
    b->SetTextColor(RGB(0, 0, 255));
    const QImage up = ui::testing::Snapshot(b->GetSafeHwnd());
    EXPECT_FALSE(ui::testing::InkBox(up, all, RGB(0, 0, 255)).isEmpty()) << "the text colour";
    EXPECT_EQ(ui::testing::InkBox(up, all, kWhite).isEmpty(), !c.shadowUp) << "the shadow";
    b->SetCheck(1);
    const QImage down = ui::testing::Snapshot(b->GetSafeHwnd());
    EXPECT_FALSE(ui::testing::InkBox(down, all, RGB(0, 255, 0)).isEmpty()) << "the down colour";
    EXPECT_TRUE(ui::testing::InkBox(down, all, RGB(0, 0, 255)).isEmpty()) << "not the text colour while down";
    EXPECT_EQ(ui::testing::InkBox(down, all, kWhite).isEmpty(), !c.shadowDown) << "the shadow while down";
    b->DestroyWindow();
  }
}

// Rectangle text: the lines of a text below each other, pushed down 2
// pixels while the button is down with the text shift; at a point a text
// stays on one line.
TEST_F(JNButtonPictureTest, RectangleTextHoldsLinesAndShiftsWhileDown) {
  const QRect all(0, 0, 40, 40);
  const QRect point = ui::testing::InkBox(Shot(Button(7004, 7004, 0, "A\nB", 40)), all, RGB(0, 0, 0));
  JN_UniButton* b = Button(7004, 7004, JN_UniButton::kTextRect | JN_UniButton::kTextShift, "A\nB", 40);
  const QRect up = ui::testing::InkBox(Shot(b), all, RGB(0, 0, 0));
  ASSERT_FALSE(point.isEmpty());
  ASSERT_FALSE(up.isEmpty());
  EXPECT_GT(up.height(), point.height() + 4);  // two lines
  ui::testing::MouseDown(b->GetSafeHwnd(), POINT{20, 20});
  const QRect down = ui::testing::InkBox(Shot(b), all, RGB(0, 0, 0));
  EXPECT_EQ(down.top(), up.top() + 2);
  EXPECT_EQ(down.left(), up.left());
  ui::testing::MouseUp(b->GetSafeHwnd(), POINT{20, 20});
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

class DestroyedControlsTest : public JNButtonTest {};

// Controls deleted while their repeat, hover, falloff or notification
// timers run and while they hold the mouse: nothing of them may run later.
TEST_F(DestroyedControlsTest, TimersAndCaptureEndWithTheControl) {
  MessageSpy spy(owner_.GetSafeHwnd());
  {
    auto hovering = std::make_unique<JN_UniButton>();
    Make(*hovering, 0, 100);
    hovering->SetHoverImage(&skin_, 0, 0, 40, 20);
    ui::testing::MouseMove(hovering->GetSafeHwnd(), POINT{5, 5});
    ASSERT_TRUE(hovering->IsHovering());
    auto repeat = std::make_unique<JN_UniButton>();
    Make(*repeat, JN_UniButton::kAutoRepeat);
    ui::testing::MouseDown(repeat->GetSafeHwnd(), POINT{5, 5});
    auto knob = std::make_unique<CJonKnob>();
    ASSERT_TRUE(knob->Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{150, 10, 190, 50}, &owner_, 33));
    knob->Setup(33, 100, 50, 0, 50, &owner_, CJonKnob::kArrowZones);
    ui::testing::MouseDown(knob->GetSafeHwnd(), POINT{1, 39});  // the lower-left arrow zone
    auto meter = std::make_unique<JN_PeakMeterCtrl>();
    ASSERT_TRUE(meter->Create("", WS_CHILD | WS_VISIBLE, RECT{200, 10, 210, 110}, &owner_, 34));
    meter->Setup(34, 100, &skin_, &skin_, JN_PeakMeterCtrl::kFalloff, 0, 0, 10, 20);
    meter->SetLevel(100);
    auto edit = std::make_unique<PZEdit>();
    ASSERT_TRUE(edit->Create(WS_CHILD | WS_VISIBLE, RECT{10, 100, 80, 120}, &owner_, 35));
    edit->Setup(1.0f, 100000.0f, 100000.0f, PZEdit::kDelayed);
    edit->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    ui::testing::Advance(200);
    ui::testing::Pump();
    ASSERT_GT(spy.Count(WM_COMMAND), 0);  // the repeat and the edit's notice are running
    ui::testing::MouseDown(knob->GetSafeHwnd(), POINT{1, 39});
    edit->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  }
  spy.Clear();
  ui::testing::Advance(2000);
  ui::testing::Pump();
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(spy.Count(WM_COMMAND), 0);
  EXPECT_EQ(spy.Count(WM_JONKNOB_CHANGED), 0);
}

}  // namespace
}  // namespace rx
