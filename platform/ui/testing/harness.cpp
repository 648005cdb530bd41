// Test harness of the window layer.
#include "platform/ui/testing/harness.h"
#include "platform/ui/testing/visibility.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <cstdlib>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/window_internal.h"

namespace rx::ui::testing {
namespace {

using rx::ui::win::Find;
using rx::ui::win::WindowObj;

// Each bit maps on its own, so masks combine: kShift | kCtrl gives ShiftModifier |
// ControlModifier, and 0 gives no modifier.
Qt::KeyboardModifiers QtMods(int mods) {
  Qt::KeyboardModifiers m;
  if (mods & kShift) m |= Qt::ShiftModifier;
  if (mods & kCtrl) m |= Qt::ControlModifier;
  if (mods & kAlt) m |= Qt::AltModifier;
  if (mods & kKeypad) m |= Qt::KeypadModifier;
  return m;
}

// The number block's keys come from the keypad, as a keyboard sends them.
Qt::KeyboardModifiers KeyMods(int vk, int mods) {
  // The range takes in the digits and also the operator keys up to VK_DIVIDE. `|` binds tighter
  // than `?:`, so kKeypad is added only for these keys.
  return QtMods(vk >= VK_NUMPAD0 && vk <= VK_DIVIDE ? mods | kKeypad : mods);
}

Qt::MouseButtons QtButtons(int buttons) {
  Qt::MouseButtons b;
  if (buttons & kLeft) b |= Qt::LeftButton;
  if (buttons & kRight) b |= Qt::RightButton;
  if (buttons & kMiddle) b |= Qt::MiddleButton;
  return b;
}

// Names the one button that changed, while QtButtons translates the whole held mask. Anything
// other than exactly kRight or kMiddle counts as the left button.
Qt::MouseButton QtButton(int button) {
  return button == kRight ? Qt::RightButton : button == kMiddle ? Qt::MiddleButton : Qt::LeftButton;
}

// The top-level host and the point in its coordinates for a client point.
QWidget* HostFor(HWND hwnd, POINT client, QPointF* local, QPointF* global) {
  // Events go to the top-level's widget even when `hwnd` is a child, so the point is taken through
  // screen coordinates. With the top-level at (100, 50) and the point at (130, 90) on the screen,
  // local is (30, 40) and global (130, 90).
  HWND top = rx::ui::win::TopLevelOf(hwnd);
  WindowObj* t = Find(top);
  // The two out points stay unset here, so callers must test the result before using them.
  if (!t || !t->widget) return nullptr;
  POINT screen = client;
  ClientToScreen(hwnd, &screen);
  *global = QPointF(screen.x, screen.y);
  *local = QPointF(screen.x - t->rect.x(), screen.y - t->rect.y());
  return t->widget;
}

// The buttons held down between calls: MouseDown adds, MouseUp removes, ResetEnvironment clears.
// Moves and wheel turns in between report them as a real mouse would.
int g_heldButtons = 0;

// `button` is the one that changed and `held` the state after the change. The event is delivered
// synchronously and the queues are pumped, so a test can check the effects on return.
void SendMouse(QEvent::Type type, HWND hwnd, POINT client, Qt::MouseButton button, int held,
               int mods) {
  QPointF local, global;
  QWidget* host = HostFor(hwnd, client, &local, &global);
  if (!host) return;
  QMouseEvent ev(type, local, local, global, button, QtButtons(held), QtMods(mods));
  QCoreApplication::sendEvent(host, &ev);
  Pump();
}

// Keys follow the focus window, or the active window when nothing has the focus. The event goes to
// its top-level's widget; a null result makes the key functions do nothing.
QWidget* KeyTarget() {
  HWND h = GetFocus();
  if (!h) h = GetActiveWindow();
  WindowObj* t = Find(rx::ui::win::TopLevelOf(h));
  return t ? t->widget : nullptr;
}

// Draws the window's own surface, then its visible children over it, each composed the same way
// first. The shape and layering of `w` itself are left to the caller: the loop applies them for
// children, Snapshot for the root.
QImage Compose(WindowObj* w) {
  QImage img = w->surface.convertToFormat(QImage::Format_ARGB32);
  // The surface can differ in size from the window. copy() cuts off the excess or fills the
  // missing part with transparent pixels.
  if (img.size() != w->rect.size()) img = img.copy(0, 0, w->rect.width(), w->rect.height());
  QPainter p(&img);
  // Backwards, because the first child in the list is the topmost and must be painted last.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    WindowObj* c = Find(*it);
    if (!c || !(c->style & WS_VISIBLE) || c->rect.isEmpty()) continue;
    QImage ci = Compose(c);
    // A child's rectangle is relative to the parent's client area, while the image starts at the
    // window's corner; hence the client offset.
    const QPoint at = w->client.topLeft() + c->rect.topLeft();
    p.save();
    // Nothing of a child may show outside the parent's client area. Its shape is in its own
    // coordinates and has to be moved to where it is drawn.
    QRegion clip(w->client);
    if (c->hasShape) clip &= c->shape.translated(at);
    p.setClipRegion(clip);
    if ((c->exStyle & WS_EX_LAYERED) && (c->layeredFlags & LWA_COLORKEY)) {
      const QRgb key = qRgb(GetRValue(c->layeredKey), GetGValue(c->layeredKey),
                            GetBValue(c->layeredKey));
      // Key-coloured pixels become fully transparent, so what lies beneath stays visible. The
      // comparison leaves out alpha, which is not part of a COLORREF key.
      for (int y = 0; y < ci.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(ci.scanLine(y));
        for (int x = 0; x < ci.width(); ++x)
          if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) row[x] = 0;
      }
    }
    // Opacity and clip belong to this child alone; restore() below drops both before the next one
    // is drawn.
    if ((c->exStyle & WS_EX_LAYERED) && (c->layeredFlags & LWA_ALPHA))
      p.setOpacity(c->layeredAlpha / 255.0);
    p.drawImage(at, ci);
    p.restore();
  }
  return img;
}

}  // namespace

