// The combo-box list without a window (the noise-print list) and bound to
// a dialog's combo box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "effects/compute/list_combo.h"
#include "effectui/controls/list_combo_dialogs.h"
#include "effectui/services/preset_combo_text.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"

namespace {

// No dialog is set here, so the list answers from its own strings and the control id passed first
// is simply 0.
TEST(ComboBoxListTest, WithoutAWindowTheListImitatesTheComboBox) {
  CComboBoxList l;
  char text[256];
  EXPECT_EQ(l.GetCurSel(0), -1);  // nothing to select yet
  EXPECT_EQ(l.AddString(0, "Noise"), 0);
  EXPECT_EQ(l.AddString(0, "Hum"), 1);
  EXPECT_EQ(l.InsertString(0, -1, "Hiss"), -1);  // appended, answers the index given
  EXPECT_EQ(l.InsertString(0, 0, "First"), 0);
  EXPECT_EQ(l.InsertString(0, 2, "Middle"), 2);
  EXPECT_EQ(l.GetCount(), 5);
  // Noise and Hum come first, Hiss is appended, First goes in at 0 and shifts the rest up, then
  // Middle at 2 lands between Noise and Hum.
  const char* order[] = {"First", "Noise", "Middle", "Hum", "Hiss"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(l.GetLBText(0, i, text), static_cast<int>(std::strlen(order[i])));
    EXPECT_STREQ(text, order[i]);
  }
  // Index 5 equals the count. The buffer still holds "Hiss" from the loop, so the empty text
  // proves that a failed read clears it.
  EXPECT_EQ(l.GetLBText(0, 5, text), 0);
  EXPECT_STREQ(text, "");
  struct Find {
    int start;
    const char* text;
    // The comparison ignores case, and a start of 2 still finds index 1, which lies before it.
    int found;
  } finds[] = {{-1, "noise", 1}, {2, "NOISE", 1}, {0, "hiss", 4}, {-1, "none", -1}};
  for (const Find& f : finds) EXPECT_EQ(l.FindStringExact(0, f.start, f.text), f.found) << f.text;
  EXPECT_EQ(l.SetCurSel(0, 4), 4);
  EXPECT_EQ(l.SetCurSel(0, 5), -1);  // the count: refused, the selection stays
  EXPECT_EQ(l.GetCurSel(0), 4);
  // A deletion does not move the selection; one left past the end reads -1.
  EXPECT_EQ(l.DeleteString(0, "middle"), 2);
  EXPECT_EQ(l.DeleteString(0, "middle"), -1);
  // The selection was 4 and four strings remain, so the last valid index is 3.
  EXPECT_EQ(l.GetCurSel(0), -1);
  CComboBoxList copy;
  copy.CopyFrom(l);
  // Copying a list onto itself must keep its strings; clearing the target before reading the
  // source would leave none.
  copy.CopyFrom(copy);
  EXPECT_EQ(copy.GetCount(), 4);
  copy.GetLBText(0, 3, text);
  EXPECT_STREQ(text, "Hiss");
  l.ResetContent();
  EXPECT_EQ(l.GetCount(), 0);
  EXPECT_EQ(copy.GetCount(), 4);
}

// The writer shifts every index while the reader runs, so which string comes back is
// unpredictable; only the returned length and the text must agree. The count is 50 or 51
// throughout, which keeps i % 50 in range.
TEST(ComboBoxListTest, ReadersOnOtherThreadsSeeWholeStrings) {
  CComboBoxList l;
  for (int i = 0; i < 50; ++i) l.AddString(0, ("print " + std::to_string(i)).c_str());
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      l.InsertString(0, 0, "front");
      l.DeleteString(0, "front");
    }
  });
  char text[256];
  for (int i = 0; i < 2000; ++i) {
    const int n = l.GetLBText(0, i % 50, text);
    ASSERT_EQ(n, static_cast<int>(std::strlen(text)));
  }
  // The count is settled at 50 only after the last insert and delete pair, and the thread uses the
  // list by reference, so it must end before the list does.
  writer.join();
  EXPECT_EQ(l.GetCount(), 50);
}

class ComboBoxListDialog : public rx::ui::testing::WindowTest {};

