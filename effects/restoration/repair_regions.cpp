/*
 * Ties the repair regions of a loaded audio section to their stored form inside the CSpectrInt
 * effect. ProcessRepairRegion takes a region to the audio: it maps positions to buffer indices,
 * then either copies untouched samples back or runs the spectral processor on a block around the
 * region. MirrorRegionsToList takes the regions to storage as fixed-size little-endian records and
 * refreshes the offline range. A record whose id is 0 or less is free, a rule the deleting,
 * mirroring, clearing and range code all rely on.
 */
#include "effects/restoration/repair_regions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/mixing/effect_slots.h"

namespace {

constexpr int32_t kContainerId = 42, kHeaderBytes = 28;
constexpr int32_t kOfflineMinId = 38, kOfflineMaxId = 39;
// Widens the offline range on both sides, in the source frames the records use.
constexpr int64_t kOfflineMargin = 2000;

// Bytes are placed one by one, lowest first, so the stored form depends neither on the machine's
// byte order nor on the alignment of p.
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
void PutI32(uint8_t* p, int32_t v) { PutU32(p, static_cast<uint32_t>(v)); }
int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
void PutF32(uint8_t* p, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  PutU32(p, u);
}
float GetF32(const uint8_t* p) {
  const uint32_t u = GetU32(p);
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}
void PutF64(uint8_t* p, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  PutU32(p, static_cast<uint32_t>(u));
  PutU32(p + 4, static_cast<uint32_t>(u >> 32));
}
double GetF64(const uint8_t* p) {
  const uint64_t u = GetU32(p) | static_cast<uint64_t>(GetU32(p + 4)) << 32;
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

// The records hold 32-bit positions; a longer timeline is cut, never wrapped.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Widening before the product keeps it from overflowing 32 bits. The index is not checked, so
// callers stay within 0 to count - 1.
uint8_t* RecordAt(const SpectrIntContainer& list, int32_t i) {
  return list.records + static_cast<size_t>(i) * kSpectrIntRegionBytes;
}

// A buffer shorter than 8 bytes is grown first, and a failed resize skips the write; Release
// follows either way.
void WriteOfflineBound(CSpectrInt* effect, int32_t id, double value) {
  CAudioParameterBuffer* b = effect->GetParameterBuffer(id);
  if (b == nullptr) return;
  if ((b->Size() >= 8 || b->Resize(8)) && b->Data() != nullptr) PutF64(b->Data(), value);
  b->Release();
}

}  // namespace

// The offsets are the stored layout and must match WriteSpectrIntRegion byte for byte. Bytes 38
// and 39, between the two flags and the mode, are neither read nor written. A null pointer yields
// a default region.
SpectrIntRegion ReadSpectrIntRegion(const uint8_t* b) {
  SpectrIntRegion r;
  if (b == nullptr) return r;
  r.start = GetI32(b);
  r.end = GetI32(b + 4);
  r.sourceStart = GetI32(b + 8);
  r.sourceEnd = GetI32(b + 12);
  r.upperHz = GetF64(b + 16);
  r.lowerHz = GetF64(b + 24);
  r.strength = GetF32(b + 32);
  r.calculated = b[36];
  r.sourceShown = b[37];
  r.mode = GetI32(b + 40);
  r.id = GetI32(b + 44);
  r.factor = GetF32(b + 48);
  return r;
}

void WriteSpectrIntRegion(uint8_t* b, const SpectrIntRegion& r) {
  if (b == nullptr) return;
  PutI32(b, r.start);
  PutI32(b + 4, r.end);
  PutI32(b + 8, r.sourceStart);
  PutI32(b + 12, r.sourceEnd);
  PutF64(b + 16, r.upperHz);
  PutF64(b + 24, r.lowerHz);
  PutF32(b + 32, r.strength);
  b[36] = r.calculated;
  b[37] = r.sourceShown;
  PutI32(b + 40, r.mode);
  PutI32(b + 44, r.id);
  PutF32(b + 48, r.factor);
}

// Layers and modes part ways from 3 on: layer 3 is mode 4, while mode 3 sits at layer 7. Layer 6
// has no mode, and its -1 makes ProcessRepairRegion refuse to repair.
int32_t RepairModeFromLayer(int32_t layerIndex) {
  if (layerIndex >= 0 && layerIndex <= 2) return layerIndex;
  switch (layerIndex) {
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    case 7: return 3;
    default: return -1;
  }
}

// Searches the forward mapping, so the two cannot drift apart. Layer 6 is left out because its -1
// would otherwise make it the answer for mode -1.
int32_t LayerFromRepairMode(int32_t mode) {
  for (int32_t layer = 0; layer <= 7; ++layer)
    if (layer != 6 && RepairModeFromLayer(layer) == mode) return layer;
  return -1;
}

// Rounds to the nearest index: with projectStart 1000 and stretch 2, position 1500 becomes 1000.
// Positions before the start become 0, and the cap of 9.0e18 keeps the cast within 64 bits. The
// result may lie beyond the loaded frames, so callers bound it.
int64_t ProjectToBufferIndex(const SpectralSampleWindow& w, int64_t x) {
  const double v = std::floor(static_cast<double>(x - w.projectStart) * w.stretch + 0.5);
  return v > 0.0 ? static_cast<int64_t>(std::min(v, 9.0e18)) : 0;
}

// Divides where ProjectToBufferIndex multiplies: with sourceStart 0, projectStart 1000 and stretch
// 2, 1000 gives 1500. A stretch of zero or less counts as 1 to keep the division defined.
int64_t ProjectToSourcePosition(const SpectralSampleWindow& w, int64_t s) {
  const double stretch = w.stretch > 0.0f ? w.stretch : 1.0;
  const double v = std::floor(static_cast<double>(s - w.sourceStart) / stretch + 0.5);
  return static_cast<int64_t>(std::clamp(v, -9.0e18, 9.0e18)) + w.projectStart;
}

// Cuts the fraction where SourceFrameToRecord rounds, so a trip there and back can shift a
// position: with stretch 0.5 and zero offsets, 5 becomes 2 and returns as 4.
int64_t RecordToSourceFrame(const SpectralSampleWindow& w, int64_t recordPosition) {
  return static_cast<int64_t>(static_cast<double>(recordPosition - w.timelineOrigin) * w.stretch) + w.sourceOffset;
}

int64_t SourceFrameToRecord(const SpectralSampleWindow& w, int64_t sourceFrame) {
  const double stretch = w.stretch > 0.0f ? w.stretch : 1.0;
  const double v = std::floor(static_cast<double>(sourceFrame - w.sourceOffset) / stretch + 0.5);
  return static_cast<int64_t>(std::clamp(v, -9.0e18, 9.0e18)) + w.timelineOrigin;
}

// The cast is not checked at run time, so effect number 243 and CSpectrInt must stay paired.
CSpectrInt* GetObjectSpectrInt(rx::PlayListEntry* object, bool create) {
  if (object == nullptr) return nullptr;
  return static_cast<CSpectrInt*>(rx::GetOrCreateObjectEffect(object, 243, create, nullptr));
}

// Positions move back by half a frame because the processor places a frame by its first sample.
// Four frame lengths on each side give it room for references and blends: with fftSize 512, a =
// 10000 and b = 20000 the block runs from 7952 to 22048, if the section is long enough.
RepairSpan RegionRepairSpan(const SpectralSampleWindow& w, const RepairRegion& r, bool previous) {
  RepairSpan s;
  const int64_t n = r.fftSize;
  const int64_t left = previous ? r.previousLeft : r.left;
  const int64_t right = previous ? r.previousRight : r.right;
  s.a = ProjectToBufferIndex(w, left - n / 2);
  s.b = ProjectToBufferIndex(w, right - n / 2);
  s.lo = std::max<int64_t>(s.a - 4 * n, 0);
  // Buffer indices throughout: the bound is the loaded frames, so a region
  // near the section's end is repaired rather than skipped.
  s.hi = std::min<int64_t>(s.b + 4 * n, w.frames);
  s.valid = s.hi > s.lo && !w.working.empty();
  return s;
}

// A neighbour that begins inside the span pulls hi to just before it, and one that ends inside
// pushes lo to just after it. With a span of 7952 to 22048 and a neighbour from 21000 to 23000, hi
// becomes 20999. The cuts can leave nothing, so the caller compares hi and lo again.
void FreeSpanAround(const SpectralSampleWindow& w, const RepairRegion& r, const std::vector<RepairRegion>& regions,
                    RepairSpan* span) {
  const int64_t n = r.fftSize;
  for (const RepairRegion& o : regions) {
    if (o.id == r.id) continue;
    const int64_t e = ProjectToBufferIndex(w, o.left - n / 2);
    const int64_t g = std::min(ProjectToBufferIndex(w, o.right + n / 2), w.frames);
    if (span->lo < e && e < span->hi) span->hi = e - 1;
    if (span->lo < g && g < span->hi) span->lo = g + 1;
  }
}

// A count of 0 means up to the end of the section. Nothing is copied unless both buffers hold
// frames times channels samples.
void RestoreUntouched(SpectralSampleWindow* w, bool copy, int64_t start, int64_t count) {
  if (w == nullptr || !copy || count < 0) return;
  start = std::clamp<int64_t>(start, 0, w->frames);
  const int64_t n = count == 0 ? w->frames - start : std::min(count, w->frames - start);
  const size_t ch = static_cast<size_t>(w->channels);
  const size_t total = static_cast<size_t>(w->frames) * ch;
  if (n <= 0 || w->working.size() < total || w->untouched.size() < total) return;
  std::copy(w->untouched.begin() + static_cast<ptrdiff_t>(start * w->channels),
            w->untouched.begin() + static_cast<ptrdiff_t>((start + n) * w->channels),
            w->working.begin() + static_cast<ptrdiff_t>(start * w->channels));
}

// Bit 0 of `how` asks for restoring only and bit 1 takes the previous bounds: 0 repairs, 1
// restores, 3 restores the old place. Restoring uses neither processor, rate nor mode. A region
// marked calculated is refused in every case.
bool ProcessRepairRegion(SpectralSampleWindow* w, SpectralRepairProcessor* processor, const RepairRegion& r,
                         const std::vector<RepairRegion>& regions, int32_t how, int32_t repairMode,
                         float sampleRate, int32_t channelMask) {
  if (w == nullptr || w->working.empty() || (r.flags & kRegionCalculated) != 0) return false;
  const size_t total = static_cast<size_t>(w->frames) * static_cast<size_t>(w->channels);
  if (w->working.size() < total || w->untouched.size() < total) return false;
  const bool previous = (how & 2) != 0;
  RepairSpan s = RegionRepairSpan(*w, r, previous);
  if (!s.valid) return false;
  if ((how & 1) != 0) {
    FreeSpanAround(*w, r, regions, &s);
    // Has to precede the restore: an empty span would pass a count of 0, which RestoreUntouched
    // takes as everything up to the end.
    if (s.hi <= s.lo) return false;
    RestoreUntouched(w, true, s.lo, s.hi - s.lo);
    return true;
  }
  if (processor == nullptr || repairMode < 0 || RegionKeepsSource(r) ||
      s.hi - s.lo > std::numeric_limits<int32_t>::max())
    return false;
  processor->SetFftSize(r.fftSize);
  processor->SetSampleRate(sampleRate, false);
  processor->SetMode(repairMode);
  processor->SetStrength(r.strength);
  // At a threshold of 1 the softer crossfade changes only bins louder than their target.
  processor->SetThreshold(1.0f);
  const double top = previous ? r.previousTopHz : r.topHz;
  const double bottom = previous ? r.previousBottomHz : r.bottomHz;
  // The processor is handed the block from lo on, so the span is given relative to lo.
  const int32_t span[2] = {Clamp32(s.a - s.lo), Clamp32(s.b - s.lo)};
  // A frequency read from a record may lie far beyond any int: clamped
  // while still a double, never cast out of range.
  const auto hz = [](double v) {
    // v != v holds only for NaN, which becomes 0; clamp would pass it on to the cast.
    return v != v ? 0 : static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
  };
  const int32_t band[2] = {hz(bottom), hz(top)};
  return processor->Repair(w->working.data() + s.lo * w->channels, static_cast<int32_t>(s.hi - s.lo), w->channels,
                           channelMask, span, band);
}

// The audio is put back while the region still exists, since erase ends the life of *it. The
// outcome is ignored, so region and record go even when nothing could be restored. An id of 0
// frees the record in place without shrinking the list.
void DeleteRepairRegion(SpectralSampleWindow* w, SpectralRepairProcessor* processor, CSpectrInt* effect,
                        std::vector<RepairRegion>* regions, int32_t id) {
  if (regions == nullptr) return;
  const auto it = std::find_if(regions->begin(), regions->end(), [id](const RepairRegion& r) { return r.id == id; });
  if (it == regions->end()) return;
  (void)ProcessRepairRegion(w, processor, *it, *regions, 1, 0, 0.0f, 0);
  const SpectrIntContainer list = GetSpectrIntContainer(effect);
  for (int32_t i = 0; i < list.count; ++i) {
    uint8_t* rec = RecordAt(list, i);
    if (GetI32(rec + 44) != id) continue;
    PutI32(rec + 44, 0);
    break;
  }
  regions->erase(it);
}

// The old bounds are saved, the audio there is restored, and only then is the new place repaired.
// In the other order the restore would wipe the new repair wherever the two places overlap.
void MoveRepairRegion(SpectralSampleWindow* w, SpectralRepairProcessor* processor, std::vector<RepairRegion>* regions,
                      int32_t id, int64_t newLeft, int64_t newRight, int32_t repairMode, float sampleRate,
                      int32_t channelMask) {
  if (regions == nullptr) return;
  auto it = std::find_if(regions->begin(), regions->end(), [id](const RepairRegion& r) { return r.id == id; });
  if (it == regions->end()) return;
  it->previousLeft = it->left;
  it->previousRight = it->right;
  it->previousTopHz = it->topHz;
  it->previousBottomHz = it->bottomHz;
  it->left = newLeft;
  it->right = newRight;
  (void)ProcessRepairRegion(w, processor, *it, *regions, 3, repairMode, sampleRate, channelMask);
  (void)ProcessRepairRegion(w, processor, *it, *regions, 0, repairMode, sampleRate, channelMask);
}

int32_t MirrorRegionsToList(CSpectrInt* effect, const SpectralSampleWindow& w, const std::vector<RepairRegion>& regions,
                            int32_t layerIndex, bool left, bool right, int32_t viewChannels, double viewTopHz,
                            int64_t sampleLength) {
  if (effect == nullptr) return 0;
  SpectrIntContainer list = GetSpectrIntContainer(effect);
  // Records of regions outside the loaded section hold their places too: a
  // new region needs a free record, not merely as many records as regions
  // are shown, or it would be left out of the list without a word.
  int64_t missing = 0, free = 0;
  for (int32_t i = 0; i < list.count; ++i)
    if (GetI32(RecordAt(list, i) + 44) <= 0) ++free;
  for (const RepairRegion& r : regions) {
    bool held = false;
    for (int32_t i = 0; i < list.count && !held; ++i) held = GetI32(RecordAt(list, i) + 44) == r.id;
    if (!held) ++missing;
  }
  if (missing > free) {
    const int64_t wanted = std::min<int64_t>(list.count + (missing - free), 1 << 20);
    // Growth at least doubles the list: with 4 records, 1 free and 3 missing, wanted is 6 and the
    // target 8.
    const int32_t target = static_cast<int32_t>(std::max<int64_t>({wanted, int64_t{list.count} * 2, 1}));
    if (target > list.count) (void)ResizeSpectrIntContainer(effect, target - list.count);
    // Fetched again because growing may have moved the records.
    list = GetSpectrIntContainer(effect);
  }
  const int32_t mode = RepairModeFromLayer(layerIndex);
  // The mode is set for the whole list, so records of regions not passed in change too.
  for (int32_t i = 0; i < list.count; ++i) PutI32(RecordAt(list, i) + 40, mode);
  int32_t active = 0;
  while (active < list.count && GetI32(RecordAt(list, active) + 44) > 0) ++active;
  for (const RepairRegion& r : regions) {
    uint8_t* rec = nullptr;
    for (int32_t i = 0; i < list.count && rec == nullptr; ++i)
      if (GetI32(RecordAt(list, i) + 44) == r.id) rec = RecordAt(list, i);
    if (rec == nullptr) {
      for (int32_t i = 0; i < list.count && rec == nullptr; ++i)
        if (GetI32(RecordAt(list, i) + 44) <= 0) rec = RecordAt(list, i);
      if (rec == nullptr) continue;  // the list could not grow
      ++active;
    }
    SpectrIntRegion out;
    // Stored positions count from timelineOrigin: left 5000 with objectStart 1000 and origin 0
    // gives 4000. The source bounds follow from this clamped value, so stretch 2 and offset 0 give
    // frame 8000.
    out.start = Clamp32(r.left - w.objectStart + w.timelineOrigin);
    out.end = Clamp32(r.right - w.objectStart + w.timelineOrigin);
    out.sourceStart = Clamp32(RecordToSourceFrame(w, out.start));
    out.sourceEnd = Clamp32(RecordToSourceFrame(w, out.end));
    out.upperHz = std::max(r.topHz, 0.0);
    out.lowerHz = std::min(r.bottomHz, viewTopHz);
    out.strength = std::clamp(r.strength, 0.0f, 1.0f);
    // The effect skips a bypassed region as it skips a calculated one; the
    // record still tells which, so that the switch survives a reopening.
    out.calculated = (r.flags & kRegionCalculated) != 0 ? kRecordCalculated
                     : (r.flags & kRegionBypass) != 0   ? kRecordBypassed
                                                        : 0;
    out.sourceShown = (r.flags & kRegionShowSource) != 0 ? 1 : 0;
    out.mode = mode;
    out.id = r.id;
    out.factor = r.factor;
    WriteSpectrIntRegion(rec, out);
  }
  SpectrIntContainer& header = effect->View();
  header.activeCount = active;
  header.left = left ? 1 : 0;
  // A view with one channel has no right switch of its own and takes over the left one.
  header.right = viewChannels > 1 ? (right ? 1 : 0) : header.left;
  // Reads the records back, so it must follow the loop that writes them.
  const OfflineRange range = OfflineRangeOf(header, sampleLength);
  WriteOfflineBound(effect, kOfflineMinId, static_cast<double>(range.min));
  WriteOfflineBound(effect, kOfflineMaxId, static_cast<double>(range.max));
  return active;
}

// Covers all used records, calculated and bypassed ones included, plus the margin. Records from
// 5000 to 9000 and 12000 to 15000 in 16000 samples give 3000 to 16000.
OfflineRange OfflineRangeOf(const SpectrIntContainer& list, int64_t sampleLength) {
  int64_t lowest = std::numeric_limits<int64_t>::max(), highest = std::numeric_limits<int64_t>::min();
  for (int32_t i = 0; i < list.count && list.records != nullptr; ++i) {
    const uint8_t* rec = RecordAt(list, i);
    if (GetI32(rec + 44) <= 0) continue;
    lowest = std::min<int64_t>(lowest, GetI32(rec + 8));
    highest = std::max<int64_t>(highest, GetI32(rec + 12));
  }
  // Without a used record the starting extremes are still crossed; the answer is then min at the
  // sample length and max at 0.
  if (lowest > highest) return {sampleLength, 0};
  return {std::max<int64_t>(lowest - kOfflineMargin, 0), std::min<int64_t>(highest + kOfflineMargin, sampleLength)};
}

// Copies header and records as raw bytes, so the copy does not depend on later resizing. A null
// effect or an empty buffer gives an empty result.
std::vector<uint8_t> SnapshotRegionList(CSpectrInt* effect) {
  std::vector<uint8_t> out;
  if (effect == nullptr) return out;
  if (CAudioParameterBuffer* b = effect->GetParameterBuffer(kContainerId)) {
    if (b->Data() != nullptr && b->Size() > 0) out.assign(b->Data(), b->Data() + b->Size());
    b->Release();
  }
  return out;
}

bool RestoreRegionList(CSpectrInt* effect, const std::vector<uint8_t>& snapshot) {
  if (effect == nullptr) return false;
  bool ok = false;
  if (CAudioParameterBuffer* b = effect->GetParameterBuffer(kContainerId)) {
    // An empty snapshot still leaves a zeroed header. Zeroing all bytes before the copy keeps old
    // contents from showing behind a short snapshot.
    const int32_t bytes = std::max<int32_t>(static_cast<int32_t>(snapshot.size()), kHeaderBytes);
    ok = b->Resize(bytes) && b->Data() != nullptr;
    if (ok) {
      std::fill(b->Data(), b->Data() + bytes, uint8_t{0});
      std::copy(snapshot.begin(), snapshot.end(), b->Data());
    }
    b->Release();
  }
  (void)GetSpectrIntContainer(effect);
  return ok;
}

// Frees every record but keeps the memory and the other fields, so MirrorRegionsToList can fill
// the places again. The samples and the offline bounds are not touched.
void ClearAllRegionRecords(CSpectrInt* effect) {
  const SpectrIntContainer list = GetSpectrIntContainer(effect);
  for (int32_t i = 0; i < list.count; ++i) PutI32(RecordAt(list, i) + 44, 0);
  if (effect != nullptr) effect->View().activeCount = 0;
}
