#pragma once
// Fill sources and fill contexts of effects that pull their input, and the
// program's play-buffer length that sizes their work buffers.
#include <cstddef>
#include <cstdint>

#include "effects/framework/fifo_markers.h"
#include "engine/core/lists.h"

// Kinds of fill source: 0, 3 and 4 are sample sources of the mix, 5 another
// effect.
struct TAFXSourceDesc {
  int32_t kind = 0;
  void* data = nullptr;
  int32_t dataLength = 0;
  uint8_t owned = 0;
  void (*release)(void* data) = nullptr;
};

struct FillContextTempoEngine;
namespace rx {
struct MarkerListEntry;
}  // namespace rx

// Records a reset could not give back because another thread held the
// list lock they go back under: the context's markers (and click markers)
// and its lanes with their points. They wait for the next reset that gets
// the lock, or for the room that holds them to be destroyed.
struct FillSetAside {
  rx::CountedList markers{};  // MarkerListEntry records
  rx::CountedList lanes{};    // RubberBand records, points still attached
};

// Marker records an effect's room keeps for its context, made before play
// with their long-name blocks: markers come with nearly every block, and
// taking them from the record pool (or giving them back) on the playing
// thread would wait for the list lock an editor on the user-interface
// thread holds, and a long name would take memory there.
struct FillMarkerRecords {
  // What one block brings at most: all a FIFO passes at once.
  static constexpr int32_t kRecords = FifoMarkerList::kTransferRecords + FifoMarkerList::kOrderedReserve;
  // The last records are only for beats, the loop end and the data end
  // (IsOrderedMarkerKind): a dense run of other markers (click marks) must not leave a
  // stretch without the data end, which it needs to finish.
  static constexpr int32_t kOrderedRecords = FifoMarkerList::kOrderedReserve;
  rx::CountedList spare{};
};

// The part of an effect's fill context that its set-up and reset touch.
struct TAFXFillContext {
  TAFXSourceDesc* source = nullptr;
  int32_t algorithmCode = 0;  // 1: own work buffer; above 1: tempo engine
  float pitch = 0.0f;
  float tempo = 1.0f;
  float formant = 0.0f;
  int32_t markerLaneId = -1;
  void* markerCursor = nullptr;
  uint8_t* destination = nullptr;
  int32_t destinationLength = 0;
  uint8_t* secondHalf = nullptr;
  uint32_t flags = 0;  // 0x1, 0x2; 0x4 while markers travel with the audio
  uint8_t is16Bit = 0;
  uint8_t isFloat = 0;
  int32_t readState[3] = {0, 0, 0};
  FillContextTempoEngine* tempoEngine = nullptr;
  uint8_t hasTempoEngine = 0;
  // Markers that travel with the audio (MarkerListEntry records), usable once
  // markerListReady is set, and the bookkeeping value that moves with them.
  uint8_t markerListReady = 0;
  rx::CountedList markers{};
  int32_t markerValue = 0;
  // The value the tempo engine keeps in the requests it makes.
  int32_t tempoEngineValue = 0;
  // The work buffer this context allocated itself (freed by the reset).
  uint8_t* ownBuffer = nullptr;
  int32_t ownBufferLength = 0;

  // Set by the effect that owns the context.
  int (*callback)(TAFXFillContext* context) = nullptr;
  uint8_t inputFormat = 0;
  int64_t startPosition = 0;
  void* owner = nullptr;  // the effect

  // A source that reads an object keeps its place here: the frames delivered
  // (counted from the start the chain was given), the next read, where its
  // first read began and the unfolded count that finds the object's end (all
  // in source frames); how far past a request markers are wanted, and the
  // number of beat markers of the source.
  int64_t streamPosition = 0;
  int64_t readPosition = 0;
  int64_t readStart = 0;
  int64_t endTestPosition = 0;
  int32_t lookAhead = 0;
  int32_t beatCount = 0;
  float automationValue = 0.0f;  // handed on to the automation timeline

  // Automation: copies of lane points and click markers the next block needs.
  uint8_t automationListsReady = 0;
  rx::ListHeader lanes{};  // RubberBand records
  int32_t laneCount = 0;
  // Where lanes go that the context gives up, and new ones come from first
  // (the owning effect's room); without it they are freed and allocated.
  rx::CountedList* spareLanes = nullptr;
  // Where a reset on the playing thread leaves what it cannot give back
  // without waiting for the list lock (the owning effect's room); without
  // it the reset waits for the lock.
  FillSetAside* setAside = nullptr;
  // Where markers of the list above come from and go back to (the owning
  // effect's room); without it they come from the record pool.
  FillMarkerRecords* markerRecords = nullptr;
  rx::ListHeader clickMarkers{};  // MarkerListEntry records named "C"
  int32_t clickMarkerCount = 0;
  int32_t marginBefore = 0;
  int32_t marginAfter = 0;
  double windowStart = -1.0;
  double windowEnd = -1.0;
  double objectSourceStart = -1.0;
  double objectSourceEnd = -1.0;
  uint8_t restartRequest = 0;
  double startOffset = 0.0;
  double speedRatio = 1.0;
  double thirdValue = 0.0;
};

