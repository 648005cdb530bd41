/*
 * Turns mouse events into value changes of the controls in a window's tree and keeps linked and
 * selected controls in step. SctrlHandleMouse notes the event's keys and routes the event: to the
 * control holding sw_capture if there is one, else to the first control under the pointer. The
 * handler of that kind changes the value and calls SctrlNotify, which tells the owner and then
 * lets SctrlPropagateLink pass the value on through SctrlSetValueByLink and SctrlSetValue. The
 * flags handed on there no longer hold SCTRL_SET_PROPAGATE, so a change travels one step and
 * cannot circle between linked controls. The relative movement of a group rests on sc_link_ref,
 * which must be captured again whenever its membership or inversion changes.
 */
#include "io/sctrl/sctrl_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "guikit/skin/skin_elements.h"
#include "io/sctrl/sctrl_pictures.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The event to be repeated while the mouse button stays down, 0 for none. Presses set it and a
// value box drag clears it; a release leaves it as it is, and SctrlRepeatRequest hands it out by
// reference so that it can be reset from outside.
int g_repeat = 0;
// Kept apart from g_keys because SctrlSetAltHeld can also set it outside a mouse event.
// SctrlNotify reads it.
bool g_alt = false;
uint32_t g_keys = 0;  // the key state of the event being handled
// Whether a slider's value box counts as the slider for an event that no
// control holds. A box lies outside its slider and may reach over another
// control: the window first looks for the control whose own rectangle
// holds the pointer and only then for a value box, so that a box never
// takes the hover or a click from the control it covers.
bool g_valueBoxesHit = true;

ProjektInfo* Project(SctrlControl* c) { return c && c->sc_window ? c->sc_window->sw_project : nullptr; }

// Owner callbacks with a value go through here, so a callback that is not set is simply skipped.
// The control itself must not be null when the callback is set.
void Call(SctrlCallback cb, SctrlControl* c, float value) {
  if (cb) cb(c, Project(c), c->sc_track, c->sc_column, value);
}

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Two captures work together: sw_capture routes events to the control within the tree, and the
// system's capture keeps moves coming when the pointer leaves the frame. A window without a frame
// handle uses the first alone.
void Capture(SctrlControl* c) {
  SctrlWindow* w = c->sc_window;
  c->sc_state |= SCTRL_STATE_CAPTURED;
  w->sw_capture = c;
  if (w->sw_hwnd) SetCapture(w->sw_hwnd);
}

void EndCapture(SctrlControl* c) {
  SctrlWindow* w = c->sc_window;
  c->sc_state &= ~SCTRL_STATE_CAPTURED;
  // The record is cleared before ReleaseCapture, because the system reports the lost capture to
  // the window from within that call.
  if (w->sw_capture == c) w->sw_capture = nullptr;
  w->sw_drag_link = 0;
  if (w->sw_hwnd) ReleaseCapture();
}

bool InValueBox(const SctrlSlider* s, int x, int y) {
  if (!(s->sc_slider_style & SCTRL_SLIDER_VALUE_BOX)) return false;
  // The box is left, top, width and height relative to the slider's corner. With the slider at
  // left 100 and a box left of 5 and width of 30, x from 105 to 134 counts.
  const int left = s->sc_rect.left + s->sc_value_box[0], top = s->sc_rect.top + s->sc_value_box[1];
  return x >= left && x < left + s->sc_value_box[2] && y >= top && y < top + s->sc_value_box[3];
}

// The two conversions are only used as a pair. If either is absent, the display value is the plain
// 0..1 value in both directions.
bool HasDisplay(const SctrlSlider* s) { return s->sc_to_display && s->sc_from_display; }

double ToDisplay(SctrlSlider* s, double v) {
  return HasDisplay(s) ? s->sc_to_display(s, Project(s), s->sc_track, s->sc_column, float(v)) : v;
}
double FromDisplay(SctrlSlider* s, double d) {
  return HasDisplay(s) ? s->sc_from_display(s, Project(s), s->sc_track, s->sc_column, float(d)) : d;
}

// Decides whether a Ctrl click may add a control to the selection of the focus. Slider kinds mix
// freely, so a knob can join a fader; buttons and scrollbars only join their own kind.
bool Compatible(const SctrlControl* a, const SctrlControl* b) {
  if (SctrlIsSlider(a)) return SctrlIsSlider(b);
  if (a->sc_kind == SCTRL_BUTTON) return b->sc_kind == SCTRL_BUTTON;
  if (a->sc_kind == SCTRL_SCROLLBAR) return b->sc_kind == SCTRL_SCROLLBAR;
  return false;
}

void ToggleInversion(SctrlControl* c, SctrlWindow* w) {
  if (SctrlSlider* s = SctrlAsSlider(c); s && (s->sc_slider_style & SCTRL_SLIDER_NO_INVERT)) return;
  c->sc_link_mode ^= SCTRL_LINK_INVERTED;
  // The references are taken anew so that nothing jumps. Take a follower with reference 0.5 that
  // stands at 0.6 after a movement of 0.1: inverted against the old reference, the next event
  // would throw it to 0.4. With link 0 the call covers the selected sliders.
  SctrlCaptureLinkReference(w, c->sc_link, false);
}

void JoinSelection(SctrlWindow* w, SctrlControl* c) {
  // A linked control brings its whole link group into the selection; LeaveSelection takes the
  // group out in the same way.
  if (c->sc_link) SctrlSelectByLink(w, c->sc_link, 1, 0, -1, -1, -1);
  else SctrlSetSelected(c, true);
}

void LeaveSelection(SctrlWindow* w, SctrlControl* c) {
  if (c->sc_link) SctrlSelectByLink(w, c->sc_link, 2, 0, -1, -1, -1);
  else SctrlSetSelected(c, false);
}

void ClearSelection(SctrlWindow* w, SctrlControl* keep) {
  SctrlWalk(w, -1, [&](SctrlControl* c) {
    if (c != keep && (c->sc_style & SCTRL_STYLE_SELECTED)) SctrlSetSelected(c, false);
    return false;
  });
}

// ---- Kinds -------------------------------------------------------------------

bool HandleStatic(SctrlControl* c, int x, int y, int ev, uint32_t keys) {
  if (!SctrlHitTest(c, x, y)) return false;
  SctrlWindow* w = c->sc_window;
  // In design mode (0x20) a press selects the control and the owner's press and context callbacks
  // stay silent.
  switch (ev) {
    case SCTRL_EV_MOVE: SctrlSetHot(w, c); break;
    case SCTRL_EV_LDOWN:
      if (w->sw_mode & 0x20) SctrlSelectControl(w, c, keys);
      else Call(c->sc_on_press, c, 0);
      break;
    case SCTRL_EV_RDOWN:
      if (!(w->sw_mode & 0x20)) Call(c->sc_on_context, c, 0);
      break;
    default: break;
  }
  // An event without an action still counts as used, so controls later in the list that overlap
  // this one do not receive it.
  return true;
}

