#include "io/export/project_export.h"

#include <memory>

#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/import/exporter.h"
#include "engine/output/audio_exporter.h"
#include "engine/output/mixdown.h"
#include "engine/output/mixdown_commands.h"

namespace rx {

int ExportProjectToFile(ProjektInfo* project, int kind) {
  if (project == nullptr) return 0;
  // A wave project's own samples need no mix: written as they are, in
  // their own resolution.
  if (kind == kAudioKindWave && project->pi_Kind == kProjektWave) return ExportAsWave(project, 1, nullptr, nullptr);
  std::unique_ptr<AudioExporter> exporter;
  if (kind != kAudioKindWave) {
    exporter = CreateAudioExporter(kind);
    // The kind's own defaults: nothing is asked before the file name.
    if (!exporter || exporter->Configure(0, 0) == 0) {
      ShowMessageText(kExportFormatUnusableText, 0x10);
      return 0;
    }
    exporter->SetTagsFrom(project);
  }
  BounceOutcome made;
  {
    QuietBounceScope quiet;
    const int whole = project->pi_Kind == kProjektWave ? 1 : 0;
    made = BounceWithOutcome(project, whole, 0, 0, 0, 0, nullptr, 1, exporter.get(), kind, nullptr, 0,
                             kBounceCaptionExport, 0, -1);
  }
  if (!made.made) return 0;
  // A wave file comes back as a project; the export wanted only the file.
  if (made.result != nullptr) CloseBounceKeepingFile(made.result, made.path);
  return 1;
}

}  // namespace rx
