#pragma once
// What the lock of an object protects: its place, its volume, its fades,
// its length, and whether locked objects move without a question. Each
// check is a bit of the settings flag words. User-interface thread.
#include <cstdint>

#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kLockOptionsDialog = 170;

// One check of the dialog and the flag bit it stands for; an inverted
// check is on while its bit is clear.
struct LockOption {
  int control;
  int word;  // settings flag word (1 "Flags" .. 8 "Flags8")
  uint32_t bit;
  bool inverted;
};
// Every check the settings know, in the dialog's order.
[[nodiscard]] const LockOption* LockOptions(int* count);

// "Options for fixing objects": the checks as the flags hold them.
class CLockOptions : public CBeautyDialog {
 public:
  explicit CLockOptions(CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// Runs the dialog; on OK every check the dialog shows is written back to
// its flag (a bit without a check in the dialog keeps its state). TRUE on OK.
BOOL EditLockOptions();

}  // namespace rx
