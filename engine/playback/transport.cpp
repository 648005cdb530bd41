/*
 * Takes output units through their life (opened, preloaded, started, stopped or reset, closed) and
 * builds the play, stop and space-bar commands on it. PreLoadPlay ends whatever played before,
 * opens the units and mixes their first buffers into a paused device, and StartPreLoadedPlay then
 * lets the devices run. StopPlayback goes through HaltPlayback, which quiets the units before the
 * disk cache and the user's borrowed range are dealt with; the devices stay open until a later
 * close. Everything shares the flags in Playback() and the OutputUnits() array: outputUnitMode 0
 * uses unit 0 alone, and 1 uses a unit per output pair, one of which leads and keeps the clock.
 * Sample files and direct plays run on unit 0 as well.
 */
#include "engine/playback/transport.h"

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include <thread>

#include "effects/compute/audible_buffer.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/edit/edit_notify.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/mix_job.h"
#include "engine/output/play_range.h"
#include "engine/playback/io_interface.h"
#include "engine/playback/mouse_scrub.h"
#include "engine/playback/play_follow.h"
#include "engine/playback/object_play.h"
#include "engine/playback/output_units.h"
#include "engine/playback/output_recording.h"
#include "engine/playback/play_project.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/preview_hold.h"
#include "engine/playback/video_follow.h"
#include "engine/project/projects.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "engine/recording/record_units.h"
#include "engine/mixing/plugin_block.h"
#include "engine/services/strings.h"
#include "engine/storage/systembase.h"
#include "platform/audio/wave.h"
#include "platform/audio/wave_file.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"
#include "engine/periphery/periph_cmsync.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {
std::atomic<int (*)(ProjektInfo*)> g_outputDeviceCheck{nullptr};

void StatusText(const char* text) {
  // The main frame's status bar shows the load pane's text.
  (void)text;
}

const char* WaveErrorText(int code) {
  switch (code) {
    case audio::kWaveBadDeviceId: return "The device does not exist.";
    case audio::kWaveNoMemory: return "Not enough memory.";
    case audio::kWaveBadFormat: return "The format is not supported.";
    case audio::kWaveStillPlaying: return "The device still plays.";
    case audio::kWaveInvalidHandle: return "The device is not open.";
    default: return "The device reported an error.";
  }
}

std::string DeviceName(int deviceId) {
  char name[128];
  GetWaveOutDeviceName(deviceId, name, sizeof name, 0);
  return name;
}

// The resource string is itself the printf pattern, so it must take two strings, first the device
// name and then the error text. The result is cut at 1023 characters.
std::string Format(int id, const std::string& a, const char* b) {
  const std::string pattern = ResString(id);
  char text[1024];
  std::snprintf(text, sizeof text, pattern.c_str(), a.c_str(), b);
  return text;
}

// The first track decides for the whole project. A project without tracks counts as playing from
// memory.
bool ProjectPlaysFromDisk(const ProjektInfo* p) {
  const SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  return s != nullptr && (s->si_Flags & kSiRam) == 0;
}

template <typename T>
T* NewBlock(int64_t bytes, MemType type) {
  return static_cast<T*>(MyGlobalAllocMemPtr(bytes, type));
}

// Must stay at least bufferBytes + 1000, the length a header is prepared with. 2048 stereo frames
// of 16 bits are 8192 bytes and get 17384.
int64_t DataBytes(const AudioOutUnit* unit) { return 2 * static_cast<int64_t>(unit->bufferBytes) + 1000; }
int64_t TrackBytes(const AudioOutUnit* unit) {
  return (static_cast<int64_t>(unit->framesPerBuffer) * kMaxPlaySpeed + 64) * unit->bytesPerSample * 2;
}

// Works on a unit in any half-built state: the whole ring is walked, not just bufferCount, and
// null entries are skipped. The blocks are freed with the sizes recorded in the unit, so dataBytes
// and trackBytes may be cleared only at the end.
void FreeUnitBuffers(AudioOutUnit* unit) {
  for (int i = 0; i < kUnitRingSize; ++i) {
    if (unit->instances[i] != nullptr) {
      // The instance was built by placement new in a pool block, so its destructor is run by hand
      // before the block goes back.
      unit->instances[i]->~WaveInstance();
      MyGlobalFreeMemPtr(unit->instances[i], sizeof(WaveInstance), mem::kWaveHeader);
      unit->instances[i] = nullptr;
    }
    if (unit->data[i] != nullptr) {
      MyGlobalFreeMemPtr(unit->data[i], unit->dataBytes, mem::kAudioBuffer);
      unit->data[i] = nullptr;
    }
    // Render targets only point into the data blocks and are not freed on their own.
    unit->renderTargets[i] = nullptr;
    unit->headers[i] = audio::WaveHeader{};
  }
  for (uint8_t*& t : unit->trackBuffers) {
    if (t != nullptr) MyGlobalFreeMemPtr(t, unit->trackBytes, mem::kAudioBuffer);
    t = nullptr;
  }
  if (unit->speedBlock != nullptr) MyGlobalFreeMemPtr(unit->speedBlock, 2 * unit->trackBytes, mem::kAudioBuffer);
  unit->speedBlock = nullptr;
  ReleaseUnitMix(unit);
  unit->dataBytes = 0;
  unit->trackBytes = 0;
}

// A null project stands for every unit that is not closed.
bool UnitOfProject(const AudioOutUnit& u, const ProjektInfo* project) {
  return u.state.load() != kUnitClosed && (project == nullptr || u.project == project);
}

// Opening a unit clears only the counts; `all` is for the moment the device starts, when the
// clock's times are set to now as well.
void ClearPlayClock(bool all) {
  PlaybackGlobals& g = Playback();
  g.clockMs.store(0.0);
  g.clockPosition.store(0);
  g.renderedTotal.store(0);
  if (all) {
    const uint32_t now = audio::TimeGetTime();
    g.clockTime.store(now);
    g.lastDoneTime.store(now);
    g.lastDevicePosition.store(0);
  }
}

}  // namespace

TransportSettings& GetTransportSettings() {
  static TransportSettings settings;
  return settings;
}

