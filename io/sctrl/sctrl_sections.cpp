#include "io/sctrl/sctrl_sections.h"

#include <cstdlib>

#include "io/sctrl/mixer_layout.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

void MoveOne(SctrlControl* c, int dx, int dy, int show) {
  c->sc_rect.left += dx;
  c->sc_rect.right += dx;
  c->sc_rect.top += dy;
  c->sc_rect.bottom += dy;
  const int visible = show == 17 ? 1 : show == 16 ? 0 : show;
  if (visible == 1) c->sc_state |= SCTRL_STATE_VISIBLE;
  else if (visible == 0) c->sc_state &= ~SCTRL_STATE_VISIBLE;
  if (c->sc_kind == SCTRL_CHILD_WINDOW)
    if (HWND hosted = static_cast<HWND>(static_cast<SctrlChild*>(c)->sc_child)) {
      if (visible != -1) ShowWindow(hosted, visible ? SW_SHOW : SW_HIDE);
      if (dx || dy) {
        RECT r;
        GetWindowRect(hosted, &r);
        POINT p{r.left, r.top};
        if (HWND parent = GetParent(hosted)) ScreenToClient(parent, &p);
        SetWindowPos(hosted, nullptr, p.x + dx, p.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
}

void Move(SctrlControl* c, int dx, int dy, int show, int group, bool inStrip) {
  if (!c) return;
  if (group == 0 || group == std::abs(c->sc_group)) MoveOne(c, dx, dy, show);
  SctrlGroup* g = SctrlAsGroup(c);
  if (!g) return;
  const bool stripFlag = show == 16 || show == 17;
  if (g->sc_children)
    for (SctrlControl* child = g->sc_children->first; child; child = child->sc_next) {
      if (stripFlag && inStrip && child->sc_kind == SCTRL_STRIP) continue;
      Move(child, dx, dy, show, group, inStrip || c->sc_kind == SCTRL_STRIP);
    }
  if (c->sc_kind == SCTRL_STRIP_AREA)
    SctrlWalk(c, -1, [&](SctrlControl* strip) {
      if (strip != c && strip->sc_kind == SCTRL_STRIP && strip->sc_parent == c) Move(strip, dx, dy, show, group, true);
      return false;
    });
}

}  // namespace

void SctrlMoveControls(SctrlControl* root, int dx, int dy, int show, int group) {
  // The root's own record counts as well (a window moves its children).
  if (SctrlIsWindow(root)) {
    auto* g = static_cast<SctrlGroup*>(root);
    if (g->sc_children)
      for (SctrlControl* child = g->sc_children->first; child; child = child->sc_next)
        Move(child, dx, dy, show, group, false);
    return;
  }
  Move(root, dx, dy, show, group, false);
}

int SctrlToggleSection(SctrlWindow* w, int group, int flags) {
  if (!w || group <= 0 || group >= kVisualGroups) return 0;
  const MixerLayout& l = GetMixerLayout();
  int s = 0;
  int follow = -2;  // none
  bool containsMain = false;
  for (int i = 0; i < l.strip_order_count && i < kVisualGroups; ++i) {
    const int g = l.strip_order[i];
    if (g == 3) containsMain = true;
    int v = kSctrlShowKeep;
    if (g == group) {
      const int h = l.section_height[g];
      if (flags & kSectionHide) {
        s -= h;
        if (flags & kSectionUpdateMode) w->sw_mode |= uint32_t(l.hide_bit[g]);
        v = 0;
      } else {
        s += h;
        if (flags & kSectionUpdateMode) w->sw_mode &= ~uint32_t(l.hide_bit[g]);
        v = 1;
      }
    }
    // The EQ section follows the FX section when it has no height of its
    // own - when that section is the one toggled: an FX section that keeps
    // its state leaves the EQ's own switch to hide or show it.
    if (g == 2 && l.section_height[6] == 0 && l.section_height[9] == 0) follow = v;
    if (g == 9 && l.section_height[6] == 0 && l.section_height[9] != 0) follow = v;
    if (g == 6 && follow != -2 && follow != kSctrlShowKeep) v = follow;
    // Sections above the toggled one keep their place; the toggled one and
    // everything below it move by its height.
    if (s != 0 || v != kSctrlShowKeep) SctrlMoveControls(w, 0, s, v, g);
  }
  if (!containsMain) {
    SctrlMoveControls(w, 0, s, kSctrlShowKeep, 4);
    SctrlMoveControls(w, 0, s, kSctrlShowKeep, 5);
    SctrlMoveControls(w, 0, s, 1, 3);
  }
  SctrlInvalidate(w);
  return s;
}

}  // namespace rx
