#include "shell/view/header_buttons.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "engine/core/lists.h"
#include "engine/mixing/track_mix.h"
#include "shell/view/track_header_values.h"
#include "shell/view/track_headers.h"
#include "shell/view/track_switches.h"

namespace rx {
namespace {

using ButtonSet = std::array<ViewButton, kHeaderButtonCount>;

// Per project, per track: the buttons stay with the track while its window
// lives; every layout pass places them anew.
std::map<const ProjektInfo*, std::map<const SampleInfo*, ButtonSet>>& Store() {
  static std::map<const ProjektInfo*, std::map<const SampleInfo*, ButtonSet>> s;
  return s;
}

constexpr uint32_t kTrackStereoLinkBit = 0x8000;
constexpr int kSliderHeight = 10, kFieldWidth = 38, kFieldHeight = 12, kRowGap = 4, kTypeWidth = 36;
// The switches of the row under the title, by slot.
constexpr int kSlotButtons[kHeaderSwitchSlots] = {kHbMute, kHbSolo, kHbRecord, kHbLock, kHbVolumeEnvelope,
                                                  kHbPanEnvelope};

void Place(ViewButton* b, int x, int y, int width, int height) {
  b->x = x;
  b->y = y;
  b->width = width;
  b->height = height;
}

void Place(ViewButton* b, const RECT& r) { Place(b, r.left, r.top, r.right - r.left, r.bottom - r.top); }

void SetUpSlider(ViewButton* b, int32_t minimum, int32_t defaultValue, int32_t maximum) {
  b->minimum = minimum;
  b->defaultValue = defaultValue;
  b->maximum = maximum;
  b->knobWidth = kSliderKnobWidth;
  b->step = kSliderStep;
}

void PlaceHeader(ProjektInfo* project, const SampleInfo* t, ViewButton* b, const RECT& r) {
  const bool second = IsSecondOfLinkedPair(t);
  if (!second) {
    int titleRight = r.right - 4;
    if (HeaderHasLaneSizeRoom(r)) {
      const RECT lane = TrackHeaderSwitchRect(r, kHeaderLaneSize);
      Place(&b[kHbLaneSize], lane);
      titleRight = lane.left - 2;
      // The link of a stereo pair sits left of the lane-size button.
      if (IsStereoPairTrack(t)) {
        Place(&b[kHbStereoLink], RECT{lane.left - 2 - lane.right + lane.left, lane.top, lane.left - 2, lane.bottom});
        titleRight = b[kHbStereoLink].x - 2;
      }
    }
    if (r.bottom - r.top >= 16 && titleRight > r.left + 8) Place(&b[kHbTrackInfo], r.left + 4, r.top + 3, titleRight - r.left - 4, 12);
    if (HeaderHasSwitchRoom(r)) {
      for (int slot = 0; slot < kHeaderSwitchSlots; ++slot) {
        // A pan curve only for tracks of two channels (not a pair's half).
        if (kSlotButtons[slot] == kHbPanEnvelope && TrackChannels(t) != 2) continue;
        Place(&b[kSlotButtons[slot]], HeaderSwitchSlotRect(r, slot));
      }
    }
  }
  // Under the meters' rows: the volume row, then the pan row; a row that
  // does not fit above the header's bottom stays hidden.
  SetUpSlider(&b[kHbVolumeSlider], kVolumeOff, kVolumeSliderDefault, kVolumeSliderMax);
  SetUpSlider(&b[kHbPanSlider], kPanSliderMin, 0, kPanSliderMax);
  const int sliderLeft = r.left + 6, fieldLeft = r.right - 4 - kFieldWidth;
  int y = HeaderMeterTop(r) + 2 * kHeaderMeterHeight + 2 * kRowGap;
  const int sliders[2] = {kHbVolumeSlider, kHbPanSlider}, fields[2] = {kHbVolumeField, kHbPanField};
  for (int row = 0; row < 2; ++row) {
    if (!HeaderHasSwitchRoom(r) || y + kFieldHeight > r.bottom - 2 || fieldLeft - 4 - sliderLeft < 3 * kSliderKnobWidth) break;
    Place(&b[sliders[row]], sliderLeft, y + 1, fieldLeft - 4 - sliderLeft, kSliderHeight);
    Place(&b[fields[row]], fieldLeft, y, kFieldWidth, kFieldHeight);
    y += kFieldHeight + kRowGap;
  }
  // Under the pan row: the input switch and the record device (not for a
  // track without record controls), then the output and the track type at
  // the right; in one row when the header has no room for two.
  if (!second && b[kHbPanField].height > 0 && y + kFieldHeight <= r.bottom - 2) {
    const int typeLeft = r.right - 4 - kTypeWidth;
    const bool record = (t->si_TrackFlags & kTrackWithoutRecordControls) == 0;
    const bool twoRows = record && y + 2 * kFieldHeight + kRowGap <= r.bottom - 2;
    int outputLeft = sliderLeft;
    if (record) {
      Place(&b[kHbInputSwitch], sliderLeft, y, kFieldHeight + 2, kFieldHeight);
      const int deviceLeft = sliderLeft + kFieldHeight + 4;
      const int deviceWidth = twoRows ? r.right - 4 - deviceLeft : (typeLeft - 4 - deviceLeft - 4) / 2;
      Place(&b[kHbRecordDevice], deviceLeft, y, deviceWidth, kFieldHeight);
      outputLeft = twoRows ? sliderLeft : deviceLeft + deviceWidth + 4;
      if (twoRows) y += kFieldHeight + kRowGap;
    }
    Place(&b[kHbOutput], outputLeft, y, typeLeft - 4 - outputLeft, kFieldHeight);
    Place(&b[kHbTrackType], typeLeft, y, kTypeWidth, kFieldHeight);
  }
  PlaceSliderKnob(&b[kHbVolumeSlider], t->si_MixSettings.volume);
  PlaceSliderKnob(&b[kHbPanSlider], t->si_MixSettings.pan);
  (void)project;
}

}  // namespace

ViewButton* GetTrackHeaderButtons(ProjektInfo* project, const SampleInfo* track) {
  if (project == nullptr || track == nullptr) return nullptr;
  return Store()[project][track].data();
}

void ForgetTrackHeaderButtons(ProjektInfo* project) { Store().erase(project); }

bool IsSecondOfLinkedPair(const SampleInfo* t) {
  return t != nullptr && (t->si_Flags & kSiRightTrack) != 0 && (t->si_Flags & kTrackStereoLinkBit) != 0;
}

bool IsStereoPairTrack(const SampleInfo* t) {
  return t != nullptr && (t->si_Flags & (kSiLeftTrack | kSiRightTrack)) != 0;
}

void PlaceSliderKnob(ViewButton* b, int32_t value) {
  if (b == nullptr) return;
  const int32_t v = std::clamp(value, b->minimum, std::max(b->minimum, b->maximum));
  b->current = v;
  const int64_t span = static_cast<int64_t>(b->maximum) - b->minimum;
  const int travel = std::max(b->width - b->knobWidth, 0);
  b->knobLeft = b->x + (span > 0 ? static_cast<int32_t>(travel * (v - static_cast<int64_t>(b->minimum)) / span) : 0);
  b->knobRight = b->knobLeft + b->knobWidth;
}

void PlaceTrackHeaderButtons(ProjektInfo* project, int left, int top) {
  if (project == nullptr) return;
  auto& tracks = Store()[project];
  // Tracks gone since the last pass leave their records.
  for (auto it = tracks.begin(); it != tracks.end();) {
    bool present = false;
    for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t && !present; t = ListNextAs(t)) present = t == it->first;
    it = present ? std::next(it) : tracks.erase(it);
  }
  for (auto& [t, set] : tracks) {
    for (ViewButton& b : set) b.height = 0;
  }
  ViewButtonGroups* g = GetViewButtons(project);
  const bool headers = HasTrackHeaders(project);
  for (ViewButton* b : {&g->muteIndicator, &g->soloIndicator, &g->busHiding}) b->height = 0;
  if (!headers) return;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    const ViewMapping& m = t->si_Views[0];
    if (m.vm_Height <= 1) continue;
    PlaceHeader(project, t, GetTrackHeaderButtons(project, t), RECT{left, m.vm_Y0, m.vm_X0, m.vm_Y0 + m.vm_Height});
  }
  // The strip above the header column, beside pane 0's ruler.
  int x = left + 4;
  for (ViewButton* b : {&g->muteIndicator, &g->soloIndicator, &g->busHiding}) {
    Place(b, x, top + 5, 18, 14);
    x += 20;
  }
  std::snprintf(g->muteIndicator.text, sizeof g->muteIndicator.text, "M");
  std::snprintf(g->soloIndicator.text, sizeof g->soloIndicator.text, "S");
  std::snprintf(g->busHiding.text, sizeof g->busHiding.text, "B");
}

}  // namespace rx