// ---- Environment ---------------------------------------------------------------------------

void ResetEnvironment() {
  // From here on time stands still until a test moves it, so timers do not depend on the speed of
  // the machine.
  rx::ui::win::UseManualClock(1000);
  rx::ui::win::ResetKeyState();
  rx::ui::win::SetCursorPosition(POINT{0, 0});
  // This also removes a ModalGuard's hook, so a guard must be created after the reset, as
  // WindowTest::SetUp does.
  rx::ui::win::SetModalLoopHook({});
  rx::ui::win::SetMessageBeepHook({});
  g_heldButtons = 0;
}

void DestroyAllWindows() {
  // The list is read afresh on each pass, since destroying one window can take others with it or
  // bring up new ones.
  for (int guard = 0; guard < 1000 && !rx::ui::win::TopLevels().empty(); ++guard) {
    HWND h = rx::ui::win::TopLevels().front();
    if (!DestroyWindow(h) && IsWindow(h)) break;  // cannot go: stop rather than spin
  }
}

// Qt events can post window messages and the other way round, so one round is not enough. A chain
// that needs more than three rounds is finished by a later Pump.
void Pump() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    rx::ui::win::PumpMessages();
  }
}

// Moves the clock from one due timer to the next instead of jumping, so that each timer runs at
// its own time. From 1000, Advance(100) with timers due at 1030 and 1060 stops at 1030, 1060 and
// finally 1100.
void Advance(DWORD ms) {
  const DWORD target = rx::ui::win::Now() + ms;
  Pump();
  // The limit ends the loop when some timer is due again on every pass.
  for (int guard = 0; guard < 100000; ++guard) {
    DWORD due;
    const DWORD now = rx::ui::win::Now();
    // Signed differences keep the order right when the 32-bit clock wraps: with a target of 5 and
    // a timer due at 0xFFFFFFFB, the difference is 10, so the timer still runs.
    if (!rx::ui::win::NextTimerDue(&due) || static_cast<int32_t>(target - due) < 0) break;
    // An overdue timer needs only the pump; the clock must not go backwards.
    if (static_cast<int32_t>(due - now) > 0) rx::ui::win::AdvanceManualClock(due - now);
    Pump();
  }
  // Read again, because the handlers run by Pump may have moved the clock themselves.
  const DWORD now = rx::ui::win::Now();
  if (static_cast<int32_t>(target - now) > 0) rx::ui::win::AdvanceManualClock(target - now);
  Pump();
}

