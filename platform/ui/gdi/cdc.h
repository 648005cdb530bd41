/*
 * Gives GDI drawing an object interface in two halves: tools are built as kinds of CGdiObject,
 * then selected into a CDC whose methods draw with them. A tool gets its handle from a Create call
 * or from Attach and is passed by pointer to SelectObject. The pointer that comes back should be
 * kept and selected again when the drawing is done, because DeleteObject refuses a handle that is
 * still selected. Many calls also have short forms taking POINT, RECT or CString, and conversion
 * operators let the objects stand in where a raw handle is wanted.
 */
#pragma once
// Framework classes over the drawing handles: CGdiObject and its kinds, and
// CDC. Each keeps its handle; FromHandle gives the object already attached to
// a handle, or a temporary wrapper that lives until DeleteTempMap (run at
// idle time by the application object).
#include "platform/ui/gdi/cstring.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/geometry.h"

// Holds one handle in m_hObject, null when empty. Copying is deleted because two objects would
// then hold the same handle, and each could delete it under the other.
class CGdiObject {
 public:
  CGdiObject() = default;
  virtual ~CGdiObject();
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  HGDIOBJ m_hObject = nullptr;

  // Callers test the object pointer first: calling through null is undefined here.
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  // Lends the handle without giving it up: the object still holds it afterwards. Use Detach to
  // take it away.
  operator HGDIOBJ() const { return m_hObject; }                        // NOLINT
  BOOL Attach(HGDIOBJ obj);
  // Takes the handle types that GdiObjectHandle admits and casts them to HGDIOBJ. The cast
  // argument matches the plain overload above exactly, and a non-template wins over a template, so
  // this does not call itself.
  template <GdiObjectHandle H>
  BOOL Attach(H h) {
    return Attach(reinterpret_cast<HGDIOBJ>(h));
  }
  HGDIOBJ Detach();
  // Deletes the handle (FALSE when there is none or it is still selected).
  BOOL DeleteObject();
  BOOL CreateStockObject(int index);
  // size is the room in out, in bytes. Typed getters such as GetLogPen pass the sizeof of their
  // own structure, so the two agree; a direct caller must see to that.
  int GetObject(int size, void* out) const;
  UINT GetObjectType() const;

  // Because the result may be a temporary wrapper, use it at once and do not keep the pointer
  // across idle time. Keep the handle instead and wrap it again when needed.
  static CGdiObject* FromHandle(HGDIOBJ obj);
  static void DeleteTempMap();
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  // The result of CreatePen is dropped here, so a caller who must know whether it worked has to
  // look at the handle.
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color);
  BOOL CreatePenIndirect(const LOGPEN* lp);
  int GetLogPen(LOGPEN* lp) const { return GetObject(sizeof(LOGPEN), lp); }
  operator HPEN() const { return reinterpret_cast<HPEN>(m_hObject); }  // NOLINT
  // Hides CGdiObject::FromHandle to return the typed pointer, so the handle passed in must really
  // be a pen.
  static CPen* FromHandle(HPEN h);
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  // Explicit, so that a plain colour value cannot turn into a temporary brush by accident.
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
  BOOL CreateSolidBrush(COLORREF color);
  BOOL CreateHatchBrush(int hatch, COLORREF color);
  // CBitmap is defined further down; writing "class" in the parameter declares the name here.
  // CreateCompatibleBitmap does the same for CDC.
  BOOL CreatePatternBrush(class CBitmap* bitmap);
  BOOL CreateBrushIndirect(const LOGBRUSH* lb);
  int GetLogBrush(LOGBRUSH* lb) const { return GetObject(sizeof(LOGBRUSH), lb); }
  operator HBRUSH() const { return reinterpret_cast<HBRUSH>(m_hObject); }  // NOLINT
  static CBrush* FromHandle(HBRUSH h);
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONT* lf);
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight,
                  BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                  BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char* face);
  // Height in tenths of a point at 96 dots per inch.
  BOOL CreatePointFont(int pointSize, const char* face, class CDC* dc = nullptr);
  int GetLogFont(LOGFONT* lf) const { return GetObject(sizeof(LOGFONT), lf); }
  operator HFONT() const { return reinterpret_cast<HFONT>(m_hObject); }  // NOLINT
  static CFont* FromHandle(HFONT h);
};

class CBitmap : public CGdiObject {
 public:
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits);
  BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
  // Loads a ".bmp" or ".jpg" picture file.
  BOOL LoadFile(const char* path);
  int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
  CSize GetSize() const;
  LONG GetBitmapBits(LONG bytes, void* bits) const;
  LONG SetBitmapBits(DWORD bytes, const void* bits);
  operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }  // NOLINT
  static CBitmap* FromHandle(HBITMAP h);
};

