/*
 * Finds, sets, copies, selects and deletes the markers of a project and stores its named ranges.
 * Most lookups walk the first marker list, which is kept in position order; copying and deleting
 * look at the second list too. SetMarker settles a position, may ask for a name while a temporary
 * marker shows the place, then moves an existing entry or makes a new one. The delete commands
 * pass through EraseMarkersInStep, which saves the undo state before erasing, so they first make
 * sure that a marker will go.
 */
#include "shell/view/markers.h"

#include <algorithm>
#include <memory>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/marker_list.h"
#include "engine/project/projects.h"
#include "engine/services/project_engine.h"
#include "shell/services/project_view.h"
#include "engine/core/requesters.h"
#include "shell/view/project_window.h"
#include "shell/view/section.h"
#include "engine/services/cd_markers.h"
#include "engine/services/import_waveundo.h"
#include "engine/services/strings.h"
#include "engine/edit/edit_notify.h"
#include "engine/playback/play_project.h"
#include "engine/recording/punch_markers.h"
#include "engine/services/settings_flags.h"
#include "shell/view/caption_status.h"
#include "shell/editdialogs/input_dialogs.h"
#include "engine/recording/record_names.h"
#include <strings.h>

namespace rx {
namespace {

constexpr int kDefineFieldUndoText = 512;  // "Define Field"

// An entry without a name reads as "", so the string comparisons below never get a null pointer.
const char* NameOf(const MarkerListEntry* e) { return e->ml_Name != nullptr ? e->ml_Name : ""; }

}  // namespace

namespace {

// The markers of a list as they stand before a copy adds to it: a project
// copying its own markers to a later place must not copy the copies again.
std::vector<MarkerListEntry*> MarkersOf(ProjektInfo* project, int list) {
  // Holds pointers, not copies: they are good as long as no entry is deleted while the snapshot is
  // in use.
  std::vector<MarkerListEntry*> out;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[list]); m; m = ListNextAs(m)) {
    out.push_back(m);
  }
  return out;
}

}  // namespace

// Returns the first match in list order. Without prefixMode the whole name must agree; with it the
// text may be followed by anything but a digit, so "1" finds "1 Intro" but not "12". CD markers
// are held to the whole name even in prefix mode unless includeCd is set.
MarkerListEntry* FindMarkerByText(ProjektInfo* project, const char* text, bool prefixMode, bool includeCd) {
  if (project == nullptr || text == nullptr) return nullptr;
  const size_t n = std::strlen(text);
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    const char* name = NameOf(m);
    const bool cd = (m->ml_TypeBits & (kMarkerCdTrackStart | kMarkerCdSubIndex | kMarkerCdPause)) != 0;
    if (!prefixMode || (cd && !includeCd)) {
      if (std::strcmp(name, text) == 0) return m;
      continue;
    }
    // When the first n characters agree, name[n] is at worst the terminator, so the read stays
    // inside the string. The cast keeps isdigit defined for characters above 127.
    if (std::strncmp(name, text, n) == 0 && !std::isdigit(static_cast<unsigned char>(name[n]))) return m;
  }
  return nullptr;
}

MarkerListEntry* FindNumberedMarker(ProjektInfo* project, int n, int mode) {
  if (project == nullptr) return nullptr;
  // Mode 2 ignores names and takes the nth CD track start in list order, counted from 1; an n of 0
  // or less finds nothing.
  if (mode == 2) {
    int k = 0;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
      if ((m->ml_TypeBits & kMarkerCdTrackStart) != 0 && ++k == n) return m;
    }
    return nullptr;
  }
  const std::string text = std::to_string(n);
  // The exact name goes first, so with "3 Solo" standing ahead of "3", n = 3 still finds "3".
  if (MarkerListEntry* m = FindMarkerByText(project, text.c_str(), false, mode != 0)) return m;
  // The mode makes its difference here: any mode but 0 lets CD markers match by prefix, whereas
  // the exact search above treats them like the others.
  return FindMarkerByText(project, text.c_str(), true, mode != 0);
}

