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
#include <memory>
#include <random>
#include <vector>

#include "effects/framework/fill_context.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "effects/tempo/tempo_setup.h"
#include "test_effects.h"

namespace {

constexpr int32_t kRate = 44100;
constexpr int64_t kInputFrames = 3 * kRate / 2;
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

struct Input : SelfDescribedSource<Input> {
  const std::vector<float>* samples = nullptr;
  int64_t next = 0;
  static int Fill(TAFXFillContext* c) {
    auto* self = *static_cast<Input**>(c->source->data);
    auto* out = reinterpret_cast<float*>(c->destination);
    const int64_t frames = c->destinationLength / 8;
    const int64_t have = static_cast<int64_t>(self->samples->size() / 2);
    for (int64_t i = 0; i < frames; ++i, ++self->next)
      for (int ch = 0; ch < 2; ++ch)
        out[2 * i + ch] = self->next < have ? (*self->samples)[static_cast<size_t>(2 * self->next + ch)] : 0.0f;
    return 1;
  }
};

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
  Input input;
  input.samples = &samples;
  std::unique_ptr<CTempoPitchEff> effect(new CTempoPitchEff());
  effect->SetParameterValueById(kTempoPitchModeParameter, static_cast<float>(row->parameter), false);
  effect->SetParameterValueById(kTempoFactorParameter, 1.0f / length, false);
  effect->SetParameterValueById(kPitchFactorParameter, pitch, false);
  effect->SetParameterValueById(kQualityParameter, quality, false);
  effect->SetProperty(1, kRate);
  effect->SetProperty(4, 7);
  effect->SetProperty(5, 7);
  TAFXStreamInfo stream;
  stream.flags = 0x10;
  stream.contextKind = 0;
  stream.sampleRate = kRate;
  stream.blockLength = kBlockFrames * 8;
  const TAFXSourceDesc desc = input.Desc();
  EXPECT_GE(effect->GlobalPlayStart(&stream), 0);
  EXPECT_GE(effect->SetFillSource(&desc, 0, &Input::Fill), 0);
  EXPECT_GE(effect->LocalPlayStart(0), 0);
  effect->SetOn(true);
  const int64_t frames = static_cast<int64_t>(kInputFrames * length);
  std::vector<float> out(static_cast<size_t>(2 * frames));
  for (int64_t done = 0; done < frames; done += kBlockFrames) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(kBlockFrames, frames - done));
    EXPECT_GE(effect->Process(reinterpret_cast<uint8_t*>(out.data() + 2 * done), n * 8, nullptr, nullptr), 0);
  }
  effect->LocalPlayStop();
  effect->GlobalPlayStop();
  return Fnv(out);
}

}  // namespace

TEST(TempoOutputHash, EveryCodeTempoAndPitchPlaysAsBefore) {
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
      {2, 0.8, -5, 0, 0xc9444ddf9f4503d9ull, 0x6b9a583b0ad2ec45ull},
      {2, 0.8, 0, 0, 0xca06bc2bc10366fbull, 0xa566c165e232cf16ull},
      {2, 0.8, 5, 0, 0xe66c92b4b4404c87ull, 0x828e9fb82fb47457ull},
      {2, 1.25, -5, 0, 0x313541031b81b603ull, 0xce9da7e7ad24ca6bull},
      {2, 1.25, 0, 0, 0x3d6c3f40d6b37976ull, 0x738699f5849092eaull},
      {2, 1.25, 5, 0, 0xea791cbba4c8986dull, 0x428cdb02168aa069ull},
      {4, 0.8, -5, 0, 0x312beab386b64882ull, 0x88e213145b62ed11ull},
      {4, 0.8, 0, 0, 0xc755939ca8c0a2e6ull, 0xea63c731e55565cdull},
      {4, 0.8, 5, 0, 0xd97ff024400121f7ull, 0x02d36e91546bce3eull},
      {4, 1.25, -5, 0, 0x19bcd52893abbfc3ull, 0xa47d7aa64ec34872ull},
      {4, 1.25, 0, 0, 0x9c98f2572d3f9693ull, 0x9dfe12c97c764807ull},
      {4, 1.25, 5, 0, 0xf572d1b5be804ccdull, 0xb2c40350996ba4b5ull},
      {8, 0.8, -5, 0, 0xc9444ddf9f4503d9ull, 0x6b9a583b0ad2ec45ull},
      {8, 0.8, 0, 0, 0xca06bc2bc10366fbull, 0xa566c165e232cf16ull},
      {8, 0.8, 5, 0, 0xe66c92b4b4404c87ull, 0x828e9fb82fb47457ull},
      {8, 1.25, -5, 0, 0x313541031b81b603ull, 0xce9da7e7ad24ca6bull},
      {8, 1.25, 0, 0, 0x3d6c3f40d6b37976ull, 0x738699f5849092eaull},
      {8, 1.25, 5, 0, 0xea791cbba4c8986dull, 0x428cdb02168aa069ull},
      {32, 0.8, -5, 0, 0xf07fe27ce3a09f28ull, 0x3da82b391008a4f7ull},
      {32, 0.8, 0, 0, 0xf52a7579bebf7f84ull, 0x57400d86ad5fba56ull},
      {32, 0.8, 5, 0, 0xce7bc53af9218d76ull, 0xfa734ee044ea6a4dull},
      {32, 1.25, -5, 0, 0xe4b483eb73f4e99bull, 0x279347dda0864b80ull},
      {32, 1.25, 0, 0, 0xbbc3198bb0805b0cull, 0x2028020ffe320b14ull},
      {32, 1.25, 5, 0, 0x5c3b39700d9a0b62ull, 0xa1982d8ec7198294ull},
      {512, 0.8, -5, 0, 0x6cbf6453b140cc15ull, 0xf08fa921f5404634ull},
      {512, 0.8, 0, 0, 0x1666b1df79c18173ull, 0x47eb7aa37241ffd6ull},
      {512, 0.8, 5, 0, 0x160a0593f2887487ull, 0x1265ee1f6d5be673ull},
      {512, 1.25, -5, 0, 0xd7a6f012c33b4133ull, 0x6a6dfa8914fd81c9ull},
      {512, 1.25, 0, 0, 0x25e037aa6331e6b6ull, 0x014dda43b7ea561dull},
      {512, 1.25, 5, 0, 0xad16aa4eb83ab731ull, 0xda5cb3a2265a83e1ull},
      {2048, 0.8, -5, 0, 0xf875126432cee81bull, 0x03c38fc6bdcb9e8dull},
      {2048, 0.8, 0, 0, 0x4f90cdbd5bdf32ccull, 0xd3a3a176a0ba770bull},
      {2048, 0.8, 5, 0, 0x61c50480b8fa98daull, 0x92b79a295c1bb3a6ull},
      {2048, 1.25, -5, 0, 0x4929f7ca91978976ull, 0x0b1aeead8d98d66dull},
      {2048, 1.25, 0, 0, 0x7fb15b3e6728e7ccull, 0xd75570c83efd2094ull},
      {2048, 1.25, 5, 0, 0x20466f57d2ca0a43ull, 0xd683219f11a7a14aull},
      {2048, 1, 3, 24, 0x324beabc14738037ull, 0xd65259291cc2a6daull},
      {2048, 0.8, -5, 24, 0x5cddd0220dffc08bull, 0xf2bee946ecc28400ull},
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
