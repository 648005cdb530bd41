#pragma once
// The engine's way to reach the user. The engine and the effects never include
// Qt and never open windows: they ask through this bridge. The application
// installs the Qt implementation (platform/ui); tests install a scripted one
// (ScriptedUserBridge below) so that nothing ever waits for a person.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rx::platform {

// A requester with two, three or four buttons. Captions are already texts.
struct RequesterRequest {
  int buttons = 2;                    // 2, 3 or 4
  std::string text;
  std::vector<std::string> captions;  // one per button
  uint32_t flags = 0;                 // 0x1 shows "Don't show this message again"
  bool showAgainBox = false;          // the check box is shown
  bool showAgainChecked = false;      // out: the user ticked it
};

struct FileDialogRequest {
  bool save = false;
  std::string title;
  std::string filter;        // "Name|*.ext|Other|*.a;*.b||"
  std::string initialFolder;
  std::string initialName;
  bool multiSelect = false;
  // A save dialog asks before a chosen file that exists is replaced; off
  // where the caller asks that itself, in its own words, so that one save
  // asks once.
  bool askReplace = true;
  // In/out: the file type shown first and, after a choice, the one the
  // user left chosen (1-based, as the filter lists them).
  unsigned filterIndex = 1;
  std::vector<std::string> paths;  // out
};

class UserBridge {
 public:
  virtual ~UserBridge() = default;
  // True on the thread that owns the windows.
  virtual bool IsUiThread() const = 0;
  virtual bool HasMainWindow() const = 0;
  // Posts a message to the main window; false when there is none.
  virtual bool PostToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
  // A modal message box; returns the pressed button id (IDOK = 1 ...), 0 when
  // it could not be shown.
  virtual int MessageBox(const std::string& text, const std::string& title, uint32_t flags) = 0;
  // A modal requester; returns the index of the pressed button (0-based),
  // -1 when it could not be shown. Fills showAgainChecked.
  virtual int Requester(RequesterRequest& request) = 0;
  // A modal file dialog; true with paths filled when the user chose.
  virtual bool FileDialog(FileDialogRequest& request) = 0;
  virtual void ReleaseMouseCapture() {}
  // True while the key with this virtual-key code is held down.
  virtual bool IsKeyDown(int /*virtualKey*/) const { return false; }
  // Returns once the key is up, at the latest after limitMs (a stuck key
  // state must never hang the program), so that the rest of a key press
  // that closed a window does not reach the window below. This one polls
  // IsKeyDown; a bridge whose key state comes with its window events lets
  // them in while it waits and keeps their input from the windows.
  virtual void WaitKeyReleased(int virtualKey, int limitMs);
  // Takes every command message still waiting in the calling thread's queue
  // and dispatches each, except the command `droppedCommand`, which is
  // thrown away (so a click that came before a question cannot answer it).
  virtual void DispatchPendingCommands(int /*droppedCommand*/) {}
};

// The bridge in force, seen through a layer that puts the program name for
// "%v" in every text, title and caption. Before anything is installed a
// headless bridge answers:
// no UI thread but the calling one, no main window, boxes and requesters
// "cannot be shown" (0 / -1), file dialogs cancelled.
UserBridge& GetUserBridge();
// The bridge that was installed, without the naming layer (to tell which
// kind of bridge answers); null when none is.
UserBridge* InstalledUserBridge();
// Installs a bridge (not owned); null restores the headless one. Returns the
// previous bridge.
UserBridge* SetUserBridge(UserBridge* bridge);

// For tests: answers from a script and records every question.
class ScriptedUserBridge : public UserBridge {
 public:
  struct Asked {
    enum Kind { kMessageBox, kRequester, kFileDialog, kPosted } kind;
    std::string text;
    uint32_t flags = 0;  // a file dialog: kAskedSave, kAskedReplace
    int buttons = 0;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    std::vector<std::string> captions;  // a requester's buttons
  };

  // The flags of a file dialog asked: a save dialog, and one that would ask
  // before replacing a chosen file that exists.
  static constexpr uint32_t kAskedSave = 0x1;
  static constexpr uint32_t kAskedReplace = 0x2;

  // Queued answers; when empty, message boxes answer IDOK (1), requesters
  // their first button, file dialogs cancel.
  void QueueMessageBoxAnswer(int button);
  void QueueRequesterAnswer(int buttonIndex, bool showAgainChecked = false);
  void QueueFileDialogAnswer(std::vector<std::string> paths);  // empty = cancel

  void SetHasMainWindow(bool v);
  // Makes IsUiThread() true only on the thread that calls this.
  void SetUiThreadToCurrent();
  void SetKeyDown(int virtualKey, bool down);
  // A command message that waits in the queue until the next
  // DispatchPendingCommands; DispatchedCommands() lists those dispatched.
  void QueuePendingCommand(int command);
  std::vector<int> PendingCommands() const;
  std::vector<int> DispatchedCommands() const;
  // Called with each posted message (after recording it), outside the lock.
  void OnPost(std::function<void(uint32_t, uintptr_t, intptr_t)> handler);

  ScriptedUserBridge();
  ~ScriptedUserBridge() override;
  ScriptedUserBridge(const ScriptedUserBridge&) = delete;
  ScriptedUserBridge& operator=(const ScriptedUserBridge&) = delete;

  std::vector<Asked> Questions() const;
  void ClearQuestions();

  bool IsUiThread() const override;
  bool HasMainWindow() const override;
  bool PostToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  int MessageBox(const std::string& text, const std::string& title, uint32_t flags) override;
  int Requester(RequesterRequest& request) override;
  bool FileDialog(FileDialogRequest& request) override;
  bool IsKeyDown(int virtualKey) const override;
  void DispatchPendingCommands(int droppedCommand) override;

 private:
  mutable std::mutex mutex_;
  std::deque<int> boxAnswers_;
  std::deque<std::pair<int, bool>> requesterAnswers_;
  std::deque<std::vector<std::string>> fileAnswers_;
  std::vector<Asked> asked_;
  std::vector<uint64_t> askedOrder_;  // each question's place among the posts
  // A post, as a thread that may not wait makes it (the refill posts its
  // news), takes no lock and allocates nothing: it goes into a fixed record
  // of its own, and only a full one falls back to the locked list.
  struct PostRecord {
    std::atomic<uint64_t> order{0};  // 0 until the record is complete
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
  };
  static constexpr std::size_t kPostRecords = 1u << 15;
  std::unique_ptr<PostRecord[]> posts_;
  std::atomic<std::size_t> nextPost_{0};
  std::atomic<uint64_t> nextOrder_{1};
  uint64_t clearedBefore_ = 0;  // under mutex_: questions before it are gone
  uint64_t NextOrder() { return nextOrder_.fetch_add(1, std::memory_order_relaxed); }
  // The playback thread asks for keys and the thread every refill: neither
  // takes the lock. Virtual key codes are below 256.
  std::array<std::atomic<bool>, 256> keysDown_{};
  std::vector<int> pendingCommands_;
  std::vector<int> dispatchedCommands_;
  // Published without a lock for the posting threads; a replaced handler
  // stays until the bridge goes, as a post may still be running it.
  using PostHandler = std::function<void(uint32_t, uintptr_t, intptr_t)>;
  std::atomic<const PostHandler*> onPost_{nullptr};
  std::vector<std::unique_ptr<const PostHandler>> postHandlers_;
  std::atomic<bool> hasMainWindow_{false};
  std::atomic<bool> uiThreadSet_{false};
  std::atomic<std::size_t> uiThreadHash_{0};
};

}  // namespace rx::platform
