#pragma once
// The state a test of the plug-in host starts from and leaves behind: the
// gain test plug-in alone in a plug-in list below a scratch folder, and a
// float engine exporting into that folder. Main thread only.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/mixing/plugin_block.h"
#include "engine/output/mixdown.h"
#include "engine/playback/dither.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/project/project_io.h"
#include "io/tests/vst_test_plugins.h"
#include "io/vst/vst_plugin_list.h"

namespace rx::testing {

// The gain plug-in's default bank: one program whose parameter is 1.0, a
// gain of 2 (the bank's numbers are big-endian).
inline std::string DoublingBank() {
  std::string b("CcnK\0\0\0\0FxBk\0\0\0\x02RxGn\0\0\x04\x4c\0\0\0\x01\0\0\0\0", 32);
  b += std::string(124, '\0');
  b += std::string("CcnK\0\0\0\0FxCk\0\0\0\0RxGn\0\0\x04\x4c\0\0\0\x04"
                   "Double",
                   34);
  b += std::string(22, '\0');
  b += std::string("\x3f\x80\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);
  return b;
}

// A fresh scratch folder of the test's own below the temporary folder, named
// by the stem and the process, with its "home", "export" and
// "list/VstPlugins" folders made.
inline std::filesystem::path FreshPluginHostFolder(const std::string& stem) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / (stem + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "home");
  fs::create_directories(root / "export");
  fs::create_directories(root / "list" / "VstPlugins");
  return root;
}

// Float samples at normal speed, default transport and mixdown settings
// with the export going to `exportFolder`, no abort pending, no dither.
inline void ResetPlayAndExport(const std::filesystem::path& exportFolder) {
  SetEngineSampleFormat(kEngineFloat);
  ResetPlaySpeedControl();
  GetTransportSettings() = TransportSettings{};
  GetMixdownSettings() = MixdownSettings{};
  GetMixdownSettings().exportFolder = exportFolder.string() + "/";
  Playback().abortRequest = 0;
  SetDitherSettings(DitherSettings{});
  std::memset(DitherNoiseTable, 0, sizeof DitherNoiseTable);
}

// Copies the gain test plug-in into <root>/list/VstPlugins (an existing
// folder), with the doubling bank as its default bank when asked, and
// builds the plug-in list from <root>/list; the number of effects listed.
inline int ListGainPlugin(const std::filesystem::path& root, bool doublingBank) {
  const std::filesystem::path folder = root / "list" / "VstPlugins";
  std::filesystem::copy_file(VstTestPlugin("gain"), folder / "rx_test_gain.so");
  if (doublingBank) std::ofstream(folder / "rx_test_gain.QUOVI_DEFAULT.fxb", std::ios::binary) << DoublingBank();
  GetVstPluginList().Build({(root / "list").string() + "/", ""});
  return GetVstPluginList().EffectCount(1);
}

// The plug-in list emptied, the settings back to their defaults and the
// engine's plug-in hooks removed (after the projects holding plug-ins are
// gone).
inline void ResetPluginHostState() {
  GetVstPluginList().Free();
  GetMixdownSettings() = MixdownSettings{};
  GetTransportSettings() = TransportSettings{};
  SetPluginBlockHost({});
  SetPluginInstanceReleaser(nullptr);
}

}  // namespace rx::testing