// Handles two kinds of press. Normally the state changes and the owner is told on the way down;
// with SCTRL_BUTTON_ON_RELEASE the press only shows a held look and the real change comes with the
// release. sc_saved_variant keeps the state from before the press in both cases.
// SCTRL_BUTTON_FIXED leaves the variant untouched throughout, so the owner alone decides it.
bool HandleButton(SctrlButton* b, int x, int y, int ev, uint32_t keys) {
  SctrlWindow* w = b->sc_window;
  const bool inside = SctrlHitTest(b, x, y);
  const bool captured = w->sw_capture == b;
  const uint32_t bs = b->sc_button_style;
  // The release is let through even outside the button, since the code further down has to finish
  // the press.
  if (captured && !inside && ev != SCTRL_EV_LUP) {
    // The mouse left the pressed button: it shows its state before the press.
    const int before = b->sc_variant;
    if (!(bs & SCTRL_BUTTON_FIXED)) b->sc_variant = (bs & SCTRL_BUTTON_MOMENTARY) ? 0 : b->sc_saved_variant;
    if (b->sc_variant != before) SctrlInvalidate(b);
    return true;
  }
  if (!inside && !(captured && ev == SCTRL_EV_LUP)) return false;
  if (inside) SctrlSetHot(w, b);
  if (ev == SCTRL_EV_RDOWN) {
    if (!(w->sw_mode & 0x20)) Call(b->sc_on_context, b, float(b->sc_variant));
    return true;
  }
  if (ev == SCTRL_EV_REPEAT) {
    Call(b->sc_on_repeat, b, float(b->sc_variant));
    return true;
  }
  if (ev == SCTRL_EV_LDOWN || ev == SCTRL_EV_LDOUBLE) {
    if (captured) return true;
    // While links are being assigned (sw_link_base set), a button without a link mode swallows the
    // click and does nothing.
    if (w->sw_link_base != 0 && b->sc_link_mode == 0) return true;
    if (b->sc_style & SCTRL_STYLE_INACTIVE) return true;
    // A button that takes no focus leaves the present selection alone. Design mode overrides this,
    // as otherwise such a button could not be picked there.
    if (!(b->sc_style & SCTRL_STYLE_NO_FOCUS) || (w->sw_mode & 0x20)) SctrlSelectControl(w, b, keys);
    // A Ctrl click only edits the selection; the button must not switch as well.
    if ((keys & SCTRL_KEY_CONTROL) || (w->sw_mode & 0x20)) return true;
    const bool off = b->sc_variant == 0;
    // An off button with NO_ON or an on button with NO_OFF can be selected but not switched, for
    // example the active one of a set in which a click may only choose another.
    if ((off && (bs & SCTRL_BUTTON_NO_ON)) || (!off && (bs & SCTRL_BUTTON_NO_OFF))) return true;
    if (bs & SCTRL_BUTTON_ON_RELEASE) {
      // Only the single press calls the owner, so the second press of a double click is not
      // reported again as a press.
      if (ev == SCTRL_EV_LDOWN) Call(b->sc_on_press, b, float(b->sc_variant));
      b->sc_saved_variant = b->sc_variant;
      if (!(bs & SCTRL_BUTTON_FIXED)) {
        // Variant 2 is the held look and is used only when there is a picture for it. Without one,
        // an off button shows variant 1 while held and an on button stays as it is.
        if (b->sc_picture[3]) b->sc_variant = 2;
        else if (off) b->sc_variant = 1;
      }
      SctrlInvalidate(b);
      Capture(b);
      return true;
    }
    b->sc_saved_variant = b->sc_variant;
    // Momentary buttons always go to 1. The others alternate, and a variant of 2 also lands on 1,
    // as (2 + 1) % 2 is 1.
    if (!(bs & SCTRL_BUTTON_FIXED)) b->sc_variant = (bs & SCTRL_BUTTON_MOMENTARY) ? 1 : (b->sc_variant + 1) % 2;
    Capture(b);
    SctrlNotify(b, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE);
    SctrlInvalidate(b);
    if (bs & SCTRL_BUTTON_REPEAT) g_repeat = SCTRL_EV_REPEAT;
    return true;
  }
  if (ev == SCTRL_EV_LUP && captured) {
    const int before = b->sc_variant;
    if (bs & SCTRL_BUTTON_ON_RELEASE) {
      if (!(bs & SCTRL_BUTTON_FIXED)) {
        // The new state comes from the saved one, as the shown variant may be the held look: saved
        // 0 and shown 2 gives 1, saved 1 and shown 2 gives 0.
        if (bs & SCTRL_BUTTON_MOMENTARY) b->sc_variant = 0;
        else b->sc_variant = b->sc_saved_variant == 0 ? 1 : 0;
      }
      // Ended before the owner is told, so the callback no longer finds the button captured.
      // HandleWindow then sees that sw_capture has changed and does not end it a second time.
      EndCapture(b);
      // Compared with the state shown while held: a momentary button that
      // went 0 -> 1 -> 0 tells its owner once, on release.
      if (b->sc_variant != before || b->sc_variant != b->sc_saved_variant) {
        SctrlNotify(b, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE);
        SctrlInvalidate(b);
      }
    } else if ((bs & SCTRL_BUTTON_MOMENTARY) && !(bs & (SCTRL_BUTTON_NO_ON | SCTRL_BUTTON_NO_OFF | SCTRL_BUTTON_FIXED))) {
      // Going back to 0 sends no change here. The owner learns of it through sc_on_release, which
      // HandleWindow calls with the variant set here.
      b->sc_variant = 0;
      SctrlInvalidate(b);
    }
    return true;
  }
  return true;
}

void StepSlider(SctrlSlider* s, uint32_t stepFlags) {
  // SctrlStepValue does not limit its result, so a step past an end is cut here: 0.995 plus 0.01
  // becomes 1.
  s->sc_value = Clamp01(SctrlStepValue(s, stepFlags));
  SctrlInvalidateValue(s);
  SctrlNotify(s, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE | SCTRL_SET_RELEASE);
}

// Moves a vertical fader from the anchor: with a height of 130 and a thumb of 30 the travel is
// 100, so 25 pixels up add 0.25, or 0.025 in a fine drag with Shift. sc_drag_anchor[0] doubles as
// the mode: -1 means full speed, any other value a slowed drag. The result may lie outside 0..1,
// and HandleSlider limits it.
void FaderDrag(SctrlSlider* s, int x, int y, uint32_t keys) {
  // A thumb as tall as the fader would leave no travel and divide by zero.
  const int travel = std::max(1, s->sc_height - s->sc_geom[2]);
  const double d = double(s->sc_anchor_y - y) / travel;
  double value;
  if (keys & SCTRL_KEY_SHIFT) {
    if (s->sc_drag_anchor[0] == -1) {
      // On entering the slow mode the distance covered so far goes into the start value at full
      // speed and the anchor moves to the pointer. Otherwise the smaller factor would apply to the
      // whole drag and pull the fader back.
      s->sc_drag_start += d;
      s->sc_anchor_y = y;
      s->sc_drag_anchor[0] = y;
      value = s->sc_drag_start;
    } else {
      value = s->sc_drag_start + d * 0.1;
    }
  } else {
    // e is how far the pointer is to the side of the fader. Up to 30 pixels the speed stays full;
    // beyond that it falls as 30 / e, so 60 pixels away the fader moves at half speed.
    const int e = x < s->sc_rect.left ? s->sc_rect.left - x : x >= s->sc_rect.right ? x - s->sc_rect.right : 0;
    if (e < 31) {
      if (s->sc_drag_anchor[0] != -1) {
        // Back from a fine or distant drag: go on from where it left.
        s->sc_drag_start = s->sc_value;
        s->sc_anchor_y = y;
        s->sc_drag_anchor[0] = -1;
        value = s->sc_drag_start;
      } else {
        value = s->sc_drag_start + d;
      }
    } else if (s->sc_drag_anchor[0] == -1) {
      s->sc_drag_start += d;
      s->sc_anchor_y = y;
      s->sc_drag_anchor[0] = y;
      value = s->sc_drag_start;
    } else {
      value = s->sc_drag_start + d * 30.0 / e;
    }
  }
  if (value >= 1 && y <= s->sc_rect.top) {
    value = s->sc_drag_start = 1.0;
    // The anchor goes to the middle of the thumb as it stands at the end, so on the way back the
    // fader starts to move when the pointer reaches that middle.
    s->sc_anchor_y = s->sc_rect.top + s->sc_geom[2] / 2;
  } else if (value <= 0 && y >= s->sc_rect.bottom) {
    value = s->sc_drag_start = 0.0;
    s->sc_anchor_y = s->sc_rect.bottom - s->sc_geom[2] / 2;
  }
  s->sc_value = value;
  if (s->sc_window) s->sc_window->sw_values_dirty = 1;
}

