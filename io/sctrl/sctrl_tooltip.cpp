#include "io/sctrl/sctrl_tooltip.h"

#include <algorithm>
#include <cmath>

#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_frame.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/messages.h"

namespace rx {
namespace {

// Wide enough for a routing description, narrow enough to stay readable;
// the descriptions break their own lines where a hint follows.
constexpr int kTipWidth = 360;

TOOLINFO ToolOf(HWND frame, UINT_PTR id) {
  TOOLINFO ti;
  ti.hwnd = frame;
  ti.uId = id;
  return ti;
}

// The control's rectangle in the frame's client area.
RECT ClientRect(const SctrlWindow* w, const SctrlControl* c) {
  const double sx = w->sw_scale_x > 0 ? w->sw_scale_x : 1.0, sy = w->sw_scale_y > 0 ? w->sw_scale_y : 1.0;
  return RECT{LONG(std::floor(c->sc_rect.left * sx)), LONG(std::floor(c->sc_rect.top * sy)),
              LONG(std::ceil(c->sc_rect.right * sx)), LONG(std::ceil(c->sc_rect.bottom * sy))};
}

bool EnsureTip(HWND frame, SctrlWindowEntry* e) {
  if (e->tip && IsWindow(e->tip)) return true;
  ::RegisterStandardControls();
  e->tip = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kTooltipClass, "",
                          WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, frame, nullptr, nullptr, nullptr);
  e->tipControl = nullptr;
  e->tipTool = 0;
  if (!e->tip) return false;
  SendMessage(e->tip, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
  return true;
}

void DropTool(HWND frame, SctrlWindowEntry* e) {
  if (e->tipTool == 0) return;
  TOOLINFO ti = ToolOf(frame, e->tipTool);
  SendMessage(e->tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  e->tipTool = 0;
}

}  // namespace

void UpdateSctrlTooltip(HWND frame, SctrlWindowEntry* e, SctrlWindow* w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!e || !w || !e->onDescribe || !EnsureTip(frame, e)) return;
  SctrlControl* c = w->sw_capture ? w->sw_capture : w->sw_hot;
  const bool dragging = c && c == w->sw_capture && SctrlIsSlider(c);
  if (c != e->tipControl) {
    DropTool(frame, e);
    e->tipControl = c;
    e->tipText = c ? e->onDescribe(e, c) : std::string();
    if (!e->tipText.empty()) {
      // A new id for every control, so that the tooltip sees a new tool
      // and waits its delay again.
      static UINT_PTR next = 0;
      next = next % 0xFFFF + 1;
      TOOLINFO ti = ToolOf(frame, next);
      // A dragged slider keeps its tip while the pointer leaves its track.
      if (dragging) GetClientRect(frame, &ti.rect);
      else ti.rect = ClientRect(w, c);
      ti.lpszText = e->tipText.data();
      if (SendMessage(e->tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti))) e->tipTool = next;
    }
  } else if (c && e->tipTool && (dragging || message == WM_MOUSEWHEEL)) {
    std::string now = e->onDescribe(e, c);
    if (now != e->tipText) {
      e->tipText = std::move(now);
      TOOLINFO ti = ToolOf(frame, e->tipTool);
      ti.lpszText = e->tipText.data();
      SendMessage(e->tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
    }
  }
  // Grabbing a slider and turning the wheel show its value; any other
  // press ends the tip.
  if (message == WM_MOUSEWHEEL || (message == WM_LBUTTONDOWN && dragging)) return;
  MSG relay{};
  relay.hwnd = frame;
  relay.message = message;
  relay.wParam = wParam;
  relay.lParam = lParam;
  SendMessage(e->tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
}

void DestroySctrlTooltip(SctrlWindowEntry* e) {
  if (!e) return;
  if (e->tip && IsWindow(e->tip)) DestroyWindow(e->tip);
  e->tip = nullptr;
  e->tipControl = nullptr;
  e->tipTool = 0;
  e->tipText.clear();
}

}  // namespace rx
