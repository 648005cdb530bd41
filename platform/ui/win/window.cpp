// Window objects: the handle table, classes, creation and destruction, the
// window tree, styles, geometry, shapes and layered attributes.
#include <QApplication>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/ui/gdi/surface.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/menu/menubar.h"
#include "platform/ui/win/window_internal.h"

namespace rx::ui::win {
namespace {

// Handles are (generation << 16) | (slot + kSlotBase): never null, never one
// of the small pseudo handles, and stale as soon as the slot is reused.
constexpr uintptr_t kSlotBase = 0x10;
// The low word runs from 0x10 for slot 0 to 0xFFFE for the last slot, so a slot number always fits
// in 16 bits.
constexpr size_t kMaxSlots = 0xFFFF - kSlotBase;

// A slot outlives its windows. The generation stays behind when obj leaves and tells an old handle
// from a new one; it starts at 1, so the high word of a handle is never 0.
struct Slot {
  uint32_t generation = 1;
  std::unique_ptr<WindowObj> obj;
};

// The UI thread takes it to change a slot; its own reads go without.
std::mutex g_tableMutex;  // guards slot validity for other threads
// Each slot's handle while its window lives and is not being destroyed, 0
// otherwise: what the other threads' posts ask without the table lock.
std::array<std::atomic<uint32_t>, kMaxSlots> g_liveHandles{};
// Indexed by slot number. Growing it moves the unique_ptrs but not the windows, so a WindowObj*
// stays good while its window lives.
std::vector<Slot> g_slots;
std::vector<size_t> g_freeSlots;
// Ordered from the top of the z-order down: topmost windows first, then the rest. The children
// list of a window runs the same way.
std::vector<HWND> g_topLevels;
HWND g_childrenAtBottom = nullptr;  // the parent of the innermost ChildrenMadeAtBottom
// Keyed by the lower-case name. Each window holds its own reference, so unregistering a class
// leaves existing windows with theirs.
std::map<std::string, std::shared_ptr<WindowClass>> g_classes;
// Windows destroyed while one of their DCs was still out: the DC draws into
// the surface, so the object stays until the last DC is released.
std::map<HWND, std::unique_ptr<WindowObj>> g_buried;

// Null gives an empty string. The cast to unsigned char is needed because tolower is undefined for
// negative char values.
std::string Lower(const char* s) {
  std::string out = s ? s : "";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Splits a handle into slot and generation and checks only its form, not whether such a slot
// exists: 0x00020013 gives slot 3, generation 2. Values above 32 bits are refused, which covers
// small negative numbers cast to a 64-bit handle. The outputs are set only on success.
bool Decode(HWND hwnd, size_t* slot, uint32_t* gen) {
  auto v = reinterpret_cast<uintptr_t>(hwnd);
  if (v < kSlotBase || v > 0xFFFFFFFFu) return false;
  uintptr_t low = v & 0xFFFF;
  if (low < kSlotBase) return false;
  *slot = low - kSlotBase;
  *gen = static_cast<uint32_t>(v >> 16);
  return true;
}

// The inverse of Decode: slot 3 with generation 2 becomes 0x00020013. The mask keeps the top bit
// of the 32-bit value clear, and FreeSlot keeps generations within the same range so nothing is
// cut off.
HWND Encode(size_t slot, uint32_t gen) {
  return reinterpret_cast<HWND>((static_cast<uintptr_t>(gen & 0x7FFF) << 16) | (slot + kSlotBase));
}

std::shared_ptr<WindowClass> FindClass(const char* name) {
  auto it = g_classes.find(Lower(name));
  return it == g_classes.end() ? nullptr : it->second;
}

LRESULT PlainWndProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// Called before class look-ups that must find the built-in class. It asks for the lower-case key
// because that is how RegisterClass stores names.
void EnsureDefaultClasses() {
  if (g_classes.count("rxwnd")) return;
  WNDCLASS wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &PlainWndProc;
  // A system colour index plus one may stand in for a brush handle; the one keeps colour 0 from
  // looking like a null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
  wc.lpszClassName = "RxWnd";
  RegisterClass(&wc);
}

// The window has no frame from the platform, since borders and caption are part of the window's
// own rectangle (NonClientInsets). Popups and tool windows both become Qt::Tool; topmost and
// no-activate are added independently.
Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle) {
  Qt::WindowFlags f = Qt::FramelessWindowHint;
  f |= (exStyle & WS_EX_TOOLWINDOW) || (style & WS_POPUP) ? Qt::Tool : Qt::Window;
  if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
  if (exStyle & WS_EX_NOACTIVATE) f |= Qt::WindowDoesNotAcceptFocus;
  return f;
}

// Does nothing when the handle is not in the list, so callers need not check first.
void RemoveFromList(std::vector<HWND>& list, HWND h) {
  list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

// Inserts a top-level window at the top of its band (topmost ones first).
void InsertTopLevel(HWND h, bool topmost) {
  // The window is taken out first, so the same call serves new windows and ones that are already
  // listed.
  auto& list = g_topLevels;
  RemoveFromList(list, h);
  if (topmost) {
    list.insert(list.begin(), h);
    return;
  }
  // The first window that is not topmost marks the start of the lower band; a handle that no
  // longer resolves counts as one too. With topmost T1, T2 and normal A, B, inserting C gives T1,
  // T2, C, A, B.
  auto it = std::find_if(list.begin(), list.end(), [](HWND o) {
    WindowObj* w = Find(o);
    return !w || !(w->exStyle & WS_EX_TOPMOST);
  });
  list.insert(it, h);
}

void DestroyRecursive(WindowObj* w);

// Loses nothing for handles made by Encode, which fit in 31 bits.
uint32_t HandleBits(HWND h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }

// From here on IsLiveHandle and IsLiveHandleNow say no, while Find still returns the object: the
// destroy messages and their handlers need it until FreeSlot.
void MarkDestroying(WindowObj* w) {
  w->destroying = true;
  size_t slot;
  uint32_t gen;
  if (Decode(w->hwnd, &slot, &gen)) g_liveHandles[slot].store(0, std::memory_order_release);
}

// The last step of a window's life. The handle is withdrawn and the slot recycled under the lock;
// the widget is dealt with afterwards, when the handle no longer resolves.
void FreeSlot(HWND h) {
  size_t slot;
  uint32_t gen;
  if (!Decode(h, &slot, &gen)) return;
  g_liveHandles[slot].store(0, std::memory_order_release);
  // Declared outside the locked block, so the window object is destroyed after the mutex has been
  // released.
  std::unique_ptr<WindowObj> dead;
  {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    dead = std::move(g_slots[slot].obj);
    // Advances through 1 to 0x7FFF and wraps without touching 0: 1 becomes 2, and 0x7FFF becomes 0
    // + 1 = 1. This is what makes every copy of the old handle stale.
    g_slots[slot].generation = (g_slots[slot].generation % 0x7FFF) + 1;
    g_freeSlots.push_back(slot);
  }
  if (dead && dead->widget) {
    dead->widget->Detach();
    // A child whose parent goes too disappears with the parent's widget;
    // hiding each child on its own would only repeat the toolkit's work.
    const WindowObj* parent = Find(dead->parent);
    if (parent == nullptr || !parent->destroying) dead->widget->hide();
    // Deletion waits for the event loop, because the window may be dying inside one of this
    // widget's own event handlers.
    dead->widget->deleteLater();
    dead->widget = nullptr;
  }
  // Stored under the old handle, by which ReleaseBuriedDC finds it. Without open DCs the object
  // ends with this function.
  if (dead && dead->dcCount > 0) g_buried[h] = std::move(dead);
}

}  // namespace

// ---- Registry ---------------------------------------------------------------------

void ReleaseBuriedDC(HWND hwnd) {
  // Counts down the DCs of a window that is already destroyed and drops the object with the last
  // one. Handles that are not buried are ignored.
  auto it = g_buried.find(hwnd);
  if (it == g_buried.end()) return;
  if (--it->second->dcCount <= 0) g_buried.erase(it);
}

// Built on first use. Entries may be empty, so test each one before calling it.
FrameworkHooks& Hooks() {
  static FrameworkHooks hooks;
  return hooks;
}

// Turns a handle into its window, or null when the handle is malformed, stale or never issued.
// Windows being destroyed are still found. The pointer lasts only until the window is freed, and
// any message handler can do that: after SendMessage, or a call that sends messages, look the
// handle up again before using the window.
WindowObj* Find(HWND hwnd) {
  size_t slot;
  uint32_t gen;
  if (!Decode(hwnd, &slot, &gen)) return nullptr;
  // The generation test rejects reused slots: once the window 0x00010010 is freed, slot 0 holds
  // generation 2 and the old handle with generation 1 finds nothing.
  const auto look = [&]() -> WindowObj* {
    if (slot >= g_slots.size() || g_slots[slot].generation != gen) return nullptr;
    return g_slots[slot].obj.get();
  };
  // Only the UI thread changes the table, so its own reads need no lock;
  // every message and call looks its window up here.
  if (IsUiThread()) return look();
  std::lock_guard<std::mutex> lock(g_tableMutex);
  return look();
}

// Stricter than Find and IsWindow: it turns false as soon as destruction begins, not when the
// object is freed.
bool IsLiveHandle(HWND hwnd) {
  // Checked under the table lock: another thread may ask while the UI thread
  // frees the window.
  size_t slot;
  uint32_t gen;
  if (!Decode(hwnd, &slot, &gen)) return false;
  std::lock_guard<std::mutex> lock(g_tableMutex);
  if (slot >= g_slots.size() || g_slots[slot].generation != gen || !g_slots[slot].obj) return false;
  return !g_slots[slot].obj->destroying;
}

// Answers without the lock. Comparing the whole handle checks generation and liveness in one load,
// since a dead slot holds 0. The bound is needed because a low word of 0xFFFF decodes to slot
// kMaxSlots, one past the end of the array.
bool IsLiveHandleNow(HWND hwnd) {
  size_t slot;
  uint32_t gen;
  if (!Decode(hwnd, &slot, &gen) || slot >= kMaxSlots) return false;
  return g_liveHandles[slot].load(std::memory_order_acquire) == HandleBits(hwnd);
}

std::vector<HWND>& TopLevels() { return g_topLevels; }

// Returns a reference into the parent or the global list, so it must not be held across anything
// that creates, destroys or restacks windows.
const std::vector<HWND>& SiblingList(const WindowObj* w) {
  if (WindowObj* p = Find(w->parent)) return p->children;
  return g_topLevels;
}

HWND TopLevelOf(HWND hwnd) {
  // Climbs parent links only; owners are not followed. The result is null when the handle, or a
  // parent on the way up, no longer resolves.
  WindowObj* w = Find(hwnd);
  while (w && w->parent) w = Find(w->parent);
  return w ? w->hwnd : nullptr;
}

// A child's rect is relative to its parent's client area, and client is relative to the window's
// own corner, so each level adds both. A child at (10, 10) in a window at (100, 50) whose client
// starts at (4, 24) lies at (114, 84).
QPoint ScreenOrigin(const WindowObj* w) {
  QPoint p = w->rect.topLeft();
  for (WindowObj* par = Find(w->parent); par; par = Find(par->parent))
    p += par->rect.topLeft() + par->client.topLeft();
  return p;
}

// The first call fixes the answer for the whole process, so it must come after the application
// object has been created.
bool HasRealScreen() {
  static const bool real = QGuiApplication::platformName() != QLatin1String("offscreen");
  return real;
}

// False while there is no application object, which also makes CreateWindowEx fail until one
// exists. The current thread is cached per thread because Find asks on every look-up.
bool IsUiThread() {
  auto* app = QCoreApplication::instance();
  // A thread's QThread object lives as long as the thread.
  thread_local QThread* const self = QThread::currentThread();
  return app && self == app->thread();
}

// ---- Host widget ------------------------------------------------------------------

HostWidget::HostWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), hwnd_(hwnd) {
  // A child paints every pixel of its place too, but says so only once it
  // has painted (paintEvent): until then the toolkit paints its parent
  // under it, so a window shown with its children paints its region as one
  // rectangle, not as what is left between the children.
  if (!parent || (flags & Qt::Window)) setAttribute(Qt::WA_OpaquePaintEvent);
  // Together with the next line this keeps Qt from filling the widget before its paintEvent runs.
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  if (parent && !(flags & Qt::Window)) {
    // The top-level host does hit testing for the whole tree.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  } else {
    // Without tracking, Qt reports mouse moves only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The layer activates and stacks windows itself.
    if (!HasRealScreen()) setAttribute(Qt::WA_ShowWithoutActivating);
  }
}

// ---- Classes ----------------------------------------------------------------------

}  // namespace rx::ui::win

