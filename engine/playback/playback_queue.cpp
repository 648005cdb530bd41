#include "engine/playback/playback_queue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "effects/compute/audible_buffer.h"
#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/mixing/master_stage.h"
#include "engine/mixing/silenced_blocks.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/output/play_range.h"
#include "engine/playback/device_refill.h"
#include "engine/playback/io_interface.h"
#include "engine/playback/mouse_scrub.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_project.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/mix_kernels.h"
#include "engine/playback/transport.h"
#include "engine/recording/record_input.h"
#include "engine/recording/record_units.h"
#include "engine/services/strings.h"
#include "engine/playback/effects_playback_thread.h"
#include "platform/base/bounded_ring.h"
#include "platform/base/userbridge.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

constexpr int kVkEscape = 0x1B;

struct Entry {
  audio::WaveOut* device = nullptr;
  audio::WaveHeader* header = nullptr;
};

// Returned buffers on their way to the thread that refills them. The
// device threads put them in and the refill takes them out once a buffer,
// so neither side takes a lock. It holds every buffer of every unit, so a
// returned buffer is never lost.
using ReturnedBuffers =
    platform::BoundedRing<Entry, std::bit_ceil(static_cast<std::size_t>(kOutputUnitCount * kUnitRingSize))>;

// The playback thread's queue. A device callback signals by counting
// `signals` on and waking the thread through the count itself (a futex:
// neither side takes a mutex); the thread notes the count it has taken
// before it empties the ring, so a signal that comes meanwhile runs it
// once more.
struct Queue {
  std::mutex startStop;  // user-interface thread only
  ReturnedBuffers ring;
  std::atomic<uint32_t> signals{0};
  std::atomic<uint32_t> taken{0};
  std::atomic<bool> idle{true};
  std::atomic<bool> quit{false};
  std::thread thread;
  std::atomic<bool> running{false};
  std::atomic<int> dropped{0};
  std::atomic<bool> overloadReported{false};
};

Queue& PlaybackQueue() {
  static Queue q;
  return q;
}

// Buffers handed to the main frame (message 957), refilled on the
// user-interface thread.
ReturnedBuffers& MainFrameMailbox() {
  static ReturnedBuffers m;
  return m;
}

// A pane's text, written by the thread that refills (the playback thread,
// or the main frame for its own buffers) and read on the user-interface
// thread, neither taking a lock: a writer that finds another one mid-way
// leaves its text out (the next buffer posts again); a reader that finds a
// writer mid-way reads again, and after a few tries keeps what it read.
template <std::size_t N>
class StatusText {
 public:
  void Store(const char* text) {
    if (writing_.test_and_set(std::memory_order_acquire)) return;
    const uint32_t sequence = sequence_.load(std::memory_order_relaxed);
    sequence_.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    std::size_t i = 0;
    for (; i + 1 < N && text[i] != 0; ++i) chars_[i].store(text[i], std::memory_order_relaxed);
    chars_[i].store(0, std::memory_order_relaxed);
    sequence_.store(sequence + 2, std::memory_order_release);
    writing_.clear(std::memory_order_release);
  }
  // `out` of `size` bytes (at least 1) takes the text.
  void Load(char* out, std::size_t size) const {
    for (int tries = 0; tries < 16; ++tries) {
      const uint32_t sequence = sequence_.load(std::memory_order_acquire);
      if ((sequence & 1) != 0) {
        std::this_thread::yield();
        continue;
      }
      std::size_t i = 0;
      for (; i + 1 < size && i + 1 < N; ++i) {
        out[i] = chars_[i].load(std::memory_order_relaxed);
        if (out[i] == 0) break;
      }
      out[i] = 0;
      std::atomic_thread_fence(std::memory_order_acquire);
      if (sequence_.load(std::memory_order_relaxed) == sequence) return;
    }
  }

 private:
  std::atomic_flag writing_;
  std::atomic<uint32_t> sequence_{0};
  std::array<std::atomic<char>, N> chars_{};
};
struct StatusTexts {
  StatusText<512> load;
  StatusText<64> buffers;
  StatusText<64> speed;
};
StatusTexts& Statuses() {
  static StatusTexts s;
  return s;
}
thread_local char t_statusCopy[512];
std::atomic<uint32_t> g_lastStatusTime{0};

