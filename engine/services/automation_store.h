#pragma once
// Automation lanes: finding, creating and freeing the lanes of an object or
// of a lane list embedded in another record, their default value ranges,
// the pairing of the fade and pan/volume lanes, their state flags and the
// table of the lanes the list window knows.
//
// Threads: the user-interface thread. Appending and removing take the list
// lock (ListAccess 0); searching takes none.
#include <cstdint>

namespace rx {

struct RubberBand;
struct PlayListEntry;
struct CountedList;
struct ProjektInfo;

inline constexpr uint32_t kLaneActive = 0x01;
inline constexpr uint32_t kLaneFlagged = 0x02;    // holds a curve of its own
inline constexpr uint32_t kLaneThirdState = 0x10;
inline constexpr uint32_t kLaneInGenericList = 0x100;
inline constexpr uint32_t kLaneEmbedded = 0x200;  // part of another record, never freed alone

// The object's lane with that id; null for a null object or a negative id.
// With create set a missing lane is made (null when memory runs out).
RubberBand* FindAutomationLane(PlayListEntry* object, int32_t laneId, bool create = false);
// A lane of that id emptied (points freed, flags cleared) when it exists,
// else a new one appended, with the default range for ids below 4096.
RubberBand* CreateAutomationLane(PlayListEntry* object, int32_t laneId);
// Frees every lane of the object with its points.
void FreeAllAutomationLanes(PlayListEntry* object);

// Mode 0 finds only, 1 creates a missing lane, 2 creates it marked 0x100.
RubberBand* FindLaneInList(CountedList* list, int32_t laneId, int32_t mode);
// As CreateAutomationLane, but no range is set and the cached points stay.
RubberBand* CreateLaneInList(CountedList* list, int32_t laneId, bool markGeneric);

// Frees the record alone (the caller frees the points first); a lane
// embedded in another record is left alone.
void FreeAutomationLane(RubberBand* lane);
// -1 for the first lane of a pair, +1 for the second, 0 outside the pairs
// (partner -1 then).
[[nodiscard]] int32_t GetPairedAutomationLane(int32_t laneId, int32_t* partner);
// False for ids 4096 to 8191 (nothing written); otherwise the range is
// -32767..32767, or the table row's range for a lane of the table (true).
bool GetDefaultLaneRange(int32_t laneId, float* minValue, float* maxValue);

bool IsLaneActive(PlayListEntry* object, int32_t laneId, RubberBand* lane);
bool IsLaneFlagged(PlayListEntry* object, int32_t laneId);
void SetLaneFlag(PlayListEntry* object, int32_t laneId);
void ClearLaneFlag(PlayListEntry* object, int32_t laneId);
// The object's display data are stale.
void LaneChanged(ProjektInfo* project, PlayListEntry* object);

// The lane table: a header row and twelve lanes.
struct LaneTableRow {
  int32_t group;
  int32_t laneId;
  int32_t nameString;
  uint32_t colour;  // COLORREF
  int32_t spare;
  uint8_t listed;
  float defaultMin;
  float defaultMax;
};
int32_t GetLaneTableCount();
// The lane id of a row; -1 outside the table.
int32_t GetLaneTableId(int32_t row);
const LaneTableRow* GetLaneTableRow(int32_t row);
// Owners that are not objects have no active lanes.
bool IsTableLaneActive(const void* owner, int32_t laneId);

}  // namespace rx
