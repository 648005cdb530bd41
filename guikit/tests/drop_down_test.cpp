/*
 * Drives a drop-down container on real windows and reads the result back from its panel. The
 * fixture makes an owner window with a button and binds both to the container. The tests then go
 * through the container's own calls for placement, flags, showing and commands, or send the panel
 * the messages a user's action would cause. Results come back as window rectangles, alpha values,
 * spied messages and the numbers a listener has collected. The last test fills the panel from a
 * layout file written to a temporary folder.
 */
#include "guikit/controls/drop_down.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "guikit/controls/unibutton.h"
#include "guikit/framework/beauty_dialog.h"
#include "guikit/tests/guikit_test_files.h"
#include "guikit/tests/timer_ticks.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Keeps the command values in order of arrival, so one comparison with a vector checks both which
// values came and how often.
class CommandListener : public CQV_DropDownContainerListener {
 public:
  std::vector<int> values;
  void OnDropDownCommand(CQV_Sender*, int value) override { values.push_back(value); }
};

// The owner is a borderless popup at 50,50 and the button its child at 50,20, which puts the
// button at 100,70 to 150,90 on the screen. The expected panel positions build on these numbers.
class DropDownTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(button_.CreateEx(0, "Button", "", WS_CHILD | WS_VISIBLE, 50, 20, 50, 20, owner_.GetSafeHwnd(),
                                 reinterpret_cast<HMENU>(77)));
    ASSERT_TRUE(container_.Init(&owner_, 0, TRUE));
    ASSERT_TRUE(container_.BindButton(&button_));
    // The placement test counts on this size of 80 by 40: with side 1 and gap 3 the panel ends at
    // b.right + 3 + 80 = b.right + 83.
    container_.GetContentWnd()->SetWindowPos(nullptr, 0, 0, 80, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  CWnd owner_;
  CWnd button_;
  CQV_DropDownContainer container_;
};

TEST_F(DropDownTest, PanelPlacesBesideTheButtonOnEachSide) {
  RECT b{};
  button_.GetWindowRect(&b);
  ASSERT_EQ(b.right - b.left, 50);
  // Side 1 is right of the button, 0 left, 2 above, and 4 and 8 below it. Side 4 lines up the left
  // edges and side 8 the right ones: with the button at 100,70 to 150,90, side 8 and gap 1 give
  // 70,91 to 150,131.
  struct Case {
    int side, gap;
    RECT want;
  } cases[] = {
      {1, 3, RECT{b.right + 3, b.top, b.right + 83, b.top + 40}},
      {0, 2, RECT{b.left - 82, b.top, b.left - 2, b.top + 40}},
      {2, 0, RECT{b.left, b.top - 40, b.left + 80, b.top}},
      {8, 1, RECT{b.right - 80, b.bottom + 1, b.right, b.bottom + 41}},
      {4, 0, RECT{b.left, b.bottom, b.left + 80, b.bottom + 40}},
  };
  for (const Case& c : cases) {
    container_.SetPlacement(c.side, c.gap);
    RECT r{};
    // The panel stays hidden here; the test reads the computed rectangle and not the position of a
    // shown window.
    container_.ComputePanelRect(&r);
    EXPECT_EQ(r.left, c.want.left) << c.side;
    EXPECT_EQ(r.top, c.want.top) << c.side;
    EXPECT_EQ(r.right, c.want.right) << c.side;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.side;
  }
  // A button at screen x 100..150: side 1 with gap 3 starts at 153.
  EXPECT_EQ(b.left, 100);
  container_.SetPlacement(1, 3);
  RECT r{};
  container_.ComputePanelRect(&r);
  EXPECT_EQ(r.left, 153);
}

// Checks the fade loosely, by bounds: at 120 ms the alpha stands near 153, which lies between 100
// and 255, and 220 ms are past the end of the fade.
TEST_F(DropDownTest, ThePanelFadesInOverTwoHundredMilliseconds) {
  CQV_DropDownDialog* panel = container_.GetContentWnd();
  if (!panel->IsLayered()) GTEST_SKIP() << "no layered windows here";
  container_.SetFlags(QVDD_FADE_IN);
  container_.ShowPanel(TRUE);
  EXPECT_EQ(panel->Alpha(), 0);
  ui::testing::Advance(120);
  EXPECT_GT(panel->Alpha(), 100);
  EXPECT_LT(panel->Alpha(), 255);
  ui::testing::Advance(100);
  EXPECT_EQ(panel->Alpha(), 255);
  // The panel is hidden first so that the next call is a fresh opening under the new flag. With
  // QVDD_OPAQUE it has full alpha at once, without time passing.
  container_.ShowPanel(FALSE);
  container_.SetFlags(QVDD_OPAQUE);
  container_.ShowPanel(TRUE);
  EXPECT_EQ(panel->Alpha(), 255);
}

