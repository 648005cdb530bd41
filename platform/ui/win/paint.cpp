// Painting: update regions, the paint cycle, window and client DCs over each
// window's retained surface, and the default frame drawing.
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform/ui/gdi/surface.h"
#include "platform/ui/menu/menubar.h"
#include "platform/ui/win/window_internal.h"

namespace rx::ui::win {
namespace {

std::map<HDC, HWND> g_windowDCs;
std::set<HDC> g_screenDCs;

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
RECT ToRECT(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QColor SysQColor(int index) {
  DWORD c = GetSysColor(index);
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Paint order: top-level windows from the bottom up, each parent before its
// children, so that a parent's WM_PAINT never comes after a child's.
HWND FindIn(const std::vector<HWND>& list) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    WindowObj* w = Find(*it);
    if (!w || w->destroying || !(w->style & WS_VISIBLE)) continue;
    if (NeedsPaint(w)) return w->hwnd;
    if (HWND c = FindIn(w->children)) return c;
  }
  return nullptr;
}

}  // namespace

// A DC on the window's surface, counted so that the surface outlives it.
HDC OpenDC(WindowObj* w, POINT origin, HRGN clip) {
  EnsureSurface(w);
  HDC dc = CreateSurfaceDC(&w->surface, origin, clip);
  if (dc) {
    g_windowDCs[dc] = w->hwnd;
    ++w->dcCount;
  }
  return dc;
}

bool NeedsPaint(const WindowObj* w) { return !w->update.isEmpty() || w->frameDirty; }

HWND FindPaintTarget() { return FindIn(TopLevels()); }

void EnsureSurface(WindowObj* w) {
  const QSize size = w->rect.size();
  if (w->surface.size() == size && !w->surface.isNull()) return;
  QImage next(std::max(1, size.width()), std::max(1, size.height()), QImage::Format_RGB32);
  if (w->surface.format() == QImage::Format_RGB32) {
    // The kept part row by row: an opaque copy, what a painter would draw,
    // without setting one up for every window that is sized; only the new
    // part takes the face colour.
    const QRgb face = SysQColor(COLOR_BTNFACE).rgb();
    const int rows = std::min(next.height(), w->surface.height());
    const int kept = std::min(next.width(), w->surface.width());
    for (int y = 0; y < next.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(next.scanLine(y));
      const int from = y < rows ? kept : 0;
      if (from) std::memcpy(row, w->surface.constScanLine(y), size_t(from) * 4);
      std::fill(row + from, row + next.width(), face);
    }
  } else {
    next.fill(SysQColor(COLOR_BTNFACE));
    if (!w->surface.isNull()) {
      QPainter p(&next);
      p.drawImage(0, 0, w->surface);
    }
  }
  w->surface = std::move(next);
}

void SurfaceChanged(WindowObj* w) {
  if (w->widget) w->widget->update();
}

void InvalidateWindowArea(WindowObj* w, const QRegion& area, bool erase, bool children) {
  QRegion r = area.intersected(w->client);
  if (!r.isEmpty()) {
    w->update += r;
    if (erase) w->erase = true;
    RequestPump();
  }
  if (!children) return;
  for (HWND c : w->children) {
    WindowObj* cw = Find(c);
    if (!cw || !(cw->style & WS_VISIBLE)) continue;
    // The part of the area that falls on the child, in the child's coordinates.
    QRegion onChild = area.translated(-w->client.topLeft() - cw->rect.topLeft());
    onChild &= QRegion(0, 0, cw->rect.width(), cw->rect.height());
    if (onChild.isEmpty()) continue;
    cw->frameDirty = cw->frameDirty || !onChild.subtracted(cw->client).isEmpty();
    InvalidateWindowArea(cw, onChild, erase, true);
  }
  if (w->frameDirty) RequestPump();
}

namespace {
// The maximised MDI child's icon and its three buttons in the menu bar:
// raised squares with a minimise bar, a restore pair of windows and a cross.
void PaintMaximisedChildButtons(WindowObj* w, const MenuBarParts& parts) {
  QPainter p(&w->surface);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QRect& icon = parts.icon;
  p.fillRect(icon.adjusted(1, 1, -1, -1), SysQColor(COLOR_ACTIVECAPTION));
  p.fillRect(icon.adjusted(3, 5, -3, -3), SysQColor(COLOR_WINDOW));
  for (int i = 0; i < 3; ++i) {
    const QRect& b = parts.buttons[i];
    p.fillRect(b, SysQColor(COLOR_BTNFACE));
    p.setPen(SysQColor(COLOR_BTNHIGHLIGHT));
    p.drawLine(b.topLeft(), b.topRight());
    p.drawLine(b.topLeft(), b.bottomLeft());
    p.setPen(SysQColor(COLOR_BTNSHADOW));
    p.drawLine(b.bottomLeft(), b.bottomRight());
    p.drawLine(b.topRight(), b.bottomRight());
    p.setPen(SysQColor(COLOR_BTNTEXT));
    const QRect g = b.adjusted(4, 4, -4, -4);
    if (i == 0) {
      p.fillRect(QRect(g.left(), g.bottom() - 1, g.width() - 2, 2), SysQColor(COLOR_BTNTEXT));
    } else if (i == 1) {
      p.drawRect(g.adjusted(2, 0, 0, -3));
      p.fillRect(QRect(g.left(), g.top() + 3, g.width() - 2, g.height() - 3), SysQColor(COLOR_BTNFACE));
      p.drawRect(g.adjusted(0, 3, -3, 0));
    } else {
      p.drawLine(g.topLeft(), g.bottomRight());
      p.drawLine(g.topRight(), g.bottomLeft());
    }
  }
}
}  // namespace

namespace {
// Solid pixels straight into an RGB32 surface, as an aliased painter fills
// them, without setting a painter up: most frames are a face, a border and
// an edge, and a painter clipped to a frame fills span by span.
void FillSolid(QImage& surface, const QRegion& area, const QColor& colour) {
  const QRgb c = colour.rgb();
  // The rows taken once: each row look-up checks for a shared image.
  uchar* bits = surface.bits();
  const qsizetype stride = surface.bytesPerLine();
  for (const QRect& r : area.intersected(surface.rect())) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(bits + qsizetype(y) * stride);
      std::fill(row + r.left(), row + r.right() + 1, c);
    }
  }
}
}  // namespace

