// The tooltip control: keeps tools (rectangles of a window, or whole
// windows), watches the mouse over them through relayed messages or by
// watching a tool window itself (TTF_SUBCLASS), and shows the tip as a popup
// window of the layer after the initial delay, until the pointer leaves the
// tool, a button is pressed or the automatic pop time runs out. Every delay
// runs on the layer's timers, so the clock tests control decides.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/ctl/control_internal.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/window_internal.h"

namespace rx::ui::ctl {

namespace {

constexpr UINT_PTR kShowTimer = 1;   // initial (or reshow) delay
constexpr UINT_PTR kPopTimer = 2;    // automatic pop
constexpr UINT_PTR kLeaveTimer = 3;  // has the pointer left the tool?
constexpr UINT kLeaveCheckMs = 100;
constexpr int kDefaultInitial = 500;  // the double-click time

struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  std::string text;
  bool callback = false;  // the owner supplies the text on request
  UINT textId = 0;        // a string id of `hinst` (0: `text`)
  LPARAM lParam = 0;
};

struct TipState {
  std::vector<Tool> tools;
  bool active = true;
  int initial = kDefaultInitial;
  int autopop = kDefaultInitial * 10;
  int reshow = kDefaultInitial / 5;
  int maxWidth = -1;
  RECT margin{2, 2, 2, 2};
  COLORREF bk = 0;
  COLORREF fg = 0;
  bool customBk = false;
  bool customFg = false;
  // The tool under the pointer, the one shown, and a tool whose tip was
  // ended by a click or the pop time: it shows again only after the pointer
  // has left it.
  int hot = -1;
  int shown = -1;
  int suppressed = -1;
  std::string shownText;
  // When a tip went away because the pointer moved on: a tool reached soon
  // after shows with the short reshow delay, as if the tip had stayed.
  DWORD poppedAt = 0;
  bool popRecent = false;
};

StateTable<TipState>& Tips() {
  static StateTable<TipState> t;
  return t;
}

// Copies without cutting a UTF-8 sequence in half.
void CopyText(const std::string& text, char* out, size_t size) {
  if (!out || size == 0) return;
  size_t n = std::min(text.size(), size - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

bool IsStringId(const char* p) {
  const auto v = reinterpret_cast<uintptr_t>(p);
  return v != 0 && v < 0x10000;
}
bool IsCallback(const char* p) { return reinterpret_cast<LPARAM>(p) == LPSTR_TEXTCALLBACK; }

void SetText(Tool& t, const TOOLINFO& ti) {
  t.callback = IsCallback(ti.lpszText);
  t.textId = 0;
  t.text.clear();
  if (t.callback) return;
  if (IsStringId(ti.lpszText)) {
    t.textId = static_cast<UINT>(reinterpret_cast<uintptr_t>(ti.lpszText));
    t.hinst = ti.hinst;
  } else if (ti.lpszText) {
    t.text = ti.lpszText;
  }
}

std::string LoadText(HINSTANCE hinst, UINT id) {
  std::string out;
  if (hinst) {
    char buf[1024];
    if (LoadString(hinst, id, buf, sizeof buf) > 0) out = buf;
  } else {
    rx::ui::dlg::LoadStringResource(id, &out);
  }
  return out;
}

int FindTool(const TipState* s, HWND hwnd, UINT_PTR id) {
  for (size_t i = 0; i < s->tools.size(); ++i)
    if (s->tools[i].hwnd == hwnd && s->tools[i].id == id) return static_cast<int>(i);
  return -1;
}

HWND ToolWindow(const Tool& t) {
  return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
}

// The tool under a point of `hwnd`'s client area.
int ToolAt(const TipState* s, HWND hwnd, POINT pt) {
  for (size_t i = 0; i < s->tools.size(); ++i) {
    const Tool& t = s->tools[i];
    if (t.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(t.id) == hwnd) return static_cast<int>(i);
    } else if (t.hwnd == hwnd && pt.x >= t.rect.left && pt.x < t.rect.right && pt.y >= t.rect.top &&
               pt.y < t.rect.bottom) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void Notify(HWND tip, const Tool& t, NMHDR* hdr, UINT code) {
  hdr->hwndFrom = tip;
  hdr->idFrom = t.id;
  hdr->code = code;
  if (IsWindow(t.hwnd)) SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(hdr));
}

// The text of a tool now, asking its owner when it supplies the text.
std::string TextOf(HWND tip, TipState* s, int index) {
  Tool t = s->tools[static_cast<size_t>(index)];
  if (!t.callback) return t.textId ? LoadText(t.hinst, t.textId) : t.text;
  NMTTDISPINFO di;
  di.lpszText = di.szText;
  di.uFlags = t.flags;
  di.lParam = t.lParam;
  Notify(tip, t, &di.hdr, TTN_GETDISPINFO);
  di.szText[sizeof di.szText - 1] = 0;
  std::string text;
  if (IsStringId(di.lpszText)) text = LoadText(di.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(di.lpszText)));
  else if (di.lpszText && !IsCallback(di.lpszText)) text = di.lpszText;
  // The owner's answer may have removed the tool.
  s = Tips().Find(tip);
  if (s && (di.uFlags & TTF_DI_SETITEM)) {
    const int now = FindTool(s, t.hwnd, t.id);
    if (now >= 0) {
      s->tools[static_cast<size_t>(now)].callback = false;
      s->tools[static_cast<size_t>(now)].textId = 0;
      s->tools[static_cast<size_t>(now)].text = text;
    }
  }
  return text;
}

UINT TextFormat(HWND tip, const TipState* s) {
  UINT fmt = DT_EXPANDTABS | DT_LEFT | DT_TOP;
  if (s->maxWidth >= 0) fmt |= DT_WORDBREAK;
  if (GetWindowLongPtr(tip, GWL_STYLE) & TTS_NOPREFIX) fmt |= DT_NOPREFIX;
  return fmt;
}

void Hide(HWND tip, TipState* s) {
  KillTimer(tip, kShowTimer);
  KillTimer(tip, kPopTimer);
  if (s->shown < 0) return;
  const Tool t = s->tools[static_cast<size_t>(s->shown)];
  s->shown = -1;
  s->poppedAt = GetTickCount();
  s->popRecent = true;
  ShowWindow(tip, SW_HIDE);
  NMHDR hdr;
  Notify(tip, t, &hdr, TTN_POP);
}

// Forgets the tool under the pointer and stops watching it.
void Leave(HWND tip, TipState* s) {
  s->hot = -1;
  s->suppressed = -1;
  KillTimer(tip, kLeaveTimer);
  Hide(tip, s);
}

bool OwnerIsActive(HWND tip, const Tool& t) {
  if (GetWindowLongPtr(tip, GWL_STYLE) & TTS_ALWAYSTIP) return true;
  HWND active = GetActiveWindow();
  return active && active == GetAncestor(ToolWindow(t), GA_ROOT);
}

void Show(HWND tip, TipState* s, int index) {
  if (!s->active || index < 0 || static_cast<size_t>(index) >= s->tools.size()) return;
  if (!OwnerIsActive(tip, s->tools[static_cast<size_t>(index)])) return;
  const std::string text = TextOf(tip, s, index);
  s = Tips().Find(tip);
  if (!s || index >= static_cast<int>(s->tools.size())) return;
  if (text.empty()) return;  // a tool without a text shows nothing
  s->shownText = text;
  s->shown = index;
  // Size: the text block within the maximal width, the margins and a frame.
  HDC dc = GetDC(tip);
  HGDIOBJ old = SelectObject(dc, FontOf(tip));
  RECT r{0, 0, s->maxWidth >= 0 ? std::max(1, s->maxWidth) : 32000, 0};
  DrawText(dc, text.c_str(), -1, &r, TextFormat(tip, s) | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(tip, dc);
  const int w = r.right - r.left + s->margin.left + s->margin.right + 2;
  const int h = r.bottom - r.top + s->margin.top + s->margin.bottom + 2;
  // Below the pointer, kept on the work area; above it when there is no room.
  POINT at{};
  GetCursorPos(&at);
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  const int below = GetSystemMetrics(SM_CYCURSOR) > 0 ? GetSystemMetrics(SM_CYCURSOR) * 2 / 3 : 20;
  int x = at.x, y = at.y + below;
  if (y + h > work.bottom) y = at.y - h - 2;
  x = std::clamp(x, static_cast<int>(work.left), std::max<int>(work.left, work.right - w));
  y = std::max<int>(y, work.top);
  SetWindowPos(tip, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(tip, nullptr, TRUE);
  s = Tips().Find(tip);
  if (!s) return;
  if (s->autopop > 0) SetTimer(tip, kPopTimer, static_cast<UINT>(s->autopop), nullptr);
  NMHDR hdr;
  Notify(tip, s->tools[static_cast<size_t>(index)], &hdr, TTN_SHOW);
}

// One mouse message of a tool window (client coordinates of msg->hwnd).
void Relay(HWND tip, TipState* s, const MSG& m) {
  switch (m.message) {
    case WM_MOUSEMOVE: {
      const int now = ToolAt(s, m.hwnd, POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)});
      if (now == s->hot) return;
      const bool wasShowing =
          s->shown >= 0 || (s->popRecent && GetTickCount() - s->poppedAt < static_cast<DWORD>(std::max(1, s->initial)));
      Hide(tip, s);
      s->hot = now;
      s->suppressed = -1;
      if (now < 0) {
        KillTimer(tip, kLeaveTimer);
        return;
      }
      // Moving straight from one tip to the next tool shows it sooner.
      SetTimer(tip, kShowTimer, static_cast<UINT>(std::max(1, wasShowing ? s->reshow : s->initial)), nullptr);
      SetTimer(tip, kLeaveTimer, kLeaveCheckMs, nullptr);
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
      // A click ends the tip; it comes back only on another visit.
      if (s->hot >= 0) s->suppressed = s->hot;
      Hide(tip, s);
      s->popRecent = false;
      return;
    default:
      return;
  }
}

// Whether the pointer is still over the tool it was over.
bool PointerStillOn(const TipState* s) {
  if (s->hot < 0 || static_cast<size_t>(s->hot) >= s->tools.size()) return false;
  const Tool& t = s->tools[static_cast<size_t>(s->hot)];
  POINT screen{};
  GetCursorPos(&screen);
  HWND under = WindowFromPoint(screen);
  HWND toolWnd = ToolWindow(t);
  if (!under || !IsWindow(toolWnd)) return false;
  if (t.flags & TTF_IDISHWND) {
    // A disabled (or mouse-transparent) tool window leaves the pointer to
    // its parent, yet the pointer is over it.
    RECT r{};
    GetWindowRect(toolWnd, &r);
    const bool inside = screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom;
    return inside && (under == toolWnd || IsChild(toolWnd, under) || under == GetParent(toolWnd));
  }
  if (under != toolWnd) return false;
  POINT c = screen;
  ScreenToClient(toolWnd, &c);
  return c.x >= t.rect.left && c.x < t.rect.right && c.y >= t.rect.top && c.y < t.rect.bottom;
}

// Tool windows of TTF_SUBCLASS tools, with the tooltip that watches each.
struct Watched {
  HWND tool;
  HWND tip;
};
std::vector<Watched>& WatchList() {
  static std::vector<Watched> w;
  return w;
}

bool IsMouseMessage(UINT msg) {
  return msg == WM_MOUSEMOVE || (msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK) || msg == WM_MOUSEWHEEL;
}

void EnsureWatcher() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  rx::ui::win::AddMessageObserver([](const MSG& m) {
    if (!IsMouseMessage(m.message) || WatchList().empty()) return;
    for (const Watched w : std::vector<Watched>(WatchList())) {
      if (w.tool != m.hwnd) continue;
      if (TipState* s = Tips().Find(w.tip)) Relay(w.tip, s, m);
    }
  });
}

void Watch(HWND tip, const Tool& t) {
  if (!(t.flags & TTF_SUBCLASS)) return;
  EnsureWatcher();
  WatchList().push_back({ToolWindow(t), tip});
}

void Unwatch(HWND tip, const Tool& t) {
  auto& list = WatchList();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].tip == tip && list[i].tool == ToolWindow(t) && (t.flags & TTF_SUBCLASS)) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void RemoveTool(HWND tip, TipState* s, int index) {
  const Tool t = s->tools[static_cast<size_t>(index)];
  if (index == s->shown || index == s->hot) {
    Leave(tip, s);
    // The owner heard TTN_POP and may have changed the tools meanwhile.
    if (!(s = Tips().Find(tip)) || (index = FindTool(s, t.hwnd, t.id)) < 0) return;
  }
  Unwatch(tip, t);
  s->tools.erase(s->tools.begin() + index);
  auto fix = [index](int& v) {
    if (v == index) v = -1;
    else if (v > index) --v;
  };
  fix(s->hot);
  fix(s->shown);
  fix(s->suppressed);
}

void FillInfo(const Tool& t, TOOLINFO* ti, size_t textSize) {
  ti->uFlags = t.flags;
  ti->hwnd = t.hwnd;
  ti->uId = t.id;
  ti->rect = t.rect;
  ti->hinst = t.hinst;
  ti->lParam = t.lParam;
  if (t.callback) {
    ti->lpszText = LPSTR_TEXTCALLBACK_PTR;
  } else if (t.textId && !ti->lpszText) {
    ti->lpszText = reinterpret_cast<char*>(static_cast<uintptr_t>(t.textId));
  } else if (ti->lpszText && !IsStringId(ti->lpszText) && !IsCallback(ti->lpszText) && textSize > 0) {
    const std::string text = t.textId ? LoadText(t.hinst, t.textId) : t.text;
    CopyText(text, ti->lpszText, textSize);
  }
}

void Paint(HWND tip, TipState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(tip, &ps);
  if (dc) {
    RECT rc;
    GetClientRect(tip, &rc);
    HBRUSH bk = CreateSolidBrush(s->customBk ? s->bk : GetSysColor(COLOR_INFOBK));
    FillRect(dc, &rc, bk);
    DeleteObject(bk);
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
    HGDIOBJ old = SelectObject(dc, FontOf(tip));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, s->customFg ? s->fg : GetSysColor(COLOR_INFOTEXT));
    RECT t{rc.left + 1 + s->margin.left, rc.top + 1 + s->margin.top, rc.right - 1 - s->margin.right,
           rc.bottom - 1 - s->margin.bottom};
    DrawText(dc, s->shownText.c_str(), -1, &t, TextFormat(tip, s));
    SelectObject(dc, old);
  }
  EndPaint(tip, &ps);
}

}  // namespace

