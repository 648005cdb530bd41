/*
 * Translates between an object's stored pan fields and what a user sees, types or turns. The mode,
 * read from bits in two flag words, decides how ple_Pan and ple_Width are understood, so it must
 * be set before a typed value is stored. Both values pass through a 0 to 200 scale with 100 as the
 * centre, from which texts and knob positions are derived; typed decibels take the reverse way
 * through the parse functions. Snapshots let a caller compare the placement or put it back.
 */
#include "shell/objecteditor/object_pan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace rx {
namespace {

// The dialog's thresholds are exact values, not a tolerance of the scale.
constexpr double kEdge = 0.0001;
// In decibels: the level shown at the centre in panorama and -4.5 dB modes, and half the width of
// the dead zone for typed values.
constexpr double kPanoramaCentre = 4.5;

std::string Fixed1(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A ratio of 0 would give minus infinity, so callers handle the "off" positions before they come
// here.
double Db(double ratio) { return 20.0 * std::log10(ratio); }

// Panorama and -4.5 dB modes show the centre level as part of each side's
// attenuation; the balance mode has none.
void FormatPanSide(double l, double centre, std::string* text, double* value) {
  // At the centre no branch applies, and text and value keep what the caller put there. With l =
  // 50 and a centre of 4.5 the level is -6.0 - 4.5, shown as "R -10.5".
  if (l < kEdge) {
    *text = "R off";
    *value = -50.0;
  } else if (l < 100.0 - kEdge) {
    *value = Db(l / 100.0) - centre;
    *text = Fixed1("R %.1f", *value);
  } else if (l > 200.0 - kEdge) {
    *text = "L off";
    *value = 50.0;
  } else if (l > 100.0 + kEdge) {
    // The mirrored case: l = 150 also reads -10.5 in the text, but the value is stored as +10.5,
    // so that its sign tells the side when it is parsed again.
    const double u = Db((200.0 - l) / 100.0) - centre;
    *text = Fixed1("L %.1f", u);
    *value = -u;
  }
}

// 10^(x / 20) - 1 on the attenuated side, 1 - 10^(-x / 20) on the other.
double PanFromDb(double x, double centre, double full) {
  // Reverses FormatPanSide: with a centre of 4.5, x = -10.52 gives 10^(-0.301) - 1, about -0.5.
  // Anything from -centre to centre falls through to 0, and so does NaN, which fails every
  // comparison.
  if (x < -centre) return std::pow(10.0, (x + centre) * 0.05) - 1.0;
  // Tested before the formula below, which only approaches 1 and would never put the object fully
  // to one side.
  if (x > full) return 1.0;
  if (x > centre) return 1.0 - std::pow(10.0, (centre - x) * 0.05);
  return 0.0;
}

}  // namespace

ObjectPanMode GetObjectPanMode(const PlayListEntry* o) {
  if (o == nullptr) return ObjectPanMode::kBalance;
  if ((o->ple_Flags & kPanModePan45) != 0) return ObjectPanMode::kPan45;
  if ((o->ple_Flags & kPanModePanorama) != 0) return ObjectPanMode::kPanorama;
  if ((o->ple_Flags1 & kPanModeVolume) != 0) return ObjectPanMode::kVolume;
  return ObjectPanMode::kBalance;
}

bool SelectObjectPanMode(PlayListEntry* o, int button) {
  if (o == nullptr || button < kPanModeButtonFirst || button > kPanModeButtonFirst + 3) return false;
  // The swap bit is left as it is. Pan and width are cleared because a number stored under one
  // mode means something else under another.
  o->ple_Flags &= ~(kPanModePan45 | kPanModePanorama);
  o->ple_Flags1 &= ~kPanModeVolume;
  o->ple_Pan = 0;
  o->ple_Width = 0.0f;
  switch (button - kPanModeButtonFirst) {
    case 1: o->ple_Flags |= kPanModePan45; break;
    case 2:
      // Both channels start at their own side.
      o->ple_Flags |= kPanModePanorama;
      // These are 0 and 200 on the two scales, the same positions the knob centre functions return
      // for panorama.
      o->ple_Pan = -32768;
      o->ple_Width = 1.0f;
      break;
    case 3: o->ple_Flags1 |= kPanModeVolume; break;
    default: break;
  }
  return true;
}

void ResetObjectPan(PlayListEntry* o) {
  if (o == nullptr) return;
  // Unlike a change of mode, a reset clears the channel swap as well.
  o->ple_Flags &= ~(kPanModePan45 | kPanModePanorama | kPanSwapBit);
  o->ple_Flags1 &= ~kPanModeVolume;
  o->ple_Pan = 0;
  o->ple_Width = 0.0f;
}

double ObjectPanLeftScale(const PlayListEntry* o) {
  // -32768 maps to 0, 0 to 100 and 16384 to 150.
  return o == nullptr ? 100.0 : (o->ple_Pan / 32768.0 + 1.0) * 100.0;
}

double ObjectPanRightScale(const PlayListEntry* o) {
  // The width is stored as a fraction from -1 to 1, so 0.5 maps to 150.
  return o == nullptr ? 100.0 : (static_cast<double>(o->ple_Width) + 1.0) * 100.0;
}

ObjectPanTexts FormatObjectPanTexts(const PlayListEntry* o) {
  ObjectPanTexts t;
  const ObjectPanMode mode = GetObjectPanMode(o);
  const double l = ObjectPanLeftScale(o);
  const double w = ObjectPanRightScale(o);

  switch (mode) {
    case ObjectPanMode::kPanorama: t.left = "Pan L"; break;
    case ObjectPanMode::kPan45: t.left = "Pan"; break;
    case ObjectPanMode::kVolume: t.left = "Vol L"; break;
    case ObjectPanMode::kBalance: t.left = "Balan."; break;
  }
  // FormatPanSide leaves the exact centre alone, so this text stands in every mode but volume,
  // which writes its own below.
  if (l == 100.0) t.left = "Pan";
  switch (mode) {
    case ObjectPanMode::kPanorama:
    case ObjectPanMode::kPan45:
      // Set beforehand as the centre's value, since FormatPanSide writes nothing there.
      t.leftValue = -kPanoramaCentre;
      FormatPanSide(l, kPanoramaCentre, &t.left, &t.leftValue);
      break;
    case ObjectPanMode::kVolume:
      if (std::fabs(l - 100.0) < kEdge) {
        t.left = "Vol L";
        t.leftValue = 0.0;
      } else if (l < kEdge) {
        t.left = "L off";
        t.leftValue = -90.0;
      } else {
        // Here the scale is a plain gain: 50 reads -6.0 dB and 200 reads +6.0 dB.
        t.leftValue = Db(l / 100.0);
        t.left = Fixed1("L %.1fdB", t.leftValue);
      }
      break;
    case ObjectPanMode::kBalance:
      FormatPanSide(l, 0.0, &t.left, &t.leftValue);
      break;
  }

  // The width in percent, with names for 0, 100 and 200. Balance and -4.5 dB modes keep this
  // result; the two-channel modes replace it below.
  t.rightValue = w;
  t.right = Fixed1("%.0f", w);
  if (w < kEdge) t.right = "Mono";
  if (std::fabs(w - 100.0) < kEdge) t.right = "Stereo";
  if (w > 200.0 - kEdge) t.right = "Enhan.";
  if (mode == ObjectPanMode::kPanorama) {
    // At the centre neither branch below applies, which leaves the value 0 beside the text
    // "Stereo".
    t.rightValue = 0.0;
    if (w < 100.0 - kEdge) {
      // A channel that is off has no level to show; -50 as on the left.
      t.rightValue = w == 0.0 ? -50.0 : Db(w / 100.0) - kPanoramaCentre;
      t.right = w == 0.0 ? std::string("R off") : Fixed1("R %.1f", t.rightValue);
    }
    if (w > 100.0 + kEdge) {
      // Mirrors the branch above: w = 150 leaves 50, giving the text "L -10.5" and the value
      // +10.5.
      const double rest = 200.0 - w;
      const double u = rest == 0.0 ? -50.0 : Db(rest / 100.0) - kPanoramaCentre;
      t.right = rest == 0.0 ? std::string("L off") : Fixed1("L %.1f", u);
      t.rightValue = -u;
    }
  } else if (mode == ObjectPanMode::kVolume) {
    if (std::fabs(w - 100.0) < kEdge) {
      t.right = "Vol R";
      t.rightValue = 0.0;
    } else if (w == 0.0) {
      t.right = "R off";
      t.rightValue = -90.0;
    } else {
      t.rightValue = Db(w / 100.0);
      t.right = Fixed1("R %.1fdB", t.rightValue);
    }
  }
  return t;
}

double ParseObjectPanDb(const PlayListEntry* o, double x) {
  double b = 0.0;
  switch (GetObjectPanMode(o)) {
    case ObjectPanMode::kPanorama:
    case ObjectPanMode::kPan45: b = PanFromDb(x, kPanoramaCentre, 49.9999); break;
    // A gain change relative to 1: 0 dB gives 0 and about +6.02 dB gives 1, beyond which the clamp
    // holds it.
    case ObjectPanMode::kVolume: b = std::pow(10.0, x * 0.05) - 1.0; break;
    case ObjectPanMode::kBalance:
      // Balance has no centre attenuation and so no dead zone: -6.02 gives about -0.5 and +6.02
      // about 0.5.
      b = x < 0.0 ? std::pow(10.0, x * 0.05) - 1.0 : x > 49.9999 ? 1.0 : 1.0 - std::pow(10.0, -x * 0.05);
      break;
  }
  // A typed text that is no number (NaN) and a huge one both stay in range.
  return std::isnan(b) ? 0.0 : std::clamp(b, -1.0, 1.0);
}

double ParseObjectWidthDb(const PlayListEntry* o, double x) {
  double c = 0.0;
  switch (GetObjectPanMode(o)) {
    case ObjectPanMode::kPanorama: c = PanFromDb(x, kPanoramaCentre, 50.0); break;
    case ObjectPanMode::kVolume: c = std::pow(10.0, x * 0.05) - 1.0; break;
    default: c = x * 0.01 - 1.0; break;  // the width in percent
  }
  // NaN needs its own test because clamp would let it through. In percent modes, 150 becomes 0.5.
  return std::isnan(c) ? 0.0 : std::clamp(c, -1.0, 1.0);
}

void SetTypedObjectPan(PlayListEntry* o, double typed) {
  if (o == nullptr) return;
  // The parsed value is already free of NaN and within -1 to 1, so the cast cannot overflow. A
  // value of 0.5 becomes 16384.1 and is stored as 16384.
  o->ple_Pan = static_cast<int32_t>(std::trunc(ParseObjectPanDb(o, typed) * 32768.0 + 0.1));
}

void SetTypedObjectWidth(PlayListEntry* o, double typed) {
  if (o == nullptr) return;
  o->ple_Width = static_cast<float>(ParseObjectWidthDb(o, typed));
}

int ObjectPanLeftKnobPosition(const PlayListEntry* o) {
  // The double factor keeps the product out of integer arithmetic. Whole knob steps are coarser
  // than the stored pan: a pan of 1 still shows as 100.
  return o == nullptr ? 100 : static_cast<int>(std::trunc(o->ple_Pan * 100.0 / 32768.0 + 100.0));
}

int ObjectPanRightKnobPosition(const PlayListEntry* o) {
  return o == nullptr ? 100 : static_cast<int>(std::trunc((static_cast<double>(o->ple_Width) + 1.0) * 100.0));
}

int ObjectPanLeftKnobCentre(const PlayListEntry* o) {
  // Panorama rests with the left channel fully left, so its knob is centred at the end of its
  // travel.
  return GetObjectPanMode(o) == ObjectPanMode::kPanorama ? 0 : 100;
}

int ObjectPanRightKnobCentre(const PlayListEntry* o) {
  return GetObjectPanMode(o) == ObjectPanMode::kPanorama ? 200 : 100;
}

void SetObjectPanFromLeftKnob(PlayListEntry* o, int position) {
  if (o == nullptr) return;
  // Position 0 gives -1, 100 gives 0 and 200 gives 1; positions outside the range are held to its
  // ends.
  const double x = std::clamp(position, 0, kPanKnobRange) * 0.01 - 1.0;
  o->ple_Pan = static_cast<int32_t>(std::trunc(x * 32767.0));
}

void SetObjectPanFromRightKnob(PlayListEntry* o, int position) {
  if (o == nullptr) return;
  o->ple_Width = static_cast<float>(std::clamp(position, 0, kPanKnobRange) * 0.01 - 1.0);
}

ObjectPanSnapshot TakeObjectPanSnapshot(const PlayListEntry* o) {
  ObjectPanSnapshot s;
  if (o == nullptr) return s;
  // Masked to the placement's own bits, which RestoreObjectPanSnapshot relies on when it ORs them
  // back without masking again.
  s.flags = o->ple_Flags & kPanFlagBits;
  s.flags1 = o->ple_Flags1 & kPanModeVolume;
  s.pan = o->ple_Pan;
  s.width = o->ple_Width;
  return s;
}

void RestoreObjectPanSnapshot(PlayListEntry* o, const ObjectPanSnapshot& s) {
  if (o == nullptr) return;
  // Only the placement's bits: the view marks the object in the same word
  // while the dialog is open.
  o->ple_Flags = (o->ple_Flags & ~kPanFlagBits) | s.flags;
  o->ple_Flags1 = (o->ple_Flags1 & ~kPanModeVolume) | s.flags1;
  o->ple_Pan = s.pan;
  o->ple_Width = s.width;
}

// Comparing bits means that 0.0 and -0.0 count as different, while a NaN equals an identical NaN.
bool SameObjectPan(const ObjectPanSnapshot& a, const ObjectPanSnapshot& b) {
  // Bit for bit, as the file keeps the width.
  return a.flags == b.flags && a.flags1 == b.flags1 && a.pan == b.pan &&
         std::memcmp(&a.width, &b.width, sizeof a.width) == 0;
}

}  // namespace rx
