#pragma once
// The disk-space check before a new project is written: the size a project
// request will take on disk, and the question when the target folder's file
// system holds less. User-interface thread.
#include <cstdint>
#include <string>

namespace rx {

struct ProjektInfo;
struct NewProjectRequest;

// Answers of the check.
inline constexpr int kSpaceCancel = 0;
inline constexpr int kSpaceGoOn = 1;
inline constexpr int kSpaceOtherFolder = 2;

// Room for a copy beyond its estimate.
inline constexpr int64_t kSpaceHeadroom = 1024;
// What a project's files hold beyond the samples: the header, each marker
// and range entry, and each track's wave header.
inline constexpr int64_t kProjectHeaderBytes = 9976;
inline constexpr int64_t kMarkerDiskBytes = 148;
inline constexpr int64_t kRangeDiskBytes = 64;
inline constexpr int64_t kTrackHeaderDiskBytes = 40;

// The bytes a new project of the request takes: its sample bytes (doubled
// for interleaved stereo), for a hard-disk project 1/128 more for the
// overview, the header (9976 bytes, 8 more with a source project and 148
// per marker and 64 per range entry of it) and 40 bytes per track of wave
// headers. A reader-served request counts 1/128 + 1/8 of the sample bytes.
// 0 for a resolution without bytes.
[[nodiscard]] int64_t RequestDiskBytes(const ProjektInfo* project, const NewProjectRequest& request);

// 1 go on, 0 cancel, 2 choose another folder. The folder's own file system
// is asked (the nearest existing parent for a folder still to be made):
// with at least bytes + 1024 free, 1; short without `ask`, 2; otherwise the
// user chooses "Other &Directory" (2), "Cancel" (0) or "&Ignore" (1). When
// the free space cannot be read: "Continue" (1) or "Cancel" (0).
int CheckDiskSpaceForProjekt(const std::string& folder, int64_t bytes, int ask = 1);
// The check for a project about to be created from `request` (with the
// project it copies, or null), needing `factor` times its size.
int CheckDiskSpaceForProjekt(const ProjektInfo* project, const NewProjectRequest& request, double factor,
                             int ask);

}  // namespace rx
