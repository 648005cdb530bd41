// The message queue: clock, sent and posted messages, lazy WM_PAINT and
// WM_TIMER, the filter and dispatch path, idle processing and modal loops.
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <cctype>
#include <deque>
#include <map>
#include <string>
#include <mutex>

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/base/bounded_ring.h"
#include "platform/ui/menu/menu_constants.h"
#include "platform/ui/win/window_internal.h"

namespace rx::ui::win {
namespace {

// ---- Clock ------------------------------------------------------------------------
std::atomic<bool> g_manualClock{false};
std::atomic<DWORD> g_manualNow{0};

DWORD SystemNow() {
  using namespace std::chrono;
  return static_cast<DWORD>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// ---- Queue ------------------------------------------------------------------------
struct SentItem {
  MSG msg;
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  bool started = false;    // the UI thread is running the procedure
  bool cancelled = false;  // the sender gave up before it started
  bool delivered = false;  // the window still existed
  LRESULT result = 0;
};

std::mutex g_queueMutex;
std::deque<std::shared_ptr<SentItem>> g_sent;
std::deque<MSG> g_posted;
std::atomic<bool> g_wakePending{false};
std::atomic<unsigned> g_sendTimeoutMs{5000};
int g_inSend = 0;  // depth of cross-thread sends being answered

// Messages posted by the other threads (the audio threads' buffer and
// status news, many a second) wait here rather than in g_posted: a post
// takes no lock and allocates nothing, so a thread that may not wait can
// post. They move into g_posted, under its lock, before the UI thread looks
// at the posted messages and before any post that goes to g_posted
// directly, so that they keep their order against every other post. A full
// ring sends its poster the locked way, after what the ring holds.
rx::platform::BoundedRing<MSG, 1024> g_postRing;

// Under g_queueMutex, so that one taker moves them at a time.
void TakeRingPosts() {
  MSG m;
  while (g_postRing.Pop(&m)) g_posted.push_back(m);
}

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x4E1);

// The other threads wake the UI thread through an event descriptor: a
// posted Qt event would allocate and lock Qt's queue on the posting thread.
class Dispatcher : public QObject {
 public:
  Dispatcher() : timer_(new QTimer(this)), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, [] { ProcessAllPending(); });
    if (wakeFd_ >= 0) {
      wakeNotifier_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, this);
      QObject::connect(wakeNotifier_, &QSocketNotifier::activated, [this] {
        uint64_t count = 0;
        (void)!::read(wakeFd_, &count, sizeof count);
        g_wakePending = false;
        ProcessAllPending();
      });
    }
  }
  ~Dispatcher() override {
    delete wakeNotifier_;
    if (wakeFd_ >= 0) ::close(wakeFd_);
  }
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;
  void customEvent(QEvent* e) override {
    if (e->type() == kWakeEvent) {
      g_wakePending = false;
      ProcessAllPending();
    }
  }
  // From a thread other than the UI thread; false when there is no
  // descriptor to wake through.
  bool WakeFromOtherThread() const {
    if (wakeFd_ < 0) return false;
    const uint64_t one = 1;
    return ::write(wakeFd_, &one, sizeof one) == static_cast<ssize_t>(sizeof one);
  }
  QTimer* timer_;

 private:
  int wakeFd_;
  QSocketNotifier* wakeNotifier_ = nullptr;
};

std::atomic<Dispatcher*> g_dispatcher{nullptr};

// Made on the UI thread only, so that it lives there; other threads find it
// or, before the first window exists, leave their message queued.
Dispatcher* GetDispatcher() {
  Dispatcher* d = g_dispatcher;
  if (d || !IsUiThread()) return d;
  auto* app = QCoreApplication::instance();
  d = new Dispatcher();
  d->setParent(app);  // deleted with the application
  QObject::connect(app, &QObject::destroyed, [] { g_dispatcher = nullptr; });
  g_dispatcher = d;
  return d;
}

