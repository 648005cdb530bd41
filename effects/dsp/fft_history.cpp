// Frame histories of the spectral restoration: the rings of past frames that
// the look-ahead refinement and the spectrum displays read, and the
// musical-noise clean-up over three frames of look-ahead.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/fft_restoration.h"
#include "engine/core/memory.h"

namespace {

void CopyFloats(float* to, const float* from, int32_t count) {
  if (to != nullptr && from != nullptr && count > 0) std::memcpy(to, from, static_cast<size_t>(count) * sizeof(float));
}

// Forgets the stored frames without touching their samples: ReadHistorySlot skips a slot whose
// valid mark is 0. The loop runs to slotsMade, so slots beyond the present slotCount are reset
// too.
void ClearRingState(SpectralHistoryRing* ring) {
  ring->writeIndex = 0;
  ring->counters[0] = ring->counters[1] = 0;
  for (int32_t i = 0; i < ring->slotsMade; ++i) {
    ring->slots[i].valid = 0;
    ring->slots[i].position = 0;
  }
}

}  // namespace

// Sets up a ring or adapts an existing one. The slot array is made once at its largest size, so a
// later call with another slotCount keeps the buffers that are long enough. On false some buffers
// may be missing, and FreeHistoryRing releases whatever was made.
bool InitHistoryRing(int32_t slotCount, SpectralHistoryRing* ring, int32_t n, int32_t slotKind) {
  if (ring == nullptr || slotCount < 1 || slotCount > kHistoryMaxSlots || n < 4) return false;
  if (ring->slots == nullptr) {
    ring->slots = static_cast<SpectralHistorySlot*>(
        rx::MyGlobalAllocMemPtr(static_cast<int64_t>(kHistoryMaxSlots) * sizeof(SpectralHistorySlot), rx::mem::kRestoreWork));
    if (ring->slots == nullptr) return false;
    ring->slotsMade = 0;
  }
  ring->slotCount = slotCount;
  ring->fftLength = n;
  ring->slotKind = slotKind;
  // For n = 2048 a curve holds 1036 floats and a block 2060, each 12 more than the values stored.
  const int64_t curve = n / 2 + 12, block = n + 12;
  // Kind 0 stores the spectrum, 1 adds the magnitude, 2 stores magnitude and gain, 3 the second
  // block alone, and 5 spectrum, magnitude and gain.
  const bool spectrum = slotKind == 0 || slotKind == 1 || slotKind == 5;
  const bool magnitude = slotKind == 1 || slotKind == 5 || slotKind == 2;
  const bool gain = slotKind == 5 || slotKind == 2;
  bool ok = true;
  for (int32_t i = 0; i < slotCount; ++i) {
    SpectralHistorySlot& s = ring->slots[i];
    // Ensure stands before ok in each test, so one failed buffer does not keep the others from
    // being made.
    if (spectrum) ok = s.spectrum.Ensure(block) && ok;
    if (magnitude) ok = s.magnitude.Ensure(curve) && ok;
    if (gain) ok = s.gain.Ensure(curve) && ok;
    if (slotKind == 3) ok = s.second.Ensure(block) && ok;
  }
  ring->slotsMade = std::max(ring->slotsMade, slotCount);
  for (EngineBuffer& b : ring->lookAhead) ok = b.Ensure(curve) && ok;
  for (EngineBuffer& b : ring->pastOutput) ok = b.Ensure(curve) && ok;
  ok = ring->magnitudeScratch.Ensure(curve) && ok;
  ok = ring->passScratch.Ensure(curve) && ok;
  ClearRingState(ring);
  return ok;
}

void FreeHistoryRing(SpectralHistoryRing* ring) {
  if (ring == nullptr) return;
  if (ring->slots != nullptr) {
    for (int32_t i = 0; i < ring->slotsMade; ++i) {
      SpectralHistorySlot& s = ring->slots[i];
      s.magnitude.Free();
      s.gain.Free();
      s.second.Free();
      s.spectrum.Free();
    }
    rx::MyGlobalFreeMemPtr(ring->slots, static_cast<int64_t>(kHistoryMaxSlots) * sizeof(SpectralHistorySlot),
                           rx::mem::kRestoreWork);
  }
  for (EngineBuffer& b : ring->lookAhead) b.Free();
  for (EngineBuffer& b : ring->pastOutput) b.Free();
  ring->magnitudeScratch.Free();
  ring->passScratch.Free();
  *ring = SpectralHistoryRing{};
}

