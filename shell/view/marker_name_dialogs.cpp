/*
 * Runs the two marker-naming dialogs. Constructing one registers its template before the base
 * class is given the template's id; OnInitDialog then fills the controls from the members and OnOK
 * copies them back, so the caller reads name, number and check from the public members once the
 * dialog has closed. The shift handler works at once on the marker in the project's list, without
 * waiting for OK, and adds the samples to m_ShiftTotal for the caller.
 */
#include "shell/view/marker_name_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/edit/marker_list.h"
#include "engine/services/strings.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/dialog_templates.h"
#include "shell/services/project_view.h"
#include "shell/view/section.h"

namespace rx {

namespace {

constexpr UINT kSkinFlags = 0x1C000;

// Called through the comma expression in the constructor's base initializer, so the template is
// registered before CBeautyDialog looks at its id.
void RegisterCursorNameTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Name for marker...", 200, 76);
  Static(t, 1000, "Name:", 8, 10, 40);
  Edit(t, kMarkerNameField, 50, 8, 142);
  Check(t, kMarkerNameRecordCheck, "At the recording position", 50, 26, 142);
  Push(t, kMarkerShiftButton, "-1 s", 8, 54, 36);
  OkCancel(t, 54);
  Register(kCursorNameDialog, std::move(t));
}

// The number field takes the first row here, so what follows sits 16 units lower than in the name
// template and the frame grows from 76 to 92.
void RegisterMarkerNumberNameTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Number and name for marker...", 200, 92);
  Static(t, 1000, "Number:", 8, 10, 40);
  Edit(t, kMarkerNumberField, 50, 8, 50);
  Static(t, 1001, "Name:", 8, 26, 40);
  Edit(t, kMarkerSuffixField, 50, 24, 142);
  Check(t, kMarkerNumberRecordCheck, "At the recording position", 50, 42, 142);
  Push(t, kMarkerShiftButton, "-1 s", 8, 70, 36);
  OkCancel(t, 70);
  Register(kMarkerNumberNameDialog, std::move(t));
}

// Hands back at most 255 bytes: GetDlgItemText cuts longer text, and the zeroed buffer yields an
// empty string when the call fails.
std::string ItemText(HWND dialog, int id) {
  char buffer[kMarkerDialogNameLength + 1] = {};
  ::GetDlgItemText(dialog, id, buffer, sizeof buffer);
  return buffer;
}

// What both dialogs do when shown: their own title, the shift button
// hidden, the record-position choice only when the caller offers it.
void ShowCommonItems(HWND h, UINT titleId, int checkId, int check) {
  if (titleId != 0) ::SetWindowText(h, LoadResString(static_cast<int>(titleId), ""));
  ::ShowWindow(::GetDlgItem(h, kMarkerShiftButton), SW_HIDE);
  HWND box = ::GetDlgItem(h, checkId);
  // With -1 the box is hidden and disabled; 0 shows it empty, any other value ticked.
  const bool offered = check != -1;
  ::ShowWindow(box, offered ? SW_SHOW : SW_HIDE);
  ::EnableWindow(box, offered ? TRUE : FALSE);
  if (offered) ::CheckDlgButton(h, checkId, check != 0 ? BST_CHECKED : BST_UNCHECKED);
}

// Passes -1 through, so the caller can tell a choice that was not offered from a box left empty
// (0).
int ReadCheck(HWND h, int checkId, int check) {
  if (check == -1) return -1;
  return ::IsDlgButtonChecked(h, checkId) == BST_CHECKED ? 1 : 0;
}

}  // namespace

void ShiftMarkerOneSecondEarlier(ProjektInfo* project, MarkerListEntry* marker, int64_t& shiftTotal) {
  if (project == nullptr || marker == nullptr) return;
  // At least one sample, so a project without a rate still gives a positive step.
  const int64_t second = std::max<int64_t>(project->pi_Rate, 1);
  // The entry leaves the list before its position changes, because InsertMarkerSorted files it by
  // position; changed in place, it would break the order.
  ListRemove(&marker->node, &project->pi_MarkerCount[0], kListIndexLists);
  marker->ml_Position = std::max<int64_t>(marker->ml_Position - second, 0);
  marker->ml_End = marker->ml_Position;
  InsertMarkerSorted(project, marker, 0);
  // The full second counts even when the marker stopped at 0: at 44100 Hz a marker at 30000 lands
  // on 0 and the total still grows by 44100. A caller that subtracts the total and holds the
  // result at 0 arrives at the same place.
  shiftTotal += second;
  if (ViewMapping* active = GetActiveMapping(project)) {
    (void)CenterSectionOnPosition(project, active, marker->ml_Position, true, true);
  }
  RefreshProjectWindow(project, 1);
}

BEGIN_MESSAGE_MAP(CCursorName, CBeautyDialog)
ON_COMMAND(kMarkerShiftButton, OnShift)
ON_COMMAND(kMarkerNameRecordCheck, OnCheck)
END_MESSAGE_MAP()

CCursorName::CCursorName(const char* name, UINT titleId, int check, MarkerListEntry* marker, ProjektInfo* project,
                         CWnd* parent)
    : CBeautyDialog((RegisterCursorNameTemplate(), kCursorNameDialog), parent, kSkinFlags),
      m_Name(name != nullptr ? name : ""),
      m_Check(check),
      titleId_(titleId),
      marker_(marker),
      project_(project) {}

