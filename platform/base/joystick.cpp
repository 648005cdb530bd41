#include "platform/base/joystick.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace rx::platform {
namespace {

constexpr size_t kEventSize = 8;
constexpr uint8_t kButtonEvent = 0x01;
constexpr uint8_t kAxisEvent = 0x02;
constexpr uint8_t kInitBit = 0x80;

JoystickFactory& Factory() {
  static JoystickFactory factory;
  return factory;
}

class LinuxJoystick : public JoystickDevice {
 public:
  explicit LinuxJoystick(std::string path) : path_(std::move(path)) {}
  ~LinuxJoystick() override { Unacquire(); }

  bool Acquire() override {
    if (fd_ >= 0) return true;
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    pending_.clear();
    return fd_ >= 0;
  }
  void Unacquire() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void SetRanges(int xMin, int xMax, int yMin, int yMax) override {
    range_[0] = xMin;
    range_[1] = xMax;
    range_[2] = yMin;
    range_[3] = yMax;
  }
  JoystickRead Read(JoystickState* out) override {
    if (fd_ < 0) return JoystickRead::kLost;
    uint8_t buffer[256];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        pending_.insert(pending_.end(), buffer, buffer + n);
        const size_t left = ApplyJoystickEvents(pending_.data(), pending_.size(), &raw_);
        pending_.erase(pending_.begin(), pending_.end() - std::ptrdiff_t(left));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      // End of file or a vanished device: it has to be opened again.
      Unacquire();
      return JoystickRead::kLost;
    }
    if (out) {
      out->x = ScaleJoystickAxis(raw_.axis[0], range_[0], range_[1]);
      out->y = ScaleJoystickAxis(raw_.axis[1], range_[2], range_[3]);
      out->button = raw_.button0 ? 0x80 : 0;
    }
    return JoystickRead::kOk;
  }

 private:
  std::string path_;
  int fd_ = -1;
  std::vector<uint8_t> pending_;
  RawJoystick raw_;
  int range_[4] = {-32767, 32767, -32767, 32767};
};

}  // namespace

size_t ApplyJoystickEvents(const uint8_t* data, size_t size, RawJoystick* state) {
  if (!data || !state) return 0;
  size_t at = 0;
  for (; at + kEventSize <= size; at += kEventSize) {
    const uint8_t* e = data + at;
    const auto value = int16_t(uint16_t(e[4]) | uint16_t(e[5]) << 8);
    const uint8_t type = uint8_t(e[6] & ~kInitBit);
    const uint8_t number = e[7];
    if (type == kButtonEvent && number == 0) state->button0 = value != 0;
    if (type == kAxisEvent && number < 2) state->axis[number] = value;
  }
  return size - at;
}

int ScaleJoystickAxis(int value, int min, int max) {
  const long long v = std::clamp(value, -32767, 32767);
  return int(min + (v + 32767) * (static_cast<long long>(max) - min) / 65534);
}

void SetJoystickFactory(JoystickFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<JoystickDevice> OpenJoystick() {
  if (Factory()) return Factory()();
  return OpenLinuxJoystick("/dev/input/js0");
}

std::unique_ptr<JoystickDevice> OpenLinuxJoystick(const std::string& path) {
  auto device = std::make_unique<LinuxJoystick>(path);
  if (!device->Acquire()) return nullptr;
  return device;
}

}  // namespace rx::platform
