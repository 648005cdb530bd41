#include "effects/framework/marker_kinds.h"

#include <strings.h>

#include <cctype>
#include <cstring>

#include "effects/beats/fill_markers.h"
#include "effects/framework/sample_fifo.h"
#include "engine/core/records.h"

namespace {

bool ContainsNoCase(const char* text, const char* part) {
  const size_t n = std::strlen(part);
  for (const char* p = text; *p; ++p)
    if (strncasecmp(p, part, n) == 0) return true;
  return false;
}

}  // namespace

uint32_t GetMarkerKind(const rx::MarkerListEntry* marker) {
  if (!marker) return 0;
  if (marker->ml_Flags & kMarkerFlagNameTravels) return kMarkerKindNamed;
  const char* name = marker->ml_Name;
  if (!name || !*name) return 0;
  if (strcasecmp(name, "Data end") == 0) return kMarkerKindDataEnd;
  if (strcasecmp(name, "Loop end") == 0) return kMarkerKindLoopEnd;
  if (strcasecmp(name, "Beat") == 0) return kMarkerKindBeat;
  if (strcasecmp(name, "Quar") == 0) return kMarkerKindQuarter;
  if (ContainsNoCase(name, "Bar")) return kMarkerKindBar;
  return kMarkerKindOther;
}

const char* GetMarkerKindName(const TAEMarker* record) {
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
