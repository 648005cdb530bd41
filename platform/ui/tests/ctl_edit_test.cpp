// The edit control: typing through the layer's input path reaches the hosted
// editor, subclass procedures sit in front of it, and the parent hears one
// EN_CHANGE per change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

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
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 2, 0), 10);  // a line break counts as CR and LF
}

// What a multi-line field is told before anyone types in it holds once they
// do: its first text or the text set since, the caret at the start, no
// undo, read-only from its style or from EM_SETREADONLY.
TEST_F(CtlEdit, AMultiLineFieldKeepsWhatItWasToldBeforeTheFirstKey) {
  struct Case {
    const char* name;
    DWORD style;
    const char* created;  // the window text at creation
    const char* set;      // null: none set after
    bool readOnlyMessage;
    const char* typed;    // the text after 'X', Enter and 'Y'
    BOOL undoAfter;
  } cases[] = {
      {"created text", 0, "ab\r\ncd", nullptr, false, "x\r\nyab\r\ncd", TRUE},
      {"set text", 0, "old", "one\r\ntwo", false, "x\r\nyone\r\ntwo", TRUE},
      {"read-only style", ES_READONLY, "fixed", nullptr, false, "fixed", FALSE},
      {"read-only message", 0, "fixed", "still", true, "still", FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND e = MakeChild(parent_, "Edit", c.created, WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_WANTRETURN | c.style,
                       RECT{10, 40, 200, 90}, kEditId + 1);
    if (c.set != nullptr) SetWindowText(e, c.set);
    if (c.readOnlyMessage) SendMessage(e, EM_SETREADONLY, TRUE, 0);
    EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
    DWORD a = 1, b = 1;
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 0u);
    SetFocus(e);
    SendMessage(e, EM_SETSEL, 0, 0);
    Key('X');
    Key(VK_RETURN);
    Key('Y');
    EXPECT_EQ(TextOf(e), c.typed);
    EXPECT_EQ(SendMessage(e, EM_CANUNDO, 0, 0), c.undoAfter);
    DestroyWindow(e);
  }
}

// Selection, clipboard and undo reach a multi-line field before anyone has
// typed in it, on its first text or the text set since, in CR LF indices.
TEST_F(CtlEdit, AMultiLineFieldCopiesPastesAndUndoesBeforeTheFirstKey) {
  struct Case {
    const char* name;
    const char* created;
    const char* set;  // null: none set after
    int selFrom, selTo;
    const char* copied;
    const char* afterPaste;  // "<p>" pasted over the selection
    const char* afterCut;    // the selection cut instead
  } cases[] = {
      {"created text", "ab\r\ncd", nullptr, 4, 6, "cd", "ab\r\n<p>", "ab\r\n"},
      {"set text", "old", "one\r\ntwo", 1, 6, "ne\r\nt", "o<p>wo", "owo"},
      {"across the line break", "ab\r\ncd", "xy\r\nzw", 2, 4, "\r\n", "xy<p>zw", "xyzw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int op = 0; op < 2; ++op) {
      HWND e = MakeChild(parent_, "Edit", c.created, WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_WANTRETURN,
                         RECT{10, 40, 200, 90}, kEditId + 1);
      const std::string before = c.set ? c.set : c.created;
      if (c.set != nullptr) SetWindowText(e, c.set);
      EXPECT_EQ(TextOf(e), before);
      EXPECT_EQ(GetWindowTextLength(e), static_cast<int>(before.size()));
      SendMessage(e, EM_SETSEL, c.selFrom, c.selTo);
      DWORD a = 0, b = 0;
      SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
      EXPECT_EQ(a, static_cast<DWORD>(c.selFrom));
      EXPECT_EQ(b, static_cast<DWORD>(c.selTo));
      QApplication::clipboard()->setText(QStringLiteral("-"));
      SendMessage(e, WM_COPY, 0, 0);
      std::string copied = QApplication::clipboard()->text().toStdString();
      // The clipboard holds plain line breaks or CR LF; either reads back.
      for (size_t at; (at = copied.find("\r\n")) != std::string::npos;) copied.replace(at, 2, "\n");
      std::string want = c.copied;
      for (size_t at; (at = want.find("\r\n")) != std::string::npos;) want.replace(at, 2, "\n");
      EXPECT_EQ(copied, want);
      if (op == 0) {
        QApplication::clipboard()->setText(QStringLiteral("<p>"));
        SendMessage(e, WM_PASTE, 0, 0);
        EXPECT_EQ(TextOf(e), c.afterPaste);
      } else {
        SendMessage(e, WM_CUT, 0, 0);
        EXPECT_EQ(TextOf(e), c.afterCut);
      }
      EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
      SendMessage(e, EM_UNDO, 0, 0);
      EXPECT_EQ(TextOf(e), before);
      DestroyWindow(e);
    }
  }
}

