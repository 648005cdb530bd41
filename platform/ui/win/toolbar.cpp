// The frame's toolbar.
#include "platform/ui/win/toolbar.h"

#include "platform/ui/ctl/controls.h"
#include "platform/ui/menu/cmdui.h"

namespace {

// A button as an update handler sees it.
class CToolCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    // The button is addressed by command id, not by index.
    m_pOther->SendMessage(TB_ENABLEBUTTON, m_nID, on ? TRUE : FALSE);
  }
  // Takes 0 for clear, 1 for checked and 2 for indeterminate. For 2 the check mark is removed
  // first and the indeterminate bit is then added to the state.
  void SetCheck(int check) override {
    // The indeterminate state is a check mark of its own.
    m_pOther->SendMessage(TB_CHECKBUTTON, m_nID, check == 1 ? TRUE : FALSE);
    // Read after TB_CHECKBUTTON, so that writing the state back keeps the check bit just set.
    const LRESULT st = m_pOther->SendMessage(TB_GETSTATE, m_nID);
    // A negative answer means the bar has no button with this id.
    if (st < 0) return;
    BYTE state = static_cast<BYTE>(st);
    state = check == 2 ? static_cast<BYTE>(state | TBSTATE_INDETERMINATE)
                       : static_cast<BYTE>(state & ~TBSTATE_INDETERMINATE);
    // Only a change of the indeterminate bit needs this second write.
    if (state != static_cast<BYTE>(st)) m_pOther->SendMessage(TB_SETSTATE, m_nID, state);
  }
  void SetText(const char*) override {}  // buttons show images only
};

}  // namespace

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
  return CreateControl(parent, 0, style, id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id) {
  return CreateControl(parent, ctrlStyle, style, id);
}

// Shared by Create and CreateEx, which differ in the control style they pass. The window starts
// with no size and gets one from the frame's layout.
BOOL CToolBar::CreateControl(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id) {
  if (!parent || !parent->m_hWnd) return FALSE;
  RegisterStandardControls();
  // The control bar bits are kept here and removed from the window style below; only the tooltip
  // bit is carried over, as TBSTYLE_TOOLTIPS. The control's own styles are limited to the low 16
  // bits, which keeps them out of the WS_ bits above.
  m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  const DWORD windowStyle = (style & ~(CBRS_ALIGN_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC)) |
                            WS_CHILD | (ctrlStyle & 0xFFFF) | ((style & CBRS_TOOLTIPS) ? TBSTYLE_TOOLTIPS : 0);
  if (!CWnd::CreateEx(0, kToolbarClass, "", windowStyle, 0, 0, 0, 0, parent->m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<uintptr_t>(id))))
    return FALSE;
  // Done only after the window exists, so a failed creation attaches nothing.
  AttachToFrame(parent);
  return TRUE;
}

// Replaces all buttons. A count of 0, with or without ids, just empties the bar.
BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  if (!m_hWnd || count < 0 || (count > 0 && !ids)) return FALSE;
  while (SendMessage(TB_BUTTONCOUNT) > 0) SendMessage(TB_DELETEBUTTON, 0);
  std::vector<TBBUTTON> buttons(static_cast<size_t>(count));
  // Counts images apart from buttons: ids 10, 0, 11 give 10 image 0 and 11 image 1, and the
  // separator uses none.
  int image = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON& b = buttons[static_cast<size_t>(i)];
    b.idCommand = static_cast<int>(ids[i]);
    b.fsState = TBSTATE_ENABLED;
    if (ids[i] == 0) {
      b.fsStyle = TBSTYLE_SEP;
    } else {
      b.fsStyle = TBSTYLE_BUTTON;
      b.iBitmap = image++;
    }
  }
  if (count > 0) SendMessage(TB_ADDBUTTONS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons.data()));
  // The bar's length follows its buttons, so a docked bar has the frame laid out again.
  if (m_pDockSite) m_pDockSite->RecalcLayout();
  return TRUE;
}

BOOL CToolBar::SetBitmap(HBITMAP bitmap, int count) {
  TBADDBITMAP add;
  add.nID = reinterpret_cast<uintptr_t>(bitmap);
  // The control answers with the index of the first added image, so 0 is a success and a negative
  // value a failure.
  return SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&add)) >= 0 ? TRUE
                                                                                                     : FALSE;
}

