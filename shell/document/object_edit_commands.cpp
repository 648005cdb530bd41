/*
 * Edits the objects of an arrangement by command id: looping, stepping the selection, splitting at
 * markers, marking, moving, and opening an object's source wave for editing. RunObjectEditCommand
 * dispatches to the functions above it, while ObjectEditCommandRule gives the menu state from the
 * same tests. Most functions take their objects from the selection flags, and the cursor or range
 * from the project. Loops and splits run inside an ArrangementEditStep, which is begun before the
 * first change and committed only when something changed. Positions come in two scales,
 * arrangement samples and source samples, and the object's speed converts between them.
 */
#include "shell/document/object_edit_commands.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/relink.h"
#include "engine/import/loader.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/object_selection.h"
#include "engine/playback/transport.h"
#include "engine/services/project_engine.h"
#include "shell/services/project_view.h"
#include "engine/storage/filedialogs.h"
#include "shell/document/doc_command_table.h"
#include "shell/document/doc_template.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_commands.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/edit_notify.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/play_project.h"
#include "engine/project/projects.h"
#include "engine/playback/playback_globals.h"
#include "engine/recording/punch_markers.h"
#include "io/cd/cd_layout.h"
#include "engine/services/cd_markers.h"
#include "engine/services/strings.h"
#include "platform/ui/menu/cmdui.h"
#include "shell/document/vel4_doc.h"
#include "shell/objecteditor/nudge_selection.h"
#include "engine/project/project_shell.h"
#include "shell/view/markers.h"
#include "shell/view/section.h"
#include "shell/view/vel4_view.h"
#include "shell/objecteditor/move_objects_dialog.h"
#include "shell/objecteditor/move_steps_dialog.h"

namespace rx {

namespace {

constexpr uint32_t kCmdLoop = 32994, kCmdNextObject = 33954, kCmdPreviousObject = 33955;
constexpr uint32_t kCmdSplitAtMarkers = 33640, kCmdSplitAtTrackMarkers = 33755, kCmdSplitAtSourceMarkers = 33682;
constexpr uint32_t kCmdMarkObjectsAtCursor = 33705;
constexpr ArrStepText kLoopStep{0, "Loop object"};
// In samples: the part to the right of a cut must be longer than this when splitting at the
// arrangement's markers. Splitting at source markers passes 0 instead.
constexpr int64_t kShortestSplitPart = 10000;
constexpr uint32_t kCdMarkerKinds = kMarkerCdTrackStart | kMarkerCdSubIndex | kMarkerCdPause;

bool IsPlainVirtual(const ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) == 0;
}
bool Selected(const PlayListEntry* o) { return (o->ple_Flags & kObjectSelected) != 0; }
// A stretch of 0 or less counts as normal speed, so dividing by the result is always possible.
double Speed(const PlayListEntry* o) { return o->ple_Stretch > 0.0f ? o->ple_Stretch : 1.0; }

template <typename F>
void ForEachObject(ProjektInfo* p, F&& f) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o;) {
      // The successor is fetched before the callback runs, so the callback may change the links of
      // its own object. Functions that split collect their objects first and cut after the walk.
      PlayListEntry* next = ListNextAs(o);
      if (o->ple_Kind == kEntryObject) f(t, o);
      o = next;
    }
  }
}

// In samples per channel: the project's length if there is one, else the sample's size, halved for
// stereo. Without either it is 0, so no loop range beyond 0 fits.
int64_t SourceLength(const PlayListEntry* o) {
  if (o->ple_PI != nullptr) return o->ple_PI->pi_Length;
  if (o->ple_SI == nullptr) return 0;
  return o->ple_SI->si_Size / (o->ple_SI->si_Channels == 2 ? 2 : 1);
}
// Arrangement position to source position. With offset 1000, start 5000 and speed 2, position 5300
// becomes 1000 + 300 * 2 = 1600.
int64_t ToSource(const PlayListEntry* o, int64_t position) {
  return o->ple_SourceOffset + static_cast<int64_t>(static_cast<double>(position - o->ple_StartZeit) * Speed(o));
}

// Takes the loop ends in source samples; callers convert with ToSource first and have begun an
// edit step. The derived positions are refreshed last, when the new loop is in place.
void LoopOver(PlayListEntry* o, int64_t sourceStart, int64_t sourceEnd) {
  o->ple_LoopStart = sourceStart;
  o->ple_LoopEnd = sourceEnd;
  o->ple_Flags |= kObjectLoop;
  o->ple_Changed = 1;
  UpdateObjectDerivedPositions(o, 0x33, 0x20000);
}

