#pragma once
// The tip of the day: one tip of "tips.txt" in the program folder at a
// time, going on where it stopped the last time, and the choice whether
// it shows at start. Its settings live in section "Tip" of the program
// ini. User-interface thread.
#include <string>
#include <vector>

#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"
#include "guikit/legacy/jn_unibutton.h"
#include "shell/dialogs/tips_file.h"

namespace rx {

inline constexpr unsigned kTipDialog = 103;

class CTipDlg : public CBeautyDialog {
 public:
  enum : int { kShowAtStart = 1001, kNextTip = 1002, kTipText = 1004, kNextArrow = 719, kPreviousArrow = 720 };
  // Captions shown in the highlight colours.
  enum : int { kRecentCaption = 1160, kCaption2 = 1161, kCaption3 = 1163, kCaption4 = 1165 };
  // Buttons a template may offer: each closes the dialog with a choice
  // that the shell carries out afterwards, except the help index.
  enum : int { kFirstVideo = 543, kDemoProject = 544, kRecord = 545, kSecondVideo = 546, kHelpIndex = 547,
               kHelpContents = 548 };
  // The recent files (double click or Enter opens one), the tutorial-video
  // menu and the buttons that close the dialog to start the user's work.
  enum : int { kRecentList = 279, kVideoMenu = 3, kLoadProject = 114, kNewProject = 655, kLoadAudio = 656,
               kRecordNow = 115, kTaskCommand = 170, kStartWorking = 660, kNewArrangement = 661 };
  // What the shell does once the dialog is gone.
  enum Choice : int { kNoChoice = 0, kPlayFirstVideo = 1, kOpenDemo = 2, kChooseRecord = 3, kPlaySecondVideo = 4,
                      kFrameCommand = 5, kOpenHelpContents = 6 };

  explicit CTipDlg(CWnd* parent = nullptr);
  // Keeps the place in the file for the next time.
  ~CTipDlg() override;

  [[nodiscard]] const std::string& tip() const { return tip_; }
  [[nodiscard]] bool showAtStart() const { return showAtStart_; }
  [[nodiscard]] int choice() const { return choice_; }
  // Left for the shell once the dialog is gone: a command for the main
  // window (0 none), the recent-file entry to open (-1 none), files
  // dropped on the dialog with the screen point of the drop.
  [[nodiscard]] unsigned commandToPost() const { return command_; }
  [[nodiscard]] int recentToOpen() const { return recent_; }
  [[nodiscard]] const std::vector<std::string>& droppedFiles() const { return dropped_; }
  [[nodiscard]] POINT dropPoint() const { return dropPoint_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void NextTip();
  void MakeArrows();
  [[nodiscard]] LRESULT ControlColours(HDC dc, HWND control, UINT kind) const;
  void Refresh();
  void FillRecentList();
  // The selected recent entry is opened once the dialog is closed; false
  // without a selection.
  bool OpenSelectedRecent();
  void ShowVideoMenu();
  void CloseWithCommand(unsigned command);
  void TakeDrop(HDROP drop);

  std::string tip_;
  TipsFile file_;
  bool showAtStart_ = true;
  int choice_ = kNoChoice;
  unsigned command_ = 0;
  int recent_ = -1;
  std::vector<std::string> dropped_;
  POINT dropPoint_{};
  CColorButton buttons_[12];
  JN_UniButton arrows_[2];
};

// The tips file's path.
[[nodiscard]] std::string TipsFilePath();
// The display names of the application's recent files, at most
// `maxLength` characters each, by their place in the list (empty for a
// free place). None without a list.
[[nodiscard]] std::vector<std::string> RecentDisplayNames(int maxLength);
// Fills a list box with the non-empty names, each keeping its place in the
// recent list as its item data.
void FillRecentListBox(HWND list, const std::vector<std::string>& names);

// Command 33232: the dialog, modally, then what the user chose: a demo
// project, the help, or the record choice ("Flags" bit 0x2000), which
// stays until another choice and gives a new arrangement with the record
// window each time the dialog closes; a recent file or dropped files are
// opened and a button's command goes to the main window.
void ShowTipOfTheDay();

}  // namespace rx
