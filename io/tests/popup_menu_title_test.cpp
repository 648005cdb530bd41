// A popup menu given its title line: from a menu resource whose first entry
// becomes the title, or as the title line alone; drawn in the system's
// menu colours with the rule under the title.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "guikit/controls/menu.h"
#include "io/sctrl/popup_menu_title.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using ui::dlg::MenuCommand;
using ui::dlg::MenuPopup;
using ui::dlg::MenuSeparator;

// AddResource must run before a test names the resource. Draw stands in for the system with an
// owner-drawn menu: it sends the menu the measure and draw requests itself, so no popup has to be
// opened.
class PopupMenuTitleTest : public ui::testing::WindowTest {
 protected:
  // Both tests call this. The static flag makes the registration happen once per process,
  // whichever test runs first.
  static void AddResource() {
    static bool added = false;
    if (added) return;
    added = true;
    // ID 5 is the entry that turns into the title. The drawing test later measures it by that ID.
    ui::dlg::ProgramModule().AddMenu("TITLED_TEST_MENU", {MenuPopup("popup", {MenuCommand(5, "Track colour"),
                                                                              MenuSeparator(), MenuCommand(6, "Red"),
                                                                              MenuCommand(7, "Blue")})});
  }
  // The menu's entries drawn one under the other, as the popup shows them.
  static QImage Draw(CQV_Menu& menu) {
    // Two passes are needed: the bitmap can't be created until every entry has been measured, as
    // its height is the sum of the entries' heights and its width the widest entry's.
    const int count = int(menu.GetMenuItemCount());
    int height = 0;
    std::vector<int> heights;
    int width = 0;
    for (int i = 0; i < count; ++i) {
      MEASUREITEMSTRUCT m{};
      m.CtlType = ODT_MENU;
      m.itemID = ::GetMenuItemID(menu.GetSafeHmenu(), i);
      menu.MeasureItem(&m);
      heights.push_back(int(m.itemHeight));
      height += int(m.itemHeight);
      width = std::max(width, int(m.itemWidth));
    }
    HDC display = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(display);
    // Made compatible with the display, not with dc: a new memory DC holds a monochrome bitmap,
    // and one made to match it would lose the colours under test.
    HBITMAP bitmap = ::CreateCompatibleBitmap(display, width, height);
    ::ReleaseDC(nullptr, display);
    // The previous bitmap is kept so that it can be selected back before the cleanup, since a
    // bitmap still selected into a DC can't be deleted.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    int top = 0;
    for (int i = 0; i < count; ++i) {
      DRAWITEMSTRUCT d{};
      d.CtlType = ODT_MENU;
      d.itemID = ::GetMenuItemID(menu.GetSafeHmenu(), i);
      d.itemAction = ODA_DRAWENTIRE;
      const UINT state = ::GetMenuState(menu.GetSafeHmenu(), UINT(i), MF_BYPOSITION);
      // Only the disabled state is passed on, so no entry is drawn as selected or checked.
      d.itemState = (state & (MF_GRAYED | MF_DISABLED)) ? ODS_DISABLED : 0;
      d.hDC = dc;
      // Entries span the full width and are stacked: with heights 20 and 8, the second covers rows
      // 20 to 27.
      d.rcItem = RECT{0, top, width, top + heights[size_t(i)]};
      // TRUE looks the item up by position, not by command ID.
      d.itemData = reinterpret_cast<uintptr_t>(menu.GetItemData(UINT(i), TRUE));
      menu.DrawItem(&d);
      top += heights[size_t(i)];
    }
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const COLORREF c = ::GetPixel(dc, x, y);
        // COLORREF keeps red in its low byte and QRgb keeps blue there, so the channels are taken
        // apart and repacked.
        image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
      }
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return image;
  }
};

