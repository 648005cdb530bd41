#pragma once
// The framework window class and its message maps. A CWnd keeps its window
// handle; FromHandle gives the CWnd attached to a handle, or a temporary one
// that lives as long as the window. Message maps are static per-class tables
// chained to the base class; handlers are typed member functions.
//
// No Qt here.
#include <type_traits>

#include "platform/ui/gdi/cstring.h"
#include "platform/ui/win/cmdtarget.h"
#include "platform/ui/gdi/geometry.h"
#include "platform/ui/win/scrollbar.h"
#include "platform/ui/win/winapi.h"

class CWnd;
class CDC;
class CFont;
class CRgn;
class CMenu;
struct TOOLINFO;

namespace rx::ui::win {

using CtlColorInfo = CTLCOLORINFO;

CDC* DcFromHandle(HDC dc);

namespace msgmap {
template <class C, class R, class... A>
C* ClassOf(R (C::*)(A...));
template <auto F>
using Class = std::remove_pointer_t<decltype(ClassOf(F))>;
template <auto F>
Class<F>* Self(CCmdTarget* w) {
  return static_cast<Class<F>*>(w);
}
CWnd* Wnd(HWND h);  // CWnd::FromHandle without the class definition here
inline CPoint Pt(LPARAM l) { return CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)); }

