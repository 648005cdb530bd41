/*
 * Runs the scroll row below the strips and keeps the strip area a whole number of columns wide.
 * Presses on the row become calls to ScrollMixerBy or ScrollMixerTo. FitMixerToWidth and
 * AdjustVisibleStrips each work out a change in columns, store the new visible count in the
 * window, pass the pixel difference to WidenMixerStripArea and then limit the first strip again.
 * Counts are kept in strips but widths in columns, so ColumnStrips converts between them.
 */
#include "io/mixer/strip_scrolling.h"

#include <algorithm>
#include <cmath>

#include "io/mixer/mixer_frame.h"
#include "io/mixer/mixer_geometry.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_sections.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// The built-in row: 14 pixels high, 4 above the strip area's bottom.
constexpr int kRowHeight = 14, kRowBottomGap = 4, kArrowWidth = 14;

// A clear bit means pairs, so a layout with no options set is paired.
bool Paired() { return (GetMixerLayout().options2 & kLayoutTracksSingle) == 0; }
int ColumnStrips() { return Paired() ? 2 : 1; }

// Only the left button's id is tested; a control with another id scrolls right.
void ScrollButton(SctrlControl* control, ProjektInfo* project, int, int, float) {
  if (!control) return;
  (void)ScrollMixerBy(project, control->sc_id == kScrollLeftId ? -1 : 1);
}

// A drag sets the first strip to the bar's position; a click beside the
// thumb pages by the strips in view.
void ScrollBarMoved(SctrlControl* control, ProjektInfo* project, int, int, float) {
  SctrlScrollbar* bar = SctrlAsScrollbar(control);
  ProjectMixer* m = GetProjectMixer(project);
  if (!bar || !m) return;
  const SctrlWindow& w = m->window;
  const int k = ColumnStrips();
  // 16 and 17 page left and right by the strips in view, 18 and 19 step one column, so a pair
  // stays whole. Other values take the bar's position as a share of all strips: 0.25 of 40 strips
  // makes strip 10 the first.
  switch (bar->sc_scroll_command) {
    case 16: (void)ScrollMixerTo(project, w.sw_first_strip - w.sw_visible_strips); break;
    case 17: (void)ScrollMixerTo(project, w.sw_first_strip + w.sw_visible_strips); break;
    case 18: (void)ScrollMixerTo(project, w.sw_first_strip - k); break;
    case 19: (void)ScrollMixerTo(project, w.sw_first_strip + k); break;
    default: (void)ScrollMixerTo(project, int(bar->sc_scroll_pos * w.sw_strip_count)); break;
  }
  // The command is used up here; left set, it would send the next call into the same paging case
  // unless something else had overwritten it.
  bar->sc_scroll_command = 0;
}

// The parts are looked up by id on each use, with no pointers kept; callers must allow for null.
SctrlControl* RowControl(ProjectMixer* m, int id) { return SctrlFindControl(&m->area, id, kSctrlNoTrack, 0); }


}  // namespace

void BuildMixerScrollControls(ProjectMixer* m) {
  if (!m) return;
  SctrlGroup& area = m->area;
  // An area 300 high puts the row at 282; one lower than 18 pixels puts it at 0 instead of above
  // the area.
  const int top = std::max(0, area.sc_height - kRowHeight - kRowBottomGap);
  // An area 400 wide gives a bar of 372 between its two 14-pixel arrows, with the right arrow at
  // 386. WidenMixerStripArea repeats this formula, so the two must change together.
  const int barWidth = std::max(area.sc_width - 2 * kArrowWidth, 10);
  struct Part {
    int id, kind, x, width;
  };
  const Part parts[] = {{kScrollLeftId, SCTRL_BUTTON, 0, kArrowWidth},
                        {kScrollBarId, SCTRL_SCROLLBAR, kArrowWidth, barWidth},
                        {kScrollRightId, SCTRL_BUTTON, kArrowWidth + barWidth, kArrowWidth}};
  for (const Part& p : parts) {
    SctrlControl* c = SctrlCreateControl(&area, p.kind, p.x, top, p.width, kRowHeight);
    if (!c) continue;
    SctrlSetId(c, p.id, kSctrlNoTrack, 0);
    c->sc_style |= SCTRL_STYLE_NO_FOCUS;
    if (SctrlButton* b = SctrlAsButton(c)) {
      b->sc_button_style |= SCTRL_BUTTON_ON_RELEASE | SCTRL_BUTTON_MOMENTARY;
      c->sc_state |= 0x100;
      SctrlSetText(c, p.id == kScrollLeftId ? "<" : ">", -1, -1);
      c->sc_on_change = ScrollButton;
    } else {
      c->sc_state |= 0x180;
      c->sc_on_change = ScrollBarMoved;
    }
  }
  // The row's first visibility comes from the counts, by the same rule as later updates.
  ShowMixerScrollControls(m);
}

