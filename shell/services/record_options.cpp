/*
 * Builds and runs three modal dialogs around recording: option boxes kept in settings words, the
 * CD burn settings, and the question whether a finished recording stays. Their templates are made
 * in code and have to be registered before DoModal, which OpenExtendedRecordOptions and the other
 * two constructors see to. OnInitDialog turns stored state into controls, OnCommand follows the
 * user, and OnOK writes back. The burn dialog leaves its result in public members; CKeepTrack
 * passes a corrected record start on to the project as soon as a field is left, and
 * AskKeepRecording repeats that dialog until the answer is keep or delete.
 */
#include "shell/services/record_options.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/services/strings.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/ddx.h"
#include "platform/ui/dlg/resources.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_units.h"
#include "engine/services/settings_flags.h"
#include "engine/core/time_texts.h"
#include "platform/ui/dlg/template_builder.h"

namespace rx {
namespace {

using ui::dlg::DialogTemplate;

constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
// The AUTO styles let the buttons switch themselves, so OnCommand need not toggle them. A radio
// button clears the others up to the next control with WS_GROUP, which is why the first one of a
// group adds that style and the tab stop.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;

// A box of the extended options: the settings word, its bit, and whether
// the box is checked while the bit is clear.
struct OptionBox {
  int id;
  int word;
  uint32_t bit;
  bool inverted;
  const char* text;
};
// One row serves three places: the template creates its box, OnInitDialog loads it and OnOK stores
// it. A new row therefore needs no further code, only room in the dialog.
constexpr OptionBox kOptionBoxes[] = {
    {3991, 4, 0x10000000, false, "Record file names always carry the take number"},
    {3992, 5, 0x10000000, false, "Play cursor to the end of the recording"},
    {3993, 5, 0x80000000, false, "Record button stops a running recording"},
    {3994, 8, 0x8000, true, "Show the record status window"},
    {4123, 5, 0x20000, true, "Ask before arming tracks"},
    {4124, 5, 0x40000, true, "Trim silence at the end of a take"},
    {4125, 7, 0x4, true, "Ask after a recording whether to keep it"},
    {4740, 7, 0x4000000, false, "New take markers at every start"},
    {4131, 7, 0x80000, false, ""},
    {4128, 7, 0x100000, false, ""},
    {4126, 7, 0x200000, false, ""},
    {4127, 7, 0x400000, false, "Take numbers with three digits"},
    {4130, 7, 0x800000, false, ""},
};
// These boxes are hidden but still loaded and stored like the rest, so their bits come out of OK
// unchanged. They are the last five rows of the table, so hiding them leaves no gap between the
// visible ones.
constexpr int kHiddenBoxes[] = {4131, 4128, 4126, 4127, 4130};

DialogTemplate ExtendedOptionsTemplate() {
  DialogTemplate t = dlgt::Frame("Extended recording options", 260, 200);
  short y = 8;
  // Thirteen rows from y 8 in steps of 12 put the last box at 152, ending at 162, clear of the
  // buttons at 180. More than one further row would run into them.
  for (const OptionBox& b : kOptionBoxes) {
    t.items.push_back({"Button", b.id, b.text, 10, y, 240, 10, kCheck});
    y = static_cast<short>(y + 12);
  }
  t.items.push_back({"Button", 4129, "Quality...", 10, 180, 60, 14, kPush});
  t.items.push_back({"Button", IDOK, "OK", 140, 180, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  t.items.push_back({"Button", IDCANCEL, "Cancel", 200, 180, 50, 14, kPush});
  return t;
}

DialogTemplate BurnSettingsTemplate() {
  DialogTemplate t = dlgt::Frame("CDR burn settings", 240, 150);
  t.items.push_back({"Button", 4019, "1X", 10, 10, 40, 10, kRadio | WS_GROUP | WS_TABSTOP});
  t.items.push_back({"Button", 4020, "2X", 55, 10, 40, 10, kRadio});
  t.items.push_back({"Button", 4021, "4X", 100, 10, 40, 10, kRadio});
  t.items.push_back({"Button", 4022, "&Max:", 145, 10, 40, 10, kRadio});
  t.items.push_back({"Static", 963, "Speed", 10, 26, 40, 8, SS_LEFT | WS_VISIBLE});
  t.items.push_back({"ComboBox", 962, "", 145, 24, 60, 80, CBS_DROPDOWNLIST | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL});
  t.items.push_back({"Static", 1044, "Copies:", 10, 46, 40, 8, SS_LEFT | WS_VISIBLE});
  // WS_GROUP on this field ends the radio group begun at 4019. Without it the group would run on
  // into the controls below.
  t.items.push_back({"Edit", 1043, "1", 55, 44, 40, 12, ES_AUTOHSCROLL | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_GROUP});
  t.items.push_back({"Button", 4023, "Simulation", 10, 64, 100, 10, kCheck | WS_GROUP});
  t.items.push_back({"Button", 4030, "Leave the session open (CD Extra)", 10, 76, 200, 10, kCheck});
  t.items.push_back({"Button", 1036, "CD-Text", 10, 88, 60, 10, kCheck});
  t.items.push_back({"Button", 632, "CD-Text...", 80, 86, 60, 14, kPush});
  t.items.push_back({"Button", 4242, "Test and compare CD after burning", 10, 104, 200, 10, kCheck});
  t.items.push_back({"Button", IDOK, "Burn", 120, 128, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP | WS_GROUP});
  t.items.push_back({"Button", IDCANCEL, "Cancel", 180, 128, 50, 14, kPush});
  return t;
}

DialogTemplate KeepRecordingTemplate() {
  DialogTemplate t = dlgt::Frame("Recording finished", 260, 150);
  t.items.push_back({"Static", 288, "", 10, 8, 240, 20, SS_LEFT | WS_VISIBLE});
  t.items.push_back({"Static", 2050, "Record start:", 10, 34, 80, 8, SS_LEFT | WS_VISIBLE});
  const std::pair<int, const char*> fields[] = {{205, "Samples"}, {206, "Milliseconds"}, {207, "SMPTE"}, {689, "Bars"}};
  short y = 46;
  for (const auto& [id, label] : fields) {
    // The label gets the field's id plus 10000 (205 gives 10205), so that GetDlgItem with the
    // plain id finds the edit field and not its label.
    t.items.push_back({"Static", id + 10000, label, 10, static_cast<short>(y + 2), 60, 8, SS_LEFT | WS_VISIBLE});
    t.items.push_back({"Edit", id, "", 75, y, 100, 12, ES_AUTOHSCROLL | WS_VISIBLE | WS_TABSTOP | WS_BORDER});
    y = static_cast<short>(y + 16);
  }
  t.items.push_back({"Button", 590, "Do not show this dialog again", 10, 112, 200, 10, kCheck});
  // These four have no size; OnInitDialog shows or hides them by extraButtons_, but they take up
  // no room in either case.
  t.items.push_back({"Button", 201, "Keep as new take", 0, 0, 0, 0, kRadio});
  t.items.push_back({"Button", 1379, "", 0, 0, 0, 0, kRadio});
  t.items.push_back({"Button", 1380, "", 0, 0, 0, 0, kRadio});
  t.items.push_back({"Button", 3, "", 0, 0, 0, 0, kPush});
  t.items.push_back({"Button", IDOK, "Keep", 140, 128, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  t.items.push_back({"Button", IDCANCEL, "Delete", 200, 128, 50, 14, kPush});
  return t;
}

bool Checked(HWND d, int id) { return ::IsDlgButtonChecked(d, id) == BST_CHECKED; }
void Check(HWND d, int id, bool on) { ::CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND d, int id, bool on) {
  if (HWND c = ::GetDlgItem(d, id)) ::EnableWindow(c, on ? TRUE : FALSE);
}
void Show(HWND d, int id, bool on) {
  if (HWND c = ::GetDlgItem(d, id)) ::ShowWindow(c, on ? SW_SHOW : SW_HIDE);
}

// Bit n stands for speed n + 1: a mask of 0xB allows 1, 2 and 4, and a test for 4 looks at bit 3.
// The range check comes first because a shift by a negative count or by 64 and more is undefined.
bool HasSpeed(uint64_t mask, int speed) { return speed >= 1 && speed <= 64 && (mask >> (speed - 1) & 1) != 0; }

}  // namespace

// May be called before every dialog: the templates are added to the program module once, even when
// several callers come at the same time.
void RegisterRecordOptionTemplates() {
  RegisterStandardControls();
  static std::once_flag once;
  std::call_once(once, [] {
    ui::dlg::ResourceModule& m = ui::dlg::ProgramModule();
    m.AddDialog(kExtendedRecordOptionsDialog, ExtendedOptionsTemplate());
    m.AddDialog(kBurnSettingsDialog, BurnSettingsTemplate());
    m.AddDialog(kKeepRecordingDialog, KeepRecordingTemplate());
  });
}

// ---- extended options ----------------------------------------------------------------------

CExtendedRecordOptions::CExtendedRecordOptions(CWnd* parent)
    : CBeautyDialog(kExtendedRecordOptionsDialog, parent) {}

BOOL CExtendedRecordOptions::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  // The comparison flips the inverted boxes. 3994 is inverted: with its bit clear, false != true
  // checks the box; with the bit set it stays unchecked.
  for (const OptionBox& b : kOptionBoxes) Check(d, b.id, SettingsFlag(b.word, b.bit) != b.inverted);
  for (int id : kHiddenBoxes) Show(d, id, false);
  return TRUE;
}

void CExtendedRecordOptions::OnOK() {
  HWND d = GetSafeHwnd();
  // The same comparison backwards: an unchecked inverted box sets its bit. Settings are written
  // here alone, so Cancel leaves them as they were.
  for (const OptionBox& b : kOptionBoxes) SetSettingsFlagBits(b.word, b.bit, Checked(d, b.id) != b.inverted);
  CBeautyDialog::OnOK();
}

INT_PTR OpenExtendedRecordOptions() {
  RegisterRecordOptionTemplates();
  CExtendedRecordOptions dlg(nullptr);
  return dlg.DoModal();
}

// ---- burn settings -------------------------------------------------------------------------

CRecOpt::CRecOpt(CWnd* parent, uint64_t allowedSpeedMask, const CdWriterDevice* writer, bool sessions,
                 ProjektInfo* project, const CdBurnJob& job)
    : CBeautyDialog(kBurnSettingsDialog, parent),
      prepareSessions(sessions ? 1 : 0),
      allowed_(allowedSpeedMask),
      writer_(writer),
      project_(project),
      job_(job) {
  RegisterRecordOptionTemplates();
}

// Runs in both directions: UpdateData(FALSE) fills the controls, UpdateData(TRUE) reads them. The
// range check has to follow the DDX_Text of the same field, as a failure puts the focus back
// there. The speed is not exchanged here; OnCommand and OnOK keep it.
void CRecOpt::DoDataExchange(CDataExchange* dx) {
  CBeautyDialog::DoDataExchange(dx);
  DDX_Text(dx, 1043, copies);
  DDV_MinMaxInt(dx, copies, 1, 100);
  DDX_Check(dx, 4023, simulation);
  DDX_Check(dx, 4030, prepareSessions);
}

BOOL CRecOpt::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  // Without a writer, or without its data, nothing can be burned: only Cancel is left, and speed
  // and mask stay 0. FALSE tells the dialog manager that the focus has been set already.
  if (writer_ == nullptr || !writer_->hasInfo) {
    Enable(d, IDOK, false);
    ::SetFocus(::GetDlgItem(d, IDCANCEL));
    return FALSE;
  }
  const CdDriveInfo& info = writer_->info;
  simulation = info.simulation ? 1 : 0;
  mask_ = allowed_ & info.speedMask;
  // With the profile value at 0, its default, a mask reported by the device replaces the combined
  // one completely. Any other value keeps the combination of the caller's and the drive's masks.
  if (ReadProgramIniInt("Setup", "OldCDBurnSpeed", 0) == 0 &&
      writer_->deviceSpeedMask != 0) {
    mask_ = writer_->deviceSpeedMask;
  }
  // A drive that does not report speeds ends with an empty mask, whichever mask was chosen above.
  if ((info.flags & 0x2) == 0) mask_ = 0;
  // A CD plays 75 frames a second, so a rate of 300 gives speed 4. The preset goes no higher than
  // 8 even on faster drives; higher speeds have to be picked from the list.
  speed = std::min(info.maxWriteRate / 75, 8);
  highestSpeed = 0;
  // The topmost set bit gives the highest speed: for 0x8B that is bit 7, so 8. An empty mask
  // leaves 0.
  for (int bit = 63; bit >= 0; --bit) {
    if (mask_ >> bit & 1) {
      highestSpeed = bit + 1;
      break;
    }
  }
  if (!HasSpeed(mask_, speed)) speed = std::min(highestSpeed, 8);
  // A job not written on the fly ignores the load and starts at the highest speed up to 8.
  if (job_.burnMode != 0) {
    speed = std::min(highestSpeed, 8);
  } else {
    // Writing on the fly: the playback load decides how fast the CD may go.
    const int load = job_.loadPercent;
    // An unknown load (negative) or one above 45 percent gives 1X, 21 to 45 at most 2X, 16 to 20
    // at most 4X; up to 15 the speed stays. The largest limit has to be tested first, as the later
    // tests would also match it.
    if (load < 0 || load > 45) speed = 1;
    else if (load > 20) speed = std::min(speed, 2);
    else if (load > 15) speed = std::min(speed, 4);
  }
  // The three tests build on each other and need this order: each moves a speed that is not
  // allowed to the next button, where it is tested again. With only 4X allowed (mask 0x8), speed 1
  // becomes 2, then 4, and stays there.
  if (!(mask_ & 0x1)) {
    Enable(d, 4019, false);
    if (speed == 1) speed = 2;
  }
  if (!(mask_ & 0x2)) {
    Enable(d, 4020, false);
    if (speed == 2) speed = 4;
  }
  if (!(mask_ & 0x8)) {
    Enable(d, 4021, false);
    if (speed == 4) speed = (mask_ & 0x1) ? 1 : (mask_ & 0x2) ? 2 : 8;
  }
  HWND list = ::GetDlgItem(d, 962);
  if (highestSpeed > 4) {
    ::SendMessage(list, CB_RESETCONTENT, 0, 0);
    int selected = -1;
    // The radio buttons cover 1, 2 and 4, so the list holds the speeds from 5 up, fastest first.
    // Each entry carries its speed as item data, from which ListSpeed reads it without parsing the
    // text.
    for (int bit = 63; bit >= 4; --bit) {
      if (!(mask_ >> bit & 1)) continue;
      char text[16];
      std::snprintf(text, sizeof text, "%d x", bit + 1);
      const auto item = static_cast<int>(::SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
      ::SendMessage(list, CB_SETITEMDATA, static_cast<WPARAM>(item), bit + 1);
      if (bit + 1 == speed) selected = item;
    }
    const int count = static_cast<int>(::SendMessage(list, CB_GETCOUNT, 0, 0));
    // A speed from the radio buttons has no entry here. The list then stands on its slowest entry
    // for a load above 6 percent, else on the fastest; speed itself does not change.
    if (selected < 0) selected = job_.loadPercent > 6 ? count - 1 : 0;
    ::SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    if (mask_ == 0) Enable(d, 4022, false);
  } else {
    // With nothing above 4X the list would be empty, so it goes together with its button and
    // label.
    Show(d, 4022, false);
    Show(d, 963, false);
    Show(d, 962, false);
  }
  // Has to come after simulation was taken from the drive, as this call carries the members into
  // the controls.
  UpdateData(FALSE);
  Enable(d, 1043, true);
  ShowSpeed();
  ::SetFocus(::GetDlgItem(d, IDOK));
  const bool textDrive = (info.flags & 0x40) != 0;
  // The project's flag is set before the box is read from it, so with a project and a capable
  // drive the box starts checked. OnOK clears the flag again when the user has unchecked it.
  if (textDrive && project_) project_->pi_Flags |= kPiCdText;
  Enable(d, 1036, textDrive);
  Check(d, 1036, textDrive && project_ && (project_->pi_Flags & kPiCdText));
  Check(d, 4242, SettingsFlag(6, 0x8000));
  Enable(d, 4242, simulation == 0);
  return FALSE;
}

// Any speed other than 1, 2 or 4 belongs to the list button: 8 checks 4022. All four are set one
// by one because CheckDlgButton does not clear the rest of a group.
void CRecOpt::ShowSpeed() {
  HWND d = GetSafeHwnd();
  const int id = speed == 1 ? 4019 : speed == 2 ? 4020 : speed == 4 ? 4021 : 4022;
  for (int r : {4019, 4020, 4021, 4022}) Check(d, r, r == id);
}

int CRecOpt::ListSpeed() const {
  HWND list = ::GetDlgItem(GetSafeHwnd(), 962);
  const auto sel = ::SendMessage(list, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 when nothing is selected or the list was never filled; the highest
  // allowed speed stands in then.
  if (sel < 0) return highestSpeed;
  return static_cast<int>(::SendMessage(list, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

void CRecOpt::WarnBurnSpeed() {
  if (SettingsFlag(4, 0x800)) return;
  const int load = job_.loadPercent;
  // A load above 45 recommends 1X, 21 to 45 gives 2X, anything lower 4X. The text from the
  // resources has to keep exactly one %d for this number.
  const int recommended = load > 45 ? 1 : load > 20 ? 2 : 4;
  char text[512];
  std::snprintf(text, sizeof text,
                LoadResString(1201,
                              "Warning !\nCD burning might fail with your speed choice.\n\nIt's recommended to use "
                              "%dX burning speed."),
                recommended);
  int showAgain = 1;
  const int ok = TwoReqText(text, 1067, 21247, &showAgain, 0);
  // The wish not to be asked again is stored whatever the answer was. Only answer 1 takes the
  // recommended speed; otherwise the user's choice stands.
  if (showAgain == 0) SetSettingsFlagBits(4, 0x800, true);
  if (ok == 1) {
    speed = recommended;
    ShowSpeed();
  }
}

BOOL CRecOpt::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  HWND d = GetSafeHwnd();
  const int load = job_.loadPercent;
  switch (id) {
    case 4019:
      speed = 1;
      return TRUE;
    case 4020:
      speed = 2;
      if (load >= 45) WarnBurnSpeed();
      return TRUE;
    case 4021:
      speed = 4;
      // The faster the choice, the lower the load that brings the warning. At a load of 30, 4X is
      // set first and the warning then offers 2X, while a click on 2X passes without a word.
      if (load >= 20) WarnBurnSpeed();
      return TRUE;
    case 4022:
      speed = ListSpeed();
      if (load >= 15) WarnBurnSpeed();
      return TRUE;
    case 962:
      if (code == CBN_SELCHANGE) speed = ListSpeed();
      break;
    case 4023:
      // A simulation leaves no disc to compare, so the compare box is cleared and locked.
      // Switching back reads the stored setting again, which the clearing did not touch.
      if (Checked(d, 4023)) {
        Enable(d, 4242, false);
        Check(d, 4242, false);
      } else {
        Enable(d, 4242, true);
        Check(d, 4242, SettingsFlag(6, 0x8000));
      }
      return TRUE;
    default:
      break;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

void CRecOpt::OnOK() {
  // UpdateData fails for a number of copies outside 1 to 100; the dialog then stays open and
  // nothing has been stored.
  if (writer_ == nullptr || !UpdateData(TRUE)) return;
  HWND d = GetSafeHwnd();
  if (Checked(d, 4022)) speed = ListSpeed();
  if (project_) {
    if (Checked(d, 1036)) project_->pi_Flags |= kPiCdText;
    else project_->pi_Flags &= ~kPiCdText;
  }
  // During a simulation the compare box is forced off. Storing it then would overwrite the user's
  // setting with a value the user did not choose.
  if (!simulation) SetSettingsFlagBits(6, 0x8000, Checked(d, 4242));
  CBeautyDialog::OnOK();
}

// ---- recording finished ------------------------------------------------------------------------

namespace {

int ProjectRate(const ProjektInfo* p) { return p && p->pi_Rate > 0 ? p->pi_Rate : 44100; }

}  // namespace

CKeepTrack::CKeepTrack(ProjektInfo* project, int64_t startPosition, bool extraButtons)
    : CBeautyDialog(kKeepRecordingDialog, nullptr), position(startPosition), project_(project), extraButtons_(extraButtons) {
  RegisterRecordOptionTemplates();
}

BOOL CKeepTrack::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  // Every unit that used its inputs counts its dropped buffers.
  const bool all = RecordState().RecordProject != nullptr;
  errors_ = 0;
  // Without a record project only the first unit is looked at. Errors still pending are added to
  // those already numbered, so that late ones are not lost from the count.
  for (int u = 0; u < (all ? kRecordUnitCount : 1); ++u) {
    const RecordUnit& unit = RecordUnits()[u];
    if (unit.targets[0].used || unit.targets[1].used) errors_ += unit.errorMarkerNumber + unit.errorMarkersPending.load();
  }
  const RecordStateBlock& rs = RecordState();
  char text[256] = {};
  // One line has to do, so the order is a ranking: abort or overload hides record errors, and
  // these hide a full disk. Fixed texts go through "%s", so a percent sign in a resource is
  // printed as it is.
  if (rs.RecordAbortRequest.load() || rs.RecordOverload.load()) {
    std::snprintf(text, sizeof text, "%s", LoadResString(385, "The computer was overloaded during the recording."));
  } else if (errors_ > 0) {
    std::snprintf(text, sizeof text, LoadResString(1122, "%d Record Errors occurred. \nContinue ?"), errors_);
  } else if (rs.RecordDiskFull.load()) {
    std::snprintf(text, sizeof text, "%s", LoadResString(1189, "Disk full !"));
  }
  message_ = text;
  redText_ = !message_.empty();
  ::SetDlgItemText(d, 288, text);
  for (int id : {201, 1379, 1380, 3}) Show(d, id, extraButtons_);
  ShowRecordPosition(position, false);
  return TRUE;
}

// Writes one sample position into all four fields; at 44100, 88200 samples show as 2000 ms. With
// apply it also counts as the user's correction: for an arrangement the record unit's start moves
// and the range becomes a cursor there.
void CKeepTrack::ShowRecordPosition(int64_t value, bool apply) {
  HWND d = GetSafeHwnd();
  const int rate = ProjectRate(project_);
  ::SetDlgItemText(d, 205, std::to_string(value).c_str());
  ::SetDlgItemText(d, 206, std::to_string(SamplesToMsAtRate(rate, value)).c_str());
  ::SetDlgItemText(d, 207, FormatSmpte(rate, value).c_str());
  ::SetDlgItemText(d, 689, FormatBarsBeats(project_, value, false).c_str());
  if (apply) {
    positionEdited = true;
    position = value;
    if (project_ && project_->pi_Kind == kProjektVirtual) {
      if (RecordUnit* unit = GetRecordUnitForProjekt(project_)) unit->recordStart = value;
      project_->pi_RangeInfo.ri_Left = project_->pi_RangeInfo.ri_Right = value;
    }
  }
  // Filling the fields above raised EN_CHANGE and so set this flag. Cleared last, it again stands
  // for typing by the user only.
  textChanged_ = false;
}

BOOL CKeepTrack::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  const bool positionField = id == 205 || id == 206 || id == 207 || id == 689;
  if (positionField && code == EN_CHANGE) {
    textChanged_ = true;
    return TRUE;
  }
  // A field is read back only after typing. Reading an untouched one could shift the position, as
  // milliseconds or SMPTE frames are coarser than samples.
  if (positionField && code == EN_KILLFOCUS && textChanged_) {
    const std::string text = GetDlgItemString(GetSafeHwnd(), id);
    const int rate = ProjectRate(project_);
    int64_t v = -1;
    if (id == 205) v = text.empty() ? -1 : std::strtoll(text.c_str(), nullptr, 10);
    else if (id == 206) v = text.empty() ? -1 : MsToSamplesAtRate(rate, std::strtoll(text.c_str(), nullptr, 10));
    else if (id == 207) v = ParseSmpte(rate, text);
    else v = ParseBarsBeats(project_, text, false);
    // Empty fields give -1 and are ignored, so the position keeps its last value.
    if (v >= 0) ShowRecordPosition(v, true);
    return TRUE;
  }
  if (id == 590 && code == BN_CLICKED) {
    // Stored at the click, so it holds even when the dialog ends with Delete.
    SetSettingsFlagBits(7, 0x4, Checked(GetSafeHwnd(), 590));
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

LRESULT CKeepTrack::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CTLCOLORSTATIC && redText_ && reinterpret_cast<HWND>(lParam) == ::GetDlgItem(GetSafeHwnd(), 288)) {
    // The base class answers first and supplies the brush; red is set afterwards so that nothing
    // it does to the text colour wins.
    const LRESULT r = CBeautyDialog::WindowProc(msg, wParam, lParam);
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 0, 0));
    return r;
  }
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

int AskKeepRecording(ProjektInfo* project, bool newTargetMade) {
  // Bit 0x4 of word 7 is the box "Do not show this dialog again" and, inverted, box 4125 of the
  // extended options. While it is set, recordings are kept without asking.
  if (!newTargetMade || SettingsFlag(7, 0x4)) return 1;
  RecordStateBlock& rs = RecordState();
  int64_t start = 0;
  if (project && project->pi_Kind == kProjektVirtual) {
    if (const RecordUnit* unit = GetRecordUnitForProjekt(project)) start = unit->recordStart;
  }
  CKeepTrack dialog(project, start, false);
  // While this is set, OK in the record status window does nothing. It is cleared on every way out
  // and during the question about deleting.
  rs.KeepTrackDialogOpen = 1;
  for (;;) {
    if (dialog.DoModal() == IDOK) {
      rs.KeepTrackDialogOpen = 0;
      if (dialog.positionEdited && project && project->pi_Kind == kProjektVirtual) {
        if (RecordUnit* unit = GetRecordUnitForProjekt(project)) unit->recordStart = dialog.position;
      }
      return 1;
    }
    rs.KeepTrackDialogOpen = 0;
    // With this bit set, Delete takes effect without a second question.
    if (SettingsFlag(3, 0x4)) return 0;
    int showAgain = 1;
    const int del = TwoReqText(LoadResString(1042, "Would you delete the recorded audio material ?"), 1041, 21368,
                               &showAgain, 0);
    if (showAgain == 0) SetSettingsFlagBits(3, 0x4, true);
    if (del == 1) return 0;
    // Any answer but 1 leads back to the dialog. The same object is used again, so a corrected
    // position is still shown.
    rs.KeepTrackDialogOpen = 1;
  }
}

}  // namespace rx
