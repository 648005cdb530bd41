/*
 * Draws the edit and play cursor glyphs in the rows just above each pane and remembers, per
 * project and pane, the sprites and the x each glyph was last drawn at. DrawPlayCursors finds the
 * view and a device context, then hands over to DrawPlayCursorsIn, which works out where each
 * glyph belongs, puts the covered pixels back and draws anew. The remembered x lets a call in mode
 * 0 skip a pane where nothing moved. Once the ruler has been painted over, ForgetPlayCursors has
 * to run before the next draw, or old pixels would be put back over the new ruler.
 */
#include "shell/view/ruler_cursors.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>

#include "engine/playback/mouse_scrub.h"
#include "engine/playback/play_project.h"
#include "engine/project/viewmap.h"
#include "engine/services/project_engine.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/winapi.h"
#include "shell/dialogs/cursor_sprite.h"
#include "shell/services/track_cursor.h"
#include "shell/view/project_window.h"
#include "shell/view/section.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

struct PaneGlyphs {
  std::unique_ptr<CursorSprite> edit, play;
  int editX = -1, playX = -1;
};
using ProjectGlyphs = std::array<PaneGlyphs, 3>;

// The map is allocated once and never deleted, so no sprite is destroyed among the static objects
// at program exit.
std::map<const ProjektInfo*, ProjectGlyphs>& Glyphs() {
  static auto* m = new std::map<const ProjektInfo*, ProjectGlyphs>;
  return *m;
}

bool InSection(const ViewMapping* m, int64_t position) {
  return position >= m->vm_First && position <= m->vm_Last;
}

}  // namespace

void DrawPlayCursorsIn(ProjektInfo* project, HDC dc, const PaneLayout& layout, int pane, int64_t position, int mode) {
  if (project == nullptr || dc == nullptr) return;
  ProjectGlyphs& glyphs = Glyphs()[project];
  const RangeInfo& r = project->pi_RangeInfo;
  const bool playing = IsPlaybackRunning() && GetPlaybackProject() == project;
  for (int p = 0; p < std::min(layout.count, 3); ++p) {
    if (pane >= 0 && pane != p) continue;
    const RECT& area = layout.panes[p];
    const ViewMapping* m = GetMasterMapping(project, p);
    if (m == nullptr || area.right <= area.left) continue;
    PaneGlyphs& g = glyphs[static_cast<size_t>(p)];
    if (g.edit == nullptr) g.edit = std::make_unique<CursorSprite>(kCursorGlyphWidth, kCursorGlyphHeight, kEditCursorColour);
    if (g.play == nullptr) g.play = std::make_unique<CursorSprite>(kCursorGlyphWidth, kCursorGlyphHeight, kPlayCursorColour);
    // While scrubbing the active pane shows the play glyph alone.
    const bool editShown = InSection(m, r.ri_Left) && !(IsScrubActive(1) != 0 && p == project->pi_ActiveDisplay);
    int64_t play = position >= 0 ? position : GetPlayPosition(project, 0);
    bool playShown = false;
    if (mode == kCursorsShowPlay) {
      // With a range dragged backwards from 5000 to 2000, ri_Left is 5000 and the play glyph
      // stands at 2000.
      if (position < 0 && !playing) play = std::min(r.ri_Left, r.ri_Right);
      playShown = true;
    } else {
      playShown = playing && InSection(m, play);
    }
    const int xEdit = editShown ? PositionToPixel(m, r.ri_Left) : -1;
    // The section is tested again because mode 2 sets playShown without looking at it. An x of -1
    // means not shown, here and in the remembered fields.
    const int xPlay = playShown && play >= 0 && InSection(m, play) ? PositionToPixel(m, play) : -1;
    if (mode == kCursorsMoved && xEdit == g.editX && xPlay == g.playX) continue;
    // Back in the opposite order of drawing: the play glyph may lie over the edit glyph.
    g.play->RestoreUnder(dc);
    g.edit->RestoreUnder(dc);
    const int y = area.top - kCursorGlyphHeight;
    // Both fields are reset after the restore, so a glyph that is not drawn below reads as hidden
    // and not as standing at its old x.
    g.editX = g.playX = -1;
    if (xEdit >= 0) {
      g.edit->Draw(dc, xEdit, y, area.left, area.right);
      g.editX = xEdit;
    }
    if (xPlay >= 0) {
      g.play->Draw(dc, xPlay, y, area.left, area.right);
      g.playX = xPlay;
    }
  }
}

void DrawPlayCursors(ProjektInfo* project, HDC dc, int pane, int64_t position, int mode) {
  if (project == nullptr) return;
  CVel4View* view = GetProjectView(project);
  HWND window = GetProjectViewWindow(project);
  if (view == nullptr || window == nullptr) return;
  // Only a context fetched here is released below; the caller's stays the caller's.
  HDC own = dc == nullptr ? ::GetDC(window) : nullptr;
  if (dc == nullptr && own == nullptr) return;
  DrawPlayCursorsIn(project, dc != nullptr ? dc : own, view->Layout(), pane, position, mode);
  if (own != nullptr) ::ReleaseDC(window, own);
}

void ForgetPlayCursors(const ProjektInfo* project) {
  const auto it = Glyphs().find(project);
  if (it == Glyphs().end()) return;
  for (PaneGlyphs& g : it->second) {
    if (g.edit != nullptr) g.edit->Forget();
    if (g.play != nullptr) g.play->Forget();
    // With -1 remembered, a visible glyph differs from its stored x, so even mode 0 draws it
    // again.
    g.editX = g.playX = -1;
  }
}

int EditCursorGlyphX(const ProjektInfo* project, int pane) {
  const auto it = Glyphs().find(project);
  return it == Glyphs().end() || pane < 0 || pane > 2 ? -1 : it->second[static_cast<size_t>(pane)].editX;
}

int PlayCursorGlyphX(const ProjektInfo* project, int pane) {
  const auto it = Glyphs().find(project);
  return it == Glyphs().end() || pane < 0 || pane > 2 ? -1 : it->second[static_cast<size_t>(pane)].playX;
}

void ReleasePlayCursors(const ProjektInfo* project) { Glyphs().erase(project); }

}  // namespace rx
