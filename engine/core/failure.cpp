/*
 * Writes internal failures to the crash log, shows message boxes and button requesters, or passes
 * a box to the main window. A message call tests quiet mode, then offers its text to
 * PostMessageBoxRequest, and opens a box on the calling thread when that returns 0. A handed-over
 * text waits in a mutex-guarded queue until the main window, told by a posted message, fetches it
 * with TakeMessageBoxRequest. Requesters bypass the queue: their dialog runs on the calling thread
 * and its answer is returned directly.
 */
#include "engine/core/failure.h"

#include <chrono>
#include <cstring>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/locks.h"
#include "engine/services/strings.h"
#include "platform/base/failure_watch.h"
#include "platform/base/userbridge.h"
#include "engine/core/requesters.h"
#include "engine/core/runtime.h"

namespace rx {

namespace {

constexpr size_t kMaxReport = 511;
constexpr int kEscapeKey = 0x1B;
constexpr size_t kTextIdBuffer = 2048;

// Message boxes asked for by worker threads, oldest first. A queue (not one
// shared text) so that a second request never replaces the first.
struct MessageBoxQueue {
  std::mutex mutex;
  std::deque<std::pair<std::string, uint32_t>> entries;
};

// Created on first use and never deleted, so a thread still running during program exit finds a
// live queue and mutex.
MessageBoxQueue& Queue() {
  static MessageBoxQueue* q = new MessageBoxQueue;
  return *q;
}

std::string Caption(int id) { return ResString(id); }

// Keeps the key that closed a requester from reaching the next window; a
// key that stays down longer than a few seconds is not waited for.
void WaitForEscapeUp() { platform::GetUserBridge().WaitKeyReleased(kEscapeKey, 3000); }

// While the flag is set, PostMessageBoxRequest returns 0 without queueing. A result of 0 from here
// means that no box was shown, and the callers then write to the status text instead.
int ShowBoxHere(const std::string& text, uint32_t flags, const std::string& title = {}) {
  SetRuntimeFlag(kRuntimeMessageBoxOpen, true);
  const int button = platform::GetUserBridge().MessageBox(text, title.empty() ? ProgramTitle() : title, flags);
  SetRuntimeFlag(kRuntimeMessageBoxOpen, false);
  return button;
}

}  // namespace

int InternalFailure(const char* text, const char* file, long line, int counters) {
  char part[600];
  // The joined report is cut to 511 bytes with the text near the front, so a long text pushes out
  // what follows it. The heading takes 20 bytes and the newline 1, so a text of 490 bytes fills
  // the report and leaves no room for file, line or counters.
  std::string report;
  std::snprintf(part, sizeof part, "Internal Failure !\n\n%s\n", text ? text : "");
  report += part;
  if (file != nullptr) {
    std::snprintf(part, sizeof part, "File: %s\nLine: %ld\r\n", file, line);
    report += part;
  }
  if (counters != 0) {
    const DeadLockCounters c = GetDeadLockCounters();
    std::snprintf(part, sizeof part,
                  "DeadLocksDetected:  ListAccess %d   DSPLock %d   PageAccess %d   PlayLock %d   "
                  "PlayBufferLock %d\r\n",
                  c.listAccess, c.dspLock, c.pageAccess, c.playLock, c.playBufferLock);
    report += part;
  }
  if (report.size() > kMaxReport) report.resize(kMaxReport);
  // The watcher gets the caller's own arguments, so a null text or file arrives as null and the
  // 511-byte limit does not apply.
  platform::NotifyFailureWatcher(text, file, line);
  return AppendCrashLog(report.c_str(), 1);
}

int PostMessageBoxRequest(const char* text, uint32_t flags) {
  auto& bridge = platform::GetUserBridge();
  bridge.ReleaseMouseCapture();
  if (bridge.IsUiThread() || !bridge.HasMainWindow() ||
      (RuntimeFlags.load() & kRuntimeMessageBoxOpen) != 0)
    return 0;
  {
    // The entry goes in before the post, so the main window finds it when the message arrives. The
    // lock ends with this block, so the post runs without holding the mutex.
    std::lock_guard<std::mutex> lock(Queue().mutex);
    Queue().entries.emplace_back(text ? text : "", flags);
  }
  if (!bridge.PostToMainWindow(kMsgMessageBoxRequest, flags, 0)) {
    // The window went away in between: take the request back.
    std::lock_guard<std::mutex> lock(Queue().mutex);
    if (!Queue().entries.empty()) Queue().entries.pop_back();
    return 0;
  }
  return 1;
}

// A request leaves the queue even when an output pointer is null; that part is then dropped. With
// an empty queue neither output is written.
bool TakeMessageBoxRequest(std::string* text, uint32_t* flags) {
  std::lock_guard<std::mutex> lock(Queue().mutex);
  if (Queue().entries.empty()) return false;
  if (text) *text = std::move(Queue().entries.front().first);
  if (flags) *flags = Queue().entries.front().second;
  Queue().entries.pop_front();
  return true;
}

int PendingMessageBoxRequests() {
  std::lock_guard<std::mutex> lock(Queue().mutex);
  return static_cast<int>(Queue().entries.size());
}

int ShowMessageText(const char* text, uint32_t flags) {
  if (IsQuietMode()) return 0;
  const std::string message = text ? text : "";
  // A hand-over returns 1, the same number as mb::kIdOk, so a worker thread cannot tell a queued
  // box from a pressed OK button by this result.
  if (PostMessageBoxRequest(message.c_str(), flags) == 1) return 1;
  ClosePleaseWait();
  const int button = ShowBoxHere(message, flags);
  if (button == 0) PostStatusText(message.c_str());
  return button;
}

int ShowCannotWriteFile(const std::string& path, int error, uint32_t flags) {
  std::string text = "The file\n" + path + "\ncannot be written!";
  if (error != 0) text += "\n(" + std::string(std::strerror(error)) + ")";
  return ShowMessageText(text.c_str(), flags);
}

int ShowMessageTitled(const std::string& text, const std::string& title, uint32_t flags) {
  if (IsQuietMode()) return 0;
  if (PostMessageBoxRequest(text.c_str(), flags) == 1) return 1;
  ClosePleaseWait();
  const int button = ShowBoxHere(text, flags, title);
  if (button == 0) PostStatusText(text.c_str());
  return button;
}

int ShowMessageId(int id, uint32_t flags) {
  if (IsQuietMode()) return 0;
  const std::string message = ResString(id);
  if (PostMessageBoxRequest(message.c_str(), flags) == 1) return 1;
  ClosePleaseWait();
  const int button = ShowBoxHere(message, flags);
  if (button == 0) PostStatusText("No memory!");
  return button;
}

void ShowMessageOk(const char* text, uint32_t /*helpId*/) {
  if (IsQuietMode()) return;
  const std::string message = text ? text : "";
  if (PostMessageBoxRequest(message.c_str(), mb::kOk) == 1) return;
  if (ShowBoxHere(message, mb::kOk) == 0) PostStatusText("No memory!");
}

namespace {

// The requester's own answer comes only from its buttons: a cancel command
// still waiting from before it opened is dropped, other waiting commands run
// first.
constexpr int kCancelCommand = 2;

int RunTwoReq(const std::string& text, std::string caption1, std::string caption2, int* showAgain,
              uint32_t flags, bool fromIds) {
  // Quiet mode answers as if the first button had been pressed and leaves *showAgain as it was.
  if (IsQuietMode()) return 1;
  ClosePleaseWait();
  platform::GetUserBridge().ReleaseMouseCapture();
  // Requesters with string-table captions run waiting commands here and wait for the Escape key
  // below; TwoReqTexts passes false and skips both.
  if (fromIds) platform::GetUserBridge().DispatchPendingCommands(kCancelCommand);
  if (showAgain != nullptr && *showAgain != 0) flags |= kReqShowAgainBox;
  CTwoReq dialog(text, std::move(caption1), std::move(caption2), flags);
  const int result = dialog.DoModal();
  // A negative value from the dialog leaves the caller's setting unchanged; 0 or more replaces it.
  if (showAgain != nullptr && dialog.ShowAgain() >= 0) *showAgain = dialog.ShowAgain();
  if (fromIds) WaitForEscapeUp();
  return result == mb::kIdOk ? 1 : 0;
}

}  // namespace

int TwoReqText(const char* text, int captionId1, int captionId2, int* showAgain, uint32_t flags) {
  return RunTwoReq(text ? text : "", Caption(captionId1), Caption(captionId2), showAgain, flags,
                   true);
}

int TwoReqId(int textId, int captionId1, int captionId2, int* showAgain, uint32_t flags) {
  ClosePleaseWait();
  std::string text = ResString(textId);
  // Cuts the text to 2047 bytes, what a 2048-byte buffer holds beside its terminator.
  if (text.size() >= kTextIdBuffer) text.resize(kTextIdBuffer - 1);
  return TwoReqText(text.c_str(), captionId1, captionId2, showAgain, flags);
}

int TwoReqTexts(const char* text, const char* caption1, const char* caption2, int* showAgain,
                uint32_t flags) {
  return RunTwoReq(text ? text : "", caption1 ? caption1 : "", caption2 ? caption2 : "",
                   showAgain, flags, false);
}

int ThreeReqText(const char* text, int captionId1, int captionId2, int captionId3,
                 uint32_t flags) {
  ClosePleaseWait();
  platform::GetUserBridge().ReleaseMouseCapture();
  CThreeReq dialog(text ? text : "", Caption(captionId1), Caption(captionId2), Caption(captionId3),
                   flags);
  // The dialog's own result goes back unchanged, unlike the two-button form, which reduces it to 1
  // or 0.
  return dialog.DoModal();
}

int ThreeReqTexts(const char* text, const char* caption1, const char* caption2, const char* caption3,
                  uint32_t flags) {
  ClosePleaseWait();
  platform::GetUserBridge().ReleaseMouseCapture();
  CThreeReq dialog(text ? text : "", caption1 ? caption1 : "", caption2 ? caption2 : "",
                   caption3 ? caption3 : "", flags);
  return dialog.DoModal();
}

int ThreeReqId(int textId, int captionId1, int captionId2, int captionId3, uint32_t flags) {
  const std::string text = ResString(textId);
  return ThreeReqText(text.c_str(), captionId1, captionId2, captionId3, flags);
}

int FourReqText(const char* text, int captionId1, int captionId2, int captionId3, int captionId4,
                uint32_t flags) {
  ClosePleaseWait();
  platform::GetUserBridge().ReleaseMouseCapture();
  CFourReq dialog(text ? text : "", Caption(captionId1), Caption(captionId2), Caption(captionId3),
                  Caption(captionId4), flags);
  return dialog.DoModal();
}

int FourReqTexts(const char* text, const char* caption1, const char* caption2, const char* caption3,
                 const char* caption4, uint32_t flags) {
  ClosePleaseWait();
  platform::GetUserBridge().ReleaseMouseCapture();
  // A null text or caption becomes an empty string, because a std::string must not be built from a
  // null pointer.
  CFourReq dialog(text ? text : "", caption1 ? caption1 : "", caption2 ? caption2 : "", caption3 ? caption3 : "",
                  caption4 ? caption4 : "", flags);
  return dialog.DoModal();
}

}  // namespace rx