// ---- Spy ------------------------------------------------------------------------------------

MessageSpy::MessageSpy(HWND hwnd, bool withChildren) : hwnd_(hwnd), withChildren_(withChildren) {
  // The observer keeps `this`, so the spy must stay at its address until the destructor removes
  // it. Children are checked as each message arrives, so those created later are recorded too.
  observer_ = rx::ui::win::AddMessageObserver([this](const MSG& m) {
    if (m.hwnd == hwnd_ || (withChildren_ && IsChild(hwnd_, m.hwnd))) messages_.push_back(m);
  });
}

MessageSpy::~MessageSpy() { rx::ui::win::RemoveMessageObserver(observer_); }

std::vector<UINT> MessageSpy::Ids() const {
  std::vector<UINT> ids;
  for (const MSG& m : messages_) ids.push_back(m.message);
  return ids;
}

// Keeps arrival order and repeats: of A, B, A, C with A and C wanted, the result is A, A, C. Tests
// can thus compare a sequence without the messages in between.
std::vector<UINT> MessageSpy::Only(std::initializer_list<UINT> wanted) const {
  std::vector<UINT> ids;
  for (const MSG& m : messages_)
    if (std::find(wanted.begin(), wanted.end(), m.message) != wanted.end()) ids.push_back(m.message);
  return ids;
}

int MessageSpy::Count(UINT msg) const {
  return static_cast<int>(std::count_if(messages_.begin(), messages_.end(),
                                        [msg](const MSG& m) { return m.message == msg; }));
}

// A negative `from` counts as 0, and one past the end gives -1. Pass the last index plus one to
// find the next occurrence.
int MessageSpy::IndexOf(UINT msg, int from) const {
  for (size_t i = static_cast<size_t>(std::max(0, from)); i < messages_.size(); ++i)
    if (messages_[i].message == msg) return static_cast<int>(i);
  return -1;
}

// The pointer leads into the spy's own list, and the next recorded message may invalidate it; copy
// the MSG if more input follows.
const MSG* MessageSpy::Last(UINT msg) const {
  for (auto it = messages_.rbegin(); it != messages_.rend(); ++it)
    if (it->message == msg) return &*it;
  return nullptr;
}

// ---- Input ------------------------------------------------------------------------------------

void MouseMove(HWND hwnd, POINT client, int buttonsHeld, int mods) {
  SendMouse(QEvent::MouseMove, hwnd, client, Qt::NoButton, buttonsHeld | g_heldButtons, mods);
}

void MouseDown(HWND hwnd, POINT client, int button, int mods) {
  // Updated before the event is sent, because Qt's button state for a press already includes the
  // pressed button. MouseUp likewise removes its button first.
  g_heldButtons |= button;
  SendMouse(QEvent::MouseButtonPress, hwnd, client, QtButton(button), g_heldButtons, mods);
}

void MouseUp(HWND hwnd, POINT client, int button, int mods) {
  g_heldButtons &= ~button;
  SendMouse(QEvent::MouseButtonRelease, hwnd, client, QtButton(button), g_heldButtons, mods);
}

void Click(HWND hwnd, POINT client, int button, int mods) {
  MouseDown(hwnd, client, button, mods);
  MouseUp(hwnd, client, button, mods);
}

// Sends two ordinary clicks 50 ms apart on the manual clock, not Qt's own double-click event;
// recognising the pair is left to the window layer.
void DoubleClick(HWND hwnd, POINT client, int button, int mods) {
  Click(hwnd, client, button, mods);
  rx::ui::win::AdvanceManualClock(50);
  Click(hwnd, client, button, mods);
}

