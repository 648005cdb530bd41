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

namespace {

void Line(HDC dc, COLORREF c, int x0, int y0, int x1, int y1) { QVDrawLine(dc, c, x0, y0, x1, y1); }

// A 1-pixel rectangle outline from (l, t) to (r, b) inclusive.
void Outline(HDC dc, COLORREF topLeft, COLORREF bottomRight, int l, int t, int r, int b) {
  Line(dc, topLeft, l, t, r, t);
  Line(dc, topLeft, l, t, l, b);
  Line(dc, bottomRight, l, b, r + 1, b);
  Line(dc, bottomRight, r, t, r, b);
}

void Grow(RECT* r, int by) { *r = RECT{r->left - by, r->top - by, r->right + by, r->bottom + by}; }

}  // namespace

void CQV_ColorFrame::DrawEditBorder(HDC dc, const RECT* rect, UINT exStyleBits, BOOL inflate) {
  if (!rect) return;
  const bool M = (exStyleBits & WS_EX_DLGMODALFRAME) != 0, E = (exStyleBits & WS_EX_CLIENTEDGE) != 0,
             T = (exStyleBits & WS_EX_STATICEDGE) != 0;
  int n = E ? (M ? 5 : 2) : (M ? 3 : 0);
  if (T && !M) ++n;
  RECT r = *rect;
  if (inflate) Grow(&r, n);
  // Outlines take the rectangle's last pixel inside it, as a frame does.
  auto outline = [&](COLORREF topLeft, COLORREF bottomRight) {
    Outline(dc, topLeft, bottomRight, r.left, r.top, r.right - 1, r.bottom - 1);
  };
  for (int i = 0; i < n; ++i) {
    outline(colours_[5], colours_[5]);
    Grow(&r, -1);
  }
  Grow(&r, 1);
  if (E) {
    outline(colours_[9], colours_[6]);
    Grow(&r, 1);
    outline(colours_[8], colours_[7]);
    Grow(&r, 1);
  }
  if (T && !M) {
    outline(colours_[8], colours_[7]);
    Grow(&r, 1);
  }
  if (M) {
    outline(colours_[5], colours_[5]);
    Grow(&r, 1);
    outline(colours_[7], colours_[8]);
    Grow(&r, 1);
    outline(colours_[6], colours_[9]);
  }
}

void CQV_ColorFrame::DrawCornerMarks(HDC dc, const RECT* r, int thickness, const int lengths[2], COLORREF colour) {
  if (!r || !lengths) return;
  const int w = lengths[0], h = lengths[1], t = thickness;
  const RECT marks[8] = {
      {r->left, r->top, r->left + w, r->top + t},           {r->left, r->top, r->left + t, r->top + h},
      {r->right - w, r->top, r->right, r->top + t},         {r->right - t, r->top, r->right, r->top + h},
      {r->left, r->bottom - t, r->left + w, r->bottom},     {r->left, r->bottom - h, r->left + t, r->bottom},
      {r->right - w, r->bottom - t, r->right, r->bottom},   {r->right - t, r->bottom - h, r->right, r->bottom},
  };
  for (const RECT& m : marks) QVFillSolid(dc, m, colour);
}

void CQV_ColorFrame::DrawFrame(HDC dc, const RECT* rect, UINT exStyleBits, BOOL inflate) {
  if (!rect) return;
  const RECT r = *rect;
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
  if ((flags_ & QVCOLF_FLG_GRAPHIC) && !frame_.IsEmpty()) {
    RECT g = r;
    if (inflate) g = RECT{r.left - margins_.left, r.top - margins_.top, r.right + margins_.right, r.bottom + margins_.bottom};
    frame_.DrawNineSlice(dc, g, RECT{}, margins_, 1, nullptr, nullptr, COLORREF(-1));
  }
  if (flags_ & QVCOLF_FLG_EDIT) DrawEditBorder(dc, &r, exStyleBits, inflate);
  if (flags_ & QVCOLF_FLG_AS_LINE) {
    const int s = (GetSafeHwnd() && (GetExStyle() & WS_EX_STATICEDGE)) ? 1 : 0;
    if (!interior_.IsEmpty()) {
      interior_.Draw(dc, r.left - s, r.top - s);
    } else if (r.bottom - r.top >= r.right - r.left) {  // a square line stands upright
      Line(dc, colours_[3], r.left + 1 - s, r.top + 1 - s, r.left + 1 - s, r.bottom);
      Line(dc, colours_[4], r.left - s, r.top - s, r.left - s, r.bottom);
    } else {
      Line(dc, colours_[3], r.left + 1 - s, r.top + 1 - s, r.right + 1, r.top + 1 - s);
      Line(dc, colours_[4], r.left - s, r.top - s, r.right, r.top - s);
    }
  }
  if (flags_ & QVCOLF_FLG_MODELESS) {
    // Three nested outlines under the caption room: a raised edge.
    Outline(dc, colours_[2], colours_[2], r.left, r.top + 6, r.right - 2, r.bottom - 2);
    Outline(dc, colours_[3], colours_[1], r.left - 1, r.top + 5, r.right - 1, r.bottom - 1);
    Outline(dc, colours_[2], colours_[0], r.left - 2, r.top + 4, r.right, r.bottom);
  }
  if (flags_ & QVCOLF_FLG_NORMAL) {
    Outline(dc, colours_[4], colours_[4], r.left, r.top + 6, r.right - 2, r.bottom - 2);
    Outline(dc, colours_[3], colours_[3], r.left + 1, r.top + 7, r.right - 1, r.bottom - 1);
  }
  if (flags_ & QVCOLF_FLG_SIMPLE) Outline(dc, colours_[0], colours_[0], r.left, r.top, r.right - 1, r.bottom - 1);
  if ((flags_ & QVCOLF_FLG_NOCAPTION) || !GetSafeHwnd()) return;
  char text[256] = {};
  ::GetWindowText(m_hWnd, text, sizeof text);
  if (!*text) return;
  RECT caption = CaptionRect(r);
  // Around an edit field the band lies above the rectangle.
  if (inflate && caption.bottom == r.top + captionWidth_) caption = RECT{r.left, r.top - captionWidth_, r.right, r.top};
  if (caption.bottom <= caption.top) return;
  HFONT font = hasFont_ ? ::CreateFontIndirect(&font_) : nullptr;
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colours_[kText]);
  ::DrawText(dc, text, -1, &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  if (old) ::SelectObject(dc, old);
  if (font) ::DeleteObject(font);
}

void CQV_ColorFrame::PaintControl(HDC dc) {
  RECT r{};
  ::GetClientRect(m_hWnd, &r);
  DrawFrame(dc, &r, 0, FALSE);
}

void CQV_ColorFrameListenerAccu::BroadcastCaptionClicked(CQV_Sender* s) {
  Broadcast<CQV_ColorFrameListener>(0x1, [&](CQV_ColorFrameListener* l) {
    l->OnCaptionClicked(s);
    return false;
  });
}

LRESULT CQV_ColorFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN && (flags_ & QVCOLF_FLG_NOTIFY_CAPTIONCLICKED) && GET_Y_LPARAM(lParam) < captionWidth_) {
    CQV_Sender sender(this, reinterpret_cast<void*>(intptr_t(GetDlgCtrlID())));
    BroadcastCaptionClicked(&sender);
  }
  return CBaseCtrl::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
