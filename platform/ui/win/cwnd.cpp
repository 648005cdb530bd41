// CWnd: attachment of framework objects to windows, the framework window
// procedure, message-map dispatch with notification reflection.
#include "platform/ui/win/cwnd.h"

#include <vector>

#include "platform/ui/ctl/control_constants.h"  // the owner-draw structures
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/win/window_internal.h"

using rx::ui::win::Find;
using rx::ui::win::MessageMap;
using rx::ui::win::MessageMapEntry;
using rx::ui::win::WindowObj;

namespace {

// The object whose window is being created on this thread. CreateEx sets it and the onCreate hook
// takes it, which connects the two before CreateWindowEx returns.
thread_local CWnd* t_creating = nullptr;
// The message being handled on this thread; Default passes it on and AfxGetCurrentMessage exposes
// it.
thread_local MSG t_current{};

LRESULT FrameworkWndProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);

// The first CWnd constructed installs the hooks; later constructors return at once.
void InstallHooks() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& hooks = rx::ui::win::Hooks();
  hooks.onCreate = [](HWND h) {
    CWnd* wnd = t_creating;
    if (!wnd) return;
    // Cleared before attaching, so that child windows made while this one handles its creation do
    // not claim the same object.
    t_creating = nullptr;
    wnd->Attach(h);
    wnd->SubclassWindow(h);
  };
  hooks.onFinalDestroy = [](HWND h, void* fw, bool temporary) {
    auto* wnd = static_cast<CWnd*>(fw);
    if (!wnd) return;
    // A temporary object belongs to its window and is deleted with it. Detach comes first: with
    // m_hWnd null, the destructor leaves the window alone.
    if (temporary) {
      wnd->Detach();
      delete wnd;
    } else if (wnd->m_hWnd == h) {
      wnd->Detach();  // a handler of WM_NCDESTROY did not reach the base
    }
  };
  hooks.windowFilter = [](MSG* msg) { return CWnd::WalkPreTranslateTree(nullptr, msg); };
}

// Walks the map chain for entries of `message`; stops at the first whose
// handler consumes the message.
template <class Match>
bool FindEntry(const MessageMap* map, UINT message, Match match, const MessageMapEntry** out) {
  // Goes from the most derived map to the base, so a derived class's entry hides a base entry for
  // the same message. Nothing is called here; the caller runs the thunk of the entry found.
  for (; map; map = map->base ? map->base() : nullptr) {
    for (const MessageMapEntry* e = map->entries; e && e->thunk; ++e)
      if (e->message == message && match(*e)) {
        *out = e;
        return true;
      }
    if (!map->base) break;
  }
  return false;
}

// Relies on the WM_CTLCOLOR* messages having consecutive numbers.
bool IsCtlColor(UINT msg) { return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC; }

// The control an owner-draw message is about (null for menu items).
HWND OwnerDrawItemWindow(HWND parent, UINT msg, LPARAM lParam) {
  if (!lParam) return nullptr;
  switch (msg) {
    case WM_DRAWITEM: {
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      return d->CtlType == ODT_MENU ? nullptr : d->hwndItem;
    }
    case WM_DELETEITEM:
      return reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->hwndItem;
    case WM_COMPAREITEM:
      return reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam)->hwndItem;
    default: {
      // MEASUREITEMSTRUCT carries no window handle, so the control is looked up by its id in the
      // parent.
      const auto* m = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
      return m->CtlType == ODT_MENU ? nullptr : GetDlgItem(parent, static_cast<int>(m->CtlID));
    }
  }
}

}  // namespace

namespace rx::ui::win {
CDC* DcFromHandle(HDC dc) { return CDC::FromHandle(dc); }
namespace msgmap {
CWnd* Wnd(HWND h) { return CWnd::FromHandle(h); }
}  // namespace msgmap
}  // namespace rx::ui::win

const MSG* AfxGetCurrentMessage() { return &t_current; }

namespace {
// Looks up only permanent objects; a window with none, or with a temporary one, gets the default
// handling. The current message is saved around the call because handlers send further messages:
// if a WM_SIZE handler triggers a WM_PAINT, Default still passes on WM_SIZE afterwards.
LRESULT FrameworkWndProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(h);
  if (!wnd) return ::DefWindowProc(h, msg, wParam, lParam);
  struct Restore {  // also when a handler throws
    MSG saved = t_current;
    ~Restore() { t_current = saved; }
  } restore;
  t_current = MSG{h, msg, wParam, lParam, GetMessageTime(), {}};
  return wnd->WindowProc(msg, wParam, lParam);
}
}  // namespace

