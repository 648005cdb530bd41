#pragma once
// Small effects for the tests of the framework.
#include <memory>

#include "effects/framework/audio_effect.h"
#include "effects/framework/effect_factory.h"
#include "engine/core/pools.h"

// Record pools, made and active for the guard's life and released after it.
// As a fixture's first member it outlives every member holding their records.
class ActiveRecordPools {
 public:
  // A set made inside another (a fresh render beside a running one) gives
  // the outer set back when it goes, so the outer effects still return
  // their records to the pools they took them from.
  ActiveRecordPools() : outer_(rx::ActivePools()), pools_(std::make_unique<rx::RecordPools>()) {
    rx::InitRecordPools(pools_.get());
    rx::SetActivePools(pools_.get());
  }
  ~ActiveRecordPools() {
    rx::SetActivePools(outer_);
    rx::ReleaseRecordPools(pools_.get());
  }
  ActiveRecordPools(const ActiveRecordPools&) = delete;
  ActiveRecordPools& operator=(const ActiveRecordPools&) = delete;

 private:
  rx::RecordPools* outer_;
  std::unique_ptr<rx::RecordPools> pools_;
};

class CountingEffect : public CAudioEffect {
 public:
  explicit CountingEffect(uint32_t switchWord = 0, uint32_t caps = 0x3, const TAFXStreamInfo* s = nullptr)
      : CAudioEffect(switchWord, caps, s) {
    SetEffectIdField(24);
    AddParameter(0, "gain", 0.0f, 10.0f, 1.0f, 0);
    AddParameter(1, "frequency", 20.0f, 20000.0f, 1000.0f, 0);
    AddParameter(2, "meter", -1.0f, 10.0f, -1.0f, 0x1);
    const float none[] = {1.0f, 1000.0f};
    const float loud[] = {5.0f, 100.0f};
    const float bright[] = {2.0f, 8000.0f};
    AddPresetValues("none", none, 2);
    AddPresetValues("loud", loud, 2);
    AddPresetValues("bright", bright, 2);
  }
  int OnParametersChanged(int32_t id) override {
    ++changes;
    lastChanged = id;
    return 1;
  }
  int OnBeforeParameterChange(int32_t, float) override {
    ++beforeChanges;
    return 0;
  }
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet*) override {
    auto* s = reinterpret_cast<int16_t*>(buffer);
    for (int32_t i = 0; i < bytes / 2; ++i) s[i] = static_cast<int16_t>(s[i] / 2);
    ++blocks;
    return 0;
  }
  int OnLocalPlayStart() override {
    ++engineStarts;
    return 0;
  }
  int OnLocalPlayStop() override {
    ++engineStops;
    return 0;
  }
  void SetId(AudioEffectId id) { SetEffectIdField(id); }

  int changes = 0;
  int beforeChanges = 0;
  int32_t lastChanged = 0;
  int blocks = 0;
  int engineStarts = 0;
  int engineStops = 0;
};

// A constructor for the factory: a CountingEffect that carries the id it
// was made for, standing in for the effect of that id.
inline CAudioEffect* MakeCountingEffectAs(AudioEffectId id, const TAFXStreamInfo* stream) {
  auto* e = new CountingEffect(0, 0x3, stream);
  e->SetId(id);
  return e;
}

// Keeps the factory's bindings of every id as they were when it was made and
// puts them back when it goes, so a test may bind what it needs.
class FactoryBindingsGuard {
 public:
  FactoryBindingsGuard() {
    for (AudioEffectId id = 0; id < kIds; ++id) saved_[id] = FindAudioEffectConstructor(id);
  }
  ~FactoryBindingsGuard() {
    for (AudioEffectId id = 0; id < kIds; ++id)
      if (FindAudioEffectConstructor(id) != saved_[id]) RegisterAudioEffectConstructor(id, saved_[id]);
  }
  FactoryBindingsGuard(const FactoryBindingsGuard&) = delete;
  FactoryBindingsGuard& operator=(const FactoryBindingsGuard&) = delete;

 private:
  static constexpr AudioEffectId kIds = 1024;
  AudioEffectConstructor saved_[kIds] = {};
};

// A stream description of the given kind for tests (playback context).
inline TAFXStreamInfo TestStream(uint32_t kind = 0x40, int32_t blockBytes = -1) {
  TAFXStreamInfo s;
  s.flags = kind;
  s.blockLength = blockBytes;
  s.contextKind = 3;
  return s;
}

// Sets both formats and starts global and local play.
inline int StartTestPlay(CAudioEffect& e, int format = 6, uint32_t kind = 0x40) {
  e.SetProperty(4, format);
  e.SetProperty(5, format);
  const TAFXStreamInfo s = TestStream(kind);
  const int r = e.GlobalPlayStart(&s);
  return r < 0 ? r : e.LocalPlayStart(0);
}

#include <cmath>
#include <cstring>
#include <vector>

#include "effects/framework/fill_context.h"

// Multiplies every sample by its gain, in float or 16 bit as it is fed.
class GainEffect : public CAudioEffect {
 public:
  explicit GainEffect(float gain = 1.0f, const TAFXStreamInfo* s = nullptr) : CAudioEffect(0, 0x3, s), gain_(gain) {
    SetEffectIdField(81);
  }
  ~GainEffect() override { ++destroyed; }
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet*) override {
    if (GetProcessingFormat() & 1) {
      auto* f = reinterpret_cast<float*>(buffer);
      for (int32_t i = 0; i < bytes / 4; ++i) f[i] *= gain_;
    } else {
      auto* s = reinterpret_cast<int16_t*>(buffer);
      for (int32_t i = 0; i < bytes / 2; ++i) s[i] = static_cast<int16_t>(std::lround(s[i] * gain_));
    }
    return 0;
  }
  int OnLocalPlayStart() override { return startResult; }
  int GetLatency(void*) override { return latencyFrames; }

  float gain_;
  int startResult = 0;
  int32_t latencyFrames = 0;
  static inline int destroyed = 0;
};

// Gives a fill source (the CRTP `T`) a descriptor whose data is a pointer
// to the source, which its Fill reads back as `*static_cast<T**>(data)`.
template <class T>
struct SelfDescribedSource {
  TAFXSourceDesc Desc() {
    self_ = static_cast<T*>(this);
    TAFXSourceDesc d;
    d.data = &self_;
    d.dataLength = sizeof self_;
    return d;
  }

 private:
  T* self_ = nullptr;
};

// A fill source over a byte vector, read from its start on.
struct TestSource : SelfDescribedSource<TestSource> {
  std::vector<uint8_t> bytes;
  size_t position = 0;
  int reads = 0;

  static int Fill(TAFXFillContext* c) {
    auto* self = *static_cast<TestSource**>(c->source->data);
    ++self->reads;
    const auto n = static_cast<size_t>(c->destinationLength);
    for (size_t i = 0; i < n; ++i)
      c->destination[i] = self->position + i < self->bytes.size() ? self->bytes[self->position + i] : 0;
    self->position += n;
    return 1;
  }
  template <class T>
  void Set(const std::vector<T>& values) {
    bytes.resize(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    position = 0;
  }
};
