#pragma once
// Plays the marked range of a project unprocessed, as the offline
// spectral dialogs (FFT filter, dehisser, denoiser) offer it: a play that
// runs is stopped first; pressed again while it plays, it stops.
// User-interface thread.
#include "engine/core/records.h"

// True when it started playing.
bool PlayOriginalRange(rx::ProjektInfo* project, uintptr_t owner);
