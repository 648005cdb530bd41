/*
 * Serves a fixed table of effect names and tags by row number and finds the row of a given
 * plug-in. Row 0 doubles as the "not found" answer, and both getters return null for it, so a
 * search result can be passed straight to them.
 */
#include "io/vst/vst_suite_effects.h"

#include <strings.h>

namespace rx {

namespace {

struct SuiteRow {
  const char* name;
  const char* tag;
};

// A row's position is its number, so the empty rows must stay to keep later ones in place.
constexpr SuiteRow kRows[kSuiteEffectRows] = {
    {nullptr, nullptr},          {nullptr, nullptr},         {nullptr, nullptr},
    {"Chorus", "chorus"},        {"Flanger", "flanger"},     {"Delay", "delay"},
    {"Filter", "filt"},          {"Distortion", "dist"},     {"tape_simulation", "tapesim"},
    {"Morsina", "bit"},          {"de-esser", "de-es"},      {"Hallmoor", "hallmoor"},
    {nullptr, nullptr},          {"Zundor", "zund"},         {nullptr, nullptr},
    {nullptr, nullptr},          {nullptr, nullptr},         {"vorlana", "vorlana"},
    {"nivo", "nivo"},            {nullptr, nullptr},
};

}  // namespace

const char* GetSuiteEffectName(int row) { return row >= 1 && row < kSuiteEffectRows ? kRows[row].name : nullptr; }

const char* GetSuiteEffectTag(int row) { return row >= 1 && row < kSuiteEffectRows ? kRows[row].tag : nullptr; }

int FindSuiteEffectRow(const std::string& vendor, const std::string& effectName, const std::string& displayName) {
  if (vendor != "Quovi") return 0;
  const std::string& name = effectName.empty() ? displayName : effectName;
  for (int row = 1; row < kSuiteEffectRows; ++row) {
    // strcasecmp must not be given null, so empty rows are passed over first.
    if (kRows[row].name && strcasecmp(kRows[row].name, name.c_str()) == 0) return row;
  }
  return 0;
}

}  // namespace rx
