// Effects that compute on their block in place (the declipper, the
// dynamics, the multiband dynamics and enhancer, the brilliance enhancer)
// after another member of a playing chain: their block holds the chain's
// input only where they come first, so a later one pulls what the members
// before it made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/framework/effect_factory.h"
#include "playing_chain.h"
#include "test_effects.h"

namespace {

constexpr int32_t kRate = 44100;

std::vector<float> Tone(int32_t frames) {
  std::vector<float> v(2 * static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i)
    v[2 * i] = v[2 * i + 1] = static_cast<float>(0.25 * std::sin(2.0 * M_PI * 1000.0 * i / kRate));
  return v;
}

// `id` alone in a playing chain, or with a half gain before or after it,
// over the tone scaled by `scale`, in blocks of the play size.
enum class Gain { kNone, kBefore, kAfter };
std::vector<float> Play(AudioEffectId id, Gain gain, float scale) {
  CAudioEffect* effect = CreateAudioEffect(id, nullptr, 0);
  if (effect == nullptr) return {};
  effect->SetOn(true);
  effect->SetBypass(false);
  CAudioEffect* half = new GainEffect(0.5f);
  PlayingChain play(gain == Gain::kBefore ? half : effect);
  if (gain == Gain::kNone) {
    half->Release(true);
  } else if (play.Chain()->AppendEffect(gain == Gain::kBefore ? effect : half) < 0 || !play.PlayAgain()) {
    return {};
  }
  std::vector<float> io = Tone(kRate);
  for (float& v : io) v *= scale;
  if (!play.Run(&io, 512)) return {};
  return io;
}

// Over the second half, in step (no lag): an effect alone in a chain never
// hears the stream the chain holds back before its first block, so the
// outputs may differ while that first latency plays out.
double MaxDifference(const std::vector<float>& a, const std::vector<float>& b, float scaleB) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  double d = 0.0;
  for (size_t i = a.size() / 2; i < a.size(); ++i) d = std::max(d, std::fabs(static_cast<double>(a[i]) - scaleB * b[i]));
  return d;
}

}  // namespace

// A half gain before the effect is heard as the effect heard on the tone at
// half its level (it was skipped: the effect worked on the chain's block as
// it came); after it, as half of what the effect makes of the tone.
TEST(InPlaceMembers, APlayingChainHearsTheMembersBeforeAndAfterThem) {
  for (const AudioEffectId id : {193, 235, 237, 238, 239, 400}) {
    SCOPED_TRACE(testing::Message() << "effect " << id);
    const std::vector<float> alone = Play(id, Gain::kNone, 1.0f);
    const std::vector<float> aloneHalf = Play(id, Gain::kNone, 0.5f);
    ASSERT_FALSE(alone.empty());
    double power = 0.0;
    for (float v : alone) power += static_cast<double>(v) * v;
    EXPECT_GT(power / static_cast<double>(alone.size()), 0.01) << "the effect alone is silent";
    EXPECT_LT(MaxDifference(Play(id, Gain::kBefore, 1.0f), aloneHalf, 1.0f), 1e-4) << "gain before";
    EXPECT_LT(MaxDifference(Play(id, Gain::kAfter, 1.0f), alone, 0.5f), 1e-4) << "gain after";
  }
}
