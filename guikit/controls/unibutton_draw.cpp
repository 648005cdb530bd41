// What the universal button shows: the picture of its state (greyed when
// disabled without a picture of its own), the caption, the marker, the icon
// and the focus frame, all drawn into one off-screen bitmap that reaches the
// screen in one blit. Inside a dialog that composes its controls, the bitmap
// goes into the button's layer and from there into the dialog's background.
#include <algorithm>

#include "guikit/controls/unibutton.h"
#include "guikit/controls/unibutton_options.h"
#include "guikit/framework/window_placement.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

using namespace unibutton_options;

namespace {

// Stored as the marker colour in colours_[6], this value makes Paint leave the marker out. The RGB
// macro can't produce it, since that leaves the top byte zero.
constexpr COLORREF kNoColour = 0xFFFFFFFF;
constexpr COLORREF kDisabledText = 0x808080;
// A COLORREF holds blue, green, red from its high byte down, so this one is red 0x81, green 0x82,
// blue 0x87.
constexpr COLORREF kMarkerDark = 0x878281;
constexpr COLORREF kMarkerLight = 0xF2F2F2;

// Each pixel of a 24-bit picture becomes the mean of its three channels;
// other depths stay as they are.
CQV_DIB Greyed(const CQV_DIB& picture) {
  // The work is done on a copy, so the button's stored picture keeps its colours for when it is
  // enabled again.
  CQV_DIB grey(picture);
  if (grey.BitCount() != 24) return grey;
  for (int y = 0; y < grey.Height(); ++y) {
    uint8_t* row = grey.GetRow(y);
    for (int x = 0; x < grey.Width(); ++x) {
      uint8_t* px = row + 3 * x;
      // The sum is formed as int, up to 765, and divided before it is narrowed: 30, 60, 90 gives
      // 60.
      const auto mean = uint8_t((px[0] + px[1] + px[2]) / 3);
      px[0] = px[1] = px[2] = mean;
    }
  }
  return grey;
}

// FillRect leaves out the right column and the bottom row of the rectangle, so callers pass
// exclusive edges.
void Fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

// Draws with the pen selected in dc. LineTo doesn't set the end pixel, so callers name an end one
// past the last pixel they want.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
}

}  // namespace

// Null means that the parent is no such helper or isn't blitting its controls at the moment;
// RequestUpdate then has nobody to notify.
IQV_BeautyDialogMemDCDrawingHelper* CQV_UniButton::BlittingParent() const {
  auto* helper = dynamic_cast<IQV_BeautyDialogMemDCDrawingHelper*>(GetParent());
  return helper && helper->IsControlBlitting() ? helper : nullptr;
}

// Builds the layer at the present client size and records in layerCaptured_ whether that worked.
// Without a window or with an empty client area, the former layer and flag stay as they were.
void CQV_UniButton::CaptureLayer() {
  HWND hwnd = GetSafeHwnd();
  if (!hwnd) return;
  RECT client;
  ::GetClientRect(hwnd, &client);
  if (IsRectEmpty(&client)) return;
  HDC windowDC = ::GetDC(hwnd);
  layer_.Recreate(windowDC, client, 255, true);
  ::ReleaseDC(hwnd, windowDC);
  layerCaptured_ = layer_.IsValid();
}

// The layer is created on the first call that finds none valid. If that fails, for instance
// because the client area is empty, nothing is drawn.
void CQV_UniButton::DrawIntoLayer() {
  if (!layer_.IsValid() && GetSafeHwnd()) CaptureLayer();
  if (!layer_.IsValid()) return;
  ::GetClientRect(GetSafeHwnd(), &clientRect_);
  Paint(CDC::FromHandle(layer_.GetDC()), &clientRect_);
}

// FALSE just clears the pending mark. TRUE keeps it set while the dialog takes the button into its
// background, and clears it afterwards even if there was no such dialog.
void CQV_UniButton::RequestUpdate(BOOL now) {
  updatePending_ = now != FALSE;
  if (!now) return;
  if (IQV_BeautyDialogMemDCDrawingHelper* dialog = BlittingParent()) dialog->UpdateControlInBackground(this);
  updatePending_ = false;
}