using namespace rx::ui::win;

// Copies the class under its lower-case name. A missing or empty name fails, and so does a name
// already taken in any letter case.
ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
  std::string key = Lower(wc->lpszClassName);
  if (g_classes.count(key)) return 0;
  auto cls = std::make_shared<WindowClass>();
  cls->name = wc->lpszClassName;
  cls->menuName = wc->lpszMenuName ? wc->lpszMenuName : "";
  cls->wc = *wc;
  if (!cls->wc.lpfnWndProc) cls->wc.lpfnWndProc = &PlainWndProc;
  // The struct copy still points at the caller's strings, which may vanish after the call. Both
  // pointers are turned to the strings held by the class itself.
  cls->wc.lpszClassName = cls->name.c_str();
  cls->wc.lpszMenuName = cls->menuName.empty() ? nullptr : cls->menuName.c_str();
  g_classes[key] = cls;
  // The first class gets 0xC001, so success is never 0. Classes are looked up by name, not by this
  // number.
  return static_cast<ATOM>(0xC000 + g_classes.size());
}

// Windows of the class keep working, as each shares ownership of its WindowClass; only new
// look-ups by name fail.
BOOL UnregisterClass(const char* className, HINSTANCE) {
  return g_classes.erase(Lower(className)) ? TRUE : FALSE;
}

// The built-in class is registered first, so it can be queried before any window exists. The
// string pointers in the copy belong to the class and end with it. A null out merely tests for
// existence.
BOOL GetClassInfo(HINSTANCE, const char* className, WNDCLASS* out) {
  EnsureDefaultClasses();
  auto cls = FindClass(className);
  if (!cls) return FALSE;
  if (out) *out = cls->wc;
  return TRUE;
}