// ---- Life cycle -----------------------------------------------------------------------------

CWnd::CWnd() { InstallHooks(); }

// By now the derived parts are gone, so derived handlers can no longer run. The window is cut off
// from the object and gets its former procedure back before DestroyWindow sends its last messages.
CWnd::~CWnd() {
  if (m_hWnd && IsWindow(m_hWnd)) {
    // The object dies before its window: the window goes too, so that no
    // message reaches a deleted object.
    HWND h = m_hWnd;
    if (WindowObj* w = Find(h); w && w->framework == this) w->framework = nullptr;
    if (WindowObj* w = Find(h); w && w->proc == &FrameworkWndProc)
      w->proc = m_pfnSuper ? m_pfnSuper : &::DefWindowProc;
    m_hWnd = nullptr;
    ::DestroyWindow(h);
  }
}

// The end of the framework's window maps: WM_NCDESTROY reaches OnNcDestroy unless a derived map
// handles it first.
const MessageMap* CWnd::GetThisMessageMap() {
  static const MessageMapEntry entries[] = {
      {WM_NCDESTROY, 0, 0, 0, &rx::ui::win::msgmap::Void<&CWnd::OnNcDestroy>},
      {0, 0, 0, 0, nullptr},
  };
  static const MessageMap map = {&CCmdTarget::GetThisMessageMap, entries};
  return &map;
}

const MessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  // Returns null for temporary wrappers, so dispatch and reflection deal only with objects that
  // were really attached to the window.
  WindowObj* w = Find(hwnd);
  if (!w || w->frameworkTemporary) return nullptr;
  return static_cast<CWnd*>(w->framework);
}

// For a window without an object it makes a plain CWnd and records it as temporary. The window
// owns that wrapper: it goes with the window or when Attach puts a real object in its place, so
// callers should neither delete nor keep it.
CWnd* CWnd::FromHandle(HWND hwnd) {
  WindowObj* w = Find(hwnd);
  if (!w) return nullptr;
  if (w->framework) return static_cast<CWnd*>(w->framework);
  auto* temp = new CWnd();
  temp->m_hWnd = hwnd;
  w->framework = temp;
  w->frameworkTemporary = true;
  return temp;
}

BOOL CWnd::Attach(HWND hwnd) {
  WindowObj* w = Find(hwnd);
  // An object holds one window at a time; a second Attach fails until Detach.
  if (!w || m_hWnd) return FALSE;
  if (w->framework && w->frameworkTemporary) {
    auto* temp = static_cast<CWnd*>(w->framework);
    // Without this the wrapper's destructor would destroy the very window being attached.
    temp->m_hWnd = nullptr;
    delete temp;
    w->framework = nullptr;
  }
  // Another permanent object already holds the window and is not displaced.
  if (w->framework) return FALSE;
  w->framework = this;
  w->frameworkTemporary = false;
  m_hWnd = hwnd;
  return TRUE;
}

// Only breaks the link between object and window; the window procedure stays as it is.
// UnsubclassWindow restores that too.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (WindowObj* w = Find(h); w && w->framework == this) {
    w->framework = nullptr;
    w->frameworkTemporary = false;
  }
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  // The object may already be attached to this window, as in the onCreate hook; only a different
  // handle needs Attach.
  if (m_hWnd != hwnd && !Attach(hwnd)) return FALSE;
  WindowObj* w = Find(hwnd);
  if (!w) return FALSE;
  // Guards against subclassing twice. Otherwise m_pfnSuper would become FrameworkWndProc itself
  // and DefWindowProc would call back into it without end.
  if (w->proc != &FrameworkWndProc) {
    m_pfnSuper = w->proc;
    w->proc = &FrameworkWndProc;
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  HWND h = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
  return h ? SubclassWindow(h) : FALSE;
}

