#pragma once
// The regions of spectral cleaning without the view: their 56-byte records
// in the spectral repair effect's list, the section of an object loaded as
// a working and an untouched copy, and the repair or restore of a region's
// span in the working copy.
//
// Threads: user-interface thread only (the dialog's handlers). The effect's
// engine reads the records when a block plays; the list changes between
// blocks as every parameter of the effect does.
#include <cstdint>
#include <vector>

#include "effects/enhancers/fft_designer_effect.h"
#include "engine/core/records.h"
#include "effects/restoration/region_repair.h"

// One record of the list, as the dialog writes it and the engine reads it.
struct SpectrIntRegion {
  int32_t start = 0, end = 0;              // on the object's timeline
  int32_t sourceStart = 0, sourceEnd = 0;  // in the source, for offline rendering
  double upperHz = 0.0, lowerHz = 0.0;
  float strength = 0.0f;
  // Not 0: the engine skips the region. kRecordCalculated: already in the
  // audio; kRecordBypassed: the user's Bypass, which must come back as a
  // switch, not as a calculated region, when the designer opens again.
  uint8_t calculated = 0;
  // 1: the user's Show source switch. The engine never reads it (a region
  // whose source is shown is still repaired when the object plays); it is
  // kept so that the switch is on again when the designer opens again.
  uint8_t sourceShown = 0;
  int32_t mode = 0;
  int32_t id = 0;  // 0 marks a free record
  float factor = 1.0f;
};
inline constexpr uint8_t kRecordCalculated = 1, kRecordBypassed = 2;
inline constexpr int32_t kSpectrIntRegionBytes = 56;
// Little-endian, field by field; byte 37 holds sourceShown; the reserved
// bytes 38..39 and 52..55 are neither read nor written.
SpectrIntRegion ReadSpectrIntRegion(const uint8_t* bytes);
void WriteSpectrIntRegion(uint8_t* bytes, const SpectrIntRegion& region);

// The view's calculation index and the repair mode: 0..5 as they are, 7 is
// mode 3; -1 for anything else.
int32_t RepairModeFromLayer(int32_t layerIndex);
int32_t LayerFromRepairMode(int32_t mode);

// A region as the view holds it: project positions, frequencies, flags.
struct RepairRegion {
  int32_t id = 0;
  int64_t left = 0, right = 0;  // project positions in samples
  double topHz = 0.0, bottomHz = 0.0;
  int64_t previousLeft = 0, previousRight = 0;
  double previousTopHz = 0.0, previousBottomHz = 0.0;
  float strength = 1.0f;
  float factor = 1.0f;
  uint32_t flags = 0;  // 0x20: calculated into the audio
  int32_t fftSize = 512;
};
inline constexpr uint32_t kRegionCalculated = 0x20;
// The user's switches of a region: with either the preview keeps the
// untouched audio there (the noise shows and plays); a bypassed region is
// also left out by the effect when the object plays or renders.
inline constexpr uint32_t kRegionShowSource = 0x40;
inline constexpr uint32_t kRegionBypass = 0x100;
[[nodiscard]] inline bool RegionKeepsSource(const RepairRegion& r) {
  return (r.flags & (kRegionShowSource | kRegionBypass)) != 0;
}

// The loaded section of an object: where it lies and both copies of its
// samples (16-bit scale, interleaved).
struct SpectralSampleWindow {
  int64_t projectStart = 0, projectEnd = 0;
  int64_t sourceStart = 0, sourceEnd = 0;
  float stretch = 1.0f;
  int64_t objectStart = 0;
  int64_t timelineOrigin = 0;
  int64_t sourceOffset = 0, sourceLimit = 0;
  int64_t frames = 0;
  int32_t channels = 1;
  std::vector<float> working, untouched;
};

