// Any bytes as the preset folder of a dynamics dialog: up to three ".dyn"
// presets and a "translation.ini" (parts split by the part separator). The
// list then holds only entries for files on disk and its special entries,
// its selection stays inside, and every entry can be chosen; the dynamics
// and distortion readers keep what they read within the dialogs' ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "effectui/dynamics/dynamics_values.h"
#include "effectui/services/effect_preset_list.h"
#include "fuzz/support/fuzz_files.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rx::platform::ScriptedUserBridge bridge;
  static const std::string folder = [] {
    const std::string home = rx::fuzz::InputFolder() + "home";
    setenv("RESTORIX_HOME", home.c_str(), 1);
    rx::platform::SetUserBridge(&bridge);
    return EffectPresetList::Folder();
  }();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder, ignored);
  const auto parts = rx::fuzz::SplitParts(rx::fuzz::AsText(data, size), 4);
  const char* names[4] = {"translation.ini", "a.dyn", "b.dyn", "c.dyn"};
  for (size_t i = 0; i < parts.size(); ++i)
    if (!rx::fuzz::WriteInputFile(folder + names[i], parts[i])) return 0;
  rx::platform::ClearProfileCache();
  for (bool live : {false, true}) {
    PresetListState state;
    state.rememberedIndex = static_cast<int>(size % 7) - 2;
    EffectPresetList::Hooks hooks;
    hooks.read = [](const std::string& path) {
      (void)ReadPresetReal(path, "Dynamics", "Threshold", "0.0");
      (void)ReadPresetInt(path, "Dynamics", "Type", 0);
      DynamicsSettings dynamics;
      ReadDynamicsPreset(path, &dynamics);
      if (dynamics.gate < -100 || dynamics.gate > 0 || dynamics.mode < 1 || dynamics.mode > 7) std::abort();
      DynamicsSettings distortion;
      ReadDistortionPreset(path, &distortion);
      if (distortion.distortion < -100 || distortion.distortion > 100 || distortion.distortionDb < -100 ||
          distortion.distortionDb > 0 || distortion.mode != 6)
        std::abort();
    };
    EffectPresetList list({"dyn", "(*.dyn)|*.dyn||", "[Dynamics"}, &state, hooks);
    list.Show(live);
    const int count = static_cast<int>(list.Entries().size());
    if (list.Selected() < -1 || list.Selected() >= count) std::abort();
    for (int i = 0; i < count; ++i) {
      const auto& e = list.Entries()[static_cast<size_t>(i)];
      const bool special = e.text == "Pre-set from another Index - not from" ||
                           e.text == "Parameters of the Mixer or of the object-Editor" ||
                           e.text == "Not saved parameters (Offline Editing)";
      if (!special && (!e.datum || !rx::platform::FileExists(folder + *e.datum + ".dyn"))) std::abort();
      list.Choose(i);
    }
  }
  rx::platform::ClearProfileCache();
  return 0;
}