// The horizontal counterpart of FaderDrag, with one factor for fine and distant movement and the
// same -1 mark for full speed in sc_drag_anchor[0]. sc_drag_anchor[1] holds the y from which the
// optional vertical movement is measured.
void HFaderDrag(SctrlSlider* s, int x, int y, uint32_t keys) {
  const int travel = std::max(1, s->sc_width - s->sc_geom[0]);
  const int e = y < s->sc_rect.top ? s->sc_rect.top - y : y >= s->sc_rect.bottom ? y - s->sc_rect.bottom : 0;
  const bool fine = (keys & SCTRL_KEY_SHIFT) != 0;
  const double factor = fine ? 0.1 : e >= 31 ? 30.0 / e : 1.0;
  // Into or out of fine or distant movement the drag goes on from the
  // value it has reached: measured from the press, the new factor would
  // throw the fader back towards where the drag began.
  if ((factor != 1.0) != (s->sc_drag_anchor[0] != -1)) {
    s->sc_drag_start = s->sc_value;
    s->sc_anchor_x = x;
    s->sc_drag_anchor[1] = y;
    s->sc_drag_anchor[0] = factor != 1.0 ? x : -1;
  }
  double value = s->sc_drag_start + double(x - s->sc_anchor_x) / travel * factor;
  // Vertical movement adds 0.005 a pixel, so 20 pixels up give 0.1, or 0.01 with Shift. The
  // slowdown by distance is left out here, because moving vertically is itself what takes the
  // pointer away from the fader.
  if (s->sc_slider_style & SCTRL_SLIDER_HFADER_VERTICAL) value += (s->sc_drag_anchor[1] - y) * 0.005 * (fine ? 0.1 : 1.0);
  // At an end the drag starts again from there, so that the way back
  // moves the fader at once instead of first working off the overshoot.
  if (value >= 1 && x >= s->sc_rect.right) {
    value = s->sc_drag_start = 1.0;
    s->sc_anchor_x = s->sc_rect.right - s->sc_geom[0] / 2;
    s->sc_drag_anchor[1] = y;
  } else if (value <= 0 && x <= s->sc_rect.left) {
    value = s->sc_drag_start = 0.0;
    s->sc_anchor_x = s->sc_rect.left + s->sc_geom[0] / 2;
    s->sc_drag_anchor[1] = y;
  }
  s->sc_value = value;
}

// A knob follows either the pointer's angle or its relative movement. The angle is used only for
// knobs with the circle style, and then when the global mode is on or the knob itself jumps to the
// pointer.
void KnobDrag(SctrlSlider* s, int x, int y, uint32_t keys) {
  const bool circular = (IsKnobCircularMode() || (s->sc_slider_style & SCTRL_SLIDER_KNOB_JUMP)) &&
                        (s->sc_slider_style & SCTRL_SLIDER_KNOB_CIRCLE);
  if (circular) {
    // The first move after the press is dropped, so a small tremor while clicking does not swing
    // the knob to the pointer's angle.
    if (SctrlLibraryFlags() & SCTRL_FLAG_KNOB_PENDING) {
      SctrlLibraryFlags() &= ~SCTRL_FLAG_KNOB_PENDING;
      return;
    }
    const double v = KnobAngleToValue(x - (s->sc_rect.left + s->sc_geom[0]), y - (s->sc_rect.top + s->sc_geom[1]), false);
    // Refuses the leap across the gap at the bottom: a knob at 0.95 whose pointer crosses to an
    // angle worth 0.05 would otherwise fall from one end to the other.
    if (std::fabs(v - s->sc_value) < 0.5) s->sc_value = v;
    return;
  }
  double step = 0.005;
  if (keys & SCTRL_KEY_SHIFT) step *= 0.1;
  if (keys & SCTRL_KEY_CONTROL) step *= 10;
  // Right and up both raise the value: 10 pixels right and 10 up give 20 * 0.005 = 0.1. The anchor
  // follows the pointer on each move, so pressing Shift or Ctrl during the drag affects only the
  // movement after it.
  s->sc_value += ((x - s->sc_anchor_x) - (y - s->sc_anchor_y)) * step;
  s->sc_anchor_x = x;
  s->sc_anchor_y = y;
}

