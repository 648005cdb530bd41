/*
 * Holds one watcher in an atomic pointer; each notification loads it once, so a removal cannot
 * fall between test and call.
 */
#include "platform/base/failure_watch.h"

#include <atomic>

namespace rx::platform {
namespace {
std::atomic<FailureWatcher> g_watcher{nullptr};
}  // namespace

void SetFailureWatcher(FailureWatcher watcher) { g_watcher.store(watcher); }

void NotifyFailureWatcher(const char* text, const char* file, long line) {
  if (const FailureWatcher w = g_watcher.load()) w(text, file, line);
}

}  // namespace rx::platform
