// The frame's status bar.
#include "platform/ui/win/statusbar.h"

#include <algorithm>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/menu/cmdui.h"

namespace {

// An indicator pane as an update handler sees it: disabled it is blank,
// enabled it shows its own text unless the handler gave another.
class CStatusCmdUI : public CCmdUI {
 public:
  // Set before DoUpdate runs; every override here reaches its pane through it.
  CStatusBar* bar = nullptr;
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    const CString text = on ? rx::ui::win::ResourceString(m_nID) : CString();
    // The text is compared first, so an idle pass that changes nothing sends no SB_SETTEXT.
    if (bar->GetPaneText(static_cast<int>(m_nIndex)) != text) bar->SetPaneText(static_cast<int>(m_nIndex), text);
  }
  void SetCheck(int) override {}
  void SetText(const char* text) override {
    const CString now = bar->GetPaneText(static_cast<int>(m_nIndex));
    // Null text counts as empty, both in the comparison and in what SetPaneText sends.
    if (now != (text ? text : "")) bar->SetPaneText(static_cast<int>(m_nIndex), text);
  }
};

}  // namespace

// The base is CWnd, not the control bar class the toolbar uses, so this class answers
// WM_SIZEPARENT and the idle message itself.
IMPLEMENT_DYNAMIC(CStatusBar, CWnd)

BEGIN_MESSAGE_MAP(CStatusBar, CWnd)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

LRESULT CStatusBar::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  // The panes are offered to the frame's route; a pane nobody updates
  // keeps its text.
  CWnd* target = CWnd::FromHandle(::GetParent(m_hWnd));
  if (!target || !(GetStyle() & WS_VISIBLE)) return 0;
  CStatusCmdUI state;
  state.bar = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = ids_[state.m_nIndex];
    // The prompt pane has no command to ask about; its text arrives through OnSetText.
    if (state.m_nID == ID_SEPARATOR) continue;
    state.DoUpdate(target, FALSE);
  }
  return 0;
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
  if (!parent) return FALSE;
  RegisterStandardControls();
  RECT rc;
  ::GetClientRect(parent->m_hWnd, &rc);
  // The bar starts as a strip at the parent's bottom: with a client height of 300 and m_nHeight
  // 20, y is 280. OnSizeParent places it again at each frame layout.
  return CWnd::CreateEx(0, kStatusBarClass, "", (style & ~CBRS_BOTTOM) | WS_CHILD, 0, rc.bottom - m_nHeight,
                        rc.right, m_nHeight, parent->m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)));
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  if (!ids || count <= 0) return FALSE;
  ids_.assign(ids, ids + count);
  // Kept the same length as ids_, because LayoutParts reads both by one index.
  widths_.assign(ids_.size(), 0);
  for (size_t i = 0; i < ids_.size(); ++i) {
    if (ids_[i] == ID_SEPARATOR) continue;
    const CString text = rx::ui::win::ResourceString(ids_[i]);
    // An estimate from the text length, not a measurement: 3 characters give 36, raised to 40, and
    // 6 give 60.
    widths_[i] = std::max(40, 8 * text.GetLength() + 12);
  }
  // The parts must exist before the loop below can put text in them.
  LayoutParts();
  for (size_t i = 0; i < ids_.size(); ++i)
    if (ids_[i] != ID_SEPARATOR) SetPaneText(static_cast<int>(i), rx::ui::win::ResourceString(ids_[i]));
  return TRUE;
}

// Turns widths into the right edges SB_SETPARTS expects. With a client width of 500 and widths 0,
// 40 and 60, x becomes 400 and the edges are 400, 440 and -1.
void CStatusBar::LayoutParts() {
  if (!m_hWnd) return;
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  std::vector<int> edges(ids_.size());
  // Right edges from the left; the prompt pane takes what the others leave.
  int x = rc.right;
  for (size_t i = ids_.size(); i-- > 1;) x -= widths_[i];
  int acc = x;
  for (size_t i = 0; i < ids_.size(); ++i) {
    if (i + 1 == ids_.size()) {
      // An edge of -1 runs the last pane to the bar's right border.
      edges[i] = -1;
    } else {
      edges[i] = acc;
      acc += widths_[i + 1];
    }
  }
  ::SendMessage(m_hWnd, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL) {
  if (index < 0 || index >= GetCount()) return FALSE;
  return ::SendMessage(m_hWnd, SB_SETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text ? text : ""))
             ? TRUE
             : FALSE;
}

CString CStatusBar::GetPaneText(int index) const {
  char buf[512] = {};
  const LRESULT len = ::SendMessage(m_hWnd, SB_GETTEXTLENGTH, static_cast<WPARAM>(index), 0);
  // Text that would not fit the buffer with its terminator is reported as empty, not cut short.
  if (LOWORD(len) >= sizeof buf) return CString();
  ::SendMessage(m_hWnd, SB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf));
  return CString(buf);
}

// Gives the first pane with the id, or -1 when there is none.
int CStatusBar::CommandToIndex(UINT id) const {
  for (size_t i = 0; i < ids_.size(); ++i)
    if (ids_[i] == id) return static_cast<int>(i);
  return -1;
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
  // The frame's prompts go to the stretching pane.
  SetPaneText(0, reinterpret_cast<const char*>(lParam));
  return TRUE;
}

LRESULT CStatusBar::OnSizeParent(WPARAM, LPARAM lParam) {
  auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  // A hidden bar leaves the rectangle alone and so takes no room.
  if (!layout || !(GetStyle() & WS_VISIBLE)) return 0;
  RECT& r = layout->rect;
  // With 100 to 300 left and a height of 20, top is 280. When less than m_nHeight is left, the bar
  // shrinks to what there is.
  const int top = std::max(static_cast<int>(r.top), static_cast<int>(r.bottom) - m_nHeight);
  ::MoveWindow(m_hWnd, r.left, top, r.right - r.left, r.bottom - top, TRUE);
  // The rectangle is the sender's own, so this hands on what is left for the rest of the layout.
  r.bottom = top;
  // The width may have changed, and the pane edges are computed from it.
  LayoutParts();
  return 0;
}