// The procedure is restored first, because Detach clears the handle needed to find the window.
HWND CWnd::UnsubclassWindow() {
  if (WindowObj* w = Find(m_hWnd); w && w->proc == &FrameworkWndProc) {
    w->proc = m_pfnSuper ? m_pfnSuper : &::DefWindowProc;
  }
  m_pfnSuper = nullptr;
  return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, void* param) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, void* param) {
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU idOrMenu,
                    void* param) {
  if (m_hWnd) return FALSE;
  CREATESTRUCT cs;
  cs.dwExStyle = exStyle;
  cs.lpszClass = className;
  cs.lpszName = windowName;
  cs.style = static_cast<LONG>(style);
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.hwndParent = parent;
  cs.hMenu = idOrMenu;
  cs.lpCreateParams = param;
  // PreCreateWindow may change any field of cs, such as the window class; the creation below uses
  // cs and not the arguments.
  if (!PreCreateWindow(cs)) {
    // No window means no WM_NCDESTROY, so the final step runs here and lets an object that frees
    // itself do so. It may be gone after this call.
    PostNcDestroy();
    return FALSE;
  }
  // Creations can nest when a handler makes another window, so the outer object is put back
  // afterwards. This also clears the slot when creation failed before the hook ran.
  CWnd* outer = t_creating;
  t_creating = this;
  HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style),
                            cs.x, cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance,
                            cs.lpCreateParams);
  t_creating = outer;
  // Decided by the local h and not by m_hWnd, since a failed creation may already have deleted the
  // object.
  return h ? TRUE : FALSE;
}

// An object that deletes itself in PostNcDestroy is gone when this returns.
BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

void CWnd::PostNcDestroy() {}

void CWnd::OnNcDestroy() {
  // The former procedure sees the message while m_hWnd and m_pfnSuper are still valid. Then the
  // procedure is restored and the object detached, so PostNcDestroy runs on an object without a
  // window.
  Default();
  HWND h = m_hWnd;
  if (WindowObj* w = Find(h); w && w->proc == &FrameworkWndProc)
    w->proc = m_pfnSuper ? m_pfnSuper : &::DefWindowProc;
  Detach();
  PostNcDestroy();  // may delete this
}

// ---- Dispatch --------------------------------------------------------------------------------

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

namespace rx::ui::win {
void FilterToolTipMessage(CWnd* w, const MSG* msg);  // cwnd_tooltips.cpp
BOOL IsCommandEnabled(CCmdTarget* target, UINT id);  // cmdui.cpp
}

// Offers the message to the target window's object and then to each parent's, up to and including
// stop or the top-level window. The first one to return TRUE ends the walk, and the message counts
// as handled.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  for (HWND h = msg->hwnd; h;) {
    CWnd* w = FromHandlePermanent(h);
    if (w) rx::ui::win::FilterToolTipMessage(w, msg);
    if (w && w->PreTranslateMessage(msg)) return TRUE;
    if (h == stop) break;
    // Looked up again after PreTranslateMessage, which may have destroyed the window; the walk
    // then ends.
    WindowObj* o = Find(h);
    if (!o || !o->parent) break;  // stop at the top-level window
    h = o->parent;
  }
  return FALSE;
}

// FALSE from OnWndMsg means that nothing handled the message, and only then does the default
// procedure run.
LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (!OnWndMsg(msg, wParam, lParam, &r)) r = DefWindowProc(msg, wParam, lParam);
  return r;
}

// Goes to the procedure that subclassing replaced, for example a control's own, so the control
// keeps working under the framework.
LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, msg, wParam, lParam);
  return ::DefWindowProc(m_hWnd, msg, wParam, lParam);
}

// Repeats the message as it arrived. Changes a handler made to its own parameters do not show
// here.
LRESULT CWnd::Default() {
  return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam);
}

