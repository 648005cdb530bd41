// Message order, queue priorities, stale handles and cross-thread sends of
// the window layer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include "platform/testing/realtime_scope.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace {

using namespace rx::ui::testing;

// Drives windows of the window layer and checks which messages reach their procedures and in what
// order. LoggingProc appends what it receives to the shared g_log, and a test usually clears that
// log, provokes something and compares a filtered view of it with the expected sequence. Sent
// messages are in the log when the call returns; posted ones, paints and timers appear only once
// Pump, Advance or Qt's own loop has run. The log has no lock, so the worker-thread tests count on
// the procedure running on the user-interface thread alone.
struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam = 0;
};
// One log for all windows of the class, in order of arrival, which is why an entry carries its
// window. SetUp empties it so that no test sees an earlier one's messages.
std::vector<Logged> g_log;

LRESULT LoggingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Logged before it is handled, so a message that DefWindowProc sends while handling this one
  // stands after its cause.
  g_log.push_back({h, m, w});
  // An answer computed from the argument proves that the reply came from here: 21 comes back as
  // 42, while a failed send gives 0.
  if (m == WM_USER + 7) return static_cast<LRESULT>(w * 2);
  return DefWindowProc(h, m, w, l);
}

class WinMessages : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_log.clear();
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &LoggingProc;
    // A system colour used as a class brush is its index plus one, so that index 0 is not taken
    // for a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = "LoggingWindow";
    RegisterClass(&wc);  // already there after the first test
  }
  // Keeps the order and the repeats of the log. To show that a message did not arrive, it has to
  // be listed in `only` and left out of the expected list; one that is not listed goes unnoticed.
  std::vector<UINT> LogOf(HWND h, std::initializer_list<UINT> only) {
    std::vector<UINT> out;
    for (const Logged& l : g_log)
      if (l.hwnd == h && std::find(only.begin(), only.end(), l.msg) != only.end())
        out.push_back(l.msg);
    return out;
  }
  // The wParams of the messages `msg` that `h` received, in order.
  std::vector<WPARAM> ParamsOf(HWND h, UINT msg) {
    std::vector<WPARAM> out;
    for (const Logged& l : g_log)
      if (l.hwnd == h && l.msg == msg) out.push_back(l.wParam);
    return out;
  }
  // The default style has no frame and is not visible, so the client area is the full 200 by 150
  // and nothing is painted until a test shows the window.
  HWND MakeTop(DWORD style = WS_POPUP) {
    return CreateWindowEx(0, "LoggingWindow", "top", style, 100, 100, 200, 150, nullptr, nullptr,
                          nullptr, nullptr);
  }
};

TEST_F(WinMessages, CreationSendsCreateMessagesInOrderThenSizeAndMove) {
  HWND h = MakeTop(WS_OVERLAPPEDWINDOW);
  ASSERT_TRUE(IsWindow(h));
  const std::vector<UINT> expected = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                      WM_SIZE, WM_MOVE};
  // WM_SHOWWINDOW is asked for but not expected: the style lacks WS_VISIBLE, so creation alone
  // must not show the window.
  EXPECT_EQ(LogOf(h, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                      WM_SHOWWINDOW}),
            expected);
  RECT client;
  GetClientRect(h, &client);
  // The frame of an overlapped window: sizing border and caption.
  EXPECT_EQ(client.right, 200 - 2 * GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(client.bottom, 150 - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));
}

