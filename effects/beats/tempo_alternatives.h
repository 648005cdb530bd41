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
  int64_t alignedStart = 0;   // moved onto one of the run's first onsets
  int agent = -1;
  int gridAgent = -999;       // the grid agent started from the entry
  bool chosen = false;
  float score = 0.0f;
  int startOnset = 0;  // the agent's, or the first onset (0..9) it was aligned to
  float tempo = 0.0f;  // the agent's current tempo; 0: an empty entry
  int64_t phasePosition = 0;  // the agent's phase position; the second choice's lies later
  int phaseType = 0;          // the agent's phase; 1 in the chosen entry, 2 in the second choice
};

struct AlternativeRow {
  static constexpr int kEntries = 20;
  std::array<AlternativeEntry, kEntries> entries{};
  int count = 0;
  float tempo = 0.0f;
  int chosen = -999;
  // The entries the grid agents start from: the chosen one, the second
  // choice and two more (-999: none).
  std::array<int, 4> gridEntries{-999, -999, -999, -999};
  int lead = -999;  // the entry whose grid agent leads the others
  bool valid = false;
};

// What the phase search of each row compares its entries with: the first
// beat and phase the wizard holds, and the run's first ten onsets (time
// base) with their levels, where the agents' starts are aligned to.
struct AlternativeContext {
  int64_t firstBeat = 0, phasePosition = 0;
  int phaseType = 0;
  std::array<int64_t, 10> firstOnsets{};  // the second 0: none yet
  std::array<float, 10> firstLevels{};
  bool rangeStart = false;     // the wizard analysed from a range start of its own
  int64_t startEstimate = 0;   // where the start search found regular onsets
};

class TempoAlternatives {
 public:
  static constexpr int kRows = 20;

  // Fills the rows from the agents for the tempo t and the second and third
  // tempos e and f (0: none); agents need a score above 0.2 x scoreRef
  // (scoreRef / 4 for the side rows). The number of rows filled.
  // With a context the starts are aligned to the first onsets and the
  // entry that matches its first beat and phase is chosen (else the best
  // score), the first onset preferred where it is louder; without one the
  // best score is chosen.
  int Build(const BeatAgentPool& agents, float t, float e, float f, float scoreRef, int mainAgent,
            const AlternativeContext* context = nullptr);

  [[nodiscard]] int Count() const { return count_; }
  [[nodiscard]] int MainRow() const { return main_; }
  [[nodiscard]] const AlternativeRow& Row(int i) const { return rows_[static_cast<size_t>(i)]; }
  // For the grid agents started from a row's entries.
  [[nodiscard]] AlternativeRow& MutableRow(int i) { return rows_[static_cast<size_t>(i)]; }
  void Clear() { *this = TempoAlternatives{}; }

 private:
  float Search(const BeatAgentPool& agents, float t, AlternativeRow* row, float scoreRef, int mainAgent,
               const AlternativeContext* context);

  std::array<AlternativeRow, kRows> rows_{};
  int count_ = 0;
  int main_ = -1;
};

}  // namespace rx
