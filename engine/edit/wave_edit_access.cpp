/*
 * Decides whether a wave project may be changed, and makes its sample files writable for the edit
 * that follows. The check shows its own refusal message, so a caller that gets 0 from it can
 * simply return. The edits run the check first and the reopening second, so a refused project
 * keeps its files in the state they were in.
 */
#include "engine/edit/wave_edit_access.h"

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/services/strings.h"
#include "engine/storage/samples.h"

namespace rx {

int CheckWaveEditAllowed(ProjektInfo* project, int flag) {
  if (project == nullptr) return 0;
  if (project->pi_Kind == kProjektWave) {
    // A read-only mark the user may lift (state bit 0x8000000) does not stop an edit.
    if (!(project->pi_Flags & kPiNoWrite) || (project->pi_StateFlags & 0x8000000u)) return 1;
    ShowReadOnlyProjectMessage();
    return 0;
  }
  if (flag == 1 && (project->pi_Flags & kPiWaveView)) return 1;
  ShowMessageText(
      ResString(kMsgOnlyWaveProjects, "This operation is only possible with Wave projects!").c_str(),
      0x10);
  return 0;
}

void ShowReadOnlyProjectMessage() {
  ShowMessageText(ResString(kMsgReadOnlyProject,
                            "This is a Read-Only project! Use 'project info...' in the Menu "
                            "'file>project-Information' to change its status.")
                      .c_str(),
                  0x10);
}

int ReopenProjektFiles(ProjektInfo* project, int mode, int) {
  if (project == nullptr || project->pi_Kind != kProjektWave) return 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
    if (!(s->si_Flags & kSiDisk) || s->si_Extension == nullptr) continue;
    // Only a track still carrying the 0x20000 mark is reopened, so after a success a second call
    // finds nothing to do. Any other mode touches no file and returns 1.
    if (mode == kReopenForWriting && (s->si_Flags2 & 0x20000)) {
      // A file held read-only is opened for writing now.
      s->si_Flags2 &= ~0x20000u;
      if (!ReOpenSampleFile(s)) {
        s->si_Flags2 |= 0x20000u;
        ReOpenSampleFile(s);
        return 0;
      }
    }
  }
  return 1;
}

}  // namespace rx
