#pragma once
// Temporary projects under fixed names (the clipboards, the effect preview,
// the noise-print and sound-clone samples), searches of the open projects by
// name, and the deletion of the files a wave project made.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/records.h"

namespace rx {

// which: 1 wave projects, 2 arrangements. options: 1 reader data only, 2
// read-only data only. `folder` ends in '/' (or, with a null name, is the
// full path).
ProjektInfo* FindProjekt(const char* name, int which, int options, const char* folder);
int MakeUniqueOpenName(const std::string& folder, std::string& name, int which);
// The file name of `project` (extension removed) with the running number
// and `ext`: "take_0.HDP" for number 0. No check is made.
std::string MakeNumberedProjektFileName(const ProjektInfo* project, int number, const char* ext);
ProjektInfo* GetClipProjekt(int kind);
int IsClipProjekt(const ProjektInfo* project);
ProjektInfo* CreateClipProjekt(ProjektInfo* source, int64_t length, int32_t tracks);
ProjektInfo* GetPreviewProjekt();
ProjektInfo* CreatePreviewProjekt(ProjektInfo* source, int64_t length);
const char* GetTempSampleName(int which);
ProjektInfo* GetNoisePrintProjekt(int which);
ProjektInfo* CreateNoisePrintProjekt(ProjektInfo* source, int64_t length, int which);
std::string NoisePrintSampleFolder();
// The noise-print wizard's listening copy: a temporary wave project shaped
// like the source, "WizardNoiseSample" (for a wave source) in the folder
// "Wizard/" of the noise-print samples (made when missing). Null when the
// folder or the project cannot be made.
ProjektInfo* CreateNoiseWizardProjekt(ProjektInfo* source, int64_t length);
int CloseTempProjekt(ProjektInfo* project);
int IsProjektUsedByVip(const ProjektInfo* vip, const ProjektInfo* wave);
// The open wave projects an arrangement plays from, in the order of the
// open-project list.
std::vector<ProjektInfo*> WavesUsedByVip(const ProjektInfo* vip);
int IsProjektUsedBySelectedObject(const ProjektInfo* vip, const ProjektInfo* wave);
void RedrawVipsUsingProjekt(const ProjektInfo* wave, int countChange);
// One file of a wave project's family, in the order the family is deleted.
struct WaveFamilyFile {
  enum Role { kSample, kPart, kPeak, kProject, kFile };
  std::string path;
  Role role = kFile;
  // A file whose deletion must succeed for the project to count as deleted
  // (the sample files, the project file, a plain file itself).
  bool required = false;
};
// The files that make up the wave project or wave file at `path`: for a
// hard-disk project, per channel its sample file, the part files of that
// sample that exist and its peak file, then the project file; for any other
// file the file, its part files (WAV), and the project and peak files its
// extension's source format gives. A sample file name stored in a project
// header is used by its file-name part only, inside the project's folder.
// Part files are listed only while they exist. False (and nothing listed)
// when the file cannot be opened.
bool ListWaveFileFamily(const std::string& path, std::vector<WaveFamilyFile>* files);
// Closing paths: deletes those files of the family at `path` that the
// program registered as its own temporary files (with their part files);
// files the program did not create are never touched. 1 when every such
// file is gone.
int DeleteWaveFiles(const std::string& path, int toRecycleBin);
// The user's confirmed deletion of the wave project at `path`: the whole
// family goes. Stops with 0 at the first sample or project file that cannot
// be deleted (files already deleted stay deleted); a sample file that is
// already missing is passed over. 1 when the project is gone.
int DeleteWaveProjectFiles(const std::string& path, int toRecycleBin);
int CloseProjektAndFiles(ProjektInfo* project);
int DeleteChannelFiles(ProjektInfo* project, int channel);
int FindSampleInfoNum(const ProjektInfo* project, const SampleInfo* sample);

}  // namespace rx
