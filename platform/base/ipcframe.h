#pragma once
// The frames of the messages between programs (see platform/ui/win/interprog.h):
// a 32-bit little-endian length, then that many bytes:
//   u8 kind (1 post, 2 send, 3 answer), u64 target window (0: broadcast),
//   u32 message, u16 name length + name (registered messages), u64 wParam,
//   u64 lParam, u8 argument bits (1 wParam is a window, 2 lParam is a
//   window, 4 lParam is the text), u32 text length + text, i64 result,
//   u8 delivered.
// Read from another program: every field is checked against the bytes there
// are. No Qt here.
#include <cstdint>
#include <string>

namespace rx::platform::ipc {

inline constexpr uint8_t kPost = 1, kSend = 2, kAnswer = 3;
inline constexpr uint8_t kWParamWindow = 1, kLParamWindow = 2, kLParamText = 4;
inline constexpr size_t kMaxFrame = 64 * 1024;

struct Frame {
  uint8_t kind = kPost;
  uint64_t target = 0;
  uint32_t message = 0;
  std::string name;
  uint64_t wParam = 0, lParam = 0;
  uint8_t bits = 0;
  std::string text;
  int64_t result = 0;
  uint8_t delivered = 0;
};

// The frame with its length word.
std::string EncodeFrame(const Frame& f);
// The bytes after the length word; false for a malformed frame.
[[nodiscard]] bool DecodeFrame(const std::string& body, Frame* f);

}  // namespace rx::platform::ipc
