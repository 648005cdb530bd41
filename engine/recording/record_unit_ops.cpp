/*
 * Takes one input unit from opening its device to freeing its slots: OpenAIU, PreloadAIU,
 * StartAIU, StopAIU and CloseAIU run in that order, with the device work left to the IO_ calls.
 * The unit's state word and flags carry the progress, and StartAIU accepts only the preloaded
 * state. A failure after the format query, or while slots are handed over, goes through CloseAIU,
 * where the slots are released. Closing has to wait for slots the main frame still holds, so it
 * keeps the message pump running meanwhile.
 */
#include "engine/recording/record_unit_ops.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "engine/core/failure.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/recording/record_input.h"
#include "engine/recording/record_units.h"
#include "engine/services/strings.h"
#include "engine/storage/progress.h"
#include "platform/audio/wave.h"
#include "engine/core/runtime.h"

namespace rx {

namespace {

// A table text with each "%s" replaced by the next argument, in order; the
// arguments are never read as a format.
std::string FillText(int id, std::initializer_list<std::string> args) {
  std::string text = ResString(id);
  auto it = args.begin();
  for (size_t pos = text.find("%s"); pos != std::string::npos && it != args.end(); pos = text.find("%s", pos)) {
    text.replace(pos, 2, *it);
    // The search goes on behind the inserted text, so a "%s" inside an argument stays as it is:
    // "%s: %s" with "A%sB" and "x" gives "A%sB: x". Surplus placeholders remain in the text,
    // surplus arguments are dropped.
    pos += it->size();
    ++it;
  }
  return text;
}

std::string DeviceName(int device) {
  audio::WaveCaps caps;
  if (IO_GetInputDevCaps(device, &caps) != audio::kWaveNoError) return "?";
  // The name may fill its array without a closing zero, so the length is bounded by the array
  // size.
  return std::string(caps.name, strnlen(caps.name, sizeof caps.name));
}

std::string ErrorReason(int code) {
  switch (code) {
    case audio::kWaveBadFormat: return "The format is not supported.";
    case audio::kWaveNoMemory: return "Not enough memory.";
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "Device error %d.", code);
      return text;
    }
  }
}

// The main frame's pending messages while a close waits for its slots.
void (*g_pump)() = nullptr;

}  // namespace

void SetRecordMessagePump(void (*pump)()) { g_pump = pump; }

