#include "guikit/controls/scroll_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using ui::testing::MessageSpy;

class BarListener : public CQV_ScrollBarListener {
 public:
  std::vector<int> moved;         // nPos of each move
  std::vector<int> buttons;       // +1 less, -1 more
  std::vector<int> buttonTracks;  // nTrackPos seen with each button
  void OnScrollBarMoved(CQV_Sender*, SCROLLINFO* info) override { moved.push_back(info->nPos); }
  void OnScrollBarButton(CQV_Sender*, SCROLLINFO* info, BOOL less) override {
    buttons.push_back(less ? 1 : -1);
    buttonTracks.push_back(info->nTrackPos);
  }
};

RECT InParent(CWnd* wnd) {
  RECT r{};
  ::GetWindowRect(wnd->GetSafeHwnd(), &r);
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ::ScreenToClient(::GetParent(wnd->GetSafeHwnd()), &tl);
  ::ScreenToClient(::GetParent(wnd->GetSafeHwnd()), &br);
  return RECT{tl.x, tl.y, br.x, br.y};
}

// A skinned bar of 16 x 200 (vertical) or 200 x 16 (horizontal) at (50, 40)
// in a plain top-level window, with 16 x 16 buttons, a gadget fader and two
// 16 x 12 labels, all made by the bar itself.
class ScrollBarTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr));
  }
  void Make(UINT flags, UINT extraMask = QVSB_OPT_BUTTONLESS | QVSB_OPT_BUTTONMORE | QVSB_OPT_FADERSCROLL |
                                          QVSB_OPT_STATICLESS) {
    const bool vertical = (flags & QVSB_FLAG_VERTICAL) != 0;
    QVScrollBarInitData init;
    init.mask = QVSB_OPT_CREATE | QVSB_OPT_INIT | QVSB_OPT_CREATEQVCONTROLS | extraMask;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = vertical ? RECT{50, 40, 66, 240} : RECT{50, 40, 250, 56};
    init.flags = flags;
    faderData_.flags = QVF_GADGETFADER;
    for (int k = 0; k < QVSB_SUB_COUNT; ++k) {
      init.sub[k].style = WS_CHILD | WS_VISIBLE;
      init.sub[k].rect = RECT{0, 0, 16, 16};
    }
    init.sub[QVSB_SUB_FADER - 1].init = &faderData_;
    init.sub[QVSB_SUB_STATICLESS - 1].rect = RECT{0, 0, 16, 12};
    init.sub[QVSB_SUB_STATICMORE - 1].rect = RECT{0, 0, 16, 12};
    ASSERT_TRUE(bar_.InitFromData(&owner_, 7, &init));
    bar_.AddListener(&listener_, 0);
    ui::testing::Pump();
  }
  void SetInfo(int nMin, int nMax, UINT nPage, int nPos) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = nMin;
    si.nMax = nMax;
    si.nPage = nPage;
    si.nPos = nPos;
    bar_.SetScrollInfo(&si, TRUE);
  }
  int NativePos() {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    bar_.CScrollBar::GetScrollInfo(&si, SIF_POS);
    return si.nPos;
  }
  // The thumb's centre and leading edge in the fader's client coordinates.
  POINT ThumbCentre() {
    CQV_Fader* f = bar_.Fader();
    f->CalcTrack();
    const int p = f->ValueToPixel(f->GetPos());
    RECT c{};
    ::GetClientRect(f->GetSafeHwnd(), &c);
    return bar_.Vertical() ? POINT{c.right / 2, p} : POINT{p, c.bottom / 2};
  }
  int ThumbLead() {
    const POINT c = ThumbCentre();
    return bar_.Vertical() ? c.y - bar_.Fader()->ThumbHeight() / 2 : c.x - bar_.Fader()->ThumbWidth() / 2;
  }
  // The scroll messages the bar itself sent (not those of its fader).
  std::vector<std::pair<int, int>> BarScrolls(const MessageSpy& spy) {
    std::vector<std::pair<int, int>> out;
    for (const MSG& m : spy.messages())
      if ((m.message == WM_VSCROLL || m.message == WM_HSCROLL) &&
          m.lParam == reinterpret_cast<LPARAM>(bar_.GetSafeHwnd()))
        out.emplace_back(LOWORD(m.wParam), static_cast<short>(HIWORD(m.wParam)));
    return out;
  }

  // One scroll message of the code (none for kNoScroll), carrying the position
  // when it is SB_THUMBPOSITION.
  static constexpr int kNoScroll = -1;
  void ExpectOneScroll(const MessageSpy& spy, int code, int pos) {
    const auto sent = BarScrolls(spy);
    if (code == kNoScroll) {
      EXPECT_TRUE(sent.empty());
      return;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, code);
    if (code == SB_THUMBPOSITION) {
      EXPECT_EQ(sent[0].second, pos);
    }
  }

  CWnd owner_;
  QVFaderInitData faderData_;
  CQV_ScrollBar bar_;
  BarListener listener_;
};