void Drag(HWND hwnd, POINT from, POINT to, int steps, int button, int mods) {
  // All positions are taken relative to the window as it was at the start,
  // so that a window moved by the drag does not shift the path.
  POINT screenFrom = from, screenTo = to;
  ClientToScreen(hwnd, &screenFrom);
  ClientToScreen(hwnd, &screenTo);
  // Converts at the moment of use, so the same screen point gives the right client point even
  // after the window has moved.
  auto at = [&](POINT screen) {
    POINT c = screen;
    ScreenToClient(hwnd, &c);
    return c;
  };
  MouseDown(hwnd, from, button, mods);
  // Guards the division below against zero or negative steps.
  steps = std::max(1, steps);
  // Whole-number interpolation that ends exactly on the target: from 0 to 10 in 3 steps gives 3,
  // 6, 10.
  for (int i = 1; i <= steps; ++i) {
    POINT s{screenFrom.x + (screenTo.x - screenFrom.x) * i / steps,
            screenFrom.y + (screenTo.y - screenFrom.y) * i / steps};
    // A handler of the previous event may have destroyed the window.
    if (!IsWindow(hwnd)) return;
    MouseMove(hwnd, at(s), 0, mods);
  }
  if (IsWindow(hwnd)) MouseUp(hwnd, at(screenTo), button, mods);
}