void CQV_UniButton::OnPaintMessage() {
  HWND hwnd = GetSafeHwnd();
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint must bracket the drawing: they validate the update region, without
  // which WM_PAINT would keep arriving.
  HDC dc = BeginPaint(hwnd, &ps);
  ::GetClientRect(hwnd, &clientRect_);
  Paint(CDC::FromHandle(dc), &clientRect_);
  EndPaint(hwnd, &ps);
}

// Both slots are checked before either is stored, so a refused call leaves the old pair in force.
BOOL CQV_UniButton::SetDisabledImages(short disabled, short disabledChecked) {
  auto valid = [this](short slot) {
    // QVB_DIB_INVALID is allowed for both. For the checked state it makes Paint fall back to the
    // plain disabled slot.
    if (slot == QVB_DIB_INVALID) return true;
    if (slot < 0 || slot >= QVB_COUNT_DIBS) return false;
    // The marker slot is accepted only while it holds a picture.
    return slot != QVB_DIB_MARKER || !images_[QVB_DIB_MARKER].IsEmpty();
  };
  if (!valid(disabled) || !valid(disabledChecked)) return FALSE;
  disabledImage_ = disabled;
  disabledCheckedImage_ = disabledChecked;
  Redraw(FALSE);
  return TRUE;
}

