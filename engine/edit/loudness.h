#pragma once
// Loudness adaption of an arrangement's titles: each object is first
// brought to full scale through its gain, then its RMS level over one or
// two 30-second windows moves its gain three quarters of the way towards
// -15 dB. Only object gains change, so the step is cheap and undoable; when
// any gain rose, the master chain's dynamics are switched on as a limiter.
// User-interface thread.
#include <cstdint>
#include <functional>

#include "engine/core/records.h"

namespace rx {

inline constexpr double kLoudnessTargetDb = -15.0;
inline constexpr double kLoudnessShare = 0.75;
inline constexpr int kLoudnessWindowSeconds = 30;
inline constexpr int kLoudnessSplitQuestionSeconds = 600;
inline constexpr int kAnalysingTextId = 312;  // "Analysing"
inline constexpr int kSplitTakesQuestionId = 2138;
inline constexpr const char* kSplitTakesQuestion =
    "\nYou can apply individual effects to each song.\nTo achieve this the take must be split into parts.\n\n"
    "Would you like to start automatic splitting ?";
inline constexpr int kSplitButtonId = 1169;     // "Split"
inline constexpr int kContinueButtonId = 21247; // "Continue"
inline constexpr int kMasterMultibandDynamicsId = 238;
inline constexpr int kMasterDynamicsId = 400;

struct LoudnessSettings {
  bool noSplitQuestion = false;  // "Flags5" 0x2000: don't ask again
};
LoudnessSettings& GetLoudnessSettings();

// What the adaption needs of the wizards' track detection: start markers
// for every object of an arrangement (the markers-on-silence detection).
// Without it a take without CD track markers stays whole.
struct LoudnessHooks {
  std::function<void(ProjektInfo* arrangement)> findStartMarkers;
};
LoudnessHooks& GetLoudnessHooks();

// The command's body. 1 done (also when cancelled half way: the gains
// changed so far stay, with their undo step), 0 for no arrangement.
int AdaptLoudness(ProjektInfo* arrangement);

// The RMS of `frames` frames of a source from `start` (frames), each value
// (stereo: the mean of the two channels) on the 16-bit scale times `gain`,
// relative to 16-bit full scale. 0 for an unusable source or no frames.
[[nodiscard]] long double MeasureObjectRms(SampleInfo* source, int64_t start, int64_t frames, double gain);

// Splits the arrangement's objects at its CD track markers; a take without
// any is given start markers first (through the hooks) and split at them.
void SplitTakesAtTitles(ProjektInfo* arrangement);

}  // namespace rx
