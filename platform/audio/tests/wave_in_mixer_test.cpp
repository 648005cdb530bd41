// The record input mixer over a scripted back end and without any mixer.
#include <gtest/gtest.h>

#include "platform/audio/wave_in_mixer.h"

namespace rx::audio {
namespace {

// One adjustment depends on the level, the volume and the zone left by the previous one. The zone
// gives the rule a memory: level 800 changes nothing coming from the good zone, but goes on
// raising once the quiet zone has been entered.
TEST(WaveInMixer, AutomaticLevelKeepsThePeakInItsZone) {
  struct Case {
    const char* what;
    int zoneBefore;
    int level;
    int volume;
    int volumeAfter;
    int zoneAfter;
  };
  // Steps are whole numbers held between 10 and, when raising, 4095. Level 29001 at volume 20000
  // gives a share below 1, so 10 is taken off. Level 800 at 2000 gives 200 * 2000 / 801 = 499. The
  // limit 0x7FFF is tested before the step is added, so 0x7FFE may still end above it, at 36861.
  const Case cases[] = {
      {"29000 is good", kLevelZoneGood, 29000, 20000, 20000, kLevelZoneGood},
      {"29001 lowers by (L-29000)/L of the volume, at least 10", kLevelZoneGood, 29001, 20000, 19990,
       kLevelZoneLoud},
      {"32000 lowers by a share", kLevelZoneGood, 32000, 32000, 32000 - 3000, kLevelZoneLoud},
      {"a step not below the volume leaves it", kLevelZoneGood, 32000, 5, 5, kLevelZoneLoud},
      {"800 from the good zone stays good", kLevelZoneGood, 800, 20000, 20000, kLevelZoneGood},
      {"800 once raised keeps raising: (1000-800)/801 of 2000", kLevelZoneQuiet, 800, 2000, 2000 + 499,
       kLevelZoneQuiet},
      {"1000 while quiet still raises, at least 10", kLevelZoneQuiet, 1000, 20000, 20010, kLevelZoneQuiet},
      {"500 raises even from the good zone, at most 4095", kLevelZoneGood, 500, 20000, 24095, kLevelZoneQuiet},
      {"no raise at 0x7FFF", kLevelZoneQuiet, 0, 0x7FFF, 0x7FFF, kLevelZoneQuiet},
      {"no raise above 0x7FFF", kLevelZoneQuiet, 10, 40000, 40000, kLevelZoneQuiet},
      {"0x7FFE still raises", kLevelZoneQuiet, 10, 0x7FFE, 0x7FFE + 4095, kLevelZoneQuiet},
  };
  for (const Case& c : cases) {
    WaveInMixer m(MakeNullMixerBackend());
    m.zone = c.zoneBefore;
    m.level = c.level;
    int v = c.volume;
    m.AutoLevelAdjust(&v);
    EXPECT_EQ(v, c.volumeAfter) << c.what;
    EXPECT_EQ(m.zone, c.zoneAfter) << c.what;
  }
}

// Keeps a plain pointer to the scripted back end that the mixer owns, so tests can look at it. The
// member order matters: backend is initialized first, while b still holds the object; after the
// move b.get() would be null.
struct Mixer {
  ScriptedMixerBackend* backend;
  WaveInMixer mixer;
  Mixer() : Mixer(std::make_unique<ScriptedMixerBackend>()) {}
  explicit Mixer(std::unique_ptr<ScriptedMixerBackend> b) : backend(b.get()), mixer(std::move(b)) {
    backend->lines = {{"Mic", true, 0, 65535, 1000, 3000},
                      {"Line", true, 100, 30000, 5000, 5000},
                      {"CD", false},
                      {"Aux", true, 0, 65535, 0, 0}};
    backend->selected = 0;
  }
};

TEST(WaveInMixer, VolumeIsTheChannelMeanAndAWriteIsClampedToTheControl) {
  Mixer m;
  // The channels stand at 1000 and 3000, so the mean is 2000.
  EXPECT_EQ(m.mixer.GetSetSourceVolume("mic", 0, false), 2000);  // name without case
  // 40000 is above the control's maximum of 30000, and the value returned is the clamped one. The
  // write of 5 below ends at the minimum of 100 in the same way.
  EXPECT_EQ(m.mixer.GetSetSourceVolume("Line", 40000, true), 30000);
  EXPECT_EQ(m.backend->lines[1].first, 30000);
  EXPECT_EQ(m.mixer.volumeMin, 100);
  EXPECT_EQ(m.mixer.volumeMax, 30000);
  EXPECT_EQ(m.mixer.GetSetSourceVolume("Line", 5, true), 100);
  EXPECT_EQ(m.mixer.GetSetSourceVolume("CD", 500, true), 0) << "a line without volume reads 0";
  EXPECT_EQ(m.mixer.GetSetSourceVolume("Phone", 500, true), 0);
  EXPECT_EQ(m.backend->openNow, 0) << "the mixer is closed after every operation";

  // Any share of a volume of 0 is 0, so only the smallest step of 10 can lift a control from the
  // bottom.
  m.mixer.level = 200;
  m.mixer.zone = kLevelZoneQuiet;
  m.mixer.AutoLevelStep("Aux");  // 0 raised by at least 10
  EXPECT_EQ(m.backend->lines[3].first, 10);
}

TEST(WaveInMixer, SelectionChoosesOneLineAndReadsItBack) {
  Mixer m;
  std::string name = "CD";
  EXPECT_TRUE(m.mixer.SelectOrGetSource(&name, true));
  EXPECT_EQ(m.backend->selected, 2);
  name = "Nothing";
  // An unknown name fails and leaves the earlier selection in place.
  EXPECT_FALSE(m.mixer.SelectOrGetSource(&name, true));
  EXPECT_EQ(m.backend->selected, 2);
  // With false the call reads instead of selecting, and overwrites the name with that of the
  // selected line.
  EXPECT_TRUE(m.mixer.SelectOrGetSource(&name, false));
  EXPECT_EQ(name, "CD");
  // The old entry shows that the list is replaced and not appended to.
  std::vector<std::string> lines{"stale"};
  m.mixer.ListSourceLines(&lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"Mic", "Line", "CD", "Aux"}));
}