// Stores the text of a pane and tells the main frame; never allocates nor
// takes a lock itself.
void PostStatus(uintptr_t pane, const char* text) {
  if (pane == kStatusBuffers) {
    Statuses().buffers.Store(text);
  } else if (pane == kStatusSpeed) {
    Statuses().speed.Store(text);
  } else {
    Statuses().load.Store(text);
  }
  if (pane == kStatusLoad) {
    PostStatusText(text);
  } else {
    platform::GetUserBridge().PostToMainWindow(kMsgStatusText, pane, 0);
  }
}

std::array<UnitFillRoutine, 256>& FillRoutines() {
  static std::array<UnitFillRoutine, 256> routines{};
  return routines;
}

void PlaybackThreadProc() {
  Queue& q = PlaybackQueue();
  SetPlaybackThreadId(std::this_thread::get_id());
  // From the count at the start: a buffer that came before the thread ran
  // is taken at once.
  uint32_t taken = q.taken.load();
  for (;;) {
    q.taken.store(taken);
    q.idle.store(true);
    q.signals.wait(taken);
    if (q.quit.load()) break;
    q.idle.store(false);
    taken = q.signals.load();
    Entry e;
    while (q.ring.Pop(&e)) {
      if (e.device != nullptr && e.header != nullptr) {
        Playback().busySince.store(audio::TimeGetTime());
        try {
          WomDoneKernel(e.device, e.header);
        } catch (...) {
          AppendCrashLog("PlaybackThread: exception in WomDoneKernel", 1);
        }
        Playback().busySince.store(0);
      }
    }
  }
  q.taken.store(q.signals.load());
  q.idle.store(true);
  SetPlaybackThreadId(std::thread::id());
}

// A play its refill cannot go on with ends as at its end: the main frame
// is asked to stop the units. Only the first call of a play asks, and only
// it answers true; the buffers still queued then come back without a
// refill.
bool EndPlayOnce() {
  if (Playback().abortRequest.exchange(1) != 0) return false;
  platform::GetUserBridge().PostToMainWindow(kWmCommand, kCmdStopPlay, 0);
  return true;
}

// A device that fails a started play's buffer ends the play before the
// user is told why, and only the first failure tells: the message may be
// a box on this very thread, whose wait hands the other buffers back here,
// and a play that went on meanwhile showed one box per buffer and stayed
// "playing" with nothing queued until the last was closed. A unit that is
// still being preloaded only tells; its caller gives the play up.
bool TellDeviceFailure(const AudioOutUnit* unit, const char* text) {
  if (unit->state.load() == kUnitStarted && !EndPlayOnce()) return false;
  ShowMessageText(text, 0);
  return true;
}

// The stamp never passes the project end (empty range) or the range end.
int64_t ClampStamp(const ProjektInfo* p, int64_t stamp) {
  if (p == nullptr) return stamp;
  const RangeInfo& r = p->pi_RangeInfo;
  if (r.ri_Left == r.ri_Right) return stamp >= p->pi_Length ? p->pi_Length : stamp;
  if ((p->pi_PlayMode & (0x100 | 0x800 | 0x2000000)) == 0) {
    const int64_t end = std::max(r.ri_Left, r.ri_Right);
    if (stamp >= end) return end;
  }
  return stamp;
}

int RampFirstBuffer(AudioOutUnit* unit, WaveInstance* instance) {
  const int n = std::min(unit->sampleRate * 3 / 1000, unit->bufferBytes / (2 * unit->bytesPerSample));
  uint8_t* block = unit->renderTargets[instance->index];
  if (unit->bitsPerSample == 8) {
    // Offset-binary bytes: the 16-bit ramp would turn them into noise. The
    // same 3 ms, toward the same end gain, around the silence value 0x80.
    const int count = n * std::max(1, unit->channels);
    for (int k = 0; k < count; ++k) {
      const int64_t gain = static_cast<int64_t>(k / std::max(1, unit->channels)) * 0xFFFB / n;
      block[k] = static_cast<uint8_t>(0x80 + ((static_cast<int64_t>(block[k]) - 0x80) * gain >> 16));
    }
    return n;
  }
  switch (unit->outputSubformat) {
    case kOutput24: RampGain24Scaled(block, 2 * n, 0, 0x3FFF, 0xFFFF); break;
    case kOutput32: RampGain32Scaled(reinterpret_cast<int32_t*>(block), 2 * n, 0, 0x3FFF, 0xFFFF); break;
    default: RampGain16Scaled(reinterpret_cast<int16_t*>(block), 2 * n, 0, 0x3FFF, 0xFFFF); break;
  }
  return n;
}

