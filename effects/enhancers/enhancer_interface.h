#pragma once
// The engine interface of the multiband stereo enhancer: a kind-6 engine
// and the enhancer's settings as three rows of values, one per band (row A
// the low band, B the middle, C the high band with the maximiser first),
// each holding the band's width, pan and gain and the common channel
// levels, inversions and routing.
//
// The block reads its input from the interface's ring, so that the output
// arrives at the latency the effect reports. With the band split two
// linear-phase crossovers and their complements cut the signal into three
// bands that sum back to the input delayed by the crossovers' delays; each
// band takes its own stereo settings, and solo plays one band alone.
// Without the split the whole signal takes the middle band's settings.
//
// Threads: settings, Configure and OnParameterChanged on the
// user-interface thread; ProcessBlock on the playback or offline thread,
// without allocation once Configure ran for the block.
#include <atomic>
#include <cstdint>
#include <vector>

#include "effects/dsp/delay_lines.h"
#include "effects/dsp/fir_filter.h"
#include "effects/compute/dynamics_block_kernel.h"
#include "effects/dynamics/engine_hooks.h"

struct EffectDialogContext;
struct StereoSettings;

struct EnhancerRows {
  float a[9] = {100, 100, 0, 0, 0, 0, 0, 0, 0};
  float b[8] = {100, 100, 0, 0, 0, 0, 0, 0};
  float c[10] = {0, 100, 100, 0, 0, 0, 0, 0, 0, 0};
};

// What the blocks read besides the rows.
struct EnhancerSwitches {
  bool split = true;        // "multichannel" above 0.5
  bool direction = true;    // "dirpan" above 0.5
  bool solo = false;        // "solo" above 0.5
  int32_t soloBand = 0;     // "solochannel"
  bool keepLevel = false;   // "oldvip" other than 0
};

// The three bands' magnitudes as the dialog's graph draws them, over the
// bins of a 2048-point transform (bin i is i x rate / 2048), a pass band of
// 1 at kFullScale; and where bass and mid, mid and high hand over, in
// thousandths of a hertz.
struct EnhancerBandResponse {
  static constexpr int32_t kBins = 1024;
  static constexpr float kFullScale = 920000.0f;
  float bass[kBins] = {}, mid[kBins] = {}, high[kBins] = {};
  int32_t splitActual1 = 0, splitActual2 = 0;
  int32_t sampleRate = 0;  // 0 until measured
};

class CAECMultibandEnhancerInterface : public CAECEngineInterface {
 public:
  explicit CAECMultibandEnhancerInterface(CAudioEffect* effect) : CAECEngineInterface(6, effect) {}

  // All enhancer values from the effect into the rows and switches.
  void LoadEnhancerSettings();
  // Ids 12 to 43 copy the one value into the rows as the table of the
  // effect's parameters gives (1); a negative id reloads all (0); other
  // ids, and no engine, 0.
  int OnParameterChanged(int32_t id);
  const EnhancerRows& Rows() const { return rows_; }
  // Band 1..3 as the stereo processing reads it.
  void BandSettings(int32_t band, StereoSettings* out) const;
  EnhancerSwitches Switches() const { return switches_; }
  // The crossovers' tap counts (0 without the split) and the frames by
  // which the split delays the signal.
  int32_t CrossoverTaps(int32_t which) const { return which == 0 ? taps_[0] : taps_[1]; }
  int32_t SplitDelay() const { return split_ ? (taps_[0] - 1) / 2 + (taps_[1] - 1) / 2 : 0; }
  // A real-time stream (stream kind bit 0x80) splits each block as it
  // comes, and the bands arrive SplitDelay() late; any other stream reads
  // its input ahead in portions and the bands line up with the input.
  bool RealTime() const;
  // The maximiser's side-signal compressor: ratio 1 + 0.04 E with E = (1 -
  // (B1 - 100) 0.01) C1 / 4, a third of that unless the split is on.
  AdvancedDynamicsSettings MaximiserSettings() const;
  // The enhancer's dialog, modally, kept by the engine once made: 1 after
  // OK, else 2 (also when the user interface gives no dialog). The dialog
  // serves the mixer's project and the request's context kind and index
  // (none: 0 and -1); the request gets the project back.
  int OpenDialog(EffectDialogContext* request);

  // --- The crossovers: user-interface thread, while the engine does not
  // process (Configure, or an effect that is not playing) ---

