#pragma once
// Mixer-window data kept in the project model's records.
#include <cstdint>

namespace rx {

struct SampleExtension;
struct TrackMixSettings;

// One entry of a track's mixer control table (kept in the sample extension).
struct MixerControlEntry {
  int32_t id;
  int32_t value;
  int32_t flags;
  int32_t spare;
};

// Frees the array of mixer control entries that the sample extension may
// hold and clears its pointer and count.
void FreeSampleExtMixData(SampleExtension* extension);

// A track's aux-send array: a count and a reserved word, then count entries
// of three words (memory type 18). FreeAuxSends frees it; CopyAuxSends
// gives `to` its own copy of `from`'s after freeing its own (0 when memory
// runs out; `to` then has none).
void FreeAuxSends(TrackMixSettings* tms);
int CopyAuxSends(const TrackMixSettings* from, TrackMixSettings* to);

}  // namespace rx
