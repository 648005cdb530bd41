// The tooltip control: delays on the layer's clock, tools watched by relayed
// messages or by the control itself, text requests to the owner, and the
// tip hidden on leave, click and automatic pop.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/tests/ctl_test_util.h"

namespace {

using namespace rx::ui::testing;
using namespace ctltest;

struct TipLog {
  std::vector<UINT> codes;  // TTN_ codes in order
  std::vector<UINT_PTR> asked;  // tool ids of TTN_GETDISPINFO
  std::string answer = "Asked";
  UINT answerFlags = 0;
};
// A window procedure gets no fixture pointer, so TipParent reaches the running test's log through
// this global. While it is null nothing is recorded.
TipLog* g_tips = nullptr;

LRESULT TipParent(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NOTIFY && g_tips) {
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    if (hdr->code == TTN_GETDISPINFO || hdr->code == TTN_SHOW || hdr->code == TTN_POP) {
      g_tips->codes.push_back(hdr->code);
      if (hdr->code == TTN_GETDISPINFO) {
        auto* di = reinterpret_cast<NMTTDISPINFO*>(l);
        g_tips->asked.push_back(hdr->idFrom);
        std::strncpy(di->szText, g_tips->answer.c_str(), sizeof di->szText - 1);
        // Added to the flags the control has already set. With TTF_DI_SETITEM the control keeps
        // the text and need not ask again.
        di->uFlags |= g_tips->answerFlags;
      }
      return 0;
    }
  }
  return DefWindowProc(h, msg, w, l);
}

