// Registration of the control classes and the helpers they share.
#include "platform/ui/ctl/controls.h"

#include <algorithm>

#include "platform/ui/ctl/control_internal.h"
#include "platform/ui/ctl/datetime_header.h"
#include "platform/ui/win/scrollbar.h"

namespace rx::ui::ctl {

namespace {
// Window property under which HandleFont stores the font and FontOf and WM_GETFONT find it. Only
// the handle is kept, so the font must outlive its use by the control.
constexpr const char* kFontProp = "rx.ctl.font";
}

// GetParent covers both cases: it gives a child window's parent and a popup's owner.
HWND NotifyTarget(HWND hwnd) { return GetParent(hwnd); }

void NotifyParent(HWND hwnd, UINT code) {
  HWND parent = NotifyTarget(hwnd);
  if (!parent) return;
  // The id goes in the low word and the code in the high word: id 5 with code 1 gives 0x00010005.
  // The parent's handler runs before this returns, so callers must allow for whatever it changed.
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), static_cast<int>(code)),
              reinterpret_cast<LPARAM>(hwnd));
}

// `hdr` must be the first member of the larger structure, since the parent casts lParam back to
// that structure. Returns the parent's answer, or 0 when there is nobody to ask.
LRESULT NotifyParentEx(HWND hwnd, NMHDR* hdr, UINT code) {
  HWND parent = NotifyTarget(hwnd);
  if (!parent || !hdr) return 0;
  hdr->hwndFrom = hwnd;
  hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
  hdr->code = code;
  return SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

HBRUSH CtlColor(HWND hwnd, HDC dc, UINT msg) {
  HWND parent = NotifyTarget(hwnd);
  HBRUSH br = nullptr;
  if (parent) {
    br = reinterpret_cast<HBRUSH>(
        SendMessage(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  }
  if (!br) {
    // The message goes to the default procedure directly, not back through the parent's own, which
    // has already declined it.
    br = reinterpret_cast<HBRUSH>(
        DefWindowProc(parent ? parent : hwnd, msg, reinterpret_cast<WPARAM>(dc),
                      reinterpret_cast<LPARAM>(hwnd)));
  }
  return br;
}

bool HandleFont(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_SETFONT) {
    SetProp(hwnd, kFontProp, reinterpret_cast<void*>(wParam));
    // Only the low word of lParam is the redraw flag.
    if (LOWORD(static_cast<uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, TRUE);
    *result = 0;
    return true;
  }
  if (msg == WM_GETFONT) {
    *result = reinterpret_cast<LRESULT>(GetProp(hwnd, kFontProp));
    return true;
  }
  return false;
}

bool ScrolledTop(HWND hwnd, WPARAM wParam, int top, int page, int rows, int* to) {
  switch (LOWORD(wParam)) {
    case SB_LINEUP: *to = top - 1; return true;
    case SB_LINEDOWN: *to = top + 1; return true;
    // A page step keeps one row of the old view: from top 20 with 10 rows shown, up gives 11 and
    // down gives 29. The minimum of 1 keeps a page of 0 or 1 rows moving.
    case SB_PAGEUP: *to = top - std::max(1, page - 1); return true;
    case SB_PAGEDOWN: *to = top + std::max(1, page - 1); return true;
    case SB_TOP: *to = 0; return true;
    // This lies past the last row, so the caller has to clamp it, as it must the -1 of a line up
    // from 0.
    case SB_BOTTOM: *to = rows; return true;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si;
      si.cbSize = sizeof si;
      // The message itself carries just 16 bits of the position, so row 70000 would arrive as
      // 4464; the scroll info has the full value.
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(hwnd, SB_VERT, &si);
      *to = si.nTrackPos;
      return true;
    }
    default: return false;
  }
}

LRESULT ControlDefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Procedures that begin with EnterStatefulProc have the font messages answered there already;
  // this serves the ones that don't.
  if (HandleFont(hwnd, msg, wParam, lParam, &result)) return result;
  switch (msg) {
    case WM_SETTEXT:
      result = DefWindowProc(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

HFONT FontOf(HWND hwnd) {
  // A font set to null also ends up at the default, although WM_GETFONT then answers 0.
  if (void* f = GetProp(hwnd, kFontProp)) return static_cast<HFONT>(f);
  return reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace rx::ui::ctl

void RegisterStandardControls() {
  using namespace rx::ui::ctl;
  static bool done = false;
  if (done) return;
  done = true;
  struct Entry {
    const char* name;
    WNDPROC proc;
    UINT style;
    int background;  // system colour + 1, 0 for none
  };
  // CS_DBLCLKS turns the second of two quick presses into a double-click message. Classes without
  // it, such as the up-down, get two plain presses.
  const Entry entries[] = {
      {"Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC, 0},
      {"Static", StaticProc, CS_DBLCLKS | CS_PARENTDC, 0},
      {"Edit", EditProc, CS_DBLCLKS, 0},
      {"ListBox", ListBoxProc, CS_DBLCLKS, 0},
      {kComboListClass, ListBoxProc, CS_DBLCLKS | CS_SAVEBITS, 0},
      {"ComboBox", ComboBoxProc, CS_DBLCLKS | CS_PARENTDC, 0},
      {"ScrollBar", ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, 0},
      {kUpDownClass, UpDownProc, 0, COLOR_BTNFACE + 1},
      {kTrackbarClass, TrackbarProc, 0, 0},
      {kProgressClass, ProgressProc, 0, 0},
      {kStatusBarClass, StatusBarProc, CS_DBLCLKS, COLOR_BTNFACE + 1},
      {kTooltipClass, TooltipProc, CS_SAVEBITS, COLOR_INFOBK + 1},
      {kTabClass, TabProc, CS_DBLCLKS, COLOR_BTNFACE + 1},
      {kListViewClass, ListViewProc, CS_DBLCLKS, COLOR_WINDOW + 1},
      {kTreeViewClass, TreeViewProc, CS_DBLCLKS, COLOR_WINDOW + 1},
      {kToolbarClass, ToolbarProc, CS_DBLCLKS, COLOR_BTNFACE + 1},
      {kHotKeyClass, HotKeyProc, 0, COLOR_WINDOW + 1},
      {kDateTimePickClass, DateTimeProc, CS_DBLCLKS, 0},
      {kHeaderClass, HeaderProc, CS_DBLCLKS, 0},
      // The rich edit control shares the edit's procedure: the same hosted
      // text editor and key replay, with character formats and streams.
      {kRichEditClass, EditProc, CS_DBLCLKS, 0},
      {"RICHEDIT", EditProc, CS_DBLCLKS, 0},
  };
  for (const Entry& e : entries) {
    WNDCLASS wc;
    wc.style = e.style;
    wc.lpfnWndProc = e.proc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A class background may be a system colour index plus one in place of a brush; the offset
    // keeps colour 0 distinct from no brush. With null, erasing is left to the window procedure.
    wc.hbrBackground = e.background ? reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(e.background))
                                    : nullptr;
    wc.lpszClassName = e.name;
    RegisterClass(&wc);
  }
}
