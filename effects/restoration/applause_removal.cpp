/*
 * Turns detected applause passages into A0/A1 marker pairs in a project, lets a dialog work on
 * them, and cuts the marked stretches out. The command takes an undo snapshot, runs the detection,
 * publishes its detector through a static pointer while the dialog runs, and then keeps or
 * restores the snapshot. The markers are the shared state: reading, stepping and cutting fetch the
 * list afresh and rely on its position order. A marker-change hook, registered at static
 * initialisation, flags the published detector as edited.
 */
#include "effects/restoration/applause_removal.h"

#include <algorithm>

#include "engine/core/lists.h"
#include "engine/project/objects.h"
#include "engine/services/edit_markers.h"

namespace {

bool IsApplauseMarker(const ApplauseMarker& m) { return m.name == kApplauseStart || m.name == kApplauseEnd; }

// Markers() returns its list by value, so deleting from the project does not disturb the loop.
void DeleteAllApplauseMarkers(ApplauseProject* project) {
  for (const ApplauseMarker& m : project->Markers())
    if (IsApplauseMarker(m)) project->DeleteMarker(m.name, m.position);
}

// A unit that lies in no object gives -1, which SetApplauseMarkers takes as a missing bound.
int64_t BoundPosition(const ApplauseDetector& detector, int64_t unit) {
  const int f = detector.FindObjectOfUnit(unit);
  return f < 0 ? -1 : detector.UnitToPosition(f, unit);
}

}  // namespace

bool& KeepColourWaveform() {
  static bool keep = false;
  return keep;
}

// RemoveApplauseCommand sets this before it reads or writes markers and clears it right after the
// dialog. The pointer owns nothing; the detector belongs to the command's caller.
ApplauseDetector*& RunningApplauseDetector() {
  static ApplauseDetector* running = nullptr;
  return running;
}

void MarkApplauseMarkersEdited() {
  if (ApplauseDetector* d = RunningApplauseDetector()) d->SetMarkersEdited(true);
}

namespace {
// Markers changed by anyone while the command runs are the user's.
const bool kFollowsMarkerChanges =
    (rx::AddMarkersChangedHook([](rx::ProjektInfo*) { MarkApplauseMarkersEdited(); }), true);
}  // namespace

// A null project gives an empty list and a null name an empty string. The sort is stable, so
// markers at one position keep the order of the project's list, which decides how an A1 and an A0
// on the same spot are paired.
std::vector<ApplauseMarker> ProjectApplauseMarkers::Markers() const {
  std::vector<ApplauseMarker> out;
  if (!project_) return out;
  for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(&project_->pi_Markers[0]); m; m = rx::ListNextAs(m))
    if (m->ml_Kind == rx::kEntryMarker) out.push_back({m->ml_Name ? m->ml_Name : "", m->ml_Position});
  // Files bring their markers in their own order.
  std::stable_sort(out.begin(), out.end(),
                   [](const ApplauseMarker& a, const ApplauseMarker& b) { return a.position < b.position; });
  return out;
}

bool ProjectApplauseMarkers::AddMarker(const std::string& name, int64_t position) {
  return rx::AddNamedMarker(project_, name.c_str(), position) != nullptr;
}

void ProjectApplauseMarkers::DeleteMarker(const std::string& name, int64_t position) {
  rx::DeleteNamedMarkerAt(project_, name.c_str(), position);
}

// Without a project the rate is 0, and CutApplause then counts its seconds at 44100.
int ProjectApplauseMarkers::SampleRate() const { return project_ ? project_->pi_Rate : 0; }

int64_t ProjectApplauseMarkers::LastObjectEnd() const {
  rx::SampleInfo* track = rx::GetTrack(project_, 0);
  if (!track) return 0;
  const auto* last = rx::ListLastAs<rx::PlayListEntry>(&track->si_Objects);
  return last ? last->ple_EndZeit : 0;
}

bool SetApplauseMarkers(ApplauseDetector* detector, const ApplausePassages& passages, ApplauseProject* project) {
  DeleteAllApplauseMarkers(project);
  bool any = false;
  for (size_t i = 0; i < passages.Count(); ++i) {
    // Both bounds or neither: a bound dropped alone would pair every later
    // start with the wrong end.
    const int64_t start = BoundPosition(*detector, passages.starts[i]);
    const int64_t end = BoundPosition(*detector, passages.ends[i]);
    if (start < 0 || end < 0) continue;
    if (!project->AddMarker(kApplauseStart, start)) continue;
    if (!project->AddMarker(kApplauseEnd, end)) {
      project->DeleteMarker(kApplauseStart, start);
      continue;
    }
    any = true;
  }
  // The refresh reports these markers as changed; they are the detector's own.
  project->Refresh();
  detector->SetMarkersEdited(false);
  return any;
}

