/*
 * Lists recorded takes, which are flagged ranges of the loaded projects, and swaps them into the
 * objects of an arrangement. ShowTakeManager opens an undo step, runs CObjectReplace on the first
 * selected object and commits, discards or rolls back by how the dialog ended. Inside it ListTakes
 * filters and sorts, a click chooses a row and ReplaceTake moves the object's source window to the
 * chosen take at a fixed offset. Further commands move objects to their original recording time or
 * set that time by hand, and CreateTakeStatistics lays the listed takes out in a new arrangement.
 */
#include "shell/objecteditor/take_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/object_list_edit.h"
#include "engine/core/runtime.h"
#include "engine/core/time_texts.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/compaction.h"
#include "engine/edit/edit_notify.h"
#include "engine/periphery/folders.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "engine/project/objects.h"
#include "engine/project/project_io.h"
#include "engine/project/project_shell.h"
#include "engine/project/projects.h"
#include "engine/project/ranges.h"
#include "engine/services/project_engine.h"
#include "engine/services/settings_flags.h"
#include "engine/services/strings.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/template_builder.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/editdialogs/input_dialogs.h"
#include "shell/services/project_view.h"
#include "shell/settings/program_settings.h"
#include "shell/view/caption_status.h"
#include "shell/view/markers.h"
#include "shell/view/project_window.h"

namespace rx {

namespace {

enum : int {
  kList = 496, kSameFiles = 497, kSameTracks = 498, kSameTime = 499,
  kReplace = 3, kPlayStop = 101, kOtherObjects = 4243, kStatistics = 4, kShortStatistics = 95,
};
constexpr int kStatisticsLimit = 999;
constexpr int kStatisticsFolderKind = 34;
constexpr int kStatisticsTemplate = 9;
constexpr uint32_t kStatisticsColour = 0xC0C0C0;
constexpr int kColumns = 5;
constexpr int kTextContinue = 21247;
constexpr int kTextCancel = 21368;
constexpr int kTextOriginalPositionCaption = 1050;
constexpr ArrStepText kStepTakeReplaced{598, "Replace take"};
constexpr ArrStepText kStepOriginalPosition{571, "Object to original recording position"};
constexpr uint16_t kNotifyObjectsMoved = 15;
// "Flags": play follows the cursor and the view scrolls with it - both
// kept away while takes are tried, so that marking a take does not jump.
constexpr uint32_t kFlagsKeptOff = 0x4 | 0x8;
// Flags6: the last answer of "replace in the other selected objects".
constexpr uint32_t kFlags6OtherObjects = 0x10000;
// A take recorded in the same pass as the chosen one started within this
// many seconds of it.
constexpr int64_t kSamePassSeconds = 2;
// Each title begins with one blank, which FillTakeList replaces by the sort mark or another blank.
// The column order here has to match kColumnSortBits and the texts built in FillTakeList.
const char* const kColumnTitles[kColumns] = {" Name", " Position", " Length", " File", " Recorded"};
constexpr uint32_t kColumnSortBits[kColumns] = {kTakeSortName, kTakeSortPosition, kTakeSortLength, kTakeSortFile,
                                                 kTakeSortRecorded};

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Take-Manager", 400, 220);
  t.items.push_back({kListViewClass, kList, "", 4, 4, 392, 150,
                     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_VISIBLE | WS_BORDER | WS_TABSTOP});
  Check(t, kSameFiles, "only same files", 4, 160, 90);
  Check(t, kSameTracks, "only same tracks", 98, 160, 90);
  Check(t, kSameTime, "only same time", 192, 160, 90);
  Check(t, kOtherObjects, "Replace in all selected objects", 4, 176, 160);
  Push(t, kReplace, "Replace!", 4, 200, 60, 14);
  Push(t, kPlayStop, "Play / Stop", 68, 200, 60, 14);
  Push(t, kStatistics, "Statistics", 132, 200, 60, 14);
  Push(t, kShortStatistics, "Short statistics", 196, 200, 64, 14);
  Push(t, IDOK, "OK", 290, 200, 50, 14);
  Push(t, IDCANCEL, "Cancel", 346, 200, 50, 14);
  Register(kTakeManagerDialog, std::move(t));
}

bool IsTake(const MarkerListEntry* e) { return (e->ml_Flags & kRangeFlagOriginalTime) != 0; }
const char* NameOf(const MarkerListEntry* e) { return e->ml_Name != nullptr ? e->ml_Name : ""; }
int64_t TakeLength(const MarkerListEntry* t) { return t->ml_End - t->ml_Position; }

// Goes over the whole project list without asking for a kind; projects that hold no takes drop out
// in ForEachTake. Without a system base nothing is visited.
template <typename Fn>
void ForEachWaveProject(Fn fn) {
  if (SysBase == nullptr) return;
  for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w != nullptr; w = ListNextAs(w)) fn(w);
}

