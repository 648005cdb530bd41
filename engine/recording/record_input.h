#pragma once
// The input side of the device layer and the record worker. Device calls
// run under the device lock; the record queue has a lock of its own that
// is never held while the device lock is taken.
#include <cstdint>
#include <string>

#include "platform/audio/wave.h"

namespace rx {

struct RecordUnit;

// ---- user-interface thread ----------------------------------------------------------------
// Opens the device (extensible format first while that is on); with a
// callback it also starts the worker, adds the 6 device buffers and resets
// the fill state.
int IO_OpenInput(RecordUnit* unit, audio::WaveIn** handle, int deviceId, const audio::WaveFormat& format,
                 unsigned flags);
int IO_QueryInputFormat(RecordUnit* unit, int deviceId, const audio::WaveFormat& format);
int IO_PrepareInputBuffers(RecordUnit* unit, audio::WaveIn* handle, const audio::WaveFormat& format);
int IO_StartInput(RecordUnit* unit, int flag);
int IO_StopInput(RecordUnit* unit);
// Stops, gives back every buffer and delivers the partly filled slot.
int IO_ResetInput(RecordUnit* unit);
int IO_CloseInput(RecordUnit* unit);
int IO_GetInputPosition(RecordUnit* unit, audio::WaveTime* time);
int IO_GetInputDevCaps(int deviceId, audio::WaveCaps* caps);
[[nodiscard]] int IO_GetInputDeviceCount();
// Record worker: the block's left and right peaks become the unit's current
// peaks and widen its running maximum and minimum.
void UpdateInputPeaks(RecordUnit* unit, const uint8_t* data, int bytes);
// A slot the user-interface thread wrote away: -1 when no slot holds it.
int IO_ReturnRecordBuffer(RecordUnit* unit, audio::WaveHeader* header);
// Message 960 at the main frame: a full slot of the unit recording from
// `device`. It goes to the recording's handler; without one the slot is
// given back at once, so the worker never waits for a slot nobody writes
// away. 1 when a unit held the slot.
using RecordedBufferHandler = void (*)(RecordUnit* unit, audio::WaveHeader* header);
void SetRecordedBufferHandler(RecordedBufferHandler handler);
int HandleRecordedBuffer(uintptr_t device, intptr_t header);

// The fill slots of a unit (count up to 10, slot bytes each); the record
// path sets them up before the device opens. 0 when memory ran out.
int AllocRecordFillSlots(RecordUnit* unit, int count, int slotBytes);
void FreeRecordFillSlots(RecordUnit* unit);
// Slots not with the device layer: full ones on their way to the handler,
// or held by it.
[[nodiscard]] int IO_RecordSlotsAway(RecordUnit* unit);

// ---- the record worker ---------------------------------------------------------------------
int StartRecordWorkerThread();
// Ends the worker; unless recording, stops, resets and closes every unit's device.
void StopRecordWorkerThread();
[[nodiscard]] bool RecordWorkerRunning();
// Waits up to `ms` until the worker has nothing queued.
bool WaitRecordWorkerIdle(int ms);

// ---- fill slots (record worker, and the user-interface thread at reset) ----------------------
uint8_t* IO_GetRecordFillBuffer(RecordUnit* unit, int* freeBytes);
void IO_ReturnRecordFillBuffer(RecordUnit* unit, uint8_t* pointer, int bytes);
void IO_AddRecordBuffer(RecordUnit* unit, int slot);
void IO_FlushRecordFillBuffers(RecordUnit* unit);
void InitRecordFillState();
void ResetRecordFillState(RecordUnit* unit);
// The last "Record Buf" status line (message 1144, wParam 0x40001).
[[nodiscard]] std::string RecordBufferStatusText();
// Overflow memory in use over all units (bytes).
[[nodiscard]] int64_t RecordOverflowMemory();

// Outside conditions of the overflow limit; tests replace them.
struct OverflowConditions {
  uint64_t availablePhysical = UINT64_MAX;
  uint64_t availablePageFile = UINT64_MAX;
  bool escapeHeld = false;
};
void SetOverflowConditionsForTesting(const OverflowConditions* conditions);

}  // namespace rx
