#pragma once
// The rules behind the "Play parameters" dialog: how the speed scroll bar,
// the semitone, rate and tempo fields turn into one play-speed factor and
// back, what rate and semitones the dialog shows for a factor, the play
// buffer choices and the scrub mode of the combo. Kept apart from the
// dialog so that the arithmetic is the same wherever the factor is set.
//
// User-interface thread.
#include <cstdint>

namespace rx {

// ---- the speed scroll bar (0..1000, the centre is standstill) ---------------------------
inline constexpr int kSpeedScrollMax = 1000;
[[nodiscard]] double SpeedFactorFromScroll(int position);
[[nodiscard]] int ScrollFromSpeedFactor(double factor);
// The factor limited to -2..2.
[[nodiscard]] double LimitSpeedFactor(double factor);

// ---- the fields --------------------------------------------------------------------------
// The factor of n semitones from 1.0 (up by 1.0594631, down by
// 0.9438743076563968 each); the count is held to the 16-bit range.
[[nodiscard]] double SemitoneFactor(int semitones);
// The semitones a typed value asks for: rounded and held to the 16-bit
// range the dialog keeps, so that any number typed gives its nearest count.
[[nodiscard]] int TypedSemitones(double typed);
// The semitones a factor shows (12 x log2 |factor|, as a 16-bit value);
// 0 for a factor of 0.
[[nodiscard]] int16_t SemitonesOfFactor(double factor);
// The rate a factor plays the project rate at: rate x factor, rounded.
[[nodiscard]] int32_t ShownRate(int32_t projectRate, double factor);
// A rate typed into the rate combo: above 48000 becomes 48000, below 8000
// the project rate.
[[nodiscard]] int32_t TypedPlayRate(int32_t typed, int32_t projectRate);
// factor = resulting tempo / tempo; a tempo of 0 counts as 1.0.
[[nodiscard]] double FactorOfTempo(double resultingTempo, double tempo);

// ---- the play buffer combo ----------------------------------------------------------------
inline constexpr int kPlayBufferItems = 5;
inline constexpr const char* kPlayBufferTexts[kPlayBufferItems] = {"100 ms", "200 ms", "400 ms", "800 ms",
                                                                   "1600 ms"};
inline constexpr int kPlayBufferFrames[kPlayBufferItems] = {4000, 8000, 16000, 32000, 64000};
// The frames of an item; a value outside 4000..64000 becomes 8000.
[[nodiscard]] int PlayBufferOfItem(int item);
// The item showing a "StudioBuffer" value; "200 ms" when none does.
[[nodiscard]] int PlayBufferItem(int frames);

// ---- scrubbing --------------------------------------------------------------------------
inline constexpr int kScrubShuttle = 1;
inline constexpr int kScrubAbsolute = 2;
inline constexpr int kScrubTwoSpeed = 3;
// The mode of a scrub combo item: index + 1, above 3 becomes 7.
[[nodiscard]] int ScrubModeOfItem(int item);
// The item that shows a mode (7 and 6 show as the third).
[[nodiscard]] int ScrubModeItem(int mode);

struct ProjektInfo;

// The effect dialogs' play/stop toggle: stops a running play (or clears a
// pending start); otherwise the project becomes the playback project, with
// rangeFlag its range first covers the whole project, with sixteenBit the
// output stays 16-bit (play mode 0x800008, else 0x8), and it plays (an
// arrangement with "Flags" 0x4 through the record transport). 1 when a
// play started.
int PlayFromDialog(ProjektInfo* project, int rangeFlag, int sixteenBit);

struct PlayListEntry;
// An arrangement played over an object's extent, or over the part of the
// marked range that lies inside it; the range becomes what plays until the
// play stops, then the user's range and play mode come back. Nothing while
// playback runs. 1 when a play started.
int PlayObjectPreview(ProjektInfo* project, PlayListEntry* object, int rangeFlag);

// What the dialog keeps between openings: the scrub mode, the jog value,
// the loop time and the factor ("Factors" "PlayFactor").
struct PlayOptionsState {
  int scrubMode = kScrubShuttle;
  double scrubJog = 1.0;
  int loopTimeMs = 1000;
  double playFactor = 1.0;
};
PlayOptionsState& GetPlayOptionsState();
// "Factors" "PlayFactor" of the program ini (1.0 when missing or unreadable).
[[nodiscard]] double ReadPlayFactor();
void WritePlayFactor(double factor);

}  // namespace rx
