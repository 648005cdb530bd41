/*
 * Edits three program settings and writes a changed one to memory and ini through StoreFactor.
 * SetAutoPauseLength asks with the four-unit CSetPause dialog by way of RunSetPause, the other two
 * commands with a single time input by way of RunTimeInput. Each command returns 1 only when the
 * accepted value differs from the stored one, so Cancel and an unchanged value touch neither copy.
 * RunSetPause registers controls and template before it constructs the dialog.
 */
#include "shell/objecteditor/pause_dialogs.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/failure.h"
#include "engine/core/runtime.h"
#include "engine/edit/length_limits.h"
#include "engine/services/settings_flags.h"
#include "engine/services/strings.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/template_builder.h"
#include "platform/ui/win/app.h"
#include "shell/editdialogs/input_dialogs.h"
#include "shell/frame/window_placement.h"
#include "shell/settings/program_settings.h"

namespace rx {

namespace {

constexpr std::initializer_list<TimeFieldGroup::Field> kPauseFields = {{kPauseSamples, TimeUnitField::kSamples},
                                                                       {kPauseMs, TimeUnitField::kMilliseconds},
                                                                       {kPauseHms, TimeUnitField::kHms},
                                                                       {kPauseBars, TimeUnitField::kBarsBeats}};
constexpr const char* kPauseCaption = "Set length of pause...";
constexpr int kStartPauseWarningId = 5009;
constexpr const char* kStartPauseWarning =
    "Attention!  Changes on this option are not compatible to the CD Audio Standard.\nThe standard setting of 2 "
    "sec is recommended.";
constexpr const char* kStartPauseLabel = "Sets the Offset for the first CD-Track";
constexpr int kEdgeOffsetCaptionId = 1027;
constexpr const char* kEdgeOffsetLabel = "Time a track marker is set before an object edge:";
// The h:m:s unit of the time input.
constexpr int kUnitHms = 7;

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame(kPauseCaption, 252, 70);
  Group(t, kPauseFrame, "Length of pause", 4, 4, 244, 40);
  AddTimeFieldRow(t, kPauseFields, 1330, 8, 14);
  OkCancel(t, 50);
  Register(kSetPauseDialog, std::move(t));
}

// A setting of the program block, in effect at once: the CD code reads
// these keys from the ini while the program runs.
void StoreFactor(int32_t& member, const char* key, int32_t value) {
  // The member and the ini key change together: the dialogs start from the member, so a value put
  // into the ini alone would not show up in them.
  member = value;
  WriteProgramIniInt("Factors", key, value);
}

// Saturates instead of wrapping: -5 becomes 0 and 3000000000 becomes 2147483647.
int32_t To32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

// captionText is kept as a bare pointer and read in OnInitDialog, so it has to stay valid until
// the dialog is up. The options only set the limits of the fields: without kPauseAllowNegative the
// lowest length is 0, and kPauseStoredIn32Bits makes 2147483647 the highest.
CSetPause::CSetPause(ProjektInfo* project, int64_t length, int captionId, const char* captionText, uint32_t options,
                     CWnd* parent)
    : CBeautyDialog(kSetPauseDialog, parent, BDF_PROGRAM_DEFAULT),
      length_(project, kPauseFields, true, (options & kPauseAllowNegative) != 0 ? -kMaxVirtualLength : 0,
              (options & kPauseStoredIn32Bits) != 0 ? std::numeric_limits<int32_t>::max() : kMaxVirtualLength),
      captionId_(captionId),
      captionText_(captionText) {
  length_.SetValue(length);
}

BOOL CSetPause::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  // With id 0 the caption and frame title of the template stay, and captionText_ is not read.
  if (captionId_ != 0) {
    const std::string caption = ResString(captionId_, captionText_);
    SetWindowText(caption.c_str());
    ::SetDlgItemText(d, kPauseFrame, caption.c_str());
  }
  length_.Init(d);
  (void)CenterWindowOnScreen(this);
  return TRUE;
}

