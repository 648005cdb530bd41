#pragma once
// The small message windows of long CD and disc operations: a window
// object bound to a message bar over the window that started the
// operation, either with a bar, a second line and a busy animation
// (`ProgressBar`) or with one text line (`ProgressMessage`). While bound
// the owner is disabled; closing (also by destruction) enables it again.
// User-interface thread only.
#include <initializer_list>

#include "platform/ui/win/cwnd.h"
#include "shell/dialogs/message_bar.h"

namespace rx {

class MsgBar : public CWnd {
 public:
  MsgBar() = default;
  ~MsgBar() override;
  MsgBar(const MsgBar&) = delete;
  MsgBar& operator=(const MsgBar&) = delete;

  // Closes a bar already bound, then binds a new one over `owner`'s
  // window; 0 without an owner window or when the bar cannot be made.
  int AttachProgressBar(CWnd* owner);
  int AttachMessage(CWnd* owner);
  // 0 when nothing is bound (a second close), else the result of the bar's
  // destruction.
  int Close();
  // The text line (or the second line) from string `textId` with its
  // placeholders filled, at most 63 characters; 0 always, nothing without
  // a bar.
  int SetText(int textId, std::initializer_list<MsgArg> args = {});
  int SetDetailText(int textId, std::initializer_list<MsgArg> args = {});
  // The busy animation of a bar with progress (control 30001).
  void OpenAnimation();
  void PlayAnimation();
  void StopAnimation();

  [[nodiscard]] MessageBar* Handle() const { return bar_; }
  // Enter, Esc and Tab in the bar as in a dialog.
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  int Attach(CWnd* owner, bool withProgress);
  MessageBar* bar_ = nullptr;
};

class ProgressBar : public MsgBar {
 public:
  explicit ProgressBar(CWnd* owner) { (void)AttachProgressBar(owner); }
};

class ProgressMessage : public MsgBar {
 public:
  explicit ProgressMessage(CWnd* owner) { (void)AttachMessage(owner); }
};

}  // namespace rx
