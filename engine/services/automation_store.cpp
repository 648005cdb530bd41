/*
 * Keeps automation lanes as records in counted lists, an object's own or one inside another
 * record, and finds them by lane id with a linear search. Creating a lane first looks for one with
 * the same id and empties it, so a list does not gain a second lane of that id here. Changes to an
 * object's list run inside an ObjectListEdit, and a lane's points are freed before its record. A
 * constant table supplies the default ranges and answers the row queries.
 */
#include "engine/services/automation_store.h"

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/core/object_list_edit.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/playback/object_selection.h"

namespace rx {

namespace {

// A COLORREF holds red in its lowest byte and blue in the third, hence the place of the FF.
constexpr uint32_t kBlue = 0x00FF0000;  // RGB(0, 0, 255)

// Row 0 is the header: its lane id 100 is the group number that the rows below carry in their
// first column.
constexpr LaneTableRow kLaneTable[] = {
    {-1, 100, 21700, 0, 0, 0, 0.0f, 0.0f},
    {100, 0, 21601, kBlue, 0, 0, 0.0f, 0.0f},
    {100, 1, 21602, kBlue, 0, 0, 0.0f, 0.0f},
    {100, 2, 21603, kBlue, 0, 0, 0.0f, 0.0f},
    {100, 3, 21604, kBlue, 0, 0, 0.0f, 0.0f},
    {100, 6, 21601, kBlue, 0, 0, 0.0f, 0.0f},
    {100, 7, 21601, kBlue, 0, 0, 0.0f, 0.0f},
    {100, 8, 21601, kBlue, 0, 0, 0.0f, 0.0f},
    {100, 9, 21601, kBlue, 0, 0, 0.0f, 0.0f},
    {100, 10, 21601, kBlue, 0, 0, 0.0f, 0.0f},
    {100, 11, 21601, kBlue, 0, 0, 0.0f, 0.0f},
    {100, 12, 21601, kBlue, 0, 0, 0.0f, 0.0f},
    {100, 13, 21601, kBlue, 0, 0, 0.0f, 0.0f},
};
// Taken from the array, so an added row is counted by itself; now 13, the header included.
constexpr int32_t kLaneTableCount = static_cast<int32_t>(sizeof kLaneTable / sizeof kLaneTable[0]);

// A list never set up has a null head: it holds no lanes.
RubberBand* SearchLanes(ListHeader* head, const int32_t* count, int32_t laneId) {
  if (head->first == nullptr) return nullptr;
  // The walk stops at the end of the list or after the count read here, whichever comes first.
  int32_t left = CounterRead(count);
  for (auto* lane = ListFirstAs<RubberBand>(head); lane != nullptr && left > 0; lane = ListNextAs(lane), --left)
    if (lane->number == laneId) return lane;
  return nullptr;
}

RubberBand* EmptyExisting(RubberBand* lane) {
  // The record stays linked in its list, so pointers to the lane remain usable; pointers to its
  // points do not.
  lane->laneFlags = 0;
  FreeEnvelopePoints(lane);
  return lane;
}

RubberBand* NewLane(ListHeader* head, int32_t* count, int32_t laneId, uint32_t flags) {
  auto* lane = AllocRecord<RubberBand>(mem::kEffectRecord);
  if (lane == nullptr) return nullptr;
  // The point list is set up and the id filled in before the lane is linked, so no search meets a
  // half-made record.
  ListInit(&lane->points, &lane->count);
  lane->laneFlags = flags;
  lane->number = laneId;
  // A list that was never used still has a null head and must be initialised before anything can
  // be appended.
  if (head->first == nullptr) ListInitLocked(head, count, kListIndexLists);
  ListAddTail(head, &lane->node, count, kListIndexLists);
  return lane;
}

}  // namespace

RubberBand* FindAutomationLane(PlayListEntry* object, int32_t laneId, bool create) {
  if (object == nullptr || laneId < 0) return nullptr;
  if (RubberBand* lane = SearchLanes(&object->ple_Envelopes, &object->ple_EnvelopeCount, laneId)) return lane;
  return create ? CreateAutomationLane(object, laneId) : nullptr;
}

RubberBand* CreateAutomationLane(PlayListEntry* object, int32_t laneId) {
  // Lives until the function returns, so the search, the emptying and the append all belong to one
  // edit.
  ObjectListEdit edit;
  if (object == nullptr || laneId < 0) return nullptr;
  if (RubberBand* lane = SearchLanes(&object->ple_Envelopes, &object->ple_EnvelopeCount, laneId))
    return EmptyExisting(lane);
  RubberBand* lane = NewLane(&object->ple_Envelopes, &object->ple_EnvelopeCount, laneId, 0);
  // Only a new lane gets here; an existing one returned above without a new range. The result can
  // be ignored, as for ids below 4096 both limits are written whether or not the table has the
  // lane.
  if (lane != nullptr && laneId < 4096) GetDefaultLaneRange(laneId, &lane->valueMin, &lane->valueMax);
  return lane;
}

void FreeAllAutomationLanes(PlayListEntry* object) {
  ObjectListEdit edit;
  if (object == nullptr || object->ple_Envelopes.first == nullptr) return;
  // Each lane is unlinked before it is freed, so the loop never reads the next pointer from a
  // freed record.
  while (ListNode* n = ListRemHeadLocked(&object->ple_Envelopes, &object->ple_EnvelopeCount, kListIndexLists)) {
    // The cast holds only while the list node is the first member of RubberBand.
    auto* lane = reinterpret_cast<RubberBand*>(n);
    FreeEnvelopePoints(lane);
    FreeAutomationLane(lane);
  }
}

RubberBand* FindLaneInList(CountedList* list, int32_t laneId, int32_t mode) {
  if (list == nullptr || laneId < 0) return nullptr;
  if (RubberBand* lane = SearchLanes(&list->list, &list->count, laneId)) return lane;
  if (mode == 1 || mode == 2) return CreateLaneInList(list, laneId, mode == 2);
  return nullptr;
}

RubberBand* CreateLaneInList(CountedList* list, int32_t laneId, bool markGeneric) {
  if (list == nullptr || laneId < 0) return nullptr;
  // The cached lookup goes with the points: it points into them.
  if (RubberBand* lane = SearchLanes(&list->list, &list->count, laneId)) return EmptyExisting(lane);
  return NewLane(&list->list, &list->count, laneId, markGeneric ? kLaneInGenericList : 0);
}

void FreeAutomationLane(RubberBand* lane) {
  if (lane == nullptr || (lane->laneFlags & kLaneEmbedded)) return;
  FreeRecord(lane, mem::kEffectRecord);
}

int32_t GetPairedAutomationLane(int32_t laneId, int32_t* partner) {
  // Each row is first lane, second lane: id 10 is the second of {6, 10}, so the partner is 6 and
  // the result 1. Id 4 is in no row and gives partner -1 and 0.
  static constexpr int32_t kPairs[][2] = {{0, 2}, {1, 3}, {6, 10}, {7, 11}, {8, 12}, {9, 13}};
  for (const auto& p : kPairs) {
    if (laneId == p[0]) {
      if (partner != nullptr) *partner = p[1];
      return -1;
    }
    if (laneId == p[1]) {
      if (partner != nullptr) *partner = p[0];
      return 1;
    }
  }
  if (partner != nullptr) *partner = -1;
  return 0;
}

bool GetDefaultLaneRange(int32_t laneId, float* minValue, float* maxValue) {
  if (laneId >= 4096 && laneId <= 8191) return false;
  float lo = -32767.0f, hi = 32767.0f;
  bool found = false;
  // Starts behind the header, otherwise id 100 would be taken for a lane. Id 2 is found and gets
  // its row's 0 to 0, while id 50 is not and keeps -32767 to 32767 with the result false.
  for (int32_t row = 1; row < kLaneTableCount; ++row) {
    if (kLaneTable[row].laneId == laneId) {
      lo = kLaneTable[row].defaultMin;
      hi = kLaneTable[row].defaultMax;
      found = true;
      break;
    }
  }
  if (minValue != nullptr) *minValue = lo;
  if (maxValue != nullptr) *maxValue = hi;
  return found;
}

bool IsLaneActive(PlayListEntry* object, int32_t laneId, RubberBand* lane) {
  // A lane passed in saves the search, and the object is then not looked at.
  if (lane == nullptr) lane = FindAutomationLane(object, laneId);
  return lane != nullptr && (lane->laneFlags & kLaneActive) != 0;
}

bool IsLaneFlagged(PlayListEntry* object, int32_t laneId) {
  if (object == nullptr || object->ple_Envelopes.first == nullptr) return false;
  const RubberBand* lane = FindAutomationLane(object, laneId);
  return lane != nullptr && (lane->laneFlags & kLaneFlagged) != 0;
}

void SetLaneFlag(PlayListEntry* object, int32_t laneId) {
  // A missing lane is created, because the flag needs a record to live in. ClearLaneFlag only
  // looks, as a missing lane carries no flag anyway.
  if (RubberBand* lane = FindAutomationLane(object, laneId, true)) lane->laneFlags |= kLaneFlagged;
}

void ClearLaneFlag(PlayListEntry* object, int32_t laneId) {
  if (RubberBand* lane = FindAutomationLane(object, laneId)) lane->laneFlags &= ~kLaneFlagged;
}

void LaneChanged(ProjektInfo* project, PlayListEntry* object) { InvalidateObjectDisplay(project, object); }

int32_t GetLaneTableCount() { return kLaneTableCount; }

int32_t GetLaneTableId(int32_t row) {
  const LaneTableRow* r = GetLaneTableRow(row);
  return r != nullptr ? r->laneId : -1;
}

const LaneTableRow* GetLaneTableRow(int32_t row) {
  // The pointer leads into the constant table, so it stays valid for the whole run and must not be
  // freed.
  return row >= 0 && row < kLaneTableCount ? &kLaneTable[row] : nullptr;
}

bool IsTableLaneActive(const void*, int32_t) { return false; }

}  // namespace rx
