#include <gtest/gtest.h>

#include "platform/testing/test_env.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  rx::testing::PrepareTestEnvironment();
  return RUN_ALL_TESTS();
}