int GetClassName(HWND hwnd, char* buffer, int maxCount) {
  WindowObj* w = Find(hwnd);
  if (!w || !buffer || maxCount <= 0) return 0;
  // Leaves room for the terminator: "MDICLIENT" with maxCount 4 gives "MDI" and returns 3.
  int n = std::min<int>(static_cast<int>(w->cls->name.size()), maxCount - 1);
  std::memcpy(buffer, w->cls->name.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

// ---- Creation ---------------------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menuOrId,
                    HINSTANCE instance, void* param) {
  // The table, the widgets and the window tree are changed on the UI thread only; Find relies on
  // that when it skips the lock.
  if (!IsUiThread()) return nullptr;
  PrepareDispatcher();
  EnsureDefaultClasses();
  auto cls = FindClass(className && *className ? className : "RxWnd");
  if (!cls) return nullptr;
  const bool child = (style & WS_CHILD) != 0;
  WindowObj* parentObj = Find(parent);
  if (child && !parentObj) return nullptr;
  // A parent handle that does not resolve fails the call for top-level windows too, instead of
  // quietly making an unowned window.
  if (parent && !parentObj) return nullptr;

  size_t slot;
  HWND h;
  auto obj = std::make_unique<WindowObj>();
  // Stays valid after the object moves into its slot, because only the ownership moves.
  WindowObj* w = obj.get();
  {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    if (!g_freeSlots.empty()) {
      slot = g_freeSlots.back();
      g_freeSlots.pop_back();
    } else {
      if (g_slots.size() >= kMaxSlots) return nullptr;
      slot = g_slots.size();
      g_slots.emplace_back();
    }
    // A reused slot already had its generation advanced by FreeSlot, so this handle differs from
    // the one its last window had.
    h = Encode(slot, g_slots[slot].generation);
    g_slots[slot].obj = std::move(obj);
    g_liveHandles[slot].store(HandleBits(h), std::memory_order_release);
  }
  w->hwnd = h;
  w->cls = cls;
  w->proc = cls->wc.lpfnWndProc;
  // WS_VISIBLE is held back until the ShowWindow at the end. With the bit already set, ShowWindow
  // would take the window for visible and return without showing it.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->instance = instance;
  w->text = windowName ? windowName : "";
  if (child) {
    w->parent = parent;
    w->id = static_cast<LONG_PTR>(reinterpret_cast<uintptr_t>(menuOrId));
  } else {
    // A top-level window is owned by the root of the window it was given;
    // the menu it is given is its menu bar.
    w->owner = parent ? TopLevelOf(parent) : nullptr;
    // For a top-level window the argument counts only if it really is a menu; otherwise the class
    // menu is loaded, if the class names one.
    if (menuOrId && IsMenu(menuOrId)) w->menu = menuOrId;
    else if (!cls->menuName.empty()) w->menu = LoadMenu(nullptr, cls->menuName.c_str());
  }
  // A default x replaces y as well, whatever was passed for it; width does the same for height
  // below.
  if (x == CW_USEDEFAULT) x = y = 40;
  if (width == CW_USEDEFAULT) width = 640, height = 480;
  w->rect = QRect(x, y, std::max(0, width), std::max(0, height));
  w->normalRect = w->rect;

  QWidget* hostParent = nullptr;
  Qt::WindowFlags flags;
  if (child) {
    hostParent = parentObj->widget;
    flags = Qt::Widget;
  } else {
    // The owner's widget becomes the Qt parent, but the window flags keep this one a separate
    // window.
    if (WindowObj* o = Find(w->owner)) hostParent = o->widget;
    flags = TopLevelFlags(style, exStyle);
  }
  w->widget = new HostWidget(h, hostParent, flags);
  if (!child) w->widget->setWindowTitle(QString::fromStdString(w->text));
  // A child widget shows with its parent unless hidden itself: a window made
  // without WS_VISIBLE stays off the screen until it is shown.
  if (child) w->widget->setVisible(false);
  if (!child && (exStyle & WS_EX_LAYERED)) w->widget->setAttribute(Qt::WA_TranslucentBackground);
  // Qt puts a new child widget on top of its siblings. At the back of the list, the widget is
  // lowered to match; at the front, the two already agree.
  if (child && parent == g_childrenAtBottom) {
    parentObj->children.push_back(h);
    w->widget->lower();
  } else if (child) {
    parentObj->children.insert(parentObj->children.begin(), h);
  } else {
    InsertTopLevel(h, exStyle & WS_EX_TOPMOST);
  }
  if (exStyle & WS_EX_ACCEPTFILES) DragAcceptFiles(h, TRUE);

  // Runs before the first message sent from here, so the hook can prepare the window for all of
  // them.
  if (Hooks().onCreate) Hooks().onCreate(h);

  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menuOrId;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  // Size after defaults and clamping, while the style below is the one asked for, with WS_VISIBLE
  // still in it.
  cs.cx = w->rect.width();
  cs.cy = w->rect.height();
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = cls->name.c_str();
  cs.dwExStyle = exStyle;

  // A handler may have destroyed the window itself before refusing it, hence the check.
  auto fail = [&]() -> HWND {
    if (IsLiveHandle(h)) DestroyWindow(h);
    return nullptr;
  };
  // Any one of these bits is enough, and WS_CAPTION is two bits, so a plain border counts. Such
  // windows receive WM_GETMINMAXINFO before WM_NCCREATE, and their procedures must cope with that
  // order.
  if (!child && (style & (WS_THICKFRAME | WS_CAPTION))) {
    MINMAXINFO mmi;
    mmi.ptMaxSize = {GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
    mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  }
  // Each handler may destroy the window, so the handle is tested after every message before w is
  // used again.
  if (!IsLiveHandle(h)) return nullptr;
  // WM_NCCREATE refuses the window by returning 0, WM_CREATE by returning -1.
  if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return fail();
  if (!IsLiveHandle(h)) return nullptr;
  // Done before WM_CREATE so that its handler can already ask for the client area.
  RecalcClient(w, false);
  if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) return fail();
  if (!IsLiveHandle(h)) return nullptr;
  SyncWidgetGeometry(w);
  SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client.width(), w->client.height()));
  if (!IsLiveHandle(h)) return nullptr;
  {
    // The origin of the client area: in screen coordinates for a top-level window, in the parent's
    // client coordinates for a child.
    QPoint cp = w->rect.topLeft() + w->client.topLeft();
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(cp.x(), cp.y()));
  }
  if (!IsLiveHandle(h)) return nullptr;
  if (child && !(exStyle & WS_EX_NOPARENTNOTIFY)) {
    SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<int>(w->id)),
                reinterpret_cast<LPARAM>(h));
    if (!IsLiveHandle(h)) return nullptr;
  }
  // Set again in case a creation handler enabled the window: the style passed to the call wins.
  if (style & WS_DISABLED) w->style |= WS_DISABLED;
  if (style & WS_VISIBLE) {
    // If both bits are given, maximised wins over minimised.
    int cmd = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
              : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                      : SW_SHOW;
    ShowWindow(h, cmd);
  }
  return IsLiveHandle(h) ? h : nullptr;
}

// ---- Destruction ------------------------------------------------------------------

