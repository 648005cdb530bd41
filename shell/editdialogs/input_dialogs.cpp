/*
 * Implements the small modal dialogs that name, number, place and list markers and ranges. Each
 * constructor registers the controls and templates, OnInitDialog fills the fields from public
 * members the caller may have set, and OnOK writes the results back into those members before
 * closing. The two marker name dialogs share one button handler, which can move the marker in the
 * project at once. The marker list input works differently: it keeps one pending marker in the
 * project, turns it into a finished entry on each commit and then sets up the next, so both ways
 * of closing it must deal with a pending marker.
 */
#include "shell/editdialogs/input_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/marker_list.h"
#include "engine/edit/range_entry.h"
#include "engine/services/strings.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/services/project_view.h"
#include "shell/view/markers.h"

namespace rx {
namespace {

// Controls are looked up within one dialog, so an id may serve twice: 288 is the label of the time
// dialog and the prefix edit of the marker list input.
constexpr int kName = kMarkerNameField, kCheck = kMarkerNameRecordCheck, kShift = kMarkerShiftButton;
constexpr int kNumber = kMarkerNumberField, kNumberName = kMarkerSuffixField, kNumberCheck = kMarkerNumberRecordCheck;
constexpr int kLabel = 288, kTime = 302;
constexpr int kPrefix = 288, kAutoName = 637, kCommitButton = 621;
constexpr int kFieldTextId = 21320;  // "Field"

// Samples per second, which is also the length of one second in marker positions. A null project
// or a rate of 0 or less falls back to 44100.
int Rate(const ProjektInfo* p) { return p != nullptr && p->pi_Rate > 0 ? p->pi_Rate : 44100; }

void SetTitle(HWND d, int titleId) {
  if (titleId != 0) ::SetWindowText(d, ResString(titleId).c_str());
}

// The limit counts char units, as std::string does, and shorter text passes unchanged.
std::string Cut(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

}  // namespace

// Called by every dialog constructor in this file, so it runs again for each dialog built. Each
// block has its own template object because Register takes it by move.
void RegisterInputDialogTemplates() {
  using namespace dlgt;
  {
    DialogTemplate t = dlgt::Frame("Name for field...", 200, 56);
    Static(t, 1101, "Name:", 6, 10, 30);
    Edit(t, kName, 40, 8, 154);
    OkCancel(t, 34);
    Register(kRangeNameDialog, std::move(t));
  }
  {
    DialogTemplate t = dlgt::Frame("Name for marker...", 200, 70);
    Static(t, 1101, "Name:", 6, 10, 30);
    Edit(t, kName, 40, 8, 154);
    Check(t, kCheck, "", 6, 26, 150);
    Push(t, kShift, "-1 s", 6, 48, 40);
    OkCancel(t, 48);
    Register(kCursorNameDialog, std::move(t));
  }
  {
    DialogTemplate t = dlgt::Frame("Marker", 200, 86);
    Static(t, 1305, "Number:", 6, 10, 34);
    Edit(t, kNumber, 44, 8, 50);
    Static(t, 1252, "Name:", 6, 28, 34);
    Edit(t, kNumberName, 44, 26, 150);
    Check(t, kNumberCheck, "", 6, 44, 150);
    Push(t, kShift, "-1 s", 6, 64, 40);
    OkCancel(t, 64);
    Register(kMarkerNumberNameDialog, std::move(t));
  }
  {
    DialogTemplate t = dlgt::Frame("Time", 200, 60);
    Static(t, kLabel, "", 6, 8, 188);
    Edit(t, kTime, 6, 20, 120);
    OkCancel(t, 40);
    Register(kUniTimeInputDialog, std::move(t));
  }
  {
    DialogTemplate t = dlgt::Frame("Marker list input", 236, 104);
    Static(t, 1302, "Time:", 6, 10, 40);
    Edit(t, kTime, 50, 8, 90);
    Static(t, 1252, "Name:", 6, 28, 40);
    Edit(t, kNumberName, 50, 26, 180);
    Check(t, kAutoName, "Automatic name", 6, 44, 80);
    Static(t, 1288, "Prefix:", 90, 46, 30);
    Edit(t, kPrefix, 122, 44, 60);
    Static(t, 1305, "No.:", 186, 46, 16);
    Edit(t, kNumber, 204, 44, 26);
    Push(t, kCommitButton, "&Set marker", 6, 64, 60);
    OkCancel(t, 84);
    Register(kMarkerListInputDialog, std::move(t));
  }
}

// ---- field and marker names -------------------------------------------------------------------

CRangeName::CRangeName(CWnd* parent)
    : CBeautyDialog(kRangeNameDialog, parent, BDF_PROGRAM_DEFAULT), name(ResString(kFieldTextId, "Field")) {
  RegisterStandardControls();
  RegisterInputDialogTemplates();
}

// The name is cut before it is shown because EM_LIMITTEXT restricts only what the user types, not
// text set by the program.
BOOL CRangeName::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  ::SendDlgItemMessage(GetSafeHwnd(), kName, EM_LIMITTEXT, kRangeNameLimit, 0);
  ::SetDlgItemText(GetSafeHwnd(), kName, Cut(name, kRangeNameLimit).c_str());
  return TRUE;
}

void CRangeName::OnOK() {
  name = Cut(::GetDlgItemString(GetSafeHwnd(), kName), kRangeNameLimit);
  EndDialog(IDOK);
}

// Does nothing when project or marker is null. The marker must be in the project's marker list,
// since it is taken out and put back. At rate 44100, a marker from 100000 to 150000 moves to 55900
// to 105900; one from 20000 to 50000 stops at 0 and ends at 30000, so the length is kept.
void ShiftMarkerEarlier(ProjektInfo* project, MarkerListEntry* marker, int64_t* shiftTotal) {
  if (project == nullptr || marker == nullptr) return;
  const int64_t second = Rate(project);
  const int64_t moved = std::max<int64_t>(marker->ml_Position - second, 0);
  // Has to come before ml_Position is overwritten, since the distance moved is taken from the old
  // position.
  marker->ml_End = marker->ml_End - (marker->ml_Position - moved);
  marker->ml_Position = moved;
  // The new position may belong before a neighbour, so the entry is removed and inserted again in
  // sorted order.
  ListRemove(&marker->node, &project->pi_MarkerCount[0], kListIndexLists);
  InsertMarkerSorted(project, marker, 0);
  if (shiftTotal != nullptr) *shiftTotal += second;
  (void)CenterSectionOnPosition(project, moved);
  (void)RefreshProjectWindow(project, 1);
}

// Takes the suggested name from the string resources; id 0 leaves it empty. The other constructor
// takes the text itself and treats null as empty.
CCursorName::CCursorName(int nameStringId, int titleStringId, CWnd* parent)
    : CBeautyDialog(kCursorNameDialog, parent, BDF_PROGRAM_DEFAULT),
      name(nameStringId != 0 ? ResString(nameStringId) : std::string()),
      titleId(titleStringId) {
  RegisterStandardControls();
  RegisterInputDialogTemplates();
}

CCursorName::CCursorName(const char* text, int titleStringId, CWnd* parent)
    : CBeautyDialog(kCursorNameDialog, parent, BDF_PROGRAM_DEFAULT),
      name(text != nullptr ? text : ""),
      titleId(titleStringId) {
  RegisterStandardControls();
  RegisterInputDialogTemplates();
}

// Reads name, titleId and check, so a caller has to set them before DoModal. With check at -1 the
// box is hidden and disabled; otherwise a value other than 0 shows it ticked.
BOOL CCursorName::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  SetTitle(d, titleId);
  ::ShowWindow(::GetDlgItem(d, kShift), SW_HIDE);
  ::ShowWindow(::GetDlgItem(d, kCheck), check != -1 ? SW_SHOW : SW_HIDE);
  ::EnableWindow(::GetDlgItem(d, kCheck), check != -1 ? TRUE : FALSE);
  if (check != -1) ::CheckDlgButton(d, kCheck, check ? BST_CHECKED : BST_UNCHECKED);
  ::SetDlgItemText(d, kName, name.c_str());
  // The suggested name is taken as a whole by the first key typed.
  ::SetFocus(::GetDlgItem(d, kName));
  ::SendDlgItemMessage(d, kName, EM_SETSEL, 0, -1);
  // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the focus
  // to its own default control.
  return FALSE;
}