// ---- Timers -----------------------------------------------------------------------
struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  DWORD due;
  uint64_t order;
};
std::vector<Timer> g_timers;
uint64_t g_timerOrder = 0;
UINT_PTR g_nextThreadTimerId = 0x7000;

bool Due(DWORD due, DWORD now) { return static_cast<int32_t>(now - due) >= 0; }

// ---- Message state -----------------------------------------------------------------
MSG g_current;  // the message being dispatched (GetMessageTime/Pos)
MessageLoopHooks* g_hooks = nullptr;
LONG g_idleCount = 0;
bool g_idleWanted = false;
std::function<void(HWND)> g_modalHook;
std::vector<std::pair<int, MessageObserver>> g_observers;
int g_nextObserver = 1;
int g_quitCode = 0;
bool g_quitPosted = false;

struct ModalState {
  HWND hwnd;
  bool ended = false;
  int result = -1;
  QEventLoop* loop = nullptr;
};
std::vector<ModalState*> g_modals;

DWORD PackPos(POINT p) { return static_cast<DWORD>(MAKELONG(p.x, p.y)); }

void AnswerSent() {
  for (;;) {
    std::shared_ptr<SentItem> item;
    {
      std::lock_guard<std::mutex> lock(g_queueMutex);
      if (g_sent.empty()) return;
      item = g_sent.front();
      g_sent.pop_front();
    }
    {
      // A sender that timed out may have left already: its arguments may
      // point into its stack, so the message must not run any more.
      std::lock_guard<std::mutex> lock(item->m);
      if (item->cancelled) continue;
      item->started = true;
    }
    LRESULT r = 0;
    bool delivered = false;
    if (WindowObj* w = Find(item->msg.hwnd)) {
      ++g_inSend;
      r = CallProc(w, item->msg.message, item->msg.wParam, item->msg.lParam);
      --g_inSend;
      delivered = true;
    }
    {
      std::lock_guard<std::mutex> lock(item->m);
      item->result = r;
      item->delivered = delivered;
      item->done = true;
    }
    item->cv.notify_all();
  }
}

}  // namespace

// ---- Clock, cursor, keys ---------------------------------------------------------------

void UseManualClock(DWORD startMs) {
  g_manualNow = startMs;
  g_manualClock = true;
}
void UseSystemClock() { g_manualClock = false; }
bool IsManualClock() { return g_manualClock; }
DWORD Now() { return g_manualClock ? g_manualNow.load() : SystemNow(); }
void AdvanceManualClock(DWORD ms) { g_manualNow += ms; }

void SetMessageLoopHooks(MessageLoopHooks* hooks) { g_hooks = hooks; }
MessageLoopHooks* GetMessageLoopHooks() { return g_hooks; }
void SetSendTimeout(unsigned ms) { g_sendTimeoutMs = ms; }
unsigned SendTimeoutMs() { return g_sendTimeoutMs; }
void SetModalLoopHook(std::function<void(HWND)> hook) { g_modalHook = std::move(hook); }
void SetCurrentMessage(const MSG& msg) { g_current = msg; }

int AddMessageObserver(MessageObserver observer) {
  g_observers.emplace_back(g_nextObserver, std::move(observer));
  return g_nextObserver++;
}

void RemoveMessageObserver(int id) {
  std::erase_if(g_observers, [id](const auto& o) { return o.first == id; });
}

// ---- Calling window procedures --------------------------------------------------------------

LRESULT CallProc(WindowObj* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!g_observers.empty()) {
    MSG m{w->hwnd, msg, wParam, lParam, Now(), {}};
    GetCursorPos(&m.pt);
    auto observers = g_observers;  // an observer may remove itself
    for (auto& o : observers) o.second(m);
  }
  WNDPROC proc = w->proc ? w->proc : &DefWindowProc;
  return proc(w->hwnd, msg, wParam, lParam);
}

void PrepareDispatcher() { GetDispatcher(); }

