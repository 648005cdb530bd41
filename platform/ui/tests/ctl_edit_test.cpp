// The edit control: typing through the layer's input path reaches the hosted
// editor, subclass procedures sit in front of it, and the parent hears one
// EN_CHANGE per change.
#include <gtest/gtest.h>

#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/tests/ctl_test_util.h"

namespace {

using namespace rx::ui::testing;
using namespace ctltest;

constexpr int kEditId = 300;

WNDPROC g_oldProc = nullptr;
int g_charsSeen = 0;

// A subclass that counts characters and refuses digits, passing the rest on.
LRESULT NoDigitsProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CHAR) {
    ++g_charsSeen;
    if (wParam >= '0' && wParam <= '9') return 0;
  }
  return CallWindowProc(g_oldProc, hwnd, msg, wParam, lParam);
}

class CtlEdit : public ControlTest {
 protected:
  HWND MakeEdit(DWORD style = 0) {
    HWND e = MakeChild(parent_, "Edit", "", WS_TABSTOP | WS_BORDER | style, RECT{10, 10, 200, 32}, kEditId);
    SetFocus(e);
    log_.commands.clear();
    return e;
  }
};

TEST_F(CtlEdit, ASubclassedEditStillEditsAndReportsEachChangeOnce) {
  HWND edit = MakeEdit();
  g_charsSeen = 0;
  g_oldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NoDigitsProc)));
  ASSERT_NE(g_oldProc, nullptr);
  for (int vk : {'A', '1', 'B', 'C'}) Key(vk);
  EXPECT_EQ(g_charsSeen, 4);
  EXPECT_EQ(TextOf(edit), "abc");
  EXPECT_EQ(log_.Count(kEditId, EN_CHANGE), 3);  // the refused digit changed nothing
  EXPECT_EQ(log_.Count(kEditId, EN_UPDATE), 3);

  // Keys that are not characters are replayed too: caret moves, deletions.
  Key(VK_LEFT);
  Key('X', kShift);
  EXPECT_EQ(TextOf(edit), "abXc");
  Key(VK_BACK);
  Key(VK_END);
  Key(VK_BACK);
  EXPECT_EQ(TextOf(edit), "ab");
  EXPECT_EQ(log_.Count(kEditId, EN_CHANGE), 6);
  Key(VK_HOME);  // moving the caret is no change
  EXPECT_EQ(log_.Count(kEditId, EN_CHANGE), 6);
}

// A framework subclass that turns every character into upper case and hands
// it to the default procedure.
class UpperEdit : public CEdit {
 protected:
  void OnChar(UINT ch, UINT, UINT) {
    const MSG* m = AfxGetCurrentMessage();
    UINT up = (ch >= 'a' && ch <= 'z') ? ch - 32 : ch;
    DefWindowProc(WM_CHAR, up, m ? m->lParam : 0);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(UpperEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

TEST_F(CtlEdit, AFrameworkSubclassChangesWhatTheDefaultProcedureTypes) {
  HWND edit = MakeEdit();
  UpperEdit wrapper;
  ASSERT_TRUE(wrapper.SubclassWindow(edit));
  Key('Q');
  Key('W');
  EXPECT_EQ(TextOf(edit), "QW");
  EXPECT_EQ(log_.Count(kEditId, EN_CHANGE), 2);
  wrapper.UnsubclassWindow();
}

TEST_F(CtlEdit, StylesAndMessagesShapeTheText) {
  HWND number = MakeEdit(ES_NUMBER);
  for (int vk : {'1', 'A', '2'}) Key(vk);
  EXPECT_EQ(TextOf(number), "12");

  HWND limited = MakeEdit();
  SendMessage(limited, EM_LIMITTEXT, 3, 0);
  for (int vk : {'A', 'B', 'C', 'D'}) Key(vk);
  EXPECT_EQ(TextOf(limited), "abc");
  EXPECT_EQ(log_.Count(kEditId, EN_MAXTEXT), 1);

  HWND ro = MakeEdit(ES_READONLY);
  SetWindowText(ro, "fixed");
  Key('Z');
  Key(VK_BACK);
  EXPECT_EQ(TextOf(ro), "fixed");

  // Selection and replacement.
  HWND e = MakeEdit();
  SetWindowText(e, "hello world");
  SendMessage(e, EM_SETSEL, 0, 5);
  DWORD s = 0, t = 0;
  SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(t, 5u);
  SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("goodbye"));
  EXPECT_EQ(TextOf(e), "goodbye world");
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  SendMessage(e, EM_UNDO, 0, 0);
  EXPECT_EQ(TextOf(e), "hello world");
}

TEST_F(CtlEdit, MultiLineTextKeepsCrLfAtTheBoundary) {
  HWND e = MakeEdit(ES_MULTILINE | ES_WANTRETURN);
  SetWindowText(e, "one\r\ntwo");
  EXPECT_EQ(log_.Count(kEditId, EN_CHANGE), 0);  // set by the program: no report
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(TextOf(e), "one\r\ntwo");
  EXPECT_EQ(GetWindowTextLength(e), 8);
  Key(VK_END, kCtrl);
  Key(VK_RETURN);
  Key('X');
  EXPECT_EQ(TextOf(e), "one\r\ntwo\r\nx");
  EXPECT_EQ(log_.Count(kEditId, EN_CHANGE), 2);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 2, 0), 8);  // in characters of the editor (LF)
}

TEST_F(CtlEdit, DialogCodesFollowTheKind) {
  HWND single = MakeEdit();
  HWND multi = MakeEdit(ES_MULTILINE);
  const LRESULT s = SendMessage(single, WM_GETDLGCODE, 0, 0);
  EXPECT_EQ(s & (DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS),
            DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
  EXPECT_FALSE(s & DLGC_WANTALLKEYS);
  EXPECT_TRUE(SendMessage(multi, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
  MSG enter{multi, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  // Without ES_WANTRETURN the dialog's default button gets Enter.
  EXPECT_FALSE(SendMessage(multi, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) &
               DLGC_WANTALLKEYS);
}

}  // namespace
