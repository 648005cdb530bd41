/*
 * Moves a range border to a nearby sign change of the material. The two Find functions walk one
 * channel of interleaved values, and SnapToZeroCrossing turns their results into frames.
 * SnapRangeToZeroCrossing applies this to a wave's first track or, through ArrangementMove, to the
 * objects under the border, then sets the new range. Bit 0 of kind picks the left border, and bit
 * 1 makes a forced move go backwards.
 */
#include "engine/edit/zero_cross.h"

#include <algorithm>
#include <cstdlib>

#include "engine/edit/range_walk.h"
#include "engine/playback/object_positions.h"
#include "engine/storage/cursor.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"

namespace rx {

namespace {

using edit_detail::Channels;

// s is the value where the search began and x the one under test. An x of exactly 0 is no change,
// but from an s of 0 either sign counts.
bool SignChange(float s, float x) { return (s >= 0.0f && x < 0.0f) || (s <= 0.0f && x > 0.0f); }

// Reads the value at an index (one cursor per search is enough: these are
// short walks, and a cursor per value would map the page each time).
class Reader {
 public:
  explicit Reader(SampleInfo* s, int64_t index) : vp_(CreateVPointerAuto(s, index, 0, __FILE__, __LINE__, 1)) {}
  ~Reader() { FreeVPointer(vp_, __FILE__, __LINE__); }
  // The reader owns its cursor and frees it in the destructor; a copy would free it twice.
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  bool Ok() const { return vp_ != nullptr && vp_->vp_Current != nullptr; }
  float Value() const { return PeekVPointerSample(vp_); }
  void Step(int64_t n) {
    for (; n > 0; --n) SkipVPointerSample(vp_);
    for (; n < 0; ++n) SkipVPointerSampleBack(vp_);
  }

 private:
  VPointer* vp_;
};

}  // namespace

// Compares each later value of the same channel with the first one, not with its neighbour, and
// returns one frame past the first change. In stereo, from index 10 with 0.3, 0.1 and -0.2 at 10,
// 12 and 14, the result is 16. Without a change it is the track's size.
int64_t FindNextZeroCrossing(SampleInfo* track, int64_t index) {
  if (track == nullptr || index < 0) return index;
  const int64_t size = track->si_Size;
  if (index >= size) return index;
  const int c = Channels(track);
  Reader r(track, index);
  if (!r.Ok()) return size;
  const float s = r.Value();
  for (int64_t i = index; i < size; i += c) {
    if (SignChange(s, r.Value())) return i + c;
    r.Step(c);
  }
  return size;
}

int64_t FindPreviousZeroCrossing(SampleInfo* track, int64_t index) {
  if (track == nullptr) return index;
  const int c = Channels(track);
  // No frame lies before this one; -2 * c cancels the 2 * c that SnapToZeroCrossing adds, so the
  // border lands on frame 0.
  if (index - c < 0) return -2 * c;
  int64_t i = std::min(index - c, track->si_Size - c);
  if (i < 0) return 0;
  Reader r(track, i);
  if (!r.Ok()) return 0;
  const float s = r.Value();
  for (; i > 0; i -= c) {
    // Returns one frame before the change. In stereo, from index 20 with 0.3, 0.1 and -0.2 at 18,
    // 16 and 14, the result is 12.
    if (SignChange(s, r.Value())) return i - c;
    r.Step(-c);
  }
  return 0;
}

void SnapToZeroCrossing(SampleInfo* track, int kind, int64_t* start, int64_t* end) {
  if (track == nullptr || start == nullptr || end == nullptr) return;
  // Borders are frames and the searches take value indexes, so multiplying by c means that only
  // the first channel is examined. The corrections put the border on the later frame of the sign
  // change: 16 becomes (16 - 2) / 2 = 7 going forward, and 12 becomes (12 + 4) / 2 = 8 going back.
  const int64_t c = Channels(track);
  switch (kind) {
    case kZeroEndNext: *end = (FindNextZeroCrossing(track, *end * c) - c) / c; break;
    case kZeroStartNext: *start = (FindNextZeroCrossing(track, *start * c) - c) / c; break;
    case kZeroEndPrevious: *end = (FindPreviousZeroCrossing(track, *end * c) + 2 * c) / c; break;
    case kZeroStartPrevious: *start = (FindPreviousZeroCrossing(track, *start * c) + 2 * c) / c; break;
    default: break;
  }
}

PlayListEntry* FindRangeObject(ProjektInfo* project, int kind) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual || project->pi_Length <= 0) return nullptr;
  const RangeInfo& r = project->pi_RangeInfo;
  const int64_t border = (kind & 1) ? std::min(r.ri_Left, r.ri_Right) : std::max(r.ri_Left, r.ri_Right);
  PlayListEntry* found = nullptr;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    PlayListEntry* o = FindObjectAtPosition(0, t, border);
    if (o == nullptr) continue;
    // A selected object on any track wins at once; otherwise the first one found in track order is
    // used.
    if (o->ple_Flags & kObjectSelected) return o;
    if (found == nullptr) found = o;
  }
  return found;
}

