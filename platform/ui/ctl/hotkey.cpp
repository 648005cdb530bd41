// The hot-key control: the user presses a key combination and the control
// shows and keeps it ("Ctrl + Shift + S"), refusing the modifier sets its
// rules forbid.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ui/ctl/control_internal.h"

namespace rx::ui::ctl {

namespace {

// Turns key presses into one stored combination of a virtual key and modifier flags, and shows it
// as text. Typed keys and HKM_SETHOTKEY both end in Set, which applies the rules left by
// HKM_SETRULES, so a refused modifier set is replaced whichever way it came. Text builds the
// wording from the stored state each time it is painted or read, so there is no copy to keep in
// step. Only typed keys send EN_CHANGE.
struct HotKeyState {
  BYTE vk = 0;
  BYTE mods = 0;
  WPARAM refused = 0;  // HKCOMB_* sets
  BYTE instead = 0;
};

StateTable<HotKeyState>& HotKeys() {
  static StateTable<HotKeyState> t;
  return t;
}

// The HKCOMB_ values have one bit for each exact set of modifiers, so several can be joined in
// refused; the HOTKEYF_ flags have one bit for each key. The table turns one into the other by
// index: Shift (1) plus Control (2) is entry 3, HKCOMB_SC. The mask drops other flags and keeps
// the index within 0 to 7.
WPARAM CombinationOf(BYTE mods) {
  static constexpr WPARAM kByMods[8] = {HKCOMB_NONE, HKCOMB_S,  HKCOMB_C,  HKCOMB_SC,
                                        HKCOMB_A,    HKCOMB_SA, HKCOMB_CA, HKCOMB_SCA};
  return kByMods[mods & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT)];
}

std::string KeyName(BYTE vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
  if (vk >= VK_F1 && vk < VK_F1 + 24) return "F" + std::to_string(vk - VK_F1 + 1);
  switch (vk) {
    case VK_SPACE: return "Space";
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Esc";
    case VK_TAB: return "Tab";
    case VK_BACK: return "Backspace";
    case VK_INSERT: return "Ins";
    case VK_DELETE: return "Del";
    case VK_HOME: return "Home";
    case VK_END: return "End";
    case VK_PRIOR: return "Page Up";
    case VK_NEXT: return "Page Down";
    case VK_LEFT: return "Left";
    case VK_RIGHT: return "Right";
    case VK_UP: return "Up";
    case VK_DOWN: return "Down";
    // Control alone can be a key of its own (a toggle key), either one.
    case VK_CONTROL: return "Ctrl";
    case VK_RCONTROL: return "Right Ctrl";
    case VK_DIVIDE: return "Num /";
    default: break;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "Key %02X", vk);
  return buf;
}

std::string Text(const HotKeyState* s) {
  std::string t;
  if (s->mods & HOTKEYF_CONTROL) t += "Ctrl + ";
  if (s->mods & HOTKEYF_SHIFT) t += "Shift + ";
  if (s->mods & HOTKEYF_ALT) t += "Alt + ";
  if (s->vk) t += KeyName(s->vk);
  return t.empty() ? "None" : t;
}

// With HKCOMB_NONE refused and Control plus Alt as the replacement, a bare S is stored as Ctrl +
// Alt + S. A zero key clears the modifiers too, so the empty control has a single form, shown as
// "None".
void Set(HWND hwnd, HotKeyState* s, BYTE vk, BYTE mods) {
  if (vk && (s->refused & CombinationOf(mods))) mods = s->instead;
  s->vk = vk;
  s->mods = vk ? mods : 0;
  InvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace

LRESULT HotKeyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  HotKeyState* s = EnterStatefulProc(HotKeys(), hwnd, msg, wParam, lParam, &result);
  if (!s) return result;
  switch (msg) {
    case HKM_SETHOTKEY:
      Set(hwnd, s, static_cast<BYTE>(wParam & 0xFF), static_cast<BYTE>((wParam >> 8) & 0xFF));
      return 0;
    case HKM_GETHOTKEY:
      // Key in the low byte, modifiers in the next, the layout HKM_SETHOTKEY unpacks: Ctrl + Shift
      // + S is 0x0353.
      return static_cast<LRESULT>(s->vk | (s->mods << 8));
    case HKM_SETRULES:
      s->refused = wParam;
      s->instead = static_cast<BYTE>(LOWORD(lParam));
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const auto vk = static_cast<BYTE>(wParam);
      // A modifier pressed by itself is ignored: it counts only once another key goes down, and
      // the last combination stays in view until then.
      if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return 0;
      BYTE mods = 0;
      if (GetKeyState(VK_SHIFT) < 0) mods |= HOTKEYF_SHIFT;
      if (GetKeyState(VK_CONTROL) < 0) mods |= HOTKEYF_CONTROL;
      if (GetKeyState(VK_MENU) < 0 || msg == WM_SYSKEYDOWN) mods |= HOTKEYF_ALT;
      // A bare Backspace or Delete empties the control, as the user expects
      // of a field.
      if (mods == 0 && (vk == VK_BACK || vk == VK_DELETE))
        Set(hwnd, s, 0, 0);
      else
        Set(hwnd, s, vk, mods);
      NotifyParent(hwnd, EN_CHANGE);
      return 0;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_GETTEXT: {
      const std::string t = Text(s);
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam == 0) return 0;
      // A buffer of 5 receives "Ctrl" and the terminator from "Ctrl + Shift + S", and 4 is
      // returned.
      const size_t n = std::min<size_t>(t.size(), wParam - 1);
      std::memcpy(buf, t.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(Text(s).size());
    case WM_PAINT:
      return PaintWith(hwnd, [&](HDC dc) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT);
        HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        RECT t{rc.left + 4, rc.top, rc.right - 2, rc.bottom};
        const std::string text = Text(s);
        DrawText(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, old);
      });
    default:
      break;
  }
  return ControlDefProc(hwnd, msg, wParam, lParam);
}

}  // namespace rx::ui::ctl
