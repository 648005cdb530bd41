#pragma once
#include <string>

namespace rx::testing {
// Points RESTORIX_HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and TMPDIR at a fresh
// folder of this test process (removed at exit) so that tests never read or
// write the user's own settings.
void PrepareTestEnvironment();
// The folder made by PrepareTestEnvironment.
const std::string& TestRoot();
}  // namespace rx::testing
