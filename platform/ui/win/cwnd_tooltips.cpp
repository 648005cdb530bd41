// Tooltips of framework windows: EnableToolTips keeps a tooltip control per
// window, which the pre-translation walk feeds with the mouse messages on
// their way to the window or its children.
#include <map>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/cwnd.h"

namespace rx::ui::win {
namespace {

struct ToolTipHost {
  HWND tip = nullptr;
  bool hasTool = false;
  HWND toolHwnd = nullptr;
  UINT_PTR toolId = 0;
};

std::map<HWND, ToolTipHost>& Hosts() {
  static std::map<HWND, ToolTipHost> hosts;
  return hosts;
}

bool IsMouseInput(UINT msg) {
  return msg == WM_MOUSEMOVE || (msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK);
}

void DropTool(ToolTipHost& host) {
  if (!host.hasTool) return;
  TOOLINFO ti;
  ti.hwnd = host.toolHwnd;
  ti.uId = host.toolId;
  SendMessage(host.tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  host.hasTool = false;
}

}  // namespace

void FilterToolTipMessage(CWnd* w, const MSG* msg) {
  if (!msg || !IsMouseInput(msg->message) || Hosts().empty()) return;
  auto it = Hosts().find(w->m_hWnd);
  if (it == Hosts().end()) return;
  const HWND self = w->m_hWnd;
  if (!IsWindow(it->second.tip)) {
    RegisterStandardControls();
    it->second = ToolTipHost{};
    it->second.tip = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kTooltipClass, "",
                                    WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, self, nullptr, nullptr, nullptr);
    if (!it->second.tip) return;
  }
  // The point in this window's client area.
  POINT pt{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
  MapWindowPoints(msg->hwnd, self, &pt, 1);
  TOOLINFO ti;
  const intptr_t hit = w->OnToolHitTest(CPoint(pt.x, pt.y), &ti);
  // The hit test may have run code that ended the window.
  it = Hosts().find(self);
  if (it == Hosts().end() || !IsWindow(self)) return;
  ToolTipHost& host = it->second;
  if (!ti.hwnd) ti.hwnd = self;
  if (hit == -1) {
    DropTool(host);
  } else if (!host.hasTool || host.toolHwnd != ti.hwnd || host.toolId != ti.uId) {
    DropTool(host);
    if (SendMessage(host.tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti))) {
      host.hasTool = true;
      host.toolHwnd = ti.hwnd;
      host.toolId = ti.uId;
    }
  }
  // Relayed in the coordinates of the tool's window.
  MSG relay = *msg;
  relay.hwnd = self;
  if (hit != -1 && (ti.uFlags & TTF_IDISHWND)) relay.hwnd = reinterpret_cast<HWND>(ti.uId);
  else if (hit != -1) relay.hwnd = ti.hwnd;
  POINT at{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
  MapWindowPoints(msg->hwnd, relay.hwnd, &at, 1);
  relay.lParam = MAKELPARAM(at.x, at.y);
  SendMessage(host.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
}

}  // namespace rx::ui::win

BOOL CWnd::EnableToolTips(BOOL enable) {
  using rx::ui::win::Hosts;
  if (!m_hWnd) return FALSE;
  // Windows that are gone leave their entries behind; sweep them here.
  for (auto it = Hosts().begin(); it != Hosts().end();)
    it = IsWindow(it->first) ? std::next(it) : Hosts().erase(it);
  if (enable) {
    Hosts().try_emplace(m_hWnd);
    return TRUE;
  }
  auto it = Hosts().find(m_hWnd);
  if (it != Hosts().end()) {
    if (IsWindow(it->second.tip)) ::DestroyWindow(it->second.tip);
    Hosts().erase(it);
  }
  return TRUE;
}

intptr_t CWnd::OnToolHitTest(CPoint point, TOOLINFO* ti) const {
  // Disabled children have tips too: they explain why they are disabled.
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (!(GetWindowLongPtr(c, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT r{};
    ::GetWindowRect(c, &r);
    POINT tl{r.left, r.top};
    ::ScreenToClient(m_hWnd, &tl);
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    if (point.x < tl.x || point.x >= tl.x + w || point.y < tl.y || point.y >= tl.y + h) continue;
    const int id = ::GetDlgCtrlID(c);
    if (id == 0 || id == -1 || id == 0xFFFF) return -1;
    if (ti) {
      ti->hwnd = m_hWnd;
      ti->uId = reinterpret_cast<UINT_PTR>(c);
      ti->uFlags |= TTF_IDISHWND;
      ti->lpszText = LPSTR_TEXTCALLBACK_PTR;
    }
    return id;
  }
  return -1;
}
