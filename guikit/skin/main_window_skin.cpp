#include "guikit/skin/main_window_skin.h"

namespace rx {

SkinElementSize GetMainSkinPart(int id, int part) {
  if (part != 0) return {};
  switch (id) {
    // Part 0 of the frame gives the main window's default size crosswise:
    // its height is the window's width.
    case 71: return {700, 1010};
    case 72: return {1010, 28};   // caption
    case 73: return {1010, 22};   // menu bar
    case 74: return {360, 28};    // caption button strip
    case 78: case 79: case 98: return {24, 20};
    case 104: case 105: case 106: return {100, 24};
    case 107: return {1010, 4};
    case 129: return {64, 22};
    default: return {};
  }
}

}  // namespace rx
