/*
 * Maps check boxes to bits of the settings flag words through one table, which both the loading
 * and the storing loop walk. The template lays out only some of the table's controls, so both
 * loops test whether a control exists before touching it.
 */
#include "shell/objecteditor/lock_options.h"

#include <iterator>

#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/template_builder.h"
#include "platform/ui/win/app.h"

namespace rx {

namespace {

// Each row holds the control, the flag word, the bit and whether the check is inverted; a control
// id here must match the template's to be shown.
constexpr LockOption kOptions[] = {
    {277, 1, 0x8000, false},   // locked objects are not moved
    {278, 1, 0x10000, false},  // nor their volume changed
    {280, 1, 0x20000, false},  // nor their fades
    {281, 1, 0x40000, false},  // nor their length
    {285, 8, 0x4000, false},
    {279, 4, 0x20, false},
    {284, 8, 0x80, false},     // move locked objects without asking
    {282, 4, 0x2000, true},
    {283, 4, 0x1000, true},
};

void RegisterTemplate() {
  using namespace dlgt;
  // Of the table's rows only 277, 278, 280, 281 and 284 get a check here; the others leave their
  // flags untouched on OK.
  DialogTemplate t = dlgt::Frame("Options for fixing objects", 232, 118);
  Frame(t, 4905, 4, 4, 224, 64);
  Static(t, 1340, "Locked objects are protected against:", 8, 8, 200);
  Check(t, 277, "Shifting (locked objects are not moved)", 12, 20, 210);
  Check(t, 278, "Volume changes", 12, 32, 210);
  Check(t, 280, "Fade-in/out changes", 12, 44, 210);
  Check(t, 281, "Length changes", 12, 56, 210);
  Frame(t, 4906, 4, 72, 224, 18);
  Check(t, 284, "Move locked objects without asking", 8, 76, 210);
  Push(t, IDOK, "OK", 66, 98, 50);
  Push(t, IDCANCEL, "Cancel", 122, 98, 50);
  Push(t, 57670, "&Help", 178, 98, 50);
  Register(kLockOptionsDialog, std::move(t));
}

// The comparison flips inverted rows: bit 0x2000 set in word 4 reads as unchecked for 282, and
// clear reads as checked.
bool FlagSet(const LockOption& o) { return SettingsFlag(o.word, o.bit) != o.inverted; }

}  // namespace

const LockOption* LockOptions(int* count) {
  if (count != nullptr) *count = static_cast<int>(std::size(kOptions));
  return kOptions;
}

CLockOptions::CLockOptions(CWnd* parent) : CBeautyDialog(kLockOptionsDialog, parent, BDF_PROGRAM_DEFAULT) {}

BOOL CLockOptions::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  for (const LockOption& o : kOptions) {
    if (::GetDlgItem(d, o.control) != nullptr) ::CheckDlgButton(d, o.control, FlagSet(o) ? BST_CHECKED : BST_UNCHECKED);
  }
  return TRUE;
}

void CLockOptions::OnOK() {
  HWND d = GetSafeHwnd();
  // A check this dialog does not show must not clear its flag: read as
  // unchecked it would switch off what another dialog set.
  for (const LockOption& o : kOptions) {
    if (::GetDlgItem(d, o.control) == nullptr) continue;
    const bool checked = ::IsDlgButtonChecked(d, o.control) == BST_CHECKED;
    // The same comparison undoes the flip made on loading, so a check left alone writes back the
    // state it was loaded from.
    SetSettingsFlagBits(o.word, o.bit, checked != o.inverted);
  }
  EndDialog(IDOK);
}

BOOL EditLockOptions() {
  RegisterStandardControls();
  // The template must be registered under its id before the dialog is run with that id.
  RegisterTemplate();
  CLockOptions dialog(AfxGetMainWnd());
  INT_PTR result = IDCANCEL;
  {
    // The inner block ends the guard as soon as the dialog closes.
    ModalGuard guard(-1);
    result = dialog.DoModal();
  }
  return result == IDOK ? TRUE : FALSE;
}

}  // namespace rx
