#include "engine/project/view_snap.h"

#include <cstdlib>

#include "engine/project/viewmap.h"

namespace rx {

namespace {

NearestObjectEdgeFn g_edgeFinder = nullptr;

}  // namespace

int GetUnitsPerSecond(int unit) {
  switch (unit) {
    case 9:
      return 1000;
    case 12:
      return 24;
    case 13:
      return 25;
    case 14:
    case 15:
    case 16:
      return 30;
    default:
      return kDefaultSmpteRate;
  }
}

void SetNearestObjectEdgeFinder(NearestObjectEdgeFn finder) { g_edgeFinder = finder; }

int64_t SnapPosition(const ProjektInfo* project, const ViewMapping* mapping, int64_t position, int32_t steps) {
  if (project == nullptr) return position;
  switch (project->pi_SnapMode) {
    case kSnapObjectEdges: {
      if (mapping == nullptr || g_edgeFinder == nullptr) return position;
      bool found = false;
      const int64_t candidate = position + g_edgeFinder(project, position, &found);
      if (!found) return position;
      // The pull reaches 10 screen pixels whatever the zoom.
      const int32_t dx = PositionToPixel(mapping, candidate) - PositionToPixel(mapping, position);
      return std::abs(dx) < 10 ? candidate : position;
    }
    case 2:
    case 3:
    case 4: {
      const double tempo = project->pi_Tempo < 1.0 ? 120.0 : project->pi_Tempo;
      long double beat = static_cast<long double>(project->pi_Rate) * 60.0L / tempo;
      // The range-length grid steps by the length it was given.
      if (project->pi_SnapMode == 2 && project->pi_GridLength >= 1.0) beat = project->pi_GridLength;
      if (project->pi_GridFactor > 1) {
        if ((project->pi_SnapFlags & kSnapGridMultiplies) != 0) beat *= project->pi_GridFactor;
        else beat /= project->pi_GridFactor;
      }
      // A project without a rate has no grid to snap to.
      if (!(beat > 0)) return position;
      const int64_t d = position - project->pi_GridOrigin;
      int64_t n = static_cast<int64_t>(d / beat);
      const long double remainder = d - n * beat;
      if (remainder > beat * 0.5L) n += 1;
      return static_cast<int64_t>((n + steps) * beat) + project->pi_GridOrigin;
    }
    case kSnapFrames: {
      if (project->pi_TimeUnit < 9 || project->pi_TimeUnit > 16) return position;
      const int64_t frame = project->pi_Rate / GetUnitsPerSecond(project->pi_TimeUnit);
      if (frame <= 0) return position;
      const int64_t v = position + frame * steps + (frame - 1) / 2;
      // Dropping what lies below one unit, as a round trip through the
      // unit's text does. The unit need not be a whole number of samples (a
      // millisecond at 44.1 kHz is 44.1): counting in the truncated frame
      // would drift a second of milliseconds by 12 samples.
      const int64_t ups = GetUnitsPerSecond(project->pi_TimeUnit), rate = project->pi_Rate;
      const int64_t magnitude = v < 0 ? -v : v;
      const int64_t units = magnitude / rate * ups + magnitude % rate * ups / rate;
      const int64_t back = units / ups * rate + units % ups * rate / ups;
      return v < 0 ? -back : back;
    }
    default:
      return position;
  }
}

bool IsBeatGridSnap(const ProjektInfo* project) {
  return project != nullptr && (project->pi_SnapFlags & kSnapOn) != 0 &&
         (project->pi_SnapMode == 3 || project->pi_SnapMode == 4);
}

bool IsFrameSnap(const ProjektInfo* project) {
  return project != nullptr && (project->pi_SnapFlags & kSnapOn) != 0 && project->pi_SnapMode == kSnapFrames &&
         project->pi_TimeUnit >= 9 && project->pi_TimeUnit <= 16;
}

}  // namespace rx