// Mode 100: the next bytes of the stream file, silence after it; a float
// or 24-bit file's samples become 16-bit.
void StreamBlock(AudioOutUnit* unit, uint8_t* block) {
  std::memset(block, unit->bitsPerSample == 8 ? 0x80 : 0, unit->bufferBytes);
  auto* file = static_cast<std::FILE*>(unit->streamFile);
  // A file with nothing (left) to play ends the stream, or an empty data
  // chunk would play silence until the user stops it.
  if (file == nullptr || unit->streamBytesLeft <= 0) SetAbortRequest(1);
  if (file != nullptr && unit->streamBytesLeft > 0) {
    const auto n = static_cast<std::size_t>(std::min<int64_t>(unit->bufferBytes, unit->streamBytesLeft));
    bool shortRead;
    if (unit->streamSampleSize == 4) {
      thread_local std::vector<float> floats;
      if (floats.size() < n / 2) floats.resize(n / 2);
      shortRead = std::fread(floats.data(), 4, n / 2, file) != n / 2;
      auto* out = reinterpret_cast<int16_t*>(block);
      for (std::size_t i = 0; i < n / 2; ++i) {
        out[i] = static_cast<int16_t>(std::lround(std::clamp(floats[i] * 32768.0f, -32768.0f, 32767.0f)));
      }
    } else if (unit->streamSampleSize == 3) {
      thread_local std::vector<uint8_t> packed;
      if (packed.size() < n / 2 * 3) packed.resize(n / 2 * 3);
      shortRead = std::fread(packed.data(), 3, n / 2, file) != n / 2;
      auto* out = reinterpret_cast<int16_t*>(block);
      for (std::size_t i = 0; i < n / 2; ++i) {
        out[i] = static_cast<int16_t>(packed[3 * i + 1] | packed[3 * i + 2] << 8);
      }
    } else {
      shortRead = std::fread(block, 1, n, file) != n;
    }
    if (shortRead) SetAbortRequest(1);
    unit->streamBytesLeft -= static_cast<int64_t>(n);
    if (unit->streamBytesLeft <= 0) {
      unit->streamBytesLeft = 0;
      SetAbortRequest(1);
    }
  }
  if (Playback().abortRequest.load() != 0) unit->endState.store(1);
}

void Statistics(AudioOutUnit* unit) {
  int waiting = 1;
  for (int i = 0; i < unit->bufferCount; ++i) {
    if ((unit->headers[i].flags & audio::kWhdrDone) != 0) ++waiting;
  }
  waiting = std::min(waiting, unit->bufferCount);
  if (waiting == unit->bufferCount) ++unit->errorCount;
  static thread_local int lastErrorShown = 0;
  bool due = false;
  if (unit->errorCount > 0 && unit->errorCount != lastErrorShown) {
    lastErrorShown = unit->errorCount;
    due = true;
  }
  if (unit->lead && waiting != unit->shownQueued) due = true;
  if (!due || Playback().abortRequest.load() != 0 || Playback().playing.load() == 0) return;
  unit->maxQueued = std::max(unit->maxQueued, waiting);
  char text[64];
  std::snprintf(text, sizeof text, "PlayBuf %d/%d  Max %d  Err %d", waiting, unit->bufferCount, unit->maxQueued,
                unit->errorCount);
  PostStatus(kStatusBuffers, text);
  unit->shownQueued = waiting;
}

