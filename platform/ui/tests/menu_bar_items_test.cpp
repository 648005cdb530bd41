// Every popup of a menu bar is an item of the bar, whatever its number of
// items: it takes its place, answers the mouse and the arrow keys.
#include <gtest/gtest.h>

#include "platform/ui/menu/menu.h"
#include "platform/ui/menu/menu_constants.h"
#include "platform/ui/menu/menubar.h"
#include "platform/ui/testing/fixture.h"

namespace {

using namespace rx::ui::testing;

// Builds one bar for each popup length and puts the same questions to the bar's rectangle,
// hit-test and arrow-key functions directly, with no window or mouse message involved. The layout
// is fixed: First at position 0, the popup under test at 1, a separator at 2 and Last at 3. The
// expected positions therefore hold for each length.
class MenuBarItems : public WindowTest {};

TEST_F(MenuBarItems, APopupIsAnItemWhateverItsLength) {
  const RECT barRect{0, 0, 2000, GetSystemMetrics(SM_CYMENU)};
  // Zero makes a popup with no items at all, which must still count as a bar item.
  for (const int count : {0, 1, 7, 8, 13, 15, 16, 24, 64}) {
    SCOPED_TRACE(count);
    HMENU bar = CreateMenu();
    HMENU first = CreatePopupMenu();
    AppendMenu(first, MF_STRING, 1, "One");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(first), "First");
    HMENU probe = CreatePopupMenu();
    for (int i = 0; i < count; ++i) AppendMenu(probe, MF_STRING, 100 + i, "Item");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(probe), "Probe");
    AppendMenu(bar, MF_SEPARATOR, 0, nullptr);
    HMENU last = CreatePopupMenu();
    AppendMenu(last, MF_STRING, 2, "Two");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(last), "Last");

    RECT probeRect{}, lastRect{};
    ASSERT_TRUE(rx::ui::menu::MenuBarItemRect(bar, barRect, 1, &probeRect));
    ASSERT_TRUE(rx::ui::menu::MenuBarItemRect(bar, barRect, 3, &lastRect));
    EXPECT_GT(probeRect.right - probeRect.left, 20) << "the popup's text has its width";
    EXPECT_EQ(rx::ui::menu::MenuBarItemAt(bar, barRect, POINT{probeRect.left + 4, 4}, nullptr), 1);
    EXPECT_EQ(rx::ui::menu::MenuBarNeighbour(bar, 0, 1), 1) << "the right arrow reaches it";
    EXPECT_EQ(rx::ui::menu::MenuBarNeighbour(bar, 1, 1), 3) << "the separator is passed over";
    // The bar is 2000 wide, so an item pushed to its right end would start past 1000.
    EXPECT_LT(lastRect.left, 1000) << "no popup is taken for a right-aligned help item";
    DestroyMenu(bar);
  }
}

}  // namespace
