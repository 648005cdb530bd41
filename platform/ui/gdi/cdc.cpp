/*
 * Wraps GDI handles in C++ objects whose methods mostly pass their arguments on to the global
 * function of the same name. Two pairs of static maps, one for GDI objects and one for device
 * contexts, lead from a handle back to its wrapper: Attach fills the permanent side, while
 * FromHandle looks there first and otherwise makes a borrowed wrapper on the temporary side.
 * Create methods hand their new handle to Attach, so the wrapper must be empty beforehand.
 * Wrappers returned by the select and get-current methods may be borrowed ones, which live until
 * DeleteTempMap at the latest.
 */
#include "platform/ui/gdi/cdc.h"

#include <memory>
#include <unordered_map>

namespace {

// Objects attached to a handle, and temporary wrappers made by FromHandle.
// The framework classes are used on the user-interface thread only.
template <typename Handle, typename Base>
struct HandleMaps {
  // Plain pointers to wrappers owned elsewhere. An entry has to go before its wrapper does, which
  // Detach and the destructors see to.
  std::unordered_map<Handle, Base*> permanent;
  // The map owns these wrapper objects, but the handles inside them belong to someone else.
  std::unordered_map<Handle, std::unique_ptr<Base>> temporary;
};

// A static inside a function is built on first use, so wrappers that are themselves global objects
// can reach the map whatever the order of start-up.
HandleMaps<HGDIOBJ, CGdiObject>& GdiMaps() {
  static HandleMaps<HGDIOBJ, CGdiObject> maps;
  return maps;
}
HandleMaps<HDC, CDC>& DcMaps() {
  static HandleMaps<HDC, CDC> maps;
  return maps;
}

// Looks for an attached wrapper, then for an earlier temporary one, and makes a new one last, so
// repeated calls for a handle give the same pointer until the temporary map is cleared. The casts
// are unchecked: T has to suit the wrapper already stored for the handle.
template <typename T>
T* WrapObject(HGDIOBJ h) {
  if (!h) return nullptr;
  auto& maps = GdiMaps();
  auto it = maps.permanent.find(h);
  if (it != maps.permanent.end()) return static_cast<T*>(it->second);
  auto tit = maps.temporary.find(h);
  if (tit != maps.temporary.end()) return static_cast<T*>(tit->second.get());
  auto obj = std::make_unique<T>();
  // The handle is set directly and not through Attach, which would enter this borrowed wrapper in
  // the permanent map.
  obj->m_hObject = h;
  // Taken before the move, after which obj is empty.
  T* raw = obj.get();
  maps.temporary.emplace(h, std::move(obj));
  return raw;
}

// The wrapper of the kind that matches the handle.
CGdiObject* WrapAny(HGDIOBJ h) {
  // Asking GDI for the type at run time lets callers that hold only a bare handle get a wrapper
  // whose class fits the casts in WrapObject.
  switch (::GetObjectType(h)) {
    case OBJ_PEN: return WrapObject<CPen>(h);
    case OBJ_BRUSH: return WrapObject<CBrush>(h);
    case OBJ_FONT: return WrapObject<CFont>(h);
    case OBJ_BITMAP: return WrapObject<CBitmap>(h);
    case OBJ_REGION: return WrapObject<CRgn>(h);
    case OBJ_PAL: return WrapObject<CPalette>(h);
    // Kinds without a class of their own get the base wrapper, and a null handle gives null.
    default: return h ? WrapObject<CGdiObject>(h) : nullptr;
  }
}

}  // namespace

// ---- CGdiObject ----

CGdiObject::~CGdiObject() { DeleteObject(); }

// Fails without changing anything if the handle is null or this wrapper already holds one. The
// null case lets the Create methods pass their result in unchecked and report a failed creation as
// FALSE.
BOOL CGdiObject::Attach(HGDIOBJ obj) {
  if (!obj || m_hObject) return FALSE;
  m_hObject = obj;
  auto& maps = GdiMaps();
  maps.temporary.erase(obj);
  maps.permanent[obj] = this;
  return TRUE;
}

