/*
 * Checks the table that ties style and option names to 32-bit values, in both directions: names to
 * bits through GetValue and ParseFlags, bits to names through the style writers. An unknown name
 * makes GetValue answer -1, while ParseFlags passes over it and still succeeds. The first fixture
 * gives each test its own table and needs no window. The second creates windows, because
 * StyleToText takes one and adds the names that belong to its class.
 */
#include "guikit/framework/symbol_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

class SymbolTableTest : public ::testing::Test {
 protected:
  CQVStringAndIntTable table_;
};

TEST_F(SymbolTableTest, HoldsEveryNameOnceAndMatchesExactly) {
  EXPECT_EQ(table_.Size(), 778u);
  EXPECT_EQ(table_.GetValue("WS_CHILD"), 0x40000000);
  // Values with the top bit set come back negative, so the expected number is cast to the same
  // signed type: 0xC0000000 is -1073741824 here.
  EXPECT_EQ(table_.GetValue("QVB_HANDLE_KEYS"), int32_t(0xC0000000u));
  EXPECT_EQ(table_.GetValue("QVCB_DEFAULT_BUTTONFLAGS"), int32_t(0xE8100008u));
  EXPECT_EQ(table_.GetValue("QVBDLG_VELDEFAULT_FLAGS"), 0x3A);
  EXPECT_EQ(table_.GetValue("SRCCOPY"), 0x00CC0020);
  EXPECT_EQ(table_.GetValue("0"), 0);
  // Lookup is exact in case and blanks. A failed lookup's -1 has all bits set, so ParseFlags must
  // not OR it in; the NOPE case below guards that.
  EXPECT_EQ(table_.GetValue("ws_child"), -1);
  EXPECT_EQ(table_.GetValue("WS_CHILD "), -1);
  EXPECT_EQ(table_.GetValue("BS_PUSHBUTTON"), -1);  // not in the table
}

TEST_F(SymbolTableTest, ParseFlagsOrsKnownNames) {
  const struct {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"WS_CHILD | WS_VISIBLE", 0x50000000},
      {"WS_CH ILD|WS_VISIBLE", 0x50000000},  // blanks dropped inside names too
      {"16", 0},
      {"0x10", 0},
      {"0", 0},
      {"|WS_CHILD||", 0x40000000},
      {"WS_CHILD|\tWS_VISIBLE", 0x40000000},  // a tab is part of the name
      {"QVB_OPT_INIT | QVB_OPT_SETFONT | NOPE", 0x440},
  };
  for (const auto& c : cases) {
    int32_t result = 0;
    // Success means there was text and a place for the result, not that a name was known: "16"
    // succeeds and adds nothing.
    EXPECT_TRUE(table_.ParseFlags(c.text, &result)) << c.text;
    EXPECT_EQ(result, c.expected) << c.text;
  }
  // The 7 is a marker that shows whether a refused call wrote to the result.
  int32_t untouched = 7;
  EXPECT_FALSE(table_.ParseFlags("", &untouched));
  EXPECT_FALSE(table_.ParseFlags(nullptr, &untouched));
  EXPECT_FALSE(table_.ParseFlags("WS_CHILD", nullptr));
  EXPECT_EQ(untouched, 7);
  int32_t kept = 1;
  table_.ParseFlags("WS_VISIBLE", &kept);  // ORs, never clears
  EXPECT_EQ(kept, 0x10000001);

  // Only 512 characters are read: a name running past them is never looked up.
  int32_t cut = 0;
  // 505 blanks, the bar and 8 letters make 514 characters, so the name's last two lie past the
  // limit; 502 blanks below make 511 and the name fits.
  table_.ParseFlags((std::string(505, ' ') + "|WS_CHILD").c_str(), &cut);
  EXPECT_EQ(cut, 0);
  table_.ParseFlags((std::string(502, ' ') + "|WS_CHILD").c_str(), &cut);
  EXPECT_EQ(cut, 0x40000000);
}

TEST_F(SymbolTableTest, StyleWritersNameTypeThenFlags) {
  std::string out = "keep";
  EXPECT_TRUE(table_.ExStyleToText(0x300, &out));
  // A name is listed when all its bits are set, so the combination 0x300 appears beside its parts
  // 0x200 and 0x100. The text is appended to what the string held.
  EXPECT_EQ(out, "keepWS_EX_CLIENTEDGE | WS_EX_OVERLAPPEDWINDOW | WS_EX_WINDOWEDGE");
  std::string button;
  table_.ButtonStyleToText(0x300 | 0x9, &button);  // BS_LEFT | BS_RIGHT, auto radio
  // The button type is compared as a whole number: 9 contains bit 1, yet BS_DEFPUSHBUTTON (1) is
  // not listed.
  EXPECT_EQ(button, "BS_AUTORADIOBUTTON | BS_LEFT | BS_RIGHT | BS_CENTER");
  std::string scroll;
  table_.ScrollBarStyleToText(0x1, &scroll);
  EXPECT_EQ(scroll, "SBS_HORZ | SBS_VERT");  // a 0 value always matches
  std::string none;
  table_.EditStyleToText(0, &none);
  EXPECT_EQ(none, "");
  EXPECT_FALSE(table_.EditStyleToText(0, nullptr));
  int32_t back = 0;
  // Reading the names back gives the same style; BS_CENTER repeats bits that BS_LEFT and BS_RIGHT
  // already set, which ORing absorbs.
  table_.ParseFlags(button.c_str(), &back);
  EXPECT_EQ(back, 0x309);
}

class SymbolTableWindowTest : public ui::testing::WindowTest {};

TEST_F(SymbolTableWindowTest, StyleToTextAddsTheNamesOfTheWindowsClass) {
  CQVStringAndIntTable table;
  // Has to come before the "Button" window below, whose class is looked up by name.
  RegisterStandardControls();
  HWND parent = CreateWindow(nullptr, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  const uint32_t style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
  HWND button = CreateWindow("Button", "OK", style, 0, 0, 50, 20, parent, reinterpret_cast<HMENU>(1), nullptr,
                             nullptr);
  ASSERT_NE(button, nullptr);
  std::string out;
  EXPECT_TRUE(table.StyleToText(style, &out, button));
  // The low 16 bits of a style mean something different for each window class, so the value 1 can
  // only be named with the window at hand.
  EXPECT_EQ(out, "WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON");
}

}  // namespace
}  // namespace rx
