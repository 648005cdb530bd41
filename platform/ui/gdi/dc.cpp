// Device contexts: their state, selection of objects, coordinates and clipping.
#include <algorithm>

#include "platform/ui/gdi/gdi_internal.h"
#include "platform/ui/gdi/surface.h"

using namespace rx::ui::gdi::detail;

namespace {

// Gives a new DC stock objects to draw with until its caller selects others. The bitmap is left
// alone here: CreateCompatibleDC puts the stock bitmap in a memory DC, and a surface DC draws on
// its surface instead.
void InitState(DcState& st) {
  st.pen = reinterpret_cast<HPEN>(GetStockObject(BLACK_PEN));
  st.brush = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  st.font = reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

HDC NewDc(Dc* d) { return static_cast<HDC>(NewHandle(Kind::DC, d)); }

// Sums up a region as the clip calls report it: empty is NULLREGION, one rectangle SIMPLEREGION,
// and an L shape, which takes two rectangles, COMPLEXREGION.
int ClipType(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The area a DC can draw on, in device coordinates (before the DC's own clip).
QRegion DeviceArea(Dc* d) {
  // The image of a memory DC is looked up through the bitmap handle on each call, so a handle that
  // no longer resolves gives an empty area rather than a stale pointer.
  QImage* img = d->memory ? rx::ui::gdi::ImageOfBitmap(d->st.bitmap) : d->surface;
  if (!img) return QRegion();
  QRegion area(img->rect());
  // The surface clip is held in surface coordinates, so it has to be applied before the area is
  // moved into device coordinates.
  if (!d->memory && d->hasSurfaceClip) area = area.intersected(d->surfaceClip);
  // Device point (0, 0) lies at surfaceOrigin on the surface. With an origin of (10, 20), a
  // surface of 100 by 50 covers device x from -10 to 89 and y from -20 to 29.
  area.translate(-d->surfaceOrigin.x, -d->surfaceOrigin.y);
  return area;
}

QRegion VisibleDevice(Dc* d) {
  QRegion area = DeviceArea(d);
  if (d->st.hasClip) area = area.intersected(d->st.clip);
  return area;
}

// The same area as VisibleDevice when it is one rectangle or none, worked
// out without making a region (every drawing call asks for it); false when
// a clip of several rectangles makes it a region.
bool VisibleDeviceRect(Dc* d, const QImage* img, QRect* out) {
  *out = QRect();
  // No image means nothing to draw on. That is a complete answer, so the result is true with an
  // empty rectangle.
  if (!img) return true;
  QRect area = img->rect();
  if (!d->memory && d->hasSurfaceClip) {
    // A region of one rectangle or none equals its bounding rectangle, which is what lets the
    // intersection below stand in for the region one.
    if (d->surfaceClip.rectCount() > 1) return false;
    area &= d->surfaceClip.boundingRect();
  }
  // Leaving here when nothing remains also spares the caller the region path, whatever the shape
  // of the DC's own clip.
  if (area.isEmpty()) return true;
  area.translate(-d->surfaceOrigin.x, -d->surfaceOrigin.y);
  if (d->st.hasClip) {
    if (d->st.clip.rectCount() > 1) return false;
    area &= d->st.clip.boundingRect();
  }
  if (!area.isEmpty()) *out = area;
  return true;
}

// The offset to add to a logical point to get a device point; there is no scaling, and the map
// mode is not consulted. With the viewport origin at x 10 and the window origin at x 3, logical x
// 5 becomes device x 12.
QPoint LogicalToDevice(const DcState& st) {
  return QPoint(st.vpOrg.x - st.winOrg.x, st.vpOrg.y - st.winOrg.y);
}

}  // namespace

namespace rx::ui::gdi {

// The pointer leads into the bitmap's own record, so it must not be kept beyond the life of the
// bitmap.
QImage* ImageOfBitmap(HBITMAP bmp) {
  Bitmap* b = GetBitmap(AsObj(bmp));
  return b ? &b->image : nullptr;
}

// Unlike Begin, this does not call PullDib, so the image of a DIB section is handed out as it was
// last synchronised.
QImage* SurfaceOfDC(HDC dc) {
  Dc* d = GetDc(dc);
  if (!d) return nullptr;
  return d->memory ? ImageOfBitmap(d->st.bitmap) : d->surface;
}

HBITMAP BitmapFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  // The one-pixel record is only a shell: its image is replaced below by a copy of the picture,
  // whatever its size, so the bitmap shares no pixels with the caller's image.
  Bitmap* b = NewBitmapRecord(1, 1, 32);
  // 32-bit pictures are taken byte for byte, alpha included.
  if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
    b->image = image.copy();
  else
    b->image = image.convertToFormat(QImage::Format_ARGB32);
  return static_cast<HBITMAP>(NewHandle(Kind::Bitmap, b));
}

}  // namespace rx::ui::gdi

namespace rx::ui::gdi::detail {

namespace {
// Everything of a target but its clip.
bool Resolve(HDC h, Target* t) {
  Dc* d = GetDc(h);
  if (!d) return false;
  t->dc = d;
  if (d->memory) {
    t->bitmap = GetBitmap(AsObj(d->st.bitmap));
    if (!t->bitmap) return false;
    // A program can write to the bits of a DIB section between two drawing calls, so the image is
    // brought up to date before anything is drawn over it.
    PullDib(t->bitmap);
    t->img = &t->bitmap->image;
    t->mono = t->bitmap->bpp == 1;
  } else {
    t->img = d->surface;
  }
  if (!t->img || t->img->isNull()) {
    // Clearing the image lets callers that ignore the result, such as BeginUnclipped, recognise an
    // unusable target by its null image.
    t->img = nullptr;
    return false;
  }
  // Takes a logical point straight to a pixel of the image. With a viewport origin of 10 and a
  // surface origin of 100, logical x 5 lands on pixel 115.
  t->offset = LogicalToDevice(d->st) + QPoint(d->surfaceOrigin.x, d->surfaceOrigin.y);
  return true;
}
}  // namespace

// Opens a DC for drawing with its full clip region. Finish must follow once the drawing is done,
// or a DIB section's bits would miss it.
Target Begin(HDC h) {
  Target t;
  if (!Resolve(h, &t)) return t;
  QRegion vis = VisibleDevice(t.dc);
  // VisibleDevice answers in device coordinates, while drawing addresses image pixels, so the
  // surface origin is added back.
  vis.translate(t.dc->surfaceOrigin.x, t.dc->surfaceOrigin.y);
  t.clip = vis;
  return t;
}

// Begin without the cost of a region where possible. On true, `clip` is the whole clip and t->clip
// is not filled in; on false, `clip` is empty and t->clip holds the region.
bool BeginSimple(HDC h, Target* t, QRect* clip) {
  *t = Target();
  *clip = QRect();
  // A target that cannot be resolved reports true with an empty clip, so the caller takes the
  // cheap path and finds nothing to draw.
  if (!Resolve(h, t)) return true;
  if (VisibleDeviceRect(t->dc, t->img, clip)) {
    if (!clip->isEmpty()) clip->translate(t->dc->surfaceOrigin.x, t->dc->surfaceOrigin.y);
    return true;
  }
  QRegion vis = VisibleDevice(t->dc);
  vis.translate(t->dc->surfaceOrigin.x, t->dc->surfaceOrigin.y);
  t->clip = vis;
  return false;
}

// The clip is not filled in, so the caller has to keep its own drawing within bounds. A failed
// Resolve shows only as a null image.
Target BeginUnclipped(HDC h) {
  Target t;
  Resolve(h, &t);
  return t;
}

// Writes the drawn image back into the packed bits of a DIB section. Targets on a surface carry no
// bitmap and need nothing.
void Finish(const Target& t) {
  if (t.bitmap) PushDib(t.bitmap);
}

// Falls back to the system font when the selected handle no longer resolves to a font. This relies
// on the stock font being there, as the second lookup is not tested.
const QFont& FontOfDc(Dc* dc) {
  Font* f = GetFont(AsObj(dc->st.font));
  if (!f) f = GetFont(GetStockObject(SYSTEM_FONT));
  return f->font;
}

}  // namespace rx::ui::gdi::detail

HDC CreateSurfaceDC(QImage* surface, POINT origin, HRGN clipOrNull) {
  // Drawing treats each pixel as one 32-bit word, so images of other depths are refused.
  if (!surface || surface->isNull() || surface->depth() != 32) return nullptr;
  auto* d = new Dc;
  // The image is borrowed, not copied: it has to stay alive and in place until ReleaseSurfaceDC.
  d->surface = surface;
  d->surfaceOrigin = origin;
  if (clipOrNull) {
    d->hasSurfaceClip = true;
    d->surfaceClip = rx::ui::gdi::RegionToQRegion(clipOrNull);
  }
  InitState(d->st);
  return NewDc(d);
}

HDC CreateScreenDC(QSize size) {
  // One pixel nobody shows, fully clipped away: drawing succeeds and is lost.
  static QImage sink(1, 1, QImage::Format_RGB32);
  auto* d = new Dc;
  d->surface = &sink;
  // The clip region itself stays empty, which is what leaves this DC no visible area.
  d->hasSurfaceClip = true;
  // GetDeviceCaps reports this size in place of that of the one-pixel sink.
  d->screen = size;
  InitState(d->st);
  return NewDc(d);
}

void ReleaseSurfaceDC(HDC dc) {
  Dc* d = GetDc(dc);
  // Memory DCs are left alone here; they are ended by DeleteDC, which in turn refuses surface DCs.
  if (!d || d->memory) return;
  DestroyRecord(Kind::DC, Release(dc));
}

HDC CreateCompatibleDC(HDC dc) {
  // Null is accepted as "no model DC", but a handle that is not a DC is an error. Nothing else is
  // taken from the given DC.
  if (dc && !GetDc(dc)) return nullptr;
  auto* d = new Dc;
  d->memory = true;
  InitState(d->st);
  // The stock bitmap is also what the first SelectObject of a bitmap returns, so callers have
  // something to put back before they delete their own.
  d->st.bitmap = StockBitmap();
  return NewDc(d);
}

BOOL DeleteDC(HDC dc) {
  Dc* d = GetDc(dc);
  if (!d) return FALSE;
  // A surface DC belongs to the window half, which releases it.
  if (!d->memory) return FALSE;
  DestroyRecord(Kind::DC, Release(dc));
  return TRUE;
}

// The kind of the object decides which slot it fills. Pens, brushes, fonts and bitmaps return the
// handle they replace, so a caller can restore it later.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  Dc* d = GetDc(dc);
  if (!d) return nullptr;
  switch (KindOf(obj)) {
    case Kind::Pen: {
      HGDIOBJ old = AsObj(d->st.pen);
      d->st.pen = reinterpret_cast<HPEN>(obj);
      return old;
    }
    case Kind::Brush: {
      HGDIOBJ old = AsObj(d->st.brush);
      d->st.brush = reinterpret_cast<HBRUSH>(obj);
      return old;
    }
    case Kind::Font: {
      HGDIOBJ old = AsObj(d->st.font);
      d->st.font = reinterpret_cast<HFONT>(obj);
      return old;
    }
    case Kind::Bitmap: {
      if (!d->memory) return nullptr;
      auto bmp = reinterpret_cast<HBITMAP>(obj);
      // This has to come before the test for bitmaps in use, which would otherwise find the bitmap
      // selected in this very DC and refuse it.
      if (bmp == d->st.bitmap) return obj;
      // A bitmap lives in one DC at a time (the stock one excepted).
      if (!IsStock(obj) && IsSelectedAnywhere(obj)) return nullptr;
      HGDIOBJ old = AsObj(d->st.bitmap);
      d->st.bitmap = bmp;
      return old;
    }
    case Kind::Region: {
      // Regions are the exception: the clip takes a copy, and the result is the region type packed
      // into a handle, not an earlier object to restore.
      const int r = SelectClipRgn(dc, reinterpret_cast<HRGN>(obj));
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(r));
    }
    default: return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  Dc* d = GetDc(dc);
  if (!d) return nullptr;
  switch (type) {
    case OBJ_PEN: return AsObj(d->st.pen);
    case OBJ_BRUSH: return AsObj(d->st.brush);
    case OBJ_FONT: return AsObj(d->st.font);
    case OBJ_BITMAP: return AsObj(d->st.bitmap);
    default: return nullptr;
  }
}

int SaveDC(HDC dc) {
  Dc* d = GetDc(dc);
  if (!d) return 0;
  // Only the selectable state is copied; surface, origin and surface clip are fixed for the DC.
  // The resulting depth is the level number RestoreDC accepts, starting at 1.
  d->saved.push_back(d->st);
  return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
  Dc* d = GetDc(dc);
  if (!d) return FALSE;
  const int n = static_cast<int>(d->saved.size());
  // Negative levels count back from the latest save. With three saved, -1 means level 3 and -3
  // means level 1; 0 is out of range and refused.
  const int level = saved < 0 ? n + 1 + saved : saved;
  if (level < 1 || level > n) return FALSE;
  // Copied out first, because the resize below destroys this entry.
  DcState st = d->saved[static_cast<size_t>(level - 1)];
  // A saved bitmap that has since been selected elsewhere or deleted is not
  // put back: the DC keeps its current one.
  if (st.bitmap != d->st.bitmap && !GetBitmap(AsObj(st.bitmap))) st.bitmap = d->st.bitmap;
  // The restored level goes away together with those above it: restoring level 2 of 3 leaves one.
  d->saved.resize(static_cast<size_t>(level - 1));
  d->st = st;
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  Dc* d = GetDc(dc);
  QImage* img = d ? rx::ui::gdi::SurfaceOfDC(dc) : nullptr;
  switch (index) {
    case HORZRES: return d && d->screen.isValid() ? d->screen.width() : img ? img->width() : 0;
    case VERTRES: return d && d->screen.isValid() ? d->screen.height() : img ? img->height() : 0;
    case BITSPIXEL: {
      if (d && d->memory) {
        Bitmap* b = GetBitmap(AsObj(d->st.bitmap));
        return b && b->bpp == 1 ? 1 : 32;
      }
      return 32;
    }
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return 0x0001 | 0x0008 | 0x0800;  // bitblt, bitmap64, stretchblt
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    default: return 0;
  }
}

namespace {
// The four colours of a DC are set and read alike: the old value comes back,
// the alpha byte is never stored.
template <COLORREF DcState::*kField>
COLORREF ExchangeColour(HDC dc, COLORREF c) {
  Dc* d = GetDc(dc);
  if (!d) return CLR_INVALID;
  COLORREF old = d->st.*kField;
  // The colour is resolved against the DC's state at the time of the call, so a later change of
  // that state does not alter what was stored.
  d->st.*kField = ResolveColour(d->st, c) & 0xFFFFFF;
  return old;
}
template <COLORREF DcState::*kField>
COLORREF ReadColour(HDC dc) {
  Dc* d = GetDc(dc);
  return d ? d->st.*kField : CLR_INVALID;
}
}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF c) { return ExchangeColour<&DcState::text>(dc, c); }
COLORREF GetTextColor(HDC dc) { return ReadColour<&DcState::text>(dc); }
COLORREF SetBkColor(HDC dc, COLORREF c) { return ExchangeColour<&DcState::bk>(dc, c); }
COLORREF GetBkColor(HDC dc) { return ReadColour<&DcState::bk>(dc); }
COLORREF SetDCBrushColor(HDC dc, COLORREF c) { return ExchangeColour<&DcState::dcBrush>(dc, c); }
COLORREF SetDCPenColor(HDC dc, COLORREF c) { return ExchangeColour<&DcState::dcPen>(dc, c); }