  // The two crossovers, the first at the lower of "freq1" and "freq2", the
  // second at "freq2", for "quality": tap counts written back as
  // "filterordnung1"/"filterordnung2". With keepTaps the taps in
  // "kof1"/"kof2" are loaded as they are; otherwise a crossover whose edges
  // or tap count changed is designed anew into its "kof" buffer (both are
  // when the last design had the split off or "kof1" holds nothing). The
  // split off designs nothing. No effect or a sample rate below 1: nothing
  // changes.
  void DesignEnhancerCrossover(int32_t sampleRate, bool keepTaps);
  // "kof1" and "kof2" with their tap counts into the two crossover filters
  // (two channels each), when a tap count is above 0. False when a filter
  // refused its taps or a buffer is missing.
  bool LoadEnhancerCrossoverTaps();
  // A fresh design (keepTaps false), then the delay lines and band buffers
  // it needs; the settings of this design are remembered for
  // EnhancerFiltersChanged.
  void PrepareEnhancerCrossover(int32_t sampleRate);
  // 1 when "filtertype" is not 2, or "freq1", "freq2", "quality", "scalex",
  // "scaley" or the split mode differ from the last design; else 0.
  [[nodiscard]] int EnhancerFiltersChanged() const;
  // A new design for the dialog: prepared at once while the effect does not
  // play, else asked of the settings thread, which stops the engine first.
  // False without an effect.
  bool RebuildEnhancerCrossover();
  // The bands that "freq1", "freq2" and "quality" give at sampleRate, from
  // crossovers designed as the split designs them (into the caller's
  // record, never the engine's taps, which another thread may be
  // replacing). False without an effect or a rate. Allocates.
  bool MeasureEnhancerBands(int32_t sampleRate, EnhancerBandResponse* out) const;

  // --- Audio thread: no allocation, no wait ---

  // One stereo block of `frames` interleaved frames into `data` (float
  // full scale 1.0 or 16-bit): input pulled in portions, split into three
  // bands, the middle band's side signal compressed, each band's stereo
  // image changed, and summed (or one band solo). Without the split, or
  // before the split's design, the whole signal takes the middle band's
  // settings. False when the input ran out of room.
  bool ProcessEnhancerBlock(void* data, bool asFloat, bool reset, int32_t frames, bool realTime);
  // 2 x frames interleaved input samples on the 16-bit scale (float
  // samples x 32768, 16-bit samples as they are). False when Configure made
  // no room for them.
  bool ReadEnhancerInput(float* destination, int32_t frames, bool asFloat);
  // 2 x frames floats to the block: x 1/32768 for float blocks, 16-bit
  // blocks truncated toward 0 and held to -32767..32767.
  static void WriteEnhancerOutput(const float* source, void* data, int32_t frames, bool asFloat);

 protected:
  void MakeEngineBuffers(int32_t) override;
  bool RunInPlace(void* data, bool asFloat, bool reset, int32_t frames) override;
  void RunBlock(bool, bool, int32_t) override {}
  int32_t LeadFrames() const override { return 0; }
  int32_t ProcessorDelay() const override { return RealTime() ? SplitDelay() : 0; }

 private:
  void SetRowValue(int32_t id, float value);
  // The lines and buffers of the split for the current tap counts.
  void MakeSplitBuffers();
  // One portion through the crossovers and complements into the band
  // lines; then `frames` of each band from the lines into bands_.
  void SplitPortion(const float* band, int32_t frames, bool reset, bool realTime);
  void ReadBands(int32_t frames, bool reset, bool realTime);
  void SetUpMaximiser();   // its buffers: while the engine does not process
  void PublishMaximiser();  // its settings: any time on the user-interface thread
  // The middle band's side signal through the compressor, in place.
  void Maximise(float* band, int32_t frames);
  // What the last design was made with.
  struct DesignedWith {
    float freq1 = -1, freq2 = -1, quality = -1, scalex = -1, scaley = -1;
    bool split = false;
    double pass[2] = {-1, -1}, stop[2] = {-1, -1};
    int32_t taps[2] = {0, 0};
  };
  DesignedWith designed_;
  EnhancerRows rows_;
  EnhancerSwitches switches_;
  std::vector<float> work_;  // one block, interleaved
  // The split: the crossovers, the complements' delays and, per channel,
  // the signals of one block; then the three bands interleaved.
  bool split_ = false;
  int32_t taps_[2] = {0, 0};
  CFIRFilter crossover_[2];
  // Delay lines, one ring per channel: 3 and 4 the complements' delays, 0
  // the low band (in real time its wait for the second crossover), 1 and 2
  // the middle and high bands of the offline portions.
  DelayLineBankSet lines_;
  std::vector<float> lineStore_[5][2];
  // Per channel: one portion's signals (at least a block), then a block of
  // each band read from the lines; one portion of input, interleaved.
  std::vector<float> channel_[2], low1_[2], high1_[2], low2_[2], high2_[2];
  std::vector<float> readBand_[3][2];
  std::vector<float> portion_;
  std::vector<float> bands_[3];
  AdvancedDynamicsProcessor maximiser_;
  std::vector<float> sideStereo_, side_;  // one block: the side in both channels, and alone
  std::vector<float> ring_, limiterRing_;
  DynamicsDelayRings rings_;
};
