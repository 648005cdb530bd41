#pragma once
// Markers that pass through effects with the audio: adding them to a marker
// list, and the end markers that tell the tempo engine where the data ends.
#include <cstdint>

struct TAFXFillContext;

namespace rx {
struct CountedList;
struct MarkerListEntry;
struct ProjektInfo;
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

// The same for the marker list of a fill context, on any thread: with the
// room's marker records the list lock is not taken (see
// NewFillMarkerRecord for what is dropped when they run out).
rx::MarkerListEntry* AddFillMarker(TAFXFillContext* context, int64_t position, const char* name,
                                   int64_t secondValue);

// Looks for the markers "Data end" (position and target, -1 when it has
// none) and "Loop end" (position) in the context's marker list; each output
// may be null and is -1 when not found; the walk ends once every wanted one
// was found. True when "Data end" was found, or "Loop end" was wanted and
// found.
bool FindDataAndLoopEnd(const TAFXFillContext* context, int64_t* dataEnd, int64_t* loopEnd, int64_t* target);

// Hands the end position and the factor to the context's tempo engine when
// the position is 0 or more and the factor is not within 1e-6 of 0.
void SetTempoEngineDataEnd(TAFXFillContext* context, int64_t position, float factor);

// The type bit a marker named "Beat" carries once it has been seen.
inline constexpr uint32_t kMarkerTypeBeat = 0x40000;

// The "Beat" markers (the name in any case) of the project's marker list
// (kinds 0 and 2) or of its grid list (kind 1) that lie in [from, to]; any
// other kind counts none. A `to` not above `from` counts up to the
// project's end, a negative one only at `from` itself; 0, 0 counts the
// whole project. 0 without a project.
int CountBeatMarkersInRange(const rx::ProjektInfo* project, int kind, int64_t from, int64_t to);

// A marker in the context's list at `position` (start and end), named `name`
// ("Beat" when null or empty). end -1 keeps a point marker, 0 or more sets
// the end, kMarkerNameTravels makes a tag (end -2 with its flag). Null when
// the marker pool gives none.
rx::MarkerListEntry* AddEffectMarker(TAFXFillContext* context, int64_t position, const char* name, int64_t end);

// Copies the markers whose start lies in [position, position + count) into
// the context's list at outPosition + (start - position), with their names
// (at most 127 characters) as point markers; the number copied. Selector bit
// 0x4 takes the marker list; otherwise the grid list, 0x1 its entries that
// start a bar and 0x2 all the others. Beat markers seen get kMarkerTypeBeat.
// Any thread that fills the chain.
int CopyMarkersToEffect(TAFXFillContext* context, rx::ProjektInfo* project, int64_t position, int64_t count,
                        int64_t outPosition, int selector);