namespace rx::ui::win {
namespace {

// Sends WM_DESTROY from the top down, a parent before its children, while the whole subtree still
// exists.
void SendDestroyTree(WindowObj* w) {
  HWND h = w->hwnd;
  SendMessage(h, WM_DESTROY, 0, 0);
  w = Find(h);
  if (!w) return;
  // A copy, since handlers may destroy or reparent children during the loop. Marking each child
  // again also covers those added after DestroyRecursive marked the tree.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) {
    if (WindowObj* kw = Find(k)) {
      MarkDestroying(kw);
      SendDestroyTree(kw);
    }
  }
}

// Works from the leaves up: each child is finished and freed before its parent gets WM_NCDESTROY.
// The list is copied because finishing a child removes it from its parent's list.
void FinishTree(HWND h) {
  WindowObj* w = Find(h);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) FinishTree(k);
  w = Find(h);
  if (!w) return;
  // Timers go before the last message.
  RemoveTimersOf(h);
  SendMessage(h, WM_NCDESTROY, 0, 0);
  w = Find(h);
  if (!w) return;
  if (Hooks().onFinalDestroy) Hooks().onFinalDestroy(h, w->framework, w->frameworkTemporary);
  w = Find(h);
  if (!w) return;
  if (WindowObj* p = Find(w->parent)) RemoveFromList(p->children, h);
  RemoveFromList(g_topLevels, h);
  // The menu bar goes with its window.
  if (w->menu) DestroyMenu(w->menu);
  FreeSlot(h);
}

// Destruction in phases: mark the whole subtree, end its modal loops, give up capture and focus,
// send WM_DESTROY downwards, then free everything upwards. Only the handle is used after the
// messages, because w may be gone by then.
void DestroyRecursive(WindowObj* w) {
  HWND h = w->hwnd;
  MarkDestroying(w);
  // A std::function, because a plain lambda cannot call itself by name.
  std::function<void(WindowObj*)> mark = [&](WindowObj* o) {
    MarkDestroying(o);
    for (HWND c : o->children)
      if (WindowObj* co = Find(c)) mark(co);
  };
  mark(w);  // posts to the subtree are refused from now on
  EndModalLoopsOf(h);
  OnWindowDestroyed(h);
  SendDestroyTree(w);
  FinishTree(h);
}

}  // namespace
}  // namespace rx::ui::win

BOOL DestroyWindow(HWND hwnd) {
  if (!IsUiThread()) return FALSE;
  WindowObj* w = Find(hwnd);
  // A second call from a handler while the window is already going returns FALSE instead of
  // starting over.
  if (!w || w->destroying) return FALSE;
  // Owned top-level windows go first.
  if (!w->parent) {
    // Collected first, because destroying a window changes g_topLevels.
    std::vector<HWND> owned;
    for (HWND t : g_topLevels)
      if (WindowObj* o = Find(t); o && o->owner == hwnd) owned.push_back(t);
    for (HWND o : owned) DestroyWindow(o);
    w = Find(hwnd);
    if (!w || w->destroying) return FALSE;
  }
  // Hidden while still fully alive, so it receives the usual position messages before WM_DESTROY.
  // The handlers may destroy it, hence the new look-up.
  if (w->style & WS_VISIBLE) {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    w = Find(hwnd);
    if (!w || w->destroying) return FALSE;
  }
  if (w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY)) {
    // The parent hears of it while the child's handle still counts as live.
    SendMessage(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<int>(w->id)),
                reinterpret_cast<LPARAM>(hwnd));
    w = Find(hwnd);
    if (!w || w->destroying) return FALSE;
  }
  DestroyRecursive(w);
  return TRUE;
}

// Remains TRUE throughout destruction, until the slot is freed.
BOOL IsWindow(HWND hwnd) { return Find(hwnd) ? TRUE : FALSE; }

// ---- Tree ---------------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
  WindowObj* w = Find(hwnd);
  if (!w) return nullptr;
  // The style bit decides, not the parent link; GetAncestor with GA_PARENT reads the link itself.
  if (w->style & WS_CHILD) return w->parent;
  return w->owner;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  WindowObj* w = Find(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent;
    case GA_ROOT:
      return TopLevelOf(hwnd);
    // Creation and GWLP_HWNDPARENT store the root of the given window as owner, so it is enough to
    // follow owner links from root to root.
    case GA_ROOTOWNER: {
      HWND t = TopLevelOf(hwnd);
      while (WindowObj* o = Find(t)) {
        if (!o->owner) break;
        t = o->owner;
      }
      return t;
    }
    default:
      return nullptr;
  }
}

