#include "shell/objecteditor/move_objects_dialog.h"

#include <algorithm>
#include <string>

#include "engine/playback/object_positions.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/objecteditor/nudge_selection.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/core/runtime.h"
#include "engine/storage/storage_diskspace.h"
#include "engine/core/time_texts.h"

namespace rx {

namespace {

enum : int { kSamplesField = 205, kMsField = 206, kSmpteField = 207, kBarsField = 689 };
constexpr int kFields[] = {kSamplesField, kMsField, kSmpteField, kBarsField};
constexpr int kFieldTextLimit = 20;

bool IsField(int id) { return std::find(std::begin(kFields), std::end(kFields), id) != std::end(kFields); }

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Shift objects to...", 250, 62);
  const char* columns[] = {"Samples:", "Millisec.:", "SMPTE:", "Bars:"};
  for (int c = 0; c < 4; ++c) {
    Static(t, 1300 + c, columns[c], static_cast<short>(6 + c * 60), 6, 56);
    Edit(t, kFields[c], static_cast<short>(6 + c * 60), 18, 56);
  }
  OkCancel(t, 42);
  Register(kMoveObjectDialog, std::move(t));
}

// Where the object's sync point lies inside it.
int64_t AnchorOffset(const PlayListEntry* o) { return std::max<int32_t>(0, o->ple_Hotspot); }

}  // namespace

CMoveObject::CMoveObject(ProjektInfo* project, int64_t position, CWnd* parent)
    : CBeautyDialog(kMoveObjectDialog, parent, BDF_PROGRAM_DEFAULT), project_(project), position_(position) {}

void CMoveObject::ShowPosition() {
  HWND d = GetSafeHwnd();
  filling_ = true;
  ::SetDlgItemText(d, kSamplesField, FormatGroupedNumber64(position_).c_str());
  ::SetDlgItemText(d, kMsField, FormatSamplesAsMs(project_, position_).c_str());
  ::SetDlgItemText(d, kSmpteField, FormatTimeCode(project_, position_, false).c_str());
  ::SetDlgItemText(d, kBarsField, FormatBarsBeats(project_, position_, false).c_str());
  filling_ = false;
  changed_ = false;
}

void CMoveObject::ReadField(int id) {
  const std::string text = ::GetDlgItemString(GetSafeHwnd(), id);
  int64_t v = -1;
  switch (id) {
    case kSamplesField: v = ParseNumber64(text); break;
    case kMsField: v = ParseMsToSamples(project_, text); break;
    case kSmpteField: v = ParseSmpte(project_, text, false); break;
    default: v = ParseBarsBeats(project_, text, false); break;
  }
  // A text that is no value of its format leaves the position (a samples
  // text without a digit too: read as 0 it would send the objects to the
  // project's start); the position never leaves the project.
  const bool noDigits = text.find_first_of("0123456789") == std::string::npos;
  if (id == kSamplesField ? !noDigits : v != -1) position_ = std::clamp<int64_t>(v, 0, std::max<int64_t>(0, project_->pi_Length));
  ShowPosition();
}

BOOL CMoveObject::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  for (int id : kFields) ::SendDlgItemMessage(GetSafeHwnd(), id, EM_LIMITTEXT, kFieldTextLimit, 0);
  ShowPosition();
  return TRUE;
}

BOOL CMoveObject::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (IsField(id)) {
    if (code == EN_CHANGE && !filling_) {
      changed_ = true;
      changedField_ = id;
    }
    if (code == EN_KILLFOCUS && changed_) ReadField(id);
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

void CMoveObject::OnOK() {
  // Enter in a changed field takes that field first.
  if (changed_ && changedField_ != 0) ReadField(changedField_);
  EndDialog(IDOK);
}

int MoveObjectsTo(ProjektInfo* p) {
  if (p == nullptr || !AreObjectsMovable(p)) return 0;
  PlayListEntry* o = FindSelectedTrackObject(p, nullptr, 0);
  if (o == nullptr) return 0;
  const int64_t start = o->ple_StartZeit, anchor = AnchorOffset(o);
  RegisterStandardControls();
  RegisterTemplate();
  CMoveObject dialog(p, std::clamp<int64_t>(start + anchor, 0, std::max<int64_t>(0, p->pi_Length)), AfxGetMainWnd());
  INT_PTR result = IDCANCEL;
  {
    ModalGuard guard(-1);
    result = dialog.DoModal();
  }
  if (result != IDOK) return 0;
  const int64_t step = dialog.Position() - anchor - start;
  if (step == 0) return 0;
  return MoveObjectsByStep(p, static_cast<int>(kCmdMoveObjectsTo), step) != 0 ? 1 : 0;
}

}  // namespace rx
