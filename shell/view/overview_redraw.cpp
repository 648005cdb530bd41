#include "shell/view/overview_redraw.h"

#include <mutex>
#include <set>

#include "engine/diskcache/overview_thread.h"
#include "platform/ui/bridge/ui_thread.h"
#include "shell/services/project_view.h"

namespace rx {
namespace {

constexpr int kOverviewWorkerEndMs = 5000;

// Projects with a repaint posted and not yet run: a worker that reports
// faster than the windows paint does not fill the queue.
struct PendingRedraws {
  std::mutex m;
  std::set<ProjektInfo*> projects;
};

PendingRedraws& Pending() {
  static PendingRedraws p;
  return p;
}

// On the worker's thread.
void PostRedraw(ProjektInfo* project) {
  PendingRedraws& pending = Pending();
  {
    std::lock_guard<std::mutex> g(pending.m);
    if (!pending.projects.insert(project).second) return;
  }
  const bool posted = ui::PostToUiThread([project] {
    {
      std::lock_guard<std::mutex> g(Pending().m);
      Pending().projects.erase(project);
    }
    // The project may have closed in between: the refresh checks it.
    (void)RefreshProjectWindow(project, 3);
  });
  if (!posted) {
    std::lock_guard<std::mutex> g(pending.m);
    pending.projects.erase(project);
  }
}

}  // namespace

void StartOverviewRedraws() {
  SetOverviewRedrawHook(&PostRedraw);
  EnableOverviewWorker(true);
  // What was marked before the windows ran is built now.
  WakeOverviewWorker();
}

void StopOverviewRedraws() {
  EnableOverviewWorker(false);
  // The worker leaves between two stretches of a build: it is gone before
  // the projects and the lists it walks are.
  (void)WaitOverviewWorkerEnd(kOverviewWorkerEndMs);
  SetOverviewRedrawHook(nullptr);
}

}  // namespace rx
