/*
 * Holds one process-wide callback in an atomic pointer; setting it replaces the last, and null
 * silences notifying.
 */
#include "engine/edit/delete_notice.h"

#include <atomic>

namespace rx {

namespace {
std::atomic<ProjektDeletedHook> g_hook{nullptr};
}  // namespace

void SetProjektDeletedHook(ProjektDeletedHook hook) { g_hook.store(hook); }

void NotifyProjektDeleted(ProjektInfo* project) {
  if (ProjektDeletedHook hook = g_hook.load()) hook(project);
}

}  // namespace rx
