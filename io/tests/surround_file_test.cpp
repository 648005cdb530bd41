// The surround set-up file (".sur") against hand-written text, its old
// form, its defaults and its conversions; and the words a project file
// keeps of a track's set-up ("tsur") against hand-written bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/mixing/surround_setup.h"
#include "engine/projectfile/riff_bytes.h"
#include "engine/projectfile/track_mix_chunks.h"
#include "engine/services/mix_records.h"
#include "io/surround/surround_file.h"
#include "io/surround/surround_gains.h"
#include "platform/base/profile.h"

namespace rx {
namespace {

// Feeds hand-made text and bytes to the readers of a surround set-up, checks the fields, and
// writes them out again to compare. For the text form a set-up goes through StoreSurroundSetup
// into an IniFile and comes back through LoadSurroundSetup, both taking the speaker layout, whose
// position codes name the speakers' sections. Internal units and the file's display units differ,
// so the conversions are also checked alone. The project chunk holds bare 32-bit words and is
// checked by position. The last test carries loaded set-ups on into the gain computation, where a
// bad number would be heard.
SpeakerLayout Layout() {
  SpeakerLayout l;
  InitSpeakerLayout(&l, nullptr);
  return l;
}

SurroundSetup FreshSetup() {
  SurroundSetup s;
  InitSurroundSetup(&s);
  return s;
}

// Gives the text the line ends the serializer writes, so the expected strings can be spelled with
// plain newlines.
std::string Crlf(const std::string& lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

TEST(SurroundSetupFile, WritesTheExpectedText) {
  SurroundSetup s = FreshSetup();
  // Place 400, 220 is written in percent from the centre: (500 - 400) / 500 = 20 to the left and
  // (333 - 220) / 333 = 33.933934 to the front.
  s.sourceX[0] = 400;
  s.sourceY[0] = 220;
  s.speakerLevel[4] = 0.5f;
  // The file keeps whole delays only: 12.75 is written as 12, and the fraction is gone when it is
  // read back.
  s.speakerDelay[2][0] = 12.75f;
  s.channelFlags[3] = 1;
  s.matrixVolume[0][0] = 0.25f;  // not written outside matrix mode
  platform::IniFile ini;
  StoreSurroundSetup(Layout(), s, &ini);
  // The section body of a speaker left at its defaults. The sections follow the speaker order of
  // the layout, so speaker 2 is 40092, speaker 3 is 40036 and speaker 4 is 25600.
  const std::string speaker = "TrackOffset=1.000000\nLeft-Delay=0\nRight-Delay=0\nChannelFlags=0\n";
  const std::string want = Crlf(
      "[SurroundPan]\nVersion=9001\nPannerMode=0\nSourceMode=5\nFadeCurvePara=68.000000\nFadeLenght=64.000000\n"
      "SigmaKonstFlag=0\nSigmaConstLevel=0.000000\nFadeOffset=1.000000\nCenterLevel=1.000000\n"
      "LFE-Volume=0.000000\nXSourcePositionStatic=20.000000\nYSourcePositionStatic=33.933934\n"
      "ParallelVectorX=200.000000\nParallelVectorY=0.000000\nPanLawLevel=3.000000\nTrackFlags=0\nLFE-On=0\n"
      "\n[25756]\n" + speaker + "\n[25700]\n" + speaker +
      "\n[40092]\nTrackOffset=1.000000\nLeft-Delay=12\nRight-Delay=0\nChannelFlags=0\n"
      "\n[40036]\nTrackOffset=1.000000\nLeft-Delay=0\nRight-Delay=0\nChannelFlags=1\n"
      "\n[25600]\nTrackOffset=0.500000\nLeft-Delay=0\nRight-Delay=0\nChannelFlags=0\n"
      "\n[16777216]\n" + speaker);
  // Compares the text byte for byte, so the order of keys, the six decimals, the blank lines and
  // the line ends are all part of the format.
  EXPECT_EQ(ini.Serialize(), want);

  // Read back into a fresh set-up: the place and the speakers' values.
  SurroundSetup back = FreshSetup();
  // Cleared first, so that 400 and 220 can only have come from the file and not from the defaults.
  back.sourceX[0] = back.sourceY[0] = 0;
  LoadSurroundSetup(Layout(), ini, &back);
  EXPECT_EQ(back.sourceX[0], 400);
  EXPECT_EQ(back.sourceY[0], 220);
  EXPECT_EQ(back.fadeLength, 40);
  EXPECT_EQ(back.speakerLevel[4], 0.5f);
  EXPECT_EQ(back.speakerDelay[2][0], 12.0f);
  EXPECT_EQ(back.channelFlags[3], 1);
  EXPECT_EQ(back.matrixVolume[0][0], 0.0f);
}

TEST(SurroundSetupFile, MatrixModeKeysAndWidthOfThePanningLaw) {
  SurroundSetup s = FreshSetup();
  s.pannerMode = 3;
  s.matrixVolume[1][1] = 0.75f;
  platform::IniFile ini;
  StoreSurroundSetup(Layout(), s, &ini);
  // The first index is the speaker and the second the side: [1][1] is the right side of speaker 1,
  // whose section is 25700.
  EXPECT_EQ(ini.GetString("25700", "MatrixVolR", ""), "0.750000");
  SurroundSetup back = FreshSetup();
  LoadSurroundSetup(Layout(), ini, &back);
  EXPECT_EQ(back.matrixVolume[1][1], 0.75f);
  // In panning-law mode a width of 100 is written as 10 and read as 90.
  s = FreshSetup();
  s.pannerMode = 1;
  s.fadeLength = 100;
  platform::IniFile law;
  StoreSurroundSetup(Layout(), s, &law);
  EXPECT_EQ(law.GetString("SurroundPan", "FadeLenght", ""), "10.000000");
  LoadSurroundSetup(Layout(), law, &back);
  EXPECT_EQ(back.fadeLength, 90);
}

// What a file read gives, from hand-written files.
TEST(SurroundSetupFile, ReadsOldFilesDefaultsAndDamage) {
  struct Case {
    const char* what;
    const char* text;
    void (*check)(const SurroundSetup&);
  };
  // A file counts as old when Version is missing or, as with 7 here, too low; its numbers are then
  // taken as internal units without conversion. From 9001 on, the place is in percent and speakers
  // have sections of their own.
  const Case cases[] = {
      {"a negative pan law reads as its size", "[SurroundPan]\nVersion=9001\nPanLawLevel=-4.5\n",
       [](const SurroundSetup& s) { EXPECT_EQ(s.panLawLevel, 4.5f); }},
      {"no Version: an old file with numbered keys and internal units",
       "[SurroundPan]\nTrackOffset0=0.5\nLeft-Delay0=12.5\nChannelFlags4=1\nFadeLenght=30\n"
       "XSourcePositionStatic=250\nYSourcePositionStatic=100\n[25756]\nTrackOffset=0.25\n",
       [](const SurroundSetup& s) {
         // The numbered key wins in an old file: 0.5 from TrackOffset0, not the 0.25 in the
         // speaker's section.
         EXPECT_EQ(s.speakerLevel[0], 0.5f);
         EXPECT_EQ(s.speakerDelay[0][0], 12.5f);
         EXPECT_EQ(s.channelFlags[4], 1);
         EXPECT_EQ(s.fadeLength, 30);
         EXPECT_EQ(s.sourceX[0], 250);
         EXPECT_EQ(s.sourceY[0], 100);
       }},
      {"an old file without positions: internal 1.0", "[SurroundPan]\nVersion=7\n",
       [](const SurroundSetup& s) {
         EXPECT_EQ(s.sourceX[0], 1);
         EXPECT_EQ(s.fadeLength, 40);
       }},
      {"a speaker without its section: level 1, no delay, no flags",
       "[SurroundPan]\nVersion=9001\n[25756]\nTrackOffset=0.3\nLeft-Delay=4\nChannelFlags=1\n",
       [](const SurroundSetup& s) {
         EXPECT_EQ(s.speakerLevel[0], 0.3f);
         EXPECT_EQ(s.speakerDelay[0][0], 4.0f);
         EXPECT_EQ(s.speakerLevel[1], 1.0f);
         EXPECT_EQ(s.speakerDelay[1][0], 0.0f);
         EXPECT_EQ(s.channelFlags[1], 0);
       }},
      {"an empty file: the file's defaults", "",
       [](const SurroundSetup& s) {
         EXPECT_EQ(s.pannerMode, 0);
         EXPECT_EQ(s.sourceMode, 5);
         // A missing key takes the reader's default, which need not be that of a fresh set-up: a
         // fresh one writes 0 for this level and for the LFE volume, while an empty file reads as
         // 4.5 and 1.
         EXPECT_EQ(s.sigmaConstLevel, 4.5f);
         EXPECT_EQ(s.lfeVolume, 1.0f);
         EXPECT_EQ(s.sourceX[0], 1);  // no Version: an old file
       }},
      {"modes out of range are replaced", "[SurroundPan]\nVersion=9001\nPannerMode=7\nSourceMode=-1\n",
       [](const SurroundSetup& s) {
         EXPECT_EQ(s.pannerMode, 0);
         EXPECT_EQ(s.sourceMode, 5);
       }},
      {"damaged numbers read as 0 or their nearest", "[SurroundPan]\nVersion=9001\nFadeOffset=abc\n"
       "XSourcePositionStatic=1e300\n[40092]\nLeft-Delay=1e39\n",
       [](const SurroundSetup& s) {
         // Text that is no number reads as 0, not as the default of 1 that a missing key gives.
         EXPECT_EQ(s.fadeOffset, 0.0f);
         // A huge percentage lies far to the left, and left is towards smaller x, so the nearest
         // value that fits is negative. A careless conversion to an integer could give anything
         // here.
         EXPECT_LT(s.sourceX[0], 0);
       }},
      {"negative matrix volumes become 0", "[SurroundPan]\nVersion=9001\nPannerMode=3\n[25756]\nMatrixVolL=-2\n"
       "MatrixVolR=0.5\n",
       [](const SurroundSetup& s) {
         EXPECT_EQ(s.matrixVolume[0][0], 0.0f);
         EXPECT_EQ(s.matrixVolume[0][1], 0.5f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::IniFile ini;
    ini.Parse(Crlf(c.text));
    SurroundSetup s = FreshSetup();
    // A marker in a source point the file does not carry, to show that loading leaves it alone.
    s.sourceX[3] = 77;
    LoadSurroundSetup(Layout(), ini, &s);
    c.check(s);
    EXPECT_EQ(s.sourceX[3], 77) << "the other source points stay";
    // Whatever was read writes out without fault.
    platform::IniFile out;
    // Nothing is compared afterwards; the step is there to run the writer on extreme values such
    // as a delay read from 1e39, which is more than a float holds.
    StoreSurroundSetup(Layout(), s, &out);
  }
}

// Runs each pair both ways. Examples: x 400 is (500 - 400) / 5 = 20 percent, y 666 is -100, and a
// delay of 441 samples at 44100 is 10 milliseconds. In mode 2 the width passes through unchanged,
// while mode 0 shows 40 as 64.
TEST(SurroundSetupFile, Conversions) {
  const struct {
    int kind, mode;
    double internal, display;
  } cases[] = {
      {kSurroundValueX, 0, 400, 20},         {kSurroundValueX, 0, 0, 100},
      {kSurroundValueY, 0, 0, 100},          {kSurroundValueY, 0, 666, -100},
      {kSurroundValueWidth, 0, 40, 64},      {kSurroundValueWidth, 0, -100, 20},
      {kSurroundValueWidth, 2, 150, 150},    {kSurroundValueDelay, 0, 441, 10},
      {kSurroundValueTenths, 0, 150, 15},    {kSurroundValuePanLaw, 0, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.internal));
    EXPECT_NEAR(SurroundDisplayValue(c.kind, c.internal, c.mode, 44100), c.display, 1e-9);
    EXPECT_NEAR(SurroundInternalValue(c.kind, c.display, c.mode, 44100), c.internal, 1e-3);
  }
  // Panning-law mode scales and clamps the place.
  EXPECT_NEAR(SurroundDisplayValue(kSurroundValueX, 0, 1, 44100), 100.0, 1e-9);
  // The panning law stretches x by 1.07: 400 gives 20 * 1.07 = 21.4, and the left edge would give
  // 107 but is held at 100.
  EXPECT_NEAR(SurroundDisplayValue(kSurroundValueX, 400, 1, 44100), 21.4, 1e-9);
  // A negative delay becomes 0, and a kind the conversion does not know, such as 9, gives 0 as
  // well.
  EXPECT_EQ(SurroundInternalValue(kSurroundValueDelay, -3, 0, 44100), 0.0);
  EXPECT_EQ(SurroundDisplayValue(9, 1, 0, 44100), 0.0);
}

// The words of a "tsur" chunk, from hand-written bytes: file word i names
// its set-up field in the order stored projects have them, and writing the
// set-up back gives the same bytes.
TEST(TrackSurroundChunk, HandWrittenWordsReadIntoTheirFieldsAndWriteBack) {
  std::string bytes(projectfile::kTrackSurroundSize, '\0');
  // Word i holds 1000 + i, so the value found in a field names the file word it came from:
  // fadeLength reading 1012 was filled from word 12.
  for (size_t i = 0; i < bytes.size() / 4; ++i) {
    projectfile::PutU32(reinterpret_cast<uint8_t*>(&bytes[4 * i]), static_cast<uint32_t>(1000 + i));
  }
  // Float fields receive the same bits as the integers, so the expected value is made by
  // reinterpreting the word, not by converting it. The comparisons can be exact.
  const auto f = [](int32_t w) { return std::bit_cast<float>(w); };
  TrackMixSettings tms{};
  SurroundSetupStorage& storage = tms.surround;
  // Filled with defaults before the read, so that the fields the chunk does not carry have known
  // values to be checked below.
  InitSurroundSetup(GetTrackSurroundSetup(&tms));
  projectfile::ReadTrackSurround(bytes, &storage);
  SurroundSetup s;
  // The storage is plain bytes, so the set-up is copied out to look at its fields, and copied
  // again after the second read.
  std::memcpy(&s, storage.bytes, sizeof s);
  EXPECT_EQ(s.sourceX[0], 1000);
  EXPECT_EQ(s.sourceX[4], 1004);
  EXPECT_EQ(s.sourceY[0], 1005);
  EXPECT_EQ(s.fadeOffset, f(1010));
  EXPECT_EQ(s.fadeLength, 1012);
  EXPECT_EQ(s.showSoundField, 1023);
  EXPECT_EQ(s.speakerLevel[0], f(1024));
  EXPECT_EQ(s.speakerLevel[31], f(1055));
  EXPECT_EQ(s.fieldZoom, 1056);
  EXPECT_EQ(s.sourceMode, 1057);
  EXPECT_EQ(s.pannerMode, 1058);
  EXPECT_EQ(s.centerLevel, f(1061));
  EXPECT_EQ(s.channelFlags[0], 1062);
  EXPECT_EQ(s.channelFlags[31], 1093);
  EXPECT_EQ(s.panLawLevel, f(1094));
  EXPECT_EQ(s.matrixVolume[0][0], f(1095));
  EXPECT_EQ(s.matrixVolume[31][1], f(1158));
  // What the file does not carry stays.
  EXPECT_EQ(s.staticX[4], 700);
  EXPECT_EQ(s.currentY[0], 220);
  EXPECT_EQ(s.extra, 0u);
  // Covers the words not looked at one by one above: a word dropped or put in another place would
  // change the bytes.
  EXPECT_EQ(projectfile::TrackSurroundBytes(storage), bytes);
  // A short chunk (an older writer) gives the rest their reader defaults.
  projectfile::ReadTrackSurround(std::string_view(bytes).substr(0, 40), &storage);
  std::memcpy(&s, storage.bytes, sizeof s);
  // 40 bytes are ten words, and word 9, the last one present, is sourceY[4]. Word 10 is missing,
  // so fadeOffset must go back to 1.0 and not keep the value of the full read before.
  EXPECT_EQ(s.sourceY[4], 1009);
  EXPECT_EQ(s.fadeOffset, 1.0f);
  EXPECT_EQ(s.panLawLevel, 3.0f);
}

// Numbers a damaged or hand-edited file holds that no edit field lets
// through (not a number, infinite, far out): the gains the mix takes from
// what was read stay finite in every mode, so such a preset never turns a
// track into noise or silence of NaNs.
TEST(SurroundSetupFile, DamagedNumbersNeverReachTheGainsAsNaN) {
  // Two kinds of bad input: the first three are not finite numbers at all, the last two are finite
  // as a double but far beyond a float.
  const char* const values[] = {"nan", "inf", "-inf", "1e300", "-1e300"};
  const char* const keys[] = {"FadeCurvePara", "FadeLenght",   "SigmaConstLevel",       "FadeOffset",
                              "CenterLevel",   "LFE-Volume",   "XSourcePositionStatic", "YSourcePositionStatic",
                              "ParallelVectorX", "ParallelVectorY", "PanLawLevel"};
  // Modes 0 to 2 work out their gains from these keys; matrix mode takes its gains from the matrix
  // volumes and is left out.
  for (int mode = 0; mode < 3; ++mode) {
    for (const char* key : keys) {
      for (const char* value : values) {
        // With the flag on, the constant-sum step takes part too, and with it the use of
        // SigmaConstLevel.
        for (int sigma = 0; sigma < 2; ++sigma) {
          SCOPED_TRACE(std::string(key) + "=" + value + " mode " + std::to_string(mode) + " sigma " +
                       std::to_string(sigma));
          platform::IniFile ini;
          ini.Parse("[SurroundPan]\nVersion=9001\nPannerMode=" + std::to_string(mode) +
                    "\nSigmaKonstFlag=" + std::to_string(sigma) + "\n" + key + "=" + value +
                    "\n");
          SurroundSetup s = FreshSetup();
          LoadSurroundSetup(Layout(), ini, &s);
          // Without the key: what a value that is no number reads as.
          platform::IniFile plain;
          // The same file without the damaged key; its gains are the reference for values that are
          // no number.
          plain.Parse("[SurroundPan]\nVersion=9001\nPannerMode=" + std::to_string(mode) +
                      "\nSigmaKonstFlag=" + std::to_string(sigma) + "\n");
          SurroundSetup missing = FreshSetup();
          LoadSurroundSetup(Layout(), plain, &missing);
          // True for the two 1e300 values, which only have to give finite gains, and false for nan
          // and the infinities, which must also match the reference.
          const bool number = std::isfinite(std::strtod(value, nullptr));
          // Checks the speaker gains as computed and again after the fold, since folding adds
          // gains together and could spread a bad one.
          for (int flags : {0, kGainsFold}) {
            SurroundGains g{}, without{};
            ComputeSurroundGains(Layout(), s, flags, &g, nullptr);
            ComputeSurroundGains(Layout(), missing, flags, &without, nullptr);
            EXPECT_TRUE(std::all_of(std::begin(g.g), std::end(g.g), [](float v) { return std::isfinite(v); }))
                << "flags " << flags;
            if (!number) {
              // Exact equality is right here: a value that is no number must read as if its key
              // were missing, so both computations start from the same set-up.
              EXPECT_TRUE(std::equal(std::begin(g.g), std::end(g.g), std::begin(without.g))) << "flags " << flags;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace rx
