/*
 * Runs the modal dialog that edits the ten step widths, held in samples, and picks the one in use.
 * EditMoveSteps hands the program settings to the dialog, which works on its own copy, so that
 * leaving without OK has nothing to undo. Typed text is converted to samples by ReadField, which
 * stores it and shows both groups again from the table. The filling_ flag separates such refreshes
 * from typing in OnCommand.
 */
#include "shell/objecteditor/move_steps_dialog.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/objecteditor/nudge_selection.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/core/runtime.h"
#include "engine/storage/storage_diskspace.h"
#include "engine/core/time_texts.h"
#include "shell/settings/program_settings.h"

namespace rx {

namespace {

// The combo is the samples field of the first group, which shows entry selected_; the kSecond ids
// show entry 1.
enum : int {
  kStepCombo = 205, kFirstMs = 206, kFirstSmpte = 207, kFirstBars = 689,
  kSecondSamples = 208, kSecondMs = 209, kSecondSmpte = 210, kSecondBars = 212,
  kLabel = 4177,
};
constexpr int kFieldTextLimit = 20;

bool IsFirstField(int id) { return id == kStepCombo || id == kFirstMs || id == kFirstSmpte || id == kFirstBars; }
bool IsSecondField(int id) {
  return id == kSecondSamples || id == kSecondMs || id == kSecondSmpte || id == kSecondBars;
}

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("step width for object /Cross-fade Editing", 250, 104);
  const char* columns[] = {"Samples:", "Millisec.:", "SMPTE:", "Bars:"};
  // Column c starts at 46 + c * 50, so 46, 96, 146 and 196, the same x positions as the fields
  // below.
  for (int c = 0; c < 4; ++c) Static(t, 1300 + c, columns[c], static_cast<short>(46 + c * 50), 6, 48);
  Static(t, kLabel, "Step", 4, 20, 40);
  Combo(t, kStepCombo, 46, 18, 48, true);
  Edit(t, kFirstMs, 96, 18, 48);
  Edit(t, kFirstSmpte, 146, 18, 48);
  Edit(t, kFirstBars, 196, 18, 48);
  Static(t, 1310, "Step 2", 4, 46, 40);
  Edit(t, kSecondSamples, 46, 44, 48);
  Edit(t, kSecondMs, 96, 44, 48);
  Edit(t, kSecondSmpte, 146, 44, 48);
  Edit(t, kSecondBars, 196, 44, 48);
  OkCancel(t, 84);
  Register(kMoveStepsDialog, std::move(t));
}

}  // namespace

// selected_ indexes steps_ unchecked from here on, hence the clamp: 12 becomes 9.
CObjectMoveTime::CObjectMoveTime(ProjektInfo* project, const int32_t (&steps)[10], int selected, CWnd* parent)
    : CBeautyDialog(kMoveStepsDialog, parent, BDF_PROGRAM_DEFAULT),
      project_(project),
      selected_(std::clamp(selected, 0, 9)) {
  std::copy(std::begin(steps), std::end(steps), steps_);
}

// Entries are added in table order, as OnCommand takes the list index for the table index.
void CObjectMoveTime::FillCombo() {
  HWND combo = ::GetDlgItem(GetSafeHwnd(), kStepCombo);
  filling_ = true;
  ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
  for (int32_t step : steps_) {
    const std::string text = FormatGroupedNumber64(step);
    ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(selected_), 0);
  filling_ = false;
}

void CObjectMoveTime::ShowLabel() {
  char text[96];
  // The index counts from 0, the label from 1: entry 0 reads "Step 1".
  std::snprintf(text, sizeof text, "%s %d", label_.c_str(), selected_ + 1);
  ::SetDlgItemText(GetSafeHwnd(), kLabel, text);
}

void CObjectMoveTime::ShowFirst() {
  HWND d = GetSafeHwnd();
  const int64_t v = steps_[selected_];
  // Setting the text of an edit control sends EN_CHANGE during the call; without the flag
  // OnCommand would take it for typing.
  filling_ = true;
  ::SetDlgItemText(d, kStepCombo, FormatGroupedNumber64(v).c_str());
  ::SetDlgItemText(d, kFirstMs, FormatSamplesAsMs(project_, v).c_str());
  ::SetDlgItemText(d, kFirstSmpte, FormatTimeCode(project_, v, true).c_str());
  ::SetDlgItemText(d, kFirstBars, FormatBarsBeats(project_, v, true).c_str());
  filling_ = false;
}

