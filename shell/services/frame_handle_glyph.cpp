#include "shell/services/frame_handle_glyph.h"

namespace rx {
namespace {

// A 6 x 6 knob with its corners cut.
constexpr uint8_t kKnob[6] = {0b011110, 0b111111, 0b111111, 0b111111, 0b111111, 0b011110};

}  // namespace

const HandleGlyph& FrameHandleGlyph() {
  static const HandleGlyph glyph{6, 6, kKnob};
  return glyph;
}

}  // namespace rx
