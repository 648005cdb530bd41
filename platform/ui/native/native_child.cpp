#include "platform/ui/native/native_child.h"

#include <QGuiApplication>
#include <set>

#include "platform/ui/win/window_internal.h"

// Last: Xlib's macros (Bool, Status, None) would break the headers above.
#include <X11/Xlib.h>

namespace rx::ui {

namespace {

// Ours alone: Qt's connection is not ours to share, and the windows made
// here must outlive nothing of Qt's.
Display* OurDisplay() {
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

std::set<Window>& Made() {
  static std::set<Window> made;
  return made;
}

// Errors about windows another connection already destroyed (a plug-in that
// took its child windows down with it) are no fault of ours.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

struct Placement {
  Window parent = 0;
  int x = 0;
  int y = 0;
};

Placement PlacementOf(Display* display, HWND host) {
  Placement p;
  POINT origin{0, 0};
  ClientToScreen(host, &origin);
  const HWND top = win::TopLevelOf(host);
  win::WindowObj* w = win::Find(top);
  if (w != nullptr && w->widget != nullptr && QGuiApplication::platformName() == QLatin1String("xcb")) {
    RECT r{};
    GetWindowRect(top, &r);
    p.parent = static_cast<Window>(w->widget->winId());
    p.x = origin.x - r.left;
    p.y = origin.y - r.top;
    return p;
  }
  p.parent = DefaultRootWindow(display);
  p.x = origin.x;
  p.y = origin.y;
  return p;
}

}  // namespace

uintptr_t CreateNativeChild(HWND host, int width, int height) {
  Display* display = OurDisplay();
  if (display == nullptr || width <= 0 || height <= 0) return 0;
  XSetErrorHandler(&IgnoreErrors);
  const Placement at = PlacementOf(display, host);
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, at.parent, at.x, at.y, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                            BlackPixel(display, screen));
  if (window == 0) return 0;
  XMapWindow(display, window);
  // The other connection looks the window up at once: it must exist there.
  XSync(display, False);
  Made().insert(window);
  return static_cast<uintptr_t>(window);
}

void PlaceNativeChild(uintptr_t window, HWND host, int width, int height) {
  Display* display = OurDisplay();
  if (display == nullptr || !Made().count(static_cast<Window>(window)) || width <= 0 || height <= 0) return;
  const Placement at = PlacementOf(display, host);
  XMoveResizeWindow(display, static_cast<Window>(window), at.x, at.y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XSync(display, False);
}

void DestroyNativeChild(uintptr_t window) {
  Display* display = OurDisplay();
  if (display == nullptr || Made().erase(static_cast<Window>(window)) == 0) return;
  XDestroyWindow(display, static_cast<Window>(window));
  XSync(display, False);
}

bool NativeChildSize(uintptr_t window, int* width, int* height) {
  Display* display = OurDisplay();
  if (display == nullptr || !Made().count(static_cast<Window>(window))) return false;
  Window root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (!XGetGeometry(display, static_cast<Window>(window), &root, &x, &y, &w, &h, &border, &depth)) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

}  // namespace rx::ui
