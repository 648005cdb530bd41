// Messages between two programs: this test binary starts itself a second
// time as the peer (InterProgramPeer.Serve, only with RX_IP_PEER set).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/process.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/docview.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/interprog.h"
#include "platform/testing/scratch_folder.h"

namespace {

using namespace rx::ui::testing;
using rx::ui::win::SendTextMessage;

UINT Msg(const char* name) { return RegisterWindowMessage(name); }

HWND g_otherMain = nullptr;  // the other program's main window, as it arrived
int g_opens = 0;
bool g_hang = false;

LRESULT MainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == Msg("RxTestOpen")) {
    if (reinterpret_cast<HWND>(l) == h) return 1;  // our own announcement
    ++g_opens;
    const bool fromParent = w == 1;
    g_otherMain = reinterpret_cast<HWND>(l);
    // The peer answers an announcement directly.
    if (fromParent && std::getenv("RX_IP_PEER"))
      SendMessage(g_otherMain, Msg("RxTestOpen"), 2, reinterpret_cast<LPARAM>(h));
    return 1;
  }
  if (m == Msg("RxTestEcho")) {
    if (g_hang) std::this_thread::sleep_for(std::chrono::seconds(3));
    // A number in lParam is never taken for a text.
    const char* text = rx::ui::win::TextArgument(l);
    return static_cast<LRESULT>(w * 2 + (text ? std::strlen(text) : 0));
  }
  if (m == Msg("RxTestCross")) {
    // Sends back while the other program waits for this answer.
    return SendMessage(g_otherMain, Msg("RxTestEcho"), 50, 0) + 1;
  }
  if (m == Msg("RxTestQuit")) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

HWND MakeMain() {
  WNDCLASS probe;
  if (!GetClassInfo(nullptr, "RxTestMain", &probe)) {
    WNDCLASS wc;
    wc.lpfnWndProc = &MainProc;
    wc.lpszClassName = "RxTestMain";
    RegisterClass(&wc);
  }
  rx::ui::win::SetWindowArguments("RxTestOpen", false, true);
  return CreateWindowEx(0, "RxTestMain", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// ---- The peer -----------------------------------------------------------------------

TEST(InterProgramPeer, Serve) {
  const char* mode = std::getenv("RX_IP_PEER");
  if (!mode) GTEST_SKIP() << "started only as the peer of the inter-program tests";
  rx::ui::win::UseSystemClock();
  // The test main gave this process a runtime folder of its own.
  if (const char* runtime = std::getenv("RX_IP_RUNTIME")) ::setenv("XDG_RUNTIME_DIR", runtime, 1);
  g_hang = std::strcmp(mode, "hang") == 0;
  // The window exists before the socket appears: the other side announces
  // itself as soon as it sees the socket, and an announcement that finds no
  // window is lost.
  HWND main = MakeMain();
  ASSERT_TRUE(rx::ui::win::StartInterProgram("peer"));
  QElapsedTimer t;
  t.start();
  bool quit = false;
  struct QuitWatch : rx::ui::win::MessageLoopHooks {
    bool* quit;
    BOOL PreTranslateMessage(MSG*) override { return FALSE; }
    BOOL IsIdleMessage(MSG*) override { return TRUE; }
    BOOL OnIdle(LONG) override { return FALSE; }
    BOOL PumpMessage() override {
      const BOOL r = rx::ui::win::PumpOneMessage();
      if (!r && rx::ui::win::LastPumpedMessage().message == WM_QUIT) *quit = true;
      return r;
    }
  } watch;
  watch.quit = &quit;
  rx::ui::win::SetMessageLoopHooks(&watch);
  while (!quit && t.elapsed() < 15000) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  rx::ui::win::SetMessageLoopHooks(nullptr);
  DestroyWindow(main);
  rx::ui::win::StopInterProgram();
}

// A second start of the program: hands its files to the first one, or, on
// another display, keeps them.
TEST(InterProgramPeer, SecondStart) {
  const char* mode = std::getenv("RX_IP_PEER");
  if (!mode || (std::strcmp(mode, "second") != 0 && std::strcmp(mode, "elsewhere") != 0))
    GTEST_SKIP() << "started only as a second start";
  const bool elsewhere = std::strcmp(mode, "elsewhere") == 0;
  if (const char* runtime = std::getenv("RX_IP_RUNTIME")) ::setenv("XDG_RUNTIME_DIR", runtime, 1);
  if (elsewhere) ::setenv("DISPLAY", ":77.0", 1);
  CWinApp app;
  std::string exe = "rxshelltest", a = "take 1.wav", b = "/srv/audio/b.wav";
  char* argv[] = {exe.data(), a.data(), b.data(), nullptr};
  app.SetCommandLine(3, argv);
  EXPECT_EQ(app.EnableShellOpen(), elsewhere ? FALSE : TRUE);
  rx::ui::win::StopInterProgram();
}

// ---- This side ----------------------------------------------------------------------

class InterProgram : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    rx::ui::win::UseSystemClock();
    runtime_ = rx::MakeSocketFolder("rx-ip-test-");
    ASSERT_FALSE(runtime_.empty());
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) oldRuntime_ = old;
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    // The folder is the display's: these tests and their peers meet on none.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
      if (const char* v = std::getenv(name)) displays_.emplace_back(name, v);
      ::unsetenv(name);
    }
    g_otherMain = nullptr;
    g_opens = 0;
    g_hang = false;
  }
  void TearDown() override {
    rx::ui::win::StopInterProgram();
    rx::ui::win::SetSendTimeout(5000);
    // Put back the test process's own runtime folder: without one, later
    // tests of this process meet their peers in a folder of the shared /tmp.
    if (oldRuntime_) ::setenv("XDG_RUNTIME_DIR", oldRuntime_->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    oldRuntime_.reset();
    for (const auto& [name, value] : displays_) ::setenv(name.c_str(), value.c_str(), 1);
    displays_.clear();
    std::error_code ec;
    std::filesystem::remove_all(runtime_, ec);
    WindowTest::TearDown();
  }
  int Sockets() {
    int n = 0;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(runtime_ + "/restorix", ec))
      if (e.path().extension() == ".sock") ++n;
    return n;
  }
  // Starts the peer and waits for its socket.
  bool StartPeer(const char* mode) {
    const int before = Sockets();
    ::setenv("RX_IP_PEER", mode, 1);
    ::setenv("RX_IP_RUNTIME", runtime_.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const unsigned r = rx::platform::StartProgram(
        {"/proc/self/exe", "--gtest_filter=InterProgramPeer.Serve"});
    ::unsetenv("RX_IP_PEER");
    ::unsetenv("RX_IP_RUNTIME");
    if (r <= 31) return false;
    return PumpUntil([&] { return Sockets() > before; }, 15000);
  }
  std::string runtime_;
  std::optional<std::string> oldRuntime_;
  std::vector<std::pair<std::string, std::string>> displays_;
};

