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

// Cuts away what lies on `trackCount` tracks from `firstTrack` between
// rangeStart and rangeEnd, except the objects takes record into; objects
// reaching into the range keep their parts outside it. `takeStart` is
// where the take begins (the range start of a crossfading take lies half a
// crossfade behind it). 0 when a split failed (the pool), 1 otherwise.
int ClearRangeForTake(ProjektInfo* arrangement, int firstTrack, int trackCount, int64_t takeStart,
                      int64_t rangeStart, int64_t rangeEnd);
// The object a take records into on its track, or null.
[[nodiscard]] PlayListEntry* FindTakeObject(ProjektInfo* arrangement, const RecordTake& take, int track);
// Makes the object of each used slot of the unit that has recorded frames
// and has none yet; the objects of slot 0 and 1 go to the out arguments
// (either may be null). The number made.
int InsertRecordObjects(RecordUnit* unit, PlayListEntry** slot0, PlayListEntry** slot1);
// Brings the objects of the unit's takes to `frames` recorded frames
// (negative: what each take recorded), making those that are missing (the
// user may have deleted one meanwhile).
void UpdateUnitRecordObjects(ProjektInfo* arrangement, RecordUnit* unit, int64_t frames);
// The same for every unit recording into the arrangement.
void UpdateRecordObjects(ProjektInfo* arrangement);
// Clears the take mark of every object of every track.
void ClearObjectTakeMarks(ProjektInfo* arrangement);

// Places or sizes a take's object on the track: `frames` from the take's
// first frame at `objectStart`, named `name`. The object found by
// FindTakeObject keeps its place; a new one is placed at objectStart. Null
// when the pool has no entry or there is no such track.
PlayListEntry* PlaceTakeObject(RecordTake& take, ProjektInfo* arrangement, int track, int64_t objectStart,
                               int64_t frames, const char* name);

}  // namespace rx
