// The framework value classes and the object classes over the handles.
#include <gtest/gtest.h>

#include "gdi_test_support.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/gdi/cstring.h"
#include "platform/ui/gdi/geometry.h"

namespace {

TEST(GdiGeometry, RectangleOperations) {
  CRect r(10, 20, 30, 60);
  EXPECT_EQ(r.Width(), 20);
  EXPECT_EQ(r.Height(), 40);
  EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(30, 40))) << "right edge excluded";
  EXPECT_FALSE(r.PtInRect(CPoint(20, 60))) << "bottom edge excluded";

  CRect i;
  // The result takes the larger left and top and the smaller right and bottom: 25, 20, 30, 30. The
  // failing call below must also empty i, which still holds this rectangle.
  EXPECT_TRUE(i.IntersectRect(r, CRect(25, 0, 50, 30)));
  EXPECT_EQ(i, CRect(25, 20, 30, 30));
  EXPECT_FALSE(i.IntersectRect(r, CRect(30, 20, 40, 60))) << "touching edges do not intersect";
  EXPECT_TRUE(i.IsRectEmpty());

  CRect u;
  // If the empty rectangle counted, its corner would stretch the result to (0, 0, 30, 60).
  EXPECT_TRUE(u.UnionRect(CRect(0, 0, 0, 0), r)) << "an empty rectangle takes no part";
  EXPECT_EQ(u, r);

  CRect n(30, 60, 10, 20);
  EXPECT_TRUE(n.IsRectEmpty());
  n.NormalizeRect();
  EXPECT_EQ(n, r);

  CRect m = r;
  m.InflateRect(2, 3);
  EXPECT_EQ(m, CRect(8, 17, 32, 63));
  m.DeflateRect(2, 3);
  m.OffsetRect(CPoint(-10, -20));
  EXPECT_EQ(m.TopLeft(), CPoint(0, 0));
  EXPECT_EQ(m.BottomRight(), CPoint(20, 40));
  // BottomRight gives access to the right and bottom members themselves, so assigning to it
  // resizes m while the top-left corner stays.
  m.BottomRight() = CPoint(5, 5);
  EXPECT_EQ(m, CRect(0, 0, 5, 5));
  EXPECT_EQ(r + CPoint(1, 1), CRect(11, 21, 31, 61));
  EXPECT_EQ(r & CRect(0, 0, 15, 25), CRect(10, 20, 15, 25));
  EXPECT_EQ(CSize(3, 4) + CSize(1, 1), CSize(4, 5));
  EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
  // MAKELPARAM packs each coordinate into 16 bits, so -3 travels as 0xFFFD and has to be
  // sign-extended when the point is unpacked.
  EXPECT_EQ(CPoint(MAKELPARAM(-3, 7)), CPoint(-3, 7));
}

TEST(GdiCString, EditingAndSearching) {
  CString s;
  s.Format("%s: %d dB", "Gain", -6);
  EXPECT_STREQ(s, "Gain: -6 dB");
  EXPECT_EQ(s.GetLength(), 11);
  EXPECT_EQ(s.Left(4), "Gain");
  EXPECT_EQ(s.Mid(6), "-6 dB");
  EXPECT_EQ(s.Mid(6, 2), "-6");
  EXPECT_EQ(s.Right(2), "dB");
  EXPECT_EQ(s.Left(100), s) << "counts beyond the end are clamped";
  EXPECT_EQ(s.Mid(-5, 2), "Ga");
  EXPECT_EQ(s.Find(':'), 4);
  EXPECT_EQ(s.Find("dB"), 9);
  EXPECT_EQ(s.Find("x"), -1);
  EXPECT_EQ(s.ReverseFind('a'), 1);
  EXPECT_EQ(s.Replace("dB", "decibel"), 1);
  EXPECT_EQ(s, "Gain: -6 decibel");
  CString t("  mixed Case\t");
  t.Trim();
  EXPECT_EQ(t, "mixed Case");
  EXPECT_EQ(CString(t).MakeUpper(), "MIXED CASE");
  EXPECT_EQ(t.CompareNoCase("MIXED case"), 0);
  EXPECT_LT(t.Compare("mixed Case!"), 0);
  // UTF-8 text is kept whole: ASCII folding leaves other letters alone.
  CString u("Größe");
  // Length counts bytes: three ASCII letters plus two letters of two bytes each. Reversal below
  // must still move whole characters, or those byte pairs would be torn apart.
  EXPECT_EQ(u.GetLength(), 7);
  EXPECT_EQ(CString(u).MakeUpper(), "GRößE");
  EXPECT_EQ(CString(u).MakeReverse(), "eßörG");
  // pos carries the scan from call to call and must start at 0. Neighbouring separators yield no
  // empty token, so the third call returns "c"; -1 marks the end.
  int pos = 0;
  CString list("a;b;;c");
  EXPECT_EQ(list.Tokenize(";", pos), "a");
  EXPECT_EQ(list.Tokenize(";", pos), "b");
  EXPECT_EQ(list.Tokenize(";", pos), "c");
  EXPECT_EQ(list.Tokenize(";", pos), "");
  EXPECT_EQ(pos, -1);
  char* buf = s.GetBuffer(32);
  std::strcpy(buf, "raw");
  // Text written through the raw buffer does not update the length by itself; ReleaseBuffer
  // measures it again up to the terminator, so s shrinks from 16 characters to 3.
  s.ReleaseBuffer();
  EXPECT_EQ(s, "raw");
  CString none;
  EXPECT_FALSE(none.LoadString(123));
  EXPECT_TRUE(none.IsEmpty());
}

