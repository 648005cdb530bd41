/*
 * Shows a folder dialog whose status line follows the selected folder. BrowseForFolder keeps a
 * Status on its stack and passes its address as the dialog's lParam, through which StatusCallback
 * gets it back. A static initialiser also registers the chooser for temporary files, which writes
 * an accepted folder into the settings.
 */
#include "shell/dialogs/browse_for_folder.h"

#include "engine/edit/wave_undo.h"
#include "engine/services/strings.h"
#include "platform/ui/dlg/folderdialog.h"
#include "platform/ui/win/app.h"
#include "engine/storage/storage_diskspace.h"
#include "shell/settings/program_settings.h"

namespace rx {
namespace {

struct Status {
  std::string start;
  std::string extra;
  // A member, not a local of the callback, so the text stays valid after the callback returns.
  std::string line;
};

// The free space follows the folder in view, so that a user looking for
// room sees it before choosing.
int StatusCallback(HWND dialog, UINT msg, LPARAM lParam, LPARAM data) {
  auto* status = reinterpret_cast<Status*>(data);
  const char* folder = nullptr;
  if (msg == BFFM_INITIALIZED) folder = status->start.c_str();
  if (msg == BFFM_SELCHANGED) folder = reinterpret_cast<const char*>(lParam);
  if (folder == nullptr) return 0;
  // An empty start folder is measured as the current directory; a negative result shows as "?".
  const int64_t free = GetDiskFreeBytes(*folder != '\0' ? folder : ".");
  status->line = " " + (free >= 0 ? FormatByteSize(free) : std::string("?")) + " " + ResString(kTextFree, "free") +
                 "    " + status->extra;
  SendMessage(dialog, BFFM_SETSTATUSTEXT, 0, reinterpret_cast<LPARAM>(status->line.c_str()));
  return 0;
}

}  // namespace

bool BrowseForFolder(int titleId, std::string* folder, const char* extra, HWND owner) {
  if (folder == nullptr) return false;
  Status status;
  status.start = *folder;
  status.extra = extra != nullptr ? extra : "";
  BROWSEINFO info;
  info.hwndOwner = owner;
  if (info.hwndOwner == nullptr) {
    if (CWnd* main = AfxGetMainWnd()) info.hwndOwner = main->m_hWnd;
  }
  info.title = titleId != 0 ? ResString(titleId, "") : std::string();
  info.initialFolder = *folder;
  // The limit to file system folders applies only when no start folder is given.
  info.ulFlags = BIF_STATUSTEXT | BIF_NEWDIALOGSTYLE | (folder->empty() ? BIF_RETURNONLYFSDIRS : 0u);
  info.lpfn = &StatusCallback;
  info.lParam = reinterpret_cast<LPARAM>(&status);
  std::string chosen;
  // Until this point `folder` is untouched, so a cancelled or empty choice leaves it as it was.
  if (!BrowseForFolderDialog(info, &chosen) || chosen.empty()) return false;
  // "C:\Temp" becomes "C:\Temp/", while "D:\" stays as it is.
  if (chosen.back() != '/' && chosen.back() != '\\') chosen += '/';
  *folder = chosen;
  return true;
}

void InstallTempFolderChooser() {
  SetTempFolderChooser([](int titleId, std::string* folder) {
    if (!BrowseForFolder(titleId, folder, nullptr, nullptr)) return false;
    Settings().TempFilePath = *folder;
    return true;
  });
}

namespace {
// Every program and test that has the chooser has the undo copy ask it, as
// when the undo called it itself.
const bool kTempFolderChooserInstalled = [] {
  InstallTempFolderChooser();
  return true;
}();
}  // namespace

}  // namespace rx
