/*
 * Runs the linked tests once the scratch environment and failure watcher are in place.
 */
#include <gtest/gtest.h>

#include "platform/testing/expect_failure.h"
#include "platform/testing/test_env.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  rx::testing::PrepareTestEnvironment();
  rx::testing::WatchInternalFailures();
  return RUN_ALL_TESTS();
}
