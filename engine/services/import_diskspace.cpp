/*
 * Estimates the size of a new project, compares it with the free space of the target folder and,
 * if allowed to ask, lets the user decide. The request form of the check computes the size and
 * hands it to the folder form.
 */
#include "engine/services/import_diskspace.h"

#include <cstdio>

#include "engine/core/failure.h"
#include "engine/project/projects.h"
#include "engine/storage/storage_diskspace.h"

namespace rx {

int64_t RequestDiskBytes(const ProjektInfo* project, const NewProjectRequest& r) {
  const int64_t bytesPerSample = r.bits > 0 ? GetFileBitWidth(r.bits) : 0;
  if (bytesPerSample <= 0) return 0;
  const int64_t tracks = r.channels > 0 ? r.channels : 1;
  // At 2 bytes per sample, one stereo track of 44100 makes 176400 bytes. As a disk project without
  // a source it adds 1378 for the overview and 9976 for the header, 187754 in all.
  int64_t samples = tracks * bytesPerSample * (r.length > 0 ? r.length : 0);
  if (r.flags & kSiStereo) samples *= 2;
  const bool disk = (r.flags & kSiDisk) != 0;
  // Returns before the header, marker and range sizes are added.
  if (r.flags & kSiReader) return samples / 128 + samples / 8;
  int64_t size = samples;
  if (disk) size += samples / 128;
  if (project != nullptr) {
    size += kMarkerDiskBytes * (project->pi_MarkerCount[0] + project->pi_MarkerCount[1]) +
            kRangeDiskBytes * project->pi_RangeCount + 8;
  }
  size += kProjectHeaderBytes;
  if (disk && (r.flags & kSiWaveFile)) size += kTrackHeaderDiskBytes * tracks;
  return size;
}

int CheckDiskSpaceForProjekt(const std::string& folder, int64_t bytes, int ask) {
  const int64_t free = GetDiskFreeBytes(folder.empty() ? std::string(".") : folder);
  // A negative free size means it could not be read. The headroom counts here but not in the
  // message, so 10500 free for 10000 needed still asks.
  if (free >= 0 && free >= bytes + kSpaceHeadroom) return kSpaceGoOn;
  // Without a question, unreadable free space also answers "other folder".
  if (!ask) return kSpaceOtherFolder;
  char text[1024];
  if (free < 0) {
    std::snprintf(text, sizeof text,
                  "Warning !\nThe free disk space in '%s' cannot be determined, your project needs\n%s space "
                  "on disk !",
                  folder.c_str(), FormatByteSize(bytes).c_str());
    return TwoReqTexts(text, "Continue", "Cancel", nullptr, 0) ? kSpaceGoOn : kSpaceCancel;
  }
  std::snprintf(text, sizeof text, "Warning !\n'%s' has \n%s free, but the new project \nrequires %s !",
                folder.c_str(), FormatByteSize(free).c_str(), FormatByteSize(bytes).c_str());
  // Answer 1 picks another folder and 5 goes on; every other answer cancels.
  const int answer = ThreeReqTexts(text, "Other &Directory", "Cancel", "&Ignore", 0);
  if (answer == 1) return kSpaceOtherFolder;
  return answer == 5 ? kSpaceGoOn : kSpaceCancel;
}

int CheckDiskSpaceForProjekt(const ProjektInfo* project, const NewProjectRequest& request, double factor,
                             int ask) {
  // Such a request would be sized at 0 bytes and could pass the space check, so it is cancelled
  // first.
  if (request.bits <= 0 || GetFileBitWidth(request.bits) <= 0) return kSpaceCancel;
  const int64_t needed = static_cast<int64_t>(factor * static_cast<double>(RequestDiskBytes(project, request)));
  return CheckDiskSpaceForProjekt(request.folder, needed, ask);
}

}  // namespace rx
