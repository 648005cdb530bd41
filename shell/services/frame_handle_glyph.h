#pragma once
// The main window's handle glyph: the small knob the project windows show
// on an object's handles. A mask, width x height, row by row; the views
// invert the pixels it sets, so that drawing it twice gives the picture
// back. Constant data; any thread.
#include <cstdint>

namespace rx {

struct HandleGlyph {
  int width = 0, height = 0;
  // Bit (width - 1 - column) of row `row` set: the pixel belongs to the glyph.
  const uint8_t* rows = nullptr;
  [[nodiscard]] bool Set(int column, int row) const {
    return column >= 0 && column < width && row >= 0 && row < height && ((rows[row] >> (width - 1 - column)) & 1) != 0;
  }
};
[[nodiscard]] const HandleGlyph& FrameHandleGlyph();

}  // namespace rx
