/*
 * Searches a project for pauses and sets markers there, with a trial run that can be taken back.
 * MarkersAtSilenceDialog checks the selection, renders a single-file project into a temporary
 * wave, has the state before held and runs the dialog; the Test button and the final OK both go
 * through RunMarkersOnSilence. That function first removes the previous trial, then scans the
 * copy, the selected objects' sources or the wave itself, and notes the new markers by address in
 * the dialog. TakeBackTest works from these addresses or from the trial's undo step. The copy must
 * stay open until the last scan is done.
 */
#include "shell/editdialogs/silence_markers_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/marker_list.h"
#include "engine/edit/normalise.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/transport.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/diskcache/overview_thread.h"
#include "engine/import/loader.h"
#include "engine/project/overview.h"
#include "engine/edit/arr_undo.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/periph_mixdown.h"
#include "engine/services/project_engine.h"
#include "engine/storage/samplefile.h"
#include "io/cd/cd_layout.h"
#include "engine/project/project_io.h"
#include "engine/storage/projectpaths.h"
#include "platform/base/files.h"
#include "engine/project/undo.h"
#include "engine/services/cd_markers.h"
#include "engine/services/strings.h"
#include "guikit/controls/inverted_scroll.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/services/project_view.h"
#include "engine/core/requesters.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"
#include "shell/view/markers.h"

namespace rx {
namespace {

constexpr int kPrefix = 288, kStartNumber = 287, kLeadTime = 289, kThreshold = 277, kThresholdBar = 276;
constexpr int kPause = 286, kPauseBar = 285, kSplit = 618, kTest = 189, kEraseAll = 3, kErasePrefix = 4;
constexpr int kCreateMarkerTextId = 574, kEraseMarkerTextId = 573, kNoObjectsTextId = 21250;
constexpr int kThresholdSteps = 60, kPauseMax = 2000;
constexpr uint32_t kPauseStartState = 0x80000;

void ScrollBar(dlgt::DialogTemplate& t, int id, short x, short y) {
  t.items.push_back({"ScrollBar", id, "", x, y, 10, 14, SBS_VERT | WS_VISIBLE | WS_TABSTOP});
}

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Set Cursor to Mute...", 250, 140);
  Static(t, 1288, "&Prefix:", 6, 8, 70);
  Edit(t, kPrefix, 80, 6, 70);
  Static(t, 1287, "&Start number:", 6, 26, 70);
  Edit(t, kStartNumber, 80, 24, 40);
  Static(t, 1289, "Add. &time (ms):", 6, 44, 70);
  Edit(t, kLeadTime, 80, 42, 40);
  Static(t, 1277, "Threshold (dB):", 6, 62, 70);
  Edit(t, kThreshold, 80, 60, 40);
  ScrollBar(t, kThresholdBar, 122, 60);
  Static(t, 1286, "Minimum pause (ms):", 6, 80, 70);
  Edit(t, kPause, 80, 78, 40);
  ScrollBar(t, kPauseBar, 122, 78);
  Check(t, kSplit, "Split VIP objects", 6, 98, 100);
  Push(t, kTest, "&Test", 190, 6, 54);
  Push(t, kEraseAll, "Erase all cursors", 140, 42, 104);
  Push(t, kErasePrefix, "Erase all cursors with prefix", 140, 60, 104);
  Push(t, IDOK, "OK", 80, 120, 50);
  Push(t, IDCANCEL, "&Break", 136, 120, 50);
  Push(t, 57670, "&Help", 192, 120, 50);
  Register(kSilenceMarkersDialog, std::move(t));
}

bool IsArrangement(const ProjektInfo* p) { return p->pi_Kind == kProjektVirtual; }

// Splits the object at every marker set by the scan that lies inside it
// (not the pause-start markers), left to right.
void SplitAtNewMarkers(ProjektInfo* arrangement, SampleInfo* track, PlayListEntry* object,
                       const std::set<const MarkerListEntry*>& before) {
  // The positions are gathered before the first split, so the marker list is not being walked
  // while SplitObjectAt changes the arrangement.
  std::vector<int64_t> cuts;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&arrangement->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (before.count(m) != 0 || (m->ml_State & kPauseStartState) != 0) continue;
    cuts.push_back(m->ml_Position);
  }
  // Ascending order is needed because the loop goes on with the right-hand part after each split.
  // With an object from 0 to 1000 and cuts at 300 and 700, the second cut falls into the part 300
  // to 1000; in the other order 300 would lie outside the remaining part and be skipped.
  std::sort(cuts.begin(), cuts.end());
  PlayListEntry* piece = object;
  for (int64_t at : cuts) {
    // A cut on either edge would leave an empty part, so both comparisons include equality. This
    // also drops the second of two markers at the same position. If a split fails, the piece stays
    // as it is and the next cut is tried on it.
    if (piece == nullptr || at <= piece->ple_StartZeit || at >= piece->ple_EndZeit) continue;
    if (PlayListEntry* right = SplitObjectAt(arrangement, track, piece, at, 0, 0)) piece = right;
  }
}

}  // namespace

