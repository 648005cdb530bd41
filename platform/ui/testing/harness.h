#pragma once
// Test harness of the window layer: message spies, synthetic input through
// the same path as real input, a controlled clock, snapshots composed from
// the windows' own surfaces, and a guard for modal loops. Tests only; it
// pulls in QImage.
#include <QImage>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/win/environment.h"
#include "platform/ui/win/winapi.h"

namespace rx::ui::testing {

// Manual clock at 1000 ms, cursor at (0, 0), no keys down, no modal hook.
void ResetEnvironment();
// Destroys every top-level window that is left.
void DestroyAllWindows();
// Delivers everything that is due now (Qt events and the layer's queue).
void Pump();
// Moves the manual clock by `ms`, firing due timers in time order (a timer
// due several times fires each time), pumping after each step.
void Advance(DWORD ms);

// Records every message the window procedure of `hwnd` (and with
// `withChildren` of its descendants) receives, sent or dispatched.
class MessageSpy {
 public:
  explicit MessageSpy(HWND hwnd, bool withChildren = false);
  ~MessageSpy();
  MessageSpy(const MessageSpy&) = delete;
  MessageSpy& operator=(const MessageSpy&) = delete;

  const std::vector<MSG>& messages() const { return messages_; }
  std::vector<UINT> Ids() const;
  // The sequence restricted to the given message ids.
  std::vector<UINT> Only(std::initializer_list<UINT> ids) const;
  int Count(UINT msg) const;
  // Index of the first `msg` (from `from`), -1 when absent.
  int IndexOf(UINT msg, int from = 0) const;
  const MSG* Last(UINT msg) const;
  void Clear() { messages_.clear(); }

 private:
  HWND hwnd_;
  bool withChildren_;
  int observer_ = 0;
  std::vector<MSG> messages_;
};

// Modifier keys held during synthetic input.
// kKeypad: the key is one of the numeric keypad's.
enum Modifier : int { kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4, kKeypad = 8 };
enum Button : int { kLeft = 1, kRight = 2, kMiddle = 4 };

// Mouse input at a point in `hwnd`'s client coordinates, delivered to the
// host of its top-level window as the desktop would (the layer does hit
// testing, capture and activation). Each call pumps afterwards.
void MouseMove(HWND hwnd, POINT client, int buttonsHeld = 0, int mods = kNone);
void MouseDown(HWND hwnd, POINT client, int button = kLeft, int mods = kNone);
void MouseUp(HWND hwnd, POINT client, int button = kLeft, int mods = kNone);
void Click(HWND hwnd, POINT client, int button = kLeft, int mods = kNone);
void DoubleClick(HWND hwnd, POINT client, int button = kLeft, int mods = kNone);
// Press at `from`, `steps` moves to `to` (which may lie outside the window),
// release at `to`.
void Drag(HWND hwnd, POINT from, POINT to, int steps = 4, int button = kLeft, int mods = kNone);
void Wheel(HWND hwnd, POINT client, int delta, int mods = kNone);
// Keys go to the window with the focus (else the active window).
void KeyDown(int vk, int mods = kNone, const std::string& text = {});
void KeyUp(int vk, int mods = kNone);
void Key(int vk, int mods = kNone);  // down and up; letters and digits carry their text
// A key as the desktop names it (a Qt key code, which for a shifted
// character is the character's own: Qt::Key_Exclam for Shift+1) with the
// text it types, pressed and released.
void DesktopKey(int qtKey, int mods, const std::string& text);
// A key pressed and released as the desktop queues it: delivered by the
// next processing of Qt's events (a long operation's pump, say), not now.
void PostKey(int vk);
// A shortcut as a quick hand (or xdotool) gives it, queued in one burst for
// the next processing of Qt's events: the modifiers of `mods` pressed, the
// key pressed, the modifiers let go, then the key.
void PostChord(int vk, int mods);
// Files dropped at a client point of `hwnd`.
void DropFiles(HWND hwnd, POINT client, const std::vector<std::string>& files);

// The window as it would appear: its surface with its visible descendants
// composed in z-order, cut by window regions and clipped to each parent's
// client area; layered windows with their colour key and constant alpha.
// ARGB32; pixels outside the window's region are transparent.
QImage Snapshot(HWND hwnd);
// The pixel of a snapshot as a COLORREF (alpha dropped).
COLORREF PixelAt(const QImage& image, int x, int y);
// Writes `image` as <dir>/<name>.png when RX_UI_SNAPSHOT_DIR names a folder,
// so that a developer can look at what a test saw; does nothing otherwise.
void SaveSnapshot(const QImage& image, const std::string& name);
// The bounding box of the pixels of `colour` inside `area` (snapshot
// coordinates); empty when there are none.
QRect InkBox(const QImage& image, const QRect& area, COLORREF colour);

// Runs `action` at the start of every modal loop; a loop still running
// `watchdogMs` later (real time) is ended with -1 and counted as a failure.
class ModalGuard {
 public:
  explicit ModalGuard(std::function<void(HWND)> action = {}, unsigned watchdogMs = 3000);
  ~ModalGuard();
  ModalGuard(const ModalGuard&) = delete;
  ModalGuard& operator=(const ModalGuard&) = delete;
  int watchdogFired() const;
  int loopsStarted() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace rx::ui::testing
