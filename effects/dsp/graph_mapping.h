#pragma once
// The records the engine's spectrum, filter and noise-print graphs are
// painted from, and the mapping from FFT bins, levels and filter gains to
// device pixels (y grows downwards). Every dialog that owns an engine
// paints the same kind of graph from these; the painter itself lives with
// the user interface, which is why nothing here draws.
//
// Threads: the user-interface thread only (the dialogs and their paints).
// Nothing here allocates after construction.
#include <cstdint>
#include <vector>

class CDSPParamBridge;

struct GraphRect {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
};

// A rectangle as windows hand it over (32-bit edges).
struct GraphRect32 {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The settings of one view, named after the keys the dialogs store them
// under.
struct SpectrumViewSettings {
  int32_t Resolution = 2048;
  int16_t Drawmode = 1;         // 1 lines, else bars
  int16_t Freq_lin_vs_log = 1;  // 1 linear, 2 logarithmic
  int16_t dB_lin_vs_log = 2;    // 1 amplitude, 2 dB
  float Scrollx = 0.0f;         // 0 .. 1000
  float Zoomy_Filter = 500.0f;  // 0 .. 1000
  int16_t Zoomx = 0;            // 0 .. 1000
  int16_t Zoomy = 490;
  int16_t Notes_vs_kHz = 1;  // 1 Hz, 2 note names
  int16_t Edit_Mode = 1;
  int16_t Max_Range = 12, Min_Range = -12;  // gain axis, dB
  int16_t Gitter = 2;                       // 2: grid lines
  int16_t Number_Figures = 3;
  int16_t Mode = 1;  // 1 static, 2 start, 3 end
  // The analysis graph's range (1 whole, 2 low, 3 high; set at every paint
  // of that graph) and kind (0 spectrum on a level axis, 1 filter response
  // on a gain axis).
  int32_t rangePreset = 1;
  int32_t graphKind = 0;
  // The denoiser's analysis: how precisely its noise print is estimated,
  // and the display's threshold, channels and morphing.
  int16_t Filter_Precision = 3;
  int16_t Analyse_Accuracy = 1;
  int16_t Analyse_Precision = 0;
  int16_t Threshold = -120;
  int16_t Channels = 3;
  int16_t Morph_Mode = 2;
  int16_t Anal_Frames = 1;
  float Scrolly = 50.0f;
  // The FFT filter's output volume in dB, contained in its filter curves.
  float Vol = 0.0f;
};

// The curves of the FFT filter: one float per bin, indices 0 .. N/2.
struct SpectrumInfo {
  float unused = 0.0f;
  float levelScale = 1.0f;
  int32_t fftSize = 2048;
  int32_t analysisFftSize = 2048;  // the N the analysis curves were made at
  int16_t stageSwitches[4] = {1, 0, 1, 1};
  int16_t resolutionIndex = 3;     // N = 256 << index
  float appliedVolumeGain = 1.0f;  // "Volold": the gain of Vol inside the filter curves
  int32_t bufferBytes = 0;
  const float* outStatic = nullptr;
  const float* inStart = nullptr;
  const float* filterStart = nullptr;
  const float* outStart = nullptr;
  const float* inEnd = nullptr;
  const float* filterEnd = nullptr;
  const float* outEnd = nullptr;
  // 1 once the engine made the arrays above: nothing is painted before.
  int16_t buffersReady = 0;
  // 1 once the whole material was analysed for the denoiser (0 after a
  // preparation).
  int32_t wholeMaterialAnalysed = 0;
  // The denoiser's noise curve: the strength times the analysis spectrum,
  // smoothed; N floats once an analysis ran, empty before.
  std::vector<float> noiseCurve;
};

struct GraphMapping {
  float visibleBinSpan = 0.0f;
  float pxPerBin = 0.0f;
  float start = 0.0f;
  float maxStartLinear = 0.0f;
  float zoomPercent = 0.0f;
  float levelZoom = 1.0f;
  float scrollValue = 0.0f;
  int32_t sampleRate = 44100;
  float firstBin = 0.0f, lastBin = 0.0f;
  float visibleOctaves = 0.0f, octaves = 0.0f, ratio = 1.0f, maxStartLog = 0.0f;
  float posFirst = 0.0f, posLast = 0.0f, posOne = 0.0f;
  float plotWidth = 0.0f;
  float logStretch = 1.0f;
  float levelScalePx = 0.0f, levelBase = 0.0f, levelOffset = 0.0f;
  int16_t tickCount = 0;
  float gainPixelsPerDb = 0.0f, zeroGainY = 0.0f;
  float anchorBin = 0.0f;
  int32_t zoomLevel = 0;
  int32_t savedZoomLevel = 0;
  int32_t zoomToggled = 0;
  float oneWidthBack = 0.0f;
  float history[1000] = {};
  // Whether the last computation had a plot to map onto (a rectangle with
  // width and height, a frequency range); a painter skips a pass without.
  bool valid = false;
  bool logarithmic = false;
};

// A bar of the level meter beside a graph: its place (the bar's left and
// bottom), level in dB and the two values its painter scales by.
struct GraphMeterBar {
  int16_t x = 0, y = 0;
  float level = -100.0f, scale = 10.0f, span = 200.0f;
};

struct GraphLayout {
  GraphRect workingRect, homeRect;
  // Input and output bars, placed where the dialog has its meter.
  GraphMeterBar meterBars[2];
  // Plot background; filter curve and gain text of set 1; In and Out of set
  // 1; the three curves of sets 2 and 3; grid; in-plot label text.
  uint32_t colours[11] = {};
  int32_t hzTicks = 6, noteTicks = 12, levelDivisions = 6, gainDivisions = 5;
  uint8_t noLabels = 0, noTopMargin = 0, noBottomMargin = 0, noLeftMargin = 0, noRightMargin = 0, labelsInside = 0;
};

enum GraphColour : int32_t {
  kGraphBackground = 0,
  kGraphFilter1,
  kGraphIn1,
  kGraphOut1,
  kGraphFilter2,
  kGraphIn2,
  kGraphOut2,
  kGraphFilter3,
  kGraphIn3,
  kGraphOut3,
  kGraphGrid,
};

// The graph records of one engine: the FFT-filter and denoiser views, the
// curves, the mapping and the layout.
class SpectrumGraph {
 public:
  SpectrumViewSettings filterView;
  SpectrumViewSettings denoiserView;
  SpectrumInfo info;
  GraphMapping mapping;
  GraphLayout layout;
  // The level range of the display ("SpektrMin", "SpektrMax"); read from
  // the bridge at every mapping when one is set.
  float spektrMin = 1e-6f, spektrMax = 1.0f;
  // 1 once the user chose note labels for the frequency axis (0 after Hz):
  // a logarithmic axis brings them back, whichever window set it.
  int16_t notePreference = 0;
  void SetBridge(CDSPParamBridge* bridge) { bridge_ = bridge; }

