#pragma once
// Objects placed on the tracks of an arrangement from the active wave
// project: creation, free-place search, trimming to a shortened source and
// gain of a range.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Fade modes of InsertNewObject.
inline constexpr int kFadeDefaults = 0;
inline constexpr int kFadeNoRatios = 1;
inline constexpr int kFadeOutAsIn = 2;

PlayListEntry* InsertNewObject(ProjektInfo* arrangement, int64_t position, int32_t firstTrack,
                               uint32_t ignored1, uint32_t ignored2, uint32_t objectFlags,
                               const char* name, int redraw, SampleInfo** outTrack, int fadeMode,
                               int interactive);
PlayListEntry* InsertNewObjectAddTracks(ProjektInfo* arrangement, int64_t position, int32_t track,
                                        uint32_t ignored1, uint32_t ignored2, uint32_t objectFlags,
                                        const char* name, int redraw, int atPosition,
                                        SampleInfo** outTrack);
PlayListEntry* InsertObjectAtFreePlace(ProjektInfo* arrangement, int64_t position,
                                       int32_t startTrack, uint32_t ignored1, uint32_t ignored2,
                                       uint32_t objectFlags, const char* name, int redraw,
                                       SampleInfo** outTrack);
void TrimObjectsToProjektLength(ProjektInfo* arrangement, const ProjektInfo* wave);
void TrimObjectsInAllArrangements(const ProjektInfo* wave);
// Replaces the arrangement's markers in [start, end] by the wave project's,
// for each object of the first track that shows the wave project over it.
void CopyWaveMarkersToView(const ProjektInfo* wave, ProjektInfo* arrangement, int64_t start,
                           int64_t end);
// The track at an index, or null.
SampleInfo* GetTrack(const ProjektInfo* project, int32_t index);

}  // namespace rx
