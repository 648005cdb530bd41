#include "platform/testing/test_env.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace rx::testing {
namespace {
std::string g_root;

void RemoveRoot() {
  if (g_root.empty() || std::getenv("RX_KEEP_TEST_FILES")) return;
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
