/*
 * Routes the program's questions to the user through whichever bridge is installed, and provides a
 * scripted bridge that answers from queues. A call on GetUserBridge reaches the naming layer,
 * which expands the texts and forwards to the installed bridge or, without one, to the headless
 * one. The scripted bridge keeps its questions, answers and commands under one mutex, while posts,
 * key states and the UI thread test use atomics. A shared order counter lets Questions merge
 * locked questions and posts into one sequence.
 */
#include "platform/base/userbridge.h"

#include <chrono>
#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/base/strings.h"

namespace rx::platform {
namespace {

// Answers at once, without blocking. The key functions are inherited, so no key is ever down and
// WaitKeyReleased returns immediately.
class HeadlessBridge final : public UserBridge {
 public:
  bool IsUiThread() const override { return true; }
  bool HasMainWindow() const override { return false; }
  bool PostToMainWindow(uint32_t, uintptr_t, intptr_t) override { return false; }
  int MessageBox(const std::string&, const std::string&, uint32_t) override { return 0; }
  int Requester(RequesterRequest&) override { return -1; }
  bool FileDialog(FileDialogRequest&) override { return false; }
};

HeadlessBridge g_headless;
// Not owned: an installed bridge must outlive every call that may still be running through it, as
// nothing here waits for such calls when the pointer is exchanged.
std::atomic<UserBridge*> g_bridge{nullptr};

// Looked up again on each call, so a reference kept from GetUserBridge follows a later
// SetUserBridge.
UserBridge& Installed() {
  UserBridge* b = g_bridge.load(std::memory_order_acquire);
  return b ? *b : g_headless;
}

// Every text the program shows passes here: "%v" in it becomes the program
// name, wherever the text came from.
class NamingBridge final : public UserBridge {
 public:
  bool IsUiThread() const override { return Installed().IsUiThread(); }
  bool HasMainWindow() const override { return Installed().HasMainWindow(); }
  bool PostToMainWindow(uint32_t m, uintptr_t w, intptr_t l) override {
    return Installed().PostToMainWindow(m, w, l);
  }
  int MessageBox(const std::string& text, const std::string& title, uint32_t flags) override {
    return Installed().MessageBox(ExpandProgramName(text), ExpandProgramName(title), flags);
  }
  int Requester(RequesterRequest& request) override {
    // The texts are expanded in the caller's own request, which keeps the expanded form after the
    // call. MessageBox gets const strings and passes on expanded copies instead.
    request.text = ExpandProgramName(std::move(request.text));
    for (std::string& c : request.captions) c = ExpandProgramName(std::move(c));
    return Installed().Requester(request);
  }
  bool FileDialog(FileDialogRequest& request) override {
    request.title = ExpandProgramName(std::move(request.title));
    request.filter = ExpandProgramName(std::move(request.filter));
    return Installed().FileDialog(request);
  }
  // This and the next three have defaults in UserBridge, so leaving one out would still compile,
  // but the default would run and the installed bridge's own version would never be reached.
  void ReleaseMouseCapture() override { Installed().ReleaseMouseCapture(); }
  bool IsKeyDown(int virtualKey) const override { return Installed().IsKeyDown(virtualKey); }
  void WaitKeyReleased(int virtualKey, int limitMs) override { Installed().WaitKeyReleased(virtualKey, limitMs); }
  void DispatchPendingCommands(int droppedCommand) override {
    Installed().DispatchPendingCommands(droppedCommand);
  }
};

NamingBridge g_naming;

std::size_t ThisThreadHash() { return std::hash<std::thread::id>{}(std::this_thread::get_id()); }
}  // namespace

UserBridge& GetUserBridge() { return g_naming; }

UserBridge* InstalledUserBridge() { return g_bridge.load(std::memory_order_acquire); }

// Returns the previous pointer in the same atomic step, so a caller can install a bridge for a
// while and then put the old one back.
UserBridge* SetUserBridge(UserBridge* bridge) {
  return g_bridge.exchange(bridge, std::memory_order_acq_rel);
}

void ScriptedUserBridge::QueueMessageBoxAnswer(int button) {
  std::lock_guard lock(mutex_);
  boxAnswers_.push_back(button);
}

void ScriptedUserBridge::QueueRequesterAnswer(int buttonIndex, bool showAgainChecked) {
  std::lock_guard lock(mutex_);
  requesterAnswers_.emplace_back(buttonIndex, showAgainChecked);
}

// An empty list is an answer of its own: FileDialog takes it from the queue and reports a cancel.
void ScriptedUserBridge::QueueFileDialogAnswer(std::vector<std::string> paths) {
  std::lock_guard lock(mutex_);
  fileAnswers_.push_back(std::move(paths));
}

void ScriptedUserBridge::SetHasMainWindow(bool v) {
  std::lock_guard lock(mutex_);
  hasMainWindow_ = v;
}

// The hash is written before the flag's release store, so a thread that sees the flag set also
// sees the hash. Until the first call, IsUiThread is true on every thread.
void ScriptedUserBridge::SetUiThreadToCurrent() {
  uiThreadHash_.store(ThisThreadHash(), std::memory_order_relaxed);
  uiThreadSet_.store(true, std::memory_order_release);
}

void ScriptedUserBridge::SetKeyDown(int virtualKey, bool down) {
  // Codes outside 0 to 255 are ignored here, and IsKeyDown reports them as up.
  if (virtualKey < 0 || virtualKey >= static_cast<int>(keysDown_.size())) return;
  keysDown_[static_cast<std::size_t>(virtualKey)].store(down, std::memory_order_release);
}

// All 32768 records are allocated up front, so that a post need not allocate until they are used
// up.
ScriptedUserBridge::ScriptedUserBridge() : posts_(std::make_unique<PostRecord[]>(kPostRecords)) {}

ScriptedUserBridge::~ScriptedUserBridge() = default;

// An empty handler publishes null, which stops the calls. The release store pairs with the acquire
// load in PostToMainWindow, so a posting thread sees a fully built function.
void ScriptedUserBridge::OnPost(std::function<void(uint32_t, uintptr_t, intptr_t)> handler) {
  std::lock_guard lock(mutex_);
  const PostHandler* fresh = nullptr;
  if (handler) {
    postHandlers_.push_back(std::make_unique<const PostHandler>(std::move(handler)));
    fresh = postHandlers_.back().get();
  }
  onPost_.store(fresh, std::memory_order_release);
}

// Gathers the locked questions and the finished post records with their order numbers, sorts by
// number and drops the numbers again. It returns copies, so the result does not change with later
// questions.
std::vector<ScriptedUserBridge::Asked> ScriptedUserBridge::Questions() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<uint64_t, Asked>> all;
  for (std::size_t i = 0; i < asked_.size(); ++i) all.emplace_back(askedOrder_[i], asked_[i]);
  // nextPost_ goes on counting after the records are full: after 32770 posts it is clamped to
  // 32768, and the last two are found in asked_.
  const std::size_t posts = std::min(nextPost_.load(std::memory_order_acquire), kPostRecords);
  for (std::size_t i = 0; i < posts; ++i) {
    const PostRecord& r = posts_[i];
    // The acquire load pairs with the release store in PostToMainWindow; a nonzero order means the
    // record's other fields are complete.
    const uint64_t order = r.order.load(std::memory_order_acquire);
    if (order == 0 || order < clearedBefore_) continue;  // still being written, or cleared
    all.emplace_back(order, Asked{Asked::kPosted, {}, 0, 0, r.message, r.wParam, r.lParam, {}});
  }
  // Slot and order number are drawn in separate steps, so posts from several threads may stand in
  // the records out of order. The numbers are unique, so there are no ties.
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Asked> out;
  out.reserve(all.size());
  for (auto& [order, a] : all) out.push_back(std::move(a));
  return out;
}

