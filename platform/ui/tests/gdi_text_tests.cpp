// Fonts and text: fixed metrics for the named faces, DrawText layout rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gdi_test_support.h"
#include "platform/ui/gdi/gdi.h"

namespace {

// Measures and draws text on a white 200x60 image and compares the two. Sizes come from
// GetTextExtentPoint32 or from DrawText with DT_CALCRECT, and drawn results from the bounding box
// of the inked pixels. The fixture keeps an 11 pixel font selected. Tests that need another font
// select it, then put the earlier one back before deleting theirs. The last two tests repeat
// requests after different ones, to show that earlier fonts and measurements do not leak into
// later answers.
HFONT MakeFont(const char* face, int height, int weight = FW_NORMAL) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

class GdiText : public gditest::SurfaceTest {
 protected:
  void SetUp() override {
    // Calls Make directly in place of the base SetUp, whose 64x48 surface is too small for these
    // strings.
    Make(200, 60, QImage::Format_RGB32);
    font_ = MakeFont("MS Sans Serif", -11);
    old_ = SelectObject(dc_, font_);
    // Leaves the pixels between the strokes alone, so Inked finds the letters and not their
    // background.
    SetBkMode(dc_, TRANSPARENT);
  }
  void TearDown() override {
    // The order matters: the font must be out of the DC before it is deleted, and the DC must
    // still exist for that, so the base releases it last.
    SelectObject(dc_, old_);
    DeleteObject(font_);
    SurfaceTest::TearDown();
  }
  // The bounding box of every pixel that is not white; empty when none.
  QRect Inked() const {
    // A null QRect united with another gives the other, so the first inked pixel starts the box.
    // Its right() and bottom() are the last inked column and row, not one past them.
    QRect box;
    for (int y = 0; y < img_.height(); ++y)
      for (int x = 0; x < img_.width(); ++x)
        if (Px(x, y) != RGB(255, 255, 255)) box = box.united(QRect(x, y, 1, 1));
    return box;
  }
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

TEST_F(GdiText, NamedFacesShareOnePinnedFace) {
  SIZE ref{};
  ASSERT_TRUE(GetTextExtentPoint32(dc_, "Restoration 123", 15, &ref));
  EXPECT_GT(ref.cx, 40);
  EXPECT_GT(ref.cy, 8);
  for (const char* face : {"Arial", "Tahoma", "System"}) {
    // Same height and weight as the fixture's font, so only the face name differs from the
    // reference.
    HFONT f = MakeFont(face, -11);
    HGDIOBJ prev = SelectObject(dc_, f);
    SIZE s{};
    GetTextExtentPoint32(dc_, "Restoration 123", 15, &s);
    EXPECT_EQ(s.cx, ref.cx) << face;
    EXPECT_EQ(s.cy, ref.cy) << face;
    char name[LF_FACESIZE];
    GetTextFace(dc_, LF_FACESIZE, name);
    EXPECT_STREQ(name, face) << "the face keeps the name it was asked by";
    SelectObject(dc_, prev);
    DeleteObject(f);
  }
}

TEST_F(GdiText, MetricsFollowTheLogicalHeight) {
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(dc_, &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11) << "negative height is the character height";
  // A positive height asks for the cell height: exactly that, or the
  // nearest cell below it when no size of the face has it.
  for (const char* face : {"Tahoma", "Courier New", "Times New Roman"}) {
    for (int height = 8; height <= 40; ++height) {
      HFONT cell = MakeFont(face, height);
      SelectObject(dc_, cell);
      GetTextMetrics(dc_, &tm);
      // At these three heights the cell must match exactly. At the others one pixel less is
      // allowed: a request for 13 may give 12 or 13, never 14.
      if (height == 8 || height == 12 || height == 20) {
        EXPECT_EQ(tm.tmHeight, height) << face;
      }
      EXPECT_LE(tm.tmHeight, height) << face;
      EXPECT_GE(tm.tmHeight, height - 1) << face;
      SelectObject(dc_, font_);
      DeleteObject(cell);
    }
  }
  // Bold is wider.
  HFONT bold = MakeFont("Arial", -11, FW_BOLD);
  SIZE normal{}, wide{};
  // Measured with the fixture's font, not with Arial. The comparison still isolates the weight,
  // because both names lead to the same face, as NamedFacesShareOnePinnedFace checks.
  GetTextExtentPoint32(dc_, "Mastering", 9, &normal);
  SelectObject(dc_, bold);
  GetTextExtentPoint32(dc_, "Mastering", 9, &wide);
  EXPECT_GT(wide.cx, normal.cx);
  SelectObject(dc_, font_);
  DeleteObject(bold);
}

TEST_F(GdiText, EndEllipsisFitsTheRectangle) {
  const char* text = "A very long track title that cannot possibly fit in the box";
  RECT r{10, 10, 90, 30};
  // DT_NOCLIP matters here: with clipping the ink would stay inside the box even if the text had
  // not been shortened.
  const int h = DrawText(dc_, text, -1, &r,
                         DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOCLIP | DT_NOPREFIX);
  EXPECT_GT(h, 0);
  const QRect ink = Inked();
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.left(), 10);
  EXPECT_LT(ink.right(), 90);
  // Without the ellipsis the same text runs past the right edge.
  img_.fill(0xFFFFFFFFu);
  DrawText(dc_, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
  EXPECT_GE(Inked().right(), 90);
}

TEST_F(GdiText, PathEllipsisKeepsTheFileName) {
  // Measured by DT_CALCRECT afterwards: the shortened text fits.
  const char* path = "C:\\Audio\\Projects\\Concert recordings\\2004\\side_a.wav";
  RECT r{0, 0, 120, 20};
  DrawText(dc_, path, -1, &r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_NOCLIP);
  const QRect ink = Inked();
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LT(ink.right(), 120);
  SIZE file{};
  GetTextExtentPoint32(dc_, "\\side_a.wav", 11, &file);
  // The eleven characters are the backslash and side_a.wav. Ink wider than that leaves room for
  // the whole tail and some of the path before it.
  EXPECT_GT(ink.width(), file.cx) << "the tail of the path stays whole";
}

TEST_F(GdiText, AlignmentAndCalcRect) {
  // Starting at 0,0 makes right and bottom directly the measured width and height.
  RECT calc{0, 0, 0, 0};
  const int h = DrawText(dc_, "Gain", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
  SIZE s{};
  GetTextExtentPoint32(dc_, "Gain", 4, &s);
  EXPECT_EQ(calc.right, s.cx);
  EXPECT_EQ(calc.bottom, s.cy);
  EXPECT_EQ(h, s.cy);
  EXPECT_EQ(Inked(), QRect()) << "DT_CALCRECT draws nothing";

  RECT r{0, 0, 200, 60};
  DrawText(dc_, "Gain", -1, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
  const QRect ink = Inked();
  // Allows the ink to start one pixel before the text's box: for a text 20 wide the box starts at
  // 180 and the ink may start at 179. The check on top works the same way.
  EXPECT_GT(ink.left(), 200 - s.cx - 2);
  EXPECT_GT(ink.top(), 60 - s.cy - 2);

  // Word breaking: the wrapped text is taller and no wider than the box.
  RECT wrap{0, 0, 60, 0};
  const int lines = DrawText(dc_, "one two three four five six", -1, &wrap,
                             DT_WORDBREAK | DT_CALCRECT);
  // Despite its name, lines holds the height that DrawText returns, not a count. More than twice
  // the height of one line means the text broke into more than two.
  EXPECT_GT(lines, s.cy * 2);
  EXPECT_LE(wrap.right, 60);
}

TEST_F(GdiText, PrefixUnderlinesAndDoubleAmpersand) {
  RECT a{0, 0, 200, 30}, b{0, 30, 200, 60};
  SIZE plain{}, amp{};
  GetTextExtentPoint32(dc_, "Open", 4, &plain);
  GetTextExtentPoint32(dc_, "R&B", 3, &amp);
  // DT_CALCRECT writes its result into the rectangle, so each measurement works on its own copy.
  RECT ca = a, cb = b;
  DrawText(dc_, "&Open", -1, &ca, DT_SINGLELINE | DT_CALCRECT);
  DrawText(dc_, "R&&B", -1, &cb, DT_SINGLELINE | DT_CALCRECT);
  // The single & only marks the next letter and takes no width, and && counts as one &. With
  // DT_NOPREFIX below, the & is an ordinary character and adds its width.
  EXPECT_EQ(ca.right, plain.cx);
  EXPECT_EQ(cb.right, amp.cx);
  RECT cn = a;
  DrawText(dc_, "&Open", -1, &cn, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  EXPECT_GT(cn.right, plain.cx);
}

TEST_F(GdiText, OpaqueTextOutFillsTheCell) {
  SetBkMode(dc_, OPAQUE);
  SetBkColor(dc_, RGB(0, 0, 255));
  SetTextColor(dc_, RGB(255, 255, 0));
  ASSERT_TRUE(TextOut(dc_, 5, 5, "Hz", 2));
  SIZE s{};
  GetTextExtentPoint32(dc_, "Hz", 2, &s);
  EXPECT_EQ(Px(5, 5), RGB(0, 0, 255));
  // In OPAQUE mode the whole cell turns non-white, gaps included, so the inked box must equal the
  // measured extent exactly.
  EXPECT_EQ(Inked(), QRect(5, 5, s.cx, s.cy));
  int yellow = 0;
  // Adds one for each pixel in the exact text colour, which shows that glyphs were drawn over the
  // blue and not just the background.
  for (int y = 5; y < 5 + s.cy; ++y)
    for (int x = 5; x < 5 + s.cx; ++x) yellow += Px(x, y) == RGB(255, 255, 0);
  EXPECT_GT(yellow, 5);
  // Right-aligned text ends at the reference point.
  img_.fill(0xFFFFFFFFu);
  SetTextAlign(dc_, TA_RIGHT | TA_TOP);
  TextOut(dc_, 100, 5, "Hz", 2);
  // The reference point is the exclusive right edge: a text 12 wide would cover x 88..99.
  EXPECT_EQ(Inked(), QRect(100 - s.cx, 5, s.cx, s.cy));
}

// DT_MODIFYSTRING writes the shortened text back into the caller's buffer;
// text that fits stays as it was.
TEST_F(GdiText, ModifyStringWritesTheEllipsisBack) {
  char title[80] = "A very long track title that cannot possibly fit";
  RECT r{10, 10, 90, 30};
  DrawText(dc_, title, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_NOPREFIX);
  const std::string shown = title;
  // Guards the substr below, whose start would wrap around for a string shorter than three
  // characters.
  ASSERT_GT(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  // What stands before the dots must be an unchanged beginning of the title. For "A very lo..."
  // the first 9 characters are compared. The literal has 23, so a longer kept part would fail too.
  EXPECT_EQ(shown.compare(0, shown.size() - 3, "A very long track title", 0, shown.size() - 3), 0);
  SIZE s{};
  GetTextExtentPoint32(dc_, title, static_cast<int>(shown.size()), &s);
  // 80 is the width of r, from 10 to 90.
  EXPECT_LE(s.cx, 80);
  char fits[16] = "Short";
  DrawText(dc_, fits, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
  EXPECT_STREQ(fits, "Short");
  // Without DT_MODIFYSTRING the text is shortened for drawing only and the buffer stays whole.
  char untouched[80] = "A very long track title that cannot possibly fit";
  DrawText(dc_, untouched, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_STREQ(untouched, "A very long track title that cannot possibly fit");
}

TEST_F(GdiText, EscapementTurnsTheText) {
  LOGFONT lf;
  lf.lfHeight = -11;
  // Tenths of a degree, counter-clockwise, so 900 is a quarter turn.
  lf.lfEscapement = 900;  // upwards
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT up = CreateFontIndirect(&lf);
  SelectObject(dc_, up);
  ASSERT_TRUE(TextOut(dc_, 20, 55, "Level", 5));
  // Back to the level font, so that s.cx below is the length of the run measured across. It can be
  // compared with the turned run because Arial and the fixture's face measure alike.
  SelectObject(dc_, font_);
  SIZE s{};
  GetTextExtentPoint32(dc_, "Level", 5, &s);
  const QRect ink = Inked();
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GT(ink.height(), ink.width()) << "the run goes up, not across";
  EXPECT_LE(ink.bottom(), 55);
  // The run starts at y 55 and climbs by its length, with one pixel of tolerance.
  EXPECT_GE(ink.top(), 55 - s.cx - 1);
  DeleteObject(up);
}

// Fonts are mapped once per request: a request that differs from an earlier
// one in any member the mapping reads still draws differently, and the
// first request drawn again draws as it did.
TEST_F(GdiText, EachFontRequestDrawsItsOwnWayAfterOthersWereMade) {
  // Makes and deletes a new font on every call, so a repeated request arrives with a new font and
  // must be recognised by its members. The copy keeps the result, since the next call wipes img_.
  auto draw = [&](const LOGFONT& lf) {
    img_.fill(0xFFFFFFFFu);
    HFONT f = CreateFontIndirect(&lf);
    HGDIOBJ prev = SelectObject(dc_, f);
    TextOut(dc_, 2, 2, "Hm_g", 4);
    SelectObject(dc_, prev);
    DeleteObject(f);
    return img_.copy();
  };
  LOGFONT base;
  base.lfHeight = -11;
  std::strncpy(base.lfFaceName, "Arial", LF_FACESIZE - 1);
  const QImage first = draw(base);
  struct Variant {
    const char* what;
    void (*change)(LOGFONT*);
  };
  // All but the last entry change a single member, so a different picture can be traced to it. For
  // "cell height" only the sign differs from the base's -11: 11 asks for the height of the cell
  // instead of the character.
  const Variant variants[] = {
      {"height", [](LOGFONT* lf) { lf->lfHeight = -14; }},
      {"cell height", [](LOGFONT* lf) { lf->lfHeight = 11; }},
      {"width", [](LOGFONT* lf) { lf->lfWidth = 9; }},
      {"weight", [](LOGFONT* lf) { lf->lfWeight = FW_BOLD; }},
      {"italic", [](LOGFONT* lf) { lf->lfItalic = 1; }},
      {"underline", [](LOGFONT* lf) { lf->lfUnderline = 1; }},
      {"strike-out", [](LOGFONT* lf) { lf->lfStrikeOut = 1; }},
      {"face", [](LOGFONT* lf) { std::strncpy(lf->lfFaceName, "Courier New", LF_FACESIZE - 1); }},
      {"family of an unnamed face", [](LOGFONT* lf) {
         std::memset(lf->lfFaceName, 0, LF_FACESIZE);
         lf->lfPitchAndFamily = FF_MODERN;
       }},
  };
  for (const Variant& v : variants) {
    LOGFONT lf = base;
    v.change(&lf);
    if (std::strcmp(v.what, "family of an unnamed face") == 0) {
      // Compared with the same unnamed face of the default family.
      LOGFONT plain = lf;
      // Clearing the name may already change the picture against first. With the name empty on
      // both sides, only the family is left to make a difference.
      plain.lfPitchAndFamily = DEFAULT_PITCH;
      EXPECT_NE(draw(lf), draw(plain)) << v.what;
    } else {
      EXPECT_NE(draw(lf), first) << v.what;
    }
    EXPECT_EQ(draw(base), first) << "after " << v.what;
  }
}

// Measured widths are kept per font and text: measuring a text in one font
// never answers for another, in whatever order they are measured, and the
// layout of DrawText measures as GetTextExtentPoint32 does.
TEST_F(GdiText, EachFontMeasuresItsOwnWidthWhateverWasMeasuredBefore) {
  struct Variant {
    const char* face;
    int height, weight;
  } variants[] = {{"Arial", -11, FW_NORMAL}, {"Arial", -11, FW_BOLD}, {"Arial", -15, FW_NORMAL},
                  {"Courier New", -11, FW_NORMAL}};
  const char* texts[] = {"Edit -> Copy", "Ctrl+Shift+W", "m"};
  const auto Measure = [&](const Variant& v, const char* text, int extra) {
    HFONT f = MakeFont(v.face, v.height, v.weight);
    HGDIOBJ prev = SelectObject(dc_, f);
    // The extra spacing belongs to the DC, not to the font, so it is set back to 0 below before
    // the next measurement.
    SetTextCharacterExtra(dc_, extra);
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32(dc_, text, static_cast<int>(std::strlen(text)), &size));
    RECT calc{0, 0, 0, 0};
    DrawText(dc_, text, -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(calc.right, size.cx) << v.face << " " << v.height << " " << text;
    SetTextCharacterExtra(dc_, 0);
    SelectObject(dc_, prev);
    DeleteObject(f);
    return static_cast<int>(size.cx);
  };
  // Indexed by font, text and spacing, where e stands for 0 or 2 extra pixels.
  int first[4][3][2];
  for (int v = 0; v < 4; ++v)
    for (int t = 0; t < 3; ++t)
      for (int e = 0; e < 2; ++e) first[v][t][e] = Measure(variants[v], texts[t], e * 2);
  // Runs through the same combinations backwards, so each is measured again after a different
  // history.
  for (int v = 3; v >= 0; --v)
    for (int t = 2; t >= 0; --t)
      for (int e = 1; e >= 0; --e) {
        EXPECT_EQ(Measure(variants[v], texts[t], e * 2), first[v][t][e]) << v << " " << texts[t];
        if (e == 1) {
          // The spacing follows every character, the last one included: "m" grows by 2, "Edit ->
          // Copy" with its 12 characters by 24.
          EXPECT_EQ(first[v][t][1], first[v][t][0] + 2 * static_cast<int>(std::strlen(texts[t])));
        }
      }
  // The widths of the first text must differ between the first font and the others, or a mixed-up
  // answer would go unnoticed above.
  for (int v = 1; v < 4; ++v) EXPECT_NE(first[v][0][0], first[0][0][0]) << variants[v].face << " " << variants[v].height;
}

}  // namespace
