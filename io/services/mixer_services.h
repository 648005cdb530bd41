#pragma once
// Mixer-window data kept in the project model's records.
#include <cstdint>

namespace rx {

struct SampleExtension;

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

}  // namespace rx
