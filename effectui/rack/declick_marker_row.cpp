// The click-marker row of the declick module: the use switch of the master
// declicker, set, delete, delete all, search, the marker sensitivity and
// the meter that lights when the master declicker repairs at a marker.
#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/automation/effect_automation.h"
#include "effects/framework/control_scales.h"
#include "effects/restoration/click_search.h"
#include "effects/services/project_chains.h"
#include "effectui/rack/declick_module.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/output/play_range.h"
#include "engine/playback/play_project.h"
#include "engine/services/edit_markers.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/project/project_io.h"
#include "platform/ui/dlg/msgbox.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/cmdtarget.h"

namespace rx {

namespace {

// The use switch is read and set on masterDeclicker_, the sensitivity on declicker_, the effect
// this rack edits. In an object rack the two need not be the same.
constexpr int32_t kUseMarkers = 1;
constexpr int32_t kSensitivity = 2;
constexpr int32_t kMarkerDetect = 16648;
constexpr int kYes = 1156, kNo = 1157;

// Missing or empty text counts as a no without showing a box. A caller that wants to go on in that
// case must test the text itself, as OnUseMarkers does.
bool Asks(const char* text) { return text != nullptr && *text && TwoReqText(text, kYes, kNo, nullptr, 0) != 0; }

}  // namespace

void CDeclickerDecracklerModule::CreateMarkerRow(ControlIdCounters* ids) {
  // The ids returned here are what OnMarkerButton compares against.
  useMarkersId_ = CreateButton(&useMarkers_, "BtnUseMarkerDeclicker", JN_UniButton::kToggle, ids);
  setMarkerId_ = CreateButton(&setMarker_, "BtnSetClickMarker", 0, ids);
  deleteMarkerId_ = CreateButton(&deleteMarker_, "BtnDeleteMarker", 0, ids);
  deleteAllId_ = CreateButton(&deleteAll_, "BtnDeleteAll", 0, ids);
  searchId_ = CreateButton(&search_, "BtnSearchClicks", 0, ids);
  CreateMeter(&markerPeak_, "PeakdBDiffMarker", kControlPositions, JN_PeakMeterCtrl::kFalloff, ids);
  RECT thumb{};
  (void)ControlRect("FaderThumbMarker", &thumb);
  // The middle position stands in when there is no declicker or it gives no range; otherwise the
  // fader starts at the default sensitivity, held within the scale.
  int first = 120;
  float lo = 0, hi = 0, def = 0;
  if (declicker_ != nullptr && declicker_->GetParameterRangeById(kSensitivity, &lo, &hi, &def))
    first = std::clamp(GetSliderPositionForValue(def, declicker_, kSensitivity), 0, kControlPositions);
  markerFaderId_ = CreateFader(&markerFader_, "DeclickerMarkerFader", kControlPositions, 0, first,
                               thumb.right - thumb.left, thumb.bottom - thumb.top, JN_Fader::kHorizontal, ids);
}

// An id that belongs to none of the row's buttons is ignored.
void CDeclickerDecracklerModule::OnMarkerButton(UINT id) {
  const int b = static_cast<int>(id);
  if (b == useMarkersId_)
    OnUseMarkers(false);
  else if (b == setMarkerId_)
    OnSetClickMarker();
  else if (b == deleteMarkerId_)
    OnDeleteClickMarker();
  else if (b == deleteAllId_)
    OnDeleteAllClickMarkers(true);
  else if (b == searchId_)
    OnSearchClicks();
}

void CDeclickerDecracklerModule::SetUseFlag(float value) {
  if (masterDeclicker_ != nullptr) masterDeclicker_->SetParameterValueById(kUseMarkers, value, true, true);
}

// Gives the object whose effect this rack edits. Null comes back for the master rack and without a
// declicker or project; the marker calls below pass that null on as their object.
PlayListEntry* CDeclickerDecracklerModule::TargetObject(ProjektInfo* project) const {
  if (IsMasterModule() || declicker_ == nullptr || project == nullptr) return nullptr;
  return effects::FindObjectWithEffect(declicker_, project, 8, nullptr, 0);
}

// The play position counts only while this very project is playing; with another one playing, or
// none, the cursor decides.
int64_t CDeclickerDecracklerModule::CurrentPosition(ProjektInfo* project) {
  if (IsPlaybackRunning() && GetPlaybackProject() == project) return GetPlayPosition(project, 0);
  return GetCursorPosition(project);
}

// Acts on the state the button already has, so callers set the check first. fromSearch marks calls
// that follow setting or searching markers and not a click on the switch itself.
void CDeclickerDecracklerModule::OnUseMarkers(bool fromSearch) {
  if (masterDeclicker_ == nullptr) {
    RefreshDeclicker();
    return;
  }
  if (useMarkers_.GetCheck()) {
    const int n = CountMarkersNamed(GetMixerProjekt(), kClickMarkerName, 1);
    // After a search that left no markers the switch goes back off. A click by the user with no
    // markers still turns it on, ready for markers set later.
    if (fromSearch && n == 0) {
      useMarkers_.SetCheck(0);
      SetUseFlag(0.0f);
    } else {
      SetUseFlag(1.0f);
      if (!masterDeclicker_->IsOn()) {
        // The master rack goes through its own power button and handler, so that button stays in
        // step; an object rack has no button for the master effect and switches it directly.
        if (IsMasterModule()) {
          declickPower_.SetCheck(1);
          OnDeclickerPower();
        } else {
          masterDeclicker_->SetOn(true);
        }
      }
    }
  } else {
    // The switch belongs to the master effect: an object rack asks first.
    if (!IsMasterModule()) {
      const char* text = LoadResString(40420,
                                       "This setting influences a  master effect and changes all objects.\n\n"
                                       "Do you really want to change the settings?");
      // With no text to show, the change goes ahead unasked. On a refusal the check is put back
      // and the flag has not been touched yet.
      if (text != nullptr && *text && !Asks(text)) {
        useMarkers_.SetCheck(1);
        return;
      }
    }
    SetUseFlag(0.0f);
  }
  RefreshDeclicker();
}

void CDeclickerDecracklerModule::OnSetClickMarker() {
  ProjektInfo* project = GetMixerProjekt();
  if (project == nullptr) return;
  PlayListEntry* object = nullptr;
  if (!IsMasterModule() || masterDeclicker_ == nullptr) {
    // In the master rack this gives null, so the range test below applies to object racks alone.
    object = TargetObject(project);
    const int64_t at = CurrentPosition(project);
    // Both ends belong to the object: with 1000..5000, position 5000 is accepted and 5001 refused.
    if (object != nullptr && (at < object->ple_StartZeit || at > object->ple_EndZeit)) {
      AfxMessageBox(LoadResString(40416, "To carry out this action switch to other object or use the master rack."),
                    MB_OK | MB_ICONINFORMATION);
      return;
    }
  }
  if (AddNamedMarker(project, kClickMarkerName, CurrentPosition(project), object, 1) != nullptr) {
    // The check comes first because OnUseMarkers reads it. The marker just added keeps the count
    // above 0, so the switch stays on.
    useMarkers_.SetCheck(1);
    OnUseMarkers(true);
  }
}

void CDeclickerDecracklerModule::OnDeleteClickMarker() {
  ProjektInfo* project = GetMixerProjekt();
  if (project == nullptr) return;
  PlayListEntry* object = masterDeclicker_ != nullptr ? TargetObject(project) : nullptr;
  if (DeleteNamedMarkerAt(project, kClickMarkerName, CurrentPosition(project), object, 1))
    RedrawArrangement(project);  // the flag goes from the ruler
  // The count covers the whole project and not just this object, so the use flag goes off with the
  // last marker anywhere.
  if (CountMarkersNamed(project, kClickMarkerName, 1) == 0 && masterDeclicker_ != nullptr) {
    SetUseFlag(0.0f);
    RefreshDeclicker();
  }
}

void CDeclickerDecracklerModule::OnDeleteAllClickMarkers(bool ask) {
  ProjektInfo* project = GetMixerProjekt();
  if (project == nullptr) return;
  PlayListEntry* object = TargetObject(project);
  // Leaves before the question when there is nothing to delete.
  if (CountMarkersNamed(project, kClickMarkerName, 1) == 0) return;
  if (ask) {
    const char* text = object != nullptr
                           ? LoadResString(40418, "Do you want to delete all object click markers?")
                           : LoadResString(40417, "Do you want to delete all project click markers?");
    // Only an explicit yes deletes; missing text also ends here.
    if (!Asks(text)) return;
  }
  (void)DeleteNamedMarkers(project, kClickMarkerName, object, 1);
  // The flags go from the ruler, as the search's come.
  RedrawArrangement(project);
  // An object rack may leave markers of other objects behind: of 5 markers with 2 in this object,
  // 3 remain and the flag stays on.
  if (CountMarkersNamed(project, kClickMarkerName, 1) == 0 && masterDeclicker_ != nullptr) {
    SetUseFlag(0.0f);
    RefreshDeclicker();
  }
}

// The search runs before anything is deleted: finding nothing (or failing)
// keeps the markers the user has, and what is found replaces them in one
// undo step.
void CDeclickerDecracklerModule::OnSearchClicks() {
  ProjektInfo* project = GetMixerProjekt();
  if (project != nullptr && declicker_ != nullptr) {
    // Read once before the loop, so every object is searched with the same value even if the
    // analysis changes the declicker on the way.
    const float sensitivity = declicker_->GetParameterValueById(kSensitivity);
    const bool master = IsMasterModule();
    std::vector<int64_t> clicks;
    {
      // Lives in a block of its own so that the wait cursor ends with the search, before the
      // markers are replaced and redrawn.
      CWaitCursor wait;
      auto searchObject = [&](PlayListEntry* o) {
        const std::vector<int64_t> found = FindObjectClicks(project, o, sensitivity, master);
        clicks.insert(clicks.end(), found.begin(), found.end());
      };
      // The master rack searches each object on each track and gathers the clicks in one list; an
      // object rack searches just its own object.
      if (master) {
        for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t))
          for (auto* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) searchObject(o);
      } else if (PlayListEntry* o = TargetObject(project)) {
        searchObject(o);
      }
    }
    if (clicks.empty()) {
      // The analysis may have retuned the declicker.
      RefreshDeclicker();
      return;
    }
    (void)ReplaceClickMarkers(project, master ? nullptr : TargetObject(project), clicks);
    RedrawArrangement(project);
  }
  // Also reached without a project or declicker. OnUseMarkers(true) then takes the check back if
  // it counts no markers, or merely refreshes when there is no master declicker.
  useMarkers_.SetCheck(1);
  OnUseMarkers(true);
}