void ScriptedUserBridge::ClearQuestions() {
  std::lock_guard lock(mutex_);
  asked_.clear();
  askedOrder_.clear();
  // Post records are hidden, not reset. After three questions nextOrder_ is 4, so orders 1 to 3
  // vanish and the next question, with order 4, shows. Used slots are not given back.
  clearedBefore_ = nextOrder_.load(std::memory_order_relaxed);
}

bool ScriptedUserBridge::IsUiThread() const {
  return !uiThreadSet_.load(std::memory_order_acquire) ||
         uiThreadHash_.load(std::memory_order_relaxed) == ThisThreadHash();
}

bool ScriptedUserBridge::HasMainWindow() const { return hasMainWindow_.load(std::memory_order_acquire); }

bool ScriptedUserBridge::PostToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!hasMainWindow_.load(std::memory_order_acquire)) return false;
  // The atomic increment gives each posting thread a slot of its own, so the plain fields below
  // have a single writer.
  const std::size_t slot = nextPost_.fetch_add(1, std::memory_order_acq_rel);
  if (slot < kPostRecords) {
    PostRecord& r = posts_[slot];
    r.message = message;
    r.wParam = wParam;
    r.lParam = lParam;
    // Must stay the last store to the record: Questions reads the other fields once it sees a
    // nonzero order.
    r.order.store(NextOrder(), std::memory_order_release);
  } else {
    std::lock_guard lock(mutex_);
    asked_.push_back(Asked{Asked::kPosted, {}, 0, 0, message, wParam, lParam, {}});
    askedOrder_.push_back(NextOrder());
  }
  // Runs on the posting thread, after the post is recorded and with mutex_ free, so the handler
  // may itself call Questions or queue answers.
  if (const PostHandler* handler = onPost_.load(std::memory_order_acquire)) (*handler)(message, wParam, lParam);
  return true;
}