TEST_F(WinMessages, ShowActivatesFocusesAndPaintsLater) {
  HWND h = MakeTop();
  g_log.clear();
  ShowWindow(h, SW_SHOW);
  // WM_PAINT is in the filter only to prove that ShowWindow returns before anything is painted.
  EXPECT_EQ(LogOf(h, {WM_SHOWWINDOW, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_PAINT}),
            (std::vector<UINT>{WM_SHOWWINDOW, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
  Pump();  // painting is lazy
  EXPECT_EQ(LogOf(h, {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}),
            (std::vector<UINT>{WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}));
  // The default handling of WM_PAINT validated the window, so a second pump must find nothing left
  // to draw.
  g_log.clear();
  Pump();
  EXPECT_TRUE(LogOf(h, {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}).empty());
}

TEST_F(WinMessages, DestroyGoesParentFirstThenChildrenFinishFirst) {
  HWND top = MakeTop(WS_POPUP | WS_VISIBLE);
  HWND child = CreateWindowEx(0, "LoggingWindow", "c", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, top,
                              reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_TRUE(child);
  EXPECT_EQ(GetDlgItem(top, 7), child);
  // Gives the child the focus, so that the destruction has a WM_KILLFOCUS to put in order.
  SetFocus(child);
  g_log.clear();
  ASSERT_TRUE(DestroyWindow(top));
  // LogOf looks at one window at a time; here the interleaving of parent and child matters, so the
  // pairs are gathered from the whole log.
  std::vector<std::pair<HWND, UINT>> order;
  for (const Logged& l : g_log)
    if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY || l.msg == WM_KILLFOCUS)
      order.push_back({l.hwnd, l.msg});
  // WM_DESTROY runs from the parent down, while the children still exist; WM_NCDESTROY runs from
  // the child up, so the parent's is the last message of all.
  const std::vector<std::pair<HWND, UINT>> expected = {
      {child, WM_KILLFOCUS}, {top, WM_DESTROY}, {child, WM_DESTROY},
      {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WinMessages, FocusChangeKillsBeforeItSets) {
  HWND top = MakeTop(WS_POPUP | WS_VISIBLE);
  HWND a = CreateWindowEx(0, "LoggingWindow", "a", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top,
                          nullptr, nullptr, nullptr);
  HWND b = CreateWindowEx(0, "LoggingWindow", "b", WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, top,
                          nullptr, nullptr, nullptr);
  SetFocus(a);
  g_log.clear();
  EXPECT_EQ(SetFocus(b), a);
  // The log is counted unfiltered: a change of focus between siblings sends exactly these two
  // messages, and none to the parent, which logs here too.
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[0].hwnd, a);
  EXPECT_EQ(g_log[0].msg, WM_KILLFOCUS);
  EXPECT_EQ(g_log[1].hwnd, b);
  EXPECT_EQ(g_log[1].msg, WM_SETFOCUS);
}

TEST_F(WinMessages, PostedMessagesComeBeforePaintAndPaintBeforeTimer) {
  HWND h = MakeTop(WS_POPUP | WS_VISIBLE);
  // Takes the first paint of the new window out of the way, so the WM_PAINT seen later comes from
  // InvalidateRect.
  Pump();
  ASSERT_EQ(SetTimer(h, 3, 20, nullptr), 3u);
  // The timer is due at 20, so at 15 it has not fired; the later step of 10 reaches 25 and makes
  // it due together with the rest.
  Advance(15);
  g_log.clear();
  // Invalidated before the two posts and yet expected after them: the order comes from the kind of
  // message, not from the order of the calls.
  InvalidateRect(h, nullptr, FALSE);
  PostMessage(h, WM_USER + 1, 0, 0);
  PostMessage(h, WM_USER + 2, 0, 0);
  Advance(10);  // the timer is due now as well
  EXPECT_EQ(LogOf(h, {WM_USER + 1, WM_USER + 2, WM_PAINT, WM_TIMER}),
            (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_PAINT, WM_TIMER}));
}

int g_paints = 0;
bool g_validate = true;
// Plays two windows, chosen by g_validate: one that paints properly and asks for more, and one
// that returns from WM_PAINT with its update region untouched.
LRESULT RepaintingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
  ++g_paints;
  if (!g_validate) return 0;  // a careless window that never validates
  PAINTSTRUCT ps;
  BeginPaint(h, &ps);
  EndPaint(h, &ps);
  // Comes after BeginPaint, which clears the update region and would wipe an earlier request as
  // well. Paints 1 and 2 ask for another and paint 3 does not, so the count ends at 3.
  if (g_paints < 3) InvalidateRect(h, nullptr, FALSE);  // animates twice more
  return 0;
}

TEST_F(WinMessages, InvalidationDuringPaintPaintsAgainAndANonValidatingWindowDoesNotSpin) {
  WNDCLASS wc;
  wc.lpfnWndProc = &RepaintingProc;
  wc.lpszClassName = "Repainting";
  RegisterClass(&wc);
  // Set before the window is created, since it is visible from the start and its first paint must
  // already count.
  g_paints = 0;
  g_validate = true;
  HWND h = CreateWindowEx(0, "Repainting", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr,
                          nullptr, nullptr, nullptr);
  Pump();
  EXPECT_EQ(g_paints, 3);
  g_paints = 0;
  g_validate = false;
  InvalidateRect(h, nullptr, TRUE);
  Pump();
  // The procedure left the region invalid, yet the pump ends after a single WM_PAINT, and
  // GetUpdateRect below finds nothing still waiting.
  EXPECT_EQ(g_paints, 1);
  RECT r;
  EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));
}

