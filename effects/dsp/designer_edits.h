#pragma once
// The spectral designer's edits as the spectrum effect plays them: the edit
// records of the effect, the regions they load (reference spectra from just
// before and just after each edit) and the edit of one block's spectrum.
//
// Threads: ParseSpectralEditRecord and the region set-up (Init/Free) on the
// user-interface thread; FindSpectralEdit and ApplyDesignerEditToSpectrum on
// the audio thread, without allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/dsp/restoration_records.h"

inline constexpr size_t kSpectralEditRecordBytes = 56;

struct SpectralEditRecord {
  int32_t start = 0, end = 0;                // samples
  int32_t offlineStart = 0, offlineEnd = 0;  // used with "OfflineCalculation"
  float highHz = 0.0f, lowHz = 0.0f;
  float amount = 1.0f;
  int32_t muted = 0;
  int32_t kind = -1;
  int32_t inUse = 0;  // in use when above 0
  float threshold = 0.0f;
};
// One little-endian 56-byte record: frequencies as 64-bit floats at bytes
// 16 and 24, the calculated flag in byte 36; word 13 is not read.
SpectralEditRecord ParseSpectralEditRecord(const uint8_t* bytes);

struct SpectralEditParameters {
  int32_t low = 0, high = 0;  // Hz, truncated
  int32_t kind = -1;
  float amount = 1.0f;
  float threshold = 0.0f;
};
struct FoundSpectralEdit {
  bool found = false;
  int32_t start = 0, end = 0;  // minus the base offset
  SpectralEditParameters parameters;  // of the last record in use when none was found
};
// The first record in use and not muted whose start (minus base) lies in
// [position, position + window] with a start above 0.
FoundSpectralEdit FindSpectralEdit(const SpectralEditRecord* records, size_t count, int64_t base, int64_t position,
                                   int64_t window, bool offline);

struct DesignerRegion {
  std::vector<float> before[4], after[4];  // spectra, n + 12 floats each
  int32_t n = 0;
  int64_t start = 0, end = 0;  // start 0: the slot is free
  SpectralEditParameters parameters;
  int64_t c = 0, d = 0;  // positions of the first before frame and of the after frame
  int32_t beforeIndex = 0, afterIndex = 0;
};
// Makes the eight reference spectra (zeroed) and clears the fields. False
// when memory ran short (the region stays free).
bool InitDesignerRegion(DesignerRegion* region, int32_t n);
void FreeDesignerRegion(DesignerRegion* region);

// Where in the region a block at `position` lies: F from 0 at C + n to 1 at
// D; `inside` only when the whole block lies between C and D.
struct DesignerRegionSpot {
  bool inside = false;
  float fraction = 0.0f;  // F
};
DesignerRegionSpot LocateInDesignerRegion(const DesignerRegion& region, int64_t position, int32_t n);

// Applies the region's edit to one spectrum (CCS, n + 2 floats) of the
// block at `position`; true when the block lay inside the region.
bool ApplyDesignerEditToSpectrum(DesignerRegion* region, int64_t position, float* spectrum, int32_t n,
                                 int32_t sampleRate);

// The slots of a history ring whose block holds `position` (block start <=
// position < block start + the ring's FFT length; `extended` looks 512
// samples later), visited from the write index backwards: how many, and
// the first and last slot met (-999 when none).
struct HistorySlotMatch {
  int32_t count = 0;
  int32_t first = -999;
  int32_t last = -999;
};
HistorySlotMatch FindHistorySlotAt(int64_t position, const SpectralHistoryRing& ring, bool extended);

// What the designer's playback keeps per channel: three regions, the slot
// the next new region takes, and the work copy of the removed-part mode,
// all made before playback so that a block allocates nothing.
struct DesignerPlayback {
  DesignerRegion regions[3];
  int32_t nextSlot = 0;
  std::vector<float> work;  // n + 12
  bool removedPart = false;
  uint32_t channelMask = 3;  // bit 0 left, bit 1 right
  int32_t sampleRate = 44100;
};
// Makes the regions and the work copy for FFT length n; false when memory
// ran short.
bool InitDesignerPlayback(DesignerPlayback* p, int32_t n);
void FreeDesignerPlayback(DesignerPlayback* p);

// The effect's edit records as one play run reads them: made on the
// user-interface thread before the run and never changed while the audio
// thread may read it.
struct DesignerEditList {
  std::vector<SpectralEditRecord> records;
  int64_t base = 0;      // subtracted from the records' positions
  bool offline = false;  // the records' offline positions are used
  uint32_t channelMask = 3;
  bool removedPart = false;
  int32_t sampleRate = 44100;
};
