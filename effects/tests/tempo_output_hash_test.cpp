// The stretch each code plays, pinned bit for bit: the engine's buffers may
// be laid out and sized anew, but what it plays must not change. Each case
// plays a chirp or noise through the effect in float blocks, as an offline
// run pulls it, and hashes the output's bit patterns; the table was taken
// from a build before the buffers were reworked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "effects/tempo/tempo_setup.h"
#include "offline_tempo_effect.h"
#include "polyphase_on_every_path.h"
#include "test_effects.h"

namespace {

constexpr int32_t kRate = 44100;
// Longer than the engine's ring, so its reads wrap and find the data end.
constexpr int64_t kInputFrames = 4 * kRate;
constexpr int32_t kBlockFrames = 4096;

// A rising sweep, 100 Hz to 8 kHz, a little wider on the right.
std::vector<float> Chirp() {
  std::vector<float> s(static_cast<size_t>(2 * kInputFrames));
  double phase = 0.0;
  for (int64_t i = 0; i < kInputFrames; ++i) {
    const double f = 100.0 * std::pow(80.0, static_cast<double>(i) / kInputFrames);
    phase += 2.0 * 3.14159265358979323846 * f / kRate;
    s[static_cast<size_t>(2 * i)] = static_cast<float>(0.5 * std::sin(phase));
    s[static_cast<size_t>(2 * i + 1)] = static_cast<float>(0.4 * std::sin(1.01 * phase));
  }
  return s;
}

std::vector<float> Noise() {
  std::vector<float> s(static_cast<size_t>(2 * kInputFrames));
  std::mt19937 gen(70);
  // Integers scaled by hand: the draw must not depend on the library's
  // distributions.
  for (float& v : s) v = static_cast<float>(static_cast<int32_t>(gen() % 20001u) - 10000) / 25000.0f;
  return s;
}

uint64_t Fnv(const std::vector<float>& v) {
  uint64_t h = 1469598103934665603ull;
  for (float f : v) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int k = 0; k < 4; ++k) {
      h ^= (bits >> (8 * k)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
  return h;
}

// Plays the stretch of `samples` as the offline runner does and hashes it.
uint64_t PlayHash(const std::vector<float>& samples, int32_t code, float length, float pitch, float quality) {
  const rx::tempo::StretchCodeInfo* row = rx::tempo::FindStretchCode(code);
  if (!row) return 0;
  OfflineFloatInput input;
  input.samples = &samples;
  CTempoPitchEff* effect = StartOfflineTempoEffect(static_cast<float>(row->parameter), 1.0f / length, pitch, quality,
                                                   kRate, kBlockFrames, input.Desc(), &OfflineFloatInput::Fill);
  if (!effect) return 0;
  const int64_t frames = static_cast<int64_t>(kInputFrames * length);
  std::vector<float> out(static_cast<size_t>(2 * frames));
  for (int64_t done = 0; done < frames; done += kBlockFrames) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(kBlockFrames, frames - done));
    EXPECT_GE(effect->Process(reinterpret_cast<uint8_t*>(out.data() + 2 * done), n * 8, nullptr, nullptr), 0);
  }
  effect->LocalPlayStop();
  effect->GlobalPlayStop();
  effect->Release();
  return Fnv(out);
}

}  // namespace

// The table pins the bits of the paths that sum with fused multiply-adds:
// the AVX2+FMA and AVX-512 paths give the same bits, and one of them is
// what nearly every processor this runs on chooses. The SSE2 path (x86
// without FMA) rounds each product before adding it and the reference path
// (other processors) sums in double, so their outputs end a few bits away;
// the table does not pin them and says so by skipping. Their block-size freedom is held by the
// tempo tests run on every path, their distance from the reference by the
// converter's path tests.
class TempoOutputHashOnPath : public OnPolyphasePath<> {};
RX_ON_EVERY_POLYPHASE_PATH(TempoOutputHashOnPath);