void RequestPump() {
  if (g_wakePending.exchange(true)) return;
  if (Dispatcher* d = GetDispatcher()) {
    if (!IsUiThread() && d->WakeFromOtherThread()) return;
    QCoreApplication::postEvent(d, new QEvent(kWakeEvent));
  } else {
    g_wakePending = false;
  }
}

bool NextTimerDue(DWORD* due) {
  bool any = false;
  DWORD best = 0;
  const DWORD now = Now();
  for (const Timer& t : g_timers) {
    if (!any || static_cast<int32_t>((t.due - now) - (best - now)) < 0) best = t.due;
    any = true;
  }
  if (any && due) *due = best;
  return any;
}

void ScheduleTimerWake() {
  Dispatcher* d = GetDispatcher();
  if (!d || !IsUiThread()) return;
  DWORD due;
  if (IsManualClock() || !NextTimerDue(&due)) {
    d->timer_->stop();
    return;
  }
  int32_t wait = static_cast<int32_t>(due - Now());
  d->timer_->start(std::max(0, wait));
}

void RemoveTimersOf(HWND hwnd) {
  std::erase_if(g_timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

namespace {
// An open popup menu runs its own loop, as the system's does: its keys are
// the menu's (arrows, letters, Return, Esc) and never pass through the
// program's pre-translation, where the main window's shortcuts would take
// them first ("N" or the arrows bound to commands).
bool IsMenuKey(const MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || msg.hwnd == nullptr) return false;
  const WindowObj* w = Find(msg.hwnd);
  return w != nullptr && w->cls != nullptr && w->cls->name == kPopupMenuClass;
}
}  // namespace

void FilterAndDispatch(MSG& msg) {
  HWND target = msg.hwnd;
  if (target && !IsLiveHandle(target)) return;
  SetCurrentMessage(msg);
  BOOL consumed = FALSE;
  if (IsMenuKey(msg)) {
    // Nothing to consume: straight to the menu.
  } else if (g_hooks) {
    consumed = g_hooks->PreTranslateMessage(&msg);
  } else if (Hooks().windowFilter) {
    consumed = Hooks().windowFilter(&msg);
  }
  if (consumed) return;
  TranslateMessage(&msg);
  DispatchMessage(&msg);
}

namespace {
// What the last loop step took.
MSG g_stepMsg;
bool g_stepTaken = false;
bool g_stepQuit = false;
}  // namespace

int g_mainLoops = 0;  // RunMainLoop depth

void EndLoopsOnQuit(int code) {
  if (!g_modals.empty()) {
    for (ModalState* m : g_modals) {
      m->ended = true;
      if (m->loop) m->loop->quit();
    }
    PostQuitMessage(code);  // again for the outer loop
    return;
  }
  // Qt remembers an exit asked outside its loop and would end every later
  // loop at once (modal ones too): only a running main loop is told.
  if (g_mainLoops > 0) QCoreApplication::exit(code);
}

struct DepthCount {
  explicit DepthCount(int& d) : depth(d) { ++depth; }
  ~DepthCount() { --depth; }
  int& depth;
};

namespace {
MSG g_input;
bool g_inputPending = false;

enum class Step { kNone, kTaken, kQuit };

// One step through the hooks' pump, with the idle accounting.
Step LoopStep() {
  g_stepTaken = false;
  g_stepQuit = false;
  try {
    if (g_hooks) {
      g_hooks->PumpMessage();
    } else {
      PumpOneMessage();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window layer: a message handler failed: %s\n", e.what());
    std::abort();
  } catch (...) {
    std::fprintf(stderr, "window layer: a message handler failed\n");
    std::abort();
  }
  if (g_stepQuit) return Step::kQuit;
  if (!g_stepTaken) return Step::kNone;
  bool idleEnds = true;
  if (g_hooks) idleEnds = g_hooks->IsIdleMessage(&g_stepMsg);
  if (idleEnds) {
    g_idleCount = 0;
    g_idleWanted = true;
  }
  return Step::kTaken;
}
}  // namespace

namespace {
// The pump of a long operation (PumpForOperation): while it runs, the
// queue's own wake-ups wait and input reaches one window only.
struct OperationHold {
  int depth = 0;
  HWND input = nullptr;
  int taken = 0;
};
OperationHold g_hold;

bool TakenByOperation(const MSG& msg) {
  if (g_hold.depth == 0) return false;
  const bool keyDown = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  if (keyDown && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE || msg.wParam == VK_SPACE)) {
    if (!(msg.lParam & KF_REPEAT_BIT)) g_hold.taken = static_cast<int>(msg.wParam);
    return true;
  }
  if (g_hold.input && (msg.hwnd == g_hold.input || IsChild(g_hold.input, msg.hwnd))) return false;
  // Input for the rest of the program is dropped: the operation holds the
  // thread, and a click queued for later would land on a changed project.
  return true;
}
}  // namespace

namespace {
// The next PeekMessage takes nothing but posted messages (it clears this):
// only that look, not the loops a handler then runs, is narrowed.
bool g_postedOnlyNext = false;
}  // namespace

// The system reads posted messages before input, and the key state moves
// only as input is read. A key a window passes on (the console posts what
// it does not take to the main frame) so meets the frame's accelerators
// with the modifiers held as they were, not after the releases Qt has
// delivered since. Only what was queued before this input runs: a message
// that posts itself again waits for the next pump.
void RunPostedBeforeInput() {
  if (!IsUiThread() || g_hold.depth > 0) return;
  size_t queued;
  {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    queued = g_posted.size();
  }
  for (; queued > 0; --queued) {
    g_postedOnlyNext = true;
    const Step step = LoopStep();
    g_postedOnlyNext = false;
    if (step == Step::kQuit) EndLoopsOnQuit(static_cast<int>(g_stepMsg.wParam));
    if (step != Step::kTaken) break;
  }
}

void DispatchInput(MSG& msg) {
  if (TakenByOperation(msg)) return;
  if (!g_hooks) {
    FilterAndDispatch(msg);
    return;
  }
  // Input takes the loop's step like a queued message, so that the pump
  // sees what its handlers throw and the idle phase ends.
  g_input = msg;
  g_inputPending = true;
  const Step step = LoopStep();
  g_inputPending = false;
  if (step == Step::kQuit) EndLoopsOnQuit(static_cast<int>(g_stepMsg.wParam));
  RequestPump();  // the idle processing after it
}

void ProcessAllPending() {
  if (!IsUiThread() || g_hold.depth > 0) return;
  static int depth = 0;
  DepthCount count(depth);
  int budget = 10000;  // never starve Qt's own events
  while (budget-- > 0) {
    const Step step = LoopStep();
    if (step == Step::kQuit) {
      EndLoopsOnQuit(static_cast<int>(g_stepMsg.wParam));
      break;
    }
    if (step == Step::kNone) break;
  }
  if (budget <= 0) RequestPump();
  if (g_hooks && g_idleWanted && depth == 1) {
    bool more = g_hooks->OnIdle(g_idleCount++);
    g_idleWanted = more;
    if (more) RequestPump();
  }
  ScheduleTimerWake();
}

void PumpMessages() { ProcessAllPending(); }

int PumpForOperation(HWND inputWindow, const UINT* messages, int count) {
  if (!IsUiThread()) return 0;
  const OperationHold saved = g_hold;
  ++g_hold.depth;
  g_hold.input = inputWindow;
  g_hold.taken = 0;
  MSG m;
  const auto dispatchListed = [&] {
    for (int i = 0; i < count; ++i)
      while (PeekMessage(&m, nullptr, messages[i], messages[i], PM_REMOVE)) DispatchMessage(&m);
    if (inputWindow && IsWindow(inputWindow)) {
      for (int n = 0; n < 256 && PeekMessage(&m, inputWindow, 0, 0, PM_REMOVE); ++n) {
        if (m.message == WM_PAINT) break;  // paints follow below, for every window
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    }
    // A window whose paint does not validate would come back at once.
    for (int n = 0; n < 64 && PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++n) DispatchMessage(&m);
  };
  dispatchListed();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  dispatchListed();
  QCoreApplication::sendPostedEvents();
  const int taken = g_hold.taken;
  g_hold = saved;
  // What waited during the hold runs from the main loop.
  if (g_hold.depth == 0) {
    g_wakePending = false;
    RequestPump();
  }
  return taken;
}

void WaitKeyUp(int virtualKey, int limitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while ((GetAsyncKeyState(virtualKey) & 0x8000) != 0 && std::chrono::steady_clock::now() < until) {
    (void)PumpForOperation(nullptr, nullptr, 0);
    if ((GetAsyncKeyState(virtualKey) & 0x8000) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int RunMainLoop() {
  if (!QCoreApplication::instance() || !IsUiThread()) return -1;
  ++g_mainLoops;
  RequestPump();  // what was queued before the loop started
  const int code = QCoreApplication::exec();
  --g_mainLoops;
  return code;
}

BOOL PumpOneMessage() {
  MSG msg;
  if (!IsUiThread()) return FALSE;
  if (g_inputPending) {
    msg = g_input;
    g_inputPending = false;
  } else if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    return FALSE;
  }
  g_stepMsg = msg;
  if (msg.message == WM_QUIT) {
    g_stepQuit = true;
    return FALSE;
  }
  // Set before the dispatch for a handler that throws, and again after it
  // for the nested loops (modal ones) that ran meanwhile.
  g_stepTaken = true;
  FilterAndDispatch(msg);
  g_stepMsg = msg;
  g_stepTaken = true;
  g_stepQuit = false;
  return TRUE;
}

const MSG& LastPumpedMessage() { return g_stepMsg; }

// ---- Modal loops ------------------------------------------------------------------------

int RunModalLoop(HWND hwnd) {
  WindowObj* w = Find(hwnd);
  if (!w || !IsUiThread()) return -1;
  HWND owner = GetParent(hwnd);
  if (owner) owner = TopLevelOf(owner);
  bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  ModalState state{hwnd};
  QEventLoop loop;
  state.loop = &loop;
  g_modals.push_back(&state);
  if (g_modalHook) {
    auto hook = g_modalHook;
    QTimer::singleShot(0, &loop, [hook, hwnd, &state] {
      if (!state.ended && IsWindow(hwnd)) hook(hwnd);
    });
  }
  // The loop ends when EndModalLoop runs or the window dies.
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (!IsWindow(hwnd)) {
      state.ended = true;
      loop.quit();
    }
  });
  watcher.start(50);
  RequestPump();
  if (!state.ended) loop.exec();
  g_modals.erase(std::remove(g_modals.begin(), g_modals.end(), &state), g_modals.end());
  if (ownerWasEnabled && IsWindow(owner)) {
    EnableWindow(owner, TRUE);
    if (IsWindowVisible(owner)) SetActiveWindow(owner);
  }
  return state.result;
}

void EndModalLoop(HWND hwnd, int result) {
  for (ModalState* m : g_modals) {
    if (m->hwnd == hwnd && !m->ended) {
      m->ended = true;
      m->result = result;
      if (m->loop) m->loop->quit();
      return;
    }
  }
}

bool IsInModalLoop(HWND hwnd) {
  for (ModalState* m : g_modals)
    if (m->hwnd == hwnd && !m->ended) return true;
  return false;
}

// Ends loops of destroyed windows at once (DestroyWindow runs on the UI thread).
void EndModalLoopsOf(HWND hwnd) {
  for (ModalState* m : g_modals)
    if (m->hwnd == hwnd && !m->ended) {
      m->ended = true;
      if (m->loop) m->loop->quit();
    }
}

}  // namespace rx::ui::win

using namespace rx::ui::win;

// ---- Sending and posting -------------------------------------------------------------

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  SendMessageTimeout(hwnd, msg, wParam, lParam, g_sendTimeoutMs, &r);
  return r;
}

