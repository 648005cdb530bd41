/*
 * Works out the positions, texts and frequencies that the analyser windows need for drawing.
 * VisuDbScale is the one part with state: Build lays out ticks in rising level order, and
 * DbToPixel interpolates between them, giving the caller's fallback until a Build has succeeded.
 * The other functions depend on their arguments alone and can be called in any order.
 */
#include "effectui/visual/core/visu_scales.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rx {

namespace {

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// An upright scale shows the unit at 0 dB only, to save width. When the maximum is below 0 that
// tick cannot occur, so each text carries the unit instead.
std::string TickText(int32_t level, bool horizontal, int32_t maxDb, bool reference) {
  char text[32];
  if (level == 0 && reference) std::snprintf(text, sizeof text, "[%d dB]", level);
  else if (horizontal || level == 0 || maxDb < 0) std::snprintf(text, sizeof text, "%d dB", level);
  else std::snprintf(text, sizeof text, "%d", level);
  return text;
}

}  // namespace

void VisuDbScale::Clear() {
  ticks_.clear();
  built_ = false;
  keyed_ = false;
}

bool VisuDbScale::Build(bool horizontal, bool nonLinear, int32_t spanStart, int32_t spanEnd, int32_t maxDb,
                        int32_t minDb, bool withReference) {
  const Key key{horizontal, nonLinear, withReference, spanStart, spanEnd, maxDb, minDb};
  if (keyed_ && key == key_) return false;
  key_ = key;
  // The key is stored before the range is checked, so an unusable range is remembered too: the
  // first call returns true with no scale built, and repeating it returns false.
  keyed_ = true;
  ticks_.clear();
  built_ = false;
  // Widened to 64 bits because the difference of two int32_t values can overflow.
  if (static_cast<int64_t>(maxDb) - minDb < 1) return true;
  // A tick every 2 dB at least: a range beyond what any window offers would
  // only fill memory with ticks no plot can tell apart.
  if (minDb < kMinScaleDb || maxDb > kMaxScaleDb) return true;
  // Negative when the span runs backwards, which turns the scale round: from 200 to 0, a fraction
  // of 0.25 lands at pixel 150.
  const double length = spanEnd - spanStart;
  struct Step {
    int32_t level;
    double fraction;
    bool text;
  };
  std::vector<Step> steps;
  // The upper part of a non-linear scale (and the whole of a linear one)
  // runs in even steps to the maximum itself, the last step clamped to it.
  auto run = [&](int32_t from, int32_t step, int32_t textStep, double base, double share, double low) {
    // The bound lets one step overshoot the maximum so that it can be clamped to it: from -60 in
    // steps of 10 to a maximum of 5, the last ticks are 0 and 5.
    for (int64_t level = from; level < static_cast<int64_t>(maxDb) + step; level += step) {
      const int32_t l = static_cast<int32_t>(std::min<int64_t>(level, maxDb));
      steps.push_back({l, base + share * (l - low) / (maxDb - low), (l - from) % textStep == 0});
      if (l == maxDb) break;
    }
  };
  if (!nonLinear) {
    const int32_t step = minDb == -10 ? 2 : 10;
    run(minDb, step, step, 0.0, 1.0, minDb);
  } else if (minDb < -10) {
    // The lower 55 % of the span from the minimum to -10 dB, ticks every
    // 5 dB and texts every 10; the upper 45 % in 2-dB steps.
    for (int32_t level = minDb; level < -10; level += 5)
      steps.push_back({level, 0.55 * (level - minDb) / (-10.0 - minDb), (level - minDb) % 10 == 0});
    // A maximum of exactly -10 would make the divisor in run zero.
    if (maxDb > -10) run(-10, 2, 2, 0.55, 0.45, -10);
  } else {
    run(minDb, 2, 2, 0.0, 1.0, -10);
    // The divisor is positive: the minimum is -10 or more here, and the maximum lies at least 1
    // above it.
    for (Step& s : steps) s.fraction = (s.level + 10.0) / (maxDb + 10.0);
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    DbScaleTick t;
    t.level = steps[i].level;
    t.position = static_cast<int32_t>(steps[i].fraction * length + spanStart);
    t.text = TickText(t.level, horizontal, maxDb, withReference);
    if (t.level > minDb && t.level < maxDb) t.flags |= kDbTickLine;
    // Both ends are labelled even when they fall between the text steps, such as a clamped
    // maximum.
    if (steps[i].text || i == 0 || i + 1 == steps.size()) t.flags |= kDbTickText;
    ticks_.push_back(std::move(t));
  }
  built_ = !ticks_.empty();
  return true;
}