  // The frequency and level mapping of the FFT-filter view: with null into
  // the engine's own mapping from the working rectangle, else into the
  // given record from the home rectangle.
  void ComputeGraphMapping(GraphMapping* record);
  // After a change of Zoomx: Scrollx such that anchorBin is the first bin.
  void KeepGraphAnchor();
  // Zoomx from zoomLevel (0 .. 1000; 2^level on a logarithmic axis).
  void ApplyZoomLevel();
  // y of a level value (the engine's own mapping and working rectangle);
  // with clamp limited to the plot.
  float LevelToY(float level, bool clamp) const;
  // zeroGainY and gainPixelsPerDb; record and rectangle as for the mapping.
  void ComputeGainAxis(GraphMapping* record);

  // x of a bin and the bin at x (the engine's own mapping and working
  // rectangle).
  float BinToX(float bin) const { return BinToX(mapping, layout.workingRect, bin); }
  float BinAtOffset(float x) const { return BinAtOffset(mapping, layout.workingRect, x); }
  static float BinToX(const GraphMapping& m, const GraphRect& r, float bin);
  // The bin at pixel offset x from the left edge.
  static float BinAtOffset(const GraphMapping& m, const GraphRect& r, float x);
  float GainToY(float db) const { return mapping.zeroGainY - mapping.gainPixelsPerDb * db; }
  // The level (dB, the axis labels' scale: 0 dB full scale is 120) at y.
  float LevelDbAtY(float y) const;

  // The denoiser view's mapping into the engine's own mapping and working
  // rectangle: always the whole frequency range of its Resolution (Zoomx and
  // Scrollx change nothing; a Zoomx of 0 is written back as 2), levels from
  // the denoiser's "SpektrMin" and "SpektrMax".
  void ComputeDenoiserMapping();
  // y of a level on the denoiser graph, always within the plot: a dB axis
  // takes a value <= 0 as 1, an axis that is neither dB nor linear gives
  // the value itself.
  float DenoiserLevelToY(float value) const;
  // The denoiser's level range the last mapping read.
  float denoiserMin = 1e-6f, denoiserMax = 1.0f;

 private:
  CDSPParamBridge* bridge_ = nullptr;
  void ReadRange();
};

// The note name of a semitone number counted from 880 Hz (0 = "A5"):
// -69 .. 72 a letter, the octave and "#" for black keys ("C0", "C0#",
// "A11"); -87 .. -70 two spaces; any other number an empty name. `out`
// holds at least 8 characters.
void NoteName(int32_t semitone, char* out);
// The text of a frequency label: "0" at exactly 0, one decimal below
// 1000 Hz ("%#.1f"), else the whole hertz.
void FormatHzLabel(double hz, char* out, int32_t size);
// A level axis label: one decimal above -100 dB, else whole dB.
void FormatLevelLabel(float db, char* out, int32_t size);
// A gain axis label: one decimal between -10 and 10 dB, else whole dB.
void FormatGainLabel(float db, char* out, int32_t size);
// A kHz label of the analysis graph: "0" at 0, two decimals of the kHz
// below 1000 Hz (999 Hz "1.00"), else one ("12.5").
void FormatKHzLabel(double hz, char* out, int32_t size);
// The analysis graph's level label at y: the level of LevelDbAtY, on a dB
// axis at least 1.0001 above the -120 of silence, never below -120.
float AnalysisLevelDb(const SpectrumGraph& graph, float y);
// Its text: one decimal above -10 dB ("%#.1f"), else whole dB.
void FormatAnalysisLevelLabel(float db, char* out, int32_t size);
