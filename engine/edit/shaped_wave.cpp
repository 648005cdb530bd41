/*
 * Requests a new on-disk wave project with the model's rate and track layout, but the request's
 * length, bit depth, folder and name.
 */
#include "engine/edit/shaped_wave.h"

#include <vector>

#include "engine/core/records.h"
#include "engine/edit/project_tracks.h"
#include "engine/project/project_shell.h"
#include "engine/project/projects.h"

namespace rx {

ProjektInfo* MakeShapedWave(const ProjektInfo* model, const ShapedWaveRequest& request) {
  const std::vector<SampleInfo*> tracks = ProjectTracks(model);
  // The first track alone decides stereo or mono below, so a model without tracks gives null
  // before anything is created.
  if (tracks.empty()) return nullptr;
  const bool stereo = tracks[0]->si_Channels == 2;
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = request.frames;
  r.rate = model->pi_Rate;
  r.bits = request.bits;
  r.flags = kSiDisk | kSiWaveFile | (stereo ? kSiStereo : kSiMono);
  r.channels = stereo ? 2 : static_cast<int32_t>(tracks.size());
  r.folder = request.folder;
  r.name = request.name;
  r.show = 0;
  r.requestFlags |= request.requestFlags;
  ProjektInfo* p = SendNewProjectCommand(&r);
  // Cleared so that the global keeps no pointer to the project handed to the caller.
  GlobalNewProjektResult = nullptr;
  return p;
}

}  // namespace rx
