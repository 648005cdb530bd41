#pragma once
// The base of the engine interfaces: the object an engine effect owns that
// creates and owns its CDSPEngine, serves the engine's reads of the effect
// and turns the effect's blocks into engine calls. The kinds differ in how
// they set their engine up and run a block; what every kind does the same
// (making the engine, the effect's stream format and rate, the parameter
// reads, the effect's own creation of its interface) lives here once.
//
// Threads: construction and destruction on the user-interface thread while
// the engine does not process; the parameter reads on any thread.
#include <cstdint>
#include <new>
#include <utility>

#include "effects/dsp/dsp_engine.h"

class CAudioEffect;

class CAECInterface : public EngineEffectLink {
 public:
  // Engine of `kind`, one channel, block length 2048; the engine serves this
  // interface. A failed engine allocation leaves Valid() false.
  CAECInterface(int32_t kind, CAudioEffect* effect);
  ~CAECInterface() override;
  CAECInterface(const CAECInterface&) = delete;
  CAECInterface& operator=(const CAECInterface&) = delete;

  CDSPEngine* Engine() { return engine_; }
  CAudioEffect* Effect() { return effect_; }
  bool Valid() const { return engine_ != nullptr; }

  // User-interface thread. An effect's interface is made once: 0 when it
  // exists or was made, -4 when it or its engine could not be allocated
  // (then *slot stays null).
  template <class T, class... Args>
  [[nodiscard]] static int Create(T** slot, Args&&... args) {
    if (*slot != nullptr) return 0;
    T* made = new (std::nothrow) T(std::forward<Args>(args)...);
    if (made == nullptr || !made->Valid()) {
      delete made;
      return -4;
    }
    *slot = made;
    return 0;
  }

  // The effect's stream format (property 11): channels 1 or 2 and whether
  // its samples are float. False while the effect has no format.
  static bool StreamFormat(CAudioEffect* effect, int32_t* channels, bool* asFloat);
  // The effect's sample rate, 44100 when it reports none.
  static int32_t StreamRate(CAudioEffect* effect);
  // The longest block the effect will hand over: its stream's block length
  // (property 17), at least 8192 frames.
  static int32_t LongestBlock(CAudioEffect* effect);
  // Whole frames in `bytes` of interleaved samples.
  static int32_t FramesOf(int32_t bytes, int32_t channels, bool asFloat) {
    const int32_t frame = (channels > 1 ? 2 : 1) * (asFloat ? 4 : 2);
    return bytes > 0 ? bytes / frame : 0;
  }

  // EngineEffectLink: the engine reads and writes the bound effect's
  // parameters by id; without an effect, reads answer 0.
  float GetEngineParameter(int32_t id) override;
  void SetEngineParameter(int32_t id, float value) override;
  int32_t GetSampleRate() override;
  bool IsEffectBypassed() override;

 protected:
  CDSPEngine* engine_ = nullptr;
  CAudioEffect* effect_ = nullptr;
};
