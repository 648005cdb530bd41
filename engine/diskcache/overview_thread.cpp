#include "engine/diskcache/overview_thread.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/project/tempprojects.h"
#include "engine/project/overview.h"
#include "engine/services/project_engine.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "platform/base/threads.h"
#include "engine/core/runtime.h"

namespace rx {

namespace {

struct OverviewWorkerState {
  std::mutex m;
  std::condition_variable cv;
  bool signalled = false;
  bool running = false;
  std::atomic<bool> enabled{false};
  std::atomic<bool> suppressRedraw{false};
  std::atomic<int64_t> doneBytes{0};
  std::atomic<int64_t> builds{0};
  std::atomic<bool> lowest{false};  // the thread runs below the program's others
  // Work was scheduled after the run's progress range was taken: the range
  // is taken again before the next sample, keeping what is done.
  std::atomic<bool> rangeGrew{false};
  std::function<void(ProjektInfo*)> redraw;
  ProgressReporter progress;
  // The sample being built, and whether its values changed while it was:
  // what the build read before the change is built once more.
  std::atomic<const SampleInfo*> building{nullptr};
  std::atomic<bool> buildAgain{false};
  // Changes of values under way, and a count moved at each one's start
  // and end: a build that saw either move overlapped a change.
  std::atomic<int> changing{0};
  std::atomic<uint64_t> changeEdges{0};
  // A project whose samples change their sizes: the worker builds none of
  // them until it is let go.
  std::atomic<const ProjektInfo*> held{nullptr};
  // The step of the worker from one wave project to the next, and the
  // project it is at (see BuildPass).
  std::mutex walk;
  std::atomic<const ProjektInfo*> visiting{nullptr};
};

OverviewWorkerState& S() {
  // Lives for the process: a worker may still be waiting at exit.
  static OverviewWorkerState* s = new OverviewWorkerState();
  return *s;
}

int64_t SampleBytes(const SampleInfo* s) { return s->si_Size * static_cast<int64_t>(s->si_Width); }

void ClearAllMarks() {
  if (SysBase == nullptr) return;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
    p->pi_StateFlags &= ~(kPiStateOverviewBusy | kPiStateOverviewScheduled);
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) s->si_Flags3 &= ~kSiOverviewPending;
  }
}

std::function<void(ProjektInfo*)> RedrawHook() {
  OverviewWorkerState& w = S();
  std::lock_guard<std::mutex> g(w.m);
  return w.redraw;
}

// Builds both levels of the sample a stretch at a time from its start, so
// that the views of a long file draw what is done while the rest is built:
// the project is redrawn after a stretch when the last redraw is a while
// ago. Leaves early when the sample is wanted (a hold, a change of its
// values); the caller builds it again then.
void BuildInSteps(ProjektInfo* p, SampleInfo* s) {
  OverviewWorkerState& w = S();
  const int64_t channels = s->si_Channels == 2 ? 2 : 1;
  const int64_t step = kOverviewStepFrames * channels;
  auto lastRedraw = std::chrono::steady_clock::now();
  for (int64_t at = 0; at < s->si_Size; at += step) {
    const int64_t count = std::min(step, s->si_Size - at);
    BuildPeakSample(s, at, count, 1, &w.progress, 0);
    if (s->si_Peak != nullptr) BuildUpperPeakLevel(s, at, count, 0);
    if (at + count >= s->si_Size) break;
    // Still pending: only a part is built.
    s->si_Flags3 |= kSiOverviewPending;
    if (w.buildAgain.load() || w.held.load() == p || (p->pi_StateFlags & kPiStateDeleting) || !w.enabled.load()) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRedraw >= std::chrono::milliseconds(kOverviewRedrawMs) && !w.suppressRedraw.load()) {
      lastRedraw = now;
      if (auto hook = RedrawHook()) hook(p);
      RefreshVipsUsingProjekt(p);
    }
  }
}

// The first wave project from `p` on (p itself included) that is not
// being deleted; the worker's step through the list, under the walk guard.
ProjektInfo* FirstLiveFrom(ProjektInfo* p) {
  while (p != nullptr && (p->pi_StateFlags & kPiStateDeleting)) p = ListNextAs(p);
  return p;
}

