/*
 * Treats QuickTime as absent: the import ignores its arguments, runs the availability check aloud
 * for its message and returns null.
 */
#include "io/formats/quicktime_import.h"

#include "engine/core/failure.h"

namespace rx {

namespace {
constexpr int kMsgInstallQuickTime = 375;
}  // namespace

bool IsQuickTimeAvailable(bool quiet) {
  if (!quiet) (void)ShowMessageId(kMsgInstallQuickTime, 0);
  return false;
}

ProjektInfo* ImportQuickTimeFile(ProjektInfo* /*mixer*/, const std::string& /*path*/) {
  (void)IsQuickTimeAvailable(false);
  return nullptr;
}

}  // namespace rx