int SetBkMode(HDC dc, int mode) {
  Dc* d = GetDc(dc);
  if (!d || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  // After the swap the parameter holds the previous mode, which is the result. The setters below
  // work the same way, each refusing bad input before it touches the state.
  std::swap(d->st.bkMode, mode);
  return mode;
}
int GetBkMode(HDC dc) {
  Dc* d = GetDc(dc);
  return d ? d->st.bkMode : 0;
}
int SetROP2(HDC dc, int rop2) {
  Dc* d = GetDc(dc);
  if (!d || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  std::swap(d->st.rop2, rop2);
  return rop2;
}
int GetROP2(HDC dc) {
  Dc* d = GetDc(dc);
  return d ? d->st.rop2 : 0;
}
UINT SetTextAlign(HDC dc, UINT align) {
  Dc* d = GetDc(dc);
  // Zero is a valid alignment (left and top), so failure needs a value of its own.
  if (!d) return GDI_ERROR;
  std::swap(d->st.align, align);
  return align;
}
UINT GetTextAlign(HDC dc) {
  Dc* d = GetDc(dc);
  return d ? d->st.align : GDI_ERROR;
}
int SetStretchBltMode(HDC dc, int mode) {
  Dc* d = GetDc(dc);
  if (!d || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  std::swap(d->st.stretch, mode);
  return mode;
}
int GetStretchBltMode(HDC dc) {
  Dc* d = GetDc(dc);
  return d ? d->st.stretch : 0;
}
int SetPolyFillMode(HDC dc, int mode) {
  Dc* d = GetDc(dc);
  if (!d || (mode != ALTERNATE && mode != WINDING)) return 0;
  std::swap(d->st.polyFill, mode);
  return mode;
}
int GetPolyFillMode(HDC dc) {
  Dc* d = GetDc(dc);
  return d ? d->st.polyFill : 0;
}
int SetMapMode(HDC dc, int mode) {
  Dc* d = GetDc(dc);
  if (!d || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  // The mode is stored and reported back, but LogicalToDevice works from the origins alone.
  std::swap(d->st.mapMode, mode);
  return mode;
}
int GetMapMode(HDC dc) {
  Dc* d = GetDc(dc);
  return d ? d->st.mapMode : 0;
}
int SetTextCharacterExtra(HDC dc, int extra) {
  Dc* d = GetDc(dc);
  // Zero and negative spacing are both valid, hence this distant value for failure.
  if (!d) return static_cast<int>(0x80000000);
  std::swap(d->st.charExtra, extra);
  return extra;
}

namespace {
// Sets or moves whichever origin `field` names. The previous value goes to `old` before the
// change: moving (10, 10) by (5, -3) reports (10, 10) and leaves (15, 7).
BOOL SetOrg(HDC dc, POINT DcState::*field, int x, int y, POINT* old, bool relative) {
  Dc* d = GetDc(dc);
  if (!d) return FALSE;
  POINT& p = d->st.*field;
  if (old) *old = p;
  if (relative) {
    p.x += x;
    p.y += y;
  } else {
    p = POINT{x, y};
  }
  return TRUE;
}
BOOL GetOrg(HDC dc, POINT DcState::*field, POINT* out) {
  Dc* d = GetDc(dc);
  if (!d || !out) return FALSE;
  *out = d->st.*field;
  return TRUE;
}
}  // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  return SetOrg(dc, &DcState::vpOrg, x, y, old, false);
}
BOOL GetViewportOrgEx(HDC dc, POINT* p) { return GetOrg(dc, &DcState::vpOrg, p); }
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
  return SetOrg(dc, &DcState::vpOrg, dx, dy, old, true);
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
  return SetOrg(dc, &DcState::winOrg, x, y, old, false);
}
BOOL GetWindowOrgEx(HDC dc, POINT* p) { return GetOrg(dc, &DcState::winOrg, p); }
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old) {
  return SetOrg(dc, &DcState::winOrg, dx, dy, old, true);
}
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old) {
  return SetOrg(dc, &DcState::brushOrg, x, y, old, false);
}
BOOL GetBrushOrgEx(HDC dc, POINT* p) { return GetOrg(dc, &DcState::brushOrg, p); }

