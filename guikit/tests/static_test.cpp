#include "guikit/controls/static.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "guikit/framework/designer.h"
#include "guikit/tests/timer_ticks.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Records every text output; answers `draws` to take it over.
class TextSpy : public CQV_StaticListener {
 public:
  std::vector<std::string> texts;
  bool draws = false;
  BOOL OnStaticDrawText(CQV_Sender*, CDC*, const char* text, RECT*, void*, BOOL) override {
    texts.push_back(text);
    return draws ? TRUE : FALSE;
  }
};

// A dialog window that is also a designer, as skinned dialogs are.
class DesignerWindow : public CWnd, public CQV_BeautyDialogDesigner {};

class StaticTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(dialog_.CreateEx(0, nullptr, "Dialog title", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr));
  }
  // A static of the given width with a text and flags, painted once.
  void Make(CQV_Static* s, int width, const char* text, UINT flags, UINT options = 0) {
    QVStaticInitData init;
    init.options = QVS_OPT_CREATE | QVS_OPT_INIT | options;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{10, 10, 10 + width, 30};
    init.text = text;
    init.flags = flags;
    init.fontHeight = 12;
    init.disabledColour = 0xFFFFFFFF;
    ASSERT_TRUE(s->Setup(&dialog_, 1000, &init));
    s->AddListener(&spy_, 0);
    UpdateWindow(s->GetSafeHwnd());
    ui::testing::Pump();
  }
  void Paint(CQV_Static* s) {
    InvalidateRect(s->GetSafeHwnd(), nullptr, FALSE);
    UpdateWindow(s->GetSafeHwnd());
  }
  DesignerWindow dialog_;
  TextSpy spy_;
};

TEST_F(StaticTest, TruncationEndsInDotsAndKeepsThreeCharacters) {
  CQV_Static s;
  const std::string text = "A long label that does not fit";
  Make(&s, 60, text.c_str(), QVS_TRUNCATE_STRING);
  spy_.texts.clear();
  Paint(&s);
  ASSERT_FALSE(spy_.texts.empty());
  const std::string shown = spy_.texts.back();
  EXPECT_LT(shown.size(), text.size());
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  EXPECT_EQ(shown.substr(0, shown.size() - 3), text.substr(0, shown.size() - 3));

  CQV_Static tiny;
  Make(&tiny, 3, "abcdef", QVS_TRUNCATE_STRING);
  spy_.texts.clear();
  Paint(&tiny);
  ASSERT_FALSE(spy_.texts.empty());
  EXPECT_EQ(spy_.texts.back(), "...");  // never fewer than three characters
  CQV_Static fits;
  Make(&fits, 200, "ok", QVS_TRUNCATE_STRING);
  spy_.texts.clear();
  Paint(&fits);
  EXPECT_EQ(spy_.texts.back(), "ok");
}

TEST_F(StaticTest, ScrollsAfterTwoSecondsOnePixelPerThirtyMs) {
  CQV_Static s;
  Make(&s, 40, "short", QVS_SCROLL_STRING);
  EXPECT_FALSE(s.IsScrolling());  // fits: no timer
  s.SetText("a text much wider than forty pixels");
  EXPECT_TRUE(s.IsScrolling());
  ui::testing::Advance(1990);
  EXPECT_EQ(s.ScrollOffset(), 0);
  ui::testing::Advance(40);  // the tick after 2000 ms moves one pixel
  EXPECT_EQ(s.ScrollOffset(), 1);
  ui::testing::Advance(300);
  EXPECT_EQ(s.ScrollOffset(), 11);
}

// The scroll runs on a timer named by the control's id, every 30 ms.
TEST_F(StaticTest, TheScrollTimerIsNamedByTheControlsId) {
  CQV_Static s;
  Make(&s, 40, "short", QVS_SCROLL_STRING);
  s.SetText("a text much wider than forty pixels");
  ASSERT_TRUE(s.IsScrolling());
  guikit_test::ExpectTicksEvery(s.GetSafeHwnd(), 1000, 30);
}

// Records where each single-line output would go, with the alignment and
// text height of the moment, and lets the control draw it.
class PlaceSpy : public CQV_StaticListener {
 public:
  struct Output {
    POINT at;
    RECT rect;
    UINT align;
    int height;
  };
  std::vector<Output> outputs;
  BOOL OnStaticDrawText(CQV_Sender*, CDC* dc, const char* text, RECT* rect, void* where, BOOL textOut) override {
    if (!textOut) return FALSE;
    SIZE e{};
    ::GetTextExtentPoint32(dc->GetSafeHdc(), text, int(std::strlen(text)), &e);
    outputs.push_back({*static_cast<const POINT*>(where), *rect, ::GetTextAlign(dc->GetSafeHdc()), int(e.cy)});
    return FALSE;
  }
};

