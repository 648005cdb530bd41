#include <string>

#include "platform/base/folders.h"
#include "platform/ui/program_start.h"
#include "shell/services/program_hooks.h"

int main(int argc, char** argv) {
  const std::string ini = rx::platform::SettingsFolder() + "/" + rx::platform::kProgramIni;
  if (!rx::StartEngine(ini)) return 1;
  const int result = rx::ui::RunProgram({"restorix", "restorix"}, argc, argv);
  rx::StopEngine(ini);
  return result;
}
