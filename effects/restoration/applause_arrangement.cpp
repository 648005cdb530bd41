/*
 * Carries out applause cuts on an arrangement inside a single undo step. TakeSnapshot has to come
 * first: it opens the step and saves the user's range, and the cutting, joining and deleting
 * methods refuse to work while no step is active. CutRange overwrites the project's range for each
 * passage and JoinObjectsAtCut then lays the crossfades at the seam. KeepSnapshot commits and
 * RestoreSnapshot rolls back, and both put the user's range back.
 */
#include "effects/restoration/applause_arrangement.h"

#include <algorithm>

#include "engine/core/lists.h"
#include "engine/edit/arr_clip.h"
#include "engine/edit/arr_crossfade.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/output/play_range.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/play_follow.h"
#include "engine/playback/playback_globals.h"
#include "engine/project/objects.h"
#include "engine/services/project_engine.h"
#include "engine/project/project_shell.h"

namespace {

using rx::PlayListEntry;
using rx::ProjektInfo;
using rx::SampleInfo;

// The project's switch of automatic crossfades, held at a value for one
// part of the command and put back after it.
class AutoCrossfadeSwitch {
 public:
  // The old value is read in the initialiser, before the body overwrites it; the destructor then
  // restores it on early returns as well.
  explicit AutoCrossfadeSwitch(bool on) : saved_(rx::GetProjectSettings().autoCrossfade) {
    rx::GetProjectSettings().autoCrossfade = on;
  }
  ~AutoCrossfadeSwitch() { rx::GetProjectSettings().autoCrossfade = saved_; }
  // A copy would write the saved value back a second time, at the end of its own life.
  AutoCrossfadeSwitch(const AutoCrossfadeSwitch&) = delete;
  AutoCrossfadeSwitch& operator=(const AutoCrossfadeSwitch&) = delete;

 private:
  bool saved_;
};

// Needs an exact match of the end position; if several objects end there, the last in the list is
// taken.
PlayListEntry* ObjectEndingAt(SampleInfo* track, int64_t position) {
  PlayListEntry* found = nullptr;
  for (auto* o = rx::ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = rx::ListNextAs(o))
    if (o->ple_Kind == rx::kEntryObject && o->ple_EndZeit == position) found = o;
  return found;
}

// The end is exclusive: at a seam, the object that starts there is found, not the one that ends
// there.
PlayListEntry* ObjectCovering(SampleInfo* track, int64_t position) {
  for (auto* o = rx::ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = rx::ListNextAs(o))
    if (o->ple_Kind == rx::kEntryObject && o->ple_StartZeit <= position && position < o->ple_EndZeit) return o;
  return nullptr;
}

}  // namespace

bool ArrangementApplauseProject::CutRange(int64_t start, int64_t end, int fadeKind, int fadeLength) {
  if (project_ == nullptr || !step_.Active() || end <= start) return false;
  // The range deletion works on the project's own range, so that has to be set first.
  rx::RangeInfo& range = project_->pi_RangeInfo;
  range.ri_Left = start;
  range.ri_Right = end;
  {
    // The cut lays no crossfade of its own: the join after it does.
    AutoCrossfadeSwitch off(false);
    if (!rx::DeleteVipRange(project_, 0, rx::kVipRipple | rx::kVipAllTracks | rx::kVipCallerStep, 0)) return false;
  }
  if (fadeLength > 0) {
    const int64_t rate = project_->pi_Rate > 0 ? project_->pi_Rate : 44100;
    // Milliseconds to frames: 500 ms at 44100 give 22050. The product is formed in 64 bits before
    // the division.
    const int64_t fade = static_cast<int64_t>(fadeLength) * rate / 1000;
    for (SampleInfo* t = rx::ListFirstAs<SampleInfo>(&project_->pi_Samples); t; t = rx::ListNextAs(t)) {
      // After the ripple, an object shortened by the cut ends exactly at start; tracks without
      // such an object are skipped.
      PlayListEntry* o = ObjectEndingAt(t, start);
      if (o == nullptr) continue;
      // Within the object: what was behind the cut is gone.
      const int64_t room = std::max<int64_t>(0, o->ple_EndZeit - o->ple_StartZeit - o->ple_FadeIn);
      // The fade-out may use only what the fade-in leaves: an object of 10000 frames with a
      // fade-in of 4000 gets at most 6000.
      o->ple_FadeOut = static_cast<int32_t>(std::min(fade, room));
      o->ple_FadeOutOffset = 0.0;  // inside the object's end
      rx::UpdateObjectDerivedPositions(o, 2, 0x20000);
      rx::ApplyPresetFadeOutCurve(o, fadeKind, 0);
      o->ple_Changed = 1;
      rx::UpdateTrackObjectFades(project_, t);
    }
  }
  return true;
}