// The loop ends: the object keeps what it played up to the first end of
// its looped part, its source offset folded back into the source.
void EndLoop(PlayListEntry* o) {
  o->ple_Flags &= ~kObjectLoop;
  const int64_t length = o->ple_LoopEnd - o->ple_LoopStart;
  // A loop without length could never bring the offset down, so folding is done for a positive
  // length only. With a loop from 1000 to 5000 an offset of 9500 goes to 5500 and then to 1500.
  if (length > 0) {
    while (o->ple_SourceOffset >= o->ple_LoopEnd) o->ple_SourceOffset -= length;
    if (o->ple_SourceOffset < 0) o->ple_SourceOffset = 0;
    // The arrangement position where the source first reaches the loop's end. Start 10000, offset
    // 2000, loop end 5000 and speed 1 give 10000 + 3000 = 13000.
    const int64_t end =
        o->ple_StartZeit + static_cast<int64_t>(static_cast<double>(o->ple_LoopEnd - o->ple_SourceOffset) / Speed(o));
    // The object is only ever shortened: one that ended before its first loop end keeps its end.
    if (end > o->ple_StartZeit && end < o->ple_EndZeit) o->ple_EndZeit = end;
  }
  // Worked out from the offset and end just settled, so it has to come after both.
  o->ple_SourceEnd = ToSource(o, o->ple_EndZeit);
  const int64_t span = o->ple_EndZeit - o->ple_StartZeit;
  // The object may now be shorter than its fades. The fade-in is judged first and the fade-out
  // gets what is left: with a span of 3000 and a fade-in of 1000, a fade-out of 2500 exceeds 2000
  // and is dropped.
  if (o->ple_FadeIn > span) o->ple_FadeIn = 0;
  if (o->ple_FadeOut > span - o->ple_FadeIn) o->ple_FadeOut = 0;
  o->ple_Changed = 1;
  UpdateObjectDerivedPositions(o, 0x33, 0x20000);
}

// First in track order, then in the order of the track's list. The walk runs on to the end, but
// the first find is kept; null when nothing is selected.
PlayListEntry* FirstSelected(ProjektInfo* p) {
  PlayListEntry* found = nullptr;
  ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
    if (found == nullptr && Selected(o)) found = o;
  });
  return found;
}

// The object the step lands on: the neighbour of the track's selected
// object, else the object under the cursor, else the first one after
// (next) or the last one before (previous) it.
PlayListEntry* StepTarget(SampleInfo* t, int64_t cursor, bool next) {
  std::vector<PlayListEntry*> objects;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
    if (o->ple_Kind == kEntryObject) objects.push_back(o);
  }
  // The first selected object in the list decides for both directions. If it has no neighbour on
  // that side the answer is null; the cursor is not consulted then.
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!Selected(objects[i])) continue;
    if (next) return i + 1 < objects.size() ? objects[i + 1] : nullptr;
    return i > 0 ? objects[i - 1] : nullptr;
  }
  for (PlayListEntry* o : objects) {
    // The start belongs to the object and the end does not, so where two objects meet the cursor
    // finds the later one.
    if (o->ple_StartZeit <= cursor && cursor < o->ple_EndZeit) return o;
  }
  if (next) {
    for (PlayListEntry* o : objects) {
      if (o->ple_StartZeit >= cursor) return o;
    }
    return nullptr;
  }
  // Searched from the back, so the first hit is the last object in the list that starts before the
  // cursor.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    if ((*it)->ple_StartZeit < cursor) return *it;
  }
  return nullptr;
}

int StepSelection(ProjektInfo* p, bool next) {
  SampleInfo* t = GetTrackByIndex(p, GetCurrentTrack(p));
  if (t == nullptr) return 0;
  PlayListEntry* target = StepTarget(t, p->pi_RangeInfo.ri_Left, next);
  if (target == nullptr) return 0;
  // Cleared on all tracks, and only once a target is known, so a step that leads nowhere keeps the
  // old selection.
  ForEachObject(p, [](SampleInfo*, PlayListEntry* o) { o->ple_Flags &= ~kObjectSelected; });
  target->ple_Flags |= kObjectSelected;
  // An object in a group takes its whole group along, on all tracks.
  if (target->ple_Group != 0) ApplyObjectOperationAllTracks(p, target->ple_Group, 0, objop::kSelectGroup);
  // Runs after the last change to the selection flags, since it brings the selection marks in line
  // with them.
  SyncObjectSelectionMarks(p);
  (void)CenterSectionOnPosition(p, nullptr, target->ple_StartZeit, true, true);
  RedrawArrangement(p);
  NotifyObjectChanged(p, target, 21);
  return 1;
}

