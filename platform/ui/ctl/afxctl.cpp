// The framework's control classes.
#include "platform/ui/ctl/afxctl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ui/gdi/gdi.h"

namespace {

// Shared path behind the Create methods here that take a rectangle and an id. Registration runs
// ahead of each creation, so callers need no start-up step; without it the class name could be
// unknown to the window layer. The qualified CWnd::Create call runs the base version whatever the
// dynamic type of w is.
BOOL CreateControl(CWnd* w, const char* cls, const char* text, DWORD style, const RECT& rect,
                   CWnd* parent, UINT id) {
  RegisterStandardControls();
  return w->CWnd::Create(cls, text, style, rect, parent, id);
}

}  // namespace

// ---- COwnerDrawCtl ------------------------------------------------------------------------------

void COwnerDrawCtl::DrawItem(DRAWITEMSTRUCT*) { notOverridden_ = true; }
// The base handlers do no work beyond raising the flag that OnChildNotify reads afterwards. An
// override that also calls its base version raises it too, and the message then goes on to the
// parent as if there were no override.
void COwnerDrawCtl::MeasureItem(MEASUREITEMSTRUCT*) { notOverridden_ = true; }
// The 0 returned here never reaches the sender, because the raised flag makes OnChildNotify return
// before it stores a result.
int COwnerDrawCtl::CompareItem(COMPAREITEMSTRUCT*) {
  notOverridden_ = true;
  return 0;
}
void COwnerDrawCtl::DeleteItem(DELETEITEMSTRUCT*) { notOverridden_ = true; }

// Lets a control answer the owner-draw messages its parent received. The flag is lowered, the
// matching virtual runs, and a flag raised again means the base handler ran. For example,
// WM_DRAWITEM on a class that overrides DrawItem leaves the flag low, stores TRUE and returns
// TRUE; without the override it returns FALSE and leaves result untouched.
BOOL COwnerDrawCtl::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Must be cleared before the dispatch: a flag left over from an earlier message would make an
  // overridden handler look missing.
  notOverridden_ = false;
  // TRUE is the answer for the handlers that return nothing; WM_COMPAREITEM replaces it with the
  // sort order.
  LRESULT r = TRUE;
  switch (msg) {
    case WM_DRAWITEM:
      DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      break;
    case WM_MEASUREITEM:
      MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
      break;
    case WM_COMPAREITEM:
      r = CompareItem(reinterpret_cast<COMPAREITEMSTRUCT*>(lParam));
      break;
    case WM_DELETEITEM:
      DeleteItem(reinterpret_cast<DELETEITEMSTRUCT*>(lParam));
      break;
    // Other messages return here directly, so the flag test below applies to the four owner-draw
    // messages alone.
    default:
      return CWnd::OnChildNotify(msg, wParam, lParam, result);
  }
  if (notOverridden_) return FALSE;  // the parent answers
  // result may be null when the sender has no use for the value.
  if (result) *result = r;
  return TRUE;
}

// ---- CStatic ------------------------------------------------------------------------------------

BOOL CStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, "Static", text, style, rect, parent, id);
}
// Returns the picture shown before, or null if there was none. The handle passed in is not
// recorded in this class, so deleting either bitmap stays with the caller.
HBITMAP CStatic::SetBitmap(HBITMAP b) {
  return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(b)));
}
HBITMAP CStatic::GetBitmap() const {
  return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP));
}
// The icon messages carry the handle in WPARAM, unlike STM_SETIMAGE above, where WPARAM holds the
// image type and LPARAM the handle.
HICON CStatic::SetIcon(HICON i) {
  return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(i)));
}
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }

// ---- CButton ------------------------------------------------------------------------------------

BOOL CButton::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, "Button", text, style, rect, parent, id);
}
int CButton::GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
// Takes the BST_ values: 0 unchecked, 1 checked, 2 indeterminate for the three-state styles.
void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
UINT CButton::GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
// Changes the pressed look alone; it neither clicks the button nor alters its check mark.
void CButton::SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight ? 1 : 0); }
// The low 16 bits of a window style belong to the control class, the high 16 to the general WS_
// bits, so the mask leaves the BS_ part.
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }
void CButton::SetButtonStyle(UINT style, BOOL redraw) { SendMessage(BM_SETSTYLE, style, redraw); }
HBITMAP CButton::SetBitmap(HBITMAP b) {
  return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(b)));
}
HBITMAP CButton::GetBitmap() const {
  return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP));
}
// Buttons use one message for both picture kinds, told apart by the type in WPARAM; GetIcon must
// ask with the same IMAGE_ICON to get this handle back.
HICON CButton::SetIcon(HICON i) {
  return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(i)));
}
HICON CButton::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON)); }

// ---- CBitmapButton ------------------------------------------------------------------------------

CBitmapButton::~CBitmapButton() {
  // The button owns its four bitmaps, so callers must not delete them after a successful
  // SetBitmaps. Unset states are null and skipped.
  for (HBITMAP b : {m_bitmap, m_bitmapSel, m_bitmapFocus, m_bitmapDisabled})
    if (b) DeleteObject(b);
}

// Takes over the given handles and deletes the previous set. The up picture is required, the other
// three may be null. On FALSE nothing has changed and the handles still belong to the caller.
BOOL CBitmapButton::SetBitmaps(HBITMAP up, HBITMAP down, HBITMAP focus, HBITMAP disabled) {
  // Checked before anything is deleted, so a refused call leaves the old pictures in use.
  if (!up) return FALSE;
  for (HBITMAP b : {m_bitmap, m_bitmapSel, m_bitmapFocus, m_bitmapDisabled})
    if (b) DeleteObject(b);
  m_bitmap = up;
  m_bitmapSel = down;
  m_bitmapFocus = focus;
  m_bitmapDisabled = disabled;
  // The pictures may be set before the window exists; there is nothing to repaint then.
  if (m_hWnd) Invalidate();
  return TRUE;
}