TEST_F(ScrollBarTest, SubControlsStandWhereTheBarStands) {
  struct Case {
    UINT flags;
    RECT less, more, fader, lessLabel;
  } cases[] = {
      {QVSB_FLAG_USEQVCONTROLS | QVSB_FLAG_VERTICAL, {50, 40, 66, 56}, {50, 224, 66, 240}, {50, 56, 66, 224},
       {50, 28, 66, 40}},
      {QVSB_FLAG_USEQVCONTROLS | QVSB_FLAG_HORIZONTAL, {50, 40, 66, 56}, {234, 40, 250, 56}, {66, 40, 234, 56},
       {34, 40, 50, 52}},
  };
  for (const Case& c : cases) {
    if (bar_.GetSafeHwnd()) bar_.DestroyWindow();
    Make(c.flags);
    SCOPED_TRACE(c.flags);
    EXPECT_FALSE(bar_.IsWindowVisible()) << "the platform bar only keeps the state";
    ASSERT_TRUE(bar_.LessButton() && bar_.MoreButton() && bar_.Fader() && bar_.LessLabel() && bar_.MoreLabel());
    const RECT less = InParent(bar_.LessButton()), more = InParent(bar_.MoreButton());
    const RECT fader = InParent(bar_.Fader()), label = InParent(bar_.LessLabel());
    EXPECT_TRUE(::EqualRect(&less, &c.less));
    EXPECT_TRUE(::EqualRect(&more, &c.more));
    EXPECT_TRUE(::EqualRect(&fader, &c.fader)) << fader.left << "," << fader.top << "," << fader.right << ","
                                               << fader.bottom;
    EXPECT_TRUE(::EqualRect(&label, &c.lessLabel)) << label.left << "," << label.top;
    // Fresh ids of the dialog, not the records' zeros.
    EXPECT_NE(bar_.LessButton()->GetDlgCtrlID(), 0);
    EXPECT_NE(bar_.LessButton()->GetDlgCtrlID(), bar_.MoreButton()->GetDlgCtrlID());
    EXPECT_NE(bar_.Fader()->GetDlgCtrlID(), bar_.LessLabel()->GetDlgCtrlID());
    EXPECT_EQ(bar_.Fader()->GetMax(), 100);
    EXPECT_EQ(bar_.Fader()->GetPos(), 50);
    EXPECT_TRUE(bar_.Fader()->GetFlags() & QVF_NO_DEFAULT_VALUE_VIA_DBL_CLICK);
    EXPECT_EQ((bar_.Fader()->GetFlags() & QVF_HORIZONTAL) != 0, !bar_.Vertical());
    EXPECT_TRUE(bar_.IsVisible());
  }
}

