/*
 * Holds the program-wide state of the shell: two atomic flag words, the crash log, the please-wait
 * closer, the status panes and the modal kind. A status text takes three steps: a setter stores it
 * under the Shell() mutex and posts a message, the message's handler notes when it was shown, and
 * a later sweep empties the pane. Messages are posted and the closer is run only after that mutex
 * is released.
 */
#include "engine/core/runtime.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "engine/core/failure.h"
#include "engine/services/strings.h"
#include "platform/base/folders.h"
#include "platform/base/strings.h"
#include "platform/base/userbridge.h"

namespace rx {

std::atomic<uint32_t> RuntimeFlags{0};
std::atomic<uint32_t> RuntimeFlags2{0};

namespace {

// Allocated on first use and never freed, so a thread that reports while static objects are being
// destroyed still finds a living mutex. Shell() does the same.
std::mutex& CrashLogMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

// The mutex guards all the other fields. For pane 0 statusText is the text that counts:
// PostStatusText writes only that one, so panes[0] can be older.
struct ShellState {
  std::mutex mutex;
  std::function<void()> pleaseWaitCloser;
  std::string statusText;
  std::string panes[kStatusPanes];
  uint32_t shownAt[kStatusPanes] = {};
  bool shown[kStatusPanes] = {};
  // Each text set counts; the message that shows it takes the count, so
  // that the clear due to an older text never wipes a newer one whose own
  // message is still on its way.
  uint32_t setCount[kStatusPanes] = {};
  uint32_t shownCount[kStatusPanes] = {};
};

std::atomic<int> g_modalKind{0};

// The low 16 bits pick the pane, so 0x80002 gives pane 2. A number of 8 or more falls back to pane
// 0, which keeps the array index in range.
int PaneOfKind(uintptr_t kind) {
  const int pane = static_cast<int>(kind & 0xFFFF);
  return pane < kStatusPanes ? pane : 0;
}

ShellState& Shell() {
  static ShellState* s = new ShellState;
  return *s;
}

}  // namespace

// The bits change in one atomic step, so threads that set different bits at the same time do not
// undo each other's change.
void SetRuntimeFlag(uint32_t bits, bool on) {
  if (on)
    RuntimeFlags.fetch_or(bits);
  else
    RuntimeFlags.fetch_and(~bits);
}

void SetRuntimeFlag2(uint32_t bits, bool on) {
  if (on) {
    RuntimeFlags2.fetch_or(bits);
  } else {
    RuntimeFlags2.fetch_and(~bits);
  }
}

std::string CrashLogPath() { return platform::SettingsFolder() + "/Crash.log"; }

namespace {
// A plain int without a lock, so both accessors have to stay on one thread.
int g_loadAudioFilter = 1;
}  // namespace

void SetLoadAudioFilterChoice(int filter) { g_loadAudioFilter = filter; }
int LoadAudioFilterChoice() { return g_loadAudioFilter; }

// The running program's own name (each program of the suite sets it).
std::string ProgramTitle() { return platform::ProgramName(); }

int AppendCrashLog(const char* text, int header) {
  std::string out;
  if (header != 0) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char head[512];
    // snprintf cuts the header to the buffer, so a long program title cannot overrun it. tm_mon
    // counts from 0, so month 2 prints as 03.
    std::snprintf(head, sizeof head,
                  "\r\n\r\n----------------------------------------------------------------------"
                  "\r\n%s   %02d.%02d.%d  %02d:%02d\r\n"
                  "----------------------------------------------------------------------\r\n",
                  ProgramTitle().c_str(), local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                  local.tm_hour, local.tm_min);
    out = head;
  }
  if (text != nullptr) out += text;
  out += "\r\n";

  // Reports come from any thread; one at a time keeps them whole.
  std::lock_guard<std::mutex> lock(CrashLogMutex());
  platform::EnsureSettingsFolder();
  // Append mode creates a missing file and puts each report after the earlier ones.
  std::FILE* f = std::fopen(CrashLogPath().c_str(), "ab");
  if (f == nullptr) return 0;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fwrite may only fill the buffer, so a full disk can show up first in fclose. The close has its
  // own statement so that it also runs after a short write.
  const bool closed = std::fclose(f) == 0;
  return ok && closed ? 1 : 0;
}