namespace {

// The two marker name dialogs' own buttons: the record-position choice
// starts the shift over, the shift button moves the marker a second
// earlier. False for every other command.
bool MarkerDialogButton(WPARAM wParam, int checkId, ProjektInfo* project, MarkerListEntry* marker,
                        int64_t* shiftTotal) {
  if (HIWORD(wParam) != BN_CLICKED) return false;
  if (LOWORD(wParam) == checkId) {
    *shiftTotal = 0;
    return true;
  }
  if (LOWORD(wParam) == kShift) {
    // With no marker or project set this changes nothing, shiftTotal included, but the click still
    // counts as handled.
    ShiftMarkerEarlier(project, marker, shiftTotal);
    return true;
  }
  return false;
}

}  // namespace

BOOL CCursorName::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (MarkerDialogButton(wParam, kCheck, project, marker, &shiftTotal)) return TRUE;
  return CBeautyDialog::OnCommand(wParam, lParam);
}

void CCursorName::OnOK() {
  HWND d = GetSafeHwnd();
  name = ::GetDlgItemString(d, kName);
  // Stays -1 when no box was offered, so the caller can tell "not asked" from "not ticked" (0).
  if (check != -1) check = ::IsDlgButtonChecked(d, kCheck) == BST_CHECKED ? 1 : 0;
  EndDialog(IDOK);
}

