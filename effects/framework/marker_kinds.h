#pragma once
// The kinds of markers that travel through effects with the audio.
#include <cstdint>

struct TAEMarker;
namespace rx {
struct MarkerListEntry;
}

inline constexpr uint32_t kMarkerKindBeat = 1;
inline constexpr uint32_t kMarkerKindDataEnd = 2;
inline constexpr uint32_t kMarkerKindLoopEnd = 4;
inline constexpr uint32_t kMarkerKindBar = 8;
inline constexpr uint32_t kMarkerKindQuarter = 16;
inline constexpr uint32_t kMarkerKindNamed = 32;
inline constexpr uint32_t kMarkerKindOther = 0x8000;

// 32 for a marker whose name travels with it (flag 0x40000000, tested
// first), 0 an empty name, 2 "Data end", 4 "Loop end", 1 "Beat", 16 "Quar"
// (each without regard to case), 8 "Bar" in any case or a name containing
// "Bar" as written, 0x8000 any other name.
uint32_t ClassifyEffectMarkerName(const char* name, uint32_t markerFlags);
// Beats, the loop end and the data end: the kinds a full run of others
// must never crowd out (a stretch that never sees its data end never ends).
inline constexpr bool IsOrderedMarkerKind(uint32_t kind) { return (kind & 0x7) != 0; }
// The same for a marker of a list (0 without one).
uint32_t ClassifyEffectMarker(const rx::MarkerListEntry* marker);
// The fixed name of a kind, the record's own name for kind 32, else null.
const char* GetEffectMarkerKindName(const TAEMarker* record);
