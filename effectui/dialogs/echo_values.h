#pragma once
// What the echo dialog shows of an echo and its hall, and the rules that tie
// its values together: the five modes and their ranges, the tempo that
// names the delay in beats per minute, the wet/dry link, and the ".ech"
// preset files (section "ECHO"). Free of any window, so the rules can be
// checked on their own. User-interface thread.
#include <cstdint>
#include <string>

#include "engine/mixing/kernel_records.h"

namespace echo_dialog {

inline constexpr int kModeDelay = 0, kModeFeedback = 1, kModeMultiTap = 2, kModeTrackDelay = 3, kModeHall = 4;
inline constexpr const char* kPresetSection = "ECHO";
inline constexpr const char* kPresetExtension = "ech";
// The delay fader's range and mark: modes 0-3, and the hall (reverb time).
inline constexpr int kDelayMax = 2000, kDelayMark = 250, kHallDelayMax = 10000, kHallDelayMark = 1500;
// The room size fader shows the size above its smallest 10 ms.
inline constexpr float kRoomSizeMin = 10.0f, kRoomSizeMax = 50.0f;

struct EchoValues {
  int feedbackPercent = 30;  // the "Decay"
  float delayMs = 250.0f;
  int mode = kModeFeedback;
  float cutOffPercent = 75.0f;   // the hall's colour x 100
  float roomSizeOffset = 10.0f;  // the hall's room size - 10 ms
  int wetPercent = 100;
  int dryPercent = 100;
};

// The dialog's values of an echo and its hall (either may be null: the
// values it would give stay).
void LoadFromRecords(EchoValues* v, const rx::EchoSettings* echo, const rx::ReverbState* hall);
// The values into the echo record: delay, feedback, mode, wet and dry
// (percent x 32767, rounded); the buffers are the caller's.
void ApplyToEcho(const EchoValues& v, rx::EchoSettings* echo);
// A percentage as a fraction of 32767, rounded.
int32_t PercentToQ15(double percent);

// The tempo field: 60000 / delay as "%.2f", "60000.00" for a delay below 1.
std::string TempoText(float delayMs);
// The delay of a typed tempo (below 1 taken as 1).
float DelayOfTempo(double bpm);

// A mode button: modes 0-3 cap the delay at 2000 (Track Delay also sets
// the feedback to 100 %); the hall takes feedback 30 % and the hall's
// reverb time as its delay.
void SelectMode(EchoValues* v, int mode, const rx::ReverbState* hall);
// The delay fader's range maximum and mark in a mode.
int DelayFaderMax(int mode);
int DelayFaderMark(int mode);

// The wet and dry faders; with the link the other level follows.
void SetWet(EchoValues* v, int percent, bool linked);
void SetDry(EchoValues* v, int percent, bool linked);

// A preset file's values (missing keys take their defaults, text that is no
// number reads as 0, values outside their ranges are brought into them;
// the file itself stays as it is). An older file without "WetMix": in the
// hall linked with wet = Decay and dry = 100 - Decay, Track Delay becomes
// the feedback echo with wet 100 and dry 0, the others wet and dry 100.
// The echo record's defined flag bits: editor open 0x1, ping-pong 0x2,
// linked wet and dry 0x8, edited 0x40, time shown in samples 0x100 (the
// switch 0x400 stays the mixer's).
inline constexpr uint32_t kPresetFlagBits = 0x1 | 0x2 | 0x8 | 0x40 | 0x100;
struct EchoPreset {
  EchoValues values;
  uint32_t flags = 0;
  bool hasFlags = false;  // the file holds "Flags" (or the older format set them)
  float roomSizeMs = 20.0f;
  float cutOff = 0.75f;
};
EchoPreset ReadEchoPreset(const std::string& path);
// Writes every key; "Flags" only with an echo record, the hall's keys only
// in mode 4. False when a key could not be written.
bool WriteEchoPreset(const std::string& path, const EchoValues& v, const rx::EchoSettings* echo,
                     const rx::ReverbState* hall);

}  // namespace echo_dialog