CMarkerNumberName::CMarkerNumberName(int titleStringId, CWnd* parent)
    : CBeautyDialog(kMarkerNumberNameDialog, parent, BDF_PROGRAM_DEFAULT), titleId(titleStringId) {
  RegisterStandardControls();
  RegisterInputDialogTemplates();
}

BOOL CMarkerNumberName::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  SetTitle(d, titleId);
  ::ShowWindow(::GetDlgItem(d, kShift), SW_HIDE);
  ::ShowWindow(::GetDlgItem(d, kNumberCheck), check != -1 ? SW_SHOW : SW_HIDE);
  if (check != -1) ::CheckDlgButton(d, kNumberCheck, check ? BST_CHECKED : BST_UNCHECKED);
  char text[32];
  // Only the displayed number is clamped: 0 appears as 1 and 250000 as 100000. The member keeps
  // its value until OnOK.
  std::snprintf(text, sizeof text, "%.0f", static_cast<double>(std::clamp(number, kMarkerNumberMinimum, kMarkerNumberMaximum)));
  ::SetDlgItemText(d, kNumber, text);
  ::SetDlgItemText(d, kNumberName, name.c_str());
  ::SetFocus(::GetDlgItem(d, kNumberName));
  ::SendDlgItemMessage(d, kNumberName, EM_SETSEL, 0, -1);
  return FALSE;  // the focus is set
}

BOOL CMarkerNumberName::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (MarkerDialogButton(wParam, kNumberCheck, project, marker, &shiftTotal)) return TRUE;
  return CBeautyDialog::OnCommand(wParam, lParam);
}

void CMarkerNumberName::OnOK() {
  HWND d = GetSafeHwnd();
  // The number field's range: 1 .. 100,000, read here rather than at the
  // field's own commit (OK may come before the field lost the focus); text
  // that is no number keeps the number shown when the dialog opened.
  const std::string typed = ::GetDlgItemString(d, kNumber);
  char* end = nullptr;
  const double v = std::strtod(typed.c_str(), &end);
  // strtod also accepts words such as "inf" and "nan", so being parsed is not enough; isfinite
  // sends those to the fallback.
  if (end != typed.c_str() && std::isfinite(v)) {
    // Rounds half up and clamps while still a double, so the cast to int cannot overflow. "12.5"
    // becomes 13, "0" becomes 1 and "250000" becomes 100000.
    number = static_cast<int>(std::clamp(std::floor(v + 0.5), double(kMarkerNumberMinimum), double(kMarkerNumberMaximum)));
  } else {
    // Applies the same clamp as OnInitDialog, so the result equals the number that was first
    // shown.
    number = std::clamp(number, kMarkerNumberMinimum, kMarkerNumberMaximum);
  }
  name = ::GetDlgItemString(d, kNumberName);
  if (check != -1) check = ::IsDlgButtonChecked(d, kNumberCheck) == BST_CHECKED ? 1 : 0;
  EndDialog(IDOK);
}

// ---- one time -----------------------------------------------------------------------------------

CUniTimeInput::CUniTimeInput(ProjektInfo* project, int64_t at, const char* label, int labelStringId, CWnd* parent)
    : CBeautyDialog(kUniTimeInputDialog, parent, BDF_PROGRAM_DEFAULT),
      position(at),
      project_(project),
      label_(label != nullptr ? label : ""),
      labelId_(labelStringId) {
  RegisterStandardControls();
  RegisterInputDialogTemplates();
}

