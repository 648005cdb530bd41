#include "engine/edit/hd_save_as.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/project/projects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_file.h"
#include "engine/storage/filenames.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "platform/base/files.h"

namespace rx {

namespace {

// One file of the new set: written into `work`, named `target` at the end.
struct NewFile {
  SampleInfo* track = nullptr;  // null for the header
  std::string target;
  std::string work;
};

void Fail(const std::string& text) { ShowMessageText(text.c_str(), 0x10); }

void RemoveWork(const std::vector<NewFile>& files) {
  for (const NewFile& f : files) {
    if (!f.work.empty()) (void)platform::DeleteFile(f.work);
  }
}

// The sample file of a track beside the new header: the header's stem with
// the file's own extension; a second file of the project gets "_2" and so on.
std::string SampleTarget(const std::string& headerPath, const std::string& oldSample, int number) {
  std::string stem = headerPath;
  const size_t slash = stem.find_last_of('/');
  const size_t dot = stem.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.erase(dot);
  std::string ext = GetPathExtension(GetPathFileName(oldSample));
  if (ext.empty()) ext = ".wav";
  if (number > 0) stem += "_" + std::to_string(number + 1);
  return stem + ext;
}

}  // namespace

ProjektInfo* SaveHDProjektAs(ProjektInfo* project, const char* newPath, int, int, int, int) {
  if (project == nullptr || newPath == nullptr || *newPath == 0 || project->pi_Kind != kProjektWave ||
      !(project->pi_FileFlags & kSiDisk)) {
    return nullptr;
  }
  const std::string header = newPath;
  const std::string oldHeader = projectfile::ProjektFilePath(project);
  if (header == oldHeader) return projectfile::SaveProjektFile(project, true) != 0 ? project : nullptr;

  // What is still in the page cache goes into the old files first, so that
  // their copies hold the project as the user sees it.
  if (WriteAllPagesForProjekt(project) == 0) {
    Fail("Error occurred while writing data!");
    return nullptr;
  }
  std::vector<NewFile> files;
  int64_t bytes = 0;
  int number = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s), ++number) {
    SampleFileInfo* fi = s->si_Extension;
    if (fi == nullptr || fi->sfi_Name[0] == 0) continue;
    if (fi->sfi_Parts > 0) {
      // The parts of a split file carry names of their own that the header
      // does not list; copying the first alone would lose the rest.
      Fail(std::string("The project\n") + oldHeader + "\nis split into several files and cannot be saved under a new name!");
      return nullptr;
    }
    (void)UpdateSampleFileHeader(s, project, -1);
    const int64_t size = platform::FileSize(fi->sfi_Name);
    if (size < 0) {
      Fail(std::string("The file\n") + fi->sfi_Name + "\ncannot be read!");
      return nullptr;
    }
    bytes += size;
    files.push_back({s, SampleTarget(header, fi->sfi_Name, number), {}});
  }
  if (files.empty()) return nullptr;
  std::string folder, name;
  SplitPathFolderAndFile(header, &folder, &name);
  const int64_t free = platform::GetDiskFreeBytes(folder);
  if (free >= 0 && free < bytes + (1 << 20)) {
    Fail("Not enough free disk space to save the project under the new name!");
    return nullptr;
  }
  // The copies and the header go into work files; a fault at any point
  // removes them and leaves the project and every existing file as it was.
  for (NewFile& f : files) {
    f.work = platform::CreateTemporarySibling(f.target);
    if (f.work.empty() ||
        platform::CopyFile(f.track->si_Extension->sfi_Name, f.work, true) != platform::FileResult::kOk) {
      RemoveWork(files);
      Fail(std::string("The file\n") + f.target + "\ncannot be written!");
      return nullptr;
    }
  }
  projectfile::ProjectFileDocument doc;
  std::string error;
  NewFile head{nullptr, header, platform::CreateTemporarySibling(header)};
  files.push_back(head);
  // The chunks of the old header this program does not make itself (CD
  // data, surround, the colour waveform) come along.
  bool ok = !head.work.empty() && projectfile::BuildHdProjectDocument(project, oldHeader, &doc, &error);
  if (ok) {
    doc.waveHeader.SetText(projectfile::WaveProjectHeader::kSampleFile, 260, files.front().target);
    ok = projectfile::SaveProjectFile(head.work, doc, &error);
  }
  if (!ok) {
    RemoveWork(files);
    Fail(std::string("The file\n") + header + "\ncannot be written!" + (error.empty() ? "" : "\n" + error));
    return nullptr;
  }
  // All written: the names are taken, the header last, so that a header
  // never names a sample file that is not there.
  for (size_t i = 0; i < files.size(); ++i) {
    if (platform::RenameFile(files[i].work, files[i].target, true) != platform::FileResult::kOk) {
      for (size_t j = i; j < files.size(); ++j) (void)platform::DeleteFile(files[j].work);
      // A target spelled apart from its source may still be that very file
      // (now holding its own copy): it is the project's data and stays.
      for (size_t j = 0; j < i; ++j) {
        std::error_code ec;
        const bool own = files[j].track != nullptr &&
                         std::filesystem::equivalent(files[j].target, files[j].track->si_Extension->sfi_Name, ec);
        if (!own) (void)platform::DeleteFile(files[j].target);
      }
      Fail(std::string("The file\n") + files[i].target + "\ncannot be written!");
      return nullptr;
    }
    files[i].work.clear();
  }
  // The project now works on the new files.
  for (NewFile& f : files) {
    if (f.track == nullptr) continue;
    SampleFileInfo* fi = f.track->si_Extension;
    const std::string old = fi->sfi_Name;
    std::snprintf(fi->sfi_Name, sizeof fi->sfi_Name, "%s", f.target.c_str());
    if (ReOpenSampleFile(f.track) == 0) {
      std::snprintf(fi->sfi_Name, sizeof fi->sfi_Name, "%s", old.c_str());
      (void)ReOpenSampleFile(f.track);
      Fail(std::string("The file\n") + f.target + "\ncannot be opened!");
      return nullptr;
    }
    // A work copy in the temporary folder has nothing left to keep once the
    // project plays its saved copy.
    if (IsTemporaryFile(old)) (void)DeleteCreatedFile(old, true);
  }
  std::snprintf(project->pi_Folder, sizeof project->pi_Folder, "%s", folder.c_str());
  std::snprintf(project->pi_Name, sizeof project->pi_Name, "%s", name.c_str());
  project->pi_HasFile = 1;
  project->pi_ChangeCount = 0;
  return project;
}

}  // namespace rx
