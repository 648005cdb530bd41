#pragma once
// Overviews of disk samples are rebuilt in the background: a schedule marks
// the sample and its wave project and wakes the overview worker, a thread
// of the lowest priority that rebuilds every marked sample with progress
// text 21314 and redraws the views. Work scheduled while a run goes on
// joins it, and the run's progress range grows to hold it. The worker ends
// after 4000 ms without work and is started again on demand.
#include <atomic>
#include <cstdint>
#include <functional>

namespace rx {

struct ProjektInfo;
struct SampleInfo;

inline constexpr int kTextCalculatingGraphic = 21314;
inline constexpr int kOverviewIdleMs = 4000;
// A sample is built this many frames at a time; between two stretches the
// views are redrawn when the last redraw is at least kOverviewRedrawMs ago,
// so that a long file's waveform grows on screen while it is built. A
// stretch is a whole number of second-level blocks (128 x 128 frames).
inline constexpr int64_t kOverviewStepFrames = int64_t{128} * 128 * 32;
inline constexpr int kOverviewRedrawMs = 200;
// Project flags of the worker (pi_StateFlags): it is processing the project.
inline constexpr uint32_t kPiStateOverviewBusy = 0x8;

void StartOverviewWorker();
// The bytes still to build (this run's finished bytes included).
[[nodiscard]] int64_t GetPendingOverviewBytes();
// 1 when it had to wait for the worker to leave the project.
int WaitOverviewIdle(ProjektInfo* project);
// Redraws of the views after a build (the window layer installs it).
void SetOverviewRedrawHook(std::function<void(ProjektInfo*)> hook);
// Redraws, through that hook, every open arrangement that plays from the
// wave project. The worker after each build; any thread (takes the list
// lock).
void RefreshVipsUsingProjekt(ProjektInfo* wave);
// Whether the running worker thread has the lowest scheduling priority
// (tests; false when none runs).
[[nodiscard]] bool OverviewWorkerAtLowestPriority();
// Tests: waits until the worker has ended (at most `ms`); true when none runs.
bool WaitOverviewWorkerEnd(int ms);
// Samples built since the program started (tests).
[[nodiscard]] int64_t OverviewBuildsDone();
// Wakes (or starts) the worker; ScheduleOverviewUpdate calls it. Until the
// program enables the worker (once its windows run), schedules only mark:
// batch runs and tools build their overviews themselves.
void WakeOverviewWorker();
void EnableOverviewWorker(bool on);
// After the values of a project changed (an edit, an undo): a build of its
// overview that is running or waiting reads them again, so that what it
// read before the change does not stay in the overview. User-interface
// thread.
void RescheduleOverviewOfChangedProjekt(ProjektInfo* project);
// Around a change of values that writes their overview as it goes (an
// undo's exchange): a build that overlaps any part of it may have read a
// block before the change and written its entry after the change's own,
// so it is built once more. User-interface thread; while one lives the
// worker's builds are taken as overlapping.
class OverviewSourceChange {
 public:
  OverviewSourceChange();
  ~OverviewSourceChange();
  OverviewSourceChange(const OverviewSourceChange&) = delete;
  OverviewSourceChange& operator=(const OverviewSourceChange&) = delete;
};

// Before a project and its samples are freed: marks it as being deleted
// (kPiStateDeleting), stops a build of one of its samples and waits until
// the worker has left the project; the worker never comes back to it.
// User-interface thread.
void MarkProjektDeletedForOverview(ProjektInfo* project);

// While it lives the worker leaves the project's samples alone: a build of
// one of them running when it is made stops (it waits for that) and is made
// again afterwards, and none starts. Around an edit that changes the sizes
// of the samples, whose pages the worker must not hold then. One project at
// a time; user-interface thread.
class OverviewHold {
 public:
  explicit OverviewHold(ProjektInfo* project);
  ~OverviewHold();
  OverviewHold(const OverviewHold&) = delete;
  OverviewHold& operator=(const OverviewHold&) = delete;

 private:
  ProjektInfo* project_;
};

}  // namespace rx
