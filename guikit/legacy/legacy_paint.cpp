#include "guikit/legacy/legacy_paint.h"

#include <string>

#include "guikit/controls/shell_values.h"
#include "guikit/legacy/old_meter.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

bool HandleSkinPaint(HWND window, UINT msg, const std::function<void(HDC, const RECT&)>& paint, LRESULT* result) {
  if (msg == WM_ERASEBKGND) {
    *result = 1;
    return true;
  }
  if (msg != WM_PAINT) return false;
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(window, &ps);
  paint(dc, ps.rcPaint);
  ::EndPaint(window, &ps);
  *result = 0;
  return true;
}

bool LoadSkinResourcePicture(UINT id, CDIB* into, bool recolour) {
  const std::string name = "#" + std::to_string(id);
  if (!into->LoadResource(name.c_str())) return false;
  const QVShellValues& shell = QVGetShellValues();
  if (recolour && (shell.flags4 & kQVFlags4ReplaceLightGrey))
    into->ModifyColours(3, 0xC0C0C0, shell.dialogFaceColour);
  return true;
}

void PostSkinMouseMove(HWND window, int id, LPARAM mouseLParam) {
  HWND parent = window ? ::GetParent(window) : nullptr;
  if (!parent) return;
  const DWORD x = DWORD(GET_X_LPARAM(mouseLParam)), y = DWORD(GET_Y_LPARAM(mouseLParam));
  ::PostMessage(parent, WM_SKINCTRL_MOUSEMOVE, WPARAM(id), LPARAM(x << 16 | (y & 0xFFFF)));
}

}  // namespace rx
