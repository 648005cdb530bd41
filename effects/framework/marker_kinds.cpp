#include "effects/framework/marker_kinds.h"

#include <strings.h>

#include <cstring>

#include "effects/beats/fill_markers.h"
#include "effects/framework/sample_fifo.h"
#include "engine/core/records.h"

uint32_t ClassifyEffectMarkerName(const char* name, uint32_t markerFlags) {
  if (markerFlags & kMarkerFlagNameTravels) return kMarkerKindNamed;
  if (!name || !*name) return 0;
  if (strcasecmp(name, "Data end") == 0) return kMarkerKindDataEnd;
  if (strcasecmp(name, "Loop end") == 0) return kMarkerKindLoopEnd;
  if (strcasecmp(name, "Beat") == 0) return kMarkerKindBeat;
  if (strcasecmp(name, "Quar") == 0) return kMarkerKindQuarter;
  // "bar" alone is a bar marker whatever its case; inside a longer name only
  // the capitalised word counts, so that words merely holding the letters
  // ("BARITONE", "embargo") stay other markers.
  if (strcasecmp(name, "Bar") == 0 || std::strstr(name, "Bar") != nullptr) return kMarkerKindBar;
  return kMarkerKindOther;
}

uint32_t ClassifyEffectMarker(const rx::MarkerListEntry* marker) {
  return marker ? ClassifyEffectMarkerName(marker->ml_Name, marker->ml_Flags) : 0;
}

const char* GetEffectMarkerKindName(const TAEMarker* record) {
  if (!record) return nullptr;
  switch (record->kind) {
    case kMarkerKindBeat: return "Beat";
    case kMarkerKindDataEnd: return "Data end";
    case kMarkerKindLoopEnd: return "Loop end";
    case kMarkerKindBar: return "Bar";
    case kMarkerKindQuarter: return "Quar";
    case kMarkerKindNamed: return record->name;
    default: return nullptr;
  }
}