// Gives the lowest number not in use, gaps included: with "1", "2 Verse" and "4" the answer is 3.
// A CD marker blocks a number only when its whole name is that number.
int NextFreeMarkerNumber(ProjektInfo* project) {
  int k = 1;
  while (FindMarkerByText(project, std::to_string(k).c_str(), true, false) != nullptr) ++k;
  return k;
}

int64_t OriginalTimeOffset(int64_t position, int32_t rate, int* outClamped) {
  if (outClamped != nullptr) *outClamped = 0;
  if (position < 0) return 0;
  const TimeDisplayOrigin& origin = GetTimeDisplayOrigin();
  // With a known rate the origin is converted from milliseconds, 2000 ms at 48000 Hz being 96000
  // samples; without one its sample count is used as it stands.
  const int64_t shift = rate > 0 ? static_cast<int64_t>(static_cast<double>(origin.milliseconds) * rate / 1000.0)
                                 : origin.samples;
  const int64_t result = position - shift;
  if (result >= 0) return result;
  // Reports that a result was held at 0: position 50000 against a shift of 96000 sets it to 1. A
  // position of exactly 0 is not reported.
  if (outClamped != nullptr) *outClamped = position > 0 ? 1 : 0;
  return 0;
}

namespace {

bool IsOriginalTimeRange(const MarkerListEntry* e) { return (e->ml_Flags & kRangeFlagOriginalTime) != 0; }

// position x num / den, exact when the rates agree.
int64_t ScaledBy(int64_t position, int32_t num, int32_t den) {
  // A rate of 0 stands for unknown and leaves the position unscaled.
  if (num <= 0 || den <= 0 || num == den) return position;
  return static_cast<int64_t>(static_cast<double>(position) * num / den);
}

}  // namespace

// Converts a position in a wave project into original time, in samples of the other project's rate
// when one is given. Answers -1 for anything but a wave project, or when the range chosen holds no
// original time.
int64_t GetOriginalTimePosition(ProjektInfo* waveProject, ProjektInfo* otherProject, int64_t position,
                                MarkerListEntry** outEntry, int* outClamped) {
  if (outEntry != nullptr) *outEntry = nullptr;
  if (outClamped != nullptr) *outClamped = 0;
  if (waveProject == nullptr || waveProject->pi_Kind != kProjektWave) return -1;
  const int32_t num = otherProject != nullptr ? otherProject->pi_Rate : 0;
  const int32_t den = waveProject->pi_Rate;
  MarkerListEntry* first = nullptr;
  MarkerListEntry* last = nullptr;
  MarkerListEntry* used = nullptr;
  for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&waveProject->pi_Ranges); e; e = ListNextAs(e)) {
    if (!IsOriginalTimeRange(e)) continue;
    if (first == nullptr) first = e;
    last = e;
    // The end of a range is exclusive. A position ahead of the first original-time range is
    // measured from that one; any other position outside them falls to the last in the list.
    const bool inside = position >= e->ml_Position && position < e->ml_End;
    if (inside || (e == first && position < e->ml_Position)) {
      used = e;
      break;
    }
  }
  if (used == nullptr) used = last;
  if (used == nullptr || used->ml_OriginalTime < 0) return -1;
  if (outEntry != nullptr) *outEntry = used;
  // Distance into the range plus the range's own original time, both scaled. With rates 44100 and
  // 88200, a range at 1000 with original time 44100, and a display origin of 0, position 1500
  // gives 1000 + 88200 = 89200.
  return ScaledBy(position - used->ml_Position, num, den) +
         OriginalTimeOffset(ScaledBy(used->ml_OriginalTime, num, den), waveProject->pi_Rate, outClamped);
}

// n counts from 0. The walk goes on after the nth range is found, so outCount receives the full
// number even when n is too large.
int64_t GetOriginalTimeRange(ProjektInfo* project, int n, int* outCount, MarkerListEntry** outEntry) {
  if (outCount != nullptr) *outCount = 0;
  if (outEntry != nullptr) *outEntry = nullptr;
  if (project == nullptr) return -1;
  int count = 0;
  MarkerListEntry* nth = nullptr;
  for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&project->pi_Ranges); e; e = ListNextAs(e)) {
    if (!IsOriginalTimeRange(e)) continue;
    if (count == n) nth = e;
    ++count;
  }
  if (outCount != nullptr) *outCount = count;
  if (outEntry != nullptr) *outEntry = nth;
  // outEntry is already set here, so a caller can receive the range although the answer is -1 for
  // want of an original time.
  if (nth == nullptr || nth->ml_OriginalTime < 0) return -1;
  return OriginalTimeOffset(nth->ml_OriginalTime, project->pi_Rate, nullptr);
}

