#pragma once
// Band-pass, low-pass and high-pass filtering of the marked range: a
// two-pole resonator and two one-pole filters, each a separate pass over
// the range. Only 8-bit and 16-bit tracks are filtered. The designs and
// kernels are plain DSP with no user interface.
#include <cstdint>
#include <functional>

#include "engine/core/records.h"
#include "engine/edit/range_commands.h"

namespace rx {

inline constexpr int kCmdFilterRange = 32936;
inline constexpr int kFilterProgressTextId = 21313;  // "At Filtering"

// Settings (section "Factors").
inline constexpr uint32_t kPassLow = 1;
inline constexpr uint32_t kPassBand = 2;
inline constexpr uint32_t kPassHigh = 4;
struct FilterSettings {
  int32_t bandPassCenter = 2000;  // "BandPassCenter"
  int32_t bandPassWidth = 1000;   // "BandPassWidth"
  int32_t lowPassCenter = 4000;   // "LowPassCenter"
  int32_t highPassCenter = 1000;  // "HighPassCenter"
  uint32_t passSelect = 0;        // "PassSelect"
};
FilterSettings& GetFilterSettings();

struct BandPassRecord {
  double centre = 0, width = 0, c1 = 0, b1 = 0, b2 = 0, y1 = 0, y2 = 0;
};
struct LowPassRecord {
  double frequency = 0, omega = 0, a = 0, y = 0;
};
struct HighPassRecord {
  double frequency = 0, omega = 0, a = 0, y1 = 0, x1 = 0;
};

// Frequencies are taken within 1 .. fs / 2 and the width above 0, so that
// no setting gives a filter that runs away or divides by zero.
void DesignBandPass(BandPassRecord* r, double fs, double centre, double width);
void DesignLowPass(LowPassRecord* r, double fs, double f);
void DesignHighPass(HighPassRecord* r, double fs, double f);

// Kernels over values [first, end) of a track (interleaved, 64-bit); a
// stereo track uses one record per channel.
KernelResult BandPassSample(SampleInfo* track, int64_t first, int64_t end, int trackIndex, int trackCount,
                            double fs, const FilterSettings& settings);
KernelResult LowPassSample(SampleInfo* track, int64_t first, int64_t end, int trackIndex, int trackCount,
                           double fs, const FilterSettings& settings);
KernelResult HighPassSample(SampleInfo* track, int64_t first, int64_t end, int trackIndex, int trackCount,
                            double fs, const FilterSettings& settings);

// The command: the marked range only (the range message otherwise); band
// pass, low pass, high pass in this order as the settings select them.
EditOutcome FilterRange(ProjektInfo* project, const FilterSettings& settings);

// The dialog the command asks before it filters: true on OK, with its
// values stored in GetFilterSettings(). Without one the stored settings
// are used. Returns the step installed before.
using FilterDialogStep = std::function<bool(ProjektInfo* project)>;
FilterDialogStep SetFilterDialogStep(FilterDialogStep step);
// The menu command: the range message for an empty range (no dialog), the
// dialog, then FilterRange with the settings.
EditOutcome RunFilterCommand(ProjektInfo* project);

}  // namespace rx
