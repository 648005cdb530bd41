/*
 * Keeps one handler for the whole program and passes undo requests for wave ranges to it; the
 * forms with separate arguments end in the one that takes a request.
 */
#include "engine/services/import_waveundo.h"

#include <utility>

#include "engine/storage/progress.h"

namespace rx {
namespace {
WaveRangeUndoHandler g_handler;
}  // namespace

void SetWaveRangeUndoHandler(WaveRangeUndoHandler handler) { g_handler = std::move(handler); }
bool HasWaveRangeUndoHandler() { return static_cast<bool>(g_handler); }

ProjektInfo* CreateUndoProjektForRange(const WaveRangeUndoRequest& request) {
  // Set before the early return, so that without a handler the flag still reads 1 and the edit
  // goes on.
  ProcessRunFlag.store(1);
  if (request.project == nullptr || !g_handler) return nullptr;
  return g_handler(request);
}

ProjektInfo* CreateUndoProjektForRange(ProjektInfo* project, int64_t start, int64_t end,
                                       int64_t newStart, int64_t newEnd, int kind,
                                       int functionId, uint32_t copyOption) {
  WaveRangeUndoRequest r;
  r.project = project;
  r.start = start;
  r.end = end;
  r.newStart = newStart;
  r.newEnd = newEnd;
  r.kind = kind;
  r.functionId = functionId;
  r.copyOption = copyOption;
  return CreateUndoProjektForRange(r);
}

int CreateUndoProjektForRange(ProjektInfo* project, int64_t start, int64_t length, int functionId) {
  if (project == nullptr) return 0;
  // Old and new range are the same: start 100 and length 50 give 100 to 150 for both.
  CreateUndoProjektForRange(project, start, start + length, start, start + length,
                            kUndoStepEffect, functionId, 0);
  // The flag decides, not the returned project, since null can also mean that no step was
  // recorded.
  return ProcessRunFlag.load() != 0 ? 1 : 0;
}

}  // namespace rx