TEST_F(ComboBoxListDialog, BoundToADialogItSendsToTheControl) {
  RegisterStandardControls();
  HWND dialog = CreateWindowEx(0, "Static", "", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  // For a child window the menu argument carries the control id, the 700 that the list calls below
  // pass.
  HWND combo = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 120, 100, dialog,
                              reinterpret_cast<HMENU>(700), nullptr, nullptr);
  ASSERT_NE(combo, nullptr);
  CComboBoxList l;
  l.SetDialog(dialog);
  InstallComboBoxListDialogs();  // as the program's start does
  EXPECT_EQ(l.AddString(700, "Noise"), 0);
  EXPECT_EQ(l.AddString(700, "Hum"), 1);
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(l.SetCurSel(700, 1), 1);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  char text[256];
  EXPECT_EQ(l.GetLBText(700, 0, text), 5);
  EXPECT_STREQ(text, "Noise");
  EXPECT_EQ(l.FindStringExact(700, -1, "hum"), 1);
  // Without a dialog the same call answers the index the string had, so callers cannot read the
  // result alike in both modes.
  EXPECT_EQ(l.DeleteString(700, "noise"), 1);  // the combo's answer: the count left
  EXPECT_EQ(l.DeleteString(700, "absent"), -1);
  EXPECT_EQ(l.GetCount(), 0);  // the list's own strings are not the control's
}

// The third argument picks the action: 1 copies the selected entry's text, 0 clears the selection,
// 2 appends the mark to the edit text. Action 2 answers false even when it has done its work.
TEST_F(ComboBoxListDialog, ThePresetComboActions) {
  RegisterStandardControls();
  HWND dialog = CreateWindowEx(0, "Static", "", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  // This style has an edit field, which the SetWindowText calls below need.
  HWND combo = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10, 120, 100, dialog,
                              reinterpret_cast<HMENU>(701), nullptr, nullptr);
  ASSERT_NE(combo, nullptr);
  const std::string longName(300, 'p');
  SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(longName.c_str()));
  SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Vinyl"));
  char buffer[300];
  EXPECT_TRUE(PresetComboText(dialog, 701, 1, buffer, 300));
  EXPECT_STREQ(buffer, "");  // no selection: an empty text
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  EXPECT_TRUE(PresetComboText(dialog, 701, 1, buffer, 300));
  // The entry has 300 characters and the buffer could take 299, yet the copy stops at 255.
  EXPECT_EQ(std::strlen(buffer), 255u);
  // A size of 4 leaves room for three characters and the terminator.
  EXPECT_TRUE(PresetComboText(dialog, 701, 1, buffer, 4));
  EXPECT_STREQ(buffer, "ppp");
  EXPECT_FALSE(PresetComboText(dialog, 701, 1, nullptr, 300));
  EXPECT_TRUE(PresetComboText(dialog, 701, 0, nullptr, 0));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  SetWindowText(combo, "Vinyl");
  EXPECT_FALSE(PresetComboText(dialog, 701, 2, nullptr, 0));
  EXPECT_FALSE(PresetComboText(dialog, 701, 2, nullptr, 0));
  char text[64];
  GetWindowText(combo, text, sizeof text);
  EXPECT_STREQ(text, "Vinyl *");
  // The mark: once, after any text, the shortest too; an empty text stays so.
  const struct {
    // Only an ending of space and asterisk counts as marked, so "Hall*" still gets one while " *"
    // is left alone.
    const char *before, *after;
  } marks[] = {{"A", "A *"}, {" *", " *"}, {"*", "* *"}, {"Hall *", "Hall *"}, {"Hall*", "Hall* *"}, {"", ""}};
  for (const auto& m : marks) {
    SCOPED_TRACE(m.before);
    SetWindowText(combo, m.before);
    EXPECT_FALSE(PresetComboText(dialog, 701, 2, nullptr, 0));
    GetWindowText(combo, text, sizeof text);
    EXPECT_STREQ(text, m.after);
  }
  // Clearing answered true for 701 above; an unknown id or a null dialog makes it false.
  EXPECT_FALSE(PresetComboText(dialog, 999, 0, nullptr, 0));
  EXPECT_FALSE(PresetComboText(nullptr, 701, 0, nullptr, 0));
}

}  // namespace
