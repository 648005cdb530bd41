// Skin pictures: the list finds each file once along its folders, the
// bitmap reader takes the Windows, core and run-length forms and refuses
// headers that claim more than the file holds, and drawing follows the
// global scale, transparency and the 24-bit rescaler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_pictures.h"
#include "io/tests/sctrl_test_util.h"

namespace rx {
namespace {

using namespace sctrltest;

// Fixture for the picture tests. SetUp makes a fresh folder and a list that searches it, each test
// writes bitmap bytes there and fetches them by name, and TearDown frees the list before the
// folder goes. The tests free no picture themselves: the pointers they hold belong to the list.
class SctrlPicturesTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    folder_ = MakeTempFolder("sctrl-pictures");
    ASSERT_FALSE(folder_.empty());
    SctrlInitPictureList(&list_, folder_.string().c_str());
    SctrlLibraryFlags() |= SCTRL_FLAG_REPORT_MISSING;
  }
  void TearDown() override {
    SctrlFreePictureList(&list_);
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(folder_, ec);
    WindowTest::TearDown();
  }
  // Writes the file and then looks it up under the same name with id 0. A name already in the list
  // gives back its existing record, so a test that loads several files needs a new name for each;
  // new bytes under an old name are not read this way.
  SctrlPicture* Load(const std::string& name, const std::string& bytes) {
    WriteFile(folder_ / name, bytes);
    return SctrlFindPicture(&list_, name.c_str(), 0);
  }
  std::filesystem::path folder_;
  SctrlPictureList list_;
  MessageCapture messages_;
};

TEST_F(SctrlPicturesTest, EachNameIsLoadedOnceInAnyLetterCase) {
  SctrlPicture* p = Load("Knob.bmp", SolidBmp24(4, 3, 0x102030));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pic_kind, SCTRL_PIC_DIB);
  EXPECT_EQ(PictureWidth(p), 4);
  EXPECT_EQ(PictureHeight(p), 3);
  // The file was written as Knob.bmp. The same pointer and an unchanged count show that the other
  // spelling found the first record instead of making a second one.
  EXPECT_EQ(SctrlFindPicture(&list_, "KNOB.BMP", 0), p);
  EXPECT_EQ(list_.pl_count, 1);
  // A name with no file gives null and takes no place in the list. That differs from a file which
  // exists but cannot be read, which gets an empty record.
  EXPECT_EQ(SctrlFindPicture(&list_, "absent.bmp", 0), nullptr);
  EXPECT_EQ(list_.pl_count, 1);
}

TEST_F(SctrlPicturesTest, TheFoldersOfThePathAreSearchedInTurnAndTheFirstMissIsReportedOnce) {
  const std::filesystem::path second = folder_ / "second";
  std::filesystem::create_directory(second);
  WriteFile(second / "only.bmp", SolidBmp24(2, 2, 0xFF0000));
  SctrlPictureList list;
  // Two folders joined by a semicolon: the first does not exist and must be passed over, and the
  // second ends in a backslash, which must not spoil the joined file name.
  SctrlInitPictureList(&list, ((folder_ / "none").string() + ";" + second.string() + "\\").c_str());
  SctrlPicture* found = SctrlFindPicture(&list, "only.bmp", 7);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->pic_id, 7);
  EXPECT_EQ(SctrlFindPictureById(&list, 7), found);

  SctrlWindow window;
  SctrlInitControl(&window, SCTRL_MIXER_WINDOW, 0, 0, 100, 100);
  // Controls reach the picture list through their window, so both links, window to list and fader
  // to window, have to be set before SctrlLoadPicture.
  window.sw_pictures = &list;
  SctrlSlider fader;
  SctrlInitControl(&fader, SCTRL_FADER, 0, 0, 10, 10);
  fader.sc_window = &window;
  SctrlLoadPicture(&fader, 0, "missing1.bmp");
  SctrlLoadPicture(&fader, 1, "missing2.bmp");
  SctrlLoadPicture(&fader, 2, "only.bmp");
  EXPECT_EQ(fader.sc_picture[0], nullptr);
  EXPECT_EQ(fader.sc_picture[2], found);
  EXPECT_EQ(MessageCapture::Texts(), std::vector<std::string>{"E:Could not open missing1.bmp!"});
  // Names that would leave the skin's folders are never opened.
  WriteFile(folder_ / "outside.bmp", SolidBmp24(2, 2, 0xFF0000));
  // The first name points at a file that does exist, one level above the searched folder, so null
  // here means the name was refused and not that nothing was found.
  for (const char* name : {"../outside.bmp", "..\\outside.bmp", "/etc/passwd", "x/../../outside.bmp"})
    EXPECT_EQ(SctrlFindPicture(&list, name, 0), nullptr) << name;
  // This list is local to the test, so TearDown does not reach it.
  SctrlFreePictureList(&list);
}

