#pragma once
// The stereo enhancer (id 171) widens or narrows the stereo image, sets the
// level and phase of each channel and copies or swaps channels; the karaoke
// effect (172) is the same set up to take the centre out. Both keep the
// last output for a goniometer and meter their output peaks.
//
// Threads: parameters, presets, graph handles and drawing on the
// user-interface thread; ProcessBlock on the playback thread, which writes
// the meters and takes the working values without waiting.
#include <cstdint>

#include "effects/framework/audio_effect.h"
#include "effects/framework/design_handover.h"

// The working values the parameters give.
struct StereoEnhancerValues {
  float width = 0.0f;      // w: -1 mono, 0 neutral, 1 sides only
  float leftGain = 1.0f;   // linear, negative when inverted
  float rightGain = 1.0f;
  int32_t copyMode = 0;    // 1 left to right, 2 right to left, 3 swap
};

// One block of interleaved stereo frames in place (16-bit: products
// truncated, results limited to -32735..32735).
void EnhanceStereo16(int16_t* frames, int32_t count, const StereoEnhancerValues& v);
void EnhanceStereoFloat(float* frames, int32_t count, const StereoEnhancerValues& v);
// The meter level of a channel peak in 16-bit units: 20 log10((peak + 1) /
// 32768).
float StereoMeterDb(float peak16);
// A float peak as 16-bit units: 32763 for a peak just around full scale,
// else peak x 32767 truncated.
float FloatPeakTo16(float peak);
// The meter levels of the two channels of interleaved stereo frames.
void StereoPeakMeters(const uint8_t* frames, int32_t count, bool isFloat, float db[2]);

class CEnhancer : public CAudioEffect {
 public:
  explicit CEnhancer(const TAFXStreamInfo* stream = nullptr);
  AudioEffectId GetEffectId(int = 0) override { return 171; }
  const char* GetEffectName() override { return "Stereo Enhancer"; }
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  int RequestGraphicData(void* context) override;
  // -3 without device context, area or data, else -2 after drawing.
  int DrawGraphic(int key, void* deviceContext, const void* rect, const void* data, uint32_t size) override;
  bool IsActive() override;
  bool HasAudibleSetting(int flag) override;
  // Point 0 drives "enhance"; point 1 the louder channel level over -12..6
  // dB, the other following by the same step. Positions 0..240.
  const int32_t* SetGraphPoint(int index, float position) override;
  float GetGraphPoint(int index) override;
  int ProcessBlock(uint8_t* block, int32_t bytes, EffectWorkBufferSet* buffers) override;
  int OnParametersChanged(int32_t id) override;

  // Not on the audio thread: the values the parameters give.
  StereoEnhancerValues Values();
  // Tests: the lock a change of the values holds.
  std::mutex& DesignLock() { return values_.DesignLock(); }
  static constexpr uint32_t kGraphBytes = 2048;  // 512 stereo frames of 16-bit output

 private:
  // Audio thread: the block's output, as 16-bit frames, into the dialog's
  // graph when one is open.
  void WriteGraph(const uint8_t* block, int32_t frames, bool isFloat);

  DesignHandover<StereoEnhancerValues> values_;
  uint32_t colour_ = 0x000A0AFF;  // red 255, green 10, blue 10
  int32_t changed_[3] = {-1, -1, -1};
};

class CKaraoke : public CEnhancer {
 public:
  explicit CKaraoke(const TAFXStreamInfo* stream = nullptr);
  AudioEffectId GetEffectId(int = 0) override { return 172; }
  const char* GetEffectName() override { return "Karaoke"; }
};
