#pragma once
// The popup menus of an effect's presets and of the denoiser's noise prints
// that the effect rack shows, built over the window layer's menu model.
#include <cstdint>

#include "effects/framework/audio_effect.h"
#include "platform/ui/wintypes.h"

// One entry of the caller that leads the menu (a null text leaves it out).
struct PresetMenuEntry {
  const char* text = nullptr;
  UINT id = 0;
  UINT flags = 0;  // MF_ flags of the item (checked, grayed, separator)
};

struct EffectPresetMenuRequest {
  CAudioEffect* effect = nullptr;
  HMENU menu = nullptr;  // the caller's popup menu; emptied and filled
  PresetMenuEntry leading[3];
  UINT firstId = 0;  // command id of the first preset item
  UINT lastId = 0;   // no preset item gets an id above this one
  POINT at{};        // screen point of the menu's right edge
  HWND owner = nullptr;
  int checked = -1;  // out: position among the preset items of the checked one
};

// The noise-print menu lists the denoiser's settings files (".nrd") of the
// preset folder, the ones the section window loads when an item is chosen;
// unless every one is to be shown, those named for the other mains
// frequency are left out. Its first item has kPresetMenuFirstId (34600).
// The denoiser's buffer parameter that holds the current noise-print name.
inline constexpr int32_t kNoisePrintNameParameter = 36;

// Fills the request's menu without showing it; the number of preset (or
// noise-print) items, -3 without an effect or menu, -1 when the effect has no
// noise prints.
int BuildEffectPresetMenu(EffectPresetMenuRequest* request);
int BuildNoisePrintMenu(EffectPresetMenuRequest* request);
// Builds the menu and tracks it, right-aligned at the request's point for the
// right button; the command chosen, 0 for none (or when nothing was built).
UINT ShowEffectPresetMenu(EffectPresetMenuRequest* request);
UINT ShowNoisePrintMenu(EffectPresetMenuRequest* request);
// The settings file name (without folder and extension) of a chosen item
// of the noise-print menu; false when the id names no file.
bool GetPresetMenuFileName(UINT item, char* buffer, int size);

// The program-wide default item of preset menus (0: none).
void SetPresetMenuDefaultItem(UINT id);
UINT GetPresetMenuDefaultItem();
