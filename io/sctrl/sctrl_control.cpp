/*
 * Creates, links, searches, repaints and destroys the records of a window's control tree.
 * SctrlCreateControl allocates the type for a kind, fills in start values, then links the record
 * to its parent, from which it takes its window pointer. Searches run through SctrlWalk, which
 * reaches the strips of a strip area through an installed callback. Repaint requests end in
 * SctrlInvalidate, which sets flags on the window record and invalidates rectangles. The strip
 * walker, the message sink and the library flags are shared by the whole process.
 */
#include "io/sctrl/sctrl_control.h"

#include <cstring>
#include <new>

#include "io/sctrl/copy_string.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/ui/dlg/msgbox.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

SctrlStripWalker g_stripWalker = nullptr;
SctrlMessageSink g_messageSink = nullptr;

// Gives null instead of throwing when memory runs out, so the result has to be tested.
template <typename T>
SctrlControl* Make() {
  return new (std::nothrow) T();
}

// Deletes the record as the type SctrlAllocControl created for its kind, so the two switches have
// to be changed together. Statics and drag bars are plain SctrlControl records and take the
// default branch.
void FreeRecord(SctrlControl* c) {
  switch (c->sc_kind) {
    case SCTRL_BUTTON:
    case SCTRL_MASTER_EQUALIZER: delete static_cast<SctrlButton*>(c); break;
    case SCTRL_FADER:
    case SCTRL_HFADER:
    case SCTRL_KNOB: delete static_cast<SctrlSlider*>(c); break;
    case SCTRL_SCROLLBAR: delete static_cast<SctrlScrollbar*>(c); break;
    case SCTRL_PEAKMETER: delete static_cast<SctrlMeter*>(c); break;
    case SCTRL_SURROUND_PAN_DISPLAY: delete static_cast<SctrlPanDisplay*>(c); break;
    case SCTRL_CUSTOM: delete static_cast<SctrlCustom*>(c); break;
    case SCTRL_CHILD_WINDOW: delete static_cast<SctrlChild*>(c); break;
    case SCTRL_GROUP: delete static_cast<SctrlGroup*>(c); break;
    case SCTRL_WINDOW: delete static_cast<SctrlWindow*>(c); break;
    default: delete c; break;
  }
}

// sc_children points at the list inside the same record, so a group copied by value would still
// refer to the list of the first one. Children already in the list are dropped, not destroyed.
void InitGroupList(SctrlControl* c) {
  auto* g = static_cast<SctrlGroup*>(c);
  g->sc_list = {};
  g->sc_children = &g->sc_list;
  g->sc_child_count = 0;
}

void Unlink(SctrlControl* c) {
  SctrlGroup* parent = SctrlAsGroup(c->sc_parent);
  if (!parent || !parent->sc_children) return;
  SctrlChildList* list = parent->sc_children;
  // A parent pointer alone does not prove membership. An only child has no neighbours and is
  // recognised by list->first; a control that was already taken out has neither, so a second call
  // leaves the list and the count alone.
  bool inList = list->first == c || c->sc_prev || c->sc_next;
  if (!inList) return;
  if (c->sc_prev) c->sc_prev->sc_next = c->sc_next;
  else if (list->first == c) list->first = c->sc_next;
  if (c->sc_next) c->sc_next->sc_prev = c->sc_prev;
  else if (list->last == c) list->last = c->sc_prev;
  c->sc_next = c->sc_prev = nullptr;
  if (parent->sc_child_count > 0) --parent->sc_child_count;
}

// An id of -1 means any id for plain controls but is compared literally for groups, so a search
// with -1 passes over a group unless its own id is -1. A negative track and a column of -1 match
// anything.
bool Matches(const SctrlControl* c, int id, int track, int column) {
  if (SctrlIsGroup(c)) {
    if (c->sc_id != id) return false;
  } else if (id != -1 && c->sc_id != id) {
    return false;
  }
  if (track >= 0 && c->sc_track != track) return false;
  if (column != -1 && c->sc_column != column) return false;
  return true;
}