MarkerListEntry* StoreRange(ProjektInfo* project, int n) {
  if (project == nullptr) return nullptr;
  const RangeInfo& range = project->pi_RangeInfo;
  // Equal borders are a cursor, which has no span to store.
  if (range.ri_Left == range.ri_Right) {
    ShowNeedsRangeMessage();
    return nullptr;
  }
  std::string name = "F" + std::to_string(n);
  // 11..19 are the user's own names ("Other..."), asked for each time.
  if (n >= 11 && n <= 19) {
    CRangeName ask;
    // Asking comes before the history is touched, so a cancel or an empty name changes nothing.
    if (ask.DoModal() != IDOK || ask.name.empty()) return nullptr;
    name = ask.name;
  }
  // In a fresh history the step needs the state before the store, or its
  // Undo has nothing to go back to.
  if (!HoldStateBefore(project)) return nullptr;
  // A name already in use is redefined in place instead of getting a second entry.
  if (MarkerListEntry* e = FindRangeByName(project, name.c_str())) {
    e->ml_Position = range.ri_Left;
    e->ml_End = range.ri_Right;
    e->ml_StartChannel = range.ri_Top;
    e->ml_EndChannel = range.ri_Bottom;
    project->pi_CurrentRangeEntry = e;
    CreateUndoProjekt(project, kDefineFieldUndoText, 0, 0, 0);
    return e;
  }
  MarkerRequest r;
  r.start = range.ri_Left;
  r.end = range.ri_Right;
  r.boundA = range.ri_Bottom;
  r.boundB = range.ri_Top;
  r.name = name.c_str();
  MarkerListEntry* made = NewRangeEntry(project, r);
  // No undo step is made when the entry could not be created.
  if (made != nullptr) CreateUndoProjekt(project, kDefineFieldUndoText, 0, 0, 0);
  return made;
}

// One state for the whole program, created at the first call: the default name, suffix and
// counters carry over from one dialog to the next, also between projects.
MarkerDialogState& GetMarkerDialogState() {
  static MarkerDialogState state;
  return state;
}

namespace {

// What the name dialogs of SetMarker hand back: the name, where the marker
// goes and the record-position choice (-1 when it was not offered).
struct NamedMarkerChoice {
  std::string name;  // CMarkerNumberName: the suffix
  int number = 0;
  int check = -1;
  // Samples to take off the chosen place, summed up by the shift button.
  int64_t shift = 0;
};

// The default of a named marker: the stored name with its first number
// raised by one, or "Marker".
std::string NextDefaultMarkerName() {
  std::string name = GetMarkerDialogState().defaultName;
  if (name.empty()) return LoadResString(kDefaultMarkerNameText, "Marker");
  (void)NumberInName(name, kMarkerDialogNameLength + 1, -2, -1, 0);
  return name;
}

std::string NumberedName(int number, const std::string& suffix) {
  return std::to_string(number) + suffix;
}

// Sets the temporary marker that shows where the new one goes while the
// dialog is open, runs the dialog and takes the marker away again. False
// when the user cancelled.
template <class Dialog, class Make>
bool AskWithTemporaryMarker(ProjektInfo* project, int64_t position, const std::string& shown, Make make,
                            NamedMarkerChoice& out) {
  MarkerRequest r;
  r.start = r.end = position;
  r.mode = kMarkerRequestNew;
  r.name = shown.c_str();
  MarkerListEntry* temporary = NewCursorEntry(project, r, 0);
  // Drawn before the modal dialog starts, so the temporary marker is visible while the user
  // decides.
  RefreshProjectWindow(project, 1);
  bool ok = false;
  {
    // The inner block ends the dialog's life before the temporary marker is deleted, since the
    // dialog holds a pointer to it.
    std::unique_ptr<Dialog> dialog = make(temporary);
    ok = dialog->DoModal() == IDOK;
    if (ok) {
      out.name = dialog->name;
      out.check = dialog->check;
      out.shift = dialog->shiftTotal;
      // Decided at compile time: a dialog type without a number member skips this, and out.number
      // stays 0.
      if constexpr (requires { dialog->number; }) out.number = dialog->number;
    }
  }
  DeleteMarker(project, temporary, 0);
  // After OK the redraw is left to SetMarker, which draws once the final marker stands; after a
  // cancel nothing else would remove the temporary one from view.
  if (!ok) RefreshProjectWindow(project, 1);
  return ok;
}

}  // namespace