void CQV_UniButton::SetBorderStyle(const QVBorderStyle& style, COLORREF colour) {
  // The old margins must be taken before border_ is overwritten, because the window is resized by
  // the difference.
  const RECT before = border_.margins;
  border_ = style;
  colours_[5] = colour;
  HWND hwnd = GetSafeHwnd();
  if (hwnd && (xflags_ & QVB_XFLG_NCBORDER)) {
    // The client area stays in place: the window grows by each margin's increase.
    const RECT& m = border_.margins;
    RECT w;
    ::GetWindowRect(hwnd, &w);
    QVGUIScreenToParent(hwnd, &w);
    // If the left and right margins both go from 2 to 5, the left edge moves 3 pixels left and the
    // right edge 3 pixels right, so the window becomes 6 wider around an unchanged client area.
    w.left -= m.left - before.left;
    w.top -= m.top - before.top;
    w.right += m.right - before.right;
    w.bottom += m.bottom - before.bottom;
    // SWP_FRAMECHANGED forces a new WM_NCCALCSIZE even if the size stays the same, so that the new
    // margins take effect.
    SetWindowPos(nullptr, w.left, w.top, w.right - w.left, w.bottom - w.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  Redraw(FALSE);
}

void CQV_UniButton::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params) const {
  if (!params) return;
  // On entry rgrc[0] is the proposed window rectangle; what is left in it becomes the client area.
  RECT& c = params->rgrc[0];
  const RECT& m = border_.margins;
  c.left += m.left;
  c.top += m.top;
  // Margins wider than the window give an empty client area instead of an inverted one: from 0 to
  // 10 with margins of 8, left becomes 8 and right max(8, 2) = 8.
  c.right = std::max(c.left, c.right - m.right);
  c.bottom = std::max(c.top, c.bottom - m.bottom);
}

void CQV_UniButton::OnNcPaint() {
  HWND hwnd = GetSafeHwnd();
  if (!hwnd || (flags_ & QVB_NO_FOCUSFRAME) || !(state_ & kFocused)) return;
  RECT w;
  ::GetWindowRect(hwnd, &w);
  // The window DC has its origin at the window's corner and reaches the margins, which a client DC
  // would clip; hence the frame rectangle starting at 0, 0.
  HDC dc = ::GetWindowDC(hwnd);
  if (!dc) return;
  DrawFocusFrame(dc, RECT{0, 0, w.right - w.left, w.bottom - w.top});
  ::ReleaseDC(hwnd, dc);
}

// A mode of 0 keeps the former mode, and four zero sides keep the former rectangle, so the colour
// can be changed alone. What the four sides mean depends on the mode. The rectangle is worked out
// from the client size at the time of the call.
void CQV_UniButton::SetMarker(COLORREF colour, int l, int t, int r, int b, UINT mode) {
  if (mode != 0) markerMode_ = mode;
  if (l || t || r || b) {
    RECT c{};
    if (GetSafeHwnd()) ::GetClientRect(GetSafeHwnd(), &c);
    const CQV_DIB* picture = GetImage(QVB_DIB_MARKER);
    // A centred marker with a picture takes its size from the picture, whatever r and b were
    // passed.
    if ((markerMode_ & QVB_MST_CENTERED) && picture) {
      r = l + picture->Width();
      b = t + picture->Height();
    }
    if (markerMode_ & QVB_MST_CENTERED) {
      // Only the differences r - l and b - t count here, as the marker's size. In a client area
      // 100 wide, l = 0 and r = 20 give left = (100 + 0 - 20) / 2 = 40, so the marker spans 40 to
      // 60.
      const int left = c.left + ((c.right - c.left) + l - r) / 2;
      const int top = c.top + ((c.bottom - c.top) + t - b) / 2;
      markerRect_ = RECT{left, top, left + (r - l), top + (b - t)};
    } else if (markerMode_ & QVB_MST_MARGINS) {
      // Here r and b are distances from the right and bottom edges: with a width of 100, l = 5 and
      // r = 10 give 5 to 90.
      markerRect_ = RECT{c.left + l, c.top + t, c.right - r, c.bottom - b};
    } else {
      markerRect_ = RECT{l, t, r, b};
    }
  }
  colours_[6] = colour;
  RepaintClient();
}

// The picture of the normal look: the mouse-over one while tracked and over,
// else the current one, else the standard one.
int CQV_UniButton::BaseImage() const {
  if ((options_ & kTracksMouseOver) && (state_ & kMouseOver) && GetImage(QVB_DIB_MOUSEOVER))
    return QVB_DIB_MOUSEOVER;
  return GetImage(currentImage_) ? currentImage_ : QVB_DIB_STANDARD;
}

// A slot without a picture draws nothing and leaves what is already in the bitmap, at first the
// button face colour.
void CQV_UniButton::DrawSlot(HDC dc, const RECT& r, int slot, bool greyed) const {
  const CQV_DIB* picture = GetImage(slot);
  if (!picture) return;
  const CQV_DIB grey = greyed ? Greyed(*picture) : CQV_DIB();
  // Both arms are lvalues of the same type, so the reference binds directly and the ungreyed
  // picture isn't copied.
  const CQV_DIB& shown = greyed ? grey : *picture;
  if (xflags_ & QVB_XFLG_GENERICDRAWING) {
    shown.DrawStretched(dc, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        RECT{0, 0, shown.Width(), shown.Height()}, SRCCOPY);
  } else {
    // Without generic drawing the picture keeps its own size at the top left corner, and the
    // bitmap clips what sticks out.
    shown.Draw(dc, r.left, r.top);
  }
}

// The order of the steps is the stacking order: face colour, state picture, listeners, caption,
// marker, icon, focus frame. Each covers what lies below it, and the screen sees just the finished
// result.
void CQV_UniButton::Paint(CDC* target, const RECT* area) {
  if (!target || !area) return;
  const int width = area->right - area->left, height = area->bottom - area->top;
  // The memory bitmap covers the area with its own origin.
  const RECT r{0, 0, width, height};
  // Only an area with both sides at most 1 is skipped. One of 0 by 20 goes on, which is why the
  // bitmap sides are raised to at least 1 below.
  if (width <= 1 && height <= 1) return;
  HDC screen = target->GetSafeHdc();
  HDC mem = ::CreateCompatibleDC(screen);
  // The bitmap is made for the target DC, not for mem: a fresh memory DC holds a monochrome
  // bitmap, and one compatible with it would be monochrome too.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, std::max(width, 1), std::max(height, 1));
  HGDIOBJ oldBitmap = ::SelectObject(mem, bitmap);
  ::FillRect(mem, &r, GetSysColorBrush(COLOR_BTNFACE));

  // When set, the pressed and mouse-over looks keep the current picture instead of switching to
  // their own slots.
  const bool useStateImages =
      (xflags_ & QVB_XFLG_USESTATEDIBS) && selectedImage_ > 0 && GetImage(currentImage_) != nullptr;
  // The states are tested by rank: disabled beats pushed, pushed beats focus, and focus beats
  // mouse-over.
  if (!(state_ & kEnabled)) {
    int slot = disabledImage_;
    if ((state_ & kChecked) && disabledCheckedImage_ != QVB_DIB_INVALID) slot = disabledCheckedImage_;
    if (GetImage(slot)) DrawSlot(mem, r, slot, false);
    else DrawSlot(mem, r, BaseImage(), true);
  } else if (state_ & kPushed) {
    // The pressed slot decides first: if it is empty, the base picture gets a sunken edge, even if
    // useStateImages is set.
    if (!GetImage(QVB_DIB_PRESSED)) {
      DrawSlot(mem, r, BaseImage(), false);
      RECT edge = r;
      ::DrawEdge(mem, &edge, EDGE_SUNKEN, BF_RECT);
    } else {
      DrawSlot(mem, r, useStateImages ? currentImage_ : QVB_DIB_PRESSED, false);
    }
  } else if ((state_ & kFocused) && (xflags_ & QVB_XFLG_MOUSEOVERFOCUS)) {
    // A focused button with this flag looks as if the mouse were over it, whether or not
    // mouse-over tracking is on.
    DrawSlot(mem, r, QVB_DIB_MOUSEOVER, false);
  } else if ((options_ & kTracksMouseOver) && (state_ & kMouseOver) && GetImage(QVB_DIB_MOUSEOVER)) {
    DrawSlot(mem, r, useStateImages ? currentImage_ : QVB_DIB_MOUSEOVER, false);
  } else {
    DrawSlot(mem, r, GetImage(currentImage_) ? currentImage_ : QVB_DIB_STANDARD, false);
  }

  CQV_Sender sender = MakeSender();
  // Listeners get the memory DC, so what they paint lies over the picture, under the caption, and
  // arrives in the same blit.
  BroadcastButtonPaint(&sender, CDC::FromHandle(mem), &r);
  if (state_ & kHasText) DrawCaption(mem, r);
  if (!IsRectEmpty(&markerRect_) && colours_[6] != kNoColour) DrawMarker(mem, r);
  DrawIcon(CDC::FromHandle(mem));
  // With QVB_XFLG_NCBORDER the frame belongs to the non-client margins, where OnNcPaint draws it.
  if (!(xflags_ & QVB_XFLG_NCBORDER) && !(flags_ & QVB_NO_FOCUSFRAME) && (state_ & kFocused)) {
    const RECT frame{r.left + border_.margins.left, r.top + border_.margins.top, r.right - border_.margins.right,
                     r.bottom - border_.margins.bottom};
    DrawFocusFrame(mem, frame);
  }

  ::BitBlt(screen, area->left, area->top, width, height, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
}

void CQV_UniButton::DrawCaption(HDC dc, const RECT& r) {
  const bool disabled = !(state_ & kEnabled);
  const bool over = (state_ & kMouseOver) != 0;
  const bool pushed = (state_ & kPushed) != 0;
  if (xflags_ & QVB_XFLG_MULTIPLETEXTFORMATCONTROL) {
    // Mouse-over outranks pushed here and in the font choice below, while the colour choice
    // further down puts pushed first. The two indexes also number the states differently: disabled
    // is 3 here but 2 among the fonts.
    const int index = disabled ? 3 : over ? 2 : pushed ? 1 : 0;
    DrawTexts(CDC::FromHandle(dc), &r, index);
    return;
  }
  ::SetBkMode(dc, TRANSPARENT);
  const bool multipleFonts = (flags_ & QVB_MULTIPLE_FONTS) != 0;
  const int fontIndex = !multipleFonts ? 0 : disabled ? 2 : over ? 3 : pushed ? 1 : 0;
  HGDIOBJ oldFont = nullptr;
  if (HGDIOBJ font = fonts_[fontIndex].GetSafeHandle()) oldFont = ::SelectObject(dc, font);

  // The text is measured after the font is selected, because the extent depends on it.
  SIZE extent{};
  ::GetTextExtentPoint32(dc, text_.c_str(), int(text_.size()), &extent);
  // DrawText is needed for ampersand prefixes, line breaks and the format flags; TextOut would
  // print an ampersand as it is.
  const bool drawTextMode = (options_ & kInterpretAmpersand) || (flags_ & (QVB_MULTILINE | QVB_MULTIPLE_FONTS));
  RECT t = r;
  // With either of the two flags, the whole area is kept and DrawText aligns the text inside it.
  // Otherwise the rectangle is placed by hand from the measured extent.
  if (!(drawTextMode && (flags_ & (QVB_MULTILINE | QVB_MULTIPLE_FONTS)))) {
    if (flags_ & QVB_TEXT_RIGHT) {
      t.left = r.right - extent.cx;
      t.right = r.right;
    } else if (flags_ & QVB_TEXT_LEFT) {
      t.left = r.left + 1;
      t.right = t.left + extent.cx;
    } else {
      // In an area 100 wide, a caption 40 wide starts at 50 - 20 = 30. The right side stays, since
      // TextOut uses just the left and top.
      t.left = r.left + (r.right - r.left) / 2 - extent.cx / 2;
    }
    if (flags_ & QVB_TEXT_BOTTOM) {
      t.top = r.bottom - extent.cy;
      t.bottom = r.bottom;
    } else if (flags_ & QVB_TEXT_TOP) {
      t.top = r.top + 1;
      t.bottom = t.top + extent.cy;
    } else {
      t.top = r.top + (r.bottom - r.top) / 2 - extent.cy / 2;
    }
  }
  // Positive offsets push each side inwards, so right and bottom are subtracted.
  t.left += textOffset_.left;
  t.top += textOffset_.top;
  t.right -= textOffset_.right;
  t.bottom -= textOffset_.bottom;

  // A format of 0 is a valid choice (left, top), so drawTextFormatSet_ tells it apart from none
  // having been set.
  const UINT format = drawTextFormatSet_ || drawTextFormat_ ? drawTextFormat_ : (DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  auto draw = [&](const RECT& at) {
    if (drawTextMode) {
      RECT copy = at;
      ::DrawText(dc, text_.c_str(), int(text_.size()), &copy, format);
    } else {
      ::TextOut(dc, at.left - 1, at.top - 1, text_.c_str(), int(text_.size()));
    }
  };
  // The white shadow goes first so that the caption covers it where the two overlap.
  if (options_ & k3DText) {
    ::SetTextColor(dc, 0xFFFFFF);
    RECT shadow = t;
    // The shadow lies one pixel down and right of the caption.
    OffsetRect(&shadow, 1, 1);
    draw(shadow);
  }
  COLORREF colour = textColour_;
  if (multipleFonts) {
    colour = disabled ? colours_[2]
             : pushed ? ((options_ & kHilitePressedText) ? colours_[1] : colours_[3])
             : over   ? colours_[4]
                      : colours_[0];
  } else if (disabled) {
    colour = kDisabledText;
  } else if (pushed && (options_ & kHilitePressedText)) {
    colour = colours_[1];
  }
  ::SetTextColor(dc, colour);
  draw(t);
  if (oldFont) ::SelectObject(dc, oldFont);
}

void CQV_UniButton::DrawMarker(HDC dc, const RECT& r) const {
  RECT m = markerRect_;  // client coordinates, as r
  OffsetRect(&m, r.left, r.top);
  // A picture takes precedence over the colour fill.
  if (const CQV_DIB* picture = GetImage(QVB_DIB_MARKER)) picture->Draw(dc, m.left, m.top);
  else Fill(dc, m, colours_[6]);
  if (!(markerMode_ & QVB_MST_BORDER)) return;
  HPEN dark = ::CreatePen(PS_SOLID, 1, kMarkerDark);
  HGDIOBJ oldPen = ::SelectObject(dc, dark);
  // For a marker from 0 to 10, the dark lines run along columns 0 and 8 and rows 0 and 8; the
  // light lines then fill column 9 and row 9, starting at 1, so the outer corner looks raised.
  Line(dc, m.left, m.top, m.right - 1, m.top);
  Line(dc, m.right - 2, m.top, m.right - 2, m.bottom - 1);
  Line(dc, m.left, m.bottom - 2, m.right - 1, m.bottom - 2);
  Line(dc, m.left, m.top, m.left, m.bottom - 1);
  // Selecting the light pen frees the dark one, and the old pen goes back before both are deleted,
  // since a pen must not be deleted while selected.
  HPEN light = ::CreatePen(PS_SOLID, 1, kMarkerLight);
  ::SelectObject(dc, light);
  Line(dc, m.right - 1, m.top + 1, m.right - 1, m.bottom);
  Line(dc, m.left + 1, m.bottom - 1, m.right, m.bottom - 1);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(dark);
  ::DeleteObject(light);
}

// Dotted excludes the other styles, while solid corners and pen corners are tested separately and
// may both be drawn. The right and bottom of f are exclusive.
void CQV_UniButton::DrawFocusFrame(HDC dc, const RECT& f) const {
  const COLORREF colour = colours_[5];
  const int fw = f.right - f.left, fh = f.bottom - f.top;
  if (fw <= 0 || fh <= 0) return;
  if (border_.style & QVB_BST_DOTTED) {
    // Dots sit where x + y is even, so the pattern carries on round the corners. The second loop
    // leaves out the first and last row, which are done here.
    for (int x = f.left; x < f.right; ++x)
      for (int y : {f.top, f.bottom - 1})
        if ((x + y) % 2 == 0) ::SetPixelV(dc, x, y, colour);
    for (int y = f.top + 1; y < f.bottom - 1; ++y)
      for (int x : {f.left, f.right - 1})
        if ((x + y) % 2 == 0) ::SetPixelV(dc, x, y, colour);
    return;
  }
  // Without a usable relative or absolute style, the corner arms run the full length of the sides.
  int ax = fw, ay = fh;
  if ((border_.style & QVB_BST_RELATIVE) && border_.divisorX > 0 && border_.divisorY > 0) {
    // The divisors are fractions here: a frame 120 wide with divisorX 4 gets arms of 30. In the
    // absolute style the same fields are lengths in pixels.
    ax = fw / border_.divisorX;
    ay = fh / border_.divisorY;
  } else if (border_.style & QVB_BST_ABSOLUTE) {
    ax = border_.divisorX;
    ay = border_.divisorY;
  }
  const int w = border_.width;
  const bool complete = (border_.style & QVB_BST_COMPLETE) != 0;
  if (border_.style & QVB_BST_FILLSOLID) {
    auto corner = [&](bool right, bool bottom) {
      const int x0 = right ? f.right - ax : f.left;
      const int y0 = bottom ? f.bottom - w : f.top;
      // For a frame of 100 by 40 with ax 30, ay 10 and w 2, the bottom right corner is a bar from
      // 70 to 100 in rows 38 to 39 and one from row 30 to 39 in columns 98 to 99.
      Fill(dc, RECT{x0, y0, x0 + ax, y0 + w}, colour);
      const int x1 = right ? f.right - w : f.left;
      const int y1 = bottom ? f.bottom - ay : f.top;
      Fill(dc, RECT{x1, y1, x1 + w, y1 + ay}, colour);
    };
    // With full-length arms, two opposite corners already cover all four sides, so a complete
    // frame draws only those.
    if (!complete) corner(false, true);
    corner(true, true);
    if (!complete) corner(true, false);
    corner(false, false);
  }
  if (border_.style & kQVB_BST_PENCORNERS) {
    // A pen is centred on its line, so the path is moved in by half the width, rounded up, to keep
    // the stroke inside f: a width of 3 moves it by 2.
    const int in = (w + 1) / 2;
    const RECT g{f.left + in, f.top + in, f.right - in, f.bottom - in};
    // For a complete frame, arms of half a side, rounded up, make neighbouring corners meet.
    const int hx = complete ? (fw + 1) / 2 : ax;
    const int hy = complete ? (fh + 1) / 2 : ay;
    HPEN pen = ::CreatePen(border_.penStyle, w, colour);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    // Each row is one path: the end of the horizontal arm, the corner itself, the end of the
    // vertical arm.
    const POINT corners[4][3] = {
        {{g.left + hx, g.top}, {g.left, g.top}, {g.left, g.top + hy}},
        {{g.right - hx, g.top}, {g.right, g.top}, {g.right, g.top + hy}},
        {{g.left + hx, g.bottom}, {g.left, g.bottom}, {g.left, g.bottom - hy}},
        {{g.right - hx, g.bottom}, {g.right, g.bottom}, {g.right, g.bottom - hy}},
    };
    for (const auto& c : corners) {
      ::MoveToEx(dc, c[0].x, c[0].y, nullptr);
      ::LineTo(dc, c[1].x, c[1].y);
      ::LineTo(dc, c[2].x, c[2].y);
    }
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
  }
}

}  // namespace rx