TEST_F(ScrollBarTest, ScrollInfoMapsOntoTheFaderWithTheMinimumOnTop) {
  struct Case {
    UINT dir;
    int nMin, nMax;
    UINT nPage;
    int nPos;
    int faderMin, faderMax, faderPos;
    float percent;  // -1: unchanged from the start
    int lead;       // the thumb's leading edge in the fader, -1: not checked
    int page;       // the fader's page step
  } cases[] = {
      // nPos = nMin: the thumb on top although the fader stands at its maximum.
      {QVSB_FLAG_VERTICAL, 0, 99, 25, 0, 0, 75, 75, 25.0f, 0, 25},
      {QVSB_FLAG_VERTICAL, 0, 99, 25, 75, 0, 75, 0, 25.0f, 168 - 42, 25},
      // Not from zero: the scroll minimum is still on top.
      {QVSB_FLAG_VERTICAL, 10, 109, 50, 10, 10, 60, 60, 50.0f, 0, 50},
      {QVSB_FLAG_VERTICAL, 10, 109, 50, 30, 10, 60, 40, 50.0f, -1, 50},
      {QVSB_FLAG_HORIZONTAL, 0, 99, 25, 0, 0, 75, 0, 25.0f, 0, 25},
      {QVSB_FLAG_HORIZONTAL, 0, 199, 20, 90, 0, 180, 90, 10.0f, -1, 20},
      // A page beyond the range: a range of one value and a full thumb.
      {QVSB_FLAG_VERTICAL, 0, 9, 50, 5, 0, 0, 0, 100.0f, 0, 10},
      // No range at all (max below min): one value, no division by zero.
      {QVSB_FLAG_HORIZONTAL, 5, 2, 3, 0, 5, 5, 5, 100.0f, -1, 1},
      // Page 0 leaves the thumb size alone.
      {QVSB_FLAG_HORIZONTAL, 0, 99, 0, 40, 0, 99, 40, -1.0f, -1, 10},
  };
  for (const Case& c : cases) {
    if (bar_.GetSafeHwnd()) bar_.DestroyWindow();
    Make(QVSB_FLAG_USEQVCONTROLS | c.dir);
    SCOPED_TRACE(testing::Message() << c.nMin << ".." << c.nMax << " page " << c.nPage << " pos " << c.nPos);
    MessageSpy spy(owner_.GetSafeHwnd());
    SetInfo(c.nMin, c.nMax, c.nPage, c.nPos);
    ui::testing::Pump();
    EXPECT_EQ(bar_.Fader()->GetMin(), c.faderMin);
    EXPECT_EQ(bar_.Fader()->GetMax(), c.faderMax);
    EXPECT_EQ(bar_.Fader()->GetPos(), c.faderPos);
    EXPECT_FLOAT_EQ(bar_.Fader()->GetThumbSizePercent(), c.percent);
    if (c.lead >= 0) {
      EXPECT_EQ(ThumbLead(), c.lead);
    }
    EXPECT_TRUE(BarScrolls(spy).empty()) << "setting the state is no scroll";
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    bar_.GetScrollInfo(&si, SIF_ALL);
    EXPECT_EQ(si.nTrackPos, si.nPos) << "the fader reads back as the scroll position";
    EXPECT_EQ(bar_.Fader()->SetPageSize(c.page), c.page) << "a page press steps the bar's page";
  }
}

TEST_F(ScrollBarTest, GadgetThumbKeepsItsShareWithinLimits) {
  struct Case {
    float percent;
    float stored;
    int returned, length;  // the length at least 10 pixels
  } cases[] = {
      {50.0f, 50.0f, 84, 84},  // 168-pixel track
      {1.0f, 1.0f, 1, 10},
      {150.0f, 100.0f, 168, 168},
      {-20.0f, 0.0f, 0, 10},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0, 10},
  };
  Make(QVSB_FLAG_USEQVCONTROLS | QVSB_FLAG_VERTICAL);
  CQV_Fader* f = bar_.Fader();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(f->SetThumbSizePercent(c.percent), c.returned);
    EXPECT_FLOAT_EQ(f->GetThumbSizePercent(), c.stored);
    EXPECT_EQ(f->ThumbHeight(), c.length);
    EXPECT_EQ(f->ThumbWidth(), 16) << "a thumb without picture spans the bar";
  }
  // Margins shrink the room the share is taken of.
  const RECT margins{0, 4, 0, 4};
  f->SetThumbMargins(&margins);
  EXPECT_EQ(f->SetThumbSizePercent(50.0f), 80);
  CQV_Fader plain;
  EXPECT_EQ(plain.SetThumbSizePercent(50.0f), 0) << "only gadget faders scale their thumb";
  EXPECT_LT(plain.GetThumbSizePercent(), 0.0f);
}

// Paints a fader into a memory surface.
class PaintedFader : public CQV_Fader {
 public:
  using CQV_Fader::PaintControl;
};

