// The high-quality stretch (code 2048) as the program runs it: the onset
// tracker installed as the engine's beat input analysis, the effect in an
// object's chain at the play buffer's block size. Its segments start at
// the onsets, so a click comes out once, where its place in the stretch
// puts it, and a tone under the clicks keeps its level and pitch across
// the joins of the segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/beats/beat_input_analysis.h"
#include "effects/tempo/tempo_analysis.h"
#include "tempo_chain.h"
#include "tone_measure.h"

using tempo_chain::PassSettings;

namespace {

constexpr int32_t kRate = 44100;
constexpr double kTone = 440.0;
constexpr float kToneLevel = 0.1f;
constexpr float kClickLevel = 0.8f;
// Uneven gaps, so no stretch's hops line up with them by chance.
const std::vector<int64_t> kClicks{11025, 25000, 37100, 52300, 63000, 79900, 91500, 107000};
constexpr int64_t kInputFrames = 120000;

// The engine's beat input analysis for one scope, as the program start
// installs it.
class InstalledOnsets {
 public:
  InstalledOnsets() { rx::InstallBeatInputAnalysis(); }
  ~InstalledOnsets() { rx::tempo::SetBeatInputAnalysis(nullptr); }
  InstalledOnsets(const InstalledOnsets&) = delete;
  InstalledOnsets& operator=(const InstalledOnsets&) = delete;
};

// A click: a raised-cosine pulse of this many frames, short enough to be
// an attack, smooth enough that a pitch shift's interpolation keeps its
// height.
constexpr int32_t kClickFrames = 12;

// A quiet tone with clicks on it, silence after kInputFrames.
std::vector<float> TonedClicks(int64_t total) {
  std::vector<float> v = tone_test::Tone(kTone, kRate, total, kToneLevel);
  std::fill(v.begin() + 2 * kInputFrames, v.end(), 0.0f);
  for (int64_t c : kClicks)
    for (int32_t i = 0; i <= kClickFrames; ++i) {
      const float g = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / kClickFrames));
      v[static_cast<size_t>(2 * (c + i))] += kClickLevel * g;
      v[static_cast<size_t>(2 * (c + i) + 1)] += kClickLevel * g;
    }
  return v;
}

struct Play {
  std::vector<float> out;
  double length = 0.0;  // output frames per input frame
};

Play Stretch(float lengthFactor, float pitch, float quality) {
  InstalledOnsets onsets;
  PassSettings s;
  s.algorithm = 8;  // code 2048
  s.tempo = 1.0f / lengthFactor;
  s.pitch = pitch;
  s.quality = quality;
  const int64_t total = static_cast<int64_t>(kInputFrames * lengthFactor) + kRate;
  Play p;
  p.out = tempo_chain::PlayFloatPass(s, TonedClicks(total), static_cast<int32_t>(total));
  p.length = lengthFactor;
  return p;
}

double Peak(const std::vector<float>& v, int64_t from, int64_t to) {
  double peak = 0.0;
  from = std::max<int64_t>(from, 0);
  to = std::min<int64_t>(to, static_cast<int64_t>(v.size() / 2));
  for (int64_t i = from; i < to; ++i)
    peak = std::max({peak, std::fabs(static_cast<double>(v[2 * i])), std::fabs(static_cast<double>(v[2 * i + 1]))});
  return peak;
}

int64_t PeakAt(const std::vector<float>& v, int64_t from, int64_t to) {
  int64_t at = from;
  double peak = -1.0;
  for (int64_t i = std::max<int64_t>(from, 0); i < std::min<int64_t>(to, static_cast<int64_t>(v.size() / 2)); ++i) {
    const double a = std::fabs(static_cast<double>(v[2 * i]));
    if (a > peak) peak = a, at = i;
  }
  return at;
}

struct Case {
  float length;
  float pitch;
  float quality;
};
const Case kCases[] = {
    {0.8f, 0.0f, 0.0f}, {1.25f, 0.0f, 0.0f}, {0.8f, 3.0f, 0.0f},  {1.25f, -3.0f, 0.0f},
    {1.0f, 3.0f, 0.0f}, {1.0f, -3.0f, 24.0f}, {1.25f, 3.0f, 24.0f},
};

}  // namespace