// Resizes the window to the up picture, so it needs both that bitmap and a created window and does
// nothing otherwise. The other pictures are not measured; they should have the same size to fill
// the button.
void CBitmapButton::SizeToContent() {
  if (!m_bitmap || !m_hWnd) return;
  BITMAP bm{};
  GetObject(m_bitmap, sizeof bm, &bm);
  // SWP_NOMOVE makes the two zero coordinates ignored, so the button keeps its place, stacking
  // order and activation.
  SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Picks one picture for the state and copies it unscaled to the top left of the item rectangle. A
// null dis or a missing up picture draws nothing.
void CBitmapButton::DrawItem(DRAWITEMSTRUCT* dis) {
  if (!dis || !m_bitmap) return;
  HBITMAP use = m_bitmap;
  // The order decides when several state bits are set: pressed, then focused, then disabled. A
  // state without its own picture falls through to the next test. A pressed and focused button
  // with no down picture shows the focus picture, and with neither it shows the up picture.
  if ((dis->itemState & ODS_SELECTED) && m_bitmapSel) use = m_bitmapSel;
  else if ((dis->itemState & ODS_FOCUS) && m_bitmapFocus) use = m_bitmapFocus;
  else if ((dis->itemState & ODS_DISABLED) && m_bitmapDisabled) use = m_bitmapDisabled;
  HDC mem = CreateCompatibleDC(dis->hDC);
  HGDIOBJ old = SelectObject(mem, use);
  BITMAP bm{};
  // Measured from the chosen picture and not from m_bitmap, as the state pictures may differ in
  // size.
  GetObject(use, sizeof bm, &bm);
  BitBlt(dis->hDC, dis->rcItem.left, dis->rcItem.top, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  // The bitmap must leave the memory DC before the DC is deleted; a bitmap still selected into a
  // DC cannot be deleted by SetBitmaps or the destructor.
  SelectObject(mem, old);
  DeleteDC(mem);
}

// ---- CEdit --------------------------------------------------------------------------------------

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, "Edit", "", style, rect, parent, id);
}
// Passes two pointers so the positions come back in full 32 bits. The overload below packs both
// into one DWORD, start in the low word and end in the high word, which suits short texts.
void CEdit::GetSel(int& start, int& end) const {
  DWORD s = 0, e = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = static_cast<int>(s);
  end = static_cast<int>(e);
}
DWORD CEdit::GetSel() const { return static_cast<DWORD>(SendMessage(EM_GETSEL)); }
// Negative values keep their meaning: -1 widens to all ones in WPARAM and reads back as -1. By the
// edit control's rules SetSel(0, -1) selects the whole text and a start of -1 removes the
// selection.
void CEdit::SetSel(int start, int end, BOOL noScroll) {
  SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<intptr_t>(start)), end);
  // EM_SETSEL by itself does not scroll, so bringing the caret into view takes this second
  // message.
  if (!noScroll) SendMessage(EM_SCROLLCARET);
}
// Unpacks a start and end pair such as GetSel() returns. The halves are read as signed, so
// 0xFFFF0000 gives start 0 and end -1, the whole text. Positions above 32767 would turn negative
// here and need the overload with two ints.
void CEdit::SetSel(DWORD selection, BOOL noScroll) {
  SetSel(static_cast<short>(LOWORD(selection)), static_cast<short>(HIWORD(selection)), noScroll);
}
// Null counts as empty text, which deletes the selection. With no selection the text goes in at
// the caret. canUndo decides whether Undo can take the change back.
void CEdit::ReplaceSel(const char* text, BOOL canUndo) {
  SendMessage(EM_REPLACESEL, canUndo ? 1 : 0, reinterpret_cast<LPARAM>(text ? text : ""));
}
// Limits what the user can type or paste, not text set by the program. Zero asks for the control's
// largest limit.
void CEdit::SetLimitText(UINT max) { SendMessage(EM_SETLIMITTEXT, max); }
UINT CEdit::GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
BOOL CEdit::SetReadOnly(BOOL readOnly) {
  return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly ? 1 : 0));
}
BOOL CEdit::GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
void CEdit::SetModify(BOOL modified) { SendMessage(EM_SETMODIFY, modified ? 1 : 0); }
int CEdit::GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
// Gives the index of the line's first character, or -1 past the last line. A line of -1 means the
// one holding the caret.
int CEdit::LineIndex(int line) const {
  return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(static_cast<intptr_t>(line))));
}
int CEdit::LineLength(int charIndex) const {
  return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(static_cast<intptr_t>(charIndex))));
}
// Reverse of LineIndex; -1 asks for the line where the selection starts, or the caret's line
// without a selection.
int CEdit::LineFromChar(int charIndex) const {
  return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(static_cast<intptr_t>(charIndex))));
}
// Copies one line and returns the number of characters. EM_GETLINE adds no terminator, so the
// caller must end the text at the returned length.
int CEdit::GetLine(int index, char* buffer, int maxLength) const {
  // The two bytes are the room that the size word below needs.
  if (!buffer || maxLength < 2) return 0;
  // The size travels in 16 bits. Clamping turns a 70000 byte buffer into 65535; a plain cast would
  // wrap it to 4464.
  const WORD size = static_cast<WORD>(std::min(maxLength, 0xFFFF));
  // EM_GETLINE has no parameter for the buffer size and reads it from the buffer's first word.
  // memcpy writes it without requiring the char buffer to be aligned for a WORD.
  std::memcpy(buffer, &size, sizeof size);
  return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}
