/*
 * Exercises the real PortAudio back end on whatever machine runs it, and the rules by which
 * AudioBackends picks and orders the back ends. Since the hardware is unknown, expectations are
 * relations between results, not fixed device counts. The RX_AUDIO variable steers the choice, so
 * the tests clear it around the calls it would affect. The last two tests work as a pair: one
 * starts this same program again as a child that runs only the other, and reads what the child
 * wrote to its standard error.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/portaudio_backend.h"
#include "platform/testing/scratch_folder.h"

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
    // -1 stands for no default device. With an empty list the two bounds leave -1 as the one value
    // that passes.
    EXPECT_GE(d, -1);
    EXPECT_LT(d, static_cast<int>(devices.size()));
  }
  StreamParams p;
  // Indexes run from 0 to size - 1, so the size is the first number that names no device; without
  // hardware that is 0.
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

AudioBackend* FindNull(const std::vector<AudioBackend*>& all) {
  for (AudioBackend* b : all) {
    if (b->Name() == "Null") return b;
  }
  return nullptr;
}

TEST(AudioBackends, NullBackendIsAlwaysThereAndDefaultWithoutADevice) {
  unsetenv("RX_AUDIO");
  const auto all = AudioBackends();
  AudioBackend* null = FindNull(all);
  ASSERT_NE(null, nullptr);
  const auto devices = null->EnumerateDevices();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_TRUE(devices[0].isNull);
  EXPECT_EQ(devices[0].name, "Null output");
  // The first back end is the default one: a real one only when it can play.
  auto real = PortAudioBackend::Create();
  const bool canPlay = real != nullptr && real->HasOutputDevice();
  // Compares two truth values, so it checks both directions: null in front when nothing can play,
  // and not in front otherwise.
  EXPECT_EQ(all.front() == null, !canPlay);

  setenv("RX_AUDIO", "NULL", 1);
  const auto forced = AudioBackends();
  // Cleared before the assertions, because a failing ASSERT leaves the test at once and the
  // setting would reach later tests.
  unsetenv("RX_AUDIO");
  ASSERT_EQ(forced.size(), 1u);
  EXPECT_EQ(forced[0], null);
}

TEST(AudioBackends, OrderPutsTheNullDeviceFirstWhenNothingCanPlay) {
  auto null = AudioBackends().back();
  auto real = PortAudioBackend::Create();
  if (!real) GTEST_SKIP() << "PortAudio does not start here";
  struct Case {
    bool canPlay;
    std::vector<AudioBackend*> expected;
  } cases[] = {{true, {real.get(), null}}, {false, {null, real.get()}}};
  for (const Case& c : cases) EXPECT_EQ(OrderBackends(real.get(), c.canPlay, null), c.expected);
  // A real back end that did not start is passed as a null pointer and takes no place in the list.
  EXPECT_EQ(OrderBackends(nullptr, false, null), std::vector<AudioBackend*>{null});
}

// Runs in a process of its own (started by the test below), where nothing
// has started the sound libraries yet.
TEST(AudioBackends, StartInFreshProcess) {
  if (std::getenv("RX_AUDIO_FRESH_CHILD") == nullptr) GTEST_SKIP() << "only as a child";
  EXPECT_FALSE(AudioBackends().empty());
}

TEST(AudioBackends, StartingLeavesTheConsoleQuiet) {
  std::string errPath = rx::ScratchFolder() + "/rx_audio_stderr_XXXXXX";
  // mkstemp replaces the X's in errPath itself, so the string holds the real name that unlink
  // needs later.
  const int errFd = mkstemp(errPath.data());
  ASSERT_GE(errFd, 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Descriptors 1 and 2 stay redirected across execv, so the messages of the new program land in
    // the file.
    dup2(errFd, 2);
    const int out = open("/dev/null", O_WRONLY);
    dup2(out, 1);
    setenv("RX_AUDIO_FRESH_CHILD", "1", 1);
    unsetenv("RX_AUDIO");
    char filter[] = "--gtest_filter=AudioBackends.StartInFreshProcess";
    char self[] = "/proc/self/exe";
    char* argv[] = {self, filter, nullptr};
    execv(self, argv);
    // Reached only when execv fails. _exit skips the exit handlers copied from the parent, and 127
    // makes the status check there fail.
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string text;
  char buf[4096];
  ssize_t n;
  // The child's descriptor shares its file offset with this one, so its writes have moved the
  // offset to the end; without the rewind nothing would be read.
  lseek(errFd, 0, SEEK_SET);
  while ((n = read(errFd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(errFd);
  unlink(errPath.c_str());
  EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
  EXPECT_EQ(text.find("jack"), std::string::npos) << text;
  EXPECT_EQ(text.find("Jack"), std::string::npos) << text;
}

}  // namespace
}  // namespace rx::audio
