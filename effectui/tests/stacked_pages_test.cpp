// A stacked page dialog with three pages, made and driven as the tempo
// wizard makes and drives its pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effectui/controls/stacked_pages.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

// AddDialog stores a template under kDialog and under each page id. kMissing gets none, and
// Wizard::CreatePage returns null for it.
constexpr UINT kDialog = 29950, kPlaceholder = 2224, kPageA = 29951, kPageB = 29952, kPageC = 29953, kMissing = 29954;

// Shared by the pages and the wizard, so one list holds their calls in the order they happened. A
// test clears it just before the steps whose calls it compares.
std::vector<std::string> g_log;

class Page : public TStackedPageBeauty {
 public:
  Page(UINT id, CWnd* parent) : TStackedPageBeauty(id, parent), id_(id) {}
  void OnActivatePage() override { g_log.push_back("Activate " + std::to_string(id_)); }
  void OnDeactivatePage() override { g_log.push_back("Deactivate " + std::to_string(id_)); }
  void OnPageCreated() override { g_log.push_back("Created " + std::to_string(id_)); }
  void OnPageDestroying() override { g_log.push_back("Destroying " + std::to_string(id_)); }
  // Logs the value passed, not the page id, so UpdatePage(1) gives "Update 1" whichever page gets
  // it.
  void UpdatePage(int v) override { g_log.push_back("Update " + std::to_string(v)); }

 private:
  UINT id_;
};

class Wizard : public TStackedDialogBeauty {
 public:
  Wizard() : TStackedDialogBeauty(kPlaceholder, kDialog, nullptr) {}

 protected:
  // The null result for kMissing is what makes AddPage refuse a page.
  TStackedPageBeauty* CreatePage(UINT id) override { return id == kMissing ? nullptr : new Page(id, this); }
  void OnPageShown(UINT id, BOOL shown) override {
    g_log.push_back(std::string("Shown ") + std::to_string(id) + (shown ? " T" : " F"));
  }
};

class StackedPagesTest : public rx::ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    auto& module = rx::ui::dlg::ProgramModule();
    // The module keeps its templates from one test to the next, so they are added only when the
    // lookup finds none.
    if (module.FindDialog(kDialog) == nullptr) {
      rx::ui::dlg::DialogTemplate t;
      t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
      t.caption = "Steps";
      t.cx = 240;
      t.cy = 160;
      t.items.push_back({"Static", static_cast<int>(kPlaceholder), "", 20, 30, 100, 50, WS_VISIBLE});
      module.AddDialog(kDialog, t);
      for (UINT id : {kPageA, kPageB, kPageC}) {
        rx::ui::dlg::DialogTemplate p;
        // Without WS_VISIBLE a page starts hidden, which the first test relies on before it goes
        // to any page.
        p.style = WS_CHILD;
        p.cx = 100;
        p.cy = 50;
        p.items.push_back({"Edit", 100, "", 5, 5, 60, 12, WS_VISIBLE | WS_TABSTOP});
        module.AddDialog(id, p);
      }
    }
    ASSERT_TRUE(wizard_.Create(kDialog, nullptr));
    // A failed assertion here ends SetUp, and gtest then skips the test body, so the tests may
    // count on three pages.
    for (UINT id : {kPageA, kPageB, kPageC}) ASSERT_NE(wizard_.AddPage(id, 0, 0, 0), nullptr);
    g_log.clear();
  }
  Wizard wizard_;
};

