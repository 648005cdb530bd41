#pragma once
// The beat markers of a project and its beat grid. "Beat" markers (the
// name in any case) of the marker list (list 0) mark single beats; the
// grid list (list 1) holds bar and quarter markers whose kind word is a
// BeatInfoWord and whose type bits carry kGridMarkerTypeBit. A selector
// with kBeatInfoBeatSelector means the "Beat" markers of the marker list,
// any other selector the grid entries whose kind shares a bit with it.
//
// Range rule: where an operation takes start and end, an end not after the
// start means the single position of the start when it is negative and the
// project's end otherwise (0, 0 is the whole project); both ends count.
// Positions are 64-bit sample positions throughout.
// User-interface thread.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rx {
struct ProjektInfo;
struct MarkerListEntry;
}  // namespace rx

// Type bits of a grid marker.
inline constexpr uint32_t kGridMarkerTypeBit = 0x8000;
// Second flag word bit of a beat marker flagged for deletion.
inline constexpr uint32_t kBeatMarkerFlagged = 0x800;

// True when the marker's name is "Beat" in any case.
[[nodiscard]] bool IsBeatMarker(const rx::MarkerListEntry* marker);
// Gives a beat marker its type bit kMarkerTypeBeat (the loader and the
// effect copy call it for every marker they see).
void MarkIfBeatMarker(rx::MarkerListEntry* marker);

// The kind word of a grid entry (a plain kind found again from the name
// of an entry read back from a file).
[[nodiscard]] uint32_t GetGridMarkerKind(const rx::MarkerListEntry* marker);

// The name of a grid kind: 1 "Bar", 2 "Quar", 3 "Quar,Bar", 4 "Beat",
// 8 "Pitch", 0 empty; another kind writes nothing. The buffer should hold
// 16 bytes.
void GetBeatGridKindName(uint32_t kind, char* buffer, size_t size);

// Grid entries whose kind has the quarter bit.
[[nodiscard]] int CountQuarterGridMarkers(const rx::ProjektInfo* project);
[[nodiscard]] bool HasQuarterGridMarkers(const rx::ProjektInfo* project, int count);
// 0 for anything but a wave project; its first sample's flags word, or
// the project's flags without a sample.
[[nodiscard]] uint32_t GetProjektSampleFlags(const rx::ProjektInfo* project);

// A "Beat" marker at the position (selector with the beat bit; a beat
// marker already there is reused and always gives true), or a grid marker
// named after the selector with the selector as kind (4 for 0). A grid
// entry already at the position is reused. False without memory.
bool AddBeatGridMarker(rx::ProjektInfo* project, int64_t position, uint32_t selector);
// The same with the caller's name (null: "Beat", or the kind name); the
// grid form always makes a new entry.
bool AddNamedBeatGridMarker(rx::ProjektInfo* project, int64_t position, const char* name, uint32_t selector);

// The first marker the selector picks in [start, end] (range rule): its
// position, -1 when none; `*iterator` is the marker found (null when none)
// and `*out` is set to 0.
int64_t FindFirstBeatGridMarker(const rx::ProjektInfo* project, const rx::MarkerListEntry** iterator, int* out,
                                uint32_t selector, int64_t start, int64_t end);
// The next one after `*iterator`, the same way.
int64_t FindNextBeatGridMarker(const rx::ProjektInfo* project, const rx::MarkerListEntry** iterator, int* out,
                               uint32_t selector, int64_t start, int64_t end);

// With the beat selector: false when `flag` is false; else removes from
// both lists every marker whose name contains "Beat" (case kept) in the
// range, true. Otherwise the grid entries the selector picks in the range
// go; true.
bool DeleteBeatGridMarkers(rx::ProjektInfo* project, int64_t start, int64_t end, bool flag, uint32_t selector);
// Deletes the beat markers flagged with kBeatMarkerFlagged (the markers at
// each one's position).
void DeleteFlaggedBeatMarkers(rx::ProjektInfo* project);

// The positions of the range's beat markers in order (emptied first);
// nothing unless start < end. True when any.
bool CollectBeatMarkerPositions(const rx::ProjektInfo* project, std::vector<int64_t>* positions, int64_t start,
                                int64_t end);
// Nothing unless start < end; else the beat markers of [start, end] are
// replaced by one at each position inside it (a negative start takes all
// up to the end). True when one was added.
bool ReplaceBeatMarkers(rx::ProjektInfo* project, const std::vector<int64_t>& positions, int64_t start,
                        int64_t end);

// The plain forms the stretch dialogs use, with the range rule above.
// A "Beat" marker at the position, in position order; null without memory.
rx::MarkerListEntry* AddBeatMarker(rx::ProjektInfo* project, int64_t position);
// Deletes the markers named "Beat" (any case) in the range; the number.
int DeleteBeatMarkersInRange(rx::ProjektInfo* project, int64_t start, int64_t end);
// The positions of the beat markers in the range (the array emptied
// first); true when there were any.
bool SaveBeatMarkerPositions(const rx::ProjektInfo* project, std::vector<int64_t>* positions, int64_t start,
                             int64_t end);
// The range's beat markers replaced by one at each kept position inside it.
void RestoreBeatMarkerPositions(rx::ProjektInfo* project, const std::vector<int64_t>& positions, int64_t start,
                                int64_t end);
// Sets kBeatMarkerFlagged on the beat marker at the position; false for a
// negative position or when there is none there.
bool FlagBeatMarkerAt(rx::ProjektInfo* project, int64_t position);
