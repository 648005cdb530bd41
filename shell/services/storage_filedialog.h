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

namespace rx {

inline constexpr int kVelFileDialogTemplate = 2132;
inline constexpr int kVelFileDialogDumpTemplate = 2193;
inline constexpr int kRecentDirCombo = 483;
inline constexpr int kImportAsDumpCheck = 4057;

struct VelFileDialogRequest {
  bool save = false;
  bool multiSelect = false;
  bool formatImport = false;  // the media import dialog
  bool dumpBox = false;       // shows "Import as dump"
  bool importAsDump = false;  // in/out: the state of that box
  std::string title;
  std::string filter;  // "Name|*.ext|Other|*.a;*.b||"
  std::string initialFolder;
  std::string initialName;
  std::string okCaption;      // empty: "OK"
  unsigned filterIndex = 1;   // in/out
  std::vector<std::string> paths;  // out: the chosen files
};

// 1 when the user chose (paths filled), 0 on Cancel or when no dialog can
// be shown.
int RunVelFileDialog(VelFileDialogRequest& request);

}  // namespace rx
