/*
 * Drives CQVIniFileReader with small texts held in memory and with files in temporary folders, and
 * checks what it finds, changes and saves. The fixture owns one reader per test; a text or file
 * has to be loaded into it before the lookups mean anything, and several tests load a second one
 * into the same reader. Edits made with WriteString stay in memory, where SavedText shows the
 * result, until SaveIfModified puts them on disk. The name comparison is tested without a reader,
 * as plain functions.
 */
#include "guikit/framework/ini_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "guikit/tests/guikit_test_files.h"
#include "platform/base/files.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

class IniReaderTest : public ::testing::Test {
 protected:
  // The default text stands for "not found", so a missing key can be told from one with an empty
  // value. Values longer than 255 characters come back cut.
  std::string Get(const char* section, const char* key, const char* def = "<none>") {
    char buffer[256];
    reader_.GetString(section, key, def, buffer, sizeof buffer);
    return buffer;
  }
  // The assertion returns from this helper only: after a failed load the calling test still runs
  // on.
  void Text(const std::string& text) { ASSERT_TRUE(reader_.OpenText(text.c_str(), text.size())); }
  CQVIniFileReader reader_;
};

TEST_F(IniReaderTest, CommentsAndHeadersAreDecidedByTheFirstCharacter) {
  Text("k0=before\n[Main]\n ; note=1\n; gone=1\n# gone2=1\n//gone3=1\n [Other]=x\nkey = a b \n"
       "value = v ; note\n[Open\n]\nq=\"\"\n");
  EXPECT_EQ(Get("Main", "; note"), "1");         // not a comment: a key, trimmed
  EXPECT_EQ(Get("Main", "; gone"), "<none>");
  EXPECT_EQ(Get("Main", "# gone2"), "<none>");
  EXPECT_EQ(Get("Main", "//gone3"), "<none>");
  EXPECT_EQ(Get("Main", "[Other]"), "x");        // ' [Other]' is no header
  EXPECT_FALSE(reader_.HasSection(" [Other]"));
  EXPECT_EQ(Get("Main", "key"), "a b");
  EXPECT_EQ(Get("Main", "value"), "v ; note");
  EXPECT_FALSE(reader_.HasSection("Open"));      // '[Open' then ']' is no header
  EXPECT_EQ(Get("Main", "k0"), "<none>");        // before the first header
  // The quotes of q="" are stripped, leaving a key that exists with an empty value. GetString
  // gives that empty value, length 0, and not the default "d"; GetInt finds no number in it and
  // falls back to 7.
  char buffer[8];
  EXPECT_EQ(reader_.GetString("Main", "q", "d", buffer, sizeof buffer), 0);
  EXPECT_EQ(reader_.GetInt("Main", "q", 7), 7);
}

TEST_F(IniReaderTest, GetIntReadsALeadingDecimalNumber) {
  Text("[n]\na=abc\nb=12px\nc=0x10\nd=\"12\"\ne= -5\nf=99999999999\ng=-99999999999\nh=\n");
  // Text without leading digits gives 0, not the default; reading stops at the first non-digit, so
  // 0x10 is 0 and 12px is 12. Numbers too large for an int end at its limits. The default 42 is
  // for an empty value or a missing key. The lowest int is written as -2147483647 - 1 because
  // 2147483648 does not fit an int.
  const struct {
    const char* key;
    int expected;
  } cases[] = {{"a", 0},          {"b", 12},          {"c", 0},        {"d", 12}, {"e", -5},
               {"f", 2147483647}, {"g", -2147483647 - 1}, {"h", 42}, {"missing", 42}};
  for (const auto& c : cases) EXPECT_EQ(reader_.GetInt("n", c.key, 42), c.expected) << c.key;
  CQVIniFileReader closed;
  EXPECT_EQ(closed.GetInt("n", "b", 3), 3);
}