// floor((x - projectStart) * stretch + 0.5), at least 0.
int64_t ProjectToBufferIndex(const SpectralSampleWindow& w, int64_t x);
// The project position of a source position of the section:
// floor((s - sourceStart) / stretch + 0.5) + projectStart.
int64_t ProjectToSourcePosition(const SpectralSampleWindow& w, int64_t s);
// A region record's place on the object's timeline (its start or end) and
// the source frame it names, both ways: the source frame is the one the
// record is written with; a timeline place is given back for a source
// frame, to the nearest frame.
int64_t RecordToSourceFrame(const SpectralSampleWindow& w, int64_t recordPosition);
int64_t SourceFrameToRecord(const SpectralSampleWindow& w, int64_t sourceFrame);

// The object's spectral repair effect from its effect chain; with create,
// made (chain and effect) when there is none. Null without one.
CSpectrInt* GetObjectSpectrInt(rx::PlayListEntry* object, bool create);

// The frames a region's repair touches: lo..hi around the frame indices a
// and b of its edges, four frames either side, within the loaded frames.
struct RepairSpan {
  bool valid = false;
  int64_t a = 0, b = 0, lo = 0, hi = 0;
};
RepairSpan RegionRepairSpan(const SpectralSampleWindow& w, const RepairRegion& r, bool previous);
// Narrows a restore span so that it never reaches into another region.
void FreeSpanAround(const SpectralSampleWindow& w, const RepairRegion& r, const std::vector<RepairRegion>& regions,
                    RepairSpan* span);
// Copies untouched frames over the working ones: start clamped to the
// frames, count 0 to the end, a negative count none.
void RestoreUntouched(SpectralSampleWindow* w, bool copy, int64_t start, int64_t count);

// how bit 0 restores instead of repairing, bit 1 takes the region's
// previous rectangle. Calculated regions are left alone; a region that
// keeps its source is restored but never repaired. False when nothing was
// done.
bool ProcessRepairRegion(SpectralSampleWindow* w, SpectralRepairProcessor* processor, const RepairRegion& r,
                         const std::vector<RepairRegion>& regions, int32_t how, int32_t repairMode,
                         float sampleRate, int32_t channelMask);

// Deletes a region: restores its span (not a neighbour's), frees its
// record and takes it out of the list.
void DeleteRepairRegion(SpectralSampleWindow* w, SpectralRepairProcessor* processor, CSpectrInt* effect,
                        std::vector<RepairRegion>* regions, int32_t id);
// Moves a region: its old place is restored, the new one repaired.
void MoveRepairRegion(SpectralSampleWindow* w, SpectralRepairProcessor* processor, std::vector<RepairRegion>* regions,
                      int32_t id, int64_t newLeft, int64_t newRight, int32_t repairMode, float sampleRate,
                      int32_t channelMask);

// Mirrors the regions into the effect's list: a record per id (free records
// reused, the list grown at least twofold), the mode for all, the header's
// channels (right = left for mono) and the offline range written to
// "OfflineMinSample"/"OfflineMaxSample". The list's activeCount.
int32_t MirrorRegionsToList(CSpectrInt* effect, const SpectralSampleWindow& w, const std::vector<RepairRegion>& regions,
                            int32_t layerIndex, bool left, bool right, int32_t viewChannels, double viewTopHz,
                            int64_t sampleLength);

// The offline range over the records in use: 2000 frames either side,
// within 0..sampleLength; without records (sampleLength, 0).
struct OfflineRange {
  int64_t min = 0, max = 0;
};
OfflineRange OfflineRangeOf(const SpectrIntContainer& list, int64_t sampleLength);

// Every record freed (Ctrl+Delete). The list's bytes before, for undo.
std::vector<uint8_t> SnapshotRegionList(CSpectrInt* effect);
// Puts a snapshot back (Cancel, undo of a clear). False when memory ran out.
bool RestoreRegionList(CSpectrInt* effect, const std::vector<uint8_t>& snapshot);
void ClearAllRegionRecords(CSpectrInt* effect);
