/*
 * Turns mouse presses, moves and releases on a track header's volume and pan controls into changes
 * of the track's mix settings. A press beside the knob steps the value at once, while a press on
 * the knob records a drag in one shared state that later moves read and the release clears. Before
 * a slider is used, its position is loaded from the track, so the track holds the real value and
 * the button only mirrors it. A drag changes the track live and leaves at most one undo step, made
 * on release by comparing with the values saved at the press.
 */
#include "shell/view/header_sliders.h"

#include <algorithm>

#include "engine/core/lists.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/track_meters.h"
#include "engine/project/projects.h"
#include "engine/mixing/surround_setup.h"
#include "shell/services/project_view.h"
#include "shell/view/envelope_edit.h"
#include "shell/view/header_buttons.h"
#include "shell/view/track_header_values.h"
#include "shell/view/track_switches.h"

namespace rx {
namespace {

constexpr uint32_t kMkShift = 0x4;
// Marks a start level not yet worked out; it is tested with ==, which holds because this same
// constant is what gets stored.
constexpr double kNoStartDb = -10000.0;

// A non-null track is what marks a drag as running. The pointers are borrowed, so track and
// project must outlive the drag.
struct DragState {
  ProjektInfo* project = nullptr;
  SampleInfo* track = nullptr;
  int which = -1;
  int32_t startX = 0, startY = 0, lastX = 0;
  double startDb = kNoStartDb;
  // The values at the press: a drag that ends elsewhere takes an undo step.
  int32_t startVolume = 0, startPan = 0, partnerStartVolume = 0;
};

DragState& Drag() {
  static DragState d;
  return d;
}

bool Inside(const ViewButton* b, int32_t x, int32_t y) { return HitViewButton(b, x, y); }

bool IsVolume(int which) { return which == kHbVolumeSlider || which == kHbVolumeField; }

ViewButton* ButtonOf(ProjektInfo* project, SampleInfo* track, int which) {
  ViewButton* b = GetTrackHeaderButtons(project, track);
  return b != nullptr ? &b[which] : nullptr;
}

// Without a linked partner the result is 0 both at the press and at the release, so an unlinked
// track never looks changed on this account.
int32_t PartnerVolume(const SampleInfo* t) {
  const SampleInfo* partner = (t->si_Flags & kTrackStereoLinked) != 0 ? GetLinkedTrack(t) : nullptr;
  return partner != nullptr ? partner->si_MixSettings.volume : 0;
}

// The slider's value set on the track it belongs to.
void ApplySlider(ProjektInfo* project, SampleInfo* track, const ViewButton* slider, int which) {
  if (IsVolume(which)) {
    (void)SetTrackVolume(project, track, slider->current);
  } else {
    (void)SetTrackPan(project, track, slider->current);
  }
}

// 0 outside or for a null button, 1 at or left of the knob's left edge, 2 at or right of its right
// edge, 3 strictly between them.
int PressZone(ViewButton* b, int32_t x, int32_t y) {
  if (b == nullptr || !Inside(b, x, y)) return 0;
  // The knob is placed for the current value first, as the edges compared below must match it.
  PlaceSliderKnob(b, b->current);
  if (x <= b->knobLeft) return 1;
  if (x >= b->knobRight) return 2;
  return 3;
}

// Compares addresses within the track's button array; whatever is not the pan slider, null
// included, counts as volume.
int WhichSlider(ProjektInfo* project, SampleInfo* track, const ViewButton* slider) {
  const ViewButton* b = GetTrackHeaderButtons(project, track);
  return b != nullptr && slider == &b[kHbPanSlider] ? kHbPanSlider : kHbVolumeSlider;
}

}  // namespace

// Returns the zone pressed. A null slider gives zone 0, so the branches that dereference it are
// not reached.
int SliderMouseDown(ProjektInfo* project, SampleInfo* track, ViewButton* slider, int32_t x, int32_t y) {
  if (project == nullptr || track == nullptr) return 0;
  const int which = WhichSlider(project, track, slider);
  if (slider != nullptr) slider->current = IsVolume(which) ? track->si_MixSettings.volume : track->si_MixSettings.pan;
  const int zone = PressZone(slider, x, y);
  if (zone == 1 || zone == 2) {
    // Added in 64 bits and then clamped, so a step near an end is cut short: 90 plus a step of 30
    // with a maximum of 100 gives 100.
    const int64_t v = static_cast<int64_t>(slider->current) + (zone == 1 ? -slider->step : slider->step);
    PlaceSliderKnob(slider, static_cast<int32_t>(std::clamp<int64_t>(v, slider->minimum, slider->maximum)));
    ApplySlider(project, track, slider, which);
  } else if (zone == 3) {
    BeginSliderDrag(project, track, which, x, y);
  }
  return zone;
}

int SliderDoubleClick(ProjektInfo* project, SampleInfo* track, ViewButton* slider, int32_t x, int32_t y) {
  if (project == nullptr || track == nullptr) return 0;
  // Drops a drag begun by the first press of the pair; the release that follows then finds none
  // and adds no undo step.
  Drag() = DragState{};
  const int which = WhichSlider(project, track, slider);
  if (slider != nullptr) slider->current = IsVolume(which) ? track->si_MixSettings.volume : track->si_MixSettings.pan;
  const int zone = PressZone(slider, x, y);
  if (zone == 0) return 0;
  int64_t v = slider->current;
  if (zone == 1) v -= slider->step;
  if (zone == 2) v += slider->step;
  // On the knob, a double click restores the default value instead of starting a drag.
  if (zone == 3) v = slider->defaultValue;
  PlaceSliderKnob(slider, static_cast<int32_t>(std::clamp<int64_t>(v, slider->minimum, slider->maximum)));
  ApplySlider(project, track, slider, which);
  return zone;
}

void BeginSliderDrag(ProjektInfo* project, SampleInfo* track, int which, int32_t x, int32_t y) {
  DragState& d = Drag();
  // Cleared before the null check, so a call with a null project or track still ends an earlier
  // drag.
  d = DragState{};
  if (project == nullptr || track == nullptr) return;
  d.project = project;
  d.track = track;
  d.which = which;
  d.startX = d.lastX = x;
  d.startY = y;
  d.startVolume = track->si_MixSettings.volume;
  d.startPan = track->si_MixSettings.pan;
  d.partnerStartVolume = PartnerVolume(track);
}

bool IsSliderDragRunning() { return Drag().track != nullptr; }

void MoveSlider(ViewButton* b, int32_t x, int32_t& lastX, uint32_t keyFlags) {
  if (b == nullptr) return;
  // Since the clamped x is also what is kept in lastX, travel more than 10 px past either end is
  // not counted, and the knob responds soon after the pointer turns back.
  x = std::clamp(x, b->x - 10, b->x + b->width + 10);
  const int travel = b->width - b->knobWidth;
  // Scales pixels to values, multiplying before dividing: with a range of 2000 and 100 px of
  // travel, 3 px give 60, or 6 with Shift. A slider no wider than its knob does not move.
  int64_t delta = travel > 0 ? (static_cast<int64_t>(b->maximum) - b->minimum) * (x - lastX) / travel : 0;
  if ((keyFlags & kMkShift) != 0) delta /= 10;
  const int64_t v = std::clamp<int64_t>(b->current + delta, b->minimum, b->maximum);
  PlaceSliderKnob(b, static_cast<int32_t>(v));
  lastX = x;
}

// Returns 1 when the move was applied, 0 when no drag runs, the project is another one or the
// track has no buttons.
int SliderDrag(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags) {
  DragState& d = Drag();
  if (d.track == nullptr || project != d.project) return 0;
  SampleInfo* t = d.track;
  ViewButton* b = ButtonOf(project, t, d.which);
  if (b == nullptr) return 0;
  switch (d.which) {
    case kHbVolumeSlider:
    case kHbPanSlider:
      // Slider moves are relative to the last one, so each starts from the value the track holds
      // now.
      b->current = d.which == kHbVolumeSlider ? t->si_MixSettings.volume : t->si_MixSettings.pan;
      MoveSlider(b, x, d.lastX, keyFlags);
      ApplySlider(project, t, b, d.which);
      break;
    case kHbVolumeField:
    case kHbPanField: {
      // Fields work from the press instead: the start level is converted once, on the first move,
      // and the whole distance from startY is added to it each time, so rounding does not build
      // up.
      if (d.startDb == kNoStartDb) {
        double db = 0;
        if (d.which == kHbVolumeField) {
          (void)TrackVolumeText(d.startVolume, &db);
        } else {
          (void)TrackPanText(d.startPan, &db);
        }
        d.startDb = db;
      }
      const double delta = TextDragDb(d.startY, y, keyFlags);
      // Within the first 10 px the value is the one of the press (the dB
      // round trip would move it by a step).
      if (d.which == kHbVolumeField) {
        (void)SetTrackVolume(project, t, delta == 0 ? d.startVolume : VolumeFromDb(d.startDb + delta));
      } else {
        (void)SetTrackPan(project, t, delta == 0 ? d.startPan : PanFromDb(d.startDb + delta));
      }
      break;
    }
    default:
      return 0;
  }
  return 1;
}

int EndSliderDrag(ProjektInfo* project) {
  DragState d = Drag();
  // The state is cleared even when the project does not match; the copy above keeps the start
  // values for the comparison.
  Drag() = DragState{};
  if (d.track == nullptr || project != d.project) return 0;
  const SampleInfo* t = d.track;
  // Compares end values only, so a drag brought back to where it began adds no undo step. The
  // partner's volume counts too.
  const bool changed = t->si_MixSettings.volume != d.startVolume || t->si_MixSettings.pan != d.startPan ||
                       PartnerVolume(t) != d.partnerStartVolume;
  if (changed) (void)CreateUndoProjekt(project, kUndoTextSwitchControl, 0, 1, 0);
  (void)RefreshProjectWindow(project, 5);
  return 1;
}

int SetTrackPan(ProjektInfo* project, SampleInfo* track, int32_t pan) {
  if (project == nullptr || track == nullptr) return 0;
  pan = std::clamp(pan, kPanSliderMin, kPanSliderMax);
  // An unchanged pan returns 0 here, so repeated drag moves at one value neither mark the project
  // modified nor refresh the window.
  if (track->si_MixSettings.pan == pan) return 0;
  track->si_MixSettings.pan = pan;
  // A track routed through the surround panner keeps its place left to
  // right with the pan, unless its surround curve holds the place.
  if (IsTrackSurround(nullptr, track) != 0 && (track->si_MixFlags & kTrackSurroundEnvelopeShown) == 0) {
    if (SurroundSetup* setup = GetTrackSurroundSetup(track)) {
      // Maps the pan to thousandths from left to right: -32768 gives 0, 0 gives 500 and 32767
      // gives 999.
      setup->sourceX[0] = static_cast<int32_t>((static_cast<int64_t>(pan) + 32768) * 1000 / 65536);
    }
  }
  ApplyTrackLevelToEnvelope(track, pan, kEnvPan);
  // Only a zero is replaced, so another nonzero value already there is kept.
  if (project->pi_Modified == 0) project->pi_Modified = 1;
  (void)RefreshProjectWindow(project, 5);
  return 1;
}

}  // namespace rx
