#include <gtest/gtest.h>

#include <vector>

#include "engine/mixing/block_drivers.h"
#include "engine/mixing/output_conversion.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/playback/output_units.h"

namespace rx {
namespace {

int g_noScrubbingFades = 0;
int Options(int id) { return id == kOptionNoScrubbingFades ? g_noScrubbingFades : 0; }

struct HooksGuard {
  ~HooksGuard() { SetShellStateHooks({}); }
};

// A unit's start fades in and its stop fades out over the device buffer,
// unless the user's "NoScrubbingFades" option asks for hard edges: then the
// buffers play as mixed and the fade word is left as it was.
TEST(UnitStartStopFades, TheNoFadesOptionLeavesTheBuffersAsMixed) {
  HooksGuard guard;
  SetShellStateHooks({&Options, nullptr});
  constexpr int kFrames = 800;
  const struct Case {
    int option;
    uint32_t word;
    bool faded;
  } cases[] = {
      {0, kUnitFadeIn, true},        {1, kUnitFadeIn, false},        {0, kUnitFadingOut, true},
      {1, kUnitFadingOut, false},    {0, kUnitStopRequested, true},  {1, kUnitStopRequested, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "option " << c.option << " word " << c.word);
    g_noScrubbingFades = c.option;
    std::vector<float> buffers[2] = {std::vector<float>(2 * kFrames, 0.5f), std::vector<float>(2 * kFrames, 0.5f)};
    AudioOutUnit unit;
    unit.bufferCount = 2;
    unit.framesPerBuffer = kFrames;
    unit.channels = 2;
    unit.outputSubformat = kOutputFloat;
    unit.ringIndex = 1;
    for (int i = 0; i < 2; ++i) unit.renderTargets[i] = reinterpret_cast<uint8_t*>(buffers[i].data());
    unit.fadeWord = c.word;
    FadeUnitOnStartStop(&unit);
    // A stop fades the buffer before the current one out; the others fade
    // the current one.
    const std::vector<float>& b = buffers[c.word == kUnitStopRequested ? 0 : 1];
    const float edge = c.word == kUnitFadeIn ? b[0] : b[2 * kFrames - 1];
    if (c.faded) {
      EXPECT_NEAR(edge, 0.0f, 2e-3f);
      const int untouched = c.word == kUnitFadeIn ? 400 : kFrames - 401;  // the ramp is 400 frames
      EXPECT_EQ(b[2 * untouched], 0.5f);
      EXPECT_NE(unit.fadeWord, c.word);
    } else {
      for (const std::vector<float>& each : buffers)
        for (const float v : each) ASSERT_EQ(v, 0.5f);
      EXPECT_EQ(unit.fadeWord, c.word);
    }
  }
}

}  // namespace
}  // namespace rx
