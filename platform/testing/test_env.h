#pragma once
#include <cstdlib>
#include <optional>
#include <string>

namespace rx::testing {
// Points RESTORIX_HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and TMPDIR at a fresh
// folder of this test process (removed at exit) so that tests never read or
// write the user's own settings.
void PrepareTestEnvironment();
// The folder made by PrepareTestEnvironment.
const std::string& TestRoot();

// Points RESTORIX_HOME at `folder` while it lives and then puts back what
// was there: the test process's own home. Unsetting it instead left every
// later test reading and writing the folder the program would choose.
class ScopedHome {
 public:
  explicit ScopedHome(const std::string& folder) {
    if (const char* old = std::getenv("RESTORIX_HOME")) kept_ = old;
    ::setenv("RESTORIX_HOME", folder.c_str(), 1);
  }
  ~ScopedHome() {
    if (kept_) ::setenv("RESTORIX_HOME", kept_->c_str(), 1);
    else ::unsetenv("RESTORIX_HOME");
  }
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

 private:
  std::optional<std::string> kept_;
};
}  // namespace rx::testing