// Names compare with A..Z folded onto a..z and nothing else: the bytes
// just outside both ranges ('@' and '[' beside the capitals, '`' and '{'
// beside the small letters) stay themselves; the first differing byte or
// else the shorter name decides the order.
TEST(IniNameCompareTest, OnlyAsciiLettersFoldAndTheFirstDifferenceOrders) {
  // sign is the expected order of a against b. "Z" against "[" shows the folding: Z becomes z
  // (0x7A) and sorts after [ (0x5B), while the unfolded 0x5A would sort before it.
  struct Case {
    const char *a, *b;
    int sign;
  } cases[] = {
      {"A", "a", 0},   {"Z", "z", 0},   {"M", "m", 0},    {"@", "`", -1},  {"[", "{", -1},
      {"@", "a", -1},  {"[", "z", -1},  {"`", "A", -1},   {"{", "Z", 1},   {"Z", "[", 1},
      {"abc", "ABD", -1}, {"ab", "ABC", -1}, {"ABC", "ab", 1}, {"", "", 0}, {"\xC4", "\xE4", -1},
      {"general", "GENERAL", 0}, {"CQV_Knob", "cqv_knob", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const int got = QVIniCompareNoCase(c.a, c.b);
    // Reduced to -1, 0 or 1, since only the sign of the result counts, not its size.
    EXPECT_EQ((got > 0) - (got < 0), c.sign);
    // Swapped arguments must give the opposite sign, or a sorted list could not rely on the order.
    const int back = QVIniCompareNoCase(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    EXPECT_EQ(QVIniSameNoCase(c.a, c.b), c.sign == 0);
  }
}

TEST_F(IniReaderTest, SectionsAndKeysAreFoundWithoutRegardToCase) {
  // Blanks inside the brackets belong to the section name, unlike those around a key.
  Text("[A]\nx=1\n[B]\ny=2\n[A]\nz=3\n[ Main ]\nw=4\n");
  EXPECT_EQ(Get("a", "X"), "1");
  EXPECT_EQ(Get("A", "z"), "3");  // a repeated header merges
  EXPECT_EQ(Get(" Main ", "w"), "4");
  EXPECT_EQ(Get("Main", "w"), "<none>");
  char names[64];
  // The returned length counts the null after each name: 2 for A, 2 for B and 7 for " Main ", so
  // 11. The strings are built with lengths because a plain literal would end at its first null.
  const int n = reader_.GetSectionNames(names, sizeof names);
  EXPECT_EQ(std::string(names, size_t(n)), std::string("A\0B\0 Main \0", 11));
  char list[64];
  ASSERT_TRUE(reader_.OpenText("[s]\nb=\"q\"\na=1\n", 100));
  // Keys come out sorted, a before b, and without the quotes.
  const int m = reader_.GetSection("S", list, sizeof list);
  EXPECT_EQ(std::string(list, size_t(m)), std::string("a=1\0b=q\0", 8));
  EXPECT_EQ(reader_.GetSection("S", list, 6), 4);  // does not fit: size - 2, nothing written
}

TEST_F(IniReaderTest, BuffersAreNeverOverrun) {
  const std::string longValue(300, 'v');
  Text("[s]\nk=" + longValue + "\n");
  char buffer[16];
  // The fill makes a write past the given size of 8 visible: 7 characters and the null use bytes 0
  // to 7, and byte 8 must still be x.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(reader_.GetString("s", "k", "", buffer, 8), 7);
  EXPECT_EQ(buffer[7], '\0');
  EXPECT_EQ(buffer[8], 'x');
  char names[4];
  ASSERT_TRUE(reader_.OpenText("[abc]\nk=1\n", 100));
  // "abc" and its null take all 4 bytes and still do not count as fitting, so the result is the
  // size less 2.
  EXPECT_EQ(reader_.GetSectionNames(names, sizeof names), 2);
}

TEST_F(IniReaderTest, IncludesResolveAgainstTheTopFolderAndStopAtDepthFive) {
  guikit_test::TempFolder dir;
  // The include line is accepted with leading blanks, capitals, blanks around the name and
  // trailing text. The missing file is skipped and does not make Open fail.
  dir.Write("top.ini", "[top]\na=1\n  $Include < sub/one.ini >  trailing\n$include<missing.ini>\nb=2\n");
  dir.Write("sub/one.ini", "[one]\nc=3\n$include<two.ini>\n");
  dir.Write("two.ini", "[two]\nd=4\n");
  ASSERT_TRUE(reader_.Open(dir.Path("top.ini").c_str()));
  EXPECT_EQ(Get("one", "c"), "3");
  EXPECT_EQ(Get("two", "d"), "4");  // from the top folder, not sub/
  EXPECT_EQ(Get("two", "b"), "2");  // lines after the include go on in the last section

  // d0 includes d1 ... d6: d6 is at depth 6 and refused.
  for (int i = 0; i <= 6; ++i)
    dir.Write("d" + std::to_string(i) + ".ini",
              "[d" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n$include<d" + std::to_string(i + 1) +
                  ".ini>\n");
  ASSERT_TRUE(reader_.Open(dir.Path("d0.ini").c_str()));
  EXPECT_TRUE(reader_.HasSection("d5"));
  EXPECT_FALSE(reader_.HasSection("d6"));

  // A file that includes itself must still open, with Open returning true.
  dir.Write("self.ini", "[s]\na=1\n$include<self.ini>\nb=2\n");
  ASSERT_TRUE(reader_.Open(dir.Path("self.ini").c_str()));
  EXPECT_EQ(Get("s", "a"), "1");
}

TEST_F(IniReaderTest, IncludesNeverLeaveTheSkinFolder) {
  guikit_test::TempFolder dir;
  // This file really exists one level above the skin folder, so its section can only be absent
  // because the include was refused.
  dir.Write("outside.ini", "[outside]\nk=1\n");
  dir.Write("skin/inside.ini", "[inside]\nk=2\n");
  // The valid include comes after the refused ones, which shows that a refusal skips one line and
  // reading goes on.
  dir.Write("skin/top.ini",
            "[top]\n$include<../outside.ini>\n$include<..\\outside.ini>\n$include<sub/../../outside.ini>\n"
            "$include<inside.ini>\n$include<..>\n");
  ASSERT_TRUE(reader_.Open(dir.Path("skin/top.ini").c_str()));
  EXPECT_FALSE(reader_.HasSection("outside"));
  EXPECT_TRUE(reader_.HasSection("inside"));
}

TEST_F(IniReaderTest, MissingAndEmptyFiles) {
  guikit_test::TempFolder dir;
  EXPECT_FALSE(reader_.Open(dir.Path("none.ini").c_str()));
  EXPECT_FALSE(reader_.IsOpen());
  EXPECT_EQ(reader_.GetFileName(), nullptr);
  dir.Write("empty.ini", "");
  ASSERT_TRUE(reader_.Open(dir.Path("empty.ini").c_str()));
  EXPECT_EQ(Get("a", "b", "def"), "def");
  EXPECT_STREQ(reader_.GetFileName(), dir.Path("empty.ini").c_str());
}

TEST_F(IniReaderTest, SaveWritesLineOrderWithCrLfAndNoComments) {
  guikit_test::TempFolder dir;
  dir.Write("s.ini", "; head\r\n\r\n\r\n[Zeta]\r\nb = 2\r\n# c\r\na=\"1\"\r\n\r\n\r\n[Alpha]\r\nx=9\r\n");
  ASSERT_TRUE(reader_.Open(dir.Path("s.ini").c_str()));
  EXPECT_EQ(reader_.WriteString("Zeta", "c", "new"), 1);
  // A null value deletes the key and returns 1; with nothing to delete, as in the section Missing
  // below, the result is 0.
  EXPECT_EQ(reader_.WriteString("zeta", "b", nullptr), 1);
  EXPECT_EQ(reader_.WriteString("New", "k", "v"), 1);
  EXPECT_EQ(reader_.WriteString("Missing", "k", nullptr), 0);
  EXPECT_TRUE(reader_.SaveIfModified());
  // The first save cleared the modified state, so there is nothing left to write.
  EXPECT_FALSE(reader_.SaveIfModified());
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(dir.Path("s.ini"), bytes));
  // The new key c goes below the last key of its section, before the blank lines, and two blank
  // lines in a row become one. The quotes around 1 are kept.
  EXPECT_EQ(bytes, "[Zeta]\r\n\r\na=\"1\"\r\nc=new\r\n\r\n[Alpha]\r\nx=9\r\n\r\n[New]\r\nk=v\r\n");
}

TEST_F(IniReaderTest, DeletingTheLastKeyThenAddingPlacesItBelowTheHeader) {
  Text("[a]\nk=1\n[b]\nj=2\n");
  EXPECT_EQ(reader_.WriteString("a", "k", nullptr), 1);
  EXPECT_EQ(reader_.WriteString("a", "n", "3"), 1);
  EXPECT_EQ(reader_.SavedText(), "[a]\r\nn=3\r\n[b]\r\nj=2\r\n");
  // A null key removes the whole section, header included.
  EXPECT_EQ(reader_.WriteString("a", nullptr, nullptr), 1);
  EXPECT_EQ(reader_.SavedText(), "[b]\r\nj=2\r\n");
}

TEST_F(IniReaderTest, AFailedSaveKeepsTheOldFileWholeAndStaysModified) {
  guikit_test::TempFolder dir;
  const std::string original = "[a]\r\nk=1\r\n";
  dir.Write("f.ini", original);
  ASSERT_TRUE(reader_.Open(dir.Path("f.ini").c_str()));
  reader_.WriteString("a", "k", std::string(100000, 'x').c_str());
  {
    // The fault lasts until the closing brace, so the later save runs without it and succeeds with
    // no further edit.
    platform::ScopedWriteFault fault(0, true);
    EXPECT_FALSE(reader_.SaveIfModified());
  }
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(dir.Path("f.ini"), bytes));
  EXPECT_EQ(bytes, original);
  EXPECT_TRUE(reader_.SaveIfModified());
}