// The fade runs on the panel's timer 1 every 40 ms and adds 255 / 200 of
// the full alpha per millisecond that passed; hiding the panel stops it.
TEST_F(DropDownTest, TheFadeStepsOnTimerOneByTheTimeThatPassed) {
  CQV_DropDownDialog* panel = container_.GetContentWnd();
  if (!panel->IsLayered()) GTEST_SKIP() << "no layered windows here";
  container_.SetFlags(QVDD_FADE_IN);
  // The spy is attached before the panel is shown, so that the first tick cannot slip by
  // uncounted.
  ui::testing::MessageSpy spy(panel->GetSafeHwnd());
  container_.ShowPanel(TRUE);
  // The times add up from row to row, and so do the ticks, because the spy is not cleared in
  // between. After 39 + 1 = 40 ms the first tick gives 40 * 255 / 200 = 51, and at 200 ms the
  // fifth gives 255.
  const struct {
    DWORD ms;
    int ticks, alpha;
  } steps[] = {{39, 0, 0}, {1, 1, 51}, {40, 2, 102}, {40, 3, 153}, {40, 4, 204}, {40, 5, 255}};
  for (const auto& st : steps) {
    ui::testing::Advance(st.ms);
    EXPECT_EQ(guikit_test::TimerTicks(spy, 1), st.ticks);
    EXPECT_EQ(panel->Alpha(), st.alpha) << "after " << st.ticks << " ticks";
  }
  container_.ShowPanel(FALSE);
  // Clearing drops the five ticks of the fade. The 200 ms that follow would hold five more if the
  // timer still ran.
  spy.Clear();
  ui::testing::Advance(200);
  EXPECT_EQ(guikit_test::TimerTicks(spy, 1), 0);
}

TEST_F(DropDownTest, RegisteredCommandsNotifyAndTheLatestRegistrationWins) {
  CommandListener listener;
  container_.AddListener(&listener, 0);
  // A command is a pair: the value handed to the listeners, then the notification code that
  // triggers it. Both pairs are registered for control 300 with the same code, so the value 9
  // replaces 5.
  const int first[2] = {5, BN_CLICKED}, second[2] = {9, BN_CLICKED};
  container_.AddCommand(first, 300);
  container_.AddCommand(second, 300);
  // The answer is FALSE for the matching command too, so it cannot tell whether a listener was
  // called; the recorded values do. The second message has another code and the third another
  // control, which leaves a single 9.
  EXPECT_FALSE(container_.OnContentMessage(WM_COMMAND, MAKEWPARAM(300, BN_CLICKED)));
  EXPECT_FALSE(container_.OnContentMessage(WM_COMMAND, MAKEWPARAM(300, BN_DOUBLECLICKED)));
  EXPECT_FALSE(container_.OnContentMessage(WM_COMMAND, MAKEWPARAM(301, BN_CLICKED)));
  EXPECT_EQ(listener.values, std::vector<int>{9});
}

TEST_F(DropDownTest, ActivationKeepsTheDialogCaptionAndDeactivationClosesThePanel) {
  CQV_DropDownDialog* panel = container_.GetContentWnd();
  container_.ShowPanel(TRUE);
  ASSERT_TRUE(panel->IsWindowVisible());
  ui::testing::MessageSpy owner(owner_.GetSafeHwnd());
  ui::testing::MessageSpy button(button_.GetSafeHwnd());
  // The panel's own WM_NCACTIVATE carries -1; the layer's when the owner
  // becomes active again does not.
  auto kept = [&] {
    int n = 0;
    for (const MSG& m : owner.messages())
      if (m.message == WM_NCACTIVATE && m.wParam == WPARAM(TRUE) && m.lParam == LPARAM(-1)) ++n;
    return n;
  };
  // The caption counts run on across the rows: activation by click adds none, plain activation
  // adds one, and deactivation leaves the count at 1 but hides the panel.
  struct Case {
    UINT state;
    int keptCaptions;
    bool visible;
  } cases[] = {{WA_CLICKACTIVE, 0, true}, {WA_ACTIVE, 1, true}, {WA_INACTIVE, 1, false}};
  for (const Case& c : cases) {
    panel->SendMessage(WM_ACTIVATE, MAKEWPARAM(c.state, 0), 0);
    EXPECT_EQ(kept(), c.keptCaptions) << c.state;
    EXPECT_EQ(panel->IsWindowVisible() != FALSE, c.visible) << c.state;
  }
  ASSERT_GE(button.Count(BM_SETCHECK), 1) << "the bound button is released on closing";
  // Closing may send BM_SETCHECK more than once, so the loop checks all of them and not just the
  // first.
  for (const MSG& m : button.messages()) {
    if (m.message == BM_SETCHECK) {
      EXPECT_EQ(m.wParam, WPARAM(BST_UNCHECKED));
    }
  }
}

