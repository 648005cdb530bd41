#pragma once
#include <string>

// Outside rx::testing: a test file in namespace rx that names gtest's
// `testing::` unqualified would find that namespace first.
namespace rx {
// Where a test puts the files and folders it makes, without a trailing slash:
// the test process's own temporary folder, removed with it at exit, so runs
// leave nothing behind and two build trees tested at once never meet. Before
// PrepareTestEnvironment (static set-up) it is the temporary folder the
// process was started with.
std::string ScratchFolder();
}  // namespace rx
