#pragma once
// The list of allocated shortcuts: the main menu's commands with their keys
// in a read-only edit, and a button that copies the list to the clipboard.
// The shortcut editor opens it (its button 8 and command 42176) and hands
// its other list commands (42171-42175) here too.
//
// User-interface thread only.
#include <string>

#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kAccelListDialog = 1691;
inline constexpr int kCmdShortcutListDialog = 42176;
inline constexpr int kAccelListEdit = 101;
inline constexpr int kAccelListCopy = 3;

class CAccelList : public CBeautyDialog {
 public:
  explicit CAccelList(CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  std::string text_;
};

// Runs the dialog modally over the main menu as the user sees it; IDOK.
int OpenAccelListDialog();

// One of the editor's list commands: 42171-42175 write the export into the
// program's folder and open it, 42176 shows the list dialog. FALSE for
// another id or an export that could not be written.
bool RunShortcutListCommand(unsigned id);

}  // namespace rx
