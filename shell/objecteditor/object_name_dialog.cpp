/*
 * Puts a modal name dialog in front of a bulk edit of an arrangement. RenameSelectedObjects fills
 * the dialog's name field, runs it, and on OK opens an undo step, applies the name across the
 * tracks and commits. The dialog touches no project data: its public name is the only thing passed
 * in and out, set before DoModal and read after it.
 */
#include "shell/objecteditor/object_name_dialog.h"

#include <cstdint>

#include "engine/core/runtime.h"
#include "engine/edit/arr_commands.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/edit_notify.h"
#include "engine/playback/object_positions.h"
#include "engine/services/strings.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/template_builder.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/document/vel4_doc.h"

namespace rx {

namespace {

// Applied twice: EM_LIMITTEXT restrains typing but not text set by the program, so a longer old
// name appears whole and OnOK cuts it.
constexpr size_t kNameLimit = 127;
constexpr ArrStepText kRenameStep{509, "Changing object name"};

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Name for Object(s)...", 200, 50);
  Static(t, 1100, "Name:", 6, 8, 30);
  Edit(t, kObjectNameEdit, 40, 6, 154);
  Push(t, IDOK, "OK", 34, 28, 50);
  Push(t, IDCANCEL, "Break", 88, 28, 50);
  Push(t, 57670, "&Help", 142, 28, 50);
  Register(kObjectNameDialog, std::move(t));
}

}  // namespace

CObjectName::CObjectName(CWnd* parent) : CBeautyDialog(kObjectNameDialog, parent, BDF_PROGRAM_DEFAULT) {}

BOOL CObjectName::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  ::SendDlgItemMessage(GetSafeHwnd(), kObjectNameEdit, EM_LIMITTEXT, kNameLimit, 0);
  ::SetDlgItemText(GetSafeHwnd(), kObjectNameEdit, name.c_str());
  return TRUE;
}

LRESULT CObjectName::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The base class handles the message first, so the focus set below is not undone by its own work
  // on showing.
  const LRESULT result = CBeautyDialog::WindowProc(msg, wParam, lParam);
  // The user types the name at once, the old one marked to be replaced.
  if (msg == WM_SHOWWINDOW && wParam != 0) {
    if (HWND edit = ::GetDlgItem(GetSafeHwnd(), kObjectNameEdit)) {
      ::SetFocus(edit);
      ::SendMessage(edit, EM_SETSEL, 0, -1);
    }
  }
  return result;
}

void CObjectName::OnOK() {
  // Read while the edit control still exists; after DoModal only this copy remains.
  name = ::GetDlgItemString(GetSafeHwnd(), kObjectNameEdit).substr(0, kNameLimit);
  EndDialog(IDOK);
}

int RenameSelectedObjects(ProjektInfo* p) {
  if (p == nullptr || p->pi_Kind != kProjektVirtual) return 0;
  // This object only supplies the name offered; the operation below works on the selection of
  // every track.
  const PlayListEntry* selected = FindSelectedTrackObject(p, nullptr, 0);
  if (selected == nullptr) return 0;
  RegisterStandardControls();
  RegisterTemplate();
  CObjectName dialog(AfxGetMainWnd());
  dialog.name = selected->ple_Name != nullptr && selected->ple_Name[0] != 0 ? selected->ple_Name
                                                                             : ResString(21322, "Object");
  INT_PTR result = IDCANCEL;
  {
    // The guard covers the dialog alone and is released before the arrangement is edited.
    ModalGuard guard(-1);
    result = dialog.DoModal();
  }
  if (result != IDOK) return 0;
  // Opened only after OK, so Cancel leaves no step behind. The operation receives the name as a
  // pointer packed into an integer, so dialog must stay alive until it returns.
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  (void)ApplyObjectOperationAllTracks(p, static_cast<int64_t>(reinterpret_cast<intptr_t>(dialog.name.c_str())), 0,
                                      objop::kName);
  ++p->pi_ChangeCount;
  RedrawArrangement(p);
  const bool recorded = step.Commit(kRenameStep);
  NotifyObjectChanged(p, nullptr, 15);
  return recorded ? 1 : 0;
}

}  // namespace rx
