#include "engine/edit/wave_edits_undo.h"

#include <algorithm>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/diskcache/overview_thread.h"
#include "engine/project/overview.h"
#include "engine/edit/wave_edits.h"
#include "engine/storage/progress.h"
#include "engine/project/project_shell.h"

namespace rx {

RangeEditStep::RangeEditStep() = default;
RangeEditStep::~RangeEditStep() { Keep(); }

bool RangeEditStep::Take(ProjektInfo* project, int64_t start, int64_t end, int64_t newStart,
                         int64_t newEnd, int kind, int functionId, uint32_t copyOption) {
  Keep();
  project_ = project;
  // An edit that changes the length moves everything after it.
  toEnd_ = end - start != newEnd - newStart || kind == kUndoStepErase || kind == kUndoStepInsert;
  from_ = std::max<int64_t>(0, std::min(start, newStart));
  to_ = std::max(end, newEnd);
  WaveRangeUndoRequest r;
  r.project = project;
  r.start = start;
  r.end = end;
  r.newStart = newStart;
  r.newEnd = newEnd;
  r.kind = kind;
  r.functionId = functionId;
  r.copyOption = copyOption;
  copy_ = CreateUndoProjektForRange(r);
  if (ProcessRunFlag.load() == 0) {
    copy_ = nullptr;
    return false;
  }
  if (copy_ == nullptr && !r.goOnWithoutCopy) {
    // No step in the history (undo off for this operation): the edit keeps
    // its own copy for a failure. A user who was told that the temporary
    // folder has no room and went on chose to edit without any copy.
    r.flags = kUndoPrivateCopy;
    copy_ = CreateUndoProjektForRange(r);
    private_ = copy_ != nullptr;
    if (ProcessRunFlag.load() == 0) {
      Release();
      return false;
    }
    if (copy_ == nullptr && HasWaveRangeUndoHandler() && !r.goOnWithoutCopy) {
      // No copy at all (no memory or disk for it): an edit that failed
      // half way could not be put back, so it does not start.
      ShowMessageText(kNoRangeCopyText, 0x10);
      return false;
    }
  }
  ProcessRunFlag.store(1);
  if (project->pi_Kind == kProjektWave) change_ = std::make_unique<OverviewSourceChange>();
  return true;
}

int RangeEditStep::RollBack() {
  if (copy_ == nullptr || project_ == nullptr) return 0;
  const ShellHooks& h = GetShellHooks();
  int result = 0;
  {
    waveedit::TakeBack back;
    result = h.waveApplyStep ? h.waveApplyStep(project_, copy_, 1) : -1;
  }
  if (result == 0 && !private_) {
    // The apply failed but left the project whole as the edit made it, and
    // the copy untouched: the listed step is the only way back to the old
    // values, so it stays for an Undo once the disk has room.
    Keep();
    return 0;
  }
  Release();
  return result == 1 ? 1 : 0;
}

bool RangeEditStep::KeepPutBack(ProjektInfo* project, int kind, std::function<bool()> putBack) {
  const ShellHooks& h = GetShellHooks();
  ProjektInfo* p = project_ != nullptr ? project_ : project;
  if (p == nullptr || !h.waveKeepPutBack || h.waveKeepPutBack(p, copy_, kind, std::move(putBack)) != 1) return false;
  // The values are mixed until the put-back is through: no overview is
  // made from them here.
  copy_ = nullptr;
  project_ = nullptr;
  private_ = false;
  return true;
}

void RangeEditStep::Keep() {
  // The values' writers keep the first overview level; the level above is
  // made from it and would go on showing the wave of before.
  if (project_ != nullptr && project_->pi_Kind == kProjektWave) {
    const int64_t to = toEnd_ ? project_->pi_Length : std::min(to_, project_->pi_Length);
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&project_->pi_Samples); s != nullptr && to > from_;
         s = ListNextAs(s)) {
      const int64_t ch = s->si_Channels == 2 ? 2 : 1;
      (void)BuildUpperPeakLevel(s, from_ * ch, (to - from_) * ch, 0);
    }
    // A build of the overview in the background may have read the values
    // of before: it reads them again.
    RescheduleOverviewOfChangedProjekt(project_);
  }
  if (private_) Release();
  copy_ = nullptr;
  project_ = nullptr;
  private_ = false;
  change_.reset();
}

void RangeEditStep::Release() {
  if (copy_ != nullptr && project_ != nullptr && GetShellHooks().waveForgetStep) {
    GetShellHooks().waveForgetStep(project_, copy_);
  }
  copy_ = nullptr;
  private_ = false;
}

}  // namespace rx