// Gives up the handle without deleting it; from here on the caller is responsible for it.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (h) {
    auto& maps = GdiMaps();
    auto it = maps.permanent.find(h);
    // When two wrappers have attached the same handle, the map names the later one. The comparison
    // stops the earlier one from removing that entry.
    if (it != maps.permanent.end() && it->second == this) maps.permanent.erase(it);
  }
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach runs first, so the map no longer names this wrapper when the handle dies, and a new
  // object given the same handle value cannot be mistaken for it. A second call finds no handle
  // and returns FALSE.
  return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int index) {
  HGDIOBJ h = ::GetStockObject(index);
  // A stock handle is attached like any other, so this too fails on a wrapper that is already in
  // use.
  return h ? Attach(h) : FALSE;
}

int CGdiObject::GetObject(int size, void* out) const { return ::GetObject(m_hObject, size, out); }
UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }
CGdiObject* CGdiObject::FromHandle(HGDIOBJ obj) { return WrapAny(obj); }

// Pointers that FromHandle got from the temporary map are dangling after this call, so it must run
// when nobody still holds one. Attached wrappers are not touched.
void CGdiObject::DeleteTempMap() {
  auto& maps = GdiMaps();
  // The wrappers must not delete the handles they only borrowed.
  for (auto& [h, obj] : maps.temporary) obj->m_hObject = nullptr;
  maps.temporary.clear();
}

// ---- kinds ----

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
  return Attach(::CreatePen(style, width, color));
}
BOOL CPen::CreatePenIndirect(const LOGPEN* lp) { return Attach(::CreatePenIndirect(lp)); }
CPen* CPen::FromHandle(HPEN h) { return WrapObject<CPen>(reinterpret_cast<HGDIOBJ>(h)); }

BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) {
  return Attach(::CreateHatchBrush(hatch, color));
}
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  // A null bitmap is caught here because the conversion to HBITMAP dereferences it.
  return bitmap ? Attach(::CreatePatternBrush(static_cast<HBITMAP>(*bitmap))) : FALSE;
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb) { return Attach(::CreateBrushIndirect(lb)); }
CBrush* CBrush::FromHandle(HBRUSH h) { return WrapObject<CBrush>(reinterpret_cast<HGDIOBJ>(h)); }

BOOL CFont::CreateFontIndirect(const LOGFONT* lf) { return Attach(::CreateFontIndirect(lf)); }
BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                       BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                       const char* face) {
  return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline,
                             strikeOut, charSet, outPrecision, clipPrecision, quality,
                             pitchAndFamily, face));
}
// The device context is ignored: the size is worked out for a fixed 96 dots per inch, not for the
// resolution of the device.
BOOL CFont::CreatePointFont(int pointSize, const char* face, CDC*) {
  LOGFONT lf;
  // Tenths of a point at 96 dots per inch, as a character height.
  lf.lfHeight = -((pointSize * 96 + 360) / 720);
  if (face) {
    // Stops one short of the array's length, so a longer name is cut and the last place is left
    // alone.
    for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i) lf.lfFaceName[i] = face[i];
  }
  return CreateFontIndirect(&lf);
}
CFont* CFont::FromHandle(HFONT h) { return WrapObject<CFont>(reinterpret_cast<HGDIOBJ>(h)); }

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  return Attach(::CreateBitmap(width, height, planes, bpp, bits));
}
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}
BOOL CBitmap::LoadFile(const char* path) {
  // LoadBitmapFile returns null for a file it cannot read or an extension it does not know, and
  // Attach turns that into FALSE. On success this wrapper owns the bitmap.
  return path ? Attach(rx::ui::gdi::LoadBitmapFile(path)) : FALSE;
}
CSize CBitmap::GetSize() const {
  BITMAP bm;
  if (!GetBitmap(&bm)) return CSize();
  return CSize(bm.bmWidth, bm.bmHeight);
}
LONG CBitmap::GetBitmapBits(LONG bytes, void* bits) const {
  return ::GetBitmapBits(static_cast<HBITMAP>(*this), bytes, bits);
}
LONG CBitmap::SetBitmapBits(DWORD bytes, const void* bits) {
  return ::SetBitmapBits(static_cast<HBITMAP>(*this), bytes, bits);
}
CBitmap* CBitmap::FromHandle(HBITMAP h) {
  return WrapObject<CBitmap>(reinterpret_cast<HGDIOBJ>(h));
}

BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
BOOL CRgn::CreateRectRgnIndirect(const RECT* r) { return Attach(::CreateRectRgnIndirect(r)); }
BOOL CRgn::CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
}
BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) {
  return Attach(::CreateEllipticRgn(l, t, r, b));
}
BOOL CRgn::CreateEllipticRgnIndirect(const RECT* r) {
  return Attach(::CreateEllipticRgnIndirect(r));
}
BOOL CRgn::CreatePolygonRgn(const POINT* pts, int count, int mode) {
  return Attach(::CreatePolygonRgn(pts, count, mode));
}
// The result replaces the contents of the region this object already holds; GDI does not create
// one here, so a Create method must have succeeded first.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  return ::CombineRgn(*this, a ? static_cast<HRGN>(*a) : nullptr,
                      b ? static_cast<HRGN>(*b) : nullptr, mode);
}
// RGN_COPY uses the first source alone, hence the null second one. As with CombineRgn, the target
// region has to exist already.
int CRgn::CopyRgn(const CRgn* src) { return CombineRgn(src, nullptr, RGN_COPY); }
int CRgn::OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
BOOL CRgn::RectInRegion(const RECT* r) const { return ::RectInRegion(*this, r); }
int CRgn::GetRgnBox(RECT* r) const { return ::GetRgnBox(*this, r); }
BOOL CRgn::EqualRgn(const CRgn* other) const {
  // A null argument counts as unequal and is never dereferenced.
  return other && ::EqualRgn(*this, static_cast<HRGN>(*other));
}
void CRgn::SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(*this, l, t, r, b); }
CRgn* CRgn::FromHandle(HRGN h) { return WrapObject<CRgn>(reinterpret_cast<HGDIOBJ>(h)); }

// ---- CPalette ----

BOOL CPalette::CreatePalette(const LOGPALETTE* lp) { return Attach(::CreatePalette(lp)); }
UINT CPalette::GetEntryCount() const {
  // With no buffer to fill, GDI answers with the number of entries in the palette.
  return ::GetPaletteEntries(*this, 0, 0, nullptr);
}
UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const {
  // A null buffer would turn the call into the count query used by GetEntryCount, so it is
  // answered with 0, meaning nothing was copied.
  return out ? ::GetPaletteEntries(*this, start, count, out) : 0;
}
UINT CPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* in) {
  return ::SetPaletteEntries(*this, start, count, in);
}
BOOL CPalette::ResizePalette(UINT count) { return ::ResizePalette(*this, count); }
UINT CPalette::GetNearestPaletteIndex(COLORREF c) const {
  return ::GetNearestPaletteIndex(*this, c);
}
CPalette* CPalette::FromHandle(HPALETTE h) { return WrapObject<CPalette>(reinterpret_cast<HGDIOBJ>(h)); }

// ---- CDC ----

CDC::~CDC() {
  auto& maps = DcMaps();
  if (m_hDC) {
    auto it = maps.permanent.find(m_hDC);
    // Just the wrapper named in the permanent map closes the context. A borrowed one, or one whose
    // handle was attached again elsewhere, goes away and leaves it open.
    const bool owned = it != maps.permanent.end() && it->second == this;
    if (owned) {
      maps.permanent.erase(it);
      ::DeleteDC(m_hDC);
    }
  }
}

