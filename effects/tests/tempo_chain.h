#pragma once
// An object's chain holding one tempo/pitch effect, played as the mix plays
// an object: the tests hear the effect through the path the program uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "platform/testing/realtime_scope.h"
#include "test_effects.h"

namespace tempo_chain {

// The effect's settings for one pass.
struct PassSettings {
  float algorithm = 2;  // 2 code 4, 4 code 16, 7 code 128, 8 code 2048, 1 code 8
  float tempo = 0.8f;
  float pitch = 2.0f;
  float quality = 0;  // 24: the polyphase output stage
  float harmonizer = 0;  // the monophone voice's harmonizer (1..6: three voices)
  float smooth = 3;      // the frame quality of marker stretching
};

// An object's chain holding one tempo/pitch effect, played pass by pass as
// the mix plays a looped object: the pass's blocks from the object's start,
// then the local stop at its end.
class LoopedChain {
 public:
  LoopedChain(int format, const std::vector<float>& signal) : format_(format) {
    if (format == 6) {
      std::vector<int16_t> shorts(signal.size());
      for (size_t i = 0; i < signal.size(); ++i) shorts[i] = static_cast<int16_t>(std::lrint(signal[i] * 20000.0f));
      source_.Set(shorts);
    } else {
      source_.Set(signal);
    }
    chain_ = CreateAudioEffectChain(nullptr);
    effect_ = new CTempoPitchEff();
    chain_->AppendEffect(effect_);
    chain_->SetOn(true);
    chain_->SetProperty(4, format);
    chain_->SetProperty(5, format);
  }
  ~LoopedChain() {
    if (started_) {
      chain_->LocalPlayStop();
      chain_->GlobalPlayStop();
    }
    chain_->Release();
  }
  LoopedChain(const LoopedChain&) = delete;
  LoopedChain& operator=(const LoopedChain&) = delete;

  void Set(const PassSettings& s) {
    effect_->SetParameterValueById(kTempoPitchModeParameter, s.algorithm);
    effect_->SetParameterValueById(kTempoFactorParameter, s.tempo);
    effect_->SetParameterValueById(kPitchFactorParameter, s.pitch);
    effect_->SetParameterValueById(kQualityParameter, s.quality);
    effect_->SetParameterValueById(kHarmonizerVoicesParameter, s.harmonizer);
    effect_->SetParameterValueById(kSmoothParameter, s.smooth);
  }
  // An object's stream (4) in play, or an offline render (0).
  bool GlobalStart(int32_t contextKind = 4, int32_t sampleRate = 44100) {
    TAFXStreamInfo info = TestStream(0x10);
    info.contextKind = contextKind;
    info.sampleRate = sampleRate;
    started_ = chain_->GlobalPlayStart(&info) == 0;
    return started_;
  }
  void GlobalStop() {
    chain_->LocalPlayStop();
    chain_->GlobalPlayStop();
    started_ = false;
  }
  // `frames` frames of one pass in blocks of `block` (the last one cut to
  // the pass), from the object's start; the local stop ends the pass
  // unless `stop` is false.
  // beforeBlock, when given, runs before each block (a settings change
  // during play) and answers whether the block counts: *violations sums the
  // allocations, lock waits and mutex locks of the blocks that count.
  std::vector<uint8_t> Pass(int32_t frames, int32_t block, bool stop = true,
                            const std::function<bool(int32_t at)>& beforeBlock = {}, uint64_t* violations = nullptr) {
    const int frameBytes = format_ == 6 ? 4 : 8;
    TAFXSourceDesc desc = source_.Desc();
    desc.kind = 4;
    source_.position = 0;
    std::vector<uint8_t> out(static_cast<size_t>(frames) * frameBytes);
    for (int32_t done = 0; done < frames; done += block) {
      const int32_t n = std::min(block, frames - done);
      const bool counted = beforeBlock && beforeBlock(done);
      std::optional<rx::testing::RealtimeScope> rt;
      if (counted) rt.emplace();
      EXPECT_GE(chain_->ProcessFromSource(out.data() + static_cast<size_t>(done) * frameBytes, n * frameBytes, &desc,
                                          done, format_, format_, &TestSource::Fill),
                0);
      if (counted && violations) *violations += rt->Violations() + rt->MutexLocks();
    }
    if (stop) {
      EXPECT_EQ(chain_->LocalPlayStop(), 0);
    }
    return out;
  }
  CTempoPitchEff* effect() { return effect_; }

 private:
  int format_;
  TestSource source_;
  CAudioEffChain* chain_ = nullptr;
  CTempoPitchEff* effect_ = nullptr;
  bool started_ = false;
};

// One pass of `frames` float stereo frames of the effect with settings s
// over signal, in blocks of the play buffer, as a looped object plays it.
// `block` frames a pass (0: the play buffer's).
inline std::vector<float> PlayFloatPass(const PassSettings& s, const std::vector<float>& signal, int32_t frames,
                                        int32_t block = 0) {
  ActiveRecordPools pools;
  LoopedChain chain(7, signal);
  chain.Set(s);
  EXPECT_TRUE(chain.GlobalStart());
  // The play buffer holds stereo values: its frames are half of them.
  if (block <= 0) block = std::max(GetPlayBufferSize() / 2, 64);
  const std::vector<uint8_t> bytes = chain.Pass(frames, block);
  std::vector<float> out(bytes.size() / sizeof(float));
  std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

}  // namespace tempo_chain