BOOL LPtoDP(HDC dc, POINT* pts, int count) {
  Dc* d = GetDc(dc);
  if (!d || !pts || count < 0) return FALSE;
  const QPoint o = LogicalToDevice(d->st);
  for (int i = 0; i < count; ++i) {
    pts[i].x += o.x();
    pts[i].y += o.y();
  }
  return TRUE;
}

// Subtracts the offset that LPtoDP adds, so the two undo each other as long as the origins stay
// the same.
BOOL DPtoLP(HDC dc, POINT* pts, int count) {
  Dc* d = GetDc(dc);
  if (!d || !pts || count < 0) return FALSE;
  const QPoint o = LogicalToDevice(d->st);
  for (int i = 0; i < count; ++i) {
    pts[i].x -= o.x();
    pts[i].y -= o.y();
  }
  return TRUE;
}

// ---- clipping ----

int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode) {
  Dc* d = GetDc(dc);
  if (!d) return RGN_ERROR;
  if (!rgn) {
    // Null means "remove the clip", which makes sense only for a plain copy; combining with no
    // region is an error.
    if (mode != RGN_COPY) return RGN_ERROR;
    d->st.hasClip = false;
    d->st.clip = QRegion();
    return ClipType(VisibleDevice(d));
  }
  Region* r = GetRegion(AsObj(rgn));
  if (!r) return RGN_ERROR;
  // Without a clip region the whole device counts as the current one.
  const QRegion current = d->st.hasClip ? d->st.clip : DeviceArea(d);
  switch (mode) {
    // Regions are taken in device coordinates and copied, so the caller keeps its handle and may
    // change or delete it afterwards.
    case RGN_COPY: d->st.clip = r->region; break;
    case RGN_AND: d->st.clip = current.intersected(r->region); break;
    case RGN_OR: d->st.clip = current.united(r->region); break;
    case RGN_XOR: d->st.clip = current.xored(r->region); break;
    case RGN_DIFF: d->st.clip = current.subtracted(r->region); break;
    // An unknown mode returns before hasClip is set, leaving the DC as it was.
    default: return RGN_ERROR;
  }
  d->st.hasClip = true;
  // The result describes what remains visible, not the clip alone: a clip wholly off the surface
  // gives NULLREGION.
  return ClipType(VisibleDevice(d));
}

