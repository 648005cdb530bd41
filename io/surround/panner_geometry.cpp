/*
 * Does the panner's arithmetic without touching a window: pixels to field units and back, typed
 * text to levels, levels to colours and sizes, and source positions to envelope values. Apart from
 * DrawnPath, which collects points, the functions work from their arguments alone and keep nothing
 * between calls. A drag's reference value is therefore held by the caller and handed to
 * KeyedSourceMove each time. Empty sizes and numbers that are not finite mostly get a fixed
 * fallback, so callers can pass on raw input.
 */
#include "io/surround/panner_geometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/surround/surround_gains.h"

namespace rx {

// Multiplying in 64 bits before dividing keeps precision and avoids overflow. The result is not
// limited: a pointer left of the window gives a negative position.
int PixelToFieldX(int px, int width) {
  return width > 0 ? static_cast<int>(static_cast<int64_t>(px) * kFieldWidth / width) : 0;
}
int PixelToFieldY(int py, int height) {
  return height > 0 ? static_cast<int>(static_cast<int64_t>(py) * kFieldHeight / height) : 0;
}
// Unlike the opposite direction, no size check is needed, as the divisor is a constant. Both
// directions cut off fractions, so a round trip may come back slightly lower.
int FieldToPixelX(int x, int width) { return static_cast<int>(static_cast<int64_t>(x) * width / kFieldWidth); }
int FieldToPixelY(int y, int height) { return static_cast<int>(static_cast<int64_t>(y) * height / kFieldHeight); }

// The margin is applied in pixels, before the conversion: with width 400 and margin 10, a drop at
// 395 counts as 390.
FieldPoint DropPosition(int px, int py, int width, int height, int margin) {
  // A field narrower than both margins keeps its centre.
  const int x = width > 2 * margin ? std::clamp(px, margin, width - margin) : width / 2;
  // The size test also guarantees that the lower limit is below the upper one, which std::clamp
  // requires.
  const int y = height > 2 * margin ? std::clamp(py, margin, height - margin) : height / 2;
  return {std::clamp(PixelToFieldX(x, width), 0, kFieldWidth), std::clamp(PixelToFieldY(y, height), 0, kFieldHeight)};
}

bool JoystickMoved(int fx, int fy, int tx, int ty) {
  constexpr int kJitter = 2;
  // One axis is enough: a difference of 2 is still jitter, 3 is a move.
  return std::abs(tx - fx) > kJitter || std::abs(ty - fy) > kJitter;
}

bool JoystickTakes(int px, int py, int tx, int ty) {
  // The reach is a square around the target, and a distance of exactly the reach is already
  // outside.
  return std::abs(px - tx) < kPannerJoystickReach && std::abs(py - ty) < kPannerJoystickReach;
}

int LevelCircleRadius(double db) {
  // Written as a negation so that NaN also gives 0. From there the radius grows from 0 at -50 dB
  // over 18 at -25 to 36 at 0 dB and above.
  if (!(db >= -50.0)) return 0;
  return static_cast<int>((std::min(db, 0.0) + 50.0) * 0.72);
}

double SpeakerLevelDb(double leftDb, double rightDb) {
  // Adds amplitudes, not powers: two sides at -20 dB give 0.1 + 0.1 = 0.2, about -14 dB.
  const double sum = std::pow(10.0, leftDb / 20.0) + std::pow(10.0, rightDb / 20.0);
  return sum > 0.0 ? 20.0 * std::log10(sum) : -90.0;
}

uint32_t PannerRampColour(double db) {
  // One step is half a decibel. 0 dB gives pure red 255, -40 dB (step 80) blue 150, and from there
  // blue darkens to 41 at -127 dB, which NaN and infinities also get.
  const int i = std::isfinite(db) ? static_cast<int>(std::clamp(-2.0 * db, 0.0, 254.0)) : 254;
  int red = 0, blue = 0;
  if (i <= 80) {
    red = static_cast<int>((1.0 - i * 0.0125) * 255.0);
    blue = static_cast<int>(i * 0.0125 * 150.0);
  } else {
    blue = static_cast<int>((1.0 - (i - 80) * 0.004166667) * 150.0);
  }
  return static_cast<uint32_t>(red) | (static_cast<uint32_t>(blue) << 16);
}

// Keeps the first character of each word plus capitals and digits: "Front Left" becomes "FL",
// "left surround 2" becomes "ls2". The size counts a closing zero, so 3 allows two characters.
std::string AbbreviateSpeakerName(const char* name, int size) {
  std::string out;
  if (name == nullptr || size <= 1) return out;
  bool afterBlank = true;  // the first character counts as one after a blank
  for (const char* p = name; *p != '\0' && static_cast<int>(out.size()) < size - 1; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == ' ') {
      afterBlank = true;
      continue;
    }
    if (afterBlank || std::isupper(c) != 0 || std::isdigit(c) != 0) out.push_back(static_cast<char>(c));
    afterBlank = false;
  }
  return out;
}

