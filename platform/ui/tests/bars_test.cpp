// Bars: the toolbar control's messages, clicks and customise notifications;
// CToolBar's idle updates through the frame's route; docking, floating and
// the dock state kept in the profile and given to a new frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ctl/toolbar.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/dockstate.h"
#include "platform/ui/win/statusbar.h"
#include "platform/ui/win/toolbar.h"

namespace {

using namespace rx::ui::testing;

// Dock state is stored under these ids, and a new frame finds its own bars by them; both frames of
// a save and load test must use the same ones.
constexpr UINT kMainBar = 59392, kPositionBar = 19394, kRangeBar = 19398;
// A, B and C have to stay consecutive: the catalogue computes a row's command as kCmdA plus the
// row.
constexpr UINT kCmdA = 40101, kCmdB = 40102, kCmdC = 40103, kCmdDrop = 40104;
constexpr UINT kPaneClock = 40201, kPaneOff = 40202, kPaneNobody = 40203;

std::vector<int> g_codes;      // WM_NOTIFY codes the frame saw, in order
std::vector<UINT> g_commands;  // commands that ran
// How many catalogue rows the frame supplies before it answers FALSE.
int g_catalogueRows = 3;
bool g_refuseDelete = false;

// Stands in for an application's main frame: it logs the notifications of its bars and answers
// them from the globals above, and its message map decides which commands run and which buttons
// and panes are updated. It must be made with new, because it deletes itself with its window.
class BarFrame : public CFrameWnd {
 public:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    // Logged before any branch, so that codes left to the base class appear too.
    g_codes.push_back(static_cast<int>(nm->code));
    if (nm->code == TBN_GETBUTTONINFO) {
      auto* tb = reinterpret_cast<NMTOOLBAR*>(lParam);
      // The return value says the notification was handled, *result is the answer the toolbar
      // gets. FALSE there ends the catalogue, so three rows mean four requests.
      if (tb->iItem >= g_catalogueRows) {
        *result = FALSE;
        return TRUE;
      }
      // Row 2, for example, gives command 40103, image 2 and the text "Command C".
      tb->tbButton.idCommand = static_cast<int>(kCmdA) + tb->iItem;
      tb->tbButton.iBitmap = tb->iItem;
      tb->tbButton.fsState = TBSTATE_ENABLED;
      std::snprintf(tb->pszText, static_cast<size_t>(tb->cchText), "Command %c", 'A' + tb->iItem);
      *result = TRUE;
      return TRUE;
    }
    // Insertions are always allowed; a deletion is refused only while g_refuseDelete is set.
    if (nm->code == TBN_QUERYINSERT || nm->code == TBN_QUERYDELETE) {
      *result = nm->code == TBN_QUERYDELETE && g_refuseDelete ? FALSE : TRUE;
      return TRUE;
    }
    if (nm->code == TTN_GETDISPINFO) {
      auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
      // idFrom holds the button's command, so the tip for kCmdB reads "tip 40102".
      std::snprintf(info->szText, sizeof info->szText, "tip %u", static_cast<unsigned>(nm->idFrom));
      return TRUE;
    }
    return CFrameWnd::OnNotify(wParam, lParam, result);
  }
  void OnA() { g_commands.push_back(kCmdA); }
  // Also runs for kCmdC but records kCmdB; a test that clicks button C must expect kCmdB.
  void OnB() { g_commands.push_back(kCmdB); }
  // Shared by button A and the pane kPaneOff, which both end up disabled.
  void OnUpdateA(CCmdUI* ui) { ui->Enable(FALSE); }
  void OnUpdateC(CCmdUI* ui) { ui->SetCheck(1); }
  void OnUpdateClock(CCmdUI* ui) { ui->SetText("12:00"); }
  DECLARE_MESSAGE_MAP()
};
// B has a command handler but no update handler, and kCmdDrop and kPaneNobody have no entry at
// all; the idle update tests depend on such gaps.
BEGIN_MESSAGE_MAP(BarFrame, CFrameWnd)
ON_COMMAND(kCmdA, OnA)
ON_COMMAND(kCmdB, OnB)
ON_COMMAND(kCmdC, OnB)
ON_UPDATE_COMMAND_UI(kCmdA, OnUpdateA)
ON_UPDATE_COMMAND_UI(kCmdC, OnUpdateC)
ON_UPDATE_COMMAND_UI(kPaneClock, OnUpdateClock)
ON_UPDATE_COMMAND_UI(kPaneOff, OnUpdateA)
END_MESSAGE_MAP()

