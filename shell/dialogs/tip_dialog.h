#pragma once
// The tip of the day: one tip of "tips.txt" in the program folder at a
// time, going on where it stopped the last time, and the choice whether
// it shows at start. Its settings live in section "Tip" of the program
// ini. User-interface thread.
#include <string>

#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"
#include "shell/dialogs/tips_file.h"

namespace rx {

inline constexpr unsigned kTipDialog = 103;

class CTipDlg : public CBeautyDialog {
 public:
  enum : int { kShowAtStart = 1001, kNextTip = 1002, kTipText = 1004, kNextArrow = 719, kPreviousArrow = 720 };

  explicit CTipDlg(CWnd* parent = nullptr);
  // Keeps the place in the file for the next time.
  ~CTipDlg() override;

  [[nodiscard]] const std::string& tip() const { return tip_; }
  [[nodiscard]] bool showAtStart() const { return showAtStart_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void NextTip();
  void Refresh();

  std::string tip_;
  TipsFile file_;
  bool showAtStart_ = true;
  CColorButton next_, close_;
};

// The tips file's path.
[[nodiscard]] std::string TipsFilePath();
// Command 33232: the dialog, modally.
void ShowTipOfTheDay();

}  // namespace rx