// Indices of a multi-line field count CR LF as two characters, as its text
// has them.
TEST_F(CtlEdit, ASingleLineFieldKeepsTheTextBeforeTheFirstLineBreak) {
  struct Case {
    const char* set;
    const char* kept;
  } cases[] = {{"one\r\ntwo", "one"}, {"a\nb\rc", "a"}, {"x\ry", "x"}, {"\r\n", ""}, {"plain", "plain"}};
  HWND e = MakeEdit();
  for (const Case& c : cases) {
    SetWindowText(e, c.set);
    EXPECT_EQ(TextOf(e), c.kept) << c.set;
  }
}

TEST_F(CtlEdit, MultiLineIndicesCountALineBreakAsTwoCharacters) {
  HWND e = MakeEdit(ES_MULTILINE | ES_WANTRETURN);
  SetWindowText(e, "one\r\ntwo\r\nthree");
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 5);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 2, 0), 10);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 10, 0), 2);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 4, 0), 0);
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 10, 0), 5);
  SendMessage(e, EM_SETSEL, 5, 8);
  DWORD a = 0, b = 0;
  SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 5u);
  EXPECT_EQ(b, 8u);
  SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("TWO"));
  EXPECT_EQ(TextOf(e), "one\r\nTWO\r\nthree");
  SendMessage(e, EM_SETSEL, 0, -1);
  SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(b, static_cast<DWORD>(GetWindowTextLength(e)));
}

// EM_LIMITTEXT holds what the user types, never text the program sets or
// text already there; until it is sent, a field takes 32767 characters.
TEST_F(CtlEdit, TheLimitHoldsTypingOnly) {
  HWND e = MakeEdit();
  EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 32767);
  const std::string big(40000, 'x');
  SetWindowText(e, big.c_str());
  EXPECT_EQ(GetWindowTextLength(e), 40000) << "WM_SETTEXT is not cut";
  SetWindowText(e, "abcdef");
  SendMessage(e, EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(TextOf(e), "abcdef") << "the text there stays whole";
  SendMessage(e, EM_SETSEL, 6, 6);
  log_.commands.clear();
  Key('X');
  EXPECT_EQ(TextOf(e), "abcdef");
  EXPECT_EQ(log_.Count(kEditId, EN_MAXTEXT), 1);
  SetWindowText(e, "0123456789");
  EXPECT_EQ(TextOf(e), "0123456789");
  SendMessage(e, EM_SETSEL, 0, -1);
  Key('Q');  // typed over the selection: room again
  EXPECT_EQ(TextOf(e), "q");
  SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("wxyz"));
  EXPECT_EQ(TextOf(e), "qwx");

  // Pasting is typing: the clipboard's text is cut at the limit.
  SetWindowText(e, "");
  QApplication::clipboard()->setText(QStringLiteral("pasted text"));
  Key('V', kCtrl);
  EXPECT_EQ(TextOf(e), "pas");

  // A line break typed into a multi-line field takes two of its characters.
  HWND m = MakeEdit(ES_MULTILINE | ES_WANTRETURN);
  SendMessage(m, EM_LIMITTEXT, 5, 0);
  for (int vk : {int{'A'}, int{'B'}, VK_RETURN, int{'C'}, int{'D'}}) Key(vk);
  EXPECT_EQ(TextOf(m), "ab\r\nc");
  EXPECT_EQ(log_.Count(kEditId, EN_MAXTEXT), 1);
}

