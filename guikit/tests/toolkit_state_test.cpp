/*
 * Covers the toolkit's shared helpers: text parsers, INI readers with defaults, library settings,
 * loading of libraries by name, free control ids and window alignment. The identification class is
 * tested on a section held in memory, with typed values, fallback sections and fonts. The
 * utilities object and the dialog font keep their settings between calls, so tests that change
 * them first set a known state or put the settings back. The final test reads the style file from
 * the source tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guikit/framework/control_identification.h"
#include "guikit/framework/dialog_font.h"
#include "guikit/framework/ini_reader.h"
#include "guikit/framework/library_loader.h"
#include "guikit/framework/text_parsers.h"
#include "guikit/framework/toolkit_state.h"
#include "guikit/framework/window_placement.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/base/folders.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/source_dir.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

TEST(TextParsers, TokensRectsColoursAndPoints) {
  std::string token;
  // Tokens are counted from 1, and the last one needs no separator after it. A number past the
  // last token fails.
  EXPECT_TRUE(GetNthToken("10;20;30", &token, ";", 3));
  EXPECT_EQ(token, "30");
  EXPECT_TRUE(GetNthToken("10;20;30", &token, ";", 2));
  EXPECT_EQ(token, "20");
  EXPECT_FALSE(GetNthToken("10;20;30", &token, ";", 4));
  EXPECT_FALSE(GetNthToken("10", &token, ";", 1));  // no separator, no tokens
  int n = 0;
  EXPECT_TRUE(GetNthTokenInt("1;-7", &n, ";", 2));
  EXPECT_EQ(n, -7);

  RECT r{9, 9, 9, 9};
  EXPECT_TRUE(ParseRect("10, 20,110 ,40", &r));
  // Packing two edges into one number checks both at once: left 10 and top 20 give 20010.
  EXPECT_EQ(r.left + r.top * 1000, 10 + 20 * 1000);
  EXPECT_EQ(r.right + r.bottom * 1000, 110 + 40 * 1000);
  // Parsing stops being useful at the "x", yet the call succeeds and the old edges are
  // overwritten: 5, 0, 0, 0.
  EXPECT_TRUE(ParseRect("5 x 7", &r));
  EXPECT_EQ(r.left + r.top + r.right + r.bottom, 5);  // the rest reads as 0
  EXPECT_FALSE(ParseRect(nullptr, &r));
  COLORREF c = 0;
  // A missing blue part reads as 0. Red is the lowest byte, so 255 and 128 give 0x0080FF.
  EXPECT_TRUE(ParseColor("255,128", &c));
  EXPECT_EQ(c, 0x0080FFu);
  EXPECT_TRUE(ParseColor("256, 1, 2", &c));
  EXPECT_EQ(c, 0x020100u);  // low 8 bits of each

  std::vector<QVRegionPoint> points;
  // Four numbers make a point, and the result is the number of points. Brackets are optional, as
  // the next calls show.
  EXPECT_EQ(ParsePointList("(0,0,0,0) (-5,3,5,0)", &points), 2);
  EXPECT_EQ(points[1].x, -5);
  EXPECT_EQ(points[1].y, 3);
  EXPECT_EQ(points[1].fromRight, 5);
  EXPECT_EQ(ParsePointList("1 2 3 4", &points), 1);
  EXPECT_EQ(ParsePointList("1 2 3 4 5 6", &points), 1);  // an incomplete group is dropped

  // "abcd" and "xyzw" are equally long; the first one wins.
  LongestToken(&token, "ab|abcd|xyzw|a", "|");
  EXPECT_EQ(token, "abcd");
  // Halves round away from zero. Adding 0.5 and rounding down would give -2 here.
  EXPECT_EQ(RoundToInt(-2.5), -3);
  EXPECT_EQ(RoundToInt(2.5), 3);
  EXPECT_EQ(RoundToInt(2.4), 2);
}

TEST(ToolkitState, IniValueReaders) {
  CQVGUIUtils& utils = QVGUIUtils();
  CQVIniFileReader reader;
  const std::string text =
      "[t]\nadd=0x10\nadd2=QVB_OPT_TEXTOFFSET\nremove=QVB_OPT_SUBCLASS\nrect=1,2,3,4\ncolour=1,2,3\n"
      "options=QVB_OPT_CREATE|QVB_OPT_INIT\nnum=12px\n";
  ASSERT_TRUE(reader.OpenText(text.c_str(), text.size()));
  // key absent, keyToAdd 0x10, keyToRemove 0x1 over 0x3.
  EXPECT_EQ(utils.ReadIniFlags(&reader, "t", "options.none", "add3", "remove", 0x3), 0x2);
  const std::string text2 = "[t]\nadd=QVB_OPT_PREGENERIC\nremove=QVB_OPT_SUBCLASS\n";
  CQVIniFileReader reader2;
  ASSERT_TRUE(reader2.OpenText(text2.c_str(), text2.size()));
  // No "options" key, so it starts from the default: 0x3 with 0x10 added is 0x13, and without 0x1
  // it is 0x12.
  EXPECT_EQ(utils.ReadIniFlags(&reader2, "t", "options", "add", "remove", 0x3), 0x12);
  // A key that is present replaces the default instead of joining it: 0x402 from the file plus
  // 0x80 from "add2", with the default's 0x1 gone.
  EXPECT_EQ(utils.ReadIniFlags(&reader, "t", "options", "add2", nullptr, 0x3), 0x402 | 0x80);
  EXPECT_EQ(utils.ReadIniFlags(nullptr, "t", "options", "add", "remove", 0x3), 0x3);
  RECT r{}, def{5, 5, 5, 5};
  EXPECT_TRUE(utils.ReadIniRect(&reader, "t", "rect", &r, &def));
  EXPECT_EQ(r.bottom, 4);
  // On a missing key the default rectangle is copied out, although the call reports failure.
  EXPECT_FALSE(utils.ReadIniRect(&reader, "t", "none", &r, &def));
  EXPECT_EQ(r.bottom, 5);
  EXPECT_EQ(utils.ReadIniColor(&reader, "t", "colour", 7), 0x030201u);
  EXPECT_EQ(utils.ReadIniColor(&reader, "t", "none", 7), 7u);
  // Reading stops at the first character that is no digit, so "12px" is 12 and not the default.
  EXPECT_EQ(utils.ReadIniInt(&reader, "t", "num", 3), 12);
  // The default 9 is for a missing key only; this key exists, so its unknown name yields 0.
  EXPECT_EQ(utils.ReadIniSymbolic(&reader, "t", "add", 9), 0);  // "0x10" is no name
  EXPECT_EQ(utils.ParseSymbolic("WS_CHILD | WS_VISIBLE", 1), 0x50000000);
}

TEST(ToolkitState, LibrarySettingsAndProgramFolder) {
  CQVGUIUtils& utils = QVGUIUtils();
  EXPECT_EQ(utils.ProgramDirectory(), platform::ProgramFolder() + "/");
  guikit_test::TempFolder dir;
  dir.Write("lib.ini", "[library]\nasianfont=Font A\nuseJoystick=1\n");
  // A known font is set first, so that the check after loading can show it was left alone.
  QVGUISetDialogFont("Tahoma", 8);
  ASSERT_TRUE(utils.LoadLibrarySettings((dir.Path("") ).c_str(), "lib.ini"));
  EXPECT_EQ(QVGUIGetDialogFont().face, "Tahoma");  // no "forcefont": "asianfont" unread
  EXPECT_TRUE(utils.GetUseJoystick());
  dir.Write("lib2.ini", "[library]\nforcefont=1\nasianfont=Font B\nasianfontsize=11\nuseJoystick=2\n");
  ASSERT_TRUE(utils.LoadLibrarySettings(dir.Path("").c_str(), "lib2.ini"));
  EXPECT_EQ(QVGUIGetDialogFont().face, "Font B");
  EXPECT_EQ(QVGUIGetDialogFont().pointSize, 11);
  EXPECT_TRUE(QVGUIDialogFontApplies());
  // The first file switched this on, so the second must actively clear it; a 2 does not count as
  // on.
  EXPECT_FALSE(utils.GetUseJoystick());  // only 1 switches it on
  EXPECT_FALSE(utils.LoadLibrarySettings(dir.Path("").c_str(), "missing.ini"));
  // The font and its mode outlive this test, so they are put back for those that follow.
  QVGUISetDialogFontMode(0);
  QVGUISetDialogFont("Tahoma", 8);

  // Blending comes from our drawing layer; switched off, callers use their loops.
  EXPECT_NE(utils.GetAlphaBlend(), nullptr);
  // Switched on again below, because the setting stays with the shared object.
  utils.EnableMsimg32(0);
  EXPECT_EQ(utils.GetTransparentBlt(), nullptr);
  utils.EnableMsimg32(1);
  EXPECT_NE(utils.GetTransparentBlt(), nullptr);
}

TEST(LibraryLoader, BareNamesLoadOnlyFromTheBuiltInTable) {
  CQVDLL builtIn("MSIMG32.DLL");
  EXPECT_TRUE(builtIn.IsLoaded());
  EXPECT_NE(builtIn.GetProcAddress("AlphaBlend"), nullptr);
  // A loaded library still answers null for a function it does not offer.
  EXPECT_EQ(builtIn.GetProcAddress("GradientFill"), nullptr);
  CQVDLL bare("libc.so.6");  // would be found on the search path: refused
  EXPECT_FALSE(bare.IsLoaded());
  EXPECT_EQ(bare.GetProcAddress("printf"), nullptr);
  // This name carries a path, so it is not a bare one; it fails because there is no such file.
  CQVDLL missing("/nonexistent/lib.so");
  EXPECT_FALSE(missing.IsLoaded());
}

class FreeIdTest : public ui::testing::WindowTest {};

TEST_F(FreeIdTest, FirstIdNoChildUses) {
  RegisterStandardControls();
  HWND dialog = CreateWindow(nullptr, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  // The search starts at 101. With 101 and 102 taken by the buttons below, the next answer is 103,
  // and without a dialog it is 0.
  EXPECT_EQ(QVGUIUtils().GetFreeCtrlID(dialog), 101);
  for (int id : {101, 102})
    CreateWindow("Button", "", WS_CHILD, 0, 0, 5, 5, dialog, reinterpret_cast<HMENU>(intptr_t(id)), nullptr,
                 nullptr);
  EXPECT_EQ(QVGUIUtils().GetFreeCtrlID(dialog), 103);
  EXPECT_EQ(QVGUIUtils().GetFreeCtrlID(nullptr), 0);
}

// The toolkit's alignment service moves a window to the edges of another
// and does nothing without either of them.
TEST_F(FreeIdTest, TheAlignmentServiceMovesAWindowToItsReference) {
  CWnd reference, own;
  ASSERT_TRUE(reference.CreateEx(0, nullptr, "", WS_POPUP, 100, 100, 50, 40, nullptr, nullptr));
  ASSERT_TRUE(own.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 30, 20, nullptr, nullptr));
  const POINT offset{4, 0};
  // The third argument names the reference's edges, the fourth those of the moved window. Its left
  // edge goes to the reference's right one, 100 + 50, plus the offset 4, which makes 154; its size
  // is kept.
  QVGUIUtils().AlignTo(&own, &reference, QVGUI_RIGHT | QVGUI_TOP, QVGUI_LEFT | QVGUI_TOP, FALSE, &offset);
  RECT r{};
  own.GetWindowRect(&r);
  EXPECT_EQ(r.left, 154);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.right - r.left, 30);
  // With either window missing nothing moves, so the left edge checked below is still 154.
  QVGUIUtils().AlignTo(&own, nullptr, QVGUI_LEFT, QVGUI_LEFT, FALSE, nullptr);
  QVGUIUtils().AlignTo(nullptr, &reference, QVGUI_LEFT, QVGUI_LEFT, FALSE, nullptr);
  own.GetWindowRect(&r);
  EXPECT_EQ(r.left, 154);
  own.DestroyWindow();
  reference.DestroyWindow();
}

class IdentificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text =
        "[ctl]\nrect=10, 20, 110, 40\ncolour=255,128\nempty=\nstyle=-11 700\nface=  NoSuchFaceXYZ\n"
        "huge=1e30 700\nnegative=-1e30\nnotanumber=nan 400\n"
        "[fallback]\nonly=here\nempty=\n";
    ASSERT_TRUE(reader_.OpenText(text.c_str(), text.size()));
    id_.SetIniFileAndSection("/skin/x.ini", "ctl");
    // The values come from the text opened above, so the file named here need not exist.
    id_.SetIniReader(&reader_);
  }
  // Declared before the object that is given its address, so it is destroyed after it.
  CQVIniFileReader reader_;
  CIQV_ControlIdentification id_;
};

TEST_F(IdentificationTest, TypedValuesWithFallbacks) {
  RECT r{};
  EXPECT_EQ(id_.GetProfileRect(&r, "", "rect"), 1);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 110);
  EXPECT_EQ(r.bottom, 40);
  COLORREF c = 0;
  // Two parts are reported as a failure, unlike in ParseColor, but the colour is still stored with
  // blue as 0.
  EXPECT_EQ(id_.GetProfileColor(&c, "", "colour"), 0);  // two numbers only
  EXPECT_EQ(c, 0x0080FFu);
  std::string s;
  // The key is missing from "ctl", so it is found in the fallback section.
  EXPECT_EQ(id_.GetProfileString(&s, "d", "only", "", "", "fallback"), 1);
  EXPECT_EQ(s, "here");
  // The key stands in both sections without a value, so neither counts and the default is
  // returned.
  EXPECT_EQ(id_.GetProfileString(&s, "d", "empty", "", "", "fallback"), 0);  // empty counts as missing
  EXPECT_EQ(s, "d");
  EXPECT_EQ(id_.GetProfileString(&s, "d", ""), 0);
  EXPECT_EQ(s, "d");
  // The prefix is put before the value found in the file.
  EXPECT_EQ(id_.GetProfileStringPrefixed(&s, "/pics/", "none.bmp", "only", "fallback"), 1);
  EXPECT_EQ(s, "/pics/here");
  int n = 0;
  EXPECT_EQ(id_.GetProfileInt(&n, 42, "missing"), 0);
  EXPECT_EQ(n, 42);

  CIQV_ControlIdentification noFile;  // no file: never found, default kept
  EXPECT_EQ(noFile.GetProfileString(&s, "d", "only", "fallback"), 0);
  EXPECT_EQ(s, "d");
}

TEST_F(IdentificationTest, FontsFromFaceAndStyle) {
  LOGFONT f;
  // The style holds the height, then the weight: "-11 700". Parts left out, such as italic and
  // underline, are 0, and the blanks before the face are dropped.
  EXPECT_EQ(id_.GetProfileFontRaw(&f, "Face", "", "face", "style"), 1);
  EXPECT_STREQ(f.lfFaceName, "NoSuchFaceXYZ");
  EXPECT_EQ(f.lfHeight, -11);
  EXPECT_EQ(f.lfWeight, 700);
  EXPECT_EQ(f.lfItalic, 0);
  EXPECT_EQ(f.lfUnderline, 0);
  EXPECT_EQ(f.lfQuality, 3);
  EXPECT_EQ(f.lfCharSet, 1);
  EXPECT_EQ(f.lfOutPrecision, 7);
  // Both keys are needed: a face without its style is a failure.
  EXPECT_EQ(id_.GetProfileFontRaw(&f, "Face", "", "face", "nostyle"), 0);

  // Heights no font can have are held to the largest one, not wrapped.
  ASSERT_EQ(id_.GetProfileFontRaw(&f, "Face", "", "face", "huge"), 1);
  EXPECT_EQ(f.lfHeight, 16384);
  EXPECT_EQ(f.lfWeight, 700);
  ASSERT_EQ(id_.GetProfileFontRaw(&f, "Face", "", "face", "negative"), 1);
  EXPECT_EQ(f.lfHeight, -16384);
  // A NaN compares false with both limits, so holding a value to a range does not settle it; the
  // height becomes 0.
  ASSERT_EQ(id_.GetProfileFontRaw(&f, "Face", "", "face", "notanumber"), 1);
  EXPECT_EQ(f.lfHeight, 0);

  // An unavailable face without ".alternative" keys leaves the font untouched.
  LOGFONT kept;
  kept.lfHeight = 99;
  // Unlike the raw reader above, this one wants a face that is available; the 99 shows that
  // nothing was written.
  EXPECT_EQ(id_.GetProfileFont(&kept, "Face", "", "face", "style"), 0);
  EXPECT_EQ(kept.lfHeight, 99);
  const std::string text = "[ctl]\nface=NoSuchFaceXYZ\nstyle=-11\nface.alternative=Other\nstyle.alternative=-9\n";
  // The identification object keeps using this same reader, so it sees the new text without being
  // set up again.
  ASSERT_TRUE(reader_.OpenText(text.c_str(), text.size()));
  EXPECT_EQ(id_.GetProfileFont(&kept, "Face", "", "face", "style"), 1);
  EXPECT_STREQ(kept.lfFaceName, "Other");
  EXPECT_EQ(kept.lfHeight, -9);
}

TEST_F(IdentificationTest, NamesAreBounded) {
  id_.SetIdentName(std::string(400, 'n').c_str());
  // 259 characters and the closing zero fill 260 bytes; the rest of the 400 is cut off.
  EXPECT_EQ(id_.IdentName().size(), 259u);
  char out[8];
  // The result is the size the whole name needs, 260, not the number copied: the 8-byte buffer
  // gets 7 letters and the closing zero.
  EXPECT_EQ(id_.GetIdentName(out, sizeof out), 260);
  EXPECT_EQ(std::string(out), "nnnnnnn");
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The style file the programs ship reads as the toolkit's settings.
TEST(ToolkitState, ShippedStyleFileHasTheLibrarySection) {
  CQVIniFileReader reader;
  ASSERT_TRUE(reader.Open((RX_SOURCE_DIR + "/data/bitmaps/v8_style.ini").c_str()));
  // The default -7 tells a missing key from one that is really 0.
  EXPECT_EQ(reader.GetInt("library", "forcefont", -7), 0);
  EXPECT_EQ(reader.GetInt("library", "useJoystick", -7), 0);
  // The folder goes in with its closing slash, and the file name separately.
  EXPECT_TRUE(QVGUIUtils().LoadLibrarySettings((RX_SOURCE_DIR + "/data/bitmaps/").c_str(), "v8_style.ini"));
  EXPECT_FALSE(QVGUIUtils().GetUseJoystick());
}

}  // namespace
}  // namespace rx