SilenceMarkerChoices& GetSilenceMarkerChoices() {
  static SilenceMarkerChoices choices;
  return choices;
}

CCursorsOnSilence::CCursorsOnSilence(ProjektInfo* project, bool cdMarkers, CWnd* parent)
    : CBeautyDialog(kSilenceMarkersDialog, parent, BDF_PROGRAM_DEFAULT), project_(project) {
  const SilenceMarkerChoices& c = GetSilenceMarkerChoices();
  scan.thresholdDb = c.thresholdDb;
  scan.minimumPauseMs = c.minimumPauseMs;
  // Lead time, prefix and start number are not among the remembered choices, so they begin afresh
  // with each dialog.
  scan.leadTimeMs = 0;
  scan.cdMarkers = cdMarkers;
  splitObjects = c.splitObjects;
}

void CCursorsOnSilence::ShowThreshold() {
  char text[32];
  // The field shows whole decibels, and ReadFields later parses this very text: a typed -12.6 is
  // shown as -13, and -13 is what the next read takes.
  std::snprintf(text, sizeof text, "%.0f", scan.thresholdDb);
  ::SetDlgItemText(GetSafeHwnd(), kThreshold, text);
  // The bar counts from 0 at -60 dB up to 60 at 0 dB, so -40 dB stands at position 20. Null is
  // passed for a bar that has no window.
  SetScrollBarInverted(thresholdBar_.GetSafeHwnd() ? &thresholdBar_ : nullptr, kThresholdSteps,
                       static_cast<int>(scan.thresholdDb) + kThresholdSteps);
  // A wave project shows the threshold as lines over its wave.
  if (project_ != nullptr && project_->pi_Kind == kProjektWave && ShowLevelThreshold(project_, scan.thresholdDb)) {
    (void)RefreshProjectWindow(project_, 1);
  }
}

void CCursorsOnSilence::ShowMinimumPause() {
  ::SetDlgItemText(GetSafeHwnd(), kPause, std::to_string(scan.minimumPauseMs).c_str());
  SetScrollBarInverted(pauseBar_.GetSafeHwnd() ? &pauseBar_ : nullptr, kPauseMax, scan.minimumPauseMs);
}

BOOL CCursorsOnSilence::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  // Both bars are attached before ShowThreshold and ShowMinimumPause run, since those pass a bar
  // on only once it has a window; called earlier they would leave the bars without a position.
  thresholdBar_.SubclassDlgItem(kThresholdBar, this);
  pauseBar_.SubclassDlgItem(kPauseBar, this);
  ::SetDlgItemText(d, kPrefix, scan.prefix.c_str());
  ::SetDlgItemText(d, kStartNumber, std::to_string(scan.startNumber).c_str());
  ::SetDlgItemText(d, kLeadTime, std::to_string(scan.leadTimeMs).c_str());
  ::CheckDlgButton(d, kSplit, splitObjects ? BST_CHECKED : BST_UNCHECKED);
  if (!IsArrangement(project_)) ::EnableWindow(::GetDlgItem(d, kSplit), FALSE);
  ShowThreshold();
  ShowMinimumPause();
  return TRUE;
}

