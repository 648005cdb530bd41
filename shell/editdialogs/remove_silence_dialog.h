#pragma once
// The remove silence dialog and command: the level below which a block is
// quiet and the length a quiet passage needs, both on scroll bars; on OK
// markers "S" and "E" are set around each such passage of the marked range.
//
// User-interface thread only.
#include "engine/core/records.h"
#include "engine/edit/silence_strip.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kRemoveSilenceDialog = 209;
inline constexpr int kRemoveSilenceLevelMax = 32767;
inline constexpr int kRemoveSilenceLengthMax = 441000;

class CRemoveSilence : public CBeautyDialog {
 public:
  explicit CRemoveSilence(CWnd* parent = nullptr);
  RemoveSilenceSettings settings;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// Runs the dialog; on OK scans the marked range (the needs-a-range message
// without one) after the range's undo step. The markers set, 0 otherwise.
int RunRemoveSilenceCommand(ProjektInfo* project);

}  // namespace rx