// The unsigned cast stops sign extension where char is signed: 0x95 would be -107 and widen to a
// huge WPARAM, but goes out as 149. Zero shows the text in clear again.
void CEdit::SetPasswordChar(char ch) { SendMessage(EM_SETPASSWORDCHAR, static_cast<unsigned char>(ch)); }
BOOL CEdit::CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
BOOL CEdit::Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
// After this CanUndo reports FALSE until the next edit.
void CEdit::EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
// Deletes the selection without touching the clipboard, unlike Cut.
void CEdit::Clear() { SendMessage(WM_CLEAR); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Cut() { SendMessage(WM_CUT); }
void CEdit::Paste() { SendMessage(WM_PASTE); }

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, kRichEditClass, "", style, rect, parent, id);
}
// The dwMask of cf names the attributes to apply; those left out keep their present values in the
// selection. SetDefaultCharFormat differs in the scope flag alone and addresses the control's
// default format.
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf) {
  return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
}
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& cf) {
  return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)));
}
// Fills cf and returns its mask. For a mixed selection, an attribute's bit is set if the whole
// selection agrees on it, so test the bit before using the field.
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const {
  return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
}
// Rich edit controls send notifications such as EN_CHANGE to the parent once the matching mask bit
// is set. The old mask comes back, so a caller can silence events around an update and then
// restore them.
DWORD CRichEditCtrl::SetEventMask(DWORD mask) { return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, mask)); }
DWORD CRichEditCtrl::GetEventMask() const { return static_cast<DWORD>(SendMessage(EM_GETEVENTMASK)); }
void CRichEditCtrl::LimitText(long chars) { SendMessage(EM_EXLIMITTEXT, 0, chars); }
// Uses the CHARRANGE messages, which are not bound to 16-bit positions. The pair 0 and -1 selects
// everything.
void CRichEditCtrl::SetSel(long start, long end) {
  // The casts are needed where long is wider than LONG, since braces refuse an implicit narrowing.
  CHARRANGE r{static_cast<LONG>(start), static_cast<LONG>(end)};
  SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
}
void CRichEditCtrl::GetSel(long& start, long& end) const {
  CHARRANGE r;
  SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
  start = r.cpMin;
  end = r.cpMax;
}
// The control pulls the data through the callback in es while the message runs, so es and its
// cookie must live until this returns. The result is the number of characters read; a callback
// error is left in es.dwError. StreamOut works the same way in the other direction.
long CRichEditCtrl::StreamIn(int format, EDITSTREAM& es) {
  return static_cast<long>(SendMessage(EM_STREAMIN, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&es)));
}
long CRichEditCtrl::StreamOut(int format, EDITSTREAM& es) {
  return static_cast<long>(SendMessage(EM_STREAMOUT, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&es)));
}
// With useSysColor set, the control takes the system window colour and ignores colour. Returns the
// previous background.
COLORREF CRichEditCtrl::SetBackgroundColor(BOOL useSysColor, COLORREF colour) {
  return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, useSysColor ? 1 : 0, colour));
}

// ---- CListBox -----------------------------------------------------------------------------------