// A multi-line field with WS_VSCROLL scrolls its text by the bar: the thumb
// dragged down stays where it was dropped and the text moves with it.
TEST_F(CtlEdit, AMultiLineFieldScrollsByItsBar) {
  HWND e = MakeChild(parent_, "Edit", "", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN,
                     RECT{10, 10, 200, 110}, kEditId);
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  SetWindowText(e, text.c_str());
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &si));
  EXPECT_EQ(si.nMin, 0);
  EXPECT_GE(si.nMax, 29);
  EXPECT_GT(si.nPage, 2u);
  EXPECT_LT(si.nPage, 20u);
  const QImage before = Snapshot(e);

  RECT rc;
  GetClientRect(e, &rc);
  const int x = rc.right + 8;  // the middle of the bar, right of the client area
  Drag(e, POINT{x, 22}, POINT{x, rc.bottom - 20}, 4);
  const int pos = GetScrollPos(e, SB_VERT);
  EXPECT_GT(pos, 5) << "the thumb stays where it was dropped";
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), pos);
  const QImage after = Snapshot(e);
  SaveSnapshot(after, "edit-multi-line-scrolled");
  EXPECT_NE(before.copy(2, 2, rc.right - 4, rc.bottom - 4), after.copy(2, 2, rc.right - 4, rc.bottom - 4))
      << "the text moved";

  SendMessage(e, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(GetScrollPos(e, SB_VERT), 0);
  SendMessage(e, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  SendMessage(e, EM_LINESCROLL, 0, INT_MAX);  // from line 1: no wrap round
  EXPECT_EQ(GetScrollPos(e, SB_VERT), si.nMax - static_cast<int>(si.nPage) + 1) << "the last page";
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

// ---- Rich edit ------------------------------------------------------------------

struct StreamBuffer {
  std::string data;
  size_t pos = 0;
  size_t chunk = 5;  // small pieces, so the control must loop
  DWORD failWith = 0;
};

DWORD ReadFromBuffer(uintptr_t cookie, BYTE* buf, LONG size, LONG* got) {
  auto* b = reinterpret_cast<StreamBuffer*>(cookie);
  if (b->failWith) return b->failWith;
  const size_t n = std::min({b->chunk, static_cast<size_t>(size), b->data.size() - b->pos});
  std::memcpy(buf, b->data.data() + b->pos, n);
  b->pos += n;
  *got = static_cast<LONG>(n);
  return 0;
}

DWORD WriteToBuffer(uintptr_t cookie, BYTE* buf, LONG size, LONG* done) {
  auto* b = reinterpret_cast<StreamBuffer*>(cookie);
  const LONG n = std::min<LONG>(size, static_cast<LONG>(b->chunk));
  b->data.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
  *done = n;
  return 0;
}

class CtlRichEdit : public ControlTest {
 protected:
  CRichEditCtrl* MakeRich(DWORD style = ES_MULTILINE | ES_WANTRETURN) {
    rich_.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, RECT{10, 10, 250, 120}, CWnd::FromHandle(parent_),
                 kEditId);
    rich_.SetFocus();
    log_.commands.clear();
    return &rich_;
  }
  CRichEditCtrl rich_;
};

TEST_F(CtlRichEdit, TypingThroughASubclassReportsChangesTheEventMaskAsksFor) {
  CRichEditCtrl* r = MakeRich();
  HWND h = r->GetSafeHwnd();
  g_charsSeen = 0;
  g_oldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NoDigitsProc)));
  Key('A');
  EXPECT_EQ(TextOf(h), "a");
  EXPECT_EQ(log_.Count(kEditId, EN_CHANGE), 0);  // no ENM_CHANGE yet
  EXPECT_EQ(r->SetEventMask(ENM_CHANGE), ENM_NONE);
  for (int vk : {int{'B'}, int{'7'}, VK_RETURN, int{'C'}}) Key(vk);
  EXPECT_EQ(g_charsSeen, 5);
  EXPECT_EQ(TextOf(h), "ab\r\nc");
  EXPECT_EQ(log_.Count(kEditId, EN_CHANGE), 3);
  EXPECT_EQ(log_.Count(kEditId, EN_UPDATE), 0);
}