int SelectClipRgn(HDC dc, HRGN rgn) { return ExtSelectClipRgn(dc, rgn, RGN_COPY); }

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  Dc* d = GetDc(dc);
  if (!d) return RGN_ERROR;
  const QPoint o = LogicalToDevice(d->st);
  // The corners may come in either order. QRect includes its bottom-right corner while the
  // interface excludes it, hence the -1: left 0 and right 10 cover pixels 0 to 9, and equal edges
  // give an empty rectangle.
  QRect r = QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                  QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1))
                .translated(o);
  const QRegion current = d->st.hasClip ? d->st.clip : DeviceArea(d);
  d->st.clip = current.intersected(r);
  d->st.hasClip = true;
  return ClipType(VisibleDevice(d));
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  Dc* d = GetDc(dc);
  if (!d) return RGN_ERROR;
  const QPoint o = LogicalToDevice(d->st);
  QRect r = QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                  QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1))
                .translated(o);
  // Without a clip the rectangle is cut out of the whole device area, which then becomes an
  // explicit clip.
  const QRegion current = d->st.hasClip ? d->st.clip : DeviceArea(d);
  d->st.clip = current.subtracted(r);
  d->st.hasClip = true;
  return ClipType(VisibleDevice(d));
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
  Dc* d = GetDc(dc);
  if (!d) return RGN_ERROR;
  // The distances are device units and are not converted. A DC without a clip has nothing to move.
  if (d->st.hasClip) d->st.clip.translate(dx, dy);
  return ClipType(VisibleDevice(d));
}