class BarsTest : public WindowTest {
 protected:
  // The globals outlive a test, so each one starts by resetting them.
  void SetUp() override {
    WindowTest::SetUp();
    g_codes.clear();
    g_commands.clear();
    g_catalogueRows = 3;
    g_refuseDelete = false;
    app_ = std::make_unique<CWinApp>();
    // Keeps the dock state written here apart from other profiles.
    app_->m_pszProfileName = "bars-test.ini";
  }
  // Windows go first, then the toolbar objects attached to them, then the application, and the
  // base fixture last.
  void TearDown() override {
    // A customiser may hold references to locals of the finished test, so it is dropped before
    // anything else runs.
    rx::ui::ctl::SetToolbarCustomizer(nullptr);
    // A frame deletes itself with its window: only the handle is safe to test.
    for (HWND f : frames_)
      if (IsWindow(f)) ::DestroyWindow(f);
    Pump();
    bars_.clear();
    app_.reset();
    WindowTest::TearDown();
  }
  // Returns a shown frame that accepts docking on every side. The pointer is good only while the
  // window lives, which is why the fixture records the handle.
  BarFrame* NewFrame(int cx = 600, int cy = 400) {
    auto* f = new BarFrame;
    EXPECT_TRUE(f->Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW, CRect(0, 0, cx, cy)));
    f->ShowWindow(SW_SHOW);
    f->EnableDocking(CBRS_ALIGN_ANY);
    frames_.push_back(f->m_hWnd);
    return f;
  }
  // Makes a toolbar docked at the top, with one button per id and a separator for 0. The fixture
  // owns the object, so the pointer stays valid until TearDown, even when the bar's window is
  // destroyed earlier.
  CToolBar* NewBar(CFrameWnd* f, UINT id, std::vector<UINT> ids, DWORD ctrlStyle = TBSTYLE_FLAT) {
    auto bar = std::make_unique<CToolBar>();
    EXPECT_TRUE(bar->CreateEx(f, ctrlStyle, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS, id));
    bar->SetButtons(ids.data(), static_cast<int>(ids.size()));
    bar->EnableDocking(CBRS_ALIGN_ANY);
    bars_.push_back(std::move(bar));
    return bars_.back().get();
  }
  // In the bar's client coordinates, as the synthetic mouse functions expect.
  static RECT ItemRect(CToolBar* bar, int index) {
    RECT r;
    bar->GetItemRect(index, &r);
    return r;
  }
  static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  static RECT WindowRect(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
  }

  std::unique_ptr<CWinApp> app_;
  std::vector<HWND> frames_;
  std::vector<std::unique_ptr<CToolBar>> bars_;
};

