#pragma once
// CCopyDlg: the modeless progress window of an audio copy ("Copying audio
// data..."): progress bar, the phase check boxes, a message list and the
// percentage. Cancel sets the cancel flag and closes the window. No Qt here.
#include <string>

#include "platform/ui/dlg/cdialog.h"

namespace rx {

class CCopyDlg : public CDialog {
 public:
  enum Phase { kReading = 0, kWriting = 1, kSynchronizing = 2 };
  CCopyDlg();
  // Shows the window; FALSE when no user interface runs here.
  BOOL Open(CWnd* parent = nullptr);
  void SetPercent(double percent);
  void SetPhase(Phase phase);
  void AddMessage(const std::string& text);
  bool Cancelled() const { return cancelled_; }

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;

 private:
  bool cancelled_ = false;
};

}  // namespace rx
