#pragma once
// The "Freehand Curve Editor": a modal dialog with a large curve window
// that takes over the look, ranges and curves of a small one (the source)
// and relays every notification of the large window to the source's owner
// as if the source had sent it; the owner's answers on the source reach
// the large window while the dialog is open. User-interface thread only.
#include "effectui/curves/hv_freehand.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"

class CHV_Freehand_EditableDialog : public rx::CBeautyDialog {
 public:
  static constexpr UINT kTemplate = 2231;
  static constexpr UINT kCurveArea = 4061, kReset = 2280;
  static constexpr const char* kCaption = "Freehand Curve Editor";
  // Registers the dialog's template with the program's resources (once).
  static void RegisterTemplate();
  [[nodiscard]] static bool TemplateAvailable();

  explicit CHV_Freehand_EditableDialog(HV_Freehand* source);
  // While open: the exchange goes to the large window; 0 when closed.
  int ForwardCurveData(int curve, int type, float* values, int count);
  HV_Freehand& Editor() { return editor_; }

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  rx::CColorButton close_, reset_;
  HV_Freehand editor_;
  HV_Freehand* source_ = nullptr;
};