// The constructor it delegates to copies the text into m_Name, so the loaded string is not needed
// afterwards.
CCursorName::CCursorName(UINT nameId, UINT titleId, int check, MarkerListEntry* marker, ProjektInfo* project,
                         CWnd* parent)
    : CCursorName(LoadResString(static_cast<int>(nameId), ""), titleId, check, marker, project, parent) {}

BOOL CCursorName::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND h = GetSafeHwnd();
  ::SetDlgItemText(h, kMarkerNameField, m_Name.c_str());
  ShowCommonItems(h, titleId_, kMarkerNameRecordCheck, m_Check);
  // The offered name is selected as a whole, so typing replaces it.
  HWND field = ::GetDlgItem(h, kMarkerNameField);
  ::SetFocus(field);
  ::SendMessage(field, EM_SETSEL, 0, -1);
  return FALSE;  // the focus is set
}

void CCursorName::OnShift() { ShiftMarkerOneSecondEarlier(project_, marker_, m_ShiftTotal); }

// Ticking drops the seconds counted so far, and clearing the tick does not bring them back. The
// marker itself stays where the shifts put it.
void CCursorName::OnCheck() {
  if (::IsDlgButtonChecked(GetSafeHwnd(), kMarkerNameRecordCheck) == BST_CHECKED) m_ShiftTotal = 0;
}

// Reads the controls before the base class ends the dialog. After a cancel the name and check
// members keep their old values.
void CCursorName::OnOK() {
  m_Name = ItemText(GetSafeHwnd(), kMarkerNameField);
  m_Check = ReadCheck(GetSafeHwnd(), kMarkerNameRecordCheck, m_Check);
  CBeautyDialog::OnOK();
}

BEGIN_MESSAGE_MAP(CMarkerNumberName, CBeautyDialog)
ON_COMMAND(kMarkerShiftButton, OnShift)
ON_COMMAND(kMarkerNumberRecordCheck, OnCheck)
END_MESSAGE_MAP()

CMarkerNumberName::CMarkerNumberName(int number, const char* name, UINT titleId, int check, MarkerListEntry* marker,
                                     ProjektInfo* project, CWnd* parent)
    : CBeautyDialog((RegisterMarkerNumberNameTemplate(), kMarkerNumberNameDialog), parent, kSkinFlags),
      m_Number(std::clamp(number, kMarkerNumberMinimum, kMarkerNumberMaximum)),
      m_Name(name != nullptr ? name : ""),
      m_Check(check),
      titleId_(titleId),
      marker_(marker),
      project_(project),
      number_(this) {}

BOOL CMarkerNumberName::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND h = GetSafeHwnd();
  // Turns the plain field into a numeric edit. Should that fail, the field simply shows the
  // integer; OnOK reads the text in both cases.
  QVEditInitData init;
  init.options = QVE_OPT_SUBCLASS | QVE_OPT_INIT;
  init.flags = QVE_FLOAT_EDIT;
  init.step = 1;
  init.minimum = kMarkerNumberMinimum;
  init.maximum = kMarkerNumberMaximum;
  if (number_.InitFromData(this, kMarkerNumberField, &init)) {
    number_.SetFormat("%.0f");
    number_.SetValue(static_cast<double>(m_Number), nullptr, FALSE);
  } else {
    ::SetDlgItemInt(h, kMarkerNumberField, static_cast<UINT>(m_Number), FALSE);
  }
  ::SetDlgItemText(h, kMarkerSuffixField, m_Name.c_str());
  ShowCommonItems(h, titleId_, kMarkerNumberRecordCheck, m_Check);
  HWND field = ::GetDlgItem(h, kMarkerSuffixField);
  ::SetFocus(field);
  ::SendMessage(field, EM_SETSEL, 0, -1);
  return FALSE;
}

void CMarkerNumberName::OnShift() { ShiftMarkerOneSecondEarlier(project_, marker_, m_ShiftTotal); }

void CMarkerNumberName::OnCheck() {
  if (::IsDlgButtonChecked(GetSafeHwnd(), kMarkerNumberRecordCheck) == BST_CHECKED) m_ShiftTotal = 0;
}

void CMarkerNumberName::OnOK() {
  HWND h = GetSafeHwnd();
  // The typed text decides, read here rather than at the field's own
  // commit: OK may come before the field lost the focus. The edit's upper
  // bound of 100000 counts as none, so both ends are held here; text that
  // is no number keeps the number shown when the dialog opened.
  const std::string typed = ItemText(h, kMarkerNumberField);
  char* end = nullptr;
  // strtod accepts a number with text behind it ("12a" gives 12) and leaves `end` at the start
  // when there is none. It also accepts "inf" and "nan", which isfinite turns away.
  const double v = std::strtod(typed.c_str(), &end);
  if (end != typed.c_str() && std::isfinite(v)) {
    // Rounds halves up and clamps before the cast, so a huge value cannot overflow the int: "2.5"
    // gives 3, "-4" gives 1 and "1e12" gives 100000.
    m_Number = static_cast<int>(std::clamp(std::floor(v + 0.5), double(kMarkerNumberMinimum),
                                           double(kMarkerNumberMaximum)));
  }
  m_Name = ItemText(h, kMarkerSuffixField);
  m_Check = ReadCheck(h, kMarkerNumberRecordCheck, m_Check);
  CBeautyDialog::OnOK();
}

}  // namespace rx
