// The framework window: subclass chains, command and notification routing
// with reflection, and the PreTranslateMessage walk.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/cwnd.h"

namespace {

using namespace rx::ui::testing;

constexpr UINT kNotifyCode = 42;
// The number is handed out at run time, so this is const and not constexpr, and it is set during
// static initialisation before any test runs.
const UINT kSyncMessage = RegisterWindowMessage("TestSyncMessage");

// A child that answers its own notifications by reflection: its parent receives them and offers
// them back here first. The counters tell a test which side handled what.
class Control : public CWnd {
 public:
  int reflectedCommands = 0;
  int reflectedNotifies = 0;
  bool passOn = false;  // let the parent see the command too
  int keysSeen = 0;

 protected:
  // With the EX form of the reflection macro the return value decides the routing: TRUE ends it
  // here, FALSE lets the parent's own map entry run as well.
  BOOL OnChange() {
    ++reflectedCommands;
    return passOn ? FALSE : TRUE;
  }
  // The 7 differs from the 3 that Host gives, so the value returned by SendMessage shows which
  // handler answered.
  void OnNotifyReflect(NMHDR*, LRESULT* result) {
    ++reflectedNotifies;
    *result = 7;
  }
  void OnKeyDown(UINT, UINT, UINT) { ++keysSeen; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Control, CWnd)
ON_CONTROL_REFLECT_EX(0x300, OnChange)
ON_NOTIFY_REFLECT(kNotifyCode, OnNotifyReflect)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class Host : public CWnd {
 public:
  std::vector<UINT> commands;
  int changes = 0;
  int notifies = 0;
  int swallowedKeys = 0;
  LRESULT custom = 0;

  // Escape is taken before dispatch, so the window it was meant for gets no WM_KEYDOWN; other
  // messages go on to the base class.
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
      ++swallowedKeys;
      return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
  }

 protected:
  void OnRange(UINT id) { commands.push_back(id); }
  void OnChildChange() { ++changes; }
  void OnChildNotify(NMHDR*, LRESULT* result) {
    ++notifies;
    *result = 3;
  }
  // Returning the sum proves that both parameters arrived; the fixed and the registered message
  // share this handler.
  LRESULT OnCustom(WPARAM w, LPARAM l) {
    custom = static_cast<LRESULT>(w) + l;
    return custom;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Host, CWnd)
ON_COMMAND_RANGE(100, 109, OnRange)
ON_CONTROL(0x300, 200, OnChildChange)
ON_NOTIFY(kNotifyCode, 201, OnChildNotify)
ON_MESSAGE(WM_USER + 40, OnCustom)
ON_REGISTERED_MESSAGE(kSyncMessage, OnCustom)
END_MESSAGE_MAP()

class WinCWnd : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                               nullptr));
    // The host must exist first, as the parent. The id 200 is the one Host's ON_CONTROL entry
    // listens for.
    ASSERT_TRUE(control_.Create(nullptr, "", WS_VISIBLE, RECT{10, 10, 60, 30}, &host_, 200));
  }
  void TearDown() override {
    // Destroying the host takes its child control along, and both must go before the base fixture
    // is torn down.
    host_.DestroyWindow();
    WindowTest::TearDown();
  }
  Host host_;
  Control control_;
};

TEST_F(WinCWnd, CommandsRouteByIdRangeAndPlainMessagesByNumber) {
  // An lParam of 0 means that no control sent the command. The high word is then 0 for a menu and
  // 1 for an accelerator, and both reach the range handler, while 110 lies just past its end at
  // 109.
  host_.SendMessage(WM_COMMAND, MAKEWPARAM(104, 0), 0);  // a menu command
  host_.SendMessage(WM_COMMAND, MAKEWPARAM(110, 0), 0);  // outside the range
  host_.SendMessage(WM_COMMAND, MAKEWPARAM(100, 1), 0);  // an accelerator
  EXPECT_EQ(host_.commands, (std::vector<UINT>{104, 100}));
  EXPECT_EQ(host_.SendMessage(WM_USER + 40, 5, 6), 11);
  // Registered messages are numbered from 0xC000 up, clear of the WM_USER range, and their names
  // are compared without regard to case.
  EXPECT_GE(kSyncMessage, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("testsyncmessage"), kSyncMessage);
  EXPECT_NE(RegisterWindowMessage("OtherMessage"), kSyncMessage);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
  EXPECT_EQ(host_.SendMessage(kSyncMessage, 2, 3), 5);
}

