/*
 * Turns flags and string ids into a dialog request, shows it, and hands the chosen paths back to
 * the caller. ShowFileDialogPaths does the real work; ShowFileDialog reduces its answer to one
 * path, and the smaller forms fix some of the arguments. The last path and the filter index are
 * shared by the dialogs and outlive each call. Deleting projects builds on the same dialog, then
 * confirms, closes open projects and removes their files one by one.
 */
#include "engine/storage/filedialogs.h"

#include <cstdio>
#include <vector>

#include "engine/core/failure.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/storage_recentfolders.h"
#include "engine/services/strings.h"
#include "engine/storage/filenames.h"
#include "engine/core/requesters.h"
#include "engine/core/runtime.h"
#include "engine/storage/storage_hooks.h"

namespace rx {

namespace {
std::string g_lastPath;
unsigned g_filterIndex = 1;

// The format may hold one %s and no other conversion, as a is the sole argument. The extra 512
// bytes are for the format's own text; anything longer is cut off by snprintf.
std::string Format(const char* format, const std::string& a) {
  std::vector<char> buf(a.size() + 512);
  std::snprintf(buf.data(), buf.size(), format, a.c_str());
  return buf.data();
}
}  // namespace

std::string& LastPathBuffer() { return g_lastPath; }
void SetFileDialogFilterIndex(unsigned index) { g_filterIndex = index > 0 ? index : 1; }
unsigned FileDialogFilterIndex() { return g_filterIndex; }

int ShowFileDialogPaths(int titleId, std::string& folder, std::string& fileName,
                        const std::string& filter, int filterId, uint32_t flags,
                        uint32_t* inOutFlags, std::vector<std::string>* paths) {
  // Quiet mode answers 1 before any argument is touched, so a caller cannot take 1 as proof that
  // paths was filled.
  if (IsQuietMode()) return 1;
  VelFileDialogRequest req;
  req.save = (flags & kFileDialogSave) != 0;
  req.askReplace = req.save && (flags & kFileDialogAskReplace) != 0;
  req.multiSelect = (flags & kFileDialogMultiSelect) != 0;
  req.dumpBox = (flags & kFileDialogDumpBox) != 0;
  req.formatImport = (flags & kFileDialogFormatImport) != 0;
  req.importAsDump = inOutFlags != nullptr && (*inOutFlags & 0x4) != 0;
  req.title = ResString(titleId, "");
  req.filter = (filterId > 0 && filterId < 65537) ? ResString(filterId, "") : filter;
  req.initialFolder = folder;
  req.initialName = fileName;
  req.filterIndex = g_filterIndex;
  if (titleId == kDeleteProjectsTitleId) req.okCaption = ResString(21363, "Delete");
  const int ok = AskVelFileDialog(req);
  // The format import form zeroes the flags even on Cancel. Otherwise they change only after OK,
  // and then only in bit 0x4: 0x5 with the box cleared becomes 0x1.
  if (req.formatImport) {
    if (inOutFlags != nullptr) *inOutFlags = 0;
  } else if (ok && inOutFlags != nullptr) {
    *inOutFlags = (*inOutFlags & ~0x4u) | (req.importAsDump ? 0x4u : 0u);
  }
  // An OK without a path counts as Cancel, so the folder, the name and the shared filter index
  // keep their values.
  if (!ok || req.paths.empty()) return 0;
  // With several files chosen, the first alone sets the folder and the name.
  const std::string& path = req.paths.front();
  SplitPathFolderAndFile(path, &folder, &fileName);
  AddRecentFolder(folder);
  g_filterIndex = req.filterIndex;
  if (paths != nullptr) *paths = req.paths;
  return 1;
}

int ShowFileDialog(int titleId, std::string& folder, std::string& fileName,
                   const std::string& filter, int filterId, uint32_t flags, uint32_t* inOutFlags,
                   std::string* result) {
  // Tested here as well because ShowFileDialogPaths would return 1 with paths still empty, and
  // front() below needs an element.
  if (IsQuietMode()) return 1;
  std::vector<std::string> paths;
  if (!ShowFileDialogPaths(titleId, folder, fileName, filter, filterId, flags, inOutFlags, &paths)) {
    return 0;
  }
  if (result != nullptr) {
    *result = paths.front();
  } else {
    g_lastPath = paths.front();
  }
  return 1;
}

bool ShowFileDialogTo(std::string* result, int titleId, std::string& folder,
                      std::string& fileName, int filterId, uint32_t flags) {
  // Without this test a null result would send the path to the last-path buffer. In quiet mode the
  // answer is true although *result is unchanged.
  if (result == nullptr) return false;
  return ShowFileDialog(titleId, folder, fileName, "", filterId, flags, nullptr, result) != 0;
}

int ShowFileDialogFilter(int titleId, std::string& folder, std::string& fileName,
                         const std::string& filter) {
  // A filterId of 0 selects the filter text, and flags of 0 give a plain open dialog for one file.
  return ShowFileDialog(titleId, folder, fileName, filter, 0, 0, nullptr, nullptr);
}

int ShowOpenFileDialogPreview(int titleId, std::string& folder, std::string& fileName,
                              int filterId) {
  // An open dialog whose file must exist, without the appended part.
  return ShowFileDialog(titleId, folder, fileName, "", filterId, 0x8, nullptr, nullptr);
}

int DeleteWaveProjectsDialog(int titleId, std::string& folder, int filterId) {
  std::string name;
  std::vector<std::string> paths;
  const bool quiet = IsQuietMode();
  // Deleting is never done without the user naming the files, so quiet
  // mode (which answers file dialogs with "OK" and nothing chosen) deletes
  // nothing.
  const int chosen =
      quiet ? 0 : ShowFileDialogPaths(titleId, folder, name, "", filterId, 0x2, nullptr, &paths);
  if (!chosen || paths.empty()) return 0;

  std::string list;
  for (const std::string& p : paths) list += (list.empty() ? "" : "\n") + GetPathFileName(p);
  CTwoReq ask(Format(ResString(684, "Delete file(s)?\n%s").c_str(), list), ResString(501, "Erase"),
              ResString(21248, "Cancel"), 0);
  // Any answer but 1 leaves every file in place.
  if (ask.DoModal() != 1) return 0;

  int deleted = 0;
  // Each path is a copy, so the extension can be set without changing the list. That must come
  // before the lookup, so that the search for an open project and the deletion use the same name.
  for (std::string path : paths) {
    SetExtensionHDP(path, true);
    if (ProjektInfo* open = FindProjekt(nullptr, 1, 0, path.c_str())) {
      CTwoReq again(ResString(21451, "The file is already open!\nDo you still wish to delete it?"),
                    ResString(501, "Erase"), ResString(21368, "Cancel"), 0);
      // Declining here spares this project only; the loop goes on with the next.
      if (again.DoModal() != 1) continue;
      CloseProjekt(open, 0);
      // Looked up again because the close may not have gone through. If the second of three
      // projects stays open, the loop ends: the first is deleted and counted, the third is left
      // alone.
      if (FindProjekt(nullptr, 1, 0, path.c_str()) != nullptr) {
        ShowMessageText(ResString(21384, "The project is still open and cannot be erased !").c_str(),
                        0x30);
        break;
      }
    }
    // The user chose these files for deletion: the whole project goes, not
    // only what the program made itself; only a project really gone counts.
    if (DeleteWaveProjectFiles(path, 0)) ++deleted;
  }
  return deleted;
}

}  // namespace rx
