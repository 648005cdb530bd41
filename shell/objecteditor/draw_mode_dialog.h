#pragma once
// The display options of the project windows (command 32948): for now the
// segment length of the colour waveform data. OK takes the length (held to
// 10..10000 ms), brings the colour data of every open wave project up to it
// while the colour waveform is shown, and repaints the windows.
// User-interface thread only.
#include <cstdint>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kDrawModeDialog = 122;
inline constexpr int kCmdDisplayOptions = 32948;
inline constexpr int kDrawModeSegmentEdit = 597;

class CDrawMode : public CBeautyDialog {
 public:
  explicit CDrawMode(ProjektInfo* project, CWnd* parent = nullptr);

  // The colour segment length in ms as the dialog holds it (what OK
  // stores, clamped then).
  int32_t segmentMs;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  ProjektInfo* project_;
};

// Runs the dialog for the project (null: none active) and applies it on
// OK. TRUE when it ended with OK.
BOOL RunDisplayOptions(ProjektInfo* project);

}  // namespace rx