void ShowMixerScrollControls(ProjectMixer* m) {
  if (!m) return;
  const SctrlWindow& w = m->window;
  // 8 visible of 12 strips shows the row; 8 of 8, or none visible, hides it.
  const bool shown = w.sw_visible_strips > 0 && w.sw_visible_strips < w.sw_strip_count;
  for (int id : {kScrollLeftId, kScrollBarId, kScrollRightId})
    if (SctrlControl* c = RowControl(m, id)) {
      const uint32_t bits = SCTRL_STATE_DRAWN | SCTRL_STATE_VISIBLE;
      // The old state is kept so that a repeated call which changes nothing causes no redraw.
      const uint32_t before = c->sc_state;
      c->sc_state = shown ? c->sc_state | bits : c->sc_state & ~bits;
      if (c->sc_state != before) SctrlInvalidate(c);
    }
}

int FitMixerToWidth(ProjectMixer* m, int clientWidth, double scale) {
  if (!m) return 0;
  SctrlWindow& w = m->window;
  const MixerLayout& l = GetMixerLayout();
  const int k = ColumnStrips();
  const int column = l.track_width;  // one strip, or one pair
  // Without a column width there is nothing to divide by, so the console keeps its present width.
  if (column <= 0) return w.sc_width;
  StripRoom room;
  room.clientWidth = clientWidth;
  room.scale = scale;
  // Everything that is not strip area (the head and the panels at the right) counts as fixed and
  // is taken from the room for strips.
  room.fixedWidth = w.sc_width - m->area.sc_width;
  room.trackWidth = column;
  room.paired = k == 2;
  room.stripCount = w.sw_strip_count;
  // The result is in strips, so it is divided by k to compare with the columns the area holds.
  // With columns 120 wide, a paired view of 12 strips needs 6; an area of 960 holds 8, so dx is
  // -240.
  const int visible = VisibleStripsFor(room);
  // The area's own width says how many columns it holds now (a restored
  // view may have changed the count alone).
  const int dx = (visible / k - m->area.sc_width / column) * column;
  w.sw_visible_strips = visible;
  WidenMixerStripArea(m, dx);
  // Fewer strips left than the view needs: it starts further left.
  w.sw_first_strip = LimitFirstStrip(w.sw_first_strip, w.sw_visible_strips, w.sw_strip_count, k == 2);
  // The strips are laid out last, once the area's width and the first strip are both final.
  LayoutMixerStrips(m);
  w.sw_redraw_all = 1;
  SctrlInvalidate(&w);
  return w.sc_width;
}

// Only ever narrows the view: without surplus columns the sizes and the first strip stay as they
// are.
int AdjustVisibleStrips(ProjectMixer* m) {
  if (!m) return 0;
  SctrlWindow& w = m->window;
  const int k = ColumnStrips();
  const int column = GetMixerLayout().track_width;
  const int e = column > 0 ? SurplusStripColumns(w.sw_visible_strips, w.sw_strip_count, k == 2, column) : 0;
  if (e > 0) {
    // In the paired layout a surplus of 2 columns takes 4 from the strip count but only 2 column
    // widths from the area.
    w.sw_visible_strips -= e * k;
    WidenMixerStripArea(m, -e * column);
    w.sw_first_strip = LimitFirstStrip(w.sw_first_strip, w.sw_visible_strips, w.sw_strip_count, k == 2);
    w.sw_redraw_all = 1;
    SctrlInvalidate(&w);
    // With no frame window open, only the console's own sizes change.
    if (HWND frame = w.sw_hwnd) {
      ResizeMixerFrameBy(frame, -e * column);
      (void)InvalidateRect(frame, nullptr, TRUE);
    }
  }
  // Needed even when no column went: a changed strip count alone can make the row necessary or
  // needless.
  ShowMixerScrollControls(m);
  return e;
}

void WidenMixerStripArea(ProjectMixer* m, int dx) {
  if (!m || dx == 0) return;
  SctrlSetSize(&m->area, std::max(m->area.sc_width + dx, 0), m->area.sc_height);
  // The row is laid out from the area's new width, not moved by dx: the
  // bar's least width would otherwise be lost on the way down and back.
  SctrlControl* bar = RowControl(m, kScrollBarId);
  SctrlControl* right = RowControl(m, kScrollRightId);
  const int barWidth = std::max(m->area.sc_width - 2 * kArrowWidth, 10);
  if (bar) SctrlSetSize(bar, barWidth, bar->sc_height);
  // The right arrow moves to the bar's new right edge, measured from where it stands now. When the
  // area grows from 400 to 520, the bar grows from 372 to 492 and the arrow moves 120.
  if (bar && right) SctrlMoveControls(right, bar->sc_rect.left + barWidth - right->sc_rect.left, 0, kSctrlShowKeep, 0);
  // A panel the skin gives no width is not there to move.
  for (SctrlGroup* panel : {&m->master, &m->spare, &m->tail}) {
    if (panel->sc_width <= 0) continue;
    // The panel and its stored relative x take the same dx, which keeps the two in step.
    SctrlMoveControls(panel, dx, 0, kSctrlShowKeep, 0);
    panel->sc_relx += dx;
  }
  SctrlWindow& w = m->window;
  SctrlSetSize(&w, w.sc_width + dx, w.sc_height);
  // The window holds its width a second time here, so both values must change by the same amount.
  w.sw_size[0] += dx;
}

}  // namespace rx