void MeasureLoad(AudioOutUnit* unit) {
  if ((GetTransportSettings().flags & 0x4000000) == 0) return;
  const uint32_t now = audio::TimeGetTime();
  if (unit->previousTime == 0) {
    unit->previousTime = now;
    return;
  }
  ++unit->measuredCount;
  unit->measuredSum += static_cast<int32_t>(now - unit->arrivalTime);
  unit->previousTime = now;
  if (unit->ringIndex != 0 || unit->measuredCount * unit->bufferMs <= 300) return;
  unit->load = static_cast<float>(unit->measuredSum) / static_cast<float>(unit->measuredCount * unit->bufferMs);
  unit->measuredCount = 0;
  unit->measuredSum = 0;
  PlaybackGlobals& g = Playback();
  if (!unit->lead || g.playing.load() == 0) return;
  char text[512];
  std::snprintf(text, sizeof text, "%s: %d %% ", "DSP", static_cast<int>(unit->load * 100));
  const float smoothed = g.smoothedLoad.load();
  g.smoothedLoad.store(smoothed == -1.0f ? unit->load * 100 : (smoothed + unit->load * 100) / 2);
  if (unit->load > 1.0f && unit->errorCount != 0) {
    const int m = unit->mode;
    const bool effect = m == 3 || m == 5 || m == 7 || m == 8 || (m >= 36 && m <= 39) || m == 101;
    const bool small = m == 30 || m == 32 || m == 34;
    std::strncat(text, LoadResString(effect ? 316 : small ? 317 : 300), sizeof text - std::strlen(text) - 1);
    if (unit->errorCount > 4 && g.abortRequest.load() == 0 && g.playing.load() != 0) {
      platform::GetUserBridge().PostToMainWindow(kWmCommand, kCmdStopAndJump, 0);
      SetAbortRequest(1);
      ShowMessageId(1188, 0);
    }
  }
  const uint32_t last = g_lastStatusTime.load();
  if (text[0] != 0 && (last == 0 || now - last >= 2000)) {
    g_lastStatusTime.store(now);
    PostStatus(kStatusLoad, text);
  }
}

}  // namespace

// ---- set-up and the main frame ----------------------------------------------------------

int StartPlaybackThread() {
  Queue& q = PlaybackQueue();
  std::lock_guard lock(q.startStop);
  if (q.running.load()) return 1;
  q.quit.store(false);
  q.idle.store(true);
  q.taken.store(q.signals.load());
  q.thread = std::thread(PlaybackThreadProc);
  q.running.store(true);
  return 1;
}

void StopPlaybackThread() {
  Queue& q = PlaybackQueue();
  std::lock_guard lock(q.startStop);
  if (!q.running.load()) return;
  q.quit.store(true);
  q.signals.fetch_add(1);
  q.signals.notify_all();
  q.thread.join();
  q.running.store(false);
}

bool PlaybackThreadRunning() { return PlaybackQueue().running.load(); }

int HandlePlaybackMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kMsgRecordedBuffer) {
    (void)HandleRecordedBuffer(wParam, lParam);
    return 1;
  }
  if (message == kMsgBufferDone) {
    if (wParam == kStageSpeedChanged) {
      ApplyPendingStageSpeeds();
    } else {
      DispatchPlaybackMessages();
    }
    return 1;
  }
  if (message == kWmCommand && wParam == kCmdStopPlay) {
    StopPlayback(0x11);
    return 1;
  }
  if (message == kWmCommand && wParam == kCmdStopAndJump) {
    StopPlayback(0xA);
    return 1;
  }
  return 0;
}

void DispatchPlaybackMessages() {
  ReturnedBuffers& m = MainFrameMailbox();
  for (;;) {
    Entry e;
    if (!m.Pop(&e)) return;
    WomDoneKernel(e.device, e.header);
  }
}

const char* LastStatusText(uintptr_t pane) {
  if (pane == kStatusBuffers) {
    Statuses().buffers.Load(t_statusCopy, sizeof t_statusCopy);
  } else if (pane == kStatusSpeed) {
    Statuses().speed.Load(t_statusCopy, sizeof t_statusCopy);
  } else {
    Statuses().load.Load(t_statusCopy, sizeof t_statusCopy);
  }
  return t_statusCopy;
}

void SetUnitFillRoutine(int mode, UnitFillRoutine routine) {
  if (mode >= 0 && mode < 256) FillRoutines()[mode] = routine;
}

int DroppedBufferCount() { return PlaybackQueue().dropped.load(); }

