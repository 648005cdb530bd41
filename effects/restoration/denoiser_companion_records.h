#pragma once
// What the denoiser's companion asks of the program above it (the state it
// shares with its engine is the engine's, see denoiser_state.h).
//
// Threads: user-interface thread.
#include <cstdint>

#include "effects/dsp/denoiser_state.h"

namespace rx {
struct ProjektInfo;
}
using rx::ProjektInfo;

// What the companion asks of the program above it; the shell installs it.
// Without a hook: no active project, no window brought to the front.
struct DenoiserCompanionHooks {
  ProjektInfo* (*activeProject)() = nullptr;
  bool (*activateProjectWindow)(ProjektInfo* project) = nullptr;
  // Asks the rack's denoiser display to repaint; false when there is none.
  bool (*repaintDenoiserGraph)() = nullptr;
  // Refreshes the effect rack (its controls follow the effect again).
  void (*refreshEffectRack)() = nullptr;
};
void SetDenoiserCompanionHooks(const DenoiserCompanionHooks& hooks);
const DenoiserCompanionHooks& GetDenoiserCompanionHooks();
// Brings p's window to the front (without focus) through the hook.
bool ActivateNoisePrintWindow(ProjektInfo* p);