TEST_F(WinMessages, TimersFireInTimeOrderAndDoNotPileUp) {
  HWND h = MakeTop(WS_POPUP);
  MessageSpy spy(h);
  SetTimer(h, 1, 100, nullptr);
  SetTimer(h, 2, 40, nullptr);
  Advance(130);
  std::vector<WPARAM> ids;
  for (const MSG& m : spy.messages())
    if (m.message == WM_TIMER) ids.push_back(m.wParam);
  EXPECT_EQ(ids, (std::vector<WPARAM>{2, 2, 1, 2}));  // 40, 80, 100, 120
  EXPECT_TRUE(KillTimer(h, 2));
  // The first call removed the timer, so the second has nothing to kill and says so.
  EXPECT_FALSE(KillTimer(h, 2));
  spy.Clear();
  // A late pump gets one tick per timer, not one per missed period.
  rx::ui::win::AdvanceManualClock(1000);
  Pump();
  // Only timer 1 is left. The clock went from 130 to 1130, past its due times 200 to 1100, and
  // those ten periods shrink to one tick.
  EXPECT_EQ(spy.Count(WM_TIMER), 1);
}

TEST_F(WinMessages, MessagePostedToADestroyedWindowIsDropped) {
  HWND h = MakeTop();
  // The post is accepted because the window still lives; it is the destruction before the pump
  // that must discard it.
  ASSERT_TRUE(PostMessage(h, WM_USER + 5, 0, 0));
  DestroyWindow(h);
  Pump();
  EXPECT_TRUE(LogOf(h, {WM_USER + 5}).empty());
  EXPECT_FALSE(PostMessage(h, WM_USER + 5, 0, 0));
  // A live window would answer 2 here; a dead handle gives 0 without reaching the procedure.
  EXPECT_EQ(SendMessage(h, WM_USER + 7, 1, 0), 0);
  // The slot is reused, the old handle stays invalid.
  HWND next = MakeTop();
  EXPECT_NE(next, h);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(PostMessage(h, WM_USER + 5, 0, 0));
}

TEST_F(WinMessages, SendFromAnotherThreadIsAnsweredOnTheUiThread) {
  HWND h = MakeTop();
  std::atomic<bool> done{false};
  LRESULT answer = 0;
  BOOL posted = FALSE;
  std::thread worker([&] {
    answer = SendMessage(h, WM_USER + 7, 21, 0);
    posted = PostMessage(h, WM_USER + 8, 0, 0);
    done = true;
  });
  // The worker stays blocked in SendMessage until this thread pumps, so joining it straight away
  // would leave both waiting for each other.
  const auto start = std::chrono::steady_clock::now();
  while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) Pump();
  worker.join();
  EXPECT_EQ(answer, 42);
  EXPECT_TRUE(posted);
  // The worker may set `done` right after its post, with that message still queued, so one more
  // pump delivers it.
  Pump();
  EXPECT_EQ(LogOf(h, {WM_USER + 7, WM_USER + 8}),
            (std::vector<UINT>{WM_USER + 7, WM_USER + 8}));
}

