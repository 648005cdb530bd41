#pragma once
// The refill loop of playback: a device hands each played buffer back
// through its callback into the playback queue; the playback thread takes
// it out, keeps the clock, position and statistics, renders the next block
// into it and writes it to the device again. Buffers of units that do not
// render a project go to the main frame as message 957 instead.
#include <cstdint>

#include "platform/audio/wave.h"
#include "engine/core/runtime.h"  // kMsgStatusText

namespace rx {

struct AudioOutUnit;
struct ProjektInfo;

// Messages and commands posted to the main frame.
inline constexpr uint32_t kMsgBufferDone = 957;
inline constexpr uint32_t kWmCommand = 0x0111;
inline constexpr uintptr_t kCmdStopPlay = 33965;
inline constexpr uintptr_t kCmdStopAndJump = 33590;
// wParam of kMsgStatusText: the pane of the text.
inline constexpr uintptr_t kStatusLoad = 0;
inline constexpr uintptr_t kStatusBuffers = 0x30001;
inline constexpr uintptr_t kStatusSpeed = 0x30002;

// ---- set-up and the main frame (user-interface thread) -------------------------------------
// Creates the playback thread once; 1 on success or when it runs.
int StartPlaybackThread();
// Ends the thread (program exit and tests); the next start makes a new one.
void StopPlaybackThread();
[[nodiscard]] bool PlaybackThreadRunning();
// The main frame's handler of the playback messages: 957 refills a buffer,
// WM_COMMAND 33965 stops, 33590 stops and jumps, 960 hands a recorded slot
// on (HandleRecordedBuffer). 1 when it was one of them.
int HandlePlaybackMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
// The text last posted for a status pane.
[[nodiscard]] const char* LastStatusText(uintptr_t pane);

// ---- device callback thread -------------------------------------------------------------
// Queues a returned buffer for the playback thread, or posts it as 957.
void WomDone_Velmo35Callback(audio::WaveOut* device, audio::WaveHeader* header, int noSignal);

// ---- playback thread (or the user-interface thread for 957) -----------------------------------
void WomDoneKernel(audio::WaveOut* device, audio::WaveHeader* header);
// 1 when the buffer went to the device or there was nothing to send; 0 on
// a failure or when the play has to end. mix false (the refill found its
// lock held by an edit): an arrangement's or wave's buffer goes out as
// silence, its play position where it was, counted in SilencedBlocks().
int SendOneBuffer(audio::WaveHeader* header, int firstBuffer, bool mix = true);
[[nodiscard]] int AllUnitsEnded(const ProjektInfo* project);

// ---- any thread -------------------------------------------------------------------------
// 1 when no unit has a buffer at its device (waits up to 2000 ms for the
// playback thread first, unless called on it).
int WaitUnitsIdle();
// Waits up to `ms` for the playback thread to be idle; skipped on it.
void WaitPlaybackIdle(int ms);
int UnitsReadyToClose();
int AnyUnitDeviceOpen();

// A dialog's fill routine for a unit mode other than 1 and 100.
using UnitFillRoutine = int (*)(AudioOutUnit* unit, uint8_t* block, int bytes);
void SetUnitFillRoutine(int mode, UnitFillRoutine routine);

// Tests: the queue entries dropped because it was full.
[[nodiscard]] int DroppedBufferCount();

}  // namespace rx