TEST_F(SctrlPicturesTest, CoreAndRunLengthBitmapsDecodeLikeTheirPlainForms) {
  // Two colours, 2 x 2, bottom row (index 0, 1), top row (1, 0).
  std::string core = "BM";
  // File size: 14 bytes of file header, 12 of core header, 6 for two three-byte colours and 8 for
  // two rows of 4 bytes, 40 in all. The offset of the pixels, written two fields on, is the same
  // sum without the rows, 32.
  Put32(&core, 14 + 12 + 6 + 8);
  Put32(&core, 0);
  Put32(&core, 14 + 12 + 6);
  // A header size of 12 marks the core form, whose width, height, planes and depth are 16 bits
  // each.
  Put32(&core, 12);
  Put16(&core, 2);
  Put16(&core, 2);
  Put16(&core, 1);
  Put16(&core, 1);
  // Built from a character list because the data holds zero bytes, at which a C string would end.
  core += std::string{'\x00', '\x00', '\xFF', '\xFF', '\x00', '\x00'};  // red, blue (b, g, r)
  // One bit per pixel, the top bit leftmost, each row padded to 4 bytes. 0x40 is 01 and gives red,
  // blue for the bottom row; 0x80 is 10 and gives blue, red for the top row.
  core += std::string{'\x40', 0, 0, 0, '\x80', 0, 0, 0};
  SctrlPicture* p = Load("core.bmp", core);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->pic_kind, SCTRL_PIC_DIB);
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(SctrlDecodePicture(p, &pixels));
  // Decoded pixels run from the top row down as 0xRRGGBB, although the file stores the bottom row
  // first.
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF}));

  // Run-length 8 bits: bottom row red red, top row blue blue.
  const std::string table = Entry(0xFF0000) + Entry(0x0000FF);
  // Pairs of count and colour index: two of index 0, then 0 0 ends the row, two of index 1, then 0
  // 1 ends the bitmap.
  const std::string rle{'\x02', '\x00', '\x00', '\x00', '\x02', '\x01', '\x00', '\x01'};
  SctrlPicture* r = Load("rle.bmp", Bmp(2, 2, 8, BI_RLE8, table, rle, 2));
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->pic_kind, SCTRL_PIC_DIB);
  ASSERT_TRUE(SctrlDecodePicture(r, &pixels));
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000}));

  // Runs as long as the form allows, each row its own pair and end mark:
  // the densest honest stream still loads.
  const std::string dense{'\xFF', '\x00', '\x00', '\x00', '\xFF', '\x01', '\x00', '\x01'};
  // Eight bytes paint 2 x 255 = 510 pixels here, so a check of the claimed size against the length
  // of the data must allow at least this ratio.
  SctrlPicture* d = Load("dense.bmp", Bmp(255, 2, 8, BI_RLE8, table, dense, 2));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->pic_kind, SCTRL_PIC_DIB);
  ASSERT_TRUE(SctrlDecodePicture(d, &pixels));
  EXPECT_EQ(pixels[0], 0x0000FFu);
  // Index 509 is the last of the 510 pixels, the right end of the bottom row, which the first run
  // painted in colour 0, red.
  EXPECT_EQ(pixels[509], 0xFF0000u);

  Canvas canvas(8, 8);
  SctrlDrawPicture(r, canvas.dc(), 1, 1, nullptr, 0);
  EXPECT_EQ(canvas.At(1, 1), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(2, 2), RGB(255, 0, 0));
  Canvas scaled(8, 8);
  // The draw scale is global, so it is put back to 1.0 straight after the draw; otherwise later
  // draws, in other tests too, would be scaled.
  SctrlSetDrawScale(0.5, 0.5);
  SctrlDrawPicture(r, scaled.dc(), 2, 2, nullptr, 0);
  SctrlSetDrawScale(1.0, 1.0);
  // The square takes in both (2, 2) and its half (1, 1), so a draw at either place would show up
  // against the canvas's starting colour.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(scaled.At(x, y), RGB(1, 2, 3)) << "the rescaler takes no run-length data";
}

