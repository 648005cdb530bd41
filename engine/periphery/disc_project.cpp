#include "engine/periphery/disc_project.h"

#include <string>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/services/cd_markers.h"
#include "platform/base/profile.h"

namespace rx {
namespace {

bool HoldsObject(const ProjektInfo* p) {
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t))
    if (ListFirstAs<PlayListEntry>(&t->si_Objects) != nullptr) return true;
  return false;
}

// A position where two objects of one track sound at once: a track starting
// there would begin in the middle of a crossfade. Every object of the track
// counts, not only neighbours in the list: a short object lying inside a
// long one makes no crossfade behind its own end.
bool InCrossfade(const ProjektInfo* p, int64_t position) {
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    int sounding = 0;
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      if (position >= o->ple_StartZeit && position < o->ple_EndZeit && ++sounding > 1) return true;
    }
  }
  return false;
}

std::string TrackSection(int n) { return "Track" + std::to_string(n); }

}  // namespace

bool WriteDiscProjectTracks(const ProjektInfo* project, const ProjektInfo* rendered, const std::string& path,
                            int64_t start, int64_t end, bool skipCrossfades) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual || !HoldsObject(project)) return false;
  const bool endGiven = end > 0;
  if (!endGiven) end = project->pi_Length;
  int64_t length = end - start;
  double factor = 1.0;
  // The rendered project's length counts its own samples: the span it covers
  // of the project ends where that length lies at the project's rate, and
  // the last track ends with the rendered file, not scaled a second time.
  bool endsWithRendered = false;
  if (rendered != nullptr && project->pi_Rate > 0 && rendered->pi_Rate > 0) {
    factor = static_cast<double>(rendered->pi_Rate) / project->pi_Rate;
    if (!endGiven) {
      length = rendered->pi_Length;
      end = start + (length * project->pi_Rate + rendered->pi_Rate - 1) / rendered->pi_Rate;
      endsWithRendered = true;
    }
  }
  const auto at = [&](int64_t position) {
    return std::to_string(static_cast<int64_t>(static_cast<double>(position - start) * factor));
  };
  const std::string album = project->pi_AlbumTitle != nullptr ? project->pi_AlbumTitle : "";

  platform::IniFile file;
  if (!file.Load(path)) return false;
  file.SetPath(path);
  // k counts the sub-indexes written for track n; behind a skipped track
  // marker its sub-indexes are dropped, while the track before it keeps the
  // count of those it has (a negative count would reach the file).
  int n = 0, k = 0;
  bool dropping = false;
  int64_t trackStart = 0;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (m->ml_Position < start || m->ml_Position >= end) continue;
    if (IsCdTrackMarker(m)) {
      if (skipCrossfades && InCrossfade(project, m->ml_Position)) {
        dropping = true;
        continue;
      }
      ++n;
      const std::string section = TrackSection(n);
      file.Set(section, "StartSample", at(m->ml_Position));
      file.Set(section, "Title", m->ml_Name != nullptr ? m->ml_Name : "");
      file.Set(section, "Album", album);
      if (m->ml_CdExt != nullptr) file.Set(section, "Artist", m->ml_CdExt->artist);
      if (n > 1) {
        file.Set(TrackSection(n - 1), "EndSample", at(m->ml_Position));
        file.Set(TrackSection(n - 1), "SubIndexCount", std::to_string(k));
      }
      k = 0;
      dropping = false;
      trackStart = m->ml_Position;
    } else if (IsCdSubIndexMarker(m) && !dropping && n > 0) {
      ++k;
      file.Set(TrackSection(n), "SubIndex" + std::to_string(k),
               std::to_string(static_cast<int64_t>(static_cast<double>(m->ml_Position - trackStart) * factor)));
    }
  }
  if (n == 0) {
    file.Set("Track1", "StartSample", "0");
    file.Set("Track1", "Album", album);
    n = 1;
  }
  file.Set("CD", "Tracks", std::to_string(n));
  file.Set("CD", "Length", std::to_string(static_cast<int32_t>(length)));
  file.Set("CD", "Title", album);
  file.Set(TrackSection(n), "EndSample", endsWithRendered ? std::to_string(length) : at(end));
  file.Set(TrackSection(n), "SubIndexCount", std::to_string(k));
  return file.Save();
}

}  // namespace rx