// While the window carries this option, the find functions answer null, so callers get no control
// out of a tree being taken down.
bool Destroying(SctrlControl* root) {
  return root && root->sc_window && (root->sc_window->sw_options & SCTRL_OPT_DESTROYING);
}

}  // namespace

// The static is set up on the first call, so the flags hold their defaults whenever they are first
// asked for. Callers change them through the reference.
uint32_t& SctrlLibraryFlags() {
  static uint32_t flags = SCTRL_FLAG_REPORT_MISSING | SCTRL_FLAG_EDIT_APPLIES;
  return flags;
}

SctrlControl* SctrlAllocControl(int kind) {
  SctrlControl* c = nullptr;
  switch (kind) {
    case SCTRL_STATIC:
    case SCTRL_DRAG_BAR: c = Make<SctrlControl>(); break;
    case SCTRL_BUTTON:
    case SCTRL_MASTER_EQUALIZER: c = Make<SctrlButton>(); break;
    case SCTRL_FADER:
    case SCTRL_HFADER:
    case SCTRL_KNOB: c = Make<SctrlSlider>(); break;
    case SCTRL_SCROLLBAR: c = Make<SctrlScrollbar>(); break;
    case SCTRL_PEAKMETER: c = Make<SctrlMeter>(); break;
    case SCTRL_SURROUND_PAN_DISPLAY: c = Make<SctrlPanDisplay>(); break;
    case SCTRL_CUSTOM: c = Make<SctrlCustom>(); break;
    case SCTRL_CHILD_WINDOW: c = Make<SctrlChild>(); break;
    case SCTRL_GROUP: c = Make<SctrlGroup>(); break;
    case SCTRL_WINDOW: c = Make<SctrlWindow>(); break;
    default: return nullptr;
  }
  if (!c) return nullptr;
  // Set here already, because the casts and FreeRecord go by the kind, even before
  // SctrlInitControl has run.
  c->sc_kind = kind;
  if (kind == SCTRL_GROUP || kind == SCTRL_WINDOW) InitGroupList(c);
  return c;
}