// Works through the event in a fixed order: hover, link assignment, repeated steps, the value box,
// release, press on the body, right click, and last the drag. Each stage returns once it has used
// the event, so the later ones may rely on the earlier not applying. Window mode 0x40 remembers
// from press to release whether the value box or the body was pressed.
bool HandleSlider(SctrlSlider* s, int x, int y, int ev, uint32_t keys) {
  SctrlWindow* w = s->sc_window;
  const bool captured = w->sw_capture == s;
  const bool inside = SctrlHitTest(s, x, y);
  const bool inBox = (captured || g_valueBoxesHit) && InValueBox(s, x, y);
  // Remembers the value before this event, so that the drag at the end tells the owner only about
  // a real change. Hovering leaves it alone.
  if (!(ev == SCTRL_EV_MOVE && !captured)) s->sc_notified_value = s->sc_value;
  // An inactive slider still uses events inside its rectangle, so they do not reach controls
  // beneath it.
  if (s->sc_style & SCTRL_STYLE_INACTIVE) return inside;
  if (ev == SCTRL_EV_MOVE && !captured) {
    if (inside || inBox) SctrlSetHot(w, s);
    return inside || inBox;
  }
  if (!inside && !inBox && !captured) return false;
  if (w->sw_link_base != 0 && (ev == SCTRL_EV_LDOWN || ev == SCTRL_EV_LDOUBLE)) {
    // A click toggles membership: a slider already in the link being assigned leaves it, any other
    // joins, inverted when Shift is held.
    if (s->sc_link == w->sw_link_base) SctrlSetLink(s, 0, 0);
    else SctrlSetLink(s, w->sw_link_base, (keys & SCTRL_KEY_SHIFT) ? SCTRL_LINK_INVERTED : 0);
    SctrlInvalidate(s);
    return true;
  }
  const uint32_t display = (w->sw_mode & 0x40) ? SCTRL_STEP_DISPLAY : 0;
  const uint32_t modifier = (keys & SCTRL_KEY_SHIFT) ? SCTRL_STEP_FINE : (keys & SCTRL_KEY_CONTROL) ? SCTRL_STEP_COARSE : 0;
  if (ev == SCTRL_EV_STEP_DOWN || ev == SCTRL_EV_STEP_UP) {
    // Tells the coming release that the press has already moved the value, so the single step of a
    // short click is not added.
    s->sc_state |= SCTRL_STATE_STEPPED;
    StepSlider(s, (ev == SCTRL_EV_STEP_DOWN ? SCTRL_STEP_DOWN : SCTRL_STEP_UP) | modifier | display);
    return true;
  }
  // The value box.
  if (inBox && !captured && (ev == SCTRL_EV_LDOWN || ev == SCTRL_EV_RDOWN || ev == SCTRL_EV_LDOUBLE ||
                              ev == SCTRL_EV_RDOUBLE)) {
    if (ev == SCTRL_EV_LDOWN) {
      w->sw_mode |= 0x40;
      // Ctrl is masked out because in the value box it means coarse steps; passed on, it would
      // change the selection.
      SctrlSelectControl(w, s, keys & ~SCTRL_KEY_CONTROL);
      // The value does not change yet. Holding repeats steps down, dragging moves it in display
      // units, and a short click takes one step down on release. sc_press_value2 is the display
      // value the drag is measured from.
      g_repeat = SCTRL_EV_STEP_DOWN;
      s->sc_press_value = s->sc_value;
      s->sc_state &= ~SCTRL_STATE_STEPPED;
      s->sc_press_value2 = ToDisplay(s, s->sc_value);
      s->sc_anchor_x = x;
      s->sc_anchor_y = y;
      Capture(s);
    } else if (ev == SCTRL_EV_LDOUBLE) {
      if (s->sc_slider_style & SCTRL_SLIDER_BOX_EDIT) {
        // Undoes the step of the first click before the edit: with 0.50 and a step of 0.01 the
        // first release leaves 0.49, and the double click brings back 0.50.
        s->sc_value = s->sc_press_value;
        SctrlFormatValueText(s, 0);
      } else {
        // Without an edit the second of two quick clicks is simply another step, as it arrives as
        // a double click instead of a press.
        s->sc_value = std::max(0.0, s->sc_value - s->sc_step);
      }
    } else {
      const uint32_t coarse = (keys & SCTRL_KEY_SHIFT) ? 0x1513 : (keys & SCTRL_KEY_CONTROL) ? 0x1913 : 0x1113;
      // -1 is not a position here: SctrlSetValue either steps from the present value or keeps it.
      SctrlSetValue(s, -1.0, coarse);
      g_repeat = SCTRL_EV_STEP_UP;
    }
    SctrlInvalidateValue(s);
    SctrlNotify(s, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE | SCTRL_SET_RELEASE);
    return true;
  }
  if (captured && ev == SCTRL_EV_LUP) {
    // A short click on the box: still inside it, with neither a repeat nor a drag step since the
    // press. HandleWindow ends the capture afterwards.
    if ((w->sw_mode & 0x40) && inBox && !(s->sc_state & SCTRL_STATE_STEPPED)) {
      s->sc_value = std::max(0.0, s->sc_value - s->sc_step);
      SctrlInvalidateValue(s);
      SctrlNotify(s, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE | SCTRL_SET_RELEASE);
    }
    return true;
  }
  if ((ev == SCTRL_EV_LDOWN || ev == SCTRL_EV_LDOUBLE) && !captured) {
    w->sw_mode &= ~0x40u;
    SctrlSelectControl(w, s, keys);
    if (keys & SCTRL_KEY_CONTROL) return true;
    if (ev == SCTRL_EV_LDOUBLE) {
      // Double clicks switch between the default and the last other value: at 0.7 with a default
      // of 0.5 the first gives 0.5 and the second 0.7 again.
      if (std::fabs(s->sc_value - s->sc_default) > 1e-12) {
        s->sc_toggle_value = s->sc_value;
        s->sc_value = s->sc_default;
      } else {
        s->sc_value = s->sc_toggle_value;
      }
      SctrlInvalidateValue(s);
      SctrlNotify(s, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE | SCTRL_SET_RELEASE);
      return true;
    }
    const uint32_t fine = (keys & SCTRL_KEY_SHIFT) ? SCTRL_STEP_FINE : 0;
    int page = 0;
    if (s->sc_kind == SCTRL_KNOB) {
      const int dl = x - s->sc_rect.left, dr = s->sc_rect.right - 1 - x;
      const int dt = y - s->sc_rect.top, db = s->sc_rect.bottom - 1 - y;
      // Presses in the corners around the round knob step it instead of turning it. At 3 pixels
      // from the left edge and 4 from the top the sum is 7, below 12, so the knob steps down; the
      // right corners step up.
      if (std::min(dl, dr) + std::min(dt, db) < 12) page = dl <= dr ? -1 : 1;
    } else if (s->sc_kind == SCTRL_FADER) {
      const int th = s->sc_geom[2];
      // Value 1 puts the thumb at the top. With top 0, height 130, thumb 30 and value 0.25 the
      // thumb covers 75 to 105, so a press at 110 steps down and one at 50 steps up.
      const double thumbTop = s->sc_rect.top + (s->sc_height - th) * (1 - s->sc_value);
      if (y > thumbTop + th) page = -1;
      else if (y < thumbTop) page = 1;
    }
    // A step beside the thumb takes no capture, so later moves do not drag the fader; holding goes
    // on through the repeat request.
    if (page != 0) {
      StepSlider(s, (page < 0 ? SCTRL_STEP_DOWN : SCTRL_STEP_UP) | fine);
      g_repeat = page < 0 ? SCTRL_EV_STEP_DOWN : SCTRL_EV_STEP_UP;
      return true;
    }
    s->sc_drag_start = s->sc_value;
    s->sc_anchor_x = x;
    s->sc_anchor_y = y;
    // Faders need -1 here to begin at full speed; any other value would be read as a slowed drag
    // already under way.
    s->sc_drag_anchor[0] = s->sc_kind == SCTRL_FADER || s->sc_kind == SCTRL_HFADER ? -1 : y;
    s->sc_drag_anchor[1] = y;
    w->sw_drag_link = s->sc_link;
    if (s->sc_kind == SCTRL_KNOB && (s->sc_slider_style & SCTRL_SLIDER_KNOB_JUMP)) {
      s->sc_value = Clamp01(
          KnobAngleToValue(x - (s->sc_rect.left + s->sc_geom[0]), y - (s->sc_rect.top + s->sc_geom[1]), false));
    } else {
      // Asks KnobDrag to skip its first move in circular mode. A jumping knob has already taken
      // the pointer's angle, so it needs no such pause.
      SctrlLibraryFlags() |= SCTRL_FLAG_KNOB_PENDING;
    }
    Capture(s);
    Call(s->sc_on_press, s, float(s->sc_value));
    return true;
  }
  if (ev == SCTRL_EV_RDOWN && inside && !captured) {
    w->sw_mode &= ~0x40u;
    SctrlSelectControl(w, s, keys);
    if (!(w->sw_mode & 0x20)) Call(s->sc_on_context, s, float(s->sc_value));
    // Runs after the context callback and reads the slider afresh, so linked controls receive the
    // value that the callback left.
    if (!(s->sc_style & SCTRL_STYLE_RIGHT_NO_LINK)) SctrlPropagateLink(s, SCTRL_SET_NOTIFY | SCTRL_SET_RELEASE);
    return true;
  }
  if (ev == SCTRL_EV_MOVE && captured) {
    if (w->sw_mode & 0x40) {
      // Ten pixels make one step, counted from the press and cut towards zero: 25 pixels up with a
      // step of 0.1 add 0.2, and up to 9 pixels either way add nothing.
      const int n = (s->sc_anchor_y - y) / 10;
      if (n != 0) {
        s->sc_state |= SCTRL_STATE_STEPPED;
        // The drag takes over from the repeat; both running together would fight over the value.
        g_repeat = 0;
      }
      double step = s->sc_display_step == 0 ? 0.1 : s->sc_display_step;
      if (keys & SCTRL_KEY_SHIFT) step *= 0.1;
      if (keys & SCTRL_KEY_CONTROL) step *= 10;
      s->sc_value = FromDisplay(s, step * n + s->sc_press_value2);
    } else if (s->sc_kind == SCTRL_FADER) {
      FaderDrag(s, x, y, keys);
    } else if (s->sc_kind == SCTRL_HFADER) {
      HFaderDrag(s, x, y, keys);
    } else {
      KnobDrag(s, x, y, keys);
    }
    // The drag routines may overshoot. Limiting the value before the comparison also keeps a
    // pointer pushed beyond an end from sending the same end value again and again.
    s->sc_value = Clamp01(s->sc_value);
    if (s->sc_value != s->sc_notified_value) {
      SctrlInvalidateValue(s);
      SctrlNotify(s, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE);
    }
    return true;
  }
  return inside;
}