TEST_F(IniReaderTest, KeyWalkAndMerge) {
  Text("[S]\nb=\"2\"\na=1\n");
  std::string key, value;
  EXPECT_FALSE(reader_.GetFirstKey("s", &key, &value));  // exact name only
  // The walk takes the name with or without brackets but in exact case. It goes in key order and
  // keeps the quotes that GetString strips.
  ASSERT_TRUE(reader_.GetFirstKey("[S]", &key, &value));
  EXPECT_EQ(key + value, "a1");
  ASSERT_TRUE(reader_.GetNextKey("S", &key, &value));
  EXPECT_EQ(key + value, "b\"2\"");
  EXPECT_FALSE(reader_.GetNextKey("S", &key, &value));

  CQVIniFileReader other;
  ASSERT_TRUE(other.OpenText("[S]\na=5\n[T]\nc=6\n", 100));
  // On a clash the other reader's value wins, so a becomes 5; the section T is added.
  EXPECT_TRUE(reader_.MergeFrom(other));
  EXPECT_EQ(Get("S", "a"), "5");
  EXPECT_EQ(Get("T", "c"), "6");
  // Each entry ends in a null, and the literal's own closing null ends the list. The entry without
  // an equals sign does not make the call fail.
  const char list[] = "x=1\0y=2\0noequals\0";
  EXPECT_TRUE(reader_.WriteSection("U", list));
  EXPECT_EQ(Get("U", "y"), "2");
}

