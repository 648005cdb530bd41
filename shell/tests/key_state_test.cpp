// The keyboard layer in front of the message loop: a held space bar plays
// or stops once while a tool window holds the keyboard, clicks are counted,
// and the idle test keeps timer ticks and private messages from ending an
// idle phase.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/playback/mouse_scrub.h"
#include "engine/playback/play_speed.h"
#include "guikit/skin/multi_tap.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "io/sctrl/sctrl_frame.h"
#include "shell/app/key_state.h"
#include "shell/services/option_table.h"
#include "engine/core/runtime.h"
#include "platform/testing/scratch_folder.h"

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
    h.postRackCommand = [this](int id) { posted_.push_back(id); };
    h.commandForKey = [this](int key, bool alt) {
      const auto it = bound_.find({key, alt});
      return it != bound_.end() ? it->second : 0u;
    };
    h.openMenuBarByKey = [this](char letter) {
      opened_.push_back(letter);
      return letter == 'E';
    };
    h.mdiClient = [this] { return client_; };
    h.rackWindow = [this] { return rackWindow_; };
    h.inlineEditOpen = [this] { return inlineEdit_; };
    h.endPendingMouseMode = [this] { ++pendingEnded_; };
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
  std::map<std::pair<int, bool>, unsigned> bound_;
  std::vector<char> opened_;
  HWND client_ = nullptr, rackWindow_ = nullptr;
  bool inlineEdit_ = false;
  int pendingEnded_ = 0;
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
  // The commands whose keys reach the rack while it has the focus: these
  // forty and no other id between, so each id's neighbours stay out.
  const std::set<int> passing = {
      32772, 32774, 32775, 32782, 32783, 32784, 32785, 32796, 32884, 32885, 32947, 32976, 32977, 32978,
      32979, 33013, 33037, 33067, 33068, 33145, 33146, 33147, 33148, 33150, 33152, 33160, 33181, 33182,
      33275, 33302, 33562, 33578, 33590, 33655, 33673, 33758, 33948, 57603, 57604, 57670};
  for (int id = 32700; id <= 57700; ++id) {
    if (IsPassThroughCommand(id) != (passing.count(id) != 0 ? TRUE : FALSE)) ADD_FAILURE() << id;
  }
  EXPECT_FALSE(IsPassThroughCommand(0));
  EXPECT_FALSE(IsEditWindow(nullptr));
}

// Letters are 65..90 and 97..122, digits 48..57 and the number block's
// 96..105: each end and one beyond it.
TEST(KeyClasses, LettersAndDigitsAtTheEndsOfTheirRanges) {
  const struct Case {
    int code;
    bool letter, digit;
  } cases[] = {{47, false, false}, {48, false, true},  {57, false, true},  {58, false, false},
               {64, false, false}, {65, true, false},  {90, true, false},  {91, false, false},
               {95, false, false}, {96, false, true},  {97, true, true},   {105, true, true},  {106, true, false},
               {122, true, false}, {123, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsLetterKey(c.code) != FALSE, c.letter) << c.code;
    EXPECT_EQ(IsDigitKey(c.code) != FALSE, c.digit) << c.code;
  }
}

