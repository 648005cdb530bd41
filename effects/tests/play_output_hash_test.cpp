// What a playing chain and the rate converter put out, pinned bit for bit:
// the way a block reaches its settings, its members and its scratch may
// change, what it plays must not. Each effect plays in a track chain
// prepared as the mix prepares it, block by block at the play-buffer size;
// the converter runs at several ratios in small, odd and oversized calls.
// The table was taken from a build before the blocks stopped waiting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "effects/declick/declick_chain.h"
#include "effects/framework/effect_factory.h"
#include "effects/resample/rate_converter.h"
#include "effects/restoration/restoration_effects.h"
#include "effects/simple/register_simple_effects.h"
#include "playing_chain.h"
#include "test_effects.h"

namespace {

uint64_t Fnv(const float* v, size_t count, uint64_t h = 1469598103934665603ull) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &v[i], 4);
    for (int k = 0; k < 4; ++k) {
      h ^= (bits >> (8 * k)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
  return h;
}

// A tone with noise and a click now and then (the declickers' food);
// integers scaled by hand, so the draw does not depend on the library.
std::vector<float> Music(int32_t frames, int channels) {
  std::mt19937 gen(41);
  std::vector<float> v(static_cast<size_t>(channels) * frames);
  for (int32_t i = 0; i < frames; ++i) {
    const double t = i / 44100.0;
    const float s = static_cast<float>(0.4 * std::sin(6.283185307179586 * 330.0 * t) +
                                       0.1 * std::sin(6.283185307179586 * 4100.0 * t));
    for (int c = 0; c < channels; ++c) {
      const float noise = static_cast<float>(static_cast<int32_t>(gen() % 2001u) - 1000) / 50000.0f;
      v[static_cast<size_t>(channels) * i + c] = (c == 0 ? s : -0.8f * s) + noise;
    }
    if (i % 3001 == 100) v[static_cast<size_t>(channels) * i] += 0.5f;
  }
  return v;
}

struct ChainCase {
  const char* what;
  std::function<std::vector<CAudioEffect*>()> make;
  uint64_t hash;
};

class PlayOutputHash : public ::testing::Test {
 protected:
  void SetUp() override { RegisterSimpleEffects(); }
  FactoryBindingsGuard bindings_;
};

TEST_F(PlayOutputHash, EveryEffectInAPlayingChainPlaysAsBefore) {
  auto one = [](int32_t id) { return [id] { return std::vector<CAudioEffect*>{CreateAudioEffect(id)}; }; };
  // Those whose defaults leave the sound as it is play their first preset.
  auto preset = [](int32_t id) {
    return [id] {
      CAudioEffect* e = CreateAudioEffect(id);
      if (e) e->ApplyPreset(1, 0);
      return std::vector<CAudioEffect*>{e};
    };
  };
  const ChainCase cases[] = {
      {"echo", one(45), 0x41093bf04651772full},
      {"compressor", one(81), 0x7f0555e383716a3dull},
      {"graphic equaliser", preset(101), 0x98fc27e6e380cfd1ull},
      {"parametric equaliser", preset(102), 0xaf76ea3d2d29c9a1ull},
      {"filter", one(124), 0xdc8c764bb86809a9ull},
      {"stereo enhancer", one(171), 0xe9ac1673db5a86ceull},
      {"declipper", one(193), 0xb698dc7a632ae837ull},
      {"declick chain",
       [] {
         auto* chain = new CDeclickDecrackChain(nullptr);
         chain->Declicker()->SetOn(true);
         chain->Declicker()->SetParameterValueById(0, 0.7f);
         return std::vector<CAudioEffect*>{chain};
       },
       0x02faac56b9aa4890ull},
      {"restoration compound",
       [] {
         auto* c = new CCompoundDenoisDehiss(203);
         c->Denoiser()->SetOn(true);
         c->Dehisser()->SetOn(true);
         return std::vector<CAudioEffect*>{c};
       },
       0x17db10a06d46d109ull},
      // The later members pull the earlier ones' output through the chain.
      {"echo, filter, compressor",
       [] { return std::vector<CAudioEffect*>{CreateAudioEffect(45), CreateAudioEffect(124), CreateAudioEffect(81)}; },
       0xaa8e56addf0965e1ull},
  };
  const int32_t block = GetPlayBufferSize();
  const int32_t total = 8 * block;
  const std::vector<float> input = Music(total, 2);
  bool anyMissing = false;
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CAudioEffect*> members = c.make();
    for (CAudioEffect* m : members) ASSERT_NE(m, nullptr);
    PlayingChain play(members);
    ASSERT_TRUE(play.Prepared());
    std::vector<float> io = input;
    ASSERT_TRUE(play.Run(&io, block));
    const uint64_t h = Fnv(io.data(), io.size());
    if (c.hash == 0) {
      std::printf("      {\"%s\", ..., 0x%016llxull},\n", c.what, static_cast<unsigned long long>(h));
      anyMissing = true;
      continue;
    }
    EXPECT_EQ(h, c.hash) << std::hex << "0x" << h;
  }
  EXPECT_FALSE(anyMissing);
}

// The converter at ratios down, up and near 1, in calls of one frame, odd
// calls, the play size and one call far larger than any reserve: the bits
// and the count of each call's output.
TEST(RateConverterOutputHash, EveryRatioAndCallSizePutsOutAsBefore) {
  struct Case {
    float ratio;
    bool high;
    bool steep;
    int channels;
    uint64_t hash;
  };
  const Case cases[] = {
      {0.5f, true, false, 2, 0x0c2b84d1cba327e5ull},
      {44100.0f / 48000.0f, true, false, 2, 0xdf436f289b5a63ccull},
      {48000.0f / 44100.0f, true, true, 2, 0x9a3abdf37f07614full},
      {2.0f, false, false, 1, 0xbb1207a144fd0c87ull},
      {0.37f, true, true, 1, 0x0537eb1481283b19ull},
      {3.3f, false, true, 2, 0xddfdd7161c19503bull},
      {1.0f, true, false, 2, 0xa43af33c28476ee6ull},
      {0.02f, false, false, 1, 0x3bf8609331db249aull},
  };
  const int32_t frames = 30000;
  bool anyMissing = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << (c.high ? " high" : " low") << (c.steep ? " steep" : "")
                                    << ", channels " << c.channels);
    const std::vector<float> input = Music(frames, c.channels);
    uint64_t h = 1469598103934665603ull;
    for (int block : {1, 441, GetPlayBufferSize(), 4097, frames}) {
      CRateConverter conv(c.high, c.steep);
      const int32_t length = block == 1 ? 3000 : frames;
      std::vector<float> out(static_cast<size_t>(block / c.ratio + 64) * c.channels);
      for (int32_t at = 0; at < length; at += block) {
        const int n = std::min(block, length - at);
        const int maxOut = static_cast<int>(n / c.ratio + 1);
        const int got = conv.Process(input.data() + static_cast<size_t>(at) * c.channels, out.data(), n, maxOut,
                                     c.channels == 1, c.ratio);
        h ^= static_cast<uint64_t>(got);
        h = Fnv(out.data(), static_cast<size_t>(got) * c.channels, h * 1099511628211ull);
      }
    }
    if (c.hash == 0) {
      std::printf("      {%.9gf, %d, %d, %d, 0x%016llxull},\n", c.ratio, c.high, c.steep, c.channels,
                  static_cast<unsigned long long>(h));
      anyMissing = true;
      continue;
    }
    EXPECT_EQ(h, c.hash) << std::hex << "0x" << h;
  }
  EXPECT_FALSE(anyMissing);
}

}  // namespace
