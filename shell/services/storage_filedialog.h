#pragma once
// The program's file dialog: the file widget with a part appended below it
// that lists the recent folders ("Recent dir.:") and, when asked, the
// "Import as dump" check box; and the media import dialog (open, the file
// must exist, nothing appended). With the program's own user bridge on the
// user-interface thread they are windows of the window layer; otherwise the
// question goes through the user bridge in force (scripted in tests).
// No Qt here.
#include <string>
#include <vector>

#include "engine/storage/storage_hooks.h"

namespace rx {

inline constexpr int kVelFileDialogTemplate = 2132;
inline constexpr int kVelFileDialogDumpTemplate = 2193;
inline constexpr int kRecentDirCombo = 483;
inline constexpr int kImportAsDumpCheck = 4057;


// 1 when the user chose (paths filled), 0 on Cancel or when no dialog can
// be shown.
// (VelFileDialogRequest, the engine's question.)
int RunVelFileDialog(VelFileDialogRequest& request);
// Makes RunVelFileDialog the dialog the engine's file questions ask
// (GetStorageHooks). Once at start; again does no harm.
void InstallVelFileDialog();

}  // namespace rx
