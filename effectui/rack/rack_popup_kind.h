#pragma once
// Which popup the shared menu command ids 34600.. of a rack module stand for
// while its choice travels through the rack to every module: the module that
// tracked the popup sets the kind around sending the command, so another
// module with a popup of the same ids leaves it alone.
//
// User-interface thread only.
#include <cstdint>

namespace rx {

enum RackPopupKind : int32_t {
  kNoRackPopup = 0,
  kFilterPresetPopup = 18,  // the spectral simulation's ".frf" presets
  kNoisePrintPopup = 48,    // the denoiser's noise prints
  kDenoiserPresetPopup = 49,  // the denoiser's ".nrd" settings files
};
inline constexpr int32_t kRackPopupFirstId = 34600;
inline constexpr int32_t kRackPopupLastId = 36399;

RackPopupKind GetRackPopupKind();
void SetRackPopupKind(RackPopupKind kind);
// The popup item's index when `command` is one of the shared ids and the
// popup of `kind` is the one being answered; else -1.
int32_t RackPopupIndex(RackPopupKind kind, uint32_t command);

}  // namespace rx