// n selects the naming: -2 asks for a name, -3 for a number and suffix, -1 takes the next free
// number, 0 means no name and a positive n is itself the name. A negative position means that none
// is given. Returns null when the user cancels or no entry can be made.
MarkerListEntry* SetMarker(ProjektInfo* project, int n, bool atPlayPosition, bool atRecordPosition, int64_t position,
                           bool takeUndo) {
  if (project == nullptr) return nullptr;
  // The play position counts only when this very project is the one playing; otherwise the left
  // border of the range is used.
  const bool playing = atPlayPosition && IsPlaybackRunning() && GetPlayingProjekt() == project;
  const bool given = position >= 0;
  if (!given) position = playing ? GetPlayPosition(project, 0) : project->pi_RangeInfo.ri_Left;
  position = std::max<int64_t>(position, 0);
  // While recording the record position is the other place a marker can go.
  const bool recording = IsRecordingRunning() && (GetSettingsFlags(1) & 0x4) == 0;
  const int64_t recorded = recording ? GetRecordPositionOfProjekt(project) : -1;
  const bool flagged = SettingsFlag(5, kFlags5MarkersAtRecordPosition);
  // Remembers the place found without the record position, for a user who clears the tick in the
  // dialog.
  const int64_t original = position;
  // A position given by the caller is kept here; later only a tick in the dialog can still
  // exchange it for the record position.
  if (!given && recorded >= 0 && (atRecordPosition || flagged)) position = recorded;
  MarkerRequest r;
  r.start = r.end = position;
  r.mode = kMarkerRequestNew;
  std::string name;
  MarkerListEntry* marker = nullptr;
  if (n == -2 || n == -3) {
    MarkerDialogState& state = GetMarkerDialogState();
    const int check = recording ? (atRecordPosition || flagged ? 1 : 0) : -1;
    NamedMarkerChoice choice;
    bool ok = false;
    if (n == -2) {
      const std::string shown = NextDefaultMarkerName();
      ok = AskWithTemporaryMarker<CCursorName>(
          project, position, shown,
          [&](MarkerListEntry* m) {
            auto d = std::make_unique<CCursorName>(shown.c_str(), 0);
            d->check = check;
            d->marker = m;
            d->project = project;
            return d;
          },
          choice);
      if (ok) state.defaultName = choice.name.substr(0, kMarkerDialogNameLength);
    } else {
      // Recording has a counter of its own. The reference makes the clamp, the offered number and
      // the update below act on the same one.
      int& counter = recording ? state.recordNumber : state.nextNumber;
      // Needed because the update below adds one: after an accepted 100000 the counter stands at
      // 100001 and is brought back here.
      counter = std::clamp(counter, kMarkerNumberMinimum, kMarkerNumberMaximum);
      const std::string shown = NumberedName(counter, state.suffix);
      ok = AskWithTemporaryMarker<CMarkerNumberName>(
          project, position, shown,
          [&](MarkerListEntry* m) {
            auto d = std::make_unique<CMarkerNumberName>(0);
            d->number = counter;
            d->name = state.suffix;
            d->check = check;
            d->marker = m;
            d->project = project;
            return d;
          },
          choice);
      if (ok) {
        state.suffix = choice.name.substr(0, kMarkerDialogNameLength);
        counter = choice.number + 1;
        // The dialog returned just the suffix, so the full name is put together here. With 7 and
        // "a" entered, the marker becomes "7a" and the next dialog offers "8a".
        choice.name = NumberedName(choice.number, state.suffix);
      }
    }
    if (!ok) return nullptr;
    // The choice, when offered, decides between the two places; without
    // it the place found above stays.
    int64_t at = position;
    if (choice.check == 1 && recorded >= 0) at = recorded;
    // A cleared tick goes back to the place found first, even when the setting had already moved
    // the position to the recording.
    if (choice.check == 0) at = original;
    // The choice becomes the lasting setting only if the caller did not itself ask for the record
    // position; otherwise a tick preset by the command would be stored as a preference.
    if (choice.check != -1 && !atRecordPosition) {
      SetSettingsFlagBits(5, kFlags5MarkersAtRecordPosition, choice.check == 1);
    }
    // Takes off the shifts made in the dialog: from 100000, two steps at 44100 Hz lead to 11800.
    position = std::max<int64_t>(at - choice.shift, 0);
    r.start = r.end = position;
    name = choice.name;
  } else if (n == -1) {
    name = std::to_string(NextFreeMarkerNumber(project));
  } else if (n >= 0) {
    name = n == 0 ? "" : std::to_string(n);
    // A marker of exactly this name is moved, not doubled. For n = 0 that is the first nameless
    // one.
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
      if (std::strcmp(NameOf(m), name.c_str()) != 0) continue;
      // Unlinked before the position changes, so that the sorted insert finds its new place in an
      // ordered list.
      ListRemove(&m->node, &project->pi_MarkerCount[0], kListIndexLists);
      m->ml_Position = m->ml_End = position;
      InsertMarkerSorted(project, m, 0);
      project->pi_CurrentMarker = m;
      marker = m;
      // The entry has been linked in elsewhere, so walking on from it would continue from its new
      // place.
      break;
    }
  }
  if (marker == nullptr) {
    r.name = name.c_str();
    marker = NewCursorEntry(project, r, 0);
    if (marker == nullptr) return nullptr;
    NotifyMarkersChanged(project, marker, 1);
  }
  const char* named = NameOf(marker);
  // Case is ignored and the start of the name is enough, so "bar 5" gets the bar bit and "Quarter"
  // the other. The bits are added here and not removed.
  if (strncasecmp(named, "Bar", 3) == 0) marker->ml_TypeBits |= kMarkerBar;
  if (strncasecmp(named, "Quar", 4) == 0) marker->ml_TypeBits |= kMarkerQuarter;
  // Counts as a change for arrangements proper; wave projects and wave views are left out.
  if (project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView) == 0) ++project->pi_ChangeCount;
  if (!playing) (void)UpdateRangeStatus(project, 1, 0, 0);
  (void)RefreshProjectWindow(project, 1);
  // Taken after the marker stands, so the step holds the finished state. A caller passing false
  // gets no step from here.
  if (takeUndo) (void)CreateUndoProjekt(project, kDefineMarkerUndoText, 0, 0, 0);
  UpdateProjectCaption(project);
  return marker;
}


