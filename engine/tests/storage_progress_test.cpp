// Progress reporting from workers and the Esc question of cursor runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/tests/esc_bridge.h"
#include "platform/base/userbridge.h"

namespace rx {
namespace {

using progresstest::EscBridge;

// Keeps what the display was told, in display units: a large range arrives already scaled down.
class RecordingSink : public ProgressDisplaySink {
 public:
  void Start(const ProgressDisplayRecord& r) override { starts.push_back({r.start, r.end}); }
  void Move(int64_t value, const ProgressDisplayRecord&, int, uint32_t) override {
    moves.push_back(value);
  }
  void End(const ProgressDisplayRecord&) override { ++ends; }
  std::vector<std::pair<int64_t, int64_t>> starts;
  std::vector<int64_t> moves;
  int ends = 0;
};

struct Posted {
  uintptr_t w;
  intptr_t l;
};

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_.presses = 1;  // Esc is down at the first look only
    // Makes the test's thread the UI thread. A reporter used here drives the sink directly, while
    // one on another thread posts messages.
    bridge_.SetUiThreadToCurrent();
    bridge_.SetHasMainWindow(true);
    bridge_.OnPost([this](uint32_t msg, uintptr_t w, intptr_t l) {
      if (msg != kMsgProgressReporter) return;
      // Posts can come from a worker thread, so the list is locked.
      std::lock_guard<std::mutex> lock(mutex_);
      posted_.push_back({w, l});
    });
    old_ = platform::SetUserBridge(&bridge_);
    SetProgressDisplaySink(&sink_);
  }
  void TearDown() override {
    // Leftover messages are handled while the sink and bridge are still installed. The run flags
    // are globals, so they are reset for the next test.
    DeliverPosted();
    SetProgressDisplaySink(nullptr);
    platform::SetUserBridge(old_);
    ProcessRunFlag = 0;
    AbortAllowed = 0;
    NoPauseWarning = 0;
    PauseWarningKind = 0;
  }
  // The main window handles what was posted.
  void DeliverPosted() {
    std::vector<Posted> take;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The messages are taken out under the lock but handled after it is released. A handler that
      // posted again would otherwise lock the same std::mutex twice on one thread.
      take.swap(posted_);
    }
    for (const Posted& p : take) HandleProgressReporterMessage(p.w, p.l);
  }

  EscBridge bridge_;
  RecordingSink sink_;
  platform::UserBridge* old_ = nullptr;
  std::mutex mutex_;
  std::vector<Posted> posted_;
};

TEST_F(ProgressTest, WorkerReporterPostsAndMayBeFreedBeforeTheMessagesAreHandled) {
  std::thread worker([] {
    auto* reporter = new ProgressReporter;
    reporter->Start(0, 6000000000LL, 21314, 0);
    reporter->Update(3000000000LL);
    reporter->Update(3100000000LL);  // within 200 ms: dropped
    // Returns although nobody has handled the messages yet: the UI thread is waiting in join and
    // delivers them only later. Waiting for their handling here would deadlock.
    reporter->EndAndWait();
    delete reporter;  // the posted messages still hold the shared state
  });
  worker.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ASSERT_EQ(posted_.size(), 3u);
    // In this order the messages are start (1), move (3) and end (2).
    EXPECT_EQ(posted_[0].w, 1u);
    EXPECT_EQ(posted_[1].w, 3u);
    EXPECT_EQ(posted_[2].w, 2u);
  }
  DeliverPosted();
  ASSERT_EQ(sink_.starts.size(), 1u);
  // The range doesn't fit in 32 bits, so the display gets it divided by 65536: 6000000000 becomes
  // 91552 and the position 3000000000 becomes 45776.
  EXPECT_EQ(sink_.starts[0].second, 6000000000LL / 65536);
  ASSERT_EQ(sink_.moves.size(), 1u);
  EXPECT_EQ(sink_.moves[0], 3000000000LL / 65536);
  EXPECT_EQ(sink_.ends, 1);
}