TEST_F(InterProgram, AnnouncementsGoBothWaysAndCrossingSendsAreAnswered) {
  ASSERT_TRUE(rx::ui::win::StartInterProgram("restorix"));
  HWND main = MakeMain();
  ASSERT_TRUE(StartPeer("serve"));
  PostMessage(HWND_BROADCAST, Msg("RxTestOpen"), 1, reinterpret_cast<LPARAM>(main));
  ASSERT_TRUE(PumpUntil([] { return g_otherMain != nullptr; }, 15000));
  HWND peer = g_otherMain;
  EXPECT_TRUE(IsWindow(peer));
  EXPECT_NE(peer, main);
  EXPECT_EQ(SendMessage(peer, Msg("RxTestEcho"), 21, 0), 42);
  EXPECT_EQ(SendTextMessage(peer, Msg("RxTestEcho"), 1, "/home/u/take 1.wav"), 2 + 18);
  EXPECT_EQ(SendMessage(peer, Msg("RxTestEcho"), 3, 0x7F001234), 6);
  // The peer sends to us while we wait for its answer: both are answered.
  EXPECT_EQ(SendMessage(peer, Msg("RxTestCross"), 0, 0), 101);

  // Once the peer is gone its window is too, and a send fails at once.
  PostMessage(peer, Msg("RxTestQuit"), 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Sockets() == 1; }, 10000));
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(SendMessage(peer, Msg("RxTestEcho"), 21, 0), 0);
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_FALSE(IsWindow(peer));
}

