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
// A socket's whole path must fit in 107 bytes. The longest name the program
// gives one in a runtime folder is "restorix/<program>-<pid>.sock.new": 64
// bytes after the folder hold it for any program name the tests use, and a
// socket folder's own name ("<prefix>XXXXXX") takes up to 32 more.
constexpr std::size_t kSocketPath = 107, kRoomForSocketNames = 64, kRoomForFolderName = 32;
// The variable through which the programs a test starts from its own binary
// find the short folder of the process that started them: theirs go inside
// it, so that one killed leaves nothing the first process does not remove.
constexpr const char* kShortFolderVariable = "RX_TEST_SOCKET_FOLDER";
// The short folder this process made, if it made one.
std::string g_madeShort;

void RemoveRoot() {
  if (g_root.empty() || std::getenv("RX_KEEP_TEST_FILES")) return;
  // A child forked by a test that leaves through exit() runs this too; the
  // folder holds the parent's scratch files, still in use.
  if (::getpid() != g_owner) return;
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
  if (!g_madeShort.empty()) std::filesystem::remove_all(g_madeShort, ec);
}

// The folder under which socket folders are made: the scratch folder, unless
// a socket in a folder made there could be too long to make.
std::string SocketBase() {
  if (const char* shorter = std::getenv(kShortFolderVariable); shorter && *shorter) return shorter;
  return ScratchFolder();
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
  std::string runtime = (root / "runtime").string();
  // A root deep in a build tree leaves the program's sockets no room; their
  // folders are then made in a short one of /tmp (or the starting test's).
  if ((root / "tmp").string().size() + 1 + kRoomForFolderName + kRoomForSocketNames > kSocketPath) {
    const char* inherited = std::getenv(kShortFolderVariable);
    if (!inherited || !*inherited || !fs::is_directory(inherited, ec)) {
      std::string shortTmpl = "/tmp/rx-sock-XXXXXX";
      if (mkdtemp(shortTmpl.data())) {
        g_madeShort = shortTmpl;
        setenv(kShortFolderVariable, shortTmpl.c_str(), 1);
      } else {
        unsetenv(kShortFolderVariable);
      }
    }
    if (const std::string shorter = MakeSocketFolder("run-"); !shorter.empty()) runtime = shorter;
  } else {
    // A scratch folder short enough needs none; one named by a parent with a
    // deeper root is not this process's to use.
    unsetenv(kShortFolderVariable);
  }
  setenv("RESTORIX_HOME", (root / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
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

std::string MakeSocketFolder(const std::string& prefix) {
  std::string tmpl = testing::SocketBase() + "/" + prefix + "XXXXXX";
  if (!::mkdtemp(tmpl.data())) return {};
  return tmpl;
}
}  // namespace rx