// `delta` is Qt's vertical angle delta, where 120 is one notch of a common wheel. No pixel delta
// is given.
void Wheel(HWND hwnd, POINT client, int delta, int mods) {
  QPointF local, global;
  QWidget* host = HostFor(hwnd, client, &local, &global);
  if (!host) return;
  QWheelEvent ev(local, global, QPoint(), QPoint(0, delta), QtButtons(g_heldButtons), QtMods(mods),
                 Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(host, &ev);
  Pump();
}

void KeyDown(int vk, int mods, const std::string& text) {
  QWidget* host = KeyTarget();
  if (!host) return;
  const int key = rx::ui::win::QtKeyFromVirtualKey(vk);
  QString t = QString::fromStdString(text);
  // Text passed by the caller is used as it is, even with Ctrl or Alt. Otherwise it is derived
  // from the key: 'A' (65) gives "a" (97), or "A" with kShift. Shifted digits get none, since
  // their character depends on the keyboard layout.
  if (t.isEmpty()) {
    if (vk >= 'A' && vk <= 'Z') t = QChar((mods & kShift) ? vk : vk + 32);
    if (vk >= '0' && vk <= '9' && !(mods & kShift)) t = QChar(vk);
    if (vk == VK_SPACE) t = QStringLiteral(" ");
    if (vk == VK_RETURN) t = QStringLiteral("\r");
    if (vk == VK_ESCAPE) t = QChar(0x1B);
    if (vk == VK_BACK) t = QChar(0x08);
    if (vk == VK_TAB) t = QChar(0x09);
    // A chord types nothing, so the derived character is dropped.
    if (mods & (kCtrl | kAlt)) t.clear();
  }
  QKeyEvent ev(QEvent::KeyPress, key, KeyMods(vk, mods), t);
  QCoreApplication::sendEvent(host, &ev);
  Pump();
}

// Queues the key and returns without pumping, so it can be posted before a call that runs its own
// loop, such as a modal dialog. The receiving widget is fixed now, not at delivery. Qt owns posted
// events and deletes them, hence `new`.
void PostKey(int vk) {
  QWidget* host = KeyTarget();
  if (!host) return;
  const int key = rx::ui::win::QtKeyFromVirtualKey(vk);
  QCoreApplication::postEvent(host, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
  QCoreApplication::postEvent(host, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

// Queues a chord as separate strokes. For kCtrl | kShift with S: Shift down, Ctrl down, S down,
// Shift up, Ctrl up, S up. The modifiers come up before the key, so its release carries none.
void PostChord(int vk, int mods) {
  QWidget* host = KeyTarget();
  if (!host) return;
  const int key = rx::ui::win::QtKeyFromVirtualKey(vk);
  const std::pair<int, int> modifiers[] = {{kShift, Qt::Key_Shift}, {kCtrl, Qt::Key_Control}, {kAlt, Qt::Key_Alt}};
  for (const auto& [bit, qt] : modifiers)
    if (mods & bit) QCoreApplication::postEvent(host, new QKeyEvent(QEvent::KeyPress, qt, QtMods(mods)));
  QCoreApplication::postEvent(host, new QKeyEvent(QEvent::KeyPress, key, KeyMods(vk, mods)));
  for (const auto& [bit, qt] : modifiers)
    if (mods & bit) QCoreApplication::postEvent(host, new QKeyEvent(QEvent::KeyRelease, qt, Qt::NoModifier));
  QCoreApplication::postEvent(host, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

void KeyUp(int vk, int mods) {
  QWidget* host = KeyTarget();
  if (!host) return;
  QKeyEvent ev(QEvent::KeyRelease, rx::ui::win::QtKeyFromVirtualKey(vk), KeyMods(vk, mods));
  QCoreApplication::sendEvent(host, &ev);
  Pump();
}

// KeyUp looks up its target anew, so when the press moves the focus to another top-level, the
// release goes there.
void Key(int vk, int mods) {
  KeyDown(vk, mods);
  KeyUp(vk, mods);
}

// Takes a Qt key code directly, past the virtual-key table, and derives no text. Both events go to
// the widget found at the start, with no pump in between.
void DesktopKey(int qtKey, int mods, const std::string& text) {
  QWidget* host = KeyTarget();
  if (!host) return;
  const Qt::KeyboardModifiers m = QtMods(mods);
  QKeyEvent down(QEvent::KeyPress, qtKey, m, QString::fromStdString(text));
  QCoreApplication::sendEvent(host, &down);
  QKeyEvent up(QEvent::KeyRelease, qtKey, m);
  QCoreApplication::sendEvent(host, &up);
  Pump();
}

void DropFiles(HWND hwnd, POINT client, const std::vector<std::string>& files) {
  QPointF local, global;
  QWidget* host = HostFor(hwnd, client, &local, &global);
  if (!host) return;
  std::vector<std::string> copy = files;
  POINT screen{static_cast<LONG>(global.x()), static_cast<LONG>(global.y())};
  // Hands the drop straight to the window layer in screen coordinates, without Qt's drag events.
  // The cast relies on the host of a top-level being a HostWidget.
  rx::ui::win::DeliverDrop(static_cast<rx::ui::win::HostWidget*>(host), copy,
                           QPoint(screen.x, screen.y));
  Pump();
}

// ---- Snapshots ----------------------------------------------------------------------------------

QImage Snapshot(HWND hwnd) {
  // Lets outstanding painting reach the surfaces before they are read.
  Pump();
  WindowObj* w = Find(hwnd);
  if (!w) return QImage();
  QImage img = Compose(w);
  // Compose leaves the root's own shape and layering undone, so they are applied to the finished
  // image here, as transparency.
  if (w->hasShape) {
    for (int y = 0; y < img.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x)
        if (!w->shape.contains(QPoint(x, y))) row[x] = 0;
    }
  }
  if (w->exStyle & WS_EX_LAYERED) {
    const QRgb key = qRgb(GetRValue(w->layeredKey), GetGValue(w->layeredKey), GetBValue(w->layeredKey));
    for (int y = 0; y < img.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) {
        if ((w->layeredFlags & LWA_COLORKEY) && (row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) {
          row[x] = 0;
          continue;
        }
        // Scales the alpha already there and keeps the colour: 200 with a layer alpha of 128
        // becomes 200 * 128 / 255 = 100.
        if (w->layeredFlags & LWA_ALPHA)
          row[x] = (row[x] & 0xFFFFFF) | (static_cast<QRgb>(qAlpha(row[x]) * w->layeredAlpha / 255) << 24);
      }
    }
  }
  return img;
}

COLORREF PixelAt(const QImage& image, int x, int y) {
  // Cannot be mistaken for a colour, because RGB() leaves the top byte 0; white is 0x00FFFFFF.
  // Alpha is dropped below, so a pixel cut out by Snapshot reads as black.
  if (!image.valid(x, y)) return 0xFFFFFFFF;
  const QRgb p = image.pixel(x, y);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

// Does nothing unless the variable names a folder. That folder must exist already, as QImage::save
// does not create it.
void SaveSnapshot(const QImage& image, const std::string& name) {
  const char* dir = std::getenv("RX_UI_SNAPSHOT_DIR");
  if (!dir || !*dir || image.isNull()) return;
  image.save(QString::fromUtf8(dir) + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png"));
}

// The smallest box around the pixels of exactly this colour, so blended edges of smoothed text do
// not count. Hits at (3, 4) and (7, 5) give a box at (3, 4) of 5 x 2; no hit gives a null
// rectangle.
QRect InkBox(const QImage& image, const QRect& area, COLORREF colour) {
  QRect box;
  const QRect in = area.intersected(image.rect());
  for (int y = in.top(); y <= in.bottom(); ++y)
    for (int x = in.left(); x <= in.right(); ++x)
      if (PixelAt(image, x, y) == colour) box = box.united(QRect(x, y, 1, 1));
  return box;
}

// Lists the windows whose visibility in the window layer differs from that of their Qt widget. The
// walk does not go below a window that has no widget.
std::vector<HWND> ScreenDisagreements(HWND root) {
  std::vector<HWND> found;
  std::vector<HWND> todo{root};
  while (!todo.empty()) {
    const HWND h = todo.back();
    todo.pop_back();
    const rx::ui::win::WindowObj* w = rx::ui::win::Find(h);
    if (!w || w->destroying || !w->widget) continue;
    if ((IsWindowVisible(h) != FALSE) != w->widget->isVisible()) found.push_back(h);
    todo.insert(todo.end(), w->children.begin(), w->children.end());
  }
  return found;
}

namespace {

// The text of a control as it is drawn: "&" marks gone, trailing blanks cut.
std::string ShownText(HWND h) {
  char buffer[512] = {};
  GetWindowText(h, buffer, sizeof buffer);
  std::string shown;
  for (const char* c = buffer; *c; ++c) {
    // Of a doubled "&" the first is kept and the second dropped: "Save && &Exit" becomes "Save &
    // Exit".
    if (*c == '&' && c[1] != '&') continue;
    shown += *c;
  }
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

// The size of `text` in the control's own font.
SIZE TextSize(HWND h, const std::string& text) {
  HDC dc = GetDC(h);
  // Without the control's font the width would be that of the device context's default. The old
  // font goes back before the context is released.
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(h, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return size;
}

// Walks the visible windows of class `cls` under `root` and lists those
// whose text `fits` says does not fit (given the text's size and the client
// size), as "id <id> \"<text>\": <needed> px in <room> px".
std::vector<std::string> ClippedTexts(HWND root, const char* cls,
                                      const std::function<int(HWND, DWORD style, SIZE text, SIZE client)>& room) {
  // `room` returns the pixels available for one line of text, or a negative number to leave the
  // control out.
  std::vector<std::string> found;
  std::vector<HWND> todo{root};
  while (!todo.empty()) {
    const HWND h = todo.back();
    todo.pop_back();
    const rx::ui::win::WindowObj* w = rx::ui::win::Find(h);
    if (!w || w->destroying) continue;
    // Done before the filters, so controls inside windows of another class are reached too.
    todo.insert(todo.end(), w->children.begin(), w->children.end());
    char name[32] = {};
    GetClassName(h, name, sizeof name);
    if (h == root || std::string(name) != cls || !IsWindowVisible(h)) continue;
    const std::string shown = ShownText(h);
    // A text with line breaks cannot be judged by a single-line width.
    if (shown.empty() || shown.find('\n') != std::string::npos) continue;
    RECT rc{};
    GetClientRect(h, &rc);
    const SIZE client{rc.right - rc.left, rc.bottom - rc.top};
    const SIZE size = TextSize(h, shown);
    const int space = room(h, static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE)), size, client);
    // An exact fit passes: 60 px of text in 60 px is fine, 61 is reported.
    if (space >= 0 && size.cx > space) {
      found.push_back("id " + std::to_string(GetDlgCtrlID(h)) + " \"" + shown + "\": " + std::to_string(size.cx) +
                      " px in " + std::to_string(space) + " px");
    }
  }
  return found;
}

}  // namespace

std::vector<std::string> ClippedChoiceTexts(HWND root) {
  return ClippedTexts(root, "Button", [](HWND, DWORD style, SIZE, SIZE client) {
    // The button type is a number within the masked bits, not a set of flags, so it must be
    // compared whole.
    const DWORD type = style & BS_TYPEMASK;
    const bool choice = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                        type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
    // A push-like toggle draws its text across the whole button, as a push
    // button does; a multi-line one wraps.
    if (!choice || (style & (BS_MULTILINE | BS_PUSHLIKE))) return -1;
    // The painter's box of 13 px and its gap of 4 before the text.
    return static_cast<int>(client.cx) - 17;
  });
}

std::vector<std::string> ClippedLabelTexts(HWND root) {
  return ClippedTexts(root, "Static", [](HWND, DWORD style, SIZE text, SIZE client) {
    const DWORD type = style & SS_TYPEMASK;
    // Only plain text labels are judged. With text 13 px high, a label of 26 px is left out as
    // wrapping, while one of 25 px is checked.
    const bool label = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
                       type == SS_LEFTNOWORDWRAP;
    // A label high enough for a second line wraps its text there.
    if (!label || client.cy >= 2 * text.cy) return -1;
    return static_cast<int>(client.cx);
  });
}

// ---- Modal guard ----------------------------------------------------------------------------------

namespace {
// Serves only to tell guards apart and is never dereferenced.
const void* g_currentGuard = nullptr;  // the guard whose hook is installed
}  // namespace

// Shared state, so that the hook and pending timers can outlive the guard: they hold weak pointers
// and do nothing once it is gone.
struct ModalGuard::State {
  std::function<void(HWND)> action;
  unsigned watchdogMs;
  int fired = 0;
  int started = 0;
};

ModalGuard::ModalGuard(std::function<void(HWND)> action, unsigned watchdogMs)
    : state_(std::make_shared<State>()) {
  state_->action = std::move(action);
  state_->watchdogMs = watchdogMs;
  std::weak_ptr<State> weak = state_;
  g_currentGuard = state_.get();
  rx::ui::win::SetModalLoopHook([weak](HWND hwnd) {
    auto s = weak.lock();
    if (!s) return;
    ++s->started;
    // Runs on real time, unlike the window timers, so it fires even though the manual clock stands
    // still. Each modal loop gets its own timer.
    QTimer::singleShot(static_cast<int>(s->watchdogMs), [weak, hwnd] {
      auto st = weak.lock();
      // The guard is gone or the loop ended in time, so there is nothing to stop.
      if (!st || !rx::ui::win::IsInModalLoop(hwnd)) return;
      ++st->fired;
      rx::ui::win::EndModalLoop(hwnd, -1);
    });
    // Called after the watchdog is armed, so a loop that the action fails to end is still ended.
    // `s` keeps the state alive even if the action replaces the guard.
    if (s->action) s->action(hwnd);
  });
}

// WindowTest::OnModalLoop builds the new guard before the old one is destroyed; clearing the hook
// unconditionally would disarm the new one.
ModalGuard::~ModalGuard() {
  // A newer guard keeps its hook.
  if (g_currentGuard == state_.get()) {
    rx::ui::win::SetModalLoopHook({});
    g_currentGuard = nullptr;
  }
}

// Counts the loops the watchdog had to end with -1; WindowTest::TearDown expects 0.
int ModalGuard::watchdogFired() const { return state_->fired; }
int ModalGuard::loopsStarted() const { return state_->started; }

}  // namespace rx::ui::testing
