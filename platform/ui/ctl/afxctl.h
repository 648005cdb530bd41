/*
 * Gives message-map code and windows typed C++ access to the platform's common controls, from
 * buttons and edits to trees and tooltips. Two message-map thunks turn WM_DRAWITEM and
 * WM_MEASUREITEM into member calls on the parent. COwnerDrawCtl adds per-item virtuals, fed
 * through OnChildNotify, and buttons, list boxes and combo boxes derive from it. The other
 * wrappers derive from CWnd directly, apart from the rich edit, which builds on the plain edit. A
 * wrapper needs its Create to have succeeded, or a window attached, before its other methods have
 * a control to talk to.
 */
#pragma once
// The framework's control classes: thin CWnd wrappers that create the
// control classes of the layer and send their messages. Owner-drawn controls
// may draw themselves by overriding DrawItem / MeasureItem (the parent's
// WM_DRAWITEM / WM_MEASUREITEM reach them first); a control that does not
// override them leaves the request to its parent. No Qt here.
#include <string>

#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/cwnd.h"

namespace rx::ui::win::msgmap {
// Unpacks the message for a handler taking (int id, DRAWITEMSTRUCT*). The struct belongs to the
// sender and lives only as long as the send, so a handler must not keep the pointer.
template <auto F>
LRESULT DrawItem(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  (Self<F>(w)->*F)(static_cast<int>(wp), reinterpret_cast<DRAWITEMSTRUCT*>(l));
  // The handler returns nothing, so the thunk itself reports the message as processed.
  return TRUE;
}
// The handler answers by writing into the struct in place; the sender reads the sizes from it once
// the message returns.
template <auto F>
LRESULT MeasureItem(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  (Self<F>(w)->*F)(static_cast<int>(wp), reinterpret_cast<MEASUREITEMSTRUCT*>(l));
  return TRUE;
}
}  // namespace rx::ui::win::msgmap

// The class whose map uses this must have a member named OnDrawItem with the signature the thunk
// calls; the macro takes no argument to name another.
#define ON_WM_DRAWITEM() RX_MM(WM_DRAWITEM, DrawItem, OnDrawItem)
#define ON_WM_MEASUREITEM() RX_MM(WM_MEASUREITEM, MeasureItem, OnMeasureItem)

// Base of the controls that may draw their own items.
class COwnerDrawCtl : public CWnd {
 public:
  virtual void DrawItem(DRAWITEMSTRUCT* dis);
  virtual void MeasureItem(MEASUREITEMSTRUCT* mis);
  // By the WM_COMPAREITEM convention the result is -1, 0 or 1, as the first item sorts before,
  // with or after the second.
  virtual int CompareItem(COMPAREITEMSTRUCT* cis);
  virtual void DeleteItem(DELETEITEMSTRUCT* dis);
  // The answer to the message goes out through `result`, while the return value tells whether the
  // notification was dealt with here.
  BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  bool notOverridden_ = false;
};

class CStatic : public CWnd {
 public:
  // Statics created without an id all share the default one, so a static that must be found by id
  // later needs its own.
  BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;
};

class CButton : public COwnerDrawCtl {
 public:
  BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetState() const;
  void SetState(BOOL highlight);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  // The icon drawn beside the caption (alone with BS_ICON); the button does
  // not own it.
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;
};

// A button drawn from up to four bitmaps: up, down, focused, disabled.
class CBitmapButton : public CButton {
 public:
  CBitmapButton() = default;
  ~CBitmapButton() override;
  // The bitmaps are taken over by the button.
  BOOL SetBitmaps(HBITMAP up, HBITMAP down = nullptr, HBITMAP focus = nullptr,
                  HBITMAP disabled = nullptr);
  // The size comes from the bitmaps, so SetBitmaps has to come first.
  void SizeToContent();
  // Reached only when the button has the BS_OWNERDRAW type: the button control sends WM_DRAWITEM
  // for no other type and paints those itself.
  void DrawItem(DRAWITEMSTRUCT* dis) override;

  // SetBitmaps requires only the first picture, so drawing code must expect the other three to be
  // null. The handles are public but owned here: one copied out is valid no longer than the button
  // keeps it.
  HBITMAP m_bitmap = nullptr;
  HBITMAP m_bitmapSel = nullptr;
  HBITMAP m_bitmapFocus = nullptr;
  HBITMAP m_bitmapDisabled = nullptr;
};

