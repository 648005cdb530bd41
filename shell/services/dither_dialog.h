#pragma once
// The dither dialog: the noise that the float-to-integer conversion adds
// (none, linear or triangular, its depth in bits) and whether the engine
// mixes in 16 bits. OK stores the settings and fills the noise table anew;
// Cancel changes nothing.
//
// User-interface thread only.
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"

namespace rx {

inline constexpr UINT kDitherDialog = 1675;

class CDither : public CBeautyDialog {
 public:
  explicit CDither(CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ApplyEnableRule();
  [[nodiscard]] double EditDepth();

  int sixteenBit_ = 0;  // the engine mixes in 16 bits
  CColorButton ok_, cancel_, help_;
  CColoredFrame frame1_, frame2_, frame3_;
};

// Runs the dialog modally; its result (IDOK / IDCANCEL).
int OpenDitherDialog();

}  // namespace rx