// A ring of unchanged length is only cleared; slotCount matters solely when the length differs and
// the ring is rebuilt.
bool ResizeHistoryRing(int32_t slotCount, SpectralHistoryRing* ring, int32_t n) {
  if (ring == nullptr) return false;
  if (ring->fftLength > 0 && ring->fftLength != n) {
    // The kind is saved first, since FreeHistoryRing resets the whole record.
    const int32_t kind = ring->slotKind;
    FreeHistoryRing(ring);
    if (!InitHistoryRing(slotCount, ring, n, kind)) return false;
  }
  ring->fftLength = n;
  ClearRingState(ring);
  return true;
}

// Writes one frame into the slot at writeIndex and moves on, so that in a full ring writeIndex
// then names the oldest frame. Modes 1 and 2 transform the caller's spectrum in place before
// storing. The copies take their length from n, which must therefore fit the length the ring was
// made for.
void CDSPEngine::StoreHistoryFrame(float* spectrum, int32_t n, int64_t position, SpectralHistoryRing* ring,
                                   const float* magnitude, const float* gain, float* spare, int32_t mode) {
  (void)spare;
  if (ring == nullptr || ring->slots == nullptr || ring->slotCount < 1 || mode < 0 || mode > 2) return;
  const int32_t half = n / 2;
  SpectralHistorySlot& slot = ring->slots[ring->writeIndex];
  if (mode >= 1) TransformForward(spectrum, n);
  if (mode == 2) {
    // Magnitude and phase in place of spectrum and gain.
    for (int32_t i = 0; i < half; ++i) {
      float re = spectrum[2 * i], im = spectrum[2 * i + 1];
      // An exact zero is replaced, so an empty bin stores a magnitude of about 0.00014 and a phase
      // of pi/4.
      if (re == 0.0f) re = 0.0001f;
      if (im == 0.0f) im = 0.0001f;
      if (slot.magnitude.Present()) slot.magnitude.data[i] = std::sqrt(re * re + im * im);
      if (slot.gain.Present()) slot.gain.data[i] = std::atan2(im, re);
    }
  } else {
    if (slot.spectrum.Present()) CopyFloats(slot.spectrum.data, spectrum, n);
    if (slot.magnitude.Present()) CopyFloats(slot.magnitude.data, magnitude, half);
    if (slot.gain.Present()) CopyFloats(slot.gain.data, gain, half);
  }
  slot.valid = 1;
  slot.position = position;
  if (++ring->writeIndex >= ring->slotCount) ring->writeIndex = 0;
}

// Wraps once in either direction: with 5 slots, base 4 and offset 2 read slot 1, base 1 and offset
// -2 read slot 4. For an empty slot the outputs keep what they held, so the caller must not expect
// zeros.
void CDSPEngine::ReadHistorySlot(int64_t base, int64_t offset, float* gainOut, float* magnitudeOut,
                                 float* spectrumOut, SpectralHistoryRing* ring, float* spare, int32_t mode) {
  (void)spare;
  if (ring == nullptr || ring->slots == nullptr || base > ring->slotCount) return;
  const int64_t count = ring->slotCount;
  int64_t slot = base + offset;
  if (slot >= count) slot -= count;
  if (slot < 0) slot += count;
  if (slot < 0 || slot >= count) return;
  const SpectralHistorySlot& s = ring->slots[slot];
  if (s.valid == 0) return;
  const int32_t n = ring->fftLength, half = n / 2;
  if (gainOut != nullptr && s.gain.Present()) CopyFloats(gainOut, s.gain.data, half);
  if (magnitudeOut != nullptr && s.magnitude.Present()) CopyFloats(magnitudeOut, s.magnitude.data, half);
  if (spectrumOut != nullptr && s.spectrum.Present()) {
    CopyFloats(spectrumOut, s.spectrum.data, n);
    if (mode == 1) TransformForward(spectrumOut, n);
    if (mode == 2) TransformInverse(spectrumOut, n);
  }
}

