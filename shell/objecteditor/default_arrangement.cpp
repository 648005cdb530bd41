#include "shell/objecteditor/default_arrangement.h"

#include "engine/core/lists.h"
#include "engine/edit/compaction.h"
#include "engine/periphery/folders.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_shell.h"

namespace rx {
namespace {

// Undo goes back to the newest snapshot but one: without one of the state
// it was made in, the first edit of a new arrangement could not be undone.
// Taken as an opened file takes its own, even where undo is switched off.
ProjektInfo* WithFirstSnapshot(ProjektInfo* made) {
  if (made != nullptr && made->pi_UndoCount == 0) (void)CreateUndoProjekt(made, kNewProjectTextId, kUndoForce, 0, 0);
  return made;
}

// An arrangement's tracks play and record stereo material unless a track
// template says otherwise: their kind names them ("S:  1"), and a track
// without a kind would carry the name of none.
constexpr uint32_t kArrangementTrackFlags = kSiStereo;

}  // namespace

ProjektInfo* NewVirtualProject() {
  if (SysBase == nullptr) return nullptr;
  // Another arrangement open (the virtual clipboard aside) is the one the
  // user works in.
  for (const ProjektInfo* a = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); a; a = ListNextAs(a)) {
    if (!IsClipProjekt(a)) return nullptr;
  }
  NewProjectRequest r;
  r.kind = kProjektVirtual;
  r.rate = 44100;
  r.length = static_cast<int64_t>(kDefaultArrangementSeconds) * r.rate;
  r.channels = 2;
  r.flags = kArrangementTrackFlags;
  r.folder = periphery::GetDefaultFolder(39, nullptr);
  std::string name = "Project";
  // A name no file of the folder has yet, so that its first save overwrites nothing.
  MakeUniqueProjektName(nullptr, name, r.folder, ".VIP", true);
  r.name = name.substr(0, name.size() - 4);
  ProjektInfo* made = SendNewProjectCommand(&r);
  GlobalNewProjektResult = nullptr;
  return WithFirstSnapshot(made);
}

ProjektInfo* CreateVirtualProject(int presetIndex) {
  if (SysBase == nullptr) return nullptr;
  NewProjectRequest r;
  r.kind = kProjektVirtual;
  r.rate = 44100;
  r.length = 441000;
  r.channels = 2;
  r.flags = kArrangementTrackFlags;
  r.templateIndex = presetIndex;
  r.tempo = 120.0;
  r.ticksPerQuarter = 384;
  r.folder = periphery::GetDefaultFolder(39, nullptr);
  std::string name = "NEW";
  MakeUniqueProjektName(nullptr, name, r.folder, ".VIP", true);
  r.name = name.substr(0, name.size() - 4);
  ProjektInfo* made = SendNewProjectCommand(&r);
  GlobalNewProjektResult = nullptr;
  return WithFirstSnapshot(made);
}

}  // namespace rx