BOOL CUniTimeInput::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  // A label text wins over a label id; with neither, the label keeps the template's empty text.
  if (!label_.empty()) ::SetDlgItemText(d, kLabel, label_.c_str());
  else if (labelId_ != 0) ::SetDlgItemText(d, kLabel, ResString(labelId_).c_str());
  time_.SubclassDlgItem(kTime, this);
  // The edit is attached first, then gets its rate and unit, and the position last. A null project
  // is allowed here because Rate supplies a default.
  time_.Setup(Rate(project_));
  if (unit >= 12 && unit <= 16) time_.SetTimeUnit(SmpteEditUnit::kSmpte);
  time_.SetPosition(position);
  return TRUE;
}

void CUniTimeInput::OnOK() {
  // The only place where the class changes position, so after a cancel it still holds the value
  // given to the constructor.
  position = time_.GetPosition();
  EndDialog(IDOK);
}

// ---- marker list input ---------------------------------------------------------------------------

std::string& MarkerListPrefix() {
  // One string for the whole program, empty at first. Callers write through the reference and cut
  // to 63 themselves before storing.
  static std::string prefix;
  return prefix;
}

CMarkerListInput::CMarkerListInput(ProjektInfo* project, int64_t displayOffset, HWND notify, CWnd* parent)
    : CBeautyDialog(kMarkerListInputDialog, parent, BDF_PROGRAM_DEFAULT),
      project_(project),
      offset_(displayOffset),
      notify_(notify) {
  RegisterStandardControls();
  RegisterInputDialogTemplates();
}

// Prepares the fields once, then leaves number, name, pending marker and focus to NextEntry, which
// also serves every later entry.
BOOL CMarkerListInput::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  time_.SubclassDlgItem(kTime, this);
  time_.Setup(Rate(project_));
  ::SendDlgItemMessage(d, kNumberName, EM_LIMITTEXT, kMarkerListNameLimit, 0);
  ::SendDlgItemMessage(d, kPrefix, EM_LIMITTEXT, 63, 0);
  // Setting the prefix text sends EN_CHANGE. Without the flag, OnCommand would answer it by
  // building a name while the number field is still empty.
  filling_ = true;
  ::CheckDlgButton(d, kAutoName, BST_CHECKED);
  ::SetDlgItemText(d, kPrefix, MarkerListPrefix().c_str());
  filling_ = false;
  NextEntry();
  // NextEntry has already put the focus in the time field, so the dialog manager must not move it.
  return FALSE;
}

// Rebuilds the name from prefix and number, and stores both as the state the next entry starts
// from. With the box unticked it returns at once, so a name typed by hand survives.
void CMarkerListInput::UpdateAutomaticName() {
  HWND d = GetSafeHwnd();
  if (::IsDlgButtonChecked(d, kAutoName) != BST_CHECKED) return;
  const std::string typed = ::GetDlgItemString(d, kNumber);
  // An emptied number field keeps the last number, as happens while the user replaces the digits.
  // Typing 41 stores 41, and the entry after the next commit gets 42.
  if (!typed.empty()) number_ = std::strtol(typed.c_str(), nullptr, 10);
  MarkerListPrefix() = Cut(::GetDlgItemString(d, kPrefix), 63);
  filling_ = true;
  ::SetDlgItemText(d, kNumberName, MarkerListAutoName(MarkerListPrefix(), number_).c_str());
  filling_ = false;
}

void CMarkerListInput::NextEntry() {
  HWND d = GetSafeHwnd();
  // number_ starts at 0 and is raised before it is shown, so the first entry is number 1.
  ++number_;
  filling_ = true;
  ::SetDlgItemText(d, kNumber, std::to_string(number_).c_str());
  // The flag is a plain bool, not a counter. It is dropped here because UpdateAutomaticName sets
  // and clears it itself.
  filling_ = false;
  UpdateAutomaticName();
  // The marker exists in the project from now on, before the user has confirmed anything. That is
  // why OnOK and OnCancel delete the one still pending.
  pending_ = SetMarker(project_, -1, false, false, -1, false);
  time_.SetPosition(0);
  ::SetFocus(time_.GetSafeHwnd());
  ::SendMessage(time_.GetSafeHwnd(), EM_SETSEL, 0, -1);
}