bool HandleScrollbar(SctrlScrollbar* s, int x, int y, int ev, uint32_t keys) {
  SctrlWindow* w = s->sc_window;
  const bool captured = w->sw_capture == s;
  if (captured && ev == SCTRL_EV_MOVE) {
    s->sc_scroll_pos = Clamp01(double(x - s->sc_drag_x) / std::max(1, s->sc_width) + s->sc_scroll_start);
    // Command 0 makes SctrlNotify send the position; a leftover page command would be sent in its
    // place.
    s->sc_scroll_command = 0;
    SctrlNotify(s, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE);
    return true;
  }
  if (!SctrlHitTest(s, x, y)) return captured;
  if (ev == SCTRL_EV_MOVE) {
    SctrlSetHot(w, s);
    return true;
  }
  if (ev == SCTRL_EV_RDOWN) {
    if (!(w->sw_mode & 0x20)) Call(s->sc_on_context, s, 0);
    return true;
  }
  if ((ev == SCTRL_EV_LDOWN || ev == SCTRL_EV_LDOUBLE) && !(s->sc_style & SCTRL_STYLE_INACTIVE) && !captured) {
    SctrlSelectControl(w, s, keys);
    if (keys & SCTRL_KEY_CONTROL) return true;
    const int offset = x - s->sc_rect.left;
    if (offset < s->sc_thumb_start || offset >= s->sc_thumb_end) {
      // Beside the thumb the owner gets a command instead of a position, 16 on the left and 17 on
      // the right, the same codes SctrlSetValue sends for steps.
      s->sc_scroll_command = offset < s->sc_thumb_start ? 16 : 17;
      SctrlInvalidate(s);
      SctrlNotify(s, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE);
      return true;
    }
    // The drag starts from the strip now shown first: strip 6 of 24 is 0.25, and 50 pixels to the
    // right on a bar 200 wide then give 0.5.
    s->sc_scroll_start = w->sw_strip_count > 0 ? double(w->sw_first_strip) / w->sw_strip_count : 0;
    s->sc_drag_x = x;
    Capture(s);
  }
  return true;
}

bool HandleLeaf(SctrlControl* c, int x, int y, int ev, uint32_t keys) {
  // An invisible control does not use the event, so the search goes on to whatever else lies under
  // the pointer.
  if (!(c->sc_state & SCTRL_STATE_VISIBLE)) return false;
  switch (c->sc_kind) {
    case SCTRL_BUTTON: return HandleButton(static_cast<SctrlButton*>(c), x, y, ev, keys);
    case SCTRL_FADER:
    case SCTRL_HFADER:
    case SCTRL_KNOB: return HandleSlider(static_cast<SctrlSlider*>(c), x, y, ev, keys);
    case SCTRL_SCROLLBAR: return HandleScrollbar(static_cast<SctrlScrollbar*>(c), x, y, ev, keys);
    default: return HandleStatic(c, x, y, ev, keys);
  }
}

bool DispatchChildren(SctrlControl* group, int x, int y, int ev, uint32_t keys) {
  auto* g = static_cast<SctrlGroup*>(group);
  // An invisible group hides its children from the mouse whatever their own state; a window is
  // exempt from the test.
  if (!(group->sc_state & SCTRL_STATE_VISIBLE) && !SctrlIsWindow(group)) return false;
  if (g->sc_children)
    for (SctrlControl* c = g->sc_children->first; c; c = c->sc_next) {
      const bool hit = SctrlIsGroup(c) ? DispatchChildren(c, x, y, ev, keys) : HandleLeaf(c, x, y, ev, keys);
      if (hit) return true;
    }
  // A strip area offers the event to its own children first and then to its strips, stopping at
  // the first that uses it.
  if (group->sc_kind == SCTRL_STRIP_AREA) {
    bool hit = false;
    SctrlWalk(group, -1, [&](SctrlControl* strip) {
      if (strip == group || strip->sc_kind != SCTRL_STRIP) return false;
      hit = DispatchChildren(strip, x, y, ev, keys);
      return hit;
    });
    return hit;
  }
  return false;
}

bool HandleWindow(SctrlWindow* w, int x, int y, int ev, uint32_t keys) {
  // A release that no control has captured belongs to a press that took no capture, so nothing is
  // left to finish.
  if (ev == SCTRL_EV_LUP && !w->sw_capture) return false;
  bool used = false;
  if (w->sw_zoom_mode == 3) {
    // In zoom mode 3 the rectangles stay unscaled and the pointer is converted instead: x 300 at
    // scale 1.5 becomes 200. In this mode the event counts as used even when no control is hit.
    if (w->sw_scale_x > 0) x = int(x / w->sw_scale_x);
    if (w->sw_scale_y > 0) y = int(y / w->sw_scale_y);
    used = true;
  }
  if (!w->sw_capture) {
    // Controls by their own rectangles first (the hot one before all),
    // then the sliders' value boxes.
    bool hit = false;
    {
      // The destructor puts the flag back on the early return for the hot control too; left off,
      // value boxes would stop reacting.
      struct BoxesAside {
        BoxesAside() { g_valueBoxesHit = false; }
        ~BoxesAside() { g_valueBoxesHit = true; }
      } aside;
      if (ev == SCTRL_EV_MOVE && w->sw_hot && HandleLeaf(w->sw_hot, x, y, ev, keys)) return true;
      hit = DispatchChildren(w, x, y, ev, keys);
    }
    if (!hit) hit = DispatchChildren(w, x, y, ev, keys);
    if (!hit && ev == SCTRL_EV_MOVE) SctrlSetHot(w, nullptr);
    // A press that meets no control drops focus and selection.
    if (!hit && ev != SCTRL_EV_MOVE) SctrlSelectControl(w, nullptr, 0);
    return hit || used;
  }
  if (SctrlControl* c = w->sw_capture) {
    // A right click during a drag is swallowed, so no context callback can run in the middle of
    // it.
    if (ev == SCTRL_EV_RDOWN) return true;
    if (ev == SCTRL_EV_MOVE && c->sc_kind == SCTRL_BUTTON && !(w->sw_mode & 0x40000)) {
      HandleLeaf(c, x, y, ev, keys);
      return true;
    }
    HandleLeaf(c, x, y, ev, keys);
    // An on-release button has already ended its capture in its own handler, hence the comparison.
    if (ev == SCTRL_EV_LUP && w->sw_capture == c) EndCapture(c);
    if (ev == SCTRL_EV_LUP) {
      c->sc_state |= SCTRL_STATE_RELEASED;
      SctrlPropagateLink(c, SCTRL_SET_RELEASE);
      const float value = SctrlIsSlider(c) ? float(static_cast<SctrlSlider*>(c)->sc_value) : float(c->sc_variant);
      Call(c->sc_on_release, c, value);
      // Dropping outside the source looks for the first control under the pointer that is not a
      // group.
      if (c->sc_on_drop && !SctrlHitTest(c, x, y)) {
        SctrlControl* target = nullptr;
        SctrlWalk(w, -1, [&](SctrlControl* other) {
          if (other == c || SctrlIsGroup(other) || !SctrlHitTest(other, x, y)) return false;
          target = other;
          return true;
        });
        if (target) {
          // Set directly and before the call, so sc_on_drop can read the target from sw_hot. The
          // callback itself receives only the source and its value.
          w->sw_hot = target;
          Call(c->sc_on_drop, c, value);
        }
      }
    }
    return true;
  }
  return used;
}

}  // namespace

int& SctrlRepeatRequest() { return g_repeat; }
void SctrlSetAltHeld(bool held) { g_alt = held; }

bool SctrlHitTest(const SctrlControl* c, int x, int y) {
  // Left and top belong to the rectangle, right and bottom do not, so of two controls that touch
  // only one is hit.
  return c && x >= c->sc_rect.left && x < c->sc_rect.right && y >= c->sc_rect.top && y < c->sc_rect.bottom;
}

bool SctrlHandleMouse(SctrlControl* c, int x, int y, int ev, uint32_t keys) {
  if (!c || !c->sc_window) return false;
  // The keys are this event's: a change made after it (a key, a call of
  // the program) must not take a Shift+Alt held for a click long released
  // as its own and act exclusively or keep its links.
  struct EventKeys {
    // The earlier keys are saved rather than zero, so an event sent from within a callback gives
    // the outer event its own keys back.
    uint32_t keys = g_keys;
    bool alt = g_alt;
    ~EventKeys() {
      g_keys = keys;
      g_alt = alt;
    }
  } outer;
  g_keys = keys;
  SctrlSetAltHeld((keys & SCTRL_KEY_ALT) != 0);
  // Only HandleWindow knows the capture, the scale and the hot control, so a window must be
  // recognised before the general group test.
  if (SctrlIsWindow(c)) return HandleWindow(static_cast<SctrlWindow*>(c), x, y, ev, keys);
  if (SctrlIsGroup(c)) return DispatchChildren(c, x, y, ev, keys);
  return HandleLeaf(c, x, y, ev, keys);
}

