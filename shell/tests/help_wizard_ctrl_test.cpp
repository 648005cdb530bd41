// The help-assistant panel over the real main frame: the outline in the
// toolkit's tree list, where it opens and how it grows, what keys, clicks
// and the resting mouse ask of the frame, and what it draws.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/tests/project_test_util.h"
#include "guikit/controls/tree_list.h"
#include "engine/project/project_io.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/shell.h"
#include "shell/dialogs/tooltip.h"
#include "shell/frame/help_news.h"
#include "shell/help/help_wizard_ctrl.h"
#include "shell/services/main_frame.h"
#include "shell/tests/program_folder_files.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

using ui::testing::Pump;

std::string Scratch(const char* name) { return rx::ScratchFolder() + "/rx-hwpanel-" + std::to_string(getpid()) + "-" + name; }

// A 24-bit bottom-up picture of `count` square icons of `size` pixels, each
// one plain colour.
void WriteIconBar(const std::string& path, const std::vector<COLORREF>& icons, int size) {
  const int w = size * static_cast<int>(icons.size()), h = size;
  const int stride = (w * 3 + 3) & ~3;
  std::vector<uint8_t> b;
  const auto U16 = [&](uint32_t v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); };
  const auto U32 = [&](uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); };
  b.push_back('B'), b.push_back('M');
  U32(54 + stride * h), U32(0), U32(54);
  U32(40), U32(w), U32(h), U16(1), U16(24), U32(0), U32(stride * h), U32(2835), U32(2835), U32(0), U32(0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const COLORREF c = icons[static_cast<size_t>(x / size)];
      b.push_back(GetBValue(c)), b.push_back(GetGValue(c)), b.push_back(GetRValue(c));
    }
    for (int pad = w * 3; pad < stride; ++pad) b.push_back(0);
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
constexpr COLORREF kHighlight = RGB(255, 255, 200);

class HelpWizardPanelTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    ui::dlg::ProgramModule().AddMenu(179, {ui::dlg::MenuPopup("&File", {ui::dlg::MenuCommand(ID_APP_EXIT, "E&xit")})});
    app_ = new CWinApp("restorix-help-panel-test");
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(179));
    app_->m_pMainWnd = frame_;
    frame_->MoveWindow(0, 0, 900, 600);
    frame_->ShowWindow(SW_SHOW);
    ui::win::SetDesktopLauncher([this](const std::vector<std::string>& argv) {
      opened_.push_back(argv.back());
      return 42u;
    });
    ini_ = Scratch("helpwizard.ini");
    bar_ = Scratch("bar.bmp");
    WriteIconBar(bar_, {kRed, kGreen, kBlue}, 6);
    // The items come first: a profile reader would take their lines as
    // keys of the section above them.
    std::ofstream(ini_) << "ID=0\nLevel=0\nTitle=Restore\n"
                        << "ID=21\nLevel=1\nTitle=Remove clicks\nText=Clicks and crackle\n"
                        << "ID=22\nLevel=1\nTitle=Remove hiss\nText=Tape hiss\n"
                        << "ID=30\nLevel=0\nTitle=Master\nText=Loudness and limits\n"
                        << "ID=31\nLevel=1\nTitle=Normalise\n"
                        << "[Layout]\nMargins=0 10 0 10\nCHeight=30\nTHeight=18\nCHighlite=255 255 200\n"
                        << "Iconbar=" << bar_ << " 3\n"
                        << "[SECTION_21]\nLNK_ACTIONFLAG=2\nLNK_ACTION=https://example.org/clicks\n"
                        << "[SECTION_30]\nLNK_ACTIONFLAG=2\nLNK_ACTION=https://example.org/master\n"
                        << "[SECTION_31]\nLNK_ACTIONFLAG=2\nLNK_ACTION=https://example.org/normalise\n";
    saved_ = FrameHelpNews().helpPanel;
    FrameHelpNews().tooltip = &tip_;
    panel_ = std::make_unique<CHelpWizardCtrl>(ini_, kHelpStylePopup | kHelpStyleGrowUp);
    ASSERT_TRUE(panel_->CreatePanel(frame_));
    ASSERT_NE(panel_->Control(), nullptr);
    FrameHelpNews().helpPanel = panel_.get();
    SelectProjectMixState(Wave("help", 100));
    ASSERT_TRUE(::SystemParametersInfo(SPI_GETWORKAREA, 0, &area_, 0));
  }
  void TearDown() override {
    FrameHelpNews().helpPanel = saved_;
    FrameHelpNews().tooltip = nullptr;
    panel_.reset();
    SelectProjectMixState(nullptr);
    ui::win::SetDesktopLauncher({});
    if (frame_ != nullptr && IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    Pump();
    delete app_;
    std::remove(ini_.c_str());
    std::remove(bar_.c_str());
    ProjectTest::TearDown();
  }

  // The panel made again from a file of two items and the layout lines;
  // false when it or its tree list could not be made.
  bool Remake(const std::string& layout, int style) {
    FrameHelpNews().helpPanel = nullptr;
    panel_.reset();
    std::ofstream(ini_) << "ID=0\nLevel=0\nTitle=Restore\nID=21\nLevel=1\nTitle=Remove clicks\n" << layout;
    panel_ = std::make_unique<CHelpWizardCtrl>(ini_, style);
    if (!panel_->CreatePanel(frame_) || panel_->Control() == nullptr) return false;
    FrameHelpNews().helpPanel = panel_.get();
    return true;
  }
  HTLITEM Entry(int index) const { return static_cast<HTLITEM>(panel_->EntryOf(index)); }
  HWND Tree() const { return panel_->Control()->GetSafeHwnd(); }
  RECT Place() const {
    RECT r{};
    panel_->GetWindowRect(&r);
    return r;
  }
  // The middle of an entry's row, in the tree's coordinates (x as given).
  POINT On(int index, int x = 60) const {
    RECT r{};
    EXPECT_TRUE(panel_->Control()->GetItemRect(Entry(index), &r, FALSE)) << index;
    return POINT{x, (r.top + r.bottom) / 2};
  }
  void Show(int above) {
    const POINT at{100, area_.bottom - above};
    ShowHelpAssistant(true, &at);
    Pump();
  }

  CWinApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  CHelpWizardCtrl* saved_ = nullptr;
  std::unique_ptr<CHelpWizardCtrl> panel_;
  CToolTip tip_;
  RECT area_{};
  std::string ini_, bar_;
  std::vector<std::string> opened_;
};

