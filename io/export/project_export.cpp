#include "io/export/project_export.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/import/exporter.h"
#include "engine/output/audio_exporter.h"
#include "engine/output/mixdown.h"
#include "engine/output/mixdown_commands.h"
#include "engine/periphery/waveview.h"
#include "engine/services/strings.h"
#include "engine/storage/filedialogs.h"
#include "platform/base/files.h"

namespace rx {

namespace {

// The kinds a user picks from in the export's dialog, in the order of its
// file types; the kinds this build writes.
constexpr int kChoosableKinds[] = {kAudioKindWave, kAudioKindMp3, kAudioKindOggVorbis};
constexpr const char* kChoosableFilter =
    "WAV-files (*.wav)|*.wav|MP3 files (*.mp3)|*.mp3|Ogg Vorbis files (*.ogg)|*.ogg||";
constexpr int kExportTitleId = 21276;  // "Export project..."

int FilterIndexOfKind(int kind) {
  const auto* at = std::find(std::begin(kChoosableKinds), std::end(kChoosableKinds), kind);
  return at == std::end(kChoosableKinds) ? 0 : static_cast<int>(at - std::begin(kChoosableKinds)) + 1;
}

// The kind a typed extension names; -1 for none of the choosable ones.
int KindOfExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return -1;
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int kind : kChoosableKinds) {
    if (ext == GetExportFileExtension(kind)) return kind;
  }
  return -1;
}

// The project's own wave file, which an export must not write over.
std::string OwnWaveFile(const ProjektInfo* project) {
  std::string own = std::string(project->pi_Folder) + project->pi_Name;
  const std::size_t dot = own.rfind('.');
  const std::size_t slash = own.find_last_of('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) own.resize(dot);
  return own + ".wav";
}

// Asks where and in which kind: the extension the user typed decides, and
// without one of the choosable ones the file type left chosen, whose
// extension the name then gets. False when the user cancelled.
bool AskExportFile(const ProjektInfo* project, int* kind, std::string* path) {
  MixdownSettings& ms = GetMixdownSettings();
  std::string folder = !ms.exportFolder.empty() ? ms.exportFolder : std::string(project->pi_Folder);
  for (;;) {
    std::string name = ProjectBaseName(project) + GetExportFileExtension(*kind);
    // The other dialogs keep their own file type; this one starts with the
    // kind asked for.
    const unsigned shared = FileDialogFilterIndex();
    SetFileDialogFilterIndex(static_cast<unsigned>(std::max(1, FilterIndexOfKind(*kind))));
    std::string chosen;
    const int answered = ShowFileDialog(kExportTitleId, folder, name, kChoosableFilter, 0, 0x1, nullptr, &chosen);
    const unsigned type = FileDialogFilterIndex();
    SetFileDialogFilterIndex(shared);
    if (answered == 0 || chosen.empty()) return false;
    int chosenKind = KindOfExtension(chosen);
    if (chosenKind < 0) {
      chosenKind = type >= 1 && type <= std::size(kChoosableKinds) ? kChoosableKinds[type - 1] : *kind;
      chosen += GetExportFileExtension(chosenKind);
    }
    const std::size_t slash = chosen.find_last_of('/');
    if (slash != std::string::npos) ms.exportFolder = chosen.substr(0, slash + 1);
    if (project->pi_Kind == kProjektWave && chosen == OwnWaveFile(project)) {
      ShowMessageId(1566, 0);
      continue;
    }
    if (IsNameUsedByOpenProject(chosen)) {
      ShowMessageText("A file with the same name is already being used.\nPlease choose another file name.", 0x30);
      continue;
    }
    // A folder, or a file the user write-protected, is no file to replace:
    // the work file's rename would take the place of a protected one all
    // the same. Said before the question, and another name is asked for.
    const bool folderNamed = platform::FolderExists(chosen);
    if (folderNamed || (platform::FileExists(chosen) && platform::IsReadOnly(chosen))) {
      ShowCannotWriteFile(chosen, folderNamed ? EISDIR : EACCES, 0x30);
      continue;
    }
    if (platform::FileExists(chosen)) {
      if (TwoReqTexts(AlreadyExistsText(chosen).c_str(), OverwriteCaption().c_str(), CancelCaption().c_str(), nullptr, 0) == 0)
        return false;
    }
    *kind = chosenKind;
    *path = chosen;
    return true;
  }
}

}  // namespace

int ExportProjectToFile(ProjektInfo* project, int kind, int* chosenKind) {
  if (project == nullptr) return 0;
  // A kind that cannot be chosen here is refused before anything is asked
  // when it has no writer.
  if (FilterIndexOfKind(kind) == 0 && !CreateAudioExporter(kind)) {
    ShowMessageText(kExportFormatUnusableText, 0x10);
    return 0;
  }
  std::string path;
  if (FilterIndexOfKind(kind) != 0 && !AskExportFile(project, &kind, &path)) return 0;
  if (chosenKind != nullptr) *chosenKind = kind;
  // A wave project's own samples need no mix: written as they are, in
  // their own resolution.
  if (kind == kAudioKindWave && project->pi_Kind == kProjektWave) {
    return ExportAsWave(project, 1, path.empty() ? nullptr : path.c_str(), nullptr);
  }
  // A file's view is written as Save would write it, in the file's
  // channels and resolution: a mono or 24-bit file does not come out as
  // 16-bit stereo. A file read through a decoder has no such form to keep.
  if (kind == kAudioKindWave && !path.empty() && periphery::IsWaveViewOfPcmFile(project)) {
    // A file the export was to replace stays as it was when it fails.
    const bool existed = platform::FileExists(path);
    if (periphery::SaveWaveView(project, path.c_str(), true) != 0) return 1;
    if (!existed) (void)platform::DeleteFile(path);  // nothing half written is left
    return 0;
  }
  std::unique_ptr<AudioExporter> exporter;
  if (kind != kAudioKindWave) {
    exporter = CreateAudioExporter(kind);
    // The kind's own defaults: nothing is asked but the file name.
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
    made = BounceWithOutcome(project, whole, 0, 0, 0, 0, path.empty() ? nullptr : path.c_str(), 1, exporter.get(),
                             kind, nullptr, 0, kBounceCaptionExport, 0, -1);
  }
  if (!made.made) return 0;
  // A wave file comes back as a project; the export wanted only the file.
  if (made.result != nullptr) CloseBounceKeepingFile(made.result, made.path);
  return 1;
}

}  // namespace rx