BOOL CSetPause::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (length_.Has(id)) {
    (void)length_.OnCommand(GetSafeHwnd(), id, HIWORD(wParam));
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

// Enter can arrive while a field still holds typing that was not read, so that field is taken
// before the dialog closes and Length() is asked.
void CSetPause::OnOK() {
  (void)length_.TakePending(GetSafeHwnd());
  EndDialog(IDOK);
}

int64_t RunSetPause(ProjektInfo* project, int64_t length, int captionId, const char* captionText, uint32_t options,
                    bool* cancelled) {
  RegisterStandardControls();
  RegisterTemplate();
  CSetPause dialog(project, length, captionId, captionText, options, AfxGetMainWnd());
  INT_PTR result = IDCANCEL;
  {
    ModalGuard guard(-1);
    result = dialog.DoModal();
  }
  // Cancel hands back the incoming length, which looks the same as OK on an unchanged one; this
  // flag is what tells them apart.
  if (cancelled != nullptr) *cancelled = result != IDOK;
  return result == IDOK ? dialog.Length() : length;
}

int SetAutoPauseLength(ProjektInfo* project) {
  ProgramSettings& s = Settings();
  bool cancelled = true;
  const int32_t length = To32(RunSetPause(project, s.CDPauseInSamples, 0, nullptr, kPauseStoredIn32Bits, &cancelled));
  if (cancelled || length == s.CDPauseInSamples) return 0;
  StoreFactor(s.CDPauseInSamples, "CDPauseInSamples", length);
  return 1;
}

namespace {

// The time input under a caption; false for Cancel.
bool RunTimeInput(ProjektInfo* project, int64_t* value, const char* label, int labelId, int unit) {
  CUniTimeInput dialog(project, *value, label, labelId, AfxGetMainWnd());
  dialog.unit = unit;
  INT_PTR result = IDCANCEL;
  {
    ModalGuard guard(-1);
    result = dialog.DoModal();
  }
  // The position is read only after OK, so the caller's value stays untouched on Cancel.
  if (result != IDOK) return false;
  *value = dialog.position;
  return true;
}

}  // namespace

int SetStartPauseTime(ProjektInfo* project) {
  (void)ShowMessageText(ResString(kStartPauseWarningId, kStartPauseWarning).c_str(), mb::kOk | mb::kIconWarning);
  ProgramSettings& s = Settings();
  int64_t value = s.StartPauseSamples;
  const std::string label = ResString(kCmdSetStartPause, kStartPauseLabel);
  if (!RunTimeInput(project, &value, label.c_str(), 0, kUnitHms)) return 0;
  // The time input is given no limits, so the range is applied here: 50 s at 44.1 kHz, 2205000
  // samples, is stored as 1764000, and a negative entry as 0.
  const auto length = static_cast<int32_t>(std::clamp<int64_t>(value, 0, kMaxStartPause));
  // Compared after the clamp: a longer entry counts as no change when the maximum is already
  // stored.
  if (length == s.StartPauseSamples) return 0;
  StoreFactor(s.StartPauseSamples, "StartPauseSamples", length);
  return 1;
}

// Cancel returns the value as it came, even a negative one; only an accepted entry passes through
// To32.
int32_t EditTimeValue(ProjektInfo* project, int32_t value, int captionId) {
  int64_t v = value;
  const std::string label = ResString(captionId, captionId == kEdgeOffsetCaptionId ? kEdgeOffsetLabel : nullptr);
  if (!RunTimeInput(project, &v, label.c_str(), 0, -1)) return value;
  return To32(v);
}

int SetTrackMarkerEdgeOffset(ProjektInfo* project) {
  ProgramSettings& s = Settings();
  // Cancel gives back the old value, so the one comparison below covers both Cancel and an
  // unchanged entry.
  const int32_t value = EditTimeValue(project, s.CDAutoTimeOffset, kEdgeOffsetCaptionId);
  if (value == s.CDAutoTimeOffset) return 0;
  StoreFactor(s.CDAutoTimeOffset, "CDAutoTimeOffset", value);
  return 1;
}

}  // namespace rx