void CObjectMoveTime::ShowSecond() {
  HWND d = GetSafeHwnd();
  const int64_t v = steps_[1];
  filling_ = true;
  ::SetDlgItemText(d, kSecondSamples, FormatGroupedNumber64(v).c_str());
  ::SetDlgItemText(d, kSecondMs, FormatSamplesAsMs(project_, v).c_str());
  ::SetDlgItemText(d, kSecondSmpte, FormatTimeCode(project_, v, true).c_str());
  ::SetDlgItemText(d, kSecondBars, FormatBarsBeats(project_, v, true).c_str());
  filling_ = false;
}

void CObjectMoveTime::ReadField(int id) {
  const std::string text = ::GetDlgItemString(GetSafeHwnd(), id);
  // Stays negative for a text that gives no value, and the table is then left alone.
  int64_t v = -1;
  switch (id) {
    case kStepCombo: case kSecondSamples: v = ParseNumber64(text); break;
    case kFirstMs: case kSecondMs: v = ParseMsToSamples(project_, text); break;
    case kFirstSmpte: case kSecondSmpte: v = ParseSmpte(project_, text, true); break;
    // Only ids of the two groups get here, so what remains is a bars field.
    default: v = ParseBarsBeats(project_, text, true); break;
  }
  // Cleared for a rejected text too, since the refresh below replaces it with the stored value.
  changed_ = false;
  // A step moves by at least one sample and fits the table's 32 bits.
  if (v >= 0) {
    // 0 becomes 1, and 3000000000 becomes 2147483647.
    const int32_t step = static_cast<int32_t>(std::clamp<int64_t>(v, 1, std::numeric_limits<int32_t>::max()));
    steps_[IsSecondField(id) ? 1 : selected_] = step;
    FillCombo();
  }
  // Both groups are shown, because with selected_ at 1 they display the same entry.
  ShowFirst();
  ShowSecond();
}

BOOL CObjectMoveTime::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  // Read before ShowLabel first writes to the control, else the number would become part of the
  // base text.
  label_ = ::GetDlgItemString(d, kLabel);
  if (label_.empty()) label_ = "Step";
  for (int id : {kFirstMs, kFirstSmpte, kFirstBars, kSecondSamples, kSecondMs, kSecondSmpte, kSecondBars}) {
    ::SendDlgItemMessage(d, id, EM_LIMITTEXT, kFieldTextLimit, 0);
  }
  FillCombo();
  ShowLabel();
  ShowFirst();
  ShowSecond();
  return TRUE;
}

BOOL CObjectMoveTime::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kStepCombo) {
    if (filling_) return TRUE;
    if (code == CBN_SELCHANGE) {
      const LRESULT i = ::SendDlgItemMessage(GetSafeHwnd(), kStepCombo, CB_GETCURSEL, 0, 0);
      // CB_GETCURSEL answers -1 when nothing is selected; the former choice then stays.
      if (i >= 0 && i < 10) selected_ = static_cast<int>(i);
      // Choosing from the list drops text typed but not yet read; ShowFirst overwrites it.
      changed_ = false;
      ShowFirst();
      ShowLabel();
    } else if (code == CBN_EDITCHANGE) {
      changed_ = true;
      changedField_ = id;
    } else if (code == CBN_KILLFOCUS && changed_) {
      ReadField(id);
    }
    return TRUE;
  }
  if (IsFirstField(id) || IsSecondField(id)) {
    if (code == EN_CHANGE && !filling_) {
      changed_ = true;
      changedField_ = id;
    }
    if (code == EN_KILLFOCUS && changed_) ReadField(id);
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

void CObjectMoveTime::OnOK() {
  // Enter triggers OK without moving the focus, so the field being typed in has sent no
  // EN_KILLFOCUS and is read here.
  if (changed_ && changedField_ != 0) ReadField(changedField_);
  EndDialog(IDOK);
}

int EditMoveSteps(ProjektInfo* project) {
  RegisterStandardControls();
  RegisterTemplate();
  ProgramSettings& s = Settings();
  CObjectMoveTime dialog(project, s.ObjectMoveTimeInSamples, SelectedObjectStepWidth(), AfxGetMainWnd());
  INT_PTR result = IDCANCEL;
  {
    // The inner block ends the guard when the dialog closes, before the settings are written.
    ModalGuard guard(-1);
    result = dialog.DoModal();
  }
  if (result != IDOK) return 0;
  std::copy(dialog.Steps(), dialog.Steps() + 10, s.ObjectMoveTimeInSamples);
  // Assigns through the returned reference; MoveObjectsByStep reads the same variable for its next
  // step.
  SelectedObjectStepWidth() = dialog.Selected();
  return 1;
}

}  // namespace rx