// Text that is not a number parses as 0, which gives a threshold of 0 dB, a pause of 1 ms and a
// start number of 0. A threshold typed without its minus sign, such as 20, is clamped to 0 as
// well. Start number and lead time are taken without a limit.
void CCursorsOnSilence::ReadFields() {
  HWND d = GetSafeHwnd();
  scan.prefix = ::GetDlgItemString(d, kPrefix);
  scan.startNumber = std::strtoll(::GetDlgItemString(d, kStartNumber).c_str(), nullptr, 10);
  scan.leadTimeMs = static_cast<int>(std::strtol(::GetDlgItemString(d, kLeadTime).c_str(), nullptr, 10));
  scan.thresholdDb = std::clamp(std::strtod(::GetDlgItemString(d, kThreshold).c_str(), nullptr), -60.0, 0.0);
  // A minimum pause of 0 becomes 1.
  scan.minimumPauseMs =
      std::clamp(static_cast<int>(std::strtol(::GetDlgItemString(d, kPause).c_str(), nullptr, 10)), 1, kPauseMax);
  splitObjects = ::IsDlgButtonChecked(d, kSplit) == BST_CHECKED;
}

void CCursorsOnSilence::EraseAll() {
  if (!ConfirmDeleteAllMarkers()) return;
  // No step is taken when nothing was erased. A step taken here becomes the newest one, so an
  // earlier test can no longer go back by undo and TakeBackTest deletes its markers by address
  // instead.
  if (EraseSilenceMarkers(project_, scan.cdMarkers) > 0) CreateUndoProjekt(project_, kEraseMarkerTextId, 0, 0, 0);
  (void)RefreshProjectWindow(project_, 1);
}

BOOL CCursorsOnSilence::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // Leaving one of these two fields writes the clamped value back into it and moves its bar along.
  // The other fields are read when a button is pressed.
  if (code == EN_KILLFOCUS && (id == kThreshold || id == kPause)) {
    ReadFields();
    if (id == kThreshold) ShowThreshold();
    else ShowMinimumPause();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kTest:
        // A test never splits objects, so taking it back concerns markers alone.
        // RunMarkersOnSilence takes back the previous test itself, clearing testMade and testStep
        // on the way; both must therefore be set after the call. The undo step also comes after
        // it, so that it holds the test's markers.
        ReadFields();
        (void)RunMarkersOnSilence(project_, false, this);
        testStep = IsArrangement(project_) ? CreateUndoProjekt(project_, kCreateMarkerTextId, 0, 0, 0) : nullptr;
        testMade = true;
        return TRUE;
      case kEraseAll:
        ReadFields();
        EraseAll();
        return TRUE;
      case kErasePrefix:
        ReadFields();
        if (EraseMarkersWithPrefix(project_, scan.prefix) > 0) CreateUndoProjekt(project_, kEraseMarkerTextId, 0, 0, 0);
        (void)RefreshProjectWindow(project_, 1);
        return TRUE;
      default: break;
    }
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

LRESULT CCursorsOnSilence::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A zero lParam means the message comes from the window's own scroll bar and not from a control,
  // so it goes on to the base class.
  if (msg == WM_VSCROLL && lParam != 0) {
    const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    const unsigned code = LOWORD(wParam);
    const int thumb = static_cast<short>(HIWORD(wParam));
    if (id == kThresholdBar) {
      const int v = HandleInvertedScroll(code, thumb, &thresholdBar_, kThresholdSteps,
                                         static_cast<int>(scan.thresholdDb) + kThresholdSteps, 10);
      // The reverse of the mapping in ShowThreshold: position 60 gives 0 dB, position 20 gives -40
      // dB.
      scan.thresholdDb = std::clamp(v - kThresholdSteps, -kThresholdSteps, 0);
      ShowThreshold();
      return 0;
    }
    if (id == kPauseBar) {
      // The bar can reach position 0, but the pause keeps the lower limit of 1 that ReadFields
      // applies.
      scan.minimumPauseMs = std::clamp(HandleInvertedScroll(code, thumb, &pauseBar_, kPauseMax, scan.minimumPauseMs, 100), 1, kPauseMax);
      ShowMinimumPause();
      return 0;
    }
  }
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

void CCursorsOnSilence::OnOK() {
  // Pressing Enter can close the dialog while an edit field still has the focus, so the values are
  // read here and not left to the focus change. The search itself runs after the dialog has
  // closed.
  ReadFields();
  EndDialog(IDOK);
}

namespace {

// Takes the addresses from every marker list of the project. RunMarkersOnSilence compares the
// lists with this set after a scan, and an address missing from it is a new marker.
std::set<const MarkerListEntry*> AllMarkers(ProjektInfo* project) {
  std::set<const MarkerListEntry*> out;
  for (ListHeader& list : project->pi_Markers) {
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&list); m; m = ListNextAs(m)) out.insert(m);
  }
  return out;
}