// The record must already have the C++ type that belongs to `kind`, as the casts below rely on it.
// Position is in window coordinates. The parent, the sibling links and sc_relx and sc_rely are
// left alone, and so is sc_window except for a window record. A group loses its child list without
// the children being destroyed, so it should be empty when this is called.
void SctrlInitControl(SctrlControl* c, int kind, int x, int y, int width, int height) {
  if (!c) return;
  c->sc_kind = kind;
  c->sc_rect = {x, y, x + width, y + height};
  c->sc_width = width;
  c->sc_height = height;
  c->sc_style = 0;
  c->sc_state = SCTRL_STATE_DRAWN | SCTRL_STATE_VISIBLE;
  std::memset(c->sc_text, 0, sizeof c->sc_text);
  std::memset(c->sc_format, 0, sizeof c->sc_format);
  std::strcpy(c->sc_format, "%.2f");
  c->sc_time_flags = -1;
  c->sc_time_unit = -1;
  c->sc_text_colour = 0xFFFFFFFFu;
  c->sc_text_dx = c->sc_text_dy = 0;
  c->sc_text_right = c->sc_text_bottom = 0;
  c->sc_edit_font = -1;
  c->sc_parent_part_lit = 0;
  c->sc_draw_mode = (kind == SCTRL_FADER || kind == SCTRL_KNOB) ? 5 : kind == SCTRL_HFADER ? 4 : 0;
  for (int i = 0; i < kSctrlPictureSlots; ++i) {
    c->sc_picture[i] = nullptr;
    c->sc_part[i] = {};
  }
  for (COLORREF& colour : c->sc_colour) colour = 0xFFFFFFFFu;
  c->sc_variant = 0;
  c->sc_id = 0;
  c->sc_track = kSctrlNoTrack;
  c->sc_column = 0;
  c->sc_link = 0;
  c->sc_link_mode = 0;
  c->sc_group = 0;
  c->sc_on_change = c->sc_on_press = c->sc_on_release = c->sc_on_context = c->sc_on_repeat = nullptr;
  c->sc_get_position = nullptr;
  c->sc_on_commit = nullptr;
  c->sc_on_edit = nullptr;
  c->sc_on_drop = nullptr;
  c->sc_on_select = nullptr;

  switch (kind) {
    case SCTRL_BUTTON: {
      auto* b = static_cast<SctrlButton*>(c);
      b->sc_saved_variant = 0;
      b->sc_button_style = 2;
      break;
    }
    case SCTRL_MASTER_EQUALIZER: {
      auto* b = static_cast<SctrlButton*>(c);
      b->sc_saved_variant = 0;
      b->sc_button_style = 0x64ffff;  // the colour this kind keeps there
      break;
    }
    case SCTRL_FADER:
    case SCTRL_HFADER:
    case SCTRL_KNOB: {
      auto* s = static_cast<SctrlSlider*>(c);
      s->sc_default = kind == SCTRL_FADER ? 1.0 : kind == SCTRL_KNOB ? 0.0 : 0.5;
      s->sc_value = s->sc_default;
      s->sc_tolerance = 0.01;
      s->sc_link_ref = s->sc_toggle_value = s->sc_drag_start = s->sc_press_value = 0;
      s->sc_step = 0.01;
      // Copied after sc_value has its start value, so the two begin equal.
      s->sc_notified_value = s->sc_value;
      s->sc_slider_style = kind == SCTRL_KNOB ? SCTRL_SLIDER_KNOB_CIRCLE
                           : kind == SCTRL_HFADER ? SCTRL_SLIDER_HFADER_VERTICAL
                                                  : 0;
      std::memset(s->sc_value_text, 0, sizeof s->sc_value_text);
      s->sc_value_box[0] = 0;
      s->sc_value_box[1] = 0;
      s->sc_value_box[2] = 30;
      s->sc_value_box[3] = 11;
      s->sc_value_colour = s->sc_value_colour_default = 0xFFFFFFFFu;
      s->sc_display_step = s->sc_display_min = s->sc_display_max = s->sc_press_value2 = 0;
      s->sc_anchor_x = s->sc_anchor_y = 0;
      s->sc_marker = -1.0;
      s->sc_to_display = s->sc_from_display = nullptr;
      s->sc_format_value = nullptr;
      s->sc_link_map = nullptr;
      // The same four numbers have different start values for each slider kind, which is why
      // SctrlChangeSliderKind takes them from a freshly initialised record.
      if (kind == SCTRL_KNOB) {
        const int geom[4] = {16, 16, 10, 0};
        std::memcpy(s->sc_geom, geom, sizeof geom);
      } else if (kind == SCTRL_FADER) {
        const int geom[4] = {1, 10, 30, 0};
        std::memcpy(s->sc_geom, geom, sizeof geom);
      } else {
        const int geom[4] = {3, 1, 0, 0};
        std::memcpy(s->sc_geom, geom, sizeof geom);
      }
      s->sc_drag_anchor[0] = kind == SCTRL_FADER ? -1 : 0;
      s->sc_drag_anchor[1] = 0;
      s->sc_marker_picture = nullptr;
      s->sc_small_body = nullptr;
      std::memset(s->sc_bar_rect, 0, sizeof s->sc_bar_rect);
      // The style was cleared further up, so a slider starts with this bit alone.
      c->sc_style |= SCTRL_STYLE_SMALL_FONT;
      break;
    }
    case SCTRL_SCROLLBAR: {
      auto* s = static_cast<SctrlScrollbar*>(c);
      s->sc_thumb_start = s->sc_thumb_end = s->sc_drag_x = 0;
      s->sc_scroll_options = 0;
      s->sc_scroll_command = 0;
      s->sc_scroll_pos = s->sc_scroll_start = 0;
      s->sc_scroll_colour = 0xaaaaaa;
      s->sc_scroll_colour2 = 0x646464;
      s->sc_out_light = s->sc_out_dark = 0xFFFFFFFFu;
      break;
    }
    case SCTRL_PEAKMETER: {
      auto* m = static_cast<SctrlMeter*>(c);
      m->sc_level = m->sc_peak = 0;
      m->sc_last_height = m->sc_last_peak = -1;
      m->sc_meter_options = 0;
      break;
    }
    case SCTRL_SURROUND_PAN_DISPLAY: {
      auto* p = static_cast<SctrlPanDisplay*>(c);
      p->sc_source_x[0] = 0.5;
      p->sc_source_x[1] = -1.0;
      p->sc_source_y[0] = 0.5;
      p->sc_source_y[1] = -1.0;
      for (int i = 0; i < 32; ++i) {
        p->sc_point_x[i] = -1.0;
        p->sc_point_y[i] = 0.0;
      }
      std::memset(p->sc_plot_rect, 0, sizeof p->sc_plot_rect);
      p->sc_source_colour = 0x3232ff;
      p->sc_point_colour = 0xff0000;
      break;
    }
    case SCTRL_CUSTOM: static_cast<SctrlCustom*>(c)->sc_draw = nullptr; break;
    case SCTRL_CHILD_WINDOW: {
      auto* ch = static_cast<SctrlChild*>(c);
      ch->sc_child_kind = 0x64ffff;  // neither destroyed nor deleted with the record
      ch->sc_child = nullptr;
      break;
    }
    default: break;
  }
  if (SctrlIsGroup(c)) InitGroupList(c);
  if (SctrlIsWindow(c)) {
    auto* w = static_cast<SctrlWindow*>(c);
    // A window is its own sc_window. Children take this pointer over in SctrlAppendChild, so the
    // window has to be initialised before anything is appended to it. sw_hwnd is not touched here.
    w->sc_window = w;
    w->sw_dc = w->sw_buffer_dc = nullptr;
    w->sw_pos[0] = w->sw_pos[1] = 0;
    w->sw_size[0] = width;
    w->sw_size[1] = height;
    w->sw_active = 0;
    w->sw_paint_background = w->sw_paint_frames = 1;
    w->sw_values_dirty = w->sw_redraw_all = w->sw_background_done = 0;
    w->sw_background_mode = 0;
    w->sw_zoom_mode = 0;
    w->sw_scale_x = w->sw_scale_y = w->sw_scale_z = 1.0;
    w->sw_mode = 0;
    w->sw_options = 0;
    w->sw_link_base = 0;
    w->sw_selected_count = 0;
    w->sw_pen_selected = nullptr;
    w->sw_saved_pen = w->sw_saved_buffer_pen = w->sw_saved_font = nullptr;
    w->sw_text_colour = 0;
    w->sw_text_colour_inactive = 0x969696;
    const int fonts[6] = {0, 1, 2, 3, 12, 14};
    std::memcpy(w->sw_font, fonts, sizeof fonts);
    w->sw_capture = w->sw_focus = w->sw_hot = w->sw_edit = nullptr;
    w->sw_drag_link = 0;
    w->sw_edit_hwnd = nullptr;
    w->sw_edit_object = nullptr;
    w->sw_scrollbar = nullptr;
    w->sw_visible_strips = 4;
    w->sw_first_strip = w->sw_strip_count = w->sw_strip_offset = 0;
    for (int& word : w->sw_core) word = 0;
    w->sw_core[0] = w->sw_core[1] = 1;
  }
}