// ---- device callback ------------------------------------------------------------------

void WomDone_Velmo35Callback(audio::WaveOut* device, audio::WaveHeader* header, int noSignal) {
  if (header == nullptr) return;
  auto* instance = reinterpret_cast<WaveInstance*>(header->user);
  AudioOutUnit* unit = instance != nullptr ? instance->unit : nullptr;
  Queue& q = PlaybackQueue();
  if (IsAudioOutUnit(unit) && unit->mode == kUnitModeProject && q.running.load()) {
    if (!q.ring.Push({device, header})) {
      q.dropped.fetch_add(1);
      if (!q.overloadReported.exchange(true)) {
        AppendCrashLog("WomDone_Velmo35Callback: PlaybackThread does not working, Block Overload", 1);
      }
    } else if (!noSignal) {
      q.signals.fetch_add(1);
      q.signals.notify_one();
    }
    return;
  }
  if (!MainFrameMailbox().Push({device, header})) return;
  platform::GetUserBridge().PostToMainWindow(kMsgBufferDone, reinterpret_cast<uintptr_t>(device),
                                             reinterpret_cast<intptr_t>(header));
}

// ---- refill ---------------------------------------------------------------------------

int AllUnitsEnded(const ProjektInfo* project) {
  for (int i = 0; i < kOutputUnitCount; ++i) {
    const AudioOutUnit& u = OutputUnits()[i];
    if (u.project != project || u.state.load() == kUnitClosed) continue;
    if (!IsOutputPairUsed(project, i, 1)) continue;
    if (u.endState.load() != 3) return 0;
  }
  return 1;
}

void WomDoneKernel(audio::WaveOut* /*device*/, audio::WaveHeader* header) {
  // Only tried: an edit of the arrangement (track lists, objects, undo)
  // holds it for as long as it changes what the mix reads, and the device
  // cannot wait for it. Meanwhile the buffer goes out as silence and the
  // play goes on from where it stood once the edit is done.
  PlayBufferLock bufferLock(1, LockWait::kNever);
  DeviceRefillScope refill;
  ProjektInfo* playing = GetPlaybackProject();
  if (header == nullptr) return;
  auto* instance = reinterpret_cast<WaveInstance*>(header->user);
  if (instance == nullptr) {
    InternalFailure("No WaveInstance while WomData", "PLAY", 5634, 0);
    return;
  }
  AudioOutUnit* unit = instance->unit;
  if (!IsAudioOutUnit(unit)) return;
  unit->queued.fetch_sub(1);
  instance->state = 2;
  const int32_t state = unit->state.load();
  if (state == kUnitStopped || state == kUnitReset) return;
  PlaybackGlobals& g = Playback();
  const TransportSettings& settings = GetTransportSettings();
  // A sample-file stream plays without a project; its buffers are refilled
  // all the same, or a file longer than the preloaded ring would stop after
  // the first few buffers.
  if (g.playing.load() != 0 && (unit->project != nullptr || unit->mode != kUnitModeProject)) {
    if (unit->lead) {
      const uint32_t now = audio::TimeGetTime();
      const int64_t last = g.lastDevicePosition.load();
      int64_t position = last + unit->framesPerBuffer;
      if ((settings.flags2 & 0x2000000) == 0) {
        audio::WaveTime t;
        if (IO_GetOutputPosition(unit, &t) == audio::kWaveNoError) position = static_cast<int64_t>(t.value);
      }
      if (last > 120) {
        if (position < last) position = last + unit->framesPerBuffer;
        const int projectRate = unit->project != nullptr ? unit->project->pi_Rate : unit->sampleRate;
        const int rate = projectRate > 0 ? projectRate : 44100;
        g.clockRate.store(rate);
        g.clockPosition.store(position);
        g.clockMs.store(static_cast<double>(position) * 1000.0 / rate);
        g.clockTime.store(now);
      }
      g.lastDevicePosition.store(position);
      g.lastDoneTime.store(now);
    }
    if ((settings.flags & 0x4000000) != 0) unit->arrivalTime = audio::TimeGetTime();
    unit->playPosition.store(instance->positionStamp);
    if (IsScrubActive(0)) ScrubFollowBuffer(unit, 1, unit->rendererFlags.load());
    AdvanceSpeedUnit(unit);
    if (instance->last) unit->endState.store(3);
    if (AllUnitsEnded(unit->project)) {
      SetAbortRequest(1);
      platform::GetUserBridge().PostToMainWindow(kWmCommand, kCmdStopPlay, 0);
    }
    if (platform::GetUserBridge().IsKeyDown(kVkEscape)) {
      SetAbortRequest(1);
      unit->playPosition.store(-1);
      g.ftil.store(0);
      HaltPlayback(unit->project, 0);
      AppendCrashLog("WomDoneKernel force Playback Stop for Escape", 1);
    }
    if (g.abortRequest.load() == 0 && g.playing.load() != 0) {
      if (!SendOneBuffer(header, 0, bufferLock.Held())) {
        // A buffer that cannot be refilled or written (the device said so
        // twice) ends the play: the buffers still queued come back without
        // a refill and without a message of their own, and the main frame
        // stops the units as at the end of play.
        (void)EndPlayOnce();
        return;
      }
      Statistics(unit);
      if (unit->lead) {
        const double speed = GetUnitSpeed(unit);
        if (speed != 1.0 || GetUnitSpeedChanged(unit)) {
          char text[64];
          std::snprintf(text, sizeof text, "Playback Speed %.3f", speed);
          PostStatus(kStatusSpeed, text);
        }
      }
    } else {
      unit->playPosition.store(-1);
    }
    MeasureLoad(unit);
  }
  (void)playing;
}