// The next range is read after the callback returns, so the callback must not remove the range it
// is given.
template <typename Fn>
void ForEachTake(ProjektInfo* w, Fn fn) {
  for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&w->pi_Ranges); e != nullptr; e = ListNextAs(e)) {
    if (IsTake(e)) fn(e);
  }
}

template <typename Fn>
void ForEachObject(ProjektInfo* p, Fn fn) {
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t), ++index) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject) fn(index, t, o);
    }
  }
}

// The pairs are copied out in track and list order, so a caller can change objects without
// disturbing a running walk. The first pair becomes the take manager's own object.
std::vector<std::pair<SampleInfo*, PlayListEntry*>> SelectedObjects(ProjektInfo* p) {
  std::vector<std::pair<SampleInfo*, PlayListEntry*>> out;
  ForEachObject(p, [&](int, SampleInfo* t, PlayListEntry* o) {
    if ((o->ple_Flags & kObjectSelected) != 0) out.emplace_back(t, o);
  });
  return out;
}

// The take's span marked in its wave project, without making that project
// the active one (the take manager stays over the arrangement).
void MarkTake(ProjektInfo* owner, const MarkerListEntry* take) {
  if (owner == nullptr || take == nullptr) return;
  RangeInfo r = owner->pi_RangeInfo;
  r.ri_Left = take->ml_Position;
  r.ri_Right = take->ml_End;
  ApplyRangeSelection(owner, r, 0);
}

// The object's source window in source samples, as the take manager counts.
int64_t SourceStart(const PlayListEntry* o) { return o->ple_SourceInSamples; }
int64_t SourceLength(const PlayListEntry* o) { return o->ple_SourceOutSamples - o->ple_SourceInSamples; }

// Tells whether a listed item stays in front of the new row. Length, file and name compare with
// <=, so a row equal to a listed one goes behind it; recording time and position compare with <,
// so it goes in front.
bool SortsBefore(const TakeRow& item, const TakeRow& row, uint32_t sort) {
  const MarkerListEntry* a = item.take;
  const MarkerListEntry* b = row.take;
  switch (sort) {
    case kTakeSortRecorded: return a->ml_Created < b->ml_Created;
    case kTakeSortPosition: return a->ml_OriginalTime < b->ml_OriginalTime;
    case kTakeSortLength: return TakeLength(a) <= TakeLength(b);
    case kTakeSortFile:
      return item.owner != nullptr && row.owner != nullptr &&
             ::strcasecmp(GetProjektFileTitle(item.owner).c_str(), GetProjektFileTitle(row.owner).c_str()) <= 0;
    case kTakeSortName: return ::strcasecmp(NameOf(a), NameOf(b)) <= 0;
    default: return false;
  }
}

uint32_t SortColumn(uint32_t flags) {
  for (uint32_t bit : kColumnSortBits) {
    if ((flags & bit) != 0) return bit;
  }
  return 0;
}

std::string RecordedText(int64_t created) {
  if (created == 0) return {};
  const std::time_t t = static_cast<std::time_t>(created);
  // The text comes from a buffer that ctime reuses, hence the copy, and ends in a line break,
  // which is stripped for the list cell.
  const char* text = std::ctime(&t);
  if (text == nullptr) return {};
  std::string s = text;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// The time input of the original position, captioned with the object's name.
class COriginalPositionInput : public CUniTimeInput {
 public:
  COriginalPositionInput(ProjektInfo* project, int64_t position, std::string caption)
      : CUniTimeInput(project, position, nullptr, 0, AfxGetMainWnd()), caption_(std::move(caption)) {}

 protected:
  BOOL OnInitDialog() override {
    const BOOL r = CUniTimeInput::OnInitDialog();
    ::SetWindowText(GetSafeHwnd(), caption_.c_str());
    return r;
  }

 private:
  std::string caption_;
};

}  // namespace

// The end is exclusive: a take from 1000 to 2000 holds 1999 but not 2000. Where takes overlap, the
// first in list order is returned.
MarkerListEntry* FindTakeAt(ProjektInfo* project, int64_t position) {
  if (project == nullptr) return nullptr;
  MarkerListEntry* found = nullptr;
  ForEachTake(project, [&](MarkerListEntry* e) {
    if (found == nullptr && position >= e->ml_Position && position < e->ml_End) found = e;
  });
  return found;
}

