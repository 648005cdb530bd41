#pragma once
// The skin engine's life: started once the main frame exists, ended at the
// program's end. While it runs the skinned menus take their four colours
// from it. User-interface thread.
#include <cstdint>

namespace rx {

void InitSkinEngine();
void ExitSkinEngine();
[[nodiscard]] bool IsSkinEngineRunning();

// The menu colours (0x00BBGGRR): text, background, selected text, selected
// background.
struct SkinMenuColours {
  uint32_t text = 0, back = 0, selectedText = 0, selectedBack = 0;
};
[[nodiscard]] SkinMenuColours GetSkinMenuColours();

}  // namespace rx