int ScriptedUserBridge::MessageBox(const std::string& text, const std::string&, uint32_t flags) {
  std::lock_guard lock(mutex_);
  asked_.push_back({Asked::kMessageBox, text, flags, 0, 0, 0, 0, {}});
  // asked_ and askedOrder_ must grow together under the lock, as Questions pairs them by index.
  askedOrder_.push_back(NextOrder());
  if (boxAnswers_.empty()) return 1;
  int a = boxAnswers_.front();
  boxAnswers_.pop_front();
  return a;
}

int ScriptedUserBridge::Requester(RequesterRequest& request) {
  std::lock_guard lock(mutex_);
  asked_.push_back({Asked::kRequester, request.text, request.flags, request.buttons, 0, 0, 0, request.captions});
  askedOrder_.push_back(NextOrder());
  if (requesterAnswers_.empty()) {
    request.showAgainChecked = false;
    return 0;
  }
  auto [index, checked] = requesterAnswers_.front();
  requesterAnswers_.pop_front();
  // A queued tick counts only if the request shows the box: an answer of (1, true) with
  // showAgainBox false returns 1 and leaves showAgainChecked false.
  request.showAgainChecked = request.showAgainBox && checked;
  return index;
}

bool ScriptedUserBridge::FileDialog(FileDialogRequest& request) {
  std::lock_guard lock(mutex_);
  // askReplace counts for save dialogs only: saving with it on records 0x3, with it off 0x1, and
  // an open dialog records 0 although askReplace defaults to true.
  const uint32_t flags = (request.save ? kAskedSave : 0u) | (request.save && request.askReplace ? kAskedReplace : 0u);
  asked_.push_back({Asked::kFileDialog, request.title, flags, 0, 0, 0, 0, {}});
  askedOrder_.push_back(NextOrder());
  // With no queued answer request.paths stays as the caller passed it; a queued empty list
  // replaces it with nothing. Both return false.
  if (fileAnswers_.empty()) return false;
  request.paths = std::move(fileAnswers_.front());
  fileAnswers_.pop_front();
  return !request.paths.empty();
}

// Polls every 10 ms, so it may return about one step after the release or the limit. A key that is
// already up, or a limit of 0, returns without sleeping.
void UserBridge::WaitKeyReleased(int virtualKey, int limitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (IsKeyDown(virtualKey) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

bool ScriptedUserBridge::IsKeyDown(int virtualKey) const {
  if (virtualKey < 0 || virtualKey >= static_cast<int>(keysDown_.size())) return false;
  return keysDown_[static_cast<std::size_t>(virtualKey)].load(std::memory_order_acquire);
}

void ScriptedUserBridge::QueuePendingCommand(int command) {
  std::lock_guard lock(mutex_);
  pendingCommands_.push_back(command);
}

std::vector<int> ScriptedUserBridge::PendingCommands() const {
  std::lock_guard lock(mutex_);
  return pendingCommands_;
}

std::vector<int> ScriptedUserBridge::DispatchedCommands() const {
  std::lock_guard lock(mutex_);
  return dispatchedCommands_;
}

// Moves the waiting commands, in order, to the dispatched list and empties the queue. With 1, 2, 1
// pending and 1 dropped, only 2 is dispatched; every copy of the dropped command is discarded.
void ScriptedUserBridge::DispatchPendingCommands(int droppedCommand) {
  std::lock_guard lock(mutex_);
  for (int command : pendingCommands_) {
    if (command != droppedCommand) dispatchedCommands_.push_back(command);
  }
  pendingCommands_.clear();
}

}  // namespace rx::platform
