/*
 * Opens sample files as projects and serves them at a wanted rate. LoadEffectSampleFile prefers a
 * project that is already open, otherwise checks the file and loads it by its kind, and passes it
 * to GetResampledSample when the rates differ. That function in turn loads a saved copy through
 * LoadEffectSampleFile, with a wanted rate of 0, so the two do not call each other without end.
 */
#include "effects/resample/effect_samples.h"

#include <sys/stat.h>

#include "effects/resample/resample_projects.h"
#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/import/filecheck.h"
#include "engine/import/loader.h"
#include "engine/import/rawimport.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/strings.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/projectpaths.h"

using rx::ProjektInfo;

namespace {

// The folder keeps its trailing separator, so folder + name is the path again: "a/b.wav" gives
// "a/" and "b.wav". Without a separator the folder is empty.
void SplitPath(const std::string& path, std::string* folder, std::string* name) {
  const size_t slash = path.find_last_of("/\\");
  *folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Also serves as the test whether a file exists; on false the output is left unset.
bool ModifiedTime(const std::string& path, int64_t* seconds) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  *seconds = static_cast<int64_t>(st.st_mtime);
  return true;
}

// Only ever sets the mark: with on false, a project marked earlier stays marked.
void Mark(ProjektInfo* p, bool on) {
  if (p && on) p->pi_StateFlags |= kPiStateEffectSample;
}

ProjektInfo* FindOpen(const std::string& path) {
  std::string folder, name;
  SplitPath(path, &folder, &name);
  return rx::FindProjekt(name.c_str(), 1, 0, folder.c_str());
}

}  // namespace

int EffectSampleLoadKind(int32_t code) {
  switch (code) {
    case 32:
    case rx::kFtHdProject: return 2;
    case 37:
    case rx::kFtRamProject: return 1;
    case 40:
    case rx::kFtReader: return 32;
    default: return 0;
  }
}

ProjektInfo* LoadEffectSampleFile(const std::string& path, ProjektInfo* target, bool report, int wantedRate,
                                  uint32_t flags) {
  if (path.empty()) return nullptr;
  ProjektInfo* p = FindOpen(path);
  if (!p) {
    int64_t unused;
    if (!ModifiedTime(path, &unused)) {
      if (report) rx::ShowMessageText(rx::LoadResString(151, "file not found"), 0);
      return nullptr;
    }
    // Held to the end of this block, thus across both the check and the load.
    rx::ListLockScope lists(0);
    rx::MmioHandle h = rx::MyOpen(path, 0, report);
    const int32_t code = rx::CheckFile(&h, path, false, false, 0);
    if (h) rx::MyClose(h);
    const int kind = EffectSampleLoadKind(code);
    if (kind == 0) {
      if (report) rx::ShowMessageText(
            rx::LoadResString(21270, "This file format is not supported. The file cannot be loaded !"), 0);
      return nullptr;
    }
    std::string file = path;
    if ((flags & kEffectSampleAudioOpener) && kind != 1) {
      const uint32_t options = (target ? 25u : 24u) + 2u + ((flags & kEffectSampleHidden) ? 0x20u : 0u);
      p = rx::OpenAudioFile(nullptr, file, 0, 0, options);
    } else {
      p = rx::LoadHDProjekt(file, nullptr, kind, report, nullptr, target, std::string(), false, 0, 0);
    }
    // Only a project opened here is marked. One that was open before may have other users, and the
    // clean-up would close it under them.
    Mark(p, (flags & kEffectSampleTemporary) != 0);
  }
  if (!p) return nullptr;
  // A rate of 0 or below on either side skips the conversion. The source stays open beside its
  // copy.
  if (wantedRate > 0 && p->pi_Rate > 0 && p->pi_Rate != wantedRate)
    return GetResampledSample(p, wantedRate, false, (flags & kEffectSampleTemporary) != 0);
  return p;
}

ProjektInfo* GetResampledSample(ProjektInfo* project, int wantedRate, bool closeSource, bool temporary) {
  if (!project) return nullptr;
  if (project->pi_Rate == wantedRate) return project;
  // The name holds the rate in whole kHz only (44100 and 44056 share it),
  // and a source edited after its copy was made leaves the copy stale: a
  // copy is taken only at the wanted rate and not older than its source.
  std::string name = ResampledCopyName(project, wantedRate);
  ProjektInfo* copy = FindOpen(std::string(project->pi_Folder) + name);
  if (copy && copy->pi_Rate != wantedRate) {
    // An open copy at another rate holds the name (and serves its own
    // users): this rate's copy is named by its exact rate, never made as a
    // second project of that name, and the open one is left alone.
    name = ResampledCopyName(project, wantedRate, true);
    copy = FindOpen(std::string(project->pi_Folder) + name);
    if (copy && copy->pi_Rate != wantedRate) return nullptr;
  }
  const std::string copyPath = std::string(project->pi_Folder) + name;
  if (!copy) {
    int64_t copyTime = 0, sourceTime = 0;
    // Equal times count as fresh; a copy even one second older than the source is passed over and
    // made anew. If the source has no readable file time, an existing copy is tried whatever its
    // age.
    const bool haveSource = ModifiedTime(rx::GetProjektFileName(project), &sourceTime);
    if (ModifiedTime(copyPath, &copyTime) && (!haveSource || copyTime >= sourceTime)) {
      copy = LoadEffectSampleFile(copyPath, nullptr, false, 0, temporary ? kEffectSampleTemporary : 0);
      if (copy && copy->pi_Rate != wantedRate) {
        // No open project had this name when looked up above, so this closes what was just loaded.
        rx::CloseProjekt(copy, 0);
        copy = nullptr;
      }
    }
  }
  if (!copy) {
    copy = CreateResampledSampleCopy(project, wantedRate, name);
    if (!copy) return nullptr;
    Mark(copy, temporary);
    if (copy->pi_Rate != wantedRate) {
      // The files go too, so that a copy at the wrong rate does not stay under this name for the
      // next search.
      rx::CloseProjektAndFiles(copy);
      return nullptr;
    }
  }
  // Reached only with a usable copy: on failure the source stays open even if closeSource is set.
  // After a close the caller must use only the returned project.
  if (copy != project && closeSource) rx::CloseProjekt(project, 0);
  return copy;
}