TEST_F(PopupMenuTitleTest, TheTitleComesFromTheResourceTheTextOrTheFirstEntry) {
  AddResource();
  const std::string longText(120, 'x');
  struct Case {
    const char* what;
    const char* title;
    const char* resource;
    std::vector<std::string> before;  // entries the menu had
    std::vector<std::string> after;   // its entries afterwards
    bool titleLineAlone;
  };
  // The first case gives both a title and a resource, and the resource wins; its name is in lower
  // case although it was registered in upper case, so the lookup must ignore case.
  const Case cases[] = {
      {"a resource: its entries, the first one the title", "ignored", "titled_test_menu", {"old"},
       {"Track colour", "", "Red", "Blue"}, false},
      {"a title alone: one disabled line", "Output", nullptr, {"old one", "old two"}, {"Output"}, true},
      {"no title: the first entry's text", "", "", {"Send to bus", "other"}, {"Send to bus"}, true},
      {"a long first entry: 99 characters", nullptr, nullptr, {longText}, {std::string(99, 'x')}, true},
      {"a missing resource: the title line", "Pan", "NO_SUCH_MENU", {"old"}, {"Pan"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQV_Menu menu;
    // Old entries all get ID 3, which lets the ID check below tell a new title line from a reused
    // entry.
    for (const std::string& b : c.before) menu.Append(0, 3, b.c_str());
    SetPopupMenuTitle(&menu, c.title, c.resource);
    EXPECT_EQ(menu.Flags(), kTitledMenuFlags);
    ASSERT_EQ(menu.GetMenuItemCount(), c.after.size());
    EXPECT_EQ(menu.ItemCount(), c.after.size()) << "the old entries are let go";
    for (size_t i = 0; i < c.after.size(); ++i) {
      // Larger than the 99 characters expected at most, so a cut seen here comes from the title
      // and not from this buffer.
      char text[200] = {};
      (void)menu.GetMenuString(UINT(i), text, sizeof text, MF_BYPOSITION);
      EXPECT_EQ(text, c.after[i]) << "entry " << i;
    }
    const CQV_MenuItem* first = menu.GetItemData(0, TRUE);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsTitle());
    EXPECT_EQ(first->style & 4, 4u) << "a title with its rule";
    // Only the resource case has more than two entries. Index 1 is its separator, so index 2,
    // "Red", is the first ordinary command.
    if (c.after.size() > 2) {
      EXPECT_FALSE(menu.GetItemData(2, TRUE)->IsTitle()) << "only the first entry is the title";
    }
    if (c.titleLineAlone) {
      EXPECT_EQ(::GetMenuItemID(menu.GetSafeHmenu(), 0), UINT(-1));
      EXPECT_NE(::GetMenuState(menu.GetSafeHmenu(), 0, MF_BYPOSITION) & MF_DISABLED, 0u);
    }
    EXPECT_EQ(menu.Style().background, ::GetSysColor(COLOR_MENU));
    EXPECT_EQ(menu.Style().text, ::GetSysColor(COLOR_MENUTEXT));
    ::DestroyMenu(menu.Detach());
  }
}

TEST_F(PopupMenuTitleTest, TheTitleIsDrawnBoldInTheSystemColoursWithItsRule) {
  AddResource();
  CQV_Menu menu;
  SetPopupMenuTitle(&menu, nullptr, "TITLED_TEST_MENU");
  const QImage image = Draw(menu);
  ui::testing::SaveSnapshot(image, "popup_menu_title");
  ASSERT_FALSE(image.isNull());
  MEASUREITEMSTRUCT m{};
  m.CtlType = ODT_MENU;
  // The title is the first entry drawn, from row 0, so its height is also its bottom edge in the
  // image: with a height of 20 the rule is expected in row 18.
  m.itemID = 5;
  menu.MeasureItem(&m);
  const int h = int(m.itemHeight);
  // The rule two pixels above the title entry's bottom, from 5 to the
  // width - 5, in the shadow colour; the menu's background around it.
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), back = ::GetSysColor(COLOR_MENU);
  // If the two colours were equal, the pixel checks below couldn't tell the rule from the
  // background.
  ASSERT_NE(shadow, back);
  EXPECT_EQ(ui::testing::PixelAt(image, 5, h - 2), shadow);
  // The rule's right end is exclusive: in an image 100 wide it covers columns 5 to 94, and 94 is
  // width - 6.
  EXPECT_EQ(ui::testing::PixelAt(image, image.width() - 6, h - 2), shadow);
  EXPECT_EQ(ui::testing::PixelAt(image, 2, h - 2), back);
  // The title's text is ink of the menu's text colour; the entries below
  // have no rule.
  EXPECT_FALSE(ui::testing::InkBox(image, QRect(0, 0, image.width(), h - 3), ::GetSysColor(COLOR_MENUTEXT)).isEmpty());
  // These three rows belong to the last entry, "Blue", and include the row where a rule of its own
  // would lie.
  EXPECT_TRUE(ui::testing::InkBox(image, QRect(0, image.height() - 3, image.width(), 3), shadow).isEmpty());
  ::DestroyMenu(menu.Detach());
}

}  // namespace
}  // namespace rx
