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
#include "effectui/compute/advanced_dynamics_block.h"
#include "effects/dynamics/engine_interfaces.h"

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
  // OK, else 2 (also when the user interface gives no dialog).
  int OpenDialog(int32_t request);

 protected:
  void MakeEngineBuffers(int32_t) override;
  bool RunInPlace(void* data, bool asFloat, bool reset, int32_t frames) override;
  void RunBlock(bool, bool, int32_t) override {}
  int32_t LeadFrames() const override { return 0; }
  int32_t ProcessorDelay() const override { return RealTime() ? SplitDelay() : 0; }

 private:
  void SetRowValue(int32_t id, float value);
  void DesignSplit();
  // One portion through the crossovers and complements into the band
  // lines; then `frames` of each band from the lines into bands_.
  void SplitPortion(const float* band, int32_t frames, bool reset, bool realTime);
  void ReadBands(int32_t frames, bool reset, bool realTime);
  void SetUpMaximiser();   // its buffers: while the engine does not process
  void PublishMaximiser();  // its settings: any time on the user-interface thread
  // The middle band's side signal through the compressor, in place.
  void Maximise(float* band, int32_t frames);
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
  std::vector<float> mid_, side_;  // one block, the side on the 16-bit scale
  std::vector<float> ring_, limiterRing_;
  DynamicsDelayRings rings_;
};