class CRgn : public CGdiObject {
 public:
  BOOL CreateRectRgn(int l, int t, int r, int b);
  BOOL CreateRectRgnIndirect(const RECT* r);
  BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h);
  BOOL CreateEllipticRgn(int l, int t, int r, int b);
  BOOL CreateEllipticRgnIndirect(const RECT* r);
  BOOL CreatePolygonRgn(const POINT* pts, int count, int mode);
  int CombineRgn(const CRgn* a, const CRgn* b, int mode);
  int CopyRgn(const CRgn* src);
  int OffsetRgn(int dx, int dy);
  int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
  BOOL RectInRegion(const RECT* r) const;
  int GetRgnBox(RECT* r) const;
  BOOL EqualRgn(const CRgn* other) const;
  void SetRectRgn(int l, int t, int r, int b);
  // A null rectangle leaves the region as it is.
  void SetRectRgn(const RECT* r) { if (r) SetRectRgn(r->left, r->top, r->right, r->bottom); }
  operator HRGN() const { return reinterpret_cast<HRGN>(m_hObject); }  // NOLINT
  static CRgn* FromHandle(HRGN h);
};

class CPalette : public CGdiObject {
 public:
  BOOL CreatePalette(const LOGPALETTE* lp);
  UINT GetEntryCount() const;
  UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const;
  UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* in);
  BOOL ResizePalette(UINT count);
  UINT GetNearestPaletteIndex(COLORREF c) const;
  operator HPALETTE() const { return reinterpret_cast<HPALETTE>(m_hObject); }  // NOLINT
  static CPalette* FromHandle(HPALETTE h);
};