// A wave project keeps no undo step for markers: a trial run is taken back
// by deleting what it set, those of its markers still there (the erase
// buttons may have taken some), and nothing the user had placed.
void DeleteTestMarkers(ProjektInfo* project, CCursorsOnSilence* dialog) {
  bool any = false;
  for (MarkerListEntry* m : dialog->testMarkers) {
    // Compared by address only: a marker the erase buttons freed is not read.
    for (int list = 0; list < 2; ++list) {
      bool inList = false;
      for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&project->pi_Markers[list]); e && !inList;
           e = ListNextAs(e)) {
        inList = e == m;
      }
      if (inList) {
        DeleteMarker(project, m, list);
        any = true;
        break;
      }
    }
  }
  dialog->testMarkers.clear();
  if (!any) return;
  // Deleting track markers leaves gaps in the numbering, so the rest are sorted and numbered again
  // before the views are told.
  if (dialog->scan.cdMarkers) SortMarkersAndNumberCdTracks(project);
  NotifyMarkersChanged(project, nullptr, 1);
}

// Takes a trial run back. An arrangement whose newest undo step is still
// the test's goes one step back, and that step is dropped so that Redo
// cannot bring a cancelled test back. Otherwise (arrangement undo off, or
// an erase button took a step since) the test's markers are deleted by
// address, and an arrangement takes a step of what is left.
void TakeBackTest(ProjektInfo* project, CCursorsOnSilence* dialog) {
  if (!dialog->testMade) return;
  // Flag and step are cleared before any work, so a second call for the same test returns at once.
  dialog->testMade = false;
  ProjektInfo* step = std::exchange(dialog->testStep, nullptr);
  // Undo is used only if the project stands at its newest snapshot, that snapshot is the test's
  // own, and an older one exists to go back to. A position of 1 afterwards shows that the step
  // back took place; otherwise the deletion below does the work.
  if (step != nullptr && project->pi_UndoPosition == 0 && GetUndoSnapshotAt(project, 0) == step &&
      project->pi_UndoCount > 1) {
    (void)UndoProjektStep(project, 0);
    if (project->pi_UndoPosition == 1) {
      DeleteRedoSnapshots(project, 0);
      dialog->testMarkers.clear();
      return;
    }
  }
  // Must be read before DeleteTestMarkers, which empties the list. A null step, as for a wave or
  // with undo off, means that no new step is taken either.
  const bool taken = !dialog->testMarkers.empty();
  DeleteTestMarkers(project, dialog);
  if (taken && step != nullptr) (void)CreateUndoProjekt(project, kEraseMarkerTextId, 0, 0, 0);
}

// Such a project passes IsArrangement too, so code that treats the two differently has to ask for
// this one separately.
bool IsSingleFileProject(const ProjektInfo* p) { return IsArrangement(p) && (p->pi_Flags & kPiWaveView) != 0; }

std::string ScanCopyPath(const ProjektInfo* view) {
  std::string name = view->pi_Name;
  // Cuts the last extension only, and not a dot at the very start: "take.one.vip" becomes
  // "take.one~silence.wav" in the temporary folder.
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return GetTempFolder() + name + "~silence.wav";
}