TEST_F(ProgressTest, UiThreadReporterDrivesTheDisplayDirectly) {
  ProgressReporter r;
  r.Start(0, 1000, 1, 0);
  r.Update(10);
  r.End();
  // Nothing was posted, so the sink has its calls without DeliverPosted.
  EXPECT_EQ(r.Pending(), 0);
  ASSERT_EQ(sink_.starts.size(), 1u);
  EXPECT_EQ(sink_.starts[0].second, 1000);
  EXPECT_EQ(sink_.moves, std::vector<int64_t>{10});
  EXPECT_EQ(sink_.ends, 1);
}

TEST_F(ProgressTest, EscWithoutPauseWarningAsksTwiceAndStops) {
  AbortAllowed = 1;
  ProcessRunFlag = 1;
  NoPauseWarning = 1;
  bridge_.QueueRequesterAnswer(1);  // Cancel
  bridge_.QueueRequesterAnswer(1);  // Cancel again
  CheckUserAbort(nullptr);
  // Only the second Cancel clears the run flag; the question marker is also down again.
  EXPECT_EQ(ProcessRunFlag.load(), 0);
  EXPECT_EQ(AbortQuestionOpen.load(), 0);
  std::vector<std::string> texts;
  for (const auto& q : bridge_.Questions()) {
    if (q.kind == platform::ScriptedUserBridge::Asked::kRequester) texts.push_back(q.text);
  }
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Abort the process ?");
  EXPECT_EQ(texts[1], "Abort the process ?");
}

TEST_F(ProgressTest, EscContinueGoesOnAndAbortNotAllowedAsksNothing) {
  ProcessRunFlag = 1;
  AbortAllowed = 0;
  // With aborting not allowed this call must not use up the single Esc press, because the second
  // call still needs it to ask its question.
  CheckUserAbort(nullptr);
  EXPECT_TRUE(bridge_.Questions().empty());
  AbortAllowed = 1;
  bridge_.QueueRequesterAnswer(0);  // Continue
  CheckUserAbort(nullptr);
  EXPECT_EQ(ProcessRunFlag.load(), 1);
  EXPECT_EQ(bridge_.Questions().size(), 1u);
}

TEST_F(ProgressTest, PauseWarningIsTheConfirmation) {
  AbortAllowed = 1;
  ProcessRunFlag = 1;
  // With a warning kind set, the second question is the warning text itself, and answering 0 to it
  // keeps the run going.
  PauseWarningKind = 2;
  bridge_.QueueRequesterAnswer(1);
  bridge_.QueueRequesterAnswer(0);  // Continue after reading the warning
  CheckUserAbort(nullptr);
  EXPECT_EQ(ProcessRunFlag.load(), 1);
  const auto q = bridge_.Questions();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_NE(q[1].text.find("two rates of exploration"), std::string::npos);
}

TEST_F(ProgressTest, EscDuringACursorRunStopsTheRun) {
  // The fixture doesn't start the system base, so this test does it and frees it last, after the
  // pointer and then the sample.
  ASSERT_EQ(InitSystemBase(), 1);
  SampleRequest req;
  req.frames = 3 * 131072;
  req.flags = kSiRam | kSiMono;
  SampleInfo* s = CreateSample(nullptr, req, "", 1);
  ASSERT_NE(s, nullptr);
  AbortAllowed = 1;
  ProcessRunFlag = 1;
  NoPauseWarning = 1;
  bridge_.QueueRequesterAnswer(1);
  bridge_.QueueRequesterAnswer(1);
  VPointer* vp = CreateShortPointer(s, 0, 0, __FILE__, __LINE__, 0);
  int64_t read = 0;
  // Esc is looked at when the pointer reaches a page end, not at each sample. The run flag
  // therefore drops after 131072 reads; without the abort the loop would go on to 393216.
  while (ProcessRunFlag.load() != 0 && read < s->si_Size) {
    ReadVPointerSample(vp);
    ++read;
  }
  EXPECT_EQ(read, 131072);  // stopped at the first page end
  FreeVPointer(vp, __FILE__, __LINE__);
  DeleteSample(nullptr, s, 0);
  FreeSystemBase();
}

}  // namespace
}  // namespace rx