// Categories 30 high, topics 18, margins 10 and 10.
TEST_F(HelpWizardPanelTest, TheOutlineReachesTheTreeListInFileOrder) {
  CQVTreeListCtrl* tree = panel_->Control();
  std::vector<std::string> top;
  for (HTLITEM e = tree->GetRootItem(); e != nullptr; e = tree->GetNextItem(e, kTlNextSibling))
    top.push_back(tree->GetItemText(e));
  EXPECT_EQ(top, (std::vector<std::string>{"Restore", "Master"}));
  const std::vector<SHelpWizardItem>& items = panel_->Items();
  ASSERT_EQ(items.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(tree->GetItemData(Entry(i)), &items[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(tree->GetItemText(Entry(4)), "Normalise");
  EXPECT_EQ(panel_->FittedHeight(), 30 + 30 + 20);
  std::string path;
  EXPECT_TRUE(panel_->GetHelpWizardIniPath(&path));
  EXPECT_EQ(path, ini_);
  EXPECT_TRUE(panel_->HasIconBar());
}

// A category height of 0 in the file gives rows no height at all: the
// panel holds its margins alone.
TEST_F(HelpWizardPanelTest, ACategoryHeightOfNothingLeavesOnlyTheMargins) {
  ASSERT_TRUE(Remake("[Layout]\nMargins=0 10 0 10\nCHeight=0\n", kHelpStylePopup));
  RECT r{};
  ASSERT_TRUE(panel_->Control()->GetItemRect(Entry(0), &r, FALSE));
  EXPECT_EQ(r.bottom - r.top, 0);
  EXPECT_EQ(panel_->FittedHeight(), 20);
}

// Setting up the tree list: its style bits by the panel's kind, the
// notification message, the focus, and the topic block's indent, height,
// default text colour and selected background with the icon bar's icon
// size; the category block's values are never taken for them.
TEST_F(HelpWizardPanelTest, TheTreeListIsSetUpFromTheTopicLayoutAndTheIconBar) {
  const std::string bar2 = Scratch("bar2.bmp");
  WriteIconBar(bar2, {kRed, kGreen}, 9);
  struct Case {
    const char* what;
    int style;
    std::string layout;
    DWORD treeStyle;
    int indent, height;
    COLORREF text, selected;
    SIZE icon;
  };
  const Case cases[] = {
      {"popup, the fixture's layout", kHelpStylePopup | kHelpStyleGrowUp, "", 0x19046, 30, 18, RGB(35, 51, 213),
       RGB(228, 227, 232), SIZE{6, 6}},
      {"plain, its own topic values", 0,
       "[Layout]\nTIndent=12\nTHeight=25\nTDTextcolor=1 2 3\nTSelected=4 5 6\nCIndent=7\nCHeight=33\n"
       "CDTextcolor=9 9 9\nCSelected=8 8 8\nTHighlite=10 10 10\nTDefault=11 11 11\nIconbar=" + bar2 + " 2\n",
       0x1914E, 12, 25, RGB(1, 2, 3), RGB(4, 5, 6), SIZE{9, 9}},
      {"grow up alone is not the popup", kHelpStyleGrowUp, "[Layout]\nTHeight=1\n", 0x1914E, 30, 1,
       RGB(35, 51, 213), RGB(228, 227, 232), SIZE{0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.layout.empty()) {
      ASSERT_TRUE(Remake(c.layout, c.style));
    }
    const CQVTreeListCtrl* tree = panel_->Control();
    EXPECT_EQ(tree->GetStyle(), c.treeStyle);
    EXPECT_EQ(tree->NotifyMessage(), 1177u);
    EXPECT_EQ(::GetFocus(), Tree());
    EXPECT_EQ(tree->Indent(), c.indent);
    EXPECT_EQ(tree->ItemHeight(), c.height);
    EXPECT_EQ(tree->TextColor(), c.text);
    EXPECT_EQ(tree->SelectedBkColor(), c.selected);
    EXPECT_EQ(tree->IconSize().cx, c.icon.cx);
    EXPECT_EQ(tree->IconSize().cy, c.icon.cy);
  }
  std::remove(bar2.c_str());
}

// Every size change lays the tree list out: its client area, the inner
// area inside the margins (grown by the overshoot and one more where a
// margin would push it past the corner), the header band's height, and,
// for a plain panel only, the empty scroll areas at the inner area's right
// edge; a plain panel smaller than 50 by 150 is laid out at that size.
TEST_F(HelpWizardPanelTest, EverySizeLaysOutTheAreasOfTheTreeList) {
  struct Case {
    const char* what;
    int style;
    std::string layout;  // empty: the fixture's panel
    int width, height;
    RECT client, inner;
    int header;
  };
  const Case cases[] = {
      {"popup", kHelpStylePopup | kHelpStyleGrowUp, "", 200, 120, {0, 0, 200, 120}, {0, 10, 200, 110}, 0},
      {"popup, small", kHelpStylePopup, "[Layout]\nMargins=5 6 7 8\nnokey=12\n", 40, 100, {0, 0, 40, 100},
       {5, 6, 33, 92}, 12},
      {"plain", 0, "[Layout]\nMargins=5 6 7 8\nnokey=12\n", 300, 400, {0, 0, 300, 400}, {5, 6, 293, 392}, 12},
      {"plain, too narrow and low", 0, "[Layout]\nMargins=5 6 7 8\n", 40, 100, {0, 0, 50, 150}, {5, 6, 43, 142}, 0},
      {"plain, at the least size", 0, "[Layout]\nMargins=5 6 7 8\n", 50, 150, {0, 0, 50, 150}, {5, 6, 43, 142}, 0},
      {"plain, margins before the corner", 0, "[Layout]\nMargins=-3 -4 0 0\n", 300, 400, {0, 0, 300, 400},
       {-3, -4, 304, 405}, 0},
  };
  const auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  const auto text = [](const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.layout.empty()) {
      ASSERT_TRUE(Remake(c.layout, c.style));
    }
    panel_->MoveWindow(10, 10, c.width, c.height);
    Pump();
    RECT own{};
    panel_->GetClientRect(&own);
    ASSERT_EQ(own.right - own.left, c.width);
    ASSERT_EQ(own.bottom - own.top, c.height);
    const CQVTreeListCtrl* tree = panel_->Control();
    EXPECT_PRED2(same, tree->AreaRect(kTreeListAreaClient), c.client) << text(tree->AreaRect(kTreeListAreaClient));
    EXPECT_PRED2(same, tree->AreaRect(kTreeListAreaInner), c.inner) << text(tree->AreaRect(kTreeListAreaInner));
    const RECT band{c.client.left, c.client.top, c.client.right, c.client.top + c.header};
    EXPECT_PRED2(same, tree->AreaRect(kTreeListAreaHeader), band) << text(tree->AreaRect(kTreeListAreaHeader));
    const bool plain = (c.style & kHelpStylePopup) == 0;
    const RECT top = plain ? RECT{c.inner.right, c.inner.top, c.inner.right, c.inner.top} : RECT{};
    const RECT bottom = plain ? RECT{c.inner.right, c.inner.bottom, c.inner.right, c.inner.bottom} : RECT{};
    EXPECT_PRED2(same, tree->AreaRect(kTreeListAreaThumb), top) << text(tree->AreaRect(kTreeListAreaThumb));
    EXPECT_PRED2(same, tree->AreaRect(kTreeListAreaUp), top) << text(tree->AreaRect(kTreeListAreaUp));
    EXPECT_PRED2(same, tree->AreaRect(kTreeListAreaDown), bottom) << text(tree->AreaRect(kTreeListAreaDown));
  }
}

// Where "Tasks" opens the panel, and how opening a category moves it: with
// room below it hangs from the point and grows down, else it stands on the
// point and grows up; opening one category closes the other.
TEST_F(HelpWizardPanelTest, ItOpensUpOrDownFromThePointAndGrowsKeepingThatEdge) {
  struct Case {
    int above;  // pixels between the point and the work area's bottom
    int style;
    bool bottomStays;
  } cases[] = {{250, kHelpStylePopup | kHelpStyleGrowUp, true}, {350, kHelpStylePopup, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.above);
    Show(c.above);
    const int y = area_.bottom - c.above;
    EXPECT_TRUE(panel_->IsWindowVisible());
    EXPECT_EQ(panel_->Style(), c.style);
    const auto Edge = [&] { return c.bottomStays ? Place().bottom : Place().top; };
    EXPECT_EQ(Edge(), y);
    EXPECT_EQ(Place().bottom - Place().top, 80);

    // Restore has no id: a click opens it.
    ui::testing::Click(Tree(), On(0));
    EXPECT_TRUE(panel_->Items()[0].IsOpen());
    EXPECT_EQ(Place().bottom - Place().top, 30 + 18 + 18 + 30 + 20);
    EXPECT_EQ(Edge(), y);
    // Master has an id: its icon opens it, and Restore closes.
    ui::testing::Click(Tree(), On(3, 3));
    EXPECT_TRUE(panel_->Items()[3].IsOpen());
    EXPECT_FALSE(panel_->Items()[0].IsOpen());
    EXPECT_FALSE(panel_->Control()->IsExpanded(Entry(0)));
    EXPECT_EQ(Place().bottom - Place().top, 30 + 30 + 18 + 20);
    EXPECT_EQ(Edge(), y);
    EXPECT_TRUE(opened_.empty());
    ui::testing::Click(Tree(), On(3, 3));  // closed again
    EXPECT_EQ(Place().bottom - Place().top, 80);
    ShowHelpAssistant(false, nullptr);
  }
}

// Only one category open at a time means one of each level: opening a
// category inside another leaves the one that holds it open, and a
// category of another branch still closes the first.
TEST_F(HelpWizardPanelTest, OpeningACategoryInsideAnotherKeepsItsParentOpen) {
  panel_.reset();
  std::ofstream(ini_) << "ID=0\nLevel=0\nTitle=Restore\n"
                      << "ID=0\nLevel=1\nTitle=Noise\n"
                      << "ID=21\nLevel=2\nTitle=Remove hiss\n"
                      << "ID=30\nLevel=0\nTitle=Master\n"
                      << "ID=31\nLevel=1\nTitle=Normalise\n"
                      << "[Layout]\nMargins=0 10 0 10\nCHeight=30\nTHeight=18\n";
  const int styles[] = {kHelpStylePopup | kHelpStyleGrowUp, kHelpStyleOneOpen};
  for (const int style : styles) {
    SCOPED_TRACE(style);
    panel_ = std::make_unique<CHelpWizardCtrl>(ini_, style);
    ASSERT_TRUE(panel_->CreatePanel(frame_));
    ASSERT_NE(panel_->Control(), nullptr);
    FrameHelpNews().helpPanel = panel_.get();
    CQVTreeListCtrl* tree = panel_->Control();
    ASSERT_TRUE(tree->Expand(Entry(0), kTlExpand));
    ASSERT_TRUE(tree->Expand(Entry(1), kTlExpand));
    EXPECT_TRUE(tree->IsExpanded(Entry(0))) << "the category holding the one opened";
    EXPECT_TRUE(panel_->Items()[0].IsOpen());
    EXPECT_TRUE(panel_->Items()[1].IsOpen());
    if (style & kHelpStylePopup) {
      EXPECT_EQ(Place().bottom - Place().top, 30 + 30 + 18 + 30 + 20);
    }
    ASSERT_TRUE(tree->Expand(Entry(3), kTlExpand));
    EXPECT_FALSE(tree->IsExpanded(Entry(0))) << "another branch closes the first";
    EXPECT_FALSE(panel_->Items()[0].IsOpen());
    FrameHelpNews().helpPanel = nullptr;
    panel_.reset();
  }
}

// Space opens any item with an id, Enter only a topic; an item without an
// id never reaches the frame. Each opened item runs its link through the
// frame, which hides the panel.
TEST_F(HelpWizardPanelTest, KeysOnTheSelectedItemAskTheFrameToOpenIt) {
  struct Case {
    int index;
    int key;
    std::vector<std::string> opened;
  } cases[] = {
      {3, VK_SPACE, {"https://example.org/master"}},
      {3, VK_RETURN, {}},
      {0, VK_SPACE, {}},
      {1, VK_RETURN, {"https://example.org/clicks"}},
      {4, VK_SPACE, {"https://example.org/normalise"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index * 100 + c.key);
    Show(350);
    ASSERT_TRUE(panel_->Control()->SelectItem(Entry(c.index)));
    opened_.clear();
    ui::testing::Key(c.key);
    Pump();
    EXPECT_EQ(opened_, c.opened);
    EXPECT_EQ(panel_->IsWindowVisible() != FALSE, c.opened.empty());
    ShowHelpAssistant(false, nullptr);
  }
  // A click on an item with an id opens it as well.
  Show(350);
  opened_.clear();
  ui::testing::Click(Tree(), On(3));  // Master: its link
  EXPECT_EQ(opened_, (std::vector<std::string>{"https://example.org/master"}));
}

// A key the panel does not take is the tree list's: the arrows move the
// selection.
TEST_F(HelpWizardPanelTest, TheArrowKeysMoveTheSelection) {
  Show(350);
  ASSERT_TRUE(panel_->Control()->Expand(Entry(0), kTlExpand));
  ASSERT_TRUE(panel_->Control()->SelectItem(Entry(0)));
  ui::testing::Key(VK_DOWN);
  Pump();
  EXPECT_EQ(panel_->Control()->GetSelectedItem(), Entry(1));
  ui::testing::Key(VK_UP);
  Pump();
  EXPECT_EQ(panel_->Control()->GetSelectedItem(), Entry(0));
  EXPECT_TRUE(panel_->IsWindowVisible());
}

// Escape and Alt hide the panel for the user; the keypad's plus and minus
// and Delete are the panel's own and leave the outline as it is.
TEST_F(HelpWizardPanelTest, EscapeAndAltHideItAndItsOwnKeysAreSwallowed) {
  using ui::testing::kKeypad;
  struct Case {
    int key;
    int mods;
    bool open;  // Master open before the key
    bool hidden;
  } cases[] = {{VK_ESCAPE, 0, false, true},
               {VK_MENU, 0, false, true},
               {VK_OEM_PLUS, kKeypad, false, false},  // the keypad's plus
               {VK_OEM_MINUS, kKeypad, true, false},
               {VK_DELETE, 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key * 100 + c.mods);
    Show(350);
    if (c.open) {
      ASSERT_TRUE(panel_->Control()->Expand(Entry(3), kTlExpand));
    }
    ASSERT_TRUE(panel_->Control()->SelectItem(Entry(3)));
    ui::testing::MessageSpy spy(frame_->m_hWnd);
    ui::testing::Key(c.key, c.mods);
    Pump();
    EXPECT_EQ(panel_->IsWindowVisible() == FALSE, c.hidden);
    EXPECT_EQ(spy.Count(kMsgHideHelpAssistant), c.hidden ? 1 : 0);
    if (c.hidden) {
      EXPECT_TRUE(panel_->HiddenByUser());
      EXPECT_EQ(spy.Last(kMsgHideHelpAssistant)->wParam, 1u);
    } else {
      EXPECT_EQ(panel_->Control()->IsExpanded(Entry(3)), c.open);
    }
    ASSERT_TRUE(panel_->Control()->Expand(Entry(3), kTlCollapse));
    ShowHelpAssistant(false, nullptr);
  }
}

// The scroll zone the tree list reports under the mouse, as the panel
// keeps it: 2 over the up arrow, 3 over the down arrow, -1 elsewhere.
TEST_F(HelpWizardPanelTest, TheHoverZoneIsKeptAsTheTreeListReportsIt) {
  const struct {
    LPARAM reported;  // the tree list's zone: 2 up, 4 down, 0 none
    int kept;
  } cases[] = {{2, 2}, {0, -1}, {4, 3}, {1, -1}, {3, -1}};
  const UINT message = panel_->Control()->NotifyMessage();
  ASSERT_NE(message, 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    panel_->SendMessage(message, kTlnHoverZone, c.reported);
    EXPECT_EQ(panel_->HoverZone(), c.kept);
  }
}

TEST_F(HelpWizardPanelTest, TheMouseRestingOnAnItemShowsItsTipOnce) {
  Show(350);
  ui::testing::Click(Tree(), On(0));  // Restore open: its topics shown
  tip_.Cancel();
  ui::testing::MouseMove(Tree(), On(1));
  Pump();
  EXPECT_EQ(tip_.ShownText(), "Clicks and crackle");
  EXPECT_EQ(FrameHelpNews().tipPoint.x, Place().right) << "beside the panel";
  EXPECT_EQ(panel_->Control()->GetSelectedItem(), Entry(1)) << "the hovered entry is the hot one";
  tip_.Cancel();
  ui::testing::MouseMove(Tree(), POINT{On(1).x + 20, On(1).y + 2});  // the same item again
  Pump();
  EXPECT_EQ(tip_.ShownText(), "");
  ui::testing::MouseMove(Tree(), On(2));
  Pump();
  EXPECT_EQ(tip_.ShownText(), "Tape hiss");
  // Another program takes the activation: the tip goes; coming back
  // closes the assistant.
  frame_->SendMessage(WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(tip_.ShownText(), "");
  ASSERT_TRUE(panel_->IsWindowVisible());
  frame_->SendMessage(WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_FALSE(panel_->IsWindowVisible());
}

// What the panel draws, from the file's layout: the icon of the state
// (closed category 0, open 1, topic 2), the highlight background under the
// mouse, the line under a closed category and above every later one.
TEST_F(HelpWizardPanelTest, ItDrawsIconsBackgroundsAndLinesFromTheLayout) {
  Show(350);
  ui::testing::Click(Tree(), On(0));  // Restore open
  ui::testing::MouseMove(Tree(), On(3, 150));  // hot: Master
  Pump();
  const QImage shot = ui::testing::Snapshot(panel_->GetSafeHwnd());
  ui::testing::SaveSnapshot(shot, "help-wizard-panel");
  const auto Row = [&](int index) {
    RECT r{};
    EXPECT_TRUE(panel_->Control()->GetItemRect(Entry(index), &r, FALSE));
    return r;
  };
  const auto IconAt = [&](int index, int indent) {
    const RECT r = Row(index);
    return ui::testing::PixelAt(shot, indent + 2, r.top + (r.bottom - r.top - 6 + 1) / 2 + 2);
  };
  EXPECT_EQ(IconAt(0, 10), kGreen) << "an open category";
  EXPECT_EQ(IconAt(1, 30), kBlue) << "a topic";
  EXPECT_EQ(IconAt(3, 10), kRed) << "a closed category";
  const RECT master = Row(3);
  const int right = Place().right - Place().left - 20;  // beyond every title
  EXPECT_EQ(ui::testing::PixelAt(shot, right, (master.top + master.bottom) / 2), kHighlight);
  EXPECT_EQ(ui::testing::PixelAt(shot, right, Row(1).top + 3), RGB(228, 227, 232));
  // Shades under the closed Master, Foreground over it; none under Restore.
  const QRect blue = ui::testing::InkBox(shot, QRect(right - 40, master.top, 40, master.bottom - master.top), kBlue);
  EXPECT_FALSE(blue.isEmpty());
  EXPECT_GE(blue.top(), master.bottom - 3);
  const QRect grey = ui::testing::InkBox(shot, QRect(right - 40, master.top, 40, master.bottom - master.top), RGB(150, 148, 162));
  EXPECT_FALSE(grey.isEmpty());
  EXPECT_LE(grey.bottom(), master.top + 2);
  const RECT restore = Row(0);
  EXPECT_TRUE(ui::testing::InkBox(shot, QRect(right - 40, restore.top, 40, restore.bottom - restore.top), kBlue).isEmpty());
  // The titles, right of every icon, in the text colour of their kind and
  // state (the defaults): the topics at rest, the category under the mouse.
  const auto inked = [&](int index, COLORREF colour) {
    const RECT r = Row(index);
    return !ui::testing::InkBox(shot, QRect(45, r.top, right - 45, r.bottom - r.top), colour).isEmpty();
  };
  const COLORREF topicText = RGB(35, 51, 213), hotText = RGB(0, 0, 255);
  EXPECT_TRUE(inked(1, topicText));
  EXPECT_TRUE(inked(2, topicText));
  EXPECT_FALSE(inked(1, hotText));
  EXPECT_TRUE(inked(3, hotText));
  EXPECT_FALSE(inked(3, topicText));
  // Each title stands on its row's own background, the hot one's too, not
  // on a box of another colour.
  for (const int index : {1, 2, 3}) {
    EXPECT_FALSE(inked(index, RGB(255, 255, 255))) << index;
    EXPECT_FALSE(inked(index, RGB(0, 0, 0))) << index;
  }
}

// Where an entry's icon and a category's lines lie, row by row, with a line
// one pixel wide: a popup panel draws Foreground across the top of every
// category but the first and Shades across the last row of a closed one; a
// plain panel one Foreground line 6 rows above the bottom, under the text
// only (from the text's start to the cutter). Topics get no lines.
TEST_F(HelpWizardPanelTest, ACategorysLinesLieOnTheRowsOfItsKindOfPanel) {
  constexpr COLORREF kFore = RGB(0, 150, 0), kShade = RGB(200, 0, 0);
  const std::string layout = "ID=30\nLevel=0\nTitle=Master\nID=31\nLevel=1\nTitle=Normalise\n"
                             "[Layout]\nLine=1\nForeground=0 150 0\nShades=200 0 0\nCIndent=12\nCSpacer=4\n"
                             "CCutter=9\nIconbar=" + bar_ + " 3\n";
  // The rows and columns of `colour` in an entry, relative to the entry; empty when none.
  struct Ink {
    int top, bottom, left, right;
    bool operator==(const Ink&) const = default;
  };
  const auto ink = [&](const QImage& shot, int index, COLORREF colour) -> std::optional<Ink> {
    RECT r{};
    EXPECT_TRUE(panel_->Control()->GetItemRect(Entry(index), &r, FALSE)) << index;
    const QRect box = ui::testing::InkBox(shot, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), colour);
    if (box.isEmpty()) return std::nullopt;
    return Ink{box.top() - r.top, box.bottom() - r.top, box.left() - r.left, box.right() - r.left};
  };
  const auto entry = [&](int index) {
    RECT r{};
    EXPECT_TRUE(panel_->Control()->GetItemRect(Entry(index), &r, FALSE)) << index;
    return r;
  };
  for (const bool popup : {true, false}) {
    SCOPED_TRACE(popup ? "popup" : "plain");
    ASSERT_TRUE(Remake(layout, popup ? kHelpStylePopup | kHelpStyleGrowUp : 0));
    if (popup) {
      Show(350);
    } else {
      panel_->MoveWindow(10, 10, 300, 400);
      panel_->ShowWindow(SW_SHOW);
      Pump();
    }
    // Restore open, Master closed: a popup opens with a click, a plain panel with a double click.
    if (popup) {
      ui::testing::Click(Tree(), On(0));
    } else {
      ui::testing::DoubleClick(Tree(), On(0));
    }
    ui::testing::MouseMove(Tree(), POINT{1, 1000});  // nothing hot
    Pump();
    const QImage shot = ui::testing::Snapshot(panel_->GetSafeHwnd());
    ui::testing::SaveSnapshot(shot, popup ? "help-wizard-lines-popup" : "help-wizard-lines-plain");
    // Entries: 0 Restore (category, open), 1 Remove clicks, 2 Master (category, closed).
    for (const int index : {0, 2}) {
      SCOPED_TRACE(index);
      const RECT r = entry(index);
      const int h = r.bottom - r.top, w = r.right - r.left;
      const std::optional<Ink> fore = ink(shot, index, kFore), shade = ink(shot, index, kShade);
      if (popup) {
        if (index == 0) {
          EXPECT_FALSE(fore.has_value()) << "the first item has no line above it";
          EXPECT_FALSE(shade.has_value()) << "open: no shade";
        } else {
          EXPECT_EQ(fore, (Ink{0, 0, 0, w - 1}));
          EXPECT_EQ(shade, (Ink{h - 1, h - 1, 0, w - 1})) << "closed: the shade on its last row";
        }
      } else {
        EXPECT_EQ(fore, (Ink{h - 6, h - 6, 12 + 6 + 4, w - 9 - 1})) << "under the text";
        EXPECT_FALSE(shade.has_value());
      }
    }
    EXPECT_FALSE(ink(shot, 1, kFore).has_value()) << "a topic";
    EXPECT_FALSE(ink(shot, 1, kShade).has_value()) << "a topic";
    // The icons of the bar (6 by 6) at their kind's indent, centred with
    // the odd row below: the open category's, the topic's, the closed one's.
    const struct {
      int index;
      COLORREF icon;
      int indent;
    } icons[] = {{0, kGreen, 12}, {1, kBlue, 30}, {2, kRed, 12}};
    for (const auto& c : icons) {
      SCOPED_TRACE(c.index);
      const int h = entry(c.index).bottom - entry(c.index).top;
      const int top = (h - 6 + 1) / 2;
      EXPECT_EQ(ink(shot, c.index, c.icon), (Ink{top, top + 5, c.indent, c.indent + 5}));
    }
  }
}

TEST_F(HelpWizardPanelTest, AnIconBarThatCannotBeReadLeavesTheBarEmpty) {
  std::ifstream in(bar_, std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string flat = good;
  flat[22] = flat[23] = flat[24] = flat[25] = 0;  // height 0
  std::string huge = good;
  huge[18] = huge[22] = 0, huge[19] = huge[23] = 0, huge[20] = huge[24] = 0x10;  // 1048576 x 1048576
  // A PNG of 3 x 2 pixels as ImageMagick writes it.
  const uint8_t pngBytes[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x12, 0x16, 0xf1, 0x4d, 0x00,
      0x00, 0x00, 0x18, 0x49, 0x44, 0x41, 0x54, 0x08, 0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0xc0, 0x00, 0xc1, 0x02,
      0x0a, 0x06, 0xff, 0xff, 0xff, 0x67, 0x60, 0x60, 0x00, 0x00, 0x3e, 0xb8, 0x06, 0x5b, 0xce, 0xbc, 0x1f,
      0x6e, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
  };
  const std::string png(reinterpret_cast<const char*>(pngBytes), sizeof pngBytes);
  struct Case {
    const char* name;
    std::string bytes;
    bool drawn;
  };
  const Case cases[] = {
      {"good.bmp", good, true},  {"bar.png", png, true},    {"cut.bmp", good.substr(0, good.size() - 7), false},
      {"flat.bmp", flat, false}, {"huge.bmp", huge, false}, {"notes.bmp", "not a picture", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bar = Scratch(c.name), ini = Scratch("bar.ini");
    std::ofstream(bar, std::ios::binary) << c.bytes;
    std::ofstream(ini) << "ID=1\nLevel=0\nTitle=One\n[Layout]\nIconbar=" << bar << " 3\n";
    CHelpWizardCtrl panel(ini, kHelpStylePopup);
    EXPECT_EQ(panel.HasIconBar(), c.drawn);
    std::remove(bar.c_str());
    std::remove(ini.c_str());
  }
}

TEST(HelpWizardLayout, TheFilesValuesWithTheirDefaultsAndLimits) {
  const std::string ini = Scratch("layout.ini");
  std::ofstream(ini) << "[Layout]\nMargins=4 6 8\nBackground=1 2 3\nLine=900\nnokey=12\nCHeight=-5\n"
                     << "TDFontstyle=11.5 700 1 1\nTHFontstyle=nonsense\nTDefIcons=7 8\nIconbar=bar.bmp 0\n";
  const HelpWizardLayout missing = ReadHelpWizardLayout("/nonexistent/helpwizard.ini", "Face");
  const HelpWizardLayout read = ReadHelpWizardLayout(ini, "Face");
  std::remove(ini.c_str());
  EXPECT_EQ(missing.margins.top, 10);
  EXPECT_EQ(missing.background, RGB(228, 227, 232));
  EXPECT_EQ(missing.header, "Hilfeassistent");
  EXPECT_EQ(missing.headerColour, RGB(0, 0, 128));
  EXPECT_EQ(missing.category.height, 40);
  EXPECT_EQ(missing.topic.state[kHelpStateHighlight].underline, true);
  EXPECT_EQ(missing.topic.state[kHelpStateDefault].face, "Face");
  EXPECT_EQ(missing.topic.defIcons[0], 2);
  EXPECT_EQ(missing.topic.defIcons[1], -1);

  EXPECT_EQ(read.margins.top, 10) << "three numbers are not margins";
  EXPECT_EQ(read.background, RGB(1, 2, 3));
  EXPECT_EQ(read.line, 64);
  EXPECT_EQ(read.header, "12");
  EXPECT_EQ(read.headerHeight, 12);
  EXPECT_EQ(read.category.height, 0);
  EXPECT_DOUBLE_EQ(read.topic.state[kHelpStateDefault].size, 11.5);
  EXPECT_EQ(read.topic.state[kHelpStateDefault].weight, 700);
  EXPECT_TRUE(read.topic.state[kHelpStateDefault].italic);
  EXPECT_DOUBLE_EQ(read.topic.state[kHelpStateHighlight].size, 8.0);
  EXPECT_EQ(read.topic.defIcons[0], 7);
  EXPECT_TRUE(read.iconBar.empty()) << "no icons in the bar";
}

// A font style's size is held to 1 .. 200 points and its weight to
// 0 .. 1000, each end taken as it stands.
TEST(HelpWizardLayout, FontSizesAndWeightsAreHeldToTheirRanges) {
  const struct {
    const char* style;
    double size;
    int weight;
  } cases[] = {
      {"300 1500 0 0", 200.0, 1000}, {"200 1000 0 0", 200.0, 1000}, {"12 1001 0 0", 12.0, 1000},
      {"0.5 -3 0 0", 1.0, 0},       {"1 0 0 0", 1.0, 0},           {"9 1 0 0", 9.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    const std::string ini = Scratch("fontstyle.ini");
    std::ofstream(ini) << "[Layout]\nTDFontstyle=" << c.style << "\n";
    const HelpWizardLayout read = ReadHelpWizardLayout(ini, "Face");
    std::remove(ini.c_str());
    EXPECT_DOUBLE_EQ(read.topic.state[kHelpStateDefault].size, c.size);
    EXPECT_EQ(read.topic.state[kHelpStateDefault].weight, c.weight);
  }
}

// Every value of the layout: with no file each is its documented default;
// a file that gives every key its own value reaches each field (a field
// left at its default or taken from a neighbour's key shows).
TEST(HelpWizardLayout, EveryKeyHasItsDefaultAndReachesItsOwnField) {
  struct Font {
    const char* face;
    double size;
    int weight;
    bool italic, underline;
    COLORREF text, background;
  };
  struct Kind {
    int indexing, height, leading, indent, spacer, cutter;
    COLORREF colour;
    int icons, def0, def1;
    Font state[3];
  };
  struct Case {
    const char* what;
    std::string file;  // the Layout section's lines, empty: no file
    RECT margins;
    COLORREF background, foreground, shades;
    int line;
    const char* header;
    int headerHeight;
    COLORREF headerColour;
    const char* iconBar;
    int iconCount;
    Kind category, topic;
  };
  const COLORREF grey = RGB(228, 227, 232);
  const Case cases[] = {
      {"no file", "", RECT{0, 10, 0, 10}, grey, RGB(150, 148, 162), RGB(0, 0, 255), 2, "Hilfeassistent", 0,
       RGB(0, 0, 128), "", 0,
       Kind{1, 40, 10, 10, 5, 5, grey, 1, 0, 1,
            {Font{"Face", 8.5, 400, false, false, RGB(34, 45, 160), grey},
             Font{"Face", 8.5, 400, false, false, RGB(0, 0, 255), grey},
             Font{"Face", 8.5, 400, false, false, RGB(0, 0, 255), grey}}},
       Kind{0, 20, 10, 30, 5, 5, grey, 1, 2, -1,
            {Font{"Face", 8.0, 400, false, false, RGB(35, 51, 213), grey},
             Font{"Face", 8.0, 400, false, true, RGB(0, 0, 255), grey},
             Font{"Face", 8.0, 400, false, true, RGB(0, 0, 255), grey}}}},
      {"every key",
       "Margins=1 2 3 4\nBackground=5 6 7\nForeground=8 9 10\nShades=11 12 13\nLine=3\nnokey=14\n"
       "Iconbar=icons.bmp 7\n"
       "CIndexing=0\nCHeight=41\nCLeading=11\nCIndent=12\nCSpacer=6\nCCutter=7\nCategory=15 16 17\nCIcons=0\n"
       "CDefIcons=3 4\nCDFont=CD\nCDFontstyle=9 500 1 0\nCDTextcolor=18 19 20\nCDefault=21 22 23\n"
       "CHFont=CH\nCHFontstyle=9.5 600 0 1\nCHTextcolor=24 25 26\nCHighlite=27 28 29\n"
       "CSFont=CS\nCSFontstyle=10 700 1 1\nCSTextcolor=30 31 32\nCSelected=33 34 35\n"
       "TIndexing=1\nTHeight=21\nTLeading=13\nTIndent=31\nTSpacer=8\nTCutter=9\nTopic=36 37 38\nTIcons=0\n"
       "TDefIcons=5 6\nTDFont=TD\nTDFontstyle=11 300 1 0\nTDTextcolor=39 40 41\nTDefault=42 43 44\n"
       "THFont=TH\nTHFontstyle=12 200 0 0\nTHTextcolor=45 46 47\nTHighlite=48 49 50\n"
       "TSFont=TS\nTSFontstyle=13 100 0 0\nTSTextcolor=51 52 53\nTSelected=54 55 56\n",
       RECT{1, 2, 3, 4}, RGB(5, 6, 7), RGB(8, 9, 10), RGB(11, 12, 13), 3, "14", 14, 0 /* unchecked: "14" is no colour */,
       "icons.bmp", 7,
       Kind{0, 41, 11, 12, 6, 7, RGB(15, 16, 17), 0, 3, 4,
            {Font{"CD", 9.0, 500, true, false, RGB(18, 19, 20), RGB(21, 22, 23)},
             Font{"CH", 9.5, 600, false, true, RGB(24, 25, 26), RGB(27, 28, 29)},
             Font{"CS", 10.0, 700, true, true, RGB(30, 31, 32), RGB(33, 34, 35)}}},
       Kind{1, 21, 13, 31, 8, 9, RGB(36, 37, 38), 0, 5, 6,
            {Font{"TD", 11.0, 300, true, false, RGB(39, 40, 41), RGB(42, 43, 44)},
             Font{"TH", 12.0, 200, false, false, RGB(45, 46, 47), RGB(48, 49, 50)},
             Font{"TS", 13.0, 100, false, false, RGB(51, 52, 53), RGB(54, 55, 56)}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string ini = c.file.empty() ? "/nonexistent/helpwizard.ini" : Scratch("every.ini");
    if (!c.file.empty()) std::ofstream(ini) << "[Layout]\n" << c.file;
    const HelpWizardLayout l = ReadHelpWizardLayout(ini, "Face");
    if (!c.file.empty()) std::remove(ini.c_str());
    EXPECT_EQ(l.margins.left, c.margins.left);
    EXPECT_EQ(l.margins.top, c.margins.top);
    EXPECT_EQ(l.margins.right, c.margins.right);
    EXPECT_EQ(l.margins.bottom, c.margins.bottom);
    EXPECT_EQ(l.background, c.background);
    EXPECT_EQ(l.foreground, c.foreground);
    EXPECT_EQ(l.shades, c.shades);
    EXPECT_EQ(l.line, c.line);
    EXPECT_EQ(l.header, c.header);
    EXPECT_EQ(l.headerHeight, c.headerHeight);
    EXPECT_EQ(l.iconBar, c.iconBar);
    EXPECT_EQ(l.iconCount, c.iconCount);
    if (c.file.empty()) {
      EXPECT_EQ(l.headerColour, c.headerColour);
    }
    const std::pair<const HelpWizardKind*, const Kind*> kinds[] = {{&l.category, &c.category}, {&l.topic, &c.topic}};
    for (const auto& [got, want] : kinds) {
      SCOPED_TRACE(got == &l.category ? "category" : "topic");
      EXPECT_EQ(got->indexing, want->indexing);
      EXPECT_EQ(got->height, want->height);
      EXPECT_EQ(got->leading, want->leading);
      EXPECT_EQ(got->indent, want->indent);
      EXPECT_EQ(got->spacer, want->spacer);
      EXPECT_EQ(got->cutter, want->cutter);
      EXPECT_EQ(got->colour, want->colour);
      EXPECT_EQ(got->icons, want->icons);
      EXPECT_EQ(got->defIcons[0], want->def0);
      EXPECT_EQ(got->defIcons[1], want->def1);
      for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        const HelpWizardFont& f = got->state[s];
        const Font& w = want->state[s];
        EXPECT_EQ(f.face, w.face);
        EXPECT_DOUBLE_EQ(f.size, w.size);
        EXPECT_EQ(f.weight, w.weight);
        EXPECT_EQ(f.italic, w.italic);
        EXPECT_EQ(f.underline, w.underline);
        EXPECT_EQ(f.text, w.text);
        EXPECT_EQ(f.background, w.background);
      }
    }
  }
}

// A file name is looked up in the program's folder, then in its "Bitmaps"
// folder; the first found is read, none gives no items and no path.
TEST(HelpWizardFile, TheProgramFolderComesBeforeItsBitmapsFolder) {
  ProgramFolderFiles files;
  const std::string bitmaps = files.folder() + "Bitmaps";
  std::error_code ec;
  const bool made = !std::filesystem::exists(bitmaps, ec);
  std::filesystem::create_directories(bitmaps, ec);
  const std::string name = "helpwizard-lookup.ini";
  struct Case {
    const char* what;
    bool inFolder, inBitmaps;
    std::string path;  // empty: none found
    size_t items;
  };
  const Case cases[] = {
      {"in the Bitmaps folder only", false, true, bitmaps + "/" + name, 1},
      {"in both", true, true, files.folder() + name, 2},
      {"in the program folder only", true, false, files.folder() + name, 2},
      {"nowhere", false, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files.Write(name, c.inFolder ? "ID=1\nLevel=0\nTitle=One\nID=2\nLevel=0\nTitle=Two\n" : "");
    files.Write("Bitmaps/" + name, c.inBitmaps ? "ID=3\nLevel=0\nTitle=Three\n" : "");
    CHelpWizardCtrl panel(name, kHelpStylePopup);
    std::string path;
    EXPECT_EQ(panel.GetHelpWizardIniPath(&path), !c.path.empty());
    EXPECT_EQ(std::filesystem::path(path).lexically_normal(), std::filesystem::path(c.path).lexically_normal());
    EXPECT_EQ(panel.Items().size(), c.items);
  }
  files.Clear();
  if (made) std::filesystem::remove(bitmaps, ec);
}

TEST(HelpWizardIcons, TheStatesOpenFormComesFirstThenTheDefaults) {
  HelpWizardKind category;
  category.defIcons[0] = 0;
  category.defIcons[1] = 1;
  HelpWizardKind topic;
  topic.defIcons[0] = 2;
  topic.defIcons[1] = -1;
  SHelpWizardItem open, closed, leaf, own;
  open.children = closed.children = own.children = 2;
  open.flags = own.flags = 1;
  own.icons[0] = 10, own.icons[1] = 11, own.icons[2] = 12, own.icons[3] = 13, own.icons[4] = 14;
  struct Case {
    const SHelpWizardItem* item;
    const HelpWizardKind* kind;
    int state, icon;
  } cases[] = {
      {&open, &category, kHelpStateDefault, 1},    {&closed, &category, kHelpStateDefault, 0},
      {&leaf, &topic, kHelpStateHighlight, 2},     {&own, &category, kHelpStateHighlight, 14},
      {&own, &category, kHelpStateSelected, 12},   // no open selected icon: the plain one
      {&own, &category, kHelpStateDefault, 13},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseHelpIcon(*c.item, *c.kind, c.state), c.icon) << c.state;
}

}  // namespace
}  // namespace rx
