#pragma once
// The user bridge of the programs: message boxes, requesters and file
// dialogs shown as the window layer's own dialogs on the user-interface
// thread, whichever thread asks.
// No Qt in this header.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/userbridge.h"

namespace rx::ui {

class QtUserBridge : public rx::platform::UserBridge {
 public:
  QtUserBridge();
  ~QtUserBridge() override;
  QtUserBridge(const QtUserBridge&) = delete;
  QtUserBridge& operator=(const QtUserBridge&) = delete;

  bool IsUiThread() const override;
  // True while a main-window poster is registered (SetMainWindowPoster).
  bool HasMainWindow() const override;
  bool PostToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  int MessageBox(const std::string& text, const std::string& title, uint32_t flags) override;
  int Requester(rx::platform::RequesterRequest& request) override;
  bool FileDialog(rx::platform::FileDialogRequest& request) override;
  void ReleaseMouseCapture() override;
  bool IsKeyDown(int virtualKey) const override;
  // On the user-interface thread the key's release comes with the window
  // events: they are let in (drawing goes on, input is dropped) while it waits.
  void WaitKeyReleased(int virtualKey, int limitMs) override;
  void DispatchPendingCommands(int droppedCommand) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Makes the program-wide QtUserBridge (one object, made on the first call)
// the user bridge in force. Call it once the application object exists.
void InstallQtUserBridge();

// The way to the main window, registered by the shell when its main window
// exists (an empty function when it goes). Called from any thread; answers
// whether the message was queued.
using MainWindowPoster = std::function<bool(uint32_t message, uintptr_t wParam, intptr_t lParam)>;
void SetMainWindowPoster(MainWindowPoster poster);

// A question the bridge is about to put to the user.
struct DialogQuestion {
  enum class Kind { kMessageBox, kRequester, kFileOpen, kFileSave, kFolder, kColor, kFont };
  Kind kind = Kind::kMessageBox;
  std::string text;                   // message; the title of a file dialog
  std::string title;                  // title of a message box
  std::vector<std::string> captions;  // button captions, in the caller's order
  uint32_t flags = 0;                 // message-box or requester flags
  bool showAgainBox = false;          // a requester shows its check box
  std::string filter;                 // file dialogs: "Name|*.ext||"
  std::string initialFolder;
  std::string initialName;
  bool multiSelect = false;
  // Filled by the answerer.
  mutable bool showAgainChecked = false;       // requesters: the box was ticked
  mutable std::vector<std::string> paths;      // file dialogs: the chosen paths
  // Colour and font dialogs: the initial values, replaced by the answerer.
  mutable uint32_t color = 0;                  // 0x00BBGGRR
  mutable std::string fontFace;
  mutable int fontPointSize = 0;               // tenths of a point
};

// Answers questions in place of the user: for a message box the button id,
// for a requester the caption index, for a file or folder dialog non-zero
// with paths filled (0 or no paths = cancelled), for a colour or font dialog
// non-zero with the chosen value left in the question (0 = cancelled). No answer (nullopt) means the dialog
// could not be shown. Called on the asking thread, possibly several at once.
using DialogAnswerer = std::function<std::optional<int>(const DialogQuestion&)>;
// While an answerer is set, no dialog window opens at all. An empty function
// removes it.
void SetDialogAnswerer(DialogAnswerer answerer);
// The answerer in force (empty when none); the layer's own dialogs ask it too.
DialogAnswerer GetDialogAnswerer();

// A dialog window that is really shown closes itself as cancelled after the
// number of milliseconds in the environment variable "RX_DIALOG_TIMEOUT_MS"
// (when set and positive), so that an unattended run never hangs on it; a
// worker thread then also waits no longer than that for the user-interface
// thread to open the dialog (and gets the "not shown" answer).
int DialogTimeoutMs();

}  // namespace rx::ui
