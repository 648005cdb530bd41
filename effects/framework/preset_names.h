#pragma once
// Localised display names of the built-in presets.
#include <cstdint>

// The text of a preset-name string id, null when the table has none.
const char* LoadPresetString(int stringId);
// Fills `destination` (64 bytes) with the display name of preset `index` of
// the effect id (or, for the denoisers, of the stored `name` when the index is
// below 0). 0 when the effect id has a localisation table, -1 otherwise; the
// stored name is copied whenever no text applies. `localised` (may be null)
// tells whether a text of the table was used.
int LocalisePresetName(int32_t effectId, int index, const char* name, char* destination, bool* localised);
