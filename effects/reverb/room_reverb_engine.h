#pragma once
// The algorithmic reverb behind the reverb effect's room modes: eight rooms
// (two rooms, two halls, two plates, two springs) on interleaved stereo
// float audio, in blocks of 64 frames. Its 17 parameters (0..1) each have a
// target (what was set) and a current value that follows it once a block;
// the delay memory is made once for the longest room at the rate, so that
// neither a room, a parameter nor a block allocates.
//
// The engine has no lock: the reverb effect calls it from one thread at a
// time (its settings reach the audio thread by a handover).
#include <cstdint>
#include <memory>

#include "effects/reverb/reverb_biquad.h"
#include "effects/reverb/room_presets.h"

namespace rx::reverb {

// The reverb effect's settings, as it hands them over.
struct ReverbEffectParams {
  float firstReflectionMs;
  float reverbTimeMs;
  float dryWet;
  float cutoff;
  int32_t preset;  // the vintage mode, truncated: 1 is the first room
  float predelay;
  float earlyTailMix;
  float diffusion;
  float width;
  float damping;
  float fullDry;
};

struct ReverbDelayLine {
  int32_t size = 0;  // the buffer holds size + 1 values
  int32_t write = 0;
  int32_t read = 0;
  int32_t delay = 1;  // 1..size
  float g = 0.0f;
  float last = 0.0f;
  float* buffer = nullptr;
};

struct MultiTapLine {
  int32_t size = 0;
  int32_t write = 0;
  int32_t taps[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  float* buffer = nullptr;
};

struct ModulatedDelayLine {
  int32_t size = 0;
  int32_t write = 0;
  float target = 1.0f;  // samples
  float smoothed = 0.0f;
  float position = 0.0f;
  float previous = 0.0f;  // the interpolator's last output
  float* buffer = nullptr;
};

struct EngineProgram {
  float values[17];
  char name[24];
};

class RoomReverbEngine {
 public:
  static constexpr int kParameters = 17;
  static constexpr int kBlock = 64;
  enum Param {
    P_PREDELAY = 0,
    P_SIZE = 1,
    P_DECAY = 2,
    P_DIFFUSION = 3,
    P_BALANCE = 4,
    P_WIDTH = 5,
    P_DRY_WET = 6,
    P_FULL_DRY = 7,
    P_DAMPING = 9,
    P_HIGH_LOW = 10,
    P_MODULATION = 12,
    P_PRESET = 14,
  };

  // The engine as `Init` leaves it: "room A", not allocated, 44100 Hz.
  RoomReverbEngine();
  ~RoomReverbEngine();
  RoomReverbEngine(const RoomReverbEngine&) = delete;
  RoomReverbEngine& operator=(const RoomReverbEngine&) = delete;

  // --- Not on the audio thread (they may allocate) ---
  // Makes the lines at the rate when they are not made; false when memory
  // could not be had (the engine then stays unallocated and passes blocks).
  bool Allocate();
  void ReleaseLines();
  // The rate of the stream that starts: the lines follow it.
  void SetIntegerRate(int32_t rate) { integerRate_ = rate; }
  int32_t IntegerRate() const { return integerRate_; }
  // Takes the stored integer rate: new lines when it changed, the LFOs, every
  // current value at its target and the groups 0..9 again. False when the
  // lines could not be made.
  bool ChangeSampleRate();

  // --- The thread that processes, or any while not playing (no allocation) ---
  // Sends every setting that changed since the last call (all at the first).
  bool ApplyEffectParams(const ReverbEffectParams& p, int32_t sampleRate);
  // Rows, line contents and positions cleared as a fresh room has them;
  // the delays are kept.
  bool Reset();
  void SetParameter(int32_t index, float value);
  void LoadRoomPreset(int index);
  void SelectProgram(int index);
  void UpdateGroup(int group);
  void ClearState(bool full);

  // Audio thread. `bytes` / 8 interleaved stereo float frames in place when
  // the block is stereo float and the lines are made; otherwise the block
  // passes. False for a null block or 0 bytes.
  bool Process(float* frames, int32_t bytes, bool stereo, bool isFloat);

  // --- Inspection ---
  bool Allocated() const { return allocated_; }
  float Target(int index) const { return target_[index]; }
  float Current(int index) const { return current_[index]; }
  int PresetIndex() const { return presetIndex_; }
  const char* PresetName() const { return presetName_; }
  int32_t NetworkKind() const { return preset_.kind; }
  float SampleRate() const { return rate_; }
  float DecayGain() const { return decayGain_; }
  float Offset() const { return offset_; }
  const ReverbDelayLine& Predelay(int ch) const { return ch_[ch].predelay; }
  const MultiTapLine& Early(int ch) const { return ch_[ch].early; }
  const ReverbDelayLine& Diffusion(int ch, int i) const { return ch_[ch].diffusion[i]; }
  const ModulatedDelayLine& Modulated(int ch, int i) const { return ch_[ch].modulated[i]; }
  const ReverbDelayLine& Tail(int ch, int i) const { return ch_[ch].tail[i]; }
  int32_t TapSamples(int ch, int j) const { return tapSamples_[ch][j]; }
  const ReverbBiquad& InputHighCut(int ch) const { return ch_[ch].inputHighCut; }
  float LfoPhase(int i) const { return lfo_[i].phase; }
  float LfoIncrement(int i) const { return lfo_[i].increment; }

  // m metres at the rate, heard at 333 m/s, in single precision.
  static float MetresToSamples(float metres, float rate) { return metres * 0.003003003f * rate; }

 private:
  struct Channel {
    ReverbDelayLine predelay;
    MultiTapLine early;
    ReverbDelayLine diffusion[4];
    ModulatedDelayLine modulated[4];
    ReverbDelayLine tail[4];
    ReverbBiquad inputLowShelf, inputHighCut, tailHighShelf, springLowShelf, springHighShelf;
  };
  struct Lfo {
    float phase = 0.0f;
    float increment = 0.0f;
    bool up = true;
  };
  void InitProgram();
  void FillBlockRows();
  void UpdateLfoRates();
  void DesignFilters();
  float GroupRate();
  void ProcessBlock(float* frames, int32_t n, const float perCall[8]);
  void HallTail(int32_t n, float e);
  void PlateTail(int32_t n, float e);
  void SpringTail(int32_t n, float e);
  // The tail a stage at a time over the row, when no line of it reads
  // within the row (else the sample steps above).
  bool TailReadsBeforeRow(int32_t n) const;
  void TailRows(int32_t n, float e, bool plate);

  float target_[kParameters] = {};
  float current_[kParameters] = {};
  EngineProgram program_{};
  float offset_ = 0.0f;  // D: keeps denormals out, its sign alternates per block
  float rows_[12][kBlock] = {};
  Channel ch_[2];
  Lfo lfo_[2];
  float saturation_[2] = {1.0f, 1.0f};

  RoomPreset preset_{};
  float tapMetres_[2][8] = {};
  char presetName_[32] = {};
  int presetIndex_ = 0;

  float rate_ = 44100.0f;
  float previousRate_ = 44100.0f;
  float ratio_ = 1.0f;
  float decayGain_ = 0.0f;
  int32_t tapSamples_[2][8] = {};
  float scaledTaps_[2][8] = {};
  bool allocated_ = false;
  std::unique_ptr<float[]> memory_;  // every line's buffer, one block

  float lastApplied_[11];
  int32_t lastPreset_ = -1;
  int32_t integerRate_ = 44100;
};

}  // namespace rx::reverb