// Each of the three edit classes is an edit, whatever the case of its
// name; a window of another class is not.
TEST_F(KeyStateTest, EveryEditClassIsAnEdit) {
  const struct Case {
    const char* registered;
    bool edit;
  } cases[] = {{"rxtest.Plain", false}, {"RichEdit", true}, {"MIXEREDIT", true}, {"Edit", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.registered);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = c.registered;
    const bool made = RegisterClass(&wc) != 0;  // the standard edit's class is there already
    HWND w = CreateWindow(c.registered, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(IsEditWindow(w) != FALSE, c.edit);
    DestroyWindow(w);
    if (made) (void)UnregisterClass(c.registered, nullptr);
  }
}

// Tap sequences: the sequence key tapped, then a key, within 1500 ms of the
// first tap; Shift, Ctrl, Alt in turn, then a key; slow taps start again;
// option 0 switches sequences off.
TEST(MultiTap, SequencesGiveTheirCodes) {
  struct Step {
    UINT message;
    int key;
    uint32_t time;
  };
  struct Case {
    const char* name;
    int tapKey;
    std::vector<Step> steps;
    uint32_t code;  // of the last step
  };
  const Case cases[] = {
      {"Ctrl twice, M", 17,
       {{WM_KEYDOWN, VK_CONTROL, 100}, {WM_KEYUP, VK_CONTROL, 150}, {WM_KEYDOWN, VK_CONTROL, 300},
        {WM_KEYUP, VK_CONTROL, 350}, {WM_KEYDOWN, 'M', 500}},
       0x2000004D},
      {"Ctrl three times, I", 17,
       {{WM_KEYDOWN, VK_CONTROL, 100}, {WM_KEYUP, VK_CONTROL, 150}, {WM_KEYDOWN, VK_CONTROL, 300},
        {WM_KEYUP, VK_CONTROL, 350}, {WM_KEYDOWN, VK_CONTROL, 500}, {WM_KEYUP, VK_CONTROL, 550},
        {WM_KEYDOWN, 'I', 700}},
       0x30000049},
      {"Shift, Ctrl, Alt, M", 17,
       {{WM_KEYDOWN, VK_SHIFT, 100}, {WM_KEYUP, VK_SHIFT, 150}, {WM_KEYDOWN, VK_CONTROL, 200},
        {WM_KEYUP, VK_CONTROL, 250}, {WM_SYSKEYDOWN, VK_MENU, 300}, {WM_KEYDOWN, 'M', 400}},
       0x0800004D},
      {"second tap too late", 17,
       {{WM_KEYDOWN, VK_CONTROL, 100}, {WM_KEYUP, VK_CONTROL, 150}, {WM_KEYDOWN, VK_CONTROL, 2000},
        {WM_KEYUP, VK_CONTROL, 2050}, {WM_KEYDOWN, 'M', 2100}},
       0x1000004D},
      {"key too late", 17,
       {{WM_KEYDOWN, VK_CONTROL, 100}, {WM_KEYUP, VK_CONTROL, 150}, {WM_KEYDOWN, 'M', 1700}}, 0},
      {"a plain key", 17, {{WM_KEYDOWN, 'M', 100}}, 0},
      {"sequences off", 0,
       {{WM_KEYDOWN, VK_CONTROL, 100}, {WM_KEYUP, VK_CONTROL, 150}, {WM_KEYDOWN, 'M', 200}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MultiTapState st;
    st.tapKey = c.tapKey;
    uint32_t code = 0;
    for (const Step& s : c.steps) code = TranslateMultiTapKey(s.message, s.key, 1, &st, s.time);
    EXPECT_EQ(code, c.code);
  }
}

// Through the filter: three taps of Ctrl and I open the memory overview (a
// key-down seen twice counts once); Alt and a menu bar's letter opens that
// menu, other letters go on; in tool mode a key bound to a pass-through
// command reaches the frame (the rack's through the MDI client); typing into
// the view's inline edit fires no shortcut but Enter and Escape.
TEST_F(KeyStateTest, SequencesMenusToolModeAndTheInlineEdit) {
  const int savedTap = GetOptionValue(91);
  ReadOptionTable(rx::ScratchFolder() + "/rx-no-such-ini-" + std::to_string(::getpid()) + ".ini");
  ASSERT_EQ(GetOptionValue(91), 17);
  bool translate = true;
  for (DWORD t : {100u, 300u, 500u}) {
    MSG down = Key(WM_KEYDOWN, VK_CONTROL, false, t);
    MSG up = Key(WM_KEYUP, VK_CONTROL, false, t + 50);
    EXPECT_FALSE(FilterInputMessage(&down, &translate));
    MSG seenTwice = down;
    EXPECT_FALSE(FilterInputMessage(&seenTwice, &translate));
    EXPECT_FALSE(FilterInputMessage(&up, &translate));
  }
  MSG i = Key(WM_KEYDOWN, 'I', false, 700);
  EXPECT_TRUE(FilterInputMessage(&i, &translate));
  EXPECT_EQ(posted_, (std::vector<int>{kCmdMemoryOverview}));
  EXPECT_EQ(LastTapCode, kMemoryOverviewTaps);

  MSG altE = Key(WM_SYSKEYDOWN, 'E', false, 800);
  altE.lParam |= 0x20000000;  // Alt is down
  EXPECT_TRUE(FilterInputMessage(&altE, &translate));
  MSG altQ = Key(WM_SYSKEYDOWN, 'Q', false, 810);
  altQ.lParam |= 0x20000000;
  EXPECT_FALSE(FilterInputMessage(&altQ, &translate));
  EXPECT_EQ(opened_, (std::vector<char>{'E', 'Q'}));
  EXPECT_EQ(InputOrigin, kInputSystemKey);

  bound_[{'S', false}] = 57603;  // "Save project", a pass-through command
  bound_[{'D', false}] = 33333;
  rackWindow_ = reinterpret_cast<HWND>(0x1234);
  client_ = reinterpret_cast<HWND>(0x5678);
  {
    ModalGuard guard(kModalEffectRack);
    MSG save = Key(WM_KEYDOWN, 'S', false, 900);
    save.hwnd = rackWindow_;
    EXPECT_FALSE(FilterInputMessage(&save, &translate));
    EXPECT_TRUE(translate);
    EXPECT_EQ(save.hwnd, client_);
    MSG other = Key(WM_KEYDOWN, 'D', false, 910);
    other.hwnd = rackWindow_;
    EXPECT_FALSE(FilterInputMessage(&other, &translate));
    EXPECT_FALSE(translate);
    EXPECT_EQ(other.hwnd, rackWindow_);
  }
  rackWindow_ = client_ = nullptr;

  RegisterStandardControls();
  const HWND edit = ::CreateWindowEx(0, "Edit", "", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  inlineEdit_ = true;
  for (const auto& [key, shortcuts] : std::vector<std::pair<int, bool>>{{'S', false}, {'5', false},
                                                                          {VK_RETURN, true}, {VK_ESCAPE, true}}) {
    SCOPED_TRACE(key);
    MSG typed = Key(WM_KEYDOWN, key, false, 1000 + key);
    typed.hwnd = edit;
    translate = true;
    EXPECT_FALSE(FilterInputMessage(&typed, &translate));
    EXPECT_EQ(translate, shortcuts);
  }
  inlineEdit_ = false;
  MSG typed = Key(WM_KEYDOWN, 'S', false, 2000);
  typed.hwnd = edit;
  EXPECT_FALSE(FilterInputMessage(&typed, &translate));
  EXPECT_TRUE(translate) << "without an inline edit the edit control's keys are shortcuts";
  ::DestroyWindow(edit);
  (void)SetOptionValue(91, savedTap);
}

// Escape ends a mouse mode that waits for its click: the waiting flag goes
// and the view is told; no other key ends it, and Escape without one
// tells nobody.
TEST_F(KeyStateTest, EscapeEndsAPendingMouseMode) {
  const struct {
    int key;
    bool pending, pendingAfter;
    int ended;
  } cases[] = {{VK_ESCAPE, true, false, 1}, {VK_ESCAPE, false, false, 0}, {VK_RETURN, true, true, 0}, {'S', true, true, 0}};
  DWORD t = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << (c.pending ? " pending" : ""));
    SetRuntimeFlag(kRuntimePendingMouseMode, c.pending);
    pendingEnded_ = 0;
    bool translate = true;
    MSG down = Key(WM_KEYDOWN, c.key, false, t);
    MSG up = Key(WM_KEYUP, c.key, false, t + 50);
    t += 200;
    (void)FilterInputMessage(&down, &translate);
    (void)FilterInputMessage(&up, &translate);
    EXPECT_EQ((RuntimeFlags.load() & kRuntimePendingMouseMode) != 0, c.pendingAfter);
    EXPECT_EQ(pendingEnded_, c.ended);
  }
  SetRuntimeFlag(kRuntimePendingMouseMode, false);
}

// While a mouse scrub runs, the arrows steer it: left plays backwards, right
// forwards; releasing one while the other is held keeps going, releasing the
// last stops.
TEST_F(KeyStateTest, ArrowKeysSteerARunningScrub) {
  ResetMouseScrub();
  MSG left = Key(WM_KEYDOWN, VK_LEFT, false, 100);
  bool translate = true;
  (void)SetPlaySpeed(1.0);
  EXPECT_FALSE(FilterInputMessage(&left, &translate));
  EXPECT_DOUBLE_EQ(GetPlaySpeed(), 1.0) << "no scrub: the arrows do not steer";
  SetScrubActive(1);
  ASSERT_NE(GetMouseScrubState(0), nullptr);
  EXPECT_FALSE(FilterInputMessage(&left, &translate));
  EXPECT_DOUBLE_EQ(GetPlaySpeed(), -1.0);
  EXPECT_NE(GetMouseScrubState(0)->keyScrub.load(), 0);
  MSG right = Key(WM_KEYDOWN, VK_RIGHT, false, 200);
  EXPECT_FALSE(FilterInputMessage(&right, &translate));
  EXPECT_DOUBLE_EQ(GetPlaySpeed(), 1.0);
  MSG leftUp = Key(WM_KEYUP, VK_LEFT, false, 300);
  EXPECT_FALSE(FilterInputMessage(&leftUp, &translate));
  EXPECT_DOUBLE_EQ(GetPlaySpeed(), 1.0);
  MSG rightUp = Key(WM_KEYUP, VK_RIGHT, false, 400);
  EXPECT_FALSE(FilterInputMessage(&rightUp, &translate));
  EXPECT_DOUBLE_EQ(GetPlaySpeed(), 0.0);
  ResetMouseScrub();
  (void)SetPlaySpeed(1.0);
}


// Enter and Escape typed into a dialog that runs modally in front of the rack
// (a module's editor) are that dialog's own; posted to the rack they closed it,
// and the module that opened the dialog, while the dialog still ran.
class RackKeysWithAModalDialog : public rx::ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(rack_.CreateEx(0, nullptr, "rack", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(main_.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(dialog_.CreateEx(0, nullptr, "editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 100,
                                 rack_.GetSafeHwnd(), nullptr));
    ASSERT_TRUE(field_.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, dialog_.GetSafeHwnd(), nullptr));
    KeyLayerHooks h;
    h.rackWindowExists = [] { return true; };
    h.rackWindow = [this] { return rack_.GetSafeHwnd(); };
    h.postRackCommand = [this](int id) { posted_.push_back(id); };
    SetKeyLayerHooks(std::move(h));
    KeyRepeatState = 0;
  }
  void TearDown() override {
    SetKeyLayerHooks({});
    WindowTest::TearDown();
  }
  // Whether the filter took the key for the rack.
  bool Typed(int vk, HWND into) {
    bool translate = true;
    MSG m = Key(WM_KEYDOWN, vk, false, ++time_);
    m.hwnd = into;
    return FilterInputMessage(&m, &translate) != FALSE;
  }
  CWnd rack_, main_, dialog_, field_;
  std::vector<int> posted_;
  DWORD time_ = 100;
};

TEST_F(RackKeysWithAModalDialog, TheDialogKeepsItsKeysAndTheRestStillReachTheRack) {
  struct Case {
    const char* where;
    HWND window;
    bool toRack;
  };
  const Case cases[] = {
      {"the dialog's field", field_.GetSafeHwnd(), false},
      {"the dialog itself", dialog_.GetSafeHwnd(), false},
      {"the rack", rack_.GetSafeHwnd(), true},
      {"the main window", main_.GetSafeHwnd(), true},
  };
  std::vector<std::string> wrong;
  OnModalLoop([&](HWND running) {
    for (const Case& c : cases)
      for (int vk : {VK_ESCAPE, VK_RETURN}) {
        posted_.clear();
        const bool taken = Typed(vk, c.window);
        if (taken != c.toRack || posted_.size() != (c.toRack ? 1u : 0u))
          wrong.push_back(std::string(c.where) + (vk == VK_ESCAPE ? " Escape" : " Enter"));
      }
    rx::ui::win::EndModalLoop(running, 1);
  });
  rx::ui::win::RunModalLoop(dialog_.GetSafeHwnd());
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
  // Without a dialog running, the dialog's window is only another window.
  posted_.clear();
  EXPECT_TRUE(Typed(VK_ESCAPE, field_.GetSafeHwnd()));
  EXPECT_EQ(posted_, std::vector<int>{40854});
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A skinned window (the mixer console) takes its keys before the main
// frame's shortcuts: its designer's sequence Ctrl, Ctrl, M and its steps
// would otherwise be eaten by the arrangement's M and Page keys. It posts
// on what it does not handle.
TEST_F(KeyStateTest, AKeyForTheMixerConsoleIsNoShortcut) {
  InitSctrl("");
  const HWND console = ::CreateWindowEx(0, kSctrlClass, "Mixer", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                        nullptr);
  ASSERT_NE(console, nullptr);
  const HWND plain = ::CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr, nullptr, nullptr);
  // The edit the console opens over a value box.
  const HWND edit = ::CreateWindowEx(0, kSctrlEditClass, "0.00", WS_CHILD | WS_VISIBLE, 10, 10, 40, 16, console, nullptr,
                                     nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  const HWND plainEdit = ::CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 16, plain, nullptr, nullptr, nullptr);
  struct Case {
    const char* what;
    HWND target;
    UINT message;
    int key;
    bool shortcut;
  };
  const Case cases[] = {
      {"M down to the console", console, WM_KEYDOWN, 'M', false},
      {"M up to the console", console, WM_KEYUP, 'M', false},
      {"M down to another window", plain, WM_KEYDOWN, 'M', true},
      {"M down to no window", nullptr, WM_KEYDOWN, 'M', true},
      // A character typed into the console's edit is the edit's text, a
      // character bound as a shortcut ("-") too.
      {"- typed into the console's edit", edit, WM_CHAR, '-', false},
      {"- down in the console's edit", edit, WM_KEYDOWN, VK_OEM_MINUS, false},
      {"- typed into another window's edit", plainEdit, WM_CHAR, '-', true},
  };
  DWORD time = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MSG m = Key(c.message, c.key, false, time += 10);
    m.hwnd = c.target;
    bool translate = true;
    EXPECT_FALSE(FilterInputMessage(&m, &translate));
    EXPECT_EQ(translate, c.shortcut);
  }
  ::DestroyWindow(console);
  if (plain) ::DestroyWindow(plain);
  ExitSctrl();
}

}  // namespace
}  // namespace rx