TEST(WaveInMixer, WithoutAMixerEverythingAnswersFalseOrZero) {
  WaveInMixer m(MakeNullMixerBackend());
  std::vector<std::string> lines{"stale"};
  m.ListSourceLines(&lines);
  EXPECT_TRUE(lines.empty());
  std::string name = "Mic";
  EXPECT_FALSE(m.SelectOrGetSource(&name, true));
  EXPECT_FALSE(m.SelectOrGetSource(&name, false));
  // A failed read leaves the caller's string as it was.
  EXPECT_EQ(name, "Mic");
  EXPECT_EQ(m.GetSetSourceVolume("Mic", 1000, true), 0);
  EXPECT_FALSE(m.FindWaveInDestination());
}

// Each line is tried for one tick with levels from the record window; the
// loudest line other than the one chosen before wins.
TEST(WaveInMixer, ChannelSearchKeepsTheLoudestOtherLine) {
  Mixer m;
  WaveInMixer& x = m.mixer;
  x.previous = "Line";
  x.searching = true;
  x.StartChannelSearch();
  EXPECT_EQ(x.current, "Mic");
  EXPECT_EQ(m.backend->selected, 0);
  // Mic leads with 3000, Line's 9000 does not count, CD's 200 is lower, and Aux wins with 5000.
  const int levels[] = {3000, 9000, 200, 5000};  // Line is the loudest but was chosen before
  int results[4] = {};
  for (int i = 0; i < 4; ++i) {
    // SetLevel supplies a fresh reading before each tick, so four lines take four ticks. The
    // result is 0 when the last line is done, which also clears searching.
    x.SetLevel(levels[i]);
    results[i] = x.ChannelSearchTick();
  }
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[2], 1);
  EXPECT_EQ(results[3], 0);
  EXPECT_FALSE(x.searching);
  EXPECT_EQ(x.bestName, "Aux");
  EXPECT_EQ(x.bestLevel, 5000);

  // Without levels a candidate takes two ticks.
  x.searching = true;
  x.StartChannelSearch();
  // The level is set directly and marked as not new, so the first tick stays on Mic and only the
  // second moves on to Line.
  x.newLevel = false;
  x.level = 100;
  EXPECT_EQ(x.ChannelSearchTick(), 1);
  EXPECT_EQ(x.current, "Mic");
  EXPECT_EQ(x.ChannelSearchTick(), 1);
  EXPECT_EQ(x.current, "Line");
}

}  // namespace
}  // namespace rx::audio