// The name is borrowed, not copied: its text must outlive the splitting. Null leaves the part's
// name alone.
struct SplitPoint {
  int64_t position;
  const char* name;
};

// Splits `o` at each point in turn (the right part goes on being split);
// the parts are named after their points. Answers whether one was made;
// `failed` tells a pool failure.
bool SplitAtPoints(ProjektInfo* p, SampleInfo* t, PlayListEntry* o, const std::vector<SplitPoint>& points,
                   int64_t shortestPart, bool* failed) {
  bool split = false;
  for (const SplitPoint& at : points) {
    // A point on the edge itself would leave an empty part, so only points strictly inside count.
    if (!(o->ple_StartZeit < at.position && at.position < o->ple_EndZeit)) continue;
    // Only the part to the right is measured. With 10000 as the limit and an object from 0 to
    // 50000, a point at 15000 leaves 35000 and cuts, while one at 42000 leaves 8000 and is passed
    // over.
    if (o->ple_EndZeit - at.position <= shortestPart) continue;
    PlayListEntry* right = SplitObjectAt(p, t, o, at.position, 1, 0);
    if (right == nullptr) {
      *failed = true;
      return split;
    }
    if (at.name != nullptr) SetObjectName(right, at.name);
    split = true;
    // From here on the right part is the one to cut, which is why the points must arrive in
    // ascending order: a smaller one coming later would lie before this part and be skipped.
    o = right;
  }
  return split;
}

// Common ending of both split commands. A failure outweighs splits already made; the change count
// is raised only for a successful split, before the commit.
int FinishSplit(ArrangementEditStep& step, ProjektInfo* p, bool split, bool failed) {
  if (failed) {
    step.Fail(kObjectsTroubleText);
    RedrawArrangement(p);
    return 0;
  }
  if (!split) return 0;  // nothing to split: no step
  ++p->pi_ChangeCount;
  RedrawArrangement(p);
  return step.Commit(kStepSplitObjects) ? 1 : 0;
}

// Every selected object is split at the markers of its source wave project
// that lie inside the part of the source it plays.
int SplitAtSourceMarkers(ProjektInfo* p) {
  if (!IsPlainVirtual(p)) return 0;
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  bool split = false, failed = false;
  // Collected before any cut, so that the parts newly made are not visited as objects of their
  // own.
  std::vector<std::pair<SampleInfo*, PlayListEntry*>> selected;
  ForEachObject(p, [&](SampleInfo* t, PlayListEntry* o) {
    if (Selected(o) && o->ple_PI != nullptr) selected.emplace_back(t, o);
  });
  for (auto [t, o] : selected) {
    std::vector<SplitPoint> points;
    for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&o->ple_PI->pi_Markers[0]); m; m = ListNextAs(m)) {
      // Markers on or outside the edges of the played part would give no cut inside the object.
      if (m->ml_Position <= o->ple_SourceOffset || m->ml_Position >= o->ple_SourceEnd) continue;
      // The reverse of ToSource. A marker 600 samples behind the offset at speed 2 lies 300
      // samples after the object's start.
      const int64_t at =
          o->ple_StartZeit + static_cast<int64_t>(static_cast<double>(m->ml_Position - o->ple_SourceOffset) / Speed(o));
      const bool named = m->ml_Name != nullptr && m->ml_Name[0] != '\0';
      points.push_back({at, named ? m->ml_Name : nullptr});
    }
    std::sort(points.begin(), points.end(), [](const SplitPoint& a, const SplitPoint& b) { return a.position < b.position; });
    // The call stands on the left of the || so that it runs for every object, even after one has
    // been split.
    split = SplitAtPoints(p, t, o, points, 0, &failed) || split;
    if (failed) break;
  }
  return FinishSplit(step, p, split, failed);
}

