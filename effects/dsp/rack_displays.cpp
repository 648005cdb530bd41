/*
 * Holds the marks that tell which rack displays are visible, and does the arithmetic behind the
 * rack's pictures and controls. A colour table filled by LoadColourMap goes to
 * AddSpectrogramColumn, which turns one frame of level pairs into one pixel column.
 * MakeParEQCurveScale prepares the scale that the point functions use to map band values to the
 * curve field and back. Only the marks are shared state; everything else works on what the caller
 * passes in.
 */
#include "effects/dsp/rack_displays.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/services/edit_presetmenu.h"

namespace {
std::atomic<bool> g_shown[3] = {};

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// One number of a colour line; false when none follows.
bool NextColourNumber(const char** cursor, long* value) {
  char* end = nullptr;
  errno = 0;
  // Numbers must be parted by white space: in "255,0,0" the second read stops at the comma and
  // fails, so the entry stays grey. Values too large for a long are capped by strtol and then
  // clamped.
  const long v = std::strtol(*cursor, &end, 10);
  if (end == *cursor) return false;
  *cursor = end;
  *value = std::clamp<long>(v, 0, 255);
  return true;
}
}  // namespace

void SetRackDisplayShown(RackDisplayKind kind, bool shown) {
  // A kind outside the enum is ignored, as it would index past g_shown.
  if (kind >= kRackBrillianceDisplay && kind <= kRackSpectrumDisplay) g_shown[kind].store(shown);
}
// Relaxed order is enough here: the mark stands alone and no other data is published through it.
bool IsRackBrillianceDisplayShown() { return g_shown[kRackBrillianceDisplay].load(std::memory_order_relaxed); }
bool IsRackDenoiserDisplayShown() { return g_shown[kRackDenoiserDisplay].load(std::memory_order_relaxed); }
bool IsRackSpectrumDisplayShown() { return g_shown[kRackSpectrumDisplay].load(std::memory_order_relaxed); }
bool IsAnyRackDisplayShown() {
  return IsRackBrillianceDisplayShown() || IsRackDenoiserDisplayShown() || IsRackSpectrumDisplayShown();
}

void FillGreyColourMap(uint32_t colours[kColourMapEntries]) {
  for (uint32_t i = 0; i < static_cast<uint32_t>(kColourMapEntries); ++i) colours[i] = Rgb(i, i, i);
}

bool ReadColourMapFile(const char* path, uint32_t colours[kColourMapEntries]) {
  FillGreyColourMap(colours);
  std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
  if (file == nullptr) return false;
  char line[256];
  int32_t entry = 0;
  bool lineStart = true;
  while (entry < kColourMapEntries && std::fgets(line, sizeof line, file) != nullptr) {
    // No line end in the buffer means an overlong line or a last line without one. A line of 600
    // characters takes three reads but advances entry once.
    const bool complete = std::strchr(line, '\n') != nullptr;
    // Only the start of a line holds its colour; the rest of an overlong
    // line is skipped in further reads.
    if (lineStart) {
      const char* cursor = line;
      long r = 0, g = 0, b = 0;
      if (NextColourNumber(&cursor, &r) && NextColourNumber(&cursor, &g) && NextColourNumber(&cursor, &b))
        colours[entry] = Rgb(static_cast<uint32_t>(r), static_cast<uint32_t>(g), static_cast<uint32_t>(b));
    }
    lineStart = complete;
    if (complete) ++entry;
  }
  std::fclose(file);
  return true;
}

void LoadColourMap(const char* name, uint32_t colours[kColourMapEntries]) {
  // A name that IsBarePresetName turns down never becomes part of a path.
  if (name == nullptr || !rx::IsBarePresetName(name)) {
    FillGreyColourMap(colours);
    return;
  }
  const std::string path = rx::GetPresetFolder("") + name + ".pal";
  (void)ReadColourMapFile(path.c_str(), colours);
}

int32_t SpectrogramHalfWidth(int32_t bins, int32_t rows) {
  if (bins <= 0 || rows <= 0) return 0;
  // 1024 bins on 200 rows give 2.56, so 3; with at least as many rows as bins it is 1.
  return static_cast<int32_t>(std::ceil(static_cast<double>(bins) / rows * 0.5));
}

