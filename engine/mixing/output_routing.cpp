/*
 * Resolves each track to the output pair it ends on and turns the result into one bit mask per
 * pair. PublishOutputRouting builds a whole new record and swaps it into the project's
 * MasterMixState; UnitTracks picks the mask of its job's output once, and Plays then tests one bit
 * per track. When the record does not fit the current track count, Plays follows the submix chain
 * itself. Replaced records wait in a retired list until their master is not the playing one,
 * because a mix may still hold a pointer into them.
 */
#include "engine/mixing/output_routing.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/core/lists.h"
#include "engine/mixing/mix_job.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_globals.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_state.h"
#include "engine/storage/systembase.h"

namespace rx {

namespace {

// The retired lists are touched by whichever thread publishes (the
// user-interface thread, a mixdown's set-up); never by the mixing thread.
std::mutex& RetireLock() {
  static std::mutex m;
  return m;
}

bool FeedsSubmix(const SampleInfo* t) { return (t->si_TrackFlags & kBusToSubmix) != 0; }

// The chain walk over a track table: targets lie strictly later, so it ends.
template <class At>
int32_t FollowToPair(int32_t index, int32_t count, At at) {
  // si_OutputNumber has two meanings: the list index of the target bus while kBusToSubmix is set,
  // an output pair otherwise. With track 0 feeding index 2, and index 2 a submix bus with output
  // 1, the loop moves to 2 and returns 1. A target at or before the current index gives -1, which
  // also rules out endless cycles.
  const SampleInfo* t = at(index);
  while (t != nullptr && FeedsSubmix(t)) {
    const int32_t target = t->si_OutputNumber;
    if (target <= index || target >= count) return -1;
    const SampleInfo* bus = at(target);
    if (bus == nullptr || (bus->si_TrackFlags & kBusSubmix) == 0) return -1;
    index = target;
    t = bus;
  }
  return t != nullptr ? t->si_OutputNumber : -1;
}

// The pair the track at list index `index` ends on.
int32_t PairAt(const ProjektInfo* project, int32_t index) {
  return FollowToPair(index, project->pi_Mode,
                      [project](int32_t i) -> const SampleInfo* { return GetTrackByIndex(project, i); });
}

// Lets the publisher reach a track by index without a list walk for each lookup. The table stops
// at pi_Mode entries even if the list is longer.
std::vector<const SampleInfo*> TrackTable(const ProjektInfo* project) {
  std::vector<const SampleInfo*> tracks;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples);
       t != nullptr && static_cast<int32_t>(tracks.size()) < project->pi_Mode; t = ListNextAs(t)) {
    tracks.push_back(t);
  }
  return tracks;
}

}  // namespace

int32_t TrackFinalOutputPair(const ProjektInfo* project, const SampleInfo* track) {
  if (track == nullptr) return -1;
  // A track that feeds no bus is answered without the project; one that does needs the list, so a
  // null project gives -1.
  if (!FeedsSubmix(track) || project == nullptr) return FeedsSubmix(track) ? -1 : track->si_OutputNumber;
  int32_t index = 0;
  const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples);
  while (t != nullptr && t != track) {
    t = ListNextAs(t);
    ++index;
  }
  if (t == nullptr) return -1;
  return PairAt(project, index);
}