// Compares addresses and looks into an entry only once it is found in the list, so `take` may
// point to a range that was deleted since it was chosen. The project itself must still exist.
bool IsTakeOf(const ProjektInfo* project, const MarkerListEntry* take) {
  if (project == nullptr || take == nullptr) return false;
  for (const MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&project->pi_Ranges); e != nullptr; e = ListNextAs(e)) {
    if (e == take) return IsTake(e);
  }
  return false;
}

int64_t OriginalTimeToPosition(const ProjektInfo* project, int64_t time, int32_t rate) {
  if (project == nullptr || rate <= 0 || project->pi_Rate <= 0 || rate == project->pi_Rate) return time;
  return static_cast<int64_t>(static_cast<double>(time) * project->pi_Rate / rate);
}

// A time stored in the object goes before a lookup in its source project. -1 stands for unknown,
// both in the object and as the result, while other negative times are real positions before the
// arrangement's start.
int64_t GetObjectOriginalTime(ProjektInfo* project, const PlayListEntry* object) {
  if (project == nullptr || object == nullptr) return -1;
  if (object->ple_OriginalTime != -1) return OriginalTimeToPosition(project, object->ple_OriginalTime, project->pi_Rate);
  if (object->ple_PI == nullptr) return -1;
  return GetOriginalTimePosition(object->ple_PI, project, SourceStart(object), nullptr, nullptr);
}

// Searches from the end for the last row that sorts before the new one. With lengths 100, 200, 300
// and a new 200 it stops at index 1 and returns 2; a row that belongs in front of all others gets
// 0. The rows must already be in this order, which holds while ListTakes adds them one by one.
int GetTakeInsertIndex(const std::vector<TakeRow>& rows, const TakeRow& row, uint32_t flags) {
  const uint32_t sort = SortColumn(flags);
  const int count = static_cast<int>(rows.size());
  if (sort == 0) return count;
  for (int i = count - 1; i >= 0; --i) {
    if (SortsBefore(rows[static_cast<size_t>(i)], row, sort)) return i + 1;
  }
  return 0;
}

std::vector<TakeRow> ListTakes(ProjektInfo* project, const PlayListEntry* object, int64_t offset, uint32_t flags) {
  std::vector<TakeRow> rows;
  if (project == nullptr || object == nullptr || object->ple_PI == nullptr) return rows;
  ForEachWaveProject([&](ProjektInfo* w) {
    if ((flags & kTakeOnlySameFiles) != 0 && w != object->ple_PI) return;
    ForEachTake(w, [&](MarkerListEntry* take) {
      // An object with no recorded track, -1, matches no take under this filter.
      if ((flags & kTakeOnlySameTracks) != 0 &&
          (object->ple_RecordTrack == -1 || take->ml_RecordTrack != object->ple_RecordTrack)) {
        return;
      }
      if ((flags & kTakeOnlySameTime) != 0) {
        // The take is counted in its own file's rate and the object in the arrangement's, so start
        // and length are both converted. A 48 kHz take at 48000 with length 96000 spans 44100 to
        // 132300 at 44.1 kHz, and an object ending at 140000 is left out.
        const int64_t from = OriginalTimeToPosition(project, take->ml_OriginalTime, w->pi_Rate);
        const int64_t length = OriginalTimeToPosition(project, TakeLength(take), w->pi_Rate);
        if (object->ple_StartZeit < from || object->ple_EndZeit > from + length) return;
      }
      TakeRow row{take, w, 0};
      // Image 1 goes to the take whose time stamp and track the object carries, image 2 to a take
      // of the same file that would start the source exactly where the object reads now.
      // ReplaceTake itself writes neither of the two object fields, so image 1 does not follow a
      // replacement.
      if (take->ml_Created == object->ple_TakeCreated && take->ml_RecordTrack == object->ple_RecordTrack) {
        row.image = 1;
      } else if (w == object->ple_PI && take->ml_Position + offset == SourceStart(object)) {
        row.image = 2;
      }
      rows.insert(rows.begin() + GetTakeInsertIndex(rows, row, flags), row);
    });
  });
  return rows;
}