BOOL SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                        LRESULT* result) {
  if (result) *result = 0;
  if (hwnd == HWND_BROADCAST) {
    if (!IsUiThread()) return FALSE;
    for (HWND t : std::vector<HWND>(TopLevels()))
      if (WindowObj* w = Find(t)) CallProc(w, msg, wParam, lParam);
    if (Hooks().remoteBroadcast) Hooks().remoteBroadcast(msg, wParam, lParam, true);
    return TRUE;
  }
  if (IsUiThread()) {
    WindowObj* w = Find(hwnd);
    if (!w) return FALSE;
    LRESULT r = CallProc(w, msg, wParam, lParam);
    if (result) *result = r;
    return TRUE;
  }
  if (!IsLiveHandle(hwnd) || !QCoreApplication::instance()) return FALSE;
  auto item = std::make_shared<SentItem>();
  item->msg = MSG{hwnd, msg, wParam, lParam, Now(), {}};
  {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_sent.push_back(item);
  }
  RequestPump();
  std::unique_lock<std::mutex> lock(item->m);
  if (!item->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return item->done; })) {
    if (!item->started) {
      item->cancelled = true;
      std::fprintf(stderr,
                   "window layer: message 0x%X to window %p was not answered within %u ms\n", msg,
                   static_cast<void*>(hwnd), timeoutMs);
      return FALSE;
    }
    // Already running on the UI thread with our arguments: wait for it.
    item->cv.wait(lock, [&] { return item->done; });
  }
  if (result) *result = item->result;
  return item->delivered ? TRUE : FALSE;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    if (!IsUiThread()) return FALSE;
    for (HWND t : TopLevels()) PostMessage(t, msg, wParam, lParam);
    if (Hooks().remoteBroadcast) Hooks().remoteBroadcast(msg, wParam, lParam, false);
    return TRUE;
  }
  const bool uiThread = IsUiThread();
  if (!uiThread) {
    // The other threads' way takes no lock: whether the window still lives
    // is asked without one, and asked again when the message is taken.
    if (hwnd && !IsLiveHandleNow(hwnd)) return FALSE;
  } else if (hwnd && !IsLiveHandle(hwnd)) {
    return FALSE;
  }
  if (hwnd && uiThread && Hooks().remotePost && Hooks().remotePost(hwnd, msg, wParam, lParam)) return TRUE;
  MSG m{hwnd, msg, wParam, lParam, Now(), {}};
  GetCursorPos(&m.pt);
  if (uiThread || !g_postRing.Push(m)) {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    TakeRingPosts();
    g_posted.push_back(m);
  }
  RequestPump();
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  g_quitPosted = true;
  g_quitCode = exitCode;
  RequestPump();
}