// Pairs by strict alternation: A0 at 100, A0 at 200 and A1 at 300 give the one passage 100 to 300.
// An A1 with no open A0 is passed over, as are markers with other names.
bool ReadApplauseMarkers(const ApplauseProject& project, ApplausePassages* passages) {
  passages->starts.clear();
  passages->ends.clear();
  bool wantStart = true;
  for (const ApplauseMarker& m : project.Markers()) {
    if (wantStart && m.name == kApplauseStart) {
      passages->starts.push_back(m.position);
      wantStart = false;
    } else if (!wantStart && m.name == kApplauseEnd) {
      passages->ends.push_back(m.position);
      wantStart = true;
    }
  }
  // starts can be one longer than ends, by an A0 still open at the end of the list. Dropping it
  // keeps equal indexes a pair.
  passages->starts.resize(passages->ends.size());
  if (passages->ends.empty()) {
    passages->starts.clear();
    return false;
  }
  return true;
}

// The comparison is strict, so a call with the position just returned moves on instead of finding
// the same marker again.
int64_t NextApplauseMarker(const ApplauseProject& project, int64_t cursor) {
  for (const ApplauseMarker& m : project.Markers())
    if (m.position > cursor && IsApplauseMarker(m)) return m.position;
  return -1;
}

// With A0 at 100 and A1 at 200, position 150 removes the pair, while 200 or 250 finds the A1 as
// the nearest marker and removes nothing. Markers with other names in between are ignored.
bool RemoveApplauseMarkers(ApplauseProject* project, bool all, int64_t position) {
  if (all) {
    DeleteAllApplauseMarkers(project);
    project->Refresh();
    return true;
  }
  // One copy serves the search and both deletions, so its indexes stay valid while the project
  // changes.
  const std::vector<ApplauseMarker> markers = project->Markers();
  int before = -1;
  for (int i = 0; i < static_cast<int>(markers.size()); ++i)
    if (markers[i].position <= position && IsApplauseMarker(markers[i])) before = i;
  if (before < 0 || markers[before].name != kApplauseStart) return false;
  for (size_t j = static_cast<size_t>(before) + 1; j < markers.size(); ++j) {
    if (!IsApplauseMarker(markers[j])) continue;
    if (markers[j].name != kApplauseEnd) return false;
    project->DeleteMarker(markers[before].name, markers[before].position);
    project->DeleteMarker(markers[j].name, markers[j].position);
    project->Refresh();
    return true;
  }
  return false;
}

// No complete pair means nothing to cut, which counts as success. Past that test there is at least
// one pair, so count - 1 cannot wrap.
bool CutApplause(ApplauseProject* project) {
  ApplausePassages pairs;
  if (!ReadApplauseMarkers(*project, &pairs)) return true;
  const int64_t rate = project->SampleRate() > 0 ? project->SampleRate() : 44100;
  size_t count = pairs.Count();
  const size_t last = count - 1;
  // A cut that fails stops the run: the later cuts would work on an
  // arrangement the caller is about to put back.
  if (pairs.ends[last] > project->LastObjectEnd() - 20 * rate) {
    // A final applause stays, at most shortened to its first 10 seconds.
    --count;
    // At 44100, a last passage of 25 seconds loses its final 15: the cut runs from its start +
    // 441000 to its end. One of 10 seconds or less stays whole.
    if (pairs.ends[last] - pairs.starts[last] > 10 * rate &&
        !project->CutRange(pairs.starts[last] + 10 * rate, pairs.ends[last], 6, 10000))
      return false;
  }
  // The positions were read before any cut, so the passages are cut from the last to the first: a
  // cut then leaves the earlier positions valid. The test decrements i itself because a size_t
  // cannot go below 0.
  for (size_t i = count; i-- > 0;) {
    if (!project->CutRange(pairs.starts[i], pairs.ends[i], 6, 0)) return false;
    if (!project->JoinObjectsAtCut(pairs.starts[i], 6)) return false;
  }
  DeleteAllApplauseMarkers(project);
  project->Refresh();
  return true;
}

bool RemoveApplauseCommand(ApplauseProject* project, ApplauseDetector* detector,
                           const std::function<bool(ApplausePassages*)>& detect,
                           const std::function<bool()>& runDialog) {
  if (project == nullptr || detector == nullptr || !detect || !runDialog) return false;
  const bool switchedOn = !project->ColourWaveformOn();
  if (switchedOn) project->ToggleColourWaveform();
  // Only a display this command switched on is switched off again.
  auto restoreDisplay = [&] {
    if (switchedOn && !KeepColourWaveform()) project->ToggleColourWaveform();
  };
  if (!project->TakeSnapshot()) {
    restoreDisplay();
    return false;
  }
  ApplausePassages passages;
  if (!detect(&passages)) {
    // Nothing was changed: an undo step here would undo nothing.
    project->DropSnapshot();
    restoreDisplay();
    return false;
  }
  // Set before the markers are handled, so the hook can reach the detector during the dialog.
  // SetApplauseMarkers resets the edited flag after its own refresh.
  RunningApplauseDetector() = detector;
  ApplausePassages existing;
  if (ReadApplauseMarkers(*project, &existing))
    detector->SetMarkersEdited(true);  // the pairs already there are the user's
  else
    SetApplauseMarkers(detector, passages, project);
  const bool ok = runDialog();
  // Cleared before the snapshot can be restored, so marker changes from the restore no longer
  // reach the detector.
  RunningApplauseDetector() = nullptr;
  restoreDisplay();
  if (!ok) {
    project->RestoreSnapshot();
    project->Refresh();
    return false;
  }
  project->KeepSnapshot();
  return true;
}
