/*
 * Decodes stored spectral edit records, picks the one that starts near a playback position and
 * applies it to a block's spectrum, bin by bin. An edit of kind 0, 1 or 2 blends towards reference
 * frames kept before and after the region, weighted by how far the block lies through it; kinds 4,
 * 5 and 6 scale the bins. A region has to be initialised for the same block size n before an edit
 * can be applied, and initialising resets its bounds and parameters. A separate lookup walks the
 * ring of past spectra for slots that cover a position.
 */
#include "effects/dsp/designer_edits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Builds the value byte by byte, low byte first, so the record needs no alignment and reads the
// same on any host.
uint32_t Word(const uint8_t* b, int index) {
  const uint8_t* p = b + 4 * index;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
int32_t IntWord(const uint8_t* b, int index) { return static_cast<int32_t>(Word(b, index)); }
// The frequencies are 64-bit floats at bytes 16 and 24, as the cleaning
// dialog writes them.
float DoubleAt(const uint8_t* b, int index) {
  const uint64_t u = Word(b, index) | static_cast<uint64_t>(Word(b, index + 1)) << 32;
  double d;
  std::memcpy(&d, &u, sizeof d);
  if (!std::isfinite(d)) return 0.0f;
  // The clamp keeps the value within float range, since converting a larger double to float would
  // be undefined.
  return static_cast<float>(std::clamp(d, -1.0e30, 1.0e30));
}
float FloatWord(const uint8_t* b, int index) {
  const uint32_t w = Word(b, index);
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

// The records come from stored settings. A frequency is cut to what an int
// holds (no undefined conversion) and a value that is no number edits
// nothing rather than turning the block into NaN.
int32_t HzOf(float hz) {
  // Positive infinity passes on to the clamp and becomes 1e9, so an unbounded upper limit stays
  // unbounded in practice; NaN and negative infinity become 0.
  if (!std::isfinite(hz) && !(hz == INFINITY)) return 0;
  return static_cast<int32_t>(std::clamp(hz, 0.0f, 1.0e9f));
}

SpectralEditParameters ParametersOf(const SpectralEditRecord& r) {
  SpectralEditParameters p;
  p.low = HzOf(r.lowHz);
  p.high = HzOf(r.highHz);
  p.kind = r.kind;
  p.amount = std::isfinite(r.amount) ? r.amount : 0.0f;
  p.threshold = std::isfinite(r.threshold) ? r.threshold : 0.0f;
  return p;
}

float Magnitude(const float* x, int32_t i) { return std::hypot(x[2 * i], x[2 * i + 1]); }

}  // namespace

// Reads 52 bytes (words 0 to 12) without a length check, so the caller must supply that many. A
// null pointer gives a default record.
SpectralEditRecord ParseSpectralEditRecord(const uint8_t* b) {
  SpectralEditRecord r;
  if (b == nullptr) return r;
  r.start = IntWord(b, 0);
  r.end = IntWord(b, 1);
  r.offlineStart = IntWord(b, 2);
  r.offlineEnd = IntWord(b, 3);
  r.highHz = DoubleAt(b, 4);
  r.lowHz = DoubleAt(b, 6);
  r.amount = FloatWord(b, 8);
  r.muted = b[36];  // bytes 37..39 are never written
  r.kind = IntWord(b, 10);
  r.inUse = IntWord(b, 11);
  r.threshold = FloatWord(b, 12);
  return r;
}

FoundSpectralEdit FindSpectralEdit(const SpectralEditRecord* records, size_t count, int64_t base, int64_t position,
                                   int64_t window, bool offline) {
  FoundSpectralEdit out;
  if (records == nullptr) return out;
  // Even when nothing is found, the result carries the parameters of the last record in use, muted
  // or not.
  for (size_t i = 0; i < count; ++i)
    if (records[i].inUse > 0) out.parameters = ParametersOf(records[i]);
  for (size_t i = 0; i < count; ++i) {
    const SpectralEditRecord& r = records[i];
    if (r.inUse <= 0 || r.muted != 0 || r.start <= 0) continue;
    const int64_t start = (offline ? r.offlineStart : r.start) - base;
    // Both ends of the window count. With base 10000, a start of 12000 lies at 2000 and is found
    // from position 1500 with window 512, which reaches 2012. The first match in list order wins,
    // not the nearest.
    if (start < position || start > position + window) continue;
    out.found = true;
    out.start = static_cast<int32_t>(start);
    out.end = static_cast<int32_t>((offline ? r.offlineEnd : r.end) - base);
    out.parameters = ParametersOf(r);
    return out;
  }
  return out;
}

bool InitDesignerRegion(DesignerRegion* region, int32_t n) {
  if (region == nullptr || n < 4) return false;
  FreeDesignerRegion(region);
  try {
    for (int k = 0; k < 4; ++k) {
      region->before[k].assign(static_cast<size_t>(n) + 12, 0.0f);
      region->after[k].assign(static_cast<size_t>(n) + 12, 0.0f);
    }
  } catch (const std::bad_alloc&) {
    FreeDesignerRegion(region);
    return false;
  }
  // Set last, once all eight buffers exist, because ApplyDesignerEditToSpectrum compares n before
  // it touches them.
  region->n = n;
  return true;
}

void FreeDesignerRegion(DesignerRegion* region) {
  if (region == nullptr) return;
  for (int k = 0; k < 4; ++k) {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<float>().swap(region->before[k]);
    std::vector<float>().swap(region->after[k]);
  }
  *region = DesignerRegion();
}

// A block is inside only with n samples of margin at both ends. With c = 1000, d = 9000 and n =
// 2048, span is 5952 and position 6024 gives 2976 / 5952 = 0.5.
DesignerRegionSpot LocateInDesignerRegion(const DesignerRegion& r, int64_t position, int32_t n) {
  DesignerRegionSpot spot;
  spot.inside = r.c <= position - n && position + n <= r.d;
  // Inside implies D - C - n >= n > 0: the fraction never divides by 0.
  const int64_t span = r.d - r.c - n;
  if (span > 0) {
    spot.fraction = std::clamp(static_cast<float>(static_cast<double>(position - r.c - n) / static_cast<double>(span)),
                               0.0f, 1.0f);
  }
  return spot;
}

bool ApplyDesignerEditToSpectrum(DesignerRegion* r, int64_t position, float* x, int32_t n, int32_t sampleRate) {
  if (r == nullptr || x == nullptr || n != r->n || n < 4) return false;
  const DesignerRegionSpot spot = LocateInDesignerRegion(*r, position, n);
  if (!spot.inside) return false;
  // Width of a bin in Hz. At 44100 Hz and n = 2048 it is about 21.5, so an edit from 1000 to 2000
  // Hz covers bins 46 to 91; last is exclusive.
  const float w = static_cast<float>(sampleRate > 0 ? sampleRate : 44100) / static_cast<float>(n);
  const int32_t first = std::max(0, static_cast<int32_t>(static_cast<float>(r->parameters.low) / w));
  const int32_t last = std::min(n / 2, static_cast<int32_t>(static_cast<float>(r->parameters.high) / w));
  const float f = spot.fraction, amount = r->parameters.amount;
  const int32_t kind = r->parameters.kind;
  // The mask turns an index of -1 into frame 3, matching the rotation below, which then moves on
  // to 0.
  const float* before = r->before[r->beforeIndex & 3].data();
  const float* after = r->after[r->afterIndex & 3].data();
  for (int32_t i = first; i < last; ++i) {
    switch (kind) {
      case 0:
      case 1: {
        const float target = f * Magnitude(after, i) + (1.0f - f) * Magnitude(before, i);
        const float m = Magnitude(x, i);
        // A bin of zero magnitude has no ratio; the substitute avoids dividing by zero, and the
        // bin stays zero whatever the gain.
        const float ratio = m != 0.0f ? target / m : (target < 0.000001f ? 1.0f : 0.0f);
        if (kind == 1 || ratio < r->parameters.threshold) {
          // Scales both parts alike, so the phase is kept. With magnitudes 2 before and 4 after, f
          // = 0.25 gives a target of 2.5; a bin of 5 has ratio 0.5, and amount 0.8 gives g = 0.2 +
          // 0.4 = 0.6.
          const float g = (1.0f - amount) + ratio * amount;
          x[2 * i] *= g;
          x[2 * i + 1] *= g;
        }
        break;
      }
      case 2:
        // Unlike kinds 0 and 1, this blends the real and imaginary parts themselves, so the phase
        // of the reference frames enters too.
        for (int p = 0; p < 2; ++p)
          x[2 * i + p] = amount * (f * after[2 * i + p] + (1.0f - f) * before[2 * i + p]) + (1.0f - amount) * x[2 * i + p];
        break;
      case 4:
        x[2 * i] *= 1.0f - amount;
        x[2 * i + 1] *= 1.0f - amount;
        break;
      // Kinds 5 and 6 fade the band in and out along the region and ignore amount.
      case 5:
        x[2 * i] *= f;
        x[2 * i + 1] *= f;
        break;
      case 6:
        x[2 * i] *= 1.0f - f;
        x[2 * i + 1] *= 1.0f - f;
        break;
      default:
        break;
    }
  }
  if (kind >= 0 && kind <= 2) {
    // The reference frames rotate so that repeated blocks do not all copy
    // the same frame.
    r->beforeIndex = ((r->beforeIndex < 0 ? 3 : r->beforeIndex) + 1) % 4;
    r->afterIndex = ((r->afterIndex < 0 ? 3 : r->afterIndex) + 1) % 4;
  }
  return true;
}

// Walks backwards from writeIndex, wrapping below 0: with 8 filled slots and writeIndex 1 the
// order is 1, 0, 7, 6 and so on. first is therefore the match met first and can be a higher slot
// number than last.
HistorySlotMatch FindHistorySlotAt(int64_t position, const SpectralHistoryRing& ring, bool extended) {
  HistorySlotMatch m;
  if (ring.slots == nullptr || ring.slotCount < 1) return m;
  const int64_t at = extended ? position + 512 : position;
  const int32_t count = std::min(ring.slotCount, ring.slotsMade);
  int64_t slot = ring.writeIndex;
  for (int32_t k = 0; k < count; ++k) {
    if (slot < 0) slot += ring.slotCount;
    // While the ring is still filling, slots not yet made are passed over.
    if (slot < count) {
      const SpectralHistorySlot& s = ring.slots[slot];
      if (s.valid != 0 && s.position <= at && at < s.position + ring.fftLength) {
        if (m.count == 0) m.first = static_cast<int32_t>(slot);
        m.last = static_cast<int32_t>(slot);
        ++m.count;
      }
    }
    --slot;
  }
  return m;
}

// On false, regions made before the failure keep their buffers until FreeDesignerPlayback or
// another initialisation.
bool InitDesignerPlayback(DesignerPlayback* p, int32_t n) {
  if (p == nullptr) return false;
  for (DesignerRegion& r : p->regions)
    if (!InitDesignerRegion(&r, n)) return false;
  try {
    p->work.assign(static_cast<size_t>(n) + 12, 0.0f);
  } catch (...) {
    return false;
  }
  p->nextSlot = 0;
  return true;
}

void FreeDesignerPlayback(DesignerPlayback* p) {
  if (p == nullptr) return;
  for (DesignerRegion& r : p->regions) FreeDesignerRegion(&r);
  std::vector<float>().swap(p->work);
}
