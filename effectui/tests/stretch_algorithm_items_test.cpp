// The stretch-algorithm list: which items automation and the patcher take
// out, and where a disabled selection moves.
#include "effectui/services/stretch_algorithm_items.h"

#include <gtest/gtest.h>

#include <vector>

#include "guikit/controls/pz_combobox.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/winapi.h"

namespace {

// Checks how rx::EnableAlgorithmItems disables entries of a real combo box and moves a selection
// that lost its entry. The fixture creates the parent window and combo for each test, and List
// must fill the combo before a test selects an entry and makes the call.
class AlgorithmItems : public rx::ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "stretch", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(combo_.Create(CBS_DROPDOWNLIST | WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 120}, &parent_, 400));
  }
  // Lists the given algorithm entries (1..8) as the dialogs do.
  void List(const std::vector<int>& entries) {
    combo_.ResetContent();
    for (int entry : entries) {
      const int i = combo_.AddEnabledString("algorithm");
      // SetItemData replaces the whole value, so the enabled bit is stored along with the
      // zero-based entry: entry 3 becomes 2 plus the flag.
      combo_.SetItemData(i, static_cast<uintptr_t>(entry - 1) | rx::kPZCB_ItemEnabled);
    }
  }

  // Declared before the combo, so it is destroyed after its child.
  CWnd parent_;
  rx::PZ_ComboBox combo_;
};

TEST_F(AlgorithmItems, AutomationAndThePatcherTakeItemsOut) {
  // Entries 1..8 are the kinds 0, 2, 7, 3, 1, 5, 4, 6.
  struct Case {
    bool automation, patcher;
    // The search for a new selection begins at from, itself included: with 5 disabled and from 4,
    // entry 4 is taken.
    int selected, from;
    // Expected return value: true only when the selection had to move.
    bool changed;
    int after;
    std::vector<bool> enabled;
  };
  const Case cases[] = {
      {false, false, 2, 1, false, 2, {true, true, true, true, true, true, true, true}},
      // The beat-marker kinds 5..7 go under automation.
      {true, false, 2, 1, true, 1, {true, true, false, true, true, false, true, false}},
      {true, false, 3, 1, false, 3, {true, true, false, true, true, false, true, false}},
      // The patcher has no "Resample"; a position past the list starts at 0.
      {false, true, 0, 1, true, 1, {false, true, true, true, true, true, true, true}},
      {false, true, 0, 9, true, 1, {false, true, true, true, true, true, true, true}},
      {true, true, 5, 4, true, 4, {false, true, false, true, true, false, true, false}},
  };
  for (const Case& c : cases) {
    // Refilled for each case, since the previous call left items disabled.
    List({1, 2, 3, 4, 5, 6, 7, 8});
    combo_.SetCurSel(c.selected);
    EXPECT_EQ(rx::EnableAlgorithmItems(&combo_, c.automation, c.from, c.patcher), c.changed)
        << c.automation << c.patcher << c.selected;
    EXPECT_EQ(combo_.GetCurSel(), c.after) << c.automation << c.patcher << c.selected;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(combo_.IsItemEnabled(i) != FALSE, c.enabled[i]) << i;
  }
}

TEST_F(AlgorithmItems, NothingEnabledKeepsTheSelection) {
  List({1, 3});
  combo_.SetCurSel(1);
  // The patcher drops entry 1 and automation entry 3, leaving nowhere to move.
  EXPECT_FALSE(rx::EnableAlgorithmItems(&combo_, true, 0, true));
  EXPECT_EQ(combo_.GetCurSel(), 1);
  EXPECT_FALSE(rx::EnableAlgorithmItems(nullptr, true, 0, true));
}

}  // namespace
