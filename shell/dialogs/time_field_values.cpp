/*
 * Reads and moves a project's range through numbered field kinds. Reading sorts the two stored
 * ends, which may stand in either order, or for the CD kinds measures the distance from a marker
 * position. Setting turns the same arithmetic round and hands the result to Cursor or Range, which
 * both go through SetRangeBounds, and then sends one NotifyPositionChanged so that the displays
 * follow. The playback state is asked anew on each call: the CD kinds count from the play position
 * while this project plays and from the range's low end otherwise.
 */
#include "shell/dialogs/time_field_values.h"

#include <algorithm>

#include "engine/core/records.h"
#include "engine/edit/edit_notify.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/services/cd_markers.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/core/time_units.h"
#include "shell/services/project_view.h"

namespace rx {
namespace {

// The refresh of the position displays after a typed value (flags 0x2 and
// 0x8: the whole displays anew).
constexpr uint32_t kPositionRefreshFlags = 0x2 | 0x8;
constexpr int kFieldDisplayCode = 3;

// Playback is shared by the projects, so a running playback alone is not enough: another project
// playing must not stop this one's view from following its cursor.
bool PlaysProject(const ProjektInfo* project) {
  return Playback().playing.load() != 0 && GetPlaybackProject() == project;
}

void Cursor(ProjektInfo* project, int64_t at, bool follow) {
  SetRangeBounds(project, at, kRangeCursorAtStart);
  // The position is read back from ri_Left instead of using `at`, so the view centres on where
  // SetRangeBounds really put the cursor. While the project plays the view is left alone.
  if (follow && !PlaysProject(project)) (void)CenterSectionOnPosition(project, project->pi_RangeInfo.ri_Left);
}

void Range(ProjektInfo* project, int64_t a, int64_t b) {
  // Typed values may cross the other end: with a range of 1000 to 5000 and 7000 typed as the
  // start, Range(7000, 5000) becomes 5000 to 7000.
  if (a > b) std::swap(a, b);
  // Equal ends are a cursor, not an empty range, and are set as one; the view does not follow
  // here.
  if (a == b) {
    Cursor(project, a, false);
    return;
  }
  SetRangeBounds(project, a, b);
}

// Relies on the four CD kinds being numbered without a gap, 18 to 21.
bool IsCdField(int kind) { return kind >= kTimeFieldCdStart && kind <= kTimeFieldCdTrackEnd; }

// The position the CD fields count from: the start field's.
int64_t FieldPosition(const ProjektInfo* project) {
  if (PlaysProject(project)) return GetPlayPosition(project, 0);
  return std::min(project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right);
}

// What a CD field counts from at the position: the CD start, the CD end
// (the project length), the current track's start (inside a pause the
// next track's), the current track's end. Fields 18 and 20 count forward
// from it, 19 and 21 back.
int64_t CdFieldBase(const ProjektInfo* project, int kind, int64_t position) {
  switch (kind) {
    case kTimeFieldCdStart:
      return GetFirstCdTrackMarker(project);
    case kTimeFieldCdEnd:
      return GetProjectLength(project);
    case kTimeFieldCdTrack:
      return IsInCdPause(project, position) ? GetCdTrackEnd(project, position, nullptr, kCdEndTracksOnly, nullptr)
                                            : GetCdTrackStart(project, position, nullptr, 0);
    default:
      return GetCdTrackEnd(project, position, nullptr, 0, nullptr);
  }
}

// The signed value a CD field shows (negative inside a pause for the
// current track's fields).
int64_t CdFieldValue(const ProjektInfo* project, int kind) {
  const int64_t position = FieldPosition(project);
  const int64_t base = CdFieldBase(project, kind, position);
  // The sign follows the direction of counting: distance covered since a start, distance left to
  // an end. For the track end the subtraction is turned round inside a pause.
  switch (kind) {
    case kTimeFieldCdStart:
    case kTimeFieldCdTrack:
      return position - base;
    case kTimeFieldCdTrackEnd:
      return IsInCdPause(project, position) ? position - base : base - position;
    default:
      return base - position;
  }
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
    case kTimeFieldCdStart:
    case kTimeFieldCdEnd:
    case kTimeFieldCdTrack:
    case kTimeFieldCdTrackEnd:
      // Held to 0 because a negative result means "not editable" to SetTimeDisplayFieldValue. The
      // signed value is still there for the text, which calls CdFieldValue itself.
      return std::max<int64_t>(CdFieldValue(project, kind), 0);
    case kTimeFieldRecord:
      // No record unit reports its position into a project window yet:
      // the field stands on the range start as it does between takes.
      return lo;
    default:
      return -1;
  }
}

bool SetTimeDisplayFieldValue(ProjektInfo* project, int kind, int64_t v, bool keepLength) {
  // A negative answer marks a kind without an editable value; it is turned away here before
  // anything moves or is notified.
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
        // A negative length grows the range back from its high end: with 1000 to 5000 and -1500
        // typed, the range becomes 3500 to 5000.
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
        // With 1000 to 5000 and 9000 typed, the range moves to 5000 to 9000. A cursor has no
        // length to keep and takes the branch below, which spans from it to v.
        Range(project, v - (hi - lo), v);
      } else {
        Range(project, v, lo);
      }
      break;
    case kTimeFieldRecord:
      // During a recording the cursor stays put, yet the call still notifies and returns true,
      // since the kind itself is editable.
      if (!IsRecordingRunning()) Cursor(project, v, true);
      break;
    case kTimeFieldCdStart:
    case kTimeFieldCdEnd:
    case kTimeFieldCdTrack:
    case kTimeFieldCdTrackEnd: {
      const int64_t base = CdFieldBase(project, kind, FieldPosition(project));
      const bool forward = kind == kTimeFieldCdStart || kind == kTimeFieldCdTrack;
      // Undoes the subtraction of CdFieldValue. With the first track at 1000, 500 typed gives
      // 1500; with a project length of 100000, 30000 typed into the to-end field gives 70000.
      const int64_t w = forward ? base + v : base - v;
      if (w < 0) {
        Cursor(project, hi, false);
      } else if (cursor) {
        Cursor(project, w, true);
      } else if (keepLength) {
        Range(project, w, w + (hi - lo));
      } else {
        Range(project, std::min(w, hi), std::max(w, hi));
      }
      break;
    }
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
  if (IsCdField(kind)) {
    // Counted as lengths; inside a pause the current track's are negative.
    const int64_t v = CdFieldValue(project, kind);
    // The formatter raises negative positions to 0, so the magnitude is formatted and the sign put
    // in front.
    return (v < 0 ? "-" : "") + FormatPositionInProjektUnit(project, v < 0 ? -v : v);
  }
  int64_t v = GetTimeDisplayFieldValue(project, kind);
  // Only the text shows the running play position; the value offered for editing remains the
  // range's low end.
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
      // The table has one entry for each of the kTimeFieldKinds kinds, so a new kind needs its
      // entry there. Kinds outside the range give an empty label.
      return kind >= 0 && kind < kTimeFieldKinds ? kFixed[kind] : "";
  }
}

}  // namespace rx