void SctrlSetHot(SctrlWindow* w, SctrlControl* c) {
  // Returning early for the same control lets handlers call this on every move without redrawing.
  if (!w || w->sw_hot == c) return;
  if (SctrlControl* old = w->sw_hot) {
    old->sc_state &= ~SCTRL_STATE_HOT;
    SctrlInvalidate(old);
  }
  w->sw_hot = c;
  if (c && (c->sc_style & SCTRL_STYLE_HOVER)) {
    c->sc_state |= SCTRL_STATE_HOT;
    SctrlInvalidate(c);
    // Capturing on hover keeps moves coming after the pointer leaves the frame, so the highlight
    // can be taken off. During a drag neither branch touches the capture, which then belongs to
    // the dragged control.
    if (w->sw_hwnd && !w->sw_capture) SetCapture(w->sw_hwnd);
  } else if (w->sw_hwnd && !w->sw_capture && !(w->sw_mode & 0x40000)) {
    ReleaseCapture();
  }
}

// Moves the focus and edits the selection as the keys ask: plain chooses one, Ctrl adds or
// removes, Shift takes the range from the focus, and Ctrl+Shift also flips the inversion. In
// design mode only the focus moves, without touching the selection.
void SctrlSelectControl(SctrlWindow* w, SctrlControl* c, uint32_t keys) {
  if (!w) return;
  const bool ctrl = (keys & SCTRL_KEY_CONTROL) != 0, shift = (keys & SCTRL_KEY_SHIFT) != 0;
  const bool alt = (keys & SCTRL_KEY_ALT) != 0;
  SctrlControl* focus = w->sw_focus;
  if (w->sw_mode & 0x20) {
    if (focus) SctrlInvalidate(focus);
    w->sw_focus = c;
    if (c) SctrlInvalidate(c);
    return;
  }
  if (!c) {
    // A click on nothing ends the selection with the focus: left behind,
    // the next click would join it and pass its value to controls the user
    // no longer sees chosen (another strip's switch, a slot's menu).
    w->sw_focus = nullptr;
    ClearSelection(w, nullptr);
    return;
  }
  // Another plain click on the focus keeps the selection, so a group can be dragged again by the
  // same control.
  if (c == focus) {
    if (ctrl && shift) {
      ToggleInversion(c, w);
    } else if (ctrl) {
      LeaveSelection(w, c);
      w->sw_focus = nullptr;
    }
    SctrlInvalidate(c);
    return;
  }
  if (focus) {
    const bool selected = (c->sc_style & SCTRL_STYLE_SELECTED) != 0;
    if (ctrl && !shift) {
      if (selected) {
        LeaveSelection(w, c);
        // LeaveSelection removed the whole link group, and the focus with it when it shares that
        // link.
        if (c->sc_link && c->sc_link == focus->sc_link) w->sw_focus = nullptr;
        return;
      }
      if (!Compatible(focus, c)) ClearSelection(w, nullptr);
      SctrlInvalidate(focus);
    } else if (shift && !ctrl && !alt && c->sc_id == focus->sc_id && !(w->sw_mode & 0x80000)) {
      // Selects the same control across strips: with the focus on track 2 and a click on track 5,
      // tracks 2 to 5 join, in either direction, and likewise for columns.
      SctrlSelectByLink(w, c->sc_id, 3, std::min(c->sc_track, focus->sc_track), std::max(c->sc_track, focus->sc_track),
                        std::min(c->sc_column, focus->sc_column), std::max(c->sc_column, focus->sc_column));
      SctrlCaptureLinkReference(w, 0, false);
    } else if (!(ctrl && shift)) {
      // A control that is already selected is spared, so its owner does not see it deselected and
      // selected again.
      ClearSelection(w, selected ? c : nullptr);
    }
  }
  JoinSelection(w, c);
  // Each selected slider takes its present value as reference, so the enlarged group moves on from
  // where its members stand.
  if (ctrl) SctrlCaptureLinkReference(w, 0, false);
  if (ctrl && shift) ToggleInversion(c, w);
  w->sw_focus = c;
  SctrlInvalidate(c);
}

// Returns the value one step away without limiting it. In display mode the step is added in the
// owner's units and converted back: -6.0 with a step of 0.1 becomes -5.9, or -5.0 when coarse.
// Coarse has no effect on plain steps.
double SctrlStepValue(SctrlSlider* s, uint32_t flags) {
  if (!s) return 0;
  const bool down = (flags & SCTRL_STEP_DOWN) != 0;
  if ((flags & SCTRL_STEP_DISPLAY) && HasDisplay(s)) {
    double step = s->sc_display_step == 0 ? 0.1 : s->sc_display_step;
    if (flags & SCTRL_STEP_FINE) step *= 0.1;
    else if (flags & SCTRL_STEP_COARSE) step *= 10;
    if (down) step = -step;
    return FromDisplay(s, ToDisplay(s, s->sc_value) + step);
  }
  double step = s->sc_step;
  if (flags & SCTRL_STEP_FINE) step *= 0.1;
  if (down) step = -step;
  return s->sc_value + step;
}

uint32_t SctrlEventKeys() { return g_keys; }

void SctrlSetValue(SctrlControl* c, double value, uint32_t flags) {
  if (!c) return;
  if (SctrlButton* b = SctrlAsButton(c)) {
    const int before = b->sc_variant;
    if (!(flags & SCTRL_SET_RELEASE)) {
      if (value >= -0.5) {
        // Rounds to a variant: 0.4 gives 0, 0.7 gives 1 and 2.0 gives 2, the small addition
        // guarding against a 2 that arrives as 1.999.
        b->sc_variant = value > 1.5 ? int(value + 0.01) : value > 0.5 ? 1 : 0;
      } else if (((flags & SCTRL_SET_NOTIFY) && b->sc_on_change) || flags == 0) {
        // A value below -0.5 asks for a toggle. It is done only when an owner callback will hear
        // of it or when no flags are given; a momentary button goes to 0.
        b->sc_variant = b->sc_variant == 0 && !(b->sc_button_style & SCTRL_BUTTON_MOMENTARY) ? 1 : 0;
      }
      if (flags & SCTRL_SET_NOTIFY) Call(b->sc_on_change, b, float(b->sc_variant));
    } else {
      Call(b->sc_on_release, b, float(b->sc_variant));
    }
    if (flags & SCTRL_SET_PROPAGATE) SctrlPropagateLink(b, (flags & SCTRL_SET_RELEASE) ? 0x11 : 0x1);
    if (b->sc_variant != before && b->sc_window) {
      if (b->sc_style & SCTRL_STYLE_TRANSPARENT) b->sc_window->sw_values_dirty = 1;
      else b->sc_window->sw_redraw_all = 1;
      SctrlInvalidate(b);
    }
    return;
  }
  if (SctrlSlider* s = SctrlAsSlider(c)) {
    double v = (flags & (SCTRL_STEP_UP | SCTRL_STEP_DOWN)) ? SctrlStepValue(s, flags) : value;
    // A value that is no number (a link through a damaged reference) is
    // no change, like one below the range.
    if (std::isnan(v)) v = -1;
    // A negative value means keep the present one; callers pass -1 for that.
    if (v < 0) v = s->sc_value >= 0 ? s->sc_value : 0;
    if (v > 1) v = 1;
    s->sc_value = v;
    if (flags & SCTRL_SET_NOTIFY) Call(s->sc_on_change, s, float(v));
    if (flags & SCTRL_SET_PROPAGATE) SctrlPropagateLink(s, (flags & SCTRL_SET_RELEASE) ? 0x11 : 0x1);
    if (flags & SCTRL_SET_RELEASE) Call(s->sc_on_release, s, float(v));
    if (s->sc_window) s->sc_window->sw_values_dirty = 1;
    if (flags & SCTRL_SET_STATUS) SctrlFormatValueText(s, SCTRL_SET_STATUS);
    SctrlInvalidateValue(s);
    return;
  }
  if (SctrlScrollbar* s = SctrlAsScrollbar(c)) {
    int command = 0;
    // A scrollbar takes no value here. Steps become commands for the owner, with the fine flag
    // choosing 18 and 19 over 16 and 17.
    if (flags & SCTRL_STEP_DOWN) command = (flags & SCTRL_STEP_FINE) ? 18 : 16;
    else if (flags & SCTRL_STEP_UP) command = (flags & SCTRL_STEP_FINE) ? 19 : 17;
    if (flags & SCTRL_SET_NOTIFY) Call(s->sc_on_change, s, float(command));
  }
}

