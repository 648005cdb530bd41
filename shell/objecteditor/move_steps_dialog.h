#pragma once
// The ten step widths of the object step commands and which of them the
// commands take: the combo's entry in samples and the chosen width in
// milliseconds, time code and bars; the table's second entry (the second
// width of every command pair) in all four units below it.
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kMoveStepsDialog = 306;
inline constexpr unsigned kCmdEditMoveSteps = 33410;

class CObjectMoveTime : public CBeautyDialog {
 public:
  CObjectMoveTime(ProjektInfo* project, const int32_t (&steps)[10], int selected, CWnd* parent = nullptr);
  [[nodiscard]] const int32_t* Steps() const { return steps_; }
  [[nodiscard]] int Selected() const { return selected_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void FillCombo();
  void ShowLabel();
  void ShowFirst();   // the chosen width
  void ShowSecond();  // entry 1
  // Reads a changed field into its entry and shows its group again; a text
  // that is no value of its unit only shows the group again.
  void ReadField(int id);

  ProjektInfo* project_;
  int32_t steps_[10];
  int selected_;
  std::string label_;
  bool changed_ = false, filling_ = false;
  int changedField_ = 0;
};

// Command 33410: the dialog over the program's step table and chosen
// width; OK keeps what was set, Cancel nothing. 1 on OK.
int EditMoveSteps(ProjektInfo* project);

}  // namespace rx
