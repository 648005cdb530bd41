/*
 * Asks for one number in a modal dialog whose template is built in code. AskNumberFloat registers
 * the template, which has to come before the dialog that names it, and hands over the proposal;
 * OnOK reads the field back and ends as Cancel when it holds nothing usable, so the caller's value
 * changes only after a real answer.
 */
#include "shell/dialogs/number_dialog.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/core/runtime.h"

namespace rx {

namespace {

constexpr int kLabel = 1001, kValue = 1002;

class CNumberDialog : public CBeautyDialog {
 public:
  CNumberDialog(double value, std::string label, std::string title)
      : CBeautyDialog(kNumberDialog, AfxGetMainWnd(), BDF_PROGRAM_DEFAULT),
        value_(value),
        label_(std::move(label)),
        title_(std::move(title)) {}
  double value() const { return value_; }

 protected:
  BOOL OnInitDialog() override {
    CBeautyDialog::OnInitDialog();
    AttachDialogButton(ok_, IDOK, this);
    AttachDialogButton(cancel_, IDCANCEL, this);
    SetWindowText(title_.c_str());
    ::SetDlgItemText(GetSafeHwnd(), kLabel, label_.c_str());
    char text[64];
    // Six significant digits are shown, and OnOK reads this text and not `value_`: 3.14159265 left
    // as it is comes back as 3.14159.
    std::snprintf(text, sizeof text, "%g", value_);
    ::SetDlgItemText(GetSafeHwnd(), kValue, text);
    return TRUE;
  }
  void OnOK() override {
    const std::string text = ::GetDlgItemString(GetSafeHwnd(), kValue);
    char* end = nullptr;
    // strtod sets errno on overflow but never clears it, so an old error would reject a good
    // number. Text after the number is ignored: "12 dB" gives 12.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // Text that is no number, or no finite one, gives no answer.
    if (end == text.c_str() || errno == ERANGE || !std::isfinite(v)) {
      EndDialog(IDCANCEL);
      return;
    }
    value_ = v;
    EndDialog(IDOK);
  }

 private:
  double value_;
  std::string label_, title_;
  CColorButton ok_, cancel_;
};

}  // namespace

bool AskNumberFloat(double* value, const std::string& label, const std::string& title) {
  if (value == nullptr) return false;
  RegisterStandardControls();
  dlgt::DialogTemplate t = dlgt::Frame("", 200, 70);
  dlgt::Static(t, kLabel, "", 10, 10, 120);
  dlgt::Edit(t, kValue, 135, 8, 55);
  dlgt::OkCancel(t, 48);
  dlgt::Register(kNumberDialog, std::move(t));
  CNumberDialog dialog(*value, label, title);
  ModalGuard guard(-1);
  if (dialog.DoModal() != IDOK) return false;
  *value = dialog.value();
  return true;
}

}  // namespace rx