// Tells the owner first and the linked controls second. As SctrlPropagateLink reads the control
// again, a value corrected by the owner's callback is the one that spreads.
void SctrlNotify(SctrlControl* c, uint32_t flags) {
  if (!c) return;
  if (flags & SCTRL_SET_NOTIFY) {
    float value = 0;
    if (SctrlButton* b = SctrlAsButton(c)) value = float(b->sc_variant);
    else if (SctrlSlider* s = SctrlAsSlider(c)) value = float(s->sc_value);
    else if (SctrlScrollbar* s = SctrlAsScrollbar(c))
      value = s->sc_scroll_command ? float(s->sc_scroll_command) : float(s->sc_scroll_pos);
    Call(c->sc_on_change, c, value);
  }
  if (flags & SCTRL_SET_PROPAGATE) {
    if (g_alt && SctrlIsSlider(c)) {
      // Alt while dragging moves the offsets within a relative link.
      if (c->sc_window) SctrlCaptureLinkReference(c->sc_window, (c->sc_style & SCTRL_STYLE_SELECTED) ? 0 : c->sc_link, false);
    } else {
      SctrlPropagateLink(c, (flags & SCTRL_SET_RELEASE) ? 0x11 : 0x1);
    }
  }
  if ((flags & SCTRL_SET_RELEASE) && SctrlIsSlider(c))
    Call(c->sc_on_release, c, float(static_cast<SctrlSlider*>(c)->sc_value));
}

// Sends the control's value to its companions. A selection of more than one goes before the link,
// whose number is then ignored. Relative companions receive a movement, not a value: a source with
// reference 0.4 now at 0.5 sends 0.1, and a follower with reference 0.2 goes to 0.3.
void SctrlPropagateLink(SctrlControl* c, uint32_t flags) {
  if (!c || !c->sc_window || (c->sc_style & SCTRL_STYLE_NO_PROPAGATE)) return;
  SctrlWindow* w = c->sc_window;
  int link;
  const bool selection = (c->sc_style & SCTRL_STYLE_SELECTED) && w->sw_selected_count > 1;
  if (selection) {
    link = 0;
    flags = (flags | SCTRL_SET_SELECTION) & ~SCTRL_SET_PROPAGATE;
  } else {
    if (!c->sc_link) return;
    link = c->sc_link;
    flags &= ~SCTRL_SET_PROPAGATE;
  }
  const bool inverted = (c->sc_link_mode & SCTRL_LINK_INVERTED) != 0;
  double v;
  if (SctrlButton* b = SctrlAsButton(c)) {
    // Shift switches a button alone, without its companions.
    if (g_keys & SCTRL_KEY_SHIFT) return;
    v = inverted ? (b->sc_variant == 0 ? 1 : 0) : b->sc_variant;
  } else if (SctrlSlider* s = SctrlAsSlider(c)) {
    // sc_link_map converts to the link's own scale with 0 and back with 1, so references and
    // movements are kept in that scale.
    v = s->sc_link_map ? s->sc_link_map(s, s->sc_value, 0) : s->sc_value;
    if (selection || (s->sc_link_mode & SCTRL_LINK_RELATIVE)) {
      v -= s->sc_link_ref;
      if (inverted) v = -v;
    } else if (inverted) {
      // Inverting at both ends cancels out: an inverted source at 0.3 sends 0.7, and an inverted
      // follower turns it back into 0.3.
      v = 1 - v;
    }
  } else {
    return;
  }
  SctrlSetValueByLink(w, -1, -1, -1, link, v, c, flags);
}

// Sets the matching buttons and sliders except the source, and tells whether a value really
// changed. The selection flag chooses the selected ones, otherwise a link number other than 0
// chooses its group, otherwise id, track and column choose, with -1 for no restriction.
bool SctrlSetValueByLink(SctrlControl* root, int id, int track, int column, int link, double value,
                         SctrlControl* source, uint32_t flags) {
  if (!root) return false;
  bool any = false;
  SctrlWalk(root, track < 0 ? -1 : track, [&](SctrlControl* c) {
    if (c == source) return false;
    SctrlButton* b = SctrlAsButton(c);
    SctrlSlider* s = SctrlAsSlider(c);
    if (!b && !s) return false;
    const bool inverted = (c->sc_link_mode & SCTRL_LINK_INVERTED) != 0;
    double v = value;
    if (flags & SCTRL_SET_SELECTION) {
      if (!(c->sc_style & SCTRL_STYLE_SELECTED)) return false;
      c->sc_state &= ~SCTRL_STATE_RELEASED;
      if (b) {
        // Negative values are passed on unturned, because SctrlSetValue reads them as a toggle.
        if (inverted && value > -0.1) v = value >= 0.5 ? 0 : 1;
      } else {
        // An inverted follower moves the opposite way: reference 0.5 and a movement of 0.1 give
        // 0.4. SctrlSetValue takes care of results outside 0..1.
        v = inverted ? s->sc_link_ref - value : s->sc_link_ref + value;
        if (s->sc_link_map) v = s->sc_link_map(s, v, 1);
      }
    } else if (link != 0) {
      if (c->sc_link != link) return false;
      c->sc_state &= ~SCTRL_STATE_RELEASED;
      if (b) {
        if (inverted && value > -0.1) v = value >= 0.5 ? 0 : 1;
      } else if (s->sc_link_mode & SCTRL_LINK_RELATIVE) {
        v = inverted ? s->sc_link_ref - value : s->sc_link_ref + value;
        if (s->sc_link_map) v = s->sc_link_map(s, v, 1);
      } else if (inverted) {
        v = 1 - value;
      }
    } else {
      if (id != -1 && c->sc_id != id) return false;
      if (track >= 0 && c->sc_track != track) return false;
      if (column != -1 && c->sc_column != column) return false;
    }
    const double before = s ? s->sc_value : c->sc_variant;
    SctrlSetValue(c, v, flags & ~SCTRL_SET_SELECTION);
    if ((s ? s->sc_value : c->sc_variant) != before) any = true;
    return false;
  });
  return any;
}

void SctrlFormatValueText(SctrlSlider* s, uint32_t flags) {
  (void)flags;
  if (!s || s->sc_value < 0 || s->sc_value > 1) return;
  if (s->sc_format_value) s->sc_format_value(s);
  else std::snprintf(s->sc_value_text, sizeof s->sc_value_text, "%4.2f", s->sc_value);
}

void SctrlSetLink(SctrlControl* c, int link, uint32_t mode) {
  if (!c) return;
  c->sc_link = link;
  c->sc_link_mode = mode;
  // The present position becomes the reference, so joining a relative link does not move the
  // slider.
  if (link != 0)
    if (SctrlSlider* s = SctrlAsSlider(c)) s->sc_link_ref = s->sc_link_map ? s->sc_link_map(s, s->sc_value, 0) : s->sc_value;
}