void PublishOutputRouting(ProjektInfo* project) {
  MasterMixState* master = GetMasterMixState(project, false);
  if (master == nullptr) return;
  const std::vector<const SampleInfo*> tracks = TrackTable(project);
  const auto count = static_cast<int32_t>(tracks.size());
  std::vector<int32_t> pairOf(tracks.size());
  int32_t pairs = 0;
  for (int32_t i = 0; i < count; ++i) {
    pairOf[static_cast<size_t>(i)] =
        FollowToPair(i, count, [&tracks](int32_t k) { return tracks[static_cast<size_t>(k)]; });
    // Pairs at or above kOutputUnitCount get no mask row, and -1 leaves the maximum as it is.
    if (pairOf[static_cast<size_t>(i)] < kOutputUnitCount) pairs = std::max(pairs, pairOf[static_cast<size_t>(i)] + 1);
  }
  auto routing = std::make_unique<OutputRouting>();
  routing->trackCount = count;
  routing->pairs = pairs;
  // Rounded up to whole 64-bit words: 70 tracks need (70 + 63) / 64 = 2. Rows follow each other by
  // pair, so track 65 on pair 1 is bit 1 of masks[1 * 2 + 1].
  routing->words = (count + 63) / 64;
  routing->masks.assign(static_cast<size_t>(pairs) * static_cast<size_t>(routing->words), 0);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t p = pairOf[static_cast<size_t>(i)];
    if (p < 0 || p >= pairs) continue;
    routing->masks[static_cast<size_t>(p) * routing->words + static_cast<size_t>(i / 64)] |= uint64_t{1} << (i % 64);
  }
  // The record must be complete before this exchange, since its release side pairs with the
  // acquire load in CurrentOutputRouting. From here on the master holds the raw pointer.
  const OutputRouting* old = master->routing.exchange(routing.release(), std::memory_order_acq_rel);
  std::lock_guard<std::mutex> lock(RetireLock());
  if (old != nullptr) master->retiredRoutings.emplace_back(old);
  // While this master plays, the old record has to stay: a UnitTracks built before the exchange
  // may still point into its masks.
  if (GetPlayingMasterSection() != master) master->retiredRoutings.clear();
}

void FreeRetiredOutputRoutings(ProjektInfo* project) {
  MasterMixState* master = GetMasterMixState(project, false);
  if (master == nullptr) return;
  std::lock_guard<std::mutex> lock(RetireLock());
  if (GetPlayingMasterSection() != master) master->retiredRoutings.clear();
}

bool UnitPlaysMasterOutput(const AudioOutUnit* unit) {
  return unit != nullptr &&
         (Playback().outputUnitMode.load() == 0 || unit->deviceSlot == GetProgramDefaults().playDevice);
}

const OutputRouting* CurrentOutputRouting(const AudioOutUnit* unit) {
  const auto* master = unit != nullptr ? static_cast<const MasterMixState*>(unit->mixMaster) : nullptr;
  return master != nullptr ? master->routing.load(std::memory_order_acquire) : nullptr;
}

UnitTracks::UnitTracks(const MixJob* job, const AudioOutUnit* unit) : outputId_(job->outputId) {
  // One unit serves everything in mode 0, so kind_ keeps its kEveryTrack default and no routing is
  // looked at.
  if (Playback().outputUnitMode.load(std::memory_order_relaxed) == 0) return;
  const ProjektInfo* project = job->project;
  // A routing carried by the job takes precedence over the published one.
  const OutputRouting* r = job->routing != nullptr ? job->routing : CurrentOutputRouting(unit);
  // A track list changed without a new routing: each track is asked.
  if (r == nullptr || project == nullptr || r->trackCount != project->pi_Mode) {
    kind_ = kAskTrack;
    return;
  }
  kind_ = kMasked;
  // Borrowed from the routing record, so this object must not outlive it. A null mask means that
  // no track plays here.
  mask_ = r->Mask(outputId_);
}

bool UnitTracks::Plays(const ProjektInfo* project, const SampleInfo* t, int32_t i) const {
  switch (kind_) {
    case kEveryTrack: return true;
    // Track 70 is word 70 >> 6 = 1, bit 70 & 63 = 6. Only a negative i is caught, so i must lie
    // below the track count checked in the constructor.
    case kMasked: return mask_ != nullptr && i >= 0 && ((mask_[i >> 6] >> (i & 63)) & 1u) != 0;
    case kAskTrack: break;
  }
  // The caller walks the list and knows t's index: no second walk to find it.
  if (t == nullptr) return false;
  if (!FeedsSubmix(t)) return t->si_OutputNumber == outputId_;
  return project != nullptr && PairAt(project, i) == outputId_;
}

}  // namespace rx
