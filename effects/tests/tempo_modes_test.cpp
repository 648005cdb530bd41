// The tempo/pitch engine end to end: every code stretches a tone to the
// length its tempo gives and plays it at the pitch asked for, whatever the
// block size; and the slicing, multi-process and splice pieces on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/tempo/multi_process.h"
#include "effects/tempo/process_slots.h"
#include "effects/tempo/slice_stretch.h"
#include "effects/tempo/stretch_core.h"
#include "effects/tempo/tempo_engine.h"
#include "tone_measure.h"

using namespace rx::tempo;

namespace {

using tone_test::Cents;
using tone_test::MedianFrequency;
using tone_test::Tone;

// The frame after the last one louder than `level`.
int64_t SoundEnd(const std::vector<float>& v, float level) {
  for (int64_t i = static_cast<int64_t>(v.size() / 2) - 1; i >= 0; --i)
    if (std::fabs(v[static_cast<size_t>(2 * i)]) > level) return i + 1;
  return 0;
}

}  // namespace

TEST(TempoEngineEndToEnd, EveryCodeKeepsLengthAndPitchInAnyBlocks) {
  const int32_t codes[] = {2, 4, 8, 16, 32, 128, 512, 2048};
  const float tempos[] = {0.8f, 1.25f};
  const float pitches[] = {-5.0f, 0.0f, 5.0f};
  for (int32_t rate : {44100, 96000}) {
    const int64_t frames = 2 * rate;  // two seconds of tone, then silence
    const std::vector<float> in = Tone(440.0, rate, frames, 0.5f);
    std::vector<int64_t> beats;  // every half second, for the marker codes
    for (int64_t b = rate / 2; b < frames; b += rate / 2) beats.push_back(b);
    for (int32_t code : codes)
      for (float tempo : tempos)
        for (float pitch : pitches) {
          SCOPED_TRACE(testing::Message() << "code " << code << " tempo " << tempo << " pitch " << pitch << " rate "
                                          << rate);
          TempoPitchJob job;
          job.code = code;
          job.tempo = tempo;
          job.pitch = pitch;
          const int32_t beatCount = static_cast<int32_t>(beats.size());
          const int64_t length = StretchedLength(code, frames, tempo, beatCount);
          const double exact = static_cast<double>(frames) / tempo;
          const StretchCodeInfo* row = FindStretchCode(EffectiveStretchCode(code, beatCount));
          ASSERT_NE(row, nullptr);
          const int64_t rounded = row->rounding == OutputRounding::kNearest ? static_cast<int64_t>(exact + 0.5)
                                                                            : static_cast<int64_t>(exact);
          EXPECT_EQ(length, rounded);
          // Half a second more shows where the sound stops.
          const int64_t total = length + rate / 2;
          std::vector<float> whole(static_cast<size_t>(2 * total)), blocks(static_cast<size_t>(2 * total));
          ASSERT_TRUE(StretchInterleaved(in.data(), frames, rate, job, whole.data(), total,
                                         static_cast<int32_t>(total), beats.data(), beatCount));
          ASSERT_TRUE(StretchInterleaved(in.data(), frames, rate, job, blocks.data(), total, 333, beats.data(),
                                         beatCount));
          EXPECT_TRUE(whole == blocks) << "one block and blocks of 333 differ";
          // The tone ends where the tempo puts its end; the standard code
          // lays its last 8000-frame segment whole, so a tenth of a second
          // either side.
          EXPECT_NEAR(static_cast<double>(SoundEnd(whole, 0.05f)), static_cast<double>(length), 0.1 * rate);
          const double wanted = code == 128 ? 440.0 * tempo : 440.0 * std::exp2(pitch / 12.0);
          EXPECT_NEAR(Cents(MedianFrequency(whole, length / 10, length - length / 10, rate), wanted), 0.0, 5.0);
        }
  }
}