TEST_F(ScrollBarTest, AGadgetThumbKeepsThePicturesCapsAtAnyLength) {
  PaintedFader fader;
  QVFaderInitData init;
  init.options = QVF_OPT_CREATE | QVF_OPT_INIT;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{0, 0, 16, 100};
  init.flags = QVF_GADGETFADER;
  init.maximum = 10;
  init.position = 10;  // the top
  init.defaultValue = 5;
  ASSERT_TRUE(fader.InitFromData(&owner_, 300, &init));
  // A 16 x 60 thumb picture: red upper half, blue lower half.
  CQV_DIB picture;
  ASSERT_TRUE(picture.Create(16, 60, 24));
  picture.FillRect(RECT{0, 0, 16, 30}, RGB(255, 0, 0));
  picture.FillRect(RECT{0, 30, 16, 60}, RGB(0, 0, 255));
  const RECT section{0, 0, 16, 60};
  ASSERT_TRUE(fader.SetBitmap(QVF_SLOT_THUMB, &picture, &section));
  ASSERT_EQ(fader.SetThumbSizePercent(50.0f), 50);
  ASSERT_EQ(fader.ThumbHeight(), 50);

  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 16, 100);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  fader.PaintControl(dc);
  // The picture's first 25 rows, then its last 25: the colour changes at
  // the thumb's middle, not at the picture's.
  EXPECT_EQ(::GetPixel(dc, 8, 0), RGB(255, 0, 0));
  EXPECT_EQ(::GetPixel(dc, 8, 24), RGB(255, 0, 0));
  EXPECT_EQ(::GetPixel(dc, 8, 25), RGB(0, 0, 255));
  EXPECT_EQ(::GetPixel(dc, 8, 49), RGB(0, 0, 255));
  EXPECT_NE(::GetPixel(dc, 8, 50), RGB(0, 0, 255)) << "nothing below the thumb";
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

TEST_F(ScrollBarTest, AFullPageWithDynamicHideHidesEverySubControl) {
  struct Case {
    UINT extra;
    bool hides;
  } cases[] = {{QVSB_FLAG_DYNAMICHIDE, true}, {0, false}};
  for (const Case& c : cases) {
    if (bar_.GetSafeHwnd()) bar_.DestroyWindow();
    Make(QVSB_FLAG_USEQVCONTROLS | QVSB_FLAG_VERTICAL | c.extra,
         QVSB_OPT_BUTTONLESS | QVSB_OPT_BUTTONMORE | QVSB_OPT_FADERSCROLL | QVSB_OPT_STATICLESS);
    SetInfo(0, 99, 100, 0);
    CWnd* subs[] = {bar_.LessButton(), bar_.MoreButton(), bar_.Fader(), bar_.LessLabel(), bar_.MoreLabel()};
    for (CWnd* s : subs) EXPECT_EQ(s->IsWindowVisible() == FALSE, c.hides) << c.extra;
    EXPECT_EQ(bar_.IsVisible() == FALSE, c.hides);
    SetInfo(0, 99, 99, 0);  // the page shrinks below the range
    for (CWnd* s : subs) EXPECT_TRUE(s->IsWindowVisible()) << c.extra;
    EXPECT_TRUE(bar_.IsVisible());
    EXPECT_FALSE(bar_.IsWindowVisible()) << "the platform bar never shows";
  }
}