TEST_F(WinCWnd, TheControlAnswersItsOwnNotificationsFirst) {
  const WPARAM change = MAKEWPARAM(200, 0x300);
  host_.SendMessage(WM_COMMAND, change, reinterpret_cast<LPARAM>(control_.m_hWnd));
  EXPECT_EQ(control_.reflectedCommands, 1);
  EXPECT_EQ(host_.changes, 0);
  // From here OnChange returns FALSE, so the second command counts in both windows: 2 in the
  // control, 1 in the host.
  control_.passOn = true;
  host_.SendMessage(WM_COMMAND, change, reinterpret_cast<LPARAM>(control_.m_hWnd));
  EXPECT_EQ(control_.reflectedCommands, 2);
  EXPECT_EQ(host_.changes, 1);

  NMHDR nm{control_.m_hWnd, 200, kNotifyCode};
  EXPECT_EQ(host_.SendMessage(WM_NOTIFY, 200, reinterpret_cast<LPARAM>(&nm)), 7);
  EXPECT_EQ(control_.reflectedNotifies, 1);
  // Without a sender window there is nothing to reflect to, so the host's ON_NOTIFY entry for 201
  // answers with 3.
  NMHDR other{nullptr, 201, kNotifyCode};
  EXPECT_EQ(host_.SendMessage(WM_NOTIFY, 201, reinterpret_cast<LPARAM>(&other)), 3);
  EXPECT_EQ(host_.notifies, 1);
}

TEST_F(WinCWnd, PreTranslateWalksFromTheTargetUpToItsTopLevelWindow) {
  // Both keys are aimed at the control. The host sees Escape only because the walk climbs to it;
  // had Escape also been dispatched, keysSeen would be 2.
  control_.SetFocus();
  Key(VK_ESCAPE);
  Key('K');
  EXPECT_EQ(host_.swallowedKeys, 1);
  EXPECT_EQ(control_.keysSeen, 1);
}

LRESULT g_lastSeenBySubclass = 0;
WNDPROC g_oldProc = nullptr;
// A plain procedure has no object to keep state in, hence the two globals. Every message is passed
// on, or the window would lose its normal handling.
LRESULT CountingSubclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 40) g_lastSeenBySubclass = static_cast<LRESULT>(w);
  return CallWindowProc(g_oldProc, h, m, w, l);
}

TEST_F(WinCWnd, ASubclassProcedureSeesMessagesBeforeTheMapAndChainsOn) {
  g_oldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(host_.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingSubclass)));
  ASSERT_NE(g_oldProc, nullptr);
  EXPECT_EQ(host_.SendMessage(WM_USER + 40, 9, 1), 10);  // the map still answers
  EXPECT_EQ(g_lastSeenBySubclass, 9);
  // The old procedure goes back in before TearDown destroys the host.
  SetWindowLongPtr(host_.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_oldProc));
}

TEST_F(WinCWnd, PlainWindowsGetTemporaryObjectsAndExistingOnesCanBeSubclassed) {
  HWND plain = CreateWindowEx(0, nullptr, "plain", WS_CHILD | WS_VISIBLE, 0, 50, 20, 20,
                              host_.m_hWnd, reinterpret_cast<HMENU>(300), nullptr, nullptr);
  ASSERT_TRUE(plain);
  // The permanent lookup finds only windows attached to a CWnd, while FromHandle makes a temporary
  // wrapper for any other.
  EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
  CWnd* temp = CWnd::FromHandle(plain);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(CWnd::FromHandle(plain), temp);  // the same object while the window lives
  EXPECT_EQ(temp->GetDlgCtrlID(), 300);

  Control late;
  ASSERT_TRUE(late.SubclassDlgItem(300, &host_));
  EXPECT_EQ(CWnd::FromHandlePermanent(plain), &late);
  late.SetFocus();
  Key('Q');
  EXPECT_EQ(late.keysSeen, 1);
  // Detaching leaves the window alive, so the second Q no longer reaches late. It also has to
  // happen before late leaves scope, because plain lives until its parent is destroyed in
  // TearDown.
  EXPECT_EQ(late.UnsubclassWindow(), plain);
  Key('Q');
  EXPECT_EQ(late.keysSeen, 1);
  EXPECT_TRUE(IsWindow(plain));
}

}  // namespace