template <auto F>
LRESULT Void(CCmdTarget* w, UINT, WPARAM, LPARAM, UINT) {
  (Self<F>(w)->*F)();
  return 0;
}
template <auto F>
LRESULT Bool(CCmdTarget* w, UINT, WPARAM, LPARAM, UINT) {
  return (Self<F>(w)->*F)() ? 1 : 0;
}
template <auto F>
LRESULT Create(CCmdTarget* w, UINT, WPARAM, LPARAM l, UINT) {
  return (Self<F>(w)->*F)(reinterpret_cast<CREATESTRUCT*>(l));
}
template <auto F>
LRESULT Mouse(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  (Self<F>(w)->*F)(static_cast<UINT>(wp), Pt(l));
  return 0;
}
template <auto F>
LRESULT Wheel(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  return (Self<F>(w)->*F)(LOWORD(wp), static_cast<short>(HIWORD(wp)), Pt(l)) ? 1 : 0;
}
template <auto F>
LRESULT Key(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  (Self<F>(w)->*F)(static_cast<UINT>(wp), LOWORD(static_cast<uintptr_t>(l)),
                   HIWORD(static_cast<uintptr_t>(l)));
  return 0;
}
template <auto F>
LRESULT Timer(CCmdTarget* w, UINT, WPARAM wp, LPARAM, UINT) {
  (Self<F>(w)->*F)(static_cast<UINT_PTR>(wp));
  return 0;
}
template <auto F>
LRESULT Size(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  (Self<F>(w)->*F)(static_cast<UINT>(wp), GET_X_LPARAM(l), GET_Y_LPARAM(l));
  return 0;
}
template <auto F>
LRESULT Move(CCmdTarget* w, UINT, WPARAM, LPARAM l, UINT) {
  (Self<F>(w)->*F)(GET_X_LPARAM(l), GET_Y_LPARAM(l));
  return 0;
}
template <auto F>
LRESULT EraseBkgnd(CCmdTarget* w, UINT, WPARAM wp, LPARAM, UINT) {
  return (Self<F>(w)->*F)(DcFromHandle(reinterpret_cast<HDC>(wp))) ? 1 : 0;
}
template <auto F>
LRESULT CtlColor(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  auto* info = reinterpret_cast<const CtlColorInfo*>(l);
  (void)wp;
  return reinterpret_cast<LRESULT>(
      (Self<F>(w)->*F)(DcFromHandle(info->hDC), Wnd(info->hWnd), info->nCtlType));
}
template <auto F>
LRESULT CtlColorReflect(CCmdTarget* w, UINT, WPARAM, LPARAM l, UINT) {
  auto* info = reinterpret_cast<const CtlColorInfo*>(l);
  return reinterpret_cast<LRESULT>((Self<F>(w)->*F)(DcFromHandle(info->hDC), info->nCtlType));
}
template <auto F>
LRESULT WndArg(CCmdTarget* w, UINT, WPARAM wp, LPARAM, UINT) {
  (Self<F>(w)->*F)(Wnd(reinterpret_cast<HWND>(wp)));
  return 0;
}
template <auto F>
LRESULT WndArgL(CCmdTarget* w, UINT, WPARAM, LPARAM l, UINT) {
  (Self<F>(w)->*F)(Wnd(reinterpret_cast<HWND>(l)));
  return 0;
}
template <auto F>
LRESULT SetCursor(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  return (Self<F>(w)->*F)(Wnd(reinterpret_cast<HWND>(wp)),
                          static_cast<UINT>(static_cast<short>(LOWORD(static_cast<uintptr_t>(l)))),
                          HIWORD(static_cast<uintptr_t>(l)))
             ? 1
             : 0;
}
template <auto F>
LRESULT NcHitTest(CCmdTarget* w, UINT, WPARAM, LPARAM l, UINT) {
  return static_cast<LRESULT>((Self<F>(w)->*F)(Pt(l)));
}
template <auto F>
LRESULT NcCalcSize(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  (Self<F>(w)->*F)(wp ? TRUE : FALSE, reinterpret_cast<NCCALCSIZE_PARAMS*>(l));
  return 0;
}
template <auto F>
LRESULT NcMouse(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  (Self<F>(w)->*F)(static_cast<UINT>(wp), Pt(l));
  return 0;
}
template <auto F>
LRESULT ShowWindow(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  (Self<F>(w)->*F)(wp ? TRUE : FALSE, static_cast<UINT>(l));
  return 0;
}
template <auto F>
LRESULT BoolArg(CCmdTarget* w, UINT, WPARAM wp, LPARAM, UINT) {
  (Self<F>(w)->*F)(wp ? TRUE : FALSE);
  return 0;
}
template <auto F>
LRESULT BoolArgBool(CCmdTarget* w, UINT, WPARAM wp, LPARAM, UINT) {
  return (Self<F>(w)->*F)(wp ? TRUE : FALSE) ? 1 : 0;
}
template <auto F>
LRESULT Activate(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  (Self<F>(w)->*F)(LOWORD(wp), Wnd(reinterpret_cast<HWND>(l)), HIWORD(wp) ? TRUE : FALSE);
  return 0;
}
template <auto F>
LRESULT MouseActivate(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  return (Self<F>(w)->*F)(Wnd(reinterpret_cast<HWND>(wp)),
                          static_cast<UINT>(static_cast<short>(LOWORD(static_cast<uintptr_t>(l)))),
                          HIWORD(static_cast<uintptr_t>(l)));
}
template <auto F, class P>
LRESULT Pointer(CCmdTarget* w, UINT, WPARAM, LPARAM l, UINT) {
  (Self<F>(w)->*F)(reinterpret_cast<P*>(l));
  return 0;
}
template <auto F>
LRESULT StyleChanged(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  (Self<F>(w)->*F)(static_cast<int>(wp), reinterpret_cast<STYLESTRUCT*>(l));
  return 0;
}
template <auto F>
LRESULT Sizing(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  (Self<F>(w)->*F)(static_cast<UINT>(wp), reinterpret_cast<RECT*>(l));
  return 0;
}
template <class C, class R, class A1, class A2, class P>
P ThirdArg(R (C::*)(A1, A2, P));
template <auto F>
LRESULT Scroll(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  using Bar = decltype(ThirdArg(F));  // CWnd* or a scroll-bar class
  (Self<F>(w)->*F)(LOWORD(wp), static_cast<UINT>(static_cast<short>(HIWORD(wp))),
                   static_cast<Bar>(Wnd(reinterpret_cast<HWND>(l))));
  return 0;
}
template <auto F>
LRESULT SysCommand(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  (Self<F>(w)->*F)(static_cast<UINT>(wp), l);
  return 0;
}
template <auto F>
LRESULT ContextMenu(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  (Self<F>(w)->*F)(Wnd(reinterpret_cast<HWND>(wp)), Pt(l));
  return 0;
}
template <auto F>
LRESULT DropFiles(CCmdTarget* w, UINT, WPARAM wp, LPARAM, UINT) {
  (Self<F>(w)->*F)(reinterpret_cast<HDROP>(wp));
  return 0;
}
template <auto F>
LRESULT UintRet(CCmdTarget* w, UINT, WPARAM, LPARAM, UINT) {
  return static_cast<LRESULT>((Self<F>(w)->*F)());
}
template <auto F>
LRESULT Message(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  return (Self<F>(w)->*F)(wp, l);
}
template <auto F>
LRESULT CommandRange(CCmdTarget* w, UINT, WPARAM, LPARAM, UINT id) {
  (Self<F>(w)->*F)(id);
  return 0;
}
template <auto F>
LRESULT CommandEx(CCmdTarget* w, UINT, WPARAM, LPARAM, UINT id) {
  return (Self<F>(w)->*F)(id) ? 1 : 0;
}
template <auto F>
LRESULT Notify(CCmdTarget* w, UINT, WPARAM, LPARAM l, UINT) {
  LRESULT result = 0;
  (Self<F>(w)->*F)(reinterpret_cast<NMHDR*>(l), &result);
  return result;
}
template <auto F>
LRESULT NotifyRange(CCmdTarget* w, UINT, WPARAM, LPARAM l, UINT id) {
  LRESULT result = 0;
  (Self<F>(w)->*F)(id, reinterpret_cast<NMHDR*>(l), &result);
  return result;
}
}  // namespace msgmap
}  // namespace rx::ui::win

