/*
 * Drives CQV_UniButton with simulated mouse, keyboard and timer input and compares what two
 * audiences receive: the registered listeners, recorded as strings, and the owner window, whose
 * messages a MessageSpy collects. The fixture owns a visible dialog and one recorder; Make puts a
 * button on the dialog and registers that recorder. Time is moved with Advance, and a pause of
 * 1000 ms between two presses keeps them from counting as a double click. The last tests destroy
 * windows while buttons, listeners or timers still refer to them, so the order of declarations and
 * resets is part of what they test.
 */
#include "guikit/controls/unibutton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "guikit/tests/timer_ticks.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using ui::testing::MessageSpy;

// Records the notifications by name; can veto presses.
class Recorder : public CQV_UniButtonListener {
 public:
  // Names in order of arrival; a test clears the list between two steps to compare each step on
  // its own.
  std::vector<std::string> got;
  // While this is false the press query is refused.
  bool allow = true;
  // The query adds nothing to got, so a refused press shows as an empty list.
  BOOL OnButtonDownQuery(CQV_Sender*, UINT, POINT*) override { return allow ? TRUE : FALSE; }
  void OnButtonDown(CQV_Sender*, UINT, POINT*) override { got.push_back("down"); }
  void OnButtonUp(CQV_Sender*, UINT, POINT*) override { got.push_back("up"); }
  void OnButtonClicked(CQV_Sender*, UINT, POINT*) override { got.push_back("clicked"); }
  void OnButtonDblClk(CQV_Sender*, UINT, POINT*) override { got.push_back("dblclk"); }
};

// Gives each test its own owner dialog and recorder. The buttons are locals of the test bodies, so
// they are gone before the fixture destroys recorder_ and dialog_.
class UniButtonTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    // A plain popup has no frame, so the client area starts at screen position 100, 100 and a
    // child at 10, 10 lies at 110, 110.
    ASSERT_TRUE(dialog_.CreateEx(0, nullptr, "d", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
  }
  // Builds a child 40 wide and 20 high at x, 10. A failed ASSERT leaves only this helper, so the
  // calling test would go on with a button that has no listener. Tests with several buttons pass
  // different x values to keep them apart.
  void Make(CQV_UniButton* b, UINT id, UINT flags, int x = 10, DWORD style = 0) {
    QVButtonInitData init;
    init.options = QVB_OPT_CREATE | QVB_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE | style;
    init.rect = RECT{x, 10, x + 40, 30};
    init.text = "OK";
    init.flags = flags;
    ASSERT_TRUE(b->Setup(&dialog_, id, &init));
    // Mask 0 still brings the recorder down, up and clicked, as the tests below expect; a listener
    // that should hear less gets a mask of its own.
    b->AddListener(&recorder_, 0);
  }
  // What reached the owner: 0x9029 as -1, WM_COMMAND codes as themselves.
  std::vector<int> OwnerSaw(const MessageSpy& spy) {
    // Both kinds of message go into one list so that their order among each other is checked too.
    // A plain click reads -1, QVBN_PUSHED, QVBN_CLICKED, BN_CLICKED. HIWORD gives 0 to 65535, so
    // -1 cannot be mistaken for a command code.
    std::vector<int> seen;
    for (const MSG& m : spy.messages()) {
      if (m.message == WM_QVBUTTON_PRESSED) seen.push_back(-1);
      if (m.message == WM_COMMAND) seen.push_back(HIWORD(m.wParam));
    }
    return seen;
  }
  CWnd dialog_;
  Recorder recorder_;
};

