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
  if (o & QVCOLF_OPT_FRAMECOLOR) frameColour_ = init->frameColour;
  if (o & QVCOLF_OPT_BKGCOLOR) background_ = init->backgroundColour;
  if (o & QVCOLF_OPT_TRANSPARENCY) transparency_ = init->transparencyColour;
  if (o & QVCOLF_OPT_CAPTIONWIDTH) captionWidth_ = init->captionWidth;
  if (o & QVCOLF_OPT_SETFONT) {
    font_ = init->font;
    hasFont_ = true;
    textColour_ = init->textColour;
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
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (flags_ & QVCOLF_FLG_SOLID) {
    QVFillSolid(dc, client, background_);
  }
  if (!interior_.IsEmpty()) {
    // Stretching repeats across too; the tiling modes keep the picture's
    // own height (across) or width (down).
    const UINT edges[4] = {graphicMode_, graphicMode_, graphicMode_, graphicMode_};
    interior_.DrawNineSlice(dc, client, RECT{}, RECT{}, graphicMode_, edges, nullptr, COLORREF(-1));
  }
  if ((flags_ & QVCOLF_FLG_GRAPHIC) && !frame_.IsEmpty())
    frame_.DrawNineSlice(dc, client, RECT{}, margins_, 1, nullptr, nullptr, COLORREF(-1));
  char text[256] = {};
  ::GetWindowText(m_hWnd, text, sizeof text);
  if (*text && !(flags_ & (QVCOLF_FLG_AS_LINE | QVCOLF_FLG_NOCAPTION))) {
    HFONT font = hasFont_ ? ::CreateFontIndirect(&font_) : nullptr;
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, textColour_);
    // The caption sits in the band above the frame's inside.
    const int band = captionWidth_ > 0 ? captionWidth_ : (margins_.top > 0 ? margins_.top : client.bottom);
    RECT r{client.left + margins_.left + 2, client.top, client.right - margins_.right, client.top + band};
    ::DrawText(dc, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    if (old) ::SelectObject(dc, old);
    if (font) ::DeleteObject(font);
  }
}


}  // namespace rx
