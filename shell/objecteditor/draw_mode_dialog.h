#pragma once
// The display options of the project windows (command 32948): what the
// arrangement view draws for objects and tracks and how the mouse acts on
// them, kept as two view option sets the user switches between (the sets a
// wave view uses are derived from them), the click time before an object
// moves, and the segment length of the colour waveform data. OK stores the
// edited sets, derives the wave views' sets, recomputes the object handle
// sizes, brings the colour data to the segment length (held to 10..10000
// ms) while the colour waveform is shown and repaints every window. One
// page of the settings pages: a page button applies this page and opens
// the other. User-interface thread only.
#include <array>
#include <cstdint>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"
#include "shell/objecteditor/colour_slots.h"

namespace rx {

inline constexpr UINT kDrawModeDialog = 122;
inline constexpr int kCmdDisplayOptions = 32948;
inline constexpr int kDrawModeSegmentEdit = 597;
inline constexpr int kDrawModeThresholdEdit = 562;
inline constexpr int kDrawModeBackgroundCheck = 136;
inline constexpr int kDrawModeSetSelector = 1171;
inline constexpr int kDrawModeActiveCheck = 1172;
inline constexpr uint32_t kDrawModeBackgroundBit = 0x10;

// One view option set: the object word, the second word and the click
// time in ms before a pressed object moves.
struct ViewOptionSet {
  uint32_t objectWord = 0;
  uint32_t secondWord = 0;
  int32_t moveThreshold = 200;
  bool operator==(const ViewOptionSet&) const = default;
};
// The program's set 0..3 (its words and, for 0 and 1, the settings' move
// thresholds; 2 and 3 share those of 0 and 1), and storing one.
[[nodiscard]] ViewOptionSet GetViewOptionSet(int set);
void PutViewOptionSet(int set, const ViewOptionSet& options);
// The wave views' sets 2 and 3 from sets 0 and 1: their own mix of the
// object word, the frame curve of the second word, the same threshold.
void DeriveSpecialViewOptionSets();
// The object handle sizes of sets 0..3: large handles 8 x 10, else 5 x 7.
void ComputeHandleMetrics();
// The project shows its windows by set 0 or 1 (its derived one for a wave
// view); the vertical zoom is reset when the vertical auto zoom differs.
void SetViewOptionSet(ProjektInfo* project, int set);

class CDrawMode : public CBeautyDialog {
 public:
  explicit CDrawMode(ProjektInfo* project, CWnd* parent = nullptr);

  // The colour segment length in ms as the dialog holds it (what OK
  // stores, clamped then).
  int32_t segmentMs;
  // The set the dialog shows (0 or 1), the set OK gives the project (0 or
  // 1; -1 without a project), and the two sets being edited.
  int editedSet;
  int activeSet;
  std::array<ViewOptionSet, 2> sets;
  // The settings page to open once the dialog is gone (0 none).
  unsigned followUp = 0;

  // The options of `set` into the controls, and the controls into it:
  // bits the dialog has no control for keep their values.
  void LoadDisplayOptionControls(const ViewOptionSet& set);
  void StoreDisplayOptionControls(ViewOptionSet* set) const;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void EnableDependents();
  void ShowActive();

  ProjektInfo* project_;
  std::array<CPageTabButton, 8> tabs_;
  CColorButton ok_, cancel_, help_;
};

// Runs the dialog for the project (null: none active) and applies it on
// OK. TRUE when it ended with OK.
BOOL RunDisplayOptions(ProjektInfo* project);

}  // namespace rx
