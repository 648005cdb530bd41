/*
 * Drives internal failure reports, message boxes and button requesters without a real user
 * interface. The failure tests clear the crash log, raise a failure and compare the text that was
 * written. The others install a scripted bridge, queue the user's answers before the call and then
 * inspect which questions the bridge recorded. Which thread calls, and whether a main window
 * exists, decides if a box opens at once or waits in a request queue. Quiet mode and pending
 * commands change what a requester does before it asks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "core_test_util.h"
#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "platform/testing/expect_failure.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

using coretest::ClearCrashLog;
using coretest::ReadCrashLog;
using coretest::ScopedBridge;
using coretest::ScopedRuntimeFlag;
using Asked = platform::ScriptedUserBridge::Asked;

// Checks the dated header at the start of `log` and returns what follows it.
std::string AfterHeader(const std::string& log) {
  const std::string rule(70, '-');
  const std::string start = "\r\n\r\n" + rule + "\r\n" + ProgramTitle() + "   ";
  EXPECT_EQ(log.compare(0, start.size(), start), 0) << log;
  // "dd.mm.yyyy  hh:mm"
  const std::string stamp = log.substr(start.size(), 17);
  // A 9 stands for any digit and every other character must match itself, so the form of the stamp
  // is checked but not the time.
  const char* shape = "99.99.9999  99:99";
  for (size_t i = 0; i < 17 && i < stamp.size(); ++i) {
    if (shape[i] == '9')
      EXPECT_TRUE(stamp[i] >= '0' && stamp[i] <= '9') << stamp;
    else
      EXPECT_EQ(stamp[i], shape[i]) << stamp;
  }
  const std::string end = "\r\n" + rule + "\r\n";
  EXPECT_EQ(log.compare(start.size() + 17, end.size(), end), 0) << log;
  // The minimum keeps substr within a log that is shorter than the header.
  return log.substr(std::min(log.size(), start.size() + 17 + end.size()));
}

TEST(InternalFailure, PlainReportUnderTheDatedHeader) {
  ClearCrashLog();
  ExpectInternalFailure expect;
  // A null file name leaves out the position lines, and the final 0 leaves out the deadlock
  // counters.
  EXPECT_EQ(InternalFailure("Bad MemType", nullptr, 0, 0), 1);
  EXPECT_EQ(AfterHeader(ReadCrashLog()), "Internal Failure !\n\nBad MemType\n\r\n");
}

TEST(InternalFailure, SourcePositionAndCounters) {
  ClearCrashLog();
  ExpectInternalFailure expect;
  InternalFailure("Something", "pools.cpp", 42, 1);
  // Read after the report, so the expected line is built from the current counters instead of
  // assuming that earlier tests left them at zero.
  const DeadLockCounters c = GetDeadLockCounters();
  char counters[200];
  std::snprintf(counters, sizeof counters,
                "DeadLocksDetected:  ListAccess %d   DSPLock %d   PageAccess %d   PlayLock %d   "
                "PlayBufferLock %d\r\n",
                c.listAccess, c.dspLock, c.pageAccess, c.playLock, c.playBufferLock);
  const std::string log = ReadCrashLog();
  const std::string tail =
      std::string("Internal Failure !\n\nSomething\nFile: pools.cpp\nLine: 42\r\n") + counters +
      "\r\n";
  // Without this check the subtraction below would wrap around for a log shorter than the tail.
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

TEST(InternalFailure, LongReportIsCut) {
  ClearCrashLog();
  ExpectInternalFailure expect;
  InternalFailure(std::string(2000, 'x').c_str(), nullptr, 0, 0);
  const std::string log = ReadCrashLog();
  const size_t start = log.find("Internal Failure !");
  ASSERT_NE(start, std::string::npos);
  // The limit covers the heading too: "Internal Failure !" and two line feeds take 20 characters,
  // so 491 of the 2000 remain. The line end is added after the cut.
  EXPECT_EQ(log.size() - start, 511u + 2u);  // the report and the line end
}

TEST(Messages, UiThreadShowsTheBoxItself) {
  ScopedBridge s;
  s.bridge.SetUiThreadToCurrent();
  s.bridge.SetHasMainWindow(true);
  s.bridge.QueueMessageBoxAnswer(mb::kIdYes);
  EXPECT_EQ(ShowMessageText("Really?", mb::kYesNo), mb::kIdYes);
  const auto q = s.bridge.Questions();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].kind, Asked::kMessageBox);
  EXPECT_EQ(q[0].text, "Really?");
  EXPECT_EQ(q[0].flags, mb::kYesNo);
  // The flag that marks an open box must be cleared once the box is answered.
  EXPECT_EQ(RuntimeFlags.load() & kRuntimeMessageBoxOpen, 0u);
}

TEST(Messages, BoxThatCannotBeShownGoesToTheStatusLine) {
  ScopedBridge s;
  s.bridge.SetUiThreadToCurrent();
  // Answer 0 means that the box could not be shown. The text then goes to the status line and the
  // caller gets 0.
  s.bridge.QueueMessageBoxAnswer(0);
  EXPECT_EQ(ShowMessageText("Disk full", mb::kOk), 0);
  EXPECT_EQ(StatusPaneText(), "Disk full");
  s.bridge.QueueMessageBoxAnswer(0);
  EXPECT_EQ(ShowMessageId(123456, mb::kOk), 0);
  EXPECT_EQ(StatusPaneText(), "No memory!");
}

// Worker threads hand their boxes to the main window; no request is lost
// when several come before the window shows the first.
TEST(Messages, WorkerRequestsAreQueuedForTheMainWindow) {
  ScopedBridge s;
  s.bridge.SetUiThreadToCurrent();
  s.bridge.SetHasMainWindow(true);
  // Both calls return 1 without waiting for the user: the worker can be joined while its boxes are
  // still only posted requests.
  std::thread worker([] {
    EXPECT_EQ(ShowMessageText("first", mb::kOk), 1);
    EXPECT_EQ(ShowMessageText("second", mb::kIconWarning), 1);
  });
  worker.join();
  auto q = s.bridge.Questions();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].kind, Asked::kPosted);
  EXPECT_EQ(q[0].message, kMsgMessageBoxRequest);
  EXPECT_EQ(PendingMessageBoxRequests(), 2);
  // Forgets the posted messages, so the next look at the questions sees only the boxes opened
  // here. Each request handled takes the oldest waiting text.
  s.bridge.ClearQuestions();
  OnMessageBoxRequest(mb::kOk);
  OnMessageBoxRequest(mb::kIconWarning);
  EXPECT_EQ(OnMessageBoxRequest(0), 0);  // nothing left
  q = s.bridge.Questions();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].text, "first");
  EXPECT_EQ(q[1].text, "second");
  EXPECT_EQ(q[1].flags, mb::kIconWarning);
}

TEST(Messages, WorkerShowsItselfWhileABoxIsOpenOrWithoutWindow) {
  ScopedBridge s;
  s.bridge.SetUiThreadToCurrent();
  // No main window was announced, so there is nowhere to post the request. The worker opens the
  // box itself and nothing is left pending.
  std::thread worker([] { EXPECT_EQ(ShowMessageText("no window yet", mb::kOk), 1); });
  worker.join();
  auto q = s.bridge.Questions();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].kind, Asked::kMessageBox);
  EXPECT_EQ(PendingMessageBoxRequests(), 0);
}

TEST(QuietMode, BoxesSkippedTwoButtonConfirmedOthersAsked) {
  ScopedBridge s;
  s.bridge.SetUiThreadToCurrent();
  ScopedRuntimeFlag quiet(kRuntimeQuiet);
  EXPECT_EQ(ShowMessageText("quiet", mb::kOk), 0);
  EXPECT_EQ(ShowMessageId(100, mb::kOk), 0);
  ShowMessageOk("quiet ok", 0);
  int showAgain = 1;
  // In quiet mode a two-button requester counts as confirmed, returning 1 without asking and
  // leaving showAgain alone.
  EXPECT_EQ(TwoReqText("Overwrite?", 1, 2, &showAgain, 0), 1);
  EXPECT_EQ(showAgain, 1);
  EXPECT_EQ(TwoReqTexts("Overwrite?", "Yes", "No", nullptr, 0), 1);
  EXPECT_TRUE(s.bridge.Questions().empty());

  // Three and four buttons have no obvious confirmation, so they are still asked. Index 2 is the
  // third button, which returns 5 among three and 6 among four.
  s.bridge.QueueRequesterAnswer(2);
  EXPECT_EQ(ThreeReqText("Save changes?", 1, 2, 3, 0), 5);
  s.bridge.QueueRequesterAnswer(2);
  EXPECT_EQ(FourReqText("Which?", 1, 2, 3, 4, 0), 6);
  const auto q = s.bridge.Questions();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].buttons, 3);
  EXPECT_EQ(q[1].buttons, 4);
}

TEST(Requesters, ButtonCodes) {
  ScopedBridge s;
  struct Case {
    int buttons;
    int index;
    int code;
  };
  // Codes do not follow button order, and the same index can mean different things: index 1 gives
  // 2 with three buttons but 5 with four. With two buttons, the first gives 1 and the second 0.
  for (const Case c : {Case{3, 0, 1}, Case{3, 1, 2}, Case{3, 2, 5}, Case{4, 0, 1}, Case{4, 1, 5},
                       Case{4, 2, 6}, Case{4, 3, 2}}) {
    s.bridge.QueueRequesterAnswer(c.index);
    const int code = c.buttons == 3 ? ThreeReqId(10, 1, 2, 3, 0) : FourReqText("x", 1, 2, 3, 4, 0);
    EXPECT_EQ(code, c.code) << c.buttons << " buttons, index " << c.index;
  }
  s.bridge.QueueRequesterAnswer(0);
  EXPECT_EQ(TwoReqText("Go on?", 1, 2, nullptr, 0), 1);
  s.bridge.QueueRequesterAnswer(1);
  EXPECT_EQ(TwoReqId(77, 1, 2, nullptr, 0), 0);
}

// Commands still waiting when a requester opens run first, except a cancel
// command, which would otherwise answer a question it never saw. Only the
// requester with caption ids does this, and not in quiet mode.
TEST(Requesters, PendingCommandsRunFirstAndACancelIsDropped) {
  ScopedBridge s;
  // Command 2 is the cancel. Neither the quiet call nor the one with caption texts may touch this
  // queue; TwoReqId then runs 101 and 7 in order and drops the 2.
  for (int command : {101, 2, 7}) s.bridge.QueuePendingCommand(command);
  {
    ScopedRuntimeFlag quiet(kRuntimeQuiet);
    EXPECT_EQ(TwoReqText("Go on?", 1, 2, nullptr, 0), 1);
  }
  EXPECT_EQ(TwoReqTexts("Go on?", "Yes", "No", nullptr, 0), 1);
  EXPECT_EQ(s.bridge.PendingCommands(), (std::vector<int>{101, 2, 7}));
  EXPECT_TRUE(s.bridge.DispatchedCommands().empty());
  s.bridge.QueueRequesterAnswer(1);
  EXPECT_EQ(TwoReqId(77, 1, 2, nullptr, 0), 0);
  EXPECT_TRUE(s.bridge.PendingCommands().empty());
  EXPECT_EQ(s.bridge.DispatchedCommands(), (std::vector<int>{101, 7}));
}

TEST(Requesters, ShowAgainBox) {
  ScopedBridge s;
  struct Case {
    int before;
    bool checked;
    bool boxShown;
    int after;
  };
  // A value of 0 hides the check box and stays 0. With 1 the box is offered, and ticking it turns
  // the value to 0, so the next call no longer offers it.
  for (const Case c : {Case{0, false, false, 0}, Case{1, false, true, 1}, Case{1, true, true, 0}}) {
    s.bridge.ClearQuestions();
    s.bridge.QueueRequesterAnswer(0, c.checked);
    int showAgain = c.before;
    EXPECT_EQ(TwoReqText("Delete?", 1, 2, &showAgain, 0), 1);
    EXPECT_EQ(showAgain, c.after) << c.before << " " << c.checked;
    const auto q = s.bridge.Questions();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ((q[0].flags & kReqShowAgainBox) != 0, c.boxShown);
  }
}

TEST(Requesters, NotShownLeavesTheShowAgainValue) {
  // The headless bridge cannot show requesters.
  int showAgain = 1;
  // A requester that could not be shown returns 0, the same code as the second button, so the
  // caller does not go ahead unconfirmed.
  EXPECT_EQ(TwoReqText("Delete?", 1, 2, &showAgain, 0), 0);
  EXPECT_EQ(showAgain, 1);
  EXPECT_EQ(ThreeReqText("x", 1, 2, 3, 0), 0);
}

}  // namespace
}  // namespace rx