// The offset keeps the object's place within the take: with 2500, a take at 50000 makes the source
// window start at 52500. The window's length stays the same. A result of false means that the
// object was not changed.
bool ReplaceTake(ProjektInfo* project, PlayListEntry* object, ProjektInfo* takeProject, MarkerListEntry* take,
                 int64_t offset, bool ask) {
  if (project == nullptr || object == nullptr || takeProject == nullptr || take == nullptr) return false;
  SampleInfo* takeSample = ListFirstAs<SampleInfo>(&takeProject->pi_Samples);
  if (takeSample == nullptr) return false;
  const int64_t length = SourceLength(object);
  const int64_t n = std::max<int64_t>(0, take->ml_Position + offset);
  // What the take holds behind the offset should cover the source window: a take of 1000 with
  // offset 200 offers 800, too little for an object of 900. If the user goes on, the window runs
  // past the take's end.
  if (ask && take->ml_End - offset - take->ml_Position < length &&
      !TwoReqText("Warning !\nNew Take is shorter than the object.", kTextContinue, kTextCancel, nullptr, 0)) {
    return false;
  }
  int64_t d = n - SourceStart(object);
  // The move is in source samples but the object slides in arrangement samples: at a stretch of
  // 2.0 a move of 1000 becomes 500.
  if (object->ple_Stretch > 0.0f) d = static_cast<int64_t>(static_cast<double>(d) / object->ple_Stretch);
  {
    // The mix reads the source window and the sample of the object.
    PlayBufferLock lock;
    SlideObjectContent(object, d);
    // Both edges come from n and not from the truncated d, so its rounding does not get into the
    // window.
    object->ple_SourceInSamples = static_cast<int32_t>(n);
    object->ple_SourceOutSamples = static_cast<int32_t>(n + length);
    if (takeProject != object->ple_PI) {
      // The lock moves along with the sample: the old one is released and the new one taken, so
      // the counts stay balanced. Within the same project the sample stays and no lock changes.
      if (object->ple_SI != nullptr) UnLockSample(object->ple_SI);
      LockSample(takeSample);
      object->ple_SI = takeSample;
      object->ple_PI = takeProject;
    }
  }
  object->ple_Changed = 1;
  MarkTake(takeProject, take);
  if (NameOf(take)[0] != 0) SetObjectName(object, NameOf(take));
  return true;
}

// Returns the number of rows whether or not an arrangement was made, so the result does not tell
// of success. With no rows, or from kStatisticsLimit rows on, nothing is made.
int CreateTakeStatistics(ProjektInfo* arrangement, const std::vector<TakeRow>& rows, bool shortForm) {
  const int count = static_cast<int>(rows.size());
  if (arrangement == nullptr || count == 0 || count >= kStatisticsLimit) return count;
  // The track of each take: its own, or in the short form the same as the
  // one before unless their original spans overlap.
  std::vector<int> trackOf(rows.size(), 0);
  int track = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!shortForm) {
      track = static_cast<int>(i);
    } else if (i > 0) {
      // Takes of length 100 at 0, 50 and 200: the second begins before 100 and opens track 1, the
      // third begins after 150 and stays on track 1. Only the row before is compared, so the order
      // of the rows decides the layout.
      const MarkerListEntry* previous = rows[i - 1].take;
      if (rows[i].take->ml_OriginalTime < previous->ml_OriginalTime + TakeLength(previous)) ++track;
    }
    trackOf[i] = track;
  }
  NewProjectRequest r;
  r.kind = kProjektVirtual;
  r.length = arrangement->pi_Length;
  r.bits = 16;
  r.rate = arrangement->pi_Rate;
  r.channels = track + 1;
  r.flags = kSiStereo;
  r.templateIndex = kStatisticsTemplate;
  r.tempo = arrangement->pi_Tempo;
  r.ticksPerQuarter = arrangement->pi_TicksPerQuarter;
  r.folder = periphery::GetDefaultFolder(kStatisticsFolderKind, arrangement);
  std::string name = "Statistic";
  MakeUniqueProjektName(nullptr, name, r.folder, ".VIP", true);
  r.name = name.substr(0, name.size() - 4);
  ProjektInfo* made = SendNewProjectCommand(&r);
  GlobalNewProjekt = nullptr;
  GlobalNewProjektResult = nullptr;
  if (made == nullptr) return count;
  // The request makes at most two tracks.
  while (made->pi_Mode < track + 1) {
    if (CreateTrackLike(made, ListLastAs<SampleInfo>(&made->pi_Samples)) == nullptr) break;
  }
  made->pi_Displays = 1;
  made->pi_ActiveDisplay = 0;
  // The loop below switches the active project for each row; this one is made active again
  // afterwards, or the new arrangement if there was none.
  ProjektInfo* active = GetActiveProject();
  for (size_t i = 0; i < rows.size(); ++i) {
    const TakeRow& row = rows[i];
    if (row.owner == nullptr) break;
    // A new object plays the marked range of the active wave project.
    MarkTake(row.owner, row.take);
    SetActiveProject(row.owner);
    const int64_t at = std::max<int64_t>(0, OriginalTimeToPosition(made, row.take->ml_OriginalTime, row.owner->pi_Rate));
    PlayListEntry* o = InsertNewObject(made, at, trackOf[i], 0, 0, 0, NameOf(row.take), 0, nullptr, kFadeDefaults, 0);
    if (o == nullptr) continue;
    o->ple_Colour = kStatisticsColour;
    // Track and time stamp go along with the object, so that ListTakes can later recognise the
    // take it came from.
    o->ple_RecordTrack = row.take->ml_RecordTrack;
    o->ple_TakeCreated = row.take->ml_Created;
    o->ple_OriginalTime = row.take->ml_OriginalTime;
  }
  SetActiveProject(active != nullptr ? active : made);
  int64_t end = made->pi_Length;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&made->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      end = std::max(end, o->ple_EndZeit);
    }
  }
  made->pi_Length = end;
  // The laid-out takes are where the new arrangement's history starts.
  (void)CreateUndoProjekt(made, kNewProjectTextId, kUndoForce, 0, 0);
  RedrawArrangement(made);
  return count;
}

