// The dialog template builder: each kind of control with its class and
// styles, rows of buttons placed one after another (the last one too), the
// group start of a radio row, and controls added while hidden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effectui/fftfilter/dialog_rows.h"

namespace {

using rx::ui::dlg::DialogItem;

TEST(DialogRows, RowsPlaceEachButtonAfterTheLastWithItsOwnWidth) {
  TemplateBuilder b("Rows", 300, 200, WS_VISIBLE | WS_THICKFRAME);
  // The last two arguments are the gap and the height. Each x is the previous x plus that button's
  // own width plus the gap: 10 + 30 + 4 = 44, then 44 + 40 + 4 = 88.
  b.Pushes(10, 20, {{101, "One", 30}, {102, "Two", 40}, {103, "Three", 50}}, 4, 16);
  // Without a gap or height the row falls back to 2 and 10, so B stands at 5 + 20 + 2 = 27 and C
  // at 27 + 25 + 2 = 54.
  b.Radios(5, 60, {{201, "A", 20}, {202, "B", 25}, {203, "C", 30}});
  // The false keeps WS_GROUP off D. Automatic radio buttons clear the others of their group, so
  // 201 to 205 stay one choice across both rows.
  b.Radios(5, 80, {{204, "D", 20}, {205, "E", 20}}, 6, 12, false);
  const rx::ui::dlg::DialogTemplate t = b.Take();
  EXPECT_EQ(t.caption, "Rows");
  EXPECT_EQ(t.cx, 300);
  EXPECT_EQ(t.cy, 200);
  EXPECT_EQ(t.style, static_cast<DWORD>(WS_VISIBLE | WS_THICKFRAME));
  const struct {
    int id;
    const char* text;
    short x, y, cx, cy;
    DWORD style;
  } want[] = {
      {101, "One", 10, 20, 30, 16, BS_PUSHBUTTON | WS_TABSTOP},
      {102, "Two", 44, 20, 40, 16, BS_PUSHBUTTON | WS_TABSTOP},
      {103, "Three", 88, 20, 50, 16, BS_PUSHBUTTON | WS_TABSTOP},
      {201, "A", 5, 60, 20, 10, BS_AUTORADIOBUTTON | WS_GROUP},
      {202, "B", 27, 60, 25, 10, BS_AUTORADIOBUTTON},
      {203, "C", 54, 60, 30, 10, BS_AUTORADIOBUTTON},
      {204, "D", 5, 80, 20, 12, BS_AUTORADIOBUTTON},  // a second row of the same group
      {205, "E", 31, 80, 20, 12, BS_AUTORADIOBUTTON},
  };
  // Fatal on a mismatch, because the loop indexes the table by the template's item count.
  ASSERT_EQ(t.items.size(), std::size(want));
  for (size_t i = 0; i < t.items.size(); ++i) {
    const DialogItem& it = t.items[i];
    SCOPED_TRACE(want[i].text);
    EXPECT_EQ(it.className, "Button");
    EXPECT_EQ(it.id, want[i].id);
    EXPECT_EQ(it.text, want[i].text);
    EXPECT_EQ(it.x, want[i].x);
    EXPECT_EQ(it.y, want[i].y);
    EXPECT_EQ(it.cx, want[i].cx);
    EXPECT_EQ(it.cy, want[i].cy);
    // The rest is compared exactly, so a stray WS_GROUP on B or C, which would split the choice,
    // fails here.
    EXPECT_EQ(it.style & ~static_cast<DWORD>(WS_VISIBLE | WS_CHILD), want[i].style);
    EXPECT_NE(it.style & WS_VISIBLE, 0u);
    EXPECT_NE(it.style & WS_CHILD, 0u);
  }
}

TEST(DialogRows, EachKindHasItsClassAndStylesAndHiddenOnesAreNotShown) {
  TemplateBuilder b("Kinds", 100, 100);
  b.Label("Level", 1, 2, 30).Frame("Group", 0, 0, 90, 50, 7).Check(8, "On", 3, 4, 20, 10, WS_DISABLED);
  // Hidden is a mode of the builder: it holds for each control added until it is switched back, so
  // 9 and 10 lose WS_VISIBLE and 11 has it again.
  b.Hidden(true).Push(9, "Secret", 5, 6, 40).Check(10, "Also", 5, 20, 40).Hidden(false);
  // BS_PUSHBUTTON is 0, so adding BS_DEFPUSHBUTTON to the usual push style is enough to give a
  // default button.
  b.Push(11, "Shown", 5, 40, 40, 14, BS_DEFPUSHBUTTON);
  // Add takes the class and style as given; unlike Push and Check it brings no WS_TABSTOP.
  b.Add("Edit", 12, "", 1, 1, 10, 10, WS_BORDER);
  const rx::ui::dlg::DialogTemplate t = b.Take();
  const struct {
    const char* cls;
    int id;
    short cy;
    DWORD style;  // without WS_VISIBLE and WS_CHILD
    bool visible;
  } want[] = {
      {"Static", 0, 10, 0, true},
      {"Button", 7, 50, BS_GROUPBOX, true},
      {"Button", 8, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED, true},
      {"Button", 9, 14, BS_PUSHBUTTON | WS_TABSTOP, false},
      {"Button", 10, 10, BS_AUTOCHECKBOX | WS_TABSTOP, false},
      {"Button", 11, 14, BS_PUSHBUTTON | WS_TABSTOP | BS_DEFPUSHBUTTON, true},
      {"Edit", 12, 10, WS_BORDER, true},
  };
  ASSERT_EQ(t.items.size(), std::size(want));
  for (size_t i = 0; i < t.items.size(); ++i) {
    const DialogItem& it = t.items[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(it.className, want[i].cls);
    EXPECT_EQ(it.id, want[i].id);
    EXPECT_EQ(it.cy, want[i].cy);
    EXPECT_EQ(it.style & ~static_cast<DWORD>(WS_VISIBLE | WS_CHILD), want[i].style);
    EXPECT_EQ((it.style & WS_VISIBLE) != 0, want[i].visible);
  }
  EXPECT_EQ(t.items[1].text, "Group");
  EXPECT_EQ(t.items[0].text, "Level");
}

}  // namespace