// The single-file project's whole material as a wave with its overview
// built, so that its positions are the project's. Null when the render or
// the file fails (nothing is left behind then).
ProjektInfo* RenderScanCopy(ProjektInfo* view) {
  const std::string path = ScanCopyPath(view);
  MixdownFormat format;
  format.rate = view->pi_Rate > 0 ? view->pi_Rate : 44100;
  const ProjektInfo* linked = view->pi_LinkedWaveProjekt;
  const SampleInfo* first = linked != nullptr ? ListFirstAs<SampleInfo>(&linked->pi_Samples) : nullptr;
  // Mono or stereo follows the first sample of the linked wave; without one the copy is mono.
  format.channels = first != nullptr ? std::clamp(first->si_Channels, 1, 2) : 1;
  const int64_t length = GetProjectLength(view);
  if (length <= 0 || !MixdownRangeToWaveFile(view, 0, length, path, format)) {
    (void)platform::DeleteFile(path);
    return nullptr;
  }
  RegisterCreatedFile(path, true);
  std::string opened = path;
  // The copy is read only by the search: the project stays the active one.
  ProjektInfo* active = GetActiveProject();
  ProjektInfo* copy = LoadHDProjekt(opened, nullptr, 2, false, nullptr, nullptr, "", false, 0, 0);
  SetActiveProject(active);
  if (copy != nullptr && copy->pi_Window != nullptr) (void)ActivateProjektWindow(view, 0);
  if (copy == nullptr) {
    (void)platform::DeleteFile(path);
    return nullptr;
  }
  if (copy->pi_Flags & kPiOverviewInvalid) {
    // The search needs the overview now, not when the worker gets to it.
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&copy->pi_Samples); s; s = ListNextAs(s)) {
      s->si_Flags3 &= ~kSiOverviewPending;
    }
    (void)WaitOverviewIdle(copy);
    // Built after the wait, so that no overview work on the copy is still under way when its peaks
    // are written here.
    BuildAllPeaks(copy, 0, copy->pi_Length);
    copy->pi_Flags &= ~kPiOverviewInvalid;
  }
  // The range can be taken over unchanged because the render starts at position 0 and uses the
  // project's own rate.
  copy->pi_RangeInfo.ri_Left = view->pi_RangeInfo.ri_Left;
  copy->pi_RangeInfo.ri_Right = view->pi_RangeInfo.ri_Right;
  return copy;
}

void CloseScanCopy(ProjektInfo* copy) {
  if (copy == nullptr) return;
  // All names are collected before the project is closed, as its samples and their peak files can
  // no longer be asked afterwards.
  std::vector<std::string> files = {std::string(copy->pi_Folder) + copy->pi_Name};
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&copy->pi_Samples); s; s = ListNextAs(s)) {
    if (s->si_Extension != nullptr) files.emplace_back(s->si_Extension->sfi_Name);
    if (s->si_Peak != nullptr && s->si_Peak->si_Extension != nullptr) files.emplace_back(s->si_Peak->si_Extension->sfi_Name);
  }
  (void)CloseProjektAndFiles(copy);
  // Only the files of this copy, all in the temporary folder.
  for (const std::string& f : files) {
    // The rfind call with position 0 tests whether the name begins with the temporary folder; a
    // file elsewhere that the copy refers to is kept.
    if (!f.empty() && f.rfind(GetTempFolder(), 0) == 0) (void)platform::DeleteFile(f);
  }
}

// Searches the copy and moves what it marked into the single-file project
// (a track start already standing at a position is not set twice).
int MarkersFromScanCopy(ProjektInfo* view, ProjektInfo* copy, const SilenceScan& scan) {
  // The result counts what the search set in the copy. Track starts dropped below as duplicates
  // are still included, so 5 found with 2 already present returns 5.
  const int set = MarkersOnSilence(copy, nullptr, nullptr, scan);
  bool cd = false;
  for (int list = 0; list < 2; ++list) {
    // Each pass unlinks the first entry, then either frees it or hands it to the project. The
    // entry is thus never in two lists, and the loop ends with the copy's list empty.
    while (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&copy->pi_Markers[list])) {
      ListRemove(&m->node, &copy->pi_MarkerCount[list], kListIndexLists);
      if (IsCdTrackMarker(m) && IsCdTrackMarker(FindMarkerAtPosition(view, list, m->ml_Position, false))) {
        FreeMarkerListEntry(m);
        continue;
      }
      cd = cd || IsCdTrackMarker(m);
      InsertMarkerSorted(view, m, list);
    }
  }
  // The copy's lists are empty now, so its current marker must not go on pointing at an entry that
  // was moved or freed.
  copy->pi_CurrentMarker = nullptr;
  if (cd) SortMarkersAndNumberCdTracks(view);
  ++view->pi_ChangeCount;
  NotifyMarkersChanged(view, nullptr, 1);
  return set;
}

}  // namespace

