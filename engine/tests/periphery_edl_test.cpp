/*
 * Checks the EDL text writer and reader against each other and against lines written by hand. A
 * sample arrangement goes through WriteEdlText and ReadEdlText and must come back equal, while
 * other tests put single lines behind a minimal header to pin down columns, versions, limits and
 * refusals. The rest covers the helpers for gain, quoted text and file names. Most expectations
 * look at the document the reader returns, so a change to the writer's layout usually needs the
 * matching change in the reader.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/periphery/edl.h"

namespace rx::periphery {
namespace {

// Source and track numbers count from 1, so an object in tracks[0] carries track 1. Each object
// plays exactly as long as it records (45100 - 1000 = 44100, and 12000 - 2000 = 10500 - 500),
// which keeps stretch out of the round trip, and the fades are too short to meet inside an object.
EdlDocument SampleDocument() {
  EdlDocument doc;
  doc.title = "Show";
  doc.sampleRate = 48000;
  doc.length = 500000;
  doc.sources = {"/audio/intro.wav", "/audio/talk with space.wav"};
  doc.tracks.resize(2);
  doc.tracks[0].name = "Music";
  doc.tracks[0].solo = true;
  doc.tracks[1].name = "Voice";
  doc.tracks[1].mute = true;
  EdlObject a;
  a.source = 1;
  a.track = 1;
  a.playIn = 1000;
  a.playOut = 45100;
  a.recordIn = 0;
  a.recordOut = 44100;
  a.gain = 65535;
  a.fadeIn = 100;
  a.fadeInShape = 3;
  a.fadeOut = 200;
  a.fadeOutShape = -5;
  a.fadeOutCurve = "Soft curve";
  a.flags = kEdlObjLocked | kEdlObjFadeInDefault2;
  a.name = "Intro part";
  EdlObject b = a;
  b.source = 2;
  b.track = 2;
  b.playIn = 2000;
  b.playOut = 12000;
  b.recordIn = 500;
  b.recordOut = 10500;
  b.gain = 0;
  b.flags = kEdlObjMuteBits;
  b.fadeOutCurve.clear();
  b.name = "Talk";
  doc.tracks[0].objects = {a};
  doc.tracks[1].objects = {b};
  doc.markers = {{100, 0, "", "Plain"},
                 {2000, kEdlMarkCdTrack | kEdlMarkEmphasis, "DEA123456789", "Track one"},
                 {3000, kEdlMarkSubIndex, "", "Index"},
                 {4000, kEdlMarkPause, "", "Pause"}};
  return doc;
}

// The three lines a readable file starts with; a test appends its own sections and may swap the
// version. The space before each line end must be tolerated by the reader.
std::string Header(const char* version = "1.5") {
  return std::string("Velmora EDL File Format Version ") + version + " \r\nTitle: \"x\" \r\nSample Rate: 44100 \r\n";
}

TEST(Edl, ExportThenImportGivesTheSameArrangement) {
  const EdlDocument doc = SampleDocument();
  const std::string text = WriteEdlText(doc);
  const EdlReadResult r = ReadEdlText(text);
  ASSERT_EQ(r.status, EdlReadStatus::kOk);
  // The version is held as a whole number of hundredths: 1.5 becomes 150, and 1.30 becomes 130.
  EXPECT_EQ(r.version, 150);
  EXPECT_EQ(r.doc.sampleRate, 48000);
  EXPECT_EQ(r.doc.sources, doc.sources);
  ASSERT_EQ(r.doc.tracks.size(), 2u);
  for (size_t t = 0; t < 2; ++t) {
    const EdlTrack& in = doc.tracks[t];
    const EdlTrack& out = r.doc.tracks[t];
    EXPECT_EQ(out.name, in.name);
    EXPECT_EQ(out.solo, in.solo);
    EXPECT_EQ(out.mute, in.mute);
    // Volume and pan were fixed values in the sample, and must not come back as curves.
    EXPECT_FALSE(out.volumeEnvelope);
    EXPECT_FALSE(out.panEnvelope);
    EXPECT_EQ(out.pan, in.pan);
    ASSERT_EQ(out.objects.size(), 1u);
    const EdlObject& a = in.objects[0];
    const EdlObject& b = out.objects[0];
    EXPECT_EQ(b.source, a.source);
    EXPECT_EQ(b.playIn, a.playIn);
    EXPECT_EQ(b.playOut, a.playOut);
    EXPECT_EQ(b.recordIn, a.recordIn);
    EXPECT_EQ(b.recordOut, a.recordOut);
    EXPECT_EQ(b.gain, a.gain);
    EXPECT_EQ(b.flags, a.flags);
    EXPECT_EQ(b.fadeIn, a.fadeIn);
    EXPECT_EQ(b.fadeOut, a.fadeOut);
    EXPECT_EQ(b.fadeInShape, a.fadeInShape);
    EXPECT_EQ(b.fadeOutShape, a.fadeOutShape);
    EXPECT_EQ(b.fadeInCurve, a.fadeInCurve);
    EXPECT_EQ(b.fadeOutCurve, a.fadeOutCurve);
    EXPECT_EQ(b.name, a.name);
  }
  ASSERT_EQ(r.doc.markers.size(), doc.markers.size());
  for (size_t i = 0; i < doc.markers.size(); ++i) {
    EXPECT_EQ(r.doc.markers[i].position, doc.markers[i].position);
    EXPECT_EQ(r.doc.markers[i].typeBits, doc.markers[i].typeBits);
    EXPECT_EQ(r.doc.markers[i].isrc, doc.markers[i].isrc);
    EXPECT_EQ(r.doc.markers[i].name, doc.markers[i].name);
  }
  // Writing the read document again gives the same text.
  EdlDocument again = r.doc;
  // Title and length are copied from the written document, so the comparison of the two texts
  // covers everything except what the reader makes of these two.
  again.title = doc.title;
  again.length = doc.length;
  EXPECT_EQ(WriteEdlText(again), text);
}

TEST(Edl, ObjectLineKeepsItsColumns) {
  const std::string text = WriteEdlText(SampleDocument());
  // The search starts at the line break before the first object; adding 2 steps over it, and the
  // length leaves out the closing break, so index 0 is the line's first column.
  const size_t at = text.find("\r\n      1     1");
  ASSERT_NE(at, std::string::npos);
  const std::string line = text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
  // Source takes 7 columns, track 6 and the four positions 12 each: 7 + 6 + 48 = 61, where the
  // gain field begins.
  EXPECT_EQ(line.substr(0, 61), "      1     1        1000       45100           0       44100");
  EXPECT_EQ(line.substr(61, 9), "     0.00");
  EXPECT_EQ(line[96], '"');
  EXPECT_EQ(line.substr(96, 11), "\"*default2\"");
  EXPECT_EQ(line.substr(150, 12), "\"Soft curve\"");
  // No length is given here, so the name must also be the last thing on the line.
  EXPECT_EQ(line.substr(185), "\"Intro part\"");
}

TEST(Edl, GainConversions) {
  // Full scale, 65535, is 0 dB. A gain of 1 would come to about -96.3 dB by the logarithm, but
  // -90.00 is expected, and gain 0 has -100.00 to itself.
  const struct { uint32_t gain; const char* text; } exported[] = {{0, "-100.00"}, {65535, "0.00"}, {1, "-90.00"}};
  for (const auto& c : exported) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", EdlGainToDb(c.gain));
    EXPECT_STREQ(buf, c.text) << c.gain;
  }
  EXPECT_EQ(EdlDbToGain(-100.0), 0u);
  EXPECT_EQ(EdlDbToGain(0.0), 65535u);
  // 65535 * 10^(-94/20) is about 1.3, which gives 1. A gain of 400 dB would not fit 32 bits and
  // stops at 2147418112, which is 32767 * 65536.
  EXPECT_EQ(EdlDbToGain(-94.0), 1u);
  EXPECT_EQ(EdlDbToGain(400.0), 2147418112u);
}

TEST(Edl, PlayAgainstRecordLengthGivesStretch) {
  const std::string text = Header() + "Source Table Entries: 1 \r\n   1 \"a.wav\" \r\nTrack 1: \"T\" Solo: 0 Mute: 0 \r\n"
                           "      1     1           0       44100           0       88200\r\n"
                           "      1     1      100000      144100           0       44100\r\n";
  const EdlReadResult r = ReadEdlText(text);
  ASSERT_EQ(r.status, EdlReadStatus::kOk);
  ASSERT_EQ(r.doc.tracks[0].objects.size(), 2u);
  EXPECT_TRUE(r.doc.tracks[0].objects[0].stretched);
  // Stretch is record length over play length: 88200 / 44100 = 2. The second object has 44100 for
  // both and is not stretched.
  EXPECT_DOUBLE_EQ(r.doc.tracks[0].objects[0].stretch, 2.0);
  EXPECT_FALSE(r.doc.tracks[0].objects[1].stretched);
  // The project length is the furthest play end, not the longest record range.
  EXPECT_EQ(r.doc.length, 144100);
}

TEST(Edl, HeaderRules) {
  // Comments and blank lines may come before the version line, but a title may not. Bare line
  // feeds and a lower-case track header are accepted, and a file with no track header at all is
  // incomplete.
  const struct { std::string text; EdlReadStatus status; int version; } cases[] = {
      {Header("0.9") + "Track 1: \"t\"\r\n", EdlReadStatus::kUnknownVersion, 0},
      {"Title: \"x\"\r\n" + Header(), EdlReadStatus::kUnknownFormat, 0},
      {"# comment\r\n\r\nWOLB EDL File Format Version 1.2\r\nSample Rate: 8000\r\nTrack 1:\r\n", EdlReadStatus::kOk, 120},
      {"D-Vision Audio Project File Format Version 1.30\nSample Rate: 8000\ntrack 2\n", EdlReadStatus::kOk, 130},
      {Header() + "Source Table Entries: 0\r\n", EdlReadStatus::kIncomplete, 150},
      {"", EdlReadStatus::kUnknownFormat, 0},
  };
  for (const auto& c : cases) {
    const EdlReadResult r = ReadEdlText(c.text);
    EXPECT_EQ(r.status, c.status) << c.text;
    // The version column counts only for rows that are read successfully; in the others it is not
    // compared.
    if (c.status == EdlReadStatus::kOk) {
      EXPECT_EQ(r.version, c.version);
    }
  }
  EXPECT_STREQ(EdlReadStatusText(EdlReadStatus::kUnknownVersion), "Unknown EDL-Version");
  EXPECT_STREQ(EdlReadStatusText(EdlReadStatus::kUnknownFormat), "Unknown EDL-Format");
}

TEST(Edl, SourceTableCountsLinesAndGuardsRecursion) {
  // The numbers written in the table (7, 9, 2, 4) are ignored and entries count by line from 1.
  // The table announces 3 entries but has 4 lines. In the object lines the first number is the
  // source entry and the second the track.
  const std::string text = Header() +
                           "Source Table Entries: 3 \r\n   7 \"first.wav\" \r\n   9 \"self.EDL\" \r\n   2 \"third.wav\" \r\n   4 \"Show.vip\" \r\n"
                           "Track 1: \"A\" Solo: 0 Mute: 0 \r\nTrack 2: \"B\" Solo: 0 Mute: 0 \r\n"
                           "      1     1           0         100           0         100\r\n"
                           "      2     1         200         300           0         100\r\n"
                           "      3     2         400         500           0         100\r\n"
                           "      1     3         400         500           0         100\r\n";
  std::vector<std::pair<int, std::string>> opened;
  // Returning false for third.wav plays the part of a file that cannot be opened.
  const EdlReadResult r = ReadEdlText(text, [&](int n, const std::string& p) {
    opened.emplace_back(n, p);
    return p != "third.wav";
  });
  ASSERT_EQ(r.status, EdlReadStatus::kOk);
  // The list that names an EDL never asks to open it; numbers follow lines.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], (std::pair<int, std::string>{1, "first.wav"}));
  EXPECT_EQ(opened[1], (std::pair<int, std::string>{3, "third.wav"}));
  // All four lines stay in the list, opened or not, so that later entries keep their numbers.
  EXPECT_EQ(r.doc.sources.size(), 4u);
  EXPECT_EQ(r.sourceOpened, (std::vector<bool>{true, false, false, false}));
  ASSERT_EQ(r.doc.tracks.size(), 2u);
  // Entry 1 places its object; the EDL entry and the file that did not open
  // leave theirs out; track 3 is beyond the last track header.
  ASSERT_EQ(r.doc.tracks[0].objects.size(), 1u);
  EXPECT_EQ(r.doc.tracks[0].objects[0].playIn, 0);
  EXPECT_TRUE(r.doc.tracks[1].objects.empty());
}

TEST(Edl, VolumeAndPanCurves) {
  EdlDocument doc = SampleDocument();
  doc.tracks[0].volume = 16384;
  doc.tracks[0].pan = -16384;
  doc.tracks[1].volumeEnvelope = true;
  doc.tracks[1].volume = -8000;
  // The curve starts at 1000 and ends at 30000, short of both project ends, so the writer has to
  // add the edge points itself.
  doc.tracks[1].volumePoints = {{1000, -8000}, {30000, 10000}};
  doc.tracks[1].panEnvelope = true;
  doc.tracks[1].panPoints = {{0, 16384}};
  const std::string text = WriteEdlText(doc);
  EXPECT_NE(text.find("Volume for Track 1:\r\n#Play-In       Vol(dB)\r\n#----------- ---------\r\n"
                      "           0    -2.499\r\n\r\nPan for Track 1:"),
            std::string::npos);
  EXPECT_NE(text.find("           0   1.50005\r\n"), std::string::npos);  // fixed pan negated
  const EdlReadResult r = ReadEdlText(text);
  ASSERT_EQ(r.status, EdlReadStatus::kOk);
  const EdlTrack& one = r.doc.tracks[0];
  EXPECT_FALSE(one.volumeEnvelope);  // one point is the fixed value only
  // Decibels are written with three decimals, so the value comes back close but not exact, and the
  // check needs a tolerance.
  EXPECT_NEAR(one.volume, 16384, 4);
  EXPECT_NEAR(one.pan, -16384, 2);
  const EdlTrack& two = r.doc.tracks[1];
  ASSERT_TRUE(two.volumeEnvelope);
  // The edge points at 0 and at the project length come back as points.
  ASSERT_EQ(two.volumePoints.size(), 4u);
  EXPECT_EQ(two.volumePoints[0].position, 0);
  EXPECT_EQ(two.volumePoints[1].position, 1000);
  EXPECT_NEAR(two.volumePoints[2].value, 10000, 2);
  EXPECT_EQ(two.volumePoints[3].position, 500000);
  // The last object ends at 45100, so this length cannot come from the objects; the curve's
  // closing edge point carries it.
  EXPECT_EQ(r.doc.length, 500000);
  EXPECT_EQ(EdlVolumeToDb(0), 0.0);
  EXPECT_EQ(EdlVolumeToDb(-32768), -90.0);
}

TEST(Edl, MarkerLines) {
  EdlDocument doc;
  doc.tracks.resize(1);
  doc.markers = {{44100, kEdlMarkCdTrack, "", "Song"}};
  const std::string text = WriteEdlText(doc);
  EXPECT_NE(text.find("       44100       1  0  0 \"            \" \"Song\"\r\n"), std::string::npos);
  // The added lines count as markers because the marker list is the last section in this text. The
  // negative position is dropped, while the unknown type 9 keeps its marker without type bits.
  const EdlReadResult r = ReadEdlText(text + "          -5       0                      \"neg\"\r\n"
                                              "          77       9                      \"other\"\r\n");
  ASSERT_EQ(r.doc.markers.size(), 2u);
  // The field was written as twelve blanks and must read back as empty, not as spaces.
  EXPECT_EQ(r.doc.markers[0].isrc, "");
  EXPECT_EQ(r.doc.markers[0].name, "Song");
  EXPECT_EQ(r.doc.markers[1].typeBits, 0u);
  EXPECT_EQ(r.doc.markers[1].name, "other");
}

TEST(Edl, OlderVersionReadsTokensNotColumns) {
  // The first curve name has no quotes, and the second starts at column 125 where the current
  // layout has 150, so reading by column would miss the later fields.
  const std::string line =
      "      1     1           0        1000           0        1000    -6.00  1  0          -10   500 *default2"
      "          900  -300 \"*default\" \"Name\"\r\n";
  const std::string body = "Source Table Entries: 1\r\n 1 \"a.wav\"\r\nTrack 1: \"T\"\r\n" + line;
  const EdlReadResult r12 = ReadEdlText(Header("1.2") + body);
  ASSERT_EQ(r12.doc.tracks[0].objects.size(), 1u);
  const EdlObject& o = r12.doc.tracks[0].objects[0];
  // Compared with the whole mask, because a test for nonzero would pass with only some of its bits
  // set.
  EXPECT_EQ(o.flags & kEdlObjMuteBits, kEdlObjMuteBits);
  EXPECT_EQ(o.flags & kEdlObjFadeInDefault2, kEdlObjFadeInDefault2);
  EXPECT_EQ(o.fadeIn, 0);             // below 0
  EXPECT_EQ(o.fadeInShape, 200);      // limited
  EXPECT_EQ(o.fadeOutShape, -200);
  EXPECT_EQ(o.fadeOut, 900);
  EXPECT_EQ(o.name, "Name");
  // 65535 * 10^(-6/20) is about 32845.
  EXPECT_NEAR(o.gain, 32845, 2);
}

TEST(Edl, CrossfadesAndOverlongFades) {
  EdlDocument doc;
  doc.sources = {"a.wav"};
  doc.tracks.resize(1);
  EdlObject a;
  a.source = 1;
  a.playOut = a.recordOut = 1000;
  a.fadeOut = 100;
  a.name = "a";
  EdlObject b = a;
  b.playIn = 900;
  b.playOut = 2000;
  b.recordOut = 1100;
  b.fadeIn = 100;
  // The fade-in would end at 1000 but the fade-out starts at 950, so the two meet. The object is
  // 1100 long and each fade becomes 550.
  b.fadeOut = 1050;  // 900 + 100 > 2000 - 1050
  b.name = "b";
  EdlObject c = a;
  c.playIn = 1900;
  c.playOut = 3000;
  c.recordOut = 1100;
  c.fadeIn = 100;
  c.fadeOut = 0;
  c.name = "c";
  doc.tracks[0].objects = {b, a, c};  // read back in track order
  const EdlReadResult r = ReadEdlText(WriteEdlText(doc));
  ASSERT_EQ(r.doc.tracks[0].objects.size(), 3u);
  const EdlObject& ra = r.doc.tracks[0].objects[0];
  const EdlObject& rb = r.doc.tracks[0].objects[1];
  const EdlObject& rc = r.doc.tracks[0].objects[2];
  EXPECT_EQ(ra.name, "a");
  EXPECT_EQ(ra.flags, 0u);
  EXPECT_EQ(rb.name, "b");
  EXPECT_EQ(rb.fadeIn, 550);  // both halve the object's length
  EXPECT_EQ(rb.fadeOut, 550);
  // a and b overlap by 1000 - 900 = 100, but b now fades in over 550, so the crossfade is marked
  // as a mismatch. The flags go to the later object of a pair, which is why a has none.
  EXPECT_EQ(rb.flags, kEdlObjAutoCrossfade | kEdlObjCrossfadeMismatch);
  // c overlaps b by 100 but b fades out over 550.
  EXPECT_EQ(rc.flags, kEdlObjAutoCrossfade | kEdlObjCrossfadeMismatch);
  EdlDocument even = doc;
  even.tracks[0].objects = {a, c};
  // Now c starts 100 before a ends, and a's fade-out and c's fade-in are both 100, so the mismatch
  // bit stays clear.
  even.tracks[0].objects[1].playIn = 900;
  const EdlReadResult r2 = ReadEdlText(WriteEdlText(even));
  ASSERT_EQ(r2.doc.tracks[0].objects.size(), 2u);
  EXPECT_EQ(r2.doc.tracks[0].objects[1].flags, kEdlObjAutoCrossfade);
}

TEST(Edl, HostileInputStaysBounded) {
  std::string hugeName(5000, 'n');
  // The track and marker names lack their closing quote, the curve's track number exceeds 32 bits,
  // and its values overflow a double or are not numbers. Reading must still reach the end with kOk
  // and keep each text within its limit.
  const std::string text = Header() + "Source Table Entries: 1\r\n 1 \"" + std::string(4000, 'p') +
                           "\"\r\nTrack 1: \"" + hugeName + "\r\n" + "1 1 0 10 0 10 0 0 0 0 0 " + hugeName +
                           " 0 0 x y\r\n" + "Markerlist:\r\n5 1 1 1 \"" + hugeName + "\r\n" +
                           "Volume for Track 99999999999999:\r\n1 1e999\r\n2 nan\r\n";
  const EdlReadResult r = ReadEdlText(text);
  ASSERT_EQ(r.status, EdlReadStatus::kOk);
  EXPECT_LE(r.doc.sources[0].size(), 263u);
  EXPECT_LE(r.doc.tracks[0].name.size(), 127u);
  ASSERT_EQ(r.doc.markers.size(), 1u);
  EXPECT_LE(r.doc.markers[0].isrc.size(), 19u);
}

TEST(Edl, ExtractQuotedAndFileNames) {
  std::string out;
  // The result is the index of the closing quote, 8 here, or the text's length when there is no
  // quote. A limit of 0 means none; otherwise it counts one place more than the characters kept,
  // so 3 keeps "cd" and 1 keeps nothing.
  EXPECT_EQ(ExtractQuoted("ab \"cdef\" g", &out, 0), 8u);
  EXPECT_EQ(out, "cdef");
  EXPECT_EQ(ExtractQuoted("\"cdef\"", &out, 3), 3u);
  EXPECT_EQ(out, "cd");
  ExtractQuoted("\"cdef\"", &out, 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(ExtractQuoted("none", &out, 0), 4u);
  // Only the last extension decides, in either case; the dot is required, but a name before it is
  // not.
  EXPECT_TRUE(IsEdlFile("/x/Show.edl"));
  EXPECT_TRUE(IsEdlFile(".EDL"));
  EXPECT_FALSE(IsEdlFile("edl"));
  EXPECT_FALSE(IsEdlFile("/x/Show.edl.wav"));
}

}  // namespace
}  // namespace rx::periphery