// Moves a window under a new parent, or to the top level when newParent is null, and keeps its
// place on the screen. A window cannot go under itself or one of its descendants, which would
// close a loop in the tree. It returns the old parent, so null can mean failure or a former
// top-level window.
HWND SetParent(HWND child, HWND newParent) {
  WindowObj* w = Find(child);
  WindowObj* np = Find(newParent);
  if (!w || (newParent && !np) || child == newParent || (np && IsChild(child, newParent)))
    return nullptr;
  HWND old = w->parent;
  if (WindowObj* op = Find(old)) RemoveFromList(op->children, child);
  RemoveFromList(g_topLevels, child);
  // Must be read before w->parent changes, as ScreenOrigin climbs that link.
  const QPoint screen = ScreenOrigin(w);
  if (np) {
    w->parent = newParent;
    w->owner = nullptr;
    np->children.insert(np->children.begin(), child);
    // Turns the screen position into one relative to the new client area: (200, 150) on the
    // screen, with the client at (120, 100), becomes (80, 50).
    const QPoint base = ScreenOrigin(np) + np->client.topLeft();
    w->rect.moveTopLeft(screen - base);
    w->widget->setParent(np->widget, Qt::Widget);
    w->widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  } else {
    w->parent = nullptr;
    w->rect.moveTopLeft(screen);
    InsertTopLevel(child, w->exStyle & WS_EX_TOPMOST);
    w->widget->setParent(nullptr, TopLevelFlags(w->style, w->exStyle));
    w->widget->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  }
  SyncWidgetGeometry(w);
  // Qt hides a widget when its parent is changed, so the visible state has to be restored.
  w->widget->setVisible(w->style & WS_VISIBLE);
  return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  WindowObj* w = Find(hwnd);
  if (!w) return nullptr;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (cmd == GW_OWNER) return w->owner;
  // Siblings are listed from the top down, so GW_HWNDNEXT is the window just below and GW_HWNDPREV
  // the one just above.
  const auto& list = SiblingList(w);
  auto it = std::find(list.begin(), list.end(), hwnd);
  if (it == list.end()) return nullptr;
  switch (cmd) {
    case GW_HWNDFIRST:
      return list.front();
    case GW_HWNDLAST:
      return list.back();
    case GW_HWNDNEXT:
      return (it + 1 == list.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return it == list.begin() ? nullptr : *(it - 1);
    default:
      return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  if (!hwnd) return g_topLevels.empty() ? nullptr : g_topLevels.front();
  return GetWindow(hwnd, GW_CHILD);
}

// The desktop has no window object. Null suits GetTopWindow, which then returns the first
// top-level window.
HWND GetDesktopWindow() { return nullptr; }

BOOL IsChild(HWND parent, HWND hwnd) {
  // Finds descendants at any depth through parent links. A window is not its own child, and owned
  // windows do not count.
  WindowObj* w = Find(hwnd);
  while (w && w->parent) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

HWND GetDlgItem(HWND parent, int id) {
  WindowObj* p = Find(parent);
  if (!p) return nullptr;
  // Looks at direct children only, from the top down, so among equal ids the topmost child wins.
  for (HWND c : p->children)
    if (WindowObj* w = Find(c); w && w->id == id) return c;
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  WindowObj* w = Find(hwnd);
  return w && w->parent ? static_cast<int>(w->id) : 0;
}

BOOL EnumChildWindows(HWND parent, BOOL (*proc)(HWND, LPARAM), LPARAM lParam) {
  WindowObj* p = Find(parent);
  if (!p || !proc) return FALSE;
  // The whole subtree is gathered before the first callback, which may therefore create or destroy
  // windows. The order is depth first: for children A, with a child A1, and B it is A, A1, B.
  std::vector<HWND> all;
  std::function<void(WindowObj*)> collect = [&](WindowObj* o) {
    for (HWND c : o->children) {
      all.push_back(c);
      if (WindowObj* co = Find(c)) collect(co);
    }
  };
  collect(p);
  // Windows that died during the enumeration are skipped. A callback returning FALSE ends the
  // loop, but the result is still TRUE.
  for (HWND c : all)
    if (IsWindow(c) && !proc(c, lParam)) break;
  return TRUE;
}

// ---- Long words, text, properties -------------------------------------------------------

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  WindowObj* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_ID:
      return w->id;
    case GWLP_USERDATA:
      return w->userData;
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      // Reports the parent of a child and the owner of a top-level window.
      return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    default:
      return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  WindowObj* w = Find(hwnd);
  if (!w) return 0;
  // Read before anything changes, as it is the return value. It can be 0 legitimately, so 0 does
  // not prove failure.
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      STYLESTRUCT ss;
      ss.styleOld = static_cast<DWORD>(old);
      ss.styleNew = static_cast<DWORD>(value);
      // The handler may rewrite ss.styleNew, so the new style is taken from the struct afterwards
      // and not from value.
      SendMessage(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index),
                  reinterpret_cast<LPARAM>(&ss));
      w = Find(hwnd);
      if (!w) return 0;
      if (index == GWL_STYLE) {
        // Visibility changes only through ShowWindow / SetWindowPos.
        w->style = (ss.styleNew & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
      } else {
        bool wasTop = w->exStyle & WS_EX_TOPMOST;
        w->exStyle = ss.styleNew;
        // Only a real change of the topmost bit moves the window. Reinserting it every time would
        // raise it to the top of its band with each style change.
        if (!w->parent && wasTop != bool(w->exStyle & WS_EX_TOPMOST))
          InsertTopLevel(hwnd, w->exStyle & WS_EX_TOPMOST);
        w->acceptFiles = w->exStyle & WS_EX_ACCEPTFILES;
        w->widget->setAcceptDrops(w->acceptFiles);
      }
      SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index),
                  reinterpret_cast<LPARAM>(&ss));
      break;
    }
    case GWLP_ID:
      w->id = value;
      break;
    case GWLP_USERDATA:
      w->userData = value;
      break;
    case GWLP_WNDPROC:
      // Zero is ignored, so a window cannot lose its procedure.
      if (value) w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_HINSTANCE:
      w->instance = reinterpret_cast<HINSTANCE>(value);
      break;
    case GWLP_HWNDPARENT:
      // Sets the owner and never the parent. A handle that does not resolve, null included, clears
      // it.
      if (!w->parent) w->owner = TopLevelOf(reinterpret_cast<HWND>(value));
      break;
    default:
      return 0;
  }
  return old;
}

BOOL SetWindowText(HWND hwnd, const char* text) {
  if (!IsWindow(hwnd)) return FALSE;
  // Text goes through messages, so a window procedure can keep or refuse it in its own way.
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                        : FALSE;
}

