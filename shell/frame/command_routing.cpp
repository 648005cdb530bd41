/*
 * Answers two questions for command handling: whether an id is on the fixed list of blocked
 * commands, and whether a key capture is active, which an installed callback decides.
 */
#include "shell/frame/command_routing.h"

#include <algorithm>

#include "platform/ui/menu/cmdui.h"

namespace rx {
namespace {

constexpr unsigned kBlocked[] = {
    32803, 32899, 32908, 32909, 32912, 32913, 32914, 32915, 32916, 32934, 32984, 32985, 33004, 33058,
    33183, 33203, 33236, 33279, 33366, 33377, 33378, 33504, 33511, 33538, 33871, 33975, 34477, 39687,
    // Commands whose texts only the language resources carry.
    33367, 33509, 33510, 33530, 33535, 33558, 33559, 33560, 33561, 33636, 33725, 33743, 33744, 33747,
    33888, 33902, 33964, 34490, 39720, 39732, 39748, 39750, 39751, 39752, 39754, 39755, 39790, 39801,
    42061, 42062, 42241, 42242};
// The sixteen recent-file entries.
constexpr unsigned kFirstRecentFile = 57616, kLastRecentFile = 57631;

std::function<bool()>& KeyCapture() {
  static std::function<bool()> active;
  return active;
}

}  // namespace

// Does not test whether a recording runs; that is up to the caller. A blocked item is greyed
// through `update`, any other is left untouched.
bool IsCommandBlockedWhileRecording(unsigned id, CCmdUI* update) {
  const bool blocked = (id >= kFirstRecentFile && id <= kLastRecentFile) ||
                       std::find(std::begin(kBlocked), std::end(kBlocked), id) != std::end(kBlocked);
  if (blocked && update != nullptr) update->Enable(FALSE);
  return blocked;
}

void SetKeyCaptureActive(std::function<bool()> active) { KeyCapture() = std::move(active); }

// The first test covers the time before a callback is installed: calling an empty std::function
// would throw.
bool IsKeyCaptureActive() { return KeyCapture() && KeyCapture()(); }

}  // namespace rx