TEST_F(ScrollBarTest, ArrowButtonsStepOrAskTheOwner) {
  struct Case {
    UINT flags;
    bool less;
    int startPos;      // scroll position before the press
    int expectedPos;   // scroll position after it
    int sentCode;      // the bar's scroll code, kNoScroll for none
  } cases[] = {
      // Moving itself: the line step, and the owner hears the new position.
      {QVSB_FLAG_VERTICAL, true, 40, 37, SB_THUMBPOSITION},
      {QVSB_FLAG_VERTICAL, false, 40, 43, SB_THUMBPOSITION},
      {QVSB_FLAG_HORIZONTAL, true, 40, 38, SB_THUMBPOSITION},
      {QVSB_FLAG_HORIZONTAL, false, 40, 42, SB_THUMBPOSITION},
      {QVSB_FLAG_VERTICAL, true, 0, 0, kNoScroll},  // at the top: nothing to step
      // Asking the owner, who scrolls itself.
      {QVSB_FLAG_VERTICAL | QVSB_FLAG_NOINTERNALUPDATE, true, 40, 40, SB_LINEUP},
      {QVSB_FLAG_VERTICAL | QVSB_FLAG_NOINTERNALUPDATE, false, 40, 40, SB_LINEDOWN},
      {QVSB_FLAG_VERTICAL | QVSB_FLAG_NOINTERNALUPDATE, true, 0, 0, kNoScroll},
      {QVSB_FLAG_VERTICAL | QVSB_FLAG_NOINTERNALUPDATE, false, 90, 90, kNoScroll},
      {QVSB_FLAG_HORIZONTAL | QVSB_FLAG_NOINTERNALUPDATE, true, 0, 0, SB_LINELEFT},  // no end test
      {QVSB_FLAG_HORIZONTAL | QVSB_FLAG_NOINTERNALUPDATE, false, 90, 90, kNoScroll},
      {QVSB_FLAG_HORIZONTAL | QVSB_FLAG_NOINTERNALUPDATE, false, 40, 40, SB_LINERIGHT},
      {QVSB_FLAG_HORIZONTAL | QVSB_FLAG_NOINTERNALUPDATE | QVSB_FLAG_NO_MESSAGES, true, 40, 40, kNoScroll},
  };
  for (const Case& c : cases) {
    if (bar_.GetSafeHwnd()) bar_.DestroyWindow();
    listener_ = BarListener{};
    Make(QVSB_FLAG_USEQVCONTROLS | c.flags);
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << (c.less ? " less" : " more") << " at " << c.startPos);
    bar_.SetLineSteps(POINT{2, 3});
    SetInfo(0, 99, 10, c.startPos);
    MessageSpy spy(owner_.GetSafeHwnd());
    CQV_UniButton* button = c.less ? bar_.LessButton() : bar_.MoreButton();
    ui::testing::Advance(1000);
    ui::testing::Click(button->GetSafeHwnd(), POINT{5, 5});
    ExpectOneScroll(spy, c.sentCode, c.expectedPos);
    EXPECT_EQ(NativePos(), c.expectedPos);
    ASSERT_EQ(listener_.buttons.size(), 1u) << "listeners hear every press";
    EXPECT_EQ(listener_.buttons[0], c.less ? 1 : -1);
    EXPECT_EQ(listener_.buttonTracks[0], c.expectedPos);
  }
}

TEST_F(ScrollBarTest, PageClicksPageTheFaderOrAskTheOwner) {
  struct Case {
    UINT flags;
    int startPos;
    bool before;  // click before the thumb (top or left)
    int expectedPos, sentCode;
  } cases[] = {
      {QVSB_FLAG_VERTICAL, 40, false, 50, SB_THUMBPOSITION},
      {QVSB_FLAG_VERTICAL, 40, true, 30, SB_THUMBPOSITION},
      {QVSB_FLAG_HORIZONTAL, 40, false, 50, SB_THUMBPOSITION},
      {QVSB_FLAG_VERTICAL | QVSB_FLAG_NOINTERNALUPDATE, 40, false, 40, SB_PAGEDOWN},
      {QVSB_FLAG_VERTICAL | QVSB_FLAG_NOINTERNALUPDATE, 40, true, 40, SB_PAGEUP},
      {QVSB_FLAG_HORIZONTAL | QVSB_FLAG_NOINTERNALUPDATE, 40, true, 40, SB_PAGELEFT},
      {QVSB_FLAG_HORIZONTAL | QVSB_FLAG_NOINTERNALUPDATE, 40, false, 40, SB_PAGERIGHT},
      // Without messages the fader pages itself and nobody is told.
      {QVSB_FLAG_VERTICAL | QVSB_FLAG_NOINTERNALUPDATE | QVSB_FLAG_NO_MESSAGES, 40, false, 50, kNoScroll},
  };
  for (const Case& c : cases) {
    if (bar_.GetSafeHwnd()) bar_.DestroyWindow();
    Make(QVSB_FLAG_USEQVCONTROLS | c.flags);
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " at " << c.startPos << (c.before ? " before" : " after"));
    SetInfo(0, 99, 10, c.startPos);
    const POINT thumb = ThumbCentre();
    const int away = c.before ? -30 : 30;
    const POINT click = bar_.Vertical() ? POINT{thumb.x, thumb.y + away} : POINT{thumb.x + away, thumb.y};
    MessageSpy spy(owner_.GetSafeHwnd());
    ui::testing::Advance(1000);
    ui::testing::Click(bar_.Fader()->GetSafeHwnd(), click);
    ExpectOneScroll(spy, c.sentCode, c.expectedPos);
    EXPECT_EQ(NativePos(), c.expectedPos);
  }
  // At an end there is nothing to ask for: nothing is sent and the fader's
  // own clamped step goes ahead. (A click cannot land beyond a thumb at the
  // end of its track; the fader's question is put directly.)
  struct End {
    UINT dir;
    int pos, step;
  } ends[] = {{QVSB_FLAG_VERTICAL, 90, -10}, {QVSB_FLAG_VERTICAL, 0, 10}, {QVSB_FLAG_HORIZONTAL, 90, 10}};
  for (const End& e : ends) {
    bar_.DestroyWindow();
    Make(QVSB_FLAG_USEQVCONTROLS | QVSB_FLAG_NOINTERNALUPDATE | e.dir);
    SetInfo(0, 99, 10, e.pos);
    MessageSpy spy(owner_.GetSafeHwnd());
    CQV_Sender sender(bar_.Fader(), nullptr);
    EXPECT_TRUE(bar_.OnFaderPageQuery(&sender, e.step)) << e.dir << " at " << e.pos;
    EXPECT_TRUE(BarScrolls(spy).empty());
  }
}