TEST_F(CtlRichEdit, CharacterFormatsApplyToTheSelectionOnly) {
  CRichEditCtrl* r = MakeRich();
  r->SetWindowText("loud quiet");
  r->SetSel(0, 4);
  CHARFORMAT cf;
  cf.dwMask = CFM_BOLD | CFM_COLOR | CFM_SIZE;
  cf.dwEffects = CFE_BOLD;
  cf.crTextColor = RGB(200, 10, 20);
  cf.yHeight = 14 * 20;
  EXPECT_TRUE(r->SetSelectionCharFormat(cf));

  CHARFORMAT got;
  r->SetSel(1, 3);
  r->GetSelectionCharFormat(got);
  EXPECT_TRUE(got.dwEffects & CFE_BOLD);
  EXPECT_FALSE(got.dwEffects & CFE_AUTOCOLOR);
  EXPECT_EQ(got.crTextColor, RGB(200, 10, 20));
  EXPECT_EQ(got.yHeight, 14 * 20);

  r->SetSel(6, 9);
  r->GetSelectionCharFormat(got);
  EXPECT_FALSE(got.dwEffects & CFE_BOLD);
  EXPECT_TRUE(got.dwEffects & CFE_AUTOCOLOR);
  EXPECT_EQ(TextOf(r->GetSafeHwnd()), "loud quiet");  // formats leave the text alone
}

TEST_F(CtlRichEdit, StreamsPlainTextInAndOutAndHonoursTheLimit) {
  CRichEditCtrl* r = MakeRich();
  StreamBuffer in;
  in.data = "first line\r\nsecond \xC3\xA9";
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<uintptr_t>(&in);
  es.pfnCallback = ReadFromBuffer;
  EXPECT_EQ(r->StreamIn(SF_TEXT, es), 19);  // a line break counts once
  EXPECT_EQ(es.dwError, 0u);
  EXPECT_EQ(TextOf(r->GetSafeHwnd()), in.data);

  StreamBuffer out;
  es.dwCookie = reinterpret_cast<uintptr_t>(&out);
  es.pfnCallback = WriteToBuffer;
  EXPECT_EQ(r->StreamOut(SF_TEXT, es), 19);
  EXPECT_EQ(out.data, in.data);

  // The selection alone.
  out.data.clear();
  r->SetSel(0, 5);
  EXPECT_EQ(r->StreamOut(SF_TEXT | SFF_SELECTION, es), 5);
  EXPECT_EQ(out.data, "first");

  // A failing reader leaves the text as it was and says so.
  StreamBuffer bad;
  bad.failWith = 7;
  es.dwCookie = reinterpret_cast<uintptr_t>(&bad);
  es.pfnCallback = ReadFromBuffer;
  EXPECT_EQ(r->StreamIn(SF_TEXT, es), 0);
  EXPECT_EQ(es.dwError, 7u);
  EXPECT_EQ(TextOf(r->GetSafeHwnd()), in.data);
  // Formatted streams are not understood: refused, not taken as text.
  StreamBuffer rtf;
  rtf.data = "{\\rtf1 x}";
  es.dwCookie = reinterpret_cast<uintptr_t>(&rtf);
  EXPECT_EQ(r->StreamIn(SF_RTF, es), 0);
  EXPECT_NE(es.dwError, 0u);
  EXPECT_EQ(TextOf(r->GetSafeHwnd()), in.data);

  // The limit cuts streamed and typed text.
  r->LimitText(4);
  StreamBuffer longer;
  longer.data = "abcdefgh";
  es.dwCookie = reinterpret_cast<uintptr_t>(&longer);
  EXPECT_EQ(r->StreamIn(SF_TEXT, es), 4);
  EXPECT_EQ(TextOf(r->GetSafeHwnd()), "abcd");
  r->SetSel(4, 4);
  Key('Z');
  EXPECT_EQ(TextOf(r->GetSafeHwnd()), "abcd");
  EXPECT_EQ(log_.Count(kEditId, EN_MAXTEXT), 1);
}