TEST_F(IniReaderTest, EstimateSizeCountsKeySlots) {
  Text("[s]\nk=v\n");
  // 32 + section 16 + 20 slots x (31 + 31 + 4).
  EXPECT_EQ(reader_.EstimateSize(), 32u + 16u + 20u * 66u);
}

TEST_F(IniReaderTest, FilesIncludingEachOtherOverAndOverAreRefusedQuickly) {
  guikit_test::TempFolder dir;
  std::string a, b, top;
  // The depth limit alone does not help here, since each level multiplies the work by 1000; Open
  // has to give up on the total amount.
  for (int i = 0; i < 1000; ++i) {
    a += "$include<b.ini>\n";
    b += "$include<a.ini>\n";
    top += "$include<a.ini>\n";
  }
  dir.Write("a.ini", a + "[a]\nk=v\n");
  dir.Write("b.ini", b);
  dir.Write("top.ini", top);
  // Each top line restarts a and b: about 10^9 lines to read.
  EXPECT_FALSE(reader_.Open(dir.Path("top.ini").c_str()));
  // An ordinary file still opens afterwards.
  dir.Write("plain.ini", "[p]\nk=1\n$include<a2.ini>\n");
  dir.Write("a2.ini", "[q]\nk=2\n");
  // Whatever the refused load used up must not count against this one.
  ASSERT_TRUE(reader_.Open(dir.Path("plain.ini").c_str()));
  EXPECT_EQ(Get("q", "k"), "2");
}

}  // namespace
}  // namespace rx