// Where a single-line text goes in an 80 x 20 static: y = top + height / 2
// - text height / 2 + 1; x the middle, the left or the right edge with the
// matching alignment (centre wins over both others); all inside the text
// offset; the shadow one pixel right and down.
TEST_F(StaticTest, ASingleLineStandsByItsAlignmentAndOffset) {
  struct Case {
    const char* name;
    UINT flags;
    RECT offset;
    UINT align;
    int x;     // the text's point
    int top, bottom;  // of the rectangle the text is centred in
  } cases[] = {
      {"centred", 0, {}, TA_CENTER, 40, 0, 20},
      {"left", QVS_TEXTALIGN_LEFT, {}, TA_LEFT, 0, 0, 20},
      {"right", QVS_TEXTALIGN_RIGHT, {}, TA_RIGHT, 80, 0, 20},
      {"centre wins", QVS_TEXTALIGN_CENTER | QVS_TEXTALIGN_LEFT | QVS_TEXTALIGN_RIGHT, {}, TA_CENTER, 40, 0, 20},
      {"left wins over right", QVS_TEXTALIGN_LEFT | QVS_TEXTALIGN_RIGHT, {}, TA_LEFT, 0, 0, 20},
      {"centred, offset", 0, {4, 3, 10, 1}, TA_CENTER, 37, 3, 19},
      {"left, offset", QVS_TEXTALIGN_LEFT, {4, 3, 10, 1}, TA_LEFT, 4, 3, 19},
      {"right, offset", QVS_TEXTALIGN_RIGHT, {4, 3, 10, 1}, TA_RIGHT, 70, 3, 19},
  };
  for (const Case& c : cases) {
    for (const bool shadow : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (shadow ? ", shadow" : ""));
      CQV_Static s;
      Make(&s, 80, "Wg", c.flags | (shadow ? UINT(QVS_3DTEXT) : 0u) | QVS_DONT_SET_HWND_TEXT);
      s.SetTextOffset(&c.offset);
      PlaceSpy places;
      s.AddListener(&places, 0);
      Paint(&s);
      ASSERT_EQ(places.outputs.size(), shadow ? 2u : 1u);
      const PlaceSpy::Output& text = places.outputs.back();
      const int y = c.top + (c.bottom - c.top) / 2 - text.height / 2 + 1;
      EXPECT_EQ(text.at.x, c.x);
      EXPECT_EQ(text.at.y, y);
      EXPECT_EQ(text.align & (TA_CENTER | TA_RIGHT | TA_LEFT), c.align);
      EXPECT_EQ(text.rect.top, c.top);
      EXPECT_EQ(text.rect.bottom, c.bottom);
      if (shadow) {
        EXPECT_EQ(places.outputs.front().at.x, c.x + 1);
        EXPECT_EQ(places.outputs.front().at.y, y + 1);
      }
      s.RemoveListener(&places);
      s.DestroyWindow();
    }
  }
}