// Sorts a message by kind: commands and notifications have their own routes, owner-draw and color
// requests are offered to the control first, and the rest goes straight to the message map.
BOOL CWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT r = 0;
  if (msg == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *result = 1;
    return TRUE;
  }
  if (msg == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (!nm || !OnNotify(wParam, lParam, &r)) return FALSE;
    *result = r;
    return TRUE;
  }
  // Owner-draw requests go to the control's own object first, so that a
  // self-drawing control class (DrawItem, MeasureItem ...) answers them.
  if (msg == WM_DRAWITEM || msg == WM_MEASUREITEM || msg == WM_COMPAREITEM ||
      msg == WM_DELETEITEM) {
    // Without an attached object, or when that object declines, the request continues to this
    // window's own map below.
    if (HWND item = OwnerDrawItemWindow(m_hWnd, msg, lParam)) {
      if (CWnd* child = FromHandlePermanent(item); child && child != this &&
                                                     child->OnChildNotify(msg, wParam, lParam, &r)) {
        *result = r;
        return TRUE;
      }
    }
  }
  // Both forms are brought to one CTLCOLORINFO, so maps need a single WM_CTLCOLOR entry. The type
  // is the distance from WM_CTLCOLORMSGBOX: WM_CTLCOLOREDIT, one above it, gives 1, which is
  // CTLCOLOR_EDIT.
  if (IsCtlColor(msg) || msg == WM_CTLCOLOR) {
    CTLCOLORINFO info;
    if (msg == WM_CTLCOLOR) {
      if (!lParam) return FALSE;
      info = *reinterpret_cast<const CTLCOLORINFO*>(lParam);
    } else {
      info.hDC = reinterpret_cast<HDC>(wParam);
      info.hWnd = reinterpret_cast<HWND>(lParam);
      info.nCtlType = msg - WM_CTLCOLORMSGBOX;
    }
    // The control answers for itself first.
    if (CWnd* child = FromHandlePermanent(info.hWnd); child && child != this) {
      // A null brush counts as no answer, and the parent's handler is asked next.
      if (child->OnChildNotify(WM_CTLCOLOR, wParam, reinterpret_cast<LPARAM>(&info), &r) && r) {
        *result = r;
        return TRUE;
      }
    }
    const MessageMapEntry* e = nullptr;
    if (!FindEntry(GetMessageMap(), WM_CTLCOLOR, [](const MessageMapEntry&) { return true; }, &e))
      return FALSE;
    *result = e->thunk(this, WM_CTLCOLOR, wParam, reinterpret_cast<LPARAM>(&info), 0);
    return TRUE;
  }
  const MessageMapEntry* e = nullptr;
  if (!FindEntry(GetMessageMap(), msg, [](const MessageMapEntry&) { return true; }, &e))
    return FALSE;
  *result = e->thunk(this, msg, wParam, lParam, 0);
  return TRUE;
}

// A nonzero lParam is the control that sent the notification, and its object is asked first. With
// lParam 0 the command comes from a menu or an accelerator. What the control leaves is looked up
// through OnCmdMsg by id and code.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  HWND ctrl = reinterpret_cast<HWND>(lParam);
  int code = HIWORD(wParam);
  if (ctrl) {
    if (CWnd* child = FromHandlePermanent(ctrl); child && child != this) {
      LRESULT r = 0;
      if (child->OnChildNotify(WM_COMMAND, wParam, lParam, &r)) return TRUE;
    }
  } else {
    code = 0;  // menus and accelerators are plain commands
    // A command its update handler disables does nothing, however it came
    // (an accelerator does not look at the menu item).
    if (id != 0 && !rx::ui::win::IsCommandEnabled(this, id)) return TRUE;
  }
  LRESULT r = 0;
  return OnCmdMsg(id, code, wParam, lParam, &r);
}

// The sending control's object may answer first; otherwise this window's map is searched by code
// and id range. FALSE lets the default procedure have the notification.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* nm = reinterpret_cast<NMHDR*>(lParam);
  if (CWnd* child = FromHandlePermanent(nm->hwndFrom); child && child != this) {
    if (child->OnChildNotify(WM_NOTIFY, wParam, lParam, result)) return TRUE;
  }
  // The codes are negative numbers held unsigned, so the range test runs from 0xFFFFFDDB (-549) to
  // 0xFFFFFDF8 (-520). A code of -530 is 0xFFFFFDEE and lies inside.
  auto id = static_cast<UINT>(nm->idFrom);
  // A tooltip's requests (TTN_ codes -520 to -549) are found in the map by
  // the tooltip's own id, 0 for its popup; the tool stays in idFrom.
  if (nm->code <= static_cast<UINT>(-520) && nm->code >= static_cast<UINT>(-549))
    id = static_cast<UINT>(::GetDlgCtrlID(nm->hwndFrom));
  const MessageMapEntry* e = nullptr;
  if (!FindEntry(
          GetMessageMap(), WM_NOTIFY,
          [&](const MessageMapEntry& x) { return x.code == nm->code && id >= x.id && id <= x.lastId; },
          &e))
    return FALSE;
  *result = e->thunk(this, WM_NOTIFY, wParam, lParam, id);
  return TRUE;
}

