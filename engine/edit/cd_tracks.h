#pragma once
// What the CD track list window does to a project's CD markers, apart from
// the window: which entries it lists, their row labels, the fields it
// commits (name kinds, ISRC, start), new track starts, the copy of flags
// and ISRC numbers to all tracks and the marker list export. User-interface
// thread.
#include <cstdint>
#include <string>

#include "engine/core/records.h"

namespace rx {

// Marker type bits the window edits.
inline constexpr uint32_t kMarkerBarKind = 0x10000;
inline constexpr uint32_t kMarkerQuarterKind = 0x20000;
inline constexpr uint32_t kMarkerCopyProtection = 0x800000;
inline constexpr uint32_t kMarkerPreEmphasis = 0x1000000;
inline constexpr uint32_t kMarkerSecondGeneration = 0x40000000;

inline constexpr int kIllegalIsrcTextId = 402;
inline constexpr int kNewTrackTries = 20;

// A name equal to "Bar" (any case) gives the bar kind, "Quar" the quarter
// kind; any other name leaves the kind.
void SetMarkerKindFromName(MarkerListEntry* entry);

// Track starts whose kind bit is clear in the filter word (all of them
// with `allTracks`, the window attached to an object).
[[nodiscard]] bool IsListedMarker(const MarkerListEntry* entry, uint32_t filter, bool allTracks);
// What the list adds to the positions it shows: for a wave project shown on
// behalf of an object, the original time position of the object's source
// when it is not negative; else 0.
[[nodiscard]] int64_t GetMarkerDisplayOffset(const PlayListEntry* object);

// "T:%2ld" with the track number, "S:%2ld %2ld" with the track number and
// the index + 1 of a sub-index, "P:" for a pause; empty for other entries.
[[nodiscard]] std::string FormatMarkerKindLabel(ProjektInfo* project, const MarkerListEntry* entry);

// Message 402 with `text` for its %s.
[[nodiscard]] std::string IllegalIsrcMessage(const std::string& text);

// The ISRC field's text for the entry: a valid one (upper-cased, or empty
// for spaces) is stored, raising the change counter when it changed; an
// invalid one is not stored (the old one stays) and gives false. `text`
// gets the normalised form.
[[nodiscard]] bool CommitIsrc(ProjektInfo* project, MarkerListEntry* entry, std::string* text);

// Where "New track" puts a track start for the cursor: the cursor on a CD
// frame, then 4 s later while another track start stands too close (from 0
// again at the project end); the 20th candidate is taken anyway.
[[nodiscard]] int64_t NewTrackPosition(ProjektInfo* project, int64_t cursor);

// The start field's position for the entry (display offset already
// subtracted): not below 0, within the project (an arrangement is first
// made 1 s longer than the new start), on a CD frame. 1 when the entry
// moved (list re-sorted, tracks renumbered), 0 when the start is
// unchanged, -1 when a track start may not stand there (nothing changed).
[[nodiscard]] int CommitTrackStart(ProjektInfo* project, MarkerListEntry* entry, int64_t position);

// Bits of ApplyToAllTracks.
inline constexpr uint32_t kApplyIsrcStep1 = 1;
inline constexpr uint32_t kApplyIsrcStep10 = 2;
inline constexpr uint32_t kApplyIsrcStep100 = 4;
inline constexpr uint32_t kApplyIsrcStep1000 = 8;
inline constexpr uint32_t kApplyIsrcAsIs = 16;
inline constexpr uint32_t kApplyPreEmphasis = 32;
inline constexpr uint32_t kApplyCopyProtection = 64;
inline constexpr uint32_t kApplySecondGeneration = 128;
// The states of the three boxes and the ISRC field's text.
struct TrackFieldStates {
  bool preEmphasis = false;
  bool copyProtection = false;
  bool secondGeneration = false;
  std::string isrc;
};
// Over marker list 0: the chosen flags to every entry; the ISRC to every
// track start, its seven-digit number part raised by k x step for the k-th
// track start (wrapping past 9,999,999). True when any ISRC was written.
bool ApplyToAllTracks(ProjektInfo* project, uint32_t bits, const TrackFieldStates& fields);

// The export text: header blocks, then one line per listed entry (kind
// label, start + offset in the project's unit, name).
[[nodiscard]] std::string MarkerListExportText(ProjektInfo* project, uint32_t filter, bool allTracks,
                                               int64_t offset, const std::string& programName,
                                               const std::string& date);

}  // namespace rx