// Builds the marked samples of one project; true when a sample had to wait.
bool BuildProjekt(ProjektInfo* p) {
  OverviewWorkerState& w = S();
  bool again = false;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
    if (!(s->si_Flags3 & kSiOverviewPending)) continue;
    if (!w.enabled.load()) return true;  // the program ends: the marks stay
    if (RuntimeFlags.load() & kRuntimeNoReaderData) {
      again = true;  // a project is being made: built once that ends
      continue;
    }
    // The sample is named before the hold is looked at, and a hold is
    // set before it looks for the sample (both in one order of all
    // threads): either this build sees the hold and leaves, or the
    // hold sees the build and waits for it. Looking first left a gap
    // in which an edit could change the sizes under a build that had
    // just found no hold.
    w.buildAgain.store(false);
    w.building.store(s);
    if (w.held.load() == p) {
      w.building.store(nullptr);
      again = true;  // built once the hold ends
      continue;
    }
    // Only this thread drives the reporter: a schedule from elsewhere
    // leaves the restart to it.
    if (w.rangeGrew.exchange(false)) w.progress.Start(0, GetPendingOverviewBytes(), kTextCalculatingGraphic, 0x1 | 0x4);
    const uint64_t edges = w.changeEdges.load();
    const bool duringChange = w.changing.load() > 0;
    BuildInSteps(p, s);
    w.building.store(nullptr);
    if (p->pi_StateFlags & kPiStateDeleting) return false;  // its samples are going
    const bool overlapped = duringChange || w.changeEdges.load() != edges;
    if (w.buildAgain.exchange(false) || overlapped) {
      // Marked again (the build cleared it): the next pass builds it
      // from the new values.
      s->si_Flags3 |= kSiOverviewPending;
      again = true;
      continue;
    }
    s->si_Flags3 &= ~kSiOverviewPending;
    w.builds.fetch_add(1);
    w.doneBytes.fetch_add(SampleBytes(s));
    w.progress.SetOffset(w.doneBytes.load());
    if (!w.suppressRedraw.load()) {
      p->pi_Flags &= ~kPiOverviewInvalid;
      if (auto hook = RedrawHook()) hook(p);
      RefreshVipsUsingProjekt(p);
    }
  }
  return again;
}

// One pass over the open wave projects; true when a sample had to wait.
// The project the worker is at is named in `visiting`, and the step to the
// next one is taken under the walk guard, skipping projects being deleted:
// a deletion marks its project under the same guard and then waits until
// the worker is elsewhere, so the worker never holds a freed project.
bool BuildPass() {
  OverviewWorkerState& w = S();
  bool again = false;
  if (SysBase == nullptr) return false;
  ProjektInfo* p = nullptr;
  {
    std::lock_guard<std::mutex> g(w.walk);
    p = FirstLiveFrom(ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts));
    w.visiting.store(p);
  }
  while (p != nullptr) {
    p->pi_StateFlags |= kPiStateOverviewBusy;
    bool waited = false;
    if (!(p->pi_StateFlags & kPiStateDeleting)) waited = BuildProjekt(p);
    again = again || waited;
    if (!again) p->pi_StateFlags &= ~kPiStateOverviewScheduled;
    p->pi_StateFlags &= ~kPiStateOverviewBusy;
    std::lock_guard<std::mutex> g(w.walk);
    p = FirstLiveFrom(ListNextAs(p));
    w.visiting.store(p);
  }
  return again;
}

void OverviewThreadProc() {
  OverviewWorkerState& w = S();
  // Below every other thread of the program, but not the idle class: under
  // the idle class a busy machine (a build, an encoder) starves the worker
  // and a long file stays flat on screen for as long as the load lasts.
  w.lowest.store(platform::SetCurrentThreadPriority(platform::ThreadPriority::Lowest));
  bool again = false;
  try {
    for (;;) {
      {
        std::unique_lock<std::mutex> g(w.m);
        const bool woken = w.cv.wait_for(g, std::chrono::milliseconds(kOverviewIdleMs),
                                         [&] { return w.signalled || !w.enabled.load(); });
        w.signalled = false;
        if ((!woken && !again) || !w.enabled.load()) {
          w.running = false;
          w.cv.notify_all();
          return;
        }
      }
      w.doneBytes.store(0);
      w.rangeGrew.store(false);
      w.progress.Start(0, GetPendingOverviewBytes(), kTextCalculatingGraphic, 1);
      again = BuildPass();
      w.progress.End();
      w.doneBytes.store(0);
    }
  } catch (...) {
    ClearAllMarks();
    w.progress.End();
    std::lock_guard<std::mutex> g(w.m);
    w.running = false;
    w.cv.notify_all();
  }
}

}  // namespace

void StartOverviewWorker() {
  OverviewWorkerState& w = S();
  std::lock_guard<std::mutex> g(w.m);
  if (w.running) return;
  try {
    std::thread(OverviewThreadProc).detach();
    w.running = true;
  } catch (...) {
    // The marks stay; the next schedule tries again.
  }
}

void EnableOverviewWorker(bool on) {
  OverviewWorkerState& w = S();
  {
    std::lock_guard<std::mutex> g(w.m);
    w.enabled.store(on);
  }
  w.cv.notify_all();
}

void WakeOverviewWorker() {
  if (!S().enabled.load()) return;
  StartOverviewWorker();
  OverviewWorkerState& w = S();
  w.rangeGrew.store(true);
  {
    std::lock_guard<std::mutex> g(w.m);
    w.signalled = true;
  }
  w.cv.notify_all();
}