void CDeclickerDecracklerModule::OnMarkerFader() {
  if (declicker_ == nullptr) return;
  // Taken before the power handler runs and put back after it, so the position the user chose
  // survives whatever that handler does to the fader.
  const int p = markerFader_.GetPos();
  // Moving the fader switches a bypassed declicker on only in the master rack; in an object rack
  // the value is written and the switch left alone.
  if (IsMasterModule() && (declicker_->GetSwitchFlags() & 0x3)) {
    declickPower_.SetCheck(1);
    OnDeclickerPower();
    markerFader_.SetPosQuiet(p);
  }
  (void)SetParameterFromSliderPosition(declicker_, kSensitivity, p, true, true);
}

void CDeclickerDecracklerModule::UpdateMarkerMeter() {
  if (!markerPeak_.GetSafeHwnd() || masterDeclicker_ == nullptr) return;
  // The meter stays dark unless the master declicker is on, not bypassed and using markers.
  if (!masterDeclicker_->IsOn() || masterDeclicker_->IsBypassed() ||
      !(masterDeclicker_->GetParameterValueById(kUseMarkers) > 0.5f))
    return;
  // A reading of 1 drives the meter to full scale. Nothing here lowers it again; it was created
  // with the falloff style.
  if (std::fabs(GetTestParameter(kMarkerDetect, true) - 1.0f) <= 1e-6f) markerPeak_.SetLevel(kControlPositions);
}

}  // namespace rx
