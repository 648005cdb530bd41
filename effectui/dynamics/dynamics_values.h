#pragma once
// The values the dynamics and distortion dialogs edit, the rules that keep
// them in range, the fader scales, their preset files (".dyn", ".dis"), and
// the hand-over into a mixer slot's live state.
//
// User-interface thread. The live hand-over takes PlayLock around the
// exchange only, so the mix never reads a half-written state or table.
#include <cstdint>
#include <string>

#include "effects/compute/dynamics_state.h"
#include "engine/mixing/dynamics_edit.h"

class PresetWrite;

namespace rx {
struct ProjektInfo;
}

// Where the mix draws a level meter into the open dialog.
struct DynamicsMeter {
  int x = 0, y = 0;
  float level = -100.0f;  // dB
  int width = 10, height = 200;
};

// The dialog-side record of the dynamics and distortion dialogs (one for
// each dialog, for the whole run).
struct DynamicsSettings {
  float threshold = -6.0f;  // dB
  float ratio = 2.0f;
  int16_t gate = -100;  // dB; -100 no gate
  int16_t gateReserve = 100;
  float attack = 20.0f;   // ms
  float release = 100.0f;  // ms
  int16_t mode = 1;        // 1..7
  int16_t bypass = 0;
  int32_t distortion = 0;     // percent
  int32_t distortionDb = -20;  // dB
  float gain = 0.0f;           // dB
  DynamicsMeter input, output, reduction{0, 0, -100.0f, 10, 150};
  uint32_t flags = 0;  // bit 0: a live slot is being edited
};

// The mode list's entries and what choosing one loads.
struct DynamicsMode {
  const char* text;
  int16_t mode;
  float threshold, ratio, attack, release;
  int16_t gate;
};
inline constexpr int kDynamicsModeCount = 6;
const DynamicsMode& DynamicsModeEntry(int entry);
// The list entry that shows a mode (6 shows as "Gate"); -1 for none.
int DynamicsModeListEntry(int mode);
// Loads the entry's defaults (gate reserve, distortion reset); the gain stays.
void ApplyDynamicsMode(DynamicsSettings* settings, int entry);
bool DynamicsThresholdEnabled(int mode);
bool DynamicsRatioEnabled(int mode);

// Fader scales: position from value (truncated toward zero) and back.
int RatioFaderPosition(float ratio, int mode);
float RatioFromFader(int position, int mode);
int ThresholdFaderPosition(float threshold);
float ThresholdFromFader(int position);
int TimeFaderPosition(float ms);
float TimeFromFader(int position);
int GainFaderPosition(float gain);
float GainFromFader(int position);

// The ranges the dialog keeps.
float ClampDynamicsTime(float ms);
float ClampDynamicsThreshold(float db);
float ClampDynamicsGain(float db);
// A ratio's magnitude held to 1..10 (mode 3: 1..20).
float ClampDynamicsRatio(float ratio, int mode);
int ClampDynamicsGate(int db);
int ClampDistortionAmount(int percent);
int ClampDistortionLevel(int db);
// Every value into its range, in the dialog's order.
void ClampDynamics(DynamicsSettings* settings);

// The values the first opening of a run gives the offline entry.
DynamicsSettings OfflineDynamicsDefaults();

// The section of the ".dyn" and ".dis" preset files.
inline constexpr const char* kDynamicsPresetSection = "Dynamics";
// ".dyn": "Type" first (1..7 give the mode, 6 "Gate" as mode 4), then the
// real keys; distortion keys are written (by the dialog), not read.
void ReadDynamicsPreset(const std::string& path, DynamicsSettings* settings);
// ".dis": "Distortion" and "DistDB" only; the mode becomes 6. Values beyond
// the dialog's ranges are held to them.
void ReadDistortionPreset(const std::string& path, DynamicsSettings* settings);

// The project's sample rate for the slot set-up; 0 without a project.
int32_t DynamicsRate(const rx::ProjektInfo* project);
// PutDynamicsState, the way a live slot takes new values, is the mix's
// (engine/mixing/dynamics_edit.h).
