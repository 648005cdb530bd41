// Messages between programs over local sockets (see interprog.h; the frames
// in platform/base/ipcframe.h). Each message uses a connection of its own:
// connect, frame, (answer), close.
#include "platform/ui/win/interprog.h"

#include <QSocketNotifier>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/ipcframe.h"
#include "platform/ui/win/window_internal.h"

namespace rx::ui::win {
namespace {

namespace ipc = rx::platform::ipc;
static_assert(kMaxInterProgramFrame == ipc::kMaxFrame);
using ipc::Frame;
using ipc::kAnswer;
using ipc::kLParamText;
using ipc::kLParamWindow;
using ipc::kPost;
using ipc::kSend;
using ipc::kWParamWindow;

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

bool WriteAll(int fd, const std::string& bytes, Clock::time_point deadline) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w > 0) {
      done += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, MsLeft(deadline)) <= 0) return false;
  }
  return true;
}

// Reads `n` bytes; false on end, error or the deadline.
bool ReadExact(int fd, char* out, size_t n, Clock::time_point deadline) {
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::recv(fd, out + done, n - done, MSG_DONTWAIT);
    if (r > 0) {
      done += static_cast<size_t>(r);
      continue;
    }
    if (r == 0) return false;
    if (errno != EAGAIN && errno != EINTR) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, MsLeft(deadline)) <= 0) return false;
  }
  return true;
}

bool ReadFrame(int fd, Frame* f, Clock::time_point deadline) {
  char len[4];
  if (!ReadExact(fd, len, 4, deadline)) return false;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<uint8_t>(len[i])) << (8 * i);
  if (n > ipc::kMaxFrame) return false;  // dropped, with its connection
  std::string body(n, '\0');
  if (!ReadExact(fd, body.data(), n, deadline)) return false;
  return ipc::DecodeFrame(body, f);
}

bool PeerIsUs(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid();
}

// ---- State ---------------------------------------------------------------------

struct Proxy {
  std::string peer;  // socket path of the program
  uint64_t remote = 0;
};

struct State {
  std::string folder;
  std::string ownPath;
  int listenFd = -1;
  std::unique_ptr<QSocketNotifier> notifier;
  std::map<std::string, std::pair<bool, bool>> windowArgs;  // by lower-case name
  HWND proxyHost = nullptr;
  std::map<HWND, Proxy> proxies;
  std::string programName;
  std::deque<std::string> texts;  // texts of messages being handled (stable addresses)
};