bool ArrangementApplauseProject::JoinObjectsAtCut(int64_t position, int fadeKind) {
  if (project_ == nullptr || !step_.Active()) return false;
  // The join is the crossfade the cut left out, laid whatever the user's
  // switch of automatic crossfades says.
  AutoCrossfadeSwitch on(true);
  for (SampleInfo* t = rx::ListFirstAs<SampleInfo>(&project_->pi_Samples); t; t = rx::ListNextAs(t))
    rx::CrossfadeTrackAt(project_, t, position, fadeKind);
  project_->pi_ChangeCount += 1;
  return true;
}

bool ArrangementApplauseProject::DeleteObjectAt(int64_t position) {
  if (project_ == nullptr || !step_.Active()) return false;
  // Looks at the first track only, unlike the cut and the join, which go through every track.
  SampleInfo* track = rx::GetTrack(project_, 0);
  PlayListEntry* o = track != nullptr ? ObjectCovering(track, position) : nullptr;
  if (o == nullptr) return false;
  rx::DeleteVipObject(project_, track, o);
  project_->pi_ChangeCount += 1;
  return true;
}

bool ArrangementApplauseProject::TakeSnapshot() {
  // The range is saved only once the step has begun, so a refused start leaves the earlier saved
  // range alone.
  if (project_ == nullptr || !step_.BeginWithMarkers(project_)) return false;
  userRange_ = project_->pi_RangeInfo;
  return true;
}

void ArrangementApplauseProject::GiveBackUserRange() {
  // The cuts moved the range over each passage; the user's own comes back,
  // held to what is left of the arrangement.
  rx::RangeInfo range = userRange_;
  // Both edges are clamped to the present length: after cuts that leave 80000 frames, a range of
  // 70000 to 90000 becomes 70000 to 80000.
  range.ri_Left = std::clamp<int64_t>(range.ri_Left, 0, project_->pi_Length);
  range.ri_Right = std::clamp<int64_t>(range.ri_Right, 0, project_->pi_Length);
  project_->pi_RangeInfo = range;
}

void ArrangementApplauseProject::RestoreSnapshot() {
  if (!step_.Active()) return;
  // The rollback precedes the range, so that the clamp uses the length after it and not that of
  // the cut arrangement.
  step_.Fail(nullptr);
  GiveBackUserRange();
}

void ArrangementApplauseProject::DropSnapshot() { step_.Discard(); }

void ArrangementApplauseProject::KeepSnapshot() {
  if (!step_.Active()) return;
  // Restored while the step is still open, before the commit closes it.
  GiveBackUserRange();
  (void)step_.Commit(kApplauseStep);
}

void ArrangementApplauseProject::Refresh() {
  if (project_ != nullptr) rx::RedrawArrangement(project_);
}

int64_t ArrangementApplauseProject::Cursor() const {
  return project_ != nullptr ? rx::GetCursorPosition(project_) : 0;
}

int64_t ArrangementApplauseProject::PairSearchPosition() const {
  // The play position counts only while this very project plays; otherwise the search starts one
  // frame past the cursor.
  if (project_ != nullptr && rx::Playback().playing.load() != 0 && rx::Playback().playProject.load() == project_)
    return rx::GetShownPlayPosition().position;
  return Cursor() + 1;
}

void ArrangementApplauseProject::SetCursor(int64_t position) {
  if (project_ == nullptr) return;
  rx::SetCursorPosition(project_, position, 0, project_->pi_ActiveDisplay);
  // The visible window follows with its width unchanged.
  if (const auto& centre = rx::GetArrangementEditHooks().centreOn) centre(project_, position);
}