TEST_F(StackedPagesTest, PagesShareTheCornerAndMoveOneAtATime) {
  EXPECT_EQ(wizard_.GetPageCount(), 3);
  // Page numbers start at 1, and 0 means no page is shown. kPageB, added second, is therefore
  // number 2.
  EXPECT_EQ(wizard_.GetActivePageNumber(), 0);
  // With this style, dialog keyboard navigation such as Tab goes into the child pages' controls.
  EXPECT_NE(GetWindowLong(wizard_.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_CONTROLPARENT, 0);
  // Every page sits at the placeholder's corner.
  RECT holder{}, page{};
  // GetWindowRect gives screen coordinates, so the placeholder and the pages compare directly.
  wizard_.GetDlgItem(kPlaceholder)->GetWindowRect(&holder);
  for (UINT id : {kPageA, kPageB, kPageC}) {
    wizard_.FindPage(id)->page->GetWindowRect(&page);
    EXPECT_EQ(page.left, holder.left);
    EXPECT_EQ(page.top, holder.top);
    EXPECT_FALSE(wizard_.FindPage(id)->page->IsWindowVisible());
  }
  wizard_.GoToPage(kPageB);
  EXPECT_EQ(wizard_.GetActivePageNumber(), 2);
  EXPECT_TRUE(wizard_.FindPage(kPageB)->page->IsWindowVisible());
  g_log.clear();
  // The shown page asked again is hidden and shown again, in this order.
  wizard_.GoToPage(kPageB);
  // On both sides the page's own hook runs before the dialog's OnPageShown.
  const std::vector<std::string> again = {"Deactivate 29952", "Shown 29952 F", "Activate 29952", "Shown 29952 T"};
  EXPECT_EQ(g_log, again);
  wizard_.GoToNextPage();
  EXPECT_EQ(wizard_.GetActivePage()->pageId, kPageC);
  wizard_.GoToNextPage();  // the last stays
  EXPECT_EQ(wizard_.GetActivePage()->pageId, kPageC);
  wizard_.GoToPreviousPage();
  EXPECT_EQ(wizard_.GetActivePage()->pageId, kPageB);
  // An unknown id hides the shown page and shows none.
  wizard_.GoToPage(4711);
  EXPECT_EQ(wizard_.GetActivePage(), nullptr);
  EXPECT_EQ(wizard_.GetActivePageNumber(), 0);
  wizard_.GoToPreviousPage();  // none shown: the first
  EXPECT_EQ(wizard_.GetActivePageNumber(), 1);
  wizard_.GetActivePage()->UpdatePage(1);
  EXPECT_EQ(g_log.back(), "Update 1");
}

TEST_F(StackedPagesTest, EnterAndEscapeInsideAPageKeepItAndANullPageIsRefused) {
  wizard_.GoToPage(kPageA);
  CWnd* page = wizard_.GetActivePage()->page.get();
  // Enter and Escape reach a dialog as these two commands, and the default dialog handling of
  // either would end it.
  page->SendMessage(WM_COMMAND, IDOK, 0);
  page->SendMessage(WM_COMMAND, IDCANCEL, 0);
  // Runs anything the commands only posted, so a delayed close would show in the checks below.
  rx::ui::testing::Pump();
  // This must hold before the raw pointer is used again, because the entry owns the page.
  ASSERT_NE(wizard_.GetActivePage(), nullptr);
  EXPECT_TRUE(IsWindow(page->GetSafeHwnd()));
  EXPECT_TRUE(page->IsWindowVisible());
  EXPECT_TRUE(IsWindow(wizard_.GetSafeHwnd()));
  // A dialog that has no page for an id adds nothing.
  EXPECT_EQ(wizard_.AddPage(kMissing, 0, 0, 0), nullptr);
  EXPECT_EQ(wizard_.GetPageCount(), 3);
  // Removing takes the entry out of the list, so the count drops to 2, while DestroyPage keeps the
  // entry.
  wizard_.RemovePage(wizard_.FindPage(kPageB));
  EXPECT_EQ(wizard_.GetPageCount(), 2);
  EXPECT_EQ(wizard_.FindPage(kPageB), nullptr);
  wizard_.DestroyWindow();
  EXPECT_EQ(wizard_.GetPageCount(), 0);
}

}  // namespace

namespace {

TEST_F(StackedPagesTest, ClosingTheDialogClosesThePagesStillMadeAndFreesEveryEntry) {
  // The close then meets one shown page, C, and one hidden page, B.
  wizard_.GoToPage(kPageC);
  // A page already destroyed keeps its entry; the close frees it untouched.
  wizard_.DestroyPage(wizard_.FindPage(kPageA));
  // The handles are copied now because the close frees the entries they are read from.
  HWND b = wizard_.FindPage(kPageB)->page->GetSafeHwnd(), c = wizard_.FindPage(kPageC)->page->GetSafeHwnd();
  ASSERT_EQ(wizard_.GetPageCount(), 3);
  g_log.clear();
  wizard_.DestroyWindow();
  // Each page still made leaves in list order, both calls before its window goes.
  const std::vector<std::string> closed = {"Deactivate 29952", "Destroying 29952", "Deactivate 29953",
                                           "Destroying 29953"};
  // B gets its Deactivate although it was never shown, and page A, destroyed before the log was
  // cleared, adds no line.
  EXPECT_EQ(g_log, closed);
  EXPECT_EQ(wizard_.GetPageCount(), 0);
  EXPECT_FALSE(IsWindow(b));
  EXPECT_FALSE(IsWindow(c));
  // Again on the empty list (as the destructor does): nothing.
  g_log.clear();
  wizard_.CloseStackedPages();
  EXPECT_TRUE(g_log.empty());
}

}  // namespace