uint32_t CopyAllMarkers(ProjektInfo* source, ProjektInfo* target, int64_t start, int64_t end, int64_t offset,
                        uint32_t flags) {
  return CopyMarkers(source, target, start, end + 1, offset, flags | 0x9000, 0.0);
}

// `start` and `end` are measured after scaling, with `end` exclusive, and the copies are placed
// relative to `start`. With ratio 2.0 and a span of 1000 to 5000, a marker at 1500 scales to 3000
// and is stored at 2000, while one at 2500 scales to 5000 and is left out.
void CopyMarkersScaled(ProjektInfo* source, ProjektInfo* target, int64_t start, int64_t end, double ratio) {
  if (source == nullptr || target == nullptr) return;
  MarkerRequest r;
  r.mode = kMarkerRequestFind;
  for (int list = 0; list < 2; ++list) {
    for (MarkerListEntry* m : MarkersOf(source, list)) {
      // A double ratio and 64-bit positions: a long project's markers land exactly.
      const int64_t at = std::llround(static_cast<double>(m->ml_Position) * ratio);
      if (at < start || at >= end) continue;
      r.start = r.end = at - start;
      r.name = NameOf(m);
      if (MarkerListEntry* c = NewCursorEntry(target, r, list)) CopyMarkerAttributes(c, m, 0);
    }
  }
}

