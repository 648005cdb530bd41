#pragma once
// The engine interface of the multiband stereo enhancer: a kind-6 engine
// and the enhancer's settings as three rows of values, one per band (row A
// the low band, B the middle, C the high band with the maximiser first),
// each holding the band's width, pan and gain and the common channel
// levels, inversions and routing.
//
// The block reads its input from the interface's ring, so that the output
// arrives at the latency the effect reports. Until the band split is
// designed the whole signal takes the middle band's stereo settings (the
// state a split change is in until its crossovers are redone).
//
// Threads: settings, Configure and OnParameterChanged on the
// user-interface thread; ProcessBlock on the playback or offline thread,
// without allocation once Configure ran for the block.
#include <atomic>
#include <cstdint>
#include <vector>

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

 protected:
  void MakeEngineBuffers(int32_t) override;
  bool RunInPlace(void* data, bool asFloat, bool reset, int32_t frames) override;
  void RunBlock(bool, bool, int32_t) override {}
  int32_t LeadFrames() const override { return 0; }

 private:
  void SetRowValue(int32_t id, float value);
  EnhancerRows rows_;
  EnhancerSwitches switches_;
  std::vector<float> work_;  // one block, interleaved
};