// Adds at the end of the list, so SctrlWalk visits children in the order they were appended. The
// old sibling links are overwritten, so the child must not be in another list. The window pointer
// is given to the child alone and not to its descendants: attach a group before filling it.
void SctrlAppendChild(SctrlControl* parent, SctrlControl* child) {
  SctrlGroup* g = SctrlAsGroup(parent);
  if (!g || !child) return;
  if (!g->sc_children) g->sc_children = &g->sc_list;
  child->sc_prev = g->sc_children->last;
  child->sc_next = nullptr;
  if (g->sc_children->last) g->sc_children->last->sc_next = child;
  else g->sc_children->first = child;
  g->sc_children->last = child;
  child->sc_parent = g;
  child->sc_window = g->sc_window;
  ++g->sc_child_count;
}

// x and y count from the parent's corner while sc_rect is in window coordinates: with the parent's
// left at 100 and x = 5, sc_rect.left is 105 and sc_relx is 5. Null comes back for a parent that
// is no group, an unknown kind or failed allocation.
SctrlControl* SctrlCreateControl(SctrlControl* parent, int kind, int x, int y, int width, int height) {
  if (!SctrlAsGroup(parent)) return nullptr;
  SctrlControl* c = SctrlAllocControl(kind);
  if (!c) return nullptr;
  SctrlInitControl(c, kind, parent->sc_rect.left + x, parent->sc_rect.top + y, width, height);
  SctrlAppendChild(parent, c);
  c->sc_relx = x;
  c->sc_rely = y;
  // These settings depend on the window and have to follow SctrlInitControl, which resets both the
  // style and the draw mode.
  if (SctrlWindow* w = parent->sc_window) {
    if (kind == SCTRL_BUTTON && (w->sw_options & SCTRL_OPT_MIXER_SKIN)) c->sc_style |= SCTRL_STYLE_FULL_REPAINT;
    if (SctrlIsSlider(c) && (w->sw_options & SCTRL_OPT_STRIPS_BUILT)) c->sc_draw_mode = 4;
  }
  return c;
}