class CEdit : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void GetSel(int& start, int& end) const;
  // Packs both ends into one DWORD, start in the low word and end in the high word. Positions
  // above 65535 do not fit; the overload with two ints is the one for long texts.
  DWORD GetSel() const;
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void SetSel(DWORD selection, BOOL noScroll = FALSE);
  void ReplaceSel(const char* text, BOOL canUndo = FALSE);
  void SetLimitText(UINT max);
  // The cast lets a negative limit wrap to a huge one: -1 becomes 4294967295. Zero is passed on as
  // it is, which by the edit control's convention asks for its largest limit, not for an empty
  // field.
  void LimitText(int max = 0) { SetLimitText(static_cast<UINT>(max)); }
  UINT GetLimitText() const;
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  BOOL GetModify() const;
  void SetModify(BOOL modified = TRUE);
  int GetLineCount() const;
  // With -1 the line meant is the one holding the caret. The result is the index of that line's
  // first character, which LineLength takes as its argument: it wants a character index, not a
  // line number.
  int LineIndex(int line = -1) const;
  int LineLength(int charIndex = -1) const;
  int LineFromChar(int charIndex = -1) const;
  int GetLine(int index, char* buffer, int maxLength) const;
  void SetPasswordChar(char ch);
  BOOL CanUndo() const;
  BOOL Undo();
  void EmptyUndoBuffer();
  void Clear();
  void Copy();
  void Cut();
  void Paste();
};

// LimitText, SetSel and GetSel are redeclared here with long parameters and hide the CEdit
// overloads of the same names instead of overriding them. The packed DWORD forms therefore cannot
// be called on this type without qualification, and a call through a CEdit reference runs the
// CEdit version.
class CRichEditCtrl : public CEdit {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Only the attributes named in cf.dwMask are applied, so a caller can change the colour of mixed
  // text and leave its fonts alone.
  BOOL SetSelectionCharFormat(CHARFORMAT& cf);
  BOOL SetDefaultCharFormat(CHARFORMAT& cf);
  DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
  // Notifications whose bit is not in the mask are not sent. A rich edit starts with an empty
  // mask, so even EN_CHANGE has to be asked for.
  DWORD SetEventMask(DWORD mask);
  DWORD GetEventMask() const;
  void LimitText(long chars = 0);
  void SetSel(long start, long end);
  void GetSel(long& start, long& end) const;
  // The text arrives through the callback in `es`, called repeatedly until it supplies no more.
  // The struct is not const because its dwError member carries a failure back.
  long StreamIn(int format, EDITSTREAM& es);
  long StreamOut(int format, EDITSTREAM& es);
  COLORREF SetBackgroundColor(BOOL useSysColor, COLORREF colour);
};

class CListBox : public COwnerDrawCtl {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int select);
  // Tells whether one item is selected, and so suits multiple-selection lists; GetCurSel serves
  // lists with a single selection. An invalid index gives LB_ERR, which is nonzero, so compare
  // with > 0 rather than testing for truth.
  int GetSel(int index) const;
  int SetSel(int index, BOOL select = TRUE);
  int GetSelCount() const;
  int GetSelItems(int maxItems, int* out) const;
  int GetCaretIndex() const;
  int SetCaretIndex(int index, BOOL scroll = TRUE);
  int GetTopIndex() const;
  int SetTopIndex(int index);
  // Failure is reported as LB_ERR in the same value, so an item that stores -1 cannot be told from
  // a bad index.
  uintptr_t GetItemData(int index) const;
  int SetItemData(int index, uintptr_t data);
  void* GetItemDataPtr(int index) const;
  int SetItemDataPtr(int index, void* data);
  int GetItemRect(int index, RECT* rect) const;
  // No size is passed, so the buffer must already hold GetTextLen(index) + 1 characters. The
  // CString overload spares the caller that sum.
  int GetText(int index, char* buffer) const;
  void GetText(int index, CString& text) const;
  int GetTextLen(int index) const;
  int SetItemHeight(int index, UINT height);
  int GetItemHeight(int index) const;
  // The search begins after `startAfter` and wraps round to the top; -1 searches the whole list
  // from its first item.
  int FindString(int startAfter, const char* text) const;
  int FindStringExact(int startAfter, const char* text) const;
  int SelectString(int startAfter, const char* text);
  // In a sorted list the string goes to its place in the order, so attach item data by the
  // returned index, not by the old count. InsertString does not sort.
  int AddString(const char* text);
  int InsertString(int index, const char* text);
  // Later items move down by one. A loop that deletes several must run from the highest index to
  // the lowest, or it skips the item after each deletion.
  int DeleteString(UINT index);
  void ResetContent();
  UINT ItemFromPoint(CPoint pt, BOOL& outside) const;
};

