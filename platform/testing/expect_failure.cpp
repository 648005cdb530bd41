#include "platform/testing/expect_failure.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/base/failure_watch.h"

namespace rx::testing {
namespace {
// Holders alive now and failures seen while one was; failures may come from
// any thread the test started.
std::atomic<int> g_expecting{0};
std::atomic<int> g_expected{0};

void OnInternalFailure(const char* text, const char* file, long line) {
  if (g_expecting.load() > 0) {
    g_expected.fetch_add(1);
    return;
  }
  ADD_FAILURE_AT(file ? file : "(no file)", file ? static_cast<int>(line) : 0)
      << "unexpected internal failure: " << (text ? text : "")
      << " (declare ExpectInternalFailure where the test causes one)";
}
}  // namespace

ExpectInternalFailure::ExpectInternalFailure() : before_(g_expected.load()) { g_expecting.fetch_add(1); }

ExpectInternalFailure::~ExpectInternalFailure() {
  g_expecting.fetch_sub(1);
  EXPECT_GT(Count(), 0) << "an internal failure was expected but none came";
}

int ExpectInternalFailure::Count() const { return g_expected.load() - before_; }

void WatchInternalFailures() { platform::SetFailureWatcher(&OnInternalFailure); }

}  // namespace rx::testing
