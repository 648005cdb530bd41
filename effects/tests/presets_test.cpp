/*
 * Exercises the preset list of a test effect: adding and inserting with argument checks, name
 * storage, matching against the current parameter values, applying, and display names looked up by
 * effect id. A fresh CountingEffect starts with three presets, "none", "loud" and "bright" at
 * indices 0 to 2, and the expected indices build on that order. Errors come back as negative
 * codes, and a name index out of range yields an empty string.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "effects/framework/preset_names.h"
#include "test_effects.h"

namespace {

TEST(Presets, AddingChecksNameAndValues) {
  CountingEffect e;
  const float v[] = {1};
  const int32_t ids[] = {0};
  // A missing name gives -11, while missing values, missing ids or a count of 0 give -12.
  EXPECT_EQ(e.AddPreset(nullptr, v, ids, 1), -11);
  EXPECT_EQ(e.AddPreset("x", nullptr, ids, 1), -12);
  EXPECT_EQ(e.AddPreset("x", v, nullptr, 1), -12);
  EXPECT_EQ(e.AddPreset("x", v, ids, 0), -12);
  // The refused calls must leave the list at its three starting presets; the indices below count
  // on it.
  EXPECT_EQ(e.GetPresetCount(), 3);
  EXPECT_EQ(e.InsertPreset(1, "inserted", v, ids, 1), 0);
  EXPECT_STREQ(e.GetPresetName(1), "inserted");
  EXPECT_STREQ(e.GetPresetName(2), "loud");
  EXPECT_EQ(e.InsertPreset(0, "first", v, ids, 1), 0);
  EXPECT_STREQ(e.GetPresetName(0), "first");
  // Five presets exist by now, so index 99 lies past the end and appends instead of failing.
  EXPECT_EQ(e.InsertPresetValues(99, "last", v, 1), 0);
  EXPECT_STREQ(e.GetPresetName(e.GetPresetCount() - 1), "last");
  EXPECT_STREQ(e.GetPresetName(-1), "");
}

TEST(Presets, NamesAreCutAndPrefixesRemembered) {
  CountingEffect e;
  const float v[] = {1};
  const std::string longName(70, 'n');
  ASSERT_EQ(e.AddPresetValues(longName.c_str(), v, 1), 0);
  ASSERT_EQ(e.AddPresetValues("__hidden", v, 1), 0);
  const std::string stored = e.GetPresetName(3);
  EXPECT_EQ(stored.size(), 64u);
  // The 70-character name is cut to 64 in total: 61 of its own characters plus three dots.
  EXPECT_EQ(stored, std::string(61, 'n') + "...");
  // The leading "__" is dropped from the stored name and survives as the prefixed flag of the
  // iteration.
  EXPECT_STREQ(e.GetPresetName(4), "hidden");
  EXPECT_STREQ(e.GetFirstPresetName(), "none");
  bool prefixed = true;
  EXPECT_STREQ(e.GetNextPresetName(&prefixed), "loud");
  EXPECT_FALSE(prefixed);
  // These two calls step over "bright" at index 2 and the cut name at 3, so the next one lands on
  // index 4.
  e.GetNextPresetName(&prefixed);
  e.GetNextPresetName(&prefixed);
  EXPECT_STREQ(e.GetNextPresetName(&prefixed), "hidden");
  EXPECT_TRUE(prefixed);
  EXPECT_STREQ(e.GetNextPresetName(&prefixed), "");
}

struct MatchCase {
  float current;
  float preset;
  bool matches;
};

class PresetMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(PresetMatching, RelativeAndAbsoluteTolerance) {
  const MatchCase& c = GetParam();
  CountingEffect e;
  // With the starting presets gone, "p" is the sole candidate, so a match can only be index 0.
  e.ClearPresets();
  const float v[] = {c.preset};
  const int32_t ids[] = {1};
  e.AddPreset("p", v, ids, 1);
  e.SetParameterValueById(1, c.current, false, false);
  EXPECT_EQ(e.GetMatchingPresetIndex(), c.matches ? 0 : -1);
}

// At zero an absolute limit decides: 5e-7 matches, 2e-6 does not. At 100 the limit grows with the
// value: a difference of about 0.0001 matches, 0.001 does not.
INSTANTIATE_TEST_SUITE_P(Cases, PresetMatching,
                         ::testing::Values(MatchCase{0.0f, 5e-7f, true}, MatchCase{0.0f, 2e-6f, false},
                                           MatchCase{100.0f, 100.0001f, true}, MatchCase{100.0f, 100.001f, false},
                                           MatchCase{-50.0f, -50.0f, true}));

TEST(Presets, ApplyingMarksDefaultAndReset) {
  CountingEffect e;
  e.ApplyPreset(2);
  EXPECT_FLOAT_EQ(e.GetParameterValueById(1), 8000.0f);
  // Applying wrote parameter 1, yet lastChanged reads -1 and not that id.
  EXPECT_EQ(e.lastChanged, -1);
  EXPECT_EQ(e.GetMatchingPresetIndex(), 2);
  EXPECT_STREQ(e.GetMatchingPresetName(), "bright");
  e.ApplyPreset(1);
  EXPECT_TRUE(e.HasFlag(EFFECT_DEFAULT));
  e.ApplyPreset(0);
  EXPECT_TRUE(e.HasFlag(EFFECT_WAS_RESETED));
  EXPECT_FALSE(e.HasFlag(EFFECT_PARAMS_CHANGED));
  const int32_t skip[] = {1};
  e.SetParameterValueById(1, 5000.0f);
  // Starts at a value that is neither an index nor -1, so the check proves the call wrote it.
  // Parameter 1 no longer agrees with preset 0, which matches because that id is skipped.
  int index = -2;
  EXPECT_EQ(e.FindMatchingPresetExcept(&index, skip, 1), e.GetPreset(0));
  EXPECT_EQ(index, 0);
  e.ApplyPreset(42);  // no such preset: nothing happens
  EXPECT_FLOAT_EQ(e.GetParameterValueById(1), 5000.0f);
}

TEST(Presets, DisplayNamesAreLocalised) {
  CountingEffect reverb;  // id 24
  EXPECT_STREQ(reverb.GetPresetDisplayNameAt(0), "None");
  EXPECT_STREQ(reverb.GetPresetDisplayName(3, "x", nullptr), "Medium-sized room");
  EXPECT_STREQ(reverb.GetDisplayName(), "None");
  EXPECT_STREQ(reverb.GetFirstPresetDisplayName(), "None");
  EXPECT_STREQ(reverb.GetNextPresetDisplayName(nullptr), "Small room A");
  CountingEffect plain;
  plain.SetId(500);
  EXPECT_STREQ(plain.GetPresetDisplayNameAt(1), "loud");
  char out[64];
  // Id 500 has no texts: the result is -1, but the buffer still receives the stored name.
  EXPECT_EQ(LocalisePresetName(500, 0, "mine", out, nullptr), -1);
  EXPECT_STREQ(out, "mine");
  EXPECT_EQ(LocalisePresetName(86, 5, "x", out, nullptr), 0);
  EXPECT_STREQ(out, "Hard");
  // With preset index -1 the name is translated word by word, "buzz" to "Droning" and "hiss" to
  // "hissing", with underscores as spaces. Index 0 below copies the same name unchanged.
  EXPECT_EQ(LocalisePresetName(350, -1, "buzz_hiss_2", out, nullptr), 0);
  EXPECT_STREQ(out, "Droning hissing 2");
  EXPECT_EQ(LocalisePresetName(350, 0, "buzz_hiss_2", out, nullptr), 0);
  EXPECT_STREQ(out, "buzz_hiss_2");
  // A preset past the table keeps its stored name, cut to 63 characters,
  // and does not count as localised.
  bool localised = true;
  EXPECT_EQ(LocalisePresetName(101, 99, std::string(80, 'z').c_str(), out, &localised), 0);
  EXPECT_EQ(std::string(out), std::string(63, 'z'));
  EXPECT_FALSE(localised);
  EXPECT_EQ(LocalisePresetName(101, 18, "stored", out, &localised), 0);
  EXPECT_STREQ(out, "Refresh MP3 (128 K) Songs/ Instrumental (High Quality)");
  EXPECT_TRUE(localised);
  // Every built-in text fits the display buffer whole, so none is ever cut.
  for (int id = 40000; id < 40500; ++id) {
    // Ids without a text return null and are passed over.
    if (const char* text = LoadPresetString(id)) {
      EXPECT_LT(std::strlen(text), 64u) << id;
    }
  }
}

}  // namespace
