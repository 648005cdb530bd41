#include "guikit/controls/color_frame.h"

#include "guikit/controls/gdi_helpers.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

BOOL CQV_ColorFrame::CreateFromInit(CWnd* parent, UINT id, const QVColorFrameInitData* init) {
  if (!parent || !init) return FALSE;
  const UINT o = init->options;
  if (!AttachFromInit(parent, id, o, init->style, init->rect, QVCOLF_OPT_MOVEWINDOW)) return FALSE;
  if (o & QVCOLF_OPT_SETFLAGS) SetFlags(init->flags);
  if (o & QVCOLF_OPT_GRAPHIC) SetGraphic(init->graphic.picture, &init->graphic.section, init->graphicMode);
  if (o & QVCOLF_OPT_GRAPHICS)
    SetGraphics(init->graphics.picture, &init->graphics.section, init->margins.left, init->margins.top,
                init->margins.right, init->margins.bottom);
  if (o & QVCOLF_OPT_FRAMECOLOR) colours_[0] = init->frameColour;
  if (o & QVCOLF_OPT_BKGCOLOR) colours_[kBackground] = init->backgroundColour;
  if (o & QVCOLF_OPT_TRANSPARENCY) colours_[kTransparent] = init->transparencyColour;
  if (o & QVCOLF_OPT_CAPTIONWIDTH) captionWidth_ = init->captionWidth;
  if (o & QVCOLF_OPT_SETFONT) {
    font_ = init->font;
    hasFont_ = true;
    if (init->textColour != COLORREF(-1)) colours_[kText] = init->textColour;
  }
  if ((o & QVCOLF_OPT_SETTEXT) && GetSafeHwnd()) SetWindowText(init->text.c_str());
  return TRUE;
}

UINT CQV_ColorFrame::SetFlags(UINT flags) {
  const UINT previous = flags_;
  flags_ = flags;
  if ((flags & QVCOLF_FLG_CLIPSIBLINGS) && GetSafeHwnd()) ModifyStyle(0, WS_CLIPSIBLINGS);
  return previous;
}

void CQV_ColorFrame::SetColor(int index, COLORREF colour, BOOL redraw) {
  if (index < 0 || index >= kColourCount) return;
  colours_[index] = colour;
  if (redraw && GetSafeHwnd()) RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

COLORREF CQV_ColorFrame::GetColor(int index) const {
  return index >= 0 && index < kColourCount ? colours_[index] : COLORREF(-1);
}

RECT CQV_ColorFrame::SetTextOffset(const RECT* offset) {
  const RECT old = textOffset_;
  if (offset) textOffset_ = *offset;
  return old;
}

RECT CQV_ColorFrame::CaptionRect(const RECT& r) const {
  const RECT& o = textOffset_;
  if (o.left || o.top || o.right || o.bottom) {
    // Negative offsets measure from the other edge (left, top) or give the
    // size (right, bottom).
    RECT c{r.left + o.left, r.top + o.top, r.right - o.right, r.bottom - o.bottom};
    if (o.left < 0) c.left = r.right + o.left;
    if (o.top < 0) c.top = r.bottom + o.top;
    if (o.right < 0) c.right = c.left - o.right;
    if (o.bottom < 0) c.bottom = c.top - o.bottom;
    return c;
  }
  return RECT{r.left, r.top, r.right, r.top + captionWidth_};
}

void CQV_ColorFrame::Cut(const QVColorFramePicture& from, CQV_DIB* to) {
  to->Free();
  if (!from.picture || from.picture->IsEmpty()) return;
  const RECT& s = from.section;
  const bool whole = s.right <= s.left || s.bottom <= s.top;
  if (whole)
    *to = *from.picture;
  else
    to->CopySection(*from.picture, s);
}

void CQV_ColorFrame::SetGraphics(const CQV_DIB* picture, const RECT* section, int left, int top, int right,
                                 int bottom) {
  graphics_.picture = picture;
  graphics_.section = section ? *section : RECT{};
  margins_ = RECT{left, top, right, bottom};
  Cut(graphics_, &frame_);
}

void CQV_ColorFrame::SetGraphic(const CQV_DIB* picture, const RECT* section, unsigned short mode) {
  graphic_.picture = picture;
  graphic_.section = section ? *section : RECT{};
  graphicMode_ = mode;
  Cut(graphic_, &interior_);
}

void CQV_ColorFrame::PaintControl(HDC dc) {
  RECT r{};
  ::GetClientRect(m_hWnd, &r);
  auto line = [dc](COLORREF c, int x0, int y0, int x1, int y1) { QVDrawLine(dc, c, x0, y0, x1, y1); };
  auto outline = [&](COLORREF topLeft, COLORREF bottomRight, int l, int t, int rr, int b) {
    line(topLeft, l, t, rr, t);
    line(topLeft, l, t, l, b);
    line(bottomRight, l, b, rr + 1, b);
    line(bottomRight, rr, t, rr, b);
  };
  if (flags_ & QVCOLF_FLG_SOLID) {
    if (!interior_.IsEmpty()) {
      // Stretching repeats across too; the tiling modes keep the picture's
      // own height (across) or width (down).
      const UINT edges[4] = {graphicMode_, graphicMode_, graphicMode_, graphicMode_};
      interior_.DrawNineSlice(dc, r, RECT{}, RECT{}, graphicMode_, edges, nullptr, COLORREF(-1));
    } else {
      QVFillSolid(dc, r, colours_[kBackground]);
    }
  }
  if ((flags_ & QVCOLF_FLG_GRAPHIC) && !frame_.IsEmpty())
    frame_.DrawNineSlice(dc, r, RECT{}, margins_, 1, nullptr, nullptr, COLORREF(-1));
  if (flags_ & QVCOLF_FLG_AS_LINE) {
    const int s = (GetExStyle() & WS_EX_STATICEDGE) ? 1 : 0;
    if (!interior_.IsEmpty()) {
      interior_.Draw(dc, r.left - s, r.top - s);
    } else if (r.bottom - r.top >= r.right - r.left) {  // a square line stands upright
      line(colours_[3], r.left + 1 - s, r.top + 1 - s, r.left + 1 - s, r.bottom);
      line(colours_[4], r.left - s, r.top - s, r.left - s, r.bottom);
    } else {
      line(colours_[3], r.left + 1 - s, r.top + 1 - s, r.right + 1, r.top + 1 - s);
      line(colours_[4], r.left - s, r.top - s, r.right, r.top - s);
    }
  }
  if (flags_ & QVCOLF_FLG_NORMAL) {
    outline(colours_[4], colours_[4], r.left, r.top + 6, r.right - 2, r.bottom - 2);
    outline(colours_[3], colours_[3], r.left + 1, r.top + 7, r.right - 1, r.bottom - 1);
  }
  if (flags_ & QVCOLF_FLG_SIMPLE) outline(colours_[0], colours_[0], r.left, r.top, r.right - 1, r.bottom - 1);
  char text[256] = {};
  ::GetWindowText(m_hWnd, text, sizeof text);
  if (!*text || (flags_ & QVCOLF_FLG_NOCAPTION)) return;
  RECT caption = CaptionRect(r);
  if (caption.bottom <= caption.top) return;
  HFONT font = hasFont_ ? ::CreateFontIndirect(&font_) : nullptr;
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colours_[kText]);
  ::DrawText(dc, text, -1, &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  if (old) ::SelectObject(dc, old);
  if (font) ::DeleteObject(font);
}

}  // namespace rx
