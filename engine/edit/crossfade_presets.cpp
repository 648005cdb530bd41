/*
 * Holds one program-wide table of crossfade presets and moves it to and from ini sections. Record
 * 0 is the source: a read fills it first, derives the other records from it, and then lets a
 * record's own section override the derived values, so that order must stay. The values already in
 * a record serve as defaults for missing keys. The table is built on first use, and lookup,
 * reading and writing share that one instance.
 */
#include "engine/edit/crossfade_presets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/profile.h"

namespace rx {

namespace {

constexpr int32_t kCrossfadeMaxMillis = 3600000;

// Index 0 gives the plain name; the others get two digits, so 3 becomes "CrossFade03".
std::string SectionName(int index) {
  if (index == 0) return "CrossFade";
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d", "CrossFade", index);
  return name;
}

// A ratio that is not a finite number keeps the one before: it would turn
// fade positions into nonsense.
float ReadFloat(const platform::IniFile& ini, const std::string& section, const char* key, float def) {
  // A missing or empty key keeps the default. Text without a leading number parses as 0, which is
  // finite and is therefore taken as 0.
  const auto v = ini.Get(section, key);
  if (!v || v->empty()) return def;
  const float f = std::strtof(v->c_str(), nullptr);
  return std::isfinite(f) ? f : def;
}

// Fade times in ms: none is negative, and an hour is more than any fade
// needs; the derived presets double them without overflow.
int32_t ReadMillis(const platform::IniFile& ini, const std::string& section, const char* key, int32_t def) {
  return std::clamp(ini.GetInt(section, key, def), 0, kCrossfadeMaxMillis);
}

void ReadName(const platform::IniFile& ini, const std::string& section, const char* key, char (&out)[31]) {
  // The current content of out is the default. The value is held in its own string before out is
  // overwritten, and names longer than 30 characters are cut to leave room for the terminator.
  const std::string v = ini.GetString(section, key, out);
  std::snprintf(out, sizeof out, "%s", v.c_str());
}

// Each key falls back to what p holds on entry, so the caller must fill p first: with plain
// defaults for record 0, with derived values for the others.
void ReadRecord(const platform::IniFile& ini, const std::string& section, CrossfadePreset& p) {
  p.time = ReadMillis(ini, section, "CrossFadeTime", p.time);
  // The fade-out follows the fade-in only if this section sets "CrossFadeTime" itself. With just
  // CrossFadeTime=50 both become 50; with neither key a derived 70 stays 70.
  p.outTime = ReadMillis(ini, section, "CrossFadeOutTime", ini.HasKey(section, "CrossFadeTime") ? p.time : p.outTime);
  // Unlike the times, the offset may be negative, so it is limited to an hour in both directions.
  p.offset = std::clamp(ini.GetInt(section, "CrossFadeOffset", p.offset), -kCrossfadeMaxMillis, kCrossfadeMaxMillis);
  p.shapeIn = static_cast<int16_t>(ini.GetInt(section, "CrossFadeLinLogIn", p.shapeIn));
  p.shapeOut = static_cast<int16_t>(ini.GetInt(section, "CrossFadeLinLogOut", p.shapeOut));
  p.inFlags = static_cast<uint32_t>(ini.GetInt(section, "CrossFadeInFlags", static_cast<int>(p.inFlags)));
  p.outFlags = static_cast<uint32_t>(ini.GetInt(section, "CrossFadeOutFlags", static_cast<int>(p.outFlags)));
  p.flags = static_cast<uint32_t>(ini.GetInt(section, "CrossFadeFlags", static_cast<int>(p.flags)));
  // A ratio places a fade from inside its border (0) to outside it (1);
  // beyond that the fade arithmetic of cuts and drags has no meaning.
  p.inRatio = std::clamp(ReadFloat(ini, section, "InRatio", p.inRatio), 0.0f, 1.0f);
  p.outRatio = std::clamp(ReadFloat(ini, section, "OutRatio", p.outRatio), 0.0f, 1.0f);
  ReadName(ini, section, "CrossFadeInCurveFile", p.inCurve);
  ReadName(ini, section, "CrossFadeOutCurveFile", p.outCurve);
  p.trackNumber = ini.GetInt(section, "TrackNumber", p.trackNumber);
  p.trackOffset = ini.GetInt(section, "TrackOffset", p.trackOffset);
}

// The keys must match those in ReadRecord, or a saved value falls back to its default on the next
// read.
void WriteRecord(platform::IniFile& ini, const std::string& section, const CrossfadePreset& p) {
  auto setInt = [&](const char* key, long v) { ini.Set(section, key, std::to_string(v)); };
  auto setFloat = [&](const char* key, float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
    ini.Set(section, key, text);
  };
  setInt("CrossFadeTime", p.time);
  setInt("CrossFadeOutTime", p.outTime);
  setInt("CrossFadeOffset", p.offset);
  setInt("CrossFadeLinLogIn", p.shapeIn);
  setInt("CrossFadeLinLogOut", p.shapeOut);
  setInt("CrossFadeInFlags", static_cast<long>(p.inFlags));
  setInt("CrossFadeOutFlags", static_cast<long>(p.outFlags));
  setInt("CrossFadeFlags", static_cast<long>(p.flags));
  setFloat("InRatio", p.inRatio);
  setFloat("OutRatio", p.outRatio);
  ini.Set(section, "CrossFadeInCurveFile", p.inCurve);
  ini.Set(section, "CrossFadeOutCurveFile", p.outCurve);
  setInt("TrackNumber", p.trackNumber);
  setInt("TrackOffset", p.trackOffset);
}

}  // namespace

std::array<CrossfadePreset, kCrossfadePresetCount>& CrossfadePresets() {
  static std::array<CrossfadePreset, kCrossfadePresetCount> presets = [] {
    std::array<CrossfadePreset, kCrossfadePresetCount> a{};
    return a;
  }();
  static bool derived = false;
  if (!derived) {
    // Set before the call because DeriveCrossfadePresets fetches the table through this same
    // function; setting it afterwards would recurse without end.
    derived = true;
    DeriveCrossfadePresets();
  }
  return presets;
}

const CrossfadePreset* GetCrossfadePreset(int index) {
  if (index > 6) return nullptr;
  // So -1 yields the flat cut, 6 the last record and 7 null, which callers have to check for.
  if (index < 0) index = kCrossfadePresetCut;
  return &CrossfadePresets()[static_cast<size_t>(index)];
}

void DeriveCrossfadePresets() {
  auto& a = CrossfadePresets();
  const CrossfadePreset& base = a[0];
  // Whole records are copied, including curve names and envelopes, so earlier changes to records 1
  // to 6 are lost here. Record 3 gets no further change and stays a plain copy.
  for (int i = 1; i < kCrossfadePresetCount; ++i) a[static_cast<size_t>(i)] = base;
  for (int i : {1, 2}) {
    // Taken from base, so deriving again does not double twice: 35 ms gives 70 each time. The
    // limit of 3600000 gives 7200000, well within 32 bits.
    a[static_cast<size_t>(i)].time = base.time * 2;
    a[static_cast<size_t>(i)].outTime = base.outTime * 2;
  }
  CrossfadePreset& cut = a[4];
  cut.shapeIn = cut.shapeOut = 0;
  // Only bit 0 goes and the other bits survive, so a value of 3 becomes 2.
  cut.inFlags &= ~1u;
  cut.outFlags &= ~1u;
  cut.flags &= ~1u;
  a[5].time = a[5].outTime = 10000;
  a[5].shapeIn = a[5].shapeOut = 100;
  a[6].time = a[6].outTime = 1000;
  a[6].shapeIn = a[6].shapeOut = 120;
  // The shaped presets never take the second default curve of record 0.
  for (int i : {5, 6}) {
    a[static_cast<size_t>(i)].inFlags &= ~1u;
    a[static_cast<size_t>(i)].outFlags &= ~1u;
  }
}

void ReadCrossfadePresets(const platform::IniFile& ini) {
  auto& a = CrossfadePresets();
  // Starts from fresh defaults, so nothing left from an earlier read, envelopes included, stands
  // in for a missing key.
  a[0] = CrossfadePreset{};
  ReadRecord(ini, SectionName(0), a[0]);
  // Must run after record 0 is read and before the loop, since it would overwrite whatever the
  // sections supplied.
  DeriveCrossfadePresets();
  for (int i = 1; i < kCrossfadePresetCount; ++i) {
    const std::string section = SectionName(i);
    if (ini.HasSection(section)) ReadRecord(ini, section, a[static_cast<size_t>(i)]);
  }
}

void WriteCrossfadePresets(platform::IniFile& ini) {
  const auto& a = CrossfadePresets();
  // Writes derived records too. A later read of this ini finds a section for each of them and
  // prefers it to deriving from record 0.
  for (int i = 0; i < kCrossfadePresetCount; ++i) WriteRecord(ini, SectionName(i), a[static_cast<size_t>(i)]);
}

int64_t CrossfadeMsToSamples(int32_t ms, int32_t rate) {
  // The product is formed in double because an hour at 48000 Hz would overflow 32 bits. 35 ms at
  // 44100 Hz is 1543.5 and gives 1543.
  return static_cast<int64_t>(static_cast<double>(ms) * rate * 0.001);
}

}  // namespace rx
