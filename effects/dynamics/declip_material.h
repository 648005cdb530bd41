#pragma once
// The material a declipper is measured on for its clipping level: the audio
// object whose chain holds the effect, else the object under the cursor on
// the current track, else the current track's sample (both channels of a
// stereo wave). User-interface thread: it reads the samples.
#include "engine/core/records.h"

class CAudioEffect;

// The linear peak (full scale 1.0) of that material in `project`; false,
// with 0, when there is none.
bool DeclipMaterialPeak(CAudioEffect* effect, rx::ProjektInfo* project, float* peak);
