// Any bytes as the VST plug-in list file, read as the program reads it at
// start, then written back and read again: what was written reads to the
// same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_files.h"
#include "io/vst/vst_plugin_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = rx::fuzz::InputFolder();
  // Entry lines name modules that exist only when they name this file.
  std::ofstream(folder + "plugin.so") << "x";
  // "@/" in the input stands for the folder the modules lie in.
  std::string text(rx::fuzz::AsText(data, size));
  for (size_t at = text.find("@/"); at != std::string::npos; at = text.find("@/", at + folder.size())) {
    text.replace(at, 2, folder);
  }
  if (!rx::fuzz::WriteInputFile(folder + rx::kVstListFileName, text)) return 0;
  const rx::VstPluginFolders folders{folder, ""};
  rx::VstPluginList list;
  if (!list.Read(folders)) return 0;
  (void)list.EffectEntry(0);
  (void)list.FindEffectIndexByName("plugin");
  if (!list.Write()) return 0;
  rx::VstPluginList again;
  if (!again.Read(folders)) std::abort();
  // Every entry written is read again, with its path.
  if (list.Entries().size() != again.Entries().size()) std::abort();
  for (size_t i = 0; i < list.Entries().size(); ++i) {
    if (list.Entries()[i].path != again.Entries()[i].path) std::abort();
  }
  return 0;
}