// Converts the slider in place, so pointers to it and its place in the parent's list stay valid.
// The range test relies on the three slider kinds being consecutive, with SCTRL_FADER lowest and
// SCTRL_KNOB highest.
void SctrlChangeSliderKind(SctrlControl* control, int kind) {
  SctrlSlider* s = SctrlAsSlider(control);
  if (!s || s->sc_kind == kind || kind < SCTRL_FADER || kind > SCTRL_KNOB) return;
  // SctrlInitControl overwrites callbacks, ids, value and text, so the whole record is kept aside
  // first. As these come back from the copy, a fader with default 1.0 that becomes a knob keeps
  // 1.0 and does not take the knob's 0.0.
  const SctrlSlider old = *s;
  SctrlInitControl(s, kind, old.sc_rect.left, old.sc_rect.top, old.sc_width, old.sc_height);
  SctrlSlider fresh = *s;
  // The header and the shared slider fields come back; the fields of the
  // kind's own geometry keep the new kind's start values.
  *s = old;
  s->sc_kind = kind;
  std::memcpy(s->sc_geom, fresh.sc_geom, sizeof s->sc_geom);
  std::memcpy(s->sc_drag_anchor, fresh.sc_drag_anchor, sizeof s->sc_drag_anchor);
  s->sc_marker_picture = fresh.sc_marker_picture;
  s->sc_small_body = fresh.sc_small_body;
  std::memcpy(s->sc_bar_rect, fresh.sc_bar_rect, sizeof s->sc_bar_rect);
  const uint32_t kindBits = SCTRL_SLIDER_KNOB_CIRCLE | SCTRL_SLIDER_HFADER_VERTICAL;
  // Just the two shape bits follow the new kind. A fader with a value box turned into a knob gains
  // SCTRL_SLIDER_KNOB_CIRCLE and keeps SCTRL_SLIDER_VALUE_BOX.
  s->sc_slider_style = (old.sc_slider_style & ~kindBits) | (fresh.sc_slider_style & kindBits);
  s->sc_state |= SCTRL_STATE_KIND_CHANGED;
}

