// The keyboard layer in front of the message loop: a held space bar plays
// or stops once while a tool window holds the keyboard, clicks are counted,
// and the idle test keeps timer ticks and private messages from ending an
// idle phase.
#include <gtest/gtest.h>

#include "platform/ui/win/messages.h"
#include "shell/app/key_state.h"
#include "shell/services/runtime.h"

namespace rx {
namespace {

MSG Key(UINT message, int vk, bool repeat, DWORD time) {
  MSG m;
  m.message = message;
  m.wParam = static_cast<WPARAM>(vk);
  m.lParam = repeat ? 0x40000001 : 1;
  m.time = time;
  return m;
}

class KeyStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeyLayerHooks h;
    h.toggleSpace = [this] { ++toggles_; };
    h.rackWindowExists = [this] { return rack_; };
    h.postCommand = [this](int id) { posted_.push_back(id); };
    SetKeyLayerHooks(std::move(h));
    KeyRepeatState = 0;
  }
  void TearDown() override { SetKeyLayerHooks({}); }
  // Space held for `repeats` auto-repeats, then released.
  void HoldSpace(int repeats, DWORD t, std::vector<int>* consumed) {
    bool translate = true;
    MSG down = Key(WM_KEYDOWN, VK_SPACE, false, t);
    consumed->push_back(FilterInputMessage(&down, &translate));
    for (int i = 0; i < repeats; ++i) {
      MSG again = Key(WM_KEYDOWN, VK_SPACE, true, t + 30 * (i + 1));
      consumed->push_back(FilterInputMessage(&again, &translate));
    }
    MSG up = Key(WM_KEYUP, VK_SPACE, false, t + 1000);
    consumed->push_back(FilterInputMessage(&up, &translate));
  }
  int toggles_ = 0;
  bool rack_ = false;
  std::vector<int> posted_;
};

TEST_F(KeyStateTest, AHeldSpaceBarTogglesOncePerPress) {
  struct Case {
    const char* name;
    int modal;
    bool rack;
    int toggles;
  };
  for (const Case& c : {Case{"effect rack modal", kModalEffectRack, false, 2}, Case{"tool window", kModalToolWindow, false, 2},
                        Case{"rack window open", 0, true, 2}, Case{"plain frame", 0, false, 0}}) {
    SCOPED_TRACE(c.name);
    toggles_ = 0;
    rack_ = c.rack;
    std::unique_ptr<ModalGuard> guard;
    if (c.modal != 0) guard = std::make_unique<ModalGuard>(c.modal);
    std::vector<int> consumed;
    HoldSpace(8, 100, &consumed);
    HoldSpace(3, 5000, &consumed);
    EXPECT_EQ(toggles_, c.toggles);
    const int first = c.toggles != 0 ? 1 : 0;
    // Only the first key-down of each press is consumed.
    EXPECT_EQ(consumed[0], first);
    EXPECT_EQ(consumed[1], 0);
    EXPECT_EQ(consumed[10], first);
    EXPECT_EQ(KeyIsDown, 0);
  }
}

TEST_F(KeyStateTest, ToolModeKeepsShortcutsFromTheFrameAndEnterGoesToTheRack) {
  bool translate = true;
  MSG s = Key(WM_KEYDOWN, 'S', false, 10);
  EXPECT_FALSE(FilterInputMessage(&s, &translate));
  EXPECT_TRUE(translate);
  {
    ModalGuard guard(kModalEffectRack);
    EXPECT_FALSE(FilterInputMessage(&s, &translate));
    EXPECT_FALSE(translate);
  }
  DisableAccelerators();
  EXPECT_FALSE(FilterInputMessage(&s, &translate));
  EXPECT_FALSE(translate);
  EnableAccelerators();
  rack_ = true;
  MSG enter = Key(WM_KEYDOWN, VK_RETURN, false, 20);
  MSG escape = Key(WM_KEYDOWN, VK_ESCAPE, false, 30);
  EXPECT_TRUE(FilterInputMessage(&enter, &translate));
  EXPECT_TRUE(FilterInputMessage(&escape, &translate));
  EXPECT_EQ(posted_, (std::vector<int>{40855, 40854}));
  EXPECT_EQ(InputOrigin, kInputKey);
}

TEST_F(KeyStateTest, ClicksAreCountedAndMarkTheMouseAsOrigin) {
  const uint64_t before = ClickCount;
  bool translate = true;
  for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}) {
    MSG msg;
    msg.message = m;
    EXPECT_FALSE(FilterInputMessage(&msg, &translate));
  }
  EXPECT_EQ(ClickCount, before + 2);
  EXPECT_EQ(InputOrigin, kInputMouse);
}

TEST(KeyTests, IdleMessagesAndKeyClasses) {
  for (UINT m : {WM_PAINT, WM_SETCURSOR, WM_NCHITTEST, WM_TIMER, 955u, 956u, 957u, 960u, 963u, WM_USER, 5173u}) {
    MSG msg;
    msg.message = m;
    EXPECT_FALSE(MayEndIdle(&msg)) << m;
  }
  for (UINT m : {WM_KEYDOWN, WM_LBUTTONDOWN, 958u}) {
    MSG msg;
    msg.message = m;
    EXPECT_TRUE(MayEndIdle(&msg)) << m;
  }
  for (int k : {48, 57, 96, 105, 43, 44, 45, 46, 58, 107, 109, 187, 189}) EXPECT_TRUE(IsNumericEditKey(k)) << k;
  for (int k : {47, 59, 65, 106, 108, 188}) EXPECT_FALSE(IsNumericEditKey(k)) << k;
  EXPECT_TRUE(IsLetterKey('a'));
  EXPECT_FALSE(IsLetterKey('['));
  for (int id : {32772, 33590, 57604, 57670}) EXPECT_TRUE(IsPassThroughCommand(id)) << id;
  for (int id : {32773, 57648, 0}) EXPECT_FALSE(IsPassThroughCommand(id)) << id;
  EXPECT_FALSE(IsEditWindow(nullptr));
}

}  // namespace
}  // namespace rx
