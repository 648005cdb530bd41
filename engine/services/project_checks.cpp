#include "engine/services/project_checks.h"

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/storage/samplefile.h"

namespace rx {

namespace {
ProjektWritableCheck g_check = nullptr;
constexpr uint32_t kReadOnlyMarks = 0x10 | 0x20;
constexpr uint16_t kFormatFloat = 3;
}  // namespace

void SetProjektWritableCheck(ProjektWritableCheck check) { g_check = check; }

int AskProjektWritable(ProjektInfo* project, int showMessage, int refuseVirtual) {
  if (project == nullptr) return 0;
  if (g_check != nullptr) return g_check(project, showMessage, refuseVirtual);
  return (project->pi_Flags & kReadOnlyMarks) == 0 ? 1 : 0;
}

bool IsPathAllowed(const std::string&, int) { return true; }

void ClearPath(std::string& path) { path.clear(); }

int GetProjectBitsPerSample(const ProjektInfo* project, bool* isFloat) {
  if (isFloat != nullptr) *isFloat = false;
  const SampleInfo* s = project != nullptr ? ListFirstAs<SampleInfo>(&project->pi_Samples) : nullptr;
  if (s == nullptr) return 0;
  if (s->si_Extension != nullptr && s->si_Extension->sfi_Format.bitsPerSample != 0) {
    const WaveFormatBlock& f = s->si_Extension->sfi_Format;
    if (isFloat != nullptr) *isFloat = f.formatTag == kFormatFloat;
    return f.bitsPerSample;
  }
  if (s->si_FileWidth == 3) return 24;
  if (isFloat != nullptr) *isFloat = s->si_Width == 4;
  return s->si_Width > 0 ? s->si_Width * 8 : s->si_Bits;
}

}  // namespace rx
