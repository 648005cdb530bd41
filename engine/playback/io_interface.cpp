/*
 * Passes wave-out calls on to the platform audio layer with the unit's device handle, serialised
 * by one recursive lock where a call may wait. Opening registers a callback with the unit as its
 * instance, so a finished buffer travels from the device through that callback to the playback
 * queue's done handler. Open and reset both zero the unit's position state, which the position
 * query compares each new reading against.
 */
#include "engine/playback/io_interface.h"

#include <atomic>
#include <mutex>

#include "engine/playback/output_units.h"
#include "engine/playback/playback_queue.h"

namespace rx {
namespace {

std::atomic<uint32_t> g_deviceFlags{0};
std::atomic<bool> g_extensibleOpen{true};
// The block align of the last opened output format.
std::atomic<int> g_outputBlockAlign{4};

// The instance is the unit given at open; a buffer finished on a device opened without one is not
// forwarded. The close message ends the closing state that IO_CloseOutput began.
void WaveOutCallback(audio::WaveOut* handle, audio::WaveMessage message, void* instance, audio::WaveHeader* header) {
  if (message == audio::WaveMessage::kOutDone) {
    if (instance != nullptr) WomDone_Velmo35Callback(handle, header, 0);
  } else if (message == audio::WaveMessage::kOutClose) {
    g_deviceFlags.fetch_and(~kDeviceClosingOutput);
  }
}

// Units without a real device (a render-only unit) do nothing here.
bool NoDevice(const AudioOutUnit* unit) { return unit == nullptr || unit->device == nullptr; }

}  // namespace

std::recursive_mutex& DeviceLock() {
  static std::recursive_mutex m;
  return m;
}
uint32_t DeviceFlags() { return g_deviceFlags.load(); }
// Two separate atomic steps: another thread can see the state between them, and a bit named in
// both words ends up cleared.
void SetDeviceFlags(uint32_t set, uint32_t clear) {
  g_deviceFlags.fetch_or(set);
  g_deviceFlags.fetch_and(~clear);
}
bool ExtensibleOpen() { return g_extensibleOpen.load(); }
void SetExtensibleOpen(bool on) { g_extensibleOpen.store(on); }

int IO_OpenOutput(AudioOutUnit* unit, audio::WaveOut** handle, int deviceId, const audio::WaveFormat& format,
                  unsigned flags) {
  std::lock_guard lock(DeviceLock());
  // A mere query must leave the position state alone, since the unit may be playing on a device
  // that is already open.
  if ((flags & audio::kWaveFormatQuery) == 0) {
    g_outputBlockAlign.store(format.blockAlign);
    if (unit != nullptr) {
      unit->lastRawPosition = 0;
      unit->positionCorrection = 0;
    }
  }
  if (g_extensibleOpen.load()) {
    // Speaker mask: front centre for mono, front left and right for any other channel count.
    const uint32_t mask = format.channels == 1 ? 0x4 : 0x3;
    if (audio::WaveOutOpen(handle, deviceId, audio::MakeExtensibleFormat(format, mask), &WaveOutCallback, unit, flags) ==
        audio::kWaveNoError) {
      return audio::kWaveNoError;
    }
  }
  return audio::WaveOutOpen(handle, deviceId, format, &WaveOutCallback, unit, flags);
}

int IO_CloseOutput(AudioOutUnit* unit) {
  if (NoDevice(unit)) return 0;
  std::lock_guard lock(DeviceLock());
  // Set before the close call, because the close message clears it; set afterwards, the flag could
  // stay on after the device has gone.
  g_deviceFlags.fetch_or(kDeviceClosingOutput);
  return audio::WaveOutClose(unit->device);
}

int IO_WriteOutput(AudioOutUnit* unit, audio::WaveHeader* header) {
  if (NoDevice(unit)) return 0;
  return audio::WaveOutWrite(unit->device, header);
}

int IO_PrepareOutputHeader(AudioOutUnit* unit, audio::WaveHeader* header) {
  if (NoDevice(unit)) return 0;
  std::lock_guard lock(DeviceLock());
  return audio::WaveOutPrepareHeader(unit->device, header);
}

int IO_UnprepareOutputHeader(AudioOutUnit* unit, audio::WaveHeader* header) {
  if (NoDevice(unit)) return 0;
  std::lock_guard lock(DeviceLock());
  return audio::WaveOutUnprepareHeader(unit->device, header);
}

int IO_ResetOutput(AudioOutUnit* unit) {
  if (NoDevice(unit)) return 0;
  std::lock_guard lock(DeviceLock());
  const int r = audio::WaveOutReset(unit->device);
  // The reset starts the device counter again at zero. With an old value of 500000 left here, the
  // next reading near 0 would pass for a counter that fell back and add 500000 frames to the
  // result.
  unit->lastRawPosition = 0;
  unit->positionCorrection = 0;
  return r;
}

int IO_RestartOutput(AudioOutUnit* unit) {
  if (NoDevice(unit)) return 0;
  std::lock_guard lock(DeviceLock());
  return audio::WaveOutRestart(unit->device);
}

int IO_PauseOutput(AudioOutUnit* unit) {
  if (NoDevice(unit)) return 0;
  std::lock_guard lock(DeviceLock());
  return audio::WaveOutPause(unit->device);
}

int IO_GetOutputDevCaps(int deviceId, audio::WaveCaps* caps) { return audio::WaveOutGetCaps(deviceId, caps); }

int IO_GetOutputPosition(AudioOutUnit* unit, audio::WaveTime* time) {
  if (NoDevice(unit) || time == nullptr) return audio::kWaveInvalidParam;
  time->type = audio::WaveTimeType::kSamples;
  // The playback thread asks once a buffer and must not wait: while the
  // user-interface thread holds the device lock (an open, reset or close)
  // the answer is "busy", and the caller counts on by a buffer instead.
  std::unique_lock lock(DeviceLock(), std::try_to_lock);
  // The lock is recursive, so a thread that already holds it still gets an answer here.
  if (!lock.owns_lock()) return audio::kWaveError;
  const int r = audio::WaveOutGetPosition(unit->device, time);
  lock.unlock();
  if (r != audio::kWaveNoError) return r;
  auto raw = static_cast<int64_t>(time->value);
  // The device may answer in another unit than the one asked for, so the type is read again after
  // the call.
  if (time->type == audio::WaveTimeType::kBytes) {
    // Frames of this unit's format: 24-bit stereo is 6 bytes a frame, not 4.
    const int align = unit->channels * unit->bytesPerSample;
    raw /= align > 0 ? align : 4;
  }
  // With a last reading of 1000000 and a new one of 0, the correction grows by 1000000 and the
  // result goes on from 1000000. A fall of 44100 frames or less leaves the correction as it is.
  if (raw < unit->lastRawPosition - 44100) unit->positionCorrection += unit->lastRawPosition - raw;
  unit->lastRawPosition = raw;
  time->type = audio::WaveTimeType::kSamples;
  time->value = static_cast<uint64_t>(raw + unit->positionCorrection);
  return audio::kWaveNoError;
}

}  // namespace rx
