#pragma once
// Internal state of the window layer: the window objects, their host widgets
// and the shared tables. Only the layer's own sources and the test harness
// include this header (it pulls in Qt).
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/win/environment.h"
#include "platform/ui/win/scrollbar_internal.h"
#include "platform/ui/win/winapi.h"

namespace rx::ui::win {

struct WindowClass {
  std::string name;
  std::string menuName;
  WNDCLASS wc;
};

class HostWidget;

struct WindowObj {
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;  // children only
  HWND owner = nullptr;   // top-level windows only
  std::vector<HWND> children;  // front is the top of the z-order
  // Window rectangle: in the parent's client coordinates for a child, in
  // screen coordinates for a top-level window.
  QRect rect;
  QRect client;  // client rectangle in window coordinates
  std::string text;
  QImage surface;  // the window rectangle, RGB32
  QRegion update;  // window coordinates, inside the client rectangle
  bool erase = false;
  bool frameDirty = false;
  bool inPaint = false;
  bool eraseFailed = false;  // WM_ERASEBKGND of this cycle returned 0
  int validations = 0;       // BeginPaint / Validate* calls, to spot a WM_PAINT that never validates
  bool hasShape = false;
  QRegion shape;  // window coordinates
  DWORD layeredFlags = 0;
  COLORREF layeredKey = 0;
  BYTE layeredAlpha = 255;
  std::atomic<bool> destroying{false};  // read by other threads' PostMessage
  bool acceptFiles = false;
  int showState = SW_SHOWNORMAL;  // normal, minimized or maximized
  QRect normalRect;  // rectangle to restore to
  HostWidget* widget = nullptr;
  std::map<std::string, void*> props;
  void* framework = nullptr;  // the CWnd attached to the window, if any
  bool frameworkTemporary = false;
  int dcCount = 0;
  // Scroll bars by SB_HORZ, SB_VERT and SB_CTL: the frame's bars start at
  // 0-100, a scroll bar control's range is empty.
  ScrollModel scroll[3] = {ScrollModel{}, ScrollModel{}, ScrollModel{.min = 0, .max = 0}};
  HMENU menu = nullptr;  // the menu bar of a top-level window
  int menuHot = -1;      // the bar item whose popup is open
};

// Registry (UI thread unless noted).
WindowObj* Find(HWND hwnd);       // null for invalid handles
bool IsLiveHandle(HWND hwnd);     // any thread
// The same without a lock (any thread), for a post from a thread that may
// not wait: a window on its way out answers false from its destroy on.
bool IsLiveHandleNow(HWND hwnd);
std::vector<HWND>& TopLevels();   // front is the top of the z-order
HWND TopLevelOf(HWND hwnd);       // the root of the parent chain
QPoint ScreenOrigin(const WindowObj* w);  // window origin in screen coordinates
bool IsUiThread();
// False under the offscreen platform, which has no stacking or activation.
bool HasRealScreen();
// Children and top-level lists in z-order from the top, visible or not.
const std::vector<HWND>& SiblingList(const WindowObj* w);

// Message machinery.
LRESULT CallProc(WindowObj* w, UINT msg, WPARAM wParam, LPARAM lParam);
// Filter (application hook, then the window chain) and dispatch of one
// message taken from the queue or made from input.
void FilterAndDispatch(MSG& msg);
// Input from the host: one step of the loop (the pump, the idle phase).
void DispatchInput(MSG& msg);
// Before input from the host changes the key and button state: the
// messages posted until then run first, as the system reads them first.
void RunPostedBeforeInput();
void PrepareDispatcher();       // makes the dispatcher (UI thread, before any post)
void RequestPump();             // wake the dispatcher soon (any thread)
void ScheduleTimerWake();       // arm the real-time timer for the next due timer
bool NextTimerDue(DWORD* due);  // earliest due time of any timer
void RemoveTimersOf(HWND hwnd);
void ProcessAllPending();  // sent, posted, paint, timers; then one idle step
void SetCurrentMessage(const MSG& msg);
void EndModalLoopsOf(HWND hwnd);  // the window is being destroyed
// The character the input path recorded for a key-down, for TranslateMessage.
bool TakeTypedChar(const MSG& keyDown, UINT* ch);

// Painting.
bool NeedsPaint(const WindowObj* w);
void PaintWindowNow(WindowObj* w);  // WM_NCPAINT / WM_ERASEBKGND / WM_PAINT
// A control drawn on its parent's DC (CS_PARENTDC) under a parent that does
// not clip its children: its surface carries the parent's face under it.
bool ShowsParentFace(const WindowObj* w);
void EnsureSurface(WindowObj* w);
void DefaultNcPaint(WindowObj* w);
// The frame's scroll bars of a window, drawn with a DC on its whole window.
void PaintWindowScrollBars(WindowObj* w, HDC windowDc);
void SurfaceChanged(WindowObj* w);  // the host widget shows the new pixels
// A DC of a window destroyed while the DC was out is released: the window's
// surface, kept until then, may go.
void ReleaseBuriedDC(HWND hwnd);
void InvalidateWindowArea(WindowObj* w, const QRegion& windowCoords, bool erase, bool children);
HWND FindPaintTarget();  // first window (z-order, parents first) that needs painting

// Geometry.
void RecalcClient(WindowObj* w, bool existing);
// The host widget takes the window's place and the surface its size; a
// widget already there is left alone.
void SyncWidgetGeometry(WindowObj* w);
// While one lives, every child window made in `parent` goes below its
// siblings as it is made: the dialog builder makes a template's controls in
// tab order, the first on top, and a control made on top and moved down
// would be placed and stacked twice. The windows the controls make inside
// themselves are made as ever. UI thread.
class ChildrenMadeAtBottom {
 public:
  explicit ChildrenMadeAtBottom(HWND parent);
  ~ChildrenMadeAtBottom();
  ChildrenMadeAtBottom(const ChildrenMadeAtBottom&) = delete;
  ChildrenMadeAtBottom& operator=(const ChildrenMadeAtBottom&) = delete;

