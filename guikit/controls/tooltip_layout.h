#pragma once
// The tooltip's geometry apart from its window: lines measured into bands,
// wrapping at a forced width, the text position of every line, and where
// the tip (and a balloon's tail) goes on the screen.
//
// Any thread; nothing shared.
#include <functional>
#include <string>
#include <vector>

#include "guikit/controls/tooltip_markup.h"

namespace rx {

struct QVToolTipLine {
  std::string text;  // with link markers
  int width = 0;
  int height = 0;
};

struct QVToolTipMeasure {
  // Extent of plain text in the default font.
  std::function<SIZE(const std::string&)> text;
  // Width and height of link number `index` (0 for an index past the links).
  std::function<SIZE(int index)> link;
};

struct QVToolTipLayout {
  std::vector<QVToolTipLine> lines;
  SIZE window{};
  bool multiLine = false;
  std::string text;  // the (wrapped) text laid out
};

// Steps of measuring, banding and wrapping; `style` gets the band heights.
[[nodiscard]] QVToolTipLayout QVToolTipLayOut(const std::string& text, QVToolTipStyle* style,
                                              const QVToolTipMeasure& measure);
// Top-left of every line's text (before centring within the line height);
// `origin` is the text origin offset of rounding and tail.
[[nodiscard]] std::vector<POINT> QVToolTipLinePositions(const QVToolTipLayout& layout, const QVToolTipStyle& style,
                                                        POINT origin);

inline constexpr int kQVTTTailHeight = 14;
enum : UINT {
  QVTT_SHOW_CREATED = 0x1,
  QVTT_SHOW_VISIBLE = 0x2,
  QVTT_SHOW_CHECKTIMER = 0x4,
  QVTT_SHOW_GROWONLY = 0x8,
  QVTT_SHOW_ABOVE = 0x10,
  QVTT_SHOW_MULTILINE = 0x40,
};

struct QVToolTipPlacement {
  int x = 0, y = 0;
  SIZE size{};
  POINT origin{};  // text origin offset
  bool hasTail = false;
  bool tailTop = false;
  POINT tail[3]{};  // window coordinates
  RECT body{};      // the body region (rounded with QVTT_STYLE_ROUNDED)
};

// Placement for a tip of `window` size shown at `point` with `flags` on
// `screen`.
[[nodiscard]] QVToolTipPlacement QVToolTipPlace(POINT point, UINT flags, SIZE window, const RECT& screen,
                                                const QVToolTipStyle& style);

}  // namespace rx