int32_t VisuDbScale::DbToPixel(double db, int32_t fallback, bool spectrum) const {
  if (spectrum && db > 10) return fallback;
  // Infinite levels and values that are not numbers also take the fallback, not an end tick.
  if (!built_ || ticks_.empty() || !std::isfinite(db)) return fallback;
  if (db < ticks_.front().level) return ticks_.front().position;
  for (size_t i = 0; i + 1 < ticks_.size(); ++i) {
    const DbScaleTick &a = ticks_[i], &b = ticks_[i + 1];
    // Each interval includes its lower tick and excludes its upper one, so a level on a tick gets
    // that tick's pixel. With -20 at pixel 100 and -10 at 150, a level of -15 gives 125.
    if (db >= a.level && db < b.level && b.level > a.level)
      return a.position + static_cast<int32_t>((db - a.level) * (b.position - a.position) / (b.level - a.level));
  }
  return ticks_.back().position;
}

std::string MeterValueText(float value) {
  // The negated test also catches a value that is not a number. A value of 0.5 reads "-6.0".
  if (!(value > 0)) return {};
  return Format("%4.1f", 20.0 * std::log10(static_cast<double>(value)));
}

std::string MeterRmsText(float value) {
  if (!(value > 0.000001f && value <= 1.0f)) return "  ---  ";
  return Format("%4.1f", 20.0 * std::log10(static_cast<double>(value)));
}

std::string OverCountTemplate(int32_t largestCount, bool horizontal) {
  if (horizontal && largestCount >= 1000) return "***";
  int digits = 1;
  // One digit per division by ten: 123 gives "888". Negative counts are treated as 0 and give "8".
  for (int32_t c = std::max(largestCount, 0); c >= 10 && digits < 5; c /= 10) ++digits;
  return std::string(static_cast<size_t>(digits), '8');
}

std::string ReferenceText(float referenceDb, bool afterRms) {
  return Format(afterRms ? "      [Ref.: %+3.1f dB]" : "[Ref.: %+3.1f dB]", referenceDb);
}

std::vector<std::string> UprightMeterBoxLines(const std::vector<float>& rms, bool showRms, float referenceDb) {
  std::vector<std::string> lines;
  if (showRms) {
    lines.push_back("RMS");
    for (float v : rms) lines.push_back(MeterRmsText(v));
    // The empty line sets the reference text apart from the values above it.
    if (referenceDb != 0) lines.push_back("");
  }
  if (referenceDb != 0) {
    lines.push_back("[Ref.");
    lines.push_back(Format("%+3.1f]", referenceDb));
  }
  return lines;
}

std::string RmsLine(const std::vector<float>& rms, float referenceDb) {
  std::string line = "RMS: ";
  for (size_t i = 0; i < rms.size(); ++i) {
    if (i > 0) line += ", ";
    line += MeterRmsText(rms[i]);
  }
  if (referenceDb != 0.0f) line += ReferenceText(referenceDb, true);
  return line;
}

