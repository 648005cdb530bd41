#include "effects/beats/tempo_alternatives.h"

#include <cmath>

#include "effects/beats/beat_agents.h"

namespace rx {

float TempoAlternatives::Search(const BeatAgentPool& pool, float t, AlternativeRow* row, float scoreRef,
                                int mainAgent) {
  *row = AlternativeRow{};
  const auto& agents = pool.Agents();
  for (int i = 0; i < BeatAgentPool::kAgents && row->count < AlternativeRow::kEntries; ++i) {
    const BeatAgent& a = agents[static_cast<size_t>(i)];
    const bool near = a.tempo > 0.0f && std::fabs(a.tempo - t) < 2.0f;
    if (!(near || i == mainAgent) || !(a.score > 0.2f * scoreRef)) continue;
    AlternativeEntry& e = row->entries[static_cast<size_t>(row->count++)];
    e.startPosition = e.alignedStart = a.startPosition;
    e.agent = i;
    e.score = a.score;
    e.startOnset = a.startOnset;
    e.tempo = a.tempo;
  }
  if (row->count == 0) return 0.0f;
  int best = 0;
  for (int i = 1; i < row->count; ++i)
    if (row->entries[static_cast<size_t>(i)].score > row->entries[static_cast<size_t>(best)].score) best = i;
  row->entries[static_cast<size_t>(best)].chosen = true;
  row->chosen = best;
  row->valid = true;
  return row->entries[static_cast<size_t>(best)].tempo;
}

int TempoAlternatives::Build(const BeatAgentPool& agents, float t, float e, float f, float scoreRef, int mainAgent) {
  Clear();
  if (t <= 0.0f) return 0;
  static constexpr float kFactors[] = {1.0f / 3, 0.5f, 2.0f / 3, 0.4f, 0.75f, 0.8f, 0.85f,
                                       1.0f,     1.25f, 4.0f / 3, 1.5f, 2.0f,  2.5f,  8.0f / 3};
  for (float factor : kFactors) {
    if (count_ >= kRows) break;
    const bool isMain = factor == 1.0f;
    AlternativeRow& row = rows_[static_cast<size_t>(count_)];
    const float found = Search(agents, t * factor, &row, isMain ? scoreRef : scoreRef / 4, isMain ? mainAgent : -1);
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
      const float found = Search(agents, v, &row, scoreRef / 4, -1);
      if (found == 0.0f) continue;
      row.tempo = found;
      ++count_;
    }
  }
  return count_;
}

}  // namespace rx