TEST_P(TempoOutputHashOnPath, EveryCodeTempoAndPitchPlaysAsBefore) {
  if (!PolyphasePathFuses(GetParam()))
    GTEST_SKIP() << "the table pins the fused multiply-add paths' bits, not those of the "
                 << PolyphaseDotPathName(GetParam()) << " path";
  ActiveRecordPools pools;
  const std::vector<float> chirp = Chirp(), noise = Noise();
  struct Case {
    int32_t code;
    float length;
    float pitch;
    float quality;
    uint64_t chirpHash;
    uint64_t noiseHash;
  };
  const Case cases[] = {
      // Code 2 without beat markers plays as code 8.
      {2, 0.8, -5, 0, 0x67561c8ad1b0b49aull, 0xac8f87ffa7568dbaull},
      {2, 0.8, 0, 0, 0xab96d5bcf93587e8ull, 0x7c1936f20afd88a8ull},
      {2, 0.8, 5, 0, 0xedc31a71226f3c44ull, 0x43fd7fcdc460730cull},
      {2, 1.25, -5, 0, 0xab760ce762599754ull, 0x2aa8806fbe9af844ull},
      {2, 1.25, 0, 0, 0x654ce328218b40faull, 0x0ae5bfac0bb7183cull},
      {2, 1.25, 5, 0, 0x4e27471f56a1935full, 0xf69953300471d9a5ull},
      {4, 0.8, -5, 0, 0x693ba80bc7409334ull, 0xc067e5d266be4eb2ull},
      {4, 0.8, 0, 0, 0x3e9477a15db54d4eull, 0x02eee6b13784173cull},
      {4, 0.8, 5, 0, 0xa0679d568c21020full, 0xd6403a223e1c159eull},
      {4, 1.25, -5, 0, 0x57dbb5d9da7156f1ull, 0xe21283942c2d79fbull},
      {4, 1.25, 0, 0, 0xbea420c8a3e72f87ull, 0x2c8f4d59b0d17c51ull},
      {4, 1.25, 5, 0, 0xd73bca8ccca3d24eull, 0x0901eba69d7ca500ull},
      {8, 0.8, -5, 0, 0x67561c8ad1b0b49aull, 0xac8f87ffa7568dbaull},
      {8, 0.8, 0, 0, 0xab96d5bcf93587e8ull, 0x7c1936f20afd88a8ull},
      {8, 0.8, 5, 0, 0xedc31a71226f3c44ull, 0x43fd7fcdc460730cull},
      {8, 1.25, -5, 0, 0xab760ce762599754ull, 0x2aa8806fbe9af844ull},
      {8, 1.25, 0, 0, 0x654ce328218b40faull, 0x0ae5bfac0bb7183cull},
      {8, 1.25, 5, 0, 0x4e27471f56a1935full, 0xf69953300471d9a5ull},
      {32, 0.8, -5, 0, 0xc145500dc12df28bull, 0x345a7754c8b6de14ull},
      {32, 0.8, 0, 0, 0xe191243befc38522ull, 0xa495738d043c482cull},
      {32, 0.8, 5, 0, 0x9e0704b4164eb2d9ull, 0x3acda0fa86f73f1bull},
      {32, 1.25, -5, 0, 0xf8196ad5fcf03c6eull, 0xf6759344a4d7fe19ull},
      {32, 1.25, 0, 0, 0x84963f481136b943ull, 0xa9189782e789509bull},
      {32, 1.25, 5, 0, 0x7ba694bd7b4afef6ull, 0x0779eb00aee5aa17ull},
      {512, 0.8, -5, 0, 0x854801ae550d2facull, 0xf38c489115b501cbull},
      {512, 0.8, 0, 0, 0x40f963481b9314a8ull, 0xb3505218ea14210eull},
      {512, 0.8, 5, 0, 0x252d08d0e685e707ull, 0xfe6336eb324f7602ull},
      {512, 1.25, -5, 0, 0x01ab9d49dd4b9239ull, 0x878ebb985d7e0edeull},
      {512, 1.25, 0, 0, 0x632b08e19caae573ull, 0x533753b6d89791f0ull},
      {512, 1.25, 5, 0, 0xaf43a5f0dd85fa42ull, 0xfd6b826e7882aaf0ull},
      {2048, 0.8, -5, 0, 0x6f674e6a060f9734ull, 0xf0435086c741694eull},
      {2048, 0.8, 0, 0, 0xa110369e62e4125aull, 0xe2e615bed33e5736ull},
      {2048, 0.8, 5, 0, 0x8585347dae3d1138ull, 0xff7516a061d1b775ull},
      {2048, 1.25, -5, 0, 0xbc5760ef166e2100ull, 0xf5275ab3fae67662ull},
      {2048, 1.25, 0, 0, 0x446ed3eb70f00674ull, 0xa0a92622867e7e54ull},
      {2048, 1.25, 5, 0, 0xa4fc2f384cf1f4aeull, 0x1bafd2a696ca860full},
      {16, 0.8, -5, 0, 0xe01d39a878189e34ull, 0x99d012f8e34aae7cull},
      {16, 0.8, 0, 0, 0x95bf841bd4bb0dd9ull, 0xf6dba572c4451527ull},
      {16, 0.8, 5, 0, 0x6e2d1112a6c2fa14ull, 0x9a636f6fe517a3b7ull},
      {16, 1.25, -5, 0, 0x2c02a96d718c12cdull, 0xd70f08055c6cf724ull},
      {16, 1.25, 0, 0, 0xc2644c74d9ca551aull, 0x2acade37223f35caull},
      {16, 1.25, 5, 0, 0xb783a37349f6335dull, 0xb66cffbff81f2e86ull},
      // Code 128 leaves the pitch as it is.
      {128, 0.8, 0, 0, 0x7f553bc2d4057a31ull, 0x1c763896e088aa6aull},
      {128, 1.25, 0, 0, 0xa6a08ec73e69a319ull, 0x938b0dff0630c517ull},
      {2048, 1, 3, 24, 0x493533a7f2143371ull, 0x9be4ea6ed0bb08aaull},
      {2048, 0.8, -5, 24, 0xbb1dea0e9ba6123eull, 0x3c34b0a0a87e7f0eull},
  };
  for (const Case& c : cases) {
    const uint64_t a = PlayHash(chirp, c.code, c.length, c.pitch, c.quality);
    const uint64_t b = PlayHash(noise, c.code, c.length, c.pitch, c.quality);
    // The line to paste into the table when the output is meant to change.
    const char* format = "    {%d, %g, %g, %g, 0x%016llxull, 0x%016llxull},\n";
    if (std::getenv("RX_PRINT_TEMPO_HASHES"))
      std::printf(format, c.code, c.length, c.pitch, c.quality, static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    EXPECT_EQ(a, c.chirpHash) << "code " << c.code << " length x" << c.length << " pitch " << c.pitch << " quality "
                              << c.quality << " (chirp)";
    EXPECT_EQ(b, c.noiseHash) << "code " << c.code << " length x" << c.length << " pitch " << c.pitch << " quality "
                              << c.quality << " (noise)";
  }
}
