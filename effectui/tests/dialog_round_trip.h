#pragma once
// What the effect dialogs' round trips share: every fader and scroll bar of
// a dialog moved as a user drags it, and the dialog's controls as they
// stand (texts, checks, fader positions, list choices) to compare the
// dialog at OK with the dialog reopened.
//
// User-interface thread (the test's).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/scrollbar.h"
#include "platform/ui/win/winapi.h"

namespace rx::dialogroundtrip {

inline std::string TextOf(HWND w) {
  std::string s(static_cast<size_t>(::GetWindowTextLength(w)) + 1, '\0');
  const int n = ::GetWindowText(w, s.data(), static_cast<int>(s.size()));
  s.resize(static_cast<size_t>(n > 0 ? n : 0));
  return s;
}

inline std::string ClassOf(HWND w) {
  char name[64] = {};
  ::GetClassName(w, name, sizeof name);
  return name;
}

// Every visible, enabled trackbar and scroll bar of the dialog taken to
// `share` (0..1) of its range and released there, as a drag ends: the
// dialog hears it as the user's. The number of controls moved.
inline int MoveEveryBar(HWND dlg, double share) {
  int moved = 0;
  for (HWND c = ::GetWindow(dlg, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(c) || !::IsWindowEnabled(c)) continue;
    const std::string cls = ClassOf(c);
    const LONG_PTR style = ::GetWindowLongPtr(c, GWL_STYLE);
    if (cls == kTrackbarClass) {
      const int lo = static_cast<int>(::SendMessage(c, TBM_GETRANGEMIN, 0, 0));
      const int hi = static_cast<int>(::SendMessage(c, TBM_GETRANGEMAX, 0, 0));
      if (hi <= lo) continue;
      const int at = lo + static_cast<int>((hi - lo) * share);
      ::SendMessage(c, TBM_SETPOS, TRUE, at);
      const bool vertical = (style & TBS_VERT) != 0;
      ::SendMessage(dlg, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, at),
                    reinterpret_cast<LPARAM>(c));
      ::SendMessage(dlg, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(c));
      ++moved;
    } else if (cls == "ScrollBar") {
      int lo = 0, hi = 0;
      ::GetScrollRange(c, SB_CTL, &lo, &hi);
      if (hi <= lo) continue;
      const int at = lo + static_cast<int>((hi - lo) * share);
      const bool vertical = (style & SBS_VERT) != 0;
      ::SendMessage(dlg, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, at),
                    reinterpret_cast<LPARAM>(c));
      ::SendMessage(dlg, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(c));
      ++moved;
    }
  }
  return moved;
}

// One line per control: id, class, text, check, position, choice.
inline std::vector<std::string> Controls(HWND dlg) {
  std::vector<std::string> out;
  for (HWND c = ::GetWindow(dlg, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    const std::string cls = ClassOf(c);
    std::string line = std::to_string(::GetDlgCtrlID(c)) + " " + cls + " \"" + TextOf(c) + "\"";
    if (cls == "Button") line += " check " + std::to_string(::SendMessage(c, BM_GETCHECK, 0, 0));
    if (cls == kTrackbarClass) line += " at " + std::to_string(::SendMessage(c, TBM_GETPOS, 0, 0));
    if (cls == "ScrollBar") line += " at " + std::to_string(::GetScrollPos(c, SB_CTL));
    if (cls == "ComboBox") line += " chosen " + std::to_string(::SendMessage(c, CB_GETCURSEL, 0, 0));
    if (cls == "ListBox") line += " chosen " + std::to_string(::SendMessage(c, LB_GETCURSEL, 0, 0));
    out.push_back(line);
  }
  return out;
}

}  // namespace rx::dialogroundtrip