namespace {
// Widens an index for WPARAM with its sign kept, so that -1, used as "no item" or "from the
// start", still reads as -1 on the other side.
WPARAM W(int i) { return static_cast<WPARAM>(static_cast<intptr_t>(i)); }
LPARAM S(const char* t) { return reinterpret_cast<LPARAM>(t); }
}  // namespace

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, "ListBox", "", style, rect, parent, id);
}
int CListBox::GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
int CListBox::GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
// An index of -1 clears the selection in a single-selection list.
int CListBox::SetCurSel(int i) { return static_cast<int>(SendMessage(LB_SETCURSEL, W(i))); }
int CListBox::GetSel(int i) const { return static_cast<int>(SendMessage(LB_GETSEL, W(i))); }
// LB_SETSEL has its arguments the other way round: the flag goes in WPARAM and the index in
// LPARAM. It is meant for multiple-selection lists, where index -1 addresses all items.
int CListBox::SetSel(int i, BOOL select) { return static_cast<int>(SendMessage(LB_SETSEL, select ? 1 : 0, i)); }
int CListBox::GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
// out must have room for maxItems ints. Returns how many were written, or LB_ERR for a
// single-selection list.
int CListBox::GetSelItems(int maxItems, int* out) const {
  return static_cast<int>(SendMessage(LB_GETSELITEMS, W(maxItems), reinterpret_cast<LPARAM>(out)));
}
int CListBox::GetCaretIndex() const { return static_cast<int>(SendMessage(LB_GETCARETINDEX)); }
// The message's flag means "partly visible is enough", the opposite of scroll, hence the swapped
// values: scroll TRUE sends 0 and the item is brought fully into view.
int CListBox::SetCaretIndex(int i, BOOL scroll) {
  return static_cast<int>(SendMessage(LB_SETCARETINDEX, W(i), scroll ? 0 : 1));
}
int CListBox::GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
int CListBox::SetTopIndex(int i) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, W(i))); }
// A bad index gives LB_ERR, which becomes a value with all bits set. GetItemDataPtr passes this
// on, so its failure result is not a null pointer.
uintptr_t CListBox::GetItemData(int i) const { return static_cast<uintptr_t>(SendMessage(LB_GETITEMDATA, W(i))); }
int CListBox::SetItemData(int i, uintptr_t d) {
  return static_cast<int>(SendMessage(LB_SETITEMDATA, W(i), static_cast<LPARAM>(d)));
}
void* CListBox::GetItemDataPtr(int i) const { return reinterpret_cast<void*>(GetItemData(i)); }
int CListBox::SetItemDataPtr(int i, void* d) { return SetItemData(i, reinterpret_cast<uintptr_t>(d)); }
int CListBox::GetItemRect(int i, RECT* r) const {
  return static_cast<int>(SendMessage(LB_GETITEMRECT, W(i), reinterpret_cast<LPARAM>(r)));
}
// There is no size argument: the buffer must hold GetTextLen(i) characters and the terminator. The
// CString overload below does that sizing itself.
int CListBox::GetText(int i, char* buffer) const {
  return static_cast<int>(SendMessage(LB_GETTEXT, W(i), reinterpret_cast<LPARAM>(buffer)));
}
// Measures first, then copies through the raw overload. A bad index gives an empty string, not an
// error.
void CListBox::GetText(int i, CString& text) const {
  const int n = GetTextLen(i);
  if (n < 0) {
    text = "";
    return;
  }
  // The extra pointer-sized room is for owner-drawn lists without strings, where LB_GETTEXT copies
  // the item's data value instead of text. With a length of 5 and 8-byte pointers the buffer has 5
  // + 8 + 1 = 14 bytes. Converting through c_str() below drops the unused tail.
  std::string buf(static_cast<size_t>(n) + sizeof(uintptr_t) + 1, '\0');
  GetText(i, buf.data());
  text = buf.c_str();
}
int CListBox::GetTextLen(int i) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, W(i))); }
int CListBox::SetItemHeight(int i, UINT h) {
  return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, W(i), MAKELPARAM(static_cast<int>(h), 0)));
}
int CListBox::GetItemHeight(int i) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, W(i))); }
// Matches a prefix without regard to case. The search begins behind the item after and wraps round
// to it; -1 searches from the top. FindStringExact has the same order but compares the whole
// string.
int CListBox::FindString(int after, const char* t) const {
  return static_cast<int>(SendMessage(LB_FINDSTRING, W(after), S(t)));
}
int CListBox::FindStringExact(int after, const char* t) const {
  return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, W(after), S(t)));
}
// A prefix search like FindString that also selects the hit. Without a match the selection stays
// as it was and LB_ERR comes back.
int CListBox::SelectString(int after, const char* t) {
  return static_cast<int>(SendMessage(LB_SELECTSTRING, W(after), S(t)));
}
// In a sorted list the returned index is where the text was sorted in, so use it rather than the
// count for a following SetItemData.
int CListBox::AddString(const char* t) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, S(t))); }
// Places the text at i without sorting, even in a sorted list; -1 appends.
int CListBox::InsertString(int i, const char* t) {
  return static_cast<int>(SendMessage(LB_INSERTSTRING, W(i), S(t)));
}
// Returns the number of items left. Later items move down one index, so delete several from the
// highest index downwards.
int CListBox::DeleteString(UINT i) { return static_cast<int>(SendMessage(LB_DELETESTRING, i)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
// The reply packs the nearest item's index in the low word and an outside flag in the high word.
// Check outside before treating the result as a hit, since a point beyond the items still yields
// an index. The index has 16 bits.
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& outside) const {
  const auto r = static_cast<DWORD>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
  outside = HIWORD(r) ? TRUE : FALSE;
  return LOWORD(r);
}

// ---- CComboBox ----------------------------------------------------------------------------------

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, "ComboBox", "", style, rect, parent, id);
}
int CComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
// An index of -1 removes the selection and empties the edit field.
int CComboBox::SetCurSel(int i) { return static_cast<int>(SendMessage(CB_SETCURSEL, W(i))); }
// A failure looks as it does in the list box: CB_ERR turned into all ones, also through
// GetItemDataPtr.
uintptr_t CComboBox::GetItemData(int i) const { return static_cast<uintptr_t>(SendMessage(CB_GETITEMDATA, W(i))); }
int CComboBox::SetItemData(int i, uintptr_t d) {
  return static_cast<int>(SendMessage(CB_SETITEMDATA, W(i), static_cast<LPARAM>(d)));
}
void* CComboBox::GetItemDataPtr(int i) const { return reinterpret_cast<void*>(GetItemData(i)); }
int CComboBox::SetItemDataPtr(int i, void* d) { return SetItemData(i, reinterpret_cast<uintptr_t>(d)); }
int CComboBox::GetLBText(int i, char* buffer) const {
  return static_cast<int>(SendMessage(CB_GETLBTEXT, W(i), reinterpret_cast<LPARAM>(buffer)));
}
// Measures, then copies with the same spare room as CListBox::GetText, as an owner-drawn combo box
// without strings also hands out its data value. A bad index empties text.
void CComboBox::GetLBText(int i, CString& text) const {
  const int n = GetLBTextLen(i);
  if (n < 0) {
    text = "";
    return;
  }
  std::string buf(static_cast<size_t>(n) + sizeof(uintptr_t) + 1, '\0');
  GetLBText(i, buf.data());
  text = buf.c_str();
}
int CComboBox::GetLBTextLen(int i) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, W(i))); }
// An index of -1 sets the height of the selection field instead of a list item. The whole height
// fits LPARAM here, while LB_SETITEMHEIGHT packs it into the low word.
int CComboBox::SetItemHeight(int i, UINT h) {
  return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, W(i), static_cast<LPARAM>(h)));
}
int CComboBox::GetItemHeight(int i) const { return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, W(i))); }
int CComboBox::FindString(int after, const char* t) const {
  return static_cast<int>(SendMessage(CB_FINDSTRING, W(after), S(t)));
}
int CComboBox::FindStringExact(int after, const char* t) const {
  return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, W(after), S(t)));
}
int CComboBox::SelectString(int after, const char* t) {
  return static_cast<int>(SendMessage(CB_SELECTSTRING, W(after), S(t)));
}
// As in the list box, a sorted combo box decides the position itself and returns it; InsertString
// keeps the position it is given.
int CComboBox::AddString(const char* t) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, S(t))); }
int CComboBox::InsertString(int i, const char* t) {
  return static_cast<int>(SendMessage(CB_INSERTSTRING, W(i), S(t)));
}
int CComboBox::DeleteString(UINT i) { return static_cast<int>(SendMessage(CB_DELETESTRING, i)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
void CComboBox::ShowDropDown(BOOL show) { SendMessage(CB_SHOWDROPDOWN, show ? 1 : 0); }
BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
int CComboBox::SetDroppedWidth(UINT w) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, w)); }
int CComboBox::GetDroppedWidth() const { return static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH)); }
BOOL CComboBox::LimitText(int max) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, W(max))); }
DWORD CComboBox::GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
// Both ends share one LPARAM, 16 bits each, start in the low word. An end of -1 reaches the end of
// the text, and a start of -1 removes the selection.
BOOL CComboBox::SetEditSel(int start, int end) {
  return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end)));
}