State& S() {
  static State s;
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string NameOf(UINT msg) { return RegisteredMessageName(msg); }

void ServeConnection(int fd);

// Accepts and serves every connection that is waiting.
void ServePending() {
  State& s = S();
  if (s.listenFd < 0) return;
  for (;;) {
    const int fd = ::accept4(s.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    if (!PeerIsUs(fd)) {
      ::close(fd);
      continue;
    }
    ServeConnection(fd);
  }
}

LRESULT RemoteProxyProc(HWND h, UINT msg, WPARAM w, LPARAM l);

void EnsureProxyClass() {
  WNDCLASS probe;
  if (GetClassInfo(nullptr, "RxRemoteWindow", &probe)) return;
  WNDCLASS wc;
  wc.lpfnWndProc = &RemoteProxyProc;
  wc.lpszClassName = "RxRemoteWindow";
  RegisterClass(&wc);
  WNDCLASS host;
  host.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    // Broadcasts of this program reach the host; it ignores them.
    if (m >= WM_USER) return 0;
    return DefWindowProc(h, m, wp, lp);
  };
  host.lpszClassName = "RxRemoteHost";
  RegisterClass(&host);
}

HWND ProxyFor(const std::string& peer, uint64_t remote) {
  State& s = S();
  for (auto& [h, p] : s.proxies)
    if (p.peer == peer && p.remote == remote && IsWindow(h)) return h;
  EnsureProxyClass();
  if (!s.proxyHost || !IsWindow(s.proxyHost))
    s.proxyHost = CreateWindowEx(0, "RxRemoteHost", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  HWND h = CreateWindowEx(0, "RxRemoteWindow", "", WS_CHILD, 0, 0, 0, 0, s.proxyHost, nullptr, nullptr, nullptr);
  if (h) s.proxies[h] = Proxy{peer, remote};
  return h;
}

void DropProxiesOf(const std::string& peer) {
  State& s = S();
  std::vector<HWND> gone;
  for (auto& [h, p] : s.proxies)
    if (p.peer == peer) gone.push_back(h);
  for (HWND h : gone) {
    s.proxies.erase(h);
    DestroyWindow(h);
  }
}

// Fills the frame's message, arguments and window bits for `msg`.
void Describe(Frame& f, UINT msg, WPARAM w, LPARAM l, const char* text) {
  f.message = msg;
  if (msg >= 0xC000) f.name = NameOf(msg);
  f.wParam = w;
  f.lParam = l;
  if (text) {
    f.bits |= kLParamText;
    f.text = text;
    f.lParam = 0;
  }
  if (!f.name.empty()) {
    auto it = S().windowArgs.find(Lower(f.name));
    if (it != S().windowArgs.end()) {
      if (it->second.first) f.bits |= kWParamWindow;
      if (it->second.second && !text) f.bits |= kLParamWindow;
    }
  }
}

int Connect(const std::string& path, Clock::time_point deadline) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) {
    ::close(fd);
    return -1;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // A program that hangs stops accepting and its queue fills; a blocking
  // connect would then wait for it for good.
  while (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if ((errno == EAGAIN || errno == EINTR) && MsLeft(deadline) > 0) {
      ::poll(nullptr, 0, std::min(5, MsLeft(deadline)));
      continue;
    }
    // Nobody listens any more: the program ended without removing its
    // socket. The folder is ours alone, so the stale file goes.
    if (errno == ECONNREFUSED) ::unlink(path.c_str());
    ::close(fd);
    return -1;
  }
  if (!PeerIsUs(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends one frame to a program; for a send waits for the answer, serving
// the connections that reach this program meanwhile.
bool Deliver(const std::string& peer, const Frame& f, LRESULT* result) {
  State& s = S();
  const auto deadline = Clock::now() + std::chrono::milliseconds(SendTimeoutMs());
  const int fd = Connect(peer, deadline);
  if (fd < 0) {
    if (!std::filesystem::exists(peer)) DropProxiesOf(peer);  // the program is gone
    return false;
  }
  bool ok = WriteAll(fd, ipc::EncodeFrame(f), deadline);
  if (ok && f.kind == kSend) {
    ok = false;
    for (;;) {
      pollfd p[2] = {{fd, POLLIN, 0}, {s.listenFd, POLLIN, 0}};
      const int n = ::poll(p, s.listenFd >= 0 ? 2 : 1, MsLeft(deadline));
      if (n <= 0) break;  // the program did not answer in time
      if (p[1].revents & POLLIN) ServePending();
      if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        Frame answer;
        ok = ReadFrame(fd, &answer, deadline) && answer.kind == kAnswer && answer.delivered;
        if (ok && result) *result = static_cast<LRESULT>(answer.result);
        break;
      }
    }
    if (!ok && MsLeft(deadline) == 0)
      std::fprintf(stderr, "inter-program: message 0x%X was not answered within %u ms\n", f.message,
                   SendTimeoutMs());
  }
  ::close(fd);
  return ok;
}

std::vector<std::string> Peers() {
  State& s = S();
  std::vector<std::string> out;
  DIR* d = ::opendir(s.folder.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0) continue;
    const std::string path = s.folder + "/" + name;
    if (path != s.ownPath) out.push_back(path);
  }
  ::closedir(d);
  return out;
}

// Handles a frame from a program on this side.
LRESULT Receive(const std::string& peer, Frame& f, bool* delivered) {
  UINT msg = f.message;
  if (!f.name.empty()) {
    msg = RegisterWindowMessage(f.name.c_str());
  } else if (msg < WM_USER || msg >= 0xC000) {
    // System messages carry the sender's own pointers, and a registered
    // number without its name is the other program's numbering: neither
    // means anything here.
    *delivered = false;
    return 0;
  }
  if (msg == 0) return 0;
  WPARAM w = static_cast<WPARAM>(f.wParam);
  LPARAM l = static_cast<LPARAM>(f.lParam);
  // A null window stays null: a stand-in for it would send to every window
  // of the other program.
  if ((f.bits & kWParamWindow) && f.wParam) w = reinterpret_cast<WPARAM>(ProxyFor(peer, f.wParam));
  if ((f.bits & kLParamWindow) && f.lParam) l = reinterpret_cast<LPARAM>(ProxyFor(peer, f.lParam));
  State& s = S();
  if (f.bits & kLParamText) {
    s.texts.push_back(f.text);
    l = reinterpret_cast<LPARAM>(s.texts.back().c_str());
  }
  LRESULT r = 0;
  if (f.target == 0) {
    *delivered = true;
    for (HWND t : std::vector<HWND>(TopLevels())) {
      if (t == s.proxyHost) continue;
      if (f.kind == kSend || (f.bits & kLParamText)) {
        // Texts live only while they are handled: posts with texts are sent.
        const LRESULT one = SendMessage(t, msg, w, l);
        if (!r) r = one;
      } else {
        PostMessage(t, msg, w, l);
      }
    }
  } else {
    HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(f.target));
    *delivered = IsWindow(target) != FALSE;
    if (*delivered) {
      if (f.kind == kSend || (f.bits & kLParamText))
        r = SendMessage(target, msg, w, l);
      else
        PostMessage(target, msg, w, l);
    }
  }
  if (f.bits & kLParamText) s.texts.pop_back();
  return r;
}

// The socket of a program by its process id ("<name>-<pid>.sock").
std::string PeerPathOfProcess(pid_t pid) {
  const std::string tail = "-" + std::to_string(pid) + ".sock";
  for (const std::string& p : Peers())
    if (p.size() > tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0) return p;
  return S().folder + "/" + std::to_string(pid) + ".sock";
}

void ServeConnection(int fd) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(1000);
  Frame f;
  if (!ReadFrame(fd, &f, deadline) || f.kind == kAnswer) {
    ::close(fd);  // oversized, malformed or cut short: dropped
    return;
  }
  // The sender's socket is named by its process id, which the connection's
  // credentials give.
  ucred cred{};
  socklen_t len = sizeof cred;
  ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len);
  const std::string peer = PeerPathOfProcess(cred.pid);
  bool delivered = false;
  const LRESULT r = Receive(peer, f, &delivered);
  if (f.kind == kSend) {
    Frame answer;
    answer.kind = kAnswer;
    answer.result = static_cast<int64_t>(r);
    answer.delivered = delivered ? 1 : 0;
    WriteAll(fd, ipc::EncodeFrame(answer), Clock::now() + std::chrono::milliseconds(1000));
  }
  ::close(fd);
}

