#include "effects/beats/tempo_alternatives.h"

#include <cmath>

#include "effects/beats/beat_agents.h"

namespace rx {

namespace {

// The start moved onto one of the first onsets C0..C9 it lies a whole
// number of bars after (within half a beat, from 3.3 beats on), then onto
// one it lies a whole number of beats after (within 0.4 beat, more than 7
// beats on); the lowest k that fits wins.
void AlignToFirstOnsets(AlternativeEntry& entry, const AlternativeContext& c, double e) {
  const int64_t s = entry.startPosition;
  for (int k = 9; k >= 0; --k) {
    const int64_t ck = c.firstOnsets[static_cast<size_t>(k)];
    if (!(static_cast<double>(s) > static_cast<double>(ck) + 3.3 * e)) continue;
    const double d = std::fmod(static_cast<double>(s - ck), 4.0 * e);
    if (d < e / 2.0 || d > 3.5 * e) {
      entry.alignedStart = ck;
      entry.startOnset = k;
    }
  }
  for (int k = 9; k >= 0; --k) {
    const int64_t ck = c.firstOnsets[static_cast<size_t>(k)];
    if (!(static_cast<double>(entry.alignedStart) > static_cast<double>(ck) + 7.0 * e)) continue;
    const double d = std::fmod(static_cast<double>(s - ck), e);
    if (d <= 0.4 * e || d > 0.6 * e) {
      entry.alignedStart = ck;
      entry.startOnset = k;
    }
  }
}

}  // namespace

float TempoAlternatives::Search(const BeatAgentPool& pool, float t, AlternativeRow* row, float scoreRef, int mainAgent,
                                const AlternativeContext* context) {
  *row = AlternativeRow{};
  const auto& agents = pool.Agents();
  const double e = 2646000.0 / static_cast<double>(t);
  // The record is there once its second onset is: before that every start
  // would align to position 0.
  const bool align = context != nullptr && context->firstOnsets[1] != 0;
  for (int i = 0; i < BeatAgentPool::kAgents && row->count < AlternativeRow::kEntries; ++i) {
    const BeatAgent& a = agents[static_cast<size_t>(i)];
    const bool near = a.tempo > 0.0f && std::fabs(a.tempo - t) < 2.0f;
    if (!(near || i == mainAgent) || !(a.score > 0.2f * scoreRef)) continue;
    AlternativeEntry& entry = row->entries[static_cast<size_t>(row->count++)];
    entry.startPosition = entry.alignedStart = a.startPosition;
    entry.agent = i;
    entry.score = a.score;
    entry.startOnset = a.startOnset;
    entry.tempo = a.tempo;
    if (align) AlignToFirstOnsets(entry, *context, e);
  }
  if (row->count == 0) return 0.0f;
  auto& entries = row->entries;
  // The entry on the first beat and phase the wizard holds, the best score
  // among them; without one the best score of all.
  int c = -1;
  if (context != nullptr)
    for (int i = 0; i < row->count; ++i) {
      const AlternativeEntry& x = entries[static_cast<size_t>(i)];
      if (x.startPosition == context->firstBeat && x.phasePosition == context->phasePosition &&
          x.phaseType == context->phaseType && (c < 0 || x.score > entries[static_cast<size_t>(c)].score))
        c = i;
    }
  if (c < 0) {
    c = 0;
    for (int i = 1; i < row->count; ++i)
      if (entries[static_cast<size_t>(i)].score > entries[static_cast<size_t>(c)].score) c = i;
  }
  // A louder first onset takes the choice for the entry aligned to it.
  if (align) {
    const auto level = [&](int k) { return k >= 0 && k < 10 ? context->firstLevels[static_cast<size_t>(k)] : 0.0f; };
    const AlternativeEntry& chosen = entries[static_cast<size_t>(c)];
    const float l0 = context->firstLevels[0], lc = level(chosen.startOnset);
    const int64_t c0 = context->firstOnsets[0];
    int taker = -1;
    if ((!context->rangeStart || context->startEstimate > 0) && l0 > lc) {
      for (int i = 0; i < row->count; ++i)
        if (entries[static_cast<size_t>(i)].alignedStart == c0 &&
            entries[static_cast<size_t>(i)].phaseType == chosen.phaseType)
          taker = i;
    } else if (context->rangeStart && context->startEstimate == 0 && l0 >= lc - 2.0f) {
      for (int i = 0; i < row->count; ++i)
        if (entries[static_cast<size_t>(i)].alignedStart == c0) taker = i;
    }
    if (taker >= 0) c = taker;
  }
  AlternativeEntry& chosen = entries[static_cast<size_t>(c)];
  chosen.chosen = true;
  chosen.phaseType = 1;
  row->chosen = row->lead = c;
  row->gridEntries[0] = c;
  // The second choice: the best entry of the second phase, else the
  // neighbour made one, on the chosen start a little later in phase.
  int second = -1;
  for (int i = 0; i < row->count; ++i)
    if (i != c && entries[static_cast<size_t>(i)].phaseType == 2 &&
        (second < 0 || entries[static_cast<size_t>(i)].score > entries[static_cast<size_t>(second)].score))
      second = i;
  if (second < 0) {
    second = c == 0 ? 1 : c - 1;
    AlternativeEntry& n = entries[static_cast<size_t>(second)];
    n.alignedStart = chosen.alignedStart;
    n.startOnset = chosen.startOnset;
    n.phasePosition = chosen.phasePosition + 2000;
    n.phaseType = 2;
  } else {
    entries[static_cast<size_t>(second)].phasePosition = chosen.phasePosition + 100;
  }
  row->gridEntries[1] = second;
  row->valid = true;
  return chosen.tempo;
}

int TempoAlternatives::Build(const BeatAgentPool& agents, float t, float e, float f, float scoreRef, int mainAgent,
                             const AlternativeContext* context) {
  Clear();
  if (t <= 0.0f) return 0;
  static constexpr float kFactors[] = {1.0f / 3, 0.5f, 2.0f / 3, 0.4f, 0.75f, 0.8f, 0.85f,
                                       1.0f,     1.25f, 4.0f / 3, 1.5f, 2.0f,  2.5f,  8.0f / 3};
  for (float factor : kFactors) {
    if (count_ >= kRows) break;
    const bool isMain = factor == 1.0f;
    AlternativeRow& row = rows_[static_cast<size_t>(count_)];
    const float found =
        Search(agents, t * factor, &row, isMain ? scoreRef : scoreRef / 4, isMain ? mainAgent : -1, context);
    if (found == 0.0f) continue;
    row.tempo = found;
    if (isMain) main_ = count_;
    ++count_;
  }
  auto covered = [&](float v) {
    for (int i = 0; i < count_; ++i)
      if (rows_[static_cast<size_t>(i)].tempo - 2.5f < v && v < rows_[static_cast<size_t>(i)].tempo + 2.5f) return true;
    return false;
  };
  for (float base : {e, f}) {
    if (base <= 0.0f) continue;
    for (float v : {base, 2 * base, base / 2}) {
      if (count_ >= kRows || covered(v)) continue;
      AlternativeRow& row = rows_[static_cast<size_t>(count_)];
      const float found = Search(agents, v, &row, scoreRef / 4, -1, context);
      if (found == 0.0f) continue;
      row.tempo = found;
      ++count_;
    }
  }
  return count_;
}

}  // namespace rx
