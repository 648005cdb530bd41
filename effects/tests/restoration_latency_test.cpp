// The delay of the restoration effects as a chain plays or renders them:
// offline the output is in step with the input, in play it comes exactly
// the reported latency late; in both nothing of the start is silenced and
// the output does not depend on the size of the blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "effects/framework/effect_factory.h"
#include "effects/framework/fill_context.h"
#include "effects/restoration/restoration_effects.h"
#include "engine/services/mix_state.h"
#include "playing_chain.h"

namespace {

// Tones under broadband noise: the noise makes the best lag unique.
std::vector<float> Material(int32_t frames) {
  std::vector<float> s(2 * static_cast<size_t>(frames));
  uint32_t x = 5;
  for (int32_t i = 0; i < frames; ++i) {
    const double t = 0.075 * std::sin(2 * M_PI * 440.0 * i / 44100.0) + 0.036 * std::sin(2 * M_PI * 1733.0 * i / 44100.0) +
                     0.024 * std::sin(2 * M_PI * 97.0 * i / 44100.0);
    for (int c = 0; c < 2; ++c) {
      x = x * 1664525u + 1013904223u;
      s[2 * i + c] = static_cast<float>(t * (c ? 0.8 : 1.0)) + 0.3f * (static_cast<float>(x >> 8) / 16777216.0f - 0.5f);
    }
  }
  return s;
}

// Reads the interleaved stereo input as an offline render's source does.
struct StereoSource {
  const std::vector<float>* samples = nullptr;
  size_t position = 0;
  StereoSource* self = this;
  static int Fill(TAFXFillContext* c) {
    StereoSource* s = *static_cast<StereoSource**>(c->source->data);
    const size_t have = s->samples->size() * sizeof(float);
    const size_t n = static_cast<size_t>(c->destinationLength);
    const size_t copied = s->position < have ? std::min(n, have - s->position) : 0;
    std::memcpy(c->destination, reinterpret_cast<const uint8_t*>(s->samples->data()) + s->position, copied);
    std::memset(c->destination + copied, 0, n - copied);
    s->position += n;
    return 1;
  }
};

struct Member {
  const char* name;
  std::function<CAudioEffect*()> make;
  // After the chain switched the effect on (a compound's switch reaches its
  // members): the members this case plays.
  std::function<void(CAudioEffect*)> members = [](CAudioEffect*) {};
};

void CompoundMembers(CAudioEffect* e, bool dehisser) {
  auto* c = static_cast<CCompoundDenoisDehiss*>(e);
  c->Denoiser()->SetOn(false);
  c->Dehisser()->SetOn(dehisser);
  c->Filter()->SetOn(false);
}

// An offline render through a chain that pulls the input from its source.
std::vector<float> RenderOffline(const Member& m, const std::vector<float>& in, int32_t block) {
  TAFXStreamInfo info;
  rx::InitEffectStreamInfoOffline(&info, nullptr);
  info.sampleRate = 44100;
  CAudioEffChain* chain = CreateAudioEffectChain(&info);
  CAudioEffect* effect = m.make();
  EXPECT_EQ(chain->AppendEffect(effect), 0);
  chain->SetOn(true);
  effect->SetOn(true);
  m.members(effect);
  StereoSource source;
  source.samples = &in;
  TAFXSourceDesc desc;
  desc.data = &source.self;
  desc.dataLength = sizeof source.self;
  EXPECT_EQ(chain->SetFillSource(&desc, 0, &StereoSource::Fill), 0);
  rx::PrepareChainForStream(chain, &info);
  EXPECT_TRUE(chain->HasFlag(EFFECT_LOCAL_PLAYING));
  std::vector<float> out(in.size());
  for (size_t at = 0; at < out.size(); at += 2 * static_cast<size_t>(block)) {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(block, (out.size() - at) / 2));
    EffectLockScope lock(chain, 1);
    EXPECT_GE(chain->Process(reinterpret_cast<uint8_t*>(out.data() + at), n * 8, nullptr, nullptr), 0);
  }
  rx::StopChainPlay(chain, 0);
  chain->Release();
  return out;
}

