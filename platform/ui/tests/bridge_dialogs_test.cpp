/*
 * Exercises the bridge through which program code asks the user questions, in two ways. Most of
 * the early tests install an answerer, which replies to a DialogQuestion with no window opening,
 * so what the bridge asked can be compared field by field. The later ones leave the answerer
 * empty, let a real dialog open, and drive it from a hook that runs inside its modal loop.
 * Answerer, main window poster, modal loop hook, installed bridge and key state are set through
 * free functions and outlive a test, so whatever a test sets has to be put back.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "bridge_test_util.h"
#include "platform/testing/realtime_scope.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/filedialog.h"
#include "platform/ui/dlg/msgbox.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/window_internal.h"

namespace rx::ui {
namespace {

using rx::platform::FileDialogRequest;
using rx::platform::RequesterRequest;
using testutil::PumpUntil;
using testutil::WhenModalShown;

// Every test starts without answerer or main window; windows that are really
// shown close themselves after a while so that a broken test fails instead
// of hanging.
class BridgeDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDialogAnswerer({});
    SetMainWindowPoster({});
    setenv("RX_DIALOG_TIMEOUT_MS", "10000", 1);
  }
  // The hook removes itself only when a dialog runs, so a test whose dialog did not open would
  // leave it behind with references to locals that are gone. The answerer set by Answer() captures
  // the fixture and must be cleared before the fixture is destroyed.
  void TearDown() override {
    rx::ui::win::SetModalLoopHook({});
    SetDialogAnswerer({});
    SetMainWindowPoster({});
    unsetenv("RX_DIALOG_TIMEOUT_MS");
  }

  // Records the questions and answers them from a fixed reply.
  void Answer(std::function<std::optional<int>(const DialogQuestion&)> reply) {
    SetDialogAnswerer([this, reply](const DialogQuestion& q) {
      // The lock is held while reply runs, so a reply must not call Asked(): the mutex is not
      // recursive and the thread would block on itself.
      std::lock_guard lock(mutex_);
      asked_.push_back(q);
      return reply(q);
    });
  }
  // Hands out a copy made under the lock, because the answerer may have run on a worker thread.
  std::vector<DialogQuestion> Asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

  QtUserBridge bridge_;
  // Guards asked_, which is written on whichever thread the answerer is called.
  std::mutex mutex_;
  std::vector<DialogQuestion> asked_;
};

TEST_F(BridgeDialogs, MessageBoxAsksTheAnswererWithFlagsAndButtonCaptions) {
  Answer([](const DialogQuestion&) { return IDNO; });
  EXPECT_EQ(bridge_.MessageBox("Save changes?", "restorix", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  const auto asked = Asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, DialogQuestion::Kind::kMessageBox);
  EXPECT_EQ(asked[0].text, "Save changes?");
  EXPECT_EQ(asked[0].title, "restorix");
  EXPECT_EQ(asked[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(asked[0].captions, (std::vector<std::string>{"&Yes", "&No", "Cancel"}));

  // No answer: the box counts as not shown.
  Answer([](const DialogQuestion&) { return std::nullopt; });
  // No button has the id 0, so a caller can tell this result from a click.
  EXPECT_EQ(bridge_.MessageBox("x", "", MB_OK), 0);
}

TEST_F(BridgeDialogs, RequestersPassShowAgainOnlyWhenTheBoxIsShown) {
  // answer is what the answerer returns, a zero-based caption index; expectedResult is what the
  // caller gets. With 4 buttons the valid indexes are 0 to 3, so an answer of 4 comes back as -1.
  struct Case {
    int buttons;
    uint32_t flags;
    bool showAgainBox;
    int answer;
    bool answererTicks;
    int expectedResult;
    bool expectedChecked;
  };
  const Case cases[] = {
      {2, 0x1, false, 1, true, 1, true},    // flag 0x1 shows the box
      {2, 0, true, 0, true, 0, true},       // so does the request's own field
      {2, 0, false, 0, true, 0, false},     // no box: a tick cannot reach back
      {3, 0, false, 2, false, 2, false},
      {4, 0x1, false, 3, false, 3, false},  // box shown, left unticked
      {4, 0, false, 4, false, -1, false},   // an answer beyond the buttons
      {5, 0, false, 0, false, -1, false},   // unsupported button count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.buttons << " buttons, flags " << c.flags);
    asked_.clear();
    Answer([&c](const DialogQuestion& q) {
      // The question arrives as a const reference, yet this field can be written: it is the way
      // the tick travels back along with the returned index.
      q.showAgainChecked = c.answererTicks;
      return c.answer;
    });
    RequesterRequest request;
    request.buttons = c.buttons;
    request.text = "Replace the file?";
    request.captions = {"A", "B", "C", "D"};
    // Keeps one caption per button, so that the captions asked can be compared with the request as
    // a whole: 2 buttons leave {"A", "B"}. With 5 buttons the list stays at its four entries.
    request.captions.resize(c.buttons < 4 ? c.buttons : 4);
    request.flags = c.flags;
    request.showAgainBox = c.showAgainBox;
    // Starting from true makes the rows that expect false meaningful: the bridge has to write the
    // field even when it returns -1 or shows no box.
    request.showAgainChecked = true;  // must be overwritten
    EXPECT_EQ(bridge_.Requester(request), c.expectedResult);
    EXPECT_EQ(request.showAgainChecked, c.expectedChecked);
    // The unsupported count of 5 is left out here. The row with 4 buttons and answer 4 is
    // included: its question is asked once, and the -1 comes from judging the answer afterwards.
    if (c.buttons >= 2 && c.buttons <= 4) {
      const auto asked = Asked();
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].kind, DialogQuestion::Kind::kRequester);
      EXPECT_EQ(asked[0].captions, request.captions);
      EXPECT_EQ(asked[0].showAgainBox, c.showAgainBox || (c.flags & 1) != 0);
    }
  }
}

TEST_F(BridgeDialogs, FileDialogTakesTheAnswerersPaths) {
  Answer([](const DialogQuestion& q) {
    // Two paths are offered to both dialogs below, so a difference in the results comes from the
    // request and not from the reply.
    q.paths = {"/data/a.wav", "/data/b.wav"};
    return 1;
  });
  FileDialogRequest open;
  open.title = "Open";
  open.filter = "Wave|*.wav||";
  open.initialFolder = "C:\\audio";
  open.multiSelect = true;
  EXPECT_TRUE(bridge_.FileDialog(open));
  EXPECT_EQ(open.paths, (std::vector<std::string>{"/data/a.wav", "/data/b.wav"}));

  // A single-choice dialog keeps one path.
  FileDialogRequest save;
  save.save = true;
  save.multiSelect = true;  // a save dialog never chooses several
  EXPECT_TRUE(bridge_.FileDialog(save));
  EXPECT_EQ(save.paths, (std::vector<std::string>{"/data/a.wav"}));

  const auto asked = Asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, DialogQuestion::Kind::kFileOpen);
  EXPECT_EQ(asked[0].text, "Open");
  EXPECT_EQ(asked[0].filter, "Wave|*.wav||");
  EXPECT_EQ(asked[0].initialFolder, "C:\\audio");
  EXPECT_TRUE(asked[0].multiSelect);
  EXPECT_EQ(asked[1].kind, DialogQuestion::Kind::kFileSave);
  EXPECT_FALSE(asked[1].multiSelect);

  // Cancel, whether said by 0 or by no paths.
  Answer([](const DialogQuestion& q) {
    // A path is supplied together with the 0 to show that the answer decides: the path must not
    // reach the request.
    q.paths = {"/x"};
    return 0;
  });
  FileDialogRequest cancelled;
  EXPECT_FALSE(bridge_.FileDialog(cancelled));
  EXPECT_TRUE(cancelled.paths.empty());
  Answer([](const DialogQuestion&) { return 1; });
  EXPECT_FALSE(bridge_.FileDialog(cancelled));
}

TEST_F(BridgeDialogs, WorkerThreadsAreAnsweredWithoutTheEventLoop) {
  Answer([](const DialogQuestion&) { return IDRETRY; });
  int result = 0;
  // join() blocks the user-interface thread, so no event is processed during the call. IDRETRY can
  // arrive only if the answerer is called without help from that thread.
  std::thread([&] { result = bridge_.MessageBox("Disk full", "", MB_RETRYCANCEL); }).join();
  EXPECT_EQ(result, IDRETRY);
}

TEST_F(BridgeDialogs, MainWindowOnlyWhileAPosterIsRegistered) {
  EXPECT_FALSE(bridge_.HasMainWindow());
  EXPECT_FALSE(bridge_.PostToMainWindow(1145, 0x30, 0));
  std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> posted;
  SetMainWindowPoster([&](uint32_t m, uintptr_t w, intptr_t l) {
    posted.emplace_back(m, w, l);
    return true;
  });
  EXPECT_TRUE(bridge_.HasMainWindow());
  // The negative last argument checks that the sign survives the trip; the comparison below
  // expects -5 unchanged.
  EXPECT_TRUE(bridge_.PostToMainWindow(1145, 0x30, -5));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], std::make_tuple(1145u, uintptr_t{0x30}, intptr_t{-5}));
  // A window that refuses the message is reported as such.
  SetMainWindowPoster([](uint32_t, uintptr_t, intptr_t) { return false; });
  EXPECT_FALSE(bridge_.PostToMainWindow(1144, 0, 0));
  SetMainWindowPoster({});
  EXPECT_FALSE(bridge_.HasMainWindow());
}

// The refill posts its news to the main window from a thread that may not
// wait: through the bridge and the window layer that post takes no lock and
// allocates nothing, and it reaches the window.
TEST_F(BridgeDialogs, AThreadPostsToTheMainWindowWithoutALockOrAnAllocation) {
  // The window procedure is a lambda converted to a plain function pointer and cannot capture, so
  // it needs a static to write to. Being static, the list also survives a repeated run of the test
  // and is cleared first.
  static std::vector<WPARAM> received;
  received.clear();
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER + 20) received.push_back(w);
    return DefWindowProc(h, m, w, l);
  };
  wc.lpszClassName = "BridgePostTarget";
  RegisterClass(&wc);
  HWND frame = CreateWindowEx(0, "BridgePostTarget", "frame", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_TRUE(IsWindow(frame));
  SetMainWindowPoster([frame](uint32_t m, uintptr_t w, intptr_t l) { return ::PostMessage(frame, m, w, l) != FALSE; });
  // Starting values that fail the checks below, should the worker not reach the point where it
  // stores the real counts.
  uint64_t locks = 99, allocations = 99;
  bool posted = true;
  std::thread worker([&] {
    posted = bridge_.PostToMainWindow(WM_USER + 20, 1, 0);  // the thread's own set-up
    rx::testing::RealtimeScope rt;
    // The call stands before "&& posted", so a failed post does not stop the later ones, while one
    // failure still leaves posted false.
    for (WPARAM i = 2; i <= 20; ++i) posted = bridge_.PostToMainWindow(WM_USER + 20, i, 0) && posted;
    locks = rt.MutexLocks();
    allocations = rt.Allocations();
  });
  // The worker is joined before anything is pumped, so its posts have to finish while the window's
  // thread is not handling messages.
  worker.join();
  EXPECT_TRUE(posted);
  EXPECT_EQ(locks, 0u);
  EXPECT_EQ(allocations, 0u);
  // One post before the measured scope and 19 within it (2 to 20) make 20. Comparing the whole
  // list then also proves the order and that none came twice.
  EXPECT_TRUE(PumpUntil([] { return received.size() >= 20; }));
  std::vector<WPARAM> expected;
  for (WPARAM i = 1; i <= 20; ++i) expected.push_back(i);
  EXPECT_EQ(received, expected);
  // The poster holds the window handle, so it goes before the window does.
  SetMainWindowPoster({});
  DestroyWindow(frame);
}

// A dialog procedure has no context of its own here, so the test passes its list through this
// pointer. It is null outside that test, and RecordCommands then records nothing.
std::vector<UINT>* g_commands = nullptr;
INT_PTR RecordCommands(HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && g_commands) g_commands->push_back(LOWORD(wParam));
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// Command messages that wait when a question opens are dispatched, except
// the dropped one; other messages stay queued.
TEST_F(BridgeDialogs, PendingCommandsAreDispatchedExceptTheDroppedOne) {
  std::vector<UINT> commands;
  g_commands = &commands;
  rx::ui::dlg::DialogTemplate t;
  t.style = WS_POPUP;
  t.cx = 50;
  t.cy = 20;
  HWND dlg = CreateDialogIndirectParam(nullptr, &t, nullptr, &RecordCommands, 0);
  ASSERT_NE(dlg, nullptr);
  // Queues the ids 101, IDCANCEL and 7 in that order. With IDCANCEL dropped, 101 and 7 must
  // arrive, still in order.
  for (WORD id : {WORD{101}, WORD{IDCANCEL}, WORD{7}}) ASSERT_TRUE(PostMessage(dlg, WM_COMMAND, MAKEWPARAM(id, 0), 0));
  ASSERT_TRUE(PostMessage(dlg, WM_USER + 9, 0, 0));
  bridge_.DispatchPendingCommands(IDCANCEL);
  EXPECT_EQ(commands, (std::vector<UINT>{101, 7}));
  MSG m;
  // The dropped command must be gone from the queue as well; left there, it would be handled by
  // the next message loop.
  EXPECT_FALSE(PeekMessage(&m, dlg, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
  EXPECT_TRUE(PeekMessage(&m, dlg, WM_USER + 9, WM_USER + 9, PM_REMOVE));
  // Cleared before the window is destroyed, since the pointer refers to a local vector.
  g_commands = nullptr;
  DestroyWindow(dlg);
}

TEST_F(BridgeDialogs, InstalledBridgeAnswersThroughGetUserBridge) {
  InstallQtUserBridge();
  rx::platform::UserBridge& installed = rx::platform::GetUserBridge();
  // The cast shows that the installed object is the Qt bridge and not some default one.
  EXPECT_NE(dynamic_cast<QtUserBridge*>(rx::platform::InstalledUserBridge()), nullptr);
  // The installed bridge is a different object from bridge_, yet this reply reaches it: the
  // answerer is shared, not held per bridge.
  Answer([](const DialogQuestion&) { return IDOK; });
  EXPECT_EQ(installed.MessageBox("Done", "", MB_OK), IDOK);
  EXPECT_TRUE(installed.IsUiThread());
  rx::platform::SetUserBridge(nullptr);
}

// A wait for a key's release through the installed bridge lets the window
// events in, which is where the release comes from, and gives up at its
// limit when the key stays down.
TEST_F(BridgeDialogs, AWaitForAKeysReleaseLetsTheReleaseInAndStopsAtItsLimit) {
  InstallQtUserBridge();
  rx::platform::UserBridge& installed = rx::platform::GetUserBridge();
  rx::ui::win::SetKeyDown(VK_ESCAPE, true);
  bool released = false;
  // The timer fires only if events are processed during the wait. A wait that merely slept would
  // run to its limit and return with released still false.
  QTimer::singleShot(30, [&] {
    released = true;
    rx::ui::win::SetKeyDown(VK_ESCAPE, false);
  });
  installed.WaitKeyReleased(VK_ESCAPE, 5000);
  EXPECT_TRUE(released) << "returned while the key was down";
  EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE) & 0x8000, 0);
  rx::ui::win::SetKeyDown(VK_ESCAPE, true);
  // No timer is pending now, so only the 50 ms limit can end this wait, and the key must still
  // read as down afterwards.
  installed.WaitKeyReleased(VK_ESCAPE, 50);  // never released: back after the limit
  EXPECT_NE(GetAsyncKeyState(VK_ESCAPE) & 0x8000, 0);
  rx::ui::win::SetKeyDown(VK_ESCAPE, false);
  rx::platform::SetUserBridge(nullptr);
}

// The windows themselves (the layer's own dialogs), answered by pressing
// their buttons once their modal loop runs.

void WhenBoxShown(std::function<void(HWND)> action) {
  // Must be called before the bridge call, which does not return until the dialog closes. The hook
  // serves one dialog: it is removed before action runs, so a dialog opened later does not trigger
  // it again.
  rx::ui::win::SetModalLoopHook([action](HWND h) {
    rx::ui::win::SetModalLoopHook({});
    action(h);
  });
}

// A failed assertion leaves only this function, not the test. The dialog then stays open until the
// watchdog time closes it.
void Press(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  ASSERT_NE(button, nullptr) << "button " << id;
  SendMessage(button, BM_CLICK, 0, 0);
}

TEST_F(BridgeDialogs, MessageBoxWindowShowsTheFlagsButtonsAndReturnsTheClickedId) {
  std::string shownText;
  std::vector<int> ids;
  bool hasIcon = false;
  WhenBoxShown([&](HWND box) {
    shownText = GetDlgItemString(box, rx::ui::dlg::kMessageTextId);
    hasIcon = GetDlgItem(box, rx::ui::dlg::kMessageIconId) != nullptr;
    // The ids are collected in the order of this list, not in screen order, which is why the
    // expected result starts with IDCANCEL.
    for (int id : {IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY, IDIGNORE}) {
      if (GetDlgItem(box, id) != nullptr) ids.push_back(id);
    }
    // The low four bits of a button's style hold its type. MB_DEFBUTTON2 picks the second of Yes,
    // No, Cancel, so No must be the default button and also have the focus.
    EXPECT_EQ(GetWindowLong(GetDlgItem(box, IDNO), GWL_STYLE) & 0xF, static_cast<LONG>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(GetFocus(), GetDlgItem(box, IDNO));
    Press(box, IDNO);
  });
  // Markup and ampersands in a message are shown as they are.
  EXPECT_EQ(bridge_.MessageBox("<b>a&b.wav</b> exists", "", MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2),
            IDNO);
  EXPECT_EQ(shownText, "<b>a&b.wav</b> exists");
  EXPECT_EQ(ids, (std::vector<int>{IDCANCEL, IDYES, IDNO}));
  EXPECT_TRUE(hasIcon);
}

TEST_F(BridgeDialogs, MessageBoxAskedByAWorkerOpensOnTheUiThread) {
  bool shownOnUi = false;
  WhenBoxShown([&](HWND box) {
    shownOnUi = QThread::currentThread() == qApp->thread();
    Press(box, IDRETRY);
  });
  std::atomic<int> result{-1};
  std::thread worker([&] { result = bridge_.MessageBox("Device busy", "", MB_RETRYCANCEL); });
  // The worker waits inside MessageBox until this thread opens the box, so events must be pumped
  // before the join. The -1 in result means that no answer has come yet.
  ASSERT_TRUE(PumpUntil([&] { return result.load() != -1; }));
  worker.join();
  EXPECT_EQ(result.load(), IDRETRY);
  EXPECT_TRUE(shownOnUi);
}

TEST_F(BridgeDialogs, UnansweredWindowClosesAfterTheWatchdogTime) {
  setenv("RX_DIALOG_TIMEOUT_MS", "30", 1);
  // Closing a yes/no box declines it; closing a requester cancels it.
  EXPECT_EQ(bridge_.MessageBox("Delete?", "", MB_YESNO), IDNO);
  RequesterRequest request;
  request.buttons = 4;
  request.captions = {"OK", "Ignore", "Skip", "Cancel"};
  // 3 is the index of "Cancel", the last of the four captions.
  EXPECT_EQ(bridge_.Requester(request), 3);
  FileDialogRequest open;
  open.filter = "Wave|*.wav||";
  EXPECT_FALSE(bridge_.FileDialog(open));
}

TEST_F(BridgeDialogs, WorkerIsReleasedWhenTheUiThreadNeverOpensTheDialog) {
  // The user-interface thread is busy (it does not pump) for longer than the
  // watchdog: the worker gets "not shown" and the dialog never opens later.
  setenv("RX_DIALOG_TIMEOUT_MS", "30", 1);
  int result = -2;
  // Joining without pumping is what keeps the user-interface thread busy here; the call can return
  // only by giving up. The -2 set before shows that 0 was really returned.
  std::thread([&] { result = bridge_.MessageBox("Late", "", MB_OK); }).join();
  EXPECT_EQ(result, 0);
  // Gives a request still waiting in the event queue the chance to run; it must not open a box
  // that nobody waits for any more.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(BridgeDialogs, ThreeButtonRequesterWindowPutsCancelRightAndReportsTheTick) {
  std::vector<std::string> order;
  WhenBoxShown([&](HWND dialog) {
    std::vector<std::pair<LONG, std::string>> buttons;
    for (int index = 0; index < 3; ++index) {
      HWND b = GetDlgItem(dialog, rx::ui::dlg::kRequesterButtonBase + index);
      ASSERT_NE(b, nullptr);
      RECT r{};
      GetWindowRect(b, &r);
      // Control ids follow the caption index, not the position on screen, so the left edge is
      // stored with each caption and sorting the pairs gives the visible order.
      buttons.emplace_back(r.left, GetDlgItemString(dialog, rx::ui::dlg::kRequesterButtonBase + index));
    }
    std::sort(buttons.begin(), buttons.end());
    for (const auto& b : buttons) order.push_back(b.second);
    EXPECT_EQ(GetDlgItemString(dialog, rx::ui::dlg::kShowAgainId), "Don't show this message again");
    // The tick has to be set before the press, which ends the dialog.
    CheckDlgButton(dialog, rx::ui::dlg::kShowAgainId, BST_CHECKED);
    // Presses "&Ignore", caption index 2, which sits in the middle. The expected result of 2 is
    // therefore the caption's index; counted by position it would be 1.
    Press(dialog, rx::ui::dlg::kRequesterButtonBase + 2);
  });
  RequesterRequest request;
  request.buttons = 3;
  request.text = "The file is in use.";
  request.captions = {"&OK", "&Cancel", "&Ignore"};
  request.flags = 0x1;
  EXPECT_EQ(bridge_.Requester(request), 2);
  EXPECT_TRUE(request.showAgainChecked);
  EXPECT_EQ(order, (std::vector<std::string>{"&OK", "&Ignore", "&Cancel"}));
}

TEST_F(BridgeDialogs, EscapeStillHeldFromBeforeDoesNotCancelATwoButtonRequester) {
  bool survivedRepeat = false;
  rx::ui::win::SetKeyDown(VK_ESCAPE, true);  // held since before the requester
  WhenBoxShown([&](HWND dialog) {
    // With the key already down, this counts as a repeat of the old press and must leave the
    // dialog open. Only after the release below does a fresh press cancel it, which returns index
    // 1, "&Cancel".
    rx::ui::testing::KeyDown(VK_ESCAPE);
    survivedRepeat = IsWindow(dialog) && IsWindowVisible(dialog);
    rx::ui::testing::KeyUp(VK_ESCAPE);
    rx::ui::testing::Key(VK_ESCAPE);
  });
  RequesterRequest request;
  request.buttons = 2;
  request.captions = {"&OK", "&Cancel"};
  request.showAgainBox = true;
  EXPECT_EQ(bridge_.Requester(request), 1);
  EXPECT_TRUE(survivedRepeat);
  EXPECT_FALSE(request.showAgainChecked);
  // The key state is shared by later tests, so no key may stay marked as held.
  rx::ui::win::ResetKeyState();
}

TEST_F(BridgeDialogs, FileDialogWindowIsTheLayersFileDialogAndReturnsTheChoice) {
  QStringList filters;
  std::string folder;
  std::string caption;
  WhenBoxShown([&](HWND dialog) {
    // The layer's dialog window hosts the file widget.
    rx::ui::win::WindowObj* w = rx::ui::win::Find(dialog);
    ASSERT_TRUE(w && w->widget);
    auto* files = w->widget->findChild<QFileDialog*>();
    ASSERT_NE(files, nullptr);
    filters = files->nameFilters();
    char buf[512] = {};
    // Asks the dialog for its folder by message, as a caller's own dialog hook would, rather than
    // reading it from the Qt widget.
    SendMessage(dialog, CDM_GETFOLDERPATH, sizeof buf, reinterpret_cast<LPARAM>(buf));
    folder = buf;
    char title[64] = {};
    GetWindowText(dialog, title, sizeof title);
    caption = title;
    // Only a bare name is set; the dialog has to join it to the initial folder, which gives the
    // full path expected below.
    SendMessage(dialog, CDM_RX_SETFILENAME, 0, reinterpret_cast<LPARAM>("take1.wav"));
    SendMessage(dialog, CDM_RX_PRESS, IDOK, 0);
  });
  const QString root = QDir::tempPath();
  FileDialogRequest save;
  save.save = true;
  save.title = "Save as";
  save.filter = "Wave files (*.wav)|*.wav|All files|*.*||";
  save.initialFolder = root.toStdString();
  ASSERT_TRUE(bridge_.FileDialog(save));
  ASSERT_EQ(save.paths.size(), 1u);
  EXPECT_EQ(save.paths[0], (root + "/take1.wav").toStdString());
  // The pattern already in the first name is not added a second time, and "*.*" turns into "*", so
  // that names without a dot match too.
  EXPECT_EQ(filters, (QStringList{"Wave files (*.wav)", "All files (*)"}));
  EXPECT_EQ(folder, root.toStdString());
  EXPECT_EQ(caption, "Save as");
}

}  // namespace
}  // namespace rx::ui
