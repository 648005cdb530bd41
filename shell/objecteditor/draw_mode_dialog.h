#pragma once
// The display options of the project windows (command 32948): for now the
// segment length of the colour waveform data and whether objects are drawn
// on their background. OK takes the length (held to 10..10000 ms), brings
// the colour data of every open wave project up to it while the colour
// waveform is shown, stores the background choice into the edited view
// option set (the project's, set 1 without one) and repaints the windows.
// User-interface thread only.
#include <cstdint>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kDrawModeDialog = 122;
inline constexpr int kCmdDisplayOptions = 32948;
inline constexpr int kDrawModeSegmentEdit = 597;
inline constexpr int kDrawModeBackgroundCheck = 136;
inline constexpr uint32_t kDrawModeBackgroundBit = 0x10;

class CDrawMode : public CBeautyDialog {
 public:
  explicit CDrawMode(ProjektInfo* project, CWnd* parent = nullptr);

  // The colour segment length in ms as the dialog holds it (what OK
  // stores, clamped then).
  int32_t segmentMs;
  // The view option set the dialog edits (0 or 1) and its "Draw
  // background" choice.
  int editedSet;
  bool drawBackground;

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