// Runs on the control's object when its parent receives a message about it, and searches the
// control's map for reflected entries. TRUE means the parent need not handle the message.
BOOL CWnd::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const MessageMapEntry* e = nullptr;
  LRESULT r = 0;
  if (msg == WM_COMMAND) {
    const UINT code = HIWORD(wParam);
    // Has its own loop because the entry's code field also carries a flag: the low 16 bits are the
    // notification code, and bit 0x10000 marks a handler that may pass the message on.
    for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
      for (const MessageMapEntry* x = map->entries; x && x->thunk; ++x) {
        if (x->message != WM_REFLECT_BASE + WM_COMMAND || (x->code & 0xFFFF) != code) continue;
        r = x->thunk(this, WM_REFLECT_BASE + WM_COMMAND, wParam, lParam, LOWORD(wParam));
        // With the flag set, a handler result of 0 lets the parent see the command as well. The
        // search stops here all the same, so base class entries are not tried.
        if ((x->code & 0x10000) && !r) return FALSE;  // the parent handles it too
        if (result) *result = r;
        return TRUE;
      }
      if (!map->base) break;
    }
    return FALSE;
  }
  if (msg == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (!FindEntry(GetMessageMap(), WM_REFLECT_BASE + WM_NOTIFY,
                   [&](const MessageMapEntry& x) { return x.code == nm->code; }, &e))
      return FALSE;
    r = e->thunk(this, WM_REFLECT_BASE + WM_NOTIFY, wParam, lParam, 0);
    if (result) *result = r;
    return TRUE;
  }
  if (msg == WM_CTLCOLOR) {
    if (!FindEntry(GetMessageMap(), WM_REFLECT_CTLCOLOR,
                   [](const MessageMapEntry&) { return true; }, &e))
      return FALSE;
    r = e->thunk(this, WM_REFLECT_CTLCOLOR, wParam, lParam, 0);
    if (result) *result = r;
    // Handled only when the control supplied a brush; otherwise the parent chooses the colors.
    return r != 0;
  }
  return FALSE;
}

// The default answer: the arguments are packed into a CTLCOLORINFO again and passed to the
// system's default procedure, which supplies the brush.
HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT type) {
  CTLCOLORINFO info{wnd ? wnd->m_hWnd : nullptr, dc ? dc->m_hDC : nullptr, type};
  return reinterpret_cast<HBRUSH>(
      ::DefWindowProc(m_hWnd, WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&info)));
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(m_hWnd, msg, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessage(m_hWnd, msg, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT msg, WPARAM wParam, LPARAM lParam, BOOL deep) const {
  WindowObj* w = Find(m_hWnd);
  if (!w) return;
  // Works on a copy, because handlers may create or destroy children during the loop. A child
  // destroyed meanwhile fails the IsWindow test.
  const std::vector<HWND> kids = w->children;
  for (HWND c : kids) {
    if (!IsWindow(c)) continue;
    ::SendMessage(c, msg, wParam, lParam);
    if (deep) {
      // FromHandle makes a temporary wrapper where a child has no object, so the message also
      // reaches windows below plain controls. The test covers a child destroyed by the message
      // itself.
      if (CWnd* cw = FromHandle(c)) cw->SendMessageToDescendants(msg, wParam, lParam, TRUE);
    }
  }
}

// ---- Wrappers ----------------------------------------------------------------------------------

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }
// Returns the former parent; a null argument passes a null parent handle on.
CWnd* CWnd::SetParent(CWnd* parent) {
  return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr));
}
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
// Returns the previous id.
int CWnd::SetDlgCtrlID(int id) {
  return static_cast<int>(::SetWindowLongPtr(m_hWnd, GWLP_ID, id));
}
CWnd* CWnd::GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
BOOL CWnd::IsChild(const CWnd* wnd) const { return wnd && ::IsChild(m_hWnd, wnd->m_hWnd); }

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const {
  return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE));
}

