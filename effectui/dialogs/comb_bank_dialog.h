#pragma once
// "Comb Filter Bank": the filter kind, feedback coefficient, base length
// and the range of the twelve filters of the comb and all-pass bank, with
// a preview through the playback; and the command that runs it over the
// marked range of a wave project.
//
// User-interface thread only.
#include <string>

#include "effects/reverb/comb_filter_bank.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {
struct ProjektInfo;
}

class CDSP7 : public rx::CBeautyDialog {
 public:
  enum : int {
    kTemplateId = 1562,
    kComb = 376, kAllPass = 377, kNoFilter = 378,
    kBaseLength = 379, kCoefficient = 380, kFirst = 381, kLast = 382,
    kPreview = 383,
  };
  // The characters a field takes over from its text.
  static constexpr size_t kFieldChars = 10;

  explicit CDSP7(rx::ProjektInfo* project);

  // Previews started in this opening.
  [[nodiscard]] int previews() const { return previews_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ShowValues();
  // A field's text into the settings (numbers the bank cannot hold are
  // refused when OK or Preview is pressed).
  void FieldChanged(int id);
  // The bank can be made from the settings; otherwise the user is told
  // why, the field at fault takes the focus and false is answered.
  bool Validate();
  void Preview();
  void StopPreview();

  rx::ProjektInfo* project_;
  bool initialised_ = false;
  bool showing_ = false;
  bool previewing_ = false;
  int previews_ = 0;
};

// Command 1562: on a writable wave project of more than 8 bits, or the
// view of one such file, with a marked range, the dialog; after OK the
// bank runs over the range with an undo step (in a view, the view's step
// over a render of the range). 1 processed, 0 refused, cancelled or failed
// (the settings then as they were before the dialog).
int OpenCombFilterBankDialog(rx::ProjektInfo* project);
