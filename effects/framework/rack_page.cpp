// The page's entry points live with the page (effectui/rack/audio_fx_page.cpp);
// here only the hook the record pools call.
#include "effects/framework/rack_page.h"

namespace rx {

RackPageHooks& GetRackPageHooks() {
  static RackPageHooks hooks;
  return hooks;
}

void TellRackPageObjectGoes(PlayListEntry* object) {
  if (object == nullptr) return;
  if (auto going = GetRackPageHooks().objectGoing) going(object);
}

}  // namespace rx