// The cursor, or while this project plays the play position.
int64_t CursorOrPlayPosition(const ProjektInfo* p) {
  if (Playback().playing.load() != 0 && GetPlaybackProject() == p) return GetPlayPosition(p, 0);
  return p->pi_RangeInfo.ri_Left;
}

}  // namespace

// Sets a marker in the object's source wave at the place heard at the given arrangement position.
// Needs a valid source project and answers null without one; the position is clamped to the
// source, so it may lie outside the object.
MarkerListEntry* SetMarkerInObject(ProjektInfo* p, PlayListEntry* object, int64_t position) {
  ProjektInfo* source = object != nullptr ? object->ple_PI : nullptr;
  if (p == nullptr || source == nullptr || !IsValidPhysicalPI(source)) return nullptr;
  // The arrangement's own marker there names it, else the next free number.
  std::string name;
  if (const MarkerListEntry* m = FindMarkerAtPosition(p, 0, position, false);
      m != nullptr && m->ml_Name != nullptr && m->ml_Name[0] != '\0') {
    name = m->ml_Name;
  } else {
    name = std::to_string(NextFreeMarkerNumber(source));
  }
  const int64_t at = std::clamp<int64_t>(ToSource(object, position), 0, source->pi_Length);
  MarkerListEntry* marker = NewCursorEntry(source, at, name.c_str(), 0);
  if (marker != nullptr) NotifyMarkersChanged(source, marker, 1);
  return marker;
}

// With `apply` 0 nothing is changed and the answer only tells whether there is an object to mark,
// which is what the menu rule asks. Otherwise it is 1 when at least one marker could be set.
int MarkObjectsUnderCursor(ProjektInfo* p, int apply) {
  if (!IsPlainVirtual(p)) return 0;
  const int64_t position = CursorOrPlayPosition(p);
  std::vector<PlayListEntry*> under, selected;
  ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
    if (o->ple_PI == nullptr || position < o->ple_StartZeit || position >= o->ple_EndZeit) return;
    under.push_back(o);
    if (Selected(o)) selected.push_back(o);
  });
  // One object alone under the cursor is marked without being selected.
  if (selected.empty() && under.size() == 1) selected = under;
  if (selected.empty()) return 0;
  if (apply == 0) return 1;
  int marked = 0;
  // The same arrangement position is converted for each object separately, so objects with
  // different offsets get their markers at different source places.
  for (PlayListEntry* o : selected) marked += SetMarkerInObject(p, o, position) != nullptr ? 1 : 0;
  return marked > 0 ? 1 : 0;
}

// Switches the loop of `object`, or of the first selected object when it is null, and of all
// selected ones along with it. The state of that one object decides the direction for all: if it
// loops, loops are ended, otherwise they are set.
int ToggleObjectLoop(ProjektInfo* p, PlayListEntry* object) {
  if (!IsPlainVirtual(p)) return 0;
  if (object == nullptr) object = FirstSelected(p);
  if (object == nullptr) return 0;
  const bool looping = (object->ple_Flags & kObjectLoop) != 0;
  const int64_t left = std::min(p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right);
  const int64_t right = std::max(p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right);
  const bool ranged = left != right;
  // Messages are given for the deciding object only, and before the edit step is begun. Other
  // selected objects that the range does not fit are left out silently further down.
  if (!looping && ranged) {
    if (left < object->ple_StartZeit || right > object->ple_EndZeit) {
      ShowMessageText(ResString(21382, "The highlighted Field must lie within the object limits!").c_str(), 0x30);
      return 0;
    }
    // The range may fit the object and still run past the end of its source, so the converted end
    // is checked as well.
    if (ToSource(object, right) > SourceLength(object)) {
      ShowMessageText(ResString(21383, "The highlighted Field must lie within the physical size of the project!").c_str(),
                      0x30);
      return 0;
    }
  }
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  bool changed = false;
  ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
    // The deciding object takes part even when it is not selected.
    if (!Selected(o) && o != object) return;
    if (looping) {
      if ((o->ple_Flags & kObjectLoop) == 0) return;
      EndLoop(o);
      changed = true;
      return;
    }
    if (!ranged) {
      // Without a marked range the loop covers the whole part of the source the object plays.
      LoopOver(o, o->ple_SourceOffset, o->ple_SourceEnd);
      changed = true;
    } else if (left >= o->ple_StartZeit && right <= o->ple_EndZeit && ToSource(o, right) <= SourceLength(o)) {
      // One range gives each object its own loop, since offset, start and speed differ.
      LoopOver(o, ToSource(o, left), ToSource(o, right));
      changed = true;
    }
  });
  if (!changed) return 0;
  ++p->pi_ChangeCount;
  RedrawArrangement(p);
  return step.Commit(kLoopStep) ? 1 : 0;
}

