#pragma once
// Opening, preloading, starting, stopping and closing a record unit: the
// steps the transport start, input monitoring and the record window take
// with each input. User-interface thread.
#include <cstdint>

namespace rx {

struct RecordUnit;
namespace audio {
struct WaveHeader;
}

// Opens the unit's device at rate, bits and the targets' mode flags (0x80
// stereo) and makes its fill slots of `frames` each (at most 9). 1 / 0;
// with showErrors the user sees why the device refused.
int OpenAIU(RecordUnit* unit, int rate, int bits, uint32_t modeFlags, int targetCount, int device, uintptr_t window,
            int frames, int count, bool showErrors);
// Gives one fill slot back to the device layer to be filled again, as
// `bytes` long and empty (mode 1 monitoring, 2 recording). 1, or 0 when the
// header is none of the unit's slots (the user is told "Failed to
// waveInAddBuffer from device !").
int QueueRecordBuffer(RecordUnit* unit, audio::WaveHeader* header, int bytes, int mode);
// Hands every fill slot to the device layer (mode 1 monitoring, 2 recording).
int PreloadAIU(RecordUnit* unit, int mode);
int StartAIU(RecordUnit* unit, int recordOnly);
// Stops and resets the device; the partly filled slot reaches the handler.
void StopAIU(RecordUnit* unit);
// Waits for the slots still away, closes the device and frees the slots.
int CloseAIU(RecordUnit* unit);
// Asks the unit's device to run at `speed` (sent as 16.16 fixed point),
// unless "Flags4" 0x20000 keeps the program off the device's controls (then
// nothing is sent and the answer is kWaveNoError). Input devices here run
// at their opened rate and answer kWaveNotSupported; kWaveInvalidHandle
// for a unit that is not open.
int SendInputSpeedMessage(RecordUnit* unit, double speed);
// No unit has a slot away at the user-interface thread or the device.
[[nodiscard]] bool AllInputBuffersReturned();
[[nodiscard]] bool AnyInputDeviceOpen();
// What a close runs while it waits for the slots the main frame still has
// to write away (the shell's message pump; tests pump their own queue).
void SetRecordMessagePump(void (*pump)());
// One round of that pump and a millisecond's rest.
void DispatchRecordMessages();

// The texts of the unit operations.
inline constexpr int kTextCannotRecordFormat = 21333;
inline constexpr int kTextCannotOpenForRecording = 21231;
inline constexpr int kTextCannotCloseRecordDevice = 21360;
inline constexpr int kTextAddBufferFailed = 21386;

}  // namespace rx
