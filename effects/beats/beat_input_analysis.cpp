#include "effects/beats/beat_input_analysis.h"

#include <algorithm>

#include "effects/beats/onset_tracker.h"
#include "effects/tempo/tempo_analysis.h"

namespace rx {

namespace {

struct EngineInputState {
  OnsetTracker tracker;
  int64_t next = -1;  // the stream position the next block should start at
  int64_t* ring = nullptr;
  int32_t length = 0;
};

thread_local EngineInputState t_input;

// Appends an onset after the ring's last position, dropping the oldest
// when no place is left; positions stay ascending with 0 after the last.
void AppendOnset(void* user, const OnsetRecord& onset) {
  auto* s = static_cast<EngineInputState*>(user);
  if (!s->ring || s->length < 2 || onset.position <= 0) return;
  int32_t n = 0;
  while (n < s->length && s->ring[n] != 0) ++n;
  if (n > 0 && s->ring[n - 1] >= onset.position) return;
  if (n >= s->length - 1) {
    std::copy(s->ring + 1, s->ring + n, s->ring);
    --n;
  }
  s->ring[n] = onset.position;
  s->ring[n + 1] = 0;
}

}  // namespace

void TrackEngineInput(const float* input, const int16_t* input16, int32_t frames, int64_t blockStart,
                      int64_t* positionRing, int32_t ringLength) {
  if (frames <= 0 || (!input && !input16)) return;
  EngineInputState& s = t_input;
  if (blockStart != s.next) s.tracker.Reset();
  s.ring = positionRing;
  s.length = ringLength;
  constexpr int32_t kChunk = 1024;
  float chunk[kChunk * 2];
  for (int32_t done = 0; done < frames; done += kChunk) {
    const int32_t n = std::min(kChunk, frames - done);
    for (int32_t i = 0; i < 2 * n; ++i)
      chunk[i] = input ? input[2 * done + i] : static_cast<float>(input16[2 * done + i]) * (1.0f / 32768.0f);
    s.tracker.Feed(chunk, n, 2, blockStart + done, &AppendOnset, &s);
  }
  s.next = blockStart + frames;
}

void InstallBeatInputAnalysis() { tempo::SetBeatInputAnalysis(&TrackEngineInput); }

}  // namespace rx
