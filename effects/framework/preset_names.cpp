/*
 * Turns an effect id and a preset index into a display name in two steps. StringIdFor maps the
 * pair to a numeric string id, and LoadPresetString finds the text of that id in the ranges of
 * kRanges. LocalisePresetName joins the two and falls back to the stored name when either step
 * finds nothing. The tables are constant, so no state is shared between calls.
 */
#include "effects/framework/preset_names.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// The string ids from base to base + count - 1, where texts[0] belongs to base itself.
struct TextRange {
  int base;
  const char* const* texts;
  int count;
};

// In these tables the position of a text is its offset from the base id, which for most effects is
// the preset index. Inserting or reordering entries therefore renames existing presets.
constexpr const char* kCompressor[] = {"No", "Normal", "Hard", "Soft", "Level", "Level Hard", "Limit"};
constexpr const char* kGraphicEq[] = {"No", "Loudness", "Dance", "Classic", "Techno", "Super Woofer", "Telephone",
                                      "Heavy", "Speech", "Bass Filter", "Bass Resonance", "Bass increase",
                                      "Brightness", "Middle decrease", "Middle increase", "Refresh MP3 (128 k) Pop",
                                      "Refresh MP3 (128 k) Songs/ Instrumental",
                                      "Refresh MP3 (128 K) Pop (High Quality)",
                                      "Refresh MP3 (128 K) Songs/ Instrumental (High Quality)",
                                      "Refresh (Tape recording)", "BrillianceEnhancer (Techno)"};
constexpr const char* kEnhancer[] = {"No", "Wider", "Narrow", "Left louder", "Right louder", "Left quieter",
                                     "Right quieter", "Mono", "Karaoke", "Karaoke Left", "Karaoke Right"};
// Reached through the stored name and not an index: entry i is the display text for entry i of
// kNoisePrintNames, so both tables must keep the same order and length.
constexpr const char* kDenoiser[] = {"Band hissing weak", "Band hissing strong", "Droning hissing 1",
                                     "Droning hissing 2", "Scattered 50Hz dark 1", "Scattered 50Hz dark 2",
                                     "Scattered 50Hz clear 1", "Scattered 50Hz clear 2", "Net droning 50Hz",
                                     "Cassette recorder", "Scattered 60Hz dark 1", "Scattered 60Hz dark 2",
                                     "Scattered 60Hz clear 1", "Scattered 60Hz clear 2", "Net droning 60Hz"};
constexpr const char* kDehisser[] = {"No", "Weak", "Average -6 dB", "Average -12dB", "Strong"};
constexpr const char* kDeclicker[] = {"No", "Weak", "Average", "Strong"};
constexpr const char* kMultibandDyn[] = {
    "None", "Max Loudness (Weak)", "Max Loudness (Medium)", "Max Loudness (Strong)", "Car Tuner (Pop)",
    "Car Tuner (Instrumental)", "Party Sound (Techno)", "Party Sound (Soul/Disco)", "Max Bass", "Max Sub-bass",
    "Max Presence", "Max Treble", "Tape NR-B Decoder", "DeEsser Moderate", "DeEsser Strong",
    "Limiter (prevents Clipping)", "Leveler Classic Soft", "Leveler Classic Medium", "Leveler Pop Soft",
    "Leveler Pop Medium", "Leveler Pop Strong", "Leveler (Noisy Tracks)", "Leveler (Very Noisy Tracks)",
    "Dynamik Expander", "Noise Gate (Noisy Tracks)", "Noise Gate (Very Noisy Tracks)"};
constexpr const char* kDynamics[] = {
    "None", "Soft", "Normal", "Hard", "Limiter", "Leveler classic soft", "Leveler classic normal",
    "Leveler Pop soft", "Leveler Pop normal", "Leveler Pop hard", "Leveler (Noisy Tracks)",
    "Leveler (Very Noisy Tracks)", "Dynamik Expander", "Noise Gate (Noisy Tracks)",
    "Noise Gate (Very Noisy Tracks)"};
constexpr const char* kBrilliance[] = {"None", "Refresh MP3 (128 k) Pop", "Refresh MP3 (128 k) Songs/ Instrumental",
                                       "Refresh MP3 (128 K) Pop (High Quality)",
                                       "Refresh MP3 (128 K) Songs/ Instrumental (High Quality)",
                                       "Refresh (tape recording)", "BrillianceEnhancer (Techno)"};
constexpr const char* kEcho[] = {"None", "Delay 1/2", "Delay 1/4", "Delay 1/8", "Normal", "Metall",
                                 "Single Delay", "Multi Delay", "Robotize", "Medium", "Long"};
constexpr const char* kReverb[] = {"None", "Small room A", "Small room B", "Medium-sized room", "Large room",
                                   "Large hall", "Cathedral", "Studio reverb plate A", "Studio reverb plate B",
                                   "Spring reverb A", "Spring reverb B", "Surround A", "Surround B"};
constexpr const char* kDeclipper[] = {"None", "Default", "Reduce Digital Clipping with 0 dB",
                                      "Reduce Digital&Analogue Clipping with 0 dB (Voice)",
                                      "Reduce Digital&Analogue Clipping with 0 dB (Classic Music)"};
constexpr const char* kParamEq[] = {"None", "Bass Killer", "Loudness", "Phone", "Super Woofer", "Raise bass",
                                    "Raise mids", "Raise highs"};