TEST_F(BarsTest, ButtonMessagesKeepStateByCommandAndIndex) {
  BarFrame* f = NewFrame();
  // The separator takes an index of its own: A is 0, the separator 1, B 2 and C 3.
  CToolBar* bar = NewBar(f, kMainBar, {kCmdA, 0, kCmdB, kCmdC});
  EXPECT_EQ(bar->SendMessage(TB_BUTTONCOUNT), 4);
  EXPECT_EQ(bar->CommandToIndex(kCmdB), 2);
  EXPECT_EQ(bar->CommandToIndex(12345), -1);
  EXPECT_EQ(bar->GetItemID(1), 0u);  // separator

  // The TB_ messages for state name the button by its command, while TB_DELETEBUTTON below takes
  // an index.
  bar->SendMessage(TB_CHECKBUTTON, kCmdB, TRUE);
  bar->SendMessage(TB_ENABLEBUTTON, kCmdC, FALSE);
  EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONCHECKED, kCmdB));
  EXPECT_FALSE(bar->SendMessage(TB_ISBUTTONENABLED, kCmdC));
  EXPECT_EQ(bar->SendMessage(TB_GETSTATE, kCmdB), TBSTATE_ENABLED | TBSTATE_CHECKED);
  // An unknown command gives -1, which no set of state bits equals.
  EXPECT_EQ(bar->SendMessage(TB_GETSTATE, 12345), -1);

  // Images are numbered on past separators; rectangles run left to right
  // with the separator narrower than a button.
  EXPECT_EQ(bar->SendMessage(TB_GETBITMAP, kCmdC), 2);
  const RECT r0 = ItemRect(bar, 0), r1 = ItemRect(bar, 1), r2 = ItemRect(bar, 2);
  // Right edges are exclusive, so equal values mean that neighbours touch without a gap.
  EXPECT_EQ(r0.right, r1.left);
  EXPECT_EQ(r1.right, r2.left);
  EXPECT_LT(r1.right - r1.left, r0.right - r0.left);

  // Removing the separator moves B from index 2 to 1; index 9 does not exist and is refused.
  EXPECT_TRUE(bar->SendMessage(TB_DELETEBUTTON, 1));
  EXPECT_FALSE(bar->SendMessage(TB_DELETEBUTTON, 9));
  EXPECT_EQ(bar->CommandToIndex(kCmdB), 1);

  // Image strips give the index of their first image.
  HDC screen = GetDC(nullptr);
  // Four images, each 16 pixels wide; the next strip holds three.
  HBITMAP strip1 = CreateCompatibleBitmap(screen, 16 * 4, 15);
  HBITMAP strip2 = CreateCompatibleBitmap(screen, 16 * 3, 15);
  ReleaseDC(nullptr, screen);
  TBADDBITMAP add;
  // nID carries the bitmap's handle here, not a resource number.
  add.nID = reinterpret_cast<uintptr_t>(strip1);
  EXPECT_EQ(bar->SendMessage(TB_ADDBITMAP, 4, reinterpret_cast<LPARAM>(&add)), 0);
  add.nID = reinterpret_cast<uintptr_t>(strip2);
  // The first strip took the images 0 to 3, so the second begins at 4.
  EXPECT_EQ(bar->SendMessage(TB_ADDBITMAP, 3, reinterpret_cast<LPARAM>(&add)), 4);
  bar->UpdateWindow();
  // The control goes before the bitmaps it was given are deleted.
  bar->DestroyWindow();
  DeleteObject(strip1);
  DeleteObject(strip2);
}

// A disabled button shows its picture etched into the face: the drawn
// parts in the shadow colour with a highlight one pixel below and right,
// the light parts and the background in the face colour, and nothing
// else (no pattern over it). An enabled button shows the picture itself.
TEST_F(BarsTest, ADisabledButtonShowsItsPictureEtched) {
  BarFrame* f = NewFrame();
  // The first button stays enabled and the second is disabled below; they use images 0 and 1,
  // which are drawn alike so that only the state differs.
  CToolBar* bar = NewBar(f, kMainBar, {kCmdB, kCmdC});
  const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW),
                 highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  // Two equal pictures: the face around a black 4 x 4 block at (4, 4) and
  // a white one at (10, 4).
  HDC screen = GetDC(nullptr);
  HBITMAP strip = CreateCompatibleBitmap(screen, 32, 15);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, strip);
  for (int image = 0; image < 2; ++image) {
    for (int y = 0; y < 15; ++y) {
      for (int x = 0; x < 16; ++x) {
        COLORREF c = face;
        if (y >= 4 && y < 8 && x >= 4 && x < 8) c = RGB(0, 0, 0);
        if (y >= 4 && y < 8 && x >= 10 && x < 14) c = RGB(255, 255, 255);
        SetPixel(mem, image * 16 + x, y, c);
      }
    }
  }
  // The strip must be out of the memory DC before the DC is deleted and the toolbar uses the
  // bitmap.
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  TBADDBITMAP add;
  add.nID = reinterpret_cast<uintptr_t>(strip);
  ASSERT_EQ(bar->SendMessage(TB_ADDBITMAP, 2, reinterpret_cast<LPARAM>(&add)), 0);
  bar->SendMessage(TB_ENABLEBUTTON, kCmdC, FALSE);
  bar->RedrawWindow();
  Pump();
  const QImage shot = Snapshot(bar->m_hWnd);
  // The top left corner of a button's picture, assuming that the 16 x 15 image is centred in the
  // button's rectangle.
  const auto origin = [&](int index) {
    const RECT r = ItemRect(bar, index);
    return POINT{r.left + (r.right - r.left - 16) / 2, r.top + (r.bottom - r.top - 15) / 2};
  };
  const POINT on = origin(0), off = origin(1);
  // Offset 5 lies inside the black block, which covers 4 to 7 both ways; 11 across lies inside the
  // white one, which covers 10 to 13.
  EXPECT_EQ(PixelAt(shot, on.x + 5, on.y + 5), RGB(0, 0, 0)) << "the enabled picture";
  EXPECT_EQ(PixelAt(shot, on.x + 11, on.y + 5), RGB(255, 255, 255));
  EXPECT_EQ(PixelAt(shot, off.x + 5, off.y + 5), shadow) << "the drawn block";
  // The highlight is the block moved by one, so it covers 5 to 8. The shadow hides all of it but
  // row and column 8, and (8, 8) is its far corner.
  EXPECT_EQ(PixelAt(shot, off.x + 8, off.y + 8), highlight) << "its edge below and right";
  EXPECT_EQ(PixelAt(shot, off.x + 11, off.y + 5), face) << "the light block";
  // Checks all 240 pixels of the picture's area, so that a dither pattern or a leftover black or
  // white pixel is found.
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 16; ++x) {
      const COLORREF c = PixelAt(shot, off.x + x, off.y + y);
      // ASSERT stops at the first wrong pixel; EXPECT could report hundreds.
      ASSERT_TRUE(c == face || c == shadow || c == highlight) << x << "," << y << " " << std::hex << c;
    }
  }
  bar->DestroyWindow();
  DeleteObject(strip);
}

