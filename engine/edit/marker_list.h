#pragma once
// Deleting markers (one, with its paired index range, or those of a span
// that pass a set of filters) and removing the duplicate that adding or
// naming a marker can leave. UI thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

// Kind filter bits: a set bit keeps that kind of marker.
inline constexpr uint32_t kMarkerKindPlain = 0x400000;
inline constexpr uint32_t kMarkerKindOwn = 0x800000;     // second flag word bit 3
inline constexpr uint32_t kMarkerKindCdTrack = 0x2000000; // track starts and 0x1000 markers
inline constexpr uint32_t kMarkerKindSubIndex = 0x4000000;
inline constexpr uint32_t kMarkerKindPause = 0x8000000;

// Links the entry into marker list `list` behind the last marker that is
// not later, so a list in position order stays in order.
void InsertMarkerSorted(ProjektInfo* project, MarkerListEntry* entry, int list);

// The kind filter bit of an entry.
uint32_t MarkerKindBit(const MarkerListEntry* entry);

// Unlinks the entry from marker list `list` (0 or 1) and frees it; with the
// paired-range bit the range "F<number>" goes too. Null is ignored.
void DeleteMarker(ProjektInfo* project, MarkerListEntry* entry, int list);

// Deletes the markers of both lists in [start, end] (both inclusive) that
// pass every filter: `nameFilter` (null, or a part of the name), `typeMask`
// (-1 all, 0 all without CD bits 0xE00, else a shared type bit),
// `excludedTypes`, `excludedFlags` and `kindFilter` (see kMarkerKind...).
// CD markers left are sorted and renumbered. 1 when `refresh` redrew the
// window, else 0.
int DeleteMarkersInRange(ProjektInfo* project, int64_t start, int64_t end, const char* nameFilter,
                         uint32_t typeMask, bool refresh, uint32_t excludedTypes, uint32_t excludedFlags,
                         uint32_t kindFilter);

// Compares the entry with the markers at exactly its position and deletes
// one of a duplicate pair. 1 when a marker went. `survivor`, when given,
// receives the entry that stands for `entry` afterwards.
int MergeDuplicateMarker(ProjektInfo* project, MarkerListEntry* entry, int list,
                         MarkerListEntry** survivor = nullptr);

// True for a non-empty text of the digits 0 to 9 only.
bool IsAllDigits(const char* text);

// The first range of that name, or null.
MarkerListEntry* FindRangeByName(ProjektInfo* project, const char* name);

}  // namespace rx
