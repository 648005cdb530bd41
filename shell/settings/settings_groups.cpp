/*
 * Moves two groups of settings between their structures and the ini: the colours, driven by tables
 * that pair a key with a member, and the four time displays, each with a row count and a map of
 * five units. Reading passes the value already in the structure as the default, so the caller has
 * to fill it with sensible values first. Writing compares with a reference and leaves equal values
 * out; without a reference everything is written. The colours can also be put back to their
 * built-in values in memory, which does not touch the ini.
 */
#include "shell/settings/settings_groups.h"

#include <cmath>
#include <cstdio>

#include "engine/services/settings_flags.h"
#include "shell/settings/ini_access.h"
#include "shell/settings/program_settings.h"

namespace rx {

namespace {

// One ini key and the colour it belongs to. The pointer to member lets a single loop serve any
// ColourSet, so a colour joins the reading or the writing by a table row alone.
struct ColourKey {
  const char* section;
  const char* key;
  uint32_t ColourSet::*member;
};

// In reading order.
constexpr ColourKey kReadColours[] = {
    {"Colors", "Envelopes", &ColourSet::Envelopes},
    {"Colors", "RubberBands", &ColourSet::RubberBands},
    {"Colors", "PanoramaRubberBands", &ColourSet::PanoramaRubberBands},
    {"Colors", "Grid", &ColourSet::Grid},
    {"Colors", "ForeGround", &ColourSet::ForeGround},
    {"Colors", "BackGround", &ColourSet::BackGround},
    {"Colors", "BackGround2", &ColourSet::BackGround2},
    {"Colors", "DlgBackGround", &ColourSet::DlgBackGround},
    {"Colors", "DlgBackGround2", &ColourSet::DlgBackGround2},
    {"Colors", "SelectedObjectForeGround", &ColourSet::SelectedObjectForeGround},
    {"Colors", "SelectedObjectEnvelope", &ColourSet::SelectedObjectEnvelope},
    {"Colors", "LastObjectForeGround", &ColourSet::LastObjectForeGround},
    {"Colors", "SelectedObjectColor", &ColourSet::SelectedObjectColor},
    {"Colors", "SelectedObjectColor2", &ColourSet::SelectedObjectColor2},
    {"Colors", "VIP Background", &ColourSet::VipBackground},
    {"Colors", "VIP Background2", &ColourSet::VipBackground2},
    {"Colors", "VIP Background Transparent", &ColourSet::VipBackgroundTransparent},
    {"Colors", "VIP Background CrossFade", &ColourSet::VipBackgroundCrossFade},
    {"Colors", "HighlightCrossFadeBackGround", &ColourSet::HighlightCrossFadeBackGround},
    {"Colors", "RulerTextColor", &ColourSet::RulerTextColor},
    {"Colors", "TimeWindowFont", &ColourSet::TimeWindowFont},
    {"Colors", "TimeWindowBack", &ColourSet::TimeWindowBack},
    {"Colors_P0", "OsciWaveColor", &ColourSet::OsciWaveColor},
    {"Colors_P0", "OsciBackColor", &ColourSet::OsciBackColor},
    {"Colors_P0", "OsciGridColor", &ColourSet::OsciGridColor},
    {"Colors_P0", "OsciPeakColor0", &ColourSet::OsciPeakColor0},
    {"Colors_P0", "OsciPeakColor1", &ColourSet::OsciPeakColor1},
    {"Colors_P0", "OsciPeakColor2", &ColourSet::OsciPeakColor2},
    {"Colors_P0", "OsciRmsColor", &ColourSet::OsciRmsColor},
};

// Written; the foregrounds of selected and last objects, the selected
// object's envelope and the RMS colour are only read, "Window" only written.
constexpr ColourKey kWrittenColours[] = {
    {"Colors", "BackGround", &ColourSet::BackGround},
    {"Colors", "BackGround2", &ColourSet::BackGround2},
    {"Colors", "DlgBackGround", &ColourSet::DlgBackGround},
    {"Colors", "DlgBackGround2", &ColourSet::DlgBackGround2},
    {"Colors", "SelectedObjectColor", &ColourSet::SelectedObjectColor},
    {"Colors", "SelectedObjectColor2", &ColourSet::SelectedObjectColor2},
    {"Colors_P0", "OsciGridColor", &ColourSet::OsciGridColor},
    {"Colors_P0", "OsciWaveColor", &ColourSet::OsciWaveColor},
    {"Colors_P0", "OsciPeakColor0", &ColourSet::OsciPeakColor0},
    {"Colors_P0", "OsciPeakColor1", &ColourSet::OsciPeakColor1},
    {"Colors_P0", "OsciPeakColor2", &ColourSet::OsciPeakColor2},
    {"Colors_P0", "OsciBackColor", &ColourSet::OsciBackColor},
    {"Colors", "RubberBands", &ColourSet::RubberBands},
    {"Colors", "PanoramaRubberBands", &ColourSet::PanoramaRubberBands},
    {"Colors", "ForeGround", &ColourSet::ForeGround},
    {"Colors", "Envelopes", &ColourSet::Envelopes},
    {"Colors", "Grid", &ColourSet::Grid},
    {"Colors", "VIP Background", &ColourSet::VipBackground},
    {"Colors", "VIP Background2", &ColourSet::VipBackground2},
    {"Colors", "VIP Background Transparent", &ColourSet::VipBackgroundTransparent},
    {"Colors", "VIP Background CrossFade", &ColourSet::VipBackgroundCrossFade},
    {"Colors", "HighlightCrossFadeBackGround", &ColourSet::HighlightCrossFadeBackGround},
    {"Colors", "RulerTextColor", &ColourSet::RulerTextColor},
    {"Colors", "Window", &ColourSet::Window},
    {"Colors", "TimeWindowBack", &ColourSet::TimeWindowBack},
    {"Colors", "TimeWindowFont", &ColourSet::TimeWindowFont},
};

// The map as ini text, each number padded to two places: 0, 1, 12, 3, 4 gives " 0, 1,12, 3, 4".
// Five 32-bit numbers of at most 11 characters and four commas make 59, so the buffer holds any
// values.
std::string RowsText(const int32_t rows[5]) {
  char text[64];
  std::snprintf(text, sizeof text, "%2d,%2d,%2d,%2d,%2d", rows[0], rows[1], rows[2], rows[3], rows[4]);
  return text;
}

// Replaces the last character of `base` by the digit `n`: "TimeEditMap0" with 2 gives
// "TimeEditMap2". `base` must not be empty and `n` must be 0 to 9, as only one character is
// exchanged.
std::string DisplayKey(const char* base, int n) {
  std::string key = base;
  key.back() = static_cast<char>('0' + n);
  return key;
}

}  // namespace

void ReadColorSettings(ColourSet& c, const std::string& file) {
  for (const ColourKey& k : kReadColours) c.*k.member = ReadIniColor(k.section, k.key, c.*k.member, file);
}

// `ref` is the state to compare with, or null to write the whole table.
void WriteColorSettings(const ColourSet& c, const ColourSet* ref, const std::string& file) {
  for (const ColourKey& k : kWrittenColours)
    if (ref == nullptr || ref->*k.member != c.*k.member)
      (void)WriteIniInt(k.section, k.key, static_cast<int>(c.*k.member), file);
}

// A fresh ColourSet supplies the built-in values. Only the members listed in `kColourSlots` are
// copied; others keep what they have.
void RestoreDefaultColours(ColourSet& c) {
  const ColourSet defaults;
  for (uint32_t ColourSet::*m : kColourSlots) c.*m = defaults.*m;
}

// Changes the live block and clears the flag bit that switches automatic colours off. The snapshot
// stays as it was, so a later comparison with it still finds the colours that changed.
void RestoreProgramDefaultColours() {
  RestoreDefaultColours(Settings().Colours);
  SetSettingsFlagBits(2, kFlags2NoAutomaticColours, false);
}

void ReadTimeDisplaySettings(TimeDisplayRows& d, const std::string& file) {
  for (int n = 0; n < 4; ++n) {
    const int32_t count = ReadIniIntText("Factors", DisplayKey("TimeDisplayRows0", n).c_str(), d.count[n], file);
    // Limited to the five rows a map has: 7 becomes 5 and -1 becomes 0.
    d.count[n] = count < 0 ? 0 : count > 5 ? 5 : count;
    // The present rows, formatted as text, serve as the default, so they pass through the same
    // parsing as a stored map.
    const std::string text =
        ReadIniString("Factors", DisplayKey("TimeEditMap0", n).c_str(), RowsText(d.rows[n]), file).substr(0, 255);
    // Read only after all five conversions succeeded. "1,2,3" converts three and leaves the
    // present rows alone, while "1,24,3,-1,5" is taken as 1, 0, 3, 0, 5.
    int v[5];
    // Only a whole map is taken; a unit the displays do not know is row 0.
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4]) == 5)
      for (int i = 0; i < 5; ++i) d.rows[n][i] = v[i] < 0 || v[i] > 23 ? 0 : v[i];
  }
}

// Count and map are compared separately for each display, so changing the number of rows does not
// write the map as well.
void WriteTimeDisplaySettings(const TimeDisplayRows& d, const TimeDisplayRows* ref, const std::string& file) {
  for (int n = 0; n < 4; ++n) {
    if (ref == nullptr || ref->count[n] != d.count[n])
      (void)WriteIniInt("Factors", DisplayKey("TimeDisplayRows0", n).c_str(), d.count[n], file);
    // The same text is used for the comparison and for the file; one differing row therefore
    // writes the whole map, which the reader needs complete.
    const std::string text = RowsText(d.rows[n]);
    if (ref == nullptr || RowsText(ref->rows[n]) != text)
      (void)WriteIniString("Factors", DisplayKey("TimeEditMap0", n).c_str(), text.c_str(), file);
  }
}

}  // namespace rx