// A drop-down button with a drawn arrow is two buttons in one: its body
// runs the command, its arrow asks for the menu and runs none.
TEST_F(BarsTest, TheArrowOfADropDownButtonOpensItsMenuAndTheBodyRunsTheCommand) {
  BarFrame* f = NewFrame();
  CToolBar* bar = NewBar(f, kMainBar, {kCmdA, kCmdB});
  // Gives the arrow an area of its own; without this style a click in the middle of the button
  // asks for the menu, as the next test shows.
  bar->SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  bar->SetButtonStyle(1, TBSTYLE_DROPDOWN);
  const RECT r = ItemRect(bar, 1);
  struct Case {
    const char* name;
    POINT at;
    std::vector<UINT> commands;
    std::vector<int> codes;
  };
  // The body is hit 4 pixels from the left edge and the arrow 3 pixels from the right, both at
  // half height.
  for (const Case& c : {Case{"body", POINT{r.left + 4, (r.top + r.bottom) / 2}, {kCmdB}, {}},
                        Case{"arrow", POINT{r.right - 3, (r.top + r.bottom) / 2}, {}, {-710}}}) {
    SCOPED_TRACE(c.name);
    g_commands.clear();
    g_codes.clear();
    Click(bar->m_hWnd, c.at);
    EXPECT_EQ(g_commands, c.commands);
    // The pointer over a button also asks for tips, so only the menu request is kept for the
    // comparison.
    std::erase_if(g_codes, [](int code) { return code != -710; });
    EXPECT_EQ(g_codes, c.codes);
  }
}

