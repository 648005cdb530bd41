#pragma once
// The stored ranges and the markers of a project as the view makes and
// finds them: new range entries and markers by request, the text and
// number searches, the next free marker number, copies between projects
// (positions in 64 bits, ratios in doubles) and the stored ranges F1..F10.
// User-interface thread.
#include <cstdint>
#include <string>

#include "engine/core/records.h"
#include "engine/project/ranges.h"

namespace rx {

// Markers of list 0 by name: exactly, or in prefix mode a name that begins
// with the text and goes on with no digit ("1" finds "1 Intro", not "12").
// CD markers match exactly unless includeCd.
MarkerListEntry* FindMarkerByText(ProjektInfo* project, const char* text, bool prefixMode, bool includeCd);
// Mode 2: the n-th CD track start; else "n" exactly, then as a prefix.
MarkerListEntry* FindNumberedMarker(ProjektInfo* project, int n, int mode);
// The smallest k >= 1 that no marker is named (as a prefix) by.
[[nodiscard]] int NextFreeMarkerNumber(ProjektInfo* project);
// Where the original recording's time stands: the position less the time
// display's origin (its milliseconds at `rate`, else its samples), not
// below 0; *outClamped 1 when a position above 0 was held at 0. A negative
// position gives 0.
int64_t OriginalTimeOffset(int64_t position, int32_t rate, int* outClamped);
// The time in the original recording of a position of a wave project
// edited from it, from the range entries flagged 0x200: the first holding
// the position (the first also takes positions before it), else the last.
// Positions and times are scaled to the other project's rate when one is
// given. -1 for other kinds and when no flagged entry with a time applies.
int64_t GetOriginalTimePosition(ProjektInfo* waveProject, ProjektInfo* otherProject, int64_t position,
                                MarkerListEntry** outEntry, int* outClamped);
// The n-th (from 0) flagged range's original time through
// OriginalTimeOffset (-1 when it has none or there is no n-th); the number
// of flagged ranges and the entry.
int64_t GetOriginalTimeRange(ProjektInfo* project, int n, int* outCount, MarkerListEntry** outEntry);
// CopyMarkers over [start, end] (end included) with flags | 0x9000.
uint32_t CopyAllMarkers(ProjektInfo* source, ProjektInfo* target, int64_t start, int64_t end, int64_t offset,
                        uint32_t flags);
// Both lists, positions times `ratio` (rounded); those in [start, end)
// land at position - start, reusing a marker already there.
void CopyMarkersScaled(ProjektInfo* source, ProjektInfo* target, int64_t start, int64_t end, double ratio);
// List 0 by exact name; the marker itself when it is in list 0.
MarkerListEntry* FindMarkerByName(ProjektInfo* project, const char* name);
MarkerListEntry* FindMarkerInList(ProjektInfo* project, const MarkerListEntry* marker);
// 0 for null.
[[nodiscard]] int64_t GetEntryPosition(const MarkerListEntry* entry);
// The nearest marker of list 0 before (direction < 0), after (> 0) or at
// (0) the position whose pool kind is `kind` (or `otherKind`, -1 none).
MarkerListEntry* FindMarkerNear(ProjektInfo* project, int64_t position, int direction, int kind, int otherKind);
// The range stored as "F<n>" selected; false when there is none.
bool GoToStoredRange(ProjektInfo* project, int n);
// The cursor to the marker FindNumberedMarker gives, the section centred
// on it when it lies outside; null when there is none.
MarkerListEntry* GoToMarker(ProjektInfo* project, int n, int mode);
// Markers "S" and "E" at the range's ends (markers there reused and
// renamed); an empty range is refused with the needs-a-range message.
bool SetRangeBorderMarkers(ProjektInfo* project);
// The range as "F<n>" (overwriting an F<n> there is) with the undo step
// "Define Field"; null for an empty range.
MarkerListEntry* StoreRange(ProjektInfo* project, int n);
// The n of "Other...": a name asked for.
inline constexpr int kStoreRangeAskName = 12;
// A marker named "n" (n >= 0, 0 unnamed; -1 the next free number; below
// -3 unnamed) at the position; a marker of that name moves there. Without a
// position (-1): the play position with atPlayPosition while this project
// plays, else the cursor; while recording, with atRecordPosition or
// "Flags5" 0x8000, the record position instead. -2 asks for a name
// (CCursorName), -3 for a number and a suffix (CMarkerNumberName), showing
// a temporary marker meanwhile; while recording the dialogs offer the
// record position, and the choice, unless atRecordPosition, becomes the
// "Flags5" switch; the dialog's shift total is subtracted. Null when the
// user cancels. The name's "Bar" / "Quar" start sets the bar or quarter
// bit; the window is redrawn and, with takeUndo, the undo step "Define
// Marker" taken.
MarkerListEntry* SetMarker(ProjektInfo* project, int n, bool atPlayPosition, bool atRecordPosition, int64_t position,
                           bool takeUndo);
// The commands' form: at the position (-1 the cursor), with the undo step.
inline MarkerListEntry* SetMarker(ProjektInfo* project, int n, int64_t position) {
  return SetMarker(project, n, false, false, position, true);
}
inline constexpr uint32_t kMarkerBar = 0x10000;
inline constexpr uint32_t kMarkerQuarter = 0x20000;
inline constexpr int kDefineMarkerUndoText = 513;  // "Define Marker"
inline constexpr uint32_t kFlags5MarkersAtRecordPosition = 0x8000;
inline constexpr int kDefaultMarkerNameText = 21321;  // "Marker"

// What the marker name dialogs remember while the program runs: the last
// name given (the next default raises its number), the suffix and the next
// number of numbered-and-named markers, and that number while recording.
struct MarkerDialogState {
  std::string defaultName;
  std::string suffix;
  int nextNumber = 1;
  int recordNumber = 1;
};
MarkerDialogState& GetMarkerDialogState();

// Bit of the settings word "Flags3": the user asked not to be asked again
// before every marker goes.
inline constexpr uint32_t kFlags3NoDeleteAllQuestion = 0x40;
inline constexpr int kDeleteAllQuestionId = 1052;  // "Would you delete all markers ?"
// "Would you delete all markers ?" with "Erase" and "Cancel" and the box
// against asking again (ticked, it sets the "Flags3" bit whichever button
// closed it); true at once while that bit is set. True for "Erase".
[[nodiscard]] bool ConfirmDeleteAllMarkers();
// Every marker of both lists from 0 to the project's length goes after
// ConfirmDeleteAllMarkers, in one undo step "Erase Marker" (an arrangement
// can take it back; a wave project gets its snapshot). 0 without markers
// or when the user cancelled: nothing changed.
int DeleteAllMarkers(ProjektInfo* project);

// The marker the user picked in a ruler is what "delete marker" acts on
// until the next press in the window. Remembers the project only; one
// window's pick does not reach another project's markers.
void SetMarkerDeleteRequest(const ProjektInfo* project);
void ClearMarkerDeleteRequest();
[[nodiscard]] bool IsMarkerDeleteRequested(const ProjektInfo* project);
// What "delete marker" would delete: the picked current marker, else a
// marker of either list at the cursor (an empty range); null when neither.
// `outList` receives its list.
[[nodiscard]] MarkerListEntry* MarkerToDelete(ProjektInfo* project, int* outList);
// One marker of list `list` goes in the undo step "Erase Marker" (CD
// markers renumbered, the marker views told, the window redrawn). 0 when
// the marker is not in that list: nothing changed.
int DeleteMarkerWithStep(ProjektInfo* project, MarkerListEntry* marker, int list);
// Deletes MarkerToDelete that way and forgets the pick. 0 when there was
// none: nothing changed.
int DeleteCurrentMarker(ProjektInfo* project);
// Every marker of both lists from the range's left to its right end (both
// ends included) goes in one undo step "Erase Marker". 0 for an empty
// range, no markers, or none inside: no step.
[[nodiscard]] bool CanDeleteMarkersInRange(const ProjektInfo* project);
int DeleteMarkersInsideRange(ProjektInfo* project);

}  // namespace rx