int PannerCascadeTop(int trackNumber, int freeHeight) {
  if (freeHeight <= 0) return 0;
  const int64_t step = (static_cast<int64_t>(std::max(trackNumber, 0)) + 1) * kPannerCascadeStep;
  // The remainder wraps the cascade back to the top, keeping the result between 0 and freeHeight -
  // 1.
  return static_cast<int>(step % freeHeight);
}

std::string PannerNumberText(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  // Drops the sign when only zeros and a point follow, so -0.004 with two decimals reads "0.00".
  if (text[0] == '-' && std::strspn(text + 1, "0.") == std::strlen(text + 1)) return text + 1;
  return text;
}

double PannerTypedNumber(std::string text) {
  if (text.size() > 10) text.resize(10);
  // atof reads as far as the text is a number, so "-12.5 dB" gives -12.5. It also accepts "nan"
  // and "inf", which is why the level functions below test for finite values.
  return std::atof(text.c_str());
}

float CentreLevelFromTyped(double percent) {
  if (!std::isfinite(percent)) percent = 0.0;
  return static_cast<float>(std::clamp(percent, 0.0, 100.0) * 0.01);
}

// False means no usable level, at -90 dB or below, and leaves the volume untouched. Higher input
// is cut to 10 dB.
bool LfeVolumeFromTyped(double db, float* volume) {
  if (!std::isfinite(db) || db <= -90.0) return false;
  *volume = static_cast<float>(std::pow(10.0, std::min(db, 10.0) / 20.0));
  return true;
}

std::string LfeFieldText(int lfeOn, float lfeVolume) {
  if (lfeOn == 0) return "mute";
  // A volume of 0 has no logarithm and is shown as -90.
  const double db = lfeVolume > 0.0f ? std::clamp(20.0 * std::log10(lfeVolume), -90.0, 10.0) : -90.0;
  return PannerNumberText("%.0f", db);
}

// Where LfeVolumeFromTyped refuses -90 dB and less, this keeps -90, so the returned factor stays
// above zero.
float BassVolumeFromTyped(double db, std::string* shown) {
  if (!std::isfinite(db)) db = 0.0;
  const double kept = std::clamp(db, -90.0, 10.0);
  if (shown != nullptr) *shown = PannerNumberText("%.2f", kept);
  return static_cast<float>(std::pow(10.0, kept / 20.0));
}

int SpeakerOfComboEntry(const SpeakerLayout& layout, int entry) {
  const int count = GetSpeakerCount(&layout);
  if (count <= 0) return 0;
  // An entry of -1, a combo box without a selection, counts as the first one.
  const int speaker = GetSpeakerChannel(&layout, std::clamp(entry, 0, count - 1));
  return std::clamp(speaker, 0, count - 1);
}

