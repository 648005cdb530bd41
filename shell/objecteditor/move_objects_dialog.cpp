/*
 * Asks for a position and moves the selected objects by the distance from the first one's sync
 * point to it. The command checks that objects can move, opens the dialog on that point, then
 * turns the result into a relative step for the step engine. The dialog itself changes nothing in
 * the project; it only hands messages to the time field group, which holds the value.
 */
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

namespace rx {

namespace {

enum : int { kSamplesField = 205, kMsField = 206, kSmpteField = 207, kBarsField = 689 };
// The template and the field group are built from this one list, so the ids created are the ids
// the group answers to.
constexpr std::initializer_list<TimeFieldGroup::Field> kFields = {{kSamplesField, TimeUnitField::kSamples},
                                                                  {kMsField, TimeUnitField::kMilliseconds},
                                                                  {kSmpteField, TimeUnitField::kTimeCode},
                                                                  {kBarsField, TimeUnitField::kBarsBeats}};

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Shift objects to...", 250, 62);
  AddTimeFieldRow(t, kFields, 1300, 6, 6);
  OkCancel(t, 42);
  Register(kMoveObjectDialog, std::move(t));
}

// Where the object's sync point lies inside it.
int64_t AnchorOffset(const PlayListEntry* o) { return std::max<int32_t>(0, o->ple_Hotspot); }

}  // namespace

CMoveObject::CMoveObject(ProjektInfo* project, int64_t position, CWnd* parent)
    : CBeautyDialog(kMoveObjectDialog, parent, BDF_PROGRAM_DEFAULT),
      // The position never leaves the project.
      position_(project, kFields, false, 0, project != nullptr ? std::max<int64_t>(0, project->pi_Length) : 0) {
  // The value is set before any window exists; the group gets the window later, in OnInitDialog.
  position_.SetValue(position);
}

BOOL CMoveObject::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  position_.Init(GetSafeHwnd());
  return TRUE;
}

BOOL CMoveObject::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // Messages of the group's own fields end here; all others, OK and Cancel among them, go to the
  // base class.
  if (position_.Has(id)) {
    (void)position_.OnCommand(GetSafeHwnd(), id, HIWORD(wParam));
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

void CMoveObject::OnOK() {
  // Enter in a changed field takes that field first.
  (void)position_.TakePending(GetSafeHwnd());
  EndDialog(IDOK);
}

int MoveObjectsTo(ProjektInfo* p) {
  if (p == nullptr || !AreObjectsMovable(p)) return 0;
  PlayListEntry* o = FindSelectedTrackObject(p, nullptr, 0);
  if (o == nullptr) return 0;
  const int64_t start = o->ple_StartZeit, anchor = AnchorOffset(o);
  RegisterStandardControls();
  RegisterTemplate();
  // The inner maximum keeps the upper bound from falling below 0, which std::clamp requires.
  CMoveObject dialog(p, std::clamp<int64_t>(start + anchor, 0, std::max<int64_t>(0, p->pi_Length)), AfxGetMainWnd());
  INT_PTR result = IDCANCEL;
  {
    ModalGuard guard(-1);
    result = dialog.DoModal();
  }
  if (result != IDOK) return 0;
  // Start 10000 with anchor 500 opens the dialog at 10500; typing 12500 gives a step of 2000,
  // which is applied to the selection and not just to this object.
  const int64_t step = dialog.Position() - anchor - start;
  // An unchanged position ends here, before the step engine is called.
  if (step == 0) return 0;
  return MoveObjectsByStep(p, static_cast<int>(kCmdMoveObjectsTo), step) != 0 ? 1 : 0;
}

}  // namespace rx
