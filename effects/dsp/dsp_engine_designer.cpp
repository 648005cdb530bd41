// The spectral designer's edits as the engine plays them: regions with
// reference spectra from the history ring around each edit, and the block
// at the play position taken back from the ring and edited.
#include <algorithm>
#include <cstring>

#include "effects/dsp/dsp_engine.h"

namespace {

// C++ keeps the sign of the dividend in %, so a negative remainder is lifted by count: with 8
// slots, -1 becomes 7 and 9 becomes 1. count must be above zero.
int32_t Wrap(int64_t slot, int32_t count) {
  slot %= count;
  return static_cast<int32_t>(slot < 0 ? slot + count : slot);
}

}  // namespace

// Gives a region its range, its parameters and four reference spectra on each side of the edit. A
// region that already holds the same start and end returns early, so the ring is not read again
// for every block of a playing edit.
void CDSPEngine::LoadDesignerRegion(DesignerRegion* r, SpectralHistoryRing* ring, int64_t start, int64_t end,
                                    const SpectralEditParameters& parameters, int32_t n) {
  if (r == nullptr || ring == nullptr || ring->slots == nullptr || end == 0) return;
  if (start == r->start && end == r->end) return;
  r->start = start;
  r->end = end;
  r->parameters = parameters;
  const int32_t count = ring->slotCount;
  const auto slotPosition = [ring](int32_t s) { return ring->slots[s].position; };
  const HistorySlotMatch before = FindHistorySlotAt(start, *ring, false);
  if (before.count > 0) {
    // Walks up from the last match to the first slot whose position lies less than 1.5 n before
    // the start. With n 1024 and start 10000 that is the first position above 8464; if none
    // qualifies, the last match itself serves.
    int32_t chosen = before.last;
    for (int32_t k = 0; k < before.count; ++k) {
      const int32_t s = Wrap(static_cast<int64_t>(before.last) + k, count);
      if (static_cast<double>(slotPosition(s)) + 1.5 * n > static_cast<double>(start)) {
        chosen = s;
        break;
      }
    }
    // Index 0 takes the chosen slot and the higher indices take ever lower slots, wrapping at the
    // ring's end. The spectra after the edit run the other way, to higher slots.
    for (int32_t k = 0; k < 4; ++k)
      ReadHistorySlot(Wrap(static_cast<int64_t>(chosen) - k, count), 0, nullptr, nullptr, r->before[k].data(), ring,
                      nullptr, 1);
    // The positions of the two chosen slots become the bounds between which
    // ApplySpectralDesignerEdits uses this region.
    r->c = slotPosition(chosen);
  }
  const HistorySlotMatch after = FindHistorySlotAt(end + n, *ring, true);
  if (after.count > 0) {
    int32_t chosen = after.last;
    // Here the slot must lie more than 1.5 n past the end: with n 1024 and end 20000, above 21536.
    // If none does, the last slot examined is taken.
    for (int32_t k = 0; k < after.count; ++k) {
      chosen = Wrap(static_cast<int64_t>(after.last) + k, count);
      if (static_cast<double>(slotPosition(chosen)) - 1.5 * n > static_cast<double>(end)) break;
    }
    for (int32_t k = 0; k < 4; ++k)
      ReadHistorySlot(Wrap(static_cast<int64_t>(chosen) + k, count), 0, nullptr, nullptr, r->after[k].data(), ring,
                      nullptr, 1);
    r->d = slotPosition(chosen);
  }
  r->afterIndex = 0;
}

// Replaces the block by the ring's stored frame for this position, edited where a region covers
// it, and transforms it back to samples. The block must have room for n + 2 floats, since it holds
// a spectrum on the way.
void CDSPEngine::ApplySpectralDesignerEdits(float* block, int32_t n, SpectralHistoryRing* ring, int64_t position,
                                            const FoundSpectralEdit& edit, DesignerPlayback* p, int32_t channel) {
  if (block == nullptr || ring == nullptr || ring->slots == nullptr || p == nullptr || n < 4) return;
  if (p->work.size() < static_cast<size_t>(n) + 2) return;  // not prepared for n: the block stays
  if (edit.found) {
    bool held = false;
    for (DesignerRegion& r : p->regions) {
      const bool s = r.start == edit.start, e = r.end == edit.end;
      if (s && e) held = true;
      else if (s || e) LoadDesignerRegion(&r, ring, edit.start, edit.end, edit.parameters, n);
    }
    // New edits take the three region slots in turn, 0, 1, 2 and then 0 again.
    if (!held) {
      LoadDesignerRegion(&p->regions[p->nextSlot], ring, edit.start, edit.end, edit.parameters, n);
      if (++p->nextSlot >= 3) p->nextSlot = 0;
    }
  }
  // The frame stored for this position (the slot about to be overwritten
  // when none holds it), forward.
  const HistorySlotMatch at = FindHistorySlotAt(position, *ring, false);
  const int32_t slot = at.count > 0 ? at.first : ring->slotCount - 1;
  const auto readFrame = [&] { ReadHistorySlot(slot, 0, nullptr, nullptr, block, ring, nullptr, 1); };
  // Channel 2 tests bit 2 of the mask and other channel values test bit 1, so a mask of 3 plays
  // the edit on both.
  const bool inMask = (p->channelMask & (channel == 2 ? 2u : 1u)) != 0;
  bool applied = false;
  for (DesignerRegion& r : p->regions) {
    // A start of 0 marks an empty region. With c 8500, d 22000 and n 1024 the region works on
    // positions 8500 to 21744.
    if (r.start <= 0 || !(r.c <= position && position <= r.d - n / 4) || !inMask) continue;
    // The frame is read afresh for each region, so the edits of overlapping regions do not add up.
    readFrame();
    // The unedited spectrum is kept because the edit works in place; the removed part is this copy
    // minus the edited result.
    if (p->removedPart) std::memcpy(p->work.data(), block, static_cast<size_t>(n + 2) * sizeof(float));
    if (!ApplyDesignerEditToSpectrum(&r, position, block, n, p->sampleRate)) continue;
    applied = true;
    if (p->removedPart)
      for (int32_t i = 0; i < n + 2; ++i) block[i] = p->work[static_cast<size_t>(i)] - block[i];
  }
  // A region more than n past its upper bound is emptied. Clearing start and end also makes
  // LoadDesignerRegion read the ring again when the same edit is played later.
  for (DesignerRegion& r : p->regions)
    if (r.start > 0 && r.d < position - n) r.start = r.end = 0;
  if (!applied) {
    // Without an edit nothing was removed, so the removed part is silence; otherwise the stored
    // frame passes unchanged.
    if (p->removedPart) {
      std::fill(block, block + n + 2, 0.0f);
    } else {
      readFrame();
    }
  }
  // Both branches above leave a spectrum in the block, so the inverse transform is needed even
  // where no edit applied.
  TransformInverse(block, n);
}
