#pragma once
// Services the effect rack and the mixer share: reading a number typed into
// a value field, moving the linked band controls of the advanced multiband
// dynamics together, the text of an effect's latency, and the value laws of
// the rack modules' knobs, meters and echo types.
#include <cstddef>
#include <cstdint>

class CAudioEffect;
using AudioEffectId = int32_t;

// Reads a decimal number, ignoring characters that are not part of one; a
// control character fails the whole text. False when no digit was found.
bool ParseDecimalText(const char* text, float* value);

// Moves one of the linked band controls 110, 111, 112 of the advanced
// multiband dynamics; with linking on (forced or its parameter 13) the
// other two follow by the same difference. False for other effects and
// controls.
bool SetLinkedBandPositions(CAudioEffect* effect, int32_t control, int position, bool forceLink);

// " smpl" after the latency in samples, "-----" for none (below 0) and
// "???" while it is unknown (-4).
void FormatLatencyText(int32_t latency, char* text, size_t size);

// The compressors' attack and release knobs (positions 0..240): 0.1 ms at
// 0, ten times more every 48 positions (10000 ms at 240), never below
// 0.1 ms; and back, the position of a time.
double AttackKnobToMs(int position);
int AttackMsToKnob(double milliseconds);
// The advanced dynamics' level meters stretch the 20 dB round 0 dB to
// twice their width: v up to -10 stays, up to 10 becomes 2 v + 10, above
// v + 30.
double StretchMeterLevel(double decibels);
// A linked equaliser drag: a band `distance` away from the dragged one
// goes to (position - dragStart) / 2^distance + bandStart, truncated
// toward zero and held to 0..240.
int LinkedBandPosition(int position, int dragStart, int bandStart, int distance);
// The delay of the echo's tempo types in samples: one beat (1/4) at the
// tempo, half of it for 1/8, two for 1/2; half a second without a tempo.
// The beat is measured at the effect's own sample rate.
double EchoTempoDelay(AudioEffectId echoType, double beatsPerMinute, int sampleRate);