bool DrawnPath::Append(int px, int py) {
  // A full path refuses further points and keeps those it has.
  if (Count() >= kMaxDrawnPathPoints) return false;
  points_.push_back({px, py});
  return true;
}

std::vector<int64_t> DrawnPathPositions(int64_t start, int64_t end, int n) {
  std::vector<int64_t> out;
  if (n <= 2 || end <= start) return out;
  // From 0 to 1000 with 4 points the positions are 0, 250, 500 and 750; the end itself is not
  // among them. A range shorter than n gives step 0, so all positions equal the start.
  const int64_t step = (end - start) / n;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(std::min(start + i * step, end - 1));
  return out;
}

PathValues DrawnPathValues(int px, int py, int width, int height) {
  const double fx = width > 0 ? std::floor(1000.0 / width * px) : 0.0;
  const double fy = height > 0 ? std::floor(666.0 / height * py) : 0.0;
  return SourceEnvelopeValues(fx, fy);
}

PathValues SourceEnvelopeValues(double x, double y) {
  // Both axes run downwards: x 0, 500 and 1000 give 32768, 0 and -32768, and so do y 0, 333 and
  // 666.
  return {static_cast<float>(-(x / 1000.0 * 65536.0 - 32768.0)),
          static_cast<float>((y - 666.0) / 666.0 * -65536.0 - 32768.0)};
}

int PannerPanKnobPosition(int32_t pan) {
  const double v = (static_cast<double>(pan) + 32768.0) / 65536.0 * 200.0;
  return std::clamp(static_cast<int>(v), 0, 200);
}

int PannerWidthKnobPosition(int32_t word) {
  float f = 0.0f;
  // The word carries the bits of a float, so they are copied, not converted. Widths -1, 0 and 1
  // then give 0, 100 and 200.
  std::memcpy(&f, &word, sizeof f);
  if (!std::isfinite(f)) return 100;
  return std::clamp(static_cast<int>((static_cast<double>(f) + 1.0) * 100.0), 0, 200);
}

std::vector<LegendLabel> XLegendLabels(int left, int right, int top, int ticks, double scale) {
  std::vector<LegendLabel> out;
  if (ticks <= 0) return out;
  // Positive numbers stand on the left, as in SourceEnvelopeValues: two ticks give 100, 50, 0%,
  // -50, -100.
  for (int i = -ticks; i <= ticks; ++i) {
    std::string text = std::to_string(i * -100 / ticks);
    if (i == 0) text += "%";
    const int x = static_cast<int>(static_cast<double>(i) / ticks * scale * (right - left) / 2.0 + (left + right) / 2.0);
    out.push_back({text, x, top});
  }
  return out;
}

std::vector<LegendLabel> YLegendLabels(int top, int bottom, int right, int textHeight, int ticks, double scale) {
  std::vector<LegendLabel> out;
  if (ticks <= 0) return out;
  // Starts one tick later than the x legend, leaving out the topmost label: two ticks give 50, 0%,
  // -50, -100.
  for (int i = -ticks + 1; i <= ticks; ++i) {
    const int y =
        static_cast<int>(static_cast<double>(i) / ticks * scale * (bottom - top) / 2.0 + (top + bottom) / 2.0) + textHeight / 2;
    std::string text = std::to_string(i * -100 / ticks);
    if (i == 0) text += "%";
    out.push_back({text, right - 3, y});
  }
  return out;
}

