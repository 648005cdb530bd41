#pragma once
// How the declicker, dehisser and stereo enhancer modules of the rack turn
// parameter values into read-outs and meter positions, and how one linked
// volume follows the other. Pure arithmetic, any thread.
#include <cstdint>

// A strength fader position 0..240 as the number its read-out shows with
// no decimals: 0 at 0, 50 at 120, 100 at 240.
[[nodiscard]] float StrengthReadout(int position);

// The peak difference meter (0..240): the larger channel difference v in
// decibels, -80 dB for silence, three positions a decibel (-80 dB at 0,
// 0 dB at 240), truncated and held on the meter's scale.
[[nodiscard]] int PeakDifferencePosition(float left, float right);

// "Listen to the removed hiss" is toggled from the parameter, whatever the
// button shows: above 0.1 it ends, else it starts.
[[nodiscard]] float ToggledRemovedHiss(float current);

// With the volumes linked the other side moves by the step of the one the
// user moved, held inside its own range.
[[nodiscard]] double FollowLinkedVolume(double leadBefore, double leadAfter, double otherBefore, double otherMin,
                                        double otherMax);

// Decimals of a volume read-out: one above -99.95 dB, none below (so
// -100 dB reads "-100").
[[nodiscard]] unsigned VolumeReadoutDecimals(double db);

// The declipper's clipping level in decibels as the waveform's clipping
// mark takes it: 10^(db / 20) x 32768, truncated.
[[nodiscard]] int32_t ClipMarkLevel(float db);
