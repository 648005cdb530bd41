#include "platform/base/joystick.h"
#include "platform/testing/scratch_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace rx::platform {
namespace {

// A FIFO stands in for the kernel's joystick node: the test writes its
// 8-byte events and can make the device vanish.
class FakeNode {
 public:
  FakeNode() {
    std::string pattern = rx::ScratchFolder() + "/rx-js-XXXXXX";
    if (::mkdtemp(pattern.data())) folder_ = pattern;
    path_ = folder_ + "/js0";
    EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  }
  ~FakeNode() {
    Unplug();
    ::rmdir(folder_.c_str());
  }
  const std::string& path() const { return path_; }
  void Connect() { writer_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK); }
  void Event(int16_t value, uint8_t type, uint8_t number) {
    const uint8_t e[8] = {0, 0, 0, 0, uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF), type, number};
    ASSERT_EQ(::write(writer_, e, sizeof e), ssize_t(sizeof e));
  }
  // The device goes away: its node is removed and its stream ends.
  void Unplug() {
    ::unlink(path_.c_str());
    if (writer_ >= 0) ::close(writer_);
    writer_ = -1;
  }

 private:
  std::string folder_, path_;
  int writer_ = -1;
};

TEST(LinuxJoystick, ReadsScaledEventsAndReportsAVanishedDeviceAsLost) {
  FakeNode node;
  std::unique_ptr<JoystickDevice> device = OpenLinuxJoystick(node.path());
  ASSERT_NE(device, nullptr);
  node.Connect();
  device->SetRanges(0, 200, 0, 100);
  node.Event(32767, 0x02, 0);          // x to the right end
  node.Event(-32767, 0x82, 1);         // initial y at the top end
  node.Event(1, 0x01, 0);              // first button down
  JoystickState state;
  ASSERT_EQ(device->Read(&state), JoystickRead::kOk);
  EXPECT_EQ(state.x, 200);
  EXPECT_EQ(state.y, 0);
  EXPECT_EQ(state.button, 0x80);
  EXPECT_EQ(device->Read(&state), JoystickRead::kOk) << "no new events: the same state";
  EXPECT_EQ(state.x, 200);

  node.Unplug();
  EXPECT_EQ(device->Read(&state), JoystickRead::kLost);
  EXPECT_FALSE(device->Acquire()) << "the node is gone";
  EXPECT_EQ(device->Read(&state), JoystickRead::kLost);
}

TEST(LinuxJoystick, AMissingDeviceOpensNothing) {
  EXPECT_EQ(OpenLinuxJoystick("/nonexistent/js0"), nullptr);
}

}  // namespace
}  // namespace rx::platform
