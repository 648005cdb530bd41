/*
 * Runs the command from the dialog to the finished project, giving up with null at the first step
 * that fails. Until the project is opened there is nothing to undo; after that, a failed or
 * stopped generation has to discard it.
 */
#include "effectui/dialogs/smpte_command.h"

#include <cmath>

#include "effects/generators/smpte_generator.h"
#include "effects/generators/wave_generator.h"
#include "effectui/dialogs/generator_lengths.h"
#include "effectui/dialogs/generator_project.h"
#include "effectui/dialogs/smpte_dialog.h"
#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/project/overview.h"
#include "engine/project/project_shell.h"
#include "engine/project/projects.h"
#include "platform/ui/ctl/control_constants.h"

using rx::ProjektInfo;

ProjektInfo* GenerateSmpteProject(ProjektInfo* project) {
  rx::gen::GeneratorCommandScope scope;
  ProjektInfo* arrangement = rx::gen::CommandArrangement(project);
  SmpteGeneratorSettings s;
  {
    CGeneratorSMPTE dialog(arrangement);
    if (dialog.DoModal() != IDOK) return nullptr;
    s = dialog.Settings();
  }
  rx::gen::GeneratedFile file;
  if (!rx::gen::AskGeneratedFile(rx::gen::kSmpteGeneratorName, false, &file)) return nullptr;
  rx::NewProjectRequest r;
  rx::gen::FillGeneratedRequest(&r, file, false, arrangement != nullptr);
  // The generator below gets this same held length, so request and signal agree.
  r.length = rx::gen::HeldLength(static_cast<int64_t>(std::llround(s.length)));
  r.bits = 16;
  r.flags = rx::kSiDisk | rx::kSiWaveFile | rx::kSiMono;
  r.rate = s.rate > 0 ? s.rate : 44100;
  ProjektInfo* made = rx::gen::OpenGeneratedProject(&r);
  if (made == nullptr) return nullptr;
  if (!rx::gen::GenerateLtc(made, r.length, s.code, r.rate, s.start)) {
    // Needs the file's description as well as the project, so that nothing is left behind.
    rx::gen::DiscardGeneratedProject(made, file, false);
    return nullptr;
  }
  ++made->pi_ChangeCount;
  // The peak levels are built before the redraw, so the window is painted with them in place.
  rx::BuildUpperPeakLevels(made, 0, 0, 1);
  rx::RedrawArrangement(made);
  (void)rx::QuickSaveHDProjekt(made);
  rx::gen::CompleteGeneratedProject(made, arrangement, r.rate);
  return made;
}