void ReadTransportSettings(const std::string& programIni) {
  platform::IniFile ini;
  ini.Load(programIni);
  // Missing keys fall back to a fresh default, not to the value in force, so reading again undoes
  // changes made since. Fields that are not read here, such as outputDevice, keep what they have.
  const TransportSettings defaults;
  TransportSettings& s = GetTransportSettings();
  // A buffer of a handful of frames would make the device call back faster
  // than any refill; sizes below the cache dialog's smallest step are lifted.
  auto frames = [&](const char* key, int def) { return std::max(16, ini.GetInt("Factors", key, def)); };
  auto word = [&](const char* section, const char* key, uint32_t def) {
    return static_cast<uint32_t>(ini.GetInt(section, key, static_cast<int>(def)));
  };
  s.ramBuffer = frames("RamBuffer", defaults.ramBuffer);
  s.testBuffer = frames("TestBuffer", defaults.testBuffer);
  s.studioBuffer = frames("StudioBuffer", defaults.studioBuffer);
  s.realTimeBufferSize = frames("RealTimeBufferSize", defaults.realTimeBufferSize);
  s.bufferNumber = std::clamp(ini.GetInt("Factors", "BufferNumber", defaults.bufferNumber), 2, 10);
  s.flags = word("Factors", "Flags", defaults.flags);
  s.flags2 = word("Factors", "Flags2", defaults.flags2);
  s.flags3 = word("Factors", "Flags3", defaults.flags3);
  s.flags4 = word("Factors", "Flags4", defaults.flags4);
  s.flags5 = word("Factors", "Flags5", defaults.flags5);
  s.flags6 = word("Factors", "Flags6", defaults.flags6);
  s.flags7 = word("Factors", "Flags7", defaults.flags7);
  s.playDevice = std::max(0, ini.GetInt("Special", "PlayDevice", defaults.playDevice));
  s.noWaveFormatQuery = ini.GetInt("Special", "NoWaveFormatQuery", 0) != 0;
}

// ---- units --------------------------------------------------------------------------

int OpenUnitDevice(AudioOutUnit* unit) {
  const TransportSettings& settings = GetTransportSettings();
  const audio::WaveFormat format = audio::MakeWaveFormat(unit->channels, static_cast<uint32_t>(unit->sampleRate),
                                                         unit->bitsPerSample);
  // The query only asks whether the device takes the format and opens nothing, so a refusal is
  // reported before a device is held.
  if (!settings.noWaveFormatQuery) {
    const int e = IO_OpenOutput(unit, nullptr, unit->deviceId, format, audio::kWaveFormatQuery);
    if (e != audio::kWaveNoError) {
      ShowMessageText(Format(21230, DeviceName(unit->deviceId), WaveErrorText(e)).c_str(), 0);
      return 0;
    }
  }
  audio::WaveOut* handle = nullptr;
  const int e = IO_OpenOutput(unit, &handle, unit->deviceId, format, 0);
  if (e != audio::kWaveNoError) {
    ShowMessageText(Format(21359, DeviceName(unit->deviceId), WaveErrorText(e)).c_str(), 0);
    TransportSettings& s = GetTransportSettings();
    // Asked only while a depth above 16 bits may still be chosen. A yes clears the 32-bit flag and
    // sets the one that rules out 24 bits, so ChooseResolution arrives at 16 bits the next time.
    // The present open fails all the same.
    if (e == audio::kWaveBadFormat && (s.flags2 & 0x200) == 0 && (s.flags6 & 0x80000000u) == 0) {
      if (TwoReqText(LoadResString(2134), 1156, 21368, nullptr, 0)) s.flags2 = (s.flags2 & ~0x100u) | 0x200u;
    }
    return 0;
  }
  unit->device = handle;
  return 1;
}

// Needs bufferBytes, framesPerBuffer and bytesPerSample set, as the block sizes come from them.
// When an allocation fails the unit is closed here, which frees what was already built, so callers
// just return. A render-only unit (device -1) gets its data blocks but no instances and no
// prepared headers.
int AllocUnitBuffers(AudioOutUnit* unit) {
  const bool device = unit->deviceId != -1;
  unit->dataBytes = DataBytes(unit);
  unit->trackBytes = TrackBytes(unit);
  for (int i = 0; i < unit->bufferCount; ++i) {
    audio::WaveHeader& h = unit->headers[i];
    h = audio::WaveHeader{};
    if (device) {
      void* raw = MyGlobalAllocMemPtr(sizeof(WaveInstance), mem::kWaveHeader);
      if (raw == nullptr) {
        CloseUnit(unit);
        return 0;
      }
      auto* instance = new (raw) WaveInstance();
      instance->unit = unit;
      instance->index = static_cast<int16_t>(i);
      instance->header = &h;
      unit->instances[i] = instance;
      // The header carries its instance, and through it the unit and the ring index, for whoever
      // gets the header back from the device.
      h.user = reinterpret_cast<uintptr_t>(instance);
    }
    if (unit->data[i] == nullptr) unit->data[i] = NewBlock<uint8_t>(unit->dataBytes, mem::kAudioBuffer);
    if (unit->data[i] == nullptr) {
      CloseUnit(unit);
      return 0;
    }
    unit->renderTargets[i] = unit->data[i];
    if (device) {
      unit->instances[i]->device = unit->device;
      unit->instances[i]->data = unit->data[i];
      h.data = unit->data[i];
      // Prepared with room for the renderer's varying block length.
      h.bufferLength = static_cast<uint32_t>(unit->bufferBytes + 1000);
      // A failing prepare does not end the allocation; the loop goes on with the next buffer.
      if (const int e = IO_PrepareOutputHeader(unit, &h); e != audio::kWaveNoError) {
        char text[64];
        std::snprintf(text, sizeof text, "E: %d DN %d  i#%d", e, unit->deviceId, i);
        StatusText(text);
      }
      // From here the header again has its normal length: a buffer of 8192 bytes was prepared with
      // 9192.
      h.bufferLength = static_cast<uint32_t>(unit->bufferBytes);
    }
  }
  for (int k = 0; k < 2; ++k) {
    unit->trackBuffers[k] = NewBlock<uint8_t>(unit->trackBytes, mem::kAudioBuffer);
    if (unit->trackBuffers[k] == nullptr) {
      CloseUnit(unit);
      return 0;
    }
  }
  unit->speedBlock = NewBlock<uint8_t>(2 * unit->trackBytes, mem::kAudioBuffer);
  if (unit->speedBlock == nullptr || !PrepareUnitMix(unit)) {
    CloseUnit(unit);
    return 0;
  }
  return 1;
}

