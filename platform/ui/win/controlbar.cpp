// Control bars and the frame's docking: edges, rows, the floating window.
#include "platform/ui/win/controlbar.h"

#include <algorithm>

#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/dockstate.h"

namespace {

// Edges in the frame's order; the dock bar ids follow the same order.
constexpr DWORD kEdgeAlign[4] = {CBRS_ALIGN_TOP, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT, CBRS_ALIGN_BOTTOM};
constexpr UINT kEdgeId[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT,
                             AFX_IDW_DOCKBAR_BOTTOM};

// The result indexes docked_ and both edge tables. DockControlBar answers -1 with its fallbacks,
// while SetDockState skips the entry.
int EdgeOfId(UINT id) {
  for (int e = 0; e < 4; ++e)
    if (kEdgeId[e] == id) return e;
  return -1;
}

// The first match in table order wins, so a style with several edges resolves to one: left and
// bottom together (0x9000) give 1, left. A style without an align bit gives -1.
int EdgeOfStyle(DWORD style) {
  for (int e = 0; e < 4; ++e)
    if (style & kEdgeAlign[e]) return e;
  return -1;
}

// The captioned window a floating bar lives in. Commands and notifications
// of the bar reach the frame that docks it, as they would docked.
class CMiniDockFrameWnd : public CWnd {
 public:
  explicit CMiniDockFrameWnd(CFrameWnd* site) : site_(site) {}
  // A nonzero lParam means a control of the bar sent the command. It goes on with code 0 and no
  // control handle, the form CWnd::OnCommand takes for a menu command.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The frame checks the command's update handler as for a menu command.
    if (lParam && site_ && site_->m_hWnd) return site_->OnCommand(MAKEWPARAM(LOWORD(wParam), 0), 0);
    return CWnd::OnCommand(wParam, lParam);
  }
  // FloatControlBar creates the object with new and its window ends it, so a pointer to it is dead
  // once DestroyWindow returns.
  void PostNcDestroy() override { delete this; }

 private:
  CFrameWnd* site_;
};

}  // namespace

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CControlBar::~CControlBar() { DetachFromFrame(); }

// Takes the bar out of both the edge order and the frame's list, so the frame keeps no pointer to
// a dead bar. PostNcDestroy and the destructor both come here; the cleared site makes the second
// call do nothing.
void CControlBar::DetachFromFrame() {
  if (!m_pDockSite) return;
  m_pDockSite->Undock(this);
  auto& list = m_pDockSite->m_listControlBars;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  m_pDockSite = nullptr;
}

// A parent that is null or no CFrameWnd leaves the site null. Such a bar is in no list, gets no
// idle updates, and the dock and float calls return early for it.
void CControlBar::AttachToFrame(CWnd* parent) {
  m_pDockSite = dynamic_cast<CFrameWnd*>(parent);
  if (!m_pDockSite) return;
  m_pDockSite->m_listControlBars.push_back(this);
  // A new bar sits on the edge its style names, after the bars already there.
  const int edge = EdgeOfStyle(m_dwStyle);
  // Without an align bit the bar is listed but on no edge, so the layout passes over it until it
  // is docked.
  if (edge >= 0) m_pDockSite->docked_[edge].push_back(this);
}

// The floating window is the parent of the bar's window and may be going down with it, so the
// pointer is dropped before the frame forgets the bar.
void CControlBar::PostNcDestroy() {
  m_pFloat = nullptr;
  DetachFromFrame();
  CWnd::PostNcDestroy();
}

