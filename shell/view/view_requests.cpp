/*
 * Hands both requests to RefuseUnbuiltCommand with a command number and returns its result;
 * project and track go unread.
 */
#include "shell/view/view_requests.h"

#include "engine/services/unbuilt_commands.h"

namespace rx {

bool IsObjectLassoRequested() { return false; }

int RequestObjectLasso(ProjektInfo*) { return RefuseUnbuiltCommand("The object lasso of the view", 33041); }

int SetTrackViewOption(ProjektInfo*, int32_t, int option) {
  // Any nonzero option, even 2, reports 33896.
  return RefuseUnbuiltCommand("The track view options", option == 0 ? 33895 : 33896);
}

}  // namespace rx