LRESULT ForwardFromProxy(HWND h, UINT msg, WPARAM w, LPARAM l, bool send, const char* text) {
  State& s = S();
  auto it = s.proxies.find(h);
  if (it == s.proxies.end()) return 0;
  const Proxy proxy = it->second;
  Frame f;
  f.kind = send ? kSend : kPost;
  f.target = proxy.remote;
  Describe(f, msg, w, l, text);
  LRESULT r = 0;
  if (!Deliver(proxy.peer, f, &r)) return 0;
  return r;
}

const char* g_sendingText = nullptr;  // SendTextMessage's text on its way

LRESULT RemoteProxyProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg >= WM_USER && msg <= 0xFFFF) return ForwardFromProxy(h, msg, w, l, true, g_sendingText);
  return DefWindowProc(h, msg, w, l);
}

void Broadcast(UINT msg, WPARAM w, LPARAM l, bool send, const char* text) {
  State& s = S();
  if (s.listenFd < 0) return;
  Frame f;
  f.kind = send ? kSend : kPost;
  Describe(f, msg, w, l, text);
  for (const std::string& peer : Peers()) {
    LRESULT ignored = 0;
    Deliver(peer, f, &ignored);
  }
}

// A program name as part of a file name: letters, digits, '_' and '.' only.
std::string SafeName(const char* name) {
  std::string out;
  for (const char* p = name ? name : ""; *p && out.size() < 32; ++p)
    out += std::isalnum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '.' ? *p : '_';
  return out.empty() ? "program" : out;
}

bool SafeFolder(const std::string& folder) {
  ::mkdir(folder.c_str(), 0700);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != ::getuid()) return false;
  if (st.st_mode & 077) return false;  // others could read or plant sockets
  return true;
}

}  // namespace

namespace {

// Programs meet on their own display only: a start on another screen of the
// same user (a second session, a test server) must open its own window, not
// hand its files to a window nobody there sees.
std::string DisplayScope() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') display = std::getenv("WAYLAND_DISPLAY");
  if (display == nullptr || *display == '\0') return {};
  std::string out = "-";
  for (const char* p = display; *p && out.size() < 41; ++p)
    out += std::isalnum(static_cast<unsigned char>(*p)) || *p == '.' ? *p : '_';
  return out;
}

}  // namespace