// Cuts at the arrangement's own markers, either at the CD track markers only or at those that are
// none of the CD kinds. With `object` null all objects of the arrangement are targets.
int SplitObjectsAtMarkers(ProjektInfo* p, bool trackMarkersOnly, PlayListEntry* object) {
  if (!IsPlainVirtual(p)) return 0;
  std::vector<SplitPoint> points;
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(p->pi_MarkerCount[0]));
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (trackMarkersOnly ? !IsCdTrackMarker(m) : (m->ml_TypeBits & (kCdMarkerKinds | 0x6000)) != 0) continue;
    const bool named = m->ml_Name != nullptr && m->ml_Name[0] != '\0';
    if (named) {
      names.emplace_back(m->ml_Name);
    } else if (trackMarkersOnly) {
      char text[32];
      std::snprintf(text, sizeof text, "Track %d", static_cast<int>(m->ml_Number));
      names.emplace_back(text);
    } else {
      // An unnamed marker still adds an entry, because names and points are matched by index
      // below.
      names.emplace_back();
    }
    points.push_back({m->ml_Position, nullptr});
  }
  // The pointers are taken only now that the list of names no longer grows, since growth could
  // move the texts. It must also come before the sort, which breaks the match of the indexes.
  for (size_t i = 0; i < points.size(); ++i) points[i].name = names[i].empty() ? nullptr : names[i].c_str();
  std::sort(points.begin(), points.end(), [](const SplitPoint& a, const SplitPoint& b) { return a.position < b.position; });
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  std::vector<std::pair<SampleInfo*, PlayListEntry*>> targets;
  ForEachObject(p, [&](SampleInfo* t, PlayListEntry* o) {
    if (object == nullptr || o == object) targets.emplace_back(t, o);
  });
  bool split = false, failed = false;
  for (auto [t, o] : targets) {
    split = SplitAtPoints(p, t, o, points, kShortestSplitPart, &failed) || split;
    if (failed) break;
  }
  return FinishSplit(step, p, split, failed);
}

namespace {

constexpr uint32_t kCmdEditDestructively = 33366, kCmdEditCopyDestructively = 33964;
constexpr uint32_t kPiCrossfadeEditing = 0x20000;
// A source project being recorded into.
constexpr uint32_t kPiRecordingTarget = 0x1000000;
constexpr uint32_t kSampleNotBounced = 0x8;
constexpr uint32_t kPiMayBeWritable = 0x8000000;

// The object the destructive editing takes: the selected one, on the
// current track first.
PlayListEntry* DestructiveEditObject(ProjektInfo* p, int32_t* track) {
  *track = -1;
  return FindSelectedTrackObject(p, track, 1);
}

// Asks for the missing file of the object and makes the file found its
// source.
int RelinkMissingSource(ProjektInfo* p, PlayListEntry* o) {
  // Answers 1 only when a file was chosen and loaded. Any earlier way out, such as an unknown
  // name, a declined question or a cancelled dialog, leaves the object as it was.
  const std::string name = GetObjectFileName(o);
  if (name.empty()) return 0;
  char text[1400];
  std::snprintf(text, sizeof text,
                ResString(21365, "The Audio-file \"%s\" of the project cannot be openend.\n\nDo you want to search in "
                                 "another Index or do you prefer to skip it?")
                    .c_str(),
                name.c_str());
  if (TwoReqText(text, 301, 21368, nullptr, 0) != 1) return 0;
  // Splits the name into the dialog's folder and file. "audio/take.wav" gives "audio/" and
  // "take.wav"; a bare file name leaves the folder empty.
  std::string folder = name, file = name;
  if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos) {
    folder = name.substr(0, slash + 1);
    file = name.substr(slash + 1);
  } else {
    folder.clear();
  }
  std::string path;
  if (ShowFileDialog(1061, folder, file, "", 0, 0x8, nullptr, &path) == 0 || path.empty()) return 0;
  ProjektInfo* loaded = LoadHDProjekt(path, nullptr, 32, true, nullptr, nullptr, "", false, 0, 0);
  if (loaded == nullptr) return 0;
  // Project and sample are replaced together, so the object never pairs the new project with a
  // sample of another one.
  o->ple_PI = loaded;
  o->ple_SI = ListFirstAs<SampleInfo>(&loaded->pi_Samples);
  LockSample(o->ple_SI);
  ++p->pi_ChangeCount;
  (void)RefreshProjectWindow(p, 0);
  return 1;
}

