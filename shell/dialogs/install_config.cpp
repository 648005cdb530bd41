/*
 * Picks the file that section "Web" is read from, testing the disk and the key anew on each call,
 * so an edited "Install.cfg" counts at once.
 */
#include "shell/dialogs/install_config.h"

#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"

namespace rx {

std::string GetInstallCfgPath() { return platform::ProgramFolder() + "/Install.cfg"; }

std::string GetInstallConfigPath(const char* key) {
  const std::string cfg = GetInstallCfgPath();
  if (platform::FileExists(cfg) &&
      (key == nullptr || *key == '\0' || !platform::GetProfileString(cfg, "Web", key, "").empty()))
    return cfg;
  return platform::ProgramFolder() + "/bitmaps/surface.ini";
}

}  // namespace rx