int SendOneBuffer(audio::WaveHeader* header, int firstBuffer, bool mix) {
  auto* instance = header != nullptr ? reinterpret_cast<WaveInstance*>(header->user) : nullptr;
  if (instance == nullptr) {
    InternalFailure("No WaveInstance in SendOneBuffer", "PLAY", 4859, 0);
    return 1;
  }
  instance->header = header;
  instance->reserved = 0;
  AudioOutUnit* unit = instance->unit;
  if (unit == nullptr) {
    InternalFailure("No PU in SendOneBuffer", "PLAY", 4854, 0);
    return 1;
  }
  PlaybackGlobals& g = Playback();
  ProjektInfo* project = unit->project;
  header->data = instance->data;
  header->bufferLength = static_cast<uint32_t>(unit->bufferBytes);
  if (unit->mode == kUnitModeProject && !mix) {
    // Nothing of the project is read: neither the range nor the mix.
    std::memset(header->data, unit->bitsPerSample == 8 ? 0x80 : 0, unit->bufferBytes);
    SilencedBlocks().refills.fetch_add(1, std::memory_order_relaxed);
  } else if (project != nullptr && unit->mode == kUnitModeProject) {
    uint8_t jumped = 0;
    if (!UpdateUnitPlayRange(unit, &jumped)) {
      if (unit->state.load() != kUnitStarted || !EndPlayOnce()) SetAbortRequest(1);
      return 0;
    }
  }
  int64_t stamp = 0;
  if (unit->mode == kUnitModeProject) {
    if (unit->endState.load() == 1) unit->endState.store(2);
    if (g.abortRequest.load() == 0 && mix) {
      // The renderer moves the ring index on before it fills the slot.
      unit->ringIndex = (instance->index + unit->bufferCount - 1) % std::max(1, unit->bufferCount);
      if (!RenderUnitBuffer(unit, 1, instance->index, 0, 0)) {
        if (unit->state.load() != kUnitStarted || !EndPlayOnce()) SetAbortRequest(1);
        return 0;
      }
      if (unit->lead) {
        const int64_t total = g.renderedTotal.fetch_add(unit->framesPerBuffer) + unit->framesPerBuffer;
        const int rate = project != nullptr && project->pi_Rate > 0 ? project->pi_Rate : 44100;
        g.renderedMs.store(static_cast<int64_t>(total * 1000.0 / rate + 0.5));
      }
      unit->renderedTotal += unit->framesPerBuffer;
    }
    stamp = GetUnitAudiblePosition(unit);
  } else {
    if (unit->endState.load() == 1) unit->endState.store(2);
    uint8_t* block = unit->renderTargets[instance->index];
    const UnitFillRoutine fill = unit->mode >= 0 && unit->mode < 256 ? FillRoutines()[unit->mode] : nullptr;
    if (unit->mode == kUnitModeStream) {
      StreamBlock(unit, block);
    } else if (fill != nullptr) {
      fill(unit, block, unit->bufferBytes);
    } else {
      std::memset(block, unit->bitsPerSample == 8 ? 0x80 : 0, unit->bufferBytes);
    }
    MuteUneditedChannel(project, unit, block);
    stamp = unit->renderPosition;
    if (g.positionEvents.load() == 0) {
      unit->lead = 1;
      RecordPlayPositionEvents(unit, unit->renderPosition, unit->framesPerBuffer);
    }
  }
  if (firstBuffer && ShellOptionValue(kOptionNoPlayStartStopFades) == 0) RampFirstBuffer(unit, instance);
  instance->positionStamp = ClampStamp(project, stamp);
  if (g.abortRequest.load() != 0) {
    SetPlayingFlag(0);
    g.ftil.store(0);
    instance->last = 1;
  } else {
    instance->last = 0;
  }
  if (unit->endState.load() == 2) instance->last = 1;
  instance->state = 1;

  if ((header->flags & audio::kWhdrPrepared) == 0) {
    int e = IO_PrepareOutputHeader(unit, header);
    if (e != audio::kWaveNoError) e = IO_PrepareOutputHeader(unit, header);
    if (e != audio::kWaveNoError) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "Cannot Prepare Second DLLwaveOutPrepareHeader Error #: %d DeviceNumber #%d pn #%d\n", e,
                    unit->deviceId, instance->index);
      (void)TellDeviceFailure(unit, text);
      return 0;
    }
  }
  if ((unit->flags & 0x8) != 0) return 1;
  int e = IO_WriteOutput(unit, header);
  if (e != audio::kWaveNoError) e = IO_WriteOutput(unit, header);
  if (e != audio::kWaveNoError) {
    (void)IO_UnprepareOutputHeader(unit, header);
    char text[200];
    std::snprintf(text, sizeof text,
                  "Cannot waveOutWrite() Error #: %d DeviceNumber #%d pn #%d\n\nPlease increase the buffer size "
                  "and/or reduce the DSP load.",
                  e, unit->deviceId, instance->index);
    (void)TellDeviceFailure(unit, text);
    return 0;
  }
  unit->queued.fetch_add(1);
  // The displays that follow the sound measure the buffer the device plays;
  // the lead unit's ring says which. A buffer queued after a stop is not
  // played through.
  if (unit->lead && unit->mode == kUnitModeProject && g.abortRequest.load() == 0)
    TrackAudibleBuffer(instance->index, unit->bufferCount, audio::TimeGetTime());
  return 1;
}

