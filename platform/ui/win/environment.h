#pragma once
// The layer's clock, cursor position and key-state table, which tests replace
// so that time and input are under their control; the message loop hooks of
// the application object; modal loops. No Qt here.
#include <functional>

#include "platform/ui/win/winapi.h"

namespace rx::ui::win {

// ---- Clock --------------------------------------------------------------------
// Message times, GetTickCount and the timers all read this clock. By default
// it follows the system's monotonic clock; a manual clock only moves when told.
void UseManualClock(DWORD startMs);
void UseSystemClock();
bool IsManualClock();
DWORD Now();
// Moves the manual clock forward (no messages are delivered; see the test
// harness's Advance for that).
void AdvanceManualClock(DWORD ms);

// ---- Cursor and keys ------------------------------------------------------------
// The position GetCursorPos reports (also moved by every mouse message).
void SetCursorPosition(POINT screenPt);
// Sets a key of the table GetKeyState and GetAsyncKeyState read. Input moves
// it too; tests use it for modifiers held "outside" the window.
void SetKeyDown(int vk, bool down);
void ResetKeyState();

// ---- Message loop hooks -------------------------------------------------------------
// One step of the loop: takes the next message that is due, offers it to the
// filter (PreTranslateMessage of the hooks), translates and dispatches it.
// FALSE when nothing was due or the message taken was WM_QUIT (the loop then
// ends). An exception of a handler passes through to the caller.
BOOL PumpOneMessage();
// The message the last PumpOneMessage took.
const MSG& LastPumpedMessage();

// The application object plugs into the layer's loop through this interface.
class MessageLoopHooks {
 public:
  virtual ~MessageLoopHooks() = default;
  // The loop's step; an override wraps PumpOneMessage (to catch what the
  // handlers throw, for instance) and must call it to move the queue on. An
  // exception that leaves it ends the program: the loop never runs on with
  // the state a handler left half-done.
  virtual BOOL PumpMessage() { return PumpOneMessage(); }
  // Sees every queued and input message before it is translated and
  // dispatched; TRUE consumes it.
  virtual BOOL PreTranslateMessage(MSG* msg) = 0;
  // FALSE when the message does not end an idle phase.
  virtual BOOL IsIdleMessage(MSG* msg) = 0;
  // Idle processing with a count that starts at 0 after every message that
  // ends an idle phase; TRUE asks for more idle time.
  virtual BOOL OnIdle(LONG count) = 0;
};
void SetMessageLoopHooks(MessageLoopHooks* hooks);  // null removes them
MessageLoopHooks* GetMessageLoopHooks();

// Runs the program's main loop (Qt's, which drives the layer's queue) until
// PostQuitMessage; returns its exit code. A quit while no main loop runs
// ends only the modal loops.
int RunMainLoop();

// Processes everything that is due now: messages sent from other threads,
// posted messages, input held by the layer, WM_PAINT and due WM_TIMER, then
// one step of idle processing. Returns without waiting.
void PumpMessages();
// The pump of a long operation that holds the user-interface thread:
// dispatches the posted messages listed, the messages of `inputWindow`
// (its progress window, or null) and every WM_PAINT, and lets Qt draw.
// Input reaches `inputWindow` only; the rest is dropped, and key-downs of
// Enter, Esc and Space are taken from every window. Nothing else of the
// queue runs (no commands, timers or idle work) until the pump returns.
// Returns the virtual key of a first taken key-down (auto-repeats do not
// count), else 0.
int PumpForOperation(HWND inputWindow, const UINT* messages, int count);
// User-interface thread: returns once the key is up, at the latest after
// limitMs, pumping as PumpForOperation does meanwhile (the release comes
// with the window events): a window closed by a held key hands neither its
// repeats nor its release to the window below.
void WaitKeyUp(int virtualKey, int limitMs);

// ---- Modal loops ------------------------------------------------------------------
// Runs a nested loop until EndModalLoop(hwnd, result) or the window is
// destroyed (result -1). The window's owner is disabled meanwhile and
// re-enabled and activated afterwards.
int RunModalLoop(HWND hwnd);
void EndModalLoop(HWND hwnd, int result);
bool IsInModalLoop(HWND hwnd);
// Called at the start of each modal loop, once the loop runs (tests end
// dialogs through it).
void SetModalLoopHook(std::function<void(HWND)> hook);

// ---- Sounds ----------------------------------------------------------------------
// MessageBeep calls this hook with its type instead of sounding the
// system's beep (tests observe beeps through it); an empty function restores
// the beep.
void SetMessageBeepHook(std::function<void(UINT)> hook);

// ---- Cross-thread sends -------------------------------------------------------------
// How long SendMessage from another thread waits for an answer (default 5 s).
void SetSendTimeout(unsigned ms);

// ---- Window regions from pictures -------------------------------------------------------
// A region of the pixels of a 32-bit picture (0xAARRGGBB words, `stride`
// bytes per row, top-down) that do not match `key` (a COLORREF) within
// `tolerance` (a COLORREF of per-channel tolerances), made of row runs, in
// picture coordinates. Null when the picture is missing.
HRGN RegionFromPicture(const uint32_t* pixels, int width, int height, int stride, COLORREF key,
                       COLORREF tolerance);

}  // namespace rx::ui::win