int GetClipBox(HDC dc, RECT* out) {
  Dc* d = GetDc(dc);
  if (!d || !out) return RGN_ERROR;
  const QRegion vis = VisibleDevice(d);
  if (vis.isEmpty()) {
    *out = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  // Back to logical coordinates, with right and bottom exclusive: a clip on device x 10 to 19
  // under a viewport origin of 10 comes back as left 0, right 10.
  const QRect b = vis.boundingRect().translated(-LogicalToDevice(d->st));
  *out = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return ClipType(vis);
}

int GetClipRgn(HDC dc, HRGN rgn) {
  Dc* d = GetDc(dc);
  Region* r = GetRegion(AsObj(rgn));
  if (!d || !r) return -1;
  // Zero says there is no clip and leaves the caller's region untouched, which differs from the -1
  // of a bad handle.
  if (!d->st.hasClip) return 0;
  r->region = d->st.clip;
  return 1;
}

BOOL PtVisible(HDC dc, int x, int y) {
  Dc* d = GetDc(dc);
  if (!d) return FALSE;
  return VisibleDevice(d).contains(QPoint(x, y) + LogicalToDevice(d->st));
}

BOOL RectVisible(HDC dc, const RECT* r) {
  Dc* d = GetDc(dc);
  if (!d || !r) return FALSE;
  const QRect q(r->left, r->top, r->right - r->left, r->bottom - r->top);
  if (q.isEmpty()) return FALSE;
  const QRect device = q.translated(LogicalToDevice(d->st));
  QRect area;
  // A single visible rectangle is tested directly; a region is built only when the clip has
  // several.
  if (VisibleDeviceRect(d, d->memory ? rx::ui::gdi::ImageOfBitmap(d->st.bitmap) : d->surface, &area))
    return area.intersects(device);
  return VisibleDevice(d).intersects(device);
}