void DispatchRecordMessages() {
  // Without a pump set, the progress window's own message round serves. The sleep below keeps a
  // waiting loop from using a whole processor core.
  if (g_pump != nullptr) g_pump(); else PumpProgressMessages();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int OpenAIU(RecordUnit* unit, int rate, int bits, uint32_t modeFlags, int targetCount, int device, uintptr_t window,
            int frames, int count, bool showErrors) {
  if (unit == nullptr) return 0;
  if (unit->device != nullptr && !(unit->flags.load() & kRecordUnitReopen)) {
    PostStatusText("OpenAIU: Unit is open");
    return 0;
  }
  if (bits != 16 && bits != 24 && bits != 32) {
    RX_INTERNAL_FAILURE("OpenAIU: bits");
    return 0;
  }
  // Only the low eight bits go, among them prepared, stopping and resetting; kRecordUnitForceStart
  // (0x800) and kRecordUnitReopen (0x1000) lie above them and survive the open.
  unit->flags.fetch_and(~0xFFu);
  unit->errorMarkersPending = 0;
  unit->errorMarkerNumber = 0;
  unit->rate = rate;
  unit->bits = bits;
  unit->targetCount = targetCount;
  unit->modeFlags = modeFlags;
  unit->deviceId = device;
  unit->window = window;
  for (RecordTarget& t : unit->targets) t.punchState = 1;
  // Two targets share one stereo device, one channel each, so they need two channels even when the
  // mode flags lack the stereo bit.
  unit->channels = (targetCount > 1 || (modeFlags & 0x80) != 0) ? 2 : 1;
  unit->bitMode = 0;
  if (RecordState().MonitorDevicesOpen.load() == 0) PostStatusText("16 Bit Recording");
  // One to nine slots, whatever was asked for: 0 becomes 1, and 10 or more becomes 9.
  unit->bufferCount = std::clamp(count >= kRecordFillSlots ? kRecordFillSlots - 1 : count, 1, kRecordFillSlots - 1);
  // Size of one fill slot in bytes: 24 bits, 2 channels and 4096 frames give 3 * 2 * 4096 = 24576.
  unit->blockBytes = bits / 8 * unit->channels * frames;
  audio::WaveFormat format = audio::MakeWaveFormat(unit->channels, static_cast<uint32_t>(rate), bits);
  const bool monitoring = RecordState().MonitorDevicesOpen.load() != 0;
  int r = IO_QueryInputFormat(unit, device, format);
  if (r != audio::kWaveNoError && monitoring) {
    // Monitoring takes the other common rate rather than nothing.
    format = audio::MakeWaveFormat(unit->channels, rate == 44100 ? 48000 : 44100, bits);
    r = IO_QueryInputFormat(unit, device, format);
    // The unit was given the requested rate above; it must follow the format that is really
    // opened, or times worked out from unit->rate would be off.
    if (r == audio::kWaveNoError) unit->rate = static_cast<int>(format.sampleRate);
  }
  if (r != audio::kWaveNoError) {
    if (showErrors) ShowMessageText(FillText(kTextCannotRecordFormat, {DeviceName(device), ErrorReason(r)}).c_str(), 0);
    CloseAIU(unit);
    return 0;
  }
  if (!AllocRecordFillSlots(unit, unit->bufferCount, unit->blockBytes)) {
    CloseAIU(unit);
    return 0;
  }
  // The mix may fall two device buffers behind the input before the
  // oldest frames go: more would be heard as an echo of the input.
  if (!unit->monitor.Prepare(unit->channels, 2 * std::max(frames, 1))) {
    CloseAIU(unit);
    return 0;
  }
  // The device is opened last, once slots and monitor ring exist, so an allocation failure above
  // has no newly opened device to undo.
  audio::WaveIn* handle = nullptr;
  r = IO_OpenInput(unit, &handle, device, format, 0);
  if (r != audio::kWaveNoError) {
    if (showErrors) {
      ShowMessageText(FillText(kTextCannotOpenForRecording, {DeviceName(device), ErrorReason(r)}).c_str(), 0);
    }
    CloseAIU(unit);
    return 0;
  }
  if (unit->arrangement != nullptr) ResetTrackMeters(unit->arrangement, 1);
  unit->state = kRecordUnitOpen;
  return 1;
}

int SendInputSpeedMessage(RecordUnit* unit, double speed) {
  if (GetTransportSettings().flags4 & 0x20000u) return audio::kWaveNoError;
  // The finite test matters because std::clamp lets a NaN through, and llround has no defined
  // result for it.
  if (unit == nullptr || unit->device == nullptr || !std::isfinite(speed)) return audio::kWaveInvalidHandle;
  // The upper bound keeps the 16.16 value below 2^31: 1.0 becomes 65536, 0.5 becomes 32768, and
  // 32767 becomes 2147418112.
  const double fixed = std::clamp(speed, 0.0, 32767.0) * 65536.0;
  return audio::WaveInMessage(unit->device, audio::kWaveInSpeedMessage, static_cast<uintptr_t>(std::llround(fixed)));
}

int QueueRecordBuffer(RecordUnit* unit, audio::WaveHeader* header, int bytes, int /*mode*/) {
  if (header != nullptr) {
    // A negative length counts as 0; converted directly to unsigned it would become a huge buffer
    // size.
    header->bufferLength = static_cast<uint32_t>(std::max(bytes, 0));
    header->bytesRecorded = 0;
    header->flags = 0;
  }
  if (IO_ReturnRecordBuffer(unit, header) != 0) {
    ShowMessageId(kTextAddBufferFailed, 0);
    return 0;
  }
  return 1;
}

int PreloadAIU(RecordUnit* unit, int mode) {
  if (unit == nullptr || unit->device == nullptr || unit->slotCount == 0) return 0;
  // A take reaches its file through the disk-cache thread's write-behind,
  // whatever plays beside it; without the thread it would wait in memory
  // until the stop.
  if (mode == 2) (void)EnsureDiskCacheThread();
  for (int s = 0; s < unit->slotCount; ++s) {
    // One refused slot undoes the whole preload: the device is stopped first, so that it gives up
    // the slots already queued, and then closed.
    if (QueueRecordBuffer(unit, &unit->slotHeaders[s], unit->slotBytes, mode) != 1) {
      StopAIU(unit);
      CloseAIU(unit);
      return 0;
    }
  }
  unit->state = kRecordUnitPreloaded;
  return 1;
}

int StartAIU(RecordUnit* unit, int recordOnly) {
  if (unit == nullptr || unit->state.load() != kRecordUnitPreloaded) {
    PostStatusText("StartAIU: Unit is not PreLoaded");
    return 0;
  }
  // Set before the input runs, so whatever the device triggers at once already finds the unit
  // started.
  unit->state = kRecordUnitStarted;
  IO_StartInput(unit, recordOnly);
  RecordState().RecordAbortRequest = 0;
  RecordState().RecordOverload = 0;
  RecordState().RecordDiskFull = 0;
  return 1;
}

void StopAIU(RecordUnit* unit) {
  if (unit == nullptr) return;
  if (unit->device != nullptr) {
    IO_StopInput(unit);
    IO_ResetInput(unit);
  }
  if (unit->arrangement != nullptr) ResetTrackMeters(unit->arrangement, 0);
  unit->state = kRecordUnitStopped;
  // 0x30 is kRecordUnitStopping and kRecordUnitResetting together.
  unit->flags.fetch_and(~0x30u);
}

bool AllInputBuffersReturned() {
  for (int i = 0; i < kRecordUnitCount; ++i) {
    RecordUnit* u = &RecordUnits()[i];
    // Units without slots or without a device cannot have anything away and are passed over, so
    // the answer is true when nothing is open.
    if (u->slotCount > 0 && u->device != nullptr && IO_RecordSlotsAway(u) > 0) return false;
  }
  return true;
}

bool AnyInputDeviceOpen() {
  const int n = IO_GetInputDeviceCount();
  for (int i = 0; i < n; ++i) {
    if (RecordUnits()[i].device != nullptr) return true;
  }
  return false;
}

int CloseAIU(RecordUnit* unit) {
  if (unit == nullptr) return 0;
  if (unit->device != nullptr) {
    IO_ResetInput(unit);
    // The slots the reset handed on are written away by the main frame's
    // handler of message 960; the device stays open until they are back.
    RecordState().MonitorSwitching = 1;
    // The wait ends after two seconds even if slots are still away, and the close goes ahead. The
    // steady clock keeps a change of the system time from stretching or cutting it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    while (IO_RecordSlotsAway(unit) > 0 && std::chrono::steady_clock::now() < until) DispatchRecordMessages();
    RecordState().MonitorSwitching = 0;
    RecordState().Recording = 0;
    const int r = IO_CloseInput(unit);
    if (r != audio::kWaveNoError) {
      ShowMessageText(FillText(kTextCannotCloseRecordDevice, {ErrorReason(r)}).c_str(), 0);
      // A device that did not close may still refer to the slots, so they and the unit's state are
      // kept.
      return 0;
    }
  }
  // Also reached when no device was open, which is how a failed OpenAIU gets rid of slots it had
  // already made.
  ResetRecordFillState(unit);
  FreeRecordFillSlots(unit);
  unit->state = 0;
  unit->flags.fetch_and(~(kRecordUnitStopping | kRecordUnitResetting));
  return 1;
}

}  // namespace rx
