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

// A fresh folder (mode 0700) for a test's program sockets, named `prefix`
// (up to 26 characters) plus six random ones. A socket's whole path must fit
// in 107 bytes, which a scratch folder deep in a build tree does not leave
// room for; the folder is then made in a short folder of /tmp, removed at
// exit with the scratch folder. Empty if none could be made.
std::string MakeSocketFolder(const std::string& prefix);
}  // namespace rx
