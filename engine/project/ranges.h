#pragma once
// Range, marker, envelope and track-setting records copied and read the way
// the undo snapshots and the edits need them, without any window.
#include <cstdint>
#include <functional>

#include "engine/core/records.h"

namespace rx {

// Appends copies of the markers or ranges of `from` that start in
// [start, end] to `to`; the number copied, -1 when the pool runs out.
int CopyMarkersInRange(const ListHeader* from, ListHeader* to, int32_t* toCount, int64_t start,
                       int64_t end);
// Replaces the four envelopes of `to` by copies of those of `from`.
int CopyTrackEnvelopes(const SampleInfo* from, SampleInfo* to);
// The track settings that travel with undo: name, number, track flags,
// stereo-pair bits, the input switch and the switch groups.
void CopyTrackSettings(const SampleInfo* from, SampleInfo* to);
// The two program-wide remembered ranges A and B (a zoom's old and new
// section, the range at a mouse press). A negative start copies the
// project's range into A; otherwise slot B (slot != 0) or A takes
// [start, end] with -1 in the value words, so ri_Top != -1 tells a copied
// range from stored positions. Both start with -1 in every position word.
void SetRememberedRange(const ProjektInfo* project, int64_t start, int64_t end, int slot);
// The slot into destination; with clear both slots' ends become -1.
void GetRememberedRange(const ProjektInfo* project, RangeInfo* destination, int slot, bool clear);
// The track where what is placed into an arrangement goes: the first track
// of the marked range (a negative one gives 0), or with an empty range the
// first track the active pane shows; held to the project's tracks (0 for a
// null project). Any thread; reads the project only.
int32_t GetRangeTrack(const ProjektInfo* project);

// Replaces the project's marked range; its window (through the shell's
// hooks) shows it, the status and time displays tell it, and the read-ahead
// starts from its cursor.
void ApplyRangeSelection(ProjektInfo* project, const RangeInfo& range, int notify);
// The marked range becomes [start, end], both limited to the project's
// length, and goes into the range history; an end not after the start
// gives the cursor at start, which no history entry keeps. End -234 (or
// -1) places the cursor at start as given.
inline constexpr int64_t kRangeCursorAtStart = -234;
void SetRangeBounds(ProjektInfo* project, int64_t start, int64_t end);

// New range entries and markers by request, and the copies of markers and
// ranges between projects (positions in 64 bits, ratios in doubles).
inline constexpr int kMarkerRequestFind = 0;     // reuse an entry of the same bounds (and name)
inline constexpr int kMarkerRequestNew = 1;      // always a new entry
inline constexpr int kMarkerRequestRefuse = 2;   // none when the bounds exist
inline constexpr int kMarkerRequestAutomatic = 3;  // reuse an automatic entry
inline constexpr uint32_t kRangeStateAutomatic = 0x100;

struct MarkerRequest {
  int64_t start = 0;
  int64_t end = 0;
  int32_t boundA = 0;
  int32_t boundB = 0;
  const char* name = nullptr;
  int32_t mode = kMarkerRequestFind;
};

MarkerListEntry* NewRangeEntry(ProjektInfo* project, const MarkerRequest& request);
MarkerListEntry* NewCursorEntry(ProjektInfo* project, const MarkerRequest& request, int list);
// Type bits, the CD texts and ISRC, and (unless flags bit 0x4000) the
// bound words, flag word and number of `source` into `target`.
void CopyMarkerAttributes(MarkerListEntry* target, const MarkerListEntry* source, uint32_t flags);
// Every range of the source inside [start, end] but "All", shifted by -start.
void CopyRanges(ProjektInfo* source, ProjektInfo* target, int64_t start, int64_t end);
// The markers of both lists in [start, end) at ratio x (position - start) +
// offset (ratio <= 0: 1); flags 0x10 skip plain markers, 0x20 CD markers,
// 0x40000 ratio from the two rates, 0x100000 reuse a marker already at the
// place, 0x80000 merge a copy into a like marker there, 0x8000 finish the
// target (sorted, CD tracks numbered, rulers redrawn through the hook
// below, the marker manager told). A source may copy into itself: markers added by the copy are not
// copied again. Returns flags.
inline constexpr uint32_t kCopyMarkersFinish = 0x8000;
uint32_t CopyMarkers(ProjektInfo* source, ProjektInfo* target, int64_t start, int64_t end, int64_t offset,
                     uint32_t flags, double ratio);
// The windows redraw a project's rulers after a finished copy (installed by
// the shell); empty: nothing is redrawn, as without windows.
void SetMarkerRulerRedraw(std::function<void(ProjektInfo*)> redraw);

}  // namespace rx
