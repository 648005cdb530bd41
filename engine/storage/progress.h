#pragma once
// Progress of long sample operations and their interruption by the user.
//
// Operations that may be interrupted set AbortAllowed and ProcessRunFlag
// before they run and poll ProcessRunFlag; Esc during a cursor run asks the
// user (CheckUserAbort). Only the user-interface thread touches the progress
// display; workers drive it through a ProgressReporter, which posts message
// 1148 to the main window.
#include <atomic>
#include <cstdint>
#include <memory>

namespace rx {

struct VPointer;

// ---- program-wide interruption state ---------------------------------------
extern std::atomic<int32_t> ProcessRunFlag;
extern std::atomic<int32_t> AbortAllowed;
extern std::atomic<int32_t> AbortQuestionOpen;
extern std::atomic<int32_t> PauseWarningKind;   // 0..4
extern std::atomic<int32_t> NoPauseWarning;     // 0/1
extern std::atomic<int32_t> IncompleteWarning;  // 0/1
extern std::atomic<int32_t> IncompleteAnswer;   // 1 go on, 0 stop

inline constexpr int kVkEscape = 0x1B;
inline constexpr int kVkReturn = 0x0D;
inline constexpr int kVkSpace = 0x20;
inline constexpr int kVkMenu = 0x12;  // Alt
inline constexpr uint32_t kMsgProgressReporter = 1148;

// Lets Esc interrupt an operation while the scope lives (AbortAllowed 1),
// then puts back what the caller had.
class AbortAllowedScope {
 public:
  AbortAllowedScope() : before_(AbortAllowed.exchange(1)) {}
  ~AbortAllowedScope() { AbortAllowed.store(before_); }
  AbortAllowedScope(const AbortAllowedScope&) = delete;
  AbortAllowedScope& operator=(const AbortAllowedScope&) = delete;

 private:
  int32_t before_;
};

// ---- keys --------------------------------------------------------------------
// True when the program's window has the focus (or there is no window system
// to ask, as in tests).
bool IsOwnProcessForeground();
// True when this process is in the foreground and Esc is down; then waits
// until Esc is released.
bool CheckEscapeKey();
bool IsAltKeyDown();
// Waits until Esc is no longer held down.
void WaitForEscapeRelease();
// Forgets an earlier Esc press (read once at the start of a run).
void ResetEscapeState();

// ---- interruption --------------------------------------------------------------
// The Esc question during a cursor run (called by NextPage and PrevPage).
void CheckUserAbort(const VPointer* cursor);
// The plain Esc question for operations without a cursor.
void CheckUserAbortSimple();

// ---- progress display -------------------------------------------------------------
struct ProgressDisplayRecord {
  int64_t start = 0;
  int64_t end = 0;
  int32_t shown = 0;
  int32_t textId = 0;
  int32_t word1 = 0;
  int32_t word2 = 0;
  uint32_t flags = 0;
};

// What the main window offers for its progress display; installed by the
// shell. Without one, the display calls do nothing.
class ProgressDisplaySink {
 public:
  virtual ~ProgressDisplaySink() = default;
  virtual void Start(const ProgressDisplayRecord& record) = 0;
  virtual void Move(int64_t value, const ProgressDisplayRecord& record, int textId,
                    uint32_t flags) = 0;
  virtual void End(const ProgressDisplayRecord& record) = 0;
  // Dispatches pending window messages (the pump of PumpProgressMessages);
  // true when a key-down of Enter, Esc or Space was taken out of the queue.
  virtual bool Pump() { return false; }
  // True while the main window's abort window is open.
  virtual bool HasAbortWindow() const { return false; }
  // True once for an Esc key-down that the pump took out of the queue since
  // the last call: the window layer keeps no held state of that key.
  virtual bool TakeEscapePress() { return false; }
};
// Returns the previous sink; null restores the silent default.
ProgressDisplaySink* SetProgressDisplaySink(ProgressDisplaySink* sink);

// The playing flag of the transport as the cursor runs see it (set by the
// playback side). While it is 1 no question is asked.
extern std::atomic<int32_t> ProgressPlaybackRunning;

void PumpProgressMessages();
ProgressDisplayRecord& DefaultProgressRecord();
void StartProgressEx(ProgressDisplayRecord* record, int64_t start, int64_t end, int textId,
                     int32_t word1, int32_t word2, uint32_t flags);
void StartProgress(int64_t start, int64_t end, int textId, int32_t word1, int32_t word2,
                   uint32_t flags);
void SetProgress(int64_t position, bool pump);
void EndProgress();
void EndProgressWrap();
// Pumps and, when the cursor shows the display, advances it to the block's
// first sample index.
void ProgressStepForCursor(VPointer* cursor, int64_t blockFirstSample);

// ---- progress of a worker -------------------------------------------------------------
// The state a reporter shares with the messages it posted; each message holds
// a reference, so the state outlives the reporter while messages are queued.
struct ProgressShared {
  std::atomic<int64_t> start{0};
  std::atomic<int64_t> end{0};
  std::atomic<int64_t> position{0};
  std::atomic<int64_t> offset{0};
  std::atomic<uint32_t> flags{0};
  std::atomic<int32_t> textId{0};
  std::atomic<int32_t> scaled{0};
  std::atomic<int32_t> pending{0};
  ProgressDisplayRecord record;  // touched on the user-interface thread only
};

class ProgressReporter {
 public:
  ProgressReporter();
  ~ProgressReporter();
  ProgressReporter(const ProgressReporter&) = delete;
  ProgressReporter& operator=(const ProgressReporter&) = delete;

  void Clear();
  // flags: 0x1 passed to the display, 0x2 pump on every update, 0x4 keep the
  // offset.
  void Start(int64_t start, int64_t end, int textId, uint32_t flags);
  void Update(int64_t position);
  void End();
  // End, then wait (at most about 800 ms) for the main window to take the
  // posted messages. Freeing the reporter afterwards is safe either way: the
  // messages keep the shared state alive.
  void EndAndWait();

  void SetOffset(int64_t offset) { shared_->offset = offset; }
  bool Started() const { return started_; }
  int32_t Pending() const { return shared_->pending.load(); }
  const std::shared_ptr<ProgressShared>& Shared() const { return shared_; }

 private:
  void Post(uintptr_t what);
  std::shared_ptr<ProgressShared> shared_;
  int64_t lastUpdateMs_ = 0;
  bool started_ = false;
};

// The main window's handling of message 1148 (wParam 1 start, 2 end, 3 move;
// lParam as posted). Always releases the message's hold on the state.
void HandleProgressReporterMessage(uintptr_t wParam, intptr_t lParam);

// Milliseconds of a monotonic clock.
int64_t ProgressClockMs();

}  // namespace rx
