#pragma once
// Markers that pass through effects with the audio: adding them to a marker
// list, and the end markers that tell the tempo engine where the data ends.
#include <cstdint>

struct TAFXFillContext;

namespace rx {
struct CountedList;
struct MarkerListEntry;
}  // namespace rx

// Second values of AddMarkerToList.
inline constexpr int64_t kMarkerKeepSecond = -1;
inline constexpr int64_t kMarkerNameTravels = -2;
// The flag of a marker whose own name travels with it.
inline constexpr uint32_t kMarkerFlagNameTravels = 0x40000000;

// A new marker at `position` appended to the holder's list (which must be
// initialised), named `name` ("Beat" when null or empty). A second value of
// 0 or more becomes the marker's second position, kMarkerNameTravels marks a
// marker whose name travels with it, kMarkerKeepSecond leaves it. Null when
// the holder is null or the marker pool ran out.
rx::MarkerListEntry* AddMarkerToList(rx::CountedList* holder, int64_t position, const char* name,
                                     int64_t secondValue);

// Looks for the markers "Data end" (position and target, -1 when it has
// none) and "Loop end" (position) in the context's marker list; each output
// may be null and is -1 when not found. True when a wanted one was found.
bool FindFillEndMarkers(const TAFXFillContext* context, int64_t* dataEnd, int64_t* loopEnd, int64_t* target);

// Hands the end position and the factor to the context's tempo engine when
// the position is 0 or more and the factor is not within 1e-6 of 0.
void SetTempoEngineEnd(TAFXFillContext* context, int64_t position, float factor);
