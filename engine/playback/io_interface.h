#pragma once
// The output side of the device layer as playback uses it: every call to a
// wave-out device goes through here, under the device lock except writes
// and capability reads. Positions come back in frames of the unit's own
// block align, extended past a device counter that falls back.
#include <cstdint>
#include <mutex>

#include "platform/audio/wave.h"

namespace rx {

struct AudioOutUnit;

// Open flag words of the device: an input or output device being closed.
inline constexpr uint32_t kDeviceClosingInput = 0x2;
inline constexpr uint32_t kDeviceClosingOutput = 0x4;
[[nodiscard]] uint32_t DeviceFlags();
void SetDeviceFlags(uint32_t set, uint32_t clear);
// The device lock: held around every device call except writes and
// capability reads, and by the record worker while it fills slots.
std::recursive_mutex& DeviceLock();
[[nodiscard]] bool ExtensibleOpen();

// User-interface thread (the transport).
// Tries the format as WAVE_FORMAT_EXTENSIBLE first while that is on, then
// plain. audio::kWaveFormatQuery only asks.
int IO_OpenOutput(AudioOutUnit* unit, audio::WaveOut** handle, int deviceId, const audio::WaveFormat& format,
                  unsigned flags);
int IO_CloseOutput(AudioOutUnit* unit);
int IO_PrepareOutputHeader(AudioOutUnit* unit, audio::WaveHeader* header);
int IO_UnprepareOutputHeader(AudioOutUnit* unit, audio::WaveHeader* header);
int IO_ResetOutput(AudioOutUnit* unit);
int IO_RestartOutput(AudioOutUnit* unit);
int IO_PauseOutput(AudioOutUnit* unit);
int IO_GetOutputDevCaps(int deviceId, audio::WaveCaps* caps);
// The rate a device is opened at for the asked one: the devices here take
// every rate (the sound server converts), so the rate itself. Any thread.
[[nodiscard]] inline int IO_GetNearestRate(int /*device*/, int rate, int /*flags*/) { return rate; }
// Extensible-format opening (on unless the setting "NoWDMOpen" says no).
void SetExtensibleOpen(bool on);

// Playback thread as well.
int IO_WriteOutput(AudioOutUnit* unit, audio::WaveHeader* header);
// Frames played: a byte answer is divided by the unit's block align; when
// the raw count falls back by more than 44100 the difference joins the
// correction, so the result never runs backwards. Never waits: while
// another thread holds the device lock it answers audio::kWaveError.
int IO_GetOutputPosition(AudioOutUnit* unit, audio::WaveTime* time);

}  // namespace rx