TEST_F(BarsTest, ClicksRunCommandsButNotOfDisabledButtons) {
  BarFrame* f = NewFrame();
  CToolBar* bar = NewBar(f, kMainBar, {kCmdA, kCmdB, kCmdDrop});
  // No extended style is set here, so the button is not split into body and arrow.
  bar->SetButtonStyle(2, TBSTYLE_DROPDOWN);
  Click(bar->m_hWnd, Centre(ItemRect(bar, 1)));
  EXPECT_EQ(g_commands, std::vector<UINT>{kCmdB});

  bar->SendMessage(TB_ENABLEBUTTON, kCmdA, FALSE);
  Click(bar->m_hWnd, Centre(ItemRect(bar, 0)));
  // Still one command, the one from B: the disabled A added none.
  EXPECT_EQ(g_commands.size(), 1u);

  // A drop-down button asks for its menu and runs no command.
  g_codes.clear();
  Click(bar->m_hWnd, Centre(ItemRect(bar, 2)));
  EXPECT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_codes, std::vector<int>{-710});

  // The pointer over a button asks the frame for its tip (-520).
  g_codes.clear();
  MouseMove(bar->m_hWnd, Centre(ItemRect(bar, 1)));
  EXPECT_EQ(g_codes, std::vector<int>{-520});
  EXPECT_EQ(rx::ui::ctl::ToolbarTipText(bar->m_hWnd), "tip 40102");
  // The tip window shows the answer once the pointer rests, and goes when
  // the pointer leaves the buttons.
  auto tip = reinterpret_cast<HWND>(bar->SendMessage(TB_GETTOOLTIPS));
  ASSERT_NE(tip, nullptr);
  // Moves the manual clock past the delay after which a resting pointer brings up the tip; no real
  // time passes.
  Advance(600);
  EXPECT_TRUE(IsWindowVisible(tip));
  char buf[64] = {};
  TOOLINFO ti;
  ti.hwnd = bar->m_hWnd;
  // Tools are numbered from 1, so the button at index 1 is tool 2.
  ti.uId = 2;  // the second button
  ti.lpszText = buf;
  SendMessage(tip, TTM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(buf, "tip 40102");
  RECT all;
  bar->GetClientRect(&all);
  // The bar is as wide as the frame and has three buttons, so its right end is free of them.
  MouseMove(bar->m_hWnd, POINT{all.right - 2, 2});
  Advance(150);
  EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(BarsTest, CustomiseReadsTheCatalogueUntilFalseAndReportsTheChange) {
  BarFrame* f = NewFrame();
  CToolBar* bar = NewBar(f, kMainBar, {kCmdA});
  std::vector<int> catalogueIds;
  // Takes the place of the customise dialog: it gets the catalogue and may edit the list of
  // buttons.
  rx::ui::ctl::SetToolbarCustomizer(
      [&](HWND, const std::vector<TBBUTTON>& catalogue, std::vector<TBBUTTON>* buttons) {
        for (const TBBUTTON& b : catalogue) catalogueIds.push_back(b.idCommand);
        // Adds Command C behind A. Returning true reports a change, false none.
        buttons->push_back(catalogue.at(2));
        return true;
      });
  bar->SendMessage(TB_CUSTOMIZE);
  // Begin, then requests for rows 0 to 3, of which the last is answered FALSE, then the change and
  // the end.
  EXPECT_EQ(g_codes, (std::vector<int>{-703, -700, -700, -700, -700, -708, -704}));
  EXPECT_EQ(catalogueIds, (std::vector<int>{40101, 40102, 40103}));
  EXPECT_EQ(bar->GetCount(), 2);
  EXPECT_EQ(bar->GetItemID(1), kCmdC);

  // A customiser that changes nothing: no change notification.
  g_codes.clear();
  // An empty catalogue still costs one request, the one that learns there is nothing.
  g_catalogueRows = 0;
  rx::ui::ctl::SetToolbarCustomizer([](HWND, const std::vector<TBBUTTON>&, std::vector<TBBUTTON>*) {
    return false;
  });
  bar->SendMessage(TB_CUSTOMIZE);
  EXPECT_EQ(g_codes, (std::vector<int>{-703, -700, -704}));
  EXPECT_EQ(bar->GetCount(), 2);
}

// Drives the real dialog. The customiser is not set, so TB_CUSTOMIZE opens a modal loop, and the
// action given to OnModalLoop works the lists and buttons from inside it.
TEST_F(BarsTest, TheCustomiseDialogAddsMovesAndRemovesButtonsAsTheParentAllows) {
  BarFrame* f = NewFrame();
  CToolBar* bar = NewBar(f, kMainBar, {kCmdA});
  // Filled inside the modal loop and checked after it, when the dialog's lists are gone.
  std::vector<std::string> offered, shown;
  // Has to be in place before TB_CUSTOMIZE is sent, because that call returns only when the dialog
  // has closed.
  OnModalLoop([&](HWND dlg) {
    HWND left = GetDlgItem(dlg, rx::ui::ctl::kCustomizeAvailable);
    HWND right = GetDlgItem(dlg, rx::ui::ctl::kCustomizeCurrent);
    auto rows = [](HWND list) {
      std::vector<std::string> out;
      const int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char text[64] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.emplace_back(text);
      }
      return out;
    };
    // Goes through the same mouse input as a user's click, so a disabled or covered button would
    // not respond.
    auto press = [&](int id) { Click(GetDlgItem(dlg, id), POINT{3, 3}); };
    // Read before any change: A is missing because it is already on the bar, while the separator
    // is always on offer.
    offered = rows(left);
    // Command C goes on the bar, before A, then moves behind it.
    SendMessage(left, LB_SETCURSEL, 2, 0);
    // The selection on the right is the place of insertion: with row 0 selected, C lands before A.
    SendMessage(right, LB_SETCURSEL, 0, 0);
    press(rx::ui::ctl::kCustomizeAdd);
    // The added C is the selected row now, so the order C, A becomes A, C.
    press(rx::ui::ctl::kCustomizeDown);
    // A separator at the end; the parent refuses to let A go.
    SendMessage(right, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendMessage(left, LB_SETCURSEL, 0, 0);
    press(rx::ui::ctl::kCustomizeAdd);
    // Set only now, so that the steps before it run with a parent that allows everything.
    g_refuseDelete = true;
    SendMessage(right, LB_SETCURSEL, 0, 0);
    press(rx::ui::ctl::kCustomizeRemove);
    shown = rows(right);
    // Closes the dialog but takes nothing back: the three buttons are still on the bar below.
    press(IDCANCEL);
  });
  bar->SendMessage(TB_CUSTOMIZE);
  EXPECT_EQ(offered, (std::vector<std::string>{"Separator", "Command B", "Command C"}));
  EXPECT_EQ(shown, (std::vector<std::string>{"Command A", "Command C", "Separator"}));
  ASSERT_EQ(bar->GetCount(), 3);
  EXPECT_EQ(bar->GetItemID(0), kCmdA);
  EXPECT_EQ(bar->GetItemID(1), kCmdC);
  // A separator has no command to test, so its style is checked.
  EXPECT_TRUE(bar->GetButtonStyle(2) & TBSTYLE_SEP);
  EXPECT_EQ(g_codes.back(), static_cast<int>(TBN_ENDADJUST));
  EXPECT_NE(std::find(g_codes.begin(), g_codes.end(), static_cast<int>(TBN_TOOLBARCHANGE)), g_codes.end());
}

TEST_F(BarsTest, IdleUpdateEnablesAndChecksThroughTheFrame) {
  BarFrame* f = NewFrame();
  // No handler of any kind exists for this id.
  constexpr UINT kNobody = 40199;
  CToolBar* bar = NewBar(f, kMainBar, {kCmdA, kCmdB, kCmdC, kNobody});
  // Sent directly instead of waiting for idle time. TRUE asks for buttons without a command
  // handler to be disabled.
  bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_FALSE(bar->SendMessage(TB_ISBUTTONENABLED, kCmdA));  // its update handler says so
  EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONENABLED, kCmdB));   // handled, not updated
  EXPECT_TRUE(bar->SendMessage(TB_ISBUTTONCHECKED, kCmdC));
  EXPECT_FALSE(bar->SendMessage(TB_ISBUTTONENABLED, kNobody));  // nobody handles it
}

