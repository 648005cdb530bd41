#include "engine/storage/filedialogs.h"

#include "engine/services/strings.h"
#include "engine/storage/filenames.h"
#include "platform/base/userbridge.h"
#include "shell/services/runtime.h"

namespace rx {

namespace {
std::string g_lastPath;
}  // namespace

std::string& LastPathBuffer() { return g_lastPath; }

int ShowFileDialog(int titleId, std::string& folder, std::string& fileName,
                   const std::string& filter, int filterId, uint32_t flags, uint32_t* inOutFlags,
                   std::string* result) {
  if (IsQuietMode()) return 1;
  if ((flags & 0x8) && inOutFlags != nullptr) *inOutFlags = 0;
  platform::FileDialogRequest req;
  req.save = (flags & 0x1) != 0;
  req.multiSelect = (flags & 0x2) != 0;
  req.title = ResString(titleId, "");
  req.filter = (filterId > 0 && filterId < 65537) ? ResString(filterId, "") : filter;
  req.initialFolder = folder;
  req.initialName = fileName;
  if (!platform::GetUserBridge().FileDialog(req) || req.paths.empty()) return 0;
  const std::string& path = req.paths.front();
  SplitPathFolderAndFile(path, &folder, &fileName);
  if (result != nullptr) *result = path;
  else g_lastPath = path;
  return 1;
}

bool ShowFileDialogTo(std::string* result, int titleId, std::string& folder,
                      std::string& fileName, int filterId, uint32_t flags) {
  if (result == nullptr) return false;
  return ShowFileDialog(titleId, folder, fileName, "", filterId, flags, nullptr, result) != 0;
}

int ShowFileDialogFilter(int titleId, std::string& folder, std::string& fileName,
                         const std::string& filter) {
  return ShowFileDialog(titleId, folder, fileName, filter, 0, 0, nullptr, nullptr);
}

int ShowOpenFileDialogPreview(int titleId, std::string& folder, std::string& fileName,
                              int filterId) {
  return ShowFileDialog(titleId, folder, fileName, "", filterId, 0, nullptr, nullptr);
}

}  // namespace rx