BOOL InSendMessage() { return g_inSend > 0 ? TRUE : FALSE; }

BOOL PeekMessage(MSG* out, HWND filter, UINT first, UINT last, UINT removeFlags) {
  if (!out || !IsUiThread()) return FALSE;
  const bool postedOnly = std::exchange(g_postedOnlyNext, false);
  AnswerSent();
  auto matches = [&](const MSG& m) {
    if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
  };
  {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    TakeRingPosts();
    for (auto it = g_posted.begin(); it != g_posted.end();) {
      if (it->hwnd && !IsLiveHandle(it->hwnd)) {  // the window died meanwhile
        it = g_posted.erase(it);
        continue;
      }
      if (matches(*it)) {
        *out = *it;
        if (removeFlags & PM_REMOVE) g_posted.erase(it);
        return TRUE;
      }
      ++it;
    }
  }
  if (postedOnly) return FALSE;
  if (g_quitPosted && !filter && (first == 0 || (WM_QUIT >= first && WM_QUIT <= last))) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0, Now(), {}};
    if (removeFlags & PM_REMOVE) g_quitPosted = false;
    return TRUE;
  }
  if (first == 0 || (WM_PAINT >= first && WM_PAINT <= last)) {
    if (HWND p = FindPaintTarget(); p && (!filter || p == filter || IsChild(filter, p))) {
      *out = MSG{p, WM_PAINT, 0, 0, Now(), {}};
      GetCursorPos(&out->pt);
      return TRUE;
    }
  }
  if (first == 0 || (WM_TIMER >= first && WM_TIMER <= last)) {
    const DWORD now = Now();
    Timer* best = nullptr;
    for (Timer& t : g_timers) {
      if (!Due(t.due, now)) continue;
      if (filter && t.hwnd != filter) continue;
      if (!best || static_cast<int32_t>(t.due - best->due) < 0 ||
          (t.due == best->due && t.order < best->order))
        best = &t;
    }
    if (best) {
      *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), now, {}};
      GetCursorPos(&out->pt);
      if (removeFlags & PM_REMOVE) best->due = now + std::max<UINT>(best->elapse, 1);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  UINT ch = 0;
  if (!TakeTypedChar(*msg, &ch)) {
    // Alt and a letter or digit types no text, but menus and dialogs take
    // it as a mnemonic: the system character is the key's own.
    const auto vk = static_cast<UINT>(msg->wParam);
    if (msg->message != WM_SYSKEYDOWN || !((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) return FALSE;
    ch = (vk >= 'A' && vk <= 'Z' && GetKeyState(VK_SHIFT) >= 0) ? vk + 32 : vk;
  }
  UINT charMsg = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  MSG m{msg->hwnd, charMsg, ch, msg->lParam, msg->time, msg->pt};
  std::lock_guard<std::mutex> lock(g_queueMutex);
  g_posted.push_front(m);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  WindowObj* w = Find(msg->hwnd);
  if (!w) return 0;
  struct Restore {  // also when a handler throws
    MSG saved = g_current;
    ~Restore() { g_current = saved; }
  } restore;
  g_current = *msg;
  LRESULT r;
  if (msg->message == WM_PAINT) {
    PaintWindowNow(w);
    r = 0;
  } else {
    r = CallProc(w, msg->message, msg->wParam, msg->lParam);
  }
  return r;
}

namespace {
struct RegisteredMessages {
  std::mutex m;
  std::map<std::string, UINT> byName;
  std::map<UINT, std::string> names;  // as first registered
};
RegisteredMessages& Registered() {
  static RegisteredMessages r;
  return r;
}
}  // namespace

UINT RegisterWindowMessage(const char* name) {
  if (!name || !*name) return 0;
  RegisteredMessages& reg = Registered();
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::lock_guard<std::mutex> lock(reg.m);
  auto it = reg.byName.find(key);
  if (it != reg.byName.end()) return it->second;
  const UINT id = 0xC000 + static_cast<UINT>(reg.byName.size());
  if (id > 0xFFFF) return 0;
  reg.byName.emplace(key, id);
  reg.names.emplace(id, name);
  return id;
}

namespace rx::ui::win {
std::string RegisteredMessageName(UINT msg) {
  RegisteredMessages& reg = Registered();
  std::lock_guard<std::mutex> lock(reg.m);
  auto it = reg.names.find(msg);
  return it == reg.names.end() ? std::string() : it->second;
}
}  // namespace rx::ui::win

DWORD GetMessageTime() { return g_current.time; }
DWORD GetMessagePos() { return PackPos(g_current.pt); }
DWORD GetTickCount() { return Now(); }

// ---- Timers ---------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (!IsUiThread()) return 0;
  if (hwnd && !IsLiveHandle(hwnd)) return 0;
  if (!hwnd) {
    id = ++g_nextThreadTimerId;
  } else {
    std::erase_if(g_timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  }
  const UINT elapse = std::max<UINT>(elapseMs, 10);
  g_timers.push_back(Timer{hwnd, id, elapse, proc, Now() + elapse, ++g_timerOrder});
  ScheduleTimerWake();
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  const size_t n = std::erase_if(
      g_timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  return n ? TRUE : FALSE;
}