// The count comes from the array itself, so a longer table needs no second edit. The argument must
// be a real array, since a pointer would give a wrong size.
#define RANGE(base, table) TextRange{base, table, static_cast<int>(sizeof(table) / sizeof(table[0]))}
// Ranges must not overlap, because the lookup takes the first one that matches. The tightest spot
// is kMultibandDyn, whose 26 texts fill 40175 to 40200 right up to the base of kDynamics at 40201.
// kDeclicker is listed twice because two effects with separate base ids share its texts.
constexpr TextRange kRanges[] = {
    RANGE(40000, kCompressor), RANGE(40025, kGraphicEq),   RANGE(40050, kEnhancer),
    RANGE(40075, kDenoiser),   RANGE(40100, kDehisser),    RANGE(40125, kDeclicker),
    RANGE(40150, kDeclicker),  RANGE(40175, kMultibandDyn), RANGE(40201, kDynamics),
    RANGE(40227, kBrilliance), RANGE(40255, kEcho),        RANGE(40275, kReverb),
    RANGE(40450, kParamEq),    RANGE(40475, kDeclipper),
};
#undef RANGE

// Names as they are stored with a preset, compared without regard to case.
constexpr const char* kNoisePrintNames[] = {
    "TapeNoise_Weak",     "TapeNoise_Strong",   "Buzz_Hiss_1",        "Buzz_Hiss_2",
    "Buzz_50Hz_Deep_1",   "Buzz_50Hz_Deep_2",   "Buzz_50Hz_Bright_1", "Buzz_50Hz_Bright_2",
    "Mains_Humm_50Hz",    "Recorder",           "Buzz_60Hz_Deep_1",   "Buzz_60Hz_Deep_2",
    "Buzz_60Hz_Bright_1", "Buzz_60Hz_Bright_2", "Mains_Humm_60Hz"};

bool In(int id, std::initializer_list<int> ids) {
  for (int i : ids)
    if (i == id) return true;
  return false;
}

// The string id for a preset, -1 when the effect has a table but no text
// applies, -2 when the effect has no table.
int StringIdFor(int32_t id, int index, const char* name) {
  // The index is added unchecked; an id that lands in no range simply has no text. For effect 24,
  // index 2 gives 40277, "Small room B", while index 20 gives 40295, which no table covers.
  if (id >= 24 && id <= 30) return 40275 + index;
  if (In(id, {41, 43, 44, 45, 46, 47, 48, 49, 50, 51, 53, 55})) return 40255 + index;
  if (In(id, {81, 84, 85, 236})) return 40000 + index;
  // Here the effect id itself selects the text and the index is ignored: 86 gives "Hard", 87 gives
  // "Soft" and 88 gives "Level".
  if (id >= 86 && id <= 88) return 40002 + (id - 86);
  if (id == 101) return 40025 + index;
  if (id == 102) return 40450 + index;
  if (id == 171) return 40050 + index;
  if (id == 193) return 40475 + index;
  if (In(id, {200, 350, 360})) {
    // These effects are named only by their stored name, so an index of 0 or more, or a missing
    // name, yields no text although the effect counts as having a table.
    if (index >= 0 || !name || !*name) return -1;
    // For example "recorder" matches entry 9 and gives 40084, which is "Cassette recorder".
    for (int i = 0; i < static_cast<int>(sizeof kNoisePrintNames / sizeof *kNoisePrintNames); ++i)
      if (strcasecmp(name, kNoisePrintNames[i]) == 0) return 40075 + i;
    return -1;
  }
  if (In(id, {201, 351, 361})) return 40100 + index;
  if (id == 212) return 40125 + index;
  if (id == 222) return 40150 + index;
  if (id == 237 || id == 400) return 40201 + index;
  if (id == 238) return 40175 + index;
  if (id == 239) return 40227 + index;
  return -2;
}

}  // namespace

// The returned text is a constant of the tables and must not be freed.
const char* LoadPresetString(int stringId) {
  for (const TextRange& r : kRanges)
    if (stringId >= r.base && stringId < r.base + r.count) return r.texts[stringId - r.base];
  return nullptr;
}

int LocalisePresetName(int32_t effectId, int index, const char* name, char* destination, bool* localised) {
  // Cleared before anything can return, so the caller reads a defined value even when there is no
  // destination.
  if (localised) *localised = false;
  if (!destination) return -1;
  // The destination is emptied before the stored name is read, so name must not point into the
  // same buffer.
  destination[0] = 0;
  const int stringId = StringIdFor(effectId, index, name);
  // Negative ids are markers and not strings, so they skip the lookup and lead to the stored name.
  const char* text = stringId >= 0 ? LoadPresetString(stringId) : nullptr;
  if (text && std::strcmp(text, "Reserved") != 0) {
    std::string t = text;
    // 60 bytes and three dots make 63, which leaves room for the terminator in the 64-byte
    // destination.
    if (t.size() >= 64) t = t.substr(0, 60) + "...";
    std::snprintf(destination, 64, "%s", t.c_str());
    if (localised) *localised = true;
  } else {
    // A longer stored name is cut to 63 bytes without dots, and a null one becomes an empty
    // string.
    std::snprintf(destination, 64, "%s", name ? name : "");
  }
  // Only the missing table is reported as -1. An effect with a table but no matching text still
  // returns 0, so callers need localised to tell the two apart.
  return stringId == -2 ? -1 : 0;
}