// ---- Range controls -----------------------------------------------------------------------------

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, "ScrollBar", "", style, rect, parent, id);
}
int CScrollBar::GetScrollPos() const { return static_cast<int>(SendMessage(SBM_GETPOS)); }
// Returns the position before the change.
int CScrollBar::SetScrollPos(int pos, BOOL redraw) {
  return static_cast<int>(SendMessage(SBM_SETPOS, W(pos), redraw));
}
void CScrollBar::GetScrollRange(int* minPos, int* maxPos) const {
  SendMessage(SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
}
void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw) {
  // Redrawing is chosen by message here, not by a flag. maxPos needs no packing because each limit
  // has a parameter of its own.
  SendMessage(redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, W(minPos), maxPos);
}
// The message answers with the scroll position, which can rightly be 0. It is therefore dropped,
// and TRUE says that info was given and sent.
BOOL CScrollBar::SetScrollInfo(SCROLLINFO* info, BOOL redraw) {
  if (!info) return FALSE;
  SendMessage(SBM_SETSCROLLINFO, redraw ? 1 : 0, reinterpret_cast<LPARAM>(info));
  return TRUE;
}
// mask replaces whatever fMask the caller had set; fields it doesn't name are not filled in.
BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) {
  if (!info) return FALSE;
  info->fMask = mask;
  return static_cast<BOOL>(SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
}

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, kUpDownClass, "", style, rect, parent, id);
}
// UDM_SETRANGE wants the upper limit in the low word, the reverse of PBM_SETRANGE in
// CProgressCtrl::SetRange. A lower limit above the upper one is allowed and turns the arrows'
// direction round.
void CSpinButtonCtrl::SetRange(short lower, short upper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(upper, lower)); }
// Carries full ints in separate parameters, in the order lower, upper.
void CSpinButtonCtrl::SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, W(lower), upper); }
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
  SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}
// The position travels in the low 16 bits, so values outside the short range need SetPos32.
int CSpinButtonCtrl::SetPos(int pos) {
  return static_cast<int>(SendMessage(UDM_SETPOS, 0, MAKELPARAM(pos, 0)));
}
// The position is in the low word of the reply and a nonzero high word signals an error, so take
// the low word before using it as a number. GetPos32 reports the error through its own pointer
// instead.
int CSpinButtonCtrl::GetPos() const { return static_cast<int>(SendMessage(UDM_GETPOS)); }
int CSpinButtonCtrl::SetPos32(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos)); }
int CSpinButtonCtrl::GetPos32(BOOL* error) const {
  return static_cast<int>(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error)));
}
// Ties the arrows to the window whose value they change; null detaches it. Returns the former
// buddy.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
  return CWnd::FromHandle(reinterpret_cast<HWND>(
      SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr))));
}
CWnd* CSpinButtonCtrl::GetBuddy() const {
  return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY)));
}

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, kTrackbarClass, "", style, rect, parent, id);
}
int CSliderCtrl::GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
void CSliderCtrl::SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
int CSliderCtrl::GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
int CSliderCtrl::GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
void CSliderCtrl::GetRange(int& minPos, int& maxPos) const {
  minPos = GetRangeMin();
  maxPos = GetRangeMax();
}
// Sends the limits one by one, which keeps them as full ints; the combined trackbar message would
// pack them into 16 bits each. The first message suppresses drawing so that at most one repaint
// follows, after both limits are in place.
void CSliderCtrl::SetRange(int minPos, int maxPos, BOOL redraw) {
  SendMessage(TBM_SETRANGEMIN, FALSE, minPos);
  SendMessage(TBM_SETRANGEMAX, redraw ? 1 : 0, maxPos);
}
void CSliderCtrl::SetRangeMin(int minPos, BOOL redraw) { SendMessage(TBM_SETRANGEMIN, redraw ? 1 : 0, minPos); }
void CSliderCtrl::SetRangeMax(int maxPos, BOOL redraw) { SendMessage(TBM_SETRANGEMAX, redraw ? 1 : 0, maxPos); }
// The page size is the step for a click in the channel or Page Up and Page Down; the line size
// below is the step for the arrow keys. Both setters return the previous value.
int CSliderCtrl::SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }
int CSliderCtrl::GetPageSize() const { return static_cast<int>(SendMessage(TBM_GETPAGESIZE)); }
int CSliderCtrl::SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }
int CSliderCtrl::GetLineSize() const { return static_cast<int>(SendMessage(TBM_GETLINESIZE)); }
// Takes effect on sliders created with TBS_AUTOTICKS: with a range of 0 to 100, a frequency of 10
// puts a tick at every tenth position.
void CSliderCtrl::SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, W(freq)); }
void CSliderCtrl::ClearTics(BOOL redraw) { SendMessage(TBM_CLEARTICS, redraw ? 1 : 0); }

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, kProgressClass, "", style, rect, parent, id);
}
// Here the lower limit goes in the low word, unlike the spin button's SetRange. Limits beyond 16
// bits need SetRange32.
void CProgressCtrl::SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
void CProgressCtrl::SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, W(lower), upper); }
void CProgressCtrl::GetRange(int& lower, int& upper) const {
  PBRANGE r;
  // The message fills both limits in r. Its TRUE merely chooses which of them is also the return
  // value, which is not used here.
  SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
  lower = r.iLow;
  upper = r.iHigh;
}
int CProgressCtrl::SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, W(pos))); }
int CProgressCtrl::GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
// Moves by a signed amount and returns the old position, as SetPos does.
int CProgressCtrl::OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, W(delta))); }
int CProgressCtrl::SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, W(step))); }
// Advances by the SetStep amount; on passing the maximum the bar starts over from the minimum.
int CProgressCtrl::StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }

