// Property sheets: pages made when first shown, tabs that switch them
// unless the leaving page refuses, Apply enabled by a changed page, OK
// applying every page that was made, Cancel resetting them, modeless use.
#include <gtest/gtest.h>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/ddx.h"
#include "platform/ui/dlg/propsheet.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/fixture.h"

namespace {

using namespace rx::ui::testing;
using rx::ui::dlg::DialogTemplate;

constexpr UINT kGeneralRes = 7201, kLevelRes = 7202;
constexpr int kValueEdit = 1001, kLevelEdit = 1002;
// Shared by both pages, so whichever is active refuses; SetUp clears it for the next test.
bool g_refuseLeave = false;

// Counts the calls the sheet makes. Apart from the reset and a refused leave, the calls go on to
// the base class, so its data exchange still takes place.
class Page : public CPropertyPage {
 public:
  explicit Page(UINT res) : CPropertyPage(res) {}
  int value = 0;
  int applied = 0, reset = 0, shown = 0;
  BOOL OnSetActive() override {
    ++shown;
    return CPropertyPage::OnSetActive();
  }
  // A refusal skips the base class, so the page's data is not fetched from its controls either.
  BOOL OnKillActive() override { return g_refuseLeave ? FALSE : CPropertyPage::OnKillActive(); }
  BOOL OnApply() override {
    ++applied;
    return CPropertyPage::OnApply();
  }
  void OnReset() override { ++reset; }

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    // Both pages use this class but the Level template has no kValueEdit, so the exchange is
    // limited to the General page.
    if (m_lpszTemplateName == kGeneralRes) DDX_Text(dx, kValueEdit, value);
  }
};

DialogTemplate PageTemplate(const char* caption, int editId) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;  // the sheet makes it a child
  t.caption = caption;
  t.cx = 160;
  t.cy = 80;
  t.items = {{"Edit", editId, "", 10, 10, 80, 12, WS_VISIBLE | WS_TABSTOP | WS_BORDER}};
  return t;
}

class PropertySheetTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_refuseLeave = false;
    rx::ui::dlg::ProgramModule().AddDialog(kGeneralRes, PageTemplate("General", kValueEdit));
    rx::ui::dlg::ProgramModule().AddDialog(kLevelRes, PageTemplate("Level", kLevelEdit));
    // The order of adding gives the page indexes used below: General is 0, Level is 1.
    sheet_.AddPage(&general_);
    sheet_.AddPage(&level_);
  }
  HWND Tab() const { return GetDlgItem(sheet_.m_hWnd, 0x3020); }
  // Asks the tab control itself, so the place follows its font and captions. The rectangle is in
  // the tab's client coordinates, as Click is given them.
  POINT TabItemCentre(int index) const {
    RECT r{};
    SendMessage(Tab(), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  CPropertySheet sheet_{"Settings"};
  Page general_{kGeneralRes}, level_{kLevelRes};
};

TEST_F(PropertySheetTest, TabsSwitchPagesAndOkAppliesEveryPageThatWasMade) {
  // Proves that the callback ran; without it the expectations inside could be skipped unseen.
  bool checked = false;
  OnModalLoop([&](HWND) {
    checked = true;
    ASSERT_NE(general_.m_hWnd, nullptr);
    EXPECT_TRUE(IsWindowVisible(general_.m_hWnd));
    EXPECT_EQ(level_.m_hWnd, nullptr);  // made when first shown
    EXPECT_EQ(SendMessage(Tab(), TCM_GETITEMCOUNT, 0, 0), 2);
    HWND apply = GetDlgItem(sheet_.m_hWnd, static_cast<int>(ID_APPLY_NOW));
    EXPECT_FALSE(IsWindowEnabled(apply));
    SetDlgItemText(general_.m_hWnd, kValueEdit, "42");
    general_.SetModified();
    EXPECT_TRUE(IsWindowEnabled(apply));

    // A click on the second tab: the first page gives its data, the
    // second comes.
    Click(Tab(), TabItemCentre(1));
    EXPECT_EQ(sheet_.GetActiveIndex(), 1);
    EXPECT_EQ(general_.value, 42);
    ASSERT_NE(level_.m_hWnd, nullptr);
    EXPECT_TRUE(IsWindowVisible(level_.m_hWnd));
    EXPECT_FALSE(IsWindowVisible(general_.m_hWnd));

    // A page that refuses to be left stays, by tab and by call.
    g_refuseLeave = true;
    Click(Tab(), TabItemCentre(0));
    EXPECT_EQ(sheet_.GetActiveIndex(), 1);
    // The tab control's own selection must agree with the active page, not stay on the tab that
    // was clicked.
    EXPECT_EQ(SendMessage(Tab(), TCM_GETCURSEL, 0, 0), 1);
    EXPECT_FALSE(sheet_.SetActivePage(0));
    // Lifted before OK, so that a refusing page cannot hold the sheet open.
    g_refuseLeave = false;

    Click(GetDlgItem(sheet_.m_hWnd, IDOK), POINT{5, 5});
  });
  EXPECT_EQ(sheet_.DoModal(), IDOK);
  EXPECT_TRUE(checked);
  // The General page is hidden when OK is pressed and is still applied, once.
  EXPECT_EQ(general_.applied, 1);
  EXPECT_EQ(level_.applied, 1);
  EXPECT_EQ(general_.reset, 0);
  EXPECT_EQ(general_.value, 42);
}

TEST_F(PropertySheetTest, CancelResetsOnlyPagesThatWereMadeAndTheSheetStartsOnItsPage) {
  // The last argument is the index of the page to start on, so page a is not made at all.
  CPropertySheet sheet("Start on two", nullptr, 1);
  Page a(kGeneralRes), b(kLevelRes);
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  OnModalLoop([&](HWND) {
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(a.m_hWnd, nullptr);
    Key(VK_ESCAPE);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(b.reset, 1);
  EXPECT_EQ(a.reset, 0);
  EXPECT_EQ(a.applied + b.applied, 0);
}

TEST_F(PropertySheetTest, AModelessSheetAppliesWithoutClosingAndOkDestroysIt) {
  // The sheet starts on page 0, so general_ has its window as soon as Create returns.
  ASSERT_TRUE(sheet_.Create());
  EXPECT_TRUE(IsWindowVisible(sheet_.m_hWnd));
  SetDlgItemText(general_.m_hWnd, kValueEdit, "7");
  general_.SetModified();
  EXPECT_TRUE(sheet_.PressButton(PSBTN_APPLYNOW));
  EXPECT_EQ(general_.value, 7);
  EXPECT_EQ(general_.applied, 1);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet_.m_hWnd, static_cast<int>(ID_APPLY_NOW))));
  EXPECT_TRUE(IsWindow(sheet_.m_hWnd));
  // Kept aside because the sheet's own m_hWnd cannot be relied on once its window is destroyed.
  const HWND h = sheet_.m_hWnd;
  sheet_.PressButton(PSBTN_OK);
  EXPECT_FALSE(IsWindow(h));
  // One from Apply and one from OK, although nothing changed in between.
  EXPECT_EQ(general_.applied, 2);
}

}  // namespace
