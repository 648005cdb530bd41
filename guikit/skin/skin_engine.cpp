#include "guikit/skin/skin_engine.h"

#include "guikit/skin/main_window_skin.h"

namespace rx {

namespace {
bool running = false;
}  // namespace

void InitSkinEngine() { running = true; }
void ExitSkinEngine() { running = false; }
bool IsSkinEngineRunning() { return running; }

SkinMenuColours GetSkinMenuColours() {
  // The menus read like the skin's menu bar, the selection like its caption.
  return {kSkinMenuBarText, kSkinMenuBarBack, kSkinCaptionText, kSkinCaptionBack};
}

}  // namespace rx
