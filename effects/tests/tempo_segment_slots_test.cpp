// The high-quality stretch (code 2048) run offline with the onset analysis
// the program installs: its segments are cut at the onsets that fit the
// analysis' beat grid, and only the process slots a segment ran in hold a
// phase vocoder's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "effects/beats/beat_input_analysis.h"
#include "effects/tempo/tempo_analysis.h"
#include "effects/tempo/tempo_engine.h"
#include "effects/tempo/tempo_setup.h"
#include "offline_tempo_effect.h"
#include "test_effects.h"

namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kBlockFrames = 4096;
constexpr int64_t kInputFrames = 6 * kRate;

struct Click {
  int64_t at;
  float level;
};

// A quiet tone with short clicks on it.
std::vector<float> TonedClicks(const std::vector<Click>& clicks) {
  std::vector<float> v(static_cast<size_t>(2 * kInputFrames));
  for (int64_t i = 0; i < kInputFrames; ++i)
    v[static_cast<size_t>(2 * i)] = v[static_cast<size_t>(2 * i + 1)] =
        static_cast<float>(0.1 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / kRate));
  for (const Click& c : clicks)
    for (int64_t i = 0; i < 12; ++i) {
      const float g = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / 12.0));
      v[static_cast<size_t>(2 * (c.at + i))] += c.level * g;
      v[static_cast<size_t>(2 * (c.at + i) + 1)] += c.level * g;
    }
  return v;
}

struct Stretched {
  std::vector<int64_t> onsets;   // what the analysis found
  std::vector<int64_t> cuts;     // the positions the segments were cut at
  int32_t slotsWithPhases = 0;
  int32_t slotsRun = 0;  // slots a segment was started in
  int32_t unlike = 0;    // slots that hold phases but ran nothing, or ran without them
};

// Plays the stretch through, then reads what its engine kept.
Stretched Stretch(const std::vector<float>& samples, float lengthFactor) {
  rx::InstallBeatInputAnalysis();
  OfflineFloatInput input;
  input.samples = &samples;
  const rx::tempo::StretchCodeInfo* row = rx::tempo::FindStretchCode(2048);
  CTempoPitchEff* effect = StartOfflineTempoEffect(static_cast<float>(row->parameter), 1.0f / lengthFactor, 0.0f,
                                                   0.0f, kRate, kBlockFrames, input.Desc(), &OfflineFloatInput::Fill);
  Stretched run;
  if (!effect) {
    rx::tempo::SetBeatInputAnalysis(nullptr);
    ADD_FAILURE() << "the effect did not start";
    return run;
  }
  const int64_t frames = static_cast<int64_t>(static_cast<double>(kInputFrames) * lengthFactor);
  std::vector<float> out(2 * kBlockFrames);
  for (int64_t done = 0; done < frames; done += kBlockFrames)
    EXPECT_GE(effect->Process(reinterpret_cast<uint8_t*>(out.data()), kBlockFrames * 8, nullptr, nullptr), 0);
  const rx::tempo::TempoPitchEngine* e = rx::tempo::GetTempoPitchEngine(effect->GetFillContext());
  EXPECT_NE(e, nullptr);
  if (e) {
    for (int64_t p : e->positions)
      if (p != 0) run.onsets.push_back(p);
    for (int64_t p : e->grid.ordered)
      if (p != 0) run.cuts.push_back(p);
    for (int32_t i = 0; i < rx::tempo::kProcessSlotCount; ++i) {
      const bool phases = e->markerStates[static_cast<size_t>(i)].vocoder.maxFrameLength() > 0;
      const bool ran = e->slots.slot(i).sequence > 0;
      run.slotsWithPhases += phases ? 1 : 0;
      run.slotsRun += ran ? 1 : 0;
      run.unlike += phases != ran ? 1 : 0;
    }
  }
  effect->LocalPlayStop();
  effect->GlobalPlayStop();
  effect->Release();
  rx::tempo::SetBeatInputAnalysis(nullptr);
  return run;
}

bool Near(const std::vector<int64_t>& found, int64_t at) {
  return std::any_of(found.begin(), found.end(), [&](int64_t p) { return std::llabs(p - at) <= 350; });
}

}  // namespace

// A weak click 3000 frames after a strong one is an onset of the analysis,
// but once the clicks have shown their beat, a close follower that is not
// as strong stands in for nothing on its grid: the segments are cut at the
// strong clicks alone.
TEST(TempoSegmentSlots, SegmentsAreCutAtTheOnsetsOnTheBeatGrid) {
  ActiveRecordPools pools;
  constexpr int64_t kWeak = 11025 + 6 * 22050 + 3000;
  std::vector<Click> clicks;
  for (int64_t k = 0; k < 11; ++k) clicks.push_back({11025 + 22050 * k, 0.8f});
  clicks.push_back({kWeak, 0.3f});
  for (float length : {0.8f, 1.25f}) {
    SCOPED_TRACE(testing::Message() << "length x" << length);
    const Stretched run = Stretch(TonedClicks(clicks), length);
    for (const Click& c : clicks) {
      EXPECT_TRUE(Near(run.onsets, c.at)) << "onset at " << c.at;
      EXPECT_EQ(Near(run.cuts, c.at), c.at != kWeak) << "cut at " << c.at;
    }
  }
}

// Offline a slot takes its vocoder's phases when a segment first runs in
// it: the slots segments ran in hold them, the rest (most of the twenty)
// none.
TEST(TempoSegmentSlots, OnlyTheSlotsSegmentsRanInHoldPhases) {
  ActiveRecordPools pools;
  std::vector<Click> clicks;
  for (int64_t at = 9000; at < kInputFrames - 9000; at += 6000) clicks.push_back({at, 0.8f});
  // Shortened, a segment's end overlaps the next one's start.
  const Stretched run = Stretch(TonedClicks(clicks), 0.8f);
  EXPECT_GT(run.onsets.size(), 30u);
  EXPECT_GE(run.slotsRun, 2);
  EXPECT_EQ(run.unlike, 0);
  EXPECT_LT(run.slotsWithPhases, rx::tempo::kProcessSlotCount);
}