// Works from the outside in: the window's references to the control go first, then a hosted
// window, then the children, and last the list entry and the record itself. For the kinds that are
// freed, the caller's pointer is dead afterwards.
void SctrlDestroyControl(SctrlControl* c) {
  if (!c) return;
  if (SctrlWindow* w = c->sc_window) {
    if (w->sw_edit == c) {
      // Cleared before DestroyWindow, which sends messages while it runs; their handlers then find
      // no control in editing.
      w->sw_edit = nullptr;
      if (w->sw_edit_hwnd) DestroyWindow(w->sw_edit_hwnd);
      w->sw_edit_hwnd = nullptr;
    }
    // The window must not go on pointing at a record that is about to be freed.
    if (w->sw_capture == c) w->sw_capture = nullptr;
    if (w->sw_focus == c) w->sw_focus = nullptr;
    if (w->sw_hot == c) w->sw_hot = nullptr;
  }
  if (c->sc_kind == SCTRL_CHILD_WINDOW) {
    auto* ch = static_cast<SctrlChild*>(c);
    // Both kinds of hosted object are windows of the layer: destroying the
    // window ends the object that owns it too.
    if ((ch->sc_child_kind == 1 || ch->sc_child_kind == 4) && ch->sc_child)
      DestroyWindow(static_cast<HWND>(ch->sc_child));
    ch->sc_child = nullptr;
  }
  if (SctrlGroup* g = SctrlAsGroup(c)) {
    if (g->sc_children) {
      SctrlControl* child = g->sc_children->first;
      while (child) {
        // Read before the call, because the child may be freed by it and its links are cleared
        // when it is unlinked.
        SctrlControl* next = child->sc_next;
        SctrlDestroyControl(child);
        child = next;
      }
      *g->sc_children = {};
      // Not every kind unlinks itself when destroyed (a strip returns before that), so the count
      // is set to zero outright.
      g->sc_child_count = 0;
    }
    // Strips are reached through the walker in addition to the child list. The callback answers
    // false, which SctrlWalk uses for "not found", so that the walk goes on after each strip.
    if (c->sc_kind == SCTRL_STRIP_AREA && g_stripWalker)
      g_stripWalker(c, -1, [](SctrlControl* strip) {
        SctrlDestroyControl(strip);
        return false;
      });
    // The kind decides what happens to the record. Strips and mixer windows lose their contents
    // but stay allocated; panels and strip areas are also taken out of their parent's list; groups
    // are unlinked and freed; windows are freed without unlinking.
    switch (c->sc_kind) {
      case SCTRL_STRIP:
      case SCTRL_MIXER_WINDOW: return;
      case SCTRL_PANEL:
      case SCTRL_STRIP_AREA: Unlink(c); return;
      case SCTRL_GROUP: Unlink(c); FreeRecord(c); return;
      case SCTRL_WINDOW: FreeRecord(c); return;
      default: return;
    }
  }
  // Keeps the window's count in step with the selected controls. It has to run before FreeRecord,
  // as it reads the control's style and window. Group kinds have returned by now and are not
  // counted here.
  if ((c->sc_style & SCTRL_STYLE_SELECTED) && c->sc_window && c->sc_window->sw_selected_count > 0)
    --c->sc_window->sw_selected_count;
  Unlink(c);
  FreeRecord(c);
}

// The upper left corner stays where it is. Neither the children nor the screen are updated; a
// caller that wants the change shown invalidates the control itself.
void SctrlSetSize(SctrlControl* c, int width, int height) {
  if (!c) return;
  c->sc_width = width;
  c->sc_height = height;
  c->sc_rect.right = c->sc_rect.left + width;
  c->sc_rect.bottom = c->sc_rect.top + height;
}

// Null text keeps the present text, and -1 keeps an offset, so an offset of -1 cannot be set this
// way. Unlike SctrlUpdateText this asks for no repaint.
void SctrlSetText(SctrlControl* c, const char* text, int dx, int dy) {
  if (!c) return;
  if (text) CopyStringN(c->sc_text, text, kSctrlTextSize);
  if (dx != -1) c->sc_text_dx = dx;
  if (dy != -1) c->sc_text_dy = dy;
}

// True when the text changed and a repaint was requested. A negative or too large length stands
// for as much as fits. CopyStringN counts the terminator, hence the + 1: a length of 5 copies at
// most 5 characters.
bool SctrlUpdateText(SctrlControl* c, const char* text, int length) {
  if (!c || !text) return false;
  if (length < 0 || length > kSctrlTextSize - 1) length = kSctrlTextSize - 1;
  char buffer[kSctrlTextSize];
  CopyStringN(buffer, text, length + 1);
  // The shortened copy is compared, not the caller's text; otherwise an overlong text would differ
  // on every call and repaint each time.
  if (std::strcmp(buffer, c->sc_text) == 0) return false;
  std::memcpy(c->sc_text, buffer, sizeof buffer);
  SctrlInvalidate(c);
  return true;
}

