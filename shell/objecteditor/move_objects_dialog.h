#pragma once
// Moving the selected objects of an arrangement to a typed position: the
// first selected object's sync point (its start plus its anchor offset)
// goes there, the others keep their distance to it, through the object
// step engine (one undo step). User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "shell/objecteditor/time_fields.h"

namespace rx {

inline constexpr UINT kMoveObjectDialog = 1552;
inline constexpr unsigned kCmdMoveObjectsTo = 33144;

// The position in samples, milliseconds, time code and bars/beats; a
// field the user changed is read when it loses the focus (or on OK) and
// all four show the value again.
class CMoveObject : public CBeautyDialog {
 public:
  CMoveObject(ProjektInfo* project, int64_t position, CWnd* parent = nullptr);
  [[nodiscard]] int64_t Position() const { return position_.Value(); }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  TimeFieldGroup position_;
};

// Command 33144: the dialog for the first selected object; nothing without
// one. A position below 0 counts as 0, one beyond the project as its end.
// 1 when the objects moved, 0 when nothing changed (Cancel, no object, the
// objects' limits or locks held them).
int MoveObjectsTo(ProjektInfo* project);

}  // namespace rx