bool AddSpectrogramColumn(const SpectrogramPicture& picture, int32_t* writeColumn, const float* pairs,
                          int32_t values, int32_t fftSize, const uint32_t colours[kColourMapEntries]) {
  const int32_t W = picture.width, H = picture.height;
  if (picture.bits == nullptr || W <= 0 || H <= 0 || picture.stride < W * 3 || writeColumn == nullptr ||
      pairs == nullptr || colours == nullptr || fftSize < 4)
    return false;
  const int32_t N = fftSize / 2;
  if (values / 2 < N) return false;
  const size_t stride = static_cast<size_t>(picture.stride);
  if (*writeColumn < 0) std::memset(picture.bits, 0, stride * static_cast<size_t>(H));
  int32_t column = std::max(*writeColumn, -1) + 1;
  // The picture is full, so each row moves left by one pixel. Source and target overlap, hence
  // memmove; padding bytes after the last pixel stay as they are.
  if (column >= W) {
    column = W - 1;
    for (int32_t r = 0; r < H; ++r) {
      uint8_t* row = picture.bits + stride * static_cast<size_t>(r);
      std::memmove(row, row + 3, static_cast<size_t>(W - 1) * 3);
    }
  }
  *writeColumn = column;

  const int32_t w = SpectrogramHalfWidth(N, H);
  // The power flattens the mean level before the logarithm spreads it over the table: a mean of 1
  // gives about 84. A result that is not finite counts as 0.
  const auto level = [](double sum, double weight, double power) {
    const double v = std::pow(std::fabs(sum / weight), power);
    return std::isfinite(v) ? 280.0 * std::log10(v + 1.0) : 0.0;
  };
  const auto toIndex = [](double v) { return static_cast<int32_t>(std::isfinite(v) ? std::clamp(v, 0.0, 255.0) : 0.0); };
  for (int32_t r = 0; r < H; ++r) {
    // Row 100 of 200 with N 1024 centres on bin 512. The lower limit keeps the centre off bin 0.
    const double F = std::clamp(static_cast<double>(r) / H * N, 1.0, static_cast<double>(N - 1));
    const int32_t i0 = static_cast<int32_t>(std::floor(F));
    double sa = 0.0, sb = 0.0, sw = 0.0;
    // With w 3 this covers i0 - 5 to i0 + 5, and k 0 counts the centre bin twice. Bins outside the
    // spectrum add neither level nor weight, so the mean stays right at the edges.
    for (int32_t k = 0; k < 2 * w; ++k) {
      for (const int32_t bin : {i0 - k, i0 + k}) {
        if (bin < 0 || bin >= N) continue;
        sa += static_cast<double>(pairs[2 * bin]) * w;
        sb += static_cast<double>(pairs[2 * bin + 1]) * w;
        sw += w;
      }
    }
    const double lb = sw > 0.0 ? level(sb, sw, 0.2) : 0.0;
    // Needs lb first: a fifth of the second level is taken off the first.
    const double la = sw > 0.0 ? level(sa, sw, 0.3) - 0.2 * lb : 0.0;
    const uint32_t a = colours[toIndex(la)], b = colours[toIndex(lb)];
    uint8_t* p = picture.bits + stride * static_cast<size_t>(r) + static_cast<size_t>(column) * 3;
    p[0] = static_cast<uint8_t>(a >> 16);  // blue of La
    p[1] = static_cast<uint8_t>(a >> 8);   // green of La
    p[2] = static_cast<uint8_t>(b);        // red of Lb
  }
  return true;
}

ParEQCurveScale MakeParEQCurveScale(int32_t width, int32_t sampleRate) {
  ParEQCurveScale s;
  // Clamped first, because the field is only 16 bits wide.
  s.width = static_cast<int16_t>(std::clamp<int32_t>(width, 0, 32767));
  s.halfRate = static_cast<float>(sampleRate) * 0.5f;
  s.xScale = static_cast<float>(s.width / (std::log10(2048.0) - std::log10(static_cast<double>(s.minFrequency))));
  s.binsPerHertz = s.halfRate > 0.0f ? 1.0f / (s.halfRate * 0.00048828125f) : 0.0f;
  return s;
}

double ParEQPointX(const ParEQCurveScale& s, double frequency) {
  const double fmin = s.minFrequency;
  // The inner max keeps the limits in order when halfRate lies below fmin; std::clamp must not get
  // crossed limits. At width 300 and rate 44100, 1000 Hz lands near x 131.
  const double f = std::clamp(frequency, fmin, std::max<double>(fmin, s.halfRate));
  return (std::log10(f * s.binsPerHertz + fmin) - std::log10(fmin)) * s.xScale + s.xOffset;
}

double ParEQFrequencyAtX(const ParEQCurveScale& s, double x) {
  const double fmin = s.minFrequency;
  // A field of width 0 or a rate of 0 leaves a zero scale, which the next line would divide by.
  if (s.xScale == 0.0f || s.binsPerHertz == 0.0f) return fmin;
  const double f = (std::pow(10.0, std::log10(fmin) + (x - s.xOffset) / s.xScale) - fmin) / s.binsPerHertz;
  return std::clamp(f, fmin, std::max<double>(fmin, s.halfRate));
}

double ParEQPointY(const ParEQCurveScale& s, double gain, double volume) { return (gain + volume) * s.yScale + s.yOffset; }

double ParEQGainAtY(const ParEQCurveScale& s, double y, double volume) { return (y - s.yOffset) / s.yScale - volume; }

int32_t ParEQPointValue(double quality) {
  // Written as a negation so that a NaN is caught too. Q 0.1 gives 0, Q 1 gives 1200 and Q 10
  // gives 2400.
  if (!(quality > 0.0)) return 0;
  return static_cast<int32_t>((std::log10(quality) + 1.0) * 1200.0);
}

double ParEQQualityOfValue(int32_t value, int32_t* writeBack) {
  const double q = std::pow(10.0, value * 0.0008333333333333334 - 1.0);
  const double clamped = std::clamp(q, 0.1, 10.0);
  // Value 2500 means a Q near 12.1, is clamped to 10 and writes back 2400. The tolerance keeps
  // mere rounding at the limits from counting as a clamp.
  if (writeBack != nullptr) *writeBack = std::fabs(clamped - q) >= 1e-6 ? ParEQPointValue(clamped) : value;
  return clamped;
}

int32_t ParEQBandParameter(int32_t kind, int32_t band) {
  switch (band) {
    case 0: return kind;
    case 1: return kind + 20;
    case 2: return kind + 30;
    case 3: return kind + 10;
    default: return kind;
  }
}

int32_t SpectralSimulationMixPercent(float mix) {
  const double m = mix;
  // Two slopes meet at 20: mix 0 gives 5 per cent, 20 gives 100, 30 gives 150 and 40 gives 200.
  const double share = m >= 20.0 ? (m - 20.0) * 0.05 + 1.0 : m * 0.0475 + 0.05;
  return static_cast<int32_t>(share * 100.0 + 0.5);
}