// Finishes the pending marker in place instead of creating a new one. Returns false without a
// project or pending marker, and also when the typed time had to be corrected.
bool CMarkerListInput::Commit() {
  if (pending_ == nullptr || project_ == nullptr) return false;
  // The field shows times with the display offset added: with an offset of 1000, a shown 5000
  // means project position 4000. The offset is added again when a corrected position is shown.
  int64_t position = time_.GetPosition() - offset_;
  // Takes the position by address, so the code below works with the value it leaves there.
  const bool inside = MarkerListPosition(project_, &position);
  if (!inside) {
    ::MessageBeep(0);
    ShowMessageText(kNumberLargerThanProject, 0x30);
  }
  MarkerListEntry* m = pending_;
  m->ml_Position = position;
  m->ml_End = position;
  SetMarkerName(m, Cut(::GetDlgItemString(GetSafeHwnd(), kNumberName), kMarkerListNameLimit).c_str());
  // The marker was in the list at its old position; it is inserted again so that the order matches
  // the new one.
  ListRemove(&m->node, &project_->pi_MarkerCount[0], kListIndexLists);
  InsertMarkerSorted(project_, m, 0);
  if (project_->pi_Kind == kProjektVirtual) ++project_->pi_ChangeCount;
  (void)RefreshProjectWindow(project_, 1);
  // SendMessage waits for the receiver, which therefore sees the marker already named and sorted
  // in, and before the next pending one exists.
  if (notify_ != nullptr) ::SendMessage(notify_, 1139, 0, reinterpret_cast<LPARAM>(m));
  if (!inside) {
    // pending_ and number_ stay as they are, so the next commit moves this same marker again
    // rather than adding a second.
    time_.SetPosition(position + offset_);
    ::SetFocus(time_.GetSafeHwnd());
    ::SendMessage(time_.GetSafeHwnd(), EM_SETSEL, 0, -1);
    return false;
  }
  lastCommitted_ = position;
  NextEntry();
  return true;
}

BOOL CMarkerListInput::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // Ignores the change messages caused by the dialog's own writes; only the user's edits rebuild
  // the name. The commit button below works regardless of the flag.
  if (!filling_) {
    if ((id == kPrefix || id == kNumber) && code == EN_CHANGE) {
      UpdateAutomaticName();
      return TRUE;
    }
    if (id == kAutoName && code == BN_CLICKED) {
      // Ticking the box replaces the name with the automatic one; unticking leaves the current
      // text for editing.
      UpdateAutomaticName();
      return TRUE;
    }
  }
  if (id == kCommitButton && code == BN_CLICKED) {
    (void)Commit();
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

void CMarkerListInput::OnOK() {
  // Enter in a field commits the entry; the dialog stays for the next.
  HWND focus = ::GetFocus();
  const int id = focus != nullptr ? ::GetDlgCtrlID(focus) : 0;
  // Enter arrives as IDOK while the focus is still in an edit, whereas clicking OK moves the focus
  // to the button. That difference decides between committing one entry and closing the dialog.
  if (id == kTime || id == kNumberName || id == kPrefix || id == kNumber) {
    (void)Commit();
    return;
  }
  (void)Commit();
  // Read here as well because UpdateAutomaticName does not store the prefix while the automatic
  // name is off.
  MarkerListPrefix() = Cut(::GetDlgItemString(GetSafeHwnd(), kPrefix), 63);
  // The entry set up after the last commit was never typed: it goes.
  if (pending_ != nullptr) {
    DeleteMarker(project_, pending_, 0);
    pending_ = nullptr;
    NotifyMarkersChanged(project_, nullptr, 2);
  }
  EndDialog(IDOK);
}

// Entries committed earlier remain in the project, and the change notice goes out even when
// nothing was pending. A prefix typed with the automatic name on also remains, as it was stored
// during typing.
void CMarkerListInput::OnCancel() {
  if (pending_ != nullptr) {
    DeleteMarker(project_, pending_, 0);
    pending_ = nullptr;
  }
  NotifyMarkersChanged(project_, nullptr, 2);
  EndDialog(IDCANCEL);
}

BOOL RunMarkerListInput(ProjektInfo* project, int64_t displayOffset, HWND notify) {
  // Checked before the dialog is built, since its entries are markers of this project. A null
  // notify is fine: Commit then skips the message.
  if (project == nullptr) return FALSE;
  CMarkerListInput dialog(project, displayOffset, notify, nullptr);
  return dialog.DoModal() == IDOK ? TRUE : FALSE;
}

}  // namespace rx