// Whether the copy-then-edit command can take the object's source.
bool CopyEditable(const ProjektInfo* p) {
  // A project in crossfade editing is refused, as is anything but a plain arrangement with a
  // selection.
  if ((p->pi_Flags & kPiCrossfadeEditing) != 0 || !IsPlainVirtual(p) || CountSelectedObjects(p, 0, 0) == 0) return false;
  int32_t track = -1;
  const PlayListEntry* o = FindSelectedTrackObject(p, &track, 1);
  if (o == nullptr || o->ple_PI == nullptr) return false;
  const ProjektInfo* source = o->ple_PI;
  const SampleInfo* first = ListFirstAs<SampleInfo>(&source->pi_Samples);
  // Sources marked as MP3 are not taken by this command.
  if (first != nullptr && (first->si_Flags & kSiMp3Source) != 0) return false;
  return (source->pi_Flags & 0x20) == 0 || (source->pi_StateFlags & kPiMayBeWritable) != 0;
}

constexpr uint32_t kCmdObjectToPlayPosition = 33687;

// The earliest selected object (and the ones selected with it) moves so
// that its sync point lies on the cursor, or on the play position while
// this arrangement plays; the view then centres on the object.
int MoveObjectToPlayPosition(ProjektInfo* p) {
  const bool playing = Playback().playing.load() != 0 && GetPlaybackProject() == p;
  const int64_t position = playing ? GetPlayPosition(p, 0) : p->pi_RangeInfo.ri_Left;
  PlayListEntry* o = FindEarliestSelectedObject(p);
  if (o == nullptr) return 0;
  // A negative sync point counts as 0. With position 50000, start 20000 and sync point 4000 the
  // step is 26000: the object then starts at 46000 and its sync point lies on 50000.
  const int64_t lead = std::max<int32_t>(0, o->ple_Hotspot);
  (void)MoveObjectsByStep(p, kCmdMoveSelectedBy, position - o->ple_StartZeit - lead);
  (void)CenterSectionOnPosition(p, o->ple_StartZeit);
  return 1;
}

}  // namespace

// Brings up the window in which the object's source is edited, with the object's part marked.
// Playback is stopped first, even if the object then turns out to have no source and its file has
// to be searched for.
int OpenObjectForDestructiveEditing(ProjektInfo* p, PlayListEntry* o, int /*track*/) {
  if (p == nullptr || o == nullptr) return 0;
  (void)StopPlayback(17);
  ProjektInfo* source = o->ple_PI;
  if (source == nullptr) return RelinkMissingSource(p, o);
  // A source that is being recorded into is not opened while the recording runs.
  if (IsRecordingRunning() && (source->pi_Flags & kPiRecordingTarget) != 0) return 0;
  // The source's range becomes the part the object plays (in the wave
  // view's arrangement when the source is shown as one).
  SetRangeFromObjectSource(source, o);
  ProjektInfo* shown = source;
  // An open wave view of the source is preferred. Otherwise the source's own window is shown, and
  // opened first if there is none.
  if (ProjektInfo* view = periphery::FindVipForWaveProjekt(source); view != nullptr && view->pi_Window != nullptr) {
    shown = view;
  } else if (source->pi_Window == nullptr) {
    OpenProjectWindow(source);
  }
  // Opening may have failed, and without a window there is nothing to show.
  if (shown->pi_Window == nullptr) return 0;
  ShowProjektWindow(shown, SW_SHOWNORMAL);
  (void)ActivateProjektWindow(shown, 1);
  return 1;
}

// Has to agree with RunObjectEditCommand; the step commands are recognised through their table,
// the others by id.
bool IsObjectEditCommand(uint32_t id) {
  return FindObjectStepCommand(id, nullptr, nullptr) || id == kCmdObjectToPlayPosition || id == kCmdMoveObjectsTo || id == kCmdEditMoveSteps || id == kCmdLoop || id == kCmdNextObject || id == kCmdPreviousObject || id == kCmdSplitAtMarkers ||
         id == kCmdSplitAtTrackMarkers || id == kCmdSplitAtSourceMarkers || id == kCmdMarkObjectsAtCursor ||
         id == kCmdEditDestructively || id == kCmdEditCopyDestructively;
}