// Returns false when nothing changed, so that the caller can drop its undo step. The list edit
// covers only the writes to the object; the track is sorted again after it, since the new start
// may break the order.
bool MoveObjectToOriginalTime(ProjektInfo* project, SampleInfo* track, PlayListEntry* object) {
  if (project == nullptr || track == nullptr || object == nullptr) return false;
  int64_t p = GetObjectOriginalTime(project, object);
  int64_t length = object->ple_EndZeit - object->ple_StartZeit;
  if (p == -1) return false;
  int64_t cut = 0;
  if (p < 0) {
    // What lay before the arrangement's start is cut away, unless nothing
    // would be left of the object.
    if (-p < length) {
      // An object of length 1000 with p at -300 loses 300 and then lies from 0 to 700. With p at
      // -1200 nothing would remain, so it moves to 0 at full length.
      cut = -p;
      length -= cut;
    }
    p = 0;
  }
  if (p == object->ple_StartZeit && cut == 0) return false;
  {
    ObjectListEdit edit;
    if (cut != 0) {
      // The content's start and the fade-in anchor move forward by the cut, so that the sound that
      // remains keeps its original time.
      object->ple_SourceOffset += cut;
      object->ple_FadeInAnchor += cut;
      UpdateObjectDerivedPositions(object, 1, 0x20000);
    }
    object->ple_StartZeit = p;
    object->ple_EndZeit = p + length;
    object->ple_Changed = 1;
  }
  // The arrangement grows to one second past the object's end, as pi_Rate samples last one second;
  // it is not shortened here.
  if (object->ple_EndZeit > project->pi_Length) project->pi_Length = object->ple_EndZeit + project->pi_Rate;
  (void)CenterSectionOnPosition(project, p);
  SortTrackObjects(0, track);
  UpdateTrackObjectFades(project, track);
  return true;
}

int MoveSelectedObjectsToOriginalTime(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  ArrangementEditStep step;
  if (!step.Begin(project)) return 0;
  bool moved = false;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    // A moved object is sorted back into the list: the walk of the track
    // starts again, at most once per object, so that none is moved twice
    // nor missed.
    const int restarts = t->si_ObjectCount;
    // Objects already handled, whether they moved or not. Without this, an object sorted towards
    // the back would be met again by the next pass.
    std::vector<PlayListEntry*> done;
    for (int pass = 0; pass <= restarts; ++pass) {
      bool again = false;
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
        if (o->ple_Kind != kEntryObject || (o->ple_Flags & kObjectSelected) == 0) continue;
        if (std::find(done.begin(), done.end(), o) != done.end()) continue;
        done.push_back(o);
        if (MoveObjectToOriginalTime(project, t, o)) {
          moved = true;
          // The move has sorted the list again, so the next link of this object could lead past
          // others not yet seen.
          again = true;
          break;
        }
      }
      if (!again) break;
    }
  }
  if (!moved) {
    step.Discard();
    return 0;
  }
  ++project->pi_ChangeCount;
  RedrawArrangement(project);
  const bool kept = step.Commit(kStepOriginalPosition);
  NotifyObjectChanged(project, nullptr, kNotifyObjectsMoved);
  return kept ? 1 : 0;
}

