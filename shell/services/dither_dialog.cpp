/*
 * Lets the user choose the dither type and depth and switch the engine between 16-bit and float
 * mixing. OpenDitherDialog registers the controls and the template, then runs CDither;
 * OnInitDialog loads the current settings into the controls and only OnOK writes them back. The
 * check box for 16-bit processing rules the rest: its state lives in sixteenBit_, and
 * ApplyEnableRule greys the dither controls from it.
 */
#include "shell/services/dither_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/playback/dither.h"
#include "engine/playback/transport.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/ddx.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

constexpr int kNone = 324, kLinear = 325, kTriangular = 327;
constexpr int kDepth = 102;
constexpr int kSixteenBit = 365;
constexpr int kForce16 = 4579;
constexpr uint32_t kFlags16BitEngine = 0x40;
constexpr uint32_t kFlags6Force16 = 0x80000000u;

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Dithering", 250, 160);
  Static(t, 4261, "Dithering Mode (Realtime Conversion from Float to 16 Bit)", 10, 6, 230);
  Radio(t, kNone, "No Dithering , math. rounding of sample value", 14, 20, 220, true);
  Radio(t, kLinear, "Dithering with linear spread noise", 14, 32, 220, false);
  Radio(t, kTriangular, "Dithering with triangular spread noise", 14, 44, 220, false);
  Static(t, 1000, "Dithering Depth in Bits (0.01 ... 16.0)", 14, 62, 150);
  Edit(t, kDepth, 170, 60, 50);
  Check(t, kSixteenBit, "16-bit processing (no float engine)", 10, 82, 200);
  Check(t, kForce16, "16-bit device output", 10, 96, 200);
  dlgt::Frame(t, 4571, 4, 2, 242, 76);
  dlgt::Frame(t, 4572, 4, 78, 242, 32);
  dlgt::Frame(t, 4914, 4, 110, 242, 2);
  // Empty texts kept only as window ids; OnInitDialog hides them together with frame 4914.
  for (int id : {3997, 3998, 3999, 4965}) Static(t, id, "", 4, 114, 10);
  OkCancel(t, 140);
  Push(t, 57670, "&Help", 10, 140);
  Register(kDitherDialog, std::move(t));
}

}  // namespace

CDither::CDither(CWnd* parent) : CBeautyDialog(kDitherDialog, parent, BDF_PROGRAM_DEFAULT) {}

void CDither::DoDataExchange(CDataExchange* dx) {
  CBeautyDialog::DoDataExchange(dx);
  DDX_Check(dx, kSixteenBit, sixteenBit_);
}

BOOL CDither::OnInitDialog() {
  // Set before the base OnInitDialog, which moves the members into the controls through
  // DoDataExchange; set later, the check box would open with the old value.
  sixteenBit_ = EngineSampleFormat() == kEngine16 ? 1 : 0;
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  AttachDialogButton(ok_, IDOK, this);
  AttachDialogButton(cancel_, IDCANCEL, this);
  AttachDialogButton(help_, 57670, this);
  frame1_.Attach(4571, this, 1);
  frame2_.Attach(4572, this, 2);
  frame3_.Attach(4914, this, 2);
  const DitherSettings s = GetDitherSettings();
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", s.bits);
  ::SetDlgItemText(d, kDepth, text);
  // A type other than none or rectangular shows as triangular, so one radio button is on from the
  // start.
  const int radio = s.type == kDitherNone ? kNone : s.type == kDitherRectangular ? kLinear : kTriangular;
  ::CheckRadioButton(d, kNone, kTriangular, radio);
  ::CheckDlgButton(d, kForce16, (GetTransportSettings().flags6 & kFlags6Force16) ? BST_CHECKED : BST_UNCHECKED);
  ::ShowWindow(::GetDlgItem(d, kForce16), SW_HIDE);
  for (int id : {4914, 3997, 3998, 3999, 4965}) ::ShowWindow(::GetDlgItem(d, id), SW_HIDE);
  ApplyEnableRule();
  return TRUE;
}

// Without a float engine there is no float signal to dither, so the controls go grey. They keep
// their contents, and OnOK still stores them.
void CDither::ApplyEnableRule() {
  HWND d = GetSafeHwnd();
  for (int id : {kNone, kLinear, kTriangular, kDepth, 4261, kForce16}) {
    ::EnableWindow(::GetDlgItem(d, id), sixteenBit_ == 0);
  }
}

double CDither::EditDepth() {
  const std::string text = ::GetDlgItemString(GetSafeHwnd(), kDepth);
  // Text without a leading number reads as 0, and the clamp bounds the rest: "abc" gives 0.0,
  // "3.5" gives 3.5 and "20" gives 16.0.
  const double v = std::strtod(text.c_str(), nullptr);
  return std::clamp(v, 0.0, 16.0);
}

BOOL CDither::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kSixteenBit && code == BN_CLICKED) {
    sixteenBit_ = ::IsDlgButtonChecked(GetSafeHwnd(), kSixteenBit) == BST_CHECKED ? 1 : 0;
    ApplyEnableRule();
    return TRUE;
  }
  if (id == kDepth && code == EN_KILLFOCUS) {
    char text[32];
    // Leaving the field shows the value that OK would store, so "20" turns into "16.00" before the
    // user's eyes.
    std::snprintf(text, sizeof text, "%.2f", EditDepth());
    ::SetDlgItemText(GetSafeHwnd(), kDepth, text);
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

void CDither::OnOK() {
  // Brings sixteenBit_ up to date from its check box; when the exchange fails, nothing has been
  // stored yet and the dialog stays open.
  if (!UpdateData(TRUE)) return;
  HWND d = GetSafeHwnd();
  // Starts from the current settings, so fields without a control here keep their values, as does
  // the type if no radio button is on.
  DitherSettings s = GetDitherSettings();
  s.bits = static_cast<float>(EditDepth());
  if (::IsDlgButtonChecked(d, kNone) == BST_CHECKED) s.type = kDitherNone;
  else if (::IsDlgButtonChecked(d, kLinear) == BST_CHECKED) s.type = kDitherRectangular;
  else if (::IsDlgButtonChecked(d, kTriangular) == BST_CHECKED) s.type = kDitherTriangular;
  SetDitherSettings(s);
  TransportSettings& t = GetTransportSettings();
  if (sixteenBit_) {
    // The engine's format and the flag in the transport settings change together, so that the two
    // agree.
    SetEngineSampleFormat(kEngine16);
    t.flags |= kFlags16BitEngine;
  } else {
    SetEngineSampleFormat(kEngineFloat);
    t.flags &= ~kFlags16BitEngine;
  }
  // This box is hidden, so it still holds what OnInitDialog read from flags6 and the bit is
  // written back as it was.
  if (::IsDlgButtonChecked(d, kForce16) == BST_CHECKED) t.flags6 |= kFlags6Force16;
  else t.flags6 &= ~kFlags6Force16;
  // Comes after SetDitherSettings, so that the noise is made from the new type and depth.
  SetupDitherNoise();
  EndDialog(IDOK);
}

int OpenDitherDialog() {
  RegisterStandardControls();
  // The template must be registered before DoModal, which creates the dialog from kDitherDialog.
  RegisterTemplate();
  CDither dialog(nullptr);
  ModalGuard guard(-1);
  return static_cast<int>(dialog.DoModal());
}

}  // namespace rx
