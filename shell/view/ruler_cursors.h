#pragma once
// The two cursor glyphs on each pane's ruler strip: the edit cursor at the
// range's start and, while the project plays, the play cursor. Each glyph
// keeps the pixels it covers, so moving it with the play position puts
// the ruler back without repainting it. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

inline constexpr COLORREF kEditCursorColour = 0x00FFFF;
inline constexpr COLORREF kPlayCursorColour = 0x00C000;
inline constexpr int kCursorGlyphWidth = 9;
inline constexpr int kCursorGlyphHeight = 6;

// Modes of DrawPlayCursors.
inline constexpr int kCursorsMoved = 0;   // only glyphs whose x changed
inline constexpr int kCursorsAll = 1;     // both glyphs of each pane
inline constexpr int kCursorsShowPlay = 2;  // as 1, the play glyph even when nothing plays

// Places the glyphs on the rulers of pane `pane` (-1 every pane) into
// `dc` (null: the project window's own). The play glyph stands at
// `position` when it is not negative, else at the play position. Mode 2
// with no position and no playback shows the play glyph at the range's
// lower end. Nothing without a window, for a pane of no width, or in
// mode 0 when neither glyph moved.
void DrawPlayCursors(ProjektInfo* project, HDC dc, int pane, int64_t position, int mode);
// The same over a given layout (the paint's own).
struct PaneLayout;
void DrawPlayCursorsIn(ProjektInfo* project, HDC dc, const PaneLayout& layout, int pane, int64_t position, int mode);
inline void RefreshPlayCursors(ProjektInfo* project, HDC dc, int pane) {
  DrawPlayCursors(project, dc, pane, -1, kCursorsMoved);
}
inline void MovePlayCursor(ProjektInfo* project, HDC dc, int pane, int64_t position) {
  DrawPlayCursors(project, dc, pane, position, kCursorsMoved);
}
// The ruler strips were painted over: the glyphs keep no pixels to put
// back and are drawn anew by the next call.
void ForgetPlayCursors(const ProjektInfo* project);
// The x each glyph of a pane was last drawn at (-1: not shown).
[[nodiscard]] int EditCursorGlyphX(const ProjektInfo* project, int pane);
[[nodiscard]] int PlayCursorGlyphX(const ProjektInfo* project, int pane);
// The project is gone: its glyphs with it.
void ReleasePlayCursors(const ProjektInfo* project);

}  // namespace rx