namespace {

// The output resolution: 32 or 24 bits when chosen and the device takes
// it, else 16.
void ChooseResolution(AudioOutUnit* unit, const ProjektInfo* project) {
  const TransportSettings& s = GetTransportSettings();
  // The 16-bit values are set first, so the early return below leaves depth, byte count and
  // subformat agreeing with one another.
  unit->bitsPerSample = 16;
  unit->bytesPerSample = 2;
  unit->outputSubformat = kOutput16;
  if (unit->deviceId == -1 || s.ditherOutputMode != 2 || (project->pi_PlayMode & 0x800000) != 0) return;
  const bool forced16 = (s.flags6 & 0x80000000u) != 0;
  auto takes = [&](int bits) {
    return IO_OpenOutput(unit, nullptr, unit->deviceId,
                         audio::MakeWaveFormat(2, static_cast<uint32_t>(unit->sampleRate), bits),
                         audio::kWaveFormatQuery) == audio::kWaveNoError;
  };
  // The conditions run from left to right, so the device is asked only when the settings allow the
  // depth. A device that refuses 32 bits is still asked for 24, unless 0x200 rules that out.
  if ((s.flags2 & 0x100) != 0 && !forced16 && !s.noWaveFormatQuery && takes(32)) {
    unit->bitsPerSample = 32;
    unit->bytesPerSample = 4;
    unit->outputSubformat = kOutput32;
    StatusText("32 Bit Playback");
  } else if ((s.flags2 & 0x200) == 0 && !forced16 && takes(24)) {
    unit->bitsPerSample = 24;
    unit->bytesPerSample = 3;
    unit->outputSubformat = kOutput24;
    StatusText("24 Bit Playback");
  } else {
    StatusText("16 Bit Playback");
  }
}

}  // namespace

int OpenUnitForProject(AudioOutUnit* unit, ProjektInfo* project, int deviceSlot, uintptr_t owner, int /*reserved*/,
                       uint32_t /*flags*/) {
  if (unit == nullptr || project == nullptr || project->pi_Length == 0) return 0;
  // A unit with an open device is refused, unless its flag 0x40 is set; this is why plays close
  // all units first.
  if (unit->device != nullptr && (unit->flags & 0x40) == 0) return 0;
  const TransportSettings& s = GetTransportSettings();
  SetPlaybackProject(project);
  unit->project = project;
  unit->ownerWindow = owner;
  unit->mode = kUnitModeProject;
  unit->endState = 0;
  // The preload takes the direction from this copy, so a later change of the project's word does
  // not turn a unit that is already open.
  unit->playModeCopy = static_cast<int32_t>(project->pi_PlayMode);
  unit->flags &= ~0x100u;
  unit->rendererFlags = 0;
  // Only the lead unit clears the shared clock; the units opened after it leave it alone.
  if (unit->lead) ClearPlayClock(false);
  unit->renderedTotal = 0;
  unit->renderPosition = 0;
  unit->audiblePosition = 0;
  unit->pendingFrames = 0;
  unit->speedFlags = 0;
  unit->resample16 = ResampleState{};
  unit->resampleWide = ResampleState{};
  unit->resampleFloat = ResampleStateFloat{};
  // An arrangement is mixed into stereo; a wave project plays its tracks.
  const bool arrangement = project->pi_Kind == kProjektVirtual;
  if (project->pi_Kind != kProjektWave && !arrangement) return 0;
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  const bool stereoSample = first != nullptr && first->si_Channels >= 2;
  // Mono output is left for a wave project with a mode below 2 whose first track is mono;
  // everything else opens as stereo.
  unit->channels = project->pi_Mode < 2 && !stereoSample && !arrangement ? 1 : 2;
  unit->firstTrack = 0;
  unit->endTrack = arrangement ? 0 : std::min(project->pi_Mode, 2);
  unit->deviceSlot = deviceSlot;
  unit->deviceId = deviceSlot;
  unit->outputDevice = deviceSlot;
  // Has to be set before ChooseResolution, which asks the device with this rate.
  unit->sampleRate = project->pi_Rate > 0 ? project->pi_Rate : 44100;
  unit->streamSampleSize = 2;
  unit->shownQueued = -1;
  unit->maxQueued = -1;
  unit->errorCount = 0;
  unit->bufferCount = std::clamp(s.bufferNumber, 1, kUnitRingSize);
  Playback().clockRate.store(unit->sampleRate);
  ChooseResolution(unit, project);
  if (unit->deviceId != -1 && !OpenUnitDevice(unit)) return 0;
  unit->state = kUnitOpened;
  int frames = s.ramBuffer;
  // Play from disk uses the test buffer, with at least 4096 frames from 192000 Hz on, where a
  // buffer lasts a shorter time: 4096 frames are 21 ms there and 92 ms at 44100 Hz.
  if (ProjectPlaysFromDisk(project)) frames = unit->sampleRate >= 192000 ? std::max(4096, s.testBuffer) : s.testBuffer;
  unit->framesPerBuffer = frames;
  unit->framesThisBuffer = frames;
  unit->bufferMs = frames * 1000 / unit->sampleRate;
  unit->measuredCount = 0;
  unit->measuredSum = 0;
  unit->previousTime = 0;
  // Must be known before AllocUnitBuffers, which derives the block sizes from it.
  unit->bufferBytes = unit->channels * unit->bytesPerSample * frames;
  if (!AllocUnitBuffers(unit)) return 0;
  if (!OpenOutputRecordProject(unit, project)) {
    // A play that cannot record what it was asked to record does not start,
    // and leaves no device open behind it.
    CloseUnit(unit);
    return 0;
  }
  if (unit->deviceId != -1) RegisterSpeedUnit(unit);
  return 1;
}

// Opens a unit with the caller's channels, frames and rate, always at 16 bits, without choosing a
// resolution or opening an output recording. A unit whose device is open is refused.
int OpenUnitDirect(AudioOutUnit* unit, int deviceSlot, uintptr_t owner, int /*reserved*/, int channels,
                   int bufferCount, int frames, int rate, int mode, ProjektInfo* project) {
  if (unit == nullptr || unit->device != nullptr) return 0;
  unit->project = project;
  unit->ownerWindow = owner;
  unit->mode = mode;
  unit->bitsPerSample = 16;
  unit->bytesPerSample = 2;
  unit->outputSubformat = kOutput16;
  unit->streamSampleSize = 2;
  unit->channels = channels;
  unit->bufferCount = std::clamp(bufferCount, 1, kUnitRingSize);
  unit->sampleRate = rate;
  unit->shownQueued = -1;
  unit->maxQueued = -1;
  unit->errorCount = 0;
  unit->renderPosition = 0;
  unit->audiblePosition = 0;
  unit->playPosition = -1;
  unit->endState = 0;
  unit->deviceSlot = deviceSlot;
  unit->deviceId = deviceSlot;
  unit->outputDevice = deviceSlot;
  ClearPlayClock(false);
  // The clock runs in the project's rate when there is one, even if the unit was given another.
  Playback().clockRate.store(project != nullptr ? project->pi_Rate : rate);
  if (deviceSlot != -1 && !OpenUnitDevice(unit)) return 0;
  unit->state = kUnitOpened;
  unit->framesPerBuffer = frames;
  unit->framesThisBuffer = frames;
  unit->bufferBytes = frames * channels * 2;
  unit->bufferMs = rate > 0 ? frames * 1000 / rate : 0;
  if (!AllocUnitBuffers(unit)) return 0;
  RegisterSpeedUnit(unit);
  return 1;
}

