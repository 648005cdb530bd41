/*
 * Applies typed start, end, length and marker values to a project, holding them to its length. The
 * range itself lives in pi_RangeInfo; RangeFields is the editor's copy, filled from it and then
 * rewritten along with it on each change. A start moved past the right edge goes on through the
 * end's path, which pulls the end along and recomputes the length.
 */
#include "engine/edit/range_entry.h"

#include <algorithm>
#include <cstdio>

#include "engine/edit/length_limits.h"
#include "engine/services/cd_markers.h"

namespace rx {

RangeFields RangeFieldsOf(const ProjektInfo* project) {
  RangeFields f;
  if (project == nullptr) return f;
  f.start = project->pi_RangeInfo.ri_Left;
  f.end = project->pi_RangeInfo.ri_Right;
  f.length = f.end - f.start;
  return f;
}

void ApplyRangeEnd(ProjektInfo* project, RangeFields* f, int64_t end) {
  if (project == nullptr || f == nullptr) return;
  // The upper bound is raised to the left edge when the project ends before it, since std::clamp
  // is undefined with reversed bounds.
  f->end = std::clamp<int64_t>(end, project->pi_RangeInfo.ri_Left,
                               std::max(project->pi_RangeInfo.ri_Left, GetProjectLength(project)));
  project->pi_RangeInfo.ri_Right = f->end;
  f->length = f->end - f->start;
}

void ApplyRangeStart(ProjektInfo* project, RangeFields* f, int64_t start) {
  if (project == nullptr || f == nullptr) return;
  f->start = std::clamp<int64_t>(start, 0, GetProjectLength(project));
  project->pi_RangeInfo.ri_Left = f->start;
  f->length = f->end - f->start;
  // The length can be negative at this point. With range 100..200 in a project of 1000, start 300
  // goes on to set the end to 300 and the length to 0.
  if (f->start <= project->pi_RangeInfo.ri_Right) return;
  ApplyRangeEnd(project, f, f->start);
}

void ApplyRangeLength(ProjektInfo* project, RangeFields* f, int64_t length) {
  if (project == nullptr || f == nullptr) return;
  const int64_t left = project->pi_RangeInfo.ri_Left;
  // Compared as the room left, so that a huge typed length cannot overflow.
  const int64_t projectLength = GetProjectLength(project);
  f->end = std::max<int64_t>(length, 0) >= projectLength - left ? projectLength : left + std::max<int64_t>(length, 0);
  // A left edge beyond the project's end makes the room negative; the range then becomes empty at
  // that edge.
  f->end = std::max(f->end, left);
  project->pi_RangeInfo.ri_Right = f->end;
  f->length = f->end - f->start;
}

uint32_t& LastRangeChangeTime() {
  static uint32_t stamp = 0;
  return stamp;
}

std::string MarkerListAutoName(const std::string& prefix, long number) {
  char name[160];
  if (prefix.empty()) std::snprintf(name, sizeof name, "%ld", number);
  else std::snprintf(name, sizeof name, "%.63s%02ld", prefix.c_str(), number);
  return name;
}

bool MarkerListPosition(ProjektInfo* project, int64_t* position) {
  if (project == nullptr || position == nullptr) return false;
  *position = std::max<int64_t>(*position, 0);
  const int64_t length = GetProjectLength(project);
  if (*position <= length) return true;
  if (project->pi_Kind == kProjektVirtual) {
    // At rate 44100 a position of 100000 past the end asks for length 144100. The cap before the
    // addition keeps a huge position from overflowing, and the position is then held to the length
    // really reached.
    const int64_t rate = project->pi_Rate > 0 ? project->pi_Rate : 44100;
    (void)SetProjektLengthAndRedraw(project, std::min(*position, INT64_MAX - rate) + rate, 0);
    *position = std::min(*position, GetProjectLength(project));
    return true;
  }
  *position = length;
  return false;
}

}  // namespace rx
