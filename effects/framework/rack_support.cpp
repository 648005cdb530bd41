/*
 * Helpers for effect controls: they parse typed numbers, move linked bands together, and convert
 * between knob positions, milliseconds, tempo and display text. Apart from SetLinkedBandPositions,
 * which changes the effect it is given, they work on their arguments alone.
 */
#include "effects/framework/rack_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/framework/audio_effect.h"
#include "effects/framework/control_scales.h"

// Characters that are not part of the number are skipped, so "-12.5 dB" gives -12.5. Line breaks
// and the other codes from 0x0A to 0x1F reject the text, as does a lack of digits; value is then
// left untouched.
bool ParseDecimalText(const char* text, float* value) {
  if (!text || !*text) return false;
  bool negative = false;
  bool afterPoint = false;
  bool anyDigit = false;
  bool integerStarted = false;
  double integer = 0.0;
  double fraction = 0.0;
  double scale = 0.1;
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0x0A && c <= 0x1F) return false;
    if (c == '-' && !integerStarted && !afterPoint) {
      negative = true;
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
    } else if (c >= '0' && c <= '9') {
      anyDigit = true;
      if (afterPoint) {
        fraction += (c - '0') * scale;
        scale *= 0.1;
      } else if (c != '0' || integerStarted) {
        integerStarted = true;
        integer = integer * 10.0 + (c - '0');
      }
    }
  }
  if (!anyDigit) return false;
  const double v = integer + fraction;
  if (value) *value = static_cast<float>(negative ? -v : v);
  return true;
}

bool SetLinkedBandPositions(CAudioEffect* effect, int32_t control, int position, bool forceLink) {
  if (!effect || effect->GetEffectId() != 238) return false;
  if (control < 110 || control > 112) return false;
  const bool linked = forceLink || effect->GetParameterValueById(13) > 0.9f;
  // Read before the control is set, since the other bands move by the difference: from 100 to 110,
  // a band at 50 goes to 60.
  const int old = GetParameterSliderPosition(effect, control);
  SetParameterFromSliderPosition(effect, control, position, true, true);
  if (linked) {
    for (int32_t other = 110; other <= 112; ++other) {
      if (other == control) continue;
      SetParameterFromSliderPosition(effect, other, position + GetParameterSliderPosition(effect, other) - old, true,
                                     true);
    }
  }
  return true;
}

void FormatLatencyText(int32_t latency, char* text, size_t size) {
  if (!text || size == 0) return;
  if (latency == -4)
    std::snprintf(text, size, "???");
  else if (latency < 0)
    std::snprintf(text, size, "-----");
  else
    std::snprintf(text, size, "%d smpl", latency);
}

// 48 positions span a factor of ten: 0 is 0.1 ms, 48 is 1 ms and 96 is 10 ms.
double AttackKnobToMs(int position) { return std::max(0.1, 0.1 * std::pow(10.0, position / 48.0)); }

int AttackMsToKnob(double milliseconds) {
  if (!(milliseconds > 0.0)) return 0;
  // The added 0.1 keeps a result just under a whole position from being truncated to the one
  // below.
  return static_cast<int>(48.0 * std::log10(10.0 * milliseconds) + 0.1);
}

double StretchMeterLevel(double v) {
  if (v <= -10.0) return v;
  if (v < 10.0) return 2.0 * v + 10.0;
  return v + 30.0;
}

int LinkedBandPosition(int position, int dragStart, int bandStart, int distance) {
  // Each step of distance halves the movement: a drag from 100 to 120 moves a band at 60 and
  // distance 2 to 65. The clamp keeps the shift valid.
  const double divisor = static_cast<double>(1 << std::clamp(distance, 0, 16));
  const double moved = (position - dragStart) / divisor + bandStart;
  return std::clamp(static_cast<int>(std::trunc(moved)), 0, 240);
}

double EchoTempoDelay(AudioEffectId echoType, double beatsPerMinute, int sampleRate) {
  const double rate = sampleRate > 0 ? sampleRate : 44100.0;
  // Samples per beat: 120 beats per minute at 44100 Hz gives 22050, and a missing tempo counts as
  // 120.
  const double beat = beatsPerMinute > 0.0 ? 60.0 * rate / beatsPerMinute : rate / 2.0;
  switch (echoType) {
    case 47: return beat * 0.5;
    case 48: return beat;
    case 49: return beat * 2.0;
    default: return 0.0;
  }
}