// Resets the positions and mixes the first buffers. A negative startSlot fills the whole ring; any
// other value sends just that slot.
int PreloadUnit(AudioOutUnit* unit, int startSlot, uint32_t flags) {
  if (unit == nullptr) return 0;
  PlaybackGlobals& g = Playback();
  // The plug-ins forget the last play's tails before the first block.
  if (unit->lead && unit->project != nullptr) PreparePluginsForOffline(unit->project);
  // The last stop may have left the abort request set; it has to go before anything is mixed.
  SetAbortRequest(0);
  unit->renderPosition = 0;
  unit->audiblePosition = 0;
  unit->queued = 0;
  unit->endState = 0;
  unit->ringIndex = std::max(0, unit->bufferCount - 1);
  if (ProjektInfo* p = unit->project; p != nullptr && unit->mode == kUnitModeProject) {
    if ((flags & 0xC000) != 0) {
      unit->renderPosition = p->pi_RangeInfo.ri_Left;
      unit->audiblePosition = p->pi_RangeInfo.ri_Left;
    }
    if (!UpdateUnitPlayRange(unit, nullptr)) {
      g.ftil.store(0);
      return 0;
    }
    // Forward play starts at the range's left edge when 0x4000 or 0x8000 is given, else at the
    // computed start. Backward play starts at the computed end, and only 0x4000 holds it at the
    // left edge.
    if ((unit->playModeCopy & kPlayBackwards) != 0) {
      if ((flags & 0x4000) == 0) unit->renderPosition = unit->playRangeEnd;
    } else if ((flags & 0xC000) == 0) {
      unit->renderPosition = unit->playRangeStart;
    }
    unit->audiblePosition = unit->renderPosition;
  }
  if (unit->deviceId == -1) {
    // A render-only unit is driven by its caller buffer by buffer: no
    // device start waits for it, so the space bar's next press is not
    // taken for the stop of a play that is about to begin.
    unit->state = kUnitPreloaded;
    return 1;
  }
  int expected = 0;
  // Goes from 0 to 1 only, so a 2 that is already there is kept. MySpace reads the 1 as a play to
  // be stopped.
  g.ftil.compare_exchange_strong(expected, 1);
  (void)IO_PauseOutput(unit);
  if (unit->lead && startSlot < 0) TrackAudibleBuffer(AudibleBufferTracker::kRestart, 0, audio::TimeGetTime());
  const int first = startSlot < 0 ? 0 : startSlot;
  const int last = startSlot < 0 ? unit->bufferCount : startSlot + 1;
  // The buffers mixed ahead here are the play's first: the host's filter
  // chains run before them, afresh after the reset above, or the first
  // second of every play would pass them by. The start's own notice finds
  // them running.
  const bool startsChains = unit->lead && startSlot < 0 && unit->project != nullptr;
  if (startsChains) TellHostPlayState(true);
  // The device was paused above, so the buffers sent here wait until StartAOU lets it run.
  for (int i = first; i < last; ++i) {
    if (!SendOneBuffer(&unit->headers[i], i == 0)) {
      // A buffer that fails undoes everything: the device gives back what it took, the unit
      // closes, and the host hears of the stop only if it was told of a start.
      ResetUnit(unit);
      CloseUnit(unit);
      if (startsChains) TellHostPlayState(false);
      g.ftil.store(0);
      return 0;
    }
  }
  unit->state = kUnitPreloaded;
  return 1;
}

// Gives 1 in every case, so the result does not tell whether the unit started. A unit that is not
// preloaded is left as it is.
int StartAOU(AudioOutUnit* unit) {
  if (unit == nullptr) return 1;
  if (unit->state.load() != kUnitPreloaded) {
    StatusText("StartAOU: Unit is not PreLoaded");
    return 1;
  }
  SetPlayingFlag(1);
  (void)IO_RestartOutput(unit);
  // The clock starts here and not at the preload, so the time spent mixing ahead does not count as
  // played.
  if (unit->lead) {
    ClearPlayClock(true);
    Playback().clockRate.store(unit->sampleRate);
  }
  unit->state = kUnitStarted;
  return 1;
}

namespace {
// On a unit that is idle, with nothing playing, a plain stop only ends the output recording; a
// reset also empties the device.
void StopOrReset(AudioOutUnit* unit, bool reset) {
  if (unit == nullptr) return;
  // The project may have gone since the unit was opened. Its pointer is checked against the known
  // projects before the play-mode word behind it is written below.
  if (unit->project != nullptr && !IsValidPhysicalPI(unit->project) && !IsValidVip(unit->project)) {
    unit->project = nullptr;
  }
  const bool playing = Playback().playing.load() != 0;
  if (playing || unit->state.load() == kUnitStarted || reset) {
    if (playing || unit->state.load() == kUnitStarted) SetAbortRequest(1);
    unit->playPosition = -1;
    if (unit->device != nullptr) {
      // Waits up to a second for the mixing to end before the device is told to give its buffers
      // back.
      WaitPlaybackIdle(1000);
      (void)IO_ResetOutput(unit);
    }
    // A preloaded unit that is reset while nothing plays keeps its state; a running one becomes
    // reset or stopped.
    if (playing || unit->state.load() == kUnitStarted) unit->state = reset && playing ? kUnitReset : kUnitStopped;
    // The play line goes with the play, also when the play ran to its end.
    ErasePlayCursor(unit);
    // Bit 0x800000 holds ChooseResolution at 16 bits, so it must not stay behind for the next
    // play.
    if (ProjektInfo* p = unit->project) p->pi_PlayMode &= ~(0x800000u | 0x4000000u);
  }
  // Also after a play that was only preloaded: its first blocks are in the
  // take already.
  FinishOutputRecording(unit);
}
}  // namespace