TEST_F(InterProgram, AHungPeerFailsWithinTheSendTimeout) {
  ASSERT_TRUE(rx::ui::win::StartInterProgram("restorix"));
  HWND main = MakeMain();
  ASSERT_TRUE(StartPeer("hang"));
  PostMessage(HWND_BROADCAST, Msg("RxTestOpen"), 1, reinterpret_cast<LPARAM>(main));
  ASSERT_TRUE(PumpUntil([] { return g_otherMain != nullptr; }, 15000));
  rx::ui::win::SetSendTimeout(300);
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(SendMessage(g_otherMain, Msg("RxTestEcho"), 21, 0), 0);
  EXPECT_GE(t.elapsed(), 250);
  EXPECT_LT(t.elapsed(), 2000);
  rx::ui::win::SetSendTimeout(5000);
  PostMessage(g_otherMain, Msg("RxTestQuit"), 0, 0);
  PumpUntil([&] { return Sockets() == 1; }, 10000);
}

TEST_F(InterProgram, AFolderOpenToOthersOrNotAFolderIsRefused) {
  const std::string folder = runtime_ + "/restorix";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ::chmod(folder.c_str(), 0755);
  EXPECT_FALSE(rx::ui::win::StartInterProgram("restorix"));
  ::rmdir(folder.c_str());
  // A link to a private folder is not the folder itself.
  const std::string real = runtime_ + "/elsewhere";
  ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(real.c_str(), folder.c_str()), 0);
  EXPECT_FALSE(rx::ui::win::StartInterProgram("restorix"));
  ::unlink(folder.c_str());
  EXPECT_TRUE(rx::ui::win::StartInterProgram("restorix"));
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A post frame in fixed bytes: kind 1, broadcast, the message (0xC000 with a name).
std::string PostFrame(const std::string& name, uint64_t wParam, size_t padTo = 0, uint32_t message = 0xC000,
                      uint64_t lParam = 0, uint8_t bits = 0) {
  std::string body;
  auto u = [&](uint64_t v, int n) {
    for (int i = 0; i < n; ++i) body += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  u(1, 1);
  u(0, 8);
  u(message, 4);
  u(name.size(), 2);
  body += name;
  u(wParam, 8);
  u(lParam, 8);
  u(bits, 1);
  u(0, 4);
  u(0, 8);
  u(0, 1);
  if (body.size() < padTo) body.resize(padTo, '\0');
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((body.size() >> (8 * i)) & 0xFF);
  return out + body;
}

// Writes raw bytes to a program's socket as another program would.
void SendRaw(const std::string& path, const std::string& bytes) {
  std::thread([path, bytes] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
      (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::close(fd);
  }).join();
}

int g_pings = 0;
WPARAM g_lastPing = 0;
LPARAM g_lastPingL = 0;
LRESULT PingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == Msg("RxTestPing")) {
    ++g_pings;
    g_lastPing = w;
    g_lastPingL = l;
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST_F(InterProgram, AnOversizedFrameIsDroppedAndLaterOnesArrive) {
  ASSERT_TRUE(rx::ui::win::StartInterProgram("restorix"));
  WNDCLASS wc;
  wc.lpfnWndProc = &PingProc;
  wc.lpszClassName = "RxTestPingWindow";
  RegisterClass(&wc);
  CreateWindowEx(0, "RxTestPingWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  g_pings = 0;
  const std::string path = runtime_ + "/restorix/restorix-" + std::to_string(::getpid()) + ".sock";
  auto sendRaw = [&](const std::string& bytes) { SendRaw(path, bytes); };
  sendRaw(PostFrame("RxTestPing", 7, rx::ui::win::kMaxInterProgramFrame + 1));
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(g_pings, 0);
  sendRaw(PostFrame("RxTestPing", 9));
  EXPECT_TRUE(PumpUntil([] { return g_pings == 1; }, 2000));
  EXPECT_EQ(g_lastPing, 9u);
}

TEST_F(InterProgram, SystemAndNamelessRegisteredMessagesFromAnotherProgramAreDropped) {
  ASSERT_TRUE(rx::ui::win::StartInterProgram("restorix"));
  WNDCLASS wc;
  wc.lpfnWndProc = &PingProc;
  wc.lpszClassName = "RxTestPingWindow2";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "RxTestPingWindow2", "kept", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  g_pings = 0;
  const std::string path = runtime_ + "/restorix/restorix-" + std::to_string(::getpid()) + ".sock";
  auto sendRaw = [&](const std::string& bytes) { SendRaw(path, bytes); };
  // A system message carries pointers of the sender's own, which mean
  // nothing here; a registered number without its name is another
  // program's numbering.
  sendRaw(PostFrame("", 0, 0, WM_SETTEXT, 0x1234));
  sendRaw(PostFrame("", 5, 0, Msg("RxTestPing")));
  sendRaw(PostFrame("RxTestPing", 9));
  EXPECT_TRUE(PumpUntil([] { return g_pings >= 1; }, 2000));
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(g_pings, 1);
  EXPECT_EQ(g_lastPing, 9u);
  char title[16] = {};
  GetWindowText(w, title, sizeof title);
  EXPECT_STREQ(title, "kept");
  // A null window stays null: a stand-in for it would reach every window
  // of the other program.
  g_lastPingL = 1;
  sendRaw(PostFrame("RxTestPing", 11, 0, 0xC000, 0, 2));  // lParam is a window
  EXPECT_TRUE(PumpUntil([] { return g_lastPing == 11; }, 2000));
  EXPECT_EQ(g_lastPingL, 0);
  DestroyWindow(w);
}

TEST_F(InterProgram, APeerThatStopsAcceptingDelaysASenderOnlyUntilTheTimeout) {
  ASSERT_TRUE(rx::ui::win::StartInterProgram("restorix"));
  // A program that hangs before it accepts: its queue of connections fills.
  const std::string path = runtime_ + "/restorix/stuck-1.sock";
  const int stuck = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::bind(stuck, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(stuck, 0), 0);
  rx::ui::win::SetSendTimeout(300);
  // Should the sender block for good, the program wakes up after a while.
  std::atomic<bool> done{false};
  std::thread wake([&] {
    for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int fd; (fd = ::accept4(stuck, nullptr, nullptr, SOCK_NONBLOCK)) >= 0 || !done;)
      if (fd >= 0) ::close(fd); else std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < 4; ++i) PostMessage(HWND_BROADCAST, Msg("RxTestPing"), static_cast<WPARAM>(i), 0);
  const qint64 elapsed = t.elapsed();
  done = true;
  ::shutdown(stuck, SHUT_RDWR);
  wake.join();
  ::close(stuck);
  EXPECT_LT(elapsed, 4 * 300 + 1000);
  EXPECT_TRUE(std::filesystem::exists(path));  // a living program's socket stays
}

class ShellApp : public CWinApp {
 public:
  std::vector<std::string> opened;
  CDocument* OpenDocumentFile(const char* path) override {
    opened.emplace_back(path);
    static CDocument doc;
    return &doc;
  }
};

TEST_F(InterProgram, ASecondStartHandsItsFilesToTheFirst) {
  ShellApp app;
  std::string exe = "rxshelltest";
  char* argv[] = {exe.data(), nullptr};
  app.SetCommandLine(1, argv);
  EXPECT_FALSE(app.EnableShellOpen());  // the first start keeps its files
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "first"));
  app.m_pMainWnd = frame;
  // A start on another display keeps its files: it never sees this one.
  ::setenv("RX_IP_PEER", "elsewhere", 1);
  ::setenv("RX_IP_RUNTIME", runtime_.c_str(), 1);
  const unsigned other = rx::platform::StartProgram({"/proc/self/exe", "--gtest_filter=InterProgramPeer.SecondStart"});
  ASSERT_GT(other, 31u);
  EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(runtime_ + "/restorix-_77.0"); }, 10000))
      << "the other display's start made its own folder";
  EXPECT_FALSE(PumpUntil([&] { return !app.opened.empty(); }, 1500));
  ::setenv("RX_IP_PEER", "second", 1);
  ::setenv("RX_IP_RUNTIME", runtime_.c_str(), 1);
  const unsigned r = rx::platform::StartProgram({"/proc/self/exe", "--gtest_filter=InterProgramPeer.SecondStart"});
  ::unsetenv("RX_IP_PEER");
  ::unsetenv("RX_IP_RUNTIME");
  ASSERT_GT(r, 31u);
  EXPECT_TRUE(PumpUntil([&] { return app.opened.size() == 2; }, 10000));
  ASSERT_EQ(app.opened.size(), 2u);
  EXPECT_EQ(app.opened[1], "/srv/audio/b.wav");
  EXPECT_EQ(app.opened[0].substr(app.opened[0].size() - 11), "/take 1.wav");  // made absolute
  // A number where the path belongs opens nothing.
  EXPECT_EQ(SendMessage(frame->m_hWnd, Msg(kShellOpenMessage), 0, 0x7F005678), 0);
  EXPECT_EQ(app.opened.size(), 2u);
  frame->DestroyWindow();
}

}  // namespace