void CDSPEngine::RefineGainFromHistory(SpectralHistoryRing* ring, const SpectralSmoothingSettings* settings,
                                       float* gainOut, int32_t n) {
  (void)settings;
  if (ring == nullptr || ring->slots == nullptr || gainOut == nullptr || !ring->magnitudeScratch.Present()) return;
  const int32_t half = n / 2;
  const int64_t w = ring->writeIndex;
  float* mag = ring->magnitudeScratch.data;
  // The output frame is the oldest slot (the one the synthesis stands at,
  // see RunLookAhead); L1..L3 the three that follow it.
  ReadHistorySlot(w, 0, gainOut, mag, nullptr, ring, nullptr, 0);
  for (int k = 0; k < 3; ++k) ReadHistorySlot(w, 1 + k, ring->lookAhead[k].data, nullptr, nullptr, ring, nullptr, 0);
  const float* l1 = ring->lookAhead[0].data;
  const float* l2 = ring->lookAhead[1].data;
  const float* l3 = ring->lookAhead[2].data;
  // P1 is the output frame itself, P2 the previous output frame, P3 the one before.
  CopyFloats(ring->pastOutput[2].data, ring->pastOutput[1].data, half);
  // Shifted from the oldest to the newest, or one curve would overwrite the others. The current
  // gain is saved before the clean-up below, so the next frames compare with the unrefined gain.
  CopyFloats(ring->pastOutput[1].data, ring->pastOutput[0].data, half);
  CopyFloats(ring->pastOutput[0].data, gainOut, half);
  const float* p1 = ring->pastOutput[0].data;
  const float* p2 = ring->pastOutput[1].data;
  const float* p3 = ring->pastOutput[2].data;
  // Gains from 0.0001 to 0.01 count as neither closed nor open.
  constexpr float kClosed = 0.0001f, kOpen = 0.01f;
  auto closed = [&](const float* g, int32_t j) { return g[j] < kClosed; };

  // Isolated open bins, twice: each pass decides on the curve the previous
  // one left and writes into a copy.
  float* before = ring->passScratch.data;
  for (int pass = 0; pass < 2 && before != nullptr; ++pass) {
    const float closeTo = pass == 0 ? 0.000008f : 0.000009f;
    CopyFloats(before, gainOut, half);
    const float* g = before;
    for (int32_t j = 30; j <= half - 6; ++j) {
      if (g[j] <= kClosed || mag[j] >= 100.0f) continue;
      // The four patterns accept islands of different width: the first ignores j - 1 and j + 1, so
      // up to three open bins pass, the second up to seven, the third a single bin, the fourth j
      // together with j - 1.
      const bool freq = (closed(g, j - 2) && closed(g, j - 3) && closed(g, j + 2) && closed(g, j + 3)) ||
                        (closed(g, j - 4) && closed(g, j - 5) && closed(g, j - 6) && closed(g, j + 4) &&
                         closed(g, j + 5) && closed(g, j + 6)) ||
                        (closed(g, j - 1) && closed(g, j - 2) && closed(g, j + 1)) ||
                        (closed(g, j - 2) && closed(g, j + 1) && closed(g, j + 2));
      // A bin that is not closed in both the next and the previous frame is kept, since it lasts
      // longer than one frame. closeTo is below kClosed, so the second pass counts this bin as a
      // closed neighbour.
      if (freq && closed(l1, j) && closed(p2, j)) gainOut[j] = closeTo;
    }
  }
  // Holes between open frames are filled from their time neighbours.
  for (int32_t j = 20; j < half / 2; ++j) {
    if (gainOut[j] >= kClosed || mag[j] <= 20.0f) continue;
    // With l1, l2 and p2 at 0.5, 0.7 and 0.6 and the other curves closed, the hole becomes 0.6.
    const bool open = (l1[j] > kOpen && l2[j] > kOpen && p2[j] > kOpen) ||
                      (l2[j] > kOpen && l3[j] > kOpen && p2[j] > kOpen && p3[j] > kOpen);
    if (!open) continue;
    float sum = 0.0f;
    int count = 0;
    for (const float* c : {l1, l2, l3, p1, p2, p3}) {
      if (c[j] > kOpen) {
        sum += c[j];
        ++count;
      }
    }
    if (count > 0) gainOut[j] = sum / static_cast<float>(count);
  }
  // Rich frames: closed bins inside open neighbourhoods are opened.
  int rich = 0;
  for (int32_t j = 4; j <= 59 && j < half; ++j)
    if (mag[j] > 15.0f && gainOut[j] > 0.1f) ++rich;
  if (rich >= 21 && half - 10 > 40) {
    for (int32_t j = 40; j <= half - 11; ++j) {
      // Works in place from low to high, so a bin opened here counts as an open neighbour for the
      // bins above it.
      if (gainOut[j] >= kClosed || mag[j] <= 5.0f) continue;
      if (!(gainOut[j - 3] > kOpen && gainOut[j - 2] > kOpen && gainOut[j + 3] > kOpen && gainOut[j + 2] != 0.0f))
        continue;
      float sum = 0.0f;
      int count = 0;
      for (int32_t d : {-3, -2, -1, 1, 2, 3}) {
        if (gainOut[j + d] > kOpen) {
          sum += gainOut[j + d];
          ++count;
        }
      }
      if (count > 0) gainOut[j] = sum / static_cast<float>(count);
    }
  }
}