void StopUnit(AudioOutUnit* unit) { StopOrReset(unit, false); }
void ResetUnit(AudioOutUnit* unit) { StopOrReset(unit, true); }

// Copes with units that are only partly built, as the failure paths of opening and preloading call
// it. The order matters: the device returns its buffers, the headers are unprepared while it is
// still open, and the memory goes only after it has closed.
void CloseUnit(AudioOutUnit* unit) {
  if (unit == nullptr) return;
  if (Playback().playing.load() != 0) StopUnit(unit);
  UnregisterSpeedUnit(unit);
  if (unit->device != nullptr) {
    if (unit->queued.load() > 0) {
      // A unit that never started still has its ring at the device: take
      // it back and let every returned buffer be counted before the
      // instances they point at go.
      if (unit->state.load() != kUnitClosed) unit->state = kUnitReset;
      (void)IO_ResetOutput(unit);
      DispatchPlaybackMessages();
      WaitPlaybackIdle(1000);
    }
    for (int i = 0; i < unit->bufferCount; ++i) {
      if ((unit->headers[i].flags & audio::kWhdrPrepared) != 0) (void)IO_UnprepareOutputHeader(unit, &unit->headers[i]);
    }
    const int e = IO_CloseOutput(unit);
    if (e != audio::kWaveNoError) {
      char text[512];
      std::snprintf(text, sizeof text, LoadResString(21358), WaveErrorText(e));
      ShowMessageText(text, 0);
      // When the device does not close, the unit keeps the handle and the buffers, because the
      // device may still use them. A later CloseUnit tries again.
      return;
    }
    unit->device = nullptr;
  }
  unit->queued = 0;
  if (unit->streamFile != nullptr) std::fclose(static_cast<std::FILE*>(unit->streamFile));
  unit->streamFile = nullptr;
  FreeUnitBuffers(unit);
  unit->state = kUnitClosed;
  unit->flags &= ~0x100u;
}

void StopProjectUnits(const ProjektInfo* project) {
  for (int i = 0; i < kOutputUnitCount; ++i) {
    if (UnitOfProject(OutputUnits()[i], project)) StopUnit(&OutputUnits()[i]);
  }
  WaitPlaybackIdle(1000);
}

// A project that neither plays nor has an open unit is left before anything is stopped, so another
// project's play goes on. The units are closed, not just stopped, so that none goes on pointing to
// this project.
void StopUnitsOfProject(const ProjektInfo* project) {
  if (project == nullptr) return;
  PlaybackGlobals& g = Playback();
  bool held = g.playProject.load() == project;
  for (int i = 0; i < kOutputUnitCount; ++i) held |= UnitOfProject(OutputUnits()[i], project);
  if (!held) return;
  if (g.playProject.load() == project && (g.playing.load() != 0 || g.preload.load() != 0)) StopPlayback(0x11);
  for (int i = 0; i < kOutputUnitCount; ++i) {
    if (UnitOfProject(OutputUnits()[i], project)) CloseUnit(&OutputUnits()[i]);
  }
}