BOOL CDC::Attach(HDC dc) {
  if (!dc || m_hDC) return FALSE;
  // Both members get the same handle and are cleared together in Detach. The methods in this class
  // work through m_hDC.
  m_hDC = m_hAttribDC = dc;
  auto& maps = DcMaps();
  // Destroying the borrowed wrapper does not close the context, because its destructor finds no
  // permanent entry naming it.
  maps.temporary.erase(dc);
  maps.permanent[dc] = this;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  if (h) {
    auto& maps = DcMaps();
    auto it = maps.permanent.find(h);
    if (it != maps.permanent.end() && it->second == this) maps.permanent.erase(it);
  }
  m_hDC = m_hAttribDC = nullptr;
  // The context stays open, and closing it is now up to the caller.
  return h;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  // Without a model context a null handle is passed, which GDI takes as a request for a memory
  // context that suits the screen.
  return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // Unlike the destructor, this does not ask whether the wrapper is the attached one, so calling
  // it on a borrowed wrapper closes a context that belongs to someone else.
  return ::DeleteDC(Detach());
}

// Follows the same order as WrapObject, attached before temporary before new, but needs no cast
// since CDC is the one class involved.
CDC* CDC::FromHandle(HDC dc) {
  if (!dc) return nullptr;
  auto& maps = DcMaps();
  auto it = maps.permanent.find(dc);
  if (it != maps.permanent.end()) return it->second;
  auto tit = maps.temporary.find(dc);
  if (tit != maps.temporary.end()) return tit->second.get();
  auto obj = std::make_unique<CDC>();
  // Set directly, so the new wrapper stays out of the permanent map and its destructor will not
  // close the context.
  obj->m_hDC = obj->m_hAttribDC = dc;
  CDC* raw = obj.get();
  maps.temporary.emplace(dc, std::move(obj));
  return raw;
}

void CDC::DeleteTempMap() {
  auto& maps = DcMaps();
  for (auto& [h, obj] : maps.temporary) obj->m_hDC = obj->m_hAttribDC = nullptr;
  maps.temporary.clear();
}

// Returns the pen that was selected before, so that the caller can select it back before its own
// pen is destroyed. If that pen was attached to a CPen, the very same object comes back. A null
// argument selects nothing and returns null.
CPen* CDC::SelectObject(CPen* pen) {
  return pen ? CPen::FromHandle(reinterpret_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject)))
             : nullptr;
}
CBrush* CDC::SelectObject(CBrush* brush) {
  return brush ? CBrush::FromHandle(
                     reinterpret_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject)))
               : nullptr;
}
CFont* CDC::SelectObject(CFont* font) {
  return font ? CFont::FromHandle(reinterpret_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject)))
              : nullptr;
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return bitmap ? CBitmap::FromHandle(
                      reinterpret_cast<HBITMAP>(::SelectObject(m_hDC, bitmap->m_hObject)))
                : nullptr;
}
CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground) {
  if (!palette) return nullptr;
  // The new palette's colours take effect once RealizePalette is called. The old palette is
  // returned so that it can be put back.
  HPALETTE old = ::SelectPalette(m_hDC, *palette, forceBackground);
  return old ? CPalette::FromHandle(old) : nullptr;
}
UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }

CGdiObject* CDC::SelectObject(CGdiObject* obj) {
  // The static type says nothing about the kind here, so WrapAny picks the class from the previous
  // object's handle.
  return obj ? WrapAny(::SelectObject(m_hDC, obj->m_hObject)) : nullptr;
}
// Selecting a region sets the clipping area, and GDI reports the kind of the resulting region
// instead of an old object, hence the int. Null is an error here, whereas SelectClipRgn takes it
// as a request to remove the clipping.
int CDC::SelectObject(CRgn* rgn) {
  return rgn ? ::SelectClipRgn(m_hDC, static_cast<HRGN>(*rgn)) : RGN_ERROR;
}
// Works on bare handles and leaves the maps alone, so no temporary wrapper is made for the old
// object.
HGDIOBJ CDC::SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
CGdiObject* CDC::SelectStockObject(int index) {
  HGDIOBJ h = ::GetStockObject(index);
  // The wrapper returned is for the object that was replaced, not for the stock object.
  return h ? WrapAny(::SelectObject(m_hDC, h)) : nullptr;
}
CPen* CDC::GetCurrentPen() const {
  // The context keeps its pen; the wrapper merely borrows the handle unless the pen is attached to
  // a CPen already. The three methods below work in the same way.
  return CPen::FromHandle(reinterpret_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
}
CBrush* CDC::GetCurrentBrush() const {
  return CBrush::FromHandle(reinterpret_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const {
  return CFont::FromHandle(reinterpret_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}
CBitmap* CDC::GetCurrentBitmap() const {
  return CBitmap::FromHandle(reinterpret_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

int CDC::SaveDC() { return ::SaveDC(m_hDC); }
// Takes the number that SaveDC returned, or a negative one counted back from the newest state: -1
// undoes the latest SaveDC.
BOOL CDC::RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

COLORREF CDC::SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }
int CDC::SetROP2(int rop2) { return ::SetROP2(m_hDC, rop2); }
int CDC::GetROP2() const { return ::GetROP2(m_hDC); }
UINT CDC::SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
UINT CDC::GetTextAlign() const { return ::GetTextAlign(m_hDC); }
int CDC::SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
int CDC::GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
int CDC::SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
int CDC::SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
int CDC::GetMapMode() const { return ::GetMapMode(m_hDC); }

CPoint CDC::SetViewportOrg(int x, int y) {
  // Zeroed first, so that a call that fails without writing a result yields (0, 0) and not
  // leftover memory. The other origin and position methods do the same.
  POINT old{};
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::GetViewportOrg() const {
  POINT p{};
  ::GetViewportOrgEx(m_hDC, &p);
  return p;
}
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  POINT old{};
  ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
  return old;
}
// The window origin is in logical units and the viewport origin in device units, so they shift
// drawing in opposite directions: in MM_TEXT with the viewport at (0, 0), a window origin of (10,
// 20) puts the logical point (10, 20) at device (0, 0).
CPoint CDC::SetWindowOrg(int x, int y) {
  POINT old{};
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::GetWindowOrg() const {
  POINT p{};
  ::GetWindowOrgEx(m_hDC, &p);
  return p;
}
CPoint CDC::OffsetWindowOrg(int dx, int dy) {
  POINT old{};
  ::OffsetWindowOrgEx(m_hDC, dx, dy, &old);
  return old;
}
CPoint CDC::SetBrushOrg(int x, int y) {
  POINT old{};
  ::SetBrushOrgEx(m_hDC, x, y, &old);
  return old;
}
// The points are converted in place, so the caller's logical values are overwritten.
void CDC::LPtoDP(POINT* pts, int count) const { ::LPtoDP(m_hDC, pts, count); }
void CDC::DPtoLP(POINT* pts, int count) const { ::DPtoLP(m_hDC, pts, count); }

int CDC::SelectClipRgn(CRgn* rgn) {
  // A null region removes the clipping area altogether.
  return ::SelectClipRgn(m_hDC, rgn ? static_cast<HRGN>(*rgn) : nullptr);
}
int CDC::SelectClipRgn(CRgn* rgn, int mode) {
  // Here mode says how the region is combined with the present clipping area. A null region makes
  // sense with RGN_COPY alone, where it resets the clipping.
  return ::ExtSelectClipRgn(m_hDC, rgn ? static_cast<HRGN>(*rgn) : nullptr, mode);
}
int CDC::IntersectClipRect(int l, int t, int r, int b) {
  return ::IntersectClipRect(m_hDC, l, t, r, b);
}
int CDC::IntersectClipRect(const RECT* r) {
  // A null rectangle is reported in the same way as a failed GDI call, so callers have a single
  // value to test.
  return r ? IntersectClipRect(r->left, r->top, r->right, r->bottom) : RGN_ERROR;
}
int CDC::ExcludeClipRect(int l, int t, int r, int b) {
  return ::ExcludeClipRect(m_hDC, l, t, r, b);
}
int CDC::ExcludeClipRect(const RECT* r) {
  return r ? ExcludeClipRect(r->left, r->top, r->right, r->bottom) : RGN_ERROR;
}
int CDC::OffsetClipRgn(int dx, int dy) { return ::OffsetClipRgn(m_hDC, dx, dy); }
int CDC::GetClipBox(RECT* r) const { return ::GetClipBox(m_hDC, r); }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
BOOL CDC::RectVisible(const RECT* r) const { return ::RectVisible(m_hDC, r); }

CPoint CDC::MoveTo(int x, int y) {
  POINT old{};
  ::MoveToEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::GetCurrentPosition() const {
  POINT p{};
  ::GetCurrentPositionEx(m_hDC, &p);
  return p;
}
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::Polyline(const POINT* pts, int count) { return ::Polyline(m_hDC, pts, count); }
BOOL CDC::Polygon(const POINT* pts, int count) { return ::Polygon(m_hDC, pts, count); }
BOOL CDC::PolyPolygon(const POINT* pts, const int* counts, int polygons) {
  return ::PolyPolygon(m_hDC, pts, counts, polygons);
}
BOOL CDC::Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
// The && returns FALSE for a null rectangle before any field is read; the other shape overloads
// that take a rectangle rely on the same trick.
BOOL CDC::Rectangle(const RECT* r) { return r && Rectangle(r->left, r->top, r->right, r->bottom); }
BOOL CDC::RoundRect(int l, int t, int r, int b, int w, int h) {
  return ::RoundRect(m_hDC, l, t, r, b, w, h);
}
BOOL CDC::RoundRect(const RECT* r, POINT corner) {
  // The corner point is really a size: x is the width and y the height of the ellipse that rounds
  // the corners.
  return r && RoundRect(r->left, r->top, r->right, r->bottom, corner.x, corner.y);
}
BOOL CDC::Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
BOOL CDC::Ellipse(const RECT* r) { return r && Ellipse(r->left, r->top, r->right, r->bottom); }
BOOL CDC::Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  return ::Arc(m_hDC, l, t, r, b, x1, y1, x2, y2);
}
BOOL CDC::Arc(const RECT* r, POINT s, POINT e) {
  return r && Arc(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y);
}
BOOL CDC::Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  return ::Pie(m_hDC, l, t, r, b, x1, y1, x2, y2);
}
BOOL CDC::Pie(const RECT* r, POINT s, POINT e) {
  return r && Pie(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y);
}
BOOL CDC::Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  return ::Chord(m_hDC, l, t, r, b, x1, y1, x2, y2);
}
BOOL CDC::Chord(const RECT* r, POINT s, POINT e) {
  return r && Chord(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y);
}
COLORREF CDC::SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
// Reports just success or failure, whereas SetPixel returns the colour that was actually set.
BOOL CDC::SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

void CDC::FillRect(const RECT* r, CBrush* brush) {
  if (brush) ::FillRect(m_hDC, r, static_cast<HBRUSH>(*brush));
}
// An opaque text call with no characters paints the rectangle alone, so no brush has to be created
// and deleted for a plain fill.
void CDC::FillSolidRect(const RECT* r, COLORREF c) {
  if (!r) return;
  // Through the background colour, which is put back afterwards.
  const COLORREF old = ::SetBkColor(m_hDC, c);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}
void CDC::FillSolidRect(int x, int y, int w, int h, COLORREF c) {
  // The size is turned into edges as it stands, so a negative width puts right to the left of
  // left. Draw3dRect makes use of this.
  const RECT r{x, y, x + w, y + h};
  FillSolidRect(&r, c);
}
void CDC::FrameRect(const RECT* r, CBrush* brush) {
  if (brush) ::FrameRect(m_hDC, r, static_cast<HBRUSH>(*brush));
}
void CDC::InvertRect(const RECT* r) { ::InvertRect(m_hDC, r); }
void CDC::Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight) {
  if (r) Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}
void CDC::Draw3dRect(int x, int y, int w, int h, COLORREF topLeft, COLORREF bottomRight) {
  // The top and left lines stop one pixel short, which leaves the upper right and lower left
  // corners to the bottomRight colour.
  FillSolidRect(x, y, w - 1, 1, topLeft);
  FillSolidRect(x, y, 1, h - 1, topLeft);
  // The -1 counts back from the outer edge: with x = 10 and w = 20 the rectangle has left 30 and
  // right 29, standing for column 29. The fill must therefore accept reversed edges; the bottom
  // line depends on the same thing.
  FillSolidRect(x + w, y, -1, h, bottomRight);
  FillSolidRect(x, y + h, w, -1, bottomRight);
}
// The rectangle is not const because the BF_ADJUST flag makes GDI shrink it to the area inside the
// edge.
BOOL CDC::DrawEdge(RECT* r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
// Drawn by inverting, so a second call with the same rectangle takes the focus mark away again.
void CDC::DrawFocusRect(const RECT* r) { ::DrawFocusRect(m_hDC, r); }
BOOL CDC::FillRgn(CRgn* rgn, CBrush* brush) {
  // Both pointers are tested before they are dereferenced for conversion to handles, and a null
  // one gives FALSE.
  return rgn && brush && ::FillRgn(m_hDC, *rgn, *brush);
}
BOOL CDC::FrameRgn(CRgn* rgn, CBrush* brush, int w, int h) {
  return rgn && brush && ::FrameRgn(m_hDC, *rgn, *brush, w, h);
}
BOOL CDC::PaintRgn(CRgn* rgn) { return rgn && ::PaintRgn(m_hDC, *rgn); }
BOOL CDC::InvertRgn(CRgn* rgn) { return rgn && ::InvertRgn(m_hDC, *rgn); }

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
  // A null source is passed on as a null context, which suits raster operations that read no
  // source, such as a plain black or white fill.
  return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
}
BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh,
                     DWORD rop) {
  return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
}
BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
BOOL CDC::AlphaBlend(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh,
                     BLENDFUNCTION blend) {
  return ::AlphaBlend(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, blend);
}
BOOL CDC::TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh,
                         UINT key) {
  return ::TransparentBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, key);
}
BOOL CDC::GradientFill(const TRIVERTEX* v, ULONG nv, const void* mesh, ULONG nm, ULONG mode) {
  return ::GradientFill(m_hDC, v, nv, mesh, nm, mode);
}