int RunMarkersOnSilence(ProjektInfo* project, bool split, CCursorsOnSilence* dialog) {
  if (project == nullptr || dialog == nullptr) return 0;
  (void)StopPlayback(17);
  int set = 0;
  // A copy, because the start number is raised from object to object below; the dialog keeps the
  // number the user typed for the next run.
  SilenceScan scan = dialog->scan;
  TakeBackTest(project, dialog);
  // Collected after the earlier test is gone; otherwise its markers would count as the user's own
  // and stay for good.
  const std::set<const MarkerListEntry*> had = AllMarkers(project);
  if (dialog->scanCopy != nullptr) {
    set = MarkersFromScanCopy(project, dialog->scanCopy, scan);
  } else if (IsArrangement(project)) {
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
      // The objects are chosen before any is scanned, since splitting adds new objects to this
      // track's list and a walk over the live list could scan the right-hand parts again.
      std::vector<PlayListEntry*> chosen;
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
        if ((o->ple_Flags & kObjectSelected) != 0 && IsUsableObjectSource(o) && o->ple_PI != nullptr &&
            o->ple_PI->pi_Kind == kProjektWave) {
          chosen.push_back(o);
        }
      }
      for (PlayListEntry* o : chosen) {
        // Taken anew for each object, so that markers set for one object do not cut the next one.
        std::set<const MarkerListEntry*> before;
        for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m; m = ListNextAs(m)) {
          before.insert(m);
        }
        const int n = MarkersOnSilence(o->ple_PI, project, o, scan);
        if (n > 0) {
          set += n;
          // Numbering runs on across objects: starting at 1, three markers in the first object
          // make the second begin at 4.
          scan.startNumber += n;
          if (split) SplitAtNewMarkers(project, t, o, before);
        }
      }
    }
  } else {
    set = MarkersOnSilence(project, nullptr, nullptr, scan);
  }
  dialog->testMarkers.clear();
  for (ListHeader& list : project->pi_Markers) {
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&list); m; m = ListNextAs(m)) {
      if (had.count(m) == 0) dialog->testMarkers.push_back(m);
    }
  }
  (void)RefreshProjectWindow(project, 1);
  return set;
}

int MarkersAtSilenceDialog(ProjektInfo* project, bool cdMarkers) {
  if (project == nullptr) return 0;
  // A single-file project is searched as a whole and needs no selected object.
  if (IsArrangement(project) && !IsSingleFileProject(project)) {
    bool any = false;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t && !any; t = ListNextAs(t)) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o && !any; o = ListNextAs(o)) {
        any = (o->ple_Flags & kObjectSelected) != 0;
      }
    }
    if (!any) {
      ShowMessageText(ResString(kNoObjectsTextId, "No objects selected!").c_str(), 0x30);
      return 0;
    }
  }
  RegisterStandardControls();
  RegisterTemplate();
  ProjektInfo* copy = nullptr;
  if (IsSingleFileProject(project)) {
    copy = RenderScanCopy(project);
    if (copy == nullptr) {
      ShowMessageText("The project could not be rendered for the search!", 0x10);
      return 0;
    }
  }
  // The history must hold the state before the dialog, which a test run
  // goes back to; the snapshot the arrangement stands at becomes that state
  // in place, so that a cancelled dialog leaves no step and keeps the redo
  // steps.
  if (!HoldStateBefore(project)) {
    // The dialog has not taken the copy yet, so it is closed here before leaving.
    CloseScanCopy(copy);
    return 0;
  }
  CCursorsOnSilence dialog(project, cdMarkers, nullptr);
  dialog.scanCopy = copy;
  INT_PTR result = IDCANCEL;
  {
    ModalGuard guard(-1);
    result = dialog.DoModal();
  }
  // This runs while the copy is still open, because the search reads it through the dialog.
  // Splitting is passed over for a single-file project, whose markers come from the copy and not
  // from its objects.
  if (result == IDOK) (void)RunMarkersOnSilence(project, dialog.splitObjects && copy == nullptr && IsArrangement(project), &dialog);
  CloseScanCopy(copy);
  dialog.scanCopy = nullptr;
  SilenceMarkerChoices& choices = GetSilenceMarkerChoices();
  if (result == IDOK) {
    // Taken after the run, so one step covers the markers and the splits together.
    if (IsArrangement(project)) CreateUndoProjekt(project, kCreateMarkerTextId, 0, 0, 0);
    choices.thresholdDb = dialog.scan.thresholdDb;
    choices.minimumPauseMs = dialog.scan.minimumPauseMs;
    choices.splitObjects = dialog.splitObjects;
    return 1;
  }
  // After a cancel the test is the only thing to remove, and the remembered choices stay as they
  // were.
  if (dialog.testMade) {
    TakeBackTest(project, &dialog);
    (void)RefreshProjectWindow(project, 1);
  }
  return 0;
}

}  // namespace rx