void ResetAllAudioOutUnits(const ProjektInfo* project) {
  PlaybackGlobals& g = Playback();
  // The playing flag is down while the units are reset, so a started unit ends as stopped and one
  // that never started keeps its state. Both ways out put the flag back.
  const int wasPlaying = g.playing.exchange(0);
  for (int i = 0; i < kOutputUnitCount; ++i) {
    if (UnitOfProject(OutputUnits()[i], project)) ResetUnit(&OutputUnits()[i]);
  }
  for (int i = 0; i < 20; ++i) {
    // Returned buffers are counted by messages, so the wait has to dispatch them itself. It lasts
    // 20 times 50 ms, one second in all.
    DispatchPlaybackMessages();
    if (WaitUnitsIdle()) {
      g.playing.store(wasPlaying);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  AppendCrashLog("ResetAllAudioOutUnits: Check for playback stop hangs", 1);
  g.playing.store(wasPlaying);
}

// Closes the units even when they do not fall quiet within a second; that case is only logged.
void CloseAllAudioOutUnits() {
  if (!WaitUnitsIdle()) {
    int i = 0;
    for (; i < 20; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      DispatchPlaybackMessages();
      if (WaitUnitsIdle()) break;
    }
    if (i == 20) AppendCrashLog("CloseAllAudioOutUnits: Check for playback stop hangs", 1);
  }
  for (int i = 0; i < kOutputUnitCount; ++i) {
    AudioOutUnit& u = OutputUnits()[i];
    // The device and first data block are tested too, because an open that failed halfway can
    // leave them behind in a unit whose state still says closed.
    if (u.state.load() != kUnitClosed || u.device != nullptr || u.data[0] != nullptr) CloseUnit(&u);
  }
}

// ---- transport ------------------------------------------------------------------------

void ClearPositionRecords() {
  if (SysBase == nullptr) return;
  // The list lock is held for the whole loop, so no other holder of it sees the list half emptied.
  ListAccess access(1, kListIndexPeakPools);
  while (ListNode* n = ListRemHead(&SysBase->sb_OutputEvents, &SysBase->sb_OutputEventCount)) {
    FreePeakPositionListEntry(reinterpret_cast<PeakPositionListEntry*>(n), 0);
  }
  SysBase->sb_OutputEventCount = 0;
}

void ResetRangeForPlay(ProjektInfo* project) {
  if (project == nullptr) return;
  // The whole word is replaced, so loop, direction and other bits of an earlier play go. An
  // arrangement's range then shrinks to its left edge, which makes the play start at the cursor; a
  // wave project keeps its marked range.
  project->pi_PlayMode = kPlayStopAtEnd;
  if (project->pi_Kind != kProjektWave) project->pi_RangeInfo.ri_Right = project->pi_RangeInfo.ri_Left;
}

namespace {

// "Flags" bit set while the disk cache streams the arrangement that plays.
constexpr uint32_t kFlagsDiskCacheStreams = 0x10000000;

// Where an arrangement's play begins: the play range without the direction
// bit; an empty range plays from it, at the very end from the start.
int64_t ArrangementPlayStart(const ProjektInfo* project) {
  int64_t start = 0, end = 0;
  ComputePlayRange(project, project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right,
                   static_cast<uint32_t>(project->pi_PlayMode) & ~kPlayBackwards, &start, &end);
  if (start >= end && start >= project->pi_Length) start = 0;
  return start;
}

}  // namespace

int PreloadProjectUnits(ProjektInfo* project, uint32_t flags) {
  // A lead mark left from an earlier play would give this one two units that both clear and
  // restart the clock.
  for (int i = 0; i < kOutputUnitCount; ++i) OutputUnits()[i].lead = 0;
  // One unit per output pair the arrangement uses, on the device of the
  // same index; the first is the lead unit that keeps the play clock.
  std::vector<AudioOutUnit*> opened;
  for (int i = 0; i < kOutputUnitCount && i < GetAudioOutUnitCount(); ++i) {
    if (!IsOutputPairUsed(project, i, 0)) continue;
    AudioOutUnit* unit = &OutputUnits()[i];
    unit->lead = opened.empty() ? 1 : 0;
    unit->inUse = 1;
    if (!OpenUnitForProject(unit, project, i, 0, 0, flags)) return 0;
    // Set after the open, because OpenUnitForProject clears this bit.
    if ((flags & 0x1000) != 0) unit->flags |= 0x100;
    opened.push_back(unit);
  }
  if (opened.empty()) return 0;
  // Buffers are mixed only once every unit is open, so a device that fails to open is noticed
  // before any mixing.
  for (AudioOutUnit* unit : opened) {
    if (!PreloadUnit(unit, -1, flags)) return 0;
  }
  return 1;
}

// Ends the old play and makes the new one ready without a sound; StartPreLoadedPlay has to follow.
// On failure the disk cache is stopped and the preload flag is down again.
int PreLoadPlay(ProjektInfo* project, double /*speed*/, uint32_t flags) {
  if (project == nullptr) return 0;
  PlaybackGlobals& g = Playback();
  TransportSettings& s = GetTransportSettings();
  SetPlaybackProject(project);
  // The check's answer is not used: the preload goes on whatever it returns.
  if (auto check = g_outputDeviceCheck.load()) (void)check(project);
  g.positionEvents.store(0);
  StopProjectUnits(project);
  ResetAllAudioOutUnits(project);
  // OpenUnitForProject refuses a unit whose device is open, so all of them are closed first. This
  // happens before the test of the project's kind, so an unsuitable project still ends the old
  // play.
  CloseAllAudioOutUnits();
  ClearPositionRecords();
  if (project->pi_Kind != kProjektWave && project->pi_Kind != kProjektVirtual) return 0;
  if (project->pi_Kind == kProjektVirtual) {
    // The record window and the settings may have changed since the last play.
    PublishMixSettings();
    // The cache has to begin where the first buffer will read, so 0x8000 selects the range's left
    // edge here as it does in PreloadUnit.
    const int64_t start = (flags & 0x8000) != 0 ? project->pi_RangeInfo.ri_Left : ArrangementPlayStart(project);
    FlushProjektSamplePages(project);
    PrepareDiskCache(project, start, (flags & 0x10000) != 0, false);
    // The settings bit follows what the cache really does, which may differ from what was asked
    // for.
    if (GetDiskCacheInfo().active) {
      s.flags |= kFlagsDiskCacheStreams;
    } else {
      s.flags &= ~kFlagsDiskCacheStreams;
    }
    g.preload.store(1);
  }
  bool ok;
  if (project->pi_Kind == kProjektVirtual && GetProjectOutputCount(project) > 1) {
    g.outputUnitMode.store(1);
    ok = PreloadProjectUnits(project, flags) != 0;
  } else {
    g.outputUnitMode.store(0);
    AudioOutUnit* unit = &OutputUnits()[0];
    unit->lead = 1;
    unit->inUse = 1;
    ok = OpenUnitForProject(unit, project, s.outputDevice, 0, 0, flags) != 0;
    if (ok) {
      if ((flags & 0x1000) != 0) unit->flags |= 0x100;
      ok = PreloadUnit(unit, -1, flags) != 0;
    }
  }
  if (!ok) {
    // Nothing plays, so the cache must not keep streaming for it.
    StopDiskCache(project);
    g.preload.store(0);
  }
  return ok ? 1 : 0;
}

void ClearTrackPlayFlags() {
  if (SysBase == nullptr) return;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
    // Only the tracks of wave projects are cleared; arrangements are passed over.
    if (p->pi_Kind != kProjektWave) continue;
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
      s->si_PlayState &= ~kTrackPlayFlags;
    }
  }
}

int StartPreLoadedPlay(ProjektInfo* project, uint32_t /*flags*/) {
  PlaybackGlobals& g = Playback();
  g.smoothedLoad.store(-1.0f);
  // What the last play marked on the tracks must not show in this one.
  ClearTrackPlayFlags();
  NotifyPlayStateChanged(project, kPlayStateStart);
  if (g.outputUnitMode.load() == 1) {
    for (int i = 0; i < kOutputUnitCount; ++i) {
      // Units that were not preloaded for this play are passed over.
      if (OutputUnits()[i].state.load() == kUnitPreloaded) StartAOU(&OutputUnits()[i]);
    }
  } else {
    StartAOU(&OutputUnits()[0]);
  }
  g.preload.store(0);
  SyncSendStart();
  if (const auto hook = GetVideoFollowHooks().playStarted) hook(project);
  return 1;
}

// Quiets the units and then tells the rest of the program. The devices stay open with their
// buffers, to be closed by the next preload or by CloseAllAudioOutUnits.
int HaltPlayback(ProjektInfo* project, uint32_t /*flags*/) {
  if (Playback().outputUnitMode.load() == 1) {
    StopProjectUnits(project);
  } else {
    StopUnit(&OutputUnits()[0]);
  }
  WaitPlaybackIdle(1000);
  // Only once the units are quiet: a buffer still being mixed reads the pages.
  StopDiskCache(project);
  // Lowered only now because StopOrReset reads this flag to decide whether there is anything to
  // abort.
  SetPlayingFlag(0);
  Playback().preload.store(0);
  // Before the displays hear of the stop, so that they show the user's range.
  GiveBackUserPlayState();
  NotifyPlayStateChanged(project, kPlayStateStop);
  if (const auto hook = GetVideoFollowHooks().playStopped) hook(project);
  // The objects an object play left out play again in the next play.
  SetObjectPlayMarks(project, 0, 0, 0, nullptr);
  return 1;
}