// ---- CListCtrl / CTreeCtrl ----------------------------------------------------------------------

namespace {
// Casts pointers and tree item handles for LPARAM. It also drops const, since one message
// parameter serves for structures read and structures filled.
LPARAM P(const void* p) { return reinterpret_cast<LPARAM>(p); }
// Reads a text of unknown length: the buffer grows until the text fits.
template <class Get>
CString ReadGrowing(Get get) {
  // get receives the buffer and its size and must return the length it copied. A failed read
  // returning 0 ends the loop at once with an empty string.
  std::string buf(256, '\0');
  for (;;) {
    const int n = get(buf.data(), static_cast<int>(buf.size()));
    // A length close to the buffer size may mean the text was cut, so it counts as complete with
    // more than 8 bytes to spare. At 256 bytes a length of 247 is accepted, while 248 leads to
    // another read with 512. The cap of 16 MiB ends the doubling, and the text is then returned as
    // far as it fitted.
    if (n < static_cast<int>(buf.size()) - 8 || buf.size() >= (1u << 24)) return CString(buf.c_str());
    buf.assign(buf.size() * 2, '\0');
  }
}
}  // namespace

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, kListViewClass, "", style, rect, parent, id);
}
int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
// Negative width or subItem means "not given". The mask tells the control which fields to read, so
// an omitted one keeps the control's default. Returns the new column's index or -1.
int CListCtrl::InsertColumn(int col, const char* heading, int format, int width, int subItem) {
  LVCOLUMN c;
  c.mask = LVCF_FMT | LVCF_TEXT;
  c.fmt = format;
  c.pszText = const_cast<char*>(heading);
  if (width >= 0) {
    c.mask |= LVCF_WIDTH;
    c.cx = width;
  }
  if (subItem >= 0) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = subItem;
  }
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMN, W(col), P(&c)));
}
BOOL CListCtrl::DeleteColumn(int col) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, W(col))); }
int CListCtrl::GetColumnWidth(int col) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, W(col))); }
// The width goes out as a 16-bit word that is read as signed: LVSCW_AUTOSIZE, -1, travels as
// 0xFFFF and arrives as -1 again.
BOOL CListCtrl::SetColumnWidth(int col, int cx) {
  return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, W(col), MAKELPARAM(cx, 0)));
}
// Returns the index the item really got, which can differ from item in a sorted list or when item
// lies past the end. Use the returned one for SetItemText and SetItemData.
int CListCtrl::InsertItem(int item, const char* text) {
  LVITEM it;
  it.mask = LVIF_TEXT;
  it.iItem = item;
  // The structure has a non-const pointer because reads use it as well; an insertion does not
  // write through it.
  it.pszText = const_cast<char*>(text);
  return InsertItem(&it);
}
int CListCtrl::InsertItem(const LVITEM* item) { return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, P(item))); }
BOOL CListCtrl::DeleteItem(int item) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, W(item))); }
BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
// This message takes the row in WPARAM and implies the text field, which is why iItem and mask are
// not set.
BOOL CListCtrl::SetItemText(int item, int subItem, const char* text) {
  LVITEM it;
  it.iSubItem = subItem;
  it.pszText = const_cast<char*>(text);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, W(item), P(&it)));
}
// LVM_GETITEMTEXT returns the number of characters copied, which is the length ReadGrowing needs
// to decide on a larger buffer.
CString CListCtrl::GetItemText(int item, int subItem) const {
  return ReadGrowing([&](char* buf, int size) {
    LVITEM it;
    it.iSubItem = subItem;
    it.pszText = buf;
    it.cchTextMax = size;
    return static_cast<int>(SendMessage(LVM_GETITEMTEXT, W(item), P(&it)));
  });
}
BOOL CListCtrl::SetItemData(int item, uintptr_t data) {
  LVITEM it;
  it.mask = LVIF_PARAM;
  it.iItem = item;
  it.lParam = static_cast<LPARAM>(data);
  return SetItem(&it);
}
// Zero stands both for a failed read and for a stored zero; callers who must tell them apart use
// GetItem.
uintptr_t CListCtrl::GetItemData(int item) const {
  LVITEM it;
  it.mask = LVIF_PARAM;
  it.iItem = item;
  return GetItem(&it) ? static_cast<uintptr_t>(it.lParam) : 0;
}
BOOL CListCtrl::SetItem(const LVITEM* item) { return static_cast<BOOL>(SendMessage(LVM_SETITEM, 0, P(item))); }
BOOL CListCtrl::GetItem(LVITEM* item) const { return static_cast<BOOL>(SendMessage(LVM_GETITEM, 0, P(item))); }
// Only the bits in mask change. State 0 with mask LVIS_SELECTED deselects and leaves the focus
// alone; an item of -1 addresses the whole list.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  LVITEM it;
  it.state = state;
  it.stateMask = mask;
  return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, W(item), P(&it)));
}
UINT CListCtrl::GetItemState(int item, UINT mask) const {
  return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, W(item), static_cast<LPARAM>(mask)));
}
// Searches behind item, which is itself left out; -1 begins at the first row. Feeding each result
// back in with LVNI_SELECTED walks the selected rows until -1 is returned.
int CListCtrl::GetNextItem(int item, int flags) const {
  return static_cast<int>(SendMessage(LVM_GETNEXTITEM, W(item), MAKELPARAM(flags, 0)));
}
UINT CListCtrl::GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
BOOL CListCtrl::EnsureVisible(int item, BOOL partialOK) {
  return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, W(item), partialOK));
}
// Returns the row under a client-area point or -1. flags may be null; otherwise it tells which
// part was hit, or on which side the point missed.
int CListCtrl::HitTest(CPoint pt, UINT* flags) const {
  LVHITTESTINFO info;
  info.pt = POINT{pt.x, pt.y};
  const int i = HitTest(&info);
  if (flags) *flags = info.flags;
  return i;
}
int CListCtrl::HitTest(LVHITTESTINFO* info) const { return static_cast<int>(SendMessage(LVM_HITTEST, 0, P(info))); }
int CListCtrl::GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
int CListCtrl::GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
// The zero WPARAM means no mask, so exStyle replaces the whole set. To add one style, combine it
// with GetExtendedStyle() first. Returns the previous styles.
DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
  return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(exStyle)));
}
DWORD CListCtrl::GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, kTreeViewClass, "", style, rect, parent, id);
}
HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* insert) {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, P(insert)));
}
// parent may be TVI_ROOT or null for a top-level item. after is a sibling's handle or one of
// TVI_FIRST, TVI_LAST and TVI_SORT.
HTREEITEM CTreeCtrl::InsertItem(const char* text, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCT ins;
  ins.hParent = parent;
  ins.hInsertAfter = after;
  ins.item.mask = TVIF_TEXT;
  ins.item.pszText = const_cast<char*>(text);
  return InsertItem(&ins);
}
BOOL CTreeCtrl::DeleteItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, P(item))); }
// Deleting the root pseudo-item removes every real item; handles kept elsewhere are then stale.
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) { return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, P(item))); }
UINT CTreeCtrl::GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
// Base of the navigation methods below, which differ in the relation code. Null means there is no
// such item, so a walk over siblings ends on null.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, P(item)));
}
// The root and caret relations belong to the tree as a whole, so no starting item is passed.
HTREEITEM CTreeCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
HTREEITEM CTreeCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  TVITEM it;
  it.mask = TVIF_CHILDREN;
  it.hItem = item;
  // cChildren is the item's child indicator, which a program can set before it inserts children on
  // expansion. A TRUE here does not promise that GetChildItem finds one.
  return GetItem(&it) && it.cChildren != 0;
}
// Null clears the selection.
BOOL CTreeCtrl::SelectItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, P(item))); }
CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  return ReadGrowing([&](char* buf, int size) {
    TVITEM it;
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buf;
    it.cchTextMax = size;
    // TVM_GETITEM returns success, not a length, so the length is measured from the terminated
    // buffer. A failed read gives 0 and thereby an empty string.
    return GetItem(&it) ? static_cast<int>(std::strlen(buf)) : 0;
  });
}
BOOL CTreeCtrl::SetItemText(HTREEITEM item, const char* text) {
  TVITEM it;
  it.mask = TVIF_TEXT;
  it.hItem = item;
  it.pszText = const_cast<char*>(text);
  return SetItem(&it);
}
// As in the list control, 0 can mean failure as well as a stored zero.
uintptr_t CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEM it;
  it.mask = TVIF_PARAM;
  it.hItem = item;
  return GetItem(&it) ? static_cast<uintptr_t>(it.lParam) : 0;
}
BOOL CTreeCtrl::SetItemData(HTREEITEM item, uintptr_t data) {
  TVITEM it;
  it.mask = TVIF_PARAM;
  it.hItem = item;
  it.lParam = static_cast<LPARAM>(data);
  return SetItem(&it);
}
UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  TVITEM it;
  it.mask = TVIF_STATE;
  it.hItem = item;
  it.stateMask = mask;
  // The control may return bits that were not asked for, so they are masked off again. 0 also
  // covers a failed read.
  return GetItem(&it) ? it.state & mask : 0;
}
BOOL CTreeCtrl::GetItem(TVITEM* item) const { return static_cast<BOOL>(SendMessage(TVM_GETITEM, 0, P(item))); }
BOOL CTreeCtrl::SetItem(TVITEM* item) { return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, P(item))); }
BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, P(item))); }
// Returns null when the point is on no item. A hit can also be on the indent, button or icon, so
// check flags where the label matters.
HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* flags) const {
  TVHITTESTINFO info;
  info.pt = POINT{pt.x, pt.y};
  auto h = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, P(&info)));
  if (flags) *flags = info.flags;
  return h;
}
// textOnly limits the rectangle to the label; otherwise it spans the item's whole line. FALSE, for
// instance for an item hidden under a collapsed parent, means rect holds no usable rectangle.
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const {
  if (!rect) return FALSE;
  // TVM_GETITEMRECT reads the item handle from the start of the rectangle it will fill. With
  // 8-byte handles this covers left and top. memcpy avoids writing a pointer through a RECT of
  // LONGs.
  std::memcpy(static_cast<void*>(rect), &item, sizeof item);
  return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly ? 1 : 0, P(rect)));
}
BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, kTabClass, "", style, rect, parent, id);
}

