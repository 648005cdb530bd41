/*
 * Paints a skin-control window and its tree of controls with GDI, from bitmap pictures, pens and
 * text. SctrlPaintWindow builds the off-screen buffer, the draw scale and the fonts, puts the
 * target DC into the window, and starts SctrlPaintControl at the root. That call recurses from
 * parent to child, picks a painter by kind and then lays frame, label and value box over the
 * result. The painters share state held in the window: the two DCs, the cached pen and the flag
 * that the background was freshly drawn. The DCs are set for the length of one paint, so the
 * painters depend on being reached through SctrlPaintWindow.
 */
#include "io/sctrl/sctrl_paint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_gdi.h"
#include "io/sctrl/sctrl_pictures.h"

namespace rx {
namespace {

// Wanted size of the fader buffer in pixels. Both numbers only grow, up to the cap, and persist
// across paints and windows, so they can differ from the size of the bitmap in use.
int g_bufferWidth = 100, g_bufferHeight = 200;
// The size of the buffer bitmap of the paint under way.
int g_madeWidth = 0, g_madeHeight = 0;
constexpr int kBufferCap = 800;
constexpr double kPi = 3.14159265358979323846;
// The lit face of a button without pictures: the teal of the default
// skin's lit slots, under which the window's light text stays readable.
constexpr COLORREF kBuiltInLitColour = RGB(40, 112, 116);

// Factor for coordinates handed straight to GDI, which knows nothing of the picture scale. It
// differs from 1 in zoom mode 3 alone. Positions passed to SctrlDrawPicture stay in unscaled
// window pixels.
double ScaleX(const SctrlWindow* w) { return w->sw_zoom_mode == 3 ? SctrlDrawScaleX() : 1.0; }
double ScaleY(const SctrlWindow* w) { return w->sw_zoom_mode == 3 ? SctrlDrawScaleY() : 1.0; }

// Scales each edge by itself and truncates, so two controls that share an edge still share it
// afterwards. At scale 0.5 the span 10 to 31 becomes 5 to 15, and a neighbour starting at 31 also
// starts at 15.
RECT Scaled(const SctrlWindow* w, const RECT& r) {
  const double sx = ScaleX(w), sy = ScaleY(w);
  return RECT{int(r.left * sx), int(r.top * sy), int(r.right * sx), int(r.bottom * sy)};
}

// Skips the GDI call when the window DC already holds this pen. The cache covers the window DC
// alone, and code that selects a pen there by other means has to set sw_pen_selected to null, or a
// later call would wrongly skip the selection. A null pen leaves the current one in place.
void UsePen(SctrlWindow* w, HDC dc, HPEN pen) {
  if (!pen) return;
  if (dc == w->sw_dc && w->sw_pen_selected == pen) return;
  SelectObject(dc, pen);
  if (dc == w->sw_dc) w->sw_pen_selected = pen;
}

// LineTo leaves out the end point, so the pixel at (x1, y1) is not drawn.
void Line(SctrlWindow* w, HDC dc, HPEN pen, int x0, int y0, int x1, int y1) {
  UsePen(w, dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void FillColour(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Whether the value counts as moved away from its default, which picks thumb pictures, pens and
// colours. With default 0.5 and tolerance 0.01, 0.505 is unchanged and 0.52 is changed; a distance
// equal to the tolerance counts as changed.
bool Changed(const SctrlSlider* s) {
  return (s->sc_style & SCTRL_STYLE_ALWAYS_CHANGED) || std::fabs(s->sc_value - s->sc_default) >= s->sc_tolerance;
}

// Returns null for a null control or a slot outside the array, so callers may pass computed slots,
// such as a variant plus one, without a range check.
SctrlPicture* Pic(const SctrlControl* c, int slot) {
  return c && slot >= 0 && slot < kSctrlPictureSlots ? c->sc_picture[slot] : nullptr;
}

// A right edge of 0 stands for "no part set", meaning the whole picture.
bool HasPart(const RECT& r) { return r.right != 0; }

// The picture behind a control: the parent's slot, else the grandparent's
// (by the parent's variant when it asks for it), else the strip area's.
bool FindBehind(SctrlControl* c, int slot, SctrlPicture** picture, RECT* part, SctrlControl** owner) {
  // The nearest owner wins. The three outputs are written on success alone, so a caller must not
  // read them after false.
  SctrlControl* parent = c->sc_parent;
  if (!parent) return false;
  if (SctrlPicture* p = Pic(parent, slot)) {
    *picture = p;
    *part = parent->sc_part[slot];
    *owner = parent;
    return true;
  }
  // The variant is read from the direct parent even when g is further up, and it replaces slot 0
  // alone. A missing variant picture falls through to the plain slot.
  auto fromGroup = [&](SctrlControl* g) {
    if (!g) return false;
    if ((parent->sc_state & SCTRL_STATE_USE_VARIANT) && slot == 0)
      if (SctrlPicture* p = Pic(g, parent->sc_variant)) {
        *picture = p;
        *part = g->sc_part[parent->sc_variant];
        *owner = g;
        return true;
      }
    if (SctrlPicture* p = Pic(g, slot)) {
      *picture = p;
      *part = g->sc_part[slot];
      *owner = g;
      return true;
    }
    return false;
  };
  SctrlControl* grand = parent->sc_parent;
  if (fromGroup(grand)) return true;
  // A strip with no picture of its own borrows from the strip area, looked up in the window by id
  // 701 because it need not be an ancestor of the strip.
  if (grand && grand->sc_kind == SCTRL_STRIP && grand->sc_window) {
    SctrlControl* area = SctrlFindControl(grand->sc_window, 701, -1, -1);
    if (area && area->sc_kind == SCTRL_STRIP_AREA && fromGroup(area)) return true;
  }
  return false;
}

// Draws the control's text on the window DC. Offsets place plain text; right-aligned or centred
// text ignores them and is fitted into the target rectangle, right alignment winning if both
// styles are set.
void DrawLabel(SctrlControl* c, const RECT& target) {
  SctrlWindow* w = c->sc_window;
  if (!c->sc_text[0]) return;
  HDC dc = w->sw_dc;
  int slot = w->sw_font[0];
  if (c->sc_style & SCTRL_STYLE_SMALL_FONT) slot = w->sw_font[1];
  else if (c->sc_style & SCTRL_STYLE_LARGE_FONT) slot = w->sw_font[2];
  else if (c->sc_style & SCTRL_STYLE_FONT3) slot = w->sw_font[4];
  else if (c->sc_style & SCTRL_STYLE_FONT4) slot = w->sw_font[5];
  if (HFONT font = SctrlGetFont(slot)) SelectObject(dc, font);
  // A colour of 0xFFFFFFFF means unset and takes the window's default. The inactive colour then
  // overrides both, and it also wins over the snapshot colour.
  COLORREF colour = c->sc_text_colour == 0xFFFFFFFFu ? w->sw_text_colour : c->sc_text_colour;
  if (c->sc_style & SCTRL_STYLE_INACTIVE) colour = w->sw_text_colour_inactive;
  else if (c->sc_state & 0x100000) colour = GetMixerColours().active_snapshot_text;
  SetBkMode(dc, TRANSPARENT);
  RECT r = target;
  UINT format = DT_SINGLELINE;
  int x = target.left + c->sc_text_dx, y = target.top + c->sc_text_dy;
  // The target is already scaled but the text offsets are not, so the position is worked out again
  // from the unscaled rectangle. With left 100, offset 4 and scale 0.5 the text starts at 52;
  // adding the offset to the scaled edge would give 54.
  if (w->sw_zoom_mode == 3) {
    x = int((c->sc_rect.left + c->sc_text_dx) * ScaleX(w));
    y = int((c->sc_rect.top + c->sc_text_dy) * ScaleY(w));
  }
  const bool aligned = (c->sc_style & (SCTRL_STYLE_RIGHT | SCTRL_STYLE_CENTRED)) != 0;
  if (c->sc_style & SCTRL_STYLE_RIGHT) format |= DT_RIGHT | DT_VCENTER;
  else if (c->sc_style & SCTRL_STYLE_CENTRED) format |= DT_CENTER | DT_VCENTER;
  // The white copy goes down first, one pixel right and down, so that the real text covers most of
  // it. In zoom mode 3 it is left out at scales of 0.8 and below.
  if ((c->sc_style & SCTRL_STYLE_SHADOW) && (w->sw_zoom_mode != 3 || ScaleY(w) > 0.8)) {
    SetTextColor(dc, RGB(255, 255, 255));
    if (aligned) {
      RECT shadow{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
      ::DrawText(dc, c->sc_text, -1, &shadow, format);
    } else {
      TextOut(dc, x + 1, y + 1, c->sc_text, int(std::strlen(c->sc_text)));
    }
  }
  SetTextColor(dc, colour);
  if (aligned) ::DrawText(dc, c->sc_text, -1, &r, format);
  else TextOut(dc, x, y, c->sc_text, int(std::strlen(c->sc_text)));
  w->sw_pen_selected = nullptr;
}

// Pen -1 is a special case: the frame is drawn with a brush of the control's own colour 5 instead
// of a numbered pen.
void DrawFrame(SctrlControl* c, int pen, const RECT& r) {
  SctrlWindow* w = c->sc_window;
  HDC dc = w->sw_dc;
  if (pen == -1) {
    HBRUSH brush = CreateSolidBrush(c->sc_colour[5]);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
    return;
  }
  HPEN p = SctrlGetPen(pen);
  if (!p) return;
  UsePen(w, dc, p);
  // A rectangle less than two pixels high has its top and bottom edges on the same row or crossed,
  // so a single horizontal line stands in for the frame.
  if (r.bottom - r.top < 2) {
    MoveToEx(dc, r.left, r.top, nullptr);
    LineTo(dc, r.right, r.top);
    return;
  }
  // Right and bottom lie just outside a RECT; taking one off keeps the frame within the control.
  const POINT pts[5] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1},
                        {r.left, r.top}};
  Polyline(dc, pts, 5);
}

// Draws the top and left edges with one pen and the right and bottom edges with the other, which
// gives a bevel. Passing lit swaps the pens and so turns the bevel the other way.
void DrawSunken(SctrlControl* c, const RECT& r, bool lit) {
  SctrlWindow* w = c->sc_window;
  HDC dc = w->sw_dc;
  HPEN dark = SctrlGetPen(1), light = SctrlGetPen(3);
  if (lit) std::swap(dark, light);
  UsePen(w, dc, dark);
  const POINT topLeft[3] = {{r.left, r.bottom - 1}, {r.left, r.top}, {r.right - 1, r.top}};
  Polyline(dc, topLeft, 3);
  UsePen(w, dc, light);
  const POINT bottomRight[3] = {{r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
  Polyline(dc, bottomRight, 3);
}

// The face of a button that is on (or pressed) but has no picture of its
// own and no lit part behind it: without it a skin of no pictures (the
// built-in tail column) drew such a button the same on and off.
void DrawBuiltInLitFace(SctrlButton* b, const RECT& target) {
  FillColour(b->sc_window->sw_dc, target, kBuiltInLitColour);
  DrawSunken(b, target, false);
}

// Variant 0 is the off state and shows slot 1, or slot 8 while hovered. Variants 1 to 8 use the
// slot one higher, so variant 2 shows slot 3. When that slot is empty the lit part behind the
// button, its own slot 1 and finally the built-in face are tried in that order. Nothing is drawn
// in a paint without background.
void PaintButton(SctrlButton* b, const RECT& target) {
  SctrlWindow* w = b->sc_window;
  if (!w->sw_paint_background) return;
  HDC dc = w->sw_dc;
  const int s = b->sc_variant;
  const bool hot = (b->sc_state & SCTRL_STATE_HOT) != 0;
  const int x = b->sc_rect.left, y = b->sc_rect.top;
  // Whether a picture or a part of one was drawn.
  auto lit = [&]() {
    // The picture behind is tried first, and SctrlDrawBackgroundPart returns false when there is
    // none, which leads on to the button's own slot 1.
    if ((b->sc_parent_part_lit || s == 1) && SctrlDrawBackgroundPart(b, 1, false)) return true;
    if (!Pic(b, 1)) return false;
    SctrlDrawPicture(Pic(b, 1), dc, x, y, &b->sc_part[1], 0);
    return true;
  };
  if (!hot && s == 0) {
    // A transparent button without a picture has to restore what lies behind it, unless the window
    // has just drawn its background in this paint.
    if ((b->sc_style & SCTRL_STYLE_TRANSPARENT) && !Pic(b, 1) && !w->sw_background_done)
      SctrlDrawBackgroundPart(b, 0, false);
    if (Pic(b, 1)) SctrlDrawPicture(Pic(b, 1), dc, x, y, &b->sc_part[1], 0);
  } else if (hot && s == 0) {
    // Hovering over a button without pictures leaves it as it is: a lit
    // face there would read as on.
    if (!SctrlDrawBackgroundPart(b, 8, false)) {
      if (Pic(b, 8)) SctrlDrawPicture(Pic(b, 8), dc, x, y, &b->sc_part[8], 0);
      else (void)lit();
    }
  } else if (s >= 1 && s <= 8 && Pic(b, s + 1)) {
    SctrlDrawPicture(Pic(b, s + 1), dc, x, y, &b->sc_part[s + 1], 0);
  } else if (!lit()) {
    DrawBuiltInLitFace(b, target);
  }
  // This fill comes after the pictures and covers them across the whole target.
  if (b->sc_colour[1] != 0xFFFFFFFFu) FillColour(dc, target, b->sc_colour[1]);
  if ((b->sc_button_style & SCTRL_BUTTON_SUNKEN) && s != 0) DrawSunken(b, target, true);
}

// Picks the thumb by changed state and variant: changed gives slot 5 with a non-zero variant, else
// 1; unchanged gives slot 6 with a non-zero variant, else 2. Slot 1 replaces a missing picture. It
// may be empty too, in which case PaintFader draws no thumb.
int FaderThumbSlot(const SctrlSlider* s) {
  const int v = s->sc_variant;
  if (Changed(s)) return v != 0 && Pic(s, 5) ? 5 : 1;
  if (v != 0) return Pic(s, 6) ? 6 : 1;
  return Pic(s, 2) ? 2 : 1;
}

// The setting is a percentage: with 60, the small body takes over at vertical scales below 0.6.
bool SmallBody(const SctrlSlider* s) {
  return s->sc_small_body && SctrlDrawScaleY() < GetMixerColours().zoomed_fader_scale / 100.0;
}

// The most a picture (or its part) covers drawn at full size from (0, 0).
SIZE FullSizeExtent(const SctrlPicture* p, const RECT* part) {
  if (!p) return SIZE{0, 0};
  if (!part || part->right == 0) return SIZE{PictureWidth(p), PictureHeight(p)};
  // Clips the part to the picture. A part from 10 to 60 in a picture 50 wide covers 40 pixels, and
  // one that starts beyond the edge covers 0.
  return SIZE{std::max(0, std::min<int>(part->right, PictureWidth(p)) - int(part->left)),
              std::max(0, std::min<int>(part->bottom, PictureHeight(p)) - int(part->top))};
}

bool Inside(const SctrlPicture* p, const RECT* part, int x, int y, int width, int height) {
  const SIZE size = FullSizeExtent(p, part);
  // Something of no size draws nothing, so it cannot reach outside the block.
  if (size.cx == 0 || size.cy == 0) return true;
  return x >= 0 && y >= 0 && x + size.cx <= width && y + size.cy <= height;
}

// Draws body, thumb and marker, in that order, either straight onto the window or into the buffer,
// which is then copied back in one step. Both routes use coordinates relative to the fader's top
// left corner.
void PaintFader(SctrlSlider* s) {
  SctrlWindow* w = s->sc_window;
  HDC buffer = w->sw_buffer_dc;
  if (!buffer) return;
  g_bufferWidth = std::min(kBufferCap, std::max(g_bufferWidth, s->sc_width + s->sc_geom[1]));
  g_bufferHeight = std::min(kBufferCap, std::max(g_bufferHeight, s->sc_height));
  const bool small = SmallBody(s);
  // Extra width to the right of the body. It applies to the full body picture alone; the small
  // body has no such margin.
  const int e = Pic(s, 0) && !small ? s->sc_geom[1] : 0;
  const double sx = ScaleX(w), sy = ScaleY(w);
  const int thumbHeight = s->sc_geom[2];
  const int slot = FaderThumbSlot(s);
  // Value 1 puts the thumb at the top and 0 at the bottom, and the travel is shortened by the
  // thumb's height. With height 120, thumb 20 and value 0.75 the thumb starts at 25.
  const int y = int((s->sc_height - thumbHeight) * (1 - s->sc_value));
  const bool thumb = !(s->sc_style & SCTRL_STYLE_INACTIVE) && Pic(s, slot);
  const bool marker = s->sc_marker >= 0 && s->sc_marker_picture;
  const int markerY = marker ? int((s->sc_height - thumbHeight) * (1 - s->sc_marker)) : 0;
  SctrlPicture* body = small ? s->sc_small_body : Pic(s, 0);
  const RECT* bodyPart = small ? nullptr : &s->sc_part[0];
  // At full size, with the block inside the buffer and everything drawn
  // inside the block, the buffer would only hand the window's pixels back
  // with the fader drawn over them: the fader is drawn onto the window
  // itself, the same pixels for a third of the copying.
  const int blockWidth = s->sc_width + e, blockHeight = s->sc_height;
  // The block is compared with the size the bitmap was made with, which is 0 if its creation
  // failed, and not with the wanted size, which may have grown a few lines above. Draw mode 4 is
  // excluded because its body comes from the picture behind the fader.
  if (s->sc_draw_mode != 4 && sx == 1.0 && sy == 1.0 && SctrlDrawScaleX() == 1.0 && SctrlDrawScaleY() == 1.0 &&
      blockWidth > 0 && blockHeight > 0 && blockWidth <= g_madeWidth && blockHeight <= g_madeHeight &&
      Inside(body, bodyPart, 0, 0, blockWidth, blockHeight) &&
      (!thumb || Inside(Pic(s, slot), &s->sc_part[slot], s->sc_geom[0], y, blockWidth, blockHeight)) &&
      (!marker || Inside(s->sc_marker_picture, nullptr, s->sc_geom[0], markerY, blockWidth, blockHeight))) {
    const int left = s->sc_rect.left, top = s->sc_rect.top;
    SctrlDrawPicture(body, w->sw_dc, left, top, bodyPart, 0);
    if (thumb) SctrlDrawPicture(Pic(s, slot), w->sw_dc, left + s->sc_geom[0], top + y, &s->sc_part[slot], 0);
    if (marker) SctrlDrawPicture(s->sc_marker_picture, w->sw_dc, left + s->sc_geom[0], top + markerY, nullptr, 0);
    return;
  }
  // The block copied back is wider than the body by the thumb's width: it
  // starts as what the window shows there, so that nothing but the fader
  // changes.
  BitBlt(buffer, 0, 0, int((s->sc_width + e) * sx), int(s->sc_height * sy), w->sw_dc, int(s->sc_rect.left * sx),
         int(s->sc_rect.top * sy), SRCCOPY);
  // In mode 4 the body is cut from the picture behind; in other modes it is the fader's own
  // picture. The thumb must follow, or the body would cover it.
  if (s->sc_draw_mode != 4) {
    SctrlDrawPicture(body, buffer, 0, 0, bodyPart, 0);
  } else if (!w->sw_background_done) {
    if (small) SctrlDrawPicture(s->sc_small_body, buffer, 0, 0, nullptr, 0);
    else SctrlDrawSliderBackground(s, false);
  }
  if (thumb) SctrlDrawPicture(Pic(s, slot), buffer, s->sc_geom[0], y, &s->sc_part[slot], 0);
  if (marker) SctrlDrawPicture(s->sc_marker_picture, buffer, s->sc_geom[0], markerY, nullptr, 0);
  if (s->sc_draw_mode == 4 && w->sw_background_done) {
    // The fader lies on the window's fresh background: the buffer holds the
    // thumb alone and would cover that background, so the thumb is drawn
    // straight to the window instead.
    if (thumb)
      SctrlDrawPicture(Pic(s, slot), w->sw_dc, s->sc_rect.left + s->sc_geom[0], s->sc_rect.top + y, &s->sc_part[slot], 0);
    return;
  }
  // BitBlt knows nothing of the draw scale, so position and size are multiplied here.
  BitBlt(w->sw_dc, int(s->sc_rect.left * sx), int(s->sc_rect.top * sy), int((s->sc_width + e) * sx),
         int(s->sc_height * sy), buffer, 0, 0, SRCCOPY);
}

void PaintHFader(SctrlSlider* s, const RECT& target) {
  SctrlWindow* w = s->sc_window;
  HDC dc = w->sw_dc;
  // Slot 2 acts as a level bar when its part is exactly as wide as the control and no fill colour
  // is set. Otherwise slots 1 and 2 are thumbs, slot 2 showing the unchanged value.
  const bool bar = Pic(s, 2) && s->sc_part[2].right - s->sc_part[2].left == s->sc_width && s->sc_colour[1] == 0xFFFFFFFFu;
  int slot = bar ? 2 : 1;
  const bool changed = Changed(s);
  if (w->sw_paint_background) {
    // An unchanged slider may have a background of its own: first the part behind it in slot 1,
    // then its own slot 4, then the ordinary background.
    if ((s->sc_style & SCTRL_STYLE_ALWAYS_CHANGED) || bar || changed) {
      SctrlDrawSliderBackground(s, false);
    } else if (!SctrlDrawBackgroundPart(s, 1, false)) {
      if (Pic(s, 4)) SctrlDrawPicture(Pic(s, 4), dc, s->sc_rect.left, s->sc_rect.top, &s->sc_part[4], 0);
      else SctrlDrawSliderBackground(s, false);
    }
    if (!bar && !changed && Pic(s, 2)) slot = 2;
  }
  SctrlPicture* p = Pic(s, slot);
  if (p && s->sc_colour[1] == 0xFFFFFFFFu) {
    if (bar) {
      RECT part = s->sc_part[slot];
      if (!HasPart(part)) part = RECT{0, 0, PictureWidth(p), PictureHeight(p)};
      // The bar is cropped, not squeezed: a part 80 wide at value 0.25 shows its left 20 columns.
      const int width = int((part.right - part.left) * s->sc_value);
      // An empty crop starting at 0 would have a right edge of 0, which means the whole picture
      // elsewhere in this code, so value 0 draws nothing.
      if (width > 0) {
        part.right = part.left + width;
        SctrlDrawPicture(p, dc, s->sc_rect.left, s->sc_rect.top, &part, 0);
      }
    } else {
      // The travel is the width less geometry entry 0: 100 wide, 20 taken off and value 0.5 put
      // the thumb 40 pixels from the left.
      SctrlDrawPicture(p, dc, s->sc_rect.left + int((s->sc_width - s->sc_geom[0]) * s->sc_value),
                       s->sc_rect.top + s->sc_geom[1], &s->sc_part[slot], 0);
    }
    return;
  }
  if (!w->sw_paint_frames) return;
  HPEN pen = SctrlGetPen(changed ? 11 : 12);
  // Runs from one pixel inside the left edge at value 0 to left + width - 1 at value 1. It is
  // scaled afterwards, because the sum is in unscaled pixels.
  int x = int((s->sc_width - 2) * s->sc_value) + s->sc_rect.left + 1;
  if (w->sw_zoom_mode == 3) x = int(x * ScaleX(w));
  if (s->sc_colour[1] == 0xFFFFFFFFu) {
    Line(w, dc, pen, x, target.top + 1, x, target.bottom - 2);
    return;
  }
  // The bar rectangle is relative to the control and counts as set when its right edge is at least
  // 1; otherwise the control's area less one pixel on each side is used.
  RECT barRect = s->sc_bar_rect[2] >= 1
                     ? RECT{s->sc_rect.left + s->sc_bar_rect[0], s->sc_rect.top + s->sc_bar_rect[1],
                            s->sc_rect.left + s->sc_bar_rect[2], s->sc_rect.top + s->sc_bar_rect[3]}
                     : RECT{s->sc_rect.left + 1, s->sc_rect.top + 1, s->sc_rect.right - 1, s->sc_rect.bottom - 1};
  barRect = Scaled(w, barRect);
  COLORREF colour = s->sc_colour[1];
  const int v = s->sc_variant;
  // Variants 0 to 3 choose colours 1 to 4, and an unset entry keeps colour 1. An unchanged value
  // then overrides the choice with colour 4 if that is set.
  if (v >= 0 && v <= 3 && s->sc_colour[1 + v] != 0xFFFFFFFFu) colour = s->sc_colour[1 + v];
  if (!changed && s->sc_colour[4] != 0xFFFFFFFFu) colour = s->sc_colour[4];
  if (x > target.left) FillColour(dc, RECT{barRect.left, barRect.top, x, barRect.bottom}, colour);
  // Near the low end the fill is too short to see, so the top, left and bottom edges of the bar
  // are drawn as thin strips.
  if ((s->sc_slider_style & SCTRL_SLIDER_BAR_OUTLINE) && x <= target.left + 2) {
    FillColour(dc, RECT{barRect.left, barRect.top, barRect.right, barRect.top + 1}, colour);
    FillColour(dc, RECT{barRect.left, barRect.top, barRect.left + 1, barRect.bottom}, colour);
    FillColour(dc, RECT{barRect.left, barRect.bottom, barRect.right, barRect.bottom + 1}, colour);
  }
}

void PaintKnob(SctrlSlider* s) {
  SctrlWindow* w = s->sc_window;
  if (w->sw_paint_background) SctrlDrawSliderBackground(s, false);
  if (!w->sw_paint_frames) return;
  HDC dc = w->sw_dc;
  const bool changed = Changed(s);
  const COLORREF colour = changed ? s->sc_colour[1] : s->sc_colour[4];
  // A pen made here belongs to this call and is deleted at the end; the numbered pens from
  // SctrlGetPen are not.
  HPEN own = colour != 0xFFFFFFFFu ? CreatePen(PS_SOLID, 2, colour) : nullptr;
  HPEN pen = own ? own : SctrlGetPen(changed ? 11 : 12);
  const double sx = ScaleX(w), sy = ScaleY(w);
  const int cx = s->sc_rect.left + s->sc_geom[0], cy = s->sc_rect.top + s->sc_geom[1];
  const int length = s->sc_geom[2], inner = s->sc_geom[3];
  // Turns an angle and radius into a window point. The sine is subtracted because window y runs
  // downwards, and scaling comes last because centre and radius are unscaled.
  auto point = [&](double angle, int radius) {
    POINT p{cx + int(radius * std::cos(angle)), cy - int(radius * std::sin(angle))};
    if (w->sw_zoom_mode == 3) p = POINT{int(p.x * sx), int(p.y * sy)};
    return p;
  };
  const double angle = SctrlKnobAngle(s->sc_value);
  const POINT from = inner ? point(angle, inner) : point(angle, 0);
  const POINT to = point(angle, length - 1);
  SelectObject(dc, pen);
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
  // The pen was selected without UsePen, so the cached handle no longer tells what the DC holds.
  w->sw_pen_selected = nullptr;
  if (s->sc_marker >= 0) {
    const POINT centre = point(0, 0);
    const POINT mark = point(SctrlKnobAngle(s->sc_marker), length - 1);
    Line(w, dc, SctrlGetPen(13), centre.x, centre.y, mark.x, mark.y);
  }
  if (own) {
    // GDI does not delete a pen that is still selected in a DC, so another one is selected first.
    SelectObject(dc, SctrlGetPen(0));
    DeleteObject(own);
  }
}

void PaintPanDisplay(SctrlPanDisplay* p, const RECT& target) {
  SctrlWindow* w = p->sc_window;
  HDC dc = w->sw_dc;
  if (w->sw_paint_background && Pic(p, 0)) SctrlDrawPicture(Pic(p, 0), dc, p->sc_rect.left, p->sc_rect.top, &p->sc_part[0], 0);
  if (!w->sw_paint_frames) return;
  // The label goes under the points here. PaintFramesAndBox skips it for this kind, since it would
  // otherwise be drawn over them.
  DrawLabel(p, target);
  RECT plot = p->sc_plot_rect[2] >= 1 ? RECT{p->sc_rect.left + p->sc_plot_rect[0], p->sc_rect.top + p->sc_plot_rect[1],
                                             p->sc_rect.left + p->sc_plot_rect[2], p->sc_rect.top + p->sc_plot_rect[3]}
                                      : RECT{p->sc_rect.left + 1, p->sc_rect.top + 1, p->sc_rect.right - 1, p->sc_rect.bottom - 1};
  const double sx = ScaleX(w), sy = ScaleY(w);
  const int pw = plot.right - plot.left, ph = plot.bottom - plot.top;
  const COLORREF pointColour = p->sc_colour[2] != 0xFFFFFFFFu ? p->sc_colour[2] : p->sc_point_colour;
  for (int i = 0; i < 32; ++i) {
    const double x = p->sc_point_x[i], y = p->sc_point_y[i];
    // A point with a coordinate outside 0 to 1 is skipped, so a negative value hides it.
    if (x < 0 || x > 1 || y < 0 || y > 1) continue;
    // The y value grows upwards from the bottom of the plot: 0 lies on the bottom edge and 1 on
    // the top.
    const int px = int((plot.left + pw * x) * sx), py = int((plot.bottom - ph * y) * sy);
    // Each point is a small cross: the pixel itself and its four direct neighbours.
    for (const POINT d : {POINT{0, 0}, POINT{-1, 0}, POINT{1, 0}, POINT{0, -1}, POINT{0, 1}})
      SetPixelV(dc, px + d.x, py + d.y, pointColour);
  }
  const COLORREF sourceColour = p->sc_colour[1] != 0xFFFFFFFFu ? p->sc_colour[1] : p->sc_source_colour;
  for (int i = 0; i < 2; ++i) {
    const double x = p->sc_source_x[i], y = p->sc_source_y[i];
    if (x < 0 || x > 1 || y < 0 || y > 1) continue;
    const int px = int((plot.left + pw * x) * sx), py = int((plot.bottom - ph * y) * sy);
    FillColour(dc, RECT{px, py, px + 2, py + 2}, sourceColour);
  }
}

// Works out the thumb from the window's strip counts, stores it in the control and draws it with
// tiled pictures or, lacking a thumb picture, as a filled box.
void PaintScrollbar(SctrlScrollbar* s, const RECT& target) {
  SctrlWindow* w = s->sc_window;
  HDC dc = w->sw_dc;
  if (ScaleY(w) > 0.4) DrawSunken(s, target, true);
  else DrawFrame(s, 0, target);
  const int width = s->sc_width;
  int start = 0, end = width;
  const bool tiled = (GetMixerLayout().options2 & kLayoutTiledScrollbar) != 0;
  if (w->sw_strip_count > w->sw_visible_strips || tiled) {
    int first = w->sw_first_strip, visible = w->sw_visible_strips, count = w->sw_strip_count;
    // Without the single-track option strips are counted in pairs, rounded up, so 5 strips make 3
    // units.
    if (!(GetMixerLayout().options2 & kLayoutTracksSingle)) {
      first = (first + 1) / 2;
      visible = (visible + 1) / 2;
      count = (count + 1) / 2;
    }
    if (count > 0) {
      // The thumb's start and length are the shares of first and visible strips in the count. With
      // width 202, first 4, visible 8 and count 16 it runs from 51 to 151. A count of 0 has to be
      // kept out of this division.
      start = (width - 2) * first / count + 1;
      end = start + (width - 2) * visible / count;
    } else {
      start = end = 0;
    }
  }
  // Stored in unscaled pixels from the control's left edge, before the early returns below, so the
  // values are current even if no box is drawn.
  s->sc_thumb_start = start;
  s->sc_thumb_end = end;
  if (SctrlPicture* thumb = Pic(s, 1)) {
    SctrlPicture* track = Pic(s, 0);
    if (track) {
      SctrlTilePictureX(track, dc, s->sc_rect.left, s->sc_rect.left + start, s->sc_rect.top + 2, &s->sc_part[0]);
      SctrlTilePictureX(track, dc, s->sc_rect.left + end, s->sc_rect.left + width, s->sc_rect.top + 2, &s->sc_part[0]);
    }
    SctrlTilePictureX(thumb, dc, s->sc_rect.left + start, s->sc_rect.left + end, s->sc_rect.top + 2, &s->sc_part[1]);
    return;
  }
  const double sx = ScaleX(w), sy = ScaleY(w);
  const int x0 = int((s->sc_rect.left + start) * sx + 1), y0 = int(s->sc_rect.top * sy + 2);
  const int x1 = int((s->sc_rect.left + end) * sx - 1), y1 = int(s->sc_rect.bottom * sy - 2);
  // At small scales the box can shrink until no inner area is left to fill.
  if (x1 <= x0 + 1 || y1 <= y0 + 1) return;
  FillColour(dc, RECT{x0 + 1, y0 + 1, x1, y1}, sy > 0.4 ? s->sc_scroll_colour : s->sc_scroll_colour2);
  if (sy > 0.4 && !(s->sc_scroll_options & 0x1)) {
    Line(w, dc, SctrlGetPen(3), x0, y1, x0, y0);
    Line(w, dc, SctrlGetPen(3), x0, y0, x1, y0);
    Line(w, dc, SctrlGetPen(1), x1, y0, x1, y1);
    Line(w, dc, SctrlGetPen(1), x1, y1, x0, y1);
  }
}

void PaintWindowBackground(SctrlWindow* w) {
  w->sw_background_done = 0;
  // A paint is full unless only values were marked dirty. Both marks are cleared at once, so they
  // hold for a single paint. After a full paint sw_background_done tells the controls not to
  // restore the background beneath themselves.
  const bool full = w->sw_redraw_all || !w->sw_values_dirty;
  w->sw_redraw_all = 0;
  w->sw_values_dirty = 0;
  if (!w->sw_paint_background || !full) return;
  w->sw_background_done = 1;
  HDC dc = w->sw_dc;
  SctrlPicture* p = Pic(w, 0);
  if (w->sw_background_mode == 1) {
    if (!p) return;
    int tw = w->sc_part[0].right - w->sc_part[0].left, th = w->sc_part[0].bottom - w->sc_part[0].top;
    // The tile size comes from the part, then from the picture, then from a fixed 95. It must end
    // up positive, as the loops below advance by it.
    if (tw <= 0 || th <= 0) tw = PictureWidth(p), th = PictureHeight(p);
    if (tw <= 0 || th <= 0) tw = th = 95;
    const double ox = SctrlDrawScaleX(), oy = SctrlDrawScaleY();
    SctrlSetDrawScale(1.0, 1.0);
    // Tiles are drawn at full size, so the scale is set to 1 for the loop and the window's size is
    // multiplied by the old scale. A width of 1000 at 0.5 gives 500 pixels, which takes 6 tiles of
    // 95.
    RECT client{0, 0, int(w->sc_width * ox), int(w->sc_height * oy)};
    // Tiles up to the far edges, so that no strip of the window is left
    // unpainted whatever its size.
    for (int y = 0; y < client.bottom || y == 0; y += th)
      for (int x = 0; x < client.right || x == 0; x += tw) SctrlDrawPicture(p, dc, x, y, &w->sc_part[0], 0);
    SctrlSetDrawScale(ox, oy);
    return;
  }
  // Single picture; the sectioned panel modes of the mixer draw their
  // panels the same way until the section table arrives.
  if (p) SctrlDrawPicture(p, dc, w->sc_rect.left, w->sc_rect.top, &w->sc_part[0], 0);
}

void PaintFramesAndBox(SctrlControl* c, const RECT& target) {
  SctrlWindow* w = c->sc_window;
  if (c->sc_colour[5] != 0xFFFFFFFFu) DrawFrame(c, -1, target);
  SctrlButton* b = SctrlAsButton(c);
  // The frames are ranked: a highlight, or a button variant above 10, replaces those of the
  // branches below, and mode 0x20 in turn replaces the selection, link and style frames.
  if ((c->sc_state & SCTRL_STATE_HIGHLIGHT) || (b && b->sc_variant > 10)) {
    DrawFrame(c, c->sc_id == 285 ? 16 : 5, target);
  } else if (w->sw_mode & 0x20) {
    DrawFrame(c, w->sw_focus == c ? 5 : 0, target);
  } else {
    if (w->sw_mode & 0x100) {
      // Inverted links get their own pens, unless the slider is marked as not invertible. The
      // focus frame takes precedence over the selection frame.
      const bool inverted = (c->sc_link_mode & SCTRL_LINK_INVERTED) != 0;
      const bool noInvert = SctrlIsSlider(c) && (static_cast<SctrlSlider*>(c)->sc_slider_style & SCTRL_SLIDER_NO_INVERT);
      if (w->sw_focus == c) DrawFrame(c, inverted && !noInvert ? 9 : 10, target);
      else if (c->sc_style & SCTRL_STYLE_SELECTED) DrawFrame(c, inverted && !noInvert ? 8 : 7, target);
    }
    // Marks the controls that share the window's current link number; 0 means no link and marks
    // nothing.
    if (w->sw_link_base != 0 && c->sc_link == w->sw_link_base) DrawFrame(c, 5, target);
    if (c->sc_style & SCTRL_STYLE_SUNKEN) DrawSunken(c, target, false);
    else if (c->sc_style & SCTRL_STYLE_FRAME) DrawFrame(c, 0, target);
  }
  if (c->sc_kind != SCTRL_SURROUND_PAN_DISPLAY) DrawLabel(c, target);
  SctrlSlider* s = SctrlAsSlider(c);
  if (!s || !(s->sc_slider_style & SCTRL_SLIDER_VALUE_BOX)) return;
  // The owner's formatter replaces the built-in two decimals. Without one, a value outside 0 to 1
  // leaves the previous text in place.
  if (s->sc_format_value) s->sc_format_value(s);
  else if (s->sc_value >= 0 && s->sc_value <= 1) std::snprintf(s->sc_value_text, sizeof s->sc_value_text, "%4.2f", s->sc_value);
  const int boxTop = c->sc_rect.top + s->sc_value_box[1];
  // The text above is brought up to date even when the box is not drawn, which is the case at
  // scales of 0.6 and below or when the box starts above the window.
  if (ScaleY(w) <= 0.6 || boxTop < w->sc_rect.top) return;
  // The text is drawn transparently, so the old digits have to be covered first or they would show
  // through the new ones.
  if (!(s->sc_slider_style & SCTRL_SLIDER_BOX_BARE)) SctrlDrawSliderBackground(s, true);
  RECT box{c->sc_rect.left + s->sc_value_box[0], boxTop, c->sc_rect.left + s->sc_value_box[0] + s->sc_value_box[2],
           boxTop + s->sc_value_box[3]};
  box = Scaled(w, box);
  if ((w->sw_mode & 0x20) && w->sw_focus == c) DrawFrame(c, 5, box);
  HDC dc = w->sw_dc;
  if (HFONT font = SctrlGetFont(c->sc_style & SCTRL_STYLE_LARGE_FONT ? w->sw_font[2] : w->sw_font[1])) SelectObject(dc, font);
  COLORREF colour = s->sc_value_colour == 0xFFFFFFFFu ? w->sw_text_colour : s->sc_value_colour;
  if (c->sc_style & SCTRL_STYLE_INACTIVE) colour = w->sw_text_colour_inactive;
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  ::DrawText(dc, s->sc_value_text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  w->sw_pen_selected = nullptr;
}

}  // namespace

int SctrlFaderBufferWidth() { return g_bufferWidth; }
int SctrlFaderBufferHeight() { return g_bufferHeight; }

// Maps 0 to 1 onto a clockwise sweep of 300 degrees: 0 gives 240 degrees (lower left), 0.5 gives
// 90 (straight up) and 1 gives -60 (lower right). The result is in radians, counter-clockwise from
// the right.
double SctrlKnobAngle(double value) { return (4 - 5 * value) * kPi / 3; }

// Redraws the piece of an ancestor's picture that lies behind the control. False means that no
// picture was found and nothing was drawn, which callers use to try their next choice.
bool SctrlDrawBackgroundPart(SctrlControl* c, int slot, bool intoBuffer) {
  if (!c || !c->sc_window) return false;
  SctrlPicture* picture = nullptr;
  RECT part{};
  SctrlControl* owner = nullptr;
  if (!FindBehind(c, slot, &picture, &part, &owner)) return false;
  // The source is the owner's part shifted by the control's relative position. A part starting at
  // 200 and a control at 15 with width 30 give columns 215 to 245.
  RECT src{part.left + c->sc_relx, part.top + c->sc_rely, part.left + c->sc_relx + c->sc_width,
           part.top + c->sc_rely + c->sc_height};
  SctrlWindow* w = c->sc_window;
  if (intoBuffer) SctrlDrawPicturePart(picture, w->sw_buffer_dc, 0, 0, &src, 0);
  else SctrlDrawPicturePart(picture, w->sw_dc, c->sc_rect.left, c->sc_rect.top, &src, 0);
  return true;
}

// Draw mode 4 takes the background from the picture behind, mode 5 from the slider's own picture,
// or from the window's picture for a value box. Other modes draw nothing.
void SctrlDrawSliderBackground(SctrlSlider* s, bool valueBox) {
  if (!s || !s->sc_window) return;
  SctrlWindow* w = s->sc_window;
  const bool fader = s->sc_kind == SCTRL_FADER;
  SctrlPicture* own = nullptr;
  const RECT* ownPart = nullptr;
  if (fader) {
    own = SmallBody(s) ? s->sc_small_body : Pic(s, 0);
    // The small body is drawn whole, as the part in slot 0 describes the full body picture.
    ownPart = own == s->sc_small_body ? nullptr : &s->sc_part[0];
  } else {
    own = Pic(s, 1);
    ownPart = s->sc_part[1].right > 0 ? &s->sc_part[1] : nullptr;
  }
  int bx = 0, by = 0, bw = s->sc_width, bh = s->sc_height;
  if (valueBox) {
    bx = s->sc_value_box[0];
    by = s->sc_value_box[1];
    bw = s->sc_value_box[2];
    bh = s->sc_value_box[3];
  }
  if (s->sc_draw_mode == 4) {
    if (w->sw_background_done) return;
    SctrlPicture* picture = nullptr;
    RECT part{};
    SctrlControl* owner = nullptr;
    if (!FindBehind(s, 0, &picture, &part, &owner)) return;
    RECT src{part.left + s->sc_relx + bx, part.top + s->sc_rely + by, part.left + s->sc_relx + bx + bw,
             part.top + s->sc_rely + by + bh};
    // A fader's body goes to the buffer that PaintFader copies back. Its value box is not part of
    // that block and goes straight to the window.
    if (fader && !valueBox) SctrlDrawPicturePart(picture, w->sw_buffer_dc, 0, 0, &src, 0);
    else SctrlDrawPicturePart(picture, w->sw_dc, s->sc_rect.left + bx, s->sc_rect.top + by, &src, 0);
    return;
  }
  if (s->sc_draw_mode != 5) return;
  if (!valueBox) {
    if (fader) SctrlDrawPicture(own, w->sw_buffer_dc, 0, 0, ownPart, 0);
    else SctrlDrawPicture(own, w->sw_dc, s->sc_rect.left, s->sc_rect.top, ownPart, 0);
    return;
  }
  SctrlPicture* tile = Pic(w, 1) ? Pic(w, 1) : Pic(w, 0);
  if (!tile) return;
  const double sx = ScaleX(w), sy = ScaleY(w);
  const int left = s->sc_rect.left + bx, top = s->sc_rect.top + by;
  RECT src{0, 0, int(bw * sx), int(bh * sy)};
  if (Pic(w, 1)) {
    // The source starts where the 95-pixel tile grid would be at this place, so the patch joins
    // the tiles around it: window x 200 gives 200 % 95 = 10.
    src.left = int(left * sx) % 95;
    src.top = int(top * sy) % 95;
    src.right = src.left + int(bw * sx);
    src.bottom = src.top + int(bh * sy);
  }
  // The coordinates are already multiplied by the scale, and the flag keeps them from being scaled
  // again.
  SctrlDrawPicturePart(tile, w->sw_dc, int(left * sx), int(top * sy), &src, SCTRL_DRAW_UNSCALED);
}

// Paints one control and, for a group, everything below it. Hidden controls end the recursion, so
// the children of a hidden group are not painted either.
void SctrlPaintControl(SctrlControl* c) {
  if (!c || !(c->sc_state & SCTRL_STATE_VISIBLE) || !c->sc_window) return;
  SctrlWindow* w = c->sc_window;
  HDC dc = w->sw_dc;
  if (!dc) return;
  const RECT target = Scaled(w, c->sc_rect);
  // Groups are entered without this test, as their children are checked one by one and may be
  // visible where the group is not.
  if (!SctrlIsGroup(c) && !RectVisible(dc, &target)) {
    bool keep = false;
    // A thin framed control serves as a line. Scaling can empty its rectangle (rows 10 to 11 at
    // 0.5 become 5 to 5), yet DrawFrame still draws it.
    if ((c->sc_kind == SCTRL_STATIC || c->sc_kind == SCTRL_CUSTOM || c->sc_kind == SCTRL_CHILD_WINDOW) &&
        c->sc_height <= 1 && (c->sc_style & SCTRL_STYLE_FRAME))
      keep = true;
    // The value box can lie outside the slider's rectangle, so it alone may need painting.
    if (SctrlSlider* s = SctrlAsSlider(c); s && (s->sc_slider_style & SCTRL_SLIDER_VALUE_BOX)) {
      RECT box = Scaled(w, RECT{c->sc_rect.left + s->sc_value_box[0], c->sc_rect.top + s->sc_value_box[1],
                                c->sc_rect.left + s->sc_value_box[0] + s->sc_value_box[2],
                                c->sc_rect.top + s->sc_value_box[1] + s->sc_value_box[3]});
      keep = RectVisible(dc, &box) != 0;
    }
    if (!keep) return;
  }
  switch (c->sc_kind) {
    case SCTRL_BUTTON: PaintButton(static_cast<SctrlButton*>(c), target); break;
    case SCTRL_FADER: PaintFader(static_cast<SctrlSlider*>(c)); break;
    case SCTRL_HFADER: PaintHFader(static_cast<SctrlSlider*>(c), target); break;
    case SCTRL_KNOB: PaintKnob(static_cast<SctrlSlider*>(c)); break;
    case SCTRL_SCROLLBAR: PaintScrollbar(static_cast<SctrlScrollbar*>(c), target); break;
    case SCTRL_SURROUND_PAN_DISPLAY: PaintPanDisplay(static_cast<SctrlPanDisplay*>(c), target); break;
    case SCTRL_PEAKMETER: break;  // the meters draw themselves from the mix state
    case SCTRL_CUSTOM:
      if (auto* custom = static_cast<SctrlCustom*>(c); custom->sc_draw) {
        // A custom drawing callback replaces everything, including the frame and label drawn at
        // the end.
        custom->sc_draw(c);
        return;
      }
      [[fallthrough]];
    case SCTRL_STATIC:
    case SCTRL_CHILD_WINDOW:
    case SCTRL_DRAG_BAR:
    case SCTRL_MASTER_EQUALIZER:
      if (!w->sw_paint_background) break;
      if (Pic(c, 0)) SctrlDrawPicture(Pic(c, 0), dc, c->sc_rect.left, c->sc_rect.top, &c->sc_part[0], 0);
      else if ((c->sc_style & SCTRL_STYLE_TRANSPARENT) && !w->sw_background_done) SctrlDrawBackgroundPart(c, 0, false);
      break;
    case SCTRL_MIXER_WINDOW:
    // The background must come before the children, which the default branch paints next on top of
    // it.
    case SCTRL_WINDOW: PaintWindowBackground(static_cast<SctrlWindow*>(c)); [[fallthrough]];
    default:
      if (SctrlIsGroup(c)) {
        if (SctrlIsWindow(c)) w->sw_pen_selected = nullptr;
        auto* g = static_cast<SctrlGroup*>(c);
        // Children are painted in list order, so a later sibling covers an earlier one where they
        // overlap.
        if (g->sc_children)
          for (SctrlControl* child = g->sc_children->first; child; child = child->sc_next) SctrlPaintControl(child);
        if (c->sc_kind == SCTRL_STRIP_AREA)
          SctrlWalk(c, -1, [c](SctrlControl* strip) {
            if (strip != c && strip->sc_kind == SCTRL_STRIP) SctrlPaintControl(strip);
            return false;
          });
        // A group leaves here, so it gets no frame or label of its own.
        return;
      }
      break;
  }
  if (w->sw_paint_frames) PaintFramesAndBox(c, target);
}

// Paints the whole window onto dc, which stays the caller's. The draw scale is global, so the old
// one is saved and put back for other users of the pictures.
void SctrlPaintWindow(SctrlWindow* w, HDC dc) {
  if (!w || !dc) return;
  // The buffer must hold the largest fader of this paint.
  SctrlWalk(w, -1, [](SctrlControl* c) {
    // Measured before the bitmap is made, because it cannot grow during the paint. The width
    // includes the extra margin PaintFader copies beside the body.
    if (c->sc_kind == SCTRL_FADER) {
      g_bufferWidth = std::min(kBufferCap, std::max(g_bufferWidth, c->sc_width + static_cast<SctrlSlider*>(c)->sc_geom[1]));
      g_bufferHeight = std::min(kBufferCap, std::max(g_bufferHeight, c->sc_height));
    }
    return false;
  });
  w->sw_dc = dc;
  HDC buffer = CreateCompatibleDC(dc);
  // Made compatible with the target and not with the new memory DC, which starts out monochrome
  // and would yield a monochrome bitmap.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, g_bufferWidth, g_bufferHeight);
  g_madeWidth = bitmap ? g_bufferWidth : 0;
  g_madeHeight = bitmap ? g_bufferHeight : 0;
  HGDIOBJ oldBitmap = SelectObject(buffer, bitmap);
  w->sw_buffer_dc = buffer;
  const double ox = SctrlDrawScaleX(), oy = SctrlDrawScaleY();
  if (w->sw_zoom_mode == 3) {
    // A scale below 0.01 counts as unset and becomes 1, so nothing shrinks to no size.
    SctrlSetDrawScale(w->sw_scale_x < 0.01 ? 1.0 : w->sw_scale_x, w->sw_scale_y < 0.01 ? 1.0 : w->sw_scale_y);
    SetStretchBltMode(dc, HALFTONE);
  } else {
    SctrlSetDrawScale(1.0, 1.0);
  }
  static int fontScale = -1;
  // Rounded to thousandths so that whole numbers are compared: 0.75 gives 750. The static value
  // outlives the call, so the fonts are built again when the scale differs from the last paint,
  // whichever window that was, or when font 0 is missing.
  const int wanted = int(SctrlDrawScaleY() * 1000 + 0.5);
  if (wanted != fontScale || !SctrlGetFont(0)) fontScale = SctrlSetupFonts(SctrlDrawScaleY());
  w->sw_paint_background = 1;
  w->sw_paint_frames = 1;
  // Restoring this state later takes the fonts, pens and text colours chosen by the painters out
  // of the caller's DC.
  const int savedDc = SaveDC(dc);
  SetBkMode(dc, TRANSPARENT);
  w->sw_pen_selected = nullptr;
  SctrlPaintControl(w);
  RestoreDC(dc, savedDc);
  SctrlSetDrawScale(ox, oy);
  // The bitmap has to leave the DC before it can be deleted.
  SelectObject(buffer, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(buffer);
  w->sw_buffer_dc = nullptr;
  // With no DC in the window, a call of SctrlPaintControl outside a paint returns without drawing.
  w->sw_dc = nullptr;
  w->sw_pen_selected = nullptr;
}

}  // namespace rx