MarkerListEntry* FindMarkerByName(ProjektInfo* project, const char* name) {
  if (project == nullptr || name == nullptr) return nullptr;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (std::strcmp(NameOf(m), name) == 0) return m;
  }
  return nullptr;
}

// Compares addresses without reading through `marker`, so a remembered pointer can be tested even
// after its entry is gone.
MarkerListEntry* FindMarkerInList(ProjektInfo* project, const MarkerListEntry* marker) {
  if (project == nullptr || marker == nullptr) return nullptr;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (m == marker) return m;
  }
  return nullptr;
}

// Null gives 0, which is also a valid position; a caller that must tell them apart has to test the
// pointer.
int64_t GetEntryPosition(const MarkerListEntry* entry) { return entry != nullptr ? entry->ml_Position : 0; }

// A negative direction looks for the nearest marker before the position, a positive one for the
// nearest after it, 0 for one exactly there. The first hit is the nearest because the list is in
// position order. An otherKind of -1 means that a single kind is wanted.
MarkerListEntry* FindMarkerNear(ProjektInfo* project, int64_t position, int direction, int kind, int otherKind) {
  if (project == nullptr) return nullptr;
  const auto fits = [&](const MarkerListEntry* m) {
    return m->ml_Kind == kind || (otherKind != -1 && m->ml_Kind == otherKind);
  };
  if (direction < 0) {
    for (MarkerListEntry* m = ListLastAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListPrevAs(m)) {
      if (m->ml_Position < position && fits(m)) return m;
    }
    return nullptr;
  }
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (direction > 0 ? m->ml_Position > position : m->ml_Position == position) {
      if (fits(m)) return m;
    }
  }
  return nullptr;
}

namespace {
// The entry's span (a marker: its position) with its bound words becomes
// the range; playback follows.
void SelectEntry(ProjektInfo* project, const MarkerListEntry* e) {
  // Starts from the present range, so fields not set below keep their values.
  RangeInfo r = project->pi_RangeInfo;
  r.ri_Left = e->ml_Position;
  r.ri_Right = std::max(e->ml_End, e->ml_Position);
  r.ri_StartChannel = e->ml_StartChannel;
  r.ri_EndChannel = e->ml_EndChannel;
  // Both words at -1 mean that the entry has no channel bounds, so the range spans the project:
  // with pi_Mode 2, channels 0 to 1.
  if (r.ri_StartChannel == -1 && r.ri_EndChannel == -1) {
    r.ri_StartChannel = 0;
    r.ri_EndChannel = project->pi_Mode - 1;
  }
  ApplyRangeSelection(project, r, 0);
  RestartPlaybackAtCursor(project, 0);
}
}  // namespace

bool GoToStoredRange(ProjektInfo* project, int n) {
  char name[16];
  // Builds the same name as StoreRange, "F3" for 3. A range stored under a name the user typed is
  // therefore not found by its number.
  std::snprintf(name, sizeof name, "F%d", n);
  MarkerListEntry* e = FindRangeByName(project, name);
  if (e == nullptr) return false;
  SelectEntry(project, e);
  RefreshProjectWindow(project, 1);
  return true;
}

MarkerListEntry* GoToMarker(ProjektInfo* project, int n, int mode) {
  // A null project is covered here too, since the search answers null for it.
  MarkerListEntry* m = FindNumberedMarker(project, n, mode);
  if (m == nullptr) return nullptr;
  SelectEntry(project, m);
  // Only a marker outside the section moves it.
  if (ViewMapping* active = GetActiveMapping(project)) {
    (void)CenterSectionOnPosition(project, active, m->ml_Position, true, true);
  }
  RefreshProjectWindow(project, 1);
  return m;
}