// The flags: 0x2 clears ftil before the stop and 0x1 after it. 0x8 moves the cursor to where the
// play stopped, 0x10 does so only if bit 0x1 of flags5 is set, and 0x20 forbids it. So 0x11
// follows the user's setting and clears ftil, while 0xA always asks for the move. With nothing
// playing, the held user state and the event fields are still put back.
int StopPlayback(uint32_t flags) {
  PlaybackGlobals& g = Playback();
  if ((flags & 0x2) != 0) g.ftil.store(0);
  ProjektInfo* project = GetPlaybackProject();
  // A scrub gives back the effects, speed and cursor it took.
  if (IsScrubActive(0)) StopMouseScrub(project);
  if (g.playing.load() != 0) {
    // Read before the halt, which sets the units' play position back to -1.
    const int64_t stop = GetPlayPosition(project, 0);
    // A preview that borrowed a range (an object's extent) gives the user's
    // back in the halt; a cursor given back is not moved by the stop of a
    // play over a range. A cursor preview's stop moves it as any play's.
    const bool overCursor = !UserPlayRangeHeld() ||
                            (project != nullptr && project->pi_RangeInfo.ri_Left == project->pi_RangeInfo.ri_Right);
    SetAbortRequest(1);
    // A play that the record transport started (punch-in, live input, or
    // playing while recording) ends with its inputs: the stop that ends
    // the play ends the recording too.
    const RecordQuerySettings& q = GetRecordQuerySettings();
    ProjektInfo* recording = GetRecordingProject();
    if (RecordState().Recording.load() != 0 && recording != nullptr && recording->pi_Kind == kProjektVirtual &&
        (q.punchRecording || q.liveInput || q.playWhileRecording)) {
      // The transport is no longer armed for a start by the space bar.
      RecordState().RecordStartMode.store(0);
      (void)StopRecording(recording, true);
    }
    if (g.outputUnitMode.load() == 0) {
      OutputUnits()[0].playPosition = -1;
    } else {
      StopProjectUnits(project);
    }
    HaltPlayback(project, flags);
    SyncSendStop();
    const bool move = (flags & 0x8) != 0 || ((flags & 0x10) != 0 && (GetTransportSettings().flags5 & 0x1) != 0);
    // The range is compared again here because the halt may have given the user's own range back
    // in the meantime.
    if (project != nullptr && move && overCursor && stop >= 0 && (flags & 0x20) == 0 &&
        project->pi_RangeInfo.ri_Left == project->pi_RangeInfo.ri_Right) {
      // The position can lie past the end and is cut: a stop at 120000 in a project of 100000 puts
      // the cursor at 100000.
      project->pi_RangeInfo.ri_Left = project->pi_RangeInfo.ri_Right = std::min(stop, project->pi_Length);
    }
  }
  // Also after a stop on another thread, which left the giving back here.
  GiveBackUserPlayState();
  if ((flags & 0x1) != 0) g.ftil.store(0);
  g.positionEvents.store(0);
  g.autoStopPosition.store(-1);
  return 1;
}

int StopAndJumpToPosition(const ProjektInfo* project) {
  if (GetPlayUnitOfProject(project) == nullptr || Playback().playing.load() == 0) return 0;
  // 0xA is 0x8 with 0x2: the cursor moves whatever the user's setting says, and ftil is cleared
  // first.
  return StopPlayback(0xA);
}

// The shorter stop for files and direct plays: it stops unit 0 and closes every unit, but moves no
// cursor and leaves recording and disk cache alone. With 0x4 the displays are told as well.
void StopPlaybackUnits(uint32_t flags) {
  PlaybackGlobals& g = Playback();
  if ((flags & 0x2) != 0) g.ftil.store(0);
  g.positionEvents.store(0);
  if (g.playing.load() != 0) {
    OutputUnits()[0].playPosition = -1;
    StopUnit(&OutputUnits()[0]);
    SetPlayingFlag(0);
    g.preload.store(0);
    WaitPlaybackIdle(1000);
    CloseAllAudioOutUnits();
  }
  GiveBackUserPlayState();
  if ((flags & 0x4) != 0) NotifyPlayStateChanged(nullptr, kPlayStateStop);
  if ((flags & 0x1) != 0) g.ftil.store(0);
}

// Works as a toggle over ftil and the playing flag. At 1 a play is preloaded or running and is
// stopped; at 2 the press only takes the value back to 0 and nothing starts. Otherwise a running
// play is stopped, and only an idle transport with a project starts one.
void MySpace(ProjektInfo* project) {
  PlaybackGlobals& g = Playback();
  const int ftil = g.ftil.load();
  if (ftil == 1) {
    StopPlayback(0x11);
    return;
  }
  if (ftil == 2) {
    g.ftil.store(0);
    return;
  }
  if (g.playing.load() != 0 || project == nullptr) {
    StopPlayback(0x10);
    return;
  }
  ResetRangeForPlay(project);
  const uint32_t now = audio::TimeGetTime();
  // A second press within 200 ms is the same press bouncing.
  if (g.spaceStarted.load() && now - g.lastSpaceStart.load() < 200) return;
  g.lastSpaceStart.store(now);
  g.spaceStarted.store(true);
  // An arrangement in punch-in or live-input mode plays through the record
  // transport: the armed tracks' inputs open with the play, and those that
  // monitor are heard (live input records nothing). A sync slave waits for
  // its master instead.
  const RecordQuerySettings& q = GetRecordQuerySettings();
  const RecordTransportSettings& rt = GetRecordTransportSettings();
  if (project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView) == 0 &&
      (q.punchRecording || q.liveInput) && (!rt.syncInput || rt.ignoreSync)) {
    RecordState().RecordStartMode.store(1);
    (void)StartPlay(project, TransportStartRate(project), kStartNoStatusDialog);
    return;
  }
  project->pi_PlayMode &= ~0x400000u;
  // The flag 1 holds none of the start-position bits, so the play begins at the computed range
  // start.
  if (!PreLoadPlay(project, 1.0, 1)) {
    AppendCrashLog("MySpace:  PreLoadPlay failed", 0);
    return;
  }
  StartPreLoadedPlay(project, 0);
}

void PlayProjectDirect(ProjektInfo* project, uintptr_t owner, int mode, int channels, int noStart) {
  const TransportSettings& s = GetTransportSettings();
  SelectOutputUnitMode(project);
  CloseAllAudioOutUnits();
  ClearPositionRecords();
  AudioOutUnit* unit = &OutputUnits()[0];
  if (!OpenUnitDirect(unit, s.outputDevice, owner, 0, channels, s.bufferNumber, s.realTimeBufferSize,
                      project != nullptr ? project->pi_Rate : 44100, mode, project)) {
    return;
  }
  Playback().positionEvents.store(mode == 39 || mode == 102 ? 0 : 1);
  if (!PreloadUnit(unit, -1, 0)) return;
  // With noStart the unit stays preloaded and its device paused, until someone calls StartAOU on
  // it.
  if (!noStart) StartAOU(unit);
}

