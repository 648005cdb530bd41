/*
 * Creates each of four control wrappers as a child window of a popup dialog, compares the window
 * class it got with the expected name, and then drives it once through raw messages or typed
 * calls. A table pairs each class name with a function that makes the control and one that
 * exercises it, so a single loop serves them all. The fixture registers the standard classes
 * before it creates the dialog, which then parents every control. A separate test reaches a status
 * bar through its identification interface and casts back to the window.
 */
#include "guikit/controls/common_wrappers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

namespace t = ui::testing;

class CommonWrappersTest : public t::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs without its
    // parent window.
    ASSERT_TRUE(dialog_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
  }
  static std::string ClassOf(const CWnd& w) {
    // The zeroed buffer gives an empty string if the class name can't be read. It holds 31
    // characters and the terminator.
    char buf[32] = {};
    ::GetClassName(w.GetSafeHwnd(), buf, sizeof buf);
    return buf;
  }
  CWnd dialog_;
};

// The wrappers are the platform's controls: made with the class the dialog
// templates name, and answering its messages through the framework calls.
TEST_F(CommonWrappersTest, EachWrapperIsThePlatformsControl) {
  const RECT r{0, 0, 200, 100};
  struct Case {
    const char* className;
    // The new wrapper passes to the caller, whose unique_ptr deletes it.
    std::function<CWnd*(CWnd*)> make;  // created child, or null
    std::function<bool(CWnd*)> works;
  } cases[] = {
      {kTabClass,
       [&](CWnd* parent) -> CWnd* {
         auto* w = new CQV_TabCtrl;
         return w->Create(WS_CHILD | WS_VISIBLE, r, parent, 10) ? w : nullptr;
       },
       [](CWnd* w) {
         char text[] = "Audio";
         TCITEM item;
         item.mask = TCIF_TEXT;
         item.pszText = text;
         // The insert message answers with the index of the new tab, so 0 means the first one;
         // failure would be -1.
         return w->SendMessage(TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)) == 0 &&
                w->SendMessage(TCM_GETITEMCOUNT) == 1;
       }},
      {kStatusBarClass,
       [&](CWnd* parent) -> CWnd* {
         auto* w = new CQV_StatusBarCtrl;
         return w->Create(WS_CHILD | WS_VISIBLE, r, parent, 11) ? w : nullptr;
       },
       [](CWnd* w) {
         auto* bar = static_cast<CQV_StatusBarCtrl*>(w);
         // The numbers are right edges, not widths: part 0 ends at 50 and -1 stretches part 1 to
         // the end of the bar.
         const int rights[] = {50, -1};
         return bar->SetParts(2, rights) && bar->SetText("44.1 kHz", 1, 0) &&
                std::string(bar->GetText(1)) == "44.1 kHz";
       }},
      {kListViewClass,
       [&](CWnd* parent) -> CWnd* {
         auto* w = new CQV_ListCtrl;
         return w->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, r, parent, 12) ? w : nullptr;
       },
       [](CWnd* w) {
         auto* list = static_cast<CQV_ListCtrl*>(w);
         return list->InsertColumn(0, "Name") == 0 && list->InsertItem(0, "take 1") == 0 &&
                std::string(list->GetItemText(0, 0)) == "take 1";
       }},
      {kHeaderClass,
       [&](CWnd* parent) -> CWnd* {
         auto* w = new CQV_HeaderCtrl;
         return w->Create(WS_CHILD | WS_VISIBLE, r, parent, 13) ? w : nullptr;
       },
       [](CWnd* w) {
         auto* header = static_cast<CQV_HeaderCtrl*>(w);
         HDITEM item;
         item.mask = HDI_TEXT | HDI_WIDTH;
         item.pszText = const_cast<char*>("Length");
         item.cxy = 60;
         RECT rect{};
         // The first header item starts at 0, so its right edge equals its width of 60.
         return header->InsertItem(0, &item) == 0 && header->GetItemRect(0, &rect) && rect.right == 60;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    std::unique_ptr<CWnd> w(c.make(&dialog_));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ClassOf(*w), c.className);
    EXPECT_TRUE(c.works(w.get()));
    // The window goes while the wrapper is still a complete object; the unique_ptr then frees the
    // object at the end of the pass.
    w->DestroyWindow();
  }
}

TEST_F(CommonWrappersTest, StatusBarIsAddressedByItsIdentifierName) {
  CQV_StatusBarCtrl bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, RECT{0, 180, 300, 200}, &dialog_, 20));
  bar.SetIdentName("statusMain");
  CIQV_ControlIdentification* id = &bar;
  EXPECT_EQ(id->IdentName(), "statusMain");
  EXPECT_EQ(dynamic_cast<CWnd*>(id), static_cast<CWnd*>(&bar)) << "style code reaches the window through it";
}

}  // namespace
}  // namespace rx
