#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include "bridge_test_util.h"
#include "platform/ui/bridge/ui_thread.h"

namespace rx::ui {
namespace {

using testutil::PumpUntil;

TEST(BridgeUiThread, TestThreadIsTheUiThreadAndWorkersAreNot) {
  EXPECT_TRUE(IsUiThread());
  bool workerSaysUi = true;
  std::thread([&] { workerSaysUi = IsUiThread(); }).join();
  EXPECT_FALSE(workerSaysUi);
}

TEST(BridgeUiThread, InvokeOnUiThreadRunsInlineThere) {
  int calls = 0;
  EXPECT_TRUE(InvokeOnUiThread([&] { ++calls; }, 0));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(InvokeOnUiThread([] { throw std::runtime_error("x"); }, 0));
  EXPECT_FALSE(InvokeOnUiThread({}, 0));
}

TEST(BridgeUiThread, WorkerGetsTheAnswerComputedOnTheUiThread) {
  std::atomic<bool> finished{false};
  bool ok = false;
  bool ranOnUi = false;
  int answer = 0;
  std::thread worker([&] {
    int local = 0;  // the job writes into the worker's own stack
    ok = InvokeOnUiThread(
        [&] {
          ranOnUi = IsUiThread();
          local = 42;
        },
        -1);
    answer = local;
    finished = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return finished.load(); }));
  worker.join();
  EXPECT_TRUE(ok);
  EXPECT_TRUE(ranOnUi);
  EXPECT_EQ(answer, 42);
}

TEST(BridgeUiThread, JobThatThrowsReportsFailureToTheWorker) {
  std::atomic<bool> finished{false};
  bool ok = true;
  std::thread worker([&] {
    ok = InvokeOnUiThread([] { throw std::runtime_error("boom"); }, -1);
    finished = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return finished.load(); }));
  worker.join();
  EXPECT_FALSE(ok);
}

TEST(BridgeUiThread, TimedOutJobNeverRunsAfterTheCallerGaveUp) {
  // Nobody pumps while the worker waits, so it must give up.
  auto ran = std::make_shared<std::atomic<bool>>(false);
  bool ok = true;
  std::thread worker([&, ran] {
    int local = 0;  // gone once the worker has returned
    ok = InvokeOnUiThread(
        [&local, ran] {
          local = 1;
          *ran = true;
        },
        20);
  });
  worker.join();
  EXPECT_FALSE(ok);
  // The queued job now reaches the user-interface thread: it must be skipped
  // (running it would write into the dead worker's stack).
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(*ran);
}

TEST(BridgeUiThread, PostedJobsRunLaterOnTheUiThreadInOrder) {
  std::vector<int> order;
  std::atomic<int> posted{0};
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      if (PostToUiThread([&order, i] {
            EXPECT_TRUE(IsUiThread());
            order.push_back(i);
          })) {
        ++posted;
      }
    }
  });
  worker.join();
  EXPECT_EQ(posted.load(), 3);
  EXPECT_TRUE(order.empty());  // posting never runs the job in the caller
  ASSERT_TRUE(PumpUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

  // On the user-interface thread too, a posted job waits for the loop.
  bool ran = false;
  EXPECT_TRUE(PostToUiThread([&] { ran = true; }));
  EXPECT_FALSE(ran);
  ASSERT_TRUE(PumpUntil([&] { return ran; }));
  EXPECT_FALSE(PostToUiThread({}));
}

}  // namespace
}  // namespace rx::ui