TEST_F(BarsTest, IdleUpdateGivesStatusPanesTheirTexts) {
  BarFrame* f = NewFrame();
  CStatusBar status;
  ASSERT_TRUE(status.Create(f));
  // The first pane holds the prompt; the other three have an update handler that sets a text, one
  // that disables, and none.
  const UINT panes[] = {ID_SEPARATOR, kPaneClock, kPaneOff, kPaneNobody};
  ASSERT_TRUE(status.SetIndicators(panes, 4));
  // The texts are set first, so that a pane that is blanked can be told from one that is left
  // alone.
  status.SetPaneText(0, "Ready");
  status.SetPaneText(2, "on");
  status.SetPaneText(3, "kept");
  status.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_EQ(status.GetPaneText(0), "Ready");  // the prompt pane is the frame's
  EXPECT_EQ(status.GetPaneText(1), "12:00");
  EXPECT_EQ(status.GetPaneText(2), "");  // disabled panes are blank
  EXPECT_EQ(status.GetPaneText(3), "kept");  // nobody updates it
  // The status bar is a local object, so its window is destroyed before the object goes out of
  // scope.
  status.DestroyWindow();
}

TEST_F(BarsTest, DockedBarsTakeRowsAboveTheStatusBarAndWrap) {
  BarFrame* f = NewFrame(600, 400);
  CToolBar* main = NewBar(f, kMainBar, {kCmdA, kCmdB});
  CToolBar* pos = NewBar(f, kPositionBar, {kCmdC});
  CStatusBar status;
  ASSERT_TRUE(status.Create(f));
  // The bars take their places only in a layout, so the rectangles are read after it.
  f->RecalcLayout();
  RECT client;
  f->GetClientRect(&client);
  // Converts a bar's screen rectangle to the frame's client coordinates, corner by corner, so that
  // all bars can be compared with the client area.
  auto inFrame = [&](CWnd* w) {
    RECT r = WindowRect(w->m_hWnd);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(f->m_hWnd, &tl);
    ScreenToClient(f->m_hWnd, &br);
    return RECT{tl.x, tl.y, br.x, br.y};
  };
  const RECT m = inFrame(main), p = inFrame(pos), s = inFrame(&status);
  EXPECT_EQ(m.top, 0);
  EXPECT_EQ(m.right - m.left, client.right);
  // Two bars docked at the top do not share a row: the second begins where the first ends.
  EXPECT_EQ(p.top, m.bottom);
  EXPECT_EQ(s.bottom, client.bottom);
  RECT left;
  f->GetClientRectLeft(&left);
  // What is left for the view lies between the second toolbar and the status bar.
  EXPECT_EQ(left.top, p.bottom);
  EXPECT_EQ(left.bottom, s.top);

  // A wrapping bar too narrow for its buttons takes two rows.
  std::vector<UINT> many(30, kCmdB);
  CToolBar* wide = NewBar(f, kRangeBar, many, TBSTYLE_FLAT | TBSTYLE_WRAPABLE);
  f->RecalcLayout();
  // Thirty buttons do not fit a 600 pixel frame in one row. TBSTYLE_WRAPABLE lets the bar break
  // the row, and its height grows to 44 pixels.
  EXPECT_EQ(wide->SendMessage(TB_GETROWS), 2);
  EXPECT_EQ(inFrame(wide).bottom - inFrame(wide).top, 44);
  status.DestroyWindow();
}