// Both markers are tried even when the first fails, so a false answer can still leave one of them
// set.
bool SetRangeBorderMarkers(ProjektInfo* project) {
  if (project == nullptr) return false;
  const RangeInfo& range = project->pi_RangeInfo;
  if (range.ri_Left == range.ri_Right) {
    ShowNeedsRangeMessage();
    return false;
  }
  MarkerRequest r;
  r.mode = kMarkerRequestFind;
  r.start = r.end = range.ri_Left;
  r.name = "S";
  const bool left = NewCursorEntry(project, r, 0) != nullptr;
  r.start = r.end = range.ri_Right;
  r.name = "E";
  const bool right = NewCursorEntry(project, r, 0) != nullptr;
  RefreshProjectWindow(project, 1);
  return left && right;
}

constexpr int kEraseMarkerStepText = 573;  // "Erase Marker"

bool ConfirmDeleteAllMarkers() {
  if (SettingsFlag(3, kFlags3NoDeleteAllQuestion)) return true;
  CTwoReq ask(ResString(kDeleteAllQuestionId, "Would you delete all markers ?"), ResString(501, "Erase"),
              ResString(21368, "Cancel"), 1);
  const int answer = ask.DoModal();
  // Read after the dialog has closed and stored whichever button was used, Cancel included.
  if (ask.ShowAgain() == 0) SetSettingsFlagBits(3, kFlags3NoDeleteAllQuestion, true);
  return answer == IDOK;
}

namespace {

// Counts both lists and accepts null, which spares the delete functions a check of their own.
bool HasMarkers(const ProjektInfo* project) {
  return project != nullptr && project->pi_MarkerCount[0] + project->pi_MarkerCount[1] > 0;
}

// Runs `erase` inside the undo step "Erase Marker" and shows the result.
// The caller has made sure that a marker goes: a step begun for nothing
// would end the steps Redo could bring back.
template <typename Erase>
int EraseMarkersInStep(ProjektInfo* project, Erase erase) {
  // Both branches save the state before `erase` runs; saved afterwards, the step would hold the
  // list with the markers already gone. Returns 0, with nothing erased, when an arrangement's step
  // cannot begin.
  if (project->pi_Kind == kProjektVirtual) {
    // The step holds the markers as they were, also when no snapshot was
    // taken since they were set.
    ArrangementEditStep step;
    if (!step.BeginWithMarkers(project)) return 0;
    erase();
    (void)step.Commit(ArrStepText{kEraseMarkerStepText, "Erase Marker"});
  } else {
    // A wave project's history holds range steps, which keep every marker
    // of the project as it was: an empty range keeps the markers alone. The
    // arrangement's snapshot would never be reached by a wave project's Undo.
    const int64_t at = project->pi_RangeInfo.ri_Left;
    (void)CreateUndoProjektForRange(project, at, at, at, at, kUndoStepEffect, 0, 0);
    erase();
  }
  NotifyMarkersChanged(project, nullptr, 2);
  (void)RefreshProjectWindow(project, 1);
  UpdateProjectCaption(project);
  return 1;
}

// The list (0 or 1) that holds `entry`, -1 when neither does: the current
// marker is a remembered pointer that outlives a marker deleted elsewhere.
int ListOfMarker(ProjektInfo* project, const MarkerListEntry* entry) {
  // As in FindMarkerInList, addresses are compared and `entry` is not read through, because it may
  // point to a deleted marker.
  if (entry == nullptr) return -1;
  for (int list = 0; list < 2; ++list) {
    for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[list]); m; m = ListNextAs(m)) {
      if (m == entry) return list;
    }
  }
  return -1;
}

// The project whose current marker the next delete should take, in place of the one at the cursor.
// There is one request for the whole program, so a new one replaces the last; the pointer is
// compared and not followed.
const ProjektInfo* g_markerDeleteRequest = nullptr;

}  // namespace

int DeleteAllMarkers(ProjektInfo* project) {
  // Tested before the question, so a project without markers neither asks nor begins a step.
  if (!HasMarkers(project)) return 0;
  if (!ConfirmDeleteAllMarkers()) return 0;
  return EraseMarkersInStep(project, [project] {
    // An arrangement's markers may stand behind its last object.
    const int64_t end = std::max(project->pi_Length, GetProjectLength(project));
    (void)DeleteMarkersInRange(project, 0, end, nullptr, 0xFFFFFFFFu, false, 0, 0, 0);
  });
}

