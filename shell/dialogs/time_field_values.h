#pragma once
// The value side of the program's time fields: what a field of a given
// kind shows for a project (the range start or play position, the range
// length, the range end, the recording position) and how a value typed
// into it moves the cursor or the range. The time display, the project
// windows' time fields and their in-place editor share these.
//
// User-interface thread.
#include <cstdint>
#include <string>

namespace rx {

struct ProjektInfo;

// Field kinds (the rows a time display or a window's time-field group
// shows).
inline constexpr int kTimeFieldStart = 0;     // play position while playing, else the range start
inline constexpr int kTimeFieldLength = 1;    // range length
inline constexpr int kTimeFieldEnd = 2;       // range end
inline constexpr int kTimeFieldMouse = 3;     // the mouse position (no value here)
inline constexpr int kTimeFieldMixer = 8;     // the mixer's value (no value here)
// Counted from the start field's position: from the CD start (the first
// track start), to the CD end (the project length), into the current CD
// track, to that track's end.
inline constexpr int kTimeFieldCdStart = 18;
inline constexpr int kTimeFieldCdEnd = 19;
inline constexpr int kTimeFieldCdTrack = 20;
inline constexpr int kTimeFieldCdTrackEnd = 21;
inline constexpr int kTimeFieldRecord = 22;   // recording position
inline constexpr int kTimeFieldKinds = 24;

// The value a field of `kind` edits: the range's low end, its length or its
// high end for kinds 0 to 2, the CD counts for 18 to 21 (the shown value,
// negative as 0), the recording position (the low end while nothing
// records) for 22; -1 for a kind that is not editable (and for no
// project).
[[nodiscard]] int64_t GetTimeDisplayFieldValue(const ProjektInfo* project, int kind);
// A value typed into a field of `kind` moves the cursor or the range
// (lo, hi its ends; Alt held: `keepLength`):
//   0: negative: the cursor at hi; a cursor: the cursor at v (the view
//      follows unless playing); keepLength: the range moved to start at v;
//      else [v, hi];
//   1: negative: [hi + v, hi]; keepLength: [hi - v, hi]; else [lo, lo + v];
//   2: negative: the cursor at lo; a cursor: as otherwise; keepLength: the
//      range moved to end at v; else [v, lo], ends in order;
//   18 to 21: w = CD start + v, CD end - v, track start + v (inside a
//      pause the next track's), track end - v: negative w: the cursor at
//      hi; a cursor: the cursor at w (the view follows unless playing);
//      keepLength: the range moved to start at w; else [min(w, hi),
//      max(w, hi)];
//   22: the cursor at v unless recording (the view follows unless playing).
// The ends are held to the project. False for a kind that is not editable.
bool SetTimeDisplayFieldValue(ProjektInfo* project, int kind, int64_t value, bool keepLength);
// The text a field of `kind` shows: its value in the project's time unit,
// empty for the length and the end while there is no range and for kinds
// without a value of their own. The CD counts read as lengths, with a "-"
// inside a pause.
[[nodiscard]] std::string GetTimeDisplayFieldText(const ProjektInfo* project, int kind);
// The short label drawn beside the value ("St.", "Len", "End", ...).
[[nodiscard]] std::string GetTimeDisplayFieldShortLabel(int kind);

}  // namespace rx
