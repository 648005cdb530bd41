#pragma once
// Renaming the selected objects of an arrangement (command 32911): a small
// dialog asks for the name, offering the selected object's own, and every
// selected object on every track takes it in one undo step "Changing
// object name". User-interface thread.
#include <string>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kObjectNameDialog = 121;
inline constexpr int kCmdRenameObjects = 32911;
inline constexpr int kObjectNameEdit = 101;

class CObjectName : public CBeautyDialog {
 public:
  explicit CObjectName(CWnd* parent = nullptr);
  // What the field shows at the start and holds after OK (127 characters
  // at most).
  std::string name;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// The dialog for the project's selected objects; on OK each takes the
// name. 1 when they were renamed; 0 for Cancel, a project that is no
// arrangement or one without a selected object.
int RenameSelectedObjects(ProjektInfo* project);

}  // namespace rx
