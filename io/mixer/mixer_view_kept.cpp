/*
 * Carries the view between the live mixer window and the bus records of the master mix state, both
 * ways through a MixerViewState. Saving starts from what the slot already holds, replaces the
 * fields read from the window and writes all words back. Restoring toggles the sections that
 * differ, then sets the mode bits, the visible count and the first strip, and lays the strips out
 * last because the layout reads those fields. A section button goes through the same toggle and
 * then saves slot 0.
 */
#include "io/mixer/mixer_view_kept.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/services/mix_state.h"
#include "io/mixer/mixer_geometry.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_input.h"
#include "io/sctrl/sctrl_sections.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Bits of the mode word that the kept view brings back besides the hide
// bits: 0x1, 0x8 and 0x20000. A restored view always has 0x8 and 0x8000.
constexpr uint32_t kKeptModeBits = 0x1 | 0x8 | 0x20000;
constexpr uint32_t kRestoredModeBits = 0x8 | 0x8000;

// The union of the groups' hide bits; group 0 is skipped, and a group without a hide bit adds
// nothing.
uint32_t HideBits(const MixerLayout& l) {
  uint32_t bits = 0;
  for (int g = 1; g < kVisualGroups; ++g) bits |= uint32_t(l.hide_bit[g]);
  return bits;
}

// The tail is searched before the head. Null when the layout names no button for the group or
// neither panel holds it.
SctrlControl* HideButton(ProjectMixer* m, int group) {
  const int id = GetMixerLayout().hide_button[group];
  if (id == 0) return nullptr;
  if (SctrlControl* c = SctrlFindControl(&m->tail, id, kSctrlNoTrack, 0)) return c;
  return SctrlFindControl(&m->head, id, kSctrlNoTrack, 0);
}

// Value and variant change together so that the button's state and its picture row agree; without
// a button the section's own state is unaffected.
void SetHideButton(ProjectMixer* m, int group, bool hidden) {
  SctrlControl* c = HideButton(m, group);
  if (c == nullptr) return;
  SctrlSetValue(c, hidden ? 1.0 : 0.0, 0);
  c->sc_variant = hidden ? 1 : 0;
  SctrlInvalidate(c);
}

}  // namespace

// On failure `view` stays untouched, which SaveMixerViewState relies on to keep its defaults.
bool GetKeptMixerView(ProjektInfo* project, int slot, MixerViewState* view) {
  if (slot < 0 || slot >= kMixBusRecordsWritten) return false;
  MasterMixState* ms = GetMasterMixState(project, false);
  if (ms == nullptr || !ms->hasBusRecords) return false;
  const auto& rec = ms->busRecords[size_t(slot)];
  MixerViewState v;
  if (!ReadMixerViewState(rec.data(), rec.size(), &v) || !(v.flags & 1)) return false;
  *view = v;
  return true;
}

void SaveMixerViewState(ProjektInfo* project, int slot) {
  ProjectMixer* m = GetProjectMixer(project);
  if (m == nullptr || !IsMixerProjectOpen(m) || slot < 0 || slot >= kMixBusRecordsWritten) return;
  MasterMixState* ms = GetMasterMixState(project, true);
  if (ms == nullptr) return;
  const SctrlWindow& w = m->window;
  MixerViewState v;
  // What the slot held of the frame stays while no frame is open.
  (void)GetKeptMixerView(project, slot, &v);
  // Only the valid bit is added; other flag bits the slot held are kept.
  v.flags |= 1;
  v.first_strip = w.sw_first_strip;
  // Stored plus one, so that 0 can mean that no count was kept: 8 visible strips are stored as 9.
  v.visible_plus_one = w.sw_visible_strips + 1;
  v.master_plus_one = (m->master.sc_state & SCTRL_STATE_VISIBLE) ? 2 : 1;
  v.mode = w.sw_mode;
  v.mixer_height = GetMixerLayout().mixer_height;
  v.scale_y = float(w.sw_scale_y);
  if (w.sw_hwnd != nullptr) {
    WINDOWPLACEMENT wp;
    if (GetWindowPlacement(w.sw_hwnd, &wp)) {
      // The words follow the member order of WINDOWPLACEMENT, led by the size in bytes: 11 x 4 =
      // 44.
      const int32_t words[11] = {int32_t(sizeof(int32_t) * 11), int32_t(wp.flags), int32_t(wp.showCmd),
                                 wp.ptMinPosition.x, wp.ptMinPosition.y, wp.ptMaxPosition.x, wp.ptMaxPosition.y,
                                 wp.rcNormalPosition.left, wp.rcNormalPosition.top, wp.rcNormalPosition.right,
                                 wp.rcNormalPosition.bottom};
      std::copy(std::begin(words), std::end(words), v.placement);
    }
  }
  const std::vector<uint8_t> bytes = WriteMixerViewState(v);
  std::memcpy(ms->busRecords[size_t(slot)].data(), bytes.data(), std::min(bytes.size(), size_t(72)));
  // Without this mark GetKeptMixerView refuses every slot, whatever the record's own flags say.
  ms->hasBusRecords = true;
}