class CComboBox : public COwnerDrawCtl {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int select);
  uintptr_t GetItemData(int index) const;
  int SetItemData(int index, uintptr_t data);
  void* GetItemDataPtr(int index) const;
  int SetItemDataPtr(int index, void* data);
  int GetLBText(int index, char* buffer) const;
  void GetLBText(int index, CString& text) const;
  int GetLBTextLen(int index) const;
  // Index -1 means the selection field rather than a list item.
  int SetItemHeight(int index, UINT height);
  int GetItemHeight(int index) const;
  int FindString(int startAfter, const char* text) const;
  int FindStringExact(int startAfter, const char* text) const;
  int SelectString(int startAfter, const char* text);
  int AddString(const char* text);
  int InsertString(int index, const char* text);
  int DeleteString(UINT index);
  void ResetContent();
  void ShowDropDown(BOOL show = TRUE);
  BOOL GetDroppedState() const;
  int SetDroppedWidth(UINT width);
  int GetDroppedWidth() const;
  BOOL LimitText(int max);
  // Packed like CEdit's DWORD form: start in the low word, end in the high word.
  DWORD GetEditSel() const;
  BOOL SetEditSel(int start, int end);
};

class CScrollBar : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetScrollPos() const;
  int SetScrollPos(int pos, BOOL redraw = TRUE);
  void GetScrollRange(int* minPos, int* maxPos) const;
  void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
  BOOL SetScrollInfo(SCROLLINFO* info, BOOL redraw = TRUE);
  BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL);
};

class CSpinButtonCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Limited to -32768..32767 by its parameter type; SetRange32 takes wider bounds.
  void SetRange(short lower, short upper);
  void SetRange32(int lower, int upper);
  void GetRange32(int& lower, int& upper) const;
  int SetPos(int pos);
  int GetPos() const;
  int SetPos32(int pos);
  // `error` may be left null, but then a buddy text that is not a valid number cannot be told from
  // a real position.
  int GetPos32(BOOL* error = nullptr) const;
  CWnd* SetBuddy(CWnd* buddy);
  CWnd* GetBuddy() const;
};

class CSliderCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetPos() const;
  void SetPos(int pos);
  int GetRangeMin() const;
  int GetRangeMax() const;
  void GetRange(int& minPos, int& maxPos) const;
  // Redraw is off by default here, unlike in CScrollBar, so a visible slider keeps its old look
  // until something repaints it.
  void SetRange(int minPos, int maxPos, BOOL redraw = FALSE);
  void SetRangeMin(int minPos, BOOL redraw = FALSE);
  void SetRangeMax(int maxPos, BOOL redraw = FALSE);
  int SetPageSize(int size);
  int GetPageSize() const;
  int SetLineSize(int size);
  int GetLineSize() const;
  void SetTicFreq(int freq);
  void ClearTics(BOOL redraw = FALSE);
};

class CProgressCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetRange(short lower, short upper);
  void SetRange32(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  int SetPos(int pos);
  int GetPos() const;
  int OffsetPos(int delta);
  int SetStep(int step);
  // Advances by the SetStep amount and starts again from the lower bound after passing the upper
  // one, so it suits activity display better than exact progress.
  int StepIt();
};

class CListCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetItemCount() const;
  int InsertColumn(int col, const char* heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  BOOL DeleteColumn(int col);
  int GetColumnWidth(int col) const;
  BOOL SetColumnWidth(int col, int cx);
  // Use the returned index for later calls: in a sorted list it may differ from `item`.
  int InsertItem(int item, const char* text);
  int InsertItem(const LVITEM* item);
  BOOL DeleteItem(int item);
  BOOL DeleteAllItems();
  BOOL SetItemText(int item, int subItem, const char* text);
  CString GetItemText(int item, int subItem) const;
  BOOL SetItemData(int item, uintptr_t data);
  uintptr_t GetItemData(int item) const;
  BOOL SetItem(const LVITEM* item);
  BOOL GetItem(LVITEM* item) const;
  // Only the bits in `mask` change. To deselect, pass state 0 with mask LVIS_SELECTED; with mask 0
  // nothing happens.
  BOOL SetItemState(int item, UINT state, UINT mask);
  UINT GetItemState(int item, UINT mask) const;
  // Searches after `item`, so start with -1 and feed each result back in until -1 returns. With
  // LVNI_SELECTED this walks the selection.
  int GetNextItem(int item, int flags) const;
  UINT GetSelectedCount() const;
  BOOL EnsureVisible(int item, BOOL partialOK);
  int HitTest(CPoint pt, UINT* flags = nullptr) const;
  int HitTest(LVHITTESTINFO* info) const;
  int GetTopIndex() const;
  int GetCountPerPage() const;
  // There is no mask parameter, so combine new bits with GetExtendedStyle() to keep those already
  // on.
  DWORD SetExtendedStyle(DWORD exStyle);
  DWORD GetExtendedStyle() const;
};

class CTreeCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  HTREEITEM InsertItem(const TVINSERTSTRUCT* insert);
  // The defaults append a top-level item after the existing ones.
  HTREEITEM InsertItem(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  // The item's children go with it, so handles kept for any of them become invalid too.
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems();
  BOOL Expand(HTREEITEM item, UINT code);
  UINT GetCount() const;
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
  HTREEITEM GetRootItem() const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetSelectedItem() const;
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const;
  BOOL ItemHasChildren(HTREEITEM item) const;
  BOOL SelectItem(HTREEITEM item);
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, const char* text);
  uintptr_t GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, uintptr_t data);
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  BOOL GetItem(TVITEM* item) const;
  BOOL SetItem(TVITEM* item);
  BOOL EnsureVisible(HTREEITEM item);
  HTREEITEM HitTest(CPoint pt, UINT* flags = nullptr) const;
  // Gives FALSE, with no usable rectangle, for an item hidden under a collapsed parent.
  BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const;
};
class CTabCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
};

// The tooltip control. Tools are whole child windows (AddTool with a window)
// or rectangles of a window's client area (with a rectangle and an id); the
// owner relays its mouse messages (RelayEvent, from PreTranslateMessage) or
// lets the control watch the tool windows itself (TTF_SUBCLASS).
class CToolTipCtrl : public CWnd {
 public:
  // A popup owned by `parent`.
  BOOL Create(CWnd* parent, DWORD style = 0);
  // `text` may be LPSTR_TEXTCALLBACK_PTR: the tool window then answers
  // TTN_GETDISPINFO. A null rectangle makes the whole window the tool.
  BOOL AddTool(CWnd* wnd, const char* text = LPSTR_TEXTCALLBACK_PTR, const RECT* toolRect = nullptr,
               UINT_PTR toolId = 0);
  // A literal 0 as second argument is ambiguous between this overload and the text one; pass a
  // UINT.
  BOOL AddTool(CWnd* wnd, UINT textId, const RECT* toolRect = nullptr, UINT_PTR toolId = 0);
  // A tool is identified by window and id together, so both must match what AddTool was given.
  // This lets several rectangles of one window be separate tools.
  void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
  void UpdateTipText(const char* text, CWnd* wnd, UINT_PTR toolId = 0);
  void SetToolRect(CWnd* wnd, UINT_PTR toolId, const RECT* rect);
  int GetToolCount() const;
  void RelayEvent(MSG* msg);
  void Activate(BOOL activate);
  // The initial delay (TTDT_INITIAL), or one delay by its TTDT_ kind.
  void SetDelayTime(UINT delayMs);
  void SetDelayTime(DWORD kind, int delayMs);
  int GetDelayTime(DWORD kind) const;
  // Tips stay on one line until a width is set; -1 restores that.
  int SetMaxTipWidth(int width);
  int GetMaxTipWidth() const;
  void SetTipBkColor(COLORREF colour);
  void SetTipTextColor(COLORREF colour);
  void Pop();
  void Update();

 private:
  void FillInfo(TOOLINFO& ti, CWnd* wnd, UINT_PTR toolId) const;
  // A tool over a rectangle of the window when both are given, else the
  // whole window, which the tooltip then watches itself.
  TOOLINFO ToolFor(CWnd* wnd, const RECT* toolRect, UINT_PTR toolId) const;
};