void SctrlSetSelected(SctrlControl* c, bool on) {
  if (!c || !c->sc_window) return;
  const bool was = (c->sc_style & SCTRL_STYLE_SELECTED) != 0;
  // Keeps sw_selected_count in step with the style bits; counting a control twice would make
  // SctrlPropagateLink see a group where there is none.
  if (was == on) return;
  if (on) {
    c->sc_style |= SCTRL_STYLE_SELECTED;
    ++c->sc_window->sw_selected_count;
    // A linked slider keeps the reference of its link, which selecting it must not disturb.
    if (SctrlSlider* s = SctrlAsSlider(c); s && !c->sc_link)
      s->sc_link_ref = s->sc_link_map ? s->sc_link_map(s, s->sc_value, 0) : s->sc_value;
  } else {
    c->sc_style &= ~SCTRL_STYLE_SELECTED;
    if (c->sc_window->sw_selected_count > 0) --c->sc_window->sw_selected_count;
  }
  SctrlInvalidate(c);
  if (c->sc_on_select) c->sc_on_select(c, on ? 1 : 0);
}

// Operations 1 and 2 select and deselect by link number, where 0 stands for all. Operation 3 reads
// n as a control id instead and selects within the track and column ranges, an upper bound of -1
// being open.
void SctrlSelectByLink(SctrlControl* root, int n, int operation, int t0, int t1, int c0, int c1) {
  if (!root) return;
  SctrlWalk(root, -1, [&](SctrlControl* c) {
    if (SctrlIsGroup(c)) return false;
    if (operation == 1 || operation == 2) {
      if (n != 0 && c->sc_link != n) return false;
      SctrlSetSelected(c, operation == 1);
    } else if (operation == 3) {
      if (c->sc_id != n || c->sc_track < t0 || (t1 != -1 && c->sc_track > t1)) return false;
      if (c->sc_column < c0 || (c1 != -1 && c->sc_column > c1)) return false;
      SctrlSetSelected(c, true);
    }
    return false;
  });
}

void SctrlCaptureLinkReference(SctrlControl* root, int link, bool all) {
  if (!root) return;
  SctrlWalk(root, -1, [&](SctrlControl* c) {
    SctrlSlider* s = SctrlAsSlider(c);
    if (!s) return false;
    // Link 0 means the selected sliders here, not the unlinked ones.
    const bool match = all || (link == 0 ? (c->sc_style & SCTRL_STYLE_SELECTED) != 0 : c->sc_link == link);
    if (match) s->sc_link_ref = s->sc_link_map ? s->sc_link_map(s, s->sc_value, 0) : s->sc_value;
    return false;
  });
}

// Gives the selected controls a common link or, without newNumber, removes theirs. The new number
// is the first free one from a base chosen by control id: with 73000 and 73001 taken, id 200 gets
// 73002. When none is free up to 77000 it returns 0 and changes nothing.
int SctrlAssignLink(SctrlControl* root, SctrlControl* source, bool newNumber) {
  if (!root || !source) return 0;
  if (newNumber) {
    SctrlControl* first = SctrlFindLinked(root, -1);
    const int id = first ? first->sc_id : 0;
    int base = 65000;
    switch (id) {
      case 200: base = 73000; break;
      case 201: base = 75000; break;
      case 269: base = 74000; break;
      case 279: base = 70000; break;
      case 285: base = 76000; break;
      case 301: base = 72000; break;
      case 302: base = 71000; break;
      default: break;
    }
    int number = base;
    while (number <= 77000 && SctrlFindLinked(root, number)) ++number;
    if (number > 77000) return 0;  // every number of the range is taken
    source->sc_link = number;
  } else {
    source->sc_link = 0;
  }
  const int link = source->sc_link;
  SctrlWalk(root, -1, [&](SctrlControl* c) {
    // Each control keeps its inversion and relative mode and only changes its number.
    if (c->sc_style & SCTRL_STYLE_SELECTED) SctrlSetLink(c, link, c->sc_link_mode);
    return false;
  });
  return link;
}

namespace {

bool Navigable(const SctrlControl* c) {
  if (!(c->sc_state & SCTRL_STATE_VISIBLE)) return false;
  if (c->sc_kind == SCTRL_BUTTON || SctrlIsSlider(c) || c->sc_kind == SCTRL_SURROUND_PAN_DISPLAY) return true;
  switch (c->sc_kind) {
    // These kinds take part in keyboard movement only when they can be edited.
    case 0: case 20: case 30: case 36: case 40: case 41: case 50: return (c->sc_style & SCTRL_STYLE_EDITABLE) != 0;
    default: return false;
  }
}

// The strip or panel a control lies in, if any.
const SctrlControl* Container(const SctrlControl* c, int kind) {
  for (const SctrlControl* p = c->sc_parent; p; p = p->sc_parent)
    if (p->sc_kind == kind) return p;
  return nullptr;
}

bool Visible(const SctrlControl* c) {
  // The walk ends below the window, so the window's own visible bit does not count. Navigable
  // checks the control alone, hence this second test.
  for (const SctrlControl* p = c; p && !SctrlIsWindow(p); p = p->sc_parent)
    if (!(p->sc_state & SCTRL_STATE_VISIBLE)) return false;
  return true;
}

}  // namespace

// Finds the control to move to: 1 left, 2 right, 4 up, 8 down, measured between top left corners.
// The nearest along the direction wins, and on a tie the one with less sideways offset.
SctrlControl* SctrlFindNeighbour(SctrlControl* root, SctrlControl* from, int direction) {
  if (!root || !from) return nullptr;
  const SctrlControl* fromStrip = Container(from, SCTRL_STRIP);
  const SctrlControl* fromPanel = Container(from, SCTRL_PANEL);
  SctrlControl* best = nullptr;
  SctrlControl* sameRow = nullptr;
  int bestMain = 0, bestCross = 0, rowDistance = 0;
  SctrlWalk(root, -1, [&](SctrlControl* c) {
    if (c == from || SctrlIsGroup(c) || !Navigable(c) || !Visible(c)) return false;
    const int dx = c->sc_rect.left - from->sc_rect.left, dy = c->sc_rect.top - from->sc_rect.top;
    int main = 0, cross = 0;
    bool ok = false;
    if (direction == 1 || direction == 2) {
      const int along = direction == 1 ? -dx : dx;
      // A tall fader that starts above the control and ends below it lies beside it, though its
      // top corner may be too far up for the 45 degree test.
      const bool faderAbove = c->sc_kind == SCTRL_FADER && dy < 0 && c->sc_rect.bottom > from->sc_rect.bottom;
      ok = along > 0 && (std::abs(dy) <= along || faderAbove);
      main = along;
      cross = std::abs(dy);
      // A control with exactly the same top wins even if another is closer: from (100, 50) going
      // left, (80, 50) is taken before (90, 45).
      if (ok && dy == 0 && (!sameRow || along < rowDistance)) {
        sameRow = c;
        rowDistance = along;
      }
    } else if (direction == 4 || direction == 8) {
      const int along = direction == 4 ? -dy : dy;
      if (along <= 0) return false;
      if (fromStrip) {
        const SctrlControl* strip = Container(c, SCTRL_STRIP);
        // Up and down stay within the strip, whose number is the track halved: tracks 4 and 5 both
        // give 2. Sideways offset sets no limit here.
        ok = strip && strip->sc_track / 2 == fromStrip->sc_track / 2;
      } else if (fromPanel) {
        ok = Container(c, SCTRL_PANEL) == fromPanel && std::abs(dx) <= along;
      } else {
        ok = std::abs(dx) <= along;
      }
      main = along;
      cross = std::abs(dx);
    }
    if (!ok) return false;
    if (!best || main < bestMain || (main == bestMain && cross < bestCross)) {
      best = c;
      bestMain = main;
      bestCross = cross;
    }
    return false;
  });
  return sameRow ? sameRow : best;
}

double KnobAngleToValue(int dx, int dy, bool full) {
  // The angle runs clockwise from straight up, and the centre itself counts as up. A quarter turn
  // to the right gives 0.75 with full and 0.8 without, where 0..1 spans 150 degrees to either
  // side. Straight down then gives 1.1, so callers have to limit the result.
  const double a = (dx == 0 && dy == 0) ? 0 : std::atan2(double(dx), double(-dy));
  return full ? a / (2 * kPi) + 0.5 : a * 0.6 / kPi + 0.5;
}

bool IsKnobCircularMode() { return IsKnobAngleModeOn() != 0; }

}  // namespace rx
