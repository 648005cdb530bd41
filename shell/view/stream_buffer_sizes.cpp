#include "shell/view/stream_buffer_sizes.h"

#include "effects/framework/fill_context.h"
#include "io/plugins/filter_graph.h"
#include "shell/services/option_table.h"

namespace rx {
namespace {

constexpr int kOptionMaxBuffer = 12;
constexpr int kOptionStartBuffer = 13;

}  // namespace

int32_t GetDirectXMaxBufferSize() {
  // The rule the filter chains cut their blocks by.
  return LimitGraphBufferFrames(GetPlayBufferSize(), GetOptionValue(kOptionMaxBuffer));
}

int32_t GetDirectXStartBufferSize() {
  int64_t frames = GetOptionValue(kOptionStartBuffer);
  if (frames <= 0) frames = GetDirectXMaxBufferSize();
  // A huge option must not wrap into a negative byte count.
  const int64_t bytes = frames * (ProgramProcessesInFloat() ? 8 : 4);
  return bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
}

}  // namespace rx
