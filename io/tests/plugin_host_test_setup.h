#pragma once
// The state a test of the plug-in host starts from and leaves behind: the
// gain test plug-in alone in a plug-in list below a scratch folder, and a
// float engine exporting into that folder; the quiet sine its arrangements
// play and the gain an export shows against the plain one. Main thread
// only.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "effects/simple/register_simple_effects.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/plugin_block.h"
#include "engine/output/mixdown.h"
#include "engine/playback/dither.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/project/project_io.h"
#include "engine/projectfile/master_plugin_hooks.h"
#include "engine/tests/project_test_util.h"
#include "io/plugins/vst_block_host.h"
#include "io/tests/vst_test_plugins.h"
#include "io/vst/vst_plugin_list.h"
#include "platform/base/userbridge.h"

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

// What PreparePluginHost changes of the play and export state, as the test
// found it: ResetPluginHostState gives it back, so that a later test of the
// same process meets the engine format and the settings it would alone.
struct HeldPlayAndExport {
  int engineFormat = EngineSampleFormat();
  TransportSettings transport = GetTransportSettings();
  MixdownSettings mixdown = GetMixdownSettings();
  DitherSettings dither = GetDitherSettings();
  std::vector<float> noise{DitherNoiseTable, DitherNoiseTable + kDitherNoiseTableSize};
  int32_t abortRequest = Playback().abortRequest.load();
};
inline std::optional<HeldPlayAndExport>& HeldPluginHostState() {
  static std::optional<HeldPlayAndExport> held;
  return held;
}

// Copies the gain test plug-in into <root>/list/VstPlugins (an existing
// folder), with the doubling bank as its default bank when asked, and
// builds the plug-in list from <root>/list; the number of effects listed.
inline int ListGainPlugin(const std::filesystem::path& root, bool doublingBank) {
  const std::filesystem::path folder = root / "list" / "VstPlugins";
  std::filesystem::copy_file(VstTestPlugin("gain"), folder / "rx_test_gain.so");
  if (doublingBank) std::ofstream(folder / "rx_test_gain.QUOVI_DEFAULT.fxb", std::ios::binary) << DoublingBank();
  // The list builds once: one an earlier test left built (the program builds
  // it from its own folders on demand) would stand for this one.
  GetVstPluginList().Free();
  GetVstPluginList().Build({(root / "list").string() + "/", ""});
  return GetVstPluginList().EffectCount(1);
}

// What every such test sets up after its projects' fixture: the simple
// effects and the program's plug-in host, float play exporting into
// <root>/export, and the gain plug-in listed (ListGainPlugin); the number
// of effects listed.
inline int PreparePluginHost(const std::filesystem::path& root, bool doublingBank) {
  RegisterSimpleEffects();
  InstallVstPluginHost();
  if (!HeldPluginHostState()) HeldPluginHostState().emplace();
  ResetPlayAndExport(root / "export");
  return ListGainPlugin(root, doublingBank);
}

// The output units an export opened, closed before the projects go.
inline void CloseOutputUnits() {
  ResetAllAudioOutUnits(nullptr);
  CloseAllAudioOutUnits();
}

// The plug-in list emptied, the engine format and the play and export
// settings back to what PreparePluginHost found, and the engine's and the
// project files' plug-in hooks removed (after the projects holding plug-ins
// are gone).
inline void ResetPluginHostState() {
  GetVstPluginList().Free();
  if (std::optional<HeldPlayAndExport>& held = HeldPluginHostState()) {
    SetEngineSampleFormat(held->engineFormat);
    GetTransportSettings() = held->transport;
    GetMixdownSettings() = held->mixdown;
    SetDitherSettings(held->dither);
    std::copy(held->noise.begin(), held->noise.end(), DitherNoiseTable);
    Playback().abortRequest = held->abortRequest;
    held.reset();
  } else {
    GetMixdownSettings() = MixdownSettings{};
    GetTransportSettings() = TransportSettings{};
  }
  SetPluginBlockHost({});
  SetPluginInstanceReleaser(nullptr);
  GetMasterPluginHooks() = MasterPluginHooks{};
}

// 20000 frames of a quiet 441 Hz sine, room for a gain of 2, written into
// the mono wave and placed on [0, 20000) of the arrangement's first track;
// the object, or null.
inline PlayListEntry* PlaceQuietSine(ProjektInfo* arrangement, ProjektInfo* wave) {
  if (arrangement == nullptr || wave == nullptr) return nullptr;
  projecttest::FillMonoWave(wave, 20000, [](int64_t i) {
    return static_cast<int16_t>(std::lround(2000.0 * std::sin(2.0 * 3.14159265358979 * 441.0 * i / 44100.0)));
  });
  return projecttest::PlaceObject(ListFirstAs<SampleInfo>(&arrangement->pi_Samples), wave, 0, 20000);
}

// An export against the plain one: the factor every sample has, or NaN
// when they do not share one.
inline double GainFactor(const std::vector<int16_t>& out, const std::vector<int16_t>& plain) {
  if (out.size() != plain.size() || out.empty()) return std::nan("");
  double num = 0, den = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    num += double(out[i]) * plain[i];
    den += double(plain[i]) * plain[i];
  }
  const double f = num / den;
  for (size_t i = 0; i < out.size(); ++i)
    if (std::abs(out[i] - f * plain[i]) > 1.5) return std::nan("");
  return f;
}

// What the user was told, each text followed by "|".
inline std::string ToldText(const platform::ScriptedUserBridge& bridge) {
  std::string out;
  for (const auto& q : bridge.Questions()) out += q.text + "|";
  return out;
}

}  // namespace rx::testing
