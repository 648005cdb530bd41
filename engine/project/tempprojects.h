#pragma once
// Temporary projects under fixed names (the clipboards, the effect preview,
// the noise-print and sound-clone samples), searches of the open projects by
// name, and the deletion of the files a wave project made.
#include <cstdint>
#include <string>

#include "engine/core/records.h"

namespace rx {

// which: 1 wave projects, 2 arrangements. options: 1 reader data only, 2
// read-only data only. `folder` ends in '/' (or, with a null name, is the
// full path).
ProjektInfo* FindProjekt(const char* name, int which, int options, const char* folder);
int MakeUniqueOpenName(const std::string& folder, std::string& name, int which);
ProjektInfo* GetClipProjekt(int kind);
int IsClipProjekt(const ProjektInfo* project);
ProjektInfo* CreateClipProjekt(ProjektInfo* source, int64_t length, int32_t tracks);
ProjektInfo* GetPreviewProjekt();
ProjektInfo* CreatePreviewProjekt(ProjektInfo* source, int64_t length);
const char* GetTempSampleName(int which);
ProjektInfo* GetNoisePrintProjekt(int which);
ProjektInfo* CreateNoisePrintProjekt(ProjektInfo* source, int64_t length, int which);
std::string NoisePrintSampleFolder();
int CloseTempProjekt(ProjektInfo* project);
int IsProjektUsedByVip(const ProjektInfo* vip, const ProjektInfo* wave);
int IsProjektUsedBySelectedObject(const ProjektInfo* vip, const ProjektInfo* wave);
void RedrawVipsUsingProjekt(const ProjektInfo* wave, int countChange);
// Deletes the program-made files of the wave project at `path` (its sample,
// part and peak files and the project file); files the program did not
// make are never touched. 1 when every such file is gone.
int DeleteWaveFiles(const std::string& path, int toRecycleBin);
int CloseProjektAndFiles(ProjektInfo* project);
int DeleteChannelFiles(ProjektInfo* project, int channel);
int FindSampleInfoNum(const ProjektInfo* project, const SampleInfo* sample);

}  // namespace rx
