/*
 * Records what an output unit plays into a new stereo wave project, the take.
 * OpenOutputRecordProject picks a folder and a free name, creates the take and stores it in the
 * unit; FinishOutputRecording builds its peaks and saves it. The unit keeps its pointer after
 * finishing, and kPiStateOutputTakeFinished is what stops a take from being finished twice.
 * ForgetOutputRecordProject drops the pointer from every unit that holds it.
 */
#include "engine/playback/output_recording.h"

#include <cstdio>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/mix_job.h"
#include "engine/periphery/folders.h"
#include "engine/playback/output_units.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/recording/record_names.h"
#include "engine/services/project_checks.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "platform/base/files.h"
#include "engine/storage/filenames.h"
#include "engine/storage/projectpaths.h"
#include "engine/core/background_jobs.h"
#include "engine/project/project_shell.h"

namespace rx {

// Tries 00 to 99 and returns the first number with no matching project and neither an .HDP nor a
// .wav file, such as "03.HDP" when 00 to 02 are taken. An empty result means all hundred are in
// use. The folder must end with a separator, because the name is appended directly.
std::string FreeOutputTakeName(const std::string& folder) {
  for (int n = 0; n < 100; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.HDP", n);
    char wave[16];
    std::snprintf(wave, sizeof wave, "%02d.wav", n);
    if (FindProjekt(name, 1, 0, folder.c_str()) != nullptr) continue;
    if (platform::FileExists(folder + name) || platform::FileExists(folder + wave)) continue;
    return name;
  }
  return {};
}

namespace {
std::string& TakePath() {
  static std::string path;
  return path;
}
}  // namespace

void SetOutputTakePath(const std::string& path) { TakePath() = path; }
std::string OutputTakePath() { return TakePath(); }

// Leaves its answer in folder and name, and the caller tells the cases apart by which one is
// empty. Without a chosen path it takes the record folder and a numbered name. With one, "mix.HDP"
// is tested as "mix.wav" and handed back as "mix.HDP".
void ChooseOutputTake(ProjektInfo* project, std::string* folder, std::string* name) {
  folder->clear();
  name->clear();
  const std::string chosen = OutputTakePath();
  if (chosen.empty()) {
    *folder = RecordFolderFor(project);
    if (!folder->empty()) *name = FreeOutputTakeName(*folder);
    return;
  }
  std::string file;
  SplitPathFolderAndFile(chosen, folder, &file);
  if (!folder->empty() && folder->back() != '/') *folder += '/';
  // The take's samples go into "<title>.wav" beside its "<title>.HDP": a
  // file of either name already there moves the take on to the next
  // number.
  std::string wave = file;
  ChangeFileExtension(wave, ".wav", true);
  auto taken = [&](const std::string& w) {
    std::string hdp = w;
    ChangeFileExtension(hdp, ".HDP", true);
    return platform::FileExists(*folder + w) || platform::FileExists(*folder + hdp) ||
           FindProjekt(hdp.c_str(), 1, 0, folder->c_str()) != nullptr;
  };
  if (taken(wave)) {
    MakeUniqueProjektName(nullptr, wave, *folder, ".wav", true);
    // Still taken after the renaming: name stays empty, which the caller reads as no free name.
    if (taken(wave)) return;
  }
  *name = wave;
  ChangeFileExtension(*name, ".HDP", true);
}

// Returns 1 when play may go on, recorded or not, and 0 when it must not start. Whether a take was
// really opened shows only in outputRecordProject.
int OpenOutputRecordProject(AudioOutUnit* unit, ProjektInfo* project) {
  if (unit == nullptr) return 0;
  // Cleared before any early return, so the unit never carries a take over from an earlier play.
  unit->outputRecordProject = nullptr;
  if (project == nullptr || project->pi_Kind != kProjektVirtual || !IsOutputRecorded(project, unit)) return 1;
  std::string folder, name;
  ChooseOutputTake(project, &folder, &name);
  if (folder.empty()) return 1;
  // A folder the take cannot go into is told as every recording tells it,
  // and the play does not start unrecorded behind the user's back.
  int refusal = CheckRecordFolder(folder, true);
  if (refusal == 0 && !IsPathAllowed(folder, 1)) refusal = kRecordFolderNotWritable;
  if (refusal != 0) {
    ShowMessageText(RecordTargetMessage(refusal, folder).c_str(), 0);
    return 0;
  }
  (void)periphery::CreateDirectoryPath(folder);
  // A hundred takes in the folder already: play goes on unrecorded rather
  // than overwrite one of them.
  if (name.empty()) return 1;
  NewProjectRequest r;
  r.kind = kProjektWave;
  // The take starts empty; its length at the finish decides how far the peaks are built.
  r.length = 0;
  r.bits = 16;
  r.flags = kSiDisk | kSiWaveFile | kSiStereo;
  r.channels = 2;
  // The take follows the arrangement's rate, with 44100 standing in when that is zero or negative.
  r.rate = project->pi_Rate > 0 ? project->pi_Rate : 44100;
  r.name = name;
  r.folder = folder;
  ProjektInfo* take = SendNewProjectCommand(&r);
  GlobalNewProjektResult = nullptr;
  if (take == nullptr) {
    ShowMessageText(("cannot open new project " + folder + name).c_str(), 0);
    return 0;
  }
  // Clearing the flag lets FinishOutputRecording work on this take.
  take->pi_StateFlags &= ~kPiStateOutputTakeFinished;
  unit->outputRecordProject = take;
  return 1;
}

void FinishOutputRecording(AudioOutUnit* unit) {
  if (unit == nullptr) return;
  ProjektInfo* take = unit->outputRecordProject;
  ProjektInfo* played = unit->project;
  // Checks that the take is still an open wave project before its flags are read, since the unit's
  // pointer alone does not prove that.
  if (take == nullptr || !IsOpenProjekt(take, kOpenWaveProjekt) ||
      (take->pi_StateFlags & kPiStateOutputTakeFinished) != 0) {
    return;
  }
  // A unit without a played project passes this test, so its take is still finished.
  if (played != nullptr && !IsOutputRecorded(played, unit)) return;
  RunPendingBackgroundJobs();
  BuildAllPeaks(take, 0, take->pi_Length);
  take->pi_RangeInfo.ri_Left = take->pi_RangeInfo.ri_Right = 0;
  take->pi_StateFlags |= kPiStateOutputTakeFinished;
  if (played != nullptr) (void)ActivateProjektWindow(played, 0);
  PublishMixSettings();
  (void)QuickSaveHDProjekt(take);
}

// The take is only compared, never dereferenced, so a pointer to a project that is already going
// away will do.
void ForgetOutputRecordProject(const ProjektInfo* take) {
  if (take == nullptr) return;
  auto records = [take] {
    for (int i = 0; i < kOutputUnitCount; ++i) {
      if (OutputUnits()[i].outputRecordProject == take) return true;
    }
    return false;
  };
  // This first scan runs without the lock, so closing a project that no unit records into does not
  // have to wait for the refill.
  if (!records()) return;
  // The refill reads the unit's take under this lock for a whole buffer.
  PlayBufferLock refill(LockOrderAllows(ProgramLock::kPlayBufferLock) ? 1 : 0);
  // Scans again under the lock and clears each match, as more than one unit may hold the same
  // take.
  for (int i = 0; i < kOutputUnitCount; ++i) {
    AudioOutUnit& u = OutputUnits()[i];
    if (u.outputRecordProject == take) u.outputRecordProject = nullptr;
  }
}

}  // namespace rx
