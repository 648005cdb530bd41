#pragma once
// The mixer's controls as views of the mix data: the texts of a strip's
// output and input buttons, the knob positions of its EQ, the refresh of
// the position-dependent values, and the automation that faders and pan
// knobs follow (or write while the user holds them) during play. Values
// are written only when they differ from what is shown, so that the
// refresh can run from the play-position timer.
//
// User-interface thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rx {

struct ProjektInfo;
struct SampleInfo;

// What the output button (270) shows and how.
struct StripLabel {
  std::string text;
  int stateIndex = 0;     // the picture row
  bool busLook = false;   // state bit 0x200000
};

// The output of a track: submixTarget the 1-based bus track (0: an output
// pair), the track's pair, the master's output device (-1 without master).
// An output pair that is the master's shows "StMast"; another pair
// "  %2ld + %2ld" (state 2 with a third picture); a bus its name (7
// characters; "  %2ld" unnamed), state 1 with a second picture and the bus
// look for a hidden bus.
struct OutputLabelInput {
  int submixTarget = 0;
  int pair = 0;
  bool hasMaster = true;
  int masterPair = 0;
  const char* busName = "";
  bool busHidden = false;
  int pictures = 1;  // how many pictures the control has
};
[[nodiscard]] StripLabel MakeTrackOutputLabel(const OutputLabelInput& in);

// The record input button's text by input mode (1 left, 2 right, 4 stereo,
// 8 mono mix) for input pair n: "  %2ld" 2n + 1 or 2n + 2,
// "  %2ld + %2ld" and "  %2ld m %2ld" with both.
[[nodiscard]] std::string MakeTrackInputLabel(int inputMode, int pair);

// Knob positions of a strip's EQ: gain (dB + 20) / 40, frequency
// (log10 Hz - 1) x 0.294117647 (0 below 1 Hz), Q (log10 Q + 1) x 0.5 (0
// below 0.1).
[[nodiscard]] double EqGainKnobPosition(double db);
[[nodiscard]] double EqFrequencyKnobPosition(double hz);
[[nodiscard]] double EqQualityKnobPosition(double q);
// Whether a shown knob moves to `wanted` (a difference of 0.000001 or more).
[[nodiscard]] bool EqKnobNeedsUpdate(double shown, double wanted);

// The project's mixer laid out again for its strip size and repainted;
// surround pan displays follow the cursor through the installed hook.
// 0 without a mixer.
int RefreshMixerValues(ProjektInfo* project);
using SurroundDisplayRefresh = void (*)(ProjektInfo* project, int64_t position);
void SetSurroundDisplayRefresh(SurroundDisplayRefresh refresh);

// ---- automation follow ------------------------------------------------------
// The volume word an automated fader writes: trunc(65535 x 10^(dB / 20))
// - 32768; the pan word a knob writes: trunc(32768 - position x 65536); the
// knob position a pan envelope value gives: 0.5 - value / 65536.
[[nodiscard]] int32_t AutomationVolumeWord(double db);
[[nodiscard]] int32_t AutomationPanWord(double position);
[[nodiscard]] double PanKnobFromEnvelope(double value);

// One automated control of a strip as the follow sees it.
struct AutomatedControl {
  SampleInfo* track = nullptr;
  int envelope = 0;           // 0 volume, 1 pan
  bool touched = false;       // the user holds it (capture, selection, dragged link)
  double position = 0.0;      // what the control shows (0..1)
};

// The envelopes of the arrangement: the control position the envelope
// gives at a position (false when the track's lane is off), and the point
// written from a held control between the previous and this position.
struct AutomationEnvelopes {
  std::function<bool(SampleInfo* track, int envelope, int64_t position, double* controlPosition)> read;
  std::function<void(SampleInfo* track, int envelope, int64_t from, int64_t to, int32_t word)> write;
};
void SetAutomationEnvelopes(AutomationEnvelopes envelopes);

// For each control: a held one writes its envelope (volume words from the
// fader's dB, pan words from the knob); another follows its envelope when
// it differs by more than 0.001. The position is remembered for the next
// call. The number of controls moved.
int FollowMixerAutomation(std::vector<AutomatedControl>& controls, int64_t position);
// The position the last follow remembered (-1 before the first).
[[nodiscard]] int64_t LastAutomationPosition();
void ResetAutomationFollow();

}  // namespace rx
