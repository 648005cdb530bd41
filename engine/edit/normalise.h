#pragma once
// Normalising: a wave project's range is multiplied by the gain that takes
// its peak to the target level; an arrangement's objects get that gain as
// their object gain, so no audio is rewritten. Peaks of long ranges come
// from the overview (edit_peaklevel.h). User-interface thread.
#include <cstdint>
#include <functional>

#include "engine/core/records.h"
#include "engine/edit/range_kernels.h"

namespace rx {

// Object gain: 65535 is unity; no gain may exceed this.
inline constexpr uint32_t kObjectGainUnity = 65535;
inline constexpr uint32_t kObjectGainLimit = 2147418112u;

inline constexpr int kNormaliseProgressTextId = 21326;  // "At Normalising"
inline constexpr int kObjectNormalisationTextId = 506;  // "Object Normalisation"
inline constexpr int kOnlyZerosTextId = 265;
inline constexpr const char* kOnlyZerosText =
    "The audio data only contains zeros.\nNormalizing isn't possible.\n\n"
    "If graphics data is being calculated, please wait for it to finish.\n";
// Object change code of a gain change.
inline constexpr uint16_t kObjectChangedGain = 9;

// The normalise settings kept between runs ("NormFaktor" and
// "NormFaktorHotKey" in "Factors"; the choices are bits of the option words).
struct NormaliseSettings {
  double targetPercent = 100.0;
  double hotKeyPercent = 100.0;
  bool eachPartSeparately = false;     // "Flags4" 0x8: each object or range on its own
  bool hotKeyObjectsSeparately = false; // "Flags4" 0x10
  bool allObjects = false;             // "Flags6" 0x40000 clear: every object, not only the selected
};
NormaliseSettings& GetNormaliseSettings();

// An object whose source is there and usable (not flagged 0x8008).
[[nodiscard]] bool IsUsableObjectSource(const PlayListEntry* object);

// ---- measuring ------------------------------------------------------------------

// The native peak over every track of a wave project in frames [start,
// end) (end clamped to the length); 0 for an empty range or while the
// overview is being built.
[[nodiscard]] double MeasureProjektPeak(ProjektInfo* wave, int64_t start, int64_t end, int32_t channelMode);
// The peak of the source material an object plays, relative to full scale,
// times gain / 65535 with `withGain`. A looped object is measured in the
// part of its loop that its range covers. 0 without a usable source.
[[nodiscard]] double MeasureObjectPeak(ProjektInfo* project, const PlayListEntry* object, int withGain,
                                       int32_t channelMode);
// The largest MeasureObjectPeak of the selected objects with a usable source.
[[nodiscard]] double MeasureSelectedObjectsPeak(ProjektInfo* arrangement, int withGain, int32_t channelMode);

// ---- object gains ---------------------------------------------------------------

// Scales the gains of the given object (or the selected ones, or with
// `allObjects` every one) so that their peak reaches `target` (a fraction
// of full scale): one factor for all, or with `perObject` each its own.
// Gains are limited to kObjectGainLimit. Raises the change count and
// records the "Object Normalisation" snapshot. 0.
int NormalizeObjectVolumes(ProjektInfo* arrangement, PlayListEntry* object, int32_t channelMode, double target,
                           int perObject, int allObjects);

// ---- wave ranges ----------------------------------------------------------------

// Multiplies the values [start, end) of a track (interleaved indexes) by
// the gain that takes `peak` (native scale) to the target percentage of the
// settings, written with dither and clipped; in channel mode 1 only the
// right, in mode 2 only the left value of each stereo frame changes.
KernelResult ApplyGainToSample(SampleInfo* sample, int64_t start, int64_t end, double peak, int trackIndex,
                               int trackCount, int32_t channelMode);
// The same with `end` clamped to the track.
KernelResult ApplyGainToSampleClamped(SampleInfo* sample, int64_t start, int64_t end, double peak,
                                      int trackIndex, int trackCount, int32_t channelMode);
// Copies [start, end) of `source` to `destination` from `write` on with the
// gain; in a channel mode the other channel is copied unchanged.
KernelResult CopySampleWithGain(SampleInfo* source, SampleInfo* destination, int64_t start, int64_t end,
                                int64_t write, double peak, int trackIndex, int trackCount, int32_t channelMode);
// The same, then the destination's overview is made whole.
KernelResult CopySampleWithGainAndPeaks(SampleInfo* source, SampleInfo* destination, int64_t start, int64_t end,
                                        int64_t write, double peak, int trackIndex, int trackCount,
                                        int32_t channelMode);

// Normalises the marked range of every track in place. The caller has
// taken the range undo step. 1 done (also for a peak of 0, which changes
// nothing), 0 for an empty range (with the range message), -1 when a value
// could not be written (the caller puts the range back).
int NormaliseRangeInPlace(ProjektInfo* wave, double peak, int32_t channelMode);
// Writes [start, end) of every track of `source`, normalised, into the
// same track of `destination` from frame `write` on. 1, 0 for an empty
// range, -1 on a failure.
int NormaliseRangeCopy(ProjektInfo* source, ProjektInfo* destination, int64_t start, int64_t end, int64_t write,
                       double peak, int32_t channelMode);

struct FxRunArgs;
// The normalise kind of the destructive engine: the range [start, end) of
// the source in place, or copied to the write position of the destination.
// The dialog object, when given, is the native peak (double) measured for
// the stored target; without it, or when each part is normalised on its
// own, the range's peak is measured here. 1 done, 0 refused or failed.
int NormaliseFxProcessor(const FxRunArgs& args);

// The normalise step of a command, with the stored settings: measures the
// peak (a wave project's range, a wave view's object, or the selected
// objects), refuses silence with message 265, and for an arrangement sets
// the object gains itself. 1 when the caller shall process a wave project's
// range, 0 otherwise.
int RunNormaliseDialog(ProjektInfo* project, PlayListEntry* object, int32_t channelMode);
// The normalise dialog, installed by the shell: shown with the measured
// peak (native units of the first track, 65535 for an arrangement) and
// false when the user did not confirm; it stores its choices in the
// normalise settings. Without one the stored settings are taken.
using NormaliseDialogStep = std::function<bool(ProjektInfo* project, PlayListEntry* object, double peak)>;
NormaliseDialogStep SetNormaliseDialogStep(NormaliseDialogStep step);

// Command 33367: the float values of a 24- or 32-bit wave project scaled by
// 2^-23 (material stored on the 24-bit scale brought to full scale 1.0).
// False for other projects or when a value could not be written.
bool RescaleFloatProjekt(ProjektInfo* wave);

}  // namespace rx
