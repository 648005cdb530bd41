#pragma once
// Automatic crossfades at the cuts an edit makes between two objects of a
// track: the object that ends at the cut is extended behind it and faded
// out, the one that starts there is extended before it and faded in, each
// by half the crossfade, so that the crossfade is centred on the cut.
// Lengths, shapes and curves come from the crossfade presets. Nothing
// happens while the automatic crossfades are off. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// A fade-in of `length` samples centred on the object's start; nothing
// when the object has a fade-in already, its source carries sample flag
// 0x8, or the preset is above 6 (below 0: preset 4).
void CrossfadeObjectIn(ProjektInfo* project, PlayListEntry* object, int64_t length, int preset);
// A fade-out of `length` samples centred on the object's end; nothing when
// the object has a fade-out already (so a second call never grows it).
void CrossfadeObjectOut(ProjektInfo* project, PlayListEntry* object, int64_t length, int preset);
// The preset's curve on the object's fade-in / fade-out; `flatShape`
// gives shape 0.
void ApplyPresetFadeInCurve(PlayListEntry* object, int preset, int flatShape);
void ApplyPresetFadeOutCurve(PlayListEntry* object, int preset, int flatShape);
// Crossfades the objects of one track that end or start exactly at
// `position`. Preset 1 means preset 2 for the fade-out and 1 for the
// fade-in.
void CrossfadeTrackAt(ProjektInfo* project, SampleInfo* track, int64_t position, int preset);
// CrossfadeTrackAt on every track of the project's range.
void CrossfadeRangeTracksAt(ProjektInfo* project, int64_t position, int preset);

// After a mouse edit: every selected object that now overlaps an
// unselected object before it on its track gets the automatic-crossfade
// flag, while the automatic crossfades are on. The number flagged.
int MarkOverlapCrossfades(ProjektInfo* project);
// The effective fades of the tracks where a selected object with the
// automatic-crossfade flag overlaps an unselected one before it, derived
// again from the overlaps (after its start or fade-in was dragged).
void RefreshAutoCrossfades(ProjektInfo* project);

}  // namespace rx