int SetObjectsOriginalTime(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  ArrangementEditStep step;
  if (!step.Begin(project)) return 0;
  bool set = false;
  // Each selected object in track order; Cancel ends the walk.
  const auto ask = [&]() {
    int index = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++index) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
        if (o->ple_Kind != kEntryObject || (o->ple_Flags & kObjectSelected) == 0) continue;
        char caption[129];
        // The loaded text serves as the snprintf format, so it has to keep its single %s. A long
        // object name is shortened to fit the buffer.
        const std::string format = ResString(kTextOriginalPositionCaption, "Original recording position of \"%s\"");
        std::snprintf(caption, sizeof caption, format.c_str(), o->ple_Name != nullptr ? o->ple_Name : "");
        // The input starts at the object's present position, not at an original time stored
        // earlier.
        COriginalPositionInput input(project, o->ple_StartZeit, caption);
        INT_PTR answer = IDCANCEL;
        {
          ModalGuard guard(-1);
          answer = input.DoModal();
        }
        // Answers given before a Cancel stay: `set` is true by then and the step is committed with
        // them.
        if (answer != IDOK) return;
        o->ple_OriginalTime = input.position;
        o->ple_RecordTrack = index;
        o->ple_Changed = 1;
        set = true;
      }
    }
  };
  ask();
  if (!set) {
    step.Discard();
    return 0;
  }
  ++project->pi_ChangeCount;
  RedrawArrangement(project);
  return step.Commit(kStepOriginalPosition) ? 1 : 0;
}

// ---- the take manager -------------------------------------------------------------------------

CObjectReplace::CObjectReplace(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, uint32_t filterFlags,
                               bool severalSelected, CWnd* parent)
    : CBeautyDialog(kTakeManagerDialog, parent, BDF_PROGRAM_DEFAULT),
      flags(filterFlags),
      project_(project),
      track_(track),
      object_(object),
      several_(severalSelected) {}

BOOL CObjectReplace::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  HWND list = ::GetDlgItem(d, kList);
  ::SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  const ProgramSettings& s = Settings();
  for (int c = 0; c < kColumns; ++c) {
    LVCOLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.fmt = c == 1 || c == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    col.cx = s.ObjectReplaceColumns[c] > 0 ? s.ObjectReplaceColumns[c] : 100;
    std::string title = kColumnTitles[c];
    col.pszText = title.data();
    ::SendMessage(list, LVM_INSERTCOLUMN, c, reinterpret_cast<LPARAM>(&col));
  }
  ::CheckDlgButton(d, kSameFiles, (flags & kTakeOnlySameFiles) != 0 ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kSameTracks, (flags & kTakeOnlySameTracks) != 0 ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kSameTime, (flags & kTakeOnlySameTime) != 0 ? BST_CHECKED : BST_UNCHECKED);
  ::EnableWindow(::GetDlgItem(d, kOtherObjects), several_);
  ::CheckDlgButton(d, kOtherObjects, several_ && SettingsFlag(6, kFlags6OtherObjects) ? BST_CHECKED : BST_UNCHECKED);
  // The take the object plays now and where in it the object begins.
  if (object_->ple_PI != nullptr) {
    // The place within the object is counted in arrangement samples, and the speed turns it into
    // source samples: 3000 at a stretch of 2.0 is looked up at 6000. A stretch of 0 counts as 1.
    const double speed = object_->ple_Stretch > 0.0f ? object_->ple_Stretch : 1.0;
    const auto at = static_cast<int64_t>(static_cast<double>(object_->ple_FadeIn + object_->ple_SourceOffset) * speed);
    // With a take from 10000 and a source start of 12500 the offset is 2500. It is found once,
    // when the dialog opens, so takes tried one after the other start at the same distance into
    // themselves.
    if (const MarkerListEntry* own = FindTakeAt(object_->ple_PI, at)) offset_ = SourceStart(object_) - own->ml_Position;
  }
  FillTakeList();
  return TRUE;
}

