/*
 * Turns mixer state into what the strips show and moves automation between controls and envelopes.
 * The label and knob functions are pure conversions, while a refresh lays the strips out again and
 * invalidates the window. The automation pass reads or writes through installed callbacks and
 * remembers its last position, so consecutive passes cover adjoining stretches.
 */
#include "io/mixer/mixer_refresh.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/output/play_range.h"
#include "io/mixer/mixer_volume.h"
#include "io/mixer/project_mixer.h"

namespace rx {

namespace {

AutomationEnvelopes& Envelopes() {
  static AutomationEnvelopes e;
  return e;
}

SurroundDisplayRefresh g_surroundRefresh = nullptr;
// Negative means no pass has run since start or reset.
int64_t g_lastPosition = -1;

// Callers with a one-number format pass 0 for b, which snprintf ignores.
std::string Format(const char* format, long a, long b) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

// A target of 0 or less means a device pair: pair 1 reads "3 + 4" (padded), unless it is the
// master's pair. A higher target is a bus, shown by the first 7 characters of its name, or by its
// number if unnamed.
StripLabel MakeTrackOutputLabel(const OutputLabelInput& in) {
  StripLabel label;
  if (in.submixTarget <= 0) {
    if (in.hasMaster && in.pair == in.masterPair) {
      label.text = "StMast";
      return label;
    }
    label.stateIndex = in.pictures >= 3 ? 2 : 0;
    label.text = Format("  %2ld + %2ld", 2L * in.pair + 1, 2L * in.pair + 2);
    return label;
  }
  label.stateIndex = in.pictures >= 2 ? 1 : 0;
  label.busLook = in.busHidden;
  const std::string name = in.busName ? in.busName : "";
  if (name.empty())
    label.text = Format("  %2ld", in.submixTarget, 0);
  else
    label.text = name.substr(0, 7);
  return label;
}

std::string MakeTrackInputLabel(int mode, int n) {
  switch (mode) {
    case 1: return Format("  %2ld", 2L * n + 1, 0);
    case 2: return Format("  %2ld", 2L * n + 2, 0);
    case 4: return Format("  %2ld + %2ld", 2L * n + 1, 2L * n + 2);
    case 8: return Format("  %2ld m %2ld", 2L * n + 1, 2L * n + 2);
    default: return {};
  }
}

double EqGainKnobPosition(double db) { return (db + 20.0) / 40.0; }
// The factor is 1/3.4, so 10 Hz gives 0 and 1000 Hz about 0.588.
double EqFrequencyKnobPosition(double hz) { return hz < 1.0 ? 0.0 : (std::log10(hz) - 1.0) * 0.294117647; }
double EqQualityKnobPosition(double q) { return q < 0.1 ? 0.0 : (std::log10(q) + 1.0) * 0.5; }
bool EqKnobNeedsUpdate(double shown, double wanted) { return std::fabs(shown - wanted) >= 0.000001; }

void SetSurroundDisplayRefresh(SurroundDisplayRefresh refresh) { g_surroundRefresh = refresh; }

int RefreshMixerValues(ProjektInfo* project) {
  ProjectMixer* mixer = GetProjectMixer(project);
  if (!mixer) return 0;
  LayoutMixerStrips(mixer);
  if (g_surroundRefresh) g_surroundRefresh(project, GetCursorPosition(project));
  SctrlInvalidate(&mixer->window);
  return 1;
}

// Gain 0..1 is spread over the signed 16-bit range: 0 dB gives 32767, -20 dB gives 6553 - 32768 =
// -26215.
int32_t AutomationVolumeWord(double db) {
  return static_cast<int32_t>(std::trunc(65535.0 * std::pow(10.0, db / 20.0))) - 32768;
}

// The sign is reversed: position 0 gives 32768, 0.5 gives 0, 1 gives -32768. PanKnobFromEnvelope
// undoes this.
int32_t AutomationPanWord(double position) { return static_cast<int32_t>(std::trunc(32768.0 - position * 65536.0)); }

double PanKnobFromEnvelope(double value) { return 0.5 - value / 65536.0; }

void SetAutomationEnvelopes(AutomationEnvelopes envelopes) { Envelopes() = std::move(envelopes); }

int FollowMixerAutomation(std::vector<AutomatedControl>& controls, int64_t position) {
  const AutomationEnvelopes& env = Envelopes();
  const int64_t from = g_lastPosition < 0 ? position : g_lastPosition;
  int moved = 0;
  for (AutomatedControl& c : controls) {
    if (!c.track) continue;
    // A touched control is never read back, even with no writer installed, so the envelope can't
    // pull it from the user's hand.
    if (c.touched) {
      if (!env.write) continue;
      const int32_t word = c.envelope == 0 ? AutomationVolumeWord(FaderPositionToDb(c.position))
                                           : AutomationPanWord(c.position);
      env.write(c.track, c.envelope, from, position, word);
      continue;
    }
    double wanted = 0.0;
    if (!env.read || !env.read(c.track, c.envelope, position, &wanted)) continue;
    if (std::fabs(wanted - c.position) > 0.001) {
      c.position = wanted;
      ++moved;
    }
  }
  // Set only after the loop, so every control written in this pass gets the same start.
  g_lastPosition = position;
  return moved;
}

int64_t LastAutomationPosition() { return g_lastPosition; }
void ResetAutomationFollow() { g_lastPosition = -1; }

}  // namespace rx
