/*
 * Answers a plug-in's request for transport time from the block position the host last stored.
 * SetVstTimeInfoPosition records the position in process-wide atomics, and FillVstTimeInfo
 * combines them with the host environment's transport, tempo and cursor. Only requested optional
 * fields are filled and flagged, while sample position, rate and transport flags are given each
 * time.
 */
#include "io/vst/vst_time_info.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

#include "io/vst/vst_host_environment.h"

namespace rx {

namespace {

std::atomic<int64_t> g_blockStart{0};
std::atomic<int32_t> g_blockLength{0};
std::atomic<int32_t> g_subBlockOffset{0};
std::atomic<bool> g_wasPlaying{false};

}  // namespace

void SetVstTimeInfoPosition(int64_t position, int32_t length, int32_t offset) {
  // A negative offset starts a new block; otherwise only the offset within it changes. Position
  // 48000 with offset -1, then a call with offset 512, gives sample 48512.
  if (offset < 0) {
    g_blockStart.store(position, std::memory_order_relaxed);
    g_blockLength.store(length, std::memory_order_relaxed);
    g_subBlockOffset.store(0, std::memory_order_relaxed);
  } else {
    g_subBlockOffset.store(offset, std::memory_order_relaxed);
  }
}

void ResetVstTimeInfo() {
  g_blockStart = 0;
  g_blockLength = 0;
  g_subBlockOffset = 0;
  g_wasPlaying = false;
}

vst2::VstTimeInfo* FillVstTimeInfo(int32_t requested) {
  // One record per thread: the returned pointer stays valid, but the thread's next call overwrites
  // it.
  thread_local vst2::VstTimeInfo info;
  std::memset(&info, 0, sizeof info);
  const VstHostEnvironment& env = GetVstHostEnvironment();
  const bool running = env.transportRunning && env.transportRunning();

  double samplePos = static_cast<double>(g_blockStart.load(std::memory_order_relaxed) +
                                         g_subBlockOffset.load(std::memory_order_relaxed));
  int64_t cursor = 0;
  if (!running && env.cursorPosition && env.cursorPosition(&cursor)) samplePos = static_cast<double>(cursor);
  info.samplePos = samplePos;
  info.sampleRate = VstHostSampleRate();
  const double tempo = VstHostTempo();

  if (requested & vst2::kVstNanosValid) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    info.nanoSeconds = static_cast<double>(ms) * 1000000.0;
    info.flags |= vst2::kVstNanosValid;
  }
  // The quarter-note position is what the bar start derives from, so it
  // is computed whenever either is asked for.
  const double ppq = tempo * samplePos / 60.0 / info.sampleRate;
  if (requested & vst2::kVstPpqPosValid) {
    info.ppqPos = ppq;
    info.flags |= vst2::kVstPpqPosValid;
  }
  if (requested & vst2::kVstTempoValid) {
    info.tempo = tempo;
    info.flags |= vst2::kVstTempoValid;
  }
  if (requested & vst2::kVstBarsValid) {
    // Bars are counted as four quarter notes, so position 9.5 lies in the bar starting at 8.
    info.barStartPos = 4.0 * std::trunc(ppq / 4.0);
    info.flags |= vst2::kVstBarsValid;
  }
  if (requested & vst2::kVstTimeSigValid) {
    VstHostTimeSignature(&info.timeSigNumerator, &info.timeSigDenominator);
    info.flags |= vst2::kVstTimeSigValid;
  }
  if (running) {
    info.flags |= vst2::kVstTransportPlaying;
    // Exchange tests and sets in one step, so a single call reports each start or stop, even with
    // several threads asking.
    if (!g_wasPlaying.exchange(true)) info.flags |= vst2::kVstTransportChanged;
  } else if (g_wasPlaying.exchange(false)) {
    info.flags |= vst2::kVstTransportChanged;
  }
  return &info;
}

}  // namespace rx
