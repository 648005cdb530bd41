#pragma once
// What the analyser windows compute before they draw: the dB scale of the
// meters and spectra with its ticks and texts, the texts of the meters'
// value boxes, the logarithmic band frequencies of the spectra, the zoom
// ranges a spectrum takes, the captions and the oscillograph's sample
// count. No drawing here: the windows turn these into pixels.
//
// User-interface thread (plain values; any thread may call them).
#include <cstdint>
#include <string>
#include <vector>

namespace rx {

struct DbScaleTick {
  int32_t position = 0;  // pixel along the span
  int32_t level = 0;     // whole dB
  std::string text;
  uint32_t flags = 0;  // kDbTickLine, kDbTickText
};
inline constexpr uint32_t kDbTickLine = 0x1;  // a grid line (ticks strictly inside the range)
inline constexpr uint32_t kDbTickText = 0x2;  // the text is drawn

// The levels a dB scale is built between; outside them it has no ticks.
inline constexpr int32_t kMinScaleDb = -1000;
inline constexpr int32_t kMaxScaleDb = 1000;

// The dB scale of a meter or spectrum between its minimum and maximum.
class VisuDbScale {
 public:
  // Rebuilds only when a part of the key differs from the last build; no
  // scale when max - min is below 1. True when it was rebuilt.
  bool Build(bool horizontal, bool nonLinear, int32_t spanStart, int32_t spanEnd, int32_t maxDb, int32_t minDb,
             bool withReference);
  // The pixel of a level: the fallback without a scale (and, for the
  // spectrum kinds, above +10 dB); the first tick's below it, the last's at
  // or above the last, interpolated between.
  [[nodiscard]] int32_t DbToPixel(double db, int32_t fallback, bool spectrum) const;
  [[nodiscard]] bool Built() const { return built_; }
  [[nodiscard]] const std::vector<DbScaleTick>& Ticks() const { return ticks_; }
  void Clear();

 private:
  struct Key {
    bool horizontal = false, nonLinear = false, reference = false;
    int32_t start = 0, end = 0, maxDb = 0, minDb = 0;
    bool operator==(const Key&) const = default;
  };
  Key key_;
  bool keyed_ = false, built_ = false;
  std::vector<DbScaleTick> ticks_;
};

// A value box: "%4.1f" of 20 log10(v); empty for 0 or less.
[[nodiscard]] std::string MeterValueText(float value);
// An RMS text: "%4.1f" only for 0.000001 < v <= 1, else "  ---  ".
[[nodiscard]] std::string MeterRmsText(float value);
// The widest over count of the bands: "8" to "88888" by digits, "***"
// from 1000 on a horizontal meter.
[[nodiscard]] std::string OverCountTemplate(int32_t largestCount, bool horizontal);
// The reference level's text: after the RMS values
// "      [Ref.: %+3.1f dB]", alone "[Ref.: %+3.1f dB]".
[[nodiscard]] std::string ReferenceText(float referenceDb, bool afterRms);
// The RMS line of a horizontal meter: "RMS: " and the band texts joined by
// ", ", with the reference text when one is set.
[[nodiscard]] std::string RmsLine(const std::vector<float>& rms, float referenceDb);
// The text lines of an upright meter's box left of its bars: with RMS shown
// "RMS" and each band's RMS text; with a reference level "[Ref." and
// "%+3.1f]", after an empty line when the RMS lines come first. None when
// neither is shown.
[[nodiscard]] std::vector<std::string> UprightMeterBoxLines(const std::vector<float>& rms, bool showRms,
                                                            float referenceDb);

// The centre frequencies of n logarithmic bands from 40 Hz (flags: the
// exact spacing 0x100000, bands no narrower than a bin 0x200000). rate is
// the mixer project's (0: none), windowRate the window's.
[[nodiscard]] std::vector<float> ComputeBandFrequencies(int32_t n, uint32_t flags, int32_t rate,
                                                        int32_t windowRate, int32_t fftSize);
// A zoom of the low and high fractions of the Nyquist frequency shows at
// least 50 whole Hz.
[[nodiscard]] bool IsZoomRangeWideEnough(double low, double high, int32_t rate);
// The step in Hz between the frequency labels of a visible band `hz` wide:
// 1 up to 22 Hz, 10 up to 220, 100 up to 2200, else 1000.
[[nodiscard]] int32_t FrequencyLabelStep(double hz);
// The oscillograph needs a sample per column: the new samples per channel
// for a plot of `width` columns, 0 when the present count will do.
[[nodiscard]] int32_t OscillographSamplesFor(int32_t width, int32_t samplesPerChannel);

// The caption of a window: "%s (Record)" for the record group; for the
// playback group the source: "%s (Master)", "%s (Out %d+%d)",
// "%s (Monitor %d)", "%s (Track %d)". track and pair -1 for none.
[[nodiscard]] std::string VisuCaptionText(const std::string& kindText, int32_t group, int32_t track, int32_t pair,
                                          bool monitor);

}  // namespace rx
