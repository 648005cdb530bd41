/*
 * Walks the project list in SysBase and flushes the record cache of wave projects only; a null
 * SysBase means no work.
 */
#include "engine/core/background_jobs.h"

#include "engine/core/records.h"
#include "engine/diskcache/write_behind.h"
#include "engine/storage/systembase.h"

namespace rx {

void RunPendingBackgroundJobs() {
  if (SysBase == nullptr) return;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p != nullptr; p = ListNextAs(p)) {
    if (p->pi_Kind == kProjektWave) FlushProjektRecordCache(p);
  }
}

}  // namespace rx