// The audio threads post their news many times a second and may not wait:
// a post from another thread takes no lock and allocates nothing, wakes the
// user-interface thread's own loop (no pump called by hand), and arrives in
// posting order among the user-interface thread's posts.
TEST_F(WinMessages, APostFromAnotherThreadTakesNoLockWakesTheLoopAndKeepsItsPlace) {
  HWND h = MakeTop();
  constexpr int kPosts = 200;
  PostMessage(h, WM_USER + 10, 1000, 0);
  // Start values that cannot pass, so the test fails if the worker never writes its counts.
  uint64_t locks = 99, allocations = 99;
  bool allPosted = true;
  std::thread worker([&] {
    (void)PostMessage(h, WM_USER + 10, 2000, 0);  // the thread's first call sets up its own state
    rx::testing::RealtimeScope rt;
    // The post stands left of &&, so it is still made after an earlier one has failed.
    for (int i = 0; i < kPosts; ++i) allPosted = PostMessage(h, WM_USER + 10, static_cast<WPARAM>(i), 0) && allPosted;
    locks = rt.MutexLocks();
    allocations = rt.Allocations();
  });
  worker.join();
  PostMessage(h, WM_USER + 10, 3000, 0);
  EXPECT_TRUE(allPosted);
  EXPECT_EQ(locks, 0u);
  EXPECT_EQ(allocations, 0u);
  // 1000, 2000 and 3000 lie outside the loop's 0 to 199, so one comparison shows both the order
  // within the thread and its place between the other thread's posts.
  std::vector<WPARAM> expected = {1000, 2000};
  for (int i = 0; i < kPosts; ++i) expected.push_back(static_cast<WPARAM>(i));
  expected.push_back(3000);
  EXPECT_EQ(ParamsOf(h, WM_USER + 10), std::vector<WPARAM>{});  // nothing runs inside a post
  // The thread's wake alone brings the loop round: only Qt's events are run.
  const auto start = std::chrono::steady_clock::now();
  // The time limit turns a missing wake into a failed comparison below instead of a test that
  // hangs.
  while (ParamsOf(h, WM_USER + 10).size() < expected.size() &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(ParamsOf(h, WM_USER + 10), expected);
}

// More posts than the lock-free way holds before the user-interface thread
// takes them go the locked way, after the ones waiting: none is lost or
// comes out of turn. A window on its way out takes no more.
TEST_F(WinMessages, PostsBeyondTheLockFreeRoomAreKeptInOrderAndADeadWindowRefusesThem) {
  HWND h = MakeTop();
  constexpr int kPosts = 5000;
  PostMessage(h, WM_USER + 11, 100000, 0);
  int refused = 0;
  std::thread worker([&] {
    for (int i = 0; i < kPosts; ++i) refused += PostMessage(h, WM_USER + 11, static_cast<WPARAM>(i), 0) ? 0 : 1;
  });
  // This thread waits here without pumping, so all 5000 posts pile up before the first is taken.
  worker.join();
  PostMessage(h, WM_USER + 11, 200000, 0);
  Pump();
  EXPECT_EQ(refused, 0);
  std::vector<WPARAM> expected = {100000};
  for (int i = 0; i < kPosts; ++i) expected.push_back(static_cast<WPARAM>(i));
  expected.push_back(200000);
  EXPECT_EQ(ParamsOf(h, WM_USER + 11), expected);

  // Posted by the thread, then the window goes before its turn: dropped.
  std::thread([&] { EXPECT_TRUE(PostMessage(h, WM_USER + 12, 0, 0)); }).join();
  DestroyWindow(h);
  Pump();
  EXPECT_TRUE(ParamsOf(h, WM_USER + 12).empty());
  // Starts as TRUE so that only a refusal written by the thread can satisfy the check.
  BOOL late = TRUE;
  std::thread([&] { late = PostMessage(h, WM_USER + 12, 1, 0); }).join();
  EXPECT_FALSE(late);
  HWND reused = MakeTop();  // the slot again, under another handle
  std::thread([&] { late = PostMessage(h, WM_USER + 12, 2, 0); }).join();
  EXPECT_FALSE(late);
  DestroyWindow(reused);
}

TEST_F(WinMessages, SendFromAnotherThreadTimesOutWhenTheUiThreadDoesNotAnswer) {
  HWND h = MakeTop();
  BOOL ok = TRUE;
  // Neither a real answer (2) nor the 0 expected after a timeout, so the check shows that the
  // failed call resets the result.
  LRESULT r = 99;
  std::thread worker([&] { ok = SendMessageTimeout(h, WM_USER + 7, 1, 0, 100, &r); });
  worker.join();  // the UI thread is blocked here on purpose
  EXPECT_FALSE(ok);
  EXPECT_EQ(r, 0);
  Pump();  // the abandoned request never runs: its arguments may be gone
  EXPECT_TRUE(LogOf(h, {WM_USER + 7}).empty());
  std::thread late([&] { ok = SendMessageTimeout(nullptr, WM_USER, 0, 0, 100, &r); });
  late.join();
  EXPECT_FALSE(ok);
}

TEST_F(WinMessages, StyleChangeGoesThroughChangingAndChanged) {
  HWND h = MakeTop();
  g_log.clear();
  SetWindowLong(h, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_BORDER));
  EXPECT_EQ(LogOf(h, {WM_STYLECHANGING, WM_STYLECHANGED}),
            (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
  // The new style changes the client area only when the frame is calculated again, which
  // SWP_FRAMECHANGED asks for. The other flags make the zeros for position and size ignored.
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  RECT c;
  GetClientRect(h, &c);
  EXPECT_EQ(c.right, 198);  // one-pixel border on each side now
}

TEST_F(WinMessages, SetWindowPosReportsSizeAndMoveOnlyWhenTheyChange) {
  HWND h = MakeTop();
  g_log.clear();
  SetWindowPos(h, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(LogOf(h, {WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_MOVE}));
  g_log.clear();
  SetWindowPos(h, nullptr, 0, 0, 50, 60, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(LogOf(h, {WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_SIZE}));
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  // Edges, not sizes: 10 + 50 gives 60 and 20 + 60 gives 80, so the earlier move survived the
  // resize.
  EXPECT_EQ(r.right, 60);
  EXPECT_EQ(r.bottom, 80);
  WINDOWPLACEMENT wp;
  ASSERT_TRUE(GetWindowPlacement(h, &wp));
  EXPECT_EQ(wp.rcNormalPosition.right, 60);
}

TEST_F(WinMessages, ModalLoopDisablesTheOwnerUntilEnded) {
  HWND owner = MakeTop(WS_POPUP | WS_VISIBLE);
  HWND dlg = CreateWindowEx(0, "LoggingWindow", "dlg", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, owner,
                            nullptr, nullptr, nullptr);
  bool ownerWasDisabled = false;
  // Must be set before RunModalLoop, which returns only once the loop has ended. The owner's state
  // is read inside the loop, the only time it is disabled, and the 17 passed to EndModalLoop
  // becomes the loop's result.
  OnModalLoop([&](HWND h) {
    ownerWasDisabled = !IsWindowEnabled(owner);
    PostMessage(h, WM_USER + 3, 0, 0);
    rx::ui::win::EndModalLoop(h, 17);
  });
  EXPECT_EQ(rx::ui::win::RunModalLoop(dlg), 17);
  EXPECT_TRUE(ownerWasDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(guard().loopsStarted(), 1);
}

TEST_F(WinMessages, AModalLoopNobodyEndsFailsThroughTheWatchdog) {
  HWND dlg = MakeTop(WS_POPUP | WS_VISIBLE);
  // No handler is given, so nothing ends the loop except the short watchdog, and RunModalLoop
  // reports -1.
  ModalGuard shortGuard({}, 100);
  EXPECT_EQ(rx::ui::win::RunModalLoop(dlg), -1);
  EXPECT_EQ(shortGuard.watchdogFired(), 1);
}

}  // namespace