int GetWindowText(HWND hwnd, char* buffer, int maxCount) {
  if (!IsWindow(hwnd) || !buffer || maxCount <= 0) return 0;
  // The buffer holds a valid empty string even if the window procedure writes nothing.
  buffer[0] = 0;
  return static_cast<int>(
      SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  return IsWindow(hwnd) ? static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL SetProp(HWND hwnd, const char* name, void* data) {
  WindowObj* w = Find(hwnd);
  if (!w || !name) return FALSE;
  // Names ignore letter case, and an existing entry is replaced. The pointer is only stored:
  // nothing here frees it, so it stays the caller's to release.
  w->props[Lower(name)] = data;
  return TRUE;
}

void* GetProp(HWND hwnd, const char* name) {
  WindowObj* w = Find(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(Lower(name));
  return it == w->props.end() ? nullptr : it->second;
}

void* RemoveProp(HWND hwnd, const char* name) {
  WindowObj* w = Find(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(Lower(name));
  if (it == w->props.end()) return nullptr;
  // Handed back so that the caller can release what it points to.
  void* d = it->second;
  w->props.erase(it);
  return d;
}

// ---- Geometry -----------------------------------------------------------------------

namespace rx::ui::win {

// Returns four margins packed into a QRect, not a rectangle: read left, top, right and bottom,
// never width or height. With a sizing frame of 4, a caption of 20 and a vertical scroll bar of
// 16, the result is left 4, top 24, right 20, bottom 4. The menu bar is not included.
QRect NonClientInsets(DWORD style, DWORD exStyle) {
  int l = 0, t = 0, r = 0, b = 0;
  auto all = [&](int n) { l += n, t += n, r += n, b += n; };
  // Only one frame kind applies, the thickest first; the edge styles further down add to it.
  if (style & WS_THICKFRAME) {
    all(GetSystemMetrics(SM_CXFRAME));
  } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    all(GetSystemMetrics(SM_CXDLGFRAME));
  } else if (style & WS_BORDER) {
    all(GetSystemMetrics(SM_CXBORDER));
  }
  // WS_CAPTION shares its bits with the border and dialog frame styles, so both must be set to
  // mean a caption.
  if ((style & WS_CAPTION) == WS_CAPTION)
    t += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION)
                                       : GetSystemMetrics(SM_CYCAPTION);
  if (exStyle & WS_EX_CLIENTEDGE) all(GetSystemMetrics(SM_CXEDGE));
  if (exStyle & WS_EX_STATICEDGE) all(GetSystemMetrics(SM_CXBORDER));
  if (style & WS_VSCROLL) r += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) b += GetSystemMetrics(SM_CYHSCROLL);
  return QRect(QPoint(l, t), QPoint(r, b));
}

QRect MenuBarRect(const WindowObj* w) {
  if (!w->menu || (w->style & WS_CHILD)) return {};
  // Scroll bars and client edges lie inside, below the bar, so they are left out of its position
  // and width.
  const QRect in = NonClientInsets(w->style & ~(WS_VSCROLL | WS_HSCROLL),
                                   w->exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
  const int width = std::max(0, w->rect.width() - in.left() - in.right());
  // Items wrap when the window is narrow, so the height depends on the width.
  return QRect(in.left(), in.top(), width, GetSystemMetrics(SM_CYMENU) * rx::ui::menu::MenuBarRows(w->menu, width));
}

bool IsMdiClient(HWND hwnd) {
  char name[16] = {};
  // The compare is exact, with the letter case used at registration. A name longer than 15
  // characters is cut to fit and still cannot match.
  return GetClassName(hwnd, name, sizeof name) > 0 && std::strcmp(name, "MDICLIENT") == 0;
}

HWND MaximisedMdiChild(const WindowObj* w) {
  if (!w->menu || (w->style & WS_CHILD)) return nullptr;
  for (HWND c : w->children) {
    if (!IsMdiClient(c)) continue;
    // The first MDI client found decides. Its active child counts only when it is both visible and
    // maximised.
    HWND active = reinterpret_cast<HWND>(SendMessage(c, WM_MDIGETACTIVE, 0, 0));
    return active && IsWindowVisible(active) && IsZoomed(active) ? active : nullptr;
  }
  return nullptr;
}

MenuBarParts MenuBarLayout(const WindowObj* w) {
  MenuBarParts p;
  p.bar = p.items = MenuBarRect(w);
  // The assignment in the condition records the child. Without a maximised one, the items keep the
  // whole bar and the icon and buttons stay unset.
  if (p.bar.isEmpty() || !(p.child = MaximisedMdiChild(w))) return p;
  // With a menu height of 20 the size is 16. On a bar 400 wide starting at 0, the buttons begin at
  // 346, 364 and 382, and the items get the space from 20 up to 344.
  const int size = GetSystemMetrics(SM_CYMENU) - 4;
  p.icon = QRect(p.bar.left() + 2, p.bar.top() + 2, size, size);
  for (int i = 0; i < 3; ++i)
    p.buttons[i] = QRect(p.bar.left() + p.bar.width() - (3 - i) * (size + 2), p.bar.top() + 2, size, size);
  p.items = p.bar.adjusted(size + 4, 0, -(3 * (size + 2) + 2), 0);
  return p;
}

// Asks the window procedure, through WM_NCCALCSIZE, how much of the window is client area. rgrc[0]
// goes in as the window rectangle and comes back as the client rectangle, both in the coordinates
// of w->rect.
void RecalcClient(WindowObj* w, bool existing) {
  HWND h = w->hwnd;
  const QRect wr = w->rect;
  NCCALCSIZE_PARAMS p;
  p.rgrc[0] = {wr.left(), wr.top(), wr.left() + wr.width(), wr.top() + wr.height()};
  p.rgrc[1] = p.rgrc[0];
  p.rgrc[2] = p.rgrc[0];
  WINDOWPOS pos;
  pos.hwnd = h;
  pos.x = wr.left();
  pos.y = wr.top();
  pos.cx = wr.width();
  pos.cy = wr.height();
  p.lppos = &pos;
  SendMessage(h, WM_NCCALCSIZE, existing ? TRUE : FALSE, reinterpret_cast<LPARAM>(&p));
  w = Find(h);
  if (!w) return;
  RECT c = p.rgrc[0];
  // Made relative to the window's corner: for a 200 by 100 window at (100, 50), an answer of 104,
  // 74, 296, 146 gives a client at (4, 24) of 192 by 72. Answers reaching outside the window are
  // clipped.
  QRect cr(c.left - wr.left(), c.top - wr.top(), std::max(0, c.right - c.left),
           std::max(0, c.bottom - c.top));
  w->client = cr.intersected(QRect(0, 0, wr.width(), wr.height()));
  // An empty result is stored with size 0 but keeps its origin, which children and coordinate
  // mapping still use.
  if (w->client.isEmpty()) w->client = QRect(cr.topLeft(), QSize(0, 0));
}

void SyncWidgetGeometry(WindowObj* w) {
  if (!w->widget) return;
  QRect r = w->rect;
  // A child widget sits in the parent's whole widget, frame included, while its rect counts from
  // the client area; the shift makes up the difference.
  if (WindowObj* p = Find(w->parent)) r.translate(p->client.topLeft());
  // The first placement always goes to the widget: one never placed would
  // size itself when shown.
  if (w->widget->geometry() != r || !w->widget->testAttribute(Qt::WA_Resized)) w->widget->setGeometry(r);
  EnsureSurface(w);
}

// Remembers the outer parent and restores it at the end, so these scopes can nest but must end in
// reverse order.
ChildrenMadeAtBottom::ChildrenMadeAtBottom(HWND parent) : outer_(g_childrenAtBottom) { g_childrenAtBottom = parent; }
ChildrenMadeAtBottom::~ChildrenMadeAtBottom() { g_childrenAtBottom = outer_; }

void ApplyShapeToWidget(WindowObj* w) {
  if (!w->widget) return;
  if (w->hasShape)
    w->widget->setMask(w->shape);
  else
    w->widget->clearMask();
}

}  // namespace rx::ui::win

BOOL GetWindowRect(HWND hwnd, RECT* r) {
  WindowObj* w = Find(hwnd);
  if (!w || !r) return FALSE;
  // Right and bottom are computed from the width and height because QRect::right() and bottom()
  // are one less than the exclusive edges a RECT holds.
  QPoint o = ScreenOrigin(w);
  *r = {o.x(), o.y(), o.x() + w->rect.width(), o.y() + w->rect.height()};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* r) {
  WindowObj* w = Find(hwnd);
  if (!w || !r) return FALSE;
  *r = {0, 0, w->client.width(), w->client.height()};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  WindowObj* w = Find(hwnd);
  if (!w || !pt) return FALSE;
  QPoint o = ScreenOrigin(w) + w->client.topLeft();
  pt->x += o.x();
  pt->y += o.y();
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  WindowObj* w = Find(hwnd);
  if (!w || !pt) return FALSE;
  QPoint o = ScreenOrigin(w) + w->client.topLeft();
  pt->x -= o.x();
  pt->y -= o.y();
  return TRUE;
}

// Null on either side stands for the screen. If the origin of from is (100, 80) and that of to is
// (40, 30), each point moves by (60, 50). The packed offset is returned, so 0 can also mean that
// both origins coincide.
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
  POINT d{0, 0};
  if (from && !ClientToScreen(from, &d)) return 0;
  POINT e{0, 0};
  if (to && !ClientToScreen(to, &e)) return 0;
  int dx = d.x - e.x, dy = d.y - e.y;
  for (UINT i = 0; pts && i < count; ++i) pts[i].x += dx, pts[i].y += dy;
  return MAKELONG(dx, dy);
}

BOOL AdjustWindowRectEx(RECT* r, DWORD style, BOOL menu, DWORD exStyle) {
  if (!r) return FALSE;
  // Scroll bars are not counted, and the menu adds a single row: callers who need them, or a
  // wrapped menu, must add the space themselves.
  QRect in = NonClientInsets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle);
  r->left -= in.left();
  r->top -= in.top();
  r->right += in.right();
  r->bottom += in.bottom();
  if (menu) r->top -= GetSystemMetrics(SM_CYMENU);
  return TRUE;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  WindowObj* w = Find(hwnd);
  if (!w || (w->style & WS_CHILD) || (menu && !IsMenu(menu))) return FALSE;
  // The previous bar stays with the caller, who may destroy it.
  w->menu = menu;
  w->menuHot = -1;
  // Neither place nor size changes, so SWP_FRAMECHANGED is what makes the client area be computed
  // again, with or without the bar.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  WindowObj* w = Find(hwnd);
  // The handle is checked again because the menu may have been destroyed since it was set.
  return w && !(w->style & WS_CHILD) && w->menu && IsMenu(w->menu) ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd) {
  WindowObj* w = Find(hwnd);
  if (!w || !w->menu) return FALSE;
  // Nothing is drawn here; the frame is marked and painted by a later pump.
  w->frameDirty = true;
  RequestPump();
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
  // Changes the order only: SetWindowPos activates a window just when it also shows it.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace {

void ChangeZOrder(WindowObj* w, HWND after) {
  HWND h = w->hwnd;
  if (!w->parent) {
    if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
      Qt::WindowFlags f = TopLevelFlags(w->style, w->exStyle);
      // Setting flags hides the widget and may rebuild its native window, so it is skipped when
      // nothing changes. Both forms are compared because Qt may report the Window bit as added to
      // the flags that were asked for.
      if (w->widget->windowFlags() != (f | Qt::Window) && w->widget->windowFlags() != f) {
        w->widget->setWindowFlags(f);
        w->widget->setVisible(w->style & WS_VISIBLE);
      }
    }
  }
  std::vector<HWND>& list =
      Find(w->parent) ? Find(w->parent)->children : g_topLevels;
  // Taken out before the search below, so the iterator refers to the list as it will be.
  RemoveFromList(list, h);
  if (after == HWND_BOTTOM) {
    list.push_back(h);
    // Child widgets are always restacked. Top-level ones are only with a real screen; otherwise
    // the list alone holds their order.
    if (w->widget && (w->parent || HasRealScreen())) w->widget->lower();
    return;
  }
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    if (w->parent) {
      list.insert(list.begin(), h);
    } else {
      list.push_back(h);  // placeholder, InsertTopLevel fixes the band
      InsertTopLevel(h, w->exStyle & WS_EX_TOPMOST);
    }
    if (w->widget && (w->parent || HasRealScreen())) w->widget->raise();
    return;
  }
  auto it = std::find(list.begin(), list.end(), after);
  // An unknown insertAfter puts the window at the front; otherwise it goes directly below that
  // window. In A, B, C, moving C after A gives A, C, B.
  if (it == list.end()) {
    list.insert(list.begin(), h);
  } else {
    list.insert(it + 1, h);
  }
  if (w->widget && (w->parent || HasRealScreen())) {
    if (WindowObj* a = Find(after); a && a->widget) w->widget->stackUnder(a->widget);
  }
}

}  // namespace

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WindowObj* w = Find(hwnd);
  if (!w || !IsUiThread()) return FALSE;
  WINDOWPOS pos;
  pos.hwnd = hwnd;
  pos.hwndInsertAfter = insertAfter;
  // Parts the flags exclude are filled with current values, so handlers see a complete position.
  pos.x = (flags & SWP_NOMOVE) ? w->rect.x() : x;
  pos.y = (flags & SWP_NOMOVE) ? w->rect.y() : y;
  pos.cx = (flags & SWP_NOSIZE) ? w->rect.width() : std::max(0, cx);
  pos.cy = (flags & SWP_NOSIZE) ? w->rect.height() : std::max(0, cy);
  pos.flags = flags;
  const bool wasVisible = w->style & WS_VISIBLE;
  // Showing a visible window or hiding a hidden one is dropped from the flags, so the code below
  // acts on real changes only.
  if (wasVisible && (flags & SWP_SHOWWINDOW)) pos.flags &= ~SWP_SHOWWINDOW;
  if (!wasVisible && (flags & SWP_HIDEWINDOW)) pos.flags &= ~SWP_HIDEWINDOW;
  if (!(flags & SWP_NOSENDCHANGING)) {
    // The handler may alter the position, order and flags. From here on pos counts, not the
    // parameters.
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    w = Find(hwnd);
    if (!w) return FALSE;
  }
  const QRect oldRect = w->rect;
  const QRect oldClient = w->client;
  const QRect newRect(pos.x, pos.y, pos.cx, pos.cy);
  const bool moved = newRect.topLeft() != oldRect.topLeft();
  const bool sized = newRect.size() != oldRect.size();
  if (!(pos.flags & SWP_NOZORDER)) ChangeZOrder(w, pos.hwndInsertAfter);
  w->rect = newRect;
  // The restore position follows the window only in its normal state; a maximised or minimised one
  // keeps the old.
  if (w->showState == SW_SHOWNORMAL) w->normalRect = newRect;
  if (sized || (pos.flags & SWP_FRAMECHANGED)) {
    RecalcClient(w, true);
    w = Find(hwnd);
    if (!w) return FALSE;
  }
  SyncWidgetGeometry(w);

  // The flags for WM_WINDOWPOSCHANGED tell what really happened, not what was asked: a move to the
  // same place is reported with SWP_NOMOVE.
  UINT changed = pos.flags & ~(SWP_NOMOVE | SWP_NOSIZE);
  if (!moved) changed |= SWP_NOMOVE;
  if (!sized) changed |= SWP_NOSIZE;
  // Internal bits: did the client area move or change size.
  if (w->client.size() == oldClient.size() && !sized) changed |= 0x0800;
  if (!moved && w->client.topLeft() == oldClient.topLeft()) changed |= 0x1000;

  if (pos.flags & SWP_SHOWWINDOW) {
    w->style |= WS_VISIBLE;
    w->widget->show();
    w->frameDirty = true;
    InvalidateWindowArea(w, QRegion(w->client), true, true);
  }
  if (pos.flags & SWP_HIDEWINDOW) {
    w->style &= ~WS_VISIBLE;
    w->widget->hide();
  }
  if ((sized || (pos.flags & SWP_FRAMECHANGED)) && !(pos.flags & SWP_NOREDRAW)) {
    w->frameDirty = true;
    InvalidateWindowArea(w, QRegion(w->client), true, false);
  } else if (moved && !(pos.flags & SWP_NOREDRAW) && ShowsParentFace(w)) {
    // Its surface holds the parent's face of the old place: moved, it
    // shows that of the new place.
    InvalidateWindowArea(w, QRegion(w->client), true, false);
  }
  if (pos.flags & SWP_FRAMECHANGED) w->frameDirty = true;

  if ((pos.flags & SWP_SHOWWINDOW) && !w->parent && !(pos.flags & SWP_NOACTIVATE) &&
      !(w->exStyle & WS_EX_NOACTIVATE) && !(w->style & WS_DISABLED))
    ActivateTopLevel(hwnd, WA_ACTIVE);
  if ((pos.flags & SWP_HIDEWINDOW)) OnWindowDestroyed(hwnd);  // hidden: loses capture/focus
  w = Find(hwnd);
  // The change has been carried out even if a handler then destroyed the window, so the result is
  // TRUE.
  if (!w) return TRUE;
  WINDOWPOS done = pos;
  done.flags = changed;
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
  return TRUE;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  WindowObj* w = Find(hwnd);
  if (!w || !IsUiThread()) return FALSE;
  const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  UINT flags = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  bool show = cmd != SW_HIDE;
  // Children are never activated by being shown.
  if (cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || cmd == SW_SHOWMINNOACTIVE || w->parent)
    flags |= SWP_NOACTIVATE;
  // Nothing to do when visibility stays as it is, except for commands that can also change the
  // maximised or minimised state.
  if (show == bool(wasVisible) && cmd != SW_MAXIMIZE && cmd != SW_SHOWMAXIMIZED &&
      cmd != SW_MINIMIZE && cmd != SW_SHOWMINIMIZED && cmd != SW_RESTORE)
    return wasVisible;
  if (show != bool(wasVisible)) {
    SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    w = Find(hwnd);
    if (!w) return wasVisible;
  }
  int x = 0, y = 0, cx = 0, cy = 0;
  int newState = w->showState;
  if (cmd == SW_MAXIMIZE || cmd == SW_SHOWMAXIMIZED) newState = SW_SHOWMAXIMIZED;
  if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE)
    newState = SW_SHOWMINIMIZED;
  if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) newState = SW_SHOWNORMAL;
  if (newState != w->showState) {
    flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    QRect target = w->normalRect;
    if (newState == SW_SHOWMAXIMIZED) {
      // Saved only when leaving the normal state, so going from maximised to minimised and then
      // restoring still leads back to the original rectangle.
      if (w->showState == SW_SHOWNORMAL) w->normalRect = w->rect;
      RECT wa;
      SystemParametersInfo(SPI_GETWORKAREA, 0, &wa, 0);
      target = w->parent ? QRect(0, 0, Find(w->parent)->client.width(),
                                 Find(w->parent)->client.height())
                         : QRect(wa.left, wa.top, wa.right - wa.left, wa.bottom - wa.top);
      // A maximised MDI child's caption and borders lie outside the MDI
      // client: its frame's menu bar carries its buttons instead.
      if (w->parent && IsMdiClient(w->parent)) {
        const QRect in = NonClientInsets(w->style | WS_MAXIMIZE, w->exStyle);
        // With a client area of 600 by 400 and insets of 4, 24, 4, 4, the child lies at (-4, -24)
        // and measures 608 by 428, so its own client fills the area exactly.
        target.adjust(-in.left(), -in.top(), in.right(), in.bottom());
      }
      w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
    } else if (newState == SW_SHOWMINIMIZED) {
      if (w->showState == SW_SHOWNORMAL) w->normalRect = w->rect;
      // A minimised window keeps its corner and shrinks to nothing.
      target = QRect(w->rect.topLeft(), QSize(0, 0));
      w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
    } else {
      w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    }
    w->showState = newState;
    // A frame's menu bar shows the buttons of its maximised MDI child.
    if (w->parent) DrawMenuBar(TopLevelOf(hwnd));
    x = target.x(), y = target.y(), cx = target.width(), cy = target.height();
    // Kept aside because message handlers run by SetWindowPos might change the restore rectangle.
    const QRect keepNormal = w->normalRect;
    SetWindowPos(hwnd, nullptr, x, y, cx, cy, flags | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (WindowObj* again = Find(hwnd)) {
      again->normalRect = newState == SW_SHOWNORMAL ? again->rect : keepNormal;
      if (newState != SW_SHOWNORMAL)
        SendMessage(hwnd, WM_SIZE, newState == SW_SHOWMAXIMIZED ? SIZE_MAXIMIZED : SIZE_MINIMIZED,
                    MAKELPARAM(again->client.width(), again->client.height()));
    }
    return wasVisible;
  }
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
  // A window counts as visible only if every window up to its root has the bit; a hidden parent
  // hides all its children.
  for (WindowObj* w = Find(hwnd); w; w = Find(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!w->parent) return TRUE;
  }
  return FALSE;
}