TEST(GdiCString, LoadStringThroughTheRegisteredTable) {
  CString::SetStringLookup([](UINT id, std::string* out) {
    if (id != 7) return false;
    *out = "Sieben";
    return true;
  });
  CString s;
  EXPECT_TRUE(s.LoadString(7));
  EXPECT_EQ(s, "Sieben");
  EXPECT_FALSE(s.LoadString(8));
  // The lookup is shared by the whole class, so it is removed again; the next test needs the
  // fallback with no lookup registered.
  CString::SetStringLookup(nullptr);
}

TEST(GdiCString, LoadStringFallsBackToTheProgramStringTable) {
  CString title;
  EXPECT_TRUE(title.LoadString(179));
  EXPECT_EQ(title, "restorix");
}

class GdiClasses : public gditest::SurfaceTest {};

TEST_F(GdiClasses, ObjectsOwnTheirHandlesAndSelectionReturnsThePrevious) {
  // Taken before the inner block, so that the count after it shows whether the destructors gave
  // back each handle made inside.
  const size_t before = LiveGdiObjectCount();
  {
    CDC* dc = CDC::FromHandle(dc_);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(CDC::FromHandle(dc_), dc);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush blue(RGB(0, 0, 255));
    EXPECT_EQ(LiveGdiObjectCount(), before + 2);
    // The previous objects are kept because red and blue must be deselected before their
    // destructors run: a selected pen is not deleted.
    CPen* oldPen = dc->SelectObject(&red);
    CBrush* oldBrush = dc->SelectObject(&blue);
    ASSERT_NE(oldPen, nullptr);
    EXPECT_EQ(oldPen->m_hObject, GetStockObject(BLACK_PEN));
    EXPECT_EQ(dc->GetCurrentPen(), &red) << "an attached object is found by its handle";
    dc->Rectangle(0, 0, 10, 10);
    EXPECT_EQ(Px(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(Px(5, 5), RGB(0, 0, 255));
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);

    dc->FillSolidRect(20, 0, 4, 4, RGB(1, 2, 3));
    EXPECT_EQ(Px(23, 3), RGB(1, 2, 3));
    EXPECT_EQ(Px(24, 3), RGB(255, 255, 255));
    EXPECT_EQ(dc->GetBkColor(), RGB(255, 255, 255)) << "the background colour is put back";
    dc->Draw3dRect(CRect(30, 0, 36, 6), RGB(255, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(Px(30, 0), RGB(255, 0, 0));
    EXPECT_EQ(Px(35, 5), RGB(0, 255, 0));
    EXPECT_EQ(Px(32, 2), RGB(255, 255, 255));

    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(dc));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(dc, 4, 4));
    EXPECT_EQ(bmp.GetSize(), CSize(4, 4));
    CBitmap* oldBmp = mem.SelectObject(&bmp);
    mem.FillSolidRect(0, 0, 4, 4, RGB(9, 9, 9));
    dc->BitBlt(40, 0, 4, 4, &mem, 0, 0, SRCCOPY);
    EXPECT_EQ(Px(43, 3), RGB(9, 9, 9));
    // bmp is declared after mem and is therefore destroyed first, while mem still exists; without
    // this line it would still be selected at that moment.
    mem.SelectObject(oldBmp);

    CRgn a, b;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateEllipticRgn(5, 5, 15, 15);
    CRgn both;
    // CombineRgn writes into an existing region, so the target is first created empty. Point (12,
    // 10) is outside the square but inside the ellipse around (10, 10) with radius 5.
    both.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(both.PtInRegion(12, 10));
    // Drops the temporary wrappers made for handles without an object of their own. dc, oldPen and
    // oldBrush must not be used after this.
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
  }
  EXPECT_EQ(LiveGdiObjectCount(), before) << "every object was deleted with its owner";
  EXPECT_NE(GetObjectType(reinterpret_cast<HGDIOBJ>(dc_)), 0u) << "a borrowed DC stays alive";
}

TEST_F(GdiClasses, DetachedHandleOutlivesItsObject) {
  HBRUSH kept;
  {
    CBrush b(RGB(1, 1, 1));
    // Detach hands the handle to the caller, so the destructor of b finds nothing to delete.
    // Ownership passes to owner through Attach below, and its DeleteObject ends the handle.
    kept = reinterpret_cast<HBRUSH>(b.Detach());
  }
  EXPECT_EQ(GetObjectType(kept), OBJ_BRUSH);
  CBrush owner;
  ASSERT_TRUE(owner.Attach(kept));
  EXPECT_EQ(CBrush::FromHandle(kept), &owner);
  EXPECT_TRUE(owner.DeleteObject());
  EXPECT_EQ(GetObjectType(kept), 0u);
}

}  // namespace
