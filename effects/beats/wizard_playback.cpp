/*
 * Plays a range of the project's first sample into 16-bit output buffers, mixing in clicks when
 * beat lists are set. InstallWizardPlayback makes the scratch buffer and registers the fill
 * routine, and SetWizardPlayRange leaves the range and lists in atomics. ProcessWizardPlayBlock
 * reads them for every buffer and advances the unit's render position itself, until the range's
 * end sets `endState`.
 */
#include "effects/beats/wizard_playback.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "effects/beats/beat_lists.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_queue.h"
#include "engine/storage/vpointer_holder.h"

namespace rx {

namespace {

constexpr int64_t kMostFrames = 65536;

struct WizardPlay {
  std::atomic<int64_t> start{0}, end{0};
  std::atomic<BeatLists*> lists{nullptr};
  std::vector<float> scratch;  // made at install: the render never allocates for it
};

WizardPlay& Play() {
  static WizardPlay p;
  return p;
}

struct Source {
  SampleInfo* track;
  int channels;
};

// The wave's frames as floats in -1..1, interleaved as the unit plays them
// (a mono wave into both channels of a stereo unit).
int64_t ReadWave(void* user, int64_t position, float* out, int64_t frames) {
  const auto* s = static_cast<const Source*>(user);
  const int own = s->track->si_Channels == 2 ? 2 : 1;
  // The cursor counts single values, not frames: stereo frame 100 starts at value 200.
  VPointerHolder in(s->track, position * own, 0);
  if (in.vp == nullptr) return 0;
  for (int64_t i = 0; i < frames; ++i) {
    float v[2] = {0.0f, 0.0f};
    for (int c = 0; c < own; ++c) v[c] = ReadVPointerSample16(in.vp) / 32768.0f;
    // A mono unit playing a stereo wave gets the left channel only.
    for (int c = 0; c < s->channels; ++c) out[i * s->channels + c] = v[own == 2 ? std::min(c, 1) : 0];
  }
  return frames;
}

}  // namespace

void InstallWizardPlayback() {
  Play().scratch.assign(static_cast<size_t>(kMostFrames * 2), 0.0f);
  SetUnitFillRoutine(kWizardPlayMode, ProcessWizardPlayBlock);
}

void SetWizardPlayRange(int64_t start, int64_t end, BeatLists* lists) {
  // Three separate stores: a buffer rendered between them could combine old and new values, so
  // they belong before the play.
  Play().start.store(start);
  Play().end.store(end);
  Play().lists.store(lists);
}

int ProcessWizardPlayBlock(AudioOutUnit* unit, uint8_t* block, int bytes) {
  if (unit == nullptr || block == nullptr || bytes <= 0) return 0;
  // Silence first, so the early return and a last block shorter than the buffer leave no stale
  // sound.
  std::memset(block, 0, static_cast<size_t>(bytes));
  WizardPlay& p = Play();
  SampleInfo* track = unit->project != nullptr ? ListFirstAs<SampleInfo>(&unit->project->pi_Samples) : nullptr;
  const int channels = std::clamp(unit->channels, 1, 2);
  // Two bytes per value: 4096 bytes in stereo are 1024 frames.
  const int64_t frames = std::min<int64_t>(bytes / 2 / channels, kMostFrames);
  const int64_t at = p.start.load() + unit->renderPosition, end = p.end.load();
  if (track == nullptr || p.scratch.empty() || at >= end) {
    unit->endState.store(1);
    return 1;
  }
  Source source{track, channels};
  ClickBlock c;
  c.readSource = &ReadWave;
  c.user = &source;
  c.position = at;
  c.end = end;
  c.frames = frames;
  c.channels = channels;
  c.out16 = reinterpret_cast<int16_t*>(block);
  int64_t next = at + frames;
  if (BeatLists* lists = p.lists.load()) {
    next = lists->RenderMetronomeBlock(c, p.scratch.data(), kMostFrames);
  } else {
    const int64_t n = std::min(frames, end - at);
    (void)ReadWave(&source, at, p.scratch.data(), n);
    for (int64_t i = 0; i < n * channels; ++i)
      c.out16[i] = static_cast<int16_t>(std::clamp(p.scratch[static_cast<size_t>(i)] * 32767.0f, -32767.0f, 32767.0f));
    next = at + n;
  }
  // The position moves at least a whole buffer, even when only the last 100 frames of the range
  // were left.
  unit->renderPosition += std::max<int64_t>(next - at, frames);
  if (next >= end) unit->endState.store(1);
  return 1;
}

}  // namespace rx