void DefaultNcPaint(WindowObj* w) {
  const QRect in = NonClientInsets(w->style, w->exStyle);
  const QRect bar = MenuBarRect(w);
  if (in.left() == 0 && in.top() == 0 && in.right() == 0 && in.bottom() == 0 && bar.isEmpty()) return;
  EnsureSurface(w);
  QRegion frame(0, 0, w->rect.width(), w->rect.height());
  frame -= QRegion(w->client);
  const int W = w->rect.width(), H = w->rect.height();
  const bool bordered = (w->style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0;
  const QColor border = SysQColor((w->style & WS_THICKFRAME) || (w->style & WS_DLGFRAME) ? COLOR_3DDKSHADOW
                                                                                          : COLOR_WINDOWFRAME);
  // A painter draws the one-pixel outline of a window narrower than two
  // pixels its own way.
  const bool direct = w->surface.format() == QImage::Format_RGB32 && W >= 2 && H >= 2;
  QPainter p;
  if (direct) {
    FillSolid(w->surface, frame, SysQColor(COLOR_BTNFACE));
    if (bordered) FillSolid(w->surface, frame & (QRegion(0, 0, W, H) - QRegion(1, 1, W - 2, H - 2)), border);
  } else {
    p.begin(&w->surface);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRegion(frame);
    p.fillRect(0, 0, W, H, SysQColor(COLOR_BTNFACE));
    if (bordered) {
      p.setPen(border);
      p.drawRect(0, 0, W - 1, H - 1);
    }
  }
  const auto Painter = [&]() -> QPainter& {
    if (!p.isActive()) {
      p.begin(&w->surface);
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setClipRegion(frame);
    }
    return p;
  };
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    const int frameW = (w->style & WS_THICKFRAME)  ? GetSystemMetrics(SM_CXFRAME)
                       : (w->style & WS_DLGFRAME) ? GetSystemMetrics(SM_CXDLGFRAME)
                                                  : GetSystemMetrics(SM_CXBORDER);
    const int capH = (w->exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION)
                                                      : GetSystemMetrics(SM_CYCAPTION);
    const bool active = GetActiveWindow() == w->hwnd;
    QRect cap(frameW, frameW, W - 2 * frameW, capH - 1);
    QPainter& cp = Painter();
    cp.fillRect(cap, SysQColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    cp.setPen(SysQColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    cp.drawText(cap.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(w->text.c_str()));
  }
  if (w->exStyle & WS_EX_CLIENTEDGE) {
    // The edge goes round the client area and its scroll bars.
    QRect inner = w->client;
    if (w->style & WS_VSCROLL) inner.setRight(inner.right() + GetSystemMetrics(SM_CXVSCROLL));
    if (w->style & WS_HSCROLL) inner.setBottom(inner.bottom() + GetSystemMetrics(SM_CYHSCROLL));
    const QRect c = inner.adjusted(-2, -2, 2, 2);
    if (direct) {
      // The lines with both their ends, as an aliased pen draws them.
      FillSolid(w->surface, frame & (QRegion(c.left(), c.top(), c.width(), 1) + QRegion(c.left(), c.top(), 1, c.height())),
                SysQColor(COLOR_BTNSHADOW));
      FillSolid(w->surface,
                frame & (QRegion(c.left(), c.bottom(), c.width(), 1) + QRegion(c.right(), c.top(), 1, c.height())),
                SysQColor(COLOR_BTNHIGHLIGHT));
    } else {
      QPainter& ep = Painter();
      ep.setPen(SysQColor(COLOR_BTNSHADOW));
      ep.drawLine(c.left(), c.top(), c.right(), c.top());
      ep.drawLine(c.left(), c.top(), c.left(), c.bottom());
      ep.setPen(SysQColor(COLOR_BTNHIGHLIGHT));
      ep.drawLine(c.left(), c.bottom(), c.right(), c.bottom());
      ep.drawLine(c.right(), c.top(), c.right(), c.bottom());
    }
  }
  if (p.isActive()) p.end();
  if (w->style & (WS_VSCROLL | WS_HSCROLL)) {
    const HWND h = w->hwnd;
    if (HDC dc = GetWindowDC(h)) {
      PaintWindowScrollBars(w, dc);
      ReleaseDC(h, dc);
    }
    if (!(w = Find(h))) return;
  }
  if (!bar.isEmpty()) {
    const HWND h = w->hwnd;
    const MenuBarParts parts = MenuBarLayout(w);
    if (!(w = Find(h))) return;
    if (HDC dc = GetWindowDC(h)) {
      RECT all{bar.left(), bar.top(), bar.left() + bar.width(), bar.top() + bar.height()};
      FillRect(dc, &all, GetSysColorBrush(COLOR_MENUBAR));
      const QRect& items = parts.items;
      rx::ui::menu::PaintMenuBar(w->menu, dc, RECT{items.left(), items.top(), items.left() + items.width(),
                                                   items.top() + items.height()},
                                 w->menuHot);
      ReleaseDC(h, dc);
    }
    if (!(w = Find(h))) return;
    if (parts.child) PaintMaximisedChildButtons(w, parts);
  }
  SurfaceChanged(w);
}

bool ShowsParentFace(const WindowObj* w) {
  if (!w->parent || !(w->cls->wc.style & CS_PARENTDC)) return false;
  const WindowObj* p = Find(w->parent);
  return p != nullptr && !(p->style & WS_CLIPCHILDREN);
}

namespace {
// Parents erasing for a child just now: a parent that redraws its children
// while it erases (a skinned dialog blitting them) must not be asked again
// for those.
std::set<HWND> g_erasingParents;

// On a shared screen a control drawn on its parent's DC (CS_PARENTDC)
// shows the parent's erased face wherever it draws nothing itself, a group
// box its whole inside. Here each control has a surface of its own, so the
// parent is sent WM_ERASEBKGND with a DC on the control's surface in the
// parent's client coordinates: a dialog that handles it paints its own
// face there, the default its brush. Not under a parent that clips its
// children: on screen it never paints under them.
void EraseParentUnder(WindowObj* w, const QRegion& area) {
  if (area.isEmpty() || !ShowsParentFace(w)) return;
  HWND parent = w->parent;
  if (g_erasingParents.count(parent)) return;
  HRGN clip = rx::ui::gdi::RegionFromQRegion(area);
  HDC dc = OpenDC(w, POINT{-w->rect.x(), -w->rect.y()}, clip);
  DeleteObject(reinterpret_cast<HGDIOBJ>(clip));
  if (!dc) return;
  const HWND h = w->hwnd;
  g_erasingParents.insert(parent);
  (void)SendMessage(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  g_erasingParents.erase(parent);
  ReleaseDC(h, dc);
}
}  // namespace

void PaintWindowNow(WindowObj* w) {
  HWND h = w->hwnd;
  if (w->frameDirty) {
    w->frameDirty = false;
    SendMessage(h, WM_NCPAINT, 1, 0);
    if (!(w = Find(h))) return;
  }
  w->eraseFailed = false;
  if (w->erase && !w->update.isEmpty()) {
    EraseParentUnder(w, w->update);
    if (!(w = Find(h))) return;
    HRGN clip = rx::ui::gdi::RegionFromQRegion(w->update);
    HDC dc = OpenDC(w, POINT{w->client.x(), w->client.y()}, clip);
    DeleteObject(reinterpret_cast<HGDIOBJ>(clip));
    LRESULT erased = SendMessage(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(h, dc);
    if (!(w = Find(h))) return;
    w->erase = false;
    // Not erased: BeginPaint reports fErase so that the painter erases.
    w->eraseFailed = erased == 0;
    SurfaceChanged(w);
  }
  if (!w->update.isEmpty()) {
    w->inPaint = true;
    const int validations = w->validations;
    SendMessage(h, WM_PAINT, 0, 0);
    if (!(w = Find(h))) return;
    w->inPaint = false;
    w->eraseFailed = false;
    // A window that never validates would be asked to paint forever; one
    // that did and was invalidated again meanwhile paints once more later.
    if (w->validations == validations && !w->update.isEmpty()) {
      w->update = QRegion();
      w->erase = false;
    }
  }
}

}  // namespace rx::ui::win

using namespace rx::ui::win;

// ---- Invalidation -------------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* r, BOOL erase) {
  if (!hwnd) {  // the whole screen: every top-level window
    for (HWND t : TopLevels()) InvalidateRect(t, nullptr, erase);
    return TRUE;
  }
  WindowObj* w = Find(hwnd);
  if (!w) return FALSE;
  QRegion area = r ? QRegion(ToQRect(*r).translated(w->client.topLeft())) : QRegion(w->client);
  InvalidateWindowArea(w, area, erase, !(w->style & WS_CLIPCHILDREN));
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  WindowObj* w = Find(hwnd);
  if (!w) return FALSE;
  QRegion area = rgn ? rx::ui::gdi::RegionToQRegion(rgn).translated(w->client.topLeft())
                     : QRegion(w->client);
  InvalidateWindowArea(w, area, erase, !(w->style & WS_CLIPCHILDREN));
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* r) {
  WindowObj* w = Find(hwnd);
  if (!w) return FALSE;
  ++w->validations;
  if (r)
    w->update -= QRegion(ToQRect(*r).translated(w->client.topLeft()));
  else
    w->update = QRegion();
  if (w->update.isEmpty()) w->erase = false;
  return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
  WindowObj* w = Find(hwnd);
  if (!w) return FALSE;
  ++w->validations;
  if (rgn)
    w->update -= rx::ui::gdi::RegionToQRegion(rgn).translated(w->client.topLeft());
  else
    w->update = QRegion();
  if (w->update.isEmpty()) w->erase = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* r, BOOL) {
  WindowObj* w = Find(hwnd);
  if (!w) return FALSE;
  QRect b = w->update.boundingRect().translated(-w->client.topLeft());
  if (r) *r = w->update.isEmpty() ? RECT{} : ToRECT(b);
  return w->update.isEmpty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL) {
  WindowObj* w = Find(hwnd);
  if (!w || !rgn) return 0;
  HRGN copy = rx::ui::gdi::RegionFromQRegion(w->update.translated(-w->client.topLeft()));
  int type = CombineRgn(rgn, copy, nullptr, RGN_COPY);
  DeleteObject(reinterpret_cast<HGDIOBJ>(copy));
  return type;
}

BOOL UpdateWindow(HWND hwnd) {
  WindowObj* w = Find(hwnd);
  if (!w || !IsUiThread()) return FALSE;
  if ((w->style & WS_VISIBLE) && NeedsPaint(w)) PaintWindowNow(w);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* r, HRGN rgn, UINT flags) {
  WindowObj* w = Find(hwnd);
  if (!w) return FALSE;
  QRegion area = rgn   ? rx::ui::gdi::RegionToQRegion(rgn).translated(w->client.topLeft())
                 : r   ? QRegion(ToQRect(*r).translated(w->client.topLeft()))
                       : QRegion(w->client);
  const bool children = (flags & RDW_ALLCHILDREN) ||
                        (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (flags & RDW_INVALIDATE) {
    InvalidateWindowArea(w, area, flags & RDW_ERASE, children);
    if (flags & RDW_FRAME) {
      w->frameDirty = true;
      RequestPump();
    }
  }
  if (flags & RDW_VALIDATE) {
    ++w->validations;
    w->update -= area;
    if (flags & RDW_NOERASE) w->erase = false;
    if (flags & RDW_NOFRAME) w->frameDirty = false;
  }
  if (flags & RDW_UPDATENOW) {
    std::function<void(HWND)> paint = [&](HWND h) {
      WindowObj* o = Find(h);
      if (!o) return;
      if ((o->style & WS_VISIBLE) && NeedsPaint(o)) PaintWindowNow(o);
      if (!children) return;
      if (!(o = Find(h))) return;
      std::vector<HWND> kids(o->children.rbegin(), o->children.rend());
      for (HWND k : kids) paint(k);
    };
    paint(hwnd);
  } else if (flags & RDW_ERASENOW) {
    if (WindowObj* o = Find(hwnd); o && o->frameDirty) {
      o->frameDirty = false;
      SendMessage(hwnd, WM_NCPAINT, 1, 0);
    }
  }
  return TRUE;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

// ---- Paint and window DCs --------------------------------------------------------------------

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  WindowObj* w = Find(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PAINTSTRUCT{};
  if (w->frameDirty) {
    w->frameDirty = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    if (!(w = Find(hwnd))) return nullptr;
  }
  if (w->erase) {
    EraseParentUnder(w, w->update);
    if (!(w = Find(hwnd))) return nullptr;
  }
  QRegion area = w->update;
  w->update = QRegion();
  bool wantErase = w->erase;
  w->erase = false;
  ++w->validations;
  HRGN clip = rx::ui::gdi::RegionFromQRegion(area);
  HDC dc = OpenDC(w, POINT{w->client.x(), w->client.y()}, clip);
  DeleteObject(reinterpret_cast<HGDIOBJ>(clip));
  if (!dc) return nullptr;
  if (wantErase) {
    if (!SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0)) ps->fErase = TRUE;
    if (!(w = Find(hwnd))) return dc;
  } else if (w->eraseFailed) {
    ps->fErase = TRUE;
  }
  ps->hdc = dc;
  ps->rcPaint = ToRECT(area.boundingRect().translated(-w->client.topLeft()));
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps || !ps->hdc) return FALSE;
  ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  if (!hwnd) {
    // The screen: callers measure text with it before any window exists.
    HDC dc = CreateScreenDC(QSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    if (dc) g_screenDCs.insert(dc);
    return dc;
  }
  WindowObj* w = Find(hwnd);
  if (!w) return nullptr;
  HRGN clip = rx::ui::gdi::RegionFromQRegion(QRegion(w->client));
  HDC dc = OpenDC(w, POINT{w->client.x(), w->client.y()}, clip);
  DeleteObject(reinterpret_cast<HGDIOBJ>(clip));
  return dc;
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd) return GetDC(nullptr);
  WindowObj* w = Find(hwnd);
  if (!w) return nullptr;
  return OpenDC(w, POINT{0, 0}, nullptr);
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD) {
  HDC dc = GetDC(hwnd);
  if (dc && clip) ExtSelectClipRgn(dc, clip, RGN_AND);
  return dc;
}

int ReleaseDC(HWND, HDC dc) {
  if (g_screenDCs.erase(dc)) {
    ReleaseSurfaceDC(dc);
    return 1;
  }
  auto it = g_windowDCs.find(dc);
  if (it == g_windowDCs.end()) return 0;
  HWND owner = it->second;
  g_windowDCs.erase(it);
  ReleaseSurfaceDC(dc);
  if (WindowObj* w = Find(owner)) {
    --w->dcCount;
    SurfaceChanged(w);
  } else {
    ReleaseBuriedDC(owner);
  }
  return 1;
}

HWND WindowFromDC(HDC dc) {
  auto it = g_windowDCs.find(dc);
  return it == g_windowDCs.end() ? nullptr : it->second;
}

// ---- The host widget shows the surface -------------------------------------------------------------

void rx::ui::win::HostWidget::paintEvent(QPaintEvent* e) {
  WindowObj* w = Find(hwnd_);
  if (!w) return;
  // From now on an update of this window alone paints it alone.
  if (!testAttribute(Qt::WA_OpaquePaintEvent)) setAttribute(Qt::WA_OpaquePaintEvent);
  QPainter p(this);
  if (!w->parent && (w->exStyle & WS_EX_LAYERED) && (w->layeredFlags & LWA_COLORKEY)) {
    // Key-coloured pixels become holes (the host is translucent).
    QImage shown = w->surface.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(GetRValue(w->layeredKey), GetGValue(w->layeredKey),
                          GetBValue(w->layeredKey)) & 0xFFFFFF;
    for (int y = 0; y < shown.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
      for (int x = 0; x < shown.width(); ++x)
        if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
    }
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, shown);
    return;
  }
  // The children are opaque, so the region to show is the window less its
  // children: many rectangles. Under a clip of many rectangles the painter
  // blends span by span and hands the spans to its thread pool; one
  // rectangle at a time it copies rows, and the pixels are the same.
  const QRegion& region = e->region();
  if (region.rectCount() <= 1) {
    p.drawImage(0, 0, w->surface);
    return;
  }
  for (const QRect& r : region) {
    p.setClipRect(r);
    p.drawImage(r.topLeft(), w->surface, r);
  }
}
