/*
 * Routes a surround command id to the panner window or to an installed hook; an id that matches
 * neither ends in RefuseUnbuiltCommand, whose result becomes the answer.
 */
#include "engine/mixing/surround_commands.h"

#include "engine/core/records.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/surround_setup.h"
#include "engine/mixing/track_mix.h"
#include "engine/services/unbuilt_commands.h"

namespace rx {

namespace {
constexpr int kCmdSurroundEditor = 33536;
constexpr int kCmdCreateTransitions = 42039;
}  // namespace

int RunSurroundCommand(ProjektInfo* project, int commandId) {
  if (commandId == kCmdSurroundEditor) {
    // Those who make transitions open the first track's panner with Shift.
    const int index = ShiftHeldWithOption(kOptionSaveSurroundTransitions) ? 0 : 1;
    // Index 1 is the usual choice, so a project without a second track gets 0 here, with no
    // refusal.
    SampleInfo* track = GetTrackByIndex(project, index);
    if (track == nullptr) return 0;
    return OpenSurroundPanner(project, track);
  }
  if (commandId == kCmdCreateTransitions) {
    const SurroundPannerHooks& hooks = GetSurroundPannerHooks();
    // The hook is null until a panner installs it, and until then the command is refused like an
    // unknown id.
    if (project == nullptr || hooks.createTransitions == nullptr)
      return RefuseUnbuiltCommand("The surround panner", commandId);
    return hooks.createTransitions(project);
  }
  return RefuseUnbuiltCommand("The surround panner", commandId);
}

int ResetSurroundAnalysis(ProjektInfo*, int commandId) {
  return RefuseUnbuiltCommand("The surround panner", commandId);
}

}  // namespace rx
