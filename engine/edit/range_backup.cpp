/*
 * Keeps a frame range of every track in memory and writes it back when an edit has to be undone.
 * Take and Restore share one page-wise transfer that runs in either direction, and a backup counts
 * as taken only after every track was read.
 */
#include "engine/edit/range_backup.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samples.h"

namespace rx {

namespace {

// Moves `bytes` between the track and a flat buffer, page by page.
bool TransferValues(SampleInfo* s, int64_t first, uint8_t* buffer, int64_t count, bool intoTrack) {
  if (count <= 0) return true;
  // A track with an overview is written with the overview mode added; reading needs no mode.
  const uint32_t mode = intoTrack ? (kCursorWrite | (s->si_Peak != nullptr ? kCursorOverview : 0)) : 0;
  VPointer* vp = CreateVPointerAuto(s, first, mode, __FILE__, __LINE__, 1);
  if (vp == nullptr) return false;
  const int32_t w = vp->vp_Width;
  bool ok = true;
  while (count > 0) {
    if (vp->vp_Current == nullptr) {
      ok = false;
      break;
    }
    // Counts whole values left in the page. A page that offers none ends the transfer as failed;
    // otherwise the loop would never finish.
    const int64_t n = std::min<int64_t>((vp->vp_PageEnd - vp->vp_Current) / w, count);
    if (n <= 0) {
      ok = false;
      break;
    }
    if (intoTrack) {
      std::memcpy(vp->vp_Current, buffer, static_cast<size_t>(n * w));
    } else {
      std::memcpy(buffer, vp->vp_Current, static_cast<size_t>(n * w));
    }
    buffer += n * w;
    count -= n;
    vp->vp_Current += n * w;
    if (count > 0 && NextPage(vp) == 0) {
      ok = false;
      break;
    }
    // Steps back onto the last value transferred, as the position may otherwise be the page's end.
    if (count == 0) vp->vp_Current -= w;
  }
  FreeVPointer(vp, __FILE__, __LINE__);
  return ok;
}

}  // namespace

bool WriteProjektPages(ProjektInfo* project) {
  return project != nullptr && WriteAllPagesForProjekt(project) != 0;
}

bool RangeBackup::Take(ProjektInfo* project, int64_t firstFrame, int64_t frames) {
  project_ = nullptr;
  tracks_.clear();
  if (project == nullptr || firstFrame < 0 || frames < 0) return false;
  try {
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) {
      Track t;
      t.sample = s;
      t.size = s->si_Size;
      const int64_t c = std::max<int32_t>(1, s->si_Channels);
      // Frames become interleaved values and are cut at the track's end: frame 100 of a stereo
      // track is value 200, and with a size of 250, 50 frames copy only 50 values.
      t.first = std::min(firstFrame * c, s->si_Size);
      const int64_t count = std::min(frames * c, s->si_Size - t.first);
      t.bytes.resize(static_cast<size_t>(count * s->si_Width));
      if (!TransferValues(s, t.first, t.bytes.data(), count, false)) {
        tracks_.clear();
        return false;
      }
      tracks_.push_back(std::move(t));
    }
  } catch (const std::bad_alloc&) {
    tracks_.clear();
    return false;
  }
  project_ = project;
  length_ = project->pi_Length;
  rate_ = project->pi_Rate;
  return true;
}

bool RangeBackup::Restore() {
  if (project_ == nullptr) return false;
  bool ok = true;
  project_->pi_Length = length_;
  project_->pi_Rate = rate_;
  for (Track& t : tracks_) {
    t.sample->si_Rate = rate_;
    SampleInfo* s = t.sample;
    // The size comes before the values, since a shortened track has no room for them. A failure is
    // noted but the other tracks are still put back.
    if (s->si_Size != t.size && !SetSampleSize(s, t.size, 0, 0)) ok = false;
    const int64_t count = static_cast<int64_t>(t.bytes.size()) / std::max<int32_t>(1, s->si_Width);
    if (!TransferValues(s, t.first, t.bytes.data(), count, true)) ok = false;
  }
  if (!WriteProjektPages(project_)) ok = false;
  return ok;
}

}  // namespace rx
