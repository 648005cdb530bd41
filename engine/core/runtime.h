#pragma once
// Program-wide run-time state of the application shell that the engine
// reads and writes: the RuntimeFlags word, the crash log, the please-wait
// window and the status line. No Qt here: the engine includes this header.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace rx {

// RuntimeFlags bits.
inline constexpr uint32_t kRuntimeSyncMessages = 0x80;       // sync messages with the other programs registered
inline constexpr uint32_t kRuntimeNoReaderData = 0x8000;     // sample readers not opened: data reads as zeros
inline constexpr uint32_t kRuntimeMessageBoxOpen = 0x1000000;
inline constexpr uint32_t kRuntimeDeleteQuietly = 0x200000;  // closed windows delete their projects without telling peers
inline constexpr uint32_t kRuntimeClosing = 0x400000;   // the main window is closing
inline constexpr uint32_t kRuntimeQuiet = 0x20000000;        // batch: no boxes, two-button requesters confirmed

extern std::atomic<uint32_t> RuntimeFlags;

// The second run-time flag word.
inline constexpr uint32_t kRuntime2LoadingLayout = 0x10;  // a window layout is being restored: stay quiet
inline constexpr uint32_t kRuntime2VideoDrawingOff = 0x100;  // the video strip and frames are not drawn
extern std::atomic<uint32_t> RuntimeFlags2;
void SetRuntimeFlag2(uint32_t bits, bool on);

inline bool IsQuietMode() { return (RuntimeFlags.load() & kRuntimeQuiet) != 0; }
void SetRuntimeFlag(uint32_t bits, bool on);

// The crash log: "Crash.log" in the settings folder.
std::string CrashLogPath();
// Appends the text and "\r\n" to the crash log; with header != 0 first the
// dated header with the program title. 0 when the file cannot be written.
int AppendCrashLog(const char* text, int header);

// The filter the next load-audio dialog starts with (1: the one used
// last); that dialog takes it and sets it back to 1. User-interface thread.
void SetLoadAudioFilterChoice(int filter);
[[nodiscard]] int LoadAudioFilterChoice();

// The program title (string 179).
std::string ProgramTitle();

// Destroys the current please-wait window when called on the user-interface
// thread; nothing elsewhere or without a window. The window code installs
// the closer.
void ClosePleaseWait();
void SetPleaseWaitCloser(std::function<void()> closer);

// Status line of the main window: copies the text into status pane 0 and
// posts message 1144; any thread may call it.
inline constexpr uint32_t kMsgStatusText = 1144;
void PostStatusText(const char* text);
std::string StatusPaneText();

// A status pane by kind: the pane is the low word (1 the record messages,
// 0x80002 and 0x60002 pane 2). The text is kept and message 1144 tells the
// main window (wParam the kind); an empty text clears the pane. Any thread.
inline constexpr int kStatusPanes = 8;
void SetStatusText(const char* text, uint32_t kind);
[[nodiscard]] std::string StatusPaneText(int pane);
// The main window's handling of 1144: the pane's text becomes the shown one
// and its time is taken for the clear after 2000 ms. Returns the pane.
int OnStatusTextMessage(uintptr_t kind, uint32_t nowMs);
// The heartbeat's clear: panes shown for more than 2000 ms are emptied.
void ClearStaleStatusPanes(uint32_t nowMs);

// The running modal state (kind -1 for a dialog), 0 when none; mouse
// presses in the project views are ignored while it is not 0. Guards nest:
// each gives back the kind it found.
class ModalGuard {
 public:
  explicit ModalGuard(int kind = -1);
  ~ModalGuard();
  ModalGuard(const ModalGuard&) = delete;
  ModalGuard& operator=(const ModalGuard&) = delete;

 private:
  int previous_;
};
[[nodiscard]] int GetModalGuardKind();

// Handler of message 1145 (a message box asked for by a worker thread):
// shows the oldest queued text with the program title and the flags, with
// the message-box-open bit set while it is shown. The main window calls it
// on the user-interface thread. Returns the pressed button, 0 when nothing
// was pending.
int OnMessageBoxRequest(uint32_t flags);

}  // namespace rx