namespace {
// Removes bits first and adds second, so a bit named in both ends up set: 0x3 without 0x1 and with
// 0x4 becomes 0x6. FALSE means an invalid window or no change, and then no SetWindowPos follows
// either. Callers pass flags such as SWP_FRAMECHANGED when the border has to be recalculated.
BOOL Modify(HWND h, int index, DWORD remove, DWORD add, UINT flags) {
  if (!IsWindow(h)) return FALSE;
  const auto old = static_cast<DWORD>(::GetWindowLongPtr(h, index));
  const DWORD next = (old & ~remove) | add;
  if (next == old) return FALSE;
  ::SetWindowLongPtr(h, index, static_cast<LONG_PTR>(next));
  if (flags)
    ::SetWindowPos(h, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}
}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  return Modify(m_hWnd, GWL_STYLE, remove, add, flags);
}
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  return Modify(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}
BOOL CWnd::ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
void CWnd::SetWindowText(const char* text) { ::SetWindowText(m_hWnd, text); }
void CWnd::GetWindowText(CString& text) const {
  const int n = ::GetWindowTextLength(m_hWnd);
  // One extra character for the terminator, which the final resize to the copied length removes
  // again.
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  const int got = ::GetWindowText(m_hWnd, buf.data(), n + 1);
  buf.resize(static_cast<size_t>(std::max(0, got)));
  text = CString(std::move(buf));
}
int CWnd::GetWindowText(char* buffer, int maxCount) const {
  return ::GetWindowText(m_hWnd, buffer, maxCount);
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
// A null font sends a null handle, which asks the control to use the system font.
void CWnd::SetFont(CFont* font, BOOL redraw) {
  ::SendMessage(m_hWnd, WM_SETFONT,
                reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}
CFont* CWnd::GetFont() const {
  auto f = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
  return f ? CFont::FromHandle(f) : nullptr;
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(const RECT* r, BOOL repaint) {
  if (r) ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
}
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // The pseudo handles (top, bottom, topmost) are passed as such.
  HWND after = reinterpret_cast<HWND>(const_cast<CWnd*>(insertAfter));
  // The values 0, 1, -1 and -2 are HWND_TOP, HWND_BOTTOM, HWND_TOPMOST and HWND_NOTOPMOST cast to
  // a pointer. They must not be dereferenced; any other value is a real CWnd.
  const auto v = reinterpret_cast<intptr_t>(insertAfter);
  if (!(v == 0 || v == 1 || v == -1 || v == -2)) after = insertAfter->m_hWnd;
  return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}
void CWnd::GetWindowRect(RECT* r) const { ::GetWindowRect(m_hWnd, r); }
void CWnd::GetClientRect(RECT* r) const { ::GetClientRect(m_hWnd, r); }
void CWnd::ClientToScreen(POINT* pt) const { ::ClientToScreen(m_hWnd, pt); }
// A RECT is laid out as two points, left-top and right-bottom, so both corners are converted in
// one call.
void CWnd::ClientToScreen(RECT* r) const {
  if (r) ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(r), 2);
}
void CWnd::ScreenToClient(POINT* pt) const { ::ScreenToClient(m_hWnd, pt); }
void CWnd::ScreenToClient(RECT* r) const {
  if (r) ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(r), 2);
}
void CWnd::MapWindowPoints(CWnd* to, POINT* pts, UINT count) const {
  ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, pts, count);
}
void CWnd::MapWindowPoints(CWnd* to, RECT* r) const {
  ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<POINT*>(r), 2);
}
int CWnd::SetWindowRgn(HRGN rgn, BOOL redraw) { return ::SetWindowRgn(m_hWnd, rgn, redraw); }
BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* wp) const {
  return ::GetWindowPlacement(m_hWnd, wp);
}
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* wp) {
  return ::SetWindowPlacement(m_hWnd, wp);
}
// A child is centered in its parent's client area, in client coordinates. Any other window is
// centered over its visible owner, or in the work area when there is none. An owner from 100 to
// 500 and a width of 200 give x = 300 - 100 = 200.
void CWnd::CenterWindow(CWnd* alternateOwner) {
  RECT me, ref;
  if (!::GetWindowRect(m_hWnd, &me)) return;
  HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetParent(m_hWnd);
  const bool child = GetStyle() & WS_CHILD;
  if (child && owner) {
    ::GetClientRect(owner, &ref);
  } else if (owner && ::IsWindowVisible(owner)) {
    ::GetWindowRect(owner, &ref);
  } else {
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &ref, 0);
  }
  const int w = me.right - me.left, h = me.bottom - me.top;
  int x = (ref.left + ref.right) / 2 - w / 2;
  int y = (ref.top + ref.bottom) / 2 - h / 2;
  // Keeps the window inside the work area. The maximum is applied last, so a window larger than
  // the area keeps its left and top edges, and with them the caption, in view.
  if (!child) {
    RECT wa;
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &wa, 0);
    x = std::max<int>(wa.left, std::min<int>(x, wa.right - w));
    y = std::max<int>(wa.top, std::min<int>(y, wa.bottom - h));
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
BOOL CWnd::SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags) {
  return ::SetLayeredWindowAttributes(m_hWnd, key, alpha, flags);
}

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(const RECT* r, BOOL erase) { ::InvalidateRect(m_hWnd, r, erase); }
void CWnd::InvalidateRgn(CRgn* rgn, BOOL erase) {
  ::InvalidateRgn(m_hWnd, rgn ? reinterpret_cast<HRGN>(rgn->m_hObject) : nullptr, erase);
}
void CWnd::ValidateRect(const RECT* r) { ::ValidateRect(m_hWnd, r); }