// Wraps one device context. The destructor is virtual because derived window DCs give their handle
// back in their own destructors, which must also run when the object is deleted through a CDC
// pointer.
class CDC {
 public:
  CDC() = default;
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;
  HDC m_hAttribDC = nullptr;

  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }                     // NOLINT
  BOOL Attach(HDC dc);
  HDC Detach();
  // For off-screen drawing: create the DC, select a bitmap, draw, and copy the result out with
  // BitBlt. Then select the earlier bitmap again before deleting the drawing bitmap, and end with
  // DeleteDC. A DC borrowed from a window is released instead, as CClientDC does.
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();
  static CDC* FromHandle(HDC dc);
  static void DeleteTempMap();

  // Selection returns the object that was selected before.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  // Overloads are chosen by the static type of the pointer: a CPen* takes the typed form and
  // returns CPen*, while the same pen held as CGdiObject* comes here and gives back only a
  // CGdiObject*.
  CGdiObject* SelectObject(CGdiObject* obj);
  // Returns an int, not the earlier region, so there is no pointer with which to put the old
  // clipping back. Bracket the change with SaveDC and RestoreDC.
  int SelectObject(CRgn* rgn);
  HGDIOBJ SelectObject(HGDIOBJ obj);
  CGdiObject* SelectStockObject(int index);
  CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
  UINT RealizePalette();
  CPen* GetCurrentPen() const;
  CBrush* GetCurrentBrush() const;
  CFont* GetCurrentFont() const;
  CBitmap* GetCurrentBitmap() const;

  // Keep the number returned and hand it to RestoreDC. The pair undoes a whole group of changes to
  // selections, colours, modes and clipping without restoring each by hand.
  int SaveDC();
  BOOL RestoreDC(int saved);
  int GetDeviceCaps(int index) const;

  COLORREF SetTextColor(COLORREF c);
  COLORREF GetTextColor() const;
  COLORREF SetBkColor(COLORREF c);
  COLORREF GetBkColor() const;
  int SetBkMode(int mode);
  int GetBkMode() const;
  int SetROP2(int rop2);
  int GetROP2() const;
  UINT SetTextAlign(UINT align);
  UINT GetTextAlign() const;
  int SetStretchBltMode(int mode);
  int GetStretchBltMode() const;
  int SetPolyFillMode(int mode);
  int SetMapMode(int mode);
  int GetMapMode() const;

  CPoint SetViewportOrg(int x, int y);
  // Unpacks the point and calls the two-number form, as the other inline POINT overloads do, so a
  // change of behaviour belongs in the numeric form.
  CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  CPoint GetViewportOrg() const;
  CPoint OffsetViewportOrg(int dx, int dy);
  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
  CPoint GetWindowOrg() const;
  CPoint OffsetWindowOrg(int dx, int dy);
  CPoint SetBrushOrg(int x, int y);
  CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
  // Converts in place, overwriting the caller's points. The default count of 1 lets the address of
  // a single POINT be passed.
  void LPtoDP(POINT* pts, int count = 1) const;
  // Reads the RECT as two adjacent points, which relies on its members lying in the order left,
  // top, right, bottom. {10, 20, 110, 70} is converted as (10, 20) and (110, 70). The corners are
  // not reordered, so a mapping that flips an axis can leave top greater than bottom.
  void LPtoDP(RECT* r) const { LPtoDP(reinterpret_cast<POINT*>(r), 2); }
  void DPtoLP(POINT* pts, int count = 1) const;
  void DPtoLP(RECT* r) const { DPtoLP(reinterpret_cast<POINT*>(r), 2); }

  int SelectClipRgn(CRgn* rgn);
  int SelectClipRgn(CRgn* rgn, int mode);
  // Intersecting and excluding can only shrink the clip area. To widen it again, restore a saved
  // state or select another region.
  int IntersectClipRect(int l, int t, int r, int b);
  int IntersectClipRect(const RECT* r);
  int ExcludeClipRect(int l, int t, int r, int b);
  int ExcludeClipRect(const RECT* r);
  int OffsetClipRgn(int dx, int dy);
  int GetClipBox(RECT* r) const;
  BOOL PtVisible(int x, int y) const;
  BOOL PtVisible(POINT p) const { return PtVisible(p.x, p.y); }
  BOOL RectVisible(const RECT* r) const;

  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  CPoint GetCurrentPosition() const;
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  BOOL Polyline(const POINT* pts, int count);
  BOOL Polygon(const POINT* pts, int count);
  // pts holds the polygons one after another and counts gives the points of each: counts {3, 4}
  // with polygons = 2 needs 7 points.
  BOOL PolyPolygon(const POINT* pts, const int* counts, int polygons);
  BOOL Rectangle(int l, int t, int r, int b);
  BOOL Rectangle(const RECT* r);
  BOOL RoundRect(int l, int t, int r, int b, int w, int h);
  BOOL RoundRect(const RECT* r, POINT corner);
  BOOL Ellipse(int l, int t, int r, int b);
  BOOL Ellipse(const RECT* r);
  BOOL Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2);
  // start and end take the place of (x1, y1) and (x2, y2) in the numeric form.
  BOOL Arc(const RECT* r, POINT start, POINT end);
  BOOL Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2);
  BOOL Pie(const RECT* r, POINT start, POINT end);
  BOOL Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2);
  BOOL Chord(const RECT* r, POINT start, POINT end);
  COLORREF SetPixel(int x, int y, COLORREF c);
  COLORREF SetPixel(POINT p, COLORREF c) { return SetPixel(p.x, p.y, c); }
  BOOL SetPixelV(int x, int y, COLORREF c);
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }

  void FillRect(const RECT* r, CBrush* brush);
  void FillSolidRect(const RECT* r, COLORREF c);
  // Takes a width and height, unlike Rectangle or Ellipse, which take right and bottom edges. The
  // area with edges (10, 10, 50, 30) is passed here as 10, 10, 40, 20.
  void FillSolidRect(int x, int y, int w, int h, COLORREF c);
  void FrameRect(const RECT* r, CBrush* brush);
  void InvertRect(const RECT* r);
  void Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int w, int h, COLORREF topLeft, COLORREF bottomRight);
  // r is not const here or in DrawText, so the caller's rectangle may be changed. Pass a copy if
  // the old values are still needed.
  BOOL DrawEdge(RECT* r, UINT edge, UINT flags);
  void DrawFocusRect(const RECT* r);
  BOOL FillRgn(CRgn* rgn, CBrush* brush);
  BOOL FrameRgn(CRgn* rgn, CBrush* brush, int w, int h);
  BOOL PaintRgn(CRgn* rgn);
  BOOL InvertRgn(CRgn* rgn);

  // Source and destination share w and h, so only the source origin is given. StretchBlt adds sw
  // and sh for a source of another size.
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop);
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop);
  BOOL PatBlt(int x, int y, int w, int h, DWORD rop);
  BOOL AlphaBlend(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh,
                  BLENDFUNCTION blend);
  BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh,
                      UINT key);
  // mesh is untyped because its element type depends on mode: rectangles or triangles, each naming
  // vertices by index into v. nv counts vertices and nm counts mesh elements.
  BOOL GradientFill(const TRIVERTEX* v, ULONG nv, const void* mesh, ULONG nm, ULONG mode);

  BOOL TextOut(int x, int y, const char* text, int count);
  BOOL TextOut(int x, int y, const CString& text);
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* r, const char* text, UINT count,
                  const int* dx);
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* r, const CString& text, const int* dx);
  int DrawText(const char* text, int count, RECT* r, UINT format);
  int DrawText(const CString& text, RECT* r, UINT format);
  CSize GetTextExtent(const char* text, int count) const;
  CSize GetTextExtent(const CString& text) const;
  // Same result as GetTextExtent; it has no measuring of its own.
  CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
  BOOL GetTextMetrics(TEXTMETRIC* tm) const;
  int GetTextFace(int count, char* face) const;
  int GetTextFace(CString& face) const;
};
