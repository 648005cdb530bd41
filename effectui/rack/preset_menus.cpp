/*
 * Fills a caller's popup menu with an effect's presets or a denoiser's noise-print files, and can
 * track it and return the chosen command. Both builders check the request, empty the menu, put the
 * caller's entries first and write the checked position back into the request. A noise-print
 * command is turned into a file name by running the same filtered listing again, so the filter and
 * the files must not change in between.
 */
#include "effectui/rack/preset_menus.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "effects/framework/control_scales.h"
#include "effects/restoration/restoration_effects.h"
#include "engine/services/edit_presetmenu.h"
#include "platform/ui/menu/menu.h"

namespace {

constexpr AudioEffectId kGraphicEqId = 101;
constexpr size_t kMenuTextMax = 63;

std::atomic<UINT> g_defaultItem{0};

void EmptyMenu(HMENU menu) {
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
}

void AddLeadingEntries(const EffectPresetMenuRequest& r) {
  // The separator flag wins over a text. An entry with neither adds nothing, so unused slots can
  // stay default-constructed.
  for (const PresetMenuEntry& e : r.leading) {
    if (e.flags & MF_SEPARATOR)
      AppendMenu(r.menu, MF_SEPARATOR, 0, nullptr);
    else if (e.text)
      AppendMenu(r.menu, e.flags, e.id, e.text);
  }
}

// Separators that group the long preset lists of some effects, after the
// given item numbers (counted from 1).
bool SeparatorFollows(AudioEffectId id, int item) {
  switch (id) {
    case 238: return item == 10;
    case 237: return item == 2 || item == 3 || item == 10 || item == 11;
    case 24: return item == 5 || item == 9;
    default: return false;
  }
}

// The files the noise-print menu lists, as BuildPresetMenu takes them.
struct NoisePrintFiles {
  char pattern[32] = "*.nrd";
  uint32_t flags = 0;
};
NoisePrintFiles ListedNoisePrintFiles() {
  NoisePrintFiles files;
  GetNoisePrintPresetFilter(files.pattern, sizeof files.pattern, &files.flags);
  // Only this one flag is kept. Without it the pattern falls back to "*.nrd", whatever the filter
  // call wrote.
  files.flags &= rx::kPresetMenuOthersOnly;
  if (files.flags == 0) std::snprintf(files.pattern, sizeof files.pattern, "*.nrd");
  return files;
}

UINT Track(const EffectPresetMenuRequest& r) {
  const UINT def = g_defaultItem.load();
  // FALSE makes the default a command id, not a position.
  if (def != 0) SetMenuDefaultItem(r.menu, def, FALSE);
  return static_cast<UINT>(
      TrackPopupMenu(r.menu, TPM_RIGHTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, r.at.x, r.at.y, 0, r.owner, nullptr));
}

}  // namespace

int BuildEffectPresetMenu(EffectPresetMenuRequest* request) {
  if (!request || !request->effect || !IsMenu(request->menu)) return afx::kBadArgument;
  EffectPresetMenuRequest& r = *request;
  CAudioEffect* e = r.effect;
  const AudioEffectId id = e->GetEffectId();
  EmptyMenu(r.menu);
  AddLeadingEntries(r);
  r.checked = -1;

  // The names come back in one buffer of the effect: copy each at once.
  int ignored = -1;
  const std::string current = IsDehisserId(id) ? e->FindMatchingPresetDisplayName(6, 0, &ignored)
                                                : e->GetMatchingPresetDisplayName();
  std::string name = e->GetFirstPresetDisplayName();
  // The denoisers and the graphic EQ list their first preset; for other effects it is fetched but
  // dropped, and the list starts with the second.
  if (!IsDenoiserId(id) && id != kGraphicEqId) name = e->GetNextPresetDisplayName(nullptr);
  int items = 0;
  // An empty name ends the list, as does the id range: firstId 100 and lastId 102 allow three
  // items at most.
  for (UINT itemId = r.firstId; !name.empty() && itemId <= r.lastId; ++itemId) {
    if (name.size() > kMenuTextMax) name.resize(kMenuTextMax);
    const bool checked = !current.empty() && name == current;
    AppendMenu(r.menu, MF_STRING | (checked ? MF_CHECKED : 0u), itemId, name.c_str());
    // With duplicate names each match gets a check mark, but the first one's position is reported,
    // counted from 0 without leading entries or separators.
    if (checked && r.checked < 0) r.checked = items;
    ++items;
    if (SeparatorFollows(id, items)) AppendMenu(r.menu, MF_SEPARATOR, 0, nullptr);
    name = e->GetNextPresetDisplayName(nullptr);
  }
  return items;
}

int BuildNoisePrintMenu(EffectPresetMenuRequest* request) {
  if (!request || !request->effect || !IsMenu(request->menu)) return afx::kBadArgument;
  EffectPresetMenuRequest& r = *request;
  // Tested before the menu is emptied, so a refused request leaves it untouched.
  if (!IsDenoiserId(r.effect->GetEffectId())) return afx::kNotSupported;
  EmptyMenu(r.menu);
  AddLeadingEntries(r);
  r.checked = -1;

  char stored[260] = {};
  const int32_t n = r.effect->ReadBufferParameter(stored, kNoisePrintNameParameter, sizeof stored - 1);
  // A negative result clamps to 0 and gives an empty name; reading at most 259 bytes leaves room
  // for the terminator.
  stored[std::clamp<int32_t>(n, 0, sizeof stored - 1)] = '\0';
  // The parameter may hold a path written on any system: only the name counts.
  std::string current = stored;
  const size_t slash = current.find_last_of("/\\");
  if (slash != std::string::npos) current.erase(0, slash + 1);
  // Only the last extension goes: "prints/hall.v2.nrd" becomes "hall.v2".
  const size_t dot = current.rfind('.');
  if (dot != std::string::npos) current.erase(dot);

  const int before = GetMenuItemCount(r.menu);
  NoisePrintFiles files = ListedNoisePrintFiles();
  const int checked = rx::BuildPresetMenu(r.menu, files.pattern, current.data(), 0, 0, files.flags, "", nullptr);
  // The result counts from 1, so 0 (no match) becomes -1.
  if (!current.empty()) r.checked = checked - 1;
  int items = 0;
  for (int i = before; i < GetMenuItemCount(r.menu); ++i) items += GetMenuItemID(r.menu, i) >= rx::kPresetMenuFirstId;
  return items;
}

UINT ShowEffectPresetMenu(EffectPresetMenuRequest* request) {
  // Only a negative result stops here; a menu with no presets is still tracked.
  if (BuildEffectPresetMenu(request) < 0) return 0;
  return Track(*request);
}

UINT ShowNoisePrintMenu(EffectPresetMenuRequest* request) {
  if (BuildNoisePrintMenu(request) < 0) return 0;
  return Track(*request);
}

bool GetPresetMenuFileName(UINT item, char* buffer, int size) {
  if (!buffer || size <= 0 || item < rx::kPresetMenuFirstId) return false;
  // The first id gives index 0, so 34603 gives 3. Lower ids were refused above, as the unsigned
  // subtraction would wrap.
  const int index = static_cast<int>(item - rx::kPresetMenuFirstId);
  NoisePrintFiles files = ListedNoisePrintFiles();
  return rx::BuildPresetMenu(nullptr, files.pattern, buffer, size, index, files.flags, "", nullptr) == 1;
}

void SetPresetMenuDefaultItem(UINT id) { g_defaultItem.store(id); }
UINT GetPresetMenuDefaultItem() { return g_defaultItem.load(); }