namespace {

bool BuildsSampleOf(const ProjektInfo* project) {
  const SampleInfo* b = S().building.load();
  if (b == nullptr) return false;
  for (const SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
    if (s == b) return true;
  }
  return false;
}

}  // namespace

OverviewHold::OverviewHold(ProjektInfo* project) : project_(project) {
  OverviewWorkerState& w = S();
  if (project == nullptr || w.held.load() != nullptr) {
    project_ = nullptr;
    return;
  }
  w.held.store(project);
  // The build of one of its samples stops at its next block (the stop is
  // given again until the worker has left, as a build that was just
  // starting would take it back) and is made again after the hold.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (BuildsSampleOf(project) && std::chrono::steady_clock::now() < until) {
    w.buildAgain.store(true);
    IncompleteAnswer.store(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  IncompleteAnswer.store(1);
}

OverviewHold::~OverviewHold() {
  if (project_ == nullptr) return;
  S().held.store(nullptr);
  RescheduleOverviewOfChangedProjekt(project_);
  if (project_->pi_StateFlags & kPiStateOverviewScheduled) WakeOverviewWorker();
}

void MarkProjektDeletedForOverview(ProjektInfo* project) {
  if (project == nullptr) return;
  OverviewWorkerState& w = S();
  {
    std::lock_guard<std::mutex> g(w.walk);
    project->pi_StateFlags |= kPiStateDeleting;
  }
  // A build of one of its samples stops at its next block; the stop is
  // given again until the worker has left, as a build that was just
  // starting would take it back.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool stopped = false;
  while (w.visiting.load() == project && std::chrono::steady_clock::now() < until) {
    stopped = true;
    w.buildAgain.store(true);
    IncompleteAnswer.store(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (stopped) IncompleteAnswer.store(1);
}

void RescheduleOverviewOfChangedProjekt(ProjektInfo* project) {
  if (project == nullptr || !(project->pi_StateFlags & (kPiStateOverviewBusy | kPiStateOverviewScheduled))) return;
  OverviewWorkerState& w = S();
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
    const bool built = w.building.load() == s;
    if (built) w.buildAgain.store(true);
    if (built || (s->si_Flags3 & kSiOverviewPending)) ScheduleOverviewUpdate(project, s);
  }
}

OverviewSourceChange::OverviewSourceChange() {
  OverviewWorkerState& w = S();
  w.changing.fetch_add(1);
  w.changeEdges.fetch_add(1);
}

OverviewSourceChange::~OverviewSourceChange() {
  OverviewWorkerState& w = S();
  w.changeEdges.fetch_add(1);
  w.changing.fetch_sub(1);
}

int64_t GetPendingOverviewBytes() {
  int64_t total = S().doneBytes.load();
  if (SysBase == nullptr) return total;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
    if (p->pi_StateFlags & kPiStateDeleting) continue;
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
      if (s->si_Flags3 & kSiOverviewPending) total += SampleBytes(s);
    }
  }
  return total;
}

int WaitOverviewIdle(ProjektInfo* project) {
  OverviewWorkerState& w = S();
  if (project == nullptr || !(project->pi_StateFlags & kPiStateOverviewBusy)) {
    w.suppressRedraw.store(false);
    return 0;
  }
  w.suppressRedraw.store(true);
  for (int i = 0; i < 4 && (project->pi_StateFlags & kPiStateOverviewBusy); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  w.suppressRedraw.store(false);
  return 1;
}

void RefreshVipsUsingProjekt(ProjektInfo* wave) {
  if (wave == nullptr || SysBase == nullptr) return;
  const std::function<void(ProjektInfo*)> hook = RedrawHook();
  if (!hook) return;
  std::vector<ProjektInfo*> users;
  {
    ListAccess lists(1, kListIndexLists);
    for (ProjektInfo* v = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); v; v = ListNextAs(v)) {
      if (IsProjektUsedByVip(v, wave)) users.push_back(v);
    }
  }
  for (ProjektInfo* v : users) hook(v);
}

bool OverviewWorkerAtLowestPriority() {
  OverviewWorkerState& w = S();
  std::lock_guard<std::mutex> g(w.m);
  return w.running && w.lowest.load();
}

void SetOverviewRedrawHook(std::function<void(ProjektInfo*)> hook) {
  std::lock_guard<std::mutex> g(S().m);
  S().redraw = std::move(hook);
}

bool WaitOverviewWorkerEnd(int ms) {
  OverviewWorkerState& w = S();
  std::unique_lock<std::mutex> g(w.m);
  return w.cv.wait_for(g, std::chrono::milliseconds(ms), [&] { return !w.running; });
}

int64_t OverviewBuildsDone() { return S().builds.load(); }

}  // namespace rx