// Rebuilds rows_ and the list from nothing. List row i stands for rows_[i], which ChooseRow relies
// on, so the control must not sort by itself. The selection in the list is lost, while chosen_
// stays.
void CObjectReplace::FillTakeList() {
  HWND list = ::GetDlgItem(GetSafeHwnd(), kList);
  const uint32_t sort = SortColumn(flags);
  for (int c = 0; c < kColumns; ++c) {
    // The sort column's title begins with the sort mark.
    std::string title = kColumnTitles[c];
    title = std::string(kColumnSortBits[c] == sort ? "\xC2\xAB" : " ") + title.substr(1);
    LVCOLUMN col;
    col.mask = LVCF_TEXT;
    col.pszText = title.data();
    ::SendMessage(list, LVM_SETCOLUMN, c, reinterpret_cast<LPARAM>(&col));
  }
  ::SendMessage(list, LVM_DELETEALLITEMS, 0, 0);
  rows_ = ListTakes(project_, object_, offset_, flags);
  for (size_t i = 0; i < rows_.size(); ++i) {
    const TakeRow& r = rows_[i];
    std::string name = NameOf(r.take);
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    item.iItem = static_cast<int>(i);
    item.pszText = name.data();
    item.iImage = r.image;
    item.lParam = reinterpret_cast<LPARAM>(r.take);
    const int at = static_cast<int>(::SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
    // The position is shown in the arrangement's time, hence the conversion, while the length is
    // formatted with the take's own project and needs none.
    const std::string texts[] = {
        FormatTimeCode(project_, OriginalTimeToPosition(project_, r.take->ml_OriginalTime, r.owner->pi_Rate), false),
        FormatTimeCode(r.owner, TakeLength(r.take), true), GetProjektFileTitle(r.owner),
        RecordedText(r.take->ml_Created)};
    for (int c = 1; c < kColumns; ++c) {
      std::string text = texts[c - 1];
      LVITEM sub;
      sub.iSubItem = c;
      sub.pszText = text.data();
      ::SendMessage(list, LVM_SETITEMTEXT, at, reinterpret_cast<LPARAM>(&sub));
    }
  }
}

// A click beside the rows arrives as -1 and leaves the chosen take as it was. The choice is a copy
// of the row, so it outlasts the next FillTakeList.
void CObjectReplace::ChooseRow(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  HWND list = ::GetDlgItem(GetSafeHwnd(), kList);
  LVITEM state;
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessage(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
  chosen_ = rows_[static_cast<size_t>(row)];
  MarkTake(chosen_.owner, chosen_.take);
}

void CObjectReplace::Replace() {
  // The choice can be older than the list on screen, so the take is looked up in its project again
  // before it is read.
  if (chosen_.take == nullptr || !IsTakeOf(chosen_.owner, chosen_.take)) {
    (void)ShowMessageText("No Selected Region!", mb::kOk | mb::kIconWarning);
    return;
  }
  if (!ReplaceTake(project_, object_, chosen_.owner, chosen_.take, offset_, true)) return;
  replaced_ = true;
  RedrawTrack(project_, track_);
  if (several_ && ::IsDlgButtonChecked(GetSafeHwnd(), kOtherObjects) == BST_CHECKED) {
    for (auto [t, o] : SelectedObjects(project_)) {
      if (o != object_) ReplaceMatchingTakes(o, t);
    }
  }
  FillTakeList();
}

// A candidate has to share the recorded track with the other object, and the original time and
// length with the chosen take. If none is found, the object stays as it is.
void CObjectReplace::ReplaceMatchingTakes(PlayListEntry* other, SampleInfo* track) {
  // Only objects recorded in the same pass: they start where this one does.
  if (other->ple_StartZeit != object_->ple_StartZeit || other->ple_RecordTrack == -1) return;
  const bool sameTime = (flags & kTakeOnlySameTime) != 0;
  const MarkerListEntry* chosen = chosen_.take;
  TakeRow match;
  ForEachWaveProject([&](ProjektInfo* w) {
    if ((flags & kTakeOnlySameFiles) != 0 && w != other->ple_PI) return;
    ForEachTake(w, [&](MarkerListEntry* take) {
      if (take->ml_RecordTrack != other->ple_RecordTrack) return;
      if (TakeLength(take) != TakeLength(chosen) || take->ml_OriginalTime != chosen->ml_OriginalTime) return;
      if (sameTime) {
        const int64_t from = OriginalTimeToPosition(project_, take->ml_OriginalTime, w->pi_Rate);
        if (other->ple_StartZeit < from || other->ple_EndZeit > from + TakeLength(take)) return;
      }
      const bool samePass = std::llabs(take->ml_Created - chosen->ml_Created) <= kSamePassSeconds;
      // The first candidate is kept until one from the chosen take's pass comes, and a later one
      // from that pass replaces it again. With the chosen take created at 100, candidates at 40,
      // 101 and 200 give 40, then 101, and the last changes nothing.
      if (match.take == nullptr || samePass) match = TakeRow{take, w, 0};
    });
  });
  if (match.take == nullptr) return;
  // The last argument turns off the question about a shorter take, which would otherwise come up
  // for one object after another.
  if (ReplaceTake(project_, other, match.owner, match.take, offset_, false)) {
    replaced_ = true;
    RedrawTrack(project_, track);
  }
}

// Reads from the list window, so it has to run before EndDialog. Only OK calls it; Cancel keeps
// the widths stored before.
void CObjectReplace::StoreColumnWidths() {
  HWND list = ::GetDlgItem(GetSafeHwnd(), kList);
  for (int c = 0; c < kColumns; ++c) {
    Settings().ObjectReplaceColumns[c] = static_cast<int32_t>(::SendMessage(list, LVM_GETCOLUMNWIDTH, c, 0));
  }
}

BOOL CObjectReplace::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code != BN_CLICKED) return CBeautyDialog::OnCommand(wParam, lParam);
  const auto filter = [&](uint32_t bit) {
    if (::IsDlgButtonChecked(GetSafeHwnd(), id) == BST_CHECKED) flags |= bit;
    else flags &= ~bit;
    ::SetFocus(::GetDlgItem(GetSafeHwnd(), kList));
    FillTakeList();
    return TRUE;
  };
  switch (id) {
    case kSameFiles: return filter(kTakeOnlySameFiles);
    case kSameTracks: return filter(kTakeOnlySameTracks);
    case kSameTime: return filter(kTakeOnlySameTime);
    case kReplace: Replace(); return TRUE;
    case kPlayStop: MySpace(GetPlaybackProject()); return TRUE;
    case kStatistics: case kShortStatistics:
      (void)CreateTakeStatistics(project_, rows_, id == kShortStatistics);
      return TRUE;
    default: return CBeautyDialog::OnCommand(wParam, lParam);
  }
}