LRESULT TooltipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleFont(hwnd, msg, wParam, lParam, &result)) return result;
  TipState* s = Tips().Get(hwnd);
  switch (msg) {
    case WM_CREATE:
      // A tip never takes the activation or the focus from the window it explains.
      SetWindowLongPtr(hwnd, GWL_EXSTYLE,
                       GetWindowLongPtr(hwnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE);
      break;
    case TTM_ADDTOOL: {
      const auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
      if (!ti || FindTool(s, ti->hwnd, ti->uId) >= 0) return FALSE;
      if ((ti->uFlags & TTF_IDISHWND) ? !IsWindow(reinterpret_cast<HWND>(ti->uId)) : !IsWindow(ti->hwnd))
        return FALSE;
      Tool t;
      t.flags = ti->uFlags;
      t.hwnd = ti->hwnd;
      t.id = ti->uId;
      t.rect = ti->rect;
      t.hinst = ti->hinst;
      t.lParam = ti->lParam;
      SetText(t, *ti);
      s->tools.push_back(t);
      Watch(hwnd, t);
      return TRUE;
    }
    case TTM_DELTOOL: {
      const auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
      const int i = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
      if (i >= 0) RemoveTool(hwnd, s, i);
      return 0;
    }
    case TTM_UPDATETIPTEXT: {
      const auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
      const int i = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
      if (i < 0) return 0;
      Tool& t = s->tools[static_cast<size_t>(i)];
      if (ti->hinst) t.hinst = ti->hinst;
      SetText(t, *ti);
      // A tip on show follows its new text.
      if (s->shown == i) {
        s->shown = -1;
        Show(hwnd, s, i);
      }
      return 0;
    }
    case TTM_NEWTOOLRECT: {
      const auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
      const int i = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
      if (i >= 0) s->tools[static_cast<size_t>(i)].rect = ti->rect;
      return 0;
    }
    case TTM_GETTOOLINFO:
    case TTM_SETTOOLINFO: {
      auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
      const int i = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
      if (i < 0) return FALSE;
      Tool& t = s->tools[static_cast<size_t>(i)];
      if (msg == TTM_GETTOOLINFO) {
        FillInfo(t, ti, 80);
        return TRUE;
      }
      Unwatch(hwnd, t);
      t.flags = ti->uFlags;
      t.rect = ti->rect;
      t.hinst = ti->hinst;
      t.lParam = ti->lParam;
      SetText(t, *ti);
      Watch(hwnd, t);
      return TRUE;
    }
    case TTM_GETTEXT: {
      auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
      const int i = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
      if (i < 0 || !ti->lpszText) return 0;
      const Tool& t = s->tools[static_cast<size_t>(i)];
      const std::string text = t.callback ? std::string() : t.textId ? LoadText(t.hinst, t.textId) : t.text;
      CopyText(text, ti->lpszText, wParam ? wParam : 80);
      return 0;
    }
    case TTM_HITTEST: {
      auto* ht = reinterpret_cast<TTHITTESTINFO*>(lParam);
      if (!ht) return FALSE;
      const int i = ToolAt(s, ht->hwnd, ht->pt);
      if (i < 0) return FALSE;
      ht->ti.lpszText = nullptr;
      FillInfo(s->tools[static_cast<size_t>(i)], &ht->ti, 0);
      return TRUE;
    }
    case TTM_GETCURRENTTOOL: {
      if (s->shown < 0) return FALSE;
      if (auto* ti = reinterpret_cast<TOOLINFO*>(lParam)) FillInfo(s->tools[static_cast<size_t>(s->shown)], ti, 80);
      return TRUE;
    }
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(s->tools.size());
    case TTM_ACTIVATE:
      // Either way the control starts over with the next mouse move.
      s->active = wParam != 0;
      Leave(hwnd, s);
      return 0;
    case TTM_SETDELAYTIME: {
      // -1 (in the low word) restores the default.
      const int ms = static_cast<short>(LOWORD(static_cast<uintptr_t>(lParam)));
      const int initial = wParam == TTDT_AUTOMATIC || wParam == TTDT_INITIAL ? (ms < 0 ? kDefaultInitial : ms) : s->initial;
      switch (wParam) {
        case TTDT_AUTOMATIC:
          s->initial = initial;
          s->autopop = initial * 10;
          s->reshow = initial / 5;
          break;
        case TTDT_INITIAL:
          s->initial = initial;
          break;
        case TTDT_AUTOPOP:
          s->autopop = ms < 0 ? s->initial * 10 : ms;
          break;
        case TTDT_RESHOW:
          s->reshow = ms < 0 ? s->initial / 5 : ms;
          break;
        default:
          break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      switch (wParam) {
        case TTDT_INITIAL: case TTDT_AUTOMATIC: return s->initial;
        case TTDT_AUTOPOP: return s->autopop;
        case TTDT_RESHOW: return s->reshow;
        default: return -1;
      }
    case TTM_SETMAXTIPWIDTH: {
      const int old = s->maxWidth;
      s->maxWidth = static_cast<int>(lParam);
      return old;
    }
    case TTM_GETMAXTIPWIDTH:
      return s->maxWidth;
    case TTM_SETMARGIN:
      if (const auto* r = reinterpret_cast<const RECT*>(lParam)) s->margin = *r;
      return 0;
    case TTM_GETMARGIN:
      if (auto* r = reinterpret_cast<RECT*>(lParam)) *r = s->margin;
      return 0;
    case TTM_SETTIPBKCOLOR:
      s->bk = static_cast<COLORREF>(wParam);
      s->customBk = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TTM_SETTIPTEXTCOLOR:
      s->fg = static_cast<COLORREF>(wParam);
      s->customFg = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TTM_GETTIPBKCOLOR:
      return s->customBk ? s->bk : GetSysColor(COLOR_INFOBK);
    case TTM_GETTIPTEXTCOLOR:
      return s->customFg ? s->fg : GetSysColor(COLOR_INFOTEXT);
    case TTM_POP:
      Hide(hwnd, s);
      return 0;
    case TTM_UPDATE:
      if (s->shown >= 0) {
        const int i = s->shown;
        s->shown = -1;
        Show(hwnd, s, i);
      }
      return 0;
    case TTM_RELAYEVENT:
      if (const auto* m = reinterpret_cast<const MSG*>(lParam); m && IsMouseMessage(m->message)) Relay(hwnd, s, *m);
      return 0;
    case WM_TIMER:
      switch (wParam) {
        case kShowTimer:
          KillTimer(hwnd, kShowTimer);
          if (s->hot >= 0 && s->hot != s->suppressed && s->shown < 0 && PointerStillOn(s)) Show(hwnd, s, s->hot);
          return 0;
        case kPopTimer:
          s->suppressed = s->hot;
          Hide(hwnd, s);
          s->popRecent = false;
          return 0;
        case kLeaveTimer:
          if (!PointerStillOn(s)) Leave(hwnd, s);
          return 0;
        default:
          return 0;
      }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // A click on the tip itself ends it too.
      if (s->hot >= 0) s->suppressed = s->hot;
      Hide(hwnd, s);
      s->popRecent = false;
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(hwnd, s);
      return 0;
    case WM_SETTEXT:
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY: {
      std::erase_if(WatchList(), [hwnd](const Watched& w) { return w.tip == hwnd; });
      Tips().Drop(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace rx::ui::ctl