// Solves the falloff for the distance at which each whole decibel step below the offset is
// reached, from the outermost ring inwards. With exponent 1 and radius 1000, the ring 20 dB down
// lies at 1000 - 100 = 900.
std::vector<LevelRing> SoundFieldRings(const SurroundSetup& setup, int width) {
  std::vector<LevelRing> out;
  const double offset = setup.fadeOffset;
  if (!(offset > 0.0) || width <= 0) return out;
  const double e = SoundFieldExponent(setup.fadeCurvePara);
  const double r = SoundFieldRadius(setup);
  const double top = 20.0 * std::log10(offset);
  const double re = std::pow(r, e);
  int last = -1;
  for (int k = 90; k >= -12; --k) {
    const double level = top - k;
    if (level < -90.0 || level > top) continue;
    const double m = r - std::pow(re * std::pow(10.0, level / 20.0) / offset, 1.0 / e);
    // Inside the field's diagonal only.
    if (!(m > 0.0 && m < 1201.5)) continue;
    const int px = static_cast<int>(m * width / 1000.0);
    // Each ring must be at least two pixels inside the last one kept, otherwise steep parts of the
    // curve would merge into a solid area.
    if (last >= 0 && px > last - 2) continue;
    out.push_back({px, level});
    last = px;
  }
  return out;
}

AngleWedges SourceAngleWedges(const SurroundSetup& setup, int dx, int dy, int innerRadius) {
  AngleWedges out;
  out.direction = VectorAngle(dx, dy);
  if (innerRadius <= 0) return out;
  const double e = SoundFieldExponent(setup.fadeCurvePara);
  const double d = std::max(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy), 1.0);
  // The spread shrinks as the source nears the inner radius, but never below 5.
  const double spread = std::max(std::fabs((1.0 - d / innerRadius) * setup.fadeLength * 7.2), 5.0);
  // Goes from wide to narrow, so wedges painted in this order leave the inner ones visible. With
  // exponent 1, step 25 lies at a quarter of the spread and -6 dB.
  for (int t = 50; t >= 1; --t) {
    const double g = std::pow(1.0 - t * 0.02, e);
    const double db = g > 0.0 ? 20.0 * std::log10(g) : -1000.0;
    if (db < -100.0) continue;
    out.wedges.push_back({t * spread / 100.0, db});
  }
  return out;
}

// The kept distance or angle is measured once, on the first call of a drag, and then read from the
// reference; measuring it anew from rounded positions would let it drift. The caller must reset
// the reference when a drag or its key mode begins, as the same variable holds either a distance
// or an angle.
FieldPoint KeyedSourceMove(int keyMode, FieldPoint current, FieldPoint pointer, float* reference) {
  float spare = kNoDragReference;
  float& ref = reference != nullptr ? *reference : spare;
  const double cx = current.x - kFieldCentreX, cy = current.y - kFieldCentreY;
  const double px = pointer.x - kFieldCentreX, py = pointer.y - kFieldCentreY;
  FieldPoint out = pointer;
  switch (keyMode) {
    case kKeyKeepX: out.x = current.x; break;
    case kKeyKeepY: out.y = current.y; break;
    case kKeyKeepDistance: {
      if (ref < 0.0f) ref = static_cast<float>(VectorLength(cx, cy));
      const FieldPoint p = PolarToPoint(VectorAngle(px, py), ref);
      out = {kFieldCentreX + p.x, kFieldCentreY + p.y};
      break;
    }
    case kKeyKeepAngle: {
      // An angle may be negative, so only values below -360 count as unset, while a distance is
      // unset below 0.
      if (ref < -360.0f) ref = VectorAngle(cx, cy);
      double distance = VectorLength(px, py);
      // A pointer on the far side of the centre takes the source across it.
      double off = std::fmod(std::fabs(VectorAngle(px, py) - (ref + 180.0)), 360.0);
      // Folds the difference to 0 to 180 degrees: 350 apart is really 10.
      if (off > 180.0) off = 360.0 - off;
      if (distance > 0.0 && off < 80.0) distance = -distance;
      const FieldPoint p = PolarToPoint(ref, distance);
      out = {kFieldCentreX + p.x, kFieldCentreY + p.y};
      break;
    }
    default: break;
  }
  // At the field's edge this limit wins over the kept distance or angle.
  return {std::clamp(out.x, 0, kFieldWidth), std::clamp(out.y, 0, kFieldHeight)};
}

}  // namespace rx
