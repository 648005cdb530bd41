#pragma once
// The two graph points of the rack's small effect dialogs: each point drives
// one parameter over positions 0 to 240.
#include <cstdint>

#include "effects/framework/audio_effect.h"

// The position of a parameter: (value - minimum) x 240 / (maximum -
// minimum), truncated; 0 for a parameter the effect lacks.
float GraphPositionOf(CAudioEffect* effect, int32_t id);
// Sets the parameter (clamped, with notification) to minimum + (maximum -
// minimum) x position / 240 and fills `changed` with its id and -1; the
// list is returned. Without the parameter the list holds -1 only.
const int32_t* SetGraphPosition(CAudioEffect* effect, int32_t id, float position, int32_t changed[2]);