int OpenUnitForStream(AudioOutUnit* unit, int deviceSlot, uintptr_t owner, int /*reserved*/, int channels,
                      int bufferCount, int frames, int rate, int mode, ProjektInfo* project, int bits, void* file,
                      int64_t bytes) {
  if (unit == nullptr || unit->device != nullptr) return 0;
  unit->project = project;
  unit->ownerWindow = owner;
  unit->mode = mode;
  unit->sampleRate = rate;
  unit->channels = channels;
  unit->bufferCount = std::clamp(bufferCount, 1, kUnitRingSize);
  // 32-bit float and 24-bit files play as 16-bit: half or two thirds as
  // many output bytes.
  unit->streamSampleSize = bits == 32 ? 4 : bits == 24 ? 3 : 2;
  unit->bitsPerSample = bits <= 8 ? 8 : 16;
  unit->bytesPerSample = bits <= 8 ? 1 : 2;
  unit->outputSubformat = kOutput16;
  // The unit keeps the handle for as long as it streams, and CloseUnit closes it. A handle left
  // from an earlier stream is closed before the new one takes its place.
  if (unit->streamFile != nullptr) std::fclose(static_cast<std::FILE*>(unit->streamFile));
  unit->streamFile = file;
  // Counted in output bytes. For 24 bits the division comes first, which drops a broken sample at
  // the end: 10 bytes hold 3 whole samples and give 6.
  unit->streamBytesLeft = bits == 32 ? bytes / 2 : bits == 24 ? bytes / 3 * 2 : bytes;
  unit->endState = 0;
  unit->renderPosition = 0;
  unit->deviceSlot = deviceSlot;
  unit->deviceId = deviceSlot;
  unit->outputDevice = deviceSlot;
  if (!OpenUnitDevice(unit)) return 0;
  unit->state = kUnitOpened;
  unit->framesPerBuffer = frames;
  unit->framesThisBuffer = frames;
  unit->bufferBytes = channels * frames * unit->bytesPerSample;
  return AllocUnitBuffers(unit);
}

void PlayStream(ProjektInfo* project, uintptr_t owner, int mode, int channels, int bits, void* file, int rate,
                int64_t bytes) {
  const TransportSettings& s = GetTransportSettings();
  CloseAllAudioOutUnits();
  AudioOutUnit* unit = &OutputUnits()[0];
  if (!OpenUnitForStream(unit, s.outputDevice, owner, 0, channels, s.bufferNumber, s.realTimeBufferSize, rate, mode,
                         project, bits, file, bytes)) {
    if (unit->streamFile == nullptr && file != nullptr) std::fclose(static_cast<std::FILE*>(file));
    return;
  }
  if (PreloadUnit(unit, -1, 0)) StartAOU(unit);
}

// Rates within 10 Hz of a common one are taken as that rate: 44095 becomes 44100, while 24011 and
// 11025 stay as they are.
int SnapStreamRate(int rate) {
  for (int common : {44100, 48000, 22050, 24000}) {
    if (rate >= common - 10 && rate <= common + 10) return common;
  }
  return rate;
}

namespace {
std::string& LastStreamPath() {
  static std::string path;
  return path;
}
}  // namespace

namespace {
std::atomic<void (*)()> g_preloadWaitDisplay{nullptr};
}  // namespace

void SetPreloadWaitDisplay(void (*show)()) { g_preloadWaitDisplay.store(show); }
void SetOutputDeviceCheck(int (*check)(ProjektInfo* project)) { g_outputDeviceCheck.store(check); }
void ShowPreloadWait() {
  // Loaded once, so the pointer tested is the one called, and nothing happens while none is set.
  if (auto show = g_preloadWaitDisplay.load()) show();
}

// Gives 0 only when unit 0 is playing a project, which is not interrupted. Every other case gives
// 1, also a file that can't be opened or has a format the stream does not play.
int PlaySampleFile(const char* path) {
  PlaybackGlobals& g = Playback();
  AudioOutUnit* unit0 = &OutputUnits()[0];
  if (g.playing.load() != 0 && unit0->mode == kUnitModeProject && unit0->state.load() != kUnitClosed) return 0;
  // Remembered before the stops below clear the flag; it is what tells a second call on the same
  // file from a new one.
  const bool wasPlaying = g.playing.load() != 0;
  if (g.ftil.load() == 1) {
    StopPlaybackUnits(1);
  } else if (g.ftil.load() == 2) {
    g.ftil.store(0);
  }
  if (g.playing.load() != 0) StopPlaybackUnits(0);
  const std::string wanted = path != nullptr ? path : "";
  if (wasPlaying && wanted == LastStreamPath()) return 1;  // a second call on the playing file only stops it
  // Stored before the file is opened, so a path that fails to open is remembered as well.
  LastStreamPath() = wanted;
  std::FILE* file = std::fopen(wanted.c_str(), "rb");
  if (file == nullptr) return 1;
  // The chunks are walked: any number of them, of any size, may come
  // before the data.
  audio::WaveFileLayout layout;
  // The file is left standing at its first data byte, because the stream gets only the handle and
  // a byte count, not an offset.
  if (!audio::ReadWaveFileLayout(file, &layout) ||
      ::fseeko(file, static_cast<off_t>(layout.dataOffset), SEEK_SET) != 0) {
    std::fclose(file);
    return 1;
  }
  const audio::WaveFormat& f = layout.format;
  const bool isFloat = audio::IsFloatFormat(f);
  if (f.channels > 2 || (isFloat ? f.bitsPerSample != 32 : f.bitsPerSample > 16 && f.bitsPerSample != 24)) {
    // Only what the stream plays: 8-, 16- and 24-bit PCM and 32-bit float, mono or stereo.
    std::fclose(file);
    return 1;
  }
  PlayStream(nullptr, 0, kUnitModeStream, f.channels, f.bitsPerSample, file, SnapStreamRate(static_cast<int>(f.sampleRate)),
             static_cast<int64_t>(layout.dataBytes));
  char text[400];
  std::snprintf(text, sizeof text, "Playing file: %s", wanted.c_str());
  StatusText(text);
  return 1;
}

}  // namespace rx