TEST_F(ScrollBarTest, DraggingTheThumbReportsThePositionOnEveryMove) {
  struct Case {
    UINT flags;
    bool messages;
  } cases[] = {{QVSB_FLAG_VERTICAL, true},
               {QVSB_FLAG_HORIZONTAL | QVSB_FLAG_NO_QVCONTROL_MESSAGES, true},
               {QVSB_FLAG_VERTICAL | QVSB_FLAG_NO_MESSAGES, false}};
  for (const Case& c : cases) {
    if (bar_.GetSafeHwnd()) bar_.DestroyWindow();
    listener_ = BarListener{};
    Make(QVSB_FLAG_USEQVCONTROLS | c.flags);
    SCOPED_TRACE(c.flags);
    SetInfo(0, 99, 10, 0);
    const POINT start = ThumbCentre();
    HWND fader = bar_.Fader()->GetSafeHwnd();
    MessageSpy spy(owner_.GetSafeHwnd());
    ui::testing::MouseDown(fader, start);
    const auto along = [&](int d) {
      return bar_.Vertical() ? POINT{start.x, start.y + d} : POINT{start.x + d, start.y};
    };
    ui::testing::MouseMove(fader, along(40), ui::testing::kLeft);
    const int middle = NativePos();
    ui::testing::MouseMove(fader, along(400), ui::testing::kLeft);  // far past the end
    ui::testing::MouseUp(fader, along(400));
    EXPECT_GT(middle, 0);
    EXPECT_LT(middle, 90);
    EXPECT_EQ(NativePos(), 90);
    const auto sent = BarScrolls(spy);
    if (c.messages) {
      ASSERT_EQ(sent.size(), 3u) << "two moves and the release";
      for (const auto& s : sent) EXPECT_EQ(s.first, SB_THUMBPOSITION) << "whatever the fader's code";
      EXPECT_EQ(sent[0].second, middle);
      EXPECT_EQ(sent[2].second, 90);
    } else {
      EXPECT_TRUE(sent.empty());
    }
    EXPECT_EQ(listener_.moved, (std::vector<int>{middle, 90, 90}));
    // The fader's own messages follow its flag.
    const bool faderTalks = !(c.flags & QVSB_FLAG_NO_QVCONTROL_MESSAGES);
    bool faderSent = false;
    for (const MSG& m : spy.messages())
      if ((m.message == WM_VSCROLL || m.message == WM_HSCROLL) && m.lParam == reinterpret_cast<LPARAM>(fader))
        faderSent = true;
    EXPECT_EQ(faderSent, faderTalks);
  }
}