// ---- waits ----------------------------------------------------------------------------

void WaitPlaybackIdle(int ms) {
  if (IsPlaybackThread()) return;
  Queue& q = PlaybackQueue();
  // Looks every 100 us: the playback thread signals nobody when it is done,
  // so that it never takes a waiter's lock.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!(q.idle.load() && q.signals.load() == q.taken.load())) {
    if (std::chrono::steady_clock::now() >= until) return;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

int WaitUnitsIdle() {
  WaitPlaybackIdle(2000);
  for (int i = 0; i < kOutputUnitCount; ++i) {
    if (OutputUnits()[i].queued.load() > 0) return 0;
  }
  return 1;
}

int UnitsReadyToClose() {
  WaitPlaybackIdle(2000);
  bool anyHandle = false;
  for (int i = 0; i < kOutputUnitCount; ++i) {
    const AudioOutUnit& u = OutputUnits()[i];
    const int32_t s = u.state.load();
    if (s == kUnitOpened || s == kUnitPreloaded || s == kUnitStarted) return 0;
    if ((s == kUnitStopped || s == kUnitReset) && u.queued.load() > 0) return 0;
    if (u.device != nullptr) anyHandle = true;
  }
  return anyHandle ? 1 : 0;
}

int AnyUnitDeviceOpen() {
  for (int i = 0; i < kOutputUnitCount; ++i) {
    if (OutputUnits()[i].device != nullptr) return 1;
  }
  return 0;
}

}  // namespace rx
