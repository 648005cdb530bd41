// The dialog item helpers on a real dialog: each reaches its control, and
// a missing dialog or control (templates differ between the programs) is
// quietly nothing.
#include "guikit/framework/dialog_items.h"

#include <cstring>
#include <string>

#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

constexpr int kEdit = 1001;
constexpr int kLabel = 1002;
// An id no item of the template carries.
constexpr int kMissing = 4711;

// TRUE on WM_INITDIALOG lets the dialog manager set the first focus; FALSE leaves other messages
// to its default handling.
INT_PTR QuietProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

class DialogItems : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ::RegisterStandardControls();
    ui::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
    t.caption = "Items";
    t.cx = 160;
    t.cy = 60;
    t.fontFace = "MS Sans Serif";
    t.pointSize = 8;
    // The edit's text is 12 characters long, the count the text checks rely on.
    t.items = {{"Edit", kEdit, "twelve chars", 10, 10, 100, 12, WS_VISIBLE | WS_TABSTOP},
               {"Static", kLabel, "label", 10, 30, 100, 10, WS_VISIBLE}};
    dialog_ = CreateDialogIndirectParam(nullptr, &t, nullptr, &QuietProc, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  HWND Control(int id) const { return GetDlgItem(dialog_, id); }
  HWND dialog_ = nullptr;
};

TEST_F(DialogItems, EachHelperReachesItsControlAndMissingOnesAreNothing) {
  EnableDlgItem(dialog_, kEdit, FALSE);
  EXPECT_FALSE(IsWindowEnabled(Control(kEdit)));
  EnableDlgItem(dialog_, kEdit, 5);  // any nonzero enables
  EXPECT_TRUE(IsWindowEnabled(Control(kEdit)));
  ShowDlgItem(dialog_, kLabel, FALSE);
  // The dialog itself is created without WS_VISIBLE, so IsWindowVisible would say no for a shown
  // label too. The style bit tells the label's own state.
  EXPECT_EQ(GetWindowLong(Control(kLabel), GWL_STYLE) & WS_VISIBLE, 0);
  ShowDlgItem(dialog_, kLabel, TRUE);
  EXPECT_NE(GetWindowLong(Control(kLabel), GWL_STYLE) & WS_VISIBLE, 0);

  // Texts: the copied length, cut to the buffer and always ended.
  char buffer[64];
  EXPECT_EQ(GetDlgItemTextSafe(dialog_, kEdit, buffer, sizeof buffer), 12);
  EXPECT_STREQ(buffer, "twelve chars");
  // Room for six characters and the terminator: "twelve chars" is cut to "twelve" and 6 is
  // returned.
  char small[7];
  EXPECT_EQ(GetDlgItemTextSafe(dialog_, kEdit, small, sizeof small), 6);
  EXPECT_STREQ(small, "twelve");
  std::string text = "old";
  // This helper answers 0 here and for a missing control alike, so only the string tells the two
  // apart.
  EXPECT_EQ(GetDlgItemString(dialog_, kEdit, &text), 0);
  EXPECT_EQ(text, "twelve chars");
  EXPECT_NE(SetDlgItemTextSafe(dialog_, kLabel, "new text"), 0);
  EXPECT_EQ(GetDlgItemString(dialog_, kLabel, &text), 0);
  EXPECT_EQ(text, "new text");

  // No dialog, or a control this template lacks: nothing happens, 0.
  for (HWND d : {static_cast<HWND>(nullptr), dialog_}) {
    // One thing is missing per pass: an existing id without a dialog, then the real dialog with an
    // unknown id.
    const int id = d == nullptr ? kEdit : kMissing;
    SCOPED_TRACE(d == nullptr ? "no dialog" : "no control");
    EnableDlgItem(d, id, FALSE);
    ShowDlgItem(d, id, FALSE);
    // Old content must be replaced by an empty text, so a caller never shows what a previous read
    // left behind.
    std::strcpy(buffer, "kept?");
    EXPECT_EQ(GetDlgItemTextSafe(d, id, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    text = "stale";
    EXPECT_EQ(GetDlgItemString(d, id, &text), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(SetDlgItemTextSafe(d, id, "x"), 0);
  }
  // The pass without a dialog asked to disable this same id; the real edit must not have been
  // touched.
  EXPECT_TRUE(IsWindowEnabled(Control(kEdit)));
  // With size 0 there is no room even for the terminator.
  EXPECT_EQ(GetDlgItemTextSafe(dialog_, kEdit, buffer, 0), 0) << "no room";
}

}  // namespace
}  // namespace rx
