/*
 * Keeps the silence profiles and the current index in function-local statics handed out by
 * reference, so a change made by one caller is what the next marker search reads.
 */
#include "engine/edit/silence_profiles.h"

#include <cstddef>

namespace rx {

std::vector<SilenceProfile>& GetSilenceProfiles() {
  // Records (crackle lifts the floor), tapes and clean digital sources.
  static std::vector<SilenceProfile> profiles{
      {-40, 2000, 10000, 120000, 2.0, -70, -25},
      {-45, 1500, 10000, 120000, 2.0, -75, -30},
      {-55, 1000, 10000, 120000, 4.0, -90, -40},
  };
  return profiles;
}

int& CurrentSilenceProfileIndex() {
  static int index = 0;
  return index;
}

SilenceProfile& CurrentSilenceProfile() {
  std::vector<SilenceProfile>& table = GetSilenceProfiles();
  // A caller can empty the table through the reference, and front() on an empty vector is
  // undefined, so a default profile is added first.
  if (table.empty()) table.emplace_back();
  const int i = CurrentSilenceProfileIndex();
  return (i >= 0 && i < static_cast<int>(table.size())) ? table[static_cast<size_t>(i)] : table.front();
}

}  // namespace rx
