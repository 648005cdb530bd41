#include <string>

#include "engine/services/storage_recentfolders.h"
#include "engine/storage/systembase.h"
#include "platform/base/folders.h"
#include "platform/ui/program_start.h"

int main(int argc, char** argv) {
  const std::string ini = rx::platform::SettingsFolder() + "/" + rx::platform::kProgramIni;
  rx::ApplyProgramIni(ini);
  if (!rx::InitSystemBase()) return 1;
  const int result = rx::ui::RunProgram({"restorix", "restorix"}, argc, argv);
  rx::WriteRecentFolders(ini);
  rx::FreeSystemBase();
  return result;
}
