#pragma once
// The records of the skin-control engine: every control, every group of
// controls and every skinned window is one plain record with a common header
// and a part that depends on its kind. A window is the root of a tree of such
// records. This file holds the records, their allocation, initialisation,
// re-typing, the tree links, lookups and destruction.
//
// Coordinates are skin coordinates (unscaled pixels of the skin pictures);
// the window turns them into screen pixels with its scale factors. Values of
// sliders are doubles 0..1. Nothing throws: a null record is accepted
// everywhere and failures give null or 0.
//
// User-interface thread only (the records are not locked).
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/wintypes.h"

namespace rx {

struct ProjektInfo;

struct SctrlControl;
struct SctrlWindow;
struct SctrlPicture;
struct SctrlPictureList;

// Control kinds (`sc_kind`).
enum : int32_t {
  SCTRL_STATIC = 0,
  SCTRL_BUTTON = 1,
  SCTRL_FADER = 11,
  SCTRL_HFADER = 12,
  SCTRL_KNOB = 13,
  SCTRL_SCROLLBAR = 20,
  SCTRL_PEAKMETER = 30,
  SCTRL_SURROUND_PAN_DISPLAY = 35,
  SCTRL_MASTER_EQUALIZER = 36,
  SCTRL_CUSTOM = 40,
  SCTRL_CHILD_WINDOW = 41,
  SCTRL_DRAG_BAR = 50,
  SCTRL_GROUP = 100,
  SCTRL_PANEL = 101,
  SCTRL_STRIP = 102,
  SCTRL_STRIP_AREA = 103,
  SCTRL_MIXER_WINDOW = 1000,
  SCTRL_WINDOW = 1001,
};

// Run-time bits of `sc_state` that other files test by name.
inline constexpr uint32_t SCTRL_STATE_DRAWN = 0x1;
inline constexpr uint32_t SCTRL_STATE_VISIBLE = 0x2;
inline constexpr uint32_t SCTRL_STATE_CAPTURED = 0x10;
inline constexpr uint32_t SCTRL_STATE_NO_TEXT = 0x1000;
inline constexpr uint32_t SCTRL_STATE_KIND_CHANGED = 0x2000;
inline constexpr uint32_t SCTRL_STATE_USE_VARIANT = 0x4000;
inline constexpr uint32_t SCTRL_STATE_STEPPED = 0x20000;
inline constexpr uint32_t SCTRL_STATE_RELEASED = 0x40000;
inline constexpr uint32_t SCTRL_STATE_HOT = 0x80000;
inline constexpr uint32_t SCTRL_STATE_HIGHLIGHT = 0x200000;
inline constexpr uint32_t SCTRL_STATE_COLOUR_REPLACE = 0x400000;

// Style bits of `sc_style`.
inline constexpr uint32_t SCTRL_STYLE_FRAME = 0x1;
inline constexpr uint32_t SCTRL_STYLE_SUNKEN = 0x2;
inline constexpr uint32_t SCTRL_STYLE_CENTRED = 0x4;
inline constexpr uint32_t SCTRL_STYLE_SHADOW = 0x8;
inline constexpr uint32_t SCTRL_STYLE_SELECTED = 0x10;
inline constexpr uint32_t SCTRL_STYLE_RIGHT = 0x20;
inline constexpr uint32_t SCTRL_STYLE_SMALL_FONT = 0x40;
inline constexpr uint32_t SCTRL_STYLE_FULL_REPAINT = 0x80;
inline constexpr uint32_t SCTRL_STYLE_NO_FOCUS = 0x100;
inline constexpr uint32_t SCTRL_STYLE_LARGE_FONT = 0x400;
inline constexpr uint32_t SCTRL_STYLE_TRANSPARENT = 0x800;
inline constexpr uint32_t SCTRL_STYLE_RIGHT_NO_LINK = 0x1000;
inline constexpr uint32_t SCTRL_STYLE_INACTIVE = 0x2000;
inline constexpr uint32_t SCTRL_STYLE_EDITABLE = 0x4000;
inline constexpr uint32_t SCTRL_STYLE_ALWAYS_CHANGED = 0x80000;
inline constexpr uint32_t SCTRL_STYLE_HOVER = 0x200000;
inline constexpr uint32_t SCTRL_STYLE_NO_PROPAGATE = 0x400000;
inline constexpr uint32_t SCTRL_STYLE_FONT3 = 0x800000;
inline constexpr uint32_t SCTRL_STYLE_FONT4 = 0x2000000;

// Window options (`sw_options`) that the records themselves look at.
inline constexpr uint32_t SCTRL_OPT_MIXER_SKIN = 0x8;
inline constexpr uint32_t SCTRL_OPT_STRIPS_BUILT = 0x20;
inline constexpr uint32_t SCTRL_OPT_BUILDING = 0x40;
inline constexpr uint32_t SCTRL_OPT_DESTROYING = 0x10000;

inline constexpr int kSctrlTextSize = 50;   // 49 characters and the terminator
inline constexpr int kSctrlNoTrack = 0xffff;
inline constexpr int kSctrlPictureSlots = 10;

// (control, project, track, column, value); returns nothing the library uses.
using SctrlCallback = void (*)(SctrlControl* control, ProjektInfo* project, int track, int column, float value);
using SctrlSelectCallback = void (*)(SctrlControl* control, int selected);
using SctrlPositionRoutine = int64_t (*)(SctrlControl* control, int, int);
using SctrlCommitRoutine = void (*)(SctrlControl* control, uint32_t low, uint32_t high);
using SctrlEditRoutine = void (*)(SctrlControl* control, const char* text);
using SctrlDisplayCallback = double (*)(SctrlControl* control, ProjektInfo* project, int track, int column,
                                        float value);
using SctrlFormatRoutine = void (*)(SctrlControl* control);
using SctrlLinkMap = double (*)(SctrlControl* control, double value, int direction);
using SctrlDrawRoutine = void (*)(SctrlControl* control);

// The children of a group, in order.
struct SctrlChildList {
  SctrlControl* first = nullptr;
  SctrlControl* last = nullptr;
};

// Common header of every record.
struct SctrlControl {
  SctrlControl* sc_next = nullptr;
  SctrlControl* sc_prev = nullptr;
  int32_t sc_kind = 0;
  RECT sc_rect{};
  int32_t sc_width = 0, sc_height = 0;
  SctrlControl* sc_parent = nullptr;
  int32_t sc_relx = 0, sc_rely = 0;
  SctrlWindow* sc_window = nullptr;
  uint32_t sc_style = 0;
  uint32_t sc_state = 0;
  char sc_text[kSctrlTextSize] = {};
  char sc_format[10] = {};
  int32_t sc_time_flags = 0;
  int32_t sc_time_unit = 0;
  COLORREF sc_text_colour = 0;
  int32_t sc_text_dx = 0, sc_text_dy = 0;
  int32_t sc_text_right = 0, sc_text_bottom = 0;
  int32_t sc_edit_font = 0;
  int32_t sc_parent_part_lit = 0;
  int32_t sc_draw_mode = 0;
  SctrlPicture* sc_picture[kSctrlPictureSlots] = {};
  RECT sc_part[kSctrlPictureSlots] = {};
  COLORREF sc_colour[7] = {};
  int32_t sc_variant = 0;
  int32_t sc_id = 0;
  int32_t sc_track = 0;
  int32_t sc_column = 0;
  int32_t sc_link = 0;
  uint32_t sc_link_mode = 0;
  int32_t sc_group = 0;
  SctrlCallback sc_on_change = nullptr;
  SctrlCallback sc_on_press = nullptr;
  SctrlCallback sc_on_release = nullptr;
  SctrlCallback sc_on_context = nullptr;
  SctrlCallback sc_on_repeat = nullptr;
  SctrlPositionRoutine sc_get_position = nullptr;
  SctrlCommitRoutine sc_on_commit = nullptr;
  SctrlEditRoutine sc_on_edit = nullptr;
  SctrlCallback sc_on_drop = nullptr;
  SctrlSelectCallback sc_on_select = nullptr;
};

// Link modes (`sc_link_mode`).
inline constexpr uint32_t SCTRL_LINK_INVERTED = 2;
inline constexpr uint32_t SCTRL_LINK_RELATIVE = 4;

// Kinds 1 and 36.
struct SctrlButton : SctrlControl {
  int32_t sc_saved_variant = 0;
  uint32_t sc_button_style = 0;
};
inline constexpr uint32_t SCTRL_BUTTON_SUNKEN = 0x1;
inline constexpr uint32_t SCTRL_BUTTON_ON_RELEASE = 0x2;
inline constexpr uint32_t SCTRL_BUTTON_MOMENTARY = 0x4;
inline constexpr uint32_t SCTRL_BUTTON_REPEAT = 0x10;
inline constexpr uint32_t SCTRL_BUTTON_FIXED = 0x20;
inline constexpr uint32_t SCTRL_BUTTON_NO_ON = 0x80;
inline constexpr uint32_t SCTRL_BUTTON_NO_OFF = 0x100;

// Kinds 11, 12 and 13.
struct SctrlSlider : SctrlControl {
  double sc_value = 0, sc_default = 0, sc_tolerance = 0, sc_link_ref = 0, sc_toggle_value = 0;
  double sc_drag_start = 0, sc_press_value = 0, sc_step = 0, sc_notified_value = 0;
  uint32_t sc_slider_style = 0;
  char sc_value_text[52] = {};
  int32_t sc_value_box[4] = {};  // x, y, width, height relative to the control
  COLORREF sc_value_colour = 0;
  COLORREF sc_value_colour_default = 0;
  double sc_display_step = 0, sc_display_min = 0, sc_display_max = 0;
  double sc_press_value2 = 0;
  int32_t sc_anchor_x = 0, sc_anchor_y = 0;
  double sc_marker = 0;
  SctrlDisplayCallback sc_to_display = nullptr;
  SctrlDisplayCallback sc_from_display = nullptr;
  SctrlFormatRoutine sc_format_value = nullptr;
  SctrlLinkMap sc_link_map = nullptr;
  // The fields below belong to the kind: a changed kind takes its own.
  int32_t sc_geom[4] = {};
  int32_t sc_drag_anchor[2] = {};
  SctrlPicture* sc_marker_picture = nullptr;
  SctrlPicture* sc_small_body = nullptr;
  int32_t sc_bar_rect[4] = {};
};
inline constexpr uint32_t SCTRL_SLIDER_VALUE_BOX = 0x1;
inline constexpr uint32_t SCTRL_SLIDER_BOX_EDIT = 0x2;
inline constexpr uint32_t SCTRL_SLIDER_BOX_BARE = 0x4;
inline constexpr uint32_t SCTRL_SLIDER_KNOB_CIRCLE = 0x8;
inline constexpr uint32_t SCTRL_SLIDER_NO_INVERT = 0x10;
inline constexpr uint32_t SCTRL_SLIDER_KNOB_JUMP = 0x20;
inline constexpr uint32_t SCTRL_SLIDER_HFADER_VERTICAL = 0x40;
inline constexpr uint32_t SCTRL_SLIDER_BAR_OUTLINE = 0x80;

// Kind 20.
struct SctrlScrollbar : SctrlControl {
  int32_t sc_thumb_start = 0, sc_thumb_end = 0;
  int32_t sc_drag_x = 0;
  uint32_t sc_scroll_options = 0;
  COLORREF sc_scroll_colour = 0, sc_scroll_colour2 = 0;
  COLORREF sc_out_light = 0, sc_out_dark = 0;
  int32_t sc_scroll_command = 0;
  double sc_scroll_pos = 0;
  double sc_scroll_start = 0;
};

// Kind 30.
struct SctrlMeter : SctrlControl {
  double sc_level = 0, sc_peak = 0;
  int32_t sc_last_height = 0, sc_last_peak = 0;
  uint32_t sc_meter_options = 0;
};

// Kind 35.
struct SctrlPanDisplay : SctrlControl {
  double sc_source_x[2] = {}, sc_source_y[2] = {};
  double sc_point_x[32] = {}, sc_point_y[32] = {};
  int32_t sc_plot_rect[4] = {};
  COLORREF sc_source_colour = 0, sc_point_colour = 0;
};

// Kind 40.
struct SctrlCustom : SctrlControl {
  SctrlDrawRoutine sc_draw = nullptr;
};

// Kind 41: the hosted window is destroyed (1) or deleted (4) with the record.
struct SctrlChild : SctrlControl {
  int32_t sc_child_kind = 0;
  void* sc_child = nullptr;
};

// Kinds 100 to 103 (and the windows).
struct SctrlGroup : SctrlControl {
  SctrlChildList* sc_children = nullptr;
  int32_t sc_child_count = 0;
  SctrlChildList sc_list;
};

// Kinds 1000 and 1001.
struct SctrlWindow : SctrlGroup {
  HWND sw_hwnd = nullptr;
  HDC sw_dc = nullptr;
  HDC sw_buffer_dc = nullptr;
  int32_t sw_pos[2] = {};
  int32_t sw_size[2] = {};
  int32_t sw_active = 0;
  int32_t sw_paint_background = 0, sw_paint_frames = 0;
  int32_t sw_values_dirty = 0;
  int32_t sw_redraw_all = 0;
  int32_t sw_background_done = 0;
  int32_t sw_background_mode = 0;
  int32_t sw_zoom_mode = 0;
  double sw_scale_x = 1.0, sw_scale_y = 1.0, sw_scale_z = 1.0;
  uint32_t sw_mode = 0;
  uint32_t sw_options = 0;
  int32_t sw_link_base = 0;
  int32_t sw_selected_count = 0;
  HPEN sw_pen_selected = nullptr;
  HGDIOBJ sw_saved_pen = nullptr, sw_saved_buffer_pen = nullptr, sw_saved_font = nullptr;
  COLORREF sw_text_colour = 0;
  COLORREF sw_text_colour_inactive = 0;
  int32_t sw_font[6] = {};
  SctrlControl* sw_capture = nullptr;
  int32_t sw_drag_link = 0;
  void* sw_cursor = nullptr;
  SctrlControl* sw_focus = nullptr;
  SctrlControl* sw_hot = nullptr;
  SctrlControl* sw_edit = nullptr;
  HWND sw_edit_hwnd = nullptr;
  void* sw_edit_object = nullptr;
  SctrlPictureList* sw_pictures = nullptr;
  SctrlControl* sw_scrollbar = nullptr;
  int32_t sw_visible_strips = 0, sw_first_strip = 0, sw_strip_count = 0, sw_strip_offset = 0;
  int32_t sw_core[7] = {};
  int32_t sw_owner_kind = 0;
  ProjektInfo* sw_project = nullptr;
  int32_t sw_window_kind = 0;
};

// Kind tests.
[[nodiscard]] inline bool SctrlIsSlider(const SctrlControl* c) {
  return c && c->sc_kind >= SCTRL_FADER && c->sc_kind <= SCTRL_KNOB;
}
[[nodiscard]] inline bool SctrlIsGroup(const SctrlControl* c) {
  return c && ((c->sc_kind >= SCTRL_GROUP && c->sc_kind <= SCTRL_STRIP_AREA) || c->sc_kind == SCTRL_MIXER_WINDOW ||
               c->sc_kind == SCTRL_WINDOW);
}
[[nodiscard]] inline bool SctrlIsWindow(const SctrlControl* c) {
  return c && (c->sc_kind == SCTRL_MIXER_WINDOW || c->sc_kind == SCTRL_WINDOW);
}

// ---- Allocation and set-up ----------------------------------------------
// A zeroed record of the kind's size with `sc_kind` set (kinds 100 and 1001
// with their empty child list); null for kinds that are only ever embedded
// (101, 102, 103, 1000) and for unknown kinds.
[[nodiscard]] SctrlControl* SctrlAllocControl(int kind);
// The defaults of the header and of the kind's part at the rectangle
// (x, y, width, height); a window also points to itself.
void SctrlInitControl(SctrlControl* control, int kind, int x, int y, int width, int height);
// Allocates, initialises at (parent left + x, parent top + y) and appends a
// control to the parent's children. Null when the kind cannot be allocated
// or the parent is not a group.
[[nodiscard]] SctrlControl* SctrlCreateControl(SctrlControl* parent, int kind, int x, int y, int width, int height);
// Appends an embedded or allocated record to a group (no allocation).
void SctrlAppendChild(SctrlControl* parent, SctrlControl* child);
// Sliders only, and only to another slider kind: the new kind's defaults
// with the old header and shared slider fields kept.
void SctrlChangeSliderKind(SctrlControl* control, int kind);
// Ends an open edit, forgets the control in its window, destroys its
// children and frees what the record owns (embedded records stay).
void SctrlDestroyControl(SctrlControl* control);

// ---- Setters ---------------------------------------------------------------
void SctrlSetSize(SctrlControl* control, int width, int height);
// At most 49 characters; -1 leaves an offset as it is.
void SctrlSetText(SctrlControl* control, const char* text, int dx, int dy);
// True when the stored text changed (the control is then invalidated).
bool SctrlUpdateText(SctrlControl* control, const char* text, int length);
void SctrlSetValueBox(SctrlControl* control, int x, int y, int width, COLORREF colour);
void SctrlSetId(SctrlControl* control, int id, int track, int column);
void SctrlSetGroup(SctrlControl* control, int group);
// The control as its kind's record, null for another kind (or null).
[[nodiscard]] SctrlButton* SctrlAsButton(SctrlControl* control);
[[nodiscard]] SctrlSlider* SctrlAsSlider(SctrlControl* control);
// A slider's own value, else `value` (the value a callback was given).
[[nodiscard]] inline double SctrlSliderValueOr(SctrlControl* control, float value) {
  return SctrlIsSlider(control) ? SctrlAsSlider(control)->sc_value : double(value);
}
[[nodiscard]] SctrlScrollbar* SctrlAsScrollbar(SctrlControl* control);
[[nodiscard]] SctrlGroup* SctrlAsGroup(SctrlControl* control);

// ---- Walking and lookup ------------------------------------------------
// A strip area reaches the strips of its project's tracks through this
// hook, which the mixer installs: it calls `visit` for every strip record
// whose track matches (any for a negative track) until `visit` returns true.
using SctrlStripVisitor = std::function<bool(SctrlControl* strip)>;
using SctrlStripWalker = void (*)(SctrlControl* stripArea, int track, const SctrlStripVisitor& visit);
void SetSctrlStripWalker(SctrlStripWalker walker);
// Calls `visit` for `root` and every record below it in depth-first order
// (a group before its children, strips of a strip area after its own
// children) until it returns true; the result is then true.
bool SctrlWalk(SctrlControl* root, int track, const std::function<bool(SctrlControl*)>& visit);

// The first control with the id (-1 any, for leaves only), the track (< 0
// any) and the column (-1 any); null while the window is being destroyed.
[[nodiscard]] SctrlControl* SctrlFindControl(SctrlControl* root, int id, int track, int column);
// The button state of the found control; 0 when it is no button.
[[nodiscard]] int SctrlFindButtonState(SctrlControl* root, int id, int track, int column);
// The first control of a non-zero link; -1 the first selected control.
[[nodiscard]] SctrlControl* SctrlFindLinked(SctrlControl* root, int link);

// ---- Repaint requests ---------------------------------------------------
// Invalidates the control's rectangle (and value box) in its window.
void SctrlInvalidate(SctrlControl* control);
// The same after marking the window's values (or the whole window) dirty.
void SctrlInvalidateValue(SctrlControl* control);

// ---- Errors ------------------------------------------------------------------
// A message box with the text, titled "sctrl Error".
void SctrlShowError(const char* text);
// A warning box of the picture loader (default title).
void SctrlShowWarning(const char* text);
// Tests and the program's message routing may take the boxes' texts
// instead of a box; null returns to the boxes. `warning` is false for an
// "sctrl Error" box.
using SctrlMessageSink = void (*)(const char* text, bool warning);
void SetSctrlMessageSink(SctrlMessageSink sink);

// The library's flags word: bit 0 a knob press waits for its first move,
// bit 2 the first missing picture is still to be reported, bit 4 a click
// that ends an in-place edit applies its text. 0x14 at start.
inline constexpr uint32_t SCTRL_FLAG_KNOB_PENDING = 0x1;
inline constexpr uint32_t SCTRL_FLAG_REPORT_MISSING = 0x4;
inline constexpr uint32_t SCTRL_FLAG_EDIT_APPLIES = 0x10;
[[nodiscard]] uint32_t& SctrlLibraryFlags();

}  // namespace rx
