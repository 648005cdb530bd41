#pragma once
// The tempo alternatives the wizard offers once a tempo is found: the same
// music read at 1/3, 1/2, 2/3, 0.4, 0.75, 0.8, 0.85, 1, 1.25, 4/3, 1.5, 2,
// 2.5 and 8/3 of it, then at the analysis's second and third tempos (with
// their doubles and halves) where no row covers them yet. Each row holds
// up to 20 phase entries, one per agent running within 2 BPM of the row's
// tempo, and one chosen entry.
// The analysis thread; fixed arrays.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rx {

class BeatAgentPool;

struct AlternativeEntry {
  int64_t startPosition = 0;  // as the agent found it
  int64_t alignedStart = 0;
  int agent = -1;
  bool chosen = false;
  float score = 0.0f;
  int startOnset = 0;
  float tempo = 0.0f;  // the agent's current tempo; 0: an empty entry
};

struct AlternativeRow {
  static constexpr int kEntries = 20;
  std::array<AlternativeEntry, kEntries> entries{};
  int count = 0;
  float tempo = 0.0f;
  int chosen = -999;
  bool valid = false;
};

class TempoAlternatives {
 public:
  static constexpr int kRows = 20;

  // Fills the rows from the agents for the tempo t and the second and third
  // tempos e and f (0: none); agents need a score above 0.2 x scoreRef
  // (scoreRef / 4 for the side rows). The number of rows filled.
  int Build(const BeatAgentPool& agents, float t, float e, float f, float scoreRef, int mainAgent);

  [[nodiscard]] int Count() const { return count_; }
  [[nodiscard]] int MainRow() const { return main_; }
  [[nodiscard]] const AlternativeRow& Row(int i) const { return rows_[static_cast<size_t>(i)]; }
  void Clear() { *this = TempoAlternatives{}; }

 private:
  float Search(const BeatAgentPool& agents, float t, AlternativeRow* row, float scoreRef, int mainAgent);

  std::array<AlternativeRow, kRows> rows_{};
  int count_ = 0;
  int main_ = -1;
};

}  // namespace rx