TEST_F(StaticTest, ListenersShadowsAndWindowText) {
  CQV_Static s;
  Make(&s, 200, "Label", QVS_3DTEXT | QVS_DONT_SET_HWND_TEXT);
  spy_.texts.clear();
  Paint(&s);
  EXPECT_EQ(spy_.texts.size(), 2u);  // the shadow and the text are both offered
  spy_.draws = true;
  spy_.texts.clear();
  Paint(&s);
  EXPECT_EQ(spy_.texts.size(), 2u);  // a listener that draws suppresses both

  ::SendMessage(s.GetSafeHwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Changed"));
  EXPECT_EQ(s.Text(), "Changed");
  char window[32] = {};
  GetWindowText(s.GetSafeHwnd(), window, sizeof window);
  EXPECT_STREQ(window, "");  // the window text stays

  // Without a disabled colour the look does not change when disabled.
  const COLORREF before = s.CurrentColour();
  EnableWindow(s.GetSafeHwnd(), FALSE);
  EXPECT_EQ(s.CurrentColour(), before);
  s.SetColor(RGB(1, 2, 3), 4);
  EnableWindow(s.GetSafeHwnd(), TRUE);
  EnableWindow(s.GetSafeHwnd(), FALSE);
  EXPECT_EQ(s.CurrentColour(), RGB(1, 2, 3));
}

TEST_F(StaticTest, CaptionStaticFollowsItsDialog) {
  CQV_Static caption;
  Make(&caption, 200, "", QVS_CAPTIONSTATIC);
  EXPECT_EQ(caption.Text(), "Dialog title");
  SetWindowText(dialog_.GetSafeHwnd(), "New title");
  dialog_.DialogTextChanged(dialog_.Sender(), &dialog_);
  EXPECT_EQ(caption.Text(), "New title");
  caption.SetColor(RGB(9, 9, 9), 2);
  dialog_.DialogActivate(dialog_.Sender(), &dialog_, WA_INACTIVE, nullptr, FALSE);
  EXPECT_NE(caption.CurrentColour(), RGB(9, 9, 9));
  dialog_.DialogActivate(dialog_.Sender(), &dialog_, WA_ACTIVE, nullptr, FALSE);
  EXPECT_EQ(caption.CurrentColour(), RGB(9, 9, 9));
  caption.DestroyWindow();
  EXPECT_EQ(dialog_.Count(), 0u);  // unregistered with its window
}

TEST_F(StaticTest, PicturesMustFitTheirSection) {
  CQV_Static s;
  Make(&s, 50, "x", 0);
  CQV_DIB picture;
  picture.Create(20, 10, 24);
  const RECT inside{0, 0, 20, 10}, outside{0, 0, 21, 10};
  EXPECT_TRUE(s.SetPicture(&picture, &inside));
  EXPECT_FALSE(s.SetPicture(&picture, &outside));
  EXPECT_TRUE(s.PictureValid());  // the old section stays
  char buffer[4];
  EXPECT_EQ(s.GetText(buffer, sizeof buffer), 1);
}

TEST_F(StaticTest, GenericGraphicsStretchTheMiddleToTheWindow) {
  // 5 x 4: two red columns, one green, two blue; rows the same way turned.
  CQV_DIB across;
  across.Create(5, 4, 24);
  across.FillRect(RECT{0, 0, 2, 4}, RGB(255, 0, 0));
  across.FillRect(RECT{2, 0, 3, 4}, RGB(0, 255, 0));
  across.FillRect(RECT{3, 0, 5, 4}, RGB(0, 0, 255));
  CQV_DIB down;
  down.Create(4, 5, 24);
  down.FillRect(RECT{0, 0, 4, 2}, RGB(255, 0, 0));
  down.FillRect(RECT{0, 2, 4, 3}, RGB(0, 255, 0));
  down.FillRect(RECT{0, 3, 4, 5}, RGB(0, 0, 255));

  CQV_Static s;
  Make(&s, 40, "", QVS_GENERIC_GRAPHICS);  // client 40 x 20
  s.SetGenericBorders(2, 0, 2, 0, QVS_GENERIC_HORIZONTAL);
  const RECT acrossAll{0, 0, 5, 4};
  ASSERT_TRUE(s.SetPicture(&across, &acrossAll));
  const CQV_DIB* p = s.Picture();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Width(), 40);
  EXPECT_EQ(p->Height(), 4);  // the section's height
  const struct {
    int x;
    COLORREF colour;
  } columns[] = {{0, RGB(255, 0, 0)}, {1, RGB(255, 0, 0)}, {2, RGB(0, 255, 0)},
                 {37, RGB(0, 255, 0)}, {38, RGB(0, 0, 255)}, {39, RGB(0, 0, 255)}};
  for (const auto& c : columns) EXPECT_EQ(p->GetPixel(c.x, 3), c.colour) << c.x;

  // A new size builds the picture again from the current one.
  s.SetWindowPos(nullptr, 0, 0, 60, 20, SWP_NOMOVE | SWP_NOZORDER);
  p = s.Picture();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Width(), 60);
  EXPECT_EQ(p->GetPixel(57, 0), RGB(0, 255, 0));
  EXPECT_EQ(p->GetPixel(58, 0), RGB(0, 0, 255));
  // Too narrow for the borders and a middle: kept as it was.
  s.SetWindowPos(nullptr, 0, 0, 5, 20, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(s.Picture()->Width(), 60);

  s.SetGenericBorders(0, 2, 0, 2, QVS_GENERIC_VERTICAL);
  s.SetWindowPos(nullptr, 0, 0, 40, 20, SWP_NOMOVE | SWP_NOZORDER);
  const RECT downAll{0, 0, 4, 5};
  ASSERT_TRUE(s.SetPicture(&down, &downAll));
  p = s.Picture();
  EXPECT_EQ(p->Width(), 4);  // the section's width
  EXPECT_EQ(p->Height(), 20);
  EXPECT_EQ(p->GetPixel(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(p->GetPixel(0, 2), RGB(0, 255, 0));
  EXPECT_EQ(p->GetPixel(0, 17), RGB(0, 255, 0));
  EXPECT_EQ(p->GetPixel(0, 18), RGB(0, 0, 255));

  // A mode that is neither across nor down: refused.
  CQV_Static plain;
  Make(&plain, 40, "", QVS_GENERIC_GRAPHICS);
  plain.SetGenericBorders(2, 0, 2, 0, QVS_GENERIC_HORIZONTAL | QVS_GENERIC_VERTICAL);
  EXPECT_FALSE(plain.SetPicture(&across, &acrossAll));
  EXPECT_EQ(plain.Picture(), nullptr);
}

}  // namespace
}  // namespace rx