BOOL CDC::TextOut(int x, int y, const char* text, int count) {
  return ::TextOut(m_hDC, x, y, text, count);
}
BOOL CDC::TextOut(int x, int y, const CString& text) {
  // The length comes from the string object, so a zero character inside the text does not shorten
  // what is passed.
  return ::TextOut(m_hDC, x, y, text, text.GetLength());
}
BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* r, const char* text, UINT count,
                     const int* dx) {
  return ::ExtTextOut(m_hDC, x, y, options, r, text, count, dx);
}
BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* r, const CString& text,
                     const int* dx) {
  return ::ExtTextOut(m_hDC, x, y, options, r, text, static_cast<UINT>(text.GetLength()), dx);
}
int CDC::DrawText(const char* text, int count, RECT* r, UINT format) {
  // With DT_CALCRECT nothing is drawn and r receives the space the text needs, which is why the
  // rectangle is not const.
  return ::DrawText(m_hDC, text, count, r, format);
}
int CDC::DrawText(const CString& text, RECT* r, UINT format) {
  // A const string is never written back into.
  return ::DrawText(m_hDC, text, text.GetLength(), r, format & ~DT_MODIFYSTRING);
}
CSize CDC::GetTextExtent(const char* text, int count) const {
  // Zeroed so that a call that fails without writing a result gives an empty extent.
  SIZE s{};
  ::GetTextExtentPoint32(m_hDC, text, count, &s);
  return s;
}
CSize CDC::GetTextExtent(const CString& text) const {
  return GetTextExtent(text, text.GetLength());
}
BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const { return ::GetTextMetrics(m_hDC, tm); }
int CDC::GetTextFace(int count, char* face) const { return ::GetTextFace(m_hDC, count, face); }
int CDC::GetTextFace(CString& face) const {
  // The buffer holds a full face name with its closing zero. It starts out as zeros, so if GDI
  // writes nothing, face becomes an empty string.
  char buf[LF_FACESIZE] = {};
  const int n = ::GetTextFace(m_hDC, LF_FACESIZE, buf);
  face = buf;
  return n;
}