// Tests the bar's own WS_VISIBLE bit, not ::IsWindowVisible, which also asks the parents. A bar
// therefore still counts in layout and saved state while its frame is hidden.
BOOL CControlBar::IsVisible() const {
  return m_hWnd && (::GetWindowLong(m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

// PlaceAlone uses only the thickness, 24. In PlaceRow the width 32767 is cut at the right end of
// the edge and sends the next bar to a further line.
CSize CControlBar::CalcFixedLayout(BOOL, BOOL horz) { return horz ? CSize(32767, 24) : CSize(24, 32767); }

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM) {
  // The frame places docked bars itself, in its edge order.
  return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  if (m_pDockSite && IsVisible()) OnUpdateCmdUI(m_pDockSite, wParam ? TRUE : FALSE);
  return 0;
}

// ---- The frame's docking -------------------------------------------------------------------

void CFrameWnd::Undock(CControlBar* bar) {
  // Searches all four edges, so it does no harm for a bar that is on none. The bar stays in
  // m_listControlBars and keeps its m_bJoinsRow.
  for (auto& edge : docked_) edge.erase(std::remove(edge.begin(), edge.end(), bar), edge.end());
}

// Bars without a window are skipped, and of two bars with the same id the one registered first is
// returned.
CControlBar* CFrameWnd::GetControlBar(UINT id) const {
  for (CControlBar* bar : m_listControlBars)
    if (bar->m_hWnd && static_cast<UINT>(::GetDlgCtrlID(bar->m_hWnd)) == id) return bar;
  return nullptr;
}

namespace {

// A bar alone on its row of a horizontal edge: the whole width.
void PlaceAlone(CControlBar* bar, int edge, RECT* rect, bool move) {
  const bool horz = edge == 0 || edge == 3;
  // The width is set before CalcFixedLayout because a wrapping bar's height depends on it. The old
  // height stays and nothing repaints, since the final MoveWindow does both. With move false the
  // window is not touched.
  if (move && horz) {
    // A wrapping bar counts its rows at the width it will have.
    RECT now;
    ::GetClientRect(bar->m_hWnd, &now);
    if (now.right != rect->right - rect->left)
      ::MoveWindow(bar->m_hWnd, rect->left, rect->top, rect->right - rect->left, now.bottom, FALSE);
  }
  const CSize want = bar->CalcFixedLayout(TRUE, horz ? TRUE : FALSE);
  RECT r = *rect;
  if (horz) {
    // The bar gets at most what is left: wanting 24 with 10 left gives 10, and a rect already used
    // up gives 0. The rect then shrinks by that amount, so the next bar starts where this one
    // ends.
    const int h = std::min<int>(want.cy, std::max<int>(0, rect->bottom - rect->top));
    if (edge == 0) {
      r.bottom = r.top + h;
      rect->top += h;
    } else {
      r.top = r.bottom - h;
      rect->bottom -= h;
    }
  } else {
    const int w = std::min<int>(want.cx, std::max<int>(0, rect->right - rect->left));
    if (edge == 1) {
      r.right = r.left + w;
      rect->left += w;
    } else {
      r.left = r.right - w;
      rect->right -= w;
    }
  }
  if (move) ::MoveWindow(bar->m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// Bars sharing a row of a horizontal edge, side by side at their own
// widths; one that no longer fits starts a further row.
void PlaceRow(const std::vector<CControlBar*>& row, int edge, RECT* rect, bool move) {
  // i is the first bar of the current line and j the one after its last.
  size_t i = 0;
  while (i < row.size()) {
    int x = rect->left;
    int height = 0;
    size_t j = i;
    std::vector<std::pair<CControlBar*, CSize>> line;
    for (; j < row.size(); ++j) {
      const CSize want = row[j]->CalcFixedLayout(FALSE, TRUE);
      // The test j > i puts at least one bar on each line, so the loop advances even when a bar is
      // wider than the edge. With 300 to fill and widths 200, 80 and 60, the first two reach 280
      // and the third, at 340, starts a new line.
      if (j > i && x + want.cx > rect->right) break;
      line.emplace_back(row[j], want);
      x += want.cx;
      height = std::max<int>(height, want.cy);
    }
    // The tallest bar sets the height for the whole line, limited to the space left.
    height = std::min<int>(height, std::max<int>(0, rect->bottom - rect->top));
    const int top = edge == 0 ? rect->top : rect->bottom - height;
    x = rect->left;
    for (const auto& [bar, want] : line) {
      const int right = std::min<int>(x + want.cx, rect->right);
      if (move) ::MoveWindow(bar->m_hWnd, x, top, std::max(0, right - x), height, TRUE);
      x += want.cx;
    }
    if (edge == 0) {
      rect->top += height;
    } else {
      rect->bottom -= height;
    }
    i = j;
  }
}

}  // namespace

// Edges are served top, left, right, bottom, and each takes its strip from what the earlier ones
// left: top bars span the full width, bottom bars only the part between the side bars. On return
// the rect holds the remaining area; with move false it is only measured.
void CFrameWnd::LayoutDockedBars(RECT* rect, bool move) {
  for (int e = 0; e < 4; ++e) {
    const bool horz = e == 0 || e == 3;
    // The visible bars grouped by row: a bar that joins the row of the one
    // before it stays on that row (also when bars between are hidden).
    std::vector<std::vector<CControlBar*>> rows;
    bool first = true;
    for (CControlBar* bar : docked_[e]) {
      // A hidden bar opens its row too. With A, hidden B on its own row and C joining B, C comes
      // out below A and not beside it. On the left and right edges each bar has a row of its own.
      if (first || !bar->m_bJoinsRow || !horz) rows.emplace_back();
      first = false;
      if (bar->IsVisible()) rows.back().push_back(bar);
    }
    for (const std::vector<CControlBar*>& row : rows) {
      if (row.empty()) continue;
      // Only visible bars count here, so a bar whose row mates are hidden gets the whole width.
      if (row.size() == 1) {
        PlaceAlone(row.front(), e, rect, move);
      } else {
        PlaceRow(row, e, rect, move);
      }
    }
  }
}

// Puts the bar directly after leftOf in the edge order, which shows it to the right of leftOf on
// the same row. Nothing happens when leftOf is on no edge, for example while it floats.
void CFrameWnd::DockControlBarLeftOf(CControlBar* bar, CControlBar* leftOf) {
  if (!bar || !bar->m_hWnd || !leftOf || bar == leftOf || bar->m_pDockSite != this) return;
  for (int e = 0; e < 4; ++e) {
    auto& edge = docked_[e];
    if (std::find(edge.begin(), edge.end(), leftOf) == edge.end()) continue;
    DockControlBar(bar, kEdgeId[e]);  // takes it off a float and onto this edge
    edge.erase(std::remove(edge.begin(), edge.end(), bar), edge.end());
    edge.insert(std::find(edge.begin(), edge.end(), leftOf) + 1, bar);
    // Set after DockControlBar, which clears the flag. The second RecalcLayout is needed because
    // the first one saw the bar last on the edge, on its own row.
    bar->m_bJoinsRow = true;
    RecalcLayout();
    return;
  }
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId) {
  if (!bar || !bar->m_hWnd || bar->m_pDockSite != this) return;
  // A known dock bar id decides alone. Otherwise the first edge that both bar and frame allow is
  // taken, then the edge in the bar's style, then the top.
  int edge = EdgeOfId(dockBarId);
  if (edge < 0) edge = EdgeOfStyle(bar->m_dwDockStyle & m_dwDockStyle);
  if (edge < 0) edge = EdgeOfStyle(bar->m_dwStyle);
  if (edge < 0) edge = 0;
  Undock(bar);
  bar->m_bJoinsRow = false;
  if (CWnd* floating = bar->m_pFloat) {
    // The bar must be back under the frame before the floating window is destroyed, as destroying
    // a window destroys its children.
    bar->m_pFloat = nullptr;
    ::SetParent(bar->m_hWnd, m_hWnd);
    floating->DestroyWindow();
  }
  // Exactly one align bit remains, which IsHorz relies on: a floating left bar, 0x1001, docked at
  // the top becomes 0x2000.
  bar->m_dwStyle = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | kEdgeAlign[edge];
  docked_[edge].push_back(bar);
  RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point) {
  if (!bar || !bar->m_hWnd || bar->m_pDockSite != this) return;
  Undock(bar);
  const CSize size = bar->CalcFixedLayout(FALSE, bar->IsHorz() ? TRUE : FALSE);
  CWnd* floating = bar->m_pFloat;
  if (!floating) {
    auto* mini = new CMiniDockFrameWnd(this);
    // The floating window starts hidden when the bar is hidden, so no empty caption appears.
    const DWORD style = WS_POPUP | WS_CAPTION | (bar->IsVisible() ? WS_VISIBLE : 0);
    // The bar's size is the client area; the caption comes on top.
    RECT outer{0, 0, size.cx, size.cy};
    ::AdjustWindowRectEx(&outer, style, FALSE, WS_EX_TOOLWINDOW);
    if (!mini->CreateEx(WS_EX_TOOLWINDOW, nullptr, m_strTitle.GetString(), style, point.x, point.y,
                        outer.right - outer.left, outer.bottom - outer.top, m_hWnd, nullptr)) {
      delete mini;
      return;
    }
    floating = mini;
    bar->m_pFloat = floating;
    ::SetParent(bar->m_hWnd, floating->m_hWnd);
  } else {
    ::SetWindowPos(floating->m_hWnd, nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The align bits stay, so IsHorz still reports the orientation of the last edge.
  bar->m_dwStyle |= CBRS_FLOATING;
  RECT client;
  ::GetClientRect(floating->m_hWnd, &client);
  ::MoveWindow(bar->m_hWnd, 0, 0, client.right, client.bottom, TRUE);
  RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
  if (!bar || !bar->m_hWnd) return;
  bar->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
  // The floating window follows the bar, or an empty caption would remain on screen.
  if (bar->m_pFloat) bar->m_pFloat->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
  RecalcLayout();
}

// Writes four dock bar entries first, then one entry for each bar with a window, docked or
// floating. With B joining A's row and C on its own, an edge is stored as A, B, 0, C, 0.
void CFrameWnd::GetDockState(CDockState& state) const {
  state.Clear();
  state.m_sizeScreen = CSize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  for (int e = 0; e < 4; ++e) {
    auto info = std::make_unique<CControlBarInfo>();
    info->m_nBarID = kEdgeId[e];
    info->m_bDockBar = TRUE;
    info->m_bHorz = (e == 0 || e == 3) ? TRUE : FALSE;
    // 0 ends a row; bars sharing one follow each other.
    const std::vector<CControlBar*>& bars = docked_[e];
    for (size_t i = 0; i < bars.size(); ++i) {
      info->m_arrBarID.push_back(static_cast<UINT>(::GetDlgCtrlID(bars[i]->m_hWnd)));
      if (i + 1 == bars.size() || !bars[i + 1]->m_bJoinsRow) info->m_arrBarID.push_back(0);
    }
    state.m_arrBarInfo.push_back(std::move(info));
  }
  for (CControlBar* bar : m_listControlBars) {
    if (!bar->m_hWnd) continue;
    auto info = std::make_unique<CControlBarInfo>();
    info->m_nBarID = static_cast<UINT>(::GetDlgCtrlID(bar->m_hWnd));
    info->m_bVisible = bar->IsVisible();
    info->m_bHorz = bar->IsHorz();
    info->m_nMRUWidth = bar->m_nMRUWidth;
    if (bar->m_pFloat) {
      RECT r;
      ::GetWindowRect(bar->m_pFloat->m_hWnd, &r);
      info->m_bFloating = TRUE;
      info->m_pointPos = CPoint(r.left, r.top);
    }
    state.m_arrBarInfo.push_back(std::move(info));
  }
}

// Works in two passes: the dock bar entries rebuild order and rows, then the bar entries set
// visibility and floating. Bars the state does not name keep their place, ahead of the restored
// ones on the same edge.
void CFrameWnd::SetDockState(const CDockState& state) {
  for (const auto& info : state.m_arrBarInfo) {
    if (!info->m_bDockBar) continue;
    const int edge = EdgeOfId(info->m_nBarID);
    if (edge < 0) continue;
    bool rowOpen = false;  // a bar of this row came before
    for (UINT id : info->m_arrBarID) {
      if (id == 0) {
        rowOpen = false;
        continue;
      }
      CControlBar* bar = GetControlBar(id);
      if (!bar) continue;  // bars this frame has not
      Undock(bar);
      // A floating bar needs DockControlBar to get out of its window. For the others the lists and
      // the style are enough, and the RecalcLayout at the end moves them.
      if (bar->m_pFloat) {
        DockControlBar(bar, kEdgeId[edge]);
      } else {
        bar->m_dwStyle = (bar->m_dwStyle & ~CBRS_ALIGN_ANY) | kEdgeAlign[edge];
        docked_[edge].push_back(bar);
      }
      // Set last because DockControlBar clears it. An id with no bar leaves rowOpen as it was, so
      // if the first bar of a row is missing the next one starts the row.
      bar->m_bJoinsRow = rowOpen;
      rowOpen = true;
    }
  }
  for (const auto& info : state.m_arrBarInfo) {
    if (info->m_bDockBar) continue;
    CControlBar* bar = GetControlBar(info->m_nBarID);
    if (!bar) continue;
    bar->m_nMRUWidth = info->m_nMRUWidth;
    // Shown or hidden before FloatControlBar, which reads IsVisible to choose the style of a new
    // floating window.
    bar->ShowWindow(info->m_bVisible ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (info->m_bFloating)
      FloatControlBar(bar, info->m_pointPos);
    else if (bar->m_pFloat)
      DockControlBar(bar);
    // FloatControlBar only moves a floating window that already exists, so its visibility is set
    // here.
    if (bar->m_pFloat) bar->m_pFloat->ShowWindow(info->m_bVisible ? SW_SHOWNOACTIVATE : SW_HIDE);
  }
  RecalcLayout();
}

void CFrameWnd::SaveBarState(const char* profileName) const {
  CDockState state;
  GetDockState(state);
  state.SaveState(profileName);
}

void CFrameWnd::LoadBarState(const char* profileName) {
  CDockState state;
  state.LoadState(profileName);
  SetDockState(state);
}