// Destroying one kind of sub-control takes that one alone, each in turn;
// "all" takes what is left.
TEST_F(ScrollBarTest, EachKindOfSubControlIsDestroyedAloneAndAllTakesTheRest) {
  Make(QVSB_FLAG_USEQVCONTROLS | QVSB_FLAG_VERTICAL,
       QVSB_OPT_BUTTONLESS | QVSB_OPT_BUTTONMORE | QVSB_OPT_FADERSCROLL | QVSB_OPT_STATICLESS | QVSB_OPT_STATICMORE);
  // The bar's sub-controls by kind, 1 to 5.
  auto sub = [this](int kind) -> CWnd* {
    switch (kind) {
      case QVSB_SUB_BUTTONLESS: return bar_.LessButton();
      case QVSB_SUB_BUTTONMORE: return bar_.MoreButton();
      case QVSB_SUB_FADER: return bar_.Fader();
      case QVSB_SUB_STATICLESS: return bar_.LessLabel();
      default: return bar_.MoreLabel();
    }
  };
  for (int k = QVSB_SUB_BUTTONLESS; k <= QVSB_SUB_STATICMORE; ++k) ASSERT_NE(sub(k), nullptr) << k;
  for (int gone = QVSB_SUB_BUTTONLESS; gone < QVSB_SUB_STATICMORE; ++gone) {
    SCOPED_TRACE(gone);
    const HWND window = sub(gone)->GetSafeHwnd();
    bar_.DestroySubControls(gone);
    EXPECT_FALSE(::IsWindow(window));
    for (int k = QVSB_SUB_BUTTONLESS; k <= QVSB_SUB_STATICMORE; ++k)
      EXPECT_EQ(sub(k) == nullptr, k <= gone) << k;
  }
  bar_.DestroySubControls(QVSB_SUB_ALL);
  for (int k = QVSB_SUB_BUTTONLESS; k <= QVSB_SUB_STATICMORE; ++k) EXPECT_EQ(sub(k), nullptr) << k;
}

// The sub-control numbers: 1 less button, 2 more button, 3 fader, 4 less
// label, 5 more label; 0 and 6 name none. Each number also picks its
// description in the init record and the one that destroying takes.
TEST_F(ScrollBarTest, EachSubControlNumberNamesItsOwnControl) {
  Make(QVSB_FLAG_USEQVCONTROLS | QVSB_FLAG_VERTICAL,
       QVSB_OPT_BUTTONLESS | QVSB_OPT_BUTTONMORE | QVSB_OPT_FADERSCROLL | QVSB_OPT_STATICLESS | QVSB_OPT_STATICMORE);
  const struct {
    int number;
    CWnd* control;
    int height;  // from the record's description at number - 1
  } subs[] = {{1, bar_.LessButton(), 16}, {2, bar_.MoreButton(), 16}, {3, bar_.Fader(), -1},
              {4, bar_.LessLabel(), 12}, {5, bar_.MoreLabel(), 12}};
  for (const auto& sc : subs) {
    SCOPED_TRACE(sc.number);
    ASSERT_NE(sc.control, nullptr);
    EXPECT_EQ(bar_.GetSubControl(sc.number, FALSE), sc.control);
    if (sc.height > 0) {
      const RECT r = InParent(sc.control);
      EXPECT_EQ(r.bottom - r.top, sc.height);
    }
  }
  EXPECT_EQ(bar_.GetSubControl(0, FALSE), nullptr);
  EXPECT_EQ(bar_.GetSubControl(6, FALSE), nullptr);
  const struct {
    int value, number;
  } named[] = {{QVSB_SUB_ALL, 0},      {QVSB_SUB_BUTTONLESS, 1},  {QVSB_SUB_BUTTONMORE, 2},
               {QVSB_SUB_FADER, 3},    {QVSB_SUB_STATICLESS, 4},  {QVSB_SUB_STATICMORE, 5}};
  for (const auto& n : named) EXPECT_EQ(n.value, n.number);
  bar_.DestroySubControls(3);
  EXPECT_EQ(bar_.Fader(), nullptr);
  EXPECT_NE(bar_.LessButton(), nullptr);
  EXPECT_NE(bar_.MoreLabel(), nullptr);
}

