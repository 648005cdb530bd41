#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/audio.h"
#include "platform/audio/portaudio_backend.h"

namespace rx::audio {
namespace {

// Build machines have no sound hardware: PortAudio must start or fail
// cleanly, and list whatever it finds, without crashing.
TEST(PortAudioBackend, EnumeratesWhateverThereIs) {
  std::string error;
  auto backend = PortAudioBackend::Create(&error);
  if (!backend) {
    EXPECT_FALSE(error.empty());
    return;
  }
  const auto devices = backend->EnumerateDevices();
  for (std::size_t i = 0; i < devices.size(); ++i) {
    EXPECT_EQ(devices[i].index, static_cast<int>(i));
    EXPECT_FALSE(devices[i].name.empty());
    EXPECT_FALSE(devices[i].isNull);
  }
  for (int d : {backend->DefaultOutputDevice(), backend->DefaultInputDevice()}) {
    EXPECT_GE(d, -1);
    EXPECT_LT(d, static_cast<int>(devices.size()));
  }
  StreamParams p;
  p.device = static_cast<int>(devices.size());
  p.outputChannels = 2;
  p.callback = [](const void*, void*, unsigned long) { return false; };
  const OpenResult r = backend->Open(p);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.error, "There is no audio device number " + std::to_string(devices.size()) + ".");

  // A second back end shares the started library; ending one leaves the
  // other working.
  auto second = PortAudioBackend::Create();
  ASSERT_NE(second, nullptr);
  backend.reset();
  EXPECT_EQ(second->EnumerateDevices().size(), devices.size());
}

TEST(AudioBackends, NullBackendIsAlwaysThereAndLast) {
  unsetenv("RX_AUDIO");
  const auto all = AudioBackends();
  ASSERT_FALSE(all.empty());
  AudioBackend* last = all.back();
  EXPECT_EQ(last->Name(), "Null");
  const auto devices = last->EnumerateDevices();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_TRUE(devices[0].isNull);
  EXPECT_EQ(devices[0].name, "Null output");

  setenv("RX_AUDIO", "NULL", 1);
  const auto forced = AudioBackends();
  unsetenv("RX_AUDIO");
  ASSERT_EQ(forced.size(), 1u);
  EXPECT_EQ(forced[0], last);
}

}  // namespace
}  // namespace rx::audio
