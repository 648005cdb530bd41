#include "shell/dialogs/time_field_values.h"

#include <algorithm>

#include "engine/core/records.h"
#include "engine/edit/edit_notify.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "shell/dialogs/time_units.h"
#include "shell/services/project_view.h"

namespace rx {
namespace {

// The refresh of the position displays after a typed value (flags 0x2 and
// 0x8: the whole displays anew).
constexpr uint32_t kPositionRefreshFlags = 0x2 | 0x8;
constexpr int kFieldDisplayCode = 3;

bool PlaysProject(const ProjektInfo* project) {
  return Playback().playing.load() != 0 && GetPlaybackProject() == project;
}

void Cursor(ProjektInfo* project, int64_t at, bool follow) {
  SetRangeBounds(project, at, kRangeCursorAtStart);
  if (follow && !PlaysProject(project)) (void)CenterSectionOnPosition(project, project->pi_RangeInfo.ri_Left);
}

void Range(ProjektInfo* project, int64_t a, int64_t b) {
  if (a > b) std::swap(a, b);
  if (a == b) {
    Cursor(project, a, false);
    return;
  }
  SetRangeBounds(project, a, b);
}

}  // namespace

int64_t GetTimeDisplayFieldValue(const ProjektInfo* project, int kind) {
  if (project == nullptr) return -1;
  const int64_t l = project->pi_RangeInfo.ri_Left, r = project->pi_RangeInfo.ri_Right;
  const int64_t lo = std::min(l, r), hi = std::max(l, r);
  switch (kind) {
    case kTimeFieldStart:
      return lo;
    case kTimeFieldLength:
      return hi - lo;
    case kTimeFieldEnd:
      return hi;
    case kTimeFieldRecord:
      // No record unit reports its position into a project window yet:
      // the field stands on the range start as it does between takes.
      return lo;
    default:
      return -1;
  }
}

bool SetTimeDisplayFieldValue(ProjektInfo* project, int kind, int64_t v, bool keepLength) {
  if (project == nullptr || GetTimeDisplayFieldValue(project, kind) < 0) return false;
  const int64_t l = project->pi_RangeInfo.ri_Left, r = project->pi_RangeInfo.ri_Right;
  const int64_t lo = std::min(l, r), hi = std::max(l, r);
  const bool cursor = lo == hi;
  switch (kind) {
    case kTimeFieldStart:
      if (v < 0) {
        Cursor(project, hi, false);
      } else if (cursor) {
        Cursor(project, v, true);
      } else if (keepLength) {
        Range(project, v, v + (hi - lo));
      } else {
        Range(project, v, hi);
      }
      break;
    case kTimeFieldLength:
      if (v < 0) {
        Range(project, hi + v, hi);
      } else if (keepLength) {
        Range(project, hi - v, hi);
      } else {
        Range(project, lo, lo + v);
      }
      break;
    case kTimeFieldEnd:
      if (v < 0) {
        Cursor(project, lo, false);
      } else if (keepLength && !cursor) {
        Range(project, v - (hi - lo), v);
      } else {
        Range(project, v, lo);
      }
      break;
    case kTimeFieldRecord:
      if (!IsRecordingRunning()) Cursor(project, v, true);
      break;
    default:
      return false;
  }
  NotifyPositionChanged(project, project->pi_RangeInfo.ri_Left, kFieldDisplayCode, kPositionRefreshFlags);
  return true;
}

std::string GetTimeDisplayFieldText(const ProjektInfo* project, int kind) {
  if (project == nullptr) return {};
  const bool range = project->pi_RangeInfo.ri_Left != project->pi_RangeInfo.ri_Right;
  if ((kind == kTimeFieldLength || kind == kTimeFieldEnd) && !range) return {};
  int64_t v = GetTimeDisplayFieldValue(project, kind);
  if (kind == kTimeFieldStart && PlaysProject(project)) v = GetPlayPosition(project, 0);
  if (v < 0) return {};
  return FormatPositionInProjektUnit(project, v);
}

std::string GetTimeDisplayFieldShortLabel(int kind) {
  static const char* const kFixed[kTimeFieldKinds] = {"",    "",    "",    "Act", "SI",  "SO",  "DI",  "DO",
                                                      "Mix", "SP",  "DP",  "",    "",    "",    "",    "",
                                                      "",    "RSp", "CDS", "CDE", "CDT", "TrE", "Rec", ""};
  switch (kind) {
    case kTimeFieldStart:
      return ResString(46, "St.");
    case kTimeFieldLength:
      return ResString(44, "Len");
    case kTimeFieldEnd:
      return ResString(45, "End");
    default:
      return kind >= 0 && kind < kTimeFieldKinds ? kFixed[kind] : "";
  }
}

}  // namespace rx
