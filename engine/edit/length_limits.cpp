/*
 * Changes a project's length so that samples, stored length and visible positions agree.
 * SetProjektLength is the centre: it refuses what cannot be held, asks RoomForGrowth about the
 * disk, resizes every track of a wave project, and only then stores pi_Length and clamps the
 * positions to it. That order lets a refusal leave the length and positions untouched. Lengths are
 * in frames, while SetSampleSize gets frames times channels.
 */
#include "engine/edit/length_limits.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/services/strings.h"
#include "engine/storage/samples.h"
#include "engine/storage/storage_diskspace.h"

namespace rx {

namespace {

// Empty means the real file system is asked; FreeDiskBytes tests for that because calling an empty
// std::function throws.
std::function<int64_t(const std::string&)> g_freeProbe;


int Channels(const SampleInfo* s) { return s->si_Channels > 0 ? s->si_Channels : 1; }

bool IsWaveView(const ProjektInfo* p) {
  return p->pi_Kind != kProjektWave && (p->pi_Flags & kPiWaveView) != 0;
}

// Asks about a growth the project's file system may not hold; true to go on.
bool RoomForGrowth(ProjektInfo* p, int64_t bytes) {
  // Shrinking needs no room, so zero or negative growth passes without a question.
  if (bytes <= 0 || (p->pi_Flags & kPiOverviewInvalid)) return true;
  const SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  // The first track alone decides whether the project counts as lying on disk.
  if (first == nullptr || (first->si_Flags & 0x8008) || !(first->si_Flags & kSiDisk)) return true;
  const std::string folder = p->pi_Folder;
  const int64_t free = FreeDiskBytes(folder);
  // Keeps 1000 bytes in reserve: growth by 5000 needs at least 6000 free.
  if (free >= 0 && bytes + 1000 <= free) return true;
  char text[1024];
  if (free >= 0) {
    // The folder names the file system: there are no drive letters here.
    std::snprintf(text, sizeof text,
                  "Warning !\nThe folder '%s' has \n%s free, but the new project \nrequires %s !",
                  folder.c_str(), FormatGroupedNumber64(free).c_str(),
                  FormatGroupedNumber64(bytes).c_str());
    // Saving elsewhere needs the project's Save As; here the growth stops.
    TwoReqTexts(text, "Other &Directory", "Cancel", nullptr, 0);
    return false;
  }
  std::snprintf(text, sizeof text,
                "Warning !\nThe free disk space of the folder '%s' cannot be determined, your "
                "project needs\n%s space on disk !",
                folder.c_str(), FormatGroupedNumber64(bytes).c_str());
  return TwoReqTexts(text, "Continue", "Cancel", nullptr, 0) == 1;
}

}  // namespace

int64_t FreeDiskBytes(const std::string& folder) {
  return g_freeProbe ? g_freeProbe(folder) : GetDiskFreeBytes(folder);
}

void SetFreeBytesProbe(std::function<int64_t(const std::string&)> probe) { g_freeProbe = std::move(probe); }

int64_t GrowthBytes(const ProjektInfo* project, int64_t frames) {
  if (project == nullptr || frames <= 0) return 0;
  int64_t bytes = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
    // Example: 44100 more frames of one stereo track with a width of 2 are 176400 bytes; the 1/128
    // added below makes 177778.
    bytes += frames * Channels(s) * std::max(1, s->si_Width);
  }
  return bytes + bytes / 128;
}

void RestoreSampleSizes(ProjektInfo* project, int64_t length) {
  if (project == nullptr) return;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
    SetSampleSize(s, length * Channels(s), 0, 0);
  }
}

void ClampSectionToLength(ViewMapping* v, int64_t length) {
  if (v == nullptr) return;
  const int64_t len = std::max<int64_t>(length, 0);
  // Clamping each end alone would shrink a section past the end to
  // nothing; the section moves instead and keeps its width.
  if (v->vm_Last > len) {
    // With a length of 1000, a section from 800 to 1300 moves to 500 to 1000. One from 800 to 2300
    // gets a negative start here, which the next step turns into 0 to 1000.
    v->vm_First -= v->vm_Last - len;
    v->vm_Last = len;
  }
  if (v->vm_First < 0) {
    v->vm_Last = std::min(v->vm_Last - v->vm_First, len);
    v->vm_First = 0;
  }
  // A section whose ends are still reversed has no width worth keeping and shows everything.
  if (v->vm_First > v->vm_Last) {
    v->vm_First = 0;
    v->vm_Last = len;
  }
}

// Call it after pi_Length has its new value, with the length before the step. It matters for
// growth: from 600 to 1000 a pane at 0 to 600 goes to 0 to 1000, while a zoomed pane stays.
void KeepWholeSections(ProjektInfo* p, int64_t oldLength) {
  if (p == nullptr) return;
  const int64_t len = p->pi_Length;
  if (len == oldLength) return;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
    for (ViewMapping& v : s->si_Views) {
      if (v.vm_First == 0 && v.vm_Last == oldLength) v.vm_Last = len;
    }
  }
}

// Works from pi_Length, so the new length must be stored first.
void ClampPositionsToProjektLength(ProjektInfo* p) {
  if (p == nullptr) return;
  const int64_t len = std::max<int64_t>(p->pi_Length, 0);
  auto clamp = [len](int64_t& v) { v = std::clamp<int64_t>(v, 0, len); };
  clamp(p->pi_RangeInfo.ri_Left);
  clamp(p->pi_RangeInfo.ri_Right);
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
    for (ViewMapping& v : s->si_Views) ClampSectionToLength(&v, len);
  }
  for (ViewMapping& v : p->pi_PositionSectionBars) ClampSectionToLength(&v, len);
}

int SetProjektLength(ProjektInfo* project, int64_t length) {
  if (project == nullptr || length < 0) return 0;
  // A plain arrangement has no samples to resize; too long a wish is cut to the limit and still
  // succeeds.
  if (project->pi_Kind != kProjektWave && !IsWaveView(project)) {
    project->pi_Length = std::min(length, kMaxVirtualLength);
    ClampPositionsToProjektLength(project);
    return 1;
  }
  if (length > kMaxWaveLength) {
    // Clamping would report a length the caller did not get (an insert
    // would lose its tail): refuse instead.
    ShowMessageText(ResString(183, "The Project length is too long!").c_str(), 0x10);
    return 0;
  }
  if (project->pi_Kind == kProjektWave) {
    const int64_t old = project->pi_Length;
    if (!RoomForGrowth(project, GrowthBytes(project, length - old))) return 0;
    std::vector<SampleInfo*> done;
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
      if (!SetSampleSize(s, length * Channels(s), 0, 0)) {
        // Tracks before this one already have the new size. pi_Length still holds the old value,
        // so setting all tracks back restores the project.
        RestoreSampleSizes(project, old);
        return 0;
      }
    }
  }
  project->pi_Length = length;
  ClampPositionsToProjektLength(project);
  return 1;
}

int SetProjektLengthAndRedraw(ProjektInfo* project, int64_t length, int /*flag*/) {
  // The limit applied here is the arrangement's; a wave project above its own smaller limit is
  // still refused.
  return SetProjektLength(project, std::min(length, kMaxVirtualLength));
}

}  // namespace rx