TEST_F(DropDownTest, ARegisteredCommandActivatesTheOwnerWhichClosesThePanel) {
  CQV_DropDownDialog* panel = container_.GetContentWnd();
  const int command[2] = {4, BN_CLICKED};
  container_.AddCommand(command, 300);
  container_.ShowPanel(TRUE);
  panel->SetActiveWindow();
  if (::GetActiveWindow() != panel->GetSafeHwnd()) GTEST_SKIP() << "the panel cannot take activation here";
  // The command closes the panel indirectly: it makes the owner active, the panel thereby loses
  // activation, and losing it hides the panel. That is why the test first needs a panel that
  // really is active.
  container_.OnContentMessage(WM_COMMAND, MAKEWPARAM(300, BN_CLICKED));
  EXPECT_EQ(::GetActiveWindow(), owner_.GetSafeHwnd());
  EXPECT_FALSE(panel->IsWindowVisible());
}

TEST_F(DropDownTest, OnlyTheBoundButtonOpensThePanelByHoverAndOnlyOnce) {
  // These buttons are locals and so die at the end of the test body, while the container, a
  // fixture member, lives on until the fixture is torn down.
  CQV_UniButton hover, other;
  ASSERT_TRUE(hover.CreateEx(0, "Button", "", WS_CHILD | WS_VISIBLE, 150, 20, 40, 20, owner_.GetSafeHwnd(),
                             reinterpret_cast<HMENU>(78)));
  ASSERT_TRUE(other.CreateEx(0, "Button", "", WS_CHILD | WS_VISIBLE, 200, 20, 40, 20, owner_.GetSafeHwnd(),
                             reinterpret_cast<HMENU>(79)));
  // This binding takes the place of the fixture's plain button. The container compares the
  // sender's button with it, so a move over the other button opens nothing.
  ASSERT_TRUE(container_.BindButton(&hover));
  container_.SetFlags(QVDD_OPEN_ON_HOVER | QVDD_OPAQUE);
  CQV_DropDownDialog* panel = container_.GetContentWnd();
  CQV_Sender fromOther(&other, nullptr), fromHover(&hover, nullptr);
  POINT p{1, 1};
  container_.OnButtonMouseMove(&fromOther, &p);
  EXPECT_FALSE(panel->IsWindowVisible()) << "another button";
  container_.OnButtonMouseMove(&fromHover, &p);
  ASSERT_TRUE(panel->IsWindowVisible());
  RECT first{};
  panel->GetWindowRect(&first);
  // Moving the button gives a second opening a different place to compute. An unchanged panel
  // rectangle therefore shows that the hover did not place it anew.
  hover.SetWindowPos(nullptr, 10, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  container_.OnButtonMouseMove(&fromHover, &p);
  RECT again{};
  panel->GetWindowRect(&again);
  EXPECT_EQ(again.left, first.left) << "an open panel is left where it is";
  EXPECT_EQ(again.top, first.top);
  container_.SetFlags(QVDD_OPEN_ON_PRESS);
  container_.ShowPanel(FALSE);
  container_.OnButtonMouseMove(&fromHover, &p);
  EXPECT_FALSE(panel->IsWindowVisible()) << "hover opens only with its flag";
  container_.OnButtonDown(&fromHover, 0, &p);
  EXPECT_TRUE(panel->IsWindowVisible()) << "a press opens with its flag";
  // The buttons die before the container: closing the panel afterwards
  // must not reach through to them.
  container_.ShowPanel(TRUE);
}

// Records the three notices of a loaded panel. The content pointer is borrowed and serves to
// compare it with the dialog that the container hands out.
class LayoutListener : public CQV_DropDownContainerListener {
 public:
  std::vector<int> controls, values;
  int loaded = 0;
  CQV_BeautyDialog* content = nullptr;
  void OnDropDownLayoutLoaded(CQV_Sender*, CQV_BeautyDialog* dialog) override {
    ++loaded;
    content = dialog;
  }
  void OnDropDownControl(CQV_Sender*, CQV_BeautyDialog*, int id) override { controls.push_back(id); }
  void OnDropDownCommand(CQV_Sender*, int value) override { values.push_back(value); }
};

// The panel's content comes from a layout file: a dialog made from its
// template inside the panel, its controls made by the layout, the panel
// sized to it; its commands reach the container's listeners.
TEST_F(DropDownTest, ThePanelLoadsItsContentFromALayoutFile) {
  constexpr UINT kContent = 29951;
  ui::dlg::DialogTemplate t;
  t.style = WS_CHILD | WS_VISIBLE;
  t.cx = 90;
  t.cy = 50;
  t.items.push_back({"Button", 501, "One", 5, 5, 40, 14, BS_PUSHBUTTON | WS_VISIBLE});
  t.items.push_back({"Button", 502, "Two", 5, 25, 40, 14, BS_PUSHBUTTON | WS_VISIBLE});
  // The id is looked up first, so that a repeated run in the same process does not register the
  // template twice.
  if (ui::dlg::ProgramModule().FindDialog(kContent) == nullptr) ui::dlg::ProgramModule().AddDialog(kContent, t);
  guikit_test::TempFolder folder;
  folder.Write("looks.ini", "[Dlg]\ncontrolClass = CQV_BeautyDialog\n[Txt]\ncontrolClass = CQV_Static\n");
  folder.Write("panel.ini",
               "[dialog]\ncontrolTemplateFile = looks.ini\ntemplate = Dlg\n"
               "[Note]\ncreate = create\ntype = CQV_Static\ntemplate = Txt\nposition = 50 5 80 20\n"
               "style = WS_CHILD | WS_VISIBLE\ntext = Note\n");
  LayoutListener listener;
  container_.AddListener(&listener, 0);
  const int command[2] = {7, BN_CLICKED};
  container_.AddCommand(command, 502);
  const std::string dir = folder.Path("");

  ASSERT_TRUE(container_.LoadPanel(dir.c_str(), "panel.ini", kContent));
  CQV_BeautyDialog* content = container_.GetContentDialog();
  ASSERT_NE(content, nullptr);
  ASSERT_NE(content->GetSafeHwnd(), nullptr);
  EXPECT_EQ(content->GetParent(), container_.GetContentWnd());
  EXPECT_EQ(listener.loaded, 1);
  EXPECT_EQ(listener.content, content);
  ASSERT_EQ(listener.controls.size(), 3u) << "the two items and the made static";
  const int note = content->GetControlId("Note");
  EXPECT_NE(note, -1);
  std::vector<int> zOrder;
  // GW_CHILD starts at the topmost child and GW_HWNDNEXT goes down from there, which gives the
  // order the listener should have seen.
  for (HWND c = ::GetWindow(content->GetSafeHwnd(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    zOrder.push_back(::GetDlgCtrlID(c));
  EXPECT_EQ(listener.controls, zOrder) << "top of the Z order first";
  // The sorted copy checks which controls were reported, apart from their order. As the expected
  // list starts with the note, its id must also lie below 501.
  std::vector<int> sorted = listener.controls;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{note, 501, 502}));
  RECT panel{}, dialog{};
  container_.GetContentWnd()->GetWindowRect(&panel);
  content->GetWindowRect(&dialog);
  EXPECT_EQ(panel.right - panel.left, dialog.right - dialog.left);
  EXPECT_EQ(panel.bottom - panel.top, dialog.bottom - dialog.top);
  EXPECT_FALSE(container_.GetContentWnd()->IsWindowVisible());

  // A registered command of the content dialog reaches the listeners once;
  // another notification code of the same control does not.
  content->SendMessage(WM_COMMAND, MAKEWPARAM(502, BN_CLICKED), 0);
  content->SendMessage(WM_COMMAND, MAKEWPARAM(502, BN_DOUBLECLICKED), 0);
  EXPECT_EQ(listener.values, std::vector<int>{7});

  // A missing layout file: the panel keeps its size and the load still
  // answers TRUE; the content itself reports the failure.
  container_.GetContentWnd()->SetWindowPos(nullptr, 0, 0, 80, 40, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  EXPECT_TRUE(container_.LoadPanel(dir.c_str(), "nowhere.ini", kContent));
  EXPECT_FALSE(container_.GetContentWnd()->LoadContent(dir.c_str(), "nowhere.ini", kContent));
  container_.GetContentWnd()->GetWindowRect(&panel);
  EXPECT_EQ(panel.right - panel.left, 80);
  EXPECT_EQ(panel.bottom - panel.top, 40);
}

}  // namespace
}  // namespace rx