void CToolBar::SetSizes(SIZE button, SIZE image) {
  // Both sizes travel packed, width in the low word and height in the high word.
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(image.cx, image.cy));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(button.cx, button.cy));
}

int CToolBar::CommandToIndex(UINT id) const {
  // SendMessage is not const, hence the cast here and in the other getters; the message itself
  // only asks.
  return static_cast<int>(const_cast<CToolBar*>(this)->SendMessage(TB_COMMANDTOINDEX, id));
}

// Returns 0 for a separator and for an index without a button alike, so callers cannot tell them
// apart.
UINT CToolBar::GetItemID(int index) const {
  TBBUTTON b;
  if (index < 0 || !const_cast<CToolBar*>(this)->SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index),
                                                             reinterpret_cast<LPARAM>(&b)))
    return 0;
  return (b.fsStyle & TBSTYLE_SEP) ? 0 : static_cast<UINT>(b.idCommand);
}

void CToolBar::GetItemRect(int index, RECT* rect) const {
  if (!rect) return;
  *rect = RECT{};
  if (index >= 0)
    const_cast<CToolBar*>(this)->SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index),
                                             reinterpret_cast<LPARAM>(rect));
}

UINT CToolBar::GetButtonStyle(int index) const {
  TBBUTTON b;
  if (index < 0 || !const_cast<CToolBar*>(this)->SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index),
                                                             reinterpret_cast<LPARAM>(&b)))
    return 0;
  // Style in the low half, state in the high half: fsStyle 0x02 with fsState 0x04 gives
  // 0x00040002. SetButtonStyle takes the same packing.
  return static_cast<UINT>(b.fsStyle) | (static_cast<UINT>(b.fsState) << 16);
}

void CToolBar::SetButtonStyle(int index, UINT style) {
  TBBUTTON b;
  if (index < 0 || !SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b))) return;
  b.fsStyle = static_cast<BYTE>(style & 0xFF);
  b.fsState = static_cast<BYTE>((style >> 16) & 0xFF);
  // A high half of 0 is read as no state given, so passing a bare style yields an enabled button.
  if (b.fsState == 0) b.fsState = TBSTATE_ENABLED;
  // Deleting comes first because both messages use the same index; in the other order the new
  // button would be the one removed. Command id and image survive in b.
  SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(index));
  SendMessage(TB_INSERTBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
}

int CToolBar::GetCount() const {
  return static_cast<int>(const_cast<CToolBar*>(this)->SendMessage(TB_BUTTONCOUNT));
}

// Adds up the visible buttons along the bar: two 23 wide and a separator of 8 make 54, and hidden
// ones count nothing. The value 32767 asks for all the length there is.
CSize CToolBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  const LRESULT size = SendMessage(TB_GETBUTTONSIZE);
  const int bw = LOWORD(size), bh = HIWORD(size);
  const int count = GetCount();
  int length = 0;
  for (int i = 0; i < count; ++i) {
    RECT r;
    GetItemRect(i, &r);
    TBBUTTON b;
    SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
    if (!(b.fsState & TBSTATE_HIDDEN)) length += (b.fsStyle & TBSTYLE_SEP) ? 8 : bw;
  }
  if (!horz) return CSize(bw, stretch ? 32767 : length);
  // The button width is the minimum, so an empty bar does not collapse to nothing.
  if (!stretch) return CSize(std::max(length, bw), bh);
  // Docked along an edge the bar is as wide as the frame; a wrapping bar
  // then needs as many rows as its width leaves.
  const auto rows = static_cast<int>(SendMessage(TB_GETROWS));
  // Two rows of height 22 ask for 44; the minimum of one row keeps the bar's height when the
  // control reports none.
  return CSize(32767, bh * std::max(1, rows));
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  CToolCmdUI state;
  // The overrides of CToolCmdUI send their messages through this pointer, so it is set before the
  // first DoUpdate.
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = GetItemID(static_cast<int>(state.m_nIndex));
    // Separators have no command to route.
    if (state.m_nID == 0) continue;
    state.DoUpdate(target, disableIfNoHandler);
  }
}