BOOL CObjectReplace::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr == nullptr || static_cast<int>(wParam) != kList) return CBeautyDialog::OnNotify(wParam, lParam, result);
  if (hdr->code == LVN_COLUMNCLICK) {
    const auto* click = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (click->iSubItem >= 0 && click->iSubItem < kColumns) {
      // The clicked column's bit takes the place of all sort bits, so a single column sorts. A
      // second click on the same column does not reverse the order.
      flags = (flags & ~kTakeSortBits) | kColumnSortBits[click->iSubItem];
      FillTakeList();
    }
    return TRUE;
  }
  if (hdr->code == NM_CLICK || hdr->code == NM_DBLCLK) {
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
    ChooseRow(click->iItem);
    if (hdr->code == NM_DBLCLK) Replace();
    return TRUE;
  }
  return CBeautyDialog::OnNotify(wParam, lParam, result);
}

void CObjectReplace::OnOK() {
  StoreColumnWidths();
  // With a single object the check box is disabled and unchecked, so the stored answer is left
  // alone.
  if (several_) SetSettingsFlagBits(6, kFlags6OtherObjects, ::IsDlgButtonChecked(GetSafeHwnd(), kOtherObjects) == BST_CHECKED);
  (void)StopPlayback(17);
  EndDialog(IDOK);
}

// Takes already replaced are not put back here; ShowTakeManager does that through its undo step.
void CObjectReplace::OnCancel() {
  (void)StopPlayback(17);
  EndDialog(IDCANCEL);
}

int ShowTakeManager(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  const auto selected = SelectedObjects(project);
  if (selected.empty()) return 0;
  RegisterStandardControls();
  RegisterTemplate();
  // Cancel gives back every object the dialog replaced a take in, the
  // other selected objects as much as its own: the frame's state before.
  ArrangementEditStep step;
  if (!step.Begin(project)) return 0;
  // Remembers just the bits that were on: with 0x4 on and 0x8 off, only 0x4 is set again after the
  // dialog. That happens before the answer is looked at, so Cancel restores them as well.
  const uint32_t keptFlags = GetSettingsFlags(1) & kFlagsKeptOff;
  SetSettingsFlagBits(1, kFlagsKeptOff, false);
  CObjectReplace dialog(project, selected.front().first, selected.front().second,
                        static_cast<uint32_t>(Settings().ObjectReplaceFlags), selected.size() > 1, AfxGetMainWnd());
  INT_PTR answer = IDCANCEL;
  {
    ModalGuard guard(-1);
    answer = dialog.DoModal();
  }
  SetSettingsFlagBits(1, keptFlags, true);
  int result = 0;
  if (answer == IDOK) {
    // Filter and sort choices are stored after OK even when no take was replaced; other bits are
    // masked out.
    Settings().ObjectReplaceFlags =
        static_cast<int32_t>(dialog.flags & (kTakeSortBits | kTakeOnlySameFiles | kTakeOnlySameTracks | kTakeOnlySameTime));
    if (dialog.Replaced()) {
      ++project->pi_ChangeCount;
      result = step.Commit(kStepTakeReplaced) ? 1 : 0;
      UpdateProjectCaption(project);
    } else {
      step.Discard();
    }
  } else if (dialog.Replaced()) {
    (void)step.Fail(nullptr);
  } else {
    step.Discard();
  }
  RedrawArrangement(project);
  return result;
}

}  // namespace rx