BOOL IsIconic(HWND hwnd) {
  WindowObj* w = Find(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  WindowObj* w = Find(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  WindowObj* w = Find(hwnd);
  if (!w) return FALSE;
  const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  // Nothing changes and no message is sent when the window is already in the wanted state. The
  // return value is the earlier disabled state, not success.
  if (bool(enable) == !wasDisabled) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    OnWindowDestroyed(hwnd);  // a disabled window loses capture and focus
  }
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  WindowObj* w = Find(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
  WindowObj* w = Find(hwnd);
  if (!w || !wp) return FALSE;
  wp->length = sizeof(WINDOWPLACEMENT);
  wp->flags = 0;
  wp->showCmd = static_cast<UINT>(w->showState == SW_SHOWNORMAL && !(w->style & WS_VISIBLE)
                                      ? SW_SHOWNORMAL
                                      : w->showState);
  wp->ptMinPosition = {-1, -1};
  wp->ptMaxPosition = {-1, -1};
  // In the normal state the live rectangle is reported; otherwise the one the window returns to.
  const QRect n = w->showState == SW_SHOWNORMAL ? w->rect : w->normalRect;
  wp->rcNormalPosition = {n.left(), n.top(), n.left() + n.width(), n.top() + n.height()};
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
  WindowObj* w = Find(hwnd);
  if (!w || !wp) return FALSE;
  const RECT& r = wp->rcNormalPosition;
  if (r.right < r.left || r.bottom < r.top) return FALSE;
  const QRect n(r.left, r.top, r.right - r.left, r.bottom - r.top);
  // A maximised or minimised window does not move now; the new rectangle is only stored for its
  // next restore. The show command comes last so that a restore already uses it.
  if (w->showState == SW_SHOWNORMAL) {
    SetWindowPos(hwnd, nullptr, n.x(), n.y(), n.width(), n.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (WindowObj* again = Find(hwnd)) again->normalRect = n;
  ShowWindow(hwnd, static_cast<int>(wp->showCmd));
  return TRUE;
}

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
  WindowObj* w = Find(hwnd);
  if (!w) return 0;
  if (rgn) {
    // The shape is copied before the region is deleted. The caller's handle is dead after a
    // successful call; a null region removes the shape.
    w->shape = rx::ui::gdi::RegionToQRegion(rgn);
    w->hasShape = true;
    DeleteObject(reinterpret_cast<HGDIOBJ>(rgn));  // the window owns it now
  } else {
    w->shape = QRegion();
    w->hasShape = false;
  }
  ApplyShapeToWidget(w);
  if (redraw) {
    w->frameDirty = true;
    InvalidateWindowArea(w, QRegion(w->client), true, false);
  }
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn) {
  WindowObj* w = Find(hwnd);
  if (!w || !rgn || !w->hasShape) return 0;  // ERROR
  // A temporary region carries the shape into the caller's, which keeps its own handle; the
  // temporary one is deleted here.
  HRGN copy = rx::ui::gdi::RegionFromQRegion(w->shape);
  int type = CombineRgn(rgn, copy, nullptr, RGN_COPY);
  DeleteObject(reinterpret_cast<HGDIOBJ>(copy));
  return type;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  WindowObj* w = Find(hwnd);
  // The style bit must be set first. The values are stored for any layered window, but opacity
  // reaches the widget only for top-level windows on a real screen: alpha 128 becomes about 0.5,
  // and without LWA_ALPHA the window is opaque.
  if (!w || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
  w->layeredFlags = flags & (LWA_COLORKEY | LWA_ALPHA);
  w->layeredKey = key & 0xFFFFFF;
  w->layeredAlpha = alpha;
  if (!w->parent && w->widget && HasRealScreen()) {
    w->widget->setWindowOpacity((flags & LWA_ALPHA) ? alpha / 255.0 : 1.0);
    w->widget->update();
  }
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  WindowObj* w = Find(hwnd);
  if (!w || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
  // Each output is optional; a null pointer skips it.
  if (key) *key = w->layeredKey;
  if (alpha) *alpha = w->layeredAlpha;
  if (flags) *flags = w->layeredFlags;
  return TRUE;
}
