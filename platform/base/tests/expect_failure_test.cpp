// Internal failures under test: an unexpected one fails the test, a
// declared one is counted, and a declared one that never comes fails too.
#include "platform/testing/expect_failure.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/base/failure_watch.h"

namespace {

void Fail(const char* text) { rx::platform::NotifyFailureWatcher(text, "somewhere.cpp", 12); }

TEST(InternalFailuresUnderTest, UnexpectedOneFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(Fail("Bad thing"), "unexpected internal failure: Bad thing");
}

TEST(InternalFailuresUnderTest, DeclaredOnesAreCounted) {
  ExpectInternalFailure expect;
  Fail("first");
  Fail("second");
  EXPECT_EQ(expect.Count(), 2);
}

TEST(InternalFailuresUnderTest, DeclaredOneThatNeverComesFails) {
  EXPECT_NONFATAL_FAILURE({ ExpectInternalFailure expect; }, "an internal failure was expected but none came");
}

}  // namespace
