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

// 32 for a marker whose name travels with it, 2 "Data end", 4 "Loop end",
// 1 "Beat", 16 "Quar", 8 a name equal to or containing "Bar", 0x8000 any
// other name, 0 an empty name (names compared without regard to case).
uint32_t GetMarkerKind(const rx::MarkerListEntry* marker);
// The fixed name of a kind, the record's own name for kind 32, else null.
const char* GetMarkerKindName(const TAEMarker* record);
