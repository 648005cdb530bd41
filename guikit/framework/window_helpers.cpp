/*
 * Adjusts dialogs to the toolkit's font and wraps common window calls with null checks.
 * QVGUIOverrideDialogFont works on a template before the dialog exists, while QVGUIRescaleDialog
 * works on a live dialog, its frame first and then its direct children. The remaining functions
 * answer questions about siblings and control ids, or forward to the window system.
 */
#include "guikit/framework/window_helpers.h"

#include <cstring>

#include "guikit/controls/combobox.h"
#include "guikit/framework/dialog_font.h"
#include "guikit/framework/window_placement.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// A static showing its picture at its own size.
constexpr LONG kRealSizeImage = 0x800;

}  // namespace

bool QVGUIRescaleDialog(HWND dialog) {
  if (!dialog || !IsWindow(dialog)) return false;
  // A dialog unit is a quarter of the base width and an eighth of the base height, so with base
  // units 6 x 13 these 10000 units map to 15000 x 16250. A font with base 8 x 16 maps to 20000 x
  // 20000, which gives the factors 0.75 and 0.8125.
  RECT mapped{1000, 1000, 10000, 10000};
  if (!MapDialogRect(dialog, &mapped) || mapped.right <= 0 || mapped.bottom <= 0) return true;
  if (mapped.right == 15000 && mapped.bottom == 16250) return true;
  const double fx = 15000.0 / mapped.right, fy = 16250.0 / mapped.bottom;
  RECT client{}, window{};
  GetClientRect(dialog, &client);
  GetWindowRect(dialog, &window);
  // Only the client area is scaled. Its change in pixels is added to the outer size, so the
  // caption and borders keep their thickness.
  const int dw = static_cast<int>(client.right * fx) - client.right;
  const int dh = static_cast<int>(client.bottom * fy) - client.bottom;
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + dw, window.bottom - window.top + dh,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    if (!GetWindowRect(child, &r)) continue;
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(dialog, &tl);
    ScreenToClient(dialog, &br);
    const int left = static_cast<int>(tl.x * fx), top = static_cast<int>(tl.y * fy);
    // The size is the difference of the scaled edges, not a scaled size, so controls that share an
    // edge still share it after truncation. At 0.75, a child from 10 to 21 runs from 7 to 15 and
    // is 8 wide.
    int width = static_cast<int>(br.x * fx) - left, height = static_cast<int>(br.y * fy) - top;
    char cls[16] = {};
    GetClassName(child, cls, sizeof cls);
    if (std::strcmp(cls, "Static") == 0 && (GetWindowLong(child, GWL_STYLE) & kRealSizeImage) != 0) {
      width = br.x - tl.x;
      height = br.y - tl.y;
    }
    SetWindowPos(child, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
  }
  return true;
}

bool QVGUIOverrideDialogFont(UINT* templateId, ui::dlg::DialogTemplate* out,
                             const ui::dlg::DialogInitData** initData) {
  if (templateId == nullptr || *templateId == 0 || out == nullptr || initData == nullptr) return false;
  const ui::dlg::DialogTemplate* found = ui::dlg::FindDialogTemplate(*templateId);
  if (found == nullptr || !QVGUIDialogFontApplies()) return false;
  *out = *found;
  // Only the caller's copy is changed, so the program's own template keeps its font. The id is
  // still needed to find the initial strings and is therefore cleared last.
  out->fontFace = QVGUIGetDialogFont().face;
  out->pointSize = QVGUIGetDialogFont().pointSize;
  *initData = ui::dlg::FindDialogInitData(*templateId);
  *templateId = 0;
  return true;
}

bool QVGUIGetWindowRectInParent(HWND window, RECT* rect) {
  if (!window || !rect || !GetWindowRect(window, rect)) return false;
  return QVGUIScreenToParent(window, rect);
}

bool QVGUIExcludeSiblingRects(HDC dc, HWND window) {
  if (!dc || !window) return false;
  RECT own{};
  if (!GetWindowRect(window, &own)) return false;
  HWND parent = GetParent(window);
  HWND first = parent ? GetWindow(parent, GW_CHILD) : nullptr;
  for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == window || !IsWindowVisible(w)) continue;
    RECT r{};
    if (!GetWindowRect(w, &r)) continue;
    // A sibling that sticks out on any side stays in the clip region. Subtracting the window's top
    // left corner turns screen coordinates into window ones, so the context should have its origin
    // there.
    if (r.left >= own.left && r.top >= own.top && r.right <= own.right && r.bottom <= own.bottom)
      ExcludeClipRect(dc, r.left - own.left, r.top - own.top, r.right - own.left, r.bottom - own.top);
  }
  return true;
}

int QVGUIFindFreeCtrlID(HWND dialog) {
  if (!dialog) return 0;
  int id = 101;
  while (id < 0xE000 && GetDlgItem(dialog, id)) ++id;
  return id;
}

bool QVGUIEnableWindow(HWND window, BOOL enable) {
  if (!window) return false;
  EnableWindow(window, enable);
  return true;
}

bool QVGUIIsWindowEnabled(HWND window) { return window && IsWindowEnabled(window); }

bool QVGUIShowWindow(HWND window, int showCommand) {
  if (!window) return false;
  // A skinned combo box may be seen as its drop button alone.
  if (auto* combo = dynamic_cast<CQV_ComboBox*>(CWnd::FromHandlePermanent(window))) {
    combo->ShowControl(showCommand);
    return true;
  }
  ShowWindow(window, showCommand);
  return true;
}

bool QVGUISetWindowText(HWND window, const char* text) {
  if (!window) return false;
  SetWindowText(window, text != nullptr ? text : "");
  return true;
}

}  // namespace rx
