#pragma once
// The beat emission of the wizard's analysis run: after every block each
// grid agent's taken beats of the block's window become emitted beats,
// beats it missed filled in at its period, a beat starting a bar where the
// agent's beat-in-bar counter meets the bar phase. The followed agent's
// beats go to the output arrays, to its ring of emitted beats and to the
// beats the run hands on (and to the beat grid's export arrays when the
// run is given them). At the start of every block the followed agent's bar
// phase is measured again at the tap mark.
//
// The analysis thread (the user-interface thread). Fixed arrays; the room
// of the handed-on beats is made before the run (Reserve), so a block
// never allocates. Positions are on the agents' 44100 Hz time base unless
// said otherwise.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/beats/beat_info.h"

namespace rx {

class BeatAgentPool;
class BeatLists;

// What the followed agent emitted last: 100 entries written in turn, the
// write index wrapping after 100.
struct WizardOutputArrays {
  static constexpr int kSize = 100;
  static constexpr int kBarStart = 1;
  static constexpr int kBeat = 2;
  std::array<int64_t, kSize> positions{};
  std::array<int, kSize> kinds{};    // kBarStart or kBeat
  std::array<int, kSize> matched{};  // 1: on an onset the agent accepted
  std::array<int, kSize> bars{};     // bar number
  int write = 0;
  void Clear() { *this = WizardOutputArrays{}; }
  void Append(int64_t position, int kind, int isMatched, int bar);
};

// The taps the emission reads (-999: no mark). The first tap of a series
// sets the new mark; the tap count is the series' count before the latest
// tap.
struct WizardTapMarks {
  int64_t newMark = -999, previousMark = -999, keptMark = -999;
  int tapCount = 0;
  int previousFollowed = -999;
};

// The followed agent's emitted beats as the run hands them on: positions
// in samples of the material, their words (bar start or beat, bar number)
// and their running numbers.
struct EmittedBeats {
  std::vector<int64_t> positions;
  std::vector<BeatInfoWord> words;
  std::vector<int64_t> numbers;
};

// Where the emission also exports the followed agent's beats while it
// runs: the beat grid's arrays, written under the beat lists' lock.
struct BeatExportTarget {
  BeatLists* lists = nullptr;
  std::vector<int64_t>* positions = nullptr;
  std::vector<BeatInfoWord>* words = nullptr;
};

struct WizardEmission {
  WizardOutputArrays out;
  WizardTapMarks taps;
  int followed = -999;  // the agent whose beats are handed on
  int barOffset = 0;    // 0..3, kept in step with the bar phase
  int barPhase = 0;     // the beat-in-bar count (0..3) that starts a bar
  bool barPhaseMeasured = false;  // a tap mark gave the bar phase
  int barNumber = 0;
  double toSamples = 1.0;  // material rate / 44100
  EmittedBeats beats;
  BeatExportTarget exportTo;

  // A new run: everything but the tap marks, the bar phase and offset.
  void BeginRun(double samplesPerTimeBase);
  // Room for `count` beats (before the run: the blocks never allocate).
  void Reserve(size_t count);
};

// The start of a block for the followed agent `followed` (-999: none):
// the bar offset kept within 0..3; its bar phase measured again at the new
// mark (the first tap of a series, while the tap count is 0), else at the
// mark still held from an earlier block (a series of fewer than four taps),
// or at the kept mark when the followed agent changed; a phase found
// becomes the bar phase and the bar offset, counted from the emitted beat
// it was measured from.
void BeginEmissionBlock(BeatAgentPool& pool, WizardEmission& e, int followed);

// Agent `number`'s taken beats of [lo, hi) at or after `firstBeat` not
// emitted yet, in order, each gap of k periods filled with its k - 1
// missing beats; the followed agent's also handed on.
void EmitAgentBeats(BeatAgentPool& pool, int number, int64_t lo, int64_t hi, int64_t firstBeat, bool followed,
                    WizardEmission& e);

}  // namespace rx