void SetPleaseWaitCloser(std::function<void()> closer) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  Shell().pleaseWaitCloser = std::move(closer);
}

// The closer is copied under the lock and called without it: the mutex is not recursive, so a
// closer that set a status text would otherwise block itself. It stays installed, and a second
// call runs it again.
void ClosePleaseWait() {
  if (!platform::GetUserBridge().IsUiThread()) return;
  std::function<void()> closer;
  {
    std::lock_guard<std::mutex> lock(Shell().mutex);
    closer = Shell().pleaseWaitCloser;
  }
  if (closer) closer();
}

void PostStatusText(const char* text) {
  {
    std::lock_guard<std::mutex> lock(Shell().mutex);
    Shell().statusText = text ? text : "";
    // The count rises under the same lock as the text, so no reader sees a new text with an old
    // count.
    ++Shell().setCount[0];
  }
  platform::GetUserBridge().PostToMainWindow(kMsgStatusText, 0, 0);
}

std::string StatusPaneText() {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().statusText;
}

void SetStatusText(const char* text, uint32_t kind) {
  const int pane = PaneOfKind(kind);
  {
    std::lock_guard<std::mutex> lock(Shell().mutex);
    Shell().panes[pane] = text ? text : "";
    if (pane == 0) Shell().statusText = Shell().panes[0];
    ++Shell().setCount[pane];
  }
  platform::GetUserBridge().PostToMainWindow(kMsgStatusText, kind, 0);
}

std::string StatusPaneText(int pane) {
  if (pane < 0 || pane >= kStatusPanes) return {};
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return pane == 0 ? Shell().statusText : Shell().panes[pane];
}

// Shows the pane's current text, not the one its message was posted for. After two quick sets the
// first message already takes count 2, and the second only renews the time. An empty text marks
// the pane as not shown, so the sweep passes over it.
int OnStatusTextMessage(uintptr_t kind, uint32_t nowMs) {
  const int pane = PaneOfKind(kind);
  std::lock_guard<std::mutex> lock(Shell().mutex);
  const std::string& text = pane == 0 ? Shell().statusText : Shell().panes[pane];
  Shell().shown[pane] = !text.empty();
  Shell().shownAt[pane] = nowMs;
  Shell().shownCount[pane] = Shell().setCount[pane];
  return pane;
}

void ClearStaleStatusPanes(uint32_t nowMs) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  for (int i = 0; i < kStatusPanes; ++i) {
    // Unsigned subtraction survives the wrap of the millisecond clock: shown at 4294967000 and
    // swept at 1705 gives 2001, which is due. Exactly 2000 is not yet due.
    if (!Shell().shown[i] || nowMs - Shell().shownAt[i] <= 2000) continue;
    if (Shell().shownCount[i] != Shell().setCount[i]) continue;  // a newer text waits for its message
    Shell().shown[i] = false;
    Shell().panes[i].clear();
    if (i == 0) Shell().statusText.clear();
  }
}

// The exchange fetches the old kind and sets the new one in one step. Nested guards must end in
// reverse order, as scopes do, or an outer kind would come back too late.
ModalGuard::ModalGuard(int kind) : previous_(g_modalKind.exchange(kind)) {}
ModalGuard::~ModalGuard() { g_modalKind.store(previous_); }
int GetModalGuardKind() { return g_modalKind.load(); }

int OnMessageBoxRequest(uint32_t /*flags*/) {
  std::string text;
  uint32_t flags = 0;
  // Each posted request carries its own text and flags in the queue.
  if (!TakeMessageBoxRequest(&text, &flags) || text.empty()) return 0;
  SetRuntimeFlag(kRuntimeMessageBoxOpen, true);
  const int button = platform::GetUserBridge().MessageBox(text, ProgramTitle(), flags);
  SetRuntimeFlag(kRuntimeMessageBoxOpen, false);
  return button;
}

}  // namespace rx
