#pragma once
// What the effect rack shows, for the engines' display and meter feeds. The
// rack sets the marks on the user-interface thread; the engines read them
// on the audio thread, so they are plain atomics rather than the rack's
// lock.
#include <cstdint>

enum RackDisplayKind : int32_t { kRackBrillianceDisplay = 0, kRackDenoiserDisplay, kRackSpectrumDisplay };

void SetRackDisplayShown(RackDisplayKind kind, bool shown);
bool IsRackBrillianceDisplayShown();
bool IsRackDenoiserDisplayShown();
bool IsRackSpectrumDisplayShown();
bool IsAnyRackDisplayShown();

// A meter of the rack that an engine posts spectrum peaks to. Called on the
// audio thread: must neither block nor allocate.
class RackMeterTarget {
 public:
  virtual ~RackMeterTarget() = default;
  virtual void PostMeterValue(float value, uint32_t flags) = 0;
};

// Meter flags of the spectrum feeds: the output meter, and the second
// meter that also shows the output while the FFT filter is off.
inline constexpr uint32_t kSpectrumOutputMeter = 0x50;
inline constexpr uint32_t kSpectrumSecondMeter = 0x30;
// The feeds reach the displays once in so many blocks.
inline constexpr int32_t kRackDisplayEveryBlocks = 4;
// A spectrum's peak magnitude on the meters' scale.
inline constexpr float kSpectrumMeterScale = 517.7551f;

// ---- The denoiser module's spectrogram ----

inline constexpr int32_t kColourMapEntries = 256;
// The grey ramp a colour map starts as: entry i is RGB(i, i, i).
void FillGreyColourMap(uint32_t colours[kColourMapEntries]);
// Reads a colour map text file: line i is entry i as three decimal numbers
// red, green, blue (0x00BBGGRR in the table). The file is outside bytes:
// each number is clamped to 0..255, only the first 256 lines count, and an
// entry whose line is missing or does not hold three numbers keeps its grey.
// False (the table all grey) when the file cannot be opened.
bool ReadColourMapFile(const char* path, uint32_t colours[kColourMapEntries]);
// The map `name` of the preset folder ("<name>.pal"), grey when missing.
void LoadColourMap(const char* name, uint32_t colours[kColourMapEntries]);

// A 24-bit picture of the caller: rows bottom-up (row 0 is the bottom
// line), `stride` bytes each, a pixel a blue, a green and a red byte.
struct SpectrogramPicture {
  uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
};
// Bins averaged on either side of a row's centre bin: ceil(bins / rows / 2).
int32_t SpectrogramHalfWidth(int32_t bins, int32_t rows);
// Adds one column of the denoiser's work: `pairs` holds two levels for each
// of fftSize / 2 bins. The first column (write column -1) clears the
// picture; once the picture is full every column scrolls it one pixel to
// the left and lands in the rightmost column. False, with picture and
// column untouched, when the sizes do not fit: no picture, an FFT size
// below 4, or fewer than two values per bin.
bool AddSpectrogramColumn(const SpectrogramPicture& picture, int32_t* writeColumn, const float* pairs,
                          int32_t values, int32_t fftSize, const uint32_t colours[kColourMapEntries]);

// ---- The parametric EQ module's band curve ----

// How band values become points of the curve field and back: x is
// logarithmic in the FFT-bin number f * 2048 / fN shifted by fmin, y is
// linear in gain plus volume over 0..400.
struct ParEQCurveScale {
  int16_t xOffset = 0;
  int16_t width = 0;
  float minFrequency = 10.0f;
  float halfRate = 0.0f;
  float lowestGain = -20.0f;
  float highestGain = 20.0f;
  float xScale = 0.0f;
  float binsPerHertz = 0.0f;
  float yScale = 10.0f;
  float yOffset = 200.0f;
};
// The scale of a field `width` pixels wide at the effect's sample rate.
ParEQCurveScale MakeParEQCurveScale(int32_t width, int32_t sampleRate);
// Frequencies are clamped to [fmin, fN] both ways.
double ParEQPointX(const ParEQCurveScale& scale, double frequency);
double ParEQFrequencyAtX(const ParEQCurveScale& scale, double x);
double ParEQPointY(const ParEQCurveScale& scale, double gain, double volume);
double ParEQGainAtY(const ParEQCurveScale& scale, double y, double volume);
// A point's value stands for the band's Q: (log10 Q + 1) * 1200 truncated.
int32_t ParEQPointValue(double quality);
// The Q of a point value, clamped to 0.1..10. `writeBack` receives the
// value the point must show: q(Q) when the clamp moved the Q, else `value`.
double ParEQQualityOfValue(int32_t value, int32_t* writeBack);
// The parameter of kind 10 (gain), 11 (frequency) or 12 (Q) of band 0..3
// (Low, Mid1, Mid2, High: the groups 10, 30, 40, 20); `kind` for others.
int32_t ParEQBandParameter(int32_t kind, int32_t band);

// ---- The spectral simulation module ----

// The mix parameter (0..40, 20 the unchanged level) in per cent, rounded.
int32_t SpectralSimulationMixPercent(float mix);
