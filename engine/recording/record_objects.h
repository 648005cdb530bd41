#pragma once
// The arrangement objects of a running recording. Each take gets its object
// with the first block written and the object grows with every block, so
// the user sees the take while it records; the stop turns it into the
// take's final object. Whatever lay on the take's tracks under it is cut
// away. User-interface thread (the mix reads the objects meanwhile, so
// they are changed under the object-list lock).
#include <cstdint>

namespace rx {

struct ProjektInfo;
struct PlayListEntry;
struct RecordTake;
struct RecordUnit;
struct SampleInfo;

// ple_State: the object was made by the running start (cleared when the
// recording has ended). The object a take records into carries
// kObjStateRecordTarget (engine/edit/arr_objects.h).
inline constexpr uint32_t kObjStateTakeMark = 0x20;
// The colour of takes while the main frame has built no colour table, and
// of takes in the arrangement of a wave view.
inline constexpr uint32_t kTakeColourDefault = 0x804000;

// The main frame's colour table: a leading 4-byte word, then 256 entries of
// 4 bytes with red, green and blue in the first three. Null: none. The
// table must outlive its use.
void SetTakeColourTable(const uint8_t* table);
// Entry (index x 16 + counter + 20) mod 256 of the table as red + green x
// 256 + blue x 65536; kTakeColourDefault without a table.
[[nodiscard]] uint32_t GetTakeColour(int index, int counter);

// Whether the track that owns the unit's slot is still armed.
[[nodiscard]] bool IsSlotTrackArmed(const RecordUnit* unit, int slot);
// The sample a unit records: its left (or only) target's, else its right
// target's; null when neither is used.
[[nodiscard]] SampleInfo* GetUnitRecordSample(const RecordUnit* unit);

// The crossfade a take makes with the material it records over: the
// arrangement's automatic crossfade time in frames, 0 while the automatic
// crossfades are off. The take's range is cleared but for half of it at
// either end, so the crossfade centres on the take's ends.
[[nodiscard]] int64_t TakeCrossfadeFrames(const ProjektInfo* arrangement);
// A new take object on the track: with the crossfades on it gets the
// automatic-crossfade flag when an object before it reaches past its
// start; the track's fades are derived again from the overlaps.
void CrossfadeTakeObject(ProjektInfo* arrangement, int track, PlayListEntry* take);

// Cuts away what lies on `trackCount` tracks from `firstTrack` between
// rangeStart and rangeEnd (an end not after the start clears one frame),
// except the objects takes record into; objects reaching into the range
// keep their parts outside it. `takeStart` is where the take begins (the
// range start of a crossfading take lies half a crossfade behind it): the
// pieces split off grouped objects behind the range share one new group
// number per take start (RecordStateBlock::TakeSplitGroup). With the
// automatic crossfades on, the piece behind the range gets the
// automatic-crossfade flag. 0 when a split failed (the pool), 1 otherwise.
int ClearRangeForTake(ProjektInfo* arrangement, int firstTrack, int trackCount, int64_t takeStart,
                      int64_t rangeStart, int64_t rangeEnd);
// Frees position + [start, end) on `trackCount` tracks from `firstTrack` as
// for a new take, for sound placed into an arrangement from outside (a
// video's track): objects reaching into the span keep their parts outside
// it. 0 when a split failed, 1 otherwise.
int ClearTrackSpan(ProjektInfo* arrangement, int firstTrack, int trackCount, int64_t position, int64_t start,
                   int64_t end);
// The object a take records into on its track, or null.
[[nodiscard]] PlayListEntry* FindTakeObject(ProjektInfo* arrangement, const RecordTake& take, int track);
// Makes the object of each used slot of the unit that has recorded frames
// and has none yet; the objects of slot 0 and 1 go to the out arguments
// (either may be null). The number made.
int InsertRecordObjects(RecordUnit* unit, PlayListEntry** slot0, PlayListEntry** slot1);
// Brings the objects of the unit's takes to `frames` recorded frames, at
// most what each take recorded (negative: all of it), making those that are
// missing (the user may have deleted one meanwhile). While the arrangement
// plays along with an empty range an object ends no later than the play
// position less one pixel and 100 samples. The arrangement grows to a
// minute behind the takes.
void UpdateUnitRecordObjects(ProjektInfo* arrangement, RecordUnit* unit, int64_t frames);
// Brings the objects of every unit recording into the arrangement to the
// shortest length any of its takes recorded and has the window repaint its
// tracks; nothing while a punch records, for a wave project or one shown as
// an arrangement, or without the arrangement's window. Forgets the group
// number of split pieces.
void UpdateRecordObjects(ProjektInfo* arrangement);
// Clears the take mark of every object of every track.
void ClearObjectTakeMarks(ProjektInfo* arrangement);

// pi_StateFlags of an undo snapshot: it holds the state a recording began
// from. Only in memory: snapshots are never stored.
inline constexpr uint32_t kPiStateRecordUndoMark = 0x80000;
// The undo state a recording began from. MarkUndoBeforeRecording marks the
// snapshot the arrangement stands at (the only one when it has fewer than
// two; none when it stands at none) and notes in RecordUndoFlags bit 0 that
// the recording's undo is taken care of. DiscardUndoAfterRecordMark drops
// every snapshot taken after the marked one, so that the steps of a
// discarded recording cannot be redone, and leaves the arrangement standing
// at the marked state; 0 when no snapshot is marked (nothing changes).
// ClearUndoRecordMarks forgets the mark once the recording is kept.
// User-interface thread.
void MarkUndoBeforeRecording(ProjektInfo* project);
int DiscardUndoAfterRecordMark(ProjektInfo* project);
void ClearUndoRecordMarks(ProjektInfo* project);

// Places or sizes a take's object on the track: `frames` from the take's
// first frame at `objectStart`, named `name`. The object found by
// FindTakeObject keeps its place; a new one is placed at objectStart. Null
// when the pool has no entry or there is no such track.
PlayListEntry* PlaceTakeObject(RecordTake& take, ProjektInfo* arrangement, int track, int64_t objectStart,
                               int64_t frames, const char* name);

}  // namespace rx
