/*
 * Reads or changes a track's phase inversion in whichever store applies, the surround set-up or
 * the flag word, and answers the test RunSlots makes before a block's first slot.
 */
#include "engine/mixing/track_phase.h"

#include "engine/core/records.h"
#include "engine/mixing/setup_publish.h"
#include "engine/mixing/surround_setup.h"
#include "engine/mixing/track_mix.h"

namespace rx {

namespace {
bool InSurround(const SampleInfo* t) { return (t->si_MixFlags & kTrackSurround) != 0; }
}  // namespace

int SwitchSurroundPhaseInvert(ProjektInfo*, SampleInfo* t, int op) {
  if (!t) return 0;
  if (InSurround(t)) {
    SurroundSetup* s = GetTrackSurroundSetup(t);
    if (!s) return 0;
    const bool was = (s->trackFlags & kSurroundPhaseInvert) != 0;
    const bool now = op == kPhaseQuery ? was : op == kPhaseToggle ? !was : op != kPhaseClear;
    // An unchanged state skips the edit, so a query leaves the set-up alone.
    if (now != was) {
      EditSurroundSetup(s, [&](SurroundSetup& next) {
        next.trackFlags = now ? next.trackFlags | kSurroundPhaseInvert : next.trackFlags & ~kSurroundPhaseInvert;
      });
    }
    return now ? 1 : 0;
  }
  int32_t& word = t->si_MixSettings.stripWords[0];
  // Both bits must be set: a word holding only 0x4 reads as not inverted, and a toggle then makes
  // it 0xC.
  const bool was = (word & kTrackPhaseBits) == kTrackPhaseBits;
  const bool now = op == kPhaseQuery ? was : op == kPhaseToggle ? !was : op != kPhaseClear;
  if (now) word |= kTrackPhaseBits;
  else word &= ~kTrackPhaseBits;
  return now ? 1 : 0;
}

// A surround track answers false whatever its word holds; inverting here as well would cancel the
// panner's inversion.
bool TrackBlockPhaseInverted(const SampleInfo* t) {
  return t && !InSurround(t) && (t->si_MixSettings.stripWords[0] & kTrackPhaseBits) == kTrackPhaseBits;
}

}  // namespace rx
