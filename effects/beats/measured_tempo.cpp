#include "effects/beats/measured_tempo.h"

#include <algorithm>
#include <cmath>

#include "effects/beats/beat_lists.h"
#include "effects/beats/tempo_alternatives.h"
#include "effects/beats/wizard_analysis.h"

namespace rx {

namespace {

// An attack and the peak of its hit.
struct Attack {
  int64_t position = -1;
  float peak = 0.0f;
};

// The hit at an onset: from a little before it (the tracker may place it
// up to a sub-window late, or back at a zero crossing) to well into the
// sound, never so far that the next beat or an off-beat between comes in.
Attack AttackNear(const BeatAnalyzerStream& s, int64_t onset, double period, std::vector<float>* block) {
  const int64_t before = std::min<int64_t>(300, static_cast<int64_t>(period / 16.0));
  const int64_t after = std::min<int64_t>(1000, static_cast<int64_t>(period / 8.0));
  const int64_t from = std::max(onset - before, s.start), to = std::min(onset + after, s.end);
  if (to - from < 16) return {};
  const int64_t count = to - from;
  block->assign(static_cast<size_t>(count * 2), 0.0f);
  if (!ReadStreamFrames(s, from, count, block->data())) return {};
  const int channels = s.channels == 1 ? 1 : 2;
  const auto level = [&](int64_t i) {
    float v = 0.0f;
    for (int c = 0; c < channels; ++c) v += std::fabs((*block)[static_cast<size_t>(i * channels + c)]);
    return v;
  };
  Attack a;
  for (int64_t i = 0; i < count; ++i) a.peak = std::max(a.peak, level(i));
  if (!(a.peak > 0.0f)) return {};
  for (int64_t i = 0; i < count; ++i)
    if (level(i) >= 0.5f * a.peak) {
      a.position = from + i;
      break;
    }
  return a;
}

struct Line {
  double slope = 0.0, offset = 0.0;
};

// The least-squares line of the positions over the beat numbers.
Line Fit(const std::vector<double>& numbers, const std::vector<double>& positions) {
  const double n = static_cast<double>(numbers.size());
  double mx = 0.0, my = 0.0;
  for (size_t i = 0; i < numbers.size(); ++i) mx += numbers[i], my += positions[i];
  mx /= n;
  my /= n;
  double sxx = 0.0, sxy = 0.0;
  for (size_t i = 0; i < numbers.size(); ++i) {
    sxx += (numbers[i] - mx) * (numbers[i] - mx);
    sxy += (numbers[i] - mx) * (positions[i] - my);
  }
  Line l;
  l.slope = sxx > 0.0 ? sxy / sxx : 0.0;
  l.offset = my - l.slope * mx;
  return l;
}

}  // namespace

double MeasuredTempo(const BeatAnalyzerStream& s, const std::vector<int64_t>& beats, float tempo) {
  if (!(tempo > 0.0f) || tempo == kNoTempo || s.left == nullptr || beats.size() < 8) return tempo;
  const double rate = static_cast<double>(s.rate), period = rate * 60.0 / static_cast<double>(tempo);
  std::vector<float> block;
  std::vector<Attack> attacks;
  attacks.reserve(beats.size());
  for (int64_t b : beats) {
    const Attack a = AttackNear(s, b, period, &block);
    if (a.position >= 0) attacks.push_back(a);
  }
  if (attacks.size() < 8) return tempo;
  // A beat where the sound is quiet (a beat the agent predicted across a
  // gap, a soft hit) gives no attack to measure.
  std::vector<float> peaks;
  for (const Attack& a : attacks) peaks.push_back(a.peak);
  std::nth_element(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(peaks.size() / 2), peaks.end());
  const float loud = 0.25f * peaks[peaks.size() / 2];
  std::vector<double> numbers, positions;
  const int64_t first = attacks.front().position;
  for (const Attack& a : attacks) {
    if (a.peak < loud) continue;
    numbers.push_back(std::round(static_cast<double>(a.position - first) / period));
    positions.push_back(static_cast<double>(a.position));
  }
  // An attack far off the line (a louder sound near a beat) is left out,
  // then the line is fitted again.
  const double far = 0.02 * period;
  Line line;
  for (int round = 0; round < 3; ++round) {
    if (numbers.size() < 8 || numbers.back() - numbers.front() < 8.0) return tempo;
    line = Fit(numbers, positions);
    std::vector<double> n, p;
    for (size_t i = 0; i < numbers.size(); ++i)
      if (std::fabs(positions[i] - (line.offset + line.slope * numbers[i])) <= far) {
        n.push_back(numbers[i]);
        p.push_back(positions[i]);
      }
    if (n.size() == numbers.size()) break;
    numbers.swap(n);
    positions.swap(p);
    if (round == 2) return tempo;
  }
  if (!(line.slope > 0.0) || std::fabs(line.slope - period) > 0.01 * period) return tempo;
  return rate * 60.0 / line.slope;
}

void MeasureListTempi(const BeatAnalyzerStream& s, BeatLists* lists, TempoAlternatives* alternatives) {
  if (lists == nullptr) return;
  for (TempoNode& t : lists->Tempos()) {
    if ((t.flags & kListRunning) != 0 || t.sequences.empty()) continue;
    const SequenceNode* chosen = &t.sequences.front();
    for (const SequenceNode& q : t.sequences)
      if (q.id == t.preferred) chosen = &q;
    std::vector<int64_t> onsets;
    for (const BeatNode& b : chosen->beats)
      if (b.event != nullptr && (b.event->flags & kEventOnset) != 0 && (b.flags & kBeatInserted) == 0)
        onsets.push_back(b.event->position);
    const auto measured = static_cast<float>(MeasuredTempo(s, onsets, t.tempo));
    if (measured == t.tempo) continue;
    // The row the node was made from offers the same tempo.
    if (alternatives != nullptr && t.id >= 0 && t.id < alternatives->Count() &&
        alternatives->Row(t.id).tempo == t.tempo)
      alternatives->MutableRow(t.id).tempo = measured;
    lists->SetListTempo(t, measured);
  }
}

}  // namespace rx