// Played in place as the mix plays a track's chain; *latency is the delay
// the chain reports.
std::vector<float> Play(const Member& m, const std::vector<float>& in, int32_t block, int32_t* latency) {
  CAudioEffect* effect = m.make();
  PlayingChain play(effect);
  EXPECT_TRUE(play.Prepared());
  m.members(effect);
  std::vector<float> io = in;
  EXPECT_TRUE(play.Run(&io, block));
  *latency = play.Chain()->GetTotalLatency();
  return io;
}

// The lag (0..maxLag) at which the output's first channel best follows the
// input's over a window, and the normalised correlation there.
std::pair<int32_t, double> BestLag(const std::vector<float>& in, const std::vector<float>& out, int32_t maxLag) {
  int32_t best = -1;
  double bestCorr = 0.0;
  for (int32_t lag = 0; lag <= maxLag; ++lag) {
    double xy = 0, xx = 0, yy = 0;
    for (int32_t i = 4096; i < 8192; ++i) {
      const double a = in[2 * static_cast<size_t>(i)], b = out[2 * static_cast<size_t>(i + lag)];
      xy += a * b, xx += a * a, yy += b * b;
    }
    const double c = xy / std::sqrt(xx * yy + 1e-30);
    if (c > bestCorr) bestCorr = c, best = lag;
  }
  return {best, bestCorr};
}

// How closely the output from `delay` on is the input from its first frame
// on, as the relative error of the first `frames` frames.
double StartError(const std::vector<float>& in, const std::vector<float>& out, int32_t delay, int32_t frames) {
  double e = 0.0, s = 0.0;
  for (int32_t i = 0; i < 2 * frames; ++i) {
    const double d = out[static_cast<size_t>(2 * delay + i)] - in[static_cast<size_t>(i)];
    e += d * d;
    s += static_cast<double>(in[static_cast<size_t>(i)]) * in[static_cast<size_t>(i)];
  }
  return std::sqrt(e / s);
}

TEST(RestorationLatency, EveryMemberIsInStepOfflineAndLateByItsLatencyInPlay) {
  const Member members[] = {
      {"compound, every member off", [] { return new CCompoundDenoisDehiss(203); },
       [](CAudioEffect* e) { CompoundMembers(e, false); }},
      {"compound, dehisser", [] { return new CCompoundDenoisDehiss(203); },
       [](CAudioEffect* e) { CompoundMembers(e, true); }},
      {"declipper", [] { return CreateAudioEffect(193, nullptr, 0); }},
  };
  const int32_t frames = 3 * 16384;
  const std::vector<float> in = Material(frames);
  for (int32_t playBuffer : {16384, 512}) {
    SetPlayBufferSize(playBuffer);
    for (const Member& m : members) {
      std::vector<float> offlineFirst, playFirst;
      int32_t latencyFirst = -1;
      for (int32_t block : {playBuffer, 237, 1001, 1}) {
        SCOPED_TRACE(testing::Message() << m.name << ", play buffer " << playBuffer << ", blocks of " << block);
        const std::vector<float> offline = RenderOffline(m, in, block);
        const auto [offLag, offCorr] = BestLag(in, offline, 4096);
        EXPECT_EQ(offLag, 0);
        EXPECT_GT(offCorr, 0.99);
        EXPECT_LT(StartError(in, offline, 0, 256), 0.1) << "the start of the render is lost";
        int32_t latency = -1;
        const std::vector<float> played = Play(m, in, block, &latency);
        const auto [lag, corr] = BestLag(in, played, 4096);
        EXPECT_EQ(lag, latency);
        EXPECT_GT(corr, 0.99);
        if (latency >= 0) {
          EXPECT_LT(StartError(in, played, latency, 256), 0.1) << "the start of the play is lost";
        }
        if (offlineFirst.empty()) {
          offlineFirst = offline, playFirst = played, latencyFirst = latency;
          continue;
        }
        EXPECT_EQ(latency, latencyFirst);
        double worstOffline = 0.0, worstPlay = 0.0;
        for (size_t i = 0; i < in.size(); ++i) {
          worstOffline = std::max(worstOffline, std::fabs(static_cast<double>(offline[i] - offlineFirst[i])));
          worstPlay = std::max(worstPlay, std::fabs(static_cast<double>(played[i] - playFirst[i])));
        }
        EXPECT_LT(worstOffline, 1e-4) << "the render depends on the block size";
        EXPECT_LT(worstPlay, 1e-4) << "the play depends on the block size";
      }
    }
  }
  SetPlayBufferSize(0);
}

}  // namespace