// ---- Message map macros ---------------------------------------------------------------
#define RX_MM(msg, kind, fn) {msg, 0, 0, 0, &::rx::ui::win::msgmap::kind<&ThisClass::fn>},
#define ON_WM_CREATE() RX_MM(WM_CREATE, Create, OnCreate)
#define ON_WM_DESTROY() RX_MM(WM_DESTROY, Void, OnDestroy)
#define ON_WM_NCDESTROY() RX_MM(WM_NCDESTROY, Void, OnNcDestroy)
#define ON_WM_PAINT() RX_MM(WM_PAINT, Void, OnPaint)
#define ON_WM_NCPAINT() RX_MM(WM_NCPAINT, Void, OnNcPaint)
#define ON_WM_ERASEBKGND() RX_MM(WM_ERASEBKGND, EraseBkgnd, OnEraseBkgnd)
#define ON_WM_CLOSE() RX_MM(WM_CLOSE, Void, OnClose)
#define ON_WM_SIZE() RX_MM(WM_SIZE, Size, OnSize)
#define ON_WM_MOVE() RX_MM(WM_MOVE, Move, OnMove)
#define ON_WM_TIMER() RX_MM(WM_TIMER, Timer, OnTimer)
#define ON_WM_MOUSEMOVE() RX_MM(WM_MOUSEMOVE, Mouse, OnMouseMove)
#define ON_WM_LBUTTONDOWN() RX_MM(WM_LBUTTONDOWN, Mouse, OnLButtonDown)
#define ON_WM_LBUTTONUP() RX_MM(WM_LBUTTONUP, Mouse, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() RX_MM(WM_LBUTTONDBLCLK, Mouse, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() RX_MM(WM_RBUTTONDOWN, Mouse, OnRButtonDown)
#define ON_WM_RBUTTONUP() RX_MM(WM_RBUTTONUP, Mouse, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() RX_MM(WM_RBUTTONDBLCLK, Mouse, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() RX_MM(WM_MBUTTONDOWN, Mouse, OnMButtonDown)
#define ON_WM_MBUTTONUP() RX_MM(WM_MBUTTONUP, Mouse, OnMButtonUp)
#define ON_WM_MOUSEWHEEL() RX_MM(WM_MOUSEWHEEL, Wheel, OnMouseWheel)
#define ON_WM_KEYDOWN() RX_MM(WM_KEYDOWN, Key, OnKeyDown)
#define ON_WM_KEYUP() RX_MM(WM_KEYUP, Key, OnKeyUp)
#define ON_WM_SYSKEYDOWN() RX_MM(WM_SYSKEYDOWN, Key, OnSysKeyDown)
#define ON_WM_SYSKEYUP() RX_MM(WM_SYSKEYUP, Key, OnSysKeyUp)
#define ON_WM_CHAR() RX_MM(WM_CHAR, Key, OnChar)
#define ON_WM_SETFOCUS() RX_MM(WM_SETFOCUS, WndArg, OnSetFocus)
#define ON_WM_KILLFOCUS() RX_MM(WM_KILLFOCUS, WndArg, OnKillFocus)
#define ON_WM_CAPTURECHANGED() RX_MM(WM_CAPTURECHANGED, WndArgL, OnCaptureChanged)
#define ON_WM_SETCURSOR() RX_MM(WM_SETCURSOR, SetCursor, OnSetCursor)
#define ON_WM_NCHITTEST() RX_MM(WM_NCHITTEST, NcHitTest, OnNcHitTest)
#define ON_WM_NCCALCSIZE() RX_MM(WM_NCCALCSIZE, NcCalcSize, OnNcCalcSize)
#define ON_WM_NCLBUTTONDOWN() RX_MM(WM_NCLBUTTONDOWN, NcMouse, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() RX_MM(WM_NCLBUTTONUP, NcMouse, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() RX_MM(WM_NCLBUTTONDBLCLK, NcMouse, OnNcLButtonDblClk)
#define ON_WM_NCMOUSEMOVE() RX_MM(WM_NCMOUSEMOVE, NcMouse, OnNcMouseMove)
#define ON_WM_NCRBUTTONDOWN() RX_MM(WM_NCRBUTTONDOWN, NcMouse, OnNcRButtonDown)
#define ON_WM_NCACTIVATE() RX_MM(WM_NCACTIVATE, BoolArgBool, OnNcActivate)
#define ON_WM_SHOWWINDOW() RX_MM(WM_SHOWWINDOW, ShowWindow, OnShowWindow)
#define ON_WM_ENABLE() RX_MM(WM_ENABLE, BoolArg, OnEnable)
#define ON_WM_ACTIVATE() RX_MM(WM_ACTIVATE, Activate, OnActivate)
#define ON_WM_MOUSEACTIVATE() RX_MM(WM_MOUSEACTIVATE, MouseActivate, OnMouseActivate)
#define ON_WM_GETMINMAXINFO() \
  {WM_GETMINMAXINFO, 0, 0, 0, &::rx::ui::win::msgmap::Pointer<&ThisClass::OnGetMinMaxInfo, MINMAXINFO>},