bool ObjectEditCommandRule(ProjektInfo* p, uint32_t id, CCmdUI* ui) {
  if (FindObjectStepCommand(id, nullptr, nullptr) || id == kCmdMoveObjectsTo || id == kCmdEditMoveSteps) {
    return AreObjectsMovable(p);
  }
  switch (id) {
    case kCmdEditDestructively: return IsPlainVirtual(p) && CountSelectedObjects(p, 0, 0) > 0;
    case kCmdEditCopyDestructively: return CopyEditable(p);
    case kCmdLoop:
      if (ui != nullptr) {
        const PlayListEntry* o = IsPlainVirtual(p) ? FirstSelected(p) : nullptr;
        // Shows the state of the first selected object, the same one that decides in
        // ToggleObjectLoop, so the check mark tells what the command will do.
        ui->SetCheck(o != nullptr && (o->ple_Flags & kObjectLoop) != 0 ? 1 : 0);
      }
      return IsPlainVirtual(p);
    case kCmdNextObject: case kCmdPreviousObject: return IsPlainVirtual(p);
    // Splitting at the markers crossfades the cuts: it waits for the
    // automatic crossfade to be on.
    case kCmdSplitAtMarkers:
      return IsPlainVirtual(p) && CountSelectedObjects(p, 0, 0) > 0 && GetProjectSettings().autoCrossfade;
    case kCmdMarkObjectsAtCursor: return MarkObjectsUnderCursor(p, 0) != 0;
    // The remaining ids are always enabled here; running them without a fitting object gives 0.
    default: return true;
  }
}

int RunObjectEditCommand(ProjektInfo* p, uint32_t id) {
  uint32_t operation = 0;
  int variant = 0;
  // Step commands come first because they have their own condition; the table supplies the
  // operation and variant to move by.
  if (FindObjectStepCommand(id, &operation, &variant)) {
    return AreObjectsMovable(p) && MoveObjectsByStep(p, static_cast<int>(operation), variant) != 0 ? 1 : 0;
  }
  // Everything below relies on a plain arrangement, and this also turns away a null project.
  if (!IsPlainVirtual(p)) return 0;
  if (id == kCmdObjectToPlayPosition) return MoveObjectToPlayPosition(p);
  if (id == kCmdMoveObjectsTo) return MoveObjectsTo(p);
  if (id == kCmdEditMoveSteps) return EditMoveSteps(p);
  switch (id) {
    case kCmdEditDestructively: case kCmdEditCopyDestructively: {
      int32_t track = -1;
      PlayListEntry* o = DestructiveEditObject(p, &track);
      if (o == nullptr) return 0;
      if (id == kCmdEditCopyDestructively) {
        // The object gets a wave file of its own first, which is then edited.
        if (o->ple_SI != nullptr && (o->ple_SI->si_Flags & kSampleNotBounced) != 0) return 0;
        if (ApplyEffectDestructive(p, kFxCopyToOwnFile, 1, 0, 0, o) == 0) return 0;
        // Looked up again after the effect has run instead of relying on the old pointer; what is
        // opened next is the selected object with its new file.
        o = DestructiveEditObject(p, &track);
        if (o == nullptr) return 0;
      }
      return OpenObjectForDestructiveEditing(p, o, track);
    }
    case kCmdLoop: return ToggleObjectLoop(p, nullptr);
    case kCmdNextObject: return StepSelection(p, true);
    case kCmdPreviousObject: return StepSelection(p, false);
    case kCmdSplitAtMarkers: return SplitObjectsAtMarkers(p, false, nullptr);
    case kCmdSplitAtTrackMarkers: return SplitObjectsAtMarkers(p, true, nullptr);
    case kCmdSplitAtSourceMarkers: return SplitAtSourceMarkers(p);
    case kCmdMarkObjectsAtCursor:
      if (MarkObjectsUnderCursor(p, 1) == 0) return 0;
      // Redrawn once after all the markers have been set, and not at all when none was.
      RedrawArrangement(p);
      return 1;
    default: return 0;
  }
}

}  // namespace rx
