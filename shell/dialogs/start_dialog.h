#pragma once
// The start dialog a user meets once after the program starts without
// files to open: the tutorial videos, the demo project, the recent files
// and the first steps of the work, and whether it comes again ("StartUp"
// of section "Tip", 0 shown). User-interface thread.
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr unsigned kStartDialog = 498;

class CStartupWizard : public CBeautyDialog {
 public:
  enum : int { kShowAlways = 653, kVideo1 = 3, kVideo2 = 4, kVideo3 = 5, kLoadDemo = 114, kRecord = 115,
               kRecordMp3 = 116, kNewProject = 655, kLoadAudio = 656, kLoadAudioOther = 657, kRecentList = 279,
               kFirstTime = 4484, kVideoQuestion = 4485, kMelodromQuestion = 4486, kFrame = 4995 };

  explicit CStartupWizard(CWnd* parent = nullptr);

  // "StartUp" said to show the dialog when it was made.
  [[nodiscard]] bool wanted() const { return wanted_; }
  // Left for the main window once the dialog is gone (0 none), and the
  // recent entry to open (-1 none).
  [[nodiscard]] unsigned commandToPost() const { return command_; }
  [[nodiscard]] int recentToOpen() const { return recent_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void KeepShowChoice();
  void CloseWithCommand(unsigned command);

  bool wanted_ = false;
  unsigned command_ = 0;
  int recent_ = -1;
};

// The start-up's call: FALSE when "StartUp" says the dialog is not wanted;
// TRUE otherwise, after the dialog when a tutorial video is installed (it
// is not shown without one). *result, when given, becomes 0.
BOOL ShowStartDialog(int* result);

}  // namespace rx
