#pragma once
// Which tracks each output unit of an arrangement mixes. With one unit
// serving the project every track plays on it; with several (one unit per
// output pair) a track plays on the unit of the pair it ends up on: its
// own, or that of the submix bus it feeds, followed along the chain of
// buses, so that a track and the bus it feeds are mixed by the same unit.
//
// The routing is worked out on the user-interface thread whenever it
// changes and published whole in the project's MasterMixState; the mixing
// thread reads the published masks: no lock, no lookup per track.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

struct AudioOutUnit;
struct MixJob;
struct OutputRouting;

// Any thread. The output pair the track ends on; -1 when a submix target
// in its chain is missing, no submix bus, or lies at or before the track
// that feeds it (such a track is never heard).
[[nodiscard]] int32_t TrackFinalOutputPair(const ProjektInfo* project, const SampleInfo* track);

// User-interface thread (or a mixdown's thread before its first buffer):
// after an output pair, a submix route or the order of the tracks changed,
// and when play is prepared. Nothing for a project without a master state.
void PublishOutputRouting(ProjektInfo* project);
// User-interface thread, once no unit plays the project: frees the
// records replaced while it played.
void FreeRetiredOutputRoutings(ProjektInfo* project);

// Any thread: whether the unit plays the master's output, where the master
// chain runs and the output is recorded: the one unit of a project, or with
// one unit per output pair the unit of the default pair.
[[nodiscard]] bool UnitPlaysMasterOutput(const AudioOutUnit* unit);

// Mixing thread: the routing the unit mixes by now (null before any was
// published).
[[nodiscard]] const OutputRouting* CurrentOutputRouting(const AudioOutUnit* unit);

// Mixing thread: the tracks the job's unit mixes, taken once per block.
class UnitTracks {
 public:
  UnitTracks(const MixJob* job, const AudioOutUnit* unit);
  // Track t at list index i.
  [[nodiscard]] bool Plays(const ProjektInfo* project, const SampleInfo* t, int32_t i) const;

 private:
  enum Kind { kEveryTrack, kMasked, kAskTrack };
  Kind kind_ = kEveryTrack;
  const uint64_t* mask_ = nullptr;  // kMasked; null: no track
  int32_t outputId_ = 0;
};

}  // namespace rx