std::vector<float> ComputeBandFrequencies(int32_t n, uint32_t flags, int32_t rate, int32_t windowRate,
                                          int32_t fftSize) {
  std::vector<float> bands;
  if (n < 1) return bands;
  bands.resize(static_cast<size_t>(n));
  const bool exact = (flags & 0x100000) != 0;
  // The exact spacing follows the window's rate, the other one the project's, each with its own
  // fallback when no rate is known.
  const double nyquist = exact ? (windowRate > 0 ? windowRate / 2.0 : 22050.0) : (rate > 0 ? rate / 2.0 : 22000.0);
  if (exact) {
    const double lo = std::log10(40.0), step = (std::log10(nyquist) - lo) / n;
    // Computed from the index, so rounding does not build up. The last band stays one step below
    // the Nyquist frequency: two bands at 44100 Hz give 40 and about 939 Hz.
    for (int32_t i = 0; i < n; ++i) bands[static_cast<size_t>(i)] = static_cast<float>(std::pow(10.0, lo + i * step));
    return bands;
  }
  // The ratio between neighbouring bands: n steps of r lead from 40 Hz to the Nyquist frequency.
  double r = std::pow(10.0, std::log10(nyquist / 40.0) / n), band = 40.0;
  const bool bounded = (flags & 0x200000) != 0 && fftSize > 0;
  const double binRate = nyquist * 2.0;
  int32_t k = 0;
  auto binAt = [&](int32_t i) { return (i + 2) * binRate / fftSize; };
  if (bounded)
    while (k + 1 < fftSize / 2 && binAt(k) < 40.0) ++k;
  for (int32_t i = 0; i < n; ++i) {
    if (bounded && band < binAt(k)) {
      // No band narrower than a bin: raised to it, the rest spread anew.
      band = binAt(k);
      // Only the n - i bands still to come share the rest of the range. At 44100 Hz with an FFT
      // size of 1024, binAt(0) is about 86.1 Hz, so the first band moves from 40 up to it and r
      // shrinks to match.
      r = std::pow(10.0, std::log10(nyquist / band) / (n - i));
    }
    if (bounded)
      while (k + 1 < fftSize / 2 && binAt(k) <= band) ++k;
    bands[static_cast<size_t>(i)] = static_cast<float>(band);
    band *= r;
  }
  return bands;
}

bool IsZoomRangeWideEnough(double low, double high, int32_t rate) {
  const double nyquist = rate > 0 ? rate / 2.0 : 22050.0;
  // Both ends are cut to whole Hz before subtracting. At 44100 Hz, 0.1 to 0.102 gives 2249 - 2205
  // = 44, which is too narrow.
  return static_cast<int64_t>(high * nyquist) - static_cast<int64_t>(low * nyquist) >= 50;
}

// Up to 2200 Hz the limits are 22 steps each, which bounds the number of labels.
int32_t FrequencyLabelStep(double hz) { return hz <= 22 ? 1 : hz <= 220 ? 10 : hz <= 2200 ? 100 : 1000; }

int32_t OscillographSamplesFor(int32_t width, int32_t samplesPerChannel) {
  if (samplesPerChannel >= width) return 0;
  // Rounds up to a multiple of 100 strictly above the width: 750 gives 800, and 800 gives 900.
  return (width / 100 + 1) * 100;
}

std::string VisuCaptionText(const std::string& kindText, int32_t group, int32_t track, int32_t pair, bool monitor) {
  char text[128];
  const char* k = kindText.c_str();
  // The order of the tests matters: the record group wins whatever the track, and the monitor flag
  // counts only with a track. Pairs and tracks are zero-based, so pair 1 reads "Out 3+4".
  if (group == 2) std::snprintf(text, sizeof text, "%s (Record)", k);
  else if (track < 0 && pair < 0) std::snprintf(text, sizeof text, "%s (Master)", k);
  else if (track < 0) std::snprintf(text, sizeof text, "%s (Out %d+%d)", k, 2 * pair + 1, 2 * pair + 2);
  else if (monitor) std::snprintf(text, sizeof text, "%s (Monitor %d)", k, track + 1);
  else std::snprintf(text, sizeof text, "%s (Track %d)", k, track + 1);
  return std::string(text).substr(0, 99);
}

}  // namespace rx