TEST_F(ScrollBarTest, SubControlsNeedTheSkinAParentAndRoom) {
  // Without the skin flag nothing is made, and the platform bar shows.
  Make(QVSB_FLAG_VERTICAL);
  EXPECT_EQ(bar_.LessButton(), nullptr);
  EXPECT_EQ(bar_.Fader(), nullptr);
  EXPECT_TRUE(bar_.IsWindowVisible());
  SetInfo(0, 99, 10, 20);  // no fader: the platform bar alone
  EXPECT_EQ(NativePos(), 20);
  EXPECT_EQ(bar_.ShowScrollBar(SW_HIDE), 1);
  EXPECT_FALSE(bar_.IsVisible());

  // Buttons that fill the bar leave the fader no room.
  bar_.DestroyWindow();
  QVScrollBarInitData init;
  init.mask = QVSB_OPT_CREATE | QVSB_OPT_INIT | QVSB_OPT_CREATEQVCONTROLS | QVSB_OPT_BUTTONLESS |
              QVSB_OPT_BUTTONMORE | QVSB_OPT_FADERSCROLL;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{50, 40, 66, 72};
  init.flags = QVSB_FLAG_USEQVCONTROLS | QVSB_FLAG_VERTICAL;
  for (auto& sub : init.sub) {
    sub.style = WS_CHILD | WS_VISIBLE;
    sub.rect = RECT{0, 0, 16, 16};
  }
  ASSERT_TRUE(bar_.InitFromData(&owner_, 8, &init));
  EXPECT_NE(bar_.LessButton(), nullptr);
  EXPECT_EQ(bar_.Fader(), nullptr);
  SetInfo(0, 99, 10, 30);  // and the arrows step nothing but still ask
  EXPECT_EQ(NativePos(), 30);

  CQV_ScrollBar loose;
  EXPECT_FALSE(loose.InitFromData(nullptr, 1, &init));
  EXPECT_FALSE(loose.InitFromData(&owner_, 1, nullptr));
  init.mask = QVSB_OPT_SUBCLASS;
  EXPECT_FALSE(loose.InitFromData(&owner_, 4242, &init)) << "no such item to subclass";
}

TEST_F(ScrollBarTest, ShowingAndMovingCarryTheSubControlsAlong) {
  Make(QVSB_FLAG_USEQVCONTROLS | QVSB_FLAG_VERTICAL);
  EXPECT_EQ(bar_.ShowScrollBar(SW_HIDE), 1);
  EXPECT_FALSE(bar_.IsVisible());
  EXPECT_FALSE(bar_.Fader()->IsWindowVisible());
  EXPECT_EQ(bar_.ShowScrollBar(SW_SHOW), SW_HIDE);
  EXPECT_TRUE(bar_.IsVisible());
  EXPECT_FALSE(bar_.IsWindowVisible());

  const RECT before = InParent(bar_.MoreLabel());
  bar_.MoveWindow(80, 60, 16, 200);
  const RECT after = InParent(bar_.MoreLabel());
  EXPECT_EQ(after.left - before.left, 30);
  EXPECT_EQ(after.top - before.top, 20);

  // Growing keeps the buttons at the ends and the fader between them.
  bar_.MoveWindow(80, 60, 16, 300);
  const RECT more = InParent(bar_.MoreButton()), fader = InParent(bar_.Fader());
  EXPECT_EQ(more.bottom, 360);
  EXPECT_EQ(fader.bottom - fader.top, 300 - 32);
}

TEST_F(ScrollBarTest, WindowsWithSkinnedBarsClipAndResizeForThem) {
  CWnd view;
  ASSERT_TRUE(view.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 10, 10, 200, 100,
                            owner_.GetSafeHwnd(), nullptr));
  RECT client{};
  view.GetClientRect(&client);
  ASSERT_LT(client.right, 200) << "the platform bars take room";
  const int barW = 200 - client.right;

  const int sizes[2] = {10, 0};
  QVResizeForScrollBars(&view, sizes);
  RECT window{};
  view.GetWindowRect(&window);
  EXPECT_EQ(window.right - window.left, 200 + barW - 10);
  EXPECT_EQ(window.bottom - window.top, 100) << "a zero size leaves the height";

  // A borderless window: client and window coordinates agree. Which 0 keeps
  // the client height, 1 the client width, 3 both.
  const int whiches[] = {0, 1, 3};
  view.MoveWindow(10, 10, 200, 100);
  view.GetClientRect(&client);
  const RECT margins{1, 2, 3, 4};
  for (const int which : whiches) {
    QVClipNativeScrollBars(&view, which, &margins);
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(view.GetSafeHwnd(), rgn), 0);
    RECT box{};
    ::GetRgnBox(rgn, &box);
    ::DeleteObject(rgn);
    RECT expected = client;
    expected.left = which == 0 ? client.left - margins.left : client.left;
    expected.right = which == 0 ? client.right + margins.right : client.right;
    expected.top = which == 1 ? client.top - margins.top : client.top;
    expected.bottom = which == 1 ? client.bottom + margins.bottom : client.bottom;
    EXPECT_TRUE(::EqualRect(&box, &expected)) << which << ": " << box.left << "," << box.top << ","
                                              << box.right << "," << box.bottom;
  }
}

}  // namespace
}  // namespace rx
