#pragma once
// The settings of the installation and the skin, and the bar-layout file
// beside an ini; the program's ini primitives come with the profile layer.
//
// User-interface thread (the profile layer below is safe on any thread).
#include <cstdint>
#include <string>

// The integers, texts, colours and doubles of the program ini and other ini
// files, which the engine reads too.
#include "platform/base/profile_ini.h"

namespace rx {

// The bar-layout file beside an ini: its path without the extension and "_TB.ini".
[[nodiscard]] std::string ToolbarIniPath(const std::string& ini);

// The installation settings, spread over the files of the program folder.
// `kind` chooses the files: bits 0-1 the sources (1 the base file only, 2 the
// installation file only, 3 both, the installation file winning), bits 2-3
// equal to 1 make the program ini the installation file, bits 16-23 name the
// base file and the folder of the installation file ("install.cfg" of the
// program folder for 3 and 7 to 10, else the skin's "surface.ini"). A
// missing file, section or key gives what the files before it gave, at
// first the default. The menu's web settings read kind 0x3000B, the install
// date kind 0x70009.
inline constexpr uint32_t kInstallSettingsWeb = 0x3000B;
inline constexpr uint32_t kInstallSettingsBase = 0x70009;
[[nodiscard]] std::string ReadInstallSetting(uint32_t kind, const char* section, const char* key,
                                             const std::string& def);
// The skin configuration of a key of the program's section ("WEB"):
// "install.cfg" of the program folder when it holds the key there, else the
// skin description's "Surface.ini".
inline constexpr const char* kProgramSkinSection = "WEB";
[[nodiscard]] std::string ReadSkinSetting(const char* key, const std::string& def);


}  // namespace rx
