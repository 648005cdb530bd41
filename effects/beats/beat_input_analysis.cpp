#include "effects/beats/beat_input_analysis.h"

#include <algorithm>


namespace rx {

namespace {

// What the tracker's hook writes to while a block is analysed.
struct Analysed {
  tempo::BeatInputState* state;
  tempo::BeatInputRings* rings;
};

// The tempo after one more onset: the spans ending at it counted into the
// interval histogram, whose cumulative peak gives the beat (the histogram
// reads frames at 44.1 kHz as its BPM scale; the beat is kept in frames).
void FollowTempo(tempo::BeatInputState* t, tempo::BeatInputRings* r, int64_t position) {
  constexpr int kRecent = tempo::BeatInputState::kRecent;
  if (t->recentCount == kRecent) {
    std::copy(t->recent + 1, t->recent + kRecent, t->recent);
    --t->recentCount;
  }
  t->recent[t->recentCount++] = position;
  if (t->recentCount < 5) return;
  t->histogram.AddSpans(t->recent, t->recentCount, t->recentCount - 1);
  const float bpm = t->histogram.Estimate();
  if (bpm > 0.0f) r->beatFrames = 2646000.0 / bpm;
}

// Appends an onset after the ring's last position, dropping the oldest
// when no place is left; positions stay ascending with 0 after the last,
// each strength beside its position.
void AppendOnset(void* user, const OnsetRecord& onset) {
  const auto* a = static_cast<const Analysed*>(user);
  tempo::BeatInputRings* r = a->rings;
  if (onset.position <= 0) return;
  FollowTempo(a->state, r, onset.position);
  if (!r->positions || r->length < 2) return;
  int32_t n = 0;
  while (n < r->length && r->positions[n] != 0) ++n;
  if (n > 0 && r->positions[n - 1] >= onset.position) return;
  if (n >= r->length - 1) {
    std::copy(r->positions + 1, r->positions + n, r->positions);
    if (r->strengths) std::copy(r->strengths + 1, r->strengths + n, r->strengths);
    --n;
  }
  r->positions[n] = onset.position;
  r->positions[n + 1] = 0;
  if (r->strengths) r->strengths[n] = onset.strength;
}

}  // namespace

void TrackEngineInput(const float* input, const int16_t* input16, int32_t frames, int64_t blockStart,
                      tempo::BeatInputRings* rings) {
  if (frames <= 0 || (!input && !input16) || !rings || !rings->state) return;
  tempo::BeatInputState& s = *rings->state;
  if (blockStart != s.next) {
    // A new stream: its onsets and tempo are read afresh.
    s.tracker.Reset();
    s.histogram.Clear();
    s.recentCount = 0;
    rings->beatFrames = 0.0;
  }
  Analysed analysed{&s, rings};
  constexpr int32_t kChunk = 1024;
  float chunk[kChunk * 2];
  for (int32_t done = 0; done < frames; done += kChunk) {
    const int32_t n = std::min(kChunk, frames - done);
    for (int32_t i = 0; i < 2 * n; ++i)
      chunk[i] = input ? input[2 * done + i] : static_cast<float>(input16[2 * done + i]) * (1.0f / 32768.0f);
    s.tracker.Feed(chunk, n, 2, blockStart + done, &AppendOnset, &analysed);
  }
  s.next = blockStart + frames;
}

void InstallBeatInputAnalysis() { tempo::SetBeatInputAnalysis(&TrackEngineInput); }

}  // namespace rx