// ---- CToolTipCtrl ------------------------------------------------------------------------

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  RegisterStandardControls();
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kTooltipClass, "", WS_POPUP | style, 0, 0,
                  0, 0, parent ? parent->GetSafeHwnd() : nullptr, nullptr);
}

// Sets the pair of hwnd and uId by which the tooltip identifies a tool. DelTool, UpdateTipText and
// SetToolRect must arrive at the same pair as AddTool did, so a change here affects them together.
void CToolTipCtrl::FillInfo(TOOLINFO& ti, CWnd* wnd, UINT_PTR toolId) const {
  ti.hwnd = wnd ? wnd->GetSafeHwnd() : nullptr;
  ti.uId = toolId;
  // A whole window as the tool: it is named by its handle, its parent owns it.
  if (toolId == 0 && wnd) {
    // Tells the control to read uId as a window handle and not as a number chosen by the caller.
    ti.uFlags |= TTF_IDISHWND;
    ti.uId = reinterpret_cast<UINT_PTR>(wnd->GetSafeHwnd());
    // A window without a parent stands in as its own owner, so hwnd is still filled.
    ti.hwnd = ::GetParent(wnd->GetSafeHwnd()) ? ::GetParent(wnd->GetSafeHwnd()) : wnd->GetSafeHwnd();
  }
}

