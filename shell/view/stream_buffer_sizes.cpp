#include "shell/view/stream_buffer_sizes.h"

#include "effects/framework/fill_context.h"
#include "shell/services/option_table.h"

namespace rx {
namespace {

constexpr int kOptionMaxBuffer = 12;
constexpr int kOptionStartBuffer = 13;
constexpr int32_t kNegativeOptionFrames = 1024;

}  // namespace

int32_t GetDirectXMaxBufferSize() {
  const int32_t play = GetPlayBufferSize();
  const int value = GetOptionValue(kOptionMaxBuffer);
  if (value > 0) return value < play ? value : play;
  if (value < 0) return play > kNegativeOptionFrames ? kNegativeOptionFrames : play;
  return play;
}

int32_t GetDirectXStartBufferSize() {
  int64_t frames = GetOptionValue(kOptionStartBuffer);
  if (frames <= 0) frames = GetDirectXMaxBufferSize();
  // A huge option must not wrap into a negative byte count.
  const int64_t bytes = frames * (ProgramProcessesInFloat() ? 8 : 4);
  return bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
}

}  // namespace rx