#define ON_WM_WINDOWPOSCHANGING() \
  {WM_WINDOWPOSCHANGING, 0, 0, 0, &::rx::ui::win::msgmap::Pointer<&ThisClass::OnWindowPosChanging, WINDOWPOS>},
#define ON_WM_WINDOWPOSCHANGED() \
  {WM_WINDOWPOSCHANGED, 0, 0, 0, &::rx::ui::win::msgmap::Pointer<&ThisClass::OnWindowPosChanged, WINDOWPOS>},
#define ON_WM_STYLECHANGED() RX_MM(WM_STYLECHANGED, StyleChanged, OnStyleChanged)
#define ON_WM_SIZING() RX_MM(WM_SIZING, Sizing, OnSizing)
#define ON_WM_ENTERSIZEMOVE() RX_MM(WM_ENTERSIZEMOVE, Void, OnEnterSizeMove)
#define ON_WM_EXITSIZEMOVE() RX_MM(WM_EXITSIZEMOVE, Void, OnExitSizeMove)
#define ON_WM_HSCROLL() RX_MM(WM_HSCROLL, Scroll, OnHScroll)
#define ON_WM_VSCROLL() RX_MM(WM_VSCROLL, Scroll, OnVScroll)
#define ON_WM_SYSCOMMAND() RX_MM(WM_SYSCOMMAND, SysCommand, OnSysCommand)
#define ON_WM_CONTEXTMENU() RX_MM(WM_CONTEXTMENU, ContextMenu, OnContextMenu)
#define ON_WM_DROPFILES() RX_MM(WM_DROPFILES, DropFiles, OnDropFiles)
#define ON_WM_GETDLGCODE() RX_MM(WM_GETDLGCODE, UintRet, OnGetDlgCode)
#define ON_WM_CANCELMODE() RX_MM(WM_CANCELMODE, Void, OnCancelMode)
// The parent's colour answer for its children (all WM_CTLCOLOR* kinds; a
// WM_CTLCOLOR message itself carries a CTLCOLORINFO* in lParam).
#define ON_WM_CTLCOLOR() RX_MM(WM_CTLCOLOR, CtlColor, OnCtlColor)
// The control's own colour answer, reflected from its parent.
#define ON_WM_CTLCOLOR_REFLECT() RX_MM(WM_REFLECT_CTLCOLOR, CtlColorReflect, CtlColor)
#define ON_MESSAGE(msg, fn) {static_cast<UINT>(msg), 0, 0, 0, &::rx::ui::win::msgmap::Message<&ThisClass::fn>},
// `msgVar` is a UINT variable holding a RegisterWindowMessage number; it is
// read when the map is first used.
#define ON_REGISTERED_MESSAGE(msgVar, fn) {msgVar, 0, 0, 0, &::rx::ui::win::msgmap::Message<&ThisClass::fn>},
#define ON_COMMAND(id, fn) \
  {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), &::rx::ui::win::msgmap::Void<&ThisClass::fn>},