TEST_F(SctrlPicturesTest, HeadersClaimingMoreThanTheFileHoldsGiveEmptyPictures) {
  const std::string plain = SolidBmp24(4, 4, 0x336699);
  // Overwrites one 32-bit little-endian field of a good file, so that each such case is wrong in
  // one place. Offsets count from the start of the file: 10 is the offset of the pixels, 14 the
  // header size, 18 the width, 22 the height and 34 the image size. A height of 40, for example,
  // needs 40 rows of 12 bytes, 480, where the file has 48.
  auto withField = [&](size_t offset, uint32_t value) {
    std::string s = plain;
    for (int i = 0; i < 4; ++i) s[offset + size_t(i)] = char((value >> (8 * i)) & 0xFF);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // Bad headers and bad runs give different messages. In the run that leaves its rows, 0 2 1 9
  // moves one pixel right and nine rows up in a picture two rows high. The last two cases are well
  // formed but paint far too little: the 4-bit one covers 16 pixels of 12 million.
  const Case cases[] = {
      {"width", withField(18, 100000), " is not a Legitimate DIB File!"},
      {"height", withField(22, 0x7FFFFFFF), " is not a Legitimate DIB File!"},
      {"rows beyond the data", withField(22, 40), " is not a Legitimate DIB File!"},
      {"colour count", Bmp(2, 2, 8, 0, Entry(0), std::string(8, '\0'), 1000), " is not a Legitimate DIB File!"},
      {"image size", withField(34, 1u << 20), " is not a Legitimate DIB File!"},
      {"bits offset", withField(10, 1u << 20), " is not a Legitimate DIB File!"},
      {"header size", withField(14, 64), " is not a Legitimate DIB File!"},
      {"depth", Bmp(2, 2, 7, 0, "", std::string(8, '\0')), " is not a Legitimate DIB File!"},
      {"run past its rows", Bmp(2, 2, 8, BI_RLE8, Entry(0), std::string{'\x00', '\x02', '\x01', '\x09', '\x02', '\x00'}, 1),
       "Could not load RLE!"},
      {"empty file", "", " is not a Legitimate DIB File!"},
      // Two bytes that end the bitmap at once, under a header of the largest
      // side: loading it once took 1.3 GB and a second.
      {"run-length 8 promising more than its runs paint",
       Bmp(16384, 16384, 8, BI_RLE8, Entry(0), std::string{'\x00', '\x01'}, 1), "Could not load RLE!"},
      {"run-length 4 promising more than its runs paint",
       Bmp(4000, 3000, 4, BI_RLE4, Entry(0), std::string{'\x10', '\x00', '\x00', '\x01'}, 1), "Could not load RLE!"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The captured texts pile up from one case to the next, and the check below wants exactly one.
    MessageCapture::Texts().clear();
    // A new name for each case, since a repeated one would return the record of an earlier case.
    const std::string name = "bad" + std::to_string(n++) + ".bmp";
    SctrlPicture* p = Load(name, c.bytes);
    ASSERT_NE(p, nullptr) << c.what;
    EXPECT_EQ(p->pic_kind, SCTRL_PIC_EMPTY) << c.what;
    EXPECT_TRUE(p->pic_dib.empty()) << c.what;
    ASSERT_EQ(MessageCapture::Texts().size(), 1u) << c.what;
    EXPECT_NE(MessageCapture::Texts()[0].find(c.message), std::string::npos) << c.what << ": " << MessageCapture::Texts()[0];
    Canvas canvas(4, 4);
    // An empty picture must be harmless to draw: the canvas keeps its starting colour.
    SctrlDrawPicture(p, canvas.dc(), 0, 0, nullptr, 0);
    EXPECT_EQ(canvas.At(0, 0), RGB(1, 2, 3)) << c.what;
  }
}

TEST_F(SctrlPicturesTest, TransparencyAppliesAtFullScaleToTwentyFourBitPicturesOnly) {
  // Magenta (the key) left, green right; 2 x 2.
  SctrlPicture* p = Load("keyed.bmp", Bmp24(2, 2, {0xFF00FF, 0x00FF00, 0xFF00FF, 0x00FF00}));
  ASSERT_NE(p, nullptr);
  // The value passed is not an RGB colour, yet magenta becomes the key of this picture; the 8-bit
  // case further down passes a real colour instead.
  SctrlSetPictureTransparent(p, 0xFFFFFFFFu);
  EXPECT_EQ(p->pic_kind, SCTRL_PIC_KEYED);
  Canvas full(6, 6);
  // At (2, 3) the picture covers columns 2 and 3 and rows 3 and 4, so rows 2 and 5 of the green
  // column must stay untouched.
  SctrlDrawPicture(p, full.dc(), 2, 3, nullptr, 0);
  EXPECT_EQ(full.At(2, 3), RGB(1, 2, 3)) << "the key colour is left out";
  EXPECT_EQ(full.At(3, 3), RGB(0, 255, 0));
  EXPECT_EQ(full.At(3, 4), RGB(0, 255, 0));
  EXPECT_EQ(full.At(3, 5), RGB(1, 2, 3)) << "exactly the rows y .. y + height - 1";
  EXPECT_EQ(full.At(3, 2), RGB(1, 2, 3));

  Load("big.bmp", Bmp24(4, 4, std::vector<uint32_t>(16, 0xFF00FF)));
  SctrlPicture* big = SctrlFindPicture(&list_, "big.bmp", 0);
  SctrlSetPictureTransparent(big, 0xFFFFFFFFu);
  Canvas half(6, 6);
  SctrlSetDrawScale(0.5, 0.5);
  // Four pixels at 0.5 give two, so (1, 1) is the last pixel drawn and (2, 2) lies outside. Were
  // the key still applied, the all-magenta picture would leave nothing at all.
  SctrlDrawPicture(big, half.dc(), 0, 0, nullptr, 0);
  SctrlSetDrawScale(1.0, 1.0);
  EXPECT_EQ(half.At(0, 0), RGB(255, 0, 255)) << "below full scale the picture is opaque";
  EXPECT_EQ(half.At(1, 1), RGB(255, 0, 255));
  EXPECT_EQ(half.At(2, 2), RGB(1, 2, 3));

  // Every pixel is green and the key is black, so no pixel matches the key. The untouched canvas
  // therefore shows that the whole draw is dropped, not that pixels were keyed out.
  SctrlPicture* eight = Load("eight.bmp", Bmp(2, 2, 8, 0, Entry(0x00FF00), std::string(8, '\0'), 1));
  SctrlSetPictureTransparent(eight, RGB(0, 0, 0));
  Canvas none(4, 4);
  SctrlDrawPicture(eight, none.dc(), 0, 0, nullptr, 0);
  EXPECT_EQ(none.At(0, 0), RGB(1, 2, 3)) << "no keyed drawing of 8-bit pictures";
}

TEST_F(SctrlPicturesTest, PartsAreCutToThePictureAndTileAlongARow) {
  SctrlPicture* p = Load("strip.bmp", Bmp24(4, 1, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
  Canvas canvas(12, 2);
  // The right and bottom edges are exclusive, so this takes columns 1 and 2.
  const RECT part{1, 0, 3, 1};  // green, blue
  SctrlDrawPicture(p, canvas.dc(), 0, 0, &part, 0);
  EXPECT_EQ(canvas.At(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(1, 0), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(2, 0), RGB(1, 2, 3));
  // Tiles from x = 3 up to but not including 8 on row 1. Five columns hold two whole copies of the
  // two-pixel part and the green half of a third.
  SctrlTilePictureX(p, canvas.dc(), 3, 8, 1, &part);
  const COLORREF expected[] = {RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 255, 0)};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(canvas.At(3 + i, 1), expected[i]) << i;
  EXPECT_EQ(canvas.At(8, 1), RGB(1, 2, 3)) << "the last copy is cut to fit";
  // A part starting left of the picture is refused whole; its valid columns are not drawn either.
  const RECT negative{-1, 0, 2, 1};
  Canvas untouched(4, 2);
  SctrlDrawPicture(p, untouched.dc(), 0, 0, &negative, 0);
  EXPECT_EQ(untouched.At(0, 0), RGB(1, 2, 3));
}

// A part drawn below full size is rescaled once and then kept: each part
// and size keeps its own pixels however many are drawn, and a picture
// read again from its file draws what the file now holds.
TEST_F(SctrlPicturesTest, ScaledPartsDrawTheirOwnPixelsAndFollowAReloadedFile) {
  // Twelve columns of four pixels, each its own colour, four rows.
  auto sheet = [](uint32_t base) {
    // All four pixels of a column share one colour, so blending inside a part cannot alter it.
    // Column 11 adds 0xB0, which still fits the blue byte, so the twelve colours stay distinct.
    std::vector<uint32_t> px(48 * 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 48; ++x) px[size_t(y * 48 + x)] = base + uint32_t(x / 4) * 0x10;
    return Bmp24(48, 4, px);
  };
  SctrlPicture* p = Load("sheet.bmp", sheet(0x204000));
  ASSERT_NE(p, nullptr);
  SctrlSetDrawScale(0.5, 0.5);
  // More parts than are kept, then the first ones again, each at two sizes.
  for (const int pass : {0, 1})
    for (const int column : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1})
      for (const double scale : {0.5, 0.75}) {
        SctrlSetDrawScale(scale, scale);
        // A fresh canvas for each draw, so that pixels of an earlier part cannot satisfy the
        // checks.
        Canvas canvas(8, 8);
        const RECT part{column * 4, 0, column * 4 + 4, 4};
        SctrlDrawPicturePart(p, canvas.dc(), 0, 0, &part, 0);
        const uint32_t rgb = 0x204000 + uint32_t(column) * 0x10;
        EXPECT_EQ(canvas.At(0, 0), RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF))
            << "column " << column << " at " << scale << ", pass " << pass;
        // Four pixels become 2 at scale 0.5 and 3 at 0.75, so this is the first column past the
        // part.
        EXPECT_EQ(canvas.At(int(4 * scale), 0), RGB(1, 2, 3)) << "the rescaled width";
      }
  WriteFile(folder_ / "sheet.bmp", sheet(0x800000));
  // Reloads into the same record, because a lookup by name would return it without reading the
  // file. The scale is still 0.75 from the loop, so the draw below asks for a part and size
  // already drawn, and rescaled pixels kept from the old file would show as 0x204000.
  ASSERT_EQ(SctrlLoadPictureFile(p, (folder_ / "sheet.bmp").string().c_str()), SCTRL_PIC_DIB);
  Canvas canvas(8, 8);
  const RECT part{0, 0, 4, 4};
  SctrlDrawPicturePart(p, canvas.dc(), 0, 0, &part, 0);
  SctrlSetDrawScale(1.0, 1.0);
  EXPECT_EQ(canvas.At(0, 0), RGB(0x80, 0, 0)) << "the file's new pixels";
}

TEST(SctrlScaleDib24, InterpolatesBetweenNeighboursAndRefusesWhatItCannotScale) {
  BITMAPINFOHEADER source{};
  // Two pixels take 6 bytes, rounded up to a row of 8.
  std::vector<uint8_t> bits = AllocDib24(&source, 2, 1);
  ASSERT_EQ(bits.size(), 8u);
  bits[3] = bits[4] = bits[5] = 255;  // black, white
  BITMAPINFOHEADER target{};
  std::vector<uint8_t> out = AllocDib24(&target, 4, 1);
  // The step is 2 / 4 = 0.5 source pixels, so the targets sample positions 0, 0.5, 1 and 1.5. The
  // second is 255 / 2 cut to 127; the last has no right neighbour and blends the white pixel with
  // itself.
  EXPECT_EQ(ScaleDib24(&source, bits.data(), &target, out.data(), 0, 0, 4, 1, 0), 1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[3], 127);
  EXPECT_EQ(out[6], 255);
  EXPECT_EQ(out[9], 255);

  // A result of 0 means refused. The 8-bit source below gives 1 although nothing is written, so 1
  // alone does not prove that pixels were made.
  EXPECT_EQ(ScaleDib24(&source, bits.data(), &target, out.data(), 0, 0, 0, 1, 0), 0) << "empty rectangle";
  BITMAPINFOHEADER rle = source;
  rle.biCompression = BI_RLE8;
  EXPECT_EQ(ScaleDib24(&rle, bits.data(), &target, out.data(), 0, 0, 4, 1, 0), 0);
  BITMAPINFOHEADER odd = source;
  odd.biSize = 12;
  EXPECT_EQ(ScaleDib24(&odd, bits.data(), &target, out.data(), 0, 0, 4, 1, 0), 0);
  BITMAPINFOHEADER eight = source;
  eight.biBitCount = 8;
  std::vector<uint8_t> before = out;
  EXPECT_EQ(ScaleDib24(&eight, bits.data(), &target, out.data(), 0, 0, 4, 1, 0), 1);
  EXPECT_EQ(out, before) << "another depth: no work";
  EXPECT_TRUE(AllocDib24(&target, 0, 5).empty());

  // Doubling rows: the copied row between two computed ones is their average.
  BITMAPINFOHEADER column{};
  std::vector<uint8_t> two = AllocDib24(&column, 1, 2);  // bottom 0, top 200
  // Each one-pixel row is padded to 4 bytes, so the second stored row, the top one, starts at byte
  // 4.
  two[4] = two[5] = two[6] = 200;
  BITMAPINFOHEADER tall{};
  std::vector<uint8_t> four = AllocDib24(&tall, 1, 4);
  // By the reference's steps below, the rows come out as 0, 100, 200, 200: row 1 starts as a copy
  // of row 0 and becomes (0 + 200) / 2 once row 2 is known, while row 3 stays a copy, as no
  // computed row follows it.
  ASSERT_EQ(ScaleDib24(&column, two.data(), &tall, four.data(), 0, 0, 1, 4, 0), 1);
  const int rows[4] = {four[0], four[4], four[8], four[12]};
  EXPECT_EQ(rows[0], 0);
  EXPECT_GT(rows[1], 0);
  EXPECT_LT(rows[1], 200);
  EXPECT_EQ(rows[3], 200);
}

// The rescaler as the format of its steps defines it, one pixel and one
// channel at a time in 16.16 fixed point: the fast rescaler must give
// these bytes exactly.
void ReferenceScale(const BITMAPINFOHEADER& sh, const uint8_t* sbits, const BITMAPINFOHEADER& th, uint8_t* tbits,
                    int x, int y, int width, int height, int sourceStride) {
  const int srcW = sh.biWidth, srcH = sh.biHeight, dstW = th.biWidth, dstH = th.biHeight;
  // A stride of 0 means rows packed to the next multiple of 4 bytes: 7 pixels take 21 bytes and a
  // stride of 24.
  const size_t sStride = sourceStride ? size_t(sourceStride) : size_t((srcW * 24 + 31) / 32 * 4);
  const size_t tStride = size_t((dstW * 24 + 31) / 32 * 4);
  x = std::max(x, 0);
  // y counts from the top but rows are stored from the bottom. In a target 30 rows high, y = 4 and
  // a height of 11 start at stored row 15.
  const int row0 = std::max(0, dstH - y - height);
  const int cols = std::min(width, dstW - x), rows = std::min(height, dstH - row0);
  if (cols <= 0 || rows <= 0) return;
  // The steps come from the requested size, not the clipped one, so cutting the rectangle at the
  // target's edge does not change the scale. Halving gives 131072, which is 2.0.
  const uint32_t hstep = uint32_t(uint64_t(srcW) * 65536 / uint64_t(width));
  const uint32_t vstep = uint32_t(uint64_t(srcH) * 65536 / uint64_t(height));
  auto target = [&](int r) { return tbits + tStride * size_t(row0 + r) + size_t(x) * 3; };
  if (hstep == 65536 && vstep == 65536) {
    for (int r = 0; r < rows && r < srcH; ++r) std::memcpy(target(r), sbits + sStride * size_t(r), size_t(std::min(cols, srcW)) * 3);
    return;
  }
  uint32_t acc = 0;
  int srcRow = 0;
  bool lastCopied = false;
  for (int r = 0; r < rows; ++r) {
    // A new source row is taken when the accumulator has passed a whole row; until then the target
    // repeats the row below it. The first row has nothing to repeat and is computed.
    if (r == 0 || acc > 0xffff) {
      srcRow = std::min(srcRow + int(acc >> 16), srcH - 1);
      acc &= 0xffff;
      const uint8_t* a = sbits + sStride * size_t(srcRow);
      // The row above is held at the last one, so the top source row blends with itself and
      // nothing past the data is read. The columns are held the same way.
      const uint8_t* b = sbits + sStride * size_t(std::min(srcRow + 1, srcH - 1));
      uint8_t* out = target(r);
      uint32_t hx = 0;
      for (int c = 0; c < cols; ++c, hx += hstep) {
        const int s1 = std::min(int(hx >> 16), srcW - 1) * 3, s2 = std::min(int(hx >> 16) + 1, srcW - 1) * 3;
        const uint32_t hf = hx & 0xffff, hg = 65536 - hf, vf = acc, vg = 65536 - vf;
        for (int k = 0; k < 3; ++k) {
          // The two weights add up to 65536, so a sum is at most 255 x 65536 and fits 32 bits.
          const uint32_t top = (a[s1 + k] * hg + a[s2 + k] * hf) >> 16;
          const uint32_t bottom = (b[s1 + k] * hg + b[s2 + k] * hf) >> 16;
          out[c * 3 + k] = uint8_t((top * vg + bottom * vf) >> 16);
        }
      }
      // Smooths the copy just before this row, and just that one. Going from 10 rows to 23, rows 1
      // and 2 both copy row 0, and only row 2 is averaged with row 3.
      if (lastCopied)
        for (int c = 0; c < cols * 3; ++c) target(r - 1)[c] = uint8_t((target(r - 1)[c] + out[c]) / 2);
      lastCopied = false;
    } else {
      std::memcpy(target(r), target(r - 1), size_t(cols) * 3);
      lastCopied = true;
    }
    // The fraction left here is the vertical weight of the next computed row.
    acc += vstep;
  }
}

TEST(SctrlScaleDib24, GivesTheBytesOfTheStepByStepRescaleAtEverySize) {
  struct Case {
    int srcW, srcH, dstW, dstH, x, y, width, height;
    bool padded;  // rows of the source further apart than their pixels
  };
  const Case cases[] = {
      {64, 36, 32, 18, 0, 0, 32, 18, false},   // half: whole columns, no row blending
      {64, 36, 96, 54, 0, 0, 96, 54, false},   // one and a half: copied rows and their averages
      {7, 5, 3, 2, 0, 0, 3, 2, false},         // odd steps down
      {3, 2, 7, 5, 0, 0, 7, 5, true},          // odd steps up, past the last column and row
      {16, 40, 8, 20, 0, 0, 8, 20, true},      // a fader body at zoom 0.5
      {16, 24, 5, 7, 0, 0, 5, 7, false},       // a thumb at an uneven zoom
      {1, 9, 1, 4, 0, 0, 1, 4, false},         // one column
      {9, 1, 4, 1, 0, 0, 4, 1, false},         // one row
      {20, 10, 20, 23, 0, 0, 20, 23, false},   // rows only
      {20, 10, 31, 10, 0, 0, 31, 10, false},   // columns only
      {20, 10, 20, 10, 0, 0, 20, 10, true},    // same size: rows copied
      {30, 20, 40, 30, 5, 4, 17, 11, false},   // into a rectangle inside the target
      {30, 20, 12, 9, 6, 3, 10, 8, true},      // a rectangle reaching past the target's edge
      {45, 7, 67, 11, 0, 0, 67, 11, true},     // a long odd row enlarged: pixel pairs, a last pixel alone
  };
  uint32_t seed = 12345;
  auto next = [&] {
    // Takes bits 16 to 23, since the low bits of such a generator repeat quickly. The fixed seed
    // makes a failure repeatable.
    seed = seed * 1103515245u + 12345u;
    return uint8_t(seed >> 16);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.srcW << "x" << c.srcH << " -> " << c.width << "x" << c.height << " at "
                                    << c.x << "," << c.y);
    BITMAPINFOHEADER sh{};
    std::vector<uint8_t> tight = AllocDib24(&sh, c.srcW, c.srcH);
    const int tightStride = int(tight.size()) / c.srcH;
    // Eight spare bytes per row, filled with noise like the pixels, so a rescaler that ignored the
    // given stride would produce different bytes.
    const int stride = c.padded ? tightStride + 8 : 0;
    std::vector<uint8_t> source(size_t(stride ? stride : tightStride) * size_t(c.srcH));
    for (uint8_t& b : source) b = next();
    BITMAPINFOHEADER th{};
    std::vector<uint8_t> fast = AllocDib24(&th, c.dstW, c.dstH);
    // The target starts as noise and the expected buffer as its copy, so the comparison also
    // catches writes outside the rectangle or into the row padding.
    for (uint8_t& b : fast) b = next();
    std::vector<uint8_t> expected = fast;
    ReferenceScale(sh, source.data(), th, expected.data(), c.x, c.y, c.width, c.height, stride);
    ASSERT_EQ(ScaleDib24(&sh, source.data(), &th, fast.data(), c.x, c.y, c.width, c.height, stride), 1);
    EXPECT_EQ(fast, expected);
  }
}

}  // namespace
}  // namespace rx