// Builds the tool for both AddTool overloads. A rectangle together with a nonzero id describes an
// area inside wnd, under the same pair FillInfo gives for that id. In any other combination the
// whole window becomes the tool and both toolRect and toolId are ignored.
TOOLINFO CToolTipCtrl::ToolFor(CWnd* wnd, const RECT* toolRect, UINT_PTR toolId) const {
  TOOLINFO ti;
  if (toolRect && toolId != 0) {
    ti.hwnd = wnd->GetSafeHwnd();
    ti.uId = toolId;
    ti.rect = *toolRect;
  } else {
    FillInfo(ti, wnd, 0);
    // With this flag the tooltip watches the window's mouse messages itself. Area tools are
    // registered without it and depend on RelayEvent.
    ti.uFlags |= TTF_SUBCLASS;
  }
  return ti;
}

// FALSE for a null window or when the control refuses the tool. LPSTR_TEXTCALLBACK as text makes
// the control ask for the text when it is needed.
BOOL CToolTipCtrl::AddTool(CWnd* wnd, const char* text, const RECT* toolRect, UINT_PTR toolId) {
  if (!wnd) return FALSE;
  TOOLINFO ti = ToolFor(wnd, toolRect, toolId);
  ti.lpszText = const_cast<char*>(text);
  return SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)) ? TRUE : FALSE;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, const RECT* toolRect, UINT_PTR toolId) {
  if (!wnd) return FALSE;
  TOOLINFO ti = ToolFor(wnd, toolRect, toolId);
  ti.hinst = nullptr;  // the string is looked up through the module stack
  // A string id is passed in the pointer field: a value below 65536 is taken as an id, not an
  // address. Id 300 becomes the pointer value 300, and the mask keeps larger numbers within that
  // range.
  ti.lpszText = reinterpret_cast<char*>(static_cast<uintptr_t>(textId & 0xFFFF));
  return SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)) ? TRUE : FALSE;
}

// Name the tool as it was registered: 0 for a whole window, its id for an area.
void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId) {
  TOOLINFO ti;
  FillInfo(ti, wnd, toolId);
  SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* wnd, UINT_PTR toolId) {
  TOOLINFO ti;
  FillInfo(ti, wnd, toolId);
  ti.lpszText = const_cast<char*>(text);
  SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

// Meant for area tools, whose rectangle must follow when the layout of wnd changes. Coordinates
// are those of wnd's client area.
void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR toolId, const RECT* rect) {
  if (!rect) return;
  TOOLINFO ti;
  FillInfo(ti, wnd, toolId);
  ti.rect = *rect;
  SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
}

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
// Call it with the mouse messages of windows that hold area tools, usually before they are
// dispatched; the tooltip starts and stops its timers from them.
void CToolTipCtrl::RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
void CToolTipCtrl::Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate ? TRUE : FALSE); }
// Sets the wait before a tip first appears and leaves the display and reshow times alone.
void CToolTipCtrl::SetDelayTime(UINT delayMs) { SetDelayTime(TTDT_INITIAL, static_cast<int>(delayMs)); }
void CToolTipCtrl::SetDelayTime(DWORD kind, int delayMs) {
  // The time travels in the low 16 bits, so it must be a short count of milliseconds; -1 restores
  // the default for that kind.
  SendMessage(TTM_SETDELAYTIME, kind, MAKELPARAM(delayMs, 0));
}
int CToolTipCtrl::GetDelayTime(DWORD kind) const { return static_cast<int>(SendMessage(TTM_GETDELAYTIME, kind)); }
// A width lets long texts wrap and line breaks take effect; -1 returns to a single line. The
// result is the previous width.
int CToolTipCtrl::SetMaxTipWidth(int width) {
  return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width));
}
int CToolTipCtrl::GetMaxTipWidth() const { return static_cast<int>(SendMessage(TTM_GETMAXTIPWIDTH)); }
void CToolTipCtrl::SetTipBkColor(COLORREF colour) { SendMessage(TTM_SETTIPBKCOLOR, colour); }
void CToolTipCtrl::SetTipTextColor(COLORREF colour) { SendMessage(TTM_SETTIPTEXTCOLOR, colour); }
// Hides the tip now showing; its tool stays registered, so the tip can appear again.
void CToolTipCtrl::Pop() { SendMessage(TTM_POP); }
void CToolTipCtrl::Update() { SendMessage(TTM_UPDATE); }