// Makes the automation lists usable (idempotent).
void PrepareFillAutomationLists(TAFXFillContext* context);
// Gives up every context lane (its points freed; the lane itself to the
// context's spare lanes, else freed) and frees every collected click marker.
void FreeFillAutomation(TAFXFillContext* context);
// Not on the audio thread: frees lanes kept as spares.
void FreeSpareAutomationLanes(rx::CountedList* spares);
// Any thread, holding the list lock: gives back what a reset set aside;
// the lanes go to `spares` when given, else they are freed.
void FreeSetAsideFillLists(FillSetAside* aside, rx::CountedList* spares);

// Makes the marker list usable (idempotent) and frees every marker in it.
// Any thread: with a room the records go back to its marker records, and
// what they cannot hold is set aside when another thread holds the list
// lock (given back by a later reset).
void PrepareFillMarkerList(TAFXFillContext* context);
void FreeFillMarkers(TAFXFillContext* context);
// Any thread. A record named `name` (not yet in a list; `flags` its
// ml_Flags to be) from the context's marker records, or from the pool
// without them. With the records, a marker that is not a beat, loop end or
// data end is dropped (null) once only the kOrderedRecords are left; one
// of those kinds finding no record takes that of the latest other marker
// of the list (which is dropped), and is dropped itself only when the list
// holds no other.
rx::MarkerListEntry* NewFillMarkerRecord(TAFXFillContext* context, const char* name, uint32_t flags);
// Any thread that owns both: moves every marker of `from` to the end of the
// list of `to` (without the list lock).
void MoveFillMarkers(TAFXFillContext* from, TAFXFillContext* to);

// The play-buffer length in samples (16384 unless the settings say otherwise).
int32_t GetPlayBufferSize();
// Changed by the program defaults, the settings dialog and a mixdown; values
// below 1 restore the default.
void SetPlayBufferSize(int32_t samples);
// Whether the program processes in float (work buffers take 8 bytes per
// sample instead of 4).
bool ProgramProcessesInFloat();
void SetProgramProcessesInFloat(bool on);

// An effect's fill source is set at each start of a pass, which for an
// object's chain is the mix's block on the playing thread: the copy of the
// source and the context are kept in this room, made with the effect, so
// that start takes no memory. A source whose data does not fit is copied
// to memory of its own. The automation lanes the stop gives up stay here
// for the next start; the room is made and destroyed with its effect, off
// the audio thread.
struct FillSourceRoom {
  static constexpr int32_t kDataBytes = 64;
  FillSourceRoom();
  ~FillSourceRoom();
  FillSourceRoom(const FillSourceRoom&) = delete;
  FillSourceRoom& operator=(const FillSourceRoom&) = delete;
  TAFXSourceDesc desc{};
  alignas(std::max_align_t) unsigned char data[kDataBytes] = {};
  TAFXFillContext context{};
  rx::CountedList spareLanes{};
  FillSetAside setAside{};
  FillMarkerRecords markerRecords{};
};

// Not on the audio thread (waits for the list lock): tops the room's marker
// records up. False when the pool or the name memory ran out.
bool ReserveFillMarkerRecords(FillSourceRoom* room);
// Any thread: gives the room's marker records back to the pool, or sets
// them aside when another thread holds the list lock.
void ReleaseFillMarkerRecords(FillSourceRoom* room);

TAFXSourceDesc* CopyFillSourceDesc(const TAFXSourceDesc* desc);
// Always false (the callers' contract); frees an owned descriptor of the context.
bool FreeFillSourceDesc(TAFXFillContext* context);
int InitFillContext(TAFXFillContext* context, bool allocate);
// Any thread. A context with a room never waits for the list lock: when
// another thread holds it, the context's records are set aside in the room
// (nothing is freed or taken) and given back by a later reset.
void ResetFillContext(TAFXFillContext* context);
int ReinitFillContext(TAFXFillContext* context);
int RefreshFillContextEngine(TAFXFillContext* context);