namespace {

bool Searchable(const SampleInfo* s) { return s != nullptr && !(s->si_Flags & 0x8008) && s->si_Size > 0; }

// The arrangement's move of the border: the candidate whose source gives
// the smallest move. False when no candidate gave one.
bool ArrangementMove(ProjektInfo* project, int kind, int64_t border, int64_t* delta, int* trackIndex) {
  PlayListEntry* only = FindRangeObject(project, kind);
  const bool every = (project->pi_Flags & kPiWaveView) != 0;
  bool found = false;
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++index) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      // In wave view every object under the border competes; otherwise only the one from
      // FindRangeObject does, and if that is null there is no candidate.
      if (o->ple_Kind != kEntryObject || (!every && o != only)) continue;
      if (!Searchable(o->ple_SI) || border < o->ple_StartZeit || border > o->ple_EndZeit) continue;
      const int64_t p = border - o->ple_StartZeit + o->ple_SourceOffset;
      const double stretch = o->ple_Stretch;
      if (!(stretch > 0.0)) continue;
      int64_t start = static_cast<int64_t>(p * stretch), end = start;
      SnapToZeroCrossing(o->ple_SI, kind, &start, &end);
      const int64_t r = (kind & 1) ? start : end;
      if (r < o->ple_SourceOffset || r >= o->ple_SourceEnd) continue;
      // The move is measured in arrangement frames. With start 1000, offset 500, stretch 2 and
      // border 1200, p is 700 and the source frame 1400; a crossing at 1410 gives 705 - 700 = 5.
      // On a tie the earlier object stays.
      const int64_t d = static_cast<int64_t>(r / stretch - p);
      if (!found || std::llabs(d) < std::llabs(*delta)) {
        *delta = d;
        *trackIndex = index;
        found = true;
      }
    }
  }
  if (found && *delta == 0) *delta = (kind & 2) ? -1 : 1;  // the border always moves
  return found;
}

}  // namespace

bool SnapRangeToZeroCrossing(ProjektInfo* project, int kind, int scroll) {
  if (project == nullptr || project->pi_Length <= 0) return false;
  RangeInfo range = project->pi_RangeInfo;
  const bool wasEmpty = range.ri_Left == range.ri_Right;
  int64_t start = std::min(range.ri_Left, range.ri_Right);
  int64_t end = std::max(range.ri_Left, range.ri_Right);
  const int64_t oldStart = start, oldEnd = end;
  if (project->pi_Kind == kProjektWave) {
    SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
    // Tracks read through a decoder cannot be searched value by value.
    if (!Searchable(first)) return false;
    SnapToZeroCrossing(first, kind, &start, &end);
  } else {
    int64_t delta = 0;
    int track = -1;
    if (!ArrangementMove(project, kind, (kind & 1) ? start : end, &delta, &track)) return false;
    ((kind & 1) ? start : end) += delta;
    // A range that is not empty is narrowed to the track whose object gave the move.
    if (!wasEmpty) range.ri_StartChannel = range.ri_EndChannel = track;
  }
  start = std::clamp<int64_t>(start, 0, project->pi_Length);
  end = std::clamp<int64_t>(end, 0, project->pi_Length);
  // With 1000 to 1000 and a start moved to 1040, both ends become 1040; the swap below would
  // instead open a range from 1000 to 1040.
  if (wasEmpty && (kind & 1) && start != oldStart) {
    end = start;  // an empty range moves as a point
  } else if (end < start) {
    std::swap(start, end);
  }
  range.ri_Left = start;
  range.ri_Right = end;
  ApplyRangeSelection(project, range, 1);
  if (scroll) {
    if (start != oldStart) (void)CenterSectionsOn(project, start);
    if (end != oldEnd) (void)CenterSectionsOn(project, end);
  }
  return true;
}

bool SnapRangeInsideZeroCrossings(ProjektInfo* project) {
  // Both calls run whatever the first returns, and the second reads the project's range afresh.
  // Only the second may scroll, so the view is not moved twice.
  const bool a = SnapRangeToZeroCrossing(project, kZeroStartNext, 0);
  const bool b = SnapRangeToZeroCrossing(project, kZeroEndPrevious, 1);
  return a || b;
}

}  // namespace rx