int RestoreMixerViewState(ProjektInfo* project, int slot) {
  ProjectMixer* m = GetProjectMixer(project);
  MixerViewState v;
  if (m == nullptr || !GetKeptMixerView(project, slot, &v)) return 0;
  const MixerLayout& l = GetMixerLayout();
  SctrlWindow& w = m->window;
  const uint32_t target = v.mode | kRestoredModeBits;
  for (int g = 1; g < kVisualGroups; ++g) {
    const uint32_t bit = uint32_t(l.hide_bit[g]);
    // Equal bits are skipped because a toggle also resizes the strips and the open frame.
    if (bit == 0 || ((target ^ w.sw_mode) & bit) == 0) continue;
    const bool hide = (target & bit) != 0;
    (void)ToggleMixerSection(project, g, (hide ? kSectionHide : 0) | kSectionUpdateMode);
    SetHideButton(m, g, hide);
  }
  const uint32_t taken = HideBits(l) | kKeptModeBits;
  // Bits outside `taken` belong to the running window and stay as they are; those inside come from
  // the record.
  w.sw_mode = (w.sw_mode & ~taken) | (target & taken);
  // Capped by the strips that exist: a stored 9 means 8 strips, but with 5 tracks only 5 are
  // shown. A stored 0 leaves the window's count.
  if (v.visible_plus_one > 0) w.sw_visible_strips = std::min(v.visible_plus_one - 1, std::max(w.sw_strip_count, 0));
  const bool paired = !(l.options2 & kLayoutTracksSingle);
  // Needs the visible count just set, as the limit depends on it.
  w.sw_first_strip = LimitFirstStrip(v.first_strip, w.sw_visible_strips, w.sw_strip_count, paired);
  LayoutMixerStrips(m);
  SctrlInvalidate(&w);
  return 1;
}

// An id of 0 must not match, since the layout uses 0 for a group without a button.
int SectionOfHideButton(int id) {
  const MixerLayout& l = GetMixerLayout();
  for (int g = 1; g < kVisualGroups; ++g)
    if (l.hide_button[g] == id && id != 0) return g;
  return 0;
}

int OnSectionHideButton(ProjektInfo* project, int id, bool on) {
  const int group = SectionOfHideButton(id);
  ProjectMixer* m = GetProjectMixer(project);
  if (group == 0 || m == nullptr) return 0;
  const uint32_t bit = uint32_t(GetMixerLayout().hide_bit[group]);
  // A button that says what the window already shows changes nothing.
  if (bit != 0 && ((m->window.sw_mode & bit) != 0) == on) return 0;
  // A section without a height of its own changes no height, but it was
  // hidden or shown all the same.
  (void)ToggleMixerSection(project, group, (on ? kSectionHide : 0) | kSectionUpdateMode);
  // Saved after the toggle because the record takes its mode word from the window.
  SaveMixerViewState(project, 0);
  return 1;
}

}  // namespace rx