std::string InterProgramFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/restorix" + DisplayScope();
  return "/tmp/restorix-" + std::to_string(::getuid()) + DisplayScope();
}

bool StartInterProgram(const char* programName) {
  State& s = S();
  if (s.listenFd >= 0) return true;
  s.folder = InterProgramFolder();
  if (!SafeFolder(s.folder)) {
    std::fprintf(stderr, "inter-program: %s is not a folder of this user's alone; no messages to other programs\n",
                 s.folder.c_str());
    return false;
  }
  s.programName = SafeName(programName);
  s.ownPath = s.folder + "/" + s.programName + "-" + std::to_string(::getpid()) + ".sock";
  ::unlink(s.ownPath.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The socket's name is made with ".new" after it first (below).
  if (s.ownPath.size() + 4 >= sizeof addr.sun_path) {
    std::fprintf(stderr, "inter-program: the path of %s is too long for a socket; no messages to other programs\n",
                 s.ownPath.c_str());
    ::close(fd);
    return false;
  }
  // The socket is made under a name other programs do not look for and
  // appears under its own name only once it listens: a program that found
  // it bound but not yet listening would take it for a stale one and
  // remove it.
  const std::string making = s.ownPath + ".new";
  ::unlink(making.c_str());
  std::memcpy(addr.sun_path, making.c_str(), making.size() + 1);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
      ::chmod(making.c_str(), 0600) != 0 || ::rename(making.c_str(), s.ownPath.c_str()) != 0) {
    ::unlink(making.c_str());
    ::close(fd);
    return false;
  }
  s.listenFd = fd;
  s.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(s.notifier.get(), &QSocketNotifier::activated, [] { ServePending(); });
  Hooks().remoteBroadcast = [](UINT msg, WPARAM w, LPARAM l, bool send) {
    Broadcast(msg, w, l, send, g_sendingText);
  };
  Hooks().remotePost = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> BOOL {
    if (!S().proxies.count(h)) return FALSE;
    ForwardFromProxy(h, msg, w, l, false, nullptr);
    return TRUE;
  };
  return true;
}

void StopInterProgram() {
  State& s = S();
  if (s.listenFd < 0) return;
  s.notifier.reset();
  ::close(s.listenFd);
  s.listenFd = -1;
  ::unlink(s.ownPath.c_str());
  Hooks().remoteBroadcast = nullptr;
  Hooks().remotePost = nullptr;
  for (auto& [h, p] : s.proxies) DestroyWindow(h);
  s.proxies.clear();
  if (s.proxyHost) DestroyWindow(s.proxyHost);
  s.proxyHost = nullptr;
}

bool InterProgramRunning() { return S().listenFd >= 0; }

void SetWindowArguments(const char* registeredName, bool wParamIsWindow, bool lParamIsWindow) {
  if (registeredName) S().windowArgs[Lower(registeredName)] = {wParamIsWindow, lParamIsWindow};
}

LRESULT SendTextMessage(HWND hwnd, UINT msg, WPARAM wParam, const char* text) {
  const char* saved = g_sendingText;
  g_sendingText = text;
  const LRESULT r = SendMessage(hwnd, msg, wParam, reinterpret_cast<LPARAM>(text));
  g_sendingText = saved;
  return r;
}

const char* TextArgument(LPARAM lParam) {
  const char* p = reinterpret_cast<const char*>(lParam);
  if (!p) return nullptr;
  if (p == g_sendingText) return p;
  for (const std::string& t : S().texts)
    if (t.c_str() == p) return p;
  return nullptr;
}

bool SendTextToProgram(const char* programName, UINT msg, WPARAM wParam, const char* text, LRESULT* result) {
  State& s = S();
  if (s.listenFd < 0) return false;
  const std::string prefix = s.folder + "/" + SafeName(programName) + "-";
  Frame f;
  f.kind = kSend;
  Describe(f, msg, wParam, 0, text);
  for (const std::string& peer : Peers()) {
    if (peer.compare(0, prefix.size(), prefix) != 0) continue;
    LRESULT r = 0;
    if (Deliver(peer, f, &r)) {
      if (result) *result = r;
      return true;
    }
  }
  return false;
}

void BroadcastTextMessage(UINT msg, WPARAM wParam, const char* text) {
  SendTextMessage(HWND_BROADCAST, msg, wParam, text);
}

}  // namespace rx::ui::win
