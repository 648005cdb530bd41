// The settings record's reader and writer and the ".vis" set-up files:
// fixed bytes written, and values no window could use refused on reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/core/visu_settings.h"
#include "platform/testing/test_env.h"

namespace rx {
namespace {

// The names handed in are fixed, so a test that leaves its file behind would hand it to the next
// run. The tests therefore remove their files at the end, and some also remove them before
// writing.
std::string Path(const std::string& name) { return rx::testing::TestRoot() + "/" + name; }

// Binary mode keeps the CR LF pairs as they stand on disk, so the expected texts can spell them
// out. A file that cannot be opened gives an empty string, which then shows up as a failed
// comparison.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the next
// line can already read the file. What the file held before is replaced, and binary mode leaves
// "\r\n" untouched on any platform.
void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(VisuSettingsFiles, ASetUpIsWrittenAsTheseSections) {
  VisuSettings r;
  r.type = 3;
  // Flags and colours are set in hex here but stand in the file as decimal numbers: 0x10001A is
  // 1048576 + 26, written as 1048602, and 0x282828 is written as 2631720.
  r.flags = 0x10001A;
  r.peakDecay = 333;
  r.peakMax = -6;
  r.peakMin = -60;
  r.peakHold = 500;
  r.peakHoldDownDecay = 1736;
  r.analyzerBands = 20;
  r.gridColor = 0x282828;
  r.waveColor = 0xFFDFBF;
  r.backColor = 0x51423B;
  r.peakColor0 = 0x00FF00;
  r.peakColor1 = 0x00FFFF;
  r.peakColor2 = 0x0000FF;
  r.rmsColor = 0;
  r.left = 0;
  r.top = 300;
  r.right = 400;
  r.bottom = 500;
  r.fftSize = 2048;
  r.fftOverlap = 0;
  r.fftSmoothingId = 2;
  r.palette = "2006";
  // This is the one range end set by hand. The other three, and the reference peak, show the
  // record's own starting values in the file: 0, 1 and 0 for the ranges, 0 for the reference.
  r.rangeYEnd = 0.5f;
  const std::string path = Path("fft.vis");
  // The whole file is compared below, so nothing from an earlier, broken-off run may be there when
  // the set-up is saved.
  std::remove(path.c_str());
  ASSERT_TRUE(SaveVisuSetupFile(r, path));
  // The comparison is byte for byte: the order of sections and keys (minimum before maximum, top
  // before left), one empty line between sections, six decimals for floats and CR LF line ends all
  // belong to the format.
  EXPECT_EQ(Bytes(path),
            "[Factors]\r\nOsciType=3\r\nOsciFlags=1048602\r\nOsciPeakDecay=333\r\nOsciPeakMin=-60\r\n"
            "OsciPeakMax=-6\r\nOsciPeakHold=500\r\nOsciPeakHoldDownDecay=1736\r\nOsciAnalyzerBands=20\r\n"
            "OsciReferencePeak=0.000000\r\n"
            "\r\n[FftStuff]\r\nOsciFftSize=2048\r\nOsciFftOverlap=0\r\nOsciFftSmoothingId=2\r\n"
            "\r\n[Window]\r\nTop=300\r\nLeft=0\r\nBottom=500\r\nRight=400\r\n"
            "\r\n[Colors]\r\nOsciGridColor=2631720\r\nOsciWaveColor=16768959\r\nOsciBackColor=5325371\r\n"
            "OsciPeakColor0=65280\r\nOsciPeakColor1=65535\r\nOsciPeakColor2=255\r\nOsciRmsColor=0\r\n"
            "OsciPalette=2006\r\n"
            "\r\n[Ranges]\r\nOsciRangeXStart=0.000000\r\nOsciRangeXEnd=1.000000\r\nOsciRangeYStart=0.000000\r\n"
            "OsciRangeYEnd=0.500000\r\n");
  // The round trip holds only because each value set above is one the reader takes. With 1000 as
  // the FFT size, for example, the record read back would hold 2048 and differ.
  VisuSettings back;
  ASSERT_TRUE(LoadVisuSetupFile(back, path));
  EXPECT_TRUE(back == r);
  std::remove(path.c_str());
}

// A refused value costs only its own field; the file still loads. What replaces it is the reader's
// fallback, which need not be the record's starting value: a refused minimum becomes -60 and a
// refused band count 50, while a fresh record holds 0 for both. For the ranges, a NaN end is read
// as 0 and an infinite one as 1.
TEST(VisuSettingsFiles, ValuesNoWindowCanUseAreNotTaken) {
  const struct {
    const char* name;
    const char* section;
    const char* line;
    // A plain function pointer is enough because the lambdas capture nothing. Each looks only at
    // the field its line sets.
    bool (*ok)(const VisuSettings&);
  } cases[] = {
      {"palette leaving the folder", "Colors", "OsciPalette=../x", [](const VisuSettings& r) { return r.palette.empty(); }},
      {"palette with a folder", "Colors", "OsciPalette=a/b", [](const VisuSettings& r) { return r.palette.empty(); }},
      {"palette with a Windows folder", "Colors", "OsciPalette=C:\\pal\\x",
       [](const VisuSettings& r) { return r.palette.empty(); }},
      {"a bare palette", "Colors", "OsciPalette=Fire", [](const VisuSettings& r) { return r.palette == "Fire"; }},
      {"infinite reference", "Factors", "OsciReferencePeak=inf",
       [](const VisuSettings& r) { return r.referencePeak == 0.0f; }},
      {"reference not a number", "Factors", "OsciReferencePeak=nan",
       [](const VisuSettings& r) { return r.referencePeak == 0.0f; }},
      {"a finite reference", "Factors", "OsciReferencePeak=-6.5",
       [](const VisuSettings& r) { return r.referencePeak == -6.5f; }},
      {"range not a number", "Ranges", "OsciRangeXEnd=nan", [](const VisuSettings& r) { return r.rangeXEnd == 0.0f; }},
      {"infinite range", "Ranges", "OsciRangeYEnd=inf", [](const VisuSettings& r) { return r.rangeYEnd == 1.0f; }},
      {"FFT size not offered", "FftStuff", "OsciFftSize=1000", [](const VisuSettings& r) { return r.fftSize == 2048; }},
      {"FFT size too large", "FftStuff", "OsciFftSize=1048576",
       [](const VisuSettings& r) { return r.fftSize == 2048; }},
      {"FFT size offered", "FftStuff", "OsciFftSize=16384", [](const VisuSettings& r) { return r.fftSize == 16384; }},
      {"the smallest FFT size offered", "FftStuff", "OsciFftSize=256",
       [](const VisuSettings& r) { return r.fftSize == 256; }},
      {"a power of two below the list", "FftStuff", "OsciFftSize=128",
       [](const VisuSettings& r) { return r.fftSize == 2048; }},
      {"a power of two above the list", "FftStuff", "OsciFftSize=32768",
       [](const VisuSettings& r) { return r.fftSize == 2048; }},
      {"a minimum of billions of dB", "Factors", "OsciPeakMin=-2147483648",
       [](const VisuSettings& r) { return r.peakMin == -60; }},
      {"a maximum of billions of dB", "Factors", "OsciPeakMax=2147483647",
       [](const VisuSettings& r) { return r.peakMax == 0; }},
      {"billions of bands", "Factors", "OsciAnalyzerBands=2000000000",
       [](const VisuSettings& r) { return r.analyzerBands == 50; }},
      {"no bands", "Factors", "OsciAnalyzerBands=-3", [](const VisuSettings& r) { return r.analyzerBands == 50; }},
      {"zero bands", "Factors", "OsciAnalyzerBands=0", [](const VisuSettings& r) { return r.analyzerBands == 50; }},
      {"a single band", "Factors", "OsciAnalyzerBands=1", [](const VisuSettings& r) { return r.analyzerBands == 1; }},
      {"as many bands as the largest transform has bins", "Factors", "OsciAnalyzerBands=8192",
       [](const VisuSettings& r) { return r.analyzerBands == 8192; }},
      {"a minimum a menu offers", "Factors", "OsciPeakMin=-90", [](const VisuSettings& r) { return r.peakMin == -90; }},
      {"a maximum a menu offers", "Factors", "OsciPeakMax=6", [](const VisuSettings& r) { return r.peakMax == 6; }},
      {"unknown window", "FftStuff", "OsciFftSmoothingId=9",
       [](const VisuSettings& r) { return r.fftSmoothingId == -1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("case.vis");
    // The type is there in each case because a file without one is no set-up, and the load below
    // would return false before any field could be checked.
    std::string text = "[Factors]\r\nOsciType=3\r\n";
    // A line for [Factors] continues the section already open; any other line first opens its own.
    // So "OsciPeakMin=-90" follows OsciType directly, while "OsciPalette=Fire" comes after a
    // [Colors] header, and no header appears twice.
    if (std::string(c.section) == "Factors")
      text += std::string(c.line) + "\r\n";
    else
      text += "[" + std::string(c.section) + "]\r\n" + c.line + "\r\n";
    Put(path, text);
    VisuSettings r;
    ASSERT_TRUE(LoadVisuSetupFile(r, path));
    EXPECT_TRUE(c.ok(r));
    std::remove(path.c_str());
  }
}

// A slot no window ever filled is kept as an empty record: type -1 and the
// record's zero values, which the profile's reader gives back as empty.
TEST(VisuSettingsFiles, AnEmptySlotIsWrittenAsTheseKeys) {
  const std::string ini = Path("visu_empty_slot.ini");
  std::remove(ini.c_str());
  // The slot's letter and number form the ending of the section names, here _P1.
  SaveVisuSettings(VisuSettings{}, nullptr, {'P', 1}, ini, 0, 0);
  const std::string text = Bytes(ini);
  // Cutting at the first empty line leaves the first section without its final CR LF, which is why
  // the expected text ends at the reference peak's last digit. If there were no empty line, the
  // whole text would be compared and the check would fail.
  EXPECT_EQ(text.substr(0, text.find("\r\n\r\n")),
            "[Factors_P1]\r\nOsciType=-1\r\nOsciFlags=0\r\nOsciPeakDecay=0\r\nOsciPeakMin=0\r\nOsciPeakMax=0\r\n"
            "OsciPeakHold=0\r\nOsciPeakHoldDownDecay=0\r\nOsciAnalyzerBands=0\r\nOsciReferencePeak=0.000000");
  // The FFT fields of an untouched record are not all zero: it starts with size 2048 and window
  // -1, and these are written like any other value.
  EXPECT_NE(text.find("[FftStuff_P1]\r\nOsciFftSize=2048\r\nOsciFftOverlap=0\r\nOsciFftSmoothingId=-1\r\n"),
            std::string::npos);
  VisuSettings back;
  // A type other than -1 beforehand shows that the reader itself puts the -1 there.
  back.type = 4;
  // An empty slot still returns true. A caller learns that the slot is empty from the type, not
  // from the result.
  EXPECT_TRUE(LoadVisuSettings(back, {'P', 1}, ini, -1, kVisModePlayback, VisWorkArea{}));
  EXPECT_EQ(back.type, -1);
  std::remove(ini.c_str());
}

TEST(VisuSettingsFiles, AFileWithoutAnAnalyserTypeIsNoSetUp) {
  const std::string path = Path("none.vis");
  Put(path, "[Colors]\r\nOsciPalette=Fire\r\n");
  VisuSettings r;
  r.type = 2;
  r.palette = "Keep";
  // The palette in the file is a valid one, yet the record keeps its own: without a type, a
  // refused file changes nothing that is checked here.
  EXPECT_FALSE(LoadVisuSetupFile(r, path));
  EXPECT_EQ(r.palette, "Keep");
  EXPECT_FALSE(LoadVisuSetupFile(r, Path("absent.vis")));
  // A set-up that cannot be written (its folder is a file) is reported.
  EXPECT_FALSE(SaveVisuSetupFile(r, path + "/x.vis"));
  // The file may go only now, since the save above relies on its path being a file and not a
  // folder.
  std::remove(path.c_str());
}

// A record kept in the profile: the sections a slot and a kind's defaults
// are read from, and the same refusals as for a set-up file.
TEST(VisuSettingsFiles, SlotsAndKindDefaultsReadTheirOwnSections) {
  const std::string ini = Path("visu_slots.ini");
  // One profile holds all the records side by side. A slot's sections end in its letter and
  // number, as in _P2, and a kind's defaults in _Def_, the group's letter and the kind's name, as
  // in _Def_R_Fft1.
  Put(ini,
      "[Factors_P2]\r\nOsciType=2\r\n[Colors_P2]\r\nOsciPalette=../../etc/x\r\n"
      "[FftStuff_P2]\r\nOsciFftSize=3000\r\n[Ranges_P2]\r\nOsciRangeXStart=nan\r\n"
      "[Factors_R5]\r\nOsciType=6\r\n[Colors_R5]\r\nOsciPalette=CorrMet\r\n"
      "[Factors_Def_R_Fft1]\r\nOsciType=3\r\nOsciAnalyzerBands=77\r\n");
  // A case names either a slot, with kind -1, or a kind, with an empty slot; the mode then picks
  // the group whose defaults are read. The results differ when nothing is stored: a slot never
  // stored gives true with type -1, a kind without stored defaults gives false.
  const struct {
    const char* name;
    VisSlot slot;
    int kind, mode;
    bool stands;
    int32_t type;
    const char* palette;
  } cases[] = {
      {"playback slot 2", {'P', 2}, -1, kVisModePlayback, true, 2, ""},
      {"record slot 5", {'R', 5}, -1, kVisModeRecord, true, 6, "CorrMet"},
      {"a slot never stored", {'P', 9}, -1, kVisModePlayback, true, -1, ""},
      {"the record group's spectroscope", {}, 3, kVisModeRecord, true, 3, ""},
      {"the playback group has none", {}, 3, kVisModePlayback, false, -1, ""},
      {"a kind without a name", {}, 12, kVisModePlayback, false, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VisuSettings r;
    // No case expects 99, so a type the reader failed to set would be noticed.
    r.type = 99;
    EXPECT_EQ(LoadVisuSettings(r, c.slot, ini, c.kind, c.mode, VisWorkArea{}), c.stands);
    if (c.kind == 12) continue;  // nothing read
    EXPECT_EQ(r.type, c.type);
    EXPECT_EQ(r.palette, c.palette);
    // Slot P2 stores 3000 and a NaN range start, so here both refusals are tested; in the other
    // cases nothing is stored for these two fields.
    EXPECT_EQ(r.fftSize, kDefaultFftSize) << "only offered sizes";
    EXPECT_EQ(r.rangeXStart, 0.0f);
  }
  VisuSettings spectro;
  ASSERT_TRUE(LoadVisuSettings(spectro, {}, ini, 3, kVisModeRecord, VisWorkArea{}));
  EXPECT_EQ(spectro.analyzerBands, 77);
  // Written back under the sections the reader takes them from.
  spectro.analyzerBands = 31;
  // With an empty slot the group letter selects the defaults' sections, and the record's type 3
  // supplies the name Fft1. With a slot given, as in the next call, the sections take the slot's
  // ending and the letter is 0.
  SaveVisuSettings(spectro, nullptr, {}, ini, 'R', 0);
  SaveVisuSettings(spectro, nullptr, {'P', 10}, ini, 0, 0);
  // Both saves went to the same file, so finding both sets of sections also shows that the second
  // save left the first one's in place.
  const std::string text = Bytes(ini);
  for (const char* section : {"[Factors_Def_R_Fft1]", "[Colors_Def_R_Fft1]", "[Ranges_Def_R_Fft1]",
                              "[FftStuff_Def_R_Fft1]", "[Window_Def_R_Fft1]", "[Factors_P10]", "[Window_P10]"})
    EXPECT_NE(text.find(section), std::string::npos) << section;
  std::remove(ini.c_str());
}

// Each kind's name, which its defaults' sections carry, and the menu
// command that chooses it, the word its drawing reads (only the two
// spectrum kinds set one); kinds 5 and 9 have no analyser.
TEST(VisuKinds, EachKindsNameSectionsAndCommand) {
  const std::string ini = Path("visu_kind_names.ini");
  const struct {
    int32_t kind;
    const char* name;  // "" none
    uint32_t command;
    bool analyser;
    uint32_t displayWord;
  } cases[] = {
      {0, "Osci", 33708, true, 0},  {1, "Phase", 33709, true, 0}, {2, "Peak", 33710, true, 0},
      {3, "Fft1", 33711, true, 1},  {4, "Fft2", 33719, true, 256}, {5, "Fft3", 0, false, 0},
      {6, "Corr", 33969, true, 0},  {7, "Dir", 33970, true, 0},   {8, "Bit", 33971, true, 0},
      {9, "Tuner", 33984, false, 0}, {10, "", 0, false, 0},       {-1, "", 0, false, 0},
  };
  std::string sections;
  // Each named kind gets its own band count, 40 plus its number, so Fft2 has 44. Reading another
  // kind's sections would therefore give a wrong count below.
  for (const auto& c : cases)
    if (*c.name != '\0')
      sections += std::string("[Factors_Def_P_") + c.name + "]\r\nOsciType=" + std::to_string(c.kind) +
                  "\r\nOsciAnalyzerBands=" + std::to_string(40 + c.kind) + "\r\n";
  Put(ini, sections);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // For a kind without a name the call must empty the string as well as return false; the "x"
    // makes a string left alone visible.
    std::string name = "x";
    EXPECT_EQ(GetVisualisationKindName(name, c.kind), *c.name != '\0');
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(VisuKindHasAnalyser(c.kind), c.analyser);
    // Stopping here also keeps kVisuKinds from being indexed with -1.
    if (*c.name == '\0') continue;
    EXPECT_EQ(kVisuKinds[c.kind].command, c.command);
    EXPECT_EQ(kVisuKinds[c.kind].displayWord, c.displayWord);
    VisuSettings r;
    // Kinds 5 and 9 pass here too: having no analyser does not stop their stored defaults from
    // being read.
    EXPECT_TRUE(LoadVisuSettings(r, {}, ini, c.kind, kVisModePlayback, VisWorkArea{}));
    EXPECT_EQ(r.analyzerBands, 40 + c.kind) << "read from the kind's own sections";
  }
  std::remove(ini.c_str());
}

// Every kind's built-in defaults, field by field; the fields a kind does
// not name keep what the record held (-7 and the like below).
TEST(VisuSettingsFiles, EveryKindsBuiltInDefaults) {
  // Kind 5 is missing from the table because it has no built-in defaults; the call returns false
  // for it, as the last test here checks.
  const struct {
    int32_t kind;
    int32_t flags, speed, maxDb, minDb, bands;
    int32_t fftSize, fftOverlap, fftWindow;
    const char* palette;
    uint32_t back, level0, level1;
    int32_t left, top, right, bottom;
  } cases[] = {
      {0, 0x402, 333, 0, 0, 0, -7, -8, -9, "", 0x51423B, 0x00FF00, 0x00FFFF, 0, 300, 400, 500},
      {1, 0x402, 100, 0, 0, 0, -7, -8, -9, "", 0x51423B, 0x00FF00, 0x00FFFF, 0, 300, 200, 500},
      {2, 0x240A, 333, 0, -60, 2, -7, -8, -9, "2006", 0x51423B, 0x00FF00, 0x00FFFF, 0, 300, 150, 718},
      {3, 0x10001A, 333, -6, -60, 20, 2048, 0, 2, "2006", 0x51423B, 0x00FF00, 0x00FFFF, 0, 300, 400, 500},
      {4, 0x50000A, 50, -6, -90, 200, 2048, 50, 2, "2006", 0x51423B, 0x2D5A00, 0x80FFFF, 0, 300, 400, 500},
      {6, 0x0A, 50, 0, -90, 0, -7, -8, -9, "CorrMet", 0x000000, 0x00FF00, 0x00FFFF, 0, 400, 400, 500},
      {7, 0x0A, 50, 0, -90, 0, -7, -8, -9, "DirMet", 0x000000, 0x00FF00, 0x00FFFF, 0, 400, 400, 500},
      {8, 0, 1000, 0, 0, 0, -7, -8, -9, "2006", 0x51423B, 0x00FF00, 0x00FFFF, 0, 400, 200, 500},
      {9, 0x0A, 1000, 0, -90, 0, -7, -8, -9, "TunerMet", 0x51423B, 0x00FF00, 0x00FFFF, 0, 400, 200, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    VisuSettings s;
    // These values are no real settings, so a field still holding them was not touched. Only the
    // two spectrum kinds, 3 and 4, replace them.
    s.fftSize = -7, s.fftOverlap = -8, s.fftSmoothingId = -9;
    s.rmsColor = 0x123456;
    s.left = s.top = s.right = s.bottom = -1;
    // The tall-meter flag matters to kind 2 alone in this table: without it the peak meter would
    // keep the -1 rectangle set above instead of getting 0, 300, 150, 718.
    ASSERT_TRUE(SetVisualisationDefaults(s, c.kind, kVisDefaultsBuiltInOnly | kVisDefaultsTallMeter));
    EXPECT_EQ(s.type, c.kind);
    EXPECT_EQ(s.flags, c.flags);
    EXPECT_EQ(s.peakDecay, c.speed);
    EXPECT_EQ(s.peakMax, c.maxDb);
    EXPECT_EQ(s.peakMin, c.minDb);
    EXPECT_EQ(s.analyzerBands, c.bands);
    EXPECT_EQ(s.peakHold, 500);
    EXPECT_EQ(s.peakHoldDownDecay, 1736);
    EXPECT_EQ(s.fftSize, c.fftSize);
    EXPECT_EQ(s.fftOverlap, c.fftOverlap);
    EXPECT_EQ(s.fftSmoothingId, c.fftWindow);
    EXPECT_EQ(s.palette, c.palette);
    EXPECT_EQ(s.gridColor, 0x282828u);
    EXPECT_EQ(s.waveColor, 0xFFDFBFu);
    EXPECT_EQ(s.backColor, c.back);
    EXPECT_EQ(s.peakColor0, c.level0);
    EXPECT_EQ(s.peakColor1, c.level1);
    EXPECT_EQ(s.peakColor2, 0x0000FFu);
    // No kind sets the RMS colour, so the value given before the call has to come through
    // unchanged.
    EXPECT_EQ(s.rmsColor, 0x123456u);
    EXPECT_EQ(s.left, c.left);
    EXPECT_EQ(s.top, c.top);
    EXPECT_EQ(s.right, c.right);
    EXPECT_EQ(s.bottom, c.bottom);
  }
}

// The stored defaults come from the group the flags name, playback before
// record, and without either from the group of the letter last used.
TEST(VisuSettingsFiles, TheStoredDefaultsOfTheGroupTheFlagsOrTheLastLetterName) {
  const std::string ini = Path("visu_group_defaults.ini");
  Put(ini,
      "[Factors_Def_P_Corr]\r\nOsciType=6\r\nOsciPeakDecay=77\r\n"
      "[Factors_Def_R_Corr]\r\nOsciType=6\r\nOsciPeakDecay=88\r\n");
  // The letter contradicts the flags wherever flags are set, so those cases show that the flags
  // win: playback with letter 'R' still gives 77. With both flags playback comes first, and only
  // with none does the letter decide.
  const struct {
    int flags;
    char letter;
    int32_t speed;
  } cases[] = {
      {kVisModePlayback, 'R', 77}, {kVisModeRecord, 'P', 88}, {kVisModePlayback | kVisModeRecord, 'R', 77},
      {0, 'R', 88},                {0, 'P', 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.flags << " " << c.letter);
    VisuSettings s;
    // The built-in speed of this kind is 50, so neither 77 nor 88 could come from the built-in
    // values by accident.
    ASSERT_TRUE(SetVisualisationDefaults(s, kVisuCorr, c.flags, ini, c.letter));
    EXPECT_EQ(s.peakDecay, c.speed);
  }
  std::remove(ini.c_str());
}

// The defaults a new window of a kind starts with.
TEST(VisuSettingsFiles, KindDefaults) {
  const std::string ini = Path("visu_defaults.ini");
  // Only the playback group's correlation meter has stored defaults. The spectrogramme finds none
  // and gets its built-in values, although its flags do not ask for built-in ones only.
  Put(ini, "[Factors_Def_P_Corr]\r\nOsciType=6\r\nOsciPeakDecay=77\r\n");
  const struct {
    const char* name;
    int32_t kind;
    int flags;
    bool result;
    int32_t speed, minDb, bands, fftOverlap, top, bottom;
    const char* palette;
    uint32_t level0;
  } cases[] = {
      {"spectrogramme", 4, kVisModePlayback, true, 50, -90, 200, 50, 300, 500, "2006", 0x2D5A00},
      {"stored correlation defaults stand", 6, kVisModePlayback, true, 77, -60, 50, 0, 1080 - 325, 1080 - 25, "", 0x00FF00},
      {"built-in correlation meter", 6, kVisModePlayback | kVisDefaultsBuiltInOnly, true, 50, -90, 0, 0, 400, 500,
       "CorrMet", 0x00FF00},
      {"peak meter keeps its rectangle", 2, kVisModeRecord | kVisDefaultsBuiltInOnly, true, 333, -60, 2, 0, 1, 2,
       "2006", 0x00FF00},
      {"tall peak meter", 2, kVisModeRecord | kVisDefaultsBuiltInOnly | kVisDefaultsTallMeter, true, 333, -60, 2, 0,
       300, 718, "2006", 0x00FF00},
      {"kind 5", 5, kVisDefaultsBuiltInOnly, false, 0, 0, 0, 0, 1, 2, "x", 0},
      {"kind 12", 12, kVisDefaultsBuiltInOnly, false, 0, 0, 0, 0, 1, 2, "x", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VisuSettings s;
    // Values set beforehand show what a call leaves alone: the peak meter without the tall flag
    // keeps top 1 and bottom 2, and an unknown kind keeps the palette "x".
    s.flags = 0x55;
    s.top = 1;
    s.bottom = 2;
    s.palette = "x";
    EXPECT_EQ(SetVisualisationDefaults(s, c.kind, c.flags, ini), c.result);
    EXPECT_EQ(s.type, c.kind);
    // A kind without defaults still changes the record: its type is stored and the flags go from
    // 0x55 to 0. The zeros in the table's remaining columns are not compared for these cases.
    if (!c.result) {
      EXPECT_EQ(s.flags, 0) << "the kind is stored and the flags cleared";
      EXPECT_EQ(s.palette, c.palette);
      continue;
    }
    EXPECT_EQ(s.peakDecay, c.speed);
    EXPECT_EQ(s.peakMin, c.minDb);
    EXPECT_EQ(s.analyzerBands, c.bands);
    EXPECT_EQ(s.fftOverlap, c.fftOverlap);
    EXPECT_EQ(s.top, c.top);
    EXPECT_EQ(s.bottom, c.bottom);
    EXPECT_EQ(s.palette, c.palette);
    EXPECT_EQ(s.peakColor0, c.level0);
  }
  std::remove(ini.c_str());
}

}  // namespace
}  // namespace rx