#define ON_COMMAND_EX(id, fn) \
  {WM_COMMAND, 0x10000, static_cast<UINT>(id), static_cast<UINT>(id), &::rx::ui::win::msgmap::CommandEx<&ThisClass::fn>},
#define ON_COMMAND_EX_RANGE(id, idLast, fn)                                       \
  {WM_COMMAND, 0x10000, static_cast<UINT>(id), static_cast<UINT>(idLast),        \
   &::rx::ui::win::msgmap::CommandEx<&ThisClass::fn>},
#define ON_COMMAND_RANGE(id, idLast, fn)                                          \
  {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(idLast),              \
   &::rx::ui::win::msgmap::CommandRange<&ThisClass::fn>},
#define ON_CONTROL(code, id, fn) \
  {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), &::rx::ui::win::msgmap::Void<&ThisClass::fn>},
#define ON_CONTROL_RANGE(code, id, idLast, fn)                                              \
  {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(idLast),  \
   &::rx::ui::win::msgmap::CommandRange<&ThisClass::fn>},
#define ON_NOTIFY(code, id, fn) \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), &::rx::ui::win::msgmap::Notify<&ThisClass::fn>},
#define ON_NOTIFY_RANGE(code, id, idLast, fn)                                              \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(idLast),  \
   &::rx::ui::win::msgmap::NotifyRange<&ThisClass::fn>},
#define ON_CONTROL_REFLECT(code, fn) \
  {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0, &::rx::ui::win::msgmap::Void<&ThisClass::fn>},
#define ON_CONTROL_REFLECT_EX(code, fn) \
  {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code) | 0x10000u, 0, 0, &::rx::ui::win::msgmap::Bool<&ThisClass::fn>},
#define ON_NOTIFY_REFLECT(code, fn) \
  {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0, &::rx::ui::win::msgmap::Notify<&ThisClass::fn>},

