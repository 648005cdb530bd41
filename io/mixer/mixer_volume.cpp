/*
 * Converts between fader position, level, dB and volume word, with the curve given as straight
 * lines between table points (scale 0 to 110 against dB). Position and dB are converted through
 * the level, whose 0 to 1 spans -100 to +6 dB. The table is chosen from the layout at each call,
 * so one position can mean another dB once the layout changes.
 */
#include "io/mixer/mixer_volume.h"

#include <cmath>
#include <cstdio>

#include "io/sctrl/mixer_layout.h"

namespace rx {
namespace {

struct Point {
  double scale, db;
};
constexpr Point kCurve70[] = {{0, -100}, {0.5, -70}, {62, -8}, {90, 0}, {110, 6}};
constexpr Point kCurve90[] = {{0, -100}, {0.5, -90}, {5, -70}, {62, -8}, {90, 0}, {110, 6}};

// Interpolates in the first segment that reaches s: 76 lies halfway from 62 to 90 and gives -4 dB.
// Values beyond the table take its end points.
template <size_t N>
double ScaleToDb(const Point (&curve)[N], double s) {
  if (s <= curve[0].scale) return curve[0].db;
  for (size_t i = 1; i < N; ++i) {
    if (curve[i].scale < curve[i - 1].scale) break;  // a falling value ends the table
    if (s <= curve[i].scale) {
      const double t = (s - curve[i - 1].scale) / (curve[i].scale - curve[i - 1].scale);
      return curve[i - 1].db + t * (curve[i].db - curve[i - 1].db);
    }
  }
  return curve[N - 1].db;
}

// The inverse, searched by dB: 3 dB lies halfway from 0 to 6 and gives 100.
template <size_t N>
double DbToScale(const Point (&curve)[N], double db) {
  if (db <= curve[0].db) return curve[0].scale;
  for (size_t i = 1; i < N; ++i) {
    if (db <= curve[i].db) {
      const double t = (db - curve[i - 1].db) / (curve[i].db - curve[i - 1].db);
      return curve[i - 1].scale + t * (curve[i].scale - curve[i - 1].scale);
    }
  }
  return curve[N - 1].scale;
}

bool Ninety() { return GetMixerLayout().fader_min_db <= -90.0f; }
double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

}  // namespace

double FaderPositionToLevel(double p) {
  const double s = 110 * p;
  const double db = Ninety() ? ScaleToDb(kCurve90, s) : ScaleToDb(kCurve70, s);
  return Clamp01((db + 100) / 106);
}

double LevelToFaderPosition(double level) {
  const double db = 106 * level - 100;
  const double s = Ninety() ? DbToScale(kCurve90, db) : DbToScale(kCurve70, db);
  return Clamp01(s / 110);
}

double FaderPositionToDb(double p) { return 106 * FaderPositionToLevel(p) - 100; }
double DbToFaderPosition(double db) { return LevelToFaderPosition((db + 100) / 106); }

double VolumeWordToDb(int32_t w) {
  // Keeps the word -32768 from reaching log10(0).
  if (w < -32767) return -100;
  return 20 * std::log10((double(w) + 32768) / 65535);
}

int32_t DbToVolumeWord(double db) { return int32_t(std::trunc(65535 * std::pow(10.0, db / 20))) - 32768; }

int32_t SnapVolumeWord(int32_t w) { return w > 32500 && w < 33000 ? 32767 : w; }

void FormatFaderDb(double p, char* text, size_t size) {
  if (!text || size == 0) return;
  const double db = FaderPositionToDb(p);
  // Values within 0.05 of zero are printed as 0.0, otherwise -0.04 would read "-0.0".
  if (p <= 0 || db <= -100) std::snprintf(text, size, "off");
  else std::snprintf(text, size, "%.1f", std::fabs(db) < 0.05 ? 0.0 : db);
}

}  // namespace rx