BOOL CWnd::SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw) {
  // TRUE says only that info was given; the scroll position the system call returns is not passed
  // on.
  if (!info) return FALSE;
  ::SetScrollInfo(m_hWnd, bar, info, redraw);
  return TRUE;
}
BOOL CWnd::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) {
  if (!info) return FALSE;
  // The mask argument replaces whatever fMask the caller had set.
  info->fMask = mask;
  return ::GetScrollInfo(m_hWnd, bar, info);
}
int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) { return ::SetScrollPos(m_hWnd, bar, pos, redraw); }
int CWnd::GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
  ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
}
void CWnd::GetScrollRange(int bar, int* minPos, int* maxPos) const { ::GetScrollRange(m_hWnd, bar, minPos, maxPos); }
void CWnd::ShowScrollBar(UINT bar, BOOL show) { ::ShowScrollBar(m_hWnd, static_cast<int>(bar), show); }
BOOL CWnd::EnableScrollBar(int bar, UINT arrows) { return ::EnableScrollBar(m_hWnd, static_cast<UINT>(bar), arrows); }
void CWnd::ScrollWindow(int dx, int dy, const RECT* scroll, const RECT* clip) {
  ::ScrollWindow(m_hWnd, dx, dy, scroll, clip);
}
int CWnd::ScrollWindowEx(int dx, int dy, const RECT* scroll, const RECT* clip, CRgn* update, RECT* updateRect,
                         UINT flags) {
  return ::ScrollWindowEx(m_hWnd, dx, dy, scroll, clip, update ? reinterpret_cast<HRGN>(update->m_hObject) : nullptr,
                          updateRect, flags);
}
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(const RECT* r, CRgn* rgn, UINT flags) {
  return ::RedrawWindow(m_hWnd, r, rgn ? reinterpret_cast<HRGN>(rgn->m_hObject) : nullptr, flags);
}
// The device context must go back through ReleaseDC; the same holds for GetWindowDC.
CDC* CWnd::GetDC() {
  HDC dc = ::GetDC(m_hWnd);
  return dc ? CDC::FromHandle(dc) : nullptr;
}
CDC* CWnd::GetWindowDC() {
  HDC dc = ::GetWindowDC(m_hWnd);
  return dc ? CDC::FromHandle(dc) : nullptr;
}
int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }

// Returns the window that had the capture before, or null if there was none.
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::WindowFromPoint(POINT pt) { return FromHandle(::WindowFromPoint(pt)); }
CWnd* CWnd::ChildWindowFromPoint(POINT pt) const {
  return FromHandle(::ChildWindowFromPoint(m_hWnd, pt));
}
void CWnd::DragAcceptFiles(BOOL accept) { ::DragAcceptFiles(m_hWnd, accept); }

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  return ::SetTimer(m_hWnd, id, elapseMs, proc);
}
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

// Blocks until the loop for this window ends, and returns the result the loop hands back.
int CWnd::RunModalLoop(DWORD) {
  m_inModalLoop = true;
  m_nModalResult = rx::ui::win::RunModalLoop(m_hWnd);
  m_inModalLoop = false;
  return m_nModalResult;
}

// Stores the result and tells the loop to end; RunModalLoop then returns to its caller.
void CWnd::EndModalLoop(int result) {
  m_nModalResult = result;
  rx::ui::win::EndModalLoop(m_hWnd, result);
}

// Asks the loop bookkeeping for this window and not m_inModalLoop.
BOOL CWnd::ContinueModal() { return rx::ui::win::IsInModalLoop(m_hWnd) ? TRUE : FALSE; }