TEST_F(BarsTest, HiddenAndFloatingBarsComeBackInANewFrame) {
  BarFrame* f = NewFrame();
  NewBar(f, kMainBar, {kCmdA});
  CToolBar* pos = NewBar(f, kPositionBar, {kCmdB});
  CToolBar* range = NewBar(f, kRangeBar, {kCmdC, kCmdA});
  // One bar stays docked, one is hidden and one floats, so that each kind of state goes through
  // the profile.
  f->ShowControlBar(pos, FALSE);
  f->FloatControlBar(range, CPoint(100, 120));
  // ASSERT, because the next line uses the floating frame, which exists only if this holds.
  ASSERT_TRUE(range->IsFloating());
  EXPECT_EQ(WindowRect(range->GetFloatingFrame()->m_hWnd).left, 100);
  // A floating bar's button still reaches the frame's command route.
  RECT r = ItemRect(range, 0);
  Click(range->m_hWnd, Centre(r));
  EXPECT_EQ(g_commands, std::vector<UINT>{kCmdB});  // kCmdC runs OnB
  f->SaveBarState("General");
  // The top edge lists its docked bars, each ending a row.
  EXPECT_EQ(app_->GetProfileInt("General-Bar0", "BarID", 0), AFX_IDW_DOCKBAR_TOP);
  // The four entries are the main bar, a row end, the position bar and a row end. The hidden bar
  // keeps its place, and the floating one is not listed.
  EXPECT_EQ(app_->GetProfileInt("General-Bar0", "Bars", 0), 4u);
  EXPECT_EQ(app_->GetProfileInt("General-Bar0", "Bar#0", 0), kMainBar);
  EXPECT_EQ(app_->GetProfileInt("General-Bar0", "Bar#2", 0), kPositionBar);
  // Edges with nothing docked write no keys and take no number.
  EXPECT_EQ(app_->GetProfileInt("General-Summary", "Bars", 0), 4u);
  EXPECT_EQ(app_->GetProfileInt("General-Bar1", "BarID", 0), kMainBar);
  // A bar this program no longer has.
  app_->WriteProfileInt("General-Summary", "Bars", 5);
  // The fifth record, which the raised count above makes the loader visit.
  app_->WriteProfileInt("General-Bar4", "BarID", 12345);
  app_->WriteProfileInt("General-Bar4", "Floating", 1);
  // The frame deletes itself here, so f must not be used again. TearDown tests its handle with
  // IsWindow first.
  f->DestroyWindow();
  Pump();

  // The new frame makes all its bars docked and visible under the same ids; only LoadBarState may
  // hide or float them.
  BarFrame* g = NewFrame();
  CToolBar* main2 = NewBar(g, kMainBar, {kCmdA});
  CToolBar* pos2 = NewBar(g, kPositionBar, {kCmdB});
  CToolBar* range2 = NewBar(g, kRangeBar, {kCmdC, kCmdA});
  g->LoadBarState("General");
  EXPECT_TRUE(main2->IsVisible());
  EXPECT_FALSE(main2->IsFloating());
  EXPECT_FALSE(pos2->IsVisible());
  ASSERT_TRUE(range2->IsFloating());
  const RECT fr = WindowRect(range2->GetFloatingFrame()->m_hWnd);
  EXPECT_EQ(fr.left, 100);
  EXPECT_EQ(fr.top, 120);
  CDockState state;
  g->GetDockState(state);
  // The record of the unknown bar must not pass from the profile into the new frame's own state.
  for (const auto& info : state.m_arrBarInfo) EXPECT_NE(info->m_nBarID, 12345u);
}