// x and y count from the control's upper left corner. The height is not a parameter and keeps the
// 11 set by SctrlInitControl. Controls that are no sliders are ignored.
void SctrlSetValueBox(SctrlControl* c, int x, int y, int width, COLORREF colour) {
  SctrlSlider* s = SctrlAsSlider(c);
  if (!s) return;
  s->sc_slider_style |= SCTRL_SLIDER_VALUE_BOX | SCTRL_SLIDER_BOX_EDIT;
  s->sc_value_box[0] = x;
  s->sc_value_box[1] = y;
  s->sc_value_box[2] = width;
  s->sc_value_colour = colour;
}

// These are the three keys that Matches compares in a search; nothing checks that they are unique,
// and SctrlFindControl returns the first match.
void SctrlSetId(SctrlControl* c, int id, int track, int column) {
  if (!c) return;
  c->sc_id = id;
  c->sc_track = track;
  c->sc_column = column;
}

void SctrlSetGroup(SctrlControl* c, int group) {
  if (c) c->sc_group = group;
}

// A master equalizer also uses a SctrlButton record, but its kind differs, so it gives null here.
SctrlButton* SctrlAsButton(SctrlControl* c) {
  return c && c->sc_kind == SCTRL_BUTTON ? static_cast<SctrlButton*>(c) : nullptr;
}
SctrlSlider* SctrlAsSlider(SctrlControl* c) { return SctrlIsSlider(c) ? static_cast<SctrlSlider*>(c) : nullptr; }
SctrlScrollbar* SctrlAsScrollbar(SctrlControl* c) {
  return c && c->sc_kind == SCTRL_SCROLLBAR ? static_cast<SctrlScrollbar*>(c) : nullptr;
}
SctrlGroup* SctrlAsGroup(SctrlControl* c) { return SctrlIsGroup(c) ? static_cast<SctrlGroup*>(c) : nullptr; }

// Null removes the walker; searches and destruction then cover the child lists alone.
void SetSctrlStripWalker(SctrlStripWalker walker) { g_stripWalker = walker; }

// Visits a control before its children and stops at the first visit that answers true, which is
// also the result. After a false answer the control is still read, so a visitor that destroys the
// control it was given has to answer true.
bool SctrlWalk(SctrlControl* root, int track, const std::function<bool(SctrlControl*)>& visit) {
  if (!root) return false;
  if (visit(root)) return true;
  SctrlGroup* g = SctrlAsGroup(root);
  if (!g) return false;
  if (g->sc_children)
    for (SctrlControl* child = g->sc_children->first; child; child = child->sc_next)
      if (SctrlWalk(child, track, visit)) return true;
  // Tracks outside -1..0xfffe skip the walker, though the child lists above were still searched.
  if (root->sc_kind == SCTRL_STRIP_AREA && g_stripWalker && track >= -1 && track <= 0xfffe) {
    bool found = false;
    g_stripWalker(root, track, [&](SctrlControl* strip) {
      // The result is carried out through the captured variable, and returning it as well tells
      // the walker when to stop.
      found = SctrlWalk(strip, track, visit);
      return found;
    });
    if (found) return true;
  }
  return false;
}

SctrlControl* SctrlFindControl(SctrlControl* root, int id, int track, int column) {
  if (!root || Destroying(root)) return nullptr;
  SctrlControl* result = nullptr;
  // Any negative track is turned into -1: SctrlWalk would leave out the strips for -5, while
  // Matches takes both as any track.
  SctrlWalk(root, track < 0 ? -1 : track, [&](SctrlControl* c) {
    if (!Matches(c, id, track, column)) return false;
    result = c;
    return true;
  });
  return result;
}

// 0 also stands for "no such button", so it cannot be told apart from a button in variant 0.
int SctrlFindButtonState(SctrlControl* root, int id, int track, int column) {
  SctrlButton* b = SctrlAsButton(SctrlFindControl(root, id, track, column));
  return b ? b->sc_variant : 0;
}