// ---- The window class ---------------------------------------------------------------------

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)

 public:
  CWnd();
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }                       // NOLINT

  // The CWnd attached to the window, else a temporary one (kept until the
  // window is destroyed). Null for a null or stale handle.
  static CWnd* FromHandle(HWND hwnd);
  static CWnd* FromHandlePermanent(HWND hwnd);
  BOOL Attach(HWND hwnd);
  HWND Detach();
  // Routes the window's messages through this object's message map; the old
  // procedure becomes the default one.
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  // Creation. A null class name uses the layer's plain class.
  virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                      CWnd* parent, UINT id, void* param = nullptr);
  BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
  BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x,
                int y, int width, int height, HWND parent, HMENU idOrMenu, void* param = nullptr);
  virtual BOOL DestroyWindow();
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual void PostNcDestroy();

  // Message processing.
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // A notification of this control, reflected from its parent.
  virtual BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  LRESULT Default();  // the default procedure for the current message
  static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);

  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void SendMessageToDescendants(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0,
                                BOOL deep = TRUE) const;

  // Tree.
  CWnd* GetParent() const;
  CWnd* GetOwner() const;
  CWnd* GetTopLevelParent() const;
  CWnd* SetParent(CWnd* parent);
  CWnd* GetDlgItem(int id) const;
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int id);
  CWnd* GetWindow(UINT cmd) const;
  BOOL IsChild(const CWnd* wnd) const;

  // State.
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ShowWindow(int cmd);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  void SetWindowText(const char* text);
  void GetWindowText(CString& text) const;
  int GetWindowText(char* buffer, int maxCount) const;
  int GetWindowTextLength() const;
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  // The menu bar of a top-level window (defined with CMenu).
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* menu);
  void DrawMenuBar();

  // Geometry.
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  void GetWindowRect(RECT* rect) const;
  void GetClientRect(RECT* rect) const;
  void ClientToScreen(POINT* pt) const;
  void ClientToScreen(RECT* rect) const;
  void ScreenToClient(POINT* pt) const;
  void ScreenToClient(RECT* rect) const;
  void MapWindowPoints(CWnd* to, POINT* pts, UINT count) const;
  void MapWindowPoints(CWnd* to, RECT* rect) const;
  int SetWindowRgn(HRGN rgn, BOOL redraw);
  BOOL GetWindowPlacement(WINDOWPLACEMENT* wp) const;
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* wp);
  void CenterWindow(CWnd* alternateOwner = nullptr);
  BOOL SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags);

  // Painting.
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
  void InvalidateRgn(CRgn* rgn, BOOL erase = TRUE);
  void ValidateRect(const RECT* rect);
  void UpdateWindow();
  BOOL RedrawWindow(const RECT* rect = nullptr, CRgn* rgn = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);

  // The frame's scroll bars (SB_HORZ, SB_VERT) and scrolling the client area.
  BOOL SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw = TRUE);
  BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = SIF_ALL);
  int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
  int GetScrollPos(int bar) const;
  void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
  void GetScrollRange(int bar, int* minPos, int* maxPos) const;
  void ShowScrollBar(UINT bar, BOOL show = TRUE);
  BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH);
  void ScrollWindow(int dx, int dy, const RECT* scroll = nullptr, const RECT* clip = nullptr);
  int ScrollWindowEx(int dx, int dy, const RECT* scroll, const RECT* clip, CRgn* update, RECT* updateRect,
                     UINT flags);

  // Input.
  CWnd* SetCapture();
  static CWnd* GetCapture();
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* SetActiveWindow();
  static CWnd* GetActiveWindow();
  static CWnd* WindowFromPoint(POINT pt);
  CWnd* ChildWindowFromPoint(POINT pt) const;
  void DragAcceptFiles(BOOL accept = TRUE);

  // Timers.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr);
  BOOL KillTimer(UINT_PTR id);

  // Tooltips for the child windows: mouse messages on their way to this
  // window or its children show a tip for the tool OnToolHitTest finds,
  // whose text the window gives in answer to TTN_NEEDTEXT (routed with id 0,
  // the tool's window in idFrom).
  BOOL EnableToolTips(BOOL enable = TRUE);
  // The tool under a client point: by default a visible child with a
  // control id (the id is returned; -1 for none), as a whole-window tool
  // whose text is asked for.
  virtual intptr_t OnToolHitTest(CPoint point, TOOLINFO* ti) const;

  // Modal loops.
  virtual int RunModalLoop(DWORD flags = 0);
  virtual void EndModalLoop(int result);
  virtual BOOL ContinueModal();

 protected:
  static const rx::ui::win::MessageMap* GetThisMessageMap();
  const rx::ui::win::MessageMap* GetMessageMap() const override;

  // Default handlers: each runs the default procedure for the current message.
  int OnCreate(CREATESTRUCT*) { return static_cast<int>(Default()); }
  void OnDestroy() { Default(); }
  void OnNcDestroy();
  void OnPaint() { Default(); }
  void OnNcPaint() { Default(); }
  BOOL OnEraseBkgnd(CDC*) { return Default() ? TRUE : FALSE; }
  void OnClose() { Default(); }
  void OnSize(UINT, int, int) { Default(); }
  void OnMove(int, int) { Default(); }
  void OnTimer(UINT_PTR) { Default(); }
  void OnMouseMove(UINT, CPoint) { Default(); }
  void OnLButtonDown(UINT, CPoint) { Default(); }
  void OnLButtonUp(UINT, CPoint) { Default(); }
  void OnLButtonDblClk(UINT, CPoint) { Default(); }
  void OnRButtonDown(UINT, CPoint) { Default(); }
  void OnRButtonUp(UINT, CPoint) { Default(); }
  void OnRButtonDblClk(UINT, CPoint) { Default(); }
  void OnMButtonDown(UINT, CPoint) { Default(); }
  void OnMButtonUp(UINT, CPoint) { Default(); }
  BOOL OnMouseWheel(UINT, short, CPoint) { return Default() ? TRUE : FALSE; }
  void OnKeyDown(UINT, UINT, UINT) { Default(); }
  void OnKeyUp(UINT, UINT, UINT) { Default(); }
  void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
  void OnSysKeyUp(UINT, UINT, UINT) { Default(); }
  void OnChar(UINT, UINT, UINT) { Default(); }
  void OnSetFocus(CWnd*) { Default(); }
  void OnKillFocus(CWnd*) { Default(); }
  void OnCaptureChanged(CWnd*) { Default(); }
  BOOL OnSetCursor(CWnd*, UINT, UINT) { return Default() ? TRUE : FALSE; }
  LRESULT OnNcHitTest(CPoint) { return Default(); }
  void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
  void OnNcLButtonDown(UINT, CPoint) { Default(); }
  void OnNcLButtonUp(UINT, CPoint) { Default(); }
  void OnNcLButtonDblClk(UINT, CPoint) { Default(); }
  void OnNcMouseMove(UINT, CPoint) { Default(); }
  void OnNcRButtonDown(UINT, CPoint) { Default(); }
  BOOL OnNcActivate(BOOL) { return Default() ? TRUE : FALSE; }
  void OnShowWindow(BOOL, UINT) { Default(); }
  void OnEnable(BOOL) { Default(); }
  void OnActivate(UINT, CWnd*, BOOL) { Default(); }
  int OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
  void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
  void OnWindowPosChanging(WINDOWPOS*) { Default(); }
  void OnWindowPosChanged(WINDOWPOS*) { Default(); }
  void OnStyleChanged(int, STYLESTRUCT*) { Default(); }
  void OnSizing(UINT, RECT*) { Default(); }
  void OnEnterSizeMove() { Default(); }
  void OnExitSizeMove() { Default(); }
  void OnHScroll(UINT, UINT, CWnd*) { Default(); }
  void OnVScroll(UINT, UINT, CWnd*) { Default(); }
  void OnSysCommand(UINT, LPARAM) { Default(); }
  void OnContextMenu(CWnd*, CPoint) { Default(); }
  void OnDropFiles(HDROP) { Default(); }
  UINT OnGetDlgCode() { return static_cast<UINT>(Default()); }
  void OnCancelMode() { Default(); }
  HBRUSH OnCtlColor(CDC*, CWnd*, UINT);

  WNDPROC m_pfnSuper = nullptr;  // the procedure this object replaced
  int m_nModalResult = -1;
  bool m_inModalLoop = false;

 private:
  friend struct CWndAccess;
};

// The message being processed by the framework on this thread.
const MSG* AfxGetCurrentMessage();