void SetMarkerDeleteRequest(const ProjektInfo* project) { g_markerDeleteRequest = project; }
void ClearMarkerDeleteRequest() { g_markerDeleteRequest = nullptr; }
bool IsMarkerDeleteRequested(const ProjektInfo* project) {
  // Without the null test a null project would match the cleared request.
  return project != nullptr && g_markerDeleteRequest == project;
}

// Picks the requested current marker if it is still in a list, else the first marker standing
// exactly at the cursor, with list 0 searched before list 1. outList is written only when a marker
// is found.
MarkerListEntry* MarkerToDelete(ProjektInfo* project, int* outList) {
  if (!HasMarkers(project)) return nullptr;
  MarkerListEntry* picked = IsMarkerDeleteRequested(project) ? project->pi_CurrentMarker : nullptr;
  int list = ListOfMarker(project, picked);
  // Reached without a request, and also when the remembered marker has been deleted in the
  // meantime.
  if (list < 0) {
    picked = nullptr;
    const RangeInfo& r = project->pi_RangeInfo;
    // Only a cursor stands at one position; a marked range is no cursor.
    for (int l = 0; l < 2 && picked == nullptr && r.ri_Left == r.ri_Right; ++l) {
      for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[l]); m; m = ListNextAs(m)) {
        if (m->ml_Position != r.ri_Left) continue;
        picked = m;
        list = l;
        break;
      }
    }
  }
  if (picked != nullptr && outList != nullptr) *outList = list;
  return picked;
}

int DeleteMarkerWithStep(ProjektInfo* project, MarkerListEntry* marker, int list) {
  // A marker that is gone or stands in the other list is refused before a step begins.
  if (project == nullptr || marker == nullptr || ListOfMarker(project, marker) != list) return 0;
  return EraseMarkersInStep(project, [&] {
    DeleteMarker(project, marker, list);
    // Sorting and numbering belong inside the step, as the removal of a CD track start can change
    // the numbers of those behind it.
    SortMarkersAndNumberCdTracks(project);
  });
}

int DeleteCurrentMarker(ProjektInfo* project) {
  int list = -1;
  MarkerListEntry* m = MarkerToDelete(project, &list);
  if (m == nullptr) return 0;
  const int done = DeleteMarkerWithStep(project, m, list);
  // The request serves one deletion; left standing, it would make the next one take the current
  // marker again instead of the one at the cursor.
  ClearMarkerDeleteRequest();
  return done;
}

// Says that a range is marked and the project has markers, not that one lies inside;
// DeleteMarkersInsideRange checks that itself.
bool CanDeleteMarkersInRange(const ProjektInfo* project) {
  return HasMarkers(project) && project->pi_RangeInfo.ri_Left != project->pi_RangeInfo.ri_Right;
}

int DeleteMarkersInsideRange(ProjektInfo* project) {
  if (!CanDeleteMarkersInRange(project)) return 0;
  // Puts the borders in order, so the test below also works when left is greater than right.
  const int64_t left = std::min(project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right);
  const int64_t right = std::max(project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right);
  // Asked before the step begins: a step begun and dropped would take the
  // steps Redo could bring back with it.
  bool inside = false;
  for (int list = 0; list < 2 && !inside; ++list) {
    for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[list]); m && !inside;
         m = ListNextAs(m)) {
      // Both borders count as inside: a range of 100 to 200 takes markers at 100 and at 200.
      inside = m->ml_Position >= left && m->ml_Position <= right;
    }
  }
  if (!inside) return 0;
  return EraseMarkersInStep(project, [&] {
    (void)DeleteMarkersInRange(project, left, right, nullptr, 0xFFFFFFFFu, false, 0, 0, 0);
  });
}

namespace {
// A finished marker copy redraws the target's rulers where it has a window.
const bool kMarkerRulerRedrawInstalled = [] {
  SetMarkerRulerRedraw([](ProjektInfo* project) { RedrawRulers(project, 1, nullptr); });
  return true;
}();
}  // namespace

}  // namespace rx