// Each click must come out once: its peak where the stretch puts it, at
// three quarters of its height at least (a click smeared over a frame's
// window, or dropped with the end of a segment, keeps little or nothing
// of it), and nothing near it that stands out of the tone as a second
// click or a pre-echo.
TEST(TempoOnsetStretch, EachClickComesOutOnceWhereTheStretchPutsIt) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "length x" << c.length << " pitch " << c.pitch << " quality " << c.quality);
    const Play p = Stretch(c.length, c.pitch, c.quality);
    for (int64_t click : kClicks) {
      SCOPED_TRACE(testing::Message() << "click at " << click);
      const int64_t expected = std::llround((click + kClickFrames / 2) * p.length);
      const int64_t at = PeakAt(p.out, expected - 1500, expected + 1500);
      EXPECT_NEAR(static_cast<double>(at), static_cast<double>(expected), 300.0);
      EXPECT_GT(Peak(p.out, at, at + 1), 0.75 * kClickLevel);
      // Around it, apart from the click's own frames, only the tone.
      const double around = std::max(Peak(p.out, expected - 3000, at - 3 * kClickFrames),
                                     Peak(p.out, at + 3 * kClickFrames, expected + 3000));
      EXPECT_LT(around, 2.5 * kToneLevel);
    }
  }
}

// Between the clicks the tone keeps its level period by period and its
// pitch, and the stretch ends where its length puts it. Where two
// segments join (just before each click) the new segment starts from its
// source as read while the one before carries the phases its frames have
// taken: started just where the cut falls, the two cross-fade out of
// phase and the tone dips to 0.7 of its level. The joins are judged
// apart from the rest, to the same bounds.
TEST(TempoOnsetStretch, TheToneKeepsItsLevelAndPitchAcrossTheJoins) {
  constexpr int64_t kJoinReach = 400;  // output frames before a click that its join may take
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "length x" << c.length << " pitch " << c.pitch << " quality " << c.quality);
    const Play p = Stretch(c.length, c.pitch, c.quality);
    const double wanted = kTone * std::exp2(c.pitch / 12.0);
    const int64_t window = std::lround(kRate / wanted);
    const int64_t from = std::llround(kClicks.front() * p.length) + 2000;
    const int64_t to = std::llround(kClicks.back() * p.length) - 2000;
    double quietest = 1e9, loudest = 0.0, quietestJoin = 1e9;
    for (int64_t w = from; w + window <= to; w += window / 4) {
      bool nearJoin = false, onClick = false;
      for (int64_t click : kClicks) {
        const int64_t o = std::llround(click * p.length);
        onClick = onClick || (w + window > o - 50 && w < o + 2 * kClickFrames + 100);
        nearJoin = nearJoin || (w + window > o - kJoinReach && w < o + 2 * kClickFrames + 100);
      }
      if (onClick) continue;
      const double level = tone_test::Rms(p.out, w, w + window) * std::sqrt(2.0) / kToneLevel;
      if (nearJoin) {
        quietestJoin = std::min(quietestJoin, level);
        continue;
      }
      quietest = std::min(quietest, level);
      loudest = std::max(loudest, level);
    }
    EXPECT_GT(quietest, 0.9);
    EXPECT_LT(loudest, 1.1);
    EXPECT_GT(quietestJoin, 0.9);
    // The pitch over the longest gap between two clicks.
    const int64_t a = std::llround(kClicks[4] * p.length) + 500, b = std::llround(kClicks[5] * p.length) - 500;
    EXPECT_NEAR(tone_test::Cents(tone_test::CrossingFrequency(p.out, a, b, kRate), wanted), 0.0, 5.0);
    // The tone stops where the input's length x the factor puts it.
    int64_t end = 0;
    for (int64_t i = static_cast<int64_t>(p.out.size() / 2) - 1; i >= 0 && end == 0; --i)
      if (std::fabs(p.out[static_cast<size_t>(2 * i)]) > 0.02f) end = i + 1;
    // (Within 500 frames: the last frames fade out over their windows.)
    EXPECT_NEAR(static_cast<double>(end), kInputFrames * p.length, 500.0);
  }
}
