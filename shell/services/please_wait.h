#pragma once
// The small box that says the program is busy with work that cannot be
// cancelled. It shows while its object lives (normally a local of the
// operation), with the wait cursor; one is the current box at a time, and
// ClosePleaseWait (a message box about to appear) takes its window away
// early. Batch runs show none. User-interface thread only.
#include <string>

#include "guikit/controls/cbeauty_dialog.h"

class CPleaseWait : public rx::CBeautyDialog {
 public:
  static constexpr UINT kTemplateId = 651;
  static constexpr int kTextId = 288;
  // Shows the box with `text` (empty: the box without a text) and returns
  // once it has been painted.
  explicit CPleaseWait(const std::string& text = {});
  ~CPleaseWait() override;
  CPleaseWait(const CPleaseWait&) = delete;
  CPleaseWait& operator=(const CPleaseWait&) = delete;

  [[nodiscard]] bool IsShown() const { return GetSafeHwnd() != nullptr; }
  // The box being shown, or null.
  static CPleaseWait* Current();

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  std::string text_;
  bool painted_ = false;
  bool waitCursor_ = false;
};

// Lets ClosePleaseWait take the current box's window away (the start
// installs it).
void InstallPleaseWaitCloser();
