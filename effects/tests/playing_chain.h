#pragma once
// An effect inside a track's insert chain, prepared as the mix prepares it
// before play (PrepareChainForStream with the real-time description, the
// program's play-buffer size) and run as the mix runs it: in place, block
// by block, through ProcessAsynch.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "effects/chains/chain_core.h"
#include "engine/mixing/mix_chains.h"
#include "engine/services/mix_state.h"

class PlayingChain {
 public:
  // Takes the effect (the chain releases it). Stereo float at `rate`.
  explicit PlayingChain(CAudioEffect* effect, int32_t rate = 44100)
      : PlayingChain(std::vector<CAudioEffect*>{effect}, rate) {}
  // Several members in this order (the later ones pull the earlier ones'
  // output through the chain).
  explicit PlayingChain(const std::vector<CAudioEffect*>& members, int32_t rate = 44100)
      : chain_(CreateAudioEffectChain(nullptr)) {
    for (CAudioEffect* m : members)
      if (chain_->AppendEffect(m) != 0) return;
    chain_->SetOn(true);
    for (CAudioEffect* m : members) m->SetOn(true);
    rx::InitEffectStreamInfoRealtime(&info_, nullptr);
    info_.sampleRate = rate;
    rx::PrepareChainForStream(chain_, &info_);
    prepared_ = !members.empty();
    for (CAudioEffect* m : members) prepared_ = prepared_ && m->HasFlag(EFFECT_LOCAL_PLAYING);
  }
  // Play stops and starts again, as the mix stops and prepares its chains;
  // false when the chain did not play again.
  bool PlayAgain() {
    rx::StopChainPlay(chain_, 0);
    rx::PrepareChainForStream(chain_, &info_);
    return chain_->HasFlag(EFFECT_LOCAL_PLAYING);
  }
  ~PlayingChain() {
    rx::StopChainPlay(chain_, 0);
    chain_->Release();
  }
  PlayingChain(const PlayingChain&) = delete;
  PlayingChain& operator=(const PlayingChain&) = delete;

  bool Prepared() const { return prepared_; }
  // Blocks passed by because another thread held the chain's lock.
  int64_t PassedBy() const { return passedBy_; }
  CAudioEffChain* Chain() { return chain_; }
  // One block of stereo float frames in place; the chain's answer.
  // The mix's way in: a chain whose lock another thread holds is passed by
  // (its answer then 0, the block as it came, and counted).
  int Block(float* frames, int32_t count) {
    EffectTryLockScope lock(chain_);
    if (!lock.Owns()) {
      ++passedBy_;
      return 0;
    }
    return chain_->ProcessAsynch(reinterpret_cast<uint8_t*>(frames), count * 8, -1, nullptr, nullptr, nullptr);
  }
  // The whole of `in` (interleaved stereo) in blocks of `frames`; false when
  // a block answered below 0.
  bool Run(std::vector<float>* io, int32_t frames) {
    const int32_t total = static_cast<int32_t>(io->size() / 2);
    for (int32_t at = 0; at < total; at += frames)
      if (Block(io->data() + 2 * at, std::min(frames, total - at)) < 0) return false;
    return true;
  }

 private:
  CAudioEffChain* chain_;
  TAFXStreamInfo info_;
  bool prepared_ = false;
  int64_t passedBy_ = 0;
};
