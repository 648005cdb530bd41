/*
 * Moves the dialog's values between the engine's echo and hall records, the tempo text and the
 * preset file. Records are loaded into an EchoValues, the mode, wet and dry functions change it
 * under their range rules, and ApplyToEcho copies it back to the echo record. A preset is read
 * into an EchoPreset of its own, so reading one changes no record. File values are clamped on
 * reading, while values from records are taken as they are.
 */
#include "effectui/dialogs/echo_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/base/profile.h"

namespace pf = rx::platform;

namespace echo_dialog {

namespace {

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A key read into 100 characters, as the files were always read.
std::string Key(const std::string& path, const char* key, const char* def) {
  std::string text = pf::GetProfileString(path, kPresetSection, key, def);
  if (text.size() > 99) text.resize(99);
  return text;
}
double Real(const std::string& path, const char* key, const char* def) {
  return std::atof(Key(path, key, def).c_str());
}
long Whole(const std::string& path, const char* key, const char* def) {
  return std::atol(Key(path, key, def).c_str());
}

int Percent(long v) { return static_cast<int>(std::clamp<long>(v, 0, 100)); }

// A value brought into [lo, hi]; one that is no number at all reads as lo.
float Within(double v, float lo, float hi) {
  // Every comparison with NaN is false, so the negated test catches it here; a plain v < lo would
  // let it through to the cast.
  if (!(v >= lo)) return lo;
  if (!(v <= hi)) return hi;
  return static_cast<float>(v);
}

}  // namespace

// Adding 0.5 before the truncating cast rounds to nearest for values from 0 up: 30 % gives 9830.1,
// stored as 9830, which LoadFromRecords turns back into 30.
int32_t PercentToQ15(double percent) { return static_cast<int32_t>(percent * 32767.0 * 0.01 + 0.5); }

void LoadFromRecords(EchoValues* v, const rx::EchoSettings* echo, const rx::ReverbState* hall) {
  if (echo != nullptr) {
    v->delayMs = echo->delayMs;
    v->feedbackPercent = static_cast<int>(std::lround(echo->feedback * 100.0 / 32767.0));
    v->mode = echo->mode;
    v->wetPercent = static_cast<int>(std::lround(echo->wet * 100.0 / 32767.0));
    v->dryPercent = static_cast<int>(std::lround(echo->dry * 100.0 / 32767.0));
  }
  if (hall != nullptr) {
    v->roomSizeOffset = hall->roomSize - kRoomSizeMin;
    v->cutOffPercent = hall->damping * 100.0f;
  }
}

// The record's flags are not touched, and the hall's room size and colour are not carried over
// here.
void ApplyToEcho(const EchoValues& v, rx::EchoSettings* echo) {
  if (echo == nullptr) return;
  echo->delayMs = v.delayMs;
  echo->feedback = PercentToQ15(v.feedbackPercent);
  echo->mode = v.mode;
  echo->wet = PercentToQ15(v.wetPercent);
  echo->dry = PercentToQ15(v.dryPercent);
}

std::string TempoText(float delayMs) { return delayMs < 1.0f ? "60000.00" : Format("%.2f", 60000.0 / delayMs); }

// 240 beats give 250 ms. A tempo of 1 gives 60000 ms, beyond either fader's range, and is not
// capped here.
float DelayOfTempo(double bpm) { return static_cast<float>(60000.0 / std::max(1.0, bpm)); }

void SelectMode(EchoValues* v, int mode, const rx::ReverbState* hall) {
  v->mode = std::clamp(mode, kModeDelay, kModeHall);
  // The previous delay is overwritten and not remembered. The early return also keeps a long
  // reverb time clear of the 2000 ms cap below.
  if (v->mode == kModeHall) {
    v->feedbackPercent = 30;
    v->delayMs = hall != nullptr ? hall->decayMs : static_cast<float>(kHallDelayMark);
    return;
  }
  if (v->mode == kModeTrackDelay) v->feedbackPercent = 100;
  v->delayMs = std::min(v->delayMs, static_cast<float>(kDelayMax));
}

int DelayFaderMax(int mode) { return mode == kModeHall ? kHallDelayMax : kDelayMax; }
int DelayFaderMark(int mode) { return mode == kModeHall ? kHallDelayMark : kDelayMark; }

void SetWet(EchoValues* v, int percent, bool linked) {
  // Clamped first, so the linked level stays within 0 to 100 too: 130 becomes wet 100 and dry 0.
  v->wetPercent = std::clamp(percent, 0, 100);
  if (linked) v->dryPercent = 100 - v->wetPercent;
}

void SetDry(EchoValues* v, int percent, bool linked) {
  v->dryPercent = std::clamp(percent, 0, 100);
  if (linked) v->wetPercent = 100 - v->dryPercent;
}

EchoPreset ReadEchoPreset(const std::string& path) {
  EchoPreset p;
  EchoValues& v = p.values;
  // Kept raw until the end, because its limits depend on the mode, which is read next.
  const double delay = Real(path, "Delay", "250");
  // The key names mislead: "Feedback" holds the mode and "Decay" the feedback percentage. Clamping
  // happens as a long, before the narrowing to int.
  v.mode = static_cast<int>(std::clamp<long>(Whole(path, "Feedback", "1"), kModeDelay, kModeHall));
  v.feedbackPercent = Percent(Whole(path, "Decay", "0"));
  v.dryPercent = Percent(Whole(path, "DryMix", "0"));
  // The default -1 marks a missing key; a negative number in the file is treated the same way.
  const long wet = Whole(path, "WetMix", "-1");
  if (wet < 0) {
    // The older files had neither wet level nor flags.
    p.hasFlags = true;
    if (v.mode == kModeHall) {
      p.flags = rx::kEchoDryLinked;
      v.wetPercent = v.feedbackPercent;
      v.dryPercent = 100 - v.feedbackPercent;
    } else if (v.mode == kModeTrackDelay) {
      v.mode = kModeFeedback;
      v.wetPercent = 100;
      v.dryPercent = 0;
    } else {
      v.wetPercent = 100;
      v.dryPercent = 100;
    }
  } else {
    v.wetPercent = Percent(wet);
    const std::string flags = pf::GetProfileString(path, kPresetSection, "Flags", "");
    p.hasFlags = !flags.empty();
    // Only the bits an echo record knows come from the file: a damaged or
    // hand-made "Flags=-1" would otherwise switch on every bit there is.
    p.flags = static_cast<uint32_t>(std::strtoul(flags.c_str(), nullptr, 10)) & kPresetFlagBits;
  }
  if (v.mode == kModeHall) {
    // "ReverbDelay" is the room size; in the hall the reverb time is under "Delay". A size of 20
    // ms becomes an offset of 10.
    p.roomSizeMs = Within(Real(path, "ReverbDelay", "20"), kRoomSizeMin, kRoomSizeMax);
    p.cutOff = Within(Real(path, "ReverbCutOff", "0.75"), 0.01f, 1.0f);
    v.roomSizeOffset = p.roomSizeMs - kRoomSizeMin;
    v.cutOffPercent = p.cutOff * 100.0f;
    v.delayMs = Within(delay, 1.0f, static_cast<float>(kHallDelayMax));
  } else {
    // A negative or unreadable delay is no delay; outside the hall the
    // delay fader ends at 2000 ms.
    v.delayMs = Within(delay, 0.0f, static_cast<float>(kDelayMax));
  }
  return p;
}

bool WriteEchoPreset(const std::string& path, const EchoValues& v, const rx::EchoSettings* echo,
                     const rx::ReverbState* hall) {
  bool ok = pf::WriteProfileString(path, kPresetSection, "Delay", Format("%.2f", v.delayMs));
  // The call stands before && ok so that the remaining keys are still written after one has
  // failed.
  ok = pf::WriteProfileInt(path, kPresetSection, "Feedback", v.mode) && ok;
  ok = pf::WriteProfileInt(path, kPresetSection, "Decay", v.feedbackPercent) && ok;
  ok = pf::WriteProfileInt(path, kPresetSection, "DryMix", v.dryPercent) && ok;
  ok = pf::WriteProfileInt(path, kPresetSection, "WetMix", v.wetPercent) && ok;
  // Written unmasked; ReadEchoPreset drops the bits outside kPresetFlagBits.
  if (echo != nullptr) ok = pf::WriteProfileInt(path, kPresetSection, "Flags", static_cast<int>(echo->flags)) && ok;
  if (v.mode == kModeHall && hall != nullptr) {
    // Taken from the hall record, not from v, so fader changes must be in the record before
    // saving. Rounded to whole milliseconds: 12.6 is saved as 13.
    ok = pf::WriteProfileString(path, kPresetSection, "ReverbDelay", Format("%.0f", hall->roomSize)) && ok;
    ok = pf::WriteProfileString(path, kPresetSection, "ReverbCutOff", Format("%.2f", hall->damping)) && ok;
  }
  return ok;
}

}  // namespace echo_dialog
