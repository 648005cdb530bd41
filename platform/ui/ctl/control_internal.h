#pragma once
// Shared pieces of the control implementations: notifications to the parent,
// colour requests, the font property and per-window state. No Qt here.
#include <memory>
#include <unordered_map>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/gdi/gdi.h"

namespace rx::ui::ctl {

// WM_COMMAND with the control's id and `code` to its parent.
void NotifyParent(HWND hwnd, UINT code);
// WM_NOTIFY with an NMHDR-headed structure; fills the header.
LRESULT NotifyParentEx(HWND hwnd, NMHDR* hdr, UINT code);
// Asks the parent for the brush and colours of `msg` (a WM_CTLCOLOR* kind);
// the parent's default answer when it gives none.
HBRUSH CtlColor(HWND hwnd, HDC dc, UINT msg);
// WM_SETFONT / WM_GETFONT for every control: the font is kept as a property.
bool HandleFont(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
HFONT FontOf(HWND hwnd);  // the set font, else the default GUI font
// The sender's parent or, for a popup, its owner.
HWND NotifyTarget(HWND hwnd);

// WM_PAINT of a control: `paint(dc)` between BeginPaint and EndPaint.
template <class Paint>
LRESULT PaintWith(HWND hwnd, Paint&& paint) {
  PAINTSTRUCT ps;
  if (HDC dc = BeginPaint(hwnd, &ps)) paint(dc);
  EndPaint(hwnd, &ps);
  return 0;
}
// What the controls drawn by the layer share after their own messages: the
// font property, a repaint when the text or the enabled state changes, then
// the default window procedure.
LRESULT ControlDefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The first visible row that a WM_VSCROLL of the window's own vertical bar
// asks for, from `top` with `page` rows shown of `rows`; unclamped. False
// for a code that moves nothing (SB_ENDSCROLL).
bool ScrolledTop(HWND hwnd, WPARAM wParam, int top, int page, int rows, int* to);

// Per-window state of a control class, made on first use and dropped with
// WM_NCDESTROY.
template <class T>
class StateTable {
 public:
  T* Get(HWND hwnd) {
    auto it = map_.find(hwnd);
    if (it != map_.end()) return it->second.get();
    auto& p = map_[hwnd];
    p = std::make_unique<T>();
    return p.get();
  }
  T* Find(HWND hwnd) {
    auto it = map_.find(hwnd);
    return it == map_.end() ? nullptr : it->second.get();
  }
  void Drop(HWND hwnd) { map_.erase(hwnd); }

 private:
  std::unordered_map<HWND, std::unique_ptr<T>> map_;
};

// The common start of a procedure whose control keeps per-window state:
// the font property, the state made with WM_NCCREATE and dropped with
// WM_NCDESTROY. Null, with *result set, when the message was answered here.
template <class T>
T* EnterStatefulProc(StateTable<T>& table, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                     LRESULT* result) {
  if (HandleFont(hwnd, msg, wParam, lParam, result)) return nullptr;
  if (msg == WM_NCDESTROY) {
    table.Drop(hwnd);
    *result = DefWindowProc(hwnd, msg, wParam, lParam);
    return nullptr;
  }
  T* s = msg == WM_NCCREATE ? table.Get(hwnd) : table.Find(hwnd);
  if (!s) *result = DefWindowProc(hwnd, msg, wParam, lParam);
  return s;
}

// Window procedures (registered by RegisterStandardControls).
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StatusBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TooltipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TabProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TreeViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ToolbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT HotKeyProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DateTimeProc(HWND, UINT, WPARAM, LPARAM);
LRESULT HeaderProc(HWND, UINT, WPARAM, LPARAM);

// The drop-down list class of the combo box.
inline constexpr const char* kComboListClass = "ComboLBox";

}  // namespace rx::ui::ctl