// The button is 40 pixels wide, so x = 100 lies outside. A release there ends the press with "up"
// but no "clicked", and the check state stays. Coming back to x = 6 before the release makes it a
// full click again.
TEST_F(UniButtonTest, PressMoveOutReleaseGivesNoClick) {
  CQV_UniButton b;
  Make(&b, 200, QVB_STATUS);
  MessageSpy spy(dialog_.GetSafeHwnd());
  ui::testing::MouseDown(b.GetSafeHwnd(), POINT{5, 5});
  EXPECT_TRUE(b.State() & CQV_UniButton::kPushed);
  ui::testing::MouseMove(b.GetSafeHwnd(), POINT{100, 5}, ui::testing::kLeft);
  EXPECT_FALSE(b.State() & CQV_UniButton::kPushed);  // the pushed look follows the mouse
  ui::testing::MouseUp(b.GetSafeHwnd(), POINT{100, 5});
  EXPECT_EQ(recorder_.got, (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(OwnerSaw(spy), (std::vector<int>{-1, QVBN_PUSHED}));
  EXPECT_FALSE(b.GetCheck());  // a toggle button does not change

  recorder_.got.clear();
  spy.Clear();
  ui::testing::Advance(1000);  // no double click
  ui::testing::MouseDown(b.GetSafeHwnd(), POINT{5, 5});
  ui::testing::MouseMove(b.GetSafeHwnd(), POINT{100, 5}, ui::testing::kLeft);
  ui::testing::MouseMove(b.GetSafeHwnd(), POINT{6, 5}, ui::testing::kLeft);
  ui::testing::MouseUp(b.GetSafeHwnd(), POINT{6, 5});
  EXPECT_EQ(recorder_.got, (std::vector<std::string>{"down", "up", "clicked"}));
  EXPECT_EQ(OwnerSaw(spy), (std::vector<int>{-1, QVBN_PUSHED, QVBN_CLICKED, BN_CLICKED}));
  EXPECT_TRUE(b.GetCheck());
}

// Only the first press reaches the owner as -1 and QVBN_PUSHED; the second brings BN_DOUBLECLICKED
// and then another click pair. Each of the two clicks flips the check, so it goes from off to on
// and back to off.
TEST_F(UniButtonTest, DoubleClickOnAToggleFlipsTwice) {
  CQV_UniButton b;
  Make(&b, 200, QVB_STATUS);
  MessageSpy spy(dialog_.GetSafeHwnd());
  ui::testing::DoubleClick(b.GetSafeHwnd(), POINT{5, 5});
  EXPECT_EQ(OwnerSaw(spy), (std::vector<int>{-1, QVBN_PUSHED, QVBN_CLICKED, BN_CLICKED, BN_DOUBLECLICKED,
                                             QVBN_CLICKED, BN_CLICKED}));
  EXPECT_FALSE(b.GetCheck());  // kept as it was
}

// A refused press must leave no trace: nothing for the owner, no "up" for the release that
// follows, and no mouse capture, which would keep the mouse from other windows.
TEST_F(UniButtonTest, AVetoedPressDoesNothing) {
  CQV_UniButton b;
  Make(&b, 200, 0);
  recorder_.allow = false;
  MessageSpy spy(dialog_.GetSafeHwnd());
  ui::testing::Click(b.GetSafeHwnd(), POINT{5, 5});
  EXPECT_TRUE(OwnerSaw(spy).empty());
  EXPECT_TRUE(recorder_.got.empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

// A press is made only while every listener agrees: the first refusal ends
// the question. A listener hears only the notifications its mask admits.
TEST_F(UniButtonTest, OneRefusalStopsAPressAndMasksChooseWhatEachListenerHears) {
  struct Asked : Recorder {
    // Counted before the answer is given, so a refusal counts as well.
    int asked = 0;
    BOOL OnButtonDownQuery(CQV_Sender* s, UINT k, POINT* p) override {
      ++asked;
      return Recorder::OnButtonDownQuery(s, k, p);
    }
  };
  Asked agrees, refuses, never;
  Recorder clicksOnly;
  CQV_UniButton b;  // made after its listeners, so gone before them
  Make(&b, 200, 0);
  refuses.allow = false;
  // The listeners are asked in the order they were added, after recorder_, which Make registered
  // and which agrees. That order is what leaves the last one at 0 when the middle one refuses.
  for (Asked* a : {&agrees, &refuses, &never}) b.AddListener(a, kQVB_ButtonDownQuery);
  ui::testing::Click(b.GetSafeHwnd(), POINT{5, 5});
  EXPECT_EQ(agrees.asked, 1);
  EXPECT_EQ(refuses.asked, 1);
  EXPECT_EQ(never.asked, 0) << "the walk ends at the refusal";
  EXPECT_TRUE(recorder_.got.empty()) << "no press";

  refuses.allow = true;
  b.AddListener(&clicksOnly, kQVB_ButtonClicked);
  // The refused click was a press too; the pause keeps the next one from being taken as its second
  // half.
  ui::testing::Advance(1000);
  ui::testing::Click(b.GetSafeHwnd(), POINT{5, 5});
  EXPECT_EQ(never.asked, 1);
  EXPECT_EQ(recorder_.got, (std::vector<std::string>{"down", "up", "clicked"}));
  EXPECT_EQ(clicksOnly.got, (std::vector<std::string>{"clicked"}));
  EXPECT_TRUE(agrees.got.empty()) << "its mask holds the question alone";
}

// A move of the button is told to its listeners in turn until one takes
// it (answers TRUE); those after it hear nothing of that move.
TEST_F(UniButtonTest, AMoveIsToldUntilAListenerTakesIt) {
  // Counts the moves it is told of and answers each with a preset value, so one type serves as the
  // taker and as the one that passes the move on.
  struct Mover : CQV_UniButtonListener {
    int heard = 0;
    BOOL takes = FALSE;
    BOOL OnButtonMove(CQV_Sender*, int, int) override {
      ++heard;
      return takes;
    }
  };
  struct Case {
    BOOL firstTakes;
    int secondHears;
  } cases[] = {{FALSE, 1}, {TRUE, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstTakes);
    // Fresh listeners and a fresh button for each case keep the counts from adding up. The
    // listeners are declared before the button, so they outlive it.
    Mover first, second;
    CQV_UniButton b;
    Make(&b, 201, 0);
    first.takes = c.firstTakes;
    b.AddListener(&first, kQVB_ButtonMove);
    b.AddListener(&second, kQVB_ButtonMove);
    // The position changes from 10, 10 to 60, 20 with the size kept, so this one call must be told
    // exactly once.
    b.SetWindowPos(nullptr, 60, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(first.heard, 1);
    EXPECT_EQ(second.heard, c.secondHears);
    b.RemoveListener(&first);
    b.RemoveListener(&second);
    b.DestroyWindow();
  }
}

// Each tick shortens the wait for the next one. The first ten waits fall by one from 160 to 151,
// then the value drops to 110 and falls by one from there. At that pace 109 would pass zero within
// the 200 further ticks, so the floor is what they test.
TEST_F(UniButtonTest, AutoRepeatSlowsDownToItsFloor) {
  CQV_UniButton b;
  Make(&b, 200, QVB_PRESS_BUTTON);
  ui::testing::MouseDown(b.GetSafeHwnd(), POINT{5, 5});
  std::vector<int> intervals;
  for (int i = 0; i < 12; ++i) {
    // Read before the time is moved, because the tick itself changes the interval.
    intervals.push_back(b.RepeatInterval());
    recorder_.got.clear();
    ui::testing::Advance(DWORD(b.RepeatInterval()));
    EXPECT_EQ(recorder_.got, std::vector<std::string>{"down"}) << i;  // exactly one tick per interval
  }
  EXPECT_EQ(intervals, (std::vector<int>{160, 159, 158, 157, 156, 155, 154, 153, 152, 151, 110, 109}));
  for (int i = 0; i < 200; ++i) ui::testing::Advance(DWORD(b.RepeatInterval()));
  EXPECT_EQ(b.RepeatInterval(), kQVRepeatFloorMs);  // never 0 ms
  // The release also puts the interval back, so the next press starts with the long wait again.
  ui::testing::MouseUp(b.GetSafeHwnd(), POINT{5, 5});
  EXPECT_EQ(b.RepeatInterval(), kQVRepeatFirstMs);
}

// Auto-repeat runs on timer 64, first 160 ms after the press, then 159;
// the pointer over a tracking button runs timer 48 every 40 ms until it
// leaves.
TEST_F(UniButtonTest, RepeatAndHoverRunOnTheirOwnTimersAtTheirPeriods) {
  CQV_UniButton b;
  Make(&b, 200, QVB_PRESS_BUTTON);
  HWND hwnd = b.GetSafeHwnd();
  MessageSpy spy(hwnd);
  ui::testing::MouseDown(hwnd, POINT{5, 5});
  const struct {
    DWORD ms;
    int ticks;
  } steps[] = {{159, 0}, {1, 1}, {158, 1}, {1, 2}, {157, 2}, {1, 3}};
  // The steps add up to 159, 160, 318, 319, 476 and 477 ms. Ticks are due at 160, 160 + 159 = 319
  // and 319 + 158 = 477, and each pair of steps checks the millisecond before a tick and the tick
  // itself.
  for (const auto& st : steps) {
    ui::testing::Advance(st.ms);
    EXPECT_EQ(guikit_test::TimerTicks(spy, 64), st.ticks) << "after " << st.ms;
  }
  // The total equals the three ticks of timer 64, so no other timer ran on this button.
  EXPECT_EQ(spy.Count(WM_TIMER), 3);
  ui::testing::MouseUp(hwnd, POINT{5, 5});
  spy.Clear();
  ui::testing::Advance(500);
  EXPECT_EQ(spy.Count(WM_TIMER), 0) << "the release stops the repeat";

  CQV_UniButton over;
  Make(&over, 201, 0, 100);
  // This call makes the button a tracking one, on which the hover timer below depends.
  over.SetTextColors(RGB(0, 0, 0), RGB(0, 0, 0), RGB(200, 0, 0), TRUE);
  POINT inside{5, 5};
  ::ClientToScreen(over.GetSafeHwnd(), &inside);
  // The cursor itself is placed as well as the message sent. Client point 5, 5 of a button at 100,
  // 10 in a dialog at 100, 100 is screen point 205, 115.
  ui::win::SetCursorPosition(inside);
  ui::testing::MouseMove(over.GetSafeHwnd(), POINT{5, 5});
  guikit_test::ExpectTicksEvery(over.GetSafeHwnd(), 48, 40);
  POINT outside{0, 0};
  ui::win::SetCursorPosition(outside);
  // One more period lets the hover timer find the cursor gone. The spy is made only afterwards, so
  // that last tick is not counted.
  ui::testing::Advance(40);
  MessageSpy after(over.GetSafeHwnd());
  ui::testing::Advance(200);
  EXPECT_EQ(after.Count(WM_TIMER), 0) << "leaving stops the hover timer";
}

// None of the three has WS_GROUP, yet checking the third must uncheck the first, with an untouched
// radio button between them.
TEST_F(UniButtonTest, RadioButtonsUncheckTheirGroupEvenWithoutGroupStyle) {
  CQV_UniButton a, b, c;
  Make(&a, 201, QVB_STATUS | QVB_RADIO, 10);
  Make(&b, 202, QVB_STATUS | QVB_RADIO, 60);
  Make(&c, 203, QVB_STATUS | QVB_RADIO, 110);
  ui::testing::Click(a.GetSafeHwnd(), POINT{5, 5});
  EXPECT_TRUE(a.GetCheck());
  ui::testing::Advance(1000);
  ui::testing::Click(c.GetSafeHwnd(), POINT{5, 5});
  EXPECT_TRUE(c.GetCheck());
  EXPECT_FALSE(a.GetCheck());
  MessageSpy spy(dialog_.GetSafeHwnd());
  ui::testing::Advance(1000);
  ui::testing::Click(c.GetSafeHwnd(), POINT{5, 5});  // a checked radio stays checked
  EXPECT_TRUE(c.GetCheck());
  // The click changes nothing, but the owner still gets the full sequence of four messages.
  EXPECT_EQ(OwnerSaw(spy).size(), 4u);
  ::SendMessage(c.GetSafeHwnd(), BM_SETCHECK, 2, 0);
  // A check value of 2 leaves the button checked.
  EXPECT_TRUE(c.GetCheck());
}

// QVB_HANDLE_KEYPRESSED alone does not claim the space bar: the walk answers FALSE and the owner
// hears nothing. Once SetHandledKeys names the key, a single WM_KEYDOWN is consumed and gives the
// owner the same four messages as a mouse click, with no WM_KEYUP needed.
TEST_F(UniButtonTest, KeysClickOnlyWhenHandled) {
  CQV_UniButton b;
  Make(&b, 200, QVB_HANDLE_KEYPRESSED);
  ::SetFocus(b.GetSafeHwnd());
  MessageSpy spy(dialog_.GetSafeHwnd());
  MSG space{b.GetSafeHwnd(), WM_KEYDOWN, WPARAM(VK_SPACE), 0};
  EXPECT_FALSE(CWnd::WalkPreTranslateTree(dialog_.GetSafeHwnd(), &space));
  EXPECT_TRUE(OwnerSaw(spy).empty());
  b.SetHandledKeys(QVB_HANDLE_SPACE);
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(dialog_.GetSafeHwnd(), &space));
  EXPECT_EQ(OwnerSaw(spy), (std::vector<int>{-1, QVBN_PUSHED, QVBN_CLICKED, BN_CLICKED}));
}

// Answers drop queries with 7 and keeps what it was sent.
class DropOwner : public CWnd {
 public:
  std::vector<MSG> got;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_QVGUI_QUERYDROP || msg == WM_QVGUI_DODROP) {
      got.push_back(MSG{nullptr, msg, wParam, lParam, 0, {}});
      // Both answers differ from the 1 that the button gives for a drop, so the test can tell
      // whose answer came back.
      return msg == WM_QVGUI_QUERYDROP ? 7 : 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

TEST_F(UniButtonTest, ListBoxDropsGoToTheOwner) {
  DropOwner owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "o", WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, nullptr, nullptr));
  CQV_UniButton b;
  QVButtonInitData init;
  init.options = QVB_OPT_CREATE | QVB_OPT_INIT;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{0, 0, 40, 20};
  ASSERT_TRUE(b.Setup(&owner, 200, &init));
  // The numbers of registered messages are given out at run time; the same string gives the same
  // number everywhere, so the name is what ties the test to the button.
  const UINT query = RegisterWindowMessage("MyListBox.QueryDrop");
  const UINT drop = RegisterWindowMessage("MyListBox.DoDrop");
  ASSERT_NE(query, 0u);
  EXPECT_EQ(b.SendMessage(query, 3, 55), 7);  // the owner's answer
  EXPECT_EQ(b.SendMessage(drop, 3, 66), 1);   // the button's own
  ASSERT_EQ(owner.got.size(), 2u);
  EXPECT_EQ(owner.got[0].message, WM_QVGUI_QUERYDROP);
  // The 3 sent as wParam was replaced by the button's id, which tells the owner which button was
  // hit; lParam passes through unchanged.
  EXPECT_EQ(owner.got[0].wParam, 200u);
  EXPECT_EQ(owner.got[0].lParam, 55);
  EXPECT_EQ(owner.got[1].message, WM_QVGUI_DODROP);
  EXPECT_EQ(owner.got[1].lParam, 66);
}

// A window that hears the close buttons placed on it.
class ListeningWindow : public CWnd, public CQV_UniButtonListener {};

// The button must cope with its listener being freed first: the parent is both its window's owner
// and its listener, so a pointer kept to either is stale when the button is deleted.
TEST_F(UniButtonTest, CloseButtonOutlivingItsWindowIsDeletedSafely) {
  auto parent = std::make_unique<ListeningWindow>();
  ASSERT_TRUE(parent->CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  auto button = std::make_unique<CQV_UniButton>();
  QVButtonInitData init;
  init.options = QVB_OPT_CREATE | QVB_OPT_INIT;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{0, 0, 20, 20};
  init.xflags = QVB_XFLG_CLOSEBUTTON;
  ASSERT_TRUE(button->Setup(parent.get(), 300, &init));
  // Setup alone registered the parent as a listener because of QVB_XFLG_CLOSEBUTTON; the test
  // never calls AddListener.
  EXPECT_EQ(button->Count(), 1u);
  // The window goes first (taking the button's window with it), the button object later.
  parent->DestroyWindow();
  parent.reset();
  button.reset();  // must not look at the freed window
}

// Closes the window holding the button at the first auto-repeat.
class ClosingListener : public CQV_UniButtonListener {
 public:
  // While this is null the listener only counts.
  CWnd* window = nullptr;
  int downs = 0;
  void OnButtonDown(CQV_Sender*, UINT, POINT*) override {
    // The press is the first "down" and the first repeat the second, so the window is destroyed
    // from inside the button's own timer handling.
    if (++downs == 2 && window) window->DestroyWindow();
  }
};

// Destroys the parent, and with it the button's window, while the button is still working on its
// tick. The handle must be null afterwards, the mouse capture released although no mouse-up was
// sent, and no later tick may arrive.
TEST_F(UniButtonTest, AutoRepeatEndsWithTheWindowClosedFromItsOwnTick) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  auto button = std::make_unique<CQV_UniButton>();
  QVButtonInitData init;
  init.options = QVB_OPT_CREATE | QVB_OPT_INIT;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{0, 0, 40, 20};
  init.flags = QVB_PRESS_BUTTON;
  ASSERT_TRUE(button->Setup(&parent, 300, &init));
  ClosingListener closer;
  closer.window = &parent;
  button->AddListener(&closer, 0);
  ui::testing::MouseDown(button->GetSafeHwnd(), POINT{5, 5});
  ui::testing::Advance(kQVRepeatFirstMs);
  EXPECT_EQ(closer.downs, 2);
  EXPECT_EQ(button->GetSafeHwnd(), nullptr);
  // Deleted before the time moves on, so a timer left running would call into freed memory in the
  // loop below.
  button.reset();
  for (int i = 0; i < 5; ++i) ui::testing::Advance(200);  // no tick reaches the deleted button
  EXPECT_EQ(closer.downs, 2);
  EXPECT_EQ(::GetCapture(), nullptr);
}

}  // namespace
}  // namespace rx