// A link of 0 finds nothing, since controls start with that value. -1 looks for the first selected
// control instead of a link number.
SctrlControl* SctrlFindLinked(SctrlControl* root, int link) {
  if (!root || link == 0 || Destroying(root)) return nullptr;
  SctrlControl* result = nullptr;
  SctrlWalk(root, -1, [&](SctrlControl* c) {
    const bool hit = link == -1 ? (c->sc_style & SCTRL_STYLE_SELECTED) != 0 : c->sc_link == link;
    if (hit) result = c;
    return hit;
  });
  return result;
}

namespace {
// Zoom mode 3 alone scales. The products are cut towards zero: an edge at 33 with scale 1.5 comes
// to 49.
RECT ScaledRect(const SctrlWindow* w, const RECT& r) {
  if (w->sw_zoom_mode != 3) return r;
  return RECT{int(r.left * w->sw_scale_x), int(r.top * w->sw_scale_y), int(r.right * w->sw_scale_x),
              int(r.bottom * w->sw_scale_y)};
}
}  // namespace

// For a window record the entire client area is invalidated, and the values mark is cleared
// because the full redraw covers it. A hidden control changes nothing. FALSE keeps the system from
// erasing the background first.
void SctrlInvalidate(SctrlControl* c) {
  if (!c || !c->sc_window) return;
  SctrlWindow* w = c->sc_window;
  if (SctrlIsWindow(c)) {
    w->sw_values_dirty = 0;
    w->sw_redraw_all = 1;
    if (w->sw_hwnd) InvalidateRect(w->sw_hwnd, nullptr, FALSE);
    return;
  }
  if (!(c->sc_state & SCTRL_STATE_VISIBLE)) return;
  // Noted before the test for a window handle, so the request is remembered even while there is
  // none.
  if (c->sc_style & SCTRL_STYLE_FULL_REPAINT) w->sw_redraw_all = 1;
  if (!w->sw_hwnd) return;
  RECT r = ScaledRect(w, c->sc_rect);
  InvalidateRect(w->sw_hwnd, &r, FALSE);
  // The value box may reach outside the control's rectangle, so it is invalidated separately. With
  // the control at (100, 50) and the box {0, 20, 30, 11}, the area is 100..130 by 70..81, before
  // scaling.
  if (SctrlSlider* s = SctrlAsSlider(c); s && (s->sc_slider_style & SCTRL_SLIDER_VALUE_BOX)) {
    RECT box{c->sc_rect.left + s->sc_value_box[0], c->sc_rect.top + s->sc_value_box[1],
             c->sc_rect.left + s->sc_value_box[0] + s->sc_value_box[2],
             c->sc_rect.top + s->sc_value_box[1] + s->sc_value_box[3]};
    box = ScaledRect(w, box);
    InvalidateRect(w->sw_hwnd, &box, FALSE);
  }
}

// For a change of the value alone. The flag is set even when the control is hidden and
// SctrlInvalidate then returns early. For a window record SctrlInvalidate clears the values mark
// again and asks for a full redraw.
void SctrlInvalidateValue(SctrlControl* c) {
  if (!c || !c->sc_window) return;
  if (c->sc_style & SCTRL_STYLE_FULL_REPAINT) c->sc_window->sw_redraw_all = 1;
  else c->sc_window->sw_values_dirty = 1;
  SctrlInvalidate(c);
}

// With a sink set, messages go there instead of to a message box; null brings the boxes back. The
// sink's second argument is false for errors and true for warnings.
void SetSctrlMessageSink(SctrlMessageSink sink) { g_messageSink = sink; }

void SctrlShowError(const char* text) {
  if (!text) return;
  if (g_messageSink) {
    g_messageSink(text, false);
    return;
  }
  MessageBox(nullptr, text, "sctrl Error", MB_OK);
}

// The text is cut to 127 characters for the sink and the box alike, whereas SctrlShowError passes
// its text on whole. The sink gets a pointer to a local buffer, so it has to copy what it wants to
// keep.
void SctrlShowWarning(const char* text) {
  if (!text) return;
  char buffer[128];
  CopyStringN(buffer, text, sizeof buffer);
  if (g_messageSink) {
    g_messageSink(buffer, true);
    return;
  }
  MessageBox(nullptr, buffer, nullptr, MB_OK | MB_ICONWARNING);
}

}  // namespace rx