 private:
  HWND outer_;
};
void ApplyShapeToWidget(WindowObj* w);
int DefaultNcHitTest(WindowObj* w, QPoint screen);
QRect NonClientInsets(DWORD style, DWORD exStyle);  // left, top, right, bottom as a rect
// The row of the menu bar (window coordinates), below the caption; empty
// without a bar.
QRect MenuBarRect(const WindowObj* w);
bool IsMdiClient(HWND hwnd);
// The active MDI child of the frame's MDI client when it is maximised.
HWND MaximisedMdiChild(const WindowObj* w);
// The menu bar split into its items and, while an MDI child is maximised,
// that child's icon (left) and its minimise, restore and close buttons
// (right); window coordinates.
struct MenuBarParts {
  QRect bar, items, icon;
  QRect buttons[3];
  HWND child = nullptr;
};
MenuBarParts MenuBarLayout(const WindowObj* w);

// Input.
void OnWindowDestroyed(HWND hwnd);  // capture, focus, activation clean-up
void DeliverMouse(HostWidget* host, int type, QPoint global, int button, int buttons,
                  int modifiers, int wheelDelta, bool horizontal);
void DeliverKey(HostWidget* host, bool down, int qtKey, int modifiers, bool autoRepeat,
                const QString& text, quint32 nativeVirtualKey);
void DeliverDrop(HostWidget* host, const std::vector<std::string>& files, QPoint global);
int VirtualKeyFromQt(int qtKey);
// The Alt key's WM_SYSKEYUP after no other key or button went down while it
// was held (reading it clears it).
bool AltReleasedAlone(const MSG& keyUp);
// Keyboard use of the menu bar of `top`: item `index` is highlighted; with
// `open` its popup opens at once.
void EnterMenuBar(HWND top, int index, bool open);
int QtKeyFromVirtualKey(int vk);
void ActivateTopLevel(HWND top, WPARAM how);
// Moving or sizing a window by its frame, until the button is released.
void StartSystemTrack(HWND hwnd, LRESULT hit, QPoint screen);

// The host widget: shows the surface, forwards input to the layer.
class HostWidget : public QWidget {
 public:
  HostWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);
  HWND hwnd() const { return hwnd_; }
  void Detach() { hwnd_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  bool focusNextPrevChild(bool) override { return false; }

 private:
  HWND hwnd_;
};

// Hooks the framework classes install.
struct FrameworkHooks {
  // Called when CreateWindowEx has made the object, before the first message.
  std::function<void(HWND)> onCreate;
  // Called after WM_NCDESTROY, while the handle is still valid.
  std::function<void(HWND, void* framework, bool temporary)> onFinalDestroy;
  // The window chain of the message filter (PreTranslateMessage of each
  // window from the target up); TRUE consumes the message.
  std::function<BOOL(MSG*)> windowFilter;
  // Other programs: a broadcast also goes to them (send: waits for each);
  // a post to a window of another program is carried there (TRUE when
  // `hwnd` was such a window).
  std::function<void(UINT msg, WPARAM, LPARAM, bool send)> remoteBroadcast;
  std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> remotePost;
};
unsigned SendTimeoutMs();
// The name a registered message number was made from; empty for others.
std::string RegisteredMessageName(UINT msg);
FrameworkHooks& Hooks();

// Observers of every message a window procedure receives (test spies).
using MessageObserver = std::function<void(const MSG&)>;
int AddMessageObserver(MessageObserver observer);
void RemoveMessageObserver(int id);

}  // namespace rx::ui::win
