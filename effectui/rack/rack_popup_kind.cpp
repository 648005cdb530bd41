/*
 * Keeps one current popup kind and turns a shared command into an item index for it: 34600 gives
 * 0, 36399 gives 1799, another kind -1.
 */
#include "effectui/rack/rack_popup_kind.h"

namespace rx {

namespace {
RackPopupKind g_kind = kNoRackPopup;
}  // namespace

RackPopupKind GetRackPopupKind() { return g_kind; }
void SetRackPopupKind(RackPopupKind kind) { g_kind = kind; }

int32_t RackPopupIndex(RackPopupKind kind, uint32_t command) {
  if (kind == kNoRackPopup || g_kind != kind) return -1;
  if (command < static_cast<uint32_t>(kRackPopupFirstId) || command > static_cast<uint32_t>(kRackPopupLastId))
    return -1;
  return static_cast<int32_t>(command) - kRackPopupFirstId;
}

}  // namespace rx