class Tooltip : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc;
      wc.lpfnWndProc = TipParent;
      wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
      wc.lpszClassName = "TipTestParent";
      RegisterClass(&wc);
      registered = true;
    }
    g_tips = &log_;
    parent_ = CreateWindowEx(0, "TipTestParent", "parent", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
    // SS_NOTIFY: a plain static lets the mouse through to its parent.
    child_ = MakeChild(parent_, "Static", "fader", SS_NOTIFY, RECT{10, 10, 110, 40}, 501);
    // Created with no size, since the control sizes itself to the text when it shows.
    // TTS_ALWAYSTIP lets it show even while its owner is inactive.
    tip_ = CreateWindowEx(0, TOOLTIPS_CLASS, "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent_, nullptr, nullptr,
                          nullptr);
    ASSERT_NE(tip_, nullptr);
  }
  void TearDown() override {
    WindowTest::TearDown();
    g_tips = nullptr;
  }
  // The child window as a tool the control watches itself.
  void AddWindowTool(const char* text) {
    // TTF_IDISHWND makes uId a window handle instead of a number, and TTF_SUBCLASS lets the
    // control see that window's mouse messages. Tests with this tool therefore only move the mouse
    // and relay nothing.
    TOOLINFO ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = parent_;
    ti.uId = reinterpret_cast<UINT_PTR>(child_);
    ti.lpszText = const_cast<char*>(text);
    ASSERT_TRUE(SendMessage(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
  }
  // A rectangle of the parent as a tool whose messages the test relays.
  void AddRectTool(UINT_PTR id, RECT r, char* text) {
    TOOLINFO ti;
    ti.hwnd = parent_;
    ti.uId = id;
    ti.rect = r;
    ti.lpszText = text;
    ASSERT_TRUE(SendMessage(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
  }
  void MoveAndRelay(POINT p) {
    // The move places the pointer, and the hand-built message then tells the control about it. Its
    // lParam packs the point in client coordinates of parent_, the same coordinates the tool
    // rectangles use.
    MouseMove(parent_, p);
    MSG m{parent_, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y), 0, {}};
    SendMessage(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  // Returns 0 when there is no current tool, so tools in these tests need ids other than 0. The
  // buffer is there because the control may write the tool's text through lpszText.
  UINT_PTR CurrentTool() {
    TOOLINFO ti;
    char buf[80] = {};
    ti.lpszText = buf;
    return SendMessage(tip_, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&ti)) ? ti.uId : 0;
  }
  bool Shown() { return IsWindowVisible(tip_) != FALSE; }

  TipLog log_;
  HWND parent_ = nullptr;
  HWND child_ = nullptr;
  HWND tip_ = nullptr;
};

TEST_F(Tooltip, ShowsAfterTheInitialDelayBelowThePointerAndHidesWhenThePointerLeaves) {
  AddWindowTool("Gain of the track");
  MouseMove(child_, POINT{20, 10});
  // 450 ms stays under the delay of 500, and the 100 that follow bring the total to 550.
  Advance(450);
  EXPECT_FALSE(Shown()) << "the initial delay is 500 ms";
  Advance(100);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(CurrentTool(), reinterpret_cast<UINT_PTR>(child_));
  RECT tr{}, cr{};
  GetWindowRect(tip_, &tr);
  GetWindowRect(child_, &cr);
  EXPECT_GT(tr.top, cr.top + 10) << "below the pointer";
  EXPECT_GT(tr.right - tr.left, 20);
  EXPECT_NE(GetActiveWindow(), tip_) << "a tip never takes the activation";
  // Onto the parent beside the child: the control sees no message of its
  // tool there, but notices the pointer has gone.
  MouseMove(parent_, POINT{200, 150});
  // The control needs some time to find the pointer gone, so the clock has to run before the tip
  // hides. A leave told by a relayed message needs no such wait.
  Advance(150);
  EXPECT_FALSE(Shown());
  // The exact list also shows that no TTN_GETDISPINFO was sent: this tool carries its own text.
  EXPECT_EQ(log_.codes, (std::vector<UINT>{TTN_SHOW, TTN_POP}));
  // A later visit shows it again.
  MouseMove(child_, POINT{30, 12});
  Advance(600);
  EXPECT_TRUE(Shown());
}

TEST_F(Tooltip, AClickOrTheAutomaticPopEndsTheTipUntilThePointerComesBack) {
  AddWindowTool("Pan");
  // The low word of lParam holds the milliseconds.
  SendMessage(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(2000, 0));
  EXPECT_EQ(SendMessage(tip_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2000);
  MouseMove(child_, POINT{20, 10});
  Advance(600);
  ASSERT_TRUE(Shown());
  // The tip came up about 500 ms after the move, so its 2000 ms end near 2500, and the clock now
  // reaches 2600.
  Advance(2000);
  EXPECT_FALSE(Shown()) << "popped after the automatic pop time";
  // A one-pixel move inside the same tool sends a fresh mouse message. If that restarted the
  // initial delay, the tip would be back well within the 3000 ms.
  MouseMove(child_, POINT{21, 11});
  Advance(3000);
  EXPECT_FALSE(Shown()) << "not again while the pointer stays on the tool";

  MouseMove(parent_, POINT{250, 150});
  // Gives the control time to notice that the pointer left. Without that, the return below would
  // count as the same stay and show nothing.
  Advance(200);
  MouseMove(child_, POINT{20, 10});
  Advance(600);
  ASSERT_TRUE(Shown());
  MouseDown(child_, POINT{20, 10});
  // Checked without advancing the clock: the press itself hides the tip. The 1000 ms after the
  // release then show that it stays away while the pointer rests on the tool.
  EXPECT_FALSE(Shown()) << "a press ends the tip";
  MouseUp(child_, POINT{20, 10});
  Advance(1000);
  EXPECT_FALSE(Shown());
}

TEST_F(Tooltip, RelayedToolsAskTheOwnerForTheirTextAndSwitchWithTheReshowDelay) {
  // The callback value in place of a text makes the control send TTN_GETDISPINFO to parent_ when
  // it needs one. The two rectangles meet at x = 100 without overlapping, since the right edge of
  // a RECT is exclusive.
  AddRectTool(7, RECT{0, 100, 100, 150}, LPSTR_TEXTCALLBACK_PTR);
  AddRectTool(8, RECT{100, 100, 200, 150}, const_cast<char*>("Right"));
  EXPECT_EQ(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 2);
  MoveAndRelay(POINT{50, 120});
  // Exactly the initial delay: the tip is due at 500 ms, not after it.
  Advance(500);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(CurrentTool(), 7u);
  EXPECT_EQ(log_.asked, (std::vector<UINT_PTR>{7}));
  // From a shown tip straight to the next tool: the short reshow delay.
  MoveAndRelay(POINT{150, 120});
  EXPECT_FALSE(Shown());
  // A fifth of the initial delay, so the tip could not be up yet if the full delay applied again.
  Advance(100);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(CurrentTool(), 8u);
  EXPECT_EQ(log_.asked.size(), 1u) << "a tool with a text is not asked about";
  // Back on the first: asked again, since it did not ask to keep the text.
  log_.answerFlags = TTF_DI_SETITEM;
  MoveAndRelay(POINT{60, 120});
  Advance(100);
  EXPECT_EQ(log_.asked.size(), 2u);
  TOOLINFO ti;
  char buf[80] = {};
  // Window and id together name the tool whose text is read.
  ti.hwnd = parent_;
  ti.uId = 7;
  ti.lpszText = buf;
  SendMessage(tip_, TTM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(buf, "Asked") << "TTF_DI_SETITEM keeps the answer";
  // Leaving both tools by a relayed move hides at once.
  MoveAndRelay(POINT{150, 20});
  EXPECT_FALSE(Shown());
}

TEST_F(Tooltip, DeactivatedDeletedAndUpdatedTools) {
  AddWindowTool("Old text");
  SendMessage(tip_, TTM_ACTIVATE, FALSE, 0);
  MouseMove(child_, POINT{20, 10});
  Advance(1000);
  EXPECT_FALSE(Shown()) << "an inactive control shows nothing";
  SendMessage(tip_, TTM_ACTIVATE, TRUE, 0);
  // The two-pixel move gives the reactivated control a new mouse message to start its delay from.
  MouseMove(child_, POINT{22, 10});
  Advance(600);
  ASSERT_TRUE(Shown());
  RECT before{};
  GetWindowRect(tip_, &before);
  // The window and id match what AddWindowTool registered, which is how both TTM_UPDATETIPTEXT and
  // TTM_DELTOOL find the tool.
  TOOLINFO ti;
  ti.hwnd = parent_;
  ti.uId = reinterpret_cast<UINT_PTR>(child_);
  ti.lpszText = const_cast<char*>("A much longer text than before");
  SendMessage(tip_, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
  RECT after{};
  GetWindowRect(tip_, &after);
  EXPECT_TRUE(Shown());
  EXPECT_GT(after.right - after.left, before.right - before.left) << "a shown tip follows its new text";
  SendMessage(tip_, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_FALSE(Shown());
  EXPECT_EQ(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
  // The child is still there but no longer a tool, so moving over it for twice the initial delay
  // must bring up nothing.
  MouseMove(child_, POINT{30, 10});
  Advance(1000);
  EXPECT_FALSE(Shown());
}

TEST_F(Tooltip, MaximalWidthWrapsLongTexts) {
  AddWindowTool("one two three four five six seven eight nine ten");
  MouseMove(child_, POINT{20, 10});
  Advance(600);
  RECT wide{};
  GetWindowRect(tip_, &wide);
  SendMessage(tip_, TTM_POP, 0, 0);
  // The message returns the previous limit, and -1 means there was none, so the first tip was
  // measured on a single line.
  EXPECT_EQ(SendMessage(tip_, TTM_SETMAXTIPWIDTH, 0, 60), -1);
  SendMessage(tip_, TTM_UPDATE, 0, 0);
  // After TTM_POP the pointer has to leave the tool and return before the tip shows again, this
  // time laid out with the new limit.
  MouseMove(parent_, POINT{250, 150});
  Advance(200);
  MouseMove(child_, POINT{20, 10});
  Advance(600);
  ASSERT_TRUE(Shown());
  RECT narrow{};
  GetWindowRect(tip_, &narrow);
  // The window may be up to 8 pixels wider than the limit, 68 in all. The words no longer fit on
  // one line, so the tip must also be taller than before.
  EXPECT_LE(narrow.right - narrow.left, 60 + 8);
  EXPECT_GT(narrow.bottom - narrow.top, wide.bottom - wide.top);
}

TEST_F(Tooltip, FrameworkWrapperTakesTextsFromTheStringTable) {
  rx::ui::dlg::ProgramModule().AddString(61234, "From the table");
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(CWnd::FromHandle(parent_), TTS_ALWAYSTIP));
  ASSERT_TRUE(tip.AddTool(CWnd::FromHandle(child_), 61234u));
  EXPECT_EQ(tip.GetToolCount(), 1);
  // Without a delay type this sets the automatic delays, from which the initial delay takes the
  // value unchanged.
  tip.SetDelayTime(200);
  EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 200);
  EXPECT_EQ(tip.SetMaxTipWidth(400), -1);
  MouseMove(child_, POINT{20, 10});
  // Enough for the new 200 ms but only half of the default 500, so the tip shows only if the
  // setting took effect.
  Advance(250);
  EXPECT_TRUE(tip.IsWindowVisible());
  TOOLINFO ti;
  char buf[80] = {};
  ti.hwnd = parent_;
  ti.uId = reinterpret_cast<UINT_PTR>(child_);
  ti.lpszText = buf;
  tip.SendMessage(TTM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(buf, "From the table");
  tip.DestroyWindow();
}

// A framework window with tooltips for its children, answering the text
// request in its message map under id 0.
class TipOwner : public CWnd {
 public:
  std::vector<int> askedFor;  // control ids of the tools asked about

 protected:
  void OnNeedText(NMHDR* hdr, LRESULT* result) {
    // The tool is a window, so idFrom carries its handle and not a control id. GetDlgCtrlID turns
    // it into the number the test compares, such as 701.
    auto* di = reinterpret_cast<NMTTDISPINFO*>(hdr);
    const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(hdr->idFrom));
    askedFor.push_back(id);
    std::snprintf(di->szText, sizeof di->szText, "Control %d", id);
    *result = 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TipOwner, CWnd)
ON_NOTIFY(TTN_NEEDTEXT, 0, OnNeedText)
END_MESSAGE_MAP()

HWND VisibleTip() {
  // The framework creates its tip window itself and the test holds no handle to it, so the search
  // goes through the top-level windows from the top of the z-order by class. Null means that no
  // tip is visible.
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
    if (GetClassNameString(h) == kTooltipClass && IsWindowVisible(h)) return h;
  return nullptr;
}

TEST_F(Tooltip, EnabledFrameworkTooltipsAskTheWindowForTheTextOfTheChildUnderThePointer) {
  TipOwner owner;
  // Placed at x = 400, where the fixture's parent, 100 plus 300 wide, ends, so the two windows do
  // not cover each other under the pointer.
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 400, 100, 300, 200, nullptr, nullptr));
  HWND first = MakeChild(owner.m_hWnd, "Button", "One", BS_PUSHBUTTON, RECT{10, 10, 90, 40}, 701);
  // A disabled window gets no mouse input of its own, so its tip depends on the owner finding the
  // child under the pointer.
  HWND second = MakeChild(owner.m_hWnd, "Button", "Two", BS_PUSHBUTTON | WS_DISABLED, RECT{10, 60, 90, 90}, 702);
  ASSERT_TRUE(owner.EnableToolTips(TRUE));
  MouseMove(first, POINT{20, 10});
  Advance(600);
  HWND tip = VisibleTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(owner.askedFor, (std::vector<int>{701}));
  // Onto the disabled one: its tip too, after the short reshow delay.
  MouseMove(second, POINT{20, 10});
  Advance(150);
  EXPECT_EQ(owner.askedFor, (std::vector<int>{701, 702}));
  // One tip window serves the children in turn, so the handle stays the same.
  EXPECT_EQ(VisibleTip(), tip);
  // Onto the window's own background: no tool there.
  MouseMove(owner.m_hWnd, POINT{200, 150});
  EXPECT_EQ(VisibleTip(), nullptr);
  owner.EnableToolTips(FALSE);
  // Turning tooltips off destroys the tip window, and the move below must not create a new one.
  EXPECT_FALSE(IsWindow(tip));
  MouseMove(first, POINT{22, 12});
  Advance(1000);
  EXPECT_EQ(VisibleTip(), nullptr);
  owner.DestroyWindow();
}

}  // namespace
