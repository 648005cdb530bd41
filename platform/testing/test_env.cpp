#include "platform/testing/test_env.h"
#include "platform/testing/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace rx::testing {
namespace {
std::string g_root;
pid_t g_owner = 0;

void RemoveRoot() {
  if (g_root.empty() || std::getenv("RX_KEEP_TEST_FILES")) return;
  // A child forked by a test that leaves through exit() runs this too; the
  // folder holds the parent's scratch files, still in use.
  if (::getpid() != g_owner) return;
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
}
}  // namespace

void PrepareTestEnvironment() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string tmpl = (base / "rx-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  g_root = tmpl;
  g_owner = ::getpid();
  const fs::path root(g_root);
  for (const char* sub : {"home", "config", "runtime", "tmp"}) fs::create_directories(root / sub);
  fs::permissions(root / "runtime", fs::perms::owner_all, ec);
  setenv("RESTORIX_HOME", (root / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  setenv("TMPDIR", (root / "tmp").c_str(), 1);
  std::atexit(RemoveRoot);
}

const std::string& TestRoot() { return g_root; }
}  // namespace rx::testing

namespace rx {
std::string ScratchFolder() {
  // The root's own folder rather than TMPDIR as it stands: a test that points
  // TMPDIR elsewhere for a while must not move the files its fixture made.
  if (!testing::TestRoot().empty()) return testing::TestRoot() + "/tmp";
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  return ec ? std::string("/tmp") : base.string();
}
}  // namespace rx
