#include "engine/edit/fx_preview.h"

namespace rx {

PreviewSettings& GetPreviewSettings() {
  static PreviewSettings settings;
  return settings;
}

int& PreviewPlayState() {
  static int state = 0;
  return state;
}

int StartEffectPreview(ProjektInfo*, int, void*) { return 0; }
int StartPreviewProjektPlay() { return 0; }
ProjektInfo* PreparePreviewProjekt(ProjektInfo*, int, int64_t, int64_t) { return nullptr; }
void SetPreviewRangeFromObject(ProjektInfo*, PlayListEntry*, ProjektInfo*) {}
int StopPreviewIfPlaying(ProjektInfo*, int) { return 1; }
int StartPreviewPlay(ProjektInfo*, void*, int, int) { return 0; }

}  // namespace rx