TEST(DockState, LoadKeepsDefaultsAndDropsTrailingRowEnds) {
  // This test has no fixture, so it resets the environment itself.
  ResetEnvironment();
  CWinApp app;
  app.m_pszProfileName = "dockstate-test.ini";
  app.WriteProfileInt("L-Summary", "Bars", 2);
  app.WriteProfileInt("L-Bar0", "BarID", AFX_IDW_DOCKBAR_TOP);
  app.WriteProfileInt("L-Bar0", "Bars", 5);
  // A 0 ends a row. The one between the two bars separates rows and is kept; the two at the end
  // separate nothing and are dropped, so five entries become three.
  const int list[] = {kMainBar, 0, kRangeBar, 0, 0};
  for (int i = 0; i < 5; ++i) app.WriteProfileInt("L-Bar0", ("Bar#" + std::to_string(i)).c_str(), list[i]);
  // Only the id is of use in this record, so the values checked below are the defaults for missing
  // keys.
  app.WriteProfileInt("L-Bar1", "BarID", kPositionBar);
  app.WriteProfileInt("L-Bar1", "MRUDockID", 7);  // ignored while "Docking" is 0
  CDockState state;
  state.LoadState("L");
  ASSERT_EQ(state.m_arrBarInfo.size(), 2u);
  // The record with a list of bars comes back as a docking edge.
  EXPECT_TRUE(state.m_arrBarInfo[0]->m_bDockBar);
  EXPECT_EQ(state.m_arrBarInfo[0]->m_arrBarID, (std::vector<UINT>{kMainBar, 0, kRangeBar}));
  const CControlBarInfo& b = *state.m_arrBarInfo[1];
  EXPECT_TRUE(b.m_bVisible);
  EXPECT_TRUE(b.m_bHorz);
  EXPECT_FALSE(b.m_bFloating);
  EXPECT_EQ(b.m_pointPos, CPoint(-1, -1));
  EXPECT_EQ(b.m_nMRUWidth, 32767);
  // The profile says 7, but without the "Docking" key the value stays at its default.
  EXPECT_EQ(b.m_uMRUDockID, 0u);
}

}  // namespace
