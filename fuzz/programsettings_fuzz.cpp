// Any bytes as the program ini the settings block is read from: the limits
// hold whatever the file says (buffer counts at most 10, device numbers
// below the devices present, the active preset 0..3), an exit that changed
// nothing but writes the file version leaves every value as read, and a
// colour text never gives more than 24 bits from "r,g,b"; as a ".men"
// file its hidden-command list survives being written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_files.h"
#include "platform/base/profile.h"
#include "shell/menus/menu_commands.h"
#include "shell/settings/ini_access.h"
#include "shell/settings/program_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx;
  const std::string ini = fuzz::InputFolder() + "settings.ini";
  if (!fuzz::WriteInputFile(ini, fuzz::AsText(data, size))) return 0;
  platform::ClearProfileCache();
  SettingsMachine machine;
  machine.waveOutDevices = 3;
  machine.waveInDevices = 2;
  ReadProgramSettings(ini, machine);
  const ProgramSettings first = Settings();
  if (static_cast<uint32_t>(first.BufferNumber) > 10 || static_cast<uint32_t>(first.RecordBufferNumber) > 10) std::abort();
  if (first.PlayDevice >= 3 || first.RecordDevice >= 2) std::abort();
  if (first.CursorActivePreset < 0 || first.CursorActivePreset > 3) std::abort();
  (void)WriteProgramSettings(ini);
  platform::ClearProfileCache();
  ReadProgramSettings(ini, machine);
  const ProgramSettings& again = Settings();
  if (again.BufferNumber != first.BufferNumber || again.UndoLevels != first.UndoLevels ||
      again.OutputProjectName != first.OutputProjectName || again.PlayDevice != first.PlayDevice)
    std::abort();
  const std::string colour = platform::GetProfileString(ini, "Colors", "Grid", "");
  if (colour.find(',') != std::string::npos && (ReadIniColor("Colors", "Grid", 0, ini) >> 24) != 0) std::abort();
  // The same bytes as a ".men" file of hidden menu commands: read, written
  // and read again gives the same list.
  ReadHiddenMenuCommands(ini);
  const std::vector<uint32_t> hidden = HiddenMenuCommands();
  if (hidden.size() > 65536) std::abort();
  WriteHiddenMenuCommands(ini);
  platform::ClearProfileCache();
  ReadHiddenMenuCommands(ini);
  if (HiddenMenuCommands() != hidden) std::abort();
  return 0;
}
